// Theme services: a light visual style of our own, drawn with the GDI calls.
#include "WinTheme.h"

#include <algorithm>
#include <map>
#include <string>

#include "WinStrings.h"
#include "WinUserWorld.h"

namespace {

// The kind of control a theme handle stands for. OpenThemeData picks it once from the class name,
// and the other calls look it up again through ClassOf to choose how to paint, measure or colour a
// part. Part and state numbers have a meaning only together with it.
enum class ThemeClass {
    Button, Edit, ScrollBar, ComboBox, Tab, Progress, Spin, Window, Toolbar, Header, ListView, TreeView, Status,
    Rebar, Tooltip, Trackbar, Globals
};

struct NamedClass {
    const char* Name;
    ThemeClass Class;
};

// Names are in capitals because OpenThemeData raises the requested list to upper case before an
// exact comparison. A class added here in mixed case would not be found.
constexpr NamedClass kClasses[] = {
    {"BUTTON", ThemeClass::Button},     {"EDIT", ThemeClass::Edit},         {"SCROLLBAR", ThemeClass::ScrollBar},
    {"COMBOBOX", ThemeClass::ComboBox}, {"TAB", ThemeClass::Tab},           {"PROGRESS", ThemeClass::Progress},
    {"SPIN", ThemeClass::Spin},         {"WINDOW", ThemeClass::Window},     {"TOOLBAR", ThemeClass::Toolbar},
    {"HEADER", ThemeClass::Header},     {"LISTVIEW", ThemeClass::ListView}, {"TREEVIEW", ThemeClass::TreeView},
    {"STATUS", ThemeClass::Status},     {"REBAR", ThemeClass::Rebar},       {"TOOLTIP", ThemeClass::Tooltip},
    {"TRACKBAR", ThemeClass::Trackbar}, {"GLOBALS", ThemeClass::Globals},
};

// Open handles and their classes. The map is allocated once and not deleted, so it can still be
// used while static objects are being destroyed at exit.
std::map<uintptr_t, ThemeClass>& Themes() {
    static auto* themes = new std::map<uintptr_t, ThemeClass>;
    return *themes;
}

// Raised by 4 before each use, so the first handle is 0x80004. Closed values are not handed out
// again by the counter as it climbs, which lets a stale handle be told from a live one.
uintptr_t gNextTheme = 0x80000;

// The handle is only a key and is not dereferenced, so a null or closed one simply fails the
// lookup. c is written on success only; callers must return before using it otherwise.
bool ClassOf(HTHEME theme, ThemeClass& c) {
    auto it = Themes().find(reinterpret_cast<uintptr_t>(theme));
    if (it == Themes().end()) return false;
    c = it->second;
    return true;
}

// Colours of the style.
constexpr COLORREF kButtonBorder = RGB(0, 60, 116);
constexpr COLORREF kBoxBorder = RGB(28, 81, 128);
constexpr COLORREF kDisabledBorder = RGB(201, 199, 186);
constexpr COLORREF kDisabledText = RGB(161, 161, 146);
constexpr COLORREF kHot = RGB(248, 179, 48);
constexpr COLORREF kCheck = RGB(33, 161, 33);
constexpr COLORREF kEditBorder = RGB(127, 157, 185);
constexpr COLORREF kEditDisabled = RGB(235, 235, 228);
// Besides being painted by Flat and the dialog parts, this is what GetThemeColor reports as the
// general fill, so a change here shifts both together.
constexpr COLORREF kFace = RGB(236, 233, 216);
constexpr COLORREF kFlatBorder = RGB(172, 168, 153);
constexpr COLORREF kArrowFill = RGB(193, 211, 251);
constexpr COLORREF kArrowGlyph = RGB(77, 97, 133);
constexpr COLORREF kTrack = RGB(243, 241, 236);
constexpr COLORREF kTabBorder = RGB(145, 155, 156);
// Painted for tab panes and reported as the Tab fill colour, so a control that asks for the colour
// can match the pane behind it.
constexpr COLORREF kPane = RGB(252, 252, 254);
constexpr COLORREF kChunk = RGB(47, 214, 48);
constexpr COLORREF kCaption = RGB(0, 84, 227);

// The right and bottom edges are exclusive, as FillRect has it: a rectangle from 4 to 5 is one
// pixel wide. The line drawing below relies on this.
void Fill(HDC dc, const TRect& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// Draws a border one pixel thick just inside r and leaves the interior alone, so it can go on top
// of a fill.
void Frame(HDC dc, const TRect& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FrameRect(dc, &r, b);
    DeleteObject(b);
}

void Gradient(HDC dc, const TRect& r, COLORREF top, COLORREF bottom, bool vertical = true) {
    // Callers pass rectangles already shrunk by a pixel on each side, so a part two pixels wide or
    // less arrives here empty or inverted.
    if (IsRectEmpty(&r)) return;
    // Vertex colours have 16 bits a channel, hence the shift by 8: 255 becomes 0xFF00. With
    // vertical false the first colour is at the left and the second at the right.
    TRIVERTEX v[2] = {{r.Left, r.Top, static_cast<COLOR16>(GetRValue(top) << 8), static_cast<COLOR16>(GetGValue(top) << 8),
                       static_cast<COLOR16>(GetBValue(top) << 8), 0},
                      {r.Right, r.Bottom, static_cast<COLOR16>(GetRValue(bottom) << 8),
                       static_cast<COLOR16>(GetGValue(bottom) << 8), static_cast<COLOR16>(GetBValue(bottom) << 8), 0}};
    GRADIENT_RECT g{0, 1};
    GradientFill(dc, v, 2, &g, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

// A frame with its four corner pixels left out (the rounded look).
void RoundFrame(HDC dc, const TRect& r, COLORREF c) {
    // Below three pixels the strips without corners vanish: at 2 by 2 all four would be empty and
    // nothing would show. A plain frame is drawn instead.
    if (r.Width() < 3 || r.Height() < 3) {
        Frame(dc, r, c);
        return;
    }
    Fill(dc, TRect{r.Left + 1, r.Top, r.Right - 1, r.Top + 1}, c);
    Fill(dc, TRect{r.Left + 1, r.Bottom - 1, r.Right - 1, r.Bottom}, c);
    Fill(dc, TRect{r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1}, c);
    Fill(dc, TRect{r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1}, c);
}

// Direction 0 points up, 1 down, 2 left and any other value right. The size follows the shorter
// side: for 17 by 17, h is (17 + 1) / 4 = 4, and the tip is 2 pixels wide and the base 8. Very
// small parts still get two steps.
void Arrow(HDC dc, const TRect& r, int direction, COLORREF c) {
    const int s = std::min(r.Width(), r.Height());
    const int h = std::max(2, (s + 1) / 4);
    const int cx = r.Left + r.Width() / 2, cy = r.Top + r.Height() / 2;
    for (int i = 0; i < h; ++i) {
        // Two pixels thick chevron rows from the tip.
        switch (direction) {
        // Step i is centred on cx and 2 * (i + 1) pixels wide. Each step moves one pixel but is
        // two thick, so neighbours overlap and leave no gaps.
        case 0: Fill(dc, TRect{cx - i - 1, cy - h / 2 + i, cx + i + 1, cy - h / 2 + i + 2}, c); break;
        case 1: Fill(dc, TRect{cx - i - 1, cy + h / 2 - i - 1, cx + i + 1, cy + h / 2 - i + 1}, c); break;
        case 2: Fill(dc, TRect{cx - h / 2 + i, cy - i - 1, cx - h / 2 + i + 2, cy + i + 1}, c); break;
        default: Fill(dc, TRect{cx + h / 2 - i - 1, cy - i - 1, cx + h / 2 - i + 1, cy + i + 1}, c); break;
        }
    }
}

// State 1 normal, 2 hot, 3 pressed, 4 disabled.
void SoftButton(HDC dc, const TRect& r, int state) {
    // Shades from white at the top to a colour for the state. Values outside 2 to 4 get the normal
    // fill, so callers whose states are numbered in groups must reduce them to 1 to 4 first.
    const COLORREF fill = state == 2 ? RGB(210, 222, 252) : state == 3 ? RGB(152, 179, 239) : state == 4 ? RGB(238, 237, 229) : kArrowFill;
    Gradient(dc, TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, RGB(255, 255, 255), fill);
    RoundFrame(dc, r, state == 4 ? kDisabledBorder : RGB(180, 200, 246));
}

// Paints from the inside out: the fill, then the rounded border, then for a hot or default button
// a second ring one pixel further in. The ring must come after the fill, which covers the same
// rectangle.
void PushButton(HDC dc, const TRect& r, int state) {
    const bool disabled = state == PBS_DISABLED;
    const TRect inner{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    if (disabled)
        Fill(dc, inner, RGB(245, 244, 234));
    else if (state == PBS_PRESSED)
        Gradient(dc, inner, RGB(226, 226, 218), RGB(242, 241, 236));
    else
        Gradient(dc, inner, RGB(255, 255, 255), RGB(236, 235, 230));
    RoundFrame(dc, r, disabled ? kDisabledBorder : kButtonBorder);
    if (state == PBS_HOT) Frame(dc, inner, kHot);
    if (state == PBS_DEFAULTED) Frame(dc, inner, RGB(137, 173, 228));
}

void CheckMark(HDC dc, int x, int y, COLORREF c) {
    for (int i = 0; i < 7; ++i) {
        // The stroke goes down for three columns and then up for four: tops are y+2, y+3, y+4,
        // y+3, y+2, y+1, y. With three pixels a column the mark fills a 7 by 7 square.
        const int top = i < 3 ? y + 2 + i : y + 4 - (i - 2);
        Fill(dc, TRect{x + i, top, x + i + 1, top + 3}, c);
    }
}

void CheckBox(HDC dc, const TRect& r, int state) {
    // The box is always 13 pixels, centred in r, whatever size r has; GetThemePartSize reports the
    // same 13 and must be changed along with it.
    const int x = r.Left + (r.Width() - 13) / 2, y = r.Top + (r.Height() - 13) / 2;
    const TRect box{x, y, x + 13, y + 13};
    // States run in groups of four, one group for each kind. State 7 gives base 6 % 4 = 2 and kind
    // 6 / 4 = 1, a pressed, checked box.
    const int base = (state - 1) % 4;  // 0 normal, 1 hot, 2 pressed, 3 disabled
    const int kind = (state - 1) / 4;  // 0 unchecked, 1 checked, 2 mixed
    const TRect inner{x + 1, y + 1, x + 12, y + 12};
    if (base == 3)
        Fill(dc, inner, RGB(255, 255, 255));
    else
        Gradient(dc, inner, base == 2 ? RGB(176, 176, 167) : RGB(220, 220, 215), RGB(255, 255, 255));
    Frame(dc, box, base == 3 ? kDisabledBorder : kBoxBorder);
    if (base == 1) Frame(dc, inner, kHot);
    const COLORREF mark = base == 3 ? kDisabledBorder : kCheck;
    // An offset of 3 centres the 7 pixel mark: 3 + 7 + 3 = 13.
    if (kind == 1) CheckMark(dc, x + 3, y + 3, mark);
    if (kind == 2) Fill(dc, TRect{x + 3, y + 3, x + 10, y + 10}, mark);
}

void RadioButton(HDC dc, const TRect& r, int state) {
    const int x = r.Left + (r.Width() - 13) / 2, y = r.Top + (r.Height() - 13) / 2;
    // Grouped in fours like the check box states. Only pressed and disabled change the look here;
    // hot is painted like normal.
    const int base = (state - 1) % 4;
    const bool checked = state >= RBS_CHECKEDNORMAL;
    HPEN pen = CreatePen(PS_SOLID, 1, base == 3 ? kDisabledBorder : kBoxBorder);
    HBRUSH brush = CreateSolidBrush(base == 2 ? RGB(226, 226, 218) : RGB(255, 255, 255));
    HGDIOBJ op = SelectObject(dc, pen), ob = SelectObject(dc, brush);
    Ellipse(dc, x, y, x + 13, y + 13);
    // The old pen and brush go back first, because GDI objects must not be deleted while they are
    // selected into a device context.
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(pen);
    DeleteObject(brush);
    if (checked) {
        HBRUSH dot = CreateSolidBrush(base == 3 ? kDisabledBorder : kCheck);
        // The null pen keeps the dot free of an outline. It is a stock object, so only the brush
        // is deleted afterwards.
        HGDIOBJ od = SelectObject(dc, dot), on = SelectObject(dc, GetStockObject(NULL_PEN));
        Ellipse(dc, x + 4, y + 4, x + 10, y + 10);
        SelectObject(dc, od);
        SelectObject(dc, on);
        DeleteObject(dot);
    }
}

// The plain look for classes and parts without a drawing of their own. Only states 2 and 3 change
// the fill; any other state gets the face colour.
void Flat(HDC dc, const TRect& r, int state) {
    const COLORREF fill = state == 2 ? RGB(244, 242, 232) : state == 3 ? RGB(220, 216, 200) : kFace;
    Fill(dc, r, fill);
    Frame(dc, r, kFlatBorder);
}

// Paints one part and returns its result to DrawThemeBackground, which has already saved the
// device context and set the clip. Button, ScrollBar and ComboBox answer E_FAIL for a part they do
// not know and paint nothing; the other classes fall back to a general look.
HRESULT Draw(ThemeClass cls, HDC dc, int part, int state, const TRect& r) {
    switch (cls) {
    case ThemeClass::Button:
        switch (part) {
        case BP_PUSHBUTTON:
        case BP_USERBUTTON: PushButton(dc, r, state); return S_OK;
        case BP_CHECKBOX: CheckBox(dc, r, state); return S_OK;
        case BP_RADIOBUTTON: RadioButton(dc, r, state); return S_OK;
        // Only the outline is drawn, so whatever is already inside the group stays visible.
        case BP_GROUPBOX: RoundFrame(dc, r, RGB(208, 208, 191)); return S_OK;
        default: return E_FAIL;
        }
    case ThemeClass::Edit: {
        // Read-only shares the grey fill with disabled but keeps the normal border colour.
        const bool grey = state == ETS_DISABLED || state == ETS_READONLY;
        Fill(dc, r, grey ? kEditDisabled : RGB(255, 255, 255));
        Frame(dc, r, state == ETS_DISABLED ? kDisabledBorder : kEditBorder);
        return S_OK;
    }
    case ThemeClass::ScrollBar:
        switch (part) {
        case SBP_ARROWBTN: {
            // Arrow button states 1 to 16 come in fours, one group each for up, down, left and
            // right. State 6 gives dir 5 / 4 = 1 and s = 5 % 4 + 1 = 2, a hot down arrow.
            const int dir = (state - 1) / 4, s = (state - 1) % 4 + 1;
            SoftButton(dc, r, s);
            Arrow(dc, r, dir, s == 4 ? RGB(193, 193, 193) : kArrowGlyph);
            return S_OK;
        }
        case SBP_THUMBBTNHORZ:
        case SBP_THUMBBTNVERT: SoftButton(dc, r, state); return S_OK;
        case SBP_LOWERTRACKHORZ:
        case SBP_UPPERTRACKHORZ:
        case SBP_LOWERTRACKVERT:
        case SBP_UPPERTRACKVERT: Fill(dc, r, state == SCRBS_PRESSED ? RGB(230, 228, 220) : kTrack); return S_OK;
        case SBP_GRIPPERHORZ:
        case SBP_GRIPPERVERT: {
            const bool vert = part == SBP_GRIPPERVERT;
            // Four lines two pixels apart span seven pixels, which fits the 8 by 8 size given by
            // GetThemePartSize. They start at the corner of r and are not centred, so the caller
            // has to place the rectangle.
            for (int i = 0; i < 4; ++i) {
                const int o = 2 * i;
                const TRect line = vert ? TRect{r.Left + 1, r.Top + o, r.Right - 1, r.Top + o + 1}
                                        : TRect{r.Left + o, r.Top + 1, r.Left + o + 1, r.Bottom - 1};
                Fill(dc, line, RGB(238, 244, 254));
            }
            return S_OK;
        }
        case SBP_SIZEBOX: Fill(dc, r, kTrack); return S_OK;
        default: return E_FAIL;
        }
    case ThemeClass::ComboBox:
    case ThemeClass::Spin: {
        // Only the drop-down button of a combo box is drawn here. For Spin no part is refused: one
        // that is not listed below gets the left arrow.
        if (cls == ThemeClass::ComboBox && part != CP_DROPDOWNBUTTON) return E_FAIL;
        SoftButton(dc, r, state);
        int dir = 1;
        // The horizontal pair maps up to the right arrow (3) and down to the left one (2).
        if (cls == ThemeClass::Spin) dir = part == SPNP_UP ? 0 : part == SPNP_DOWN ? 1 : part == SPNP_UPHORZ ? 3 : 2;
        Arrow(dc, r, dir, state == 4 ? RGB(193, 193, 193) : kArrowGlyph);
        return S_OK;
    }
    case ThemeClass::Tab:
        if (part == TABP_PANE || part == TABP_BODY) {
            Fill(dc, r, kPane);
            if (part == TABP_PANE) Frame(dc, r, kTabBorder);
            return S_OK;
        }
        Gradient(dc, r, RGB(255, 255, 255), RGB(236, 235, 230));
        // The frame is one pixel taller than the tab, so its bottom line falls in the row just
        // below r. With Bottom at 20 the tab's last row is 19 and the line is in row 20, which
        // leaves the tab itself open at the bottom.
        Frame(dc, TRect{r.Left, r.Top, r.Right, r.Bottom + 1}, kTabBorder);
        // The coloured stripe covers the top two rows, including the frame's top line, and so has
        // to be painted after the frame.
        if (state == TIS_SELECTED || state == TIS_HOT)
            Fill(dc, TRect{r.Left, r.Top, r.Right, r.Top + 2}, state == TIS_SELECTED ? RGB(255, 200, 60) : RGB(231, 162, 0));
        return S_OK;
    case ThemeClass::Progress:
        if (part == PP_CHUNK || part == PP_CHUNKVERT) {
            // The shading runs across the thickness of the bar: top to bottom for a horizontal
            // bar, left to right for a vertical one.
            Gradient(dc, r, RGB(170, 238, 170), kChunk, part == PP_CHUNK);
            return S_OK;
        }
        Fill(dc, r, RGB(255, 255, 255));
        RoundFrame(dc, r, RGB(104, 104, 104));
        return S_OK;
    case ThemeClass::Window:
        switch (part) {
        case WP_CAPTION:
        case WP_SMALLCAPTION:
            Gradient(dc, r, state == CS_INACTIVE ? RGB(157, 185, 235) : RGB(61, 149, 255),
                     state == CS_INACTIVE ? RGB(117, 140, 220) : kCaption);
            return S_OK;
        case WP_FRAMELEFT:
        case WP_FRAMERIGHT:
        case WP_FRAMEBOTTOM: Fill(dc, r, state == CS_INACTIVE ? RGB(117, 140, 220) : kCaption); return S_OK;
        case WP_CLOSEBUTTON:
        case WP_MINBUTTON:
        case WP_MAXBUTTON:
        case WP_RESTOREBUTTON:
        case WP_HELPBUTTON: {
            // Only the colour tells the close button from the others; no symbol is drawn on any of
            // them. Disabled replaces either colour.
            const COLORREF base = part == WP_CLOSEBUTTON ? RGB(228, 90, 44) : RGB(40, 110, 240);
            Fill(dc, r, state == CBS_DISABLED ? RGB(160, 170, 200) : base);
            RoundFrame(dc, r, RGB(255, 255, 255));
            return S_OK;
        }
        case WP_DIALOG: Fill(dc, r, kFace); return S_OK;
        default: Fill(dc, r, kFace); return S_OK;
        }
    case ThemeClass::TreeView:
        if (part == TVP_GLYPH) {
            Fill(dc, r, RGB(255, 255, 255));
            Frame(dc, r, RGB(145, 155, 156));
            const int cy = r.Top + r.Height() / 2, cx = r.Left + r.Width() / 2;
            // The horizontal bar alone is the minus of an open node; a closed node adds the
            // vertical bar to make a plus. In the 9 pixel glyph each bar is 5 long, from 2 up to
            // 7. Colour 0 is black.
            Fill(dc, TRect{r.Left + 2, cy, r.Right - 2, cy + 1}, 0);
            if (state == GLPS_CLOSED) Fill(dc, TRect{cx, r.Top + 2, cx + 1, r.Bottom - 2}, 0);
            return S_OK;
        }
        Flat(dc, r, state);
        return S_OK;
    default: Flat(dc, r, state); return S_OK;
    }
}

// Used both for drawing text and for answering TMT_TEXTCOLOR, so the two agree.
COLORREF TextColour(ThemeClass cls, int part, int state) {
    bool disabled = false;
    switch (cls) {
    case ThemeClass::Button:
        // Check boxes and radio buttons have a disabled state at the end of each group of four, so
        // states 4, 8 and 12 all count.
        disabled = (part == BP_PUSHBUTTON && state == PBS_DISABLED) ||
                   ((part == BP_CHECKBOX || part == BP_RADIOBUTTON) && (state - 1) % 4 == 3) ||
                   (part == BP_GROUPBOX && state == GBS_DISABLED);
        break;
    case ThemeClass::Edit: disabled = state == ETS_DISABLED; break;
    case ThemeClass::Tab: disabled = state == TIS_DISABLED; break;
    // Classes without a case of their own treat state 4 as disabled, except Window.
    default: disabled = state == 4 && cls != ThemeClass::Window; break;
    }
    if (cls == ThemeClass::Window && (part == WP_CAPTION || part == WP_SMALLCAPTION)) return RGB(255, 255, 255);
    return disabled ? kDisabledText : RGB(0, 0, 0);
}

// Pixels between a part's edge and its content, the same on all four sides. The content rectangle,
// the extent and the margins all take it from here, which keeps them consistent with each other.
int ContentInset(ThemeClass cls, int part) {
    switch (cls) {
    case ThemeClass::Button: return part == BP_PUSHBUTTON ? 3 : 0;
    case ThemeClass::Edit: return 1;
    case ThemeClass::Tab: return part == TABP_PANE ? 1 : 3;
    case ThemeClass::Progress: return part == PP_BAR || part == PP_BARVERT ? 3 : 0;
    case ThemeClass::ScrollBar:
    case ThemeClass::ComboBox:
    case ThemeClass::Spin: return 1;
    default: return 2;
    }
}

// Null gives an empty text. Characters outside Windows-1252 turn into '?', so such a class name
// matches no entry of kClasses.
std::string Ascii(const char16_t* text) {
    if (!text) return {};
    std::u16string_view v(text);
    return WideToAnsiString(v);
}

}  // namespace

bool IsThemeActive() { return qwin_user::W().Themes; }
bool IsAppThemed() { return qwin_user::W().Themes; }

// Takes a list of class names separated by semicolons and opens the first one that is known: "Foo;
// Button" gives the Button class. Null comes back when themes are off, the list is null or no name
// matches, and callers are then expected to draw without a theme.
HTHEME OpenThemeData(HWND, const char16_t* classList) {
    if (!qwin_user::W().Themes || !classList) return nullptr;
    const std::string list = qwin_user::Upper(Ascii(classList));
    size_t start = 0;
    // After the last name start becomes size + 1, which ends the loop. An empty list gets one pass
    // with an empty name and matches nothing.
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string name = list.substr(start, end - start);
        // Trims spaces on both sides. For a name of spaces only, the first erase removes
        // everything and the second, starting at npos + 1 = 0, has nothing left to do.
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        for (const NamedClass& c : kClasses)
            if (name == c.Name) {
                // Every successful open gets its own entry, even for a class that is already open,
                // so each needs its own CloseThemeData.
                gNextTheme += 4;
                Themes()[gNextTheme] = c.Class;
                return reinterpret_cast<HTHEME>(gNextTheme);
            }
        start = end + 1;
    }
    return nullptr;
}

// Forgets the handle, so closing it a second time returns E_INVALIDARG.
HRESULT CloseThemeData(HTHEME theme) {
    auto it = Themes().find(reinterpret_cast<uintptr_t>(theme));
    if (it == Themes().end()) return E_INVALIDARG;
    Themes().erase(it);
    return S_OK;
}

HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const TRect* rect, const TRect* clip) {
    ThemeClass cls;
    if (!ClassOf(theme, cls) || !rect) return E_INVALIDARG;
    // Saving first lets the clip be undone by RestoreDC whatever Draw returns. If the save fails
    // nothing is painted.
    if (SaveDC(dc) == 0) return E_INVALIDARG;
    // This can only narrow the clip region the caller has already set.
    if (clip) IntersectClipRect(dc, clip->Left, clip->Top, clip->Right, clip->Bottom);
    const HRESULT hr = Draw(cls, dc, part, state, *rect);
    RestoreDC(dc, -1);
    return hr;
}

HRESULT DrawThemeBackgroundEx(HTHEME theme, HDC dc, int part, int state, const TRect* rect, const DTBGOPTS* options) {
    // Only the clip rectangle is taken from the options, and only when its flag is set; null
    // options mean no clip.
    const TRect* clip = options && (options->dwFlags & DTBG_CLIPRECT) ? &options->rcClip : nullptr;
    return DrawThemeBackground(theme, dc, part, state, rect, clip);
}

HRESULT DrawThemeEdge(HTHEME theme, HDC dc, int, int, const TRect* destRect, UINT edge, UINT flags,
                      TRect* contentRect) {
    ThemeClass cls;
    if (!ClassOf(theme, cls) || !destRect) return E_INVALIDARG;
    TRect r = *destRect;
    // BF_ADJUST makes DrawEdge shrink r to the area inside the edge, which is what contentRect
    // receives. A copy is used because destRect is const.
    DrawEdge(dc, &r, edge, flags | BF_ADJUST);
    if (contentRect) *contentRect = r;
    return S_OK;
}

HRESULT DrawThemeText(HTHEME theme, HDC dc, int part, int state, const char16_t* text, int count, DWORD textFlags,
                      DWORD textFlags2, const TRect* rect) {
    ThemeClass cls;
    if (!ClassOf(theme, cls) || !rect) return E_INVALIDARG;
    // The grayed flag wins over the colour for the part and state.
    const COLORREF colour = (textFlags2 & DTT_GRAYED) ? kDisabledText : TextColour(cls, part, state);
    const COLORREF oldColour = SetTextColor(dc, colour);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    TRect r = *rect;
    DrawTextW(dc, text, count, &r, textFlags);
    // Text colour and background mode are put back, so the call leaves the caller's settings as
    // they were.
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
    return S_OK;
}

HRESULT GetThemeTextExtent(HTHEME theme, HDC dc, int, int, const char16_t* text, int count, DWORD textFlags,
                           const TRect* boundingRect, TRect* extentRect) {
    ThemeClass cls;
    if (!ClassOf(theme, cls) || !extentRect) return E_INVALIDARG;
    TRect r = boundingRect ? *boundingRect : TRect{0, 0, 0, 0};
    // DT_CALCRECT measures without drawing and stores the result in r. Without a bounding
    // rectangle the measuring starts from an empty one at the origin.
    DrawTextW(dc, text, count, &r, textFlags | DT_CALCRECT);
    *extentRect = r;
    return S_OK;
}

// Lets the parent paint what lies behind a child window, into the child's device context. A window
// with no parent, or directly on the desktop, has nothing to fetch and still succeeds.
HRESULT DrawThemeParentBackground(HWND window, HDC dc, const TRect* rect) {
    HWND parent = GetAncestor(window, GA_PARENT);
    if (!parent || parent == GetDesktopWindow()) return S_OK;
    TPoint at{0, 0};
    MapWindowPoints(window, parent, &at, 1);
    if (SaveDC(dc) == 0) return E_INVALIDARG;
    // The clip comes before the origin is moved, because rect is in the child's coordinates;
    // afterwards the same numbers would mean a place in the parent.
    if (rect) IntersectClipRect(dc, rect->Left, rect->Top, rect->Right, rect->Bottom);
    // The parent paints in its own coordinates. For a child at (10, 20) the shift makes the
    // parent's point (10, 20) land on the child's (0, 0).
    OffsetWindowOrgEx(dc, at.X, at.Y, nullptr);
    // Background first, then client content on top. SendMessage returns only when the message has
    // been handled, so the context can be restored right after.
    SendMessage(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SendMessage(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    RestoreDC(dc, -1);
    return S_OK;
}

// Shrinks the bounds by the inset: a push button of 75 by 23 at the origin leaves (3, 3, 72, 20).
// GetThemeBackgroundExtent is the reverse and grows the content by the same amount.
HRESULT GetThemeBackgroundContentRect(HTHEME theme, HDC, int part, int, const TRect* boundingRect,
                                      TRect* contentRect) {
    ThemeClass cls;
    if (!ClassOf(theme, cls) || !boundingRect || !contentRect) return E_INVALIDARG;
    const int i = ContentInset(cls, part);
    *contentRect = TRect{boundingRect->Left + i, boundingRect->Top + i, boundingRect->Right - i, boundingRect->Bottom - i};
    return S_OK;
}

HRESULT GetThemeBackgroundExtent(HTHEME theme, HDC, int part, int, const TRect* contentRect, TRect* extentRect) {
    ThemeClass cls;
    if (!ClassOf(theme, cls) || !contentRect || !extentRect) return E_INVALIDARG;
    const int i = ContentInset(cls, part);
    *extentRect = TRect{contentRect->Left - i, contentRect->Top - i, contentRect->Right + i, contentRect->Bottom + i};
    return S_OK;
}

// Answers only for parts with a fixed size. E_FAIL means there is none, and size is then left
// untouched.
HRESULT GetThemePartSize(HTHEME theme, HDC, int part, int, const TRect*, THEMESIZE, TSize* size) {
    ThemeClass cls;
    if (!ClassOf(theme, cls) || !size) return E_INVALIDARG;
    switch (cls) {
    case ThemeClass::Button:
        if (part == BP_CHECKBOX || part == BP_RADIOBUTTON) {
            *size = TSize{13, 13};
            return S_OK;
        }
        return E_FAIL;
    case ThemeClass::ScrollBar:
        if (part == SBP_ARROWBTN) {
            *size = TSize{17, 17};
            return S_OK;
        }
        if (part == SBP_GRIPPERHORZ || part == SBP_GRIPPERVERT) {
            *size = TSize{8, 8};
            return S_OK;
        }
        return E_FAIL;
    case ThemeClass::ComboBox:
        if (part == CP_DROPDOWNBUTTON) {
            *size = TSize{17, 17};
            return S_OK;
        }
        return E_FAIL;
    case ThemeClass::TreeView:
        if (part == TVP_GLYPH) {
            *size = TSize{9, 9};
            return S_OK;
        }
        return E_FAIL;
    default: return E_FAIL;
    }
}

HRESULT GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* color) {
    ThemeClass cls;
    if (!ClassOf(theme, cls) || !color) return E_INVALIDARG;
    switch (property) {
    case TMT_TEXTCOLOR: *color = TextColour(cls, part, state); return S_OK;
    // Edit fill follows the state exactly as Draw paints it; Tab and the general face colour do
    // not depend on part or state.
    case TMT_FILLCOLOR:
        if (cls == ThemeClass::Edit) {
            *color = (state == ETS_DISABLED || state == ETS_READONLY) ? kEditDisabled : RGB(255, 255, 255);
            return S_OK;
        }
        if (cls == ThemeClass::Tab) {
            *color = kPane;
            return S_OK;
        }
        *color = kFace;
        return S_OK;
    case TMT_BORDERCOLOR:
        *color = cls == ThemeClass::Edit ? kEditBorder : cls == ThemeClass::Button ? kButtonBorder : kFlatBorder;
        return S_OK;
    case TMT_EDGEFILLCOLOR: *color = kFace; return S_OK;
    case TMT_EDGELIGHTCOLOR:
    case TMT_EDGEHIGHLIGHTCOLOR: *color = RGB(255, 255, 255); return S_OK;
    case TMT_EDGESHADOWCOLOR: *color = kFlatBorder; return S_OK;
    case TMT_EDGEDKSHADOWCOLOR: *color = RGB(113, 111, 100); return S_OK;
    case TMT_FILLCOLORHINT: *color = kFace; return S_OK;
    case TMT_BORDERCOLORHINT: *color = kEditBorder; return S_OK;
    case TMT_ACCENTCOLORHINT: *color = kCaption; return S_OK;
    default: return E_FAIL;
    }
}

HRESULT GetThemeInt(HTHEME theme, int, int, int property, int* value) {
    ThemeClass cls;
    if (!ClassOf(theme, cls) || !value) return E_INVALIDARG;
    // One pixel, the thickness of the lines Frame and RoundFrame draw.
    if (property == TMT_BORDERSIZE) {
        *value = 1;
        return S_OK;
    }
    return E_FAIL;
}

// The margin property asked for is ignored; each request gets the part's content inset on all
// sides.
HRESULT GetThemeMargins(HTHEME theme, HDC, int part, int, int, const TRect*, MARGINS* margins) {
    ThemeClass cls;
    if (!ClassOf(theme, cls) || !margins) return E_INVALIDARG;
    const int i = ContentInset(cls, part);
    *margins = MARGINS{i, i, i, i};
    return S_OK;
}

// True tells a control to have the parent paint behind the part first. Buttons need it because
// their corners are left out, marks cover only part of their rectangle and group boxes have no
// fill. An unknown handle gives false.
bool IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int) {
    ThemeClass cls;
    if (!ClassOf(theme, cls)) return false;
    if (cls == ThemeClass::Button) return true;
    if (cls == ThemeClass::Tab) return part != TABP_PANE && part != TABP_BODY;
    return cls == ThemeClass::ScrollBar && part == SBP_ARROWBTN;
}

// Looks only at the handle, so true does not promise that Draw can paint the part.
bool IsThemePartDefined(HTHEME theme, int, int) {
    ThemeClass cls;
    return ClassOf(theme, cls);
}

// The style has no system colours of its own, so the handle is not consulted.
COLORREF GetThemeSysColor(HTHEME, int colorId) { return GetSysColor(colorId); }

// Only the window is checked. The names are ignored and nothing is stored, so a successful call
// does not change the look.
HRESULT SetWindowTheme(HWND window, const char16_t*, const char16_t*) {
    return IsWindow(window) ? S_OK : E_INVALIDARG;
}
