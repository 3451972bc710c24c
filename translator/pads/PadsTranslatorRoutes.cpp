// Routes: the routed corners of every connection as host tracks, arcs and
// vias, with the duplicate tests for tracks and vias.
#include <algorithm>
#include <cmath>

#include "PadsPadStacks.h"
#include "PadsParts.h"
#include "PadsTranslator.h"
#include "RT_Runtime.h"

namespace {

// Walks the corner list of each connection and turns neighbouring corners into host tracks, arcs,
// jumpers and vias. CreateRoutes keeps the previous corner while it reads the next one, so an
// object takes its layer and width from the corner where it starts. Coordinates, lengths and
// layers are converted from PADS to host values just before they are set on an object. Tracks with
// a board owner and vias pass through two key sets, placedTracks_ and placedVias_, and an object
// whose key is already there is destroyed instead of added. The hash and equality functors at the
// top define what counts as the same object.
constexpr double kPi = 3.14159265358979323846;

// Folds one value into a running hash; unsigned arithmetic wraps, so overflow is harmless. The
// result depends on the order of the calls, which is why the track hash sorts its ends first.
uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= h >> 31;
    return h * 0xbf58476d1ce4e5b9ULL;
}
// Packs two signed values into one 64-bit key without loss. The casts through uint32_t stop sign
// extension: with x = 1 and y = -1 the key is 0x00000001FFFFFFFF, where a directly widened -1
// would overwrite the x half.
uint64_t PointKey(int32_t x, int32_t y) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

}  // namespace

// Either way round: the ends in a fixed order.
size_t TPadsTranslator::TTrackKeyHash::operator()(const TTrackKey& k) const {
    // The equality test accepts reversed ends, so both directions must hash alike or the set would
    // miss a reversed copy. Taking the smaller and then the larger end key ensures that.
    const uint64_t a = PointKey(k.X1, k.Y1), b = PointKey(k.X2, k.Y2);
    uint64_t h = Mix(static_cast<uint32_t>(k.Width), k.Layer);
    h = Mix(h, std::min(a, b));
    return static_cast<size_t>(Mix(h, std::max(a, b)));
}

// A track from (0,0) to (100,0) equals one from (100,0) to (0,0) if layer and width agree. The net
// is not part of the key.
bool TPadsTranslator::TTrackKeyEqual::operator()(const TTrackKey& a, const TTrackKey& b) const {
    if (a.Layer != b.Layer || a.Width != b.Width) return false;
    const bool same = a.X1 == b.X1 && a.Y1 == b.Y1 && a.X2 == b.X2 && a.Y2 == b.Y2;
    const bool reversed = a.X1 == b.X2 && a.Y1 == b.Y2 && a.X2 == b.X1 && a.Y2 == b.Y1;
    return same || reversed;
}

// Hashes the same six fields that TViaKeyEqual compares; a field added to one must be added to the
// other. PointKey serves here just as a way to pack size and hole.
size_t TPadsTranslator::TViaKeyHash::operator()(const TViaKey& k) const {
    uint64_t h = Mix(PointKey(k.X, k.Y), PointKey(k.Size, k.Hole));
    return static_cast<size_t>(Mix(h, (static_cast<uint64_t>(k.Low) << 32) | k.High));
}

bool TPadsTranslator::TViaKeyEqual::operator()(const TViaKey& a, const TViaKey& b) const {
    return a.X == b.X && a.Y == b.Y && a.Size == b.Size && a.Hole == b.Hole && a.Low == b.Low && a.High == b.High;
}

