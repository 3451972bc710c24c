/*
 * Places a library pattern on the board, or inside another pattern, as a host component. Commit
 * finds the shared definition, has it make its primitives in a new component, renames pads to
 * pins, sets the texts, and then turns, flips and moves the whole in one store. Region outlines
 * are recorded while still about the origin and written back transformed after that store. Texts
 * placed by the placement's own attributes are finished next, and dimension references come last
 * because they compare final board coordinates. Until the next placement of the same pattern, the
 * definition's primitives refer to the host objects made here.
 */
#include "OrvelPlacedPattern.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "OrvelDesign.h"
#include "OrvelDimensions.h"
#include "OrvelPads.h"
#include "OrvelPatterns.h"
#include "PCB_Interfaces.h"
#include "RT_PcbBinding.h"
#include "RT_PcbGroups.h"
#include "RT_PcbPrimitives.h"
#include "YZANImptPreference.h"
#include "YZANKeywords.h"
#include "YZANParser.h"

namespace {

// Commit stores both designator and comment on this layer before the component is placed, for
// flipped components too.
const TV7_Layer cTopOverlay = LegacyLayerToLayer(33);

// The placement of a designator or comment text an attribute gives.
struct TTextPlacement {
    // Points into the component definition's attributes and is not owned; null means the
    // definition gives the text no place.
    const TOrvelAttr* Attr = nullptr;
    // With 6 JustifyText moves the text in neither direction, so a text without an attribute stays
    // at its point.
    uint8_t Justification = 6;
    bool Mirrored = false;
};

const TOrvelAttr* LastAttrNamed(const std::vector<std::unique_ptr<TOrvelObject>>& attrs, const char* name) {
    const TOrvelAttr* found = nullptr;
    // The scan does not stop at a match, so of several attributes with the name the last one
    // counts. The list holds base objects, and the test of Kind is what makes the cast valid.
    for (const auto& object : attrs)
        if (object->Kind == okAttr && SameText(static_cast<const TOrvelAttr*>(object.get())->Name.str(), name))
            found = static_cast<const TOrvelAttr*>(object.get());
    return found;
}

AnsiString FootprintNameOf(IYZANImporter_ImporterOption* options, const AnsiString& component, const AnsiString& pattern,
                           const AnsiString& graphics) {
    // Works as BuildFootprintName does for the library export. The two have to agree, or a
    // component on the board would name a footprint the library does not have.
    if (!options) return TOption_Importer().BuildName(component, pattern, graphics);
    WideString name;
    options->BuildName(AnsiToWide(component), AnsiToWide(pattern), AnsiToWide(graphics), name);
    return WideToAnsiString(name);
}

// The objects of a kind a component holds, in its order.
std::vector<PcbHandle> HeldObjects(PcbHandle component, uint8_t kind) {
    // Gives a finished list, so that callers can change the objects with no iterator open. If the
    // iterator cannot be made, the list is empty.
    std::vector<PcbHandle> out;
    PcbHandle it = Pcb_CreateIterator(component, kind, 0, NoLayer);
    for (PcbHandle o = it ? Pcb_GetFirstObject(it) : nullptr; o; o = Pcb_GetNextObject(it)) out.push_back(o);
    if (it) Pcb_DestroyIterator(it);
    return out;
}

double NormalisedDegrees(double degrees) {
    // fmod keeps the sign of its argument: 450 becomes 90, but -90 stays -90 and needs the 360
    // added to become 270.
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// The host's change of side mirrors where a component's primitives lie, not
// which way they point, nor a pad's stack: a flipped pattern's pads and arcs
// are turned as mirrored (x to -x: a direction at a runs at 180 - a), and a
// through pad's top and bottom copper change places.
void MirrorTurns(PcbHandle component) {
    for (PcbHandle h : HeldObjects(component, ePadObject)) {
        ComPtr<IPCB_PadEx> pad = HostInterfaceOf<IPCB_PadEx>(h);
        if (!pad) continue;
        double rotation = 0;
        pad->GetRotation(rotation);
        // A pad at 30 degrees goes to 150; one at 270 gives -90, which is normalised back to 270.
        pad->SetRotation(NormalisedDegrees(180.0 - rotation));
        TV7_Layer layer;
        uint8_t mode = 0;
        pad->GetLayer(layer);
        pad->GetMode(mode);
        // The exchange of copper below is for pads on legacy layer 74 whose mode is not 0. Others
        // have had their turn and are done.
        if (LayerToLegacy(layer) != 74 || mode == 0) continue;
        // Index 0 is the top side and index 1 the bottom, so 1 - i names the opposite side in the
        // exchange.
        const TV7_Layer sides[2] = {LegacyLayerToLayer(1), LegacyLayerToLayer(32)};
        TCoord x[2] = {}, y[2] = {};
        uint8_t shape[2] = {}, percent[2] = {};
        // Both sides are read before either is written. Copying one side directly onto the other
        // would lose the values the second copy needs.
        for (int i = 0; i < 2; ++i) {
            pad->GetXSizeOnLayer(sides[i], x[i]);
            pad->GetYSizeOnLayer(sides[i], y[i]);
            pad->GetShapeOnLayer(sides[i], shape[i]);
            pad->GetCRPercentOnLayer(sides[i], percent[i]);
        }
        for (int i = 0; i < 2; ++i) {
            pad->SetShapeOnLayer(sides[i], shape[1 - i]);
            pad->SetXSizeOnLayer(sides[i], x[1 - i]);
            pad->SetYSizeOnLayer(sides[i], y[1 - i]);
            pad->SetCRPercentOnLayer(sides[i], percent[1 - i]);
        }
        // The pad's separate top and bottom values are written with the same exchange, so that
        // they agree with the values per layer.
        pad->SetTopShape(shape[1]), pad->SetTopXSize(x[1]), pad->SetTopYSize(y[1]);
        pad->SetBotShape(shape[0]), pad->SetBotXSize(x[0]), pad->SetBotYSize(y[0]);
    }
    for (PcbHandle h : HeldObjects(component, eArcObject)) {
        ComPtr<IPCB_Arc> arc = HostInterfaceOf<IPCB_Arc>(h);
        if (!arc) continue;
        double a1 = 0, a2 = 0;
        arc->GetStartAngle(a1);
        arc->GetEndAngle(a2);
        // A mirror reverses the direction of travel, so start and end change roles as well: an arc
        // from 0 to 90 becomes one from 90 to 180. Without the exchange it would run from 180
        // round to 90 and cover the other three quarters. Both angles are read before the first is
        // written for the same reason.
        arc->SetStartAngle(NormalisedDegrees(180.0 - a2));
        arc->SetEndAngle(NormalisedDegrees(180.0 - a1));
    }
}

// The outlines of a component's regions as the pattern gives them (about
// its origin): the host's placement moves a region's vertices but neither
// turns nor mirrors them, nor moves arc centres, so they are placed again
// from these once the component is.
struct THeldRegion {
    ComPtr<IPCB_SegmentedRegion> Region;
    std::vector<TPolySegment> Records;
};

std::vector<THeldRegion> HoldRegions(PcbHandle component) {
    std::vector<THeldRegion> held;
    for (PcbHandle h : HeldObjects(component, eRegionObject)) {
        ComPtr<IPCB_SegmentedRegion> region = HostInterfaceOf<IPCB_SegmentedRegion>(h);
        // Regions that do not offer the segmented interface are passed over, and PlaceRegions will
        // not touch them.
        if (!region) continue;
        THeldRegion r{region, {}};
        int32_t count = 0;
        region->GetSegmentCount(count);
        // The loop includes the index count itself, so a region of 4 segments gives up to 5
        // records. A read that fails ends the loop, and the records taken so far are kept.
        for (int32_t i = 0; i <= count; ++i) {
            TPolySegment s;
            if (FAILED(region->GetSegment(i, s))) break;
            r.Records.push_back(s);
        }
        held.push_back(std::move(r));
    }
    return held;
}

void PlaceRegions(const std::vector<THeldRegion>& held, bool mirrored, double degrees, TCoord dx, TCoord dy) {
    const double a = degrees * M_PI / 180.0;
    auto place = [&](TCoord& x, TCoord& y) {
        // The order is mirror, turn, move. With mirrored set and 270 degrees the point (100, 0)
        // first becomes (-100, 0), then (0, 100), and only then is the location added.
        const double px = mirrored ? -static_cast<double>(x) : static_cast<double>(x), py = static_cast<double>(y);
        // Rounds to the nearest unit; a plain cast would cut towards zero and pull outlines
        // inwards by up to a unit.
        x = static_cast<TCoord>(std::llround(px * std::cos(a) - py * std::sin(a)) + dx);
        y = static_cast<TCoord>(std::llround(px * std::sin(a) + py * std::cos(a)) + dy);
    };
    for (const THeldRegion& r : held) {
        for (size_t i = 0; i < r.Records.size(); ++i) {
            // Works on a copy, so the held record keeps the pattern's own coordinates.
            TPolySegment s = r.Records[i];
            place(s.vx, s.vy);
            if (s.Kind == ePolySegmentArc) {
                place(s.cx, s.cy);
                // As in MirrorTurns the mirrored angles change roles: 10 to 100 becomes 80 to 170.
                // A turn of 270 then gives 350 to 440, stored as 350 to 80.
                const double a1 = mirrored ? 180.0 - s.Angle2 : s.Angle1;
                const double a2 = mirrored ? 180.0 - s.Angle1 : s.Angle2;
                s.Angle1 = NormalisedDegrees(a1 + degrees);
                s.Angle2 = NormalisedDegrees(a2 + degrees);
            }
            r.Region->SetSegment(static_cast<int32_t>(i), s);
        }
    }
}

}  // namespace

TOrvelPattern::TOrvelPattern(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = okPattern; }

void TOrvelPattern::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkPatternRef: PatternRef = ReadString(); return true;
            case tkRefDesRef: RefDes = ReadString(); return true;
            case tkPatternGraphicsNameRef: GraphicsName = ReadString(); return true;
            case tkPt: Location = ReadPoint(); return true;
            case tkRotation: Rotation = ReadFloat(); return true;
            case tkIsFlipped: Flipped = ReadBoolean(); return true;
            case tkIsFixed: Fixed = ReadBoolean(); return true;
            case tkAttr: Attrs.emplace_back(ParseChild<TOrvelAttr>(this)); return true;
            case tkDimensionRef: ReadDimensionRef(*this, DimensionRefs); return true;
            case tkPatternGraphicsRef: ParseGraphicsRef(); return true;
            default: return false;
        }
    });
}

