/*
 * Draws a form's title bar and borders from skins and handles the messages that belong to them.
 * AttachThemeForm builds a TThemeForm that puts ThemeWndProc in front of the form's own window
 * procedure; that method sizes the client area, cuts the window's shape, paints, answers hit tests
 * and tracks the caption buttons. All measures and drawing come through TFormThemeData, here one
 * shared TFormThemeData_WinXP, so painting and hit testing work from the same rectangles. Those
 * are in window coordinates, while mouse positions reach ButtonAt in screen coordinates. The
 * shared theme data has to outlive the frames that point to it.
 */
#include "XPThemeForm.h"

#include <cstring>

#include "WinGdi.h"
#include "WinUser.h"
#include "XPControls.h"

// Theme data ---------------------------------------------------------------------------------

namespace {

TFormThemeData_WinXP* gThemeData = nullptr;

// Every skin and glyph name that the drawing methods below use; the constructor asks XPSkin for
// each of them once.
const char* const kFrameSkins[] = {"FRAMEBOTTOM",     "CAPTIONBUTTON",   "FRAMECAPTION",   "CLOSEBUTTON",
                                   "CLOSEBUTTONGLYPH", "HELPBUTTONGLYPH", "FRAMELEFT",      "MAXBUTTONGLYPH",
                                   "MINBUTTONGLYPH",  "RESTOREBUTTONGLYPH", "FRAMERIGHT"};

// Edges and caption: the active cell is the skin's top half, the inactive
// one its bottom half.
void DrawEdge(const TRect& rect, HDC dc, bool active, const char* skin) {
    // An edge can shrink to nothing: a window just as high as caption plus bottom border leaves no
    // height for the sides.
    if (rect.Width() <= 0 || rect.Height() <= 0) return;
    DrawXPSkinCell(dc, rect, skin, active ? 0 : 1);
}

}  // namespace

TFormThemeData_WinXP* TFormThemeData_WinXP::Instance() {
    if (!gThemeData) gThemeData = new TFormThemeData_WinXP();
    return gThemeData;
}

// Frames keep the plain pointer they got from Instance and use it for every message, so none may
// still be at work when this runs. A later Instance call would build a fresh object.
void DoneFormThemeData() {
    delete gThemeData;
    gThemeData = nullptr;
}

// Builds the caption font first, because the caption height is derived from the measured text
// height and not from a fixed number.
TFormThemeData_WinXP::TFormThemeData_WinXP() {
    NONCLIENTMETRICS metrics{};
    metrics.cbSize = 340;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
    // Starts from the system's caption font, so weight and the other attributes carry over; only
    // face and height are replaced.
    LOGFONT font = metrics.lfCaptionFont;
    std::strncpy(font.lfFaceName, "Trebuchet MS", LF_FACESIZE - 1);
    // strncpy writes no terminator when the name fills the whole count, so the last place is set
    // by hand.
    font.lfFaceName[LF_FACESIZE - 1] = 0;
    // A negative height asks for 13 pixels of character height without internal leading. The line
    // is therefore taller than 13, which is why tmHeight is read back below.
    font.lfHeight = -13;
    captionFont_ = CreateFontIndirect(font);
    for (const char* skin : kFrameSkins) XPSkin(skin);
    systemCaptionHeight_ = metrics.iCaptionHeight;
    // Text can only be measured with the font selected into a device context; the screen's serves
    // here. The old font goes back in before the context is released.
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, captionFont_);
    TEXTMETRIC tm{};
    GetTextMetrics(screen, &tm);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    captionTextHeight_ = tm.tmHeight;
    // Three border widths of 4 add 12 pixels: a text height of 18 gives a caption of 30.
    captionHeight_ = captionTextHeight_ + 3 * borderWidth_;
}

TFormThemeData_WinXP::~TFormThemeData_WinXP() {
    if (captionFont_) DeleteObject(captionFont_);
}

