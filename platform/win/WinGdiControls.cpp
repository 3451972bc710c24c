// Rectangle helpers, the classic 3-D frames and frame controls, focus
// rectangles, icons, the system's standard bitmaps and PNG output.
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "WinGdi.h"
#include "WinGdiObjects.h"
#include "WinUser.h"

using namespace qwin_gdi;

// ---------------------------------------------------------------------------
// Rectangles

bool SetRect(TRect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!rect) return false;
    *rect = TRect{left, top, right, bottom};
    return true;
}

// A zeroed rectangle has Right equal to Left and Bottom equal to Top, so IsRectEmpty reports it as
// empty. IntersectRect and UnionRect store the same value when they have no area to return.
bool SetRectEmpty(TRect* rect) {
    if (!rect) return false;
    *rect = TRect{};
    return true;
}

bool CopyRect(TRect* dest, const TRect* src) {
    if (!dest || !src) return false;
    *dest = *src;
    return true;
}

// Both edges of an axis move, so the width changes by twice dx. Negative values shrink, and the
// edges may cross: {0, 0, 10, 10} with dx = dy = -6 becomes {6, 6, 4, 4}, which IsRectEmpty treats
// as empty.
bool InflateRect(TRect* rect, int32_t dx, int32_t dy) {
    if (!rect) return false;
    *rect = TRect{rect->Left - dx, rect->Top - dy, rect->Right + dx, rect->Bottom + dy};
    return true;
}

bool OffsetRect(TRect* rect, int32_t dx, int32_t dy) {
    if (!rect) return false;
    *rect = TRect{rect->Left + dx, rect->Top + dy, rect->Right + dx, rect->Bottom + dy};
    return true;
}

// Right and Bottom lie just outside the rectangle, so equal edges already mean no area, and
// crossed edges count as empty too. A null pointer is reported as empty.
bool IsRectEmpty(const TRect* rect) { return !rect || rect->Right <= rect->Left || rect->Bottom <= rect->Top; }

bool IntersectRect(TRect* dest, const TRect* a, const TRect* b) {
    if (!dest || !a || !b) return false;
    // The overlap starts at the larger left and top and ends at the smaller right and bottom.
    // Rectangles that merely touch give a zero width or height and count as not meeting. The
    // result is built in a local first, so dest may be the same rectangle as a or b.
    const TRect r{std::max(a->Left, b->Left), std::max(a->Top, b->Top), std::min(a->Right, b->Right),
                  std::min(a->Bottom, b->Bottom)};
    if (IsRectEmpty(&r)) {
        *dest = TRect{};
        return false;
    }
    *dest = r;
    return true;
}

bool UnionRect(TRect* dest, const TRect* a, const TRect* b) {
    if (!dest || !a || !b) return false;
    // An empty rectangle adds nothing to the union. Without this test its coordinates would
    // stretch the bounding box, for instance towards the origin for a zeroed one.
    if (IsRectEmpty(a)) {
        *dest = IsRectEmpty(b) ? TRect{} : *b;
        return !IsRectEmpty(dest);
    }
    if (IsRectEmpty(b)) {
        *dest = *a;
        return true;
    }
    *dest = TRect{std::min(a->Left, b->Left), std::min(a->Top, b->Top), std::max(a->Right, b->Right),
                  std::max(a->Bottom, b->Bottom)};
    return true;
}

bool SubtractRect(TRect* dest, const TRect* a, const TRect* b) {
    if (!dest || !a || !b) return false;
    // Works on a copy of a, since dest may be the same rectangle as a or b and is written last.
    TRect r = *a;
    TRect i;
    if (IntersectRect(&i, a, b)) {
        // Only a cut that leaves a rectangle changes it.
        if (i.Top == r.Top && i.Bottom == r.Bottom) {
            // The overlap spans the full height here, so a strip can come off the left or right.
            // {0, 0, 10, 10} minus {0, 0, 4, 10} gives {4, 0, 10, 10}. A strip through the middle
            // touches neither side and leaves a as it was. If b covers a completely, Left moves up
            // to Right and the function returns false.
            if (i.Left == r.Left) r.Left = i.Right;
            else if (i.Right == r.Right) r.Right = i.Left;
        } else if (i.Left == r.Left && i.Right == r.Right) {
            if (i.Top == r.Top) r.Top = i.Bottom;
            else if (i.Bottom == r.Bottom) r.Bottom = i.Top;
        }
    }
    *dest = r;
    return !IsRectEmpty(dest);
}

// Left and Top are inside, Right and Bottom are outside, so a point on the edge shared by two
// adjoining rectangles belongs to just one of them.
bool PtInRect(const TRect* rect, TPoint p) {
    return rect && p.X >= rect->Left && p.X < rect->Right && p.Y >= rect->Top && p.Y < rect->Bottom;
}

bool EqualRect(const TRect* a, const TRect* b) { return a && b && *a == *b; }

// ---------------------------------------------------------------------------
// Frames

