/*
 * Holds the table from foreign layer names to host layers and moves it between memory, ini files
 * and other maps. The interface methods are thin wrappers that turn exceptions into result codes
 * around the plain object methods. Look-ups by name, including those made while loading an ini
 * file, go through a cached index that each map rebuilds when the shared name generation or its
 * own mapping count has moved. Loading only changes layers of mappings already present, so the
 * mappings must be added before LoadFromIni runs.
 */
#include "LayerMap.h"

#include <algorithm>
#include <atomic>

#include "IniFiles.h"
#include "RT_PCBProcs.h"
#include "RT_Workspace.h"

namespace {

constexpr const char* cLayerMapSection = "LayerMap";

// Starts at 1 while a new map's indexGeneration_ is 0, so the first look-up finds its index out of
// date and builds it.
std::atomic<uint64_t> gNameGeneration{1};

}  // namespace

uint64_t TLayerMappingName::Generation() { return gNameGeneration.load(std::memory_order_acquire); }
void TLayerMappingName::Changed() { gNameGeneration.fetch_add(1, std::memory_order_acq_rel); }

// The clamps keep each kind inside its own block of numbers. Mid layers end at 31, planes take 39
// to 54 and mechanical layers 57 to 72; the single-layer kinds fill the gaps, and kinds 14 to 23
// give 73 to 82. A plane with index 3 gives 41, and one with index 20 is clamped to 16 and gives
// 54.
uint8_t LegacyNumberOfLayer(TV7_Layer layer) {
    const int kind = static_cast<int>(GetLayerKind(layer));
    switch (kind) {
        case 0: return 0;
        case 1: return 1;
        case 2: return static_cast<uint8_t>(std::min(GetLayerIndexInKind(layer) - 1, 30) + 1);
        case 3: return 32;
        case 4: return static_cast<uint8_t>(std::min(GetLayerIndexInKind(layer), 16) + 38);
        case 5: return static_cast<uint8_t>(std::min(GetLayerIndexInKind(layer), 16) + 56);
        case 6: case 7: case 8: case 9: case 10: case 11: return static_cast<uint8_t>(kind + 27);
        case 12: case 13: return static_cast<uint8_t>(kind + 43);
        default:
            if (kind >= 14 && kind <= 23) return static_cast<uint8_t>(kind + 59);
            Assert(false, "Assertion failure");
            return 0;
    }
}

int CompareMappingNames(void* mapping1, void* mapping2) {
    return CompareStringsNatural(static_cast<TLayerMapping*>(mapping1)->Name,
                                 static_cast<TLayerMapping*>(mapping2)->Name, false);
}

// ---------------------------------------------------------------------------
// TLayerMapping

HRESULT TLayerMapping::GetName(WideString& name) {
    name.clear();
    return SafeCall([&] { name = AnsiToWide(Name); });
}

HRESULT TLayerMapping::SetName(const WideString& name) {
    return SafeCall([&] { Name = WideToAnsiString(name); });
}

HRESULT TLayerMapping::SetLegacyLayer(int32_t number) {
    return SafeCall([&] {
        // The range is tested before the cast to eight bits; otherwise 257 would wrap round to 1
        // and pass as a valid layer.
        const TV7_Layer layer = number >= 1 && number <= 82 ? LegacyLayerToLayer(static_cast<uint8_t>(number)) : NoLayer;
        OleCheck(SetLayer(LayerValue(layer)));
    });
}

HRESULT TLayerMapping::GetLegacyLayer(uint8_t& number) {
    number = 0;
    return SafeCall([&] {
        int32_t layer = 0;
        // Asks through the virtual GetLayer, so a subclass that overrides it also decides the
        // number reported here.
        OleCheck(GetLayer(layer));
        number = LegacyNumberOfLayer(LayerFromInteger(layer));
    });
}

HRESULT TLayerMapping::SetLayer(int32_t layer) {
    Layer = LayerFromInteger(layer);
    return S_OK;
}

HRESULT TLayerMapping::GetLayer(int32_t& layer) {
    layer = LayerValue(Layer);
    return S_OK;
}

HRESULT TLayerMapping::AssignTo(ILayerMapping* dest) {
    return SafeCall([&] {
        if (!dest) throw Exception("No layer mapping to assign to");
        OleCheck(dest->SetName(AnsiToWide(Name)));
        OleCheck(dest->SetLayer(LayerValue(Layer)));
    });
}

// ---------------------------------------------------------------------------
// TLayerMap

TLayerMapping* TLayerMap::CreateMapping() { return new TLayerMapping; }

TLayerMapping* TLayerMap::AddMappingObject() {
    TLayerMapping* mapping = CreateMapping();
    Mappings.Add(mapping);
    return mapping;
}

TLayerMapping* TLayerMap::FindMappingObject(const AnsiString& name) const {
    // Importers look a layer up per layer or per object: a walk over every
    // mapping per look-up made maps of many layers quadratic.
    std::lock_guard<std::mutex> lock(indexLock_);
    // The generation is shared by all maps, so a rename in one map makes the others rebuild at
    // their next look-up too. The lock covers only the cached index, which this const method
    // rewrites; Mappings must not be changed by another thread meanwhile.
    const uint64_t generation = TLayerMappingName::Generation();
    if (generation != indexGeneration_ || indexCount_ != Mappings.Count()) {
        index_.clear();
        index_.reserve(static_cast<size_t>(Mappings.Count()));
        // emplace keeps the entry already there, so of several mappings with the same name the
        // lowest position wins.
        for (int i = 0; i < Mappings.Count(); ++i)
            if (const TLayerMapping* mapping = Mappings.Items(i)) index_.emplace(UpperCase(mapping->Name), i);
        indexGeneration_ = generation;
        indexCount_ = Mappings.Count();
    }
    const auto it = index_.find(UpperCase(name));
    // A miss is final even after a reorder, since that changes positions but not names.
    if (it == index_.end()) return nullptr;
    TLayerMapping* found = Mappings.Items(it->second);
    // The list may have been reordered in place since; then walk it.
    if (found && SameText(found->Name, name)) return found;
    for (int i = 0; i < Mappings.Count(); ++i)
        if (Mappings.Items(i) && SameText(Mappings.Items(i)->Name, name)) return Mappings.Items(i);
    return nullptr;
}

