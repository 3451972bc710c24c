// The entry points of the PCB library, inside the library.
//
// Each export PcbApi_Foo forwards to Entry<PcbSlot_Foo>::Run. Most entries
// need nothing of their own: the primary template moves their values by the
// shape of their parameters, into the object's fields (direction, handle,
// values), into the fields kept per index (direction, handle, index, values)
// or into a layer record of a board (direction, layer, board, values).
// Entries that do more are declared below and defined in the PcbApi*.cpp
// files by subject.
#pragma once

#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "PcbPadStack.h"
#include "PcbSchema.h"
#include "PcbStore.h"
#include "RT_PCB.h"
#include "RT_PcbApi.h"

namespace qelpcb::api {

// The function type and result of each entry.
template <int Slot>
struct SlotInfo;
#define QELPCB_SLOT_INFO(PREFIX, NAME, RESULT, NEUTRAL, WRAP, PARAMS, ARGS) \
    template <>                                                              \
    struct SlotInfo<PcbSlot_##NAME> {                                        \
        using Result = RESULT;                                               \
    };
PCBAPI_ENTRIES(QELPCB_SLOT_INFO)
#undef QELPCB_SLOT_INFO

inline PcbStore& Store() { return PcbStore::Instance(); }
inline bool IsFetch(uint8_t d) { return d == 1; }

// Where a generic exchange keeps its values.
class Target {
public:
    static Target Record(FieldMap& map) { return Target(&map, nullptr, 0); }
    static Target Indexed(PcbObject& object, int32_t index) { return Target(nullptr, &object, index); }

    const Value* Get(FieldId id) const { return map_ ? map_->Find(id) : object_->Indexed(id, index_); }
    void Set(FieldId id, Value&& v) {
        if (map_)
            map_->Set(id, std::move(v));
        else
            object_->SetIndexed(id, index_, std::move(v));
    }

private:
    Target(FieldMap* map, PcbObject* object, int32_t index) : map_(map), object_(object), index_(index) {}
    FieldMap* map_;
    PcbObject* object_;
    int32_t index_;
};

// A caller's number may be a field of a packed record (a rule's sub-scope,
// an outline's vertex) and so lie at any address: it is read and written as
// bytes.
template <class T>
T LoadCallerValue(const T* p) {
    T v;
    std::memcpy(&v, static_cast<const void*>(p), sizeof(T));
    return v;
}
template <class T>
void StoreCallerValue(T* p, T v) {
    std::memcpy(static_cast<void*>(p), &v, sizeof(T));
}

