/*
 * Collects the importer's log as a tree of sections and renders it either as indented text lines
 * or as entries in the host's messages panel. The report owns an unnumbered top section; below it,
 * each section owns its notes, texts and child sections. Lines are recorded whatever the switches
 * say, and Passes filters them only on output, so a switch changed later also affects lines
 * already recorded.
 */
#include "YZANLogReport.h"

#include "RT_DocumentUtils.h"
#include "RT_Workspace.h"

namespace yzan {

namespace {

// Indexed by text kind: 0 error, 1 warning, 2 event. These words are padded to seven characters so
// that the columns line up in the text log; cKindNames holds the unpadded form for messages.
const char* const cKindWords[3] = {"Error  ", "Warning", "Event  "};
const char* const cKindNames[3] = {"Error", "Warning", "Event"};
const int32_t cKindImages[3] = {4, 122, 3};
constexpr int32_t cNoteImage = 3;
constexpr const char* cIndentStep = "    ";
constexpr const char* cMessageClass = "YZAN Importer";

AnsiString Indent(int depth) {
    AnsiString s;
    for (int i = 0; i < depth; ++i) s += cIndentStep;
    return s;
}

// Writes a section and, one step deeper, its children. At depth 0 a warning with sub-kind 5
// becomes "    Warning - 5 : text"; a negative sub-kind leaves out the number.
void WriteSection(const TLogReport& report, const TLogSection& section, int depth, TStrings& lines) {
    const AnsiString indent = Indent(depth);
    const AnsiString inner = indent + cIndentStep;
    lines.Add(indent + "Section : " + section.Name);
    for (const AnsiString& note : section.Notes) lines.Add(inner + note);
    bool wroteLine = false;
    for (const auto& text : section.Texts) {
        // The filter must come before the kind is used as an index, and before wroteLine is set,
        // so that hidden texts cause no blank line.
        if (!report.Passes(*text)) continue;
        if (!wroteLine && section.NoteCount() > 0) lines.Add(AnsiString());
        wroteLine = true;
        AnsiString line = inner + cKindWords[text->Kind];
        if (text->SubKind >= 0) line += " - " + IntToStr(text->SubKind);
        lines.Add(line + " : " + text->Text);
    }
    for (int32_t j = 0; j < section.SectionCount(); ++j) {
        if (j > 0 || section.NoteCount() > 0 || wroteLine) lines.Add(AnsiString());
        WriteSection(report, *section.Sections[j], depth + 1, lines);
    }
    lines.Add(indent + "EndSection");
}

void SendMessage(IMessagesManager* messages, const AnsiString& messageClass, const AnsiString& text,
                 const AnsiString& source, const AnsiString& document, int32_t image) {
    messages->AddMessage(AnsiToWide(messageClass), AnsiToWide(text), AnsiToWide(source), AnsiToWide(document),
                         WideString(), WideString(), image, 0, 0, 0);
}

// The document stays the same down the tree while the source grows. For project "Main" and section
// "Parts", the document is "Parts" and the source "Main"; a child "R1" has the source "Main\R1".
void SendSection(const TLogReport& report, IMessagesManager* messages, const TLogSection& section,
                 const AnsiString& document, const AnsiString& source) {
    for (const AnsiString& note : section.Notes) SendMessage(messages, cMessageClass, note, source, document, cNoteImage);
    for (const auto& text : section.Texts) {
        if (!report.Passes(*text)) continue;
        SendMessage(messages, AnsiString(cMessageClass) + " - " + cKindNames[text->Kind], text->Text, source, document,
                    cKindImages[text->Kind]);
    }
    for (const auto& child : section.Sections)
        SendSection(report, messages, *child, document, source + "\\" + child->Name);
}

}  // namespace

TLogSection* TLogSection::AddSection(const AnsiString& name) {
    // The vector holds pointers, so the returned section keeps its address when more sections are
    // added.
    Sections.push_back(std::make_unique<TLogSection>(Report, name));
    return Sections.back().get();
}

void TLogSection::AddLine(uint8_t kind, int32_t subKind, const AnsiString& text) {
    Texts.push_back(std::make_unique<TLogText>(kind, subKind, text));
}

void TLogSection::LogNameChange(const AnsiString& componentName, const AnsiString& patternName,
                                const AnsiString& patternGraphics, const AnsiString& footprintName) {
    // Recorded as a warning, so it is shown only if both LogAllWarnings and LogChangedNames are
    // on.
    AddLine(1, cSubKindChangedName,
            "YZAN Pattern Graphics [" + patternName + "][" + patternGraphics + "] " +
                "associated with YZAN Component [" + componentName + "] has been renamed to " + "PCB FootPrint [" +
                footprintName + "].");
}

void TLogSection::LogSkippedToken(const AnsiString& token, int32_t line) {
    AddLine(1, cSubKindSkippedToken, "Skipping Token " + token + " On Line " + IntToStr(line));
}

TLogSection* TLogSection::Section(int32_t index) const {
    if (index < 0 || index >= SectionCount()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return Sections[index].get();
}

TLogText* TLogSection::Text(int32_t index) const {
    if (index < 0 || index >= TextCount()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return Texts[index].get();
}

const AnsiString& TLogSection::Note(int32_t index) const {
    if (index < 0 || index >= NoteCount()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return Notes[index];
}

// The switches are copied, so later changes to the preference do not reach this report. Without a
// preference object, Option keeps its own defaults. Sections hold the report's address, so it must
// not move while they are in use.
TLogReport::TLogReport(const AnsiString& projectName) : ProjectName(projectName), Top(this, "Top") {
    if (TYZANImptPreference* preference = YZANImptPreference()) preference->Report.AssignTo(Option);
}

bool TLogReport::Passes(const TLogText& text) const {
    // Bit n stands for kind n. Errors and warnings on with events off give 1 + 2 = 3, so an event
    // (bit value 4) is rejected. No bit above 2 is set, so a text that passes has a kind that fits
    // the three-entry tables.
    const uint8_t mask = (Option.LogAllErrors ? 1 : 0) | (Option.LogAllWarnings ? 2 : 0) | (Option.LogAllEvents ? 4 : 0);
    if (text.Kind > 7 || !(mask & (1u << text.Kind))) return false;
    if (text.SubKind == cSubKindChangedName) return Option.LogChangedNames;
    if (text.SubKind == cSubKindSkippedToken) return Option.LogSkippedTokens;
    return true;
}

void TLogReport::GetLines(TStrings& lines) const {
    lines.Clear();
    lines.Add("YZAN Importer Log");
    lines.Add("Project : " + ProjectName);
    // The top section gets no Section line of its own: its notes stand unindented and its children
    // start at depth 0.
    for (const AnsiString& note : Top.Notes) lines.Add(note);
    for (const auto& section : Top.Sections) {
        lines.Add(AnsiString());
        WriteSection(*this, *section, 0, lines);
    }
}

bool TLogReport::SaveToFile(const AnsiString& fileName) const {
    if (!CreateEmptyFile(fileName, true)) return false;
    TStringList lines;
    GetLines(lines);
    lines.SaveToFile(fileName);
    return true;
}

void TLogReport::ShowInMessages() const {
    ComPtr<IWorkspace> workspace = GetWorkspace();
    if (!workspace) return;
    IMessagesManager* raw = nullptr;
    if (FAILED(workspace->GetMessagesManager(raw)) || !raw) return;
    // Takes over the reference obtained above without adding one, so it is released on leaving the
    // method.
    ComPtr<IMessagesManager> messages = ComPtr<IMessagesManager>::attach(raw);
    for (const AnsiString& note : Top.Notes)
        SendMessage(messages.get(), cMessageClass, note, ProjectName, ProjectName, cNoteImage);
    for (const auto& section : Top.Sections) SendSection(*this, messages.get(), *section, section->Name, ProjectName);
}

}  // namespace yzan