// Fixed distances are answered directly, the font-dependent ones from the constructor's results.
// An unknown index gives 0.
int TFormThemeData_WinXP::GetMetric(int index) {
    switch (index) {
        case tmBorderWidth: return borderWidth_;
        case tmCaptionHeight: return captionHeight_;
        case tmCaptionTextHeight: return captionTextHeight_;
        case tmButtonGap: return 2;
        case tmCloseButtonRightGap: return 6;
        case tmButtonTopGap: return 6;
        case tmButtonBottomGap: return 3;
        case tmIconSize: return 16;
        case tmTextMargin: return 8;
        case tmTextGap: return 4;
        case tmIconLeftGap: return 2;
        default: return 0;
    }
}

TColor TFormThemeData_WinXP::GetFormColor() { return static_cast<TColor>(0xD8E9EC); }

void TFormThemeData_WinXP::DrawBottomFrame(const TRect& r, HDC dc, bool active) {
    DrawEdge(r, dc, active, "FRAMEBOTTOM");
}
void TFormThemeData_WinXP::DrawCaptionBand(const TRect& r, HDC dc, bool active) {
    DrawEdge(r, dc, active, "FRAMECAPTION");
}
void TFormThemeData_WinXP::DrawLeftFrame(const TRect& r, HDC dc, bool active) { DrawEdge(r, dc, active, "FRAMELEFT"); }
void TFormThemeData_WinXP::DrawRightFrame(const TRect& r, HDC dc, bool active) {
    DrawEdge(r, dc, active, "FRAMERIGHT");
}

// Button skins and glyphs share one layout of eight cells: 0 to 3 for an active window in the
// order of TFormButtonState, 4 to 7 for an inactive one. A pressed button (2) on an inactive
// window takes cell 4 + 2 = 6. Reordering the enum would pick wrong pictures.
void TFormThemeData_WinXP::DrawButton(const TRect& rect, HDC dc, bool active, int state, const char* skin,
                                      const char* glyph) {
    const int cell = (active ? 0 : 4) + state;
    DrawXPSkinCell(dc, rect, skin, cell);
    // The glyph sits 4 pixels inside the plate on each side, so a button of 8 pixels or less gets
    // no glyph.
    TRect inner{rect.Left + 4, rect.Top + 4, rect.Right - 4, rect.Bottom - 4};
    if (inner.Width() > 0 && inner.Height() > 0) DrawXPSkinCell(dc, inner, glyph, cell);
}

void TFormThemeData_WinXP::DrawCloseButton(const TRect& r, HDC dc, bool active, int state) {
    DrawButton(r, dc, active, state, "CLOSEBUTTON", "CLOSEBUTTONGLYPH");
}
// Help, maximize, minimize and restore share one plate and differ only in the glyph; close has a
// plate of its own.
void TFormThemeData_WinXP::DrawHelpButton(const TRect& r, HDC dc, bool active, int state) {
    DrawButton(r, dc, active, state, "CAPTIONBUTTON", "HELPBUTTONGLYPH");
}
void TFormThemeData_WinXP::DrawMaxButton(const TRect& r, HDC dc, bool active, int state) {
    DrawButton(r, dc, active, state, "CAPTIONBUTTON", "MAXBUTTONGLYPH");
}
void TFormThemeData_WinXP::DrawMinButton(const TRect& r, HDC dc, bool active, int state) {
    DrawButton(r, dc, active, state, "CAPTIONBUTTON", "MINBUTTONGLYPH");
}
void TFormThemeData_WinXP::DrawRestoreButton(const TRect& r, HDC dc, bool active, int state) {
    DrawButton(r, dc, active, state, "CAPTIONBUTTON", "RESTOREBUTTONGLYPH");
}

