// Layer sets: partitions, membership, group values, set algebra, iteration,
// the description and the saved string form.
#include "RT_PCBProcs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Set = ComPtr<IPCB_LayerSet>;

// Makes the set through the utility object; the returned reference passes to the ComPtr.
Set Empty() {
    IPCB_LayerSet* raw = nullptr;
    EXPECT_EQ(LayerSetUtils()->CreateEmptyLayerSet(raw), S_OK);
    return Set::attach(raw);
}

// Chained calls hand the set back; these helpers drop that reference.
Set& Inc(Set& s, TV7_Layer l) {
    IPCB_LayerSet* self = nullptr;
    EXPECT_EQ(s->Include(l, self), S_OK);
    EXPECT_EQ(self, s.get());
    Set::attach(self);
    return s;
}

Set& Exc(Set& s, TV7_Layer l) {
    IPCB_LayerSet* self = nullptr;
    EXPECT_EQ(s->Exclude(l, self), S_OK);
    Set::attach(self);
    return s;
}

// Runs an operation that takes only the out parameter, given as a pointer to member, and returns
// the set so that calls can be nested.
template <class Op>
Set& Do(Set& s, Op op) {
    IPCB_LayerSet* self = nullptr;
    EXPECT_EQ((s.get()->*op)(self), S_OK);
    Set::attach(self);
    return s;
}

// Goes through the interface's Include, so every layer is also checked for S_OK and for getting
// the same set back.
Set Of(std::initializer_list<TV7_Layer> layers) {
    Set s = Empty();
    for (TV7_Layer l : layers) Inc(s, l);
    return s;
}

// A group value asks whether the whole group is in the set, not whether some layer of it is.
bool Has(const Set& s, TV7_Layer l) {
    bool r = false;
    EXPECT_EQ(s->Contains(l, r), S_OK);
    return r;
}

bool IsEmptySet(const Set& s) {
    bool r = false;
    s->IsEmpty(r);
    return r;
}

bool IsFullSet(const Set& s) {
    bool r = false;
    s->IsFull(r);
    return r;
}

// Compares contents, so two separate objects with the same layers are equal.
bool Equal(const Set& a, const Set& b) {
    bool r = false;
    EXPECT_EQ(a->IsEqual(b.get(), r), S_OK);
    return r;
}

std::string Saved(const Set& s) {
    AnsiString text;
    EXPECT_EQ(s->SaveToString(text), S_OK);
    return text;
}

Set Loaded(const std::string& text) {
    IPCB_LayerSet* raw = nullptr;
    EXPECT_EQ(LayerSetUtils()->LayerSetFromString(text, raw), S_OK);
    return Set::attach(raw);
}

// For finite sets only: CreateIterator refuses an infinite set and leaves a null pointer, which
// the loop would then use. The order of the result is the set's walk order, not sorted.
std::vector<uint32_t> Members(const Set& s) {
    IPCB_LayerIterator* raw = nullptr;
    EXPECT_EQ(s->CreateIterator(raw), S_OK);
    auto it = ComPtr<IPCB_LayerIterator>::attach(raw);
    std::vector<uint32_t> out;
    bool more = false;
    for (it->First(more); more; it->Next(more)) {
        TV7_Layer l;
        it->Layer(l);
        out.push_back(l.Value);
    }
    return out;
}

// Gives access to the partitions and to the Do... methods, which raise where the interface returns
// a code. The set must be one of the library's own, since AsLayerSetObject gives null for others.
TPCB_LayerSetBase& Obj(const Set& s) { return *AsLayerSetObject(s.get()); }

Set AllSignal() {
    IPCB_LayerSet* raw = nullptr;
    EXPECT_EQ(LayerSetUtils()->CreateSignalLayersSet(raw), S_OK);
    return Set::attach(raw);
}

TEST(LayerSet, ANewSetIsEmpty) {
    Set s = Empty();
    EXPECT_TRUE(IsEmptySet(s));
    EXPECT_FALSE(IsFullSet(s));
    for (TV7_Layer l : {NoLayer, TopLayer, MidLayer(40), InternalPlane1, Mechanical16, TopOverlay, AllLayersGroup,
                        SignalLayersGroup, MidLayersGroup})
        EXPECT_FALSE(Has(s, l)) << l.Value;
    // Four partitions make up a set, saved in this order, and a new one has neither All flags nor
    // lists.
    EXPECT_EQ(Saved(s), "Signal.All~0_Mechanical.All~0_Internal.All~0_Standard.All~0");
    TV7_Layer first = TopLayer;
    EXPECT_EQ(s->FirstLayer(first), S_OK);
    // An empty set answers NoLayer. As NoLayer can also be a real member, this result alone does
    // not prove that a set is empty.
    EXPECT_EQ(first, NoLayer);
}

