/*
 * Proposes a host layer for each layer of an analysed design and implements the interface calls of
 * the mapping objects that hold the result. SetupDefaultLayerMapping walks the design in index
 * order and asks ProposedLayer for a host layer. It then adds that layer to a TUsedLayers set, so
 * a proposal depends on the layers that came before it. Changing the order of the walk can
 * therefore change the numbered layers that are handed out.
 */
#include "LayerMap_Allegro.h"

#include <set>

#include "AllegroFile.h"

AnsiString AllegroLayerTypeName(uint8_t type) {
    static const char* const names[] = {"Signal",      " Plane",    " SilkScreen", " SolderMask",
                                        " SolderPaste", " Assembly", " FilmMask",   " Drill",
                                        " Outline",    " Mechanical", " Unused"};
    return type <= 10 ? AnsiString(names[type]) : AnsiString();
}

// Hands out the pointer without counting a reference: AddRef and Release return the constant 1, so
// the pointer is good only while the owner keeps the mapping object.
HRESULT TAllegroLayerMapping::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // ILayerMapping is a base twice over, through TLayerMapping and through ISourceLayerMapping.
    // The cast must name one path; both ILayerMapping and IUnknown go through TLayerMapping, so
    // they yield the same address.
    if (iid == ISourceLayerMapping::IID) *out = static_cast<ISourceLayerMapping*>(this);
    else if (iid == ILayerMapping::IID || iid == IUnknown::IID)
        *out = static_cast<ILayerMapping*>(static_cast<TLayerMapping*>(this));
    else return E_NOINTERFACE;
    return S_OK;
}

HRESULT TAllegroLayerMapping::GetLayerIndex(int32_t& index) {
    index = LayerIndex;
    return S_OK;
}
HRESULT TAllegroLayerMapping::GetLayerType(uint8_t& type) {
    type = LayerType;
    return S_OK;
}
HRESULT TAllegroLayerMapping::SetLayerIndex(int32_t index) {
    LayerIndex = index;
    return S_OK;
}
HRESULT TAllegroLayerMapping::SetLayerType(uint8_t type) {
    LayerType = type;
    return S_OK;
}

namespace {

struct TUsedLayers {
    std::set<uint32_t> Layers;
    bool Holds(TV7_Layer layer) const { return Layers.count(layer.Value) != 0; }
    // The first of layerOf(1..count) not used yet; fallback when none.
    TV7_Layer FirstFree(TV7_Layer (*layerOf)(int64_t), int32_t count, TV7_Layer fallback) const {
        for (int32_t n = 1; n <= count; ++n)
            if (!Holds(layerOf(n))) return layerOf(n);
        return fallback;
    }
    // Once all 32 mechanical layers are taken, further layers share number 32.
    TV7_Layer FreeMechanical() const { return FirstFree(&MechanicalLayer, 32, MechanicalLayer(32)); }
};

TV7_Layer ProposedLayer(const TAllegroLayer& layer, const TUsedLayers& used) {
    const AnsiString& name = layer.Name;
    switch (layer.LayerType) {
        case cLayerSignal:
            // The fixed names are answered without looking at the used set, so two layers with the
            // same name get the same host layer. Other signal layers take the first free mid
            // layer: with 1 and 2 in use the answer is 3, and from the 31st on they share
            // MidLayer30.
            if (name == "TOP") return TopLayer;
            if (name == "BOTTOM") return BottomLayer;
            return used.FirstFree(&MidLayer, 30, MidLayer30);
        case cLayerPlane:
            // Unlike the other kinds, planes do not share a last layer: with all 16 internal
            // planes taken, the answer is NoLayer.
            return used.FirstFree(&InternalPlaneLayer, 16, NoLayer);
        case cLayerSolderMask:
            if (name == "SOLDERMASK_TOP" || name == "~TSM") return TopSolder;
            if (name == "SOLDERMASK_BOTTOM" || name == "~BSM") return BottomSolder;
            return used.FreeMechanical();
        case cLayerSolderPaste:
            if (name == "PASTEMASK_TOP" || name == "~TPM") return TopPaste;
            if (name == "PASTEMASK_BOTTOM" || name == "~BPM") return BottomPaste;
            return used.FreeMechanical();
        case cLayerSilkScreen:
            if (name == "SILKSCREEN_TOP") return TopOverlay;
            if (name == "SILKSCREEN_BOTTOM") return BottomOverlay;
            return used.FreeMechanical();
        case cLayerDrill:
            // The first drill layer gets DrillDrawing, the second DrillGuide, and later ones
            // mechanical layer 32 even when lower mechanical layers are free.
            if (!used.Holds(DrillDrawing)) return DrillDrawing;
            if (!used.Holds(DrillGuide)) return DrillGuide;
            return MechanicalLayer(32);
        default:
            if (IsNonImportedSubclass(name)) return NoLayer;
            return used.FreeMechanical();
    }
}

}  // namespace

void SetupDefaultLayerMapping(const TAllegroDesign& design, TAllegroLayerMap& map) {
    if (!design.HasLayers()) return;
    TUsedLayers used;
    for (int32_t i = 0; i < design.GetLayerCount(); ++i) {
        const TAllegroLayer& layer = design.GetLayer(i);
        const TV7_Layer host = ProposedLayer(layer, used);
        // The cast relies on the map making its entries through CreateMapping, which
        // TAllegroLayerMap overrides to build a TAllegroLayerMapping. The map is not cleared here,
        // so entries are added to what it already holds.
        auto* mapping = static_cast<TAllegroLayerMapping*>(map.AddMappingObject());
        mapping->Name = layer.Name;
        mapping->LayerIndex = i;
        mapping->LayerType = layer.LayerType;
        mapping->Layer = host;
        // Must happen before the next layer is looked at, or that layer could be offered the same
        // free layer again.
        used.Layers.insert(host.Value);
    }
}
