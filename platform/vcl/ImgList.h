// Image lists: images of one size kept as 32-bit pixels with alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "Classes.h"
#include "Components.h"
#include "Graphics.h"

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType { itImage, itMask };
enum TImageListColorDepth { cdDeviceDependent, cd4Bit, cd8Bit, cd16Bit, cd24Bit, cd32Bit };

// A list of images of one size, each kept as 32-bit pixels with alpha (a
// masked image has alpha 0 where its mask is set). Used by menus, buttons
// and the image lists of the control set.
class TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* owner);
    ~TCustomImageList() override;
    void Assign(const TPersistent* source) override;

    int Width() const { return width_; }
    void SetWidth(int v);
    int Height() const { return height_; }
    void SetHeight(int v);
    void SetSize(int width, int height);
    int Count() const { return static_cast<int>(images_.size()); }
    bool Masked() const { return masked_; }
    void SetMasked(bool v) { masked_ = v; }
    TColor BkColor() const { return bkColor_; }
    void SetBkColor(TColor v) { bkColor_ = v; }
    TColor BlendColor() const { return blendColor_; }
    void SetBlendColor(TColor v) { blendColor_ = v; }
    TDrawingStyle DrawingStyle() const { return drawingStyle_; }
    void SetDrawingStyle(TDrawingStyle v) { drawingStyle_ = v; }
    TImageType ImageType() const { return imageType_; }
    void SetImageType(TImageType v) { imageType_ = v; }
    TImageListColorDepth ColorDepth() const { return colorDepth_; }
    void SetColorDepth(TImageListColorDepth v) { colorDepth_ = v; }
    bool ShareImages() const { return shareImages_; }
    void SetShareImages(bool v) { shareImages_ = v; }
    int AllocBy() const { return allocBy_; }
    void SetAllocBy(int v) { allocBy_ = v; }

    // Adds the image (cut into images of Width when it is wider); the mask
    // (may be nullptr) is set where the mask bitmap is white. Answers the
    // index of the first image added.
    int Add(TBitmap* image, TBitmap* mask);
    // Pixels of maskColor become transparent.
    int AddMasked(TBitmap* image, TColor maskColor);
    int AddIcon(TIcon* icon);
    // Adds images from another list (all when count is -1).
    void AddImages(TCustomImageList* list);
    void Insert(int index, TBitmap* image, TBitmap* mask);
    void Replace(int index, TBitmap* image, TBitmap* mask);
    void Delete(int index);
    void Clear();
    void Move(int curIndex, int newIndex);
    // Draws image index with its top-left at (x, y); a disabled image is
    // drawn greyed.
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);
    void Draw(HDC dc, int x, int y, int index, bool enabled = true);
    void DrawOverlay(TCanvas* canvas, int x, int y, int imageIndex, int overlay, bool enabled = true);
    // A bitmap of the image (24 bits, the background BkColor or clFuchsia
    // when transparent... filled with the mask's colour); false for a bad index.
    bool GetBitmap(int index, TBitmap* image);
    // The image's 32-bit pixels (top row first, BGRA, alpha 0 where masked).
    const std::vector<uint32_t>* ImagePixels(int index) const;
    void GetIcon(int index, TIcon* icon);
    // A fake handle value for callers that keep one.
    HANDLE Handle() const { return reinterpret_cast<HANDLE>(const_cast<TCustomImageList*>(this)); }
    bool HandleAllocated() const { return true; }
    // The list's stored data: "IL", then width, height and count (u32
    // each, little-endian), then each image's pixels as ImagePixels gives
    // them. ReadData answers false, leaving the list as it was, for data
    // that are not such a list.
    void WriteData(TStream& stream) const;
    bool ReadData(TStream& stream);
    // Changes while updating are reported once at EndUpdate.
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();

    TNotifyEvent OnChange;

protected:
    virtual void Change();

private:
    std::vector<uint32_t> ImageFrom(TBitmap* image, int left, TBitmap* mask, bool useKey, uint32_t key) const;
    void CheckIndex(int index) const;
    int width_ = 16;
    int height_ = 16;
    bool masked_ = true;
    TColor bkColor_ = clNone;
    TColor blendColor_ = clNone;
    TDrawingStyle drawingStyle_ = dsNormal;
    TImageType imageType_ = itImage;
    TImageListColorDepth colorDepth_ = cdDeviceDependent;
    bool shareImages_ = false;
    int allocBy_ = 4;
    int updateCount_ = 0;
    bool changed_ = false;
    std::vector<std::vector<uint32_t>> images_;
};

class TImageList : public TCustomImageList {
public:
    using TCustomImageList::TCustomImageList;
};
