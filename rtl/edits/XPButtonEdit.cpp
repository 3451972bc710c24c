// Edit buttons, button edits and their glyph bitmaps.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "CommonGraphics.h"
#include "WinGdi.h"
#include "WinTheme.h"
#include "XPEdits2.h"

namespace {

// Background colour that TransparentBlt leaves out when a glyph is drawn, so no glyph may use it
// as ink.
const TColor kKey = static_cast<TColor>(RGB(255, 0, 255));
const TColor kEnabledInk = static_cast<TColor>(RGB(0, 0, 0));
const TColor kDisabledInk = static_cast<TColor>(RGB(172, 168, 153));

// Draws one glyph into a half of the bitmap at x0.
using GlyphPainter = void (*)(TCanvas* c, int x0, int w, int h, TColor ink);

// Centres a downward triangle whose rows lose one pixel at both ends. For a half of 10 by 7, rows
// is 5 and top is 1: the first row covers x 0 to 9, the last x 4 to 5. An odd width such as 9 ends
// in a single pixel.
void Arrow(TCanvas* c, int x0, int w, int h, TColor ink) {
    int rows = (w + 1) / 2;
    int top = std::max(0, (h - rows) / 2);
    for (int row = 0; row < rows && top + row < h; ++row)
        for (int x = row; x < w - row; ++x) c->SetPixel(x0 + x, top + row, ink);
}

void Ellipsis(TCanvas* c, int x0, int /*w*/, int /*h*/, TColor ink) {
    for (int dot : {1, 4, 7})
        for (int y = 1; y < 3; ++y)
            for (int x = dot; x < dot + 2; ++x) c->SetPixel(x0 + x, y, ink);
}

void Folder(TCanvas* c, int x0, int w, int h, TColor ink) {
    for (int x = 1; x < w - 1; ++x) {
        c->SetPixel(x0 + x, 2, ink);
        c->SetPixel(x0 + x, h - 1, ink);
    }
    for (int y = 2; y < h; ++y) {
        c->SetPixel(x0 + 1, y, ink);
        c->SetPixel(x0 + w - 2, y, ink);
    }
    for (int x = 1; x < 5; ++x) c->SetPixel(x0 + x, 0, ink);
    c->SetPixel(x0 + 5, 1, ink);
}

void File(TCanvas* c, int x0, int w, int h, TColor ink) {
    int left = 2, right = w - 3;
    for (int y = 0; y < h; ++y) {
        c->SetPixel(x0 + left, y, ink);
        c->SetPixel(x0 + right, y, ink);
    }
    for (int x = left; x <= right; ++x) {
        c->SetPixel(x0 + x, 0, ink);
        c->SetPixel(x0 + x, h - 1, ink);
    }
    for (int y = 3; y < h - 2; y += 2)
        for (int x = left + 2; x <= right - 2; ++x) c->SetPixel(x0 + x, y, ink);
}

// Returns a new bitmap that the caller must own. The left half holds the enabled glyph and the
// right half the disabled one, so a width of 24 yields two 12-pixel pictures; PaintEditGlyph picks
// one by the same halving.
TBitmap* MakeGlyph(int width, int height, GlyphPainter paint) {
    auto* b = new TBitmap();
    b->SetWidth(width);
    b->SetHeight(height);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(kKey);
    c->FillRect(TRect{0, 0, width, height});
    paint(c, 0, width / 2, height, kEnabledInk);
    paint(c, width / 2, width / 2, height, kDisabledInk);
    // The bottom-left pixel keys the bitmap.
    c->SetPixel(0, height - 1, kKey);
    return b;
}

// Four button faces stacked: normal, hot, pressed, disabled.
TBitmap* MakeButtonFaces() {
    auto* b = new TBitmap();
    b->SetWidth(15);
    b->SetHeight(64);
    TCanvas* c = b->Canvas();
    const COLORREF faces[4][2] = {{RGB(193, 211, 251), RGB(165, 191, 245)},
                                  {RGB(210, 222, 252), RGB(185, 205, 250)},
                                  {RGB(110, 142, 241), RGB(140, 170, 245)},
                                  {RGB(244, 243, 238), RGB(238, 237, 229)}};
    // The cell order matches DrawState less one: state 3, pressed, is cell 2 at rows 32 to 47.
    for (int cell = 0; cell < 4; ++cell) {
        TRect r{0, cell * 16, 15, cell * 16 + 16};
        FillGradient(c, r, static_cast<TColor>(faces[cell][0]), static_cast<TColor>(faces[cell][1]), false);
        c->Brush()->SetColor(static_cast<TColor>(cell == 3 ? RGB(201, 199, 186) : RGB(127, 157, 185)));
        c->FrameRect(r);
    }
    return b;
}

// Owns the glyphs for the whole run of the program; EditGlyph hands out plain pointers that
// callers must not delete.
struct GlyphStore {
    std::map<std::string, std::unique_ptr<TBitmap>> bitmaps;
} g_glyphs;

// Whether two colours look alike on a button face.
bool Similar(TColor a, TColor b) {
    uint8_t h1, s1, l1, h2, s2, l2;
    RGBToHSL(a, h1, s1, l1);
    RGBToHSL(b, h2, s2, l2);
    auto diff = [](uint8_t x, uint8_t y) { return std::abs(static_cast<int>(x) - static_cast<int>(y)); };
    // Near-greys have no meaningful hue, so only lightness counts; the next two lines do the same
    // for near-black and near-white.
    if (s1 < 8 && s2 < 8 && diff(l1, l2) < 31) return true;
    if (l1 < 8 && l2 < 8) return true;
    if (l1 > 240 && l2 > 240) return true;
    return diff(l1, l2) < 31 && diff(h1, h2) < 31 && diff(s1, s2) < 41;
}

// Replaces what stands out from the face inside rect by a blend of what
// lies left and right of it (the theme's own arrow).
void EraseArrow(TCanvas* c, const TRect& rect) {
    int x = rect.Left, y = rect.Top;
    while (y < rect.Bottom) {
        if (x >= rect.Right - 1) {
            x = rect.Left;
            ++y;
            continue;
        }
        TColor reference = c->Pixel(x, y);
        while (x < rect.Right - 1 && Similar(c->Pixel(x + 1, y), reference)) ++x;
        if (x >= rect.Right - 1) continue;
        // start is the first pixel that stands out. If the face fills 2 to 5, the arrow 6 to 9 and
        // the face resumes at 10, start is 6, x stops at 10, and pixels 6 to 9 become a blend of
        // the colours at 5 and 10.
        int start = ++x;
        TColor run = c->Pixel(start, y);
        while (x < rect.Right && Similar(c->Pixel(x, y), run)) ++x;
        // A run that reaches the right edge has no colour after it to blend with, so it stays and
        // the scan goes on to the next row.
        if (x >= rect.Right) continue;
        FillGradient(c, TRect{start, y, x, y + 1}, c->Pixel(start - 1, y), c->Pixel(x, y), true);
    }
}

}  // namespace

