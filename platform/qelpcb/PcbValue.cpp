#include "PcbValue.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace qelpcb {

namespace {

struct FieldRegistry {
    std::vector<std::string> names;
    std::vector<FieldForm> forms;
    std::unordered_map<std::string, FieldId> ids;
};

// Made on first use and never freed: entry points may run while the library
// starts and stops, before or after any file's static objects.
FieldRegistry& Registry() {
    static FieldRegistry* registry = new FieldRegistry;
    return *registry;
}

const std::string& EmptyText() {
    static const std::string* empty = new std::string;
    return *empty;
}

}  // namespace

int64_t Value::AsIntOfOther() const {
    switch (type_) {
        case Type::Real:
            return std::isfinite(n_.r) ? static_cast<int64_t>(std::llround(n_.r)) : 0;
        default:
            return 0;
    }
}

double Value::AsReal() const {
    switch (type_) {
        case Type::Real:
            return n_.r;
        case Type::Int:
            return static_cast<double>(n_.i);
        default:
            return 0;
    }
}

std::string Value::AsText() const { return HoldsString() && n_.s ? *n_.s : std::string(); }

const std::string& Value::Bytes() const { return HoldsString() && n_.s ? *n_.s : EmptyText(); }

bool Value::SameOther(const Value& o) const {
    switch (type_) {
        case Type::None:
            return true;
        case Type::Int:
        case Type::Ref:
            return n_.i == o.n_.i;
        case Type::Real:
            // Bit for bit: a value must come back exactly as it was sent.
            return std::memcmp(&n_.r, &o.n_.r, sizeof n_.r) == 0;
        case Type::Text:
        case Type::Blob:
            return Bytes() == o.Bytes();
    }
    return false;
}

FieldId InternField(std::string_view name, FieldForm form) {
    FieldRegistry& r = Registry();
    auto it = r.ids.find(std::string(name));
    if (it != r.ids.end()) {
        if (form != FieldForm::Auto) r.forms[it->second] = form;
        return it->second;
    }
    if (r.names.size() >= kNoField) return kNoField;  // cannot happen with the editor's own names
    const FieldId id = static_cast<FieldId>(r.names.size());
    r.names.emplace_back(name);
    r.forms.push_back(form);
    r.ids.emplace(std::string(name), id);
    return id;
}

FieldId FindField(std::string_view name) {
    FieldRegistry& r = Registry();
    auto it = r.ids.find(std::string(name));
    return it == r.ids.end() ? kNoField : it->second;
}

const std::string& FieldName(FieldId id) {
    FieldRegistry& r = Registry();
    return id < r.names.size() ? r.names[id] : EmptyText();
}

size_t FieldCount() { return Registry().names.size(); }

FieldForm FieldFormOf(FieldId id) {
    FieldRegistry& r = Registry();
    return id < r.forms.size() ? r.forms[id] : FieldForm::Auto;
}

// ---------------------------------------------------------------------------
// Records

namespace {
template <class V>
inline auto LowerBound(V& values, int32_t key) {
    // Records are short: a straight walk beats halving below a few entries.
    auto it = values.begin();
    const auto end = values.end();
    size_t n = static_cast<size_t>(end - it);
    // A record is mostly filled in key order: a key past the last goes last.
    if (n == 0 || end[-1].Key() < key) return end;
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
    return it;
}
}  // namespace

Value& SparseValues::InsertAt(size_t at, Value&& v) {
    // Records grow by a little: most stop at a dozen values, and the slack
    // of doubling would be a third of a board's memory.
    if (own_.size() == own_.capacity()) own_.reserve(own_.size() + 2 + own_.size() / 4);
    return own_.insert(at, std::move(v));  // made by moving: the key comes along
}

void SparseValues::EraseAt(size_t at) { own_.erase(at); }

void DefaultTable::Index() {
    positions.clear();
    for (size_t i = 0; i < entries.size() && i < 64; ++i) {
        const int32_t key = entries[i].Key();
        if (key < 0) continue;
        if (positions.size() <= static_cast<size_t>(key)) positions.resize(static_cast<size_t>(key) + 1, -1);
        positions[static_cast<size_t>(key)] = static_cast<int8_t>(i);
    }
}

namespace {
// Plain values, no inline or thread-local ones: those would keep the library
// loaded after its host lets it go.
int32_t watchedKey = -1;
void (*watchedChanged)(const SparseValues*) = nullptr;
}  // namespace

void WatchField(FieldId id, void (*changed)(const SparseValues* record)) {
    watchedKey = id;
    watchedChanged = changed;
}

void SparseValues::Clear() {
    if (watchedChanged) watchedChanged(this);
    own_.clear();
    present_ = 0;
}

Value* SparseValues::FindForChange(int32_t key) {
    if (key == watchedKey && watchedChanged) watchedChanged(this);
    auto it = LowerBound(own_, key);
    if (it != own_.end() && it->Key() == key) return &*it;
    if (present_ && defaults_) {
        const int d = defaults_->Position(key);
        if (d >= 0 && (present_ >> d & 1)) {
            present_ &= ~(uint64_t{1} << d);
            return &InsertAt(static_cast<size_t>(it - own_.begin()), Value(defaults_->entries[static_cast<size_t>(d)]));
        }
    }
    return nullptr;
}

