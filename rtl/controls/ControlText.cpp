/*
 * Draws and measures a caption in a rectangle through one of two renderers: DrawTextW, called
 * here, or the glyph cache behind SmoothDrawText. DrawControlText resolves the font's colour and
 * picks the renderer. SystemDrawText measures and places the text in an unturned layout rectangle
 * and only then turns the device context, so alignment needs no vertical case. CalcControlTextSize
 * follows the same two paths without drawing. The font has to be selected into the canvas before
 * anything is measured.
 */
#include "ControlText.h"

#include <utility>

#include "RT_CodeRedirect.h"
#include "SmoothText.h"
#include "WinUser.h"

namespace {

// Notes where the next kept character will land: "Save &As" gives "Save As" and 6, "a&&b" gives
// "a&b" and 0. A lone "&" at the end answers one past the result's length. The arguments must be
// different objects, since result is emptied before text is read.
template <class S>
int StripMnemonicOf(const S& text, S& result) {
    result.clear();
    int position = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                result += text[i];
                ++i;
                continue;
            }
            position = static_cast<int>(result.size()) + 1;
            continue;
        }
        result += text[i];
    }
    return position;
}

// The table is indexed by the ce constants and must keep their order; a mode of 4 or more adds no
// ellipsis.
UINT FormatOf(uint8_t flags, uint8_t ellipsis) {
    UINT format = (flags & ctfWordWrap) ? DT_WORDBREAK : DT_SINGLELINE;
    static constexpr UINT kEllipsis[4] = {0, DT_PATH_ELLIPSIS, DT_END_ELLIPSIS, DT_WORD_ELLIPSIS};
    if (ellipsis < 4) format |= kEllipsis[ellipsis];
    if (flags & ctfNoPrefix) format |= DT_NOPREFIX;
    return format;
}

// Keeps the top-left corner and exchanges width and height: (10, 20, 40, 120) becomes (10, 20,
// 110, 50) for vertical text.
TRect LayoutRect(const TRect& rect, uint8_t flags) {
    if (!(flags & ctfVertical)) return rect;
    return TRect{rect.Left, rect.Top, rect.Left + rect.Height(), rect.Top + rect.Width()};
}

// Turns the layout rectangle by 90 degrees into rect: clockwise, the layout
// rectangle's top-left lands on rect's top-right corner; anticlockwise on its
// bottom-left corner.
void SetTurn(HDC dc, const TRect& rect, bool clockwise) {
    // SetWorldTransform works only in advanced mode, so the mode is switched first.
    SetGraphicsMode(dc, GM_ADVANCED);
    XFORM x{};
    const float l = static_cast<float>(rect.Left), t = static_cast<float>(rect.Top);
    if (clockwise) {
        // (l, t) -> (right, t); x grows downwards, y grows leftwards.
        x = {0, 1, -1, 0, static_cast<float>(rect.Right) + t, t - l};
    } else {
        // (l, t) -> (l, bottom); x grows upwards, y grows rightwards.
        x = {0, -1, 1, 0, l - t, static_cast<float>(rect.Bottom) + l};
    }
    SetWorldTransform(dc, &x);
}

// Identity comes first: the mode cannot go back to compatible while another transform is set.
void ResetTurn(HDC dc) {
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    SetGraphicsMode(dc, GM_COMPATIBLE);
}

}  // namespace

int StripMnemonic(const WideString& text, WideString& result) { return StripMnemonicOf(text, result); }
int StripMnemonic(const AnsiString& text, AnsiString& result) { return StripMnemonicOf(text, result); }

