// Layer string lists, layer hashes, layer lists and the layer iterators.
#include "RT_PCBProcs.h"

namespace {

// The layer number itself is stored in the pointer. Going through uintptr_t here and narrowing to
// 32 bits in ObjectAsLayer gives the same number back on 32-bit and 64-bit platforms.
void* LayerAsObject(TV7_Layer layer) { return reinterpret_cast<void*>(static_cast<uintptr_t>(layer.Value)); }
TV7_Layer ObjectAsLayer(const void* object) {
    return TV7_Layer(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)));
}

}  // namespace

// ---------------------------------------------------------------------------
// TLayerStringList

int TLayerStringList::AddLayer(const AnsiString& name, TV7_Layer layer) { return AddObject(name, LayerAsObject(layer)); }

void TLayerStringList::InsertLayer(int index, const AnsiString& name, TV7_Layer layer) {
    InsertObject(index, name, LayerAsObject(layer));
}

TV7_Layer TLayerStringList::GetLayer(int index) const { return ObjectAsLayer(GetObject(index)); }

void TLayerStringList::SetLayer(int index, TV7_Layer layer) { PutObject(index, LayerAsObject(layer)); }

// ---------------------------------------------------------------------------
// Layer hashes

TCustomLayerHash::TCustomLayerHash(bool parentFallback, int32_t defaultValue, int32_t capacity)
    : TCustomPointerBucketList(capacity) {
    // Defaults are on from the start, so a failed lookup with fallback answers FDefault; it raises
    // only after SetUseDefault(false).
    FUseDefault = true;
    FDefault = defaultValue;
    ParentFallback = parentFallback;
}

// With fallback, the search tries the layer itself and then climbs one enclosing group at a time
// through ParentLayerGroup until an entry is found or NoLayer ends the chain. The nearest entry
// wins, so a value set for a single layer overrides the one set for its group.
int32_t TCustomLayerHash::GetLayerValue(TV7_Layer layer) {
    if (!ParentFallback) return static_cast<int32_t>(GetValue(layer.Value));
    // Starting from FUseDefault makes a permitted default count as a find, so the check after the
    // loop needs no second condition.
    bool found = FUseDefault;
    THashData result = FDefault;
    TV7_Layer current = layer;
    for (;;) {
        THashData data = 0;
        if (Find(current.Value, data)) {
            result = data;
            found = true;
            break;
        }
        current = ParentLayerGroup(current);
        if (IsNoLayer(current)) break;
    }
    if (!found) throw EListError("Could not find value for Layer=" + LayerToString(current));
    return static_cast<int32_t>(result);
}

ComPtr<ILayerValueIterator> TCustomLayerHash::CreateLayerIterator() {
    return ComPtr<ILayerValueIterator>(new TLayerValueIterator(*this));
}

void TCustomLayerHash::CopyTo(TCustomLayerHash& target, IPCB_LayerSet* filter) {
    target.Rehash(Count());
    auto it = CreateIterator();
    while (it->Next()) {
        const TV7_Layer layer(it->Key());
        // A null filter lets every entry through.
        if (filter && !IsLayerInSet(layer, filter)) continue;
        target.SetValue(layer.Value, it->Data());
    }
}

bool TCustomLayerHash::FreeValueObjects() {
    const TValueDeleter deleter = deleter_;
    return ForEach([deleter](void*&, THashKey, THashData& data, bool&) {
        // Zero values are skipped and data is a reference into the entry, so clearing it below
        // keeps the entry but makes a second run free nothing twice.
        if (deleter && data) deleter(data);
        data = 0;
    });
}

// Values are written as signed 32-bit numbers, the form that TryStrToInt reads back in
// DeserializeLayerHash; a value with all 32 bits set is written as -1.
AnsiString SerializeLayerHash(TCustomLayerHash& hash) {
    TStringList items;
    items.Add("SerializeLayerHash.Version=2");
    items.Add(AnsiString("ClassName=") + hash.ClassName());
    auto it = hash.CreateIterator();
    while (it->Next())
        items.Add(IntToStr(ToInteger_ForSave(TV7_Layer(it->Key()))) + "=" + IntToStr(static_cast<int32_t>(it->Data())));
    return items.CommaText();
}

