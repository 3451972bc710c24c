// The host stand-in as a library: what a test, the command line and the
// other stand-ins use to start a host, give it servers and look at it.
//
// One host per process (plug-ins find it by the exported ClientAPI_* names).
// Typical test:
//   host::HostConfig cfg;
//   cfg.installFolder = tmp;            // holds System/ with the plug-ins to load
//   cfg.settingsFolder = tmp + "/home"; // registry store, options, preferences
//   host::Host& h = host::StartHost(cfg);
//   h.RegisterServerModule(myModule);
//   char params[4096] = "Name=World";
//   h.RunProcess("Hello:SayHello", params, sizeof params);
//   EXPECT_EQ(h.StatusPane(1), u"...");
//   host::StopHost();
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HostExport.h"
#include "RT_ClientServerInterface.h"

namespace host {

class HostClient;

struct HostConfig {
    std::string installFolder;   // empty: the folder of libquorinhost.so
    std::string settingsFolder;  // empty: $QUORIN_HOME, else ~/.quorin
    bool loadServerPlugins = true;
    // The older host generation: the host program also answers the module
    // name "VantorConsole2001.EXE", under which the older loaders bind the
    // client entry points.
    bool olderSetUp = false;
    // Settings (the registry store and the options) changed while the host
    // runs are written once, when it stops, merged with what other
    // processes wrote meanwhile: the command line's hosts. Otherwise every
    // change is written at once.
    bool batchSettings = false;
};

// One call of the user-interface manager's set-state (or of the status bar's
// pane setter, recorded with the pane as index), in the order received.
struct StatusEvent {
    int32_t index;
    WideString text;
};

enum class LibraryOutcome {
    Platform,  // a platform library loaded first (QelPcb.dll, Hearth.DLL)
    Server,    // its ServerFactory gave a module that is now registered
    Skipped,   // not a shared object, or no ServerFactory: left alone
    Failed     // would not load, or its ServerFactory failed
};

struct LibraryRecord {
    std::string fileName;
    LibraryOutcome outcome;
    std::string note;  // the module name, or why it was skipped or failed
};

// What ClientAPI_SetErrorInfo / ClientAPI_HandleException reported.
struct ReportedError {
    WideString text;
    WideString details;
    bool handled = false;
};

// One process a plug-in ran: "Server:Process", the parameter text it was
// given, and the file of the document whose view it ran in (empty without
// a view).
struct ProcessRecord {
    std::string process;
    std::string parameters;
    std::string viewDocument;
};

// A document kind: its default extension (without the dot), other extensions
// that map to it, and the server module that creates its documents.
struct DocumentKind {
    WideString kind;
    WideString defaultExtension;
    std::vector<WideString> otherExtensions;
    WideString server;
};

class QUORIN_HOST_API Host {
public:
    explicit Host(HostClient* client) : client_(client) {}

    // Folders, all ending in "/".
    const std::string& InstallFolder() const;
    const std::string& SystemFolder() const;
    const std::string& SettingsFolder() const;

    IClient* Client() const;  // not counted; lives while the host runs

    // Server modules. Registration takes the name the module gives (GetModuleName);
    // false when that name (any case) is already registered.
    bool RegisterServerModule(IServerModule* module);
    IServerModule* FindServerModule(const WideString& name) const;  // not counted
    const std::vector<LibraryRecord>& Libraries() const;

    // Document kinds: one table for every server. Adding a kind that exists
    // replaces its extensions; ServeKinds names the server that creates them.
    void RegisterDocumentKind(const DocumentKind& kind);
    void ServeKinds(const WideString& server, const std::vector<WideString>& kinds);
    std::vector<DocumentKind> DocumentKinds() const;

    // Runs "Server:Process" as a plug-in's RunProcess would.
    HRESULT RunProcess(const char* process, char* parameters, int32_t bufferSize, IUnknown* context = nullptr);

    // Status bar and progress as the plug-ins left them.
    WideString StatusPane(int32_t pane) const;
    const std::vector<StatusEvent>& StatusEvents() const;
    void ClearStatusEvents();
    bool ProgressActive() const;
    WideString ProgressCaption() const;
    int32_t ProgressAdvances() const;  // advances since the progress started

    // Documents and views.
    void SetCurrentView(IServerDocumentView* view);
    bool IsDocumentShown(IServerDocument* document) const;
    void SetFreeFormsAtOnce(bool freeAtOnce);

    // Preferences the ClientAPI_* exports answer ("UseLuna",
    // "HideFloatingPanels", "UseExternalWebBrowser", "IntegratedHelpSystem",
    // "UseSystemLocaleLanguage", "UseLocalizedDialogs").
    bool Preference(const std::string& name) const;
    void SetPreference(const std::string& name, bool value);

    // The host's language: a translation of the text under key in a form's
    // section (the host gets a translation manager with the first one), the
    // sections plug-ins opened and closed (empty), in order, and the locale
    // font whose face and character set every font passed to
    // ClientAPI_UpdateFont takes.
    void AddTranslation(const WideString& section, const WideString& key, const WideString& text);
    std::vector<WideString> TranslationSections() const;
    void SetLocaleFont(const std::string& face, uint8_t charset);

    // An options view of a server module by name (nullptr when the module
    // or the view is not there), as the host's options dialog asks for one.
    ComPtr<IExternalForm> CreateOptionsView(const WideString& server, const WideString& name);

    // What plug-ins asked of the host.
    const std::vector<WideString>& NavigatedAddresses() const;
    const std::vector<int16_t>& CursorStack() const;
    const std::vector<ReportedError>& ReportedErrors() const;
    // An error was reported and neither cleared nor handled since.
    bool ErrorPending() const;
    int32_t RemovedSynchronizeObjects() const;

    // What boards were told or asked to bring up to date, in order: the
    // board's file, ": ", and the call ("Notify 13", "UpdateLayer 56",
    // "UpdateAll", "UpdateNet GND"); the refresh after an import is read here.
    const std::vector<std::string>& BoardUpdates() const;

    // The import brackets plug-ins reported to the client, in order
    // ("BeginImport", "EndImport 0"), and every process run, in order.
    const std::vector<std::string>& ImportBrackets() const;
    const std::vector<ProcessRecord>& Processes() const;
    void ClearProcesses();
    void NoteBoardUpdate(const std::string& update);

    // Every process plug-ins asked the host to run, in order: "Server:Process",
    // a blank and the parameter text as given (a library import's clean-up
    // steps are read here).
    std::vector<std::string> ProcessLog() const;

    // The host's own messages (libraries skipped, documents not opened, ...).
    const std::vector<std::string>& Messages() const;
    // Adds one (the stand-in servers report what they skipped reading a file).
    void Note(const std::string& message);

    // The client object itself, for the host's own command line.
    HostClient& Impl() const { return *client_; }

private:
    HostClient* client_;
};

// Starts the process's host (throws std::logic_error when one runs already)
// and loads the server plug-ins of its System folder.
QUORIN_HOST_API Host& StartHost(const HostConfig& config = {});
QUORIN_HOST_API Host* CurrentHost();
// Releases every server module and document, unloads the plug-ins.
QUORIN_HOST_API void StopHost();

}  // namespace host
