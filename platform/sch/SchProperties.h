// The properties a schematic object can carry: one table that gives each
// its name (the key in files and dumps) and its kind of value. Objects keep
// their values by property; the interfaces read and write them by name.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "SchInterfaces.h"

namespace sch {

// How a value is kept, saved and shown.
enum class SchCat : uint8_t {
    Int,      // a number or a code
    Coord,    // a length or coordinate in host units
    Color,    // 0x00BBGGRR
    FontRef,  // a font id of the font manager
    Bool,
    Angle,    // degrees
    Text,
    Point,
    Points,
    Texts,
};

template <SchCat C>
struct SchCppOf {
    using type = int32_t;
};
template <>
struct SchCppOf<SchCat::Bool> {
    using type = bool;
};
template <>
struct SchCppOf<SchCat::Angle> {
    using type = double;
};
template <>
struct SchCppOf<SchCat::Text> {
    using type = WideString;
};
template <>
struct SchCppOf<SchCat::Point> {
    using type = TLocation;
};
template <>
struct SchCppOf<SchCat::Points> {
    using type = std::vector<TLocation>;
};
template <>
struct SchCppOf<SchCat::Texts> {
    using type = std::vector<WideString>;
};
template <SchCat C>
using SchCpp = typename SchCppOf<C>::type;

// Every property, in the order files and dumps list them: its name, how
// its value is kept, and whether its accessors only keep the value (Plain:
// reading gives the value kept or the type's zero, writing keeps it) or do
// more (Special).
#define SCH_PROPERTIES(X)                         \
    X(Location, Point, Special)               \
    X(Vertices, Points, Special)              \
    X(Name, Text, Plain)                      \
    X(Text, Text, Plain)                      \
    X(Designator, Text, Plain)                \
    X(LibReference, Text, Plain)              \
    X(DesignItemId, Text, Plain)              \
    X(SourceLibraryName, Text, Plain)         \
    X(ComponentDescription, Text, Plain)      \
    X(Description, Text, Plain)               \
    X(ModelName, Text, Plain)                 \
    X(ModelType, Text, Plain)                 \
    X(MapAsString, Text, Plain)               \
    X(IsCurrent, Bool, Plain)                 \
    X(DatalinksLocked, Bool, Plain)           \
    X(DataFileLinks, Texts, Special)          \
    X(FileName, Text, Plain)                  \
    X(Corner, Point, Plain)                   \
    X(Radius, Coord, Plain)                   \
    X(SecondaryRadius, Coord, Plain)          \
    X(StartAngle, Angle, Plain)               \
    X(EndAngle, Angle, Plain)                 \
    X(XSize, Coord, Plain)                    \
    X(YSize, Coord, Plain)                    \
    X(Width, Coord, Plain)                    \
    X(PinLength, Coord, Plain)                \
    X(DistanceFromTop, Coord, Plain)          \
    X(Side, Int, Plain)                       \
    X(Size, Int, Plain)                       \
    X(Orientation, Int, Plain)                \
    X(IsMirrored, Bool, Plain)                \
    X(Justification, Int, Plain)              \
    X(Alignment, Int, Plain)                  \
    X(FontId, FontRef, Plain)                 \
    X(IsHidden, Bool, Plain)                  \
    X(ShowName, Bool, Plain)                  \
    X(ShowDesignator, Bool, Plain)            \
    X(ShowNetName, Bool, Plain)               \
    X(ShowHiddenFields, Bool, Plain)          \
    X(Autoposition, Bool, Plain)              \
    X(Style, Int, Plain)                      \
    X(IOType, Int, Plain)                     \
    X(Electrical, Int, Plain)                 \
    X(Symbol, Int, Plain)                     \
    X(ScaleFactor, Int, Plain)                \
    X(ArrowKind, Int, Plain)                  \
    X(BorderWidth, Int, Plain)                \
    X(Color, Color, Plain)                    \
    X(AreaColor, Color, Plain)                \
    X(TextColor, Color, Plain)                \
    X(LineWidth, Int, Plain)                  \
    X(LineStyle, Int, Plain)                  \
    X(IsSolid, Bool, Plain)                   \
    X(Transparent, Bool, Plain)               \
    X(StartLineShape, Int, Plain)             \
    X(EndLineShape, Int, Plain)               \
    X(LineShapeSize, Int, Plain)              \
    X(CornerXRadius, Coord, Plain)            \
    X(CornerYRadius, Coord, Plain)            \
    X(EmbedImage, Bool, Plain)                \
    X(KeepAspect, Bool, Plain)                \
    X(WordWrap, Bool, Plain)                  \
    X(ClipToRect, Bool, Plain)                \
    X(ShowBorder, Bool, Plain)                \
    X(Locked, Bool, Plain)                    \
    X(Symbol_Inner, Int, Plain)               \
    X(Symbol_Outer, Int, Plain)               \
    X(Symbol_InnerEdge, Int, Plain)           \
    X(Symbol_OuterEdge, Int, Plain)           \
    X(SwapId_Gate, Text, Plain)               \
    X(SwapId_Pin, Text, Plain)                \
    X(SwapId_Part, Int, Plain)                \
    X(SwapId_PartGroup, Text, Plain)          \
    X(SwapId_PartPin, Text, Plain)            \
    X(PinUnitLength, Coord, Plain)            \
    X(PinPackageLength, Coord, Plain)         \
    X(HiddenNetName, Text, Plain)             \
    X(ParamType, Int, Plain)                  \
    X(ReadOnlyState, Int, Plain)              \
    X(DisplaySetting1, Int, Plain)            \
    X(DisplaySetting2, Int, Plain)            \
    X(PartCount, Int, Plain)                  \
    X(CurrentPartID, Int, Plain)              \
    X(DisplayModeCount, Int, Plain)           \
    X(DisplayMode, Int, Plain)                \
    X(ComponentKind, Int, Plain)              \
    X(PartIdLocked, Bool, Plain)              \
    X(UniqueId, Text, Plain)                  \
    X(SymbolReference, Text, Plain)           \
    X(CompletedCount, Int, Plain)             \
    X(FixedSetting1, Int, Plain)              \
    X(FixedSetting2, Int, Plain)              \
    X(FixedSetting3, Int, Plain)              \
    X(FixedSetting4, Int, Plain)              \
    X(FillRefreshCount, Int, Plain)           \
    X(SymbolUpdateCount, Int, Plain)          \
    X(Aliases, Texts, Special)                \
    X(OwnerPartId, Int, Plain)                \
    X(OwnerPartDisplayMode, Int, Plain)       \
    X(SheetStyle, Int, Plain)                 \
    X(UseCustomSheet, Bool, Plain)            \
    X(CustomSheetStyle, Text, Plain)          \
    X(CustomX, Coord, Plain)                  \
    X(CustomY, Coord, Plain)                  \
    X(CustomXZones, Int, Plain)               \
    X(CustomYZones, Int, Plain)               \
    X(UseCustomMargin, Bool, Plain)           \
    X(CustomMarginWidth, Coord, Plain)        \
    X(BorderOn, Bool, Plain)                  \
    X(TitleBlockOn, Bool, Plain)              \
    X(TitleBlockStyle, Int, Plain)            \
    X(ReferenceZonesOn, Bool, Plain)          \
    X(ShowTemplateGraphics, Bool, Plain)      \
    X(TemplateFileName, Text, Plain)          \
    X(UnitSystem, Int, Plain)                 \
    X(SnapGridOn, Bool, Plain)                \
    X(SnapGridSize, Coord, Plain)             \
    X(VisibleGridOn, Bool, Plain)             \
    X(VisibleGridSize, Coord, Plain)          \
    X(HotSpotGridOn, Bool, Plain)             \
    X(HotSpotGridSize, Coord, Plain)          \
    X(SystemFont, FontRef, Plain)             \
    X(FieldsLocked, Bool, Plain)              \
    X(PartUpdated, Bool, Special)

enum class SchProp : uint16_t {
#define SCH_ENUM_ENTRY(Name, Cat, Access) Name,
    SCH_PROPERTIES(SCH_ENUM_ENTRY)
#undef SCH_ENUM_ENTRY
        Count
};

using SchValue = std::variant<int32_t, bool, double, WideString, TLocation, std::vector<TLocation>,
                              std::vector<WideString>>;
using SchPropEntry = std::pair<SchProp, SchValue>;
// Values by property, sorted by property.
using SchPropList = std::vector<SchPropEntry>;

// A kind's starting values, sorted by property, with the place of each.
class SchDefaults {
public:
    explicit SchDefaults(SchPropList values);
    const SchPropList& Values() const { return values_; }
    // nullptr when the kind does not start with the property.
    const SchValue* Find(SchProp prop) const {
        const uint8_t at = at_[static_cast<size_t>(prop)];
        return at ? &values_[at - 1u].second : nullptr;
    }

private:
    SchPropList values_;
    std::array<uint8_t, static_cast<size_t>(SchProp::Count)> at_{};  // place + 1, 0 for none
};

// Whether two values are the same value kept the same way (an angle of -0
// is not one of 0: files and dumps show them apart).
bool SameValue(const SchValue& a, const SchValue& b);

// The values of one object: those its kind starts with, kept once per kind,
// and the object's own, sorted by property: the values that differ from its
// kind's and those of properties its kind does not start with.
class SchProps {
public:
    SchProps() = default;
    explicit SchProps(const SchDefaults* defaults) : defaults_(defaults) {}

