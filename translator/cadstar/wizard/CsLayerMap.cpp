/*
 * Ties each layer mapping to the CADSTAR layer record it was made from. Filling a map creates the
 * mappings and stores the record pointers; from then on name, layer and type text are read from
 * the record, not from the mapping's own fields. The map does not own the records, so the layer
 * definitions must outlive it.
 */
#include "CsLayerMap.h"

HRESULT TCsLayerMapping::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown is reachable through both bases, so each cast picks one base explicitly. IUnknown
    // is answered from the ILayerMapping side, which keeps the object's COM identity the same.
    if (iid == ICsSourceLayerMapping::IID) *out = static_cast<ICsSourceLayerMapping*>(this);
    else if (iid == ILayerMapping::IID || iid == IUnknown::IID) *out = static_cast<ILayerMapping*>(static_cast<TLayerMapping*>(this));
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT TCsLayerMapping::GetName(WideString& name) {
    name = Record ? AnsiToWide(Record->Name) : WideString();
    return S_OK;
}

HRESULT TCsLayerMapping::GetLayer(int32_t& layer) {
    layer = Record ? static_cast<int32_t>(Record->HostLayer) : static_cast<int32_t>(LayerValue(NoLayer));
    return S_OK;
}

HRESULT TCsLayerMapping::SetLayer(int32_t layer) {
    // A mapping without its record has nothing to set.
    if (!Record) return S_OK;
    const HRESULT hr = TLayerMapping::SetLayer(layer);
    // The record takes the value the base class stored, and only after the base accepted it, so a
    // refused layer leaves the record unchanged.
    if (SUCCEEDED(hr)) Record->HostLayer = Layer.Value;
    return hr;
}

HRESULT TCsLayerMapping::GetLayerTypeText(WideString& text) {
    text = AnsiToWide(LayerTypeText());
    return S_OK;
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
