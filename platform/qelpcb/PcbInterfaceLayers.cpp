// The layer side of a board through the interfaces: its layer stack, layer
// objects with their dielectrics, mechanical layer pairs and named layer
// sets. They keep the board's id, not the board: once the board's document
// is closed their methods fail.
#include <algorithm>

#include "PcbInterfaces.h"
#include "PcbSchema.h"
#include "RT_PCBProcs.h"
#include "SysUtils.h"

namespace qelpcb {

namespace {

const fld::Ids& F() { return fld::Get(); }

// Looks the id up again on every call, which is how the interface objects notice a closed board.
// ObjectGone must not return, because the line after it dereferences the pointer.
PcbBoard& BoardOf(ObjectId id) {
    PcbObject* o = PcbStore::Instance().FindById(id);
    if (!o || !o->IsBoard()) ObjectGone();
    return static_cast<PcbBoard&>(*o);
}

// Turns a layer that has no legacy number, or whose conversion throws, into 0. Valid rejects 0, so
// callers need one test for all of these cases.
uint8_t LegacyOf(TV7_Layer layer) {
    try {
        return HasLegacyNumber(layer) ? LayerToLegacy(layer) : 0;
    } catch (...) {
        return 0;
    }
}

// Folds only the ASCII letters, so "Top" equals "TOP", while bytes above 127, such as accented
// letters, must match exactly.
bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The id is interned on the first call and then kept, so it does not depend on the order in which
// static objects of different source files are set up.
FieldId MechanicalEnabled() {
    static const FieldId id = InternField("MechanicalEnabled");
    return id;
}
FieldId PullBack() {
    static const FieldId id = InternField("PullBackDistance");
    return id;
}

// ---------------------------------------------------------------------------
// The stack links of the layer records

int Next(const PcbBoard& b, int n) { return static_cast<int>(b.Layer(n)->GetInt(F().NextLayer)); }
// Like Next, dereferences the layer record without a test, so n must already have passed Valid.
int Prev(const PcbBoard& b, int n) { return static_cast<int>(b.Layer(n)->GetInt(F().PrevLayer)); }
// A link of 0 means there is no neighbour, so this range test also serves as the end-of-chain test
// in the walks below.
bool Valid(int n) { return n >= 1 && n <= 82; }

// Layer 1 counts as the top whenever nothing lies above it, even if it has no links at all.
// Otherwise the top is the lowest-numbered layer with a next link but no previous one; requiring
// the next link skips layers outside the stack. If the links give no such layer, the answer is 1.
int FirstInStack(const PcbBoard& b) {
    if (Prev(b, 1) == 0) return 1;
    for (int n = 1; n <= 82; ++n)
        if (Prev(b, n) == 0 && Next(b, n) != 0) return n;
    return 1;
}

// Walks down from the top, so a layer counts only if the chain reaches it; having links of its own
// is not enough. The guard ends the walk when the links form a loop.
bool InStack(const PcbBoard& b, int n) {
    if (!Valid(n)) return false;
    int at = FirstInStack(b);
    for (int guard = 0; Valid(at) && guard < 83; ++guard, at = Next(b, at))
        if (at == n) return true;
    return false;
}

// Joins the two neighbours and then clears the layer's own links. With 1 > 2 > 32, unlinking 2
// sets the next link of 1 to 32 and the previous link of 32 to 1. The zeros matter, because
// FirstInStack could otherwise take a leftover next link for the top of a stack.
void Unlink(PcbBoard& b, int n) {
    const int p = Prev(b, n), x = Next(b, n);
    if (Valid(p)) b.Layer(p)->Set(F().NextLayer, Value::Int(x));
    if (Valid(x)) b.Layer(x)->Set(F().PrevLayer, Value::Int(p));
    b.Layer(n)->Set(F().PrevLayer, Value::Int(0));
    b.Layer(n)->Set(F().NextLayer, Value::Int(0));
}

// Also moves a layer that is already in the stack, since it is unlinked first. A layer placed
// below itself is refused, as it would become its own neighbour.
void LinkBelow(PcbBoard& b, int previous, int n) {
    if (previous == n || !Valid(previous) || !Valid(n)) return;
    Unlink(b, n);
    // Read only after Unlink, which may have changed this link. With 1 > 2 > 32 and layer 2 placed
    // below 1, Unlink leaves 1 > 32, so after is 32 and the order is restored. Read earlier, it
    // would be 2, and layer 2 would link to itself.
    const int after = Next(b, previous);
    b.Layer(n)->Set(F().PrevLayer, Value::Int(previous));
    b.Layer(n)->Set(F().NextLayer, Value::Int(after));
    b.Layer(previous)->Set(F().NextLayer, Value::Int(n));
    if (Valid(after)) b.Layer(after)->Set(F().PrevLayer, Value::Int(n));
}

// ---------------------------------------------------------------------------
// A layer object

class TLayerObjectInterface final : public IPCB_InternalPlane,
                                    public IPCB_MechanicalLayer,
                                    public IPCB_DielectricObject,
                                    public ComRefCount {
public:
    // One object serves every kind of layer. It holds no layer data: each getter and setter goes
    // to the board's record through Record, so two objects for the same layer show the same
    // values.
    TLayerObjectInterface(ObjectId board, int legacy) : board_(board), legacy_(legacy) {}

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // The cast for IUnknown and IPCB_LayerObject names the internal plane branch because the
        // mechanical branch leads to the same base and a direct cast would be ambiguous. Keeping
        // to one branch also gives the same IUnknown pointer each time, which COM uses to compare
        // identity. The plane interface is offered for layers 39 to 54 only, the mechanical one
        // for 57 to 72, the dielectric one for every layer.
        void* p = nullptr;
        if (iid == IUnknown::IID || iid == IPCB_LayerObject::IID)
            p = static_cast<IPCB_LayerObject*>(static_cast<IPCB_InternalPlane*>(this));
        else if (iid == IPCB_InternalPlane::IID && legacy_ >= 39 && legacy_ <= 54)
            p = static_cast<IPCB_InternalPlane*>(this);
        else if (iid == IPCB_MechanicalLayer::IID && legacy_ >= 57 && legacy_ <= 72)
            p = static_cast<IPCB_MechanicalLayer*>(this);
        else if (iid == IPCB_DielectricObject::IID)
            p = static_cast<IPCB_DielectricObject*>(this);
        if (!p) return E_NOINTERFACE;
        *out = p;
        // Counted only once an interface was found, so a refused request leaves nothing for the
        // caller to release.
        DoAddRef();
        return S_OK;
    }
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    int Legacy() const { return legacy_; }
    ObjectId BoardId() const { return board_; }

