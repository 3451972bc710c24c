// Sheets and schematic libraries as the schematic editor shows them: the
// sheet in its colour with border, zones and title block, then every object
// in the order of the file in its own colours, components from the drawing
// of their current part and display mode.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "HostRender.h"
#include "HostRenderCanvas.h"
#include "HostRenderInternal.h"
#include "HostSheetJunctions.h"

namespace host::render {
namespace {

using nlohmann::json;

constexpr double kPi = 3.14159265358979323846;
// One mil is 10,000 host units, so a length of 100 mils is 1,000,000.
constexpr double kMil = 10000;  // host units

// The defaults also serve objects whose font id is not in the document's table. The size is in
// points, and the rotation in degrees is added to an object's own orientation by Label.
struct Font {
    std::string name = "Times New Roman";
    double size = 10;
    double rotation = 0;
    bool bold = false, italic = false;
};

// Standard sheets, in the host's order of sheet styles (mils).
struct SheetSize {
    double w, h;
    int xZones, yZones;
};
// SheetStyle is the index into this table, so the order of the entries matters. Style 5, for
// example, is 9500 by 7500 mils with 4 by 4 zones.
const SheetSize kSheets[] = {
    {11500, 7600, 6, 4},   {15500, 11100, 6, 4},  {22300, 15700, 8, 6},  {31500, 22300, 12, 8}, {44600, 31500, 16, 12},
    {9500, 7500, 4, 4},    {15000, 9500, 6, 4},   {20000, 15000, 8, 6},  {32000, 20000, 12, 8}, {42000, 32000, 16, 12},
    {11000, 8500, 4, 4},   {14000, 8500, 6, 4},   {17000, 11000, 6, 4},  {9900, 7900, 4, 4},    {15400, 9900, 6, 4},
    {20600, 15600, 8, 6},  {32600, 20600, 12, 8}, {42800, 32800, 16, 12},
};

// These readers return the fallback when the key is missing or holds another type, so one bad
// field does not stop the drawing. A fractional number is accepted here and cut to an integer.
int Int(const json& o, const char* key, int fallback = 0) {
    auto v = o.find(key);
    return v != o.end() && v->is_number() ? v->get<int>() : fallback;
}
double Dbl(const json& o, const char* key, double fallback = 0) {
    auto v = o.find(key);
    return v != o.end() && v->is_number() ? v->get<double>() : fallback;
}
// Only a JSON true or false counts. A number such as 1 gives the fallback.
bool Bool(const json& o, const char* key, bool fallback = false) {
    auto v = o.find(key);
    return v != o.end() && v->is_boolean() ? v->get<bool>() : fallback;
}
std::string Text(const json& o, const char* key) {
    auto v = o.find(key);
    return v != o.end() && v->is_string() ? v->get<std::string>() : std::string();
}
// Leaves p untouched when it returns false, so callers test the result before they use the point.
bool PointOf(const json& o, const char* key, Point& p) {
    auto v = o.find(key);
    if (v == o.end() || !v->is_array() || v->size() < 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) return false;
    p = {(*v)[0].get<double>(), (*v)[1].get<double>()};
    return true;
}
std::vector<Point> Vertices(const json& o) {
    std::vector<Point> pts;
    auto v = o.find("Vertices");
    if (v == o.end() || !v->is_array()) return pts;
    // Malformed entries are skipped and the line joins their neighbours, so the result may hold
    // fewer points than the file lists.
    for (const json& q : *v)
        if (q.is_array() && q.size() >= 2 && q[0].is_number() && q[1].is_number())
            pts.push_back({q[0].get<double>(), q[1].get<double>()});
    return pts;
}
// The fallback is in the same blue-green-red order as the file: 0x80 is dark red and 0x80FFFF is
// pale yellow.
Rgb ColourOf(const json& o, const char* key, int64_t fallback) {
    auto v = o.find(key);
    return FromBgr(v != o.end() && v->is_number_integer() ? v->get<int64_t>() : fallback);
}
// Line widths: smallest, small, medium, large.
double WidthOf(const json& o) {
    static const double widths[] = {0, 10 * kMil, 30 * kMil, 50 * kMil};
    const int w = Int(o, "LineWidth", 0);
    // The index is clamped at both ends, so -1 gives the smallest width and 7 gives 50 mils. The
    // smallest is 0, which the canvas draws one pixel wide.
    return widths[w < 0 ? 0 : w > 3 ? 3 : w];
}
// The justification counts along a row from left to right and then from bottom to top, so 4 is the
// centre. Values outside 0 to 8 become bottom left.
Anchor AnchorOf(int justification) {
    static const Anchor anchors[] = {Anchor::BottomLeft, Anchor::BottomCentre, Anchor::BottomRight,
                                     Anchor::CentreLeft, Anchor::Centre,       Anchor::CentreRight,
                                     Anchor::TopLeft,    Anchor::TopCentre,    Anchor::TopRight};
    return justification >= 0 && justification <= 8 ? anchors[justification] : Anchor::BottomLeft;
}

// Draws the objects of one document. Object picks the branch for each kind and calls itself for
// the children of components, templates and sheet symbols. RenderSheet sets outcome and canvas and
// fills fonts before the first call, since the methods use both pointers without checking them.
struct SheetDrawer {
    Canvas* canvas = nullptr;
    RenderOutcome* outcome = nullptr;
    std::map<int, Font> fonts;

