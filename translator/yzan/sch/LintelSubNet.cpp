/*
 * Decides by exact equality of points whether a wire or port touches the members gathered so far,
 * and writes a net label for the group into a host document. Touches only tests and Add only
 * stores, so a caller has to pair the two. The touch tests also set JoinsInlinePort, JoinsPort and
 * IsLabelled as a side effect, so NeedsNetLabel depends on which tests have run before it.
 * PlaceNetLabel takes its anchor from the first member, which makes the order of adding matter.
 */
#include "LintelSubNet.h"

#include "LintelDesign.h"
#include "LintelLibrary.h"
#include "SysUtils.h"

namespace lintel {

bool TYZANSubNet::Add(TOrvelObject* object) {
    // This kind check is what lets Touches cast members to TOrvelWire or TOrvelPort without
    // testing them further.
    if (!object || (object->Kind != 70 && object->Kind != 71)) return false;
    Members.push_back(object);
    return true;
}

bool TYZANSubNet::WiresTouch(const TOrvelWire& a, const TOrvelWire& b) {
    if (!a.Line || !b.Line) return false;
    // Only end points count: a wire from (0,0) to (100,0) touches one that starts at (100,0), but
    // not one that ends on it at (50,0).
    const TLocation ends[2] = {a.Line->Point1, a.Line->Point2};
    bool touch = false;
    for (const TLocation e : ends) touch = touch || e == b.Line->Point1 || e == b.Line->Point2;
    if (touch && (a.ShowName || b.ShowName)) IsLabelled = true;
    return touch;
}

bool TYZANSubNet::WirePortTouch(const TOrvelWire& wire, const TOrvelPort& port) {
    if (!wire.Line) return false;
    auto atEnd = [&](TLocation p) { return wire.Line->Point1 == p || wire.Line->Point2 == p; };
    if (port.IsInlinePort()) {
        TOrvelWire* facing = nullptr;
        const TLocation far = port.FindNearestWireEnd(facing);
        // Without the cNoPoint test, a port that faces no wire end could match on the placeholder
        // point.
        const bool touch = atEnd(port.Location) || (far != cNoPoint && atEnd(far));
        if (touch) JoinsInlinePort = true;
        return touch;
    }
    const bool touch = atEnd(port.Location);
    if (touch) JoinsPort = true;
    return touch;
}

bool TYZANSubNet::Touches(TOrvelObject* object) {
    if (!object || (object->Kind != 70 && object->Kind != 71)) return false;
    // Two ports do not match each other, and the search stops at the first touching member, so
    // later members set no flags in this call.
    for (TOrvelObject* member : Members) {
        if (member->Kind == 71 && object->Kind == 71) {
            if (WiresTouch(*static_cast<TOrvelWire*>(member), *static_cast<TOrvelWire*>(object))) return true;
        } else if (member->Kind == 71 && object->Kind == 70) {
            if (WirePortTouch(*static_cast<TOrvelWire*>(member), *static_cast<TOrvelPort*>(object))) return true;
        } else if (member->Kind == 70 && object->Kind == 71) {
            if (WirePortTouch(*static_cast<TOrvelWire*>(object), *static_cast<TOrvelPort*>(member))) return true;
        }
    }
    return false;
}

bool TYZANSubNet::IsWiresOnly() {
    WiresOnly = true;
    for (const TOrvelObject* member : Members) WiresOnly = WiresOnly && member->Kind == 71;
    return WiresOnly;
}

bool TYZANSubNet::PlaceNetLabel(const AnsiString& net, TOrvelSheet& sheet, ISch_Document* document,
                                TLocation& at) {
    if (Members.empty() || !document) return false;
    int32_t turns = 0;
    TLocation anchor;
    if (Members.front()->Kind == 71) {
        const auto* wire = static_cast<const TOrvelWire*>(Members.front());
        if (!wire->Line) return false;
        turns = wire->IsHorizontal() ? 0 : wire->IsVertical() ? 1 : 0;
        // The start: the left end of a horizontal wire, the lower end of a
        // vertical one, else the first end.
        const TLocation a = wire->Line->Point1, b = wire->Line->Point2;
        anchor = wire->IsHorizontal() ? (b.X < a.X ? b : a) : wire->IsVertical() ? (b.Y < a.Y ? b : a) : a;
    } else {
        const auto* port = static_cast<const TOrvelPort*>(Members.front());
        const int32_t degrees = static_cast<int32_t>(port->Rotation);
        turns = degrees == 0 || degrees == 180 ? 1 : 0;
        anchor = port->Location;
    }
    ComPtr<ISch_NetLabel> label = NewSchObjectAs<ISch_NetLabel>(eSchNetLabel);
    if (!label) return false;
    TSchObjectHandle handle = nullptr;
    label->ObjectReference(handle);
    if (!handle) return false;
    // File coordinates become document coordinates: an anchor at (500,300) with an offset of
    // (100,100) gives (400,200).
    at = TLocation{anchor.X - sheet.Offset.X, anchor.Y - sheet.Offset.Y};
    OleCheck(label->SetState_Location(at));
    OleCheck(label->SetState_Text(AnsiToWide(net)));
    if (sheet.Library && sheet.Library->FindTextStyle("(WireStyle)"))
        if (const int32_t font = TextStyleFont(sheet, "(WireStyle)")) OleCheck(label->SetState_FontId(font));
    int32_t justification = 6;
    bool mirrored = false;
    UprightJustification(justification, turns, mirrored);
    OleCheck(label->SetState_Justification(JustificationToHost(justification)));
    // Turning about the label's own location keeps it on the anchor point.
    if (turns & 3) OleCheck(label->RotateBy90(at, turns & 3));
    OleCheck(document->AddSchObject(label.get()));
    // The sheet's own bookkeeping: the net is labelled there now.
    sheet.NetLabels.NoteLabel(net, label.get());
    return true;
}

}  // namespace lintel
