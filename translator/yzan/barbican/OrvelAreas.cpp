// Placed patterns, copper pours, planes, filled polygons and rooms.
#include <climits>

#include "BarbicanPcbApi.h"
#include "OrvelDesign.h"
#include "OrvelTokens.h"
#include "RT_PCB.h"

namespace barbican {

namespace {

// A group of "pt" points; other groups skipped with a report.
void ReadPointGroup(TOrvelObject& owner, std::vector<TOrvelPoint>& points) {
    // Points are appended to what the vector already holds, in file order. The callback returns
    // false for a keyword it has not consumed, which leaves the group to GroupLoop; the parsers
    // below follow the same convention.
    owner.GroupLoop([&](int32_t t) {
        if (t != kw::pt) return false;
        TOrvelPoint p;
        owner.ReadPoint(p.X, p.Y);
        points.push_back(p);
        return true;
    });
}

// Both ends are included, and the test relies on the plane layers having consecutive values.
bool IsPlaneLayer(TLayer layer) { return layer >= eInternalPlane1 && layer <= eInternalPlane16; }

// Puts the polygon on the repour list if there is one and does nothing otherwise. The editor event
// is sent separately by the callers.
void SendPolygonMessage(PcbHandle polygon) {
    if (std::vector<PcbHandle>* list = RepourList()) list->push_back(polygon);
}

}  // namespace

// Copies the points and closes the outline by repeating the first one after the last. A triangle
// fills Segments 0 to 2, puts point 0 again in Segments 3 and sets VertexCount to 3, so the
// closing entry is not counted and the array needs one slot beyond cPolygonMaxVertices. Returns
// false when points were cut off; an empty list gives a count of 0 and true.
bool FillPolygon(TPcbPolygon& polygon, const std::vector<TOrvelPoint>& points) {
    const int32_t n = static_cast<int32_t>(std::min<size_t>(points.size(), cPolygonMaxVertices));
    for (int32_t i = 0; i < n; ++i) {
        polygon.Segments[i] = {};
        polygon.Segments[i].X = points[i].X;
        polygon.Segments[i].Y = points[i].Y;
    }
    polygon.VertexCount = n;
    if (n > 0) {
        polygon.Segments[n] = {};
        polygon.Segments[n].X = points[0].X;
        polygon.Segments[n].Y = points[0].Y;
    }
    return points.size() <= static_cast<size_t>(cPolygonMaxVertices);
}

// Returns true when the keyword's group has been dealt with, which includes a metafile that is
// merely skipped. False leaves the keyword to the caller. A planeObj is accepted only inside layer
// contents.
bool ReadAreaObject(TOrvelObject& owner, int32_t t, TOrvelObjectList& list, bool inLayerContents) {
    switch (t) {
        case kw::pattern: owner.ReadChild<TOrvelPattern>(list); return true;
        case kw::copperPour:
        case kw::copperPour95: owner.ReadChild<TOrvelCopperPour>(list); return true;
        case kw::plane: owner.ReadChild<TOrvelPlane>(list); return true;
        case kw::planeObj:
            if (!inLayerContents) return false;
            owner.ReadChild<TOrvelPlane>(list);
            return true;
        case kw::pcbPoly: owner.ReadChild<TOrvelPcbPoly>(list); return true;
        case kw::polyCutOut:
        case kw::polyKeepOut: owner.ReadChild<TOrvelPolyCutOut>(list); return true;
        case kw::room: owner.ReadChild<TOrvelRoom>(list); return true;
        case kw::metafile: owner.SkipGroup(); return true;
        default: return false;
    }
}

// ---------------------------------------------------------------------------
// Placed patterns

void TOrvelPattern::Parse() {
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::patternRef: PatternName = ReadString(); return true;
            case kw::refDesRef: RefDes = ReadString(); return true;
            case kw::patternGraphicsNameRef: GraphicsName = ReadString(); return true;
            case kw::pt: ReadPoint(Location.X, Location.Y); return true;
            case kw::rotation: Rotation = ReadFloat(); return true;
            case kw::isFlipped: IsFlipped = ReadBoolean(); return true;
            case kw::isFixed: IsFixed = ReadBoolean(); return true;
            case kw::attr: ReadChild<TOrvelAttr>(Attributes); return true;
            case kw::patternGraphicsRef: {
                // This loop keeps Depth itself: an opening bracket raises it, a closing one lowers
                // it, and the loop ends once Depth falls below its value on entry, that is, when
                // the reference's own group has closed. Reading() ends it if the input stops
                // early.
                const int32_t outer = Depth;
                while (Depth >= outer && Reading()) {
                    const int32_t d = Parser->NextToken();
                    if (d == tkOpen)
                        ++Depth;
                    else if (d == tkClose)
                        --Depth;
                    else if (d == kw::attr)
                        ReadChild<TOrvelAttr>(Attributes);
                    else if (d == kw::patternGraphicsNameRef) {
                        const std::string name = ReadString();
                        // The first graphics name met is adopted. A reference naming different
                        // graphics is left by two skips, one for the name's group and one for the
                        // reference around it, so the attributes after that name are not taken.
                        if (!GraphicsName.empty() && name != GraphicsName) {
                            SkipGroup();
                            SkipGroup();
                        } else
                            GraphicsName = name;
                    } else
                        SkipGroup();
                }
                return true;
            }
            default: return false;
        }
    });
}

