// The translator object, its two drivers, the layer table and the services
// every step shares (coordinates, layer lookup, log, progress, owner
// dispatch, options dialog, rules and conversion factors).
#include "PadsTranslator.h"

#include <algorithm>
#include <cmath>

#include "PadsPadStacks.h"
#include "PadsParts.h"
#include "PadsReader.h"
#include "PadsRules.h"
#include "PadsShapes.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Runtime.h"
#include "RT_Units.h"

// These globals outlive a translator object; ClearPadsTranslatorUnitState empties them but leaves
// the dialog factory registered.
std::vector<TPCBHandle> CreatedPolygons;
std::vector<TPCBHandle> TeardropPads;
bool GenerateTeardrops = false;
TPadsOptionsDialogRun PadsOptionsDialogFactory = nullptr;

void ClearPadsTranslatorUnitState() {
    CreatedPolygons.clear();
    TeardropPads.clear();
    GenerateTeardrops = false;
}

namespace {

// Null when there is no client or the PCB server module can't be had; callers must be ready for
// that.
ComPtr<IPCB_ServerInterface> GetPCBServer() {
    ComPtr<IClient> client = GetClient();
    if (!client) return nullptr;
    IServerModule* raw = nullptr;
    if (FAILED(client->GetServerModuleByName(u"PCB", raw)) || !raw) return nullptr;
    ComPtr<IServerModule> module = ComPtr<IServerModule>::attach(raw);
    return module.as<IPCB_ServerInterface>();
}

TPCBHandle HandleOf(IPCB_Primitive* p) {
    TPCBHandle h = nullptr;
    if (p) p->GetHandle(h);
    return h;
}

// The used set of BuildLayerTable and its first free layer of a kind.
struct TUsedLayers {
    std::unordered_set<uint32_t> Used;
    // NoLayer is not recorded, so a layer that got no place does not count as used.
    void Add(TV7_Layer l) {
        if (!IsNoLayer(l)) Used.insert(l.Value);
    }
    bool Has(TV7_Layer l) const { return Used.count(l.Value) != 0; }
    // Finds a layer but does not reserve it: without an Add in between, a second call returns the
    // same one. With Mechanical 1 and 2 used, the first free mechanical layer is 3. NoLayer means
    // that all layers of the kind are taken.
    TV7_Layer FirstFree(TLayerKind kind) {
        const int32_t count = kind == TLayerKind::MidLayer ? 30 : kind == TLayerKind::InternalPlane ? 16 : 32;
        for (int32_t n = 1; n <= count; ++n) {
            const TV7_Layer l = kind == TLayerKind::MidLayer        ? MidLayer(n)
                                : kind == TLayerKind::InternalPlane ? InternalPlaneLayer(n)
                                                                    : MechanicalLayer(n);
            if (!Has(l)) return l;
        }
        return NoLayer;
    }
};

// Halves to even; values beyond the host's coordinate range are held at its
// ends instead of wrapping.
int32_t RoundHalfEven(double v) {
    // Follows the current rounding mode, by default to the nearest even number: 2.5 gives 2 and
    // 3.5 gives 4.
    const double r = std::nearbyint(v);
    // The negated test also catches NaN, which compares false with everything and becomes 0.
    // Without it, NaN would reach the cast, whose result is then undefined.
    if (!(r > -2147483647.0)) return r != r ? 0 : -2147483647;
    if (r > 2147483647.0) return 2147483647;
    return static_cast<int32_t>(r);
}

}  // namespace

void SwapDoubles(double& a, double& b) { std::swap(a, b); }

// Groups are tried before the board, so a primitive of a component or other group lands in that
// group. An owner that is neither a group nor an object of kind 25, the board, gives false.
bool AddPrimitiveToParent(TPCBHandle owner, IPCB_Primitive* primitive) {
    if (!owner || !primitive) return false;
    ComPtr<IPCB_ServerInterface> server = GetPCBServer();
    if (!server) return false;
    void* raw = nullptr;
    bool found = false;
    if (FAILED(server->InterfaceOfHandle(owner, IPCB_Primitive::IID, raw, found)) || !found || !raw) return false;
    ComPtr<IPCB_Primitive> parent = ComPtr<IPCB_Primitive>::attach(static_cast<IPCB_Primitive*>(raw));
    if (ComPtr<IPCB_Group> group = parent.as<IPCB_Group>()) return SUCCEEDED(group->AddPCBObject(primitive));
    uint8_t kind = 0;
    parent->GetObjectKind(kind);
    if (kind == 25)
        if (ComPtr<IPCB_Board> board = parent.as<IPCB_Board>()) return SUCCEEDED(board->AddPCBObject(primitive));
    return false;
}