void SystemDrawText(TCanvas* canvas, const TRect& rect, const WideString& text, TFont* font, TColor color,
                    uint8_t alignment, uint8_t layout, uint8_t flags, uint8_t ellipsis) {
    if (font) canvas->SetFont(font);
    HDC dc = canvas->Handle();
    const int saved = SaveDC(dc);
    HRGN clip = nullptr;
    TRect clipRect = rect;
    // One extra pixel on each side leaves room for the focus rectangle and the shifted copy of
    // disabled text.
    InflateRect(&clipRect, 1, 1);
    PushClipRect(dc, clipRect, clip, false);
    struct Restore {
        HDC dc;
        HRGN& clip;
        int saved;
        ~Restore() {
            PopClipRect(dc, clip);
            RestoreDC(dc, saved);
        }
    } restore{dc, clip, saved};

    const TRect layoutRect = LayoutRect(rect, flags);
    SetBkMode(dc, TRANSPARENT);
    const UINT format = FormatOf(flags, ellipsis);
    TRect measured = layoutRect;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
    const int textWidth = measured.Width(), textHeight = measured.Height();
    TRect textRect = layoutRect;
    // A layout 100 wide with text 60 wide spares 40: right alignment moves the block by 40,
    // centring by 20. Text that is too wide gives a negative spare and starts left of the
    // rectangle, where the clip cuts it.
    const int spareX = layoutRect.Width() - textWidth, spareY = layoutRect.Height() - textHeight;
    if (alignment == caRight) textRect.Left += spareX;
    if (alignment == caCenter) textRect.Left += spareX / 2;
    if (layout == clCenter) textRect.Top += spareY / 2;
    if (layout == clBottom) textRect.Top += spareY;
    textRect.Right = textRect.Left + textWidth;
    textRect.Bottom = textRect.Top + textHeight;

    if (flags & ctfVertical) SetTurn(dc, rect, flags & ctfClockwise);
    static constexpr UINT kAlign[3] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    // The block is already placed as a whole; this alignment only arranges shorter wrapped lines
    // inside it.
    const UINT drawFormat = format | (alignment < 3 ? kAlign[alignment] : DT_LEFT);
    auto draw = [&](const TRect& r, TColor c) {
        SetTextColor(dc, ColorToRGB(c));
        TRect copy = r;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &copy, drawFormat);
    };
    if (flags & ctfDisabled) {
        TRect shifted = textRect;
        OffsetRect(&shifted, 1, 1);
        draw(shifted, clBtnHighlight);
        draw(textRect, clBtnShadow);
    } else {
        draw(textRect, color);
    }
    if ((flags & ctfFocusRect) && !text.empty()) {
        TRect focus;
        IntersectRect(&focus, &textRect, &layoutRect);
        InflateRect(&focus, 1, 1);
        SetTextColor(dc, ColorToRGB(clWindowFrame));
        SetBkColor(dc, ColorToRGB(clBtnFace));
        DrawFocusRect(dc, &focus);
    }
    // The turn ends before the Restore destructor runs, so the clip is popped under the mapping it
    // was pushed under.
    if (flags & ctfVertical) ResetTurn(dc);
}

void DrawControlText(TCanvas* canvas, const TRect& rect, const WideString& text, TFont* font, TColor color,
                     uint8_t alignment, uint8_t layout, uint8_t flags, uint8_t ellipsis) {
    // Resolved here because the renderers pass the colour straight to ColorToRGB.
    if (color == clFontColor) color = font ? font->Color() : canvas->Font()->Color();
    if (flags & ctfSmooth)
        SmoothDrawText(canvas, rect, text, font, color, alignment, layout, flags, ellipsis);
    else
        SystemDrawText(canvas, rect, text, font, color, alignment, layout, flags, ellipsis);
}

void CalcControlTextSize(TCanvas* canvas, const TRect& rect, const WideString& text, TFont* font, uint8_t flags,
                         uint8_t ellipsis, TSize& size) {
    if (font) canvas->SetFont(font);
    if (flags & ctfSmooth) {
        WideString shown = text;
        // The smooth measuring counts every character it is given, whereas DrawTextW handles the
        // "&" itself.
        if (!(flags & ctfNoPrefix)) StripMnemonic(text, shown);
        const uint8_t horizontal = flags & ~(ctfVertical | ctfClockwise);
        const TRect layoutRect = LayoutRect(rect, flags);
        size.cx = SmoothTextWidth(canvas, shown, layoutRect, horizontal);
        size.cy = SmoothTextHeight(canvas, shown, layoutRect, horizontal);
    } else {
        TRect measured = LayoutRect(rect, flags);
        HDC dc = canvas->Handle();
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, FormatOf(flags, ellipsis) | DT_CALCRECT);
        size.cx = measured.Width();
        size.cy = measured.Height();
    }
    if (flags & ctfVertical) std::swap(size.cx, size.cy);
}