// Builds the component in stages: the footprint's primitives first, then the texts as the
// component definition places them, then rotation and side, then the text overrides of this
// placement, and last the location. Several stages fetch what an earlier one stored, so their
// order matters.
void TOrvelPattern::Commit() {
    TOrvelLibrary* library = Lib();
    // With pattern "DIP14" and graphics "Alt" the key is "DIP14:Alt". The default graphics are
    // tried only when no graphics name was given, so an unknown name is reported instead of being
    // replaced silently.
    const std::string name = GraphicsName.empty() ? PatternName : PatternName + ":" + GraphicsName;
    TOrvelPatternDef* def = library ? library->FindPatternDef(name) : nullptr;
    if (!def && library && GraphicsName.empty())
        def = static_cast<TOrvelPatternDef*>(library->DefaultGraphics.Find(PatternName));
    if (!def) {
        Warn("Component " + RefDes + " does not have PCB footprint definition and will be skipped");
        return;
    }
    Primitive = PcbApi_CreateObject(okComponent);
    if (!Primitive) return;
    // The definition creates its primitives in whatever container and board it is pointed at, so
    // both must be set for this placement before its Commit runs.
    def->Container = Primitive;
    def->Board = Board;
    def->Commit();

    TPcbComponent component(Primitive);
    component.Exchange(cPcbFetch);
    component.Pattern = def->OriginalName.substr(0, 250);
    TPcbText designator(component.NameText), comment(component.CommentText);
    designator.Exchange(cPcbFetch);
    comment.Exchange(cPcbFetch);

    auto* netlist = dynamic_cast<TOrvelNetlist*>(Netlist);
    const std::string compRef = netlist ? netlist->GetCompRef(RefDes) : std::string();
    const std::string value = netlist ? netlist->GetCompValue(RefDes) : std::string();
    const TOrvelAttr *defRefDes = nullptr, *defValue = nullptr;
    TOrvelCompDef* compDef = library ? static_cast<TOrvelCompDef*>(library->CompDefs.Find(compRef)) : nullptr;
    if (compDef) {
        // There is no early exit, so the last attribute of each name wins if a definition repeats
        // one.
        for (const auto& a : compDef->Attributes)
            if (auto* attr = dynamic_cast<const TOrvelAttr*>(a.get())) {
                if (SameText(attr->Name, "RefDes")) defRefDes = attr;
                if (SameText(attr->Name, "Value")) defValue = attr;
            }
        // Only the first attached pattern's pin map is applied. The pads must exist by now, which
        // is why this follows the definition's Commit.
        if (!compDef->AttachedPatterns.empty()) RenamePadsByPinMap(*compDef->AttachedPatterns.front(), Primitive);
    }

    designator.SetText(RefDes);
    if (defRefDes) {
        designator.X = defRefDes->Location.X, designator.Y = defRefDes->Location.Y;
        designator.Rotation = defRefDes->Rotation;
        designator.Mirrored = defRefDes->IsFlipped ? 1 : 0;
        component.NameByte = defRefDes->IsVisible ? 1 : 0;
        // Stored before the justification, so JustifyText works on a text that already has its
        // string, position and rotation. The store after SetLayer then applies to both cases, with
        // or without a definition attribute.
        designator.Exchange(cPcbStore);
        JustifyText(designator, defRefDes->Justify, defRefDes->IsFlipped, jvDesignator);
    }
    designator.SetLayer(eTopOverlay);
    designator.Exchange(cPcbStore);

    comment.SetText(value);
    if (defValue) {
        comment.X = defValue->Location.X, comment.Y = defValue->Location.Y;
        comment.Rotation = defValue->Rotation;
        component.CommentByte = defValue->IsVisible ? 1 : 0;
        comment.Mirrored = defValue->IsFlipped ? 1 : 0;
    }
    comment.SetLayer(eTopOverlay);
    comment.Exchange(cPcbStore);

    component.Rotation = Rotation;
    // On the bottom side the angle runs the other way, so a rotation of 90 is stored as 270.
    if (IsFlipped) {
        component.SetLayer(eBottomLayer);
        component.Rotation = 360 - Rotation;
    }
    // The flag is the inverse of the file's: 0 for a fixed component, 1 for one that may move.
    component.HostByte = IsFixed ? 0 : 1;
    component.Exchange(cPcbStorePlaced);

    bool movedName = false, movedComment = false;
    for (const auto& a : Attributes) {
        auto* attr = dynamic_cast<const TOrvelAttr*>(a.get());
        if (!attr) continue;
        const bool isRefDes = SameText(attr->Name, "RefDes");
        if (!isRefDes && !SameText(attr->Name, "Value")) continue;
        TPcbText& text = isRefDes ? designator : comment;
        // The component has been stored with its rotation and side since this text was last
        // written, so the text is fetched again before its fields are replaced.
        text.Exchange(cPcbFetch);
        text.X = attr->Location.X, text.Y = attr->Location.Y;
        text.Rotation = attr->Rotation;
        text.Mirrored = attr->IsFlipped ? 1 : 0;
        text.Exchange(cPcbStore);
        (isRefDes ? component.NameByte : component.CommentByte) = attr->IsVisible ? 1 : 0;
        (isRefDes ? movedName : movedComment) = true;
    }
    // The location is set only now, after the overrides, and the texts they touched are shifted by
    // it in the loop below. Texts without an override get no shift there.
    component.X = Location.X, component.Y = Location.Y;
    component.Exchange(cPcbStorePlaced);
    // The sum is formed in 64 bits and then limited, because two valid coordinates can exceed 32
    // bits: 2000000000 plus 500000000 becomes 2147483647 instead of overflowing.
    auto clamp = [](int64_t v) { return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); };
    for (TPcbText* text : {movedName ? &designator : nullptr, movedComment ? &comment : nullptr}) {
        if (!text) continue;
        // The attribute's location is relative to the pattern's origin.
        text->Exchange(cPcbFetch);
        text->X = clamp(static_cast<int64_t>(text->X) + component.X);
        text->Y = clamp(static_cast<int64_t>(text->Y) + component.Y);
        // Mirrored texts get the same angle reversal as a flipped component: 90 becomes 270.
        if (text->Mirrored) text->Rotation = 360 - text->Rotation;
        text->Exchange(cPcbStore);
    }
    PcbApi_AddObjectToContainer(Container, Primitive);
}

