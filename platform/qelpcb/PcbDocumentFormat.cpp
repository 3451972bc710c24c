#include "PcbDocumentFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <ostream>
#include <sstream>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "PcbDefaults.h"
#include "PcbSchema.h"
#include "PcbStore.h"
#include "RT_PCB.h"
#include "WinStrings.h"

namespace qelpcb {

using Json = nlohmann::ordered_json;

namespace {

// ---------------------------------------------------------------------------
// Layer names

std::string LayerIdName(int64_t value) {
    if (value < 0 || value > 0xFFFFFFFFll) return {};
    try {
        const TV7_Layer layer(static_cast<uint32_t>(value));
        const std::string name = LayerToStringById(layer);
        if (!name.empty() && StringToLayerById(name) == layer) return name;
    } catch (...) {
    }
    return {};
}

bool LayerFromIdName(const std::string& name, int64_t& value) {
    try {
        const TV7_Layer layer = StringToLayerById(name);
        if (layer.Value == 0 && name != "NoLayer") return false;
        value = layer.Value;
        return true;
    } catch (...) {
        return false;
    }
}

std::string LegacyKey(int32_t index) {
    if (index >= 0 && index <= 82) {
        const std::string n =
            index == 0 ? std::string("NoLayer") : LayerIdName(LegacyLayerToLayer(static_cast<uint8_t>(index)).Value);
        if (!n.empty()) return n;
    }
    return std::to_string(index);
}

bool IndexFromKey(const std::string& key, bool byLayer, int32_t& index) {
    if (byLayer && key == "NoLayer") {
        index = 0;
        return true;
    }
    if (byLayer) {
        int64_t v = 0;
        if (LayerFromIdName(key, v)) {
            try {
                index = LayerToLegacy(TV7_Layer(static_cast<uint32_t>(v)));
                return true;
            } catch (...) {
            }
        }
    }
    try {
        size_t used = 0;
        const long long n = std::stoll(key, &used);
        if (used != key.size() || n < INT32_MIN || n > INT32_MAX) return false;
        index = static_cast<int32_t>(n);
        return true;
    } catch (...) {
        return false;
    }
}

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool FromHex(const std::string& hex, std::string& bytes) {
    if (hex.size() % 2) return false;
    bytes.clear();
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int a = nibble(hex[i]), b = nibble(hex[i + 1]);
        if (a < 0 || b < 0) return false;
        bytes += static_cast<char>(a * 16 + b);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Saving
//
// The document is written as it is walked, straight into the stream: no
// tree of the whole board and no string of the whole file is ever made.
// The layout is fixed, so the same board always gives the same bytes: the
// document, the board record, its layers and every "objects" list are laid
// out over lines (two blanks an indent, "key": value); each layer and each
// object is one line of compact JSON (no blanks), up to the "objects" of a
// container, which follow on lines of their own.

// The identifier names of the legacy layers (0 is NoLayer), and of layer
// values as they are met: a board asks for the same few again and again.
// Windows-1252 text as UTF-8, added to out (ASCII as it stands).
void AppendAnsiAsUtf8(const std::string& ansi, std::string& out) {
    for (const char c : ansi)
        if (static_cast<unsigned char>(c) >= 0x80) {
            out += AnsiToUtf8(ansi);
            return;
        }
    out += ansi;
}

const std::string& LegacyKeyCached(int32_t index) {
    static const std::vector<std::string>* keys = [] {
        auto* k = new std::vector<std::string>;
        for (int32_t i = 0; i <= 82; ++i) k->push_back(LegacyKey(i));
        return k;
    }();
    static std::string* other = new std::string;
    if (index >= 0 && index <= 82) return (*keys)[static_cast<size_t>(index)];
    *other = LegacyKey(index);
    return *other;
}

// The defaults of an object's record that it does not hold and that a save
// names (bit d for entry d of its table): those written always are left out
// when not held, and an entry the record keeps a value of its own for is no
// default it lacks.
uint64_t LackedDefaults(const SparseValues& record) {
    const DefaultTable* t = record.Defaults();
    if (!t) return 0;
    const size_t n = t->entries.size();
    const uint64_t all = n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    uint64_t lacked = all & ~record.PresentBits() & ~t->alwaysWritten;
    if (!lacked) return 0;
    for (const Value& v : record.Own())
        if (const int d = t->Position(v.Key()); d >= 0) lacked &= ~(uint64_t{1} << d);
    return lacked;
}

const std::string& LayerIdNameCached(int64_t value) {
    static auto* names = new std::unordered_map<int64_t, std::string>;
    auto it = names->find(value);
    if (it == names->end()) it = names->emplace(value, LayerIdName(value)).first;
    return it->second;
}

// The characters of a file being written, appended in place: a save
// appends a few characters at a time, millions of times.
class OutBuffer {
public:
    OutBuffer() = default;
    OutBuffer(const OutBuffer&) = delete;
    OutBuffer& operator=(const OutBuffer&) = delete;
    ~OutBuffer() { std::free(data_); }

    void reserve(size_t n) {
        if (n > cap_) Grow(n - size_);
    }
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    const char* data() const { return data_; }
    void clear() { size_ = 0; }

    OutBuffer& operator+=(char c) {
        if (size_ == cap_) Grow(1);
        data_[size_++] = c;
        return *this;
    }
    OutBuffer& operator+=(std::string_view s) { return append(s.data(), s.size()); }
    OutBuffer& append(std::string_view s) { return append(s.data(), s.size()); }
    OutBuffer& append(const char* p, size_t n) {
        if (cap_ - size_ < n) Grow(n);
        if (n) std::memcpy(data_ + size_, p, n);
        size_ += n;
        return *this;
    }
    // Room for n more characters, to be written at the pointer given and
    // then kept with Added.
    char* Room(size_t n) {
        if (cap_ - size_ < n) Grow(n);
        return data_ + size_;
    }
    void Added(size_t n) { size_ += n; }
    // The start of the characters, with room for n of them in all.
    const char* Reach(size_t n) {
        if (cap_ < n) Grow(n - size_);
        return data_;
    }
    OutBuffer& append(size_t n, char c) {
        if (cap_ - size_ < n) Grow(n);
        if (n) std::memset(data_ + size_, c, n);
        size_ += n;
        return *this;
    }

private:
    void Grow(size_t more) {
        size_t cap = cap_ ? cap_ * 2 : 256;
        while (cap - size_ < more) cap *= 2;
        char* to = static_cast<char*>(std::realloc(data_, cap));
        if (!to) throw std::bad_alloc();
        data_ = to;
        cap_ = cap;
    }

    char* data_ = nullptr;
    size_t size_ = 0;
    size_t cap_ = 0;
};

class Emitter {
public:
    explicit Emitter(std::ostream& out) : out_(out) { buffer_.reserve(kChunk + 256); }
    ~Emitter() { Flush(); }

    void Flush() {
        if (!buffer_.empty()) out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
        ++flushes_;
    }

    // Containers. A container opened is not written until its first entry
    // or its close, so that an empty one comes out as {} or []. A compact
    // container and everything in it stays on its line.
    void BeginObject(bool compact = true) { Open('{', compact); }
    void EndObject() { Close('}'); }
    void BeginArray(bool compact = true) { Open('[', compact); }
    void EndArray() { Close(']'); }

    // The key of the next value in the current object.
    void Key(std::string_view key) {
        Entry();
        String(key);
        KeyEnd();
    }
    // The same with a key of letters only (the format's own keys), which
    // needs no look for what to escape.
    void PlainKey(std::string_view key) {
        Entry();
        buffer_ += '"';
        buffer_.append(key);
        buffer_ += '"';
        KeyEnd();
    }
    // The same with one of the format's keys as the program spells it: in a
    // compact object, written in one piece of a length known here.
    template <size_t N>
    void PlainKey(const char (&key)[N]) {
        constexpr size_t n = N - 1;
        if (keyed_ || levels_.empty() || !levels_.back().compact) {
            PlainKey(std::string_view(key, n));
            return;
        }
        Level& level = levels_.back();
        char* at = buffer_.Room(n + 4);
        at[0] = level.empty ? level.open : ',';
        level.empty = false;
        at[1] = '"';
        std::memcpy(at + 2, key, n);
        at[n + 2] = '"';
        at[n + 3] = ':';
        buffer_.Added(n + 4);
        keyed_ = true;
    }
    // The same with a key written already as a JSON string (Quote).
    void QuotedKey(std::string_view quoted) {
        Entry();
        buffer_.append(quoted);
        KeyEnd();
    }
    // The same with the colon after it, as a compact object writes it.
    void QuotedKeyColon(std::string_view quotedColon) {
        if (keyed_ || levels_.empty() || !levels_.back().compact) {
            QuotedKey(quotedColon.substr(0, quotedColon.size() - 1));
            return;
        }
        Level& level = levels_.back();
        char* at = buffer_.Room(quotedColon.size() + 1);
        *at = level.empty ? level.open : ',';
        level.empty = false;
        std::memcpy(at + 1, quotedColon.data(), quotedColon.size());
        buffer_.Added(quotedColon.size() + 1);
        keyed_ = true;
    }
    // The same, only where a compact object wants a key next (false, with
    // nothing written, elsewhere).
    bool CompactKey(const std::array<char, 31>& text, size_t size) {
        if (keyed_ || levels_.empty() || !levels_.back().compact) return false;
        Level& level = levels_.back();
        char* at = buffer_.Room(text.size() + 1);
        *at = level.empty ? level.open : ',';
        level.empty = false;
        std::memcpy(at + 1, text.data(), text.size());
        buffer_.Added(size + 1);
        keyed_ = true;
        return true;
    }
    // The same with a key of at most 31 characters kept in 31 (the rest
    // copied along and written over).
    void QuotedKeyColon(const std::array<char, 31>& text, size_t size) {
        if (!CompactKey(text, size)) QuotedKey(std::string_view(text.data(), size - 1));
    }
    // A text as a JSON string, quotes and escapes included.
    template <class Out>
    static void Quote(Out& out, std::string_view s) {
        static const char* hex = "0123456789abcdef";
        out += '"';
        size_t plain = 0;  // the start of the run of characters that need no escape
        for (size_t i = 0; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c >= 0x20 && c != '"' && c != '\\') continue;
            out.append(s.data() + plain, i - plain);
            plain = i + 1;
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\b': out += "\\b"; break;
                case '\t': out += "\\t"; break;
                case '\n': out += "\\n"; break;
                case '\f': out += "\\f"; break;
                case '\r': out += "\\r"; break;
                default:
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
            }
        }
        out.append(s.data() + plain, s.size() - plain);
        out += '"';
    }

