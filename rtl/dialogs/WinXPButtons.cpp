/*
 * Draws and drives push buttons, picture buttons, check boxes and radio buttons. The base control
 * turns mouse, key and focus messages into the shared flags mouseDown_, down_, keyPressed_ and
 * mouseIn_, and a release over the control sends it CN_COMMAND, which the derived classes turn
 * into a click or a toggle. Painting reads the same flags and branches on XPDialogLookMode: skin
 * cells for 1, theme parts for 2, classic frame controls otherwise. The flags must be cleared
 * before a click is raised, since the command and state code does nothing, or less, while they are
 * set.
 */
#include "WinXPButtons.h"

#include <algorithm>

#include "TestDriver.h"
#include "WinGdi.h"
#include "WinTheme.h"

namespace {

// The right and bottom edges are outside: in a client area 75 wide, x = 74 is in and x = 75 is
// out.
bool InClient(TControl* control, int x, int y) {
    TRect r = control->ClientRect();
    return x >= r.Left && y >= r.Top && x < r.Right && y < r.Bottom;
}

// Negative amounts shrink: {0, 0, 75, 25} by -1, -1 gives {1, 1, 74, 24}.
TRect Inflated(TRect r, int dx, int dy) {
    r.Left -= dx, r.Top -= dy, r.Right += dx, r.Bottom += dy;
    return r;
}

// Places a glyph of the size and a caption of the size in the content
// rectangle: the glyph on the side given by the layout, the two centred
// together (margin -1) or the glyph margin pixels from its edge.
void LayoutContent(const TRect& client, TSize glyph, TSize text, TButtonLayout layout, int margin, int spacing,
                   TPoint& glyphPos, TRect& textRect) {
    bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    // With the glyph or the caption missing there is nothing to separate, and a leftover spacing
    // would push the remaining one off centre.
    if (glyph.cx == 0 || glyph.cy == 0 || text.cx == 0) spacing = 0;
    int total = horizontal ? glyph.cx + spacing + text.cx : glyph.cy + spacing + text.cy;
    int extent = horizontal ? client.Width() : client.Height();
    // Width 75, glyph 16, spacing 4 and text 30 make a total of 50 and a start of 12: with the
    // glyph on the left it sits at 12 and the text runs from 32 to 62. A total larger than the
    // extent gives a negative start, so the content overhangs both sides evenly.
    int start = margin < 0 ? (extent - total) / 2 : margin;
    if (horizontal) {
        int gy = client.Top + (client.Height() - glyph.cy) / 2;
        int ty = client.Top + (client.Height() - text.cy) / 2;
        if (layout == blGlyphLeft) {
            glyphPos = {client.Left + start, gy};
            textRect = {glyphPos.X + glyph.cx + spacing, ty, glyphPos.X + glyph.cx + spacing + text.cx, ty + text.cy};
        } else {
            // For the right side, and likewise the bottom one, start counts inward from the far
            // edge, so the glyph is placed first and the text is laid out backwards from it.
            int gx = client.Right - start - glyph.cx;
            glyphPos = {gx, gy};
            textRect = {gx - spacing - text.cx, ty, gx - spacing, ty + text.cy};
        }
    } else {
        int gx = client.Left + (client.Width() - glyph.cx) / 2;
        int tx = client.Left + (client.Width() - text.cx) / 2;
        if (layout == blGlyphTop) {
            glyphPos = {gx, client.Top + start};
            textRect = {tx, glyphPos.Y + glyph.cy + spacing, tx + text.cx, glyphPos.Y + glyph.cy + spacing + text.cy};
        } else {
            int gy = client.Bottom - start - glyph.cy;
            glyphPos = {gx, gy};
            textRect = {tx, gy - spacing - text.cy, tx + text.cx, gy - spacing};
        }
    }
}

// Measures without drawing, through DT_CALCRECT. maxWidth matters only with wrapping, where the
// text is broken at that width and the height grows; a single line is measured at its full width.
// An empty caption gives a zero size, which LayoutContent takes as "no caption".
TSize CaptionSize(TCanvas* canvas, TFont* font, const AnsiString& caption, int maxWidth, bool wrap) {
    if (caption.empty()) return {0, 0};
    canvas->Font()->Assign(font);
    TRect r{0, 0, maxWidth, 0};
    HDC dc = canvas->Handle();
    HGDIOBJ old = SelectObject(dc, font->Handle());
    DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &r,
              DT_CALCRECT | (wrap ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    return {r.Width(), r.Height()};
}

}  // namespace

// Base ----------------------------------------------------------------------------

void TWinXPCustomButtonControl::DrawThemedPart(HDC dc, const TRect& rect, int part, int state) {
    TRect client = ClientRect();
    // The parent's background goes under the whole client area, not just rect, because a theme
    // part can have transparent edges and the area around the part needs painting too.
    DrawThemeParentBackground(Handle(), dc, &client);
    if (HTHEME theme = OpenThemeData(Handle(), u"BUTTON")) {
        DrawThemeBackground(theme, dc, part, state, &rect, nullptr);
        CloseThemeData(theme);
    }
}

TWinXPCustomButtonControl::TWinXPCustomButtonControl(TComponent* owner) : TXPDialogControl(owner) {
    // The click comes from the button's own command, not from every release.
    controlStyle_.Exclude(csClickEvents);
    SetDoubleBuffered(true);
    SetTabStop(true);
}

void TWinXPCustomButtonControl::SetWordWrap(bool v) {
    if (v == wordWrap_) return;
    wordWrap_ = v;
    if (HandleAllocated()) RecreateWnd();
    Invalidate();
}

void TWinXPCustomButtonControl::MouseDownAt(int, int) {
    mouseDown_ = true;
    down_ = true;
    Invalidate();
}

// While the button is held, leaving the client area lifts it and coming back presses it again.
// mouseDown_ stays set throughout, so the release can still tell a held press from a stray one.
void TWinXPCustomButtonControl::MouseMoveAt(int x, int y) {
    if (!mouseDown_) return;
    bool inside = InClient(this, x, y);
    if (inside != down_) {
        down_ = inside;
        Invalidate();
    }
}

void TWinXPCustomButtonControl::MouseUpAt(int, int) {
    mouseDown_ = false;
    down_ = false;
    Invalidate();
}

void TWinXPCustomButtonControl::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (!IsDesigning() && !Focused()) {
                // Marks the focus change as part of a mouse press. Code that reacts to focus or to
                // a command checks keyPressed_ and stays quiet; without it a radio button would
                // toggle on WM_SETFOCUS and once more for the press itself.
                keyPressed_ = true;
                if (CanFocus()) SetFocus();
                keyPressed_ = false;
                // When the focus did not arrive, for instance because another control kept it, the
                // press is dropped.
                if (!Focused()) return;
            }
            if (m.Msg == WM_LBUTTONDBLCLK) {
                // A double click plays as a release and a second press.
                TMessage up{WM_LBUTTONUP, m.WParam, m.LParam, 0};
                // The first release has already cleared mouseDown_, so this one raises no command;
                // the click comes with the real release after the second press.
                WndProc(up);
            }
            if (!keyPressed_) MouseDownAt(MessageX(m), MessageY(m));
            break;
        case WM_MOUSEMOVE: MouseMoveAt(MessageX(m), MessageY(m)); break;
        case WM_LBUTTONUP:
            if (!keyPressed_) {
                // The button's command comes when the press is released over it.
                bool clicked = mouseDown_ && down_ && InClient(this, MessageX(m), MessageY(m));
                // Clears mouseDown_ and down_, so clicked has to be worked out before it. The
                // command goes last, when the button is already up and the inherited release
                // handling is done.
                MouseUpAt(MessageX(m), MessageY(m));
                TXPDialogControl::WndProc(m);
                if (clicked) Perform(CN_COMMAND, 0, 0);
                return;
            }
            break;
        case WM_KEYDOWN:
            if (!mouseDown_) {
                // Any key but space lifts the button, so pressing another key while space is held
                // cancels the click: the key release then finds down_ false.
                down_ = m.WParam == VK_SPACE;
                keyPressed_ = down_;
                Invalidate();
            }
            break;
        case WM_KEYUP:
            if (!mouseDown_ && down_) {
                TXPDialogControl::WndProc(m);
                // The flags are reset before DoClick, because a check box that changes state while
                // keyPressed_ is set raises no click, and a CN_COMMAND would be dropped.
                down_ = false;
                keyPressed_ = false;
                Invalidate();
                DoClick();
                return;
            }
            down_ = false;
            keyPressed_ = false;
            break;
        case WM_KILLFOCUS:
            down_ = false;
            TXPDialogControl::WndProc(m);
            Invalidate();
            return;
        case WM_SETFOCUS:
        case CM_ENABLEDCHANGED:
        case CM_TEXTCHANGED:
            TXPDialogControl::WndProc(m);
            Invalidate();
            return;
        case CM_MOUSEENTER:
        case CM_MOUSELEAVE:
            // Messages with another LParam leave the hot state alone and just go on to the
            // inherited handler.
            if (m.LParam == 0) {
                mouseIn_ = m.Msg == CM_MOUSEENTER;
                Invalidate();
            }
            break;
        // Claims the erasing as done; Paint covers the background itself, and a separate erase
        // would flicker.
        case WM_ERASEBKGND: m.Result = 1; return;
        default: break;
    }
    TXPDialogControl::WndProc(m);
}