// Draws the text twice, first the dark shadow one pixel right and down, then the white face over
// it. The colours are the same for active and inactive windows.
void TFormThemeData_WinXP::DrawCaptionText(const TRect& rect, HDC dc, bool, const AnsiString& text) {
    if (text.empty()) return;
    HGDIOBJ old = SelectObject(dc, captionFont_);
    // With an opaque background the second pass would wipe out the shadow and the band beneath it.
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    // DT_NOPREFIX keeps an ampersand in the caption as a character, and text that is too long ends
    // in an ellipsis.
    const UINT flags = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    TRect shadow{rect.Left + 1, rect.Top + 1, rect.Right + 1, rect.Bottom + 1};
    SetTextColor(dc, RGB(10, 24, 131));
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &shadow, flags);
    TRect face = rect;
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &face, flags);
    SetBkMode(dc, oldMode);
    SelectObject(dc, old);
}

void TFormThemeData_WinXP::DrawFormIcon(const TRect& rect, HDC dc, bool, HICON icon) {
    if (icon) DrawIconEx(dc, rect.Left, rect.Top, icon, rect.Width(), rect.Height(), 0, nullptr, DI_NORMAL);
}

// Takes a strip off both ends of the top five rows and leaves the bottom corners square. At width
// 100, row 0 loses 5 pixels on each side and keeps x from 5 to 94; row 1 loses 3 on each side.
HRGN TFormThemeData_WinXP::CreateRegion(int width, int height) {
    HRGN region = CreateRectRgn(0, 0, width, height);
    static const int kCut[] = {5, 3, 2, 1, 1};
    for (int row = 0; row < 5; ++row) {
        HRGN corners = CreateRectRgn(0, row, kCut[row], row + 1);
        HRGN right = CreateRectRgn(width - kCut[row], row, width, row + 1);
        // The left strip doubles as the target of the union, so only two helper regions per row
        // need deleting.
        CombineRgn(corners, corners, right, RGN_OR);
        CombineRgn(region, region, corners, RGN_DIFF);
        DeleteObject(right);
        DeleteObject(corners);
    }
    return region;
}

// The frame -----------------------------------------------------------------------------------

TThemeForm* AttachThemeForm(TCustomForm* form) {
    // nullptr means the form keeps its ordinary frame. Otherwise the form is passed on as the new
    // component's owner, so the caller need not delete the result.
    if (!form || XPLookMode() != 1) return nullptr;
    return new TThemeForm(form, TFormThemeData_WinXP::Instance());
}

TThemeForm::TThemeForm(TCustomForm* form, TFormThemeData* themeData)
    : TComponent(form), form_(form), themeData_(themeData) {
    // The old procedure has to be saved before the replacement, as ThemeWndProc hands on to it the
    // messages it does not finish itself.
    previousProc_ = form_->WindowProc;
    form_->WindowProc = [this](TMessage& m) { ThemeWndProc(m); };
    // An existing window was created under the old procedure. Making it anew sends WM_CREATE and
    // WM_NCCALCSIZE through ThemeWndProc, which cuts the corners and sets the client area; a form
    // without a window gets there when its window is created.
    if (form_->HandleAllocated()) form_->RecreateWnd();
    const int caption = themeData_->GetMetric(tmCaptionHeight);
    const int border = themeData_->GetMetric(tmBorderWidth);
    // Makes up for the different caption height. With a skinned caption of 30, a system caption of
    // 25 and a border of 4 the form grows by 30 - 25 - 4 = 1 pixel.
    form_->SetHeight(form_->Height() + caption - themeData_->GetSystemCaptionHeight() - border);
    form_->SetColor(themeData_->GetFormColor());
}

TThemeForm::~TThemeForm() {
    // A form that is going away no longer has a window procedure to hand back.
    if (!form_->IsDestroying()) form_->WindowProc = previousProc_;
}

bool TThemeForm::FormActive() const { return form_->Active(); }

// Prefers the real window's size and falls back on the form's own value while there is no window
// or the query fails. WindowHeight and WindowOrigin do the same.
int TThemeForm::WindowWidth() const {
    TRect r;
    if (form_->HandleAllocated() && GetWindowRect(form_->WindowHandle(), &r)) return r.Width();
    return form_->Width();
}

int TThemeForm::WindowHeight() const {
    TRect r;
    if (form_->HandleAllocated() && GetWindowRect(form_->WindowHandle(), &r)) return r.Height();
    return form_->Height();
}

