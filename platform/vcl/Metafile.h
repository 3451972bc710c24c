// A picture kept as the drawing steps that make it (the control set's
// alpha bitmap takes one by assignment). Drawn on a canvas it draws only
// what its steps draw, so what lies under it shows elsewhere; it is drawn
// at its own size, with its top-left corner at the rectangle's.
#pragma once

#include <functional>
#include <vector>

#include "Graphics.h"

class TMetafile : public TGraphic {
public:
    // One step: draws on the canvas with the metafile's top-left corner at
    // origin.
    using TDrawStep = std::function<void(TCanvas* canvas, const TPoint& origin)>;

    TMetafile() = default;
    void AddStep(TDrawStep step);
    size_t StepCount() const { return steps_.size(); }

    void Assign(const TPersistent* source) override;
    void Draw(TCanvas* canvas, const TRect& rect) override;
    // Empty without a size or without steps.
    bool GetEmpty() const override;
    int GetHeight() const override { return height_; }
    int GetWidth() const override { return width_; }
    void SetHeight(int height) override;
    void SetWidth(int width) override;
    // This platform keeps no stored form of a metafile: both raise
    // EInvalidGraphicOperation.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

private:
    std::vector<TDrawStep> steps_;
    int width_ = 0;
    int height_ = 0;
};
