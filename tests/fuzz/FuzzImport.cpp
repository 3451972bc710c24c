#include "FuzzImport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "DynLib.h"
#include "FuzzSupport.h"
#include "HostApi.h"
#include "HostErrors.h"
#include "ImporterController.h"
#include "ImporterObject.h"
#include "LogReport.h"
#include "ProjectManager.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_PcbBinding.h"
#include "RT_Workspace.h"
#include "StatusHandler.h"
#include "SysUtils.h"
#include "WinFiles.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

// The adapters of the log reports handed to the importers.
TMappedAdaptedObjectManager* gManager = nullptr;
TAdaptedObjectManager& Manager() { return *gManager; }

using TRecognisedFile = bool (*)(const PcbShortString* fileName);
using TImportFileIntoSch = bool (*)(const PcbShortString* fileName, const PcbShortString* unused, void* document);
using TImportFileIntoPcb = bool (*)(const PcbShortString* fileName, const PcbShortString* unused, PcbHandle board);

// With FUZZ_IMPORT_TRACE set, each import says on standard error which road
// it took and what came of it: to check that a target reaches translation.
void Trace(const std::string& text) {
    static const bool trace = std::getenv("FUZZ_IMPORT_TRACE") != nullptr;
    if (trace) std::fprintf(stderr, "fuzz import: %s\n", text.c_str());
}

struct TFuzzHost {
    host::Host* Host = nullptr;
    ComPtr<IImporterRegistry> Registry;
};

TFuzzHost& FuzzHost();

// Every reference into the plug-ins goes before the plug-ins do.
void StopFuzzHost() {
    FuzzHost().Registry = ComPtr<IImporterRegistry>();
    delete gManager;
    gManager = nullptr;
    SetClient(nullptr);
    host::StopHost();
    FinalizeWorkspaceUnit();
}

// One host for the whole run: the plug-ins stay loaded to the end of the
// process (libFuzzer keeps the coverage counters of every loaded library).
// Held by pointer, so that it is still there when the host stops at exit.
TFuzzHost& FuzzHost() {
    static TFuzzHost* running = [] {
        auto* h = new TFuzzHost;
        host::HostConfig config;
        config.installFolder = FUZZ_INSTALL_DIR;
        config.settingsFolder = WorkFolder() + "home/";
        config.batchSettings = true;
        h->Host = &host::StartHost(config);
        InitClientServerInterfaceUnit();
        InitPcbBindingUnit();
        gManager = new TMappedAdaptedObjectManager;
        MapLogReportAdapters<Manager>(*gManager);
        h->Registry = GetImporterRegistry();
        if (!h->Registry) {
            std::fprintf(stderr, "fuzz: the import manager is not loaded from %s\n", FUZZ_INSTALL_DIR);
            std::abort();
        }
        // The host stops at the end of the process, before the libraries'
        // own finalisers run: the plug-ins are unloaded as the host unloads
        // them, not in whatever order the loader finalises what it holds.
        std::atexit(StopFuzzHost);
        return h;
    }();
    return *running;
}

ComPtr<IImporterController> FindImporter(const char* name) {
    IImporterRegistry* registry = FuzzHost().Registry.get();
    int32_t count = 0;
    OleCheck(registry->GetImporterCount(count));
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IImporterController> c =
            ComFetch<IImporterController>([&](IImporterController*& r) { return registry->GetImporter(i, r); });
        WideString given;
        if (c && SUCCEEDED(c->GetName(given)) && WideToAnsiString(given) == name) return c;
    }
    std::fprintf(stderr, "fuzz: no importer named %s is registered\n", name);
    std::abort();
}

// The file road: checked, analysed and imported into a project of the
// output folder. False when the importer does not take the file.
bool ImportThroughFileRoad(IImporterController* controller, const std::string& path, const std::string& out) {
    const WideString wide = AnsiToWide(path);
    bool can = false;
    host::ClearThreadError();
    if (FAILED(controller->CanImportFile(wide, can)) || !can) return false;
    IImporterFile* raw = nullptr;
    if (FAILED(controller->CreateImporterFile(wide, raw)) || !raw) return true;
    ComPtr<IImporterFile> file = ComPtr<IImporterFile>::attach(raw);
    ComPtr<IHandler_Status> status(new TStatusHandler);
    try {
        bool valid = false;
        if (SUCCEEDED(file->IsValid(valid)) && valid && SUCCEEDED(file->Analyze(status.get()))) {
            const AnsiString projectName = ChangeFileExt(ExtractFileName(path), ".PrjPcb");
            TProjectTarget target{projectName, projectName, false};
            if (ComPtr<IImporterFileProject> own = file.as<IImporterFileProject>()) {
                WideString folderName, ownProject;
                bool freeDocuments = false;
                if (SUCCEEDED(own->GetProjectTarget(folderName, ownProject, freeDocuments)) && !folderName.empty() &&
                    !ownProject.empty())
                    target = TProjectTarget{WideToAnsiString(folderName), WideToAnsiString(ownProject), freeDocuments};
            }
            TProjectFileImport step{path, [&](ILogSection* section, const AnsiString& folder, IProject* project) {
                                        host::ClearThreadError();
                                        file->Import(status.get(), section, AnsiToWide(folder), project);
                                    }};
            TLogReport report(projectName);
            ComPtr<ILogReport> log;
            Manager().GetInterface(&report, log);
            ComPtr<IProject> project;
            AnsiString logFile;
            const bool logged = ImportFilesAsProject(target, {step}, status.get(), log.get(), project, out, logFile);
            int32_t errors = 0, warnings = 0, events = 0;
            if (log) log->GetCounts(errors, warnings, events);
            Trace("file road: log " + std::string(logged ? "written" : "not written") + ", " +
                  std::to_string(errors) + " errors, " + std::to_string(warnings) + " warnings, " +
                  std::to_string(events) + " events");
        } else {
            Trace("file road: not valid, or the analysis failed");
        }
    } catch (const std::exception& e) {
        // A failing import raises with its reason, as it does in the host.
        Trace(std::string("file road: ") + e.what());
    }
    host::ClearThreadError();
    IImporterFile* held = file.detach();
    if (FAILED(controller->FreeImporterFile(held)) && held) held->Release();
    return true;
}