namespace {

// Paints the half-open area from (l, t) up to but not including (r, b). Empty or reversed areas
// are dropped here, so the frame and glyph code can pass whatever its arithmetic gives for tiny
// controls. The brush lives for one call and is deleted once the fill is done.
void Fill(HDC dc, int l, int t, int r, int b, COLORREF c) {
    if (r <= l || b <= t) return;
    HBRUSH brush = CreateSolidBrush(c);
    const TRect rc{l, t, r, b};
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
}

// Draws a frame one pixel wide, restricted to the sides named in flags. The top and left lines
// stop one pixel short, and the bottom and right lines run the full length, so the top-right and
// bottom-left corners take the bottomRight colour. On a 10 x 10 rectangle the top line covers x 0
// to 8 and the right line owns x = 9.
void Ring(HDC dc, const TRect& r, COLORREF topLeft, COLORREF bottomRight, UINT flags) {
    if (flags & BF_TOP) Fill(dc, r.Left, r.Top, r.Right - 1, r.Top + 1, topLeft);
    if (flags & BF_LEFT) Fill(dc, r.Left, r.Top, r.Left + 1, r.Bottom - 1, topLeft);
    if (flags & BF_BOTTOM) Fill(dc, r.Left, r.Bottom - 1, r.Right, r.Bottom, bottomRight);
    if (flags & BF_RIGHT) Fill(dc, r.Right - 1, r.Top, r.Right, r.Bottom, bottomRight);
}

// Moves in just the sides that Ring has drawn for the same flags; a side without a line keeps its
// position, so the next ring or the middle fill reaches right up to it.
TRect Shrink(const TRect& r, UINT flags) {
    return TRect{r.Left + ((flags & BF_LEFT) ? 1 : 0), r.Top + ((flags & BF_TOP) ? 1 : 0),
                 r.Right - ((flags & BF_RIGHT) ? 1 : 0), r.Bottom - ((flags & BF_BOTTOM) ? 1 : 0)};
}

COLORREF Sys(int index) { return GetSysColor(index); }

}  // namespace

// Works from the outside in: the outer ring, the inner ring inside it, then the middle fill in
// what is left. After each ring the working rectangle shrinks, so an edge with a single ring takes
// one pixel per side and one with both takes two.
bool DrawEdge(HDC dc, TRect* rect, UINT edge, UINT flags) {
    if (!LookupDC(dc) || !rect) return false;
    TRect r = *rect;
    const bool mono = (flags & BF_MONO) != 0, flat = (flags & BF_FLAT) != 0;
    const UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
    // Picks the two colours of one ring. Mono is tested before flat, and both give a single colour
    // for all four sides; the lit and shaded pairs are used when neither flag is set.
    auto colours = [&](bool isOuter, UINT kind, COLORREF& tl, COLORREF& br) {
        if (mono) {
            tl = br = isOuter ? Sys(COLOR_WINDOWFRAME) : Sys(COLOR_WINDOW);
            return;
        }
        if (flat) {
            tl = br = isOuter ? Sys(COLOR_BTNSHADOW) : Sys(COLOR_BTNFACE);
            return;
        }
        const bool raised = isOuter ? (kind & BDR_RAISEDOUTER) : (kind & BDR_RAISEDINNER);
        const bool soft = (flags & BF_SOFT) != 0;
        // BF_SOFT exchanges COLOR_BTNHIGHLIGHT and COLOR_3DLIGHT between the two rings and leaves
        // the shadows alone. A raised edge normally has 3DLIGHT outside and BTNHIGHLIGHT inside at
        // the top left; with BF_SOFT it is the other way round.
        if (isOuter) {
            tl = raised ? Sys(soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT) : Sys(COLOR_BTNSHADOW);
            br = raised ? Sys(COLOR_3DDKSHADOW) : Sys(soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT);
        } else {
            tl = raised ? Sys(soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT) : Sys(COLOR_3DDKSHADOW);
            br = raised ? Sys(COLOR_BTNSHADOW) : Sys(soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT);
        }
    };
    if (outer) {
        COLORREF tl, br;
        colours(true, outer, tl, br);
        Ring(dc, r, tl, br, flags);
        r = Shrink(r, flags);
    }
    if (inner) {
        COLORREF tl, br;
        colours(false, inner, tl, br);
        Ring(dc, r, tl, br, flags);
        r = Shrink(r, flags);
    }
    if (flags & BF_MIDDLE) Fill(dc, r.Left, r.Top, r.Right, r.Bottom, mono ? Sys(COLOR_WINDOW) : Sys(COLOR_BTNFACE));
    // The caller's rectangle changes only on request, and then becomes the area inside the rings
    // that were drawn.
    if (flags & BF_ADJUST) *rect = r;
    return true;
}

