// Windows and classes: creation and destruction, the tree and its order,
// styles and window data, texts, positions and sizes, regions.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "WinGdiObjects.h"
#include "WinUser.h"
#include "WinFolderBrowser.h"
#include "WinUserWorld.h"

using namespace qwin_user;
using qwin_gdi::CombineRects;
using qwin_gdi::OffsetRects;
using qwin_gdi::RectsOf;
using qwin_gdi::RegionOp;

namespace qwin_user {

// Builds the one world on first use. The initialiser works on its own pointers, because a call to
// W from inside it would re-enter the initialisation of the same static.
World& W() {
    static World* world = [] {
        auto* w = new World;
        auto* desktop = new Window;
        // The desktop takes the first handle and is an ordinary entry in Windows, so Lookup finds
        // it. It has no class, and functions that change windows turn it away explicitly.
        desktop->Handle = reinterpret_cast<HWND>(w->NextHandle);
        w->NextHandle += 4;
        desktop->Style = WS_VISIBLE | WS_CLIPCHILDREN;
        // The same 1024 by 768 that GetSystemMetrics reports; the two have to agree.
        desktop->Rect = desktop->Client = TRect{0, 0, 1024, 768};
        desktop->Text = "";
        w->Desktop = desktop;
        w->Windows[reinterpret_cast<uintptr_t>(desktop->Handle)] = desktop;
        // The system's dialog class, which the folder browser and the
        // class library's common dialogs make their windows of.
        auto dialog = std::make_shared<WindowClass>();
        dialog->Name = cSystemDialogClass;
        dialog->Key = Upper(cSystemDialogClass);
        dialog->Info.style = CS_DBLCLKS | CS_SAVEBITS;
        dialog->Info.lpfnWndProc = SystemDialogProc;
        // A class background may be a colour index plus one, the platform's convention that keeps
        // index 0 apart from a null brush.
        dialog->Info.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
        dialog->Atom = w->NextAtom++;
        w->Classes.push_back(dialog);
        return w;
    }();
    return *world;
}

// Turns a handle into its window, or null for a null or dead handle. Code that sends a message
// must look the handle up again before touching the window, since the handler may have deleted it.
// Windows in the middle of destruction are still found.
Window* Lookup(HWND window) {
    if (!window) return nullptr;
    World& w = W();
    auto it = w.Windows.find(reinterpret_cast<uintptr_t>(window));
    return it == w.Windows.end() ? nullptr : it->second;
}

// Top-level means a direct child of the desktop. The desktop itself and a window cut off from its
// parent are not.
bool IsTop(const Window* w) { return w && w->Parent == W().Desktop; }

Window* TopOf(Window* w) {
    while (w && w->Parent && w->Parent != W().Desktop) w = w->Parent;
    return w;
}

// A window counts as its own descendant here, unlike in IsChild. SetParent relies on that to
// refuse a window as its own parent.
bool IsDescendant(const Window* ancestor, const Window* w) {
    for (; w; w = w->Parent)
        if (w == ancestor) return true;
    return false;
}

std::string Upper(const std::string& s) {
    std::string u = s;
    // Goes through unsigned char because toupper is undefined for negative values, which
    // characters above 127 may have.
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Gives the client corner relative to the corner of the top-level window, the space its backing
// bitmap uses. A top-level window's Rect and Client are in screen coordinates, a child's are in
// its parent's client area. With a top window at 100 whose client starts at 104, and a child
// client at 10, the result is 4 + 10 = 14.
TPoint ClientOriginInTop(const Window* w) {
    if (!w || !w->Parent) return TPoint{};
    if (IsTop(w)) return TPoint{w->Client.Left - w->Rect.Left, w->Client.Top - w->Rect.Top};
    const TPoint p = ClientOriginInTop(w->Parent);
    return TPoint{p.X + w->Client.Left, p.Y + w->Client.Top};
}

TPoint WindowOriginInTop(const Window* w) {
    // A top-level window is the origin of its own space, so it gives (0, 0).
    if (!w || !w->Parent || IsTop(w)) return TPoint{};
    const TPoint p = ClientOriginInTop(w->Parent);
    return TPoint{p.X + w->Rect.Left, p.Y + w->Rect.Top};
}

TPoint ClientOriginOnScreen(const Window* w) {
    if (!w) return TPoint{};
    if (w == W().Desktop) return TPoint{};
    const Window* top = TopOf(const_cast<Window*>(w));
    const TPoint o = ClientOriginInTop(w);
    // Adds the top window's screen position to the offset inside it: a top window at 100 and an
    // offset of 14 give 114.
    return TPoint{top->Rect.Left + o.X, top->Rect.Top + o.Y};
}

TPoint WindowOriginOnScreen(const Window* w) {
    if (!w || w == W().Desktop) return TPoint{};
    const Window* top = TopOf(const_cast<Window*>(w));
    const TPoint o = WindowOriginInTop(w);
    return TPoint{top->Rect.Left + o.X, top->Rect.Top + o.Y};
}

// Picks one border, the sizing frame first, and then adds the edge styles to it. The order matters
// because WS_CAPTION contains both WS_BORDER and WS_DLGFRAME: a captioned window without a sizing
// frame gets 3, not 1. A sizing frame with a client edge is 4 + 2 = 6.
int FrameWidth(DWORD style, DWORD ex) {
    int b = 0;
    if (style & WS_THICKFRAME)
        b = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME))
        b = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        b = GetSystemMetrics(SM_CXBORDER);
    if (ex & WS_EX_CLIENTEDGE) b += GetSystemMetrics(SM_CXEDGE);
    if (ex & WS_EX_STATICEDGE) b += GetSystemMetrics(SM_CXBORDER);
    return b;
}

int CaptionHeight(DWORD style, DWORD ex) {
    // WS_CAPTION is made of two bits and both must be set; a plain WS_BORDER is no caption.
    if ((style & WS_CAPTION) != WS_CAPTION) return 0;
    return (ex & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
}

// Takes frame, caption and scroll bars off a window rectangle. A 200 by 100 window at (0, 0) with
// sizing frame and caption gives (4, 23, 196, 96), and a vertical bar moves the right edge to 180.
TRect FrameClient(const TRect& win, DWORD style, DWORD ex) {
    const int b = FrameWidth(style, ex);
    TRect c{win.Left + b, win.Top + b + CaptionHeight(style, ex), win.Right - b, win.Bottom - b};
    if (style & WS_VSCROLL) c.Right -= GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) c.Bottom -= GetSystemMetrics(SM_CYHSCROLL);
    // A window smaller than its frame gets an empty client area instead of a negative one.
    if (c.Right < c.Left) c.Right = c.Left;
    if (c.Bottom < c.Top) c.Bottom = c.Top;
    return c;
}

// Whether painting into the window can show: a hidden window anywhere up to the top rules it out.
// A chain that ends without reaching the desktop counts as not visible.
bool PaintVisible(const Window* w) {
    for (; w && w != W().Desktop; w = w->Parent) {
        if (IsTop(w)) {
            // ForcePaint overrides the top window's hidden, minimised and message-only states, but
            // hidden children below it have already returned false.
            if (w->ForcePaint) return true;
            return (w->Style & WS_VISIBLE) && !(w->Style & WS_MINIMIZE) && !w->MessageOnly;
        }
        if (!(w->Style & WS_VISIBLE)) return false;
    }
    return w == W().Desktop;
}

RectList ShapeInParent(const Window* w) {
    RectList r = RectsOf(w->Rect);
    // Region is stored relative to the window's own corner, so it is shifted to the window's place
    // in the parent before the cut.
    if (w->Region) r = CombineRects(r, OffsetRects(*w->Region, w->Rect.Left, w->Rect.Top), RegionOp::And);
    return r;
}

