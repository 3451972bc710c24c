// The default window procedure: texts, frames (the classic look), hit
// testing, activation, cursors, system commands, printing.
#include <algorithm>
#include <cstring>

#include "WinGdiObjects.h"
#include "WinStrings.h"
#include "WinUser.h"
#include "WinUserWorld.h"

using namespace qwin_user;

namespace {

// Geometry shared by painting and hit testing, so what is drawn and what reacts to the mouse
// cannot drift apart. Rectangles are in window coordinates, and a part the window lacks stays
// empty, which is how the users of this struct recognise its absence.
struct Parts {
    TRect Window;   // window coordinates (0, 0, w, h)
    TRect Client;   // window coordinates
    TRect Caption;  // empty without one
    TRect Close, Max, Min, Help, SysMenu;
    TRect VScroll, HScroll, SizeBox;
    int Frame = 0;
};

// Derives the layout from the window's rectangles, style bits and system metrics on every call;
// nothing is cached, so a style or size change shows up at the next call.
Parts PartsOf(const Window* w) {
    Parts p;
    p.Window = TRect{0, 0, w->Rect.Width(), w->Rect.Height()};
    // Rect and Client share one coordinate space, so subtracting the window's origin makes the
    // client rectangle window-relative. A window at 100 with its client at 104 gives a left of 4.
    p.Client = TRect{w->Client.Left - w->Rect.Left, w->Client.Top - w->Rect.Top, w->Client.Right - w->Rect.Left,
                     w->Client.Bottom - w->Rect.Top};
    int b = 0;
    // The order of the tests matters: WS_CAPTION consists of the WS_BORDER and WS_DLGFRAME bits,
    // so a sizable window with a caption matches the later branches too and must be caught first.
    // DrawDefaultFrame tests in the same order.
    if (w->Style & WS_THICKFRAME)
        b = GetSystemMetrics(SM_CXFRAME);
    else if ((w->Style & WS_DLGFRAME) || (w->ExStyle & WS_EX_DLGMODALFRAME))
        b = GetSystemMetrics(SM_CXDLGFRAME);
    else if (w->Style & WS_BORDER)
        b = GetSystemMetrics(SM_CXBORDER);
    p.Frame = b;
    const int ch = CaptionHeight(w->Style, w->ExStyle);
    if (ch > 0) {
        // The caption is one row shorter than CaptionHeight; DrawDefaultFrame fills the leftover
        // row at Caption.Bottom with the face colour. With b = 4 and ch = 19 it spans rows 4 to
        // 21.
        p.Caption = TRect{b, b, p.Window.Right - b, b + ch - 1};
        const int bs = ch - 5;  // caption buttons
        // x is the right limit for the next button and moves left as buttons are placed. For a
        // window 200 wide with b = 4 and ch = 19, bs is 14 and x starts at 194: Close covers 178
        // to 194, Max 160 to 176 and Min 144 to 160.
        int x = p.Caption.Right - 2;
        if (w->Style & WS_SYSMENU) {
            p.Close = TRect{x - bs - 2, p.Caption.Top + 2, x, p.Caption.Top + 2 + bs};
            x = p.Close.Left - 2;
            // Either box style reserves both buttons; the one without its style is drawn inactive.
            // The help button gets a place only when neither style is set.
            if (w->Style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
                p.Max = TRect{x - bs - 2, p.Close.Top, x, p.Close.Bottom};
                p.Min = TRect{p.Max.Left - bs - 2, p.Close.Top, p.Max.Left, p.Close.Bottom};
                x = p.Min.Left - 2;
            } else if (w->ExStyle & WS_EX_CONTEXTHELP) {
                p.Help = TRect{x - bs - 2, p.Close.Top, x, p.Close.Bottom};
            }
            if (!(w->ExStyle & (WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW)))
                p.SysMenu = TRect{p.Caption.Left + 2, p.Caption.Top + 1, p.Caption.Left + 2 + 16, p.Caption.Top + 17};
        }
    }
    const int sx = GetSystemMetrics(SM_CXVSCROLL), sy = GetSystemMetrics(SM_CYHSCROLL);
    // Scroll bars lie just outside the client rectangle, so w->Client must already have been
    // reduced to leave room for them.
    if (w->Style & WS_VSCROLL) p.VScroll = TRect{p.Client.Right, p.Client.Top, p.Client.Right + sx, p.Client.Bottom};
    if (w->Style & WS_HSCROLL) p.HScroll = TRect{p.Client.Left, p.Client.Bottom, p.Client.Right, p.Client.Bottom + sy};
    // The size box is the corner square that neither bar covers, so it exists only when both bars
    // do.
    if ((w->Style & WS_VSCROLL) && (w->Style & WS_HSCROLL))
        p.SizeBox = TRect{p.Client.Right, p.Client.Bottom, p.Client.Right + sx, p.Client.Bottom + sy};
    return p;
}

void FillSolid(HDC dc, const TRect& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// Draws both arrows, the track and the thumb. An empty rectangle returns at once, so the caller
// can pass both bars without checking their styles.
void DrawScrollBar(HDC dc, const TRect& r, bool vertical, const ScrollBarState& s) {
    if (IsRectEmpty(&r)) return;
    // Arrows are square unless the bar is too short for two of them; then they split it in half. A
    // vertical bar 16 wide and 20 high gets arrows of 10 and no track.
    const int arrow = vertical ? std::min(r.Width(), r.Height() / 2) : std::min(r.Height(), r.Width() / 2);
    TRect first = vertical ? TRect{r.Left, r.Top, r.Right, r.Top + arrow} : TRect{r.Left, r.Top, r.Left + arrow, r.Bottom};
    TRect second = vertical ? TRect{r.Left, r.Bottom - arrow, r.Right, r.Bottom}
                            : TRect{r.Right - arrow, r.Top, r.Right, r.Bottom};
    const bool disabled = s.Arrows == ESB_DISABLE_BOTH;
    DrawFrameControl(dc, &first, DFC_SCROLL, (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | (disabled ? DFCS_INACTIVE : 0));
    DrawFrameControl(dc, &second, DFC_SCROLL,
                     (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | (disabled ? DFCS_INACTIVE : 0));
    TRect track = vertical ? TRect{r.Left, first.Bottom, r.Right, second.Top} : TRect{first.Right, r.Top, second.Left, r.Bottom};
    if (IsRectEmpty(&track)) return;
    // The classic track: a checker of face and highlight.
    uint8_t bits[16];
    // CreateBitmap expects monochrome rows padded to 16 bits, so each of the 8 rows takes two
    // bytes and the second is padding. Alternating 0x55 and 0xAA shifts the dots by one pixel per
    // row.
    for (int i = 0; i < 8; ++i) {
        bits[i * 2] = (i % 2) ? 0xAA : 0x55;
        bits[i * 2 + 1] = 0;
    }
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH brush = CreatePatternBrush(pattern);
    // A monochrome pattern brush has no colours of its own: 0 bits take the text colour and 1 bits
    // the background colour of the DC. Both must be set before the fill, and are put back
    // afterwards.
    const COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_BTNFACE));
    const COLORREF oldBk = SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    FillRect(dc, &track, brush);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBk);
    DeleteObject(brush);
    DeleteObject(pattern);
    const SCROLLINFO& si = s.Info;
    // The range is inclusive at both ends, so 0 to 99 counts as 100 positions.
    const int range = si.nMax - si.nMin + 1;
    const int length = vertical ? track.Height() : track.Width();
    if (range <= 0 || disabled || length < 8) return;
    // The thumb's share of the track equals the page's share of the range; without a page size it
    // is as long as an arrow. The 64-bit product keeps large ranges from overflowing. A track of
    // 200, a range of 0 to 99 and a page of 25 give 200 * 25 / 100 = 50.
    int thumb = si.nPage ? static_cast<int>(static_cast<int64_t>(length) * static_cast<int>(si.nPage) / range) : arrow;
    thumb = std::clamp(thumb, std::min(8, length), length);
    // The last reachable position shows the final page, so it lies nPage - 1 below nMax.
    // Continuing the example, maxPos is 99 - 24 = 75, and nPos = 75 gives an offset of 150 * 75 /
    // 75 = 150, which puts the end of the thumb at 200, the end of the track. A span of zero or
    // less keeps the thumb at the start.
    const int maxPos = si.nMax - std::max(static_cast<int>(si.nPage) - 1, 0);
    const int span = maxPos - si.nMin;
    const int offset = span > 0 ? static_cast<int>(static_cast<int64_t>(length - thumb) * (si.nPos - si.nMin) / span) : 0;
    TRect t = vertical ? TRect{track.Left, track.Top + offset, track.Right, track.Top + offset + thumb}
                       : TRect{track.Left + offset, track.Top, track.Left + offset + thumb, track.Bottom};
    DrawEdge(dc, &t, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

}  // namespace

namespace qwin_user {

// Paints the non-client area from the outside inwards: border, caption, edges, scroll bars. The
// DC's origin must be the window's top left corner. It serves both PaintFrame and WM_PRINT, which
// passes a DC supplied by the caller.
void DrawDefaultFrame(Window* w, HDC dc, bool active) {
    const Parts p = PartsOf(w);
    // Paired with RestoreDC at the end, which undoes the clipping, text colour and background mode
    // set here.
    SaveDC(dc);
    // Keeps the frame from painting over client content, since a frame repaint does not imply that
    // the client area is redrawn.
    ExcludeClipRect(dc, p.Client.Left, p.Client.Top, p.Client.Right, p.Client.Bottom);
    TRect r = p.Window;
    if (w->Style & WS_THICKFRAME) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        // The raised edge takes two pixels, and BF_ADJUST has already shrunk r past them. The rest
        // of the border is filled with one-pixel rings, so a frame of 4 gets two.
        const int rest = p.Frame - 2;
        for (int i = 0; i < rest; ++i) {
            FrameRect(dc, &r, GetSysColorBrush(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
            InflateRect(&r, -1, -1);
        }
    } else if ((w->Style & WS_DLGFRAME) || (w->ExStyle & WS_EX_DLGMODALFRAME)) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        for (int i = 0; i < p.Frame - 2; ++i) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
            InflateRect(&r, -1, -1);
        }
    } else if (w->Style & WS_BORDER) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    if (!IsRectEmpty(&p.Caption)) {
        FillSolid(dc, p.Caption, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        FillSolid(dc, TRect{p.Caption.Left, p.Caption.Bottom, p.Caption.Right, p.Caption.Bottom + 1},
                  GetSysColor(COLOR_BTNFACE));
        NONCLIENTMETRICS ncm{};
        ncm.cbSize = sizeof ncm;
        SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
        HFONT font = CreateFontIndirect(ncm.lfCaptionFont);
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        // The text runs from the system menu, or the caption's left edge, to the leftmost button
        // present: Min, else Help, else Close, else the caption's right edge. With Min.Left at 144
        // the text ends at 142.
        TRect tr{(IsRectEmpty(&p.SysMenu) ? p.Caption.Left : p.SysMenu.Right) + 3, p.Caption.Top,
                 (IsRectEmpty(&p.Min) ? (IsRectEmpty(&p.Help) ? (IsRectEmpty(&p.Close) ? p.Caption.Right : p.Close.Left)
                                                               : p.Help.Left)
                                      : p.Min.Left) - 2,
                 p.Caption.Bottom};
        DrawTextA(dc, w->Text.c_str(), static_cast<int>(w->Text.size()), &tr,
                  DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        // The font must be deselected before it is deleted, because GDI objects should not be
        // deleted while selected into a DC.
        SelectObject(dc, old);
        DeleteObject(font);
        TRect b = p.Close;
        if (!IsRectEmpty(&b)) DrawFrameControl(dc, &b, DFC_CAPTION, DFCS_CAPTIONCLOSE);
        b = p.Max;
        if (!IsRectEmpty(&b))
            DrawFrameControl(dc, &b, DFC_CAPTION, ((w->Style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX) |
                                                      ((w->Style & WS_MAXIMIZEBOX) ? 0 : DFCS_INACTIVE));
        b = p.Min;
        if (!IsRectEmpty(&b))
            DrawFrameControl(dc, &b, DFC_CAPTION, DFCS_CAPTIONMIN | ((w->Style & WS_MINIMIZEBOX) ? 0 : DFCS_INACTIVE));
        b = p.Help;
        if (!IsRectEmpty(&b)) DrawFrameControl(dc, &b, DFC_CAPTION, DFCS_CAPTIONHELP);
        r.Top = p.Caption.Bottom + 1;
    }
    // Client edges around client area and scroll bars.
    TRect edge{p.Client.Left, p.Client.Top, std::max(p.Client.Right, p.VScroll.Right),
               std::max(p.Client.Bottom, p.HScroll.Bottom)};
    if (w->ExStyle & WS_EX_CLIENTEDGE) {
        InflateRect(&edge, GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
        // With both edge styles the client edge moves out by one more pixel. BF_ADJUST then
        // shrinks the rectangle past it, leaving the inner ring for the static edge drawn next.
        if (w->ExStyle & WS_EX_STATICEDGE) InflateRect(&edge, 1, 1);
        DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    }
    if (w->ExStyle & WS_EX_STATICEDGE) {
        if (!(w->ExStyle & WS_EX_CLIENTEDGE)) InflateRect(&edge, 1, 1);
        DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    }
    DrawScrollBar(dc, p.VScroll, true, w->Bars[SB_VERT]);
    DrawScrollBar(dc, p.HScroll, false, w->Bars[SB_HORZ]);
    if (!IsRectEmpty(&p.SizeBox)) FillSolid(dc, p.SizeBox, GetSysColor(COLOR_BTNFACE));
    RestoreDC(dc, -1);
}

// Converts the screen point to window coordinates and returns the first part that contains it. The
// order decides overlaps: client, bars and buttons come before the resize borders, and the caption
// comes after them.
LRESULT DefaultHitTest(Window* w, TPoint screen) {
    const TPoint o = WindowOriginOnScreen(w);
    const TPoint pt{screen.X - o.X, screen.Y - o.Y};
    const Parts p = PartsOf(w);
    if (!PtInRect(&p.Window, pt)) return HTNOWHERE;
    if (PtInRect(&p.Client, pt)) return HTCLIENT;
    if (PtInRect(&p.VScroll, pt)) return HTVSCROLL;
    if (PtInRect(&p.HScroll, pt)) return HTHSCROLL;
    if (PtInRect(&p.SizeBox, pt)) return (w->Style & WS_THICKFRAME) ? HTBOTTOMRIGHT : HTSIZE;
    if (PtInRect(&p.Close, pt)) return HTCLOSE;
    // Reported even when the button is drawn inactive; WM_NCLBUTTONUP checks the box style before
    // acting.
    if (PtInRect(&p.Max, pt)) return HTMAXBUTTON;
    if (PtInRect(&p.Min, pt)) return HTMINBUTTON;
    if (PtInRect(&p.Help, pt)) return HTHELP;
    if (PtInRect(&p.SysMenu, pt)) return HTSYSMENU;
    // A maximized window offers no resize borders, so its edge falls through to HTCAPTION or
    // HTBORDER.
    if ((w->Style & WS_THICKFRAME) && !(w->Style & WS_MAXIMIZE)) {
        const int f = p.Frame, corner = GetSystemMetrics(SM_CYCAPTION);
        const bool left = pt.X < f, right = pt.X >= p.Window.Right - f;
        const bool top = pt.Y < f, bottom = pt.Y >= p.Window.Bottom - f;
        const bool nearLeft = pt.X < corner, nearRight = pt.X >= p.Window.Right - corner;
        const bool nearTop = pt.Y < corner, nearBottom = pt.Y >= p.Window.Bottom - corner;
        // Corners extend along the border by the caption height, which makes them easier to grab,
        // and must be tested before the plain sides. With a frame of 4 and a corner of 18, the
        // point (10, 2) is HTTOPLEFT, while (100, 2) in a window 200 wide is HTTOP.
        if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
        if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
        if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
        if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    if (PtInRect(&p.Caption, pt)) return HTCAPTION;
    return HTBORDER;
}

}  // namespace qwin_user

namespace {

// Repaints the frame at once, outside WM_PAINT. The DC covers the whole window, matching the
// coordinates of PartsOf, and must be released after use.
void PaintFrame(Window* w, bool active) {
    HDC dc = GetWindowDC(w->Handle);
    if (!dc) return;
    DrawDefaultFrame(w, dc, active);
    ReleaseDC(w->Handle, dc);
}

// Maps a resize hit code to its arrow; opposite sides and corners share one. Other codes, such as
// the caption, get the normal arrow. These are shared system cursors, so the caller must not
// destroy them.
HCURSOR SizeCursor(LRESULT hit) {
    switch (hit) {
    case HTLEFT:
    case HTRIGHT: return LoadCursor(nullptr, MAKEINTRESOURCE(IDC_SIZEWE));
    case HTTOP:
    case HTBOTTOM: return LoadCursor(nullptr, MAKEINTRESOURCE(IDC_SIZENS));
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return LoadCursor(nullptr, MAKEINTRESOURCE(IDC_SIZENWSE));
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return LoadCursor(nullptr, MAKEINTRESOURCE(IDC_SIZENESW));
    default: return LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW));
    }
}

}  // namespace

// Default handling for messages a window procedure passes on. Many cases send further messages to
// the same window, so an application can intercept each stage. Such a send may destroy the window,
// so w must be looked up again before it is used afterwards. An unknown handle or unhandled
// message yields 0.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Lookup(window);
    if (!w) return 0;
    World& world = W();
    switch (message) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // lpszName may carry a resource ordinal instead of a pointer, and reading that as a string
        // would access an invalid address.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->Text = cs->lpszName;
        if (w->Style & (WS_HSCROLL | WS_VSCROLL)) {
            // Starts both bars at a range of 0 to 100 with no page and position 0, even if only
            // one style is set. DrawScrollBar then uses an arrow-sized thumb.
            for (auto& b : w->Bars) b.Info = SCROLLINFO{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
        }
        // Returning 0 here would make window creation fail.
        return 1;
    }
    case WM_NCCALCSIZE: {
        // wParam selects what lParam points to: a parameter block whose first rectangle is the
        // proposed window, or a bare rectangle. Either way the window rectangle is replaced in
        // place by the client rectangle.
        if (wParam) {
            auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
            if (p) p->rgrc[0] = FrameClient(p->rgrc[0], w->Style, w->ExStyle);
        } else {
            auto* r = reinterpret_cast<TRect*>(lParam);
            if (r) *r = FrameClient(*r, w->Style, w->ExStyle);
        }
        return 0;
    }
    case WM_NCHITTEST: return DefaultHitTest(w, TPoint{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    // Either sign of activity is enough, so the active window gets active colours even while
    // NcActive is false.
    case WM_NCPAINT: PaintFrame(w, w->NcActive || world.Active == window); return 0;
    case WM_NCACTIVATE:
        // The state is stored even when nothing can be painted now, so later frame paints and
        // WM_PRINT pick it up.
        w->NcActive = wParam != 0;
        if (PaintVisible(w)) PaintFrame(w, wParam != 0);
        return 1;
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        w->Text = text ? text : "";
        // WS_CAPTION is two bits, so a plain non-zero test would also match a window with just a
        // border, which shows no title.
        if ((w->Style & WS_CAPTION) == WS_CAPTION && PaintVisible(w)) PaintFrame(w, w->NcActive);
        return 1;
    }
    case WM_GETTEXT: {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0) return 0;
        // wParam is the buffer size including the terminator, so "Hello" with a size of 4 copies
        // "Hel" and returns 3. The zero check above keeps wParam - 1 from wrapping around.
        const size_t n = std::min<size_t>(w->Text.size(), wParam - 1);
        std::memcpy(buffer, w->Text.data(), n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->Text.size());
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Nothing is drawn, but the BeginPaint and EndPaint pair validates the update region;
        // without it WM_PAINT would keep coming back.
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = w->Class ? w->Class->Info.hbrBackground : nullptr;
        // Without a class brush the result 0 reports that the background has not been erased.
        if (!brush) return 0;
        HDC dc = reinterpret_cast<HDC>(wParam);
        TRect r;
        // Filling the clip box limits the work to the area being repainted.
        GetClipBox(dc, &r);
        FillRect(dc, &r, brush);
        return 1;
    }
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SETCURSOR: {
        // Ancestors get the first say: the parent's default handling asks its own parent in turn,
        // and a non-zero answer ends the search.
        if ((w->Style & WS_CHILD) && w->Parent)
            if (Send(w->Parent, WM_SETCURSOR, wParam, lParam)) return 1;
        // The hit code is the low word and is signed, since codes such as HTTRANSPARENT (-1) are
        // negative.
        const LRESULT hit = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
        if (hit == HTCLIENT) {
            if (w->Class && w->Class->Info.hCursor) {
                SetCursor(w->Class->Info.hCursor);
                return 1;
            }
            return 0;
        }
        SetCursor(SizeCursor(hit));
        return 0;
    }
    case WM_MOUSEACTIVATE:
        if ((w->Style & WS_CHILD) && w->Parent) {
            // The question climbs to the parent first, and its non-zero answer overrides the
            // default of activating.
            const LRESULT r = Send(w->Parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r) return r;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        // The low word holds the activation state and the high word a minimized flag, so they must
        // be separated before comparing.
        if (LOWORD(wParam) != WA_INACTIVE && !(w->Style & WS_MINIMIZE)) {
            Window* f = Lookup(world.Focus);
            // Focus that already lies in a descendant stays there, so activation does not pull it
            // away from a control.
            if (!f || !IsDescendant(w, f)) SetFocus(window);
        }
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!wp) return 0;
        // WM_MOVE and WM_SIZE originate here, so a window procedure that handles
        // WM_WINDOWPOSCHANGED without passing it on does not get them from this path. The flags
        // are negative: a message goes out when its flag is absent.
        if (!(wp->flags & SWP_NOCLIENTMOVE)) Send(w, WM_MOVE, 0, MAKELPARAM(w->Client.Left, w->Client.Top));
        // The WM_MOVE handler may have destroyed the window, so the handle is resolved again
        // before w is read.
        if ((w = Lookup(window)) && !(wp->flags & SWP_NOCLIENTSIZE)) {
            const WPARAM kind = (w->Style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->Style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
            Send(w, WM_SIZE, kind, MAKELPARAM(w->Client.Width(), w->Client.Height()));
        }
        return 0;
    }
    // Caption buttons act on release and go through WM_SYSCOMMAND, so an application can veto or
    // replace the action there.
    case WM_NCLBUTTONUP:
        switch (static_cast<LRESULT>(wParam)) {
        case HTCLOSE: Send(w, WM_SYSCOMMAND, SC_CLOSE, lParam); return 0;
        case HTMINBUTTON:
            if (w->Style & WS_MINIMIZEBOX) Send(w, WM_SYSCOMMAND, SC_MINIMIZE, lParam);
            return 0;
        case HTMAXBUTTON:
            if (w->Style & WS_MAXIMIZEBOX)
                Send(w, WM_SYSCOMMAND, (w->Style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
            return 0;
        case HTHELP: Send(w, WM_SYSCOMMAND, SC_CONTEXTHELP, lParam); return 0;
        default: return 0;
        }
    case WM_NCLBUTTONDOWN:
        // Pressing on the frame of a child activates its top-level window, unless that one is
        // active already.
        if (Window* top = TopOf(w); top && top->Handle != world.Active) Activate(top, WA_CLICKACTIVE);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are reserved for the system and must be masked
        // off: 0xF063 has to match SC_CLOSE, 0xF060.
        switch (wParam & 0xFFF0) {
        // Closing runs from SC_CLOSE through WM_CLOSE to DestroyWindow, so a window can stop it at
        // either message.
        case SC_CLOSE: Send(w, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); return 0;
        default: return 0;
        }
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam is set while Alt is held. The command goes to the top-level window, so
        // Alt+F4 in a child closes the whole window; posting it lets the key message finish first.
        if (wParam == static_cast<WPARAM>(VK_F4) && (lParam & (1 << 29))) {
            Window* top = TopOf(w);
            if (top) PostMessage(top->Handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_CANCELMODE:
        // Capture held by another window is left alone.
        if (world.Capture == window) ReleaseCapture();
        return 0;
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
    case WM_HELP:
        // Unhandled input of these kinds climbs the parent chain until a window handles it or a
        // window without a parent is reached.
        if ((w->Style & WS_CHILD) && w->Parent) return Send(w->Parent, message, wParam, lParam);
        return 0;
    case WM_SETREDRAW:
        // Just records the flag; turning redraw back on does not repaint anything here.
        w->Redraw = wParam != 0;
        return 0;
    case WM_QUERYENDSESSION: return 1;
    // Prints frame, background, client and children in that order, so later layers cover earlier
    // ones. The DC's origin must be at the window's top left corner.
    case WM_PRINT: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        if ((lParam & PRF_CHECKVISIBLE) && !IsWindowVisible(window)) return 0;
        if (lParam & PRF_NONCLIENT) DrawDefaultFrame(w, dc, w->NcActive);
        // Computed before any message is sent, so the child loop uses the same client offset even
        // if a handler moves the window.
        const TPoint co{w->Client.Left - w->Rect.Left, w->Client.Top - w->Rect.Top};
        if (lParam & (PRF_ERASEBKGND | PRF_CLIENT)) {
            SaveDC(dc);
            // Handlers of the next two messages expect client coordinates, so the origin moves to
            // the client corner and clipping protects the frame already drawn. RestoreDC undoes
            // both.
            OffsetViewportOrgEx(dc, co.X, co.Y, nullptr);
            IntersectClipRect(dc, 0, 0, w->Client.Width(), w->Client.Height());
            if (lParam & PRF_ERASEBKGND) Send(w, WM_ERASEBKGND, wParam, 0);
            if ((w = Lookup(window)) && (lParam & PRF_CLIENT)) Send(w, WM_PRINTCLIENT, wParam, lParam);
            RestoreDC(dc, -1);
        }
        w = Lookup(window);
        if (w && (lParam & PRF_CHILDREN)) {
            // Handles are collected first because printing a child may destroy windows or change
            // the child list, which would invalidate the iterators. Going from last to first
            // leaves the first child on top.
            std::vector<HWND> kids;
            for (auto it = w->Children.rbegin(); it != w->Children.rend(); ++it)
                if ((*it)->Style & WS_VISIBLE) kids.push_back((*it)->Handle);
            for (HWND k : kids) {
                Window* c = Lookup(k);
                if (!c) continue;
                SaveDC(dc);
                // Child rectangles count from this window's client corner. With the client at (4,
                // 23), a child at (10, 10) is printed at (14, 33). The offset is relative, so each
                // round must restore the DC before the next.
                OffsetViewportOrgEx(dc, co.X + c->Rect.Left, co.Y + c->Rect.Top, nullptr);
                IntersectClipRect(dc, 0, 0, c->Rect.Width(), c->Rect.Height());
                // A child is printed whole whatever the caller asked for its parent. PRF_CHILDREN
                // is still set in lParam, so grandchildren follow by recursion.
                Send(c, WM_PRINT, wParam, lParam | PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
                RestoreDC(dc, -1);
            }
        }
        return 0;
    }
    case WM_IME_COMPOSITION:
    case WM_IME_CHAR: DefaultImeMessage(window, message, wParam, lParam); return 0;
    default: return 0;
    }
}
