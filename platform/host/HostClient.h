// The host's client object: what a plug-in reaches through IClient, and the
// state the Host facade shows to tests.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "HostApi.h"
#include "HostDocumentKinds.h"
#include "HostOptions.h"
#include "HostStatusBar.h"
#include "HostTranslation.h"
#include "RT_LegacyClient.h"

namespace host {

// The documents the host shows, in the order they were first shown, each
// once: a document is known by its identity (the IUnknown it answers), as
// COM compares objects.
class QUORIN_HOST_API ShownDocumentList {
public:
    bool Contains(IServerDocument* document) const;
    void Add(IServerDocument* document);  // a document shown already stays where it is
    void Remove(IServerDocument* document);
    void clear();
    const std::vector<ComPtr<IServerDocument>>& Documents() const { return documents_; }

private:
    std::vector<ComPtr<IServerDocument>> documents_;
    std::vector<IUnknown*> identities_;  // of documents_, in their order
    std::unordered_set<IUnknown*> shown_;  // the identities of documents_
};

struct HostFolders {
    std::string install;   // ends in "/"
    std::string system;    // install + "System/"
    std::string settings;  // ends in "/"
};

// Records the addresses plug-ins ask the host to open.
class HostNavigation : public INavigationSystem, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(INavigationSystem)
    HRESULT NavigateTo(const WideString& address) override;
    const std::vector<WideString>& Addresses() const { return addresses_; }

private:
    std::vector<WideString> addresses_;
};

