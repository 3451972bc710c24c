// What a new object holds before anyone sets it: the editor's defaults.
#pragma once

#include "PcbStore.h"

namespace qelpcb {

// A new free object of the kind with the editor's default values; a new
// component also gets its designator and comment texts. nullptr for a kind
// that cannot be made.
PcbObject* CreateWithDefaults(int kind);

// A new footprint of a library board, named, added and made current.
PcbObject* AddFootprint(PcbBoard& library, const std::string& name);

}  // namespace qelpcb