void TPadsTranslator::CreateRoutes() {
    if (!Structure) return;
    TPADSPCBBoard* b = Structure->Board;
    for (int s = 0; s < b->Signals->Count(); ++s) {
        TPadsSignal* signal = b->GetSignal(s);
        if (!signal) continue;
        // Looked up once per signal and passed to its tracks and arcs; CreateVia does its own
        // lookup by the signal's name.
        const TPCBHandle net = FindNetByName(signal->Name);
        for (int c = 0; c < signal->ConnectionCount(); ++c) {
            const TPadsPinPairConnection* con = signal->GetConnection(c);
            // An empty connection must be skipped before GetSegment(0) reads its first corner.
            if (!con || con->SegmentCount() == 0) continue;
            const TPadsTrackOrArc* prev = con->GetSegment(0);
            bool arcPending = false, ccw = false;
            double cx = 0, cy = 0;
            for (int k = 1; k < con->SegmentCount(); ++k) {
                const TPadsTrackOrArc* cur = con->GetSegment(k);
                if (!cur || !prev) continue;
                // A CW or CCW record holds the centre of an arc, not a corner. Its data is kept
                // and prev stays at the arc's start, so corner A, centre C, corner B gives one arc
                // from A to B around C.
                if (cur->ArcDirection == "CW" || cur->ArcDirection == "CCW") {
                    cx = cur->X;
                    cy = cur->Y;
                    ccw = cur->ArcDirection == "CCW";
                    arcPending = true;
                    continue;
                }
                // A start corner on layer 0 draws no copper, but the via and jumper tests below
                // still run for the pair.
                if (prev->Layer != 0) {
                    if (arcPending)
                        AddRouteArc(net, *prev, *cur, cx, cy, ccw);
                    else
                        AddRouteTrack(net, *prev, *cur);
                    arcPending = false;
                }
                TPCBHandle via = nullptr;
                // A jumper at either corner rules out a via here. The jumper itself is made just
                // once, when the corner that names it is the start of the pair.
                if (!cur->Rare().JumperName.empty() || !prev->Rare().JumperName.empty()) {
                    if (!prev->Rare().JumperName.empty()) CreateJumperFromRoute(*prev, *cur);
                } else if (!cur->ViaName.empty() ||
                           (prev->Layer != cur->Layer && cur->Layer != Structure->MaxRoutingLayerLimit + 1 &&
                            prev->Layer != 0 && cur->Layer != 0 && Options->AddMissingVia)) {
                    // Reached for a corner that names a via or, with AddMissingVia set, for a
                    // layer change between two nonzero layers. The result is null if the
                    // definition is unknown or an equal via is already placed.
                    via = CreateVia(*signal, *cur);
                }
                // Teardrops and thermal rules apply to vias named in the file. An autoplaced via
                // has an empty ViaName and a duplicate returns null, so neither gets this far.
                if (!cur->ViaName.empty() && via) {
                    if (Options->GenerateTeardrops && (cur->Teardrop || cur->PadTeardrop)) TeardropPads.push_back(via);
                    const AnsiString viaName = cur->ViaName;
                    if (const TPadsVia* definition = b->FindVia(viaName)) {
                        // The option governs just the thermal rule. A via without the thermal flag
                        // gets its no-thermal rule whatever the option says, and a flagged one
                        // with the option off gets neither.
                        if (Options->GenerateRulesForThermals && cur->Thermal)
                            CreateViaThermalRule(*definition, viaName);
                        else if (!cur->Thermal)
                            CreateViaNoThermalRule(*definition, viaName);
                    }
                }
                if (!arcPending) prev = cur;
            }
        }
        // The corner pointers used above belong to these connections, so the release has to wait
        // until the signal's last connection is done.
        if (ReleaseRoutesAsPlaced) signal->ReleaseConnections();
        StepProgress(1);
    }
    if (ReleaseRoutesAsPlaced) {
        // The index of the rules' connections named what is gone.
        connectionIndex_.clear();
        // Clearing the flag makes the next ConnectionOfPair call build the index again instead of
        // searching the emptied map.
        connectionIndexBuilt_ = false;
    }
}

void TPadsTranslator::AddRouteTrack(TPCBHandle net, const TPadsTrackOrArc& start, const TPadsTrackOrArc& end) {
    AddTrack(ToBoardX(start.X), ToBoardY(start.Y), ToBoardX(end.X), ToBoardY(end.Y), boardHandle_, net,
             GetHostLayer(start.Layer), ToBoardLength(start.GetWidth()));
}

void TPadsTranslator::AddRouteArc(TPCBHandle net, const TPadsTrackOrArc& start, const TPadsTrackOrArc& end, double cx,
                                  double cy, bool counterClockwise) {
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Arc> arc = NewObject<IPCB_Arc>(eArcObject, handle);
    if (!arc) return;
    arc->SetLayer(GetHostLayer(start.Layer));
    arc->SetXCenter(ToBoardX(cx));
    arc->SetYCenter(ToBoardY(cy));
    // The radius is measured from the centre to the end corner in PADS units and converted once,
    // so the rounded host coordinates do not enter it.
    arc->SetRadius(ToBoardLength(GetDistance(cx, cy, end.X, end.Y)));
    arc->SetLineWidth(ToBoardLength(start.GetWidth()));
    if (ComPtr<IPCB_Net> n = InterfaceOfHandle<IPCB_Net>(net)) arc->SetNet(n.get());
    double a = GetDirectionAngle(cx, cy, start.X, start.Y), b = GetDirectionAngle(cx, cy, end.X, end.Y);
    // The angles are set as a counterclockwise sweep from start to end. A clockwise arc covers the
    // same curve with its ends exchanged: from 90 to 0 clockwise becomes start 0, end 90.
    if (!counterClockwise) SwapDoubles(a, b);
    arc->SetStartAngle(a);
    arc->SetEndAngle(b);
    if (!IsBoardValid() || FAILED(Board->AddPCBObject(arc.get()))) DestroyObject(arc.get());
}

