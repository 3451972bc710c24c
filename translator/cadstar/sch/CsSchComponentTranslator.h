// One part of a parts library, with the schematic symbols and footprint it
// was resolved to, as one host schematic library component.
#pragma once

#include "ComBase.h"
#include "SchInterfaces.h"

class TCsPart;

class TSchComponentTranslator {
public:
    // The component of a complete part (every symbol found); nil otherwise
    // or when the host makes none.
    ComPtr<ISch_Component> Translate(TCsPart* part);
    TCsPart* CurrentPart = nullptr;  // not owned
};

// The host electrical type of a pin-map type text (0 input, 1 in/out, 2
// output, 7 power); -1 for a text that leaves the type as made.
int32_t PinTypeOfMapText(const AnsiString& text);
