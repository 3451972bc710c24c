/*
 * Keeps 32-bit pictures in GDI sections whose bytes are also reached directly, and loads, saves,
 * recolours and draws them. ReadAlphaStream and WritePixels are the two ends of the stored form:
 * reading premultiplies the colours, writing divides them again. In TAlphaBitmap, hasAlpha_
 * chooses between blending by alpha and drawing with a colour key taken from the bottom-left
 * pixel. Its section can be selected into the context of a canvas made on demand, so that context
 * is freed before the section is replaced or its handle given out. TAlphaImage uses the same
 * reader but owns its section directly and has no canvas.
 */
#include "AlphaImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CommonGraphics.h"
#include "DynLib.h"
#include "Metafile.h"
#include "SysUtils.h"
#include "WinResources.h"
#include "WinUser.h"
#include "ZLib.h"

namespace {

constexpr uint32_t kHeaderSize = 40;
// A stream claiming more than this is not read (a corrupt size word must not
// allocate gigabytes).
constexpr uint32_t kMaxStreamSize = 256u * 1024u * 1024u;

// The positive height makes the rows run bottom-up, and at 32 bits a pixel they need no padding,
// so row y from the bottom starts at bits + 4 * width * y. The caller owns the section; bits
// points into it and is valid only as long as it lives.
HBITMAP CreateSection(int width, int height, uint8_t*& bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = kHeaderSize;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    void* memory = nullptr;
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!section || !memory) throw EOutOfResources("Out of system resources");
    bits = static_cast<uint8_t*>(memory);
    return section;
}

// A section of the size with every pixel opaque black.
HBITMAP CreateBlankSection(int width, int height, uint8_t*& bits) {
    HBITMAP section = CreateSection(width, height, bits);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) std::memcpy(bits + 4 * i, "\0\0\0\xFF", 4);
    return section;
}

// Stored words are little-endian. The top byte is cast before the shift because a byte of 128 or
// more, shifted by 24 as a signed int, would run into the sign bit.
uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

[[noreturn]] void BadStream() { throw EInvalidGraphic("Invalid compressed alpha bitmap"); }

// Reads one uncompressed alpha stream into a new section of premultiplied
// pixels.
HBITMAP ReadAlphaStream(TStream& stream, int& width, int& height, uint8_t*& bits) {
    uint8_t sizeWord[4];
    stream.ReadBuffer(sizeWord, 4);
    const uint32_t size = Get32(sizeWord);
    // The size word counts the header and pixels but not itself. The lower bound also keeps the
    // fixed header offsets read below, up to byte 15, inside the buffer.
    if (size < kHeaderSize || size > kMaxStreamSize) BadStream();
    std::vector<uint8_t> buffer(size);
    stream.ReadBuffer(buffer.data(), static_cast<int32_t>(size));
    const uint32_t headerSize = Get32(buffer.data());
    const int32_t w = static_cast<int32_t>(Get32(buffer.data() + 4));
    const int32_t h = static_cast<int32_t>(Get32(buffer.data() + 8));
    const uint16_t bitCount = static_cast<uint16_t>(buffer[14] | (buffer[15] << 8));
    // A longer header is accepted, since the pixels are found through headerSize. A negative
    // height, which marks top-down rows in a bitmap header, is refused because the rows are copied
    // in stored order without flipping.
    if (headerSize < kHeaderSize || w < 0 || h < 0 || bitCount != 32) BadStream();
    const uint64_t pixels = uint64_t(w) * uint64_t(h);
    // Worked in 64 bits: even the largest 31-bit width and height leave 4 * pixels far enough
    // below 2^64 for a 32-bit headerSize to be added, so a huge claim cannot wrap round and pass.
    // A 2 x 2 picture needs 40 + 16 = 56 bytes.
    if (headerSize + 4 * pixels > size) BadStream();
    width = w;
    height = h;
    if (pixels == 0) {  // an empty picture: no section
        bits = nullptr;
        return nullptr;
    }
    HBITMAP section = CreateSection(w, h, bits);
    const uint8_t* src = buffer.data() + headerSize;
    for (uint64_t i = 0; i < pixels; ++i) {
        const uint8_t* s = src + 4 * i;
        uint8_t* d = bits + 4 * i;
        // AlphaBlend expects colours already scaled by alpha. The division truncates: 200 at alpha
        // 128 gives 25600 / 255 = 100.
        const int a = s[3];
        d[0] = static_cast<uint8_t>(s[0] * a / 255);
        d[1] = static_cast<uint8_t>(s[1] * a / 255);
        d[2] = static_cast<uint8_t>(s[2] * a / 255);
        d[3] = static_cast<uint8_t>(a);
    }
    return section;
}