// One value: a store keeps it in the form it came in, a fetch gives back
// what was kept and leaves the caller's variable alone when nothing was.
template <class T>
void Move(bool fetch, Target& t, const ParamField& f, T* p) {
    if (!p || f.id == kNoField) return;
    if constexpr (std::is_integral_v<T>) {
        if (f.conv == Conv::LegacyLayer) {
            if (!fetch) {
                t.Set(f.id, Value::Int(LegacyLayerToLayer(static_cast<uint8_t>(LoadCallerValue(p))).Value));
            } else if (const Value* v = t.Get(f.id)) {
                uint8_t legacy = 0;
                try {
                    legacy = LayerToLegacy(TV7_Layer(static_cast<uint32_t>(v->AsInt())));
                } catch (...) {
                }
                StoreCallerValue(p, static_cast<T>(legacy));
            }
            return;
        }
        if (!fetch)
            t.Set(f.id, Value::Int(static_cast<int64_t>(LoadCallerValue(p))));
        else if (const Value* v = t.Get(f.id))
            StoreCallerValue(p, static_cast<T>(v->AsInt()));
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!fetch)
            t.Set(f.id, Value::Real(static_cast<double>(LoadCallerValue(p))));
        else if (const Value* v = t.Get(f.id))
            StoreCallerValue(p, static_cast<T>(v->AsReal()));
    } else if constexpr (std::is_same_v<T, PcbShortString>) {
        // The characters go straight between the caller's text and the value.
        if (!fetch)
            t.Set(f.id, Value::Text(std::string_view(reinterpret_cast<const char*>(p->Bytes + 1), p->Length())));
        else if (const Value* v = t.Get(f.id))
            p->Assign(v->Bytes());
    } else if constexpr (std::is_same_v<T, PcbHandle>) {
        if (!fetch) {
            PcbObject* o = Store().Resolve(*p);
            t.Set(f.id, Value::Ref(o ? o->Id() : 0));
        } else if (const Value* v = t.Get(f.id)) {
            *p = PcbStore::HandleOf(Store().FindById(v->AsRef()));
        }
    } else if constexpr (std::is_same_v<T, PcbDoublePair>) {
        if (!fetch) {
            t.Set(f.id, Value::Real(p->First));
            t.Set(f.second, Value::Real(p->Second));
        } else {
            if (const Value* v = t.Get(f.id)) p->First = v->AsReal();
            if (const Value* v = t.Get(f.second)) p->Second = v->AsReal();
        }
    } else {
        // A block of bytes whose meaning is the host's.
        static_assert(std::is_trivially_copyable_v<T>, "values travel as plain bytes");
        if (!fetch) {
            t.Set(f.id, Value::Blob(std::string_view(reinterpret_cast<const char*>(p), sizeof(T))));
        } else if (const Value* v = t.Get(f.id)) {
            const std::string& bytes = v->Bytes();
            std::memset(p, 0, sizeof(T));
            std::memcpy(p, bytes.data(), bytes.size() < sizeof(T) ? bytes.size() : sizeof(T));
        }
    }
}

// The values from parameter position `first` on.
template <class... P>
void MoveAll(bool fetch, Target& t, const std::vector<ParamField>& fields, size_t first, P*... values) {
    size_t i = first;
    ((i < fields.size() ? Move(fetch, t, fields[i], values) : void(), ++i), ...);
}

template <class T>
constexpr bool IsValuePointer = std::is_pointer_v<T> && !std::is_const_v<std::remove_pointer_t<T>> &&
                                !std::is_same_v<T, PcbHandle>;
template <class T>
constexpr bool IsValuePointer2 = IsValuePointer<T> || std::is_same_v<T, PcbHandle*>;

// The shape of an entry's parameters.
enum class Shape { None, Query, Indexed, LayerRecord };

template <class... A>
constexpr Shape ShapeOf() {
    using T = std::tuple<A..., void*, void*, void*>;
    constexpr size_t n = sizeof...(A);
    if constexpr (n >= 2) {
        using A0 = std::tuple_element_t<0, T>;
        using A1 = std::tuple_element_t<1, T>;
        using A2 = std::tuple_element_t<2, T>;
        constexpr bool dir = std::is_same_v<A0, uint8_t>;
        if constexpr (dir && std::is_same_v<A1, PcbHandle>) {
            constexpr bool restAre = []<size_t... I>(std::index_sequence<I...>) {
                return (IsValuePointer2<std::tuple_element_t<I + 2, T>> && ...);
            }(std::make_index_sequence<n - 2>{});
            if constexpr (restAre) return Shape::Query;
            if constexpr (n >= 3 && std::is_integral_v<A2>) {
                constexpr bool tail = []<size_t... I>(std::index_sequence<I...>) {
                    return (IsValuePointer2<std::tuple_element_t<I + 3, T>> && ...);
                }(std::make_index_sequence<n - 3>{});
                if constexpr (tail) return Shape::Indexed;
            }
        } else if constexpr (dir && n >= 3 && std::is_same_v<A1, uint8_t> && std::is_same_v<A2, PcbHandle>) {
            constexpr bool tail = []<size_t... I>(std::index_sequence<I...>) {
                return (IsValuePointer2<std::tuple_element_t<I + 3, T>> && ...);
            }(std::make_index_sequence<n - 3>{});
            if constexpr (tail) return Shape::LayerRecord;
        }
    }
    return Shape::None;
}

