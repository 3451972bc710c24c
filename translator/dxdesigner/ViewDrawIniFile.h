// The viewdraw.ini of a project folder (library aliases, GRID, SHEETSIZE),
// the folders and files it leads to, the ViewDraw-to-host length conversion
// (one unit is 10 mil), and the log section and options of the translation
// in progress, which every translating object receives with it.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "DxObject.h"
#include "DxReader.h"
#include "RT_Importer.h"
#include "SchInterfaces.h"

class TDxDesignerImporterOption;
class TDxSymbol;

class TViewDrawIniFile {
public:
    explicit TViewDrawIniFile(const AnsiString& folder);
    TViewDrawIniFile(const TViewDrawIniFile&) = delete;
    TViewDrawIniFile& operator=(const TViewDrawIniFile&) = delete;

    // Reads Folder/viewdraw.ini; false when it cannot be opened.
    bool Load();

    int32_t GetLibraryCount() const { return Libraries.Count(); }
    AnsiString GetLibraryAlias(int32_t index) const { return Libraries.Names(index); }
    AnsiString GetLibraryPath(int32_t index) const { return ResolveLibraryPath(GetLibraryAlias(index)); }
    // The path stored for the alias (letter case ignored), as written.
    bool FindLibrary(const AnsiString& alias, AnsiString& path) const;
    // The alias's folder as a full path; the project folder for an unknown
    // alias or an empty path. A relative path lies in the project folder,
    // whatever the current folder; another machine's drive path ("C:/...")
    // stays as written.
    AnsiString ResolveLibraryPath(const AnsiString& alias) const;
    AnsiString GetSymbolFolder(const AnsiString& alias) const;

    // ViewDraw units to host units (x 10 mil, halves to even).
    int32_t ToCoord(double value) const;
    TLocation ToCoordPoint(const TPoint2D& point) const;

    ILogSection* GetLogSection() const { return LogSection.get(); }
    void SetLogSection(ILogSection* section) { LogSection = ComPtr<ILogSection>(section); }
    // A note line of the current section; nothing without one.
    void LogMessage(const AnsiString& text) const;
    // A warning line of the current section; nothing without one.
    void LogWarning(const AnsiString& text) const;

    // Appends folder/<name> of each plain file whose name matches the mask
    // (letter case ignored; "*" and "?" as wildcards).
    static void ListFiles(const AnsiString& folder, const AnsiString& mask, TStrings& list);
    // Reads the symbols a HETERO value names from the symbol folder, in
    // sorted path order; the caller owns them.
    void FindSymbolFiles(const AnsiString& names, const AnsiString& symbolFolder,
                         std::vector<std::unique_ptr<TDxSymbol>>& symbols) const;
    // The same, each symbol read once in a translation and shared by every
    // caller (which must leave it as it read it); what reading it logs goes
    // to the log section at each call, as a reading of its own would.
    void FindSharedSymbolFiles(const AnsiString& names, const AnsiString& symbolFolder,
                               std::vector<std::shared_ptr<TDxSymbol>>& symbols) const;
    std::shared_ptr<TDxSymbol> ReadSharedSymbol(const AnsiString& path) const;
    // Adds the numbered ViewDraw files sch/<sheet name>.N to the list.
    void FindSheetFiles(const AnsiString& sheetName, TDxFileList& files) const;
    // Logs library folders that are missing or lack "sym" (warnings) and
    // those that hold a mega library (a note).
    void CheckLibraries() const;

    TDxSortedStrings Libraries;  // alias=path, exact duplicates ignored
    int32_t SheetSize = 0;
    int32_t Grid = 10;
    double Scale = 10.0;  // mil per ViewDraw unit
    AnsiString Folder;
    ComPtr<ILogSection> LogSection;
    TDxDesignerImporterOption* Option = nullptr;  // not owned
    // The file name of the sheet being translated (empty between sheets),
    // for the lines that name what a sheet left out.
    AnsiString SheetName;
    // The symbol files read so far in this import (an instance that changes
    // its symbol parses it afresh from them).
    mutable TDxFileCache SymbolFiles;
    // The symbols read so far in this translation for instances that leave
    // them as they are, with the lines reading them logged (given again to
    // the log each time one is used, as a reading of its own would).
    struct TParsedSymbol {
        std::shared_ptr<TDxSymbol> Symbol;  // none: the file is no symbol
        std::vector<std::pair<uint8_t, WideString>> Lines;
    };
    mutable std::unordered_map<std::string, TParsedSymbol> ParsedSymbols;
    // The symbol files a HETERO value names in a folder, listed once.
    mutable std::unordered_map<std::string, std::vector<AnsiString>> SymbolListings;
    // Forgets what was read: the next import reads the files as they are.
    void ForgetReadFiles() const {
        SymbolFiles.Clear();
        ParsedSymbols.clear();
        SymbolListings.clear();
    }
};

// Sets the ini file's log section and option for one translation and
// clears both when it ends, also by an exception.
class TIniTranslationScope {
public:
    TIniTranslationScope(TViewDrawIniFile& ini, ILogSection* section, TDxDesignerImporterOption* option)
        : ini_(ini) {
        ini_.SetLogSection(section);
        ini_.Option = option;
    }
    ~TIniTranslationScope() {
        ini_.SetLogSection(nullptr);
        ini_.Option = nullptr;
    }
    TIniTranslationScope(const TIniTranslationScope&) = delete;
    TIniTranslationScope& operator=(const TIniTranslationScope&) = delete;

private:
    TViewDrawIniFile& ini_;
};
