// The PCB archive root ("CADSTARPCB"): assignments with the layer
// definitions, and a library of footprint symbols. Pads, component coppers
// and the PCB-only code tables are counted and read by their own translation.
#pragma once

#include "CsSymbol.h"

class TCsLayerDefs : public TCsObject {
public:
    std::vector<AnsiString> StackOrder;  // layer ids in LAYERSTACK order
    TCsSetObjectList<TCsLayer> Layers;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    TCsLayer* FindLayer(const AnsiString& id) const { return Layers.Find(id); }
};

class TCsPcbAssignments : public TCsAssignments {
public:
    TCsLayerDefs LayerDefs;
    TCsPcbAssignments() { CodeDefs = std::make_unique<TCsCodeDefs>(); }
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsPcbSymbol : public TCsSymbol {
public:
    double Height = 0;
    TCsRecordCounts Pending;  // PAD, COMPCOPPER
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsPcbLibrary : public TCsLibrary {
public:
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsPcbArchive : public TCsArchive {
public:
    TCsPcbArchive();
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    TCsPcbAssignments& PcbAssignments() const { return static_cast<TCsPcbAssignments&>(*Assignments); }
};

// Archive length to host PCB coordinates (1/10000 mil), rounded.
int32_t ArchiveUnitsToCoord(double length);
