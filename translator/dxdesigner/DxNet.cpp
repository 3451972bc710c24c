// Nets of a sheet: wires and buses between junctions, the net labels of
// their segments, net names found over the segments, and the ports and
// off-sheet connectors a named net gets.
#include <algorithm>
#include <cmath>

#include "DxObject.h"
#include "DxTranslateUtils.h"
#include "RT_Geometry.h"
#include "SysUtils.h"
#include "ViewDrawIniFile.h"

namespace {

// Converts mils to host coordinates: the port width of 300 mils used below becomes 3000000 units.
constexpr int32_t kHostUnitsPerMil = 10000;

// A label off its segment (a to b) is moved one mil along the segment from
// a, when the segment runs along an axis.
void PlaceNetLabelOnSegment(ISch_NetLabel* netLabel, TLocation a, TLocation b) {
    TLocation at;
    OleCheck(netLabel->GetState_Location(at));
    const double length = std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
    // A segment that rounds to less than one mil gives a step of 0, so the label lands on a itself
    // and not beyond b. With a at (0, 0) and b at (50000, 0) the step is 10000, and a label off
    // the segment goes to (10000, 0).
    const int32_t step = std::nearbyint(length) < kHostUnitsPerMil ? 0 : kHostUnitsPerMil;
    if (!PointOnSegment(false, a.X, a.Y, b.X, b.Y, at.X, at.Y)) {
        switch (DxDirection(double(b.X) - a.X, double(b.Y) - a.Y)) {
            case 0: at = {a.X + step, a.Y}; break;
            case 90: at = {a.X, a.Y + step}; break;
            case 180: at = {a.X - step, a.Y}; break;
            case 270: at = {a.X, a.Y - step}; break;
            // Any other direction leaves the label where it was, even though it is off the
            // segment.
            default: break;
        }
    }
    OleCheck(netLabel->SetState_Location(at));
}

}  // namespace

// Junction numbers count from 1, so number 3 is Junctions[2]. Zero, negative and too large numbers
// give null, which the callers use to detect a broken reference. The net keeps ownership of the
// result.
TDxJunction* TDxNet::FindJunction(int32_t number) const {
    if (number < 1 || static_cast<size_t>(number) > Junctions.size()) return nullptr;
    return Junctions[static_cast<size_t>(number - 1)].get();
}

