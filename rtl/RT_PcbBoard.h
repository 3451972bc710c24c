// The board wrapper: the board record, its 82 legacy layers with their
// stack links and dielectrics, the drill-layer pairs, and the grid, output,
// Gerber, printer, placer and change-order options, all moved by one
// Exchange. Layer numbers here are legacy numbers (1 top, 2..31 mid, 32
// bottom, 39..54 internal planes).
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "RT_PCB.h"
#include "RT_PcbApi.h"
#include "WinStrings.h"

constexpr int cPcbBoardLayerCount = 82;

// The identifier name of a legacy layer number ("NoLayer", "TopLayer",
// "MidLayer1" ... "ViaHoleLayer"); empty above 82.
ShortString LegacyLayerIdName(uint8_t legacyLayer);

class TLayerObject {
public:
    TLayerObject(PcbHandle board, uint8_t legacyLayer);
    virtual ~TLayerObject() = default;

    PcbHandle BoardHandle;
    uint8_t LayerNumber;
    ShortString Name;
    int32_t CopperThickness = 14000;  // 1.4 mil
    ShortString DielectricMaterial;
    uint8_t DielectricByte = 1;
    double DielectricConstant = 4.8;
    int32_t DielectricHeight = 126000;  // 12.6 mil
    uint8_t LayerByte1 = 0, LayerByte2 = 0;
    uint8_t PrevLayer = 0;  // the layer above in the stack, 0 for none
    uint8_t NextLayer = 0;  // the layer below, 0 for none
    uint8_t LayerByte3 = 0;

    // The layer record (the result), then the dielectric.
    virtual int32_t Exchange(uint8_t direction);
};

class TInternalPlane : public TLayerObject {
public:
    TInternalPlane(PcbHandle board, uint8_t legacyLayer);

    ShortString NetName;

    // As the layer, with the net name in the place of LayerByte3.
    int32_t Exchange(uint8_t direction) override;
};

class TPcblayerPair {
public:
    ShortString Name;
    TV7_Layer Layer1 = NoLayer;
    TV7_Layer Layer2 = NoLayer;
    uint8_t PairByte1 = 0;
    uint8_t PairByte2 = 0;
};

// A set of legacy layer numbers.
using TLegacyLayerFilter = std::bitset<256>;
// Legacy 1..32 and 39..54.
const TLegacyLayerFilter& ElectricalLayerFilter();

struct TPcbOutputOptions {
    int32_t Value1 = 0, Value2 = 0;
    uint8_t Bytes[22] = {};
};

struct TPcbGerberOptions {
    uint8_t Byte1 = 0, Byte2 = 0, Byte3 = 0, Byte4 = 0, Byte5 = 0, Byte6 = 0, Byte7 = 0;
    int32_t Value1 = 0, Value2 = 0, Value3 = 0, Value4 = 0, Value5 = 0;
    ShortString Text1;
    int32_t Value6 = 0;
    uint8_t Byte8 = 0, Byte9 = 0;
    int32_t Value7 = 0, Value8 = 0;
    uint8_t Byte10 = 0;
};

struct TPcbPrinterOptions {
    ShortString Text1, Text2, Text3;
    uint8_t Byte1 = 0, Byte2 = 0, Byte3 = 0, Byte4 = 0, Byte5 = 0, Byte6 = 0;
    int32_t Value1 = 0;
    double Real1 = 0, Real2 = 0, Real3 = 0;
    PcbPrinterBlock Block{};
    uint8_t Byte7 = 0, Byte8 = 0;
    double Real4 = 0, Real5 = 0, Real6 = 0;
    int32_t Value2 = 0, Value3 = 0;
    uint8_t Byte9 = 0, Byte10 = 0, Byte11 = 0, Byte12 = 0, Byte13 = 0;
};

struct TPcbPlotterPen {
    int32_t Value1 = 0, Value2 = 0;
};

