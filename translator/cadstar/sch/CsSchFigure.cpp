/*
 * Parses the shapes of schematic figures from archive nodes and turns shapes and texts into host
 * objects. Parsing fills a figure with shapes and a shape with segments; Points then reduces a
 * shape to one end point per segment, and both drawing and the pin line search work on those
 * points. TranslateSchFigure sends a shape either to lines and arcs or to a polygon, while
 * TranslateSchText makes a single label or a block of labels, one per line. Results are appended
 * to the caller's list in host coordinates, not yet shifted by a symbol's origin. An object that
 * cannot be created is left out and the rest still goes on.
 */
#include "CsSchFigure.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "CsCodeDefs.h"
#include "RT_ClientServerInterface.h"
#include "Rt_Schematic.h"
#include "SchTranslateUtils.h"
#include "TranslateUtils.h"

namespace {

template <class T>
ComPtr<T> NewAs(int32_t kind) {
    ComPtr<ISch_BasicContainer> object = NewSchObject(kind);
    return object ? object.as<T>() : nullptr;
}

TLocation HostAt(double x, double y) { return {ToHostCoord(x), ToHostCoord(y)}; }

// Archive alignments 1..9 to host justifications.
int32_t HostJustification(uint8_t alignment) {
    // The table swaps the rows and columns of a 3 by 3 grid: alignment 2 gives 3, 4 gives 1, and
    // the diagonal 1, 5, 9 gives 0, 4, 8. Index 0 and values above 9 give 0.
    static const int32_t table[10] = {0, 0, 3, 6, 1, 4, 7, 2, 5, 8};
    return alignment <= 9 ? table[alignment] : 0;
}

void AddPolygon(const std::vector<std::pair<double, double>>& points, const TCsLineCode& code, bool solid,
                TSchObjectList& list) {
    // The last point closes the outline and is not a vertex of its own.
    if (points.size() < 3) return;
    ComPtr<ISch_Polygon> polygon = NewAs<ISch_Polygon>(eSchPolygon);
    if (!polygon) return;
    // A square arrives as five points and gets four vertices.
    const int32_t n = static_cast<int32_t>(points.size() - 1);
    OleCheck(polygon->SetState_VerticesCount(n));
    // Host vertices count from 1, the points from 0. The vertex count has to be set before the
    // vertices are filled in.
    for (int32_t k = 0; k < n; ++k)
        OleCheck(polygon->SetState_Vertex(k + 1, HostAt(points[static_cast<size_t>(k)].first,
                                                        points[static_cast<size_t>(k)].second)));
    OleCheck(polygon->SetState_LineWidth(code.SchLineWidth()));
    OleCheck(polygon->SetState_IsSolid(solid));
    list.push_back(polygon);
}

}  // namespace

// Returns 1 when the child was parsed and stored, and 0 for an unknown keyword or a child that
// failed to parse. CUTOUT is accepted only inside a hatched shape; elsewhere it ends in the final
// else.
int TCsSchShape::HandleChild(const AnsiString& keyword, TNode& child) {
    if (Hatched && keyword == "CUTOUT") {
        auto cutout = std::make_unique<TCsSchShape>();
        cutout->ShapeKind = cSchShapeOpen;
        cutout->Cutout = true;
        if (!cutout->ParseNode(&child)) return 0;
        Cutouts.push_back(std::move(cutout));
        return 1;
    }
    std::unique_ptr<TCsShapeSegment> segment;
    if (keyword == "PT") {
        segment = std::make_unique<TCsLineSegment>();
    } else if (keyword == "CWARC" || keyword == "ACWARC" || keyword == "CWSEMI" || keyword == "ACWSEMI") {
        auto arc = std::make_unique<TCsArc>();
        // ACWSEMI sets both flags and CWARC neither; of the four arc keywords, only the
        // anticlockwise ones begin with A.
        arc->IsSemicircle = keyword == "CWSEMI" || keyword == "ACWSEMI";
        arc->Anticlockwise = keyword[0] == 'A';
        segment = std::move(arc);
    } else {
        return 0;
    }
    if (!segment->ParseNode(&child)) return 0;
    // Stored only after a successful parse, so a failed segment leaves no entry behind that Points
    // would have to read.
    Segments.push_back(std::move(segment));
    return 1;
}

// Gives exactly one point per segment, in order, so index i means the same segment in Points and
// in Segments. TranslateOpenShape relies on this pairing; leaving out a point here would shift it.
std::vector<std::pair<double, double>> TCsSchShape::Points() const {
    std::vector<std::pair<double, double>> points;
    for (const auto& s : Segments) {
        double x = 0, y = 0;
        s->LastPoint(x, y);
        points.emplace_back(x, y);
    }
    return points;
}

bool TCsSchShape::HasArc() const {
    for (const auto& s : Segments)
        if (s->SegmentKind == 1) return true;
    return false;
}