void TOrvelPattern::ParseGraphicsRef() {
    // Only the attributes of the block of this placement's graphics are kept.
    ParseInner([&](int32_t token) {
        switch (token) {
            case tkAttr: Attrs.emplace_back(ParseChild<TOrvelAttr>(this)); return true;
            case tkPatternGraphicsNameRef:
                if (ReadString().str() != GraphicsName.str()) {
                    Parser->NextToken();  // the ")" of the name
                    // The closing bracket of the name was taken by hand above, so the nesting
                    // level is lowered by hand as well. SkipGroup then starts at the level of the
                    // block and passes over the rest of it.
                    --Level;
                    SkipGroup(tkPatternGraphicsRef);
                }
                return true;
            default: return false;
        }
    });
}

TOrvelPatternDef* TOrvelPattern::FindPatternDef() const {
    if (!Library) return nullptr;
    // Reference "DIP14" with graphics "Primary" looks for "DIP14:Primary", the name ParseGraphics
    // gives a variant. Without a graphics name the plain definition is sought.
    const AnsiString key = GraphicsName.empty() ? PatternRef.str() : PatternRef.str() + ":" + GraphicsName.str();
    return static_cast<TOrvelPatternDef*>(Library->PatternDefs.Find(key));
}

TOrvelPattern::TRecords TOrvelPattern::ResolvePatternRecords() const {
    if (!Library) return TRecords();
    // For callers that have not yet looked up the instance and the definition; Commit has both and
    // uses the other overload.
    return ResolvePatternRecords(Netlist ? Netlist->FindCompInst(RefDes.str()) : nullptr, FindPatternDef());
}