TEST(LayerSet, IncludeAndExcludeSingleLayers) {
    Set s = Of({TopLayer, MidLayer(40), InternalPlaneLayer(20), MechanicalLayer(3), TopOverlay});
    for (TV7_Layer l : {TopLayer, MidLayer(40), InternalPlaneLayer(20), MechanicalLayer(3), TopOverlay})
        EXPECT_TRUE(Has(s, l)) << l.Value;
    EXPECT_FALSE(Has(s, BottomLayer));
    EXPECT_FALSE(IsEmptySet(s));
    // TopLayer and MidLayer(40) share the signal partition, so taking one out leaves a count of 1
    // there, the same as in the others.
    Exc(s, MidLayer(40));
    EXPECT_FALSE(Has(s, MidLayer(40)));
    // Each layer lives in its own partition.
    EXPECT_EQ(Obj(s).SignalPartition.IncludeList->Count(), 1);
    EXPECT_EQ(Obj(s).MechanicalPartition.IncludeList->Count(), 1);
    EXPECT_EQ(Obj(s).InternalPlanePartition.IncludeList->Count(), 1);
    EXPECT_EQ(Obj(s).StandardPartition.IncludeList->Count(), 1);
}

TEST(LayerSet, AllSignalLayersButTheTop) {
    Set s = Empty();
    Do(s, &IPCB_LayerSet::IncludeAllSignalLayers);
    // The partition keeps its All flag and records the top layer as an exception instead of
    // listing the layers that remain.
    Exc(s, TopLayer);
    EXPECT_FALSE(Has(s, TopLayer));
    EXPECT_TRUE(Has(s, MidLayer(40)));
    EXPECT_TRUE(Has(s, BottomLayer));
    // One missing layer is enough to fail the signal group, while the mid layers group does not
    // contain the top layer and still holds.
    EXPECT_FALSE(Has(s, SignalLayersGroup));
    EXPECT_TRUE(Has(s, MidLayersGroup));
    bool noFull = false;
    // The signal partition has an exception and the other three are empty, so none counts as full.
    s->HasNoFullPartition(noFull);
    EXPECT_TRUE(noFull);
    // Infinite with an exception: not iterable.
    IPCB_LayerIterator* it = nullptr;
    EXPECT_EQ(s->CreateIterator(it), E_UNEXPECTED);
    EXPECT_EQ(it, nullptr);
    // The same refusal seen from the object: it raises, and the interface method turns such a
    // failure into E_UNEXPECTED.
    EXPECT_THROW(Obj(s).DoFirstLayer(), EPCB_LayerSetException);
}

TEST(LayerSet, MidLayersGroupKeepsTheOuterLayersAsTheyWere) {
    Set s = Empty();
    // The outer layers live in the same partition as the mid layers. Including the group has to
    // set the partition to All and still record the missing top and bottom as exceptions.
    Inc(s, MidLayersGroup);
    EXPECT_FALSE(Has(s, TopLayer));
    EXPECT_FALSE(Has(s, BottomLayer));
    EXPECT_TRUE(Has(s, MidLayer(1)));
    EXPECT_TRUE(Has(s, MidLayer(60000)));
    EXPECT_TRUE(Has(s, MidLayersGroup));

    // Here the top layer was present before, so only the bottom one ends up missing.
    Set t = Of({TopLayer});
    Inc(t, MidLayersGroup);
    EXPECT_TRUE(Has(t, TopLayer));
    EXPECT_FALSE(Has(t, BottomLayer));
}

TEST(LayerSet, AllLayersGroup) {
    Set s = Empty();
    // Including the all-layers value fills every partition. Excluding it leaves the set full, and
    // IsFull, not Contains with the group value, is how a full set is recognised.
    Inc(s, AllLayersGroup);
    EXPECT_TRUE(IsFullSet(s));
    EXPECT_FALSE(Has(s, AllLayersGroup));
    Exc(s, AllLayersGroup);
    EXPECT_TRUE(IsFullSet(s));
    Exc(s, MidLayersGroup);
    EXPECT_TRUE(IsFullSet(s));
    EXPECT_TRUE(Has(s, ElectricalLayersGroup));
    TV7_Layer first;
    s->FirstLayer(first);
    EXPECT_EQ(first, InternalPlane1);
}

TEST(LayerSet, PlaneGroupOnAFullSet) {
    Set s = Empty();
    Do(s, &IPCB_LayerSet::IncludeAll);
    Exc(s, InternalPlaneLayersGroup);
    EXPECT_FALSE(Has(s, InternalPlaneLayersGroup));
    EXPECT_FALSE(Has(s, InternalPlane1));
    // The electrical group needs both the signal layers and the planes, so losing the planes is
    // enough to fail it.
    EXPECT_FALSE(Has(s, ElectricalLayersGroup));
    bool planes = true;
    s->HasInternalPlanes(planes);
    EXPECT_FALSE(planes);
    Do(s, &IPCB_LayerSet::IncludeAllInternalPlanes);
    EXPECT_TRUE(Has(s, InternalPlaneLayersGroup));
    s->HasInternalPlanes(planes);
    EXPECT_TRUE(planes);
    TV7_Layer first;
    Exc(s, InternalPlaneLayersGroup);
    // A first layer is available although the other partitions are still infinite, because none of
    // them has an exception. With the planes in place the answer on a full set is InternalPlane1;
    // without them it is Mechanical1.
    s->FirstLayer(first);
    EXPECT_EQ(first, Mechanical1);
}

