// Layer lists, layer hashes, layer sets and layer iterators, and the plain
// routines that move lengths and layer names between the host and text.
//
// Layer sets are handed to the host through IPCB_LayerSet; the host and the
// importers also walk layers through the system's own IPCB_LayerIterator
// objects. A set keeps its members in four partitions (signal, mechanical,
// internal plane, standard layers); a partition is either the layers of its
// include list, or every layer of its kind except those of its exclude list,
// so "every signal layer but the top one" costs a flag and one entry.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Classes.h"
#include "RT_HashTable.h"
#include "RT_PCB.h"
#include "RT_PCBLayerInterfaces.h"

// Raised when an infinite layer set is iterated.
QUORIN_EXCEPTION_CLASS(EPCB_LayerSetException, Exception);

// ---------------------------------------------------------------------------
// A string list whose object slots hold layer values (never dereferenced or
// freed).

class TLayerStringList : public TStringList {
public:
    int AddLayer(const AnsiString& name, TV7_Layer layer);
    void InsertLayer(int index, const AnsiString& name, TV7_Layer layer);
    // Index errors are the string list's own.
    TV7_Layer GetLayer(int index) const;
    void SetLayer(int index, TV7_Layer layer);
};

// ---------------------------------------------------------------------------
// Layer hashes: layer value -> 32-bit value, on the bucket list (its walk
// order is the order of every layer-set walk and of the saved form).

class TCustomLayerHash : public TCustomPointerBucketList {
public:
    TCustomLayerHash(bool parentFallback, int32_t defaultValue, int32_t capacity);

    bool ExistsLayer(TV7_Layer layer) { return Exists(layer.Value); }
    void SetLayerValue(TV7_Layer layer, int32_t value) { SetValue(layer.Value, value); }
    int32_t RemoveLayer(TV7_Layer layer) { return static_cast<int32_t>(Remove(layer.Value)); }
    // Without fallback: the entry, else the default. With fallback: the
    // entry of the layer or else of the nearest enclosing group that has
    // one, else the default; EListError "Could not find value for Layer=..."
    // when nothing was found and no default is used.
    int32_t GetLayerValue(TV7_Layer layer);
    // An iterator over this hash; it must not outlive the hash.
    ComPtr<ILayerValueIterator> CreateLayerIterator();

    // A hash with fallback keeps entries equal to the default, so that they
    // can override their group.
    bool RemovesDefaults() override { return !ParentFallback; }
    // Stores every entry, in walk order, into target (rehashed for Count
    // first), skipping the layers that a given filter does not hold.
    virtual void CopyTo(TCustomLayerHash& target, IPCB_LayerSet* filter);
    // For hashes whose values are objects: frees each with the deleter set by
    // SetValueDeleter and stores 0 in its place. Without a deleter the
    // values are only cleared.
    virtual bool FreeValueObjects();
    virtual const char* ClassName() const { return "TCustomLayerHash"; }

    using TValueDeleter = void (*)(THashData value);
    void SetValueDeleter(TValueDeleter deleter) { deleter_ = deleter; }
    void SetUseDefault(bool useDefault) { FUseDefault = useDefault; }
    void SetDefault(int32_t value) { FDefault = value; }

    bool ParentFallback = false;

private:
    TValueDeleter deleter_ = nullptr;
};

class TLayerHash : public TCustomLayerHash {
public:
    using TCustomLayerHash::TCustomLayerHash;
    const char* ClassName() const override { return "TLayerHash"; }
};

// Serialised form of a layer hash (the include and exclude lists of a saved
// layer set): "SerializeLayerHash.Version=2,ClassName=TLayerHash,<id>=<value>,..."
// with each layer as its ToInteger_ForSave number.
AnsiString SerializeLayerHash(TCustomLayerHash& hash);
// Clears hash and reads text into it: integer ids, or display names when the
// text has a non-empty "Text" item. Items that do not convert are skipped.
void DeserializeLayerHash(const AnsiString& text, TCustomLayerHash& hash);

// ---------------------------------------------------------------------------
// Layer lists and iterators

class TLayerList : public TList {
public:
    int Add(TV7_Layer layer);
    TV7_Layer Get(int index) const;
};