// Push button -----------------------------------------------------------------------

TWinXPCustomButton::TWinXPCustomButton(TComponent* owner) : TWinXPCustomButtonControl(owner) {
    SetColor(clBtnFace);
    SetParentColor(false);
    SetBounds(0, 0, 75, 25);
}

TWinXPCustomButton::~TWinXPCustomButton() = default;

void TWinXPCustomButton::SetColorField(TColor& field, TColor v) {
    if (field == v) return;
    field = v;
    Invalidate();
}

void TWinXPCustomButton::SetStyle(TXPButtonStyle v) {
    if (v == style_) return;
    style_ = v;
    Invalidate();
}

void TWinXPCustomButton::SetCancel(bool v) { cancel_ = v; }

// Before the window exists the active state simply follows the flag. Later the form broadcasts a
// focus change with its present active control, so that every push button decides again in
// UpdateActive and the old default button gives up its frame.
void TWinXPCustomButton::SetDefault(bool v) {
    if (v == default_) return;
    default_ = v;
    if (!HandleAllocated()) {
        active_ = v;
        return;
    }
    if (TCustomForm* form = GetParentForm()) {
        TMessage m{CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(form->ActiveControl()), 0};
        form->Broadcast(m);
    }
}

// The active button is the one Enter presses. A focused push button takes that role from the
// default one; with the focus on any other kind of control, or on none, it returns to the default
// button. With OK as default, focus on Cancel makes Cancel active, and focus in an edit field
// makes OK active again.
void TWinXPCustomButton::UpdateActive(TControl* focused) {
    bool active = dynamic_cast<TWinXPCustomButton*>(focused) ? focused == this : default_;
    if (active != active_) {
        active_ = active;
        Invalidate();
    }
}

