/*
 * Turns the section tree of a log report into text, and counts classified lines both in the tree
 * and in a saved file. Printing and counting in the tree start below Top and ask
 * TLogReportOption::Passes about each line, so the counts agree with what is printed. Counting a
 * saved file goes by the words at the line starts instead and knows nothing of the options. The
 * adapters at the end offer the same objects through interfaces: they preset their out values, do
 * the work inside Guarded and leave handing out other log objects to virtual hooks.
 */
#include "LogReport.h"

#include <string_view>

#include "IniFiles.h"
#include "RT_DocumentUtils.h"
#include "RT_Workspace.h"
#include "WinFiles.h"

namespace {

constexpr const char* cReportSection = "Report";
// Indexed by the line's kind, so the order is fixed. The padding to seven characters lines up what
// follows the word; KindOfLine skips these blanks when it reads a file back.
const char* const cKindWords[3] = {"Error  ", "Warning", "Event  "};
constexpr const char* cIndentStep = "    ";

AnsiString Indent(int depth) {
    AnsiString s;
    for (int i = 0; i < depth; ++i) s += cIndentStep;
    return s;
}

// Writes the notes, then the lines that pass the filter, then the child sections one step deeper.
// At depth 1 an error numbered 12 becomes eight blanks followed by "Error   - 12 : text".
void WriteSection(const TLogSection& section, const TLogReportOption& option, int depth, TStrings& lines) {
    const AnsiString indent = Indent(depth);
    const AnsiString inner = indent + AnsiString(cIndentStep);
    lines.Add(indent + "Section : " + section.Name);
    for (int i = 0; i < section.NoteCount(); ++i) lines.Add(inner + section.Note(i));
    bool wroteLine = false;
    for (int i = 0; i < section.TextCount(); ++i) {
        const TLogText& text = *section.Text(i);
        // This test also guards the index into cKindWords: the filter mask has only bits 0 to 2,
        // so a kind of 3 or more does not get past it.
        if (!option.Passes(text.Kind)) continue;
        // The blank line parts the notes from the first line really written, so a section whose
        // lines are all filtered out gets none.
        if (!wroteLine && section.NoteCount() > 0) lines.Add(AnsiString());
        wroteLine = true;
        AnsiString line = inner + cKindWords[text.Kind];
        // 0 counts as a number and is printed; only negative values, such as the -1 that AddText
        // stores, leave this part out.
        if (text.Number >= 0) line += " - " + IntToStr(text.Number);
        lines.Add(line + " : " + text.Text);
    }
    for (int j = 0; j < section.SectionCount(); ++j) {
        // No blank line is added when the first child directly follows the section heading.
        if (j > 0 || section.NoteCount() > 0 || wroteLine) lines.Add(AnsiString());
        WriteSection(*section.Section(j), option, depth + 1, lines);
    }
    lines.Add(indent + "EndSection");
}

// Adds to counts without clearing it, so the recursion and GetCounts can sum several sections into
// one array. Passes keeps the index within 0 to 2.
void CountSection(const TLogSection& section, const TLogReportOption& option, int32_t counts[3]) {
    for (int i = 0; i < section.TextCount(); ++i) {
        const uint8_t kind = section.Text(i)->Kind;
        if (option.Passes(kind)) ++counts[kind];
    }
    for (int j = 0; j < section.SectionCount(); ++j) CountSection(*section.Section(j), option, counts);
}

// The kind of a classified line (0 error, 1 warning, 2 event), -1 for any
// other line: leading blanks, the kind word, blanks, optionally "- n" and
// blanks, then ":".
int KindOfLine(std::string_view line) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string_view::npos) return -1;
    line.remove_prefix(at);
    static const char* const words[3] = {"Error", "Warning", "Event"};
    for (int kind = 0; kind < 3; ++kind) {
        const std::string_view word = words[kind];
        // The comparison is case-sensitive and matches a prefix only; the rest of the line
        // decides. "Errors : x" matches "Error" but leaves "s : x", which has no colon in front,
        // and so answers -1.
        if (line.substr(0, word.size()) != word) continue;
        std::string_view rest = line.substr(word.size());
        auto skipBlanks = [&rest] {
            // When only blanks are left, the whole rest is dropped, and the final test then finds
            // no colon.
            const size_t n = rest.find_first_not_of(" \t");
            rest.remove_prefix(n == std::string_view::npos ? rest.size() : n);
        };
        skipBlanks();
        if (!rest.empty() && rest.front() == '-') {
            rest.remove_prefix(1);
            skipBlanks();
            // For "- 12 : text" the rest is now "12 : text": two digits are removed, then the
            // blank, and the colon confirms the kind. A dash followed by something other than a
            // digit rejects the line.
            const size_t digits = rest.find_first_not_of("0123456789");
            if (digits == 0) return -1;
            rest.remove_prefix(digits == std::string_view::npos ? rest.size() : digits);
            skipBlanks();
        }
        return !rest.empty() && rest.front() == ':' ? kind : -1;
    }
    return -1;
}

}  // namespace

