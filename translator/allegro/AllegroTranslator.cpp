/*
 * Fills an open board from a loaded design by running the steps in a fixed sequence while two
 * editor switches are held at import values. Translate borrows the layer map for the length of the
 * run, and the layer lookup reads it from there. Objects reach their nets through two name
 * indexes, each built on first use and kept for the life of the translator. Host calls checked
 * with OleCheck throw when they fail, so a failing step ends the sequence, and objects already
 * added stay on the board.
 */
#include "AllegroTranslator.h"

#include "LayerMap_Allegro.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_PcbObjects.h"

const char16_t* const cAllegroBoardSetting = u"SuspendConnectivityUpdates";
const char16_t* const cAllegroSystemOption = u"OnlineDRC";

namespace {

constexpr uint16_t cHourglassCursor = static_cast<uint16_t>(-11);

}  // namespace

void AllegroAssertion(const char* text, int line) {
    throw EAssertionFailed(Format("%s (AllegroTranslator, line %d)", text, line));
}

// Null stands for three cases alike: no PCB server, a failed factory call, and a call that
// succeeds without giving an object. The result must be tested before use.
ComPtr<IPCB_Primitive> NewAllegroPrimitive(uint8_t kind) {
    ComPtr<IPCB_ServerInterface> server = AllegroPcbServer();
    IPCB_Primitive* raw = nullptr;
    if (!server || FAILED(server->PCBObjectFactory(kind, 0, 0, raw)) || !raw) return nullptr;
    return ComPtr<IPCB_Primitive>::attach(raw);
}

ComPtr<IPCB_ServerInterface> AllegroPcbServer() {
    ComPtr<IClient> client = GetClient();
    if (!client) return nullptr;
    IServerModule* raw = nullptr;
    if (FAILED(client->GetServerModuleByName(u"PCB", raw)) || !raw) return nullptr;
    return ComPtr<IServerModule>::attach(raw).as<IPCB_ServerInterface>();
}

// The handle is fetched only to prove that the board is live and is not kept. The design is held
// by reference, so it must outlive the translator.
TAllegroTranslator::TAllegroTranslator(IPCB_Board* board, TAllegroDesign& design) : Board(board), Design(design) {
    TPCBHandle handle = nullptr;
    if (!board || FAILED(board->GetHandle(handle)) || !handle) AllegroAssertion("Invalid board interface!", 189);
}

void TAllegroTranslator::LogMessage(const AnsiString& text, int level) {
    if (!LogSection) return;
    const int kind = level == 3 ? cLogEvent : level == 4 ? cLogWarning : level == 5 ? cLogError : -1;
    if (kind >= 0) OleCheck(LogSection->AddText(static_cast<uint8_t>(kind), AnsiToWide(text)));
}

// Counts of one kind are merged by the text of its name: 2 and then 3 of the same kind leave one
// entry of 5, and so one line in the log.
void TAllegroTranslator::LeaveOut(const char* what, size_t count) {
    for (auto& [kind, n] : LeftOut)
        if (kind == what) {
            n += count;
            return;
        }
    LeftOut.emplace_back(what, count);
}

void TAllegroTranslator::LogLeftOut() {
    for (const auto& [kind, n] : LeftOut)
        LogMessage(Format("Not imported: %d %s.", static_cast<int>(n), kind), 4);
    LeftOut.clear();
}

void TAllegroTranslator::SetStatusTexts(const AnsiString& text1, const AnsiString* text2) {
    if (!StatusHandler) return;
    OleCheck(StatusHandler->SetText1(AnsiToWide(text1)));
    if (text2) OleCheck(StatusHandler->SetText2(AnsiToWide(*text2)));
}

// Returns a finished list instead of exposing the iterator, so callers can change the board while
// they go through the objects. Each bit of kinds is 1 shifted by an object kind.
std::vector<ComPtr<IPCB_Primitive>> TAllegroTranslator::BoardObjects(uint32_t kinds) {
    std::vector<ComPtr<IPCB_Primitive>> objects;
    IPCB_BoardIterator* raw = nullptr;
    OleCheck(Board->BoardIterator_Create(raw));
    if (!raw) return objects;
    ComPtr<IPCB_BoardIterator> iterator = ComPtr<IPCB_BoardIterator>::attach(raw);
    try {
        OleCheck(iterator->AddFilter_ObjectSet(kinds));
        OleCheck(iterator->AddFilter_AllLayers());
        IPCB_Primitive* object = nullptr;
        for (OleCheck(iterator->FirstPCBObject(object)); object; OleCheck(iterator->NextPCBObject(object))) {
            objects.push_back(ComPtr<IPCB_Primitive>::attach(object));
            // The list now owns this reference. With the pointer cleared, a call that leaves it
            // unwritten ends the loop instead of attaching the same object twice.
            object = nullptr;
        }
    } catch (...) {
        // The result is not checked here, so that the error already under way is the one passed
        // on.
        Board->BoardIterator_Destroy(iterator.get());
        throw;
    }
    OleCheck(Board->BoardIterator_Destroy(iterator.get()));
    return objects;
}

