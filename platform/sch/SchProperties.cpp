#include "SchProperties.h"

#include <unordered_map>

namespace sch {
namespace {

constexpr SchPropInfo kProps[] = {
#define SCH_INFO_ENTRY(Name, Cat, Access) {SchProp::Name, #Name, SchCat::Cat},
    SCH_PROPERTIES(SCH_INFO_ENTRY)
#undef SCH_INFO_ENTRY
};
static_assert(sizeof kProps / sizeof kProps[0] == static_cast<size_t>(SchProp::Count));

}  // namespace

const SchPropInfo& PropInfo(SchProp prop) { return kProps[static_cast<size_t>(prop)]; }

const SchPropInfo* FindProp(const std::string& name) {
    static const std::unordered_map<std::string, const SchPropInfo*> byName = [] {
        std::unordered_map<std::string, const SchPropInfo*> m;
        for (const auto& p : kProps) m.emplace(p.name, &p);
        return m;
    }();
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

SchValue ZeroOf(SchCat cat) {
    switch (cat) {
        case SchCat::Bool:
            return false;
        case SchCat::Angle:
            return 0.0;
        case SchCat::Text:
            return WideString();
        case SchCat::Point:
            return TLocation{};
        case SchCat::Points:
            return std::vector<TLocation>();
        case SchCat::Texts:
            return std::vector<WideString>();
        default:
            return int32_t{0};
    }
}

bool FitsCategory(const SchValue& value, SchCat cat) { return value.index() == ZeroOf(cat).index(); }

}  // namespace sch
