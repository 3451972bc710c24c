// Colours, graphic objects and the canvas.
#include "Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Turns colours into RGB values and text, and draws on a device context with a font, pen and brush
// that make their GDI handles on demand. Setting a property that the handle depends on frees it,
// and the object then reports the change through OnChange, which TCanvas hooks in its constructor.
// The canvas keeps a set of state flags saying which objects are selected; a change clears the
// flag and the next drawing call selects afresh through RequiredState. Drawing methods mostly run
// Changing, RequiredState, the GDI call, then Changed. The object first found in the context is
// remembered and put back before the context is let go.
constinit TColorToStringHook ColorToStringHook = nullptr;

// ---------------------------------------------------------------------------
// Colours

uint32_t ColorToRGB(TColor color) {
    // System colours have the top bit set and so are negative as a signed TColor: clBtnFace,
    // 0x8000000F, takes this path.
    if (color < 0) return ResolveColor(static_cast<COLORREF>(color));
    // Special values lose their upper bits too: clNone (0x1FFFFFFF) comes out as 0xFFFFFF and
    // clDefault (0x20000000) as 0.
    return static_cast<uint32_t>(color) & 0x00FFFFFF;
}

namespace {
struct ColorName {
    TColor value;
    const char* name;
};
// Searched from the top in both directions, by value and by name, and the first hit wins. A value
// entered twice would be written with its earlier name.
constexpr ColorName kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};
}  // namespace

// The hook runs first, so the lookup and the numeric fallback both see the mapped colour.
AnsiString ColorToString(TColor color) {
    if (ColorToStringHook) color = ColorToStringHook(color);
    for (const ColorName& n : kColorNames)
        if (n.value == color) return n.name;
    // Eight digits keep the whole 32-bit value: 0x123456 becomes "$00123456".
    return "$" + IntToHex(static_cast<uint32_t>(color), 8);
}

// The comparison ignores case. Without a match the result is false and color is left as it was.
bool IdentToColor(const AnsiString& ident, TColor& color) {
    for (const ColorName& n : kColorNames)
        if (SameText(ident, n.name)) {
            color = n.value;
            return true;
        }
    return false;
}

// The names are tried first; other text goes to StrToInt, which decides what happens with text
// that is no number. The local colour has no value until IdentToColor returns true.
TColor StringToColor(const AnsiString& text) {
    TColor color;
    if (IdentToColor(text, color)) return color;
    return static_cast<TColor>(StrToInt(text));
}

// ---------------------------------------------------------------------------
// Graphic objects

void TGraphicsObject::Changed() {
    if (OnChange) OnChange(this);
}

// Measured once through a temporary memory context and kept for later calls; 0 means not measured
// yet. The result is above zero even if no context can be made, because callers divide by it.
int ScreenPixelsPerInch() {
    static int ppi = 0;
    if (ppi == 0) {
        HDC dc = CreateCompatibleDC(nullptr);
        ppi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
        if (dc) DeleteDC(dc);
        if (ppi <= 0) ppi = 96;
    }
    return ppi;
}

// Constant initialisation sets this before any constructor of a global object runs, so a global
// TFont already finds the defaults. A later change reaches only fonts constructed after it.
constinit TDefaultFontDesc DefaultFontDesc;

TFont::TFont()
    : name_(DefaultFontDesc.Name),
      color_(DefaultFontDesc.Color),
      charset_(DefaultFontDesc.Charset),
      pixelsPerInch_(ScreenPixelsPerInch()) {
    // Worked out in the body because height_ is declared before pixelsPerInch_, and a member
    // initialiser would read the resolution too early. The 36 is half of 72 and rounds to nearest:
    // 8 points at 96 pixels per inch gives (768 + 36) / 72 = 11, stored as -11 for a character
    // height.
    height_ = -((DefaultFontDesc.Size * pixelsPerInch_ + 36) / 72);
}

TFont::~TFont() { FreeHandle(); }

void TFont::FreeHandle() {
    if (handle_) {
        DeleteObject(handle_);
        handle_ = nullptr;
    }
}