    // IPCB_LayerObject
    HRESULT GetHandle(TPCBHandle& h) override {
        return SafeCall([&] { h = PcbStore::HandleOf(&BoardOf(board_)); });
    }
    HRESULT GetName(WideString& name) override { return GetText(F().Name, name); }
    HRESULT SetName(const WideString& name) override { return SetText(F().Name, name); }
    HRESULT GetCopperThickness(TCoord& v) override { return GetInt(F().CopperThickness, v); }
    HRESULT SetCopperThickness(TCoord v) override { return SetInt(F().CopperThickness, v); }
    HRESULT GetDielectric(IPCB_DielectricObject*& d) override {
        d = nullptr;
        return SafeCall([&] {
            // The record itself is not used. The call makes the method fail when the board is
            // gone, before a pointer is handed out.
            Record();
            d = static_cast<IPCB_DielectricObject*>(this);
            // The dielectric is this same object under another interface, so the caller receives
            // one more reference to it and must release it.
            DoAddRef();
        });
    }
    HRESULT GetIsInStack(bool& v) override {
        return SafeCall([&] { v = InStack(BoardOf(board_), legacy_); });
    }
    HRESULT GetUsedByPrims(bool& used) override {
        return SafeCall([&] {
            // Objects store the full layer value in their Layer field, so the legacy number is
            // converted before the comparison. The walk visits every object of the board even
            // after a match.
            const int64_t layer = LegacyLayerToLayer(static_cast<uint8_t>(legacy_)).Value;
            used = false;
            PcbStore::ForEach(BoardOf(board_), [&](PcbObject& o) {
                if (o.Fields().GetInt(F().Layer) == layer) used = true;
            });
        });
    }
    HRESULT GetLayerID(TV7_Layer& layer) override {
        return SafeCall([&] { layer = LegacyLayerToLayer(static_cast<uint8_t>(legacy_)); });
    }
    // IPCB_InternalPlane
    HRESULT GetNetName(WideString& net) override {
        return SafeCall([&] { net = AnsiToWide(Record().GetText(F().NetName, "(No Net)")); });
    }
    HRESULT SetNetName(const WideString& net) override { return SetText(F().NetName, net); }
    HRESULT GetPullBackDistance(TCoord& v) override { return GetInt(PullBack(), v); }
    HRESULT SetPullBackDistance(TCoord v) override { return SetInt(PullBack(), v); }
    // IPCB_MechanicalLayer
    HRESULT GetMechanicalLayerEnabled(bool& on) override {
        return SafeCall([&] { on = Record().GetInt(MechanicalEnabled()) != 0; });
    }
    HRESULT SetMechanicalLayerEnabled(bool on) override { return SetInt(MechanicalEnabled(), on); }
    // IPCB_DielectricObject
    HRESULT GetDielectricConstant(double& v) override {
        return SafeCall([&] { v = Record().GetReal(F().Constant); });
    }
    HRESULT SetDielectricConstant(double v) override {
        return SafeCall([&] { Record().Set(F().Constant, Value::Real(v)); });
    }
    HRESULT GetDielectricHeight(TCoord& v) override { return GetInt(F().Height, v); }
    HRESULT SetDielectricHeight(TCoord v) override { return SetInt(F().Height, v); }
    HRESULT GetDielectricMaterial(WideString& v) override { return GetText(F().Material, v); }
    HRESULT SetDielectricMaterial(const WideString& v) override { return SetText(F().Material, v); }
    HRESULT GetDielectricType(int32_t& v) override { return GetInt(F().DielectricByte, v); }
    HRESULT SetDielectricType(int32_t v) override { return SetInt(F().DielectricByte, v); }

private:
    // The reference points into the board's own data. It is fetched for each call and must not be
    // kept, because the board may be closed between two calls.
    FieldMap& Record() {
        FieldMap* r = BoardOf(board_).Layer(legacy_);
        if (!r) ObjectGone();
        return *r;
    }
    HRESULT GetText(FieldId id, WideString& t) {
        return SafeCall([&] { t = AnsiToWide(Record().GetText(id)); });
    }
    HRESULT SetText(FieldId id, const WideString& t) {
        // The limit of 255 applies to the converted bytes, not to the wide characters passed in; a
        // 300-byte name keeps its first 255 bytes.
        return SafeCall([&] { Record().Set(id, Value::Text(WideToAnsiString(t).substr(0, 255))); });
    }
    HRESULT GetInt(FieldId id, int32_t& v) {
        return SafeCall([&] { v = static_cast<int32_t>(Record().GetInt(id)); });
    }
    HRESULT SetInt(FieldId id, int64_t v) {
        return SafeCall([&] { Record().Set(id, Value::Int(v)); });
    }

