/*
 * Turns the layout's component instances and nets into host components, nets, vias and routed
 * tracks. A component is built from its library footprint, changed to its side, turned, given its
 * pad nets and moved; regions held back while building are then placed by the same transform, and
 * the designator and comment texts follow. A net record collects its pins, vias and connections
 * while it is read. CreateHostNet makes the host net, and TranslateConnectivity later puts the
 * vias and routes on the board under it. The order matters: pin nets have to be given to an
 * instance through AddPinNet before its component is created, and HostNet must be set before
 * connectivity is translated.
 */
#include "CsPcbComponents.h"

#include <cmath>

#include "CsPcbShape.h"

#include "RT_Importer.h"
#include "RT_PcbObjects.h"
#include "TranslateUtils.h"

namespace {

constexpr int32_t cDefaultRouteWidth = 100000;  // 10 mil

// Sets the delimiters on every call, so it also works straight after a quoted name was read with
// other delimiters. False means that the record has no more words.
bool NextBlankToken(TStringTokenizer& t, AnsiString& token) {
    t.SetDelimiters(cArchiveBlanks);
    token = t.NextToken();
    return !token.empty();
}

// The arc record holds no start of its own for this purpose: (sx, sy) is where the previous route
// point ended. The list is passed on to AddArchiveArc, so no handle is appended here.
void AddRouteArc(double sx, double sy, const TCsArc& arc, int32_t width, TV7_Layer layer, TCsHandleList& list) {
    if (ComPtr<IPCB_Arc> host = AddArchiveArc(sx, sy, arc, width, "Route arc with a wrong number of points skipped", list))
        OleCheck(host->SetLayer(layer));
}

void AddRouteTrack(double x1, double y1, double x2, double y2, int32_t width, TV7_Layer layer,
                   TCsHandleList& list) {
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Track> track = CreatePcbObject<IPCB_Track>(eTrackObject, handle);
    if (!track) return;
    OleCheck(track->SetX1(ArchiveUnitsToCoord(x1)));
    OleCheck(track->SetY1(ArchiveUnitsToCoord(y1)));
    OleCheck(track->SetX2(ArchiveUnitsToCoord(x2)));
    OleCheck(track->SetY2(ArchiveUnitsToCoord(y2)));
    OleCheck(track->SetWidth(width));
    OleCheck(track->SetLayer(layer));
    list.push_back(handle);
}

// The layer on the other side of the board for the side-bound layers; others stay.
TV7_Layer OtherSide(TV7_Layer layer) {
    // Each pair works in both directions: TopPaste gives BottomPaste and BottomPaste gives
    // TopPaste. A layer not in the table is returned unchanged.
    static const std::pair<TV7_Layer, TV7_Layer> pairs[] = {
        {TopLayer, BottomLayer}, {TopOverlay, BottomOverlay}, {TopPaste, BottomPaste}, {TopSolder, BottomSolder}};
    for (const auto& [a, b] : pairs) {
        if (layer == a) return b;
        if (layer == b) return a;
    }
    return layer;
}

// Brings an angle into the range from 0 up to 360. fmod keeps the sign of its input, so -30 stays
// -30 and needs the added turn to become 330, while 450 becomes 90.
double Normalised(double degrees) {
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// (x, y) about the footprint origin: mirrored (x to -x) when asked, turned,
// then moved by (dx, dy); rounded as the host turns what a component holds.
void PlacePoint(TCoord& x, TCoord& y, bool mirrored, double degrees, int32_t dx, int32_t dy) {
    const double a = degrees * 3.14159265358979323846 / 180.0;
    // Both coordinates are copied before either is written, as each result needs both. Example:
    // (100, 40) mirrored, turned by 90 degrees and moved by (1000, 0) becomes (-100, 40), then
    // (-40, -100), then (960, -100).
    const double px = mirrored ? -static_cast<double>(x) : static_cast<double>(x), py = static_cast<double>(y);
    const int64_t rx = degrees == 0 ? std::llround(px) : std::llround(px * std::cos(a) - py * std::sin(a));
    const int64_t ry = degrees == 0 ? std::llround(py) : std::llround(px * std::sin(a) + py * std::cos(a));
    x = static_cast<TCoord>(rx + dx);
    y = static_cast<TCoord>(ry + dy);
}

// A pad through the board on the other side: what its top layer had, its
// bottom layer has, and the other way round (the host's change of side
// moves the pad, not its stack).
void SwapSides(IPCB_PadEx* pad) {
    TV7_Layer layer = NoLayer;
    uint8_t mode = 0;
    OleCheck(pad->GetLayer(layer));
    OleCheck(pad->GetMode(mode));
    // Only pads through the board whose stack mode is not 0 are swapped; others are left as they
    // are.
    if (layer != MultiLayer || mode == 0) return;
    struct TSide {
        TCoord X = 0, Y = 0, Offset = 0;
        uint8_t Shape = 0, Percent = 0;
    } side[2];
    const TV7_Layer layers[2] = {TopLayer, BottomLayer};
    // Both sides are read completely before anything is written; swapping in a single pass would
    // copy the first side's new values back onto the second.
    for (int i = 0; i < 2; ++i) {
        OleCheck(pad->GetXSizeOnLayer(layers[i], side[i].X));
        OleCheck(pad->GetYSizeOnLayer(layers[i], side[i].Y));
        OleCheck(pad->GetShapeOnLayer(layers[i], side[i].Shape));
        OleCheck(pad->GetCRPercentOnLayer(layers[i], side[i].Percent));
        OleCheck(pad->GetXPadOffsetOnLayer(layers[i], side[i].Offset));
    }
    for (int i = 0; i < 2; ++i) {
        const TSide& from = side[1 - i];
        OleCheck(pad->SetShapeOnLayer(layers[i], from.Shape));
        OleCheck(pad->SetXSizeOnLayer(layers[i], from.X));
        OleCheck(pad->SetYSizeOnLayer(layers[i], from.Y));
        OleCheck(pad->SetCRPercentOnLayer(layers[i], from.Percent));
        OleCheck(pad->SetXPadOffsetOnLayer(layers[i], from.Offset));
    }
    // The pad's separate top and bottom properties are set to the same swapped values as the layer
    // entries, so the two descriptions agree: the top gets what was read from the bottom.
    OleCheck(pad->SetTopShape(side[1].Shape)), OleCheck(pad->SetTopXSize(side[1].X)), OleCheck(pad->SetTopYSize(side[1].Y));
    OleCheck(pad->SetBotShape(side[0].Shape)), OleCheck(pad->SetBotXSize(side[0].X)), OleCheck(pad->SetBotYSize(side[0].Y));
}

// The host's change of side mirrors where a component's primitives lie,
// not which way they point: a pad's turn and an arc's sweep are mirrored
// here (x to -x: a direction at a runs at 180 - a), so that a pad's copper
// off its hole, and an arc, lie on the side the footprint gives them.
void MirrorTurns(IPCB_Component* component) {
    ComPtr<IPCB_BoardIterator> iterator = ComFetch<IPCB_BoardIterator>(
        [&](IPCB_BoardIterator*& i) { return component->GroupIterator_Create(i); });
    if (!iterator) return;
    // The filter is a bit set with one bit per object kind, here pads and arcs, the two kinds
    // whose angles are changed below.
    OleCheck(iterator->AddFilter_ObjectSet((1u << ePadObject) | (1u << eArcObject)));
    IPCB_Primitive* raw = nullptr;
    OleCheck(iterator->FirstPCBObject(raw));
    while (raw) {
        ComPtr<IPCB_Primitive> object = ComPtr<IPCB_Primitive>::attach(raw);
        if (ComPtr<IPCB_PadEx> pad = object.as<IPCB_PadEx>()) {
            double rotation = 0;
            OleCheck(pad->GetRotation(rotation));
            // A pad at 30 degrees goes to 150, and one at 0 goes to 180, so copper offset to the
            // right of the hole ends up to its left.
            OleCheck(pad->SetRotation(Normalised(180.0 - rotation)));
            SwapSides(pad.get());
        } else if (ComPtr<IPCB_Arc> arc = object.as<IPCB_Arc>()) {
            double a1 = 0, a2 = 0;
            OleCheck(arc->GetStartAngle(a1));
            OleCheck(arc->GetEndAngle(a2));
            // The ends change places as well as being mirrored, because mirroring reverses the
            // sweep: an arc from 0 to 90 becomes 90 to 180. Without the exchange it would run from
            // 180 to 90, the long way round.
            OleCheck(arc->SetStartAngle(Normalised(180.0 - a2)));
            OleCheck(arc->SetEndAngle(Normalised(180.0 - a1)));
        }
        // Cleared before the next call, so that the loop ends if the host leaves the pointer
        // untouched after the last object.
        raw = nullptr;
        OleCheck(iterator->NextPCBObject(raw));
    }
    OleCheck(component->GroupIterator_Destroy(iterator.get()));
}

}  // namespace

// These regions were kept out of the component while it was built, so the host's change of side,
// turn and move did not reach them. The same steps are applied to their points here, and only then
// are they added to the component; calling this before the component has been placed would let the
// host transform them again.
void PlaceHeldRegions(const TCsHandleList& regions, IPCB_Component* component, bool mirrored, double degrees,
                      int32_t x, int32_t y) {
    for (TPCBHandle handle : regions) {
        ComPtr<IPCB_SegmentedRegion> region = CsHostInterface<IPCB_SegmentedRegion>(handle);
        if (!region) continue;
        ChangeRegionRecords(region.get(), [&](TPolySegment& s) {
            PlacePoint(s.vx, s.vy, mirrored, degrees, x, y);
            // Only arc records have a centre and angles to carry along; for the others the vertex
            // is enough.
            if (s.Kind == ePolySegmentArc) {
                PlacePoint(s.cx, s.cy, mirrored, degrees, x, y);
                // Mirrored, an anticlockwise arc from a1 to a2 runs from 180 - a2 to 180 - a1.
                const double a1 = mirrored ? 180.0 - s.Angle2 : s.Angle1;
                const double a2 = mirrored ? 180.0 - s.Angle1 : s.Angle2;
                // The turn is added after mirroring, in the same order as PlacePoint uses. An arc
                // from 0 to 90, mirrored and turned by 90 degrees, becomes 90 to 180 and then 180
                // to 270.
                s.Angle1 = Normalised(a1 + degrees);
                s.Angle2 = Normalised(a2 + degrees);
            }
        });
        if (mirrored) {
            TV7_Layer layer = NoLayer;
            OleCheck(region->GetLayer(layer));
            // The component's change of side came before the region was part of it, so the
            // region's layer has to be changed separately.
            OleCheck(region->SetLayer(OtherSide(layer)));
        }
        OleCheck(component->AddPCBObject(region.get()));
    }
}

// ---------------------------------------------------------------------------
// Component instances

bool TCsPcbCompInstance::ParseTokens(TStringTokenizer& t) {
    // The record reads: id, quoted designator, part id, symbol id. The designator may be empty,
    // but the three ids must be present.
    if (!NextBlankToken(t, Id)) return false;
    t.SetDelimiters("\"");
    Designator = t.NextQuoted();
    if (!NextBlankToken(t, PartId)) return false;
    return NextBlankToken(t, SymbolId);
}

int TCsPcbCompInstance::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "PT") return Position.ParseNode(&child);
    if (keyword == "ORIENT") return ReadNodeDouble(child, Orientation);
    if (keyword == "TEXTLOC") return AddParsedTo<TCsPcbTextLoc>(TextLocs, child);
    if (keyword == "ATTR") return AddParsedTo<TCsAttribute>(Attributes, child);
    if (keyword == "MIRROR") {
        Mirrored = true;
        return 1;
    }
    // An exception gives one pad a pad code other than the footprint's. It needs both the pad
    // number and a non-empty PADCODEREF; if a number is repeated, the first code stays.
    if (keyword == "PADEXCEPTION") {
        int32_t number = 0;
        const TNode* code = child.FindChild("PADCODEREF");
        if (!ReadNodeInteger(child, number) || !code || Trim(code->Value).empty()) return 0;
        PadExceptions.emplace(number, Trim(code->Value));
        return 1;
    }
    if (keyword == "VCOMPMASTER") {
        TStringTokenizer words(child.Value);
        words.SetDelimiters(cArchiveBlanks);
        VariantMasterId = words.NextToken();
        VariantId = words.NextToken();
        // Only the master is required; the variant id may be empty.
        return !VariantMasterId.empty();
    }
    return 0;
}

