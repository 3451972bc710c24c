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
// views, details and tables: read, kept with their points, nothing built.
class TOrvelInertDraw : public TOrvelDrawObject {
public:
    TOrvelInertDraw(TOrvelObject* parent, int32_t keyword) : TOrvelDrawObject(parent), Keyword(keyword) {}
    void Parse() override;
    void Commit() override {}
    int32_t Keyword;
    std::vector<TOrvelPoint> Points;
};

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
