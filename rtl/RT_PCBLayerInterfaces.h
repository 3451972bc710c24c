// The host's layer-set, layer-iterator and layer-utility interfaces.
//
// The system answers all of them with objects of its own (RT_PCBProcs): the
// host takes sets of layers wherever an operation applies to several layers
// and walks layers through iterators, and both are built in process.
//
// Methods are in the host's slot order (the first own method is slot 3).
// Every method answers S_OK or a failing result; results come through
// reference out-parameters. An interface pointer handed out through an
// out-parameter carries a reference that the caller owns (take it with
// ComPtr<T>::attach). Operations that the host calls "self" hand out the
// object they were called on, so that calls can be chained.
#pragma once

#include <cstdint>

#include "ComBase.h"
#include "RT_PCB.h"
#include "WinStrings.h"

struct IPCB_LayerIterator;
class TPCB_LayerSetBase;

// A set of legacy layer numbers: bit n for legacy layer n (0..82 used).
struct TLegacyLayerSet {
    uint8_t Bits[11] = {};

    constexpr bool Has(unsigned n) const { return n < 88 && (Bits[n / 8] >> (n % 8)) & 1u; }
    constexpr void Set(unsigned n) {
        if (n < 88) Bits[n / 8] = static_cast<uint8_t>(Bits[n / 8] | (1u << (n % 8)));
    }
};

struct IPCB_LayerSet : IUnknown {
    static constexpr GUID IID{0xFDEB86B7, 0x224D, 0x4616, {0x80, 0x0C, 0xD6, 0x61, 0xE1, 0x69, 0xA0, 0x9E}};
    virtual HRESULT Contains(TV7_Layer layer, bool& result) = 0;                                     // 3
    virtual HRESULT IncludeIterator(IPCB_LayerIterator* iterator, IPCB_LayerSet*& self) = 0;         // 4
    virtual HRESULT Include(TV7_Layer layer, IPCB_LayerSet*& self) = 0;                              // 5
    virtual HRESULT IncludeKinds(TLayerKindSet kinds, IPCB_LayerSet*& self) = 0;                     // 6
    virtual HRESULT IncludeArray(const TV7_Layer* layers, int32_t count, IPCB_LayerSet*& self) = 0;  // 7
    virtual HRESULT IncludeSet(IPCB_LayerSet* other, IPCB_LayerSet*& self) = 0;                      // 8
    virtual HRESULT Exclude(TV7_Layer layer, IPCB_LayerSet*& self) = 0;                              // 9
    virtual HRESULT ExcludeArray(const TV7_Layer* layers, int32_t count, IPCB_LayerSet*& self) = 0;  // 10
    virtual HRESULT ExcludeKinds(TLayerKindSet kinds, IPCB_LayerSet*& self) = 0;                     // 11
    virtual HRESULT ExcludeKinds1To16(IPCB_LayerSet*& self) = 0;                                     // 12
    virtual HRESULT HasNoFullPartition(bool& result) = 0;                                            // 13
    virtual HRESULT CreateIterator(IPCB_LayerIterator*& iterator) = 0;                               // 14
    virtual HRESULT FirstLayer(TV7_Layer& layer) = 0;                                                // 15
    virtual HRESULT ExcludeAllSignalLayers(IPCB_LayerSet*& self) = 0;                                // 16
    virtual HRESULT ExcludeAllMechanicalLayers(IPCB_LayerSet*& self) = 0;                            // 17
    virtual HRESULT ExcludeAllInternalPlanes(IPCB_LayerSet*& self) = 0;                              // 18
    virtual HRESULT IncludeAllSignalLayers(IPCB_LayerSet*& self) = 0;                                // 19
    virtual HRESULT IncludeAllStandardLayers(IPCB_LayerSet*& self) = 0;                              // 20
    virtual HRESULT IncludeAllMechanicalLayers(IPCB_LayerSet*& self) = 0;                            // 21
    virtual HRESULT IncludeAllInternalPlanes(IPCB_LayerSet*& self) = 0;                              // 22
    // The same as slot 20 (the host has the operation twice).
    virtual HRESULT IncludeAllStandardLayers2(IPCB_LayerSet*& self) = 0;                             // 23
    virtual HRESULT IncludeAll(IPCB_LayerSet*& self) = 0;                                            // 24
    virtual HRESULT HasInternalPlanes(bool& result) = 0;                                             // 25
    virtual HRESULT Complement(IPCB_LayerSet*& result) = 0;                                          // 26
    virtual HRESULT Intersection(IPCB_LayerSet* other, IPCB_LayerSet*& result) = 0;                  // 27
    virtual HRESULT Union(IPCB_LayerSet* other, IPCB_LayerSet*& result) = 0;                         // 28
    virtual HRESULT IsFull(bool& result) = 0;                                                        // 29
    virtual HRESULT IsEmpty(bool& result) = 0;                                                       // 30
    virtual HRESULT Clone(IPCB_LayerSet*& result) = 0;                                               // 31
    virtual HRESULT ToText(WideString& text) = 0;                                                    // 32
    virtual HRESULT IsEqual(IPCB_LayerSet* other, bool& result) = 0;                                 // 33
    virtual HRESULT IsEqualToKinds(TLayerKindSet kinds, bool& result) = 0;                           // 34
    virtual HRESULT SaveToString(AnsiString& text) = 0;                                              // 35
    virtual HRESULT IncludeLegacySet(const TLegacyLayerSet& legacySet, IPCB_LayerSet*& self) = 0;    // 36
    virtual HRESULT IncludeLegacyLayer(uint8_t number, IPCB_LayerSet*& self) = 0;                    // 37
};

