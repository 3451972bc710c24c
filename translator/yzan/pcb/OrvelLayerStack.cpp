/*
 * Reads the layer records of a Y-ZAN design and builds the host board's copper stack, split planes
 * and named layer sets from them. The Parse methods fill plain members from the parser's tokens,
 * and the Commit methods write those to the board through its interfaces. Layer numbers reach host
 * layers through the Library's table, so that table must be filled before a Commit. Layer
 * definitions insert copper layers one under another, with LayerObject as the running position,
 * and the stack-up's Commit afterwards rearranges them by name.
 */
#include "OrvelLayerStack.h"

#include "OrvelAreas.h"
#include "OrvelDesign.h"
#include "OrvelLibrary.h"
#include "PCB_Interfaces.h"
#include "RT_PCBProcs.h"
#include "RT_PcbBinding.h"
#include "RT_PcbBoard.h"
#include "RT_PcbObjects.h"
#include "YZANKeywords.h"
#include "YZANParser.h"

namespace {

constexpr uint8_t cTopLegacy = 1;
constexpr uint8_t cBottomLegacy = 32;

uint8_t LegacyOf(TV7_Layer layer) { return HasLegacyNumber(layer) ? LayerToLegacy(layer) : 0; }

// The copper layers that make up the board's layer stack.
bool IsStackLayer(TV7_Layer layer) { return IsSignalLayer(layer) || IsInternalPlaneLayer(layer); }

// Returns null for a null board, a failed call or an empty result, so callers can chain it without
// checks of their own. attach takes over the reference the getter hands out.
ComPtr<IPCB_LayerStack> LayerStackOf(IPCB_Board* board) {
    IPCB_LayerStack* raw = nullptr;
    if (!board || FAILED(board->GetLayerStack(raw)) || !raw) return nullptr;
    return ComPtr<IPCB_LayerStack>::attach(raw);
}

ComPtr<IPCB_LayerObject> LayerObjectOf(IPCB_LayerStack* stack, TV7_Layer layer) {
    IPCB_LayerObject* raw = nullptr;
    if (!stack || IsNoLayer(layer) || FAILED(stack->LayerObject(layer, raw)) || !raw) return nullptr;
    return ComPtr<IPCB_LayerObject>::attach(raw);
}

// The host hands back an interface pointer in the second argument; it is not needed here and is
// released at once so that no reference leaks.
void Include(IPCB_LayerSet* set, TV7_Layer layer) {
    IPCB_LayerSet* self = nullptr;
    set->Include(layer, self);
    if (self) self->Release();
}

}  // namespace

// ---------------------------------------------------------------------------
// Layer definitions

TOrvelLayerDef::TOrvelLayerDef(TOrvelObject* parent) : TOrvelDesignObject(parent) { Kind = okLayerDef; }
TOrvelLayerDef::~TOrvelLayerDef() = default;

// Compares host layers instead of layer numbers, so contents filed under another number count too
// when both numbers map to the same host layer.
bool TOrvelLayerDef::HasContents(TV7_Layer layer) const {
    if (!PcbDesign || !Library || IsNoLayer(layer)) return false;
    for (const auto& contents : PcbDesign->LayerContents)
        if (Library->GetHostLayer(contents->LayerNumber) == layer) return true;
    return false;
}

void TOrvelLayerDef::Commit() {
    const TV7_Layer layer = Library ? Library->GetHostLayer(LayerNumber) : NoLayer;
    const uint8_t legacy = LegacyOf(layer);
    ComPtr<IPCB_Board> board = GetBoardInterface();
    if (board && !IsNoLayer(layer)) {
        ComPtr<IPCB_LayerStack> stack = LayerStackOf(board.get());
        if (IsStackLayer(layer) && legacy) {
            // Copper layers join the stack in the order of their definitions,
            // each below the one before. The top and bottom layers are the
            // two ends of every stack and stay there; the bottom one hands
            // on the layer above it, so the next layer goes above the bottom.
            if (ComPtr<IPCB_LayerObject> own = LayerObjectOf(stack.get(), layer); own && legacy != cBottomLegacy) {
                // Example with legacy numbers 1, 2, 3 and 32 in this order: 1 is just remembered,
                // 2 goes below 1, 3 goes below 2, and 32 leaves LayerObject at 3. With nothing
                // remembered, or when the insertion fails, the layer is inserted by its legacy
                // number without a stated place.
                if (legacy != cTopLegacy &&
                    (!LayerObject || FAILED(stack->InsertLayerBelow(LayerObject.get(), own.get()))))
                    stack->InsertLayer(legacy);
                LayerObject = own;
            }
        }
        if (ComPtr<IPCB_LayerObject> object = LayerObjectOf(stack.get(), layer)) {
            if (IsMechanicalLayer(layer))
                if (ComPtr<IPCB_MechanicalLayer> mechanical = object.as<IPCB_MechanicalLayer>())
                    mechanical->SetMechanicalLayerEnabled(true);
            // An existing name is kept in front: a host layer called "Mid 1" with the definition
            // GND becomes "Mid 1, GND", while an unnamed one just takes the definition's name.
            WideString current;
            object->GetName(current);
            object->SetName(current.empty() ? AnsiToWide(Name.str()) : current + u", " + AnsiToWide(Name.str()));
        }
        board->SetLayerIsUsed(layer, true);
        board->SetLayerIsDisplayed(layer, true);
        if (IsInternalPlaneLayer(layer)) board->SetInternalPlaneNetName(layer, AnsiToWide(NetName.str()));
    }
    // A plane layer is filled by one split plane of its net.
    if (LayerType == 2 && (HasContents(layer) || IsInternalPlaneLayer(layer))) {
        if (legacy && BoardHandle) {
            TInternalPlane plane(BoardHandle, legacy);
            // The plane record is fetched before the change, so that storing it back alters the
            // net name and keeps its other values.
            plane.Exchange(cPcbFetch);
            plane.NetName = NetName;
            plane.Exchange(cPcbStore);
        }
        CommitSplitPlane(layer);
    }
}

