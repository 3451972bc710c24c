// A small recording host for the runtime's tests: a client with a status
// bar, a process launcher, documents and views, all answering from fields
// that a test sets and reads back.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ComBase.h"
#include "RT_ClientServerInterface.h"
#include "WinStrings.h"

namespace fake {

// Keeps index and text together, so a test can compare the recorded list with an expected one in a
// single step.
struct StatusCall {
    int32_t index;
    WideString text;
    bool operator==(const StatusCall& o) const { return index == o.index && text == o.text; }
};

// Keeps two records: calls is the full history, and panes holds the latest text for an index above
// 0.
class GUIManager final : public IGUIManager, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IGUIManager)
    HRESULT StatusBar_SetState(int32_t index, const WideString& text) override {
        // Recorded before failNext is looked at, so a call that is made to fail still counts and
        // still changes its pane.
        calls.push_back({index, text});
        // Index 0 and negative indexes go into the history only. Setting index 0 adds a call, but
        // asking for its state still gives an empty text.
        if (index > 0) panes[index] = text;
        // The switch works once: the comma expression clears it before E_FAIL is returned, so the
        // next call succeeds again.
        return failNext ? (failNext = false, E_FAIL) : S_OK;
    }
    HRESULT StatusBar_GetState(int32_t index, WideString& text) override {
        // The count check comes first because operator[] would insert an empty pane for an unknown
        // index.
        text = panes.count(index) ? panes[index] : WideString();
        return S_OK;
    }
    // Adds each comparison as 0 or 1, so calls for the indexes 2, 0 and 2 give Count(2) == 2.
    int32_t Count(int32_t index) const {
        int32_t n = 0;
        for (const auto& c : calls) n += c.index == index;
        return n;
    }
    std::vector<StatusCall> calls;
    std::map<int32_t, WideString> panes;
    bool failNext = false;
};

// The external form operations answer E_NOTIMPL, so this view can be listed, named and updated but
// not shown.
class View final : public IServerDocumentView, public ComRefCount {
public:
    // Names the inherited interfaces too, so that a query for IServerView or IExternalForm also
    // finds this object.
    QUORIN_IUNKNOWN_IMPL(IServerDocumentView, IServerView, IExternalForm)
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
    HRESULT GetViewParameters(WideString& p) override { p.clear(); return S_OK; }
    // Answers S_OK with a null document, so a caller has to check the pointer and not just the
    // result.
    HRESULT GetOwnerDocument(IServerDocument*& d) override { d = nullptr; return S_OK; }
    HRESULT UpdateView() override { ++updates; return S_OK; }
    WideString name = u"View";
    int updates = 0;
};

// SetModified accepts its value and forgets it: GetModified answers false whatever was set. Path,
// kind and views are plain fields that a test can fill directly.
class Document final : public IServerDocument, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IServerDocument)
    HRESULT SetModified(int32_t) override { return S_OK; }
    HRESULT GetModified(bool& m) override { m = false; return S_OK; }
    HRESULT Focus() override { return S_OK; }
    HRESULT GetFileName(WideString& p) override { p = path; return S_OK; }
    HRESULT GetKind(WideString& k) override { k = kind; return S_OK; }
    HRESULT GetCount(int32_t& n) override { n = static_cast<int32_t>(views.size()); return S_OK; }
    HRESULT SetFileName(const WideString& p) override { path = p; return S_OK; }
    // Without a server the answer is null with S_OK. Otherwise the caller receives a count of its
    // own and has to release it.
    HRESULT GetServerModule(IServerModule*& m) override {
        m = server.get();
        if (m) m->AddRef();
        return S_OK;
    }
    HRESULT GetView(int32_t index, IServerDocumentView*& v) override {
        // Cleared before the range check, so a failed call leaves no old pointer behind. With two
        // views, 0 and 1 are valid, while -1 and 2 answer E_UNEXPECTED.
        v = nullptr;
        if (index < 0 || index >= static_cast<int32_t>(views.size())) return E_UNEXPECTED;
        v = views[static_cast<size_t>(index)].get();
        v->AddRef();
        return S_OK;
    }
    // Only counts the notice. The views list keeps its entries and their references.
    HRESULT NotifyViewsDestroyed() override { ++viewsDestroyedNotes; return S_OK; }
    HRESULT BeforeExternalSave() override { return S_OK; }
    HRESULT AfterExternalSave() override { return S_OK; }
    HRESULT SetFileFormat(const WideString& f, int32_t& r) override { format = f; r = 0; return S_OK; }
    WideString path, kind = u"TEXT", format;
    // A counted reference. If the server also holds this document, one side has to be cleared, or
    // the two keep each other alive.
    ComPtr<IServerModule> server;
    std::vector<ComPtr<IServerDocumentView>> views;
    int viewsDestroyedNotes = 0;
};