// Gives the direction from the centre to a point in degrees, counted counterclockwise from the
// positive x axis. The absolute arctangent yields an angle of at most 90, and the signs of dx and
// dy choose the quadrant: (-1,1) gives 180 - 45 = 135, (-1,-1) gives 225 and (1,-1) gives 315.
double TPadsTranslator::GetDirectionAngle(double cx, double cy, double px, double py) {
    const double dx = px - cx, dy = py - cy;
    // Handled first because the slope below divides by dx. A point on the centre itself also ends
    // here and yields 270.
    if (dx == 0) return dy > 0 ? 90 : 270;
    const double t = std::fabs(std::atan(dy / dx)) * 180 / kPi;
    if (dx < 0) return dy >= 0 ? 180 - t : 180 + t;
    return dy < 0 ? 360 - t : t;
}

double TPadsTranslator::GetDistance(double x1, double y1, double x2, double y2) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

int32_t TPadsTranslator::GetViaPadSize(const TPad& entry) const {
    const int32_t a = ToBoardLength(entry.Width), b = ToBoardLength(entry.Length);
    // Shape class 2 is measured by its diagonal, other shapes by their longer side. Sides of 30
    // and 40 give 50 for class 2 and 40 otherwise.
    if (GetPadShapeClass(entry.Shape) == 2)
        return static_cast<int32_t>(std::nearbyint(std::sqrt(double(a) * a + double(b) * b)));
    return std::max(a, b);
}

TPCBHandle TPadsTranslator::CreateVia(const TPadsSignal& signal, const TPadsTrackOrArc& cur) {
    AnsiString name = cur.ViaName;
    const bool autoplaced = name.empty();
    // A corner without a via name chooses a default definition by its layer letter: M, B, or the
    // standard via for any other letter.
    if (autoplaced) name = cur.LayerLetter == "M" ? "MICROVIA" : cur.LayerLetter == "B" ? "BURIEDVIA" : "STANDARDVIA";
    const TPadsVia* definition = Structure->Board->FindVia(name);
    if (!definition) {
        LogMessage(autoplaced ? AnsiString("Can't find PADS  via with name: 'STANDARDVIA', for autoplacement option.")
                              : "Can't find PADS via with name: '" + name,
                   cPadsError);
        return nullptr;
    }
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Via> via = NewObject<IPCB_Via>(eViaObject, handle);
    if (!via) return nullptr;
    via->Init();
    // Mode 2 is the full stack among the modes chosen below. It is set before the sizes so that
    // layers can differ while the pads are copied; the final mode follows once they are known.
    via->SetMode(2);
    TCoord topSize = 0;
    for (int i = 0; i < definition->PadCount(); ++i) {
        const TPad* e = definition->GetPad(i);
        // One inner pad entry stands for the whole group of mid layers, while other entries map to
        // a single host layer.
        const TV7_Layer layer = e->Layer == cPadsPadLayerInner ? MidLayersGroup : PadLayerToHostLayer(*e);
        const bool usable = IsSignalLayer(layer) || IsLayerIndexEmpty(layer);
        if (!usable || !IsPlainPadShape(e->Shape)) continue;
        const int32_t size = GetViaPadSize(*e);
        via->SetSizeOnLayer(layer, size);
        if (IsTopLayer(layer)) topSize = size;
    }
    TCoord signalSize = 0;
    via->GetSizeOnLayer(SignalLayersGroup, signalSize);
    // If the pads left the signal layer group without a size, it takes the top pad's size, or 0 if
    // no usable top pad was found.
    if (signalSize == 0) via->SetSizeOnLayer(SignalLayersGroup, topSize);
    // Pad mode from the sizes over the copper layers: one size for all, one
    // inner size between other outer sizes, or a full stack.
    TCoord top = 0, bottom = 0, first = 0;
    via->GetSizeOnLayer(TopLayer, top);
    via->GetSizeOnLayer(BottomLayer, bottom);
    via->GetSizeOnLayer(MidLayersGroup, first);
    // The outer two layers are taken off and the result is held within 0 to 30. Four routing
    // layers give 2 inner layers to compare; two give none, and the loop below is skipped.
    const int32_t inner = std::min(30, std::max(0, Structure->Board->MaxRoutingLayer - 2));
    bool innerEqual = true, allEqual = top == bottom && first == top;
    for (int32_t n = 1; n <= inner; ++n) {
        TCoord s = 0;
        via->GetSizeOnLayer(MidLayer(n), s);
        if (s != first) innerEqual = false;
        if (s != top) allEqual = false;
    }
    via->SetSize(top);
    // Top and bottom of 60 with 60 inside give mode 0; with 50 on the mid group and each inner
    // layer they give mode 1; inner layers of 50 and 40 give mode 2.
    via->SetMode(allEqual ? 0 : innerEqual ? 1 : 2);
    via->SetHoleSize(ToBoardLength(definition->Drill));
    via->SetLowLayer(GetHostLayer(definition->GetStartLayer()));
    via->SetHighLayer(GetHostLayer(definition->GetEndLayer()));
    if (ComPtr<IPCB_Net> net = InterfaceOfHandle<IPCB_Net>(FindNetByName(signal.Name))) via->SetNet(net.get());
    const int32_t x = ToBoardX(cur.X), y = ToBoardY(cur.Y);
    via->SetX(x);
    via->SetY(y);
    // The key is read back from the via, so this test has to follow the size, hole, layer and
    // position calls above.
    if (ViaAlreadyPlaced(*via)) {
        DestroyObject(via.get());
        return nullptr;
    }
    const bool added = IsBoardValid() && SUCCEEDED(Board->AddPCBObject(via.get()));
    const AnsiString where =
        added && !LogsEvents() ? AnsiString() : "(" + CoordXToText(x) + "; " + CoordYToText(y) + ") .";
    if (added) {
        LogMessage(autoplaced ? "Missing via added to the board at location:    " + where
                              : "Via added to the board at loation:    " + where,
                   cPadsEvent);
        ApplyViaMask(handle, *definition);
    } else {
        LogMessage("Error importing via at location:    " + where, cPadsError);
    }
    return handle;
}