// ---------------------------------------------------------------------------
// Life cycle

TPadsTranslator::TPadsTranslator(TPCBHandle board, TPadsFileStructure* structure)
    : Options(std::make_unique<TPADSImporterOption>()), Structure(structure), server_(GetPCBServer()) {
    // PADS layer numbers start at 1, so slot 0 stays unused: 30 layers need 31 entries.
    LayerTable.assign(static_cast<size_t>((structure ? structure->LayerCount : 30) + 1), NoLayer);
    CoordinateFactor = 10000.0;
    // A handle names the target board; a null handle means the host's current board.
    if (board) {
        Board = InterfaceOfHandle<IPCB_Board>(board);
    } else if (server_) {
        IPCB_Board* raw = nullptr;
        if (SUCCEEDED(server_->GetCurrentPCBBoard(raw)) && raw) Board = ComPtr<IPCB_Board>::attach(raw);
    }
    // Throwing here lets the later steps use Board without testing it.
    if (!IsBoardValid()) {
        Board = nullptr;
        throw EPadsTranslatorError("Invalid board interface! (PadsTranslator)");
    }
    boardHandle_ = HandleOf(Board.get());
    Board->GetDisplayUnit(displayUnit_);
}

TPadsTranslator::~TPadsTranslator() {
    // The interfaces are let go in the body, while server_, a member destroyed after it, is still
    // held.
    Contour = nullptr;
    Board = nullptr;
}

// Gives null unless the call succeeds, the object is found and a pointer comes back. The returned
// ComPtr takes over the reference the host handed out.
template <class T>
ComPtr<T> TPadsTranslator::InterfaceOfHandle(TPCBHandle handle) const {
    if (!handle || !server_) return nullptr;
    void* raw = nullptr;
    bool found = false;
    if (FAILED(server_->InterfaceOfHandle(handle, T::IID, raw, found)) || !found || !raw) return nullptr;
    return ComPtr<T>::attach(static_cast<T*>(raw));
}

// The host makes a plain primitive, and its handle is then used to ask for the wanted interface.
// The handle is filled before that second step, so test the returned pointer, not the handle, to
// learn whether the object can be used.
template <class T>
ComPtr<T> TPadsTranslator::NewObject(uint8_t kind, TPCBHandle& handle) {
    handle = nullptr;
    if (!server_) return nullptr;
    IPCB_Primitive* raw = nullptr;
    if (FAILED(server_->PCBObjectFactory(kind, 0, 0, raw)) || !raw) return nullptr;
    ComPtr<IPCB_Primitive> object = ComPtr<IPCB_Primitive>::attach(raw);
    handle = HandleOf(object.get());
    return InterfaceOfHandle<T>(handle);
}

// The template bodies are in this .cpp, so each type that other sources use has to be instantiated
// here. A new type without its line compiles there but fails to link.
template ComPtr<IPCB_Track> TPadsTranslator::NewObject<IPCB_Track>(uint8_t, TPCBHandle&);
template ComPtr<IPCB_Arc> TPadsTranslator::NewObject<IPCB_Arc>(uint8_t, TPCBHandle&);
template ComPtr<IPCB_Text> TPadsTranslator::NewObject<IPCB_Text>(uint8_t, TPCBHandle&);
template ComPtr<IPCB_Pad> TPadsTranslator::NewObject<IPCB_Pad>(uint8_t, TPCBHandle&);
template ComPtr<IPCB_Via> TPadsTranslator::NewObject<IPCB_Via>(uint8_t, TPCBHandle&);
template ComPtr<IPCB_Net> TPadsTranslator::NewObject<IPCB_Net>(uint8_t, TPCBHandle&);
template ComPtr<IPCB_Component> TPadsTranslator::NewObject<IPCB_Component>(uint8_t, TPCBHandle&);
template ComPtr<IPCB_Component> TPadsTranslator::InterfaceOfHandle<IPCB_Component>(TPCBHandle) const;
template ComPtr<IPCB_Net> TPadsTranslator::InterfaceOfHandle<IPCB_Net>(TPCBHandle) const;
template ComPtr<IPCB_Primitive> TPadsTranslator::InterfaceOfHandle<IPCB_Primitive>(TPCBHandle) const;
template ComPtr<IPCB_Group> TPadsTranslator::InterfaceOfHandle<IPCB_Group>(TPCBHandle) const;
template ComPtr<IPCB_Text> TPadsTranslator::InterfaceOfHandle<IPCB_Text>(TPCBHandle) const;
template ComPtr<IPCB_Region> TPadsTranslator::NewObject<IPCB_Region>(uint8_t, TPCBHandle&);
template ComPtr<IPCB_Polygon> TPadsTranslator::NewObject<IPCB_Polygon>(uint8_t, TPCBHandle&);
template ComPtr<IPCB_SplitPlane> TPadsTranslator::NewObject<IPCB_SplitPlane>(uint8_t, TPCBHandle&);
template ComPtr<IPCB_Polygon> TPadsTranslator::InterfaceOfHandle<IPCB_Polygon>(TPCBHandle) const;
template ComPtr<IPCB_SplitPlane> TPadsTranslator::InterfaceOfHandle<IPCB_SplitPlane>(TPCBHandle) const;
template ComPtr<IPCB_FromTo> TPadsTranslator::NewObject<IPCB_FromTo>(uint8_t, TPCBHandle&);
template ComPtr<IPCB_Rule> TPadsTranslator::InterfaceOfHandle<IPCB_Rule>(TPCBHandle) const;
template ComPtr<IPCB_Via> TPadsTranslator::InterfaceOfHandle<IPCB_Via>(TPCBHandle) const;
template ComPtr<IPCB_DifferentialPair> TPadsTranslator::NewObject<IPCB_DifferentialPair>(uint8_t, TPCBHandle&);

