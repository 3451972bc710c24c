// Invalidation, WM_PAINT, window device contexts and scrolling.
#include <algorithm>
#include <cstring>

#include "WinGdiObjects.h"
#include "WinUser.h"
#include "WinUserWorld.h"

using namespace qwin_user;
using qwin_gdi::BoundsOf;
using qwin_gdi::CombineRects;
using qwin_gdi::OffsetRects;
using qwin_gdi::RectsOf;
using qwin_gdi::RegionOp;

namespace qwin_user {

// The rectangles are in the client coordinates of w. They are clipped to the client area, merged
// into Update, then handed down to the visible children they touch. With Redraw off the function
// returns before the child loop, so the whole subtree stays unmarked.
void InvalidateArea(Window* w, const RectList& clientRects, bool erase, bool children, bool frame) {
    if (!w || !w->Redraw) return;
    const RectList area = CombineRects(clientRects, RectsOf(TRect{0, 0, w->Client.Width(), w->Client.Height()}),
                                       RegionOp::And);
    if (!area.empty()) {
        w->Update = CombineRects(w->Update, area, RegionOp::Or);
        // The erase request is sticky: a later call without erase leaves an earlier request in
        // place until painting or validation clears it.
        if (erase) w->Erase = true;
    }
    if (!children) return;
    for (Window* c : w->Children) {
        if (!(c->Style & WS_VISIBLE)) continue;
        const RectList over = CombineRects(clientRects, ShapeInParent(c), RegionOp::And);
        if (over.empty()) continue;
        // A client area as large as the window means there is no frame, so the test for a touched
        // frame is skipped unless the caller asks for frames.
        if (frame || c->Client.Width() != c->Rect.Width() || c->Client.Height() != c->Rect.Height()) {
            // The part of the child's frame under the area.
            const RectList clientPart = RectsOf(TRect{c->Client.Left, c->Client.Top, c->Client.Right, c->Client.Bottom});
            if (!CombineRects(over, clientPart, RegionOp::Diff).empty()) c->NcDirty = true;
        }
        // A child's Client rectangle lies in its parent's client coordinates, so subtracting its
        // corner gives the child's own. With Client at (10, 20), an overlap starting at (15, 25)
        // becomes (5, 5). The descent ends at a child with WS_CLIPCHILDREN unless frame is set.
        InvalidateArea(c, OffsetRects(over, -c->Client.Left, -c->Client.Top), erase,
                       !(c->Style & WS_CLIPCHILDREN) || frame, frame);
    }
}

void InvalidateAll(Window* w) {
    if (!w || !w->Redraw) return;
    w->NcDirty = true;
    InvalidateArea(w, RectsOf(TRect{0, 0, w->Client.Width(), w->Client.Height()}), true, true, true);
}

// Paints synchronously what is pending. The handlers it calls can destroy windows, so the handle
// is kept and looked up again after each message.
void PaintNow(Window* w, bool children) {
    if (!w) return;
    const HWND h = w->Handle;
    if (PaintVisible(w) && w != W().Desktop) {
        // Only a dirty frame on its own is painted here. When client painting is also due,
        // WM_PAINT is sent instead and BeginPaint deals with the frame.
        if (w->NcDirty && w->Update.empty() && !w->InternalPaint) {
            w->NcDirty = false;
            Send(w, WM_NCPAINT, 1, 0);
        } else if (!w->Update.empty() || w->InternalPaint) {
            MSG m{h, WM_PAINT, 0, 0, W().Clock, W().Cursor};
            DispatchMessage(&m);
        }
    }
    w = Lookup(h);
    if (!w || !children) return;
    // Handles are copied first because painting one child can change the Children list. A child
    // destroyed meanwhile should fail its lookup, and PaintNow ignores null.
    std::vector<HWND> kids;
    for (Window* c : w->Children) kids.push_back(c->Handle);
    for (HWND k : kids) PaintNow(Lookup(k), true);
}

// Visibility is worked out in the coordinates of the top-level window, since drawing goes to that
// window's Backing bitmap. The two optional regions must be in the same coordinates. The caller
// gives the context back through ReleaseDC.
HDC MakeWindowDC(Window* w, bool windowArea, bool clipChildren, const RectList* intersectTop,
                 const RectList* excludeTop) {
    Window* top = TopOf(w);
    const TPoint origin = windowArea ? WindowOriginInTop(w) : ClientOriginInTop(w);
    RectList vis = windowArea ? VisWindow(w) : VisClient(w, clipChildren);
    // VisWindow takes no clipping flag, so the children are cut out here. Their shapes are
    // relative to the client area, hence the client origin even for a whole-window context.
    if (windowArea && clipChildren) {
        const TPoint co = ClientOriginInTop(w);
        for (const Window* c : w->Children)
            if (c->Style & WS_VISIBLE) vis = CombineRects(vis, OffsetRects(ShapeInParent(c), co.X, co.Y), RegionOp::Diff);
    }
    if (intersectTop) vis = CombineRects(vis, *intersectTop, RegionOp::And);
    if (excludeTop) vis = CombineRects(vis, *excludeTop, RegionOp::Diff);
    auto* dc = new qwin_gdi::GdiDC;
    qwin_gdi::InitialiseDCState(dc);
    dc->Memory = false;
    dc->Window = w->Handle;
    dc->WindowDC = windowArea;
    dc->S.Bitmap = top->Backing;
    dc->Origin = origin;
    // Vis is stored relative to the context's own origin: with an origin of (8, 30), a visible
    // rectangle starting at (8, 30) is kept as (0, 0).
    dc->Vis = OffsetRects(vis, -origin.X, -origin.Y);
    dc->ScreenOrigin = TPoint{top->Rect.Left + origin.X, top->Rect.Top + origin.Y};
    return qwin_gdi::RegisterDC(dc);
}

}  // namespace qwin_user

