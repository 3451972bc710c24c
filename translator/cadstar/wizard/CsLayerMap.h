// The layer map of a CADSTAR PCB archive: one mapping per stacked layer,
// holding the layer record whose host layer it shows and sets.
#pragma once

#include "CsLayerDefs.h"
#include "LayerMap.h"

class TCsLayerMapping : public TLayerMapping {
public:
    TCsLayer* Record = nullptr;  // not owned
    HRESULT SetLayer(int32_t layer) override;
    // The record's type with its sub type ("Non-Electrical (Paste)"); empty
    // without a record.
    AnsiString GetLayerTypeText() const { return Record ? Record->LayerTypeText() : AnsiString(); }
};

class TCsLayerMap : public TLayerMap {
public:
    TLayerMapping* CreateMapping() override { return new TCsLayerMapping; }
    // One mapping per layer of the stack, in stack order, named after the
    // layer and set to its host layer. A stack entry that names no layer
    // record gets no mapping.
    void FillLayerMapFromLayerDefs(const TCsLayerDefs& defs);
};
