// The control set's progress bar: a horizontal or vertical bar of chunks,
// or a continuous bar, filling from the left or from the bottom. The
// wizards' analysis and output pages carry two each.
#pragma once

#include "XPDialogControl.h"

enum TProgressBarOrientation { pbHorizontal, pbVertical };

// The chunk count a bar of the available length shows (the count rounds
// up: one step past Min shows one chunk).
int ProgressChunkCount(int32_t min, int32_t max, int32_t position, int length, int chunk, int gap);

class TXPProgressBar : public TXPDialogControl {
public:
    explicit TXPProgressBar(TComponent* owner);

    int32_t Min() const { return min_; }
    void SetMin(int32_t v);
    int32_t Max() const { return max_; }
    void SetMax(int32_t v);
    int32_t Position() const { return position_; }
    void SetPosition(int32_t v);
    void StepBy(int32_t delta) { SetPosition(position_ + delta); }
    TProgressBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TProgressBarOrientation v);
    bool Smooth() const { return smooth_; }
    void SetSmooth(bool v);

    // The classic look's sizes: margins, chunk length along the bar, chunk
    // thickness across it, gap.
    struct TChunkLayout {
        int MarginX, MarginY, Along, Across, Gap;
    };
    TChunkLayout ChunkLayout();

protected:
    void WndProc(TMessage& message) override;
    void Paint() override;

private:
    void Adjust();
    void PaintSkinned(const TRect& inner, int length);
    void PaintThemed(const TRect& inner, int length, const TChunkLayout& layout);
    int32_t min_ = 0;
    int32_t max_ = 100;
    int32_t position_ = 0;
    TProgressBarOrientation orientation_ = pbHorizontal;
    bool smooth_ = false;
};