// The part of a window that may be painted, in coordinates of its top-level window. It works up
// the tree together with VisClient: each window is cut to the visible client area of its parent,
// which in turn is cut by its own parent.
RectList VisWindow(const Window* w) {
    if (!PaintVisible(w)) return {};
    if (IsTop(w)) {
        RectList r = RectsOf(TRect{0, 0, w->Rect.Width(), w->Rect.Height()});
        if (w->Region) r = CombineRects(r, *w->Region, RegionOp::And);
        return r;
    }
    const Window* p = w->Parent;
    const TPoint po = ClientOriginInTop(p);
    RectList r = OffsetRects(ShapeInParent(w), po.X, po.Y);
    // Children are not cut out here, because the window being computed is itself one of them and
    // would lose its own area.
    r = CombineRects(r, VisClient(p, false), RegionOp::And);
    if (w->Style & WS_CLIPSIBLINGS)
        for (const Window* s : p->Children) {
            // Children runs from front to back, so the siblings before this window cover it and
            // those after it don't.
            if (s == w) break;
            if (!(s->Style & WS_VISIBLE)) continue;
            r = CombineRects(r, OffsetRects(ShapeInParent(s), po.X, po.Y), RegionOp::Diff);
        }
    return r;
}

// The visible client area, in the same space as VisWindow. With clipChildren the visible children
// are cut out, so that painting the window leaves them alone.
RectList VisClient(const Window* w, bool clipChildren) {
    const TPoint o = ClientOriginInTop(w);
    RectList r = CombineRects(VisWindow(w), RectsOf(TRect{o.X, o.Y, o.X + w->Client.Width(), o.Y + w->Client.Height()}),
                              RegionOp::And);
    if (clipChildren)
        for (const Window* c : w->Children)
            if (c->Style & WS_VISIBLE) r = CombineRects(r, OffsetRects(ShapeInParent(c), o.X, o.Y), RegionOp::Diff);
    return r;
}

// Gives a top-level window a bitmap of its present size, keeping the old image and the same handle
// when it is resized.
void ResizeBacking(Window* top) {
    const int w = std::max(top->Rect.Width(), 0), h = std::max(top->Rect.Height(), 0);
    if (!top->Backing) {
        auto* b = new qwin_gdi::GdiBitmap;
        qwin_gdi::AllocateBitmap(*b, w, h, 32, true, false);
        // Sets the fourth byte of each 4-byte pixel to 0xFF, so new pixels start out opaque.
        for (size_t i = 3; i < b->Memory.size(); i += 4) b->Memory[i] = 0xFF;
        top->Backing = static_cast<HBITMAP>(qwin_gdi::RegisterObject(b, qwin_gdi::GdiKind::Bitmap));
        return;
    }
    qwin_gdi::GdiBitmap* b = qwin_gdi::LookupBitmap(top->Backing);
    if (!b || (b->Width == w && b->Height == h)) return;
    // The old image is copied aside because AllocateBitmap sets up the same object anew.
    qwin_gdi::GdiBitmap old = *b;
    qwin_gdi::AllocateBitmap(*b, w, h, 32, true, false);
    for (size_t i = 3; i < b->Memory.size(); i += 4) b->Memory[i] = 0xFF;
    // Only the overlap is kept. Going from 300 by 200 to 400 by 100 copies 100 rows of 300 * 4 =
    // 1200 bytes.
    for (int y = 0; y < std::min(h, old.Height); ++y)
        std::memcpy(b->Row(y), old.Row(y), static_cast<size_t>(std::min(w, old.Width)) * 4);
}

}  // namespace qwin_user

namespace {

// Looks a class up by atom or by name without regard to case. For a name, a class of the same
// instance wins; otherwise the first registered class of that name serves, which lets other
// instances use the system dialog class.
std::shared_ptr<WindowClass> FindClass(const char* name, HINSTANCE instance) {
    if (!name) return nullptr;
    World& w = W();
    std::string key;
    // A pointer value this small is not a string but an atom, and reading it as text would be an
    // invalid access. The instance is not considered for atoms.
    if (IS_INTRESOURCE(name)) {
        const ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        for (auto& c : w.Classes)
            if (c->Registered && c->Atom == atom) return c;
        return nullptr;
    }
    key = Upper(name);
    std::shared_ptr<WindowClass> global;
    for (auto& c : w.Classes) {
        if (!c->Registered || c->Key != key) continue;
        if (c->Instance == instance) return c;
        if (!global) global = c;
    }
    return global;
}

// Takes the window out of its parent's list but leaves Parent set. SetParent depends on this when
// it asks afterwards whether the window was top-level.
void Unlink(Window* w) {
    if (!w->Parent) return;
    auto& list = w->Parent->Children;
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

// Inserts at a place of the parent's order: top, bottom, or after a sibling.
void Link(Window* w, Window* parent, HWND after) {
    // Set before anything else because IsTop below reads it. The front of the list is the top of
    // the order and the back is the bottom.
    w->Parent = parent;
    auto& list = parent->Children;
    if (after == HWND_BOTTOM) {
        list.push_back(w);
        return;
    }
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST || !after) {
        // Topmost windows form the front part of the desktop's list. An ordinary window raised to
        // the top goes right behind them.
        if (IsTop(w) && !(w->ExStyle & WS_EX_TOPMOST)) {
            // Below the topmost windows.
            auto it = list.begin();
            while (it != list.end() && ((*it)->ExStyle & WS_EX_TOPMOST)) ++it;
            list.insert(it, w);
            return;
        }
        list.insert(list.begin(), w);
        return;
    }
    Window* a = Lookup(after);
    auto it = std::find(list.begin(), list.end(), a);
    // A window that is not a sibling can't serve as the place, so the front is used.
    if (it == list.end()) {
        list.insert(list.begin(), w);
        return;
    }
    list.insert(it + 1, w);
}

// Owned windows stay above their owner.
void RaiseOwned(Window* owner) {
    auto& list = W().Desktop->Children;
    // Collected first because the loop below changes the list. Only windows owned directly are
    // moved, not those owned by them in turn.
    std::vector<Window*> owned;
    for (Window* t : list)
        if (t->Owner == owner) owned.push_back(t);
    for (Window* o : owned) {
        list.erase(std::remove(list.begin(), list.end(), o), list.end());
        auto it = std::find(list.begin(), list.end(), owner);
        // Each one goes directly in front of the owner, so their own order is kept: A and then B
        // in front of the owner come out as A, B, owner.
        list.insert(it, o);
    }
}

// Destroys nothing; it lists the window and its descendants with each parent before its children.
// DestroyWindow walks the list forwards for WM_DESTROY and backwards for the rest.
void DestroyTree(Window* w, std::vector<Window*>& order) {
    order.push_back(w);
    for (Window* c : w->Children) DestroyTree(c, order);
}

}  // namespace

ATOM RegisterClass(const WNDCLASS& wc) {
    if (!wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName)) return 0;
    World& w = W();
    const std::string key = Upper(wc.lpszClassName);
    // The same name may be registered again by another instance, but not twice by one.
    for (auto& c : w.Classes)
        if (c->Registered && c->Key == key && c->Instance == wc.hInstance) return 0;
    auto cls = std::make_shared<WindowClass>();
    cls->Name = wc.lpszClassName;
    cls->Key = key;
    cls->Info = wc;
    // The strings belong to the caller and may vanish after the call, so the pointers are dropped.
    // Name and Key hold copies of the class name.
    cls->Info.lpszClassName = nullptr;
    cls->Info.lpszMenuName = nullptr;
    cls->Instance = wc.hInstance;
    cls->Atom = w.NextAtom++;
    w.Classes.push_back(cls);
    return cls->Atom;
}