void TPadsTranslator::DestroyObject(IPCB_Primitive* object) {
    if (server_ && object) server_->DestroyPCBObject(object);
}

// ---------------------------------------------------------------------------
// Drivers

bool TPadsTranslator::Translate() {
    // The table and the option defaults must exist before Run, because ShowOptionsDialog starts
    // from copies of both.
    BuildLayerTable(Structure, LayerTable, *Options);
    bool result = false;
    Run(true, result);
    return result;
}

// For callers that have already settled layers and options: their table replaces the built one and
// Run skips the dialog. Values are assigned while everything is unlocked and the locks are copied
// last, the same order as in ShowOptionsDialog.
bool TPadsTranslator::TranslateWithOptions(const std::vector<TV7_Layer>& table, const TPADSImporterOption& options) {
    LayerTable = table;
    Options->UnlockAll();
    options.AssignTo(*Options);
    options.CopyLocksTo(*Options);
    bool result = false;
    Run(false, result);
    return result;
}

void TPadsTranslator::Run(bool withDialog, bool& result) {
    bool warnings = true;
    // Tells LogMessage, through eventsKept_, whether event lines are worth sending. The value for
    // warnings is not used.
    GetLogKindsKept(LogSection.get(), eventsKept_, warnings);
    // Both factors must be set before the first coordinate is converted. FileCoordinateFactor
    // stays with the file's units, while CoordinateFactor can change through SetConversionFactor.
    FileCoordinateFactor = Structure ? Structure->CoordinateFactor : 10000.0;
    RestoreConversionFactor();
    // The total is needed before StartProgress, and ReportStep uses it again each time it restarts
    // the bar.
    CountItems();
    if (StatusHandler) StatusHandler->StartProgress(ProgressTotal);
    SendBoardMessage();
    if (server_) {
        IPCB_Contour* raw = nullptr;
        if (SUCCEEDED(server_->CreateContour(raw)) && raw) Contour = ComPtr<IPCB_Contour>::attach(raw);
    }
    // Stays false if the dialog is cancelled; the board steps below are then skipped, but the
    // progress display is still closed.
    result = false;
    if (!withDialog || ShowOptionsDialog()) {
        // Matched by Host_EndCursor at the end of this block; an early return added in between
        // would leave the cursor changed.
        Host_BeginCursor(static_cast<uint16_t>(-11));
        if (Structure && Structure->Incomplete)
            LogMessage("The file ended before its *END* keyword: the design may be incomplete.", cPadsWarning);
        if (Structure) {
            Board->SetXOrigin(ToBoardLength(Structure->Parameters.OriginX));
            Board->SetYOrigin(ToBoardLength(Structure->Parameters.OriginY));
        }
        ReportStep("Creating Mechanical Layer Pairs...", 0);
        CreateMechanicalLayerPairs();
        ReportStep("Creating Nets...", 0);
        CreateNets();
        CreateLayerStack();
        // Comes after both the nets and the layer stack, since it ties the one to the other.
        if (Structure && Structure->LayersLoaded) AssignPlaneNets();
        // Metric files show the board in unit 0, others in unit 1. The unit is read back so that
        // LengthToText writes log lengths in the unit the board now shows.
        Board->SetDisplayUnit(Structure && Structure->FileUnits == cPadsUnitsMetric ? 0 : 1);
        Board->GetDisplayUnit(displayUnit_);
        ChangeLayerNames();
        ChooseJumperLayer();
        ReportStep("Creating Rules...", 0);
        CreateRules();
        ReportStep("Creating Strings...", 0);
        CreateTexts();
        ReportStep("Creating Parts...", 0);
        CreateParts();
        ReportUnmatchedPins();
        ReportStep("Creating Tracks...", 0);
        CreateRoutes();
        ReportStep("Creating Lines...", 0);
        CreateLines();
        ReportStep("Creating Polygons...", 0);
        CreatePours();
        CreateDefaultSplitPlanes();
        ShowUsedLayers();
        // Has to follow the steps that fill skippedLabels_, or the label line would lack entries.
        ReportLeftOut();
        // Copies the choice to the global flag, where it can still be read after this translator
        // is gone. A cancelled run doesn't reach this line and leaves the flag as it was.
        GenerateTeardrops = Options->GenerateTeardrops;
        Host_EndCursor();
        result = true;
    }
    if (StatusHandler) {
        StatusHandler->FinishProgress();
        StatusHandler->SetText2(u"");
    }
}

