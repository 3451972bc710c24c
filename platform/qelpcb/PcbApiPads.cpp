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

}  // namespace

AnsweredPad answeredPad;

const padstack::LayerAnswers* AnswerPadOrVia(PcbHandle h) {
    PcbObject* o = PadOrVia(h);
    if (!o) return nullptr;
    padstack::Answer(*o, answeredPad.answers);
    answeredPad.handle = h;
    answeredPad.kind = o->Kind();
    answeredPad.changes = objectChanges;
    return &answeredPad.answers;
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

}  // namespace qelpcb::api
