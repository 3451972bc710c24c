/*
 * Checks how an adapted-object manager gives plain data objects interfaces through a separate,
 * reference-counted adapter. The fixture maps two probe classes to adapters; each test asks a
 * manager for interfaces, then calls through them, releases them or destroys the object
 * underneath. The adapter reads its object inside a guarded call, so a call made after the object
 * is gone fails with an error code. Two global counters record adapters made and freed, which
 * shows that the object lives until its owner destroys it while the adapter lives by its
 * references.
 */
#include "AbstractObject.h"

#include <gtest/gtest.h>

#include "FrameworkTestHelper.h"

namespace {

struct IProbe : IUnknown {
    static constexpr GUID IID{0x1B4A0C11, 0x2D3E, 0x4F50, {0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8}};
    virtual HRESULT GetValue(int32_t& value) = 0;
};

struct IOtherProbe : IUnknown {
    static constexpr GUID IID{0x1B4A0C12, 0x2D3E, 0x4F50, {0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF9}};
    virtual HRESULT GetName(WideString& name) = 0;
};

struct IUnrelated : IUnknown {
    static constexpr GUID IID{0x1B4A0C13, 0x2D3E, 0x4F50, {0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xFA}};
};

// Counted in TProbeAdapter's constructor and destructor, so a TSpecialProbeAdapter counts as well,
// but the bare adapter of an unmapped class does not.
int gAdaptersMade = 0;
int gAdaptersFreed = 0;

class TProbe : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TProbe, TAdaptedObject)
public:
    int32_t Value = 7;
};

// Left out of the fixture's mappings on purpose: an adapter for it has to be found by climbing to
// TProbe.
class TDerivedProbe : public TProbe {
    QUORIN_ADAPTED_CLASS(TDerivedProbe, TProbe)
};

class TSpecialProbe : public TDerivedProbe {
    QUORIN_ADAPTED_CLASS(TSpecialProbe, TDerivedProbe)
};

class TProbeAdapter : public TAdapterObject, public IProbe, public IOtherProbe {
public:
    explicit TProbeAdapter(TAdaptedObject* object) : TAdapterObject(object) { ++gAdaptersMade; }
    ~TProbeAdapter() override { ++gAdaptersFreed; }
    QUORIN_ADAPTER_INTERFACES(TAdapterObject, IProbe, IOtherProbe)
    HRESULT GetValue(int32_t& value) override {
        // Cleared outside the guarded call, so a failing call leaves 0 and not the caller's old
        // number: a caller that passes 99 after the object's death gets 0 back.
        value = 0;
        return Guarded([&] { value = ObjectAs<TProbe>()->Value; });
    }
    HRESULT GetName(WideString& name) override {
        name.clear();
        // The name comes from the object, not from the mapping, so an adapter serving a descendant
        // reports the descendant's class.
        return Guarded([&] { name = AnsiToWide(Object->ClassName()); });
    }
};

class TSpecialProbeAdapter : public TProbeAdapter {
public:
    using TProbeAdapter::TProbeAdapter;
    HRESULT GetValue(int32_t& value) override {
        value = 0;
        // The sign tells the two adapters apart: the same Value of 7 reads as 7 through
        // TProbeAdapter and as -7 here.
        return Guarded([&] { value = -ObjectAs<TProbe>()->Value; });
    }
};

class TNoAdapterManager : public TAdaptedObjectManager {
public:
    // A null class means no adapter is to be made, so GetInterface answers false.
    TAdapterClass GetAdapterClass(TAdaptedObject*) override { return nullptr; }
};

class AdaptedObjects : public ::testing::Test {
protected:
    void SetUp() override {
        // The counters are globals that outlast a test, so they start again from zero for each
        // one.
        gAdaptersMade = gAdaptersFreed = 0;
        manager.Map<TProbe, TProbeAdapter>();
        manager.Map<TSpecialProbe, TSpecialProbeAdapter>();
    }
    TMappedAdaptedObjectManager manager;
};

