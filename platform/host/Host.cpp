// Start and stop of the process's host, its folders, and the facade that
// tests and the command line use.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "HostClient.h"
#include "HostText.h"
#include "DynLib.h"
#include "WinFiles.h"
#include "WinRegistry.h"

namespace host {
namespace {

HostClient* g_client = nullptr;  // counted while the host runs
// Holds a bare pointer to the client in g_client, so it has to be reset before that client is
// released.
std::unique_ptr<Host> g_host;

// Puts the current directory in front of a relative folder: with /work as the current directory,
// "out" becomes /work/out/. If getcwd fails, the folder stays relative.
std::string AbsoluteFolder(const std::string& folder) {
    std::string f = folder;
    if (!f.empty() && f[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd)) f = WithTrailingSlash(cwd) + f;
    }
    return WithTrailingSlash(f);
}

// Asks the dynamic linker which loaded object contains StartHost, and resolves symbolic links so
// that the folder is the one the library really lies in. A path of /opt/q/libquorinhost.so gives
// /opt/q/. When the lookup fails or the path has no slash, the current directory is used.
std::string FolderOfThisLibrary() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&StartHost), &info) && info.dli_fname) {
        char real[PATH_MAX];
        std::string path = ::realpath(info.dli_fname, real) ? real : info.dli_fname;
        size_t slash = path.rfind('/');
        if (slash != std::string::npos) return path.substr(0, slash + 1);
    }
    return AbsoluteFolder(".");
}

}  // namespace

// Null before StartHost and after StopHost, but already set while plug-ins load and still set
// while Shutdown runs.
HostClient* CurrentClient() { return g_client; }

// The order matters here: folders and environment variables are settled first, then the client is
// made and its batches opened, then the globals are set, and plug-ins load last.
Host& StartHost(const HostConfig& config) {
    if (g_client) throw std::logic_error("A host is already running in this process");
    HostFolders folders;
    // Both folders must end in a slash: "System/" is appended directly, and the environment values
    // below are made by cutting exactly one last character.
    folders.install = config.installFolder.empty() ? FolderOfThisLibrary() : AbsoluteFolder(config.installFolder);
    folders.system = folders.install + "System/";
    folders.settings = config.settingsFolder.empty() ? AbsoluteFolder(QuorinSettingsFolder()) : AbsoluteFolder(config.settingsFolder);
    if (!ForceDirectories(folders.settings))
        throw std::runtime_error("Cannot create the settings folder " + folders.settings);
    // The platform's registry store lives in the same settings folder.
    std::string home = folders.settings.substr(0, folders.settings.size() - 1);
    ::setenv("QUORIN_HOME", home.c_str(), 1);
    // Plug-ins find the host's folders from its executable; a host started
    // in another install folder (as tests do) tells them where it is.
    std::string install = folders.install.substr(0, folders.install.size() - 1);
    ::setenv("QUORIN_INSTALL_DIR", install.c_str(), 1);

    // Called for both set-ups, so a second host in the same process does not depend on what the
    // first one passed.
    SetMainProgramAlias(config.olderSetUp ? "VantorConsole2001.EXE" : "");
    auto* client = new HostClient(folders);
    client->AddRef();
    client->olderSetUp = config.olderSetUp;
    client->batchSettings = config.batchSettings;
    // Both batches open before any plug-in loads, so settings changed during loading belong to
    // them too.
    if (config.batchSettings) {
        RegBeginBatch();
        client->Options().BeginBatch();
    }
    g_client = client;
    g_host = std::make_unique<Host>(client);
    // Plug-ins ask for the client while they load, so it exists first.
    if (config.loadServerPlugins) client->LoadServerPlugins();
    return *g_host;
}

Host* CurrentHost() { return g_host.get(); }

// Does nothing when no host runs, so a second call is harmless. g_client stays set through
// Shutdown, because plug-ins may still ask for the client while they are being unloaded.
void StopHost() {
    if (!g_client) return;
    HostClient* client = g_client;
    client->Shutdown();
    // What the plug-ins changed, up to their unloading, is written now.
    if (client->batchSettings) {
        // A failed write of the options is reported and swallowed here, so that the registry batch
        // is still ended and the client still released.
        try {
            client->Options().EndBatch();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "quorin: %s; the options changed in this run are not kept\n", e.what());
        }
        RegEndBatch();
    }
    g_host.reset();
    g_client = nullptr;
    client->Release();
}