TPoint TThemeForm::WindowOrigin() const {
    TRect r;
    if (form_->HandleAllocated() && GetWindowRect(form_->WindowHandle(), &r)) return TPoint{r.Left, r.Top};
    return TPoint{form_->Left(), form_->Top()};
}

// What shows ---------------------------------------------------------------------------------

namespace {
bool SingleOrSizeable(TCustomForm* f) { return f->BorderStyle() == bsSingle || f->BorderStyle() == bsSizeable; }
}  // namespace

bool TThemeForm::ShowsIcon() const {
    return form_->BorderIcons().Contains(biSystemMenu) && form_->BorderStyle() != bsDialog;
}

bool TThemeForm::ShowsClose() const { return form_->BorderIcons().Contains(biSystemMenu); }

// Minimize and maximize come as a pair: one of the two border icons is enough to show both
// buttons, and ButtonState then reports the one without its icon as disabled.
bool TThemeForm::ShowsMinimize() const {
    TBorderIcons icons = form_->BorderIcons();
    return icons.Contains(biSystemMenu) && (icons.Contains(biMinimize) || icons.Contains(biMaximize)) &&
           SingleOrSizeable(form_);
}

// Maximize and restore exclude each other through the window state, which lets them share the
// fcbMaximize place.
bool TThemeForm::ShowsMaximize() const { return ShowsMinimize() && form_->WindowState() != wsMaximized; }
bool TThemeForm::ShowsRestore() const { return ShowsMinimize() && form_->WindowState() == wsMaximized; }

// Help never stands beside minimize and maximize: it needs either both of their icons missing or
// the dialog style, and each of these makes ShowsMinimize false.
bool TThemeForm::ShowsHelp() const {
    TBorderIcons icons = form_->BorderIcons();
    const bool noMinMax = !icons.Contains(biMinimize) && !icons.Contains(biMaximize);
    return icons.Contains(biSystemMenu) && icons.Contains(biHelp) && (noMinMax || form_->BorderStyle() == bsDialog);
}

// Places are counted from the right edge. With a caption of 30 the buttons are 30 - 6 - 3 = 21
// pixels square; in a window 300 wide, close starts at 273, maximize or restore at 250 and
// minimize at 227. A button that does not show gives an empty rectangle, which callers recognise
// by its zero width.
TRect TThemeForm::ButtonRect(uint8_t button) const {
    const int W = WindowWidth();
    const int size = themeData_->GetMetric(tmCaptionHeight) - themeData_->GetMetric(tmButtonTopGap) -
                     themeData_->GetMetric(tmButtonBottomGap);
    const int right = themeData_->GetMetric(tmCloseButtonRightGap);
    const int gap = themeData_->GetMetric(tmButtonGap);
    const int top = themeData_->GetMetric(tmButtonTopGap);
    int x = 0;
    switch (button) {
        case fcbClose:
            if (!ShowsClose()) return TRect{};
            x = W - right - size;
            break;
        case fcbMaximize:
            if (!ShowsMaximize() && !ShowsRestore()) return TRect{};
            x = W - right - 2 * size - gap;
            break;
        case fcbMinimize:
            if (!ShowsMinimize()) return TRect{};
            x = W - right - 3 * size - 2 * gap;
            break;
        case fcbHelp:
            if (!ShowsHelp()) return TRect{};
            x = W - right - 2 * size - gap;
            if (ShowsMaximize() || ShowsRestore()) x -= size + gap;
            if (ShowsMinimize()) x -= size + gap;
            break;
        default: return TRect{};
    }
    return TRect{x, top, x + size, top + size};
}

TRect TThemeForm::IconRect() const {
    if (!ShowsIcon()) return TRect{};
    const int border = themeData_->GetMetric(tmBorderWidth);
    const int caption = themeData_->GetMetric(tmCaptionHeight);
    const int x = border + themeData_->GetMetric(tmIconLeftGap);
    // Centres the icon in the part of the caption below the top border: with a caption of 30 and a
    // border of 4, y is (30 + 4 - 16) / 2 = 9.
    const int y = (caption + border - 16) / 2;
    return TRect{x, y, x + 16, y + 16};
}

