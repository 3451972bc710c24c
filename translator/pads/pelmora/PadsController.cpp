/*
 * Answers the host's questions about PADS files and runs their import. The file questions build a
 * fresh file object with CreatePadsFile and decide by its Kind; a null object means the file was
 * not taken as a PADS file. The adapters wrap file and option objects as interfaces, and the
 * shared object manager picks the adapter by the class map, so InitPelmoraObjectManager has to run
 * before an interface is asked for. ImportFile either hands the name to the wizard or, in test
 * mode, runs analysis, project, import and log in one go.
 */
#include "PadsController.h"

#include <filesystem>

#include "ImporterObject.h"
#include "LogReport.h"
#include "PadsImporterIntf.h"
#include "PadsLibraryFiles.h"
#include "PadsLoad.h"
#include "PadsReader.h"
#include "PadsWizardForm.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_DocumentUtils.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "StatusHandler.h"

namespace {

TMappedAdaptedObjectManager* gManager = nullptr;

// The macro writes one getter and setter pair per boolean option, with the option's name serving
// for both the property and the interface method. A getter clears its result before the guarded
// read, so a read that throws still leaves a defined value.
class TPADSOptionAdapter : public TAdapterObject, public IPADSImporterOption {
public:
    using TAdapterObject::TAdapterObject;
    QUORIN_ADAPTER_INTERFACES(TAdapterObject, IPADSImporterOption)
#define PADS_OPTION(NAME)                                                                      \
    HRESULT Get##NAME(bool& v) override {                                                      \
        v = false;                                                                             \
        return Guarded([&] { v = Option()->NAME; });                                           \
    }                                                                                          \
    HRESULT Set##NAME(bool v) override {                                                       \
        return Guarded([&] { Option()->Set##NAME(v); });                                       \
    }
    PADS_OPTION(ImportClearanceRules)
    PADS_OPTION(ImportRoutingRules)
    PADS_OPTION(ImportHighSpeedRules)
    PADS_OPTION(AddMissingVia)
    PADS_OPTION(PadMidValuesToLargest)
    PADS_OPTION(GenerateTeardrops)
    PADS_OPTION(GenerateRulesForThermals)
    PADS_OPTION(ChangeLayerNames)
    PADS_OPTION(ImportPlacementKeepOuts)
    PADS_OPTION(ImportCopperAndTraceKeepOuts)
    PADS_OPTION(ImportCopperPourAndPlaneKeepOuts)
    PADS_OPTION(RebuildAllPlanes)
#undef PADS_OPTION
    HRESULT GetPlanePullbackDistance(int32_t& v) override {
        v = 0;
        return Guarded([&] { v = Option()->PlanePullbackDistance; });
    }
    HRESULT SetPlanePullbackDistance(int32_t v) override {
        return Guarded([&] { Option()->SetPlanePullbackDistance(v); });
    }

private:
    TPADSImporterOption* Option() const { return ObjectAs<TPADSImporterOption>(); }
};

class TPADSFileAdapter : public TImporterFileAdapterT<IPADSFile> {
public:
    using TImporterFileAdapterT::TImporterFileAdapterT;
    QUORIN_ADAPTER_INTERFACES(TImporterFileAdapterT<IPADSFile>, IPADSFile)
    HRESULT GetFileKind(uint8_t& kind) override {
        kind = 0;
        return Guarded([&] { kind = PadsFile()->Kind; });
    }
    HRESULT GetImporterOption(IPADSImporterOption*& option) override {
        option = nullptr;
        // The file keeps its options; the manager gets a plain pointer to them, so the options
        // live no longer than the file does.
        return Guarded([&] { PelmoraObjectManager().GetInterface(PadsFile()->Options.get(), option); });
    }
    HRESULT CopyLayerTable(ILayerMap* layerMap) override {
        return Guarded([&] { PadsFile()->CopyLayerTable(layerMap); });
    }

private:
    // This typed access rests on the class map, which pairs this adapter with TPADSFile.
    TPADSFile* PadsFile() const { return ObjectAs<TPADSFile>(); }
};

// The wizard in mode 1 with the file listed, shown when it took it.
void ImportWithWizard(const AnsiString& fileName) {
    std::unique_ptr<TImporterWizardFormPads> wizard(CreatePadsWizardForm(1));
    {
        // The probe lives in its own block, so the file object is gone before the wizard is shown;
        // the wizard gets the name, not the object.
        std::unique_ptr<TPADSFile> probe = CreatePadsFile(fileName);
        if (!probe) return;
        // A Logic design counts as a design here although Importable turns it down. A part-type
        // library matches neither branch and is not listed.
        if (probe->Kind == cPadsFilePcb || probe->Kind == cPadsFileLogic) wizard->AddDesignFile(fileName);
        else if (probe->Kind == cPadsFilePcbLib) wizard->AddLibraryFile(fileName);
    }
    // The counts tell whether the wizard took the file: with both at zero no dialog appears.
    if (wizard->GetDesignCount() + wizard->GetLibraryCount() > 0) wizard->ShowModal();
}

// Part-type and CAE decal libraries fall to the empty name, so GetDocKindOfFile reports no kind
// for them, even though CanImportFile accepts a part-type library.
const char* KindName(uint8_t kind) {
    switch (kind) {
        case cPadsFilePcb: return "PADS_PCB";
        case cPadsFilePcbLib: return "PADS_PCBLib";
        case cPadsFileLogic: return "PADS_Logic";
        default: return "";
    }
}

// The kinds the file road takes. A Logic design opens through the schematic
// editor's road (RecognisedSchFile, ImportFileIntoSch); a CAE decal library
// only serves the part-type libraries.
bool Importable(uint8_t kind) { return kind == cPadsFilePcb || kind == cPadsFilePcbLib || kind == cPadsFilePartLib; }

// Why a PADS file that the file road does not take is refused: a CAE decal
// library alone, or a library of a version the reader does not read. Empty
// for a file that is not a PADS library, and for a Logic design (the
// schematic editor's road takes it).
AnsiString RefusalReason(const AnsiString& fileName, const TPADSFile* file) {
    // With a file object the kind alone decides. The header words below are tried only when no
    // object could be made.
    if (file) return file->Kind == cPadsFileSchDecalLib ? CaeDecalLibraryRefusal(fileName) : AnsiString();
    AnsiString line;
    if (!ReadPadsFirstLine(fileName, line)) return AnsiString();
    static const struct {
        const char* word;
        const char* what;
        const char* read;
    } kinds[] = {{"PADS-LIBRARY-SCH-DECALS", "PADS Logic CAE decal library", "V4 and later"},
                 {"PADS-LIBRARY-PART-TYPES", "PADS Logic part-type library", "V4 and later"},
                 {"PADS-LIBRARY-PCB-DECALS", "PADS PCB decal library", "V4"}};
    // An empty version moves on to the next word. A part-type header of version "V3", for example,
    // gives "a PADS Logic part-type library of version V3 is not read: this importer reads V4 and
    // later".
    for (const auto& kind : kinds) {
        const AnsiString version = PadsLibraryHeaderVersion(line, kind.word);
        if (!version.empty())
            return AnsiString("a ") + kind.what + " of version " + version + " is not read: this importer reads " +
                   kind.read;
    }
    return AnsiString();
}

}  // namespace