// Builds a glyph on first request and returns the cached one afterwards. An unknown name leaves an
// empty slot and returns null, which PaintEditGlyph accepts.
TBitmap* EditGlyph(const char* name) {
    auto& slot = g_glyphs.bitmaps[name];
    if (!slot) {
        if (!strcmp(name, "XPCOMBO"))
            slot.reset(MakeGlyph(20, 7, Arrow));
        else if (!strcmp(name, "STDCOMBO"))
            slot.reset(MakeGlyph(18, 5, Arrow));
        else if (!strcmp(name, "XPELLIPSIS"))
            slot.reset(MakeGlyph(20, 4, Ellipsis));
        else if (!strcmp(name, "XPDIR"))
            slot.reset(MakeGlyph(24, 11, Folder));
        else if (!strcmp(name, "XPFILENAME"))
            slot.reset(MakeGlyph(24, 11, File));
        else if (!strcmp(name, "XPCOMBOBUTTON"))
            slot.reset(MakeButtonFaces());
    }
    return slot.get();
}

TBitmap* ComboArrowGlyph() { return EditGlyph(XPLookMode() == 0 ? "STDCOMBO" : "XPCOMBO"); }

// ---------------------------------------------------------------------------
// TXPEditButton

TXPEditButton::TXPEditButton(TComponent* owner) : TSpeedButton(owner) {
    TXPEditCore::SharedEditMenu();
    SetWidth(19);
}

// The numbers 1 to 4 serve both as the cell in the drawn faces and as the theme's drop-down button
// state. Disabled wins over pressed, and pressed over hot.
int TXPEditButton::DrawState() const {
    if (!Enabled()) return 4;
    if (State() == bsDown) return 3;
    if (hot_) return 2;
    return 1;
}

// The parent edit paints for the button; under any other kind of parent nothing is drawn.
void TXPEditButton::Paint() {
    if (auto* edit = dynamic_cast<TXPCustomButtonEdit*>(Parent())) edit->PaintButton(this);
}