// What was read and has no place on the board, by kind and count, so that
// nothing is left out without a line.
void TPadsTranslator::ReportLeftOut() {
    if (!Structure || Structure->FileVersion == cPadsVersionDecalLibrary) return;
    const TPADSPCBBoard& b = *Structure->Board;
    // A count of 0 writes nothing, so the log names just the kinds that were really left out.
    auto report = [&](int count, const AnsiString& what) {
        if (count > 0) LogMessage(IntToStr(count) + " " + what, cPadsWarning);
    };
    report(b.Clusters->Count(), "cluster(s) of the file are not imported: the board has no clusters (their parts "
                                "keep the cluster number as their union).");
    int poured = 0, cutOuts = 0;
    // A map keeps the kinds sorted, so the same file gives the same text each time.
    std::map<std::string, int> pouredKinds;
    for (int i = 0; i < b.Pours->Count(); ++i) {
        const TPadsPour* pour = b.GetPour(i);
        if (!pour) continue;
        const AnsiString type = UpperCase(pour->PourType);
        // POUROUT records are outlines, and their pieces are searched for cut-outs. Records of
        // another type count as poured copper, grouped by type.
        if (type != "POUROUT") {
            ++poured;
            ++pouredKinds[type];
            continue;
        }
        for (int k = 0; k < pour->PieceListCount(); ++k)
            if (const auto* piece = dynamic_cast<const TPadsPourPolygon*>(pour->GetPiece(k))) {
                const AnsiString kind = UpperCase(piece->PieceType);
                // The comparison adds 1 for a cut-out and 0 for another piece.
                cutOuts += kind == "CUTOUT" || kind == "CIRCUT";
            }
    }
    AnsiString kinds;
    for (const auto& [kind, n] : pouredKinds) kinds += (kinds.empty() ? "" : ", ") + kind + " " + IntToStr(n);
    report(poured, "poured copper record(s) (" + kinds +
                       ") are not imported: the polygons made from the pour outlines are poured again by the host.");
    report(cutOuts, "cut-out(s) of pour outlines are not imported: their polygons are poured without them.");
    int labels = 0;
    AnsiString names;
    int listed = 0;
    // The total covers all skipped labels, but at most eight names are written out. With ten
    // names, the first eight appear with their counts, followed by ", ...".
    for (const auto& [name, n] : skippedLabels_) {
        labels += n;
        if (listed++ < 8) names += (names.empty() ? "" : ", ") + (name.empty() ? AnsiString("(no name)") : name) +
                                   " " + IntToStr(n);
    }
    if (listed > 8) names += ", ...";
    report(labels, "attribute label(s) of parts are not imported as texts (" + names + ").");
}

// Sends through the board if there is one, else through the server, and then only while a current
// board exists. The ComPtr made there is a temporary that releases the board reference at once.
void TPadsTranslator::SendBoardMessage() {
    if (Board) {
        Board->SendMessage(0, 0, 13, 0);
    } else if (server_) {
        IPCB_Board* raw = nullptr;
        if (SUCCEEDED(server_->GetCurrentPCBBoard(raw)) && raw) {
            ComPtr<IPCB_Board>::attach(raw);
            server_->SendMessage(0, 0, 13, 0);
        }
    }
}

// ---------------------------------------------------------------------------
// Layer table

