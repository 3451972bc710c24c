#include "PcbValue.h"

#include <algorithm>
#include <cmath>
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

int64_t Value::AsInt() const {
    switch (type_) {
        case Type::Int:
        case Type::Ref:
            return n_.i;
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

std::string Value::AsText() const {
    return (type_ == Type::Text || type_ == Type::Blob) && s_ ? *s_ : std::string();
}

const std::string& Value::Bytes() const {
    return (type_ == Type::Text || type_ == Type::Blob) && s_ ? *s_ : EmptyText();
}

bool Value::operator==(const Value& o) const {
    if (type_ != o.type_) return false;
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

FieldForm FieldFormOf(FieldId id) {
    FieldRegistry& r = Registry();
    return id < r.forms.size() ? r.forms[id] : FieldForm::Auto;
}

// ---------------------------------------------------------------------------
// FieldMap

namespace {
auto LowerBound(const std::vector<FieldMap::Item>& items, FieldId id) {
    return std::lower_bound(items.begin(), items.end(), id,
                            [](const FieldMap::Item& item, FieldId key) { return item.first < key; });
}
}  // namespace

const Value* FieldMap::Find(FieldId id) const {
    auto it = LowerBound(items_, id);
    return it != items_.end() && it->first == id ? &it->second : nullptr;
}

Value* FieldMap::Find(FieldId id) { return const_cast<Value*>(static_cast<const FieldMap*>(this)->Find(id)); }

void FieldMap::Set(FieldId id, Value v) {
    if (id == kNoField) return;
    auto it = LowerBound(items_, id);
    if (it != items_.end() && it->first == id) {
        items_[static_cast<size_t>(it - items_.begin())].second = std::move(v);
        return;
    }
    items_.insert(items_.begin() + (it - items_.begin()), Item(id, std::move(v)));
}

void FieldMap::Erase(FieldId id) {
    auto it = LowerBound(items_, id);
    if (it != items_.end() && it->first == id) items_.erase(items_.begin() + (it - items_.begin()));
}

int64_t FieldMap::GetInt(FieldId id, int64_t fallback) const {
    const Value* v = Find(id);
    return v ? v->AsInt() : fallback;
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
