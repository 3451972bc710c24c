// The board around the translated objects: host layer names and copper
// data from the PADS layer definitions, the order of the layer stack, and
// teardrops added by the host after the translation.
#include "PadsTranslator.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_CommandLauncher.h"
#include "Rt_Param.h"

namespace {

// Carries the PADS layer definitions over to the host board: names, copper and dielectric data,
// and the order of the stack, with teardrops and layer visibility as closing steps. LayerTable
// leads from a PADS layer number to a host layer. UsedLayers collects the host layers that took a
// name; RenameLayer uses it to notice a layer shared by two definitions and ShowUsedLayers to
// decide what to display, so the renaming has to come before the showing. The layer object fetched
// here is null when the host doesn't give the stack or the layer, and callers test for that.
ComPtr<IPCB_LayerObject> LayerObjectOf(IPCB_Board& board, TV7_Layer layer) {
    IPCB_LayerStack* rawStack = nullptr;
    if (FAILED(board.GetLayerStack(rawStack)) || !rawStack) return nullptr;
    ComPtr<IPCB_LayerStack> stack = ComPtr<IPCB_LayerStack>::attach(rawStack);
    IPCB_LayerObject* raw = nullptr;
    if (FAILED(stack->LayerObject(layer, raw)) || !raw) return nullptr;
    return ComPtr<IPCB_LayerObject>::attach(raw);
}

// Only these two sorts of layer take part in the ordering done by CreateLayerStack.
bool IsStackLayer(TV7_Layer l) { return IsSignalLayer(l) || IsInternalPlaneLayer(l); }

}  // namespace

void TPadsTranslator::SetLayerName(TV7_Layer layer, const AnsiString& name) {
    if (IsNoLayer(layer)) return;
    ComPtr<IPCB_LayerObject> object = LayerObjectOf(*Board, layer);
    if (!object) return;
    WideString current;
    object->GetName(current);
    // The name is checked to its end before anything is set, so one character outside 32 to 127
    // leaves the old name whole. Reading the bytes as unsigned makes the high ones compare as 128
    // to 255.
    for (unsigned char c : name)
        if (c < 32 || c > 127) {
            LogMessage("WARNING: Layer name:" + WideToAnsiString(current) + " can't be changed to: " + name,
                       cPadsWarning);
            return;
        }
    object->SetName(AnsiToWide(name));
}

void TPadsTranslator::RenameLayer(TV7_Layer layer, int32_t number) {
    if (IsNoLayer(layer) || !Structure) return;
    ComPtr<IPCB_LayerObject> object = LayerObjectOf(*Board, layer);
    if (!object) return;
    const AnsiString padsName = Structure->GetLayerName(number);
    // Several PADS layers can map to one host layer. The first replaces the name and each later
    // one is joined to it: "GND" followed by "PWR" gives "GND and PWR".
    if (UsedLayers.count(layer.Value)) {
        WideString current;
        object->GetName(current);
        SetLayerName(layer, WideToAnsiString(current) + " and " + padsName);
    } else {
        SetLayerName(layer, padsName);
    }
    const TPadsLayer* d = Structure->LayersLoaded ? Structure->FindLayer(number) : nullptr;
    // Copper and dielectric data are taken over for these two types only. When two such
    // definitions share a host layer, the later one overwrites the values of the earlier.
    if (d && (d->LayerType == "ROUTING" || d->LayerType == "COMPONENT")) {
        object->SetCopperThickness(ToBoardLength(d->CopperThickness));
        IPCB_DielectricObject* raw = nullptr;
        if (SUCCEEDED(object->GetDielectric(raw)) && raw) {
            ComPtr<IPCB_DielectricObject> dielectric = ComPtr<IPCB_DielectricObject>::attach(raw);
            dielectric->SetDielectricConstant(d->Dielectric);
            dielectric->SetDielectricHeight(ToBoardLength(d->LayerThickness));
        }
    }
    // Recorded even if the name was refused, so the layer still counts as taken for the next
    // definition and is displayed at the end.
    UsedLayers.insert(layer.Value);
}

void TPadsTranslator::ChangeLayerNames() {
    if (!Options->ChangeLayerNames || !Structure) return;
    // PADS layer numbers start at 1 and index LayerTable directly. The second limit keeps a layer
    // count larger than the table from reading past its end.
    for (int32_t n = 1; n <= Structure->LayerCount && static_cast<size_t>(n) < LayerTable.size(); ++n)
        RenameLayer(LayerTable[static_cast<size_t>(n)], n);
}

