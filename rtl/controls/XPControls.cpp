/*
 * Gives the owner-drawn controls their shared ground: the choice of look, the colours that go with
 * it, cached skin images, the parent's background and printing of frames. A single state record,
 * reached through S(), holds the skin caches, the window that hears of colour changes and the
 * current print context. The control constructor and the skin loaders call InitXPControls
 * themselves, so no caller has to, and DoneXPControls undoes it. Painting code asks for the look
 * first, then takes colours, theme data or skin cells to match.
 */
#include "XPControls.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <strings.h>
#include <vector>

#include "CommonGraphics.h"
#include "ControlText.h"
#include "RT_CodeRedirect.h"
#include "DynLib.h"
#include "WinResources.h"
#include "WinTheme.h"
#include "WinUser.h"
#include "XPSkinResources.h"
#include "XPImages.h"
#include "XPUtils.h"

bool UseLuna = true;

int XPScrollSize = 17;
TColor XPColorWindow = clWindow;
TColor XPColorFace = clBtnFace;
TColor XPColorSelection = clHighlight;
TColor XPColorSelectionText = clHighlightText;
TColor XPColorBorder = clBtnShadow;
TColor XPColorDisabled = clBtnHighlight;
TColor XPColorGrayText = clGrayText;
int XPCheckSize = 13;

// The visual styles are tested first, so UseLuna has no effect while they are on. Otherwise, with
// UseLuna set, version 5.0 counts as older and gives 1, while 5.1 gives 0.
uint8_t XPLookMode() {
    if (IsThemeActive() && IsAppThemed()) return 2;
    OSVERSIONINFO version{};
    // GetVersionEx needs the structure's size filled in beforehand and fails without it.
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionEx(&version);
    const bool older = version.dwMajorVersion < 5 || (version.dwMajorVersion == 5 && version.dwMinorVersion == 0);
    return (UseLuna && older) ? 1 : 0;
}

// Looks 0 and 2 share the second branch. The literals are in blue-green-red order: 0xC56A31 is red
// 0x31, green 0x6A, blue 0xC5.
void UpdateXPColors() {
    if (XPLookMode() == 1) {
        XPScrollSize = 17;
        XPColorWindow = clWhite;
        XPColorFace = static_cast<TColor>(0xDEEBEF);
        XPColorSelection = static_cast<TColor>(0xC56A31);
        XPColorSelectionText = clWhite;
        XPColorBorder = static_cast<TColor>(0xBFC3C4);
        XPColorDisabled = static_cast<TColor>(0xEDF1F1);
        XPColorGrayText = static_cast<TColor>(0x92A1A1);
    } else {
        XPScrollSize = GetSystemMetrics(SM_CXHSCROLL);
        XPColorWindow = clWindow;
        XPColorFace = clBtnFace;
        XPColorSelection = clHighlight;
        XPColorSelectionText = clHighlightText;
        XPColorBorder = clBtnShadow;
        XPColorDisabled = clBtnHighlight;
        XPColorGrayText = clGrayText;
    }
}

// ---------------------------------------------------------------------------
// Module state

