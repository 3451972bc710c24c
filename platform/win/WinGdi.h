// Graphics device interface: regions, device contexts, drawing objects and
// drawing, in the shape of the platform's calls.
//
// Everything draws into in-memory pixels: a bitmap selected into a memory
// device context, or the backing image of a top-level window (window device
// contexts, WinUser.h). Shapes and text are rasterised through Cairo; text
// always uses DejaVu Sans (DejaVu Sans Bold for bold weights), whatever face
// a font names, so that text measures the same on every machine. Lines and
// shapes are not anti-aliased (as the platform draws them); text is.
//
// Handles are opaque values that qwin hands out once and never reuses. Every
// call checks that a handle is live: a stale or foreign handle is an error
// result, never a crash. A drawing object that is deleted while selected into
// a device context stops drawing there (the context falls back to nothing).
//
// Coordinates: logical coordinates pass through the world transform (only in
// GM_ADVANCED), then the window and viewport origins (MM_TEXT only), giving
// device coordinates. Clip regions are in device coordinates.
//
// Colours are COLORREF values 0x00BBGGRR. As a convenience for callers, a
// value with the high bit set (0x80000000 | index) is a system colour and is
// resolved through GetSysColor wherever a colour is taken; other high-byte
// flags (palette index, palette-relative) are ignored.
//
// Pixels of a 32-bit bitmap are blue, green, red, alpha bytes. Drawing on a
// 32-bit bitmap leaves the pixels it touches opaque (alpha 255); block copies
// copy all four bytes; AlphaBlend takes premultiplied source pixels.
#pragma once

#include <cstdint>

#include "ComBase.h"
#include "WinTypes.h"

struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};
using RECT = TRect;

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TPoint&) const = default;
};
using POINT = TPoint;

struct TSize {
    int32_t cx = 0;
    int32_t cy = 0;
    bool operator==(const TSize&) const = default;
};
using SIZE = TSize;

using COLORREF = uint32_t;
using UINT = uint32_t;
using INT = int32_t;

// Handle types (never dereferenced). Every GDI object handle converts to
// HGDIOBJ, as DeleteObject takes any of them.
struct HGDIOBJ__ {};
struct HRGN__ : HGDIOBJ__ {};
struct HBITMAP__ : HGDIOBJ__ {};
struct HPEN__ : HGDIOBJ__ {};
struct HBRUSH__ : HGDIOBJ__ {};
struct HFONT__ : HGDIOBJ__ {};
struct HPALETTE__ : HGDIOBJ__ {};
struct HDC__ {};
struct HICON__ {};
using HGDIOBJ = HGDIOBJ__*;
using HRGN = HRGN__*;
using HBITMAP = HBITMAP__*;
using HPEN = HPEN__*;
using HBRUSH = HBRUSH__*;
using HFONT = HFONT__*;
using HPALETTE = HPALETTE__*;
using HDC = HDC__*;
using HICON = HICON__*;
using HCURSOR = HICON;

// ---------------------------------------------------------------------------
// Colours

constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr uint8_t GetRValue(COLORREF c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GetGValue(COLORREF c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t GetBValue(COLORREF c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
// A system colour value (as the class library encodes them) to plain RGB.
QUORIN_API COLORREF ResolveColor(COLORREF color);

// ---------------------------------------------------------------------------
// Rectangles (user-side helpers; right and bottom are exclusive)

QUORIN_API bool SetRect(TRect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom);
QUORIN_API bool SetRectEmpty(TRect* rect);
QUORIN_API bool CopyRect(TRect* dest, const TRect* src);
QUORIN_API bool InflateRect(TRect* rect, int32_t dx, int32_t dy);
QUORIN_API bool OffsetRect(TRect* rect, int32_t dx, int32_t dy);
// False (and dest emptied) when the rectangles do not overlap.
QUORIN_API bool IntersectRect(TRect* dest, const TRect* a, const TRect* b);
QUORIN_API bool UnionRect(TRect* dest, const TRect* a, const TRect* b);
QUORIN_API bool SubtractRect(TRect* dest, const TRect* a, const TRect* b);
QUORIN_API bool IsRectEmpty(const TRect* rect);
QUORIN_API bool PtInRect(const TRect* rect, TPoint point);
QUORIN_API bool EqualRect(const TRect* a, const TRect* b);

// ---------------------------------------------------------------------------
// Regions

// Region complexity, the result of the region and clipping calls.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_ERROR = ERROR;

// CombineRgn modes.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// A region is a set of non-overlapping rectangles (kept in bands from top to
// bottom, each band from left to right); right and bottom edges are exclusive.
QUORIN_API HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
QUORIN_API HRGN CreateRectRgnIndirect(const TRect& rect);
// Round-cornered and elliptic regions are rasterised: each pixel row of the
// shape becomes one band.
QUORIN_API HRGN CreateRoundRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t widthEllipse,
                                   int32_t heightEllipse);
QUORIN_API HRGN CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
QUORIN_API HRGN CreateEllipticRgnIndirect(const TRect& rect);
QUORIN_API HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode);
QUORIN_API bool SetRectRgn(HRGN region, int32_t left, int32_t top, int32_t right, int32_t bottom);
// dest := src1 <mode> src2 (src2 unused for RGN_COPY); dest may be either
// source. Answers the complexity of dest, or ERROR.
QUORIN_API int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
QUORIN_API int OffsetRgn(HRGN region, int32_t dx, int32_t dy);
QUORIN_API bool EqualRgn(HRGN a, HRGN b);
QUORIN_API bool PtInRegion(HRGN region, int32_t x, int32_t y);
// Any part of the rectangle inside the region.
QUORIN_API bool RectInRegion(HRGN region, const TRect& rect);
// The bounding rectangle ((0, 0, 0, 0) for an empty region) and the complexity.
QUORIN_API int GetRgnBox(HRGN region, TRect* box);
// The rectangles of the region in band order; answers their number and
// writes at most capacity of them (rects may be nullptr to ask the number).
QUORIN_API int GetRegionRects(HRGN region, TRect* rects, int capacity);

// ---------------------------------------------------------------------------
// Objects

// GetObjectType results.
constexpr int OBJ_PEN = 1;
constexpr int OBJ_BRUSH = 2;
constexpr int OBJ_DC = 3;
constexpr int OBJ_PAL = 5;
constexpr int OBJ_FONT = 6;
constexpr int OBJ_BITMAP = 7;
constexpr int OBJ_REGION = 8;
constexpr int OBJ_MEMDC = 10;

// Stock objects (never freed; DeleteObject on them does nothing).
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_PALETTE = 15;
constexpr int DEFAULT_GUI_FONT = 17;
constexpr int DC_BRUSH = 18;
constexpr int DC_PEN = 19;

QUORIN_API HGDIOBJ GetStockObject(int index);
// Frees a GDI object; false for a handle that is not live.
QUORIN_API bool DeleteObject(HGDIOBJ object);
QUORIN_API int GetObjectType(HGDIOBJ object);
// Copies the object's description (BITMAP or DIBSECTION, LOGPEN, LOGBRUSH,
// LOGFONT) into buffer; answers the bytes written, or with buffer nullptr
// the size needed; 0 on error.
QUORIN_API int GetObject(HGDIOBJ object, int size, void* buffer);

// Pens.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
constexpr int PS_USERSTYLE = 7;
constexpr int PS_ALTERNATE = 8;
constexpr int PS_STYLE_MASK = 0x0000000F;
constexpr int PS_ENDCAP_ROUND = 0x00000000;
constexpr int PS_ENDCAP_SQUARE = 0x00000100;
constexpr int PS_ENDCAP_FLAT = 0x00000200;
constexpr int PS_JOIN_ROUND = 0x00000000;
constexpr int PS_JOIN_BEVEL = 0x00001000;
constexpr int PS_JOIN_MITER = 0x00002000;
constexpr int PS_COSMETIC = 0x00000000;
constexpr int PS_GEOMETRIC = 0x00010000;

struct LOGPEN {
    UINT lopnStyle;
    TPoint lopnWidth;  // X is the width
    COLORREF lopnColor;
};

// Brushes.
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;
constexpr UINT BS_DIBPATTERN = 5;

constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    uintptr_t lbHatch;  // hatch style, or the HBITMAP of a pattern brush
};

QUORIN_API HPEN CreatePen(int style, int width, COLORREF color);
QUORIN_API HPEN CreatePenIndirect(const LOGPEN& pen);
QUORIN_API HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH& brush, DWORD styleCount,
                             const DWORD* styles);
