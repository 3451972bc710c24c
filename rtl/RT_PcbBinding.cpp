/*
 * Forwards calls to the host's PCB library through one table of addresses, looked up by name and
 * reached by slot number. A wrapper gets its address from Entry, which binds the table first while
 * no module is known, and answers a neutral value if the slot is empty. Most of the state is the
 * module handle and the table, which are replaced together at each binding.
 */
#include "RT_PcbBinding.h"

#include <algorithm>

#include "DynLib.h"

namespace {

// Plain process-wide values: the binding runs at library start-up, before
// the C++ objects of other files may exist.
constinit void* gModule = nullptr;
// Indexed by PcbApiSlot in the same order as PcbApiEntryNames, so names and slots must be changed
// together.
constinit void* gEntries[PcbSlotCount] = {};
constinit int32_t gBindCount = 0;

constexpr const char* cPcbLibraryName = "QelPcb.dll";

// F must be the function type of the same slot, because the cast hides a mismatch from the
// compiler. Only a missing module triggers a new binding: once it is found, a slot left empty by a
// missing export stays empty until Pcb_BindEntryPoints runs again.
template <class F>
F Entry(PcbApiSlot slot) {
    if (!gModule) Pcb_BindEntryPoints();
    return reinterpret_cast<F>(gEntries[slot]);
}

}  // namespace

void Pcb_BindEntryPoints() {
    ++gBindCount;
    // GetModuleHandle adds no reference to the module, so there is nothing to release at unload.
    gModule = GetModuleHandle(cPcbLibraryName);
    for (int i = 0; i < PcbSlotCount; ++i)
        gEntries[i] = gModule ? GetProcAddress(gModule, PcbApiEntryNames[i]) : nullptr;
}

void Pcb_EnsureBound() {
    if (!gModule) Pcb_BindEntryPoints();
}

void* Pcb_ModuleHandle() { return gModule; }

// Reads the table without binding, so it can return nullptr where a wrapper call would have bound
// first.
void* Pcb_EntryAddress(PcbApiSlot slot) {
    if (slot < 0 || slot >= PcbSlotCount) return nullptr;
    return gEntries[slot];
}

int32_t Pcb_BindCount() { return gBindCount; }

// The bind count is not reset, so running this again adds one to it.
void InitPcbBindingUnit() {
    gModule = nullptr;
    Pcb_BindEntryPoints();
}

void FinalizePcbBindingUnit() {}

// ---------------------------------------------------------------------------
// The plain wrappers.

#define PCB_DEFINE_WRAPPER_AUTO(PREFIX, NAME, RESULT, NEUTRAL, PARAMS, ARGS) \
    RESULT Pcb_##NAME PARAMS {                                             \
        auto entry = Entry<PREFIX##NAME##_t>(PcbSlot_##NAME);              \
        if (!entry) return NEUTRAL;                                        \
        return entry ARGS;                                                 \
    }
#define PCB_DEFINE_WRAPPER_OWN(PREFIX, NAME, RESULT, NEUTRAL, PARAMS, ARGS)
#define PCB_DEFINE_WRAPPER_NONE(PREFIX, NAME, RESULT, NEUTRAL, PARAMS, ARGS)
// WRAP is pasted onto the macro name: AUTO produces a body, while OWN and NONE expand to nothing.
// The header picks its declarations by the same tags.
#define PCB_DEFINE_WRAPPER(PREFIX, NAME, RESULT, NEUTRAL, WRAP, PARAMS, ARGS) \
    PCB_DEFINE_WRAPPER_##WRAP(PREFIX, NAME, RESULT, NEUTRAL, PARAMS, ARGS)
PCBAPI_ENTRIES(PCB_DEFINE_WRAPPER)

// ---------------------------------------------------------------------------
// Wrappers that do more than forward.

PcbHandle Pcb_CreateIteratorOnLayer(PcbHandle container, uint8_t kind, uint8_t method, uint8_t legacyLayer) {
    return Pcb_CreateIterator(container, kind, method, LegacyLayerToLayer(legacyLayer));
}

void Pcb_GetDesignatorDisplayString(PcbHandle h, ShortString& text) {
    // Emptied before the lookup, so a missing entry leaves no old text behind.
    text = "";
    auto entry = Entry<PcbApi_GetDesignatorDisplayString_t>(PcbSlot_GetDesignatorDisplayString);
    if (!entry) return;
    PcbShortString scratch{};
    entry(h, &scratch);
    // Bytes + 1 skips the length byte. A length of 255 is cut to 254.
    text = std::string_view(reinterpret_cast<const char*>(scratch.Bytes + 1), std::min<size_t>(scratch.Length(), 254));
}