    void Int(int64_t n) {
        Entry();
        char* at = buffer_.Room(24);
        if (n >= 0 && n < 100) {
            // Flags, shapes and counts: most numbers of a board are such.
            if (n < 10) {
                *at = static_cast<char>('0' + n);
                buffer_.Added(1);
            } else {
                at[0] = static_cast<char>('0' + n / 10);
                at[1] = static_cast<char>('0' + n % 10);
                buffer_.Added(2);
            }
        } else {
            buffer_.Added(Decimal(n, at));
        }
        Check();
    }
    // n in decimal at `at` (room for 20 characters); its length. Two digits
    // at a time from the last, each in its place.
    static size_t Decimal(int64_t n, char* at) {
        static constexpr char pairs[] =
            "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
            "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
            "8081828384858687888990919293949596979899";
        uint64_t u = static_cast<uint64_t>(n);
        size_t sign = 0;
        if (n < 0) {
            *at = '-';
            u = uint64_t{0} - u;
            sign = 1;
        }
        size_t size = 1;
        for (uint64_t rest = u;; rest /= 10000, size += 4) {
            if (rest < 10) break;
            if (rest < 100) {
                size += 1;
                break;
            }
            if (rest < 1000) {
                size += 2;
                break;
            }
            if (rest < 10000) {
                size += 3;
                break;
            }
        }
        char* p = at + sign + size;
        while (u >= 100) {
            const auto pair = static_cast<size_t>(u % 100) * 2;
            u /= 100;
            p -= 2;
            std::memcpy(p, pairs + pair, 2);
        }
        if (u >= 10) {
            std::memcpy(p - 2, pairs + static_cast<size_t>(u) * 2, 2);
        } else {
            p[-1] = static_cast<char>('0' + u);
        }
        return sign + size;
    }
    void Real(double r) {
        Entry();
        char* at = buffer_.Room(64);
        char* end = nlohmann::detail::to_chars(at, at + 64, r);
        buffer_.Added(static_cast<size_t>(end - at));
        Check();
    }
    // What is written and not yet handed to the stream, and how many times
    // it was handed over.
    size_t Size() const { return buffer_.size(); }
    const char* Data() const { return buffer_.data(); }
    uint64_t Flushes() const { return flushes_; }
    // Whether a key written next starts an entry of a compact object.
    bool CompactKeyNext() const { return !keyed_ && !levels_.empty() && levels_.back().compact; }
    // A key and its value written before, as the next entry of the compact
    // object (CompactKeyNext).
    // The entry is kept in a room of N characters, copied whole and
    // written over past its size.
    template <size_t N>
    void CompactEntry(const char (&entry)[N], size_t size) {
        Level& level = levels_.back();
        char* at = buffer_.Room(N + 1);
        *at = level.empty ? level.open : ',';
        level.empty = false;
        std::memcpy(at + 1, entry, N);
        buffer_.Added(size + 1);
        Check();
    }
    // n characters of the buffer from pos, those past what is written
    // being room that is kept.
    const char* Written(size_t pos, size_t n) { return buffer_.Reach(pos + n) + pos; }
    // Characters written before in the same place of the same container.
    void Append(std::string_view written) {
        buffer_.append(written);
        Check();
    }
    // A value written already as JSON (a text Quote gave).
    void Raw(std::string_view json) {
        Entry();
        buffer_.append(json);
        Check();
    }
    void Bool(bool b) {
        Entry();
        buffer_ += b ? "true" : "false";
    }
    void Null() {
        Entry();
        buffer_ += "null";
    }
    void Text(std::string_view utf8) {
        Entry();
        String(utf8);
        Check();
    }

private:
    static constexpr size_t kChunk = 1 << 16;

    struct Level {
        char open;
        bool compact;
        bool empty = true;
        size_t depth;  // lines' indent, in steps
    };

    bool Compact() const { return !levels_.empty() && levels_.back().compact; }
    void Indent(size_t depth) { buffer_.append(depth * 2, ' '); }

    // Before a value or a key: the separator and indent of a new entry in
    // the current container (a value right after its key needs none).
    void Entry() {
        if (keyed_) {
            keyed_ = false;
            return;
        }
        if (levels_.empty()) return;
        Level& level = levels_.back();
        if (level.empty) {
            buffer_ += level.open;
            level.empty = false;
        } else {
            buffer_ += ',';
        }
        if (!level.compact) {
            buffer_ += '\n';
            Indent(level.depth + 1);
        }
    }

    void Open(char c, bool compact) {
        Entry();
        size_t depth = 0;
        if (!levels_.empty()) depth = levels_.back().compact ? levels_.back().depth : levels_.back().depth + 1;
        levels_.push_back({c, compact, true, depth});
    }

    void Close(char c) {
        const Level level = levels_.back();
        levels_.pop_back();
        if (level.empty) {
            buffer_ += level.open;
        } else if (!level.compact) {
            buffer_ += '\n';
            Indent(level.depth);
        }
        buffer_ += c;
        Check();
    }

    void String(std::string_view s) { Quote(buffer_, s); }

    void KeyEnd() {
        if (Compact())
            buffer_ += ':';
        else
            buffer_.append(": ", 2);
        keyed_ = true;
    }

    void Check() {
        if (buffer_.size() >= kChunk) Flush();
    }

