// Connections: the routed segments of every connection record become host
// tracks and arcs in the connection's net, with a via (or a free pad on a
// plane net) where a vertex carries a padstack. A segment that another
// connection already laid down is made once; an arc, via or pad already on
// the board is not made again.
#include <algorithm>
#include <cmath>

#include "OrcadHost.h"
#include "OrcadTranslator.h"
#include "PCB_Interfaces.h"
#include "RT_PCBCoordinates.h"
#include "RT_PcbBinding.h"
#include "RT_PcbPrimitives.h"
#include "ReportManager.h"

namespace {

constexpr size_t cFirstVertex = 36, cVertexSize = 20;

size_t VertexAt(int32_t i) { return cFirstVertex + cVertexSize * size_t(i); }

struct TVertex {
    int32_t X, Y, Width;
    uint8_t Padstack, Layer;
    bool ArcCentre;
};

}  // namespace

// The vertices the body holds whole, however many the count claims.
int32_t ConnectionVertexCount(const TRecordBody& c) {
    const int32_t claimed = std::max<int32_t>(0, I16(&c, 34));
    const size_t held = c.size() > cFirstVertex ? (c.size() - cFirstVertex) / cVertexSize : 0;
    return static_cast<int32_t>(std::min<size_t>(size_t(claimed), held));
}

namespace {

TVertex Vertex(const TRecordBody& c, int32_t i) {
    const size_t at = VertexAt(i);
    return {I32(&c, at), I32(&c, at + 4), I32(&c, at + 8), U8(&c, at + 12), U8(&c, at + 13), I16(&c, at + 14) == 4};
}

bool IsArcCentre(const TRecordBody& c, int32_t i) {
    return i >= 0 && i < ConnectionVertexCount(c) && Vertex(c, i).ArcCentre;
}

}  // namespace

bool TOrcadTranslator::TranslateConnections() {
    if (Report) Report->StartImportSection(16);
    const TRecordBody* g = model_->GlobalRecord();
    TTrackTree tree(I32(g, 164) - I32(g, 156), I32(g, 168) - I32(g, 160));
    ReadExistingObjects();
    for (const auto& record : model_->Connections) TranslateConnection(record->Body, tree);
    existing_.clear();
    return true;
}

TV7_Layer TOrcadTranslator::ConnectionLayer(const TRecordBody& c, int32_t i) const {
    const uint8_t before = Vertex(c, i - 1).Layer;
    return MapLayer(before ? before : Vertex(c, i).Layer);
}

PcbHandle TOrcadTranslator::CreateConnectionTrack(const TRecordBody& c, int32_t i) {
    const TV7_Layer layer = ConnectionLayer(c, i);
    if (layer == NoLayer) return nullptr;
    const TVertex a = Vertex(c, i - 1), b = Vertex(c, i);
    return NewTrack(OrcadToCoord(ShiftX(a.X)), OrcadToCoord(ShiftY(a.Y)), OrcadToCoord(ShiftX(b.X)),
                    OrcadToCoord(ShiftY(b.Y)), a.Width ? OrcadToCoord(a.Width) : MilsToCoordRounded(10), layer);
}

bool TOrcadTranslator::ArcRunsForward(const TRecordBody& c, int32_t i) const {
    const int32_t count = ConnectionVertexCount(c);
    const TVertex s = Vertex(c, i - 1), e = Vertex(c, i + 1);
    // A neighbour the record does not hold gives the default slope of 1.
    double r = 1.0;
    auto slope = [](double num, double den, double equal) { return den == 0 ? equal : std::fabs(num) / std::fabs(den); };
    if (i <= 1) {
        if (i + 2 < count) {
            const TVertex f = Vertex(c, i + 2);
            r = slope(f.Y - double(e.Y), f.X - double(e.X), 1.0);
        }
    } else if (IsArcCentre(c, i - 2)) {
        r = 0;
        if (i > 3) {
            const TVertex v3 = Vertex(c, i - 3), v4 = Vertex(c, i - 4);
            if (v3.Y != v4.Y) r = std::fabs(double(v3.X) - v4.X) / std::fabs(double(v3.Y) - v4.Y);
        } else if (i + 2 < count) {
            const TVertex f = Vertex(c, i + 2);
            if (f.Y != e.Y) r = std::fabs(double(f.X) - e.X) / std::fabs(double(f.Y) - e.Y);
        }
    } else {
        const TVertex v2 = Vertex(c, i - 2);
        r = slope(v2.Y - double(s.Y), v2.X - double(s.X), 1.0);
    }
    if (e.Y >= s.Y && e.X >= s.X) return r <= 0.5;
    if (e.Y < s.Y) return (r > 0.5) != (e.X < s.X);
    return r > 0.5;
}

