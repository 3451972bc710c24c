// Colours, fonts, pens, brushes, the canvas, and the graphics that draw on it
// (bitmaps, pictures and the registry of picture formats).
//
// A canvas draws through a device context of the window world's GDI; a
// bitmap is a device-independent bitmap section (24 or 32 bits per pixel)
// whose rows ScanLine reaches directly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Classes.h"
#include "Components.h"
#include "WinGdi.h"

// ---------------------------------------------------------------------------
// Colours: 0x00BBGGRR, system colours 0x80000000 | index.

using TColor = int32_t;

constexpr TColor clScrollBar = static_cast<TColor>(0x80000000);
constexpr TColor clBackground = static_cast<TColor>(0x80000001);
constexpr TColor clActiveCaption = static_cast<TColor>(0x80000002);
constexpr TColor clInactiveCaption = static_cast<TColor>(0x80000003);
constexpr TColor clMenu = static_cast<TColor>(0x80000004);
constexpr TColor clWindow = static_cast<TColor>(0x80000005);
constexpr TColor clWindowFrame = static_cast<TColor>(0x80000006);
constexpr TColor clMenuText = static_cast<TColor>(0x80000007);
constexpr TColor clWindowText = static_cast<TColor>(0x80000008);
constexpr TColor clCaptionText = static_cast<TColor>(0x80000009);
constexpr TColor clActiveBorder = static_cast<TColor>(0x8000000A);
constexpr TColor clInactiveBorder = static_cast<TColor>(0x8000000B);
constexpr TColor clAppWorkSpace = static_cast<TColor>(0x8000000C);
constexpr TColor clHighlight = static_cast<TColor>(0x8000000D);
constexpr TColor clHighlightText = static_cast<TColor>(0x8000000E);
constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
constexpr TColor clBtnShadow = static_cast<TColor>(0x80000010);
constexpr TColor clGrayText = static_cast<TColor>(0x80000011);
constexpr TColor clBtnText = static_cast<TColor>(0x80000012);
constexpr TColor clInactiveCaptionText = static_cast<TColor>(0x80000013);
constexpr TColor clBtnHighlight = static_cast<TColor>(0x80000014);
constexpr TColor cl3DDkShadow = static_cast<TColor>(0x80000015);
constexpr TColor cl3DLight = static_cast<TColor>(0x80000016);
constexpr TColor clInfoText = static_cast<TColor>(0x80000017);
constexpr TColor clInfoBk = static_cast<TColor>(0x80000018);
constexpr TColor clHotLight = static_cast<TColor>(0x8000001A);
constexpr TColor clGradientActiveCaption = static_cast<TColor>(0x8000001B);
constexpr TColor clGradientInactiveCaption = static_cast<TColor>(0x8000001C);
constexpr TColor clMenuHighlight = static_cast<TColor>(0x8000001D);
constexpr TColor clMenuBar = static_cast<TColor>(0x8000001E);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// A system colour resolved to its RGB value (GetSysColor); others unchanged
// but for their low 24 bits.
uint32_t ColorToRGB(TColor color);
// "clRed" for the named colours, else "$00BBGGRR" (8 hexadecimal digits).
AnsiString ColorToString(TColor color);
// Accepts the names and the numeric forms ("$00FF0000", "255").
TColor StringToColor(const AnsiString& text);
bool IdentToColor(const AnsiString& ident, TColor& color);
// Called before a colour becomes text (the framework maps older encodings of
// system colours); one per module.
using TColorToStringHook = TColor (*)(TColor color);
extern TColorToStringHook ColorToStringHook;

// ---------------------------------------------------------------------------
// Graphic objects: fonts, pens and brushes share a change event and make
// their GDI handle on demand (freed when a property changes).

class TGraphicsObject : public TPersistent {
public:
    TNotifyEvent OnChange;

protected:
    virtual void Changed();
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = uint8_t;
constexpr TFontCharset SHIFTJIS_CHARSET = 128;

// The screen's resolution (the window world's LOGPIXELSY).
int ScreenPixelsPerInch();

class TFont : public TGraphicsObject {
public:
    TFont();
    ~TFont() override;
    void Assign(const TPersistent* source) override;