// A launcher that records what it was asked to run.
class Launcher final : public ICommandLauncher, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(ICommandLauncher)
    HRESULT LaunchCommand(const char* name, char* params, int32_t size, IUnknown* context) override {
        // A null name is stored as an empty text, because a std::string cannot be built from a
        // null pointer.
        launched.push_back(name ? name : "");
        sizes.push_back(size);
        contexts.push_back(context);
        (void)params;
        return S_OK;
    }
    // Answers S_OK without touching the out parameters, so a caller must initialise them
    // beforehand.
    HRESULT GetCommandState(const char*, const char*, IUnknown*, int32_t&, int32_t&, int32_t&, char*,
                            char*) override {
        return S_OK;
    }
    // The three lists grow together, so the same index in each describes the same call.
    std::vector<std::string> launched;
    std::vector<int32_t> sizes;
    // Bare pointers without a count, good for comparing but not for calls once the caller has
    // released the object.
    std::vector<IUnknown*> contexts;
};

// A server module of the host itself (not one of the system's), by name.
class HostServer : public IServerModule, public ComRefCount {
public:
    // GetCommandLauncher uses launcher without a null check, so the one made here must stay set
    // for as long as the server is in use.
    explicit HostServer(WideString n) : name(std::move(n)), launcher(new Launcher) {}
    QUORIN_IUNKNOWN_IMPL(IServerModule)
    HRESULT ApplicationIdle() override { return S_OK; }
    HRESULT ReceiveNotification(IUnknown*) override { return S_OK; }
    HRESULT CreateDocument(const WideString&, const WideString&, IServerDocument*& d) override {
        d = nullptr;
        return S_OK;
    }
    HRESULT DestroyDocument(IServerDocument*) override { return S_OK; }
    HRESULT GetClient(IClient*& c) override { c = nullptr; return S_OK; }
    HRESULT GetCommandLauncher(ICommandLauncher*& l) override {
        l = launcher.get();
        l->AddRef();
        return S_OK;
    }
    HRESULT GetDocumentCount(int32_t& n) override { n = 0; return S_OK; }
    // GetDocumentCount answers 0, so no index can be in range. GetView follows the same rule for
    // the views.
    HRESULT GetDocument(int32_t, IServerDocument*& d) override { d = nullptr; return E_UNEXPECTED; }
    HRESULT GetModuleHandle(HMODULE_T& h) override { h = nullptr; return S_OK; }
    HRESULT GetModuleName(WideString& n) override { n = name; return S_OK; }
    HRESULT GetProcessControl(IProcessControl*& c) override { c = nullptr; return S_OK; }
    HRESULT GetViewCount(int32_t& n) override { n = 0; return S_OK; }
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
    WideString name;
    ComPtr<Launcher> launcher;
};

// The texts are copies, because the caller's buffer may be overwritten right after the call is
// recorded. The context is a bare pointer without a count.
struct PostedProcess {
    std::string name;
    std::string parameters;
    int32_t bufferSize;
    IUnknown* context;
};

// Host and process launcher are one object here, so code that queries its client for
// IProcessLauncher gets this same object back.
class Client final : public IClient, public IProcessLauncher, public ComRefCount {
public:
    Client() : gui(new GUIManager) {}
    QUORIN_IUNKNOWN_IMPL(IClient, IProcessLauncher)

