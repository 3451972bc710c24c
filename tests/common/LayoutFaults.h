// What a user would find cut off or covered on a form, one line each, for
// the tests of every form and dialog:
// - a drop-down list whose widest item does not fit beside its button;
// - a label whose text does not fit its bounds: a line wider than the
//   label (a label that does not wrap), or lines taller than it;
// - a check box or radio button whose caption does not fit beside its box;
// - visible controls of one parent whose bounds overlap;
// - a visible control that reaches outside its parent's client area.
// Only what is shown is walked: hidden controls and pages are skipped.
#pragma once

#include <string>
#include <vector>

#include "Controls.h"
#include "Graphics.h"
#include "StdCtrls.h"
#include "WinGdi.h"
#include "WinXPButtons.h"
#include "XPCombo.h"

namespace quorintest {

enum LayoutCheck : unsigned {
    kCutItems = 1u << 0,       // drop-down items
    kOverlaps = 1u << 1,       // siblings over each other
    kCutLabels = 1u << 2,      // label texts
    kCutCaptions = 1u << 3,    // check box and radio button captions
    kOutsideParent = 1u << 4,  // controls past their parent's client area
    kAllLayoutChecks = (1u << 5) - 1,
};

namespace layoutdetail {

// The size text takes in font drawn with flags (DT_SINGLELINE, or lines
// broken at line feeds and returns and, with wrapWidth above 0, wrapped at
// that width).
inline TSize TextSize(TFont* font, const AnsiString& text, UINT flags, int wrapWidth = 0) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font->Handle());
    TRect r{0, 0, wrapWidth, 0};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | (wrapWidth > 0 ? DT_WORDBREAK : 0) | flags);
    SelectObject(dc, old);
    DeleteDC(dc);
    return TSize{r.Width(), r.Height()};
}

inline std::string NameOf(TControl* c) { return c->Name().empty() ? std::string("(unnamed)") : std::string(c->Name()); }

inline bool HasArea(const TRect& r) { return r.Width() > 0 && r.Height() > 0; }

inline void CheckTexts(TControl* c, unsigned checks, std::vector<std::string>& faults) {
    if (auto* combo = dynamic_cast<TXPComboBox*>(c); combo && (checks & kCutItems)) {
        // The text, its margins and the button.
        for (int k = 0; k < combo->Items()->Count(); ++k)
            if (TextSize(combo->Font(), combo->Items()->Get(k), DT_SINGLELINE | DT_NOPREFIX).cx + 24 > combo->Width())
                faults.push_back(NameOf(combo) + " cuts \"" + std::string(combo->Items()->Get(k)) + "\"");
    }
    if (auto* label = dynamic_cast<TCustomLabel*>(c); label && (checks & kCutLabels) && !label->Caption().empty()) {
        // As the label draws itself: its lines, wrapped when it wraps.
        const UINT flags = DT_EXPANDTABS | (label->ShowAccelChar() ? 0u : UINT(DT_NOPREFIX));
        const TSize need = TextSize(label->Font(), label->Caption(), flags, label->WordWrap() ? label->Width() : 0);
        if (need.cx > label->Width() || need.cy > label->Height())
            faults.push_back(NameOf(label) + " cuts \"" + std::string(label->Caption()) + "\"");
    }
    if (auto* check = dynamic_cast<TXPCheckControl*>(c); check && (checks & kCutCaptions) && !check->Caption().empty()) {
        // The box (13), the gap before the text (3) and the right margin (1).
        const int room = check->Width() - 17;
        const TSize need = check->WordWrap() ? TextSize(check->Font(), check->Caption(), 0, room)
                                             : TextSize(check->Font(), check->Caption(), DT_SINGLELINE);
        if (need.cx > room || need.cy > check->Height())
            faults.push_back(NameOf(check) + " cuts \"" + std::string(check->Caption()) + "\"");
    }
}

inline void Collect(TWinControl* parent, unsigned checks, std::vector<std::string>& faults) {
    std::vector<TControl*> shown;
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (TControl* c = parent->Controls(i); c->Visible()) shown.push_back(c);
    const TRect client = parent->ClientRect();
    for (size_t i = 0; i < shown.size(); ++i) {
        const TRect a = shown[i]->BoundsRect();
        if (checks & kOverlaps)
            for (size_t j = i + 1; j < shown.size(); ++j) {
                TRect b = shown[j]->BoundsRect(), both{};
                if (HasArea(a) && HasArea(b) && IntersectRect(&both, &a, &b))
                    faults.push_back(NameOf(shown[i]) + " overlaps " + NameOf(shown[j]));
            }
        if ((checks & kOutsideParent) && HasArea(a) &&
            (a.Left < client.Left || a.Top < client.Top || a.Right > client.Right || a.Bottom > client.Bottom))
            faults.push_back(NameOf(shown[i]) + " reaches outside " + NameOf(parent));
        CheckTexts(shown[i], checks, faults);
        if (auto* inner = dynamic_cast<TWinControl*>(shown[i])) Collect(inner, checks, faults);
    }
}

}  // namespace layoutdetail

// The faults of root and everything shown on it, in the order of the
// controls; checks picks which kinds are looked for.
inline std::vector<std::string> LayoutFaults(TWinControl* root, unsigned checks = kAllLayoutChecks) {
    std::vector<std::string> faults;
    if (root) layoutdetail::Collect(root, checks, faults);
    return faults;
}

}  // namespace quorintest
