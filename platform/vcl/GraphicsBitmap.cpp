// Graphics: the graphic base, bitmaps (BMP files), icons and pictures with
// the registry of picture formats.
#include <algorithm>
#include <cstring>

#include "Graphics.h"

// ---------------------------------------------------------------------------
// TGraphic

void TGraphic::SetTransparent(bool transparent) {
    // Setting the same value again returns early, so OnChange fires on a real switch and not on a
    // repeat.
    if (transparent == transparent_) return;
    transparent_ = transparent;
    Changed();
}

// Compares by content: both graphics are written to memory streams and the bytes compared. The
// class names must match exactly, so a derived class never equals its base. Two empty graphics of
// one class count as equal and are settled before anything is saved. The sizes are compared first,
// which keeps memcmp inside both buffers.
bool TGraphic::Equals(TGraphic* other) {
    if (!other) return false;
    if (other->ClassName() != ClassName()) return false;
    if (Empty() || other->Empty()) return Empty() && other->Empty();
    TMemoryStream a, b;
    SaveToStream(a);
    other->SaveToStream(b);
    return a.Size() == b.Size() && std::memcmp(a.Memory(), b.Memory(), static_cast<size_t>(a.Size())) == 0;
}

void TGraphic::LoadFromFile(const AnsiString& fileName) {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

void TGraphic::SaveToFile(const AnsiString& fileName) {
    TFileStream stream(fileName, fmCreate);
    SaveToStream(stream);
}

void TGraphic::LoadFromClipboardFormat(uint16_t, HANDLE, HPALETTE) {
    throw EInvalidGraphicOperation("Unsupported clipboard format");
}

void TGraphic::SaveToClipboardFormat(uint16_t&, HANDLE&, HPALETTE&) {
    throw EInvalidGraphicOperation("Unsupported clipboard format");
}

// Setting true goes through Changed and therefore notifies OnChange; clearing the flag is silent.
void TGraphic::SetModified(bool modified) {
    if (modified)
        Changed();
    else
        modified_ = false;
}

void TGraphic::Changed() {
    // The flag is set before the handler runs, so a handler that looks at it already sees the
    // graphic as modified.
    modified_ = true;
    if (OnChange) OnChange(this);
}

// Finds the class by the run-time ClassName in the picture format registry, so a derived graphic
// must be registered with TPicture before it can be duplicated. The caller owns the new, still
// empty object.
TGraphic* TGraphic::CreateSame() const {
    TGraphicClass cls = TPicture::FindGraphicClass(ClassName());
    if (!cls) throw EInvalidGraphic("Cannot create a " + ClassName() + ": the class is not registered");
    return cls->Create();
}

// ---------------------------------------------------------------------------
// TBitmap

namespace {
constexpr int kMaxBitmapSide = 32768;

// Bytes in one row, rounded up to a multiple of four as DIB rows require. A width of 5 at 24 bits
// is 120 bits; (120 + 31) / 32 gives 4 whole words, so 16 bytes: 15 of pixels and 1 of padding.
int RowBytes(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

// Builds the value byte by byte, so the little-endian file fields can be read at unaligned
// addresses.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

[[noreturn]] void BadBitmap() { throw EInvalidGraphic("Bitmap image is not valid"); }

// A channel from a bit field mask, scaled to 8 bits.
uint8_t FromMask(uint32_t value, uint32_t mask) {
    // An absent channel reads as 0; the early return also keeps the loop below from running
    // forever on a mask with no set bit.
    if (!mask) return 0;
    int shift = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    // The mask has been shifted down by now, so it is also the largest channel value. For 0x7C00
    // the shift is 10 and the mask 31: a channel of 31 gives 255, and 16 gives (4080 + 15) / 31 =
    // 132. Adding mask / 2 rounds to the nearest value.
    uint32_t v = (value >> shift) & mask;
    return static_cast<uint8_t>(mask == 0xFF ? v : (v * 255 + mask / 2) / mask);
}
}  // namespace

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
    // The canvas goes first because its context may still have the bitmap selected, and GDI does
    // not delete a bitmap that is selected into a context.
    canvas_.reset();
    if (handle_) DeleteObject(handle_);
}

TGraphic* TBitmap::CreateSame() const {
    // A plain bitmap is made directly, so copying one works even when its class has been removed
    // from the registry. Derived classes take the registry route.
    if (ClassName() == "TBitmap") return new TBitmap();
    return TGraphic::CreateSame();
}

void TBitmap::FreeCanvasDC() {
    if (canvas_) canvas_->FreeContext();
}

// Every change of size or format comes through here, except when SetHandle adopts a section or
// ReleaseHandle gives one away. It replaces the section and the fields describing it, but does not
// call Changed; that is left to the callers. The new section is complete before the old one is
// freed, so an exception leaves the bitmap with its old image.
void TBitmap::NewImage(int width, int height, TPixelFormat format, bool keepPixels) {
    if (width < 0 || height < 0 || width > kMaxBitmapSide || height > kMaxBitmapSide)
        throw EInvalidGraphic("Invalid bitmap size");
    // Two layouts are stored: 32 bits for pf32bit and 24 bits for whatever else is asked.
    int bits = format == pf32bit ? 32 : 24;
    HBITMAP newHandle = nullptr;
    uint8_t* newBits = nullptr;
    // With either side 0 there is no section, yet the sizes are still stored at the end. That lets
    // a bitmap be sized in two steps: Width = 10 on an empty bitmap keeps 10 x 0, and Height = 5
    // then creates 10 x 5.
    if (width > 0 && height > 0) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A positive height makes the section bottom-up: the top row lies last in memory.
        // ScanLine, SaveToStream and the copy loop below rely on this order.
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = static_cast<WORD>(bits);
        info.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        newHandle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        if (!newHandle || !p) throw EOutOfResources("Out of system resources");
        newBits = static_cast<uint8_t*>(p);
        // New bitmaps are white, as the original's are.
        std::memset(newBits, 0xFF, static_cast<size_t>(RowBytes(width, bits)) * static_cast<size_t>(height));
        if (keepPixels && bits_) {
            // Keep the old pixels anchored at the top-left corner.
            int oldBytes = pixelFormat_ == pf32bit ? 4 : 3;
            int newBytes = bits / 8;
            int oldStride = RowBytes(width_, oldBytes * 8);
            int newStride = RowBytes(width, bits);
            int w = std::min(width, width_), h = std::min(height, height_);
            // Rows are counted from the top and turned into memory rows separately for each image.
            // Growing from 4 to 6 rows, top row 0 moves from memory row 3 to memory row 5, and the
            // two added rows at the bottom stay white.
            for (int y = 0; y < h; ++y) {
                const uint8_t* src = bits_ + static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(oldStride);
                uint8_t* dst = newBits + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(newStride);
                for (int x = 0; x < w; ++x) {
                    std::memcpy(dst + x * newBytes, src + x * oldBytes, 3);
                    // The three colour bytes sit at the same place in both layouts, so just the
                    // fourth needs care: it is carried over from a 32-bit source and set to 0xFF
                    // when the source had none.
                    if (newBytes == 4) dst[x * 4 + 3] = oldBytes == 4 ? src[x * 4 + 3] : 0xFF;
                }
            }
        }
    }
    // The canvas must let go of the old section before it can be deleted. The canvas object itself
    // survives and selects the new section on its next use.
    FreeCanvasDC();
    if (handle_) DeleteObject(handle_);
    handle_ = newHandle;
    bits_ = newBits;
    width_ = width;
    height_ = height;
    pixelFormat_ = bits == 32 ? pf32bit : pf24bit;
}