void TWinXPCustomButton::CreateWnd() {
    TWinXPCustomButtonControl::CreateWnd();
    active_ = default_;
}

void TWinXPCustomButton::Click() {
    // The form's modal result is set before the inherited click, so whatever that click runs can
    // still change it.
    if (Enabled())
        if (TCustomForm* form = GetParentForm()) form->SetModalResult(modalResult_);
    TWinXPCustomButtonControl::Click();
}

LRESULT TWinXPCustomButton::DialogCode() {
    return active_ ? DLGC_DEFPUSHBUTTON | DLGC_BUTTON : DLGC_UNDEFPUSHBUTTON | DLGC_BUTTON;
}

// Disabled wins over pressed, pressed over hot, and hot over the active look. DrawButtonFace takes
// 2 off for the skin, so 2 to 6 become cells 0 to 4, and 1 off for the theme, giving 1 to 5:
// normal, hot, pressed, disabled, defaulted.
int TWinXPCustomButton::GetDrawState(bool enabled, bool down, bool hot) {
    if (!enabled) return 5;
    if (down) return 4;
    if (hot) return 3;
    return active_ ? 6 : 2;
}

void TWinXPCustomButton::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CN_COMMAND:
            // A command that arrives during a key press or a focus change is swallowed; the
            // keyboard clicks through DoClick instead.
            if (!keyPressed_) Click();
            return;
        case CM_FOCUSCHANGED:
            UpdateActive(reinterpret_cast<TControl*>(m.LParam));
            break;
        case CM_DIALOGCHAR: {
            // Enter and Escape reach the buttons as dialog keys first; the
            // window world also delivers their characters after a key-down
            // that someone took, which must not click a second time.
            if (m.WParam == VK_RETURN || m.WParam == VK_ESCAPE) break;
            if (Enabled() && IsMnemonic(m.WParam, Caption()) && CanFocus()) {
                SetFocus();
                // Clicks only if the focus really moved, since the control that had it may refuse
                // to let go. The character counts as taken either way.
                if (Focused()) Click();
                m.Result = 1;
                return;
            }
            break;
        }
        case CM_DIALOGKEY:
            // Enter belongs to the active button, which need not be the default one; Escape
            // belongs to a button with the cancel flag wherever the focus is.
            if (Enabled() && ((m.WParam == VK_RETURN && active_) || (m.WParam == VK_ESCAPE && cancel_))) {
                Click();
                m.Result = 1;
                return;
            }
            break;
        case QM_GETDEFAULTRESULT:
            if (default_) {
                // One more than the modal result, so a default button whose result is 0 answers 1
                // and differs from a message nobody answered.
                m.Result = modalResult_ + 1;
                return;
            }
            break;
        default: break;
    }
    TWinXPCustomButtonControl::WndProc(m);
}

