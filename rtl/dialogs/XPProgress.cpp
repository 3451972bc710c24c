/*
 * Draws a horizontal or vertical progress bar, as separate chunks or as one continuous fill. The
 * setters for limits and position go through Adjust, which clamps the position and requests a
 * repaint. Paint takes margins and chunk sizes from ChunkLayout, derives the inner area and its
 * length, then draws a classic, skinned or themed bar by XPDialogLookMode. Chunked drawing in all
 * three relies on ProgressChunkCount, which may include a chunk that fits only in part, so the
 * drawing is normally clipped to the inner area.
 */
#include "XPProgress.h"

#include <cmath>

#include "WinGdi.h"
#include "WinTheme.h"

// Rounds up, so progress that has begun shows a chunk at once. For 0 to 100 at position 50, length
// 146, chunk 8 and gap 2, the quotient is 7.3 and the result 8. An empty range or a step of zero
// or less gives 0, which also avoids a division by zero.
int ProgressChunkCount(int32_t min, int32_t max, int32_t position, int length, int chunk, int gap) {
    if (max == min || chunk + gap <= 0) return 0;
    // Widened to 64 bits before subtracting, because the distance between two 32-bit limits can
    // exceed 32 bits.
    long double filled = static_cast<long double>(static_cast<int64_t>(position) - min) * length;
    long double whole = static_cast<long double>(static_cast<int64_t>(max) - min) * (chunk + gap);
    // Adding just under 1 before truncating leaves exact quotients alone: 7 becomes 7.999999 and
    // yields 7, and position = min yields 0.
    return static_cast<int>(std::trunc(filled / whole + 1 - 0.000001L));
}

TXPProgressBar::TXPProgressBar(TComponent* owner) : TXPDialogControl(owner) {
    SetBounds(0, 0, 150, XPScrollSize);
    SetColor(XPColorWindow);
    SetParentColor(false);
    SetTabStop(false);
    SetDoubleBuffered(true);
}

// Lowering max_ to 50 pulls a position of 80 down to 50. While both limits are 0 the position is
// kept as it is. The upper test runs last, so if min_ exceeds max_ the position ends at max_.
void TXPProgressBar::Adjust() {
    if (min_ != 0 || max_ != 0) {
        if (position_ < min_) position_ = min_;
        if (position_ > max_) position_ = max_;
    }
    Invalidate();
}

void TXPProgressBar::SetMin(int32_t v) {
    if (v == min_) return;
    min_ = v;
    Adjust();
}

void TXPProgressBar::SetMax(int32_t v) {
    if (v == max_) return;
    max_ = v;
    Adjust();
}

void TXPProgressBar::SetPosition(int32_t v) {
    if (v == position_) return;
    position_ = v;
    Adjust();
}

void TXPProgressBar::SetSmooth(bool v) {
    if (v == smooth_) return;
    smooth_ = v;
    Invalidate();
}

void TXPProgressBar::SetOrientation(TProgressBarOrientation v) {
    if (v == orientation_) return;
    orientation_ = v;
    // Swaps width and height, so a bar of 150 x 16 becomes 16 x 150. This is skipped while
    // loading, when the bounds are left as read, and for an aligned bar, whose size depends on its
    // alignment.
    if (!IsLoading() && Align() == alNone) SetBounds(Left(), Top(), Height(), Width());
    Invalidate();
}