namespace {

struct XPState {
    bool Initialised = false;
    std::unique_ptr<TCustomWndProcObject> Window;
    // Addresses of the callers' pointer variables, not of the images. Each variable must therefore
    // stay in place until DoneXPControls, because a colour change reads through it.
    std::vector<TAlphaImage**> Recolored;  // the skins that follow the system colours
    std::map<std::string, std::unique_ptr<TAlphaImage>> Skins;
    std::map<std::string, std::unique_ptr<TBitmap>> Bitmaps;
    // Owns just the images LoadRecoloredSkin creates for a null pointer; an image the caller
    // brought along stays the caller's.
    std::vector<std::unique_ptr<TAlphaImage>> RecoloredOwned;
    // The print redirection: on while a control handles WM_PRINT.
    bool Printing = false;
    HDC PrintDC = nullptr;
};

// The record is never deleted, so it still exists when static destructors such as UnloadGuard's
// run.
XPState& S() {
    static XPState* state = new XPState;
    return *state;
}

// Upper-casing lets names that differ only in case share one cache entry. The cast to unsigned
// char is needed because toupper is undefined for negative char values.
std::string SkinKey(const char* name) {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return key;
}

// The window is ignored: while printing is on, a request for any window gets the print context.
HDC PrintRedirection(HWND) { return S().Printing ? S().PrintDC : nullptr; }

// The image is loaded afresh each time because the replacements overwrite the four marker colours;
// a second pass over a recoloured image would no longer find them.
void Recolor(TAlphaImage& image, const char* name) {
    image.LoadFromResourceName(name);
    image.ReplaceColor(clWhite, clBtnHighlight);
    image.ReplaceColor(clSilver, clBtnFace);
    image.ReplaceColor(clGray, clBtnShadow);
    image.ReplaceColor(clBlack, clBtnText);
}

void SystemColorsChanged() {
    UpdateXPColors();
    for (TAlphaImage** image : S().Recolored)
        if (*image) Recolor(**image, (*image)->ResourceName.c_str());
}

// The system bitmap holds four glyphs side by side, so a width of 52 gives 13. If it can't be
// loaded or measured, XPCheckSize keeps its earlier value.
void ComputeCheckSize() {
    HBITMAP checks = LoadBitmap(nullptr, reinterpret_cast<const char*>(OBM_CHECKBOXES));
    if (!checks) return;
    BITMAP info{};
    if (GetObject(checks, sizeof(info), &info)) XPCheckSize = info.bmWidth / 4;
    DeleteObject(checks);
}

// Removes what points into this library when it is unloaded without an
// explicit shut-down.
struct UnloadGuard {
    // After DoneXPControls the flag is false and nothing is left to remove here.
    ~UnloadGuard() {
        if (!S().Initialised) return;
        RemoveGetWindowDCRedirection(XPWindowDCRedirection);
        S().Window.reset();  // its message handler is this library's code
    }
};

}  // namespace

void InitXPControls() {
    XPState& s = S();
    if (s.Initialised) return;
    // Set before the work starts, so a call made from within one of the steps returns at once.
    s.Initialised = true;
    // Constructed once; a restart after DoneXPControls goes on with the same guard.
    static UnloadGuard guard;
    InitGradientFill();
    RegisterXPSkinResources();
    RegisterAlphaBitmapFormat();
    RegisterCompressedBitmapFormats();
    UpdateXPColors();
    ComputeCheckSize();
    s.Window = std::make_unique<TCustomWndProcObject>();
    s.Window->OnMessage = [](TMessage& m, bool& handled) {
        if (m.Msg == WM_SYSCOLORCHANGE) {
            SystemColorsChanged();
            handled = true;
        }
    };
    AddGetWindowDCRedirection(XPWindowDCRedirection);
}

// The redirection and the window go first, so neither calls back into state being emptied.
// Pointers obtained from XPSkin and XPSkinBitmap end here, as do images made by LoadRecoloredSkin.
void DoneXPControls() {
    XPState& s = S();
    if (!s.Initialised) return;
    RemoveGetWindowDCRedirection(XPWindowDCRedirection);
    s.Window.reset();
    s.Recolored.clear();
    s.RecoloredOwned.clear();
    s.Skins.clear();
    s.Bitmaps.clear();
    UnregisterCompressedBitmapFormats();
    UnregisterAlphaBitmapFormat();
    UnregisterXPSkinResources();
    DoneGradientFill();
    s.Initialised = false;
}

bool XPPrintRedirectionActive() { return S().Printing; }

HDC XPWindowDCRedirection(HWND window) { return PrintRedirection(window); }

// The cache owns the image, so callers must not delete it. The pointer stays valid while further
// skins are added, until DoneXPControls.
TAlphaImage* XPSkin(const char* name) {
    InitXPControls();
    const std::string key = SkinKey(name);
    auto& slot = S().Skins[key];
    if (!slot) slot = std::make_unique<TAlphaImage>(key);
    return slot.get();
}