// Private to the system: reaches the object behind a set of this
// implementation, so that two sets can be combined partition by partition.
struct ILayerSetImplementation : IUnknown {
    static constexpr GUID IID{0x763032D7, 0x4AA3, 0x461B, {0xB4, 0x84, 0xA5, 0x0E, 0x9D, 0x6B, 0x44, 0xC8}};
    virtual HRESULT GetImplementation(TPCB_LayerSetBase*& object) = 0;  // 3
};

struct IPCB_LayerIterator : IUnknown {
    static constexpr GUID IID{0xC7FBFF9D, 0x365F, 0x43E5, {0x8A, 0x08, 0xF1, 0xB1, 0x43, 0x0F, 0xB4, 0x7A}};
    virtual HRESULT First(bool& result) = 0;                                          // 3
    virtual HRESULT Reset() = 0;                                                      // 4
    virtual HRESULT Next(bool& result) = 0;                                           // 5
    virtual HRESULT Layer(TV7_Layer& layer) = 0;                                      // 6
    virtual HRESULT AddSignalLayersFilter(IPCB_LayerIterator*& self) = 0;             // 7
    virtual HRESULT AddElectricalLayersFilter(IPCB_LayerIterator*& self) = 0;         // 8
    virtual HRESULT AddInternalPlanesFilter(IPCB_LayerIterator*& self) = 0;           // 9
    virtual HRESULT AddMechanicalLayersFilter(IPCB_LayerIterator*& self) = 0;         // 10
    virtual HRESULT AddStandardLayersFilter(IPCB_LayerIterator*& self) = 0;           // 11
    virtual HRESULT SetFilter(IPCB_LayerSet* filter, IPCB_LayerIterator*& self) = 0;  // 12
    virtual HRESULT SetKindFilter(TLayerKindSet kinds, IPCB_LayerIterator*& self) = 0;  // 13
};

// An iterator over a layer hash that also reads and writes the entry values.
struct ILayerValueIterator : IPCB_LayerIterator {
    static constexpr GUID IID{0x85688C02, 0x3D25, 0x4029, {0xA5, 0xF5, 0xA3, 0xF7, 0x0A, 0xF2, 0x0A, 0x2B}};
    virtual HRESULT Value(int32_t& value) = 0;    // 14
    virtual HRESULT SetValue(int32_t value) = 0;  // 15
};

// An iterator over a fixed list of layers, in either direction.
struct ILayerListIterator : IPCB_LayerIterator {
    static constexpr GUID IID{0x991E38D3, 0x41E7, 0x4863, {0xAA, 0x41, 0x1E, 0x3B, 0x7E, 0x36, 0x1A, 0xBE}};
    virtual HRESULT GetForward(bool& forward) = 0;    // 14
    virtual HRESULT SetForward(bool forward) = 0;     // 15
    virtual HRESULT Position(int32_t& position) = 0;  // 16
};

