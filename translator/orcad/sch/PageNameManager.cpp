/*
 * Issues the sheet file names of one import. A (view, page) pair is looked up under an upper-case
 * key that leads to its entry in FMaps; for a new pair the page name is sanitized, made unique
 * against FUsedNames and stored. FUsedNames holds names without their extension and nothing is
 * taken out of it, so a name given up by a move is not issued again.
 */
#include "PageNameManager.h"

#include "Classes.h"
#include "SysUtils.h"

namespace {

constexpr size_t cMaxBaseLength = 23;
constexpr const char* cSheetExtension = ".SchDoc";

}  // namespace

TPageNameManager::TPageNameManager() : FUsedNames(std::make_unique<TStringList>()) {
    FUsedNames->SetCaseSensitive(false);
    // Find needs a sorted list and dupIgnore works only on one, so the uniqueness test depends on
    // this.
    FUsedNames->SetSorted(true);
    FUsedNames->SetDuplicates(dupIgnore);
}

TPageNameManager::~TPageNameManager() = default;

AnsiString TPageNameManager::Key(const AnsiString& text) { return UpperCase(text); }

AnsiString TPageNameManager::SanitizeName(const AnsiString& text) {
    AnsiString result;
    result.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '"': case '*': case '/': case ':': case ';': case '<':
            case '=': case '>': case '?': case '\\': case '|':
                result += '_';
                break;
            default:
                result += c;
        }
    }
    if (result.size() >= cMaxBaseLength) result.resize(cMaxBaseLength);
    return result;
}

AnsiString TPageNameManager::MakeUniqueName(const AnsiString& pageName) {
    AnsiString base = pageName;
    // The part from the last dot on is dropped. With PAGE1 in use, a second PAGE1 becomes PAGE11
    // and a third PAGE12; the number follows the cut, so the result can be longer than 23
    // characters.
    const size_t dot = base.rfind('.');
    if (dot != AnsiString::npos) base.resize(dot);
    base = SanitizeName(base);
    AnsiString candidate = base;
    int index = 0;
    for (int n = 1; FUsedNames->Find(candidate, index); ++n) candidate = base + IntToStr(n);
    FUsedNames->Add(candidate);
    return candidate + cSheetExtension;
}

AnsiString TPageNameManager::GetDocumentName(const AnsiString& viewName, const AnsiString& pageName) {
    const std::string key = Key(viewName) + '\n' + Key(pageName);
    if (auto it = FIndex.find(key); it != FIndex.end()) return FMaps[it->second].DocumentName;
    AnsiString name = MakeUniqueName(pageName);
    if (name.empty()) return name;
    // Taken before push_back, the size is the index the new entry will have.
    FIndex.emplace(key, FMaps.size());
    FMaps.push_back({viewName, pageName, name});
    return name;
}

AnsiString TPageNameManager::MoveDocumentName(const AnsiString& viewName, const AnsiString& pageName,
                                              const std::function<bool(const AnsiString&)>& taken) {
    const AnsiString current = GetDocumentName(viewName, pageName);
    auto it = FIndex.find(Key(viewName) + '\n' + Key(pageName));
    if (it == FIndex.end()) return current;
    const AnsiString base = current.substr(0, current.size() - AnsiString(cSheetExtension).size());
    int index = 0;
    for (int n = 1;; ++n) {
        // PAGE1.SchDoc becomes PAGE1_1.SchDoc. FUsedNames is asked without the extension, taken
        // with it.
        const AnsiString candidate = base + "_" + IntToStr(n);
        if (FUsedNames->Find(candidate, index) || taken(candidate + cSheetExtension)) continue;
        FUsedNames->Add(candidate);
        FMaps[it->second].DocumentName = candidate + cSheetExtension;
        return FMaps[it->second].DocumentName;
    }
}

AnsiString TPageNameManager::GetViewDocumentNames(const AnsiString& viewName) const {
    TStringList names;
    names.SetDelimiter(';');
    names.SetQuoteChar('"');
    for (const TViewNameMap& map : FMaps)
        if (SameText(map.ViewName, viewName)) names.Add(map.DocumentName);
    // DelimitedText quotes names that contain spaces. SanitizeName has already replaced quotes and
    // semicolons, so removing the quotes leaves the separators unambiguous.
    return StringReplace(names.DelimitedText(), "\"", "", rfReplaceAll);
}
