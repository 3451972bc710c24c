/*
 * Builds host wires, bus entries, net labels, power objects and ports from the wires and ports
 * read for a schematic sheet. Load fills an object from its group, and Build then creates the host
 * objects in its container. The objects meet through the sheet: ports search its wires by net and
 * its pins by position, and both report nets to its label manager. A wire keeps a reference to its
 * host wire so that a port built later can still move an end. CreateMissingLabels reads what wires
 * and ports have reported, so it belongs after them.
 */
#include "LintelWire.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "LintelDesign.h"
#include "LintelKeywords.h"
#include "LintelLibrary.h"
#include "LintelSchUtil.h"
#include "RT_ClientServerInterface.h"
#include "RT_Units.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"
#include "YZANParser.h"

namespace lintel {

AnsiString CoordText(int32_t coord, int32_t units) { return CoordToUnitText(coord, units); }

// The cast relies on Kind 24 marking a TOrvelSheet. An object with another parent, or none, gives
// null, and the callers then skip the work that needs a sheet.
TOrvelSheet* SheetOf(const TOrvelObject& object) {
    return object.Parent && object.Parent->Kind == 24 ? static_cast<TOrvelSheet*>(object.Parent) : nullptr;
}

// Projects p onto the line through a and b and clamps to the segment. For a (0,0), b (10,0) and p
// (4,3), t is 40 / 100 = 0.4 and the result is (4,0). The sums run in double because products of
// coordinates can exceed 32 bits.
TLocation NearestPointOnSegment(TLocation a, TLocation b, TLocation p) {
    const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
    const double length2 = dx * dx + dy * dy;
    // A segment of no length would divide by zero below.
    if (length2 == 0) return a;
    const double t = ((double(p.X) - a.X) * dx + (double(p.Y) - a.Y) * dy) / length2;
    if (t <= 0) return a;
    if (t >= 1) return b;
    return TLocation{static_cast<int32_t>(std::nearbyint(a.X + t * dx)),
                     static_cast<int32_t>(std::nearbyint(a.Y + t * dy))};
}

// ---------------------------------------------------------------------------
// Net labels per sheet

void TSegmentInfo::NoteWire(ISch_Wire* wire) {
    if (!wire) return;
    // Starting from the segment already kept lets repeated calls find the longest one over several
    // wires. Only a strictly longer segment replaces it, so the earlier one wins a tie.
    double best = std::hypot(double(B.X) - A.X, double(B.Y) - A.Y);
    int32_t count = 0;
    wire->GetState_VerticesCount(count);
    TLocation previous;
    // Host vertices count from 1. The first one only sets previous, since a segment needs two.
    for (int32_t i = 1; i <= count; ++i) {
        TLocation v;
        wire->GetState_Vertex(i, v);
        if (i > 1) {
            const double length = std::hypot(double(v.X) - previous.X, double(v.Y) - previous.Y);
            if (length > best) {
                best = length;
                A = previous;
                B = v;
            }
        }
        previous = v;
    }
}

// Picks the end by direction, so that a segment at 0 or 90 degrees gives the same point when drawn
// backwards: at 0 degrees it is A, and with the ends exchanged the angle leaves the range and B is
// that same point.
TLocation TSegmentInfo::LabelPoint() const {
    const double angle = DirectionDegrees(A, B);
    return angle >= 0 && angle <= 90 ? A : B;
}

// Names that differ only in case are equivalent under this order.
bool TNetLabelMgr::TNoCase::operator()(const AnsiString& a, const AnsiString& b) const {
    return CompareText(a, b) < 0;
}

// Unnamed nets are ignored, as they have no text for a label. Once a net is known to have a label
// its segment is no longer needed, so later wires are not measured.
void TNetLabelMgr::NoteWire(const AnsiString& net, ISch_Wire* wire) {
    if (net.empty()) return;
    TSegmentInfo& info = nets_[net];
    if (info.NeedsLabel) info.NoteWire(wire);
}

// One label settles the net, whether it is reported before or after the wires. A port counts as a
// label only when portsAreLabels_ is set; otherwise the net stays a candidate for
// CreateMissingLabels.
void TNetLabelMgr::NoteLabel(const AnsiString& net, ISch_BasicContainer* object) {
    if (net.empty()) return;
    int32_t kind = 0;
    if (object) object->GetState_ObjectId(kind);
    if (kind == eSchPort && !portsAreLabels_) return;
    nets_[net].NeedsLabel = false;
}

// Creates one label for each net still without one, on its longest noted segment. The labels are
// returned and not added to a container, which is left to the caller. The flags are not cleared,
// so a second call would create the labels again.
std::vector<ComPtr<ISch_NetLabel>> TNetLabelMgr::CreateMissingLabels() {
    std::vector<ComPtr<ISch_NetLabel>> labels;
    for (auto& [name, info] : nets_) {
        if (!info.NeedsLabel) continue;
        ComPtr<ISch_NetLabel> label = NewSchObjectAs<ISch_NetLabel>(eSchNetLabel);
        if (!label) continue;
        OleCheck(label->SetState_Text(AnsiToWide(name)));
        OleCheck(label->SetState_Location(info.LabelPoint()));
        labels.push_back(label);
    }
    return labels;
}

// ---------------------------------------------------------------------------
// Wires

namespace {

int32_t WireWidthCode(int32_t width) { return LineWidthClass(width); }

// Styles 1 and 2 are exchanged between the file's numbering and the host's, and 0 is the same in
// both. A value above 2 has no counterpart here and leaves the host's own setting.
void SetLineStyle(ISch_Line* line, uint8_t style) {
    if (style <= 2) OleCheck(line->SetState_LineStyle(style == 1 ? 2 : style == 2 ? 1 : 0));
}

}  // namespace

TOrvelWire::~TOrvelWire() { HostWireHandle = nullptr; }

// The callback's result tells LoadGroup how a token was handled: eChildLoaded when a child object
// read its own group, eRead when the value was read in place, eUnknown for the rest.
void TOrvelWire::Load() {
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkLine:
                Line = std::make_unique<TOrvelLine>(this);
                Line->Load();
                return eChildLoaded;
            case tkDispName: ShowName = ReadBoolean(); return eRead;
            case tkText:
                NameText = std::make_unique<TOrvelText>(this);
                NameText->Load();
                return eChildLoaded;
            default: return eUnknown;
        }
    });
    // A wire without a line group still gets a default line, so Line is set once Load has
    // finished.
    if (!Line) Line = std::make_unique<TOrvelLine>(this);
}

