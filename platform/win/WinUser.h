// The window system, headless: windows, classes, messages and the message
// queue, painting, focus, activation, capture, input, timers, carets, the
// clipboard, hooks, scroll bars, system colours and metrics, in the shape of
// the platform's calls.
//
// There is one window world per process (it lives in qwin) and no threads:
// everything runs on the caller's thread, and there is no real time. The
// clock (GetTickCount) is virtual and moves only when a test advances it
// (WinHeadless.h), which is also what makes timers fire. Input comes from the
// same test interface: mouse moves, clicks and keys are queued as the
// platform's input would be and reach windows through the message loop.
//
// Top-level windows never overlap on a screen: each has its own backing
// image (ARGB, the size of the window) that it and its children paint into
// through window device contexts. A child is clipped by its parents' client
// areas, by the siblings above it when it has WS_CLIPSIBLINGS, by its window
// region, and its client area by its children when it has WS_CLIPCHILDREN.
//
// Window texts and the text messages (WM_SETTEXT, WM_GETTEXT) are 8-bit
// (Windows-1252) strings, as the class library keeps them.
//
// Handles are never reused; a call with a handle that is not live fails
// (false, 0 or nullptr) and never crashes. Window procedures may throw only
// up to their own library boundary: the class library catches.
#pragma once

#include <cstdint>

#include "WinGdi.h"
#include "WinTypes.h"

struct HWND__ {};
struct HMENU__ {};
struct HHOOK__ {};
struct HMONITOR__ {};
struct HDROP__ {};
using HWND = HWND__*;
using HMENU = HMENU__*;  // for a child window: its identifier
using HHOOK = HHOOK__*;
using HMONITOR = HMONITOR__*;
using HDROP = HDROP__*;
using HINSTANCE = void*;  // a module handle (DynLib.h)
using HGLOBAL = void*;
using ATOM = uint16_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using SHORT = int16_t;

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
using TIMERPROC = void (*)(HWND window, UINT message, uintptr_t id, DWORD time);
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);
using WNDENUMPROC = bool (*)(HWND window, LPARAM data);

constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(int lo, int hi) {
    return static_cast<LPARAM>(static_cast<int32_t>((static_cast<uint32_t>(lo) & 0xFFFF) |
                                                    ((static_cast<uint32_t>(hi) & 0xFFFF) << 16)));
}
constexpr WPARAM MAKEWPARAM(int lo, int hi) {
    return static_cast<WPARAM>((static_cast<uint32_t>(lo) & 0xFFFF) | ((static_cast<uint32_t>(hi) & 0xFFFF) << 16));
}
constexpr LRESULT MAKELRESULT(int lo, int hi) { return MAKELPARAM(lo, hi); }
// Signed coordinates of a mouse message.
constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<int16_t>(l & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM w) { return static_cast<int16_t>((w >> 16) & 0xFFFF); }
constexpr int WHEEL_DELTA = 120;
inline const char* MAKEINTRESOURCE(uintptr_t id) { return reinterpret_cast<const char*>(id); }
inline bool IS_INTRESOURCE(const char* name) { return (reinterpret_cast<uintptr_t>(name) >> 16) == 0; }

// ---------------------------------------------------------------------------
// Messages

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT WM_WININICHANGE = WM_SETTINGCHANGE;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_CHILDACTIVATE = 0x0022;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_HELP = 0x0053;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_STYLECHANGING = 0x007C;
constexpr UINT WM_STYLECHANGED = 0x007D;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_NCRBUTTONDBLCLK = 0x00A6;
constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
constexpr UINT WM_NCMBUTTONUP = 0x00A8;
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_DEADCHAR = 0x0103;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_IME_STARTCOMPOSITION = 0x010D;
constexpr UINT WM_IME_ENDCOMPOSITION = 0x010E;
constexpr UINT WM_IME_COMPOSITION = 0x010F;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_MENUCHAR = 0x0120;
constexpr UINT WM_ENTERIDLE = 0x0121;
constexpr UINT WM_CHANGEUISTATE = 0x0127;
constexpr UINT WM_UPDATEUISTATE = 0x0128;
constexpr UINT WM_QUERYUISTATE = 0x0129;
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELAST = 0x020A;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_SIZING = 0x0214;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_MOVING = 0x0216;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_IME_SETCONTEXT = 0x0281;
constexpr UINT WM_IME_NOTIFY = 0x0282;
constexpr UINT WM_IME_CHAR = 0x0286;
constexpr UINT WM_NCMOUSEHOVER = 0x02A0;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_NCMOUSELEAVE = 0x02A2;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT WM_PRINT = 0x0317;
constexpr UINT WM_PRINTCLIENT = 0x0318;
constexpr UINT WM_THEMECHANGED = 0x031A;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
// WM_ACTIVATE states (low word).
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;
// WM_MOUSEACTIVATE answers.
constexpr LRESULT MA_ACTIVATE = 1;
constexpr LRESULT MA_ACTIVATEANDEAT = 2;
constexpr LRESULT MA_NOACTIVATE = 3;
constexpr LRESULT MA_NOACTIVATEANDEAT = 4;
// Mouse key flags (wParam of mouse messages).
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
// WM_NCHITTEST answers.
constexpr LRESULT HTERROR = -2;
constexpr LRESULT HTTRANSPARENT = -1;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;
constexpr LRESULT HTSYSMENU = 3;
constexpr LRESULT HTGROWBOX = 4;
constexpr LRESULT HTSIZE = HTGROWBOX;
constexpr LRESULT HTMENU = 5;
constexpr LRESULT HTHSCROLL = 6;
constexpr LRESULT HTVSCROLL = 7;
constexpr LRESULT HTMINBUTTON = 8;
constexpr LRESULT HTMAXBUTTON = 9;
constexpr LRESULT HTLEFT = 10;
constexpr LRESULT HTRIGHT = 11;
constexpr LRESULT HTTOP = 12;
constexpr LRESULT HTTOPLEFT = 13;
constexpr LRESULT HTTOPRIGHT = 14;
constexpr LRESULT HTBOTTOM = 15;
constexpr LRESULT HTBOTTOMLEFT = 16;
constexpr LRESULT HTBOTTOMRIGHT = 17;
constexpr LRESULT HTBORDER = 18;
constexpr LRESULT HTCLOSE = 20;
constexpr LRESULT HTHELP = 21;
// WM_SYSCOMMAND commands.
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_NEXTWINDOW = 0xF040;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_CONTEXTHELP = 0xF180;
// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;
// WM_PRINT flags.
constexpr LPARAM PRF_CHECKVISIBLE = 0x0001;
constexpr LPARAM PRF_NONCLIENT = 0x0002;
constexpr LPARAM PRF_CLIENT = 0x0004;
constexpr LPARAM PRF_ERASEBKGND = 0x0008;
constexpr LPARAM PRF_CHILDREN = 0x0010;
constexpr LPARAM PRF_OWNED = 0x0020;
// WM_NCCALCSIZE answers when wParam is true.
constexpr LRESULT WVR_ALIGNTOP = 0x0010;
constexpr LRESULT WVR_REDRAW = 0x0300;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    TPoint pt;
};

