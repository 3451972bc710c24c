// The layer definitions of a PCB archive: the layer records, their physical
// order, the host layer each stacked layer gets by default, and the host
// board's layer stack built from them.
#pragma once

#include "CsCodeDefs.h"
#include "PCB_Interfaces.h"

class TAsciiReader;

class TCsLayerDefs : public TCsObject {
public:
    std::vector<AnsiString> StackOrder;  // layer ids in LAYERSTACK order
    TCsSetObjectList<TCsLayer> Layers;

    int HandleChild(const AnsiString& keyword, TNode& child) override;
    // Assigns the default host layers once the record parsed.
    bool ParseNode(TNode* node) override;
    // The two default copper layers of a footprint text file.
    bool ReadFrom(TAsciiReader& reader) override;

    // Gives each stacked layer its default host layer (the layer-mapping page
    // may change them before translation).
    void AssignHostLayers();
    // Makes the board's copper stack, layer names and switches from the
    // stacked layers that have a host layer.
    void SetupLayerStack(IPCB_Board* board) const;

    TCsLayer* FindLayer(const AnsiString& id) const { return Layers.Find(id); }
    TV7_Layer HostLayerOf(const AnsiString& id) const;
    int StackCount() const { return static_cast<int>(StackOrder.size()); }
    // The layer of a stack entry; none outside the stack or for an entry
    // that names no layer record.
    TCsLayer* StackLayer(int index) const;
    TCsLayer* FindElectricalLayerByNumber(int32_t number) const;
};
