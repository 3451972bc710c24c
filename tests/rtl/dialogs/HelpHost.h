// A small host for the help tests: a client with an address service, help
// modules by keyword, server modules with documents and views, a dialog
// font, a main window and key processing, recording what it was asked.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ComBase.h"
#include "RT_ClientServerInterface.h"
#include "RT_HelpRouting.h"
#include "Rt_formsHostIntf.h"

namespace helphost {

// Plays the host application for the help tests, so address routing can run without a real shell,
// editor or document. A client hands out modules, a module its documents and a document its views,
// by index and with a reference added for the caller; a view leads back to its document. The
// address service and the key manager are created with the client and reached through it. Tests
// set public fields to choose the answers and later read the recorded calls from the same objects.
// Counted references run downwards only, so pointers handed back by the Add methods are borrowed.
class Doc;

// Only naming, parameters, ownership and bringing forward work here. Placement, focus and window
// calls return E_NOTIMPL, so code that came to depend on them would get a failure instead of a
// made-up window.
class View final : public IServerDocumentView, public IFocusableView, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IServerDocumentView, IServerView, IExternalForm, IFocusableView)
    HRESULT SetHolder(IExternalFormHolder*) override { return E_NOTIMPL; }
    HRESULT Attach() override { return E_NOTIMPL; }
    HRESULT Detach() override { return E_NOTIMPL; }
    HRESULT GetBounds(int32_t&, int32_t&, int32_t&, int32_t&) override { return E_NOTIMPL; }
    HRESULT GetCaption(WideString&) override { return E_NOTIMPL; }
    HRESULT GetWindowHandle(HWND&) override { return E_NOTIMPL; }
    HRESULT Hide() override { return E_NOTIMPL; }
    HRESULT SetBounds(int32_t, int32_t, int32_t, int32_t) override { return E_NOTIMPL; }
    HRESULT SetFocus() override { return E_NOTIMPL; }
    HRESULT Show() override { return E_NOTIMPL; }
    HRESULT FocusFirstTabStop() override { return E_NOTIMPL; }
    HRESULT GetViewName(WideString& n) override { n = name; return S_OK; }
    HRESULT GetViewParameters(WideString& p) override { p = parameters; return S_OK; }
    // Defined below the document class, because turning the owner into an IServerDocument pointer
    // needs the complete type.
    HRESULT GetOwnerDocument(IServerDocument*& d) override;
    HRESULT UpdateView() override { return S_OK; }
    HRESULT BringForward() override { ++broughtForward; return S_OK; }
    WideString name, parameters;
    // Not counted on purpose of lifetime: the document already holds its views, and a counted
    // pointer back would make a cycle that never frees. It is valid only while the document lives.
    Doc* owner = nullptr;
    // A count rather than a flag, so a test can tell one call from two.
    int broughtForward = 0;
};