// Draws one bus or wire per segment, except that wire segments meeting at a junction in
// JoinedThrough become one wire with several vertices. A segment with a missing junction costs a
// warning and not the result, which is true on every path.
bool TDxNet::Translate(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) {
    // Marks the segments already taken, so that one merged into an earlier wire is not drawn again
    // when the outer loop reaches it.
    std::vector<bool> used(Segments.size(), false);
    // The other wire segment at a junction the net's wire runs through.
    auto onward = [&](int32_t junction, size_t from) -> size_t {
        for (size_t k = 0; k < Segments.size(); ++k) {
            const TDxSegment& s = *Segments[k];
            // The junction tests matter beyond this search: the vertices and label positions of a
            // chain are read through FindJunction without another null check.
            if (k == from || used[k] || s.GetKind() != dxSegment || !s.TouchesJunction(junction) ||
                s.First == s.Second || !FindJunction(s.First) || !FindJunction(s.Second))
                continue;
            return k;
        }
        // One past the last index means that no segment continues the wire.
        return Segments.size();
    };
    for (size_t i = 0; i < Segments.size(); ++i) {
        const TDxSegment& segment = *Segments[i];
        Assert(segment.GetKind() == dxSegment || segment.GetKind() == dxBus,
               "a net's segment list holds another kind (DxNet)");
        if (used[i]) continue;
        if (!FindJunction(segment.First) || !FindJunction(segment.Second)) {
            const int32_t missing = FindJunction(segment.First) ? segment.Second : segment.First;
            ini.LogWarning(AnsiString(segment.GetKind() == dxBus ? "A bus" : "A wire") + " segment of net " +
                           IntToStr(NetId) + " on sheet " + ini.SheetName + " left out: the net has no junction " +
                           IntToStr(missing));
            continue;
        }
        used[i] = true;
        // The segments that make one wire, and its junctions in order.
        std::vector<size_t> chain{i};
        std::vector<int32_t> ends{segment.First, segment.Second};
        // Buses, and segments whose two ends are the same junction, are never merged with others.
        if (segment.GetKind() == dxSegment && segment.First != segment.Second && !JoinedThrough.empty()) {
            // The wire grows at its back, is reversed, grows at its other end, and is reversed
            // again into its first order. With segments 1-2 and 2-3 and only junction 2 joined,
            // {1, 2} grows to {1, 2, 3}, turns to {3, 2, 1}, finds nothing at junction 1, and ends
            // as {1, 2, 3}.
            for (int side = 0; side < 2; ++side) {
                size_t last = i;
                // Equal ends mean that the wire has closed into a loop, so it stops there even if
                // the junction is joined through.
                while (JoinedThrough.count(ends.back()) && ends.back() != ends.front()) {
                    const size_t next = onward(ends.back(), last);
                    if (next == Segments.size()) break;
                    used[next] = true;
                    chain.push_back(next);
                    const TDxSegment& s = *Segments[next];
                    // A segment may be recorded in either direction; the next vertex is the end
                    // that was not just reached.
                    ends.push_back(s.First == ends.back() ? s.Second : s.First);
                    last = next;
                }
                std::reverse(ends.begin(), ends.end());
            }
        }
        ComPtr<ISch_Wire> wire = NewSchObject<ISch_Wire>(segment.GetKind() == dxBus ? eSchBus : eSchWire);
        if (!wire) continue;
        OleCheck(wire->SetState_VerticesCount(static_cast<int32_t>(ends.size())));
        OleCheck(wire->SetState_LineWidth(1));
        // Vertices are numbered from 1 on the host side, hence v + 1 for the index v.
        for (size_t v = 0; v < ends.size(); ++v)
            OleCheck(wire->SetState_Vertex(static_cast<int32_t>(v + 1), ini.ToCoordPoint(FindJunction(ends[v])->Position)));
        hostObjects.push_back(wire.as<ISch_BasicContainer>());
        // Each segment's first label, in file order, placed on its own segment.
        std::sort(chain.begin(), chain.end());
        for (const size_t k : chain) {
            const TDxSegment& s = *Segments[k];
            TDxLabel* label = s.GetFirstLabel();
            if (!label) continue;
            // A comma marks a label that IsValidNetName also refuses as a net name. It is kept as
            // plain text, with a message in the log.
            if (label->Text.find(',') == AnsiString::npos) {
                ComPtr<ISch_NetLabel> netLabel = CreateNetLabel(*label, ini);
                if (!netLabel) continue;
                PlaceNetLabelOnSegment(netLabel.get(), ini.ToCoordPoint(FindJunction(s.First)->Position),
                                       ini.ToCoordPoint(FindJunction(s.Second)->Position));
                hostObjects.push_back(netLabel.as<ISch_BasicContainer>());
            } else {
                ini.LogMessage("Translate bus net label to text - " + label->Text);
                // The qualified name selects the text's translation, whatever override the label
                // class has.
                label->TDxText::Translate(hostObjects, ini);
            }
        }
    }
    return true;
}

// Walks outwards from the junction until a segment's first label yields a name that is not empty.
// If none does, name comes back empty.
void TDxNet::NetNameAtJunction(int32_t number, AnsiString& name) {
    name.clear();
    uint8_t kind = dxSegment;
    for (const auto& segment : Segments) {
        if (!segment->TouchesJunction(number)) continue;
        // The first segment at the junction fixes the kind for the whole walk, so a search begun
        // on a wire does not pick up a name across a bus, nor the reverse.
        kind = segment->GetKind();
        break;
    }
    // Visited lives in the segments themselves, so marks from an earlier search must be cleared,
    // and two searches of one net must not overlap.
    for (const auto& segment : Segments) segment->Visited = false;
    // Depth first from the junction, with an explicit stack so that a long
    // chain of segments cannot exhaust the call stack.
    struct Step {
        std::vector<TDxSegment*> found;
        size_t next = 0;
    };
    // Gathers the unvisited segments at a junction and marks them at once, which keeps loops in
    // the net from being walked again. The flag returned says that name has been filled from one
    // of them.
    auto collect = [&](int32_t junction) {
        Step step;
        for (const auto& segment : Segments) {
            if (segment->Visited || segment->GetKind() != kind || !segment->TouchesJunction(junction)) continue;
            segment->Visited = true;
            step.found.push_back(segment.get());
        }
        for (const TDxSegment* segment : step.found) {
            if (const TDxLabel* label = segment->GetFirstLabel()) {
                label->GetNetName(name);
                if (!name.empty()) return std::make_pair(step, true);
            }
        }
        return std::make_pair(step, false);
    };
    // With 1-2 unlabelled and 2-3 labelled CLK, a search from junction 1 stacks 1-2, moves to its
    // far end 2, collects 2-3 there and returns CLK.
    std::vector<std::pair<Step, int32_t>> stack;  // the step and the junction it started from
    auto [start, found] = collect(number);
    if (found) return;
    stack.emplace_back(std::move(start), number);
    while (!stack.empty()) {
        // These references point into the vector, and the emplace_back below may move its
        // elements; step and from must not be used after it.
        auto& [step, from] = stack.back();
        if (step.next >= step.found.size()) {
            stack.pop_back();
            continue;
        }
        const TDxSegment* segment = step.found[step.next++];
        const int32_t far = segment->First == from ? segment->Second : segment->First;
        auto [deeper, hit] = collect(far);
        if (hit) return;
        stack.emplace_back(std::move(deeper), far);
    }
    name.clear();
}

