// The editor's one store of boards and objects, and the handles that the
// entry points and interfaces hand out for them.
//
// Every object lives in exactly one place: free (made, not yet added to a
// container), or held by a container (a board, component, footprint,
// polygon). A handle is valid from the object's creation until it is
// destroyed, with the object itself or with its board's document; a stale
// or foreign handle is refused, never followed (one that points into the
// store's own blocks is checked against the table of objects by id, any
// other against the set of the few objects made outside them).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "HostAddressSet.h"
#include "PcbObject.h"

namespace qelpcb {

// A walk over the objects of a container, made when the iterator is created.
struct PcbIterator {
    std::vector<ObjectId> objects;
    size_t next = 0;
};

class PcbStore {
public:
    PcbStore() = default;
    ~PcbStore();
    PcbStore(const PcbStore&) = delete;
    PcbStore& operator=(const PcbStore&) = delete;

    // The process's store, made at library start-up and freed at unload.
    static PcbStore& Instance() { return instance_ ? *instance_ : Make(); }
    static void Start();
    static void Stop();
    static bool Running();

    // Objects ---------------------------------------------------------------

    // A new free object of a creatable kind; nullptr for any other kind.
    PcbObject* CreateObject(int kind);
    // A new board (or library board), owned by the caller (its document).
    std::unique_ptr<PcbBoard> CreateBoard(bool library);
    // Frees the object wherever it is, with everything it holds.
    bool DestroyObject(PcbObject* object);
    // A board's document is going: forget every handle of the board.
    void ForgetBoard(PcbBoard* board);
    // The same, with the board freed in the same walk.
    void ReleaseBoard(std::unique_ptr<PcbBoard> board);
    // A copy of an object (free), with copies of what it holds.
    PcbObject* Replicate(const PcbObject& object);

    // The live object of a handle; nullptr for nil, stale or foreign handles.
    PcbObject* Resolve(const void* handle) const {
        // An exchange asks for one object many times in a row.
        if (handle && handle == lastHandle_) return lastObject_;
        return Look(handle);
    }
    PcbObject* FindById(ObjectId id) const;
    PcbBoard* ResolveBoard(const void* handle) const;
    static void* HandleOf(const PcbObject* object) { return const_cast<PcbObject*>(object); }

    // Containers -----------------------------------------------------------

    // Adds an object to a board, component, footprint, polygon or split
    // plane; to a net, the object joins the net. An object on a library
    // board goes into the current footprint, unless it is a board-wide
    // object (net, rule, class). False when the pair makes no sense.
    bool AddToContainer(PcbObject* container, PcbObject* object);
    // Takes the object out of the container and makes it free again.
    bool RemoveFromContainer(PcbObject* container, PcbObject* object);

    // Iterators ------------------------------------------------------------

    // method 0: what the container holds itself; 1: what its groups
    // (components) hold; 2: both. kind 0: every kind. layer 0: every layer.
    PcbIterator* CreateIterator(PcbObject* container, int kind, int method, uint32_t layer);
    // Objects of the kinds in kindBits (bit n for kind n + 1) whose bounds
    // meet the box, on one of the layers (none given: every layer).
    PcbIterator* CreateSpatialIterator(PcbBoard* board, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                       uint32_t kindBits, const std::vector<uint32_t>& layers);
    bool DestroyIterator(PcbIterator* iterator);
    PcbIterator* ResolveIterator(const void* handle) const;
    PcbObject* First(PcbIterator* iterator);
    PcbObject* Next(PcbIterator* iterator);

    // Walks every object a container holds, recursively, in kind order.
    static void ForEach(const PcbObject& container, const std::function<void(PcbObject&)>& f);

    // The current board ----------------------------------------------------

    // The boards of the open documents, in the order they were registered.
    void RegisterBoard(PcbBoard* board);
    const std::vector<PcbBoard*>& Boards() const { return boards_; }

    // The bounds of an object (left, bottom, right, top); false when it has
    // no extent.
    static bool Bounds(const PcbObject& object, int32_t& left, int32_t& bottom, int32_t& right, int32_t& top);

    // The last failure an entry point caught.
    const std::string& LastFailure() const { return lastFailure_; }
    void NoteFailure(std::string text) { lastFailure_ = std::move(text); }

private:
    static PcbStore* instance_;
    static PcbStore& Make();
    PcbObject* Look(const void* handle) const;
    ObjectId NextId() { return ++lastId_; }
    void Register(PcbObject* object);
    void UnregisterRecursive(PcbObject* object);
    // Forgets one object's handle (not those of what it holds).
    void Forget(PcbObject* object);
    // Forgets every object below the container, those it holds first, and
    // frees each when free is true.
    void ForgetBelow(PcbObject& container, bool free);
    std::unique_ptr<PcbObject> TakeOut(PcbObject* object);
    void Collect(const PcbObject& container, int kind, int method, uint32_t layer, std::vector<ObjectId>& out) const;

    ObjectId lastId_ = 0;
    // The addresses of the live objects outside the store's blocks (boards);
    // an object in the blocks is known by the table by id.
    host::AddressSet<3, 4, 2> live_;
    std::vector<PcbObject*> byId_;  // by id: ids are handed out in turn, so a plain table
    // The free objects, which the store owns: most are made, filled and
    // placed in a row, so a set of addresses and no node an object.
    host::AddressSet<3, 4, 2> free_;
    void AddFree(std::unique_ptr<PcbObject> object) { free_.Insert(object.release()); }
    std::unordered_map<const void*, std::unique_ptr<PcbIterator>> iterators_;
    std::vector<PcbBoard*> boards_;
    std::string lastFailure_;
    mutable const void* lastHandle_ = nullptr;  // the last handle resolved, while it lives
    mutable PcbObject* lastObject_ = nullptr;
};

}  // namespace qelpcb
