/*
 * Packs image lists and bitmaps with zlib on their way to a stream and unpacks them on the way
 * back, leaving the inner format to the base classes. Registration swaps the class behind "bmp",
 * so pictures of that format become compressed bitmaps.
 */
#include "XPImages.h"

#include "SysUtils.h"
#include "ZLib.h"

bool TXPImageList::StoresCompressedBitmap(const TPersistent* ancestor) const {
    if (!ancestor) return Count() > 0;
    return dynamic_cast<const TCustomImageList*>(ancestor) == nullptr;
}

void TXPImageList::WriteCompressedBitmap(TStream& stream) const {
    TCompressionStream z(TCompressionLevel::clMax, stream);
    WriteData(z);
    z.Finish();
}

// Corrupt zlib data and unpacked data that are no image list end in the same EReadError.
void TXPImageList::ReadCompressedBitmap(TStream& stream) {
    bool read = false;
    try {
        TDecompressionStream z(stream);
        read = ReadData(z);
    } catch (const EZlibError&) {
        read = false;
    }
    if (!read) throw EReadError("Failed to read ImageList data from stream");
}

void TCompressedBitmap::ReadData(TStream& stream) {
    TDecompressionStream z(stream);
    TMemoryStream plain;
    char buffer[4096];
    for (int32_t n; (n = z.Read(buffer, sizeof buffer)) > 0;) plain.WriteBuffer(buffer, n);
    // Rewound because the base class reads from the current position, which is the end after
    // writing.
    plain.SetPosition(0);
    TBitmap::ReadData(plain);
}

void TCompressedBitmap::WriteData(TStream& stream) {
    TCompressionStream z(TCompressionLevel::clMax, stream);
    TBitmap::WriteData(z);
    z.Finish();
}

namespace {

TGraphicClass CompressedClass() { return GraphicClassOf<TCompressedBitmap>("TCompressedBitmap"); }

TGraphicClass PlainClass() {
    TGraphicClass plain = TPicture::FindGraphicClass("TBitmap");
    return plain ? plain : GraphicClassOf<TBitmap>("TBitmap");
}

}  // namespace

void RegisterCompressedBitmapFormats() {
    // Looked up before anything is unregistered, since PlainClass searches the registered formats
    // by name.
    TGraphicClass plain = PlainClass();
    TPicture::UnregisterGraphicClass(plain);
    TPicture::RegisterFileFormat("bmp", "Bitmaps", CompressedClass());
    TPicture::RegisterFileFormat("bmpx", "Bitmaps", plain);
}

void UnregisterCompressedBitmapFormats() {
    TGraphicClass plain = PlainClass();
    TPicture::UnregisterGraphicClass(CompressedClass());
    TPicture::UnregisterGraphicClass(plain);
    TPicture::RegisterFileFormat("bmp", "Bitmaps", plain);
}
