// The host's client and server interfaces, as the plug-ins see them.
//
// Methods are declared in the host's slot order; slots that no code of the
// system calls are left out. Every method answers S_OK or a failing result
// and gives its results through reference out-parameters; callers turn a
// failure into an exception with OleCheck.
#pragma once

#include <cstdint>

#include "ComBase.h"
#include "DynLib.h"
#include "WinStrings.h"

// The window world's handle type, so that this header and the window
// headers can be included together.
struct HWND__;
using HWND = HWND__*;
using HMODULE_T = HMODULE;

struct IServerModule;
struct IServerDocument;
struct IServerView;
struct IServerDocumentView;
struct ICommandLauncher;
struct IProcessControl;

// The host's status bar.
struct IStatusBar : IUnknown {
    static constexpr GUID IID{0x6A1F3C21, 0x52B0, 0x4F0C, {0x9E, 0x11, 0x3D, 0x7C, 0x4B, 0x20, 0x8A, 0x01}};
    // slot 12 of the host's table: the text of pane n (an empty text clears it)
    virtual HRESULT SetPaneText(int32_t pane, const WideString& text) = 0;
    virtual HRESULT GetPaneText(int32_t pane, WideString& text) = 0;
};

// The host's user-interface manager: numbered status-bar states.
// Positive indices are text panes; negative ones are commands (-1 context
// help, -3 push, -4 pop, -5 start progress with a caption, -6 stop progress,
// -7 advance progress by one percent).
struct IGUIManager : IUnknown {
    static constexpr GUID IID{0x2D9B6E40, 0x1C3A, 0x4B7E, {0x8F, 0x52, 0x6A, 0x0D, 0x91, 0x3E, 0x77, 0x02}};
    virtual HRESULT StatusBar_SetState(int32_t index, const WideString& text) = 0;
    virtual HRESULT StatusBar_GetState(int32_t index, WideString& text) = 0;
};

// The host's option store: named values under a section of a server.
struct IOptionsReader : IUnknown {
    static constexpr GUID IID{0x5E0C7A13, 0x6F21, 0x4D3B, {0xA4, 0x0E, 0x12, 0x9C, 0x55, 0x6B, 0x31, 0x03}};
    virtual HRESULT ReadString(const WideString& section, const WideString& name, const WideString& defaultValue,
                               WideString& value) = 0;
    virtual HRESULT ValueExists(const WideString& section, const WideString& name, bool& exists) = 0;
    // A whole number; the default when the value is absent or not a number.
    virtual HRESULT ReadInteger(const WideString& section, const WideString& name, int32_t defaultValue,
                                int32_t& value) = 0;
};

struct IOptionsWriter : IUnknown {
    static constexpr GUID IID{0x5E0C7A14, 0x6F21, 0x4D3B, {0xA4, 0x0E, 0x12, 0x9C, 0x55, 0x6B, 0x31, 0x04}};
    virtual HRESULT WriteString(const WideString& section, const WideString& name, const WideString& value) = 0;
    virtual HRESULT EraseSection(const WideString& section) = 0;
};

struct IOptionsManager : IUnknown {
    static constexpr GUID IID{0x5E0C7A15, 0x6F21, 0x4D3B, {0xA4, 0x0E, 0x12, 0x9C, 0x55, 0x6B, 0x31, 0x05}};
    virtual HRESULT GetOptionsReader(const WideString& serverName, const WideString& unused,
                                     IOptionsReader*& reader) = 0;
    virtual HRESULT GetOptionsWriter(const WideString& serverName, IOptionsWriter*& writer) = 0;
};

// The host's address resolver and browser (help links, documents, tasks).
struct INavigationSystem : IUnknown {
    static constexpr GUID IID{0x7B3E2F90, 0x0A4C, 0x4E61, {0x9D, 0x27, 0x48, 0x1F, 0xC2, 0x6E, 0x05, 0x06}};
    virtual HRESULT NavigateTo(const WideString& address) = 0;
};