// The reference counting of the classes below is defined out of line, in
// their own unit, so that each object is freed by the code that made it.
#define PCBPROCS_IUNKNOWN_OUT_OF_LINE(Class, ...)                                     \
    HRESULT Class::QueryInterface(REFIID iid, void** out) {                         \
        if (!out) return E_POINTER;                                                 \
        *out = nullptr;                                                             \
        if (::quorin_detail::QueryFirst<__VA_ARGS__>(this, iid, out)) return S_OK;  \
        if (iid == IUnknown::IID) {                                                 \
            *out = static_cast<::quorin_detail::FirstOf<__VA_ARGS__>*>(this);       \
            AddRef();                                                               \
            return S_OK;                                                            \
        }                                                                           \
        return E_NOINTERFACE;                                                       \
    }                                                                               \
    ULONG Class::AddRef() { return DoAddRef(); }                                    \
    ULONG Class::Release() { return DoRelease(); }

// Shared behaviour of the system's layer iterators over any of the three
// iterator interfaces: restart, the filter and the filter widening.
template <class Intf>
class TLayerIteratorBase : public Intf, public ComRefCount {
public:
    HRESULT First(bool& result) override;
    HRESULT Reset() override;
    HRESULT Next(bool& result) override;
    HRESULT Layer(TV7_Layer& layer) override;
    HRESULT AddSignalLayersFilter(IPCB_LayerIterator*& self) override;
    HRESULT AddElectricalLayersFilter(IPCB_LayerIterator*& self) override;
    HRESULT AddInternalPlanesFilter(IPCB_LayerIterator*& self) override;
    HRESULT AddMechanicalLayersFilter(IPCB_LayerIterator*& self) override;
    HRESULT AddStandardLayersFilter(IPCB_LayerIterator*& self) override;
    HRESULT SetFilter(IPCB_LayerSet* filter, IPCB_LayerIterator*& self) override;
    HRESULT SetKindFilter(TLayerKindSet kinds, IPCB_LayerIterator*& self) override;

    // The same operations for code of this library.
    bool DoFirst() { Restart = true; return DoNext(); }
    virtual bool Accept(TV7_Layer layer);
    virtual bool DoNext() = 0;
    virtual TV7_Layer CurrentLayer() = 0;
    void SetFilterSet(IPCB_LayerSet* filter) { Filter = filter; }
    IPCB_LayerSet* FilterSet() const { return Filter.get(); }

    ComPtr<IPCB_LayerSet> Filter;
    bool Restart = true;

protected:
    // Filter := Filter (an empty set when there is none) united with other.
    void WidenFilter(const ComPtr<IPCB_LayerSet>& other);
    HRESULT Self(IPCB_LayerIterator*& self);
};

// The members of a layer set: the include lists of its partitions in the
// order signal, mechanical, plane, standard. It keeps those lists alive.
class TLayerSetIterator : public TLayerIteratorBase<IPCB_LayerIterator> {
public:
    explicit TLayerSetIterator(std::vector<std::shared_ptr<TLayerHash>> lists);
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    bool DoNext() override;
    TV7_Layer CurrentLayer() override;

private:
    bool Advance();
    std::vector<std::shared_ptr<TLayerHash>> lists_;
    std::unique_ptr<THashTableIterator> current_;
    int32_t listIndex_ = -1;
};

// The entries of one layer hash, with their values.
class TLayerValueIterator : public TLayerIteratorBase<ILayerValueIterator> {
public:
    explicit TLayerValueIterator(TCustomLayerHash& hash);
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Value(int32_t& value) override;
    HRESULT SetValue(int32_t value) override;

    bool DoNext() override;
    TV7_Layer CurrentLayer() override;

private:
    std::unique_ptr<THashTableIterator> items_;
};

// A fixed list of layers, walked forward or backward.
class TLayerListIterator : public TLayerIteratorBase<ILayerListIterator> {
public:
    // Copies the layers of list; the caller keeps list.
    explicit TLayerListIterator(const TLayerList& list);
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetForward(bool& forward) override;
    HRESULT SetForward(bool forward) override;
    HRESULT Position(int32_t& position) override;

    bool DoNext() override;
    TV7_Layer CurrentLayer() override;
    int32_t CurrentPosition();

    bool Forward = false;

private:
    std::vector<TV7_Layer> layers_;
    std::vector<void*> data_;
    int32_t position_ = 0;
};

// ---------------------------------------------------------------------------
// Layer sets

// One quarter of a set: the layers of IncludeList, or (All) every layer of
// the partition except those of ExcludeList. Lists exist once needed.
class TSetPartition {
public:
    bool All = false;
    std::shared_ptr<TLayerHash> IncludeList;
    std::shared_ptr<TLayerHash> ExcludeList;

    // All false, lists freed.
    void MakeEmpty();
    // All true, lists freed.
    void MakeFull();
    // All true and no exceptions.
    bool IsFull() const;
    bool HasMembers() const;
    void Assign(const TSetPartition& source);
};

