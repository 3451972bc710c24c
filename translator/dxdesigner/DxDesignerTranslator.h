// The translators of DxDesigner folders: the common base and the library
// translator, which reads every symbol of a folder's "sym" and writes them
// into one host schematic library.
#pragma once

#include <memory>
#include <vector>

#include "DxReader.h"
#include "RT_Importer.h"
#include "RT_Workspace.h"
#include "SchInterfaces.h"

class TDxDesignerImporterOption;
class TDxSymbol;

class TDxDesignerTranslator {
public:
    explicit TDxDesignerTranslator(const AnsiString& folder) : Folder(folder) {}
    virtual ~TDxDesignerTranslator() = default;
    TDxDesignerTranslator(const TDxDesignerTranslator&) = delete;
    TDxDesignerTranslator& operator=(const TDxDesignerTranslator&) = delete;

    // Adds the names of the documents Import writes.
    virtual void Analyze(IHandler_Status* status, TStrings& names);                      // 1
    virtual void Import(IHandler_Status* status, ILogSection* log, TDxDesignerImporterOption* option,
                        IProject* project, const AnsiString& targetFolder);              // 2

    AnsiString GetSymbolFolder() const;  // Folder/sym/
    AnsiString GetSheetFolder() const;   // Folder/sch/

    AnsiString Folder;
};

// The host's default extension of a document kind ("SchLib" for "SCHLIB").
AnsiString DxDefaultExtension(const AnsiString& kind);
// A named child section of a log section; none without a parent.
ComPtr<ILogSection> DxAddSubSection(ILogSection* parent, const AnsiString& name);

class TDxDesignerLibFile : public TDxDesignerTranslator {
public:
    explicit TDxDesignerLibFile(const AnsiString& folder);
    ~TDxDesignerLibFile() override;

    void Analyze(IHandler_Status* status, TStrings& names) override;
    void Import(IHandler_Status* status, ILogSection* log, TDxDesignerImporterOption* option, IProject* project,
                const AnsiString& targetFolder) override;

    void ReadSymbols();
    int32_t GetSymbolCount() const { return static_cast<int32_t>(Symbols.size()); }
    TDxSymbol* GetSymbol(int32_t index) const;
    bool TranslateSymbols(IHandler_Status* status, ISch_Lib* library, TDxDesignerImporterOption* option);
    // The heterogeneous symbols of the library in this symbol's group, in
    // library order (the symbol included).
    void CollectHeteroGroup(TDxSymbol* symbol, std::vector<TDxSymbol*>& group) const;
    // <last folder name>.<library extension>
    AnsiString GetLibraryFileName() const;
    void MarkTranslated(const AnsiString& path) { Translated.Add(path); }
    bool IsTranslated(const AnsiString& path) const { return Translated.IndexOf(path) >= 0; }
    // Grows the library sheet to hold the component drawn about the origin.
    static void FitLibrarySheet(ISch_Lib* library, ISch_Component* component);

    std::vector<std::unique_ptr<TDxSymbol>> Symbols;
    ComPtr<ILogSection> LogSection;
    TDxSortedStrings Translated;
    // The files of the import this library is part of (a project's), or
    // none: each reading of the symbols then reads every file once.
    TDxFileCache* SymbolFiles = nullptr;  // not owned

private:
    AnsiString SymbolPath(const TDxSymbol& symbol) const;
    // The symbol's component, or its heterogeneous group's; marks the paths
    // translated.
    ComPtr<ISch_Component> BuildSymbolComponent(TDxSymbol& symbol, class TViewDrawIniFile& ini);
};