void TPadsTranslator::BuildLayerTable(const TPadsFileStructure* s, std::vector<TV7_Layer>& table,
                                      TPADSImporterOption& o) {
    using O = TPADSImporterOption;
    // Does two jobs: it sets each option's default from what the file contains, and it gives each
    // PADS layer a host layer. Without a structure the options are still set and the table holds
    // NoLayer throughout.
    const bool library = s && s->FileVersion == cPadsVersionDecalLibrary;
    // Starts from a clean state, so that locks left by an earlier build don't carry over into this
    // one.
    o.UnlockAll();
    auto flag = [&](void (O::*setter)(bool), bool O::*field, O::TOptionIndex index, bool value) {
        (o.*setter)(value);
        // An option that ends up off is locked, so a feature for which the file has no data can't
        // be chosen. The field is read back after the setter instead of trusting the value passed
        // in.
        if (!(o.*field)) o.SetLock(index, true);
    };
    flag(&O::SetAddMissingVia, &O::AddMissingVia, O::oAddMissingVia, !library);
    flag(&O::SetChangeLayerNames, &O::ChangeLayerNames, O::oChangeLayerNames, s && s->LayersLoaded);
    flag(&O::SetImportClearanceRules, &O::ImportClearanceRules, O::oImportClearanceRules, s && s->HasClearanceRules);
    flag(&O::SetGenerateRulesForThermals, &O::GenerateRulesForThermals, O::oGenerateRulesForThermals,
         s && s->HasThermals);
    flag(&O::SetGenerateTeardrops, &O::GenerateTeardrops, O::oGenerateTeardrops,
         !IsTestModeOn() && s && s->HasTeardrops);
    flag(&O::SetImportHighSpeedRules, &O::ImportHighSpeedRules, O::oImportHighSpeedRules, s && s->HasHighSpeedRules);
    flag(&O::SetPadMidValuesToLargest, &O::PadMidValuesToLargest, O::oPadMidValuesToLargest,
         s && s->HasMidLayerPads);
    flag(&O::SetImportRoutingRules, &O::ImportRoutingRules, O::oImportRoutingRules, s && s->HasRoutingRules);
    flag(&O::SetImportPlacementKeepOuts, &O::ImportPlacementKeepOuts, O::oImportPlacementKeepOuts,
         s && s->HasPlacementKeepOuts);
    flag(&O::SetImportCopperAndTraceKeepOuts, &O::ImportCopperAndTraceKeepOuts, O::oImportCopperAndTraceKeepOuts,
         s && s->HasRouteKeepOuts);
    flag(&O::SetImportCopperPourAndPlaneKeepOuts, &O::ImportCopperPourAndPlaneKeepOuts,
         O::oImportCopperPourAndPlaneKeepOuts, s && s->HasCopperKeepOuts);
    // In host units of 1/10000 mil, 100000 is a pullback of 10 mils.
    o.SetPlanePullbackDistance(library ? 0 : 100000);
    if (library) o.SetLock(O::oPlanePullbackDistance, true);
    o.SetRebuildAllPlanes(false);
    // Starts locked; the loop below unlocks it once a layer is mapped to an internal plane.
    o.SetLock(O::oRebuildAllPlanes, true);

    const int32_t count = s ? s->LayerCount : 30;
    table.assign(static_cast<size_t>(count + 1), NoLayer);
    if (!s) return;
    TUsedLayers used;
    // Kept back for the top and bottom assembly layers, which pick names directly. FirstFree
    // therefore starts handing out mechanical layers at 3.
    used.Add(Mechanical1);
    used.Add(Mechanical2);
    // Each host layer is stored at its own PADS layer number, so that a
    // definition left out or given out of order shifts no other layer.
    auto put = [&](int32_t number, TV7_Layer layer) {
        // Marked as used even if the number is outside the table, so a host layer is not offered
        // again.
        used.Add(layer);
        if (number >= 1 && number <= count) table[static_cast<size_t>(number)] = layer;
    };
    const int32_t maxRouting = s->Board ? s->Board->MaxRoutingLayer : 2;
    if (s->LayersLoaded) {
        AnsiString topAssembly, topMask, topSilk, topPaste, bottomAssembly, bottomMask, bottomSilk, bottomPaste;
        // The first component layer met supplies the top names and later ones the bottom names.
        // They are gathered in the same pass that uses them, so a mask, silk, paste or assembly
        // layer is matched only if its component layer came earlier in the list.
        bool firstComponent = true;
        for (int i = 0; i < s->Layers->Count(); ++i) {
            const TPadsLayer* d = s->GetLayer(i);
            if (!d) continue;
            if (d->Component == "Y" || d->LayerType == "COMPONENT") {
                AnsiString& assembly = firstComponent ? topAssembly : bottomAssembly;
                AnsiString& mask = firstComponent ? topMask : bottomMask;
                AnsiString& silk = firstComponent ? topSilk : bottomSilk;
                AnsiString& paste = firstComponent ? topPaste : bottomPaste;
                assembly = d->AssociatedAssembly;
                mask = d->AssociatedSolderMask;
                silk = d->AssociatedSilkScreen;
                paste = d->AssociatedPasteMask;
                firstComponent = false;
            }
            const AnsiString& type = d->LayerType;
            const AnsiString& name = d->LayerName;
            // Matches by layer name: a SOLDER_MASK layer named as the first component layer's
            // solder mask becomes TopSolder. Empty names are skipped, as they would match an
            // unnamed layer. A layer that matches neither side gets a free mechanical layer.
            auto pick = [&](const AnsiString& top, TV7_Layer topLayer, const AnsiString& bottom,
                            TV7_Layer bottomLayer) {
                if (!top.empty() && name == top) return topLayer;
                if (!bottom.empty() && name == bottom) return bottomLayer;
                return used.FirstFree(TLayerKind::Mechanical);
            };
            TV7_Layer layer = NoLayer;
            if (type == "UNASSIGNED") {
                layer = used.FirstFree(TLayerKind::Mechanical);
            } else if (type == "SOLDER_MASK") {
                layer = pick(topMask, TopSolder, bottomMask, BottomSolder);
            } else if (type == "ASSEMBLY") {
                layer = pick(topAssembly, Mechanical1, bottomAssembly, Mechanical2);
            } else if (type == "SILK_SCREEN") {
                layer = pick(topSilk, TopOverlay, bottomSilk, BottomOverlay);
            } else if (type == "DRILL") {
                // The first drill layer gets the drawing, the second the guide, and further ones
                // share Mechanical 16.
                layer = !used.Has(DrillDrawing) ? DrillDrawing : !used.Has(DrillGuide) ? DrillGuide : Mechanical16;
            } else if (type == "PASTE_MASK") {
                layer = pick(topPaste, TopPaste, bottomPaste, BottomPaste);
            } else if (type == "ROUTING") {
                // The plane test comes before the number tests, so a plane that is not a component
                // layer becomes an internal plane whatever its number. With four routing layers
                // and layer 2 a plane, the result is top, internal plane 1, mid layer 1, bottom.
                if ((d->Plane == "CAM" || d->Plane == "MIXED") && d->Component != "Y" && d->IsPlaneCandidate()) {
                    layer = used.FirstFree(TLayerKind::InternalPlane);
                    o.SetLock(O::oRebuildAllPlanes, false);
                } else if (d->Number == 1) {
                    layer = TopLayer;
                } else if (d->Number == maxRouting) {
                    layer = BottomLayer;
                } else {
                    layer = used.FirstFree(TLayerKind::MidLayer);
                }
            } else if (s->FileVersion >= 16) {
                // From version 16 on, a layer of unknown type gets no entry, and GetHostLayer
                // later sends its objects to Mechanical 32. Older files have it treated as a mid
                // layer.
                continue;
            } else {
                layer = used.FirstFree(TLayerKind::MidLayer);
            }
            put(d->Number, layer);
        }
        return;
    }
    // Mechanical 15 and 16 belong to PADS layers 27 and 30: never given out
    // to another layer first.
    used.Add(Mechanical15);
    used.Add(Mechanical16);
    // Without layer definitions the number alone decides, and the order of the tests matters:
    // numbers up to maxRouting are routing layers even where a fixed meaning follows below. With
    // maxRouting = 4, layers 2 and 3 become mid layers 1 and 2, layers 5 to 16 become Mechanical 3
    // to 14, and 17 becomes Mechanical 17, because 15 and 16 are held back.
    for (int32_t n = 1; n <= count; ++n) {
        TV7_Layer layer;
        if (n == 1)
            layer = TopLayer;
        else if (n < maxRouting)
            layer = used.FirstFree(TLayerKind::MidLayer);
        else if (n == maxRouting)
            layer = BottomLayer;
        else if (n == 21)
            layer = TopSolder;
        else if (n == 22)
            layer = BottomPaste;
        else if (n == 23)
            layer = TopPaste;
        else if (n == 24)
            layer = DrillDrawing;
        else if (n == 26)
            layer = TopOverlay;
        else if (n == 27)
            layer = Mechanical15;
        else if (n == 28)
            layer = BottomSolder;
        else if (n == 29)
            layer = BottomOverlay;
        else if (n == 30)
            layer = Mechanical16;
        else
            layer = used.FirstFree(TLayerKind::Mechanical);
        put(n, layer);
    }
}

