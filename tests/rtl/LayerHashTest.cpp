// Layer hashes, the layer iterators and their filters, and the layer
// utility object.
#include "RT_PCBProcs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Set = ComPtr<IPCB_LayerSet>;

// First puts the iterator back at its start, so the same iterator can be walked again after a
// filter change. The walk leaves it past its end, which the direction test relies on when it reads
// the position afterwards.
std::vector<uint32_t> Walk(IPCB_LayerIterator* it) {
    std::vector<uint32_t> out;
    bool more = false;
    EXPECT_EQ(it->First(more), S_OK);
    for (; more; it->Next(more)) {
        TV7_Layer l;
        EXPECT_EQ(it->Layer(l), S_OK);
        out.push_back(l.Value);
    }
    return out;
}

// The reference handed out through raw belongs to the caller; attach takes it over without adding
// a second one.
ComPtr<ILayerListIterator> AllLayersIter() {
    ILayerListIterator* raw = nullptr;
    EXPECT_EQ(LayerUtils()->AllLayersIterator(raw), S_OK);
    return ComPtr<ILayerListIterator>::attach(raw);
}

// op is one of the argument-free Add...Filter methods. Each returns the same iterator with a
// reference of its own, and attaching that to a temporary ComPtr releases it at once.
template <class Op>
void Widen(IPCB_LayerIterator* it, Op op) {
    IPCB_LayerIterator* self = nullptr;
    EXPECT_EQ((it->*op)(self), S_OK);
    EXPECT_EQ(self, it);
    ComPtr<IPCB_LayerIterator>::attach(self);
}

// Includes through the implementation object instead of the interface, so a refused layer raises
// rather than returning a code. Group values are accepted too, as in Of({SignalLayersGroup}).
Set Of(std::initializer_list<TV7_Layer> layers) {
    IPCB_LayerSet* raw = nullptr;
    EXPECT_EQ(PCBFactory()->CreateLayerSet(raw), S_OK);
    Set s = Set::attach(raw);
    for (TV7_Layer l : layers) AsLayerSetObject(s.get())->DoInclude(l);
    return s;
}

TEST(LayerHash, FallbackLooksUpTheEnclosingGroups) {
    // The first argument turns the group fallback on and the second, 7, is the default.
    // MidLayer(3) has no entry of its own and takes the signal group's 5; InternalPlane1 lies
    // outside that group and ends at 7.
    TLayerHash withDefault(true, 7, 8);
    withDefault.SetLayerValue(SignalLayersGroup, 5);
    EXPECT_EQ(withDefault.GetLayerValue(MidLayer(3)), 5);
    EXPECT_EQ(withDefault.GetLayerValue(MidLayer(300)), 5);
    EXPECT_EQ(withDefault.GetLayerValue(TopLayer), 5);
    EXPECT_EQ(withDefault.GetLayerValue(InternalPlane1), 7);
    // The narrower group wins over the wider one: MidLayer(3) now reads 9, while TopLayer is no
    // mid layer and keeps the signal group's 5.
    withDefault.SetLayerValue(MidLayersGroup, 9);
    EXPECT_EQ(withDefault.GetLayerValue(MidLayer(3)), 9);
    EXPECT_EQ(withDefault.GetLayerValue(TopLayer), 5);
    // The all-layers entry is the widest group, so it answers for TopOverlay, which neither group
    // set so far covers.
    withDefault.SetLayerValue(AllLayersGroup, 1);
    EXPECT_EQ(withDefault.GetLayerValue(TopOverlay), 1);

    TLayerHash strict(true, 0, 8);
    // Without the default a group hit still answers, but a lookup that finds no entry at any level
    // raises EListError.
    strict.SetUseDefault(false);
    strict.SetLayerValue(SignalLayersGroup, 5);
    EXPECT_EQ(strict.GetLayerValue(MidLayer(3)), 5);
    try {
        strict.GetLayerValue(InternalPlane1);
        // Reached only if the lookup returned, so a missing exception cannot pass unnoticed.
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "Could not find value for Layer=No Layer");
    }
}