bool TAllegroTranslator::Translate(TAllegroLayerMap& layerMap) {
    LayerMap = &layerMap;
    if (Board) OleCheck(Board->SendMessage(0, 0, 13, 0));
    else if (ComPtr<IPCB_ServerInterface> server = AllegroPcbServer()) OleCheck(server->SendMessage(0, 0, 13, 0));
    Host_BeginCursor(cHourglassCursor);

    // The board setting and the editor option are put back whatever
    // happens, so that a failed import does not leave the user's editor
    // changed.
    ComPtr<IPCB_ServerInterface> server = AllegroPcbServer();
    // Both values are read before either is changed, since restore writes back exactly what these
    // variables hold.
    bool boardSetting = false, systemOption = true;
    OleCheck(Board->GetBoardSetting(cAllegroBoardSetting, boardSetting));
    if (server) OleCheck(server->GetSystemOption(cAllegroSystemOption, systemOption));
    // Results are ignored because this also runs while an exception is being handled, and a second
    // throw would hide the first error.
    auto restore = [&] {
        Board->SetBoardSetting(cAllegroBoardSetting, boardSetting);
        if (server) server->SetSystemOption(cAllegroSystemOption, systemOption);
        Host_EndCursor();
    };
    try {
        OleCheck(Board->SetBoardSetting(cAllegroBoardSetting, true));
        if (server) OleCheck(server->SetSystemOption(cAllegroSystemOption, false));
        SetDisplayUnits();
        // Nets come before the steps that build objects: AttachToNet looks a net up by name and
        // silently leaves the object without one when it is not found.
        TranslateNets();
        TranslateWidthRules();
        TranslateConnectStyleRules();
        TranslateLayers();
        TranslateComponents();
        TranslateSingleLayerObjects();
        TranslateVias();
        // Pours are rebuilt once the tracks, pads and vias they must flow around are on the board.
        RebuildPolygons();
        LogLeftOut();
    } catch (...) {
        restore();
        LayerMap = nullptr;
        throw;
    }
    restore();
    // The map belongs to the caller, so the pointer is dropped on both ways out. Without it
    // MappedLayerOf answers Mechanical16 for any layer.
    LayerMap = nullptr;
    if (StatusHandler) {
        OleCheck(StatusHandler->SetText1(u"Saving Design"));
        OleCheck(StatusHandler->SetText2(WideString()));
    }
    return true;
}

void TAllegroTranslator::SetDisplayUnits() {
    switch (Design.BoardView.Units) {
        case cAllegroMils:
        case cAllegroInch:
        case cAllegroMicron:  // as the imperial units; the board keeps its lengths either way
            OleCheck(Board->SetDisplayUnit(1));
            break;
        case cAllegroMM:
        case cAllegroCM:
            OleCheck(Board->SetDisplayUnit(0));
            break;
        default:
            break;
    }
}

// "ALL" in any case is tested first and so wins over a stack-up layer of that name. A name missing
// from the stack-up is warned about, while a stack-up layer without a mapping goes to the same
// Mechanical16 without a message.
TV7_Layer TAllegroTranslator::HostLayerOfAllegroLayer(const AnsiString& name) {
    if (UpperCase(name) == "ALL") return LegacyLayerToLayer(eMultiLayer);
    if (const TAllegroLayer* layer = Design.LayerStackupView.FindLayer(name)) return MappedLayerOf(*layer);
    // Said once per name: a board of many objects on one unknown subclass
    // would otherwise bury the rest of the log.
    if (WarnedLayers.insert(UpperCase(name)).second)
        LogMessage(Format("Unable to locate layer mapping for layer %s, setting layer to Mechanical Layer 16", name),
                   4);
    return Mechanical16;
}

