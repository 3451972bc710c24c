// Entries that make, place, hold and walk objects.
#include <cmath>

#include "PcbApiEntries.h"
#include "PcbDefaults.h"

namespace qelpcb::api {

namespace {

PcbHandle Made(PcbObject* o) { return PcbStore::HandleOf(o); }

}  // namespace

// A free copy of the object and of what it holds, with new identities.
PcbHandle Entry<PcbSlot_ReplicateObject>::Run(PcbHandle object) {
    const PcbObject* o = Store().Resolve(object);
    return o ? Made(Store().Replicate(*o)) : nullptr;
}

PcbHandle Entry<PcbSlot_CreateObject>::Run(uint8_t kind) { return Made(CreateWithDefaults(kind)); }

PcbHandle Entry<PcbSlot_CreateDimensionObject>::Run(uint8_t kind) {
    PcbObject* o = CreateWithDefaults(kDimension);
    if (o) o->Fields().Set(fld::Get().DimensionKind, Value::Int(kind));
    return Made(o);
}

int32_t Entry<PcbSlot_DestroyObject>::Run(PcbHandle object) {
    return Store().DestroyObject(Store().Resolve(object)) ? 0 : 1;
}

PcbHandle Entry<PcbSlot_CreateRuleObject>::Run(uint8_t kind) {
    PcbObject* o = CreateWithDefaults(kRule);
    if (o) o->Fields().Set(fld::Get().RuleKind, Value::Int(kind));
    return Made(o);
}

PcbHandle Entry<PcbSlot_CreateClassObject>::Run(uint8_t kind) {
    PcbObject* o = CreateWithDefaults(kObjectClass);
    if (o) o->Fields().Set(fld::Get().ClassKind, Value::Int(kind));
    return Made(o);
}

PcbHandle Entry<PcbSlot_CreateClassObjectEx>::Run(uint8_t kind) { return Entry<PcbSlot_CreateClassObject>::Run(kind); }

int32_t Entry<PcbSlot_AddObjectToContainer>::Run(PcbHandle container, PcbHandle object) {
    return Store().AddToContainer(Store().Resolve(container), Store().Resolve(object)) ? 0 : 1;
}

int32_t Entry<PcbSlot_DeleteObjectFromContainer>::Run(PcbHandle container, PcbHandle object) {
    return Store().RemoveFromContainer(Store().Resolve(container), Store().Resolve(object)) ? 0 : 1;
}

int32_t Entry<PcbSlot_QueryComponent>::Run(uint8_t d, PcbHandle h, uint16_t* stateFlags, uint16_t* objectWord,
                                           uint8_t* legacyLayer, uint8_t* moveable, PcbHandle* nameText,
                                           PcbHandle* commentText, PcbShortString* pattern, uint8_t* nameOn,
                                           uint8_t* commentOn, int32_t* x, int32_t* y, int32_t* componentValue1,
                                           double* rotation, uint8_t* componentByte1) {
    PcbObject* o = Store().Resolve(h);
    if (!o) return 1;
    const fld::Ids& f = fld::Get();
    const FieldMap& v = o->Fields();
    const int64_t oldX = v.GetInt(f.X), oldY = v.GetInt(f.Y);
    const double oldRotation = v.GetReal(f.Rotation);
    const int64_t oldLayer = v.GetInt(f.Layer, 1);
    const int32_t result =
        QueryObject<PcbSlot_QueryComponent>(d, h, stateFlags, objectWord, legacyLayer, moveable, nameText, commentText,
                                            pattern, nameOn, commentOn, x, y, componentValue1, rotation, componentByte1);
    if (d != 2) return result;
    // A placed component takes what it holds along. Its primitives keep
    // their place in the component's own frame: the old placement is undone
    // (moved back to the origin, turned back, flipped back when it was on the
    // bottom) and the new one applied (flipped when on the bottom, turned,
    // moved), so the same placement puts them in the same place whatever
    // placements came before.
    const int64_t newX = v.GetInt(f.X), newY = v.GetInt(f.Y);
    const double newRotation = v.GetReal(f.Rotation);
    const bool oldBottom = oldLayer == 32, newBottom = v.GetInt(f.Layer, 1) == 32;
    if (newX == oldX && newY == oldY && newRotation == oldRotation && oldBottom == newBottom) return result;
    // The designator and comment texts keep their own places: the caller
    // sets them relative to the new location itself.
    const ObjectId name = v.GetRef(f.NameText), comment = v.GetRef(f.CommentText);
    // A component at the origin (as one is made) has no move to undo.
    const bool fromOrigin = oldX == 0 && oldY == 0, toOrigin = newX == 0 && newY == 0;
    o->ForEachChild([&](PcbObject& c) {
        if (c.Id() == name || c.Id() == comment) return;
        if (!fromOrigin) c.MoveBy(static_cast<int32_t>(-oldX), static_cast<int32_t>(-oldY));
        c.RotateAbout(0, 0, -oldRotation);
        if (oldBottom) c.FlipAbout(0);
        if (newBottom) c.FlipAbout(0);
        c.RotateAbout(0, 0, newRotation);
        if (!toOrigin) c.MoveBy(static_cast<int32_t>(newX), static_cast<int32_t>(newY));
    });
    return result;
}

// ---------------------------------------------------------------------------
// Iterators

PcbHandle Entry<PcbSlot_CreateIterator>::Run(PcbHandle container, uint8_t kind, uint8_t method, uint32_t layer) {
    return Store().CreateIterator(Store().Resolve(container), kind, method, layer);
}

PcbHandle Entry<PcbSlot_DestroyIterator>::Run(PcbHandle iterator) {
    Store().DestroyIterator(Store().ResolveIterator(iterator));
    return nullptr;
}

PcbHandle Entry<PcbSlot_GetFirstObject>::Run(PcbHandle iterator) {
    return Made(Store().First(Store().ResolveIterator(iterator)));
}

PcbHandle Entry<PcbSlot_GetNextObject>::Run(PcbHandle iterator) {
    return Made(Store().Next(Store().ResolveIterator(iterator)));
}

PcbHandle Entry<PcbSlot_CreateSpatialIterator>::Run(PcbHandle board, int32_t x1, int32_t y1, uint32_t kinds,
                                                    int32_t layerCount, const uint32_t* layers, int32_t y2,
                                                    int32_t x2) {
    std::vector<uint32_t> wanted;
    if (layers && layerCount > 0) wanted.assign(layers, layers + layerCount);
    return Store().CreateSpatialIterator(Store().ResolveBoard(board), x1, y1, x2, y2, kinds, wanted);
}

PcbHandle Entry<PcbSlot_DestroySpatialIterator>::Run(PcbHandle iterator) {
    return Entry<PcbSlot_DestroyIterator>::Run(iterator);
}
PcbHandle Entry<PcbSlot_GetFirstSpatialObject>::Run(PcbHandle iterator) {
    return Entry<PcbSlot_GetFirstObject>::Run(iterator);
}
PcbHandle Entry<PcbSlot_GetNextSpatialObject>::Run(PcbHandle iterator) {
    return Entry<PcbSlot_GetNextObject>::Run(iterator);
}

}  // namespace qelpcb::api
