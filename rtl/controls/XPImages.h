// Image lists and bitmaps whose stored data are zlib-compressed, and the
// picture-format registration that makes bitmaps loaded through the picture
// framework TCompressedBitmaps.
#pragma once

#include "Classes.h"
#include "Graphics.h"
#include "ImgList.h"

// Its images are stored under the binary property "CompressedBitmap" (not
// "Bitmap"): the image list's data through a compression stream at the
// best level.
class TXPImageList : public TImageList {
public:
    using TImageList::TImageList;
    static constexpr const char* StoredPropertyName = "CompressedBitmap";
    // Whether a form stores the property: without an ancestor when the list
    // has images, or when the ancestor is not an image list.
    bool StoresCompressedBitmap(const TPersistent* ancestor) const;
    void WriteCompressedBitmap(TStream& stream) const;
    // EReadError "Failed to read ImageList data from stream" when the data
    // are not an image list.
    void ReadCompressedBitmap(TStream& stream);
};

// A bitmap whose stored form data pass through a compression stream.
class TCompressedBitmap : public TBitmap {
public:
    TCompressedBitmap() = default;
    TGraphic* CreateSame() const override { return new TCompressedBitmap(); }
    void ReadData(TStream& stream) override;
    void WriteData(TStream& stream) override;
};

// "bmp" becomes TCompressedBitmap and "bmpx" the platform bitmap (both
// "Bitmaps"); unregistering puts "bmp" back on the platform bitmap.
void RegisterCompressedBitmapFormats();
void UnregisterCompressedBitmapFormats();
