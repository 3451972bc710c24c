/*
 * Implements the client object plug-ins talk to: it finds servers by name, opens, shows and closes
 * documents through them, and launches their processes. Opening goes from GetDocumentByPath, which
 * looks for a document already open, to ServerForKind, which picks a server from the kind table,
 * and on to that server's CreateDocument. Showing a document puts it in shown_ and may change the
 * current view; hiding or closing takes it out through Forget. FindServer and ServerForKind return
 * uncounted pointers. Failures are thrown inside HostCall, while an unknown kind or an absent file
 * is only noted as a message.
 */
#include "HostClient.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "HostDocument.h"
#include "HostErrors.h"
#include "HostServerModule.h"
#include "HostText.h"
#include "RT_Importer.h"
#include "RT_Workspace.h"
#include "WinUser.h"

namespace host {
namespace {

// The class of the host's own (never shown) windows.
const char* const kHostWindowClass = "QuorinHostWindow";

// COM promises that asking one object for IUnknown gives the same pointer each time, whichever
// interface the question starts from. Comparing these pointers therefore compares objects. Null
// gives null.
ComPtr<IUnknown> Identity(IUnknown* p) {
    ComPtr<IUnknown> id;
    if (p) p->QueryInterface(IUnknown::IID, id.put_void());
    return id;
}

// Two nulls do not count as the same object. Equal pointers are settled without the two
// QueryInterface calls.
bool SameObject(IUnknown* a, IUnknown* b) {
    if (!a || !b) return false;
    if (a == b) return true;
    return Identity(a).get() == Identity(b).get();
}

bool IsRegularFile(const WideString& path) {
    struct stat st {};
    return ::stat(WideToAnsiString(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Text(const WideString& w) { return WideToUtf8(w); }

}  // namespace

bool ShownDocumentList::Contains(IServerDocument* document) const {
    return document && shown_.count(Identity(document).get()) != 0;
}

// Showing a document twice keeps one entry. documents_ and identities_ run in parallel, and shown_
// holds the same identities for quick lookup, so all three must change together. The identity is
// kept as a bare pointer; the counted entry in documents_ keeps the object alive, and so its
// address from being reused.
void ShownDocumentList::Add(IServerDocument* document) {
    if (!document) return;
    IUnknown* id = Identity(document).get();
    if (shown_.count(id)) return;
    documents_.push_back(ComPtr<IServerDocument>(document));
    identities_.push_back(id);
    shown_.insert(id);
}

void ShownDocumentList::Remove(IServerDocument* document) {
    if (!document) return;
    IUnknown* id = Identity(document).get();
    auto it = shown_.find(id);
    if (it == shown_.end()) return;
    shown_.erase(it);
    // Closes the gap in place and keeps the order in which documents were shown. Removing B from
    // A, B, C leaves A at 0, moves C from 2 to 1, and the resize then cuts both lists to 2.
    size_t kept = 0;
    for (size_t i = 0; i < documents_.size(); ++i) {
        if (identities_[i] == id) continue;
        if (kept != i) {
            documents_[kept] = std::move(documents_[i]);
            identities_[kept] = identities_[i];
        }
        ++kept;
    }
    documents_.resize(kept);
    identities_.resize(kept);
}

void ShownDocumentList::clear() {
    documents_.clear();
    identities_.clear();
    shown_.clear();
}

// Opens nothing; the address is only recorded, for Host::NavigatedAddresses to show.
HRESULT HostNavigation::NavigateTo(const WideString& address) {
    return HostCall("INavigationSystem.NavigateTo", [&] { addresses_.push_back(address); });
}

HostClient::HostClient(HostFolders folders)
    : folders_(std::move(folders)),
      options_(std::make_shared<OptionsStore>(folders_.settings + "options.json")),
      statusBar_(new HostStatusBar),
      optionsManager_(new HostOptionsManager(options_)),
      navigation_(new HostNavigation) {
    // Messages the options store gathered while it was being constructed are moved into the host's
    // own list, as the client was not there yet to take them.
    for (auto& m : options_->TakeMessages()) Note(std::move(m));
}

HostClient::~HostClient() = default;

void HostClient::Note(std::string message) { messages_.push_back(std::move(message)); }

// Ignores case and returns the first match, or null. The pointer is not counted, so a caller that
// keeps it or hands it out must add a reference.
IServerModule* HostClient::FindServer(const WideString& name) const {
    for (const auto& s : servers_)
        if (SameNoCase(s.name, name)) return s.module.get();
    return nullptr;
}

bool HostClient::IsShown(IServerDocument* document) const { return shown_.Contains(document); }

// Drops the host's own hold on a document: its entry among the shown ones and, if it owns the
// current view, that view. Calling it for a document that was never shown is fine.
void HostClient::Forget(IServerDocument* document) {
    shown_.Remove(document);
    if (currentView_) {
        IServerDocument* owner = nullptr;
        if (SUCCEEDED(currentView_->GetOwnerDocument(owner))) {
            ComPtr<IServerDocument> o = ComPtr<IServerDocument>::attach(owner);
            // A view that reports no owner is dropped as well, since nothing ties it to an open
            // document any more. If the question itself fails, the view stays.
            if (!o || SameObject(o.get(), document)) currentView_ = nullptr;
        }
    }
}

// The server that makes documents of a kind (or, with no kind, of the file's kind).
IServerModule* HostClient::ServerForKind(const WideString& kind, const WideString& fileName,
                                         WideString& resolvedKind) {
    // The file name matters only when no kind is given. resolvedKind takes the table's own
    // spelling of the kind, or the caller's text when the table has no such kind.
    const DocumentKind* k = kind.empty() ? kinds_.FindForFile(fileName) : kinds_.Find(kind);
    resolvedKind = k ? k->kind : kind;
    if (!k) {
        Note("No document kind " + (kind.empty() ? "for the file " + Text(fileName) : "named " + Text(kind)) + ".");
        return nullptr;
    }
    IServerModule* m = k->server.empty() ? nullptr : FindServer(k->server);
    if (!m)
        Note("No server module makes documents of the kind " + Text(k->kind) +
             (k->server.empty() ? "." : " (server " + Text(k->server) + " is not loaded)."));
    return m;
}

// ---------------------------------------------------------------------------
// IClient

HRESULT HostClient::StartServer(const WideString& serverName, bool& started) {
    return HostCall("IClient.StartServer", [&] { started = FindServer(serverName) != nullptr; });
}

HRESULT HostClient::CloseDocument(IServerDocument* document) {
    return HostCall("IClient.CloseDocument", [&] {
        if (!document) return;
        // Forget may release the last reference the host holds, so this one keeps the document
        // alive until its server has destroyed it.
        ComPtr<IServerDocument> keep(document);
        Forget(document);
        IServerModule* raw = nullptr;
        document->GetServerModule(raw);
        ComPtr<IServerModule> owner = ComPtr<IServerModule>::attach(raw);
        if (owner) {
            OleCheckHost(owner->DestroyDocument(document), "The server could not close the document");
            return;
        }
        // A document that does not name its server: ask every server.
        for (auto& s : servers_) s.module->DestroyDocument(document);
    });
}

// Makes the window at first use and stores it through the reference, so later calls return the
// same one. IsWindow catches a window that was destroyed meanwhile, and a new one is then made.
HWND HostClient::HostWindow(HWND& window, bool main) {
    if (window && ::IsWindow(window)) return window;
    WNDCLASS probe{};
    // Both windows share one class, so it is registered only if the lookup does not find it
    // already.
    if (!::GetClassInfo(nullptr, kHostWindowClass, &probe)) {
        WNDCLASS wc{};
        wc.lpfnWndProc = ::DefWindowProc;
        wc.lpszClassName = kHostWindowClass;
        ::RegisterClass(wc);
    }
    window = ::CreateWindowEx(0, kHostWindowClass, main ? "Quorin Designer" : "Quorin", main ? WS_OVERLAPPEDWINDOW : WS_POPUP,
                              0, 0, main ? 1024 : 0, main ? 768 : 0, nullptr, nullptr, nullptr, nullptr);
    return window;
}

HRESULT HostClient::GetApplicationHandle(HWND& handle) {
    handle = HostWindow(applicationWindow_, false);
    return handle ? S_OK : E_UNEXPECTED;
}

HRESULT HostClient::GetCount(int32_t& count) {
    count = static_cast<int32_t>(servers_.size());
    return S_OK;
}

HRESULT HostClient::GetCurrentView(IServerDocumentView*& view) {
    view = nullptr;
    return HostCall("IClient.GetCurrentView", [&] { ComOut(&view, currentView_.get()); });
}

// An exact name in any server wins over one that differs only in case, so every server is searched
// before the first such near match is used. With Main.doc in the first server and main.doc in the
// second, asking for main.doc gives the second. Nothing found is a null document, not an error.
HRESULT HostClient::GetDocumentByPath(const WideString& path, IServerDocument*& document) {
    document = nullptr;
    return HostCall("IClient.GetDocumentByPath", [&] {
        // Without this, an empty path would match an open document whose file name is empty.
        if (path.empty()) return;
        ComPtr<IServerDocument> sameButCase;
        for (auto& s : servers_) {
            // The host's own servers keep their documents by name.
            if (auto* own = dynamic_cast<HostServerModule*>(s.module.get())) {
                IServerDocument *exact = nullptr, *other = nullptr;
                if (own->FindDocumentByName(path, exact, other)) {
                    if (exact) {
                        ComOut(&document, exact);
                        return;
                    }
                    if (!sameButCase && other) sameButCase = ComPtr<IServerDocument>(other);
                    // The lookup by name has answered for this server, so walking its documents
                    // one by one is skipped.
                    continue;
                }
            }
            int32_t count = 0;
            // A server or document that fails to answer is passed over, so one bad plug-in does
            // not stop the search in the others.
            if (FAILED(s.module->GetDocumentCount(count))) continue;
            for (int32_t i = 0; i < count; ++i) {
                IServerDocument* raw = nullptr;
                if (FAILED(s.module->GetDocument(i, raw))) continue;
                ComPtr<IServerDocument> d = ComPtr<IServerDocument>::attach(raw);
                WideString name;
                if (!d || FAILED(d->GetFileName(name))) continue;
                if (name == path) {
                    ComOut(&document, d.get());
                    return;
                }
                if (!sameButCase && SameNoCase(name, path)) sameButCase = d;
            }
        }
        // Documents are named as the user typed them; a name that differs
        // only in case still means the same open document.
        ComOut(&document, sameButCase.get());
    });
}

HRESULT HostClient::GetMainWindowHandle(HWND& handle) {
    handle = HostWindow(mainWindow_, true);
    return handle ? S_OK : E_UNEXPECTED;
}

HRESULT HostClient::GetStatusBar(IStatusBar*& statusBar) {
    statusBar = nullptr;
    ComOut(&statusBar, static_cast<IStatusBar*>(statusBar_.get()));
    return S_OK;
}

HRESULT HostClient::GetServerModule(int32_t index, IServerModule*& module) {
    module = nullptr;
    return HostCall("IClient.GetServerModule", [&] {
        // The negative test comes first because the cast to size_t would turn -1 into a huge
        // number.
        if (index < 0 || static_cast<size_t>(index) >= servers_.size())
            throw HostFailure("Server module index " + std::to_string(index) + " is out of range");
        ComOut(&module, servers_[index].module.get());
    });
}

HRESULT HostClient::GetServerModuleByName(const WideString& name, IServerModule*& module) {
    module = nullptr;
    return HostCall("IClient.GetServerModuleByName", [&] { ComOut(&module, FindServer(name)); });
}

HRESULT HostClient::GetFreeFormsAtOnce(bool& freeAtOnce) {
    freeAtOnce = freeFormsAtOnce_;
    return S_OK;
}

// Returns the open document if there is one, whatever kind was asked for. Otherwise a missing
// server or file leaves document null with a note, and a server that fails to make or read the
// document raises an error.
HRESULT HostClient::OpenDocument(const WideString& kind, const WideString& path, IServerDocument*& document) {
    document = nullptr;
    return HostCall("IClient.OpenDocument", [&] {
        IServerDocument* open = nullptr;
        OleCheckHost(GetDocumentByPath(path, open), "Looking for the open document failed");
        if (open) {
            document = open;  // already counted
            return;
        }
        WideString resolvedKind;
        IServerModule* module = ServerForKind(kind, path, resolvedKind);
        if (!module) return;
        // Checked before the server is asked, so no document is made for a path that is not a
        // regular file.
        if (!IsRegularFile(path)) {
            Note("Cannot open " + Text(path) + ": the file does not exist.");
            return;
        }
        IServerDocument* raw = nullptr;
        OleCheckHost(module->CreateDocument(resolvedKind, path, raw), "The server could not make the document");
        ComPtr<IServerDocument> doc = ComPtr<IServerDocument>::attach(raw);
        if (!doc) return;
        // Only documents that offer IHostDocumentFile are loaded from here; others are returned
        // just as their server made them.
        if (auto file = doc.as<IHostDocumentFile>()) {
            if (FAILED(file->LoadFromFile(path))) {
                // The server already keeps the new document, so one that could not be read is
                // destroyed again; otherwise the next OpenDocument for this path could find it as
                // already open.
                module->DestroyDocument(doc.get());
                WideString source, description;
                std::string why = PeekThreadError(source, description) ? ": " + Text(description) : "";
                throw HostFailure("Cannot read " + Text(path) + why);
            }
        }
        // Hands the counted reference to the caller only now, so every earlier way out leaves
        // document null.
        document = doc.detach();
    });
}

HRESULT HostClient::GetDocumentKindOfFile(const WideString& path, WideString& kind) {
    return HostCall("IClient.GetDocumentKindOfFile", [&] {
        const DocumentKind* k = kinds_.FindForFile(path);
        // A file whose kind is unknown gives an empty kind and no error.
        kind = k ? k->kind : WideString();
    });
}

HRESULT HostClient::GetDefaultExtension(const WideString& kind, WideString& extension) {
    return HostCall("IClient.GetDefaultExtension", [&] {
        const DocumentKind* k = kinds_.Find(kind);
        extension = k ? k->defaultExtension : WideString();
    });
}

// Showing a document again adds no second entry, but still makes its first view the current one. A
// document without views leaves the current view as it was.
HRESULT HostClient::ShowDocument(IServerDocument* document) {
    return HostCall("IClient.ShowDocument", [&] {
        if (!document) return;
        shown_.Add(document);
        int32_t views = 0;
        if (SUCCEEDED(document->GetCount(views)) && views > 0) {
            IServerDocumentView* raw = nullptr;
            if (SUCCEEDED(document->GetView(0, raw))) currentView_ = ComPtr<IServerDocumentView>::attach(raw);
        }
    });
}

HRESULT HostClient::HideDocument(IServerDocument* document) {
    return HostCall("IClient.HideDocument", [&] {
        if (document) Forget(document);
    });
}

HRESULT HostClient::GetHelpFileFromKeyword(const WideString&, WideString& fileName) {
    fileName.clear();  // no help files come with this host
    return S_OK;
}

HRESULT HostClient::GetNavigationSystem(INavigationSystem*& navigation) {
    navigation = nullptr;
    ComOut(&navigation, static_cast<INavigationSystem*>(navigation_.get()));
    return S_OK;
}

HRESULT HostClient::GetGUIManager(IGUIManager*& manager) {
    manager = nullptr;
    ComOut(&manager, static_cast<IGUIManager*>(statusBar_.get()));
    return S_OK;
}

HRESULT HostClient::GetOptionsManager(IOptionsManager*& options) {
    options = nullptr;
    ComOut(&options, static_cast<IOptionsManager*>(optionsManager_.get()));
    return S_OK;
}

// With no kind given, the kind is worked out from the name. Unlike OpenDocument, this neither
// looks for an open document nor needs a file to exist; the third and fourth arguments are
// ignored.
HRESULT HostClient::CreateNewDocument(const WideString& kind, const WideString& name, const WideString&, int32_t,
                                      IServerDocument*& document) {
    document = nullptr;
    return HostCall("IClient.CreateNewDocument", [&] {
        WideString resolvedKind;
        IServerModule* module = ServerForKind(kind, name, resolvedKind);
        if (!module) return;
        OleCheckHost(module->CreateDocument(resolvedKind, name, document), "The server could not make the document");
    });
}

// ---------------------------------------------------------------------------
// IProcessLauncher

HRESULT HostClient::BeginImport() {
    importBrackets.push_back("BeginImport");
    return S_OK;
}

HRESULT HostClient::EndImport(int32_t code) {
    importBrackets.push_back("EndImport " + std::to_string(code));
    return S_OK;
}

// Does no searching: the name comes back unchanged if it is a regular file as given, and empty
// otherwise. The error code overload keeps a file system error from being thrown.
HRESULT HostClient::LocateSimulationModel(const WideString& fileName, WideString& path) {
    return HostCall("IClient.LocateSimulationModel", [&] {
        std::error_code error;
        const std::string name = WideToUtf8(fileName);
        path = !name.empty() && std::filesystem::is_regular_file(name, error) ? fileName : WideString();
    });
}

HRESULT HostClient::GetImportLogSection(ILogSection*& section) {
    section = nullptr;
    return HostCall("IClientEditorImport.GetImportLogSection", [&] { ComOut(&section, editorImportLog_.get()); });
}

HRESULT HostClient::GetImportProject(IProject*& project) {
    project = nullptr;
    return HostCall("IClientEditorImport.GetImportProject", [&] { ComOut(&project, editorImportProject_.get()); });
}

HRESULT HostClient::GetImportSourceFile(WideString& fileName) {
    fileName.clear();
    return HostCall("IClientEditorImport.GetImportSourceFile", [&] { fileName = editorImportSource_; });
}

// Sets what the three GetImport calls answer. The section and project are held by reference until
// the next call, so passing nulls and an empty name lets them go.
void HostClient::SetEditorImport(ILogSection* section, IProject* project, const WideString& sourceFile) {
    editorImportLog_ = ComPtr<ILogSection>(section);
    editorImportProject_ = ComPtr<IProject>(project);
    editorImportSource_ = sourceFile;
}

// Splits "Server:Process" at the first colon and has that server's launcher run the process. Two
// results are kept apart: hr tells whether the host could make the call, launched what the process
// itself returned.
HRESULT HostClient::PostMessage(const char* processName, char* parameters, int32_t bufferSize, IUnknown* context) {
    HRESULT launched = S_OK;
    HRESULT hr = HostCall("IProcessLauncher.PostMessage", [&] {
        const std::string full = processName ? processName : "";
        ProcessRecord record{full, std::string(), std::string()};
        // Copied before the launch, because the process may overwrite the buffer with its answer.
        // strnlen keeps the copy inside bufferSize when the text has no terminator.
        if (parameters && bufferSize > 0)
            record.parameters.assign(parameters, strnlen(parameters, static_cast<size_t>(bufferSize)));
        ComPtr<IServerDocumentView> view;
        // A context that is null or not a view leaves view empty, and the record then names no
        // document.
        if (context) context->QueryInterface(IServerDocumentView::IID, view.put_void());
        if (view) {
            IServerDocument* raw = nullptr;
            if (SUCCEEDED(view->GetOwnerDocument(raw)) && raw) {
                ComPtr<IServerDocument> owner = ComPtr<IServerDocument>::attach(raw);
                WideString path;
                owner->GetFileName(path);
                record.viewDocument = WideToUtf8(path);
            }
        }
        // Recorded before the name is checked, so requests that fail below also appear in
        // Processes().
        processes.push_back(std::move(record));
        const size_t colon = full.find(':');
        // Both halves must be there: ":Run" has its colon at 0, and in "Hello:" nothing follows
        // it. "Hello:SayHello" splits at 5 into Hello and SayHello.
        if (colon == std::string::npos || colon == 0 || colon + 1 == full.size())
            throw HostFailure("\"" + full + "\" is not a process name of the form Server:Process");
        const WideString server = AnsiToWide(full.substr(0, colon));
        const std::string process = full.substr(colon + 1);
        // The host's own processes come first. A name RunClientProcess does not take falls through
        // to a loaded server called Client, if there is one.
        if (SameNoCase(server, WideString(u"Client")) && RunClientProcess(process, parameters, bufferSize)) return;
        IServerModule* module = FindServer(server);
        if (!module) throw HostFailure("No server module named \"" + full.substr(0, colon) + "\" is loaded");
        ICommandLauncher* raw = nullptr;
        HRESULT got = module->GetCommandLauncher(raw);
        ComPtr<ICommandLauncher> launcher = ComPtr<ICommandLauncher>::attach(raw);
        if (FAILED(got) || !launcher)
            throw HostFailure("The server " + full.substr(0, colon) + " runs no processes");

        // The process answers in the caller's buffer; the error information
        // it leaves on failure is the caller's to read.
        launched = launcher->LaunchCommand(process.c_str(), parameters, bufferSize, context);
        // The caller will read the answer as a C string, so a terminator must lie within
        // bufferSize. If none does, the last byte is set to 0, index 4095 in a 4096-byte buffer,
        // and the call fails although the process succeeded.
        if (SUCCEEDED(launched) && parameters && bufferSize > 0 &&
            std::memchr(parameters, 0, static_cast<size_t>(bufferSize)) == nullptr) {
            parameters[bufferSize - 1] = 0;
            throw HostFailure("The process " + full + " left its parameter text without an end inside the " +
                              std::to_string(bufferSize) + "-byte buffer");
        }
    });
    // A failure in the host's part comes first; otherwise the process's own result is passed on
    // unchanged, including success codes other than S_OK.
    return FAILED(hr) ? hr : launched;
}

}  // namespace host
