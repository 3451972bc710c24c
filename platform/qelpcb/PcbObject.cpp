#include "PcbObject.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <string>
#include <unordered_map>

#include "HostApi.h"
#include "PcbDefaults.h"
#include "PcbSchema.h"

namespace qelpcb {

namespace {

struct KindInfo {
    int kind;
    const char* name;
    const char* heading;
};

constexpr KindInfo kKinds[] = {
    {kArc, "Arc", "Arcs"},
    {kPad, "Pad", "Pads"},
    {kVia, "Via", "Vias"},
    {kTrack, "Track", "Tracks"},
    {kText, "Text", "Texts"},
    {kFill, "Fill", "Fills"},
    {kFromTo, "FromTo", "From-tos"},
    {kNet, "Net", "Nets"},
    {kComponent, "Component", "Components"},
    {kPolygon, "Polygon", "Polygons"},
    {kRegion, "Region", "Regions"},
    {kComponentBody, "ComponentBody", "Component bodies"},
    {kDimension, "Dimension", "Dimensions"},
    {kCoordinate, "Coordinate", "Coordinates"},
    {kObjectClass, "Class", "Classes"},
    {kRule, "Rule", "Rules"},
    {kManualFromTo, "ManualFromTo", "Manual from-tos"},
    {kDifferentialPair, "DifferentialPair", "Differential pairs"},
    {kViolation, "Violation", "Violations"},
    {kEmbedded, "Embedded", "Embedded objects"},
    {kEmbeddedBoard, "EmbeddedBoard", "Embedded boards"},
    {kSplitPlane, "SplitPlane", "Split planes"},
    {kBoard, "Board", "Boards"},
    {kBoardOutline, "BoardOutline", "Board outline"},
};

const KindInfo* Info(int kind) {
    for (const KindInfo& k : kKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

bool SameNoCaseAscii(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The top and bottom side layers of a flip, as legacy numbers.
int FlippedLegacy(int n) {
    switch (n) {
        case 1: return 32;
        case 32: return 1;
        case 33: return 34;
        case 34: return 33;
        case 35: return 36;
        case 36: return 35;
        case 37: return 38;
        case 38: return 37;
        default: return n;
    }
}

constexpr double kPi = 3.14159265358979323846;

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// The name records of indexed footprints, and their footprints: a change of
// such a name is handed to the index of the footprint's board.
std::unordered_map<const SparseValues*, PcbObject*>& IndexedNames() {
    static auto* names = new std::unordered_map<const SparseValues*, PcbObject*>;
    return *names;
}

void NameChanged(const SparseValues* record) {
    auto& names = IndexedNames();
    if (names.empty()) return;
    auto it = names.find(record);
    if (it != names.end() && it->second->Parent() && it->second->Parent()->IsBoard())
        static_cast<const PcbBoard*>(it->second->Parent())->FootprintRenamed(it->second);
}

void RotatePoint(int64_t& x, int64_t& y, int32_t cx, int32_t cy, double angle) {
    const double a = angle * kPi / 180.0;
    const double dx = static_cast<double>(x - cx), dy = static_cast<double>(y - cy);
    x = cx + std::llround(dx * std::cos(a) - dy * std::sin(a));
    y = cy + std::llround(dx * std::sin(a) + dy * std::cos(a));
}

double NormalisedAngle(double a) {
    a = std::fmod(a, 360.0);
    if (a < 0) a += 360.0;
    return a;
}

}  // namespace

bool IsCreatableKind(int kind) { return kind != kBoard && Info(kind) != nullptr; }

const char* KindName(int kind) {
    const KindInfo* i = Info(kind);
    return i ? i->name : "";
}

const char* KindHeading(int kind) {
    const KindInfo* i = Info(kind);
    return i ? i->heading : "";
}

ObjectKind KindFromName(const std::string& name) {
    for (const KindInfo& k : kKinds)
        if (SameNoCaseAscii(name, k.name)) return static_cast<ObjectKind>(k.kind);
    return kNoObject;
}

// ---------------------------------------------------------------------------
// PcbObject

uint64_t objectChanges = 0;

namespace {

// How large the records of the last object of each kind were when it was
// placed: its own values, its indexed fields and the values of each. An
// object is filled through the entry points one value at a time, and an
// import places thousands of objects alike: a record made that large at
// once is filled with no move, where growing it took half a dozen. Made on
// first use and never freed, like the other tables of the library.
struct PlacedSizes {
    uint32_t own = 0;
    uint32_t indexedFields = 0;
    std::vector<uint32_t> indexedValues;  // by field id
};
PlacedSizes* placedSizes = nullptr;

PlacedSizes& PlacedOf(uint8_t kind) {
    if (!placedSizes) placedSizes = new PlacedSizes[kKindSlots];
    return placedSizes[kind < kKindSlots ? kind : 0];
}

}  // namespace

PcbObject::PcbObject(ObjectId id, uint8_t kind) : id_(id), fields_(FieldDefaults(kind)), kind_(kind) {
    ++objectChanges;
}

PcbObject::~PcbObject() {
    ++objectChanges;
    if (interface_) interface_->DetachObject();
    if (footprint_) IndexedNames().erase(&fields_);
}

void PcbObject::SetFootprint(bool f) {
    if (f == footprint_) return;
    footprint_ = f;
    if (!f) IndexedNames().erase(&fields_);
    if (parent_ && parent_->IsBoard()) static_cast<PcbBoard*>(parent_)->FootprintsChanged();
}

PcbObject::Extras& PcbObject::MutableExtras() {
    ++objectChanges;
    if (!extras_) {
        extras_.reset(new Extras);
    } else if (extras_->shared) {
        auto* own = new Extras;
        own->indexed = extras_->indexed;
        extras_.reset(own);
    }
    return *extras_;
}

void PcbObject::Presize() {
    const PlacedSizes& placed = PlacedOf(kind_);
    fields_.MutableOwn().reserve(placed.own);
}

void PcbObject::Compact() {
    PlacedSizes& placed = PlacedOf(kind_);
    placed.own = static_cast<uint32_t>(fields_.Own().size());
    fields_.ShrinkToFit();
    if (!extras_ || extras_->shared) return;
    placed.indexedFields = static_cast<uint32_t>(extras_->indexed.size());
    for (const IndexedField& f : extras_->indexed) {
        if (placed.indexedValues.size() <= f.field) placed.indexedValues.resize(size_t{f.field} + 1, 0);
        placed.indexedValues[f.field] = static_cast<uint32_t>(f.values.Own().size());
    }
    extras_->indexed.shrink_to_fit();
    bool allInTables = !extras_->more;
    for (IndexedField& f : extras_->indexed) {
        f.values.ShrinkToFit();
        // Per-layer values the kind has no defaults for, one value on many
        // layers: kept once for every object alike.
        if (FieldFormOf(f.field) == FieldForm::LayerIndex && !IndexDefaults(kind_, f.field)) f.values.ShareUniform();
        allInTables = allInTables && f.values.Own().empty() && f.values.Defaults();
    }
    if (extras_->indexed.empty() || extras_->more) return;
    // Pads of one style hold the same values on the same layers: one list
    // of them serves every such pad.
    if (Extras* shared = allInTables ? SharedExtras(extras_->indexed) : SharedListOf(extras_->indexed))
        extras_.reset(shared);
}

namespace {

// What a list of indexed values holds, as bytes: two lists of the same
// bytes hold the same values (reals bit for bit, texts byte for byte) and
// are written out alike.
void AppendBytes(std::string& to, const void* p, size_t n) { to.append(static_cast<const char*>(p), n); }

void AppendListBytes(std::string& to, const PcbObject::IndexedFieldList& list) {
    for (const PcbObject::IndexedField& f : list) {
        const DefaultTable* table = f.values.Defaults();
        const uint64_t present = f.values.PresentBits();
        const uint32_t own = static_cast<uint32_t>(f.values.Own().size());
        AppendBytes(to, &f.field, sizeof f.field);
        AppendBytes(to, &table, sizeof table);
        AppendBytes(to, &present, sizeof present);
        AppendBytes(to, &own, sizeof own);
        for (const Value& v : f.values.Own()) {
            const int32_t key = v.Key();
            const auto type = static_cast<uint8_t>(v.type());
            AppendBytes(to, &key, sizeof key);
            AppendBytes(to, &type, sizeof type);
            switch (v.type()) {
                case Value::Type::Int:
                case Value::Type::Ref: {
                    const int64_t i = v.AsInt();
                    AppendBytes(to, &i, sizeof i);
                    break;
                }
                case Value::Type::Real: {
                    const double r = v.AsReal();
                    AppendBytes(to, &r, sizeof r);
                    break;
                }
                case Value::Type::Text:
                case Value::Type::Blob: {
                    const std::string& b = v.Bytes();
                    const uint32_t n = static_cast<uint32_t>(b.size());
                    AppendBytes(to, &n, sizeof n);
                    to += b;
                    break;
                }
                case Value::Type::None:
                    break;
            }
        }
    }
}

}  // namespace

// The shared lists that hold values of their own, by what they hold; never
// freed, like the tables. Past the limit, objects keep lists of their own.
PcbObject::Extras* PcbObject::SharedListOf(const IndexedFieldList& list) {
    static auto* lists = new std::unordered_map<std::string, Extras*>;
    static auto* key = new std::string;
    constexpr size_t kMostLists = 4096;
    key->clear();
    AppendListBytes(*key, list);
    const auto found = lists->find(*key);
    if (found != lists->end()) return found->second;
    if (lists->size() >= kMostLists) return nullptr;
    auto* shared = new Extras;
    shared->indexed = list;
    shared->shared = true;
    lists->emplace(*key, shared);
    return shared;
}

// The shared lists, by what each entry holds (its field, its table and which
// of the table's entries it holds); never freed, like the tables. Past the
// limit, objects keep lists of their own.
PcbObject::Extras* PcbObject::SharedExtras(const IndexedFieldList& list) {
    static auto* lists = new std::map<std::vector<std::tuple<FieldId, const DefaultTable*, uint64_t>>, Extras*>;
    constexpr size_t kMostLists = 4096;
    std::vector<std::tuple<FieldId, const DefaultTable*, uint64_t>> key;
    key.reserve(list.size());
    for (const IndexedField& f : list) key.emplace_back(f.field, f.values.Defaults(), f.values.PresentBits());
    const auto found = lists->find(key);
    if (found != lists->end()) return found->second;
    if (lists->size() >= kMostLists) return nullptr;
    auto* shared = new Extras;
    shared->indexed = list;
    shared->shared = true;
    lists->emplace(std::move(key), shared);
    return shared;
}

void PcbObject::CopyValuesOf(const PcbObject& from) {
    ++objectChanges;
    fields_ = from.fields_;
    SetFootprint(from.footprint_);
    if (!from.extras_) {
        extras_.reset();
    } else if (from.extras_->shared) {
        extras_.reset(from.extras_.get());
    } else {
        auto* own = new Extras;
        own->indexed = from.extras_->indexed;
        if (from.extras_->more) own->more = std::make_unique<MoreExtras>(*from.extras_->more);
        extras_.reset(own);
    }
}

PcbObject::MoreExtras& PcbObject::MutableMoreExtras() {
    ++objectChanges;
    Extras& e = MutableExtras();
    if (!e.more) e.more = std::make_unique<MoreExtras>();
    return *e.more;
}

void PcbObject::SetIndexed(FieldId id, int32_t index, Value&& v) {
    // An object's few indexed fields are set over and over (a pad's plane
    // connections at each exchange): one it has already is found straight.
    if (extras_ && !extras_->shared) {
        for (IndexedField& f : extras_->indexed)
            if (f.field == id) {
                ++objectChanges;
                f.values.Set(index, std::move(v));
                return;
            }
    }
    // A shared list given a value it holds already stays shared.
    if (extras_ && extras_->shared)
        for (const IndexedField& f : extras_->indexed)
            if (f.field == id) {
                const Value* held = f.values.Find(index);
                if (held && *held == v) {
                    ++objectChanges;
                    return;
                }
                break;
            }
    auto& fields = MutableExtras().indexed;
    auto f = std::lower_bound(fields.begin(), fields.end(), id,
                              [](const IndexedField& x, FieldId key) { return x.field < key; });
    if (f == fields.end() || f->field != id) {
        // A pad has half a dozen of these: made as many as the last object
        // of its kind placed had, then grown one at a time, not doubled.
        const PlacedSizes& placed = PlacedOf(kind_);
        if (fields.size() == fields.capacity()) {
            const size_t at = static_cast<size_t>(f - fields.begin());
            fields.reserve(fields.empty() ? std::max<size_t>(placed.indexedFields, 1) : fields.size() + 1);
            f = fields.begin() + static_cast<std::ptrdiff_t>(at);
        }
        f = fields.insert(f, IndexedField{id, SparseValues(IndexDefaults(kind_, id))});
        if (id < placed.indexedValues.size()) f->values.MutableOwn().reserve(placed.indexedValues[id]);
    }
    f->values.Set(index, std::move(v));
}

const PcbObject::IndexedFieldList& PcbObject::IndexedFields() const {
    static const IndexedFieldList* none = new IndexedFieldList;
    return extras_ ? extras_->indexed : *none;
}

PcbObject::IndexedFieldList& PcbObject::MutableIndexedFields() { return MutableExtras().indexed; }

std::vector<FieldMap>& PcbObject::List(FieldId id) {
    auto& lists = MutableMoreExtras().lists;
    auto it = std::lower_bound(lists.begin(), lists.end(), id,
                               [](const NamedList& x, FieldId key) { return x.field < key; });
    if (it == lists.end() || it->field != id) it = lists.insert(it, NamedList{id, {}});
    return it->records;
}

const std::vector<FieldMap>* PcbObject::FindList(FieldId id) const {
    if (!More()) return nullptr;
    for (const NamedList& l : More()->lists)
        if (l.field == id) return &l.records;
    return nullptr;
}

const std::vector<PcbObject::NamedList>& PcbObject::Lists() const {
    static const std::vector<NamedList>* none = new std::vector<NamedList>;
    return More() ? More()->lists : *none;
}

std::vector<PcbObject::NamedList>& PcbObject::MutableLists() { return MutableMoreExtras().lists; }

std::vector<SegmentRecord>& PcbObject::Segments() { return MutableMoreExtras().segments; }

const std::vector<SegmentRecord>& PcbObject::Segments() const {
    static const std::vector<SegmentRecord>* none = new std::vector<SegmentRecord>;
    return More() ? More()->segments : *none;
}

std::vector<std::unique_ptr<PcbObject>>* PcbObject::FindChildList(int kind) const {
    for (KindList* l = children_.get(); l && l->kind <= kind; l = l->next.get())
        if (l->kind == kind) return &l->objects;
    return nullptr;
}

const std::vector<std::unique_ptr<PcbObject>>& PcbObject::Children(int kind) const {
    static const std::vector<std::unique_ptr<PcbObject>>* none = new std::vector<std::unique_ptr<PcbObject>>;
    const auto* list = kind >= 0 && kind < kKindSlots ? FindChildList(kind) : nullptr;
    return list ? *list : *none;
}

bool PcbObject::HasChildren() const {
    for (const KindList* l = children_.get(); l; l = l->next.get())
        if (!l->objects.empty()) return true;
    return false;
}

void PcbObject::AdoptChild(std::unique_ptr<PcbObject> child) {
    if (!child) return;
    child->parent_ = this;
    const int k = child->kind_ < kKindSlots ? child->kind_ : 0;
    auto* list = FindChildList(k);
    if (!list) {
        std::unique_ptr<KindList>* at = &children_;
        while (*at && (*at)->kind < k) at = &(*at)->next;
        auto made = std::make_unique<KindList>();
        made->kind = static_cast<uint8_t>(k);
        made->next = std::move(*at);
        *at = std::move(made);
        list = &(*at)->objects;
    }
    PcbObject* raw = child.get();
    list->push_back(std::move(child));
    if (IsBoard() && raw->footprint_) static_cast<PcbBoard*>(this)->FootprintAdded(raw);
}

std::unique_ptr<PcbObject> PcbObject::ReleaseChild(PcbObject* child) {
    if (!child) return nullptr;
    const int k = child->kind_ < kKindSlots ? child->kind_ : 0;
    auto* found = FindChildList(k);
    if (!found) return nullptr;
    auto& list = *found;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() != child) continue;
        std::unique_ptr<PcbObject> out = std::move(*it);
        list.erase(it);
        if (IsBoard() && out->footprint_) {
            IndexedNames().erase(&out->fields_);
            static_cast<PcbBoard*>(this)->FootprintsChanged();
        }
        out->parent_ = nullptr;
        return out;
    }
    return nullptr;
}

namespace {

// A coordinate moved: the sum in 64 bits, held at the coordinate range.
int64_t MovedCoordinate(int64_t value, int32_t by, bool& held) {
    const int64_t sum = value + by;
    const int64_t kept = std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX);
    held = held || kept != sum;
    return kept;
}

}  // namespace

void PcbObject::MoveBy(int32_t dx, int32_t dy) {
    ++objectChanges;
    const fld::Ids& f = fld::Get();
    bool held = false;
    // Where the object stood, read before either coordinate is stored (a
    // store may move the values), also for the note of a move held at the
    // edge (the text is made only then).
    const Value* atX = fields_.Find(f.X);
    const Value* atY = fields_.Find(f.Y);
    const bool hasX = atX != nullptr, hasY = atY != nullptr, placed = hasX && hasY;
    const int64_t fromX = hasX ? atX->AsInt() : 0, fromY = hasY ? atY->AsInt() : 0;
    if (hasX) fields_.Set(f.X, Value::Int(MovedCoordinate(fromX, dx, held)));
    if (const Value* v = fields_.Find(f.X2)) fields_.Set(f.X2, Value::Int(MovedCoordinate(v->AsInt(), dx, held)));
    if (hasY) fields_.Set(f.Y, Value::Int(MovedCoordinate(fromY, dy, held)));
    if (const Value* v = fields_.Find(f.Y2)) fields_.Set(f.Y2, Value::Int(MovedCoordinate(v->AsInt(), dy, held)));
    // Read through the object's own lists: a move makes none.
    static std::vector<SegmentRecord> none;
    for (SegmentRecord& s : extras_ && extras_->more ? extras_->more->segments : none) {
        int32_t x, y;
        std::memcpy(&x, &s[1], 4);
        std::memcpy(&y, &s[5], 4);
        x = static_cast<int32_t>(MovedCoordinate(x, dx, held));
        y = static_cast<int32_t>(MovedCoordinate(y, dy, held));
        std::memcpy(&s[1], &x, 4);
        std::memcpy(&s[5], &y, 4);
    }
    if (held)
        if (host::Host* h = host::CurrentHost()) {
            const std::string at =
                placed ? " at (" + std::to_string(fromX) + ", " + std::to_string(fromY) + ")" : std::string();
            std::string name = KindName(kind_);
            if (const std::string pattern = fields_.GetText(f.Pattern); !pattern.empty()) name += " \"" + pattern + "\"";
            if (parent_ && parent_->IsFootprint()) name += " of footprint \"" + parent_->fields_.GetText(f.Pattern) + "\"";
            h->Note("The " + name + at + " moved by (" + std::to_string(dx) + ", " + std::to_string(dy) +
                    ") would leave the coordinate range; its coordinates are held at its edge");
        }
    for (KindList* l = children_.get(); l; l = l->next.get())
        for (auto& c : l->objects) c->MoveBy(dx, dy);
}

void PcbObject::RotateAbout(int32_t cx, int32_t cy, double angle) {
    ++objectChanges;
    if (angle == 0) return;
    const fld::Ids& f = fld::Get();
    auto turn = [&](FieldId fx, FieldId fy) {
        const Value* vx = fields_.Find(fx);
        const Value* vy = fields_.Find(fy);
        if (!vx && !vy) return;
        int64_t x = vx ? vx->AsInt() : 0, y = vy ? vy->AsInt() : 0;
        RotatePoint(x, y, cx, cy, angle);
        fields_.Set(fx, Value::Int(x));
        fields_.Set(fy, Value::Int(y));
    };
    turn(f.X, f.Y);
    if (kind_ != kArc) turn(f.X2, f.Y2);
    if (const Value* r = fields_.Find(f.Rotation)) fields_.Set(f.Rotation, Value::Real(NormalisedAngle(r->AsReal() + angle)));
    if (kind_ == kArc) {
        for (FieldId a : {f.StartAngle, f.EndAngle})
            if (const Value* v = fields_.Find(a)) fields_.Set(a, Value::Real(NormalisedAngle(v->AsReal() + angle)));
    }
    for (KindList* l = children_.get(); l; l = l->next.get())
        for (auto& c : l->objects) c->RotateAbout(cx, cy, angle);
}

void PcbObject::FlipAbout(int32_t cx) {
    ++objectChanges;
    const fld::Ids& f = fld::Get();
    if (const Value* l = fields_.Find(f.Layer)) {
        const int64_t v = l->AsInt();
        if (v >= 1 && v <= 82) fields_.Set(f.Layer, Value::Int(FlippedLegacy(static_cast<int>(v))));
    }
    for (FieldId x : {f.X, f.X2})
        if (const Value* v = fields_.Find(x)) fields_.Set(x, Value::Int(2 * int64_t(cx) - v->AsInt()));
    if (kind_ == kText) {
        if (const Value* m = fields_.Find(f.Mirrored)) fields_.Set(f.Mirrored, Value::Int(m->AsInt() ? 0 : 1));
    }
    for (KindList* l = children_.get(); l; l = l->next.get())
        for (auto& c : l->objects) c->FlipAbout(cx);
}

// ---------------------------------------------------------------------------
// PcbBoard

struct PcbBoard::FootprintIndex {
    bool valid = false;
    struct Entry {
        PcbObject* first = nullptr;  // the first footprint of the name, in the board's order
        int32_t count = 0;           // footprints of the name
    };
    std::unordered_map<std::string, Entry> byName;            // by upper-case name
    std::unordered_map<const PcbObject*, std::string> keyOf;  // the name each footprint is indexed under
    // Footprints whose name may have changed since they were indexed.
    std::vector<PcbObject*> renamed;