    // Returns a reference into the map or to a static default, so no font is copied per label. An
    // object without FontId uses id 1.
    const Font& FontOf(const json& o) {
        static const Font system;
        auto f = fonts.find(Int(o, "FontId", 1));
        return f != fonts.end() ? f->second : system;
    }
    // A font's size in points becomes an em of ten mils a point.
    void Label(const json& o, const std::string& text, Point at, Rgb colour, int orientation, int justification) {
        // A 10-point font gives an em of 100 mils, or 1,000,000 units. Orientation counts quarter
        // turns, and the font's rotation is added in degrees.
        const Font& f = FontOf(o);
        canvas->SetColour(colour);
        canvas->Text(text, at.x, at.y, f.size * 10 * kMil, orientation * 90.0 + f.rotation, false,
                     AnchorOf(justification), f.bold, f.italic);
    }
    void Boxed(const std::string& kind, const json& o) {
        // The kind is counted even when it has no Location and nothing can be drawn. Boxed objects
        // are not part of the drawn count.
        ++outcome->boxed[kind];
        Point a, b;
        if (!PointOf(o, "Location", a)) return;
        if (!PointOf(o, "Corner", b)) b = {a.x + 100 * kMil, a.y + 100 * kMil};
        canvas->SetColour(ColourOf(o, "Color", 0x808080));
        canvas->Rect(a.x, a.y, b.x, b.y, 0);
    }

    // Location is the end at the body, and the pin runs outwards from it by PinLength. Hidden pins
    // and pins without a Location are neither drawn nor counted.
    void Pin(const json& o) {
        Point at;
        if (!PointOf(o, "Location", at) || Bool(o, "IsHidden")) return;
        // The mask keeps the index inside the tables below, so 5 acts as 1. The directions are
        // right, up, left and down.
        const int orient = Int(o, "Orientation") & 3;
        const double len = Dbl(o, "PinLength", 100 * kMil);
        const double dx[] = {1, 0, -1, 0}, dy[] = {0, 1, 0, -1};
        const Point end{at.x + dx[orient] * len, at.y + dy[orient] * len};
        canvas->SetColour(ColourOf(o, "Color", 0));
        // Square-cut ends stop the line exactly at its two points, where round caps would reach
        // past them.
        canvas->Line(at.x, at.y, end.x, end.y, 0, false);
        Font small;
        small.size = 8;
        const double em = small.size * 10 * kMil;
        // The name inside the body, the number along the pin.
        if (Bool(o, "ShowName", true)) {
            const std::string name = Text(o, "Name");
            const double gap = 50 * kMil;
            // Steps 50 mils back from the body end, against the pin's direction, which puts the
            // name inside the body.
            const Point p{at.x - dx[orient] * gap, at.y - dy[orient] * gap};
            const bool vertical = orient == 1 || orient == 3;
            // Chosen so that the name grows away from the pin. For a pin to the right the text
            // ends at p, and for a pin to the left it starts there. Vertical names read upwards,
            // so a pin pointing up also needs the right-hand anchor.
            const Anchor a = (orient == 0 || orient == 1) ? Anchor::CentreRight : Anchor::CentreLeft;
            canvas->Text(name, p.x, p.y, em, vertical ? 90 : 0, false, a);
        }
        if (Bool(o, "ShowDesignator", true)) {
            const Point mid{(at.x + end.x) / 2, (at.y + end.y) / 2};
            const bool vertical = orient == 1 || orient == 3;
            // The number sits 10 mils off the middle of the pin: above a horizontal one, and left
            // of a vertical one, because text turned by 90 degrees has its top to the left.
            canvas->Text(Text(o, "Designator"), mid.x + (vertical ? -10 * kMil : 0), mid.y + (vertical ? 0 : 10 * kMil), em,
                         vertical ? 90 : 0, false, Anchor::BottomCentre);
        }
        ++outcome->drawn;
    }

    void Port(const json& o) {
        Point at;
        if (!PointOf(o, "Location", at)) return;
        const int style = Int(o, "Style");
        const double len = Dbl(o, "Width", 500 * kMil), h = 100 * kMil, tip = h / 2;
        // Styles from 4 up stand vertically. For those, left means the lower end and right the
        // upper end, because the length then runs up the y axis.
        const bool vertical = style >= 4;
        const bool left = style == 1 || style == 3 || style == 5 || style == 7;
        const bool right = style == 2 || style == 3 || style == 6 || style == 7;
        // Along the port's length, its two ends pointed as its style says.
        std::vector<Point> p;
        // Takes u along the port and v across it and swaps the two for a vertical port, so one
        // outline serves both directions.
        auto P = [&](double u, double v) { p.push_back(vertical ? Point{at.x + v, at.y + u} : Point{at.x + u, at.y + v}); };
        // The corners go along one long side, round the right end and back along the other side,
        // so the outline does not cross itself. With the default length of 500 mils, a pointed
        // right end has its shoulders at 450 and its tip at 500.
        P(left ? tip : 0, h / 2);
        P(right ? len - tip : len, h / 2);
        if (right) P(len, 0);
        P(right ? len - tip : len, -h / 2);
        P(left ? tip : 0, -h / 2);
        if (left) P(0, 0);
        canvas->SetColour(ColourOf(o, "AreaColor", 0x80FFFF));
        canvas->FillPolygon(p);
        canvas->SetColour(ColourOf(o, "Color", 0x80));
        canvas->Polyline(p, 0, true);
        canvas->SetColour(ColourOf(o, "TextColor", 0x80));
        const Point mid = vertical ? Point{at.x, at.y + len / 2} : Point{at.x + len / 2, at.y};
        canvas->Text(Text(o, "Name"), mid.x, mid.y, 80 * kMil, vertical ? 90 : 0, false, Anchor::Centre);
        ++outcome->drawn;
    }

