// The draw objects of a Y-ZAN file (arcs, lines, pads, vias, texts and the
// attributes that set component texts), the factory that makes them from
// their keywords, and the objects that are read but build nothing.
#pragma once

#include <string>
#include <vector>

#include "OrvelLibrary.h"

namespace barbican {

// Makes, reads and keeps the draw object of keyword token; false when the
// token opens no draw object. planeObj only inside a layer's contents.
bool ReadDrawObject(TOrvelObject& owner, int32_t token, TOrvelObjectList& list, bool inLayerContents);

class TOrvelArc : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override;
    void Commit() override;
    TOrvelPoint Centre;
    int32_t Radius = 0;
    double StartAngle = 0.0, SweepAngle = 0.0;
    int32_t Width = 0;
    bool IsFlipped = false;
    std::string NetName;
};

class TOrvelLine : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override;
    void Commit() override;
    TOrvelPoint Start;
    uint8_t StartStyle = 0;
    TOrvelPoint End;
    uint8_t EndStyle = 0;
    int32_t Width = 100000;  // 10 mil
    uint8_t LineStyle = 0;
    bool IsFlipped = false;
    std::string NetName;
};

class TOrvelVia : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override;
    void Commit() override;
    std::string StyleName;
    TOrvelPoint Location;
    double Rotation = 0.0;
    bool IsFlipped = false;
    std::string NetName;
};

class TOrvelPad : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override;
    void Commit() override;
    std::string PadNum, StyleName;
    TOrvelPoint Location;
    double Rotation = 0.0;
    bool IsFlipped = false;
    std::string NetName;
};

class TOrvelText : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override;
    void Commit() override;
    TOrvelPoint Location;
    std::string Content;
    std::string StyleName;
    double Rotation = 0.0;
    bool IsFlipped = false;
    uint8_t Justify = 6;
    TOrvelPoint Extent;

private:
    void CommitLine();
};

class TOrvelAttr : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override;
    void Commit() override;
    std::string Name, Value;
    TOrvelPoint Location;
    double Rotation = 0.0;
    bool IsFlipped = false;
    bool IsVisible = true;
    uint8_t Justify = 6;
    std::string StyleName, ConstraintFormula, ConstraintComment, ConstraintUnits;
};

// Line keep-outs, from-tos, glue, pick, reference and info points, design
// views, details and tables: read and kept, nothing built.
class TOrvelLineKeepOut : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override;
    void Commit() override {}
    TOrvelPoint Start, End;
};

class TOrvelFromTo : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override;
    void Commit() override {}
    std::string NetName;
    std::vector<TOrvelPoint> Points;
};

// Glue and pick points read alike.
class TOrvelMarkPoint : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override;
    void Commit() override {}
    TOrvelPoint Location;
    bool IsFlipped = false, IsVisible = true;
};
class TOrvelGluePoint : public TOrvelMarkPoint {
public:
    using TOrvelMarkPoint::TOrvelMarkPoint;
};
class TOrvelPickPoint : public TOrvelMarkPoint {
public:
    using TOrvelMarkPoint::TOrvelMarkPoint;
};

class TOrvelRefPoint : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override;
    void Commit() override {}
    TOrvelPoint Location;
};

class TOrvelInfoPoint : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override;
    void Commit() override {}
    TOrvelPoint Location;
    int32_t Clearance = 0;
    std::string Description, RuleCategory, RuleType;
    int32_t ViolationNumber = 0, Severity = 0;
    uint8_t ViolationType = 2;  // 0 error, 1 warning, 2 ignored, 3 overridden
};

// Reads its two corners only: the design view's loop counts its closing
// bracket.
class TOrvelDesignViewRegion : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override;
    void Commit() override {}
    TOrvelPoint First, Second;
};

class TOrvelDesignView : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override;
    void Commit() override {}
    TOrvelPoint Location;
    double ScaleFactor = 0.0;
    bool IsMirrored = false;
    std::vector<int32_t> Layers;
    std::unique_ptr<TOrvelDesignViewRegion> Region;
    std::string Title, Subtitle, TextStyle;
};

class TOrvelDetail : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override;
    void Commit() override {}
    std::string FileName, Title, Subtitle, TextStyle;
    TOrvelPoint Location, Extent;
};

class TOrvelTable : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override;
    void Commit() override {}
    TOrvelPoint Location, Extent;
    int32_t Width = 0;
    double Rotation = 0.0;
    std::string Title, TextStyle;
    uint8_t TableType = 0;  // 0 note, 1 revision note, 2 drill, 3 spare gate, 4 power, 5 net index
    uint8_t TableInfo = 2;  // 0 drill, 1 power, 2 note
};

// Reads the next token as a value unless the group ends (or a group opens)
// there: the readers of a fixed number of values stop at a short group.
bool ValueFollows(const TOrvelObject& object);

// The attribute's value as a host coordinate, in its constraint units
// ("mil", "inch", else millimetres).
int32_t GetValueAsCoord(const TOrvelAttr& attribute);

enum TJustifyVariant { jvText, jvDesignator };
// Moves a written host text so that its reference point is the one the
// justification names (the host places texts by their lower-left corner).
void JustifyText(TPcbText& text, uint8_t justification, bool mirrored, TJustifyVariant variant);

// A text style's font, when the library has the style and it has one.
const TOrvelFont* FindFont(const TOrvelObject& object, const std::string& style);

}  // namespace barbican
