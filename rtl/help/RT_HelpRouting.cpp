/*
 * Decides where a help address opens and hands it over. OpenHelpAddress resolves the address and
 * takes the first route that applies: external browser, PDF reader at a page, the focused document
 * if it handles tasks, a view already showing the address, the navigation service, and last the
 * task page. OpenHelpLink chooses between that full route and the short one of IsPickATaskHandled,
 * which tries only the browser and the task page. The services are fetched from the client on each
 * call, and most steps treat a missing service as a route that does not apply.
 */
#include "RT_HelpRouting.h"

#include "Form_AcrobatReaderWarning.h"
#include "RT_ClientAPI.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "SysUtils.h"
#include "WinRegistry.h"
#include "WinShell.h"

namespace {

// The show command of a normal window.
constexpr int cShowNormal = 1;

// Null when there is no client, so callers test the result before using it.
ComPtr<INavigationService> NavigationService() {
    ComPtr<IClient> client = GetClient();
    if (!client) return nullptr;
    ComPtr<INavigationSystem> nav =
        ComFetch<INavigationSystem>([&](INavigationSystem*& n) { return client->GetNavigationSystem(n); });
    return nav.as<INavigationService>();
}

struct SplitAddress {
    WideString Scheme, Location, Remainder;
};

// Without a navigation service all three parts stay empty, and an empty scheme is no web protocol.
SplitAddress Split(INavigationService* nav, const WideString& address) {
    SplitAddress parts;
    if (nav) OleCheck(nav->SplitAddress(address, parts.Scheme, parts.Location, parts.Remainder));
    return parts;
}

ComPtr<IServerDocument> DocumentOf(IServerDocumentView* view) {
    if (!view) return nullptr;
    return ComFetch<IServerDocument>([&](IServerDocument*& d) { return view->GetOwnerDocument(d); });
}

bool SameWide(const WideString& a, const WideString& b) {
    return SameText(WideToAnsiString(a), WideToAnsiString(b));
}

// False both when the object does not offer the handler interface and when the handler declines
// the address.
bool AskTaskHandler(IUnknown* object, const WideString& address) {
    ComPtr<IUnknown> unknown(object);
    ComPtr<ITaskAddressHandler> handler = unknown.as<ITaskAddressHandler>();
    if (!handler) return false;
    int32_t handled = 0;
    OleCheck(handler->HandleAddress(address, handled));
    return handled != 0;
}

// The default value of a key of the classes root; empty when it cannot be read.
AnsiString ClassesRootDefault(const AnsiString& subKey) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, subKey, 0, KEY_READ, key) != ERROR_SUCCESS) return AnsiString();
    std::string data;
    DWORD type = 0;
    AnsiString value;
    // Only string values are accepted; any other type leaves the result empty, just like a failed
    // read.
    if (RegQueryValueEx(key, "", &type, &data) == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ))
        value = data;
    RegCloseKey(key);
    return value;
}

bool ClassesRootKeyExists(const AnsiString& subKey) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, subKey, 0, KEY_READ, key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

}  // namespace

// The host function is looked up by name on each call. When the host does not offer it the answer
// is false, and OpenHelpAddress then passes over the navigation service.
bool Host_VFS_FileExists(const AnsiString& path) {
    auto entry = reinterpret_cast<TVFSAPI_VFS_FileExists>(FindHostEntry("VFSAPI_VFS_FileExists"));
    return entry ? entry(path.c_str()) : false;
}

bool IsWebProtocol(const WideString& scheme) {
    AnsiString s = WideToAnsiString(scheme);
    return SameText(s, "http") || SameText(s, "ftp") || SameText(s, "https");
}

// True means the address was handed to the shell. False leaves it to the caller's next route: the
// user's switch is off, there is no navigation service, or the scheme is not a web one.
bool OpenInExternalBrowser(const WideString& address) {
    if (!Host_GetUseExternalWebBrowser()) return false;
    ComPtr<INavigationService> nav = NavigationService();
    if (!nav) return false;
    if (!IsWebProtocol(Split(nav.get(), address).Scheme)) return false;
    ShellExecuteOpen(WideToUtf8(address), cShowNormal);
    return true;
}

void GetSpecialDocument(const WideString& name, ComPtr<IServerDocument>& document) {
    // Cleared first, so each early return leaves null and the caller needs to test only the
    // pointer.
    document = nullptr;
    ComPtr<IWorkspace> workspace = GetWorkspace();
    ComPtr<IClient> client = GetClient();
    if (!workspace || !client) return;
    WideString path;
    OleCheck(workspace->GetSpecialDocumentPath(name, path));
    if (path.empty()) return;
    document = ComFetch<IServerDocument>([&](IServerDocument*& d) { return client->GetDocumentByPath(path, d); });
}

bool IsPickATaskHandled(const WideString& address) {
    if (OpenInExternalBrowser(address)) return true;
    ComPtr<IServerDocument> document;
    GetSpecialDocument(u"PickATask", document);
    return document && AskTaskHandler(document.get(), address);
}