    HRESULT StartServer(const WideString&, bool& started) override { started = false; return S_OK; }
    HRESULT CloseDocument(IServerDocument*) override { return S_OK; }
    // Counts the request before answering it, which lets a test prove that the handle was asked
    // for once.
    HRESULT GetApplicationHandle(HWND& h) override { ++applicationHandleAsked; h = applicationWindow; return S_OK; }
    HRESULT GetCount(int32_t& n) override { n = static_cast<int32_t>(servers.size()); return S_OK; }
    HRESULT GetCurrentView(IServerDocumentView*& v) override {
        v = currentView.get();
        if (v) v->AddRef();
        return S_OK;
    }
    HRESULT GetDocumentByPath(const WideString& path, IServerDocument*& d) override {
        d = nullptr;
        // Uses find because operator[] would add an empty entry for an unknown path. A document
        // that is not open is no failure: the answer is S_OK with null.
        auto it = openDocuments.find(path);
        if (it != openDocuments.end()) {
            d = it->second.get();
            d->AddRef();
        }
        return S_OK;
    }
    HRESULT GetMainWindowHandle(HWND& h) override { h = mainWindow; return S_OK; }
    HRESULT GetStatusBar(IStatusBar*& s) override { s = nullptr; return S_OK; }
    // Fails for each index, even when servers has entries and GetCount answers more than 0.
    // Entries are found only by name.
    HRESULT GetServerModule(int32_t, IServerModule*& m) override { m = nullptr; return E_UNEXPECTED; }
    HRESULT GetServerModuleByName(const WideString& name, IServerModule*& m) override {
        m = nullptr;
        // An unknown name also gives S_OK with null, so the pointer decides whether the server was
        // found.
        auto it = servers.find(name);
        if (it != servers.end()) {
            m = it->second.get();
            m->AddRef();
        }
        return S_OK;
    }
    // Answering false makes wrapped forms wait for the message queue unless the wrapper itself
    // asks for them to be freed at once.
    HRESULT GetFreeFormsAtOnce(bool& f) override { f = false; return S_OK; }
    HRESULT OpenDocument(const WideString& kind, const WideString& path, IServerDocument*& d) override {
        // A new document is made on each call, even for a path already in openDocuments, and it is
        // not added there. This pair is the only trace the client keeps.
        opened.push_back({kind, path});
        ComPtr<Document> doc(new Document);
        doc->path = path;
        doc->kind = kind;
        d = doc.get();
        // The local owner gives up its count on return, so the count taken here is what keeps the
        // document alive for the caller.
        d->AddRef();
        return S_OK;
    }
    HRESULT GetDocumentKindOfFile(const WideString&, WideString& kind) override { kind = u"TEXT"; return S_OK; }
    HRESULT GetDefaultExtension(const WideString&, WideString& e) override { e = u"txt"; return S_OK; }
    HRESULT ShowDocument(IServerDocument* d) override { shown.push_back(d); return S_OK; }
    HRESULT HideDocument(IServerDocument*) override { return S_OK; }
    HRESULT GetHelpFileFromKeyword(const WideString&, WideString& f) override { f.clear(); return S_OK; }
    HRESULT GetNavigationSystem(INavigationSystem*& n) override { n = nullptr; return S_OK; }
    // A test may clear gui to play a host without a manager. The answer is then null with S_OK.
    HRESULT GetGUIManager(IGUIManager*& m) override {
        m = gui.get();
        if (m) m->AddRef();
        return S_OK;
    }
    HRESULT GetOptionsManager(IOptionsManager*& o) override { o = nullptr; return S_OK; }
    HRESULT CreateNewDocument(const WideString&, const WideString&, const WideString&, int32_t,
                              IServerDocument*& d) override {
        d = nullptr;
        return S_OK;
    }

    // IProcessLauncher: records the call; answers postResult and, when
    // rewrite is set, writes it into the caller's buffer if it fits.
    HRESULT PostMessage(const char* name, char* params, int32_t size, IUnknown* context) override {
        // Recorded before the buffer is rewritten, so parameters shows what the caller sent. Null
        // texts are stored as empty ones.
        posted.push_back({name ? name : "", params ? params : "", size, context});
        // The strict comparison leaves room for the terminator, which is copied too. A rewrite of
        // 3 characters needs a size of at least 4; with size 3 the buffer stays as it was, and
        // postResult is returned all the same.
        if (!rewrite.empty() && params && static_cast<int32_t>(rewrite.size()) < size)
            std::copy(rewrite.c_str(), rewrite.c_str() + rewrite.size() + 1, params);
        return postResult;
    }