// ---------------------------------------------------------------------------
// Facade

const std::string& Host::InstallFolder() const { return client_->Folders().install; }
// The references returned by this and the other facade getters point into the client, so they must
// not be kept beyond StopHost.
const std::string& Host::SystemFolder() const { return client_->Folders().system; }
const std::string& Host::SettingsFolder() const { return client_->Folders().settings; }
IClient* Host::Client() const { return client_; }

bool Host::RegisterServerModule(IServerModule* module) { return client_->RegisterServerModule(module); }
IServerModule* Host::FindServerModule(const WideString& name) const { return client_->FindServer(name); }
const std::vector<LibraryRecord>& Host::Libraries() const { return client_->Libraries(); }

void Host::RegisterDocumentKind(const DocumentKind& kind) { client_->Kinds().Register(kind); }
void Host::ServeKinds(const WideString& server, const std::vector<WideString>& kinds) {
    for (const auto& k : kinds) client_->Kinds().Serve(server, k);
}
std::vector<DocumentKind> Host::DocumentKinds() const { return client_->Kinds().All(); }

// Takes the same path as a plug-in's own request, so the call is recorded in Processes() and the
// answer comes back in parameters.
HRESULT Host::RunProcess(const char* process, char* parameters, int32_t bufferSize, IUnknown* context) {
    return client_->PostMessage(process, parameters, bufferSize, context);
}

WideString Host::StatusPane(int32_t pane) const { return client_->StatusBar().Pane(pane); }
const std::vector<StatusEvent>& Host::StatusEvents() const { return client_->StatusBar().Events(); }
void Host::ClearStatusEvents() { client_->StatusBar().ClearEvents(); }
bool Host::ProgressActive() const { return client_->StatusBar().ProgressActive(); }
WideString Host::ProgressCaption() const { return client_->StatusBar().ProgressCaption(); }
int32_t Host::ProgressAdvances() const { return client_->StatusBar().ProgressAdvances(); }

void Host::SetCurrentView(IServerDocumentView* view) { client_->SetCurrentView(view); }
bool Host::IsDocumentShown(IServerDocument* document) const { return client_->IsShown(document); }
void Host::SetFreeFormsAtOnce(bool freeAtOnce) { client_->SetFreeFormsAtOnce(freeAtOnce); }

bool Host::Preference(const std::string& name) const { return client_->Preference(name); }
void Host::SetPreference(const std::string& name, bool value) { client_->SetPreference(name, value); }

const std::vector<WideString>& Host::NavigatedAddresses() const { return client_->Navigation().Addresses(); }
const std::vector<int16_t>& Host::CursorStack() const { return client_->cursors; }
const std::vector<ReportedError>& Host::ReportedErrors() const { return client_->reportedErrors; }
int32_t Host::RemovedSynchronizeObjects() const { return client_->removedSynchronizeObjects; }
const std::vector<std::string>& Host::Messages() const { return client_->Messages(); }
void Host::Note(const std::string& message) { client_->Note(message); }
const std::vector<std::string>& Host::BoardUpdates() const { return client_->boardUpdates; }
// Builds a new list from the process records at each call, for example "Hello:SayHello
// Name=World". A process run without parameters keeps the blank at the end of its line.
std::vector<std::string> Host::ProcessLog() const {
    std::vector<std::string> lines;
    for (const ProcessRecord& r : client_->processes) lines.push_back(r.process + " " + r.parameters);
    return lines;
}
void Host::NoteBoardUpdate(const std::string& update) { client_->boardUpdates.push_back(update); }
const std::vector<std::string>& Host::ImportBrackets() const { return client_->importBrackets; }
const std::vector<ProcessRecord>& Host::Processes() const { return client_->processes; }
// Empties ProcessLog() as well, since both are read from the same records.
void Host::ClearProcesses() { client_->processes.clear(); }

}  // namespace host