// A null net is ignored, so the pin stays without an entry and its pad without a net. The net is
// kept as a handle and turned back into an interface by HostNetOfPin.
void TCsPcbCompInstance::AddPinNet(const AnsiString& pinId, IPCB_Net* net) {
    if (net) pinNets_.emplace(pinId, HandleOf(net));
}

ComPtr<IPCB_Net> TCsPcbCompInstance::HostNetOfPin(const AnsiString& pinId) const {
    auto it = pinNets_.find(pinId);
    return it == pinNets_.end() ? nullptr : CsHostInterface<IPCB_Net>(it->second);
}

const TCsTextLoc* TCsPcbCompInstance::FindTextLocOf(const AnsiString& attributeId) const {
    for (const auto& loc : TextLocs)
        if (loc->AttributeId == attributeId) return loc.get();
    return nullptr;
}

// Attributes carry ids, not names, so each id is resolved through the attribute names in the code
// definitions. The first one called VALUE, in any case, is taken; an id without a definition is
// passed over.
const TCsAttribute* TCsPcbCompInstance::FindValueAttribute(const TCsAssignments& assignments) const {
    if (!assignments.CodeDefs) return nullptr;
    for (const auto& a : Attributes) {
        const TCsAttributeName* name = assignments.CodeDefs->FindAttributeName(a->Id);
        if (name && UpperCase(name->Name) == "VALUE") return a.get();
    }
    return nullptr;
}

