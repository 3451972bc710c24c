/*
 * Keeps the table that turns handles into live objects, and moves objects between the store's free
 * set and the containers that own them. An object is registered under a new id when it is made,
 * starts free unless it is made as part of a board, and changes owner through TakeOut followed by
 * AdoptChild or AddFree; its handle stays the same throughout. Destruction forgets an object
 * before its memory goes, so that lookups by handle or id stop finding it. Iterators hold ids
 * instead of pointers for the same reason. The rest computes bounds for the box search and fills
 * in a new board's defaults.
 */
#include "PcbStore.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "PcbSchema.h"
#include "RT_PCB.h"

namespace qelpcb {

namespace {

// Kinds that stay on a library board itself when added to it; AddToContainer sends the others, the
// outline aside, into the current footprint.
bool IsBoardWideKind(int kind) {
    return kind == kNet || kind == kRule || kind == kObjectClass || kind == kFromTo || kind == kManualFromTo ||
           kind == kDifferentialPair || kind == kViolation || kind == kComponent;
}

// Nets are absent because a net holds no children: its members name it in their Net field.
bool CanHoldChildren(const PcbObject& o) {
    return o.IsBoard() || o.Kind() == kComponent || o.Kind() == kPolygon || o.Kind() == kSplitPlane;
}

// Layer names of a new board: the display names the editor shows.
std::string DefaultLayerName(int n) {
    // A number that the layer conversion throws on still gets a name, for example "Layer 57", so
    // making a board does not fail over one layer.
    try {
        return LayerToString(LegacyLayerToLayer(static_cast<uint8_t>(n)));
    } catch (...) {
        return "Layer " + std::to_string(n);
    }
}

}  // namespace

PcbStore::~PcbStore() {
    iterators_.clear();
    // Every free object is among the registered ones; those held by a
    // free object go with it.
    std::vector<PcbObject*> free;
    // Boards are registered but not put in free_, so this test leaves them, and what they hold, to
    // their owners.
    for (PcbObject* o : byId_)
        if (o && free_.Contains(o)) free.push_back(o);
    for (PcbObject* o : free) delete o;
}

PcbStore* PcbStore::instance_ = nullptr;

PcbStore& PcbStore::Make() {
    // This also applies after Stop: a later call to Instance makes a new, empty store in which no
    // earlier handle is registered.
    if (!instance_) instance_ = new PcbStore;  // entries called before start-up still find a store
    return *instance_;
}

void PcbStore::Start() {
    RegisterFields();
    // Called for its effect, which is to make the store. One already made by an earlier entry is
    // kept.
    Instance();
}

// Clearing the pointer makes Running false and lets a second Stop do nothing, as deleting nullptr
// has no effect.
void PcbStore::Stop() {
    delete instance_;
    instance_ = nullptr;
}

// Tests the pointer directly, because going through Instance would make a store just by asking.
bool PcbStore::Running() { return instance_ != nullptr; }

namespace {

// Objects in the store's blocks are known by their place in the table by
// id; the others (boards) are kept in the live set.
bool InBlocks(const void* object) { return arena::HoldsBytes(object, sizeof(PcbObject)); }

}  // namespace

void PcbStore::Register(PcbObject* object) {
    if (!InBlocks(object)) live_.Insert(object);
    const ObjectId id = object->Id();
    // Grows to at least twice the size, so that registering objects in turn seldom reallocates:
    // with 8 slots, id 8 gives max(9, 16) = 16. Slot 0 stays null, since NextId starts at 1.
    if (byId_.size() <= id) byId_.resize(std::max<size_t>(id + 1, byId_.size() * 2), nullptr);
    byId_[id] = object;
}

// Has to run while the object still exists, because it reads the id from it. The slot is emptied
// and not handed to a later object, so an old id held by an iterator finds nullptr.
void PcbStore::Forget(PcbObject* object) {
    if (!InBlocks(object)) live_.Erase(object);
    if (object->Id() < byId_.size()) byId_[object->Id()] = nullptr;
}

// Frees nothing; the caller still owns the object and everything below it.
void PcbStore::UnregisterRecursive(PcbObject* object) {
    ForgetBelow(*object, false);
    Forget(object);
    // Resolve answers from this pair without consulting the table, so leaving it set could return
    // an object that is about to be freed.
    lastHandle_ = nullptr, lastObject_ = nullptr;
}

PcbObject* PcbStore::CreateObject(int kind) {
    if (!IsCreatableKind(kind)) return nullptr;
    auto object = std::make_unique<PcbObject>(NextId(), static_cast<uint8_t>(kind));
    // The plain pointer is taken before the move into AddFree empties the unique_ptr. From then on
    // the store owns the object until a container adopts it.
    PcbObject* raw = object.get();
    Register(raw);
    AddFree(std::move(object));
    return raw;
}

// The board takes the first id and its outline the next, so in a fresh store they are 1 and 2. The
// board is not yet listed in Boards(); that takes a call to RegisterBoard.
std::unique_ptr<PcbBoard> PcbStore::CreateBoard(bool library) {
    auto board = std::make_unique<PcbBoard>(NextId(), library);
    Register(board.get());
    auto outline = std::make_unique<PcbObject>(NextId(), kBoardOutline);
    Register(outline.get());
    // The board keeps a plain pointer to the outline besides owning it as a child. It is set first
    // because the move on the next line empties outline.
    board->SetOutline(outline.get());
    board->AdoptChild(std::move(outline));
    board->InitialiseDefaults();
    return board;
}

// Null and repeated boards are ignored, so each board is listed once, at the place of its first
// registration.
void PcbStore::RegisterBoard(PcbBoard* board) {
    if (board && std::find(boards_.begin(), boards_.end(), board) == boards_.end()) boards_.push_back(board);
}

// Goes depth first through the lists of children, one list for each kind. With free true the
// emptied slots stay in the lists as null pointers, so the container must not be walked again and
// should be freed next. With free false the tree is left whole.
void PcbStore::ForgetBelow(PcbObject& container, bool free) {
    for (PcbObject::KindList* l = container.children_.get(); l; l = l->next.get())
        for (size_t i = 0, n = l->objects.size(); i < n; ++i) {
            // The objects are spread over the board's memory: those a few
            // places ahead are asked for early.
            if (i + 4 < n) {
                const char* ahead = reinterpret_cast<const char*>(l->objects[i + 4].get());
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 64);
            }
            // Looks inside the object two places ahead to ask for its field values, which are
            // stored apart from it. From i = 2 on, that object's own bytes were asked for two
            // steps before: object 4 at i = 0, its fields at i = 2.
            if (free && i + 2 < n) __builtin_prefetch(l->objects[i + 2]->fields_.Own().begin());
            std::unique_ptr<PcbObject>& c = l->objects[i];
            if (c->children_) ForgetBelow(*c, free);
            // Comes after the children and before the reset, since Forget reads the id from the
            // object.
            Forget(c.get());
            if (free) c.reset();
        }
}

