// The translator of a DxDesigner project folder: which sheets exist, which
// sheet places which as a block, the designs they form (the sheets of one
// schematic name), and the import into one host sheet per sheet file, a PCB
// project per root design with a top sheet where it needs one, the
// folder's project group and its own symbol library.
#pragma once

#include <memory>
#include <vector>

#include "DxDesignerTranslator.h"
#include "DxObject.h"
#include "ViewDrawIniFile.h"

class TDxDesign {
public:
    explicit TDxDesign(const AnsiString& name) : Name(name) {}
    const AnsiString& GetName() const { return Name; }
    void AddSheet(TDxSheet* sheet) { Sheets.AddObject(sheet->FilePath, sheet); }
    int32_t GetSheetCount() const { return Sheets.Count(); }
    TDxSheet* GetSheet(int32_t index) const { return static_cast<TDxSheet*>(Sheets.Objects(index)); }

    // No sheet is placed by another (also without sheets).
    bool IsRootDesign() const;
    // No sheet places another.
    bool IsFlatDesign() const;
    // More than one sheet, one of them a root with a child.
    bool NeedsTopSheet() const;
    void GetOwnSheets(TDxFileList& list) const;
    // Its sheets and, depth first, every sheet below them.
    void GetAllSheets(TDxFileList& list) const;
    // Marks the nets its sheets share and those their parents' blocks name.
    void LinkSheetPorts();

    AnsiString Name;
    TDxFileList Sheets;  // path -> sheet owned by the project
};

class TDxProject : public TDxDesignerTranslator {
public:
    explicit TDxProject(const AnsiString& folder);
    ~TDxProject() override;

    void Analyze(IHandler_Status* status, TStrings& names) override;
    void Import(IHandler_Status* status, ILogSection* log, TDxDesignerImporterOption* option, IProject* project,
                const AnsiString& targetFolder) override;

    int32_t GetDesignCount() const { return Designs.Count(); }
    TDxDesign* GetDesign(int32_t index) const { return static_cast<TDxDesign*>(Designs.Objects(index)); }
    int32_t GetSheetCount() const { return Sheets.Count(); }
    TDxSheet* GetSheet(int32_t index) const { return static_cast<TDxSheet*>(Sheets.Objects(index)); }
    int32_t GetLibraryCount() const { return IniFile.GetLibraryCount(); }
    AnsiString GetLibraryPath(int32_t index) const { return IniFile.GetLibraryPath(index); }

    void FindSheets();
    void AnalyzeSheet(TDxSheet* sheet);
    bool TranslateSheet(TDxSheet* sheet, ISch_Document* document);
    void CreateProjects(const AnsiString& targetFolder, IHandler_Status* status);
    // The path of the design's top sheet, or empty when none was made.
    AnsiString CreateTopSheet(const AnsiString& targetFolder, TDxDesign& design);

    TDxFileList Sheets;  // path -> sheet, owned through OwnedSheets
    std::vector<std::unique_ptr<TDxSheet>> OwnedSheets;
    TDxSortedStrings Designs;  // name -> design, owned through DesignList
    std::vector<std::unique_ptr<TDxDesign>> DesignList;
    TViewDrawIniFile IniFile;
    std::unique_ptr<TDxDesignerLibFile> Library;
};
