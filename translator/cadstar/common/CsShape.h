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