    std::ostream& out_;
    OutBuffer buffer_;
    std::vector<Level> levels_;
    bool keyed_ = false;
    uint64_t flushes_ = 0;
};

class Writer {
public:
    Writer(const PcbBoard& board, std::ostream& out) : board_(board), e_(out), firstLater_(FirstLaterField()) {
        rank_.assign(FieldCount(), 0);
        fieldTexts_.resize(FieldCount());
        forms_.resize(FieldCount());
        for (size_t id = 0; id < forms_.size(); ++id) forms_[id] = FieldFormOf(static_cast<FieldId>(id));
        for (FieldId id : board.DocumentFieldOrder())
            if (id < rank_.size() && !rank_[id]) rank_[id] = ++lastRank_;
        uint32_t n = 0;
        board.SetWalkNumber(++n);
        lackSetOf_.push_back(0);  // the walk's numbers start at 1
        lackSetOf_.push_back(0);  // the board's record names no set
        Number(board, n);
    }

    void Document() {
        e_.BeginObject(false);
        e_.PlainKey("format");
        e_.Text(board_.IsLibrary() ? kLibraryFormat : kBoardFormat);
        e_.PlainKey("version");
        e_.Int(kDocumentVersion);
        Lacking();
        e_.PlainKey("board");
        e_.BeginObject(false);
        e_.PlainKey("id");
        e_.Int(Id(&board_));
        Sections(board_);
        e_.PlainKey("layers");
        e_.BeginArray(false);
        for (int n = 1; n <= 82; ++n) {
            e_.BeginObject();
            e_.PlainKey("layer");
            e_.Text(LegacyKeyCached(n));
            e_.PlainKey("fields");
            Fields(*board_.Layer(n));
            e_.EndObject();
        }
        e_.EndArray();
        e_.EndObject();
        if (board_.IsLibrary()) {
            e_.PlainKey("currentFootprint");
            if (board_.CurrentFootprint()) e_.Int(Id(board_.CurrentFootprint()));
            else e_.Null();
        }
        e_.PlainKey("objects");
        Children(board_);
        e_.EndObject();
        e_.Flush();
    }

private:
    // Field names and legacy layer keys are most of the keys of a board:
    // each is quoted once, at its first use.
    void FieldKey(FieldId field) {
        if (field < quotedFields_.size()) {
            const KeyText& key = quotedFields_[field];
            if (key.size && key.size != KeyText::kLonger && e_.CompactKey(key.text, key.size)) return;
        }
        OtherFieldKey(field);
    }
    // A key not made yet, longer than a room, or not in a compact object.
    [[gnu::noinline]] void OtherFieldKey(FieldId field) {
        if (field >= quotedFields_.size() || !quotedFields_[field].size) MakeFieldKey(field);
        const KeyText& key = quotedFields_[field];
        if (key.size != KeyText::kLonger) e_.QuotedKeyColon(key.text, key.size);
        else e_.QuotedKeyColon(longerFieldKeys_[field]);
    }
    // Made at a field's first use, out of the way of the uses after it.
    [[gnu::noinline]] void MakeFieldKey(FieldId field) {
        if (quotedFields_.size() <= field) quotedFields_.resize(size_t{field} + 1);
        KeyText& key = quotedFields_[field];
        std::string quoted;
        Emitter::Quote(quoted, FieldName(field));
        quoted += ':';
        if (quoted.size() <= key.text.size()) {
            std::memcpy(key.text.data(), quoted.data(), quoted.size());
            key.size = static_cast<uint8_t>(quoted.size());
        } else {
            longerFieldKeys_[field] = std::move(quoted);
            key.size = KeyText::kLonger;
        }
    }
    const std::string& QuotedLegacyKey(int32_t index) {
        if (index < 0 || index >= static_cast<int32_t>(quotedLayers_.size())) {
            otherLayer_.clear();
            Emitter::Quote(otherLayer_, LegacyKeyCached(index));
            return otherLayer_;
        }
        std::string& quoted = quotedLayers_[static_cast<size_t>(index)];
        if (quoted.empty()) Emitter::Quote(quoted, LegacyKeyCached(index));
        return quoted;
    }

    // An indexed field a kind has defaults for: those of a table, or the
    // side values of a pad.
    struct WithDefaults {
        FieldId field;
        const DefaultTable* table;
        bool side;
    };
    // An indexed field of the object being written: what it has of it, and
    // its kind's defaults.
    struct IndexedSlot {
        FieldId field;
        const PcbObject::IndexedField* have;
        const WithDefaults* defaults;
    };

    // The sets of its kind's defaults that objects do not hold, each written
    // once as the names of its fields; an object names its set by number.
    struct LackKey {
        int kind;
        uint64_t lacked;
        bool operator==(const LackKey& o) const { return kind == o.kind && lacked == o.lacked; }
    };
    struct LackKeyHash {
        size_t operator()(const LackKey& k) const { return std::hash<uint64_t>()(k.lacked * 31 + static_cast<uint64_t>(k.kind)); }
    };

    void Lacking() {
        if (lackSets_.empty()) return;
        std::vector<const LackKey*> inOrder(lackSets_.size());
        for (const auto& [key, number] : lackSets_) inOrder[number] = &key;
        e_.PlainKey("lacking");
        e_.BeginArray(false);
        for (const LackKey* key : inOrder) {
            const DefaultTable* t = FieldDefaults(key->kind);
            e_.BeginArray();
            for (size_t d = 0; t && d < t->entries.size(); ++d)
                if (key->lacked >> d & 1) e_.Text(FieldName(static_cast<FieldId>(t->entries[d].Key())));
            e_.EndArray();
        }
        e_.EndArray();
    }

    // Numbers every object below the container in the order they are
    // written, and finds the set of lacked defaults each names. Objects of
    // one kind mostly lack the same set: the last one found is tried first.
    void Number(const PcbObject& container, uint32_t& n) {
        EachChild(container, [&](const PcbObject& o) {
            o.SetWalkNumber(++n);
            uint32_t set = 0;
            if (const uint64_t lacked = LackedDefaults(o.Fields())) {
                const LackKey key{o.Kind(), lacked};
                if (!(key == lastLack_)) {
                    lastLack_ = key;
                    lastLackSet_ =
                        lackSets_.try_emplace(key, static_cast<uint32_t>(lackSets_.size())).first->second + 1;
                }
                set = lastLackSet_;
            }
            lackSetOf_.push_back(set);
            if (o.HasChildren()) Number(o, n);
        });
    }

    // Every object the container holds, as ForEachChild gives them. A board's
    // objects are spread over its memory and a save reads each record once:
    // the objects a few places ahead, and the values of the next, are asked
    // for early.
    template <class F>
    void EachChild(const PcbObject& container, F&& f) {
        if (depth_ == held_.size()) held_.emplace_back();
        std::vector<const PcbObject*>& list = held_[depth_++];
        list.clear();
        container.ForEachChild([&](const PcbObject& c) { list.push_back(&c); });
        const size_t n = list.size();
        for (size_t i = 0; i < n; ++i) {
            if (i + 4 < n) {
                const char* ahead = reinterpret_cast<const char*>(list[i + 4]);
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 64);
            }
            if (i + 2 < n) __builtin_prefetch(list[i + 2]->Fields().Own().begin());
            f(*list[i]);
        }
        --depth_;
    }

    // The object's number in this file; 0 for an object outside the document.
    int64_t Id(const PcbObject* o) const {
        if (!o || (o != &board_ && o->Board() != &board_)) return 0;
        return o->WalkNumber();
    }

    void OneKeyObject(const char* key, std::string_view text) {
        e_.BeginObject();
        e_.Key(key);
        e_.Text(text);
        e_.EndObject();
    }

    // How the field is written; fields are not registered while a board is saved.
    FieldForm Form(FieldId id) const { return id < forms_.size() ? forms_[id] : FieldFormOf(id); }