    ObjectId board_;
    int legacy_;
};

// Asks through the interface and does not cast to TLayerObjectInterface, so another implementation
// works too. Null and a failing call both give 0. Only the layer number is used, not the board the
// object came from.
int LegacyOfObject(IPCB_LayerObject* layer) {
    if (!layer) return 0;
    TV7_Layer l;
    if (FAILED(layer->GetLayerID(l))) return 0;
    return LegacyOf(l);
}

// ---------------------------------------------------------------------------
// The stack

class TLayerStackInterface final : public IPCB_LayerStack, public ComRefCount {
public:
    // The stack has no list of its own. It is the chain of previous and next links in the layer
    // records, so a change made through one stack object is seen at once by the others of the same
    // board.
    explicit TLayerStackInterface(ObjectId board) : board_(board) {}
    QUORIN_IUNKNOWN_IMPL(IPCB_LayerStack)

    HRESULT FirstLayer(IPCB_LayerObject*& layer) override {
        layer = nullptr;
        return SafeCall([&] { layer = Make(FirstInStack(Board())); });
    }
    // Below the last layer the link is 0 and Make returns null, so a caller steps down until it
    // gets a null layer. A layer outside the stack gives null as well, not an error.
    HRESULT NextLayer(IPCB_LayerObject* after, IPCB_LayerObject*& layer) override {
        layer = nullptr;
        return SafeCall([&] {
            const int n = LegacyOfObject(after);
            if (Valid(n) && InStack(Board(), n)) layer = Make(Next(Board(), n));
        });
    }
    HRESULT PreviousLayer(IPCB_LayerObject* before, IPCB_LayerObject*& layer) override {
        layer = nullptr;
        return SafeCall([&] {
            const int n = LegacyOfObject(before);
            if (Valid(n) && InStack(Board(), n)) layer = Make(Prev(Board(), n));
        });
    }
    HRESULT LastLayer(IPCB_LayerObject*& layer) override {
        layer = nullptr;
        return SafeCall([&] {
            const PcbBoard& b = Board();
            int n = FirstInStack(b);
            // Stops at the layer whose next link is no valid number; the guard bounds the walk if
            // the links form a loop.
            for (int guard = 0; Valid(Next(b, n)) && guard < 83; ++guard) n = Next(b, n);
            layer = Make(n);
        });
    }
    HRESULT GetBoard(IPCB_Board*& board) override {
        board = nullptr;
        // detach hands the reference over to the caller, who must release it.
        return SafeCall([&] { board = InterfaceOf<IPCB_Board>(&Board()).detach(); });
    }
    HRESULT RemoveFromStack(IPCB_LayerObject* layer) override {
        return SafeCall([&] {
            const int n = LegacyOfObject(layer);
            if (!Valid(n)) throw Exception("RemoveFromStack: that is no layer of this board");
            // InsertLayer uses layer 32 as its anchor and FirstInStack looks at layer 1 first, so
            // neither may be taken out here.
            if (n == 1 || n == 32) throw Exception("The top and bottom layers stay in the stack");
            // Removing a layer that is not in the stack changes nothing and is no error.
            if (InStack(Board(), n)) Unlink(Board(), n);
        });
    }
    // The layer above must already be in the stack. The layer being placed need not be: if it is,
    // LinkBelow moves it. Passing the same layer twice changes nothing.
    HRESULT InsertLayerBelow(IPCB_LayerObject* previous, IPCB_LayerObject* layer) override {
        return SafeCall([&] {
            const int p = LegacyOfObject(previous), n = LegacyOfObject(layer);
            if (!Valid(p) || !Valid(n) || !InStack(Board(), p))
                throw Exception("InsertLayerBelow: the layer above is not in the stack");
            if (n == 1) throw Exception("The top layer stays first");
            LinkBelow(Board(), p, n);
        });
    }
    // Accepts the numbers 2 to 31 and 39 to 54 only. A layer that is already in the stack keeps
    // its place.
    HRESULT InsertLayer(uint8_t legacy) override {
        return SafeCall([&] {
            const bool mid = legacy >= 2 && legacy <= 31, plane = legacy >= 39 && legacy <= 54;
            if (!mid && !plane) throw Exception("Only mid layers and internal planes join the stack");
            PcbBoard& b = Board();
            if (InStack(b, legacy)) return;
            // The new layer goes directly above layer 32: with 1 > 32, inserting 2 finds 1 above
            // 32 and gives 1 > 2 > 32. If 32 is not in the stack or has nothing above it, the walk
            // below finds the last layer and the new one goes under that.
            int above = InStack(b, 32) ? Prev(b, 32) : 0;
            if (!Valid(above)) {
                above = FirstInStack(b);
                for (int guard = 0; Valid(Next(b, above)) && guard < 83; ++guard) above = Next(b, above);
            }
            LinkBelow(b, above, legacy);
        });
    }
    // Unlike the walking methods, this also gives objects for layers outside the stack; only a
    // layer without a valid legacy number is refused.
    HRESULT LayerObject(TV7_Layer layer, IPCB_LayerObject*& object) override {
        object = nullptr;
        return SafeCall([&] {
            const int n = LegacyOf(layer);
            if (!Valid(n)) throw Exception(LayerToString(layer) + " has no layer object");
            Board();
            object = Make(n);
        });
    }

private:
    PcbBoard& Board() { return BoardOf(board_); }
    // Returns null for a number outside 1 to 82, which is how the walking methods report the end.
    // Otherwise the caller owns the returned reference.
    IPCB_LayerObject* Make(int n) {
        if (!Valid(n)) return nullptr;
        return NewLayerObject(Board(), n).detach();
    }
    ObjectId board_;
};

// ---------------------------------------------------------------------------
// Mechanical pairs and layer sets

class TMechanicalPairsInterface final : public IPCB_MechanicalLayerPairs, public ComRefCount {
public:
    explicit TMechanicalPairsInterface(ObjectId board) : board_(board) {}
    QUORIN_IUNKNOWN_IMPL(IPCB_MechanicalLayerPairs)

