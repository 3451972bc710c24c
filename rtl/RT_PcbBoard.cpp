/*
 * Keeps a local copy of a host board and moves it to or from the host in the direction given by d.
 * TPcbBoard::Exchange hands the addresses of its members to the binding's wrappers, so one
 * sequence of calls serves both fetch and store, and each layer object exchanges its own records.
 * Layer pairs come after the layers, because their names are built from the layers' names and from
 * the PrevLayer and NextLayer links that form the stack.
 */
#include "RT_PcbBoard.h"

#include "RT_PcbBinding.h"
#include "RT_PcbObjects.h"
#include "SysUtils.h"

// The tests run in ascending order, so each one needs only its upper bound. For example 5 gives
// MidLayer4, 40 gives InternalPlane2 and 60 gives Mechanical4; numbers above 82 give an empty
// name.
ShortString LegacyLayerIdName(uint8_t n) {
    if (n == 0) return "NoLayer";
    if (n == 1) return "TopLayer";
    if (n <= 31) return "MidLayer" + IntToStr(n - 1);
    if (n == 32) return "BottomLayer";
    static const char* const cFixed[] = {"TopOverlay", "BottomOverlay", "TopPaste", "BottomPaste", "TopSolder",
                                         "BottomSolder"};
    // Only 33 to 38 get here, which makes the index 0 to 5.
    if (n <= 38) return cFixed[n - 33];
    if (n <= 54) return "InternalPlane" + IntToStr(n - 38);
    if (n == 55) return "DrillGuide";
    if (n == 56) return "KeepOutLayer";
    if (n <= 72) return "Mechanical" + IntToStr(n - 56);
    static const char* const cSystem[] = {"DrillDrawing",   "MultiLayer", "ConnectLayer", "BackGroundLayer",
                                          "DRCErrorLayer",  "HighlightLayer", "GridColor1", "GridColor10",
                                          "PadHoleLayer",   "ViaHoleLayer"};
    // 73 to 82 map to index 0 to 9, so the table must keep its ten names in this order.
    if (n <= 82) return cSystem[n - 73];
    return {};
}

// Built once at the first call and then shared. Layers outside the two ranges, such as overlays
// and masks, fail the filter and so have stack position 0.
const TLegacyLayerFilter& ElectricalLayerFilter() {
    static const TLegacyLayerFilter filter = [] {
        TLegacyLayerFilter f;
        for (int i = eTopLayer; i <= eBottomLayer; ++i) f.set(i);
        for (int i = eInternalPlane1; i <= eInternalPlane16; ++i) f.set(i);
        return f;
    }();
    return filter;
}

// --- layers ----------------------------------------------------------------

TLayerObject::TLayerObject(PcbHandle board, uint8_t legacyLayer)
    : BoardHandle(board), LayerNumber(legacyLayer), Name(LegacyLayerIdName(legacyLayer)), DielectricMaterial("FR-4") {}

// Exchanges two host records, but returns only the answer for the layer record; the dielectric
// answer is dropped.
int32_t TLayerObject::Exchange(uint8_t d) {
    int32_t result = Pcb_QueryLayer(d, LayerNumber, BoardHandle, PcbText(Name), &CopperThickness, &LayerByte1,
                                    &LayerByte2, &PrevLayer, &NextLayer, &LayerByte3);
    Pcb_QueryLayerDielectric(d, LayerNumber, BoardHandle, PcbText(DielectricMaterial), &DielectricByte,
                             &DielectricConstant, &DielectricHeight);
    return result;
}

TInternalPlane::TInternalPlane(PcbHandle board, uint8_t legacyLayer)
    : TLayerObject(board, legacyLayer), NetName("(No Net)") {}

// Uses the plane entry, which takes the net name where the layer entry takes LayerByte3, so that
// byte is not exchanged for a plane.
int32_t TInternalPlane::Exchange(uint8_t d) {
    int32_t result = Pcb_QueryInternalPlane(d, LayerNumber, BoardHandle, PcbText(Name), &CopperThickness, &LayerByte1,
                                            &LayerByte2, &PrevLayer, &NextLayer, PcbText(NetName));
    Pcb_QueryLayerDielectric(d, LayerNumber, BoardHandle, PcbText(DielectricMaterial), &DielectricByte,
                             &DielectricConstant, &DielectricHeight);
    return result;
}

// --- board -----------------------------------------------------------------

TPcbBoard::TPcbBoard(PcbHandle board)
    : Handle(board), TopDielectricMaterial("FR-4"), BottomDielectricMaterial("FR-4") {
    // The index is the legacy layer number itself, so slot 0 gets no object. The range test here
    // must match the one in InternalPlane, which casts on the strength of it.
    for (int i = 1; i <= cPcbBoardLayerCount; ++i) {
        uint8_t n = static_cast<uint8_t>(i);
        if (n >= eInternalPlane1 && n <= eInternalPlane16)
            layers_[i] = std::make_unique<TInternalPlane>(board, n);
        else
            layers_[i] = std::make_unique<TLayerObject>(board, n);
    }
}