    // A layer value's identifier name as a JSON string, or "" for a value
    // that names no layer. A board's layer values are a few, met again and
    // again: the last one met is tried first.
    const std::string& QuotedLayerName(int64_t value) {
        if (lastLayerName_ && value == lastLayerValue_) return *lastLayerName_;
        auto it = quotedLayerNames_.find(value);
        if (it == quotedLayerNames_.end()) {
            std::string quoted;
            const std::string& name = LayerIdNameCached(value);
            if (!name.empty()) Emitter::Quote(quoted, name);
            it = quotedLayerNames_.emplace(value, std::move(quoted)).first;
        }
        lastLayerValue_ = value;
        lastLayerName_ = &it->second;
        return it->second;
    }

    void ValueOut(FieldId id, const Value& v) {
        switch (v.type()) {
            case Value::Type::Int:
                if (Form(id) == FieldForm::Layer) {
                    const std::string& quoted = QuotedLayerName(v.AsInt());
                    if (!quoted.empty()) {
                        e_.Raw(quoted);
                        return;
                    }
                }
                e_.Int(v.AsInt());
                return;
            case Value::Type::Real: {
                const double r = v.AsReal();
                if (std::isfinite(r)) e_.Real(r);
                else OneKeyObject("real", std::isnan(r) ? "NaN" : (r > 0 ? "Infinity" : "-Infinity"));
                return;
            }
            case Value::Type::Text: {
                // ASCII stands as it is in UTF-8.
                const std::string& bytes = v.Bytes();
                bool ascii = true;
                for (const char c : bytes)
                    if (static_cast<unsigned char>(c) >= 0x80) {
                        ascii = false;
                        break;
                    }
                if (ascii) {
                    e_.Text(bytes);
                } else {
                    text_.clear();
                    AppendAnsiAsUtf8(bytes, text_);
                    e_.Text(text_);
                }
                return;
            }
            case Value::Type::Ref: {
                // A reference to an object outside the document is kept as none.
                const PcbObject* target = v.AsRef() ? PcbStore::Instance().FindById(v.AsRef()) : nullptr;
                e_.BeginObject();
                e_.PlainKey("ref");
                e_.Int(target ? Id(target) : 0);
                e_.EndObject();
                return;
            }
            case Value::Type::Blob:
                OneKeyObject("bytes", Hex(v.Bytes()));
                return;
            case Value::Type::None:
                break;
        }
        e_.Null();
    }

    // The entries of a record, in key order; the defaults it holds are left
    // out, and a default it does not hold is written as null.
    // The later fields in the order of the document: those it has met
    // before in theirs, then new ones in this process's order.
    bool IsLater(int32_t id) const { return id >= firstLater_; }
    uint32_t Rank(FieldId id) {
        if (id >= rank_.size()) rank_.resize(FieldCount(), 0);
        if (!rank_[id]) rank_[id] = ++lastRank_;
        return rank_[id];
    }
    template <class T, class IdOf>
    void InDocumentOrder(std::vector<T>& items, IdOf&& idOf) {
        for (const T& t : items) Rank(idOf(t));  // new ones ranked in this process's order
        auto before = [&](const T& a, const T& b) { return rank_[idOf(a)] < rank_[idOf(b)]; };
        if (items.size() > 16) {
            std::stable_sort(items.begin(), items.end(), before);
            return;
        }
        // A record has a few such values: put in place one by one, in the
        // same order a stable sort gives, with no room taken.
        for (size_t i = 1; i < items.size(); ++i) {
            T item = items[i];
            size_t j = i;
            for (; j > 0 && before(item, items[j - 1]); --j) items[j] = items[j - 1];
            items[j] = item;
        }
    }

    // The place of key in a table of defaults, or -1.
    static int DefaultPosition(const DefaultTable& t, int32_t key) {
        if (key >= 0) return t.Position(key);
        for (size_t d = 0; d < t.entries.size() && d < 64; ++d)  // keys below 0 are not indexed
            if (t.entries[d].Key() == key) return static_cast<int>(d);
        return -1;
    }

    template <class KeyOut>
    void Entries(const SparseValues& record, FieldId valueField, KeyOut&& key) {
        const DefaultTable* defaults = record.Defaults();
        // The defaults written, a bit each: one held is written when it is
        // always written, like any value; one not held when it is not (as
        // null), unless the object's set names it.
        uint64_t write = 0;
        if (defaults) {
            const size_t n = defaults->entries.size();
            const uint64_t all = n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
            const uint64_t present = record.PresentBits() & all, always = defaults->alwaysWritten & all;
            write = (present & always) | (lackNamed_ ? 0 : ~present & ~always & all);
        }
        auto writeDefault = [&](size_t d) {
            const Value& v = defaults->entries[d];
            key(v.Key());
            if (defaults->AlwaysWritten(d)) ValueOut(static_cast<FieldId>(v.Key()), v);
            else e_.Null();
        };
        // In key order, which is the table's order.
        auto defaultsBefore = [&](int32_t limit) {
            while (write) {
                const auto d = static_cast<size_t>(std::countr_zero(write));
                if (defaults->entries[d].Key() >= limit) return;
                write &= write - 1;
                writeDefault(d);
            }
        };
        const bool fields = valueField == kNoField;
        later_.clear();
        for (const Value& v : record.Own()) {
            if (fields && IsLater(v.Key())) {
                later_.push_back(&v);
                continue;
            }
            if (defaults) {
                defaultsBefore(v.Key());
                if (const int d = DefaultPosition(*defaults, v.Key()); d >= 0) {
                    // The record's own value stands for the default of its key.
                    write &= ~(uint64_t{1} << d);
                    const auto at = static_cast<size_t>(d);
                    if (v == defaults->entries[at] && !defaults->AlwaysWritten(at)) continue;  // changed in place back to itself
                }
            }
            if (fields) {
                FieldEntry(static_cast<FieldId>(v.Key()), v);
                continue;
            }
            key(v.Key());
            ValueOut(valueField, v);
        }
        for (; write; write &= write - 1) writeDefault(static_cast<size_t>(std::countr_zero(write)));
        if (later_.empty()) return;
        // Taken out while written (a value may hold a record of its own),
        // and given back with its room.
        std::vector<const Value*> later;
        later.swap(later_);
        InDocumentOrder(later, [](const Value* v) { return static_cast<FieldId>(v->Key()); });
        for (const Value* v : later) {
            key(v->Key());
            ValueOut(static_cast<FieldId>(v->Key()), *v);
        }
        later.clear();
        if (later_.capacity() < later.capacity()) later_.swap(later);
    }

    // One field of a record, key and value. Records of a kind mostly hold
    // the same value as the record before them in a field (a width, a
    // layer, a net): a number, a reference or a layer written for a field is
    // kept as written, and written again as it is while the field's next
    // value is the same.
    void FieldEntry(FieldId id, const Value& v) {
        const Value::Type type = v.type();
        if ((type != Value::Type::Int && type != Value::Type::Ref && type != Value::Type::Real) ||
            !e_.CompactKeyNext()) {
            FieldKey(id);
            ValueOut(id, v);
            return;
        }
        const uint64_t bits =
            type == Value::Type::Real ? std::bit_cast<uint64_t>(v.AsReal()) : static_cast<uint64_t>(v.AsInt());
        if (id >= fieldTexts_.size()) fieldTexts_.resize(size_t{id} + 1);
        FieldText& kept = fieldTexts_[id];
        if (kept.size && kept.type == type && kept.bits == bits) {
            e_.CompactEntry(kept.text, kept.size);
            return;
        }
        const size_t from = e_.Size();
        const uint64_t flushes = e_.Flushes();
        FieldKey(id);
        ValueOut(id, v);
        // What follows the separator, when it is all at hand and fits.
        const size_t size = e_.Size() - from - 1;
        if (e_.Flushes() != flushes || e_.Size() <= from + 1 || size > sizeof kept.text) {
            kept.size = 0;
            return;
        }
        std::memcpy(kept.text, e_.Written(from + 1, sizeof kept.text), sizeof kept.text);
        kept.size = static_cast<uint8_t>(size);
        kept.type = type;
        kept.bits = bits;
    }