namespace {

// A filled triangle pointing in a direction (0 up, 1 down, 2 left, 3 right)
// centred in the rectangle.
void Arrow(HDC dc, const TRect& r, int direction, COLORREF colour, int offset) {
    const int s = std::min(r.Width(), r.Height());
    // The triangle is about a quarter of the shorter side, and at least two pixels high so that it
    // still shows a direction. A 16 x 16 rectangle gives (16 + 2) / 4 = 4 rows, of 1, 3, 5 and 7
    // pixels.
    const int h = std::max(2, (s + 2) / 4);  // height of the triangle
    const int cx = r.Left + r.Width() / 2 + offset, cy = r.Top + r.Height() / 2 + offset;
    for (int i = 0; i < h; ++i) {
        const int half = i;  // rows grow from the tip
        // Opposite directions cover the same rows or columns, since h / 2 and (h - 1) / 2 round to
        // match. With h = 4 and cy = 8, up runs from its tip at y = 6 to y = 9, and down from its
        // tip at y = 9 back to y = 6.
        switch (direction) {
        case 0: Fill(dc, cx - half, cy - h / 2 + i, cx + half + 1, cy - h / 2 + i + 1, colour); break;
        case 1: Fill(dc, cx - half, cy + (h - 1) / 2 - i, cx + half + 1, cy + (h - 1) / 2 - i + 1, colour); break;
        case 2: Fill(dc, cx - h / 2 + i, cy - half, cx - h / 2 + i + 1, cy + half + 1, colour); break;
        default: Fill(dc, cx + (h - 1) / 2 - i, cy - half, cx + (h - 1) / 2 - i + 1, cy + half + 1, colour); break;
        }
    }
}

void Glyph(HDC dc, const TRect& r, int direction, UINT state) {
    const int offset = (state & DFCS_PUSHED) ? 1 : 0;
    // An inactive arrow looks engraved: a highlight copy goes down first, one pixel right and
    // down, and the shadow copy over it. In the other order the highlight would cover part of the
    // arrow itself.
    if (state & DFCS_INACTIVE) {
        Arrow(dc, r, direction, Sys(COLOR_BTNHIGHLIGHT), offset + 1);
        Arrow(dc, r, direction, Sys(COLOR_BTNSHADOW), offset);
    } else {
        Arrow(dc, r, direction, Sys(COLOR_BTNTEXT), offset);
    }
}

// Draws the button and leaves r as its interior, because each branch passes BF_ADJUST. Callers
// that need the full size afterwards must keep their own copy. A pushed button that isn't flat
// gets BF_FLAT, so its two rings are plain shadow and face colours with no lit side.
void ButtonFace(HDC dc, TRect& r, UINT state) {
    if (state & DFCS_FLAT)
        DrawEdge(dc, &r, (state & DFCS_PUSHED) ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE | BF_ADJUST);
    else if (state & DFCS_PUSHED)
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_FLAT | BF_ADJUST);
    else
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
}

void CheckMark(HDC dc, int x, int y, COLORREF c) {
    // A 7 x 7 tick, three pixels thick, from (x, y + 2) down to (x + 2, y + 4)
    // and up to (x + 6, y).
    for (int i = 0; i < 7; ++i) {
        // Gives the top of each column: for y = 0 the columns start at 2, 3, 4, 3, 2, 1, 0. The
        // lowest column starts at 4 and is three pixels high, so the tick ends at row 6 and is
        // seven rows tall.
        const int top = i < 3 ? y + 2 + i : y + 4 - (i - 2);
        Fill(dc, x + i, top, x + i + 1, top + 3, c);
    }
}

void CheckBox(HDC dc, const TRect& area, UINT state) {
    // The box is 13 x 13 whatever the area's size, and is centred in it; a smaller area doesn't
    // shrink the box, which then extends past it.
    const int x = area.Left + (area.Width() - 13) / 2, y = area.Top + (area.Height() - 13) / 2;
    TRect box{x, y, x + 13, y + 13};
    const bool grey = (state & (DFCS_INACTIVE | DFCS_PUSHED)) != 0;
    // The flat box is a shadow square with an 11 x 11 field painted over it, which leaves a border
    // of one pixel. The sunken edge takes two pixels per side and leaves 9 x 9.
    if (state & DFCS_FLAT) {
        Fill(dc, box.Left, box.Top, box.Right, box.Bottom, Sys(COLOR_BTNSHADOW));
        box = TRect{x + 1, y + 1, x + 12, y + 12};
    } else {
        DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    }
    Fill(dc, box.Left, box.Top, box.Right, box.Bottom, grey ? Sys(COLOR_BTNFACE) : Sys(COLOR_WINDOW));
    if (state & DFCS_CHECKED) {
        // A checked three-state box gets the grey tick even when it is active, which tells it
        // apart from an ordinary checked box.
        const COLORREF c = (state & DFCS_INACTIVE) || (state & DFCS_BUTTON3STATE) ? Sys(COLOR_BTNSHADOW)
                                                                                   : Sys(COLOR_WINDOWTEXT);
        // The 7 x 7 tick is centred in the box: 3 + 7 + 3 = 13.
        CheckMark(dc, x + 3, y + 3, c);
    }
}

void RadioButton(HDC dc, const TRect& area, UINT state) {
    const int x = area.Left + (area.Width() - 12) / 2, y = area.Top + (area.Height() - 12) / 2;
    // Paints a filled disc inside the 12 x 12 square, moved in by inset on each side. A null pen
    // argument selects the stock NULL_PEN, so the disc has no outline.
    auto circle = [&](int inset, COLORREF c, HPEN pen) {
        HBRUSH b = CreateSolidBrush(c);
        HGDIOBJ ob = SelectObject(dc, b);
        HGDIOBJ op = SelectObject(dc, pen ? pen : GetStockObject(NULL_PEN));
        Ellipse(dc, x + inset, y + inset, x + 12 - inset, y + 12 - inset);
        // The old pen and brush go back before the delete, because a GDI object must not be
        // deleted while it is selected into a DC.
        SelectObject(dc, op);
        SelectObject(dc, ob);
        DeleteObject(b);
    };
    // The sunken ring: shadow outside, dark shadow inside, then the face.
    circle(0, Sys(COLOR_BTNSHADOW), nullptr);
    circle(1, Sys(COLOR_3DDKSHADOW), nullptr);
    circle(2, (state & (DFCS_INACTIVE | DFCS_PUSHED)) ? Sys(COLOR_BTNFACE) : Sys(COLOR_WINDOW), nullptr);
    // An inset of 4 leaves a dot in a 4 x 4 square in the middle. It has to come after the face,
    // which would otherwise cover it.
    if (state & DFCS_CHECKED) circle(4, (state & DFCS_INACTIVE) ? Sys(COLOR_BTNSHADOW) : Sys(COLOR_WINDOWTEXT), nullptr);
}

