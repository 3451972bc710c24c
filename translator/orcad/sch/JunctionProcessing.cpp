#include "JunctionProcessing.h"

#include <algorithm>
#include <set>

#include "Classes.h"
#include "RT_Units.h"
#include "RT_Workspace.h"
#include "Rt_Schematic.h"
#include "SCHBaseImport.h"
#include "SysUtils.h"

namespace {

WideString W(const AnsiString& s) { return AnsiToWide(s); }

// Half the side of the window a message zooms to (500 mil).
constexpr int32_t cZoomHalfSide = 5000000;
constexpr int32_t cMessageImageIndex = 15;

// The sheet's objects of one kind, taken before the visit changes the sheet.
template <class F>
void ForEachObject(ISch_BasicContainer* container, int32_t kind, F&& visit) {
    std::unique_ptr<TList> references = ListSchObjects(container, MkSet({kind}));
    std::vector<ComPtr<ISch_BasicContainer>> items;
    for (int i = 0; i < references->Count(); ++i)
        if (ComPtr<ISch_BasicContainer> item = SchObjectFromReference(references->Items(i))) items.push_back(item);
    for (auto& item : items) visit(item);
}

struct TJunctionEntry {
    ComPtr<ISch_Junction> Junction;
    TLocation At;
};

TLocation LocationOf(ISch_GraphicalObject* object) {
    TLocation at{};
    OleCheck(object->GetState_Location(at));
    return at;
}

void CheckConnections(IConnectionsArray* connections, const std::set<std::pair<int32_t, int32_t>>& junctions,
                      ISch_Document* sheet, ILogSection* log) {
    if (!connections) return;
    int32_t count = 0;
    OleCheck(connections->GetState_ConnectionsCount(count));
    for (int32_t i = 0; i < count; ++i) {
        TLocation at{};
        int32_t joined = 0;
        OleCheck(connections->GetState_Connection(i, at, joined));
        if (joined <= 2 || junctions.count({at.X, at.Y})) continue;
        const AnsiString text = "Auto-Junction at " + FormatSheetLocation(sheet, at.X, at.Y) +
                                " has been added. Please check if this is desirable.";
        AddLogText(log, cDboLogWarning, text);
        PostJunctionMessage("Net Analyzer Warning", text, at.X, at.Y, sheet);
    }
}

void CheckAutoJunctions(ISch_Document* sheet, const std::vector<TJunctionEntry>& keep,
                        const std::vector<TJunctionEntry>& remove, ILogSection* log) {
    ComPtr<ISch_Sheet> connectivity = ComPtr<ISch_Document>(sheet).as<ISch_Sheet>();
    if (!connectivity || !GetWorkspace()) return;
    OleCheck(connectivity->UpdateConnectivity());
    std::set<std::pair<int32_t, int32_t>> junctions;
    for (const auto* list : {&keep, &remove})
        for (const TJunctionEntry& j : *list) junctions.insert({j.At.X, j.At.Y});
    ComPtr<IConnectionsArray> wires, buses;
    OleCheck(connectivity->GetState_WireConnections(*wires.put()));
    CheckConnections(wires.get(), junctions, sheet, log);
    OleCheck(connectivity->GetState_BusConnections(*buses.put()));
    CheckConnections(buses.get(), junctions, sheet, log);
}

}  // namespace

// ---------------------------------------------------------------------------
// Segments

uint64_t TSegmentIndex::Key(int32_t a, int32_t b) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

void TSegmentIndex::Add(const TSegment& s) {
    const int32_t fixed = Horizontal ? s.StartY : s.StartX;
    const int32_t from = Horizontal ? s.StartX : s.StartY, to = Horizontal ? s.EndX : s.EndY;
    FRanges[fixed].push_back({std::min(from, to), std::max(from, to)});
    ++FEnds[Key(s.StartX, s.StartY)];
    ++FEnds[Key(s.EndX, s.EndY)];
    ++FCount;
}

bool TSegmentIndex::IsInside(int32_t x, int32_t y) const {
    auto it = FRanges.find(Horizontal ? y : x);
    if (it == FRanges.end()) return false;
    const int32_t along = Horizontal ? x : y;
    return std::any_of(it->second.begin(), it->second.end(),
                       [&](const auto& r) { return r.first < along && along < r.second; });
}

bool TSegmentIndex::EndsOfTwoSegments(int32_t x, int32_t y) const {
    auto it = FEnds.find(Key(x, y));
    return it != FEnds.end() && it->second >= 2;
}

