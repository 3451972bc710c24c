// Footprints: the obstacles a footprint draws become primitives of its
// component (outline tracks and arcs, regions, plane outlines and the
// placement outline), and free-via components become vias.
#include <algorithm>
#include <cmath>

#include "OrcadHost.h"
#include "OrcadImporterIntf.h"
#include "OrcadTranslator.h"
#include "PCB_Interfaces.h"
#include "RT_PCBCoordinates.h"
#include "RT_PcbBinding.h"
#include "RT_PcbGroups.h"
#include "RT_PcbPrimitives.h"
#include "ReportManager.h"

PcbHandle TOrcadTranslator::CreateOutlineTrack(const TRecordBody& o, int32_t a, int32_t b) {
    const TOrcadPoint pa = ObstaclePoint(o, a), pb = ObstaclePoint(o, b);
    return NewTrack(OrcadToCoord(pa.X), OrcadToCoord(pa.Y), OrcadToCoord(pb.X), OrcadToCoord(pb.Y),
                    ObstacleWidth(o, a, true), MapLayerOrKeepOut(U8(&o, 32)));
}

void TOrcadTranslator::CreateOutline(const TRecordBody& o, bool closed, std::vector<PcbHandle>& list) {
    const int32_t count = ObstaclePointCount(o);
    for (int32_t i = 1; i < count; ++i) {
        if (ObstaclePointIsArcCentre(o, i - 1)) continue;
        PcbHandle h = nullptr;
        if (!ObstaclePointIsArcCentre(o, i)) {
            h = CreateOutlineTrack(o, i - 1, i);
        } else if (i + 1 < count) {
            h = NewArc(ObstacleArc(o, i - 1, i, i + 1, false), ObstacleWidth(o, i, true), MapLayerOrKeepOut(U8(&o, 32)));
        } else if (Report) {
            Report->AddOutlineWarning("WARNING: An outline ends on an arc centre; that arc is not translated.");
        }
        if (h) list.push_back(h);
    }
    if (closed && count > 1) {
        const TOrcadPoint first = ObstaclePoint(o, 0), last = ObstaclePoint(o, count - 1);
        if ((first.X != last.X || first.Y != last.Y) && !ObstaclePointIsArcCentre(o, count - 1))
            if (PcbHandle h = CreateOutlineTrack(o, count - 1, 0)) list.push_back(h);
    }
}

namespace {

// The layer the host puts a primitive on when it turns a component over.
TV7_Layer TurnedOver(TV7_Layer layer) {
    switch (LayerToLegacy(layer)) {
        case 1: return BottomLayer;
        case 32: return TopLayer;
        case 33: return BottomOverlay;
        case 34: return TopOverlay;
        case 35: return BottomPaste;
        case 36: return TopPaste;
        case 37: return BottomSolder;
        case 38: return TopSolder;
        default: return layer;
    }
}

}  // namespace

void TOrcadTranslator::AddFootprintPrimitives(PcbHandle component, int32_t n, bool withNets, bool bottom) {
    if (!component) return;
    if (!obstacleOwnersRead_) {
        for (size_t i = 0; i < model_->Obstacles.size(); ++i)
            obstacleOwners_[I16(&model_->Obstacles[i]->Body, 40)].push_back(i);
        obstacleOwnersRead_ = true;
    }
    auto owned = obstacleOwners_.find(n);
    if (owned == obstacleOwners_.end()) return;
    for (size_t index : owned->second) {
        // On the bottom side the file's mirror layer holds the obstacle.
        TRecordBody mirrored;
        bool toMirror = false;
        if (bottom && U8(&model_->Obstacles[index]->Body, 32) != 0) {
            const uint8_t mirror = U8(model_->LayerAt(U8(&model_->Obstacles[index]->Body, 32)), 50);
            if (mirror != 0) {
                mirrored = model_->Obstacles[index]->Body;
                SetBodyField<uint8_t>(mirrored, 32, mirror);
                toMirror = true;
            }
        }
        const TRecordBody& o = toMirror ? mirrored : model_->Obstacles[index]->Body;
        const PcbHandle net = withNets ? ObstacleNet(o) : nullptr;
        std::vector<PcbHandle> made;
        // Primitives on signal layers join the obstacle's net.
        auto signalNet = [&](PcbHandle h) {
            TPCBObject p(h);
            p.Exchange(cPcbFetch);
            if (net && IsSignalLayer(p.Layer)) AddToNet(h, net);
        };
        switch (U8(&o, 33)) {
            case 0:
            case 7:
                CreateOutline(o, false, made);
                if (U8(&o, 33) == 0)
                    for (PcbHandle h : made) signalNet(h);
                break;
            case 1:
            case 17:
                if (PcbHandle region = CreateRegion(o, U8(&o, 33) == 17)) {
                    signalNet(region);
                    made.push_back(region);
                }
                break;
            case 18:
                if (IsInternalPlaneLayer(MapLayer(U8(&o, 32)))) {
                    if (net) {
                        TPcbNet host(net);
                        host.Exchange(cPcbFetch);
                        planeNets_.push_back(host.Name.str());
                    }
                    CreateOutline(o, true, made);
                } else if (PcbHandle region = CreateRegion(o, false)) {
                    signalNet(region);
                    made.push_back(region);
                }
                break;
            case 10: AddPlacementOutline(o, component, made); break;
            default: break;
        }
        // Unmapped primitives go to the top overlay; those on design layers
        // belong to the component (a bottom component turns them over with
        // it when it is placed).
        for (PcbHandle h : made) {
            TPCBObject p(h);
            p.Exchange(cPcbFetch);
            // The host turns the primitive over with the component: it is
            // put on the side that the turn brings to the mirror layer.
            if (toMirror && p.Layer != NoLayer && TurnedOver(p.Layer) != p.Layer) {
                if (ComPtr<IPCB_Primitive> intf = OrcadInterfaceOf<IPCB_Primitive>(h)) intf->SetLayer(TurnedOver(p.Layer));
                p.Exchange(cPcbFetch);
            }
            if (p.Layer == NoLayer) {
                if (ComPtr<IPCB_Primitive> intf = OrcadInterfaceOf<IPCB_Primitive>(h)) intf->SetLayer(TopOverlay);
                p.Exchange(cPcbFetch);
            }
            if (IsDesignLayer(p.Layer)) {
                if (Report) Report->AddImportEvent(4, h);
                Pcb_AddObjectToContainer(component, h);
            } else {
                Pcb_DestroyObject(h);
            }
        }
    }
}

