/*
 * Holds the drawn items common to both archive types and passes scaling down from figure to shape
 * to segment to point. Translate takes the same way but is empty here for shapes and segments, so
 * host objects come only from derived classes. Segments store no start point: the caller has to
 * carry the previous segment's last point along, as ArcGeometry expects in (sx, sy).
 */
#include "CsShape.h"

#include <cmath>

#include "AsciiReader.h"

void TCsShapeSegment::Translate(TCsHostObjectList&, const TCsLineCode*, void*) {}

void TCsShapeSegment::LastPoint(double& x, double& y) const {
    x = y = 0;
    if (!Points.empty()) Points.back()->GetPoint(x, y);
}

void TCsShapeSegment::ScaleAbout(const TCsPoint& centre, double factor) {
    for (auto& p : Points) p->ScaleAbout(centre, factor);
}

void TCsShape::Translate(TCsHostObjectList&, const TCsLineCode*) {}

TCsShapeSegment* TCsShape::Segment(int index) const {
    if (index < 0 || index >= SegmentCount()) return nullptr;
    return Segments[static_cast<size_t>(index)].get();
}

void TCsShape::ScaleAbout(const TCsPoint& centre, double factor) {
    for (auto& s : Segments) s->ScaleAbout(centre, factor);
}

bool TCsFigure::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    // Only the id is required; a missing line code or layer is left as an empty string.
    if (Id.empty()) return false;
    LineCodeId = t.NextToken();
    LayerId = t.NextToken();
    return true;
}

const TCsLineCode* TCsFigure::GetLineCode(const TCsAssignments& assignments) const {
    return assignments.CodeDefs ? assignments.CodeDefs->FindLineCode(LineCodeId) : nullptr;
}

void TCsFigure::Translate(TCsHostObjectList& list, const TCsAssignments& assignments) {
    const TCsLineCode* code = GetLineCode(assignments);
    // Without a code table or a matching line code the whole figure is skipped.
    if (!code) return;
    for (auto& s : Shapes) s->Translate(list, code);
}

void TCsFigure::ScaleAbout(const TCsPoint& centre, double factor) {
    for (auto& s : Shapes) s->ScaleAbout(centre, factor);
}

bool TCsLineSegment::ParseNode(TNode* node) {
    auto point = std::make_unique<TCsPoint>();
    if (!point->ParseNode(node)) return false;
    AddPoint(std::move(point));
    return true;
}

bool TCsLineSegment::ReadFrom(TAsciiReader& reader) {
    auto point = std::make_unique<TCsPoint>();
    if (!point->ReadFrom(reader)) return false;
    AddPoint(std::move(point));
    return true;
}

int TCsArc::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword != "PT") return 0;
    auto point = std::make_unique<TCsPoint>();
    if (!point->ParseNode(&child)) return 0;
    // Record order matters: ArcGeometry takes the first point as the centre and the last as the
    // end.
    AddPoint(std::move(point));
    return 1;
}

namespace {
double DirectionDegrees(double dx, double dy) {
    if (dx == 0 && dy == 0) return 0;
    double a = std::atan2(dy, dx) * 180.0 / M_PI;
    if (a < 0) a += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which has to become 0 to stay in
    // range.
    if (a >= 360.0) a -= 360.0;
    return a;
}
}  // namespace

bool TCsArc::ArcGeometry(double sx, double sy, double& cx, double& cy, double& radius, double& startAngle,
                         double& endAngle) const {
    const size_t wanted = IsSemicircle ? 1 : 2;
    if (Points.size() != wanted) return false;
    const TCsPoint& end = *Points.back();
    double ax = sx, ay = sy, bx = end.X, by = end.Y;
    // Swapping the ends turns a clockwise arc into the same curve drawn counter-clockwise. A
    // clockwise semicircle from (0, 0) to (10, 0) gets centre (5, 0), radius 5, start angle 0 and
    // end angle 180.
    if (!Anticlockwise) std::swap(ax, bx), std::swap(ay, by);
    if (IsSemicircle) {
        cx = (ax + bx) / 2;
        cy = (ay + by) / 2;
    } else {
        cx = Points.front()->X;
        cy = Points.front()->Y;
    }
    startAngle = DirectionDegrees(ax - cx, ay - cy);
    endAngle = DirectionDegrees(bx - cx, by - cy);
    radius = std::hypot(bx - cx, by - cy);
    return true;
}