// Handles the special codes first, then looks a plain layer number up in LayerTable. A code that
// is neither, such as 0, gives MultiLayer, so this method does not itself signal a failure.
TV7_Layer TPadsTranslator::GetHostLayer(int32_t code) const {
    switch (code) {
        case cPadsLayerTop: return TopLayer;
        case cPadsLayerBottom: return BottomLayer;
        case cPadsLayerBoard: return KeepOutLayer;
        case -130: return TopOverlay;
        case cPadsLayerAll: return KeepOutLayer;
        default: break;
    }
    const int32_t count = Structure ? Structure->LayerCount : 30;
    if (code >= 1 && code <= count) {
        // The size is tested as well because the table may come from a caller or the dialog and be
        // shorter than the file's layer count.
        const TV7_Layer l = static_cast<size_t>(code) < LayerTable.size() ? LayerTable[static_cast<size_t>(code)]
                                                                          : NoLayer;
        // A valid number without a host layer goes to Mechanical 32, so its objects are kept
        // rather than lost.
        return IsNoLayer(l) ? MechanicalLayer(32) : l;
    }
    return MultiLayer;
}

// Pad entries have their own codes for top, bottom and inner, which are tested before the general
// lookup. Inner gives NoLayer, as it stands for no single host layer; callers must handle that
// case themselves.
TV7_Layer TPadsTranslator::PadLayerToHostLayer(const TPad& entry) const {
    if (entry.Layer == cPadsPadLayerBottom) return BottomLayer;
    if (entry.Layer == cPadsPadLayerTop) return TopLayer;
    if (entry.Layer == cPadsPadLayerInner) return NoLayer;
    return GetHostLayer(entry.Layer);
}

