// The objects of the PCB editor: every design object of a board or a PCB
// library, the board itself with its layers, and the containers that hold
// them. A handle that crosses the entry points is the object's address;
// the store (PcbStore.h) tells live handles from stale ones.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PcbValue.h"

namespace qelpcb {

// The host's object identifiers.
enum ObjectKind : uint8_t {
    kNoObject = 0,
    kArc = 1,
    kPad = 2,
    kVia = 3,
    kTrack = 4,
    kText = 5,
    kFill = 6,
    kFromTo = 7,
    kNet = 8,
    kComponent = 9,
    kPolygon = 10,
    kRegion = 11,
    kComponentBody = 12,
    kDimension = 13,
    kCoordinate = 14,
    kObjectClass = 15,
    kRule = 16,
    kManualFromTo = 17,
    kDifferentialPair = 18,
    kViolation = 19,
    kEmbedded = 20,
    kEmbeddedBoard = 21,
    kSplitPlane = 22,
    kBoard = 25,
    kBoardOutline = 26,
};
constexpr int kKindSlots = 27;

// Kinds that the object factory makes (every kind but the board).
bool IsCreatableKind(int kind);
// "Track", "Pad", ...; "" for a number that names no kind.
const char* KindName(int kind);
// The kind of a name (case ignored); kNoObject when none.
ObjectKind KindFromName(const std::string& name);
// The plural heading of a kind in a dump ("Tracks").
const char* KindHeading(int kind);

// One vertex record of an outline, as the entry points pass it: a segment
// kind byte, the vertex X and Y, and 28 bytes of arc values (centre X and Y,
// radius, start and end angle) for segments that are not straight.
constexpr size_t kSegmentRecordSize = 37;
using SegmentRecord = std::array<uint8_t, kSegmentRecordSize>;
// An outline holds at most this many vertices plus its closing record.
constexpr int32_t kMaxOutlineVertices = 5000;

class PcbBoard;
class ObjectInterface;

// Counts every time an object is made, let go, or has its values reached for
// a change: what is worked out from an object's values (a pad's answers on
// every layer) holds while the count stands still.
extern uint64_t objectChanges;

class PcbObject {
public:
    PcbObject(ObjectId id, uint8_t kind);
    virtual ~PcbObject();
    PcbObject(const PcbObject&) = delete;
    PcbObject& operator=(const PcbObject&) = delete;
    // Objects live in the store's blocks (a board is large enough for the heap).
    static void* operator new(size_t bytes) { return arena::Allocate(bytes); }
    static void operator delete(void* p, size_t bytes) noexcept { arena::Free(p, bytes); }

    ObjectId Id() const { return id_; }
    uint8_t Kind() const { return kind_; }
    bool IsBoard() const { return kind_ == kBoard; }

    // The board the object is on (itself for a board); nullptr while it,
    // or a container it is in, is free. Found through the containers (two
    // at most): an object keeps no link of its own to its board.
    PcbBoard* Board() const;
    // The container that holds it (the board, a component, a footprint, a
    // polygon); nullptr while free.
    PcbObject* Parent() const { return parent_; }
    // Library footprints are components held by a library board.
    bool IsFootprint() const { return footprint_; }
    void SetFootprint(bool f);

    FieldMap& Fields() {
        ++objectChanges;
        return fields_;
    }
    const FieldMap& Fields() const { return fields_; }

    // Values stored per index (per legacy layer, per plot layer ...).
    const Value* Indexed(FieldId id, int32_t index) const;
    void SetIndexed(FieldId id, int32_t index, Value&& v);
    // Every index of every indexed field, in field order then index order.
    struct IndexedField {
        FieldId field;
        SparseValues values;  // by index
    };
    using IndexedFieldList = std::vector<IndexedField, arena::Allocator<IndexedField>>;
    const IndexedFieldList& IndexedFields() const;
    IndexedFieldList& MutableIndexedFields();

