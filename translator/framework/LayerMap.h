// Layer maps: for every layer of a foreign design, the host layer that takes
// its objects. Filled by an importer's analysis, edited in the wizards,
// handed to the loaders as ILayerMap, and kept in ini files (section
// "LayerMap": LayerName<n> and PCBLayer<n>, n from 0, the layer written by
// its identifier such as "TopLayer" or "MidLayer1").
//
// Neither class is reference counted: a map belongs to the object that made
// it (an importer file, a wizard) and frees its mappings; interfaces on them
// must not be used after the owner freed them. A format derives its own
// mapping class (carrying more per-layer data) and a map class whose
// CreateMapping makes it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "Classes.h"
#include "RT_Importer.h"
#include "RT_PCB.h"
#include "RT_Runtime.h"

class TCustomIniFile;
struct IPCB_LayerSet;

// A mapping's name: a text like any other, whose assignments are counted so
// that a map's name index (TLayerMap::FindMappingObject) knows when to
// rebuild. Change it by assignment only.
class TLayerMappingName : public AnsiString {
public:
    TLayerMappingName() = default;
    TLayerMappingName(const TLayerMappingName& other) : AnsiString(other) { Changed(); }
    TLayerMappingName& operator=(const TLayerMappingName& other) { return Assign(other); }
    TLayerMappingName& operator=(const AnsiString& text) { return Assign(text); }
    TLayerMappingName& operator=(AnsiString&& text) {
        AnsiString::operator=(std::move(text));
        Changed();
        return *this;
    }
    TLayerMappingName& operator=(const char* text) { return Assign(AnsiString(text)); }

    // Counts every change of any mapping's name, and every mapping made or
    // freed: a map's index is good while the count is what it was.
    static uint64_t Generation();
    static void Changed();

private:
    TLayerMappingName& Assign(const AnsiString& text) {
        AnsiString::operator=(text);
        Changed();
        return *this;
    }
};

class TLayerMapping : public ILayerMapping, public TNonRefCountedInterfacedObject {
public:
    // An empty name and the empty layer.
    TLayerMapping() { TLayerMappingName::Changed(); }
    ~TLayerMapping() override { TLayerMappingName::Changed(); }
    TLayerMapping(const TLayerMapping&) = delete;
    TLayerMapping& operator=(const TLayerMapping&) = delete;
    QUORIN_IUNKNOWN_IMPL(ILayerMapping)

    HRESULT GetName(WideString& name) override;         // 0
    HRESULT SetName(const WideString& name) override;   // 1
    // The layer of a legacy number; 0 and numbers above 82 give the empty layer.
    HRESULT SetLegacyLayer(int32_t number) override;    // 2
    // Fails (0x8000FFFF) for a layer whose kind has no legacy number.
    HRESULT GetLegacyLayer(uint8_t& number) override;   // 3
    HRESULT SetLayer(int32_t layer) override;           // 4
    HRESULT GetLayer(int32_t& layer) override;          // 5
    // Copies the name, then the layer; a subclass copies its own data too.
    HRESULT AssignTo(ILayerMapping* dest) override;     // 7

    TV7_Layer Layer = NoLayer;
    TLayerMappingName Name;
};

// The legacy number a mapping reports for a layer: mid layers past the 30th,
// planes and mechanical layers past the 16th read as the last of their kind.
// Raises an assertion for a kind without one (above 23).
uint8_t LegacyNumberOfLayer(TV7_Layer layer);

// The sort order of mapping lists: natural order of the names (digit runs
// as numbers), letter case ignored.
int CompareMappingNames(void* mapping1, void* mapping2);

class TLayerMap : public ILayerMap, public TNonRefCountedInterfacedObject {
public:
    TLayerMap() = default;
    TLayerMap(const TLayerMap&) = delete;
    TLayerMap& operator=(const TLayerMap&) = delete;
    ~TLayerMap() override = default;
    QUORIN_IUNKNOWN_IMPL(ILayerMap)

    HRESULT GetCount(int32_t& count) override;
    HRESULT GetMapping(int32_t index, ILayerMapping*& mapping) override;
    HRESULT AddMapping(ILayerMapping*& mapping) override;
    // The first mapping of that name (ASCII letter case ignored); empty when none.
    HRESULT FindMapping(const WideString& name, ILayerMapping*& mapping) override;
    HRESULT LoadFromFile(const WideString& fileName) override;
    HRESULT SaveToFile(const WideString& fileName) override;
    HRESULT Clear() override;

    // 0: a new mapping of the map's mapping class.
    virtual TLayerMapping* CreateMapping();

    int32_t Count() const { return Mappings.Count(); }
    // Index errors raise EListError.
    TLayerMapping* GetMappingObject(int32_t index) const { return Mappings.Items(index); }
    TLayerMapping* AddMappingObject();
    // The first mapping of that name (ASCII letter case ignored), or nullptr.
    // Looked up in an index of the names, rebuilt when a mapping was made,
    // freed or renamed, or the list's length changed since.
    TLayerMapping* FindMappingObject(const AnsiString& name) const;
    // Dest is emptied and gets a copy of every mapping, made by its own
    // mapping class.
    void AssignTo(ILayerMap* dest);
    // The entries of section "LayerMap" set the layers of the mappings they
    // name; the map never gains or loses mappings by loading.
    void LoadFromIni(TCustomIniFile& ini);
    // Erases section "LayerMap" and writes one entry per mapping.
    void SaveToIni(TCustomIniFile& ini) const;
    // Gives each mapping of list (TLayerMapping objects) that has the empty
    // layer the first layer of kind that usedLayers does not hold, and adds
    // that layer to usedLayers, so no two mappings get the same free layer.
    // The empty layer when none is free or the kind has no free-layer search.
    static void AssignFreeLayers(const TList& list, IPCB_LayerSet* usedLayers, TLayerKind kind);

    TObjectList<TLayerMapping> Mappings;

private:
    // Upper-cased name to the index of the first mapping of that name.
    mutable std::unordered_map<std::string, int32_t> index_;
    mutable uint64_t indexGeneration_ = 0;
    mutable int32_t indexCount_ = -1;
    mutable std::mutex indexLock_;
};
