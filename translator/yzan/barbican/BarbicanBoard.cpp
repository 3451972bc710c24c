/*
 * Names and groups the loader's layer numbers and keeps a copy of a host board, its layers, layer
 * pairs and pad stacks, moved to or from the host by one direction argument. TPcbBoard::Exchange
 * drives it all: it passes the direction to every layer object and pad stack, and hands the host
 * the addresses of the board's own fields. A host entry that cannot be found is skipped, which
 * leaves the fields it would fill at their earlier values. Layers must be fetched before pairs,
 * because a pair's name is built from the layer names and the stack links.
 */
#include "BarbicanBoard.h"

#include "BarbicanPcbApi.h"

namespace barbican {
namespace {

// Changes only the ASCII letters a to z, so the result does not depend on the locale and other
// bytes pass through as they are.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// Carries a std::string through a host call that wants a PcbShortString: the constructor fills s,
// the call gets its address, and Back copies the answer out. Back does nothing unless the
// direction is a fetch, so a store never alters the caller's text.
struct TShortText {
    PcbShortString s;
    explicit TShortText(const std::string& text) : s(PcbShortString::From(text)) {}
    void Back(uint8_t direction, std::string& target) const {
        if (direction == cPcbFetch) target = s.Str();
    }
};

// Both ends are included: Range(39, 54) sets 16 bits.
TLayerSet Range(int first, int last) {
    TLayerSet set;
    for (int i = first; i <= last; ++i) set.set(i);
    return set;
}

}  // namespace

const TLayerSet& SignalLayers() {
    static const TLayerSet set = Range(1, 32);
    return set;
}
const TLayerSet& InternalPlanes() {
    static const TLayerSet set = Range(39, 54);
    return set;
}
const TLayerSet& ElectricalLayers() {
    // Calling the two functions, rather than reading shared variables, makes sure both sets are
    // built before they are joined.
    static const TLayerSet set = SignalLayers() | InternalPlanes();
    return set;
}

// Fixed names come from tables indexed from the first layer of their block, and numbered names
// subtract the layer before theirs. Layer 33 reads kFixed[1], "Top Overlay"; layer 40 gives
// "Internal Plane 2". StringToLayer searches these same texts, so a changed spelling also changes
// what it accepts.
std::string LayerToString(int layer) {
    static const char* const kFixed[] = {"Bottom Layer",    "Top Overlay",       "Bottom Overlay", "Top Paste",
                                         "Bottom Paste",    "Top Solder Mask",   "Bottom Solder Mask"};
    static const char* const kTail[] = {"Drill Drawing", "Multi Layer",  "Connect Layer",  "BackGround",
                                        "DRC Errors",    "Highlight Layer", "Grid Color 1", "Grid Color 10",
                                        "Pad Hole Layer", "Via Hole Layer"};
    if (layer == 0) return "Any Layer";
    if (layer == 1) return "Top Layer";
    if (layer >= 2 && layer <= 31) return "Mid Layer " + std::to_string(layer - 1);
    if (layer >= 32 && layer <= 38) return kFixed[layer - 32];
    if (layer >= 39 && layer <= 54) return "Internal Plane " + std::to_string(layer - 38);
    if (layer == 55) return "Drill Guide";
    if (layer == 56) return "Keep Out Layer";
    if (layer >= 57 && layer <= 72) return "Mechanical Layer " + std::to_string(layer - 56);
    if (layer >= 73 && layer <= 82) return kTail[layer - 73];
    return {};
}

// Compares against each display name in turn. The search starts at 1, so "Any Layer" is not
// matched and gives eIgnoreLayer like an unknown text.
TLayer StringToLayer(const std::string& text) {
    const std::string wanted = Upper(text);
    for (int layer = 1; layer < cLayerCount; ++layer)
        if (Upper(LayerToString(layer)) == wanted) return static_cast<TLayer>(layer);
    return eIgnoreLayer;
}

// Uses the same blocks and offsets as LayerToString, so a change to the layer numbering has to be
// made in both. A new TLayerObject takes its Name from here until a fetch replaces it.
std::string InternalLayerName(int layer) {
    static const char* const kFixed[] = {"BottomLayer", "TopOverlay", "BottomOverlay", "TopPaste",
                                         "BottomPaste", "TopSolder",  "BottomSolder"};
    static const char* const kTail[] = {"DrillDrawing",   "MultiLayer", "ConnectLayer", "BackGroundLayer",
                                        "DRCErrorLayer",  "HighlightLayer", "GridColor1", "GridColor10",
                                        "PadHoleLayer",   "ViaHoleLayer"};
    if (layer == 0) return "NoLayer";
    if (layer == 1) return "TopLayer";
    if (layer >= 2 && layer <= 31) return "MidLayer" + std::to_string(layer - 1);
    if (layer >= 32 && layer <= 38) return kFixed[layer - 32];
    if (layer >= 39 && layer <= 54) return "InternalPlane" + std::to_string(layer - 38);
    if (layer == 55) return "DrillGuide";
    if (layer == 56) return "KeepOutLayer";
    if (layer >= 57 && layer <= 72) return "Mechanical" + std::to_string(layer - 56);
    if (layer >= 73 && layer <= 82) return kTail[layer - 73];
    return {};
}

// ---------------------------------------------------------------------------

TLayerObject::TLayerObject(PcbHandle board, TLayer layer) : Board(board), LayerId(layer), Name(InternalLayerName(layer)) {}

// Shared by both kinds of layer as the second half of their exchange. Its result goes no further:
// a failure only keeps DielectricMaterial as it was, and the caller still answers its own query's
// result.
void TLayerObject::ExchangeDielectric(uint8_t direction) {
    auto f = BARBICAN_PCB(QueryLayerDielectric);
    if (!f) return;
    TShortText material(DielectricMaterial);
    if (f(direction, LayerId, Board, &material.s, &DielectricType, &DielectricConstant, &DielectricHeight) == 0)
        material.Back(direction, DielectricMaterial);
}

// Answers the result of the layer query alone, and 0 when that entry is not found. The name is
// copied back only after a result of 0, so a failed fetch keeps the earlier one.
int32_t TLayerObject::Exchange(uint8_t direction) {
    int32_t r = 0;
    if (auto f = BARBICAN_PCB(QueryLayer)) {
        TShortText name(Name);
        r = f(direction, LayerId, Board, &name.s, &CopperThickness, &LayerByteA, &LayerByteB, &PrevLayer, &NextLayer,
              &LayerByteC);
        if (r == 0) name.Back(direction, Name);
    }
    ExchangeDielectric(direction);
    return r;
}

// Replaces the base exchange instead of extending it: a plane has its own host query, whose last
// argument is the net name where the plain layer passes LayerByteC. The dielectric part must
// therefore be called here as well.
int32_t TInternalPlane::Exchange(uint8_t direction) {
    int32_t r = 0;
    if (auto f = BARBICAN_PCB(QueryInternalPlane)) {
        TShortText name(Name), net(NetName);
        r = f(direction, LayerId, Board, &name.s, &CopperThickness, &LayerByteA, &LayerByteB, &PrevLayer, &NextLayer,
              &net.s);
        if (r == 0) {
            name.Back(direction, Name);
            net.Back(direction, NetName);
        }
    }
    ExchangeDielectric(direction);
    return r;
}

// ---------------------------------------------------------------------------

struct TPcbBoard::Settings {
    // Grids.
    uint8_t gridBytes[4] = {};
    double gridValue1 = 0, gridValue2 = 0, gridValue3 = 0, gridValue4 = 0, gridValue5 = 0, gridValue6 = 0;
    PcbDoublePair gridPair1{}, gridPair2{};
    int32_t gridInt1 = 0, gridInt2 = 0;
    // Output options with their plot and flip flags per output layer 1..109.
    int32_t outValues[2] = {};
    uint8_t outBytes[22] = {};
    // The host numbers these from 1, so element 0 is unused and 109 output layers need 110
    // elements. The pens and composite layers below leave their element 0 unused in the same way.
    uint8_t plot[110] = {}, flip[110] = {};
    // Gerber options.
    uint8_t gerberBytes[10] = {};
    int32_t gerberValues[8] = {};
    PcbShortString gerberText{};
    // Printer options, pens 1..8 and composite layers 1..82.
    PcbShortString printerTexts[3] = {};
    uint8_t printerBytes[13] = {};
    int32_t printerValues[3] = {};
    double printerReals[6] = {};
    PcbPrinterBlock printerBlock{};
    int32_t pens[9][2] = {};
    struct Composite {
        int32_t a = 0, b = 0;
        uint8_t c = 0;
        int32_t d = 0;
    } composite[cLayerCount];
    // Placer and change-order options.
    PcbShortString placerTexts[2] = {};
    uint8_t placerBytes[4] = {};
    uint8_t ecoByte = 0;
    PcbShortString ecoText{};
};

// Makes an object for layers 1 to 82 with default values; nothing is read from the host until
// Exchange. Layers[0] stays null, which is why loops over Layers start at 1.
TPcbBoard::TPcbBoard(PcbHandle board) : Board(board), settings_(std::make_unique<Settings>()) {
    for (int layer = 1; layer < cLayerCount; ++layer) {
        if (InternalPlanes().test(layer))
            Layers[layer] = std::make_unique<TInternalPlane>(board, static_cast<TLayer>(layer));
        else
            Layers[layer] = std::make_unique<TLayerObject>(board, static_cast<TLayer>(layer));
    }
}

// Defined here because destroying settings_ needs the complete Settings type, which the header
// only declares.
TPcbBoard::~TPcbBoard() = default;

// Null for 0 and for numbers past the last layer, so a layer number taken from the host can be
// looked up without a check beforehand.
TLayerObject* TPcbBoard::LayerObject(int layer) const {
    return layer > 0 && layer < cLayerCount ? Layers[layer].get() : nullptr;
}

// The top of the stack is the lowest-numbered layer with no predecessor. Before a fetch every
// PrevLayer is 0, so this answers layer 1.
TLayerObject* TPcbBoard::FirstStackLayer() const {
    for (int layer = 1; layer < cLayerCount; ++layer)
        if (Layers[layer]->PrevLayer == 0) return Layers[layer].get();
    return nullptr;
}

// Null at the end of the stack, where NextLayer is 0, and also for a null layer.
TLayerObject* TPcbBoard::NextStackLayer(const TLayerObject* layer) const {
    return layer && layer->NextLayer ? LayerObject(layer->NextLayer) : nullptr;
}

// Counts from 1 down the stack, counting only layers in set; 0 means the layer is null, outside
// the set or not reached. For a stack 1, 39, 32, layer 32 is at position 3 among ElectricalLayers
// but at 2 among SignalLayers.
int TPcbBoard::StackPosition(const TLayerSet& set, const TLayerObject* layer) const {
    if (!layer || !set.test(layer->LayerId)) return 0;
    int position = 0;
    // A stack that loops is walked once.
    int steps = 0;
    for (const TLayerObject* l = FirstStackLayer(); l && steps < cLayerCount; l = NextStackLayer(l), ++steps) {
        if (set.test(l->LayerId)) ++position;
        if (l == layer) return position;
    }
    return 0;
}

// With LowLayer 32 at position 3 and HighLayer 1 at position 1, the result is "TopLayer -
// BottomLayer". Equal positions, such as two layers outside the stack, keep the low layer first,
// and a missing layer contributes an empty name.
std::string TPcbBoard::PairName(const TPcblayerPair& pair) const {
    const TLayerObject* low = LayerObject(pair.LowLayer);
    const TLayerObject* high = LayerObject(pair.HighLayer);
    const std::string lowName = low ? low->Name : std::string(), highName = high ? high->Name : std::string();
    const int pL = StackPosition(ElectricalLayers(), low), pH = StackPosition(ElectricalLayers(), high);
    // The layer met first from the top of the stack is named first.
    return pH >= pL ? lowName + " - " + highName : highName + " - " + lowName;
}

int32_t TPcbBoard::Exchange(uint8_t d) {
    Settings& s = *settings_;
    // Holds the header query's result only; the later steps run whatever it is, and their failures
    // are not passed on.
    int32_t result = 0;
    // 1. The board header.
    if (auto f = BARBICAN_PCB(QueryBoard)) {
        TShortText file(FileName);
        result = f(d, Board, &BoardValue, &file.s, &BoardByteA, &BoardValueA, &BoardValueB, &BoardValueC, &BoardValueD,
                   &BoardByteB, &BoardLayerC, &BoardValueE);
        if (result == 0) file.Back(d, FileName);
    }
    // 2.-3. Layer information and the layers.
    if (auto f = BARBICAN_PCB(QueryBoardLayerInfo))
        for (int layer = 1; layer < cLayerCount; ++layer) {
            // The board keeps only the last of the three values, so the other two share this
            // throwaway variable.
            int32_t scratch = 0;
            f(d, Board, static_cast<uint8_t>(layer), &scratch, &scratch, &LayerInfo[layer]);
        }
    // The call is virtual, so planes use their own query. It has to come before the layer pairs,
    // which read the names and stack links it brings in.
    for (int layer = 1; layer < cLayerCount; ++layer) Layers[layer]->Exchange(d);
    // 4.-8. The board's settings.
    if (auto f = BARBICAN_PCB(QueryBoardGridsEx))
        f(d, Board, &s.gridBytes[0], &s.gridBytes[1], &s.gridBytes[2], &s.gridBytes[3], &s.gridValue1, &s.gridPair1,
          &s.gridValue2, &s.gridValue3, &s.gridInt1, &s.gridInt2, &s.gridValue4, &s.gridPair2, &s.gridValue5,
          &s.gridValue6);
    // In this and the following option calls the argument order is the host entry's, so array
    // indexes jump between types. The slots have no meaning here beyond going back in the same
    // position on a store; reordering them would send values to the wrong option.
    if (auto f = BARBICAN_PCB(QueryBoardOutputOptions)) {
        uint8_t* b = s.outBytes;
        f(d, Board, &s.outValues[0], &s.outValues[1], &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &b[8],
          &b[9], &b[10], &b[11], &b[12], &b[13], &b[14], &b[15], &b[16], &b[17], &b[18], &b[19], &b[20], &b[21]);
    }
    if (auto f = BARBICAN_PCB(QueryBoardOutputOptionsPlotLayers))
        for (int i = 1; i <= 109; ++i) f(d, Board, static_cast<uint8_t>(i), &s.plot[i]);
    if (auto f = BARBICAN_PCB(QueryBoardOutputOptionsFlipLayers))
        for (int i = 1; i <= 109; ++i) f(d, Board, static_cast<uint8_t>(i), &s.flip[i]);
    if (auto f = BARBICAN_PCB(QueryBoardGerberOptions)) {
        uint8_t* b = s.gerberBytes;
        int32_t* v = s.gerberValues;
        f(d, Board, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &v[0], &v[1], &v[2], &v[3], &v[4], &s.gerberText,
          &v[5], &b[7], &b[8], &v[6], &v[7], &b[9]);
    }
    if (auto f = BARBICAN_PCB(QueryBoardPrinterOptions)) {
        uint8_t* b = s.printerBytes;
        double* r = s.printerReals;
        PcbShortString* t = s.printerTexts;
        f(d, Board, &t[0], &t[1], &t[2], &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &s.printerValues[0], &r[0], &r[1],
          &r[2], &s.printerBlock, &b[6], &b[7], &r[3], &r[4], &r[5], &s.printerValues[1], &s.printerValues[2], &b[8],
          &b[9], &b[10], &b[11], &b[12]);
    }
    if (auto f = BARBICAN_PCB(QueryBoardPrinterOptionsPlotterPen))
        for (int pen = 1; pen <= 8; ++pen) f(d, Board, static_cast<uint8_t>(pen), &s.pens[pen][0], &s.pens[pen][1]);
    if (auto f = BARBICAN_PCB(QueryBoardPrinterOptionsCompositeLayer))
        for (int layer = 1; layer < cLayerCount; ++layer) {
            Settings::Composite& c = s.composite[layer];
            f(d, Board, static_cast<uint8_t>(layer), &c.a, &c.b, &c.c, &c.d);
        }
    if (auto f = BARBICAN_PCB(QueryBoardAdvancedPlacerOptions))
        f(d, Board, &s.placerTexts[0], &s.placerTexts[1], &s.placerBytes[0], &s.placerBytes[1], &s.placerBytes[2],
          &s.placerBytes[3]);
    if (auto f = BARBICAN_PCB(QueryBoardEngineeringChangeOrderOptions)) f(d, Board, &s.ecoByte, &s.ecoText);
    // 9. Layer pairs.
    auto pairAt = BARBICAN_PCB(QueryBoardLayerPairAt);
    if (d == cPcbFetch) {
        // A fetch rebuilds the list, so pairs from an earlier fetch do not remain.
        LayerPairs.clear();
        int32_t count = 0;
        // A failed count is treated as no pairs, since the value left in count cannot be relied
        // on.
        if (PcbApi_QueryBoardLayerPairsCount(Board, count) != 0) count = 0;
        for (int32_t i = 0; i < count && pairAt; ++i) {
            TPcblayerPair pair;
            // The host uses 32-bit layer values, while the pair keeps the loader's small numbers;
            // THostLayer converts between them.
            uint32_t low = 0, high = 0;
            pairAt(cPcbFetch, Board, i, &low, &high, &pair.PairByteB, &pair.PairByteA);
            THostLayer l, h;
            *l.ForExchange(cPcbFetch) = low, l.AfterExchange(cPcbFetch);
            *h.ForExchange(cPcbFetch) = high, h.AfterExchange(cPcbFetch);
            pair.LowLayer = l.Get(), pair.HighLayer = h.Get();
            // The name is worked out here and is not part of the exchange, so a store does not
            // send it.
            pair.Name = PairName(pair);
            LayerPairs.push_back(std::move(pair));
        }
    } else if (pairAt) {
        // Pairs go back by their index in the list, so their order has to stay as fetched. Unlike
        // the pad stacks, they are sent for every direction other than a fetch.
        for (size_t i = 0; i < LayerPairs.size(); ++i) {
            TPcblayerPair& pair = LayerPairs[i];
            THostLayer l, h;
            l.Set(pair.LowLayer), h.Set(pair.HighLayer);
            pairAt(d, Board, static_cast<int32_t>(i), l.ForExchange(d), h.ForExchange(d), &pair.PairByteB,
                   &pair.PairByteA);
        }
    }
    // 10. External dielectrics.
    if (auto f = BARBICAN_PCB(QueryBoardExternalDielectrics)) {
        TShortText top(TopDielectric.Material), bottom(BottomDielectric.Material);
        // Both sides travel in one call, so the two material texts are taken over together or not
        // at all.
        if (f(d, Board, &top.s, &TopDielectric.Type, &TopDielectric.Constant, &TopDielectric.Height, &bottom.s,
              &BottomDielectric.Type, &BottomDielectric.Constant, &BottomDielectric.Height) == 0) {
            top.Back(d, TopDielectric.Material);
            bottom.Back(d, BottomDielectric.Material);
        }
    }
    // 11. Pad stacks.
    if (d == cPcbFetch) {
        Padstacks.clear();
        // The iterator belongs to this block and has to be destroyed once the walk ends; a null
        // one simply leaves the list empty.
        if (PcbHandle it = PcbApi_CreateIterator(Board, okPadstack, 0, 0)) {
            for (PcbHandle h = PcbApi_GetFirstObject(it); h; h = PcbApi_GetNextObject(it)) {
                Padstacks.push_back(std::make_unique<TPCBPadstackObject>(h));
                Padstacks.back()->Exchange(cPcbFetch);
            }
            PcbApi_DestroyIterator(it);
        }
    } else if (d == cPcbStore || d == cPcbStorePlaced) {
        // Only the two store directions reach the pad stacks; any other leaves them alone.
        for (auto& p : Padstacks) p->Exchange(d);
    }
    return result;
}

}  // namespace barbican
