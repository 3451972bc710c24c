/*
 * Keeps pictures of one common size as 32-bit pixels with unmultiplied alpha and turns them into
 * drawings, bitmaps, icons and a byte stream. Bitmaps and icons come in through ImageFrom, which
 * cuts out one cell and settles which pixels are transparent; drawing goes out through Draw, which
 * multiplies the colours by alpha and blends. Each entry of images_ holds width_ times height_
 * values, row by row from the top, and the pixel loops rely on that. Methods that alter the images
 * finish with Change, which calls OnChange or, during an update, leaves the report to EndUpdate.
 */
#include "ImgList.h"

#include <algorithm>
#include <cstring>

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

TCustomImageList::~TCustomImageList() = default;

// A source of another type is handed to the base class. The update count and OnChange are not
// taken over, so this list keeps its own listeners.
void TCustomImageList::Assign(const TPersistent* source) {
    if (auto* l = dynamic_cast<const TCustomImageList*>(source)) {
        width_ = l->width_;
        height_ = l->height_;
        masked_ = l->masked_;
        bkColor_ = l->bkColor_;
        blendColor_ = l->blendColor_;
        drawingStyle_ = l->drawingStyle_;
        imageType_ = l->imageType_;
        images_ = l->images_;
        Change();
        return;
    }
    TComponent::Assign(source);
}

void TCustomImageList::SetWidth(int v) { SetSize(v, height_); }
void TCustomImageList::SetHeight(int v) { SetSize(width_, v); }

void TCustomImageList::SetSize(int width, int height) {
    // Non-positive sizes are ignored, which keeps width_ fit to divide by in Add and AddMasked.
    // Setting the size it already has keeps the images.
    if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
    // Changing the size empties the list, as the platform's lists do.
    width_ = width;
    height_ = height;
    images_.clear();
    Change();
}

void TCustomImageList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw EInvalidOperation(Format("Invalid ImageList Index (%d)", index));
}

// Cuts one cell of width_ by height_ out of image, starting at column left. Colours are kept in
// the byte order of the bitmap, blue lowest, so key must be in that order too. The fourth byte of
// a 32-bit bitmap is not read: a pixel is opaque unless the key or the mask clears it.
std::vector<uint32_t> TCustomImageList::ImageFrom(TBitmap* image, int left, TBitmap* mask, bool useKey,
                                                  uint32_t key) const {
    std::vector<uint32_t> px(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    // No bitmap still gives a full-sized, wholly transparent image, so the size rule of images_
    // holds.
    if (!image || image->Empty()) return px;
    int bytes = image->PixelFormat() == pf32bit ? 4 : 3;
    // Clips to the bitmap. With width_ 16 and a bitmap 10 wide, columns 10 to 15 keep their
    // initial 0 and are transparent.
    int w = std::min(width_, image->Width() - left), h = std::min(height_, image->Height());
    int maskBytes = mask && !mask->Empty() ? (mask->PixelFormat() == pf32bit ? 4 : 3) : 0;
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const uint8_t*>(image->ScanLine(y));
        const uint8_t* maskRow =
            maskBytes && y < mask->Height() ? static_cast<const uint8_t*>(mask->ScanLine(y)) : nullptr;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = row + (left + x) * bytes;
            uint32_t rgb =
                static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
            uint32_t alpha = 0xFF;
            if (useKey && rgb == key) alpha = 0;
            // The mask is read at the same column as the image, so one wide mask serves a whole
            // strip. Pixels outside the mask stay opaque.
            if (maskRow && left + x < mask->Width()) {
                const uint8_t* m = maskRow + (left + x) * maskBytes;
                // White mask pixels are transparent.
                if (m[0] > 127 && m[1] > 127 && m[2] > 127) alpha = 0;
            }
            // A transparent pixel is stored as 0 throughout, so its former colour cannot be
            // recovered later.
            px[static_cast<size_t>(y * width_ + x)] = alpha ? (rgb | (alpha << 24)) : 0;
        }
    }
    return px;
}

int TCustomImageList::Add(TBitmap* image, TBitmap* mask) {
    int first = Count();
    // Only whole cells count: a bitmap 40 wide with width_ 16 gives 2 images and its last 8
    // columns are dropped. A narrower one, or none, still gives 1.
    int n = image && !image->Empty() ? std::max(1, image->Width() / width_) : 1;
    for (int i = 0; i < n; ++i) images_.push_back(ImageFrom(image, i * width_, mask, false, 0));
    Change();
    return first;
}