// A null source empties the bitmap but keeps its pixel format. Another bitmap is copied pixel for
// pixel, including its transparency settings.
void TBitmap::Assign(const TPersistent* source) {
    if (!source) {
        NewImage(0, 0, pixelFormat_, false);
        Changed();
        return;
    }
    if (auto* b = dynamic_cast<const TBitmap*>(source)) {
        if (b == this) return;
        // Taking the source's size and format gives both sections the same row length, which is
        // what allows the pixels to be copied as a single block.
        NewImage(b->width_, b->height_, b->pixelFormat_, false);
        if (bits_ && b->bits_)
            std::memcpy(bits_, b->bits_, static_cast<size_t>(BytesPerRow()) * static_cast<size_t>(height_));
        transparentMode_ = b->transparentMode_;
        transparentColor_ = b->transparentColor_;
        // This call notifies OnChange by itself when the flag differs, so one Assign can fire the
        // handler twice.
        TGraphic::SetTransparent(b->GetTransparent());
        Changed();
        return;
    }
    if (auto* g = dynamic_cast<const TGraphic*>(source)) {
        // Any other graphic: drawn onto a white bitmap of its size.
        auto* graphic = const_cast<TGraphic*>(g);
        NewImage(graphic->Width(), graphic->Height(), pf24bit, false);
        // With a zero-sized source there is no section to draw on, so the drawing is skipped and
        // the bitmap stays empty.
        if (!Empty()) Canvas()->Draw(0, 0, graphic);
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

bool TBitmap::GetEmpty() const { return !handle_ || width_ == 0 || height_ == 0; }

void TBitmap::SetWidth(int width) {
    if (width == width_) return;
    NewImage(width, height_, pixelFormat_, true);
    Changed();
}

void TBitmap::SetHeight(int height) {
    if (height == height_) return;
    NewImage(width_, height, pixelFormat_, true);
    Changed();
}

void TBitmap::SetSize(int width, int height) {
    if (width == width_ && height == height_) return;
    NewImage(width, height, pixelFormat_, true);
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    // The request is reduced to the two stored layouts before it is compared, so asking for some
    // other format on a 24-bit bitmap does nothing.
    TPixelFormat want = format == pf32bit ? pf32bit : pf24bit;
    if (want == pixelFormat_) return;
    NewImage(width_, height_, want, true);
    Changed();
}

void TBitmap::SetTransparent(bool transparent) { TGraphic::SetTransparent(transparent); }

int TBitmap::BytesPerRow() const { return RowBytes(width_, pixelFormat_ == pf32bit ? 32 : 24); }

// Row 0 is the top of the image, which lies last in memory: with 3 rows it starts at 2 *
// BytesPerRow(). Pixels are stored blue, green, red. The pointer is valid until the section is
// replaced, for example by a new size, format or handle.
void* TBitmap::ScanLine(int row) {
    if (row < 0 || row >= height_ || !bits_) throw EInvalidGraphic("Scan line index out of range");
    // GDI may queue drawing calls; flushing makes sure that earlier canvas output has reached the
    // memory before it is accessed directly.
    GdiFlush();
    return bits_ + static_cast<size_t>(height_ - 1 - row) * static_cast<size_t>(BytesPerRow());
}

// A fixed colour is returned as set. Otherwise the colour is that of the bottom-left pixel, read
// afresh on each call, so drawing over that pixel changes what counts as transparent.
TColor TBitmap::TransparentColor() {
    if (transparentMode_ == tmFixed && transparentColor_ != clDefault) return transparentColor_;
    if (Empty()) return clDefault;
    const uint8_t* p = static_cast<const uint8_t*>(ScanLine(height_ - 1));
    return static_cast<TColor>(RGB(p[2], p[1], p[0]));
}

// Passing clDefault returns to automatic mode, where the bottom-left pixel decides.
void TBitmap::SetTransparentColor(TColor color) {
    transparentColor_ = color;
    transparentMode_ = color == clDefault ? tmAuto : tmFixed;
    Changed();
}

// Made on first request and owned by the bitmap, so callers must not delete it.
TCanvas* TBitmap::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TBitmapCanvas>(this);
    return canvas_.get();
}

HBITMAP TBitmap::Handle() {
    // Others select the bitmap into their own contexts: the canvas gives it
    // up and takes it again on its next use.
    FreeCanvasDC();
    // The bitmap still owns the handle and deletes it on its next change of image. A caller that
    // wants to keep it uses ReleaseHandle. The result is null for an empty bitmap.
    return handle_;
}

// Takes ownership of the handle: it is either adopted or copied and deleted, so the caller must
// not use it as its own afterwards. A handle that GetObject rejects throws before the present
// image is touched.
void TBitmap::SetHandle(HBITMAP bitmap) {
    FreeCanvasDC();
    if (!bitmap) {
        NewImage(0, 0, pixelFormat_, false);
        Changed();
        return;
    }
    DIBSECTION ds{};
    // GetObject fills the whole DIBSECTION for a DIB section but just the leading BITMAP part for
    // other bitmaps. The returned size therefore tells the two kinds apart in the test below.
    int got = GetObject(bitmap, sizeof(ds), &ds);
    if (got <= 0) throw EInvalidGraphic("Invalid bitmap handle");
    int w = ds.dsBm.bmWidth, h = ds.dsBm.bmHeight;
    bool dib32 = ds.dsBm.bmBitsPixel == 32;
    if (got >= static_cast<int>(sizeof(DIBSECTION)) && ds.dsBm.bmBits &&
        (ds.dsBm.bmBitsPixel == 24 || ds.dsBm.bmBitsPixel == 32) && ds.dsBmih.biHeight > 0) {
        // A bottom-up DIB section of our kind: taken as it is.
        if (handle_) DeleteObject(handle_);
        handle_ = bitmap;
        bits_ = static_cast<uint8_t*>(ds.dsBm.bmBits);
        width_ = w;
        height_ = h;
        pixelFormat_ = dib32 ? pf32bit : pf24bit;
    } else {
        // Anything else is copied into a section and freed.
        NewImage(w, h, dib32 ? pf32bit : pf24bit, false);
        if (bits_) {
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = w;
            info.bmiHeader.biHeight = h;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = static_cast<WORD>(dib32 ? 32 : 24);
            info.bmiHeader.biCompression = BI_RGB;
            HDC dc = CreateCompatibleDC(nullptr);
            // The header asks for the same size, depth and bottom-up order that NewImage has just
            // set up, so GDI converts the pixels straight into the new section.
            GetDIBits(dc, bitmap, 0, static_cast<UINT>(h), bits_, &info, DIB_RGB_COLORS);
            DeleteDC(dc);
        }
        DeleteObject(bitmap);
    }
    Changed();
}

// Hands the section to the caller, who must delete it. The canvas gives up its context first so
// that the caller can select the bitmap elsewhere; the fields are then cleared, leaving an empty
// bitmap that keeps its pixel format.
HBITMAP TBitmap::ReleaseHandle() {
    FreeCanvasDC();
    HBITMAP h = handle_;
    handle_ = nullptr;
    bits_ = nullptr;
    width_ = height_ = 0;
    Changed();
    return h;
}

// Chooses among three ways of copying: transparent, one to one, or stretched to the rectangle. The
// canvas's CopyMode counts for the last two; TransparentBlt takes no raster operation.
void TBitmap::Draw(TCanvas* canvas, const TRect& rect) {
    if (Empty() || !canvas) return;
    HDC dest = canvas->Handle();
    HDC src = Canvas()->Handle();
    if (GetTransparent()) {
        TransparentBlt(dest, rect.Left, rect.Top, rect.Width(), rect.Height(), src, 0, 0, width_, height_,
                       ColorToRGB(TransparentColor()));
    } else if (rect.Width() == width_ && rect.Height() == height_) {
        BitBlt(dest, rect.Left, rect.Top, width_, height_, src, 0, 0, canvas->CopyMode());
    } else {
        // COLORONCOLOR drops surplus rows and columns when shrinking instead of combining their
        // colours bitwise. The old mode is put back because the context belongs to the target
        // canvas.
        int old = SetStretchBltMode(dest, COLORONCOLOR);
        StretchBlt(dest, rect.Left, rect.Top, rect.Width(), rect.Height(), src, 0, 0, width_, height_,
                   canvas->CopyMode());
        SetStretchBltMode(dest, old);
    }
}

void TBitmap::Changed() { TGraphic::Changed(); }

// Decodes a whole BMP file image held in memory. Headers, colour table and pixel range are read
// and checked first; NewImage is called after that, so data rejected by these checks leaves the
// present image alone. Each supported depth is then expanded to 24 or 32 bits.
void TBitmap::LoadFromMemory(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // 26 bytes is the least that can be parsed: the 14-byte file header and the 12-byte core
    // header.
    if (size < 14 + 12 || p[0] != 'B' || p[1] != 'M') BadBitmap();
    uint32_t offBits = Get32(p + 10);
    const uint8_t* hdr = p + 14;
    size_t rest = size - 14;
    uint32_t hdrSize = Get32(hdr);
    int32_t width, height;
    int bits;
    uint32_t compression = BI_RGB;
    uint32_t colorsUsed = 0;
    int paletteEntrySize = 4;
    uint32_t masks[4] = {0, 0, 0, 0};
    // The 12-byte core header has 16-bit sizes, no compression field and three-byte palette
    // entries, so the defaults set above stay in force for the rest.
    if (hdrSize == 12) {
        width = Get16(hdr + 4);
        height = static_cast<int16_t>(Get16(hdr + 6));
        bits = Get16(hdr + 10);
        paletteEntrySize = 3;
    } else if (hdrSize >= 40 && hdrSize <= rest) {
        width = static_cast<int32_t>(Get32(hdr + 4));
        height = static_cast<int32_t>(Get32(hdr + 8));
        bits = Get16(hdr + 14);
        compression = Get32(hdr + 16);
        colorsUsed = Get32(hdr + 32);
        if (compression == BI_BITFIELDS) {
            // Headers of 52 bytes or more hold the colour masks themselves, and from 56 bytes an
            // alpha mask too. With a shorter header the three masks follow directly after it, so
            // their 12 bytes must be checked against the remaining data.
            if (hdrSize >= 52) {
                for (int i = 0; i < 3; ++i) masks[i] = Get32(hdr + 40 + 4 * i);
                if (hdrSize >= 56) masks[3] = Get32(hdr + 52);
            } else {
                if (rest < hdrSize + 12) BadBitmap();
                for (int i = 0; i < 3; ++i) masks[i] = Get32(hdr + hdrSize + 4 * i);
            }
        }
    } else {
        BadBitmap();
    }
    // A negative height marks an image stored from the top row down. The sign is remembered here
    // and the size made positive for the range checks.
    bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) BadBitmap();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) BadBitmap();
    if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bits == 16 || bits == 32))) BadBitmap();
    // Uncompressed 16-bit pixels have five bits per channel; filling in the masks lets them share
    // the decoding of the bit field variant.
    if (compression == BI_RGB && bits == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;

    // The colour table after the header (and the masks of a short header).
    std::vector<RGBQUAD> palette;
    if (bits <= 8) {
        uint32_t count = colorsUsed ? colorsUsed : (1u << bits);
        if (count > 256) BadBitmap();
        size_t at = hdrSize + ((compression == BI_BITFIELDS && hdrSize == 40) ? 12 : 0);
        if (at + static_cast<size_t>(count) * static_cast<size_t>(paletteEntrySize) > rest) BadBitmap();
        // There is a slot for each index the depth can produce, and those the file does not supply
        // stay black. A 4-bit image with 10 colours still gets 16 slots, so pixels with index 10
        // to 15 find an entry.
        palette.resize(1u << bits, RGBQUAD{0, 0, 0, 0});
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* e = hdr + at + i * static_cast<uint32_t>(paletteEntrySize);
            palette[i] = RGBQUAD{e[0], e[1], e[2], 0};
        }
    }
    int stride = RowBytes(width, bits);
    // This must come before the next test, where size - offBits is unsigned and would wrap round
    // if the offset lay beyond the end.
    if (offBits < 14 || offBits > size) BadBitmap();
    if (static_cast<size_t>(stride) * static_cast<size_t>(height) > size - offBits) BadBitmap();
    const uint8_t* pixels = p + offBits;

    bool has32 = bits == 32;
    NewImage(width, height, has32 ? pf32bit : pf24bit, false);
    int outBytes = has32 ? 4 : 3;
    for (int y = 0; y < height; ++y) {
        // Row y counted from the top.
        const uint8_t* src = pixels + static_cast<size_t>(topDown ? y : height - 1 - y) * static_cast<size_t>(stride);
        // ScanLine places row y by its distance from the top, so files stored in either direction
        // end up in the same bottom-up section.
        uint8_t* dst = static_cast<uint8_t*>(ScanLine(y));
        for (int x = 0; x < width; ++x) {
            uint8_t b = 0, g = 0, r = 0, a = 0xFF;
            switch (bits) {
                case 1:
                case 4:
                case 8: {
                    // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 2
                    // gives bit 8, so byte 1 with shift 4, the high half; x = 3 gives bit 12, the
                    // same byte with shift 0, the low half.
                    int bitPos = x * bits;
                    uint8_t byte = src[bitPos / 8];
                    int shift = 8 - bits - (bitPos % 8);
                    uint8_t index = static_cast<uint8_t>((byte >> shift) & ((1 << bits) - 1));
                    const RGBQUAD& q = palette[index];
                    b = q.rgbBlue, g = q.rgbGreen, r = q.rgbRed;
                    break;
                }
                case 16: {
                    uint32_t v = Get16(src + x * 2);
                    r = FromMask(v, masks[0]), g = FromMask(v, masks[1]), b = FromMask(v, masks[2]);
                    break;
                }
                case 24: b = src[x * 3], g = src[x * 3 + 1], r = src[x * 3 + 2]; break;
                case 32: {
                    if (compression == BI_BITFIELDS) {
                        uint32_t v = Get32(src + x * 4);
                        r = FromMask(v, masks[0]), g = FromMask(v, masks[1]), b = FromMask(v, masks[2]);
                        // Without an alpha mask the pixel is made opaque. The uncompressed branch
                        // below instead keeps the fourth byte as the file has it, even when it is
                        // 0.
                        a = masks[3] ? FromMask(v, masks[3]) : 0xFF;
                    } else {
                        b = src[x * 4], g = src[x * 4 + 1], r = src[x * 4 + 2], a = src[x * 4 + 3];
                    }
                    break;
                }
            }
            dst[x * outBytes] = b;
            dst[x * outBytes + 1] = g;
            dst[x * outBytes + 2] = r;
            if (outBytes == 4) dst[x * 4 + 3] = a;
        }
    }
    Changed();
}

