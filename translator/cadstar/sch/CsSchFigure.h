// Schematic drawing: the shapes of a schematic figure (open shapes,
// outlines, solids) and the host lines, polygons and texts they become;
// host fonts of text codes and text properties applied to host texts.
#pragma once

#include "CsShape.h"
#include "CsText.h"
#include "SchHostObjects.h"

class TCsAssignments;
class TCsTextCode;
class TCsTextProp;
struct ISch_Label;

enum : uint8_t { cSchShapeOpen = 1, cSchShapeOutline = 2, cSchShapeSolid = 3 };

// A shape of line and arc segments. A hatched shape is an open shape with
// cut-outs (open shapes of their own); both are drawn as open shapes.
class TCsSchShape : public TCsShape {
public:
    uint8_t ShapeKind = 0;
    bool Hatched = false;
    bool Cutout = false;
    TCsList<TCsSchShape> Cutouts;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    // The last point of every segment (an arc's is its end).
    std::vector<std::pair<double, double>> Points() const;
    bool HasArc() const;
};

class TCsSchFigure : public TCsFigure {
public:
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

// The other end of the line of an open shape of the figure that ends at
// (x, y) exactly; false when none does.
bool FindPinLine(const TCsFigure& figure, double x, double y, double& ex, double& ey);
// Open shapes as lines and arcs, outlines as polygons, solids as filled
// polygons (as open shapes when they hold an arc), hatched shapes and their
// cut-outs as open shapes; drawn with the figure's line code; nothing for an
// unknown code.
void TranslateSchFigure(const TCsFigure& figure, const TCsAssignments& assignments, TSchObjectList& list);
// A text as host labels in the font of its code: one for a single line, one
// per line (stacked by the code's height and the inter-line gap) for more;
// nothing (and a message) for an unknown code.
void TranslateSchText(const TCsText& text, const TCsAssignments& assignments, TSchObjectList& list);

int32_t FontIdOfTextCode(const TCsTextCode* code);
// Quarter turns of a text's orientation: 90 gives 1, 180 2, 270 3, others 0.
int32_t QuarterTurns(const TCsTextProp& props);
// Position, font, justification and orientation of the properties on the text.
void ApplyTextProps(const TCsTextProp& props, const TCsTextCode* code, ISch_Label* text);