int TCsSchFigure::HandleChild(const AnsiString& keyword, TNode& child) {
    auto shape = std::make_unique<TCsSchShape>();
    if (keyword == "OPENSHAPE") shape->ShapeKind = cSchShapeOpen;
    else if (keyword == "OUTLINE") shape->ShapeKind = cSchShapeOutline;
    else if (keyword == "SOLID") shape->ShapeKind = cSchShapeSolid;
    else if (keyword == "HATCHED") shape->ShapeKind = cSchShapeOpen, shape->Hatched = true;
    else return 0;
    if (!shape->ParseNode(&child)) return 0;
    Shapes.push_back(std::move(shape));
    return 1;
}

// Walks the open shapes in order and stops at the first match, trying both ends of each pair of
// neighbouring points. Hatched shapes count as open here, but their cutouts are not searched. On
// false, ex and ey keep the caller's values.
bool FindPinLine(const TCsFigure& figure, double x, double y, double& ex, double& ey) {
    for (const auto& s : figure.Shapes) {
        const auto* shape = dynamic_cast<const TCsSchShape*>(s.get());
        if (!shape || shape->ShapeKind != cSchShapeOpen) continue;
        const auto points = shape->Points();
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            if (shape->Segments[i]->SegmentKind == 1) continue;  // no pin runs along an arc
            // The comparison has no tolerance: a line that stops just short of (x, y) does not
            // match.
            if (points[i].first == x && points[i].second == y) {
                ex = points[i + 1].first;
                ey = points[i + 1].second;
                return true;
            }
            if (points[i + 1].first == x && points[i + 1].second == y) {
                ex = points[i].first;
                ey = points[i].second;
                return true;
            }
        }
    }
    return false;
}

namespace {

// Segment i drawn from the last point of segment i - 1: a line, or an arc.
void TranslateOpenShape(const TCsSchShape& shape, const TCsLineCode& code, TSchObjectList& list) {
    if (shape.Cutout) AddMessage("Translate cutout as open shape");
    const auto points = shape.Points();
    // Starts at 1 because the first segment only supplies the starting point. A shape with a
    // single point therefore draws nothing.
    for (size_t i = 1; i < points.size(); ++i) {
        const double px = points[i - 1].first, py = points[i - 1].second;
        if (const auto* arc = dynamic_cast<const TCsArc*>(shape.Segments[i].get())) {
            double cx = 0, cy = 0, radius = 0, start = 0, end = 0;
            // Skipping an arc does not disturb its successor, whose start is read from the points
            // and not from what was drawn.
            if (!arc->ArcGeometry(px, py, cx, cy, radius, start, end)) continue;
            ComPtr<ISch_Arc> host = NewAs<ISch_Arc>(eSchArc);
            if (!host) continue;
            OleCheck(host->SetState_Location(HostAt(cx, cy)));
            OleCheck(host->SetState_Radius(ToHostCoord(radius)));
            OleCheck(host->SetState_StartAngle(start));
            OleCheck(host->SetState_EndAngle(end));
            OleCheck(host->SetState_LineWidth(code.SchLineWidth()));
            list.push_back(host);
            continue;
        }
        ComPtr<ISch_Line> line = NewAs<ISch_Line>(eSchLine);
        if (!line) continue;
        OleCheck(line->SetState_Corner(HostAt(px, py)));
        OleCheck(line->SetState_Location(HostAt(points[i].first, points[i].second)));
        OleCheck(line->SetState_LineWidth(code.SchLineWidth()));
        OleCheck(line->SetState_LineStyle(code.SchLineStyle()));
        list.push_back(line);
    }
}

}  // namespace

void TranslateSchFigure(const TCsFigure& figure, const TCsAssignments& assignments, TSchObjectList& list) {
    const TCsLineCode* code = figure.GetLineCode(assignments);
    // An unknown line code draws nothing, since every object made below takes its width from the
    // code.
    if (!code) return;
    for (const auto& s : figure.Shapes) {
        const auto* shape = dynamic_cast<const TCsSchShape*>(s.get());
        if (!shape) continue;
        if (shape->ShapeKind == cSchShapeOpen) {
            if (shape->Hatched) AddMessage("Translate hatched shape as open shape");
            TranslateOpenShape(*shape, *code, list);
            // Cutouts are drawn as further outlines over the hatched shape; nothing is cut away
            // from it.
            for (const auto& cutout : shape->Cutouts) TranslateOpenShape(*cutout, *code, list);
        } else if (shape->SegmentCount() > 2) {
            // A solid with an arc cannot be a filled polygon: its lines and arcs are drawn.
            if (shape->ShapeKind == cSchShapeSolid && shape->HasArc()) TranslateOpenShape(*shape, *code, list);
            else AddPolygon(shape->Points(), *code, shape->ShapeKind == cSchShapeSolid, list);
        }
    }
}