    // Lists of records (rule sub-scopes, references, class members ...).
    std::vector<FieldMap>& List(FieldId id);
    const std::vector<FieldMap>* FindList(FieldId id) const;
    struct NamedList {
        FieldId field;
        std::vector<FieldMap> records;
    };
    const std::vector<NamedList>& Lists() const;
    std::vector<NamedList>& MutableLists();

    // The outline of polygons, split planes and board outlines.
    std::vector<SegmentRecord>& Segments();
    const std::vector<SegmentRecord>& Segments() const;

    // Takes the values of another object: its record, indexed values, lists
    // and outline (a list of indexed values shared by several objects is
    // shared by this one too). What it holds and where it stands are its own.
    void CopyValuesOf(const PcbObject& from);

    // Lets go of the room its records keep for values to come.
    void Compact();
    // Makes room in its record for as many values as the last object of its
    // kind held when it was placed (Compact notes that), so that it is
    // filled with no move.
    void Presize();

    // Objects held by this container, by kind, each kind in the order added.
    const std::vector<std::unique_ptr<PcbObject>>& Children(int kind) const;
    bool HasChildren() const;
    // Every object held, kind by kind in kind order, as Children(kind) for
    // every kind gives them; f(child) must leave the lists as they are.
    template <class F>
    void ForEachChild(F&& f) const {
        for (const KindList* l = children_.get(); l; l = l->next.get())
            for (const auto& c : l->objects) f(*c);
    }
    void AdoptChild(std::unique_ptr<PcbObject> child);
    std::unique_ptr<PcbObject> ReleaseChild(PcbObject* child);

    // The interface object handed out for this object, if any (not counted).
    ObjectInterface* Interface() const { return interface_; }
    void SetInterface(ObjectInterface* i) { interface_ = i; }

    // Moves the object and what it holds by (dx, dy); texts, pads and
    // components also turn by angle degrees about (cx, cy) when angle != 0.
    void MoveBy(int32_t dx, int32_t dy);
    void RotateAbout(int32_t cx, int32_t cy, double angle);
    // Swaps the object's top and bottom side layers and mirrors X about cx.
    void FlipAbout(int32_t cx);

protected:
    friend class PcbStore;

    ObjectId id_;
    PcbObject* parent_ = nullptr;
    FieldMap fields_;

    // Lists and outlines, which few objects have.
    struct MoreExtras {
        static void* operator new(size_t bytes) { return arena::Allocate(bytes); }
        static void operator delete(void* p, size_t bytes) noexcept { arena::Free(p, bytes); }
        std::vector<NamedList> lists;
        std::vector<SegmentRecord> segments;
    };
    // Indexed values, which every pad and via has. Objects whose indexed
    // values are all kept in shared tables (a via's size on each of its
    // copper layers), or whose values are those of another object placed
    // before (pads of one style), share one list of them: a shared list is
    // never changed nor freed, and an object that changes its values takes
    // a copy first.
    struct Extras {
        static void* operator new(size_t bytes) { return arena::Allocate(bytes); }
        static void operator delete(void* p, size_t bytes) noexcept { arena::Free(p, bytes); }
        IndexedFieldList indexed;
        std::unique_ptr<MoreExtras> more;
        bool shared = false;
    };
    struct ExtrasRelease {
        void operator()(Extras* e) const {
            if (!e->shared) delete e;
        }
    };
    Extras& MutableExtras();
    MoreExtras& MutableMoreExtras();
    static Extras* SharedExtras(const IndexedFieldList& list);
    static Extras* SharedListOf(const IndexedFieldList& list);
    const MoreExtras* More() const { return extras_ ? extras_->more.get() : nullptr; }
    std::unique_ptr<Extras, ExtrasRelease> extras_;
    // What a container holds: a chain of one list for each kind it holds,
    // in kind order (a component holds three or four of the kinds). A
    // list, once made, stays where it is while others are added.
    struct KindList {
        static void* operator new(size_t bytes) { return arena::Allocate(bytes); }
        static void operator delete(void* p, size_t bytes) noexcept { arena::Free(p, bytes); }
        std::vector<std::unique_ptr<PcbObject>> objects;
        std::unique_ptr<KindList> next;
        uint8_t kind = 0;
    };
    std::unique_ptr<KindList> children_;
    std::vector<std::unique_ptr<PcbObject>>* FindChildList(int kind) const;
    ObjectInterface* interface_ = nullptr;
    // Kept beside the walk number: an object fills its last block whole.
    uint8_t kind_;
    bool footprint_ = false;

public:
    // The number the object has in the walk of the last save or dump.
    uint32_t WalkNumber() const { return walkNumber_; }
    void SetWalkNumber(uint32_t n) const { walkNumber_ = n; }

private:
    mutable uint32_t walkNumber_ = 0;
};

// The board of a PCB document or of a PCB library: its own record (kept in
// Fields()), the 82 legacy layers with their stack links and dielectrics,
// the board outline, and the objects placed on it. A library board holds
// footprints (components) and one of them is current.
class PcbBoard : public PcbObject {
public:
    PcbBoard(ObjectId id, bool library);
    ~PcbBoard() override;