bool CountLogFileLines(const AnsiString& fileName, int32_t& errors, int32_t& warnings, int32_t& events) {
    // Zeroed before the file is read, so a false result leaves zeros in all three counts.
    errors = warnings = events = 0;
    std::string bytes;
    if (!ReadWholeFile(fileName, bytes)) return false;
    // The order has to match the kinds KindOfLine answers, since its result is the index.
    int32_t* counts[3] = {&errors, &warnings, &events};
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        // A last line without a line feed still counts; start then moves past the size and ends
        // the loop. A carriage return stays at the end of the line, where KindOfLine finds it no
        // different from other text.
        if (end == std::string::npos) end = bytes.size();
        const int kind = KindOfLine(std::string_view(bytes).substr(start, end - start));
        if (kind >= 0) ++*counts[kind];
        start = end + 1;
    }
    return true;
}

void ReportUnwrittenLog(const AnsiString& fileName) {
    ComPtr<IWorkspace> workspace = GetWorkspace();
    if (!workspace) return;
    ComPtr<IMessagesManager> messages =
        ComFetch<IMessagesManager>([&](IMessagesManager*& m) { return workspace->GetMessagesManager(m); });
    if (!messages) return;
    OleCheck(messages->AddMessage(u"[Error]", AnsiToWide("The log report " + fileName + " could not be written."),
                                  u"Importer", AnsiToWide(fileName), WideString(), WideString(), 3, 0, 0, 0));
}

// ---------------------------------------------------------------------------
// TLogReportOption

TLogReportOption::TLogReportOption() { SetDefaults(); }

// These values are repeated as the member initialisers and as the fallbacks in LoadFromIni; a
// changed default has to be changed in all three places.
void TLogReportOption::SetDefaults() {
    LogAllErrors = true;
    LogAllWarnings = true;
    LogAllEvents = false;
}

void TLogReportOption::AssignTo(TLogReportOption& dest) const {
    dest.LogAllErrors = LogAllErrors;
    dest.LogAllWarnings = LogAllWarnings;
    dest.LogAllEvents = LogAllEvents;
}

void TLogReportOption::LoadFromIni(TCustomIniFile& store) {
    LogAllErrors = store.ReadBool(cReportSection, "LogAllErrors", true);
    LogAllWarnings = store.ReadBool(cReportSection, "LogAllWarnings", true);
    LogAllEvents = store.ReadBool(cReportSection, "LogAllEvents", false);
}

void TLogReportOption::SaveToIni(TCustomIniFile& store) const {
    // Erasing first means that the section holds just these three keys afterwards; anything else
    // stored under it is lost.
    store.EraseSection(cReportSection);
    store.WriteBool(cReportSection, "LogAllErrors", LogAllErrors);
    store.WriteBool(cReportSection, "LogAllWarnings", LogAllWarnings);
    store.WriteBool(cReportSection, "LogAllEvents", LogAllEvents);
}

