/*
 * Extends the framework's layer map with a Y-ZAN type on each mapping and assigns default host
 * layers. ApplyDefaults makes one pass for each entry of cSteps: it collects the mappings of that
 * step's types, gives known names their fixed layer, and leaves the rest to AssignFreeLayers.
 * Reference counts do not control lifetime here, as AddRef and Release are fixed at 1.
 */
#include "YZANLayerMap.h"

#include <initializer_list>
#include <utility>

#include "RT_PCBProcs.h"
#include "SysUtils.h"

namespace {

struct TDefaultName {
    const char* Name;
    uint8_t Legacy;
};

// One pass of ApplyDefaults: the types it takes, the names with a fixed layer, and the kind of
// layer that serves the rest.
struct TDefaultStep {
    std::initializer_list<uint8_t> Types;
    std::initializer_list<TDefaultName> Names;
    TLayerKind FreeKind;
};

const TDefaultStep cSteps[3] = {
    {{cYZANLayerSignal}, {{"Top", 1}, {"Bot", 32}, {"Bottom", 32}}, TLayerKind::MidLayer},
    {{cYZANLayerPlane}, {{"Ground", 39}, {"Power", 40}}, TLayerKind::InternalPlane},
    {{cYZANLayerNonSignal, cYZANLayerLibrary},
     {{"Board", 56}, {"Top Mask", 37}, {"Bot Mask", 38}, {"Top Silk", 33}, {"Bot Silk", 34}, {"Top Paste", 35},
      {"Bot Paste", 36}, {"Drill", 73}, {"Top Assy", 57}, {"Bot Assy", 58}},
     TLayerKind::Mechanical},
};

}  // namespace

HRESULT TYZANLayerMapping::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IYZANLayerMapping::IID) {
        *out = static_cast<IYZANLayerMapping*>(this);
        return S_OK;
    }
    return TLayerMapping::QueryInterface(iid, out);
}

HRESULT TYZANLayerMapping::AssignTo(ILayerMapping* dest) {
    return SafeCall([&] {
        if (!dest) return;
        IYZANLayerMapping* yzan = nullptr;
        // Querying before copying leaves a destination of another kind wholly unchanged.
        if (FAILED(dest->QueryInterface(IYZANLayerMapping::IID, reinterpret_cast<void**>(&yzan))) || !yzan) return;
        OleCheck(TLayerMapping::AssignTo(dest));
        yzan->SetYZANLayerType(YZANLayerType);
        yzan->Release();
    });
}

HRESULT TYZANLayerMapping::GetYZANLayerType(uint8_t& type) {
    type = YZANLayerType;
    return S_OK;
}

HRESULT TYZANLayerMapping::SetYZANLayerType(uint8_t type) {
    YZANLayerType = type;
    return S_OK;
}

HRESULT TYZANLayerMap::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IYZANLayerMap::IID) {
        *out = static_cast<IYZANLayerMap*>(this);
        return S_OK;
    }
    return TLayerMap::QueryInterface(iid, out);
}

TYZANLayerMapping* TYZANLayerMap::AddYZANMapping(const AnsiString& name, uint8_t type) {
    // The cast relies on the map holding TYZANLayerMapping objects, which is what the
    // CreateMapping override returns.
    auto* mapping = static_cast<TYZANLayerMapping*>(AddMappingObject());
    mapping->Name = name;
    mapping->YZANLayerType = type;
    return mapping;
}

HRESULT TYZANLayerMap::ApplyDefaults() {
    return SafeCall([&] {
        for (const TDefaultStep& step : cSteps) {
            TList list;
            for (int32_t i = 0; i < Count(); ++i) {
                auto* mapping = static_cast<TYZANLayerMapping*>(GetMappingObject(i));
                for (uint8_t type : step.Types)
                    if (mapping->YZANLayerType == type) list.Add(mapping);
            }
            list.Sort(CompareMappingNames);
            ComPtr<IPCB_LayerSet> used = NewLayerSet();
            for (int32_t i = 0; i < list.Count(); ++i) {
                auto* mapping = static_cast<TYZANLayerMapping*>(list[i]);
                // Drops any earlier assignment. For signal mappings "Aux" and "Top", Aux stays at
                // NoLayer and Top gets legacy layer 1.
                mapping->Layer = NoLayer;
                for (const TDefaultName& n : step.Names)
                    if (SameText(mapping->Name, n.Name)) mapping->Layer = LegacyLayerToLayer(n.Legacy);
                if (IsNoLayer(mapping->Layer)) continue;
                IPCB_LayerSet* self = nullptr;
                // Include hands back an interface reference, which has to be released.
                if (SUCCEEDED(used->Include(mapping->Layer, self)) && self) self->Release();
            }
            // Runs after the loop, so that used already holds the layers of all the named
            // mappings.
            AssignFreeLayers(list, used.get(), step.FreeKind);
        }
    });
}
