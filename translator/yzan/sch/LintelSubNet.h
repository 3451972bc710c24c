// Sub-nets of a flat design of several sheets: the ports and wires of one
// net on one sheet that touch each other (wire ends equal, or a wire end on
// a port or on the far wire end an inline port faces). A sub-net knows
// whether it already carries its name (a shown wire name, a port, a joined
// inline port) and can place a net label of its own.
#pragma once

#include <vector>

#include "LintelObjects.h"

namespace lintel {

class TOrvelWire;
class TOrvelPort;
class TOrvelSheet;

class TYZANSubNet {
public:
    explicit TYZANSubNet(int32_t sheetIndex) : SheetIndex(sheetIndex) {}
    // Ports (kind 70) and wires (kind 71) only.
    bool Add(TOrvelObject* object);
    bool Touches(TOrvelObject* object);
    bool WiresTouch(const TOrvelWire& a, const TOrvelWire& b);
    bool WirePortTouch(const TOrvelWire& wire, const TOrvelPort& port);
    bool IsWiresOnly();
    bool NeedsNetLabel() const { return !JoinsInlinePort && !IsLabelled; }
    // One host net label for the sub-net in the sheet's document; false
    // without members or a label.
    bool PlaceNetLabel(const AnsiString& net, TOrvelSheet& sheet, ISch_Document* document, TLocation& at);

    bool JoinsInlinePort = false;
    bool JoinsPort = false;
    bool IsLabelled = false;
    bool WiresOnly = false;
    std::vector<TOrvelObject*> Members;
    int32_t SubNetIndex = -1;
    int32_t SheetIndex = 0;
};

}  // namespace lintel
