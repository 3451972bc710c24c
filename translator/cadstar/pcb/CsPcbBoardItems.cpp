/*
 * Reads the layout's board, template, copper, area and documentation symbol records and turns most
 * of them into host objects: outlines, polygons, split planes, rules, regions and drawing
 * primitives. Reading comes first: ParseTokens takes a record's own words in order, HandleChild
 * its nested records, and a zero result says the record was not taken. The translating functions
 * then look up layers and codes in the assignments, which must already be filled. They append the
 * handles of what they make to a caller's list. The board outline is the exception, as it is
 * written straight to the board. Whatever cannot be translated is mostly reported in a message and
 * passed over, so one bad record does not stop the rest.
 */
#include "CsPcbBoardItems.h"

#include "RT_Importer.h"
#include "RT_PcbObjects.h"
#include "RT_Importer.h"
#include "TranslateUtils.h"

namespace {

constexpr int32_t cRegionCopper = 0, cRegionPolygonCutout = 1;

bool IsPlaneLayer(TV7_Layer l) { return IsInternalPlaneLayer(l); }

// The rule ties the polygon, found by name, to the net, found by its host name, so a template
// "GND1" gives a rule "InPolygon_GND1" scoped to InNamedPolygon('GND1'). TranslateTemplate must
// give the polygon exactly the same name, or the first scope matches nothing. A null result means
// that no rule exists and handle is null too.
ComPtr<IPCB_Rule> CreateTemplateRule(const TCsPcbTemplate& tpl, const AnsiString& netName, TPCBHandle& handle) {
    handle = nullptr;
    ComPtr<IPCB_ServerInterface> server = CsPcbServer();
    if (!server) return nullptr;
    IPCB_Rule* raw = nullptr;
    if (FAILED(server->PCBRuleFactory(0, raw)) || !raw) return nullptr;
    // attach takes over the reference the factory handed out, so the pointer releases it once on
    // every way out.
    ComPtr<IPCB_Rule> rule = ComPtr<IPCB_Rule>::attach(raw);
    ComPtr<IPCB_ClearanceConstraint> clearance = CsHostInterface<IPCB_ClearanceConstraint>(HandleOf(rule.get()));
    if (!clearance) {
        // The factory has already made the rule in the host, and releasing the pointer alone would
        // not remove it.
        server->DestroyPCBObject(rule.get());
        return nullptr;
    }
    OleCheck(rule->SetName(AnsiToWide("InPolygon_" + tpl.Name)));
    OleCheck(rule->SetScope1Expression(AnsiToWide("InNamedPolygon('" + tpl.Name + "')")));
    OleCheck(rule->SetScope2Expression(AnsiToWide("InNet('" + netName + "')")));
    OleCheck(clearance->SetGap(ArchiveUnitsToCoord(tpl.Pouring.Clearance)));
    handle = HandleOf(rule.get());
    return rule;
}

// A template cut-out keeps the pour out of its area: a polygon cut-out region.
void AddCutout(const TCsPcbShape& cutout, TV7_Layer layer, TCsHandleList& list) {
    TCsHandleList made;
    cutout.TranslateAsRegion(made);
    // TranslateAsRegion reports nothing itself here; an empty list is the only sign that the
    // cut-out had too few points.
    if (made.empty()) {
        AddMessage("Template cut-out with fewer than two points skipped");
        return;
    }
    for (TPCBHandle h : made)
        if (ComPtr<IPCB_Region> region = CsHostInterface<IPCB_Region>(h)) {
            OleCheck(region->SetKind(cRegionPolygonCutout));
            OleCheck(region->SetLayer(layer));
            list.push_back(h);
        }
}

}  // namespace

bool TCsBoard::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    LineCodeId = t.NextToken();
    // The line code decides whether the record counts as read; without it CreateBoardOutline does
    // nothing at all, even when an OUTLINE child was parsed.
    Read = !LineCodeId.empty();
    return Read;
}