// Runs "Server:Process" with a parameter buffer that the process may rewrite
// within bufferSize bytes (the terminator included).
struct IProcessLauncher : IUnknown {
    static constexpr GUID IID{0x8452C443, 0x703F, 0x4881, {0xB7, 0xAC, 0xC3, 0x35, 0x50, 0x79, 0x4A, 0xA6}};
    virtual HRESULT PostMessage(const char* processName, char* parameters, int32_t bufferSize,
                                IUnknown* context) = 0;
};

struct IClient : IUnknown {
    static constexpr GUID IID{0x4C11EF71, 0x6297, 0x4E2B, {0x90, 0xD1, 0x7F, 0x5F, 0x1A, 0x9E, 0x2A, 0xDE}};
    virtual HRESULT StartServer(const WideString& serverName, bool& started) = 0;                       // 4
    virtual HRESULT CloseDocument(IServerDocument* document) = 0;                                     // 5
    virtual HRESULT GetApplicationHandle(HWND& handle) = 0;                                           // 9
    virtual HRESULT GetCount(int32_t& count) = 0;                                                     // 11
    virtual HRESULT GetCurrentView(IServerDocumentView*& view) = 0;                                   // 13
    virtual HRESULT GetDocumentByPath(const WideString& path, IServerDocument*& document) = 0;        // 14
    virtual HRESULT GetMainWindowHandle(HWND& handle) = 0;                                            // 15
    virtual HRESULT GetStatusBar(IStatusBar*& statusBar) = 0;                                         // 17
    virtual HRESULT GetServerModule(int32_t index, IServerModule*& module) = 0;                       // 18
    virtual HRESULT GetServerModuleByName(const WideString& name, IServerModule*& module) = 0;        // 19
    virtual HRESULT GetFreeFormsAtOnce(bool& freeAtOnce) = 0;                                         // 27
    virtual HRESULT OpenDocument(const WideString& kind, const WideString& path,
                                 IServerDocument*& document) = 0;                                     // 29
    virtual HRESULT GetDocumentKindOfFile(const WideString& path, WideString& kind) = 0;              // 32
    virtual HRESULT GetDefaultExtension(const WideString& kind, WideString& extension) = 0;           // 33
    virtual HRESULT ShowDocument(IServerDocument* document) = 0;                                      // 38
    virtual HRESULT HideDocument(IServerDocument* document) = 0;                                      // 39
    virtual HRESULT GetHelpFileFromKeyword(const WideString& keyword, WideString& fileName) = 0;      // 47
    virtual HRESULT GetNavigationSystem(INavigationSystem*& navigation) = 0;                          // 49
    virtual HRESULT GetGUIManager(IGUIManager*& manager) = 0;                                         // 52
    virtual HRESULT GetOptionsManager(IOptionsManager*& options) = 0;                                 // 56
    virtual HRESULT CreateNewDocument(const WideString& kind, const WideString& name,
                                      const WideString& caption, int32_t reserved,
                                      IServerDocument*& document) = 0;                                // 61
};

// The client's import bracket, answered by the client object: an importer
// says when an import into host documents begins and when it ends (the end
// takes a code, 0 for a finished import). The schematic loader brackets every
// import with it.
struct IClientImportBracket : IUnknown {
    static constexpr GUID IID{0x2B7D5E41, 0x9C3A, 0x4F18, {0xA6, 0x52, 0x7E, 0x0D, 0x13, 0xC4, 0x88, 0x6B}};
    virtual HRESULT BeginImport() = 0;
    virtual HRESULT EndImport(int32_t code) = 0;
};

// The client's search for a simulation model file: the path the host finds
// for a file name, empty when it finds none.
struct IClientModelLocator : IUnknown {
    static constexpr GUID IID{0x6E3A9C12, 0x4B7D, 0x4E85, {0x9F, 0x21, 0x3C, 0x58, 0xA7, 0x0B, 0xD4, 0x19}};
    virtual HRESULT LocateSimulationModel(const WideString& fileName, WideString& path) = 0;
};