// Pads are matched to pins by the pad's name in the host, which must equal the pin id given to
// AddPinNet. A pad without a match is left without a net. For a match, the pad names its net and
// the net lists the pad, so the two stay consistent.
void TCsPcbCompInstance::AssignPadNets(IPCB_Component* component) const {
    ComPtr<IPCB_BoardIterator> iterator = ComFetch<IPCB_BoardIterator>(
        [&](IPCB_BoardIterator*& i) { return component->GroupIterator_Create(i); });
    if (!iterator) return;
    OleCheck(iterator->AddFilter_ObjectSet(1u << ePadObject));
    IPCB_Primitive* raw = nullptr;
    OleCheck(iterator->FirstPCBObject(raw));
    while (raw) {
        ComPtr<IPCB_Primitive> object = ComPtr<IPCB_Primitive>::attach(raw);
        if (ComPtr<IPCB_Pad> pad = object.as<IPCB_Pad>()) {
            WideString name;
            OleCheck(pad->GetName(name));
            if (ComPtr<IPCB_Net> net = HostNetOfPin(WideToAnsiString(name))) {
                OleCheck(pad->SetNet(net.get()));
                OleCheck(net->AddPCBObject(pad.get()));
            }
        }
        raw = nullptr;
        OleCheck(iterator->NextPCBObject(raw));
    }
    OleCheck(component->GroupIterator_Destroy(iterator.get()));
}