// ---------------------------------------------------------------------------
// Copper pours

void ReadThermal(TOrvelObject& owner, std::vector<TOrvelThermal>& thermals) {
    // A spoke is kept only when its second point arrives, so a group with a single point adds
    // nothing. Further points are refused by the callback and left to GroupLoop.
    int points = 0;
    TOrvelThermal spoke;
    owner.GroupLoop([&](int32_t t) {
        if (t != kw::pt || points == 2) return false;
        TOrvelPoint& p = points == 0 ? spoke.Start : spoke.End;
        owner.ReadPoint(p.X, p.Y);
        if (++points == 2) thermals.push_back(spoke);
        return true;
    });
}

void TOrvelFillPoly::Parse() {
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::pt: {
                TOrvelPoint p;
                ReadPoint(p.X, p.Y);
                Points.push_back(p);
                return true;
            }
            case kw::rotation: Rotation = ReadFloat(); return true;
            default: return false;
        }
    });
}

void TOrvelCopperPourIsland::Parse() {
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::islandOutline: ReadPointGroup(*this, Outline); return true;
            case kw::copperPourIslandCutout: ReadPointGroup(*this, Cutout); return true;
            case kw::thermal: ReadThermal(*this, Thermals); return true;
            default: return false;
        }
    });
}

void TOrvelFillets::Parse() {
    // "filletDesc" starts a record, its "pt" places it, its "radius" ends
    // and keeps it; all read by this loop.
    bool started = false;
    TFillet current;
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::chordHeight: ChordHeight = ReadCoord(); return true;
            case kw::filletDesc:
                // Returning true without reading anything keeps this loop going into the record's
                // contents. A new record also discards an unfinished one: filletDesc, pt,
                // filletDesc, pt, radius yields one fillet, with the second point.
                started = true;
                current = {};
                return true;
            case kw::pt: {
                TOrvelPoint p;
                ReadPoint(p.X, p.Y);
                if (started) current.Point = p;
                return true;
            }
            case kw::radius: {
                // The value is read even outside a record, so that its tokens are consumed; it is
                // then dropped.
                const int32_t r = ReadCoord();
                if (started) {
                    current.Radius = r;
                    Fillets.push_back(current);
                    started = false;
                }
                return true;
            }
            default: return false;
        }
    });
}