int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor) {
    int first = Count();
    // clDefault takes the bitmap's own transparent colour. The key has an effect only while
    // masked_ is set; otherwise the images are added opaque.
    uint32_t key = ColorToRGB(maskColor == clDefault && image ? image->TransparentColor() : maskColor);
    // RGB with red low: the pixel bytes are blue, green, red.
    uint32_t keyBgr = ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
    int n = image && !image->Empty() ? std::max(1, image->Width() / width_) : 1;
    for (int i = 0; i < n; ++i) images_.push_back(ImageFrom(image, i * width_, nullptr, masked_, keyBgr));
    Change();
    return first;
}

int TCustomImageList::AddIcon(TIcon* icon) {
    int index = Count();
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(width_, height_);
    TRect r{0, 0, width_, height_};
    // The icon is drawn over a fuchsia ground that is then keyed out, so pixels the icon leaves
    // untouched become transparent, and so does anything it paints in exactly that colour.
    b.Canvas()->Brush()->SetColor(clFuchsia);
    b.Canvas()->FillRect(r);
    if (icon) icon->Draw(b.Canvas(), r);
    // Red and blue are equal here, so the value is the same in either byte order.
    uint32_t keyBgr = 0xFF00FF;
    images_.push_back(ImageFrom(&b, 0, nullptr, true, keyBgr));
    Change();
    return index;
}

void TCustomImageList::AddImages(TCustomImageList* list) {
    // Images of another size would break the pixel count that the loops depend on, so such a list
    // is ignored.
    if (!list || list->width_ != width_ || list->height_ != height_) return;
    images_.insert(images_.end(), list->images_.begin(), list->images_.end());
    Change();
}

void TCustomImageList::Insert(int index, TBitmap* image, TBitmap* mask) {
    // An index equal to Count() is allowed and appends; CheckIndex is called just to throw for the
    // rest.
    if (index < 0 || index > Count()) CheckIndex(index);
    images_.insert(images_.begin() + index, ImageFrom(image, 0, mask, false, 0));
    Change();
}

void TCustomImageList::Replace(int index, TBitmap* image, TBitmap* mask) {
    CheckIndex(index);
    images_[static_cast<size_t>(index)] = ImageFrom(image, 0, mask, false, 0);
    Change();
}

void TCustomImageList::Delete(int index) {
    CheckIndex(index);
    images_.erase(images_.begin() + index);
    Change();
}

void TCustomImageList::Clear() {
    images_.clear();
    Change();
}

// newIndex is the final position of the image, counted after it has been taken out: moving 0 to 2
// in A B C D gives B C A D. Both indexes are checked before anything is touched.
void TCustomImageList::Move(int curIndex, int newIndex) {
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    auto image = std::move(images_[static_cast<size_t>(curIndex)]);
    images_.erase(images_.begin() + curIndex);
    images_.insert(images_.begin() + newIndex, std::move(image));
    Change();
}

// Answers nullptr for a bad index instead of throwing, which Draw, GetBitmap and GetIcon use as
// their test. The pointer leads into images_, so do not keep it across a change to the list.
const std::vector<uint32_t>* TCustomImageList::ImagePixels(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return &images_[static_cast<size_t>(index)];
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) {
    if (canvas) Draw(canvas->Handle(), x, y, index, enabled);
}

void TCustomImageList::Draw(HDC dc, int x, int y, int index, bool enabled) {
    const auto* px = ImagePixels(index);
    if (!px || !dc) return;
    // The image as premultiplied pixels in a 32-bit section, blended on.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width_;
    // A negative height makes the section top-down, matching the stored row order. Rows of 32-bit
    // pixels have no padding, so one running index covers the image.
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !bits) return;
    auto* out = static_cast<uint32_t*>(bits);
    for (size_t i = 0; i < px->size(); ++i) {
        uint32_t p = (*px)[i];
        uint32_t a = p >> 24;
        uint32_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
        if (!enabled) {
            // Greyed, lightened half way to white.
            uint32_t grey = (77 * r + 151 * g + 28 * b) / 256;
            grey = 255 - (255 - grey) / 2;
            b = g = r = grey;
        }
        // AlphaBlend with AC_SRC_ALPHA expects colours already multiplied by alpha.
        // Half-transparent white, alpha 128, becomes 128 in each channel.
        out[i] = ((b * a / 255)) | ((g * a / 255) << 8) | ((r * a / 255) << 16) | (a << 24);
    }
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, section);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, x, y, width_, height_, mem, 0, 0, width_, height_, blend);
    // The section has to be out of the device context before it can be deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(section);
}