void CaptionGlyph(HDC dc, const TRect& r, UINT which, UINT state) {
    const COLORREF c = (state & DFCS_INACTIVE) ? Sys(COLOR_BTNSHADOW) : Sys(COLOR_BTNTEXT);
    const int o = (state & DFCS_PUSHED) ? 1 : 0;
    // Leaves about four pixels of margin per side and doesn't let the glyph go below four pixels.
    // A 16 x 14 button gives s = 14 - 8 = 6, placed at x + 5 and y + 4, plus one each way while
    // pushed.
    const int s = std::max(4, std::min(r.Width(), r.Height()) - 8);
    const int x = r.Left + (r.Width() - s) / 2 + o, y = r.Top + (r.Height() - s) / 2 + o;
    switch (which) {
    case DFCS_CAPTIONCLOSE:
        // Each row holds one two-pixel run of either diagonal, one moving right and the other
        // left. With s = 6 both land on the same two pixels in row 2, where the strokes cross.
        for (int i = 0; i < s; ++i) {
            Fill(dc, x + i, y + i, x + i + 2, y + i + 1, c);
            Fill(dc, x + s - 2 - i, y + i, x + s - i, y + i + 1, c);
        }
        break;
    case DFCS_CAPTIONMIN: Fill(dc, x, y + s - 2, x + s - 2, y + s, c); break;
    case DFCS_CAPTIONMAX:
        Fill(dc, x, y, x + s, y + 2, c);
        Fill(dc, x, y, x + 1, y + s, c);
        Fill(dc, x + s - 1, y, x + s, y + s, c);
        Fill(dc, x, y + s - 1, x + s, y + s, c);
        break;
    // Two overlapping windows: the first two fills are the visible top and right side of the back
    // one, the other four are the whole outline of the front one, three pixels lower and two
    // pixels narrower.
    case DFCS_CAPTIONRESTORE:
        Fill(dc, x + 2, y, x + s, y + 2, c);
        Fill(dc, x + s - 1, y, x + s, y + s - 2, c);
        Fill(dc, x, y + 3, x + s - 2, y + 5, c);
        Fill(dc, x, y + 3, x + 1, y + s, c);
        Fill(dc, x + s - 3, y + 3, x + s - 2, y + s, c);
        Fill(dc, x, y + s - 1, x + s - 2, y + s, c);
        break;
    // Other caption values get a question mark. DrawTextA takes a rectangle it may modify, so it
    // works on a copy, and the text colour is put back afterwards.
    default: {
        TRect tr = r;
        SetBkMode(dc, TRANSPARENT);
        const COLORREF old = SetTextColor(dc, c);
        DrawTextA(dc, "?", 1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SetTextColor(dc, old);
        break;
    }
    }
}

}  // namespace

// Draws into r, a copy, because ButtonFace shrinks the rectangle it is given. The caller's
// rectangle is written back in one case alone, a push button with DFCS_ADJUSTRECT. An unknown type
// draws nothing and returns false.
bool DrawFrameControl(HDC dc, TRect* rect, UINT type, UINT state) {
    if (!LookupDC(dc) || !rect) return false;
    TRect r = *rect;
    switch (type) {
    case DFC_BUTTON:
        // The kinds are separate bits, except the plain check box, which has none. It is therefore
        // what remains after the other tests, and shares CheckBox with the three-state box.
        if (state & DFCS_BUTTONPUSH) {
            ButtonFace(dc, r, state);
            if (state & DFCS_ADJUSTRECT) *rect = r;
        } else if (state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE)) {
            RadioButton(dc, r, state);
        } else if (state & DFCS_BUTTONRADIOMASK) {
            Fill(dc, r.Left, r.Top, r.Right, r.Bottom, 0xFFFFFF);
        } else {
            CheckBox(dc, r, state);
        }
        return true;
    case DFC_SCROLL: {
        const UINT which = state & 0xFF;
        if (which == DFCS_SCROLLSIZEGRIP) {
            Fill(dc, r.Left, r.Top, r.Right, r.Bottom, Sys(COLOR_BTNFACE));
            for (int k = 0; k < 3; ++k) {
                const int o = 4 * k + 2;
                for (int i = 0; i < r.Width() - o; ++i)
                    Fill(dc, r.Right - 1 - i, r.Bottom - o + i - (r.Width() - o), r.Right - i, r.Bottom - o + i - (r.Width() - o) + 1,
                         Sys(COLOR_BTNSHADOW));
            }
            return true;
        }
        ButtonFace(dc, r, state);
        // Values other than up, left and right, the combo box button among them, get the down
        // arrow.
        const int dir = which == DFCS_SCROLLUP ? 0 : which == DFCS_SCROLLLEFT ? 2 : which == DFCS_SCROLLRIGHT ? 3 : 1;
        // The arrow is measured on the full rectangle, not on r, which ButtonFace has shrunk. For
        // a 16 x 16 button that means 4 rows; the 12 x 12 interior would give 3.
        Glyph(dc, *rect, dir, state);
        return true;
    }
    case DFC_CAPTION:
        ButtonFace(dc, r, state);
        CaptionGlyph(dc, *rect, state & 0xFF, state);
        return true;
    case DFC_MENU:
    case DFC_POPUPMENU: {
        const UINT which = state & 0xFF;
        // Menu glyphs are black on white whatever the system colours are. Anything other than a
        // check or a bullet gets the arrow pointing right.
        Fill(dc, r.Left, r.Top, r.Right, r.Bottom, 0xFFFFFF);
        if (which == DFCS_MENUCHECK)
            CheckMark(dc, r.Left + (r.Width() - 7) / 2, r.Top + (r.Height() - 7) / 2, 0);
        else if (which == DFCS_MENUBULLET)
            Fill(dc, r.Left + r.Width() / 2 - 2, r.Top + r.Height() / 2 - 2, r.Left + r.Width() / 2 + 2,
                 r.Top + r.Height() / 2 + 2, 0);
        else
            Arrow(dc, r, 3, 0, 0);
        return true;
    }
    default: return false;
    }
}

