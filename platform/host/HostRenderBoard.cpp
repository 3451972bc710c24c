// Boards and PCB libraries as the PCB editor shows them: every layer in its
// colour, drawn from the bottom of the stack to the top, over the board's
// shape, a light grid, and a legend of the layers drawn.
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "HostRender.h"
#include "HostRenderCanvas.h"
#include "HostRenderInternal.h"

namespace host::render {
namespace {

using nlohmann::json;

// Angles in the saved file and in this code are degrees; multiplying by kPi / 180 turns them into
// the radians that the standard sine and cosine take.
constexpr double kPi = 3.14159265358979323846;

const Rgb kBackground{0, 0, 0};
const Rgb kBoardArea{28, 32, 40};
const Rgb kGrid{52, 52, 60};
const Rgb kOutline{230, 230, 230};
const Rgb kHole{90, 90, 90};
const Rgb kLegendText{220, 220, 220};

// The board's layers, bottom to top, with their colours: the order they
// are drawn in. Masks and paste are drawn only when asked for by name.
struct LayerInfo {
    // Matched as it stands against the Layer value of an object, so the spelling must be exactly
    // that of the file; it is also what goes into outcome.layersDrawn.
    std::string id;
    // Shown in the legend when the board gives no name of its own for the layer, and accepted as a
    // name in options.layers.
    std::string caption;
    Rgb colour;
    // Counts only while options.layers is empty; once layers are asked for by name, this flag is
    // not looked at.
    bool byDefault;
};

// The table is built once, on the first call, and its order decides both the drawing order and the
// legend order. A later entry paints over an earlier one, so moving a line here changes which
// copper hides which.
const std::vector<LayerInfo>& Layers() {
    static const std::vector<LayerInfo> layers = [] {
        std::vector<LayerInfo> v;
        // These colours are handed out in turn by number: with six of them, MidLayer7 gets the
        // same colour as MidLayer1, since (7 - 1) % 6 is 0. The planes and mechanical layers go
        // round after four.
        const Rgb mids[] = {{188, 142, 0}, {112, 219, 250}, {0, 204, 102}, {153, 0, 153}, {0, 128, 128}, {255, 128, 0}};
        const Rgb planes[] = {{0, 160, 0}, {160, 0, 0}, {160, 0, 160}, {0, 160, 160}};
        const Rgb mechs[] = {{255, 128, 255}, {128, 64, 192}, {0, 160, 80}, {160, 160, 0}};
        v.push_back({"BottomPaste", "Bottom Paste", {128, 0, 0}, false});
        v.push_back({"BottomSolder", "Bottom Solder", {160, 40, 160}, false});
        v.push_back({"BottomOverlay", "Bottom Overlay", {160, 160, 40}, true});
        v.push_back({"BottomLayer", "Bottom Layer", {0, 0, 255}, true});
        // Counts down because the highest number lies deepest in the stack: plane 16 is drawn
        // first and plane 1 last. The mid layers below follow the same rule, while the mechanical
        // layers count up.
        for (int i = 16; i >= 1; --i)
            v.push_back({"InternalPlane" + std::to_string(i), "Internal Plane " + std::to_string(i), planes[(i - 1) % 4], true});
        for (int i = 30; i >= 1; --i)
            v.push_back({"MidLayer" + std::to_string(i), "Mid Layer " + std::to_string(i), mids[(i - 1) % 6], true});
        v.push_back({"TopLayer", "Top Layer", {255, 0, 0}, true});
        v.push_back({"TopSolder", "Top Solder", {128, 0, 128}, false});
        v.push_back({"TopPaste", "Top Paste", {128, 128, 128}, false});
        v.push_back({"TopOverlay", "Top Overlay", {255, 255, 0}, true});
        for (int i = 1; i <= 16; ++i)
            v.push_back({"Mechanical" + std::to_string(i), "Mechanical " + std::to_string(i), mechs[(i - 1) % 4], true});
        v.push_back({"DrillGuide", "Drill Guide", {128, 0, 0}, true});
        v.push_back({"DrillDrawing", "Drill Drawing", {255, 0, 42}, true});
        v.push_back({"KeepOutLayer", "Keep-Out Layer", {255, 0, 255}, true});
        v.push_back({"MultiLayer", "Multi-Layer", {192, 192, 192}, true});
        return v;
    }();
    // The vector is static and not changed after it is built, so RenderBoard can keep pointers to
    // its entries and to their id strings through the whole drawing.
    return layers;
}

// A value of an object's fields, or the kind's default when the file
// leaves it out (or writes null: the object has no such field).
const json* FieldOf(const json& o, const char* name) {
    // The result points into o itself, so it holds only as long as o lives and is not changed. A
    // null result covers a missing field, a null value and an object without a fields table alike,
    // which lets the readers below use one test.
    auto f = o.find("fields");
    if (f == o.end() || !f->is_object()) return nullptr;
    auto v = f->find(name);
    if (v == f->end() || v->is_null()) return nullptr;
    return &*v;
}
// A value of another type, such as a string or a boolean, counts as missing and gives the fallback
// instead of throwing, as a plain get would.
double Num(const json& o, const char* name, double fallback = 0) {
    const json* v = FieldOf(o, name);
    return v && v->is_number() ? v->get<double>() : fallback;
}
std::string Str(const json& o, const char* name, const std::string& fallback = std::string()) {
    const json* v = FieldOf(o, name);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}
// Reads a field of the form {"ref": number}. Zero stands for no reference, so a caller must rule
// out a zero id before comparing it with the result.
int64_t Ref(const json& o, const char* name) {
    const json* v = FieldOf(o, name);
    if (!v || !v->is_object()) return 0;
    auto r = v->find("ref");
    return r != v->end() && r->is_number_integer() ? r->get<int64_t>() : 0;
}
// The fallback is the layer that the kind lies on when the file names none, so it differs by
// caller. LayersUsed and Drawer must pass the same one for a kind, or the object is counted on one
// layer and looked for on another.
std::string LayerOf(const json& o, const char* fallback) {
    const json* v = FieldOf(o, "Layer");
    if (v && v->is_string()) return v->get<std::string>();
    return fallback;
}
// A value per layer (a pad's stack), else fallback.
const json* PerLayer(const json& o, const char* name, const std::string& layer) {
    auto p = o.find("perIndex");
    if (p == o.end() || !p->is_object()) return nullptr;
    auto f = p->find(name);
    if (f == p->end() || !f->is_object()) return nullptr;
    auto v = f->find(layer);
    if (v == f->end() || !v->is_number()) return nullptr;
    return &*v;
}

// The 28 bytes after a vertex that ends an arc: centre, radius and the two
// angles of the arc, as the host keeps them (little-endian).
struct ArcData {
    // Stays false for text that is too short, has a character that is no hex digit, or holds an
    // unusable radius or angle; the other members then keep their zeros and must not be used.
    bool ok = false;
    double cx = 0, cy = 0, r = 0, a1 = 0, a2 = 0;
};
// Takes the first 56 hex digits, two to a byte, and ignores what follows. The bytes hold three
// 32-bit integers at 0, 4 and 8 and two doubles at 12 and 20.
ArcData DecodeArc(const std::string& hex) {
    ArcData a;
    if (hex.size() < 56) return a;
    unsigned char b[28];
    for (int i = 0; i < 28; ++i) {
        auto nib = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        const int hi = nib(hex[2 * i]), lo = nib(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return a;
        b[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    int32_t cx, cy, r;
    double a1, a2;
    // Copying with memcpy avoids reading a double through a misaligned pointer, as offsets 12 and
    // 20 are no multiples of 8. The bytes are taken in the machine's own order, so this counts on
    // a little-endian machine.
    std::memcpy(&cx, b, 4);
    std::memcpy(&cy, b + 4, 4);
    std::memcpy(&r, b + 8, 4);
    std::memcpy(&a1, b + 12, 8);
    std::memcpy(&a2, b + 20, 8);
    // A radius of zero or less, or an angle that is infinite or not a number, would give points
    // that make no sense, so the arc is refused and its vertex stays as a plain corner.
    if (r <= 0 || !std::isfinite(a1) || !std::isfinite(a2)) return a;
    a.ok = true;
    a.cx = cx;
    a.cy = cy;
    a.r = r;
    a.a1 = a1;
    a.a2 = a2;
    return a;
}

// Returns a reference either into o or to one shared empty array, so callers need no test for a
// missing outline and no copy is made.
const json& OutlineRecords(const json& o) {
    static const json kNone = json::array();
    auto r = o.find("outline");
    return r != o.end() && r->is_array() ? *r : kNone;
}

// The outline records of a polygon, region, split plane or the board
// outline as points; an arc record adds points along its arc.
std::vector<Point> OutlineOf(const json& records) {
    std::vector<Point> pts;
    if (!records.is_array()) return pts;
    for (const json& r : records) {
        // A record is [type, x, y] with an optional hex string for the arc. One that does not fit
        // is passed over, which joins its neighbours by a straight edge.
        if (!r.is_array() || r.size() < 3 || !r[1].is_number() || !r[2].is_number()) continue;
        const double x = r[1].get<double>(), y = r[2].get<double>();
        pts.push_back({x, y});
        if (r.size() >= 4 && r[0].is_number() && r[0].get<int>() == 1 && r[3].is_string()) {
            const ArcData a = DecodeArc(r[3].get<std::string>());
            // The vertex itself has already been added, so an arc that cannot be decoded becomes a
            // straight edge to the next vertex.
            if (!a.ok) continue;
            // From this vertex along the arc to the next one: the shorter way
            // round that starts at the angle nearest the vertex.
            double s = a.a1, e = a.a2;
            const double at = std::atan2(y - a.cy, x - a.cx) * 180 / kPi;
            // The distance between two angles across the 360 degree seam: for 350 and 10 the
            // difference is 340, and the smaller of 340 and 20 gives 20.
            auto near = [](double u, double v) {
                double d = std::fmod(std::fabs(u - v), 360.0);
                return std::min(d, 360 - d);
            };
            // The stored angles run from start to end whichever way the outline is walked. When
            // the vertex lies nearer the end angle, the points are made from the end back to the
            // start, so that they follow on from the vertex instead of jumping across the arc.
            bool reverse = near(at, e) < near(at, s);
            // Made positive so that the arc runs with rising angle from s to e, even across zero:
            // from 270 to 90 the difference is -180, which becomes 180. Equal angles give a full
            // turn of 360.
            double sweep = e - s;
            while (sweep <= 0) sweep += 360;
            // About one step for 6 degrees, and at least four. A quarter turn gives 15 steps and
            // so 14 points between its ends; the loop leaves out both ends, as these are vertices
            // with records of their own.
            const int steps = std::max(4, static_cast<int>(sweep / 6));
            for (int i = 1; i < steps; ++i) {
                const double t = reverse ? e - sweep * i / steps : s + sweep * i / steps;
                pts.push_back({a.cx + a.r * std::cos(t * kPi / 180), a.cy + a.r * std::sin(t * kPi / 180)});
            }
        }
    }
    // The callers close the ring themselves, so a last point that repeats the first is dropped.
    // The test is for exact equality, and a single point is kept.
    if (pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y) pts.pop_back();
    return pts;
}

// The points a dimension measures, from its references.
std::vector<Point> DimensionReferences(const json& o) {
    // Entries without a numeric X and Y are left out, so positions in the result need not match
    // positions in the file's list.
    std::vector<Point> refs;
    if (auto l = o.find("lists"); l != o.end() && l->is_object())
        if (auto r = l->find("References"); r != l->end() && r->is_array())
            for (const json& ref : *r)
                if (ref.is_object() && ref.contains("X") && ref.contains("Y") && ref["X"].is_number() &&
                    ref["Y"].is_number())
                    refs.push_back({ref["X"].get<double>(), ref["Y"].get<double>()});
    return refs;
}

// Where a dimension lies: the points it measures and its text's point; one
// that gives none of them, at its own point.
std::vector<Point> DimensionPoints(const json& o) {
    // The result holds at least one point, since the object's own X and Y, or zero for them, stand
    // in when nothing else is given. The text's point counts only when both its coordinates are
    // there.
    std::vector<Point> pts = DimensionReferences(o);
    if (FieldOf(o, "TextX") && FieldOf(o, "TextY")) pts.push_back({Num(o, "TextX"), Num(o, "TextY")});
    if (pts.empty()) pts.push_back({Num(o, "X"), Num(o, "Y")});
    return pts;
}

// Where a pad's copper lies on a layer of its stack: the pad's point moved
// by the layer's offset along the pad's own turn (the hole stays on the
// point).
Point CopperCentre(const json& pad, const std::string& entry) {
    // The offset is measured along the pad's own x axis and so turns with the pad: an offset of
    // 100000 on a pad turned by 90 degrees moves the copper up by 100000 and not sideways. Without
    // an entry for the layer the copper lies on the pad's point.
    double offset = 0;
    if (const json* v = PerLayer(pad, "XPadOffsetOnLayer", entry)) offset = v->get<double>();
    const double a = Num(pad, "Rotation") * kPi / 180;
    return {Num(pad, "X") + offset * std::cos(a), Num(pad, "Y") + offset * std::sin(a)};
}

// Draws the objects of one layer at a time. The caller sets canvas and outcome once, then layer
// and the canvas colour before each pass; the methods here draw in whatever colour is set. One
// Drawer serves the whole picture, so the counts in outcome add up over the passes.
struct Drawer {
    // Borrowed, like outcome and layer: the Drawer frees none of them, and the three must be set
    // before Object is called.
    Canvas* canvas = nullptr;
    RenderOutcome* outcome = nullptr;
    const std::string* layer = nullptr;  // the layer of this pass
    std::unordered_map<int64_t, const json*> byId;

    // Counted under its kind in boxed and not in drawn, so the two totals do not overlap. The
    // count goes up even when the box is empty and nothing can be drawn.
    void Boxed(const std::string& kind, const Box& b) {
        ++outcome->boxed[kind];
        if (b.Empty()) return;
        canvas->Rect(b.x1, b.y1, b.x2, b.y2, 0);
    }

    // x and y are the centre of the shape. A size of zero or less draws nothing, which is how a
    // pad without copper on the chosen face is left out.
    void PadShape(double x, double y, double w, double h, int shape, double rotation, double cornerPercent) {
        if (w <= 0 || h <= 0) return;
        switch (shape) {
            case 1:  // round: a circle, or a stadium when longer one way
            case 4:
                if (std::fabs(w - h) < 1) {
                    canvas->FillCircle(x, y, w / 2);
                } else {
                    // With a corner radius of half the shorter side the short ends become half
                    // circles: 600000 by 400000 gets a radius of 200000.
                    canvas->FillRect(x, y, w, h, rotation, std::min(w, h) / 2);
                }
                break;
            case 3: {  // octagonal
                // The corners are cut by a quarter of the shorter side: for 600000 by 400000, c is
                // 100000. The points are laid out round zero first, so that they can be turned
                // before they are moved to the pad's place.
                const double cx = w / 2, cy = h / 2, c = std::min(w, h) / 4;
                std::vector<Point> p = {{-cx + c, -cy}, {cx - c, -cy}, {cx, -cy + c}, {cx, cy - c},
                                        {cx - c, cy},   {-cx + c, cy}, {-cx, cy - c}, {-cx, -cy + c}};
                const double a = rotation * kPi / 180;
                for (Point& q : p) q = {x + q.x * std::cos(a) - q.y * std::sin(a), y + q.x * std::sin(a) + q.y * std::cos(a)};
                canvas->FillPolygon(p);
                break;
            }
            case 7:
            case 9:  // rounded rectangle: the corner as a percentage of half the shorter side
                // A missing percentage arrives as 0 and counts as 50. For 600000 by 400000 half
                // the shorter side is 200000, so 50 percent gives a corner radius of 100000.
                canvas->FillRect(x, y, w, h, rotation, std::min(w, h) / 2 * (cornerPercent > 0 ? cornerPercent / 100 : 0.5));
                break;
            default:
                canvas->FillRect(x, y, w, h, rotation);
                break;
        }
    }

    // A pad's size and shape on one layer of its stack.
    void PadOn(const json& pad, const std::string& on, double& w, double& h, int& shape) {
        const int mode = static_cast<int>(Num(pad, "StackMode", 0));
        const char* side = on == "TopLayer" ? "Top" : on == "BottomLayer" ? "Bot" : "Mid";
        // In a simple stack, mode 0, the top fields hold for the whole pad, so a pad on the bottom
        // layer also reads TopXSize; the entries per layer are not read for its size and shape.
        if (mode == 0) side = "Top";
        const std::string sx = std::string(side) + "XSize", sy = std::string(side) + "YSize", ss = std::string(side) + "Shape";
        w = Num(pad, sx.c_str(), 600000);
        h = Num(pad, sy.c_str(), 600000);
        shape = static_cast<int>(Num(pad, ss.c_str(), 1));
        if (mode != 0) {
            if (const json* v = PerLayer(pad, "XSizeOnLayer", on)) w = v->get<double>();
            if (const json* v = PerLayer(pad, "YSizeOnLayer", on)) h = v->get<double>();
            if (const json* v = PerLayer(pad, "ShapeOnLayer", on)) shape = v->get<int>();
        }
    }

    // Draws the pad in the pass of its own layer. A pad on MultiLayer is drawn once, in that pass,
    // and not again with the top and bottom copper.
    void Pad(const json& pad) {
        const std::string on = LayerOf(pad, "MultiLayer");
        if (on != *layer) return;
        const double rot = Num(pad, "Rotation");
        double w, h;
        int shape;
        std::string face = on;
        if (on == "MultiLayer") {
            // A pad through the board shows its top face; a top face of no
            // size shows the larger of the others.
            face = "TopLayer";
            PadOn(pad, face, w, h, shape);
            // The bottom face is tried first, then the middle one, and the first that has a size
            // is taken. The assignment inside the call keeps face in step with the sizes, because
            // the corner and offset further down are looked up by it.
            if (w <= 0 || h <= 0) PadOn(pad, face = "BottomLayer", w, h, shape);
            if (w <= 0 || h <= 0) PadOn(pad, face = "MidLayer1", w, h, shape);
        } else {
            PadOn(pad, on, w, h, shape);
        }
        // A simple stack keeps its corner and offset in the top layer's
        // entries, whichever side the pad is on.
        const std::string entry = Num(pad, "StackMode", 0) == 0 ? "TopLayer" : face;
        double corner = 0;
        if (const json* v = PerLayer(pad, "CRPercentOnLayer", entry)) corner = v->get<double>();
        else if (const json* own = PerLayer(pad, "CRPercentOnLayer", face)) corner = own->get<double>();
        // The offset must come from the same entry as the corner; with face in place of entry, a
        // simple pad on the bottom layer would lose the offset kept under TopLayer.
        const Point at = CopperCentre(pad, entry);
        PadShape(at.x, at.y, w, h, shape, rot, corner);
        ++outcome->drawn;
    }

    // Expects a pad or a via, and the hole colour already set. It takes no notice of the current
    // layer, because holes are drawn in one go after the passes.
    void Holes(const json& o) {
        const std::string kind = o.value("kind", "");
        const double x = Num(o, "X"), y = Num(o, "Y");
        // The default depends on what the object is: 280000 for a via, 300000 for a pad through
        // the board, and none for a pad on a single layer.
        const double hole = Num(o, "HoleSize", kind == "Via" ? 280000 : (LayerOf(o, "MultiLayer") == "MultiLayer" ? 300000 : 0));
        if (hole <= 0) return;
        // A pad on a single layer has no hole through the board, so a hole size stored with it is
        // ignored.
        if (kind == "Pad" && LayerOf(o, "MultiLayer") != "MultiLayer") return;
        const int type = static_cast<int>(Num(o, "HoleType", 0));
        const double slot = Num(o, "HoleWidth", 0);
        if (type == 2 && slot > hole) {  // a slot
            // The line is shorter than the slot by one hole size, which is what round ends of that
            // width add back. A hole of 300000 in a slot of 500000 gives half = 100000, a line of
            // 200000. The slot's own turn is added to the pad's.
            const double a = (Num(o, "Rotation") + Num(o, "HoleRotation")) * kPi / 180, half = (slot - hole) / 2;
            canvas->Line(x - half * std::cos(a), y - half * std::sin(a), x + half * std::cos(a), y + half * std::sin(a), hole);
        } else {
            canvas->FillCircle(x + Num(o, "HoleOffsetX"), y + Num(o, "HoleOffsetY"), hole / 2);
        }
    }

    void Text(const json& t) {
        if (LayerOf(t, "TopOverlay") != *layer) return;
        const std::string text = Str(t, "Text");
        const double size = Num(t, "Size", 600000);
        const bool mirrored = Num(t, "Mirrored") != 0;
        canvas->Text(text, Num(t, "X"), Num(t, "Y"), size * 1.25, Num(t, "Rotation"), mirrored, Anchor::BottomLeft,
                     Num(t, "Bold") != 0, Num(t, "Italic") != 0);
        ++outcome->drawn;
    }

    // fill wins over hatch when both are set, and the edge is drawn in either case and also when
    // neither is set. Fewer than three points enclose no area and draw nothing.
    void Outline(const json& o, bool fill, bool hatch) {
        const std::vector<Point> pts = OutlineOf(OutlineRecords(o));
        if (pts.size() < 3) return;
        // The outer ring comes first and the holes follow; they matter to the filled form alone,
        // since the hatch and the edge line use the outer points.
        std::vector<std::vector<Point>> rings{pts};
        if (auto l = o.find("lists"); l != o.end() && l->is_object()) {
            if (auto holes = l->find("Holes"); holes != l->end() && holes->is_array())
                for (const json& hole : *holes) {
                    std::vector<Point> ring;
                    if (auto p = hole.find("Points"); p != hole.end() && p->is_array())
                        for (const json& q : *p)
                            if (q.is_array() && q.size() >= 2 && q[0].is_number() && q[1].is_number())
                                ring.push_back({q[0].get<double>(), q[1].get<double>()});
                    // A hole with fewer than three usable points has no area and is left out.
                    if (ring.size() >= 3) rings.push_back(ring);
                }
        }
        if (fill)
            canvas->FillRings(rings);
        else if (hatch)
            canvas->Hatch(pts, 6);
        canvas->Polyline(pts, 0, true);
    }

    // Called for the same object in every pass; it returns without drawing unless the object's
    // layer is that of the pass. Component and polygon call it again for their children. component
    // is the owner of a text, or null when the object does not lie directly in a component.
    void Object(const json& o, const json* component) {
        const std::string kind = o.value("kind", "");
        if (kind == "Track") {
            if (LayerOf(o, "TopLayer") != *layer) return;
            canvas->Line(Num(o, "X"), Num(o, "Y"), Num(o, "X2"), Num(o, "Y2"), Num(o, "Width", 100000));
            ++outcome->drawn;
        } else if (kind == "Arc") {
            if (LayerOf(o, "TopLayer") != *layer) return;
            double s = Num(o, "StartAngle", 0), e = Num(o, "EndAngle", 360);
            // Equal angles mean a full circle and not an arc of no length: 90 and 90 become 90 and
            // 450.
            if (std::fabs(e - s) < 1e-9) e = s + 360;
            canvas->Arc(Num(o, "X"), Num(o, "Y"), Num(o, "Radius"), s, e, Num(o, "LineWidth", 100000));
            ++outcome->drawn;
        } else if (kind == "Pad") {
            Pad(o);
        } else if (kind == "Via") {
            // A via has no layer of its own here, so it is tied to the MultiLayer pass; leaving
            // that layer out of the wanted ones hides the vias' copper.
            if (*layer != "MultiLayer") return;
            canvas->FillCircle(Num(o, "X"), Num(o, "Y"), Num(o, "Size", 500000) / 2);
            ++outcome->drawn;
        } else if (kind == "Text") {
            if (component) {
                // A component shows its designator and comment only when they are on.
                const int64_t id = o.value("id", int64_t(0));
                // The test for a nonzero id comes first because Ref gives 0 for a missing
                // reference; without it, a text with no id would match a component with no
                // NameText. The designator is on unless switched off, the comment is off unless
                // switched on.
                if (id && id == Ref(*component, "NameText") && Num(*component, "NameOn", 1) == 0) return;
                if (id && id == Ref(*component, "CommentText") && Num(*component, "CommentOn", 0) == 0) return;
            }
            Text(o);
        } else if (kind == "Fill") {
            if (LayerOf(o, "TopLayer") != *layer) return;
            const double x1 = Num(o, "X"), y1 = Num(o, "Y"), x2 = Num(o, "X2"), y2 = Num(o, "Y2");
            // X, Y and X2, Y2 are opposite corners in either order, hence the absolute values; the
            // rectangle is given by its centre, so the rotation turns it in place.
            canvas->FillRect((x1 + x2) / 2, (y1 + y2) / 2, std::fabs(x2 - x1), std::fabs(y2 - y1), Num(o, "Rotation"));
            ++outcome->drawn;
        } else if (kind == "Region") {
            if (LayerOf(o, "TopLayer") != *layer) return;
            const int regionKind = static_cast<int>(Num(o, "RegionKind", 0));
            const bool keepout = Num(o, "Keepout") != 0;
            // Copper regions fill; cut-outs and keep-outs are hatched.
            Outline(o, regionKind == 0 && !keepout, true);
            ++outcome->drawn;
        } else if (kind == "Polygon" || kind == "SplitPlane") {
            // Tested before the children are reached, so poured copper is drawn in the polygon's
            // own pass, and there each child is tested again against its own layer.
            if (LayerOf(o, "TopLayer") != *layer) return;
            // A polygon shows the copper poured into it; one not poured is
            // drawn as its hatched outline.
            bool poured = false;
            if (auto kids = o.find("objects"); kids != o.end() && kids->is_array() && !kids->empty()) {
                for (const json& k : *kids) Object(k, nullptr);
                poured = true;
            }
            // With copper poured, neither fill nor hatch is set and only the edge is added.
            // Without it, a split plane is filled and a polygon is hatched.
            Outline(o, kind == "SplitPlane" && !poured, !poured && kind == "Polygon");
            ++outcome->drawn;
        } else if (kind == "Component") {
            // A component has no layer test: its children may lie on several layers and are tested
            // one by one. Passing the component along lets its texts be checked against NameOn and
            // CommentOn.
            if (auto kids = o.find("objects"); kids != o.end() && kids->is_array())
                for (const json& k : *kids) Object(k, &o);
        } else if (kind == "Dimension") {
            if (LayerOf(o, "Mechanical1") != *layer) return;
            DrawDimension(o);
        } else if (kind == "Coordinate") {
            if (LayerOf(o, "Mechanical1") != *layer) return;
            const double x = Num(o, "X"), y = Num(o, "Y"), s = 250000;
            // A coordinate is marked by a cross whose arms reach 250000 from its point, 25 mil at
            // the 10000 units to a mil that the grid step implies.
            canvas->Line(x - s, y, x + s, y, 0);
            canvas->Line(x, y - s, x, y + s, 0);
            ++outcome->drawn;
        }
        // Nets, classes, rules, from-tos and the like draw nothing.
    }

    // Two measured points give a line between the first two. With fewer the dimension is shown and
    // counted as a box round what points it has, grown by 250000 so that a single point still
    // shows.
    void DrawDimension(const json& o) {
        const std::vector<Point> refs = DimensionReferences(o);
        if (refs.size() >= 2) {
            canvas->Line(refs[0].x, refs[0].y, refs[1].x, refs[1].y, Num(o, "TextLineWidth", 100000));
            ++outcome->drawn;
        } else {
            Box b;
            for (const Point& p : DimensionPoints(o)) b.Add(p.x, p.y);
            b.Grow(250000);
            Boxed("Dimension", b);
        }
        if (o.contains("fields") && FieldOf(o, "TextX"))
            canvas->Text(Str(o, "Text"), Num(o, "TextX"), Num(o, "TextY"), Num(o, "TextHeight", 600000), Num(o, "Rotation"),
                         false, Anchor::BottomLeft);
    }
};

// The extent of what an object covers, for the picture's window.
void Extent(const json& o, Box& box) {
    const std::string kind = o.value("kind", "");
    if (kind == "Track") {
        // Half the width is added on both sides of both ends, because a track may run in any
        // direction: with X greater than X2, the first two corners alone would leave out the
        // width.
        const double w = Num(o, "Width", 100000) / 2;
        box.Add(Num(o, "X") - w, Num(o, "Y") - w);
        box.Add(Num(o, "X2") + w, Num(o, "Y2") + w);
        box.Add(Num(o, "X") + w, Num(o, "Y") + w);
        box.Add(Num(o, "X2") - w, Num(o, "Y2") - w);
    } else if (kind == "Arc") {
        // The whole circle is counted even for a short arc, which may make the window larger than
        // needed but does not cut the arc off.
        const double r = Num(o, "Radius") + Num(o, "LineWidth", 100000) / 2;
        box.Add(Num(o, "X") - r, Num(o, "Y") - r);
        box.Add(Num(o, "X") + r, Num(o, "Y") + r);
    } else if (kind == "Pad" || kind == "Via") {
        // The largest of the sizes is used for both directions, so a long pad needs no separate
        // case for a quarter turn. Fields the object lacks take part with their defaults, so half
        // the side is at least 300000 when TopXSize is not given.
        const double s = std::max({Num(o, "TopXSize", 600000), Num(o, "TopYSize", 600000), Num(o, "MidXSize", 0),
                                   Num(o, "MidYSize", 0), Num(o, "Size", 500000)}) / 2;
        const Point at = kind == "Pad" ? CopperCentre(o, "TopLayer") : Point{Num(o, "X"), Num(o, "Y")};
        // Takes in both the copper's centre and the pad's point, as the hole stays on the point
        // while the copper may be offset from it.
        box.Add(std::min(at.x, Num(o, "X")) - s, std::min(at.y, Num(o, "Y")) - s);
        box.Add(std::max(at.x, Num(o, "X")) + s, std::max(at.y, Num(o, "Y")) + s);
    } else if (kind == "Dimension") {
        for (const Point& p : DimensionPoints(o)) box.Add(p.x, p.y);
    } else if (kind == "Text" || kind == "Coordinate") {
        box.Add(Num(o, "X"), Num(o, "Y"));
    } else if (kind == "Fill") {
        box.Add(Num(o, "X"), Num(o, "Y"));
        box.Add(Num(o, "X2"), Num(o, "Y2"));
    } else if (o.contains("outline")) {
        for (const Point& p : OutlineOf(o["outline"])) box.Add(p.x, p.y);
    }
    // Children are measured whatever the kind of their parent; a component gets its extent from
    // them.
    if (auto kids = o.find("objects"); kids != o.end() && kids->is_array())
        for (const json& k : *kids) Extent(k, box);
}

// A layer is asked for by its identifier, its usual caption or the board's
// own name for it.
bool Wanted(const LayerInfo& l, const RenderOptions& options, const std::map<std::string, std::string>& names) {
    if (options.layers.empty()) return l.byDefault;
    auto n = names.find(l.id);
    return options.layers.count(l.id) || options.layers.count(l.caption) ||
           (n != names.end() && options.layers.count(n->second));
}

// Which layers hold anything, so that the legend names only those.
void LayersUsed(const json& o, std::map<std::string, bool>& used) {
    const std::string kind = o.value("kind", "");
    if (kind == "Pad") {
        used[LayerOf(o, "MultiLayer")] = true;
    } else if (kind == "Via") {
        used["MultiLayer"] = true;
    } else if (kind == "Text") {
        used[LayerOf(o, "TopOverlay")] = true;
    } else if (kind == "Dimension" || kind == "Coordinate") {
        used[LayerOf(o, "Mechanical1")] = true;
    } else if (kind == "Track" || kind == "Arc" || kind == "Fill" || kind == "Region" || kind == "Polygon" ||
               kind == "SplitPlane") {
        used[LayerOf(o, "TopLayer")] = true;
    }
    if (auto kids = o.find("objects"); kids != o.end() && kids->is_array())
        for (const json& k : *kids) LayersUsed(k, used);
}

void DrawGrid(Canvas& c, const Box& window) {
    // A line every 100 mil, or every 1000 mil when those would be closer
    // than eight pixels.
    double step = 1000000;
    while (step * c.Scale() < 8) step *= 10;
    c.SetColour(kGrid);
    cairo_t* cr = c.Cr();
    cairo_set_line_width(cr, 1);
    // Starting from a multiple of the step keeps the lines on round coordinates wherever the
    // window begins: from -2500000 the first line is at -3000000, just outside the window.
    for (double x = std::floor(window.x1 / step) * step; x <= window.x2; x += step) {
        const Point a = c.Map(x, window.y1), b = c.Map(x, window.y2);
        // Half a pixel puts the line's centre in the middle of a pixel, so a line one pixel wide
        // fills one column; on a whole number it would be smeared over two.
        cairo_move_to(cr, std::floor(a.x) + 0.5, a.y);
        cairo_line_to(cr, std::floor(b.x) + 0.5, b.y);
    }
    for (double y = std::floor(window.y1 / step) * step; y <= window.y2; y += step) {
        const Point a = c.Map(window.x1, y), b = c.Map(window.x2, y);
        cairo_move_to(cr, a.x, std::floor(a.y) + 0.5);
        cairo_line_to(cr, b.x, std::floor(b.y) + 0.5);
    }
    // The lines were gathered into one path and are drawn here together; without this call the
    // path would stay open and join whatever is drawn next.
    cairo_stroke(cr);
}

// The objects to draw: a board's, or one footprint of a library, or every
// footprint of it side by side.
struct Scene {
    // Points into the document for a board and into moved for a library, so neither may be changed
    // or freed while the scene is in use.
    std::vector<const json*> objects;
    std::vector<std::pair<std::string, Point>> captions;  // footprint names under their drawings
    // Holds the copies that objects points to. It must not grow once those pointers are taken, as
    // a vector that grows may move its elements.
    std::vector<json> moved;                              // footprints shifted into their cells
};

// Changes the object in place, so it must be given a copy and not the document's own. It goes down
// through the children, since their coordinates are absolute and not relative to the parent.
void Shift(json& o, double dx, double dy) {
    if (auto f = o.find("fields"); f != o.end() && f->is_object()) {
        for (const char* k : {"X", "X2", "TextX"})
            if (auto v = f->find(k); v != f->end() && v->is_number()) *v = v->get<double>() + dx;
        for (const char* k : {"Y", "Y2", "TextY"})
            if (auto v = f->find(k); v != f->end() && v->is_number()) *v = v->get<double>() + dy;
    }
    if (auto l = o.find("lists"); l != o.end() && l->is_object())
        if (auto refs = l->find("References"); refs != l->end() && refs->is_array())
            for (json& r : *refs)
                if (r.is_object() && r.contains("X") && r.contains("Y") && r["X"].is_number() && r["Y"].is_number()) {
                    r["X"] = r["X"].get<double>() + dx;
                    r["Y"] = r["Y"].get<double>() + dy;
                }
    if (auto out = o.find("outline"); out != o.end() && out->is_array())
        for (json& r : *out)
            if (r.is_array() && r.size() >= 3 && r[1].is_number() && r[2].is_number()) {
                r[1] = r[1].get<double>() + dx;
                r[2] = r[2].get<double>() + dy;
                // With three entries left, OutlineOf no longer finds arc data and takes the vertex
                // as a plain corner.
                if (r.size() >= 4) r.erase(3);  // the arc's centre no longer holds
            }
    if (auto kids = o.find("objects"); kids != o.end() && kids->is_array())
        for (json& k : *kids) Shift(k, dx, dy);
}

}  // namespace

// Gathers the objects, measures the window, settles the layers and only then makes the canvas,
// whose size depends on both. Painting goes from back to front: board area, grid, layers, holes,
// board edge, captions and legend. On failure it returns false with outcome.error set; when only
// the final write fails, the counts and layers in outcome are already filled in.
bool RenderBoard(const json& doc, bool library, const RenderOptions& options, RenderOutcome& outcome) {
    outcome.kind = library ? "PCB library" : "board";
    static const json kNone = json::array();
    const json& objects = doc.contains("objects") && doc["objects"].is_array() ? doc["objects"] : kNone;
    Scene scene;
    const json* outline = nullptr;
    if (!library) {
        for (const json& o : objects) {
            // The outline is kept among the objects too, where it counts for the extent;
            // Drawer::Object has no branch for its kind, so it is not painted by the passes.
            scene.objects.push_back(&o);
            if (o.value("kind", "") == "BoardOutline") outline = &o;
        }
    } else {
        std::vector<const json*> footprints;
        for (const json& o : objects)
            if (o.value("kind", "") == "Component") {
                const std::string name = Str(o, "Pattern");
                // Several footprints may share the name asked for, and then all of them are drawn.
                // An empty name selects the whole library.
                if (!options.component.empty() && name != options.component) continue;
                footprints.push_back(&o);
            }
        if (footprints.empty()) {
            outcome.error = options.component.empty() ? "the library holds no footprint"
                                                      : "the library holds no footprint named \"" + options.component + "\"";
            return false;
        }
        // boxes, cells and footprints share one index: cells[i] tells how far footprints[i] is
        // moved and where its caption goes.
        std::vector<Box> boxes(footprints.size());
        for (size_t i = 0; i < footprints.size(); ++i) Extent(*footprints[i], boxes[i]);
        const std::vector<Cell> cells = LayOutInCells(boxes, 1000000);
        scene.moved.reserve(footprints.size());
        for (size_t i = 0; i < footprints.size(); ++i) {
            // The document is const and each footprint keeps its own coordinates there, so the
            // shift is made on a copy.
            json copy = *footprints[i];
            Shift(copy, cells[i].dx, cells[i].dy);
            scene.moved.push_back(std::move(copy));
            scene.captions.push_back({Str(*footprints[i], "Pattern"), cells[i].caption});
        }
        // The pointers are taken after the last copy is in place, when the vector no longer grows.
        for (const json& m : scene.moved) scene.objects.push_back(&m);
    }

    Box window;
    if (outline) {
        for (const Point& p : OutlineOf(OutlineRecords(*outline))) window.Add(p.x, p.y);
    }
    Box all;
    for (const json* o : scene.objects) Extent(*o, all);
    // y rises upwards in the plane, so this makes room below the caption's point. Together with
    // the least margin of 200000 added further down it comes to 500000, the text size the captions
    // are drawn with.
    for (const auto& c : scene.captions) all.Add(c.second.x, c.second.y - 300000);
    window.Add(all);
    // A document with nothing to measure still needs a window, so it gets one round the origin,
    // which the margin then gives a size.
    if (window.Empty()) window.Add(0, 0);
    // The margin is 3 percent of the longer side plus a fixed 200000: a board of 50000000 by
    // 30000000 gets 1700000. The fixed part keeps a window of a single point from having no size.
    window.Grow(std::max(window.x2 - window.x1, window.y2 - window.y1) * 0.03 + 200000);

    // Board layer names as the board gives them.
    std::map<std::string, std::string> names;
    if (auto b = doc.find("board"); b != doc.end() && b->is_object())
        if (auto ls = b->find("layers"); ls != b->end() && ls->is_array())
            for (const json& l : *ls)
                if (l.is_object() && l.contains("layer") && l["layer"].is_string()) {
                    const std::string n = Str(l, "Name");
                    // An empty name is not stored, so the legend falls back to the caption for
                    // that layer.
                    if (!n.empty()) names[l["layer"].get<std::string>()] = n;
                }
    std::map<std::string, bool> used;
    for (const json* o : scene.objects) LayersUsed(*o, used);
    std::vector<const LayerInfo*> passes;
    for (const LayerInfo& l : Layers())
        if (Wanted(l, options, names) && used.count(l.id)) passes.push_back(&l);

    // The legend: one row of swatches and names, as many rows as they need.
    const int legendRow = 22, perRow = std::max(1, options.width / 180);
    // Rounds the number of rows up: ten layers at eight in a row need two, giving 2 * 22 + 10 = 54
    // pixels. Without layers the picture has no legend strip.
    const int legendHeight = passes.empty() ? 0 : static_cast<int>((passes.size() + perRow - 1) / perRow) * legendRow + 10;
    Canvas canvas(options.output, IsSvg(options.output), options.width, window, legendHeight);
    if (!canvas.Ok()) {
        outcome.error = "the picture " + options.output + " could not be made";
        return false;
    }
    canvas.Clear(kBackground);
    if (outline) {
        const std::vector<Point> pts = OutlineOf(OutlineRecords(*outline));
        // Painted before the grid, so that the grid lines show on top of the board's area.
        canvas.SetColour(kBoardArea);
        canvas.FillPolygon(pts);
    }
    DrawGrid(canvas, window);


    Drawer d;
    d.canvas = &canvas;
    d.outcome = &outcome;
    // Goes through the scene once for each layer, which is what makes a higher layer cover a lower
    // one however the objects are ordered in the file.
    for (const LayerInfo* l : passes) {
        d.layer = &l->id;
        canvas.SetColour(l->colour);
        for (const json* o : scene.objects) d.Object(*o, nullptr);
        outcome.layersDrawn.push_back(l->id);
    }
    // Holes through everything, then the board's edge over all.
    canvas.SetColour(kHole);
    // An explicit stack reaches the pads and vias nested in components. The order in which they
    // come off does not matter, as the holes share one colour.
    std::vector<const json*> stack(scene.objects.begin(), scene.objects.end());
    while (!stack.empty()) {
        const json* o = stack.back();
        stack.pop_back();
        const std::string kind = o->value("kind", "");
        if (kind == "Pad" || kind == "Via") d.Holes(*o);
        if (auto kids = o->find("objects"); kids != o->end() && kids->is_array())
            for (const json& k : *kids) stack.push_back(&k);
    }
    if (outline) {
        canvas.SetColour(kOutline);
        canvas.Polyline(OutlineOf(OutlineRecords(*outline)), 0, true);
        ++outcome.drawn;
    }
    canvas.SetColour(kLegendText);
    for (const auto& [name, at] : scene.captions) canvas.Text(name, at.x, at.y, 500000, 0, false, Anchor::TopCentre);

    for (size_t i = 0; i < passes.size(); ++i) {
        // Fills the rows from the left: with eight in a row, entry 9 falls in column 1 of row 1,
        // so x is 190 and y is 28 below the drawing.
        const double x = 10 + (i % perRow) * 180.0, y = canvas.PlaneHeight() + 6 + (i / perRow) * legendRow;
        canvas.PixelRect(x, y + 3, 14, 14, passes[i]->colour);
        auto n = names.find(passes[i]->id);
        // The board's own name for the layer comes before the usual caption.
        canvas.PixelText(n != names.end() ? n->second : passes[i]->caption, x + 20, y + 15, 12, kLegendText);
    }
    canvas.Describe(outcome);
    std::string why;
    // The picture counts as made only when this succeeds, so a failure to write is reported
    // although the drawing itself is complete.
    if (!canvas.Finish(why)) {
        outcome.error = "cannot write " + options.output + ": " + why;
        return false;
    }
    return true;
}

}  // namespace host::render
