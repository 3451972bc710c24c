/*
 * Holds one fixed table of the object kinds and, for each kind, the list of values a new object
 * starts with. Lookups by number or by name scan the table and return pointers into it, which stay
 * good for the life of the program. The starting values are put together by small helpers that
 * build on one another, and gathered in an ordered map where a later value replaces an earlier
 * one. The lists of all kinds are built on the first request and then shared, so a new kind needs
 * both a table row and a case in the building switch.
 */
#include "SchKinds.h"

#include <initializer_list>
#include <iterator>
#include <map>
#include <unordered_map>

namespace sch {
namespace {

using F = SchFace;

// Turns a row's list into bits. BasicContainer is set for each kind, and GraphicalObject too
// unless the caller passes false, as the Implementation row does. Base interfaces are not worked
// out: a row must name them itself, so Bus lists Polygon, Polyline and Wire as well, and leaving
// one out makes QueryInterface refuse it.
SchFaces Faces(std::initializer_list<SchFace> list, bool graphical = true) {
    SchFaces f;
    f.set(static_cast<size_t>(F::BasicContainer));
    if (graphical) f.set(static_cast<size_t>(F::GraphicalObject));
    for (SchFace x : list) f.set(static_cast<size_t>(x));
    return f;
}

// Gives the first row and, through count, the number of rows. The array is a function static, made
// on the first call and never moved, so a pointer to a row may be kept for good, as each
// TSchObject does in info_.
const SchKindInfo* Table(size_t& count) {
    // Row order matters only for a repeated number or name: the first row wins in both lookups
    // and, because emplace keeps the entry already there, in KindDefaults too. A row without a
    // case in BuildDefaults still makes objects, but with an empty list of starting values.
    static const SchKindInfo kinds[] = {
        {eSchRectangle, "Rectangle", Faces({F::Rectangle})},
        {eSchLine, "Line", Faces({F::Line})},
        {eSchBusEntry, "BusEntry", Faces({F::Line, F::BusEntry})},
        {eSchArc, "Arc", Faces({F::Arc})},
        {eSchEllipticalArc, "EllipticalArc", Faces({F::Arc, F::EllipticalArc})},
        {eSchRoundRectangle, "RoundRectangle", Faces({F::Rectangle, F::RoundRectangle})},
        {eSchImage, "Image", Faces({F::Rectangle, F::Image})},
        {eSchPie, "Pie", Faces({F::Arc, F::Pie})},
        {eSchTextFrame, "TextFrame", Faces({F::Rectangle, F::TextFrame})},
        {eSchEllipse, "Ellipse", Faces({F::Ellipse})},
        {eSchJunction, "Junction", Faces({F::Junction})},
        {eSchPolygon, "Polygon", Faces({F::Polygon})},
        {eSchPolyline, "Polyline", Faces({F::Polygon, F::Polyline})},
        {eSchWire, "Wire", Faces({F::Polygon, F::Polyline, F::Wire})},
        {eSchBus, "Bus", Faces({F::Polygon, F::Polyline, F::Wire, F::Bus})},
        {eSchBezier, "Bezier", Faces({F::Polygon, F::Polyline, F::Bezier})},
        {eSchLabel, "Label", Faces({F::Label})},
        {eSchNetLabel, "NetLabel", Faces({F::Label, F::NetLabel})},
        {eSchComponent, "Component", Faces({F::Component})},
        {eSchParameter, "Parameter", Faces({F::Label, F::ComplexText, F::Parameter})},
        {eSchSheet, "Sheet", Faces({F::Document, F::Sheet})},
        {eSchLibrary, "Library", Faces({F::Document, F::Lib})},
        {eSchIeeeSymbol, "IeeeSymbol", Faces({F::Symbol})},
        {eSchNoErc, "NoErc", Faces({F::NoERC})},
        {eSchDesignator, "Designator", Faces({F::Label, F::ComplexText, F::Parameter, F::Designator})},
        {eSchPin, "Pin", Faces({F::Pin})},
        {eSchPort, "Port", Faces({F::Port})},
        {eSchPowerObject, "PowerObject", Faces({F::Label, F::PowerObject})},
        {eSchSheetEntry, "SheetEntry", Faces({F::SheetEntry})},
        {eSchSheetSymbol, "SheetSymbol", Faces({F::SheetSymbol})},
        {eSchTemplate, "Template", Faces({F::Template})},
        {eSchSheetName, "SheetName", Faces({F::Label, F::ComplexText, F::SheetName})},
        {eSchSheetFileName, "SheetFileName", Faces({F::Label, F::ComplexText, F::SheetFileName})},
        {eSchImplementation, "Implementation", Faces({F::Implementation}, false)},
        {eSchCrossSheetConnector, "CrossSheetConnector", Faces({F::Label, F::PowerObject, F::CrossSheetConnector})},
    };
    count = sizeof kinds / sizeof kinds[0];
    return kinds;
}

using DefaultMap = std::map<SchProp, SchValue>;

// Colours of new objects (0x00BBGGRR).
constexpr int32_t kDarkRed = 0x000080;
// Blue sits in the high byte, so 0x800000 is blue at half strength, while 0x000080 above is red at
// half strength.
constexpr int32_t kNavy = 0x800000;
constexpr int32_t kBlack = 0x000000;
constexpr int32_t kPaleYellow = 0xB0FFFF;
constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kSheetColor = 0xDBFFFF;

constexpr int32_t kMil = 10000;  // host units of one mil

// Assigning through the index adds a missing property and replaces a present one, so a case can
// call a helper first and then override one of its values. The type of the argument decides what
// the SchValue holds: write 0.0 for an angle and int32_t{0} for a whole number.
void Put(DefaultMap& p, SchProp prop, SchValue v) { p[prop] = std::move(v); }

// The common base of the drawable kinds. Documents and Implementation do not pass through it, so
// their lists have no Location and no owner part.
void Graphic(DefaultMap& p, int32_t color) {
    Put(p, SchProp::Location, TLocation{});
    Put(p, SchProp::Color, color);
    Put(p, SchProp::OwnerPartId, int32_t{0});
    Put(p, SchProp::OwnerPartDisplayMode, int32_t{0});
}

void TextDefaults(DefaultMap& p, int32_t color) {
    Graphic(p, color);
    Put(p, SchProp::Text, WideString());
    Put(p, SchProp::FontId, int32_t{1});
    Put(p, SchProp::Orientation, int32_t{0});
    Put(p, SchProp::Justification, int32_t{0});
    Put(p, SchProp::IsMirrored, false);
    Put(p, SchProp::IsHidden, false);
}

void ComplexTextDefaults(DefaultMap& p) {
    TextDefaults(p, kNavy);
    Put(p, SchProp::Autoposition, true);
}

// The name is empty for a free parameter. The comment of a component has no case of its own:
// CompleteBuiltInChildren makes a plain parameter and then sets its name.
void ParameterDefaults(DefaultMap& p, const char16_t* name) {
    ComplexTextDefaults(p);
    Put(p, SchProp::Name, WideString(name));
    Put(p, SchProp::ShowName, false);
    Put(p, SchProp::ParamType, int32_t{0});
    Put(p, SchProp::ReadOnlyState, int32_t{0});
    Put(p, SchProp::Description, WideString());
}

// Corner is a second point, not a size; its 100 mil each way are 1000000 units. The solid flag is
// true for the two plain rectangles and false for images and text frames.
void RectangleDefaults(DefaultMap& p, bool solid) {
    Graphic(p, kDarkRed);
    Put(p, SchProp::Corner, TLocation{100 * kMil, 100 * kMil});
    Put(p, SchProp::AreaColor, kPaleYellow);
    Put(p, SchProp::LineWidth, int32_t{1});
    Put(p, SchProp::IsSolid, solid);
    Put(p, SchProp::Transparent, false);
}

void ArcDefaults(DefaultMap& p) {
    Graphic(p, kDarkRed);
    Put(p, SchProp::Radius, int32_t{100 * kMil});
    Put(p, SchProp::StartAngle, 0.0);
    Put(p, SchProp::EndAngle, 360.0);
    Put(p, SchProp::LineWidth, int32_t{1});
}

// The vertex list is stored empty rather than left out, so the property has its vector type from
// the start. Points added later by raising the vertex count take the value of Location, since
// there is no last vertex to repeat.
void VertexDefaults(DefaultMap& p, int32_t color, int32_t width) {
    Graphic(p, color);
    Put(p, SchProp::Vertices, std::vector<TLocation>());
    Put(p, SchProp::LineWidth, width);
}

void PolylineDefaults(DefaultMap& p, int32_t color, int32_t width) {
    VertexDefaults(p, color, width);
    Put(p, SchProp::LineStyle, int32_t{0});
    Put(p, SchProp::StartLineShape, int32_t{0});
    Put(p, SchProp::EndLineShape, int32_t{0});
    Put(p, SchProp::LineShapeSize, int32_t{0});
}

void DocumentDefaults(DefaultMap& p) {
    Put(p, SchProp::Color, kBlack);
    Put(p, SchProp::AreaColor, kSheetColor);
    Put(p, SchProp::SheetStyle, int32_t{0});
    Put(p, SchProp::UseCustomSheet, false);
    // 11500 mil make 115000000 units, well inside int32_t, whose limit lies near 214748 mil. The
    // size is stored although UseCustomSheet starts false, so turning that on finds a size ready.
    Put(p, SchProp::CustomX, int32_t{11500 * kMil});
    Put(p, SchProp::CustomY, int32_t{7600 * kMil});
    Put(p, SchProp::CustomXZones, int32_t{4});
    Put(p, SchProp::CustomYZones, int32_t{4});
    Put(p, SchProp::UseCustomMargin, false);
    Put(p, SchProp::CustomMarginWidth, int32_t{200 * kMil});
    Put(p, SchProp::BorderOn, true);
    Put(p, SchProp::TitleBlockOn, true);
    Put(p, SchProp::ReferenceZonesOn, true);
    Put(p, SchProp::ShowTemplateGraphics, false);
    Put(p, SchProp::TemplateFileName, WideString());
    Put(p, SchProp::UnitSystem, int32_t{0});
    Put(p, SchProp::SnapGridOn, true);
    Put(p, SchProp::SnapGridSize, int32_t{10 * kMil});
    Put(p, SchProp::VisibleGridOn, true);
    Put(p, SchProp::VisibleGridSize, int32_t{10 * kMil});
    Put(p, SchProp::HotSpotGridOn, true);
    Put(p, SchProp::HotSpotGridSize, int32_t{4 * kMil});
    Put(p, SchProp::SystemFont, int32_t{1});
}

}  // namespace

// Scans the rows one by one and returns a pointer into the static table, which the caller must not
// free. CreateBare relies on nullptr to refuse an unknown kind.
const SchKindInfo* FindKind(int32_t id) {
    size_t n = 0;
    const SchKindInfo* t = Table(n);
    for (size_t i = 0; i < n; ++i)
        if (t[i].id == id) return &t[i];
    return nullptr;
}

// The string_view is compared by content and length, so wire does not match Wire and an empty name
// matches no row.
const SchKindInfo* FindKindByName(std::string_view name) {
    size_t n = 0;
    const SchKindInfo* t = Table(n);
    for (size_t i = 0; i < n; ++i)
        if (name == t[i].name) return &t[i];
    return nullptr;
}

// Gives a text for every number, so messages can be built without a check first. FindKindByName
// does not take the made-up names of unknown kinds back.
std::string KindName(int32_t id) {
    const SchKindInfo* k = FindKind(id);
    return k ? k->name : "Kind" + std::to_string(id);
}

namespace {

// Makes the starting values of one kind, in most cases a helper's values first and then what the
// kind adds. The ordered map keeps a property that is put twice once, with the later value, and
// walking it gives the entries in SchProp order.
DefaultMap BuildDefaults(int32_t id) {
    DefaultMap p;
    switch (id) {
        case eSchRectangle:
            RectangleDefaults(p, true);
            break;
        case eSchRoundRectangle:
            RectangleDefaults(p, true);
            Put(p, SchProp::CornerXRadius, int32_t{20 * kMil});
            Put(p, SchProp::CornerYRadius, int32_t{20 * kMil});
            break;
        case eSchImage:
            RectangleDefaults(p, false);
            Put(p, SchProp::FileName, WideString());
            Put(p, SchProp::EmbedImage, false);
            Put(p, SchProp::KeepAspect, true);
            break;
        case eSchTextFrame:
            RectangleDefaults(p, false);
            Put(p, SchProp::Text, WideString());
            Put(p, SchProp::FontId, int32_t{1});
            Put(p, SchProp::Alignment, int32_t{0});
            Put(p, SchProp::WordWrap, false);
            Put(p, SchProp::ClipToRect, false);
            Put(p, SchProp::ShowBorder, false);
            Put(p, SchProp::TextColor, kBlack);
            break;
        case eSchLine:
        case eSchBusEntry:
            Graphic(p, id == eSchLine ? kDarkRed : kNavy);
            // The same point as Location, so a new line has no length until one end is moved.
            Put(p, SchProp::Corner, TLocation{});
            Put(p, SchProp::LineWidth, int32_t{1});
            Put(p, SchProp::LineStyle, int32_t{0});
            break;
        case eSchArc:
            ArcDefaults(p);
            break;
        case eSchEllipticalArc:
            ArcDefaults(p);
            Put(p, SchProp::SecondaryRadius, int32_t{100 * kMil});
            break;
        case eSchPie:
            ArcDefaults(p);
            Put(p, SchProp::AreaColor, kPaleYellow);
            Put(p, SchProp::IsSolid, true);
            break;
        case eSchEllipse:
            Graphic(p, kDarkRed);
            Put(p, SchProp::AreaColor, kPaleYellow);
            Put(p, SchProp::Radius, int32_t{100 * kMil});
            Put(p, SchProp::SecondaryRadius, int32_t{100 * kMil});
            Put(p, SchProp::LineWidth, int32_t{1});
            Put(p, SchProp::IsSolid, true);
            Put(p, SchProp::Transparent, false);
            break;
        case eSchJunction:
            Graphic(p, kNavy);
            Put(p, SchProp::Size, int32_t{0});
            Put(p, SchProp::Locked, false);
            break;
        case eSchPolygon:
            VertexDefaults(p, kDarkRed, 1);
            Put(p, SchProp::AreaColor, kPaleYellow);
            Put(p, SchProp::IsSolid, true);
            Put(p, SchProp::Transparent, false);
            break;
        case eSchPolyline:
        case eSchBezier:
            PolylineDefaults(p, kDarkRed, 1);
            break;
        case eSchWire:
            PolylineDefaults(p, kNavy, 1);
            break;
        case eSchBus:
            PolylineDefaults(p, kNavy, 2);
            break;
        case eSchLabel:
            TextDefaults(p, kNavy);
            break;
        case eSchNetLabel:
            TextDefaults(p, kDarkRed);
            break;
        case eSchPowerObject:
        case eSchCrossSheetConnector:
            TextDefaults(p, kDarkRed);
            Put(p, SchProp::Style, int32_t{0});
            Put(p, SchProp::ShowNetName, true);
            break;
        case eSchParameter:
            ParameterDefaults(p, u"");
            break;
        case eSchDesignator:
            ParameterDefaults(p, u"Designator");
            break;
        case eSchSheetName:
        case eSchSheetFileName:
            ComplexTextDefaults(p);
            break;
        case eSchComponent:
            // The designator and the comment are not values in this list but child objects, which
            // Create adds through CompleteBuiltInChildren.
            Graphic(p, kDarkRed);
            Put(p, SchProp::Aliases, std::vector<WideString>());
            Put(p, SchProp::LibReference, WideString());
            Put(p, SchProp::SourceLibraryName, WideString());
            Put(p, SchProp::DesignItemId, WideString());
            Put(p, SchProp::ComponentDescription, WideString());
            Put(p, SchProp::PartCount, int32_t{1});
            // Starts at 1 with a single part, whereas DisplayMode below starts at 0 with a single
            // mode: the two numbers have different bases.
            Put(p, SchProp::CurrentPartID, int32_t{1});
            Put(p, SchProp::DisplayModeCount, int32_t{1});
            Put(p, SchProp::DisplayMode, int32_t{0});
            Put(p, SchProp::Orientation, int32_t{0});
            Put(p, SchProp::IsMirrored, false);
            Put(p, SchProp::ComponentKind, int32_t{0});
            Put(p, SchProp::PartIdLocked, false);
            Put(p, SchProp::UniqueId, WideString());
            break;
        case eSchIeeeSymbol:
            Graphic(p, kDarkRed);
            Put(p, SchProp::Orientation, int32_t{0});
            Put(p, SchProp::Symbol, int32_t{0});
            Put(p, SchProp::ScaleFactor, int32_t{10 * kMil});
            Put(p, SchProp::IsMirrored, false);
            Put(p, SchProp::LineWidth, int32_t{0});
            break;
        case eSchNoErc:
            Graphic(p, kRed);
            Put(p, SchProp::Orientation, int32_t{0});
            break;
        case eSchPin:
            Graphic(p, kBlack);
            Put(p, SchProp::Name, WideString());
            Put(p, SchProp::Designator, WideString());
            Put(p, SchProp::Orientation, int32_t{0});
            Put(p, SchProp::PinLength, int32_t{30 * kMil});
            Put(p, SchProp::Electrical, int32_t{4});
            Put(p, SchProp::IsHidden, false);
            Put(p, SchProp::ShowName, true);
            Put(p, SchProp::ShowDesignator, true);
            Put(p, SchProp::Symbol_Inner, int32_t{0});
            Put(p, SchProp::Symbol_Outer, int32_t{0});
            Put(p, SchProp::Symbol_InnerEdge, int32_t{0});
            Put(p, SchProp::Symbol_OuterEdge, int32_t{0});
            Put(p, SchProp::SwapId_Gate, WideString());
            Put(p, SchProp::SwapId_Pin, WideString());
            Put(p, SchProp::SwapId_Part, int32_t{0});
            Put(p, SchProp::PinPackageLength, int32_t{0});
            Put(p, SchProp::HiddenNetName, WideString());
            Put(p, SchProp::Description, WideString());
            break;
        case eSchPort:
            Graphic(p, kDarkRed);
            Put(p, SchProp::AreaColor, int32_t{0x80FFFF});
            Put(p, SchProp::Name, WideString());
            Put(p, SchProp::Style, int32_t{0});
            Put(p, SchProp::IOType, int32_t{0});
            Put(p, SchProp::Alignment, int32_t{0});
            Put(p, SchProp::Width, int32_t{50 * kMil});
            Put(p, SchProp::BorderWidth, int32_t{0});
            Put(p, SchProp::TextColor, kDarkRed);
            break;
        case eSchSheetEntry:
            Graphic(p, kDarkRed);
            Put(p, SchProp::AreaColor, int32_t{0x80FFFF});
            Put(p, SchProp::Name, WideString());
            Put(p, SchProp::IOType, int32_t{0});
            Put(p, SchProp::Side, int32_t{0});
            Put(p, SchProp::DistanceFromTop, int32_t{10 * kMil});
            Put(p, SchProp::Style, int32_t{0});
            Put(p, SchProp::ArrowKind, int32_t{0});
            Put(p, SchProp::TextColor, kDarkRed);
            break;
        case eSchSheetSymbol:
            Graphic(p, kDarkRed);
            Put(p, SchProp::AreaColor, kPaleYellow);
            Put(p, SchProp::XSize, int32_t{100 * kMil});
            Put(p, SchProp::YSize, int32_t{100 * kMil});
            Put(p, SchProp::LineWidth, int32_t{1});
            Put(p, SchProp::IsSolid, true);
            Put(p, SchProp::ShowHiddenFields, false);
            break;
        case eSchTemplate:
            Graphic(p, kBlack);
            Put(p, SchProp::FileName, WideString());
            break;
        case eSchImplementation:
            // There is no Graphic call here, which matches the false in the table row: this kind
            // has neither a place nor a colour.
            Put(p, SchProp::ModelName, WideString());
            Put(p, SchProp::ModelType, WideString());
            Put(p, SchProp::Description, WideString());
            Put(p, SchProp::IsCurrent, false);
            Put(p, SchProp::MapAsString, WideString());
            Put(p, SchProp::DatalinksLocked, false);
            break;
        case eSchSheet:
            DocumentDefaults(p);
            break;
        case eSchLibrary:
            DocumentDefaults(p);
            Put(p, SchProp::Description, WideString());
            break;
        // A number without a case leaves the map empty; for a kind in the table KindDefaults then
        // gives an empty list, not nullptr.
        default:
            break;
    }
    return p;
}

}  // namespace

// Returns the same list to every caller. Each TSchObject is constructed with this pointer, so the
// lists must neither move nor change once built; the static const map sees to both. The number is
// looked up with find, so an unknown one adds no entry.
const SchDefaults* KindDefaults(int32_t id) {
    // Made once for every kind, on first use.
    static const std::unordered_map<int32_t, SchDefaults> lists = [] {
        std::unordered_map<int32_t, SchDefaults> m;
        size_t n = 0;
        const SchKindInfo* t = Table(n);
        for (size_t i = 0; i < n; ++i) {
            DefaultMap d = BuildDefaults(t[i].id);
            // The map is walked in order, so the list comes out sorted by property without a sort.
            // The move iterators take the values out of d, which is dropped at the end of the
            // round; the keys are const in a map and are copied.
            m.emplace(t[i].id, SchPropList(std::make_move_iterator(d.begin()), std::make_move_iterator(d.end())));
        }
        return m;
    }();
    auto it = lists.find(id);
    return it == lists.end() ? nullptr : &it->second;
}

}  // namespace sch