struct CREATESTRUCT {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    const char* lpszName;
    const char* lpszClass;
    DWORD dwExStyle;
};

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};

// lParam of WM_NCCALCSIZE when wParam is true: rgrc[0] is the proposed
// window rectangle (parent client coordinates) and becomes the client
// rectangle; rgrc[1] the old window rectangle, rgrc[2] the old client one.
struct NCCALCSIZE_PARAMS {
    TRect rgrc[3];
    WINDOWPOS* lppos;
};

struct MINMAXINFO {
    TPoint ptReserved;
    TPoint ptMaxSize;
    TPoint ptMaxPosition;
    TPoint ptMinTrackSize;
    TPoint ptMaxTrackSize;
};

struct STYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
};

struct PAINTSTRUCT {
    HDC hdc;
    bool fErase;  // true when the background still needs erasing
    TRect rcPaint;
    bool fRestore;
    bool fIncUpdate;
    BYTE rgbReserved[32];
};

// WM_NOTIFY header.
struct NMHDR {
    HWND hwndFrom;
    uintptr_t idFrom;
    UINT code;
};

// ---------------------------------------------------------------------------
// Window classes and windows

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_GLOBALCLASS = 0x4000;
constexpr UINT CS_DROPSHADOW = 0x00020000;

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;  // WS_BORDER | WS_DLGFRAME
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_MDICHILD = 0x00000040;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
constexpr DWORD WS_EX_RTLREADING = 0x00002000;
constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_LAYOUTRTL = 0x00400000;
constexpr DWORD WS_EX_COMPOSITED = 0x02000000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// The brush may be a handle or a system colour index + 1 cast to HBRUSH.
struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
};

// Class names compare without regard to case. Registering a name twice
// fails (answers 0) unless the first was unregistered.
QUORIN_API ATOM RegisterClass(const WNDCLASS& windowClass);
QUORIN_API bool UnregisterClass(const char* className, HINSTANCE instance);
QUORIN_API bool GetClassInfo(HINSTANCE instance, const char* className, WNDCLASS* windowClass);
QUORIN_API int GetClassName(HWND window, char* name, int size);

constexpr int GCL_MENUNAME = -8;
constexpr int GCL_HBRBACKGROUND = -10;
constexpr int GCL_HCURSOR = -12;
constexpr int GCL_HICON = -14;
constexpr int GCL_CBWNDEXTRA = -18;
constexpr int GCL_CBCLSEXTRA = -20;
constexpr int GCL_WNDPROC = -24;
constexpr int GCL_STYLE = -26;
constexpr int GCLP_HBRBACKGROUND = GCL_HBRBACKGROUND;
constexpr int GCLP_HCURSOR = GCL_HCURSOR;
constexpr int GCLP_HICON = GCL_HICON;
constexpr int GCLP_WNDPROC = GCL_WNDPROC;
QUORIN_API uintptr_t GetClassLongPtr(HWND window, int index);
QUORIN_API uintptr_t SetClassLongPtr(HWND window, int index, intptr_t value);

// Sends, in order: WM_GETMINMAXINFO (top-level windows with a sizing or
// caption frame), WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE (answer -1 destroys
// the window and fails the call), WM_SIZE, WM_MOVE, then, with WS_VISIBLE,
// shows the window (WM_SHOWWINDOW, WM_WINDOWPOSCHANGING/CHANGED). A child
// gets WS_CLIPSIBLINGS only if it asks for it, and joins the bottom of its
// siblings' order; a top-level window joins the top. CW_USEDEFAULT places a
// top-level window at (0, 0) with a size of 400 x 300.
QUORIN_API HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x,
                               int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                               void* param);