    HFONT Handle();
    // Takes over a font handle: name, height, style, pitch and charset are
    // read from it; the font owns it from then on.
    void SetHandle(HFONT font);

    const AnsiString& Name() const { return name_; }
    void SetName(const AnsiString& name);
    // Height in pixels: negative for the character height, positive for the
    // cell height (as the platform's logical fonts).
    int Height() const { return height_; }
    void SetHeight(int height);
    // Size in points: -Height * 72 / PixelsPerInch, rounded.
    int Size() const;
    void SetSize(int size);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch pitch);
    TFontCharset Charset() const { return charset_; }
    void SetCharset(TFontCharset charset);
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int ppi) { pixelsPerInch_ = ppi; }
    // The logical description the handle is made from.
    LOGFONTA LogFont() const;
    void SetLogFont(const LOGFONTA& logFont);
    bool Equals(const TFont& other) const;

private:
    void FreeHandle();
    AnsiString name_;
    int height_;
    TFontStyles style_;
    TColor color_;
    TFontPitch pitch_ = fpDefault;
    TFontCharset charset_;
    int pixelsPerInch_;
    HFONT handle_ = nullptr;
};

// What new fonts start with ("Tahoma", 8 points, the default charset); the
// framework may change the charset at load.
struct TDefaultFontDesc {
    const char* Name = "Tahoma";
    int Size = 8;
    TFontCharset Charset = DEFAULT_CHARSET;
    TColor Color = clWindowText;
};
extern TDefaultFontDesc DefaultFontDesc;

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};

class TPen : public TGraphicsObject {
public:
    TPen() = default;
    ~TPen() override;
    void Assign(const TPersistent* source) override;
    HPEN Handle();
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    int Width() const { return width_; }
    void SetWidth(int width);
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle style);
    TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode mode);

private:
    void FreeHandle();
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
    HPEN handle_ = nullptr;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBitmap;

class TBrush : public TGraphicsObject {
public:
    TBrush() = default;
    ~TBrush() override;
    void Assign(const TPersistent* source) override;
    HBRUSH Handle();
    // Takes over a brush handle (owned from then on; its colour is kept as
    // given by the caller).
    void SetHandle(HBRUSH brush);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle style);
    // A pattern brush from the bitmap (not owned; nullptr: none).
    TBitmap* Bitmap() const { return bitmap_; }
    void SetBitmap(TBitmap* bitmap);

private:
    void FreeHandle();
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
    TBitmap* bitmap_ = nullptr;
    HBRUSH handle_ = nullptr;
    bool ownHandle_ = true;
};

// ---------------------------------------------------------------------------
// TCanvas

class TGraphic;

enum TCanvasStateFlag { csHandleValid, csFontValid, csPenValid, csBrushValid };
using TCanvasState = TSet<TCanvasStateFlag>;
enum TFillStyle { fsSurface, fsBorder };
using TCopyMode = uint32_t;

// Text format of TextRect with a format (the DrawText flags behind it).
enum TTextFormatFlag {
    tfBottom,
    tfCalcRect,
    tfCenter,
    tfEditControl,
    tfEndEllipsis,
    tfPathEllipsis,
    tfExpandTabs,
    tfExternalLeading,
    tfLeft,
    tfModifyString,
    tfNoClip,
    tfNoPrefix,
    tfRight,
    tfRtlReading,
    tfSingleLine,
    tfTop,
    tfVerticalCenter,
    tfWordBreak,
    tfHidePrefix,
    tfNoFullWidthCharBreak,
    tfPrefixOnly,
    tfTabStop,
    tfWordEllipsis,
    tfComposited
};
using TTextFormat = TSet<TTextFormatFlag>;
UINT TextFormatToDrawTextFlags(TTextFormat format);