// Splits "Guide.pdf#page=12": the marker is found at 10, the number starts at 16 (10 plus the six
// characters of the marker) and the file is the first 9 characters. A page that is not a number
// becomes -1. The address is replaced only on success, but the page is already written when the
// extension turns out not to be PDF.
bool ParsePdfPageAddress(AnsiString& address, int32_t& page) {
    // The marker and the extension are matched without case; the file name
    // keeps its own, as this platform's file names are case-sensitive.
    AnsiString upper = UpperCase(address);
    int at = Pos("#PAGE=", upper);
    if (at == 0) return false;
    page = StrToIntDef(Copy(address, at + 6, static_cast<int>(address.size())), -1);
    AnsiString file = Copy(address, 1, at - 1);
    if (!SameText(ExtractFileExt(file), ".PDF")) return false;
    address = ResolveInstallFile(file);
    return true;
}

// Asks the document for its address if it can give one, otherwise composes it from the file name.
// Parameters "x=1|y=2" give "a.doc?x=1;y=2" for a document with one view, and
// "a.doc?ViewName=Main;x=1;y=2" when there are several, because the view name has then already
// used the question mark.
WideString GetViewAddress(IServerDocumentView* view) {
    ComPtr<IServerDocument> document = DocumentOf(view);
    if (!document) return WideString();
    if (ComPtr<IDocumentAddress> own = document.as<IDocumentAddress>()) {
        WideString address;
        OleCheck(own->GetCurrentAddress(address));
        return address;
    }
    WideString address, viewName, parameters;
    int32_t views = 0;
    OleCheck(document->GetFileName(address));
    OleCheck(document->GetCount(views));
    if (views > 1) {
        OleCheck(view->GetViewName(viewName));
        address += u"?ViewName=" + viewName;
    }
    OleCheck(view->GetViewParameters(parameters));
    if (!parameters.empty()) {
        for (char16_t& c : parameters)
            if (c == u'|') c = u';';
        address += (views < 2 ? u"?" : u";") + parameters;
    }
    return address;
}

// A document that knows about addresses decides for itself, which may accept more than an equal
// text; only the others are compared with their composed address, ignoring case.
bool ViewMatchesAddress(IServerDocumentView* view, const WideString& address) {
    if (!view) return false;
    ComPtr<IServerDocument> document = DocumentOf(view);
    if (document) {
        if (ComPtr<IDocumentAddress> own = document.as<IDocumentAddress>()) {
            bool handles = false;
            OleCheck(own->HandlesAddress(address, handles));
            return handles;
        }
    }
    return SameWide(GetViewAddress(view), address);
}

// Walks modules, documents and views in the client's order and stops at the first match; the view
// stays null when nothing matches.
void FindViewForAddress(const WideString& address, ComPtr<IServerDocumentView>& view) {
    view = nullptr;
    ComPtr<IClient> client = GetClient();
    if (!client) return;
    int32_t modules = 0;
    OleCheck(client->GetCount(modules));
    for (int32_t m = 0; m < modules; ++m) {
        ComPtr<IServerModule> module =
            ComFetch<IServerModule>([&](IServerModule*& p) { return client->GetServerModule(m, p); });
        if (!module) continue;
        int32_t documents = 0;
        OleCheck(module->GetDocumentCount(documents));
        for (int32_t d = 0; d < documents; ++d) {
            ComPtr<IServerDocument> document =
                ComFetch<IServerDocument>([&](IServerDocument*& p) { return module->GetDocument(d, p); });
            if (!document) continue;
            int32_t views = 0;
            OleCheck(document->GetCount(views));
            for (int32_t v = 0; v < views; ++v) {
                ComPtr<IServerDocumentView> candidate = ComFetch<IServerDocumentView>(
                    [&](IServerDocumentView*& p) { return document->GetView(v, p); });
                if (ViewMatchesAddress(candidate.get(), address)) {
                    view = candidate;
                    return;
                }
            }
        }
    }
}

