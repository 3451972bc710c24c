#include "CsLayerMap.h"

HRESULT TCsLayerMapping::SetLayer(int32_t layer) {
    const HRESULT hr = TLayerMapping::SetLayer(layer);
    if (SUCCEEDED(hr) && Record) Record->HostLayer = Layer.Value;
    return hr;
}

void TCsLayerMap::FillLayerMapFromLayerDefs(const TCsLayerDefs& defs) {
    Clear();
    for (int i = 0; i < defs.StackCount(); ++i) {
        TCsLayer* layer = defs.StackLayer(i);
        if (!layer) continue;
        auto* mapping = static_cast<TCsLayerMapping*>(AddMappingObject());
        mapping->Name = layer->Name;
        mapping->Record = layer;
        mapping->Layer = TV7_Layer(layer->HostLayer);
    }
}