class QUORIN_HOST_API HostClient : public IClient, public IProcessLauncher, public IClientImportBracket, public ILegacyClient,
                   public IClientModelLocator, public IClientEditorImport, public ComRefCount {
public:
    explicit HostClient(HostFolders folders);
    ~HostClient() override;
    QUORIN_IUNKNOWN_IMPL(IClient, IProcessLauncher, IClientImportBracket, ILegacyClient, IClientModelLocator,
                         IClientEditorImport)

    // IClient
    HRESULT StartServer(const WideString& serverName, bool& started) override;
    HRESULT CloseDocument(IServerDocument* document) override;
    HRESULT GetApplicationHandle(HWND& handle) override;
    HRESULT GetCount(int32_t& count) override;
    HRESULT GetCurrentView(IServerDocumentView*& view) override;
    HRESULT GetDocumentByPath(const WideString& path, IServerDocument*& document) override;
    HRESULT GetMainWindowHandle(HWND& handle) override;
    HRESULT GetStatusBar(IStatusBar*& statusBar) override;
    HRESULT GetServerModule(int32_t index, IServerModule*& module) override;
    HRESULT GetServerModuleByName(const WideString& name, IServerModule*& module) override;
    HRESULT GetFreeFormsAtOnce(bool& freeAtOnce) override;
    HRESULT OpenDocument(const WideString& kind, const WideString& path, IServerDocument*& document) override;
    HRESULT GetDocumentKindOfFile(const WideString& path, WideString& kind) override;
    HRESULT GetDefaultExtension(const WideString& kind, WideString& extension) override;
    HRESULT ShowDocument(IServerDocument* document) override;
    HRESULT HideDocument(IServerDocument* document) override;
    HRESULT GetHelpFileFromKeyword(const WideString& keyword, WideString& fileName) override;
    HRESULT GetNavigationSystem(INavigationSystem*& navigation) override;
    HRESULT GetGUIManager(IGUIManager*& manager) override;
    HRESULT GetOptionsManager(IOptionsManager*& options) override;
    HRESULT CreateNewDocument(const WideString& kind, const WideString& name, const WideString& caption,
                              int32_t reserved, IServerDocument*& document) override;
    // IProcessLauncher
    HRESULT PostMessage(const char* processName, char* parameters, int32_t bufferSize, IUnknown* context) override;
    // IClientImportBracket: recorded in importBrackets ("BeginImport",
    // "EndImport 0").
    HRESULT BeginImport() override;
    HRESULT EndImport(int32_t code) override;
    // IClientModelLocator: a file that exists answers its own name; any
    // other name answers empty (the host has no model folders of its own).
    HRESULT LocateSimulationModel(const WideString& fileName, WideString& path) override;
    // IClientEditorImport: what SetEditorImport was given, nil otherwise.
    HRESULT GetImportLogSection(ILogSection*& section) override;
    HRESULT GetImportProject(IProject*& project) override;
    HRESULT GetImportSourceFile(WideString& fileName) override;
    // The command line's import sets these around an editor-road call and
    // clears them (nil, empty) afterwards.
    void SetEditorImport(ILogSection* section, IProject* project, const WideString& sourceFile = WideString());
    // ILegacyClient: the older client face (HostLegacyClient.cpp), for the
    // loaders of the older host generation.
    void Legacy_ReleaseView(IUnknown* view) override;
    void Legacy_SetCurrentDocument(IServerDocument* document) override;
    void Legacy_GetDocumentByName(const char* fileName, int32_t reserved, IServerDocument** document) override;
    const char* Legacy_GetSettingsFolder() override;
    HWND Legacy_GetMainWindow() override;
    void Legacy_CreateDocument(const char* serverName, const char* kind, const char* fileName,
                               IServerDocument** document) override;
    bool Legacy_ServerExists(const char* serverName) override;
    // The older host set-up: plug-ins' server factories are called in the
    // older form (out module, client; no result) and their modules served
    // through the newer interfaces.
    bool olderSetUp = false;
    bool batchSettings = false;
    // While `quorin run` runs a process of an older loader: the host's file
    // open dialog, with nobody at the screen to answer it, answers the path
    // it was given when that names an existing file (else it is cancelled).
    bool commandLineFileAnswers = false;
    // True when the server of that name is an older module.
    bool IsOlderServer(const WideString& name) const;
    ComPtr<IServerModule> CallOlderServerFactory(void* factory);

    // Start-up and shut-down.
    void LoadServerPlugins();
    void Shutdown();  // releases servers, documents and views, unloads the plug-ins

    bool RegisterServerModule(IServerModule* module, std::string* why = nullptr);
    IServerModule* FindServer(const WideString& name) const;

    const HostFolders& Folders() const { return folders_; }
    DocumentKindTable& Kinds() { return kinds_; }
    HostStatusBar& StatusBar() { return *statusBar_; }
    HostNavigation& Navigation() { return *navigation_; }
    OptionsStore& Options() { return *options_; }

    void SetCurrentView(IServerDocumentView* view) { currentView_ = view; }
    bool IsShown(IServerDocument* document) const;
    const std::vector<ComPtr<IServerDocument>>& ShownDocuments() const { return shown_.Documents(); }
    void SetFreeFormsAtOnce(bool value) { freeFormsAtOnce_ = value; }

    bool Preference(const std::string& name) const;
    void SetPreference(const std::string& name, bool value);

    // What the ClientAPI_* exports were asked.
    std::vector<int16_t> cursors;
    std::vector<ReportedError> reportedErrors;
    bool errorPending = false;  // the last reported error is neither cleared nor handled
    // The translation manager (none until a translation is added) and the
    // locale font (HostTranslation.h).
    ComPtr<HostTranslationManager> translations;
    LocaleFont localeFont;
    int32_t removedSynchronizeObjects = 0;

    void Note(std::string message);
    const std::vector<std::string>& Messages() const { return messages_; }
    std::vector<std::string> boardUpdates;
    std::vector<std::string> importBrackets;
    std::vector<ProcessRecord> processes;  // every process run through PostMessage
    const std::vector<LibraryRecord>& Libraries() const { return records_; }

private:
    struct Server {
        WideString name;
        ComPtr<IServerModule> module;
    };
    struct Library {
        std::string path;
        void* handle;
    };

    void Record(const std::string& fileName, LibraryOutcome outcome, std::string note);
    void* LoadLibraryFile(const std::string& path, std::string& error);
    // True when the library gave a module that is now registered.
    // olderForm: the plug-in's factory is of the older form (the host's own
    // platform servers always take the newer one).
    bool CallServerFactory(void* handle, const std::string& fileName, bool olderForm = false);
    void Forget(IServerDocument* document);
    IServerModule* ServerForKind(const WideString& kind, const WideString& fileName, WideString& resolvedKind);
    // The processes of the host itself ("Client:..."); false for a process
    // it does not have.
    bool RunClientProcess(const std::string& process, char* parameters, int32_t bufferSize);

    HostFolders folders_;
    std::shared_ptr<OptionsStore> options_;
    ComPtr<HostStatusBar> statusBar_;
    ComPtr<HostOptionsManager> optionsManager_;
    ComPtr<HostNavigation> navigation_;
    DocumentKindTable kinds_;
    std::vector<Server> servers_;
    std::vector<Library> libraries_;
    std::vector<LibraryRecord> records_;
    ComPtr<IServerDocumentView> currentView_;
    ShownDocumentList shown_;
    bool freeFormsAtOnce_ = true;  // no message loop here to free a form later
    // The host's application and main windows in the window world, made when
    // first asked for, so that plug-in forms owned by them can be made.
    HWND HostWindow(HWND& window, bool main);
    HWND applicationWindow_ = nullptr;
    HWND mainWindow_ = nullptr;
    std::vector<std::string> messages_;
    ComPtr<ILogSection> editorImportLog_;
    ComPtr<IProject> editorImportProject_;
    WideString editorImportSource_;
};

// The running host's client, or nullptr.
HostClient* CurrentClient();

}  // namespace host
