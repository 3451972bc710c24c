#include "CsShape.h"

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
    if (!code) return;
    for (auto& s : Shapes) s->Translate(list, code);
}

void TCsFigure::ScaleAbout(const TCsPoint& centre, double factor) {
    for (auto& s : Shapes) s->ScaleAbout(centre, factor);
}