QUORIN_API HBRUSH CreateSolidBrush(COLORREF color);
QUORIN_API HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// The bitmap is copied. A monochrome pattern draws its 0 bits in the text
// colour and its 1 bits in the background colour of the context it fills.
QUORIN_API HBRUSH CreatePatternBrush(HBITMAP bitmap);
QUORIN_API HBRUSH CreateBrushIndirect(const LOGBRUSH& brush);

// Fonts.
constexpr int LF_FACESIZE = 32;
constexpr int FW_DONTCARE = 0;
constexpr int FW_THIN = 100;
constexpr int FW_LIGHT = 300;
constexpr int FW_NORMAL = 400;
constexpr int FW_MEDIUM = 500;
constexpr int FW_SEMIBOLD = 600;
constexpr int FW_BOLD = 700;
constexpr int FW_HEAVY = 900;
constexpr uint8_t ANSI_CHARSET = 0;
constexpr uint8_t DEFAULT_CHARSET = 1;
constexpr uint8_t SYMBOL_CHARSET = 2;
constexpr uint8_t OEM_CHARSET = 255;
constexpr uint8_t OUT_DEFAULT_PRECIS = 0;
constexpr uint8_t OUT_TT_PRECIS = 4;
constexpr uint8_t CLIP_DEFAULT_PRECIS = 0;
constexpr uint8_t DEFAULT_QUALITY = 0;
constexpr uint8_t NONANTIALIASED_QUALITY = 3;
constexpr uint8_t ANTIALIASED_QUALITY = 4;
constexpr uint8_t CLEARTYPE_QUALITY = 5;
constexpr uint8_t DEFAULT_PITCH = 0;
constexpr uint8_t FIXED_PITCH = 1;
constexpr uint8_t VARIABLE_PITCH = 2;
constexpr uint8_t FF_DONTCARE = 0x00;
constexpr uint8_t FF_ROMAN = 0x10;
constexpr uint8_t FF_SWISS = 0x20;
constexpr uint8_t FF_MODERN = 0x30;

// The platform's 8-bit font description (60 bytes).
struct LOGFONT {
    LONG lfHeight;  // < 0: character (em) height in pixels; > 0: cell height; 0: default
    LONG lfWidth;
    LONG lfEscapement;  // tenths of a degree, anticlockwise
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};
using LOGFONTA = LOGFONT;

QUORIN_API HFONT CreateFontIndirect(const LOGFONT& font);
QUORIN_API HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                            DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                            DWORD quality, DWORD pitchAndFamily, const char* faceName);

// Palettes: accepted and selected, never used to map colours (every surface
// holds true colours).
struct PALETTEENTRY {
    BYTE peRed, peGreen, peBlue, peFlags;
};
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
QUORIN_API HPALETTE CreatePalette(const LOGPALETTE* palette);
QUORIN_API HPALETTE CreateHalftonePalette(HDC dc);
QUORIN_API HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool forceBackground);
QUORIN_API UINT RealizePalette(HDC dc);
QUORIN_API UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);

// Bitmaps.
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;
constexpr DWORD CBM_INIT = 4;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;  // the pixels of a DIB section, else nullptr
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // > 0: bottom row first; < 0: top row first
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD {
    BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];  // the colour table follows the header (1, 4 and 8 bits)
};

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType;  // "BM"
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)

// A device-dependent bitmap: 1 bit per pixel (planes x bits = 1) or 32 bits.
// bits (may be nullptr) are rows of the platform's layout, top row first,
// each padded to 16 bits.
QUORIN_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
QUORIN_API HBITMAP CreateBitmapIndirect(const BITMAP& bitmap);
// A bitmap like the one selected in dc: a memory context holding its
// initial 1 x 1 monochrome bitmap gives a monochrome bitmap; every other
// context (screen, window, memory with a colour bitmap) a 32-bit one.
QUORIN_API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A bitmap whose pixel memory the caller addresses directly (*bits). 1, 4, 8,
// 24 and 32 bits per pixel; rows padded to 32 bits; bottom row first unless
// the height is negative. The memory lives as long as the bitmap.
QUORIN_API HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                    DWORD offset);
QUORIN_API HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                                  const BITMAPINFO* info, UINT usage);
// Rows of the bitmap in the format info asks for (1, 4, 8, 24 or 32 bits);
// with bits nullptr only fills in info's header (size and image size).
// Answers the number of rows copied.
QUORIN_API int GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info,
                         UINT usage);
