// The shell's folder browser, and the system's dialog window class.
//
// Nobody sits at this platform's screen: an open browser is a real window
// of the dialog class "#32770" (owned by the owner given, which is disabled
// while it is open), and it is answered by a hook when one is installed (a
// test script), else cancelled. Every browser shown is recorded, so tests
// can read what the user would have seen. The directory edits (rtl/edits)
// need it: their owner, flags, callback, centring and validation show here.
//
// A browser runs: the window is made at its owner's top-left corner (the
// screen's when it has none), the callback gets BFFM_INITIALIZED, then the
// hook is asked. A typed name (BIF_EDITBOX) that names no folder goes to the
// callback as BFFM_VALIDATEFAILED when BIF_VALIDATE is set, and the hook is
// asked again while the callback answers nonzero.
#pragma once

#include <string>
#include <vector>

#include "ComBase.h"
#include "WinUser.h"

constexpr DWORD MAX_PATH = 260;

// Browser flags.
constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_EDITBOX = 0x0010;
constexpr UINT BIF_VALIDATE = 0x0020;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
constexpr UINT BIF_NONEWFOLDERBUTTON = 0x0200;
constexpr UINT BIF_BROWSEINCLUDEFILES = 0x4000;
constexpr UINT BIF_SHAREABLE = 0x8000;

// Callback notifications, and messages to the browser window.
constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SELCHANGED = 2;
constexpr UINT BFFM_VALIDATEFAILED = 3;  // param: the typed name (const char*)
constexpr UINT BFFM_SETSTATUSTEXT = WM_USER + 100;
constexpr UINT BFFM_ENABLEOK = WM_USER + 101;
constexpr UINT BFFM_SETSELECTION = WM_USER + 102;  // wParam TRUE: lParam a path (const char*), else an item list

// An item list: a place in the shell's name space (here, a path).
struct ITEMIDLIST;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;

using BFFCALLBACK = int (*)(HWND window, UINT message, LPARAM param, LPARAM data);

struct BROWSEINFO {
    HWND hwndOwner;
    PCIDLIST_ABSOLUTE pidlRoot;
    char* pszDisplayName;  // MAX_PATH bytes: the chosen item's name
    const char* lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};

// The chosen item (the caller frees it with ILFree), or nullptr on cancel.
QUORIN_API PIDLIST_ABSOLUTE SHBrowseForFolder(BROWSEINFO* info);
// The item's path into path (MAX_PATH bytes); false when it has none.
QUORIN_API bool SHGetPathFromIDList(PCIDLIST_ABSOLUTE list, char* path);
// The desktop folder's parse of a name (an existing path) into an item list.
QUORIN_API HRESULT SHParseDisplayName(const char16_t* name, PIDLIST_ABSOLUTE* list);
// Frees an item list through the shell's allocator.
QUORIN_API void ILFree(PIDLIST_ABSOLUTE list);

// --- answering and recording
struct FolderBrowserRequest {
    HWND Browser = nullptr;
    HWND Owner = nullptr;
    std::string Title;
    UINT Flags = 0;
    std::string Root;       // empty: the desktop
    std::string Selection;  // the selected folder (BFFM_SETSELECTION)
    TRect Bounds;           // the browser window, screen coordinates
    int Round = 0;          // 1 and up: asked again after a failed validation
};
struct FolderBrowserAnswer {
    enum class Kind { Cancel, Choose, Type } What = Kind::Cancel;
    std::string Path;  // the folder chosen, or the name typed
};
// Answers a browser; false: no opinion (the browser is cancelled).
using FolderBrowserHook = bool (*)(const FolderBrowserRequest& request, FolderBrowserAnswer& answer);
// Installs a hook (nullptr: none) and answers the previous one.
QUORIN_API FolderBrowserHook SetFolderBrowserHook(FolderBrowserHook hook);
QUORIN_API FolderBrowserHook GetFolderBrowserHook();

struct ShownFolderBrowser {
    FolderBrowserRequest Request;  // as first asked
    std::vector<FolderBrowserAnswer> Answers;
    bool Accepted = false;
    std::string Result;  // the chosen path
};
QUORIN_API std::vector<ShownFolderBrowser> ShownFolderBrowsers();
QUORIN_API void ClearShownFolderBrowsers();
// Item lists made and not yet freed.
QUORIN_API int LiveItemLists();

// The system dialog class: windows of it handle nothing of their own.
constexpr const char* cSystemDialogClass = "#32770";