bool TPadsTranslator::ViaAlreadyPlaced(IPCB_Via& via) {
    TViaKey key{};
    TV7_Layer low, high;
    via.GetX(key.X);
    via.GetY(key.Y);
    via.GetSize(key.Size);
    via.GetHoleSize(key.Hole);
    via.GetLowLayer(low);
    via.GetHighLayer(high);
    key.Low = low.Value;
    key.High = high.Value;
    // The insert tests and records in one step: it reports false for an equal key, which means an
    // equal via has come before.
    return !placedVias_.insert(key).second;
}

void TPadsTranslator::AddTrack(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TPCBHandle owner, TPCBHandle net,
                               TV7_Layer layer, int32_t width) {
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Track> track = NewObject<IPCB_Track>(eTrackObject, handle);
    if (!track) return;
    track->SetX1(x1);
    track->SetY1(y1);
    track->SetX2(x2);
    track->SetY2(y2);
    track->SetLayer(layer);
    track->SetWidth(width);
    if (ComPtr<IPCB_Net> n = InterfaceOfHandle<IPCB_Net>(net)) track->SetNet(n.get());
    // Tracks of a component not yet placed are no copies of board tracks.
    if (IsNoLayer(layer) || (OnBoard(owner) && IsDuplicateTrack(*track))) {
        DestroyObject(track.get());
        return;
    }
    if (!AddPrimitiveToParent(owner, track.get())) {
        DestroyObject(track.get());
        ShowErrorMessage("Error adding track to board");
    }
}

bool TPadsTranslator::IsDuplicateTrack(IPCB_Track& track) {
    TTrackKey key{};
    TV7_Layer layer;
    track.GetX1(key.X1);
    track.GetY1(key.Y1);
    track.GetX2(key.X2);
    track.GetY2(key.Y2);
    track.GetWidth(key.Width);
    track.GetLayer(layer);
    key.Layer = layer.Value;
    // No two placed tracks are equal, so a copy matches one track at most:
    // the log names its ends as that track has them.
    const auto [it, added] = placedTracks_.insert(key);
    if (added) return false;
    const TTrackKey& o = *it;
    if (LogsEvents())
        LogMessage("Duplicate track object found, second instance will be removed. Track position: (" +
                       CoordXToText(o.X1) + "; " + CoordYToText(o.Y1) + ") to " + CoordXToText(o.X2) + "; " +
                       CoordYToText(o.Y2) + ") .",
                   cPadsEvent);
    return true;
}
