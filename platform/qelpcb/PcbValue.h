// The values the PCB editor keeps for its objects.
//
// Every value an entry point or an interface hands over is kept under a
// field name: the names the object model uses where it names the value
// ("X", "Layer", "PadByte1"), and "<entry>.<position>" for the values whose
// meaning the editor keeps to itself. A value keeps the form it arrived in
// (integer, real, text, object reference, bytes), so that a fetch gives back
// exactly what a store sent.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "PcbArena.h"

namespace qelpcb {

using FieldId = uint16_t;
using ObjectId = uint64_t;

// How a field is written into a document file.
enum class FieldForm : uint8_t {
    Auto,   // as the value's own type says
    Layer,       // a layer value, written as the layer's identifier name
    LayerIndex,  // kept per legacy layer, written keyed by the layer's identifier name
};

// Sixteen bytes: the value itself, its type, and a key that the maps below
// keep their entries sorted by (a field id or an index). The key belongs to
// the place a value is kept in: a value made as a copy takes it along, a
// value assigned to keeps its own.
class Value {
public:
    enum class Type : uint8_t { None, Int, Real, Text, Ref, Blob };

    Value() { n_.i = 0; }
    Value(const Value& o) : key_(o.key_), type_(o.type_) {
        n_ = o.n_;
        if (HoldsString() && o.n_.s) n_.s = NewString(*o.n_.s);
    }
    Value(Value&& o) noexcept : key_(o.key_), type_(o.type_) {
        n_ = o.n_;
        o.n_.i = 0;
        o.type_ = Type::None;
    }
    Value& operator=(const Value& o) {
        if (this != &o) *this = Value(o);
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        if (this != &o) {
            Free();
            n_ = o.n_;
            type_ = o.type_;
            o.n_.i = 0;
            o.type_ = Type::None;
        }
        return *this;
    }
    ~Value() { Free(); }

    static Value Int(int64_t v) {
        Value r;
        r.type_ = Type::Int;
        r.n_.i = v;
        return r;
    }
    static Value Real(double v) {
        Value r;
        r.type_ = Type::Real;
        r.n_.r = v;
        return r;
    }
    static Value Text(std::string_view v) {
        Value r;
        r.type_ = Type::Text;
        // An empty text holds no string: boards carry many of them.
        if (!v.empty()) r.n_.s = NewString(v);
        return r;
    }
    static Value Ref(ObjectId id) {
        Value r;
        r.type_ = Type::Ref;
        r.n_.i = static_cast<int64_t>(id);
        return r;
    }
    static Value Blob(std::string_view bytes) {
        Value r;
        r.type_ = Type::Blob;
        if (!bytes.empty()) r.n_.s = NewString(bytes);
        return r;
    }

    Type type() const { return type_; }
    bool empty() const { return type_ == Type::None; }

    // Each reader converts what it finds, so a field read in another form
    // than it was written in still answers (an integer read as a real ...).
    int64_t AsInt() const { return type_ == Type::Int || type_ == Type::Ref ? n_.i : AsIntOfOther(); }
    double AsReal() const;
    std::string AsText() const;  // texts and blobs; numbers give ""
    ObjectId AsRef() const { return type_ == Type::Ref ? static_cast<ObjectId>(n_.i) : 0; }
    const std::string& Bytes() const;

    bool operator==(const Value& o) const {
        // Numbers are most of what a store compares with a kind's defaults.
        if (type_ != o.type_) return false;
        if (type_ == Type::Int || type_ == Type::Ref) return n_.i == o.n_.i;
        return SameOther(o);
    }
    bool operator!=(const Value& o) const { return !(*this == o); }

    // The key a map keeps the value under.
    int32_t Key() const { return key_; }
    void SetKey(int32_t k) { key_ = k; }

private:
    int64_t AsIntOfOther() const;
    bool SameOther(const Value& o) const;  // of one type, neither an integer nor a reference
    bool HoldsString() const { return type_ == Type::Text || type_ == Type::Blob; }
    void Free() {
        if (HoldsString() && n_.s) {
            n_.s->~basic_string();
            arena::Free(n_.s, sizeof(std::string));
        }
    }
    // Texts live in the store's blocks.
    static std::string* NewString(std::string_view v) {
        return new (arena::Allocate(sizeof(std::string))) std::string(v);
    }

    union {
        int64_t i;
        double r;
        std::string* s;
    } n_;
    int32_t key_ = 0;
    Type type_ = Type::None;
};
static_assert(sizeof(Value) == 16, "a value is kept in sixteen bytes");

// The values of a record, in the store's blocks: sixteen bytes of
// bookkeeping where a vector takes twenty-four, and a copy is as long as
// what it copies.
class ValueList {
public:
    ValueList() = default;
    ValueList(const ValueList& o) {
        reserve(o.size_);
        for (const Value& v : o) {
            new (data_ + size_) Value(v);
            ++size_;
        }
    }
    ValueList(ValueList&& o) noexcept : data_(o.data_), size_(o.size_), cap_(o.cap_) {
        o.data_ = nullptr;
        o.size_ = o.cap_ = 0;
    }
    ValueList& operator=(const ValueList& o) {
        if (this != &o) *this = ValueList(o);
        return *this;
    }
    ValueList& operator=(ValueList&& o) noexcept {
        if (this != &o) {
            Release();
            data_ = o.data_, size_ = o.size_, cap_ = o.cap_;
            o.data_ = nullptr;
            o.size_ = o.cap_ = 0;
        }
        return *this;
    }
    ~ValueList() { Release(); }