    HRESULT GetCount(int32_t& count) override {
        return SafeCall([&] { count = static_cast<int32_t>(Pairs().size()); });
    }
    HRESULT GetPair(int32_t index, TV7_Layer& first, TV7_Layer& second) override {
        return SafeCall([&] {
            auto& p = Pairs();
            // The sign is tested first, because a negative index cast to size_t would become a
            // huge number.
            if (index < 0 || static_cast<size_t>(index) >= p.size())
                throw Exception("There is no mechanical pair " + std::to_string(index));
            first = TV7_Layer(static_cast<uint32_t>(p[index].GetInt(F().PairLayer1)));
            second = TV7_Layer(static_cast<uint32_t>(p[index].GetInt(F().PairLayer2)));
        });
    }
    // Appends without looking for an equal pair, so adding one twice gives two entries;
    // PairDefined tells beforehand. The index is the position of the new entry, 2 for the third
    // pair.
    HRESULT AddPair(TV7_Layer first, TV7_Layer second, int32_t& index) override {
        return SafeCall([&] {
            if (!IsMechanicalLayer(first) || !IsMechanicalLayer(second))
                throw Exception("A mechanical pair joins two mechanical layers");
            FieldMap r;
            r.Set(F().PairLayer1, Value::Int(first.Value));
            r.Set(F().PairLayer2, Value::Int(second.Value));
            Pairs().push_back(std::move(r));
            index = static_cast<int32_t>(Pairs().size()) - 1;
        });
    }
    HRESULT PairDefined(TV7_Layer first, TV7_Layer second, bool& defined) override {
        return SafeCall([&] {
            defined = false;
            for (const FieldMap& r : Pairs()) {
                const uint32_t a = static_cast<uint32_t>(r.GetInt(F().PairLayer1));
                const uint32_t b = static_cast<uint32_t>(r.GetInt(F().PairLayer2));
                // A pair has no direction: one stored as A and B is also found when asked for as B
                // and A.
                if ((a == first.Value && b == second.Value) || (a == second.Value && b == first.Value)) defined = true;
            }
        });
    }

private:
    // Returns the board's own list, so AddPair changes the board directly. The reference is good
    // only while the board stays open.
    std::vector<FieldMap>& Pairs() {
        static const FieldId id = InternField("MechanicalPairs");
        return BoardOf(board_).List(id);
    }
    ObjectId board_;
};

FieldId LayerSetsField() {
    static const FieldId id = InternField("LayerSets");
    return id;
}
FieldId SetLayersField() {
    static const FieldId id = InternField("Layers");
    return id;
}
FieldId ActiveLayerField() {
    // Interned as a layer field, unlike the other two, so that code which looks at the field's
    // form, such as ValueText in the dump, shows a layer name and not a number.
    static const FieldId id = InternField("ActiveLayer", FieldForm::Layer);
    return id;
}

// A null set is stored as empty text. OleCheck turns a failed conversion into an exception, so the
// enclosing SafeCall sees it.
AnsiString SetText(IPCB_LayerSet* set) {
    AnsiString text;
    if (set) OleCheck(LayerSetUtils()->LayerSetToString(set, text));
    return text;
}

class TBoardLayerSetInterface final : public IPCB_BoardLayerSet, public ComRefCount {
public:
    // Copies the record and does not keep the board's id. The object therefore shows the set as it
    // was when handed out: a later Update does not reach it, and it can still be read after the
    // board is closed.
    explicit TBoardLayerSetInterface(const FieldMap& record) : record_(record) {}
    QUORIN_IUNKNOWN_IMPL(IPCB_BoardLayerSet)

