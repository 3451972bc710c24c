// Layer sets: partitions, membership, set algebra, description and the
// saved string form.
#include <string>

#include "RT_PCBProcs.h"

namespace {

// Never returns: it throws, so code after a PROCS_ASSERT can rely on the tested condition.
[[noreturn]] void FailAssertion(int line) {
    throw EAssertionFailed("Assertion failure (RT_PCBProcs, line " + std::to_string(line) + ")");
}
// __LINE__ expands where the macro is used, so the message carries the line of the failing check
// rather than this one. The do/while(0) wrapper keeps it a single statement, so it can stand as
// the body of an if without braces.
#define PROCS_ASSERT(condition) \
    do {                        \
        if (!(condition)) FailAssertion(__LINE__); \
    } while (0)

// Indexed in step with partitions_: entry i names partitions_[i]. These words are the keys of the
// saved string, so renaming or reordering them makes strings saved earlier load wrongly. The
// captions below follow the same order but appear only in the readable text.
constexpr const char* cPartitionNames[TPCB_LayerSetBase::PartitionCount] = {"Signal", "Mechanical", "Internal",
                                                                            "Standard"};
constexpr const char* cPartitionCaptions[TPCB_LayerSetBase::PartitionCount] = {
    "Signal Layers", "Mechanical Layers", "Internal Plane Layers", "Standard Layers"};

std::shared_ptr<TLayerHash> NewList() { return std::make_shared<TLayerHash>(false, 0, 8); }

// Takes the pointer by reference because the list is made only when its first layer arrives; until
// then the partition holds null. The value 1 matters, since Holds treats a stored 0 as not
// present.
void Store(std::shared_ptr<TLayerHash>& list, TV7_Layer layer) {
    if (!list) list = NewList();
    list->SetLayerValue(layer, 1);
}

// A layer counts as held only when its key exists and its value is non-zero. A missing list holds
// nothing.
bool Holds(const std::shared_ptr<TLayerHash>& list, TV7_Layer layer) {
    if (!list) return false;
    THashData data = 0;
    return list->Find(layer.Value, data) && data != 0;
}

// The layers of a list in its walk order (empty for a missing list).
std::vector<TV7_Layer> LayersOf(const std::shared_ptr<TLayerHash>& list) {
    // The result is a snapshot of the keys, so a caller may include or exclude layers while
    // looping over it without disturbing a live iterator.
    std::vector<TV7_Layer> layers;
    if (!list) return layers;
    layers.reserve(static_cast<size_t>(list->Count()));
    auto it = list->CreateIterator();
    while (it->Next()) layers.push_back(TV7_Layer(it->Key()));
    return layers;
}

// A missing list stays missing, so a copied partition keeps the same shape as its source,
// including which entries DoSaveToString writes.
std::shared_ptr<TLayerHash> CopyList(const std::shared_ptr<TLayerHash>& source) {
    if (!source) return nullptr;
    auto copy = NewList();
    source->CopyTo(*copy, nullptr);
    return copy;
}

// The returned pointer is borrowed: the holder owns the reference, and the pointer is good only
// while the holder keeps the set alive. Callers use it to reach the Do methods and partitions that
// the interface does not offer.
TPCB_LayerSetBase* NewSetObject(ComPtr<IPCB_LayerSet>& holder) {
    auto* set = new TPCB_LayerSetBase();
    holder = static_cast<IPCB_LayerSet*>(set);
    return set;
}

}  // namespace

// ---------------------------------------------------------------------------
// Partitions

void TSetPartition::MakeEmpty() {
    // The lists are dropped rather than cleared, so an iterator that still shares one of them
    // keeps its contents.
    All = false;
    IncludeList.reset();
    ExcludeList.reset();
}

// A partition has two forms. With All false the members are the layers of IncludeList; with All
// true they are every layer of the partition except those of ExcludeList. Full is therefore the
// second form with no exceptions, and no layer has to be listed.
void TSetPartition::MakeFull() {
    All = true;
    IncludeList.reset();
    ExcludeList.reset();
}

// One exception is enough to make this false. An exclude list that exists but has been emptied
// again still counts as full, so the count is tested and not just the pointer.
bool TSetPartition::IsFull() const { return All && (!ExcludeList || ExcludeList->Count() == 0); }