class TPCB_LayerSetBase : public IPCB_LayerSet, public ILayerSetImplementation, public ComRefCount {
public:
    TPCB_LayerSetBase() = default;
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IPCB_LayerSet
    HRESULT Contains(TV7_Layer layer, bool& result) override;
    HRESULT IncludeIterator(IPCB_LayerIterator* iterator, IPCB_LayerSet*& self) override;
    HRESULT Include(TV7_Layer layer, IPCB_LayerSet*& self) override;
    HRESULT IncludeKinds(TLayerKindSet kinds, IPCB_LayerSet*& self) override;
    HRESULT IncludeArray(const TV7_Layer* layers, int32_t count, IPCB_LayerSet*& self) override;
    HRESULT IncludeSet(IPCB_LayerSet* other, IPCB_LayerSet*& self) override;
    HRESULT Exclude(TV7_Layer layer, IPCB_LayerSet*& self) override;
    HRESULT ExcludeArray(const TV7_Layer* layers, int32_t count, IPCB_LayerSet*& self) override;
    HRESULT ExcludeKinds(TLayerKindSet kinds, IPCB_LayerSet*& self) override;
    HRESULT ExcludeKinds1To16(IPCB_LayerSet*& self) override;
    HRESULT HasNoFullPartition(bool& result) override;
    HRESULT CreateIterator(IPCB_LayerIterator*& iterator) override;
    HRESULT FirstLayer(TV7_Layer& layer) override;
    HRESULT ExcludeAllSignalLayers(IPCB_LayerSet*& self) override;
    HRESULT ExcludeAllMechanicalLayers(IPCB_LayerSet*& self) override;
    HRESULT ExcludeAllInternalPlanes(IPCB_LayerSet*& self) override;
    HRESULT IncludeAllSignalLayers(IPCB_LayerSet*& self) override;
    HRESULT IncludeAllStandardLayers(IPCB_LayerSet*& self) override;
    HRESULT IncludeAllMechanicalLayers(IPCB_LayerSet*& self) override;
    HRESULT IncludeAllInternalPlanes(IPCB_LayerSet*& self) override;
    HRESULT IncludeAllStandardLayers2(IPCB_LayerSet*& self) override;
    HRESULT IncludeAll(IPCB_LayerSet*& self) override;
    HRESULT HasInternalPlanes(bool& result) override;
    HRESULT Complement(IPCB_LayerSet*& result) override;
    HRESULT Intersection(IPCB_LayerSet* other, IPCB_LayerSet*& result) override;
    HRESULT Union(IPCB_LayerSet* other, IPCB_LayerSet*& result) override;
    HRESULT IsFull(bool& result) override;
    HRESULT IsEmpty(bool& result) override;
    HRESULT Clone(IPCB_LayerSet*& result) override;
    HRESULT ToText(WideString& text) override;
    HRESULT IsEqual(IPCB_LayerSet* other, bool& result) override;
    HRESULT IsEqualToKinds(TLayerKindSet kinds, bool& result) override;
    HRESULT SaveToString(AnsiString& text) override;
    HRESULT IncludeLegacySet(const TLegacyLayerSet& legacySet, IPCB_LayerSet*& self) override;
    HRESULT IncludeLegacyLayer(uint8_t number, IPCB_LayerSet*& self) override;

    // ILayerSetImplementation
    HRESULT GetImplementation(TPCB_LayerSetBase*& object) override;

    // The same operations for code of this library (they raise).
    bool DoContains(TV7_Layer layer);
    void DoInclude(TV7_Layer layer);
    void DoExclude(TV7_Layer layer);
    void DoIncludeKinds(TLayerKindSet kinds);
    void DoExcludeKinds(TLayerKindSet kinds);
    void DoIncludeLegacySet(const TLegacyLayerSet& legacySet);
    bool DoHasNoFullPartition() const;
    bool DoIsFull() const;
    bool DoIsEmpty() const;
    bool DoHasInternalPlanes() const;
    ComPtr<IPCB_LayerIterator> DoCreateIterator();
    TV7_Layer DoFirstLayer();
    void DoIncludeSet(IPCB_LayerSet* other);
    AnsiString DoToText();
    AnsiString DoSaveToString();
    // Reads the saved form into this (empty) set.
    void DoLoadFromString(const AnsiString& text);

    // The partition that holds a layer; null for a partition word other
    // than signal, plane and mechanical.
    TSetPartition* GetPartition(TV7_Layer layer);
    // Signal, mechanical, internal plane, standard.
    TSetPartition* Partition(int index) { return partitions_[index]; }
    const TSetPartition* Partition(int index) const { return partitions_[index]; }
    static constexpr int PartitionCount = 4;