// Returns null when the footprint is unknown, no board is current or the host makes no component.
// A missing part costs only the description, and missing text locations do not stop the component.
// The component is returned without being added to the board here.
ComPtr<IPCB_Component> CreateHostComponent(TCsPcbCompInstance& instance, TCsPcbLibrary& library,
                                           const TCsComponentDefs& componentDefs,
                                           const TCsPcbAssignments& assignments) {
    auto* symbol = dynamic_cast<TCsPcbSymbol*>(library.FindSymbol(instance.SymbolId));
    IPCB_Board* board = GetCurrentBoard();
    if (!symbol) {
        AddError("Footprint " + instance.SymbolId + " is not in the library: component not translated");
        return nullptr;
    }
    if (!board) return nullptr;
    TCsHandleList regions;
    // The regions come back separately, around the footprint's origin, and the instance's pad
    // exceptions replace the footprint's codes for single pads.
    ComPtr<IPCB_Component> component = BuildBoardComponent(*symbol, assignments, &regions, &instance.PadExceptions);
    if (!component) return nullptr;
    OleCheck(component->SetPattern(AnsiToWide(symbol->DisplayName())));
    if (const TCsComponent* part = componentDefs.FindComponent(instance.PartId)) {
        if (const TCsAttribute* d = part->FindAttributeByName("(PartDescription)", assignments))
            OleCheck(component->SetDescription(AnsiToWide(d->Value)));
    }
    OleCheck(component->SetLayer(instance.Mirrored ? BottomLayer : TopLayer));
    // The angles have to be mirrored before the component is turned. A pad at 30 degrees in a
    // component turned by 90 must end at 150 + 90 = 240; mirroring after the turn would give 180 -
    // 120 = 60.
    if (instance.Mirrored) MirrorTurns(component.get());
    OleCheck(component->SetRotation(ArchiveAngleToDegrees(instance.Orientation)));
    instance.AssignPadNets(component.get());
    OleCheck(component->MoveToXY(ArchiveUnitsToCoord(instance.Position.X), ArchiveUnitsToCoord(instance.Position.Y)));
    // Uses exactly the side, angle and position given to the component above; if one of them
    // changed in only one place, copper regions and pads would drift apart.
    PlaceHeldRegions(regions, component.get(), instance.Mirrored, ArchiveAngleToDegrees(instance.Orientation),
                     ArchiveUnitsToCoord(instance.Position.X), ArchiveUnitsToCoord(instance.Position.Y));

    ComPtr<IPCB_Text> designator =
        ComFetch<IPCB_Text>([&](IPCB_Text*& t) { return component->GetName(t); });
    if (designator) {
        OleCheck(designator->SetText(AnsiToWide(instance.Designator)));
        const TCsTextLoc* loc = instance.FindTextLocOf("COMP_NAME");
        // The fixed font and layer are a fallback, for an instance without a COMP_NAME location or
        // one whose location cannot be applied.
        if (!loc || !PlaceTextAtLocation(*loc, designator.get(), assignments, board)) {
            OleCheck(designator->SetUseTTFonts(false));
            OleCheck(designator->SetLayer(TopOverlay));
        }
    }
    ComPtr<IPCB_Text> comment = ComFetch<IPCB_Text>([&](IPCB_Text*& t) { return component->GetComment(t); });
    if (comment) {
        if (const TCsAttribute* value = instance.FindValueAttribute(assignments)) {
            OleCheck(comment->SetText(AnsiToWide(value->Value)));
            // An attribute location's value is its text code and, in layouts, its layer.
            TCsTextProp props;
            props.AssignTextProp(value->Location);
            TStringTokenizer words(value->Location.TextCodeId);
            words.SetDelimiters(cArchiveBlanks);
            // For a stored value "TC1 LAY3" the text code becomes TC1, and LAY3 becomes the layer
            // only if the location had none of its own.
            props.TextCodeId = words.NextToken();
            if (props.LayerId.empty()) props.LayerId = words.NextToken();
            PlaceTextAtLocation(props, comment.get(), assignments, board);
        }
    }
    return component;
}

