// One host sheet document name per (view, page) of a Capture design: a valid
// file name, unique within one import ignoring case, and the same answer
// every time the pair is asked for, so that the analysis list, the sheets
// and the "Value" of hierarchical blocks agree.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "WinStrings.h"

class TStringList;

struct TViewNameMap {
    AnsiString ViewName;
    AnsiString PageName;
    AnsiString DocumentName;
};

class TPageNameManager {
public:
    TPageNameManager();
    ~TPageNameManager();
    TPageNameManager(const TPageNameManager&) = delete;
    TPageNameManager& operator=(const TPageNameManager&) = delete;

    // "<name>.SchDoc"; the stored name for the pair, else a new one, stored.
    AnsiString GetDocumentName(const AnsiString& viewName, const AnsiString& pageName);
    AnsiString MakeUniqueName(const AnsiString& pageName);
    // The characters a file name cannot hold become "_"; cut to 23.
    static AnsiString SanitizeName(const AnsiString& text);
    // Gives the pair (which has a name) the first "<name>_<n>.SchDoc" that
    // neither this import nor taken (a file already there) uses; the new name.
    AnsiString MoveDocumentName(const AnsiString& viewName, const AnsiString& pageName,
                                const std::function<bool(const AnsiString&)>& taken);
    // The names of the view's pages in the order stored, joined by ";".
    AnsiString GetViewDocumentNames(const AnsiString& viewName) const;

private:
    static AnsiString Key(const AnsiString& text);

    std::vector<TViewNameMap> FMaps;
    // (view, page) in upper case -> index in FMaps; the first entry wins.
    std::unordered_map<std::string, size_t> FIndex;
    std::unique_ptr<TStringList> FUsedNames;
};
