#include "PadsController.h"

#include <filesystem>

#include "ImporterObject.h"
#include "LogReport.h"
#include "PadsLoad.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_DocumentUtils.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "StatusHandler.h"

namespace {

TMappedAdaptedObjectManager* gManager = nullptr;

const char* KindName(uint8_t kind) {
    switch (kind) {
        case cPadsFilePcb: return "PADS_PCB";
        case cPadsFilePcbLib: return "PADS_PCBLib";
        case cPadsFileLogic: return "PADS_Logic";
        default: return "";
    }
}

}  // namespace

TAdaptedObjectManager& PelmoraObjectManager() { return *gManager; }

void InitPelmoraObjectManager() {
    gManager = new TMappedAdaptedObjectManager;
    gManager->Map<TImporterFile, TImporterFileAdapter>();
    MapLogReportAdapters<PelmoraObjectManager>(*gManager);
}

void FinalizePelmoraObjectManager() {
    delete gManager;
    gManager = nullptr;
}

TImporterController_PADS::TImporterController_PADS()
    : TImporterController("PADS", "PADS ASCII Design And Library Files") {
    AddDocKind("PADS_PCB", "PADS ASCII PCB (*.ASC)");
    AddDocKind("PADS_PCBLib", "PADS ASCII PCB Library (*.D)");
    AddDocKind("PADS_Logic", "PADS ASCII Logic (*.TXT)");
}

HRESULT TImporterController_PADS::GetDocKindOfFile(const WideString& fileName, WideString& kind) {
    kind.clear();
    return SafeCall([&] {
        if (std::unique_ptr<TPADSFile> file = CreatePadsFile(WideToAnsiString(fileName)))
            kind = AnsiToWide(KindName(file->Kind));
    });
}

// The PCB kinds import here; Logic designs and schematic libraries are
// recognised but not imported yet.
HRESULT TImporterController_PADS::CanImportFile(const WideString& fileName, bool& result) {
    result = false;
    return SafeCall([&] {
        std::unique_ptr<TPADSFile> file = CreatePadsFile(WideToAnsiString(fileName));
        result = file && (file->Kind == cPadsFilePcb || file->Kind == cPadsFilePcbLib);
    });
}

HRESULT TImporterController_PADS::CreateImporterFile(const WideString& fileName, IImporterFile*& file) {
    file = nullptr;
    return SafeCall([&] {
        std::unique_ptr<TPADSFile> created = CreatePadsFile(WideToAnsiString(fileName));
        if (!created || (created->Kind != cPadsFilePcb && created->Kind != cPadsFilePcbLib)) return;
        if (PelmoraObjectManager().GetInterface(created.get(), file)) created.release();
    });
}

HRESULT TImporterController_PADS::ImportFile(const WideString& fileName) {
    return SafeCall([&] {
        if (!IsTestModeOn()) return;
        const AnsiString name = WideToAnsiString(fileName);
        std::unique_ptr<TPADSFile> file = CreatePadsFile(name);
        if (!file || (file->Kind != cPadsFilePcb && file->Kind != cPadsFilePcbLib)) return;
        ComPtr<IHandler_Status> status = NewStatusBarHandler();
        file->Analyze(status.get());
        ComPtr<IClient> client = GetClient();
        WideString extension;
        if (client) OleCheck(client->GetDefaultExtension(u"PCBPROJECT", extension));
        const AnsiString base = ChangeFileExt(name, "");
        const AnsiString projectPath = FreeFileName(base, "." + WideToAnsiString(extension));
        CreateEmptyFile(projectPath, false);
        ComPtr<IProject> project = OpenTargetProject(projectPath);
        TLogReport report(ExtractFileName(projectPath));
        TLogSection* section = report.AddSection("Document - " + ExtractFileName(name));
        {
            ComPtr<ILogSection> log;
            PelmoraObjectManager().GetInterface(section, log);
            try {
                file->Import(status.get(), log.get(), ExtractFilePath(name), project.get());
            } catch (const std::exception& e) {
                section->AddText(cLogError, AnsiString("Import failed: ") + e.what());
            }
        }
        const AnsiString logPath = ChangeFileExt(name, ".LOG");
        report.SaveToFile(logPath);
        if (project) {
            OleCheck(project->AddGeneratedDocument(AnsiToWide(logPath)));
            SaveProjectDocument(project.get(), true);
        }
    });
}