HRESULT TLayerMap::GetCount(int32_t& count) {
    count = Mappings.Count();
    return S_OK;
}

HRESULT TLayerMap::GetMapping(int32_t index, ILayerMapping*& mapping) {
    mapping = nullptr;
    return SafeCall([&] { ComOut(&mapping, static_cast<ILayerMapping*>(GetMappingObject(index))); });
}

HRESULT TLayerMap::AddMapping(ILayerMapping*& mapping) {
    mapping = nullptr;
    return SafeCall([&] { ComOut(&mapping, static_cast<ILayerMapping*>(AddMappingObject())); });
}

HRESULT TLayerMap::FindMapping(const WideString& name, ILayerMapping*& mapping) {
    mapping = nullptr;
    return SafeCall([&] {
        // An unknown name still returns success, so callers have to test the pointer as well as
        // the result code.
        if (TLayerMapping* found = FindMappingObject(WideToAnsiString(name)))
            ComOut(&mapping, static_cast<ILayerMapping*>(found));
    });
}

HRESULT TLayerMap::LoadFromFile(const WideString& fileName) {
    return SafeCall([&] {
        TIniFile ini(WideToAnsiString(fileName));
        LoadFromIni(ini);
    });
}

HRESULT TLayerMap::SaveToFile(const WideString& fileName) {
    return SafeCall([&] {
        TIniFile ini(WideToAnsiString(fileName));
        SaveToIni(ini);
    });
}

HRESULT TLayerMap::Clear() {
    return SafeCall([&] { Mappings.Clear(); });
}

void TLayerMap::AssignTo(ILayerMap* dest) {
    if (!dest) throw Exception("No layer map to assign to");
    // Dest has to be a different map, because it is emptied before the mappings here are read.
    OleCheck(dest->Clear());
    for (int i = 0; i < Mappings.Count(); ++i) {
        ComPtr<ILayerMapping> copy = ComFetch<ILayerMapping>([&](ILayerMapping*& m) { return dest->AddMapping(m); });
        if (!copy) throw Exception("The layer map made no mapping");
        // The call is virtual, so a derived mapping can hand over its extra data as well.
        OleCheck(Mappings.Items(i)->AssignTo(copy.get()));
    }
}

void TLayerMap::LoadFromIni(TCustomIniFile& ini) {
    if (!ini.SectionExists(cLayerMapSection)) return;
    for (int n = 0;; ++n) {
        const AnsiString nameKey = "LayerName" + IntToStr(n);
        const AnsiString layerKey = "PCBLayer" + IntToStr(n);
        // The numbering must have no gaps: with entries 0, 1 and 3, reading stops after 1.
        if (!ini.ValueExists(cLayerMapSection, nameKey) || !ini.ValueExists(cLayerMapSection, layerKey)) break;
        const AnsiString name = ini.ReadString(cLayerMapSection, nameKey, "Layer");
        // Entries whose name matches no mapping are passed over, and mappings the file does not
        // name keep their layer.
        if (TLayerMapping* mapping = FindMappingObject(name)) {
            const TV7_Layer layer = StringToLayerById(ini.ReadString(cLayerMapSection, layerKey, "NoLayer"));
            OleCheck(mapping->SetLayer(LayerValue(layer)));
        }
    }
}

void TLayerMap::SaveToIni(TCustomIniFile& ini) const {
    // Erasing first matters when the map has shrunk: after saving ten entries and then four, the
    // old entries 4 to 9 would otherwise still be read by LoadFromIni.
    ini.EraseSection(cLayerMapSection);
    for (int i = 0; i < Mappings.Count(); ++i) {
        const TLayerMapping& mapping = *Mappings.Items(i);
        ini.WriteString(cLayerMapSection, "LayerName" + IntToStr(i), mapping.Name);
        ini.WriteString(cLayerMapSection, "PCBLayer" + IntToStr(i), LayerToStringById(mapping.Layer));
    }
}

void TLayerMap::AssignFreeLayers(const TList& list, IPCB_LayerSet* usedLayers, TLayerKind kind) {
    for (int i = 0; i < list.Count(); ++i) {
        auto* mapping = static_cast<TLayerMapping*>(list.Items(i));
        // Mappings that already have a layer are left alone, so earlier choices survive.
        if (!mapping || !IsNoLayer(mapping->Layer)) continue;
        const TV7_Layer layer = FirstFreeLayerOfKind(kind, usedLayers);
        mapping->Layer = layer;
        // The layer is recorded before the next mapping searches, which is what makes that search
        // move on to another one.
        if (usedLayers && !IsNoLayer(layer)) {
            IPCB_LayerSet* self = nullptr;
            OleCheck(usedLayers->Include(layer, self));
            // Include hands back an interface reference through self, which has to be released
            // here.
            if (self) self->Release();
        }
    }
}