// Removes the board and its objects from the tables but leaves the memory to the owner, who frees
// it afterwards.
void PcbStore::ForgetBoard(PcbBoard* board) {
    if (!board) return;
    UnregisterRecursive(board);
    boards_.erase(std::remove(boards_.begin(), boards_.end(), board), boards_.end());
    // Free objects keep no board; iterators over the board see its objects
    // gone, since they resolve ids as they walk.
}

void PcbStore::ReleaseBoard(std::unique_ptr<PcbBoard> board) {
    if (!board) return;
    // Each object is forgotten and freed as the walk leaves it, its own
    // objects first: the board is walked once.
    board->SetOutline(nullptr);
    // Like the outline, the current footprint is a plain pointer to a child that the walk below
    // frees, so both are cleared beforehand.
    board->SetCurrentFootprint(nullptr);
    ForgetBelow(*board, true);
    Forget(board.get());
    boards_.erase(std::remove(boards_.begin(), boards_.end(), board.get()), boards_.end());
    board.reset();
    // The last handle resolved may belong to an object just freed, so the pair is dropped here as
    // in UnregisterRecursive.
    lastHandle_ = nullptr, lastObject_ = nullptr;
}

// Hands over ownership from the parent or the free set, and returns nullptr when neither holds the
// object, as with a board. The object stays registered, so the caller must either place it again
// or unregister it before letting it go.
std::unique_ptr<PcbObject> PcbStore::TakeOut(PcbObject* object) {
    if (PcbObject* parent = object->Parent()) {
        if (auto* b = dynamic_cast<PcbBoard*>(parent)) {
            // The board's plain pointers to this child are cleared, or they would outlast its
            // place on the board.
            if (b->CurrentFootprint() == object) b->SetCurrentFootprint(nullptr);
            if (b->Outline() == object) b->SetOutline(nullptr);
        }
        return parent->ReleaseChild(object);
    }
    if (!free_.Contains(object)) return nullptr;
    free_.Erase(object);
    return std::unique_ptr<PcbObject>(object);
}