// Without a schematic server or font manager the result is font id 1. A null code is allowed and
// asks for a plain font of size 10.
int32_t FontIdOfTextCode(const TCsTextCode* code) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return 1;
    ComPtr<ISch_FontManager> fonts =
        ComFetch<ISch_FontManager>([&](ISch_FontManager*& f) { return server->GetState_SchFontManager(f); });
    if (!fonts) return 1;
    int32_t id = 1;
    if (!code) {
        OleCheck(fonts->GetFontID(10, 0, false, false, false, false, WideString(), id));
        return id;
    }
    const AnsiString name = code->Font.Name.empty() ? AnsiString("Courier New") : code->Font.Name;
    // The size is rounded to a whole number: a height of 100 mils gives 16.6 and so size 17.
    const int32_t size = static_cast<int32_t>(std::lround(ArchiveUnitsToMils(code->Height) * 0.166));
    OleCheck(fonts->GetFontID(size, 0, false, code->Font.Italic, code->Font.Bold, false, AnsiToWide(name), id));
    return id;
}

int32_t QuarterTurns(const TCsTextProp& props) {
    // Rounding to whole degrees first absorbs small errors, so 89.6 still counts as 90 and gives
    // 1, while 45 gives 0.
    const double a = std::nearbyint(ArchiveAngleToDegrees(props.Orientation));
    if (a == 90) return 1;
    if (a == 180) return 2;
    if (a == 270) return 3;
    return 0;
}

void ApplyTextProps(const TCsTextProp& props, const TCsTextCode* code, ISch_Label* text) {
    OleCheck(text->SetState_Location(HostAt(props.Position.X, props.Position.Y)));
    OleCheck(text->SetState_FontId(FontIdOfTextCode(code)));
    // With an alignment outside 1..9 the label keeps the justification it already has.
    if (props.Alignment >= 1 && props.Alignment <= 9)
        OleCheck(text->SetState_Justification(HostJustification(props.Alignment)));
    OleCheck(text->SetState_Orientation(QuarterTurns(props)));
}

void TranslateSchText(const TCsText& text, const TCsAssignments& assignments, TSchObjectList& list) {
    const TCsTextCode* code = assignments.FindTextCode(text.TextCodeId);
    if (!code) {
        AddError("Text code \"" + text.TextCodeId + "\" not found");
        return;
    }
    // Works on a copy because the fields have to be replaced before the text is split into lines,
    // and the source text is const.
    TCsText value;
    value.AssignTextProp(text);
    value.Text = SubstituteFields(text.Text);
    std::vector<AnsiString> lines;
    value.GetLines(lines);
    if (lines.size() < 2) {
        ComPtr<ISch_Label> label = NewAs<ISch_Label>(eSchLabel);
        if (!label) return;
        OleCheck(label->SetState_Text(AnsiToWide(value.Text)));
        ApplyTextProps(text, code, label.get());
        list.push_back(label);
        return;
    }
    // One label a line, the last line first (slot 0), each measured at the
    // origin; empty lines keep their slot.
    const int32_t font = FontIdOfTextCode(code);
    std::vector<ComPtr<ISch_Label>> slots;
    int32_t width = 0;
    for (size_t i = lines.size(); i-- > 0;) {
        if (lines[i].empty()) {
            slots.emplace_back();
            continue;
        }
        ComPtr<ISch_Label> label = NewAs<ISch_Label>(eSchLabel);
        if (label) {
            OleCheck(label->SetState_Text(AnsiToWide(lines[i])));
            OleCheck(label->SetState_FontId(font));
            // Every line is measured and placed with justification 0, since the alignment of the
            // whole block is worked out below from its width and height.
            OleCheck(label->SetState_Justification(0));
            OleCheck(label->SetState_Location(TLocation{0, 0}));
            OleCheck(label->GraphicallyInvalidate());
            TCoordRect r{};
            OleCheck(label->GetState_BoundingRectangle(r));
            width = std::max(width, std::abs(r.Right - r.Left));
        }
        slots.push_back(label);
    }
    const int32_t n = static_cast<int32_t>(lines.size());
    const int32_t height = ToHostCoord(code->Height);
    // The gap is the pen width plus a percentage of the height: with height 100000, pen width
    // 10000 and InterLineGap 20 it is 30000.
    const int32_t gap =
        ToHostCoord(code->LineWidth) + static_cast<int32_t>(std::lround(height * assignments.Technology.InterLineGap / 100));
    const TLocation anchor = HostAt(text.Position.X, text.Position.Y);
    int32_t x = anchor.X, y = anchor.Y;
    // The block has n line heights but only n - 1 gaps. This takes the unrotated size, so it must
    // come before the rotation.
    text.AdjustForAlignment(width, n * height + (n - 1) * gap, height, x, y);
    const int32_t turns = QuarterTurns(text);
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i]) continue;
        // With height 100000 and gap 30000, slot 0 sits at y, slot 1 at y + 130000 and slot 2 at y
        // + 260000. An empty line adds no label but still takes up its step.
        OleCheck(slots[i]->SetState_Location(TLocation{x, y + static_cast<int32_t>(i) * (height + gap)}));
        // All labels turn about the common anchor and not about their own locations, which keeps
        // the lines together as one block.
        if (turns) OleCheck(slots[i]->RotateBy90(anchor, turns));
        list.push_back(slots[i]);
    }
}