// The overlay is another index of this same list, drawn second so that it lies on top; a bad index
// draws nothing.
void TCustomImageList::DrawOverlay(TCanvas* canvas, int x, int y, int imageIndex, int overlay, bool enabled) {
    Draw(canvas, x, y, imageIndex, enabled);
    Draw(canvas, x, y, overlay, enabled);
}

bool TCustomImageList::GetBitmap(int index, TBitmap* image) {
    if (!image || !ImagePixels(index)) return false;
    image->SetPixelFormat(pf24bit);
    image->SetSize(width_, height_);
    TRect r{0, 0, width_, height_};
    // The 24-bit result has no alpha, so the ground filled in here is what shows through
    // transparent pixels.
    TColor back = bkColor_ == clNone ? clFuchsia : bkColor_;
    image->Canvas()->Brush()->SetColor(back);
    image->Canvas()->FillRect(r);
    Draw(image->Canvas(), 0, 0, index, true);
    return true;
}

void TCustomImageList::GetIcon(int index, TIcon* icon) {
    if (!icon || !ImagePixels(index)) return;
    TBitmap color;
    color.SetPixelFormat(pf32bit);
    color.SetSize(width_, height_);
    const auto& px = *ImagePixels(index);
    for (int y = 0; y < height_; ++y) {
        auto* row = static_cast<uint32_t*>(color.ScanLine(y));
        for (int x = 0; x < width_; ++x) {
            uint32_t p = px[static_cast<size_t>(y * width_ + x)];
            uint32_t a = p >> 24;
            uint32_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
            row[x] = (b * a / 255) | ((g * a / 255) << 8) | ((r * a / 255) << 16) | (a << 24);
        }
    }
    HBITMAP mask = CreateBitmap(width_, height_, 1, 1, nullptr);
    ICONINFO info{true, 0, 0, mask, color.Handle()};
    // CreateIconIndirect copies both bitmaps, so the mask and the local colour bitmap can go
    // afterwards.
    icon->SetHandle(CreateIconIndirect(&info));
    DeleteObject(mask);
}

// Only the outermost of nested calls reports, and a call without a matching BeginUpdate leaves the
// count at 0.
void TCustomImageList::EndUpdate() {
    if (updateCount_ > 0) --updateCount_;
    if (updateCount_ == 0 && changed_) {
        // Cleared before the handler runs, so a BeginUpdate and EndUpdate pair inside it does not
        // report the same change again.
        changed_ = false;
        if (OnChange) OnChange(this);
    }
}

void TCustomImageList::Change() {
    if (updateCount_ > 0) {
        changed_ = true;
        return;
    }
    if (OnChange) OnChange(this);
}

// Stores size and pixels only, not colours or styles. One 16 by 16 image takes 14 header bytes and
// 1024 pixel bytes.
void TCustomImageList::WriteData(TStream& stream) const {
    std::string out = "IL";
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    };
    put32(static_cast<uint32_t>(width_));
    put32(static_cast<uint32_t>(height_));
    put32(static_cast<uint32_t>(images_.size()));
    for (const auto& image : images_)
        for (uint32_t p : image) put32(p);
    stream.WriteBuffer(out.data(), static_cast<int32_t>(out.size()));
}

bool TCustomImageList::ReadData(TStream& stream) {
    auto get32 = [&](uint32_t& v) {
        uint8_t b[4];
        if (stream.Read(b, 4) != 4) return false;
        // The top byte is widened first because shifting a promoted int by 24 could run into its
        // sign bit.
        v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
        return true;
    };
    char magic[2];
    uint32_t width = 0, height = 0, count = 0;
    if (stream.Read(magic, 2) != 2 || magic[0] != 'I' || magic[1] != 'L') return false;
    if (!get32(width) || !get32(height) || !get32(count)) return false;
    // Bounds are tested before the allocation below, which is sized from these numbers.
    if (width == 0 || height == 0 || width > 1024 || height > 1024 || count > 65536) return false;
    std::vector<std::vector<uint32_t>> images(count, std::vector<uint32_t>(size_t(width) * height));
    for (auto& image : images)
        for (uint32_t& p : image)
            if (!get32(p)) return false;
    // Members change only after all pixels were read, so a short stream leaves the list intact,
    // though the stream has moved on.
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
    images_ = std::move(images);
    Change();
    return true;
}