// Hides the window, moves activation, focus and capture away, destroys the
// owned windows, then sends WM_DESTROY to the window and (children first
// in order, deepest last) its children, and WM_NCDESTROY from the deepest
// up. The handle is dead afterwards.
QUORIN_API bool DestroyWindow(HWND window);
QUORIN_API bool IsWindow(HWND window);

QUORIN_API LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
QUORIN_API LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

constexpr int GWL_WNDPROC = -4;
constexpr int GWL_HINSTANCE = -6;
constexpr int GWL_HWNDPARENT = -8;  // the owner of a top-level window
constexpr int GWL_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
constexpr int GWLP_WNDPROC = GWL_WNDPROC;
constexpr int GWLP_HINSTANCE = GWL_HINSTANCE;
constexpr int GWLP_HWNDPARENT = GWL_HWNDPARENT;
constexpr int GWLP_ID = GWL_ID;
constexpr int GWLP_USERDATA = GWL_USERDATA;
// Non-negative indexes address the class's cbWndExtra bytes.
QUORIN_API intptr_t GetWindowLongPtr(HWND window, int index);
// Changing GWL_STYLE or GWL_EXSTYLE sends WM_STYLECHANGING and
// WM_STYLECHANGED; the frame is not recalculated until SetWindowPos with
// SWP_FRAMECHANGED (as on the platform).
QUORIN_API intptr_t SetWindowLongPtr(HWND window, int index, intptr_t value);
QUORIN_API LONG GetWindowLong(HWND window, int index);
QUORIN_API LONG SetWindowLong(HWND window, int index, LONG value);

// Properties: named values on a window (names without regard to case).
QUORIN_API bool SetProp(HWND window, const char* name, HANDLE data);
QUORIN_API HANDLE GetProp(HWND window, const char* name);
QUORIN_API HANDLE RemoveProp(HWND window, const char* name);

// Texts: WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH.
QUORIN_API bool SetWindowText(HWND window, const char* text);
QUORIN_API int GetWindowText(HWND window, char* buffer, int size);
QUORIN_API int GetWindowTextLength(HWND window);

// Tree and order.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;

// The desktop: the parent of every top-level window, the size of the screen.
QUORIN_API HWND GetDesktopWindow();
// A child's parent, a top-level window's owner (nullptr when none).
QUORIN_API HWND GetParent(HWND window);
// Moves the window under a new parent (nullptr: the desktop), at the top of
// its new siblings' order.
QUORIN_API HWND SetParent(HWND window, HWND newParent);
QUORIN_API HWND GetAncestor(HWND window, UINT flags);
// Siblings are ordered from the top (GW_HWNDFIRST) to the bottom.
QUORIN_API HWND GetWindow(HWND window, UINT command);
QUORIN_API HWND GetTopWindow(HWND window);  // nullptr: the top top-level window
QUORIN_API bool IsChild(HWND parent, HWND window);
QUORIN_API bool EnumWindows(WNDENUMPROC procedure, LPARAM data);
QUORIN_API bool EnumChildWindows(HWND parent, WNDENUMPROC procedure, LPARAM data);  // all descendants
QUORIN_API bool EnumThreadWindows(DWORD threadId, WNDENUMPROC procedure, LPARAM data);
// Top-level windows by class and/or title (nullptr matches any).
QUORIN_API HWND FindWindow(const char* className, const char* windowName);
QUORIN_API HWND GetDlgItem(HWND parent, int id);
QUORIN_API int GetDlgCtrlID(HWND window);
QUORIN_API DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);
QUORIN_API DWORD GetCurrentThreadId();
QUORIN_API DWORD GetCurrentProcessId();
QUORIN_API bool IsWindowUnicode(HWND window);  // always false: windows are 8-bit

// Showing and state.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// Answers whether the window was visible before. Showing a top-level window
// activates it unless the command says otherwise.
QUORIN_API bool ShowWindow(HWND window, int command);
QUORIN_API bool IsWindowVisible(HWND window);  // it and all its ancestors have WS_VISIBLE
QUORIN_API bool IsWindowEnabled(HWND window);
// Sends WM_ENABLE; disabling the focus window (or its ancestor) removes the
// focus. Answers whether the window was disabled before.
QUORIN_API bool EnableWindow(HWND window, bool enable);
QUORIN_API bool IsIconic(HWND window);
QUORIN_API bool IsZoomed(HWND window);

// Positions. Window rectangles are in screen coordinates; a child's
// position in SetWindowPos/MoveWindow is in its parent's client coordinates.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_DRAWFRAME = SWP_FRAMECHANGED;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOREPOSITION = SWP_NOOWNERZORDER;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
constexpr UINT SWP_DEFERERASE = 0x2000;
constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;
// Internal flags seen in WINDOWPOS of WM_WINDOWPOSCHANGED.
constexpr UINT SWP_NOCLIENTSIZE = 0x0800;
constexpr UINT SWP_NOCLIENTMOVE = 0x1000;

#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
#define HWND_TOPMOST (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))
#define HWND_MESSAGE (reinterpret_cast<HWND>(-3))

