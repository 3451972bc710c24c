// The layer map of an Allegro board: one entry per Allegro layer (subclass)
// with its place in the analysed layer list and its kind beside the name and
// the host layer. The analysis proposes a host layer for each entry; the
// wizard edits them; the translator follows them.
#pragma once

#include <cstdint>

#include "LayerMap.h"

class TAllegroDesign;

struct ISourceLayerMapping : ILayerMapping {
    static constexpr GUID IID{0xF8D4E297, 0x2612, 0x4CEF, {0xBE, 0x04, 0x1D, 0x8B, 0x8F, 0xB4, 0x03, 0xAF}};
    virtual HRESULT GetLayerIndex(int32_t& index) = 0;  // 10
    virtual HRESULT GetLayerType(uint8_t& type) = 0;    // 11
    virtual HRESULT SetLayerIndex(int32_t index) = 0;   // 12
    virtual HRESULT SetLayerType(uint8_t type) = 0;     // 13
};

// The kind texts of the layer page, indexed by layer type 0..10 (every
// text but the first begins with a blank); empty above 10.
AnsiString AllegroLayerTypeName(uint8_t type);

class TAllegroLayerMapping : public TLayerMapping, public ISourceLayerMapping {
public:
    TAllegroLayerMapping() = default;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    HRESULT GetName(WideString& name) override { return TLayerMapping::GetName(name); }
    HRESULT SetName(const WideString& name) override { return TLayerMapping::SetName(name); }
    HRESULT GetLegacyLayer(uint8_t& number) override { return TLayerMapping::GetLegacyLayer(number); }
    HRESULT SetLegacyLayer(int32_t number) override { return TLayerMapping::SetLegacyLayer(number); }
    HRESULT GetLayer(int32_t& layer) override { return TLayerMapping::GetLayer(layer); }
    HRESULT SetLayer(int32_t layer) override { return TLayerMapping::SetLayer(layer); }
    HRESULT AssignTo(ILayerMapping* dest) override { return TLayerMapping::AssignTo(dest); }

    HRESULT GetLayerIndex(int32_t& index) override;
    HRESULT GetLayerType(uint8_t& type) override;
    HRESULT SetLayerIndex(int32_t index) override;
    HRESULT SetLayerType(uint8_t type) override;

    int32_t LayerIndex = 1;
    uint8_t LayerType = 10;
};

class TAllegroLayerMap : public TLayerMap {
public:
    TLayerMapping* CreateMapping() override { return new TAllegroLayerMapping; }
};

// The proposed host layer of every layer of an analysed design, one new
// mapping per layer in design order; nothing for a design without layers.
void SetupDefaultLayerMapping(const TAllegroDesign& design, TAllegroLayerMap& map);
