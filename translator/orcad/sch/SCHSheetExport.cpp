// One host schematic sheet into one page record.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>

#include "FontTableManager.h"
#include "JunctionProcessing.h"
#include "PageNameManager.h"
#include "RT_ClientServerInterface.h"
#include "RT_Workspace.h"
#include "Rt_Schematic.h"
#include "SCHExport.h"
#include "SchUtil.h"
#include "SysUtils.h"

namespace {

AnsiString A(const WideString& s) { return WideToAnsiString(s); }

constexpr int kMaxWireVertices = 50;

bool Before(const TLocation& a, const TLocation& b) { return a.X != b.X ? a.X < b.X : a.Y < b.Y; }

// A host coordinate held to the 32-bit range.
int32_t Clamped(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

void TSheetPointIndex::Assign(std::vector<TLocation> points) {
    FByX.clear();
    FByY.clear();
    for (size_t i = 0; i < points.size(); ++i) FByX.push_back({points[i], static_cast<int32_t>(i)});
    FByY = FByX;
    std::sort(FByX.begin(), FByX.end(),
              [](const TEntry& a, const TEntry& b) { return a.At.X != b.At.X ? a.At.X < b.At.X : a.Index < b.Index; });
    std::sort(FByY.begin(), FByY.end(),
              [](const TEntry& a, const TEntry& b) { return a.At.Y != b.At.Y ? a.At.Y < b.At.Y : a.Index < b.Index; });
}

bool TSheetPointIndex::Contains(TLocation at) const {
    auto it = std::lower_bound(FByX.begin(), FByX.end(), at.X, [](const TEntry& e, int32_t x) { return e.At.X < x; });
    for (; it != FByX.end() && it->At.X == at.X; ++it)
        if (it->At.Y == at.Y) return true;
    return false;
}

void TSheetPointIndex::InBox(int64_t left, int64_t bottom, int64_t right, int64_t top,
                             const std::function<void(TLocation, int32_t)>& take) const {
    // Walks the copy sorted along the box's narrower side.
    const bool byX = right - left <= top - bottom;
    const std::vector<TEntry>& list = byX ? FByX : FByY;
    const int64_t from = byX ? left : bottom, to = byX ? right : top;
    auto it = std::lower_bound(list.begin(), list.end(), from, [&](const TEntry& e, int64_t v) {
        return (byX ? e.At.X : e.At.Y) < v;
    });
    for (; it != list.end() && (byX ? it->At.X : it->At.Y) <= to; ++it)
        if (it->At.X >= left && it->At.X <= right && it->At.Y >= bottom && it->At.Y <= top) take(it->At, it->Index);
}

namespace {

float PointDistance(float ax, float ay, float bx, float by) {
    const float d = std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
    return std::min(d, 32000.0f);
}

float SegmentDistance(float px, float py, float x1, float y1, float x2, float y2) {
    if (x1 == x2) {
        if (py >= std::min(y1, y2) && py <= std::max(y1, y2)) return std::min(std::fabs(px - x1), 32000.0f);
        return std::min(PointDistance(px, py, x1, y1), PointDistance(px, py, x2, y2));
    }
    if (y1 == y2) {
        if (px >= std::min(x1, x2) && px <= std::max(x1, x2)) return std::min(std::fabs(py - y1), 32000.0f);
        return std::min(PointDistance(px, py, x1, y1), PointDistance(px, py, x2, y2));
    }
    const float dx = x2 - x1, dy = y2 - y1;
    const float t = ((px - x1) * dx + (py - y1) * dy) / (dx * dx + dy * dy);
    if (t >= 0 && t <= 1) return PointDistance(px, py, x1 + t * dx, y1 + t * dy);
    return std::min(PointDistance(px, py, x1, y1), PointDistance(px, py, x2, y2));
}

int MapPortType(int32_t ioType) {
    switch (ioType) {
    case 1: return 2;
    case 2: return 0;
    case 3: return 1;
    default: return 4;
    }
}

// The name the export's log gives a host object kind.
AnsiString KindName(int32_t kind) {
    switch (kind) {
    case eSchParameter: return "Sheet parameter";
    case eSchIeeeSymbol: return "IEEE symbol";
    case eSchNoErc: return "No-ERC mark";
    case eSchPin: return "Pin";
    case eSchTemplate: return "Template";
    case eSchImplementation: return "Implementation";
    default: return "Object of kind " + std::to_string(kind);
    }
}

AnsiString LetterOf(int part) { return part >= 1 && part <= 26 ? AnsiString(1, char('A' + part - 1)) : AnsiString(); }

// Where a pin connects: its location moved by its length the way it points.
TLocation PinConnectionEnd(ISch_Pin* pin) {
    TLocation l;
    int32_t length = 0, orientation = 0;
    OleCheck(pin->GetState_Location(l));
    OleCheck(pin->GetState_PinLength(length));
    OleCheck(pin->GetState_Orientation(orientation));
    switch (orientation & 3) {
    case 0: l.X += length; break;
    case 1: l.Y += length; break;
    case 2: l.X -= length; break;
    default: l.Y -= length; break;
    }
    return l;
}

}  // namespace

TSCHSheetExporter::~TSCHSheetExporter() = default;

TSCHSheetExporter::TSCHSheetExporter(TDboDesign* design, TDboPage* page, TPageNameManager& pageNames,
                                     ISch_Document* sheet, IDocument* projectDocument)
    : TSCHCommonExporter(design, sheet),
      FPage(page),
      FPageNames(pageNames),
      FSheet(sheet),
      FProjectDocument(projectDocument) {
    if (!FSheet) return;
    WideString path;
    OleCheck(FSheet->GetState_DocumentName(path));
    // Keyed by folder and file name: two sheets of one name in different
    // folders get two page names.
    FPage->PageName = pageNames.GetDocumentName(ExtractFilePath(A(path)), ExtractFileName(A(path)));
    SetPageSize();
    // The page's origin is the corner of its drawing area put on the grid of
    // its pin spacing, as the import puts it: left edge up to the grid, top
    // edge down to it. A place written from it is read back where it was.
    const int64_t grid = int64_t{FPage->Pin2PinSpacing} * 10000;
    int64_t left = int64_t{FPage->GridHorWidth} * 10000;
    int64_t top = (int64_t{FPage->Height} - FPage->GridVertWidth) * 10000;
    if (grid > 0) {
        if (left % grid != 0) left += grid - left % grid;
        top -= top % grid;
    }
    FLeft = static_cast<int32_t>(left);
    FYOffset = static_cast<int32_t>(top / 100000);
}

void TSCHSheetExporter::SetPageSize() {
    int32_t x = 0, y = 0, zx = 0, zy = 0, margin = 0;
    bool custom = false;
    OleCheck(FSheet->GetState_UseCustomSheet(custom));
    OleCheck(FSheet->GetState_SheetSizeX(x));
    OleCheck(FSheet->GetState_SheetSizeY(y));
    OleCheck(FSheet->GetState_SheetZonesX(zx));
    OleCheck(FSheet->GetState_SheetZonesY(zy));
    OleCheck(FSheet->GetState_SheetMarginWidth(margin));
    auto mils = [](int32_t v) { return static_cast<int32_t>(std::lround(v / 10000.0)); };
    // A custom sheet of a standard style's size, margin and zones comes back
    // from the import as that style: written as a standard sheet, so that a
    // second export writes the same page.
    if (custom && FindStandardSheetStyle(x, y, margin, zx, zy) >= 0) custom = false;
    if (custom) FPage->SetCustomSize(mils(x), mils(y));
    else FPage->Width = mils(x), FPage->Height = mils(y);
    FPage->GridHorCnt = static_cast<int16_t>(zx);
    FPage->GridVertCnt = static_cast<int16_t>(zy);
    FPage->GridHorWidth = FPage->GridVertWidth = mils(margin);
    FMargin = margin;
}

template <class F>
void TSCHSheetExporter::ForEach(int32_t kind, F&& f) {
    std::vector<ComPtr<ISch_BasicContainer>> objects;
    CollectChildren(objects, MkSet({kind}), eIterateFirstLevel);
    for (auto& object : objects)
        if (object) f(object.get());
}

void TSCHSheetExporter::Note(const AnsiString& what) const { ExportLog().Add(FPage->PageName + ": " + what); }

AnsiString TSCHSheetExporter::Place(TLocation at) const { return FormatSheetLocation(FSheet.get(), at.X, at.Y); }

void TSCHSheetExporter::NoteLeftOut() {
    static const std::set<int32_t> kWritten = {
        eSchRectangle, eSchLine,       eSchBusEntry, eSchArc,      eSchEllipticalArc, eSchRoundRectangle,
        eSchImage,     eSchPie,        eSchTextFrame, eSchEllipse, eSchJunction,      eSchPolygon,
        eSchPolyline,  eSchWire,       eSchBus,      eSchBezier,   eSchLabel,         eSchNetLabel,
        eSchComponent, eSchPort,       eSchPowerObject, eSchSheetSymbol, eSchCrossSheetConnector};
    ISch_Iterator* raw = nullptr;
    OleCheck(FSheet->SchIterator_Create(raw));
    ComPtr<ISch_Iterator> it = ComPtr<ISch_Iterator>::attach(raw);
    try {
        OleCheck(it->SetIteratorMode(eIterateFirstLevel));
        for (auto o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& x) { return it->FirstSchObject(x); }); o;
             o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& x) { return it->NextSchObject(x); })) {
            int32_t kind = 0;
            OleCheck(o->GetState_ObjectId(kind));
            if (kWritten.count(kind)) continue;
            AnsiString what = KindName(kind);
            if (auto p = o.as<ISch_Parameter>()) {
                WideString name;
                OleCheck(p->GetState_Name(name));
                what += " " + A(name);
            } else if (auto g = o.as<ISch_GraphicalObject>()) {
                TLocation at;
                OleCheck(g->GetState_Location(at));
                what += " at " + Place(at);
            }
            Note(what + ": not written (a Capture page holds no such object)");
        }
    } catch (...) {
        FSheet->SchIterator_Destroy(it.get());
        throw;
    }
    FSheet->SchIterator_Destroy(it.get());
}