// The client's context of a foreign file the host opens through an editor's
// road into a new document of a project it imports into (the command line's
// import): the log section the editor road writes its messages into, the
// project its documents join, and the user's file, of which the file of the
// opened document is a copy in the project's folder (so that messages can
// name the file the user gave). Nil and empty outside such an import.
struct ILogSection;
struct IProject;
struct IClientEditorImport : IUnknown {
    static constexpr GUID IID{0x3F8D2B64, 0x71C5, 0x4A09, {0xB2, 0x6E, 0x58, 0x1D, 0xC4, 0x97, 0x0A, 0x3E}};
    virtual HRESULT GetImportLogSection(ILogSection*& section) = 0;
    virtual HRESULT GetImportProject(IProject*& project) = 0;
    virtual HRESULT GetImportSourceFile(WideString& fileName) = 0;
};

struct IExternalFormHolder : IUnknown {
    static constexpr GUID IID{0x4BAA917E, 0x1FFF, 0x4381, {0x9A, 0x43, 0x24, 0x95, 0x2D, 0x17, 0x96, 0xB1}};
    virtual HRESULT GetWindowHandle(HWND& handle) = 0;  // 3
};

struct IExternalForm : IUnknown {
    static constexpr GUID IID{0x85961389, 0x4EF1, 0x4825, {0x83, 0x7C, 0xAC, 0xB0, 0x84, 0xEA, 0xD2, 0x6D}};
    virtual HRESULT SetHolder(IExternalFormHolder* holder) = 0;                                     // 3
    virtual HRESULT Attach() = 0;                                                                   // 4
    virtual HRESULT Detach() = 0;                                                                   // 5
    virtual HRESULT GetBounds(int32_t& left, int32_t& top, int32_t& width, int32_t& height) = 0;   // 6
    virtual HRESULT GetCaption(WideString& caption) = 0;                                            // 7
    virtual HRESULT GetWindowHandle(HWND& handle) = 0;                                              // 8
    virtual HRESULT Hide() = 0;                                                                     // 9
    virtual HRESULT SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) = 0;       // 10
    virtual HRESULT SetFocus() = 0;                                                                 // 11
    virtual HRESULT Show() = 0;                                                                     // 12
    virtual HRESULT FocusFirstTabStop() = 0;                                                        // 13
};

struct IServerView : IExternalForm {
    static constexpr GUID IID{0xE41CD335, 0x2DA9, 0x45DA, {0x84, 0xBB, 0x7A, 0x20, 0x65, 0xF0, 0xE1, 0x07}};
    virtual HRESULT GetViewName(WideString& name) = 0;                                              // 15
    virtual HRESULT GetViewParameters(WideString& parameters) = 0;                                  // 16
};

struct IServerDocumentView : IServerView {
    static constexpr GUID IID{0xCBB0773D, 0xD227, 0x45E6, {0x84, 0x79, 0x0C, 0x6B, 0xB1, 0x3D, 0xC8, 0xD3}};
    virtual HRESULT GetOwnerDocument(IServerDocument*& document) = 0;                               // 21
    virtual HRESULT UpdateView() = 0;                                                               // 23
};

struct IServerDocument : IUnknown {
    static constexpr GUID IID{0xAFC2251E, 0xCC50, 0x4C65, {0xB5, 0x8F, 0x4C, 0x87, 0xF5, 0xF1, 0x95, 0x84}};
    virtual HRESULT SetModified(int32_t flag) = 0;                                                  // 4
    virtual HRESULT GetModified(bool& modified) = 0;                                                // 5
    virtual HRESULT Focus() = 0;                                                                    // 7
    virtual HRESULT GetFileName(WideString& path) = 0;                                              // 8
    virtual HRESULT GetKind(WideString& kind) = 0;                                                  // 9
    virtual HRESULT GetCount(int32_t& viewCount) = 0;                                               // 12
    virtual HRESULT SetFileName(const WideString& path) = 0;                                        // 14
    virtual HRESULT GetServerModule(IServerModule*& module) = 0;                                    // 21
    virtual HRESULT GetView(int32_t index, IServerDocumentView*& view) = 0;                         // 22
    virtual HRESULT NotifyViewsDestroyed() = 0;                                                     // 30
    virtual HRESULT BeforeExternalSave() = 0;                                                       // 31
    virtual HRESULT AfterExternalSave() = 0;                                                        // 32
    // The format the next save writes ("BINARY", "ASCII", ...); result is not used.
    virtual HRESULT SetFileFormat(const WideString& format, int32_t& result) = 0;                  // 34
};

