// The plug-in's importer controller "YZAN": the Y-ZAN document kinds, which
// kind a file is, and the importer files through which the host's import
// command imports a Y-ZAN design, netlist or library into a project.
#pragma once

#include <memory>

#include "ImporterController.h"
#include "ImporterFile.h"
#include "YZANFileObjects.h"

class TImporterController_YZANAscii : public TImporterController {
public:
    TImporterController_YZANAscii();

    HRESULT GetDocKindOfFile(const WideString& fileName, WideString& kind) override;
    HRESULT CanImportFile(const WideString& fileName, bool& result) override;
    HRESULT CreateImporterFile(const WideString& fileName, IImporterFile*& file) override;
    // The wizard (mode 1) with the file listed on its design or library
    // page, shown when it took the file.
    HRESULT ImportFile(const WideString& fileName) override;

protected:
    // The Y-ZAN import wizard in that mode, without an owner.
    TCustomForm* CreateWizardForm(int32_t mode) override;
};

namespace yzan {
class TLogReport;
}

// One Y-ZAN file as the framework's importer file: its analysis lists the
// documents the import will produce, and its import writes them into the
// target folder with the Y-ZAN report's lines in the file's log section. The
// last import's report is kept so that the project's ".LOG" can be written in
// the Y-ZAN report's own format (IImporterFileLog).
class TYZANImporterFile : public TImporterFile {
    QUORIN_ADAPTED_CLASS(TYZANImporterFile, TImporterFile)
public:
    explicit TYZANImporterFile(const AnsiString& fileName);
    // A file refused for a reason raises that reason, which the adapter
    // hands to the host as the failure's error information.
    bool IsValid() override {
        if (!Refusal.empty()) throw Exception(Refusal);
        return File != nullptr || LoaderFile;
    }
    bool Refused() const { return !Refusal.empty(); }
    void Analyze(IHandler_Status* status) override;
    void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                IProject* project) override;

    ~TYZANImporterFile() override;
    // false when nothing was imported yet or the file could not be written.
    bool SaveLogToFile(const AnsiString& fileName) const;
    // The project the file road imports into (IImporterFileProject): a design
    // into a PCB project "Imported <name>.PrjPcb", a library as the wizard
    // imports it, into "Imported <name>.lia" with an integrated-library
    // project, or the free documents for a database library. Both names are
    // empty when the host knows no extension for the project's kind.
    void ProjectTarget(AnsiString& folderName, AnsiString& projectName, bool& freeDocuments) const;

    std::unique_ptr<TYZANAsciiFile> File;
    // A schematic design is the schematic loader's file object, reached
    // through its interface only (nil without the loader).
    ComPtr<IYZANImporter_AsciiFile> LoaderFile;
    AnsiString Refusal;  // why the file is not imported; empty when it is
    std::unique_ptr<yzan::TLogReport> Report;
};

// The framework's adapters of this plug-in (importer files, log report).
TAdaptedObjectManager& BastionObjectManager();
void InitBastionObjectManager();
void FinalizeBastionObjectManager();