// Valid only between InitPelmoraObjectManager and FinalizePelmoraObjectManager, because the
// pointer is null outside that span and is not tested here.
TAdaptedObjectManager& PelmoraObjectManager() { return *gManager; }

void InitPelmoraObjectManager() {
    gManager = new TMappedAdaptedObjectManager;
    gManager->Map<TImporterFile, TImporterFileAdapter>();
    gManager->Map<TPADSFile, TPADSFileAdapter>();
    gManager->Map<TPADSImporterOption, TPADSOptionAdapter>();
    // ImportFile needs these entries to turn its report section into the ILogSection that Import
    // writes to.
    MapLogReportAdapters<PelmoraObjectManager>(*gManager);
}

void FinalizePelmoraObjectManager() {
    delete gManager;
    // Clearing the pointer makes a second call harmless and lets a later initialisation start
    // afresh.
    gManager = nullptr;
}

TImporterController_PADS::TImporterController_PADS()
    : TImporterController("PADS", "PADS ASCII Design And Library Files") {
    // These three kind names are the ones KindName returns, so a change to one has to be made in
    // both places.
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

// PCB designs, decal libraries and part-type libraries import here.
HRESULT TImporterController_PADS::CanImportFile(const WideString& fileName, bool& result) {
    result = false;
    return SafeCall([&] {
        const AnsiString name = WideToAnsiString(fileName);
        std::unique_ptr<TPADSFile> file = CreatePadsFile(name);
        // A null file or a kind outside the list gives false. If RefusalReason then has no text,
        // as for a Logic design, the answer stays a plain false.
        result = file && (Importable(file->Kind));
        // A file this importer knows but does not take says why.
        if (!result)
            if (const AnsiString reason = RefusalReason(name, file.get()); !reason.empty()) RefuseFile(reason);
    });
}

HRESULT TImporterController_PADS::CreateImporterFile(const WideString& fileName, IImporterFile*& file) {
    file = nullptr;
    return SafeCall([&] {
        std::unique_ptr<TPADSFile> created = CreatePadsFile(WideToAnsiString(fileName));
        // Leaves the result null without raising an error, so a caller has to test the pointer.
        if (!created || !Importable(created->Kind)) return;
        // Ownership leaves the unique_ptr only after the interface was obtained; otherwise the
        // file object is deleted here.
        if (PelmoraObjectManager().GetInterface(created.get(), file)) created.release();
    });
}

HRESULT TImporterController_PADS::ImportFile(const WideString& fileName) {
    return SafeCall([&] {
        if (!IsTestModeOn()) {
            ImportWithWizard(WideToAnsiString(fileName));
            return;
        }
        const AnsiString name = WideToAnsiString(fileName);
        std::unique_ptr<TPADSFile> file = CreatePadsFile(name);
        if (!file || !Importable(file->Kind)) return;
        ComPtr<IHandler_Status> status = NewStatusBarHandler();
        // Import depends on what Analyze gathers: a part-type library without its analysis has no
        // list of importable parts and would write nothing.
        file->Analyze(status.get());
        ComPtr<IClient> client = GetClient();
        WideString extension;
        if (client) OleCheck(client->GetDefaultExtension(u"PCBPROJECT", extension));
        const AnsiString base = ChangeFileExt(name, "");
        // "board.asc" gives the base "board", and the free name is sought from that base with the
        // host's project extension.
        const AnsiString projectPath = FreeFileName(base, "." + WideToAnsiString(extension));
        CreateEmptyFile(projectPath, false);
        ComPtr<IProject> project = OpenTargetProject(projectPath);
        TLogReport report(ExtractFileName(projectPath));
        TLogSection* section = report.AddSection("Document - " + ExtractFileName(name));
        {
            // The block drops the log interface before the report is saved and before the report,
            // which holds the section, goes away.
            ComPtr<ILogSection> log;
            PelmoraObjectManager().GetInterface(section, log);
            // A failed import becomes an error line in the log, and the steps below still run, so
            // the log is saved and the project keeps a record of the failure.
            try {
                file->Import(status.get(), log.get(), ExtractFilePath(name), project.get());
            } catch (const std::exception& e) {
                section->AddText(cLogError, AnsiString("Import failed: ") + e.what());
            }
        }
        // The log is named after the source, "board.LOG" for "board.asc", and not after the
        // project. Repeated imports therefore share one log path even when the project gets a new
        // name.
        const AnsiString logPath = ChangeFileExt(name, ".LOG");
        report.SaveToFile(logPath);
        // Without a project the log stays on disk but is listed nowhere.
        if (project) {
            OleCheck(project->AddGeneratedDocument(AnsiToWide(logPath)));
            SaveProjectDocument(project.get(), true);
        }
    });
}

TCustomForm* TImporterController_PADS::CreateWizardForm(int32_t mode) { return CreatePadsWizardForm(mode); }