// A server module's processes by name; the host launches them through this.
struct ICommandLauncher : IUnknown {
    static constexpr GUID IID{0xB3F5F50A, 0xC728, 0x462B, {0x8C, 0x35, 0x0A, 0xF0, 0x7A, 0xEF, 0xE6, 0xD5}};
    // parameters: the caller's zero-terminated buffer of bufferSize bytes,
    // which a process may rewrite to return results (never beyond the size).
    virtual HRESULT LaunchCommand(const char* processName, char* parameters, int32_t bufferSize,
                                  IUnknown* context) = 0;
    virtual HRESULT GetCommandState(const char* processName, const char* parameters, IUnknown* context,
                                    int32_t& enabled, int32_t& checked, int32_t& visible, char* firstText,
                                    char* secondText) = 0;
};

struct IProcessControl : IUnknown {
    static constexpr GUID IID{0xBAF46BDA, 0x19A1, 0x4848, {0xBF, 0xAC, 0x2B, 0xEC, 0x07, 0x8C, 0x89, 0x11}};
    virtual HRESULT GetProcessDepth(int32_t& depth) = 0;
    virtual HRESULT PostProcess(IUnknown* context, const char* parameters) = 0;
    virtual HRESULT PreProcess(const char* parameters) = 0;
    virtual HRESULT SetProcessDepth(int32_t depth) = 0;
};

struct IServerModule : IUnknown {
    static constexpr GUID IID{0xCF7702C4, 0x5044, 0x49E3, {0xBE, 0x46, 0x37, 0xB9, 0xF8, 0xFB, 0x82, 0x03}};
    virtual HRESULT ApplicationIdle() = 0;                                                          // 3
    virtual HRESULT ReceiveNotification(IUnknown* notification) = 0;                                // 4
    virtual HRESULT CreateDocument(const WideString& kind, const WideString& fileName,
                                   IServerDocument*& document) = 0;                                 // 5
    virtual HRESULT DestroyDocument(IServerDocument* document) = 0;                                 // 6
    virtual HRESULT GetClient(IClient*& client) = 0;                                                // 7
    virtual HRESULT GetCommandLauncher(ICommandLauncher*& launcher) = 0;                            // 8
    virtual HRESULT GetDocumentCount(int32_t& count) = 0;                                           // 9
    virtual HRESULT GetDocument(int32_t index, IServerDocument*& document) = 0;                     // 10
    virtual HRESULT GetModuleHandle(HMODULE_T& handle) = 0;                                         // 11
    virtual HRESULT GetModuleName(WideString& name) = 0;                                            // 12
    virtual HRESULT GetProcessControl(IProcessControl*& control) = 0;                               // 13
    virtual HRESULT GetViewCount(int32_t& count) = 0;                                               // 14
    virtual HRESULT GetView(int32_t index, IServerView*& view) = 0;                                 // 15
    virtual HRESULT CreateOptionsView(const WideString& name, IExternalForm*& view) = 0;            // 16
    virtual HRESULT CreateServerView(IUnknown* input, IServerView*& view) = 0;                      // 17
    virtual HRESULT CreateServerDocView(IUnknown* first, IUnknown* second, IServerView*& view) = 0; // 18
    virtual HRESULT RemoveServerView(IServerView* view) = 0;                                        // 19
    virtual HRESULT AddServerView(IServerView* view) = 0;                                           // 20
    virtual HRESULT CreateDocumentShowOrHide(const WideString& kind, const WideString& fileName,
                                             bool show, IServerDocument*& document) = 0;            // 21
};

// The options side of a server module: pages for the host's preferences
// dialog (the meaning of each slot is the host's).
struct IOptionsPage : IUnknown {
    static constexpr GUID IID{0xA3485CBA, 0x742A, 0x4E23, {0xA4, 0xFC, 0xDD, 0xE1, 0x92, 0x3F, 0x70, 0x69}};
    virtual HRESULT GetModified(bool& modified) = 0;           // 3
    virtual HRESULT SetModified(bool modified) = 0;            // 4
    virtual HRESULT GetStateFromServer() = 0;                  // 5
    virtual HRESULT SetStateToServer() = 0;                    // 6
    virtual HRESULT GetNotificationCode(int32_t& code) = 0;    // 7
    virtual HRESULT PostEditNotification() = 0;                // 8
    virtual HRESULT SetDefaultState() = 0;                     // 9
};