// An All partition counts as having members whatever its exceptions are; they are not compared
// with the layers that exist.
bool TSetPartition::HasMembers() const { return All || (IncludeList && IncludeList->Count() > 0); }

// Copies the lists themselves, so later changes to one set do not show up in the other.
void TSetPartition::Assign(const TSetPartition& source) {
    All = source.All;
    IncludeList = CopyList(source.IncludeList);
    ExcludeList = CopyList(source.ExcludeList);
}

// ---------------------------------------------------------------------------
// Sets: the operations of this library

TSetPartition* TPCB_LayerSetBase::GetPartition(TV7_Layer layer) {
    // The tests run in this order and the first match wins. A value that fits no partition gives
    // null, which the callers turn into an assertion failure.
    if (IsMechanicalLayer(layer)) return &MechanicalPartition;
    if (IsSignalLayer(layer)) return &SignalPartition;
    if (IsInternalPlaneLayer(layer)) return &InternalPlanePartition;
    if (IsLegacyOrExtendedLayer(layer)) return &StandardPartition;
    return nullptr;
}

// Group values switch whole partitions to full; any other value must belong to a partition or the
// assertion throws. Adding a group also drops the exceptions made earlier: with top excluded,
// including SignalLayersGroup brings top back.
void TPCB_LayerSetBase::DoInclude(TV7_Layer layer) {
    if (layer == AllLayersGroup) {
        for (TSetPartition* p : partitions_) p->MakeFull();
    } else if (layer == ElectricalLayersGroup) {
        SignalPartition.MakeFull();
        InternalPlanePartition.MakeFull();
    } else if (layer == SignalLayersGroup) {
        SignalPartition.MakeFull();
    } else if (layer == InternalPlaneLayersGroup) {
        InternalPlanePartition.MakeFull();
    } else if (layer == MechanicalLayersGroup) {
        MechanicalPartition.MakeFull();
    } else if (layer == MidLayersGroup) {
        // Every mid layer; the top and bottom layers stay as they were.
        const bool top = DoContains(TopLayer);
        // Both states are read before MakeFull wipes them. Starting from {top}, top is true and
        // bottom is false, so the partition becomes full and then gets bottom as its one
        // exception.
        const bool bottom = DoContains(BottomLayer);
        SignalPartition.MakeFull();
        if (!top) DoExclude(TopLayer);
        if (!bottom) DoExclude(BottomLayer);
    } else {
        TSetPartition* p = GetPartition(layer);
        PROCS_ASSERT(p);
        // In an All partition the layer is already implied, so only its exception has to go. In a
        // listed partition it is stored. Including top into "all signal layers but top" thus
        // leaves an empty exclude list, which IsFull accepts as full.
        if (!p->All) Store(p->IncludeList, layer);
        if (p->ExcludeList) p->ExcludeList->RemoveLayer(layer);
    }
}

void TPCB_LayerSetBase::DoExclude(TV7_Layer layer) {
    // Group values have no layer index, so they are handled here and never reach GetPartition,
    // where an unmatched value would throw.
    if (IsLayerIndexEmpty(layer)) {
        if (layer == ElectricalLayersGroup) {
            SignalPartition.MakeEmpty();
            InternalPlanePartition.MakeEmpty();
        } else if (layer == SignalLayersGroup) {
            SignalPartition.MakeEmpty();
        } else if (layer == InternalPlaneLayersGroup) {
            InternalPlanePartition.MakeEmpty();
        } else if (layer == MechanicalLayersGroup) {
            MechanicalPartition.MakeEmpty();
        }
        // All Layers, Mid Layers and other index-less values change nothing.
        return;
    }
    TSetPartition* p = GetPartition(layer);
    PROCS_ASSERT(p);
    // Mirrors DoInclude: an All partition records an exception, while a listed one just loses the
    // entry. Excluding a layer that a listed partition does not hold therefore leaves the set's
    // members unchanged.
    if (p->All) Store(p->ExcludeList, layer);
    if (p->IncludeList) p->IncludeList->RemoveLayer(layer);
}