// Inverts every second pixel along the border, so a second call with the same rectangle and
// clipping restores what was there. This needs each border pixel to be visited just once per call,
// which the loops below take care of.
bool DrawFocusRect(HDC dc, const TRect* rect) {
    GdiDC* d = LookupDC(dc);
    if (!d || !rect) return false;
    if (rect->Right <= rect->Left || rect->Bottom <= rect->Top) return true;
    Target t;
    if (!GetTarget(d, t)) return true;
    const TPoint a = ToDevicePoint(d, rect->Left, rect->Top);
    const TPoint b = ToDevicePoint(d, rect->Right, rect->Bottom);
    auto dot = [&](int x, int y) {
        // The pattern follows the device position, not the corner of the rectangle, so the same
        // pixels are chosen each time and the dots continue evenly around the corners.
        if (((x + y) & 1) == 0 && InRects(t.Clip, x, y)) PutPixel(t, x, y, 0, R2_NOT);
    };
    for (int x = a.X; x < b.X; ++x) {
        dot(x, a.Y);
        // In a rectangle one pixel high the top and bottom rows are the same; inverting it twice
        // would leave nothing visible. The side loop has the same test for a width of one.
        if (b.Y - 1 != a.Y) dot(x, b.Y - 1);
    }
    // Starts and ends one pixel in, since the horizontal lines have already inverted the corners.
    for (int y = a.Y + 1; y < b.Y - 1; ++y) {
        dot(a.X, y);
        if (b.X - 1 != a.X) dot(b.X - 1, y);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Icons

namespace {

// An icon with its own bitmaps, apart from those it was made from. Without a colour bitmap, Mask
// is twice the icon's height: the upper half is the mask and the lower half the image, as
// DrawIconEx reads it.
struct GdiIcon {
    GdiBitmap Color;
    GdiBitmap Mask;
    bool HasColor = false;
    // Marks the shared icons made by LoadIcon, which DestroyIcon must leave in place.
    bool Stock = false;
    TPoint Hotspot;
};

// The map is allocated on first use and not destroyed at exit, so handles can still be looked up
// while static objects are being torn down.
std::unordered_map<uintptr_t, GdiIcon*>& Icons() {
    static auto* icons = new std::unordered_map<uintptr_t, GdiIcon*>;
    return *icons;
}

uintptr_t gNextIcon = 0x40000;

GdiIcon* LookupIcon(HICON icon) {
    auto it = Icons().find(reinterpret_cast<uintptr_t>(icon));
    return it == Icons().end() ? nullptr : it->second;
}

// Takes ownership of the icon and gives it a handle, which is a key in the map and not a pointer.
// The counter moves on before use, so the first handle is 0x40004. Numbers of destroyed icons
// aren't handed out again, so an old handle finds nothing instead of another icon.
HICON RegisterIcon(GdiIcon* icon) {
    gNextIcon += 4;
    Icons()[gNextIcon] = icon;
    return reinterpret_cast<HICON>(gNextIcon);
}

}  // namespace

HICON CreateIconIndirect(const ICONINFO* info) {
    if (!info) return nullptr;
    GdiBitmap* mask = LookupBitmap(info->hbmMask);
    GdiBitmap* color = LookupBitmap(info->hbmColor);
    // One bitmap is enough. Past this point a missing mask implies that color is set, which the
    // allocation of the substitute mask relies on.
    if (!mask && !color) return nullptr;
    auto* icon = new GdiIcon;
    if (color) {
        icon->Color = *color;
        icon->HasColor = true;
    }
    if (mask) {
        icon->Mask = *mask;
    } else {
        AllocateBitmap(icon->Mask, color->Width, color->Height, 1, true, false);
    }
    // The source bitmaps may be selected into a DC at this moment. Their copies are not, so the
    // copied link must be cleared.
    icon->Color.SelectedIn = icon->Mask.SelectedIn = nullptr;
    icon->Hotspot = TPoint{static_cast<int32_t>(info->xHotspot), static_cast<int32_t>(info->yHotspot)};
    return RegisterIcon(icon);
}

HICON CopyIcon(HICON icon) {
    GdiIcon* i = LookupIcon(icon);
    if (!i) return nullptr;
    auto* copy = new GdiIcon(*i);
    // A copy of a stock icon belongs to the caller; with the flag left on, DestroyIcon would never
    // free it.
    copy->Stock = false;
    return RegisterIcon(copy);
}

bool DestroyIcon(HICON icon) {
    auto it = Icons().find(reinterpret_cast<uintptr_t>(icon));
    if (it == Icons().end()) return false;
    // Reports success but keeps the icon, because LoadIcon goes on handing out the same handle.
    if (it->second->Stock) return true;
    delete it->second;
    Icons().erase(it);
    return true;
}

bool GetIconInfo(HICON icon, ICONINFO* info) {
    GdiIcon* i = LookupIcon(icon);
    if (!i || !info) return false;
    info->fIcon = true;
    info->xHotspot = static_cast<DWORD>(i->Hotspot.X);
    info->yHotspot = static_cast<DWORD>(i->Hotspot.Y);
    // Every call creates new bitmap objects from the icon's own. The caller owns them and has to
    // delete them; the icon doesn't keep their handles.
    info->hbmMask = static_cast<HBITMAP>(RegisterObject(new GdiBitmap(i->Mask), GdiKind::Bitmap));
    info->hbmColor =
        i->HasColor ? static_cast<HBITMAP>(RegisterObject(new GdiBitmap(i->Color), GdiKind::Bitmap)) : nullptr;
    return true;
}

bool DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT flags) {
    GdiDC* d = LookupDC(dc);
    GdiIcon* i = LookupIcon(icon);
    if (!d || !i) return false;
    const GdiBitmap& ref = i->HasColor ? i->Color : i->Mask;
    const int iw = ref.Width;
    // Without colour the mask holds two pictures one above the other, so half its height is the
    // icon's height.
    const int ih = i->HasColor ? ref.Height : ref.Height / 2;
    if (width == 0) width = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : iw;
    if (height == 0) height = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : ih;
    if (iw <= 0 || ih <= 0 || width <= 0 || height <= 0) return true;
    // With neither DI_MASK nor DI_IMAGE given, both are used, so the call still draws something.
    if (!(flags & DI_NORMAL)) flags |= DI_NORMAL;
    Target t;
    if (!GetTarget(d, t)) return true;
    // The alpha channel counts when it says something: pixels drawn by the
    // drawing calls are all opaque, and a channel of one value is no mask.
    bool anyAlpha = false;
    if (i->HasColor && i->Color.Bpp == 32) {
        // Stops at the first partly transparent pixel, or once both opaque and other pixels have
        // turned up. A channel that is 0 throughout or 255 throughout leaves anyAlpha false, and
        // the mask decides.
        bool seenOpaque = false, seenOther = false;
        for (int yy = 0; yy < ih && !anyAlpha; ++yy)
            for (int xx = 0; xx < iw; ++xx) {
                const uint32_t a = i->Color.Get(xx, yy) >> 24;
                if (a == 255) seenOpaque = true;
                else seenOther = true;
                if ((a != 0 && a != 255) || (seenOpaque && seenOther)) {
                    anyAlpha = true;
                    break;
                }
            }
    }
    const TPoint o = ToDevicePoint(d, x, y);
    // Cutting the icon's area with the clip region first means the loops visit visible pixels
    // only. The position is mapped to device coordinates, while width and height are taken as
    // device pixels.
    for (const TRect& r : CombineRects(RectsOf(TRect{o.X, o.Y, o.X + width, o.Y + height}), t.Clip, RegionOp::And))
        for (int py = r.Top; py < r.Bottom; ++py)
            for (int px = r.Left; px < r.Right; ++px) {
                // Picks the source pixel by integer scaling, without smoothing. A 32-pixel icon
                // drawn 16 wide takes column 5 * 32 / 16 = 10 for the sixth pixel. As px - o.X
                // stays below width, sx stays below iw.
                const int sx = (px - o.X) * iw / width, sy = (py - o.Y) * ih / height;
                const int bx = px + t.Ox, by = py + t.Oy;
                if (bx < 0 || by < 0 || bx >= t.Bmp->Width || by >= t.Bmp->Height) continue;
                const uint32_t dst = t.Bmp->Get(bx, by);
                if (anyAlpha && (flags & DI_IMAGE)) {
                    const uint32_t s = i->Color.Get(sx, sy);
                    const int a = static_cast<int>(s >> 24);
                    auto ch = [&](int shift) {
                        // Mixes one channel by alpha; adding 127 rounds to the nearest value. A
                        // source of 200 at alpha 128 over 100 gives (25600 + 12700 + 127) / 255 =
                        // 150. The icon's colours are multiplied here, so they are taken as not
                        // premultiplied.
                        return static_cast<uint32_t>((((s >> shift) & 0xFF) * a + ((dst >> shift) & 0xFF) * (255 - a) + 127) / 255)
                               << shift;
                    };
                    t.Bmp->Set(bx, by, 0xFF000000u | ch(16) | ch(8) | ch(0));
                    continue;
                }
                // The classic two steps: a mask bit of 0 blackens the destination and 1 keeps it,
                // then the image is XORed in. So 0 shows the icon's colour, 1 with black is
                // transparent, and 1 with white inverts the background.
                const bool maskBit = i->Mask.Index(sx, sy) != 0;
                uint32_t out = dst;
                if (flags & DI_MASK) out = maskBit ? dst : 0xFF000000u;
                if (flags & DI_IMAGE) {
                    uint32_t colour = i->HasColor ? i->Color.Get(sx, sy)
                                                  : (i->Mask.Index(sx, sy + ih) ? 0xFFFFFFFFu : 0xFF000000u);
                    out = (out ^ colour) & 0x00FFFFFFu;
                    // Without the mask step there is nothing to combine with, so the image
                    // replaces the destination.
                    if (!(flags & DI_MASK)) out = colour & 0x00FFFFFFu;
                }
                t.Bmp->Set(bx, by, 0xFF000000u | out);
            }
    return true;
}

bool DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE); }

