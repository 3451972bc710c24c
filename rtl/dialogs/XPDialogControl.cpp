#include "XPDialogControl.h"

#include <cctype>
#include <cmath>

#include "WinGdi.h"

int XPDialogLookMode() { return 0; }
TColor XPDialogColorFace() { return clBtnFace; }
TColor XPDialogDisabledText() { return clGrayText; }

TColor BlendColors(TColor a, TColor b, double f) {
    uint32_t ca = static_cast<uint32_t>(ColorToRGB(a)), cb = static_cast<uint32_t>(ColorToRGB(b));
    auto mix = [&](int shift) {
        double va = (ca >> shift) & 0xFF, vb = (cb >> shift) & 0xFF;
        return static_cast<uint32_t>(std::lround(va + (vb - va) * f)) << shift;
    };
    return static_cast<TColor>(mix(0) | mix(8) | mix(16));
}

TXPDialogControl::TXPDialogControl(TComponent* owner) : TCustomControl(owner) {}

void TXPDialogControl::SetSmoothDraw(bool v) {
    if (v == smoothDraw_) return;
    smoothDraw_ = v;
    Invalidate();
}

void TXPDialogControl::PaintParentBackground() { DrawParentBackground(Canvas()->Handle()); }

void TXPDialogControl::DrawCaptionText(const AnsiString& text, TRect rect, UINT flags, TColor color) {
    if (text.empty()) return;
    HDC dc = Canvas()->Handle();
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(color));
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rect, flags);
    SelectObject(dc, old);
}

char CaptionMnemonic(const AnsiString& caption) {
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
    return m != 0 && toupper(static_cast<int>(character & 0xFF)) == m;
}
