/*
 * Collects the records of a layout into typed lists while the archive is parsed, then turns them
 * into objects on a host board. Parsing creates no host objects; Translate does that later in a
 * fixed order. Host nets come first, because component pads, routes, templates and coppers are all
 * tied to them through the HostNet kept in each net record. Most steps gather handles in a list,
 * flush the messages of the item to a log section and then put the list on the board. Polygons are
 * poured again after the other objects are placed, and what was left out is logged at the end.
 */
#include "CsPcbDesignArchive.h"

#include <functional>

#include "RT_Importer.h"
#include "RT_PcbObjects.h"
#include "CsPcbShape.h"
#include "TranslateUtils.h"

namespace {

// Main status texts clear the detail text with them, except in the first
// two steps, which set the main text only.
void MainText(IHandler_Status* status, const char* text, bool clearDetail = true) {
    // Without a status handler the texts are simply dropped, so callers may pass null through.
    if (!status) return;
    OleCheck(status->SetText1(AnsiToWide(text)));
    if (clearDetail) OleCheck(status->SetText2(WideString()));
}

}  // namespace

// Returns 1 for the record kinds taken here, even when such a record fails to parse, and 0 for an
// unknown keyword after counting it. FIGURE and TEXT instead pass on the result of AddParsedTo.
int TCsLayout::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "FIGURE") return AddParsedTo<TCsPcbFigure>(Figures, child);
    if (keyword == "TEXT") return AddParsedTo<TCsPcbText>(Texts, child);
    if (keyword == "COMP") {
        Pending.AddKeyed(keyword, child);
        auto instance = std::make_unique<TCsPcbCompInstance>();
        if (!instance->ParseNode(&child)) return 1;
        // A variant copy is remembered by id but kept out of Components. TranslateConnectivity
        // needs the id to tell a pin on a left-out copy from a pin on a component that does not
        // exist.
        if (instance->IsVariantCopy()) {
            VariantCopies.insert(instance->Id);
            return 1;
        }
        // The id is copied first because the next call moves the instance away; reading
        // instance->Id among the same arguments could touch an already emptied pointer.
        const AnsiString id = instance->Id;
        Components.AddObject(id, std::move(instance));
        return 1;
    }
    if (keyword == "NET") {
        Pending.Add(keyword);
        AddParsedTo<TCsPcbNet>(Nets, child);
        return 1;
    }
    if (keyword == "BOARD") {
        Pending.Add(keyword);
        // Parsed into a local object so that an unreadable BOARD leaves the Board member as it
        // was. On success just the id, line code and outline are taken over and Read is set; a
        // later readable BOARD replaces them.
        TCsBoard board;
        if (board.ParseNode(&child)) {
            Board.Id = board.Id;
            Board.LineCodeId = board.LineCodeId;
            Board.Read = true;
            Board.Outline.ShapeKind = board.Outline.ShapeKind;
            Board.Outline.Segments = std::move(board.Outline.Segments);
        }
        return 1;
    }
    if (keyword == "TEMPLATE") {
        Pending.Add(keyword);
        AddParsedTo<TCsPcbTemplate>(Templates, child);
        return 1;
    }
    if (keyword == "COPPER") {
        Pending.Add(keyword);
        AddParsedTo<TCsPcbCopper>(Coppers, child);
        return 1;
    }
    if (keyword == "DOCSYMBOL") {
        Pending.Add(keyword);
        AddParsedTo<TCsDocSymbol>(DocSymbols, child);
        return 1;
    }
    if (keyword == "DIMENSIONS") {
        Pending.Add(keyword);
        Dimensions.ParseNode(&child);
        return 1;
    }
    if (keyword == "AREA") {
        // An area that cannot be parsed is counted under its own name, so LogNotImported lists it
        // among the warnings and not as an unknown keyword.
        if (!AddParsedTo<TCsPcbArea>(Areas, child)) ++NotImported["AREA (unreadable)"];
        return 1;
    }
    ++NotImported[keyword];
    return 0;
}

// The areas share one handle list, which goes onto the board in a single call once the last one is
// translated.
void TCsLayout::TranslateAreas(IPCB_Board* board, TCsPcbAssignments& assignments, IHandler_Status* status) {
    if (Areas.empty()) return;
    MainText(status, "Translate areas...");
    TCsHandleList list;
    for (const auto& area : Areas) TranslateArea(*area, assignments, list);
    AddPrimitivesToBoard(list, board);
}