// Sends WM_WINDOWPOSCHANGING (which may change the WINDOWPOS), then on a
// size or frame change WM_NCCALCSIZE, then WM_WINDOWPOSCHANGED, whose
// default handling sends WM_MOVE and WM_SIZE. Newly exposed areas are
// invalidated (the whole window when it changed size, unless SWP_NOREDRAW).
QUORIN_API bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
QUORIN_API bool MoveWindow(HWND window, int x, int y, int width, int height, bool repaint);
QUORIN_API bool BringWindowToTop(HWND window);
QUORIN_API bool GetWindowRect(HWND window, TRect* rect);
// (0, 0, client width, client height).
QUORIN_API bool GetClientRect(HWND window, TRect* rect);
QUORIN_API bool ClientToScreen(HWND window, TPoint* point);
QUORIN_API bool ScreenToClient(HWND window, TPoint* point);
// from or to nullptr: screen coordinates. Answers the offset (x low, y high).
QUORIN_API int MapWindowPoints(HWND from, HWND to, TPoint* points, UINT count);
// The window rectangle for a client rectangle with the given styles (the
// same frame widths as the default WM_NCCALCSIZE).
QUORIN_API bool AdjustWindowRectEx(TRect* rect, DWORD style, bool menu, DWORD exStyle);

struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    TPoint ptMinPosition;
    TPoint ptMaxPosition;
    TRect rcNormalPosition;
};
QUORIN_API bool GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
QUORIN_API bool SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);

// Window regions (window coordinates). The window takes ownership of the
// region (the caller must not use or delete it afterwards); nullptr removes
// the region. It clips painting and hit-testing.
QUORIN_API int SetWindowRgn(HWND window, HRGN region, bool redraw);
// Copies the window's region into region; ERROR when it has none.
QUORIN_API int GetWindowRgn(HWND window, HRGN region);

// Hit testing in screen coordinates. WindowFromPoint takes the deepest
// visible, enabled window under the point whose WM_NCHITTEST does not
// answer HTTRANSPARENT.
QUORIN_API HWND WindowFromPoint(TPoint point);
constexpr UINT CWP_ALL = 0x0000;
constexpr UINT CWP_SKIPINVISIBLE = 0x0001;
constexpr UINT CWP_SKIPDISABLED = 0x0002;
constexpr UINT CWP_SKIPTRANSPARENT = 0x0004;
// The child of parent (client coordinates) containing the point, parent
// itself when inside it but in no child, nullptr outside.
QUORIN_API HWND ChildWindowFromPoint(HWND parent, TPoint point);
QUORIN_API HWND ChildWindowFromPointEx(HWND parent, TPoint point, UINT flags);
QUORIN_API HWND RealChildWindowFromPoint(HWND parent, TPoint point);

// ---------------------------------------------------------------------------
// Messages: sending, posting, the queue

// Calls the window procedure at once (after the WH_CALLWNDPROC hooks).
QUORIN_API LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
QUORIN_API bool SendNotifyMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues the message; a window of nullptr makes a thread message.
// HWND_BROADCAST posts to every top-level window.
#define HWND_BROADCAST (reinterpret_cast<HWND>(0xFFFF))
QUORIN_API bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
QUORIN_API bool PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// Queues WM_QUIT; it is taken after every other posted message.
QUORIN_API void PostQuitMessage(int exitCode);

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;
constexpr UINT QS_KEY = 0x0001;
constexpr UINT QS_MOUSEMOVE = 0x0002;
constexpr UINT QS_MOUSEBUTTON = 0x0004;
constexpr UINT QS_POSTMESSAGE = 0x0008;
constexpr UINT QS_TIMER = 0x0010;
constexpr UINT QS_PAINT = 0x0020;
constexpr UINT QS_SENDMESSAGE = 0x0040;
constexpr UINT QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
constexpr UINT QS_INPUT = QS_MOUSE | QS_KEY;
constexpr UINT QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT;
constexpr UINT QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;

// The order in which messages are taken: posted and input messages in the
// order they were queued (WM_QUIT last), then WM_PAINT for a window that
// needs painting (parents before children), then WM_TIMER for a timer that
// is due. window filters by window (and its descendants); nullptr takes
// any; HWND(-1) only thread messages. The filter range min..max (both 0:
// all) applies to the message number. The WH_GETMESSAGE hooks see every
// message taken, and the WH_MOUSE hooks every mouse message (code HC_ACTION
// when removed, HC_NOREMOVE when only looked at; a hook that answers
// non-zero for a removed message throws it away).
QUORIN_API bool PeekMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Like PeekMessage with PM_REMOVE, waiting for a message when there is none:
// the wait runs the idle handler (WinHeadless.h), then moves the virtual
// clock to the next due timer. When nothing at all can arrive, the wait
// would never end: it answers a WM_QUIT instead (result 0), so that a loop
// with nothing left to wait for ends rather than hangs.
// Answers false for WM_QUIT, else true.
QUORIN_API bool GetMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax);
// As the wait of GetMessage, without taking a message; false when nothing
// could arrive.
QUORIN_API bool WaitMessage();
// Posts WM_CHAR (WM_SYSCHAR with Alt) for a key-down message of a key that
// makes a character, by the key state at that time.
QUORIN_API bool TranslateMessage(const MSG* message);
// Calls the window procedure of message->hwnd (or a timer's procedure).
QUORIN_API LRESULT DispatchMessage(const MSG* message);
QUORIN_API DWORD GetQueueStatus(UINT flags);
QUORIN_API bool GetInputState();
QUORIN_API DWORD GetMessageTime();
QUORIN_API DWORD GetMessagePos();  // x low, y high (screen)
QUORIN_API bool InSendMessage();
// Message numbers for names (0xC000 and up; the same for the same name).
QUORIN_API UINT RegisterWindowMessage(const char* name);
QUORIN_API bool MessageBeep(UINT type);