TOrvelPattern::TRecords TOrvelPattern::ResolvePatternRecords(const TOrvelCompInst* instance,
                                                             TOrvelPatternDef* pattern) const {
    // Each member may stay null on its own. The component needs a netlist and the attached pattern
    // needs the component, while the extended definition depends only on the pattern reference.
    TRecords records;
    if (!Library) return records;
    if (Netlist)
        records.Component = static_cast<TOrvelCompDef*>(
            Library->ComponentDefs.Find(instance ? instance->CompRef.str() : AnsiString()));
    if (records.Component && !records.Component->AttachedPatterns.empty())
        records.Attached = records.Component->AttachedPatterns.front().get();
    records.Extended = Library->FindExtendedPatternDef(PatternRef.str());
    records.Pattern = pattern;
    return records;
}

bool TOrvelPattern::HasDimensionRef(int32_t id) const {
    for (const auto& [dimension, index] : DimensionRefs)
        if (dimension == id) return true;
    return false;
}

// Moves a text so that its anchor takes the place of its lower left corner. The codes run in
// threes: 0 to 2 lower the text by its full height, 3 to 5 by half, 6 to 8 not at all; within each
// three the shift to the left is none, half and full width. Code 4 on a box of 200 by 60 moves it
// 100 left and 30 down. The size is asked of the host object, so the text must be stored before
// the call.
void TOrvelPattern::JustifyText(TPcbText& text, uint8_t j, bool mirrored) {
    text.Exchange(cPcbFetch);
    int32_t left = 0, bottom = 0, right = 0, top = 0;
    Pcb_QueryObjectBoundingRectangle(text.Handle, &left, &bottom, &right, &top);
    if (j == 1 || j == 4 || j == 7) text.X -= right / 2 - left / 2;
    if (j == 2 || j == 5 || j == 8) text.X -= right - left;
    if (j <= 2) text.Y -= top - bottom;
    if (j >= 3 && j <= 5) text.Y -= top / 2 - bottom / 2;
    // Added on top of the shift above, so for codes 2, 5 and 8 the two cancel and a mirrored text
    // keeps its X.
    if (mirrored) text.X += right - left;
    text.Exchange(cPcbStore);
}