    bool IsLibrary() const { return library_; }
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& name) { fileName_ = name; }

    // Layer records 1..82; other numbers give nullptr.
    FieldMap* Layer(int number);
    const FieldMap* Layer(int number) const;

    PcbObject* Outline() const { return outline_; }
    void SetOutline(PcbObject* outline) { outline_ = outline; }

    // Library boards: the current footprint (nullptr when there is none).
    PcbObject* CurrentFootprint() const { return currentFootprint_; }
    void SetCurrentFootprint(PcbObject* f) { currentFootprint_ = f; }
    // The first footprint of the name (case ignored), through an index that
    // follows footprints coming, going and being renamed.
    PcbObject* FindFootprint(const std::string& name) const;

    // The fields registered after start-up, in the order the board's file
    // named them first: a save writes them so again, whatever order this
    // process met them in.
    std::vector<FieldId>& DocumentFieldOrder() { return documentFieldOrder_; }
    const std::vector<FieldId>& DocumentFieldOrder() const { return documentFieldOrder_; }
    // The index is made again at the next lookup.
    void FootprintsChanged() const;
    // A footprint whose name is about to change: looked at again at the next lookup.
    void FootprintRenamed(PcbObject* footprint) const;

    // The default record of a new board: layer names, copper and dielectric
    // values, a stack from the top to the bottom layer.
    void InitialiseDefaults();

private:
    bool library_;
    std::string fileName_;
    std::array<FieldMap, 83> layers_;
    PcbObject* outline_ = nullptr;  // one of the children
    PcbObject* currentFootprint_ = nullptr;
    std::vector<FieldId> documentFieldOrder_;

    friend class PcbObject;
    struct FootprintIndex;
    mutable std::unique_ptr<FootprintIndex> footprintIndex_;
    void FootprintAdded(PcbObject* footprint) const;
};

inline PcbBoard* PcbObject::Board() const {
    const PcbObject* o = this;
    while (o && !o->IsBoard()) o = o->parent_;
    return static_cast<PcbBoard*>(const_cast<PcbObject*>(o));
}

inline const Value* PcbObject::Indexed(FieldId id, int32_t index) const {
    if (!extras_) return nullptr;
    for (const IndexedField& f : extras_->indexed)
        if (f.field == id) return f.values.Find(index);
    return nullptr;
}

// The interface side of an object: told when the object goes away, so that
// an interface still held by a caller no longer reaches it.
class ObjectInterface {
public:
    virtual void DetachObject() = 0;

protected:
    ~ObjectInterface() = default;
};

}  // namespace qelpcb