// Reads one bitmap from the current position, which need not be the start of the stream. With a
// usable declared size, reading stops at the end of that bitmap and whatever follows stays unread;
// otherwise everything up to the end of the stream is taken.
void TBitmap::LoadFromStream(TStream& stream) {
    int64_t start = stream.Position();
    uint8_t fileHeader[14];
    if (stream.Read(fileHeader, 14) != 14 || fileHeader[0] != 'B' || fileHeader[1] != 'M') BadBitmap();
    uint32_t declared = Get32(fileHeader + 2);
    int64_t available = stream.Size() - start;
    // Trust the declared size only when the stream holds it; some writers
    // leave it 0.
    int64_t length = (declared >= 26 && declared <= available) ? declared : available;
    // The upper limit keeps length - 14 within the int32_t count that ReadBuffer is given.
    if (length < 26 || length > (int64_t{1} << 31)) BadBitmap();
    std::string data(static_cast<size_t>(length), '\0');
    // The file header has already been consumed from the stream, so it is put back in front:
    // LoadFromMemory expects the complete file image.
    std::memcpy(data.data(), fileHeader, 14);
    stream.ReadBuffer(data.data() + 14, static_cast<int32_t>(length - 14));
    LoadFromMemory(data.data(), data.size());
}

// Writes a 14-byte file header, a 40-byte info header and the pixels, hence the offset of 54. A 2
// x 2 bitmap at 24 bits has rows of 8 bytes, so 16 bytes of pixels and a file size of 70.
void TBitmap::SaveToStream(TStream& stream) {
    int bits = pixelFormat_ == pf32bit ? 32 : 24;
    int stride = RowBytes(width_, bits);
    uint32_t imageSize = Empty() ? 0 : static_cast<uint32_t>(stride) * static_cast<uint32_t>(height_);
    std::string out;
    out.reserve(54 + imageSize);
    out += "BM";
    Put32(out, 54 + imageSize);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width_));
    Put32(out, static_cast<uint32_t>(height_));
    Put16(out, 1);
    Put16(out, static_cast<uint16_t>(bits));
    Put32(out, BI_RGB);
    Put32(out, imageSize);
    Put32(out, 3780);  // 96 pixels per inch
    Put32(out, 3780);
    Put32(out, 0);
    Put32(out, 0);
    if (!Empty()) {
        // Queued drawing must be finished before the memory is read. The section already has the
        // row order and padding of a BMP file with positive height, so it is appended unchanged.
        GdiFlush();
        out.append(reinterpret_cast<const char*>(bits_), imageSize);
    }
    stream.WriteBuffer(out.data(), static_cast<int32_t>(out.size()));
}