HICON LoadIcon(HINSTANCE instance, const char* name) {
    // Serves the system's icons alone: no module, and a number in place of a name.
    if (instance || !IS_INTRESOURCE(name)) return nullptr;
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    static auto* stock = new std::map<uintptr_t, HICON>;
    auto it = stock->find(id);
    // Each id is drawn once, and later calls return the same handle.
    if (it != stock->end()) return it->second;
    if (id < IDI_APPLICATION || id > IDI_WINLOGO) return nullptr;
    // A 32 x 32 picture of its own for each standard icon.
    auto* icon = new GdiIcon;
    icon->Stock = true;
    icon->HasColor = true;
    AllocateBitmap(icon->Color, 32, 32, 32, true, false);
    AllocateBitmap(icon->Mask, 32, 32, 1, true, false);
    const uint32_t colours[] = {0xFF3A6EA5u, 0xFFC00000u, 0xFF2060C0u, 0xFFE0B000u, 0xFF2060C0u, 0xFF3A6EA5u};
    const uint32_t c = colours[std::min<uintptr_t>(id - IDI_APPLICATION, 5)];
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The centre of 32 pixels lies between 15 and 16, hence 15.5, which keeps the disc
            // symmetrical.
            const double dx = x - 15.5, dy = y - 15.5;
            const bool inside = dx * dx + dy * dy <= 15.5 * 15.5;
            icon->Mask.SetIndex(x, y, inside ? 0 : 1);
            // A white bar in the disc: columns 14 to 17, rows 5 to 21.
            const bool mark = std::abs(dx) < 2.5 && (dy < 6 && dy > -11);
            // Outside the disc the pixel is 0 and its mask bit 1, so both ways of drawing in
            // DrawIconEx leave the background alone there.
            icon->Color.Set(x, y, inside ? (mark ? 0xFFFFFFFFu : c) : 0);
        }
    HICON h = RegisterIcon(icon);
    (*stock)[id] = h;
    return h;
}

