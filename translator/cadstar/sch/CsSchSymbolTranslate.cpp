/*
 * Builds the host pins, figures and texts of a symbol definition. Each of the three
 * TranslateSymbol functions makes its objects in the symbol's own coordinates, colours them if the
 * current display has a colour for them, shifts them by minus the origin and only then appends
 * them to the caller's list. Pins also take their direction and length from the figure line that
 * ends at their terminal. The ApplyTextLoc functions place an existing label by the same shift.
 * Colours depend on the display set through SetCurrentDisplay beforehand.
 */
#include "CsSchSymbolTranslate.h"

#include <cmath>

#include "CsSchDisplay.h"
#include "CsSchFigure.h"
#include "Rt_Schematic.h"
#include "SchTranslateUtils.h"

namespace {

struct TPinLine {
    bool Found = false;
    int32_t Angle = 0;  // degrees, rounded, 0..359
    double Length = 0;  // archive units
    double EndX = 0, EndY = 0;
};

TPinLine LineAt(const TCsFigure& figure, const TCsTerminal& terminal) {
    TPinLine line;
    const double qx = terminal.Position.X, qy = terminal.Position.Y;
    if (!FindPinLine(figure, qx, qy, line.EndX, line.EndY)) return line;
    line.Found = true;
    // The angle runs from the terminal towards the far end of the line. atan2 gives -180 to 180,
    // so a line going straight down comes out as -90 and becomes 270.
    double degrees = std::atan2(line.EndY - qy, line.EndX - qx) * 180.0 / M_PI;
    if (degrees < 0) degrees += 360.0;
    // The remainder is needed after rounding: 359.7 rounds to 360 and must count as 0.
    line.Angle = static_cast<int32_t>(std::lround(degrees)) % 360;
    line.Length = std::hypot(line.EndX - qx, line.EndY - qy);
    return line;
}

// With the origin at (500, 200), an object at (700, 200) ends up at (200, 0), in host units.
// Applying it twice would shift the object twice.
void MoveByMinusOrigin(const TCsSchSymbol& symbol, ISch_GraphicalObject* object) {
    OleCheck(object->MoveByXY(-ToHostCoord(symbol.Origin.X), -ToHostCoord(symbol.Origin.Y)));
}

// Returns false and leaves the text untouched when there is no location or its text code is
// unknown.
bool ApplyLocation(const TCsSchSymbol& symbol, const TCsTextLoc* location, ISch_Label* text,
                   const TCsAssignments& assignments) {
    if (!location) return false;
    const TCsTextCode* code = assignments.FindTextCode(location->TextCodeId);
    if (!code) return false;
    ApplyTextProps(*location, code, text);
    // Must follow ApplyTextProps, which sets an absolute location and would overwrite the shift.
    MoveByMinusOrigin(symbol, text);
    return true;
}

}  // namespace

// The first figure with a line at the terminal decides, and later figures are not looked at.
void SetPinGeometry(const TCsSchSymbol& symbol, ISch_Pin* pin, const TCsTerminal& terminal) {
    for (const auto& figure : symbol.Figures) {
        const TPinLine line = LineAt(*figure, terminal);
        if (!line.Found) continue;
        int32_t orientation = -1;
        // The pin sits at the far end and points back, so its orientation is opposite to the
        // line's angle. For a terminal at (0, 0) and a line to (100, 0) the angle is 0, the pin
        // goes to (100, 0) with orientation 2 (left) and length 100, and its connection point is
        // the terminal again.
        switch (line.Angle) {
            case 0: orientation = 2; break;
            case 90: orientation = 3; break;
            case 180: orientation = 0; break;
            case 270: orientation = 1; break;
            default: break;
        }
        // A slanted line, say at 45 degrees, has no matching orientation, so the pin stays as
        // CreateHostPin made it.
        if (orientation >= 0) {
            OleCheck(pin->SetState_Orientation(orientation));
            OleCheck(pin->SetState_PinLength(ToHostCoord(line.Length)));
            OleCheck(pin->SetState_Location({ToHostCoord(line.EndX), ToHostCoord(line.EndY)}));
        }
        return;
    }
}

