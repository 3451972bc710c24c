/*
 * Paints a container panel in one of eight styles and fits its children's area to the style. Paint
 * loads the brush with the panel's colour and dispatches on kind_, unless an OnPaint handler takes
 * over; several drawing methods rely on that brush. Many setters store a value and repaint only if
 * the current kind uses it, while those that change the children's area also realign.
 * useDefaultColor_ records that the colour follows the scheme, and WndProc clears it when a colour
 * is set from elsewhere. WndProc also renews the window region on a size change.
 */
#include "XPPanels.h"

#include "WinTheme.h"

#include <algorithm>
#include <cmath>

#include "WinGdi.h"

namespace {

// LineTo leaves out its end point, so callers pass an end one past the last pixel they want drawn.
void Line(TCanvas* c, TColor color, int x1, int y1, int x2, int y2) {
    c->Pen()->SetColor(color);
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
}

}  // namespace

int WaveLightness(int lightness, int i, int n) {
    if (n <= 0) return std::clamp(lightness, 0, 255);
    double v = 3 * std::sin(i - n / 2.0) + lightness - 20.0 * i / n;
    if (v < 0) return 0;
    if (v > 255) return 255;
    return static_cast<int>(std::lround(v));
}

TXPCustomExtPanel::TXPCustomExtPanel(TComponent* owner) : TXPDialogControl(owner), bitmap_(new TBitmap) {
    controlStyle_.Include(csAcceptsControls);
    controlStyle_.Exclude(csOpaque);
    SetBounds(0, 0, 185, 41);
    SetColor(static_cast<TColor>(0xD8E9EC));
    // Must follow SetColor, because a colour change outside SetUseDefaultColor can clear the flag.
    SetUseDefaultColor(true);
    SetParentColor(false);
    SetTabStop(false);
    // Changes made directly to the bitmap, for example through Bitmap(), repaint the panel as
    // well. The panel owns the bitmap, so the captured pointer does not outlive it.
    bitmap_->OnChange = [this](void*) { Invalidate(); };
}

TXPCustomExtPanel::~TXPCustomExtPanel() = default;

void TXPCustomExtPanel::SetKind(TXPExtPanelKind v) {
    if (v == kind_) return;
    kind_ = v;
    // The kinds reserve different margins in AdjustClientRect, so the children move when the kind
    // changes.
    Realign();
    Invalidate();
}

void TXPCustomExtPanel::SetGradientStyle(TGradientPanelStyle v) { SetFor(gradientStyle_, v, GradientKinds()); }

void TXPCustomExtPanel::SetBitmap(TGraphic* picture) {
    if (picture)
        bitmap_->Assign(picture);
    else
        bitmap_->SetWidth(0), bitmap_->SetHeight(0);
    Invalidate();
}

void TXPCustomExtPanel::SetBitmapAlignment(TAlignment v) { SetFor(bitmapAlignment_, v, BitmapKinds()); }
void TXPCustomExtPanel::SetLayout(TTextLayout v) { SetFor(layout_, v, BitmapKinds()); }
void TXPCustomExtPanel::SetStretch(bool v) { SetFor(stretch_, v, BitmapKinds()); }

void TXPCustomExtPanel::SetBitmapTransparent(bool v) {
    if (v == bitmapTransparent_) return;
    bitmapTransparent_ = v;
    if (BitmapKinds()) {
        bitmap_->SetTransparent(v);
        Invalidate();
    }
}

void TXPCustomExtPanel::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    if (BitmapKinds()) {
        if (v)
            controlStyle_.Exclude(csOpaque);
        else
            controlStyle_.Include(csOpaque);
    }
    Invalidate();
}

void TXPCustomExtPanel::SetUseDefaultColor(bool v) {
    useDefaultColor_ = v;
    if (v) {
        // SetColor brings CM_COLORCHANGED back to WndProc, which would take the scheme's colour
        // for one chosen by the user and clear useDefaultColor_. The guard must therefore be up
        // for the whole call.
        settingDefaultColor_ = true;
        SetColor(XPDialogColorFace());
        settingDefaultColor_ = false;
    }
}