void TOrvelPattern::Commit() {
    TOrvelPatternDef* definition = FindPatternDef();
    if (!definition) {
        LogImportWarning("Component " + RefDes.str() + " on line " + IntToStr(SourceLine) + " names the pattern \"" +
                         PatternRef.str() + "\", which is not in the library; it was skipped");
        return;
    }
    // The flag is set when this placement is reached from the definition's own commit, as when A
    // places B and B places A. The test has to come before the container is set below, because the
    // outer commit is still reading it from the same definition.
    if (definition->Committing) {
        LogImportError("Pattern \"" + definition->OriginalName.str() + "\" places itself (directly or through other " +
                       "patterns) at component " + RefDes.str() + " on line " + IntToStr(SourceLine) +
                       "; the nested placement was skipped");
        return;
    }
    HostObject = Pcb_CreateObject(eComponentObject);
    if (!HostObject) return;
    // The definition is shared by its placements, so it is pointed at the new component right
    // before it is committed.
    definition->ContainerHandle = HostObject;
    definition->SignalLayers = SignalLayers;
    definition->PcbDesign = PcbDesign;
    definition->Commit();

    TPcbComponent component(HostObject);
    component.Exchange(cPcbFetch);
    // Used as it stands when no component definition is found; otherwise the naming below replaces
    // it.
    AnsiString footprint = definition->OriginalName.str();
    TPcbText designator(component.NameText), comment(component.CommentText);
    if (designator.Handle) designator.Exchange(cPcbFetch);
    if (comment.Handle) comment.Exchange(cPcbFetch);

    const TOrvelCompInst* instance = Netlist ? Netlist->FindCompInst(RefDes.str()) : nullptr;
    TTextPlacement name, value;
    const TRecords records = ResolvePatternRecords(instance, definition);
    if (records.Component) {
        // Follows the naming of the library export: "DIP14" for a single variant, "DIP14_Primary"
        // for several, and a name built from the component when the pads carry pin names. A
        // component without an attached pattern is treated as numbered.
        if (!records.Attached || records.Attached->IsNumbered()) {
            const bool single = records.Extended && records.Extended->GraphicsDefs.size() < 2;
            footprint = single ? definition->OriginalName.str()
                               : definition->OriginalName.str() + "_" + GraphicsName.str();
        } else {
            footprint = FootprintNameOf(ImporterOptions.get(), records.Component->OriginalName.str(),
                                        definition->OriginalName.str(), GraphicsName.str());
        }
        if (ImportLog && footprint != definition->OriginalName.str())
            ImportLog->LogNameChange(AnsiToWide(records.Component->OriginalName.str()),
                                     AnsiToWide(definition->OriginalName.str()), AnsiToWide(GraphicsName.str()),
                                     AnsiToWide(footprint));
        name.Attr = LastAttrNamed(records.Component->Attrs, "RefDes");
        value.Attr = LastAttrNamed(records.Component->Attrs, "Value");
        if (records.Attached) {
            // What the netlist's connection reads of the component.
            TPlacedNames names;
            // The pads just made hold the names they were made with where
            // those are plain and short enough.
            std::unordered_map<PcbHandle, AnsiString> made;
            for (const auto& object : definition->MultiLayerObjects) {
                // A pad that produced no host object has no handle to be looked up by and is left
                // out.
                if (object->Kind != okPad || !object->HostObject) continue;
                const AnsiString number = static_cast<const TOrvelPad*>(object.get())->PadNumber.str();
                // A number that is longer or not plain is not offered as known, so
                // RenamePadsToPins reads that pad's name from the host instead.
                if (number.size() <= TPcbPad::NameLength && IsPlainText(number)) made.emplace(object->HostObject, number);
            }
            const bool named = records.Attached->RenamePadsToPins(HostObject, &names.Pads, &names.PadNames, &made);
            // The names are kept only for components standing directly in the design's container,
            // not for those nested in another pattern, and only when every pad name and the
            // designator are sure to read back as written.
            if (named && PcbDesign && ContainerHandle == PcbDesign->ContainerHandle && designator.Handle &&
                IsPlainText(RefDes.str())) {
                // Cut to the same length as the designator text stored below, so that both give
                // the same name.
                names.Designator = RefDes.str().substr(0, TPcbText::TextLength);
                PcbDesign->PlacedNames.emplace_back(HostObject, std::move(names));
            }
        }
    }
    component.Pattern = ShortString(footprint.substr(0, TPcbComponent::PatternLength));
    auto placeFromDefinition = [&](TPcbText& text, TTextPlacement& placement, uint8_t& shown) {
        // Without an attribute in the component definition the text and its visibility stay as the
        // host made them.
        if (!placement.Attr) return;
        text.X = placement.Attr->Position.X;
        text.Y = placement.Attr->Position.Y;
        text.Rotation = placement.Attr->Rotation;
        text.Mirrored = placement.Attr->Flipped ? 1 : 0;
        placement.Justification = placement.Attr->Justification;
        placement.Mirrored = placement.Attr->Flipped;
        shown = placement.Attr->Visible ? 1 : 0;
    };
    // A text with no place in the component definition nor in the placement
    // stands at the component's origin, hidden, rather than at the board's.
    auto placedByAttr = [&](const char* attrName) {
        for (const auto& attr : Attrs)
            if (SameText(attr->Name.str(), attrName)) return true;
        return false;
    };
    // Parking needs a known component, a host text, and no attribute of that name in the
    // definition or in the placement.
    const bool parkName = records.Component && !name.Attr && designator.Handle && !placedByAttr("RefDes");
    const bool parkComment = records.Component && !value.Attr && comment.Handle && !placedByAttr("Value");
    if (designator.Handle) {
        designator.Text = ShortString(RefDes.str().substr(0, TPcbText::TextLength));
        placeFromDefinition(designator, name, component.NameOn);
        designator.Layer = cTopOverlay;
        // The board location is written directly here. The later store of the component leaves its
        // texts in place, and finishText passes over a parked one because no attribute has moved
        // it.
        if (parkName) {
            designator.X = Location.X;
            designator.Y = Location.Y;
        }
        // The store has to come before JustifyText, which fetches the text again and measures the
        // host's object with its new content.
        designator.Exchange(cPcbStore);
        if (name.Attr) JustifyText(designator, name.Justification, name.Mirrored);
    }
    if (comment.Handle) {
        comment.Text = ShortString((instance ? instance->CompValue.str() : AnsiString()).substr(0, TPcbText::TextLength));
        placeFromDefinition(comment, value, component.CommentOn);
        comment.Layer = cTopOverlay;
        if (parkComment) {
            comment.X = Location.X;
            comment.Y = Location.Y;
        }
        comment.Exchange(cPcbStore);
    }
    if (ContainerHandle) Pcb_AddObjectToContainer(ContainerHandle, HostObject);

    component.Rotation = Rotation;
    if (Flipped) {
        component.Layer = LegacyLayerToLayer(32);
        // Mirroring reverses the sense of a turn, so 90 on the flipped side is handed over as 270.
        // Pads and arcs get their mirrored directions now, before the component's own turn is
        // stored.
        component.Rotation = 360 - Rotation;
        MirrorTurns(HostObject);
    }
    // Has to run before the component is stored with its place: the outlines are still about the
    // origin, which PlaceRegions counts on.
    const std::vector<THeldRegion> regions = HoldRegions(HostObject);
    component.Moveable = Fixed ? 0 : 1;

    // The placement's own attributes place the texts as offsets from the
    // component's origin.
    bool nameMoved = false, commentMoved = false;
    ComPtr<IPCB_Component> hostComponent = HostInterfaceOf<IPCB_Component>(HostObject);
    // These attributes come after those of the component definition and override them. If a name
    // occurs twice, the later one wins, as each pass writes the same fields.
    for (const auto& attr : Attrs) {
        if (SameText(attr->Name.str(), "RefDes") && designator.Handle) {
            // The text may have been moved by JustifyText through the host since it was first
            // stored, so the record is brought up to date before fields are replaced.
            designator.Exchange(cPcbFetch);
            designator.X = attr->Position.X;
            designator.Y = attr->Position.Y;
            designator.Rotation = attr->Rotation;
            designator.Mirrored = attr->Flipped ? 1 : 0;
            designator.Size = attr->GetTextHeight();
            component.NameOn = attr->Visible ? 1 : 0;
            name.Justification = attr->Justification;
            name.Mirrored = attr->Flipped;
            nameMoved = true;
        } else if (SameText(attr->Name.str(), "Value") && comment.Handle) {
            comment.Exchange(cPcbFetch);
            comment.X = attr->Position.X;
            comment.Y = attr->Position.Y;
            comment.Size = attr->GetTextHeight();
            component.CommentOn = attr->Visible ? 1 : 0;
            value.Justification = attr->Justification;
            commentMoved = true;
        } else if (SameText(attr->Name.str(), "ComponentHeight") && hostComponent) {
            hostComponent->SetHeight(attr->GetValueAsCoord());
        } else if (SameText(attr->Name.str(), "Description") && hostComponent) {
            hostComponent->SetDescription(AnsiToWide(attr->Value.str()));
        }
    }
    // Visibility belongs to the component and not to the text, so it reaches the host with the
    // store of the component below.
    if (parkName) component.NameOn = 0;
    if (parkComment) component.CommentOn = 0;
    // Turned, flipped and moved to its place in one placement, so that what
    // it holds is turned once (the placement leaves its designator and
    // comment where they are).
    component.X = Location.X;
    component.Y = Location.Y;
    component.Exchange(cPcbStorePlaced);
    // Takes component.Rotation and not Rotation, as for a flipped component it already holds 360
    // less the angle. A flipped placement at 90 passes 270 with mirrored set.
    PlaceRegions(regions, Flipped, component.Rotation, Location.X, Location.Y);
    auto finishText = [&](TPcbText& text, bool moved, const TTextPlacement& placement) {
        // Only texts given a place by the placement's own attributes are still offsets; the others
        // are already where they belong.
        if (!moved) return;
        // An offset of (500, 200) on a component at (10000, 4000) puts the text at (10500, 4200).
        // Justification comes after the store, since it measures the text as the host has it, turn
        // included.
        text.X += component.X;
        text.Y += component.Y;
        if (text.Mirrored) text.Rotation = 360 - text.Rotation;
        text.Exchange(cPcbStore);
        JustifyText(text, placement.Justification, placement.Mirrored);
    };
    finishText(designator, nameMoved, name);
    finishText(comment, commentMoved, value);
    if (parkName || parkComment) {
        const AnsiString kind = definition->OriginalName.str();
        // insert answers true only for a pattern not yet in the set, so a design hears of each
        // pattern once however many components use it. Without a design there is no set, and every
        // such component warns.
        if (!PcbDesign || PcbDesign->PatternsWithoutTextPlace.insert(UpperCase(kind)).second)
            LogImportWarning("Pattern \"" + kind + "\" has no RefDes or Value attribute; the designator or comment of "
                             "its components is hidden at the component's origin");
    }
    // Must stay after the component's store, because it compares the final coordinates of pads and
    // tracks with the dimension points.
    RegisterDimensionObjects(*definition);
}