TRect TThemeForm::CaptionTextRect() const {
    const int border = themeData_->GetMetric(tmBorderWidth);
    const int caption = themeData_->GetMetric(tmCaptionHeight);
    const int textHeight = themeData_->GetMetric(tmCaptionTextHeight);
    const int gap = themeData_->GetMetric(tmTextGap);
    // Centres the text below the top border. Since TFormThemeData_WinXP makes its caption 12
    // pixels higher than the text, this comes to 4 + (12 - 4) / 2 = 8 for any font height.
    const int top = border + (caption - textHeight - border) / 2;
    int left, right;
    if (ShowsIcon()) {
        left = IconRect().Right + gap;
        // Looks for the leftmost button that shows, since the text has to stop before it.
        TRect next = ButtonRect(fcbHelp);
        if (next.Width() == 0) next = ButtonRect(fcbMinimize);
        if (next.Width() == 0) next = ButtonRect(fcbClose);
        right = (next.Width() ? next.Left : WindowWidth()) - gap;
    } else {
        left = themeData_->GetMetric(tmTextMargin);
        right = WindowWidth() - themeData_->GetMetric(tmTextMargin);
    }
    return TRect{left, top, right, top + textHeight};
}

// The order decides: disabled wins over pressed, and pressed over hot, so a disabled button never
// lights up under the mouse. Restore is asked for as fcbMaximize.
int TThemeForm::ButtonState(uint8_t button) const {
    TBorderIcons icons = form_->BorderIcons();
    if (button == fcbMaximize && !icons.Contains(biMaximize)) return fbsDisabled;
    if (button == fcbMinimize && !icons.Contains(biMinimize)) return fbsDisabled;
    if (button == pressedButton_) return fbsPressed;
    if (button == hotButton_) return fbsHot;
    return fbsNormal;
}

// Moves the point into window coordinates and tests it with right and bottom edges excluded, so
// neighbouring places cannot both match. Disabled buttons are found too.
uint8_t TThemeForm::ButtonAt(const TPoint& screen) const {
    const TPoint origin = WindowOrigin();
    const TPoint p{screen.X - origin.X, screen.Y - origin.Y};
    for (uint8_t b : {fcbHelp, fcbMinimize, fcbMaximize, fcbClose}) {
        TRect r = ButtonRect(b);
        if (r.Width() > 0 && p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) return b;
    }
    return fcbNone;
}

// Painting -----------------------------------------------------------------------------------

void TThemeForm::PaintCaption(bool active) {
    // The caption is composed in a bitmap and copied to the window in one step, so the band never
    // shows for a moment without its buttons. The band goes first because everything else is drawn
    // on top of it.
    if (!form_->HandleAllocated()) return;
    const int W = WindowWidth();
    const int caption = themeData_->GetMetric(tmCaptionHeight);
    if (W <= 0 || caption <= 0) return;
    HWND window = form_->WindowHandle();
    // The window device context has its origin at the window's corner, not the client area's, and
    // so fits the coordinates of ButtonRect and IconRect.
    HDC windowDC = GetWindowDC(window);
    HDC memory = CreateCompatibleDC(windowDC);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDC, W, caption);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    themeData_->DrawCaptionBand(TRect{0, 0, W, caption}, memory, active);
    if (ShowsIcon()) {
        HICON icon = form_->Icon() ? form_->Icon()->Handle() : nullptr;
        themeData_->DrawFormIcon(IconRect(), memory, active, icon);
    }
    if (ShowsClose()) themeData_->DrawCloseButton(ButtonRect(fcbClose), memory, active, ButtonState(fcbClose));
    if (ShowsMaximize())
        themeData_->DrawMaxButton(ButtonRect(fcbMaximize), memory, active, ButtonState(fcbMaximize));
    if (ShowsRestore())
        themeData_->DrawRestoreButton(ButtonRect(fcbMaximize), memory, active, ButtonState(fcbMaximize));
    if (ShowsMinimize())
        themeData_->DrawMinButton(ButtonRect(fcbMinimize), memory, active, ButtonState(fcbMinimize));
    if (ShowsHelp()) themeData_->DrawHelpButton(ButtonRect(fcbHelp), memory, active, ButtonState(fcbHelp));
    themeData_->DrawCaptionText(CaptionTextRect(), memory, active, form_->Caption());
    BitBlt(windowDC, 0, 0, W, caption, memory, 0, 0, SRCCOPY);
    // A bitmap that is still selected into a device context cannot be deleted, so the old one goes
    // back first.
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, windowDC);
}

