// The finishing pass of the model: a layer object with a kind and a host
// layer for the stack-up layers and for every further subclass.
#include <set>

#include "AllegroFile.h"

// The order counts: when CompleteLayers builds its own list, mechanical layers are handed out in
// this sequence. If the stack-up has none of these names, ASSEMBLY_TOP gets number 1,
// ASSEMBLY_BOTTOM 2 and OUTLINE 3, as the silkscreen, mask and paste names between them have fixed
// layers. Moving a name shifts the proposals after it.
const char* const StandardSubclassNames[47] = {
    "ASSEMBLY_TOP", "ASSEMBLY_BOTTOM", "SILKSCREEN_TOP", "SILKSCREEN_BOTTOM", "SOLDERMASK_TOP", "SOLDERMASK_BOTTOM",
    "PASTEMASK_TOP", "PASTEMASK_BOTTOM", "OUTLINE", "PLATING_BAR", "ASSEMBLY_NOTES", "TOOLING_CORNERS", "DIMENSION",
    "PLACE_GRID_TOP", "PLACE_GRID_BOTTOM", "TOP_ROOM", "BOTTOM_ROOM", "BOTH_ROOMS", "SWITCH_AREA_TOP",
    "SWITCH_AREA_BOTTOM", "ASSEMBLY_DETAIL", "OFF_GRID_AREA", "CONSTRAINT_AREA", "WB_GUIDE_LINE", "DISPLAY_TOP",
    "DISPLAY_BOTTOM", "TITLE_BLOCK", "TITLE_DATA", "REVISION_BLOCK", "REVISION_DATA", "PHOTOPLOT_OUTLINE",
    "NO_GLOSS_ALL", "NO_GLOSS_TOP", "NO_GLOSS_BOTTOM", "NO_GLOSS_INTERNAL", "NCDRILL_LEGEND", "NCDRILL_FIGURE",
    "PROBE_TOP", "PROBE_BOTTOM", "AUTOSILK_TOP", "AUTOSILK_BOTTOM", "NO_PROBE_TOP", "NO_PROBE_BOTTOM", "PIN_NUMBER",
    "PAD_STACK_NAME", "BODY_CENTER", "MODULES"};

// These get a layer object but no host layer. The first 25 are also standard names; the
// temperature and isocontour names get a layer only when the design or the caller's list brings
// them.
const char* const NonImportedSubclassNames[31] = {
    "NO_GLOSS_ALL", "NO_GLOSS_TOP", "NO_GLOSS_BOTTOM", "NO_GLOSS_INTERNAL", "SWITCH_AREA_TOP", "SWITCH_AREA_BOTTOM",
    "OFF_GRID_AREA", "CONSTRAINT_AREA", "PLACE_GRID_TOP", "PLACE_GRID_BOTTOM", "PROBE_TOP", "PROBE_BOTTOM",
    "PAD_STACK_NAME", "MODULES", "PLATING_BAR", "WB_GUIDE_LINE", "BOTH_ROOMS", "BOTTOM_ROOM", "TOP_ROOM",
    "DISPLAY_BOTTOM", "DISPLAY_TOP", "BODY_CENTER", "NO_PROBE_TOP", "NO_PROBE_BOTTOM", "PHOTOPLOT_OUTLINE",
    "PCB_TEMPERATURE", "HIGH_ISOCONTOUR", "MEDIUM3_ISOCONTOUR", "MEDIUM2_ISOCONTOUR", "MEDIUM1_ISOCONTOUR",
    "LOW_ISOCONTOUR"};

bool IsNonImportedSubclass(const AnsiString& name) {
    for (const char* n : NonImportedSubclassNames)
        if (SameText(name, n)) return true;
    return false;
}

namespace {

// The first layer of a numbered kind that used does not hold, added to it;
// none free gives the last of the kind, not added.
TV7_Layer FirstFree(std::set<uint32_t>& used, TV7_Layer (*layerOf)(int64_t), int32_t count) {
    // Numbers start at 1, and the insert both tests and reserves. With 32 mechanical layers taken,
    // the 33rd subclass gets number 32 again and shares it.
    for (int32_t n = 1; n <= count; ++n) {
        const TV7_Layer layer = layerOf(n);
        if (used.insert(layer.Value).second) return layer;
    }
    return layerOf(count);
}

// Ignores case and keeps the first spelling and the order of arrival, which later decides the
// mechanical numbers.
void AddOnce(std::vector<AnsiString>& names, const AnsiString& name) {
    for (const AnsiString& n : names)
        if (SameText(n, name)) return;
    names.push_back(name);
}

}  // namespace