// The drawing objects in sheet order, as the common export writes them;
// one it cannot write (an image whose file is gone and not embedded) is
// named in the log. Sheet IEEE symbols are named with the kinds a page
// cannot hold.
void TSCHSheetExporter::ExportPageGraphics() {
    std::vector<ComPtr<ISch_BasicContainer>> objects;
    CollectChildren(objects,
                    MkSet({eSchRectangle, eSchLine, eSchArc, eSchEllipticalArc, eSchRoundRectangle, eSchImage, eSchPie,
                           eSchTextFrame, eSchEllipse, eSchPolygon, eSchPolyline, eSchBezier, eSchLabel}),
                    eIterateFirstLevel);
    for (auto& object : objects) {
        if (!object) continue;
        int32_t kind = 0;
        OleCheck(object->GetState_ObjectId(kind));
        if (TDboGraphicInstance* record = ExportObject(object.get(), kind)) {
            FPage->Graphics.Add(record);
            NoteGraphicMove(object.get(), kind);
            continue;
        }
        AnsiString what = KindName(kind);
        if (auto g = object.as<ISch_GraphicalObject>()) {
            TLocation at;
            OleCheck(g->GetState_Location(at));
            what += " at " + Place(at);
        }
        if (auto image = object.as<ISch_Image>()) {
            WideString file;
            OleCheck(image->GetState_FileName(file));
            what += " (its file " + A(file) + " is not embedded and not to be found)";
        }
        Note(what + ": not written");
    }
}

// A drawing object whose every point goes out on the grid, named by its
// location (a line's start, a rectangle's or text frame's corner, a
// polyline's first vertex). Labels are named as they are written; arcs,
// ellipses, pies and images go out by points drawn from their centre.
void TSCHSheetExporter::NoteGraphicMove(ISch_BasicContainer* object, int32_t kind) {
    AnsiString what;
    TLocation at;
    auto g = ComPtr<ISch_BasicContainer>(object).as<ISch_GraphicalObject>();
    if (!g) return;
    OleCheck(g->GetState_Location(at));
    switch (kind) {
    case eSchLine: what = "Line"; break;
    case eSchRectangle: what = "Rectangle"; break;
    case eSchRoundRectangle: what = "Round rectangle"; break;
    case eSchTextFrame: {
        WideString text;
        if (auto frame = ComPtr<ISch_BasicContainer>(object).as<ISch_TextFrame>()) OleCheck(frame->GetState_Text(text));
        what = "Text frame \"" + A(text) + "\"";
        break;
    }
    case eSchPolyline:
    case eSchPolygon:
    case eSchBezier: {
        auto p = ComPtr<ISch_BasicContainer>(object).as<ISch_Polygon>();
        int32_t n = 0;
        if (p) OleCheck(p->GetState_VerticesCount(n));
        if (n < 1) return;
        OleCheck(p->GetState_Vertex(1, at));
        what = kind == eSchPolyline ? "Polyline" : kind == eSchPolygon ? "Polygon" : "Bezier curve";
        break;
    }
    default: return;
    }
    NoteMove(what, at, OnGrid(at));
}

void TSCHSheetExporter::NoteSetUp() {
    int32_t area = 0, units = 0, snap = 0, visible = 0;
    bool title = false;
    OleCheck(FSheet->GetState_AreaColor(area));
    OleCheck(FSheet->GetState_UnitSystem(units));
    OleCheck(FSheet->GetState_SnapGridSize(snap));
    OleCheck(FSheet->GetState_VisibleGridSize(visible));
    OleCheck(FSheet->GetState_TitleBlockOn(title));
    char colour[16];
    std::snprintf(colour, sizeof colour, "0x%06X", area & 0xFFFFFF);
    Note(AnsiString("Sheet set-up not written (a Capture page holds none of it; its import sets its own): area colour ") +
         colour + ", title block " + (title ? "shown" : "hidden") + ", snap grid " + FormatSheetCoord(FSheet.get(), snap) +
         ", visible grid " + FormatSheetCoord(FSheet.get(), visible) + ", unit system " + std::to_string(units));
}

void TSCHSheetExporter::Export() {
    if (!FSheet) return;
    NoteLeftOut();
    NoteSetUp();
    FConnectionsTaken = false;
    FConnectionEndsTaken = false;
    FNoErcTaken = false;
    FNetsTaken = false;
    FLabelsTaken = false;
    FJunctionsWritten.clear();
    FPinPlaces.clear();
    FPinOwners.clear();
    FPinPlacesNoted.clear();
    ExportNetAliases();
    ExportPageGraphics();
    ForEach(eSchBusEntry, [&](ISch_BasicContainer* o) {
        if (auto e = ComPtr<ISch_BasicContainer>(o).as<ISch_BusEntry>()) FPage->BusEntries.Add(ExportBusEntry(e.get()));
    });
    ForEach(eSchComponent, [&](ISch_BasicContainer* o) {
        auto c = ComPtr<ISch_BasicContainer>(o).as<ISch_Component>();
        int32_t kind = 0;
        if (c) OleCheck(c->GetState_ComponentKind(kind));
        if (c && (kind != 2 || IsJoiningSymbol(c.get()))) FPage->PartsAndBlocks.Add(ExportPart(c.get()));
    });
    ForEach(eSchPowerObject, [&](ISch_BasicContainer* o) {
        if (auto p = ComPtr<ISch_BasicContainer>(o).as<ISch_PowerObject>()) FPage->Powers.Add(ExportPower(p.get()));
    });
    ForEach(eSchCrossSheetConnector, [&](ISch_BasicContainer* o) {
        if (auto c = ComPtr<ISch_BasicContainer>(o).as<ISch_CrossSheetConnector>())
            FPage->OffPages.Add(ExportOffPage(c.get()));
    });
    ForEach(eSchPort, [&](ISch_BasicContainer* o) {
        if (auto p = ComPtr<ISch_BasicContainer>(o).as<ISch_Port>()) FPage->Ports.Add(ExportPort(p.get()));
    });
    ForEach(eSchSheetSymbol, [&](ISch_BasicContainer* o) {
        if (auto s = ComPtr<ISch_BasicContainer>(o).as<ISch_SheetSymbol>())
            FPage->PartsAndBlocks.Add(ExportSheetSymbol(s.get()));
    });
    ForEach(eSchComponent, [&](ISch_BasicContainer* o) {
        auto c = ComPtr<ISch_BasicContainer>(o).as<ISch_Component>();
        int32_t kind = 0;
        if (c) OleCheck(c->GetState_ComponentKind(kind));
        if (c && kind == 2 && !IsJoiningSymbol(c.get())) FPage->TitleBlocks.Add(ExportTitleBlock(c.get()));
    });
    for (int32_t kind : {eSchWire, eSchBus}) {
        int wires = 0;
        const int before = FPage->WiresAndBuses.GetCount();
        ForEach(kind, [&](ISch_BasicContainer* o) {
            auto w = ComPtr<ISch_BasicContainer>(o).as<ISch_Polyline>();
            if (!w) return;
            ++wires;
            SplitWire(w.get());
            ExportWire(w.get(), kind == eSchBus);
        });
        const int segments = FPage->WiresAndBuses.GetCount() - before;
        if (segments > wires)
            Note(std::to_string(wires) + (kind == eSchBus ? " buses" : " wires") + " written as " +
                 std::to_string(segments) +
                 " segments: a Capture wire has two ends, so each is cut at its corners and at the junctions, "
                 "pins and meeting points on it");
    }
    NoteMarksNotWritten();
}

// ---------------------------------------------------------------------------
// Connections

