// The layer map of a CADSTAR PCB archive: one mapping per stacked layer,
// holding the layer record whose host layer it shows and sets.
#pragma once

#include "CsLayerDefs.h"
#include "LayerMap.h"

// Corbel's source-layer mapping: the seven layer-mapping operations, then the
// layer's type text. Another plug-in declares an interface of the same GUID
// with other operations after the seventh: the two are never queried for
// each other, and this one is answered only by Corbel's own mappings.
struct ICsSourceLayerMapping : IUnknown {
    static constexpr GUID IID{0xF8D4E297, 0x2612, 0x4CEF, {0xBE, 0x04, 0x1D, 0x8B, 0x8F, 0xB4, 0x03, 0xAF}};
    virtual HRESULT GetName(WideString& name) = 0;          // 3
    virtual HRESULT SetName(const WideString& name) = 0;    // 4
    virtual HRESULT GetLegacyLayer(uint8_t& number) = 0;    // 5
    virtual HRESULT SetLegacyLayer(int32_t number) = 0;     // 6
    virtual HRESULT GetLayer(int32_t& layer) = 0;           // 7
    virtual HRESULT SetLayer(int32_t layer) = 0;            // 8
    virtual HRESULT AssignTo(ILayerMapping* dest) = 0;      // 9
    virtual HRESULT GetLayerTypeText(WideString& text) = 0;  // 10
};

class TCsLayerMapping : public TLayerMapping, public ICsSourceLayerMapping {
public:
    TCsLayer* Record = nullptr;  // not owned

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return TLayerMapping::AddRef(); }
    ULONG Release() override { return TLayerMapping::Release(); }
    // The record's name and host layer; empty and the empty layer without one.
    HRESULT GetName(WideString& name) override;
    HRESULT SetName(const WideString& name) override { return TLayerMapping::SetName(name); }
    HRESULT GetLegacyLayer(uint8_t& number) override { return TLayerMapping::GetLegacyLayer(number); }
    HRESULT SetLegacyLayer(int32_t number) override { return TLayerMapping::SetLegacyLayer(number); }
    HRESULT GetLayer(int32_t& layer) override;
    // Writes through to the record's host layer; nothing without one.
    HRESULT SetLayer(int32_t layer) override;
    HRESULT AssignTo(ILayerMapping* dest) override { return TLayerMapping::AssignTo(dest); }
    // The record's type with its sub type ("Non-Electrical (Paste)"); empty
    // without a record.
    HRESULT GetLayerTypeText(WideString& text) override;
    AnsiString LayerTypeText() const { return Record ? Record->LayerTypeText() : AnsiString(); }
};

class TCsLayerMap : public TLayerMap {
public:
    TLayerMapping* CreateMapping() override { return new TCsLayerMapping; }
    // One mapping per layer of the stack, in stack order, named after the
    // layer and set to its host layer. A stack entry that names no layer
    // record gets no mapping.
    void FillLayerMapFromLayerDefs(const TCsLayerDefs& defs);
};
