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

// A shape of points: an arc contributes its end point only.
class TCsSchShape : public TCsShape {
public:
    uint8_t ShapeKind = 0;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    std::vector<std::pair<double, double>> Points() const;
};

class TCsSchFigure : public TCsFigure {
public:
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

// The other end of the line of an open shape of the figure that ends at
// (x, y) exactly; false when none does.
bool FindPinLine(const TCsFigure& figure, double x, double y, double& ex, double& ey);
// Open shapes as lines, outlines as polygons, solids as filled polygons,
// drawn with the figure's line code; nothing for an unknown code.
void TranslateSchFigure(const TCsFigure& figure, const TCsAssignments& assignments, TSchObjectList& list);
// A text as one host label in the font of its code; nothing (and a message)
// for an unknown code.
void TranslateSchText(const TCsText& text, const TCsAssignments& assignments, TSchObjectList& list);

int32_t FontIdOfTextCode(const TCsTextCode* code);
// Quarter turns of a text's orientation: 90 gives 1, 180 2, 270 3, others 0.
int32_t QuarterTurns(const TCsTextProp& props);
// Position, font, justification and orientation of the properties on the text.
void ApplyTextProps(const TCsTextProp& props, const TCsTextCode* code, ISch_Label* text);