// The board keeps ownership of the returned object. Number 0 and numbers past the last layer give
// nullptr, which PairName and NextStackLayer rely on.
TLayerObject* TPcbBoard::Layers(uint8_t n) const {
    if (n < 1 || n > cPcbBoardLayerCount) return nullptr;
    return layers_[n].get();
}

TInternalPlane* TPcbBoard::InternalPlane(uint8_t n) const {
    if (n < eInternalPlane1 || n > eInternalPlane16) return nullptr;
    // The cast is unchecked and holds because the constructor creates a TInternalPlane for exactly
    // this range.
    return static_cast<TInternalPlane*>(layers_[n].get());
}

int32_t TPcbBoard::Exchange(uint8_t d) {
    // CurrentLayer is kept as a legacy number while the host takes a layer value, so it is
    // converted before the call and back after it, in both directions.
    uint32_t current = LegacyLayerToLayer(CurrentLayer).Value;
    int32_t result = Pcb_QueryBoard(d, Handle, &BoardValue0, PcbText(FileName), &BoardByte1, &BoardValue1, &BoardValue2,
                                    &BoardValue3, &BoardValue4, &BoardByte2, &current, &BoardValue5);
    CurrentLayer = LayerToLegacy(TV7_Layer(current));

    for (uint8_t i = 1; i <= cPcbBoardLayerCount; ++i) {
        // The entry needs addresses for two values that the board does not keep; only LayerInfo
        // stays.
        int32_t scratch = 0;
        Pcb_QueryBoardLayerInfo(d, Handle, i, &scratch, &scratch, &LayerInfo[i]);
    }
    // Must run before ExchangeLayerPairs, which reads the fetched names and links when it names
    // the pairs.
    for (int i = 1; i <= cPcbBoardLayerCount; ++i) layers_[i]->Exchange(d);

    Pcb_QueryBoardSplitPlaneMode(d, Handle, &SplitPlaneMode);

    Pcb_QueryBoardGridsEx(d, Handle, &GridByte0, &GridByte1, &GridByte2, &GridByte3, &GridValue1, &GridPair1,
                          &GridValue2, &GridValue3, &GridInt1, &GridInt2, &GridValue4, &GridPair2, &GridValue5,
                          &GridValue6);
    // Copied after the call, so that after a fetch the pairs hold the values just received.
    GridPair1.Second = GridValue2;
    GridPair2.Second = GridValue5;

    TPcbOutputOptions& o = OutputOptions;
    uint8_t* b = o.Bytes;
    Pcb_QueryBoardOutputOptions(d, Handle, &o.Value1, &o.Value2, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7],
                                &b[8], &b[9], &b[10], &b[11], &b[12], &b[13], &b[14], &b[15], &b[16], &b[17], &b[18],
                                &b[19], &b[20], &b[21]);
    // Plot and flip flags travel one layer per call, counted from 1; element 0 of either array is
    // not exchanged.
    for (uint8_t i = 1; i <= cPlotLayerCount; ++i) Pcb_QueryBoardOutputOptionsPlotLayers(d, Handle, i, &PlotLayers[i]);
    for (uint8_t i = 1; i <= cPlotLayerCount; ++i) Pcb_QueryBoardOutputOptionsFlipLayers(d, Handle, i, &FlipLayers[i]);

    TPcbGerberOptions& g = GerberOptions;
    Pcb_QueryBoardGerberOptions(d, Handle, &g.Byte1, &g.Byte2, &g.Byte3, &g.Byte4, &g.Byte5, &g.Byte6, &g.Byte7,
                                &g.Value1, &g.Value2, &g.Value3, &g.Value4, &g.Value5, PcbText(g.Text1), &g.Value6,
                                &g.Byte8, &g.Byte9, &g.Value7, &g.Value8, &g.Byte10);

    TPcbPrinterOptions& p = PrinterOptions;
    Pcb_QueryBoardPrinterOptions(d, Handle, PcbText(p.Text1), PcbText(p.Text2), PcbText(p.Text3), &p.Byte1, &p.Byte2,
                                 &p.Byte3, &p.Byte4, &p.Byte5, &p.Byte6, &p.Value1, &p.Real1, &p.Real2, &p.Real3,
                                 &p.Block, &p.Byte7, &p.Byte8, &p.Real4, &p.Real5, &p.Real6, &p.Value2, &p.Value3,
                                 &p.Byte9, &p.Byte10, &p.Byte11, &p.Byte12, &p.Byte13);
    for (uint8_t i = 1; i <= cPlotterPenCount; ++i)
        Pcb_QueryBoardPrinterOptionsPlotterPen(d, Handle, i, &PlotterPens[i].Value1, &PlotterPens[i].Value2);
    for (uint8_t i = 1; i <= cPcbBoardLayerCount; ++i) {
        TPcbCompositeLayer& c = CompositeLayers[i];
        Pcb_QueryBoardPrinterOptionsCompositeLayer(d, Handle, i, &c.Value1, &c.Value2, &c.Byte1, &c.Value3);
    }

    TPcbPlacerOptions& a = PlacerOptions;
    Pcb_QueryBoardAdvancedPlacerOptions(d, Handle, PcbText(a.Text1), PcbText(a.Text2), &a.Byte1, &a.Byte2, &a.Byte3,
                                        &a.Byte4);
    Pcb_QueryBoardEngineeringChangeOrderOptions(d, Handle, &ChangeOrderOptions.Option1,
                                                PcbText(ChangeOrderOptions.Option2));

    ExchangeLayerPairs(d);

    Pcb_QueryBoardExternalDielectrics(d, Handle, PcbText(TopDielectricMaterial), &TopDielectricByte,
                                      &TopDielectricConstant, &TopDielectricHeight, PcbText(BottomDielectricMaterial),
                                      &BottomDielectricByte, &BottomDielectricConstant, &BottomDielectricHeight);
    // Only the answer to the main board record is returned; failures of the later calls do not
    // reach the caller.
    return result;
}