// TBitmapCanvas

TBitmapCanvas::~TBitmapCanvas() { FreeContext(); }

// Makes a memory context with the bitmap selected into it. The bitmap that the context held before
// is remembered, since FreeContext has to select it again before deleting the context.
void TBitmapCanvas::CreateHandle() {
    if (!bitmap_ || !bitmap_->handle_) {
        // Drawing on an empty bitmap draws nowhere, as the original's 0 x 0
        // bitmap did: a context with nothing selected.
    }
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) throw EOutOfResources("Out of system resources");
    if (bitmap_ && bitmap_->handle_) oldBitmap_ = SelectObject(dc, bitmap_->handle_);
    SetHandle(dc);
}

// Undoes CreateHandle in reverse. The bitmap has to be out of the context before it can be deleted
// or selected into another one, which is why TBitmap comes here before giving out or replacing its
// handle. Without a context there is nothing to do, so repeated calls do no harm.
void TBitmapCanvas::FreeContext() {
    HDC dc = RawHandle();
    if (!dc) return;
    DeselectHandles();
    if (oldBitmap_) SelectObject(dc, oldBitmap_);
    oldBitmap_ = nullptr;
    DeleteDC(dc);
}

// ---------------------------------------------------------------------------
// TIcon

TIcon::~TIcon() {
    if (handle_) DestroyIcon(handle_);
}

