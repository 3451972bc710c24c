// Connections: the routed segments of every connection record become host
// tracks in the connection's net; a segment that another connection already
// laid down is made once.
#include <algorithm>

#include "OrcadHost.h"
#include "OrcadTranslator.h"
#include "RT_PCBCoordinates.h"
#include "RT_PcbBinding.h"
#include "RT_PcbPrimitives.h"
#include "ReportManager.h"

namespace {

constexpr size_t cFirstVertex = 36, cVertexSize = 20;

// The vertices the body holds whole, however many the count claims.
int32_t VertexCount(const TRecordBody& c) {
    const int32_t claimed = std::max<int32_t>(0, I16(&c, 34));
    const size_t held = c.size() > cFirstVertex ? (c.size() - cFirstVertex) / cVertexSize : 0;
    return static_cast<int32_t>(std::min<size_t>(size_t(claimed), held));
}

size_t VertexAt(int32_t i) { return cFirstVertex + cVertexSize * size_t(i); }
bool IsArcCentre(const TRecordBody& c, int32_t i) { return I16(&c, VertexAt(i) + 14) == 4; }

}  // namespace

bool TOrcadTranslator::TranslateConnections() {
    if (Report) Report->StartImportSection(16);
    const TRecordBody* g = model_->GlobalRecord();
    TTrackTree tree(I32(g, 164) - I32(g, 156), I32(g, 168) - I32(g, 160));
    for (const auto& record : model_->Connections) TranslateConnection(record->Body, tree);
    return true;
}

void TOrcadTranslator::TranslateConnection(const TRecordBody& c, TTrackTree& tree) {
    const int32_t number = I16(&c, 28);
    const PcbHandle net = number >= 1 ? NetHandle(number) : nullptr;
    const int32_t count = VertexCount(c);
    for (int32_t i = count - 1; i >= 1; --i) {
        // Arcs are not drawn yet: a segment that ends or starts on an arc
        // centre makes no track.
        if (IsArcCentre(c, i) || IsArcCentre(c, i - 1)) continue;
        const size_t a = VertexAt(i - 1), b = VertexAt(i);
        if (U8(&c, a + 13) == 0) continue;
        const int32_t x1 = I32(&c, a), y1 = I32(&c, a + 4), x2 = I32(&c, b), y2 = I32(&c, b + 4);
        if (!tree.InsertKeys(std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2),
                             I32(&c, b + 8), U8(&c, a + 13)))
            continue;
        const TV7_Layer layer = MapLayer(U8(&c, a + 13));
        if (layer == NoLayer) continue;
        TPcbTrack track(Pcb_CreateObject(eTrackObject));
        if (!track.Handle) continue;
        track.Exchange(cPcbFetch);
        track.X = OrcadToCoord(ShiftX(x1));
        track.Y = OrcadToCoord(ShiftY(y1));
        track.X2 = OrcadToCoord(ShiftX(x2));
        track.Y2 = OrcadToCoord(ShiftY(y2));
        const int32_t width = I32(&c, a + 8);
        track.Width = width ? OrcadToCoord(width) : MilsToCoordRounded(10);
        track.Layer = layer;
        track.Exchange(cPcbStore);
        if (Report) Report->AddImportEvent(10, track.Handle);
        Pcb_AddObjectToContainer(boardHandle_, track.Handle);
        // A routed segment keeps its net.
        if (net) {
            track.Exchange(cPcbFetch);
            track.Net = net;
            track.Exchange(cPcbStore);
            Pcb_AddObjectToContainer(net, track.Handle);
        }
    }
}