void DeserializeLayerHash(const AnsiString& text, TCustomLayerHash& hash) {
    TStringList items;
    items.SetCommaText(text);
    // Old entries go even when the text holds no usable item, so the result is never a mix of old
    // and new content.
    hash.Clear();
    const bool byName = !items.Values("Text").empty();
    for (int i = 0; i < items.Count(); ++i) {
        int32_t value = 0;
        // This also drops the "ClassName" item, whose value is no number. The version item passes,
        // since "2" converts, and is dropped further down in the integer form because its name is
        // not an id.
        if (!TryStrToInt(items.ValueFromIndex(i), value)) continue;
        const AnsiString name = items.Names(i);
        if (byName) {
            const TV7_Layer layer = StringToLayer(name);
            if (!IsNoLayer(layer)) hash.SetLayerValue(layer, value);
        } else {
            int32_t id = 0;
            if (TryStrToInt(name, id)) hash.SetLayerValue(CreateFromInteger_ForSave(id), value);
        }
    }
}

// ---------------------------------------------------------------------------
// TLayerList

int TLayerList::Add(TV7_Layer layer) { return TList::Add(LayerAsObject(layer)); }

TV7_Layer TLayerList::Get(int index) const { return ObjectAsLayer(Items(index)); }

// ---------------------------------------------------------------------------
// TLayerIteratorBase

template <class Intf>
HRESULT TLayerIteratorBase<Intf>::Self(IPCB_LayerIterator*& self) {
    // The caller receives a reference of its own and must release it, also when it only wanted to
    // chain filter calls.
    self = static_cast<IPCB_LayerIterator*>(this);
    self->AddRef();
    return S_OK;
}

template <class Intf>
bool TLayerIteratorBase<Intf>::Accept(TV7_Layer layer) {
    // No filter means that every layer is accepted, which differs from an empty filter set.
    return !Filter || IsLayerInSet(layer, Filter.get());
}

// The first widening of an unfiltered iterator narrows the walk from all layers to the added
// group; later ones add further groups. The position and Restart stay untouched, so a walk in
// progress goes on under the new filter.
template <class Intf>
void TLayerIteratorBase<Intf>::WidenFilter(const ComPtr<IPCB_LayerSet>& other) {
    // An empty set has to stand in for the missing filter, because Union takes a nil set as all
    // layers and the added group would then make no difference.
    if (!Filter) {
        IPCB_LayerSet* raw = nullptr;
        OleCheck(PCBFactory()->CreateLayerSet(raw));
        Filter = ComPtr<IPCB_LayerSet>::attach(raw);
    }
    IPCB_LayerSet* united = nullptr;
    OleCheck(LayerSetUtils()->Union(Filter.get(), other.get(), united));
    Filter = ComPtr<IPCB_LayerSet>::attach(united);
}

template <class Intf>
HRESULT TLayerIteratorBase<Intf>::First(bool& result) {
    // The result is set before the call, so that it is defined when SafeCall reports a failure.
    result = false;
    return SafeCall([&] { result = DoFirst(); });
}

template <class Intf>
HRESULT TLayerIteratorBase<Intf>::Reset() {
    // Nothing moves yet; the next DoNext sees the flag and begins the walk again.
    Restart = true;
    return S_OK;
}

template <class Intf>
HRESULT TLayerIteratorBase<Intf>::Next(bool& result) {
    result = false;
    return SafeCall([&] { result = DoNext(); });
}

template <class Intf>
HRESULT TLayerIteratorBase<Intf>::Layer(TV7_Layer& layer) {
    layer = NoLayer;
    return SafeCall([&] { layer = CurrentLayer(); });
}

namespace {

// Runs one creating call of the set utilities and takes over the reference it returns. The
// temporary from LayerSetUtils() lives to the end of the full expression, so the raw pointer
// passed to make stays valid during the call.
template <class Make>
ComPtr<IPCB_LayerSet> MadeSet(Make make) {
    IPCB_LayerSet* raw = nullptr;
    OleCheck(make(LayerSetUtils().get(), raw));
    return ComPtr<IPCB_LayerSet>::attach(raw);
}

}  // namespace

// On failure self stays null and the error is returned; on success self is this iterator with a
// new reference. The macro declares hr and ends in a return, so it must be the last statement of a
// method. Commas in body must lie inside parentheses, or the preprocessor takes them for argument
// separators.
#define ITERATOR_CALL(body)                   \
    self = nullptr;                           \
    HRESULT hr = SafeCall([&] { body; });     \
    return SUCCEEDED(hr) ? Self(self) : hr

template <class Intf>
HRESULT TLayerIteratorBase<Intf>::AddSignalLayersFilter(IPCB_LayerIterator*& self) {
    ITERATOR_CALL(WidenFilter(MadeSet([](IPCB_LayerSetUtils* u, IPCB_LayerSet*& s) { return u->CreateSignalLayersSet(s); })));
}