    TSetPartition SignalPartition;
    TSetPartition MechanicalPartition;
    TSetPartition InternalPlanePartition;
    TSetPartition StandardPartition;

private:
    HRESULT Self(IPCB_LayerSet*& self);
    TSetPartition* partitions_[PartitionCount] = {&SignalPartition, &MechanicalPartition, &InternalPlanePartition,
                                                  &StandardPartition};
};

// The object behind a set of this implementation, or null.
TPCB_LayerSetBase* AsLayerSetObject(IUnknown* set);

// Set algebra over any two sets (a nil set stands for all layers in Union;
// see the functions for the details).
ComPtr<IPCB_LayerSet> NewLayerSet();
ComPtr<IPCB_LayerSet> LayerSetComplement(IPCB_LayerSet* set);
ComPtr<IPCB_LayerSet> LayerSetUnion(IPCB_LayerSet* a, IPCB_LayerSet* b);
ComPtr<IPCB_LayerSet> LayerSetIntersection(IPCB_LayerSet* a, IPCB_LayerSet* b);
ComPtr<IPCB_LayerSet> LayerSetClone(IPCB_LayerSet* set);
bool LayerSetIsEmpty(IPCB_LayerSet* set);
bool LayerSetsEqual(IPCB_LayerSet* a, IPCB_LayerSet* b);

// The process-wide utility objects, made on first use and released when the
// unit stops.
ComPtr<IPCB_LayerSetUtils> LayerSetUtils();
ComPtr<IPCBFactory> PCBFactory();
ComPtr<IPCB_LayerUtils> LayerUtils();

// The first layer of a multi-layer kind (2, 4, 5) that set does not hold, in
// ascending number over the listed layers of the kind; NoLayer when all are
// held, when set is nil, or for any other kind.
TV7_Layer FirstFreeLayerOfKind(TLayerKind kind, IPCB_LayerSet* set);
// Every layer the system lists: kinds 0..26 in order, the numbered layers of
// kinds 2, 4 and 5 in ascending number (102 layers).
void AllLayers(TLayerList& list);

// ---------------------------------------------------------------------------
// Lengths at the host's precision
//
// Host coordinates count 1/10000 mil. Millimetre values are rounded to the
// host's number of fractional digits (read from its options at load, 5 when
// it has none), mil values to 3.

int32_t MilsToCoord(double mils);
int32_t MMToCoord(double mm);
double CoordToMils(int32_t coord);
double CoordToMM(int32_t coord);
double RoundToMilDigits(double x);
double RoundToMMDigits(double x);

// Drops trailing "0" characters, then one trailing ".". Only the decimals of
// a number written with a point are trimmed: a whole number such as "100" is
// left as it is, since dropping its zeros would change its value.
ShortString TrimTrailingZeros(const ShortString& s);
// "1mil", "1.5mil"; "0.0254mm", "0mm".
ShortString CoordToMilString(int32_t coord);
ShortString CoordToMMString(int32_t coord);
// Upper-cases s (at most maxLength characters) and cuts off its unit word:
// true for a millimetre word, false for a mil word; without one s stays and
// the answer is !defaultImperial. The unit word is the longest one that ends
// the text ("5 millimetres" is metric); only when no unit word ends it is
// the first unit word inside it taken.
bool StripUnitSuffix(AnsiString& s, int maxLength, bool defaultImperial);
// Reads a length typed with an optional unit; blanks are ignored. Text that
// is empty or starts with a letter gives 0 and leaves imperial. A number
// without unit is in the unit that imperial names; imperial then tells the
// unit that was read.
void StringToCoordPCB(const ShortString& text, int32_t& coord, bool& imperial);

ShortString LayerToShortString(TV7_Layer layer);
TV7_Layer ShortStringToLayer(const ShortString& s);

// The host PCB editor's option file in the user's preference folder.
AnsiString PcbIniFileName();
// unit 0 millimetres (3..5 digits), 1 mils (3..4); answers the previous
// value. Any other unit fails an assertion ("Unexpected Unit").
int32_t SetFractionalDigits(uint8_t unit, int32_t digits);
int32_t FractionalDigitsMM();
int32_t FractionalDigitsMil();
int32_t RoundingFactorMM();
int32_t RoundingFactorMil();
// Reads the millimetre digits from the host's options ("SystemOptions",
// "FractionalDigits_mm" of server "QelPCB"); keeps 5 when the host has no
// client or its option store fails.
void LoadFractionalDigits();

// Unit start-up (LoadFractionalDigits) and shut-down (the utility objects).
void InitPCBProcsUnit();
void FinalizePCBProcsUnit();