// Resolves the stored reference on each call instead of holding an interface pointer. The result
// is null when the reference yields no object, as for a wire not built yet, and callers must check
// it.
ComPtr<ISch_Wire> TOrvelWire::HostWire() const {
    ComPtr<ISch_BasicContainer> object = SchObjectFromReference(HostWireHandle);
    return object ? object.as<ISch_Wire>() : nullptr;
}

// Clearing first means that a null wire leaves no stale reference behind.
void TOrvelWire::SetHostWire(ISch_Wire* wire) {
    HostWireHandle = nullptr;
    if (wire) wire->ObjectReference(HostWireHandle);
}

// Makes room for a bus entry at an end of the wire: the end moves inward by step, and the entry
// spans the gap. A wire from (0,0) to (5000000,0) with an entry at (0,0) then starts at
// (1000000,0). The new ends are written back to Line, so later users of the line see the shortened
// wire.
void TOrvelWire::ConvertBusEntries() {
    TOrvelSheet* sheet = SheetOf(*this);
    if (!sheet || !Line) return;
    constexpr int32_t step = 1000000;
    // Only the entries at the wire's ends can touch it: those of the two
    // points, in file order.
    std::vector<size_t> candidates;
    for (const TLocation end : {Line->Point1, Line->Point2}) {
        const auto found = sheet->BusEntriesAt.find(TOrvelSheet::PointKey(end));
        if (found != sheet->BusEntriesAt.end())
            candidates.insert(candidates.end(), found->second.begin(), found->second.end());
    }
    std::sort(candidates.begin(), candidates.end());
    // The same position can be listed for both points, and an entry is to be handled once.
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (const size_t position : candidates) {
        const TOrvelBusEntry* entry = sheet->BusEntries[position];
        const TLocation p = entry->Location;
        // These are references into Line, so the changes below alter the wire itself and are seen
        // by the next candidate.
        TLocation& a = Line->Point1;
        TLocation& b = Line->Point2;
        if (a == b) continue;  // a wire of no length is left as it is
        if (a == p) {
            int32_t direction = 0;
            // The direction says where the wire runs as seen from the entry: 0 up in Y, 1 down in
            // X, 2 down in Y, 3 up in X. The Y cases are reached only when both ends share the
            // same X.
            if (a.X < b.X) { a.X += step; direction = 3; }
            else if (a.X > b.X) { a.X -= step; direction = 1; }
            else if (a.Y < b.Y) { a.Y += step; direction = 0; }
            else { a.Y -= step; direction = 2; }
            AddBusEntry(p, a, direction, Line->EndStyle1);
        }
        // The second end uses the same direction codes, seen from its own entry: a wire that
        // reaches the entry from smaller X runs towards smaller X, hence 1.
        if (b == p) {
            int32_t direction = 0;
            if (b.X > a.X) { b.X -= step; direction = 1; }
            else if (b.X < a.X) { b.X += step; direction = 3; }
            else if (b.Y > a.Y) { b.Y -= step; direction = 2; }
            else { b.Y += step; direction = 0; }
            AddBusEntry(p, b, direction, Line->EndStyle2);
        }
    }
}