TGraphic* TIcon::CreateSame() const {
    if (ClassName() == "TIcon") return new TIcon();
    return TGraphic::CreateSame();
}

void TIcon::Assign(const TPersistent* source) {
    if (!source) {
        SetHandle(nullptr);
        return;
    }
    if (auto* i = dynamic_cast<const TIcon*>(source)) {
        if (i == this) return;
        // The icon handle is duplicated because each TIcon destroys its own; sharing one would
        // destroy it twice.
        SetHandle(i->handle_ ? CopyIcon(i->handle_) : nullptr);
        // SetHandle leaves the size alone for a null icon, so the source's size is taken over
        // explicitly.
        width_ = i->width_;
        height_ = i->height_;
        return;
    }
    TGraphic::Assign(source);
}

void TIcon::Draw(TCanvas* canvas, const TRect& rect) {
    if (!handle_ || !canvas) return;
    DrawIconEx(canvas->Handle(), rect.Left, rect.Top, handle_, rect.Width(), rect.Height(), 0, nullptr, DI_NORMAL);
}

// Takes ownership of the icon and destroys the one held before. Passing the handle already held
// returns at once, otherwise the icon would be destroyed and then kept.
void TIcon::SetHandle(HICON icon) {
    if (icon == handle_) return;
    if (handle_) DestroyIcon(handle_);
    handle_ = icon;
    if (icon) {
        ICONINFO info{};
        if (GetIconInfo(icon, &info)) {
            BITMAP bm{};
            // An icon without a colour bitmap has just a mask, with its two halves stacked one
            // above the other. A mask of 32 x 64 therefore means an icon 32 high, hence the
            // division by two below.
            HBITMAP b = info.hbmColor ? info.hbmColor : info.hbmMask;
            if (b && GetObject(b, sizeof(bm), &bm) > 0) {
                width_ = bm.bmWidth;
                height_ = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
            }
            // GetIconInfo creates new bitmaps for the caller, so both must be deleted here or each
            // call would leak them.
            if (info.hbmColor) DeleteObject(info.hbmColor);
            if (info.hbmMask) DeleteObject(info.hbmMask);
        }
    }
    Changed();
}