// A document; with ownAddress set it answers an address of its own, with
// taskHandler set it handles task addresses.
class Doc final : public IServerDocument, public IDocumentAddress, public ITaskAddressHandler, public ComRefCount {
public:
    // The two optional interfaces depend on the fields at the moment of the call, so a test can
    // change ownAddress or taskHandler between two queries and the same document gains or loses
    // them. Each branch casts to its own base, since the bases sit at different addresses in the
    // object and a plain pointer to the document would be wrong for the caller.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid == IUnknown::IID || iid == IServerDocument::IID) *out = static_cast<IServerDocument*>(this);
        if (iid == IDocumentAddress::IID && !ownAddress.empty()) *out = static_cast<IDocumentAddress*>(this);
        if (iid == ITaskAddressHandler::IID && taskHandler) *out = static_cast<ITaskAddressHandler*>(this);
        // An interface that is not offered leaves the out pointer null and takes no reference.
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }
    HRESULT SetModified(int32_t) override { return S_OK; }
    HRESULT GetModified(bool& m) override { m = false; return S_OK; }
    HRESULT Focus() override { return S_OK; }
    HRESULT GetFileName(WideString& p) override { p = path; return S_OK; }
    HRESULT GetKind(WideString& k) override { k = u"TEXT"; return S_OK; }
    HRESULT GetCount(int32_t& n) override { n = static_cast<int32_t>(views.size()); return S_OK; }
    HRESULT SetFileName(const WideString& p) override { path = p; return S_OK; }
    HRESULT GetServerModule(IServerModule*& m) override { m = nullptr; return S_OK; }
    // An index out of range makes at() throw std::out_of_range instead of returning a failure
    // code; a negative one becomes a huge size_t and throws as well. Callers must stay below
    // GetCount.
    HRESULT GetView(int32_t index, IServerDocumentView*& v) override {
        v = views.at(static_cast<size_t>(index)).get();
        v->AddRef();
        return S_OK;
    }
    HRESULT NotifyViewsDestroyed() override { return S_OK; }
    HRESULT BeforeExternalSave() override { return S_OK; }
    HRESULT AfterExternalSave() override { return S_OK; }
    HRESULT SetFileFormat(const WideString&, int32_t& r) override { r = 0; return S_OK; }
    HRESULT GetCurrentAddress(WideString& a) override { a = ownAddress; return S_OK; }
    // Compares the whole text, so a prefix of the address or the same address with parameters
    // added does not match.
    HRESULT HandlesAddress(const WideString& a, bool& h) override { h = a == ownAddress; return S_OK; }
    // The address is recorded before the answer is given, so a request that is turned down with
    // taskAnswer 0 still counts in tasks.
    HRESULT HandleAddress(const WideString& a, int32_t& h) override {
        tasks.push_back(a);
        h = taskAnswer;
        return S_OK;
    }
    // The vector's reference keeps the view alive once the local pointer goes, so the returned
    // pointer must not be released by the caller. The owner is set before the view becomes
    // reachable through GetView.
    View* AddView(const WideString& name, const WideString& parameters = WideString()) {
        ComPtr<View> v(new View);
        v->name = name;
        v->parameters = parameters;
        v->owner = this;
        views.push_back(v);
        return v.get();
    }
    // An empty ownAddress means the document does not offer IDocumentAddress at all.
    WideString path, ownAddress;
    bool taskHandler = false;
    // Passed back unchanged by HandleAddress; the tests use 1 for handled and 0 for not handled.
    int32_t taskAnswer = 1;
    std::vector<WideString> tasks;
    std::vector<ComPtr<View>> views;
};

// A view without an owner gives a null document together with S_OK, so callers have to test the
// pointer and not just the result.
inline HRESULT View::GetOwnerDocument(IServerDocument*& d) {
    d = owner;
    if (d) d->AddRef();
    return S_OK;
}

// Serves its documents in the order they were added. Creating documents or views succeeds with a
// null result, so a caller cannot take S_OK to mean that it received an object.
class Module final : public IServerModule, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IServerModule)
    HRESULT ApplicationIdle() override { return S_OK; }
    HRESULT ReceiveNotification(IUnknown*) override { return S_OK; }
    HRESULT CreateDocument(const WideString&, const WideString&, IServerDocument*& d) override { d = nullptr; return S_OK; }
    HRESULT DestroyDocument(IServerDocument*) override { return S_OK; }
    HRESULT GetClient(IClient*& c) override { c = nullptr; return S_OK; }
    HRESULT GetCommandLauncher(ICommandLauncher*& l) override { l = nullptr; return S_OK; }
    HRESULT GetDocumentCount(int32_t& n) override { n = static_cast<int32_t>(documents.size()); return S_OK; }
    HRESULT GetDocument(int32_t i, IServerDocument*& d) override {
        d = documents.at(static_cast<size_t>(i)).get();
        d->AddRef();
        return S_OK;
    }
    HRESULT GetModuleHandle(HMODULE_T& h) override { h = nullptr; return S_OK; }
    HRESULT GetModuleName(WideString& n) override { n = u"Module"; return S_OK; }
    HRESULT GetProcessControl(IProcessControl*& c) override { c = nullptr; return S_OK; }
    HRESULT GetViewCount(int32_t& n) override { n = 0; return S_OK; }
    // Agrees with GetViewCount, which reports no views: no index is valid, hence a failure.
    // Document views are reached through the documents instead.
    HRESULT GetView(int32_t, IServerView*& v) override { v = nullptr; return E_UNEXPECTED; }
    HRESULT CreateOptionsView(const WideString&, IExternalForm*& v) override { v = nullptr; return S_OK; }
    HRESULT CreateServerView(IUnknown*, IServerView*& v) override { v = nullptr; return S_OK; }
    HRESULT CreateServerDocView(IUnknown*, IUnknown*, IServerView*& v) override { v = nullptr; return S_OK; }
    HRESULT RemoveServerView(IServerView*) override { return S_OK; }
    HRESULT AddServerView(IServerView*) override { return S_OK; }
    HRESULT CreateDocumentShowOrHide(const WideString&, const WideString&, bool, IServerDocument*& d) override {
        d = nullptr;
        return S_OK;
    }
    // A new document has no views, no address of its own and no task handler until the test adds
    // them. The module owns it, so the pointer lasts as long as the module keeps the entry.
    Doc* AddDocument(const WideString& path) {
        ComPtr<Doc> d(new Doc);
        d->path = path;
        documents.push_back(d);
        return d.get();
    }
    std::vector<ComPtr<Doc>> documents;
};