TBitmap* XPSkinBitmap(const char* name) {
    InitXPControls();
    const std::string key = SkinKey(name);
    auto& slot = S().Bitmaps[key];
    if (!slot) {
        HMODULE module = GetCurrentModuleHandle();
        HRSRC resource = FindResource(module, key.c_str(), RT_BITMAP);
        if (!resource) throw EResNotFound("Resource " + key + " not found");
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->LoadFromMemory(LockResource(resource), SizeofResource(module, resource));
        // The slot is filled only after loading has succeeded; after an exception it stays empty
        // and the next call tries again.
        slot = std::move(bitmap);
    }
    return slot.get();
}

void LoadRecoloredSkin(TAlphaImage*& image, const char* name) {
    InitXPControls();
    XPState& s = S();
    if (!image) {
        s.RecoloredOwned.push_back(std::make_unique<TAlphaImage>());
        image = s.RecoloredOwned.back().get();
    }
    Recolor(*image, name);
    // Compares the variable's address, so repeated calls with the same variable register it once,
    // while two variables showing the same skin are both followed.
    if (std::find(s.Recolored.begin(), s.Recolored.end(), &image) == s.Recolored.end()) s.Recolored.push_back(&image);
}

// Draws nothing, without an error, when the name is not in the table or the image has no handle.
void DrawXPSkinCell(HDC dc, const TRect& dest, const char* name, int row) {
    const TXPSkinLayout* layout = XPSkinLayout(name);
    if (!layout) return;
    TAlphaImage* image = XPSkin(name);
    if (!image->Handle) return;
    DrawNineGrid(dest, layout->Inner, XPSkinCellRect(*layout, row), dc, image->Handle, layout->Alpha);
}

// ---------------------------------------------------------------------------
// Helpers

TColor GetParentColor(TControl* control) { return control->Parent() ? control->Parent()->Color() : control->Color(); }

// Lets the parent draw itself into dc with the origin shifted by the control's position: for a
// control at (40, 25), the parent's point (40, 25) lands on the control's (0, 0). Without a parent
// nothing is drawn.
void PaintParentBackground(TControl* control, HDC dc, const TRect* rect) {
    TWinControl* parent = control->Parent();
    if (!parent) return;
    const int saved = SaveDC(dc);
    // Buffering is off for the duration so that the parent draws straight into dc.
    const bool buffered = parent->DoubleBuffered();
    parent->SetDoubleBuffered(false);
    HRGN clip = nullptr;
    // Clipping comes before the origin moves, because rect is in the control's coordinates, not
    // the parent's.
    if (rect) PushClipRect(dc, *rect, clip, false);
    TPoint origin{};
    OffsetWindowOrgEx(dc, control->Left(), control->Top(), &origin);
    parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    // Only a windowed control also gets what the parent paints; others get the erased background
    // alone.
    if (dynamic_cast<TWinControl*>(control)) parent->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    SetWindowOrgEx(dc, origin.X, origin.Y, nullptr);
    if (rect) PopClipRect(dc, clip);
    parent->SetDoubleBuffered(buffered);
    RestoreDC(dc, saved);
}

// Callers must preset both colours, as they stay untouched in other looks or when the theme gives
// no answer. Disabled wins over read-only: a control that is both uses state 4.
void GetThemedEditColors(bool enabled, bool readOnly, TColor& fillColor, TColor& textColor) {
    if (XPLookMode() != 2) return;
    HTHEME theme = OpenThemeData(nullptr, u"EDIT");
    if (!theme) return;
    const int state = !enabled ? 4 : (readOnly ? 6 : 1);
    COLORREF c = 0;
    if (GetThemeColor(theme, 1, state, 3802, &c) == S_OK) fillColor = static_cast<TColor>(c);
    if (GetThemeColor(theme, 1, state, 3803, &c) == S_OK) textColor = static_cast<TColor>(c);
    CloseThemeData(theme);
}

// ---------------------------------------------------------------------------
// TXPCustomControl

TXPCustomControl::TXPCustomControl(TComponent* owner) : TCustomControl(owner) {
    InitXPControls();
    controlStyle_ = controlStyle_ + TControlStyle{csDisplayDragImage};
}

