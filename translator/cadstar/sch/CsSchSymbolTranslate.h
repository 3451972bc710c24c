// What a schematic symbol definition becomes on the host, relative to the
// symbol's origin: pins drawn from the terminals along the lines that end
// at them, figures, texts, and the placement of a designator or parameter
// at one of the symbol's text locations.
#pragma once

#include "CsSchArchive.h"
#include "SchHostObjects.h"

struct ISch_Label;

// The pin starts at the far end of the symbol's line that ends at the
// terminal and points at it; a terminal on no line keeps its zero length.
void SetPinGeometry(const TCsSchSymbol& symbol, ISch_Pin* pin, const TCsTerminal& terminal);
// 1, 2 or 3 when the line at the terminal points up, left or down; else 0.
int32_t PinRotation(const TCsSchSymbol& symbol, const TCsTerminal& terminal);
// With colour settings of the current display (none: the host's colours),
// pins take the settings' default colour, figures the colour of their line
// code and texts that of their text code.
class TCsColorSettings;
void TranslateSymbolPins(const TCsSchSymbol& symbol, TSchObjectList& list, const TCsColorSettings* colours = nullptr);
void TranslateSymbolFigures(const TCsSchSymbol& symbol, const TCsAssignments& assignments, TSchObjectList& list,
                            const TCsColorSettings* colours = nullptr);
void TranslateSymbolTexts(const TCsSchSymbol& symbol, const TCsAssignments& assignments, TSchObjectList& list,
                          const TCsColorSettings* colours = nullptr);
// The colour of the code in the settings of the current display, if any.
bool DisplayColour(const TCsColorSettings* settings, const AnsiString& code, int32_t& colour);
// The text takes the properties of the symbol's location for the attribute
// id (or attribute name) when it has one with a known text code.
bool ApplyTextLocById(const TCsSchSymbol& symbol, ISch_Label* text, const AnsiString& attributeId,
                      const TCsAssignments& assignments);
bool ApplyTextLocByAttrName(const TCsSchSymbol& symbol, ISch_Label* text, const AnsiString& attributeName,
                            const TCsAssignments& assignments);
void MoveListByMinusOrigin(const TCsSchSymbol& symbol, const TSchObjectList& list);