// The address service: "scheme:location" splits at the first ":" (a bare
// text has no scheme and is all location); "alias:" addresses resolve
// through the aliases table.
class Navigation final : public INavigationSystem, public INavigationService, public ComRefCount {
public:
    // IUnknown is answered through the same base each time, as COM compares objects by that
    // pointer.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid == IUnknown::IID || iid == INavigationSystem::IID) *out = static_cast<INavigationSystem*>(this);
        if (iid == INavigationService::IID) *out = static_cast<INavigationService*>(this);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }
    HRESULT NavigateTo(const WideString& a) override { navigated.push_back(a); return S_OK; }
    HRESULT SplitAddress(const WideString& a, WideString& scheme, WideString& location, WideString& rest) override {
        size_t colon = a.find(u':');
        // A colon at index 0 or 1 does not end a scheme, so "C:/docs/a.pdf" stays whole as a
        // location. The npos test is needed too, because npos is itself greater than 1.
        bool hasScheme = colon != WideString::npos && colon > 1;
        scheme = hasScheme ? a.substr(0, colon) : WideString();
        location = hasScheme ? a.substr(colon + 1) : a;
        rest.clear();
        return S_OK;
    }
    // Records the address and reports it as handled with no object, whatever it is. A test that
    // wants to know whether routing got this far has to read navigated.
    HRESULT Navigate(int32_t, WideString& a, IUnknown*& object, bool& handled) override {
        navigated.push_back(a);
        object = nullptr;
        handled = true;
        return S_OK;
    }
    // The whole address is the key, whatever its scheme, and one lookup is made: an alias that
    // leads to another alias is not followed further. An unknown address comes back as it was,
    // with S_OK.
    HRESULT ResolveAddress(const WideString& a, WideString& resolved) override {
        auto it = aliases.find(a);
        resolved = it == aliases.end() ? a : it->second;
        return S_OK;
    }
    std::map<WideString, WideString> aliases;
    std::vector<WideString> navigated;
};

class KeyManager final : public IGUIManager, public IGUIKeyProcessing, public ComRefCount {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid == IUnknown::IID || iid == IGUIManager::IID) *out = static_cast<IGUIManager*>(this);
        if (iid == IGUIKeyProcessing::IID) *out = static_cast<IGUIKeyProcessing*>(this);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }
    // Keeps the index and drops the text, so tests can check which index was set but not what was
    // written.
    HRESULT StatusBar_SetState(int32_t index, const WideString&) override { states.push_back(index); return S_OK; }
    HRESULT StatusBar_GetState(int32_t, WideString& t) override { t.clear(); return S_OK; }
    // Stores the key as a decimal number: key 112 gives "112", or "112 ctrl" with the last flag
    // set. The other two flags leave no trace, and the key is always reported as handled.
    HRESULT ProcessKey(uint16_t key, bool, bool, bool ctrl, bool& handled) override {
        keys.push_back(std::to_string(key) + (ctrl ? " ctrl" : ""));
        handled = true;
        return S_OK;
    }
    HRESULT KeyProcessed() override { ++processed; return S_OK; }
    std::vector<int32_t> states;
    std::vector<std::string> keys;
    int processed = 0;
};

// Owns copies of both texts, so a record stays readable after the caller's buffers are gone.
struct Posted {
    std::string name, parameters;
};