// Expects a view that holds just the stack-up, and is to run once: the first loop sets every layer
// that is not top, bottom, signal or plane to NoLayer, so a second run would wipe the host layers
// given to the subclasses.
void TAllegroDesign::CompleteLayers(const std::vector<AnsiString>* names) {
    // One set for each numbered kind, so the kinds count independently. In a stack of TOP, a
    // plane, a signal layer and BOTTOM, the plane and the signal layer each get number 1 of their
    // kind.
    std::set<uint32_t> usedMid, usedPlanes, usedMechanical;
    std::vector<AnsiString> list;
    for (int32_t i = 0; i < LayerStackupView.GetLayerCount(); ++i) {
        TAllegroLayer& layer = LayerStackupView.GetLayer(i);
        if (SameText(layer.Name, "TOP")) layer.HostLayer = TopLayer;
        else if (SameText(layer.Name, "BOTTOM")) layer.HostLayer = BottomLayer;
        else if (layer.LayerType == cLayerSignal) layer.HostLayer = FirstFree(usedMid, &MidLayer, 30);
        else if (layer.LayerType == cLayerPlane) layer.HostLayer = FirstFree(usedPlanes, &InternalPlaneLayer, 16);
        else layer.HostLayer = NoLayer;
        // Listed so that AddOnce passes over a stack-up name met again in the geometry; the last
        // loop then skips it, as its layer exists.
        list.push_back(layer.Name);
    }
    for (const char* name : StandardSubclassNames) list.push_back(name);

    // The caller's names replace the whole list, standard names included, and the design is not
    // searched.
    if (names) {
        list = *names;
    } else {
        // Gathers subclasses from everything that can carry one: figures, vias, and the figures,
        // pin pads and attributes of the symbol definitions. One missed here would have no layer
        // object to be mapped by.
        std::vector<AnsiString> subclasses;
        for (int32_t i = 0; i < GeometryView.GetFigureCount(); ++i) GeometryView.GetFigures(i).CollectSubclasses(subclasses);
        for (int32_t i = 0; i < GeometryView.GetViaCount(); ++i) {
            const TAllegroVia& via = GeometryView.GetVia(i);
            for (int32_t j = 0; j < via.Layers.Count(); ++j) AddOnce(subclasses, via.Layers.Get(j).Subclass);
        }
        for (int32_t i = 0; i < SymbolsView.GetDefinitionCount(); ++i) {
            const TAllegroSymbolDef& definition = SymbolsView.GetDefinition(i);
            for (int32_t j = 0; j < definition.Figures.Count(); ++j) definition.Figures.Get(j).CollectSubclasses(subclasses);
            for (int32_t j = 0; j < definition.Pins.Count(); ++j) {
                const TAllegroPin& pin = definition.Pins.Get(j);
                for (int32_t k = 0; k < pin.Pads.Count(); ++k) pin.Pads.Get(k).CollectSubclasses(subclasses);
            }
            for (const auto& attribute : definition.Attributes) AddOnce(subclasses, attribute->Subclass);
        }
        // Follows the standard names, so what a design brings cannot shift their numbers. Those
        // take up to 16 of the 32 mechanical layers, and the design's own subclasses share the
        // rest.
        for (const AnsiString& name : subclasses) AddOnce(list, name);
    }

    for (const AnsiString& raw : list) {
        // An empty subclass is the layer "Air".
        const AnsiString name = raw.empty() ? AnsiString("Air") : raw;
        // Looks among the layers this loop has added as well, so a name repeated in the caller's
        // list makes one layer.
        if (LayerStackupView.FindLayer(name) || SameText(name, "~TFM") || SameText(name, "~BFM") ||
            SameText(name, "ALL"))
            continue;
        auto layer = std::make_unique<TAllegroLayer>();
        layer->SetName(name);
        layer->Conductor = false;
        // The pad-side name and the drawing subclass are two layers here with one host layer.
        // Fixed host layers are not reserved in a set, so both get TopSolder; the other mask and
        // paste pairs work alike.
        if (SameText(name, "~TSM") || SameText(name, "SOLDERMASK_TOP")) {
            layer->LayerType = cLayerSolderMask;
            layer->HostLayer = TopSolder;
        } else if (SameText(name, "~BSM") || SameText(name, "SOLDERMASK_BOTTOM")) {
            layer->LayerType = cLayerSolderMask;
            layer->HostLayer = BottomSolder;
        } else if (SameText(name, "~TPM") || SameText(name, "PASTEMASK_TOP")) {
            layer->LayerType = cLayerSolderPaste;
            layer->HostLayer = TopPaste;
        } else if (SameText(name, "~BPM") || SameText(name, "PASTEMASK_BOTTOM")) {
            layer->LayerType = cLayerSolderPaste;
            layer->HostLayer = BottomPaste;
        } else if (SameText(name, "SILKSCREEN_TOP")) {
            layer->LayerType = cLayerSilkScreen;
            layer->HostLayer = TopOverlay;
        } else if (SameText(name, "SILKSCREEN_BOTTOM")) {
            layer->LayerType = cLayerSilkScreen;
            layer->HostLayer = BottomOverlay;
        } else if (SameText(name, "~DRILL")) {
            layer->LayerType = cLayerDrill;
            layer->HostLayer = DrillGuide;
        } else if (IsNonImportedSubclass(name)) {
            // Takes no number from usedMechanical, which leaves the 32 for subclasses that are
            // imported.
            layer->LayerType = cLayerMechanical;
            layer->HostLayer = NoLayer;
        } else {
            layer->LayerType = cLayerMechanical;
            layer->HostLayer = FirstFree(usedMechanical, &MechanicalLayer, 32);
        }
        // The view owns the layer from here on; the local pointer is empty afterwards.
        LayerStackupView.AddLayer(std::move(layer));
    }
}