TEST(LayerHash, DefaultsAreKeptOnlyWithFallback) {
    TLayerHash fallback(true, 0, 8);
    // With fallback on, an entry equal to the default must stay, because it can differ from what
    // an enclosing group would answer.
    fallback.SetLayerValue(TopLayer, 0);
    EXPECT_EQ(fallback.Count(), 1);
    EXPECT_TRUE(fallback.ExistsLayer(TopLayer));

    TLayerHash plain(false, 0, 8);
    // Without fallback a missing entry reads as the default anyway, so storing 0 adds nothing and
    // the count stays 0.
    plain.SetLayerValue(TopLayer, 0);
    EXPECT_EQ(plain.Count(), 0);
    plain.SetLayerValue(TopLayer, 3);
    EXPECT_EQ(plain.GetLayerValue(TopLayer), 3);
    EXPECT_EQ(plain.GetLayerValue(BottomLayer), 0);
    EXPECT_EQ(plain.RemoveLayer(TopLayer), 3);
    EXPECT_FALSE(plain.ExistsLayer(TopLayer));
}

TEST(LayerHash, CopyToKeepsTheWalkOrderAndTheFilter) {
    TLayerHash source(false, 0, 8);
    const TV7_Layer layers[] = {MidLayer(600), TopLayer, MechanicalLayer(2), MidLayer(300), BottomLayer};
    int32_t v = 1;
    // The values follow the array: MidLayer(600) gets 1, TopLayer 2, MechanicalLayer(2) 3,
    // MidLayer(300) 4 and BottomLayer 5.
    for (TV7_Layer l : layers) source.SetLayerValue(l, v++);
    TLayerHash all(false, 0, 8);
    source.CopyTo(all, nullptr);
    // A null filter copies every entry. Comparing the serialized texts covers the order of the
    // entries as well as their values.
    EXPECT_EQ(SerializeLayerHash(all), SerializeLayerHash(source));
    EXPECT_EQ(all.Count(), 5);

    Set signal = Of({SignalLayersGroup});
    TLayerHash filtered(false, 0, 8);
    source.CopyTo(filtered, signal.get());
    // Of the five layers only MechanicalLayer(2) is outside the signal group, which leaves four.
    EXPECT_EQ(filtered.Count(), 4);
    EXPECT_FALSE(filtered.ExistsLayer(MechanicalLayer(2)));
    EXPECT_EQ(filtered.GetLayerValue(BottomLayer), 5);
}

TEST(LayerHash, FreeValueObjects) {
    static int freed;
    // A static can be changed from a lambda without captures, but it keeps its value between runs
    // in one process, so it is reset here.
    freed = 0;
    TLayerHash hash(false, 0, 8);
    // The hash holds plain THashData values, so the deleter must cast back to the very type that
    // was stored, here std::string*.
    hash.SetValueDeleter([](THashData data) {
        delete reinterpret_cast<std::string*>(data);
        ++freed;
    });
    hash.SetValue(TopLayer.Value, reinterpret_cast<THashData>(new std::string("a")));
    hash.SetValue(BottomLayer.Value, reinterpret_cast<THashData>(new std::string("b")));
    EXPECT_TRUE(hash.FreeValueObjects());
    EXPECT_EQ(freed, 2);
    // After the objects are freed the entry reads as the default, so no pointer to a deleted
    // string can be fetched.
    EXPECT_EQ(hash.GetLayerValue(TopLayer), 0);
}