template <int Slot, class... P>
int32_t QueryObject(uint8_t d, PcbHandle h, P*... values) {
    PcbObject* o = Store().Resolve(h);
    if (!o) return 1;
    Target t = Target::Record(o->Fields());
    MoveAll(IsFetch(d), t, EntryFieldsOfSlot(Slot), 2, values...);
    return 0;
}

template <int Slot, class I, class... P>
int32_t QueryIndexed(uint8_t d, PcbHandle h, I index, P*... values) {
    PcbObject* o = Store().Resolve(h);
    if (!o) return 1;
    Target t = Target::Indexed(*o, static_cast<int32_t>(index));
    MoveAll(IsFetch(d), t, EntryFieldsOfSlot(Slot), 3, values...);
    return 0;
}

template <int Slot, class... P>
int32_t QueryLayerRecord(uint8_t d, uint8_t layer, PcbHandle board, P*... values) {
    PcbBoard* b = Store().ResolveBoard(board);
    FieldMap* record = b ? b->Layer(layer) : nullptr;
    if (!record) return 1;
    Target t = Target::Record(*record);
    MoveAll(IsFetch(d), t, EntryFieldsOfSlot(Slot), 3, values...);
    return 0;
}

template <int Slot>
struct Entry {
    using R = typename SlotInfo<Slot>::Result;

    template <class... A>
    static R Run(A... a) {
        constexpr Shape shape = ShapeOf<A...>();
        int32_t result = 0;
        if constexpr (shape == Shape::Query)
            result = QueryObject<Slot>(a...);
        else if constexpr (shape == Shape::Indexed)
            result = QueryIndexed<Slot>(a...);
        else if constexpr (shape == Shape::LayerRecord)
            result = QueryLayerRecord<Slot>(a...);
        // An entry whose values nobody describes answers its neutral value.
        if constexpr (std::is_void_v<R>)
            return;
        else if constexpr (std::is_pointer_v<R>)
            return nullptr;
        else
            return static_cast<R>(result);
    }
};

// Entries with behaviour of their own.
#define QELPCB_OWN_ENTRY(NAME, RESULT, PARAMS) \
    template <>                                \
    struct Entry<PcbSlot_##NAME> {             \
        static RESULT Run PARAMS;              \
    };

// Editor state (PcbApiBoard.cpp)
QELPCB_OWN_ENTRY(GetCurrentBoardHandle, PcbHandle, ())
QELPCB_OWN_ENTRY(SendCommand, int32_t, (const char* process, char* parameters, uint16_t size, uint32_t flags))
QELPCB_OWN_ENTRY(Percent_Init, void, (const PcbShortString* caption, int32_t total))
QELPCB_OWN_ENTRY(Percent_Update, void, ())
QELPCB_OWN_ENTRY(Percent_Finish, void, ())
QELPCB_OWN_ENTRY(GetBoardHandleFromFileName, PcbHandle, (const PcbShortString* path))
QELPCB_OWN_ENTRY(GetBoardHandleFromFullFileName, PcbHandle, (const PcbShortString* path))
QELPCB_OWN_ENTRY(QueryBoard, int32_t,
                 (uint8_t d, PcbHandle board, int32_t* value0, PcbShortString* fileName, uint8_t* byte1,
                  int32_t* value1, int32_t* value2, int32_t* value3, int32_t* value4, uint8_t* byte2,
                  uint32_t* currentLayer, int32_t* value5))
QELPCB_OWN_ENTRY(QueryObjectBoundingRectangle, int32_t,
                 (PcbHandle h, int32_t* left, int32_t* bottom, int32_t* right, int32_t* top))