bool UnregisterClass(const char* className, HINSTANCE instance) {
    auto cls = FindClass(className, instance);
    // FindClass may have fallen back on another instance's class, which this caller is not allowed
    // to remove.
    if (!cls || cls->Instance != instance) return false;
    for (auto& [h, win] : W().Windows)
        if (win->Class == cls) return false;  // still in use
    // Holders of the shared pointer can outlive the removal from the list, so the class is marked
    // as well.
    cls->Registered = false;
    auto& list = W().Classes;
    list.erase(std::remove(list.begin(), list.end(), cls), list.end());
    return true;
}

bool GetClassInfo(HINSTANCE instance, const char* className, WNDCLASS* windowClass) {
    auto cls = FindClass(className, instance);
    if (!cls) return false;
    if (windowClass) {
        *windowClass = cls->Info;
        // Points into the class's own string, so it is good only as long as the class exists. A
        // null windowClass turns the call into a test for existence.
        windowClass->lpszClassName = cls->Name.c_str();
    }
    return true;
}

int GetClassName(HWND window, char* name, int size) {
    Window* w = Lookup(window);
    if (!w || !name || size <= 0) return 0;
    // The desktop has no class object, so it answers with the platform's well-known name for the
    // desktop class.
    const std::string n = w->Class ? w->Class->Name : "#32769";
    const int k = std::min(static_cast<int>(n.size()), size - 1);
    std::memcpy(name, n.data(), static_cast<size_t>(k));
    name[k] = 0;
    return k;
}

uintptr_t GetClassLongPtr(HWND window, int index) {
    Window* w = Lookup(window);
    if (!w || !w->Class) return 0;
    const WNDCLASS& c = w->Class->Info;
    switch (index) {
    case GCL_HBRBACKGROUND: return reinterpret_cast<uintptr_t>(c.hbrBackground);
    case GCL_HCURSOR: return reinterpret_cast<uintptr_t>(c.hCursor);
    case GCL_HICON: return reinterpret_cast<uintptr_t>(c.hIcon);
    case GCL_WNDPROC: return reinterpret_cast<uintptr_t>(c.lpfnWndProc);
    case GCL_STYLE: return c.style;
    case GCL_CBWNDEXTRA: return static_cast<uintptr_t>(c.cbWndExtra);
    case GCL_CBCLSEXTRA: return static_cast<uintptr_t>(c.cbClsExtra);
    default: return 0;
    }
}

// Changes the class and thus what its windows share. A new GCL_WNDPROC reaches only windows made
// later, because CreateWindowEx copies the procedure into each window. The extra byte counts can
// be read but not changed.
uintptr_t SetClassLongPtr(HWND window, int index, intptr_t value) {
    Window* w = Lookup(window);
    if (!w || !w->Class) return 0;
    const uintptr_t old = GetClassLongPtr(window, index);
    WNDCLASS& c = w->Class->Info;
    switch (index) {
    case GCL_HBRBACKGROUND: c.hbrBackground = reinterpret_cast<HBRUSH>(value); break;
    case GCL_HCURSOR: c.hCursor = reinterpret_cast<HCURSOR>(value); break;
    case GCL_HICON: c.hIcon = reinterpret_cast<HICON>(value); break;
    case GCL_WNDPROC: c.lpfnWndProc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: c.style = static_cast<UINT>(value); break;
    default: return 0;
    }
    return old;
}

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    World& world = W();
    auto cls = FindClass(className, instance);
    if (!cls) return nullptr;
    Window* parentWin = nullptr;
    Window* owner = nullptr;
    bool messageOnly = false;
    // The parent argument has two meanings. For a child it is the real parent and must exist;
    // otherwise the window hangs under the desktop and the argument names its owner.
    if (style & WS_CHILD) {
        parentWin = Lookup(parent);
        if (!parentWin) return nullptr;
    } else {
        parentWin = world.Desktop;
        // A message-only window also sits in the desktop's list but is marked, so that EnumWindows
        // and PaintVisible can leave it out.
        if (parent == HWND_MESSAGE) {
            messageOnly = true;
        } else if (parent) {
            owner = Lookup(parent);
            if (!owner) return nullptr;
            // Owners are stored as top-level windows, so a child given as the owner stands for the
            // window it lives in.
            owner = TopOf(owner);
        }
        if (!(style & WS_POPUP)) style |= WS_CLIPSIBLINGS | WS_CAPTION;  // overlapped windows
    }
    // The default markers have to go before the rectangle is built, since they are huge values
    // that would overflow when added up.
    if (x == CW_USEDEFAULT) x = 0;
    if (y == CW_USEDEFAULT) y = 0;
    if (width == CW_USEDEFAULT) width = 400;
    if (height == CW_USEDEFAULT) height = 300;
    width = std::max(width, 0);
    height = std::max(height, 0);

    auto* w = new Window;
    w->Handle = reinterpret_cast<HWND>(world.NextHandle);
    world.NextHandle += 4;
    w->Class = cls;
    // Visibility is held back so that the ShowWindow call at the end sees a hidden window and goes
    // through the full showing, with its messages, painting and activation.
    w->Style = style & ~WS_VISIBLE;
    w->ExStyle = exStyle;
    w->Owner = owner;
    // A copy for this window, which GWL_WNDPROC can replace without touching the class.
    w->Proc = cls->Info.lpfnWndProc;
    w->Instance = instance;
    w->MessageOnly = messageOnly;
    // For a child the menu argument carries the control id, which GetDlgItem searches for.
    w->Id = (style & WS_CHILD) ? static_cast<intptr_t>(reinterpret_cast<uintptr_t>(menu)) : 0;
    w->Extra.assign(static_cast<size_t>(std::max(cls->Info.cbWndExtra, 0)), 0);
    w->AcceptFiles = (exStyle & WS_EX_ACCEPTFILES) != 0;
    w->Rect = TRect{x, y, x + width, y + height};
    w->Client = w->Rect;
    w->Normal = w->Rect;
    // Registered before the first message, because handlers will use the handle and Lookup must
    // find it.
    world.Windows[reinterpret_cast<uintptr_t>(w->Handle)] = w;
    // Children go to the back, so their list keeps the order of creation; top-level windows come
    // to the front.
    Link(w, parentWin, (style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP);
    // With a topmost owner, Link has just placed the new window behind it; this brings it back in
    // front.
    if (owner) RaiseOwned(owner);
    // Only top-level windows have a bitmap. It exists before the first message, so a handler can
    // already draw.
    if (IsTop(w)) ResizeBacking(w);

    const HWND h = w->Handle;
    CREATESTRUCT cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                    className, exStyle};
    if (IsTop(w) && (style & (WS_THICKFRAME | WS_CAPTION))) {
        MINMAXINFO mmi{};
        mmi.ptMaxSize = TPoint{GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
        mmi.ptMinTrackSize = TPoint{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        mmi.ptMaxTrackSize = TPoint{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
        Send(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        // Any message may lead the window procedure to destroy the window. After each Send the
        // handle is tested before w is used again, here and in the steps below.
        if (!Lookup(h)) return nullptr;
    }
    // A zero answer refuses the window: what has been set up is torn down and the caller gets
    // null.
    if (!Send(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!Lookup(h)) return nullptr;
    // Starts as the whole window rectangle, which the handler reduces to the client area. It stays
    // in the coordinates of Rect, as Client requires.
    TRect rc = w->Rect;
    Send(w, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&rc));
    if (!Lookup(h)) return nullptr;
    w->Client = rc;
    // Only -1 cancels creation at this stage; any other answer lets it go on.
    if (Send(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!Lookup(h)) return nullptr;
    // The procedure learns its first size and position only after WM_CREATE, so controls it made
    // there can be laid out now.
    Send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->Client.Width(), w->Client.Height()));
    if (!Lookup(h)) return nullptr;
    Send(w, WM_MOVE, 0, MAKELPARAM(w->Client.Left, w->Client.Top));
    if (!Lookup(h)) return nullptr;
    if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY))
        Send(parentWin, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<int>(w->Id)), reinterpret_cast<LPARAM>(h));
    if (!Lookup(h)) return nullptr;
    w->NcDirty = true;
    if (style & WS_MAXIMIZE) {
        // ShowWindow saves the normal rectangle only from a window that is neither maximised nor
        // minimised. Clearing the bit first lets it save the one to restore to.
        w->Style &= ~WS_MAXIMIZE;
        ShowWindow(h, SW_SHOWMAXIMIZED);
    } else if (style & WS_MINIMIZE) {
        w->Style &= ~WS_MINIMIZE;
        ShowWindow(h, SW_SHOWMINIMIZED);
    } else if (style & WS_VISIBLE) {
        ShowWindow(h, SW_SHOW);
    }
    // Showing runs handlers too, so the handle is returned only if the window survived.
    return Lookup(h) ? h : nullptr;
}

