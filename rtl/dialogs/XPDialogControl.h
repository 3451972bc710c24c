// The base the dialog controls (buttons, panels, page controls, progress
// bars, the wizard frame) derive from: a self-painting windowed control
// with the look of the control set and the few shared helpers they draw
// with. It stands on the class library's TCustomControl; the control set's
// own base (skins, control text) takes its place when it is there.
#pragma once

#include "Controls.h"
#include "Graphics.h"

// Looks: 0 classic system drawing, 1 the control set's skins, 2 the
// system's visual styles. The dialog controls draw the classic look.
int XPDialogLookMode();

// The control set's colours that dialog controls use.
TColor XPDialogColorFace();      // panel and button faces
TColor XPDialogDisabledText();   // text of disabled controls

// Blends two colours: f = 0 gives a, f = 1 gives b.
TColor BlendColors(TColor a, TColor b, double f);

class TXPDialogControl : public TCustomControl {
public:
    explicit TXPDialogControl(TComponent* owner);
    bool SmoothDraw() const { return smoothDraw_; }
    void SetSmoothDraw(bool v);

protected:
    // Paints what the parent shows under this control onto the canvas.
    void PaintParentBackground();
    // The control's caption with its mnemonic, in rect by DrawText flags.
    void DrawCaptionText(const AnsiString& text, TRect rect, UINT flags, TColor color);

private:
    bool smoothDraw_ = false;
};

// The mnemonic of a caption ("&Next" gives 'N'), 0 when it has none.
char CaptionMnemonic(const AnsiString& caption);
bool IsMnemonic(WPARAM character, const AnsiString& caption);