QELPCB_OWN_ENTRY(GetDesignatorDisplayString, void, (PcbHandle h, PcbShortString* text))
QELPCB_OWN_ENTRY(GetObjectIdFromObjectHandle, uint8_t, (PcbHandle h))
// Event routing: every message is noted in the host's board updates, in
// order; the repour messages re-pour the polygon they carry.
QELPCB_OWN_ENTRY(EventRouter_SendMessage, int32_t,
                 (PcbHandle source, PcbHandle destination, uint16_t code, PcbHandle data))

// Objects, containers and iterators (PcbApiObjects.cpp)
QELPCB_OWN_ENTRY(ReplicateObject, PcbHandle, (PcbHandle object))
QELPCB_OWN_ENTRY(CreateObject, PcbHandle, (uint8_t kind))
QELPCB_OWN_ENTRY(CreateDimensionObject, PcbHandle, (uint8_t kind))
QELPCB_OWN_ENTRY(DestroyObject, int32_t, (PcbHandle object))
QELPCB_OWN_ENTRY(CreateRuleObject, PcbHandle, (uint8_t kind))
QELPCB_OWN_ENTRY(CreateClassObject, PcbHandle, (uint8_t kind))
QELPCB_OWN_ENTRY(CreateClassObjectEx, PcbHandle, (uint8_t kind))
QELPCB_OWN_ENTRY(AddObjectToContainer, int32_t, (PcbHandle container, PcbHandle object))
QELPCB_OWN_ENTRY(DeleteObjectFromContainer, int32_t, (PcbHandle container, PcbHandle object))
QELPCB_OWN_ENTRY(QueryComponent, int32_t,
                 (uint8_t d, PcbHandle h, uint16_t* stateFlags, uint16_t* objectWord, uint8_t* legacyLayer,
                  uint8_t* moveable, PcbHandle* nameText, PcbHandle* commentText, PcbShortString* pattern,
                  uint8_t* nameOn, uint8_t* commentOn, int32_t* x, int32_t* y, int32_t* componentValue1,
                  double* rotation, uint8_t* componentByte1))
QELPCB_OWN_ENTRY(CreateIterator, PcbHandle, (PcbHandle container, uint8_t kind, uint8_t method, uint32_t layer))
QELPCB_OWN_ENTRY(DestroyIterator, PcbHandle, (PcbHandle iterator))
QELPCB_OWN_ENTRY(GetNextObject, PcbHandle, (PcbHandle iterator))
QELPCB_OWN_ENTRY(GetFirstObject, PcbHandle, (PcbHandle iterator))
QELPCB_OWN_ENTRY(CreateSpatialIterator, PcbHandle,
                 (PcbHandle board, int32_t x1, int32_t y1, uint32_t kinds, int32_t layerCount, const uint32_t* layers,
                  int32_t y2, int32_t x2))
QELPCB_OWN_ENTRY(DestroySpatialIterator, PcbHandle, (PcbHandle iterator))
QELPCB_OWN_ENTRY(GetNextSpatialObject, PcbHandle, (PcbHandle iterator))
QELPCB_OWN_ENTRY(GetFirstSpatialObject, PcbHandle, (PcbHandle iterator))

// Pads and vias per layer (PcbApiPads.cpp; the four questions below)
// The four questions answer from the last pad's answers in a few
// instructions; Again works them out first, and notes a failure as the
// exports do (so that the exports need no frame of their own).
#define QELPCB_ANSWERED_ENTRY(NAME, PARAMS)   \
    template <>                               \
    struct Entry<PcbSlot_##NAME> {            \
        static int32_t Run PARAMS noexcept;   \
        static int32_t Again PARAMS noexcept; \
    };
QELPCB_ANSWERED_ENTRY(QueryPadOrViaShapeOnLayer, (PcbHandle h, uint8_t layer, uint8_t* shape))
QELPCB_OWN_ENTRY(SetPadShapeOnLayer, int32_t, (PcbHandle h, uint8_t layer, uint8_t shape))
// A pad's connection to each internal plane: sixteen calls in a row per
// exchange of its cache, both values moved at once.
QELPCB_OWN_ENTRY(QueryPadConnectToLayer, int32_t,
                 (uint8_t d, PcbHandle pad, uint8_t layer, uint8_t* connection, uint8_t* connectMode))