    ComPtr<GUIManager> gui;
    ComPtr<IServerDocumentView> currentView;
    std::map<WideString, ComPtr<IServerModule>> servers;
    std::map<WideString, ComPtr<IServerDocument>> openDocuments;
    std::vector<std::pair<WideString, WideString>> opened;
    // Holds no counts, so an entry may point to a document that is already gone. Use it for
    // comparing addresses.
    std::vector<IServerDocument*> shown;
    std::vector<PostedProcess> posted;
    // An empty text leaves the caller's buffer alone.
    std::string rewrite;
    HRESULT postResult = S_OK;
    // A marker to compare with, not a real window. It differs from mainWindow, so a mix-up of the
    // two shows.
    HWND applicationWindow = reinterpret_cast<HWND>(uintptr_t(0xA1));
    HWND mainWindow = reinterpret_cast<HWND>(uintptr_t(0xB2));
    int applicationHandleAsked = 0;
};

// A client that is not a process launcher.
class BareClient final : public IClient, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IClient)
    HRESULT StartServer(const WideString&, bool&) override { return E_NOTIMPL; }
    HRESULT CloseDocument(IServerDocument*) override { return E_NOTIMPL; }
    // Succeeds with a null window, which is the case of a host that has no application window to
    // offer.
    HRESULT GetApplicationHandle(HWND& h) override { h = nullptr; return S_OK; }
    HRESULT GetCount(int32_t& n) override { n = 0; return S_OK; }
    HRESULT GetCurrentView(IServerDocumentView*& v) override { v = nullptr; return S_OK; }
    HRESULT GetDocumentByPath(const WideString&, IServerDocument*& d) override { d = nullptr; return S_OK; }
    HRESULT GetMainWindowHandle(HWND& h) override { h = nullptr; return S_OK; }
    HRESULT GetStatusBar(IStatusBar*& s) override { s = nullptr; return S_OK; }
    HRESULT GetServerModule(int32_t, IServerModule*& m) override { m = nullptr; return E_UNEXPECTED; }
    HRESULT GetServerModuleByName(const WideString&, IServerModule*& m) override { m = nullptr; return S_OK; }
    // The opposite of Client's answer: a form is freed as soon as its wrapper goes.
    HRESULT GetFreeFormsAtOnce(bool& f) override { f = true; return S_OK; }
    HRESULT OpenDocument(const WideString&, const WideString&, IServerDocument*& d) override {
        // The out pointer is cleared even though the call fails, so a caller that ignores the
        // result does not use an old value.
        d = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetDocumentKindOfFile(const WideString&, WideString&) override { return E_NOTIMPL; }
    HRESULT GetDefaultExtension(const WideString&, WideString&) override { return E_NOTIMPL; }
    HRESULT ShowDocument(IServerDocument*) override { return E_NOTIMPL; }
    HRESULT HideDocument(IServerDocument*) override { return E_NOTIMPL; }
    HRESULT GetHelpFileFromKeyword(const WideString&, WideString&) override { return E_NOTIMPL; }
    HRESULT GetNavigationSystem(INavigationSystem*& n) override { n = nullptr; return E_NOTIMPL; }
    // Succeeds with null where the navigation system and the options manager answer E_NOTIMPL, so
    // a caller must check the pointer as well as the result.
    HRESULT GetGUIManager(IGUIManager*& m) override { m = nullptr; return S_OK; }
    HRESULT GetOptionsManager(IOptionsManager*& o) override { o = nullptr; return E_NOTIMPL; }
    HRESULT CreateNewDocument(const WideString&, const WideString&, const WideString&, int32_t,
                              IServerDocument*& d) override {
        d = nullptr;
        return E_NOTIMPL;
    }
};

}  // namespace fake