// ---------------------------------------------------------------------------
// Coordinates

int32_t TPadsTranslator::ToBoardX(double x) const {
    // The origin is in file units and x in the current units, so each has its own factor. In a mil
    // file with origin 100, x = 1 in a metric decal gives 1000000 + 393700.79, rounded to 1393701.
    // Rounding once, after the sum, avoids adding two rounding errors.
    const double origin = Structure ? Structure->Parameters.OriginX : 0;
    return RoundHalfEven(origin * FileCoordinateFactor + x * CoordinateFactor);
}

int32_t TPadsTranslator::ToBoardY(double y) const {
    const double origin = Structure ? Structure->Parameters.OriginY : 0;
    return RoundHalfEven(origin * FileCoordinateFactor + y * CoordinateFactor);
}

int32_t TPadsTranslator::ToBoardLength(double v) const {
    // Lengths don't include the origin. For files before version 4 in inches, the file's factor is
    // used while a part is current, even if CoordinateFactor has been switched to other units.
    const bool fileFactor = Structure && Structure->FileVersion < 4 && Structure->FileUnits == cPadsUnitsInches &&
                            CurrentPart;
    return RoundHalfEven(v * (fileFactor ? FileCoordinateFactor : CoordinateFactor));
}

// Sets how many host units, each 1/10000 mil, one unit of the data takes. One mil is 38100 basic
// units, hence 10000 / 38100; one millimetre is about 39.37 mils, hence 393700.79; one inch is
// 1000 mils, hence 10000000. Unknown units are treated as mils and logged as an error. The factor
// stays in force until it is set again, so a change made for one decal must be undone afterwards.
void TPadsTranslator::SetConversionFactor(uint8_t units) {
    switch (units) {
        case cPadsUnitsBasic: CoordinateFactor = 10000.0 / 38100.0; break;
        case cPadsUnitsMils: CoordinateFactor = 10000.0; break;
        case cPadsUnitsMetric: CoordinateFactor = 393700.7874015748; break;
        case cPadsUnitsInches: CoordinateFactor = 10000000.0; break;
        default:
            CoordinateFactor = 10000.0;
            if (LogSection)
                LogSection->AddText(
                    cLogError,
                    AnsiToWide("Error setting conversion factor. This could lead to serious problems and unpredicted "
                               "program behaviour. Please make sure, that all data in file use valid PADS units "
                               "(Basic, Mils, Milimeters, Inches)."));
    }
}