    // The value kept for the property; nullptr when the object has none.
    const SchValue* Find(SchProp prop) const;
    bool Has(SchProp prop) const { return Find(prop) != nullptr; }
    // Keeps the value; one equal to the kind's is not kept twice.
    void Set(SchProp prop, SchValue value);
    // The value to change in place: the object's own copy of it, made from
    // the kind's (or the number zero when there is none). Valid until the
    // next Set or Edit.
    SchValue& Edit(SchProp prop);
    // Back to the values of the kind.
    void Reset() { own_.clear(); }

    // Every value kept, in property order: f(SchProp, const SchValue&).
    template <class F>
    void ForEach(F&& f) const {
        auto o = own_.begin();
        if (defaults_)
            for (const SchPropEntry& d : defaults_->Values()) {
                for (; o != own_.end() && o->first < d.first; ++o) f(o->first, o->second);
                if (o != own_.end() && o->first == d.first) {
                    f(o->first, o->second);
                    ++o;
                } else {
                    f(d.first, d.second);
                }
            }
        for (; o != own_.end(); ++o) f(o->first, o->second);
    }
    // Only the values that are not the kind's, in property order.
    template <class F>
    void ForEachOwn(F&& f) const {
        for (const SchPropEntry& o : own_) f(o.first, o.second);
    }
    const SchDefaults* Defaults() const { return defaults_; }

private:
    SchPropList::iterator OwnAt(SchProp prop);
    const SchValue* DefaultOf(SchProp prop) const { return defaults_ ? defaults_->Find(prop) : nullptr; }

    const SchDefaults* defaults_ = nullptr;  // the kind's, shared
    SchPropList own_;
};

struct SchPropInfo {
    SchProp prop;
    const char* name;
    SchCat cat;
};

const SchPropInfo& PropInfo(SchProp prop);
// nullptr when no property has that name (exact spelling).
const SchPropInfo* FindProp(std::string_view name);
// The zero of a category, in the alternative that category keeps.
SchValue ZeroOf(SchCat cat);
// Whether the value is kept in the alternative of the category.
bool FitsCategory(const SchValue& value, SchCat cat);

}  // namespace sch
