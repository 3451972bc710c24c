/*
 * Records drawing steps and replays them in the order they were added, each time the picture is
 * drawn. Changes to the steps or the size are announced through Changed.
 */
#include "Metafile.h"

void TMetafile::AddStep(TDrawStep step) {
    // An empty function would throw when Draw calls it.
    if (!step) return;
    steps_.push_back(std::move(step));
    Changed();
}

void TMetafile::Assign(const TPersistent* source) {
    if (auto* other = dynamic_cast<const TMetafile*>(source)) {
        // Assigning to itself changes nothing, so Changed is not called.
        if (other == this) return;
        steps_ = other->steps_;
        width_ = other->width_;
        height_ = other->height_;
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

void TMetafile::Draw(TCanvas* canvas, const TRect& rect) {
    if (!canvas) return;
    // Only the corner is used; the rectangle's size does not scale the steps.
    const TPoint origin{rect.Left, rect.Top};
    for (const TDrawStep& step : steps_) step(canvas, origin);
}

bool TMetafile::GetEmpty() const { return width_ <= 0 || height_ <= 0 || steps_.empty(); }

void TMetafile::SetHeight(int height) {
    if (height == height_) return;
    height_ = height;
    Changed();
}

void TMetafile::SetWidth(int width) {
    if (width == width_) return;
    width_ = width;
    Changed();
}

void TMetafile::LoadFromStream(TStream&) { throw EInvalidGraphicOperation("Metafiles are not stored here"); }

void TMetafile::SaveToStream(TStream&) { throw EInvalidGraphicOperation("Metafiles are not stored here"); }