TEST(LayerSet, IteratesItsMembersPartitionByPartition) {
    Set s = Of({TopOverlay, MechanicalLayer(20), MidLayer(3), InternalPlaneLayer(2), TopLayer});
    // The partitions come in the order signal, mechanical, planes, standard. Within the signal
    // partition MidLayer(3), value 4, precedes TopLayer because it was included first; 0x04000014
    // is mechanical layer 20 and 40 is plane 2.
    EXPECT_EQ(Members(s), (std::vector<uint32_t>{4, 1, 0x04000014, 40, 33}));
    TV7_Layer first;
    s->FirstLayer(first);
    EXPECT_EQ(first, MidLayer(3));
    Set m = Empty();
    Do(m, &IPCB_LayerSet::IncludeAllMechanicalLayers);
    IPCB_LayerIterator* it = nullptr;
    // A whole partition cannot be listed, even when it has no exceptions.
    EXPECT_EQ(m->CreateIterator(it), E_UNEXPECTED);
    try {
        Obj(m).DoCreateIterator();
        FAIL();
    } catch (const EPCB_LayerSetException& e) {
        EXPECT_EQ(e.Message(), "Iterating an infinite layer set");
    }
}

TEST(LayerSet, WalkOrderFollowsTheHashBuckets) {
    // Legacy layers all hash to bucket 0 (insertion order); indexed signal
    // layers spread by the second byte of their value.
    Set s = Of({MidLayer(600), MidLayer(2), MidLayer(300), BottomLayer});
    // MidLayer(2) and BottomLayer share bucket 0 in the order they were added. Index 301 is 0x012D
    // with second byte 1, and 601 is 0x0259 with second byte 2, so MidLayer(300) comes before
    // MidLayer(600) although it was added later.
    EXPECT_EQ(Members(s), (std::vector<uint32_t>{3, 32, 0x0101012D, 0x01010259}));
}

TEST(LayerSet, AnIteratorKeepsTheListsItWalks) {
    Set s = Of({TopLayer, MidLayer(2)});
    IPCB_LayerIterator* raw = nullptr;
    ASSERT_EQ(s->CreateIterator(raw), S_OK);
    auto it = ComPtr<IPCB_LayerIterator>::attach(raw);
    s = nullptr;  // the set is gone; its lists are not
    bool more = false;
    // The walk must give both members after the set has been released, so the iterator needs its
    // own hold on the lists.
    it->First(more);
    EXPECT_TRUE(more);
    it->Next(more);
    EXPECT_TRUE(more);
    it->Next(more);
    EXPECT_FALSE(more);
}

TEST(LayerSet, NoLayerIsAStandardMember) {
    Set s = Of({NoLayer});
    EXPECT_TRUE(Has(s, NoLayer));
    // NoLayer is stored like any other standard layer, so a set holding it is not empty.
    EXPECT_EQ(Obj(s).StandardPartition.IncludeList->Count(), 1);
    Set k = Empty();
    IPCB_LayerSet* self = nullptr;
    // Bit 0 of a kind mask is the kind of NoLayer, hence the mask 1.
    k->IncludeKinds(1, self);
    Set::attach(self);
    EXPECT_TRUE(Has(k, NoLayer));
}

TEST(LayerSet, ExcludeKinds1To16OnAFullSet) {
    Set s = Empty();
    Do(s, &IPCB_LayerSet::IncludeAll);
    // Mid layers stay in, legacy and indexed alike, in spite of the range in the name. Planes and
    // mechanical layers go out over their full range, such as plane 300 and mechanical layer 32.
    Do(s, &IPCB_LayerSet::ExcludeKinds1To16);
    for (TV7_Layer l : {TopLayer, BottomLayer, InternalPlane1, InternalPlaneLayer(300), Mechanical1,
                        MechanicalLayer(32), TopOverlay, BottomSolder, KeepOutLayer, MultiLayer, ConnectLayer})
        EXPECT_FALSE(Has(s, l)) << LayerToString(l);
    for (TV7_Layer l : {MidLayer(1), MidLayer(30), MidLayer(500), BackGroundLayer, ViaHoleLayer, TopPadMaster,
                        DRCDetailLayer, NoLayer})
        EXPECT_TRUE(Has(s, l)) << LayerToString(l);
}

TEST(LayerSet, KindMasksAboveTheLastKindFail) {
    Set s = Empty();
    IPCB_LayerSet* self = nullptr;
    // The last kind is 26, so bit 27 is the first invalid one. The interface reports it and clears
    // the out pointer; the object raises.
    EXPECT_EQ(s->IncludeKinds(1u << 27, self), E_UNEXPECTED);
    EXPECT_EQ(self, nullptr);
    EXPECT_THROW(Obj(s).DoIncludeKinds(1u << 31), EAssertionFailed);
}

