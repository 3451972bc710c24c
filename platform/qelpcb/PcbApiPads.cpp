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

int32_t Entry<PcbSlot_QueryPadOrViaShapeOnLayer>::Run(PcbHandle h, uint8_t layer, uint8_t* shape) {
    PcbObject* o = PadOrVia(h);
    if (!o || !ValidLayer(layer) || !shape) return 1;
    *shape = static_cast<uint8_t>(padstack::Shape(*o, layer));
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
    PcbObject* o = PadOrVia(h);
    if (!o || !ValidLayer(layer)) return 1;
    int64_t x = 0, y = 0;
    padstack::Size(*o, layer, x, y);
    if (xSize) *xSize = static_cast<int32_t>(x);
    if (ySize) *ySize = static_cast<int32_t>(y);
    return 0;
}

int32_t Entry<PcbSlot_QueryPadCornerRadiusOnLayer>::Run(PcbHandle h, uint8_t layer, int32_t* radius) {
    PcbObject* o = Pad(h);
    if (!o || !ValidLayer(layer) || !radius) return 1;
    *radius = static_cast<int32_t>(padstack::CornerRadius(*o, layer));
    return 0;
}

int32_t Entry<PcbSlot_QueryPadCRPercentageOnLayer>::Run(PcbHandle h, uint8_t layer, uint8_t* percent) {
    PcbObject* o = Pad(h);
    if (!o || !ValidLayer(layer) || !percent) return 1;
    *percent = static_cast<uint8_t>(padstack::CornerPercent(*o, layer));
    return 0;
}

}  // namespace qelpcb::api