// Design-rule error marks and net synchronisation settings carry no board
// object; every other record of the layout the translation does not know is
// named as left out.
void TCsLayout::LogNotImported() const {
    // Builds two comma-separated texts, one logged as a note and one as a warning. Counts of 3 for
    // ERRORMARK and 1 for NETSYNCH give "ERRORMARK (3), NETSYNCH (1)" in the note; an empty text
    // logs nothing.
    AnsiString marks, others;
    for (const auto& [keyword, count] : NotImported) {
        AnsiString& text = keyword == "ERRORMARK" || keyword == "NETSYNCH" ? marks : others;
        text += (text.empty() ? "" : ", ") + keyword + " (" + IntToStr(count) + ")";
    }
    if (!marks.empty()) LogPcbNote("Layout records with no board object, not imported: " + marks);
    if (!others.empty()) LogPcbLine(cLogWarning, AnsiString(), "Layout records not imported: " + others);
    // Junction points, copper terminals and unrouted connections carry no
    // board object of their own: the nets' pads, tracks and copper show them.
    std::map<AnsiString, int> netRecords;
    // Sums the counts over the nets, so one net with 2 JPT records and another with 3 are reported
    // together as "JPT (5)".
    for (const auto& net : Nets)
        for (const auto& [keyword, count] : net->NotImported) netRecords[keyword] += count;
    AnsiString plain, lost;
    for (const auto& [keyword, count] : netRecords) {
        AnsiString& text = keyword == "JPT" || keyword == "COPTERM" || keyword == "CONN without ROUTE" ? plain : lost;
        text += (text.empty() ? "" : ", ") + keyword + " (" + IntToStr(count) + ")";
    }
    if (!plain.empty()) LogPcbNote("Net records with no board object, not imported: " + plain);
    if (!lost.empty()) LogPcbLine(cLogWarning, AnsiString(), "Net records not imported: " + lost);
}

void TCsLayout::TranslateRules(IPCB_Board* board, const TCsPcbAssignments& assignments) {
    const TCsPcbCodeDefs* codes = assignments.PcbCodeDefs();
    if (!codes) return;
    // Declared outside the loop so that the calls share one list of names; a spacing code that
    // yields no rule is passed over.
    std::vector<AnsiString> names;
    for (const auto& code : codes->SpacingCodes)
        if (ComPtr<IPCB_Rule> rule = CreateClearanceRule(*code, names)) OleCheck(board->AddPCBObject(rule.get()));
}

// The pointer is borrowed: the net record's HostNet holds the reference. Null means either that no
// net has this id or that its host net was not made, so a call before CreateNets finds nothing.
IPCB_Net* TCsLayout::FindHostNet(const AnsiString& id) const {
    for (const auto& net : Nets)
        if (net->Id == id) return net->HostNet.get();
    return nullptr;
}

// Gathers the distinct layers of the coppers poured from the template. Three coppers on one layer
// give one entry, and a template with no poured copper leaves the set empty.
void TCsLayout::CollectPouredLayers(const AnsiString& templateId, std::set<AnsiString, TTextLess>& layers) const {
    for (const auto& c : Coppers)
        if (auto* copper = dynamic_cast<const TCsPcbCopper*>(c.get()); copper && copper->PouredFrom == templateId)
            layers.insert(copper->LayerId);
}