    HRESULT GetName(WideString& name) override {
        return SafeCall([&] { name = AnsiToWide(record_.GetText(F().Name)); });
    }
    HRESULT GetLayers(IPCB_LayerSet*& layers) override {
        layers = nullptr;
        // The layers are kept as text in the record and parsed again on each call.
        return SafeCall([&] { OleCheck(LayerSetUtils()->LayerSetFromString(record_.GetText(SetLayersField()), layers)); });
    }
    HRESULT GetActiveLayer(TV7_Layer& layer) override {
        return SafeCall([&] { layer = TV7_Layer(static_cast<uint32_t>(record_.GetInt(ActiveLayerField()))); });
    }

private:
    FieldMap record_;
};

class TLayerSetsInterface final : public IPCB_LayerSetsCollection, public ComRefCount {
public:
    explicit TLayerSetsInterface(ObjectId board) : board_(board) {}
    QUORIN_IUNKNOWN_IMPL(IPCB_LayerSetsCollection)

    HRESULT Find(const WideString& name, IPCB_BoardLayerSet*& item) override {
        item = nullptr;
        return SafeCall([&] {
            if (FieldMap* r = Named(WideToAnsiString(name))) item = Item(*r);
        });
    }
    HRESULT GetCount(int32_t& count) override {
        return SafeCall([&] { count = static_cast<int32_t>(Sets().size()); });
    }
    HRESULT GetItem(int32_t index, IPCB_BoardLayerSet*& item) override {
        item = nullptr;
        return SafeCall([&] {
            auto& s = Sets();
            if (index < 0 || static_cast<size_t>(index) >= s.size())
                throw Exception("There is no layer set " + std::to_string(index));
            item = Item(s[index]);
        });
    }
    // A set with the same name, ignoring case, is overwritten and takes the new spelling;
    // otherwise a new one is appended. The name is cut to 255 bytes before the search so that it
    // is compared in the form in which it is stored.
    HRESULT Add(const WideString& name, IPCB_LayerSet* layers, TV7_Layer active, int32_t v1, int32_t v2, int32_t v3,
                IPCB_BoardLayerSet*& item) override {
        item = nullptr;
        return SafeCall([&] {
            const std::string n = WideToAnsiString(name).substr(0, 255);
            FieldMap* r = Named(n);
            if (!r) {
                Sets().emplace_back();
                // Fetched after the append, since growing the vector may move its records and
                // leave older pointers dangling.
                r = &Sets().back();
            }
            r->Set(F().Name, Value::Text(n));
            r->Set(SetLayersField(), Value::Text(SetText(layers)));
            r->Set(ActiveLayerField(), Value::Int(active.Value));
            r->Set(InternField("Value1"), Value::Int(v1));
            r->Set(InternField("Value2"), Value::Int(v2));
            r->Set(InternField("Value3"), Value::Int(v3));
            // Comes last because Item copies the record; a field set after this would be missing
            // from the returned object.
            item = Item(*r);
        });
    }
    // Drops every set whose name matches, ignoring case. An unknown name is no error.
    HRESULT Remove(const WideString& name) override {
        return SafeCall([&] {
            auto& s = Sets();
            const std::string n = WideToAnsiString(name);
            s.erase(std::remove_if(s.begin(), s.end(),
                                   [&](const FieldMap& r) { return SameNoCase(r.GetText(F().Name), n); }),
                    s.end());
        });
    }
    // Changes an existing set only. Its name, Value2 and Value3 stay as they were; the value
    // passed in goes to Value1.
    HRESULT Update(const WideString& name, TV7_Layer active, IPCB_LayerSet* layers, int32_t value,
                   IPCB_BoardLayerSet*& item) override {
        item = nullptr;
        return SafeCall([&] {
            FieldMap* r = Named(WideToAnsiString(name));
            if (!r) throw Exception("There is no layer set named " + WideToAnsiString(name));
            r->Set(SetLayersField(), Value::Text(SetText(layers)));
            r->Set(ActiveLayerField(), Value::Int(active.Value));
            r->Set(InternField("Value1"), Value::Int(value));
            item = Item(*r);
        });
    }

private:
    std::vector<FieldMap>& Sets() { return BoardOf(board_).List(LayerSetsField()); }
    // Returns the first match or null. The pointer leads into the board's list, so it is good only
    // until a set is added or removed.
    FieldMap* Named(const std::string& name) {
        for (FieldMap& r : Sets())
            if (SameNoCase(r.GetText(F().Name), name)) return &r;
        return nullptr;
    }
    static IPCB_BoardLayerSet* Item(const FieldMap& r) {
        auto* i = new TBoardLayerSetInterface(r);
        // Takes the reference that the caller will own and must release.
        i->AddRef();
        return i;
    }
    ObjectId board_;
};

}  // namespace