// ---------------------------------------------------------------------------
// Nets

bool TCsPcbNetNode::ParseTokens(TStringTokenizer& t) {
    return NextBlankToken(t, Id) && NextBlankToken(t, ComponentId) && NextBlankToken(t, PinId);
}

bool TCsPcbRoute::ParseTokens(TStringTokenizer& t) { return NextBlankToken(t, LayerId); }

// Points and Widths grow together, one entry each per point, and must keep the same length. A
// point is stored only after it has parsed, so a bad one adds to neither.
int TCsPcbRoute::HandleChild(const AnsiString& keyword, TNode& child) {
    std::unique_ptr<TCsShapeSegment> segment;
    if (keyword == "ROUTEWIDTH") {
        double width = 0;
        // A width record belongs to the point read just before it, so one that comes before any
        // point is refused.
        if (Widths.empty() || !ReadNodeDouble(child, width)) return 0;
        Widths.back() = width;
        return 1;
    }
    if (keyword == "PT") {
        segment = std::make_unique<TCsPcbLineSegment>();
    } else if (keyword == "CWARC" || keyword == "ACWARC") {
        auto arc = std::make_unique<TCsPcbArc>();
        arc->Anticlockwise = keyword == "ACWARC";
        segment = std::move(arc);
    } else {
        return 0;
    }
    if (!segment->ParseNode(&child)) return 0;
    Points.push_back(std::move(segment));
    // Zero stands for "no width given"; TrackWidth replaces it by the default.
    Widths.push_back(0);
    return 1;
}

