/*
 * Describes the schematic properties and stores an object's values as a thin layer over those of
 * its kind. A lookup searches the object's own list first and then the shared SchDefaults, which
 * answer through one byte per property. The binary searches work only while own_ stays sorted by
 * property, so Set and Edit insert at the place the search returned.
 */
#include "SchProperties.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace sch {
namespace {

// Expanded from the same list as SchProp, so row i describes the property whose enum value is i;
// PropInfo indexes by that.
constexpr SchPropInfo kProps[] = {
#define SCH_INFO_ENTRY(Name, Cat, Access) {SchProp::Name, #Name, SchCat::Cat},
    SCH_PROPERTIES(SCH_INFO_ENTRY)
#undef SCH_INFO_ENTRY
};
static_assert(sizeof kProps / sizeof kProps[0] == static_cast<size_t>(SchProp::Count));

}  // namespace

const SchPropInfo& PropInfo(SchProp prop) { return kProps[static_cast<size_t>(prop)]; }

const SchPropInfo* FindProp(std::string_view name) {
    // Built on the first call and kept. The keys view the name literals and the pointers lead into
    // kProps, so neither can dangle.
    static const std::unordered_map<std::string_view, const SchPropInfo*> byName = [] {
        std::unordered_map<std::string_view, const SchPropInfo*> m;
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

bool FitsCategory(const SchValue& value, SchCat cat) {
    switch (cat) {
        case SchCat::Bool:
            return std::holds_alternative<bool>(value);
        case SchCat::Angle:
            return std::holds_alternative<double>(value);
        case SchCat::Text:
            return std::holds_alternative<WideString>(value);
        case SchCat::Point:
            return std::holds_alternative<TLocation>(value);
        case SchCat::Points:
            return std::holds_alternative<std::vector<TLocation>>(value);
        case SchCat::Texts:
            return std::holds_alternative<std::vector<WideString>>(value);
        default:
            return std::holds_alternative<int32_t>(value);
    }
}

bool SameValue(const SchValue& a, const SchValue& b) {
    if (a.index() != b.index()) return false;
    // Compared by bits, since == would take -0.0 for 0.0 and a NaN for different from itself. Set
    // therefore keeps -0.0 as an own value over a default of 0.0.
    if (const double* x = std::get_if<double>(&a)) {
        const double y = std::get<double>(b);
        return std::memcmp(x, &y, sizeof y) == 0;
    }
    return a == b;
}

namespace {

bool EntryBefore(const SchPropEntry& e, SchProp prop) { return e.first < prop; }

}  // namespace

SchPropList::iterator SchProps::OwnAt(SchProp prop) {
    return std::lower_bound(own_.begin(), own_.end(), prop, EntryBefore);
}

SchDefaults::SchDefaults(SchPropList values) : values_(std::move(values)) {
    std::sort(values_.begin(), values_.end(),
              [](const SchPropEntry& a, const SchPropEntry& b) { return a.first < b.first; });
    static_assert(static_cast<size_t>(SchProp::Count) < 255, "a place of a property fits a byte");
    // The third value in order gets 3 and Find reads values_[2]; 0 is left to mean that the kind
    // lacks the property.
    for (size_t i = 0; i < values_.size(); ++i) at_[static_cast<size_t>(values_[i].first)] = static_cast<uint8_t>(i + 1);
}

const SchValue* SchProps::Find(SchProp prop) const {
    auto it = std::lower_bound(own_.begin(), own_.end(), prop, EntryBefore);
    if (it != own_.end() && it->first == prop) return &it->second;
    return DefaultOf(prop);
}

void SchProps::Set(SchProp prop, SchValue value) {
    auto it = OwnAt(prop);
    const bool own = it != own_.end() && it->first == prop;
    const SchValue* d = DefaultOf(prop);
    // Setting a property back to the kind's value erases the own entry, so ForEachOwn no longer
    // reports it.
    if (d && SameValue(*d, value)) {
        if (own) own_.erase(it);
        return;
    }
    if (own) {
        it->second = std::move(value);
        return;
    }
    if (own_.size() == own_.capacity()) {
        // Two values, then twice as many: most objects hold only a few of
        // their own, and many one or two.
        const size_t at = static_cast<size_t>(it - own_.begin());
        own_.reserve(own_.empty() ? 2 : own_.size() * 2);
        // reserve invalidated the iterator, so it is made anew from its index.
        it = own_.begin() + static_cast<std::ptrdiff_t>(at);
    }
    own_.emplace(it, prop, std::move(value));
}

// The copy stays in own_ even if the caller leaves it equal to the kind's, until a Set with that
// value or a Reset drops it. Without a default it starts as an int32_t zero whatever the category,
// so the caller must assign the right type.
SchValue& SchProps::Edit(SchProp prop) {
    auto it = OwnAt(prop);
    if (it != own_.end() && it->first == prop) return it->second;
    const SchValue* d = DefaultOf(prop);
    const size_t at = static_cast<size_t>(it - own_.begin());
    if (own_.size() == own_.capacity()) own_.reserve(own_.empty() ? 2 : own_.size() * 2);
    own_.emplace(own_.begin() + static_cast<std::ptrdiff_t>(at), prop, d ? *d : SchValue(int32_t{0}));
    return own_[at].second;
}

}  // namespace sch