void TOrvelCopperPour::Parse() {
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::pourType:
                // The order of the words matters, because Commit switches on the resulting code.
                PourType = static_cast<uint8_t>(
                    WordCode({"SolidPour", "HorizPour", "VertPour", "Hatch45Pour", "Hatch90Pour"}, 0, 0));
                return true;
            case kw::netNameRef: NetName = ReadString(); return true;
            case kw::width: Width = ReadCoord(); return true;
            case kw::pourSpacing: PourSpacing = ReadCoord(); return true;
            case kw::pourBackoff: PourBackoff = ReadCoord(); return true;
            case kw::useDesignRules: UseDesignRules = ReadBoolean(); return true;
            case kw::pourSmoothness: Smoothness = ReadFloat(); return true;
            case kw::thermalType:
                ThermalType = static_cast<uint8_t>(WordCode({"NoTherm", "Therm45", "Therm90"}, 0, 0));
                return true;
            case kw::thermalWidth: ThermalWidth = ReadCoord(); return true;
            case kw::thermalSpokes: ThermalSpokes = ReadInteger(); return true;
            case kw::islandRemoval:
                IslandRemoval = static_cast<uint8_t>(WordCode({"None", "Area", "Interior", "Unconnected"}, 0, 0));
                // Only the "Area" word is followed by a value of its own, and it has to be read
                // here, before the loop goes on. It is kept as text.
                if (IslandRemoval == 1) Area = ReadString();
                return true;
            case kw::pourOutline: ReadPointGroup(*this, Outline); return true;
            case kw::fillPoly:
            case kw::pcbPoly: ReadSingle(Fill); return true;
            case kw::vertex:
                // Its content is read by this loop.
                Vertices.emplace_back();
                return true;
            case kw::thermal: ReadThermal(*this, Thermals); return true;
            case kw::copperPourIsland: ReadChild<TOrvelCopperPourIsland>(Islands); return true;
            default: return false;
        }
    });
}

