/*
 * Draws a captioned frame around child controls and keeps the children clear of it. WndProc passes
 * a state change to the inherited handling first, then repaints and, as the change requires,
 * realigns or informs the children. AdjustClientRect reserves the caption line and the frame,
 * while Paint chooses among three drawing paths by XPDialogLookMode. Each path clips a gap into
 * the frame and draws the caption there once the clip is lifted.
 */
#include "XPGroups.h"

#include "ControlText.h"
#include "WinGdi.h"
#include "WinTheme.h"

TXPCustomGroupBox::TXPCustomGroupBox(TComponent* owner) : TXPDialogControl(owner) {
    controlStyle_.Include(csAcceptsControls);
    controlStyle_.Include(csDisplayDragImage);
    controlStyle_.Exclude(csParentBackground);
    SetDoubleBuffered(true);
    SetParentColor(true);
    SetBounds(0, 0, 185, 105);
}

void TXPCustomGroupBox::CreateParams(TCreateParams& params) {
    TXPDialogControl::CreateParams(params);
    // Keeps the frame and background painting off the child windows, which draw themselves.
    params.Style |= WS_CLIPCHILDREN;
    // Without these class styles a resize does not by itself invalidate the whole client area.
    params.WindowClassStyle &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Measures a fixed character instead of the caption, so an empty caption still reserves one text
// line.
int TXPCustomGroupBox::CaptionHeight() { return MeasureTextHeight(Font(), "0"); }

// With a caption line of 13 pixels and Ctl3D on, the children's area starts 15 pixels down and 2
// pixels in from the other three sides.
void TXPCustomGroupBox::AdjustClientRect(TRect& rect) {
    TXPDialogControl::AdjustClientRect(rect);
    rect.Top += CaptionHeight();
    int inset = Ctl3D() ? 2 : 1;
    rect = {rect.Left + inset, rect.Top + inset, rect.Right - inset, rect.Bottom - inset};
}

void TXPCustomGroupBox::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CM_ENABLEDCHANGED:
            TXPDialogControl::WndProc(m);
            Invalidate();
            NotifyControls(CM_ENABLEDCHANGED);
            return;
        case CM_DIALOGCHAR:
            // The key is consumed only when it matches the caption and the group can take the
            // focus; otherwise it goes on to the base class.
            if (IsMnemonic(m.WParam, Caption()) && CanFocus()) {
                SelectFirstChild();
                m.Result = 1;
                return;
            }
            break;
        case CM_TEXTCHANGED:
        case CM_CTL3DCHANGED:
            TXPDialogControl::WndProc(m);
            Invalidate();
            // Ctl3D changes the inset in AdjustClientRect, so the children have to be laid out
            // again.
            Realign();
            return;
        default: break;
    }
    TXPDialogControl::WndProc(m);
}

// Searching forward from no control finds the first child that is a tab stop.
void TXPCustomGroupBox::SelectFirstChild() { SelectNext(nullptr, true, true); }

void TXPCustomGroupBox::PaintThemed(HDC dc) {
    HTHEME theme = OpenThemeData(Handle(), u"BUTTON");
    if (!theme) return;
    // Text is measured with the DC's font where the theme defines none, so the font must be
    // selected before the extent is taken.
    HGDIOBJ oldFont = SelectObject(dc, Font()->Handle());
    const int state = Enabled() ? GBS_NORMAL : GBS_DISABLED;
    TRect client = ClientRect();
    DrawThemeParentBackground(Handle(), dc, &client);
    AnsiString stripped;
    StripMnemonic(Caption(), stripped);
    const WideString text = AnsiToWide(stripped);
    TRect extent{0, 0, 0, 0};
    if (!text.empty())
        GetThemeTextExtent(theme, dc, BP_GROUPBOX, state, text.c_str(), static_cast<int>(text.size()),
                           DT_SINGLELINE, &client, &extent);
    TRect frame = client;
    // Half the text height runs the frame's top edge through the middle of the caption: 14 pixels
    // of text put it at 7.
    frame.Top += extent.Height() / 2;
    TRect caption{8, 0, 8 + extent.Width(), extent.Height()};
    const int saved = SaveDC(dc);
    // A caption 40 pixels wide spans 8 to 48, and the frame is cut from 4 to 52. The clip has to
    // be restored before the text is drawn, or the text would be cut away too.
    if (!text.empty()) ExcludeClipRect(dc, caption.Left - 4, caption.Top, caption.Right + 4, caption.Bottom);
    DrawThemeBackground(theme, dc, BP_GROUPBOX, state, &frame, nullptr);
    RestoreDC(dc, saved);
    if (!text.empty())
        DrawThemeText(theme, dc, BP_GROUPBOX, state, text.c_str(), static_cast<int>(text.size()), DT_SINGLELINE, 0,
                      &caption);
    SelectObject(dc, oldFont);
    CloseThemeData(theme);
}