int TCsBoard::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword != "OUTLINE") return 0;
    // The kind is set before parsing because the child is read straight into the member shape,
    // which is not created for this keyword.
    Outline.ShapeKind = cShapeOutline;
    return Outline.ParseNode(&child);
}

void TCsBoard::CreateBoardOutline(IPCB_Board* board, const TCsPcbAssignments& assignments) const {
    if (!Read) return;
    if (ComPtr<IPCB_BoardOutline> outline =
            ComFetch<IPCB_BoardOutline>([&](IPCB_BoardOutline*& o) { return board->GetBoardOutline(o); }))
        WritePolygonOutline(Outline, outline.get());
    const TCsPcbCodeDefs* codes = assignments.PcbCodeDefs();
    const TCsLineCode* code = codes ? codes->FindLineCode(LineCodeId) : nullptr;
    // An unknown line code costs only the keep-out tracks, as the board outline has already been
    // written above.
    if (!code) return;
    TCsHandleList list;
    Outline.TranslateAsTracks(list, code);
    SetObjectsLayer(list, KeepOutLayer);
    AddPrimitivesToBoard(list, board);
}

int TCsPcbTemplateOutline::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "CUTOUT") {
        auto shape = std::make_unique<TCsPcbShape>();
        shape->ShapeKind = cShapeCutout;
        if (!shape->ParseNode(&child)) return 0;
        // A cut-out joins the list only once it has parsed; a failed one is freed with its
        // unique_ptr, so Cutouts holds no half-read shapes.
        Cutouts.push_back(std::move(shape));
        return 1;
    }
    return TCsPcbShape::HandleChild(keyword, child);
}

// Two code ids and three numbers are required. The results of the next two numbers are ignored, so
// a record that stops after the third is still accepted.
bool TCsPouringProp::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    FirstCodeId = t.NextToken();
    SecondCodeId = t.NextToken();
    if (FirstCodeId.empty() || SecondCodeId.empty()) return false;
    if (!t.TryReadDouble(Clearance) || !t.TryReadDouble(SecondValue) || !t.TryReadDouble(ThirdValue)) return false;
    t.TryReadDouble(FourthValue);
    t.TryReadDouble(FifthValue);
    // An option word has three outcomes. A missing word leaves the defaults, which are off for the
    // first option and on with value 0 for the second. NONE, in any case, turns the option off.
    // Another word turns it on with its number, or with 0 when it is not a number: "0.5" gives
    // true and 0.5, "YES" gives true and 0.
    auto option = [&](bool& has, double& value) {
        const AnsiString word = t.NextToken();
        if (word.empty()) return;
        has = UpperCase(word) != "NONE";
        value = 0;
        // The word has already been taken from the record, so its number is read by a tokenizer of
        // its own.
        TStringTokenizer number(word);
        if (has && !number.TryReadDouble(value)) value = 0;
    };
    option(HasFirstOption, FirstOption);
    option(HasSecondOption, SecondOption);
    return true;
}

bool TCsPcbTemplate::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    LineCodeId = t.NextToken();
    if (Id.empty() || LineCodeId.empty()) return false;
    // The delimiter is changed to the quote for the name, so that a name with blanks stays whole,
    // and changed back for the ids behind it. The net and layer ids may be missing: a template
    // without a net is legal, and a missing layer is dealt with in TranslateTemplate.
    t.SetDelimiters("\"");
    Name = t.NextQuoted();
    t.SetDelimiters(cArchiveBlanks);
    NetId = t.NextToken();
    LayerId = t.NextToken();
    return true;
}

int TCsPcbTemplate::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "POURING") return Pouring.ParseNode(&child);
    if (keyword == "OUTLINE" || keyword == "SOLID") return Outline.ParseNode(&child);
    // A cut-out beside the outline goes through the same handler as one nested in it, so both
    // forms end up in Outline.Cutouts.
    if (keyword == "CUTOUT") return Outline.HandleChild(keyword, child);
    return 0;
}