void TPcbBoard::ExchangeLayerPairs(uint8_t d) {
    // A fetch replaces the whole list. It is cleared before the count is asked for, so a nonzero
    // answer leaves it empty rather than stale.
    if (d == cPcbFetch) {
        LayerPairs.clear();
        int32_t count = 0;
        if (Pcb_QueryBoardLayerPairsCount(Handle, &count, cPcbFetch) != 0) return;
        for (int32_t i = 0; i < count; ++i) {
            auto pair = std::make_unique<TPcblayerPair>();
            Pcb_QueryBoardLayerPairAt(cPcbFetch, Handle, i, &pair->Layer1.Value, &pair->Layer2.Value, &pair->PairByte2,
                                      &pair->PairByte1);
            // The name is derived here and is not sent in a store. Changing a pair's layers later
            // does not renew it.
            pair->Name = PairName(*pair);
            LayerPairs.push_back(std::move(pair));
        }
        return;
    }
    int32_t count = static_cast<int32_t>(LayerPairs.size());
    // The count goes to the host before the pairs, which follow by position from 0.
    Pcb_QueryBoardLayerPairsCount(Handle, &count, cPcbStore);
    for (int32_t i = 0; i < static_cast<int32_t>(LayerPairs.size()); ++i) {
        TPcblayerPair& pair = *LayerPairs[i];
        Pcb_QueryBoardLayerPairAt(d, Handle, i, &pair.Layer1.Value, &pair.Layer2.Value, &pair.PairByte2,
                                  &pair.PairByte1);
    }
}

// Puts the layer nearer the start of the stack first, whichever way round the pair is stored. With
// the top layer at position 1 and the bottom layer at 4, both orders give "TopLayer - BottomLayer"
// under the default names. On equal positions the name of Layer2 comes first.
ShortString TPcbBoard::PairName(const TPcblayerPair& pair) const {
    uint8_t na = LayerToLegacy(pair.Layer2);
    uint8_t nb = LayerToLegacy(pair.Layer1);
    const TLayerObject* a = Layers(na);
    const TLayerObject* b = Layers(nb);
    // A number without a layer object falls back to the fixed name, so 0 reads "NoLayer".
    ShortString nameA = a ? a->Name : LegacyLayerIdName(na);
    ShortString nameB = b ? b->Name : LegacyLayerIdName(nb);
    const TLegacyLayerFilter& filter = ElectricalLayerFilter();
    if (StackPosition(filter, b) >= StackPosition(filter, a)) return ShortString(nameA.str() + " - " + nameB.str());
    return ShortString(nameB.str() + " - " + nameA.str());
}

// If several layers have no predecessor, the lowest number wins. If every layer has one, the
// result is nullptr and StackPosition gives 0.
TLayerObject* TPcbBoard::FirstStackLayer() const {
    for (int i = 1; i <= cPcbBoardLayerCount; ++i)
        if (layers_[i]->PrevLayer == 0) return layers_[i].get();
    return nullptr;
}

// The walk ends at link 0, and also at a link beyond the board's layers, for which Layers returns
// nullptr.
TLayerObject* TPcbBoard::NextStackLayer(const TLayerObject* layer) const {
    if (!layer || layer->NextLayer == 0) return nullptr;
    return Layers(layer->NextLayer);
}

// Counts from 1 and only layers that pass the filter: in the chain 1, 35, 32 with the electrical
// filter, layer 32 is at position 2, because 35 is walked over but not counted. A null or
// filtered-out layer gives 0.
int32_t TPcbBoard::StackPosition(const TLegacyLayerFilter& filter, const TLayerObject* layer) const {
    if (!layer || !filter.test(layer->LayerNumber)) return 0;
    int32_t position = 0;
    // A host stack whose links run in a circle is walked once.
    int steps = 0;
    for (TLayerObject* l = FirstStackLayer(); l && steps < cPcbBoardLayerCount; l = NextStackLayer(l), ++steps) {
        // Counted before the comparison, so the layer asked for is included in its own position.
        if (filter.test(l->LayerNumber)) ++position;
        if (l == layer) break;
    }
    return position;
}