// The caller becomes the owner and must destroy the icon; the cleared field keeps the destructor
// from doing so.
HICON TIcon::ReleaseHandle() {
    HICON h = handle_;
    handle_ = nullptr;
    return h;
}

void TIcon::LoadFromStream(TStream&) {
    // Icon files are not read by this stand-in: icons come from image lists
    // and the window world.
    throw EInvalidGraphic("Icon image is not valid");
}

void TIcon::SaveToStream(TStream&) { throw EInvalidGraphicOperation("Cannot save an icon to a stream"); }

// ---------------------------------------------------------------------------
// TPicture and the format registry

namespace {
struct FileFormat {
    AnsiString Extension;
    AnsiString Description;
    TGraphicClass Class;
};
// Made on first use, freed by FinalizeFormats.
std::vector<FileFormat>* gFormats = nullptr;

// The two built-in formats are added whenever the list is created. A call after FinalizeFormats
// therefore starts again with just those two, and earlier registrations are gone.
std::vector<FileFormat>& Formats() {
    if (!gFormats) {
        gFormats = new std::vector<FileFormat>();
        gFormats->push_back({"bmp", "Bitmaps", GraphicClassOf<TBitmap>("TBitmap")});
        gFormats->push_back({"ico", "Icons", GraphicClassOf<TIcon>("TIcon")});
    }
    return *gFormats;
}
}  // namespace