void TXPEditButton::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CM_MOUSEENTER:
        case CM_MOUSELEAVE:
            // A nonzero LParam means the message was passed up from a child control, so only the
            // button's own enter and leave change hot_.
            if (m.LParam == 0) hot_ = m.Msg == CM_MOUSEENTER;
            TSpeedButton::WndProc(m);
            Invalidate();
            return;
        case CM_ENABLEDCHANGED:
            TSpeedButton::WndProc(m);
            SetState(Enabled() ? bsUp : bsDisabled);
            Invalidate();
            return;
        case WM_LBUTTONDOWN:
            TSpeedButton::WndProc(m);
            // A speed button has no window and cannot take the focus, so the click gives it to the
            // edit instead.
            if (TWinControl* p = Parent(); p && p->CanFocus() && !p->Focused()) p->SetFocus();
            Invalidate();
            return;
        default: TSpeedButton::WndProc(m);
    }
}

// ---------------------------------------------------------------------------
// TXPCustomButtonEdit

TXPCustomButtonEdit::TXPCustomButtonEdit(TComponent* owner) : TCustomXPEdit(owner) {
    SetWidth(145);
    button_ = new TXPEditButton(this);
    button_->SetAlign(alRight);
    button_->SetParent(this);
    button_->SetVisible(true);
    // OnButtonClick, when set, replaces ButtonClick rather than adding to it. ClickButton and
    // Ctrl+Enter arrive here too.
    button_->OnClick = [this](void*) {
        if (OnButtonClick)
            OnButtonClick(button_);
        else
            ButtonClick();
    };
}

void TXPCustomButtonEdit::SetShowButton(bool v) {
    if (v == showButton_) return;
    showButton_ = v;
    UpdateButton();
    Invalidate();
}

void TXPCustomButtonEdit::SetTransparent(bool v) {
    TCustomXPEdit::SetTransparent(v);
    if (HandleAllocated()) UpdateButton();
}

// Insets the area by the frame, so that the right-aligned button sits inside the border instead of
// over it.
void TXPCustomButtonEdit::AdjustClientRect(TRect& rect) {
    TCustomXPEdit::AdjustClientRect(rect);
    int f = FrameWidth();
    rect = TRect{rect.Left + f, rect.Top + f, rect.Right - f, rect.Bottom - f};
}

TRect TXPCustomButtonEdit::GetButtonRect() {
    if (!showButton_) return TCustomXPEdit::GetButtonRect();
    return button_->BoundsRect();
}

TRect TXPCustomButtonEdit::GetTextRect() {
    TRect r = TCustomXPEdit::GetTextRect();
    // With a margin of 2 and a button 19 wide the right edge moves by 2 - 19 - 1, so 18 pixels
    // left. The test is on showButton_, not Visible(), so the text keeps its place when a
    // transparent edit hides its button.
    if (showButton_) r.Right += MarginWidth() - button_->Width() - 1;
    return r;
}

int TXPCustomButtonEdit::AutoWidth() {
    int w = TCustomXPEdit::AutoWidth();
    return button_->Visible() ? w + button_->Width() : w;
}

// A transparent edit shows its button only while designing, focused or under the pointer. The
// button's own Hot() counts too, since otherwise it could vanish as the pointer moves from the
// edit onto it.
bool TXPCustomButtonEdit::ButtonVisible(TXPEditButton* button, bool show) {
    return MarkEditButtonShown(button, show && (!Transparent() || IsDesigning() || Focused() || Hot() || button->Hot()));
}

void TXPCustomButtonEdit::UpdateButton() { button_->SetVisible(ButtonVisible(button_, showButton_)); }

void TXPCustomButtonEdit::ClickButton() {
    if (showButton_) button_->Click();
}

void TXPCustomButtonEdit::Paint() {
    if (Transparent()) {
        UpdateButton();
    } else if (button_->Visible()) {
        TCanvas* c = Canvas();
        c->Pen()->SetColor(Enabled() ? XPColorWindow : XPColorDisabled);
        for (int i = 1; i <= MarginWidth(); ++i) {
            int x = button_->Left() - i;
            c->MoveTo(x, FrameWidth());
            c->LineTo(x, ClientHeight() - FrameWidth());
        }
    }
    TCustomXPEdit::Paint();
}

void TXPCustomButtonEdit::KeyDown(WORD& key, TShiftState shift) {
    TCustomXPEdit::KeyDown(key, shift);
    if (key == VK_RETURN && shift.Contains(ssCtrl) && !shift.Contains(ssShift) && !shift.Contains(ssAlt)) {
        ClickButton();
        key = 0;
    }
}