PcbHandle TOrcadTranslator::CreateConnectionArc(const TRecordBody& c, int32_t i) {
    const TV7_Layer layer = ConnectionLayer(c, i);
    if (layer == NoLayer) return nullptr;
    // The arc ends on the vertex after its centre.
    if (i + 1 >= ConnectionVertexCount(c)) {
        if (Report) Report->AddOutlineWarning("WARNING: A connection ends on an arc centre; that arc is not translated.");
        return nullptr;
    }
    const TVertex a = Vertex(c, i - 1), centre = Vertex(c, i), b = Vertex(c, i + 1);
    TOrcadArc arc;
    arc.X = OrcadToCoord(ShiftX(centre.X));
    arc.Y = OrcadToCoord(ShiftY(centre.Y));
    const double dx = double(OrcadToCoord(ShiftX(a.X))) - arc.X, dy = double(OrcadToCoord(ShiftY(a.Y))) - arc.Y;
    arc.Radius = static_cast<int32_t>(std::lround(std::sqrt(dx * dx + dy * dy)));
    const double from = OrcadAngle(centre.X, centre.Y, a.X, a.Y), to = OrcadAngle(centre.X, centre.Y, b.X, b.Y);
    const bool forward = ArcRunsForward(c, i);
    arc.Start = forward ? from : to;
    arc.End = forward ? to : from;
    return NewArc(arc, centre.Width ? OrcadToCoord(centre.Width) : MilsToCoordRounded(10), layer);
}

bool TOrcadTranslator::IsPlaneNetConnection(const TRecordBody& c) const {
    const int32_t number = I16(&c, 28);
    if (number == 0) return false;
    const TRecordBody* net = model_->NetByNumber(number);
    if (!net) return false;
    if (U8(net, 41) & 0x10) return true;
    // The plane list holds the internal planes' nets (layer step) and those
    // of split planes and plane outlines.
    const AnsiString name = model_->NameAt(I32(net, 0));
    return std::find(planeNets_.begin(), planeNets_.end(), name) != planeNets_.end();
}

int32_t TOrcadTranslator::PadSizeOnLayer(const TRecordBody* padstack, int32_t orcadLayer) const {
    const TPadStackEntry e = PadStackEntry(padstack, orcadLayer);
    const int32_t x = OrcadToCoord(e.Width()), y = OrcadToCoord(e.Height());
    if (e.Shape == 2 || e.Shape == 4)
        return static_cast<int32_t>(std::lround(std::sqrt(double(x) * x + double(y) * y)));
    return e.Shape ? std::max(x, y) : 0;
}

// The via's mode from its sizes over the board's copper: one size for all
// (0), one size for the middle layers (1), else a full stack (2).
void TOrcadTranslator::SetViaModeFromSizes(IPCB_Via* via) const {
    std::vector<TCoord> middle;
    TCoord top = 0, bottom = 0;
    via->GetSizeOnLayer(TopLayer, top);
    via->GetSizeOnLayer(BottomLayer, bottom);
    for (int32_t i = 1; i <= 30; ++i) {
        const TV7_Layer layer = MapLayer(i);
        if (!IsMidLayer(layer)) continue;
        TCoord size = 0;
        via->GetSizeOnLayer(layer, size);
        middle.push_back(size);
    }
    const bool middleEqual = std::adjacent_find(middle.begin(), middle.end(), std::not_equal_to<>()) == middle.end();
    const TCoord mid = middle.empty() ? top : middle.front();
    if (middleEqual && top == bottom && top == mid) {
        via->SetMode(0);
        via->SetSize(top);
    } else {
        via->SetMode(middleEqual ? 1 : 2);
    }
}

