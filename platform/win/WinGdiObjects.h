// The objects behind the GDI handles (inside qwin only).
//
// Handles are numbers handed out once (never reused, so a stale handle can
// not reach a newer object); the handle table maps them to the objects.
// A new kind of GDI object derives from GdiObjectBase and registers with its
// kind; new device-context state is added to GdiDC. Every entry point
// validates its handles through the Lookup functions.
#pragma once

#include <optional>
#include <vector>

#include "WinGdi.h"

struct HWND__;

namespace qwin_gdi {

enum class GdiKind { Region, Bitmap, Pen, Brush, Font, Palette };

// Common part of every GDI object; the handle table says which kind it is.
struct GdiObjectBase {
    virtual ~GdiObjectBase() = default;
};

// Non-overlapping rectangles in bands: sorted by top, then left; rectangles
// of one band share top and bottom; no two bands with equal spans touch.
using RectList = std::vector<TRect>;

struct GdiRegion : GdiObjectBase {
    RectList Rects;
};

// Pixels in one of the platform's layouts: 1, 4, 8 bits (a colour table), 24
// or 32 bits; rows padded to 16 bits (device-dependent bitmaps) or 32 bits
// (DIB sections), bottom row first unless TopDown. Pixel values passed in
// and out are 0xAARRGGBB (the byte order blue, green, red, alpha in memory).
struct GdiBitmap : GdiObjectBase {
    int Width = 0;
    int Height = 0;
    int Bpp = 32;
    int Stride = 0;
    bool TopDown = true;
    bool Dib = false;
    std::vector<uint8_t> Memory;
    std::vector<RGBQUAD> Colors;  // colour table for 1, 4 and 8 bits
    void* SelectedIn = nullptr;   // the memory DC that holds it (one at most)

