/*
 * Reads the layer records and stack order of an archive, gives the stacked layers their host
 * layers and carries them into a board's layer stack. Parsing fills Layers and StackOrder, after
 * which ParseNode runs AssignHostLayers; ReadFrom makes two fixed layers with their hosts already
 * set. SetupLayerStack then works from each layer's HostLayer, so hosts changed in between take
 * effect. The lookups go from an id, a stack position or a number to the layer.
 */
#include "CsLayerDefs.h"

#include <algorithm>

#include "AsciiReader.h"
#include "PcbTranslateUtils.h"

namespace {

constexpr uint8_t cElec = 7, cNonElec = 8, cPower = 10, cConstruction = 11;
constexpr uint8_t cSolderResist = 1, cPaste = 2, cSilkscreen = 3;

// The range of layer numbers met for one kind of layer. The range starts
// from the first number seen, so that a kind whose lowest number is above 1
// still has its top layer, and each kind's two ends are told apart.
struct TNumberBounds {
    bool Seen = false;
    int32_t Smallest = 0, Largest = 0;
    void Add(int32_t n) {
        if (!Seen) {
            Seen = true;
            Smallest = Largest = n;
            return;
        }
        Smallest = std::min(Smallest, n);
        Largest = std::max(Largest, n);
    }
};

// Mechanical layers 1 to 16 go through their legacy numbers, so 1 becomes legacy layer 57 and 16
// becomes 72; from 17 on MechanicalLayer makes them directly.
TV7_Layer MechanicalNumber(int32_t j) {
    return j <= 16 ? LegacyLayerToLayer(static_cast<uint8_t>(56 + j)) : MechanicalLayer(j);
}

}  // namespace

int TCsLayerDefs::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "LAYER") return Layers.AddNew(child);
    if (keyword == "LAYERSTACK") {
        // SplitString appends, so without the clear a second LAYERSTACK record would add to the
        // first instead of replacing it.
        StackOrder.clear();
        SplitString(child.Value, cArchiveBlanks, StackOrder);
        return 1;
    }
    return 0;
}

bool TCsLayerDefs::ParseNode(TNode* node) {
    if (!TCsObject::ParseNode(node)) return false;
    // Needs the whole record: the two ends of each kind are known only when all LAYER children are
    // in, and the hosts are dealt out in stack order.
    AssignHostLayers();
    return true;
}

bool TCsLayerDefs::ReadFrom(TAsciiReader&) {
    const std::pair<const char*, TV7_Layer> defaults[] = {{"1", TopLayer}, {"16", BottomLayer}};
    for (const auto& [id, host] : defaults) {
        auto layer = std::make_unique<TCsLayer>();
        layer->Id = id;
        layer->Name = AnsiString("Elec ") + id;
        layer->LayerType = cElec;
        // Set directly, as this path does not go through AssignHostLayers and gives the layers no
        // Number to tell top from bottom by.
        layer->HostLayer = host.Value;
        StackOrder.push_back(id);
        Layers.AddObject(id, std::move(layer));
    }
    return true;
}

void TCsLayerDefs::AssignHostLayers() {
    // The bounds are taken over all layer records, stacked or not, while the loop below gives
    // hosts just to those in StackOrder; the others keep the HostLayer they have. Signal layers
    // and planes share one range.
    TNumberBounds copper, resist, paste, silk;
    for (const auto& [id, l] : Layers) {
        if (l->LayerType == cElec || l->LayerType == cPower) copper.Add(l->Number);
        else if (l->LayerType == cNonElec && l->SubType == cSolderResist) resist.Add(l->Number);
        else if (l->LayerType == cNonElec && l->SubType == cPaste) paste.Add(l->Number);
        else if (l->LayerType == cNonElec && l->SubType == cSilkscreen) silk.Add(l->Number);
    }
    // The next number of each sort, dealt out in stack order. Signal layers numbered 1, 2, 3 and
    // 16 become top, mid 1, mid 2 and bottom.
    int32_t mid = 1, plane = 1, mechanical = 1;
    auto nextMechanical = [&] {
        const TV7_Layer l = MechanicalNumber(mechanical);
        // At 32 the counter stays put, so further layers share mechanical 32; the mid and plane
        // counters stop in the same way at 30 and 16.
        if (mechanical < 32) ++mechanical;
        return l;
    };
    // The smallest number is tested first, so a kind with a single number goes to the top side. A
    // number between the two ends goes to mechanical 32.
    auto ends = [](const TNumberBounds& b, int32_t n, TV7_Layer top, TV7_Layer bottom) {
        if (n == b.Smallest) return top;
        if (n == b.Largest) return bottom;
        return MechanicalNumber(32);
    };
    for (const AnsiString& id : StackOrder) {
        TCsLayer* l = FindLayer(id);
        if (!l) continue;
        TV7_Layer host = NoLayer;
        switch (l->LayerType) {
            case cElec:
                if (l->Number == copper.Smallest) host = TopLayer;
                else if (l->Number == copper.Largest) host = BottomLayer;
                else {
                    host = MidLayer(mid);
                    if (mid < 30) ++mid;
                }
                break;
            case cPower:
                // A plane takes its host from its place among the planes, not from its own number,
                // and so does not become the top or bottom layer.
                host = InternalPlaneLayer(plane);
                if (plane < 16) ++plane;
                break;
            case cNonElec:
                if (l->SubType == cSolderResist) host = ends(resist, l->Number, TopSolder, BottomSolder);
                else if (l->SubType == cPaste) host = ends(paste, l->Number, TopPaste, BottomPaste);
                else if (l->SubType == cSilkscreen) host = ends(silk, l->Number, TopOverlay, BottomOverlay);
                else host = nextMechanical();
                break;
            case cConstruction:
                host = NoLayer;
                break;
            default:
                host = nextMechanical();
                break;
        }
        l->HostLayer = host.Value;
    }
}

