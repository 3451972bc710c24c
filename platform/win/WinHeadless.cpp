// The test interface of the headless world: the loop, the clock, pictures
// and the reset.
#include <algorithm>
#include <cstring>

#include "WinGdiObjects.h"
#include "WinHeadless.h"
#include "WinUserWorld.h"

using namespace qwin_user;

namespace headless {

int PumpMessages(int maxMessages) { return Pump(maxMessages); }

void SetIdleHandler(IdleHandler handler, void* data) {
    World& w = W();
    w.Idle = handler;
    w.IdleData = data;
}

int StarvedWaits() { return W().Starved; }

// AdvanceTo takes an absolute time, so the step is added to the current clock.
void AdvanceClock(DWORD milliseconds, bool dispatch) { AdvanceTo(W().Clock + milliseconds, dispatch); }

DWORD Now() { return W().Clock; }

HBITMAP WindowSurface(HWND window) {
    Window* w = Lookup(window);
    // A child window gets nullptr here; its pixels are part of its top-level window's image.
    if (!w || !IsTop(w)) return nullptr;
    return w->Backing;
}

bool SaveWindowPng(HWND window, const std::string& path) {
    Window* w = Lookup(window);
    if (!w || w == W().Desktop) return false;
    Window* top = TopOf(w);
    // Painting can run window code that destroys windows, so the handles are kept and both
    // pointers are looked up again afterwards.
    const HWND h = w->Handle, th = top->Handle;
    // Painted also while hidden: the top-level window counts as shown.
    const bool forced = !(top->Style & WS_VISIBLE) || (top->Style & WS_MINIMIZE);
    if (forced) {
        top->ForcePaint = true;
        // A window that was hidden or minimised may hold outdated pixels, so all of it is marked
        // for painting.
        InvalidateAll(top);
    }
    PaintNow(top, true);
    top = Lookup(th);
    w = Lookup(h);
    if (!top || !w) return false;
    top->ForcePaint = false;
    qwin_gdi::GdiBitmap* b = qwin_gdi::LookupBitmap(top->Backing);
    if (!b) return false;
    const TPoint o = WindowOriginInTop(w);
    // A child 50 by 30 in size at (10, 20) within its top-level window gives the rectangle 10, 20,
    // 60, 50.
    const TRect part{o.X, o.Y, o.X + w->Rect.Width(), o.Y + w->Rect.Height()};
    return qwin_gdi::WriteBitmapPng(*b, part, false, path.c_str());
}

bool SaveBitmapPng(HBITMAP bitmap, const std::string& path, bool withAlpha) {
    qwin_gdi::GdiBitmap* b = qwin_gdi::LookupBitmap(bitmap);
    if (!b) return false;
    return qwin_gdi::WriteBitmapPng(*b, TRect{0, 0, b->Width, b->Height}, withAlpha, path.c_str());
}

bool SaveDCPng(HDC dc, const std::string& path) {
    qwin_gdi::GdiDC* d = qwin_gdi::LookupDC(dc);
    if (!d) return false;
    qwin_gdi::GdiBitmap* b = qwin_gdi::LookupBitmap(d->S.Bitmap);
    if (!b) return false;
    if (d->Memory) return qwin_gdi::WriteBitmapPng(*b, TRect{0, 0, b->Width, b->Height}, false, path.c_str());
    // The visible region is shifted by the context's origin into the coordinates of the window's
    // image, and its bounding box is what gets written.
    const TRect box = qwin_gdi::BoundsOf(qwin_gdi::OffsetRects(d->Vis, d->Origin.X, d->Origin.Y));
    return qwin_gdi::WriteBitmapPng(*b, box, false, path.c_str());
}

void ResetWorld() {
    World& w = W();
    // DestroyWindow changes the desktop's list of children, so the handles are copied before the
    // first one is destroyed.
    std::vector<HWND> tops;
    for (Window* t : w.Desktop->Children) tops.push_back(t->Handle);
    for (HWND t : tops) DestroyWindow(t);
    // Cleared only after the windows are gone, so that anything queued while they were being
    // destroyed is dropped as well.
    w.Posted.clear();
    w.Input.clear();
    w.QuitPending = false;
    w.Timers.clear();
    w.Hooks.clear();
    w.Focus = w.Active = w.Capture = nullptr;
    std::memset(w.Keys, 0, sizeof w.Keys);
    std::memset(w.AsyncKeys, 0, sizeof w.AsyncKeys);
    w.Cursor = TPoint{512, 384};
    w.MouseWindow = nullptr;
    w.MouseInClient = false;
    w.Trackers.clear();
    w.Clock = 10000;
    w.Idle = nullptr;
    w.IdleData = nullptr;
    w.Starved = 0;
    w.IdleAdvances = 0;
    w.LastDownWindow = nullptr;
    w.CaretWindow = nullptr;
    w.CaretHidden = 1;
    // EmptyClipboard works only on an open clipboard, and a test may have left it open or closed.
    if (!w.ClipboardOpen) OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    w.ClipboardOwner = nullptr;
    w.Themes = false;
    w.VersionMajor = 5;
    w.VersionMinor = 1;
    w.CurrentCursor = nullptr;
    ResetInputMethod();
    ResetSysColors();
}

}  // namespace headless