namespace {

// Coppers counts source records that produced something; Regions and Others count the host
// primitives made from them. One copper that becomes a region and four tracks adds 1, 1 and 4.
struct TPourFill {
    int Coppers = 0, Regions = 0, Others = 0;
};

// The poured coppers of the template become the polygon's fill on its layer
// and net: the copper as the file has it, until the host pours it again.
TPourFill FillPolygon(IPCB_Polygon* polygon, const AnsiString& templateId, TCsList<TCsFigure>& coppers,
                      TCsPcbAssignments& assignments) {
    TPourFill fill;
    // Layer and net are read back from the finished polygon, so the fill always matches it,
    // whatever the copper record itself says.
    TV7_Layer layer = NoLayer;
    OleCheck(polygon->GetLayer(layer));
    ComPtr<IPCB_Net> net = ComFetch<IPCB_Net>([&](IPCB_Net*& n) { return polygon->GetNet(n); });
    for (auto& c : coppers) {
        // The list holds figures of the base type, so the cast picks out the coppers. The template
        // test must stay the same as in PouredCount, whose result is compared with the count made
        // here.
        auto* copper = dynamic_cast<TCsPcbCopper*>(c.get());
        if (!copper || copper->PouredFrom != templateId) continue;
        TCsHandleList made;
        copper->TranslateOnLayer(made, assignments, layer);
        if (!made.empty()) ++fill.Coppers;
        for (TPCBHandle handle : made) {
            ComPtr<IPCB_Primitive> object = CsHostInterface<IPCB_Primitive>(handle);
            if (!object) continue;
            (CsHostInterface<IPCB_SegmentedRegion>(handle) ? fill.Regions : fill.Others) += 1;
            // A polygon without a net gets its fill without one. Otherwise the primitive is both
            // told its net and added to that net, so the link exists in both directions.
            if (net) {
                OleCheck(object->SetNet(net.get()));
                OleCheck(net->AddPCBObject(object.get()));
            }
            // The fill is added to the polygon and not to the board directly, which makes it part
            // of the pour.
            OleCheck(polygon->AddPCBObject(object.get()));
        }
    }
    return fill;
}

// Uses the same test as FillPolygon, so the poured total less the coppers that produced something
// is never negative.
int PouredCount(const TCsList<TCsFigure>& coppers, const AnsiString& templateId) {
    int n = 0;
    for (const auto& c : coppers)
        if (auto* copper = dynamic_cast<const TCsPcbCopper*>(c.get()); copper && copper->PouredFrom == templateId) ++n;
    return n;
}

}  // namespace

// Translates each template and then decides what becomes of the copper poured from it: fill of a
// polygon, covered by a split plane, or lost. The three totals are collected over the templates
// and logged once after the loop.
void TCsLayout::TranslateTemplates(IPCB_Board* board, TCsPcbAssignments& assignments, IHandler_Status* status) {
    if (Templates.empty()) return;
    MainText(status, "Translate templates...");
    TPourFill kept;
    int keptTemplates = 0, planeCoppers = 0, lostCoppers = 0;
    for (auto& tpl : Templates) {
        if (status) OleCheck(status->SetText2(AnsiToWide(tpl->Name)));
        TCsHandleList list;
        std::set<AnsiString, TTextLess> layers;
        // Messages are cleared here and flushed below, so the log section named after the template
        // holds what was reported for that template alone.
        ClearMessages();
        CollectPouredLayers(tpl->Id, layers);
        // A template takes a single copper layer. No poured copper gives an empty layer id and one
        // layer gives that id; with two or more, nothing is translated, the list stays empty and
        // the template's coppers end up in the lost count.
        if (layers.size() <= 1) {
            tpl->CopperLayerId = layers.empty() ? AnsiString() : *layers.begin();
            TranslateTemplate(*tpl, assignments, FindHostNet(tpl->NetId), list);
        } else {
            AddError("Unable to translate template - poured copper items are on different layers");
        }
        FlushMessagesToLogSection("Translate template \"" + tpl->Name + "\"");
        // The objects go onto the board before the polygon is filled; the same handles are
        // searched again below.
        AddPrimitivesToBoard(list, board);
        const int poured = PouredCount(Coppers, tpl->Id);
        if (poured == 0) continue;
        ComPtr<IPCB_Polygon> polygon;
        bool plane = false;
        for (TPCBHandle handle : list) {
            // If the list holds several polygons, the last one receives the fill. A polygon also
            // takes precedence over a split plane when both are present.
            if (ComPtr<IPCB_Polygon> p = CsHostInterface<IPCB_Polygon>(handle)) polygon = p;
            if (CsHostInterface<IPCB_SplitPlane>(handle)) plane = true;
        }
        if (polygon) {
            const TPourFill fill = FillPolygon(polygon.get(), tpl->Id, Coppers, assignments);
            kept.Coppers += fill.Coppers;
            kept.Regions += fill.Regions;
            kept.Others += fill.Others;
            // With 5 poured coppers of which 4 gave at least one primitive, 1 is added to the lost
            // count.
            lostCoppers += poured - fill.Coppers;
            ++keptTemplates;
        } else if (plane) {
            planeCoppers += poured;
        } else {
            lostCoppers += poured;
        }
    }
    if (kept.Coppers > 0)
        LogPcbNote("Poured copper kept as the fill of " + IntToStr(keptTemplates) + " polygons: " +
                       IntToStr(kept.Coppers) + " poured copper areas as " + IntToStr(kept.Regions) +
                       " regions and " + IntToStr(kept.Others) + " tracks and arcs (the host pours them again)");
    if (planeCoppers > 0)
        LogPcbNote(IntToStr(planeCoppers) + " poured copper areas of split plane templates left out: the split plane "
                                            "is that copper");
    if (lostCoppers > 0)
        LogPcbLine(cLogWarning, AnsiString(),
                   IntToStr(lostCoppers) + " poured copper areas left out: their template gave no polygon, or they "
                                           "give nothing on its layer");
}