QELPCB_OWN_ENTRY(SetPadSizeOnLayer, int32_t, (PcbHandle h, uint8_t layer, int32_t xSize, int32_t ySize))
QELPCB_OWN_ENTRY(SetCRPctOnLayer, int32_t, (PcbHandle h, uint8_t layer, uint8_t percent))
QELPCB_ANSWERED_ENTRY(QueryPadOrViaSizeOnLayer, (PcbHandle h, uint8_t layer, int32_t* xSize, int32_t* ySize))
QELPCB_ANSWERED_ENTRY(QueryPadCornerRadiusOnLayer, (PcbHandle h, uint8_t layer, int32_t* radius))
QELPCB_ANSWERED_ENTRY(QueryPadCRPercentageOnLayer, (PcbHandle h, uint8_t layer, uint8_t* percent))
#undef QELPCB_ANSWERED_ENTRY

// Lists of records and outlines (PcbApiLists.cpp)
QELPCB_OWN_ENTRY(GetMemberFromClassAt, int32_t, (PcbHandle h, int32_t index, PcbShortString* member))
QELPCB_OWN_ENTRY(AddMemberToClass, int32_t, (PcbHandle h, const PcbShortString* member))
QELPCB_OWN_ENTRY(RemoveAllMembersFromClass, int32_t, (PcbHandle h))
QELPCB_OWN_ENTRY(References_Count, int32_t, (uint8_t d, PcbHandle h, int32_t* count))
QELPCB_OWN_ENTRY(References_At, int32_t,
                 (uint8_t d, PcbHandle h, int32_t index, PcbHandle* object, int32_t* x, int32_t* y, int32_t* anchor))
QELPCB_OWN_ENTRY(References_Add, int32_t, (PcbHandle h, PcbHandle object, int32_t x, int32_t y, int32_t anchor))
QELPCB_OWN_ENTRY(TextLocations_Count, int32_t, (uint8_t d, PcbHandle h, int32_t* count))
QELPCB_OWN_ENTRY(TextLocations_At, int32_t, (uint8_t d, PcbHandle h, int32_t index, int32_t* x, int32_t* y))
QELPCB_OWN_ENTRY(QueryBoardLayerPairsCount, int32_t, (PcbHandle board, int32_t* count, uint8_t d))
QELPCB_OWN_ENTRY(QueryBoardLayerPairAt, int32_t,
                 (uint8_t d, PcbHandle board, int32_t index, uint32_t* layer1, uint32_t* layer2, uint8_t* pairByte2,
                  uint8_t* pairByte1))
QELPCB_OWN_ENTRY(SetState_DeleteAllSubScopes, void, (PcbHandle rule, uint8_t scope))
QELPCB_OWN_ENTRY(SetState_AddSubscope, void,
                 (PcbHandle rule, uint8_t scope, uint8_t kind, const PcbShortString* name, uint8_t byte1,
                  uint8_t byte2, int32_t value1, int32_t value2, int32_t value3, int32_t value4))
QELPCB_OWN_ENTRY(GetState_SubScopesCount, int32_t, (PcbHandle rule, uint8_t scope))
QELPCB_OWN_ENTRY(GetState_SubscopeAt, void,
                 (PcbHandle rule, uint8_t scope, int32_t index, uint8_t* kind, PcbShortString* name, uint8_t* byte1,
                  uint8_t* byte2, int32_t* value1, int32_t* value2, int32_t* value3, int32_t* value4))