TV7_Layer TAllegroTranslator::MappedLayerOf(const TAllegroLayer& layer) const {
    const TLayerMapping* mapping = LayerMap ? LayerMap->FindMappingObject(layer.Name) : nullptr;
    return mapping ? mapping->Layer : Mechanical16;
}

ComPtr<IPCB_Net> TAllegroTranslator::FindHostNetByName(const AnsiString& name) {
    if (name.empty()) return nullptr;
    // One walk over the board's nets, then the index the net step keeps up:
    // a board of many nets is not walked once per net.
    if (!NetIndexBuilt) {
        for (const ComPtr<IPCB_Primitive>& object : BoardObjects(1u << eNetObject)) {
            ComPtr<IPCB_Net> net = object.as<IPCB_Net>();
            WideString netName;
            // Names are compared without case, and try_emplace keeps the first net met when two
            // differ only in case.
            if (net && SUCCEEDED(net->GetName(netName)))
                NetIndex.try_emplace(UpperCase(WideToAnsiString(netName)), net);
        }
        // Set only after a complete walk: if the walk throws, the next call repeats it, and
        // entries already made are left as they are.
        NetIndexBuilt = true;
    }
    auto it = NetIndex.find(UpperCase(name));
    return it == NetIndex.end() ? nullptr : it->second;
}

// The link is made from both sides, the net taking the object in and the object naming its net. An
// empty or unknown net name leaves the object unattached without a message.
void TAllegroTranslator::AttachToNet(IPCB_Primitive* primitive, const AnsiString& netName) {
    if (!primitive || netName.empty()) return;
    ComPtr<IPCB_Net> net = FindHostNetByName(netName);
    if (!net) return;
    OleCheck(net->AddPCBObject(primitive));
    OleCheck(primitive->SetNet(net.get()));
}

void TAllegroTranslator::AttachPadToNodeNet(IPCB_Primitive* pad, const AnsiString& designator,
                                            const AnsiString& pinNumber) {
    // The first node of a designator and pin number, in net order, names
    // the net: found through an index built once, so that a board of many
    // pads is not walked node by node for each of them.
    if (!NodeNetsBuilt) {
        const TAllegroConnectivityView& view = Design.ConnectivityView;
        for (int32_t i = 0; i < view.GetNetCount(); ++i) {
            const TAllegroNet& net = view.GetNet(i);
            // The tab keeps the two parts of the key apart: U1 pin 12 and U11 pin 2 would both
            // read "U112" without it. A later node with the same key does not replace the first.
            for (const TAllegroNetNode& node : net.Nodes)
                NodeNets.try_emplace(UpperCase(node.RefDes) + '\t' + UpperCase(node.PinNumber), net.Name);
        }
        NodeNetsBuilt = true;
    }
    // The key must be built exactly as in the index, upper case and tab included, or no pad would
    // find its node.
    auto it = NodeNets.find(UpperCase(designator) + '\t' + UpperCase(pinNumber));
    if (it != NodeNets.end()) AttachToNet(pad, it->second);
}

// Null is passed over, so the result of a failed creation can be handed in directly.
void TAllegroTranslator::AddToBoard(IPCB_Primitive* primitive) {
    if (primitive) OleCheck(Board->AddPCBObject(primitive));
}

void TAllegroTranslator::RebuildPolygons() {
    const AnsiString text = "Rebuilding Copper Pour Polygons...";
    SetStatusTexts(text, &text);
    // The polygons are collected first, so the board iterator is already closed when rebuilding
    // starts to change the board.
    const std::vector<ComPtr<IPCB_Primitive>> polygons = BoardObjects(1u << ePolygonObject);
    if (StatusHandler) OleCheck(StatusHandler->StartProgress(static_cast<int32_t>(polygons.size())));
    for (const ComPtr<IPCB_Primitive>& object : polygons) {
        // Stepping before the cast keeps the count equal to the total given to StartProgress, even
        // for an object that does not answer as a polygon.
        if (StatusHandler) OleCheck(StatusHandler->StepProgress(1));
        if (ComPtr<IPCB_Polygon> polygon = object.as<IPCB_Polygon>()) {
            OleCheck(polygon->BeginModify());
            OleCheck(polygon->SetRepour(true));
            OleCheck(polygon->Rebuild());
        }
    }
    if (StatusHandler) OleCheck(StatusHandler->FinishProgress());
}
