// The iterator over the objects below one container, with its filters.
#pragma once

#include <vector>

#include "SchObject.h"

namespace sch {

class TSchIterator : public ISch_Iterator, public ComRefCount {
public:
    // componentsOnly: a library's component walk, which ignores the
    // current component's content.
    TSchIterator(ComPtr<TSchObject> root, bool componentsOnly);
    QUORIN_IUNKNOWN_IMPL(ISch_Iterator)

    HRESULT SetIteratorMode(int32_t depth) override;
    HRESULT AddObjectKindFilter(const TObjectSet& kinds) override;
    HRESULT AddAreaFilter(const TCoordRect& area) override;
    HRESULT AddPartFilter(int32_t partId, int32_t displayMode) override;
    HRESULT FirstSchObject(ISch_BasicContainer*& object) override;
    HRESULT NextSchObject(ISch_BasicContainer*& object) override;

    // What the container's destroy call does: the walk ends.
    void Finish();

    // The objects the filters let through, in the walk's order.
    static std::vector<ComPtr<TSchObject>> Collect(TSchObject* root, bool componentsOnly, int32_t depth,
                                                   const TObjectSet& kinds, const TCoordRect* area,
                                                   const int32_t* partId, int32_t displayMode);

private:
    void Take(ISch_BasicContainer*& object);

    ComPtr<TSchObject> root_;
    bool componentsOnly_;
    int32_t depth_ = eIterateFirstLevel;
    TObjectSet kinds_;
    bool hasArea_ = false;
    TCoordRect area_;
    bool hasPart_ = false;
    int32_t partId_ = 0;
    int32_t displayMode_ = 0;
    bool finished_ = false;
    std::vector<ComPtr<TSchObject>> objects_;
    size_t next_ = 0;
};

}  // namespace sch