TEST(LayerSet, UnknownPartitionWordsFail) {
    Set s = Empty();
    IPCB_LayerSet* self = nullptr;
    // The upper word 0x0200 belongs to none of the four partitions, so there is no place to store
    // the layer.
    EXPECT_EQ(s->Include(TV7_Layer(0x02000005), self), E_UNEXPECTED);
    // Starts as true so that the check below shows Contains sets false even when it fails.
    bool r = true;
    EXPECT_EQ(s->Contains(TV7_Layer(0x02000005), r), E_UNEXPECTED);
    EXPECT_FALSE(r);
    // The refused Include must not have changed the set.
    EXPECT_TRUE(IsEmptySet(s));
}

TEST(LayerSet, ComplementOfOneLayer) {
    Set s = Of({TopLayer});
    IPCB_LayerSet* raw = nullptr;
    ASSERT_EQ(s->Complement(raw), S_OK);
    Set c = Set::attach(raw);
    // Each partition turns its All flag around, and an include list becomes an exclude list. For
    // {TopLayer} all four become All, with the top layer as the only signal exception.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Obj(c).Partition(i)->All);
    ASSERT_TRUE(Obj(c).SignalPartition.ExcludeList);
    EXPECT_EQ(Obj(c).SignalPartition.ExcludeList->Count(), 1);
    EXPECT_FALSE(Has(c, TopLayer));
    EXPECT_TRUE(Has(c, BottomLayer));
    // A second complement turns flags and lists back, giving a set equal to the first one.
    ASSERT_EQ(c->Complement(raw), S_OK);
    Set back = Set::attach(raw);
    EXPECT_TRUE(Equal(back, s));
    EXPECT_FALSE(Equal(c, s));
}

TEST(LayerSet, UnionWithAnInfiniteSet) {
    Set allButTop = AllSignal();
    Exc(allButTop, TopLayer);
    IPCB_LayerSet* raw = nullptr;
    // The infinite side lacks only the top layer and the finite side supplies it, so the exception
    // has to disappear from the result.
    ASSERT_EQ(LayerSetUtils()->Union(Of({TopLayer}).get(), allButTop.get(), raw), S_OK);
    Set u = Set::attach(raw);
    // The finite side's members are kept: the union holds every signal layer.
    EXPECT_TRUE(Has(u, TopLayer));
    EXPECT_TRUE(Has(u, SignalLayersGroup));
    EXPECT_TRUE(Equal(u, AllSignal()));
    // The bottom layer was already covered, so the exception for the top layer stays.
    ASSERT_EQ(LayerSetUtils()->Union(allButTop.get(), Of({BottomLayer}).get(), raw), S_OK);
    Set v = Set::attach(raw);
    EXPECT_FALSE(Has(v, TopLayer));
    EXPECT_TRUE(Has(v, BottomLayer));
}

TEST(LayerSet, UnionAndIntersectionTables) {
    Set allButTop = AllSignal();
    Exc(allButTop, TopLayer);
    Set allButBottom = AllSignal();
    Exc(allButBottom, BottomLayer);
    IPCB_LayerSet* raw = nullptr;

    // Infinite with finite: the finite list is kept except for layers the other side excludes, so
    // TopLayer drops out and MidLayer(1) stays.
    ASSERT_EQ(LayerSetUtils()->Intersection(allButTop.get(), Of({TopLayer, MidLayer(1)}).get(), raw), S_OK);
    EXPECT_TRUE(Equal(Set::attach(raw), Of({MidLayer(1)})));

    // Two infinite sides: the result stays infinite and takes the exceptions of both.
    ASSERT_EQ(LayerSetUtils()->Intersection(allButTop.get(), allButBottom.get(), raw), S_OK);
    Set both = Set::attach(raw);
    EXPECT_FALSE(Has(both, TopLayer));
    EXPECT_FALSE(Has(both, BottomLayer));
    EXPECT_TRUE(Has(both, MidLayer(9)));

    // In a union a layer stays out only if both sides exclude it. Here one lacks the top and the
    // other the bottom, so nothing is missing.
    ASSERT_EQ(LayerSetUtils()->Union(allButTop.get(), allButBottom.get(), raw), S_OK);
    EXPECT_TRUE(Equal(Set::attach(raw), AllSignal()));

    ASSERT_EQ(LayerSetUtils()->Intersection(Of({TopLayer, TopOverlay}).get(), Of({TopOverlay, BottomLayer}).get(), raw),
              S_OK);
    EXPECT_TRUE(Equal(Set::attach(raw), Of({TopOverlay})));

    ASSERT_EQ(LayerSetUtils()->Union(Of({TopLayer}).get(), Of({Mechanical1}).get(), raw), S_OK);
    EXPECT_TRUE(Equal(Set::attach(raw), Of({TopLayer, Mechanical1})));

    bool r = true;
    LayerSetUtils()->AreDisjoint(Of({TopLayer}).get(), Of({BottomLayer}).get(), r);
    EXPECT_TRUE(r);
    // BottomLayer is covered by the All flag of the first set, not by a list, and still counts as
    // shared.
    LayerSetUtils()->AreDisjoint(allButTop.get(), Of({BottomLayer}).get(), r);
    EXPECT_FALSE(r);
    // The order in which layers were included does not affect equality.
    LayerSetUtils()->AreEqual(Of({TopLayer, BottomLayer}).get(), Of({BottomLayer, TopLayer}).get(), r);
    EXPECT_TRUE(r);
}

