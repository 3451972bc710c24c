// The base the dialog controls (buttons, panels, page controls, progress
// bars, the wizard frame) derive from: the control set's owner-drawn base
// with the few shared helpers they draw with.
#pragma once

#include "CommonGraphics.h"
#include "Controls.h"
#include "Graphics.h"
#include "XPControls.h"

// Looks (XPLookMode): 0 classic system drawing, 1 the control set's skins,
// 2 the system's visual styles.
int XPDialogLookMode();

// The control set's colours that dialog controls use.
TColor XPDialogColorFace();      // panel and button faces
TColor XPDialogDisabledText();   // text of disabled controls

class TXPDialogControl : public TXPCustomControl {
public:
    explicit TXPDialogControl(TComponent* owner);

protected:
    // Paints what the parent shows under this control onto the canvas.
    void PaintParentBackground();
    // The control's caption with its mnemonic, in rect by DrawText flags.
    void DrawCaptionText(const AnsiString& text, TRect rect, UINT flags, TColor color);
};

// The height of a text in a font, measured off screen (layout is asked for
// before a control has a window).
int MeasureTextHeight(TFont* font, const AnsiString& text);

// The mnemonic of a caption ("&Next" gives 'N'), 0 when it has none.
char CaptionMnemonic(const AnsiString& caption);
bool IsMnemonic(WPARAM character, const AnsiString& caption);