// Coppers poured from a template come back when the template's polygon is
// poured; free coppers are kept as the figures they are, solids as regions.
void TCsLayout::TranslateCoppers(IPCB_Board* board, TCsPcbAssignments& assignments, IHandler_Status* status) {
    if (Coppers.empty()) return;
    MainText(status, "Translate coppers...");
    for (auto& c : Coppers) {
        auto* copper = dynamic_cast<TCsPcbCopper*>(c.get());
        // Poured coppers are skipped because TranslateTemplates has already dealt with them;
        // handling them here too would place the copper twice.
        if (!copper || !copper->PouredFrom.empty()) continue;
        ClearMessages();
        TCsHandleList list;
        copper->Translate(list, assignments);
        if (list.empty()) AddError("Copper " + copper->Id + " on layer " + copper->LayerId + " gives nothing: skipped");
        // An empty net id is not looked up. Copper whose net is missing or has no host net is
        // still placed, just without a net.
        if (IPCB_Net* net = copper->NetId.empty() ? nullptr : FindHostNet(copper->NetId))
            for (TPCBHandle handle : list)
                if (ComPtr<IPCB_Primitive> object = CsHostInterface<IPCB_Primitive>(handle)) {
                    OleCheck(object->SetNet(net));
                    OleCheck(net->AddPCBObject(object.get()));
                }
        FlushMessagesToLogSection("Translate copper \"" + copper->Id + "\"");
        AddPrimitivesToBoard(list, board);
    }
}

// Takes the library as well as the assignments, since TranslateDocSymbol is given both to build
// the symbol's primitives.
void TCsLayout::TranslateDocSymbols(IPCB_Board* board, TCsPcbAssignments& assignments, IHandler_Status* status,
                                    const TCsPcbLibrary& library) {
    if (DocSymbols.empty()) return;
    MainText(status, "Translate documentation symbols...");
    for (const auto& doc : DocSymbols) {
        ClearMessages();
        TCsHandleList list;
        TranslateDocSymbol(*doc, list, library, assignments);
        FlushMessagesToLogSection("Translate documentation symbol \"" + doc->Id + "\"");
        AddPrimitivesToBoard(list, board);
    }
}

void TCsLayout::TranslateDimensions(IPCB_Board* board, TCsPcbAssignments& assignments, IHandler_Status* status) {
    if (Dimensions.LinearDimensions.empty()) return;
    MainText(status, "Translate dimensions...");
    for (const auto& dimension : Dimensions.LinearDimensions) {
        ClearMessages();
        // A dimension that gives no host object is not added, but its messages are still flushed
        // to the log below.
        if (ComPtr<IPCB_Primitive> host = dimension->CreateHostDimension(assignments))
            OleCheck(board->AddPCBObject(host.get()));
        FlushMessagesToLogSection("Translate dimension \"" + dimension->Reference + "\"");
    }
}

// Makes the host nets and stores them in the net records, where the later steps find them. PinName
// has to be set before CreateHostNet is called.
void TCsLayout::CreateNets(IPCB_Board* board) {
    for (auto& net : Nets) {
        // A net known only by its number is named after its first pin.
        if (net->SignalName.empty() && !net->SignalNumber.empty())
            for (const auto& pin : net->Pins)
                if (const TCsPcbCompInstance* c = FindComponent(pin->ComponentId); c && !c->Designator.empty()) {
                    // Pins whose component is not found or has no designator are passed over. If
                    // the first pin's component is missing and the second is pin 2 of R5, the name
                    // is "NetR5_2"; if no pin qualifies, PinName is left alone.
                    net->PinName = "Net" + c->Designator + "_" + pin->PinId;
                    break;
                }
        ComPtr<IPCB_Net> host = net->CreateHostNet();
        // HostNet stays null for this record, and MapPinNets and TranslateConnectivity skip such
        // nets.
        if (!host) continue;
        OleCheck(board->AddPCBObject(host.get()));
        net->HostNet = host;
    }
}