struct TPcbCompositeLayer {
    int32_t Value1 = 0, Value2 = 0;
    uint8_t Byte1 = 0;
    int32_t Value3 = 0;
};

struct TPcbPlacerOptions {
    ShortString Text1, Text2;
    uint8_t Byte1 = 0, Byte2 = 0, Byte3 = 0, Byte4 = 0;
};

struct TPcbChangeOrderOptions {
    uint8_t Option1 = 0;
    ShortString Option2;
};

class TPcbBoard {
public:
    explicit TPcbBoard(PcbHandle board);
    virtual ~TPcbBoard() = default;
    TPcbBoard(const TPcbBoard&) = delete;
    TPcbBoard& operator=(const TPcbBoard&) = delete;

    static constexpr int cPlotLayerCount = 109;
    static constexpr int cPlotterPenCount = 8;

    PcbHandle Handle;

    // The board record.
    int32_t BoardValue0 = 0;
    ShortString FileName;  // the board document's full file name
    uint8_t BoardByte1 = 0;
    int32_t BoardValue1 = 0, BoardValue2 = 0, BoardValue3 = 0, BoardValue4 = 0;
    uint8_t BoardByte2 = 0;
    uint8_t CurrentLayer = 0;  // legacy number
    int32_t BoardValue5 = 0;

    int32_t LayerInfo[cPcbBoardLayerCount + 1] = {};  // 1..82
    int32_t SplitPlaneMode = 1;

    uint8_t GridByte0 = 0, GridByte1 = 0, GridByte2 = 0, GridByte3 = 0;
    double GridValue1 = 0;
    PcbDoublePair GridPair1{};
    double GridValue2 = 0, GridValue3 = 0;
    int32_t GridInt1 = 0, GridInt2 = 0;
    double GridValue4 = 0;
    PcbDoublePair GridPair2{};
    double GridValue5 = 0, GridValue6 = 0;

    TPcbOutputOptions OutputOptions;
    uint8_t PlotLayers[cPlotLayerCount + 1] = {};  // 1..109
    uint8_t FlipLayers[cPlotLayerCount + 1] = {};  // 1..109
    TPcbGerberOptions GerberOptions;
    TPcbPrinterOptions PrinterOptions;
    TPcbPlotterPen PlotterPens[cPlotterPenCount + 1] = {};              // 1..8
    TPcbCompositeLayer CompositeLayers[cPcbBoardLayerCount + 1] = {};  // 1..82
    TPcbPlacerOptions PlacerOptions;
    TPcbChangeOrderOptions ChangeOrderOptions;
    std::vector<std::unique_ptr<TPcblayerPair>> LayerPairs;

    ShortString TopDielectricMaterial;
    uint8_t TopDielectricByte = 1;
    double TopDielectricConstant = 4.8;
    int32_t TopDielectricHeight = 126000;
    ShortString BottomDielectricMaterial;
    uint8_t BottomDielectricByte = 1;
    double BottomDielectricConstant = 4.8;
    int32_t BottomDielectricHeight = 126000;

    // The layer object of a legacy number 1..82 (an internal plane for
    // 39..54); nil for other numbers.
    TLayerObject* Layers(uint8_t legacyLayer) const;
    TInternalPlane* InternalPlane(uint8_t legacyLayer) const;

    // Every group in the host's order; only the board record's result is
    // reported.
    virtual int32_t Exchange(uint8_t direction);

    // The first layer, in legacy order, with nothing above it.
    TLayerObject* FirstStackLayer() const;
    TLayerObject* NextStackLayer(const TLayerObject* layer) const;
    // The layer's place among the filter's layers, counted down the stack
    // from the first; 0 for a layer outside the filter.
    int32_t StackPosition(const TLegacyLayerFilter& filter, const TLayerObject* layer) const;

private:
    void ExchangeLayerPairs(uint8_t direction);
    ShortString PairName(const TPcblayerPair& pair) const;

    std::unique_ptr<TLayerObject> layers_[cPcbBoardLayerCount + 1];
};