// For a single layer the explicit lists decide first and All settles the rest. For a group the
// answer is true only if the whole group is in, which is read from the partition form: listing
// signal layers one by one never makes SignalLayersGroup contained.
bool TPCB_LayerSetBase::DoContains(TV7_Layer layer) {
    if (!IsLayerIndexEmpty(layer)) {
        TSetPartition* p = GetPartition(layer);
        PROCS_ASSERT(p);
        if (Holds(p->IncludeList, layer)) return true;
        if (Holds(p->ExcludeList, layer)) return false;
        return p->All;
    }
    if (layer == ElectricalLayersGroup) return SignalPartition.IsFull() && InternalPlanePartition.IsFull();
    if (layer == SignalLayersGroup) return SignalPartition.IsFull();
    if (layer == InternalPlaneLayersGroup) return InternalPlanePartition.IsFull();
    if (layer == MechanicalLayersGroup) return MechanicalPartition.IsFull();
    if (layer == MidLayersGroup) {
        // Top and bottom may be missing, but any other exception means some mid layer is out. "All
        // signal layers but bottom" gives true; adding a mid layer to the exceptions gives false.
        if (!SignalPartition.All) return false;
        for (TV7_Layer l : LayersOf(SignalPartition.ExcludeList))
            if (!IsTopLayer(l) && !IsBottomLayer(l)) return false;
        return true;
    }
    // Reached by AllLayersGroup too, so this is no way to test for a full set; DoIsFull does that.
    return false;
}

// Bit n of the mask stands for kind n: a mask of 0x6 has bits 1 and 2 set and includes
// LayerFromKind(1), then LayerFromKind(2).
void TPCB_LayerSetBase::DoIncludeKinds(TLayerKindSet kinds) {
    for (int bit = 0; bit < 32; ++bit)
        if (kinds & (TLayerKindSet(1) << bit)) DoInclude(LayerFromKind(bit));
}

void TPCB_LayerSetBase::DoExcludeKinds(TLayerKindSet kinds) {
    for (int bit = 0; bit < 32; ++bit)
        if (kinds & (TLayerKindSet(1) << bit)) DoExclude(LayerFromKind(bit));
}

// Tries the numbers 0 to 82, both ends included. Each one present is converted first, so it
// follows the same group and partition rules as any other DoInclude.
void TPCB_LayerSetBase::DoIncludeLegacySet(const TLegacyLayerSet& legacySet) {
    for (unsigned n = 0; n <= 82; ++n)
        if (legacySet.Has(n)) DoInclude(LegacyLayerToLayer(static_cast<uint8_t>(n)));
}

bool TPCB_LayerSetBase::DoHasNoFullPartition() const {
    for (const TSetPartition* p : partitions_)
        if (p->IsFull()) return false;
    return true;
}

bool TPCB_LayerSetBase::DoIsFull() const {
    for (const TSetPartition* p : partitions_)
        if (!p->IsFull()) return false;
    return true;
}

bool TPCB_LayerSetBase::DoIsEmpty() const {
    for (const TSetPartition* p : partitions_)
        if (p->HasMembers()) return false;
    return true;
}

bool TPCB_LayerSetBase::DoHasInternalPlanes() const { return InternalPlanePartition.HasMembers(); }

// Only listed partitions can be walked, as an All partition has no list of its members. One All
// partition is enough to refuse the whole set, even when the others are listed.
ComPtr<IPCB_LayerIterator> TPCB_LayerSetBase::DoCreateIterator() {
    for (const TSetPartition* p : partitions_)
        if (p->All) throw EPCB_LayerSetException("Iterating an infinite layer set");
    std::vector<std::shared_ptr<TLayerHash>> lists;
    // These are the set's own lists, not copies, in partition order. A partition that never stored
    // a layer adds a null entry.
    for (const TSetPartition* p : partitions_) lists.push_back(p->IncludeList);
    return ComPtr<IPCB_LayerIterator>(new TLayerSetIterator(std::move(lists)));
}

TV7_Layer TPCB_LayerSetBase::DoFirstLayer() {
    if (DoIsEmpty()) return NoLayer;
    if (DoHasNoFullPartition()) {
        // The holder keeps the iterator alive while the raw pointer is used; without it the object
        // would have no owner.
        const ComPtr<IPCB_LayerIterator> hold = DoCreateIterator();
        auto* it = static_cast<TLayerSetIterator*>(hold.get());
        return it->DoFirst() ? it->CurrentLayer() : NoLayer;
    }
    // Some partition is full here, so the set cannot be walked. Fixed layers are probed in this
    // order instead, and TopLayer is the answer when none of them is held.
    for (TV7_Layer l : {InternalPlane1, Mechanical1, TopOverlay})
        if (DoContains(l)) return l;
    return TopLayer;
}

