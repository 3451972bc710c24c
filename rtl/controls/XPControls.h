// The common base of the owner-drawn control set: the look, the colour
// scheme of each look, the parent's background under transparent controls,
// printing of frames, the modified-value protocol and the skin images.
//
// How a control derives from the base
// -----------------------------------
// An owner-drawn control derives from TXPCustomControl (or, when it can show
// its parent through itself, from TXPCustomTransparentControl) and:
//   - overrides Paint() and paints its whole client area (WM_ERASEBKGND
//     erases nothing), branching on XPLookMode() on every paint:
//       0 classic: the system's drawing (DrawEdge, DrawFrameControl, the
//         system colours; XPColor* give the classic colours);
//       1 skins: draws cells of its skin images (XPSkin(name) loads a skin
//         lazily; XPSkinLayout(name) gives the table's cell size and inner
//         rectangle; DrawXPSkinCell picks the cell of a state row and copies
//         it with the nine-grid routine); XPColor* give the skinned colours;
//       2 visual styles: OpenThemeData / DrawThemeBackground of the theme
//         services (GetThemedEditColors for input controls);
//   - paints its frame, if it has one, in WM_NCPAINT into GetWindowDC(Handle())
//     so that WM_PRINT includes it (the base routes GetWindowDC to the print
//     context while it prints);
//   - draws captions with DrawControlText (ControlText.h), adding ctfSmooth
//     when SmoothDraw is set;
//   - overrides IsModified / ClearModified when it holds a value (the
//     WM_USER + 1 protocol: wParam 1 asks, 2 clears);
//   - overrides LookChanged when a look property change needs more than a
//     repaint.
// A transparent control calls PaintParentBackground itself when it paints
// only part of its area; the base's WM_ERASEBKGND does it for the whole
// control.
#pragma once

#include <cstdint>

#include "AlphaImage.h"
#include "Controls.h"
#include "Graphics.h"

// The look, computed on every call: 2 when the visual styles are on, 1 when
// UseLuna is set on a system older than 5.1, else 0.
uint8_t XPLookMode();
extern bool UseLuna;

// Colour scheme (platform colour values); recomputed at start-up and when
// the system colours change.
extern int XPScrollSize;
extern TColor XPColorWindow;
extern TColor XPColorFace;
extern TColor XPColorSelection;
extern TColor XPColorSelectionText;
extern TColor XPColorBorder;
extern TColor XPColorDisabled;
extern TColor XPColorGrayText;
// The size of the system check box glyph.
extern int XPCheckSize;
void UpdateXPColors();

// The modified protocol: WM_USER + 1 with wParam 1 answers IsModified,
// with 2 calls ClearModified.
constexpr UINT XPM_MODIFIED = 0x0401;
constexpr WPARAM XPM_ASKMODIFIED = 1;
constexpr WPARAM XPM_CLEARMODIFIED = 2;

class TXPCustomControl : public TCustomControl {
public:
    explicit TXPCustomControl(TComponent* owner);
    ~TXPCustomControl() override;

    bool SmoothDraw() const { return smoothDraw_; }
    void SetSmoothDraw(bool v);

    // Called after a look property changes; the default invalidates.
    virtual void LookChanged();
    // Whether the value differs from the one saved by ClearModified.
    virtual bool IsModified();
    // Saves the current value.
    virtual void ClearModified();

protected:
    void WndProc(TMessage& message) override;
    // The text flags every caption of the control gets (ctfSmooth with
    // SmoothDraw).
    uint8_t BaseTextFlags() const;

private:
    bool smoothDraw_ = false;
};

class TXPCustomTransparentControl : public TXPCustomControl {
public:
    explicit TXPCustomTransparentControl(TComponent* owner);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);

protected:
    void WndProc(TMessage& message) override;
    virtual void TransparentChanged();

private:
    bool transparent_ = true;
};

// The parent's Color, or the control's own without a parent.
TColor GetParentColor(TControl* control);
// Draws into dc (the control's coordinates) what the parent shows under the
// control, narrowed to rect when given.
void PaintParentBackground(TControl* control, HDC dc, const TRect* rect = nullptr);
// Only in look 2: the edit theme's fill and text colours for the state
// (each set only when the theme answers).
void GetThemedEditColors(bool enabled, bool readOnly, TColor& fillColor, TColor& textColor);

// Skins. A skin image is loaded from the library's resources on first use
// and freed at shut-down. LoadRecoloredSkin re-colours a skin with the
// classic system colours and keeps it up to date when they change.
TAlphaImage* XPSkin(const char* name);
// A plain-bitmap skin (scroll-bar parts, combo and edit-button glyphs, the
// classic arrows, the wizard's caption band), loaded on first use.
TBitmap* XPSkinBitmap(const char* name);
void LoadRecoloredSkin(TAlphaImage*& image, const char* name);

// The cell layout of a skin resource.
struct TXPSkinLayout {
    const char* Name;
    int Width, Height;          // image size
    int CellWidth, CellHeight;  // one state cell
    int Cells;                  // cells stacked from the top
    TRect Inner;                // nine-grid inner rectangle in cell coordinates
    bool Alpha;                 // blend with per-pixel alpha
};
// nullptr for a name not in the skin table.
const TXPSkinLayout* XPSkinLayout(const char* name);
// The cell of a state row, counted from the top of the image.
TRect XPSkinCellRect(const TXPSkinLayout& layout, int row);
// Draws the state row's cell of the skin stretched into dest by the nine-grid
// routine with the table's inner rectangle.
void DrawXPSkinCell(HDC dc, const TRect& dest, const char* name, int row);

// Start-up and shut-down of the control set in this library: colour scheme,
// picture formats, the re-colour window and the GetWindowDC redirection.
// Start-up runs by itself on the first control; both are idempotent.
void InitXPControls();
void DoneXPControls();
// Whether the print redirection is on (while a control handles WM_PRINT).
bool XPPrintRedirectionActive();
// The control set's GetWindowDC redirection (registered by the start-up).
HDC XPWindowDCRedirection(HWND window);