void TXPCustomGroupBox::Paint() {
    TCanvas* c = Canvas();
    if (XPDialogLookMode() == 2) {
        PaintThemed(c->Handle());
        return;
    }
    PaintParentBackground();
    c->Font()->Assign(Font());
    AnsiString stripped;
    StripMnemonic(Caption(), stripped);
    // Measured without the mnemonic markers, which take no room on screen; DrawControlText below
    // still gets the full caption.
    TSize extent = stripped.empty() ? TSize{0, 0} : c->TextExtent(stripped);
    TRect caption{8, 0, 8 + extent.cx, extent.cy};
    TRect cut{caption.Left - 4, caption.Top, caption.Right + 4, caption.Bottom};
    uint8_t flags = SmoothDraw() ? ctfSmooth : 0;
    HDC dc = c->Handle();
    int saved = SaveDC(dc);
    if (!stripped.empty()) ExcludeClipRect(dc, cut.Left, cut.Top, cut.Right, cut.Bottom);
    TRect r = ClientRect();
    TColor textColor = Font()->Color();
    if (XPDialogLookMode() == 1) {
        // A fixed character sets the height, so the frame stays put when the caption is empty; a
        // 13 pixel line gives 5.
        int y = c->TextHeight("0") / 2 - 1;
        int L = 0, T = y, R = Width(), B = Height();
        c->Pen()->SetColor(XPColorBorder);
        // One closed outline that steps inwards pixel by pixel at each corner, which makes the
        // corners look rounded.
        c->Polyline({{L + 2, T}, {R - 3, T}, {R - 3, T + 1}, {R - 2, T + 1}, {R - 2, T + 2}, {R - 1, T + 2},
                     {R - 1, B - 3}, {R - 2, B - 3}, {R - 2, B - 2}, {R - 3, B - 2}, {R - 3, B - 1}, {L + 2, B - 1},
                     {L + 2, B - 2}, {L + 1, B - 2}, {L + 1, B - 3}, {L, B - 3}, {L, T + 2}, {L + 1, T + 2},
                     {L + 1, T + 1}, {L + 2, T + 1}, {L + 2, T}});
        textColor = Enabled() ? static_cast<TColor>(0xD54600) : XPColorBorder;
    } else {
        int y0 = stripped.empty() ? 0 : extent.cy / 2;
        c->Brush()->SetColor(clBtnHighlight);
        // The highlight frame lies one pixel right and down of the shadow frame and is drawn
        // first, so the shadow wins where they cross and the pair looks etched.
        c->FrameRect(TRect{r.Left + 1, r.Top + y0 + 1, r.Right, r.Bottom});
        c->Brush()->SetColor(clBtnShadow);
        c->FrameRect(TRect{r.Left, r.Top + y0, r.Right - 1, r.Bottom - 1});
    }
    RestoreDC(dc, saved);
    if (!stripped.empty())
        DrawControlText(c, caption, AnsiToWide(Caption()), Font(), textColor, caLeft, clCenter, flags, ceNone);
}
