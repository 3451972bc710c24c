// The window world inside qwin: windows, classes, the queue, timers, hooks,
// input state. One per process, created on first use.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WinGdiObjects.h"
#include "WinHeadless.h"
#include "WinUser.h"

namespace qwin_user {

using qwin_gdi::RectList;

struct WindowClass {
    std::string Name;
    std::string Key;  // upper-case name
    WNDCLASS Info{};
    HINSTANCE Instance = nullptr;
    ATOM Atom = 0;
    bool Registered = true;
};

struct ScrollBarState {
    SCROLLINFO Info{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
    UINT Arrows = ESB_ENABLE_BOTH;
};

struct Window {
    HWND Handle = nullptr;
    std::shared_ptr<WindowClass> Class;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    Window* Parent = nullptr;  // the desktop for top-level windows
    Window* Owner = nullptr;
    std::vector<Window*> Children;  // top of the order first
    TRect Rect;    // window rectangle, parent client coordinates (screen for top-level)
    TRect Client;  // client rectangle, same coordinates
    std::string Text;
    WNDPROC Proc = nullptr;
    intptr_t UserData = 0;
    intptr_t Id = 0;
    HINSTANCE Instance = nullptr;
    std::vector<uint8_t> Extra;
    std::vector<std::pair<std::string, HANDLE>> Props;
    RectList Update;  // client coordinates
    bool Erase = false;
    bool NcDirty = false;
    bool InternalPaint = false;
    std::optional<RectList> Region;  // window coordinates
    HBITMAP Backing = nullptr;       // top-level windows: their image
    bool Redraw = true;
    bool Destroying = false;
    bool MessageOnly = false;
    bool ForcePaint = false;
    bool NcActive = false;
    ScrollBarState Bars[2];
    TRect Normal;  // the restored rectangle while minimised or maximised
    bool AcceptFiles = false;
};

struct Timer {
    HWND Window = nullptr;
    uintptr_t Id = 0;
    UINT Interval = 10;
    TIMERPROC Proc = nullptr;
    DWORD Due = 0;
    bool Pending = false;
};

struct Hook {
    HHOOK Handle = nullptr;
    int Kind = 0;
    HOOKPROC Proc = nullptr;
    bool Removed = false;
};

// Input as queued by the test interface, turned into messages when taken.
struct RawInput {
    enum class Kind { Mouse, Wheel, Key, Char } What = Kind::Mouse;
    UINT Base = WM_MOUSEMOVE;  // WM_MOUSEMOVE, WM_LBUTTONDOWN ... (client form)
    TPoint Screen;
    WPARAM Keys = 0;  // MK_* at the time of the input
    int Vk = 0;
    bool Up = false;
    bool Repeat = false;
    bool Alt = false;
    bool Ctrl = false;
    uint32_t Char = 0;
    int Delta = 0;
    DWORD Time = 0;
    bool NoDoubleClick = false;
};

struct Tracker {
    HWND Window = nullptr;
    DWORD Flags = 0;
    DWORD HoverTime = 400;
    bool HoverArmed = false;
};

struct ClipboardItem {
    UINT Format = 0;
    HANDLE Data = nullptr;
};

struct World {
    std::map<uintptr_t, Window*> Windows;
    uintptr_t NextHandle = 0x100000;
    Window* Desktop = nullptr;
    std::vector<std::shared_ptr<WindowClass>> Classes;
    ATOM NextAtom = 0xC000;

    std::deque<MSG> Posted;
    std::deque<RawInput> Input;
    bool QuitPending = false;
    int QuitCode = 0;

    std::vector<Timer> Timers;
    uintptr_t NextTimerId = 0x7F00;
    std::vector<Hook> Hooks;
    uintptr_t NextHook = 0x30000;
    int HookDepth = 0;

