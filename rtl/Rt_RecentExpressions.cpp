/*
 * Fills two lists of filter expressions from the options store or a text file, and writes them
 * back to the store when they are destroyed. The hooks set at unit start run CreateLists and
 * FreeLists; creation goes through Initialize, which picks the source, and LoadFrom, which picks
 * the format by the stored NewFileFormat value. The text of an expression is a line of the string
 * list, and its details are a TRecentExpression attached to that line, which the list class must
 * free itself. The favourites share this code and differ only in a few virtual steps.
 */
#include "Rt_RecentExpressions.h"

#include <algorithm>

#include "ExternalForm.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Runtime.h"
#include "Rt_Param.h"
#include "SysUtils.h"
#include "WinFiles.h"

namespace {

// Plain state: the lists exist while a server module does.
TRecentExpressionList* gRecent = nullptr;
TFavoriteExpressionList* gFavorite = nullptr;

const char* const cTrue = "True";
const char* const cFalse = "False";

// Null when there is no client. Save then does nothing, and loading falls back to plain text
// files.
ComPtr<IOptionsManager> OptionsManager() {
    ComPtr<IClient> client = GetClient();
    if (!client) return nullptr;
    return ComFetch<IOptionsManager>([&](IOptionsManager*& m) { return client->GetOptionsManager(m); });
}

AnsiString ReadText(IOptionsReader* reader, const AnsiString& section, const AnsiString& name) {
    WideString value;
    OleCheck(reader->ReadString(AnsiToWide(section), AnsiToWide(name), WideString(), value));
    return WideToAnsiString(value);
}

void WriteText(IOptionsWriter* writer, const AnsiString& section, const AnsiString& name, const AnsiString& value) {
    OleCheck(writer->WriteString(AnsiToWide(section), AnsiToWide(name), AnsiToWide(value)));
}

// A list is made only while its pointer is null, so a repeated call keeps what exists and, after a
// failed creation, makes just the missing one. A null module is allowed: the lists then work with
// an empty ServerName.
void CreateLists(TServerModule* module) {
    IServerModule* server = module ? module->AsServerModule() : nullptr;
    if (!gRecent) gRecent = TRecentExpressionList::Create<TRecentExpressionList>(server);
    if (!gFavorite) gFavorite = TRecentExpressionList::Create<TFavoriteExpressionList>(server);
}

// The globals are cleared before saving starts, so the accessors answer nullptr during the save
// and no pointer to a freed list remains if it throws. An error from the first list is passed on
// only after the second has been saved and freed.
void FreeLists(TServerModule*) {
    TRecentExpressionList* recent = gRecent;
    TRecentExpressionList* favorite = gFavorite;
    gRecent = nullptr;
    gFavorite = nullptr;
    try {
        TRecentExpressionList::Destroy(recent);
    } catch (...) {
        TRecentExpressionList::Destroy(favorite);
        throw;
    }
    TRecentExpressionList::Destroy(favorite);
}

}  // namespace

// ---------------------------------------------------------------------------

AnsiString EncodeExpressionText(const AnsiString& expression) {
    // Bars are doubled before line breaks become bars; in the other order the bar made from a
    // break would be doubled too. The two lines "A" and "B|C" become "A|B||C".
    return StringReplace(StringReplace(expression, "|", "||", rfReplaceAll), "\r\n", "|", rfReplaceAll);
}

// Builds the result backwards, taking bars in pairs from the right, then turns it round. "A|B||C"
// gives the lines "A" and "B|C". In an odd run the leftmost bar is the break: "a|||b" gives "a"
// and "|b".
AnsiString DecodeExpressionText(const AnsiString& text) {
    // From the end: "||" is a literal bar, a lone "|" a line break.
    AnsiString reversed;
    reversed.reserve(text.size() + 8);
    for (size_t i = text.size(); i > 0;) {
        const char c = text[i - 1];
        if (c != '|') {
            reversed += c;
            --i;
        } else if (i >= 2 && text[i - 2] == '|') {
            reversed += '|';
            i -= 2;
        } else {
            // LF goes before CR because the final reversal swaps them into CR LF.
            reversed += "\n\r";
            --i;
        }
    }
    return AnsiString(reversed.rbegin(), reversed.rend());
}