std::vector<TLocation> TSCHSheetExporter::MultipleConnections() {
    std::vector<TLocation> points;
    ComPtr<ISch_Sheet> sheet = FSheet.as<ISch_Sheet>();
    if (!sheet) return points;
    OleCheck(sheet->UpdateConnectivity());
    for (int list = 0; list < 2; ++list) {
        ComPtr<IConnectionsArray> connections = ComFetch<IConnectionsArray>([&](IConnectionsArray*& c) {
            return list == 0 ? sheet->GetState_WireConnections(c) : sheet->GetState_BusConnections(c);
        });
        if (!connections) continue;
        int32_t count = 0;
        OleCheck(connections->GetState_ConnectionsCount(count));
        for (int32_t i = 0; i < count; ++i) {
            TLocation at;
            int32_t objects = 0;
            OleCheck(connections->GetState_Connection(i, at, objects));
            if (objects > 2) points.push_back(at);
        }
    }
    return points;
}

void TSCHSheetExporter::TakeConnections() {
    if (FConnectionsTaken) return;
    FJunctions.clear();
    ForEach(eSchJunction, [&](ISch_BasicContainer* o) {
        TLocation l;
        if (auto g = ComPtr<ISch_BasicContainer>(o).as<ISch_GraphicalObject>()) {
            OleCheck(g->GetState_Location(l));
            FJunctions.push_back(l);
        }
    });
    FConnections = MultipleConnections();
    std::vector<TLocation> junctions = FJunctions;
    junctions.insert(junctions.end(), FConnections.begin(), FConnections.end());
    FJunctionIndex.Assign(std::move(junctions));
    FConnectionIndex.Assign(FConnections);
    // The junctions and pins at every depth, where wires are cut.
    std::vector<TLocation> cuts;
    std::vector<ComPtr<ISch_BasicContainer>> objects;
    CollectChildren(objects, MkSet({eSchJunction, eSchPin}), eIterateAllLevels);
    for (auto& o : objects) {
        auto g = o.as<ISch_GraphicalObject>();
        if (!g) continue;
        TLocation l;
        OleCheck(g->GetState_Location(l));
        cuts.push_back(l);
    }
    FCutIndex.Assign(std::move(cuts));
    FConnectionsTaken = true;
}

bool TSCHSheetExporter::HasJunctionAt(TLocation at) {
    TakeConnections();
    return FJunctionIndex.Contains(at);
}

bool TSCHSheetExporter::HasConnectionAt(TLocation at) {
    if (!FConnectionEndsTaken) {
        // Every wire and bus vertex, then every pin's connection end.
        std::vector<TLocation> ends;
        for (int32_t kind : {eSchWire, eSchBus}) {
            ForEach(kind, [&](ISch_BasicContainer* o) {
                auto w = ComPtr<ISch_BasicContainer>(o).as<ISch_Polygon>();
                int32_t n = 0;
                if (w) OleCheck(w->GetState_VerticesCount(n));
                for (int32_t i = 1; i <= n; ++i) {
                    TLocation v;
                    OleCheck(w->GetState_Vertex(i, v));
                    ends.push_back(v);
                }
            });
        }
        std::vector<ComPtr<ISch_BasicContainer>> pins;
        CollectChildren(pins, MkSet({eSchPin}), eIterateAllLevels);
        for (auto& o : pins) {
            if (ComPtr<ISch_Pin> pin = o.as<ISch_Pin>()) ends.push_back(PinConnectionEnd(pin.get()));
        }
        FConnectionEndIndex.Assign(std::move(ends));
        FConnectionEndsTaken = true;
    }
    return FConnectionEndIndex.Contains(at);
}

bool TSCHSheetExporter::PointOnSegment(int32_t x, int32_t y, const TDboWireBus& s, bool withEnds) {
    if (!withEnds && ((x == s.StartX && y == s.StartY) || (x == s.EndX && y == s.EndY))) return false;
    return SegmentDistance(float(x), float(y), float(s.StartX), float(s.StartY), float(s.EndX), float(s.EndY)) <= 0.1f;
}

// ---------------------------------------------------------------------------
// Wires

void TSCHSheetExporter::SplitWire(ISch_Polyline* wire) {
    TCoordRect box;
    OleCheck(wire->GetState_BoundingRectangle(box));
    TakeConnections();
    // Only points near one of the wire's segments can be on one: each
    // segment's box, widened well past what single precision can blur,
    // holds every candidate (an inserted vertex splits a segment into two
    // that stay inside its box).
    std::vector<TLocation> points;
    int32_t n = 0;
    OleCheck(wire->GetState_VerticesCount(n));
    TLocation a;
    if (n >= 1) OleCheck(wire->GetState_Vertex(1, a));
    for (int32_t k = 1; k < n; ++k) {
        TLocation b;
        OleCheck(wire->GetState_Vertex(k + 1, b));
        const int64_t extent = std::max({std::llabs(a.X), std::llabs(a.Y), std::llabs(b.X), std::llabs(b.Y)});
        const int64_t slack = 16 + (extent >> 12);
        const int64_t left = std::min<int64_t>(a.X, b.X) - slack, right = std::max<int64_t>(a.X, b.X) + slack;
        const int64_t bottom = std::min<int64_t>(a.Y, b.Y) - slack, top = std::max<int64_t>(a.Y, b.Y) + slack;
        FCutIndex.InBox(left, bottom, right, top, [&](TLocation l, int32_t) {
            if (l.X >= box.Left && l.X <= box.Right && l.Y >= box.Bottom && l.Y <= box.Top) points.push_back(l);
        });
        FConnectionIndex.InBox(left, bottom, right, top, [&](TLocation l, int32_t) { points.push_back(l); });
        a = b;
    }
    std::sort(points.begin(), points.end(), Before);
    points.erase(std::unique(points.begin(), points.end()), points.end());
    for (const TLocation& p : points) {
        int32_t n = 0;
        OleCheck(wire->GetState_VerticesCount(n));
        if (n >= kMaxWireVertices) return;
        for (int32_t k = 1; k < n; ++k) {
            TLocation a, b;
            OleCheck(wire->GetState_Vertex(k, a));
            OleCheck(wire->GetState_Vertex(k + 1, b));
            TDboWire segment(FDesign);
            segment.StartX = a.X, segment.StartY = a.Y, segment.EndX = b.X, segment.EndY = b.Y;
            if (!PointOnSegment(p.X, p.Y, segment, false)) continue;
            OleCheck(wire->SetState_VerticesCount(n + 1));
            for (int32_t i = n; i >= k + 1; --i) {
                TLocation v;
                OleCheck(wire->GetState_Vertex(i, v));
                OleCheck(wire->SetState_Vertex(i + 1, v));
            }
            OleCheck(wire->SetState_Vertex(k + 1, p));
            FConnectionEndsTaken = false;
            break;
        }
    }
}

void TSCHSheetExporter::ExportWire(ISch_Polyline* wire, bool bus) {
    int32_t n = 0, color = 0;
    OleCheck(wire->GetState_VerticesCount(n));
    OleCheck(wire->GetState_Color(color));
    for (int32_t i = 1; i < n; ++i) {
        TLocation a, b;
        OleCheck(wire->GetState_Vertex(i, a));
        OleCheck(wire->GetState_Vertex(i + 1, b));
        std::unique_ptr<TDboWireBus> segment;
        if (bus) segment = std::make_unique<TDboBus>(FDesign);
        else segment = std::make_unique<TDboWire>(FDesign);
        std::tie(segment->StartX, segment->StartY) = WirePoint(a, bus);
        std::tie(segment->EndX, segment->EndY) = WirePoint(b, bus);
        segment->NetName = FindNetId(wire);
        segment->SetColor(MapColor(color));
        segment->Junction = 0;
        if (HasJunctionAt(a)) segment->Junction |= 0x01, FJunctionsWritten.insert({a.X, a.Y});
        if (HasJunctionAt(b)) segment->Junction |= 0x02, FJunctionsWritten.insert({b.X, b.Y});
        AttachNetLabels(*segment);
        FPage->WiresAndBuses.Add(segment.release());
        // One wire net per Capture wire: each segment comes back as a wire
        // of its own, so a second export writes as many.
        if (!bus) FPage->WireNets.AddNew();
    }
}

void TSCHSheetExporter::NoteMarksNotWritten() {
    // A Capture junction is a mark on a wire's end; one where no written
    // segment ends is lost.
    ForEach(eSchJunction, [&](ISch_BasicContainer* o) {
        TLocation at;
        if (auto g = ComPtr<ISch_BasicContainer>(o).as<ISch_GraphicalObject>()) {
            OleCheck(g->GetState_Location(at));
            if (!FJunctionsWritten.count({at.X, at.Y})) {
                Note("Junction at " + Place(at) + ": not written (a Capture junction marks the end of a wire or bus, "
                     "and none ends here)");
                return;
            }
            // It comes back where the segments it marks end.
            const auto pin = FPinPlaces.find({at.X, at.Y});
            NoteMove("Junction", at,
                     pin == FPinPlaces.end() ? OnGrid(at) : HostPlace(pin->second.first, pin->second.second));
        }
    });
    // A Capture net alias belongs to the wire or bus it lies on.
    TakeLabels();
    for (const TSheetLabel& entry : FLabels) {
        if (entry.Attached) continue;
        TLocation at;
        OleCheck(entry.Label->GetState_Location(at));
        const bool range = entry.Name.find("..") != AnsiString::npos;
        Note("Net label " + entry.Name + " at " + Place(at) + ": not written (a Capture net alias lies on " +
             (range ? "a bus" : "a wire") + ", and no " + (range ? "bus" : "wire") + " passes here)");
    }
}