void TXPCustomExtPanel::SetPanelBorderWidth(int v) {
    if (v == borderWidth_) return;
    borderWidth_ = v;
    Realign();
    Invalidate();
}

void TXPCustomExtPanel::Loaded() {
    TXPDialogControl::Loaded();
    // The scheme's face colour, set after loading, counts as a colour the
    // panel was given.
    if (useDefaultColor_) SetColor(XPDialogColorFace());
}

void TXPCustomExtPanel::WndProc(TMessage& m) {
    switch (m.Msg) {
        // Reports the background as erased, so the system does not fill it before Paint and cause
        // flicker.
        case WM_ERASEBKGND: m.Result = 1; return;
        case CM_COLORCHANGED:
            // Outside the designer, a colour that arrives while the panel is loading leaves the
            // flag alone, so reading a stored colour does not end the default.
            if (!settingDefaultColor_ && (IsDesigning() || !IsLoading())) useDefaultColor_ = false;
            break;
        case CM_TEXTCHANGED:
            TXPDialogControl::WndProc(m);
            if (kind_ == epkMSMoney) Invalidate();
            return;
        case WM_SIZE:
            // The inherited handling comes first, so that MakeRegion then works with the panel's
            // new size.
            TXPDialogControl::WndProc(m);
            if (UsesRegion() && HandleAllocated()) {
                // The window owns a region once given it: it is replaced, never deleted here.
                SetWindowRgn(Handle(), nullptr, false);
                SetWindowRgn(Handle(), MakeRegion(), true);
            }
            return;
        case WM_DESTROY:
            // Takes the region off while the window handle still exists; the inherited handling
            // follows.
            if (UsesRegion() && HandleAllocated()) SetWindowRgn(Handle(), nullptr, false);
            break;
        default: break;
    }
    TXPDialogControl::WndProc(m);
}

HRGN TXPCustomExtPanel::MakeRegion() {
    const TRect client = ClientRect();
    // The region leaves out its right and bottom edges, hence the extra pixel: a 185 x 41 client
    // area needs 186 and 42.
    return CreateRoundRectRgn(0, 0, client.Width() + 1, client.Height() + 1, 5, 5);
}

void TXPCustomExtPanel::AdjustClientRect(TRect& rect) {
    TXPDialogControl::AdjustClientRect(rect);
    rect = {rect.Left + borderWidth_, rect.Top + borderWidth_, rect.Right - borderWidth_, rect.Bottom - borderWidth_};
    if (kind_ == epkBackground) {
        rect = {rect.Left + 3, rect.Top + 3, rect.Right - 3, rect.Bottom - 3};
    } else if (kind_ == epkMSMoney) {
        rect = {rect.Left + 7, rect.Top + 7, rect.Right - 7, rect.Bottom - 7};
        // These offsets must match PaintTitle, which starts its text at 67 = 7 + 60 and draws its
        // rule at text height + 7. With no border width and a 13 pixel text line, the rule is at
        // 20 and the children start at 27.
        rect.Left += 60;
        rect.Top += MeasureTextHeight(Font(), "Wj") + 7;
    }
}

void TXPCustomExtPanel::Paint() {
    if (OnPaint) {
        OnPaint(this);
        return;
    }
    Canvas()->Brush()->SetColor(Color());
    Canvas()->Brush()->SetStyle(bsSolid);
    switch (kind_) {
        case epkBackground: PaintBackgroundKind(); break;
        case epkBitmap: PaintBitmap(true); break;
        case epkGradient: PaintGradient(); break;
        case epkSimple: PaintSimple(); break;
        case epkMSMoney: PaintTitle(); break;
        case epkWavy: PaintWavy(false); break;
        case epkGradientWithBitmap:
            // The gradient has to come first; the bitmap is then drawn over it without a
            // background of its own.
            PaintGradient();
            PaintBitmap(false);
            break;
        case epkVerticalWavy: PaintWavy(true); break;
    }
}

