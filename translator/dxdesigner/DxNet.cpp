// Nets of a sheet: wires and buses between junctions, the net labels of
// their segments, net names found over the segments, and the ports and
// off-sheet connectors a named net gets.
#include <cmath>

#include "DxObject.h"
#include "DxTranslateUtils.h"
#include "RT_Geometry.h"
#include "SysUtils.h"
#include "ViewDrawIniFile.h"

namespace {

constexpr int32_t kHostUnitsPerMil = 10000;

// A label off its wire is moved one mil along the wire from its first
// vertex, when the wire runs along an axis.
void PlaceNetLabelOnWire(ISch_NetLabel* netLabel, ISch_Wire* wire) {
    int32_t count = 0;
    OleCheck(wire->GetState_VerticesCount(count));
    if (count != 2) return;
    TLocation a, b, at;
    OleCheck(wire->GetState_Vertex(1, a));
    OleCheck(wire->GetState_Vertex(2, b));
    OleCheck(netLabel->GetState_Location(at));
    const double length = std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
    const int32_t step = std::nearbyint(length) < kHostUnitsPerMil ? 0 : kHostUnitsPerMil;
    if (!PointOnSegment(false, a.X, a.Y, b.X, b.Y, at.X, at.Y)) {
        switch (DxDirection(double(b.X) - a.X, double(b.Y) - a.Y)) {
            case 0: at = {a.X + step, a.Y}; break;
            case 90: at = {a.X, a.Y + step}; break;
            case 180: at = {a.X - step, a.Y}; break;
            case 270: at = {a.X, a.Y - step}; break;
            default: break;
        }
    }
    OleCheck(netLabel->SetState_Location(at));
}

}  // namespace

TDxJunction* TDxNet::FindJunction(int32_t number) const {
    if (number < 1 || static_cast<size_t>(number) > Junctions.size()) return nullptr;
    return Junctions[static_cast<size_t>(number - 1)].get();
}

bool TDxNet::Translate(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) {
    for (const auto& segment : Segments) {
        Assert(segment->GetKind() == dxSegment || segment->GetKind() == dxBus,
               "a net's segment list holds another kind (DxNet)");
        const TDxJunction* first = FindJunction(segment->First);
        const TDxJunction* second = FindJunction(segment->Second);
        if (!first || !second) continue;
        ComPtr<ISch_Wire> wire = NewSchObject<ISch_Wire>(segment->GetKind() == dxBus ? eSchBus : eSchWire);
        if (!wire) continue;
        OleCheck(wire->SetState_VerticesCount(2));
        OleCheck(wire->SetState_LineWidth(1));
        OleCheck(wire->SetState_Vertex(1, ini.ToCoordPoint(first->Position)));
        OleCheck(wire->SetState_Vertex(2, ini.ToCoordPoint(second->Position)));
        hostObjects.push_back(wire.as<ISch_BasicContainer>());
        TDxLabel* label = segment->GetFirstLabel();
        if (!label) continue;
        if (label->Text.find(',') == AnsiString::npos) {
            ComPtr<ISch_NetLabel> netLabel = CreateNetLabel(*label, ini);
            if (!netLabel) continue;
            PlaceNetLabelOnWire(netLabel.get(), wire.get());
            hostObjects.push_back(netLabel.as<ISch_BasicContainer>());
        } else {
            ini.LogMessage("Translate bus net label to text - " + label->Text);
            label->TDxText::Translate(hostObjects, ini);
        }
    }
    return true;
}

void TDxNet::NetNameAtJunction(int32_t number, AnsiString& name) {
    name.clear();
    uint8_t kind = dxSegment;
    for (const auto& segment : Segments) {
        if (!segment->TouchesJunction(number)) continue;
        kind = segment->GetKind();
        break;
    }
    for (const auto& segment : Segments) segment->Visited = false;
    // Depth first from the junction, with an explicit stack so that a long
    // chain of segments cannot exhaust the call stack.
    struct Step {
        std::vector<TDxSegment*> found;
        size_t next = 0;
    };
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
    std::vector<std::pair<Step, int32_t>> stack;  // the step and the junction it started from
    auto [start, found] = collect(number);
    if (found) return;
    stack.emplace_back(std::move(start), number);
    while (!stack.empty()) {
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
        if (!first || !second) return false;
        const bool firstIsEnd = first->JunctionKind == 1 || first->JunctionKind == 7;
        p = firstIsEnd ? first : second;
        q = firstIsEnd ? second : first;
        return true;
    }
    return false;
}

}  // namespace

ComPtr<ISch_Port> TDxNet::CreatePort(const AnsiString& name, TViewDrawIniFile& ini) const {
    const TDxJunction* p = nullptr;
    const TDxJunction* q = nullptr;
    if (!FindNamedEnds(*this, name, p, q)) return {};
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
    const int32_t direction = DxDirection(p->Position.X - q->Position.X, p->Position.Y - q->Position.Y);
    ComPtr<ISch_CrossSheetConnector> connector = NewSchObject<ISch_CrossSheetConnector>(eSchCrossSheetConnector);
    if (!connector) return connector;
    OleCheck(connector->SetState_Location(ini.ToCoordPoint(p->Position)));
    OleCheck(connector->SetState_Style(0));
    OleCheck(connector->SetState_Text(AnsiToWide(name)));
    TurnByDirection(connector.get(), direction);
    return connector;
}

void TDxNet::CollectLabelNames(TStrings& busNames, TStrings& wireNames) const {
    for (const auto& segment : Segments) {
        const TDxLabel* label = segment->GetFirstLabel();
        if (!label || !label->IsValidNetName()) continue;
        AnsiString name;
        label->GetNetName(name);
        (segment->GetKind() == dxBus ? busNames : wireNames).Add(name);
    }
}