    void Fields(const FieldMap& map) {
        e_.BeginObject();
        Entries(map, kNoField, [&](int32_t id) { FieldKey(static_cast<FieldId>(id)); });
        e_.EndObject();
    }

    // The values of a field kept per legacy layer, in layer order: a run of
    // three or more layers in a row with one value is written once, keyed
    // "<first>..<last>" (a via's size on each of its 32 copper layers).
    void LayerRuns(FieldId field, const SparseValues& values) {
        runs_.clear();
        values.ForEach([&](int32_t index, const Value& v) { runs_.emplace_back(index, &v); });
        for (size_t i = 0; i < runs_.size();) {
            size_t j = i + 1;
            while (j < runs_.size() && runs_[j].first == runs_[j - 1].first + 1 && *runs_[j].second == *runs_[i].second)
                ++j;
            if (j - i >= 3) {
                std::string key = LegacyKeyCached(runs_[i].first);
                key += "..";
                key += LegacyKeyCached(runs_[j - 1].first);
                e_.Key(key);
                ValueOut(field, *runs_[i].second);
                i = j;
            } else {
                e_.Key(LegacyKeyCached(runs_[i].first));
                ValueOut(field, *runs_[i].second);
                ++i;
            }
        }
    }

    // The "perIndex" section of an object. Pads of one style share their
    // list of indexed values and mostly their side values: what the last
    // object of the same kind, list and side values wrote is written again.
    void PerIndexSection(const PcbObject& o) {
        const auto& indexed = o.IndexedFields();
        const std::vector<WithDefaults>& withDefaults = IndexDefaultsOf(o.Kind());
        if (withDefaults.empty() && indexed.empty()) return;
        sideKey_.clear();
        for (const WithDefaults& w : withDefaults) {
            if (!w.side) continue;
            SideDefaults(o, w.field, sides_);
            for (const auto& [layer, v] : sides_) sideKey_.push_back({w.field, layer, v});
        }
        PerIndexMemo& m = perIndexMemo_;
        if (m.valid && m.kind == o.Kind() && m.list == &indexed && m.sides.size() == sideKey_.size()) {
            bool same = true;
            for (size_t i = 0; same && i < sideKey_.size(); ++i)
                same = m.sides[i].field == sideKey_[i].field && m.sides[i].layer == sideKey_[i].layer &&
                       m.sides[i].value == *sideKey_[i].value;
            if (same) {
                e_.Append(m.bytes);
                return;
            }
        }
        const size_t from = e_.Size();
        const uint64_t flushes = e_.Flushes();
        PerIndex(o, indexed, withDefaults);
        // Kept only when all it wrote is still at hand.
        m.valid = e_.Flushes() == flushes;
        if (!m.valid) return;
        m.kind = o.Kind();
        m.list = &indexed;
        m.sides.clear();
        for (const SideKey& k : sideKey_) m.sides.push_back({k.field, k.layer, *k.value});
        m.bytes.assign(e_.Data() + from, e_.Size() - from);
    }

    void PerIndex(const PcbObject& o, const PcbObject::IndexedFieldList& indexed,
                  const std::vector<WithDefaults>& withDefaults) {
        bool anyIndexed = false;
        auto indexedKey = [&](FieldId field) {
            if (!anyIndexed) {
                e_.PlainKey("perIndex");
                e_.BeginObject();
                anyIndexed = true;
            }
            FieldKey(field);
        };
        auto indexKey = [&](FieldId field, int32_t index) {
            if (Form(field) == FieldForm::LayerIndex) {
                e_.QuotedKey(QuotedLegacyKey(index));
            } else {
                char digits[16];
                const auto r = std::to_chars(digits, digits + sizeof digits, index);
                e_.Key(std::string_view(digits, static_cast<size_t>(r.ptr - digits)));
            }
        };
        // Every indexed field the object has, or has defaults for, in field order.
        std::vector<IndexedSlot>& fields = indexedFields_;
        fields.clear();
        FieldsInOrder(indexed, withDefaults, fields);
        for (const IndexedSlot& slot : fields) {
            const FieldId field = slot.field;
            const PcbObject::IndexedField* have = slot.have;
            const bool none = !have || have->values.empty();
            if (slot.defaults && slot.defaults->table) {
                // A field with defaults the object does not have at all is null.
                if (none) {
                    indexedKey(field);
                    e_.Null();
                    continue;
                }
                // Nothing to say when every default is held and nothing else is.
                const SparseValues& v = have->values;
                if (v.Own().empty() && static_cast<size_t>(std::popcount(v.PresentBits())) == v.Defaults()->entries.size())
                    continue;
                indexedKey(field);
                e_.BeginObject();
                Entries(v, field, [&](int32_t index) { indexKey(field, index); });
                e_.EndObject();
                continue;
            }
            if (slot.defaults && slot.defaults->side)
                SideDefaults(o, field, sides_);
            else
                sides_.clear();
            if (!sides_.empty()) {
                // The top and bottom layer values that are the pad's side values
                // are left out; one the pad lacks is null.
                std::vector<std::pair<int32_t, const Value*>>& out = sideValues_;
                out.clear();
                size_t s = 0;
                auto sidesBefore = [&](int32_t limit, bool all) {
                    for (; s < sides_.size() && (all || sides_[s].first < limit); ++s) out.emplace_back(sides_[s].first, nullptr);
                };
                if (!none)
                    have->values.ForEach([&](int32_t index, const Value& v) {
                        sidesBefore(index, false);
                        if (s < sides_.size() && sides_[s].first == index) {
                            const bool same = v == *sides_[s].second;
                            ++s;
                            if (same) return;
                        }
                        out.emplace_back(index, &v);
                    });
                sidesBefore(0, true);
                if (out.empty()) continue;
                indexedKey(field);
                e_.BeginObject();
                for (const auto& [index, v] : out) {
                    indexKey(field, index);
                    if (v) ValueOut(field, *v);
                    else e_.Null();
                }
                e_.EndObject();
                continue;
            }
            if (none) continue;
            indexedKey(field);
            e_.BeginObject();
            // (Here the kind has no defaults for the field: values it holds
            // as defaults are those it shares with others.) A pad's stack is
            // read layer by layer by the host's drawing of the board, so it
            // keeps a key a layer.
            if (Form(field) == FieldForm::LayerIndex && o.Kind() != kPad) {
                LayerRuns(field, have->values);
            } else {
                Entries(have->values, field, [&](int32_t index) { indexKey(field, index); });
            }
            e_.EndObject();
        }
        if (anyIndexed) e_.EndObject();
    }

    void Sections(const PcbObject& o) {
        // The set of lacked defaults the object names, found in the walk.
        const uint32_t set = &o == &board_ || o.WalkNumber() >= lackSetOf_.size() ? 0 : lackSetOf_[o.WalkNumber()];
        if (set) {
            e_.PlainKey("lacks");
            e_.Int(set - 1);
        }
        e_.PlainKey("fields");
        lackNamed_ = set != 0;
        Fields(o.Fields());
        lackNamed_ = false;
        PerIndexSection(o);
        bool anyList = false;
        std::vector<const PcbObject::NamedList*> lists;
        for (const auto& l : o.Lists()) lists.push_back(&l);
        if (lists.size() > 1 || (!lists.empty() && IsLater(lists[0]->field))) {
            std::vector<const PcbObject::NamedList*> later;
            auto split = std::stable_partition(lists.begin(), lists.end(),
                                               [&](const PcbObject::NamedList* l) { return !IsLater(l->field); });
            later.assign(split, lists.end());
            lists.erase(split, lists.end());
            InDocumentOrder(later, [](const PcbObject::NamedList* l) { return l->field; });
            lists.insert(lists.end(), later.begin(), later.end());
        }
        for (const PcbObject::NamedList* lp : lists) {
            const auto& l = *lp;
            if (l.records.empty()) continue;
            if (!anyList) {
                e_.PlainKey("lists");
                e_.BeginObject();
                anyList = true;
            }
            e_.Key(FieldName(l.field));
            e_.BeginArray();
            for (const FieldMap& r : l.records) Fields(r);
            e_.EndArray();
        }
        if (anyList) e_.EndObject();
        if (!o.Segments().empty()) {
            e_.PlainKey("outline");
            e_.BeginArray();
            for (const SegmentRecord& s : o.Segments()) {
                int32_t x, y;
                std::memcpy(&x, &s[1], 4);
                std::memcpy(&y, &s[5], 4);
                e_.BeginArray();
                e_.Int(s[0]);
                e_.Int(x);
                e_.Int(y);
                const std::string rest(reinterpret_cast<const char*>(&s[9]), kSegmentRecordSize - 9);
                if (rest.find_first_not_of('\0') != std::string::npos) e_.Text(Hex(rest));
                e_.EndArray();
            }
            e_.EndArray();
        }
    }