void SparseValues::Set(int32_t key, Value&& v) {
    if (key == watchedKey && watchedChanged) watchedChanged(this);
    v.SetKey(key);
    if (defaults_) {
        const int d = defaults_->Position(key);
        if (d >= 0) {
            const uint64_t bit = uint64_t{1} << d;
            if (v == defaults_->entries[static_cast<size_t>(d)]) {
                // Most stores give back the default a record holds: a held
                // default is never among the record's own values.
                if (present_ & bit) return;
                auto it = LowerBound(own_, key);
                if (it != own_.end() && it->Key() == key) EraseAt(static_cast<size_t>(it - own_.begin()));
                present_ |= bit;
                return;
            }
            present_ &= ~bit;
        }
    }
    auto it = LowerBound(own_, key);
    const bool owned = it != own_.end() && it->Key() == key;
    if (owned) {
        *it = std::move(v);
        return;
    }
    InsertAt(static_cast<size_t>(it - own_.begin()), std::move(v));
}

void SparseValues::Erase(int32_t key) {
    if (key == watchedKey && watchedChanged) watchedChanged(this);
    auto it = LowerBound(own_, key);
    if (it != own_.end() && it->Key() == key) EraseAt(static_cast<size_t>(it - own_.begin()));
    if (present_ && defaults_) {
        const int d = defaults_->Position(key);
        if (d >= 0) present_ &= ~(uint64_t{1} << d);
    }
}

size_t SparseValues::size() const {
    size_t n = own_.size();
    for (uint64_t p = present_; p; p &= p - 1) ++n;
    return n;
}

void SparseValues::HoldAllDefaults() {
    if (!defaults_) return;
    const size_t n = defaults_->entries.size();
    for (size_t d = 0; d < n; ++d) {
        if (defaults_->AlwaysWritten(d)) continue;
        const int32_t key = defaults_->entries[d].Key();
        auto it = LowerBound(own_, key);
        if (it == own_.end() || it->Key() != key) present_ |= uint64_t{1} << d;
    }
}

namespace {

// The tables of the records that share one value over a set of keys, by the
// set and the value; never freed (each is a few hundred bytes, and a board
// has a few dozen). Past the limit, records keep their own values.
const DefaultTable* UniformTable(uint64_t keys, int64_t value) {
    static auto* tables = new std::map<std::pair<uint64_t, int64_t>, const DefaultTable*>;
    constexpr size_t kMostTables = 4096;
    const auto found = tables->find({keys, value});
    if (found != tables->end()) return found->second;
    if (tables->size() >= kMostTables) return nullptr;
    auto* table = new DefaultTable;
    for (int32_t k = 0; k < 64; ++k)
        if (keys >> k & 1) {
            Value v = Value::Int(value);
            v.SetKey(k);
            table->entries.push_back(std::move(v));
        }
    const size_t n = table->entries.size();
    // Written out like a record's own values.
    table->alwaysWritten = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    table->Index();
    tables->emplace(std::make_pair(keys, value), table);
    return table;
}

}  // namespace

bool SparseValues::ShareUniform() {
    if (defaults_ || own_.size() < 8) return false;
    const Value& first = own_[0];
    if (first.type() != Value::Type::Int) return false;
    uint64_t keys = 0;
    for (const Value& v : own_) {
        if (v.Key() < 0 || v.Key() > 63 || v != first) return false;
        keys |= uint64_t{1} << v.Key();
    }
    const DefaultTable* table = UniformTable(keys, first.AsInt());
    if (!table) return false;
    const size_t n = table->entries.size();
    own_ = ValueList();
    defaults_ = table;
    present_ = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    return true;
}

bool SparseValues::operator==(const SparseValues& o) const {
    if (!defaults_ && !o.defaults_) {
        if (own_.size() != o.own_.size()) return false;
        for (size_t i = 0; i < own_.size(); ++i)
            if (own_[i].Key() != o.own_[i].Key() || own_[i] != o.own_[i]) return false;
        return true;
    }
    std::vector<std::pair<int32_t, const Value*>> a, b;
    ForEach([&](int32_t k, const Value& v) { a.emplace_back(k, &v); });
    o.ForEach([&](int32_t k, const Value& v) { b.emplace_back(k, &v); });
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].first != b[i].first || *a[i].second != *b[i].second) return false;
    return true;
}

double FieldMap::GetReal(FieldId id, double fallback) const {
    const Value* v = Find(id);
    return v ? v->AsReal() : fallback;
}

std::string FieldMap::GetText(FieldId id, const std::string& fallback) const {
    const Value* v = Find(id);
    return v ? v->AsText() : fallback;
}

ObjectId FieldMap::GetRef(FieldId id) const {
    const Value* v = Find(id);
    return v ? v->AsRef() : 0;
}

}  // namespace qelpcb