// Creates the host polygon from Fill; the separately parsed outline, islands and thermals do not
// enter into it. A pour without a layer creates nothing.
void TOrvelCopperPour::Commit() {
    if (Layer == 0) return;
    Primitive = PcbApi_CreateObject(okPolygon);
    if (!Primitive) return;
    TPcbPolygon polygon(Primitive);
    // Fetching first means that whatever is not assigned below goes back to the host with the
    // value it had, such as PolyByteA on a layer that is not a plane.
    polygon.Exchange(cPcbFetch);
    polygon.SetLayer(Layer);
    if (IsPlaneLayer(Layer)) polygon.PolyByteA = 1;
    polygon.PolyByteD = 1;
    // Set for every removal mode except "None", whichever of the three it is.
    polygon.PolyByteB = IslandRemoval >= 1 && IslandRemoval <= 3 ? 1 : 0;
    if (Fill && !FillPolygon(polygon, Fill->Points))
        Warn("Copper Pour With " + std::to_string(Fill->Points.size()) + " Points Cut To " +
             std::to_string(cPolygonMaxVertices));
    polygon.PolyValueB = Width;
    polygon.PolyValueA = PourSpacing;
    switch (PourType) {
        // A solid pour ignores the file's spacing and uses the width for both values: width 10
        // with spacing 25 gives 10 and 10. The other types keep the spacing assigned above.
        case 0: polygon.PolyValueA = Width, polygon.PolyByteF = 0; break;
        case 4: polygon.PolyByteF = 0; break;
        case 3: polygon.PolyByteF = 1; break;
        case 2: polygon.PolyByteF = 2; break;
        case 1: polygon.PolyByteF = 3; break;
        default: break;
    }
    // Without a net name, NetContainer keeps what it held before and is passed on as it is.
    if (!NetName.empty()) NetContainer = FindHostNet(NetName);
    polygon.Net = NetContainer;
    polygon.Exchange(cPcbStore);
    SendPolygonMessage(Primitive);
    PcbApi_EventRouter_SendMessage(nullptr, nullptr, 3, Primitive);
    TOrvelObject::Commit();
}

// ---------------------------------------------------------------------------
// Planes

void TOrvelPlane::Parse() {
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::width: Width = ReadCoord(); return true;
            case kw::pcbPoly:
            // Either group is read as bare points into Outline, so no child object is made for a
            // pcbPoly here, unlike in a copper pour.
            case kw::planeOutline: ReadPointGroup(*this, Outline); return true;
            case kw::netNameRef: NetName = ReadString(); return true;
            default: return false;
        }
    });
}

// Follows the copper pour's Commit with two differences: PolyByteA is set whatever the layer, and
// the polygon is not put on the repour list.
void TOrvelPlane::Commit() {
    if (Layer == 0) return;
    Primitive = PcbApi_CreateObject(okPolygon);
    if (!Primitive) return;
    TPcbPolygon polygon(Primitive);
    polygon.Exchange(cPcbFetch);
    polygon.SetLayer(Layer);
    polygon.PolyByteA = 1;
    polygon.PolyByteD = 1;
    if (!Outline.empty() && !FillPolygon(polygon, Outline))
        Warn("Plane With " + std::to_string(Outline.size()) + " Points Cut To " + std::to_string(cPolygonMaxVertices));
    polygon.PolyValueB = Width;
    if (!NetName.empty()) NetContainer = FindHostNet(NetName);
    polygon.Net = NetContainer;
    polygon.Exchange(cPcbStore);
    PcbApi_EventRouter_SendMessage(nullptr, nullptr, 3, Primitive);
    TOrvelObject::Commit();
}

// ---------------------------------------------------------------------------
// Filled polygons

void TOrvelPcbPoly::Parse() {
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::pt: {
                TOrvelPoint p;
                ReadPoint(p.X, p.Y);
                Points.push_back(p);
                return true;
            }
            case kw::isFlipped: IsFlipped = ReadBoolean(); return true;
            case kw::netNameRef: NetName = ReadString(); return true;
            case kw::isCopperTie: IsCopperTie = ReadBoolean(); return true;
            case kw::tieNetValue: TieNetValue = ReadString(); return true;
            case kw::fillets: ReadSingle(Fillets); return true;
            // A nested pcbPoly is entered, not skipped: its points are read by this same loop and
            // join Points.
            case kw::pcbPoly: return true;
            default: return false;
        }
    });
}

void TOrvelPolyCutOut::Parse() {
    TOrvelPcbPoly::Parse();
    // The warning is raised while parsing, so it appears even if the object is never committed.
    if (Report) Report->AddLoadWarning(1, "");
}

// The four bounds start from 50000 mil on the opposite side and move towards the points. With no
// points the minimum stays at 50000 mil and the maximum at -50000 mil, an inverted box, so callers
// must check for an empty list as TOrvelRoom::Commit does.
int32_t TOrvelPcbPoly::MinX() const {
    int32_t v = MilToUnitsRounded(50000);
    for (const auto& p : Points) v = std::min(v, p.X);
    return v;
}
int32_t TOrvelPcbPoly::MinY() const {
    int32_t v = MilToUnitsRounded(50000);
    for (const auto& p : Points) v = std::min(v, p.Y);
    return v;
}
int32_t TOrvelPcbPoly::MaxX() const {
    int32_t v = MilToUnitsRounded(-50000);
    for (const auto& p : Points) v = std::max(v, p.X);
    return v;
}
int32_t TOrvelPcbPoly::MaxY() const {
    int32_t v = MilToUnitsRounded(-50000);
    for (const auto& p : Points) v = std::max(v, p.Y);
    return v;
}