uint8_t TLogReportOption::FilterMask() const {
    // The bit position is the kind, which is what lets Passes shift by it. The default options
    // give 1 | 2 = 3.
    return static_cast<uint8_t>((LogAllErrors ? 1 : 0) | (LogAllWarnings ? 2 : 0) | (LogAllEvents ? 4 : 0));
}

// The shift binds tighter than the &. With mask 3, kind 1 gives 3 >> 1 & 1 = 1 and passes, while
// kind 2 gives 0. The limit of 7 keeps the shift within the eight bits of the mask.
bool TLogReportOption::Passes(uint8_t kind) const { return kind <= 7 && (FilterMask() >> kind & 1) != 0; }

// ---------------------------------------------------------------------------
// TLogSection

TLogSection::TLogSection(TLogReport* report, const AnsiString& name) : Report(report), Name(name) {}

TLogSection::~TLogSection() { Clear(); }

// The child goes into Sections, which frees it, so the returned pointer is good only until this
// section is cleared or destroyed. It shares the parent's report.
TLogSection* TLogSection::AddSection(const AnsiString& name) {
    auto* child = new TLogSection(Report, name);
    Sections.Add(child);
    return child;
}

// The line belongs to Texts and lives until Clear. The kind is stored unchecked; an unknown one is
// left out later by Passes.
TLogText* TLogSection::AddText(uint8_t kind, const AnsiString& text) {
    auto* line = new TLogText(kind, -1, text);
    Texts.Add(line);
    return line;
}

void TLogSection::AddNote(const AnsiString& text) { Notes.Add(text); }

void TLogSection::Clear() {
    Sections.Clear();
    Texts.Clear();
    Notes.Clear();
}

// ---------------------------------------------------------------------------
// TLogReport

TLogReport::TLogReport(const AnsiString& projectName)
    : Option(new TLogReportOption), ProjectName(projectName), Top(new TLogSection(this, "Top")) {}

TLogReport::~TLogReport() {
    delete Top;
    delete Option;
}

// Of Top itself only the notes are printed, without indentation; its sections start at depth 0,
// each after a blank line. Classified lines added directly to Top are neither printed here nor
// counted by GetCounts.
void TLogReport::GetLines(TStrings& lines) const {
    lines.Clear();
    lines.Add("Importer Log Report");
    lines.Add("Project : " + ProjectName);
    for (int i = 0; i < Top->NoteCount(); ++i) lines.Add(Top->Note(i));
    for (int j = 0; j < Top->SectionCount(); ++j) {
        lines.Add(AnsiString());
        WriteSection(*Top->Section(j), *Option, 0, lines);
    }
}

bool TLogReport::SaveToFile(const AnsiString& fileName) const {
    // The file is replaced before any line is built, so a refusal ends here with false.
    if (!CreateEmptyFile(fileName, true)) return false;
    TStringList lines;
    GetLines(lines);
    lines.SaveToFile(fileName);
    return true;
}

void TLogReport::GetCounts(int32_t& errors, int32_t& warnings, int32_t& events) const {
    int32_t counts[3] = {0, 0, 0};
    for (int j = 0; j < Top->SectionCount(); ++j) CountSection(*Top->Section(j), *Option, counts);
    errors = counts[cLogError];
    warnings = counts[cLogWarning];
    events = counts[cLogEvent];
}

// ---------------------------------------------------------------------------
// TLogReportOptionAdapter

HRESULT TLogReportOptionAdapter::GetLogAllErrors(bool& value) {
    // Preset outside Guarded, so the caller has a defined value even when the guarded part does
    // not finish.
    value = false;
    return Guarded([&] { value = ObjectAs<TLogReportOption>()->LogAllErrors; });
}

HRESULT TLogReportOptionAdapter::GetLogAllWarnings(bool& value) {
    value = false;
    return Guarded([&] { value = ObjectAs<TLogReportOption>()->LogAllWarnings; });
}

HRESULT TLogReportOptionAdapter::GetLogAllEvents(bool& value) {
    value = false;
    return Guarded([&] { value = ObjectAs<TLogReportOption>()->LogAllEvents; });
}