void TSCHSheetExporter::TakeLabels() {
    if (!FLabelsTaken) {
        FLabels.clear();
        std::vector<TLocation> places;
        ForEach(eSchNetLabel, [&](ISch_BasicContainer* o) {
            auto label = ComPtr<ISch_BasicContainer>(o).as<ISch_Label>();
            if (!label) return;
            TLocation at;
            WideString text;
            OleCheck(label->GetState_Location(at));
            OleCheck(label->GetState_Text(text));
            FLabels.push_back({label, {ToX(at.X), ToY(at.Y)}, A(text), false});
            places.push_back(FLabels.back().At);
        });
        FLabelIndex.Assign(std::move(places));
        FLabelsTaken = true;
    }
}

void TSCHSheetExporter::AttachNetLabels(TDboWireBus& segment) {
    TakeLabels();
    const bool bus = segment.ID == 21;
    // A label on the segment lies in its box; labels keep the sheet's order.
    std::vector<int32_t> found;
    FLabelIndex.InBox(int64_t{std::min(segment.StartX, segment.EndX)} - 1,
                      int64_t{std::min(segment.StartY, segment.EndY)} - 1,
                      int64_t{std::max(segment.StartX, segment.EndX)} + 1,
                      int64_t{std::max(segment.StartY, segment.EndY)} + 1,
                      [&](TLocation, int32_t index) { found.push_back(index); });
    std::sort(found.begin(), found.end());
    for (int32_t index : found) {
        TSheetLabel& entry = FLabels[static_cast<size_t>(index)];
        // A label where segments meet names the first of them only: the
        // import makes one label of each alias.
        if (entry.Attached) continue;
        ISch_Label* label = entry.Label.get();
        const AnsiString& name = entry.Name;
        if (!PointOnSegment(entry.At.X, entry.At.Y, segment, true)) continue;
        if (bus != (name.find("..") != AnsiString::npos)) continue;
        int32_t orientation = 0, font = 0, color = 0;
        OleCheck(label->GetState_Orientation(orientation));
        OleCheck(label->GetState_FontId(font));
        OleCheck(label->GetState_Color(color));
        entry.Attached = true;
        TLocation at;
        OleCheck(label->GetState_Location(at));
        NoteMove("Net label " + name, at, HostPlace(entry.At.X, entry.At.Y));
        TDboWireAlias* alias = segment.Aliases.AddNew();
        alias->LocationX = entry.At.X;
        alias->LocationY = entry.At.Y;
        alias->SetRotation(orientation & 3);
        alias->FontID = FontTableManager().AddFont(font);
        alias->Name = name;
        alias->SetColor(MapColor(color));
    }
}

TDboGraphicInstance* TSCHSheetExporter::ExportLabel(ISch_Label* label) {
    TDboGraphicInstance* record = TSCHCommonExporter::ExportLabel(label);
    auto* text = dynamic_cast<TDboCommentText*>(record);
    if (!text) return record;
    // The import puts a page's label at the text's corner and then moves it
    // by its orientation; written that much back from its location, the
    // label comes back where it is. The box keeps the label's size.
    TLocation at;
    OleCheck(label->GetState_Location(at));
    const TLocation shift = LabelShiftForOrientation(label);
    TCoordRect box;
    OleCheck(label->GetState_BoundingRectangle(box));
    // A Capture text is placed by its corner: a label justified by another
    // point goes out from the point its text would start at unjustified,
    // where the host draws it, and the log names the justification.
    int32_t justification = 0;
    const TLocation location = at;
    at = TextCorner(label, justification);
    WideString words;
    OleCheck(label->GetState_Text(words));
    if (justification != 0) NoteJustification(label, A(words), justification);
    MoveTextCorner(*text, ToX(at.X - shift.X), ToY(at.Y - shift.Y), ToSize(box.Right - box.Left),
                   ToSize(box.Top - box.Bottom));
    // The label comes back as far from its location as its corner moves.
    const TLocation corner{at.X - shift.X, at.Y - shift.Y}, written = OnGrid(corner);
    NoteMove("Text \"" + A(words) + "\"", location,
             {Clamped(int64_t{location.X} + written.X - corner.X), Clamped(int64_t{location.Y} + written.Y - corner.Y)});
    return record;
}

TDboBusEntry* TSCHSheetExporter::ExportBusEntry(ISch_BusEntry* entry) {
    auto* r = new TDboBusEntry(FDesign);
    TLocation a, b;
    OleCheck(entry->GetState_Location(a));
    OleCheck(entry->GetState_Corner(b));
    r->StartX = ToX(a.X), r->StartY = ToY(a.Y), r->EndX = ToX(b.X), r->EndY = ToY(b.Y);
    r->SetColor(ObjectColor(entry, eSchBusEntry));
    if (MovedFar(a, OnGrid(a)) || MovedFar(b, OnGrid(b)))
        Note("Bus entry at " + Place(a) + " to " + Place(b) + ": written at " + Place(OnGrid(a)) + " to " +
             Place(OnGrid(b)) + ", on the 10mil grid of a Capture page");
    return r;
}

int TSCHSheetExporter::ObjectColor(ISch_BasicContainer* object, int32_t kind) {
    ComPtr<ISch_GraphicalObject> g = ComPtr<ISch_BasicContainer>(object).as<ISch_GraphicalObject>();
    if (!g) return cDboDefaultColor;
    int32_t colour = 0;
    OleCheck(g->GetState_Color(colour));
    // The colour a new object of the kind has: the default index, which
    // the reader leaves to the host, who gives it that colour again.
    auto known = FKindColors.find(kind);
    if (known == FKindColors.end()) {
        int32_t fresh = -1;
        if (ComPtr<ISch_ServerInterface> server = GetSchServer()) {
            if (auto made = ComFetch<ISch_BasicContainer>(
                    [&](ISch_BasicContainer*& o) { return server->SchObjectFactory(kind, eCreate_Default, o); })) {
                if (auto shown = made.as<ISch_GraphicalObject>()) OleCheck(shown->GetState_Color(fresh));
                server->DestroySchObject(made.get());
            }
        }
        known = FKindColors.emplace(kind, fresh).first;
    }
    if ((colour & 0xFFFFFF) == (known->second & 0xFFFFFF)) return cDboDefaultColor;
    return MapColor(colour);
}

// ---------------------------------------------------------------------------
// Ports, power objects and off-page connectors

TDboPort* TSCHSheetExporter::ExportPort(ISch_Port* port) {
    auto r = std::make_unique<TDboPort>(FDesign);
    WideString wname;
    TLocation at;
    int32_t style = 0, width = 0, io = 0;
    OleCheck(port->GetState_Name(wname));
    OleCheck(port->GetState_Location(at));
    OleCheck(port->GetState_Style(style));
    OleCheck(port->GetState_Width(width));
    OleCheck(port->GetState_IOType(io));
    const AnsiString name = A(wname);
    int32_t textWidth = 0, textHeight = 0;
    MeasureHostText(name, DefaultHostFontId(), textWidth, textHeight);
    const bool vertical = style >= 4 && style <= 7;
    // The width between the two ends as written, so that the far end of a
    // port off the 10 mil grid lands where a wire there is written.
    const int32_t w = ToSize(textWidth);
    const int32_t pw = vertical ? ToY(at.Y) - ToY(at.Y + width) : ToX(at.X + width) - ToX(at.X);
    TLocation end = at;
    if (vertical) {
        if (!HasConnectionAt(at) && HasConnectionAt({at.X, at.Y + width})) end = {at.X, at.Y + width};
    } else if (!HasConnectionAt(at)) {
        end = HasConnectionAt({at.X + width, at.Y}) ? TLocation{at.X + width, at.Y} : TLocation{at.X - width, at.Y};
    }
    static const char* const kNames[] = {"PORTNO", "PORTLEFT", "PORTRIGHT", "PORTBOTH",
                                         "PORTNO", "PORTRIGHT", "PORTLEFT", "PORTBOTH"};
    int dx = 0, dy = 0, nx = 0, ny = 0;
    if (style >= 0 && style <= 7) {
        const bool left = end == at;
        r->SymName = AnsiString(kNames[style]) + (left ? "-L" : "-R");
        r->SetRotation(vertical ? 1 : 0);
        // A port's location is moved by its rotation when it is read (0: 10
        // down; 1: 10 right and 30 down); written this much back, it comes
        // back where it was.
        if (left && !vertical) dx = 0, dy = -10, nx = 35, ny = 5;
        else if (left) dx = -10, dy = -30, nx = 0, ny = -10;
        else if (!vertical) dx = pw - 30, dy = -10, nx = -w, ny = 5;
        else dx = -10, dy = -pw, nx = 0, ny = 40;
        // The symbol is drawn at its own size: the port keeps the end it
        // connects at and comes back as wide as the symbol.
        // A port is read back 30 units wide and 20 high whatever its record
        // holds: it is written so (it was written 0 wide, and every port was
        // named here as the symbol's 0 mil).
        r->Width = 30, r->Height = 20;
        if (pw != r->Width)
            Note("Port " + name + " at " + Place(at) + ": " + FormatSheetCoord(FSheet.get(), width) +
                 " wide, written as its Capture symbol's " + std::to_string(r->Width * 10) +
                 "mil at the end it connects at (a Capture port has its symbol's size)");
    } else {
        Note("Port " + name + " at " + Place(at) + ": its style " + std::to_string(style) +
             " has no Capture symbol, written without one");
    }
    // Its location goes onto the grid; one that does not keep its width
    // keeps the end it connects at, which goes onto the grid.
    if (end == at || pw == r->Width) NoteMove("Port " + name, at, OnGrid(at));
    else if (MovedFar(end, OnGrid(end)))
        Note("Port " + name + " at " + Place(at) + ": the end it connects at, " + Place(end) + ", written at " +
             Place(OnGrid(end)) + ", on the 10mil grid of a Capture page");
    r->SetName(name);
    r->LocationX = static_cast<int16_t>(ToX(at.X) + dx);
    r->LocationY = static_cast<int16_t>(ToY(at.Y) + dy);
    r->PortType = MapPortType(io);
    r->AddVisibleProperty(name, name, nx, ny, 0, 0, 1, 0, 48);
    r->SetColor(ObjectColor(port, eSchPort));
    return r.release();
}