    void Power(const json& o) {
        Point at;
        if (!PointOf(o, "Location", at)) return;
        const int orient = Int(o, "Orientation") & 3, style = Int(o, "Style");
        const double dx[] = {1, 0, -1, 0}, dy[] = {0, 1, 0, -1};
        const double stem = 100 * kMil, bar = 50 * kMil;
        const Point end{at.x + dx[orient] * stem, at.y + dy[orient] * stem};
        // The stem's direction turned by 90 degrees and scaled to 50 mils, half the length of the
        // full bar. For a symbol pointing up it is (-50, 0) mils.
        const Point across{-dy[orient] * bar, dx[orient] * bar};
        canvas->SetColour(ColourOf(o, "Color", 0x80));
        canvas->Line(at.x, at.y, end.x, end.y, 0);
        switch (style) {
            case 0:  // circle
                // The radius is 25 mils and the centre lies 25 mils past the stem, so the circle
                // just touches its end.
                canvas->Circle(end.x + dx[orient] * bar / 2, end.y + dy[orient] * bar / 2, bar / 2, 0);
                break;
            case 1:  // arrow
                canvas->FillPolygon({{end.x + across.x, end.y + across.y}, {end.x - across.x, end.y - across.y},
                                     {end.x + dx[orient] * bar, end.y + dy[orient] * bar}});
                break;
            case 4:
            case 5:
            case 6:  // grounds: bars that shorten away from the stem
                for (int i = 0; i < 3; ++i) {
                    // The three bars lie 0, 20 and 40 mils past the stem, with half-lengths of 50,
                    // 35 and 20 mils.
                    const double f = 1 - i * 0.3, off = i * 20 * kMil;
                    const Point c{end.x + dx[orient] * off, end.y + dy[orient] * off};
                    canvas->Line(c.x - across.x * f, c.y - across.y * f, c.x + across.x * f, c.y + across.y * f, 0);
                }
                break;
            default:  // bar, wave and the rest
                canvas->Line(end.x - across.x, end.y - across.y, end.x + across.x, end.y + across.y, 0);
                break;
        }
        if (Bool(o, "ShowNetName", true)) {
            // Grounds need the larger gap because their last bar is already 40 mils out.
            const double off = style >= 4 && style <= 6 ? 80 * kMil : 20 * kMil;
            const Point t{end.x + dx[orient] * off, end.y + dy[orient] * off};
            // One anchor per orientation, each making the text grow away from the symbol. The text
            // itself stays horizontal in all four.
            static const Anchor anchors[] = {Anchor::CentreLeft, Anchor::BottomCentre, Anchor::CentreRight, Anchor::TopCentre};
            canvas->Text(Text(o, "Text"), t.x, t.y, FontOf(o).size * 10 * kMil, 0, false, anchors[orient]);
        }
        ++outcome->drawn;
    }

    void SheetSymbol(const json& o) {
        Point at;
        if (!PointOf(o, "Location", at)) return;
        const double w = Dbl(o, "XSize"), h = Dbl(o, "YSize");
        // Location is the top left corner, so the symbol extends to the right and downwards in a
        // plane whose y runs up.
        const std::vector<Point> r{{at.x, at.y}, {at.x + w, at.y}, {at.x + w, at.y - h}, {at.x, at.y - h}};
        if (Bool(o, "IsSolid", true)) {
            canvas->SetColour(ColourOf(o, "AreaColor", 0xB0FFFF));
            canvas->FillPolygon(r);
        }
        canvas->SetColour(ColourOf(o, "Color", 0x80));
        canvas->Polyline(r, WidthOf(o), true);
        ++outcome->drawn;
        // The children come after the body so that its fill does not cover them. Those that are
        // not sheet entries go through Object with part 0, which switches off the part filter.
        if (auto kids = o.find("children"); kids != o.end() && kids->is_array())
            for (const json& k : *kids) {
                if (k.value("kind", "") != "SheetEntry") {
                    Object(k, 0, 0);
                    continue;
                }
                const int side = Int(k, "Side");
                const double d = Dbl(k, "DistanceFromTop"), ew = 100 * kMil, eh = 25 * kMil;
                // Sides 0 and 1 are left and right, where the distance runs down from the top
                // corner. Side 2 is the top and other values the bottom, where the same field runs
                // from the left corner.
                Point e = side == 0 ? Point{at.x, at.y - d} : side == 1 ? Point{at.x + w, at.y - d}
                                    : side == 2 ? Point{at.x + d, at.y} : Point{at.x + d, at.y - h};
                // The sign that leads into the symbol. Left and top take +1, right and bottom -1.
                // It is added to x on the upright sides but subtracted from y on the level ones,
                // since going in from the top lowers y.
                const double inward = side == 1 || side == 3 ? -1 : 1;
                std::vector<Point> box;
                if (side < 2)
                    box = {{e.x, e.y + eh}, {e.x + inward * ew, e.y + eh}, {e.x + inward * ew, e.y - eh}, {e.x, e.y - eh}};
                else
                    box = {{e.x - eh, e.y}, {e.x - eh, e.y - inward * ew}, {e.x + eh, e.y - inward * ew}, {e.x + eh, e.y}};
                canvas->SetColour(ColourOf(k, "AreaColor", 0x80FFFF));
                canvas->FillPolygon(box);
                canvas->SetColour(ColourOf(k, "Color", 0x80));
                canvas->Polyline(box, 0, true);
                canvas->SetColour(ColourOf(k, "TextColor", 0x80));
                // This point lies 120 mils in from the edge: 100 for the entry's box and 20 of
                // gap. On the left side the name starts here, and on the right side it ends here.
                const Point t = side < 2 ? Point{e.x + inward * (ew + 20 * kMil), e.y} : Point{e.x, e.y - inward * (ew + 20 * kMil)};
                canvas->Text(Text(k, "Name"), t.x, t.y, 80 * kMil, side < 2 ? 0 : 90, false,
                             inward > 0 ? Anchor::CentreLeft : Anchor::CentreRight);
                ++outcome->drawn;
            }
    }