HRESULT TLogReportOptionAdapter::SetLogAllErrors(bool value) {
    return Guarded([&] { ObjectAs<TLogReportOption>()->LogAllErrors = value; });
}

HRESULT TLogReportOptionAdapter::SetLogAllWarnings(bool value) {
    return Guarded([&] { ObjectAs<TLogReportOption>()->LogAllWarnings = value; });
}

HRESULT TLogReportOptionAdapter::SetLogAllEvents(bool value) {
    return Guarded([&] { ObjectAs<TLogReportOption>()->LogAllEvents = value; });
}

HRESULT TLogReportOptionAdapter::SetDefaults() {
    return Guarded([&] { ObjectAs<TLogReportOption>()->SetDefaults(); });
}

// ---------------------------------------------------------------------------
// TLogSectionAdapter

HRESULT TLogSectionAdapter::GetLogReport(ILogReport*& report) {
    report = nullptr;
    return Guarded([&] { GetLogReportIntf(report); });
}

HRESULT TLogSectionAdapter::AddSection(const WideString& name, ILogSection*& section) {
    section = nullptr;
    return Guarded([&] { AddSectionIntf(WideToAnsiString(name), section); });
}

HRESULT TLogSectionAdapter::AddText(uint8_t kind, const WideString& text) {
    return Guarded([&] { Section()->AddText(kind, WideToAnsiString(text)); });
}

HRESULT TLogSectionAdapter::AddNote(const WideString& text) {
    return Guarded([&] { Section()->AddNote(WideToAnsiString(text)); });
}

// Only a plug-in's own subclass can hand out other log objects.
void TLogSectionAdapter::GetLogReportIntf(ILogReport*&) { throw EAbstractError("Abstract Error"); }
// Reached through AddSection, this raises inside Guarded. The managed adapter templates override
// it with their plug-in's own manager.
void TLogSectionAdapter::AddSectionIntf(const AnsiString&, ILogSection*&) { throw EAbstractError("Abstract Error"); }

// ---------------------------------------------------------------------------
// TLogReportAdapter

HRESULT TLogReportAdapter::GetReportOption(ILogReportOption*& option) {
    option = nullptr;
    return Guarded([&] { GetReportOptionIntf(option); });
}

HRESULT TLogReportAdapter::GetProjectName(WideString& name) {
    name.clear();
    return Guarded([&] { name = AnsiToWide(Report()->ProjectName); });
}

HRESULT TLogReportAdapter::SetProjectName(const WideString& name) {
    return Guarded([&] { Report()->ProjectName = WideToAnsiString(name); });
}

HRESULT TLogReportAdapter::AddSection(const WideString& name, ILogSection*& section) {
    section = nullptr;
    return Guarded([&] { AddSectionIntf(WideToAnsiString(name), section); });
}

HRESULT TLogReportAdapter::AddNote(const WideString& text) {
    return Guarded([&] { Report()->AddNote(WideToAnsiString(text)); });
}

HRESULT TLogReportAdapter::SaveToFile(const WideString& fileName, bool& saved) {
    saved = false;
    return Guarded([&] { saved = Report()->SaveToFile(WideToAnsiString(fileName)); });
}

HRESULT TLogReportAdapter::Clear() {
    // Empties the tree only; the project name and the options stay as they are.
    return Guarded([&] { Report()->Clear(); });
}

HRESULT TLogReportAdapter::GetCounts(int32_t& errors, int32_t& warnings, int32_t& events) {
    errors = warnings = events = 0;
    return Guarded([&] { Report()->GetCounts(errors, warnings, events); });
}

HRESULT TLogReportAdapter::GetReportObject(void*& report) {
    report = nullptr;
    // Hands out the plain object pointer; ownership stays where it was.
    return Guarded([&] { report = Report(); });
}

void TLogReportAdapter::GetReportOptionIntf(ILogReportOption*&) { throw EAbstractError("Abstract Error"); }
void TLogReportAdapter::AddSectionIntf(const AnsiString&, ILogSection*&) { throw EAbstractError("Abstract Error"); }