// Narrow necks are removed only when the first option is off. The second option is a length, and
// islands are judged by the area of a square with that side.
void ApplyPouring(const TCsPouringProp& pouring, IPCB_Polygon* polygon) {
    OleCheck(polygon->SetRemoveNarrowNecks(!pouring.HasFirstOption));
    if (pouring.HasSecondOption) {
        OleCheck(polygon->SetRemoveIslandsByArea(true));
        // A squared coordinate overflows 32 bits from about 0.46 mm up.
        const int64_t side = ArchiveUnitsToCoord(pouring.SecondOption);
        // With a side of 100000 units (10 mil) the threshold is 10,000,000,000, which is why the
        // product is formed in 64 bits before it becomes a double.
        OleCheck(polygon->SetIslandAreaThreshold(static_cast<double>(side * side)));
    } else {
        OleCheck(polygon->SetRemoveIslandsByArea(false));
    }
    OleCheck(polygon->SetPourOver(true));
    OleCheck(polygon->SetTrackSize(ArchiveUnitsToCoord(pouring.ThirdValue)));
}

void TranslateTemplate(TCsPcbTemplate& tpl, const TCsPcbAssignments& assignments, IPCB_Net* net,
                       TCsHandleList& list) {
    const TCsLayerDefs& defs = assignments.LayerDefs;
    TV7_Layer layer = defs.HostLayerOf(tpl.LayerId);
    // The layer of the poured coppers wins over the template's own, but only if it is defined and
    // is a signal or plane layer. This comes before the layer check below, so a template whose own
    // layer is no copper layer can still be translated through its coppers.
    if (!tpl.CopperLayerId.empty() && tpl.CopperLayerId != tpl.LayerId) {
        const TCsLayer* copper = defs.Layers.Find(tpl.CopperLayerId);
        if (copper && (IsSignalLayer(TV7_Layer(copper->HostLayer)) || IsPlaneLayer(TV7_Layer(copper->HostLayer)))) {
            AddMessage("Change template layer to copper items layer \"" + copper->Name + "\"");
            layer = TV7_Layer(copper->HostLayer);
        }
    }
    const TCsPcbCodeDefs* codes = assignments.PcbCodeDefs();
    // The line code is only required to exist; nothing of it goes into the polygon or the plane.
    if (!codes || !codes->FindLineCode(tpl.LineCodeId)) {
        AddError("Template " + tpl.Name + " skipped: line code " + tpl.LineCodeId + " is not defined");
        return;
    }
    if (!IsSignalLayer(layer) && !IsPlaneLayer(layer)) {
        AddError("Template " + tpl.Name + " skipped: layer " + tpl.LayerId + " is not a copper layer");
        return;
    }
    TPCBHandle handle = nullptr;
    if (IsPlaneLayer(layer)) {
        ComPtr<IPCB_SplitPlane> plane = CreatePcbObject<IPCB_SplitPlane>(eSplitPlaneObject, handle);
        if (!plane || !WriteSplitPlaneOutline(tpl.Outline, plane.get())) {
            // Until its handle is in the list nobody else knows the new object, so it has to be
            // destroyed here when its outline cannot be written.
            if (plane) DestroyPcbObject(plane.get());
            AddError("Error translating split plane template: " + tpl.Name);
            return;
        }
        OleCheck(plane->SetLayer(layer));
        if (net) {
            // Membership is recorded on both sides: the net lists the plane and the plane names
            // its net. The polygon below is treated the same way.
            OleCheck(net->AddPCBObject(plane.get()));
            OleCheck(plane->SetNet(net));
        }
        if (!tpl.Outline.Cutouts.empty())
            AddMessage("Cut-outs of split plane template " + tpl.Name + " skipped");
        list.push_back(handle);
        // A plane is complete here: the pouring properties, the clearance rule and the cut-out
        // regions apply to polygons only.
        return;
    }
    ComPtr<IPCB_Polygon> polygon = CreatePcbObject<IPCB_Polygon>(ePolygonObject, handle);
    if (!polygon || !WritePolygonOutline(tpl.Outline, polygon.get())) {
        if (polygon) DestroyPcbObject(polygon.get());
        AddError("Error translating copper pour template " + tpl.Name);
        return;
    }
    OleCheck(polygon->SetName(AnsiToWide(tpl.Name)));
    OleCheck(polygon->SetLayer(layer));
    OleCheck(polygon->SetPourOver(true));
    ApplyPouring(tpl.Pouring, polygon.get());
    // Without a net there is no clearance rule, since its second scope needs a net name. A rule
    // that cannot be made is left out silently and the polygon is still kept.
    if (net) {
        OleCheck(net->AddPCBObject(polygon.get()));
        OleCheck(polygon->SetNet(net));
        WideString netName;
        OleCheck(net->GetName(netName));
        TPCBHandle rule = nullptr;
        if (CreateTemplateRule(tpl, WideToAnsiString(netName), rule)) list.push_back(rule);
    }
    // Cut-outs take the final layer, after any change to the coppers' layer, so that they lie
    // where the polygon pours. The list receives the rule first, then the cut-outs, then the
    // polygon.
    for (const auto& cutout : tpl.Outline.Cutouts) AddCutout(*cutout, layer, list);
    list.push_back(handle);
}