// The union is built as a separate set, so this one is only read until the result is complete; a
// failure while building it leaves this set as it was. A null other counts as all layers and makes
// this set full.
void TPCB_LayerSetBase::DoIncludeSet(IPCB_LayerSet* other) {
    ComPtr<IPCB_LayerSet> u = LayerSetUnion(this, other);
    TPCB_LayerSetBase* source = AsLayerSetObject(u.get());
    PROCS_ASSERT(source);
    if (source == this) return;
    for (int i = 0; i < PartitionCount; ++i) partitions_[i]->Assign(*source->partitions_[i]);
}

// Gives one heading per partition, then its included layers marked + and its exceptions marked -.
// "All signal layers but top" prints "Signal Layers Include All : Exceptions" followed by a single
// - line for top. Empty partitions still get their heading.
AnsiString TPCB_LayerSetBase::DoToText() {
    TStringList lines;
    for (int i = 0; i < PartitionCount; ++i) {
        const TSetPartition* p = partitions_[i];
        lines.Add(AnsiString(cPartitionCaptions[i]) + (p->All ? " Include All : Exceptions" : " Exclude All : Exceptions"));
        for (TV7_Layer l : LayersOf(p->IncludeList)) lines.Add(" + " + LayerToString(l));
        for (TV7_Layer l : LayersOf(p->ExcludeList)) lines.Add(" - " + LayerToString(l));
    }
    return lines.Text();
}

// Writes items such as "Signal.All~-1" joined by '_'. The All item is written for every partition
// because DoLoadFromString ignores a partition without it; the list items appear only when the
// list exists.
AnsiString TPCB_LayerSetBase::DoSaveToString() {
    TStringList items;
    items.SetDelimiter('_');
    items.SetNameValueSeparator('~');
    for (int i = 0; i < PartitionCount; ++i) {
        const TSetPartition* p = partitions_[i];
        const AnsiString name = cPartitionNames[i];
        items.Add(name + ".All~" + (p->All ? "-1" : "0"));
        if (p->IncludeList) items.Add(name + ".Include~" + SerializeLayerHash(*p->IncludeList));
        if (p->ExcludeList) items.Add(name + ".Exclude~" + SerializeLayerHash(*p->ExcludeList));
    }
    return items.DelimitedText();
}

namespace {

// Accepts any integer, with non-zero as true, so the "-1" written by DoSaveToString reads back as
// true. The words True and False are accepted as well. On other text the result is false and value
// is left untouched.
bool ReadBoolean(const AnsiString& text, bool& value) {
    int32_t n = 0;
    if (TryStrToInt(text, n)) {
        value = n != 0;
        return true;
    }
    if (SameText(text, "True")) {
        value = true;
        return true;
    }
    if (SameText(text, "False")) {
        value = false;
        return true;
    }
    return false;
}

// An absent or blank entry gives null, the same form that a partition has before its first Store.
std::shared_ptr<TLayerHash> ReadList(const AnsiString& text) {
    if (text.empty()) return nullptr;
    auto list = NewList();
    DeserializeLayerHash(text, *list);
    return list;
}

}  // namespace

// Replaces the whole contents; nothing held before survives. The delimiter and separator must
// match those in DoSaveToString, and they are set before the text is assigned because splitting
// depends on them.
void TPCB_LayerSetBase::DoLoadFromString(const AnsiString& text) {
    TStringList items;
    items.SetDelimiter('_');
    items.SetNameValueSeparator('~');
    items.SetDelimitedText(text);
    for (int i = 0; i < PartitionCount; ++i) {
        TSetPartition* p = partitions_[i];
        const AnsiString name = cPartitionNames[i];
        p->MakeEmpty();
        bool all = false;
        // A partition whose All entry is missing or unreadable stays empty, and its lists are
        // skipped even if present. The other partitions still load.
        if (!ReadBoolean(items.Values(name + ".All"), all)) continue;
        p->All = all;
        p->IncludeList = ReadList(items.Values(name + ".Include"));
        p->ExcludeList = ReadList(items.Values(name + ".Exclude"));
    }
}