    void Bezier(const json& o) {
        const std::vector<Point> v = Vertices(o);
        // A cubic curve needs four points. Fewer are drawn as straight lines.
        if (v.size() < 4) {
            canvas->Polyline(v, WidthOf(o));
            return;
        }
        cairo_t* cr = canvas->Cr();
        cairo_new_path(cr);
        Point p = canvas->Map(v[0].x, v[0].y);
        cairo_move_to(cr, p.x, p.y);
        // Each curve takes two control points and an end point, and starts where the last one
        // ended, so 7 vertices make two curves. Vertices left over at the end are ignored: with 6,
        // only the first four count.
        for (size_t i = 1; i + 2 < v.size(); i += 3) {
            const Point a = canvas->Map(v[i].x, v[i].y), b = canvas->Map(v[i + 1].x, v[i + 1].y),
                        c = canvas->Map(v[i + 2].x, v[i + 2].y);
            cairo_curve_to(cr, a.x, a.y, b.x, b.y, c.x, c.y);
        }
        // This draws on the cairo context directly, so it has to apply the scale and the floor of
        // one pixel that the canvas methods apply to their own widths.
        cairo_set_line_width(cr, std::max(WidthOf(o) * canvas->Scale(), 1.0));
        cairo_stroke(cr);
    }

    std::vector<Point> EllipsePoints(Point c, double rx, double ry, double s, double e, bool closeToCentre) {
        double sweep = e - s;
        while (sweep <= 0) sweep += 360;
        // About one step per 4 degrees and at least 8: a full turn gets 90 steps and so 91 points,
        // while 30 degrees gets 8 steps instead of 7.
        const int steps = std::max(8, static_cast<int>(sweep / 4));
        std::vector<Point> pts;
        // With the centre first, closing the outline adds the two straight sides of a pie.
        if (closeToCentre) pts.push_back(c);
        for (int i = 0; i <= steps; ++i) {
            const double a = (s + sweep * i / steps) * kPi / 180;
            // The points are in the plane, where y runs up, so rising angles go counter-clockwise
            // without a change of sign. The canvas flips them later.
            pts.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
        }
        return pts;
    }