void TPicture::RegisterFileFormat(const AnsiString& extension, const AnsiString& description,
                                  TGraphicClass graphicClass) {
    if (!graphicClass) return;
    // New entries go to the front, and the lookups return the first match. An older entry for the
    // same extension stays in the list, hidden, and takes effect again if the newer class is
    // unregistered. The extension is stored without its dot, so ".bmp" and "bmp" are the same.
    auto& formats = Formats();
    AnsiString ext = extension;
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    // A later registration of an extension wins.
    formats.insert(formats.begin(), FileFormat{ext, description, graphicClass});
}

// Removes all entries of the class, whatever their extension. Names are compared as well as
// pointers, so a different class object with the same name is matched too.
void TPicture::UnregisterGraphicClass(TGraphicClass graphicClass) {
    auto& formats = Formats();
    formats.erase(std::remove_if(formats.begin(), formats.end(),
                                 [&](const FileFormat& f) {
                                     return f.Class == graphicClass ||
                                            (f.Class && graphicClass && SameText(f.Class->Name, graphicClass->Name));
                                 }),
                  formats.end());
}

TGraphicClass TPicture::FileFormatClass(const AnsiString& extension) {
    AnsiString ext = extension;
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    for (const FileFormat& f : Formats())
        if (SameText(f.Extension, ext)) return f.Class;
    return nullptr;
}