// Collects, in netlist order, the nets that carry a TieNet attribute matching the value. The break
// keeps a net from being listed twice when several of its attributes match. Without a netlist the
// result is empty.
std::vector<std::string> TOrvelPcbPoly::FindTieNets(const std::string& tieValue) const {
    std::vector<std::string> names;
    auto* netlist = dynamic_cast<TOrvelNetlist*>(Netlist);
    if (!netlist) return names;
    for (const auto& net : netlist->Nets)
        for (const auto& a : net->Attributes)
            if (auto* attr = dynamic_cast<const TOrvelAttr*>(a.get());
                attr && SameText(attr->Name, "TieNet") && SameText(attr->Value, tieValue)) {
                names.push_back(net->Name);
                break;
            }
    return names;
}

// A copper tie is judged by how many nets it joins: two or more are reported and skipped before
// any host object is created, exactly one gives the polygon its net, and none lets it through
// without that assignment.
void TOrvelPcbPoly::Commit() {
    if (Layer == 0) return;
    std::vector<std::string> tieNets;
    if (IsCopperTie) {
        tieNets = FindTieNets(TieNetValue);
        if (tieNets.size() >= 2) {
            // The start point is reported in the file's own kind of unit, so that the user can
            // find the polygon there; anything other than millimetres counts as imperial.
            const bool imperial = Units != cUnitsMm;
            const TOrvelPoint first = Points.empty() ? TOrvelPoint{} : Points.front();
            std::string text = "TOLVAR does not support copper ties between nets.\rSkipped import of polygon starting at:(" +
                               FormatLength(first.X, imperial) + ";" + FormatLength(first.Y, imperial) +
                               "),tying nets:\r";
            for (const std::string& n : tieNets) text += n + "\r";
            // The message is limited to 255 characters, so a long list of nets loses its end while
            // the position at the front survives.
            Warn(text.substr(0, 255));
            return;
        }
    }
    Primitive = PcbApi_CreateObject(okPolygon);
    if (!Primitive) return;
    TPcbPolygon polygon(Primitive);
    polygon.Exchange(cPcbFetch);
    if (tieNets.size() == 1) polygon.Net = FindHostNet(tieNets.front());
    polygon.SetLayer(Layer);
    polygon.PolyByteA = IsPlaneLayer(Layer) ? 1 : polygon.PolyByteA;
    polygon.PolyByteD = 1;
    polygon.PolyByteB = 0;
    if (!FillPolygon(polygon, Points))
        Warn("Polygon With " + std::to_string(Points.size()) + " Points Cut To " + std::to_string(cPolygonMaxVertices));
    // Both values are equal, as they are for a solid pour in TOrvelCopperPour::Commit.
    polygon.PolyValueB = 100000;
    polygon.PolyValueA = 100000;
    polygon.Exchange(cPcbStore);
    SendPolygonMessage(Primitive);
    PcbApi_EventRouter_SendMessage(nullptr, nullptr, 3, Primitive);
    TOrvelObject::Commit();
}

// ---------------------------------------------------------------------------
// Rooms

TOrvelRoom::~TOrvelRoom() = default;

