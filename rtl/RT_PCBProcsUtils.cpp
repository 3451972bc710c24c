// The process-wide layer-set makers and layer utilities.
#include "RT_PCBProcs.h"

namespace {

// Shared frame of the set makers. The output is null from the start, so a failure inside make
// leaves no dangling pointer, and on success detach moves the one reference to the caller.
HRESULT Made(IPCB_LayerSet*& out, const std::function<ComPtr<IPCB_LayerSet>()>& make) {
    out = nullptr;
    return SafeCall([&] { out = make().detach(); });
}

// The returned pointer is borrowed from the holder, which must outlive it. If a later step throws,
// the holder's destructor releases the half-built set.
TPCB_LayerSetBase* NewSet(ComPtr<IPCB_LayerSet>& holder) {
    holder = NewLayerSet();
    return AsLayerSetObject(holder.get());
}

// Has no fields, so one shared instance serves every caller. Results are new sets that the caller
// must release. Where two sets are combined or compared, a null argument stands for all layers, as
// in the set algebra functions.
class TLayerSetUtils final : public IPCB_LayerSetUtils, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IPCB_LayerSetUtils)

    HRESULT CreateLayerSetWithLayer(TV7_Layer layer, IPCB_LayerSet*& set) override {
        return Made(set, [&] {
            ComPtr<IPCB_LayerSet> s;
            NewSet(s)->DoInclude(layer);
            return s;
        });
    }
    HRESULT CreateLayerSetFromKinds(TLayerKindSet kinds, IPCB_LayerSet*& set) override {
        return Made(set, [&] {
            ComPtr<IPCB_LayerSet> s;
            NewSet(s)->DoIncludeKinds(kinds);
            return s;
        });
    }
    HRESULT CreateLayerSetFromArray(const TV7_Layer* layers, int32_t count, IPCB_LayerSet*& set) override {
        return Made(set, [&] {
            ComPtr<IPCB_LayerSet> s;
            TPCB_LayerSetBase* object = NewSet(s);
            for (int32_t i = 0; layers && i < count; ++i) object->DoInclude(layers[i]);
            return s;
        });
    }
    HRESULT CreateLayerSetFromLegacySet(const TLegacyLayerSet& legacySet, IPCB_LayerSet*& set) override {
        return Made(set, [&] {
            ComPtr<IPCB_LayerSet> s;
            NewSet(s)->DoIncludeLegacySet(legacySet);
            return s;
        });
    }
    HRESULT CreateLayerSetFromIterator(IPCB_LayerIterator* iterator, IPCB_LayerSet*& set) override {
        return Made(set, [&] {
            ComPtr<IPCB_LayerSet> s = NewLayerSet();
            IPCB_LayerSet* self = nullptr;
            // IncludeIterator also returns the set itself with an extra reference, which is
            // released next so that only the holder's remains. On failure self is null and
            // OleCheck throws, leaving nothing more to release.
            OleCheck(s->IncludeIterator(iterator, self));
            if (self) self->Release();
            return s;
        });
    }
    HRESULT Complement(IPCB_LayerSet* source, IPCB_LayerSet*& set) override {
        return Made(set, [&] { return LayerSetComplement(source); });
    }
    HRESULT Union(IPCB_LayerSet* a, IPCB_LayerSet* b, IPCB_LayerSet*& set) override {
        return Made(set, [&] { return LayerSetUnion(a, b); });
    }
    HRESULT Intersection(IPCB_LayerSet* a, IPCB_LayerSet* b, IPCB_LayerSet*& set) override {
        return Made(set, [&] { return LayerSetIntersection(a, b); });
    }
    HRESULT AreDisjoint(IPCB_LayerSet* a, IPCB_LayerSet* b, bool& result) override {
        result = false;
        // With null as all layers, a null argument is disjoint only from an empty set, and two
        // nulls are not disjoint.
        return SafeCall([&] { result = LayerSetIsEmpty(LayerSetIntersection(a, b).get()); });
    }
    HRESULT AreEqual(IPCB_LayerSet* a, IPCB_LayerSet* b, bool& result) override {
        result = false;
        return SafeCall([&] {
            // Equal means that neither set has a member in the other's complement. The temporary
            // sets live until the end of the whole expression, so the raw pointers from get() stay
            // valid during the calls.
            result = LayerSetIsEmpty(LayerSetIntersection(LayerSetComplement(a).get(), b).get()) &&
                     LayerSetIsEmpty(LayerSetIntersection(a, LayerSetComplement(b).get()).get());
        });
    }
    HRESULT CreateEmptyLayerSet(IPCB_LayerSet*& set) override {
        return Made(set, [] { return NewLayerSet(); });
    }
    HRESULT CreateSystemLayersSet(IPCB_LayerSet*& set) override {
        return Made(set, [] {
            ComPtr<IPCB_LayerSet> s;
            TPCB_LayerSetBase* object = NewSet(s);
            // Every kind listed must map to a layer that DoInclude accepts; one that does not
            // fails the whole call, and no set is returned.
            for (int kind : {16, 17, 18, 26, 19, 20, 21, 22, 23}) object->DoInclude(LayerFromKind(kind));
            return s;
        });
    }
    HRESULT CreateEmptyLayerSet2(IPCB_LayerSet*& set) override { return CreateEmptyLayerSet(set); }
    HRESULT CreateInternalPlaneLayersSet(IPCB_LayerSet*& set) override {
        return Made(set, [] {
            ComPtr<IPCB_LayerSet> s;
            // Marks the partition All instead of listing planes, so the set cannot be walked with
            // an iterator; DoCreateIterator refuses it. The signal, standard and mechanical makers
            // below share this limit.
            NewSet(s)->InternalPlanePartition.MakeFull();
            return s;
        });
    }
    HRESULT CreateAllLayersSet(IPCB_LayerSet*& set) override {
        return Made(set, [] {
            ComPtr<IPCB_LayerSet> s;
            NewSet(s)->DoInclude(AllLayersGroup);
            return s;
        });
    }
    HRESULT CreateSignalLayersSet(IPCB_LayerSet*& set) override {
        return Made(set, [] {
            ComPtr<IPCB_LayerSet> s;
            NewSet(s)->SignalPartition.MakeFull();
            return s;
        });
    }
    HRESULT CreateStandardLayersSet(IPCB_LayerSet*& set) override {
        return Made(set, [] {
            ComPtr<IPCB_LayerSet> s;
            NewSet(s)->StandardPartition.MakeFull();
            return s;
        });
    }
    HRESULT CreateMechanicalLayersSet(IPCB_LayerSet*& set) override {
        return Made(set, [] {
            ComPtr<IPCB_LayerSet> s;
            NewSet(s)->MechanicalPartition.MakeFull();
            return s;
        });
    }
    HRESULT LayerSetFromString(const AnsiString& text, IPCB_LayerSet*& set) override {
        return Made(set, [&] {
            ComPtr<IPCB_LayerSet> s;
            // A partition whose All entry is missing or unreadable comes out empty rather than
            // failing the call.
            NewSet(s)->DoLoadFromString(text);
            return s;
        });
    }
    HRESULT LayerSetToString(IPCB_LayerSet* set, AnsiString& text) override {
        text.clear();
        // Unlike in the algebra calls, null does not mean all layers here; it is an error.
        if (!set) return E_POINTER;
        return set->SaveToString(text);
    }
};

