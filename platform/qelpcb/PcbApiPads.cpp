// Entries of the per-layer pad stack and of via sizes on a layer
// (PcbPadStack.h has the rules).
#include "PcbApiEntries.h"
#include "PcbPadStack.h"

namespace qelpcb::api {

namespace {

// The type leaves no negative values, so the upper bound is the whole test: 0 and 82 pass, 83 does
// not. The setters below use it, while the queries are bounded by AnsweredLayer instead.
bool ValidLayer(uint8_t layer) { return layer <= 82; }

// A handle that does not resolve and an object of another kind both come back as nullptr, so
// callers need a single test.
PcbObject* PadOrVia(PcbHandle h) {
    PcbObject* o = Store().Resolve(h);
    return o && (o->Kind() == kPad || o->Kind() == kVia) ? o : nullptr;
}

PcbObject* Pad(PcbHandle h) {
    PcbObject* o = Store().Resolve(h);
    return o && o->Kind() == kPad ? o : nullptr;
}

}  // namespace

// The last pad or via answered, with its handle, its kind and the value objectChanges had then.
// AnswersOf compares against these before using the answers again.
AnsweredPad answeredPad;

// Works out the answers for every layer in one go and stamps them for reuse. A handle that is no
// pad or via leaves the kept answers alone, and they still serve their own handle.
const padstack::LayerAnswers* AnswerPadOrVia(PcbHandle h) {
    PcbObject* o = PadOrVia(h);
    if (!o) return nullptr;
    padstack::Answer(*o, answeredPad.answers);
    answeredPad.handle = h;
    answeredPad.kind = o->Kind();
    answeredPad.changes = objectChanges;
    return &answeredPad.answers;
}

namespace {

// The answers for a pad or via (only a pad when padOnly); nullptr for any
// other handle.
const padstack::LayerAnswers* AnswersOf(PcbHandle h, bool padOnly) {
    // Asking for one pad's size on layer 1 and then on layer 32 computes once, as long as
    // objectChanges has not moved in between. A zero handle is not matched against the kept one.
    const padstack::LayerAnswers* a = h && h == answeredPad.handle && objectChanges == answeredPad.changes
                                          ? &answeredPad.answers
                                          : AnswerPadOrVia(h);
    // The kept answers may be a via's, so the kind is tested after the look-up, for reused and
    // fresh answers alike.
    return a && padOnly && answeredPad.kind != kPad ? nullptr : a;
}

// Must hold before a layer is used as an index into the answer arrays.
bool AnsweredLayer(uint8_t layer) { return layer < padstack::LayerAnswers::kLayers; }

}  // namespace

// Returns 0 with the shape written, or 1 with it untouched. The catch is needed because an
// exception leaving a noexcept function ends the process.
int32_t Entry<PcbSlot_QueryPadOrViaShapeOnLayer>::Again(PcbHandle h, uint8_t layer, uint8_t* shape) noexcept {
    try {
        const padstack::LayerAnswers* a = AnswersOf(h, false);
        if (!a || !AnsweredLayer(layer) || !shape) return 1;
        *shape = static_cast<uint8_t>(a->shape[layer]);
        return 0;
    } catch (...) {
        NoteEntryFailure("PcbApi_QueryPadOrViaShapeOnLayer");
        return 1;
    }
}

int32_t Entry<PcbSlot_QueryPadOrViaSizeOnLayer>::Again(PcbHandle h, uint8_t layer, int32_t* xSize,
                                                       int32_t* ySize) noexcept {
    try {
        const padstack::LayerAnswers* a = AnswersOf(h, false);
        if (!a || !AnsweredLayer(layer)) return 1;
        // Either pointer may be null, so a caller can ask for one dimension alone.
        if (xSize) *xSize = static_cast<int32_t>(a->x[layer]);
        if (ySize) *ySize = static_cast<int32_t>(a->y[layer]);
        return 0;
    } catch (...) {
        NoteEntryFailure("PcbApi_QueryPadOrViaSizeOnLayer");
        return 1;
    }
}

int32_t Entry<PcbSlot_QueryPadCornerRadiusOnLayer>::Again(PcbHandle h, uint8_t layer, int32_t* radius) noexcept {
    try {
        const padstack::LayerAnswers* a = AnswersOf(h, true);
        if (!a || !AnsweredLayer(layer) || !radius) return 1;
        *radius = static_cast<int32_t>(a->cornerRadius[layer]);
        return 0;
    } catch (...) {
        NoteEntryFailure("PcbApi_QueryPadCornerRadiusOnLayer");
        return 1;
    }
}

int32_t Entry<PcbSlot_QueryPadCRPercentageOnLayer>::Again(PcbHandle h, uint8_t layer, uint8_t* percent) noexcept {
    try {
        const padstack::LayerAnswers* a = AnswersOf(h, true);
        if (!a || !AnsweredLayer(layer) || !percent) return 1;
        *percent = static_cast<uint8_t>(a->cornerPercent[layer]);
        return 0;
    } catch (...) {
        NoteEntryFailure("PcbApi_QueryPadCRPercentageOnLayer");
        return 1;
    }
}

int32_t Entry<PcbSlot_QueryPadConnectToLayer>::Run(uint8_t d, PcbHandle pad, uint8_t layer, uint8_t* connection,
                                                   uint8_t* connectMode) {
    // As every entry of values kept per index moves them (QueryIndexed),
    // with no walk of the entry's fields.
    PcbObject* o = Store().Resolve(pad);
    if (!o) return 1;
    const std::vector<ParamField>& fields = EntryFieldsOfSlot(PcbSlot_QueryPadConnectToLayer);
    uint8_t* const values[2] = {connection, connectMode};
    for (size_t i = 0; i < 2; ++i) {
        // The values follow d, pad and layer in the entry's field list, so connection is field 3
        // and connectMode field 4.
        const FieldId id = fields[3 + i].id;
        if (!values[i] || id == kNoField) continue;
        // The direction decides between storing the caller's byte and fetching into it. A fetch
        // that finds no value leaves the byte as it was and still returns 0.
        if (!IsFetch(d))
            o->SetIndexed(id, layer, Value::Int(*values[i]));
        else if (const Value* v = o->Indexed(id, layer))
            *values[i] = static_cast<uint8_t>(v->AsInt());
    }
    return 0;
}

// Takes pads only: a via gives 1, as does a layer above 82, before the pad stack is touched.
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