void TSCHSheetExporter::PlaceOnSymbol(TDboPortInst& r, const AnsiString& symbol, int shift, int32_t orientation,
                                      TLocation at, bool add) {
    r.SymName = symbol;
    TDboLibBaseView* view = symbol.empty() ? nullptr : FDesign->FindView(symbol, AnsiString());
    if (!view) {
        const AnsiString kind = dynamic_cast<TDboPower*>(&r) ? "Power object" : "Cross-sheet connector";
        Note(kind + " " + r.GetName() + " at " + Place(at) + ": " +
             (symbol.empty() ? AnsiString("its style has no Capture symbol")
                             : "the symbol " + symbol + " is not in the design") +
             ", written without its place on a symbol");
        return;
    }
    r.Height = static_cast<int16_t>(std::abs(view->Bottom - view->Top));
    r.Width = static_cast<int16_t>(std::abs(view->Right - view->Left));
    const int rotation = (orientation + shift) & 3;
    r.SetRotation(rotation);
    const int px = view->GetFirstPinX(), py = view->GetFirstPinY();
    int ox = 0, oy = 0;
    switch (rotation) {
    case 0: ox = px - view->Left, oy = py - view->Top; break;
    case 1: ox = py - view->Top, oy = view->Right - px; break;
    case 2: ox = view->Right - px, oy = view->Bottom - py; break;
    default: ox = view->Bottom - py, oy = px - view->Left; break;
    }
    r.LocationX = static_cast<int16_t>(ToX(at.X) - ox);
    r.LocationY = static_cast<int16_t>(ToY(at.Y) - oy);
    NoteMove((dynamic_cast<TDboPower*>(&r) ? "Power object " : "Cross-sheet connector ") + r.GetName(), at, OnGrid(at));
    if (add) {
        const AnsiString name = r.GetName();
        r.AddVisibleProperty(name, name, ox, oy, 0, 0, 1, 0, 48);
    }
}

TDboPower* TSCHSheetExporter::ExportPower(ISch_PowerObject* power) {
    auto r = std::make_unique<TDboPower>(FDesign);
    int32_t style = 0, orientation = 0;
    TLocation at;
    WideString text;
    bool shown = false;
    OleCheck(power->GetState_Style(style));
    OleCheck(power->GetState_Orientation(orientation));
    OleCheck(power->GetState_Location(at));
    OleCheck(power->GetState_Text(text));
    OleCheck(power->GetState_ShowNetName(shown));
    static const char* const kNames[] = {"VCC_CIRCLE", "VCC_ARROW", "VCC_BAR", "VCC_WAVE",
                                         "GND_POWER", "GND_SIGNAL", "GND_EARTH"};
    const AnsiString symbol = style >= 0 && style <= 6 ? kNames[style] : "";
    const int shift = style >= 0 && style <= 3 ? 1 : style >= 4 && style <= 6 ? -1 : 0;
    r->SetName(A(text));
    // The power symbols turn the other way: the shift is taken off.
    PlaceOnSymbol(*r, symbol, -shift, orientation, at, false);
    if (shown && FDesign->FindView(symbol, AnsiString())) {
        // The name stands beside the symbol by its orientation.
        TCoordRect box;
        OleCheck(power->GetState_BoundingRectangle(box));
        TLocation name{box.Left, at.Y};
        switch (orientation & 3) {
        case 0: name.X += 1500000, name.Y += 500000; break;
        case 1: name.Y += 2000000; break;
        case 2: name.Y += 500000; break;
        default: name.Y -= 1000000; break;
        }
        // Measured from the hot spot in host units and then scaled, so that
        // an object off the 10 mil grid, which comes back on it, writes the
        // same offset again.
        const AnsiString text8 = A(text);
        r->AddVisibleProperty(text8, text8, ToX(at.X) - r->LocationX + ToSize(name.X - at.X),
                              ToY(at.Y) - r->LocationY + ToSize(at.Y - name.Y), 0, 0, 1, 0, 48);
    }
    r->SetColor(ObjectColor(power, eSchPowerObject));
    return r.release();
}

TDboOffPage* TSCHSheetExporter::ExportOffPage(ISch_CrossSheetConnector* connector) {
    auto r = std::make_unique<TDboOffPage>(FDesign);
    int32_t style = 0, orientation = 0;
    TLocation at;
    WideString text;
    OleCheck(connector->GetState_Style(style));
    OleCheck(connector->GetState_Orientation(orientation));
    OleCheck(connector->GetState_Location(at));
    OleCheck(connector->GetState_Text(text));
    r->SetName(A(text));
    const AnsiString symbol = style == 0 ? "OFFPAGELEFT-L" : "OFFPAGELEFT-R";
    // The turn the import gives back: the record's rotation plus the side
    // of the symbol its pin stands on, and a quarter more for a right-hand
    // symbol of the design's own library (the one every record here names).
    int shift = style == 0 ? 0 : 2;
    if (const TDboLibBaseView* view = FDesign->FindView(symbol, AnsiString()); view && view->Pins.GetCount()) {
        const int px = view->GetFirstPinX(), py = view->GetFirstPinY();
        const int side = px == view->Left ? 0 : px == view->Right ? 2 : py == view->Top ? 3 : py == view->Bottom ? 1 : 3;
        shift = (8 - side - (style == 0 ? 0 : 1)) & 3;
    }
    PlaceOnSymbol(*r, symbol, shift, orientation, at, true);
    return r.release();
}

// ---------------------------------------------------------------------------
// Parts and title blocks

TLocation TSCHSheetExporter::ParameterPlace(ISch_Parameter* parameter, const AnsiString& text) {
    int32_t justification = 0;
    const TLocation at = TextCorner(parameter, justification);
    if (justification != 0) NoteJustification(parameter, text, justification);
    return at;
}

void TSCHSheetExporter::NoteJustification(ISch_Label* text, const AnsiString& words, int32_t justification) {
    TLocation was;
    OleCheck(text->GetState_Location(was));
    Note("Text \"" + words + "\" at " + Place(was) + ": justification " + std::to_string(justification) +
         " not written, the text placed by its corner where it is drawn (a Capture text holds none)");
}

void TSCHSheetExporter::AddTextProperty(TDboBaseObject& record, const AnsiString& name, const AnsiString& value,
                                        ISch_Label* text, TLocation owner) {
    int32_t orientation = 0, font = 0, color = 0, justification = 0;
    OleCheck(text->GetState_Orientation(orientation));
    OleCheck(text->GetState_FontId(font));
    TLocation at = TextCorner(text, justification);
    OleCheck(text->GetState_Color(color));
    if (justification != 0) NoteJustification(text, value, justification);
    // The text of a part or sheet symbol is moved back by what the import
    // moves its parameter by its orientation.
    if (dynamic_cast<TDboPart*>(&record) || dynamic_cast<TDboHierarchicalBlock*>(&record)) {
        const TLocation shift = LabelShiftForOrientation(text);
        at.X -= shift.X, at.Y -= shift.Y;
    }
    const int32_t dx = ToSize(at.X - owner.X), dy = ToSize(owner.Y - at.Y);
    record.AddVisibleProperty(name, value, dx, dy, 0, 0, FontTableManager().AddFont(font), orientation & 3,
                              MapColor(color));
    // It comes back from its owner's place on the grid by its offset cut
    // to whole units; the text moves as its corner does.
    const TLocation from = OnGrid(owner);
    const int64_t mx = int64_t{from.X} + int64_t{dx} * 100000 - at.X, my = int64_t{from.Y} - int64_t{dy} * 100000 - at.Y;
    TLocation location;
    OleCheck(text->GetState_Location(location));
    AnsiString of = "sheet symbol";
    if (auto* part = dynamic_cast<TDboPart*>(&record)) of = "part " + part->GetDesignator();
    else if (auto* block = dynamic_cast<TDboHierarchicalBlock*>(&record); block && !block->GetName().empty())
        of += " " + block->GetName();
    // One that keeps its place beside its owner moves as the owner does,
    // and the owner's line names that.
    if (mx != int64_t{from.X} - owner.X || my != int64_t{from.Y} - owner.Y)
        NoteMove("Text \"" + value + "\" of " + of, location, {Clamped(location.X + mx), Clamped(location.Y + my)});
}