TEST(LayerSet, NilStandsForAllLayers) {
    Set a = Of({TopLayer, TopOverlay});
    IPCB_LayerSet* raw = nullptr;
    // A null set acts as the full set: the union is full, and the intersection leaves the other
    // side unchanged.
    ASSERT_EQ(LayerSetUtils()->Union(a.get(), nullptr, raw), S_OK);
    EXPECT_TRUE(IsFullSet(Set::attach(raw)));
    ASSERT_EQ(LayerSetUtils()->Intersection(a.get(), nullptr, raw), S_OK);
    Set copy = Set::attach(raw);
    // The result is a new object even when it equals an input, so changing it cannot affect that
    // input.
    EXPECT_NE(copy.get(), a.get());
    EXPECT_TRUE(Equal(copy, a));
    ASSERT_EQ(LayerSetUtils()->Intersection(nullptr, nullptr, raw), S_OK);
    EXPECT_TRUE(IsFullSet(Set::attach(raw)));
}

TEST(LayerSet, IncludeSetAndClone) {
    Set a = Of({TopLayer});
    IPCB_LayerSet* self = nullptr;
    ASSERT_EQ(a->IncludeSet(Of({MechanicalLayer(20), BottomLayer}).get(), self), S_OK);
    Set::attach(self);
    EXPECT_TRUE(Equal(a, Of({TopLayer, BottomLayer, MechanicalLayer(20)})));
    IPCB_LayerSet* raw = nullptr;
    ASSERT_EQ(a->Clone(raw), S_OK);
    Set c = Set::attach(raw);
    // Changes the clone to show that it has lists of its own; the source must keep its top layer.
    Exc(c, TopLayer);
    EXPECT_TRUE(Has(a, TopLayer));
    EXPECT_FALSE(Has(c, TopLayer));
}

TEST(LayerSet, MakersOfTheUtilityObject) {
    IPCB_LayerSet* raw = nullptr;
    ASSERT_EQ(LayerSetUtils()->CreateSystemLayersSet(raw), S_OK);
    Set sys = Set::attach(raw);
    // DRCDetailLayer, 0x0001001A, stands between 77 and 78, so the walk is not in order of value.
    EXPECT_EQ(Members(sys), (std::vector<uint32_t>{75, 76, 77, 0x0001001A, 78, 79, 80, 81, 82}));

    TLegacyLayerSet legacy;
    // Legacy numbers are the plain layer values: 1 is the top layer, 40 is internal plane 2 and 74
    // is the multi layer.
    legacy.Set(1);
    legacy.Set(40);
    legacy.Set(74);
    ASSERT_EQ(LayerSetUtils()->CreateLayerSetFromLegacySet(legacy, raw), S_OK);
    EXPECT_TRUE(Equal(Set::attach(raw), Of({TopLayer, InternalPlaneLayer(2), MultiLayer})));

    const TV7_Layer layers[] = {TopOverlay, MidLayer(50)};
    ASSERT_EQ(LayerSetUtils()->CreateLayerSetFromArray(layers, 2, raw), S_OK);
    Set arr = Set::attach(raw);
    EXPECT_TRUE(Equal(arr, Of({TopOverlay, MidLayer(50)})));

    ASSERT_EQ(LayerSetUtils()->CreateLayerSetFromKinds(LayerKindBit(TLayerKind::Mechanical), raw), S_OK);
    Set mech = Set::attach(raw);
    // The mechanical kind takes in the whole partition, not just the numbers with a legacy value,
    // so layer 1000 is present.
    EXPECT_TRUE(Has(mech, MechanicalLayer(1000)));
    bool eq = false;
    mech->IsEqualToKinds(LayerKindBit(TLayerKind::Mechanical), eq);
    EXPECT_TRUE(eq);

    IPCB_LayerIterator* it = nullptr;
    ASSERT_EQ(arr->CreateIterator(it), S_OK);
    // Owns the iterator while the raw pointer is lent to the next call.
    auto hold = ComPtr<IPCB_LayerIterator>::attach(it);
    ASSERT_EQ(LayerSetUtils()->CreateLayerSetFromIterator(it, raw), S_OK);
    EXPECT_TRUE(Equal(Set::attach(raw), arr));

    ASSERT_EQ(PCBFactory()->CreateLayerSetWithLayer(KeepOutLayer, raw), S_OK);
    EXPECT_TRUE(Equal(Set::attach(raw), Of({KeepOutLayer})));
    ASSERT_EQ(PCBFactory()->CreateSignalLayersSet(raw), S_OK);
    EXPECT_TRUE(Equal(Set::attach(raw), AllSignal()));
    EXPECT_EQ(PCBFactory()->CreateLayerSetFromKinds(1u << 30, raw), E_UNEXPECTED);
    // raw still carries the address of the previous set, already released, so the failing call has
    // to reset it to null.
    EXPECT_EQ(raw, nullptr);
}

