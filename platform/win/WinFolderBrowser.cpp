/*
 * Runs a modal folder browser without a user: SHBrowseForFolder makes a real window, lets the
 * callback set it up, then asks the hook in rounds until an answer settles the matter. Callback
 * and loop meet in the Selection map: SystemDialogProc writes it on BFFM_SETSELECTION, and the
 * next round hands it to the hook. The outcome is recorded whether accepted or not, and an
 * accepted path leaves as an item list. Item lists, made here or by SHParseDisplayName, stay
 * registered until ILFree.
 */
#include "WinFolderBrowser.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "WinStrings.h"
#include "WinUserWorld.h"

struct ITEMIDLIST {
    std::string Path;
};

namespace {

// State shared by all browsers. Mutex covers Hook, Shown and Lists, and is not held while a hook
// or callback runs.
struct Browsers {
    std::mutex Mutex;
    FolderBrowserHook Hook = nullptr;
    std::vector<ShownFolderBrowser> Shown;
    std::set<ITEMIDLIST*> Lists;
    // The open browsers' selections, by window.
    std::map<HWND, std::string> Selection;
};

// Never destroyed, so calls made while the program's statics are torn down still find it.
Browsers& B() {
    static Browsers* b = new Browsers;
    return *b;
}

PIDLIST_ABSOLUTE MakeList(const std::string& path) {
    auto* list = new ITEMIDLIST{path};
    std::lock_guard lock(B().Mutex);
    B().Lists.insert(list);
    return list;
}

// The error_code forms answer false on a failed lookup instead of throwing.
bool IsFolder(const std::string& path, bool filesToo) {
    std::error_code ec;
    if (path.empty()) return false;
    return std::filesystem::is_directory(path, ec) || (filesToo && std::filesystem::exists(path, ec));
}

// The browser's size: the newer style is the larger one.
TSize BrowserSize(UINT flags) { return (flags & BIF_NEWDIALOGSTYLE) ? TSize{318, 380} : TSize{306, 332}; }

}  // namespace

namespace qwin_user {

LRESULT SystemDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == BFFM_SETSELECTION) {
        Browsers& b = B();
        auto it = b.Selection.find(window);
        if (it == b.Selection.end()) return 0;
        if (wParam)
            it->second = lParam ? reinterpret_cast<const char*>(lParam) : "";
        else
            it->second = lParam ? reinterpret_cast<const ITEMIDLIST*>(lParam)->Path : "";
        return 1;
    }
    if (message == BFFM_ENABLEOK || message == BFFM_SETSTATUSTEXT) return 0;
    if (message == WM_NCDESTROY) B().Selection.erase(window);
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace qwin_user

