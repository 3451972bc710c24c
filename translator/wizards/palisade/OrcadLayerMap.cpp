/*
 * Extends the base layer mapping with an OrCAD layer number and type, and keeps a separate list
 * that pairs layer names with host layers. A mapping is reached through QueryInterface, and
 * AssignTo carries the two extra values over when the destination can take them. The name list
 * stores its layers in the object slots of a string list, and its adapter forwards interface calls
 * to that list inside Guarded.
 */
#include "OrcadLayerMap.h"

#include "SysUtils.h"

namespace {

// The position is the OrCAD type value, so the order is fixed: 0 gives "Routing", 5 gives
// "Unused".
constexpr const char* cOrcadLayerTypeNames[] = {"Routing", "Plane", "Documentation", "Jumper", "Drill", "Unused"};

// The layer is kept in the pointer value itself, so nothing is allocated or freed and the result
// must not be dereferenced. Passing through uint32_t makes negative layers survive: -1 becomes
// 0xFFFFFFFF and ObjectAsLayer turns it back into -1.
void* LayerAsObject(int32_t layer) { return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(layer))); }
int32_t ObjectAsLayer(void* object) { return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object))); }

}  // namespace

AnsiString OrcadLayerTypeName(uint8_t type) { return type <= cOrcadLayerUnused ? cOrcadLayerTypeNames[type] : ""; }

// ---------------------------------------------------------------------------
// TOrcadLayerMapping

HRESULT TOrcadLayerMapping::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // No reference is added, because AddRef and Release are constant here; whoever creates the
    // mapping decides how long it lives. IUnknown gets the same pointer as ILayerMapping.
    if (iid == IOrcadLayerMapping::IID) *out = static_cast<IOrcadLayerMapping*>(this);
    else if (iid == ILayerMapping::IID || iid == IUnknown::IID) *out = static_cast<ILayerMapping*>(static_cast<TLayerMapping*>(this));
    else return E_NOINTERFACE;
    return S_OK;
}

HRESULT TOrcadLayerMapping::AssignTo(ILayerMapping* dest) {
    return SafeCall([&] {
        OleCheck(TLayerMapping::AssignTo(dest));
        ComPtr<IOrcadLayerMapping> orcad;
        // The base values are already copied here, so a plain destination ends normally with those
        // alone.
        if (dest->QueryInterface(IOrcadLayerMapping::IID, orcad.put_void()) != S_OK || !orcad) return;
        OleCheck(orcad->SetOrcadLayerNumber(OrcadLayerNumber));
        OleCheck(orcad->SetOrcadLayerType(OrcadLayerType));
    });
}

HRESULT TOrcadLayerMapping::GetOrcadLayerNumber(int32_t& number) {
    number = OrcadLayerNumber;
    return S_OK;
}

HRESULT TOrcadLayerMapping::GetOrcadLayerType(uint8_t& type) {
    type = OrcadLayerType;
    return S_OK;
}

HRESULT TOrcadLayerMapping::SetOrcadLayerNumber(int32_t number) {
    OrcadLayerNumber = number;
    return S_OK;
}

HRESULT TOrcadLayerMapping::SetOrcadLayerType(uint8_t type) {
    OrcadLayerType = type;
    return S_OK;
}

// ---------------------------------------------------------------------------
// TLayerNameMap

bool TLayerNameMap::Add(const AnsiString& name, int32_t layer) {
    // The first layer wins: adding "TOP" with 5 after "Top" with 1 returns false and keeps 1.
    if (Names.IndexOf(name) >= 0) return false;
    Names.AddObject(name, LayerAsObject(layer));
    return true;
}

bool TLayerNameMap::Find(const AnsiString& name, int32_t& layer) const {
    const int index = Names.IndexOf(name);
    // On a miss the caller's layer stays untouched; the adapter's Find has set it to 0 beforehand.
    if (index < 0) return false;
    layer = ObjectAsLayer(Names.Objects(index));
    return true;
}

HRESULT TLayerMapAdapter::GetCount(int32_t& count) {
    count = 0;
    return Guarded([&] { count = Map()->Count(); });
}

HRESULT TLayerMapAdapter::GetName(int32_t index, WideString& name) {
    name.clear();
    return Guarded([&] { name = AnsiToWide(Map()->Names.Strings(index)); });
}

HRESULT TLayerMapAdapter::GetLayer(int32_t index, int32_t& layer) {
    layer = 0;
    return Guarded([&] { layer = ObjectAsLayer(Map()->Names.Objects(index)); });
}

HRESULT TLayerMapAdapter::SetLayer(int32_t index, int32_t layer) {
    return Guarded([&] { Map()->Names.PutObject(index, LayerAsObject(layer)); });
}

HRESULT TLayerMapAdapter::Add(const WideString& name, int32_t layer, bool& added) {
    added = false;
    return Guarded([&] { added = Map()->Add(WideToAnsiString(name), layer); });
}

HRESULT TLayerMapAdapter::Find(const WideString& name, int32_t& layer, bool& found) {
    layer = 0;
    found = false;
    return Guarded([&] { found = Map()->Find(WideToAnsiString(name), layer); });
}

HRESULT TLayerMapAdapter::Clear() {
    return Guarded([&] { Map()->Clear(); });
}

HRESULT TLayerMapAdapter::Reset() {
    // There are no default entries to restore, so this leaves an empty map, as Clear does.
    return Guarded([&] { Map()->Clear(); });
}
