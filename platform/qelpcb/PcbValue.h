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
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qelpcb {

using FieldId = uint16_t;
using ObjectId = uint64_t;

// How a field is written into a document file.
enum class FieldForm : uint8_t {
    Auto,   // as the value's own type says
    Layer,       // a layer value, written as the layer's identifier name
    LayerIndex,  // kept per legacy layer, written keyed by the layer's identifier name
};

class Value {
public:
    enum class Type : uint8_t { None, Int, Real, Text, Ref, Blob };

    Value() = default;
    Value(const Value& o) : type_(o.type_), n_(o.n_), s_(o.s_ ? std::make_unique<std::string>(*o.s_) : nullptr) {}
    Value(Value&&) noexcept = default;
    Value& operator=(const Value& o) {
        if (this != &o) *this = Value(o);
        return *this;
    }
    Value& operator=(Value&&) noexcept = default;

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
        if (!v.empty()) r.s_ = std::make_unique<std::string>(v);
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
        if (!bytes.empty()) r.s_ = std::make_unique<std::string>(bytes);
        return r;
    }

    Type type() const { return type_; }
    bool empty() const { return type_ == Type::None; }

    // Each reader converts what it finds, so a field read in another form
    // than it was written in still answers (an integer read as a real ...).
    int64_t AsInt() const;
    double AsReal() const;
    std::string AsText() const;  // texts and blobs; numbers give ""
    ObjectId AsRef() const { return type_ == Type::Ref ? static_cast<ObjectId>(n_.i) : 0; }
    const std::string& Bytes() const;

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

private:
    Type type_ = Type::None;
    union {
        int64_t i;
        double r;
    } n_{0};
    std::unique_ptr<std::string> s_;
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
constexpr FieldId kNoField = 0xFFFF;

// The fields of one record, sorted by id.
class FieldMap {
public:
    const Value* Find(FieldId id) const;
    Value* Find(FieldId id);
    bool Has(FieldId id) const { return Find(id) != nullptr; }
    void Set(FieldId id, Value v);
    void Erase(FieldId id);
    void Clear() { items_.clear(); }
    bool empty() const { return items_.empty(); }
    size_t size() const { return items_.size(); }

    int64_t GetInt(FieldId id, int64_t fallback = 0) const;
    double GetReal(FieldId id, double fallback = 0) const;
    std::string GetText(FieldId id, const std::string& fallback = {}) const;
    ObjectId GetRef(FieldId id) const;

    using Item = std::pair<FieldId, Value>;
    const std::vector<Item>& Items() const { return items_; }
    bool operator==(const FieldMap& o) const { return items_ == o.items_; }

private:
    std::vector<Item> items_;
};

}  // namespace qelpcb
