// Small drawing helpers on a canvas and the screen cursor.
#include "Graphics.h"
#include "RT_Runtime.h"
#include "WinUser.h"

// The lambda keeps the bare canvas pointer, so the canvas must outlive this call.
AnsiString ShortenPathToWidth(const AnsiString& path, TCanvas* canvas, int32_t width) {
    return ShortenPathToWidth(path, [canvas](const AnsiString& text) { return canvas->TextWidth(text); }, width);
}

// The brush keeps this colour after the call.
void FillRectColor(TCanvas* canvas, const TRect& rect, int32_t colour) {
    canvas->Brush()->SetColor(colour);
    canvas->FillRect(rect);
}

void DrawTextInRect(TCanvas* canvas, const TRect& rect, int32_t fontColour, int32_t alignment, const AnsiString& text) {
    // A rectangle from 10 to 60 leaves 12 to 58 for the text.
    TRect inner{rect.Left + 2, rect.Top, rect.Right - 2, rect.Bottom};
    // tfNoPrefix draws an "&" as itself instead of underlining the next letter.
    TTextFormat format{tfSingleLine, tfVerticalCenter, tfNoPrefix};
    switch (alignment) {
        case 1: format.Include(tfRight); break;
        case 2: format.Include(tfCenter); break;
        default: format.Include(tfLeft); break;
    }
    // Like the brush above, the font keeps its new colour.
    canvas->Font()->SetColor(fontColour);
    AnsiString shown = text;
    canvas->TextRect(inner, shown, format);
}

void ShowWaitCursor() { SetCursor(LoadCursor(nullptr, MAKEINTRESOURCE(IDC_WAIT))); }

void ShowArrowCursor() { SetCursor(LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW))); }