// Tells each component instance which host net its pins belong to. It must run after CreateNets,
// which supplies the nets, and before TranslateComponents, which builds the host components from
// these instances. When two nets name the same pin, the one earlier in Nets wins.
void TCsLayout::MapPinNets() {
    for (const auto& net : Nets) {
        if (!net->HostNet) continue;
        for (const auto& pin : net->Pins)
            if (TCsPcbCompInstance* instance = FindComponent(pin->ComponentId))
                instance->AddPinNet(pin->PinId, net->HostNet.get());
    }
}

void TCsLayout::TranslateComponents(IPCB_Board* board, TCsPcbAssignments& assignments, IHandler_Status* status,
                                    TCsPcbLibrary& library, TCsComponentDefs& componentDefs) {
    // Logged before the empty check below, so a layout holding nothing but variant copies still
    // gets the warning.
    if (!VariantCopies.empty())
        LogPcbLine(cLogWarning, AnsiString(),
                   IntToStr(static_cast<int>(VariantCopies.size())) +
                       " variant copies of components (COMP records with VCOMPMASTER) left out: only the master "
                       "components, the layout's default variant, are imported");
    if (Components.Count() == 0) return;
    MainText(status, "Translate components...");
    for (const auto& [id, instance] : Components) {
        if (status) OleCheck(status->SetText2(AnsiToWide(instance->Designator)));
        ClearMessages();
        // No component comes back when, for instance, its footprint is not in the library; the
        // board is then left alone and the messages are still flushed.
        if (ComPtr<IPCB_Component> component = CreateHostComponent(*instance, library, componentDefs, assignments))
            OleCheck(board->AddPCBObject(component.get()));
        FlushMessagesToLogSection("Translate component \"" + instance->Designator + "\"");
    }
}

// Adds the vias and routes of the nets that have a host net; a net without one is passed over
// along with its pin checks.
void TCsLayout::TranslateConnectivity(IPCB_Board* board, TCsPcbAssignments& assignments,
                                      IHandler_Status* status) {
    if (Nets.empty()) return;
    MainText(status, "Translate net connectivity...");
    for (const auto& net : Nets) {
        if (!net->HostNet) continue;
        if (status) OleCheck(status->SetText2(AnsiToWide(net->DisplayName())));
        ClearMessages();
        // A pin on a variant copy is not reported, because TranslateComponents has already logged
        // those copies as left out. The error does not stop the net: its routes are translated all
        // the same.
        for (const auto& pin : net->Pins)
            if (!FindComponent(pin->ComponentId) && !VariantCopies.count(pin->ComponentId))
                AddError("Pin " + pin->PinId + " of component " + pin->ComponentId +
                           " skipped: the layout has no such component");
        net->TranslateConnectivity(board, assignments);
        FlushMessagesToLogSection("Translate net connectivity \"" + net->DisplayName() + "\"");
    }
}

// The order matters. Nets and the pin map precede components, connectivity, templates and coppers,
// which refer to host nets, and RebuildPours follows the steps that place objects so that the
// polygons are poured against the full board.
void TCsLayout::Translate(IPCB_Board* board, TCsPcbAssignments& assignments, IHandler_Status* status,
                          TCsPcbLibrary& library, TCsComponentDefs& componentDefs) {
    MainText(status, "Create board outline...", false);
    Board.CreateBoardOutline(board, assignments);
    MainText(status, "Create nets...", false);
    CreateNets(board);
    MapPinNets();
    MainText(status, "Translate rules...");
    TranslateRules(board, assignments);
    TranslateComponents(board, assignments, status, library, componentDefs);
    TranslateConnectivity(board, assignments, status);
    TranslateTemplates(board, assignments, status);
    TranslateCoppers(board, assignments, status);
    TranslateAreas(board, assignments, status);
    TranslateDocSymbols(board, assignments, status, library);
    if (!Texts.empty()) {
        MainText(status, "Translate text...");
        TCsHandleList list;
        // Texts is a list of base objects; entries that are not layout texts are ignored.
        for (auto& t : Texts)
            if (auto* text = dynamic_cast<TCsPcbText*>(t.get())) text->Translate(list, assignments);
        AddPrimitivesToBoard(list, board);
    }
    if (!Figures.empty()) {
        MainText(status, "Translate figures...");
        TCsHandleList list;
        for (auto& f : Figures) f->Translate(list, assignments);
        AddPrimitivesToBoard(list, board);
    }
    TranslateDimensions(board, assignments, status);
    RebuildPours(board, status);
    LogNotImported();
}

