/*
 * Discovers the importer plug-ins while the server module is being built, then answers lookups
 * from two sorted lists without reading the folder again. The constructor loads each library into
 * a TImporterModule and files it under its controller's name and its document kinds. Controllers
 * owns these modules and DocKinds merely points at them, so both lists are emptied together. The
 * lookup methods first clear their out-argument, then search one list or ask the controllers in
 * name order; a controller is handed out with a reference added for the caller.
 */
#include "AtriumServer.h"

#include <dirent.h>

#include <algorithm>
#include <vector>

#include "AtriumForm.h"
#include "DynLib.h"
#include "RT_LibraryLoad.h"
#include "RT_ImportHostServices.h"
#include "WinFiles.h"

namespace {

const char* const kServerName = "Atrium";

// Out-arguments hand over a reference of their own.
void HandOut(IImporterController* found, IImporterController*& controller) {
    controller = found;
    if (found) found->AddRef();
}

AnsiString ControllerName(IImporterController* controller) {
    WideString name;
    OleCheck(controller->GetName(name));
    return WideToAnsiString(name);
}

// The "*.IWZ" entries of the folder that are not folders. The file system's
// order is not defined; sorting the names makes the first of a duplicate
// name the same on every machine.
std::vector<AnsiString> ImporterFilesIn(const AnsiString& folder) {
    std::vector<AnsiString> names;
    // The names first; only those the mask takes are asked whether they are
    // folders (a link that leads nowhere counts as a file).
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    // A folder that cannot be opened gives an empty list, so the registry starts with no importers
    // instead of failing.
    if (!dir) return names;
    while (const dirent* e = ::readdir(dir)) {
        const AnsiString name = e->d_name;
        if (name == "." || name == ".." || !MatchesFileMask(name, "*.IWZ")) continue;
        if (e->d_type == DT_DIR) continue;
        FolderEntry info;
        // The directory entry settles the type of ordinary entries; links and entries of
        // unreported type need this extra query. The path is joined without a separator, so folder
        // must end with one unless it is empty.
        if ((e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) && GetFileInfo(folder + name, info) && info.isDirectory)
            continue;
        names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const AnsiString& a, const AnsiString& b) {
        // Names that differ only in case are equal to CompareText, so the exact comparison breaks
        // the tie: "A.IWZ" sorts before "a.IWZ".
        const int c = CompareText(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

}  // namespace

// ---------------------------------------------------------------------------

TImporterModule::TImporterModule(const AnsiString& fileName) {
    ModuleHandle = LoadStartedLibrary(fileName);
    if (!ModuleHandle) return;
    auto entry = reinterpret_cast<TGetImporterController>(GetProcAddress(ModuleHandle, "GetImporterController"));
    // Returning here leaves Controller empty but ModuleHandle set; the destructor still frees the
    // library.
    if (!entry) return;
    IImporterController* raw = nullptr;
    entry(&raw);
    // The entry point's reference is taken over as it is, so no AddRef is made here.
    Controller = ComPtr<IImporterController>::attach(raw);
}

TImporterModule::~TImporterModule() {
    Controller = nullptr;
    // The library stops now even when the dynamic linker keeps it mapped.
    if (ModuleHandle) FreeStoppedLibrary(ModuleHandle);
}

// ---------------------------------------------------------------------------

TAtriumServerModule::TAtriumServerModule(IClient* client) : TServerModule(client, kServerName) {
    Controllers.SetCaseSensitive(false);
    Controllers.SetSorted(true);
    Controllers.SetDuplicates(dupError);
    DocKinds.SetCaseSensitive(false);
    DocKinds.SetSorted(true);
    DocKinds.SetDuplicates(dupIgnore);
    // A constructor that throws does not get its destructor run, and the lists hold plain
    // pointers, so the modules loaded so far must be freed here.
    try {
        DiscoverImporters();
    } catch (...) {
        FreeModules();
        throw;
    }
}

TAtriumServerModule::~TAtriumServerModule() { FreeModules(); }

void TAtriumServerModule::FreeModules() {
    // The kinds go first because their entries point at modules that the loop below deletes.
    DocKinds.Clear();
    for (int i = 0; i < Controllers.Count(); ++i) delete static_cast<TImporterModule*>(Controllers.Objects(i));
    Controllers.Clear();
}

void TAtriumServerModule::DiscoverImporters() {
    const AnsiString folder = GetHostSystemFolder();
    for (const AnsiString& name : ImporterFilesIn(folder)) {
        auto* module = new TImporterModule(folder + name);
        if (!module->Controller) {
            delete module;
            continue;
        }
        AnsiString controllerName;
        int existing = -1;
        try {
            controllerName = ControllerName(module->Controller.get());
            if (Controllers.Find(controllerName, existing)) {
                delete module;  // the first plug-in of a name wins
                continue;
            }
            // From here on the list owns the module. The try block ends with this call because a
            // later failure must leave the deletion to FreeModules; deleting the module here as
            // well would free it twice.
            Controllers.AddObject(controllerName, module);
        } catch (...) {
            delete module;
            throw;
        }
        int32_t count = 0;
        // Unlike a file that does not load, a controller that fails one of these calls ends the
        // whole discovery, and the exception reaches the constructor.
        OleCheck(module->Controller->GetDocKindCount(count));
        for (int32_t k = 0; k < count; ++k) {
            WideString kind;
            OleCheck(module->Controller->GetDocKind(k, kind));
            // If A.IWZ and B.IWZ both announce a kind, the entry made for A.IWZ stays, and
            // GetImporterByDocKind answers with that controller.
            DocKinds.AddObject(WideToAnsiString(kind), module);
        }
    }
}

void TAtriumServerModule::RegisterCommands() {
    CommandLauncher->RegisterCommand("RunAtriumDialog", [](IUnknown*, char*, int32_t) { RunAtriumDialog(); });
}

void TAtriumServerModule::NewDocumentInstance(const WideString&, const WideString&,
                                              ComPtr<IServerDocument>& document) {
    document = nullptr;  // the manager makes no documents for the host
}

IUnknown* TAtriumServerModule::QueryInterfaceHook(REFIID iid) {
    if (iid == IImporterRegistry::IID) return static_cast<IImporterRegistry*>(this);
    return nullptr;
}

IImporterController* TAtriumServerModule::ControllerAt(int32_t index) const {
    if (index < 0 || index >= Controllers.Count())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return static_cast<TImporterModule*>(Controllers.Objects(index))->Controller.get();
}

HRESULT TAtriumServerModule::GetImporterCount(int32_t& count) {
    count = Controllers.Count();
    return S_OK;
}

HRESULT TAtriumServerModule::GetImporter(int32_t index, IImporterController*& controller) {
    controller = nullptr;
    return SafeCallReporting([&] { HandOut(ControllerAt(index), controller); });
}

HRESULT TAtriumServerModule::GetImporterByName(const WideString& name, IImporterController*& controller) {
    controller = nullptr;
    return SafeCallReporting([&] {
        int index = -1;
        // An unknown name is not treated as an error; the controller just stays null.
        if (Controllers.Find(WideToAnsiString(name), index)) HandOut(ControllerAt(index), controller);
    });
}

HRESULT TAtriumServerModule::FindImporterForFile(const WideString& fileName, IImporterController*& controller) {
    controller = nullptr;
    return SafeCallReporting([&] {
        // The list is sorted by controller name, so if several controllers accept the file the
        // first name wins, whatever the order of loading. A controller that fails ends the search
        // before the later ones are asked.
        for (int i = 0; i < Controllers.Count(); ++i) {
            bool can = false;
            OleCheck(ControllerAt(i)->CanImportFile(fileName, can));
            if (can) return HandOut(ControllerAt(i), controller);
        }
    });
}

HRESULT TAtriumServerModule::GetImporterByDocKind(const WideString& kind, IImporterController*& controller) {
    controller = nullptr;
    return SafeCallReporting([&] {
        int index = -1;
        if (DocKinds.Find(WideToAnsiString(kind), index))
            HandOut(static_cast<TImporterModule*>(DocKinds.Objects(index))->Controller.get(), controller);
    });
}

HRESULT TAtriumServerModule::GetDocKindOfFile(const WideString& fileName, WideString& kind) {
    kind.clear();
    return SafeCallReporting([&] {
        for (int i = 0; i < Controllers.Count(); ++i) {
            WideString answer;
            OleCheck(ControllerAt(i)->GetDocKindOfFile(fileName, answer));
            // An empty answer passes the question on to the next controller; the first text that
            // is not empty ends the search.
            if (!answer.empty()) {
                kind = answer;
                return;
            }
        }
    });
}

HRESULT CreateAtriumServerModule(IClient* client, IServerModule** module) {
    return CreateServerModule<TAtriumServerModule>(module, client);
}