bool PcbStore::DestroyObject(PcbObject* object) {
    if (!object || object->IsBoard()) return false;  // a board goes with its document
    std::unique_ptr<PcbObject> owned = TakeOut(object);
    if (!owned) return false;
    // Handles are forgotten while owned still keeps the memory; the object and its children are
    // freed when owned goes out of scope at the return.
    UnregisterRecursive(owned.get());
    return true;
}

PcbObject* PcbStore::Replicate(const PcbObject& object) {
    if (object.IsBoard()) return nullptr;
    // A std::function, so that the lambda can call itself for children. Each copy gets its own id
    // and is registered, but just the topmost goes into the free set: a component with three pads
    // yields four new ids and one free object.
    std::function<std::unique_ptr<PcbObject>(const PcbObject&)> copy = [&](const PcbObject& from) {
        auto to = std::make_unique<PcbObject>(NextId(), from.Kind());
        Register(to.get());
        to->CopyValuesOf(from);
        // A copy is made filled.
        to->Compact();
        if (from.HasChildren()) from.ForEachChild([&](const PcbObject& c) { to->AdoptChild(copy(c)); });
        return to;
    };
    std::unique_ptr<PcbObject> made = copy(object);
    PcbObject* raw = made.get();
    AddFree(std::move(made));
    return raw;
}

// Checks a handle without trusting it to be an object. Success is remembered for Resolve; a
// refusal leaves the remembered pair alone.
PcbObject* PcbStore::Look(const void* handle) const {
    if (!handle) return nullptr;
    if (InBlocks(handle)) {
        // A handle into the blocks is an object when the id found where an
        // object keeps it names that object in the table: a freed block,
        // or one holding values, names none.
        if (reinterpret_cast<uintptr_t>(handle) % alignof(PcbObject) != 0) return nullptr;
        // Where an object keeps its id, from its first byte.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        constexpr size_t idOffset = offsetof(PcbObject, id_);
#pragma GCC diagnostic pop
        ObjectId id = 0;
        // Copies the bytes out instead of reading through a PcbObject pointer, as there may be no
        // object here. The id counts only if its slot points back to this address: bytes that read
        // as 57 are refused when byId_[57] is another object, and 0 is refused because slot 0 is
        // null.
        std::memcpy(&id, static_cast<const char*>(handle) + idOffset, sizeof id);
        if (id >= byId_.size() || byId_[id] != handle) return nullptr;
    } else if (!live_.Contains(handle)) {
        return nullptr;
    }
    lastHandle_ = handle;
    lastObject_ = static_cast<PcbObject*>(const_cast<void*>(handle));
    return lastObject_;
}