bool DestroyWindow(HWND window) {
    World& world = W();
    Window* w = Lookup(window);
    if (!w || w == world.Desktop) return false;
    // A handler may call this again for a window already on its way out. The outer call finishes
    // the work.
    if (w->Destroying) return true;
    const HWND h = w->Handle;
    // Owned windows go first.
    std::vector<HWND> owned;
    // Collected as handles, because each destruction changes the desktop's list. Owned windows may
    // not outlive the owner, as their Owner pointer would lead to freed memory.
    for (Window* t : world.Desktop->Children)
        if (t->Owner == w) owned.push_back(t->Handle);
    for (HWND o : owned) DestroyWindow(o);
    w = Lookup(h);
    if (!w) return true;
    if (w->Style & WS_VISIBLE) {
        // Hiding goes through SetWindowPos so that the parent is repainted underneath and the
        // activation moves on, while the window is still whole.
        SetWindowPos(h, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        w = Lookup(h);
        if (!w) return true;
    }
    std::vector<Window*> tree;
    DestroyTree(w, tree);
    // The whole tree is marked before any further message goes out. IsWindow then says false for
    // each of them, and a nested DestroyWindow returns at once.
    for (Window* t : tree) t->Destroying = true;
    std::vector<HWND> handles;
    for (Window* t : tree) handles.push_back(t->Handle);
    for (Window* t : tree) WindowGone(t);
    if (IsTop(w)) ActivateAfterHide(w);
    if ((w->Style & WS_CHILD) && !(w->ExStyle & WS_EX_NOPARENTNOTIFY) && w->Parent)
        Send(w->Parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<int>(w->Id)), reinterpret_cast<LPARAM>(h));
    // WM_DESTROY from the window down, WM_NCDESTROY from the deepest up.
    for (HWND t : handles)
        if (Window* tw = Lookup(t)) Send(tw, WM_DESTROY, 0, 0);
    // Backwards through the list means children before their parents.
    for (auto it = handles.rbegin(); it != handles.rend(); ++it)
        if (Window* tw = Lookup(*it)) Send(tw, WM_NCDESTROY, 0, 0);
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
        Window* tw = Lookup(*it);
        if (!tw) continue;
        // Called a second time because the destroy messages have run handlers since the first
        // call.
        WindowGone(tw);
        RemoveMessagesFor(*it);
        Unlink(tw);
        // Members of the tree have unlinked themselves by now. A child that a handler added after
        // the tree was listed would still be here, and must not keep a pointer to its deleted
        // parent.
        for (Window* c : tw->Children) c->Parent = nullptr;
        if (tw->Backing) qwin_gdi::UnregisterObject(tw->Backing);
        // Taken out of the map before the delete, so that Lookup can never return freed memory.
        world.Windows.erase(reinterpret_cast<uintptr_t>(*it));
        delete tw;
    }
    return true;
}

bool IsWindow(HWND window) {
    Window* w = Lookup(window);
    // A window being destroyed is already reported as gone, though Lookup still finds it for its
    // last messages.
    return w && !w->Destroying;
}

intptr_t GetWindowLongPtr(HWND window, int index) {
    Window* w = Lookup(window);
    if (!w) return 0;
    // Indexes from 0 are byte offsets into the class's extra window memory; the negative ones name
    // fields.
    if (index >= 0) {
        if (static_cast<size_t>(index) + sizeof(intptr_t) > w->Extra.size()) {
            // Where a pointer takes 8 bytes, a class with only 4 extra bytes still works: at index
            // 0, 0 + 8 is too much but 0 + 4 fits, so a 32-bit value is read and sign-extended. An
            // offset with less room gives 0.
            if (static_cast<size_t>(index) + sizeof(int32_t) > w->Extra.size()) return 0;
            int32_t v;
            std::memcpy(&v, w->Extra.data() + index, sizeof v);
            return v;
        }
        intptr_t v;
        // Copied byte by byte because an offset need not be aligned for the type.
        std::memcpy(&v, w->Extra.data() + index, sizeof v);
        return v;
    }
    switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<intptr_t>(w->Proc);
    case GWL_HINSTANCE: return reinterpret_cast<intptr_t>(w->Instance);
    // For a top-level window this is the owner, for a child the parent.
    case GWL_HWNDPARENT: return reinterpret_cast<intptr_t>(IsTop(w) ? (w->Owner ? w->Owner->Handle : nullptr)
                                                                     : (w->Parent ? w->Parent->Handle : nullptr));
    case GWL_ID: return w->Id;
    // Goes through LONG, so a style with the top bit set, such as WS_POPUP, comes back negative.
    case GWL_STYLE: return static_cast<intptr_t>(static_cast<LONG>(w->Style));
    case GWL_EXSTYLE: return static_cast<intptr_t>(static_cast<LONG>(w->ExStyle));
    case GWL_USERDATA: return w->UserData;
    default: return 0;
    }
}

