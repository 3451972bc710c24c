/*
 * Helpers shared by the two sides of the Y-ZAN import: display-name tables, temporary file naming,
 * stack-mode detection for pads and vias, and lookup of the importer server. The stack functions
 * taking a layer set first flatten it to a list, and both forms end in one classifier, which
 * compares a value read per layer through a callback. The resulting mode is then written back to
 * the pad or via, so its per-layer sizes and shapes must be set beforehand.
 */
#include "RT_Importer_YZAN.h"

#include <algorithm>
#include <filesystem>

#include "PCB_Interfaces.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_PCBLayerInterfaces.h"
#include "SysUtils.h"
#include "WinFiles.h"

// Indexed by the cNamePart constants, so the order must follow their values 0 to 3.
const char* const NamePartNames[4] = {"None", "{Component Name}", "{Pattern Name}", "{Pattern Graphics}"};
const char* const OutputLibraryTypeNames[3] = {"Integrated Library", "DBLib (Access Backend)", "DBLib (CSV Backend)"};
const char* const LayerTypeNames[4] = {"Signal", "Plane", "Non-Signal", ""};

// An unmatched text gives the same 0 as the first name, so callers cannot tell the two apart.
uint8_t OutputLibraryTypeIndex(const AnsiString& text) {
    for (uint8_t i = 0; i < 3; ++i)
        if (SameText(text, OutputLibraryTypeNames[i])) return i;
    return 0;
}

// Only the last extension goes: "board.v2.pcb" gives "board.v2.ascii0" in the temporary folder, or
// "board.v2.ascii1" if that exists.
AnsiString MakeAsciiFileName(const AnsiString& fileName) {
    AnsiString base = std::filesystem::path(fileName).filename().string();
    const size_t dot = base.rfind('.');
    if (dot != AnsiString::npos) base.erase(dot);
    AnsiString temp = GetTempPath();
    if (temp.empty() || temp.back() != '/') temp += '/';
    for (int n = 0;; ++n) {
        AnsiString name = temp + base + ".ascii" + IntToStr(n);
        // The error_code overload reports a failed check as false instead of throwing, so such a
        // name is returned as free.
        std::error_code ec;
        if (!std::filesystem::exists(name, ec)) return name;
    }
}

std::vector<TV7_Layer> LayersOfSet(IPCB_LayerSet* layerSet) {
    std::vector<TV7_Layer> layers;
    IPCB_LayerIterator* raw = nullptr;
    if (layerSet && SUCCEEDED(layerSet->CreateIterator(raw)) && raw) {
        ComPtr<IPCB_LayerIterator> iterator = ComPtr<IPCB_LayerIterator>::attach(raw);
        bool more = false;
        for (iterator->First(more); more; iterator->Next(more)) {
            TV7_Layer layer;
            iterator->Layer(layer);
            layers.push_back(layer);
        }
    }
    return layers;
}

namespace {

// With top and bottom 60, middle layers 60 and 60 give 0, 50 and 50 give 1, 50 and 40 give 2. An
// absent top or bottom keeps 0 and still takes part in the comparison.
template <class Getter>
int32_t Classify(const std::vector<TV7_Layer>& layers, Getter&& getter) {
    int32_t top = 0, bottom = 0, mid = 0;
    bool midSeen = false, midDiffers = false;
    for (TV7_Layer layer : layers) {
        switch (GetLayerKind(layer)) {
            case TLayerKind::TopLayer: top = getter(layer); break;
            case TLayerKind::BottomLayer: bottom = getter(layer); break;
            case TLayerKind::MidLayer: {
                const int32_t value = getter(layer);
                // A flag marks the first middle layer because 0 is itself a possible value.
                if (!midSeen) {
                    mid = value;
                    midSeen = true;
                } else if (value != mid) {
                    midDiffers = true;
                }
                break;
            }
            default: break;
        }
    }
    if (midSeen) return midDiffers ? 2 : (top == bottom && bottom == mid ? 0 : 1);
    return top == bottom ? 0 : 1;
}

}  // namespace

int32_t ClassifyLayerValues(IPCB_LayerSet* layerSet, const std::function<int32_t(TV7_Layer)>& getter) {
    return Classify(LayersOfSet(layerSet), getter);
}

int32_t ClassifyLayerValues(const std::vector<TV7_Layer>& layers, const std::function<int32_t(TV7_Layer)>& getter) {
    return Classify(layers, getter);
}

void SetPadStackMode(IPCB_PadEx* pad, const std::vector<TV7_Layer>& layers) {
    if (!pad) return;
    // Each getter starts from 0, so a read that sets nothing cannot carry over another layer's
    // value.
    const std::function<int32_t(TV7_Layer)> getters[4] = {
        [&](TV7_Layer l) { TCoord v = 0; pad->GetXSizeOnLayer(l, v); return static_cast<int32_t>(v); },
        [&](TV7_Layer l) { TCoord v = 0; pad->GetYSizeOnLayer(l, v); return static_cast<int32_t>(v); },
        [&](TV7_Layer l) { uint8_t v = 0; pad->GetShapeOnLayer(l, v); return static_cast<int32_t>(v); },
        [&](TV7_Layer l) { TCoord v = 0; pad->GetCornerRadiusOnLayer(l, v); return static_cast<int32_t>(v); },
    };
    int32_t mode = 0;
    // The largest mode wins: X size 0 with shape 2 gives 2. An empty layer list gives 0.
    for (const auto& getter : getters) mode = std::max(mode, Classify(layers, getter));
    pad->SetMode(static_cast<uint8_t>(mode));
}

void SetPadStackMode(IPCB_PadEx* pad, IPCB_LayerSet* layerSet) {
    if (pad) SetPadStackMode(pad, LayersOfSet(layerSet));
}

void SetViaStackMode(IPCB_Via* via, const std::vector<TV7_Layer>& layers) {
    if (!via) return;
    const int32_t mode = Classify(layers, [&](TV7_Layer l) {
        TCoord v = 0;
        via->GetSizeOnLayer(l, v);
        return static_cast<int32_t>(v);
    });
    via->SetMode(static_cast<uint8_t>(mode));
}

void SetViaStackMode(IPCB_Via* via, IPCB_LayerSet* layerSet) {
    if (via) SetViaStackMode(via, LayersOfSet(layerSet));
}

ComPtr<IYZANImporter_ServerInterface> GetYZANImporterServer() {
    ComPtr<IClient> client = GetClient();
    if (!client) return nullptr;
    // Asked once before and once after starting, since StartServer reports only a flag and hands
    // back no module.
    auto answer = [&]() -> ComPtr<IYZANImporter_ServerInterface> {
        IServerModule* raw = nullptr;
        if (FAILED(client->GetServerModuleByName(u"LoadYZANPCB", raw)) || !raw) return nullptr;
        return ComPtr<IServerModule>::attach(raw).as<IYZANImporter_ServerInterface>();
    };
    if (ComPtr<IYZANImporter_ServerInterface> server = answer()) return server;
    bool started = false;
    if (FAILED(client->StartServer(u"LoadYZANPCB", started)) || !started) return nullptr;
    return answer();
}