bool InvalidateRect(HWND window, const TRect* rect, bool erase) {
    if (!window) {
        // Each top-level window reads the same rectangle in its own client coordinates.
        // Invalidation only sets marks and sends no messages, so the live list can be walked
        // directly.
        for (Window* t : W().Desktop->Children) InvalidateRect(t->Handle, rect, erase);
        return true;
    }
    Window* w = Lookup(window);
    if (!w) return false;
    const RectList area = rect ? RectsOf(*rect) : RectsOf(TRect{0, 0, w->Client.Width(), w->Client.Height()});
    InvalidateArea(w, area, erase, !(w->Style & WS_CLIPCHILDREN), false);
    return true;
}

bool InvalidateRgn(HWND window, HRGN region, bool erase) {
    Window* w = Lookup(window);
    if (!w) return false;
    if (!region) return InvalidateRect(window, nullptr, erase);
    qwin_gdi::GdiRegion* r = qwin_gdi::LookupRegion(region);
    if (!r) return false;
    InvalidateArea(w, r->Rects, erase, !(w->Style & WS_CLIPCHILDREN), false);
    return true;
}

bool ValidateRect(HWND window, const TRect* rect) {
    Window* w = Lookup(window);
    if (!w) return false;
    // Without a rectangle everything pending is dropped, including an internal paint request.
    // Validating a rectangle leaves InternalPaint alone.
    if (!rect) {
        w->Update.clear();
        w->Erase = false;
        w->InternalPaint = false;
        return true;
    }
    w->Update = CombineRects(w->Update, RectsOf(*rect), RegionOp::Diff);
    if (w->Update.empty()) w->Erase = false;
    return true;
}

bool ValidateRgn(HWND window, HRGN region) {
    Window* w = Lookup(window);
    if (!w) return false;
    if (!region) return ValidateRect(window, nullptr);
    qwin_gdi::GdiRegion* r = qwin_gdi::LookupRegion(region);
    if (!r) return false;
    w->Update = CombineRects(w->Update, r->Rects, RegionOp::Diff);
    if (w->Update.empty()) w->Erase = false;
    return true;
}

