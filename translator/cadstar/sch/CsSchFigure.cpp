#include "CsSchFigure.h"

#include <cmath>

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
    static const int32_t table[10] = {0, 0, 3, 6, 1, 4, 7, 2, 5, 8};
    return alignment <= 9 ? table[alignment] : 0;
}

void AddPolygon(const std::vector<std::pair<double, double>>& points, const TCsLineCode& code, bool solid,
                TSchObjectList& list) {
    // The last point closes the outline and is not a vertex of its own.
    if (points.size() < 3) return;
    ComPtr<ISch_Polygon> polygon = NewAs<ISch_Polygon>(eSchPolygon);
    if (!polygon) return;
    const int32_t n = static_cast<int32_t>(points.size() - 1);
    OleCheck(polygon->SetState_VerticesCount(n));
    for (int32_t k = 0; k < n; ++k)
        OleCheck(polygon->SetState_Vertex(k + 1, HostAt(points[static_cast<size_t>(k)].first,
                                                        points[static_cast<size_t>(k)].second)));
    OleCheck(polygon->SetState_LineWidth(code.SchLineWidth()));
    OleCheck(polygon->SetState_IsSolid(solid));
    list.push_back(polygon);
}

}  // namespace

int TCsSchShape::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "PT") {
        auto segment = std::make_unique<TCsLineSegment>();
        if (!segment->ParseNode(&child)) return 0;
        Segments.push_back(std::move(segment));
        return 1;
    }
    if (keyword == "CWARC" || keyword == "ACWARC" || keyword == "CWSEMI" || keyword == "ACWSEMI") {
        // The arc's last point is where it ends.
        TNode* end = nullptr;
        for (const auto& c : child.Children)
            if (c->Name == "PT") end = c.get();
        auto segment = std::make_unique<TCsLineSegment>();
        if (!end || !segment->ParseNode(end)) return 0;
        Segments.push_back(std::move(segment));
        return 1;
    }
    return 0;
}

std::vector<std::pair<double, double>> TCsSchShape::Points() const {
    std::vector<std::pair<double, double>> points;
    for (const auto& s : Segments) {
        double x = 0, y = 0;
        s->LastPoint(x, y);
        points.emplace_back(x, y);
    }
    return points;
}

int TCsSchFigure::HandleChild(const AnsiString& keyword, TNode& child) {
    uint8_t kind = 0;
    if (keyword == "OPENSHAPE") kind = cSchShapeOpen;
    else if (keyword == "OUTLINE") kind = cSchShapeOutline;
    else if (keyword == "SOLID") kind = cSchShapeSolid;
    else return 0;
    auto shape = std::make_unique<TCsSchShape>();
    shape->ShapeKind = kind;
    if (!shape->ParseNode(&child)) return 0;
    Shapes.push_back(std::move(shape));
    return 1;
}

bool FindPinLine(const TCsFigure& figure, double x, double y, double& ex, double& ey) {
    for (const auto& s : figure.Shapes) {
        const auto* shape = dynamic_cast<const TCsSchShape*>(s.get());
        if (!shape || shape->ShapeKind != cSchShapeOpen) continue;
        const auto points = shape->Points();
        for (size_t i = 0; i + 1 < points.size(); ++i) {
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

void TranslateSchFigure(const TCsFigure& figure, const TCsAssignments& assignments, TSchObjectList& list) {
    const TCsLineCode* code = figure.GetLineCode(assignments);
    if (!code) return;
    for (const auto& s : figure.Shapes) {
        const auto* shape = dynamic_cast<const TCsSchShape*>(s.get());
        if (!shape) continue;
        const auto points = shape->Points();
        if (shape->ShapeKind == cSchShapeOpen) {
            for (size_t i = 1; i < points.size(); ++i) {
                ComPtr<ISch_Line> line = NewAs<ISch_Line>(eSchLine);
                if (!line) continue;
                OleCheck(line->SetState_Corner(HostAt(points[i - 1].first, points[i - 1].second)));
                OleCheck(line->SetState_Location(HostAt(points[i].first, points[i].second)));
                OleCheck(line->SetState_LineWidth(code->SchLineWidth()));
                OleCheck(line->SetState_LineStyle(code->SchLineStyle()));
                list.push_back(line);
            }
        } else {
            AddPolygon(points, *code, shape->ShapeKind == cSchShapeSolid, list);
        }
    }
}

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
    const int32_t size = static_cast<int32_t>(std::lround(ArchiveUnitsToMils(code->Height) * 0.166));
    OleCheck(fonts->GetFontID(size, 0, false, code->Font.Italic, code->Font.Bold, false, AnsiToWide(name), id));
    return id;
}

int32_t QuarterTurns(const TCsTextProp& props) {
    const double a = std::nearbyint(ArchiveAngleToDegrees(props.Orientation));
    if (a == 90) return 1;
    if (a == 180) return 2;
    if (a == 270) return 3;
    return 0;
}

void ApplyTextProps(const TCsTextProp& props, const TCsTextCode* code, ISch_Label* text) {
    OleCheck(text->SetState_Location(HostAt(props.Position.X, props.Position.Y)));
    OleCheck(text->SetState_FontId(FontIdOfTextCode(code)));
    if (props.Alignment >= 1 && props.Alignment <= 9)
        OleCheck(text->SetState_Justification(HostJustification(props.Alignment)));
    OleCheck(text->SetState_Orientation(QuarterTurns(props)));
}

void TranslateSchText(const TCsText& text, const TCsAssignments& assignments, TSchObjectList& list) {
    const TCsTextCode* code = assignments.FindTextCode(text.TextCodeId);
    if (!code) {
        AddMessage("Text " + text.Id + " has an unknown text code " + text.TextCodeId + ": it is not imported");
        return;
    }
    ComPtr<ISch_Label> label = NewAs<ISch_Label>(eSchLabel);
    if (!label) return;
    OleCheck(label->SetState_Text(AnsiToWide(SubstituteFields(text.Text))));
    ApplyTextProps(text, code, label.get());
    list.push_back(label);
}