PcbObject* PcbStore::FindById(ObjectId id) const {
    // Id 0 means no object, which is also how a cleared Net reference reads.
    return id && id < byId_.size() ? byId_[id] : nullptr;
}

PcbBoard* PcbStore::ResolveBoard(const void* handle) const {
    PcbObject* o = Resolve(handle);
    return o && o->IsBoard() ? static_cast<PcbBoard*>(o) : nullptr;
}

bool PcbStore::AddToContainer(PcbObject* container, PcbObject* object) {
    if (!container || !object || object->IsBoard() || container == object) return false;
    // A container never goes inside what it holds.
    for (PcbObject* p = container; p; p = p->Parent())
        if (p == object) return false;
    // An object is placed once it is filled: what its records kept for
    // more values is let go.
    if (container->Kind() == kNet) {
        // Joining a net writes a reference and moves nothing: the object keeps its parent, or
        // stays free, and any net it named before is replaced.
        object->Fields().Set(fld::Get().Net, Value::Ref(container->Id()));
        object->Compact();
        return true;
    }
    if (!CanHoldChildren(*container)) return false;
    object->Compact();
    PcbObject* target = container;
    // On a library board a component becomes a footprint of the library, while a track, say, goes
    // into the current footprint and has that as its parent. With no current footprint the track
    // is refused. Board-wide kinds and the outline stay with the board.
    if (auto* b = dynamic_cast<PcbBoard*>(container); b && b->IsLibrary()) {
        if (object->Kind() == kComponent) {
            object->SetFootprint(true);
        } else if (!IsBoardWideKind(object->Kind()) && object->Kind() != kBoardOutline) {
            if (!b->CurrentFootprint()) return false;
            target = b->CurrentFootprint();
        }
    }
    // Compared with target, not container, so a primitive already in the current footprint counts
    // as placed. Taking an object out and putting it back would also make TakeOut clear it as the
    // board's current footprint or outline.
    if (object->Parent() == target) return true;
    std::unique_ptr<PcbObject> owned = TakeOut(object);
    if (!owned) return false;
    target->AdoptChild(std::move(owned));
    return true;
}

bool PcbStore::RemoveFromContainer(PcbObject* container, PcbObject* object) {
    if (!container || !object) return false;
    if (container->Kind() == kNet) {
        const fld::Ids& f = fld::Get();
        if (object->Fields().GetRef(f.Net) != container->Id()) return false;
        // Leaving a net clears the reference and nothing else; the object stays in its container.
        object->Fields().Set(f.Net, Value::Ref(0));
        return true;
    }
    // On a library board the object may sit in the current footprint.
    PcbObject* parent = object->Parent();
    // Just the direct parent counts: a pad inside a component cannot be removed by naming the
    // board.
    bool inside = parent == container;
    if (auto* b = dynamic_cast<PcbBoard*>(container); b && b->IsLibrary() && parent == b->CurrentFootprint())
        inside = true;
    if (!inside) return false;
    std::unique_ptr<PcbObject> owned = TakeOut(object);
    if (!owned) return false;
    // The object was never unregistered, so its id and handle carry on unchanged in the free set.
    AddFree(std::move(owned));
    return true;
}

// ---------------------------------------------------------------------------
// Iterators

namespace {
// An object without a Layer field matches layer 0, which stands for every layer, and no other.
bool OnLayer(const PcbObject& o, uint32_t layer) {
    if (layer == 0) return true;
    const Value* v = o.Fields().Find(fld::Get().Layer);
    return v && static_cast<uint32_t>(v->AsInt()) == layer;
}
}  // namespace