int TCsPcbCopper::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "POURED") {
        PouredFrom = Trim(child.Value);
        return 1;
    }
    if (keyword == "NETREF") {
        NetId = FirstToken(child.Value);
        return 1;
    }
    return TCsPcbFigure::HandleChild(keyword, child);
}

// Coppers find their code in the copper code table, not in the line code table that board outlines
// and templates use. The result is null when the assignments are not those of a PCB or the id is
// unknown.
const TCsLineCode* TCsPcbCopper::GetLineCode(const TCsAssignments& assignments) const {
    const auto* pcb = dynamic_cast<const TCsPcbAssignments*>(&assignments);
    const TCsPcbCodeDefs* codes = pcb ? pcb->PcbCodeDefs() : nullptr;
    return codes ? codes->FindCopperCode(LineCodeId) : nullptr;
}

bool TCsPcbArea::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    LineCodeId = t.NextToken();
    t.SetDelimiters("\"");
    Name = t.NextQuoted();
    t.SetDelimiters(cArchiveBlanks);
    LayerId = t.NextToken();
    // A missing layer is no failure yet, because a child record may still supply it; ParseNode
    // makes the final check after the children are read.
    return !Id.empty();
}

bool TCsPcbArea::ParseNode(TNode* node) {
    // The layer may also follow the usage: (AREA A0 LC1 "AREA0" (USAGE
    // NO_TRACKS) LAY6 (OUTLINE ...)). An area of no layer is unreadable.
    LayerId.clear();
    return TCsPcbFigure::ParseNode(node) && !LayerId.empty();
}

int TCsPcbArea::HandleChild(const AnsiString& keyword, TNode& child) {
    // Sets the flag of a known usage word and returns whether it was one. Flags only accumulate,
    // so several USAGE records add up.
    auto usage = [&](const AnsiString& word) {
        const AnsiString w = UpperCase(Trim(word));
        if (w == "NO_TRACKS") NoTracks = true;
        else if (w == "NO_VIAS") NoVias = true;
        else if (w == "KEEPOUT") Keepout = true;
        else if (w == "ROUTING") Routing = true;
        else if (w == "PLACEMENT") Placement = true;
        else return false;
        return true;
    };
    if (keyword == "USAGE") {
        // The usages are the words of its value or its child records.
        bool any = false;
        std::vector<AnsiString> words;
        SplitString(child.Value, cArchiveBlanks, words);
        // usage is called before the "or", so every word is looked at even after one has matched;
        // the other way round, "NO_TRACKS NO_VIAS" would set only the first flag.
        for (const AnsiString& w : words) any = usage(w) || any;
        for (const auto& c : child.Children)
            if (c) any = usage(c->Name) || any;
        return any;
    }
    // A usage word is also accepted as a record directly under the area, without a USAGE around
    // it.
    if (usage(keyword)) return 1;
    // Text between child records arrives with an empty keyword. Its first word becomes the layer,
    // but only if none is known yet, so a layer in the area's own words takes precedence.
    if (keyword.empty()) {
        if (!LayerId.empty()) return 0;
        TStringTokenizer words(child.Value);
        words.SetDelimiters(cArchiveBlanks);
        LayerId = words.NextToken();
        return !LayerId.empty();
    }
    return TCsPcbFigure::HandleChild(keyword, child);
}

