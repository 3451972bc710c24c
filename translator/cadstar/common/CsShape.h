// Drawn items shared by PCB and schematic archives: a figure has a line code,
// a layer and shapes; a shape is a list of segments; a segment a list of
// points. The PCB and schematic record classes derive the concrete segments
// and shapes and read the shape keywords.
#pragma once

#include "CsCodeDefs.h"

// Host objects made by a translation, as the host's object references.
using TCsHostObjectList = std::vector<void*>;

class TCsShapeSegment : public TCsObject {
public:
    TCsList<TCsPoint> Points;
    uint8_t SegmentKind = 0;
    virtual void Translate(TCsHostObjectList& list, const TCsLineCode* lineCode, void* context);  // 7
    void AddPoint(std::unique_ptr<TCsPoint> point) { Points.push_back(std::move(point)); }
    void LastPoint(double& x, double& y) const;
    void ScaleAbout(const TCsPoint& centre, double factor);
};

// A vertex: the edge from the previous segment's last point to this point.
class TCsLineSegment : public TCsShapeSegment {
public:
    TCsLineSegment() { SegmentKind = 0; }
    // The record itself is the point (a PT record).
    bool ParseNode(TNode* node) override;
    bool ReadFrom(TAsciiReader& reader) override;
};

// A semicircle (one point: its end) or an arc (two points: centre, then end)
// from the previous segment's last point.
class TCsArc : public TCsShapeSegment {
public:
    bool IsSemicircle = false;
    bool Anticlockwise = false;
    TCsArc() { SegmentKind = 1; }
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    // The arc as the host draws arcs, counter-clockwise from start to end
    // (degrees, 0 <= angle < 360) about (cx, cy), from the start point
    // (sx, sy). False when the record has the wrong number of points.
    bool ArcGeometry(double sx, double sy, double& cx, double& cy, double& radius, double& startAngle,
                     double& endAngle) const;
};

class TCsShape : public TCsObject {
public:
    TCsList<TCsShapeSegment> Segments;
    virtual void Translate(TCsHostObjectList& list, const TCsLineCode* lineCode);  // 7
    int SegmentCount() const { return static_cast<int>(Segments.size()); }
    TCsShapeSegment* Segment(int index) const;
    void ScaleAbout(const TCsPoint& centre, double factor);
};

class TCsAssignments;

class TCsFigure : public TCsObject {
public:
    AnsiString Id;
    AnsiString LineCodeId;
    AnsiString LayerId;
    TCsList<TCsShape> Shapes;
    bool ParseTokens(TStringTokenizer& tokens) override;
    virtual const TCsLineCode* GetLineCode(const TCsAssignments& assignments) const;           // 7
    virtual void Translate(TCsHostObjectList& list, const TCsAssignments& assignments);        // 8
    void ScaleAbout(const TCsPoint& centre, double factor);
};