TV7_Layer TCsLayerDefs::HostLayerOf(const AnsiString& id) const {
    const TCsLayer* l = FindLayer(id);
    return l ? TV7_Layer(l->HostLayer) : NoLayer;
}

TCsLayer* TCsLayerDefs::StackLayer(int index) const {
    if (index < 0 || index >= StackCount()) return nullptr;
    return FindLayer(StackOrder[static_cast<size_t>(index)]);
}

// Goes through the stack in order, so a layer outside it is not found and the first of two with
// the same number wins.
TCsLayer* TCsLayerDefs::FindElectricalLayerByNumber(int32_t number) const {
    for (int i = 0; i < StackCount(); ++i)
        if (TCsLayer* l = StackLayer(i); l && l->IsElectrical() && l->Number == number) return l;
    return nullptr;
}

void TCsLayerDefs::SetupLayerStack(IPCB_Board* board) const {
    if (!board) return;
    ComPtr<IPCB_LayerStack> stack =
        ComFetch<IPCB_LayerStack>([&](IPCB_LayerStack*& s) { return board->GetLayerStack(s); });
    if (!stack) return;
    // The last copper layer handled and its host. Inner layers are placed relative to it, so the
    // loop must follow the stack order: with top, mid 1, plane 1, bottom, mid 1 goes below top and
    // plane 1 below mid 1.
    ComPtr<IPCB_LayerObject> previous;
    TV7_Layer previousHost = NoLayer;
    for (int i = 0; i < StackCount(); ++i) {
        const TCsLayer* l = StackLayer(i);
        if (!l || l->HostLayer == 0) continue;
        const TV7_Layer host(l->HostLayer);
        // Layers beyond the board's legacy range have no layer object.
        IPCB_LayerObject* raw = nullptr;
        if (FAILED(stack->LayerObject(host, raw)) || !raw) continue;
        ComPtr<IPCB_LayerObject> object = ComPtr<IPCB_LayerObject>::attach(raw);
        if (IsSignalLayer(host) || IsInternalPlaneLayer(host)) {
            // The top and bottom layers are always in the stack; every other
            // copper layer joins it directly below the one before it.
            if (!IsTopLayer(host) && !IsBottomLayer(host)) {
                // The bottom layer stays last: a layer after it in the
                // archive's order goes just above it.
                if (previous && !IsBottomLayer(previousHost)) {
                    // Removed before it is inserted, so that the layer stands in the stack once,
                    // at its new place.
                    OleCheck(stack->RemoveFromStack(object.get()));
                    OleCheck(stack->InsertLayerBelow(previous.get(), object.get()));
                } else {
                    OleCheck(stack->InsertLayer(LayerToLegacy(host)));
                }
            }
            // Top and bottom become the previous layer too, though they are not moved themselves.
            previous = object;
            previousHost = host;
            OleCheck(object->SetCopperThickness(ArchiveUnitsToCoord(l->Thickness)));
        }
        if (IsMechanicalLayer(host))
            if (ComPtr<IPCB_MechanicalLayer> mechanical = object.as<IPCB_MechanicalLayer>())
                OleCheck(mechanical->SetMechanicalLayerEnabled(true));
        if (!l->Name.empty()) OleCheck(object->SetName(AnsiToWide(l->Name)));
        OleCheck(board->SetLayerIsUsed(host, true));
        OleCheck(board->SetLayerIsDisplayed(host, true));
        // The plane's net is named after the layer; a layer without a name leaves the net as it
        // was.
        if (IsInternalPlaneLayer(host) && !l->Name.empty())
            if (ComPtr<IPCB_InternalPlane> plane = object.as<IPCB_InternalPlane>())
                OleCheck(plane->SetNetName(AnsiToWide(l->Name)));
    }
}