// Copies the description, not the handle, which Handle() makes again when asked. OnChange is left
// alone too, so a font owned by a canvas stays connected to it. A source that is not a TFont,
// nullptr included, goes to the base class.
void TFont::Assign(const TPersistent* source) {
    if (auto* f = dynamic_cast<const TFont*>(source)) {
        if (f == this) return;
        FreeHandle();
        name_ = f->name_;
        height_ = f->height_;
        // This font keeps its own resolution and scales the height to hold the point size: -12 at
        // 96 pixels per inch becomes -18 at 144, which is 9 points in both.
        if (f->pixelsPerInch_ != pixelsPerInch_ && f->pixelsPerInch_ > 0)
            height_ =
                static_cast<int>(std::lround(static_cast<double>(f->height_) * pixelsPerInch_ / f->pixelsPerInch_));
        style_ = f->style_;
        color_ = f->color_;
        pitch_ = f->pitch_;
        charset_ = f->charset_;
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

// The colour has no place in a logical font; the canvas sets it as the text colour when it selects
// the font.
LOGFONTA TFont::LogFont() const {
    LOGFONTA lf{};
    lf.lfHeight = height_;
    lf.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style_.Contains(fsItalic) ? 1 : 0;
    lf.lfUnderline = style_.Contains(fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = style_.Contains(fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = charset_;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = pitch_ == fpFixed ? FIXED_PITCH : pitch_ == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
    // At most LF_FACESIZE - 1 characters are copied, and the zeroed structure supplies the
    // terminator, so a longer name is cut.
    std::strncpy(lf.lfFaceName, name_.c_str(), LF_FACESIZE - 1);
    return lf;
}

// Takes the whole description at once and reports a single change. Colour and resolution stay as
// they are.
void TFont::SetLogFont(const LOGFONTA& lf) {
    FreeHandle();
    // The length is bounded because a face name may fill the field with no terminator.
    name_ = AnsiString(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    height_ = lf.lfHeight;
    TFontStyles s;
    // Weights are reduced to bold or not: 600 reads as normal and would be written back by LogFont
    // as FW_NORMAL.
    if (lf.lfWeight >= FW_BOLD) s.Include(fsBold);
    if (lf.lfItalic) s.Include(fsItalic);
    if (lf.lfUnderline) s.Include(fsUnderline);
    if (lf.lfStrikeOut) s.Include(fsStrikeOut);
    style_ = s;
    charset_ = lf.lfCharSet;
    // The low four bits hold the pitch and the high four the font family, which is dropped: 0x31
    // gives 1, FIXED_PITCH.
    uint8_t pitch = lf.lfPitchAndFamily & 0x0F;
    pitch_ = pitch == FIXED_PITCH ? fpFixed : pitch == VARIABLE_PITCH ? fpVariable : fpDefault;
    Changed();
}

HFONT TFont::Handle() {
    if (!handle_) {
        LOGFONTA lf = LogFont();
        handle_ = CreateFontIndirect(lf);
    }
    return handle_;
}

// A null handle, or one GetObject cannot describe, leaves the font unchanged and is not taken
// over.
void TFont::SetHandle(HFONT font) {
    if (!font) return;
    LOGFONTA lf{};
    if (GetObject(font, sizeof(lf), &lf) == 0) return;
    SetLogFont(lf);
    // SetLogFont has already fired the change event, and a listener calling Handle() there would
    // have made a new handle. It is freed here so that the next line does not lose it.
    FreeHandle();
    handle_ = font;
}

// An empty name is ignored and the old one stays.
void TFont::SetName(const AnsiString& name) {
    if (name.empty() || name == name_) return;
    FreeHandle();
    name_ = name;
    Changed();
}

void TFont::SetHeight(int height) {
    if (height == height_) return;
    FreeHandle();
    height_ = height;
    Changed();
}

int TFont::Size() const {
    // MulDiv rounding, as the original's size property.
    long long n = -static_cast<long long>(height_) * 72;
    long long d = pixelsPerInch_;
    // Adding half the divisor before dividing rounds to nearest; working on the absolute value
    // makes halves round away from zero. Height -11 at 96 gives (1584 + 96) / 192 = 8. A positive
    // cell height yields a negative size.
    long long q = (std::llabs(n) * 2 + d) / (2 * d);
    return static_cast<int>(n < 0 ? -q : q);
}

// The inverse of Size with the same rounding: 8 points at 96 gives (1536 + 72) / 144 = 11, so
// SetHeight gets -11. SetHeight does the comparison, the freeing and the event.
void TFont::SetSize(int size) {
    long long n = static_cast<long long>(size) * pixelsPerInch_;
    long long q = (std::llabs(n) * 2 + 72) / 144;
    SetHeight(-static_cast<int>(n < 0 ? -q : q));
}

void TFont::SetStyle(TFontStyles style) {
    if (style == style_) return;
    FreeHandle();
    style_ = style;
    Changed();
}

// The handle is kept because it does not depend on the colour. Changed is still needed, since it
// makes the canvas set the text colour again.
void TFont::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    Changed();
}

void TFont::SetPitch(TFontPitch pitch) {
    if (pitch == pitch_) return;
    FreeHandle();
    pitch_ = pitch;
    Changed();
}

void TFont::SetCharset(TFontCharset charset) {
    if (charset == charset_) return;
    FreeHandle();
    charset_ = charset;
    Changed();
}

// Compares the description only; resolution and handle do not count.
bool TFont::Equals(const TFont& o) const {
    return name_ == o.name_ && height_ == o.height_ && style_ == o.style_ && color_ == o.color_ && pitch_ == o.pitch_ &&
           charset_ == o.charset_;
}

// Pens

TPen::~TPen() { FreeHandle(); }

void TPen::FreeHandle() {
    if (handle_) {
        DeleteObject(handle_);
        handle_ = nullptr;
    }
}

// Copies the properties and leaves the handle to be made on demand; OnChange stays with this pen.
void TPen::Assign(const TPersistent* source) {
    if (auto* p = dynamic_cast<const TPen*>(source)) {
        if (p == this) return;
        FreeHandle();
        color_ = p->color_;
        width_ = p->width_;
        style_ = p->style_;
        mode_ = p->mode_;
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

HPEN TPen::Handle() {
    if (!handle_) {
        // Indexed by TPenStyle, so the entries must follow the order of that enum; psClear falls
        // on PS_NULL.
        static constexpr int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
        // A system colour is resolved at this moment, and the pen keeps that RGB value until the
        // handle is freed.
        handle_ = CreatePen(styles[style_], width_, ColorToRGB(color_));
    }
    return handle_;
}

void TPen::SetColor(TColor color) {
    if (color == color_) return;
    FreeHandle();
    color_ = color;
    Changed();
}

// A negative width is ignored; 0 is accepted.
void TPen::SetWidth(int width) {
    if (width < 0 || width == width_) return;
    FreeHandle();
    width_ = width;
    Changed();
}

void TPen::SetStyle(TPenStyle style) {
    if (style == style_) return;
    FreeHandle();
    style_ = style;
    Changed();
}

// The mode belongs to the device context and not to the GDI pen, so the handle stays. The canvas
// applies it in CreatePen after the change event.
void TPen::SetMode(TPenMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    Changed();
}

// Brushes

TBrush::~TBrush() { FreeHandle(); }

// A stock brush is let go without being deleted. Ownership returns to true as the default for the
// next handle.
void TBrush::FreeHandle() {
    if (handle_ && ownHandle_) DeleteObject(handle_);
    handle_ = nullptr;
    ownHandle_ = true;
}

// The bitmap pointer is shared, not copied, so both brushes depend on the same bitmap staying
// alive. A handle given through SetHandle is not passed on.
void TBrush::Assign(const TPersistent* source) {
    if (auto* b = dynamic_cast<const TBrush*>(source)) {
        if (b == this) return;
        FreeHandle();
        color_ = b->color_;
        style_ = b->style_;
        bitmap_ = b->bitmap_;
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

// A bitmap takes precedence over style and colour. Otherwise the style chooses between a solid, a
// stock empty and a hatched brush.
HBRUSH TBrush::Handle() {
    if (!handle_) {
        ownHandle_ = true;
        if (bitmap_ && bitmap_->HandleAllocated()) {
            handle_ = CreatePatternBrush(bitmap_->Handle());
        } else if (bitmap_) {
            handle_ = CreatePatternBrush(bitmap_->Handle());
        } else {
            switch (style_) {
                case bsSolid: handle_ = CreateSolidBrush(ColorToRGB(color_)); break;
                case bsClear:
                    handle_ = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
                    // The system owns stock objects, so FreeHandle must not delete this one.
                    ownHandle_ = false;
                    break;
                default: {
                    // Indexed by TBrushStyle in enum order. The first two entries only fill the
                    // places of bsSolid and bsClear, which have their own cases above.
                    static constexpr int hatches[] = {
                        0, 0, HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
                    handle_ = CreateHatchBrush(hatches[style_], ColorToRGB(color_));
                }
            }
        }
    }
    return handle_;
}

// Colour and style keep their former values, and the canvas goes on using them for the text
// background. With nullptr, the next Handle() builds a brush from the properties again.
void TBrush::SetHandle(HBRUSH brush) {
    FreeHandle();
    handle_ = brush;
    ownHandle_ = true;
    Changed();
}

void TBrush::SetColor(TColor color) {
    // Setting the same colour on a clear brush still counts as a change, because it makes the
    // brush solid below.
    if (color == color_ && style_ != bsClear) return;
    FreeHandle();
    color_ = color;
    if (style_ == bsClear) style_ = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle style) {
    if (style == style_) return;
    FreeHandle();
    style_ = style;
    Changed();
}

// There is no test for the same bitmap, so setting it again discards the old pattern and the next
// Handle() reads the bitmap afresh. The bitmap is not owned and must outlive its use here.
void TBrush::SetBitmap(TBitmap* bitmap) {
    FreeHandle();
    bitmap_ = bitmap;
    Changed();
}

// ---------------------------------------------------------------------------
// TCanvas

UINT TextFormatToDrawTextFlags(TTextFormat f) {
    UINT r = 0;
    struct M {
        TTextFormatFlag flag;
        UINT bits;
    };
    static constexpr M map[] = {
        {tfBottom, DT_BOTTOM},
        {tfCalcRect, DT_CALCRECT},
        {tfCenter, DT_CENTER},
        {tfEditControl, DT_EDITCONTROL},
        {tfEndEllipsis, DT_END_ELLIPSIS},
        {tfPathEllipsis, DT_PATH_ELLIPSIS},
        {tfExpandTabs, DT_EXPANDTABS},
        {tfExternalLeading, DT_EXTERNALLEADING},
        {tfLeft, DT_LEFT},
        {tfModifyString, DT_MODIFYSTRING},
        {tfNoClip, DT_NOCLIP},
        {tfNoPrefix, DT_NOPREFIX},
        {tfRight, DT_RIGHT},
        {tfRtlReading, DT_RTLREADING},
        {tfSingleLine, DT_SINGLELINE},
        {tfTop, DT_TOP},
        {tfVerticalCenter, DT_VCENTER},
        {tfWordBreak, DT_WORDBREAK},
        {tfHidePrefix, DT_HIDEPREFIX},
        {tfNoFullWidthCharBreak, DT_NOFULLWIDTHCHARBREAK},
        {tfPrefixOnly, DT_PREFIXONLY},
        {tfTabStop, DT_TABSTOP},
        {tfWordEllipsis, DT_WORD_ELLIPSIS},
    };
    for (const M& m : map)
        if (f.Contains(m.flag)) r |= m.bits;
    return r;
}

TCanvas::TCanvas()
    : font_(std::make_unique<TFont>()), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
    // These handlers tie property changes to the selection state. Putting another handler on the
    // canvas's own font, pen or brush would leave the canvas drawing with an outdated selection.
    font_->OnChange = [this](void*) { FontChanged(); };
    pen_->OnChange = [this](void*) { PenChanged(); };
    brush_->OnChange = [this](void*) { BrushChanged(); };
}

// The body runs before the members are destroyed, so the context has its former objects back by
// the time font, pen and brush delete their handles.
TCanvas::~TCanvas() {
    // The device context belongs to whoever gave it; only the selections go.
    DeselectHandles();
}

// Selects all three objects, since the caller may draw on the raw context with any of them.
// Returns nullptr when CreateHandle provides no context, where RequiredState would throw.
HDC TCanvas::Handle() {
    if (!dc_) CreateHandle();
    if (dc_) RequiredState({csHandleValid, csFontValid, csPenValid, csBrushValid});
    return dc_;
}

// The old context gets its own objects back first. The new one starts with only csHandleValid, so
// font, pen and brush are selected when a call first needs them; nullptr leaves the canvas without
// a context.
void TCanvas::SetHandle(HDC dc) {
    if (dc == dc_) return;
    if (dc_) DeselectHandles();
    dc_ = dc;
    if (dc_) state_.Include(csHandleValid);
}

void TCanvas::DeselectHandles() {
    if (dc_) {
        if (oldFont_) SelectObject(dc_, oldFont_);
        if (oldPen_) SelectObject(dc_, oldPen_);
        if (oldBrush_) SelectObject(dc_, oldBrush_);
    }
    // These handles belong to the context being left and must not be restored into the next one.
    oldFont_ = oldPen_ = oldBrush_ = nullptr;
    state_ = TCanvasState();
    dc_ = nullptr;
}

// Selects only what is asked for and not yet valid, so repeated drawing costs no new selections. A
// derived class supplies the context in CreateHandle by calling SetHandle, as dc_ is private; if
// none results, EInvalidOperation is raised.
void TCanvas::RequiredState(TCanvasState needed) {
    if (!state_.Contains(csHandleValid) || !dc_) {
        if (!dc_) CreateHandle();
        if (!dc_) throw EInvalidOperation("Canvas does not allow drawing");
        state_.Include(csHandleValid);
    }
    if (needed.Contains(csFontValid) && !state_.Contains(csFontValid)) CreateFont();
    if (needed.Contains(csPenValid) && !state_.Contains(csPenValid)) CreatePen();
    if (needed.Contains(csBrushValid) && !state_.Contains(csBrushValid)) CreateBrush();
}

void TCanvas::CreateFont() {
    HGDIOBJ old = SelectObject(dc_, font_->Handle());
    // Only the first object found is kept, so that the context's own font is restored and not one
    // of ours. CreatePen and CreateBrush follow the same rule.
    if (!oldFont_) oldFont_ = old;
    SetTextColor(dc_, ColorToRGB(font_->Color()));
    state_.Include(csFontValid);
}

void TCanvas::CreatePen() {
    // Indexed by TPenMode, so the order must match that enum: pmCopy is 4 and gives R2_COPYPEN.
    static constexpr int modes[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                    R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                    R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                    R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
    HGDIOBJ old = SelectObject(dc_, pen_->Handle());
    if (!oldPen_) oldPen_ = old;
    SetROP2(dc_, modes[pen_->Mode()]);
    state_.Include(csPenValid);
}

void TCanvas::CreateBrush() {
    HGDIOBJ old = SelectObject(dc_, brush_->Handle());
    if (!oldBrush_) oldBrush_ = old;
    // The background colour and mode also govern text, the gaps of dashed lines and hatched fills.
    // Only a solid brush paints them; other styles let what lies beneath show through.
    SetBkColor(dc_, ColorToRGB(brush_->Color()));
    SetBkMode(dc_, brush_->Style() == bsSolid ? OPAQUE : TRANSPARENT);
    state_.Include(csBrushValid);
}

// Does nothing unless the font is selected. Clearing the flag makes the next RequiredState call
// CreateFont, which picks up the new handle and text colour; the pen and brush versions work the
// same way.
void TCanvas::FontChanged() {
    if (dc_ && state_.Contains(csFontValid)) {
        state_.Exclude(csFontValid);
        // Deselect before the font frees its handle on the next use.
        if (oldFont_) SelectObject(dc_, oldFont_);
        oldFont_ = nullptr;
    }
}

void TCanvas::PenChanged() {
    if (dc_ && state_.Contains(csPenValid)) {
        state_.Exclude(csPenValid);
        if (oldPen_) SelectObject(dc_, oldPen_);
        oldPen_ = nullptr;
    }
}

void TCanvas::BrushChanged() {
    if (dc_ && state_.Contains(csBrushValid)) {
        state_.Exclude(csBrushValid);
        if (oldBrush_) SelectObject(dc_, oldBrush_);
        oldBrush_ = nullptr;
    }
}

// Only drops the selections; each returns when a later call requires it. This also sets text
// colour, drawing mode and background again if other code altered them in the context.
void TCanvas::Refresh() {
    FontChanged();
    PenChanged();
    BrushChanged();
}

void TCanvas::Changed() {
    if (OnChange) OnChange(this);
}

// Drawing methods call this before RequiredState, so a handler that changes the font, pen or brush
// affects the drawing about to happen.
void TCanvas::Changing() {
    if (OnChanging) OnChanging(this);
}

TPoint TCanvas::PenPos() {
    RequiredState({csHandleValid});
    TPoint p;
    GetCurrentPositionEx(dc_, &p);
    return p;
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Arc(dc_, x1, y1, x2, y2, x3, y3, x4, y4);
    Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source) {
    Changing();
    // Font and brush are required for their colours: a blit from a monochrome source uses the
    // context's text and background colours.
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    // Going through Handle() lets the source canvas create its context if it has none. The canvas
    // pointer must not be null.
    HDC src = canvas->Handle();
    StretchBlt(dc_, dest.Left, dest.Top, dest.Width(), dest.Height(), src, source.Left, source.Top, source.Width(),
               source.Height(), copyMode_);
    Changed();
}

// A null or empty graphic is skipped before any event fires. The target takes the graphic's own
// size: 10 x 20 at (5, 5) fills (5, 5) to (15, 25).
void TCanvas::Draw(int x, int y, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    Changing();
    RequiredState({csHandleValid});
    graphic->Draw(this, TRect{x, y, x + graphic->Width(), y + graphic->Height()});
    Changed();
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    Changing();
    RequiredState({csHandleValid});
    graphic->Draw(this, rect);
    Changed();
}

// GDI draws this rectangle by XOR, so a second call with the same rectangle removes it.
void TCanvas::DrawFocusRect(const TRect& rect) {
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    ::DrawFocusRect(dc_, &rect);
    Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Ellipse(dc_, x1, y1, x2, y2);
    Changed();
}

void TCanvas::FillRect(const TRect& rect) {
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    ::FillRect(dc_, &rect, brush_->Handle());
    Changed();
}

void TCanvas::FloodFill(int x, int y, TColor color, TFillStyle style) {
    // Not offered by the window world's drawing; a flood fill of the pixel's
    // area is done here on the visible pixels.
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    TRect box;
    GetClipBox(dc_, &box);
    // Also rejects every point when the clip box is empty, so the buffer below has at least one
    // pixel.
    if (x < box.Left || y < box.Top || x >= box.Right || y >= box.Bottom) return;
    int w = box.Width(), h = box.Height();
    // A snapshot taken before painting. The tests read it and not the context, so pixels already
    // filled cannot alter the outcome.
    std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) px[static_cast<size_t>(j * w + i)] = GetPixel(dc_, box.Left + i, box.Top + j);
    uint32_t target = ColorToRGB(color);
    uint32_t start = px[static_cast<size_t>((y - box.Top) * w + (x - box.Left))];
    // fsSurface fills connected pixels that have the given colour; fsBorder fills until it meets
    // that colour.
    auto inside = [&](uint32_t c) { return style == fsSurface ? c == target : c != target; };
    if (!inside(start)) return;
    std::vector<uint8_t> seen(px.size(), 0);
    // An explicit stack, in coordinates relative to the clip box, avoids deep recursion on large
    // areas.
    std::vector<std::pair<int, int>> stack{{x - box.Left, y - box.Top}};
    TRect r;
    HBRUSH b = brush_->Handle();
    while (!stack.empty()) {
        auto [i, j] = stack.back();
        stack.pop_back();
        // Neighbours are pushed unchecked, so the bounds must be tested before the index is
        // formed. In a box 10 wide, (3, 2) has index 23.
        if (i < 0 || j < 0 || i >= w || j >= h) continue;
        size_t k = static_cast<size_t>(j * w + i);
        // A pixel can be pushed by several neighbours; marking it makes sure it is painted once
        // and that the loop ends.
        if (seen[k] || !inside(px[k])) continue;
        seen[k] = 1;
        // FillRect leaves out the right and bottom edges, so this covers exactly one pixel.
        r = TRect{box.Left + i, box.Top + j, box.Left + i + 1, box.Top + j + 1};
        ::FillRect(dc_, &r, b);
        // Only the four direct neighbours are followed, so the fill does not slip through a
        // diagonal gap.
        stack.push_back({i + 1, j});
        stack.push_back({i - 1, j});
        stack.push_back({i, j + 1});
        stack.push_back({i, j - 1});
    }
    Changed();
}

void TCanvas::FrameRect(const TRect& rect) {
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    ::FrameRect(dc_, &rect, brush_->Handle());
    Changed();
}

// The brush is required although no area is filled, because CreateBrush sets the background that
// shows in the gaps of a dashed pen.
void TCanvas::LineTo(int x, int y) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::LineTo(dc_, x, y);
    Changed();
}

// Draws nothing, so neither Changing nor Changed is fired.
void TCanvas::MoveTo(int x, int y) {
    RequiredState({csHandleValid});
    MoveToEx(dc_, x, y, nullptr);
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    if (points.empty()) return;
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Polygon(dc_, points.data(), static_cast<int>(points.size()));
    Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
    if (points.empty()) return;
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Polyline(dc_, points.data(), static_cast<int>(points.size()));
    Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Rectangle(dc_, x1, y1, x2, y2);
    Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::RoundRect(dc_, x1, y1, x2, y2, x3, y3);
    Changed();
}

// Measures with the canvas font selected, which needs a context even if nothing is drawn.
TSize TCanvas::TextExtent(const AnsiString& text) {
    RequiredState({csHandleValid, csFontValid});
    TSize size;
    GetTextExtentPoint32A(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

TSize TCanvas::TextExtentW(const WideString& text) {
    RequiredState({csHandleValid, csFontValid});
    TSize size;
    GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

void TCanvas::TextOut(int x, int y, const AnsiString& text) {
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    ::TextOutA(dc_, x, y, text.c_str(), static_cast<int>(text.size()));
    TSize size;
    GetTextExtentPoint32A(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    // Leaves the current position at the end of the text: starting at x = 10 with a width of 35,
    // it moves to 45.
    MoveToEx(dc_, x + size.cx, y, nullptr);
    Changed();
}

// Unlike TextOut, this leaves the current position where it was.
void TCanvas::TextOutW(int x, int y, const WideString& text) {
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    ::TextOutW(dc_, x, y, text.c_str(), static_cast<int>(text.size()));
    Changed();
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const AnsiString& text) {
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    UINT options = ETO_CLIPPED;
    // The opaque fill uses the background colour that CreateBrush set, so a hatched brush fills
    // with its plain colour and not its pattern.
    if (brush_->Style() != bsClear) options |= ETO_OPAQUE;
    ExtTextOutA(dc_, x, y, options, &rect, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    Changed();
}

void TCanvas::TextRect(TRect& rect, AnsiString& text, TTextFormat format) {
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    // DT_MODIFYSTRING would let DrawText write into the buffer, which here is the string's
    // read-only c_str(). The text therefore stays unchanged even with tfModifyString.
    UINT flags = TextFormatToDrawTextFlags(format) & ~static_cast<UINT>(DT_MODIFYSTRING);
    // With tfCalcRect the call only measures and writes the size into rect, so nothing may be
    // painted.
    if (!format.Contains(tfCalcRect) && brush_->Style() != bsClear) ::FillRect(dc_, &rect, brush_->Handle());
    // The area is already filled, so the text goes on top without its own background. The former
    // mode is restored afterwards because csBrushValid implies that the context still matches the
    // brush.
    int oldMode = SetBkMode(dc_, TRANSPARENT);
    DrawTextA(dc_, text.c_str(), static_cast<int>(text.size()), &rect, flags);
    SetBkMode(dc_, oldMode);
    Changed();
}

TColor TCanvas::Pixel(int x, int y) {
    RequiredState({csHandleValid});
    COLORREF c = GetPixel(dc_, x, y);
    // CLR_INVALID is returned for a point outside the clip area. Cast directly it would be -1,
    // which ColorToRGB would take for a system colour.
    return c == CLR_INVALID ? clNone : static_cast<TColor>(c);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    Changing();
    RequiredState({csHandleValid, csPenValid});
    ::SetPixel(dc_, x, y, ColorToRGB(color));
    Changed();
}

TRect TCanvas::ClipRect() {
    RequiredState({csHandleValid});
    TRect r;
    GetClipBox(dc_, &r);
    return r;
}