QELPCB_OWN_ENTRY(QueryPolygon, int32_t,
                 (uint8_t d, PcbHandle h, uint16_t* stateFlags, uint16_t* objectWord, uint32_t* layer, PcbHandle* net,
                  uint8_t* moveable, uint8_t* polyByte1, uint8_t* polyByte2, uint8_t* polyByte3, int32_t* polyValue1,
                  int32_t* polyValue2, uint8_t* polyByte4, uint8_t* hatchStyle, int32_t* polyValue3,
                  uint8_t* polyByte0, int32_t* segmentCount, PcbSegmentRecord* segments))
QELPCB_OWN_ENTRY(QuerySplitPlane, int32_t,
                 (uint8_t d, PcbHandle h, uint16_t* stateFlags, uint16_t* objectWord, uint32_t* layer, PcbHandle* net,
                  uint8_t* moveable, uint8_t* splitPlaneByte, int32_t* segmentCount, PcbSegmentRecord* segments))

#undef QELPCB_OWN_ENTRY

// Moves an outline between the caller's records and the object: at most
// PcbMaxOutlineVertices vertices and their closing record. False (nothing
// moved) for a count that does not fit the records.
bool MoveOutline(bool fetch, PcbObject& object, int32_t* count, PcbSegmentRecord* records);

// A pad's exchange asks for its shape, size, corner radius and corner
// percentage on each of its 83 layers in turn: the answers of the last pad or
// via asked are worked out for every layer at its first question, in one
// walk of its stack, and given while no object has changed since. The
// questions are most of the calls an import makes, so each is answered
// where the export is, with no call further when the answers stand.
struct AnsweredPad {
    PcbHandle handle = nullptr;
    uint64_t changes = 0;
    uint8_t kind = kNoObject;
    padstack::LayerAnswers answers;
};
extern AnsweredPad answeredPad;
// Works the answers out again for a handle that is not the last one asked
// (or after a change); nullptr for a handle of no pad or via.
const padstack::LayerAnswers* AnswerPadOrVia(PcbHandle h);

// Notes the failure being handled as the entry's (the export's name).
void NoteEntryFailure(const char* entry) noexcept;

// Whether the answers kept are those of the handle, a pad's or a via's
// (only a pad's when padOnly), for a layer they cover.
inline bool Answered(PcbHandle h, uint8_t layer, bool padOnly) {
    return h && h == answeredPad.handle && objectChanges == answeredPad.changes &&
           layer < padstack::LayerAnswers::kLayers && (!padOnly || answeredPad.kind == kPad);
}

inline int32_t Entry<PcbSlot_QueryPadOrViaShapeOnLayer>::Run(PcbHandle h, uint8_t layer, uint8_t* shape) noexcept {
    if (!Answered(h, layer, false) || !shape) return Again(h, layer, shape);
    *shape = static_cast<uint8_t>(answeredPad.answers.shape[layer]);
    return 0;
}

inline int32_t Entry<PcbSlot_QueryPadOrViaSizeOnLayer>::Run(PcbHandle h, uint8_t layer, int32_t* xSize,
                                                            int32_t* ySize) noexcept {
    if (!Answered(h, layer, false)) return Again(h, layer, xSize, ySize);
    if (xSize) *xSize = static_cast<int32_t>(answeredPad.answers.x[layer]);
    if (ySize) *ySize = static_cast<int32_t>(answeredPad.answers.y[layer]);
    return 0;
}

inline int32_t Entry<PcbSlot_QueryPadCornerRadiusOnLayer>::Run(PcbHandle h, uint8_t layer, int32_t* radius) noexcept {
    if (!Answered(h, layer, true) || !radius) return Again(h, layer, radius);
    *radius = static_cast<int32_t>(answeredPad.answers.cornerRadius[layer]);
    return 0;
}

inline int32_t Entry<PcbSlot_QueryPadCRPercentageOnLayer>::Run(PcbHandle h, uint8_t layer, uint8_t* percent) noexcept {
    if (!Answered(h, layer, true) || !percent) return Again(h, layer, percent);
    *percent = static_cast<uint8_t>(answeredPad.answers.cornerPercent[layer]);
    return 0;
}

}  // namespace qelpcb::api