QUORIN_API int SetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT scanLines, const void* bits,
                         const BITMAPINFO* info, UINT usage);
QUORIN_API LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits);
QUORIN_API LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);
QUORIN_API bool GetBitmapDimensionEx(HBITMAP bitmap, TSize* size);

// ---------------------------------------------------------------------------
// Device contexts

// A memory device context (the argument may be nullptr or any live DC). It
// starts with a 1 x 1 monochrome bitmap selected.
QUORIN_API HDC CreateCompatibleDC(HDC dc);
QUORIN_API bool DeleteDC(HDC dc);
// Selects a pen, brush, font or bitmap and answers the previous one; a
// region becomes the clip region (answers its complexity cast to HGDIOBJ).
// A bitmap can be selected into one memory context at a time.
QUORIN_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
QUORIN_API HGDIOBJ GetCurrentObject(HDC dc, UINT type);
// Saves the whole state (objects, colours, modes, origins, transform, clip
// region); answers the save level (>= 1) or 0. RestoreDC takes a level, or
// a negative count back from the newest.
QUORIN_API int SaveDC(HDC dc);
QUORIN_API bool RestoreDC(HDC dc, int savedDC);

constexpr int DRIVERVERSION = 0;
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int SHADEBLENDCAPS = 120;
constexpr int DT_RASDISPLAY = 1;
constexpr int RC_BITBLT = 1;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_PALETTE = 0x0100;
constexpr int SB_CONST_ALPHA = 1;
constexpr int SB_PIXEL_ALPHA = 2;
constexpr int SB_GRAD_RECT = 0x10;
// 96 pixels per inch, 32 bits per pixel, the screen's size for HORZRES/VERTRES.
QUORIN_API int GetDeviceCaps(HDC dc, int index);

// Origins and transforms.
constexpr int MM_TEXT = 1;
constexpr int GM_COMPATIBLE = 1;
constexpr int GM_ADVANCED = 2;
constexpr DWORD MWT_IDENTITY = 1;
constexpr DWORD MWT_LEFTMULTIPLY = 2;
constexpr DWORD MWT_RIGHTMULTIPLY = 3;

// x' = x * eM11 + y * eM21 + eDx; y' = x * eM12 + y * eM22 + eDy.
struct XFORM {
    float eM11, eM12, eM21, eM22, eDx, eDy;
};

QUORIN_API int SetMapMode(HDC dc, int mode);
QUORIN_API int GetMapMode(HDC dc);
QUORIN_API bool SetViewportOrgEx(HDC dc, int x, int y, TPoint* previous);
QUORIN_API bool GetViewportOrgEx(HDC dc, TPoint* origin);
QUORIN_API bool OffsetViewportOrgEx(HDC dc, int dx, int dy, TPoint* previous);
QUORIN_API bool SetWindowOrgEx(HDC dc, int x, int y, TPoint* previous);
QUORIN_API bool GetWindowOrgEx(HDC dc, TPoint* origin);
QUORIN_API bool OffsetWindowOrgEx(HDC dc, int dx, int dy, TPoint* previous);
// The device origin of a window context in screen coordinates; (0, 0) for
// memory contexts.
QUORIN_API bool GetDCOrgEx(HDC dc, TPoint* origin);
QUORIN_API int SetGraphicsMode(HDC dc, int mode);
QUORIN_API int GetGraphicsMode(HDC dc);
// Only in GM_ADVANCED.
QUORIN_API bool SetWorldTransform(HDC dc, const XFORM* xform);
QUORIN_API bool GetWorldTransform(HDC dc, XFORM* xform);
QUORIN_API bool ModifyWorldTransform(HDC dc, const XFORM* xform, DWORD mode);
QUORIN_API bool LPtoDP(HDC dc, TPoint* points, int count);
QUORIN_API bool DPtoLP(HDC dc, TPoint* points, int count);
QUORIN_API bool SetBrushOrgEx(HDC dc, int x, int y, TPoint* previous);
QUORIN_API bool GetBrushOrgEx(HDC dc, TPoint* origin);

// Attributes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr int STRETCH_ANDSCANS = BLACKONWHITE;
constexpr int STRETCH_ORSCANS = WHITEONBLACK;
constexpr int STRETCH_DELETESCANS = COLORONCOLOR;
constexpr int STRETCH_HALFTONE = HALFTONE;

constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT TA_RTLREADING = 256;

QUORIN_API COLORREF SetBkColor(HDC dc, COLORREF color);  // answers the previous, or CLR_INVALID
QUORIN_API COLORREF GetBkColor(HDC dc);
QUORIN_API COLORREF SetTextColor(HDC dc, COLORREF color);
QUORIN_API COLORREF GetTextColor(HDC dc);
QUORIN_API int SetBkMode(HDC dc, int mode);  // answers the previous, or 0
QUORIN_API int GetBkMode(HDC dc);
QUORIN_API int SetROP2(HDC dc, int mode);
QUORIN_API int GetROP2(HDC dc);
QUORIN_API int SetStretchBltMode(HDC dc, int mode);
QUORIN_API int GetStretchBltMode(HDC dc);
QUORIN_API int SetPolyFillMode(HDC dc, int mode);
QUORIN_API int GetPolyFillMode(HDC dc);
QUORIN_API UINT SetTextAlign(HDC dc, UINT align);
QUORIN_API UINT GetTextAlign(HDC dc);
QUORIN_API int SetTextCharacterExtra(HDC dc, int extra);
QUORIN_API int GetTextCharacterExtra(HDC dc);
QUORIN_API COLORREF SetDCBrushColor(HDC dc, COLORREF color);
QUORIN_API COLORREF SetDCPenColor(HDC dc, COLORREF color);
QUORIN_API COLORREF GetNearestColor(HDC dc, COLORREF color);
QUORIN_API bool GdiFlush();

// ---------------------------------------------------------------------------
// Clipping

// Copies the DC's clip region into region: 1 when it has one, 0 when it has
// none (region unchanged), -1 on error.
QUORIN_API int GetClipRgn(HDC dc, HRGN region);
// The DC's clip region becomes a copy of region; nullptr removes clipping.
QUORIN_API int SelectClipRgn(HDC dc, HRGN region);
// clip := clip <mode> region (RGN_COPY with nullptr removes clipping), where
// a DC without a clip region starts from its whole visible area.
QUORIN_API int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
// clip := clip - rectangle / clip := clip AND rectangle (logical coordinates),
// where a DC without a clip region starts from its whole visible area.
QUORIN_API int ExcludeClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
QUORIN_API int IntersectClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
QUORIN_API int OffsetClipRgn(HDC dc, int32_t dx, int32_t dy);
// The bounding rectangle (logical coordinates) of what is visible: clip
// region, the window's visible area or the selected bitmap.
QUORIN_API int GetClipBox(HDC dc, TRect* box);
// Whether a point would be painted: on the surface and inside the clip region.
QUORIN_API bool PtVisible(HDC dc, int32_t x, int32_t y);
QUORIN_API bool RectVisible(HDC dc, const TRect* rect);

// ---------------------------------------------------------------------------
// Drawing

QUORIN_API COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside the visible area
QUORIN_API COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
QUORIN_API bool SetPixelV(HDC dc, int x, int y, COLORREF color);

// Lines with the selected pen; LineTo leaves out its end point.
QUORIN_API bool MoveToEx(HDC dc, int x, int y, TPoint* previous);
QUORIN_API bool GetCurrentPositionEx(HDC dc, TPoint* position);
QUORIN_API bool LineTo(HDC dc, int x, int y);
QUORIN_API bool Polyline(HDC dc, const TPoint* points, int count);
QUORIN_API bool PolyPolyline(HDC dc, const TPoint* points, const DWORD* counts, DWORD polylines);
// Shapes: outline with the pen, inside with the brush. The rectangle
// (left, top, right, bottom) excludes its right and bottom edges.
QUORIN_API bool Rectangle(HDC dc, int left, int top, int right, int bottom);
QUORIN_API bool RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
QUORIN_API bool Ellipse(HDC dc, int left, int top, int right, int bottom);
QUORIN_API bool Polygon(HDC dc, const TPoint* points, int count);
QUORIN_API bool PolyPolygon(HDC dc, const TPoint* points, const int* counts, int polygons);
// Arcs run anticlockwise from the radial through the start point to the
// radial through the end point.
QUORIN_API bool Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
QUORIN_API bool Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
QUORIN_API bool Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);