template <class Intf>
HRESULT TLayerIteratorBase<Intf>::AddElectricalLayersFilter(IPCB_LayerIterator*& self) {
    ITERATOR_CALL(WidenFilter(
        MadeSet([](IPCB_LayerSetUtils* u, IPCB_LayerSet*& s) { return u->CreateLayerSetFromKinds(0x1E, s); })));
}

template <class Intf>
HRESULT TLayerIteratorBase<Intf>::AddInternalPlanesFilter(IPCB_LayerIterator*& self) {
    ITERATOR_CALL(WidenFilter(
        MadeSet([](IPCB_LayerSetUtils* u, IPCB_LayerSet*& s) { return u->CreateInternalPlaneLayersSet(s); })));
}

template <class Intf>
HRESULT TLayerIteratorBase<Intf>::AddMechanicalLayersFilter(IPCB_LayerIterator*& self) {
    ITERATOR_CALL(WidenFilter(
        MadeSet([](IPCB_LayerSetUtils* u, IPCB_LayerSet*& s) { return u->CreateMechanicalLayersSet(s); })));
}

template <class Intf>
HRESULT TLayerIteratorBase<Intf>::AddStandardLayersFilter(IPCB_LayerIterator*& self) {
    ITERATOR_CALL(WidenFilter(
        MadeSet([](IPCB_LayerSetUtils* u, IPCB_LayerSet*& s) { return u->CreateLayerSetFromKinds(0x07FFFFC1, s); })));
}

template <class Intf>
HRESULT TLayerIteratorBase<Intf>::SetFilter(IPCB_LayerSet* filter, IPCB_LayerIterator*& self) {
    // This replaces the filter, where the Add methods widen it; a null set removes it.
    ITERATOR_CALL(Filter = filter);
}

template <class Intf>
HRESULT TLayerIteratorBase<Intf>::SetKindFilter(TLayerKindSet kinds, IPCB_LayerIterator*& self) {
    ITERATOR_CALL(Filter = MadeSet([kinds](IPCB_LayerSetUtils* u, IPCB_LayerSet*& s) {
                      return u->CreateLayerSetFromKinds(kinds, s);
                  }));
}

// The template's methods are defined in this source file only, so each interface it is used with
// must be instantiated here; an iterator over another interface needs its own line, or linking
// fails.
template class TLayerIteratorBase<IPCB_LayerIterator>;
template class TLayerIteratorBase<ILayerValueIterator>;
template class TLayerIteratorBase<ILayerListIterator>;

// ---------------------------------------------------------------------------
// TLayerSetIterator

PCBPROCS_IUNKNOWN_OUT_OF_LINE(TLayerSetIterator, IPCB_LayerIterator)

TLayerSetIterator::TLayerSetIterator(std::vector<std::shared_ptr<TLayerHash>> lists) : lists_(std::move(lists)) {}

// Moves to the next list that has an entry and leaves current_ standing on that first entry, so
// DoNext must not step again after a successful call.
bool TLayerSetIterator::Advance() {
    current_.reset();
    // The index starts at -1 and is raised before use. With an empty list, a null list and a
    // filled one, index 0 fails on Next, 1 is skipped, and 2 answers true.
    while (++listIndex_ < static_cast<int32_t>(lists_.size())) {
        const auto& list = lists_[static_cast<size_t>(listIndex_)];
        if (!list) continue;
        current_ = list->CreateIterator();
        if (current_->Next()) return true;
    }
    // An empty last list leaves an iterator behind. Dropping it marks the end of the walk, which
    // DoNext and CurrentLayer recognise by a null current_.
    current_.reset();
    return false;
}

bool TLayerSetIterator::DoNext() {
    for (;;) {
        bool have;
        if (Restart) {
            Restart = false;
            listIndex_ = -1;
            have = Advance();
        } else if (!current_) {
            // Once the walk has ended, further calls keep answering false until Restart is set.
            return false;
        } else {
            // The order matters: the current list is used up before Advance, which discards its
            // iterator, may run.
            have = current_->Next() || Advance();
        }
        if (!have) return false;
        if (Accept(CurrentLayer())) return true;
    }
}

TV7_Layer TLayerSetIterator::CurrentLayer() { return current_ ? TV7_Layer(current_->Key()) : NoLayer; }

// ---------------------------------------------------------------------------
// TLayerValueIterator

PCBPROCS_IUNKNOWN_OUT_OF_LINE(TLayerValueIterator, ILayerValueIterator, IPCB_LayerIterator)

TLayerValueIterator::TLayerValueIterator(TCustomLayerHash& hash) : items_(hash.CreateIterator()) {}