TXPProgressBar::TChunkLayout TXPProgressBar::ChunkLayout() {
    bool horizontal = orientation_ == pbHorizontal;
    if (XPDialogLookMode() == 1) return horizontal ? TChunkLayout{4, 3, 10, 12, 0} : TChunkLayout{3, 4, 10, 12, 0};
    if (XPDialogLookMode() == 2) {
        TChunkLayout layout = horizontal ? TChunkLayout{4, 3, 10, 12, 2} : TChunkLayout{3, 4, 10, 12, 2};
        if (HTHEME theme = OpenThemeData(WindowHandle(), u"PROGRESS")) {
            int chunk = 0, gap = 0;
            GetThemeInt(theme, horizontal ? 3 : 4, 1, 2411, &chunk);
            GetThemeInt(theme, horizontal ? 3 : 4, 1, 2412, &gap);
            CloseThemeData(theme);
            // The theme's own chunk and gap replace the defaults of 10 and 2 unless both come back
            // as 0. If the theme cannot be opened, the defaults stand.
            if (chunk != 0 || gap != 0) layout.Along = chunk, layout.Gap = gap;
        }
        return layout;
    }
    int across = (horizontal ? Height() : Width()) - 4;
    // The classic chunk is two thirds as long as it is thick. A horizontal bar 16 high has 12
    // across, chunks of 8 and a gap of 2, so a step of 10.
    return TChunkLayout{2, 2, static_cast<int>(std::lround(2.0 * across / 3)), across, 2};
}

void TXPProgressBar::WndProc(TMessage& m) {
    if (m.Msg == WM_ERASEBKGND) {
        // Suppresses the system's erase, as Paint lays down the background itself.
        m.Result = 1;
        return;
    }
    TXPDialogControl::WndProc(m);
}

void TXPProgressBar::Paint() {
    TCanvas* c = Canvas();
    HDC dc = c->Handle();
    TRect client = ClientRect();
    TChunkLayout layout = ChunkLayout();
    bool horizontal = orientation_ == pbHorizontal;
    TRect inner{client.Left + layout.MarginX, client.Top + layout.MarginY, client.Right - layout.MarginX,
                client.Bottom - layout.MarginY};
    int length = horizontal ? inner.Width() : inner.Height();

    if (XPDialogLookMode() == 1) {
        PaintSkinned(inner, length);
        return;
    }
    if (XPDialogLookMode() == 2) {
        PaintThemed(inner, length, layout);
        return;
    }
    TRect edge = client;
    DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    c->Brush()->SetColor(Color());
    // Fills the one pixel ring between the sunken edge and the inner area, which starts 2 pixels
    // in.
    c->FrameRect(TRect{client.Left + 1, client.Top + 1, client.Right - 1, client.Bottom - 1});

    int saved = SaveDC(dc);
    // Trims the last chunk where it runs past the inner area. With csPaintCopy set, no clip is
    // applied.
    if (!controlState_.Contains(csPaintCopy)) IntersectClipRect(dc, inner.Left, inner.Top, inner.Right, inner.Bottom);
    c->Brush()->SetColor(Color());
    c->FillRect(inner);
    c->Brush()->SetColor(clHighlight);
    if (smooth_) {
        // An empty range fills the whole bar here, whereas the chunked branch draws nothing for
        // it. Otherwise the fill is proportional: position 50 of 0 to 100 over 146 pixels gives
        // 73.
        int filled = max_ == min_ ? length
                                  : static_cast<int>(std::lround(static_cast<double>(static_cast<int64_t>(position_) - min_) *
                                                                 length / (static_cast<int64_t>(max_) - min_)));
        if (horizontal)
            c->FillRect(TRect{inner.Left, inner.Top, inner.Left + filled, inner.Bottom});
        else
            c->FillRect(TRect{inner.Left, inner.Bottom - filled, inner.Right, inner.Bottom});
    } else {
        int n = ProgressChunkCount(min_, max_, position_, length, layout.Along, layout.Gap);
        int step = layout.Along + layout.Gap;
        for (int i = 0; i < n; ++i) {
            if (horizontal)
                c->FillRect(TRect{inner.Left + i * step, inner.Top, inner.Left + i * step + layout.Along,
                                  inner.Top + layout.Across});
            else
                c->FillRect(TRect{inner.Left, inner.Bottom + layout.Gap - (i + 1) * step, inner.Left + layout.Across,
                                  inner.Bottom + layout.Gap - (i + 1) * step + layout.Along});
        }
    }
    RestoreDC(dc, saved);
}

