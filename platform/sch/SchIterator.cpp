/*
 * Walks the objects below one container and hands them out one at a time. The setters merely
 * record the mode and the filters; FirstSchObject runs Collect with them and keeps the resulting
 * list, and NextSchObject steps through that list. A filter added during a walk therefore takes
 * effect at the next FirstSchObject. Objects destroyed since the list was made are passed over
 * when their turn comes, and after Finish both calls throw inside HostCall.
 */
#include "SchIterator.h"

namespace sch {
namespace {

// Touching edges count as meeting: an area ending at 100 meets an object starting at 100. Both
// rectangles must have Left <= Right and Bottom <= Top.
bool Meets(const TCoordRect& r, const TCoordRect& area) {
    return !(r.Right < area.Left || r.Left > area.Right || r.Top < area.Bottom || r.Bottom > area.Top);
}

struct Walk {
    const TObjectSet& kinds;
    const TCoordRect* area;
    const int32_t* partId;
    int32_t displayMode;
    bool deep;
    std::vector<ComPtr<TSchObject>>& out;

    bool Passes(TSchObject* o) const {
        if (o->Destroyed()) return false;
        // An empty set lets every kind through. The range check comes first so that test is asked
        // about kinds 0 to 63 alone.
        if (kinds.any() && (o->Kind() < 0 || o->Kind() >= 64 || !kinds.test(static_cast<size_t>(o->Kind()))))
            return false;
        if (area && (!o->HasBounds() || !Meets(o->Bounds(), *area))) return false;
        if (partId && o->Has(SchFace::GraphicalObject)) {
            const int32_t owner = o->Int(SchProp::OwnerPartId);
            // Owner 0 passes for every part and display mode. Asked for part 2 in mode 0, an
            // object of part 2 in mode 1 is left out.
            if (owner != 0 && (owner != *partId || o->Int(SchProp::OwnerPartDisplayMode) != displayMode))
                return false;
        }
        return true;
    }

    void Visit(TSchObject* o) {
        // A parent comes before its children, and a rejected parent still has its children
        // visited.
        if (Passes(o)) out.push_back(ComPtr<TSchObject>(o));
        if (deep)
            for (const auto& c : o->Children()) Visit(c.get());
    }
};

}  // namespace

TSchIterator::TSchIterator(ComPtr<TSchObject> root, bool componentsOnly)
    : root_(std::move(root)), componentsOnly_(componentsOnly) {
    if (componentsOnly_) kinds_.set(eSchComponent);
}

std::vector<ComPtr<TSchObject>> TSchIterator::Collect(TSchObject* root, bool componentsOnly, int32_t depth,
                                                      const TObjectSet& kinds, const TCoordRect* area,
                                                      const int32_t* partId, int32_t displayMode) {
    std::vector<ComPtr<TSchObject>> out;
    if (!root || root->Destroyed()) return out;
    Walk walk{kinds, area, partId, displayMode, depth != eIterateFirstLevel, out};
    if (componentsOnly || depth != eIterateFirstLevel) {
        for (const auto& c : root->Children()) {
            if (componentsOnly && c->Kind() != eSchComponent) continue;
            walk.Visit(c.get());
        }
    } else {
        // Without descent the container itself decides, through FirstLevel, which objects are its
        // first level.
        for (TSchObject* c : root->FirstLevel()) walk.Visit(c);
    }
    return out;
}

HRESULT TSchIterator::SetIteratorMode(int32_t depth) {
    return host::HostCall("ISch_Iterator.SetIteratorMode", [&] { depth_ = depth; });
}

HRESULT TSchIterator::AddObjectKindFilter(const TObjectSet& kinds) {
    return host::HostCall("ISch_Iterator.AddObjectKindFilter", [&] {
        // A library's component walk gives components whatever else is asked.
        if (!componentsOnly_) kinds_ |= kinds;
    });
}

HRESULT TSchIterator::AddAreaFilter(const TCoordRect& area) {
    return host::HostCall("ISch_Iterator.AddAreaFilter", [&] {
        area_ = area;
        // The corners may come in any order; Meets relies on them being sorted.
        if (area_.Left > area_.Right) std::swap(area_.Left, area_.Right);
        if (area_.Bottom > area_.Top) std::swap(area_.Bottom, area_.Top);
        hasArea_ = true;
    });
}

HRESULT TSchIterator::AddPartFilter(int32_t partId, int32_t displayMode) {
    return host::HostCall("ISch_Iterator.AddPartFilter", [&] {
        partId_ = partId;
        displayMode_ = displayMode;
        hasPart_ = true;
    });
}

void TSchIterator::Take(ISch_BasicContainer*& object) {
    object = nullptr;
    while (next_ < objects_.size()) {
        // The list holds a reference to each object, so a destroyed one can still be asked.
        TSchObject* o = objects_[next_++].get();
        if (o->Destroyed()) continue;  // gone since the walk began
        OutFace(object, o, SchFace::BasicContainer);
        return;
    }
}

HRESULT TSchIterator::FirstSchObject(ISch_BasicContainer*& object) {
    object = nullptr;
    return host::HostCall("ISch_Iterator.FirstSchObject", [&] {
        if (finished_) throw host::HostFailure("The iterator was destroyed");
        objects_ = Collect(root_.get(), componentsOnly_, depth_, kinds_, hasArea_ ? &area_ : nullptr,
                           hasPart_ ? &partId_ : nullptr, displayMode_);
        next_ = 0;
        Take(object);
    });
}

HRESULT TSchIterator::NextSchObject(ISch_BasicContainer*& object) {
    object = nullptr;
    return host::HostCall("ISch_Iterator.NextSchObject", [&] {
        if (finished_) throw host::HostFailure("The iterator was destroyed");
        // Before any FirstSchObject the list is empty and the result stays null.
        Take(object);
    });
}

void TSchIterator::Finish() {
    finished_ = true;
    objects_.clear();
    root_ = nullptr;
}

}  // namespace sch
