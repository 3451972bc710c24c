// The drawn primitives of a Y-ZAN layer: arcs (centre form and three-point
// form), attributes, the point lists of copper pours, lines, keep-out lines
// and texts. Each is read by its container (layer contents, multi-layer
// lists, pattern definitions) and committed after the container has set its
// HostLayer and ContainerHandle.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "OrvelObjects.h"

class TStringList;
class TOrvelTextStyleDef;

enum TOrvelDrawKind : uint8_t {
    okDrawObject = 36,
    okArc = 37,
    okTriplePointArc = 38,
    okAttr = 39,
    okFillPoly = 41,
    okLine = 51,
    okLineKeepOut = 52,
    okPad = 53,
    okText = 65,
    okVia = 66,
};

// (dimension identifier, point index) pairs of "dimensionRef".
using TDimensionRefs = std::vector<std::pair<int32_t, int32_t>>;

// The justification words 0 "UpperLeft" .. 8 "LowerRight"; current when the
// word is none of them.
uint8_t JustificationOfWord(const AnsiString& word, uint8_t current);

// The commits make host objects through the handle entries; these give the
// interface of a handle, or none.
template <class T>
ComPtr<T> HostInterfaceOf(PcbHandle handle);
void* HostInterfaceOfHandle(PcbHandle handle, const GUID& iid);
template <class T>
ComPtr<T> HostInterfaceOf(PcbHandle handle) {
    return ComPtr<T>::attach(static_cast<T*>(HostInterfaceOfHandle(handle, T::IID)));
}

class TOrvelArc : public TOrvelDrawObject {
public:
    explicit TOrvelArc(TOrvelObject* parent);
    void Parse() override;
    void Commit() override;

    TOrvelPoint Centre;
    int32_t Radius = 0;
    double StartAngle = 0;
    double SweepAngle = 0;
    int32_t Width = 0;
    bool Flipped = false;
    ShortString NetName;
    TDimensionRefs DimensionRefs;

protected:
    // Makes the host arc on HostLayer; nothing on the empty layer.
    void MakeHostArc(const TOrvelPoint& centre, int32_t radius, double startAngle, double endAngle);
    // The keywords an arc of either form shares; false for the others.
    bool ParseShared(int32_t token);
};

class TOrvel3PtArc : public TOrvelArc {
public:
    explicit TOrvel3PtArc(TOrvelObject* parent);
    void Parse() override;
    void Commit() override;
    int32_t GetRadius() const;

    std::vector<TOrvelPoint> Points;  // at most three
};

class TOrvelAttr : public TOrvelDrawObject {
public:
    explicit TOrvelAttr(TOrvelObject* parent);
    void Parse() override;
    void Commit() override {}

    // 1..11 for the clearance attributes, 0 for any other name.
    int32_t GetRuleKind() const;
    int32_t GetValueAsCoord() const;
    int32_t GetTextHeight() const;

    ShortString Name;
    ShortString Value;
    TOrvelPoint Position;
    double Rotation = 0;
    bool Flipped = false;
    bool Visible = false;
    uint8_t Justification = 6;
    ShortString TextStyle;
    ShortString ConstraintFormula;
    ShortString ConstraintComment;
    ShortString ConstraintUnits;
};

class TOrvelFillPoly : public TOrvelDrawObject {
public:
    explicit TOrvelFillPoly(TOrvelObject* parent);
    void Parse() override;
    void Commit() override {}

    double Rotation = 0;
    std::vector<TOrvelPoint> Points;
};

// Filled in by their copper pour; they read nothing themselves.
class TOrvelVertex : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override {}
    void Commit() override {}
};

class TOrvelThermal : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override {}
    void Commit() override {}
    TOrvelPoint Start;
    TOrvelPoint End;
};

class TOrvelLine : public TOrvelDrawObject {
public:
    explicit TOrvelLine(TOrvelObject* parent);
    void Parse() override;
    void Commit() override;

    TOrvelPoint Start;
    TOrvelPoint End;
    int32_t Width = 100000;  // 10 mil
    uint8_t EndStyle1 = 0;
    uint8_t EndStyle2 = 0;
    uint8_t LineStyle = 0;
    bool Flipped = false;
    // Every "pt" in order, for a line of more than two: Start is the first,
    // End the last; each segment between two neighbours becomes a track. A
    // line of two points (most of a board's) is its Start and End alone.
    std::vector<TOrvelPoint> Points;
    ShortString NetName;
    TDimensionRefs DimensionRefs;

    TOrvelLine(const TOrvelLine&) = delete;
    TOrvelLine& operator=(const TOrvelLine&) = delete;
    ~TOrvelLine() override;

private:
    // A line of a pattern is committed once for every placement: from its
    // second on, each of its tracks is a copy of a free host track holding
    // the values it was given (on HostLayer), before it is placed.
    int32_t commits_ = 0;
    TV7_Layer templateLayer_{};
    std::vector<PcbHandle> templates_;
};

// A keep-out track. It takes the layer of its container and its own width
// as the other lines do: a keep-out left on whatever layer and width the
// host starts a track with keeps nothing out where it was drawn. On a layer
// that maps to no host layer the host's default layer stays.
class TOrvelLineKeepOut : public TOrvelDrawObject {
public:
    explicit TOrvelLineKeepOut(TOrvelObject* parent);
    void Parse() override;
    void Commit() override;

    TOrvelPoint Start;
    TOrvelPoint End;
    int32_t Width = 100000;  // 10 mil
};

class TOrvelText : public TOrvelDrawObject {
public:
    explicit TOrvelText(TOrvelObject* parent);
    void Parse() override;
    void Commit() override;

    void SplitLines(std::vector<AnsiString>& lines) const;
    TOrvelPoint JustifyOffset() const;
    void MakeTextLine(const AnsiString& line, const TOrvelTextStyleDef& style, const TOrvelPoint& position);

    TOrvelPoint Location;
    ShortString Text;
    ShortString TextStyle;
    double Rotation = 0;
    bool Flipped = false;
    uint8_t Justification = 6;
    int32_t ExtentWidth = 0;
    int32_t ExtentHeight = 0;
};

// A length rounded half to even and held inside the 32-bit coordinates.
inline int32_t RoundToCoord(double v) {
    v = std::nearbyint(v);
    if (v > 2147483647.0) return INT32_MAX;
    if (v < -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Reads a "dimensionRef" pair into the list.
void ReadDimensionRef(TOrvelObject& record, TDimensionRefs& refs);