TEST(LayerHash, ValueIteratorReadsAndWritesEntries) {
    TLayerHash hash(false, 0, 8);
    hash.SetLayerValue(TopLayer, 10);
    hash.SetLayerValue(MidLayer(300), 20);
    hash.SetLayerValue(Mechanical1, 30);
    auto it = hash.CreateLayerIterator();
    // Starts at -1 so that the 0 below shows the call wrote the value even without a current
    // entry.
    int32_t value = -1;
    EXPECT_EQ(it->Value(value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(it->SetValue(1), E_UNEXPECTED);  // no current entry
    // Mechanical1 was added last but comes second. MidLayer(300) has the value 0x0101012D, its low
    // word being 300 + 1 = 0x12D, and is walked after the two legacy layers.
    EXPECT_EQ(Walk(it.get()), (std::vector<uint32_t>{1, 57, 0x0101012D}));
    bool more = false;
    it->First(more);
    // Writes through to the hash at the current entry, which is TopLayer after First.
    it->SetValue(11);
    EXPECT_EQ(hash.GetLayerValue(TopLayer), 11);
    it->Next(more);
    it->Value(value);
    EXPECT_EQ(value, 30);
    // A filter narrows the walk.
    IPCB_LayerIterator* self = nullptr;
    it->SetKindFilter(LayerKindBit(TLayerKind::Mechanical), self);
    ComPtr<IPCB_LayerIterator>::attach(self);
    EXPECT_EQ(Walk(it.get()), (std::vector<uint32_t>{57}));
}

TEST(LayerIterators, AllLayersInKindOrder) {
    auto it = AllLayersIter();
    const std::vector<uint32_t> all = Walk(it.get());
    // 102 is NoLayer, 32 signal layers, 16 internal planes, 32 mechanical layers and 21 others.
    // The blocks therefore start at positions 0, 1, 33, 49 and 81, and mechanical layers 17 to 32
    // start at 65.
    ASSERT_EQ(all.size(), 102u);
    EXPECT_EQ(all[0], 0u);
    EXPECT_EQ(all[1], 1u);
    EXPECT_EQ(all[2], 2u);
    EXPECT_EQ(all[31], 31u);
    EXPECT_EQ(all[32], 32u);
    EXPECT_EQ(all[33], 39u);
    EXPECT_EQ(all[48], 54u);
    EXPECT_EQ(all[49], 57u);
    EXPECT_EQ(all[64], 72u);
    EXPECT_EQ(all[65], 0x04000011u);
    EXPECT_EQ(all[80], 0x04000020u);
    EXPECT_EQ(all[81], 33u);
    EXPECT_EQ(all[101], 0x0001001Au);
    // First after the end starts again.
    bool more = true;
    it->Next(more);
    EXPECT_FALSE(more);
    it->First(more);
    TV7_Layer l = TopLayer;
    it->Layer(l);
    EXPECT_TRUE(more);
    EXPECT_EQ(l, NoLayer);
}

TEST(LayerIterators, FiltersWidenAndSetFilterReplaces) {
    auto it = AllLayersIter();
    // The first filter narrows the unfiltered walk to its own kinds; each later one adds to it:
    // 32, then 32 + 16 = 48, then 48 + 32 = 80, then 80 + 22 = 102.
    Widen(it.get(), &IPCB_LayerIterator::AddSignalLayersFilter);
    std::vector<uint32_t> signal = Walk(it.get());
    ASSERT_EQ(signal.size(), 32u);
    EXPECT_EQ(signal.front(), 1u);
    EXPECT_EQ(signal.back(), 32u);
    Widen(it.get(), &IPCB_LayerIterator::AddInternalPlanesFilter);
    EXPECT_EQ(Walk(it.get()).size(), 48u);
    Widen(it.get(), &IPCB_LayerIterator::AddMechanicalLayersFilter);
    EXPECT_EQ(Walk(it.get()).size(), 80u);
    Widen(it.get(), &IPCB_LayerIterator::AddStandardLayersFilter);
    EXPECT_EQ(Walk(it.get()).size(), 102u);

    IPCB_LayerIterator* self = nullptr;
    // Replaces the filters gathered above. The temporary set is released at the end of this
    // statement, so the iterator has to keep what it needs from it. The walk stays in kind order,
    // giving 57 before 33 although TopOverlay was included first.
    ASSERT_EQ(it->SetFilter(Of({TopOverlay, Mechanical1}).get(), self), S_OK);
    ComPtr<IPCB_LayerIterator>::attach(self);
    EXPECT_EQ(Walk(it.get()), (std::vector<uint32_t>{57, 33}));
    // A null set takes the filter away.
    ASSERT_EQ(it->SetFilter(nullptr, self), S_OK);
    ComPtr<IPCB_LayerIterator>::attach(self);
    EXPECT_EQ(Walk(it.get()).size(), 102u);

    auto electrical = AllLayersIter();
    Widen(electrical.get(), &IPCB_LayerIterator::AddElectricalLayersFilter);
    EXPECT_EQ(Walk(electrical.get()).size(), 48u);
    auto standard = AllLayersIter();
    Widen(standard.get(), &IPCB_LayerIterator::AddStandardLayersFilter);
    const std::vector<uint32_t> s = Walk(standard.get());
    // The standard layers are NoLayer and the 21 others at the end of the full walk.
    ASSERT_EQ(s.size(), 22u);
    EXPECT_EQ(s.front(), 0u);
}

TEST(LayerIterators, ListIteratorDirections) {
    TLayerList list;
    list.Add(TopLayer);
    list.Add(MidLayer(1));
    list.Add(BottomLayer);
    EXPECT_EQ(list.Get(1), MidLayer(1));
    ComPtr<ILayerListIterator> it(new TLayerListIterator(list));
    bool forward = true;
    it->GetForward(forward);
    // A new list iterator runs backward, so it starts at the last index, 2, and its walk ends at
    // -1.
    EXPECT_FALSE(forward);
    int32_t position = -5;
    it->Position(position);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(Walk(it.get()), (std::vector<uint32_t>{32, 2, 1}));
    it->Position(position);
    EXPECT_EQ(position, -1);
    TV7_Layer l;
    EXPECT_EQ(it->Layer(l), E_UNEXPECTED);  // outside the list
    it->SetForward(true);
    // Reset places the position at the start for the direction now in force, index 0 when going
    // forward.
    it->Reset();
    it->Position(position);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(Walk(it.get()), (std::vector<uint32_t>{1, 2, 32}));
    // Past the end the position stops one beyond the count.
    bool more = true;
    for (int i = 0; i < 5; ++i) it->Next(more);
    it->Position(position);
    EXPECT_EQ(position, 4);
    EXPECT_FALSE(more);

    TLayerList none;
    for (bool dir : {false, true}) {
        ComPtr<ILayerListIterator> e(new TLayerListIterator(none));
        e->SetForward(dir);
        // Preset to true so that First has to clear it for an empty list, in either direction.
        bool any = true;
        e->First(any);
        EXPECT_FALSE(any);
    }
}

TEST(LayerUtilsTest, FirstFreeLayer) {
    auto u = LayerUtils();
    TV7_Layer l;
    // The number picks the family to search: 2 for mid layers, 4 for internal planes and 5 for
    // mechanical layers. The set holds the layers already taken, so with mid layers 1 and 2 in it
    // the answer is 3.
    ASSERT_EQ(u->FirstFreeLayer(2, Of({MidLayer(1), MidLayer(2)}).get(), l), S_OK);
    EXPECT_EQ(l, MidLayer(3));
    ASSERT_EQ(u->FirstFreeLayer(4, Of({}).get(), l), S_OK);
    EXPECT_EQ(l, InternalPlane1);
    ASSERT_EQ(u->FirstFreeLayer(5, Of({MechanicalLayersGroup}).get(), l), S_OK);
    EXPECT_EQ(l, NoLayer);
    Set most = Of({});
    // Takes layers on both sides of the step from legacy values (up to 16) to indexed ones (from
    // 17), so the search has to cross it to reach 21.
    for (int i = 1; i <= 20; ++i) AsLayerSetObject(most.get())->DoInclude(MechanicalLayer(i));
    ASSERT_EQ(u->FirstFreeLayer(5, most.get(), l), S_OK);
    EXPECT_EQ(l, MechanicalLayer(21));
    ASSERT_EQ(u->FirstFreeLayer(1, Of({}).get(), l), S_OK);
    EXPECT_EQ(l, NoLayer);
    // A null set leaves nothing free, just like a set holding the whole family.
    ASSERT_EQ(u->FirstFreeLayer(2, nullptr, l), S_OK);
    EXPECT_EQ(l, NoLayer);
    Set mids = Of({MidLayersGroup});
    ASSERT_EQ(u->FirstFreeLayer(2, mids.get(), l), S_OK);
    EXPECT_EQ(l, NoLayer);
}

TEST(LayerUtilsTest, NamesAndTests) {
    auto u = LayerUtils();
    // Starts with a text so that a failing call which left it alone would show.
    WideString name = u"old";
    ASSERT_EQ(u->LayerToString(MechanicalLayer(17), name), S_OK);
    EXPECT_EQ(name, u"Mechanical Layer 17");
    EXPECT_EQ(u->LayerToString(TV7_Layer(0x02000005), name), E_UNEXPECTED);
    EXPECT_EQ(name, u"");
    bool r = false;
    u->IsMidLayer(MidLayer(40), r);
    EXPECT_TRUE(r);
    u->IsMechanicalLayer(TopLayer, r);
    EXPECT_FALSE(r);
    // Plane 17 is the first one beyond the 16 legacy planes, so the test must know the indexed
    // values too.
    u->IsInternalPlaneLayer(InternalPlaneLayer(17), r);
    EXPECT_TRUE(r);
    // One object per library.
    EXPECT_EQ(LayerUtils().get(), u.get());
    EXPECT_EQ(LayerSetUtils().get(), LayerSetUtils().get());
    ComPtr<IPCB_LayerUtils> asked;
    EXPECT_TRUE(Supports<IPCB_LayerUtils>(u.get(), asked));
    ComPtr<IPCB_LayerSetUtils> other;
    EXPECT_FALSE(Supports<IPCB_LayerSetUtils>(u.get(), other));
}

}  // namespace
