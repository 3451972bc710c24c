// 32-bit images with a per-pixel alpha channel, and their stored form, the
// compressed alpha stream: one zlib stream at the best level (beginning
// 0x78 0xDA) holding a u32 size (40 + 4 * width * height), a 40-byte bitmap
// information header (positive height: bottom row first) and the pixels as
// blue, green, red, alpha with straight alpha. In memory the pixels of an
// image read from the stream are premultiplied.
//
// TAlphaBitmap is a picture class ("img") that can also hold a plain bitmap
// drawn with a colour key; TAlphaImage is the light holder of one skin
// image, loaded from the library's own resources.
#pragma once

#include <cstdint>
#include <memory>

#include "Classes.h"
#include "Graphics.h"

// The pixels of a TAlphaBitmap, shared between copies until one changes.
struct TAlphaBitmapImage {
    uint8_t* Bits = nullptr;
    HBITMAP Handle = nullptr;
    int Height = 0;
    int Width = 0;
    bool Grayed = false;
    ~TAlphaBitmapImage();
};

class TAlphaBitmap;

// The canvas of a TAlphaBitmap: a memory context with its section selected.
class TAlphaBitmapCanvas : public TCanvas {
public:
    explicit TAlphaBitmapCanvas(TAlphaBitmap* bitmap) : bitmap_(bitmap) {}
    ~TAlphaBitmapCanvas() override;
    // Selects the section out and deletes the context.
    void FreeContext();

protected:
    void CreateHandle() override;

private:
    TAlphaBitmap* bitmap_;
    HGDIOBJ old_ = nullptr;
};

class TAlphaBitmap : public TGraphic {
public:
    TAlphaBitmap();
    ~TAlphaBitmap() override;

    void Assign(const TPersistent* source) override;
    TGraphic* CreateSame() const override { return new TAlphaBitmap(); }
    void Draw(TCanvas* canvas, const TRect& rect) override;
    bool GetEmpty() const override;
    int GetHeight() const override { return image_->Height; }
    int GetWidth() const override { return image_->Width; }
    void SetHeight(int height) override;
    void SetWidth(int width) override;
    void SetTransparent(bool transparent) override;
    // A compressed alpha stream, a bitmap file ("BM"), or a stored bitmap
    // (its four-byte length word first).
    void LoadFromStream(TStream& stream) override;
    // The compressed alpha stream (straight alpha).
    void SaveToStream(TStream& stream) override;
    void LoadFromClipboardFormat(uint16_t format, HANDLE data, HPALETTE palette) override;
    void SaveToClipboardFormat(uint16_t& format, HANDLE& data, HPALETTE& palette) override;

    virtual void DrawRect(TCanvas* canvas, const TRect& source, const TRect& dest);
    void DrawAt(TCanvas* canvas, int x, int y);
    // One uncompressed alpha stream (size word, header, pixels).
    virtual void LoadFromAlphaStream(TStream& stream);
    // True: converts the pixels to the disabled look once.
    void SetGrayed(bool grayed);
    // Frees the canvas's hold on the section and answers it.
    HBITMAP GetHandle();
    const uint8_t* Bits() const { return image_->Bits; }
    bool HasAlpha() const { return hasAlpha_; }
    TCanvas* Canvas();

protected:
    void Changed() override;

private:
    friend class TAlphaBitmapCanvas;
    void SetImage(HBITMAP handle, int width, int height, uint8_t* bits, bool hasAlpha);
    void UnshareImage();
    void Resize(int width, int height);
    void FreeCanvasContext();
    std::shared_ptr<TAlphaBitmapImage> image_;
    std::unique_ptr<TAlphaBitmapCanvas> canvas_;
    bool hasAlpha_ = true;
};

// One skin image.
class TAlphaImage : public TObject {
public:
    TAlphaImage() = default;
    explicit TAlphaImage(const AnsiString& resourceName);
    ~TAlphaImage() override;
    TAlphaImage(const TAlphaImage&) = delete;
    TAlphaImage& operator=(const TAlphaImage&) = delete;

    // The raw-data resource of that name in the library holding this code.
    void LoadFromResourceName(const AnsiString& name);
    // A compressed alpha stream.
    void LoadFromStream(TStream& stream);
    void Clear();
    // Pixels whose blue, green and red equal from's get to's; alpha kept.
    void ReplaceColor(TColor from, TColor to);

    uint8_t* Bits = nullptr;
    HBITMAP Handle = nullptr;
    int Height = 0;
    int Width = 0;
    AnsiString ResourceName;
};

// Writes the compressed alpha stream of premultiplied pixels (bottom row
// first, 4 bytes each): the colours are divided by alpha first.
void WriteAlphaStream(TStream& stream, const uint8_t* premultipliedBits, int width, int height);

// The picture format "img" is registered by the control set's start-up.
void RegisterAlphaBitmapFormat();
void UnregisterAlphaBitmapFormat();
