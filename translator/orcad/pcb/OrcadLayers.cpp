// Layers: default host layers for the wizard's layer map, and the layer step
// of a board import (per-layer clearances, plane nets, routing layers, the
// layer stack and the layer colours).
#include <algorithm>

#include "OrcadHost.h"
#include "OrcadImporterIntf.h"
#include "OrcadTranslator.h"
#include "PCB_Interfaces.h"
#include "RT_PCBLayerInterfaces.h"
#include "RT_PCBProcs.h"
#include "RT_PcbRules.h"
#include "RT_Workspace.h"
#include "ReportManager.h"

namespace {

// The wizard's kind of a layer record from its kind bits.
uint8_t WizardLayerKind(int16_t bits) {
    // The lowest set bit decides, so a combined value of 6 (2 + 4) is a plane and not
    // documentation. A value with none of the five low bits, such as 32, is unused.
    const uint8_t b = static_cast<uint8_t>(bits & 0xFF);
    if (b & 1) return cOrcadLayerRouting;
    if (b & 2) return cOrcadLayerPlane;
    if (b & 4) return cOrcadLayerDocumentation;
    if (b & 8) return cOrcadLayerJumper;
    if (b & 16) return cOrcadLayerDrill;
    return cOrcadLayerUnused;
}

struct TRow {
    ComPtr<IOrcadLayerMapping> Mapping;
    AnsiString Name;
    uint8_t Kind;
};

TV7_Layer RowLayer(const TRow& r) {
    int32_t layer = 0;
    r.Mapping->GetLayer(layer);
    return LayerFromInteger(layer);
}

void SortByName(std::vector<TRow*>& rows) {
    // The stable sort keeps rows with equal names in file order, so the layers they are given do
    // not vary between runs.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TRow* a, const TRow* b) { return CompareNatural(a->Name, b->Name, false) < 0; });
}

// Rows without a host layer get the next free layers of the kind; only the
// rows of the list count as used.
void GiveFreeLayers(const std::vector<TRow*>& rows, TLayerKind kind) {
    ComPtr<IPCB_LayerSet> used = NewLayerSet();
    if (!used) return;
    auto include = [&](TV7_Layer layer) {
        IPCB_LayerSet* self = nullptr;
        used->Include(layer, self);
        if (self) self->Release();
    };
    // Layers already held are marked before any are given out; otherwise an early row could
    // receive a layer that a later row holds.
    for (const TRow* r : rows)
        if (!IsNoLayer(RowLayer(*r))) include(RowLayer(*r));
    for (const TRow* r : rows) {
        if (!IsNoLayer(RowLayer(*r))) continue;
        const TV7_Layer free = FirstFreeLayerOfKind(kind, used.get());
        r->Mapping->SetLayer(LayerValue(free));
        // Marks the layer at once so the next row gets a different one. When none is free, the row
        // stays without a layer and a later pass can still fill it.
        if (!IsNoLayer(free)) include(free);
    }
}

}  // namespace