TXPCustomControl::~TXPCustomControl() = default;

void TXPCustomControl::SetSmoothDraw(bool v) {
    if (smoothDraw_ == v) return;
    smoothDraw_ = v;
    LookChanged();
}

void TXPCustomControl::LookChanged() { Invalidate(); }
bool TXPCustomControl::IsModified() { return false; }
void TXPCustomControl::ClearModified() {}

uint8_t TXPCustomControl::BaseTextFlags() const { return smoothDraw_ ? ctfSmooth : 0; }

void TXPCustomControl::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_ERASEBKGND:
            message.Result = 1;
            return;
        case XPM_MODIFIED:
            if (message.WParam == XPM_ASKMODIFIED) message.Result = IsModified() ? 1 : 0;
            if (message.WParam == XPM_CLEARMODIFIED) ClearModified();
            return;
        // The inherited handler prints first; then WM_NCPAINT, with 1 standing for the whole
        // frame, draws the frame while window contexts are redirected to dc.
        case WM_PRINT: {
            TCustomControl::WndProc(message);
            HDC dc = reinterpret_cast<HDC>(message.WParam);
            const TControlState state = controlState_;
            controlState_ = controlState_ + TControlState{csPaintCopy};
            const int saved = SaveDC(dc);
            XPState& s = S();
            // The previous values are kept rather than reset to off, so a print nested inside
            // another hands the redirection back to the outer one.
            const bool wasPrinting = s.Printing;
            HDC wasDC = s.PrintDC;
            s.Printing = true;
            s.PrintDC = dc;
            try {
                Perform(WM_NCPAINT, 1, 0);
            } catch (...) {
                // Without this, an exception would leave later frame drawing directed at a context
                // that is no longer being printed to.
                s.Printing = wasPrinting;
                s.PrintDC = wasDC;
                RestoreDC(dc, saved);
                controlState_ = state;
                throw;
            }
            s.Printing = wasPrinting;
            s.PrintDC = wasDC;
            RestoreDC(dc, saved);
            controlState_ = state;
            message.Result = 1;
            return;
        }
        // Paints through the normal WM_PAINT path, with the target context passed in wParam and
        // csPaintCopy set meanwhile. A hidden control goes to the inherited handler if the sender
        // asked for the visibility check.
        case WM_PRINTCLIENT: {
            if ((message.LParam & PRF_CHECKVISIBLE) && !Visible()) {
                TCustomControl::WndProc(message);
                return;
            }
            HDC dc = reinterpret_cast<HDC>(message.WParam);
            const TControlState state = controlState_;
            controlState_ = controlState_ + TControlState{csPaintCopy};
            const int saved = SaveDC(dc);
            TMessage paint{WM_PAINT, message.WParam, 0, 0};
            PaintHandler(paint);
            RestoreDC(dc, saved);
            controlState_ = state;
            return;
        }
        default:
            TCustomControl::WndProc(message);
    }
}

// ---------------------------------------------------------------------------
// TXPCustomTransparentControl

TXPCustomTransparentControl::TXPCustomTransparentControl(TComponent* owner) : TXPCustomControl(owner) {}

void TXPCustomTransparentControl::SetTransparent(bool v) {
    if (transparent_ == v) return;
    transparent_ = v;
    TransparentChanged();
}

void TXPCustomTransparentControl::TransparentChanged() { Invalidate(); }

// Takes over WM_ERASEBKGND, which the base class answers without drawing. An opaque control, or
// any control at design time, is filled with its own colour.
void TXPCustomTransparentControl::WndProc(TMessage& message) {
    if (message.Msg != WM_ERASEBKGND) {
        TXPCustomControl::WndProc(message);
        return;
    }
    HDC dc = reinterpret_cast<HDC>(message.WParam);
    if (!transparent_ || IsDesigning()) {
        // Color may be a system colour constant, which a brush can't take, hence ColorToRGB.
        HBRUSH brush = CreateSolidBrush(ColorToRGB(Color()));
        TRect r = ClientRect();
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    } else {
        PaintParentBackground(this, dc);
    }
    message.Result = 1;
}