// ---------------------------------------------------------------------------
// Hooks (on the calling thread)

constexpr int WH_MSGFILTER = -1;
constexpr int WH_KEYBOARD = 2;
constexpr int WH_GETMESSAGE = 3;
constexpr int WH_CALLWNDPROC = 4;
constexpr int WH_CBT = 5;
constexpr int WH_MOUSE = 7;
constexpr int WH_CALLWNDPROCRET = 12;
constexpr int HC_ACTION = 0;
constexpr int HC_NOREMOVE = 3;

// lParam of WH_CALLWNDPROC.
struct CWPSTRUCT {
    LPARAM lParam;
    WPARAM wParam;
    UINT message;
    HWND hwnd;
};
// lParam of WH_CALLWNDPROCRET.
struct CWPRETSTRUCT {
    LRESULT lResult;
    LPARAM lParam;
    WPARAM wParam;
    UINT message;
    HWND hwnd;
};
// lParam of WH_MOUSE (wParam is the mouse message).
struct MOUSEHOOKSTRUCT {
    TPoint pt;
    HWND hwnd;
    UINT wHitTestCode;
    uintptr_t dwExtraInfo;
};

// Hooks of a kind are called newest first; each passes on through
// CallNextHookEx. WH_GETMESSAGE: wParam PM_REMOVE or PM_NOREMOVE, lParam
// the MSG (which the hook may change). WH_CALLWNDPROC: before each call of
// a window procedure through SendMessage, DispatchMessage and the system's
// own sends. WH_KEYBOARD: wParam the virtual key, lParam the key flags, for
// key messages taken from the queue (non-zero throws the message away).
// Only WH_GETMESSAGE, WH_CALLWNDPROC, WH_CALLWNDPROCRET, WH_MOUSE and
// WH_KEYBOARD are called; threadId must be 0 or the current thread.
QUORIN_API HHOOK SetWindowsHookEx(int kind, HOOKPROC procedure, HINSTANCE module, DWORD threadId);
QUORIN_API bool UnhookWindowsHookEx(HHOOK hook);
QUORIN_API LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------
// Painting

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;

// Update regions are in client coordinates. Invalidating a window without
// WS_CLIPCHILDREN also invalidates its children under the area (its painting
// covers them). rect nullptr: the whole client area.
QUORIN_API bool InvalidateRect(HWND window, const TRect* rect, bool erase);
QUORIN_API bool InvalidateRgn(HWND window, HRGN region, bool erase);
QUORIN_API bool ValidateRect(HWND window, const TRect* rect);
QUORIN_API bool ValidateRgn(HWND window, HRGN region);
// RDW_FRAME marks the non-client area for WM_NCPAINT; RDW_UPDATENOW paints
// before returning (the window and, unless RDW_NOCHILDREN, its children).
QUORIN_API bool RedrawWindow(HWND window, const TRect* rect, HRGN region, UINT flags);
// Sends WM_PAINT now when the window needs painting (not its children).
QUORIN_API bool UpdateWindow(HWND window);
QUORIN_API bool GetUpdateRect(HWND window, TRect* rect, bool erase);
QUORIN_API int GetUpdateRgn(HWND window, HRGN region, bool erase);
// Sends WM_NCPAINT first when the frame needs painting and WM_ERASEBKGND
// when the background does; the context clips to the update region, which
// becomes empty. The caret is hidden until EndPaint.
QUORIN_API HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
QUORIN_API bool EndPaint(HWND window, const PAINTSTRUCT* paint);
QUORIN_API bool SetRedraw(HWND window, bool redraw);  // WM_SETREDRAW's effect, for the class library

constexpr DWORD DCX_WINDOW = 0x00000001;
constexpr DWORD DCX_CACHE = 0x00000002;
constexpr DWORD DCX_NORESETATTRS = 0x00000004;
constexpr DWORD DCX_CLIPCHILDREN = 0x00000008;
constexpr DWORD DCX_CLIPSIBLINGS = 0x00000010;
constexpr DWORD DCX_PARENTCLIP = 0x00000020;
constexpr DWORD DCX_EXCLUDERGN = 0x00000040;
constexpr DWORD DCX_INTERSECTRGN = 0x00000080;
constexpr DWORD DCX_LOCKWINDOWUPDATE = 0x00000400;
constexpr DWORD DCX_VALIDATE = 0x00200000;

// A context on the client area (device origin at the client's top-left),
// clipped to the window's visible client area. nullptr: the screen (it
// measures, but what is drawn there goes nowhere).
QUORIN_API HDC GetDC(HWND window);
// A context on the whole window (origin at the window's top-left). Code that
// paints frames into the context of another routine (printing) registers a
// redirection (below), asked first.
QUORIN_API HDC GetWindowDC(HWND window);
// region: in screen coordinates for DCX_INTERSECTRGN/DCX_EXCLUDERGN; for
// WM_NCPAINT's wParam it may be the update region or 1 (all).
QUORIN_API HDC GetDCEx(HWND window, HRGN region, DWORD flags);
QUORIN_API int ReleaseDC(HWND window, HDC dc);
QUORIN_API HWND WindowFromDC(HDC dc);

// The redirection point of GetWindowDC: every registered function is asked,
// newest first, before the window's own context is made; the first that
// answers a context wins (it is then the caller's to release: a redirection
// must answer a context whose ReleaseDC does no harm, such as a memory
// context, which ReleaseDC leaves alone). Each library registers its own and
// removes it at unload.
using GetWindowDCRedirection = HDC (*)(HWND window);
QUORIN_API void AddGetWindowDCRedirection(GetWindowDCRedirection redirection);
QUORIN_API void RemoveGetWindowDCRedirection(GetWindowDCRedirection redirection);