// Holds no state and fetches the shared utilities on each call. The temporary ComPtr keeps them
// alive until the forwarded call returns.
class TPCBFactory final : public IPCBFactory, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IPCBFactory)

    HRESULT CreateLayerSet(IPCB_LayerSet*& set) override { return LayerSetUtils()->CreateEmptyLayerSet(set); }
    HRESULT CreateLayerSetWithLayer(TV7_Layer layer, IPCB_LayerSet*& set) override {
        HRESULT hr = CreateLayerSet(set);
        if (FAILED(hr)) return hr;
        IPCB_LayerSet* self = nullptr;
        hr = set->Include(layer, self);
        // Include returned a second reference to the same set; dropping it leaves the caller with
        // the one from CreateLayerSet.
        if (self) self->Release();
        // The empty set already exists at this point, so a layer that cannot be included means
        // releasing it and clearing the output. The caller then never sees a set together with a
        // failure code.
        if (FAILED(hr)) {
            set->Release();
            set = nullptr;
        }
        return hr;
    }
    HRESULT CreateAllLayersSet(IPCB_LayerSet*& set) override { return LayerSetUtils()->CreateAllLayersSet(set); }
    HRESULT CreateSignalLayersSet(IPCB_LayerSet*& set) override { return LayerSetUtils()->CreateSignalLayersSet(set); }
    HRESULT CreateLayerSetFromKinds(TLayerKindSet kinds, IPCB_LayerSet*& set) override {
        return LayerSetUtils()->CreateLayerSetFromKinds(kinds, set);
    }
    HRESULT CreateLayerSetFromLegacySet(const TLegacyLayerSet& legacySet, IPCB_LayerSet*& set) override {
        return LayerSetUtils()->CreateLayerSetFromLegacySet(legacySet, set);
    }
};