bool OpenHelpAddress(const WideString& address) {
    ComPtr<INavigationService> nav = NavigationService();
    // Starts as the address itself, so without a navigation service the unresolved text is used.
    WideString resolved = address;
    if (nav) OleCheck(nav->ResolveAddress(address, resolved));
    SplitAddress parts = Split(nav.get(), resolved);

    if (OpenInExternalBrowser(resolved)) return true;

    // A working copy, because the parser replaces it with the resolved file name.
    AnsiString pdf = WideToAnsiString(resolved);
    int32_t page = 0;
    // What the reader answered: a PDF page that could not be opened is not
    // reported as shown.
    if (ParsePdfPageAddress(pdf, page)) return OpenPdfAtPage(pdf, page);

    ComPtr<IClient> client = GetClient();
    if (client) {
        ComPtr<IServerDocumentView> focused =
            ComFetch<IServerDocumentView>([&](IServerDocumentView*& v) { return client->GetCurrentView(v); });
        ComPtr<IServerDocument> document = DocumentOf(focused.get());
        // A focused document that handles tasks ends the search here: even when it declines, no
        // later route is tried.
        if (document && document.as<ITaskAddressHandler>()) {
            if (ComPtr<IDocumentAddress> own = document.as<IDocumentAddress>()) {
                WideString current;
                OleCheck(own->GetCurrentAddress(current));
                // The document already shows this address, so it is not asked to load it again.
                if (SameWide(current, resolved)) return false;
            }
            return AskTaskHandler(document.get(), resolved);
        }
    }

    ComPtr<IServerDocumentView> view;
    FindViewForAddress(resolved, view);
    if (view) {
        // The client cannot be null here, since FindViewForAddress finds a view only through one.
        if (ComPtr<IServerDocument> document = DocumentOf(view.get())) OleCheck(client->ShowDocument(document.get()));
        if (ComPtr<IFocusableView> focusable = view.as<IFocusableView>()) OleCheck(focusable->BringForward());
        return false;
    }

    if (nav && Host_VFS_FileExists(WideToAnsiString(parts.Location))) {
        WideString target = resolved;
        IUnknown* object = nullptr;
        bool handled = false;
        OleCheck(nav->Navigate(0, target, object, handled));
        // Navigate hands back a raw reference that is not needed, so it is released at once; only
        // the handled flag counts.
        if (object) object->Release();
        return handled;
    }
    return IsPickATaskHandled(resolved);
}

bool OpenHelpLink(const WideString& address, bool controlDown) {
    // The prefix is compared without case over its ten characters, so a process link takes the
    // full route even with Control held.
    if (controlDown && !SameText(Copy(WideToAnsiString(address), 1, 10), "ZYPProcess"))
        return IsPickATaskHandled(address);
    return OpenHelpAddress(address);
}

// Looks under the "acrobat" class first, then under the class registered for .PDF. Empty when
// neither has an open command.
AnsiString GetAcrobatOpenCommand() {
    AnsiString command = ClassesRootDefault("acrobat\\Shell\\Open\\Command");
    if (command.empty()) {
        AnsiString className = ClassesRootDefault(".PDF");
        if (!className.empty()) command = ClassesRootDefault(className + "\\Shell\\Open\\Command");
    }
    // The quoted placeholder goes first; removing the bare one before it would leave an empty pair
    // of quotes in the command.
    command = StringReplace(command, "\"%1\"", "", rfReplaceAll);
    command = StringReplace(command, "%1", "", rfReplaceAll);
    command = StringReplace(command, "/u", "", rfReplaceAll);
    return command;
}

// Tries the registered controls before the program file, so the file's version is read only when
// none of them is found. The result matters mainly for the test against 6 in OpenPdfAtPage.
int32_t GetAcrobatMajorVersion(const AnsiString& openCommand) {
    if (ClassesRootKeyExists("AcroPDF.PDF.1")) return 7;
    if (ClassesRootKeyExists("PDF.PdfCtrl.1")) return 4;
    for (int32_t n = 2; n <= 10; ++n)
        if (ClassesRootKeyExists("PDF.PdfCtrl." + IntToStr(n))) return n;
    AnsiString program = Trim(StringReplace(openCommand, "\"", "", rfReplaceAll));
    uint64_t version = GetFileVersion(program);
    // The major version sits in the top 16 bits: 0x0006000000000000 gives 6. A version of 0 is
    // taken as 4, which leads to the plain opening without a page.
    int32_t major = static_cast<int32_t>((version >> 48) & 0xFFFF);
    return major == 0 ? 4 : major;
}

bool OpenPdfAtPage(const AnsiString& file, int32_t page) {
    AnsiString path = file;
    // A file not found at its own path is looked for by name alone in the installed help folder.
    if (!FileExists(path)) {
        path = GetInstallHelpFolder() + ExtractFileName(file);
        if (!FileExists(path)) return false;
    }
    AnsiString command = GetAcrobatOpenCommand();
    // Without a reader there is nothing to start (and no program to ask for
    // its version).
    if (Trim(command).empty()) return false;
    int32_t version = GetAcrobatMajorVersion(command);
    // Readers below 6 get the file without a page option. The warning is shown only when a page
    // other than 1 was asked for, as a plain opening loses nothing for page 1.
    if (version < 6) {
        if (page != 1) ShowAcrobatReaderWarning();
        // WinExec reports success with a value above 31; the test for below 32 further down is the
        // same limit.
        return WinExec(command + " \"" + path + "\"", cShowNormal) > 31;
    }
    if (WinExec(command + " /a pagemode=bookmarks&page=" + IntToStr(page) + " \"" + path + "\"", cShowNormal) < 32)
        return false;
    // DocGoTo counts pages from zero, so page 12 is sent as 11.
    SendAcrobatCommand(Format("[DocGoTo(NULL, %d)]", {page - 1}));
    return true;
}

// Sent asynchronously and without reporting a result, so the success of OpenPdfAtPage rests on
// starting the reader alone.
void SendAcrobatCommand(const AnsiString& command) {
    TDdeExecute transaction;
    transaction.Service = "acroview";
    transaction.Topic = "control";
    transaction.Command = command;
    transaction.CodePage = 1004;
    transaction.Asynchronous = true;
    DdeExecute(transaction);
}