// The editor road of the importer's library: the file copied into the output
// folder, a new document of the kind its library recognises, filled there.
void ImportThroughEditor(const char* library, const std::string& path, const std::string& out) {
    HMODULE module = GetModuleHandle((FuzzHost().Host->SystemFolder() + library).c_str());
    if (!module || fs::is_directory(path)) {
        Trace("refused by the file road; no editor road for it");
        return;
    }
    auto recognisedSch = reinterpret_cast<TRecognisedFile>(GetProcAddress(module, "RecognisedSchFile"));
    auto intoSch = reinterpret_cast<TImportFileIntoSch>(GetProcAddress(module, "ImportFileIntoSch"));
    auto recognisedPcb = reinterpret_cast<TRecognisedFile>(GetProcAddress(module, "RecognisedPCBFile"));
    auto intoPcb = reinterpret_cast<TImportFileIntoPcb>(GetProcAddress(module, "ImportFileIntoPcb"));
    const std::string copy = out + fs::path(path).filename().string();
    std::error_code error;
    if (copy.size() > 255 || !fs::copy_file(path, copy, fs::copy_options::overwrite_existing, error)) return;
    const PcbShortString name = PcbShortString::From(copy), unused = PcbShortString::From("");
    const bool schematic = recognisedSch && intoSch && recognisedSch(&name);
    if (!schematic && !(recognisedPcb && intoPcb && recognisedPcb(&name))) {
        Trace("refused by the file road and the editor road");
        return;
    }
    IClient* client = FuzzHost().Host->Client();
    IServerDocument* raw = nullptr;
    if (FAILED(client->CreateNewDocument(schematic ? u"SCH" : u"PCB", AnsiToWide(copy), u"", 0, raw)) || !raw) return;
    ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
    host::ClearThreadError();
    bool imported = false;
    if (schematic) {
        imported = intoSch(&name, &unused, document.get());
    } else if (PcbHandle board = Pcb_GetBoardHandleFromFullFileName(&name)) {
        imported = intoPcb(&name, &unused, board);
    }
    Trace(std::string(schematic ? "schematic" : "PCB") + " editor road: " + (imported ? "imported" : "not imported"));
    host::ClearThreadError();
}

}  // namespace

void StartImportHost() { FuzzHost(); }

void CloseDocuments() {
    IClient* client = FuzzHost().Host->Client();
    for (const char16_t* server : {u"PCB", u"SCH"}) {
        IServerModule* module = FuzzHost().Host->FindServerModule(server);
        if (!module) continue;
        for (;;) {
            int32_t count = 0;
            if (FAILED(module->GetDocumentCount(count)) || count == 0) break;
            IServerDocument* raw = nullptr;
            if (FAILED(module->GetDocument(count - 1, raw)) || !raw) break;
            ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
            int32_t after = count;
            client->CloseDocument(document.get());
            if (FAILED(module->GetDocumentCount(after)) || after >= count) break;  // a document that stays
        }
    }
}


std::string FreshFolder(const std::string& name) {
    const std::string folder = WorkFolder() + name + "/";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    return folder;
}

void ImportPath(const char* importer, const char* library, const std::string& path) {
    ComPtr<IImporterController> controller = FindImporter(importer);
    // A folder of its own for each input: the workspace keeps the projects
    // of earlier inputs open under their paths.
    static int count = 0;
    std::error_code ignored;
    if (count > 0) fs::remove_all(WorkFolder() + "out" + std::to_string(count - 1), ignored);
    const std::string out = FreshFolder("out" + std::to_string(count++));
    if (!ImportThroughFileRoad(controller.get(), path, out)) ImportThroughEditor(library, path, out);
    CloseDocuments();
}

void ImportBytes(const char* importer, const char* library, const uint8_t* data, size_t size,
                 const std::string& name) {
    const std::string path = FreshFolder("in") + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ImportPath(importer, library, path);
}

}  // namespace fuzz