int32_t Pcb_QueryPadCache(uint8_t d, PcbHandle pad, uint8_t* cacheByte1, int32_t* cacheValue1, int32_t* cacheValue2,
                          int32_t* cacheValue3, uint8_t* cacheByte2, int32_t* cacheValue4, int32_t* pasteMaskExpansion,
                          int32_t* solderMaskExpansion, PcbPlaneConnections* planeConnections, int32_t* cacheValue5,
                          int32_t* cacheValue6, uint8_t* cacheByte3, uint8_t* cacheByte4,
                          uint8_t* pasteMaskExpansionMode, uint8_t* solderMaskExpansionMode, uint8_t* cacheByte5,
                          uint8_t* cacheByte6, uint8_t* connectMode) {
    auto cache = Entry<PcbApi_QueryPadCache_t>(PcbSlot_QueryPadCache);
    if (!cache) return 0;
    int32_t result = cache(d, pad, cacheByte1, cacheValue1, cacheValue2, cacheValue3, cacheByte2, cacheValue4,
                           pasteMaskExpansion, solderMaskExpansion, cacheValue5, cacheValue6, cacheByte3, cacheByte4,
                           pasteMaskExpansionMode, solderMaskExpansionMode, cacheByte5, cacheByte6);
    auto connect = Entry<PcbApi_QueryPadConnectToLayer_t>(PcbSlot_QueryPadConnectToLayer);
    if (connect) {
        // Plane 39 uses byte 0 and plane 54 byte 15. All sixteen calls share connectMode, so after
        // a fetch it holds what the last call to write it left there.
        for (uint8_t layer = eInternalPlane1; layer <= eInternalPlane16; ++layer)
            connect(d, pad, layer, &planeConnections->Bytes[layer - eInternalPlane1], connectMode);
    }
    return result;
}

// Passes the record's fields by address in the entry's order. Neighbours of the same type, such as
// the two mask expansions, could be swapped without a compiler error.
int32_t Pcb_QueryPadCache(uint8_t d, PcbHandle pad, TPcbPadCache& c) {
    return Pcb_QueryPadCache(d, pad, &c.CacheByte1, &c.CacheValue1, &c.CacheValue2, &c.CacheValue3, &c.CacheByte2,
                             &c.CacheValue4, &c.PasteMaskExpansion, &c.SolderMaskExpansion, &c.PlaneConnections,
                             &c.CacheValue5, &c.CacheValue6, &c.CacheByte3, &c.CacheByte4, &c.PasteMaskExpansionMode,
                             &c.SolderMaskExpansionMode, &c.CacheByte5, &c.CacheByte6, &c.ConnectMode);
}

// The host's answer to a dimension kind's own record is not passed on: the
// dimension's result is that of its common record.
#define PCB_DIMENSION_KIND_WRAPPER(NAME, PARAMS, ARGS)                 \
    int32_t Pcb_##NAME PARAMS {                                        \
        if (auto entry = Entry<PcbApi_##NAME##_t>(PcbSlot_##NAME)) entry ARGS; \
        return 0;                                                      \
    }
// When the entry is missing the values behind the pointers stay as the caller set them, and the
// result of 0 does not show it.
PCB_DIMENSION_KIND_WRAPPER(QueryAngularDimension, (uint8_t d, PcbHandle h, int32_t* value1, int32_t* value2),
                           (d, h, value1, value2))
PCB_DIMENSION_KIND_WRAPPER(QueryRadialDimension, (uint8_t d, PcbHandle h, double* value), (d, h, value))
PCB_DIMENSION_KIND_WRAPPER(QueryLeaderDimension, (uint8_t d, PcbHandle h, uint8_t* byte1, uint8_t* byte2, uint8_t* byte3),
                           (d, h, byte1, byte2, byte3))
PCB_DIMENSION_KIND_WRAPPER(QueryDatumDimension, (uint8_t d, PcbHandle h, double* value), (d, h, value))
PCB_DIMENSION_KIND_WRAPPER(QueryBaselineDimension, (uint8_t d, PcbHandle h, double* value), (d, h, value))
PCB_DIMENSION_KIND_WRAPPER(QueryCenterDimension, (uint8_t d, PcbHandle h, double* value), (d, h, value))