// Gives the direction from the terminal along the line, not that of the pin: for a line going up
// it is 1, where SetPinGeometry sets orientation 3.
int32_t PinRotation(const TCsSchSymbol& symbol, const TCsTerminal& terminal) {
    int32_t rotation = 0;
    for (const auto& figure : symbol.Figures) {
        const TPinLine line = LineAt(*figure, terminal);
        if (!line.Found) continue;
        if (line.Angle == 90) rotation = 1;
        else if (line.Angle == 180) rotation = 2;
        else if (line.Angle == 270) rotation = 3;
    }
    return rotation;
}

void MoveListByMinusOrigin(const TCsSchSymbol& symbol, const TSchObjectList& list) {
    // Null entries and objects that are not graphical are passed over.
    for (const auto& object : list)
        if (ComPtr<ISch_GraphicalObject> g = object ? object.as<ISch_GraphicalObject>() : nullptr)
            MoveByMinusOrigin(symbol, g.get());
}

// Needs both a current display and settings. On false, colour is left unchanged, so callers must
// test the result before using it.
bool DisplayColour(const TCsColorSettings* settings, const AnsiString& code, int32_t& colour) {
    const TCsSchDisplay* display = GetCurrentDisplay();
    const TCsColor* c = display && settings ? display->ColorForCode(settings, code) : nullptr;
    if (c) colour = c->ColorRef();
    return c != nullptr;
}

void TranslateSymbolPins(const TCsSchSymbol& symbol, TSchObjectList& list, const TCsColorSettings* colours) {
    // A separate list makes sure that only the new pins are shifted, not objects already in the
    // caller's list.
    TSchObjectList pins;
    for (const auto& terminal : symbol.Terminals) {
        if (!terminal) continue;
        ComPtr<ISch_Pin> pin = CreateHostPin(*terminal);
        if (!pin) continue;
        // Sets locations in symbol coordinates, so it has to run before the shift by the origin.
        SetPinGeometry(symbol, pin.get(), *terminal);
        int32_t colour = 0;
        if (DisplayColour(colours, AnsiString(), colour)) OleCheck(pin->SetState_Color(colour));
        pins.push_back(pin);
    }
    MoveListByMinusOrigin(symbol, pins);
    list.insert(list.end(), pins.begin(), pins.end());
}

void TranslateSymbolFigures(const TCsSchSymbol& symbol, const TCsAssignments& assignments, TSchObjectList& list,
                            const TCsColorSettings* colours) {
    for (const auto& figure : symbol.Figures) {
        // One list per figure, because the colour belongs to the figure's own line code.
        TSchObjectList made;
        TranslateSchFigure(*figure, assignments, made);
        int32_t colour = 0;
        if (DisplayColour(colours, figure->LineCodeId, colour)) SetObjectsColour(made, colour);
        MoveListByMinusOrigin(symbol, made);
        list.insert(list.end(), made.begin(), made.end());
    }
}

void TranslateSymbolTexts(const TCsSchSymbol& symbol, const TCsAssignments& assignments, TSchObjectList& list,
                          const TCsColorSettings* colours) {
    for (const auto& text : symbol.Texts) {
        TSchObjectList made;
        TranslateSchText(*text, assignments, made);
        int32_t colour = 0;
        if (DisplayColour(colours, text->TextCodeId, colour)) SetObjectsColour(made, colour);
        MoveListByMinusOrigin(symbol, made);
        list.insert(list.end(), made.begin(), made.end());
    }
}

bool ApplyTextLocById(const TCsSchSymbol& symbol, ISch_Label* text, const AnsiString& attributeId,
                      const TCsAssignments& assignments) {
    return ApplyLocation(symbol, symbol.FindTextLoc(attributeId), text, assignments);
}

// The attribute name is looked up with the help of the assignments; from there on it works as
// ApplyTextLocById does.
bool ApplyTextLocByAttrName(const TCsSchSymbol& symbol, ISch_Label* text, const AnsiString& attributeName,
                            const TCsAssignments& assignments) {
    return ApplyLocation(symbol, symbol.FindTextLocByAttrName(attributeName, assignments), text, assignments);
}