    HWND Focus = nullptr;
    HWND Active = nullptr;
    HWND Capture = nullptr;
    BYTE Keys[256] = {};
    BYTE AsyncKeys[256] = {};
    TPoint Cursor{512, 384};
    HCURSOR CurrentCursor = nullptr;
    int CursorCount = 0;
    HWND MouseWindow = nullptr;
    bool MouseInClient = false;
    DWORD LastMoveTime = 0;
    std::vector<Tracker> Trackers;

    DWORD Clock = 10000;
    DWORD MessageTime = 0;
    TPoint MessagePos;
    headless::IdleHandler Idle = nullptr;
    void* IdleData = nullptr;
    int Starved = 0;
    int IdleAdvances = 0;
    int Beeps = 0;

    HWND LastDownWindow = nullptr;
    UINT LastDownMsg = 0;
    DWORD LastDownTime = 0;
    TPoint LastDownPt;

    HWND CaretWindow = nullptr;
    TPoint CaretPos;
    TSize CaretSize;
    int CaretHidden = 1;
    UINT CaretBlink = 530;

    std::vector<GetWindowDCRedirection> Redirections;
    std::map<std::string, UINT> RegisteredMessages;
    UINT NextMessage = 0xC000;
    std::map<std::string, UINT> ClipboardFormats;
    UINT NextFormat = 0xC000;
    std::vector<ClipboardItem> Clipboard;
    bool ClipboardOpen = false;
    HWND ClipboardOpener = nullptr;
    HWND ClipboardOwner = nullptr;

    bool Themes = false;
    DWORD VersionMajor = 5, VersionMinor = 1;
};

World& W();
Window* Lookup(HWND window);  // live windows and the desktop
bool IsTop(const Window* w);
Window* TopOf(Window* w);
bool IsDescendant(const Window* ancestor, const Window* w);
std::string Upper(const std::string& s);

// Geometry.
TPoint WindowOriginInTop(const Window* w);
TPoint ClientOriginInTop(const Window* w);
TPoint ClientOriginOnScreen(const Window* w);
TPoint WindowOriginOnScreen(const Window* w);
TRect FrameClient(const TRect& window, DWORD style, DWORD exStyle);
int CaptionHeight(DWORD style, DWORD exStyle);
int FrameWidth(DWORD style, DWORD exStyle);

// Visibility for painting: the window and its ancestors are shown.
bool PaintVisible(const Window* w);
RectList VisWindow(const Window* w);                       // top-level coordinates
RectList VisClient(const Window* w, bool clipChildren);    // top-level coordinates
RectList ShapeInParent(const Window* w);                   // window rectangle and region, parent client coordinates

// Messages.
LRESULT Send(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallHooks(int kind, int code, WPARAM wParam, LPARAM lParam);
bool HasHooks(int kind);
void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void RemoveMessagesFor(HWND window);
bool NeedsPaint(const Window* w);

// Painting helpers.
void InvalidateArea(Window* w, const RectList& clientRects, bool erase, bool children, bool frame);
void InvalidateAll(Window* w);
void PaintNow(Window* w, bool children);
void ResizeBacking(Window* top);
HDC MakeWindowDC(Window* w, bool windowArea, bool clipChildren, const RectList* intersectTop,
                 const RectList* excludeTop);
void DrawDefaultFrame(Window* w, HDC dc, bool active);
LRESULT DefaultHitTest(Window* w, TPoint screen);

// Input.
HWND HitTest(TPoint screen, LRESULT& hit);
void NoteMouse(HWND window, bool inClient);
void CheckHover();
void WindowGone(Window* w);  // focus, capture, caret, trackers, timers
void ActivateAfterHide(Window* w);
void Activate(Window* top, WPARAM how);

// Input method (WinImm.cpp): the default handling of WM_IME_COMPOSITION and
// WM_IME_CHAR, and the reset of every context.
bool DefaultImeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ResetInputMethod();
// The window procedure of the system dialog class (WinFolderBrowser.cpp).
LRESULT SystemDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Clock.
void AdvanceTo(DWORD target, bool dispatch);
int Pump(int maxMessages);

}  // namespace qwin_user