// Straight colour from a premultiplied one: the smallest value that
// premultiplies back to the same byte, so that a picture loaded and saved
// again keeps its pixels.
uint8_t Unpremultiply(int c, int a) {
    // At alpha 0 the colour has been scaled away, and the division below would have a zero
    // divisor.
    if (a == 0) return 0;
    if (a == 255) return static_cast<uint8_t>(c);
    // Adding a - 1 rounds the quotient up: 100 at alpha 128 gives (25500 + 127) / 128 = 200, which
    // ReadAlphaStream scales to 100 again. The limit of 255 takes effect when a colour byte is
    // greater than its alpha.
    return static_cast<uint8_t>(std::min(255, (c * 255 + a - 1) / a));
}

void WritePixels(TStream& stream, const uint8_t* bits, int width, int height, bool premultiplied) {
    // LoadFromStream recognises this form by the bytes 0x78 0xDA, which zlib writes for its best
    // level. At a level with another second byte, a saved picture would be taken for a stored
    // bitmap.
    TCompressionStream z(TCompressionLevel::clMax, stream);
    const uint32_t count = static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
    std::vector<uint8_t> out;
    out.reserve(4 + kHeaderSize + 4 * size_t(count));
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    // Same layout as ReadAlphaStream expects. For 2 x 2 pixels the size word is 56 and the whole
    // record, with that word, is 60 bytes before compression.
    put32(kHeaderSize + 4 * count);
    put32(kHeaderSize);
    put32(static_cast<uint32_t>(width));
    put32(static_cast<uint32_t>(height));
    put16(1);
    put16(32);
    put32(0);
    put32(4 * count);
    // Four zero words bring the header to the 40 bytes announced above.
    for (int i = 0; i < 4; ++i) put32(0);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = bits + 4 * size_t(i);
        if (premultiplied) {
            out.push_back(Unpremultiply(p[0], p[3]));
            out.push_back(Unpremultiply(p[1], p[3]));
            out.push_back(Unpremultiply(p[2], p[3]));
        } else {
            out.insert(out.end(), p, p + 3);
        }
        out.push_back(p[3]);
    }
    z.WriteBuffer(out.data(), static_cast<int32_t>(out.size()));
    z.Finish();
}

}  // namespace

void WriteAlphaStream(TStream& stream, const uint8_t* premultipliedBits, int width, int height) {
    WritePixels(stream, premultipliedBits, width, height, true);
}

// ---------------------------------------------------------------------------
// TAlphaBitmapImage, TAlphaBitmapCanvas

TAlphaBitmapImage::~TAlphaBitmapImage() {
    // Runs when the last shared_ptr to the image goes. GDI does not delete a bitmap that is still
    // selected into a context, so the canvas must have let go of it by then.
    if (Handle) DeleteObject(Handle);
}

TAlphaBitmapCanvas::~TAlphaBitmapCanvas() { FreeContext(); }

void TAlphaBitmapCanvas::CreateHandle() {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) throw EOutOfResources("Out of system resources");
    // With an empty picture nothing is selected and old_ stays null, which FreeContext checks
    // before selecting back.
    if (bitmap_->image_->Handle) old_ = SelectObject(dc, bitmap_->image_->Handle);
    SetHandle(dc);
}

// Does nothing without a context, so it may be called repeatedly. The section is selected out
// before the context is deleted, and the canvas forgets the handle first so that it never holds a
// deleted one.
void TAlphaBitmapCanvas::FreeContext() {
    HDC dc = RawHandle();
    if (!dc) return;
    DeselectHandles();
    if (old_) SelectObject(dc, old_);
    old_ = nullptr;
    SetHandle(nullptr);
    DeleteDC(dc);
}

// ---------------------------------------------------------------------------
// TAlphaBitmap

TAlphaBitmap::TAlphaBitmap() : image_(std::make_shared<TAlphaBitmapImage>()) {}

TAlphaBitmap::~TAlphaBitmap() { FreeCanvasContext(); }

void TAlphaBitmap::FreeCanvasContext() {
    if (canvas_) canvas_->FreeContext();
}