// Works in three steps: choose an outline, have the server make the plane object, then fill in
// layer, net and points before the board receives it. A missing board, server or outline ends the
// call with nothing added.
void TOrvelLayerDef::CommitSplitPlane(TV7_Layer layer) {
    ComPtr<IPCB_Board> board = GetBoardInterface();
    ComPtr<IPCB_ServerInterface> server = HostPcbServer();
    if (!board || !server) return;
    // The design's own board outline shapes the plane; without one, the
    // host board's outline.
    const TOrvelBoardOutlineObj* outlineObject = PcbDesign ? PcbDesign->FindBoardOutline() : nullptr;
    const TOrvelEnhancedPolygon* polygon =
        outlineObject && outlineObject->Polygon && !outlineObject->Polygon->Points.empty() ? outlineObject->Polygon.get()
                                                                                           : nullptr;
    ComPtr<IPCB_BoardOutline> hostOutline;
    if (!polygon) {
        IPCB_BoardOutline* raw = nullptr;
        if (FAILED(board->GetBoardOutline(raw)) || !raw) return;
        hostOutline = ComPtr<IPCB_BoardOutline>::attach(raw);
    }
    IPCB_Primitive* rawPlane = nullptr;
    if (FAILED(server->PCBObjectFactory(eSplitPlaneObject, 0, 0, rawPlane)) || !rawPlane) return;
    ComPtr<IPCB_Primitive> object = ComPtr<IPCB_Primitive>::attach(rawPlane);
    ComPtr<IPCB_SplitPlane> plane = object.as<IPCB_SplitPlane>();
    if (!plane) {
        // The object has not joined the board, so it is given back to the server that made it.
        server->DestroyPCBObject(object.get());
        return;
    }
    plane->SetLayer(layer);
    if (!NetName.empty())
        if (ComPtr<IPCB_Net> net = HostInterfaceOf<IPCB_Net>(FindHostNet(NetName.str()))) plane->SetNet(net.get());
    if (polygon) {
        polygon->WriteOutline([&](int32_t n) { plane->SetPointCount(n); },
                              [&](int32_t i, const TPolySegment& s) { plane->SetSegment(i, s); });
    } else {
        int32_t count = 0;
        hostOutline->GetPointCount(count);
        plane->SetPointCount(count);
        // The loop includes the index equal to count, so an outline of 4 points copies 5 segments,
        // 0 to 4.
        for (int32_t i = 0; i <= count; ++i) {
            TPolySegment segment;
            hostOutline->GetSegment(i, segment);
            plane->SetSegment(i, segment);
        }
    }
    board->AddPCBObject(plane.get());
}

// ---------------------------------------------------------------------------
// Layer lists

void TOrvelLayerList::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        if (token != tkLayerNumRef) return false;
        LayerNumbers.push_back(ReadInteger());
        return true;
    });
}

// ---------------------------------------------------------------------------
// Layer sets

void TOrvelLayerSets::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        if (token != tkLayerSet) return false;
        Sets.emplace_back(ParseChild<TOrvelLayerSet>(this));
        return true;
    });
}

void TOrvelLayerSets::Commit() {
    for (const auto& set : Sets) set->Commit();
}