TEST(LayerSet, ArrayKindAndLegacyOperations) {
    Set s = Empty();
    IPCB_LayerSet* self = nullptr;
    const TV7_Layer layers[] = {TopLayer, BottomLayer, Mechanical1, TopOverlay};
    ASSERT_EQ(s->IncludeArray(layers, 4, self), S_OK);
    Set::attach(self);
    EXPECT_TRUE(Equal(s, Of({TopLayer, BottomLayer, Mechanical1, TopOverlay})));
    // Starts at the second element and takes two, which are BottomLayer and Mechanical1.
    ASSERT_EQ(s->ExcludeArray(layers + 1, 2, self), S_OK);
    Set::attach(self);
    EXPECT_TRUE(Equal(s, Of({TopLayer, TopOverlay})));
    ASSERT_EQ(s->IncludeLegacyLayer(74, self), S_OK);
    Set::attach(self);
    EXPECT_TRUE(Has(s, MultiLayer));
    ASSERT_EQ(s->IncludeLegacyLayer(0, self), S_OK);  // legacy 0 is the empty layer
    Set::attach(self);
    EXPECT_TRUE(Has(s, NoLayer));
    TLegacyLayerSet legacy;
    legacy.Set(2);
    legacy.Set(57);
    legacy.Set(83);  // beyond the legacy numbers: ignored
    ASSERT_EQ(s->IncludeLegacySet(legacy, self), S_OK);
    Set::attach(self);
    EXPECT_TRUE(Has(s, MidLayer(1)));
    EXPECT_TRUE(Has(s, Mechanical1));

    ASSERT_EQ(s->IncludeKinds(LayerKindBit(TLayerKind::InternalPlane) | LayerKindBit(TLayerKind::KeepOutLayer), self),
              S_OK);
    Set::attach(self);
    EXPECT_TRUE(Has(s, InternalPlaneLayersGroup));
    EXPECT_TRUE(Has(s, KeepOutLayer));
    // Excludes a whole partition and a single signal layer with one mask; the other signal layers
    // stay.
    ASSERT_EQ(s->ExcludeKinds(LayerKindBit(TLayerKind::InternalPlane) | LayerKindBit(TLayerKind::TopLayer), self), S_OK);
    Set::attach(self);
    EXPECT_FALSE(Has(s, InternalPlane1));
    EXPECT_FALSE(Has(s, TopLayer));

    Do(s, &IPCB_LayerSet::IncludeAllStandardLayers2);
    EXPECT_TRUE(Has(s, DRCDetailLayer));
    Do(s, &IPCB_LayerSet::ExcludeAllMechanicalLayers);
    EXPECT_FALSE(Has(s, Mechanical1));
    // Excluding the whole family drops the include list itself, whereas excluding layers one by
    // one leaves an empty list behind.
    EXPECT_FALSE(Obj(s).MechanicalPartition.IncludeList);
    Do(s, &IPCB_LayerSet::ExcludeAllSignalLayers);
    EXPECT_FALSE(Has(s, MidLayer(1)));
    Do(s, &IPCB_LayerSet::IncludeAllInternalPlanes);
    Do(s, &IPCB_LayerSet::ExcludeAllInternalPlanes);
    bool planes = true;
    s->HasInternalPlanes(planes);
    EXPECT_FALSE(planes);
}

TEST(LayerSet, GroupValuesInIncludeAndExclude) {
    Set s = Empty();
    // This group value spans two partitions, signal and internal planes, and leaves the mechanical
    // one untouched.
    Inc(s, ElectricalLayersGroup);
    EXPECT_TRUE(Has(s, ElectricalLayersGroup));
    EXPECT_TRUE(Has(s, SignalLayersGroup));
    EXPECT_TRUE(Has(s, InternalPlaneLayersGroup));
    EXPECT_FALSE(Has(s, MechanicalLayersGroup));
    // Removing one half of the electrical group must not touch the planes.
    Exc(s, SignalLayersGroup);
    EXPECT_FALSE(Has(s, TopLayer));
    EXPECT_TRUE(Has(s, InternalPlaneLayer(99)));
    // Works although the signal half is already gone, and leaves nothing in the set.
    Exc(s, ElectricalLayersGroup);
    EXPECT_TRUE(IsEmptySet(s));
    Inc(s, MechanicalLayersGroup);
    // 65535 is the highest mechanical number, so the group covers the full range.
    EXPECT_TRUE(Has(s, MechanicalLayer(65535)));
    Exc(s, MechanicalLayersGroup);
    EXPECT_TRUE(IsEmptySet(s));
}