void TXPCustomExtPanel::PaintBackgroundKind() {
    TRect r = ClientRect();
    TCanvas* c = Canvas();
    if (XPDialogLookMode() == 1) {
        int w = r.Right, h = r.Bottom;
        // With a clear brush Rectangle draws just the outline. The solid style has to return
        // before the FillRect below.
        c->Brush()->SetStyle(bsClear);
        c->Pen()->SetColor(static_cast<TColor>(0xF7F7FF));
        c->Rectangle(0, 0, w, h);
        c->Rectangle(1, 1, w - 1, h - 1);
        Line(c, static_cast<TColor>(0x9C9FA0), 2, 2, w - 2, 2);
        Line(c, static_cast<TColor>(0x9C9FA0), 2, h - 3, w - 2, h - 3);
        Line(c, static_cast<TColor>(0xB8BABB), 2, 3, 2, h - 3);
        Line(c, static_cast<TColor>(0xB8BABB), w - 3, 3, w - 3, h - 3);
        c->Pen()->SetColor(clWhite);
        c->MoveTo(3, h - 4);
        c->LineTo(3, 3);
        c->LineTo(w - 3, 3);
        c->Pen()->SetColor(static_cast<TColor>(0xD8D8D8));
        c->MoveTo(w - 4, 4);
        c->LineTo(w - 4, h - 4);
        c->LineTo(3, h - 4);
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(static_cast<TColor>(0xD8E9EC));
        c->FillRect(TRect{4, 4, w - 3, h - 3});
        return;
    }
    if (XPDialogLookMode() == 2) {
        // If the theme cannot be opened, control falls through to the classic button face at the
        // end.
        if (HTHEME theme = OpenThemeData(Handle(), u"TAB")) {
            DrawThemeBackground(theme, c->Handle(), TABP_PANE, 0, &r, nullptr);
            CloseThemeData(theme);
            return;
        }
    }
    DrawFrameControl(c->Handle(), &r, DFC_BUTTON, DFCS_BUTTONPUSH);
}

void TXPCustomExtPanel::PaintBitmap(bool withBackground) {
    TCanvas* c = Canvas();
    TRect client = ClientRect();
    if (withBackground && transparent_ && !IsDesigning()) PaintParentBackground();
    if (withBackground && (bitmap_->Empty() || BitmapHidden())) {
        c->FillRect(client);
        return;
    }
    if (bitmap_->Empty() || BitmapHidden()) return;
    int bw = bitmap_->Width(), bh = bitmap_->Height();
    TRect dest = client;
    if (!stretch_) {
        // In a client area 185 wide, a 32 pixel bitmap starts at 153 when right aligned and at 76
        // when centred. A bitmap larger than the panel gets a negative start and is cropped by the
        // window.
        int x = bitmapAlignment_ == taRightJustify ? client.Right - bw
                : bitmapAlignment_ == taCenter     ? (client.Right - bw) / 2
                                                   : 0;
        int y = layout_ == tlCenter ? (client.Bottom - bh) / 2 : layout_ == tlBottom ? client.Bottom - bh + 1 : 0;
        dest = {x, y, x + bw, y + bh};
    }
    HDC dc = c->Handle();
    if (withBackground && (!transparent_ || IsDesigning())) {
        int saved = SaveDC(dc);
        // An opaque bitmap covers its own rectangle, so the fill leaves it out and those pixels
        // are painted once. A transparent one needs the colour beneath it. The clip is undone
        // before the bitmap is copied, as it would block the copy.
        if (!bitmapTransparent_) ExcludeClipRect(dc, dest.Left, dest.Top, dest.Right, dest.Bottom);
        c->FillRect(client);
        RestoreDC(dc, saved);
    }
    HDC src = bitmap_->Canvas()->Handle();
    // Stretching takes precedence over transparency: a stretched bitmap is copied whole, with no
    // colour left out.
    if (stretch_)
        StretchBlt(dc, dest.Left, dest.Top, dest.Width(), dest.Height(), src, 0, 0, bw, bh, SRCCOPY);
    else if (bitmapTransparent_)
        TransparentBlt(dc, dest.Left, dest.Top, bw, bh, src, 0, 0, bw, bh, ColorToRGB(bitmap_->Canvas()->Pixel(0, 0)));
    else
        BitBlt(dc, dest.Left, dest.Top, bw, bh, src, 0, 0, SRCCOPY);
}