void TWinXPCustomButton::Paint() {
    TColor textColor = Enabled() ? Font()->Color() : XPDialogDisabledText();
    TRect r = ClientRect();
    TCanvas* c = Canvas();
    if (style_ == xpbsWindows) {
        DrawButtonFace(textColor, r, true, mouseIn_, down_, Enabled());
    } else {
        if (Enabled()) {
            c->Pen()->SetColor(down_ || mouseIn_ ? hotFrameColor_ : frameColor_);
            c->Brush()->SetColor(down_ ? pressedColor_ : mouseIn_ ? hotColor_ : Color());
        } else {
            c->Pen()->SetColor(clBtnShadow);
            c->Brush()->SetColor(clBtnFace);
        }
        c->Rectangle(r);
        TRect inner = Inflated(r, -1, -1);
        if (active_) {
            // The clear brush lets the second frame leave the face just painted intact. The brush
            // must be solid again afterwards, as later fills with this canvas rely on it. On a 75
            // by 25 button the content is left with 71 by 21.
            c->Brush()->SetStyle(bsClear);
            c->Rectangle(inner);
            c->Brush()->SetStyle(bsSolid);
            inner = Inflated(inner, -1, -1);
        }
        DrawContent(inner, textColor);
    }
    if (Focused()) c->DrawFocusRect(Inflated(r, style_ == xpbsOffice ? -1 : -3, style_ == xpbsOffice ? -1 : -3));
}

// down and enabled steer only the classic look; the skin and the theme take their picture from
// DrawState().
void TWinXPCustomButton::DrawButtonFace(TColor color, TRect rect, bool drawContent, bool, bool down, bool enabled) {
    HDC dc = Canvas()->Handle();
    if (XPDialogLookMode() == 1) {
        PaintParentBackground();
        DrawXPSkinCell(dc, rect, "XPPUSHBUTTON", DrawState() - 2);
        if (drawContent) DrawContent(rect, color);
        return;
    }
    if (XPDialogLookMode() == 2) {
        DrawThemedPart(dc, rect, BP_PUSHBUTTON, DrawState() - 1);
        if (drawContent) DrawContent(rect, color);
        return;
    }
    TRect r = rect;
    // The classic look shows the active button by a one-pixel frame and draws the face inside it,
    // so the content area shrinks as well.
    if (active_) {
        HBRUSH frame = CreateSolidBrush(ColorToRGB(clWindowFrame));
        ::FrameRect(dc, &r, frame);
        DeleteObject(frame);
        r = Inflated(r, -1, -1);
    }
    UINT state = DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE);
    DrawFrameControl(dc, &r, DFC_BUTTON, state);
    if (drawContent) DrawContent(r, color);
}

void TWinXPCustomButton::DrawContent(TRect rect, TColor color) { DrawCaption(rect, color); }

