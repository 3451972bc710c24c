// The connectivity a compile gives a project's schematic sheets: the nets of
// one sheet (from the schematic server's objects) and the sheet files its
// sheet symbols name.
#pragma once

#include <vector>

#include "WinStrings.h"

namespace hearth {

struct SheetNet {
    WideString name;
    std::vector<void*> members;  // object handles of the schematic server
};

// The nets of the sheet open on that path in the schematic server; none when
// it is not open (or there is no schematic server). Wires, pins, net labels,
// power objects, ports and off-sheet connectors that touch form one net
// (buses only with buses and labels); a net takes the name of its first net
// label, else power object, else port, else connector, else "N<number>".
std::vector<SheetNet> ComputeSheetNets(const WideString& path);

// The file-name texts of the sheet symbols of the sheet open on that path.
std::vector<WideString> SheetSymbolFileNames(const WideString& path);

}  // namespace hearth