void TXPCustomButtonEdit::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CM_ENABLEDCHANGED:
            TCustomXPEdit::WndProc(m);
            button_->SetEnabled(Enabled());
            return;
        case CM_MOUSEENTER:
        case CM_MOUSELEAVE:
            TCustomXPEdit::WndProc(m);
            UpdateButton();
            Invalidate();
            return;
        case CM_WANTSPECIALKEY:
            TCustomXPEdit::WndProc(m);
            // Claims Ctrl+Enter for the edit, so that it reaches KeyDown instead of being taken as
            // a dialog key by the form.
            if (m.WParam == VK_RETURN && (GetKeyState(VK_CONTROL) & 0x8000)) m.Result = 1;
            return;
        default: TCustomXPEdit::WndProc(m);
    }
}

void TXPCustomButtonEdit::PaintButton(TXPEditButton* button) {
    TCanvas* c = button->Canvas();
    TRect r = button->ClientRect();
    int state = button->DrawState();
    switch (XPLookMode()) {
        // This call shrinks r to the inside of the frame, and the glyph is then centred there; the
        // other modes leave r whole.
        case 0: PaintClassicButtonFace(button, r); break;
        case 1: {
            TBitmap* faces = EditGlyph("XPCOMBOBUTTON");
            TRect cell{0, 16 * (state - 1), 15, 16 * state};
            // State 2 selects rows 16 to 31. The inner rect keeps 3 pixels on each side of the 15
            // by 16 cell as borders, and the middle stretches.
            DrawNineGrid(r, TRect{3, 3, 12, 13}, cell, c->Handle(), faces->Handle(), false);
            break;
        }
        default: {
            auto work = std::make_unique<TBitmap>();
            work->SetWidth(r.Width());
            work->SetHeight(r.Height());
            TCanvas* wc = work->Canvas();
            // What lies behind the button, then the theme's drop-down face.
            TPoint origin = button->ClientToParent(TPoint{0, 0});
            int saved = SaveDC(wc->Handle());
            // Moves the origin so that the parent, drawing in its own coordinates, puts the part
            // behind the button at 0,0 of the work bitmap; RestoreDC undoes this before the face
            // is drawn.
            SetWindowOrgEx(wc->Handle(), origin.X, origin.Y, nullptr);
            PaintParentBackground(button, wc->Handle());
            RestoreDC(wc->Handle(), saved);
            if (HTHEME theme = OpenThemeData(Handle(), u"COMBOBOX")) {
                DrawThemeBackground(theme, wc->Handle(), CP_DROPDOWNBUTTON, state, &r, nullptr);
                CloseThemeData(theme);
            }
            // The theme's face comes with its own arrow, which would show beneath the glyph; the
            // 2-pixel inset spares the border.
            EraseArrow(wc, TRect{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2});
            BitBlt(c->Handle(), r.Left, r.Top, r.Width(), r.Height(), wc->Handle(), r.Left, r.Top, SRCCOPY);
            break;
        }
    }
    PaintGlyph(button, r);
}

void TXPCustomButtonEdit::PaintGlyph(TXPEditButton* button, const TRect& r) {
    PaintEditGlyph(button, r, Glyph(button), Enabled(), XPLookMode() == 0);
}

// Shows or hides nothing itself: it sets csNoDesignVisible so that a hidden button is hidden in
// the designer too, and returns visible for the caller to pass to SetVisible.
bool MarkEditButtonShown(TXPEditButton* button, bool visible) {
    TControlStyle style = button->ControlStyle();
    style.Set(csNoDesignVisible, !visible);
    button->SetControlStyle(style);
    return visible;
}

void PaintClassicButtonFace(TXPEditButton* button, TRect& r) {
    UINT flags = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
    if (!button->Enabled()) flags |= DFCS_INACTIVE;
    if (button->Hot()) flags |= DFCS_HOT;
    if (button->State() == bsDown) flags |= DFCS_PUSHED;
    DrawFrameControl(button->Canvas()->Handle(), &r, DFC_BUTTON, flags);
}

void PaintEditGlyph(TXPEditButton* button, const TRect& r, TBitmap* bitmap, bool enabled, bool classic) {
    if (!bitmap) return;
    int w = bitmap->Width() / 2, h = bitmap->Height();
    // Centres the half-width glyph: in a face 19 wide a 10-pixel glyph starts at (19 - 10) / 2 =
    // 4.
    int x = (r.Left + r.Right - w) / 2, y = (r.Top + r.Bottom - h) / 2;
    if (classic && button->State() == bsDown) {
        ++x;
        ++y;
    }
    // The bottom-left pixel names the transparent colour; MakeGlyph sets it, and any other glyph
    // must keep it as background.
    TColor key = bitmap->Canvas()->Pixel(0, h - 1);
    TransparentBlt(button->Canvas()->Handle(), x, y, w, h, bitmap->Canvas()->Handle(), enabled ? 0 : w, 0, w, h,
                   ColorToRGB(key));
}