// Scrolling a window's client area: the pixels move, the uncovered area is
// invalidated (SW_INVALIDATE, SW_ERASE) and children move with
// SW_SCROLLCHILDREN.
constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;
QUORIN_API int ScrollWindowEx(HWND window, int dx, int dy, const TRect* scroll, const TRect* clip, HRGN update,
                              TRect* updateRect, UINT flags);
QUORIN_API bool ScrollWindow(HWND window, int dx, int dy, const TRect* scroll, const TRect* clip);

// Renders the window (WM_PRINT with the flags) into a context of the caller.
constexpr UINT PW_CLIENTONLY = 0x0001;
QUORIN_API bool PrintWindow(HWND window, HDC dc, UINT flags);

// ---------------------------------------------------------------------------
// Activation, focus, capture

QUORIN_API HWND SetActiveWindow(HWND window);  // answers the previously active window
QUORIN_API HWND GetActiveWindow();
QUORIN_API bool SetForegroundWindow(HWND window);
QUORIN_API HWND GetForegroundWindow();
// Sends WM_KILLFOCUS (wParam the new focus) to the old focus window and
// WM_SETFOCUS (wParam the old one) to the new; activates the new window's
// top-level window first when it is not active. Answers the previous focus.
QUORIN_API HWND SetFocus(HWND window);
QUORIN_API HWND GetFocus();
// Mouse input goes to the capture window (client coordinates, HTCLIENT)
// wherever the mouse is. The window losing the capture gets
// WM_CAPTURECHANGED (lParam the new capture window or 0).
QUORIN_API HWND SetCapture(HWND window);
QUORIN_API bool ReleaseCapture();
QUORIN_API HWND GetCapture();

// ---------------------------------------------------------------------------
// Input state

constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SELECT = 0x29;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_HELP = 0x2F;
// '0'..'9' and 'A'..'Z' are their own virtual keys.
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_NUMPAD9 = 0x69;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F6 = 0x75;
constexpr int VK_F7 = 0x76;
constexpr int VK_F8 = 0x77;
constexpr int VK_F9 = 0x78;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F12 = 0x7B;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_OEM_1 = 0xBA;
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;

// High bit (the value is negative): the key is down as of the message being
// processed; low bit: toggled (Caps Lock and the like). The state follows
// the key and mouse messages as they are taken from the queue.
QUORIN_API SHORT GetKeyState(int virtualKey);
// The state as of now (injected input counts at once, before it is taken).
QUORIN_API SHORT GetAsyncKeyState(int virtualKey);
QUORIN_API bool GetKeyboardState(BYTE* state);  // 256 bytes, 0x80 down, 0x01 toggled
QUORIN_API bool SetKeyboardState(const BYTE* state);
constexpr UINT MAPVK_VK_TO_VSC = 0;
constexpr UINT MAPVK_VSC_TO_VK = 1;
constexpr UINT MAPVK_VK_TO_CHAR = 2;
QUORIN_API UINT MapVirtualKey(UINT code, UINT mapType);
// The virtual key and shift state (high byte: 1 Shift, 2 Ctrl, 4 Alt) of a
// character on the keyboard; -1 when none makes it.
QUORIN_API SHORT VkKeyScan(char character);

QUORIN_API bool GetCursorPos(TPoint* point);
// Moves the mouse: the windows under the old and new positions see it as
// input (a WM_MOUSEMOVE is queued).
QUORIN_API bool SetCursorPos(int x, int y);
QUORIN_API bool ClipCursor(const TRect* rect);
QUORIN_API UINT GetDoubleClickTime();  // 500 ms
QUORIN_API bool SwapMouseButton(bool swap);

// Cursors: the system's shapes by identifier (handles are stable; nothing is
// drawn). SetCursor answers the previous one; tests read GetCursor.
constexpr uintptr_t IDC_ARROW = 32512;
constexpr uintptr_t IDC_IBEAM = 32513;
constexpr uintptr_t IDC_WAIT = 32514;
constexpr uintptr_t IDC_CROSS = 32515;
constexpr uintptr_t IDC_UPARROW = 32516;
constexpr uintptr_t IDC_SIZENWSE = 32642;
constexpr uintptr_t IDC_SIZENESW = 32643;
constexpr uintptr_t IDC_SIZEWE = 32644;
constexpr uintptr_t IDC_SIZENS = 32645;
constexpr uintptr_t IDC_SIZEALL = 32646;
constexpr uintptr_t IDC_NO = 32648;
constexpr uintptr_t IDC_HAND = 32649;
constexpr uintptr_t IDC_APPSTARTING = 32650;
constexpr uintptr_t IDC_HELP = 32651;
constexpr uintptr_t IDI_APPLICATION = 32512;
constexpr uintptr_t IDI_HAND = 32513;
constexpr uintptr_t IDI_ERROR = IDI_HAND;
constexpr uintptr_t IDI_QUESTION = 32514;
constexpr uintptr_t IDI_EXCLAMATION = 32515;
constexpr uintptr_t IDI_WARNING = IDI_EXCLAMATION;
constexpr uintptr_t IDI_ASTERISK = 32516;
constexpr uintptr_t IDI_INFORMATION = IDI_ASTERISK;
constexpr uintptr_t IDI_WINLOGO = 32517;
// name: MAKEINTRESOURCE(IDC_...); module resources are not loaded (nullptr).
QUORIN_API HCURSOR LoadCursor(HINSTANCE instance, const char* name);
QUORIN_API HCURSOR SetCursor(HCURSOR cursor);
QUORIN_API HCURSOR GetCursor();
QUORIN_API int ShowCursor(bool show);
// The system's standard icons (32 x 32 pictures of their own).
QUORIN_API HICON LoadIcon(HINSTANCE instance, const char* name);