void PcbStore::Collect(const PcbObject& container, int kind, int method, uint32_t layer,
                       std::vector<ObjectId>& out) const {
    // A component has no groups of its own, so its children are listed whatever the method, even
    // for method 1.
    const bool own = method != 1 || container.Kind() == kComponent;
    const bool groups = method != 0 && container.Kind() != kComponent;
    const PcbObject* source = &container;
    if (auto* b = dynamic_cast<const PcbBoard*>(&container); b && b->IsLibrary()) {
        // A library board shows its footprints as components and the current
        // footprint's primitives as its own.
        if (kind == kComponent) {
            for (const auto& c : b->Children(kComponent))
                if (OnLayer(*c, layer)) out.push_back(c->Id());
            return;
        }
        // Nets, rules and classes belong to the library board and fall through to the ordinary
        // walk below, as does everything when no footprint is current.
        if (kind != kNet && kind != kRule && kind != kObjectClass && b->CurrentFootprint()) {
            Collect(*b->CurrentFootprint(), kind, 0, layer, out);
            // Every kind at once (0) is the current footprint's objects
            // only, as the editor walks a library: never the other
            // footprints, which a walk that moves objects would move again.
            return;
        }
    }
    for (int k = 1; k < kKindSlots; ++k) {
        if (kind != 0 && k != kind) continue;
        if (own)
            for (const auto& c : source->Children(k))
                if (OnLayer(*c, layer)) out.push_back(c->Id());
    }
    if (groups) {
        for (const auto& g : source->Children(kComponent)) {
            // Footprints of a library are passed over, so a walk through groups does not mix in
            // the primitives of them all.
            if (g->IsFootprint()) continue;
            for (int k = 1; k < kKindSlots; ++k) {
                if (kind != 0 && k != kind) continue;
                for (const auto& c : g->Children(k))
                    if (OnLayer(*c, layer)) out.push_back(c->Id());
            }
        }
    }
}

// The ids are gathered once, here; objects added later do not join the walk. A container with
// nothing to list gives an empty iterator, and nullptr is returned just for a null container.
PcbIterator* PcbStore::CreateIterator(PcbObject* container, int kind, int method, uint32_t layer) {
    if (!container) return nullptr;
    auto it = std::make_unique<PcbIterator>();
    if (container->Kind() == kNet) {
        // A net's members are the board's objects that name it.
        if (PcbBoard* b = container->Board()) {
            const FieldId net = fld::Get().Net;
            // ForEach goes into components too, so their pads are found along with the board's own
            // tracks. The method plays no part for a net, and a net without a board gets an empty
            // list.
            ForEach(*b, [&](PcbObject& o) {
                if ((kind == 0 || o.Kind() == kind) && OnLayer(o, layer) && o.Fields().GetRef(net) == container->Id())
                    it->objects.push_back(o.Id());
            });
        }
    } else {
        Collect(*container, kind, method, layer, it->objects);
    }
    PcbIterator* raw = it.get();
    // The store owns the iterator under its own address, which serves as the handle that
    // ResolveIterator looks up.
    iterators_[raw] = std::move(it);
    return raw;
}

PcbIterator* PcbStore::CreateSpatialIterator(PcbBoard* board, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                             uint32_t kindBits, const std::vector<uint32_t>& layers) {
    if (!board) return nullptr;
    auto it = std::make_unique<PcbIterator>();
    // The two corners may come in any order; they are sorted so the overlap test can rely on left
    // <= right and bottom <= top.
    const int32_t left = std::min(x1, x2), right = std::max(x1, x2);
    const int32_t bottom = std::min(y1, y2), top = std::max(y1, y2);
    ForEach(*board, [&](PcbObject& o) {
        const int k = o.Kind();
        // Kind k is tested with bit k - 1, so a mask of 4 selects kind 3. The range check comes
        // first because shifting a 32-bit value by a negative amount or by 32 or more is
        // undefined.
        if (k < 1 || k > 32 || !((kindBits >> (k - 1)) & 1u)) return;
        if (!layers.empty()) {
            bool found = false;
            for (uint32_t l : layers) found = found || OnLayer(o, l);
            if (!found) return;
        }
        int32_t l, b, r, t;
        if (!Bounds(o, l, b, r, t)) return;
        // Edges that merely touch count as meeting: an object whose left is 100 is found by a box
        // whose right is 100.
        if (r < left || l > right || t < bottom || b > top) return;
        it->objects.push_back(o.Id());
    });
    PcbIterator* raw = it.get();
    iterators_[raw] = std::move(it);
    return raw;
}