// Makers and algebra of layer sets; every maker hands out a new set.
struct IPCB_LayerSetUtils : IUnknown {
    static constexpr GUID IID{0xBBD6146A, 0xA3DE, 0x4117, {0x88, 0x98, 0x87, 0x84, 0x61, 0xEF, 0x30, 0x10}};
    virtual HRESULT CreateLayerSetWithLayer(TV7_Layer layer, IPCB_LayerSet*& set) = 0;                     // 3
    virtual HRESULT CreateLayerSetFromKinds(TLayerKindSet kinds, IPCB_LayerSet*& set) = 0;                 // 4
    virtual HRESULT CreateLayerSetFromArray(const TV7_Layer* layers, int32_t count, IPCB_LayerSet*& set) = 0;  // 5
    virtual HRESULT CreateLayerSetFromLegacySet(const TLegacyLayerSet& legacySet, IPCB_LayerSet*& set) = 0;  // 6
    virtual HRESULT CreateLayerSetFromIterator(IPCB_LayerIterator* iterator, IPCB_LayerSet*& set) = 0;     // 7
    virtual HRESULT Complement(IPCB_LayerSet* source, IPCB_LayerSet*& set) = 0;                           // 8
    virtual HRESULT Union(IPCB_LayerSet* a, IPCB_LayerSet* b, IPCB_LayerSet*& set) = 0;                    // 9
    virtual HRESULT Intersection(IPCB_LayerSet* a, IPCB_LayerSet* b, IPCB_LayerSet*& set) = 0;             // 10
    virtual HRESULT AreDisjoint(IPCB_LayerSet* a, IPCB_LayerSet* b, bool& result) = 0;                     // 11
    virtual HRESULT AreEqual(IPCB_LayerSet* a, IPCB_LayerSet* b, bool& result) = 0;                        // 12
    virtual HRESULT CreateEmptyLayerSet(IPCB_LayerSet*& set) = 0;                                         // 13
    virtual HRESULT CreateSystemLayersSet(IPCB_LayerSet*& set) = 0;                                       // 14
    // The same as slot 13.
    virtual HRESULT CreateEmptyLayerSet2(IPCB_LayerSet*& set) = 0;                                        // 15
    virtual HRESULT CreateInternalPlaneLayersSet(IPCB_LayerSet*& set) = 0;                                // 16
    virtual HRESULT CreateAllLayersSet(IPCB_LayerSet*& set) = 0;                                          // 17
    virtual HRESULT CreateSignalLayersSet(IPCB_LayerSet*& set) = 0;                                       // 18
    virtual HRESULT CreateStandardLayersSet(IPCB_LayerSet*& set) = 0;                                     // 19
    virtual HRESULT CreateMechanicalLayersSet(IPCB_LayerSet*& set) = 0;                                   // 20
    virtual HRESULT LayerSetFromString(const AnsiString& text, IPCB_LayerSet*& set) = 0;                  // 21
    virtual HRESULT LayerSetToString(IPCB_LayerSet* set, AnsiString& text) = 0;                           // 22
};

struct IPCBFactory : IUnknown {
    static constexpr GUID IID{0xCE97E555, 0x1985, 0x47E0, {0x9D, 0xE1, 0xBB, 0x2C, 0x5B, 0x17, 0x6D, 0xE1}};
    virtual HRESULT CreateLayerSet(IPCB_LayerSet*& set) = 0;                                                // 3
    virtual HRESULT CreateLayerSetWithLayer(TV7_Layer layer, IPCB_LayerSet*& set) = 0;                      // 4
    virtual HRESULT CreateAllLayersSet(IPCB_LayerSet*& set) = 0;                                           // 5
    virtual HRESULT CreateSignalLayersSet(IPCB_LayerSet*& set) = 0;                                        // 6
    virtual HRESULT CreateLayerSetFromKinds(TLayerKindSet kinds, IPCB_LayerSet*& set) = 0;                  // 7
    virtual HRESULT CreateLayerSetFromLegacySet(const TLegacyLayerSet& legacySet, IPCB_LayerSet*& set) = 0;  // 8
};

// Layer names, tests, free layers and the walk over every layer.
struct IPCB_LayerUtils : IUnknown {
    static constexpr GUID IID{0x0E8E1613, 0x961F, 0x41A7, {0xA3, 0x3E, 0x99, 0xEA, 0x3E, 0xC7, 0x36, 0x7B}};
    virtual HRESULT LayerToString(TV7_Layer layer, WideString& name) = 0;                              // 3
    virtual HRESULT IsMidLayer(TV7_Layer layer, bool& result) = 0;                                    // 4
    virtual HRESULT IsMechanicalLayer(TV7_Layer layer, bool& result) = 0;                             // 5
    virtual HRESULT IsInternalPlaneLayer(TV7_Layer layer, bool& result) = 0;                          // 6
    virtual HRESULT FirstFreeLayer(uint8_t kind, IPCB_LayerSet* used, TV7_Layer& layer) = 0;           // 7
    virtual HRESULT AllLayersIterator(ILayerListIterator*& iterator) = 0;                             // 8
};
