// The layer map of an OrCAD board or PCB library: each entry carries the
// OrCAD layer's number and type beside its name and host layer. Trellis
// fills it during the analysis (through ILayerMap, asking each new entry for
// IOrcadLayerMapping); the user then picks the host layers.
//
// Also the simple name-to-layer map that the plug-in's adapter manager can
// hand out: an adapted object owning a list of layer names, each with a
// host layer.
#pragma once

#include <cstdint>

#include "AbstractObject.h"
#include "Classes.h"
#include "LayerMap.h"
#include "OrcadImporterIntf.h"

// "Routing", "Plane", "Documentation", "Jumper", "Drill", "Unused"; empty
// for a type above 5.
AnsiString OrcadLayerTypeName(uint8_t type);

class TOrcadLayerMapping : public TLayerMapping, public IOrcadLayerMapping {
public:
    TOrcadLayerMapping() = default;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    // The mapping's operations answer through both interfaces.
    HRESULT GetName(WideString& name) override { return TLayerMapping::GetName(name); }
    HRESULT SetName(const WideString& name) override { return TLayerMapping::SetName(name); }
    HRESULT GetLegacyLayer(uint8_t& number) override { return TLayerMapping::GetLegacyLayer(number); }
    HRESULT SetLegacyLayer(int32_t number) override { return TLayerMapping::SetLegacyLayer(number); }
    HRESULT GetLayer(int32_t& layer) override { return TLayerMapping::GetLayer(layer); }
    HRESULT SetLayer(int32_t layer) override { return TLayerMapping::SetLayer(layer); }
    // Also copies the OrCAD number and type when dest has them.
    HRESULT AssignTo(ILayerMapping* dest) override;

    HRESULT GetOrcadLayerNumber(int32_t& number) override;
    HRESULT GetOrcadLayerType(uint8_t& type) override;
    HRESULT SetOrcadLayerNumber(int32_t number) override;
    HRESULT SetOrcadLayerType(uint8_t type) override;

    int32_t OrcadLayerNumber = 1;
    uint8_t OrcadLayerType = cOrcadLayerUnused;
};

class TOrcadLayerMap : public TLayerMap {
public:
    TLayerMapping* CreateMapping() override { return new TOrcadLayerMapping; }
};

// A list of layer names with a host layer each.
class TLayerNameMap : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TLayerNameMap, TAdaptedObject)
public:
    TLayerNameMap() = default;
    int32_t Count() const { return Names.Count(); }
    // Adds only a name not in the list yet (letter case ignored).
    bool Add(const AnsiString& name, int32_t layer);
    bool Find(const AnsiString& name, int32_t& layer) const;
    void Clear() { Names.Clear(); }

    TStringList Names;  // each with its layer value as the object
};

struct ILayerNameMap : IUnknown {
    static constexpr GUID IID{0xECCFFD53, 0x7ED4, 0x47D1, {0x84, 0x86, 0x45, 0xB2, 0x5C, 0xFD, 0x21, 0xA2}};
    virtual HRESULT GetCount(int32_t& count) = 0;                                    // 3
    virtual HRESULT GetName(int32_t index, WideString& name) = 0;                    // 4
    virtual HRESULT GetLayer(int32_t index, int32_t& layer) = 0;                     // 5
    virtual HRESULT SetLayer(int32_t index, int32_t layer) = 0;                      // 6
    virtual HRESULT Add(const WideString& name, int32_t layer, bool& added) = 0;     // 7
    virtual HRESULT Find(const WideString& name, int32_t& layer, bool& found) = 0;  // 8
    virtual HRESULT Clear() = 0;                                                     // 9
    virtual HRESULT Reset() = 0;                                                     // 10
};

class TLayerMapAdapter : public TAdapterObject, public ILayerNameMap {
public:
    using TAdapterObject::TAdapterObject;
    QUORIN_ADAPTER_INTERFACES(TAdapterObject, ILayerNameMap)

    HRESULT GetCount(int32_t& count) override;
    HRESULT GetName(int32_t index, WideString& name) override;
    HRESULT GetLayer(int32_t index, int32_t& layer) override;
    HRESULT SetLayer(int32_t index, int32_t layer) override;
    HRESULT Add(const WideString& name, int32_t layer, bool& added) override;
    HRESULT Find(const WideString& name, int32_t& layer, bool& found) override;
    HRESULT Clear() override;
    HRESULT Reset() override;

private:
    TLayerNameMap* Map() const { return ObjectAs<TLayerNameMap>(); }
};