// The pointer is used as a key and not followed, so an unknown or already destroyed iterator
// simply gives false.
bool PcbStore::DestroyIterator(PcbIterator* iterator) { return iterators_.erase(iterator) != 0; }

PcbIterator* PcbStore::ResolveIterator(const void* handle) const {
    auto it = iterators_.find(handle);
    return it == iterators_.end() ? nullptr : it->second.get();
}

PcbObject* PcbStore::First(PcbIterator* iterator) {
    if (!iterator) return nullptr;
    // Starts the same stored list over; it does not gather the objects again.
    iterator->next = 0;
    return Next(iterator);
}

PcbObject* PcbStore::Next(PcbIterator* iterator) {
    if (!iterator) return nullptr;
    while (iterator->next < iterator->objects.size()) {
        // An object destroyed since the walk began is passed over.
        if (PcbObject* o = FindById(iterator->objects[iterator->next++])) return o;
    }
    return nullptr;
}

void PcbStore::ForEach(const PcbObject& container, const std::function<void(PcbObject&)>& f) {
    container.ForEachChild([&](PcbObject& c) {
        // Parents come before their children. c is used again after f returns, so f must neither
        // destroy c nor change the lists being walked; gather ids first, as the iterators do.
        f(c);
        if (c.HasChildren()) ForEach(c, f);
    });
}

// ---------------------------------------------------------------------------
// Bounds

bool PcbStore::Bounds(const PcbObject& o, int32_t& left, int32_t& bottom, int32_t& right, int32_t& top) {
    const fld::Ids& f = fld::Get();
    const FieldMap& v = o.Fields();
    // The box starts inside out, and the first point added turns it right. The sums are kept in 64
    // bits so that adding a margin near the 32-bit limits cannot overflow.
    int64_t l = INT64_MAX, b = INT64_MAX, r = INT64_MIN, t = INT64_MIN;
    auto add = [&](int64_t x, int64_t y, int64_t margin) {
        l = std::min(l, x - margin);
        r = std::max(r, x + margin);
        b = std::min(b, y - margin);
        t = std::max(t, y + margin);
    };
    const int64_t x = v.GetInt(f.X), y = v.GetInt(f.Y);
    switch (o.Kind()) {
        case kTrack:
        case kFromTo:
            // Each end is widened by half the width: a track from (0, 0) to (100, 0) of width 10
            // gives -5 to 105 across and -5 to 5 up.
            add(x, y, v.GetInt(f.Width) / 2);
            add(v.GetInt(f.X2), v.GetInt(f.Y2), v.GetInt(f.Width) / 2);
            break;
        case kFill:
            add(x, y, 0);
            add(v.GetInt(f.X2), v.GetInt(f.Y2), 0);
            break;
        case kArc:
            // Takes the full circle whatever part of it the arc covers: radius 100 and line width
            // 10 reach 105 from the centre.
            add(x, y, v.GetInt(f.Radius) + v.GetInt(f.LineWidth) / 2);
            break;
        case kVia:
            add(x, y, v.GetInt(f.Size) / 2);
            break;
        case kPad: {
            int64_t sx = std::max({v.GetInt(f.TopXSize), v.GetInt(f.MidXSize), v.GetInt(f.BotXSize)});
            int64_t sy = std::max({v.GetInt(f.TopYSize), v.GetInt(f.MidYSize), v.GetInt(f.BotYSize)});
            // Uses one square for all layers, with the largest size in either direction: a 60 by
            // 20 pad reaches 30 on each side. Its rotation is not read.
            add(x, y, std::max(sx, sy) / 2);
            break;
        }
        case kText: {
            const int64_t size = v.GetInt(f.Size);
            // An estimate of two thirds of the height for each unit of text: 6 units at size 60
            // give 6 * 60 * 2 / 3 = 240. Multiplying first keeps the division from rounding early.
            const int64_t length = static_cast<int64_t>(v.GetText(f.Text).size()) * size * 2 / 3;
            add(x, y, 0);
            add(x + length, y + size, 0);
            break;
        }
        case kPolygon:
        case kSplitPlane:
        case kBoardOutline:
            for (const SegmentRecord& s : o.Segments()) {
                int32_t sx, sy;
                // The coordinates sit at byte offsets 1 and 5 of the record, where an int32_t is
                // not aligned, so they are copied out instead of read through a pointer.
                std::memcpy(&sx, &s[1], 4);
                std::memcpy(&sy, &s[5], 4);
                add(sx, sy, 0);
            }
            break;
        case kComponent:
        case kBoard:
            ForEach(o, [&](PcbObject& c) {
                int32_t cl, cb, cr, ct;
                // The outline is left out, so a board's bounds are those of its contents. Children
                // without an extent add nothing.
                if (c.Kind() != kBoardOutline && Bounds(c, cl, cb, cr, ct)) {
                    add(cl, cb, 0);
                    add(cr, ct, 0);
                }
            });
            break;
        default:
            if (v.Has(f.X) || v.Has(f.Y)) add(x, y, 0);
            break;
    }
    // Still inside out means no point was added, as for an empty component; the caller's four
    // values are then left untouched.
    if (l > r || b > t) return false;
    // Brings the result back into 32 bits by stopping at the limits: 2147483647 plus a margin of 5
    // becomes 2147483647 instead of wrapping to a negative number.
    auto clamp = [](int64_t n) { return static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX)); };
    left = clamp(l);
    bottom = clamp(b);
    right = clamp(r);
    top = clamp(t);
    return true;
}