// Draws the slanted entry from a point beside the old wire end to the new end. The offset is at
// right angles to the wire, and end style 2 puts it on the opposite side. For direction 3 with the
// entry at (0,0) and the new end at (1000000,0), it starts at (0,-500000), or at (0,500000) with
// style 2.
void TOrvelWire::AddBusEntry(TLocation entry, TLocation end, int32_t direction, uint8_t endStyle) {
    ComPtr<ISch_BusEntry> host = NewSchObjectAs<ISch_BusEntry>(eSchBusEntry);
    ComPtr<ISch_BasicContainer> container = Container();
    if (!host || !container) return;
    constexpr int32_t shift = 500000;
    const bool right = endStyle == 2;
    TLocation at = entry;
    switch (direction) {
        case 0: at.X += right ? -shift : shift; break;
        case 1: at.Y += right ? -shift : shift; break;
        case 2: at.X += right ? shift : -shift; break;
        default: at.Y += right ? shift : -shift; break;
    }
    OleCheck(host->SetState_Location(Corrected(at)));
    OleCheck(host->SetState_Corner(Corrected(end)));
    // The entry takes the style and width of its wire so that the two look continuous.
    SetLineStyle(host.get(), Line->Style);
    OleCheck(host->SetState_LineWidth(WireWidthCode(Line->Width)));
    OleCheck(container->AddSchObject(host.get()));
}

void TOrvelWire::Build() {
    // Must come first, because it shortens the line whose points become the vertices below.
    ConvertBusEntries();
    ComPtr<ISch_BasicContainer> container = Container();
    ComPtr<ISch_Wire> wire = NewSchObjectAs<ISch_Wire>(eSchWire);
    if (!wire || !container || !Line) return;
    // JoinInlinePort uses this reference to move an end of the finished wire.
    SetHostWire(wire.get());
    OleCheck(wire->SetState_VerticesCount(2));
    OleCheck(wire->SetState_Vertex(1, Corrected(Line->Point1)));
    OleCheck(wire->SetState_Vertex(2, Corrected(Line->Point2)));
    // The same exchange of styles 1 and 2 as in SetLineStyle, which takes a line and not a wire.
    if (Line->Style <= 2) OleCheck(wire->SetState_LineStyle(Line->Style == 1 ? 2 : Line->Style == 2 ? 1 : 0));
    OleCheck(wire->SetState_LineWidth(WireWidthCode(Line->Width)));
    OleCheck(container->AddSchObject(wire.get()));
    TOrvelSheet* sheet = SheetOf(*this);
    if (ShowName && NameText) {
        // The name may stand apart from its wire in the file, so the label is pulled to the
        // nearest point of the segment. A name at (4,3) over a wire from (0,0) to (10,0) lands on
        // (4,0), and the move is logged below.
        const TLocation at = NearestPointOnSegment(Line->Point1, Line->Point2, NameText->Location);
        ComPtr<ISch_Label> label =
            MakeOrientedLabel(eSchNetLabel, Line->NetNameRef, Corrected(at), NameText->Justify, NameText->Rotation,
                              false, TextStyleFont(*this, NameText->TextStyleRef));
        if (!label) return;
        // The label stays unmirrored: a flipped name only turns its
        // justification (the upright rule above ran without the flip).
        if (NameText->IsFlipped) {
            // Only the justification is taken from this second run; turns and mirrored are working
            // values that are dropped.
            int32_t j = NameText->Justify, turns = QuarterTurnsOf(NameText->Rotation);
            bool mirrored = true;
            UprightJustification(j, turns, mirrored);
            OleCheck(label->SetState_Justification(JustificationToHost(j)));
        }
        if (at != NameText->Location)
            LogMessage(cLogWarning, "Wire name at position [" + CoordText(NameText->Location.X, Units) + " : " +
                                        CoordText(NameText->Location.Y, Units) + "] will be moved to position [" +
                                        CoordText(at.X, Units) + " : " + CoordText(at.Y, Units) + "]");
        OleCheck(container->AddSchObject(label.get()));
        // The net now has a visible name, so the label manager need not add one. The return also
        // keeps this wire from being noted as a place for a missing label.
        if (sheet) sheet->NetLabels.NoteLabel(Line->NetNameRef, label.get());
        return;
    }
    // A wire without a shown name is offered as a place for a label, in case no other object names
    // its net.
    if (sheet) sheet->NetLabels.NoteWire(Line->NetNameRef, wire.get());
}