PcbHandle TOrcadTranslator::CreateViaAtVertex(int32_t x, int32_t y, int32_t padstackIndex) {
    const TRecordBody* padstack = model_->PadstackByNumber(padstackIndex);
    if (!padstack) return nullptr;
    const PcbHandle handle = Pcb_CreateObject(eViaObject);
    ComPtr<IPCB_Via> via = OrcadInterfaceOf<IPCB_Via>(handle);
    if (!via) return handle;
    via->SetMode(2);
    TCoord m = -1, top = 0;
    for (int32_t i = 1; i <= 30; ++i) {
        const TV7_Layer layer = MapLayer(i);
        if (!IsSignalLayer(layer)) continue;
        const int32_t size = PadSizeOnLayer(padstack, i);
        via->SetSizeOnLayer(layer, size);
        if (IsTopLayer(layer)) top = size;
        if (m < 0 && IsMidLayer(layer)) m = size;
    }
    via->SetHoleSize(OrcadToCoord(EntryOnLayer(padstack, DrillGuide).Width()));
    via->SetSizeOnLayer(MidLayersGroup, m < 0 ? top : m);
    SetViaModeFromSizes(via.get());
    via->SetX(OrcadToCoord(ShiftX(x)));
    via->SetY(OrcadToCoord(ShiftY(y)));
    return handle;
}

PcbHandle TOrcadTranslator::CreateViaFromPadEntry(int32_t x, int32_t y, int32_t padstackIndex) {
    const TRecordBody* padstack = model_->PadstackByNumber(padstackIndex);
    if (!padstack) return nullptr;
    const PcbHandle handle = Pcb_CreateObject(eViaObject);
    ComPtr<IPCB_Via> via = OrcadInterfaceOf<IPCB_Via>(handle);
    if (!via) return handle;
    via->SetX(OrcadToCoord(ShiftX(x)));
    via->SetY(OrcadToCoord(ShiftY(y)));
    // The copper layers the padstack has a pad on, and the via's sizes there.
    via->SetMode(1);
    via->SetSizeOnLayer(MidLayer1, 1);
    via->SetMode(2);
    std::vector<bool> onLayer(33, false);
    TCoord m = -1, top = 0;
    const int32_t layers = I16(model_->GlobalRecord(), 128);
    for (int32_t k = 1; k <= layers; ++k) {
        if (PadStackEntry(padstack, k).Shape == 0) continue;
        const TV7_Layer layer = MapLayer(k);
        if (!IsSignalLayer(layer)) continue;
        const int32_t size = PadSizeOnLayer(padstack, k);
        via->SetSizeOnLayer(layer, size);
        onLayer[LayerToLegacy(layer)] = true;
        if (IsTopLayer(layer)) top = size;
        if (m < 0 && IsMidLayer(layer)) m = size;
    }
    via->SetSizeOnLayer(MidLayersGroup, m < 0 ? top : m);
    SetViaModeFromSizes(via.get());
    via->SetHoleSize(OrcadLayerOf(DrillGuide) > 0 ? OrcadToCoord(EntryOnLayer(padstack, DrillGuide).Width()) : 0);
    if (Options.ImportSolderMaskRules) {
        // As for pads: the host's expansion is the margin on each side.
        const int32_t e = MaskExpansion(padstack) / 2;
        if (e > 0) {
            TPCBViaCache cache;
            via->GetViaCache(cache);
            cache.SolderMaskExpansion = e;
            cache.SolderMaskExpansionMode = 2;
            via->SetViaCache(cache);
        }
    }
    // The span: from the first layer with a pad, from the top, to the last.
    TV7_Layer low = TopLayer, high = BottomLayer;
    for (uint8_t l = 1; l <= 32; ++l)
        if (onLayer[l]) {
            low = LegacyLayerToLayer(l);
            break;
        }
    for (uint8_t l = 32; l >= 1; --l)
        if (onLayer[l]) {
            high = LegacyLayerToLayer(l);
            break;
        }
    via->SetLowLayer(low);
    via->SetHighLayer(high);
    return handle;
}

PcbHandle TOrcadTranslator::CreateFreePad(int32_t x, int32_t y, int32_t padstackIndex) {
    return BuildPad(model_->PadstackByNumber(padstackIndex), OrcadToCoord(ShiftX(x)), OrcadToCoord(ShiftY(y)),
                    nullptr, true);
}