namespace {

// The connection ends of the pins a placed part shows: those of its current
// part and display mode.
std::vector<TLocation> PinEndsOf(ISch_Component* component) {
    int32_t part = 0, mode = 0;
    OleCheck(component->GetState_CurrentPartID(part));
    OleCheck(component->GetState_DisplayMode(mode));
    std::vector<TLocation> ends;
    ISch_Iterator* raw = nullptr;
    OleCheck(component->SchIterator_Create(raw));
    ComPtr<ISch_Iterator> it = ComPtr<ISch_Iterator>::attach(raw);
    try {
        OleCheck(it->AddObjectKindFilter(MkSet({eSchPin})));
        OleCheck(it->SetIteratorMode(eIterateFirstLevel));
        for (auto o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& x) { return it->FirstSchObject(x); }); o;
             o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& x) { return it->NextSchObject(x); })) {
            ComPtr<ISch_Pin> pin = o.as<ISch_Pin>();
            if (!pin) continue;
            int32_t owner = 0, ownerMode = 0;
            OleCheck(pin->GetState_OwnerPartId(owner));
            OleCheck(pin->GetState_OwnerPartDisplayMode(ownerMode));
            if ((owner != 0 && owner != part) || ownerMode != mode) continue;
            ends.push_back(PinConnectionEnd(pin.get()));
        }
    } catch (...) {
        component->SchIterator_Destroy(it.get());
        throw;
    }
    component->SchIterator_Destroy(it.get());
    return ends;
}

AnsiString DesignatorText(ISch_Component* component) {
    WideString text;
    if (auto d = ComFetch<ISch_Designator>([&](ISch_Designator*& x) { return component->GetState_SchDesignator(x); }))
        OleCheck(d->GetState_Text(text));
    return A(text);
}

}  // namespace

TDboPart* TSCHSheetExporter::ExportPart(ISch_Component* component) {
    auto r = std::make_unique<TDboPart>(FDesign);
    WideString wref;
    int32_t parts = 0, part = 0, mode = 0, orientation = 0;
    bool mirrored = false;
    TLocation at;
    OleCheck(component->GetState_LibReference(wref));
    OleCheck(component->GetState_PartCount(parts));
    OleCheck(component->GetState_CurrentPartID(part));
    OleCheck(component->GetState_DisplayMode(mode));
    OleCheck(component->GetState_Orientation(orientation));
    OleCheck(component->GetState_IsMirrored(mirrored));
    OleCheck(component->GetState_Location(at));
    const AnsiString reference = A(wref);
    const AnsiString letter = parts > 1 ? LetterOf(part) : AnsiString();
    const AnsiString viewName = reference + letter + (mode == 1 ? ".Convert" : ".Normal");
    TDboLibView* view = nullptr;
    if (TDboLibComponent* c = FDesign->FindComponent(reference)) {
        for (int p = 0; p < c->Packages.GetCount() && !view; ++p)
            for (int v = 0; v < c->Packages.Get(p)->Views.GetCount() && !view; ++v)
                if (c->Packages.Get(p)->Views.GetView(v)->ViewName == viewName) view = c->Packages.Get(p)->Views.GetView(v);
        if (!view && c->Packages.GetCount() && c->Packages.Get(0)->Views.GetCount()) {
            view = c->Packages.Get(0)->Views.GetView(0);
            Note("Part " + DesignatorText(component) + " (" + reference + ") at " + Place(at) + ": no view " +
                 viewName + " in the design, drawn with " + view->ViewName);
        }
    }
    if (!view)
        Note("Part " + DesignatorText(component) + " (" + reference + ") at " + Place(at) +
             ": not in the design's library, written without its view and pins");
    // The view's host body box (empty without a view).
    const int32_t minX = view ? view->HostMinX : 0, maxY = view ? view->HostMaxY : 0;
    const int32_t w = view ? view->HostMaxX - view->HostMinX : 0, h = view ? view->HostMaxY - view->HostMinY : 0;
    // A mirrored host part is its body mirrored in the body's own frame and
    // then turned, as a Capture part is: its turn goes out as it is, and the
    // offsets of the frame are those of the turn as the tables count it.
    int rotation = 0;
    int32_t dx = 0, dy = 0;
    switch (PlacementTurn(orientation, mirrored)) {
    case 0: rotation = mirrored ? 0 : 0, dx = mirrored ? -minX - w : minX, dy = maxY; break;
    case 1: rotation = mirrored ? 3 : 1, dx = mirrored ? maxY - h : -maxY, dy = minX + w; break;
    case 2: rotation = 2, dx = mirrored ? minX : -minX - w, dy = -maxY + h; break;
    default: rotation = mirrored ? 1 : 3, dx = mirrored ? -maxY : maxY - h, dy = -minX; break;
    }
    const TLocation placed{at.X + dx, at.Y + dy};
    {
        // The part comes back as far from its location as its frame moves.
        const TLocation frame = OnGrid(placed);
        NoteMove("Part " + DesignatorText(component) + " (" + reference + ")", at,
                 {Clamped(int64_t{at.X} + frame.X - placed.X), Clamped(int64_t{at.Y} + frame.Y - placed.Y)});
    }
    r->SrcPkg = reference;
    r->ViewName = viewName;
    r->LocationX = static_cast<int16_t>(ToX(placed.X));
    r->LocationY = static_cast<int16_t>(ToY(placed.Y));
    r->PartNo = static_cast<int16_t>(std::max(part, 1) - 1);
    r->SetRotation(rotation);
    r->SetMirror(mirrored);
    const AnsiString footprint = GetFootprintModelName(component);
    r->SetProperty("PCB Footprint", footprint);
    // The description the host keeps beside the parameters goes out as the
    // library part's does, first: read back, it is the placement's parameter
    // Description, the first of them.
    WideString description;
    OleCheck(component->GetState_ComponentDescription(description));
    if (!description.empty() && !FindSchParameterByName(component, "Description"))
        r->SetProperty("Description", A(description));
    ExportParameters(*r, component, placed);
    if (auto designator = ComFetch<ISch_Designator>(
            [&](ISch_Designator*& d) { return component->GetState_SchDesignator(d); })) {
        WideString text;
        bool hidden = false;
        OleCheck(designator->GetState_Text(text));
        OleCheck(designator->GetState_IsHidden(hidden));
        r->SetDesignator(A(text));
        if (!hidden) AddTextProperty(*r, "Part Reference", A(text) + letter, designator.get(), placed);
    }
    ComPtr<ISch_Parameter> valueSource =
        ComFetch<ISch_Parameter>([&](ISch_Parameter*& p) { return component->GetState_SchComment(p); });
    WideString value;
    if (valueSource) OleCheck(valueSource->GetState_Text(value));
    // The part's own Value beside its comment: Capture's value is the
    // comment, the host's value a property of its own, shown where the host
    // shows it. A part without one says so when its cache part (made from
    // another placement) has one.
    if (!value.empty()) {
        if (ComPtr<ISch_Parameter> own = FindSchParameterByName(component, "Value")) {
            WideString text;
            bool hidden = false;
            OleCheck(own->GetState_Text(text));
            OleCheck(own->GetState_IsHidden(hidden));
            if (hidden) r->SetProperty(cDboHostValueProperty, A(text));
            else AddTextProperty(*r, cDboHostValueProperty, A(text), own.get(), placed);
        } else if (const TDboLibComponent* cached = FDesign->FindComponent(reference);
                   cached && cached->Packages.GetCount() && cached->Packages.Get(0)->Views.GetCount() &&
                   !cached->Packages.Get(0)->Views.GetView(0)->Value.empty()) {
            r->SetProperty(cDboHostValueProperty, "");
        }
    }
    if (value.empty()) {
        valueSource = nullptr;
        std::vector<ComPtr<ISch_BasicContainer>> parameters;
        ISch_Iterator* raw = nullptr;
        OleCheck(component->SchIterator_Create(raw));
        ComPtr<ISch_Iterator> it = ComPtr<ISch_Iterator>::attach(raw);
        OleCheck(it->AddObjectKindFilter(MkSet({eSchParameter})));
        OleCheck(it->SetIteratorMode(eIterateFirstLevel));
        for (auto o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& x) { return it->FirstSchObject(x); });
             o && !valueSource;
             o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& x) { return it->NextSchObject(x); })) {
            auto p = o.as<ISch_Parameter>();
            WideString n;
            if (p) OleCheck(p->GetState_Name(n));
            if (p && SameText(A(n), "Value")) valueSource = p;
        }
        component->SchIterator_Destroy(it.get());
        if (valueSource) OleCheck(valueSource->GetState_Text(value));
    }
    if (valueSource) {
        r->SetValue(A(value));
        bool hidden = false;
        OleCheck(valueSource->GetState_IsHidden(hidden));
        if (!hidden) AddTextProperty(*r, "Value", A(value), valueSource.get(), placed);
    }
    if (view) {
        const int W = view->Right, H = view->Bottom, LX = r->LocationX, LY = r->LocationY;
        for (int i = 0; i < view->Pins.GetCount(); ++i) {
            TDboPin* pin = view->Pins.GetPin(i);
            std::unique_ptr<TDboPinProps> props;
            if (pin->ID == 26) props = std::make_unique<TDboPinPropsScalar>(FDesign);
            else props = std::make_unique<TDboPinPropsBus>(FDesign);
            props->PinNumber = static_cast<int16_t>(i + 1);
            const int ex = pin->EndX, ey = pin->EndY;
            int x = 0, y = 0;
            switch (rotation) {
            case 0: x = mirrored ? LX + W - ex : LX + ex, y = LY + ey; break;
            case 1: x = LX + ey, y = mirrored ? LY + ex : LY + W - ex; break;
            case 2: x = mirrored ? LX + ex : LX + W - ex, y = LY + H - ey; break;
            default: x = LX + H - ey, y = mirrored ? LY + W - ex : LY + ex; break;
            }
            props->LocationX = static_cast<int16_t>(x);
            props->LocationY = static_cast<int16_t>(y);
            if (HasNoErcAt(x, y)) props->PinNumber = static_cast<int16_t>(-props->PinNumber);
            r->PinProps.Add(props.release());
        }
        // The part goes out by its frame and its pins by their places in
        // the frame, each to the nearest unit: a pin's end can be a unit off
        // the end of a wire that meets it in the host. Such a wire end goes
        // out on the pin (WirePoint), so that the two still meet.
        for (const TLocation& end : PinEndsOf(component)) {
            const int rx = ToX(end.X), ry = ToY(end.Y);
            const TDboPinProps* nearest = nullptr;
            int distance = 3;
            for (int i = 0; i < r->PinProps.GetCount(); ++i) {
                const TDboPinProps* pin = r->PinProps.GetPinProps(i);
                const int dx = std::abs(pin->LocationX - rx), dy = std::abs(pin->LocationY - ry);
                if (dx <= 1 && dy <= 1 && dx + dy < distance) nearest = pin, distance = dx + dy;
            }
            if (nearest && distance > 0) {
                FPinPlaces[{end.X, end.Y}] = {nearest->LocationX, nearest->LocationY};
                FPinOwners[{end.X, end.Y}] = "pin " + std::to_string(nearest->PinNumber < 0 ? -nearest->PinNumber
                                                                                           : nearest->PinNumber) +
                                             " of " + DesignatorText(component);
            }
        }
    }
    return r.release();
}