void TThemeForm::PaintEdges(bool active) {
    if (!form_->HandleAllocated()) return;
    const int W = WindowWidth(), H = WindowHeight();
    const int caption = themeData_->GetMetric(tmCaptionHeight);
    const int border = themeData_->GetMetric(tmBorderWidth);
    HWND window = form_->WindowHandle();
    HDC dc = GetWindowDC(window);
    // The sides run between caption and bottom edge: at height 200, caption 30 and border 4 they
    // cover y from 30 to 196, and the bottom edge takes the rest across the full width.
    const int side = H - caption - border;
    themeData_->DrawLeftFrame(TRect{0, caption, border, caption + side}, dc, active);
    themeData_->DrawBottomFrame(TRect{0, H - border, W, H}, dc, active);
    themeData_->DrawRightFrame(TRect{W - border, caption, W, caption + side}, dc, active);
    ReleaseDC(window, dc);
}

// Fills the ring of BorderWidth pixels between the skinned edges and the client area.
// WM_NCCALCSIZE keeps this ring out of the client area, so it must be painted here. The inner
// rectangle has to match the one computed there.
void TThemeForm::PaintMargin() {
    const int margin = form_->BorderWidth();
    if (margin <= 0 || !form_->HandleAllocated()) return;
    const int W = WindowWidth(), H = WindowHeight();
    const int caption = themeData_->GetMetric(tmCaptionHeight);
    const int border = themeData_->GetMetric(tmBorderWidth);
    HWND window = form_->WindowHandle();
    HDC dc = GetWindowDC(window);
    TRect outer{border, caption, W - border, H - border};
    TRect inner{outer.Left + margin, outer.Top + margin, outer.Right - margin, outer.Bottom - margin};
    HRGN ring = CreateRectRgnIndirect(outer);
    HRGN hole = CreateRectRgnIndirect(inner);
    CombineRgn(ring, ring, hole, RGN_DIFF);
    FillRgn(dc, ring, form_->Brush()->Handle());
    DeleteObject(hole);
    DeleteObject(ring);
    ReleaseDC(window, dc);
}

void TThemeForm::PaintFrame(bool active) {
    PaintCaption(active);
    PaintEdges(active);
    PaintMargin();
}

// After a successful SetWindowRgn the system owns the region, so it must not be deleted or reused
// here.
void TThemeForm::SetRegion(int width, int height, bool redraw) {
    if (!form_->HandleAllocated()) return;
    SetWindowRgn(form_->WindowHandle(), themeData_->CreateRegion(width, height), redraw);
}

// Mouse moves arrive in a steady stream; the caption is repainted only when the button under the
// mouse changes.
void TThemeForm::SetHot(uint8_t button) {
    if (hotButton_ == button) return;
    hotButton_ = button;
    PaintCaption(FormActive());
}

void TThemeForm::SetPressed(uint8_t button) {
    if (pressedButton_ == button) return;
    pressedButton_ = button;
    PaintCaption(FormActive());
}

// Messages -----------------------------------------------------------------------------------