// ---------------------------------------------------------------------------
// Set algebra

TPCB_LayerSetBase* AsLayerSetObject(IUnknown* set) {
    if (!set) return nullptr;
    ComPtr<ILayerSetImplementation> impl;
    if (!Supports<ILayerSetImplementation>(set, impl)) return nullptr;
    TPCB_LayerSetBase* object = nullptr;
    if (FAILED(impl->GetImplementation(object))) return nullptr;
    return object;
}

ComPtr<IPCB_LayerSet> NewLayerSet() {
    ComPtr<IPCB_LayerSet> result;
    NewSetObject(result);
    return result;
}

// Flips each partition's form and turns its list into the opposite one. The complement of {top} is
// "all signal layers but top" with every other partition full. A null set stands for all layers,
// so its complement is the empty set.
ComPtr<IPCB_LayerSet> LayerSetComplement(IPCB_LayerSet* set) {
    ComPtr<IPCB_LayerSet> result;
    TPCB_LayerSetBase* r = NewSetObject(result);
    TPCB_LayerSetBase* s = AsLayerSetObject(set);
    if (!s) return result;
    for (int i = 0; i < TPCB_LayerSetBase::PartitionCount; ++i) {
        const TSetPartition* p = s->Partition(i);
        // All must be set before the loops: DoExclude stores an exception only in an All
        // partition, and DoInclude stores a layer only in a listed one.
        r->Partition(i)->All = !p->All;
        if (!p->All) {
            for (TV7_Layer l : LayersOf(p->IncludeList)) r->DoExclude(l);
        } else {
            for (TV7_Layer l : LayersOf(p->ExcludeList)) r->DoInclude(l);
        }
    }
    return result;
}

// Sets of this library are copied partition by partition; a foreign one is asked to clone itself.
// The argument must not be null, and LayerSetIntersection sorts out its null cases before calling.
ComPtr<IPCB_LayerSet> LayerSetClone(IPCB_LayerSet* set) {
    if (TPCB_LayerSetBase* s = AsLayerSetObject(set)) {
        ComPtr<IPCB_LayerSet> result;
        TPCB_LayerSetBase* r = NewSetObject(result);
        for (int i = 0; i < TPCB_LayerSetBase::PartitionCount; ++i) r->Partition(i)->Assign(*s->Partition(i));
        return result;
    }
    IPCB_LayerSet* raw = nullptr;
    OleCheck(set->Clone(raw));
    // Clone already returned a counted reference, so attach takes it over without adding another.
    return ComPtr<IPCB_LayerSet>::attach(raw);
}

// Null stands for all layers, the neutral operand here: with one null side the result is a copy of
// the other, and with two it is the full set. The result is a new set in each case, never one of
// the arguments.
ComPtr<IPCB_LayerSet> LayerSetIntersection(IPCB_LayerSet* a, IPCB_LayerSet* b) {
    if (!a && !b) {
        ComPtr<IPCB_LayerSet> all;
        NewSetObject(all)->DoInclude(AllLayersGroup);
        return all;
    }
    if (!a) return LayerSetClone(b);
    if (!b) return LayerSetClone(a);
    TPCB_LayerSetBase* sa = AsLayerSetObject(a);
    TPCB_LayerSetBase* sb = AsLayerSetObject(b);
    PROCS_ASSERT(sa && sb);
    ComPtr<IPCB_LayerSet> result;
    TPCB_LayerSetBase* r = NewSetObject(result);
    for (int i = 0; i < TPCB_LayerSetBase::PartitionCount; ++i) {
        const TSetPartition* pa = sa->Partition(i);
        const TSetPartition* pb = sb->Partition(i);
        TSetPartition* pr = r->Partition(i);
        // Set first, because the DoInclude and DoExclude calls below choose what to store by it.
        // The result is infinite only if both sides are.
        pr->All = pa->All && pb->All;
        if (!pr->All) {
            if (pa->All) {
                // The infinite side admits everything but its exceptions, so the finite side's
                // list is taken whole and the exceptions are removed at the end.
                for (TV7_Layer l : LayersOf(pb->IncludeList)) r->DoInclude(l);
            } else if (pb->All) {
                for (TV7_Layer l : LayersOf(pa->IncludeList)) r->DoInclude(l);
            } else if (pa->IncludeList && pb->IncludeList) {
                for (TV7_Layer l : LayersOf(pa->IncludeList))
                    if (Holds(pb->IncludeList, l)) r->DoInclude(l);
            }
        }
        // This must follow the includes. For {top, bottom} with "all signal layers but top", both
        // layers go in first and then top is removed, leaving {bottom}. When both sides are
        // infinite, the exceptions of each add up instead.
        for (TV7_Layer l : LayersOf(pa->ExcludeList)) r->DoExclude(l);
        for (TV7_Layer l : LayersOf(pb->ExcludeList)) r->DoExclude(l);
    }
    return result;
}

