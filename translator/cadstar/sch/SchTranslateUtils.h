// Helpers of the schematic translation that need no host objects: archive
// lengths to host schematic coordinates, quoted signal names to the host's
// overline notation, text-field substitution, and the current display.
#pragma once

#include "WinStrings.h"

class TCsSchDisplay;

// Archive length to host schematic coordinates (1/10000 mil), rounded to
// the nearest integer with halves to the even neighbour.
int32_t ToHostCoord(double length);
// 'ABC' (between single quotes) becomes \A\B\C; other texts stay.
AnsiString QuotedNameToHost(const AnsiString& text);
// Replaces "<@KEYWORD...@>" fields by their continuation, their keyword or,
// for a text that is one field only, the host's special string.
AnsiString SubstituteFields(const AnsiString& text);

void SetCurrentDisplay(const TCsSchDisplay* display);
const TCsSchDisplay* GetCurrentDisplay();