// ---------------------------------------------------------------------------
// The system's standard bitmaps

namespace {

// The system bitmaps drawn so far, each with the system colours it was drawn
// in: every library's controls load the check boxes as they start, and
// drawing them is most of a start's drawing. A copy of one drawn in the same
// colours is the same bitmap.
struct DrawnSystemBitmap {
    uintptr_t id;
    std::array<COLORREF, COLOR_ENDCOLORS + 1> colours;
    int width, height;
    std::vector<uint8_t> bits;
};

// The full set of system colours serves as the key. It takes in more than the bitmaps use, so an
// unrelated colour change costs a redraw but can't return an outdated picture.
std::array<COLORREF, COLOR_ENDCOLORS + 1> SystemColours() {
    std::array<COLORREF, COLOR_ENDCOLORS + 1> c{};
    for (int i = 0; i <= COLOR_ENDCOLORS; ++i) c[static_cast<size_t>(i)] = GetSysColor(i);
    return c;
}

// Guards the list returned by Drawn(); hold it while reading or changing entries.
std::mutex drawnLock;
std::vector<DrawnSystemBitmap>& Drawn() {
    static auto* drawn = new std::vector<DrawnSystemBitmap>;  // never freed: libraries may ask as they unload
    return *drawn;
}

HBITMAP DrawSystemBitmap(uintptr_t id);

}  // namespace