class TLayerUtils final : public IPCB_LayerUtils, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IPCB_LayerUtils)

    HRESULT LayerToString(TV7_Layer layer, WideString& name) override {
        name.clear();
        // The :: is needed here and in the methods below: inside the class the plain name finds
        // the member, which hides the free function of the same name.
        return SafeCall([&] { name = AnsiToWide(::LayerToString(layer)); });
    }
    HRESULT IsMidLayer(TV7_Layer layer, bool& result) override {
        result = ::IsMidLayer(layer);
        return S_OK;
    }
    HRESULT IsMechanicalLayer(TV7_Layer layer, bool& result) override {
        result = ::IsMechanicalLayer(layer);
        return S_OK;
    }
    HRESULT IsInternalPlaneLayer(TV7_Layer layer, bool& result) override {
        result = ::IsInternalPlaneLayer(layer);
        return S_OK;
    }
    HRESULT FirstFreeLayer(uint8_t kind, IPCB_LayerSet* used, TV7_Layer& layer) override {
        layer = NoLayer;
        // The number is cast to the kind type without a range test here. The output stays NoLayer
        // if the search throws.
        return SafeCall([&] { layer = FirstFreeLayerOfKind(static_cast<TLayerKind>(kind), used); });
    }
    HRESULT AllLayersIterator(ILayerListIterator*& iterator) override {
        iterator = nullptr;
        return SafeCall([&] {
            TLayerList list;
            AllLayers(list);
            auto* it = new TLayerListIterator(list);
            it->Forward = true;
            iterator = it;
            // This is the caller's reference. The raw pointer from new has no other owner, so
            // without it the caller's Release would not be balanced.
            it->AddRef();
        });
    }
};

// Made on first use, released when the unit stops.
constinit IPCB_LayerSetUtils* gLayerSetUtils = nullptr;
// constinit guarantees that the slots are null before any dynamic initialiser runs, so a global in
// another file may already ask for a singleton during start-up.
constinit IPCBFactory* gPCBFactory = nullptr;
constinit IPCB_LayerUtils* gLayerUtils = nullptr;

// The slot keeps one reference of its own and the returned pointer adds another, so the object
// outlives each caller until ReleaseSingleton runs.
template <class I, class T>
ComPtr<I> Singleton(I*& slot) {
    if (!slot) {
        slot = new T();
        slot->AddRef();
    }
    return ComPtr<I>(slot);
}

template <class I>
void ReleaseSingleton(I*& slot) {
    // The slot is cleared before Release, so code run by the object's destruction cannot pick up
    // the dying pointer. Callers that still hold a reference keep the object alive past this
    // point.
    if (I* p = slot) {
        slot = nullptr;
        p->Release();
    }
}

}  // namespace

ComPtr<IPCB_LayerSetUtils> LayerSetUtils() { return Singleton<IPCB_LayerSetUtils, TLayerSetUtils>(gLayerSetUtils); }
ComPtr<IPCBFactory> PCBFactory() { return Singleton<IPCBFactory, TPCBFactory>(gPCBFactory); }
ComPtr<IPCB_LayerUtils> LayerUtils() { return Singleton<IPCB_LayerUtils, TLayerUtils>(gLayerUtils); }

// May run more than once, since empty slots are skipped. Asking for a singleton afterwards makes a
// new one, which then needs another call to be released.
void FinalizePCBProcsUnit() {
    ReleaseSingleton(gLayerUtils);
    ReleaseSingleton(gPCBFactory);
    ReleaseSingleton(gLayerSetUtils);
}