TEST(LayerSet, Description) {
    Set s = Of({TopLayer, Mechanical1});
    Do(s, &IPCB_LayerSet::IncludeAllInternalPlanes);
    Exc(s, InternalPlane1);
    WideString text;
    ASSERT_EQ(s->ToText(text), S_OK);
    // Every partition gets a heading even when it is empty. Under "Exclude All" the exceptions are
    // the included layers, marked +, and under "Include All" the excluded ones, marked -. Lines
    // end with CR LF.
    EXPECT_EQ(WideToAnsiString(text),
              "Signal Layers Exclude All : Exceptions\r\n"
              " + Top Layer\r\n"
              "Mechanical Layers Exclude All : Exceptions\r\n"
              " + Mechanical Layer 1\r\n"
              "Internal Plane Layers Include All : Exceptions\r\n"
              " - Internal Plane 1\r\n"
              "Standard Layers Exclude All : Exceptions\r\n");
}

TEST(LayerSet, SavedForm) {
    // Layers are saved under numbers other than their values in memory: the top layer is 1 in
    // memory and 16777217, or 0x01000001, in the text. Changing these numbers would break texts
    // saved before.
    EXPECT_EQ(Saved(Of({TopLayer})),
              "Signal.All~0_Signal.Include~SerializeLayerHash.Version=2,ClassName=TLayerHash,16777217=1_"
              "Mechanical.All~0_Internal.All~0_Standard.All~0");
    Set s = AllSignal();
    Exc(s, BottomLayer);
    // A set flag is written as -1 and a clear one as 0. The exception goes under Signal.Exclude,
    // with the bottom layer as 16842751, or 0x0100FFFF.
    EXPECT_EQ(Saved(s),
              "Signal.All~-1_Signal.Exclude~SerializeLayerHash.Version=2,ClassName=TLayerHash,16842751=1_"
              "Mechanical.All~0_Internal.All~0_Standard.All~0");
}

TEST(LayerSet, SavedFormRoundTrips) {
    std::vector<Set> sets;
    sets.push_back(Empty());
    sets.push_back(Of({TopLayer, MidLayer(40), InternalPlaneLayer(17), MechanicalLayer(32), TopOverlay, NoLayer,
                       DRCDetailLayer}));
    Set full = Empty();
    Do(full, &IPCB_LayerSet::IncludeAll);
    sets.push_back(full);
    // Mixes the forms in one set: an infinite signal partition with a legacy and an indexed
    // exception, a finite mechanical list, and the standard layers without one.
    Set odd = AllSignal();
    Exc(odd, TopLayer);
    Exc(odd, MidLayer(300));
    Inc(odd, Mechanical16);
    Do(odd, &IPCB_LayerSet::IncludeAllStandardLayers);
    Exc(odd, ViaHoleLayer);
    sets.push_back(odd);
    Set emptied = Of({TopLayer});
    Exc(emptied, TopLayer);  // an empty include list is saved too
    sets.push_back(emptied);
    for (const Set& s : sets) {
        const std::string text = Saved(s);
        Set back = Loaded(text);
        EXPECT_TRUE(Equal(back, s)) << text;
        // Saving again must give the same text, which also covers the order of entries and empty
        // lists, not just the membership.
        EXPECT_EQ(Saved(back), text);
    }
}

TEST(LayerSet, ReadingTheSavedForm) {
    // Display names under "Text" read the same as the numbers.
    TStringList inner;
    inner.Add("Text=1");
    inner.Add("Top Layer=1");
    inner.Add("Mid Layer 40=1");
    TStringList outer;
    outer.SetDelimiter('_');
    outer.Add("Signal.All~0");
    // The inner list is joined with commas and becomes a single item of the outer list, which is
    // joined with underscores. Names with blanks such as "Mid Layer 40" have to survive both
    // levels.
    outer.Add("Signal.Include~" + inner.CommaText());
    Set byName = Loaded(outer.DelimitedText());
    EXPECT_TRUE(Equal(byName, Of({TopLayer, MidLayer(40)})));

    // Booleans as words; a partition whose flag is no boolean stays empty.
    Set words = Loaded("Signal.All~TRUE_Mechanical.All~maybe_Mechanical.Include~16908289=1_Internal.All~false");
    EXPECT_TRUE(Has(words, SignalLayersGroup));
    // 16908289 would be the saved form of Mechanical1, but "maybe" is no boolean, so the
    // partition's list is not read either.
    EXPECT_FALSE(Has(words, Mechanical1));
    EXPECT_FALSE(Obj(words).MechanicalPartition.IncludeList);
    // The text does not mention the standard partition, which then stays as in a new set.
    EXPECT_TRUE(Obj(words).StandardPartition.IncludeList == nullptr);

    // Items that do not convert are skipped; the version is not consulted.
    Set skipped = Loaded("Signal.All~0_Signal.Include~SerializeLayerHash.Version=9,junk,x=1,16777217=1,16777250=z");
    // Only 16777217=1 converts, giving the top layer with the value 1. "junk" has no value, "x" is
    // no number or layer name, and "z" is no number.
    EXPECT_EQ(Members(skipped), (std::vector<uint32_t>{1}));

    // An id without the save bit is refused.
    IPCB_LayerSet* raw = nullptr;
    // 1 is the top layer's value in memory; its saved number is 16777217, which is 0x01000000 + 1.
    // A wrong id fails the whole load, unlike an item that does not convert.
    EXPECT_EQ(LayerSetUtils()->LayerSetFromString("Signal.All~0_Signal.Include~1=1", raw), E_UNEXPECTED);
    EXPECT_EQ(raw, nullptr);
    EXPECT_THROW(Obj(Empty()).DoLoadFromString("Signal.All~0_Signal.Include~1=1"), ELayerException);
}