// ---------------------------------------------------------------------------
// Ports

void TOrvelPort::Load() {
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkPt: Location = ReadPoint(); return eRead;
            case tkPortType: {
                const AnsiString type = UpperCase(ReadString());
                // Both flags hold unless the type says otherwise, so a type with neither marker is
                // double-sided and vertical. LEFTANGLE_SGL_HORZ gives a single-sided horizontal
                // port with Shape 1.
                IsDoubleSided = type.find("_SGL") == AnsiString::npos;
                IsVertical = type.find("_HORZ") == AnsiString::npos;
                static const char* const shapes[5] = {"LEFTANGLE", "RIGHTANGLE", "BOTHANGLE", "VERTLINE", "NOOUTLINE"};
                Shape = 0;
                // The first match ends the search, and Shape is the index plus one, which leaves 0
                // for a type that names none of the shapes.
                for (uint8_t i = 0; i < 5 && Shape == 0; ++i)
                    if (type.find(shapes[i]) != AnsiString::npos) Shape = uint8_t(i + 1);
                return eRead;
            }
            // The value is read only to move past it and is not kept.
            case tkPortPinLength: ReadString(); return eRead;
            case tkNetNameRef: NetName = CleanOverbarName(ReadString()); return eRead;
            case tkRotation: Rotation = ReadFloat(); return eRead;
            case tkIsFlipped: IsFlipped = ReadBoolean(); return eRead;
            default: return eUnknown;
        }
    });
}

// Gives the direction as FacingDistance uses it: 0 towards larger X, 1 larger Y, 2 smaller X, 3
// smaller Y. The flip comes after the extra turn of a vertical port and exchanges only 0 and 2. A
// vertical port with one quarter turn faces 2, and 0 when flipped.
int32_t TOrvelPort::FacingDirection() const {
    int32_t d = QuarterTurns();
    if (IsVertical) d = (d + 1) % 4;
    if (IsFlipped) d = d == 0 ? 2 : d == 2 ? 0 : d;
    return d;
}

// Shapes 1 and 2 change places: Shape 1 gives 2, which Build reports as input, and Shape 2 gives
// 1, reported as output.
int32_t TOrvelPort::IOType() const {
    if (IsDoubleSided) return 3;
    return Shape == 2 ? 1 : Shape == 1 ? 2 : Shape == 3 ? 3 : 0;
}

ISch_Document* TOrvelPort::SheetDocument() const {
    ComPtr<ISch_BasicContainer> container = Container();
    return container ? container.as<ISch_Document>().get() : nullptr;
}

// Reports the text the host object holds, read back from it, instead of NetName. An object that is
// neither a port nor a label leaves the text empty, and the label manager ignores that.
void TOrvelPort::NoteLabel(ISch_BasicContainer* object) const {
    if (TOrvelSheet* sheet = SheetOf(*this)) {
        WideString text;
        if (ComPtr<ISch_Port> port = ComPtr<ISch_BasicContainer>(object).as<ISch_Port>()) port->GetState_Name(text);
        else if (ComPtr<ISch_Label> label = ComPtr<ISch_BasicContainer>(object).as<ISch_Label>())
            label->GetState_Text(text);
        sheet->NetLabels.NoteLabel(WideToAnsiString(text), object);
    }
}