void TWinXPCustomButton::DrawCaption(TRect rect, TColor color) {
    AnsiString text = Caption();
    if (text.empty()) return;
    // The caption is held to the client area less 3 pixels on each side, whatever rectangle the
    // caller worked out, which keeps a long text off the border: 75 by 25 leaves 3 to 72 across
    // and 3 to 22 down.
    TRect inner = Inflated(ClientRect(), -3, -3);
    TRect r{std::max(inner.Left, rect.Left), std::max(inner.Top, rect.Top), std::min(inner.Right, rect.Right),
            std::min(inner.Bottom, rect.Bottom)};
    if (down_ && XPDialogLookMode() == 0) r = {r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
    UINT flags = DT_CENTER | DT_VCENTER | (WordWrap() ? DT_WORDBREAK : DT_SINGLELINE);
    DrawCaptionText(text, r, flags, color);
}

// Bit button ---------------------------------------------------------------------------

const char* KindGlyphName(TBitBtnKind kind) {
    // Indexed by the kind's value, so the order must follow the enumeration; a value out of range
    // gives an empty name.
    static const char* const names[] = {"",     "BBOK",    "BBCANCEL", "BBHELP",   "BBYES", "BBNO",
                                        "BBCLOSE", "BBABORT", "BBRETRY", "BBIGNORE", "BBALL"};
    return kind >= bkCustom && kind <= bkAll ? names[kind] : "";
}

namespace {

constexpr int cKindGlyphSize = 16;
// The background of the kinds' glyphs: the bottom-left pixel, so drawn
// transparent.
constexpr TColor cKindGlyphBackground = clOlive;

// The normal picture of a kind in the cell at x = 0.
void DrawKindPicture(TCanvas* c, TBitBtnKind kind) {
    auto pen = [c](TColor colour, int width) {
        c->Pen()->SetColor(colour);
        c->Pen()->SetWidth(width);
    };
    auto brush = [c](TColor colour) { c->Brush()->SetColor(colour); };
    // A picture has to stay inside the 16 by 16 cell, because the cell to its right holds the grey
    // copy. It must also leave the bottom-left pixel alone and not use the background colour,
    // since that pixel's colour is the one left out when the glyph is drawn.
    switch (kind) {
        case bkOK:
        case bkYes:
            pen(kind == bkOK ? clGreen : clLime, 2);
            c->Polyline({{3, 8}, {6, 12}, {13, 3}});
            break;
        case bkAll:
            pen(clGreen, 2);
            c->Polyline({{1, 7}, {4, 11}, {9, 3}});
            c->Polyline({{6, 9}, {9, 13}, {14, 5}});
            break;
        case bkCancel:
            pen(clRed, 2);
            c->MoveTo(3, 3), c->LineTo(13, 13);
            c->MoveTo(13, 3), c->LineTo(3, 13);
            break;
        case bkNo:
            pen(clRed, 2);
            brush(clWhite);
            c->Ellipse(2, 2, 14, 14);
            c->MoveTo(4, 12), c->LineTo(12, 4);
            break;
        case bkHelp:
            pen(clNavy, 1);
            brush(clAqua);
            c->Ellipse(2, 1, 14, 13);
            brush(clNavy);
            c->FillRect(TRect{7, 4, 9, 9});
            c->FillRect(TRect{7, 10, 9, 12});
            break;
        case bkClose:
            pen(clMaroon, 1);
            brush(clYellow);
            c->Rectangle(4, 1, 12, 15);
            brush(clMaroon);
            c->FillRect(TRect{9, 7, 11, 9});
            break;
        case bkAbort:
            pen(clMaroon, 1);
            brush(clRed);
            c->Ellipse(2, 2, 14, 14);
            brush(clWhite);
            c->FillRect(TRect{4, 7, 12, 9});
            break;
        case bkRetry:
            pen(clBlue, 2);
            c->Polyline({{12, 4}, {5, 4}, {3, 7}, {3, 10}, {5, 13}, {12, 13}});
            brush(clBlue);
            c->Polygon({{10, 1}, {14, 4}, {10, 7}});
            break;
        case bkIgnore:
            pen(clBlack, 2);
            c->MoveTo(4, 13), c->LineTo(12, 3);
            pen(clGray, 1);
            c->MoveTo(2, 14), c->LineTo(14, 14);
            break;
        default: break;
    }
}

// Two cells: the picture, then the same in greys for the disabled state.
std::unique_ptr<TBitmap> DrawKindGlyph(TBitBtnKind kind) {
    auto glyph = std::make_unique<TBitmap>();
    glyph->SetSize(2 * cKindGlyphSize, cKindGlyphSize);
    TCanvas* c = glyph->Canvas();
    c->Brush()->SetColor(cKindGlyphBackground);
    c->FillRect(TRect{0, 0, 2 * cKindGlyphSize, cKindGlyphSize});
    DrawKindPicture(c, kind);
    for (int y = 0; y < cKindGlyphSize; ++y)
        for (int x = 0; x < cKindGlyphSize; ++x) {
            TColor p = c->Pixel(x, y);
            // Background pixels are skipped, so the grey cell keeps the same transparent colour as
            // the first.
            if (p == cKindGlyphBackground) continue;
            COLORREF rgb = ColorToRGB(p);
            int grey = (GetRValue(rgb) * 30 + GetGValue(rgb) * 59 + GetBValue(rgb) * 11) / 100;
            // Squeezes the brightness into 64 to 191. Pure red has grey 76 and becomes 102; white
            // becomes 191, black 64. Equal channels can never match the olive background.
            grey = 64 + grey / 2;  // lighter, as disabled pictures are
            c->SetPixel(cKindGlyphSize + x, y, static_cast<TColor>(RGB(grey, grey, grey)));
        }
    return glyph;
}

}  // namespace

// Each picture is drawn at its first use and kept until the program ends. The cache owns the
// bitmap, so callers must not delete it. bkCustom and values out of range have none and give
// nullptr, which SetGlyph takes as an empty glyph.
TBitmap* KindGlyph(TBitBtnKind kind) {
    static std::unique_ptr<TBitmap> cache[bkAll + 1];
    if (kind <= bkCustom || kind > bkAll) return nullptr;
    if (!cache[kind]) cache[kind] = DrawKindGlyph(kind);
    return cache[kind].get();
}

TXPCustomBitBtn::TXPCustomBitBtn(TComponent* owner) : TWinXPCustomButton(owner), glyph_(new TBitmap) {}

TXPCustomBitBtn::~TXPCustomBitBtn() = default;

// The bitmap's contents are assigned to the button's own one and the caller keeps its object.
// nullptr puts an empty bitmap in place, so glyph_ is never null and the painting code need not
// test it.
void TXPCustomBitBtn::SetGlyph(TBitmap* bitmap) {
    if (bitmap)
        glyph_->Assign(bitmap);
    else
        glyph_.reset(new TBitmap);
    GlyphChanged();
}

void TXPCustomBitBtn::GlyphChanged() {
    int w = glyph_->Width(), h = glyph_->Height();
    // Guesses the number of pictures from square cells: 32 by 16 gives 2 and 48 by 16 gives 3. For
    // 40 by 16, or an empty bitmap, the count stays as it was.
    if (h != 0 && w % h == 0) numGlyphs_ = std::max(1, w / h);
    glyphModified_ = true;
    Invalidate();
}

void TXPCustomBitBtn::SetLayout(TButtonLayout v) {
    if (v == layout_) return;
    layout_ = v;
    Invalidate();
}

void TXPCustomBitBtn::SetMargin(int v) {
    // -1 means centred and is the lowest value accepted; anything below is ignored.
    if (v < -1 || v == margin_) return;
    margin_ = v;
    Invalidate();
}

void TXPCustomBitBtn::SetSpacing(int v) {
    if (v == spacing_) return;
    spacing_ = v;
    Invalidate();
}

void TXPCustomBitBtn::SetNumGlyphs(int v) {
    if (v < 1 || v == numGlyphs_) return;
    numGlyphs_ = v;
    Invalidate();
}

// Answers the stored kind only while the properties that came with it are unchanged. An OK button
// given another modal result or its own glyph reports bkCustom. A changed caption does not count,
// and Click goes by kind_, so such a button still behaves as its kind.
TBitBtnKind TXPCustomBitBtn::Kind() const {
    if (kind_ == bkCustom) return bkCustom;
    bool isDefault = kind_ == bkOK || kind_ == bkYes, isCancel = kind_ == bkCancel || kind_ == bkNo;
    if (Default() != isDefault || Cancel() != isCancel || ModalResult() != TBitBtn::KindModalResult(kind_) ||
        glyphModified_)
        return bkCustom;
    return kind_;
}

void TXPCustomBitBtn::SetKind(TBitBtnKind v) {
    if (v != bkCustom) {
        SetDefault(v == bkOK || v == bkYes);
        SetCancel(v == bkCancel || v == bkNo);
        // During loading a caption that is already there wins over the kind's standard one.
        if (!IsLoading() || Caption().empty()) SetCaption(TBitBtn::KindCaption(v));
        SetModalResult(TBitBtn::KindModalResult(v));
        SetGlyph(KindGlyph(v));
        // These two come after SetGlyph, which goes through GlyphChanged and marks the glyph as
        // modified; in the other order Kind() would answer bkCustom at once.
        numGlyphs_ = 2;
        glyphModified_ = false;
    }
    kind_ = v;
    Invalidate();
}

void TXPCustomBitBtn::Click() {
    if (kind_ == bkHelp) {
        // Looks from the button outward for the first control with a help context and shows that
        // topic instead of clicking. If none is found, the button clicks like any other.
        for (TControl* c = this; c; c = c->Parent()) {
            if (c->HelpContext() != 0) {
                Application->HelpContext(c->HelpContext());
                return;
            }
        }
    } else if (kind_ == bkClose) {
        if (TCustomForm* form = GetParentForm()) form->Close();
        // A close button leaves here, so neither the modal result nor the ordinary click is used.
        return;
    }
    TWinXPCustomButton::Click();
}

int TXPCustomBitBtn::GlyphIndex() const {
    // Pictures are ordered normal, disabled, pressed. A state without its own picture falls back
    // to the first: with two pictures a pressed button shows picture 0.
    int index = !Enabled() ? 1 : down_ ? 2 : 0;
    return index < numGlyphs_ ? index : 0;
}

void TXPCustomBitBtn::DrawContent(TRect rect, TColor color) {
    bool hasGlyph = !glyph_->Empty() && numGlyphs_ > 0;
    TSize cell = hasGlyph ? TSize{glyph_->Width() / numGlyphs_, glyph_->Height()} : TSize{0, 0};
    // Wrapping has the width left beside the glyph less 6 pixels: a content width of 100 and a
    // 16-pixel cell leave 78.
    TSize text = CaptionSize(Canvas(), Font(), Caption(), std::max(0, rect.Width() - cell.cx - 6), WordWrap());
    TPoint glyphPos;
    TRect textRect;
    LayoutContent(rect, cell, text, layout_, margin_, spacing_, glyphPos, textRect);
    int offset = down_ && PressedOffset() ? 1 : 0;
    if (hasGlyph) {
        HDC src = glyph_->Canvas()->Handle();
        int x = glyphPos.X + offset, y = glyphPos.Y + offset;
        // The bottom-left pixel of the whole strip gives the transparent colour for every picture
        // in it.
        TColor key = glyph_->Canvas()->Pixel(0, glyph_->Height() - 1);
        TransparentBlt(Canvas()->Handle(), x, y, cell.cx, cell.cy, src, GlyphIndex() * cell.cx, 0, cell.cx, cell.cy,
                       ColorToRGB(key));
    }
    textRect = {textRect.Left + offset, textRect.Top + offset, textRect.Right + offset, textRect.Bottom + offset};
    DrawCaption(textRect, color);
}

// Check controls -----------------------------------------------------------------------

TXPCheckControl::TXPCheckControl(TComponent* owner) : TWinXPCustomButtonControl(owner) {
    SetColor(clWindow);
    SetParentColor(true);
    SetBounds(0, 0, 113, 17);
}

bool TXPCheckControl::DriverCommand(TDriverCommand& command) {
    // Lets the test driver read the mark as "1" or "0"; other verbs go to the inherited handler.
    if (SameText(command.Verb, "checked")) {
        command.Answer.assign(1, Checked() ? '1' : '0');
        command.Done = true;
        return true;
    }
    return TWinXPCustomButtonControl::DriverCommand(command);
}

void TXPCheckControl::SetAlignment(TLeftRight v) {
    if (v == alignment_) return;
    alignment_ = v;
    Invalidate();
}

void TXPCheckControl::SetDrawFocusRect(bool v) {
    if (v == drawFocusRect_) return;
    drawFocusRect_ = v;
    Invalidate();
}

void TXPCheckControl::CreateWnd() {
    TWinXPCustomButtonControl::CreateWnd();
    // Room for the 13-pixel box and 2 pixels above and below it: at least 17.
    if (Height() < 13 + 4) SetHeight(13 + 4);
}

void TXPCheckControl::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CN_COMMAND:
            if (!keyPressed_) Toggle();
            return;
        case CM_DIALOGCHAR:
            if (IsMnemonic(m.WParam, Caption()) && CanFocus()) {
                SetFocus();
                Toggle();
                m.Result = 1;
                return;
            }
            break;
        case CM_FONTCHANGED: {
            TWinXPCustomButtonControl::WndProc(m);
            // Measured after the inherited handler has dealt with the new font, on a sample with a
            // tall and a descending letter. The control only grows; a smaller font does not shrink
            // it.
            int h = MeasureTextHeight(Font(), "Wj") + 2;
            if (Height() < h) SetHeight(h);
            return;
        }
        default: break;
    }
    TWinXPCustomButtonControl::WndProc(m);
}