// Mouse leave and hover notification.
constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_NONCLIENT = 0x00000010;
constexpr DWORD TME_QUERY = 0x40000000;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;  // 400 ms

struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
// TME_LEAVE: WM_MOUSELEAVE is posted once when the mouse leaves the
// window's client area (with TME_NONCLIENT: WM_NCMOUSELEAVE when it leaves
// the non-client area), at once when it is not there now. TME_HOVER:
// WM_MOUSEHOVER after the mouse rests for the hover time (virtual clock).
QUORIN_API bool TrackMouseEvent(TRACKMOUSEEVENT* track);

// ---------------------------------------------------------------------------
// Timers (virtual clock)

// The clock in milliseconds; it moves only when a test advances it. It
// starts at 10000.
QUORIN_API DWORD GetTickCount();
// A timer fires when the clock reaches its due time: WM_TIMER (wParam the
// id, lParam the procedure) is taken from the queue when nothing else is
// waiting, one at a time per timer. Setting an existing id of the same
// window restarts it. window nullptr: a new id is answered.
QUORIN_API uintptr_t SetTimer(HWND window, uintptr_t id, UINT elapse, TIMERPROC procedure);
QUORIN_API bool KillTimer(HWND window, uintptr_t id);

// ---------------------------------------------------------------------------
// Carets (one per thread)

QUORIN_API bool CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
QUORIN_API bool DestroyCaret();
// Show and hide counts nest as on the platform: the caret shows when the
// count is back at 0. window nullptr: the caret's own window.
QUORIN_API bool ShowCaret(HWND window);
QUORIN_API bool HideCaret(HWND window);
QUORIN_API bool SetCaretPos(int x, int y);  // client coordinates of the caret's window
QUORIN_API bool GetCaretPos(TPoint* point);
QUORIN_API UINT GetCaretBlinkTime();
QUORIN_API bool SetCaretBlinkTime(UINT milliseconds);

// ---------------------------------------------------------------------------
// Global memory and the clipboard

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
QUORIN_API HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
QUORIN_API HGLOBAL GlobalFree(HGLOBAL memory);  // nullptr on success
QUORIN_API void* GlobalLock(HGLOBAL memory);
QUORIN_API bool GlobalUnlock(HGLOBAL memory);
QUORIN_API size_t GlobalSize(HGLOBAL memory);

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_HDROP = 15;
constexpr UINT CF_LOCALE = 16;

// One clipboard per process. Text put in CF_TEXT is also available as
// CF_UNICODETEXT and the other way round (converted through Windows-1252).
QUORIN_API bool OpenClipboard(HWND owner);
QUORIN_API bool CloseClipboard();
QUORIN_API bool EmptyClipboard();
// The clipboard owns the memory afterwards (global memory handles; a
// CF_BITMAP handle is an HBITMAP).
QUORIN_API HANDLE SetClipboardData(UINT format, HANDLE data);
QUORIN_API HANDLE GetClipboardData(UINT format);
QUORIN_API bool IsClipboardFormatAvailable(UINT format);
QUORIN_API int CountClipboardFormats();
QUORIN_API UINT EnumClipboardFormats(UINT format);
QUORIN_API UINT RegisterClipboardFormat(const char* name);
QUORIN_API HWND GetClipboardOwner();
QUORIN_API HWND GetOpenClipboardWindow();

// Dropped files (WM_DROPFILES, wParam the HDROP; windows with
// WS_EX_ACCEPTFILES or DragAcceptFiles).
QUORIN_API void DragAcceptFiles(HWND window, bool accept);
// index 0xFFFFFFFF: the number of files; else the length of the name
// (copied into buffer when given).
QUORIN_API UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);
QUORIN_API bool DragQueryPoint(HDROP drop, TPoint* point);  // client coordinates; true in the client area
QUORIN_API void DragFinish(HDROP drop);

// ---------------------------------------------------------------------------
// Scroll bars of a window (WS_HSCROLL / WS_VSCROLL)

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
constexpr UINT ESB_ENABLE_BOTH = 0;
constexpr UINT ESB_DISABLE_BOTH = 3;

struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
// The position is kept within nMin .. nMax - max(nPage - 1, 0). Answers the
// new position. Showing or hiding a bar (a range that makes it needed or
// not) changes the window's style and frame.
QUORIN_API int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, bool redraw);
QUORIN_API bool GetScrollInfo(HWND window, int bar, SCROLLINFO* info);
QUORIN_API int SetScrollPos(HWND window, int bar, int position, bool redraw);
QUORIN_API int GetScrollPos(HWND window, int bar);
QUORIN_API bool SetScrollRange(HWND window, int bar, int minPos, int maxPos, bool redraw);
QUORIN_API bool GetScrollRange(HWND window, int bar, int* minPos, int* maxPos);
QUORIN_API bool ShowScrollBar(HWND window, int bar, bool show);
QUORIN_API bool EnableScrollBar(HWND window, UINT bar, UINT arrows);