// Flags 6 (zoom and select) with ClearExisting set give
// "Select=True|Zoom=True|Clear=True|Mask=False".
AnsiString HighlightParamsToString(const TRecentExpression& entry) {
    auto word = [](bool b) { return AnsiString(b ? cTrue : cFalse); };
    return "Select=" + word(entry.HighlightFlags & cHighlightSelect) + "|Zoom=" +
           word(entry.HighlightFlags & cHighlightZoom) + "|Clear=" + word(entry.ClearExisting) + "|Mask=" +
           word(entry.HighlightFlags & cHighlightMask);
}

void HighlightParamsFromString(const AnsiString& text, uint8_t& flags, bool& clearExisting) {
    if (text.empty()) {
        flags = cHighlightMask | cHighlightZoom | cHighlightSelect;
        clearExisting = true;
        return;
    }
    // From here on an absent name counts as off: "Zoom=True" alone gives flags 2 and clear off,
    // unlike the empty text above, which turns everything on.
    TParameterList parameters;
    parameters.SetState_FromString(text);
    auto isTrue = [&](const char* name) {
        AnsiString value;
        return parameters.GetState_ParameterAsString(name, value) && SameText(value, cTrue);
    };
    flags = static_cast<uint8_t>((isTrue("Zoom") ? cHighlightZoom : 0) | (isTrue("Select") ? cHighlightSelect : 0) |
                                 (isTrue("Mask") ? cHighlightMask : 0));
    // One key both ways ("Clear", as written); a text that names the option
    // the long way is read too.
    AnsiString value;
    // The long name counts only when "Clear" is absent: "Clear=False|ClearExisting=True" gives
    // false.
    clearExisting = parameters.GetState_ParameterAsString("Clear", value) ? SameText(value, cTrue) : isTrue("ClearExisting");
}

// ---------------------------------------------------------------------------
// TRecentExpressionList

TRecentExpressionList::TRecentExpressionList() { SetCaseSensitive(true); }

// Frees the attached entries. The call is qualified because a destructor does not reach overrides
// of derived classes anyway.
TRecentExpressionList::~TRecentExpressionList() { TRecentExpressionList::Clear(); }

// Frees the list even when saving fails, then passes the error on, so the caller must not use the
// pointer again in either case.
void TRecentExpressionList::Destroy(TRecentExpressionList* list) {
    if (!list) return;
    try {
        list->Save();
    } catch (...) {
        delete list;
        throw;
    }
    delete list;
}

// The order matters: the "(All)" entry must take index 0 before anything is loaded, and ServerName
// must be set before the file and section names are built from it. A failing GetModuleName is
// outside the try block, so it reaches Create, which deletes the list.
void TRecentExpressionList::Initialize(IServerModule* module) {
    AddAllEntry();
    if (module) {
        WideString name;
        OleCheck(module->GetModuleName(name));
        ServerName = WideToAnsiString(name);
    }
    // A history that cannot be read leaves the list with what was read.
    try {
        const AnsiString history = HistoryFileName();
        if (OptionsExist(history))
            LoadFrom(history);
        else
            LoadDefaults();
    } catch (const Exception&) {
    } catch (const std::exception&) {
    }
}

AnsiString TRecentExpressionList::CategoryName() const { return "Recent"; }

void TRecentExpressionList::LoadDefaults() {
    const AnsiString example = ExampleFileName();
    if (FileExists(example)) LoadFrom(example);
}

// Uses AddObject directly because Add ignores an empty expression.
void TRecentExpressionList::AddAllEntry() {
    auto* entry = new TRecentExpression;
    entry->Description = "(All)";
    entry->IsAllEntry = true;
    AddObject("", entry);
}

// Skips "(All)" at index 0, which Initialize makes anew for each list.
int32_t TRecentExpressionList::FirstSavedIndex() const { return 1; }

