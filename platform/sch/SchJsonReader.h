// Reading the saved sheets and libraries: a JSON text parsed at once into
// one table of values (no allocation per value), which the loader then walks.
// It takes what the JSON grammar takes (RFC 8259: UTF-8 texts, no comments,
// nothing after the value, a byte order mark skipped) and refuses the rest
// with the line and column of the fault.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sch {

class JsonFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JsonTree;

// A value of a parsed text (valid while its tree lives); a missing one (an
// absent key) is none of the kinds.
class JsonValue {
public:
    JsonValue() = default;

    bool Exists() const { return tree_ != nullptr; }
    bool IsNull() const;
    bool IsBool() const;
    bool IsNumber() const;   // integer or real
    bool IsInteger() const;  // written without fraction or exponent, within 64 bits
    bool IsText() const;
    bool IsArray() const;
    bool IsObject() const;

    bool Bool() const;
    int64_t Integer() const;
    double Number() const;
    std::string_view Text() const;

    // Entries of a list or an object.
    size_t Size() const;
    JsonValue At(size_t i) const;
    // The key of an object's entry.
    std::string_view KeyAt(size_t i) const;
    // The value of the key (the last one when a key is given twice); none
    // when absent or not an object.
    JsonValue Find(std::string_view key) const;

    // The value as JSON text, for messages (long values shortened).
    std::string Dump() const;

private:
    friend class JsonTree;
    JsonValue(const JsonTree* tree, uint32_t at) : tree_(tree), at_(at) {}
    const struct JsonNode& Node() const;

    const JsonTree* tree_ = nullptr;
    uint32_t at_ = 0;
};

enum class JsonType : uint8_t { Null, False, True, Integer, Real, Text, Array, Object };

struct JsonNode {
    JsonType type = JsonType::Null;
    uint32_t count = 0;   // entries of a container, bytes of a text
    uint32_t keyLength = 0;
    uint32_t at = 0;      // a container's first entry in the table, a text's place in the texts
    uint32_t keyAt = 0;   // an object entry's key in the texts
    union {
        int64_t integer = 0;
        double real;
    };
};

class JsonTree {
public:
    // Throws JsonFault for text that is no JSON (or holds 4 GB of texts or more).
    void Parse(std::string_view text);
    JsonValue Root() const { return nodes_.empty() ? JsonValue() : JsonValue(this, 0); }

private:
    friend class JsonValue;
    class Parser;

    std::vector<JsonNode> nodes_;
    std::string texts_;  // every text and key, decoded, one after another
};

}  // namespace sch