    Value* begin() { return data_; }
    Value* end() { return data_ + size_; }
    const Value* begin() const { return data_; }
    const Value* end() const { return data_ + size_; }
    size_t size() const { return size_; }
    size_t capacity() const { return cap_; }
    bool empty() const { return size_ == 0; }
    Value& operator[](size_t i) { return data_[i]; }
    const Value& operator[](size_t i) const { return data_[i]; }

    void reserve(size_t n) {
        if (n > cap_) Reallocate(n);
    }
    // Made by moving: the key comes along.
    void push_back(Value&& v) {
        if (size_ == cap_) Reallocate(cap_ ? size_t{cap_} * 2 : 1);
        new (data_ + size_) Value(std::move(v));
        ++size_;
    }
    void pop_back() { data_[--size_].~Value(); }
    // Values hold no address of their own place, so those after a place
    // move up or down by one as plain bytes.
    Value& insert(size_t at, Value&& v) {
        if (size_ == cap_) Reallocate(cap_ ? size_t{cap_} * 2 : 1);
        std::memmove(static_cast<void*>(data_ + at + 1), static_cast<const void*>(data_ + at),
                     (size_ - at) * sizeof(Value));
        new (data_ + at) Value(std::move(v));
        ++size_;
        return data_[at];
    }
    void erase(size_t at) {
        data_[at].~Value();
        std::memmove(static_cast<void*>(data_ + at), static_cast<const void*>(data_ + at + 1),
                     (size_ - at - 1) * sizeof(Value));
        --size_;
    }
    void clear() {
        while (size_) pop_back();
    }
    void shrink_to_fit() {
        if (cap_ > size_) Reallocate(size_);
    }

private:
    void Reallocate(size_t n) {
        Value* to = n ? static_cast<Value*>(arena::Allocate(n * sizeof(Value))) : nullptr;
        for (uint32_t i = 0; i < size_; ++i) {
            new (to + i) Value(std::move(data_[i]));
            data_[i].~Value();
        }
        if (data_) arena::Free(data_, size_t{cap_} * sizeof(Value));
        data_ = to;
        cap_ = static_cast<uint32_t>(n);
    }
    void Release() {
        for (Value *v = data_, *end = data_ + size_; v != end; ++v) v->~Value();
        size_ = 0;
        if (data_) arena::Free(data_, size_t{cap_} * sizeof(Value));
        data_ = nullptr;
        cap_ = 0;
    }

    Value* data_ = nullptr;
    uint32_t size_ = 0;
    uint32_t cap_ = 0;
};

// Field names, interned. Ids are handed out in registration order, which is
// also the order in which fields are written: the editor registers its named
// fields and every entry's positions at start-up, so files come out in the
// same order on every run.
FieldId InternField(std::string_view name, FieldForm form = FieldForm::Auto);
// 0xFFFF when the name was never registered.
FieldId FindField(std::string_view name);
const std::string& FieldName(FieldId id);
FieldForm FieldFormOf(FieldId id);
// How many fields are registered.
size_t FieldCount();
constexpr FieldId kNoField = 0xFFFF;

// What the objects of one kind hold before anyone sets them: entries sorted
// by key, at most 64. A map that refers to such a table keeps, per entry, only
// whether it holds the default; the value itself is kept once, here.
struct DefaultTable {
    std::vector<Value> entries;  // sorted by key
    // The position of key in entries, or -1.
    int Position(int32_t key) const {
        return key >= 0 && static_cast<size_t>(key) < positions.size() ? positions[static_cast<size_t>(key)] : -1;
    }
    // Made once the entries are in place: the position of every key.
    void Index();
    std::vector<int8_t> positions;  // by key; -1 for a key that has no default
    // Entries kept once in memory but always written out in a saved board
    // (bit i for entry i): a reader of the file finds them on every record.
    uint64_t alwaysWritten = 0;
    bool AlwaysWritten(size_t i) const { return alwaysWritten >> i & 1; }
};

// A record of values sorted by key (a field id, or an index of an indexed
// field), that may refer to a table of defaults: a default entry the record
// holds with its default value costs a bit, not a value.
class SparseValues {
public:

    SparseValues() = default;
    explicit SparseValues(const DefaultTable* defaults) : defaults_(defaults) {}
    SparseValues(const SparseValues&) = default;
    SparseValues(SparseValues&&) noexcept = default;
    SparseValues& operator=(SparseValues&& o) noexcept = default;  // takes the other's storage whole
    SparseValues& operator=(const SparseValues& o) {
        if (this != &o) *this = SparseValues(o);
        return *this;
    }

    const Value* Find(int32_t key) const;
    // The value to change in place: a default is made the record's own first.
    Value* FindForChange(int32_t key);
    bool Has(int32_t key) const { return Find(key) != nullptr; }
    void Set(int32_t key, Value&& v);
    void Erase(int32_t key);
    void Clear();
    bool empty() const { return own_.empty() && present_ == 0; }
    size_t size() const;

    // Every value in key order: f(key, value).
    template <class F>
    void ForEach(F&& f) const {
        const size_t n = defaults_ ? defaults_->entries.size() : 0;
        size_t d = 0;
        for (const Value& v : own_) {
            for (; d < n && defaults_->entries[d].Key() < v.Key(); ++d)
                if (present_ >> d & 1) f(defaults_->entries[d].Key(), defaults_->entries[d]);
            if (d < n && defaults_->entries[d].Key() == v.Key()) ++d;
            f(v.Key(), v);
        }
        for (; d < n; ++d)
            if (present_ >> d & 1) f(defaults_->entries[d].Key(), defaults_->entries[d]);
    }

    // The record's own values (those that are not a default it holds).
    const ValueList& Own() const { return own_; }
    ValueList& MutableOwn() { return own_; }
    const DefaultTable* Defaults() const { return defaults_; }
    // Whether the record holds entry i of its defaults with its default value.
    bool HoldsDefault(size_t i) const { return present_ >> i & 1; }
    uint64_t PresentBits() const { return present_; }
    // Lets go of the room kept for values to come.
    void ShrinkToFit() {
        own_.shrink_to_fit();
    }
    // Every default of the table that a saved record leaves out, held with
    // its default value.
    void HoldAllDefaults();
    // A record of one integer under eight or more keys of 0..63 and nothing
    // else (a via's size on each of its copper layers) keeps its values in a
    // table shared by every record of the same keys and value, and a bit a
    // key; false when the record is not such. What it holds stays the same.
    bool ShareUniform();

    bool operator==(const SparseValues& o) const;

private:
    // Values keep their place's key when assigned, so entries move as
    // whole values (their bytes), never by assignment.
    Value& InsertAt(size_t at, Value&& v);
    void EraseAt(size_t at);

    const DefaultTable* defaults_ = nullptr;
    uint64_t present_ = 0;
    ValueList own_;  // sorted by key; never a default entry holding its default value
};

// One field whose changes in any record are told (the footprint index of a
// library board follows the footprints' names so).
void WatchField(FieldId id, void (*changed)(const SparseValues* record));

// The fields of one record, by field id.
class FieldMap : public SparseValues {
public:
    using SparseValues::SparseValues;
    const Value* Find(FieldId id) const { return id == kNoField ? nullptr : SparseValues::Find(id); }
    Value* FindForChange(FieldId id) { return id == kNoField ? nullptr : SparseValues::FindForChange(id); }
    bool Has(FieldId id) const { return Find(id) != nullptr; }
    void Set(FieldId id, Value&& v) {
        if (id != kNoField) SparseValues::Set(id, std::move(v));
    }
    void Erase(FieldId id) { SparseValues::Erase(id); }

    int64_t GetInt(FieldId id, int64_t fallback = 0) const;
    double GetReal(FieldId id, double fallback = 0) const;
    std::string GetText(FieldId id, const std::string& fallback = {}) const;
    ObjectId GetRef(FieldId id) const;

    // Every field in id order: f(id, value).
    template <class F>
    void ForEachField(F&& f) const {
        ForEach([&](int32_t key, const Value& v) { f(static_cast<FieldId>(key), v); });
    }
    bool operator==(const FieldMap& o) const { return SparseValues::operator==(o); }
};

// Fetches are most of an exchange's work: kept where callers inline them.
inline const Value* SparseValues::Find(int32_t key) const {
    // A default held is never among the record's own values.
    if (present_) {
        const int d = defaults_->Position(key);
        if (d >= 0 && (present_ >> d & 1)) return &defaults_->entries[static_cast<size_t>(d)];
    }
    // Records are short: a straight walk beats halving below a few entries.
    const Value* it = own_.begin();
    const Value* const end = own_.end();
    size_t n = static_cast<size_t>(end - it);
    while (n > 8) {
        const size_t half = n / 2;
        if (it[half].Key() < key) {
            it += half + 1;
            n -= half + 1;
        } else {
            n = half;
        }
    }
    while (it != end && it->Key() < key) ++it;
    return it != end && it->Key() == key ? it : nullptr;
}

inline int64_t FieldMap::GetInt(FieldId id, int64_t fallback) const {
    const Value* v = Find(id);
    return v ? v->AsInt() : fallback;
}

}  // namespace qelpcb