// The canvas is made on first use and reports drawing through Changed. SetImage destroys it, so
// neither the pointer nor its brush, pen and copy mode settings survive a change of picture.
TCanvas* TAlphaBitmap::Canvas() {
    if (!canvas_) {
        canvas_ = std::make_unique<TAlphaBitmapCanvas>(this);
        canvas_->OnChange = [this](void*) { Changed(); };
    }
    return canvas_.get();
}

// The section still belongs to image_; the caller must not delete it, and must select it out of
// its own context before the picture is replaced.
HBITMAP TAlphaBitmap::GetHandle() {
    FreeCanvasContext();
    return image_->Handle;
}

// Takes ownership of handle. The context goes first, because dropping the old image_ may delete
// its section. The new record starts with Grayed false, and Changed is left to the callers, which
// may still have pixels to fill in.
void TAlphaBitmap::SetImage(HBITMAP handle, int width, int height, uint8_t* bits, bool hasAlpha) {
    FreeCanvasContext();
    canvas_.reset();
    auto image = std::make_shared<TAlphaBitmapImage>();
    image->Handle = handle;
    image->Width = width;
    image->Height = height;
    image->Bits = bits;
    image_ = std::move(image);
    hasAlpha_ = hasAlpha;
}

bool TAlphaBitmap::GetEmpty() const { return !(image_->Handle && image_->Width && image_->Height); }

void TAlphaBitmap::Changed() { TGraphic::Changed(); }

// Copies the pixels into a section of this object's own; an empty picture has none to copy. The
// copy's Grayed flag is false, whatever the original's was.
void TAlphaBitmap::UnshareImage() {
    if (!image_->Handle) return;
    uint8_t* bits = nullptr;
    HBITMAP section = CreateSection(image_->Width, image_->Height, bits);
    std::memcpy(bits, image_->Bits, 4 * size_t(image_->Width) * image_->Height);
    SetImage(section, image_->Width, image_->Height, bits, hasAlpha_);
}

void TAlphaBitmap::Assign(const TPersistent* source) {
    if (!source) {
        SetImage(nullptr, 0, 0, nullptr, true);
        Changed();
        return;
    }
    if (auto* other = dynamic_cast<const TAlphaBitmap*>(source)) {
        if (other == this) return;
        // The source's section is held only until UnshareImage copies it, so later drawing on
        // either picture does not reach the other's pixels.
        FreeCanvasContext();
        canvas_.reset();
        image_ = other->image_;
        hasAlpha_ = other->hasAlpha_;
        UnshareImage();
        Changed();
        return;
    }
    if (auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
        auto* plain = const_cast<TBitmap*>(bitmap);
        const int w = plain->Width(), h = plain->Height();
        if (w > 0 && h > 0) {
            uint8_t* bits = nullptr;
            HBITMAP section = CreateBlankSection(w, h, bits);
            // The section is installed before the copy because Canvas() draws on whatever image_
            // holds. It is marked as having no alpha, so SetTransparent will work out the alpha
            // bytes.
            SetImage(section, w, h, bits, false);
            Canvas()->SetCopyMode(SRCCOPY);
            Canvas()->CopyRect(TRect{0, 0, w, h}, plain->Canvas(), TRect{0, 0, w, h});
        } else {
            SetImage(nullptr, 0, 0, nullptr, false);
        }
        // Must follow the drawing: the key is read from the bottom-left pixel, which is still
        // black before the copy.
        SetTransparent(true);
        Changed();
        return;
    }
    if (auto* metafile = dynamic_cast<const TMetafile*>(source)) {
        // Drawn over fuchsia, which then keys out wherever it drew nothing.
        auto* picture = const_cast<TMetafile*>(metafile);
        const int w = picture->Width(), h = picture->Height();
        if (w > 0 && h > 0) {
            uint8_t* bits = nullptr;
            HBITMAP section = CreateBlankSection(w, h, bits);
            SetImage(section, w, h, bits, false);
            Canvas()->Brush()->SetColor(clFuchsia);
            Canvas()->FillRect(TRect{0, 0, w, h});
            Canvas()->Draw(0, 0, picture);
        } else {
            SetImage(nullptr, 0, 0, nullptr, false);
        }
        SetTransparent(true);
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

// For a picture with real alpha only the inherited flag changes. Otherwise each alpha byte is
// rewritten as 0 or 255, so whatever drawing left there does not matter.
void TAlphaBitmap::SetTransparent(bool transparent) {
    TGraphic::SetTransparent(transparent);
    if (hasAlpha_ || GetEmpty()) return;
    FreeCanvasContext();
    uint8_t* bits = image_->Bits;
    const size_t count = size_t(image_->Width) * image_->Height;
    // The bottom-left pixel as displayed is the first of the bottom-up rows.
    const uint8_t key[3] = {bits[0], bits[1], bits[2]};
    // A pixel of the key colour becomes transparent wherever it lies, not just at the edge. The
    // first pixel always matches itself.
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = bits + 4 * i;
        p[3] = (transparent && std::memcmp(p, key, 3) == 0) ? 0 : 255;
    }
}

void TAlphaBitmap::Resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == image_->Width && height == image_->Height) return;
    // The other dimension is remembered without a section, so an empty picture can be sized in two
    // steps: SetWidth(16) gives 16 x 0, then SetHeight(16) finds both sides set and creates the
    // pixels.
    if (width == 0 || height == 0) {
        SetImage(nullptr, width, height, nullptr, hasAlpha_);
        Changed();
        return;
    }
    uint8_t* bits = nullptr;
    HBITMAP section = CreateBlankSection(width, height, bits);
    if (image_->Handle) {
        // Rows counted from the bottom: the old pixels stay at the bottom-left.
        const int w = std::min(width, image_->Width), h = std::min(height, image_->Height);
        // Copied row by row since the row lengths differ: going from 2 to 3 pixels wide, row 1
        // moves from byte 8 to byte 12. Pixels outside the old area stay opaque black.
        for (int i = 0; i < h; ++i)
            std::memcpy(bits + 4 * size_t(i) * width, image_->Bits + 4 * size_t(i) * image_->Width, 4 * size_t(w));
    }
    SetImage(section, width, height, bits, hasAlpha_);
    Changed();
}