void TOrvelPattern::RegisterDimensionObjects(const TOrvelPatternDef& definition) const {
    if (DimensionRefs.empty() || !PcbDesign) return;
    // The definition's primitives hold the host objects of this placement,
    // which now stand where the board has them.
    auto firstPoint = [](const TOrvelDimension& dimension, int32_t x, int32_t y) {
        // Coordinates have to match exactly, with no tolerance. If two points coincide, the first
        // one is taken, and -1 means no point matches.
        for (size_t k = 0; k < dimension.Points.size(); ++k)
            if (dimension.Points[k].X == x && dimension.Points[k].Y == y) return static_cast<int32_t>(k);
        return -1;
    };
    auto record = [&](const TOrvelDimension& dimension, int32_t point, const TDimensionRefEntry& entry) {
        const int32_t reference = TOrvelDimension::MapPointToReference(dimension, point);
        // Without a slot for this dimension and reference the entry is dropped; with one, a later
        // match overwrites an earlier.
        if (TDimensionRefEntry* slot = PcbDesign->DimensionRefEntry(dimension.DimensionId, reference)) *slot = entry;
    };
    for (const TOrvelDimension* dimension : PcbDesign->Dimensions) {
        // Only dimensions this placement refers to are searched, so a pad of another component
        // that happens to lie on a point is not tied to it.
        if (!HasDimensionRef(dimension->DimensionId)) continue;
        PcbDesign->DimensionRefEntry(dimension->DimensionId, 0);  // the record, also when nothing lies on a point
        for (const auto& object : definition.MultiLayerObjects) {
            if (object->Kind != okPad || !object->HostObject) continue;
            TPcbPad pad(object->HostObject);
            pad.Exchange(cPcbFetch);
            const int32_t point = firstPoint(*dimension, pad.X, pad.Y);
            if (point >= 0) record(*dimension, point, {pad.Handle, pad.X, pad.Y, 1, true});
        }
        // Lines are looked at after the pads, so a line end matching the same reference replaces
        // the pad's entry.
        for (const auto& contents : definition.LayerContents)
            for (const auto& object : contents->Objects) {
                if (object->Kind != okLine || !object->HostObject) continue;
                TPcbTrack track(object->HostObject);
                track.Exchange(cPcbFetch);
                const TOrvelDimension& d = *dimension;
                int32_t point = -1, end = 0;
                // Stops at the first dimension point that touches either end of the track. The
                // start is tested before the end, and the entry records 1 for the start and 2 for
                // the end, so a track whose both ends lie on points is recorded once, for the
                // point that comes first.
                for (size_t k = 0; k < d.Points.size() && point < 0; ++k) {
                    if (d.Points[k].X == track.X && d.Points[k].Y == track.Y) point = static_cast<int32_t>(k), end = 1;
                    else if (d.Points[k].X == track.X2 && d.Points[k].Y == track.Y2) point = static_cast<int32_t>(k), end = 2;
                }
                // The point's coordinates equal those of the matched track end, so they can be
                // stored without asking which end it was.
                if (point >= 0) record(d, point, {track.Handle, d.Points[point].X, d.Points[point].Y, end, true});
            }
    }
}