ComPtr<IPCB_LayerSet> LayerSetUnion(IPCB_LayerSet* a, IPCB_LayerSet* b) {
    ComPtr<IPCB_LayerSet> result;
    TPCB_LayerSetBase* r = NewSetObject(result);
    // A nil set stands for all layers.
    if (!a || !b) {
        r->DoInclude(AllLayersGroup);
        return result;
    }
    TPCB_LayerSetBase* sa = AsLayerSetObject(a);
    TPCB_LayerSetBase* sb = AsLayerSetObject(b);
    PROCS_ASSERT(sa && sb);
    for (int i = 0; i < TPCB_LayerSetBase::PartitionCount; ++i) {
        const TSetPartition* pa = sa->Partition(i);
        const TSetPartition* pb = sb->Partition(i);
        TSetPartition* pr = r->Partition(i);
        // Set before any layer is added, so that DoInclude and DoExclude below write to the list
        // that fits the result's form.
        pr->All = pa->All || pb->All;
        if (!pa->All && !pb->All) {
            for (TV7_Layer l : LayersOf(pa->IncludeList)) r->DoInclude(l);
            for (TV7_Layer l : LayersOf(pb->IncludeList)) r->DoInclude(l);
        } else if (pa->All && pb->All) {
            // A layer is missing from the union only if both sides lack it. "All but top" joined
            // with "all but bottom" has no common exception and comes out full.
            for (TV7_Layer l : LayersOf(pa->ExcludeList))
                if (Holds(pb->ExcludeList, l)) r->DoExclude(l);
        } else {
            // One side is infinite: its exceptions stay out unless the finite
            // side holds them. Consulting the finite side is deliberate: a
            // union must never lose a member of either set, so {top} joined
            // with "all signal layers but top" is every signal layer.
            const TSetPartition* infinite = pa->All ? pa : pb;
            const TSetPartition* finite = pa->All ? pb : pa;
            for (TV7_Layer l : LayersOf(infinite->ExcludeList))
                if (!Holds(finite->IncludeList, l)) r->DoExclude(l);
        }
    }
    return result;
}

// Asks this library's sets directly and others through the interface, where OleCheck turns a
// failure code into an exception. The set must not be null.
bool LayerSetIsEmpty(IPCB_LayerSet* set) {
    if (TPCB_LayerSetBase* s = AsLayerSetObject(set)) return s->DoIsEmpty();
    bool empty = false;
    OleCheck(set->IsEmpty(empty));
    return empty;
}

// Works on null arguments too: null against a full set is equal, as both complements are empty.
// The comparison goes by partition form, so a signal partition with every layer listed is not
// equal to one marked All.
bool LayerSetsEqual(IPCB_LayerSet* a, IPCB_LayerSet* b) {
    // Each holds the other: no member of one lies in the complement of the other.
    auto notB = LayerSetComplement(b);
    auto notA = LayerSetComplement(a);
    return LayerSetIsEmpty(LayerSetIntersection(a, notB.get()).get()) &&
           LayerSetIsEmpty(LayerSetIntersection(b, notA.get()).get());
}

// ---------------------------------------------------------------------------
// Sets: the interface

PCBPROCS_IUNKNOWN_OUT_OF_LINE(TPCB_LayerSetBase, IPCB_LayerSet, ILayerSetImplementation)

HRESULT TPCB_LayerSetBase::Self(IPCB_LayerSet*& self) {
    self = static_cast<IPCB_LayerSet*>(this);
    // The caller receives a reference of its own to this same set and has to release it, even
    // though no new set was made.
    AddRef();
    return S_OK;
}