class Client final : public IClient, public IProcessLauncher, public IClientDialogFont, public ComRefCount {
public:
    // Both services exist from the start because their getters call AddRef without a null check; a
    // test must not reset either pointer.
    Client() : navigation(new Navigation), gui(new KeyManager) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid == IUnknown::IID || iid == IClient::IID) *out = static_cast<IClient*>(this);
        if (iid == IProcessLauncher::IID) *out = static_cast<IProcessLauncher*>(this);
        // Without fontValid the client does not offer the font interface at all, which is how a
        // host without a dialog font is played.
        if (iid == IClientDialogFont::IID && fontValid) *out = static_cast<IClientDialogFont*>(this);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }
    HRESULT StartServer(const WideString&, bool& s) override { s = false; return S_OK; }
    HRESULT CloseDocument(IServerDocument*) override { return S_OK; }
    HRESULT GetApplicationHandle(HWND& h) override { h = nullptr; return S_OK; }
    HRESULT GetCount(int32_t& n) override { n = static_cast<int32_t>(modules.size()); return S_OK; }
    // With no current view the result is null and still S_OK, and no reference is taken.
    HRESULT GetCurrentView(IServerDocumentView*& v) override {
        v = currentView.get();
        if (v) v->AddRef();
        return S_OK;
    }
    HRESULT GetDocumentByPath(const WideString&, IServerDocument*& d) override { d = nullptr; return S_OK; }
    HRESULT GetMainWindowHandle(HWND& h) override { h = mainWindow; return S_OK; }
    HRESULT GetStatusBar(IStatusBar*& s) override { s = nullptr; return S_OK; }
    HRESULT GetServerModule(int32_t i, IServerModule*& m) override {
        m = modules.at(static_cast<size_t>(i)).get();
        m->AddRef();
        return S_OK;
    }
    HRESULT GetServerModuleByName(const WideString&, IServerModule*& m) override { m = nullptr; return S_OK; }
    HRESULT GetFreeFormsAtOnce(bool& f) override { f = true; return S_OK; }
    HRESULT OpenDocument(const WideString&, const WideString&, IServerDocument*& d) override { d = nullptr; return S_OK; }
    HRESULT GetDocumentKindOfFile(const WideString&, WideString& k) override { k.clear(); return S_OK; }
    HRESULT GetDefaultExtension(const WideString&, WideString& e) override { e.clear(); return S_OK; }
    HRESULT ShowDocument(IServerDocument* d) override { shown.push_back(d); return S_OK; }
    HRESULT HideDocument(IServerDocument*) override { return S_OK; }
    // An unknown keyword gives an empty file name and S_OK, so the caller has to look at the text.
    HRESULT GetHelpFileFromKeyword(const WideString& k, WideString& f) override {
        auto it = helpModules.find(k);
        f = it == helpModules.end() ? WideString() : it->second;
        return S_OK;
    }
    HRESULT GetNavigationSystem(INavigationSystem*& n) override {
        n = navigation.get();
        n->AddRef();
        return S_OK;
    }
    HRESULT GetGUIManager(IGUIManager*& m) override {
        m = gui.get();
        m->AddRef();
        return S_OK;
    }
    HRESULT GetOptionsManager(IOptionsManager*& o) override { o = nullptr; return S_OK; }
    HRESULT CreateNewDocument(const WideString&, const WideString&, const WideString&, int32_t,
                              IServerDocument*& d) override {
        d = nullptr;
        return S_OK;
    }
    // Null parameters are stored as an empty text. The name has no such guard and must not be
    // null, as a std::string is built from it.
    HRESULT PostMessage(const char* name, char* params, int32_t, IUnknown*) override {
        posted.push_back({name, params ? params : ""});
        return S_OK;
    }
    // Reports valid each time, since whether there is a font is already decided by fontValid in
    // QueryInterface.
    HRESULT GetDialogFont(bool& valid, WideString& name, int32_t& size, uint32_t& style, int32_t& color,
                          int32_t& charset) override {
        valid = true;
        name = u"Tahoma";
        size = 9;
        style = 1;
        color = 0x000080;
        charset = 0;
        return S_OK;
    }
    Module* AddModule() {
        ComPtr<Module> m(new Module);
        modules.push_back(m);
        return m.get();
    }
    ComPtr<Navigation> navigation;
    ComPtr<KeyManager> gui;
    std::vector<ComPtr<Module>> modules;
    std::map<WideString, WideString> helpModules;
    ComPtr<IServerDocumentView> currentView;
    // Uncounted pointers, meant for comparing identity while the modules still hold the documents.
    std::vector<IServerDocument*> shown;
    std::vector<Posted> posted;
    bool fontValid = false;
    HWND mainWindow = nullptr;
};

}  // namespace helphost
