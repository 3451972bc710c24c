// The records that become host objects of their own: attribute labels,
// texts, arcs, circles, boxes and poly lines.
#include "DxDesignerImporterOption.h"
#include "DxObject.h"
#include "DxTranslateUtils.h"
#include "ViewDrawIniFile.h"

namespace {

constexpr uint8_t kFillHollow = 10;
constexpr uint8_t kFillSolid = 12;

}  // namespace

// Name REF and value U1 give "REF=U1" with both shown, and "U1" with the value alone. The "=" is
// left out when there is no name in front of it.
bool TDxAttribute::Translate(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) {
    AnsiString text;
    if (ShowName) text = Name;
    if (ShowValue) {
        if (!text.empty()) text += "=";
        text += Value;
    }
    // Nothing to show is a success, not a failure: TranslateToDocument logs a record that returns
    // false as left out.
    if (text.empty()) return true;
    ComPtr<ISch_Label> label = NewSchObject<ISch_Label>(eSchLabel);
    if (!label) return true;
    SetupSchLabel(label.get(), text, Position, Size, Rotation, Origin, ini);
    hostObjects.push_back(label.as<ISch_BasicContainer>());
    return true;
}

bool TDxText::Translate(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) {
    ComPtr<ISch_Label> label = NewSchObject<ISch_Label>(eSchLabel);
    if (!label) return false;
    SetupSchLabel(label.get(), Text, Position, Size, Rotation, Origin, ini);
    hostObjects.push_back(label.as<ISch_BasicContainer>());
    return true;
}

bool TDxArc::Translate(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) {
    // Refused before a host object is made, so there is nothing to destroy; the sheet logs the arc
    // as left out.
    if (Radius == 0) return false;
    ComPtr<ISch_Arc> arc = NewSchObject<ISch_Arc>(eSchArc);
    if (!arc) return false;
    OleCheck(arc->SetState_Location(ini.ToCoordPoint(Centre)));
    OleCheck(arc->SetState_Radius(ini.ToCoord(Radius)));
    OleCheck(arc->SetState_StartAngle(StartAngle));
    OleCheck(arc->SetState_EndAngle(EndAngle));
    hostObjects.push_back(arc.as<ISch_BasicContainer>());
    return true;
}

bool TDxCircle::Translate(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) {
    ComPtr<ISch_Arc> arc = NewSchObject<ISch_Arc>(eSchArc);
    if (!arc) return false;
    OleCheck(arc->SetState_Location(ini.ToCoordPoint(Centre)));
    OleCheck(arc->SetState_Radius(ini.ToCoord(Radius)));
    // A circle becomes an arc whose start and end angle are the same.
    OleCheck(arc->SetState_StartAngle(0));
    OleCheck(arc->SetState_EndAngle(0));
    OleCheck(arc->SetState_LineWidth(1));
    hostObjects.push_back(arc.as<ISch_BasicContainer>());
    return true;
}

bool TDxBox::Translate(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) {
    ComPtr<ISch_Polygon> polygon = NewSchObject<ISch_Polygon>(eSchPolygon);
    if (!polygon) return false;
    OleCheck(polygon->SetState_VerticesCount(4));
    // The corners go round the box so that its edges do not cross: (0, 0) and (10, 5) give (0, 0),
    // (10, 0), (10, 5), (0, 5). The host numbers vertices from 1, hence the i + 1 below.
    const TPoint2D corners[4] = {{First.X, First.Y}, {Second.X, First.Y}, {Second.X, Second.Y}, {First.X, Second.Y}};
    for (int32_t i = 0; i < 4; ++i) OleCheck(polygon->SetState_Vertex(i + 1, ini.ToCoordPoint(corners[i])));
    OleCheck(polygon->SetState_LineWidth(1));
    // The first style decides, and a box without styles is hollow. Without an option, a gridded or
    // hatched box stays hollow too.
    const uint8_t fill = Styles.empty() ? kFillHollow : Styles.front()->FillCode;
    bool solid = fill == kFillSolid;
    // Gridded and hatched fills follow the option.
    if (fill != kFillHollow && fill != kFillSolid) solid = ini.Option && ini.Option->BoxFillConversion == dxBoxSolid;
    OleCheck(polygon->SetState_IsSolid(solid));
    int32_t colour = 0;
    OleCheck(polygon->GetState_AreaColor(colour));
    OleCheck(polygon->SetState_AreaColor(colour));
    hostObjects.push_back(polygon.as<ISch_BasicContainer>());
    return true;
}

bool TDxPolyLine::Translate(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) {
    // A single point has no segment to draw, which is no failure.
    if (Points.size() < 2) return true;
    // Neighbouring points make one line, so 4 points give 3 lines. If a line cannot be made, the
    // earlier ones stay in the list, and TranslateToDocument destroys them.
    for (size_t i = 0; i + 1 < Points.size(); ++i) {
        ComPtr<ISch_Line> line = NewSchObject<ISch_Line>(eSchLine);
        if (!line) return false;
        OleCheck(line->SetState_Corner(ini.ToCoordPoint(Points[i])));
        OleCheck(line->SetState_Location(ini.ToCoordPoint(Points[i + 1])));
        OleCheck(line->SetState_LineWidth(1));
        OleCheck(line->SetState_LineStyle(0));
        hostObjects.push_back(line.as<ISch_BasicContainer>());
    }
    return true;
}