const TCsPcbShape* TCsPcbArea::Outline() const {
    // Shapes can hold other kinds, such as cut-outs, so both the type and the shape kind are
    // tested.
    for (const auto& s : Shapes)
        if (auto* shape = dynamic_cast<const TCsPcbShape*>(s.get());
            shape && (shape->ShapeKind == cShapeOutline || shape->ShapeKind == cShapeSolid))
            return shape;
    return nullptr;
}

AnsiString TCsPcbArea::UsageText() const {
    AnsiString text;
    const std::pair<bool, const char*> words[] = {{NoTracks, "NO_TRACKS"}, {NoVias, "NO_VIAS"}, {Keepout, "KEEPOUT"},
                                                   {Routing, "ROUTING"},    {Placement, "PLACEMENT"}};
    for (const auto& [on, word] : words)
        if (on) text += (text.empty() ? "" : " ") + AnsiString(word);
    return text.empty() ? AnsiString("no usage") : text;
}

// An area can have several usages, and they are handled in turn: first the keep-out region, then
// the room, then a message for what has no counterpart. One area may therefore append both regions
// and a rule.
void TranslateArea(const TCsPcbArea& area, const TCsPcbAssignments& assignments, TCsHandleList& list) {
    const AnsiString what = "Area \"" + area.Name + "\" (" + area.Id + ", " + area.UsageText() + ")";
    const TCsPcbShape* outline = area.Outline();
    // At least three segments are needed to enclose an area; this test stands before all usages,
    // so nothing is made from a smaller outline.
    if (!outline || outline->SegmentCount() < 3) {
        LogPcbLine(cLogWarning, AnsiString(), what + " left out: it has no closed outline of three points or more");
        return;
    }
    const TV7_Layer layer = assignments.LayerDefs.HostLayerOf(area.LayerId);
    const bool keepout = area.NoTracks || area.NoVias || area.Keepout;
    if (keepout) {
        if (IsNoLayer(layer)) {
            LogPcbLine(cLogWarning, AnsiString(), what + " left out: its layer " + area.LayerId +
                                                      " maps to no board layer");
            return;
        }
        TCsHandleList made;
        outline->TranslateAsRegion(made);
        for (TPCBHandle h : made)
            if (ComPtr<IPCB_Region> region = CsHostInterface<IPCB_Region>(h)) {
                OleCheck(region->SetLayer(layer));
                OleCheck(region->SetKeepout(true));
                list.push_back(h);
            }
        if (made.empty()) return;
        // The host's keep-out keeps every object out, not only tracks or vias.
        LogPcbLine(cLogWarning, AnsiString(),
                   what + " made a keep-out region on " + LayerToString(layer) +
                       (area.NoTracks && area.NoVias && !area.Keepout ? AnsiString() : AnsiString(" (it keeps out every object)")));
    }
    if (area.Placement) {
        ComPtr<IPCB_ServerInterface> server = CsPcbServer();
        IPCB_Rule* raw = nullptr;
        if (!server || FAILED(server->PCBRuleFactory(22, raw)) || !raw) return;
        ComPtr<IPCB_Rule> rule = ComPtr<IPCB_Rule>::attach(raw);
        // The rule and the room are two interfaces of one object: the outline and layer are set
        // through the room, the name through the rule, and a single handle goes into the list.
        ComPtr<IPCB_RoomRule> room = rule.as<IPCB_RoomRule>();
        if (!room || !WriteRoomOutline(*outline, room.get())) {
            server->DestroyPCBObject(rule.get());
            return;
        }
        OleCheck(room->SetRoomSetting(1));
        // An area that is only for placement gets its room even when its layer maps to nothing;
        // the room then goes on the top layer.
        OleCheck(room->SetLayer(IsNoLayer(layer) ? TopLayer : layer));
        OleCheck(rule->SetName(AnsiToWide("Room: " + area.Name)));
        list.push_back(HandleOf(rule.get()));
        LogPcbLine(cLogWarning, AnsiString(), what + " made a room: the placement area is not kept otherwise");
    }
    // This covers routing areas and areas without any known usage. Next to another usage only the
    // routing part is reported as not imported; alone, the whole area is reported as left out.
    if (area.Routing || (!keepout && !area.Placement))
        LogPcbLine(cLogWarning, AnsiString(),
                   what + (keepout || area.Placement ? AnsiString(": its routing area is not imported")
                                                     : AnsiString(" left out: the board has nothing of its kind")));
}