void TPadsTranslator::CreateLayerStack() {
    if (!Structure || !Structure->LayersLoaded) return;
    IPCB_LayerStack* rawStack = nullptr;
    if (FAILED(Board->GetLayerStack(rawStack)) || !rawStack) return;
    ComPtr<IPCB_LayerStack> stack = ComPtr<IPCB_LayerStack>::attach(rawStack);
    const int32_t electrical = Structure->Board->MaxRoutingLayer;
    ComPtr<IPCB_LayerObject> previous;
    for (int i = 0; i < Structure->Layers->Count(); ++i) {
        const TPadsLayer* d = Structure->GetLayer(i);
        // The number comes from the file, so it is checked against the table before it is used as
        // an index.
        if (!d || d->Number < 1 || d->Number > electrical || static_cast<size_t>(d->Number) >= LayerTable.size())
            continue;
        const TV7_Layer layer = LayerTable[static_cast<size_t>(d->Number)];
        if (!IsStackLayer(layer)) continue;
        IPCB_LayerObject* raw = nullptr;
        if (FAILED(stack->LayerObject(layer, raw)) || !raw) continue;
        ComPtr<IPCB_LayerObject> object = ComPtr<IPCB_LayerObject>::attach(raw);
        // The top and bottom layers are always in the stack; the others join
        // it in the order of the definitions.
        if (!IsTopLayer(layer) && !IsBottomLayer(layer)) {
            // Each layer goes below the one placed before it. For Top, Mid 1, Plane 1, Bottom, Mid
            // 1 goes below Top and Plane 1 below Mid 1. Without a layer placed before, the host
            // chooses the position.
            if (previous && !IsBottomLayer(layer))
                stack->InsertLayerBelow(previous.get(), object.get());
            else
                stack->InsertLayer(LayerToLegacy(layer));
        }
        // The bottom layer is never the reference, so a layer defined after it still goes below
        // the last one above the bottom.
        if (!IsBottomLayer(layer)) previous = object;
    }
}

// Selects the pads collected in TeardropPads and then starts the host's teardrop process on the
// document. True means that the process was started; its outcome is not examined.
bool AddTeardropsToBoard(IServerDocument* document) {
    if (!GenerateTeardrops || !document) return false;
    ComPtr<IClient> client = GetClient();
    if (!client) return false;
    ComPtr<IPCB_ServerInterface> server;
    {
        IServerModule* raw = nullptr;
        if (FAILED(client->GetServerModuleByName(u"PCB", raw)) || !raw) return false;
        server = ComPtr<IServerModule>::attach(raw).as<IPCB_ServerInterface>();
    }
    if (!server) return false;
    for (TPCBHandle h : TeardropPads) {
        void* raw = nullptr;
        bool found = false;
        // A handle that no longer leads to an object is passed over, and the remaining pads are
        // still selected.
        if (FAILED(server->InterfaceOfHandle(h, IPCB_Primitive::IID, raw, found)) || !found || !raw) continue;
        ComPtr<IPCB_Primitive>::attach(static_cast<IPCB_Primitive*>(raw))->SetSelected(true);
    }
    TParameterList parameters;
    for (const char* pair : {"AllPads=True", "AllVias=True", "Selected=False", "Style=Track", "Action=Add",
                             "Report=False", "Force=True"}) {
        const AnsiString p = pair;
        const size_t eq = p.find('=');
        parameters.AddParameter(p.substr(0, eq), p.substr(eq + 1));
    }
    AnsiString text = parameters.GetState_ToString();
    text.resize(std::max<size_t>(text.size() + 1, 1024), '\0');
    client->ShowDocument(document);
    RunProcess("PCB:TearDropSelectedPads", text.data(), 255, document);
    return true;
}

void TPadsTranslator::ShowUsedLayers() {
    // A walk over the board's objects (and what its components hold) gives
    // the layers that carry something: kind by kind, so that an iterator
    // never holds every object of a large board at once.
    std::unordered_set<uint32_t> carrying;
    for (uint32_t kind = eArcObject; kind <= eBoardOutlineObject; ++kind) {
        if (kind == 25) continue;  // the board itself
        IPCB_BoardIterator* rawIterator = nullptr;
        if (FAILED(Board->BoardIterator_Create(rawIterator)) || !rawIterator) break;
        // The filter is a bit set with one bit for each kind: kind 2 gives 4.
        rawIterator->AddFilter_ObjectSet(1u << kind);
        rawIterator->AddFilter_AllLayers();
        rawIterator->AddFilter_Method(2);
        IPCB_Primitive* raw = nullptr;
        for (rawIterator->FirstPCBObject(raw); raw; rawIterator->NextPCBObject(raw)) {
            ComPtr<IPCB_Primitive> object = ComPtr<IPCB_Primitive>::attach(raw);
            TV7_Layer layer;
            if (SUCCEEDED(object->GetLayer(layer))) carrying.insert(layer.Value);
            // Reset before the next call, so that a call which sets nothing ends the loop and the
            // object just released is not attached again.
            raw = nullptr;
        }
        // The iterator is handed back through the board that created it and is therefore not held
        // in a ComPtr.
        Board->BoardIterator_Destroy(rawIterator);
    }
    IPCB_LayerIterator* rawLayers = nullptr;
    if (FAILED(Board->LayerIterator(rawLayers)) || !rawLayers) return;
    ComPtr<IPCB_LayerIterator> layers = ComPtr<IPCB_LayerIterator>::attach(rawLayers);
    bool more = false;
    for (layers->First(more); more; layers->Next(more)) {
        TV7_Layer layer;
        if (FAILED(layers->Layer(layer))) continue;
        // A layer with objects, or one that took a PADS layer's name.
        if (carrying.count(layer.Value) || UsedLayers.count(layer.Value)) Board->SetLayerIsDisplayed(layer, true);
    }
}