intptr_t SetWindowLongPtr(HWND window, int index, intptr_t value) {
    Window* w = Lookup(window);
    if (!w || w == W().Desktop) return 0;
    const intptr_t old = GetWindowLongPtr(window, index);
    if (index >= 0) {
        // The same two widths as in GetWindowLongPtr. A write that fits neither is dropped, and
        // the old value returned is then 0.
        if (static_cast<size_t>(index) + sizeof(intptr_t) <= w->Extra.size())
            std::memcpy(w->Extra.data() + index, &value, sizeof value);
        else if (static_cast<size_t>(index) + sizeof(int32_t) <= w->Extra.size()) {
            const int32_t v = static_cast<int32_t>(value);
            std::memcpy(w->Extra.data() + index, &v, sizeof v);
        }
        return old;
    }
    switch (index) {
    case GWL_WNDPROC: w->Proc = reinterpret_cast<WNDPROC>(value); break;
    case GWL_HINSTANCE: w->Instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWL_HWNDPARENT:
        // Changes only the owner and only for top-level windows; the place in the tree belongs to
        // SetParent. A value that is no window clears the owner.
        if (IsTop(w)) {
            Window* o = Lookup(reinterpret_cast<HWND>(value));
            w->Owner = o ? TopOf(o) : nullptr;
            if (w->Owner) RaiseOwned(w->Owner);
        }
        break;
    case GWL_ID: w->Id = value; break;
    case GWL_USERDATA: w->UserData = value; break;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        const bool isStyle = index == GWL_STYLE;
        STYLESTRUCT ss{static_cast<DWORD>(isStyle ? w->Style : w->ExStyle), static_cast<DWORD>(value)};
        const HWND h = w->Handle;
        // The handler may alter styleNew, and what it leaves there is what gets stored.
        Send(w, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        w = Lookup(h);
        if (!w) return old;
        if (isStyle) {
            // Visibility is changed by showing, not here (but the bit follows).
            w->Style = ss.styleNew;
        } else {
            // The extended style also carries the drop permission, so AcceptFiles follows it and
            // matches what DragAcceptFiles would have set.
            w->ExStyle = ss.styleNew;
            w->AcceptFiles = (ss.styleNew & WS_EX_ACCEPTFILES) != 0;
        }
        // The client rectangle is not measured again here; after a change of border styles that
        // takes a SetWindowPos with SWP_FRAMECHANGED.
        Send(w, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        break;
    }
    default: return 0;
    }
    return old;
}

// Cuts the value to 32 bits, so pointers on a 64-bit system need the Ptr form.
LONG GetWindowLong(HWND window, int index) { return static_cast<LONG>(GetWindowLongPtr(window, index)); }
LONG SetWindowLong(HWND window, int index, LONG value) {
    // Styles are bit sets, so they are widened without a sign: WS_POPUP arrives as 0x80000000.
    // Other values keep their sign.
    if (index == GWL_STYLE || index == GWL_EXSTYLE)
        return static_cast<LONG>(SetWindowLongPtr(window, index, static_cast<intptr_t>(static_cast<DWORD>(value))));
    return static_cast<LONG>(SetWindowLongPtr(window, index, value));
}

bool SetProp(HWND window, const char* name, HANDLE data) {
    Window* w = Lookup(window);
    if (!w || !name) return false;
    // Names ignore case. An atom becomes "#" and its decimal number, so atom 5 and the text "#5"
    // are the same property. GetProp and RemoveProp must build the key in the same way.
    const std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name)) : Upper(name);
    for (auto& p : w->Props)
        if (p.first == key) {
            p.second = data;
            return true;
        }
    w->Props.emplace_back(key, data);
    return true;
}

HANDLE GetProp(HWND window, const char* name) {
    Window* w = Lookup(window);
    if (!w || !name) return nullptr;
    const std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name)) : Upper(name);
    for (auto& p : w->Props)
        if (p.first == key) return p.second;
    return nullptr;
}

// Gives the stored handle back and only forgets the entry; what the handle stands for is not
// freed.
HANDLE RemoveProp(HWND window, const char* name) {
    Window* w = Lookup(window);
    if (!w || !name) return nullptr;
    const std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name)) : Upper(name);
    for (auto it = w->Props.begin(); it != w->Props.end(); ++it)
        if (it->first == key) {
            HANDLE d = it->second;
            w->Props.erase(it);
            return d;
        }
    return nullptr;
}