void TOrcadTranslator::FillWizardLayerMap(ILayerMap* layerMap) {
    if (!layerMap || !model_) return;
    layerMap->Clear();
    // Without a global record this reads as 0, and the map stays empty after the clearing.
    const int32_t n = I16(model_->GlobalRecord(), 128);
    std::vector<TRow> rows;
    rows.reserve(std::max(n, 0));
    // Counting starts at 1 while LayerAt takes positions from 0, so the layer record at position 0
    // gets no row. The same b is stored as the Layout layer number.
    for (int32_t b = 1; b <= n; ++b) {
        const TRecordBody* layer = model_->LayerAt(b);
        if (!layer) break;
        ILayerMapping* raw = nullptr;
        if (FAILED(layerMap->AddMapping(raw)) || !raw) break;
        ComPtr<ILayerMapping> mapping = ComPtr<ILayerMapping>::attach(raw);
        ComPtr<IOrcadLayerMapping> orcad = mapping.as<IOrcadLayerMapping>();
        if (!orcad) continue;
        const AnsiString name = model_->NameAt(I32(layer, 0));
        const uint8_t kind = WizardLayerKind(I16(layer, 48));
        orcad->SetName(AnsiToWide(name));
        orcad->SetOrcadLayerNumber(b);
        orcad->SetOrcadLayerType(kind);
        orcad->SetLayer(0);
        rows.push_back({orcad, name, kind});
    }
    // The lists point into rows, which must not grow from here on. The passes run from specific to
    // general: fixed names first, then free layers of the matching kind, then mechanical layers
    // for what is left.
    std::vector<TRow*> routing, planes, all;
    for (TRow& r : rows) {
        all.push_back(&r);
        if (r.Kind == cOrcadLayerRouting) {
            // Top and bottom are fixed before free layers are given. With rows TOP, INNER1 and
            // BOT, only INNER1 then asks for a mid layer.
            if (SameText(r.Name, "Top")) r.Mapping->SetLayer(LayerValue(TopLayer));
            if (SameText(r.Name, "Bot") || SameText(r.Name, "Bottom")) r.Mapping->SetLayer(LayerValue(BottomLayer));
            routing.push_back(&r);
        } else if (r.Kind == cOrcadLayerPlane) {
            planes.push_back(&r);
        }
    }
    SortByName(routing);
    GiveFreeLayers(routing, TLayerKind::MidLayer);
    SortByName(planes);
    GiveFreeLayers(planes, TLayerKind::InternalPlane);
    static const std::pair<const char*, TV7_Layer> documentation[] = {
        {"SMTOP", TopSolder},      {"SMBOT", BottomSolder}, {"SSTOP", TopOverlay},   {"SSBOT", BottomOverlay},
        {"ASYTOP", Mechanical1},   {"ASYBOT", Mechanical2}, {"SPTOP", TopPaste},     {"SPBOT", BottomPaste},
        {"Drill", DrillGuide},     {"DRLDWG", DrillDrawing}};
    for (TRow* r : all) {
        if (r->Kind != cOrcadLayerDocumentation && r->Kind != cOrcadLayerDrill) continue;
        for (const auto& [name, layer] : documentation) {
            // A drill row may match only the two drill names, while a documentation row may match
            // the whole table. A drill row called SMTOP therefore finds nothing here and goes on
            // to the mechanical pass.
            const bool drillName = SameText(name, "Drill") || SameText(name, "DRLDWG");
            if (r->Kind == cOrcadLayerDrill && !drillName) continue;
            if (SameText(r->Name, name)) r->Mapping->SetLayer(LayerValue(layer));
        }
    }
    // This takes rows of every kind that still have no layer, including routing and plane rows
    // left over when their own kind ran out. Because all rows count as used, a Mechanical1 already
    // given to ASYTOP is not given again.
    SortByName(all);
    GiveFreeLayers(all, TLayerKind::Mechanical);
}

AnsiString TOrcadTranslator::PlaneNetName(int32_t layerIndex) {
    for (const auto& a : model_->Attributes) {
        const TRecordBody* b = &a->Body;
        // The first attribute with these three leading bytes and this layer position wins. Its
        // field at 4 is a net number counted from 1, and the net's record leads to the name.
        if (U8(b, 0) == 12 && U8(b, 1) == 11 && U8(b, 2) == 6 && I16(b, 6) == layerIndex)
            return model_->NameAt(I32(model_->NetByNumber(I16(b, 4)), 0));
    }
    return "(No Net)";
}

void TOrcadTranslator::EnableRoutingLayer(TV7_Layer layer, uint8_t value) {
    if (!IsSignalLayer(layer)) return;
    ComPtr<IPCB_ServerInterface> server = OrcadPcbServer();
    PcbHandle rule = nullptr;
    TPcbRuleEx read;
    ForEachBoardObject(boardHandle_, eRuleObject, [&](PcbHandle h) {
        read.Handle = h;
        read.Exchange(cPcbFetch);
        // The first rule of kind 9 is taken, and the callback then answers false to end the walk.
        // A board without such a rule is left as it is.
        if (read.RuleKind == 9) rule = h;
        return !rule;
    });
    if (!rule || !server) return;
    void* object = nullptr;
    bool found = false;
    if (FAILED(server->InterfaceOfHandle(rule, IPCB_RoutingLayersRule::IID, object, found)) || !found) return;
    auto layers = ComPtr<IPCB_RoutingLayersRule>::attach(static_cast<IPCB_RoutingLayersRule*>(object));
    // Values 0, 2 and 4 to 12 switch routing on; 1, 3 and anything above 12 switch it off.
    const bool on = value == 0 || value == 2 || (value >= 4 && value <= 12);
    layers->SetLayerEnabled(layer, on);
}