// The width comes from the measured name, and 3000000 is the fallback when it cannot be measured.
// A double-sided horizontal port instead spans the distance to the nearest pin or wire end on its
// facing side, when there is one.
int32_t TOrvelPort::ComputeWidth(const AnsiString& name) {
    int32_t width = 3000000;
    ComPtr<ISch_BasicContainer> container = Container();
    ComPtr<ISch_Document> document = container ? container.as<ISch_Document>() : nullptr;
    ComPtr<ISch_Label> scratch = ScratchLabel();
    if (scratch) {
        if (!document) return width;
        // The scratch label is measured inside the document, with the document's system font, and
        // taken out again afterwards. A box 2400000 wide gives a port width of 3400000.
        OleCheck(document->AddSchObject(scratch.get()));
        int32_t font = 0;
        document->GetState_SystemFont(font);
        OleCheck(scratch->SetState_Text(AnsiToWide(name)));
        if (font > 0) OleCheck(scratch->SetState_FontId(font));
        TCoordRect box;
        scratch->GetState_BoundingRectangle(box);
        width = std::abs(box.Right - box.Left) + 1000000;
        document->RemoveSchObject(scratch.get());
    }
    if (IsDoubleSided && !IsVertical) {
        TOrvelWire* wire = nullptr;
        bool found = false;
        // The wire end is the starting candidate, and FindNearestPin returns it unchanged when no
        // pin is closer.
        const TLocation p = FindNearestPin(FindNearestWireEnd(wire), found);
        if (p != cNoPoint) {
            const double d = std::hypot(double(p.X) - Location.X, double(p.Y) - Location.Y);
            if (d > 0) width = static_cast<int32_t>(std::nearbyint(d));
        }
    }
    return width;
}

namespace {

// Distance along the facing axis when the point lies on the facing side of
// the axis through the port; -1 when it does not.
int64_t FacingDistance(TLocation from, TLocation p, int32_t direction, bool strict) {
    // From (100,50) with direction 0, (400,50) gives 300 and (400,60) gives -1 because it is off
    // the axis. The starting point itself gives 0, or -1 when strict. Real distances are not
    // negative, which leaves -1 free as the mark for no match, and the 64-bit subtraction cannot
    // overflow.
    switch (direction) {
        case 0: return p.Y == from.Y && (strict ? p.X > from.X : p.X >= from.X) ? int64_t(p.X) - from.X : -1;
        case 1: return p.X == from.X && (strict ? p.Y > from.Y : p.Y >= from.Y) ? int64_t(p.Y) - from.Y : -1;
        case 2: return p.Y == from.Y && (strict ? p.X < from.X : p.X <= from.X) ? int64_t(from.X) - p.X : -1;
        case 3: return p.X == from.X && (strict ? p.Y < from.Y : p.Y <= from.Y) ? int64_t(from.Y) - p.Y : -1;
        default: return -1;
    }
}

}  // namespace

// Looks only at wires of the port's own net. The strict test leaves out an end that lies on the
// port itself. With no match the result is cNoPoint and wire is null; between equal distances the
// first one found stays.
TLocation TOrvelPort::FindNearestWireEnd(TOrvelWire*& wire) const {
    wire = nullptr;
    TLocation best = cNoPoint;
    int64_t bestDistance = -1;
    TOrvelSheet* sheet = SheetOf(*this);
    if (!sheet) return best;
    const int32_t direction = FacingDirection();
    auto range = sheet->WiresByNet.equal_range(NetName);
    for (auto it = range.first; it != range.second; ++it) {
        // The cast relies on WiresByNet holding nothing but TOrvelWire objects.
        auto* w = static_cast<TOrvelWire*>(it->second);
        if (!w->Line) continue;
        for (const TLocation end : {w->Line->Point1, w->Line->Point2}) {
            const int64_t d = FacingDistance(Location, end, direction, true);
            if (d < 0) continue;
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = end;
                wire = w;
            }
        }
    }
    return best;
}

// Improves on start: a visible pin on the facing side replaces it only when strictly closer. With
// a wire end 500 away, a pin at 300 is returned with found set, while a pin at 500 leaves the wire
// end and found false. Pins are matched by position alone, not by net.
TLocation TOrvelPort::FindNearestPin(TLocation start, bool& found) const {
    found = false;
    TLocation best = start;
    TOrvelSheet* sheet = SheetOf(*this);
    if (!sheet) return best;
    const int32_t direction = FacingDirection();
    int64_t bestDistance = best == cNoPoint ? -1 : FacingDistance(Location, best, direction, false);
    for (TSchObjectHandle handle : sheet->Pins) {
        ComPtr<ISch_BasicContainer> object = SchObjectFromReference(handle);
        ComPtr<ISch_Pin> pin = object ? object.as<ISch_Pin>() : nullptr;
        if (!pin) continue;
        bool hidden = false;
        pin->GetState_IsHidden(hidden);
        if (hidden) continue;
        TLocation spot = PinHotSpot(pin.get());
        // The hot spot is in host coordinates; adding the origin brings it back to the file's
        // coordinates, in which Location is given.
        spot.X += OriginX;
        spot.Y += OriginY;
        if (spot == Location) continue;
        const int64_t d = FacingDistance(Location, spot, direction, false);
        if (d < 0) continue;
        if (best == cNoPoint || bestDistance < 0 || d < bestDistance) {
            best = spot;
            bestDistance = d;
            found = true;
        }
    }
    return best;
}