void TOrvelRoom::Parse() {
    if (!Parser) return;
    // The name stands directly after the room keyword without a group of its own, so it must be
    // read before the loop starts.
    Name = ReadString();
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::roomFillPattern:
                FillPattern = static_cast<uint8_t>(WordCode({"Clear", "Solid", "Hatched"}, 0, 0));
                return true;
            case kw::roomPlacementSide:
                PlacementSide = static_cast<uint8_t>(WordCode({"roomTop", "roomBottom", "roomToporbottom"}, 0, 2));
                return true;
            case kw::isFixed: IsFixed = ReadBoolean(); return true;
            case kw::roomInclusionList: {
                // Recorded apart from the entries because an empty list is not the same as no
                // list: Commit then makes a class without members instead of using "All
                // Components". A later list replaces an earlier one.
                HasInclusionList = true;
                Inclusions.clear();
                const int32_t outer = Depth;
                while (Depth >= outer && Reading()) {
                    const int32_t d = Parser->NextToken();
                    if (d == tkOpen)
                        ++Depth;
                    else if (d == tkClose)
                        --Depth;
                    else if (d == kw::refDesRef)
                        Inclusions.push_back(ReadString());
                    else
                        SkipGroup();
                }
                return true;
            }
            case kw::roomAttrMgr: {
                const int32_t outer = Depth;
                while (Depth >= outer && Reading()) {
                    const int32_t d = Parser->NextToken();
                    if (d == tkOpen)
                        ++Depth;
                    else if (d == tkClose)
                        --Depth;
                    else if (d == kw::attr)
                        ReadChild<TOrvelAttr>(Attributes);
                    else
                        SkipGroup();
                }
                return true;
            }
            case kw::poly: {
                // The outline is parsed by a child object that reads the poly group to its end, so
                // this object lowers its own Depth by hand to stay in step with the brackets. A
                // second poly replaces the first.
                Outline = std::make_unique<TOrvelPcbPoly>(this);
                Outline->Parse();
                --Depth;
                return true;
            }
            default: return false;
        }
    });
}

// Turns the room into a confinement rule scoped to a component class. The rule is stored through
// its wrapper first, and the rectangle follows in a separate call on the same handle.
void TOrvelRoom::Commit() {
    // The confinement rectangle comes from the outline: a room without one
    // would confine its components to nothing.
    if (!Outline || Outline->Points.empty()) {
        Warn("Room " + Name + " Skipped: It Has No Outline");
        return;
    }
    PcbHandle rule = PcbApi_CreateRuleObject(22);
    if (!rule) return;
    PcbApi_AddObjectToContainer(Board, rule);
    TPcbRuleExt wrapper(rule);
    wrapper.Exchange(cPcbFetch);
    // The fetched scope is emptied so that the class entry added below is the only one.
    wrapper.Scope1.Entries.clear();
    std::string className = "All Components";
    if (HasInclusionList) {
        // Room "PSU" gives the class "RCCPSU". The name is cut to 255 characters before it is
        // used, so the class and the scope entry that refers to it stay identical.
        className = ("RCC" + Name).substr(0, 255);
        AddComponentClass(className, Inclusions);
    }
    TScopeEntry e;
    e.ScopeKind = 5;
    e.ScopeName = className;
    wrapper.Scope1.Entries.push_back(e);
    wrapper.RuleKind = 22;
    wrapper.RuleName = Name.substr(0, 255);
    wrapper.Exchange(cPcbStore);
    uint8_t kind = 0;
    // The rule takes the outline's bounding box, not its shape: an L-shaped outline reaching from
    // 0,0 to 100,80 confines to that whole rectangle.
    int32_t x1 = Outline->MinX(), y1 = Outline->MinY(), x2 = Outline->MaxX(), y2 = Outline->MaxY();
    // Only code 1 selects the bottom. A room allowed on either side is placed on the top layer
    // like a top room.
    uint32_t layer = LegacyLayerToLayer(PlacementSide == 1 ? eBottomLayer : eTopLayer).Value;
    // The rectangle is passed on only if the PCB library offers this entry; otherwise the rule
    // stays as the wrapper stored it.
    if (auto f = BARBICAN_PCB(QueryRuleConfinementConstraint)) f(cPcbStore, rule, &kind, &x1, &y1, &x2, &y2, &layer);
}

// Creates a class whose members are listed by designator. It is filled and stored before it joins
// the board, the reverse of the order used for the rule in Commit.
void TOrvelRoom::AddComponentClass(const std::string& name, const std::vector<std::string>& designators) {
    PcbHandle h = PcbApi_CreateClassObject(1);
    if (!h) return;
    TPCBObjectClass cls(h);
    cls.Exchange(cPcbFetch);
    cls.Name = name;
    cls.Members = designators;
    cls.MemberKind = 1;
    cls.Exchange(cPcbStore);
    PcbApi_AddObjectToContainer(Board, h);
}

}  // namespace barbican