void TThemeForm::ThemeWndProc(TMessage& m) {
    // Hands on the same message record, so the form's answer ends up in m.Result and can be read
    // or overridden afterwards.
    auto previous = [&] {
        if (previousProc_) previousProc_(m);
    };
    const int caption = themeData_->GetMetric(tmCaptionHeight);
    const int border = themeData_->GetMetric(tmBorderWidth);
    switch (m.Msg) {
        case WM_CREATE:
            previous();
            // The form handles its creation first. No redraw is asked for, as the window is not
            // visible yet.
            SetRegion(form_->Width(), form_->Height(), false);
            return;
        case WM_NCCALCSIZE: {
            // The rectangle lies in a different structure depending on WParam. Either way it holds
            // the window's proposed place on entry and must hold the client area on return.
            TRect* proposed = m.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(m.LParam)->rgrc[0]
                                       : reinterpret_cast<TRect*>(m.LParam);
            if (!inOwnResize_) {
                // A size not seen before means the window's shape no longer fits; the new region
                // is left to the next WM_NCPAINT. Growing windows normally skip this, because
                // WM_WINDOWPOSCHANGING has already noted the new size.
                if (proposed->Width() != lastWidth_ || proposed->Height() != lastHeight_) regionUpdatePending_ = true;
                lastWidth_ = proposed->Width();
                lastHeight_ = proposed->Height();
            }
            const int margin = form_->BorderWidth();
            *proposed = TRect{proposed->Left + border + margin, proposed->Top + caption + margin,
                              proposed->Right - border - margin, proposed->Bottom - border - margin};
            // A window smaller than its own frame gets an empty client area instead of an inverted
            // one.
            if (proposed->Right < proposed->Left) proposed->Right = proposed->Left;
            if (proposed->Bottom < proposed->Top) proposed->Bottom = proposed->Top;
            m.Result = 0;
            return;
        }
        case WM_WINDOWPOSCHANGING: {
            // The form goes first because it may still change the proposed size.
            previous();
            auto* pos = reinterpret_cast<WINDOWPOS*>(m.LParam);
            if (!pos || (pos->flags & SWP_NOSIZE)) return;
            // Applies when one dimension grows and the other does not shrink. From 300 x 200 to
            // 400 x 250 the region is cut here; 400 x 150 goes the way of regionUpdatePending_.
            if (pos->cx >= lastWidth_ && pos->cy >= lastHeight_ && (pos->cx != lastWidth_ || pos->cy != lastHeight_)) {
                // Growing: the new corners are cut before the larger window shows.
                inOwnResize_ = true;
                regionUpdatePending_ = false;
                lastWidth_ = pos->cx;
                lastHeight_ = pos->cy;
                // A WM_NCCALCSIZE arriving during this call would still carry the old size;
                // inOwnResize_ stops it from overwriting the values just stored.
                SetRegion(pos->cx, pos->cy, false);
                inOwnResize_ = false;
            }
            return;
        }
        case WM_NCPAINT:
            if (!regionUpdatePending_) {
                PaintFrame(FormActive());
            } else {
                // Cleared before the region is set, because the redraw brings another WM_NCPAINT,
                // and that one must reach PaintFrame instead of setting the region again.
                regionUpdatePending_ = false;
                SetRegion(lastWidth_, lastHeight_, true);
            }
            m.Result = 0;
            return;
        case WM_NCACTIVATE:
            // Takes the state from the message, not from FormActive. The message is not passed on,
            // since default handling would draw the system's caption over the skin; the result 1
            // lets the change of activation go ahead.
            PaintFrame(m.WParam != 0);
            m.Result = 1;
            return;
        case WM_NCHITTEST: {
            // These macros keep the sign, which matters on monitors left of or above the primary
            // one, where screen coordinates are negative.
            const TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
            const TPoint origin = WindowOrigin();
            const TPoint local{p.X - origin.X, p.Y - origin.Y};
            TRect icon = IconRect();
            if (icon.Width() > 0 && local.X >= icon.Left && local.X < icon.Right && local.Y >= icon.Top &&
                local.Y < icon.Bottom) {
                m.Result = HTSYSMENU;
                return;
            }
            // Icon and buttons are answered before the form is asked, so they win over its own
            // idea of the frame.
            switch (ButtonAt(p)) {
                case fcbHelp: m.Result = HTHELP; return;
                case fcbMaximize: m.Result = HTMAXBUTTON; return;
                case fcbMinimize: m.Result = HTMINBUTTON; return;
                case fcbClose: m.Result = HTCLOSE; return;
                default: break;
            }
            previous();
            const LRESULT r = m.Result;
            // Sizing answers along the top and sides are kept, so the window can still be resized
            // there. Any other point in the caption band becomes HTCAPTION, which lets the user
            // drag the window by it.
            const bool sizing = r == HTTOP || r == HTTOPLEFT || r == HTTOPRIGHT || r == HTLEFT || r == HTRIGHT;
            if (!sizing && local.X >= 0 && local.X < WindowWidth() && local.Y >= 0 && local.Y < caption)
                m.Result = HTCAPTION;
            return;
        }
        case WM_NCMOUSEMOVE: {
            SetHot(ButtonAt(TPoint{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)}));
            // A tracking request ends with the leave message it produces, so it is renewed on each
            // move; without WM_NCMOUSELEAVE the last button would stay hot.
            TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_NONCLIENT, form_->WindowHandle(), 0};
            TrackMouseEvent(&track);
            return;
        }
        case WM_NCMOUSELEAVE:
            SetHot(fcbNone);
            return;
        case WM_NCLBUTTONDOWN: {
            const uint8_t b = ButtonAt(TPoint{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)});
            SetPressed(b);
            if (b == fcbNone) {
                previous();
                return;
            }
            // From here on the mouse messages come as client messages even outside the window, so
            // WM_MOUSEMOVE and WM_LBUTTONUP carry on the press. A press on a button is not passed
            // on, as default handling would track it by itself.
            SetCapture(form_->WindowHandle());
            capturedButton_ = b;
            return;
        }
        case WM_MOUSEMOVE: {
            if (capturedButton_ == fcbNone) {
                previous();
                return;
            }
            TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
            // While captured, positions are relative to the client area, but ButtonAt expects
            // screen coordinates.
            ClientToScreen(form_->WindowHandle(), &p);
            const uint8_t b = ButtonAt(p);
            if (b == fcbNone || b == capturedButton_) SetPressed(b);
            return;
        }
        case WM_LBUTTONUP: {
            if (capturedButton_ == fcbNone) {
                previous();
                return;
            }
            HWND window = form_->WindowHandle();
            // The click counts only if the button is still pressed; releasing after the mouse has
            // moved off into free space does nothing.
            if (capturedButton_ == pressedButton_) {
                const int state = ButtonState(capturedButton_);
                switch (capturedButton_) {
                    case fcbHelp: PostMessage(window, WM_SYSCOMMAND, SC_CONTEXTHELP, 0); break;
                    case fcbMinimize:
                        // Posted, not sent, so the command runs only after this message is done
                        // and the capture is released. A disabled button takes the press but
                        // triggers nothing.
                        if (state != fbsDisabled) PostMessage(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
                        break;
                    case fcbMaximize:
                        if (state != fbsDisabled)
                            PostMessage(window, WM_SYSCOMMAND, ShowsMaximize() ? SC_MAXIMIZE : SC_RESTORE, 0);
                        break;
                    case fcbClose: PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0); break;
                    default: break;
                }
            }
            // Sends WM_CAPTURECHANGED, whose case below clears the pressed and captured buttons,
            // so they are not reset here. They must be read before this call.
            ReleaseCapture();
            return;
        }
        case WM_CAPTURECHANGED:
            // Also reached when something else takes the capture away, which cancels a press
            // without running its command.
            SetPressed(fcbNone);
            capturedButton_ = fcbNone;
            previous();
            return;
        case WM_GETMINMAXINFO:
            previous();
            // Set after the form's own limits and replaces its minimum height: caption 30 plus
            // border 4 gives 34, so PaintEdges never gets a negative side height from sizing by
            // mouse.
            if (auto* info = reinterpret_cast<MINMAXINFO*>(m.LParam)) info->ptMinTrackSize.Y = caption + border;
            return;
        default:
            previous();
            return;
    }
}