// Works from the board and not from Templates, so it reaches any polygon there on the filtered
// layers, wherever it came from.
void TCsLayout::RebuildPours(IPCB_Board* board, IHandler_Status* status) {
    ComPtr<IPCB_BoardIterator> iterator =
        ComFetch<IPCB_BoardIterator>([&](IPCB_BoardIterator*& i) { return board->BoardIterator_Create(i); });
    if (!iterator) return;
    TLegacyLayerSet layers;
    // Covers layers 1 to 75 inclusive; a polygon on a layer outside the set would be neither
    // counted nor poured.
    for (uint8_t l = 1; l <= 75; ++l) layers.Set(l);
    OleCheck(iterator->AddFilter_LayerSet(layers));
    // The object filter is a bit mask with one bit per object kind, hence the shift by the kind's
    // number.
    OleCheck(iterator->AddFilter_ObjectSet(1u << ePolygonObject));
    // The board is walked twice with the same iterator: first to count, because StartProgress
    // needs the total in advance, then to rebuild. FirstPCBObject starts each walk afresh.
    auto walk = [&](const std::function<void(IPCB_Polygon&)>& each) {
        IPCB_Primitive* raw = nullptr;
        OleCheck(iterator->FirstPCBObject(raw));
        while (raw) {
            // attach takes over the reference the iterator handed out without adding another, so
            // it is released at the end of each pass. raw is reset before the next call and the
            // loop ends when that call leaves it null.
            ComPtr<IPCB_Primitive> object = ComPtr<IPCB_Primitive>::attach(raw);
            if (ComPtr<IPCB_Polygon> polygon = object.as<IPCB_Polygon>()) each(*polygon);
            raw = nullptr;
            OleCheck(iterator->NextPCBObject(raw));
        }
    };
    int32_t count = 0;
    walk([&](IPCB_Polygon&) { ++count; });
    // Progress is started and finished inside this block, so a board without polygons shows no
    // progress at all.
    if (count > 0) {
        MainText(status, "Rebuilding Copper Pour Polygons...");
        if (status) OleCheck(status->StartProgress(count));
        walk([&](IPCB_Polygon& polygon) {
            if (status) {
                WideString name;
                OleCheck(polygon.GetName(name));
                OleCheck(status->SetText2(name));
                OleCheck(status->StepProgress(1));
            }
            // The repour flag is set between BeginModify and Rebuild, so that the rebuild computes
            // the fill anew and does not keep the one made from the file's poured copper.
            OleCheck(polygon.BeginModify());
            OleCheck(polygon.SetRepour(true));
            OleCheck(polygon.Rebuild());
        });
        if (status) {
            OleCheck(status->SetText1(WideString()));
            OleCheck(status->SetText2(WideString()));
            OleCheck(status->FinishProgress());
        }
    }
    // The board made the iterator and must also dispose of it; it cannot be used after this call.
    OleCheck(board->BoardIterator_Destroy(iterator.get()));
}

// Parts and layout are read into members of this class; other keywords, such as those for the
// shared sections, go to the base archive.
int TCsPcbDesignArchive::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "PARTS") return ComponentDefs.ParseNode(&child);
    if (keyword == "LAYOUT") return Layout.ParseNode(&child);
    return TCsPcbArchive::HandleChild(keyword, child);
}

void TCsPcbDesignArchive::Translate(IPCB_Board* board, IHandler_Status* status) {
    // The current log section is held here and put back at the end, so the caller goes on logging
    // where it was.
    ComPtr<ILogSection> remembered(GetLogSection());
    // Resolution and header are registered by address, so this archive must outlive their use.
    // They are set before the first step that converts anything.
    SetCurrentResolution(&Header.Resolution);
    SetCurrentHeader(&Header);
    SetCurrentBoard(board);
    MainText(status, "Setup layer stack...");
    // The layer stack is set up before the layout is translated, because the objects placed there
    // refer to board layers.
    PcbAssignments().LayerDefs.SetupLayerStack(board);
    // The cast is unchecked: Library must be set and must really be a layout library by the time
    // this runs.
    Layout.Translate(board, PcbAssignments(), status, static_cast<TCsPcbLibrary&>(*Library), ComponentDefs);
    SetLogSection(remembered.get());
}