ComPtr<IPCB_LayerStack> NewLayerStack(PcbBoard& board) { return new TLayerStackInterface(board.Id()); }

ComPtr<IPCB_LayerObject> NewLayerObject(PcbBoard& board, int legacyLayer) {
    if (!Valid(legacyLayer)) return nullptr;
    ComPtr<IPCB_LayerObject> out;
    auto* o = new TLayerObjectInterface(board.Id(), legacyLayer);
    // Holds the new object while it is queried. When keep goes out of scope its reference is
    // dropped, so only the one in out remains, or the object is freed if the query failed.
    ComPtr<IUnknown> keep(static_cast<IPCB_LayerObject*>(static_cast<IPCB_InternalPlane*>(o)));
    o->QueryInterface(IPCB_LayerObject::IID, out.put_void());
    return out;
}

ComPtr<IPCB_MechanicalLayerPairs> NewMechanicalPairs(PcbBoard& board) {
    return new TMechanicalPairsInterface(board.Id());
}

ComPtr<IPCB_LayerSetsCollection> NewLayerSets(PcbBoard& board) { return new TLayerSetsInterface(board.Id()); }

ComPtr<IPCB_LayerIterator> NewBoardLayerIterator(PcbBoard& board) {
    // The stack from the top first, then every other layer of the board.
    TLayerList list;
    // 83 entries, so that the layer numbers 1 to 82 can be used as indexes directly; entry 0 stays
    // unused.
    std::vector<bool> listed(83, false);
    int n = FirstInStack(board);
    for (int guard = 0; Valid(n) && guard < 83; ++guard, n = Next(board, n)) {
        // A layer met a second time means the links form a loop, so the walk ends and no layer is
        // listed twice.
        if (listed[n]) break;
        listed[n] = true;
        list.Add(LegacyLayerToLayer(static_cast<uint8_t>(n)));
    }
    for (int i = 1; i <= 82; ++i) {
        // Mid layers and internal planes appear only when they are in the stack. With the stack 1
        // > 2 > 32 the list is 1, 2, 32, then 33 to 38 and 55 to 82; 3 to 31 and 39 to 54 are left
        // out.
        const bool copper = (i >= 2 && i <= 31) || (i >= 39 && i <= 54);
        if (!listed[i] && !copper) list.Add(LegacyLayerToLayer(static_cast<uint8_t>(i)));
    }
    return ComPtr<IPCB_LayerIterator>(new TLayerListIterator(list));
}

}  // namespace qelpcb