bool SetWindowText(HWND window, const char* text) {
    // Goes through the window procedure, so a control can keep or refuse the text in its own way.
    // Null is sent as an empty text.
    return Lookup(window) && SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

int GetWindowText(HWND window, char* buffer, int size) {
    // The size includes the terminator, as WM_GETTEXT defines it.
    if (!Lookup(window) || !buffer || size <= 0) return 0;
    return static_cast<int>(SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND window) {
    if (!Lookup(window)) return 0;
    return static_cast<int>(SendMessage(window, WM_GETTEXTLENGTH, 0, 0));
}

HWND GetDesktopWindow() { return W().Desktop->Handle; }

HWND GetParent(HWND window) {
    Window* w = Lookup(window);
    if (!w || w == W().Desktop) return nullptr;
    // For a top-level window only a popup reports its owner. An owned overlapped window gives null
    // here, while GetWindow with GW_OWNER does find the owner.
    if (IsTop(w)) return (w->Style & WS_POPUP) && w->Owner ? w->Owner->Handle : nullptr;
    return w->Parent ? w->Parent->Handle : nullptr;
}

HWND SetParent(HWND window, HWND newParent) {
    Window* w = Lookup(window);
    if (!w || w == W().Desktop) return nullptr;
    // No new parent means the desktop, which makes the window top-level.
    Window* p = newParent ? Lookup(newParent) : W().Desktop;
    // Hanging a window under itself or its own descendant would close the tree into a ring, and
    // the walks up the parents would never end.
    if (!p || IsDescendant(w, p)) return nullptr;
    Window* old = w->Parent;
    const bool visible = (w->Style & WS_VISIBLE) != 0;
    // Hidden while it changes place, so that the old parent repaints the area it leaves and the
    // later show paints it in the new one.
    if (visible) ShowWindow(window, SW_HIDE);
    // Keep the window where it was on the screen relative to the new parent's
    // client origin, as the platform does for its coordinates.
    Unlink(w);
    // Still tells about the old place, because Unlink leaves Parent as it was. A former top-level
    // window gives up its bitmap, since a child is drawn as part of its top window.
    if (IsTop(w) && w->Backing) {
        qwin_gdi::UnregisterObject(w->Backing);
        w->Backing = nullptr;
    }
    Link(w, p, HWND_TOP);
    if (p == W().Desktop) {
        w->Owner = nullptr;
        // The opposite case: a window that becomes top-level needs a bitmap of its own.
        ResizeBacking(w);
    }
    // Shown without activation, so a change of parent doesn't take the focus of the active window.
    if (visible) ShowWindow(window, SW_SHOWNA);
    return old ? old->Handle : nullptr;
}

HWND GetAncestor(HWND window, UINT flags) {
    Window* w = Lookup(window);
    if (!w || w == W().Desktop) return nullptr;
    switch (flags) {
    case GA_PARENT: return w->Parent ? w->Parent->Handle : nullptr;
    case GA_ROOT: return TopOf(w)->Handle;
    // Climbs to the top window first and then along the owners. Owners are stored as top-level
    // windows, so no further climb through parents is needed between the steps.
    case GA_ROOTOWNER: {
        Window* t = TopOf(w);
        while (t->Owner) t = t->Owner;
        return t->Handle;
    }
    default: return nullptr;
    }
}

HWND GetWindow(HWND window, UINT command) {
    Window* w = Lookup(window);
    if (!w) return nullptr;
    // The front of the list, that is the child highest in the order.
    if (command == GW_CHILD) return w->Children.empty() ? nullptr : w->Children.front()->Handle;
    if (command == GW_OWNER) return IsTop(w) && w->Owner ? w->Owner->Handle : nullptr;
    if (!w->Parent) return nullptr;
    auto& list = w->Parent->Children;
    auto it = std::find(list.begin(), list.end(), w);
    switch (command) {
    case GW_HWNDFIRST: return list.front()->Handle;
    case GW_HWNDLAST: return list.back()->Handle;
    // Next is the one behind in the order and previous the one in front. At either end of the list
    // the answer is null.
    case GW_HWNDNEXT: return (it != list.end() && it + 1 != list.end()) ? (*(it + 1))->Handle : nullptr;
    case GW_HWNDPREV: return (it != list.begin() && it != list.end()) ? (*(it - 1))->Handle : nullptr;
    default: return nullptr;
    }
}

HWND GetTopWindow(HWND window) {
    // Null asks for the highest top-level window; an unknown handle gives null instead.
    Window* w = window ? Lookup(window) : W().Desktop;
    if (!w || w->Children.empty()) return nullptr;
    return w->Children.front()->Handle;
}

bool IsChild(HWND parent, HWND window) {
    Window* p = Lookup(parent);
    Window* w = Lookup(window);
    if (!p || !w || p == w) return false;
    // Begins at the parent, so a window is not its own child, and stops before the desktop, so
    // nothing counts as a child of the desktop.
    for (w = w->Parent; w && w != W().Desktop; w = w->Parent)
        if (w == p) return true;
    return false;
}

namespace {

// Lists all descendants, each child followed at once by its own children, from front to back.
void Collect(Window* w, std::vector<HWND>& out) {
    for (Window* c : w->Children) {
        out.push_back(c->Handle);
        Collect(c, out);
    }
}

}  // namespace

bool EnumWindows(WNDENUMPROC procedure, LPARAM data) {
    if (!procedure) return false;
    // The callback may create or destroy windows, so it runs over a copied list, and each handle
    // is checked again just before its turn. Windows created meanwhile are not visited.
    std::vector<HWND> list;
    for (Window* t : W().Desktop->Children)
        if (!t->MessageOnly) list.push_back(t->Handle);
    for (HWND h : list)
        if (Lookup(h) && !procedure(h, data)) return false;
    return true;
}

bool EnumChildWindows(HWND parent, WNDENUMPROC procedure, LPARAM data) {
    // A null parent stands for the desktop, so the walk then covers top-level windows and
    // everything inside them.
    Window* p = parent ? Lookup(parent) : W().Desktop;
    if (!p || !procedure) return false;
    std::vector<HWND> list;
    Collect(p, list);
    for (HWND h : list)
        if (Lookup(h) && !procedure(h, data)) return false;
    return true;
}

bool EnumThreadWindows(DWORD, WNDENUMPROC procedure, LPARAM data) { return EnumWindows(procedure, data); }

HWND FindWindow(const char* className, const char* windowName) {
    const std::string key = className && !IS_INTRESOURCE(className) ? Upper(className) : "";
    // Returns the first match from the front. A null class name or title matches anything; titles
    // are compared exactly, with case, against the stored text and not by asking the window.
    // Message-only windows are in this list too.
    for (Window* t : W().Desktop->Children) {
        if (className && (!t->Class || t->Class->Key != key)) continue;
        if (windowName && t->Text != windowName) continue;
        return t->Handle;
    }
    return nullptr;
}

// Looks at direct children only. If ids repeat, the one nearest the front is returned.
HWND GetDlgItem(HWND parent, int id) {
    Window* p = Lookup(parent);
    if (!p) return nullptr;
    for (Window* c : p->Children)
        if (c->Id == id) return c->Handle;
    return nullptr;
}

int GetDlgCtrlID(HWND window) {
    Window* w = Lookup(window);
    return w ? static_cast<int>(w->Id) : 0;
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) {
    if (!Lookup(window)) return 0;
    if (processId) *processId = GetCurrentProcessId();
    return GetCurrentThreadId();
}

DWORD GetCurrentThreadId() { return 1; }
DWORD GetCurrentProcessId() { return 1; }
bool IsWindowUnicode(HWND) { return false; }

// Asks for the visible bit on the window and its ancestors. A window covered by others, or with a
// minimised top window, still counts as visible.
bool IsWindowVisible(HWND window) {
    Window* w = Lookup(window);
    if (!w) return false;
    for (; w && w != W().Desktop; w = w->Parent)
        if (!(w->Style & WS_VISIBLE)) return false;
    return true;
}

bool IsWindowEnabled(HWND window) {
    Window* w = Lookup(window);
    return w && !(w->Style & WS_DISABLED);
}

// The result tells whether the window was disabled before, not whether the call worked: enabling a
// disabled window returns true, and so does disabling it again.
bool EnableWindow(HWND window, bool enable) {
    Window* w = Lookup(window);
    if (!w || w == W().Desktop) return false;
    const bool wasDisabled = (w->Style & WS_DISABLED) != 0;
    // Already in the wanted state, so no WM_ENABLE is sent.
    if (wasDisabled == !enable) return wasDisabled;
    World& world = W();
    if (!enable) {
        w->Style |= WS_DISABLED;
        // A disabled window must not keep the keyboard or the mouse. This also holds when a window
        // inside it has them, hence the test for descendants.
        if (Window* f = Lookup(world.Focus))
            if (IsDescendant(w, f)) SetFocus(nullptr);
        if (Window* c = Lookup(world.Capture))
            if (IsDescendant(w, c)) ReleaseCapture();
    } else {
        w->Style &= ~WS_DISABLED;
    }
    // Releasing the focus or capture can run handlers, so the window is looked up again.
    if (Window* again = Lookup(window)) Send(again, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool IsIconic(HWND window) {
    Window* w = Lookup(window);
    return w && (w->Style & WS_MINIMIZE);
}

bool IsZoomed(HWND window) {
    Window* w = Lookup(window);
    return w && (w->Style & WS_MAXIMIZE);
}

// Returns whether the window was visible before, not success. The style bits for minimised and
// maximised are changed here; the visible bit, the painting and the moves are left to
// SetWindowPos.
bool ShowWindow(HWND window, int command) {
    Window* w = Lookup(window);
    if (!w || w == W().Desktop) return false;
    const bool wasVisible = (w->Style & WS_VISIBLE) != 0;
    const bool top = IsTop(w);
    const HWND h = w->Handle;
    switch (command) {
    case SW_HIDE:
        if (!wasVisible) return false;
        Send(w, WM_SHOWWINDOW, 0, 0);
        if (!Lookup(h)) return true;
        SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: {
        // Only a window in its normal state has a rectangle worth going back to. Going from
        // maximised to minimised would otherwise store the maximised size as the normal one.
        if (!(w->Style & (WS_MINIMIZE | WS_MAXIMIZE))) w->Normal = w->Rect;
        w->Style = (w->Style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        if (!wasVisible) {
            Send(w, WM_SHOWWINDOW, 1, 0);
            if (!Lookup(h)) return false;
            SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // Size 0 goes with SIZE_MINIMIZED, while Rect keeps its value in this branch.
        if (Window* again = Lookup(h)) Send(again, WM_SIZE, SIZE_MINIMIZED, 0);
        if (top && W().Active == h) ActivateAfterHide(Lookup(h));
        return wasVisible;
    }
    case SW_SHOWMAXIMIZED: {
        if (!(w->Style & (WS_MINIMIZE | WS_MAXIMIZE))) w->Normal = w->Rect;
        w->Style = (w->Style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        MINMAXINFO mmi{};
        TRect work;
        SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
        const int b = FrameWidth(w->Style, w->ExStyle);
        // The frame is pushed outside the work area so that the client fills it. With a frame of 4
        // the window goes to (-4, -4) with a size of 1024 + 8 = 1032 by 738 + 8 = 746.
        mmi.ptMaxPosition = TPoint{work.Left - b, work.Top - b};
        mmi.ptMaxSize = TPoint{work.Width() + 2 * b, work.Height() + 2 * b};
        mmi.ptMinTrackSize = TPoint{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        mmi.ptMaxTrackSize = TPoint{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
        if (!top) {
            // A child is maximised inside its parent's client area instead of the screen.
            Window* p = w->Parent;
            mmi.ptMaxPosition = TPoint{-b, -b};
            mmi.ptMaxSize = TPoint{p->Client.Width() + 2 * b, p->Client.Height() + 2 * b};
        }
        // The handler may change the position and size, and SetWindowPos below uses what it left
        // in the structure.
        Send(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        if (!Lookup(h)) return wasVisible;
        if (!wasVisible) Send(w, WM_SHOWWINDOW, 1, 0);
        SetWindowPos(h, nullptr, mmi.ptMaxPosition.X, mmi.ptMaxPosition.Y, mmi.ptMaxSize.X, mmi.ptMaxSize.Y,
                     SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOZORDER);
        return wasVisible;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
        // Leaves the minimised or maximised state and returns to the saved rectangle. A window in
        // neither state falls through and is simply shown where it is.
        if (w->Style & (WS_MINIMIZE | WS_MAXIMIZE)) {
            w->Style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            if (!wasVisible) Send(w, WM_SHOWWINDOW, 1, 0);
            if (!Lookup(h)) return wasVisible;
            const TRect n = w->Normal;
            SetWindowPos(h, nullptr, n.Left, n.Top, n.Width(), n.Height(), SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOZORDER);
            return wasVisible;
        }
        [[fallthrough]];
    case SW_SHOW:
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE: {
        // Only top-level windows are activated, and SW_SHOWNA and SW_SHOWNOACTIVATE never do so.
        const bool activate = top && (command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE ||
                                      command == SW_SHOWDEFAULT);
        if (!wasVisible) {
            Send(w, WM_SHOWWINDOW, 1, 0);
            if (!Lookup(h)) return false;
            SetWindowPos(h, nullptr, 0, 0, 0, 0,
                         SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | (activate ? 0 : SWP_NOACTIVATE));
        } else if (activate && W().Active != h) {
            // SetWindowPos activates only on the change from hidden to visible, so a window that
            // is already showing has to be activated directly.
            SetActiveWindow(h);
        }
        return wasVisible;
    }
    default: return wasVisible;
    }
}

// The central path for moving, sizing, ordering, showing and hiding. It first lets the window
// adjust the request, then updates rectangles, order and visibility, then marks areas for
// repainting and settles activation, and last reports what really changed. Handlers can run at
// several of these steps, so w is fetched anew from h after them.
bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = Lookup(window);
    if (!w || w == W().Desktop) return false;
    const HWND h = w->Handle;
    WINDOWPOS wp{h, insertAfter, x, y, cx, cy, flags};
    // With SWP_NOMOVE or SWP_NOSIZE the arguments mean nothing, so the present values are filled
    // in. The handler then sees real numbers, and the code below can use wp without asking for the
    // flags.
    if (flags & SWP_NOMOVE) {
        wp.x = w->Rect.Left;
        wp.y = w->Rect.Top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = w->Rect.Width();
        wp.cy = w->Rect.Height();
    }
    const bool changingGeometry = !(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE) || (flags & SWP_FRAMECHANGED);
    if (!(flags & SWP_NOSENDCHANGING) && (changingGeometry || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) ||
                                          !(flags & SWP_NOZORDER))) {
        Send(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        w = Lookup(h);
        if (!w) return false;
    }
    // The handler may have changed the flags as well, so its version counts from here on. A new
    // position or size it wrote into wp takes effect even under SWP_NOMOVE or SWP_NOSIZE.
    flags = wp.flags;
    const TRect oldRect = w->Rect, oldClient = w->Client;
    // Negative sizes become 0, so a rectangle never has its right edge before its left.
    const TRect newRect{wp.x, wp.y, wp.x + std::max(wp.cx, 0), wp.y + std::max(wp.cy, 0)};
    const bool sized = newRect.Width() != oldRect.Width() || newRect.Height() != oldRect.Height();
    const bool moved = newRect.Left != oldRect.Left || newRect.Top != oldRect.Top;
    const bool wasVisible = (w->Style & WS_VISIBLE) != 0;
    // The area the window covered before, in the parent's client coordinates.
    const RectList oldShape = wasVisible ? ShapeInParent(w) : RectList{};
    // A new size or a changed frame needs the window procedure to work out the client area again.
    if (sized || (flags & SWP_FRAMECHANGED)) {
        NCCALCSIZE_PARAMS p{};
        // On entry the three rectangles are the new window, the old window and the old client
        // area; on return the first one holds the new client area.
        p.rgrc[0] = newRect;
        p.rgrc[1] = oldRect;
        p.rgrc[2] = oldClient;
        p.lppos = &wp;
        // Stored before the message, so a handler that asks for the window's rectangle gets the
        // new one.
        w->Rect = newRect;
        Send(w, WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&p));
        w = Lookup(h);
        if (!w) return false;
        w->Client = p.rgrc[0];
    } else if (moved) {
        // A mere move keeps the frame, so the client rectangle is shifted by the same distance and
        // no message is needed to measure it.
        const int dx = newRect.Left - oldRect.Left, dy = newRect.Top - oldRect.Top;
        w->Rect = newRect;
        w->Client = TRect{oldClient.Left + dx, oldClient.Top + dy, oldClient.Right + dx, oldClient.Bottom + dy};
    }
    if (!(flags & SWP_NOZORDER) && w->Parent) {
        HWND after = wp.hwndInsertAfter;
        // The topmost bit has to be right before Link runs, because Link reads it to choose
        // between the front and the place behind the topmost windows.
        if (after == HWND_TOPMOST) w->ExStyle |= WS_EX_TOPMOST;
        if (after == HWND_NOTOPMOST) w->ExStyle &= ~WS_EX_TOPMOST;
        // Being placed after itself means staying where it is.
        if (after != h) {
            Window* parent = w->Parent;
            Unlink(w);
            Link(w, parent, after);
            // The move left the owned windows where they were, so they are brought in front of the
            // window again.
            if (IsTop(w)) RaiseOwned(w);
        }
    }
    if (flags & SWP_SHOWWINDOW) w->Style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW) w->Style &= ~WS_VISIBLE;
    const bool nowVisible = (w->Style & WS_VISIBLE) != 0;
    // The bitmap has to match the new size before anything is painted into it.
    if (IsTop(w) && sized) ResizeBacking(w);
    // Repainting: the parent under the old place, the window in its new one.
    if (!(flags & SWP_NOREDRAW)) {
        const bool geometry = sized || moved || (flags & SWP_FRAMECHANGED);
        // Only children uncover something on their parent that must be painted again; a top-level
        // window has a bitmap of its own and leaves the desktop nothing to redraw.
        if (w->Parent && w->Parent != W().Desktop && wasVisible && (geometry || !nowVisible || !(flags & SWP_NOZORDER))) {
            Window* p = w->Parent;
            RectList area = oldShape;
            if (!nowVisible || geometry) InvalidateArea(p, area, true, true, false);
        }
        if (nowVisible) {
            // A top-level window keeps its image when it only moves.
            const bool repaint = IsTop(w) ? (sized || (flags & SWP_FRAMECHANGED) || !wasVisible)
                                          : (geometry || !wasVisible || !(flags & SWP_NOZORDER));
            if (repaint) InvalidateAll(w);
        }
    } else if (flags & SWP_FRAMECHANGED) {
        // Even without repainting, a changed frame is noted, so that the non-client area is not
        // left out of date.
        w->NcDirty = true;
    }
    // Activation of shown top-level windows.
    if (IsTop(w) && nowVisible && !wasVisible && !(flags & SWP_NOACTIVATE)) Activate(w, WA_ACTIVE);
    if (IsTop(w) && wasVisible && !nowVisible) {
        // The active window may just have been hidden, so another one gets its chance. That runs
        // handlers, and the window has to be looked up again.
        ActivateAfterHide(w);
        w = Lookup(h);
        if (!w) return true;
    }
    if (!nowVisible && wasVisible) {
        // The mouse is no longer over a hidden window.
        if (Window* mw = Lookup(W().MouseWindow))
            if (IsDescendant(w, mw)) NoteMouse(nullptr, false);
    }
    // Tells the window what happened and not what was asked for: the values come from the final
    // rectangles. A move to the place it already had is reported with SWP_NOMOVE.
    WINDOWPOS done = wp;
    done.x = w->Rect.Left;
    done.y = w->Rect.Top;
    done.cx = w->Rect.Width();
    done.cy = w->Rect.Height();
    if (w->Client.Width() == oldClient.Width() && w->Client.Height() == oldClient.Height())
        done.flags |= SWP_NOCLIENTSIZE;
    if (w->Client.Left == oldClient.Left && w->Client.Top == oldClient.Top) done.flags |= SWP_NOCLIENTMOVE;
    if (!sized) done.flags |= SWP_NOSIZE;
    if (!moved) done.flags |= SWP_NOMOVE;
    Send(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    return true;
}

bool MoveWindow(HWND window, int x, int y, int width, int height, bool repaint) {
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool BringWindowToTop(HWND window) {
    // SetWindowPos activates only windows it makes visible, so this changes the order of a visible
    // window and not the activation.
    return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Gives screen coordinates for children too, whose own Rect is relative to the parent.
bool GetWindowRect(HWND window, TRect* rect) {
    Window* w = Lookup(window);
    if (!w || !rect) return false;
    const TPoint o = WindowOriginOnScreen(w);
    *rect = TRect{o.X, o.Y, o.X + w->Rect.Width(), o.Y + w->Rect.Height()};
    return true;
}

bool GetClientRect(HWND window, TRect* rect) {
    Window* w = Lookup(window);
    if (!w || !rect) return false;
    *rect = TRect{0, 0, w->Client.Width(), w->Client.Height()};
    return true;
}

bool ClientToScreen(HWND window, TPoint* point) {
    Window* w = Lookup(window);
    if (!w || !point) return false;
    const TPoint o = ClientOriginOnScreen(w);
    point->X += o.X;
    point->Y += o.Y;
    return true;
}

bool ScreenToClient(HWND window, TPoint* point) {
    Window* w = Lookup(window);
    if (!w || !point) return false;
    const TPoint o = ClientOriginOnScreen(w);
    point->X -= o.X;
    point->Y -= o.Y;
    return true;
}

int MapWindowPoints(HWND from, HWND to, TPoint* points, UINT count) {
    // Null stands for the screen, whose origin is that of the desktop. An unknown handle makes the
    // call return 0 and leaves the points alone.
    Window* f = from ? Lookup(from) : W().Desktop;
    Window* t = to ? Lookup(to) : W().Desktop;
    if (!f || !t) return 0;
    const TPoint a = ClientOriginOnScreen(f), b = ClientOriginOnScreen(t);
    // The shift between both client origins: from (100, 50) to (30, 20) it is (70, 30), so the
    // point (5, 5) becomes (75, 35). The result packs both shifts into one value.
    const int dx = a.X - b.X, dy = a.Y - b.Y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].X += dx;
        points[i].Y += dy;
    }
    return static_cast<int>(MAKELPARAM(dx, dy));
}

// The reverse of FrameClient without scroll bars. A client area of 200 by 100 at (0, 0) with
// sizing frame and caption needs (-4, -23, 204, 104). The menu argument is ignored.
bool AdjustWindowRectEx(TRect* rect, DWORD style, bool, DWORD exStyle) {
    if (!rect) return false;
    const int b = FrameWidth(style, exStyle);
    *rect = TRect{rect->Left - b, rect->Top - b - CaptionHeight(style, exStyle), rect->Right + b, rect->Bottom + b};
    return true;
}

bool GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
    Window* w = Lookup(window);
    if (!w || !placement) return false;
    placement->flags = 0;
    // Minimised is tested first, then maximised, so a hidden window in one of these states reports
    // the state and not SW_HIDE.
    placement->showCmd = (w->Style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                         : (w->Style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                         : (w->Style & WS_VISIBLE)  ? SW_SHOWNORMAL
                                                    : SW_HIDE;
    placement->ptMinPosition = TPoint{-1, -1};
    placement->ptMaxPosition = TPoint{-1, -1};
    // In the normal state Rect is current while Normal may be old, so Normal is used only for a
    // minimised or maximised window.
    placement->rcNormalPosition = (w->Style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->Normal : w->Rect;
    return true;
}

bool SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement) {
    Window* w = Lookup(window);
    if (!w || !placement) return false;
    w->Normal = placement->rcNormalPosition;
    // A minimised or maximised window only remembers the rectangle and takes it when it is
    // restored.
    if (!(w->Style & (WS_MINIMIZE | WS_MAXIMIZE)))
        SetWindowPos(window, nullptr, w->Normal.Left, w->Normal.Top, w->Normal.Width(), w->Normal.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    // Shown after the move on purpose: if the command maximises the window, ShowWindow saves the
    // present Rect as the one to restore, and by now that is the rectangle given here.
    ShowWindow(window, static_cast<int>(placement->showCmd));
    return true;
}

// Sets the shape of a window; a null region gives it back its full rectangle. The region's
// rectangles are relative to the window's corner.
int SetWindowRgn(HWND window, HRGN region, bool redraw) {
    Window* w = Lookup(window);
    if (!w || w == W().Desktop) return 0;
    std::optional<RectList> rects;
    if (region) {
        qwin_gdi::GdiRegion* r = qwin_gdi::LookupRegion(region);
        if (!r) return 0;
        rects = r->Rects;
        // After this the caller's handle is no longer valid. The rectangles were copied on the
        // line before, so the window doesn't need it.
        qwin_gdi::UnregisterObject(region);  // the window owns it now
    }
    // Taken before the region changes, since the parent has to repaint what the old shape covered
    // and the new one may leave free.
    const RectList oldShape = ShapeInParent(w);
    w->Region = std::move(rects);
    if (redraw && (w->Style & WS_VISIBLE)) {
        if (w->Parent && w->Parent != W().Desktop) InvalidateArea(w->Parent, oldShape, true, true, false);
        InvalidateAll(w);
    }
    return 1;
}

int GetWindowRgn(HWND window, HRGN region) {
    Window* w = Lookup(window);
    qwin_gdi::GdiRegion* r = qwin_gdi::LookupRegion(region);
    // A window without a region reports ERROR and leaves the caller's region as it was.
    if (!w || !r || !w->Region) return ERROR;
    // Copies into the caller's region, so later changes to it don't affect the window.
    r->Rects = *w->Region;
    return qwin_gdi::Complexity(r->Rects);
}

HWND WindowFromPoint(TPoint point) {
    LRESULT hit;
    return HitTest(point, hit);
}

// The point is in the parent's client coordinates. Outside them the answer is null; inside, where
// no child fits, it is the parent itself. Only direct children are tested.
HWND ChildWindowFromPointEx(HWND parent, TPoint point, UINT flags) {
    Window* p = Lookup(parent);
    if (!p) return nullptr;
    if (!PtInRect(&p->Client, TPoint{point.X + p->Client.Left, point.Y + p->Client.Top}) && p != W().Desktop) {
        const TRect c{0, 0, p->Client.Width(), p->Client.Height()};
        if (!PtInRect(&c, point)) return nullptr;
    }
    // Front to back, so of overlapping children the upper one is found. The skip flags let the
    // search look through a child to what lies behind it.
    for (Window* c : p->Children) {
        if ((flags & CWP_SKIPINVISIBLE) && !(c->Style & WS_VISIBLE)) continue;
        if ((flags & CWP_SKIPDISABLED) && (c->Style & WS_DISABLED)) continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (c->ExStyle & WS_EX_TRANSPARENT)) continue;
        // Uses the shape and not the bare rectangle, so a point cut away by a window region falls
        // through to the next child.
        if (qwin_gdi::InRects(ShapeInParent(c), point.X, point.Y)) return c->Handle;
    }
    return p->Handle;
}

HWND ChildWindowFromPoint(HWND parent, TPoint point) { return ChildWindowFromPointEx(parent, point, CWP_ALL); }

HWND RealChildWindowFromPoint(HWND parent, TPoint point) {
    return ChildWindowFromPointEx(parent, point, CWP_SKIPINVISIBLE);
}