    // One object; partId and mode pick a component's drawing (0: all).
    void Object(const json& o, int partId, int mode) {
        const std::string kind = o.value("kind", "");
        // A part of 0 shows everything. Otherwise a child with OwnerPartId 0 belongs to all parts,
        // but it must still match the display mode.
        if (partId > 0) {
            const int owner = Int(o, "OwnerPartId", 0);
            if (owner > 0 && owner != partId) return;
            if (Int(o, "OwnerPartDisplayMode", 0) != mode) return;
        }
        Point a, b;
        const bool hasAt = PointOf(o, "Location", a);
        const Rgb colour = ColourOf(o, "Color", 0);
        canvas->SetColour(colour);
        if (kind == "Wire" || kind == "Polyline") {
            // Wires are at least 10 mils wide even when their LineWidth is the smallest, and buses
            // at least 30. Plain polylines keep the width they have.
            canvas->Polyline(Vertices(o), kind == "Wire" ? std::max(WidthOf(o), 10 * kMil) : WidthOf(o));
        } else if (kind == "Bus") {
            canvas->Polyline(Vertices(o), std::max(WidthOf(o), 30 * kMil));
        } else if (kind == "Line" || kind == "BusEntry") {
            if (!hasAt || !PointOf(o, "Corner", b)) return;
            canvas->Line(a.x, a.y, b.x, b.y, kind == "BusEntry" ? std::max(WidthOf(o), 10 * kMil) : WidthOf(o));
        } else if (kind == "Junction") {
            if (!hasAt) return;
            // The index is the Size value, and the second size is smaller than the first. Values
            // outside 0 to 3 use 20 mils.
            static const double radii[] = {20 * kMil, 15 * kMil, 30 * kMil, 40 * kMil};
            const int s = Int(o, "Size", 0);
            canvas->FillCircle(a.x, a.y, radii[s < 0 || s > 3 ? 0 : s]);
        } else if (kind == "NetLabel" || kind == "Label" || kind == "Designator" || kind == "Parameter" ||
                   kind == "SheetName" || kind == "SheetFileName") {
            if (!hasAt || Bool(o, "IsHidden")) return;
            std::string text = Text(o, "Text");
            // With ShowName set, a parameter named Value with the text 10k reads "Value: 10k".
            if ((kind == "Designator" || kind == "Parameter") && Bool(o, "ShowName")) text = Text(o, "Name") + ": " + text;
            Label(o, text, a, colour, Int(o, "Orientation") & 3, Int(o, "Justification"));
        } else if (kind == "Pin") {
            Pin(o);
            return;
        } else if (kind == "Port") {
            Port(o);
            return;
        } else if (kind == "PowerObject") {
            Power(o);
            return;
        } else if (kind == "CrossSheetConnector") {
            if (!hasAt) return;
            const double s = 50 * kMil;
            // A diamond 100 mils across whose left tip is at Location. The text starts 50 mils
            // past its right tip, and justification 3 centres it vertically there.
            canvas->Polyline({{a.x, a.y}, {a.x + s, a.y + s}, {a.x + 2 * s, a.y}, {a.x + s, a.y - s}}, 0, true);
            Label(o, Text(o, "Text"), {a.x + 3 * s, a.y}, colour, 0, 3);
        } else if (kind == "SheetSymbol") {
            SheetSymbol(o);
            return;
        } else if (kind == "Rectangle" || kind == "RoundRectangle" || kind == "TextFrame" || kind == "Image") {
            if (!hasAt || !PointOf(o, "Corner", b)) return;
            const double cr = kind == "RoundRectangle" ? Dbl(o, "CornerXRadius") : 0;
            // IsSolid defaults to true except for text frames, and an image is not filled,
            // whatever its fields say.
            const bool solid = kind == "Image" ? false : Bool(o, "IsSolid", kind != "TextFrame");
            if (solid && !Bool(o, "Transparent")) {
                canvas->SetColour(ColourOf(o, "AreaColor", 0xFFFFFF));
                // The two corners may come in either order, so the size is taken as an absolute
                // value and the centre as the mean.
                canvas->FillRect((a.x + b.x) / 2, (a.y + b.y) / 2, std::fabs(b.x - a.x), std::fabs(b.y - a.y), 0, cr);
            }
            canvas->SetColour(colour);
            if (kind != "TextFrame" || Bool(o, "ShowBorder")) canvas->Rect(a.x, a.y, b.x, b.y, WidthOf(o));
            if (kind == "Image") {
                // An image is shown as its frame, crossed.
                canvas->Line(a.x, a.y, b.x, b.y, 0);
                canvas->Line(a.x, b.y, b.x, a.y, 0);
            }
            if (kind == "TextFrame") {
                canvas->SetColour(ColourOf(o, "TextColor", 0));
                const Font& f = FontOf(o);
                const double em = f.size * 10 * kMil;
                std::string text = Text(o, "Text");
                double y = std::max(a.y, b.y) - em * 1.1;
                size_t from = 0;
                // Stops once a baseline would fall a full em or more below the lower edge. In a
                // frame 500 mils high with a 100-mil em, baselines at 110, 230, 350, 470 and 590
                // are drawn and 710 is not. A from equal to the text's size is still valid for
                // substr and yields an empty line.
                while (from <= text.size() && y > std::min(a.y, b.y) - em) {
                    size_t nl = text.find('\n', from);
                    const std::string line = text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
                    canvas->Text(line, std::min(a.x, b.x) + 20 * kMil, y, em, 0, false, Anchor::BottomLeft, f.bold, f.italic);
                    if (nl == std::string::npos) break;
                    from = nl + 1;
                    y -= em * 1.2;
                }
            }
        } else if (kind == "Polygon") {
            const std::vector<Point> v = Vertices(o);
            if (Bool(o, "IsSolid", true)) {
                canvas->SetColour(ColourOf(o, "AreaColor", 0xFFFFFF));
                canvas->FillPolygon(v);
            }
            // The fill changed the current colour, so the object's own colour is set again for the
            // outline, which lies on top of the fill.
            canvas->SetColour(colour);
            canvas->Polyline(v, WidthOf(o), true);
        } else if (kind == "Arc" || kind == "EllipticalArc") {
            if (!hasAt) return;
            const double rx = Dbl(o, "Radius"), ry = kind == "EllipticalArc" ? Dbl(o, "SecondaryRadius", rx) : rx;
            double s = Dbl(o, "StartAngle"), e = Dbl(o, "EndAngle", 360);
            // Start and end that agree but for rounding mean a full turn. Without this, a tiny
            // positive difference would be drawn as a speck.
            if (std::fabs(e - s) < 1e-9) e = s + 360;
            canvas->Polyline(EllipsePoints(a, rx, ry, s, e, false), WidthOf(o));
        } else if (kind == "Ellipse" || kind == "Pie") {
            if (!hasAt) return;
            const double rx = Dbl(o, "Radius"), ry = kind == "Ellipse" ? Dbl(o, "SecondaryRadius", rx) : rx;
            // A pie keeps its own angles and includes the centre, while an ellipse ignores any
            // angles and always runs the full 360 degrees.
            std::vector<Point> pts = kind == "Pie" ? EllipsePoints(a, rx, ry, Dbl(o, "StartAngle"), Dbl(o, "EndAngle", 360), true)
                                                   : EllipsePoints(a, rx, ry, 0, 360, false);
            if (Bool(o, "IsSolid", true)) {
                canvas->SetColour(ColourOf(o, "AreaColor", 0xFFFFFF));
                canvas->FillPolygon(pts);
            }
            canvas->SetColour(colour);
            canvas->Polyline(pts, WidthOf(o), true);
        } else if (kind == "Bezier") {
            Bezier(o);
        } else if (kind == "NoErc") {
            if (!hasAt) return;
            const double s = 30 * kMil;
            // The fallback 0x0000FF is pure red in the file's blue-green-red order.
            canvas->SetColour(ColourOf(o, "Color", 0x0000FF));
            canvas->Line(a.x - s, a.y - s, a.x + s, a.y + s, 10 * kMil);
            canvas->Line(a.x - s, a.y + s, a.x + s, a.y - s, 10 * kMil);
        } else if (kind == "Component" || kind == "Template") {
            // The part is at least 1, because 0 would switch off the filter and draw all parts on
            // top of each other. A template passes 0 on purpose, so all its children show.
            const int part = kind == "Component" ? std::max(Int(o, "CurrentPartID", 1), 1) : 0;
            const int shown = kind == "Component" ? Int(o, "DisplayMode", 0) : 0;
            if (auto kids = o.find("children"); kids != o.end() && kids->is_array())
                for (const json& k : *kids) Object(k, part, shown);
            // The container itself is not counted, only the children it drew.
            return;
        } else if (kind == "Implementation" || kind == "SheetEntry") {
            return;  // models draw nothing; entries belong to their sheet symbol
        } else {
            Boxed(kind, o);
            return;
        }
        // Reached by the kinds drawn in this method and by Bezier. Pin, Port, Power and
        // SheetSymbol add to the count themselves, so their branches return earlier and are not
        // counted twice.
        ++outcome->drawn;
    }
};

// Grows the box over the object and, through its children, over everything inside it. Hidden
// children and those of other parts count too, so a component's box can be larger than what is
// drawn of it.
void Extent(const json& o, Box& box) {
    for (const char* key : {"Location", "Corner"}) {
        Point p;
        if (PointOf(o, key, p)) box.Add(p.x, p.y);
    }
    for (const Point& p : Vertices(o)) box.Add(p.x, p.y);
    const double r = Dbl(o, "Radius");
    Point c;
    // An arc counts as its whole circle, whatever its angles. An object with a zero or missing
    // radius skips this.
    if (r > 0 && PointOf(o, "Location", c)) {
        box.Add(c.x - r, c.y - r);
        box.Add(c.x + r, c.y + r);
    }
    if (o.value("kind", "") == "Pin" && PointOf(o, "Location", c)) {
        const int orient = Int(o, "Orientation") & 3;
        const double len = Dbl(o, "PinLength", 100 * kMil), dx[] = {1, 0, -1, 0}, dy[] = {0, 1, 0, -1};
        // Location covers only the body end of a pin, so the far end is added here.
        box.Add(c.x + dx[orient] * len, c.y + dy[orient] * len);
    }
    if (o.value("kind", "") == "SheetSymbol" && PointOf(o, "Location", c)) box.Add(c.x + Dbl(o, "XSize"), c.y - Dbl(o, "YSize"));
    if (auto kids = o.find("children"); kids != o.end() && kids->is_array())
        for (const json& k : *kids) Extent(k, box);
}

// Moves an object and its children by the same offset, since the children hold positions in the
// same plane and not relative to their parent. Lengths, radii and sizes stay as they are.
// Coordinates become doubles, which PointOf and Vertices read like integers.
void Shift(json& o, double dx, double dy) {
    for (const char* key : {"Location", "Corner"})
        if (auto v = o.find(key); v != o.end() && v->is_array() && v->size() >= 2 && (*v)[0].is_number() && (*v)[1].is_number()) {
            (*v)[0] = (*v)[0].get<double>() + dx;
            (*v)[1] = (*v)[1].get<double>() + dy;
        }
    if (auto v = o.find("Vertices"); v != o.end() && v->is_array())
        for (json& q : *v)
            if (q.is_array() && q.size() >= 2 && q[0].is_number() && q[1].is_number()) {
                q[0] = q[0].get<double>() + dx;
                q[1] = q[1].get<double>() + dy;
            }
    if (auto kids = o.find("children"); kids != o.end() && kids->is_array())
        for (json& k : *kids) Shift(k, dx, dy);
}

void DrawBorder(Canvas& c, const json& settings, double w, double h, const std::map<std::string, std::string>& fields) {
    const Rgb colour = ColourOf(settings, "Color", 0);
    const double margin = Bool(settings, "UseCustomMargin") ? Dbl(settings, "CustomMarginWidth", 200 * kMil) : 200 * kMil;
    // The 4 by 4 zones remain when the sheet is not custom and its style is not in the table.
    int xz = 4, yz = 4;
    const int style = Int(settings, "SheetStyle");
    if (Bool(settings, "UseCustomSheet")) {
        xz = Int(settings, "CustomXZones", 4);
        yz = Int(settings, "CustomYZones", 4);
    } else if (style >= 0 && style < static_cast<int>(std::size(kSheets))) {
        xz = kSheets[style].xZones;
        yz = kSheets[style].yZones;
    }
    c.SetColour(colour);
    c.Rect(0, 0, w, h, 0);
    if (Bool(settings, "BorderOn", true)) {
        c.Rect(margin, margin, w - margin, h - margin, 0);
        if (Bool(settings, "ReferenceZonesOn", true) && xz > 0 && yz > 0) {
            for (int i = 0; i < xz; ++i) {
                // On a sheet 11500 mils wide with a margin of 200 and 6 zones, each zone is 11100
                // / 6 = 1850 mils wide, so the first runs from 200 to 2050.
                const double x0 = margin + (w - 2 * margin) * i / xz, x1 = margin + (w - 2 * margin) * (i + 1) / xz;
                // The first zone needs no divider, because it starts at the border's own edge.
                if (i > 0) {
                    c.Line(x0, 0, x0, margin, 0);
                    c.Line(x0, h - margin, x0, h, 0);
                }
                const std::string n = std::to_string(i + 1);
                c.Text(n, (x0 + x1) / 2, margin / 2, 80 * kMil, 0, false, Anchor::Centre);
                c.Text(n, (x0 + x1) / 2, h - margin / 2, 80 * kMil, 0, false, Anchor::Centre);
            }
            for (int i = 0; i < yz; ++i) {
                // Rows are counted from the top, so y0 is the upper edge of the row and y1 the
                // lower one.
                const double y0 = h - margin - (h - 2 * margin) * i / yz, y1 = h - margin - (h - 2 * margin) * (i + 1) / yz;
                if (i > 0) {
                    c.Line(0, y0, margin, y0, 0);
                    c.Line(w - margin, y0, w, y0, 0);
                }
                // The letters start again at A after 26 rows.
                const std::string n(1, static_cast<char>('A' + i % 26));
                c.Text(n, margin / 2, (y0 + y1) / 2, 80 * kMil, 0, false, Anchor::Centre);
                c.Text(n, w - margin / 2, (y0 + y1) / 2, 80 * kMil, 0, false, Anchor::Centre);
            }
        }
    }
    if (Bool(settings, "TitleBlockOn", true)) {
        // The standard block in the corner inside the border, with the sheet's
        // own fields where the sheet holds them.
        const double bw = std::min(3500 * kMil, (w - 2 * margin) * 0.6), bh = 800 * kMil;
        // On an 11500-mil sheet with the default margin the block keeps its full 3500 mils, since
        // 60 percent of 11100 is more, and x comes to 7800.
        const double x = w - margin - bw, y = margin;
        c.Rect(x, y, x + bw, y + bh, 0);
        // The two lines split the 800 mils of height into 320 for the title and 240 for each of
        // the two rows below.
        c.Line(x, y + bh * 0.6, x + bw, y + bh * 0.6, 0);
        c.Line(x, y + bh * 0.3, x + bw, y + bh * 0.3, 0);
        auto field = [&](const char* name) {
            auto f = fields.find(name);
            // A field the sheet does not hold leaves only its label in the block.
            return f != fields.end() ? f->second : std::string();
        };
        const double t = 70 * kMil;
        c.Text("Title " + field("Title"), x + 30 * kMil, y + bh - t - 30 * kMil, t, 0, false, Anchor::BottomLeft);
        c.Text("Number " + field("DocumentNumber"), x + 30 * kMil, y + bh * 0.3 + 40 * kMil, t, 0, false, Anchor::BottomLeft);
        c.Text("Revision " + field("Revision"), x + bw * 0.65, y + bh * 0.3 + 40 * kMil, t, 0, false, Anchor::BottomLeft);
        c.Text("Date " + field("Date"), x + 30 * kMil, y + 40 * kMil, t, 0, false, Anchor::BottomLeft);
        c.Text("Sheet " + field("SheetNumber") + " of " + field("SheetTotal"), x + bw * 0.65, y + 40 * kMil, t, 0, false,
               Anchor::BottomLeft);
    }
}

// The junctions the editor draws of its own where the sheet's wiring meets
// (host::ImpliedJunctions): from its wires, the pins its components show
// (their current part and display mode, not hidden) and its bus entries.
std::vector<host::SheetSpot> SheetImpliedJunctions(const json& objects) {
    std::vector<host::SheetSegment> wires;
    std::vector<host::SheetSpot> ends;
    // Rounds to whole units, so ends that differ only by the noise of double arithmetic become the
    // same spot. An int32 reaches about 214,000 mils, far beyond the widest standard sheet of
    // 44,600.
    auto spot = [](Point p) { return host::SheetSpot{static_cast<int32_t>(std::lround(p.x)), static_cast<int32_t>(std::lround(p.y))}; };
    const double dx[] = {1, 0, -1, 0}, dy[] = {0, 1, 0, -1};
    for (const json& o : objects) {
        if (!o.is_object()) continue;
        const std::string kind = o.value("kind", "");
        if (kind == "Wire") {
            const std::vector<Point> v = Vertices(o);
            // A wire of n vertices gives n - 1 segments, and one with a single vertex gives none.
            for (size_t i = 1; i < v.size(); ++i) wires.push_back({spot(v[i - 1]), spot(v[i])});
        } else if (kind == "BusEntry") {
            Point a, b;
            if (PointOf(o, "Location", a) && PointOf(o, "Corner", b)) {
                ends.push_back(spot(a));
                ends.push_back(spot(b));
            }
        } else if (kind == "Component") {
            const int part = std::max(Int(o, "CurrentPartID", 1), 1), mode = Int(o, "DisplayMode", 0);
            auto kids = o.find("children");
            if (kids == o.end() || !kids->is_array()) continue;
            for (const json& k : *kids) {
                Point at;
                if (!k.is_object() || k.value("kind", "") != "Pin" || Bool(k, "IsHidden") || !PointOf(k, "Location", at)) continue;
                const int owner = Int(k, "OwnerPartId", 0);
                if (owner > 0 && (owner != part || Int(k, "OwnerPartDisplayMode", 0) != mode)) continue;
                const int orient = Int(k, "Orientation") & 3;
                const double len = Dbl(k, "PinLength", 100 * kMil);
                // The wiring meets a pin at its far end, so that end is passed on and not
                // Location. A pin at x 0 that points left by 100 mils gives -1,000,000.
                ends.push_back(spot({at.x + dx[orient] * len, at.y + dy[orient] * len}));
            }
        }
    }
    return host::ImpliedJunctions(wires, ends);
}

}  // namespace

// Reads the fonts, gathers the scene and the window it needs, then opens the canvas, draws and
// writes the file. The window must be complete before the canvas exists, because the constructor
// fixes the scale from it. On failure it returns false with outcome.error set.
bool RenderSheet(const json& doc, bool library, const RenderOptions& options, RenderOutcome& outcome) {
    outcome.kind = library ? "schematic library" : "sheet";
    SheetDrawer d;
    d.outcome = &outcome;
    if (auto fs = doc.find("fonts"); fs != doc.end() && fs->is_array())
        for (const json& f : *fs) {
            if (!f.is_object()) continue;
            Font font;
            font.name = Text(f, "name");
            font.size = Dbl(f, "size", 10);
            // Sizes that are zero, negative or above 400 fall back to 10 points.
            if (font.size <= 0 || font.size > 400) font.size = 10;
            font.rotation = Dbl(f, "rotation");
            font.bold = Bool(f, "bold");
            font.italic = Bool(f, "italic");
            // If two fonts share an id, the later one wins.
            d.fonts[Int(f, "id", 1)] = font;
        }
    const json settings = doc.value("document", json::object());
    static const json kNone = json::array();
    // Both choices are constants that outlive this function's use of them, so this binds a
    // reference and copies no objects.
    const json& objects = doc.contains("objects") && doc["objects"].is_array() ? doc["objects"] : kNone;

    std::vector<const json*> scene;
    std::vector<json> moved;
    std::vector<std::pair<std::string, Point>> captions;
    double w = 0, h = 0;
    Box window;
    if (!library) {
        const int style = Int(settings, "SheetStyle");
        if (Bool(settings, "UseCustomSheet")) {
            w = Dbl(settings, "CustomX", 11500 * kMil);
            h = Dbl(settings, "CustomY", 7600 * kMil);
        } else {
            // A style outside the table takes the size of the first entry.
            const SheetSize& s = kSheets[style >= 0 && style < static_cast<int>(std::size(kSheets)) ? style : 0];
            w = s.w * kMil;
            h = s.h * kMil;
        }
        // The window covers at least the whole sheet, and objects that lie outside the sheet widen
        // it further.
        window.Add(0, 0);
        window.Add(w, h);
        for (const json& o : objects) {
            scene.push_back(&o);
            Extent(o, window);
        }
    } else {
        std::vector<const json*> parts;
        for (const json& o : objects)
            if (o.value("kind", "") == "Component") {
                // A named component must match LibReference exactly. An empty option takes them
                // all.
                if (!options.component.empty() && Text(o, "LibReference") != options.component) continue;
                parts.push_back(&o);
            }
        if (parts.empty()) {
            outcome.error = options.component.empty() ? "the library holds no component"
                                                      : "the library holds no component named \"" + options.component + "\"";
            return false;
        }
        std::vector<Box> boxes(parts.size());
        for (size_t i = 0; i < parts.size(); ++i) Extent(*parts[i], boxes[i]);
        const std::vector<Cell> cells = LayOutInCells(boxes, 400 * kMil);
        moved.reserve(parts.size());
        for (size_t i = 0; i < parts.size(); ++i) {
            // The document is const, so each component is copied before it is moved into its cell.
            json copy = *parts[i];
            Shift(copy, cells[i].dx, cells[i].dy);
            moved.push_back(std::move(copy));
            captions.push_back({Text(*parts[i], "LibReference"), cells[i].caption});
        }
        // Pointers into moved are taken only after it is full, since adding further elements could
        // relocate the ones already there.
        for (const json& m : moved) {
            scene.push_back(&m);
            Extent(m, window);
        }
        // Captions hang below their point with a height of 100 mils, so the window must reach that
        // far down. Their width is not measured.
        for (const auto& c : captions) window.Add(c.second.x, c.second.y - 100 * kMil);
        window.Grow(100 * kMil);
    }

    Canvas canvas(options.output, IsSvg(options.output), options.width, window, 0);
    if (!canvas.Ok()) {
        outcome.error = "the picture " + options.output + " could not be made";
        return false;
    }
    // The drawer holds a pointer to this local canvas, so it must be set before the first call to
    // Object.
    d.canvas = &canvas;
    // White covers the whole picture, margin included. The sheet's own colour then fills only the
    // sheet, so objects beyond its edge stand on white.
    canvas.Clear(Rgb{255, 255, 255});
    if (!library) {
        canvas.SetColour(ColourOf(settings, "AreaColor", 0xFFFFFF));
        canvas.FillRect(w / 2, h / 2, w, h);
        std::map<std::string, std::string> fields;
        // Only parameters at the top level of the document fill the title block, not those inside
        // components. When a name occurs twice, the later one counts.
        for (const json& o : objects)
            if (o.value("kind", "") == "Parameter") fields[Text(o, "Name")] = Text(o, "Text");
        DrawBorder(canvas, settings, w, h, fields);
    }
    // Part 0 shows each top-level object unfiltered, and a component then picks its own part and
    // mode for its children. File order decides what covers what.
    for (const json* o : scene) d.Object(*o, 0, 0);
    if (!library) {
        // The editor's own junctions, in the colour and size of a new
        // junction, over what the sheet draws.
        canvas.SetColour(FromBgr(0x800000));
        for (const host::SheetSpot& p : SheetImpliedJunctions(objects)) {
            // The radius of 20 mils equals that of a Junction of size 0. These spots have their
            // own counter and do not add to the drawn count.
            canvas.FillCircle(p.X, p.Y, 20 * kMil);
            ++outcome.impliedJunctions;
        }
    }
    canvas.SetColour(Rgb{0, 0, 128});
    // The list is empty for a sheet, so this labels library components only.
    for (const auto& [name, at] : captions) canvas.Text(name, at.x, at.y, 100 * kMil, 0, false, Anchor::TopCentre);
    // Filled in before the file is written, so the outcome holds the placement even when Finish
    // fails.
    canvas.Describe(outcome);
    std::string why;
    if (!canvas.Finish(why)) {
        outcome.error = "cannot write " + options.output + ": " + why;
        return false;
    }
    return true;
}

}  // namespace host::render