void TXPCheckControl::Paint() {
    TCanvas* c = Canvas();
    PaintParentBackground();
    TColor textColor = Enabled() ? Font()->Color() : (XPDialogLookMode() == 0 ? clGrayText : XPDialogDisabledText());
    TRect client = ClientRect();
    const int box = 13;
    // lrRight puts the caption to the right, so the box stands at 0. Otherwise the box is at the
    // right edge: for a width of 113 it starts at 99. A height of 17 places it from 2 to 15.
    int boxLeft = alignment_ == lrRight ? 0 : client.Right - box - 1;
    TRect boxRect{boxLeft, (client.Height() - box) / 2, boxLeft + box, (client.Height() - box) / 2 + box};
    if (XPDialogLookMode() == 1) {
        boxLeft = alignment_ == lrRight ? 0 : Width() - 14;
        boxRect = {boxLeft, (client.Height() - box) / 2, boxLeft + box, (client.Height() - box) / 2 + box};
        DrawXPSkinCell(c->Handle(), boxRect, SkinName(), DrawState() - FirstState());
    } else if (XPDialogLookMode() == 2) {
        // Skin cells count from 0 and theme states from 1, hence the + 1 here.
        DrawThemedPart(c->Handle(), boxRect, ThemePart(), DrawState() - FirstState() + 1);
    } else {
        UINT state = FrameControlFlags();
        DrawFrameControl(c->Handle(), &boxRect, DFC_BUTTON, state);
    }
    AnsiString text = Caption();
    if (text.empty()) return;
    TRect textArea = alignment_ == lrRight ? TRect{box + 3, 1, client.Right - 1, client.Bottom - 1}
                                           : TRect{1, 1, std::max(1, boxLeft - 3), client.Bottom - 1};
    TSize size = CaptionSize(c, Font(), text, textArea.Width(), WordWrap());
    TRect textRect{textArea.Left, (client.Height() - size.cy) / 2, textArea.Left + size.cx,
                   (client.Height() - size.cy) / 2 + size.cy};
    DrawCaptionText(text, textRect, DT_LEFT | DT_VCENTER | (WordWrap() ? DT_WORDBREAK : DT_SINGLELINE), textColor);
    // The focus frame surrounds the text alone, so a control without a caption, which has returned
    // above, shows none.
    if (Focused() && drawFocusRect_) c->DrawFocusRect(Inflated(textRect, 1, 0));
}