PIDLIST_ABSOLUTE SHBrowseForFolder(BROWSEINFO* info) {
    if (!info) return nullptr;
    Browsers& b = B();
    // A stale owner handle counts as none.
    HWND owner = info->hwndOwner && IsWindow(info->hwndOwner) ? info->hwndOwner : nullptr;
    TRect place{0, 0, 0, 0};
    if (owner) GetWindowRect(owner, &place);
    const TSize size = BrowserSize(info->ulFlags);
    const char* title = info->lpszTitle ? info->lpszTitle : "";
    HWND browser = CreateWindowEx(WS_EX_DLGMODALFRAME, cSystemDialogClass, "Browse For Folder",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU, place.Left, place.Top, size.cx, size.cy,
                                  owner, nullptr, nullptr, nullptr);
    if (!browser) return nullptr;
    // Entered before BFFM_INITIALIZED is sent, since SystemDialogProc ignores BFFM_SETSELECTION
    // for a window without an entry and the callback's first choice would be lost.
    b.Selection[browser] = "";
    // The window that waits is the top-level one owning the browser.
    HWND waiting = GetWindow(browser, GW_OWNER);
    // An owner that was already disabled must stay so afterwards.
    const bool waitingWasEnabled = waiting && IsWindowEnabled(waiting);
    if (waiting) EnableWindow(waiting, false);
    ShowWindow(browser, SW_SHOWNOACTIVATE);
    if (info->lpfn) info->lpfn(browser, BFFM_INITIALIZED, 0, info->lParam);

    ShownFolderBrowser shown;
    FolderBrowserRequest request;
    request.Browser = browser;
    request.Owner = owner;
    request.Title = title;
    request.Flags = info->ulFlags;
    request.Root = info->pidlRoot ? info->pidlRoot->Path : std::string();
    std::string result;
    bool accepted = false;
    // A script that keeps typing bad names cannot hold the browser open for ever.
    for (int round = 0; round < 100 && IsWindow(browser); ++round) {
        request.Round = round;
        // Read afresh each round, as the callback may have moved the selection after a failed
        // validation.
        request.Selection = b.Selection[browser];
        GetWindowRect(browser, &request.Bounds);
        if (round == 0) shown.Request = request;
        FolderBrowserHook hook;
        {
            std::lock_guard lock(b.Mutex);
            // Copied under the lock and called outside it: a hook that calls SetFolderBrowserHook
            // or ILFree would otherwise lock the same mutex twice.
            hook = b.Hook;
        }
        FolderBrowserAnswer answer;
        // A hook without an opinion may have filled part of answer, so it is reset to Cancel.
        if (!hook || !hook(request, answer)) answer = FolderBrowserAnswer{};
        shown.Answers.push_back(answer);
        const bool filesToo = (info->ulFlags & BIF_BROWSEINCLUDEFILES) != 0;
        if (answer.What == FolderBrowserAnswer::Kind::Cancel) break;
        if (answer.What == FolderBrowserAnswer::Kind::Choose) {
            // The script stands for a click in the tree: what it names is there.
            accepted = !answer.Path.empty();
            result = answer.Path;
            break;
        }
        // A typed name: without the edit box there is nowhere to type it.
        if (!(info->ulFlags & BIF_EDITBOX)) continue;
        std::string typed = answer.Path;
        // A relative name is taken below the selection: "lib" with "/data" selected becomes
        // "/data/lib". With nothing selected it is looked up from the process's current folder.
        if (!typed.empty() && typed[0] != '/' && !request.Selection.empty())
            typed = request.Selection + "/" + typed;
        if (IsFolder(typed, filesToo)) {
            result = typed;
            accepted = true;
            break;
        }
        if (info->ulFlags & BIF_VALIDATE) {
            int keep = info->lpfn ? info->lpfn(browser, BFFM_VALIDATEFAILED,
                                               reinterpret_cast<LPARAM>(answer.Path.c_str()), info->lParam)
                                  : 0;
            if (keep) continue;
            break;  // closed, nothing chosen
        }
        // Unvalidated, the selection stands for the typed name.
        if (!request.Selection.empty()) {
            result = request.Selection;
            accepted = true;
        }
        break;
    }
    // The owner is enabled before the browser is destroyed, the order Win32 asks of modal windows,
    // so that activation can return to it.
    if (waiting && waitingWasEnabled) EnableWindow(waiting, true);
    if (IsWindow(browser)) DestroyWindow(browser);
    shown.Accepted = accepted;
    shown.Result = result;
    {
        std::lock_guard lock(b.Mutex);
        b.Shown.push_back(shown);
    }
    if (!accepted) return nullptr;
    if (info->pszDisplayName) {
        std::string name = std::filesystem::path(result).filename().string();
        // Cut to 259 bytes so that the terminating zero fits into MAX_PATH.
        name.resize(std::min<size_t>(name.size(), MAX_PATH - 1));
        std::copy(name.begin(), name.end(), info->pszDisplayName);
        info->pszDisplayName[name.size()] = 0;
    }
    return MakeList(result);
}

bool SHGetPathFromIDList(PCIDLIST_ABSOLUTE list, char* path) {
    if (!list || !path) return false;
    // A path of 260 bytes is refused, as its zero would be the 261st; 259 is the longest that
    // fits. A refusal here leaves an empty string in path.
    if (list->Path.empty() || list->Path.size() >= MAX_PATH) {
        path[0] = 0;
        return false;
    }
    std::copy(list->Path.begin(), list->Path.end(), path);
    path[list->Path.size()] = 0;
    return true;
}

HRESULT SHParseDisplayName(const char16_t* name, PIDLIST_ABSOLUTE* list) {
    if (!list) return E_POINTER;
    *list = nullptr;
    if (!name) return E_INVALIDARG;
    std::string path = WideToAnsiString(name);
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) return E_INVALIDARG;
    *list = MakeList(path);
    return S_OK;
}

void ILFree(PIDLIST_ABSOLUTE list) {
    if (!list) return;
    {
        std::lock_guard lock(B().Mutex);
        // A pointer that is not in Lists is ignored, and of two threads freeing the same list only
        // the one that erases it goes on to delete it.
        if (!B().Lists.erase(list)) return;
    }
    delete list;
}

FolderBrowserHook SetFolderBrowserHook(FolderBrowserHook hook) {
    std::lock_guard lock(B().Mutex);
    FolderBrowserHook old = B().Hook;
    B().Hook = hook;
    return old;
}

FolderBrowserHook GetFolderBrowserHook() {
    std::lock_guard lock(B().Mutex);
    return B().Hook;
}

std::vector<ShownFolderBrowser> ShownFolderBrowsers() {
    std::lock_guard lock(B().Mutex);
    return B().Shown;
}

void ClearShownFolderBrowsers() {
    std::lock_guard lock(B().Mutex);
    B().Shown.clear();
}

int LiveItemLists() {
    std::lock_guard lock(B().Mutex);
    return static_cast<int>(B().Lists.size());
}