TGraphicClass TPicture::FindGraphicClass(const AnsiString& className) {
    for (const FileFormat& f : Formats())
        if (f.Class && SameText(f.Class->Name, className)) return f.Class;
    return nullptr;
}

// Builds a filter string for a file dialog; a null class means all formats. With just the built-in
// ones the result is "All (*.bmp;*.ico)|*.bmp;*.ico|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico".
AnsiString TPicture::GraphicFilter(TGraphicClass graphicClass) {
    AnsiString all, parts;
    for (const FileFormat& f : Formats()) {
        if (graphicClass && f.Class != graphicClass) continue;
        AnsiString mask = "*." + f.Extension;
        if (!all.empty()) all += ";";
        all += mask;
        parts += "|" + f.Description + " (" + mask + ")|" + mask;
    }
    return "All (" + all + ")|" + all + parts;
}

void TPicture::FinalizeFormats() {
    delete gFormats;
    gFormats = nullptr;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
    if (OnChange) OnChange(this);
}

void TPicture::GraphicChanged() { Changed(); }

// Stores a copy, so the caller keeps its own graphic. The old one is replaced after the copy has
// succeeded: an exception leaves the picture as it was, and passing the picture's own graphic
// works.
void TPicture::SetGraphic(TGraphic* graphic) {
    if (!graphic) {
        graphic_.reset();
        Changed();
        return;
    }
    std::unique_ptr<TGraphic> copy(graphic->CreateSame());
    copy->Assign(graphic);
    // Hooked up after Assign, so filling the copy does not notify; the picture reports the change
    // once, at the end. The handler holds a plain pointer to this picture, which owns the graphic.
    copy->OnChange = [this](void*) { GraphicChanged(); };
    graphic_ = std::move(copy);
    Changed();
}

// Always returns a bitmap: if the picture holds nothing or another kind of graphic, that is
// discarded, not converted, and an empty bitmap takes its place. The picture owns the result,
// which becomes invalid when its graphic is replaced.
TBitmap* TPicture::Bitmap() {
    auto* b = dynamic_cast<TBitmap*>(graphic_.get());
    if (!b) {
        auto fresh = std::make_unique<TBitmap>();
        fresh->OnChange = [this](void*) { GraphicChanged(); };
        b = fresh.get();
        graphic_ = std::move(fresh);
        Changed();
    }
    return b;
}

void TPicture::Assign(const TPersistent* source) {
    if (!source) {
        SetGraphic(nullptr);
        return;
    }
    if (auto* p = dynamic_cast<const TPicture*>(source)) {
        if (p != this) SetGraphic(p->graphic_.get());
        return;
    }
    if (auto* g = dynamic_cast<const TGraphic*>(source)) {
        // The cast is needed because SetGraphic takes a non-const pointer.
        SetGraphic(const_cast<TGraphic*>(g));
        return;
    }
    TPersistent::Assign(source);
}

// The file extension alone selects the class; the content is then checked by that class's loader.
// The new graphic is loaded completely before it replaces the old one, so a failed load leaves the
// picture unchanged.
void TPicture::LoadFromFile(const AnsiString& fileName) {
    AnsiString ext = ExtractFileExt(fileName);
    TGraphicClass cls = FileFormatClass(ext);
    if (!cls) throw EInvalidGraphic("Unknown picture file extension (" + ext + ")");
    std::unique_ptr<TGraphic> g(cls->Create());
    g->LoadFromFile(fileName);
    g->OnChange = [this](void*) { GraphicChanged(); };
    graphic_ = std::move(g);
    Changed();
}

void TPicture::SaveToFile(const AnsiString& fileName) {
    // With no graphic nothing is written and no error is raised. The format is that of the held
    // graphic, whatever extension the file name has.
    if (graphic_) graphic_->SaveToFile(fileName);
}