AnsiString TRecentExpressionList::SectionName() const { return CategoryName() + " " + ServerName + " Filter Expressions"; }

AnsiString TRecentExpressionList::HistoryFileName() const {
    return GetUserDataFolder() + "/" + ServerName + CategoryName() + "Filters.Txt";
}

AnsiString TRecentExpressionList::ExampleFileName() const {
    // No separator is added after the folder, and the category is not part of this name.
    return GetSystemFolder() + "Example" + ServerName + "Filters.Txt";
}

// Either source is enough: a NewFileFormat value in this list's section, whatever it holds, or the
// file itself. The file is also tried when there is no options manager or reader.
bool TRecentExpressionList::OptionsExist(const AnsiString& fileName) const {
    if (ComPtr<IOptionsManager> options = OptionsManager()) {
        ComPtr<IOptionsReader> reader = ComFetch<IOptionsReader>(
            [&](IOptionsReader*& r) { return options->GetOptionsReader(AnsiToWide(ServerName), AnsiToWide(fileName), r); });
        bool exists = false;
        if (reader) OleCheck(reader->ValueExists(AnsiToWide(SectionName()), u"NewFileFormat", exists));
        if (exists) return true;
    }
    return FileExists(fileName);
}

void TRecentExpressionList::Add(const AnsiString& expression, const AnsiString& description, bool clearExisting,
                                uint8_t flags) {
    if (expression.empty()) return;
    auto* entry = new TRecentExpression;
    entry->Expression = expression;
    entry->Description = description;
    entry->ClearExisting = clearExisting;
    entry->HighlightFlags = flags;
    AddObject(expression, entry);
    // The limit counts every line, so with "(All)" present 99 expressions fit. Delete also frees
    // the entry of the dropped line.
    if (Count() > cMaxLines) Delete(Count() - 1);
}

TRecentExpression* TRecentExpressionList::Items(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    // The cast is unchecked, so an object attached to a line must be a TRecentExpression; Delete
    // and Clear free it as one.
    return static_cast<TRecentExpression*>(GetObject(index));
}

void TRecentExpressionList::Delete(int index) {
    // The entry is freed first, while the line that leads to it still exists.
    delete Items(index);
    TStringList::Delete(index);
}

void TRecentExpressionList::Clear() {
    for (int i = 0; i < Count(); ++i) delete Items(i);
    TStringList::Clear();
}

// newIndex counts positions after the line has been taken out: moving index 0 to 2 in A, B, C
// gives B, C, A.
void TRecentExpressionList::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    const AnsiString text = Get(curIndex);
    void* entry = GetObject(curIndex);
    TStringList::Delete(curIndex);  // the entry moves along, it is not freed
    TStringList::InsertObject(newIndex, text, entry);
    // The loop runs over a copy, so a handler may add or remove listeners without upsetting it.
    const std::vector<TChangeHandler> handlers = Listeners;
    for (const auto& handler : handlers)
        if (handler) handler(this);
}

void TRecentExpressionList::LoadFrom(const AnsiString& fileName) {
    ComPtr<IOptionsReader> reader;
    if (ComPtr<IOptionsManager> options = OptionsManager())
        reader = ComFetch<IOptionsReader>(
            [&](IOptionsReader*& r) { return options->GetOptionsReader(AnsiToWide(ServerName), AnsiToWide(fileName), r); });
    // The new format needs the value "True", in any case; another value, or no reader, leads to
    // the plain text file.
    if (reader && SameText(ReadText(reader.get(), SectionName(), "NewFileFormat"), cTrue))
        LoadNewFormat(reader.get());
    else
        LoadOldFormat(fileName);
}

void TRecentExpressionList::Save() {
    ComPtr<IOptionsManager> options = OptionsManager();
    if (!options) return;
    ComPtr<IOptionsWriter> writer =
        ComFetch<IOptionsWriter>([&](IOptionsWriter*& w) { return options->GetOptionsWriter(AnsiToWide(ServerName), w); });
    if (writer) SaveNewFormat(writer.get());
}