// Ignores smooth_ and draws chunks in every case. The parent's background goes first, then the
// bar's frame, then the chunks on top.
void TXPProgressBar::PaintSkinned(const TRect& inner, int length) {
    HDC dc = Canvas()->Handle();
    bool horizontal = orientation_ == pbHorizontal;
    PaintParentBackground();
    DrawXPSkinCell(dc, ClientRect(), horizontal ? "XPPROGRESSBARHORZ" : "XPPROGRESSBARVERT", 0);
    int saved = SaveDC(dc);
    if (!controlState_.Contains(csPaintCopy)) IntersectClipRect(dc, inner.Left, inner.Top, inner.Right, inner.Bottom);
    // The 10 and 0 repeat the chunk and gap that ChunkLayout returns for this look and must change
    // together with them. At full position over 142 pixels the count is 15, so 150 pixels are
    // drawn and the clip trims 8.
    int n = ProgressChunkCount(min_, max_, position_, length, 10, 0);
    for (int i = 0; i < n; ++i) {
        TRect chunk = horizontal ? TRect{inner.Left + i * 10, inner.Top, inner.Left + i * 10 + 10, inner.Bottom}
                                 : TRect{inner.Left, inner.Bottom - (i + 1) * 10, inner.Right, inner.Bottom - i * 10};
        DrawXPSkinCell(dc, chunk, horizontal ? "XPPROGRESSCHUNKHORZ" : "XPPROGRESSCHUNKVERT", 0);
    }
    RestoreDC(dc, saved);
}

void TXPProgressBar::PaintThemed(const TRect& inner, int length, const TChunkLayout& layout) {
    HDC dc = Canvas()->Handle();
    bool horizontal = orientation_ == pbHorizontal;
    TRect client = ClientRect();
    DrawThemeParentBackground(Handle(), dc, &client);
    HTHEME theme = OpenThemeData(Handle(), u"PROGRESS");
    // Without a theme just the parent's background, already drawn above, is shown.
    if (!theme) return;
    DrawThemeBackground(theme, dc, horizontal ? 1 : 2, 1, &client, nullptr);
    int saved = SaveDC(dc);
    if (!controlState_.Contains(csPaintCopy)) IntersectClipRect(dc, inner.Left, inner.Top, inner.Right, inner.Bottom);
    int step = layout.Along + layout.Gap;
    // The theme's sizes decide between chunks and a continuous fill, not smooth_: a chunk of 1
    // with no gap means one unbroken bar.
    if (layout.Along != 1 || layout.Gap != 0) {
        int n = ProgressChunkCount(min_, max_, position_, length, layout.Along, layout.Gap);
        // The first vertical chunk starts one gap above the bottom edge, unlike the classic
        // drawing, where it touches the edge. Later chunks move by a whole step.
        TRect chunk = horizontal ? TRect{inner.Left, inner.Top, inner.Left + layout.Along, inner.Bottom}
                                 : TRect{inner.Left, inner.Bottom - layout.Along - layout.Gap, inner.Right,
                                         inner.Bottom - layout.Gap};
        for (int i = 0; i < n; ++i) {
            DrawThemeBackground(theme, dc, horizontal ? 3 : 4, 1, &chunk, nullptr);
            if (horizontal)
                chunk.Left += step, chunk.Right += step;
            else
                chunk.Top -= step, chunk.Bottom -= step;
        }
    } else {
        // Starts as the full inner area, so an empty range shows a full bar.
        TRect filled = inner;
        if (max_ != min_) {
            // Halves round away from zero: 25 of 0 to 100 over 142 pixels is 35.5 and becomes 36.
            // The fill then grows from the left, or from the bottom when vertical.
            int cut = static_cast<int>(std::lround(static_cast<double>(length) *
                                                   (static_cast<int64_t>(position_) - min_) /
                                                   (static_cast<int64_t>(max_) - min_)));
            if (horizontal)
                filled.Right = filled.Left + cut;
            else
                filled.Top = filled.Bottom - cut;
        }
        DrawThemeBackground(theme, dc, horizontal ? 3 : 4, 1, &filled, nullptr);
    }
    RestoreDC(dc, saved);
    CloseThemeData(theme);
}
