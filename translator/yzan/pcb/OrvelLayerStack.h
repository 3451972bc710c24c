// The layer records of a Y-ZAN design beside the layer definitions: lists of
// layer numbers, the user's named layer sets, the stack-up order and the
// layer pairs. The design commits the layer sets and the stack-up after
// every primitive; the pairs with its layer definitions.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "OrvelObjects.h"

class TOrvelLayerDef;

enum TOrvelLayerStackKind : uint8_t {
    okLayerSets = 24,
    okLayerList = 84,
    okOrderedLayerList = 85,
    okLayerSet = 90,
    okLayerStackupData = 96,
    okLayersStackup = 97,
};

// Y-ZAN layer numbers, one per "layerNumRef".
class TOrvelLayerList : public TOrvelObject {
public:
    explicit TOrvelLayerList(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okLayerList; }
    void Parse() override;
    void Commit() override {}

    int32_t GetCount() const { return static_cast<int32_t>(LayerNumbers.size()); }
    // -1 outside the list.
    int32_t GetLayerNum(int32_t index) const {
        return index < 0 || index >= GetCount() ? -1 : LayerNumbers[static_cast<size_t>(index)];
    }

    std::vector<int32_t> LayerNumbers;
};

// The same record under the word of a print queue entry.
class TOrvelOrderedLayerList : public TOrvelLayerList {
public:
    explicit TOrvelOrderedLayerList(TOrvelObject* parent) : TOrvelLayerList(parent) { Kind = okOrderedLayerList; }
};

// Two Y-ZAN layer numbers that the design pairs.
struct TOrvelLayerPair {
    int32_t First = 0;
    int32_t Second = 0;
};

// A named set of layers with its active layer (a Y-ZAN layer number as text).
class TOrvelLayerSet : public TOrvelObject {
public:
    explicit TOrvelLayerSet(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okLayerSet; }
    void Parse() override;
    // Adds the set to the board's named sets, or updates the set of that
    // name; the host's own sets ("All Layers" ...) are left alone.
    void Commit() override;

    AnsiString SetName = "LayerSet";
    AnsiString ActiveLayer = "-1";
    std::vector<AnsiString> Members;
};

class TOrvelLayerSets : public TOrvelObject {
public:
    explicit TOrvelLayerSets(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okLayerSets; }
    void Parse() override;
    void Commit() override;

    std::vector<std::unique_ptr<TOrvelLayerSet>> Sets;
};

// One layer of the stack-up; only its name reaches the board, by the
// place it gives its layer.
class TOrvelLayerStackupData : public TOrvelObject {
public:
    explicit TOrvelLayerStackupData(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okLayerStackupData; }
    void Parse() override;
    void Commit() override {}
    // The design's first layer definition of the stack-up layer's name.
    TOrvelLayerDef* FindLayerDef() const;

    AnsiString LayerName;
    AnsiString Material;
    AnsiString Thickness;
    AnsiString DielectricConstant;
    bool Display = true;
};

class TOrvellayersStackup : public TOrvelObject {
public:
    explicit TOrvellayersStackup(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okLayersStackup; }
    void Parse() override;
    // Orders the copper layers it names below the top layer, first record
    // highest; the top and bottom layers stay the ends of the stack.
    void Commit() override;

    std::vector<std::unique_ptr<TOrvelLayerStackupData>> Records;
};
