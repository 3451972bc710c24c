// Attributes (`attr` groups) as the netlist, the design and the library read
// them: a name, a value and how the value is shown. Built on sheets and
// templates by the drawing objects.
#pragma once

#include "LintelObjects.h"

namespace lintel {

// Justification words: "UpperLeft" 0 .. "LowerRight" 8; -1 for another word.
int32_t JustificationCode(const AnsiString& word);

class TOrvelAttr : public TOrvelObject {
public:
    explicit TOrvelAttr(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 37; }
    void Load() override;
    // A label of the value, on sheets and templates only.
    void Build() override;

    AnsiString Name;
    AnsiString Value;
    TLocation Location;
    double Rotation = 0;
    bool IsFlipped = false;
    bool IsVisible = false;
    uint8_t Justify = 6;
    AnsiString TextStyleRef;
    AnsiString ConstraintFormula;
    AnsiString ConstraintComment;
    AnsiString ConstraintUnits;
};

}  // namespace lintel