void TAlphaBitmap::SetWidth(int width) { Resize(width, image_->Height); }
void TAlphaBitmap::SetHeight(int height) { Resize(image_->Width, height); }

void TAlphaBitmap::DrawRect(TCanvas* canvas, const TRect& source, const TRect& dest) {
    if (GetEmpty()) return;
    HDC destDC = canvas->Handle();
    SetStretchBltMode(destDC, HALFTONE);
    HDC src = Canvas()->Handle();
    if (hasAlpha_) {
        AlphaBlendRect(destDC, dest.Left, dest.Top, dest.Width(), dest.Height(), src, source.Left, source.Top,
                       source.Width(), source.Height());
    } else {
        // The bytes are stored blue, green, red, so they are turned round for RGB. Pixels of this
        // colour leave the destination as it was.
        const uint8_t* p = image_->Bits;  // (0, Height - 1) as displayed
        TransparentStretchCopy(destDC, dest.Left, dest.Top, dest.Width(), dest.Height(), src, source.Left,
                               source.Top, source.Width(), source.Height(), static_cast<TColor>(RGB(p[2], p[1], p[0])));
    }
}

void TAlphaBitmap::Draw(TCanvas* canvas, const TRect& rect) {
    DrawRect(canvas, TRect{0, 0, image_->Width, image_->Height}, rect);
}

void TAlphaBitmap::DrawAt(TCanvas* canvas, int x, int y) {
    DrawRect(canvas, TRect{0, 0, image_->Width, image_->Height}, TRect{x, y, x + image_->Width, y + image_->Height});
}

void TAlphaBitmap::LoadFromAlphaStream(TStream& stream) {
    int w = 0, h = 0;
    uint8_t* bits = nullptr;
    // Read completely before SetImage, so a stream that is refused leaves the present picture in
    // place.
    HBITMAP section = ReadAlphaStream(stream, w, h, bits);
    SetImage(section, w, h, bits, true);
    Changed();
}

void TAlphaBitmap::LoadFromStream(TStream& stream) {
    // Two bytes are looked at and the position put back, so the stream must be seekable.
    const int64_t start = stream.Position();
    uint8_t magic[2] = {0, 0};
    const int32_t got = stream.Read(magic, 2);
    stream.SetPosition(start);
    if (got == 2 && magic[0] == 0x78 && magic[1] == 0xDA) {
        TDecompressionStream z(stream);
        LoadFromAlphaStream(z);
        return;
    }
    // Without the "BM" mark a four-byte length word is taken to come first and is skipped.
    if (!(got == 2 && magic[0] == 'B' && magic[1] == 'M')) stream.Seek(4, soCurrent);
    TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    Assign(&bitmap);
}