// Arcs, vias and pads already on the board, by what makes two of them the
// same: an arc by centre, angles, layer and width; a via by place and size;
// a pad by place and hole. Read from the board once per connection step and
// kept up to date as the step adds, so that each look-up is immediate
// (asking the host's spatial iterator for every new object grows with the
// square of the board).
std::string TOrcadTranslator::ObjectKey(PcbHandle handle, uint8_t kind) const {
    switch (kind) {
        case eArcObject: {
            TPcbArc arc(handle);
            arc.Exchange(cPcbFetch);
            return "A " + std::to_string(arc.X) + " " + std::to_string(arc.Y) + " " + std::to_string(arc.StartAngle) +
                   " " + std::to_string(arc.EndAngle) + " " + std::to_string(arc.Layer.Value) + " " +
                   std::to_string(arc.LineWidth);
        }
        case eViaObject: {
            TPcbVia via(handle);
            via.Exchange(cPcbFetch);
            return "V " + std::to_string(via.X) + " " + std::to_string(via.Y) + " " + std::to_string(via.Size);
        }
        default: {
            TPcbPad pad(handle);
            pad.Exchange(cPcbFetch);
            return "P " + std::to_string(pad.X) + " " + std::to_string(pad.Y) + " " + std::to_string(pad.HoleSize);
        }
    }
}

void TOrcadTranslator::ReadExistingObjects() {
    existing_.clear();
    for (uint8_t kind : {eArcObject, eViaObject, ePadObject})
        ForEachBoardObject(boardHandle_, kind, [&](PcbHandle h) {
            existing_.insert(ObjectKey(h, kind));
            return true;
        });
}

bool TOrcadTranslator::ExistsOnBoard(PcbHandle handle, uint8_t kind) { return !existing_.insert(ObjectKey(handle, kind)).second; }

bool TOrcadTranslator::ArcExists(PcbHandle handle) { return ExistsOnBoard(handle, eArcObject); }
bool TOrcadTranslator::ViaExists(PcbHandle handle) { return ExistsOnBoard(handle, eViaObject); }
bool TOrcadTranslator::PadExists(PcbHandle handle) { return ExistsOnBoard(handle, ePadObject); }

void TOrcadTranslator::TranslateConnection(const TRecordBody& c, TTrackTree& tree) {
    const int32_t number = I16(&c, 28);
    const PcbHandle net = number >= 1 ? NetHandle(number) : nullptr;
    const int32_t count = ConnectionVertexCount(c);
    for (int32_t i = count - 1; i >= 1; --i) {
        const TVertex a = Vertex(c, i - 1), b = Vertex(c, i);
        if (b.ArcCentre && !a.ArcCentre) {
            if (PcbHandle arc = CreateConnectionArc(c, i)) {
                if (ArcExists(arc)) {
                    Pcb_DestroyObject(arc);
                } else {
                    if (Report) Report->AddImportEvent(9, arc);
                    Pcb_AddObjectToContainer(boardHandle_, arc);
                    AddToNet(arc, net);
                }
            }
        } else if (!a.ArcCentre && a.Layer != 0) {
            if (tree.InsertKeys(std::min(a.X, b.X), std::max(a.X, b.X), std::min(a.Y, b.Y), std::max(a.Y, b.Y), b.Width,
                                a.Layer))
                if (PcbHandle track = CreateConnectionTrack(c, i)) {
                    if (Report) Report->AddImportEvent(10, track);
                    Pcb_AddObjectToContainer(boardHandle_, track);
                    // A routed segment keeps its net.
                    AddToNet(track, net);
                }
        }
        // A padstack on the vertex, and on the first vertex while at the
        // first segment.
        for (const TVertex* v : {&b, i == 1 ? &a : nullptr}) {
            if (!v || v->Padstack == 0) continue;
            const bool plane = IsPlaneNetConnection(c);
            const PcbHandle h = plane ? CreateFreePad(v->X, v->Y, v->Padstack) : CreateViaAtVertex(v->X, v->Y, v->Padstack);
            if (!h) continue;
            if (plane ? PadExists(h) : ViaExists(h)) {
                Pcb_DestroyObject(h);
                continue;
            }
            if (Report) Report->AddImportEvent(plane ? 6 : 11, h);
            Pcb_AddObjectToContainer(boardHandle_, h);
            AddToNet(h, net);
        }
    }
}