// Rectangle fills (user-side): the brush may be a handle, or a system
// colour index + 1 cast to HBRUSH (as the platform allows).
QUORIN_API int FillRect(HDC dc, const TRect* rect, HBRUSH brush);
QUORIN_API int FrameRect(HDC dc, const TRect* rect, HBRUSH brush);
QUORIN_API bool InvertRect(HDC dc, const TRect* rect);
QUORIN_API bool FillRgn(HDC dc, HRGN region, HBRUSH brush);
QUORIN_API bool FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
QUORIN_API bool PaintRgn(HDC dc, HRGN region);
QUORIN_API bool InvertRgn(HDC dc, HRGN region);

// Raster operations (ternary codes: pattern P, source S, destination D).
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
constexpr DWORD NOMIRRORBITMAP = 0x80000000;
// MaskBlt: the foreground operation (where the mask is 1) in the low three
// bytes' high byte, the background operation (mask 0) in the top byte.
constexpr DWORD MAKEROP4(DWORD fore, DWORD back) { return ((back << 8) & 0xFF000000) | fore; }

// Block copies. Any ternary raster operation; a monochrome source becomes
// text colour (0 bits) and background colour (1 bits) of the destination; a
// colour source copied into a monochrome destination gives 1 where it has
// the source context's background colour. A world transform of the
// destination (GM_ADVANCED) turns, scales and mirrors the copy.
QUORIN_API bool BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
// Negative widths or heights mirror. HALFTONE averages the source pixels
// that fall on each destination pixel; the other modes take the nearest.
QUORIN_API bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                           int widthSrc, int heightSrc, DWORD rop);
QUORIN_API bool PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// mask: a monochrome bitmap; where its bit is 1 the foreground operation of
// rop applies, else the background one. Without a mask: BitBlt with the
// foreground operation.
QUORIN_API bool MaskBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, HBITMAP mask,
                        int xMask, int yMask, DWORD rop);
QUORIN_API int StretchDIBits(HDC dc, int x, int y, int width, int height, int xSrc, int ySrc, int widthSrc,
                             int heightSrc, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
QUORIN_API int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int xSrc, int ySrc,
                                 UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                                 UINT usage);

// Blending, colour keys and gradients. These are bound by name by callers
// that look them up at run time, so they have the plain C names.
constexpr BYTE AC_SRC_OVER = 0x00;
constexpr BYTE AC_SRC_ALPHA = 0x01;

struct BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
};

using COLOR16 = uint16_t;
struct TRIVERTEX {
    LONG x;
    LONG y;
    COLOR16 Red;  // channels in the high byte
    COLOR16 Green;
    COLOR16 Blue;
    COLOR16 Alpha;
};
struct GRADIENT_RECT {
    ULONG UpperLeft;
    ULONG LowerRight;
};
struct GRADIENT_TRIANGLE {
    ULONG Vertex1;
    ULONG Vertex2;
    ULONG Vertex3;
};
constexpr ULONG GRADIENT_FILL_RECT_H = 0;
constexpr ULONG GRADIENT_FILL_RECT_V = 1;
constexpr ULONG GRADIENT_FILL_TRIANGLE = 2;

// Source over: with AC_SRC_ALPHA the source is premultiplied and each
// channel is src * k + dst * (1 - srcAlpha * k), k = constant alpha / 255;
// without it every source pixel has the constant alpha. Stretches like
// StretchBlt (the source is scaled to the destination rectangle).
QUORIN_EXPORT bool AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                              int widthSrc, int heightSrc, BLENDFUNCTION blend);
// A stretched copy in which source pixels of the key colour (red, green and
// blue equal) leave the destination unchanged.
QUORIN_EXPORT bool TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                                  int widthSrc, int heightSrc, UINT keyColor);
// Rectangles: the colour runs linearly from the upper-left vertex's to the
// lower-right vertex's across the rectangle (first column/row exactly the
// first, last exactly the second). Triangles: interpolated between the
// three vertices. mesh points at GRADIENT_RECT or GRADIENT_TRIANGLE items.
QUORIN_EXPORT bool GradientFill(HDC dc, const TRIVERTEX* vertices, ULONG vertexCount, const void* mesh,
                                ULONG meshCount, ULONG mode);

// ---------------------------------------------------------------------------
// Text (every font renders in DejaVu Sans; see the top of this file)