TLocation TSCHSheetExporter::HostPlace(int32_t x, int32_t y) const {
    return {Clamped(int64_t{x} * 100000 + FLeft), Clamped((int64_t{FYOffset} - y) * 100000)};
}

TLocation TSCHSheetExporter::OnGrid(TLocation at) { return HostPlace(ToX(at.X), ToY(at.Y)); }

bool TSCHSheetExporter::MovedFar(TLocation at, TLocation written) {
    return std::llabs(int64_t{written.X} - at.X) > 50000 || std::llabs(int64_t{written.Y} - at.Y) > 50000;
}

// A place goes out cut down onto the grid: up to a whole grid from where it
// was. Those taken more than half a grid are named.
void TSCHSheetExporter::NoteMove(const AnsiString& what, TLocation at, TLocation written) {
    if (MovedFar(at, written))
        Note(what + " at " + Place(at) + ": written at " + Place(written) + ", on the 10mil grid of a Capture page");
}

std::pair<int32_t, int32_t> TSCHSheetExporter::WirePoint(TLocation at, bool bus) {
    const auto pin = FPinPlaces.find({at.X, at.Y});
    if (pin == FPinPlaces.end()) {
        // Named once for every wire or bus that ends or bends there.
        if (MovedFar(at, OnGrid(at)) && FPinPlacesNoted.insert({at.X, at.Y}).second)
            NoteMove(bus ? "Bus vertex" : "Wire vertex", at, OnGrid(at));
        return {ToX(at.X), ToY(at.Y)};
    }
    // A wire end taken further than half a unit from its own place to stay
    // on its pin is named once.
    const auto [x, y] = pin->second;
    const int64_t hostX = int64_t{x} * 100000 + FLeft, hostY = (int64_t{FYOffset} - y) * 100000;
    if ((std::llabs(hostX - at.X) > 50000 || std::llabs(hostY - at.Y) > 50000) && FPinPlacesNoted.insert({at.X, at.Y}).second)
        Note("Wire end at " + Place(at) + ": written at " + Place({Clamped(hostX), Clamped(hostY)}) + ", on the end of " +
             FPinOwners[{at.X, at.Y}] + " (the part's pins lie off the 10mil grid)");
    return pin->second;
}

TDboTitleBlock* TSCHSheetExporter::ExportTitleBlock(ISch_Component* component) {
    auto r = std::make_unique<TDboTitleBlock>(FDesign);
    WideString wref;
    TLocation at;
    OleCheck(component->GetState_LibReference(wref));
    OleCheck(component->GetState_Location(at));
    r->SetNameIdx(static_cast<int16_t>(FDesign->GetLib()->AddString(A(wref))));
    r->SymName = A(wref);
    r->LocationX = static_cast<int16_t>(ToX(at.X));
    r->LocationY = static_cast<int16_t>(ToY(at.Y));
    NoteMove("Title block " + A(wref), at, OnGrid(at));
    r->Height = 200;
    r->Width = 400;
    ExportParameters(*r, component, at);
    return r.release();
}

bool TSCHSheetExporter::HasNoErcAt(int x, int y) {
    if (!FNoErcTaken) {
        std::vector<TLocation> places;
        ForEach(eSchNoErc, [&](ISch_BasicContainer* o) {
            TLocation at;
            if (auto g = ComPtr<ISch_BasicContainer>(o).as<ISch_GraphicalObject>()) OleCheck(g->GetState_Location(at));
            places.push_back(at);
        });
        FNoErcIndex.Assign(std::move(places));
        FNoErcTaken = true;
    }
    return FNoErcIndex.Contains(TLocation{x * 100000 + FMargin, (FYOffset - y) * 100000});
}

// ---------------------------------------------------------------------------
// Sheet symbols