void TAlphaBitmap::SaveToStream(TStream& stream) {
    if (GetEmpty()) {
        // Writes a header of 0 x 0, which ReadAlphaStream accepts as an empty picture.
        WritePixels(stream, nullptr, 0, 0, false);
        return;
    }
    // A colour-keyed picture is written with its alpha bytes, so on loading it comes back as one
    // with alpha.
    WritePixels(stream, image_->Bits, image_->Width, image_->Height, hasAlpha_);
}

void TAlphaBitmap::LoadFromClipboardFormat(uint16_t, HANDLE, HPALETTE) {
    throw EInvalidGraphicOperation("Clipboard does not support alpha images");
}

void TAlphaBitmap::SaveToClipboardFormat(uint16_t&, HANDLE&, HPALETTE&) {
    throw EInvalidGraphicOperation("Clipboard does not support alpha images");
}

// False only sets the flag; colours already converted do not come back.
void TAlphaBitmap::SetGrayed(bool grayed) {
    if (!grayed || GetEmpty()) {
        image_->Grayed = grayed;
        return;
    }
    // Comes before the flag is set, because it replaces the image record with one whose Grayed is
    // false.
    UnshareImage();
    image_->Grayed = true;
    const size_t count = size_t(image_->Width) * image_->Height;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = image_->Bits + 4 * i;
        if (p[3] == 0) continue;
        // The weights add up to 256, so a neutral pixel keeps its level: 100 in each channel gives
        // 25600 / 256 = 100.
        const int g = (77 * p[2] + 151 * p[1] + 28 * p[0]) / 256;
        p[0] = p[1] = p[2] = static_cast<uint8_t>(255 - (255 - g) / 2);
    }
    Changed();
}

void RegisterAlphaBitmapFormat() {
    TPicture::RegisterFileFormat("img", "Compressed bitmaps with alpha channel",
                                 GraphicClassOf<TAlphaBitmap>("TAlphaBitmap"));
}

void UnregisterAlphaBitmapFormat() { TPicture::UnregisterGraphicClass(GraphicClassOf<TAlphaBitmap>("TAlphaBitmap")); }

// ---------------------------------------------------------------------------
// TAlphaImage

TAlphaImage::TAlphaImage(const AnsiString& resourceName) { LoadFromResourceName(resourceName); }

TAlphaImage::~TAlphaImage() { Clear(); }

// Bits points into the section, so it is reset together with Handle.
void TAlphaImage::Clear() {
    if (Handle) DeleteObject(Handle);
    Handle = nullptr;
    Bits = nullptr;
    Width = Height = 0;
}

void TAlphaImage::LoadFromResourceName(const AnsiString& name) {
    HMODULE module = GetCurrentModuleHandle();
    HRSRC resource = FindResource(module, name.c_str(), RT_RCDATA);
    if (!resource) throw EResNotFound("Resource " + name + " not found");
    ResourceName = name;
    TMemoryStream stream;
    stream.WriteBuffer(LockResource(resource), static_cast<int32_t>(SizeofResource(module, resource)));
    // Writing left the position at the end; reading has to start at the beginning.
    stream.SetPosition(0);
    LoadFromStream(stream);
}

void TAlphaImage::LoadFromStream(TStream& stream) {
    // The old section is freed first, so if the stream is refused the object is left empty.
    Clear();
    TDecompressionStream z(stream);
    int w = 0, h = 0;
    uint8_t* bits = nullptr;
    Handle = ReadAlphaStream(z, w, h, bits);
    Bits = bits;
    Width = w;
    Height = h;
}

void TAlphaImage::ReplaceColor(TColor from, TColor to) {
    if (!Bits) return;
    const COLORREF f = ColorToRGB(from), t = ColorToRGB(to);
    const size_t count = size_t(Width) * Height;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = Bits + 4 * i;
        // The comparison is with the premultiplied bytes: a blue of 200 at alpha 128 is held as
        // 100 and matches a from with blue 100.
        if (p[0] == GetBValue(f) && p[1] == GetGValue(f) && p[2] == GetRValue(f)) {
            p[0] = GetBValue(t);
            p[1] = GetGValue(t);
            p[2] = GetRValue(t);
        }
    }
}