namespace {

// Children are visited even when the area does not reach them, because noFrame and noErase apply
// to the whole subtree. An empty area removes nothing from Update.
void ValidateTree(Window* w, const RectList& area, bool children, bool noFrame, bool noErase) {
    w->Update = CombineRects(w->Update, area, RegionOp::Diff);
    if (w->Update.empty()) w->Erase = false;
    if (noFrame) w->NcDirty = false;
    if (noErase) w->Erase = false;
    if (!children) return;
    for (Window* c : w->Children)
        ValidateTree(c, OffsetRects(CombineRects(area, ShapeInParent(c), RegionOp::And), -c->Client.Left, -c->Client.Top),
                     true, noFrame, noErase);
}

}  // namespace

bool RedrawWindow(HWND window, const TRect* rect, HRGN region, UINT flags) {
    if (!window) {
        // RDW_UPDATENOW can run window procedures that create or destroy windows, so the handles
        // are copied before the loop.
        std::vector<HWND> tops;
        for (Window* t : W().Desktop->Children) tops.push_back(t->Handle);
        for (HWND t : tops) RedrawWindow(t, rect, region, flags);
        return true;
    }
    Window* w = Lookup(window);
    if (!w) return false;
    RectList area;
    if (region) {
        qwin_gdi::GdiRegion* r = qwin_gdi::LookupRegion(region);
        if (!r) return false;
        area = r->Rects;
    } else if (rect) {
        area = RectsOf(*rect);
    } else {
        area = RectsOf(TRect{0, 0, w->Client.Width(), w->Client.Height()});
    }
    // RDW_ALLCHILDREN wins over RDW_NOCHILDREN, and the window's WS_CLIPCHILDREN style decides
    // only when neither is given.
    const bool children =
        (flags & RDW_ALLCHILDREN) ? true : (flags & RDW_NOCHILDREN) ? false : !(w->Style & WS_CLIPCHILDREN);
    if (flags & RDW_INVALIDATE) {
        // InvalidateArea marks frames of children only, so the window's own frame is marked here.
        if (flags & RDW_FRAME) w->NcDirty = true;
        InvalidateArea(w, area, (flags & RDW_ERASE) != 0, children, (flags & RDW_FRAME) != 0);
    }
    // The flags are applied in a fixed order: invalidate, internal paint, validate, paint. When
    // opposites are combined the later step wins, and painting comes last so that it sees the
    // final state.
    if (flags & RDW_INTERNALPAINT) w->InternalPaint = true;
    if (flags & RDW_NOINTERNALPAINT) w->InternalPaint = false;
    if (flags & RDW_VALIDATE) ValidateTree(w, area, children, (flags & RDW_NOFRAME) != 0, (flags & RDW_NOERASE) != 0);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) PaintNow(w, !(flags & RDW_NOCHILDREN));
    return true;
}

bool UpdateWindow(HWND window) {
    Window* w = Lookup(window);
    if (!w) return false;
    PaintNow(w, false);
    return true;
}

bool GetUpdateRect(HWND window, TRect* rect, bool) {
    Window* w = Lookup(window);
    if (!w) return false;
    if (rect) *rect = BoundsOf(w->Update);
    return !w->Update.empty();
}

int GetUpdateRgn(HWND window, HRGN region, bool) {
    Window* w = Lookup(window);
    qwin_gdi::GdiRegion* r = qwin_gdi::LookupRegion(region);
    if (!w || !r) return ERROR;
    r->Rects = w->Update;
    return qwin_gdi::Complexity(r->Rects);
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    Window* w = Lookup(window);
    if (!w || !paint) return nullptr;
    *paint = PAINTSTRUCT{};
    // The frame is painted before the client area. Its handler may destroy the window, hence the
    // second lookup.
    if (w->NcDirty) {
        w->NcDirty = false;
        Send(w, WM_NCPAINT, 1, 0);
        w = Lookup(window);
        if (!w) return nullptr;
    }
    // The pending state is copied and cleared before WM_ERASEBKGND goes out, so anything
    // invalidated by that handler stays pending for the next paint.
    const RectList update = w->Update;
    const bool erase = w->Erase;
    w->Update.clear();
    w->Erase = false;
    w->InternalPaint = false;
    World& world = W();
    // The caret is hidden while the window is drawn, and EndPaint shows it again, so the two calls
    // must be paired.
    if (world.CaretWindow == window) HideCaret(window);
    const TPoint co = ClientOriginInTop(w);
    const RectList updateTop = OffsetRects(update, co.X, co.Y);
    // The context is limited to the update region. After a purely internal paint request that
    // region is empty, and so is the visible area.
    HDC dc = MakeWindowDC(w, false, (w->Style & WS_CLIPCHILDREN) != 0, &updateTop, nullptr);
    paint->hdc = dc;
    paint->rcPaint = BoundsOf(update);
    paint->fErase = false;
    // A zero result means the handler did not erase the background, so fErase tells the caller to
    // do it.
    if (erase) paint->fErase = Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
    return dc;
}