// Runs the body under SafeCall and hands back the set itself, or null with the error code if the
// body fails. Changes made before the failure stay: if the third layer of an array throws, the
// first two remain included. The body is a single macro argument and braces do not shield commas,
// so a comma outside parentheses would split it. The macro returns, so it has to come last in its
// method.
#define SET_CALL(body)                   \
    self = nullptr;                      \
    HRESULT hr = SafeCall([&] { body; }); \
    return SUCCEEDED(hr) ? Self(self) : hr

HRESULT TPCB_LayerSetBase::Contains(TV7_Layer layer, bool& result) {
    result = false;
    return SafeCall([&] { result = DoContains(layer); });
}

HRESULT TPCB_LayerSetBase::IncludeIterator(IPCB_LayerIterator* iterator, IPCB_LayerSet*& self) {
    // The return in the body leaves only the lambda, so a null iterator succeeds and changes
    // nothing. Next comes before each Layer call, including the first, so the walk takes up
    // whatever follows the iterator's current position.
    SET_CALL({
        if (!iterator) return;
        bool more = false;
        TV7_Layer l;
        for (OleCheck(iterator->Next(more)); more; OleCheck(iterator->Next(more))) {
            OleCheck(iterator->Layer(l));
            DoInclude(l);
        }
    });
}

HRESULT TPCB_LayerSetBase::Include(TV7_Layer layer, IPCB_LayerSet*& self) { SET_CALL(DoInclude(layer)); }

HRESULT TPCB_LayerSetBase::IncludeKinds(TLayerKindSet kinds, IPCB_LayerSet*& self) { SET_CALL(DoIncludeKinds(kinds)); }

// A null array or a count of zero or less adds nothing and still succeeds.
HRESULT TPCB_LayerSetBase::IncludeArray(const TV7_Layer* layers, int32_t count, IPCB_LayerSet*& self) {
    SET_CALL({
        for (int32_t i = 0; layers && i < count; ++i) DoInclude(layers[i]);
    });
}

HRESULT TPCB_LayerSetBase::IncludeSet(IPCB_LayerSet* other, IPCB_LayerSet*& self) { SET_CALL(DoIncludeSet(other)); }

HRESULT TPCB_LayerSetBase::Exclude(TV7_Layer layer, IPCB_LayerSet*& self) { SET_CALL(DoExclude(layer)); }

HRESULT TPCB_LayerSetBase::ExcludeArray(const TV7_Layer* layers, int32_t count, IPCB_LayerSet*& self) {
    SET_CALL({
        for (int32_t i = 0; layers && i < count; ++i) DoExclude(layers[i]);
    });
}

HRESULT TPCB_LayerSetBase::ExcludeKinds(TLayerKindSet kinds, IPCB_LayerSet*& self) { SET_CALL(DoExcludeKinds(kinds)); }

// 0x0001FFFE has bits 1 to 16 set and bit 0 clear, which gives exactly the kinds 1 to 16.
HRESULT TPCB_LayerSetBase::ExcludeKinds1To16(IPCB_LayerSet*& self) { SET_CALL(DoExcludeKinds(0x0001FFFE)); }

HRESULT TPCB_LayerSetBase::HasNoFullPartition(bool& result) {
    result = DoHasNoFullPartition();
    return S_OK;
}

HRESULT TPCB_LayerSetBase::CreateIterator(IPCB_LayerIterator*& iterator) {
    iterator = nullptr;
    // detach passes the reference on to the caller. For a set with an All partition the exception
    // is caught by SafeCall and iterator stays null.
    return SafeCall([&] { iterator = DoCreateIterator().detach(); });
}

HRESULT TPCB_LayerSetBase::FirstLayer(TV7_Layer& layer) {
    layer = NoLayer;
    return SafeCall([&] { layer = DoFirstLayer(); });
}