struct TEXTMETRIC {
    LONG tmHeight;  // ascent + descent
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;  // tmHeight - the em height
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
using TEXTMETRICA = TEXTMETRIC;
constexpr BYTE TMPF_FIXED_PITCH = 0x01;  // set means variable pitch
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;

struct ABC {
    int abcA;
    UINT abcB;
    int abcC;
};

QUORIN_API bool GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
QUORIN_API int GetTextFace(HDC dc, int size, char* faceName);
// Width: the sum of the characters' advances (whole pixels) plus the
// character extra; height: tmHeight. count -1: up to the terminating zero.
QUORIN_API bool GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, TSize* size);
QUORIN_API bool GetTextExtentPoint32A(HDC dc, const char* text, int count, TSize* size);
// Fits as many characters as possible into maxExtent (when fit is given)
// and writes the cumulative widths of the characters (when dx is given).
QUORIN_API bool GetTextExtentExPointW(HDC dc, const char16_t* text, int count, int maxExtent, int* fit, int* dx,
                                      TSize* size);
QUORIN_API bool GetTextExtentExPointA(HDC dc, const char* text, int count, int maxExtent, int* fit, int* dx,
                                      TSize* size);
QUORIN_API bool GetCharWidth32W(HDC dc, UINT first, UINT last, int* widths);
QUORIN_API bool GetCharWidth32A(HDC dc, UINT first, UINT last, int* widths);
QUORIN_API bool GetCharABCWidthsW(HDC dc, UINT first, UINT last, ABC* widths);
QUORIN_API bool GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC* widths);

constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
constexpr UINT ETO_GLYPH_INDEX = 0x0010;
constexpr UINT ETO_RTLREADING = 0x0080;
constexpr UINT ETO_IGNORELANGUAGE = 0x1000;

// Text at (x, y) by the text alignment; in OPAQUE mode the text's cell is
// filled with the background colour first. ETO_OPAQUE fills rect with the
// background colour, ETO_CLIPPED clips to rect. dx (optional) gives each
// character's advance.
QUORIN_API bool ExtTextOutW(HDC dc, int x, int y, UINT options, const TRect* rect, const char16_t* text, UINT count,
                            const int* dx);
QUORIN_API bool ExtTextOutA(HDC dc, int x, int y, UINT options, const TRect* rect, const char* text, UINT count,
                            const int* dx);
QUORIN_API bool TextOutW(HDC dc, int x, int y, const char16_t* text, int count);
QUORIN_API bool TextOutA(HDC dc, int x, int y, const char* text, int count);

constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_TABSTOP = 0x00000080;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_EXTERNALLEADING = 0x00000200;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_INTERNAL = 0x00001000;
constexpr UINT DT_EDITCONTROL = 0x00002000;
constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
constexpr UINT DT_MODIFYSTRING = 0x00010000;
constexpr UINT DT_RTLREADING = 0x00020000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
constexpr UINT DT_NOFULLWIDTHCHARBREAK = 0x00080000;
constexpr UINT DT_HIDEPREFIX = 0x00100000;
constexpr UINT DT_PREFIXONLY = 0x00200000;

// Formatted text in a rectangle: alignment, line breaks at CR/LF (unless
// DT_SINGLELINE), word wrapping, "&" prefixes (the next character is
// underlined, "&&" is one "&"), the three ellipsis modes, tabs, and
// DT_CALCRECT (measures only: right and bottom of rect are set). The text
// is drawn in the text colour, over the background colour in OPAQUE mode,
// and clipped to rect unless DT_NOCLIP. Answers the height of the text
// (0 on error). DT_MODIFYSTRING is not supported (the text is const).
QUORIN_API int DrawTextW(HDC dc, const char16_t* text, int count, TRect* rect, UINT format);
QUORIN_API int DrawTextA(HDC dc, const char* text, int count, TRect* rect, UINT format);

// ---------------------------------------------------------------------------
// Frames, edges and controls drawn in the system colours

constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT BDR_OUTER = 0x0003;
constexpr UINT BDR_INNER = 0x000C;
constexpr UINT BDR_RAISED = 0x0005;
constexpr UINT BDR_SUNKEN = 0x000A;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;

constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr UINT BF_TOPRIGHT = BF_TOP | BF_RIGHT;
constexpr UINT BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT;
constexpr UINT BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_DIAGONAL = 0x0010;
constexpr UINT BF_MIDDLE = 0x0800;
constexpr UINT BF_SOFT = 0x1000;
constexpr UINT BF_ADJUST = 0x2000;
constexpr UINT BF_FLAT = 0x4000;
constexpr UINT BF_MONO = 0x8000;