TPCBHandle TPadsTranslator::FindNetByName(const AnsiString& name) const {
    // The search key is in upper case, so names must be put into NetsByName in upper case too.
    // Null means there is no such net.
    auto it = NetsByName.find(UpperCase(name));
    return it == NetsByName.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------
// Services

void TPadsTranslator::LogMessage(const AnsiString& text, uint8_t severity) {
    // Does nothing without a log section. Events are also dropped if the log doesn't keep them,
    // which saves converting their text, and an unknown severity is ignored.
    if (!LogSection) return;
    uint8_t kind;
    switch (severity) {
        case cPadsEvent:
            if (!eventsKept_) return;
            kind = cLogEvent;
            break;
        case cPadsWarning: kind = cLogWarning; break;
        case cPadsError: kind = cLogError; break;
        default: return;
    }
    LogSection->AddText(kind, AnsiToWide(text));
}

// Restarts the bar for each step and then moves it by the whole position so far: after 40 items
// the fresh bar is stepped by 40. StepProgress, in contrast, passes on just its own count. The
// position is kept up even without a handler.
void TPadsTranslator::ReportStep(const AnsiString& text, int32_t count) {
    ProgressPosition += count;
    if (!StatusHandler) return;
    StatusHandler->FinishProgress();
    StatusHandler->StartProgress(ProgressTotal);
    const WideString wide = AnsiToWide(text);
    StatusHandler->SetText1(wide);
    StatusHandler->SetText2(wide);
    StatusHandler->StepProgress(ProgressPosition);
}

void TPadsTranslator::StepProgress(int32_t count) {
    ProgressPosition += count;
    if (StatusHandler) StatusHandler->StepProgress(count);
}

// The total is the number of rules, parts, signals, texts, lines and pours. The steps that handle
// these items should advance the progress by matching amounts, or the bar ends short of the total
// or beyond it.
void TPadsTranslator::CountItems() {
    ProgressTotal = 0;
    if (!Structure) return;
    if (Structure->Rules) ProgressTotal += Structure->Rules->RuleList->Count();
    const TPADSPCBBoard* b = Structure->Board;
    ProgressTotal += b->Parts->Count() + b->Signals->Count() + b->Texts->Count() + b->Lines->Count() +
                     b->Pours->Count();
}

// Requires both a handle and object kind 25, since an interface pointer alone does not prove that
// a board stands behind it.
bool TPadsTranslator::IsBoardValid() const {
    if (!Board) return false;
    TPCBHandle h = nullptr;
    uint8_t kind = 0;
    Board->GetHandle(h);
    Board->GetObjectKind(kind);
    return h && kind == 25;
}

// Accepts printable ASCII, 32 to 126, and reports anything else, such as a tab or an accented
// letter. Empty text gives false.
bool TPadsTranslator::HasUnsupportedCharacters(const AnsiString& text) {
    for (unsigned char c : text)
        if (c < 32 || c > 126) return true;
    return false;
}

AnsiString TPadsTranslator::LengthToText(int32_t v) const {
    return CoordToUnitString(v, displayUnit_ == 0 ? eUnitMM : eUnitMil);
}

// Takes off the same origin shift that ToBoardX adds, so messages show positions as the file
// counts them. With an origin of 1000000 host units, 1393701 is written as the length 393701,
// about 1 mm.
AnsiString TPadsTranslator::CoordXToText(int32_t x) const {
    const double origin = Structure ? Structure->Parameters.OriginX : 0;
    return LengthToText(x - RoundHalfEven(origin * FileCoordinateFactor));
}

AnsiString TPadsTranslator::CoordYToText(int32_t y) const {
    const double origin = Structure ? Structure->Parameters.OriginY : 0;
    return LengthToText(y - RoundHalfEven(origin * FileCoordinateFactor));
}

bool TPadsTranslator::ShowOptionsDialog() {
    if (IsTestModeOn()) {
        // The dialog's table goes back; its option values go into a set of
        // their own that is dropped.
        return false;
    }
    // Without a registered dialog the import goes on with the defaults from BuildLayerTable.
    if (!PadsOptionsDialogFactory || !Structure) return true;
    // The dialog works on copies of the options and the table, so cancelling leaves the
    // translator's own as they were.
    TPADSImporterOption options;
    Options->AssignTo(options);
    Options->CopyLocksTo(options);
    std::vector<TV7_Layer> table = LayerTable;
    if (!PadsOptionsDialogFactory(options, table, *Structure)) return false;
    LayerTable = table;
    // Slot 0 belongs to no PADS layer, so whatever the dialog put there is cleared.
    if (!LayerTable.empty()) LayerTable[0] = NoLayer;
    // The old locks go first, then the chosen values come in, and the dialog's locks are set last.
    Options->UnlockAll();
    options.AssignTo(*Options);
    options.CopyLocksTo(*Options);
    return true;
}

