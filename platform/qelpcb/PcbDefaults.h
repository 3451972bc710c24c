// What a new object holds before anyone sets it: the editor's defaults.
#pragma once

#include "PcbStore.h"
#include "PcbValue.h"

namespace qelpcb {

// The documented defaults of each kind's fields (platform/host/FORMAT.md):
// what a new object of the kind holds, and the zero of the values every
// importer's exchange of the kind gives. Objects keep only what differs,
// and a saved board leaves out the fields that hold their default. nullptr
// for a kind that has none.
const DefaultTable* FieldDefaults(int kind);
// The defaults of one indexed field of a kind (the plane connections of a
// pad); nullptr when it has none.
const DefaultTable* IndexDefaults(int kind, FieldId field);
// The indexed fields of a kind that have defaults, in field order.
std::vector<FieldId> IndexedFieldsWithDefaults(int kind);
// A pad's per-layer sizes and shapes: on the top and bottom layer their
// defaults are the pad's side values (TopXSize, BotXSize ...), where it has
// them. SideDefaults gives the (layer, value) pairs of one such field.
std::vector<FieldId> SideDefaultFields(int kind);
void SideDefaults(const PcbObject& object, FieldId field, std::vector<std::pair<int32_t, const Value*>>& out);

// A new free object of the kind with the editor's default values; a new
// component also gets its designator and comment texts. nullptr for a kind
// that cannot be made.
PcbObject* CreateWithDefaults(int kind);

// A new footprint of a library board, named, added and made current.
PcbObject* AddFootprint(PcbBoard& library, const std::string& name);

}  // namespace qelpcb