// A height obstacle is the placement outline when the wizard asks for it:
// drawn on the wizard's layer with its line width.
void TOrcadTranslator::AddPlacementOutline(const TRecordBody& o, PcbHandle component, std::vector<PcbHandle>& made) {
    bool convert = false;
    if (!importerOptions_ || FAILED(importerOptions_->GetConvertPlacementOutline(convert)) || !convert) return;
    int32_t layerValue = 0, width = 0;
    importerOptions_->GetPlacementOutlineLayer(layerValue);
    importerOptions_->GetPlacementOutlineLineWidth(width);
    const size_t first = made.size();
    TRecordBody copy = o;
    // The outline builder takes the line width in Layout units.
    SetBodyField<int32_t>(copy, 24, CoordToOrcad(width));
    for (int32_t i = 0; i < ObstaclePointCount(copy); ++i) SetBodyField<uint16_t>(copy, 52 + 20 * size_t(i) + 10, 0);
    CreateOutline(copy, false, made);
    // The component is as high as its highest height outline.
    const TCoord height = OrcadToCoord(I32(&o, 24));
    TCoord was = 0;
    if (ComPtr<IPCB_Component> c = OrcadInterfaceOf<IPCB_Component>(component)) {
        c->GetHeight(was);
        c->SetHeight(std::max(was, height));
    } else if (ComPtr<IPCB_LibComponent> l = OrcadInterfaceOf<IPCB_LibComponent>(component)) {
        l->GetHeight(was);
        l->SetHeight(std::max(was, height));
    }
    const TV7_Layer target{static_cast<uint32_t>(layerValue)};
    for (size_t k = first; k < made.size(); ++k) {
        TPCBObject p(made[k]);
        p.Exchange(cPcbFetch);
        if (p.Layer == NoLayer || U8(&o, 32) == 0 || IsSignalLayer(p.Layer) || IsInternalPlaneLayer(p.Layer))
            if (ComPtr<IPCB_Primitive> intf = OrcadInterfaceOf<IPCB_Primitive>(made[k])) intf->SetLayer(target);
    }
}

void TOrcadTranslator::AddFreeVias(const TRecordBody& c) {
    const TRecordBody* footprint = model_->FootprintByNumber(I16(&c, 38));
    const int32_t pads = footprint ? I16(footprint, 8) : 0;
    for (int32_t b = 1; b <= pads; ++b) {
        CurrentPin = b;
        const size_t at = 32 + 20 * static_cast<size_t>(b);
        if (!FieldFits(*footprint, at, 16)) break;
        // The entry's place relative to the component, then the component's.
        const PcbHandle via =
            CreateViaFromPadEntry(I32(footprint, at + 4) + I32(&c, 24), I32(footprint, at + 8) + I32(&c, 28),
                              U16(footprint, at + 12));
        if (!via) continue;
        if (U8(&c, 36) & 0x30) {
            TPcbVia v(via);
            v.Exchange(cPcbFetch);
            v.Moveable = 0;
            v.Exchange(cPcbStore);
        }
        Pcb_AddObjectToContainer(boardHandle_, via);
        AddToNet(via, NetOfCurrentPin());
        if (Report) Report->AddImportEvent(11, via);
    }
}