    uint8_t* Bits() { return Memory.empty() ? nullptr : Memory.data(); }
    uint8_t* Row(int y) { return Memory.data() + static_cast<size_t>(TopDown ? y : Height - 1 - y) * Stride; }
    const uint8_t* Row(int y) const {
        return Memory.data() + static_cast<size_t>(TopDown ? y : Height - 1 - y) * Stride;
    }
    bool Mono() const { return Bpp == 1; }
    // Raw palette index for indexed formats.
    int Index(int x, int y) const;
    void SetIndex(int x, int y, int index);
    uint32_t Get(int x, int y) const;
    void Set(int x, int y, uint32_t argb);
    int NearestIndex(uint32_t argb) const;
};

// Makes the pixel store (all zero) for the format; false when too large.
bool AllocateBitmap(GdiBitmap& bitmap, int width, int height, int bpp, bool topDown, bool dib);

struct GdiPen : GdiObjectBase {
    int Style = PS_SOLID;  // PS_STYLE_MASK part
    int Width = 1;
    COLORREF Color = 0;
    bool Geometric = false;
    int EndCap = PS_ENDCAP_ROUND;
    int Join = PS_JOIN_ROUND;
    bool DcPen = false;  // the stock DC_PEN: takes the DC's pen colour
};

struct GdiBrush : GdiObjectBase {
    UINT Style = BS_SOLID;
    COLORREF Color = 0;
    int Hatch = 0;
    std::optional<GdiBitmap> Pattern;
    bool DcBrush = false;  // the stock DC_BRUSH
    bool SysColor = false;  // a system colour brush: follows the colour
    int SysIndex = 0;
};

struct GdiFont : GdiObjectBase {
    LOGFONT Log{};
};

struct GdiPalette : GdiObjectBase {
    std::vector<PALETTEENTRY> Entries;
};

// The state that SaveDC keeps.
struct DCState {
    HGDIOBJ Bitmap = nullptr;
    HGDIOBJ Pen = nullptr;
    HGDIOBJ Brush = nullptr;
    HGDIOBJ Font = nullptr;
    HGDIOBJ Palette = nullptr;
    COLORREF BkColor = 0xFFFFFF;
    COLORREF TextColor = 0;
    COLORREF DcBrushColor = 0xFFFFFF;
    COLORREF DcPenColor = 0;
    int BkMode = OPAQUE;
    int Rop2 = R2_COPYPEN;
    int StretchMode = BLACKONWHITE;
    int PolyFillMode = ALTERNATE;
    UINT TextAlign = 0;
    int CharExtra = 0;
    int GraphicsMode = GM_COMPATIBLE;
    XFORM Xform{1, 0, 0, 1, 0, 0};
    TPoint ViewportOrg;
    TPoint WindowOrg;
    TPoint BrushOrg;
    TPoint Position;
    // The application's clip region (device coordinates), or none.
    std::optional<RectList> Clip;
};

struct GdiDC {
    bool Memory = true;
    HWND__* Window = nullptr;  // window contexts
    bool WindowDC = false;     // made by GetWindowDC / DCX_WINDOW
    // Where device (0, 0) is on the surface of the selected bitmap (the
    // window's place in its top-level window's image).
    TPoint Origin;
    // The system's visible area in device coordinates: the bitmap's extent
    // for memory contexts, the visible part of the window otherwise.
    RectList Vis;
    // Screen position of device (0, 0) (window contexts).
    TPoint ScreenOrigin;
    DCState S;
    std::vector<DCState> Saved;
};

// Handle table: every live object and DC, checked on each call.
// Takes ownership of the object and answers its new handle.
HGDIOBJ RegisterObject(GdiObjectBase* object, GdiKind kind);
GdiObjectBase* LookupObject(HGDIOBJ handle, GdiKind kind);
bool LookupKind(HGDIOBJ handle, GdiKind& kind);
GdiRegion* LookupRegion(HGDIOBJ handle);
GdiBitmap* LookupBitmap(HGDIOBJ handle);
GdiPen* LookupPen(HGDIOBJ handle);
GdiBrush* LookupBrush(HGDIOBJ handle);
GdiFont* LookupFont(HGDIOBJ handle);
// Removes the handle and frees its object; false when it was not live.
bool UnregisterObject(HGDIOBJ handle);
HDC RegisterDC(GdiDC* dc);
GdiDC* LookupDC(HDC handle);
bool UnregisterDC(HDC handle);  // frees the DC
bool IsStockObject(HGDIOBJ handle);
void MarkStock(HGDIOBJ handle);

// Region arithmetic on rectangle lists (results in band form).
enum class RegionOp { And, Or, Xor, Diff };
RectList CombineRects(const RectList& a, const RectList& b, RegionOp op);
RectList RectsOf(const TRect& rect);  // one normalised rectangle, or none when empty
RectList OffsetRects(const RectList& rects, int dx, int dy);
TRect BoundsOf(const RectList& rects);
bool InRects(const RectList& rects, int32_t x, int32_t y);
int Complexity(const RectList& rects);
// Rows of pixels (each a list of [x0, x1) spans) to band form.
RectList RectsFromRows(int top, const std::vector<std::vector<std::pair<int, int>>>& rows);

// What a drawing call draws on: the bitmap, the offset from device to
// bitmap coordinates, and the effective clip (device coordinates: the
// visible area, the application's clip region and the bitmap's extent).
struct Target {
    GdiDC* Dc = nullptr;
    GdiBitmap* Bmp = nullptr;
    int Ox = 0, Oy = 0;
    RectList Clip;
    TRect ClipBox;
};
// False when the context has nothing to draw on (no bitmap, or an empty
// clip); the call then succeeds without drawing.
bool GetTarget(GdiDC* dc, Target& target);

// Logical to device coordinates.
bool HasRotation(const GdiDC* dc);
void ToDevice(const GdiDC* dc, double x, double y, double& dx, double& dy);
TPoint ToDevicePoint(const GdiDC* dc, int x, int y);
// The full logical-to-device transform as x' = a x + c y + e, y' = b x + d y + f.
XFORM DeviceTransform(const GdiDC* dc);

// Objects in effect (stock fallbacks when the selected one was deleted).
GdiPen* CurrentPen(GdiDC* dc);
GdiBrush* CurrentBrush(GdiDC* dc);
GdiFont* CurrentFont(GdiDC* dc);
GdiBitmap* CurrentBitmap(GdiDC* dc);
HGDIOBJ StockObject(int index);
void InitialiseDCState(GdiDC* dc);
void ResetVisibleToBitmap(GdiDC* dc);

// Colours: system colours resolved, then 0x00BBGGRR to 0xFFRRGGBB and back.
COLORREF Resolve(COLORREF c);
inline uint32_t ToArgb(COLORREF c) {
    c = Resolve(c);
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF ToColorRef(uint32_t argb) {
    return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}
// The brush colour at a device pixel (patterns and hatches by the brush
// origin); false where a hatch leaves the background alone (TRANSPARENT).
bool BrushPixel(GdiDC* dc, const GdiBrush* brush, int dx, int dy, uint32_t& argb);
COLORREF PenColor(GdiDC* dc, const GdiPen* pen);

// Binary raster operation (R2_*) on 24-bit colours.
uint32_t ApplyRop2(int rop2, uint32_t pen, uint32_t dst);
// Paints one device pixel with the colour by the ROP2 (clip not checked).
void PutPixel(Target& t, int dx, int dy, uint32_t argb, int rop2);
// Blends the colour with coverage 0..255 over the pixel (text).
void BlendPixel(Target& t, int dx, int dy, uint32_t argb, int coverage);

// Fills the device pixels of the list (clipped) with the brush.
void FillDeviceRects(Target& t, const RectList& rects, const GdiBrush* brush, int rop2);

// Draws through a coverage mask made by Cairo (A8, device space).
struct CoverageMask {
    TRect Box;                    // device rectangle of the mask
    std::vector<uint8_t> Alpha;   // Box.Width() x Box.Height()
};

// Writes a bitmap (or a part of it) as PNG.
bool WriteBitmapPng(const GdiBitmap& bitmap, const TRect& part, bool withAlpha, const char* path);

}  // namespace qwin_gdi