// These methods switch a partition's form directly. Excluding drops an All mark as well as listed
// layers, and including drops earlier exceptions.
HRESULT TPCB_LayerSetBase::ExcludeAllSignalLayers(IPCB_LayerSet*& self) { SET_CALL(SignalPartition.MakeEmpty()); }
HRESULT TPCB_LayerSetBase::ExcludeAllMechanicalLayers(IPCB_LayerSet*& self) { SET_CALL(MechanicalPartition.MakeEmpty()); }
HRESULT TPCB_LayerSetBase::ExcludeAllInternalPlanes(IPCB_LayerSet*& self) { SET_CALL(InternalPlanePartition.MakeEmpty()); }
HRESULT TPCB_LayerSetBase::IncludeAllSignalLayers(IPCB_LayerSet*& self) { SET_CALL(SignalPartition.MakeFull()); }
HRESULT TPCB_LayerSetBase::IncludeAllStandardLayers(IPCB_LayerSet*& self) { SET_CALL(StandardPartition.MakeFull()); }
HRESULT TPCB_LayerSetBase::IncludeAllMechanicalLayers(IPCB_LayerSet*& self) { SET_CALL(MechanicalPartition.MakeFull()); }
HRESULT TPCB_LayerSetBase::IncludeAllInternalPlanes(IPCB_LayerSet*& self) { SET_CALL(InternalPlanePartition.MakeFull()); }
HRESULT TPCB_LayerSetBase::IncludeAllStandardLayers2(IPCB_LayerSet*& self) { SET_CALL(StandardPartition.MakeFull()); }
HRESULT TPCB_LayerSetBase::IncludeAll(IPCB_LayerSet*& self) { SET_CALL(DoInclude(AllLayersGroup)); }

HRESULT TPCB_LayerSetBase::HasInternalPlanes(bool& result) {
    result = DoHasInternalPlanes();
    return S_OK;
}

HRESULT TPCB_LayerSetBase::Complement(IPCB_LayerSet*& result) {
    result = nullptr;
    return SafeCall([&] { result = LayerSetComplement(this).detach(); });
}

HRESULT TPCB_LayerSetBase::Intersection(IPCB_LayerSet* other, IPCB_LayerSet*& result) {
    result = nullptr;
    return SafeCall([&] { result = LayerSetIntersection(this, other).detach(); });
}

HRESULT TPCB_LayerSetBase::Union(IPCB_LayerSet* other, IPCB_LayerSet*& result) {
    result = nullptr;
    return SafeCall([&] { result = LayerSetUnion(this, other).detach(); });
}

HRESULT TPCB_LayerSetBase::IsFull(bool& result) {
    result = DoIsFull();
    return S_OK;
}

HRESULT TPCB_LayerSetBase::IsEmpty(bool& result) {
    result = DoIsEmpty();
    return S_OK;
}

HRESULT TPCB_LayerSetBase::Clone(IPCB_LayerSet*& result) {
    result = nullptr;
    return SafeCall([&] { result = LayerSetClone(this).detach(); });
}

HRESULT TPCB_LayerSetBase::ToText(WideString& text) {
    text.clear();
    return SafeCall([&] { text = AnsiToWide(DoToText()); });
}

HRESULT TPCB_LayerSetBase::IsEqual(IPCB_LayerSet* other, bool& result) {
    result = false;
    return SafeCall([&] { result = LayerSetsEqual(this, other); });
}

HRESULT TPCB_LayerSetBase::IsEqualToKinds(TLayerKindSet kinds, bool& result) {
    result = false;
    return SafeCall([&] {
        ComPtr<IPCB_LayerSet> other;
        // The comparison set lives only for this call. It goes through DoIncludeKinds, so kinds
        // that map to group values compare as whole partitions.
        NewSetObject(other)->DoIncludeKinds(kinds);
        result = LayerSetsEqual(this, other.get());
    });
}

HRESULT TPCB_LayerSetBase::SaveToString(AnsiString& text) {
    text.clear();
    return SafeCall([&] { text = DoSaveToString(); });
}

HRESULT TPCB_LayerSetBase::IncludeLegacySet(const TLegacyLayerSet& legacySet, IPCB_LayerSet*& self) {
    SET_CALL(DoIncludeLegacySet(legacySet));
}

HRESULT TPCB_LayerSetBase::IncludeLegacyLayer(uint8_t number, IPCB_LayerSet*& self) {
    SET_CALL(DoInclude(LegacyLayerToLayer(number)));
}

HRESULT TPCB_LayerSetBase::GetImplementation(TPCB_LayerSetBase*& object) {
    // No AddRef here: the object is lent to AsLayerSetObject and must not be released by the
    // receiver.
    object = this;
    return S_OK;
}