class TCanvas : public TPersistent {
public:
    TCanvas();
    ~TCanvas() override;

    // The device context; a canvas that has none asks CreateHandle for one.
    HDC Handle();
    void SetHandle(HDC dc);
    bool HandleAllocated() const { return dc_ != nullptr; }

    TFont* Font() { return font_.get(); }
    void SetFont(const TFont* font) { font_->Assign(font); }
    TPen* Pen() { return pen_.get(); }
    void SetPen(const TPen* pen) { pen_->Assign(pen); }
    TBrush* Brush() { return brush_.get(); }
    void SetBrush(const TBrush* brush) { brush_->Assign(brush); }
    TCopyMode CopyMode() const { return copyMode_; }
    void SetCopyMode(TCopyMode mode) { copyMode_ = mode; }
    TPoint PenPos();
    void SetPenPos(const TPoint& p) { MoveTo(p.X, p.Y); }

    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source);
    void Draw(int x, int y, TGraphic* graphic);
    void DrawFocusRect(const TRect& rect);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& rect) { Ellipse(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    void FillRect(const TRect& rect);
    void FloodFill(int x, int y, TColor color, TFillStyle style);
    void FrameRect(const TRect& rect);
    void LineTo(int x, int y);
    void MoveTo(int x, int y);
    void Polygon(const std::vector<TPoint>& points);
    void Polyline(const std::vector<TPoint>& points);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    void StretchDraw(const TRect& rect, TGraphic* graphic);
    TSize TextExtent(const AnsiString& text);
    int TextHeight(const AnsiString& text) { return TextExtent(text).cy; }
    int TextWidth(const AnsiString& text) { return TextExtent(text).cx; }
    void TextOut(int x, int y, const AnsiString& text);
    // Text at (x, y), clipped to the rectangle, the rectangle filled with the
    // brush first (unless the brush is clear).
    void TextRect(const TRect& rect, int x, int y, const AnsiString& text);
    // Text laid out in the rectangle by the format (tfCalcRect measures and
    // writes the rectangle back).
    void TextRect(TRect& rect, AnsiString& text, TTextFormat format);
    TSize TextExtentW(const WideString& text);
    void TextOutW(int x, int y, const WideString& text);
    TColor Pixel(int x, int y);
    void SetPixel(int x, int y, TColor color);
    // The visible part of the device context (the clip box).
    TRect ClipRect();
    int LockCount() const { return lockCount_; }
    void Lock() { ++lockCount_; }
    void Unlock() {
        if (lockCount_ > 0) --lockCount_;
    }
    // Re-selects the pen, brush and font into the device context.
    void Refresh();

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    virtual void Changed();
    virtual void Changing();
    virtual void CreateHandle() {}
    // Makes sure the device context exists and has the asked objects selected.
    void RequiredState(TCanvasState state);
    // Releases the selections and forgets the device context (without freeing it).
    void DeselectHandles();
    HDC RawHandle() const { return dc_; }

private:
    void CreateFont();
    void CreatePen();
    void CreateBrush();
    void FontChanged();
    void PenChanged();
    void BrushChanged();

    HDC dc_ = nullptr;
    TCanvasState state_;
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
    TCopyMode copyMode_ = SRCCOPY;
    int lockCount_ = 0;
    HGDIOBJ oldFont_ = nullptr;
    HGDIOBJ oldPen_ = nullptr;
    HGDIOBJ oldBrush_ = nullptr;
};

// ---------------------------------------------------------------------------
// Graphics and the picture format registry

QUORIN_EXCEPTION_CLASS(EInvalidGraphic, Exception);
QUORIN_EXCEPTION_CLASS(EInvalidGraphicOperation, Exception);
QUORIN_EXCEPTION_CLASS(EOutOfResources, Exception);

class TGraphic;
// A graphic class as the registry holds it: its name and a factory.
struct TGraphicClassInfo {
    const char* Name;
    TGraphic* (*Create)();
};
using TGraphicClass = const TGraphicClassInfo*;
// The class descriptor of T (one per module and class).
template <class T>
TGraphicClass GraphicClassOf(const char* name) {
    static const TGraphicClassInfo info{name, []() -> TGraphic* { return new T(); }};
    return &info;
}

class TGraphic : public TPersistent {
public:
    TGraphic() = default;

    virtual void Draw(TCanvas* canvas, const TRect& rect) = 0;
    virtual bool GetEmpty() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetWidth() const = 0;
    virtual void SetHeight(int height) = 0;
    virtual void SetWidth(int width) = 0;
    virtual bool GetTransparent() const { return transparent_; }
    virtual void SetTransparent(bool transparent);
    virtual bool Equals(TGraphic* other);
    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) = 0;
    virtual void LoadFromFile(const AnsiString& fileName);
    virtual void SaveToFile(const AnsiString& fileName);
    virtual void LoadFromClipboardFormat(uint16_t format, HANDLE data, HPALETTE palette);
    virtual void SaveToClipboardFormat(uint16_t& format, HANDLE& data, HPALETTE& palette);
    virtual void SetSize(int width, int height) {
        SetWidth(width);
        SetHeight(height);
    }
    // Stored form: what a picture holds after the class name.
    virtual void ReadData(TStream& stream) { LoadFromStream(stream); }
    virtual void WriteData(TStream& stream) { SaveToStream(stream); }
    // A new empty graphic of this class (a copy is CreateSame + Assign).
    // The default finds the class among the registered picture formats by
    // its name; EInvalidGraphic when it is not registered.
    virtual TGraphic* CreateSame() const;

    bool Empty() const { return GetEmpty(); }
    int Width() const { return GetWidth(); }
    int Height() const { return GetHeight(); }
    bool Transparent() const { return GetTransparent(); }
    bool Modified() const { return modified_; }
    void SetModified(bool modified);

    TNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    bool transparent_ = false;
    bool modified_ = false;
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };
enum TBitmapHandleType { bmDIB, bmDDB };