// Draws one or two pixel rings of the 3-D look (outer ring first); with
// BF_ADJUST the rectangle is shrunk by what was drawn.
QUORIN_API bool DrawEdge(HDC dc, TRect* rect, UINT edge, UINT flags);

constexpr UINT DFC_CAPTION = 1;
constexpr UINT DFC_MENU = 2;
constexpr UINT DFC_SCROLL = 3;
constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFC_POPUPMENU = 5;

constexpr UINT DFCS_CAPTIONCLOSE = 0x0000;
constexpr UINT DFCS_CAPTIONMIN = 0x0001;
constexpr UINT DFCS_CAPTIONMAX = 0x0002;
constexpr UINT DFCS_CAPTIONRESTORE = 0x0003;
constexpr UINT DFCS_CAPTIONHELP = 0x0004;
constexpr UINT DFCS_MENUARROW = 0x0000;
constexpr UINT DFCS_MENUCHECK = 0x0001;
constexpr UINT DFCS_MENUBULLET = 0x0002;
constexpr UINT DFCS_SCROLLUP = 0x0000;
constexpr UINT DFCS_SCROLLDOWN = 0x0001;
constexpr UINT DFCS_SCROLLLEFT = 0x0002;
constexpr UINT DFCS_SCROLLRIGHT = 0x0003;
constexpr UINT DFCS_SCROLLCOMBOBOX = 0x0005;
constexpr UINT DFCS_SCROLLSIZEGRIP = 0x0008;
constexpr UINT DFCS_BUTTONCHECK = 0x0000;
constexpr UINT DFCS_BUTTONRADIOIMAGE = 0x0001;
constexpr UINT DFCS_BUTTONRADIOMASK = 0x0002;
constexpr UINT DFCS_BUTTONRADIO = 0x0004;
constexpr UINT DFCS_BUTTON3STATE = 0x0008;
constexpr UINT DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_INACTIVE = 0x0100;
constexpr UINT DFCS_PUSHED = 0x0200;
constexpr UINT DFCS_CHECKED = 0x0400;
constexpr UINT DFCS_TRANSPARENT = 0x0800;
constexpr UINT DFCS_HOT = 0x1000;
constexpr UINT DFCS_ADJUSTRECT = 0x2000;
constexpr UINT DFCS_FLAT = 0x4000;
constexpr UINT DFCS_MONO = 0x8000;

// The classic look of caption buttons, scroll arrows, check boxes, radio
// buttons and push buttons. Check boxes and radio buttons are 13 x 13,
// centred in the rectangle.
QUORIN_API bool DrawFrameControl(HDC dc, TRect* rect, UINT type, UINT state);
// A dotted rectangle drawn by inverting (drawing it twice removes it).
QUORIN_API bool DrawFocusRect(HDC dc, const TRect* rect);

// Icons: a colour bitmap and a monochrome mask (1: transparent, unless the
// colour bitmap is 32-bit with alpha, which is then blended).
struct ICONINFO {
    bool fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};
constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_COMPAT = 0x0004;
constexpr UINT DI_DEFAULTSIZE = 0x0008;
// The bitmaps are copied.
QUORIN_API HICON CreateIconIndirect(const ICONINFO* info);
QUORIN_API HICON CopyIcon(HICON icon);
QUORIN_API bool DestroyIcon(HICON icon);
// Copies of the icon's bitmaps (the caller deletes them).
QUORIN_API bool GetIconInfo(HICON icon, ICONINFO* info);
QUORIN_API bool DrawIcon(HDC dc, int x, int y, HICON icon);
QUORIN_API bool DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flickerFree,
                           UINT flags);

// Standard bitmaps of the system (LoadBitmap with no module).
constexpr uintptr_t OBM_CHECKBOXES = 32759;
constexpr uintptr_t OBM_CHECK = 32760;
constexpr uintptr_t OBM_COMBO = 32738;
// Only the system's own bitmaps (a null module and OBM_CHECKBOXES: 4 x 3
// cells of 13 x 13, rows unchecked/checked/pushed... as the classic look
// draws them, or OBM_CHECK, OBM_COMBO); module resources are not loaded
// here. name is an integer identifier cast to a pointer.
QUORIN_API HBITMAP LoadBitmap(void* module, const char* name);