    // The indexed fields with defaults of a kind, in field order: those of
    // its tables and, for pads, the per-layer sizes and shapes. Found once
    // a kind.
    const std::vector<WithDefaults>& IndexDefaultsOf(uint8_t kind) {
        std::vector<WithDefaults>& of = indexDefaults_[kind];
        if (indexDefaultsKnown_[kind]) return of;
        indexDefaultsKnown_[kind] = true;
        for (FieldId f : IndexedFieldsWithDefaults(kind)) of.push_back({f, IndexDefaults(kind, f), false});
        for (FieldId f : SideDefaultFields(kind)) of.push_back({f, nullptr, true});
        std::stable_sort(of.begin(), of.end(), [](const WithDefaults& a, const WithDefaults& b) { return a.field < b.field; });
        // A field named by both keeps its table and its side values.
        for (size_t i = 1; i < of.size();)
            if (of[i].field == of[i - 1].field) {
                if (!of[i - 1].table) of[i - 1].table = of[i].table;
                of[i - 1].side = of[i - 1].side || of[i].side;
                of.erase(of.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        return of;
    }

    // The indexed fields an object has and those its kind has defaults for,
    // merged in field order. An object keeps its indexed fields in field
    // order, each once; one that does not is sorted out here.
    static void FieldsInOrder(const PcbObject::IndexedFieldList& indexed, const std::vector<WithDefaults>& withDefaults,
                              std::vector<IndexedSlot>& out) {
        bool inOrder = true;
        for (size_t i = 1; i < indexed.size() && inOrder; ++i) inOrder = indexed[i - 1].field < indexed[i].field;
        if (inOrder) {
            size_t a = 0, b = 0;
            while (a < indexed.size() || b < withDefaults.size()) {
                if (b == withDefaults.size() || (a < indexed.size() && indexed[a].field < withDefaults[b].field)) {
                    out.push_back({indexed[a].field, &indexed[a], nullptr});
                    ++a;
                } else if (a == indexed.size() || withDefaults[b].field < indexed[a].field) {
                    out.push_back({withDefaults[b].field, nullptr, &withDefaults[b]});
                    ++b;
                } else {
                    out.push_back({indexed[a].field, &indexed[a], &withDefaults[b]});
                    ++a, ++b;
                }
            }
            return;
        }
        for (const WithDefaults& w : withDefaults) out.push_back({w.field, nullptr, &w});
        for (const auto& x : indexed) out.push_back({x.field, nullptr, nullptr});
        std::sort(out.begin(), out.end(), [](const IndexedSlot& x, const IndexedSlot& y) { return x.field < y.field; });
        out.erase(std::unique(out.begin(), out.end(),
                              [](const IndexedSlot& x, const IndexedSlot& y) { return x.field == y.field; }),
                  out.end());
        for (IndexedSlot& slot : out) {
            // The last of a field given twice, as a look-up of its values finds it.
            for (const auto& x : indexed)
                if (x.field == slot.field) slot.have = &x;
            for (const WithDefaults& w : withDefaults)
                if (w.field == slot.field) slot.defaults = &w;
        }
    }

    void Object(const PcbObject& o) {
        e_.BeginObject();
        e_.PlainKey("id");
        e_.Int(Id(&o));
        e_.PlainKey("kind");
        std::string& kind = quotedKinds_[o.Kind()];
        if (kind.empty()) Emitter::Quote(kind, KindName(o.Kind()));
        e_.Raw(kind);
        if (o.IsFootprint()) {
            e_.PlainKey("footprint");
            e_.Bool(true);
        }
        Sections(o);
        if (o.HasChildren()) {
            e_.PlainKey("objects");
            Children(o);
        }
        e_.EndObject();
    }

    void Children(const PcbObject& container) {
        e_.BeginArray(false);
        EachChild(container, [&](const PcbObject& c) { Object(c); });
        e_.EndArray();
    }

    const PcbBoard& board_;
    Emitter e_;
    const FieldId firstLater_;
    std::unordered_map<LackKey, uint32_t, LackKeyHash> lackSets_;
    std::vector<uint32_t> lackSetOf_;  // by walk number: 1 + the number of the object's set, 0 for none
    LackKey lastLack_{-1, 0};
    uint32_t lastLackSet_ = 0;
    bool lackNamed_ = false;  // the record being written is an object's whose lacked defaults its set names
    std::vector<uint32_t> rank_;  // by field id: the place of a later field in the document's order
    uint32_t lastRank_ = 0;
    std::vector<const Value*> later_;
    std::vector<std::pair<int32_t, const Value*>> runs_;
    std::vector<std::pair<int32_t, const Value*>> sides_;
    std::vector<std::pair<int32_t, const Value*>> sideValues_;  // what is written of them
    std::string text_;
    std::array<std::vector<WithDefaults>, 256> indexDefaults_;  // by kind
    std::array<bool, 256> indexDefaultsKnown_{};
    std::vector<IndexedSlot> indexedFields_;  // those of the object being written
    // A field's key as written, quoted and with its colon: most fit in a
    // few words, copied whole.
    struct KeyText {
        static constexpr uint8_t kLonger = 0xFF;  // the size of a key kept in longerFieldKeys_
        std::array<char, 31> text{};
        uint8_t size = 0;  // 0 until made
    };
    std::vector<KeyText> quotedFields_;  // by field id
    std::unordered_map<FieldId, std::string> longerFieldKeys_;
    std::array<std::string, 83> quotedLayers_;  // by legacy layer
    std::string otherLayer_;
    std::vector<FieldForm> forms_;  // by field id
    std::unordered_map<int64_t, std::string> quotedLayerNames_;  // by layer value
    int64_t lastLayerValue_ = 0;
    const std::string* lastLayerName_ = nullptr;
    std::array<std::string, 256> quotedKinds_;  // by kind
    // The side values an object's "perIndex" section depends on, and what
    // the last section written was written for.
    struct SideKey {
        FieldId field;
        int32_t layer;
        const Value* value;
    };
    struct SideValue {
        FieldId field;
        int32_t layer;
        Value value;
    };
    struct PerIndexMemo {
        bool valid = false;
        uint8_t kind = 0;
        const PcbObject::IndexedFieldList* list = nullptr;
        std::vector<SideValue> sides;
        std::string bytes;
    };
    struct FieldText {
        uint64_t bits = 0;
        Value::Type type = Value::Type::None;
        uint8_t size = 0;  // 0: nothing kept
        char text[54];
    };
    std::vector<FieldText> fieldTexts_;  // by field id: the last entry written of the field, after its separator
    std::vector<SideKey> sideKey_;
    PerIndexMemo perIndexMemo_;
    std::deque<std::vector<const PcbObject*>> held_;  // by depth: what the containers being walked hold
    size_t depth_ = 0;
};

// ---------------------------------------------------------------------------
// Loading

class Reader {
public:
    Reader(std::vector<std::string>& notes) : notes_(notes) {}

    std::unique_ptr<PcbBoard> Read(const Json& doc) {
        if (!doc.is_object()) throw EPcbDocumentFormat("The file holds no JSON object");
        const std::string format = doc.value("format", std::string());
        bool library;
        if (format == kBoardFormat)
            library = false;
        else if (format == kLibraryFormat)
            library = true;
        else
            throw EPcbDocumentFormat(format.empty() ? "The file names no format"
                                                    : "The format \"" + format + "\" is not a PCB document");
        const Json* version = Find(doc, "version");
        if (!version || !version->is_number_integer())
            throw EPcbDocumentFormat("The file gives no version");
        if (version->get<int64_t>() > kDocumentVersion || version->get<int64_t>() < 1)
            throw EPcbDocumentFormat("Version " + std::to_string(version->get<int64_t>()) +
                                     " is not one this editor reads (at most " + std::to_string(kDocumentVersion) +
                                     ")");

        version_ = static_cast<int>(version->get<int64_t>());
        std::unique_ptr<PcbBoard> board = PcbStore::Instance().CreateBoard(library);
        board_ = board.get();
        if (const Json* lacking = Find(doc, "lacking"); version_ >= 4 && lacking) ReadLacking(*lacking);
        if (const Json* b = Find(doc, "board"); b && b->is_object()) {
            Remember(*b, board_);
            ReadSections(*b, *board_, "board");
            if (const Json* layers = Find(*b, "layers"); layers && layers->is_array()) {
                for (const Json& l : *layers) ReadLayer(l);
            }
        } else {
            Note("The file has no board record; the board keeps its defaults.");
        }
        if (const Json* objects = Find(doc, "objects"); objects && objects->is_array()) {
            for (const Json& o : *objects) ReadObject(o, *board_, "objects");
        }
        ResolveReferences();
        if (library) {
            const Json* current = Find(doc, "currentFootprint");
            PcbObject* footprint = nullptr;
            if (current && current->is_number_integer()) {
                auto it = byFileId_.find(current->get<int64_t>());
                if (it != byFileId_.end() && it->second->IsFootprint()) footprint = it->second;
            }
            if (!footprint)
                for (const auto& c : board_->Children(kComponent))
                    if (c->IsFootprint()) footprint = c.get();
            board_->SetCurrentFootprint(footprint);
        }
        return board;
    }

private:
    static const Json* Find(const Json& j, const char* key) {
        if (!j.is_object()) return nullptr;
        auto it = j.find(key);
        return it == j.end() ? nullptr : &*it;
    }

    void Note(std::string text) {
        if (notes_.size() < 200) notes_.push_back(std::move(text));
    }

    void Remember(const Json& j, PcbObject* o) {
        const Json* id = Find(j, "id");
        if (!id || !id->is_number_integer()) return;
        if (!byFileId_.emplace(id->get<int64_t>(), o).second)
            Note("Object id " + std::to_string(id->get<int64_t>()) + " is given twice; references go to the first.");
    }

    bool ReadValue(FieldId id, const Json& j, Value& v, const std::string& where) {
        if (j.is_number_integer()) {
            v = Value::Int(j.is_number_unsigned() ? static_cast<int64_t>(j.get<uint64_t>()) : j.get<int64_t>());
            return true;
        }
        if (j.is_number_float()) {
            v = Value::Real(j.get<double>());
            return true;
        }
        if (j.is_string()) {
            const std::string s = j.get<std::string>();
            if (FieldFormOf(id) == FieldForm::Layer) {
                int64_t layer = 0;
                if (LayerFromIdName(s, layer)) {
                    v = Value::Int(layer);
                    return true;
                }
                Note(where + ": \"" + s + "\" names no layer; the value is left out.");
                return false;
            }
            v = Value::Text(Utf8ToAnsi(s));
            return true;
        }
        if (j.is_object()) {
            if (const Json* r = Find(j, "ref"); r && r->is_number_integer()) {
                // A file id for now; made a store id once every object is read.
                v = Value::Ref(static_cast<ObjectId>(std::max<int64_t>(0, r->get<int64_t>())));
                return true;
            }
            if (const Json* b = Find(j, "bytes"); b && b->is_string()) {
                std::string bytes;
                if (FromHex(b->get<std::string>(), bytes)) {
                    v = Value::Blob(bytes);
                    return true;
                }
            }
            if (const Json* r = Find(j, "real"); r && r->is_string()) {
                const std::string s = r->get<std::string>();
                v = Value::Real(s == "NaN" ? std::nan("") : s == "-Infinity" ? -INFINITY : INFINITY);
                return true;
            }
        }
        Note(where + ": a value the editor cannot read is left out.");
        return false;
    }

    void ReadFields(const Json& j, FieldMap& map, const std::string& where) {
        if (!j.is_object()) {
            Note(where + ": the fields are no JSON object and are left out.");
            return;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            const FieldId id = Named(it.key());
            if (id == kNoField) continue;
            if (version_ >= 2 && it.value().is_null()) {
                map.Erase(id);  // a default the record does not hold
                continue;
            }
            Value v;
            if (ReadValue(id, it.value(), v, where + "." + it.key())) map.Set(id, std::move(v));
        }
    }

    // The sets of defaults objects do not hold, by number.
    void ReadLacking(const Json& j) {
        if (!j.is_array()) {
            Note("The sets of defaults objects lack are no list; objects that name one hold every default.");
            return;
        }
        for (const Json& set : j) {
            lacking_.emplace_back();
            if (!set.is_array()) {
                Note("Set " + std::to_string(lacking_.size() - 1) + " of lacked defaults is no list of names; left empty.");
                continue;
            }
            for (const Json& name : set)
                if (name.is_string())
                    if (const FieldId id = Named(name.get<std::string>()); id != kNoField) lacking_.back().push_back(id);
        }
    }

    void ReadSections(const Json& j, PcbObject& o, const std::string& where) {
        if (const Json* lacks = Find(j, "lacks"); version_ >= 4 && lacks) {
            if (lacks->is_number_unsigned() && lacks->get<uint64_t>() < lacking_.size()) {
                for (const FieldId id : lacking_[static_cast<size_t>(lacks->get<uint64_t>())]) o.Fields().Erase(id);
            } else {
                Note(where + ": \"lacks\" names no set of defaults; the object holds every default.");
            }
        }
        if (const Json* f = Find(j, "fields")) ReadFields(*f, o.Fields(), where);
        if (version_ >= 2) {
            // A pad's top and bottom layer sizes and shapes default to its sides'.
            std::vector<std::pair<int32_t, const Value*>> sides;
            for (FieldId field : SideDefaultFields(o.Kind())) {
                SideDefaults(o, field, sides);
                for (const auto& [index, v] : sides) o.SetIndexed(field, index, Value(*v));
            }
        }
        if (const Json* per = Find(j, "perIndex"); per && per->is_object()) {
            for (auto it = per->begin(); it != per->end(); ++it) {
                const FieldId id = Named(it.key());
                if (id == kNoField) continue;
                if (version_ >= 2 && it.value().is_null()) {
                    EraseIndexed(o, id, nullptr);
                    continue;
                }
                if (!it.value().is_object()) continue;
                const bool byLayer = FieldFormOf(id) == FieldForm::LayerIndex;
                for (auto e = it.value().begin(); e != it.value().end(); ++e) {
                    int32_t index = 0;
                    if (const size_t dots = e.key().find(".."); version_ >= 3 && byLayer && dots != std::string::npos) {
                        // A run of layers that share one value.
                        int32_t first = 0, last = 0;
                        Value v;
                        if (!IndexFromKey(e.key().substr(0, dots), true, first) ||
                            !IndexFromKey(e.key().substr(dots + 2), true, last) || first > last ||
                            int64_t{last} - first > 82) {
                            Note(where + "." + it.key() + ": \"" + e.key() + "\" is no run of layers; left out.");
                            continue;
                        }
                        if (!ReadValue(id, e.value(), v, where + "." + it.key())) continue;
                        for (int32_t l = first; l <= last; ++l) o.SetIndexed(id, l, Value(v));
                        continue;
                    }
                    if (!IndexFromKey(e.key(), byLayer, index)) {
                        Note(where + "." + it.key() + ": \"" + e.key() + "\" is no index; left out.");
                        continue;
                    }
                    if (version_ >= 2 && e.value().is_null()) {
                        EraseIndexed(o, id, &index);
                        continue;
                    }
                    Value v;
                    if (ReadValue(id, e.value(), v, where + "." + it.key())) o.SetIndexed(id, index, std::move(v));
                }
            }
        }
        if (const Json* lists = Find(j, "lists"); lists && lists->is_object()) {
            for (auto it = lists->begin(); it != lists->end(); ++it) {
                const FieldId id = Named(it.key());
                if (id == kNoField || !it.value().is_array()) continue;
                std::vector<FieldMap>& records = o.List(id);
                for (const Json& r : it.value()) {
                    FieldMap record;
                    ReadFields(r, record, where + "." + it.key());
                    records.push_back(std::move(record));
                }
            }
        }
        if (const Json* outline = Find(j, "outline"); outline && outline->is_array()) {
            std::vector<SegmentRecord>& segments = o.Segments();
            segments.clear();
            for (const Json& r : *outline) {
                if (segments.size() > static_cast<size_t>(kMaxOutlineVertices)) {
                    Note(where + ": the outline has more than " + std::to_string(kMaxOutlineVertices + 1) +
                         " records; the rest is left out.");
                    break;
                }
                if (!r.is_array() || r.size() < 3 || !r[0].is_number_integer() || !r[1].is_number_integer() ||
                    !r[2].is_number_integer()) {
                    Note(where + ": an outline record is not [kind, x, y]; left out.");
                    continue;
                }
                SegmentRecord s{};
                s[0] = static_cast<uint8_t>(r[0].get<int64_t>());
                const int32_t x = static_cast<int32_t>(r[1].get<int64_t>());
                const int32_t y = static_cast<int32_t>(r[2].get<int64_t>());
                std::memcpy(&s[1], &x, 4);
                std::memcpy(&s[5], &y, 4);
                if (r.size() > 3 && r[3].is_string()) {
                    std::string rest;
                    if (FromHex(r[3].get<std::string>(), rest))
                        std::memcpy(&s[9], rest.data(), std::min(rest.size(), kSegmentRecordSize - 9));
                }
                segments.push_back(s);
            }
        }
    }

    // The field of a name, noted in the board's order of later fields.
    FieldId Named(const std::string& name) {
        const FieldId id = InternField(name);
        if (id != kNoField && id >= FirstLaterField()) {
            if (seen_.size() <= id) seen_.resize(static_cast<size_t>(id) + 1, false);
            if (!seen_[id]) {
                seen_[id] = true;
                board_->DocumentFieldOrder().push_back(id);
            }
        }
        return id;
    }

    // Forgets an index of an indexed field, or the whole field.
    static void EraseIndexed(PcbObject& o, FieldId id, const int32_t* index) {
        auto& fields = o.MutableIndexedFields();
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            if (it->field != id) continue;
            if (index)
                it->values.Erase(*index);
            else
                fields.erase(it);
            return;
        }
    }

    // From version 2 on, what a file leaves out of an object's record is
    // its kind's default.
    void HoldDefaults(PcbObject& o) {
        if (version_ < 2) return;
        o.Fields().HoldAllDefaults();
        for (FieldId f : IndexedFieldsWithDefaults(o.Kind()))
            if (const DefaultTable* t = IndexDefaults(o.Kind(), f))
                for (const Value& v : t->entries) o.SetIndexed(f, v.Key(), Value(v));
    }

    void ReadLayer(const Json& l) {
        const Json* name = Find(l, "layer");
        int32_t n = 0;
        if (!name || !name->is_string() || !IndexFromKey(name->get<std::string>(), true, n) || !board_->Layer(n)) {
            Note("A layer record names no legacy layer; left out.");
            return;
        }
        // What the file does not say keeps the new board's value.
        if (const Json* f = Find(l, "fields")) ReadFields(*f, *board_->Layer(n), "layer " + name->get<std::string>());
    }

    void ReadObject(const Json& j, PcbObject& container, const std::string& where) {
        if (!j.is_object()) {
            Note(where + ": an entry is no object; left out.");
            return;
        }
        const std::string kindName = j.value("kind", std::string());
        const ObjectKind kind = KindFromName(kindName);
        if (kind == kNoObject || kind == kBoard) {
            Note(where + ": \"" + kindName + "\" is no kind of object; left out.");
            return;
        }
        PcbStore& store = PcbStore::Instance();
        PcbObject* o = nullptr;
        if (kind == kBoardOutline && &container == board_ && board_->Outline() && !outlineTaken_) {
            o = board_->Outline();  // the board's own outline takes the saved one's values
            outlineTaken_ = true;
        } else {
            o = store.CreateObject(kind);
            if (!o) return;
            const bool footprint = j.value("footprint", false) && kind == kComponent;
            // Footprints belong to the library board itself, whatever is current.
            if (footprint && board_->IsLibrary()) {
                o->SetFootprint(true);
                board_->SetCurrentFootprint(nullptr);
            } else if (board_->IsLibrary() && &container == board_ && kind != kNet && kind != kRule &&
                       kind != kObjectClass && kind != kBoardOutline) {
                // A primitive of a library lives in a footprint; give it the last one.
                PcbObject* last = board_->Children(kComponent).empty() ? nullptr
                                                                       : board_->Children(kComponent).back().get();
                board_->SetCurrentFootprint(last);
            }
            if (!store.AddToContainer(&container, o)) {
                Note(where + ": a " + kindName + " cannot be held there; left out.");
                store.DestroyObject(o);
                return;
            }
        }
        Remember(j, o);
        const std::string here = where + "." + kindName;
        HoldDefaults(*o);
        ReadSections(j, *o, here);
        if (const Json* children = Find(j, "objects"); children && children->is_array()) {
            for (const Json& c : *children) ReadObject(c, *o, here);
        }
    }

    // References were read as file ids; now that every object exists they
    // become the objects' own.
    void Resolve(Value& v) {
        if (v.type() != Value::Type::Ref || v.AsRef() == 0) return;
        const int64_t fileId = static_cast<int64_t>(v.AsRef());
        auto it = byFileId_.find(fileId);
        if (it == byFileId_.end()) {
            Note("A reference to object " + std::to_string(fileId) + " names no object; it is left empty.");
            v = Value::Ref(0);
        } else {
            v = Value::Ref(it->second->Id());
        }
    }
    // Defaults hold no reference but none, so a record's own values are all.
    void Resolve(SparseValues& map) {
        for (Value& v : map.MutableOwn()) Resolve(v);
    }
    void ResolveIn(PcbObject& o) {
        Resolve(o.Fields());
        for (auto& f : o.MutableIndexedFields()) Resolve(f.values);
        for (auto& l : o.MutableLists())
            for (FieldMap& r : l.records) Resolve(r);
    }
    void ResolveReferences() {
        ResolveIn(*board_);
        for (int n = 1; n <= 82; ++n) Resolve(*board_->Layer(n));
        PcbStore::ForEach(*board_, [&](PcbObject& o) { ResolveIn(o); });
    }

    std::vector<std::string>& notes_;
    PcbBoard* board_ = nullptr;
    bool outlineTaken_ = false;
    int version_ = 1;
    std::vector<bool> seen_;
    std::vector<std::vector<FieldId>> lacking_;
    std::unordered_map<int64_t, PcbObject*> byFileId_;
};

}  // namespace

void SaveBoard(const PcbBoard& board, std::ostream& out) {
    Writer w(board, out);
    w.Document();
    out << '\n';
}

std::string SaveBoardText(const PcbBoard& board) {
    std::ostringstream out;
    SaveBoard(board, out);
    return out.str();
}

std::unique_ptr<PcbBoard> LoadBoardText(const std::string& text, std::vector<std::string>& notes) {
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const std::exception& e) {
        throw EPcbDocumentFormat(std::string("The file is not JSON: ") + e.what());
    }
    Reader r(notes);
    return r.Read(doc);
}

}  // namespace qelpcb
