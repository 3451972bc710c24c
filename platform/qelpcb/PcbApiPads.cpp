// Entries of the per-layer pad stack and of via sizes on a layer
// (PcbPadStack.h has the rules).
#include "PcbApiEntries.h"
#include "PcbPadStack.h"

namespace qelpcb::api {

namespace {

bool ValidLayer(uint8_t layer) { return layer <= 82; }

PcbObject* PadOrVia(PcbHandle h) {
    PcbObject* o = Store().Resolve(h);
    return o && (o->Kind() == kPad || o->Kind() == kVia) ? o : nullptr;
}

PcbObject* Pad(PcbHandle h) {
    PcbObject* o = Store().Resolve(h);
    return o && o->Kind() == kPad ? o : nullptr;
}

// A pad's exchange asks for its shape, size, corner radius and corner
// percentage on each of its layers in turn: the answers of the last pad or
// via asked are worked out for every layer at its first question, in one
// walk of its stack, and given while no object has changed since.
struct Answered {
    PcbHandle handle = nullptr;
    uint64_t changes = 0;
    uint8_t kind = kNoObject;
    padstack::LayerAnswers answers;
};
Answered answered;

// The answers for a pad or via (of the kinds wanted); nullptr for any other handle.
const padstack::LayerAnswers* AnswersOf(PcbHandle h, bool padOnly) {
    if (!h || h != answered.handle || objectChanges != answered.changes) {
        PcbObject* o = PadOrVia(h);
        if (!o) return nullptr;
        padstack::Answer(*o, answered.answers);
        answered.handle = h;
        answered.kind = o->Kind();
        answered.changes = objectChanges;
    }
    return padOnly && answered.kind != kPad ? nullptr : &answered.answers;
}

}  // namespace

int32_t Entry<PcbSlot_QueryPadOrViaShapeOnLayer>::Run(PcbHandle h, uint8_t layer, uint8_t* shape) {
    const padstack::LayerAnswers* a = AnswersOf(h, false);
    if (!a || !ValidLayer(layer) || !shape) return 1;
    *shape = static_cast<uint8_t>(a->shape[layer]);
    return 0;
}

int32_t Entry<PcbSlot_SetPadShapeOnLayer>::Run(PcbHandle h, uint8_t layer, uint8_t shape) {
    PcbObject* o = Pad(h);
    if (!o || !ValidLayer(layer)) return 1;
    padstack::SetShape(*o, layer, shape);
    return 0;
}

int32_t Entry<PcbSlot_SetPadSizeOnLayer>::Run(PcbHandle h, uint8_t layer, int32_t xSize, int32_t ySize) {
    PcbObject* o = Pad(h);
    if (!o || !ValidLayer(layer)) return 1;
    padstack::SetSize(*o, layer, xSize, ySize);
    return 0;
}

int32_t Entry<PcbSlot_SetCRPctOnLayer>::Run(PcbHandle h, uint8_t layer, uint8_t percent) {
    PcbObject* o = Pad(h);
    if (!o || !ValidLayer(layer)) return 1;
    padstack::SetCornerPercent(*o, layer, percent);
    return 0;
}

int32_t Entry<PcbSlot_QueryPadOrViaSizeOnLayer>::Run(PcbHandle h, uint8_t layer, int32_t* xSize, int32_t* ySize) {
    const padstack::LayerAnswers* a = AnswersOf(h, false);
    if (!a || !ValidLayer(layer)) return 1;
    if (xSize) *xSize = static_cast<int32_t>(a->x[layer]);
    if (ySize) *ySize = static_cast<int32_t>(a->y[layer]);
    return 0;
}

int32_t Entry<PcbSlot_QueryPadCornerRadiusOnLayer>::Run(PcbHandle h, uint8_t layer, int32_t* radius) {
    const padstack::LayerAnswers* a = AnswersOf(h, true);
    if (!a || !ValidLayer(layer) || !radius) return 1;
    *radius = static_cast<int32_t>(a->cornerRadius[layer]);
    return 0;
}

int32_t Entry<PcbSlot_QueryPadCRPercentageOnLayer>::Run(PcbHandle h, uint8_t layer, uint8_t* percent) {
    const padstack::LayerAnswers* a = AnswersOf(h, true);
    if (!a || !ValidLayer(layer) || !percent) return 1;
    *percent = static_cast<uint8_t>(a->cornerPercent[layer]);
    return 0;
}

}  // namespace qelpcb::api