void TOrvelLayerSet::Parse() {
    if (!BeginParse()) return;
    // The set's name and active layer are its first two words; every quoted
    // string after them names a member, also inside the groups that hold
    // them. A record that ends early keeps the defaults.
    AnsiString* const words[] = {&SetName, &ActiveLayer};
    size_t next = 0;
    ParseLoop([&](int32_t token) {
        const bool word = token == cTokenString || (token == cTokenUnknown && !Parser->TokenText.empty());
        // With the quoted strings "Inner", "3", "4" and "5" at the outer level, "Inner" becomes
        // SetName, "3" ActiveLayer, and "4" and "5" members. A quoted string inside a group is a
        // member even before both words are filled; an unquoted word beyond the first two is
        // dropped.
        if (word && Level == 1 && next < 2) *words[next++] = Parser->TokenText;
        else if (token == cTokenString) Members.push_back(Parser->TokenText);
        return true;
    });
}

void TOrvelLayerSet::Commit() {
    // The host keeps these sets itself.
    for (const char* own : {"All Layers", "Signal Layers", "Plane Layers", "Nonsignal Layers"})
        if (SameText(SetName, own)) return;
    ComPtr<IPCB_Board> board = GetBoardInterface();
    if (!board || !Library) return;
    IPCB_LayerSetsCollection* rawSets = nullptr;
    if (FAILED(board->GetLayerSets(rawSets)) || !rawSets) return;
    ComPtr<IPCB_LayerSetsCollection> collection = ComPtr<IPCB_LayerSetsCollection>::attach(rawSets);
    const TV7_Layer active = Library->GetHostLayerOfText(ActiveLayer);
    ComPtr<IPCB_LayerSet> layers = NewLayerSet();
    if (!layers) return;
    // Without a valid active layer, as with the default "-1", no member is included and the set is
    // written empty.
    if (!IsNoLayer(active)) {
        for (const AnsiString& member : Members) {
            const TV7_Layer layer = Library->GetHostLayerOfText(member);
            if (!IsNoLayer(layer)) Include(layers.get(), layer);
        }
        // The active layer joins the set even when the members do not name it.
        Include(layers.get(), active);
    }
    const WideString name = AnsiToWide(SetName);
    IPCB_BoardLayerSet* existing = nullptr;
    IPCB_BoardLayerSet* item = nullptr;
    // Find serves just to tell an update from an addition, so its reference is released right
    // away. Mind the arguments: Update takes the active layer before the set, Add takes it after.
    if (SUCCEEDED(collection->Find(name, existing)) && existing) {
        existing->Release();
        collection->Update(name, active, layers.get(), 0, item);
    } else {
        collection->Add(name, layers.get(), active, 0, 0, 0, item);
    }
    if (item) item->Release();
}

// ---------------------------------------------------------------------------
// The stack-up

void TOrvellayersStackup::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        if (token != tkLayerStackupData) return false;
        Records.emplace_back(ParseChild<TOrvelLayerStackupData>(this));
        return true;
    });
}

void TOrvelLayerStackupData::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkLayerStackupName: LayerName = ReadString().str(); return true;
            case tkLayerStackupMaterial: Material = ReadString().str(); return true;
            case tkLayerStackupThickness: Thickness = ReadString().str(); return true;
            case tkLayerStackupDielectricConstant: DielectricConstant = ReadString().str(); return true;
            case tkLayerStackupDisplay: Display = ReadBoolean(); return true;
            default: return false;
        }
    });
}

TOrvelLayerDef* TOrvelLayerStackupData::FindLayerDef() const {
    return PcbDesign ? PcbDesign->FindLayerDef(LayerName) : nullptr;
}

void TOrvellayersStackup::Commit() {
    ComPtr<IPCB_Board> board = GetBoardInterface();
    ComPtr<IPCB_LayerStack> stack = LayerStackOf(board.get());
    // The helpers pass null results through, so the one test of top also covers a missing board or
    // stack.
    ComPtr<IPCB_LayerObject> top = LayerObjectOf(stack.get(), LegacyLayerToLayer(cTopLegacy));
    if (!top || !Library) return;
    // Each record, from the last, moves its layer right below the top
    // layer, so the first record ends highest. Only copper layers belong
    // to the stack: a record of a silk or mask layer moves nothing.
    for (auto it = Records.rbegin(); it != Records.rend(); ++it) {
        const TOrvelLayerDef* definition = (*it)->FindLayerDef();
        if (!definition) continue;
        const TV7_Layer layer = Library->GetHostLayer(definition->LayerNumber);
        const uint8_t legacy = LegacyOf(layer);
        if (!IsStackLayer(layer) || !legacy || legacy == cTopLegacy || legacy == cBottomLegacy) continue;
        ComPtr<IPCB_LayerObject> object = LayerObjectOf(stack.get(), layer);
        if (!object) continue;
        // Taken out first so that the layer stands in one place; object holds a reference while it
        // is outside the stack.
        stack->RemoveFromStack(object.get());
        stack->InsertLayerBelow(top.get(), object.get());
    }
}