// i is the index of the point where the piece starts, so a width applies from its point to the
// next one. A missing or zero width gives 10 mil.
int32_t TCsPcbRoute::TrackWidth(size_t i) const {
    return i < Widths.size() && Widths[i] != 0 ? ArchiveUnitsToCoord(Widths[i]) : cDefaultRouteWidth;
}

bool TCsPcbConn::ParseTokens(TStringTokenizer& t) {
    return NextBlankToken(t, From) && NextBlankToken(t, To) && NextBlankToken(t, Code);
}

int TCsPcbConn::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword != "ROUTE") return 0;
    // False for an unreadable route too, in which case the connection itself is still kept but
    // nothing is drawn for it.
    HasRoute = Route.ParseNode(&child);
    return HasRoute;
}

bool TCsVia::ParseTokens(TStringTokenizer& t) {
    return NextBlankToken(t, Id) && NextBlankToken(t, ViaCodeId) && NextBlankToken(t, LayerPairId);
}

int TCsVia::HandleChild(const AnsiString& keyword, TNode& child) {
    return keyword == "PT" ? Position.ParseNode(&child) : 0;
}

bool TCsPcbNet::ParseTokens(TStringTokenizer& t) { return NextBlankToken(t, Id); }

// Takes the net's names and its pins, vias and connections. Whatever is unreadable or unknown is
// counted by keyword in NotImported, so that the losses can be reported.
int TCsPcbNet::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "NETCODE") NetCode = Trim(child.Value);
    else if (keyword == "SIGNUM") SignalNumber = Trim(child.Value);
    else if (keyword == "SIGNAME") SignalName = FirstQuoted(child.Value);
    else if (keyword == "PIN" || keyword == "VIA") {
        if (keyword == "PIN" ? AddParsedTo<TCsPcbNetNode>(Pins, child) : AddParsedTo<TCsVia>(Vias, child)) return 1;
        ++NotImported[keyword + " (unreadable)"];
        return 0;
    } else if (keyword == "CONN") {
        if (!AddParsedTo<TCsPcbConn>(Connections, child)) {
            ++NotImported["CONN (unreadable)"];
            return 0;
        }
        // A connection without a route is still accepted and stays in the list; it is counted
        // because TranslateConnectivity makes nothing of it.
        if (!Connections.back()->HasRoute) ++NotImported["CONN without ROUTE"];
        return 1;
    } else {
        ++NotImported[keyword];
        return 0;
    }
    return 1;
}

// The signal name comes first. Without one, a net with a signal number takes PinName if that is
// set, otherwise the number itself: number "12" with PinName "U1_3" gives "U1_3". With neither
// signal name nor number the result is empty, and CreateHostNet then makes no net.
AnsiString TCsPcbNet::DisplayName() const {
    if (!SignalName.empty()) return SignalName;
    return !SignalNumber.empty() && !PinName.empty() ? PinName : SignalNumber;
}

ComPtr<IPCB_Net> TCsPcbNet::CreateHostNet() const {
    const AnsiString name = DisplayName();
    if (name.empty()) return nullptr;
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Net> net = CreatePcbObject<IPCB_Net>(eNetObject, handle);
    if (!net) return nullptr;
    OleCheck(net->SetName(AnsiToWide(name)));
    OleCheck(net->SetLayer(MultiLayer));
    return net;
}