// Closes the gap that opens when an inline port is dropped, by linking the port's position with
// the nearest pin or wire end on its facing side. The returned point, possibly cNoPoint, tells
// PlaceInlineNetLabel how to place the label. Without a target, or without wires on the net,
// nothing is joined.
TLocation TOrvelPort::JoinInlinePort() {
    TOrvelWire* facing = nullptr;
    bool found = false;
    TLocation p = FindNearestPin(FindNearestWireEnd(facing), found);
    TOrvelSheet* sheet = SheetOf(*this);
    ComPtr<ISch_BasicContainer> container = Container();
    if (p == cNoPoint || !sheet || !container || sheet->WiresByNet.count(NetName) == 0) return p;
    auto logWire = [&](TLocation a, TLocation b) {
        Log("Replacing port [" + NetName + "] with a netlabel with the same name & a wire between [" +
            CoordText(a.X, Units) + " : " + CoordText(a.Y, Units) + "] & [" + CoordText(b.X, Units) + " : " +
            CoordText(b.Y, Units) + "]");
    };
    const TLocation at = Corrected(Location);
    bool wireAtPort = false;
    // When the target is a wire end, look for a wire that ends on the port itself; the first such
    // wire is used.
    if (!found) {
        auto range = sheet->WiresByNet.equal_range(NetName);
        for (auto it = range.first; it != range.second && !wireAtPort; ++it) {
            auto* v = static_cast<TOrvelWire*>(it->second);
            if (!v->Line) continue;
            TLocation* end = v->Line->Point1 == Location ? &v->Line->Point1
                             : v->Line->Point2 == Location ? &v->Line->Point2 : nullptr;
            if (!end) continue;
            wireAtPort = true;
            const bool perpendicular = facing && ((facing->IsHorizontal() && v->IsVertical()) ||
                                                  (facing->IsVertical() && v->IsHorizontal()));
            // Stretching a wire that meets the other at a right angle could tilt it, so a separate
            // wire fills the gap.
            if (perpendicular && (Location.X == p.X || Location.Y == p.Y)) {
                AddWire(Corrected(p), at, container.get());
                logWire(Corrected(p), at);
            } else if (ComPtr<ISch_Wire> host = v->HostWire()) {
                TLocation first, second;
                // Moves the end that lies on the port out to the target. The host holds corrected
                // coordinates, hence the comparison with at and not with Location.
                host->GetState_Vertex(1, first);
                host->GetState_Vertex(2, second);
                const int32_t vertex = second == at ? 2 : 1;
                OleCheck(host->SetState_Vertex(vertex, Corrected(p)));
            } else {
                *end = p;
            }
        }
    }
    // No wire ends on the port or the target is a pin. The new wire then runs from a pin at the
    // port to the wire end found, or from the port to the pin found.
    if (!wireAtPort) {
        for (TSchObjectHandle handle : sheet->Pins) {
            ComPtr<ISch_BasicContainer> object = SchObjectFromReference(handle);
            ComPtr<ISch_Pin> pin = object ? object.as<ISch_Pin>() : nullptr;
            if (!pin) continue;
            const TLocation spot = PinHotSpot(pin.get());
            if (!found && spot == at) {
                AddWire(Corrected(p), at, container.get());
                logWire(Corrected(p), at);
            } else if (found && spot == Corrected(p)) {
                AddWire(at, Corrected(p), container.get());
                logWire(at, Corrected(p));
            }
        }
    }
    return p;
}

namespace {

// Takes the first style that exists in the library. A result of 0 means that none applies, and the
// callers then leave the label's font as it is.
int32_t FirstStyleFont(const TOrvelObject& object, std::initializer_list<const char*> styles) {
    for (const char* style : styles)
        if (object.Library && object.Library->FindTextStyle(style)) return TextStyleFont(object, style);
    return 0;
}

}  // namespace

