// Drawn PCB geometry: the PCB segments, shapes and figures (FIGURE, and the
// figure-like COMPCOPPER and COPPER records) and the host tracks, arcs,
// regions and outlines they become.
#pragma once

#include "CsShape.h"
#include "PcbTranslateUtils.h"

class TCsPcbLineSegment : public TCsLineSegment {};
class TCsPcbArc : public TCsArc {};

enum : uint8_t { cShapeOpen = 1, cShapeOutline = 2, cShapeSolid = 3, cShapeCutout = 4 };

class TCsPcbShape : public TCsShape {
public:
    uint8_t ShapeKind = 0;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    bool ReadFrom(TAsciiReader& reader) override;
    // Open shapes and outlines as tracks and arcs, solids as a region;
    // cut-outs give nothing.
    void Translate(TCsHostObjectList& list, const TCsLineCode* lineCode) override;
    void TranslateAsTracks(TCsHandleList& list, const TCsLineCode* lineCode) const;
    void TranslateAsRegion(TCsHandleList& list) const;
    // The host outline record of the edge from segment i to segment j.
    bool EdgeRecord(int i, int j, TPolySegment& record) const;
};

class TCsPcbFigure : public TCsFigure {
public:
    TV7_Layer DefaultLayer = NoLayer;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    bool ReadFrom(TAsciiReader& reader) override;
    void SetDefaultLayer(TV7_Layer layer) { DefaultLayer = layer; }
    // On the figure's own layer (else its default layer); nothing on a
    // layer that maps to no host layer.
    void Translate(TCsHostObjectList& list, const TCsAssignments& assignments) override;
    void TranslateOnLayer(TCsHandleList& list, const TCsAssignments& assignments, TV7_Layer layer);
};

// A COMPCOPPER record of a footprint: a figure drawn with a copper code.
class TCsCompCopper : public TCsPcbFigure {
public:
    int32_t AssociatedPin = 0;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    const TCsLineCode* GetLineCode(const TCsAssignments& assignments) const override;
};

// The closed outline of the shape written into a polygon, board outline or
// split plane; false (nothing written) for fewer than three segments.
bool WritePolygonOutline(const TCsPcbShape& shape, IPCB_Polygon* polygon);
bool WritePolygonOutline(const TCsPcbShape& shape, IPCB_BoardOutline* outline);
bool WriteSplitPlaneOutline(const TCsPcbShape& shape, IPCB_SplitPlane* plane);
bool WriteRoomOutline(const TCsPcbShape& shape, IPCB_RoomRule* room);

// An archive arc drawn from (sx, sy) as a host arc of the given width, added
// to list; the arc, or nothing when it has a wrong number of points (said
// with the skipped text) or the host made none.
ComPtr<IPCB_Arc> AddArchiveArc(double sx, double sy, const TCsArc& arc, int32_t width, const char* skipped,
                               TCsHandleList& list);