    void Add(PcbObject* footprint, std::string key) {
        Entry& e = byName[key];
        if (!e.first) e.first = footprint;
        ++e.count;
        keyOf[footprint] = std::move(key);
        IndexedNames()[&footprint->Fields()] = footprint;
    }
    void Clear() {
        valid = false;
        byName.clear();
        keyOf.clear();
        renamed.clear();
    }
};

PcbBoard::PcbBoard(ObjectId id, bool library) : PcbObject(id, kBoard), library_(library) {}

PcbBoard::~PcbBoard() {
    // Children go first: their destructors may still look at the board.
    for (KindList* l = children_.get(); l; l = l->next.get()) l->objects.clear();
}

FieldMap* PcbBoard::Layer(int number) {
    ++objectChanges;
    return number >= 1 && number <= 82 ? &layers_[number] : nullptr;
}
const FieldMap* PcbBoard::Layer(int number) const {
    return number >= 1 && number <= 82 ? &layers_[number] : nullptr;
}

void PcbBoard::FootprintsChanged() const {
    if (footprintIndex_) footprintIndex_->Clear();
}

namespace {
std::string FootprintKey(const PcbObject& footprint) {
    const Value* v = footprint.Fields().Find(fld::Get().Pattern);
    return UpperAscii(v ? v->Bytes() : std::string());
}
}  // namespace

void PcbBoard::FootprintAdded(PcbObject* footprint) const {
    // Added last, so it is the first of its name only when no other has it.
    if (!footprintIndex_ || !footprintIndex_->valid) return;
    footprintIndex_->Add(footprint, FootprintKey(*footprint));
}

void PcbBoard::FootprintRenamed(PcbObject* footprint) const {
    if (footprintIndex_ && footprintIndex_->valid) footprintIndex_->renamed.push_back(footprint);
}

PcbObject* PcbBoard::FindFootprint(const std::string& name) const {
    static bool watching = false;
    if (!watching) {
        WatchField(fld::Get().Pattern, NameChanged);
        watching = true;
    }
    if (!footprintIndex_) footprintIndex_ = std::make_unique<FootprintIndex>();
    FootprintIndex& index = *footprintIndex_;
    // A renamed footprint moves to its new name when it is the only one of
    // both names; otherwise which one is first is found by indexing again.
    if (index.valid)
        for (PcbObject* f : index.renamed) {
            auto k = index.keyOf.find(f);
            if (k == index.keyOf.end()) continue;
            std::string now = FootprintKey(*f);
            if (now == k->second) continue;
            auto old = index.byName.find(k->second);
            if (old == index.byName.end() || old->second.count != 1 || index.byName.count(now)) {
                index.valid = false;
                break;
            }
            index.byName.erase(old);
            index.byName[now] = FootprintIndex::Entry{f, 1};
            k->second = std::move(now);
        }
    index.renamed.clear();
    if (!index.valid) {
        index.Clear();
        for (const auto& c : Children(kComponent))
            if (c->IsFootprint()) index.Add(c.get(), FootprintKey(*c));
        index.valid = true;
    }
    auto it = index.byName.find(UpperAscii(name));
    return it == index.byName.end() ? nullptr : it->second.first;
}

}  // namespace qelpcb