TEST_F(AdaptedObjects, OneAdapterServesEveryInterfaceOfAnObject) {
    TProbe probe;
    ComPtr<IProbe> first, again;
    ComPtr<IOtherProbe> other;
    ASSERT_TRUE(manager.GetInterface(&probe, first));
    ASSERT_TRUE(manager.GetInterface(&probe, again));
    ASSERT_TRUE(manager.GetInterface(&probe, other));
    EXPECT_EQ(gAdaptersMade, 1);
    EXPECT_EQ(first.get(), again.get());
    // Both interfaces lead to the same adapter object.
    EXPECT_EQ(first.as<IAdapter>().get(), other.as<IAdapter>().get());
    // The object keeps its adapter in its Adapter field, which is how the second and third
    // requests find the one made by the first.
    EXPECT_EQ(probe.Adapter.get(), first.as<IAdapter>().get());
    int32_t value = 0;
    EXPECT_EQ(first->GetValue(value), S_OK);
    EXPECT_EQ(value, 7);
}

TEST_F(AdaptedObjects, AnAdapterOutlivesItsObjectAndRefusesEveryCall) {
    // On the heap, so that the object can be destroyed while the interfaces on it are still held.
    auto* probe = new TProbe;
    ComPtr<IProbe> held;
    ComPtr<IOtherProbe> other;
    ASSERT_TRUE(manager.GetInterface(probe, held));
    ASSERT_TRUE(manager.GetInterface(probe, other));
    delete probe;
    EXPECT_EQ(gAdaptersFreed, 0);

    // Empties the thread's error information first, so the text read below can only come from the
    // GetValue call.
    fwtest::TakeErrorDescription();
    int32_t value = 99;
    EXPECT_EQ(held->GetValue(value), E_UNEXPECTED);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(fwtest::TakeErrorDescription(), "Object accessed after being destroyed");
    WideString name = u"x";
    EXPECT_EQ(other->GetName(name), E_UNEXPECTED);
    EXPECT_TRUE(name.empty());

    // The object's own reference went with the delete, so two holders remain. Dropping the first
    // leaves the adapter alive, and dropping the second frees it.
    held = nullptr;
    EXPECT_EQ(gAdaptersFreed, 0);
    other = nullptr;
    EXPECT_EQ(gAdaptersFreed, 1);
}

// An adapter is made on the first request for an interface, not together with the object.
TEST_F(AdaptedObjects, FreeingAnObjectWithoutInterfacesTouchesNoAdapter) {
    { TProbe probe; }
    EXPECT_EQ(gAdaptersMade, 0);
    EXPECT_EQ(gAdaptersFreed, 0);
}

TEST_F(AdaptedObjects, AnAdapterReleasedByEveryHolderGoesWithItsObject) {
    {
        TProbe probe;
        // Declared after the probe and so destroyed before it: the adapter then lives on through
        // the probe's own reference until the probe goes too.
        ComPtr<IProbe> held;
        ASSERT_TRUE(manager.GetInterface(&probe, held));
    }
    EXPECT_EQ(gAdaptersMade, 1);
    EXPECT_EQ(gAdaptersFreed, 1);
}

