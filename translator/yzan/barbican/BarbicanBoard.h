// The loader's layer numbers and names, and the wrappers of the host board
// and its layers: like the object wrappers they hold the board's handle and
// a copy of its values, exchanged with the host in either direction.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BarbicanPcbObjects.h"

namespace barbican {

using TLayer = uint8_t;
constexpr TLayer eIgnoreLayer = 0, eTopLayer = 1, eBottomLayer = 32, eTopOverlay = 33, eBottomOverlay = 34,
                 eTopPaste = 35, eBottomPaste = 36, eTopSolder = 37, eBottomSolder = 38, eInternalPlane1 = 39,
                 eInternalPlane16 = 54, eDrillGuide = 55, eKeepOutLayer = 56, eMechanical1 = 57, eMechanical16 = 72,
                 eDrillDrawing = 73, eMultiLayer = 74, eViaHoleLayer = 82;
constexpr int cLayerCount = 83;

using TLayerSet = std::bitset<cLayerCount>;
const TLayerSet& SignalLayers();      // 1..32
const TLayerSet& InternalPlanes();    // 39..54
const TLayerSet& ElectricalLayers();  // both

// "Top Layer", "Mid Layer 1", ...; empty for values above 82.
std::string LayerToString(int layer);
// The layer whose display name is text, ignoring case; 0 for any other text.
TLayer StringToLayer(const std::string& text);
// The host's own name of a layer ("TopLayer", "MidLayer1", ...).
std::string InternalLayerName(int layer);

class TLayerObject {
public:
    TLayerObject(PcbHandle board, TLayer layer);
    virtual ~TLayerObject() = default;
    virtual int32_t Exchange(uint8_t direction);

    PcbHandle Board;
    TLayer LayerId;
    std::string Name;
    int32_t CopperThickness = 14000;
    std::string DielectricMaterial = "FR-4";
    uint8_t DielectricType = 1;
    double DielectricConstant = 4.8;
    int32_t DielectricHeight = 126000;
    uint8_t LayerByteA = 0, LayerByteB = 0;
    TLayer PrevLayer = 0, NextLayer = 0;
    uint8_t LayerByteC = 0;

protected:
    void ExchangeDielectric(uint8_t direction);
};

class TInternalPlane : public TLayerObject {
public:
    TInternalPlane(PcbHandle board, TLayer layer) : TLayerObject(board, layer) {}
    int32_t Exchange(uint8_t direction) override;
    std::string NetName = "(No Net)";
};

struct TPcblayerPair {
    std::string Name;
    TLayer LowLayer = 0, HighLayer = 0;
    uint8_t PairByteA = 0, PairByteB = 0;
};

struct TExternalDielectric {
    std::string Material = "FR-4";
    uint8_t Type = 1;
    double Constant = 4.8;
    int32_t Height = 126000;
};

class TPcbBoard {
public:
    explicit TPcbBoard(PcbHandle board);
    ~TPcbBoard();
    TPcbBoard(const TPcbBoard&) = delete;
    TPcbBoard& operator=(const TPcbBoard&) = delete;

    // Answers the result of the board's own query.
    int32_t Exchange(uint8_t direction);

    TLayerObject* LayerObject(int layer) const;
    TLayerObject* FirstStackLayer() const;
    TLayerObject* NextStackLayer(const TLayerObject* layer) const;
    int StackPosition(const TLayerSet& set, const TLayerObject* layer) const;
    std::string PairName(const TPcblayerPair& pair) const;

    PcbHandle Board;
    int32_t BoardValue = 0;
    std::string FileName;
    uint8_t BoardByteA = 0;
    int32_t BoardValueA = 0, BoardValueB = 0, BoardValueC = 0, BoardValueD = 0;
    uint8_t BoardByteB = 0;
    uint32_t BoardLayerC = 0;  // the host's current layer value
    int32_t BoardValueE = 0;
    int32_t LayerInfo[cLayerCount] = {};
    std::unique_ptr<TLayerObject> Layers[cLayerCount];  // 1..82
    std::vector<TPcblayerPair> LayerPairs;
    TExternalDielectric TopDielectric, BottomDielectric;
    std::vector<std::unique_ptr<TPCBPadstackObject>> Padstacks;

private:
    struct Settings;  // the host's board settings, carried unchanged
    std::unique_ptr<Settings> settings_;
};

}  // namespace barbican