class TBitmapCanvas;

// A bitmap: a bottom-up DIB section of 24 or 32 bits per pixel (files of 1,
// 4, 8 or 16 bits are read into 24 bits). A new bitmap is empty (0 x 0, 24
// bits).
class TBitmap : public TGraphic {
public:
    TBitmap();
    ~TBitmap() override;
    void Assign(const TPersistent* source) override;
    TGraphic* CreateSame() const override;

    void Draw(TCanvas* canvas, const TRect& rect) override;
    bool GetEmpty() const override;
    int GetHeight() const override { return height_; }
    int GetWidth() const override { return width_; }
    void SetHeight(int height) override;
    void SetWidth(int width) override;
    void SetSize(int width, int height) override;
    void SetTransparent(bool transparent) override;
    // BMP files: BITMAPFILEHEADER, info header, palette, pixels. Bad data
    // raises EInvalidGraphic "Bitmap image is not valid".
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    // Raw-data loading from a module resource is the control set's business;
    // this reads BMP data from memory.
    void LoadFromMemory(const void* data, size_t size);

    TCanvas* Canvas();
    // The DIB section (made when missing); the bitmap keeps owning it.
    HBITMAP Handle();
    bool HandleAllocated() const { return handle_ != nullptr; }
    // Takes over a bitmap handle (owned from then on).
    void SetHandle(HBITMAP bitmap);
    // Gives up the handle: the caller owns it, the bitmap becomes empty.
    HBITMAP ReleaseHandle();
    TBitmapHandleType HandleType() const { return bmDIB; }
    void SetHandleType(TBitmapHandleType) {}
    TPixelFormat PixelFormat() const { return pixelFormat_; }
    // pf24bit or pf32bit (others are kept as pf24bit); keeps the pixels.
    void SetPixelFormat(TPixelFormat format);
    bool Monochrome() const { return false; }
    // Row y (0 the top row) of the pixel memory: 3 or 4 bytes a pixel in the
    // order blue, green, red (, alpha). ERangeError... raises EInvalidGraphic
    // "Scan line index out of range" outside the bitmap.
    void* ScanLine(int row);
    int BytesPerRow() const;
    // tmAuto: the bottom-left pixel (the canvas pixel at (0, Height - 1));
    // tmFixed: the colour set.
    TColor TransparentColor();
    void SetTransparentColor(TColor color);
    TTransparentMode TransparentMode() const { return transparentMode_; }
    void SetTransparentMode(TTransparentMode mode) {
        transparentMode_ = mode;
        Changed();
    }
    void Dormant() {}
    void FreeImage() {}
    void Mask(TColor transparentColor) {
        SetTransparentColor(transparentColor);
        SetTransparent(true);
    }

protected:
    void Changed() override;

private:
    friend class TBitmapCanvas;
    void NewImage(int width, int height, TPixelFormat format, bool keepPixels);
    void FreeCanvasDC();
    HBITMAP handle_ = nullptr;
    uint8_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    TPixelFormat pixelFormat_ = pf24bit;
    TTransparentMode transparentMode_ = tmAuto;
    TColor transparentColor_ = clDefault;
    std::unique_ptr<TBitmapCanvas> canvas_;
};

