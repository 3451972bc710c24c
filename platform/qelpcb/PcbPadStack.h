// The pad stack: what a pad or via has on each legacy layer.
//
// A pad in full-stack mode (stack mode 2) keeps a shape, size and corner
// percentage per legacy layer. In the other modes the top, mid and bottom
// values of the pad stand for every signal layer: layer 1, layers 2..31 and
// layer 32; what was set per layer is still kept for the other layers. A via
// is round with its one size on every copper layer, unless it keeps sizes
// per layer in full-stack mode.
#pragma once

#include <cstdint>

#include "PcbObject.h"

namespace qelpcb::padstack {

constexpr int kFullStack = 2;

bool FullStack(const PcbObject& object);
int64_t Shape(const PcbObject& object, int layer);
void Size(const PcbObject& object, int layer, int64_t& x, int64_t& y);
int64_t CornerPercent(const PcbObject& pad, int layer);
int64_t CornerRadius(const PcbObject& pad, int layer);

// What a pad or via answers on each legacy layer 0..82: the functions above,
// worked out for every layer in one walk of its stack.
struct LayerAnswers {
    static constexpr int kLayers = 83;
    int64_t shape[kLayers];
    int64_t x[kLayers], y[kLayers];
    int64_t cornerPercent[kLayers];
    int64_t cornerRadius[kLayers];
};
void Answer(const PcbObject& object, LayerAnswers& answers);

void SetShape(PcbObject& pad, int layer, int64_t shape);
void SetSize(PcbObject& object, int layer, int64_t x, int64_t y);
void SetCornerPercent(PcbObject& pad, int layer, int64_t percent);
// Forgets every per-layer value.
void Reset(PcbObject& object);

}  // namespace qelpcb::padstack