bool TOrcadTranslator::TranslateLayers() {
    if (Report) Report->StartImportSection(15);
    if (boardIntf_) {
        IPCB_LayerStack* raw = nullptr;
        if (SUCCEEDED(boardIntf_->GetLayerStack(raw)) && raw) layerStack_ = ComPtr<IPCB_LayerStack>::attach(raw);
    }
    for (size_t i = 0; i < model_->Layers.size(); ++i) {
        const TRecordBody* layer = &model_->Layers[i]->Body;
        // The position in Layers is the file's layer number, used alike for the mapping here and
        // for the plane's net below.
        const TV7_Layer s = MapLayer(static_cast<int32_t>(i));
        if (IsSignalLayer(s)) {
            // Each distance is converted from file units and becomes a rule for one pair of object
            // kinds on this layer.
            AddLayerClearanceRule(s, skPins, OrcadToCoord(I32(layer, 16)), skPins);
            AddLayerClearanceRule(s, skWire, OrcadToCoord(I32(layer, 20)), skPins);
            AddLayerClearanceRule(s, skWire, OrcadToCoord(I32(layer, 24)), skWire);
            AddLayerClearanceRule(s, skWire, OrcadToCoord(I32(layer, 36)), skVia);
            AddLayerClearanceRule(s, skPins, OrcadToCoord(I32(layer, 32)), skVia);
            // The via to via distance is read from the top layer's record alone; those of other
            // layers are not used.
            if (IsTopLayer(s)) AddLayerClearanceRule(s, skVia, OrcadToCoord(I32(layer, 28)), skVia);
        }
        if (Report) Report->AddLayerMapping(model_->NameAt(I32(layer, 0)), s);
        const int16_t kind = I16(layer, 48);
        // Planes are tested by bit but routing below by the exact value. A kind of 3 is thus
        // handled as a plane and does not reach EnableRoutingLayer.
        if (kind & 2) {
            // Only the first four internal planes receive a net name. A plane layer mapped
            // elsewhere is reported as a warning instead.
            if (s.Value >= InternalPlane1.Value && s.Value <= InternalPlane4.Value) {
                const AnsiString net = PlaneNetName(static_cast<int32_t>(i));
                if (boardIntf_) boardIntf_->SetInternalPlaneNetName(s, AnsiToWide(net));
                planeNets_.push_back(net);
            } else if (Report) {
                Report->AddImportWarning(4, layer, nullptr);
            }
        }
        if (kind == 1) EnableRoutingLayer(s, U8(layer, 51));
        // The stack takes only signal and plane layers that have a legacy number, and is skipped
        // when the board gave none.
        if (layerStack_ && (IsSignalLayer(s) || IsInternalPlaneLayer(s)) && HasLegacyNumber(s))
            layerStack_->InsertLayer(s.Implicit());
        StepProgress();
    }
    ApplyColours();
    return true;
}

void TOrcadTranslator::ApplyColours() {
    ComPtr<IPCB_ServerInterface> server = OrcadPcbServer();
    for (const auto& c : model_->Colours) {
        const TRecordBody* b = &c->Body;
        const int16_t code = I16(b, 0);
        const uint32_t value = BodyField<uint32_t>(b, 8);
        if (code == 1) {
            const TV7_Layer layer = MapLayer(I16(b, 2));
            if (IsNoLayer(layer)) continue;
            // Visibility follows the file even when its colours are not wanted. A value of
            // 0x10000005 hides the layer, and its colour bits are 5.
            if (boardIntf_) boardIntf_->SetLayerIsDisplayed(layer, IsVisibleColour(value));
            if (Options.UseColours && server) server->SetLayerColour(layer, ColourBits(value));
            continue;
        }
        // The remaining codes carry nothing but a colour, so they need both the option and the
        // server. Codes not listed below leave NoLayer and change nothing.
        if (!Options.UseColours || !server) continue;
        TV7_Layer layer = NoLayer;
        switch (code) {
            case 0: layer = BackGroundLayer; break;
            case 2: layer = ViaHoleLayer; break;
            case 3: layer = PadHoleLayer; break;
            case 7: layer = HighlightLayer; break;
            case 9: layer = DRCErrorLayer; break;
            case 11: layer = GridColor1; break;
            default: break;
        }
        if (!IsNoLayer(layer)) server->SetLayerColour(layer, ColourBits(value));
    }
}