namespace {

// The first segment whose first label names the net exactly, and its ends:
// p the end at a junction of kind 1 or 7 (else the second), q the other.
bool FindNamedEnds(const TDxNet& net, const AnsiString& name, const TDxJunction*& p, const TDxJunction*& q) {
    for (const auto& segment : net.Segments) {
        const TDxLabel* label = segment->GetFirstLabel();
        if (!label) continue;
        AnsiString labelName;
        label->GetNetName(labelName);
        if (labelName != name) continue;
        const TDxJunction* first = net.FindJunction(segment->First);
        const TDxJunction* second = net.FindJunction(segment->Second);
        // The search ends at the first segment with the name, even when a junction is missing and
        // a later segment has the same name.
        if (!first || !second) return false;
        const bool firstIsEnd = first->JunctionKind == 1 || first->JunctionKind == 7;
        p = firstIsEnd ? first : second;
        q = firstIsEnd ? second : first;
        return true;
    }
    return false;
}

}  // namespace

// Returns null when no segment is named so or the host object cannot be made. The name must be in
// the form GetNetName gives, since it is compared exactly.
ComPtr<ISch_Port> TDxNet::CreatePort(const AnsiString& name, TViewDrawIniFile& ini) const {
    const TDxJunction* p = nullptr;
    const TDxJunction* q = nullptr;
    if (!FindNamedEnds(*this, name, p, q)) return {};
    // The direction runs from the port's end p into the net, towards q. It is taken from file
    // coordinates, before ToCoordPoint.
    const int32_t direction = DxDirection(q->Position.X - p->Position.X, q->Position.Y - p->Position.Y);
    ComPtr<ISch_Port> port = NewSchObject<ISch_Port>(eSchPort);
    if (!port) return port;
    OleCheck(port->SetState_Width(300 * kHostUnitsPerMil));
    OleCheck(port->SetState_IOType(0));
    OleCheck(port->SetState_Name(AnsiToWide(name)));
    SetupPortByDirection(port.get(), ini.ToCoordPoint(p->Position), direction);
    return port;
}

ComPtr<ISch_CrossSheetConnector> TDxNet::CreateOffSheetConnector(const AnsiString& name,
                                                                 TViewDrawIniFile& ini) const {
    const TDxJunction* p = nullptr;
    const TDxJunction* q = nullptr;
    if (!FindNamedEnds(*this, name, p, q)) return {};
    // Opposite to the port: the direction runs from q to p, out of the net. For p at (0, 0) and q
    // at (10, 0) the port gets the direction of (10, 0) and the connector that of (-10, 0).
    const int32_t direction = DxDirection(p->Position.X - q->Position.X, p->Position.Y - q->Position.Y);
    ComPtr<ISch_CrossSheetConnector> connector = NewSchObject<ISch_CrossSheetConnector>(eSchCrossSheetConnector);
    if (!connector) return connector;
    OleCheck(connector->SetState_Location(ini.ToCoordPoint(p->Position)));
    OleCheck(connector->SetState_Style(0));
    OleCheck(connector->SetState_Text(AnsiToWide(name)));
    TurnByDirection(connector.get(), direction);
    return connector;
}

// Takes the first label of each segment and skips lists with commas. Names go through GetNetName,
// so they match what CreatePort and CreateOffSheetConnector look for.
void TDxNet::CollectLabelNames(TStrings& busNames, TStrings& wireNames) const {
    for (const auto& segment : Segments) {
        const TDxLabel* label = segment->GetFirstLabel();
        if (!label || !label->IsValidNetName()) continue;
        AnsiString name;
        label->GetNetName(name);
        (segment->GetKind() == dxBus ? busNames : wireNames).Add(name);
    }
}