void TXPCustomExtPanel::PaintGradient() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    if (gradientStyle_ == gsTopShadow) {
        // Four rows form the shadow, each blended further towards the end colour; the rest is
        // filled with the panel's colour.
        const double f[4] = {0, 0.6, 0.8, 0.95};
        for (int row = 0; row < 4; ++row) Line(c, BlendColors(beginColor_, endColor_, f[row]), 0, row, r.Right, row);
        c->FillRect(TRect{0, 4, r.Right, r.Bottom});
        return;
    }
    bool horizontal = gradientStyle_ == gsLeftToRight;
    int n = horizontal ? r.Right : r.Bottom;
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 lets the last line reach the full blend: five lines get 0, 0.25, 0.5,
        // 0.75 and 1. A single line uses 0, which avoids a division by zero.
        TColor color = BlendColors(beginColor_, endColor_, n > 1 ? static_cast<double>(i) / (n - 1) : 0);
        if (horizontal)
            Line(c, color, i, 0, i, r.Bottom);
        else
            Line(c, color, 0, i, r.Right, i);
    }
}

void TXPCustomExtPanel::PaintSimple() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    if (!transparent_ || IsDesigning())
        c->FillRect(r);
    else
        PaintParentBackground();
    // showBorder_ is the master switch; the four side flags count only while it is on.
    if (!showBorder_) return;
    int w = r.Right, h = r.Bottom;
    if (showTop_) Line(c, borderColor_, 0, 0, w, 0);
    if (showBottom_) Line(c, borderColor_, 0, h - 1, w, h - 1);
    if (showLeft_) Line(c, borderColor_, 0, 0, 0, h);
    if (showRight_) Line(c, borderColor_, w - 1, 0, w - 1, h);
}

void TXPCustomExtPanel::PaintWavy(bool vertical) {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    uint8_t h = 0, s = 0, l = 0;
    // Hue and saturation stay fixed and the lightness alone varies from line to line.
    // WaveLightness keeps to 0 to 255, so the cast back to a byte loses nothing.
    RGBToHSL(Color(), h, s, l);
    int n = vertical ? r.Right : r.Bottom;
    for (int i = 0; i < n; ++i) {
        TColor color = HSLToRGB(h, s, static_cast<uint8_t>(WaveLightness(l, i, n)));
        if (vertical)
            Line(c, color, i, 0, i, r.Bottom);
        else
            Line(c, color, 0, i, r.Right, i);
    }
}

void TXPCustomExtPanel::PaintTitle() {
    PaintWavy(false);
    if (BitmapHidden()) return;
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    uint8_t h = 0, s = 0, l = 0;
    RGBToHSL(Color(), h, s, l);
    // Text and rule use the panel's own hue at two thirds of its lightness, for instance 140 for
    // 210. The product is computed as int, so it cannot overflow the byte.
    TColor color = HSLToRGB(h, s, static_cast<uint8_t>(l * 2 / 3));
    c->Font()->Assign(Font());
    c->Font()->SetStyle(TFontStyles{fsBold});
    int textHeight = c->TextHeight("Wj");
    AnsiString text = Caption();
    TRect tr{67, 7, r.Right, r.Bottom};
    HDC dc = c->Handle();
    // The text is drawn by a direct GDI call, so the bold font, background mode and colour are set
    // on the DC by hand.
    SelectObject(dc, c->Font()->Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(color));
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &tr, DT_WORDBREAK | DT_END_ELLIPSIS | DT_VCENTER);
    Line(c, color, 67, textHeight + 7, r.Right - 7, textHeight + 7);
}