// The canvas of a bitmap: a memory device context with the bitmap selected.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}
    ~TBitmapCanvas() override;
    void FreeContext();

protected:
    void CreateHandle() override;

private:
    TBitmap* bitmap_;
    HGDIOBJ oldBitmap_ = nullptr;
};

// An icon (window and image-list icons): a handle of the window world, owned.
class TIcon : public TGraphic {
public:
    TIcon() = default;
    ~TIcon() override;
    void Assign(const TPersistent* source) override;
    TGraphic* CreateSame() const override;
    void Draw(TCanvas* canvas, const TRect& rect) override;
    bool GetEmpty() const override { return handle_ == nullptr; }
    int GetHeight() const override { return height_; }
    int GetWidth() const override { return width_; }
    void SetHeight(int height) override { height_ = height; }
    void SetWidth(int width) override { width_ = width; }
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    HICON Handle() const { return handle_; }
    void SetHandle(HICON icon);
    HICON ReleaseHandle();

private:
    HICON handle_ = nullptr;
    int width_ = 32;
    int height_ = 32;
};

// A picture holds one graphic of any registered class.
class TPicture : public TPersistent {
public:
    TPicture();
    ~TPicture() override;
    void Assign(const TPersistent* source) override;

    TGraphic* Graphic() const { return graphic_.get(); }
    // Takes a copy of the graphic (nullptr clears).
    void SetGraphic(TGraphic* graphic);
    // The graphic as a bitmap; a picture without a bitmap gets a new empty one.
    TBitmap* Bitmap();
    void SetBitmap(TBitmap* bitmap) { SetGraphic(bitmap); }
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }
    // The class is chosen by the file's extension among the registered
    // formats; an unknown one raises EInvalidGraphic
    // "Unknown picture file extension (.<ext>)".
    void LoadFromFile(const AnsiString& fileName);
    void SaveToFile(const AnsiString& fileName);

    // The registry of picture formats (per module).
    static void RegisterFileFormat(const AnsiString& extension, const AnsiString& description,
                                   TGraphicClass graphicClass);
    static void UnregisterGraphicClass(TGraphicClass graphicClass);
    // The class registered for an extension (without the dot, no case), or nullptr.
    static TGraphicClass FileFormatClass(const AnsiString& extension);
    // The class registered under a class name (for stored pictures).
    static TGraphicClass FindGraphicClass(const AnsiString& className);
    // "All (*.img;*.bmp)|*.img;*.bmp|Description (*.img)|*.img|..."
    static AnsiString GraphicFilter(TGraphicClass graphicClass = nullptr);
    // Frees the registry (module unload).
    static void FinalizeFormats();

    TNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    void GraphicChanged();
    std::unique_ptr<TGraphic> graphic_;
};