// ---------------------------------------------------------------------------
// A new board

void PcbBoard::InitialiseDefaults() {
    const fld::Ids& f = fld::Get();
    for (int n = 1; n <= 82; ++n) {
        FieldMap& layer = *Layer(n);
        layer.Set(f.Name, Value::Text(DefaultLayerName(n)));
        layer.Set(f.CopperThickness, Value::Int(14000));
        layer.Set(f.Material, Value::Text("FR-4"));
        layer.Set(f.DielectricByte, Value::Int(1));
        layer.Set(f.Constant, Value::Real(4.8));
        layer.Set(f.Height, Value::Int(126000));
        layer.Set(f.PrevLayer, Value::Int(0));
        layer.Set(f.NextLayer, Value::Int(0));
        if (n >= 39 && n <= 54) layer.Set(f.NetName, Value::Text("(No Net)"));
    }
    // A new board's stack is the top layer above the bottom layer.
    Layer(1)->Set(f.NextLayer, Value::Int(32));
    // Both links are set after the loop, which gives every layer 0 for its neighbours. Followed
    // from layer 1, the stack reads 1, 32, then 0 for the end.
    Layer(32)->Set(f.PrevLayer, Value::Int(1));
    fields_.Set(f.CurrentLayer, Value::Int(1));
    for (const char* side : {"Top", "Bottom"}) {
        const std::string s = side;
        // Field names are put together from the side and a suffix, giving "TopMaterial" or
        // "BottomHeight"; a change of spelling here would make a different field.
        fields_.Set(InternField(s + "Material"), Value::Text("FR-4"));
        fields_.Set(InternField(s + "Byte"), Value::Int(1));
        fields_.Set(InternField(s + "Constant"), Value::Real(4.8));
        fields_.Set(InternField(s + "Height"), Value::Int(126000));
    }
}

}  // namespace qelpcb
