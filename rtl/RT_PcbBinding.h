// The binding of the host's PCB library and the wrappers of its entries.
//
// The host loads "QelPcb.dll" itself; a plug-in only looks it up among the
// loaded modules, never loads it. Every wrapper binds first when the table is
// not bound yet, so a library that started before the host's PCB library
// finds it at its next call. A missing library or a missing entry makes the
// wrapper answer a fixed neutral result without calling anything.
//
// Wrappers bear the entry's name with Pcb_ in place of PcbApi_ and take the
// entry's arguments in the same order (RT_PcbApi.h); the few that do more
// than forward are declared below by hand.
#pragma once

#include <cstdint>

#include "RT_PCB.h"
#include "RT_PcbApi.h"
#include "WinStrings.h"

// Looks "QelPcb.dll" up among the loaded modules and binds every entry of the
// table by name, in binding order; a slot stays empty when the module is not
// loaded or does not export the name.
void Pcb_BindEntryPoints();
// Binds when no module was found yet. Every wrapper calls it first.
void Pcb_EnsureBound();

// The module found by the last binding (nullptr while none), and the address
// bound into a slot (nullptr while unbound).
void* Pcb_ModuleHandle();
void* Pcb_EntryAddress(PcbApiSlot slot);
// How many times the table was bound (so that the retry on every call can be
// watched).
int32_t Pcb_BindCount();

// The unit's load and unload steps: the module handle is cleared and the
// table bound once; nothing is unbound at unload.
void InitPcbBindingUnit();
void FinalizePcbBindingUnit();

// The plain wrappers, generated from the table.
#define PCB_DECLARE_WRAPPER_AUTO(PREFIX, NAME, RESULT, PARAMS) RESULT Pcb_##NAME PARAMS;
#define PCB_DECLARE_WRAPPER_OWN(PREFIX, NAME, RESULT, PARAMS)
#define PCB_DECLARE_WRAPPER_NONE(PREFIX, NAME, RESULT, PARAMS)
#define PCB_DECLARE_WRAPPER(PREFIX, NAME, RESULT, NEUTRAL, WRAP, PARAMS, ARGS) \
    PCB_DECLARE_WRAPPER_##WRAP(PREFIX, NAME, RESULT, PARAMS)
PCBAPI_ENTRIES(PCB_DECLARE_WRAPPER)
#undef PCB_DECLARE_WRAPPER
#undef PCB_DECLARE_WRAPPER_AUTO
#undef PCB_DECLARE_WRAPPER_OWN
#undef PCB_DECLARE_WRAPPER_NONE

// ---------------------------------------------------------------------------
// Wrappers that do more than forward.

// The iterator over a container's objects of a kind on a layer value.
inline PcbHandle Pcb_CreateIterator(PcbHandle container, uint8_t kind, uint8_t method, TV7_Layer layer) {
    return Pcb_CreateIterator(container, kind, method, layer.Value);
}
// The same with a legacy layer number (0 the empty layer).
PcbHandle Pcb_CreateIteratorOnLayer(PcbHandle container, uint8_t kind, uint8_t method, uint8_t legacyLayer);

// The host's display text of a text object: emptied first, then at most 254
// characters of what the host writes.
void Pcb_GetDesignatorDisplayString(PcbHandle h, ShortString& text);

// The pad's cache record with the connection byte of each internal plane.
// The cache entry takes every value but the plane block and the last one;
// then, when the host has the per-plane entry, each plane 39..54 is
// exchanged with its byte of the block and the last value.
int32_t Pcb_QueryPadCache(uint8_t d, PcbHandle pad, uint8_t* cacheByte1, int32_t* cacheValue1, int32_t* cacheValue2,
                          int32_t* cacheValue3, uint8_t* cacheByte2, int32_t* cacheValue4, int32_t* pasteMaskExpansion,
                          int32_t* solderMaskExpansion, PcbPlaneConnections* planeConnections, int32_t* cacheValue5,
                          int32_t* cacheValue6, uint8_t* cacheByte3, uint8_t* cacheByte4,
                          uint8_t* pasteMaskExpansionMode, uint8_t* solderMaskExpansionMode, uint8_t* cacheByte5,
                          uint8_t* cacheByte6, uint8_t* connectMode);

// The pad cache as one record, for callers that read it, change a few values
// and write it back whole. A mode of 2 marks an expansion as given.
struct TPcbPadCache {
    uint8_t CacheByte1 = 0;
    int32_t CacheValue1 = 0;
    int32_t CacheValue2 = 0;
    int32_t CacheValue3 = 0;
    uint8_t CacheByte2 = 0;
    int32_t CacheValue4 = 0;
    int32_t PasteMaskExpansion = 0;
    int32_t SolderMaskExpansion = 0;
    PcbPlaneConnections PlaneConnections{};
    int32_t CacheValue5 = 0;
    int32_t CacheValue6 = 0;
    uint8_t CacheByte3 = 0;
    uint8_t CacheByte4 = 0;
    uint8_t PasteMaskExpansionMode = 0;
    uint8_t SolderMaskExpansionMode = 0;
    uint8_t CacheByte5 = 0;
    uint8_t CacheByte6 = 0;
    uint8_t ConnectMode = 0;
};
int32_t Pcb_QueryPadCache(uint8_t d, PcbHandle pad, TPcbPadCache& cache);

// The kind records of dimensions. Whatever the host answers, these give 0.
int32_t Pcb_QueryAngularDimension(uint8_t d, PcbHandle h, int32_t* value1, int32_t* value2);
int32_t Pcb_QueryRadialDimension(uint8_t d, PcbHandle h, double* value);
int32_t Pcb_QueryLeaderDimension(uint8_t d, PcbHandle h, uint8_t* byte1, uint8_t* byte2, uint8_t* byte3);
int32_t Pcb_QueryDatumDimension(uint8_t d, PcbHandle h, double* value);
int32_t Pcb_QueryBaselineDimension(uint8_t d, PcbHandle h, double* value);
int32_t Pcb_QueryCenterDimension(uint8_t d, PcbHandle h, double* value);
