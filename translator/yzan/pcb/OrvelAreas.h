// Area objects of a Y-ZAN design: filled polygons ("pcbPoly"), polygon
// cut-outs and keep-outs, split planes ("plane", "planeObj"), and the board
// outline and board cut-outs drawn as polygons of straight and arced edges.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "OrvelDrawObjects.h"

struct IPCB_Region;
struct TPolySegment;

enum TOrvelAreaKind : uint8_t {
    okPlane = 56,
    okFillets = 57,
    okPcbPoly = 58,
    okPolyCutOut = 59,
    okPolyKeepOut = 60,
    okPolyPoint = 92,
    okEnhancedPolygon = 93,
    okBoardCutout = 94,
};

// The rounded corners of a polygon: read and kept with it, they do not
// reach the board (the host rounds no polygon corners of its own).
class TOrvelFillets : public TOrvelObject {
public:
    explicit TOrvelFillets(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okFillets; }
    void Parse() override;

    struct TFillet {
        TOrvelPoint Point;
        int32_t Radius = 0;
    };
    int32_t ChordHeight = 0;
    std::vector<TFillet> Fillets;
};

class TOrvelPcbPoly : public TOrvelDrawObject {
public:
    explicit TOrvelPcbPoly(TOrvelObject* parent);
    void Parse() override;
    void Commit() override;

    ComPtr<IPCB_Region> MakeRegion() const;
    std::vector<AnsiString> FindTieNets() const;
    int32_t MinX() const;
    int32_t MinY() const;
    int32_t MaxX() const;
    int32_t MaxY() const;

    std::vector<TOrvelPoint> Points;
    bool Flipped = false;
    ShortString NetName;
    bool CopperTie = false;
    ShortString TieNetValue;
    std::unique_ptr<TOrvelFillets> Fillets;  // a later group replaces the earlier

protected:
    // The region of the polygon's outline, in the container; region kind
    // 0 copper, 1 polygon cut-out.
    void CommitRegion(int32_t regionKind, bool keepout);
    bool InPatternDefinition() const;
};

class TOrvelPolyCutOut : public TOrvelPcbPoly {
public:
    explicit TOrvelPolyCutOut(TOrvelObject* parent) : TOrvelPcbPoly(parent) { Kind = okPolyCutOut; }
    void Commit() override { CommitRegion(1, false); }
};

class TOrvelPolyKeepOut : public TOrvelPcbPoly {
public:
    explicit TOrvelPolyKeepOut(TOrvelObject* parent) : TOrvelPcbPoly(parent) { Kind = okPolyKeepOut; }
    void Commit() override { CommitRegion(0, true); }
};

// A split plane drawn on its layer: the outline, and a track of the plane's
// width along each edge.
class TOrvelPlane : public TOrvelDrawObject {
public:
    explicit TOrvelPlane(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = okPlane; }
    void Parse() override;
    void Commit() override;

    int32_t Width = 0;
    std::vector<TOrvelPoint> Points;
    ShortString NetName;
};

class TOrvelPolyPoint : public TOrvelObject {
public:
    explicit TOrvelPolyPoint(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okPolyPoint; }
    void Parse() override;

    TOrvelPoint Point;
    double Sweep = 0;  // tenths of a degree; 0 for a straight edge
};

struct TOrvelChordArc {
    TOrvelPoint Centre;
    int32_t Radius = 0;
    double StartAngle = 0;
    double EndAngle = 0;
};

class TOrvelEnhancedPolygon : public TOrvelObject {
public:
    explicit TOrvelEnhancedPolygon(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okEnhancedPolygon; }
    void Parse() override;

    ComPtr<IPCB_Region> MakeRegion() const;
    // One host track or arc per edge, on no particular layer.
    void MakeOutlinePrimitives(std::vector<PcbHandle>& list) const;
    // The n edges, then a straight closing segment at the first point.
    void WriteOutline(const std::function<void(int32_t)>& setCount,
                      const std::function<void(int32_t, const TPolySegment&)>& setSegment) const;
    static TOrvelChordArc ArcFromChord(const TOrvelPoint& p, const TOrvelPoint& q, double sweep);

    std::vector<std::unique_ptr<TOrvelPolyPoint>> Points;

private:
    TPolySegment SegmentAt(size_t i) const;
};

class TOrvelBoardCutoutObj : public TOrvelDrawObject {
public:
    explicit TOrvelBoardCutoutObj(TOrvelObject* parent, uint8_t kind = okBoardCutout);
    void Parse() override;
    void Commit() override;

    int32_t Width = 0;
    std::unique_ptr<TOrvelEnhancedPolygon> Polygon;
};

class TOrvelBoardOutlineObj : public TOrvelBoardCutoutObj {
public:
    explicit TOrvelBoardOutlineObj(TOrvelObject* parent) : TOrvelBoardCutoutObj(parent, okBoardOutline) {}
    void Commit() override;
};