TDboHierarchicalBlock* TSCHSheetExporter::ExportSheetSymbol(ISch_SheetSymbol* symbol) {
    auto r = std::make_unique<TDboHierarchicalBlock>(FDesign);
    FBlockSymbols[r.get()] = symbol;
    TLocation at;
    int32_t xs = 0, ys = 0;
    OleCheck(symbol->GetState_Location(at));
    OleCheck(symbol->GetState_XSize(xs));
    OleCheck(symbol->GetState_YSize(ys));
    if (auto file = ComFetch<ISch_SheetFileName>([&](ISch_SheetFileName*& f) { return symbol->GetState_SheetFileName(f); })) {
        WideString text;
        bool hidden = false;
        OleCheck(file->GetState_Text(text));
        OleCheck(file->GetState_IsHidden(hidden));
        // The block names the page its sub-sheet becomes; a file name without
        // a folder lies beside this sheet.
        WideString own;
        OleCheck(FSheet->GetState_DocumentName(own));
        // A symbol may place several sheets, named one after another with
        // ";" between; a Capture block places one schematic: the first.
        AnsiString files = A(text);
        if (const size_t cut = files.find(';'); cut != AnsiString::npos) {
            Note("Sheet symbol at " + Place(at) + ": places the sheets " + files + "; written placing " +
                 files.substr(0, cut) + " alone (a Capture block places one schematic)");
            files.resize(cut);
        }
        const AnsiString name = ExtractFileName(files);
        const AnsiString folder = ExtractFilePath(files).empty() ? ExtractFilePath(A(own)) : ExtractFilePath(files);
        r->SetImplementation(FPageNames.GetDocumentName(folder, name));
        if (!hidden) AddTextProperty(*r, "Value", name, file.get(), at);
    }
    AnsiString symbolName;  // with a blank after it, when it has one
    if (auto name = ComFetch<ISch_SheetName>([&](ISch_SheetName*& n) { return symbol->GetState_SheetName(n); })) {
        WideString text;
        bool hidden = false;
        OleCheck(name->GetState_Text(text));
        OleCheck(name->GetState_IsHidden(hidden));
        r->SetName(A(text));
        if (!text.empty()) symbolName = A(text) + " ";
        if (!hidden) AddTextProperty(*r, "Reference", A(text), name.get(), at);
    }
    // Its parameters; those that only carry a placement's values along a
    // path leave it again when the hierarchy is written.
    ExportParameters(*r, symbol, at);
    // The block's corners go onto the grid as the wires that meet its
    // entries do, each rounded once: its size is what lies between them, so
    // that an entry on its right or bottom edge comes back where its wire
    // ends.
    const int32_t left = ToX(at.X), top = ToY(at.Y);
    r->LocationX = static_cast<int16_t>(left);
    r->LocationY = static_cast<int16_t>(top);
    r->Width = static_cast<int16_t>(ToX(Clamped(int64_t{at.X} + xs)) - left);
    r->Height = static_cast<int16_t>(ToY(Clamped(int64_t{at.Y} - ys)) - top);
    // One line names its size and its corner, whichever moves.
    const TLocation corner = OnGrid(at);
    if (std::llabs(int64_t{r->Width} * 100000 - xs) > 50000 || std::llabs(int64_t{r->Height} * 100000 - ys) > 50000)
        Note("Sheet symbol " + symbolName + "at " + Place(at) + ": " + FormatSheetCoord(FSheet.get(), xs) + " x " +
             FormatSheetCoord(FSheet.get(), ys) + " written as " +
             FormatSheetCoord(FSheet.get(), Clamped(int64_t{r->Width} * 100000)) + " x " +
             FormatSheetCoord(FSheet.get(), Clamped(int64_t{r->Height} * 100000)) +
             ", its edges on the 10mil grid where the wires that meet its entries end" +
             (MovedFar(at, corner) ? ", its corner at " + Place(corner) : AnsiString()));
    else
        NoteMove(symbolName.empty() ? AnsiString("Sheet symbol")
                                    : "Sheet symbol " + symbolName.substr(0, symbolName.size() - 1),
                 at, corner);
    ISch_Iterator* raw = nullptr;
    OleCheck(symbol->SchIterator_Create(raw));
    ComPtr<ISch_Iterator> it = ComPtr<ISch_Iterator>::attach(raw);
    std::vector<ComPtr<ISch_SheetEntry>> entries;
    try {
        OleCheck(it->AddObjectKindFilter(MkSet({eSchSheetEntry})));
        OleCheck(it->SetIteratorMode(eIterateFirstLevel));
        for (auto o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& x) { return it->FirstSchObject(x); }); o;
             o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& x) { return it->NextSchObject(x); }))
            if (auto e = o.as<ISch_SheetEntry>()) entries.push_back(e);
    } catch (...) {
        symbol->SchIterator_Destroy(it.get());
        throw;
    }
    symbol->SchIterator_Destroy(it.get());
    for (auto& entry : entries) {
        TDboPin* pin = ExportSheetEntry(entry.get(), at, xs, ys);
        r->Pins.Add(pin);
        std::unique_ptr<TDboPinProps> props;
        if (pin->ID == 26) props = std::make_unique<TDboPinPropsScalar>(FDesign);
        else props = std::make_unique<TDboPinPropsBus>(FDesign);
        props->PinNumber = static_cast<int16_t>(r->Pins.GetCount());
        // Where the entry meets its wire: on the block's edge by its side and
        // distance, which an entry always has (its own location may be unset).
        props->LocationX = static_cast<int16_t>(r->LocationX + pin->EndX);
        props->LocationY = static_cast<int16_t>(r->LocationY + pin->EndY);
        r->PinProps.Add(props.release());
    }
    r->SetColor(ObjectColor(symbol, eSchSheetSymbol));
    return r.release();
}

TDboPin* TSCHSheetExporter::ExportSheetEntry(ISch_SheetEntry* entry, TLocation at, int32_t width, int32_t height) {
    WideString name;
    int32_t side = 0, distance = 0, io = 0;
    OleCheck(entry->GetState_Name(name));
    OleCheck(entry->GetState_Side(side));
    OleCheck(entry->GetState_DistanceFromTop(distance));
    OleCheck(entry->GetState_IOType(io));
    std::unique_ptr<TDboPin> pin;
    if (A(name).find("..") != AnsiString::npos) pin = std::make_unique<TDboPinBus>(FDesign);
    else pin = std::make_unique<TDboPinScalar>(FDesign);
    pin->PinName = A(name);
    // Where it meets its wire, on the block's edge (host units), rounded
    // as that wire's end is; its offset from the block's rounded corner.
    int64_t x = at.X, y = at.Y;
    switch (side) {
    case 0: y -= distance; break;
    case 1: x += width, y -= distance; break;
    case 2: x += distance; break;
    default: x += distance, y -= height; break;
    }
    pin->OffsetX = pin->EndX = ToX(Clamped(x)) - ToX(at.X);
    pin->OffsetY = pin->EndY = ToY(Clamped(y)) - ToY(at.Y);
    // One that leaves its place on the block's edge (off the grid from the
    // block's corner) is named; one that moves with the block is not.
    const TLocation point{Clamped(x), Clamped(y)}, written = OnGrid(point), corner = OnGrid(at);
    if (int64_t{written.X} - point.X != int64_t{corner.X} - at.X || int64_t{written.Y} - point.Y != int64_t{corner.Y} - at.Y)
        NoteMove("Sheet entry " + pin->PinName, point, written);
    pin->SetAttribute20(true);
    pin->PinType = MapPortType(io);
    return pin.release();
}

// ---------------------------------------------------------------------------
// Nets

// The sheet's nets in the order of the first wire or bus each holds (the
// order a re-imported page gives them, whatever the order of the sheet's
// other objects); a net the host named after no label, power object, port
// or connector is named "N" and its number in that order, as the host names
// the nets of the re-imported page. Each member gets its net's alias id.
void TSCHSheetExporter::ExportNetAliases() {
    FNetOfMember.clear();
    FNetsTaken = true;
    ComPtr<IDocumentNets> nets = FProjectDocument.as<IDocumentNets>();
    if (!nets) return;
    std::unordered_map<void*, size_t> wireOrder;
    std::set<AnsiString> texts;
    for (int32_t kind : {eSchWire, eSchBus})
        ForEach(kind, [&](ISch_BasicContainer* o) {
            TSchObjectHandle handle = nullptr;
            OleCheck(o->ObjectReference(handle));
            wireOrder.emplace(handle, wireOrder.size());
        });
    for (int32_t kind : {eSchNetLabel, eSchPowerObject, eSchCrossSheetConnector})
        ForEach(kind, [&](ISch_BasicContainer* o) {
            if (auto g = ComPtr<ISch_BasicContainer>(o).as<ISch_GraphicalObject>()) {
                WideString text;
                OleCheck(g->GetState_Text(text));
                texts.insert(UpperCase(A(text)));
            }
        });
    ForEach(eSchPort, [&](ISch_BasicContainer* o) {
        if (auto port = ComPtr<ISch_BasicContainer>(o).as<ISch_Port>()) {
            WideString name;
            OleCheck(port->GetState_Name(name));
            texts.insert(UpperCase(A(name)));
        }
    });
    struct TNet {
        AnsiString Name;
        std::vector<void*> Members;
        size_t First;
    };
    std::vector<TNet> found;
    int32_t count = 0;
    OleCheck(nets->GetNetCount(count));
    for (int32_t i = 0; i < count; ++i) {
        TNet net;
        WideString name;
        OleCheck(nets->GetNetName(i, name));
        net.Name = A(name);
        net.First = std::numeric_limits<size_t>::max();
        int32_t members = 0;
        OleCheck(nets->GetNetMemberCount(i, members));
        for (int32_t m = 0; m < members; ++m) {
            void* member = nullptr;
            OleCheck(nets->GetNetMember(i, m, member));
            net.Members.push_back(member);
            if (auto w = wireOrder.find(member); w != wireOrder.end()) net.First = std::min(net.First, w->second);
        }
        found.push_back(std::move(net));
    }
    std::stable_sort(found.begin(), found.end(), [](const TNet& a, const TNet& b) { return a.First < b.First; });
    auto hostNamed = [&](const AnsiString& name) {
        return name.size() > 1 && name[0] == 'N' && !texts.count(UpperCase(name)) &&
               std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // The first alias of each name (letter case ignored, as a reader
    // matches them), kept in an index as the aliases are made: a sheet of
    // many nets is not searched again for each.
    struct TTextLess {
        bool operator()(const AnsiString& a, const AnsiString& b) const { return AnsiCompareText(a, b) < 0; }
    };
    std::map<AnsiString, int32_t, TTextLess> firstAlias;
    int unnamed = 0;
    for (TNet& net : found) {
        if (hostNamed(net.Name)) net.Name = "N" + std::to_string(++unnamed);
        TDboNetAlias* alias = FPage->NetAliases.AddNew();
        alias->Alias = net.Name;
        alias->NetID = FPage->NetAliases.GetCount();
        firstAlias.emplace(alias->Alias, alias->NetID);
    }
    // A member's first net names it; a name met twice takes its first alias.
    for (const TNet& net : found) {
        const int32_t id = firstAlias.at(net.Name);
        for (void* member : net.Members) FNetOfMember.emplace(member, id);
    }
}

int32_t TSCHSheetExporter::FindNetId(ISch_BasicContainer* object) {
    if (!object || !FNetsTaken) return -1;
    TSchObjectHandle handle = nullptr;
    OleCheck(object->ObjectReference(handle));
    auto found = FNetOfMember.find(handle);
    return found == FNetOfMember.end() ? -1 : found->second;
}