// An options form shown as a document view: the form slots, then nine of
// its own that the host calls (what each means is the host's; the view
// passes each to one operation of its form).
struct IDocumentOptionsView : IExternalForm {
    static constexpr GUID IID{0x7786EE64, 0xCE9F, 0x4D1B, {0x8C, 0xFB, 0x69, 0xD0, 0x4D, 0x52, 0x98, 0x48}};
    virtual HRESULT SetViewTarget(const WideString& text) = 0;                          // 14
    virtual HRESULT GetViewModified(bool& modified) = 0;                                // 15
    virtual HRESULT LoadViewState() = 0;                                                // 16
    virtual HRESULT SaveViewState() = 0;                                                // 17
    virtual HRESULT GetViewCanApply(bool& canApply) = 0;                                // 18
    virtual HRESULT SetViewDefaults() = 0;                                              // 19
    virtual HRESULT RefreshView() = 0;                                                  // 20
    virtual HRESULT SetViewValue(const WideString& name, const WideString& value) = 0;  // 21
    virtual HRESULT GetViewValue(const WideString& name, WideString& value) = 0;        // 22
};

struct IServerModuleOptions : IUnknown {
    static constexpr GUID IID{0x37898B64, 0x0BA4, 0x498D, {0x8C, 0x2F, 0x93, 0x55, 0xA9, 0x8B, 0xAA, 0x40}};
    virtual HRESULT GetOptionsPage(const WideString& name, IOptionsPage*& page) = 0;  // 3
    virtual HRESULT OptionsNotification(IUnknown* notification) = 0;                 // 4
    virtual HRESULT OptionsNotificationSecond(IUnknown* notification) = 0;           // 5
};

// The host's translation manager (ClientAPI_GetTranslationManager): the texts
// of the plug-ins' forms in the host's language, by section and key. A
// section is opened for each form or frame as it is built and closed with
// an empty name.
struct ITranslationManager : IUnknown {
    static constexpr GUID IID{0x5D0B7E21, 0x43A8, 0x4C9E, {0x9B, 0x6F, 0x21, 0xC4, 0x7A, 0x30, 0xE8, 0x5D}};
    virtual HRESULT GetActive(bool& active) = 0;                                        // 3
    virtual HRESULT SetSection(const WideString& name) = 0;                             // 4
    // found is false (text untouched) when the section holds no such key.
    virtual HRESULT Translate(const WideString& section, const WideString& key, WideString& text,
                              bool& found) = 0;                                         // 5
};

// An object registered with the host for synchronisation; removed at unload.
struct ISynchronizeObject : IUnknown {
    static constexpr GUID IID{0xAB8ABE6D, 0x3AFB, 0x43AA, {0x80, 0x3D, 0x1A, 0x9B, 0x18, 0x38, 0xD7, 0x8D}};
};

// An interfaced object without reference counting: AddRef and Release answer
// 0 and never free it; its owner does. Use with QUORIN_IUNKNOWN_IMPL.
class TInterfacedObjectNoRef {
public:
    virtual ~TInterfacedObjectNoRef() = default;
    ULONG DoAddRef() { return 0; }
    ULONG DoRelease() { return 0; }
};

// Unit start-up: fetches the host's client into the library's client reference.
void InitClientServerInterfaceUnit();

// Raw out-values (T*&) hand over one counted reference: wrap them with
// ComPtr<T>::attach, or use this helper:
//   ComPtr<IServerModule> m = ComFetch<IServerModule>([&](IServerModule*& p) { return client->GetServerModuleByName(n, p); });
template <class T, class F>
ComPtr<T> ComFetch(F&& call) {
    T* raw = nullptr;
    HRESULT hr = call(raw);
    if (FAILED(hr)) {
        if (raw) raw->Release();
        OleCheck(hr);
    }
    return ComPtr<T>::attach(raw);
}