// A route of n points gives up to n - 1 pieces, all on one layer. An unmapped layer or a single
// point drops the whole route with an error.
void TranslateRoute(const TCsPcbRoute& route, TCsHandleList& list, const TCsPcbAssignments& assignments) {
    const TV7_Layer layer = assignments.LayerDefs.HostLayerOf(route.LayerId);
    if (IsNoLayer(layer)) {
        AddError("Route on layer " + route.LayerId + " skipped: the layer maps to no board layer");
        return;
    }
    if (route.Points.size() < 2) {
        AddError("Route on layer " + route.LayerId + " with fewer than two points skipped");
        return;
    }
    for (size_t i = 0; i + 1 < route.Points.size(); ++i) {
        double x1 = 0, y1 = 0;
        // A piece starts where the point before it ends, which for an arc is the arc's end, so the
        // pieces join up without gaps.
        route.Points[i]->LastPoint(x1, y1);
        const TCsShapeSegment& next = *route.Points[i + 1];
        // The kind of the following point decides the piece. For a line point, a clockwise arc and
        // a line point, the first piece is an arc with the first point's width and the second a
        // track with the arc's width. A width on the last point is not used.
        if (const auto* arc = dynamic_cast<const TCsArc*>(&next)) {
            AddRouteArc(x1, y1, *arc, route.TrackWidth(i), layer, list);
        } else {
            double x2 = 0, y2 = 0;
            next.LastPoint(x2, y2);
            AddRouteTrack(x1, y1, x2, y2, route.TrackWidth(i), layer, list);
        }
    }
}

// handle is null whenever a missing definition or layer stops the via, so a caller never sees a
// handle from an earlier one. The via's span comes from its layer pair and its pads from its via
// code, and both must be defined.
ComPtr<IPCB_Via> CreateHostVia(const TCsVia& via, const TCsPcbAssignments& assignments, TPCBHandle& handle) {
    handle = nullptr;
    const TCsPcbCodeDefs* codes = assignments.PcbCodeDefs();
    const TCsPadCode* code = codes ? codes->FindViaCode(via.ViaCodeId) : nullptr;
    const TCsLayerPair* pair = codes ? codes->FindLayerPair(via.LayerPairId) : nullptr;
    if (!code || !pair) {
        AddError("Via " + via.Id + " skipped: via code " + via.ViaCodeId + " or layer pair " + via.LayerPairId +
                   " is not defined");
        return nullptr;
    }
    const TCsLayerDefs& defs = assignments.LayerDefs;
    // A layer pair stores electrical layer numbers, not layer ids, so the layers are found by
    // number.
    const TCsLayer* first = defs.FindElectricalLayerByNumber(pair->FirstNumber);
    const TCsLayer* second = defs.FindElectricalLayerByNumber(pair->SecondNumber);
    // Also false for a null layer, so a number that matches no layer is reported by the same error
    // as a layer without copper.
    auto copper = [](const TCsLayer* l) {
        return l && (IsSignalLayer(TV7_Layer(l->HostLayer)) || IsInternalPlaneLayer(TV7_Layer(l->HostLayer)));
    };
    if (!copper(first) || !copper(second)) {
        AddError("Via " + via.Id + " skipped: its layer pair " + via.LayerPairId + " spans no copper layers");
        return nullptr;
    }
    ComPtr<IPCB_Via> host = CreatePcbObject<IPCB_Via>(eViaObject, handle);
    if (!host) return nullptr;
    OleCheck(host->SetX(ArchiveUnitsToCoord(via.Position.X)));
    OleCheck(host->SetY(ArchiveUnitsToCoord(via.Position.Y)));
    OleCheck(host->SetLowLayer(TV7_Layer(first->HostLayer)));
    OleCheck(host->SetHighLayer(TV7_Layer(second->HostLayer)));
    BuildViaStack(*code, host.get(), defs);
    return host;
}

// Requires HostNet; a net that got none is skipped together with its copper. Vias and routes are
// first collected in one list, and a via or route that fails is left out while the others go on.
void TCsPcbNet::TranslateConnectivity(IPCB_Board* board, const TCsPcbAssignments& assignments) const {
    if (!HostNet) return;
    TCsHandleList list;
    for (const auto& via : Vias) {
        TPCBHandle handle = nullptr;
        if (CreateHostVia(*via, assignments, handle)) list.push_back(handle);
    }
    for (const auto& conn : Connections)
        if (conn->HasRoute) TranslateRoute(conn->Route, list, assignments);
    for (TPCBHandle handle : list) {
        ComPtr<IPCB_Primitive> object = CsHostInterface<IPCB_Primitive>(handle);
        if (!object) continue;
        // Each object is given its net, and the net the object, before it is added to the board,
        // so it arrives there already connected.
        OleCheck(object->SetNet(HostNet.get()));
        OleCheck(HostNet->AddPCBObject(object.get()));
        OleCheck(board->AddPCBObject(object.get()));
    }
}