bool EndPaint(HWND window, const PAINTSTRUCT* paint) {
    if (!paint) return false;
    ReleaseDC(window, paint->hdc);
    if (W().CaretWindow == window) ShowCaret(window);
    return true;
}

// Switching redraw back on marks nothing. Areas skipped by InvalidateArea in the meantime must be
// invalidated again by the caller.
bool SetRedraw(HWND window, bool redraw) {
    Window* w = Lookup(window);
    if (!w) return false;
    w->Redraw = redraw;
    return true;
}

HDC GetDCEx(HWND window, HRGN region, DWORD flags) {
    if (!window) {
        auto* dc = new qwin_gdi::GdiDC;
        qwin_gdi::InitialiseDCState(dc);
        dc->Memory = false;
        dc->S.Bitmap = nullptr;
        dc->Vis = RectsOf(TRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
        return qwin_gdi::RegisterDC(dc);
    }
    Window* w = Lookup(window);
    if (!w) return nullptr;
    if (w == W().Desktop) return GetDCEx(nullptr, region, flags);
    const bool windowArea = (flags & DCX_WINDOW) != 0;
    const bool clipChildren = (flags & DCX_CLIPCHILDREN) || (w->Style & WS_CLIPCHILDREN);
    RectList area;
    const RectList* intersect = nullptr;
    const RectList* exclude = nullptr;
    // The value 1 is what WM_NCPAINT carries here for the whole window. It is no real region
    // handle, so it counts as no region.
    qwin_gdi::GdiRegion* r = region && reinterpret_cast<uintptr_t>(region) != 1 ? qwin_gdi::LookupRegion(region) : nullptr;
    if (r && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
        // Screen coordinates to top-level window coordinates.
        Window* top = TopOf(w);
        // With the top-level window at 100 on the screen, a region edge at 130 becomes 30.
        area = OffsetRects(r->Rects, -top->Rect.Left, -top->Rect.Top);
        if (flags & DCX_INTERSECTRGN) intersect = &area;
        else exclude = &area;
    }
    return MakeWindowDC(w, windowArea, windowArea ? false : clipChildren, intersect, exclude);
}

HDC GetDC(HWND window) { return GetDCEx(window, nullptr, 0); }

HDC GetWindowDC(HWND window) {
    World& w = W();
    // Hooks are tried newest first, and the first context returned wins. Iterating over a copy
    // lets a hook add or remove redirections while it runs.
    const auto redirections = w.Redirections;
    for (auto it = redirections.rbegin(); it != redirections.rend(); ++it)
        if (HDC dc = (*it)(window)) return dc;
    if (window && !Lookup(window)) return nullptr;
    return GetDCEx(window, nullptr, DCX_WINDOW);
}

void AddGetWindowDCRedirection(GetWindowDCRedirection redirection) {
    if (redirection) W().Redirections.push_back(redirection);
}

void RemoveGetWindowDCRedirection(GetWindowDCRedirection redirection) {
    auto& list = W().Redirections;
    // Removes each registration of the function, even if it was added more than once.
    list.erase(std::remove(list.begin(), list.end(), redirection), list.end());
}

int ReleaseDC(HWND, HDC dc) {
    qwin_gdi::GdiDC* d = qwin_gdi::LookupDC(dc);
    if (!d) return 0;
    if (d->Memory) return 1;  // a context of the caller's (a redirection): left alone
    qwin_gdi::UnregisterDC(dc);
    return 1;
}

HWND WindowFromDC(HDC dc) {
    qwin_gdi::GdiDC* d = qwin_gdi::LookupDC(dc);
    return d ? d->Window : nullptr;
}

// Shifts the pixels inside the scroll area, then reports and optionally invalidates the part left
// without valid content. The result is the complexity of that part, or ERROR for an unknown
// window.
int ScrollWindowEx(HWND window, int dx, int dy, const TRect* scroll, const TRect* clip, HRGN update,
                   TRect* updateRect, UINT flags) {
    Window* w = Lookup(window);
    if (!w) return ERROR;
    const TRect client{0, 0, w->Client.Width(), w->Client.Height()};
    TRect area = scroll ? *scroll : client;
    TRect c = clip ? *clip : client;
    IntersectRect(&c, &c, &client);
    // Move the pixels inside the area, then mark what was uncovered.
    HDC dc = GetDCEx(window, nullptr, DCX_CLIPCHILDREN);
    TRect moved{area.Left + dx, area.Top + dy, area.Right + dx, area.Bottom + dy};
    TRect dest;
    IntersectRect(&dest, &moved, &c);
    // The target is held inside both the clip and the scroll area. In a 100 by 80 client scrolled
    // by dy = -10, dest is (0, 0)-(100, 70), copied from top 10, and the exposed strip is (0,
    // 70)-(100, 80). A shift larger than the area leaves dest empty and exposes everything.
    IntersectRect(&dest, &dest, &area);
    if (!IsRectEmpty(&dest)) BitBlt(dc, dest.Left, dest.Top, dest.Width(), dest.Height(), dc, dest.Left - dx, dest.Top - dy, SRCCOPY);
    ReleaseDC(window, dc);
    RectList exposed = CombineRects(CombineRects(RectsOf(area), RectsOf(c), RegionOp::And), RectsOf(dest), RegionOp::Diff);
    if (flags & SW_SCROLLCHILDREN) {
        for (Window* ch : w->Children) {
            if (!scroll || (ch->Rect.Left >= area.Left && ch->Rect.Top >= area.Top)) {
                // Rect and Client move by the same amount, which keeps the child's frame width
                // unchanged.
                ch->Rect = TRect{ch->Rect.Left + dx, ch->Rect.Top + dy, ch->Rect.Right + dx, ch->Rect.Bottom + dy};
                ch->Client = TRect{ch->Client.Left + dx, ch->Client.Top + dy, ch->Client.Right + dx, ch->Client.Bottom + dy};
                InvalidateAll(ch);
            }
        }
    }
    if (qwin_gdi::GdiRegion* r = qwin_gdi::LookupRegion(update)) r->Rects = exposed;
    if (updateRect) *updateRect = BoundsOf(exposed);
    // Either flag marks the exposed part, but only SW_ERASE also requests background erasing.
    if (flags & (SW_INVALIDATE | SW_ERASE)) InvalidateArea(w, exposed, (flags & SW_ERASE) != 0, true, false);
    return qwin_gdi::Complexity(exposed);
}

bool ScrollWindow(HWND window, int dx, int dy, const TRect* scroll, const TRect* clip) {
    // Children move along only when the whole client area scrolls, that is, when no scroll
    // rectangle is given.
    return ScrollWindowEx(window, dx, dy, scroll, clip, nullptr, nullptr,
                          SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN)) != ERROR;
}

// The window draws itself into dc while handling WM_PRINT. True means only that both handles were
// valid, as the message result is ignored.
bool PrintWindow(HWND window, HDC dc, UINT flags) {
    if (!Lookup(window) || !qwin_gdi::LookupDC(dc)) return false;
    LPARAM f = PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN | PRF_OWNED;
    if (!(flags & PW_CLIENTONLY)) f |= PRF_NONCLIENT;
    SendMessage(window, WM_PRINT, reinterpret_cast<WPARAM>(dc), f);
    return true;
}
