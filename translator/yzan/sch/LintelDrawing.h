// The drawing objects of sheets, title sheets and symbol definitions: arcs,
// lines, polygons, IEEE symbols, free texts, buses, bus entries and
// junctions, and the text styles whose fonts the texts take.
//
// Every drawing object builds into its host container: a new host object
// takes the current part and display mode when that container is a
// component, and is then added to it. Points are host units already; the
// offset each build subtracts is the owner's OriginX/OriginY.
#pragma once

#include <map>

#include "LintelAttr.h"
#include "LintelObjects.h"

namespace lintel {

// A new free host object of the factory kind, nil when the server makes none.
ComPtr<ISch_BasicContainer> NewSchObject(int32_t kind, int32_t creationMode = 0);
template <class T>
ComPtr<T> NewSchObjectAs(int32_t kind, int32_t creationMode = 0) {
    ComPtr<ISch_BasicContainer> object = NewSchObject(kind, creationMode);
    return object ? object.as<T>() : nullptr;
}

// Quarter turns of an angle in degrees (halves to even), reduced to 0..3.
int32_t QuarterTurnsOf(double degrees);
// Degrees in [0, 360) of the direction from a to b (0 for equal points).
double DirectionDegrees(TLocation from, TLocation to);
// Text split at CR LF; a last piece only when it is not empty.
std::vector<AnsiString> SplitTextLines(const AnsiString& text);

class TOrvelDrawObject : public TOrvelObject {
public:
    explicit TOrvelDrawObject(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 34; }

protected:
    TLocation Corrected(TLocation p) const { return TLocation{p.X - OriginX, p.Y - OriginY}; }
    // Owner part and display mode from a component container, then added.
    void Finish(ISch_GraphicalObject* object) const;
};

class TOrvelArc : public TOrvelDrawObject {
public:
    explicit TOrvelArc(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = 35; }
    void Load() override;
    void Build() override;
    TLocation Center;
    int32_t Radius = 0;
    double StartAngle = 0;
    double SweepAngle = 0;
    int32_t Width = 100000;
    bool IsFlipped = false;
    AnsiString NetNameRef;
};

class TOrvel3PtArc : public TOrvelDrawObject {
public:
    explicit TOrvel3PtArc(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = 36; }
    void Load() override;
    void Build() override;
    TLocation Point1, Point2, Point3;
    int32_t Width = 100000;
    bool IsFlipped = false;
    AnsiString NetNameRef;
};

class TOrvelLine : public TOrvelDrawObject {
public:
    explicit TOrvelLine(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = 47; }
    void Load() override;
    void Build() override;
    bool LineEnds(TLocation& a, TLocation& b) const override {
        a = Corrected(Point1);
        b = Corrected(Point2);
        return true;
    }
    bool HasPoint1 = false;
    TLocation Point1;
    uint8_t EndStyle1 = 0;
    TLocation Point2;
    uint8_t EndStyle2 = 0;
    int32_t Width = 100000;
    uint8_t Style = 0;  // 0 solid, 1 dotted, 2 dashed
    bool IsFlipped = false;
    AnsiString NetNameRef;
};

class TOrvelPoly : public TOrvelDrawObject {
public:
    explicit TOrvelPoly(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = 69; }
    void Load() override;
    void Build() override;
    std::vector<TLocation> Points;
    bool IsFlipped = false;
    AnsiString NetNameRef;
    bool IsCopperTie = false;
    AnsiString TieNetValue;
};

class TOrvelIeeeSymbol : public TOrvelDrawObject {
public:
    explicit TOrvelIeeeSymbol(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = 65; }
    void Load() override;
    void Build() override;
    // One segment of the grid drawing (10 grid units are Height).
    void DrawSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    AnsiString Name;
    TLocation Location;
    int32_t Height = 0;
    double Rotation = 0;
    bool IsFlipped = false;
};

// Read and dropped: tables, info points, reference points, cross references.
class TOrvelSkippedObject : public TOrvelDrawObject {
public:
    TOrvelSkippedObject(TOrvelObject* parent, uint8_t kind) : TOrvelDrawObject(parent) { Kind = kind; }
    void Load() override;
};

class TOrvelText : public TOrvelDrawObject {
public:
    explicit TOrvelText(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = 61; }
    void Load() override;
    void Build() override;
    void BuildSingleLine();
    void BuildMultiLine();
    // Lines and multi-line switch from Text (done by Load).
    void SplitLines();
    TLocation Location;
    AnsiString Text;
    AnsiString TextStyleRef = "(Default)";
    double Rotation = 0;
    bool IsFlipped = false;
    uint8_t Justify = 6;
    TLocation Extent;
    bool IsMultiLine = false;
    std::vector<AnsiString> Lines;
};

class TOrvelBus : public TOrvelDrawObject {
public:
    explicit TOrvelBus(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = 63; }
    void Load() override;
    void Build() override;
    AnsiString Name;
    std::vector<TLocation> Points;
    bool DispName = false;
    std::unique_ptr<TOrvelText> NameText;
};

class TOrvelBusEntry : public TOrvelDrawObject {
public:
    explicit TOrvelBusEntry(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = 64; }
    void Load() override;
    AnsiString BusNameRef;
    TLocation Location;
    uint8_t Orient = 1;  // 0 up, 1 left, 2 down, 3 right
};

class TOrvelJunction : public TOrvelDrawObject {
public:
    explicit TOrvelJunction(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = 66; }
    void Load() override;
    void Build() override;
    TLocation Location;
    AnsiString NetNameRef;
};

// ---------------------------------------------------------------------------
// Text styles

class TOrvelFont : public TOrvelObject {
public:
    explicit TOrvelFont(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 3; }
    void Load() override;
    bool TrueType = false;
    uint8_t Family = 0;
    AnsiString Face;
    int32_t Height = 0;
    int32_t StrokeWidth = 0;
    int32_t Weight = 0;
    bool Italic = false;
    int32_t CharSet = 0;
    int32_t Size = 0;  // points
    bool Bold = false;
};

// Point size of a font height: x = height * 72 / 1000, rounded (halves to
// even) for a TrueType font, rounded up for a stroke font.
int32_t FontPointSize(int32_t height, bool trueType);

class TOrvelTextStyleDef : public TOrvelObject {
public:
    explicit TOrvelTextStyleDef(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 4; }
    void Load() override;
    AnsiString Name;
    std::unique_ptr<TOrvelFont> Font;
    bool AllowTrueType = true;
    bool DisplayTrueType = true;
};

// The host font of a text style of the current library; 0 when the style is
// not there (the host's default font stays).
int32_t TextStyleFont(const TOrvelObject& object, const AnsiString& styleName);

// A host label of text at a location, turned by the upright rule of the
// justification, quarter turns and flip, with the style's font.
ComPtr<ISch_Label> MakeOrientedLabel(int32_t kind, const AnsiString& text, TLocation at, int32_t justify,
                                     double rotation, bool flipped, int32_t font);

// Makes the drawing object of a keyword that sheets, title sheets and symbol
// definitions share; nil for another keyword.
std::unique_ptr<TOrvelObject> CreateDrawObject(int32_t token, TOrvelObject* owner);

}  // namespace lintel
