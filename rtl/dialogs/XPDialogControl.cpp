/*
 * Gives the dialog controls their look mode and colours by forwarding to the control set, and
 * holds their shared text helpers: drawing a caption, measuring its height and finding its
 * mnemonic.
 */
#include "XPDialogControl.h"

#include <cctype>
#include <cmath>

#include "WinGdi.h"

int XPDialogLookMode() { return XPLookMode(); }
TColor XPDialogColorFace() { return XPColorFace; }
TColor XPDialogDisabledText() { return XPColorGrayText; }

TXPDialogControl::TXPDialogControl(TComponent* owner) : TXPCustomControl(owner) {}

void TXPDialogControl::PaintParentBackground() { ::PaintParentBackground(this, Canvas()->Handle()); }

void TXPDialogControl::DrawCaptionText(const AnsiString& text, TRect rect, UINT flags, TColor color) {
    if (text.empty()) return;
    HDC dc = Canvas()->Handle();
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(color));
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rect, flags);
    SelectObject(dc, old);
}

int MeasureTextHeight(TFont* font, const AnsiString& text) {
    TBitmap measure;
    measure.Canvas()->Font()->Assign(font);
    return measure.Canvas()->TextHeight(text);
}

char CaptionMnemonic(const AnsiString& caption) {
    // Stopping one short keeps caption[i + 1] in range and ignores a trailing '&'. In "A&&B &Next"
    // the doubled '&' is skipped as a literal, and 'N' is returned.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(toupper(static_cast<unsigned char>(caption[i + 1])));
    }
    return 0;
}

bool IsMnemonic(WPARAM character, const AnsiString& caption) {
    char m = CaptionMnemonic(caption);
    // Without the zero test, character 0 would match a caption that has no mnemonic.
    return m != 0 && toupper(static_cast<int>(character & 0xFF)) == m;
}