void CollectWireSegments(ISch_Document* sheet, TSegmentIndex& horizontal, TSegmentIndex& vertical) {
    horizontal.Horizontal = true;
    vertical.Horizontal = false;
    ForEachObject(sheet, eSchWire, [&](const ComPtr<ISch_BasicContainer>& object) {
        ComPtr<ISch_Wire> wire = object.as<ISch_Wire>();
        if (!wire) return;
        int32_t count = 0;
        OleCheck(wire->GetState_VerticesCount(count));
        TLocation previous{};
        for (int32_t k = 1; k <= count; ++k) {
            TLocation v{};
            OleCheck(wire->GetState_Vertex(k, v));
            if (k > 1) {
                const TSegment s{previous.X, previous.Y, v.X, v.Y};
                if (s.StartY == s.EndY && s.StartX != s.EndX) horizontal.Add(s);
                else if (s.StartX == s.EndX && s.StartY != s.EndY) vertical.Add(s);
            }
            previous = v;
        }
    });
}

// ---------------------------------------------------------------------------
// Messages

AnsiString FormatSheetCoord(ISch_Document* sheet, int32_t value) {
    int32_t units = eUnitMil;
    if (sheet) OleCheck(sheet->GetState_UnitSystem(units));
    return CoordToUnitString(value, units);
}

AnsiString FormatSheetLocation(ISch_Document* sheet, int32_t x, int32_t y) {
    return "(" + FormatSheetCoord(sheet, x) + "," + FormatSheetCoord(sheet, y) + ")";
}

void PostJunctionMessage(const AnsiString& messageClass, const AnsiString& text, int32_t x, int32_t y,
                         ISch_Document* sheet) {
    ComPtr<IWorkspace> workspace = GetWorkspace();
    if (!workspace) return;
    ComPtr<IMessagesManager> messages;
    OleCheck(workspace->GetMessagesManager(*messages.put()));
    if (!messages) return;
    WideString document;
    OleCheck(sheet->GetState_DocumentName(document));
    const AnsiString name = WideToAnsiString(document);
    const AnsiString parameters = "FocusDoc=" + name + "|Object=Window" +
                                  "|Location.X=" + IntToStr(int64_t{x} - cZoomHalfSide) +
                                  "|Location.Y=" + IntToStr(int64_t{y} - cZoomHalfSide) +
                                  "|Corner.X=" + IntToStr(int64_t{x} + cZoomHalfSide) +
                                  "|Corner.Y=" + IntToStr(int64_t{y} + cZoomHalfSide);
    OleCheck(messages->AddMessage(W("Orcad Importer : " + messageClass), W(text), u"Orcad Importer", document,
                                  u"SCH:Zoom", W(parameters), cMessageImageIndex, 0, 0, 0));
}

// ---------------------------------------------------------------------------
// The pass

void ProcessJunctions(ISch_Document* sheet, IOrcadImporterOption* options, ILogSection* log) {
    if (!sheet) return;
    TSegmentIndex horizontal, vertical;
    CollectWireSegments(sheet, horizontal, vertical);
    std::vector<TJunctionEntry> keep, remove;
    ForEachObject(sheet, eSchJunction, [&](const ComPtr<ISch_BasicContainer>& object) {
        ComPtr<ISch_Junction> junction = object.as<ISch_Junction>();
        if (!junction) return;
        const TLocation at = LocationOf(junction.get());
        const bool endsVertical = vertical.EndsOfTwoSegments(at.X, at.Y);
        const bool endsHorizontal = horizontal.EndsOfTwoSegments(at.X, at.Y);
        const bool kept = (horizontal.IsInside(at.X, at.Y) && endsVertical) ||
                          (vertical.IsInside(at.X, at.Y) && endsHorizontal) || (endsVertical && endsHorizontal);
        (kept ? keep : remove).push_back({junction, at});
    });
    uint8_t junctionType = 0;
    if (options) OleCheck(options->GetImportJunctionType(junctionType));
    if (junctionType == 1) {
        keep.insert(keep.end(), remove.begin(), remove.end());
        remove.clear();
    }
    CheckAutoJunctions(sheet, keep, remove, log);
    for (TJunctionEntry& j : keep) {
        OleCheck(j.Junction->SetState_Locked(true));
        const AnsiString text = "Junction at " + FormatSheetLocation(sheet, j.At.X, j.At.Y) + " has been added.";
        AddLogText(log, cDboLogWarning, text);
        PostJunctionMessage("Junction Added", text, j.At.X, j.At.Y, sheet);
    }
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    for (TJunctionEntry& j : remove) {
        const AnsiString text = "Junction at " + FormatSheetLocation(sheet, j.At.X, j.At.Y) +
                                " has been removed. It will be automatically calculated.";
        AddLogText(log, cDboLogWarning, text);
        PostJunctionMessage("Junction Removed", text, j.At.X, j.At.Y, sheet);
        ComPtr<ISch_BasicContainer> basic = j.Junction.as<ISch_BasicContainer>();
        OleCheck(sheet->RemoveSchObject(basic.get()));
        if (server) OleCheck(server->DestroySchObject(basic.get()));
    }
}