// Puts a net label where the inline port was, so that the joined wire keeps its name. The point p
// comes from JoinInlinePort, and cNoPoint selects the simpler placement without turning or
// mirroring.
void TOrvelPort::PlaceInlineNetLabel(TLocation p) {
    ComPtr<ISch_NetLabel> label = NewSchObjectAs<ISch_NetLabel>(eSchNetLabel);
    ComPtr<ISch_BasicContainer> container = Container();
    if (!label || !container) return;
    const int32_t q = QuarterTurns();
    OleCheck(label->SetState_Text(AnsiToWide(NetName)));
    if (p != cNoPoint) {
        const TLocation at = q == 3 ? Corrected(p) : Corrected(Location);
        OleCheck(label->SetState_Location(at));
        if (int32_t font = FirstStyleFont(*this, {"(WireStyle)", "(PortStyle)", "(Default)"}))
            OleCheck(label->SetState_FontId(font));
        int32_t j = 6, step = IsVertical ? QuarterTurnsOf(Rotation + 90) : q;
        bool mirrored = IsFlipped;
        // The arguments are changed in place: the turn and mirroring that remain are applied to
        // the label below.
        UprightJustification(j, step, mirrored);
        if (q == 3) j = 6;
        else if (q == 2) j = 8;
        OleCheck(label->SetState_Justification(JustificationToHost(j)));
        // Turning and mirroring about the label's own position keeps it on the wire.
        if (step & 3) OleCheck(label->RotateBy90(at, step & 3));
        if (mirrored) OleCheck(label->Mirror(at));
    } else {
        OleCheck(label->SetState_Location(Corrected(Location)));
        if (int32_t font = FirstStyleFont(*this, {"(PortStyle)", "(WireStyle)", "(Default)"}))
            OleCheck(label->SetState_FontId(font));
        OleCheck(label->SetState_Justification(JustificationToHost(q == 2 || q == 3 ? 8 : 6)));
    }
    OleCheck(container->AddSchObject(label.get()));
    NoteLabel(label.get());
}