// Check box ---------------------------------------------------------------------------

TXPCheckBox::TXPCheckBox(TComponent* owner) : TXPCheckControl(owner) {}

void TXPCheckBox::Toggle() {
    switch (state_) {
        // With greying allowed the round is unchecked, grayed, checked, unchecked; without it the
        // grayed state is left out, though one set by code still moves on to checked.
        case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
        case cbChecked: SetState(cbUnchecked); break;
        case cbGrayed: SetState(cbChecked); break;
    }
}

// Click and SetState call each other, and two flags keep that to one inherited click per change.
// Called directly, Click toggles and inClick_ stops SetState from clicking again. Reached from
// SetState, clicksDisabled_ stops a second toggle. A state set by a handler during the click
// changes the mark without another click.
void TXPCheckBox::Click() {
    if (inClick_) return;
    inClick_ = true;
    if (!clicksDisabled_) Toggle();
    TXPCheckControl::Click();
    inClick_ = false;
}

void TXPCheckBox::SetState(TXPCheckBoxState v) {
    if (v == state_) return;
    state_ = v;
    // A change made by code raises a click too, but not while loading or during a mouse or key
    // press.
    if (!mouseDown_ && !keyPressed_ && !IsLoading() && !inClick_) {
        clicksDisabled_ = true;
        Click();
        clicksDisabled_ = false;
    }
    Invalidate();
}