void TRecentExpressionList::LoadNewFormat(IOptionsReader* reader) {
    const AnsiString section = SectionName();
    const AnsiString c = CategoryName();
    // A missing or unreadable count becomes 0 and loads nothing.
    const int32_t count = StrToIntDef(ReadText(reader, section, c + "ExpressionCount"), 0);
    for (int32_t n = 1; n <= count; ++n) {
        const AnsiString number = IntToStr(n);
        const AnsiString expression = DecodeExpressionText(ReadText(reader, section, c + "Expression" + number));
        // Skips numbers without a text, such as number 1 of the recent list, which SaveNewFormat
        // leaves out.
        if (expression.empty()) continue;
        const AnsiString description = ReadText(reader, section, c + "Description" + number);
        uint8_t flags = 0;
        bool clearExisting = false;
        HighlightParamsFromString(ReadText(reader, section, c + "HighlightParams" + number), flags, clearExisting);
        Add(expression, description, clearExisting, flags);
    }
}

// Expressions are blocks of lines separated by empty lines, and each gets all highlight flags and
// clear on. Extra empty lines do no harm, since Add ignores an empty expression.
void TRecentExpressionList::LoadOldFormat(const AnsiString& fileName) {
    if (!FileExists(fileName)) return;
    TStringList lines;
    lines.LoadFromFile(fileName);
    const uint8_t all = cHighlightMask | cHighlightZoom | cHighlightSelect;
    AnsiString expression;
    for (int i = 0; i < lines.Count(); ++i) {
        const AnsiString line = lines[i];
        if (line.empty()) {
            Add(expression, "", true, all);
            expression.clear();
        } else {
            expression += expression.empty() ? line : "\r\n" + line;
        }
    }
    // A file without a final empty line still ends its last expression.
    Add(expression, "", true, all);
}

void TRecentExpressionList::SaveNewFormat(IOptionsWriter* writer) {
    const AnsiString section = SectionName();
    const AnsiString c = CategoryName();
    // Lines of an earlier, longer list must not come back.
    OleCheck(writer->EraseSection(AnsiToWide(section)));
    WriteText(writer, section, "NewFileFormat", cTrue);
    // The count is the highest number used, not the number of saved expressions. "(All)", A and B
    // give count 3 with A under 2 and B under 3, so the loader's loop from 1 to 3 reaches both.
    WriteText(writer, section, c + "ExpressionCount", IntToStr(Count()));
    for (int i = FirstSavedIndex(); i < Count(); ++i) {
        const AnsiString number = IntToStr(i + 1);
        const TRecentExpression* entry = Items(i);
        WriteText(writer, section, c + "Expression" + number, EncodeExpressionText(Get(i)));
        WriteText(writer, section, c + "Description" + number, entry ? entry->Description : AnsiString());
        // A line without an entry is written with the defaults of a new one, so all four options
        // are False.
        WriteText(writer, section, c + "HighlightParams" + number,
                  entry ? HighlightParamsToString(*entry) : HighlightParamsToString(TRecentExpression()));
    }
}

// ---------------------------------------------------------------------------

AnsiString TFavoriteExpressionList::CategoryName() const { return "Favorite"; }
int32_t TFavoriteExpressionList::FirstSavedIndex() const { return 0; }

TRecentExpressionList* RecentExpressions() { return gRecent; }
TFavoriteExpressionList* FavoriteExpressions() { return gFavorite; }

void InitRecentExpressionsUnit() {
    ServerModuleHooks().FirstCreation = CreateLists;
    ServerModuleHooks().FirstDestruction = FreeLists;
}

void FinalizeRecentExpressionsUnit() {
    // A hook is cleared only if it is still the one set here, so a later replacement stays in
    // place.
    if (ServerModuleHooks().FirstCreation == CreateLists) ServerModuleHooks().FirstCreation = nullptr;
    if (ServerModuleHooks().FirstDestruction == FreeLists) ServerModuleHooks().FirstDestruction = nullptr;
    // No module is left to save them: free without saving.
    delete gRecent;
    delete gFavorite;
    gRecent = nullptr;
    gFavorite = nullptr;
}