bool TCsScale::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    return t.TryReadDouble(Numerator) && t.TryReadDouble(Denominator);
}

bool TCsDocSymbol::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    SymbolId = t.NextToken();
    LayerId = t.NextToken();
    // Tokens are taken in order, so a layer id at the end proves that the two ids before it were
    // there as well.
    return !LayerId.empty();
}

int TCsDocSymbol::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "PT") return Position.ParseNode(&child);
    if (keyword == "SCALE") return Scale.ParseNode(&child);
    return 0;
}

namespace {

// The points a symbol scale moves, with their values, put back on leaving.
class TSymbolPointsKept {
public:
    // Stores pointers into the symbol, so the symbol must outlive this object and must not gain or
    // lose points, shapes or texts meanwhile. The destructor writes the values back, which also
    // happens when a failed host call throws.
    explicit TSymbolPointsKept(TCsSymbol& symbol) {
        for (auto& f : symbol.Figures)
            for (auto& shape : f->Shapes)
                for (auto& segment : shape->Segments)
                    for (auto& p : segment->Points) Keep(*p);
        for (auto& t : symbol.Texts) Keep(t->Position);
    }
    ~TSymbolPointsKept() {
        for (auto& [point, x, y] : kept_) {
            point->X = x;
            point->Y = y;
        }
    }

private:
    void Keep(TCsPoint& p) { kept_.push_back({&p, p.X, p.Y}); }
    struct TKept {
        TCsPoint* Point;
        double X, Y;
    };
    std::vector<TKept> kept_;
};

}  // namespace

void TranslateDocSymbol(const TCsDocSymbol& doc, TCsHandleList& list, const TCsLibrary& library,
                        const TCsPcbAssignments& assignments) {
    const TV7_Layer layer = assignments.LayerDefs.HostLayerOf(doc.LayerId);
    // The library hands out its own symbol, not a copy, and other placements use the same one;
    // that is why any scaling has to be undone.
    auto* symbol = dynamic_cast<TCsPcbSymbol*>(library.FindSymbol(doc.SymbolId));
    if (IsNoLayer(layer) || !symbol) {
        AddError("Documentation symbol " + doc.Id + " skipped: " +
                   (symbol ? "layer " + doc.LayerId + " maps to no board layer"
                           : "symbol " + doc.SymbolId + " is not in the library"));
        return;
    }
    const double a = doc.Scale.Numerator, b = doc.Scale.Denominator;
    TCsHandleList made;
    {
        TSymbolPointsKept kept(*symbol);
        // Scaling is skipped for equal numbers and when either is zero, which also keeps the
        // division defined. A scale of 1 to 2 halves the figure points and text positions.
        if (a != 0 && b != 0 && a != b) symbol->Scale(a / b);
        symbol->TranslateOnLayer(made, assignments, layer);
    }
    // The objects were made around the origin, so they are moved after scaling and the position
    // itself is not scaled. They are kept in a list of their own until now because the caller's
    // list may already hold objects that must stay in place.
    MoveObjects(made, ArchiveUnitsToCoord(doc.Position.X), ArchiveUnitsToCoord(doc.Position.Y));
    list.insert(list.end(), made.begin(), made.end());
}