UINT TXPCheckBox::FrameControlFlags() {
    UINT flags = DFCS_BUTTONCHECK;
    // The grayed state is drawn as a mark in an inactive box.
    if (state_ != cbUnchecked) flags |= DFCS_CHECKED;
    if (state_ == cbGrayed || !Enabled()) flags |= DFCS_INACTIVE;
    if (down_) flags |= DFCS_PUSHED;
    return flags;
}

int TXPCheckBox::GetDrawState(bool enabled, bool down, bool hot) {
    // Four numbers for each state, in the order normal, hot, pressed, disabled. The state with
    // value 1 starts at 19, so pressed it is 21.
    int base = 15 + 4 * static_cast<int>(state_);
    if (!enabled) return base + 3;
    if (down) return base + 2;
    if (hot) return base + 1;
    return base;
}

// Radio button -------------------------------------------------------------------------

TXPRadioButton::TXPRadioButton(TComponent* owner) : TXPCheckControl(owner) { SetTabStop(false); }

void TXPRadioButton::SetCheckedValue(bool v) {
    if (v == checked_) return;
    checked_ = v;
    // The tab stop follows the mark, so that Tab reaches the chosen button of a group.
    SetTabStop(v);
    Invalidate();
    if (v && !IsLoading()) {
        // The mates are cleared before Changed and the click, so code run from there finds one
        // marked button in the group. Clearing a mate calls this method with false, which neither
        // touches other buttons nor clicks, so the calls do not go round.
        UncheckGroupMates();
        Changed();
        TXPCheckControl::Click();
    }
}

void TXPRadioButton::UncheckGroupMates() {
    TWinControl* parent = Parent();
    if (!parent) return;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* mate = dynamic_cast<TXPRadioButton*>(parent->Controls(i));
        // A group is the radio buttons directly on the same parent with the same group index.
        if (mate && mate != this && mate->groupIndex_ == groupIndex_) mate->SetCheckedValue(false);
    }
}

void TXPRadioButton::SetGroupIndex(int v) {
    groupIndex_ = v;
    // A button that joins a group after loading comes unmarked, otherwise the group could have two
    // marks. Setting the same index again clears the mark too.
    if (!IsLoading()) SetCheckedValue(false);
}

void TXPRadioButton::Loaded() {
    TXPCheckControl::Loaded();
    // Marks read while loading did not clear the others. If several were stored, the first to get
    // here keeps its mark.
    if (checked_) UncheckGroupMates();
}

void TXPRadioButton::DoClick() {
    if (!checked_) TXPCheckControl::Click();
}

void TXPRadioButton::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_LBUTTONDOWN:
            TXPCheckControl::WndProc(m);
            // A radio button is chosen by the press itself, without waiting for the release.
            Toggle();
            return;
        case WM_SETFOCUS:
            TXPCheckControl::WndProc(m);
            // Moving the focus here with the keyboard chooses the button. For focus gained by a
            // mouse press keyPressed_ is set, and the choice is left to WM_LBUTTONDOWN.
            if (!keyPressed_) Toggle();
            return;
        default: break;
    }
    TXPCheckControl::WndProc(m);
}

UINT TXPRadioButton::FrameControlFlags() {
    return DFCS_BUTTONRADIO | (checked_ ? DFCS_CHECKED : 0) | (Enabled() ? 0 : DFCS_INACTIVE) |
           (down_ ? DFCS_PUSHED : 0);
}

int TXPRadioButton::GetDrawState(bool enabled, bool down, bool hot) {
    // Unmarked uses 7 to 10 and marked 11 to 14, just below the check box's numbers, which start
    // at 15. A marked, pressed button gives 13.
    int base = checked_ ? 11 : 7;
    if (!enabled) return base + 3;
    if (down) return base + 2;
    if (hot) return base + 1;
    return base;
}