TEST(LayerSet, SetsFromAnotherImplementation) {
    // A set that does not answer the implementation interface.
    class Foreign final : public IPCB_LayerSet, public ComRefCount {
    public:
        // Answers for the public interface only, which is why AsLayerSetObject finds no
        // implementation object behind it.
        QUORIN_IUNKNOWN_IMPL(IPCB_LayerSet)
        HRESULT Contains(TV7_Layer, bool& r) override { r = true; return S_OK; }
        // From here on every method returns E_NOTIMPL, so library code can get a usable answer
        // from Contains alone.
        HRESULT IncludeIterator(IPCB_LayerIterator*, IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT Include(TV7_Layer, IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT IncludeKinds(TLayerKindSet, IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT IncludeArray(const TV7_Layer*, int32_t, IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT IncludeSet(IPCB_LayerSet*, IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT Exclude(TV7_Layer, IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT ExcludeArray(const TV7_Layer*, int32_t, IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT ExcludeKinds(TLayerKindSet, IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT ExcludeKinds1To16(IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT HasNoFullPartition(bool&) override { return E_NOTIMPL; }
        HRESULT CreateIterator(IPCB_LayerIterator*&) override { return E_NOTIMPL; }
        HRESULT FirstLayer(TV7_Layer&) override { return E_NOTIMPL; }
        HRESULT ExcludeAllSignalLayers(IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT ExcludeAllMechanicalLayers(IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT ExcludeAllInternalPlanes(IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT IncludeAllSignalLayers(IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT IncludeAllStandardLayers(IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT IncludeAllMechanicalLayers(IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT IncludeAllInternalPlanes(IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT IncludeAllStandardLayers2(IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT IncludeAll(IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT HasInternalPlanes(bool&) override { return E_NOTIMPL; }
        HRESULT Complement(IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT Intersection(IPCB_LayerSet*, IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT Union(IPCB_LayerSet*, IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT IsFull(bool&) override { return E_NOTIMPL; }
        HRESULT IsEmpty(bool&) override { return E_NOTIMPL; }
        HRESULT Clone(IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT ToText(WideString&) override { return E_NOTIMPL; }
        HRESULT IsEqual(IPCB_LayerSet*, bool&) override { return E_NOTIMPL; }
        HRESULT IsEqualToKinds(TLayerKindSet, bool&) override { return E_NOTIMPL; }
        HRESULT SaveToString(AnsiString&) override { return E_NOTIMPL; }
        HRESULT IncludeLegacySet(const TLegacyLayerSet&, IPCB_LayerSet*&) override { return E_NOTIMPL; }
        HRESULT IncludeLegacyLayer(uint8_t, IPCB_LayerSet*&) override { return E_NOTIMPL; }
    };
    ComPtr<IPCB_LayerSet> foreign(new Foreign);
    EXPECT_EQ(AsLayerSetObject(foreign.get()), nullptr);
    IPCB_LayerSet* raw = nullptr;
    // Union and intersection work on the partitions, which a foreign set cannot supply, so they
    // fail instead of asking it layer by layer.
    EXPECT_EQ(LayerSetUtils()->Union(Of({TopLayer}).get(), foreign.get(), raw), E_UNEXPECTED);
    EXPECT_EQ(LayerSetUtils()->Intersection(Of({TopLayer}).get(), foreign.get(), raw), E_UNEXPECTED);
    Set s = Of({TopLayer});
    EXPECT_EQ(s->IncludeSet(foreign.get(), raw), E_UNEXPECTED);
    // Complement does not fail for a foreign set; it succeeds and hands back an empty one.
    ASSERT_EQ(LayerSetUtils()->Complement(foreign.get(), raw), S_OK);
    EXPECT_TRUE(IsEmptySet(Set::attach(raw)));
    // Membership tests go through the interface.
    EXPECT_TRUE(IsLayerInSet(MidLayer(7), foreign.get()));
}

}  // namespace
