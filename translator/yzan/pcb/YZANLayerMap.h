// The Y-ZAN layer map: the framework's layer map whose mappings also carry
// the Y-ZAN layer type, by which the default assignment treats signal
// layers, planes and the other layers apart.
#pragma once

#include <cstdint>

#include "LayerMap.h"

// Y-ZAN layer types of a mapping.
constexpr uint8_t cYZANLayerSignal = 0;
constexpr uint8_t cYZANLayerPlane = 1;
constexpr uint8_t cYZANLayerNonSignal = 2;
constexpr uint8_t cYZANLayerLibrary = 3;

struct IYZANLayerMapping : ILayerMapping {
    static constexpr GUID IID{0xC1A2018F, 0x8E9C, 0x4E5C, {0x9A, 0x7D, 0xEC, 0x1B, 0xCA, 0x60, 0xEE, 0xFC}};
    virtual HRESULT GetYZANLayerType(uint8_t& type) = 0;  // 10
    virtual HRESULT SetYZANLayerType(uint8_t type) = 0;   // 11
};

struct IYZANLayerMap : ILayerMap {
    static constexpr GUID IID{0xDB440CF1, 0x18BF, 0x4670, {0x82, 0xA0, 0xB5, 0x17, 0xAD, 0x30, 0xE9, 0x2F}};
};

class TYZANLayerMapping : public TLayerMapping, public IYZANLayerMapping {
public:
    TYZANLayerMapping() = default;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    // The operations of both interfaces are the mapping's own.
    HRESULT GetName(WideString& name) override { return TLayerMapping::GetName(name); }
    HRESULT SetName(const WideString& name) override { return TLayerMapping::SetName(name); }
    HRESULT GetLegacyLayer(uint8_t& number) override { return TLayerMapping::GetLegacyLayer(number); }
    HRESULT SetLegacyLayer(int32_t number) override { return TLayerMapping::SetLegacyLayer(number); }
    HRESULT GetLayer(int32_t& layer) override { return TLayerMapping::GetLayer(layer); }
    HRESULT SetLayer(int32_t layer) override { return TLayerMapping::SetLayer(layer); }
    // Only to a destination that is a Y-ZAN mapping too: name, layer, type.
    HRESULT AssignTo(ILayerMapping* dest) override;
    HRESULT GetYZANLayerType(uint8_t& type) override;
    HRESULT SetYZANLayerType(uint8_t type) override;

    uint8_t YZANLayerType = cYZANLayerNonSignal;
};

class TYZANLayerMap : public TLayerMap, public IYZANLayerMap {
public:
    TYZANLayerMap() = default;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    HRESULT GetCount(int32_t& count) override { return TLayerMap::GetCount(count); }
    HRESULT GetMapping(int32_t index, ILayerMapping*& mapping) override { return TLayerMap::GetMapping(index, mapping); }
    HRESULT AddMapping(ILayerMapping*& mapping) override { return TLayerMap::AddMapping(mapping); }
    HRESULT FindMapping(const WideString& name, ILayerMapping*& mapping) override {
        return TLayerMap::FindMapping(name, mapping);
    }
    HRESULT LoadFromFile(const WideString& fileName) override { return TLayerMap::LoadFromFile(fileName); }
    HRESULT SaveToFile(const WideString& fileName) override { return TLayerMap::SaveToFile(fileName); }
    HRESULT Clear() override { return TLayerMap::Clear(); }

    TLayerMapping* CreateMapping() override { return new TYZANLayerMapping; }
    TYZANLayerMapping* AddYZANMapping(const AnsiString& name, uint8_t type);

    // Signal layers, then planes, then the other layers: each mapping takes
    // the host layer its name gives, else the next free layer of its kind.
    HRESULT ApplyDefaults();
};