bool TLayerValueIterator::DoNext() {
    for (;;) {
        if (Restart) {
            Restart = false;
            // After the rewind the code falls through to Next, which steps onto the first entry.
            items_->Rewind();
        }
        if (!items_->Next()) return false;
        if (Accept(TV7_Layer(items_->Key()))) return true;
    }
}

// Reads the entry on which DoNext last stopped, so ask only after it has answered true.
TV7_Layer TLayerValueIterator::CurrentLayer() { return TV7_Layer(items_->Key()); }

HRESULT TLayerValueIterator::Value(int32_t& value) {
    value = static_cast<int32_t>(items_->Data());
    return S_OK;
}

HRESULT TLayerValueIterator::SetValue(int32_t value) {
    return SafeCall([&] { items_->SetData(value); });
}

// ---------------------------------------------------------------------------
// TLayerListIterator

PCBPROCS_IUNKNOWN_OUT_OF_LINE(TLayerListIterator, ILayerListIterator, IPCB_LayerIterator)

TLayerListIterator::TLayerListIterator(const TLayerList& list) {
    layers_.reserve(static_cast<size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) layers_.push_back(list.Get(i));
    data_.assign(layers_.size(), nullptr);
}

bool TLayerListIterator::DoNext() {
    const int32_t count = static_cast<int32_t>(layers_.size());
    for (;;) {
        if (Restart) {
            // The direction is read when the walk starts: Forward is false by default, so a new
            // iterator begins at the last layer unless SetForward(true) comes first. For an empty
            // list the position is 0 or -1, and both fail the range check below.
            position_ = Forward ? 0 : count - 1;
            Restart = false;
        } else if (Forward) {
            if (position_ <= count) ++position_;
        } else {
            // Stopping at -1 lets a walk that is turned forward after its end go on at index 0.
            if (position_ > -1) --position_;
        }
        if (position_ < 0 || position_ >= count) return false;
        if (Accept(layers_[static_cast<size_t>(position_)])) return true;
    }
}

TV7_Layer TLayerListIterator::CurrentLayer() {
    // After the end of a walk, and for an empty list, this raises, where TLayerSetIterator answers
    // NoLayer. Callers of Layer get a failed result and NoLayer instead of the exception.
    if (position_ < 0 || position_ >= static_cast<int32_t>(layers_.size()))
        throw EListError(Format("List index out of bounds (%d)", position_));
    return layers_[static_cast<size_t>(position_)];
}

int32_t TLayerListIterator::CurrentPosition() {
    // While a restart is pending, this reports the index where the walk will begin, before any
    // filtering. Restart stays set, so the next DoNext still tries that layer and does not step
    // past it.
    if (Restart) position_ = Forward ? 0 : static_cast<int32_t>(layers_.size()) - 1;
    return position_;
}

HRESULT TLayerListIterator::GetForward(bool& forward) {
    forward = Forward;
    return S_OK;
}

HRESULT TLayerListIterator::SetForward(bool forward) {
    // Only the direction changes. In a running walk the next step goes the other way from the
    // current position; with a restart pending, it decides which end comes first.
    Forward = forward;
    return S_OK;
}

HRESULT TLayerListIterator::Position(int32_t& position) {
    position = CurrentPosition();
    return S_OK;
}

// ---------------------------------------------------------------------------
// Layer walks

TV7_Layer FirstFreeLayerOfKind(TLayerKind kind, IPCB_LayerSet* set) {
    if (kind != TLayerKind::MidLayer && kind != TLayerKind::InternalPlane && kind != TLayerKind::Mechanical)
        return NoLayer;
    const int32_t count = LayerKindCount(kind);
    // Layers of a kind are numbered from 1. If the set holds numbers 1, 2 and 4, the answer is
    // layer 3, so gaps are filled before higher numbers are used.
    for (int32_t i = 1; i <= count; ++i) {
        const TV7_Layer layer = LayerOfKind(kind, i);
        if (!IsLayerInSet(layer, set)) return layer;
    }
    return NoLayer;
}

// Layers are appended, and whatever the list already holds stays in front. The numbered kinds
// expand in place, so of the 102 layers 24 come from single-layer kinds and 78 from the numbered
// ones.
void AllLayers(TLayerList& list) {
    for (uint8_t k = 0; k <= cLastLayerKind; ++k) {
        const auto kind = static_cast<TLayerKind>(k);
        if (kind == TLayerKind::MidLayer || kind == TLayerKind::InternalPlane || kind == TLayerKind::Mechanical) {
            for (int32_t i = 1; i <= LayerKindCount(kind); ++i) list.Add(LayerOfKind(kind, i));
        } else {
            list.Add(LayerFromKind(kind));
        }
    }
}