HBITMAP LoadBitmap(void* module, const char* name) {
    if (module || !IS_INTRESOURCE(name)) return nullptr;
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    const auto colours = SystemColours();
    {
        std::lock_guard<std::mutex> hold(drawnLock);
        for (const DrawnSystemBitmap& d : Drawn()) {
            // An entry drawn in other colours is passed over here and replaced after the redraw
            // below.
            if (d.id != id || d.colours != colours) continue;
            HDC screen = GetDC(nullptr);
            HBITMAP bmp = CreateCompatibleBitmap(screen, d.width, d.height);
            ReleaseDC(nullptr, screen);
            // The stored bits go into a new bitmap, so each caller has one of its own to change or
            // delete without touching the stored copy.
            if (bmp) SetBitmapBits(bmp, static_cast<DWORD>(d.bits.size()), d.bits.data());
            return bmp;
        }
    }
    // Drawing happens without the lock. Two threads may both draw the same id, which is harmless,
    // as the later one replaces the entry of the earlier.
    HBITMAP bmp = DrawSystemBitmap(id);
    if (!bmp) return nullptr;
    BITMAP info{};
    if (GetObject(bmp, sizeof info, &info)) {
        DrawnSystemBitmap d{id, colours, info.bmWidth, info.bmHeight, {}};
        d.bits.resize(static_cast<size_t>(info.bmWidthBytes) * static_cast<size_t>(info.bmHeight));
        // Stored only when every byte was read; if not, the caller still gets the bitmap and the
        // next call draws it again.
        if (GetBitmapBits(bmp, static_cast<LONG>(d.bits.size()), d.bits.data()) == static_cast<LONG>(d.bits.size())) {
            std::lock_guard<std::mutex> hold(drawnLock);
            auto& drawn = Drawn();
            // Removes the entry for this id, such as one in former colours, so the list holds at
            // most one per id and doesn't grow with colour changes.
            drawn.erase(std::remove_if(drawn.begin(), drawn.end(), [&](const DrawnSystemBitmap& x) { return x.id == id; }),
                        drawn.end());
            drawn.push_back(std::move(d));
        }
    }
    return bmp;
}

namespace {

HBITMAP DrawSystemBitmap(uintptr_t id) {
    int w = 0, h = 0;
    if (id == OBM_CHECKBOXES) {
        w = 13 * 4;
        h = 13 * 3;
    } else if (id == OBM_CHECK) {
        w = h = 13;
    } else if (id == OBM_COMBO) {
        w = 16;
        h = 16;
    } else {
        return nullptr;
    }
    HDC screen = GetDC(nullptr);
    // Made from the screen DC, as in LoadBitmap, so that stored bits match the layout of the
    // bitmap they are later copied into.
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bmp);
    Fill(mem, 0, 0, w, h, Sys(COLOR_BTNFACE));
    if (id == OBM_CHECKBOXES) {
        // Rows: check boxes, radio buttons, three-state boxes; columns:
        // normal, checked, pushed, pushed and checked.
        const UINT kinds[3] = {DFCS_BUTTONCHECK, DFCS_BUTTONRADIO, DFCS_BUTTON3STATE};
        const UINT states[4] = {0, DFCS_CHECKED, DFCS_PUSHED, DFCS_PUSHED | DFCS_CHECKED};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) {
                // Cells are 13 pixels square, the size of a check box, so each box fills its cell.
                // Row 1, column 3 is {39, 13, 52, 26}, the pushed and checked radio button.
                TRect r{col * 13, row * 13, col * 13 + 13, row * 13 + 13};
                DrawFrameControl(mem, &r, DFC_BUTTON, kinds[row] | states[col]);
            }
    } else if (id == OBM_CHECK) {
        CheckMark(mem, 3, 3, 0);
    } else {
        Arrow(mem, TRect{0, 0, w, h}, 1, 0, 0);
    }
    // The bitmap must be out of the memory DC before it is handed over, since a bitmap can be
    // selected into one DC at a time.
    SelectObject(mem, old);
    DeleteDC(mem);
    return bmp;
}

}  // namespace

// ---------------------------------------------------------------------------
// PNG output

bool qwin_gdi::WriteBitmapPng(const GdiBitmap& b, const TRect& part, bool withAlpha, const char* path) {
    // Cuts the requested part to the bitmap, so the reads below stay within it. A part wholly
    // outside gives a negative size, which becomes 0 and returns false.
    const TRect r{std::max(part.Left, 0), std::max(part.Top, 0), std::min(part.Right, b.Width),
                  std::min(part.Bottom, b.Height)};
    const int w = std::max(r.Width(), 0), h = std::max(r.Height(), 0);
    if (w == 0 || h == 0 || b.Memory.empty()) return false;
    cairo_surface_t* s = cairo_image_surface_create(withAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
    // Cairo reports failure through an error surface, not a null pointer, so the status has to be
    // asked and the surface destroyed even then.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        // Rows are found by the stride that cairo reports, which can be larger than four bytes
        // times the width.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t v = b.Get(r.Left + x, r.Top + y);
            if (withAlpha) {
                // Premultiplied, as the image format needs it.
                const uint32_t a = v >> 24;
                // Caps each colour at alpha, the highest value the format allows, without
                // multiplying. At alpha 128 a channel of 200 becomes 128 and one of 100 stays 100;
                // at alpha 0 the pixel becomes 0.
                auto ch = [&](int shift) { return std::min<uint32_t>((v >> shift) & 0xFF, a) << shift; };
                v = (a << 24) | ch(16) | ch(8) | ch(0);
            } else {
                v |= 0xFF000000u;
            }
            row[x] = v;
        }
    }
    // Tells cairo that the pixels were changed directly, which it requires before it uses the
    // surface again.
    cairo_surface_mark_dirty(s);
    const bool ok = cairo_surface_write_to_png(s, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}
