// Entries over lists: class members, rule sub-scopes, dimension references
// and text locations, the board's drill-layer pairs, and outlines.
#include <cstring>

#include "PcbApiEntries.h"

namespace qelpcb::api {

namespace {

// Kind 0 accepts any object. A handle that doesn't resolve and one of the wrong kind both come
// back as null, so callers need a single test.
PcbObject* Of(PcbHandle h, int kind) {
    PcbObject* o = Store().Resolve(h);
    return o && (kind == 0 || o->Kind() == kind) ? o : nullptr;
}

// One value of a record, by the same rules as a field.
template <class T>
void MoveField(bool fetch, FieldMap& record, FieldId id, T* p) {
    // The record is wrapped as a target and given a throwaway field description, so Move can treat
    // one value of a list record as it treats an object's field. With fetch true the value goes
    // from the record to p, with false from p into the record.
    Target t = Target::Record(record);
    ParamField f;
    f.pointer = true;
    f.id = id;
    Move(fetch, t, f, p);
}

// A count entry of a list: a fetch answers it, a store makes the list that
// long (new records empty).
int32_t Count(uint8_t d, std::vector<FieldMap>& list, int32_t* count) {
    // The count pointer is needed in both directions: a fetch writes through it and a store reads
    // the new length from it.
    if (!count) return 1;
    if (IsFetch(d)) {
        *count = static_cast<int32_t>(list.size());
        return 0;
    }
    // Rejected before the cast below, where -1 would turn into an enormous size_t and resize would
    // throw.
    if (*count < 0) return 1;
    // Records below the new length keep their contents. Shrinking drops the records at the end for
    // good, so storing 2 over a list of 5 loses the last three.
    list.resize(static_cast<size_t>(*count));
    return 0;
}

// The record at an index: a fetch needs it to exist, a store makes room.
FieldMap* RecordAt(uint8_t d, std::vector<FieldMap>& list, int32_t index) {
    // A negative index has to go first, because the cast in the next test would make it look like
    // a huge position.
    if (index < 0) return nullptr;
    if (static_cast<size_t>(index) >= list.size()) {
        // The limit applies only when the list would have to grow, and keeps a wild index from
        // claiming huge amounts of memory. Index 1000000 itself still passes and gives a list of
        // 1000001 records.
        if (IsFetch(d) || index > 1000000) return nullptr;
        // Storing at index 5 in a list of 2 makes it 6 long, with records 2 to 4 left empty. The
        // pointer returned below points into the vector, so it holds only until the list next
        // changes size.
        list.resize(static_cast<size_t>(index) + 1);
    }
    return &list[static_cast<size_t>(index)];
}

// Scope 0 picks the first sub-scope list and 1 the second. Any other scope, or a handle that isn't
// a rule, gives null, which every sub-scope entry tests before touching the list.
std::vector<FieldMap>* ScopeList(PcbHandle rule, uint8_t scope) {
    PcbObject* o = Of(rule, kRule);
    if (!o || scope > 1) return nullptr;
    return &o->List(scope == 0 ? fld::Get().SubScopes1 : fld::Get().SubScopes2);
}

}  // namespace

// ---------------------------------------------------------------------------
// Class members

int32_t Entry<PcbSlot_GetMemberFromClassAt>::Run(PcbHandle h, int32_t index, PcbShortString* member) {
    PcbObject* o = Of(h, kObjectClass);
    if (!o || !member) return 1;
    const std::vector<FieldMap>& members = o->List(fld::Get().Members);
    // Reading never grows the list, so an index at or past the end fails and leaves the caller's
    // string as it was.
    if (index < 0 || static_cast<size_t>(index) >= members.size()) return 1;
    member->Assign(members[static_cast<size_t>(index)].GetText(fld::Get().MemberName));
    return 0;
}

// Members are appended in call order without a search for the name, so adding the same name twice
// keeps two records, and GetMemberFromClassAt finds the new one at the last index.
int32_t Entry<PcbSlot_AddMemberToClass>::Run(PcbHandle h, const PcbShortString* member) {
    PcbObject* o = Of(h, kObjectClass);
    if (!o || !member) return 1;
    FieldMap record;
    record.Set(fld::Get().MemberName, Value::Text(member->Str()));
    o->List(fld::Get().Members).push_back(std::move(record));
    return 0;
}

int32_t Entry<PcbSlot_RemoveAllMembersFromClass>::Run(PcbHandle h) {
    PcbObject* o = Of(h, kObjectClass);
    if (!o) return 1;
    // Clearing a class that has no members also succeeds.
    o->List(fld::Get().Members).clear();
    return 0;
}

// ---------------------------------------------------------------------------
// Dimension references and text locations

int32_t Entry<PcbSlot_References_Count>::Run(uint8_t d, PcbHandle h, int32_t* count) {
    PcbObject* o = Of(h, kDimension);
    return o ? Count(d, o->List(fld::Get().References), count) : 1;
}

int32_t Entry<PcbSlot_References_At>::Run(uint8_t d, PcbHandle h, int32_t index, PcbHandle* object, int32_t* x,
                                          int32_t* y, int32_t* anchor) {
    PcbObject* o = Of(h, kDimension);
    if (!o) return 1;
    // A store may lengthen the list here, before any value is moved. A failed fetch returns before
    // the outputs are touched.
    FieldMap* r = RecordAt(d, o->List(fld::Get().References), index);
    if (!r) return 1;
    const fld::Ids& f = fld::Get();
    MoveField(IsFetch(d), *r, f.RefObject, object);
    MoveField(IsFetch(d), *r, f.RefX, x);
    MoveField(IsFetch(d), *r, f.RefY, y);
    MoveField(IsFetch(d), *r, f.RefAnchor, anchor);
    return 0;
}

int32_t Entry<PcbSlot_References_Add>::Run(PcbHandle h, PcbHandle object, int32_t x, int32_t y, int32_t anchor) {
    PcbObject* o = Of(h, kDimension);
    if (!o) return 1;
    FieldMap r;
    const fld::Ids& f = fld::Get();
    // The parameters are local copies, so their addresses can serve as the source of a store.
    // Going through MoveField keeps an added reference in the same form as one stored with
    // References_At.
    MoveField(false, r, f.RefObject, &object);
    MoveField(false, r, f.RefX, &x);
    MoveField(false, r, f.RefY, &y);
    MoveField(false, r, f.RefAnchor, &anchor);
    // Appended only once complete, so an exception while filling the record leaves the list
    // unchanged.
    o->List(f.References).push_back(std::move(r));
    return 0;
}

int32_t Entry<PcbSlot_TextLocations_Count>::Run(uint8_t d, PcbHandle h, int32_t* count) {
    PcbObject* o = Of(h, kDimension);
    return o ? Count(d, o->List(fld::Get().TextLocations), count) : 1;
}

int32_t Entry<PcbSlot_TextLocations_At>::Run(uint8_t d, PcbHandle h, int32_t index, int32_t* x, int32_t* y) {
    PcbObject* o = Of(h, kDimension);
    if (!o) return 1;
    // Same growth rule as for references: storing location 3 in an empty list creates four
    // records, the first three empty.
    FieldMap* r = RecordAt(d, o->List(fld::Get().TextLocations), index);
    if (!r) return 1;
    MoveField(IsFetch(d), *r, fld::Get().LocX, x);
    MoveField(IsFetch(d), *r, fld::Get().LocY, y);
    return 0;
}

// ---------------------------------------------------------------------------
// Drill-layer pairs

int32_t Entry<PcbSlot_QueryBoardLayerPairsCount>::Run(PcbHandle board, int32_t* count, uint8_t d) {
    // Boards are resolved by their own call instead of Of. Note that d comes last in this entry,
    // while the other count entries take it first.
    PcbBoard* b = Store().ResolveBoard(board);
    return b ? Count(d, b->List(fld::Get().LayerPairs), count) : 1;
}

int32_t Entry<PcbSlot_QueryBoardLayerPairAt>::Run(uint8_t d, PcbHandle board, int32_t index, uint32_t* layer1,
                                                  uint32_t* layer2, uint8_t* pairByte2, uint8_t* pairByte1) {
    PcbBoard* b = Store().ResolveBoard(board);
    if (!b) return 1;
    FieldMap* r = RecordAt(d, b->List(fld::Get().LayerPairs), index);
    if (!r) return 1;
    const fld::Ids& f = fld::Get();
    MoveField(IsFetch(d), *r, f.PairLayer1, layer1);
    MoveField(IsFetch(d), *r, f.PairLayer2, layer2);
    // The second byte comes before the first in the parameter list, so each is matched to its
    // field by name, not by position.
    MoveField(IsFetch(d), *r, f.PairByte2, pairByte2);
    MoveField(IsFetch(d), *r, f.PairByte1, pairByte1);
    return 0;
}

// ---------------------------------------------------------------------------
// Rule sub-scopes

void Entry<PcbSlot_SetState_DeleteAllSubScopes>::Run(PcbHandle rule, uint8_t scope) {
    // With no result to return, a bad rule or scope is simply ignored.
    if (auto* list = ScopeList(rule, scope)) list->clear();
}

void Entry<PcbSlot_SetState_AddSubscope>::Run(PcbHandle rule, uint8_t scope, uint8_t kind, const PcbShortString* name,
                                              uint8_t byte1, uint8_t byte2, int32_t value1, int32_t value2,
                                              int32_t value3, int32_t value4) {
    auto* list = ScopeList(rule, scope);
    if (!list) return;
    const fld::Ids& f = fld::Get();
    FieldMap r;
    r.Set(f.SubKind, Value::Int(kind));
    // A null name is stored as empty text, so the record still gets a name field.
    r.Set(f.SubName, Value::Text(name ? name->Str() : std::string()));
    r.Set(f.SubByte1, Value::Int(byte1));
    r.Set(f.SubByte2, Value::Int(byte2));
    r.Set(f.SubValue1, Value::Int(value1));
    r.Set(f.SubValue2, Value::Int(value2));
    r.Set(f.SubValue3, Value::Int(value3));
    r.Set(f.SubValue4, Value::Int(value4));
    list->push_back(std::move(r));
}

int32_t Entry<PcbSlot_GetState_SubScopesCount>::Run(PcbHandle rule, uint8_t scope) {
    auto* list = ScopeList(rule, scope);
    // An unusable rule or scope answers 0, the same as an empty list, so a loop over the count
    // does nothing in either case.
    return list ? static_cast<int32_t>(list->size()) : 0;
}

void Entry<PcbSlot_GetState_SubscopeAt>::Run(PcbHandle rule, uint8_t scope, int32_t index, uint8_t* kind,
                                             PcbShortString* name, uint8_t* byte1, uint8_t* byte2, int32_t* value1,
                                             int32_t* value2, int32_t* value3, int32_t* value4) {
    auto* list = ScopeList(rule, scope);
    // Out of range leaves every output untouched. The caller gets no sign of it, so it should keep
    // index below GetState_SubScopesCount.
    if (!list || index < 0 || static_cast<size_t>(index) >= list->size()) return;
    FieldMap& r = (*list)[static_cast<size_t>(index)];
    const fld::Ids& f = fld::Get();
    MoveField(true, r, f.SubKind, kind);
    MoveField(true, r, f.SubName, name);
    MoveField(true, r, f.SubByte1, byte1);
    MoveField(true, r, f.SubByte2, byte2);
    MoveField(true, r, f.SubValue1, value1);
    MoveField(true, r, f.SubValue2, value2);
    MoveField(true, r, f.SubValue3, value3);
    MoveField(true, r, f.SubValue4, value4);
}

// ---------------------------------------------------------------------------
// Outlines

bool MoveOutline(bool fetch, PcbObject& object, int32_t* count, PcbSegmentRecord* records) {
    if (!count) return false;
    std::vector<SegmentRecord>& kept = object.Segments();
    if (fetch) {
        // The kept list includes the closing record but the count leaves it out: 5 kept records
        // are reported as 4 vertices. An empty outline reports 0, not -1.
        const int32_t n = kept.empty() ? 0 : static_cast<int32_t>(kept.size()) - 1;
        // Null records ask for the count alone, which lets a caller size its buffer first. That
        // buffer needs room for count + 1 records, as the closing one is copied too.
        if (records)
            for (size_t i = 0; i < kept.size(); ++i) std::memcpy(&records[i], kept[i].data(), kSegmentRecordSize);
        *count = n;
        return true;
    }
    // The caller's records hold at most PcbMaxOutlineVertices vertices and
    // the closing record; a larger count would read past them.
    const int32_t n = *count;
    // Null records are accepted with a count of 0, since nothing is read then.
    if (n < 0 || n > PcbMaxOutlineVertices || (n > 0 && !records)) return false;
    // A count of 4 makes 5 slots, the last for the closing record, which the loop below takes from
    // the caller as given. A count of 0 empties the outline altogether instead of leaving a lone
    // closing record.
    kept.assign(n > 0 ? static_cast<size_t>(n) + 1 : 0, SegmentRecord{});
    for (size_t i = 0; i < kept.size(); ++i) std::memcpy(kept[i].data(), &records[i], kSegmentRecordSize);
    return true;
}

int32_t Entry<PcbSlot_QueryPolygon>::Run(uint8_t d, PcbHandle h, uint16_t* stateFlags, uint16_t* objectWord,
                                         uint32_t* layer, PcbHandle* net, uint8_t* moveable, uint8_t* polyByte1,
                                         uint8_t* polyByte2, uint8_t* polyByte3, int32_t* polyValue1,
                                         int32_t* polyValue2, uint8_t* polyByte4, uint8_t* hatchStyle,
                                         int32_t* polyValue3, uint8_t* polyByte0, int32_t* segmentCount,
                                         PcbSegmentRecord* segments) {
    PcbObject* o = Store().Resolve(h);
    if (!o) return 1;
    // A count that does not fit refuses the whole store: nothing half-written.
    if (!IsFetch(d) && segmentCount && (*segmentCount < 0 || *segmentCount > PcbMaxOutlineVertices)) {
        // MoveOutline refuses such a count as well, but it runs after the plain fields have been
        // stored, so the test has to come before QueryObject.
        Store().NoteFailure("PcbApi_QueryPolygon: an outline of " + std::to_string(*segmentCount) +
                            " vertices does not fit (at most " + std::to_string(PcbMaxOutlineVertices) + ")");
        return 1;
    }
    // The plain fields go through the shared query; the outline is a list of raw records and is
    // moved separately afterwards.
    QueryObject<PcbSlot_QueryPolygon>(d, h, stateFlags, objectWord, layer, net, moveable, polyByte1, polyByte2,
                                      polyByte3, polyValue1, polyValue2, polyByte4, hatchStyle, polyValue3, polyByte0);
    return MoveOutline(IsFetch(d), *o, segmentCount, segments) ? 0 : 1;
}

int32_t Entry<PcbSlot_QuerySplitPlane>::Run(uint8_t d, PcbHandle h, uint16_t* stateFlags, uint16_t* objectWord,
                                            uint32_t* layer, PcbHandle* net, uint8_t* moveable,
                                            uint8_t* splitPlaneByte, int32_t* segmentCount,
                                            PcbSegmentRecord* segments) {
    PcbObject* o = Store().Resolve(h);
    if (!o) return 1;
    // Same early test as in QueryPolygon, for the same reason: past this point QueryObject changes
    // the object. A fetch skips it, because the count is then only an output and may hold anything
    // on entry.
    if (!IsFetch(d) && segmentCount && (*segmentCount < 0 || *segmentCount > PcbMaxOutlineVertices)) {
        Store().NoteFailure("PcbApi_QuerySplitPlane: an outline of " + std::to_string(*segmentCount) +
                            " vertices does not fit (at most " + std::to_string(PcbMaxOutlineVertices) + ")");
        return 1;
    }
    QueryObject<PcbSlot_QuerySplitPlane>(d, h, stateFlags, objectWord, layer, net, moveable, splitPlaneByte);
    return MoveOutline(IsFetch(d), *o, segmentCount, segments) ? 0 : 1;
}

}  // namespace qelpcb::api