TEST_F(AdaptedObjects, TheDataObjectIsNotCounted) {
    auto* probe = new TProbe;
    EXPECT_EQ(probe->AddRef(), 1u);
    EXPECT_EQ(probe->Release(), 1u);
    // One Release more than AddRef. A counted object would be gone by now; this one answers a
    // constant 1 and stays until its owner deletes it.
    EXPECT_EQ(probe->Release(), 1u);
    void* out = nullptr;
    EXPECT_EQ(probe->QueryInterface(IUnknown::IID, &out), S_OK);
    EXPECT_EQ(out, static_cast<IUnknown*>(probe));
    // The object itself doesn't answer for the interfaces of its adapter; those are reached
    // through the manager. The failed query also clears the pointer left by the one before.
    EXPECT_EQ(probe->QueryInterface(IProbe::IID, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(probe->Value, 7);  // still alive
    delete probe;
}

TEST_F(AdaptedObjects, TheWalkTakesTheNearestMappedAncestor) {
    TDerivedProbe derived;
    TSpecialProbe special;
    ComPtr<IProbe> a, b;
    ASSERT_TRUE(manager.GetInterface(&derived, a));
    ASSERT_TRUE(manager.GetInterface(&special, b));
    int32_t value = 0;
    ASSERT_EQ(a->GetValue(value), S_OK);
    EXPECT_EQ(value, 7);  // TProbe's adapter
    ASSERT_EQ(b->GetValue(value), S_OK);
    EXPECT_EQ(value, -7);  // its own mapping is nearer than TProbe's
    WideString name;
    // TSpecialProbeAdapter doesn't override GetName, so this runs the inherited method on a
    // TSpecialProbe.
    ComPtr<IOtherProbe> other = b.as<IOtherProbe>();
    ASSERT_TRUE(other);
    ASSERT_EQ(other->GetName(name), S_OK);
    EXPECT_EQ(name, u"TSpecialProbe");
    EXPECT_TRUE(special.InheritsFrom(&TProbe::AdaptedClassInfo));
    EXPECT_FALSE(derived.InheritsFrom(&TSpecialProbe::AdaptedClassInfo));
}

TEST_F(AdaptedObjects, AnUnmappedClassGetsTheBareAdapter) {
    TAdaptedObject plain;
    ComPtr<IProbe> probe;
    EXPECT_FALSE(manager.GetInterface(&plain, probe));
    EXPECT_FALSE(probe);
    // The bare adapter was made and answers IAdapter only.
    ASSERT_TRUE(plain.Adapter);
    ComPtr<IAdapter> adapter;
    EXPECT_TRUE(manager.GetInterface(&plain, adapter));
    EXPECT_EQ(adapter.get(), plain.Adapter.get());
}

TEST_F(AdaptedObjects, NoObjectOrAnInterfaceTheAdapterLacksAnswersFalse) {
    ComPtr<IProbe> probe = nullptr;
    EXPECT_FALSE(manager.GetInterface(nullptr, probe));
    TProbe object;
    ComPtr<IUnrelated> unrelated;
    EXPECT_FALSE(manager.GetInterface(&object, unrelated));
    EXPECT_FALSE(unrelated);
    // A non-null pointer that is not a real IProbe and is never called through; it shows that the
    // output is cleared even when there is no object.
    IProbe* raw = reinterpret_cast<IProbe*>(&object);  // cleared on entry
    EXPECT_FALSE(manager.GetInterface(static_cast<TAdaptedObject*>(nullptr), raw));
    EXPECT_EQ(raw, nullptr);
}

TEST_F(AdaptedObjects, AManagerWithoutAdapterClassLeavesTheObjectAlone) {
    TNoAdapterManager none;
    TProbe probe;
    ComPtr<IProbe> out;
    // TProbe is mapped in the fixture's manager, but each manager goes by its own GetAdapterClass.
    EXPECT_FALSE(none.GetInterface(&probe, out));
    EXPECT_FALSE(probe.Adapter);
}

TEST_F(AdaptedObjects, DetachHappensOnceAndForever) {
    auto* probe = new TProbe;
    ComPtr<IAdapter> adapter;
    ASSERT_TRUE(manager.GetInterface(probe, adapter));
    delete probe;
    // A detached adapter stays detached: asking again for an interface on it
    // through the adapter itself still fails the calls.
    ComPtr<IProbe> again = adapter.as<IProbe>();
    // Asking a detached adapter for an interface still works, since that needs no object; the
    // calls that read the object are what fail.
    ASSERT_TRUE(again);
    int32_t value = 0;
    EXPECT_EQ(again->GetValue(value), E_UNEXPECTED);
    EXPECT_EQ(adapter->Detach(), S_OK);
}

}  // namespace