// Chooses one of four results: an inline power port becomes a net label and a wire, another power
// port a power object, a vertical single-sided port of Shape 5 a net label, and the rest a host
// port. In each case the new object is reported to the label manager.
void TOrvelPort::Build() {
    ComPtr<ISch_BasicContainer> container = Container();
    if (!container) return;
    const TLocation at = Corrected(Location);
    const AnsiString where = "[" + CoordText(at.X, Units) + " : " + CoordText(at.Y, Units) + "]";
    const int32_t q = QuarterTurns();
    if (IsPowerPort && IsInlinePort()) {
        // The join runs first because the label's position depends on the point it returns.
        PlaceInlineNetLabel(JoinInlinePort());
        Log("Inline Port [" + NetName + "] at location " + where + " will be replaced by a wire");
        return;
    }
    if (IsPowerPort) {
        if (ComPtr<ISch_PowerObject> power = NewSchObjectAs<ISch_PowerObject>(eSchPowerObject)) {
            OleCheck(power->SetState_Text(AnsiToWide(NetName)));
            OleCheck(power->SetState_Location(at));
            int32_t n = q;
            if (IsVertical) {
                // The tables give the same directions as FacingDirection: a quarter turn more,
                // with 0 and 2 exchanged when flipped. For one quarter turn that is 2, or 0 when
                // flipped. The flip is already contained in the table, so only horizontal ports
                // are mirrored below.
                static const int32_t normal[4] = {1, 2, 3, 0};
                static const int32_t flipped[4] = {1, 0, 3, 2};
                n = (IsFlipped ? flipped : normal)[n & 3];
            }
            if (n & 3) OleCheck(power->RotateBy90(at, n & 3));
            if (IsFlipped && !IsVertical) OleCheck(power->Mirror(at));
            OleCheck(container->AddSchObject(power.get()));
            NoteLabel(power.get());
        }
        Log("Port [" + NetName + "] at location " + where + " will be replaced by a power port with the same name");
        return;
    }
    if (!IsDoubleSided && IsVertical && Shape == 5) {
        ComPtr<ISch_NetLabel> label = NewSchObjectAs<ISch_NetLabel>(eSchNetLabel);
        if (!label) {
            Log("Y-ZAN Port [" + NetName + "] will be replaced by a net label");
            return;
        }
        OleCheck(label->SetState_Text(AnsiToWide(NetName)));
        OleCheck(label->SetState_Location(at));
        if (int32_t font = FirstStyleFont(*this, {"(PortStyle)", "(WireStyle)", "(Default)"}))
            OleCheck(label->SetState_FontId(font));
        OleCheck(label->SetState_Justification(JustificationToHost(6)));
        int32_t step = q;
        // A flip exchanges one and three quarter turns here, and no mirroring is applied to the
        // label.
        if (IsFlipped) step = step == 1 ? 3 : step == 3 ? 1 : step;
        if (step & 3) OleCheck(label->RotateBy90(at, step & 3));
        OleCheck(container->AddSchObject(label.get()));
        NoteLabel(label.get());
        Log("Y-ZAN Port [" + NetName + "] will be replaced by a net label at location " + where);
        return;
    }
    ComPtr<ISch_Port> port = NewSchObjectAs<ISch_Port>(eSchPort);
    if (!port) return;
    OleCheck(port->SetState_Name(AnsiToWide(NetName)));
    AnsiString plain = NetName;
    // Backslashes mark overbars in the name and take no room of their own, so they are left out
    // for measuring only. The port's name keeps them.
    plain.erase(std::remove(plain.begin(), plain.end(), '\\'), plain.end());
    const int32_t width = ComputeWidth(plain);
    OleCheck(port->SetState_Width(width));
    OleCheck(port->SetState_Alignment(0));
    OleCheck(port->SetState_Location(at));
    AnsiString message;
    if (!IsVertical) {
        int32_t style = Shape >= 1 && Shape <= 3 ? Shape : 0;
        const int32_t io = IOType();
        int32_t turns = q;
        if (IsFlipped) turns = turns == 0 ? 2 : turns == 2 ? 0 : turns;
        TLocation p = at;
        // The host port extends from its location towards larger coordinates, so for two and three
        // turns the location moves back by the width. At X 10000000 with width 3000000, two turns
        // place it at 7000000 and its far end meets the original point.
        if (turns == 1) {
            static const int32_t map[4] = {4, 6, 5, 7};
            style = map[style];
        } else if (turns == 2) {
            style = style == 1 ? 2 : style == 2 ? 1 : style;
            p.X -= width;
        } else if (turns == 3) {
            // Compared with the table for one turn, 5 and 6 are exchanged, just as two turns
            // exchange 1 and 2 for the opposite direction.
            static const int32_t map[4] = {4, 5, 6, 7};
            style = map[style];
            p.Y -= width;
        }
        OleCheck(port->SetState_Style(style));
        OleCheck(port->SetState_IOType(io));
        OleCheck(port->SetState_Location(p));
        if (!IsDoubleSided)
            message = AnsiString(io == 2 ? "Input port" : io == 1 ? "Output port" : "Unspecified port") + " [" +
                      NetName + "] width was re-calculated to [" + CoordText(width, Units) + "]";
    } else {
        OleCheck(port->SetState_Style(0));
        OleCheck(port->SetState_IOType(0));
        // A vertical port is drawn as a port body across the end of a short wire of length D. At
        // (0,0) with no turns and width 3000000, the wire ends at (0,1000000) and the port starts
        // at (-1500000,1000000), centred on that end.
        constexpr int32_t D = 1000000;
        const int32_t half = static_cast<int32_t>(std::nearbyint(width / 2.0));
        int32_t dx = 0, dy = 0;
        bool turn = false;
        switch (q) {
            case 0: dy = D; break;
            case 1: dx = IsFlipped ? D : -D; turn = true; break;
            case 2: dy = -D; break;
            case 3: dx = IsFlipped ? -D : D; turn = true; break;
            default: break;
        }
        if (dx != 0 || dy != 0) {
            const TLocation p1{at.X + dx, at.Y + dy};
            AddWire(at, p1, container.get());
            TLocation centre = p1;
            // A double-sided port gets a second wire of the same length, which continues straight
            // on from the centre of the port.
            if (IsDoubleSided) {
                const TLocation p2{p1.X + dx, p1.Y + dy};
                AddWire(p1, p2, container.get());
            }
            const TLocation place = turn ? TLocation{centre.X, centre.Y - half} : TLocation{centre.X - half, centre.Y};
            OleCheck(port->SetState_Location(place));
            // With one or three turns the wires run along X, so the body is turned to lie along Y.
            // Its location was set half a width lower to stay centred.
            if (turn) OleCheck(port->RotateBy90(place, 1));
        }
        if (!IsDoubleSided) {
            TLocation final;
            // Read back from the host, so the message shows where the port ended up after placing
            // and turning.
            port->GetState_Location(final);
            message = "Y-ZAN vertical port [" + NetName + "] at location [" + CoordText(Location.X, Units) + " : " +
                      CoordText(Location.Y, Units) + "] will be replaced by a horizonal port at location [" +
                      CoordText(final.X, Units) + " : " + CoordText(final.Y, Units) + "] with the width [" +
                      CoordText(width, Units) + "] and a wire";
        }
    }
    OleCheck(container->AddSchObject(port.get()));
    NoteLabel(port.get());
    if (!message.empty()) Log(message);
}

}  // namespace lintel