// ---------------------------------------------------------------------------
// System colours, metrics, parameters, monitors, version

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_DESKTOP = COLOR_BACKGROUND;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;
constexpr int COLOR_ENDCOLORS = 30;

// The classic (standard grey) scheme: button face RGB(212, 208, 200),
// shadow RGB(128, 128, 128), highlight white, window white, window text
// black, selection RGB(10, 36, 106) ...
QUORIN_API COLORREF GetSysColor(int index);
// A stock brush of the colour (not to be deleted).
QUORIN_API HBRUSH GetSysColorBrush(int index);
// Changes colours and sends WM_SYSCOLORCHANGE to every top-level window.
QUORIN_API bool SetSysColors(int count, const int* indexes, const COLORREF* colors);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CXFIXEDFRAME = SM_CXDLGFRAME;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYFIXEDFRAME = SM_CYDLGFRAME;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CYKANJIWINDOW = 18;
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_DEBUG = 22;
constexpr int SM_SWAPBUTTON = 23;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CXSIZEFRAME = SM_CXFRAME;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CYSIZEFRAME = SM_CYFRAME;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXICONSPACING = 38;
constexpr int SM_CYICONSPACING = 39;
constexpr int SM_MENUDROPALIGNMENT = 40;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_CXSMSIZE = 52;
constexpr int SM_CYSMSIZE = 53;
constexpr int SM_CXMENUSIZE = 54;
constexpr int SM_CYMENUSIZE = 55;
constexpr int SM_CXMAXTRACK = 59;
constexpr int SM_CYMAXTRACK = 60;
constexpr int SM_CXMAXIMIZED = 61;
constexpr int SM_CYMAXIMIZED = 62;
constexpr int SM_CLEANBOOT = 67;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
constexpr int SM_CXMENUCHECK = 71;
constexpr int SM_CYMENUCHECK = 72;
constexpr int SM_MOUSEWHEELPRESENT = 75;
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;
constexpr int SM_CXFOCUSBORDER = 83;
constexpr int SM_CYFOCUSBORDER = 84;
constexpr int SM_REMOTESESSION = 0x1000;

// Classic values at 96 pixels per inch on a 1024 x 768 screen: scroll bars
// 16, caption 19 (18 + border), border 1, fixed frame 3, sizing frame 4,
// edge 2, icon 32, small icon 16 ... Unknown indexes answer 0.
QUORIN_API int GetSystemMetrics(int index);

constexpr UINT SPI_GETBORDER = 0x0005;
constexpr UINT SPI_GETKEYBOARDDELAY = 0x0016;
constexpr UINT SPI_GETKEYBOARDSPEED = 0x000A;
constexpr UINT SPI_GETDRAGFULLWINDOWS = 0x0026;
constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;
constexpr UINT SPI_GETICONTITLELOGFONT = 0x001F;
constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT SPI_GETHIGHCONTRAST = 0x0042;
constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
constexpr UINT SPI_GETMENUANIMATION = 0x1002;
constexpr UINT SPI_GETCOMBOBOXANIMATION = 0x1004;
constexpr UINT SPI_GETLISTBOXSMOOTHSCROLLING = 0x1006;
constexpr UINT SPI_GETGRADIENTCAPTIONS = 0x1008;
constexpr UINT SPI_GETKEYBOARDCUES = 0x100A;
constexpr UINT SPI_GETMENUUNDERLINES = SPI_GETKEYBOARDCUES;
constexpr UINT SPI_GETHOTTRACKING = 0x100E;
constexpr UINT SPI_GETMENUFADE = 0x1012;
constexpr UINT SPI_GETSELECTIONFADE = 0x1014;
constexpr UINT SPI_GETTOOLTIPANIMATION = 0x1016;
constexpr UINT SPI_GETFLATMENU = 0x1022;
constexpr UINT SPI_GETDROPSHADOW = 0x1024;
constexpr UINT SPI_GETFONTSMOOTHING = 0x004A;

// The 8-bit form (340 bytes with its five LOGFONTs).
struct NONCLIENTMETRICS {
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONT lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONT lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONT lfMenuFont;
    LOGFONT lfStatusFont;
    LOGFONT lfMessageFont;
};

// SPI_GETNONCLIENTMETRICS (caption font bold -11 "Tahoma", the others
// -11 "Tahoma"), SPI_GETWORKAREA (the screen less a 30-pixel task bar at the
// bottom), SPI_GETWHEELSCROLLLINES (3), SPI_GETKEYBOARDCUES (true: mnemonics
// always underlined) and the animation and effect switches (all false).
// Unknown actions answer false.
QUORIN_API bool SystemParametersInfo(UINT action, UINT param, void* data, UINT winIni);

constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;
struct MONITORINFO {
    DWORD cbSize;
    TRect rcMonitor;
    TRect rcWork;
    DWORD dwFlags;
};
// One monitor: the screen, with the work area of SPI_GETWORKAREA.
QUORIN_API HMONITOR MonitorFromPoint(TPoint point, DWORD flags);
QUORIN_API HMONITOR MonitorFromRect(const TRect* rect, DWORD flags);
QUORIN_API HMONITOR MonitorFromWindow(HWND window, DWORD flags);
QUORIN_API bool GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);

constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
struct OSVERSIONINFO {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};
// The NT family, version 5.1 build 2600 unless a test set another
// (WinHeadless.h).
QUORIN_API bool GetVersionEx(OSVERSIONINFO* info);
