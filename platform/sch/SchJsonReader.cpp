/*
 * Reads JSON text into a flat table of nodes plus one string that holds the decoded keys and
 * texts, and gives access to them through JsonValue. Parse runs a recursive-descent Parser that
 * fills both; text that breaks the grammar ends in a JsonFault naming line and column. A container
 * node stores where its entries start in the table and how many there are; a text node stores an
 * offset and a length into the string. A JsonValue is just the tree and a node index, so it and
 * the views it returns depend on the tree staying alive and not being parsed again.
 */
#include "SchJsonReader.h"

#include <charconv>
#include <cstring>

#include "WinStrings.h"

namespace sch {
namespace {

// Containers deeper than this are read through and kept as null: no document
// nests objects this deep (the loader stops at 64), and the parser's own
// nesting stays small.
constexpr size_t kMaxNesting = 512;

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// Each reading method starts with p_ on the first byte of its item and leaves it just behind the
// last one. Errors leave through Fail, so no method returns a failure to its caller.
class JsonTree::Parser {
public:
    Parser(JsonTree& tree, std::string_view text) : tree_(tree), s_(text) {}

    void Run() {
        // A UTF-8 byte order mark is stepped over. Fail still counts its three bytes, so the first
        // column after it is 4.
        if (s_.size() >= 3 && std::memcmp(s_.data(), "\xEF\xBB\xBF", 3) == 0) p_ = 3;
        tree_.nodes_.clear();
        tree_.texts_.clear();
        // Both reserves are estimates that save regrowth, not limits: 1200 bytes of input reserve
        // 600 bytes of text and 101 nodes.
        tree_.texts_.reserve(s_.size() / 2);
        tree_.nodes_.reserve(s_.size() / 12 + 1);
        // Taking index 0 before anything is read keeps the root there, although its entries are
        // appended first. The root is read into a local because appending can move the table.
        tree_.nodes_.emplace_back();  // the root's place
        SkipBlanks();
        JsonNode root;
        Value(root, 0);
        SkipBlanks();
        if (p_ != s_.size()) Fail("more after the value");
        tree_.nodes_[0] = root;
    }

private:
    [[noreturn]] void Fail(const char* what) const {
        // The place is worked out here by scanning from the start, which spares the normal path
        // from counting lines. Columns count bytes, not characters.
        size_t line = 1, column = 1;
        for (size_t i = 0; i < p_ && i < s_.size(); ++i) {
            if (s_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw JsonFault("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what);
    }

    void SkipBlanks() {
        while (p_ < s_.size() && Blank(s_[p_])) ++p_;
    }
    bool AtEnd() const { return p_ >= s_.size(); }
    // The zero at the end matches no character the grammar expects, so callers can compare without
    // a bounds check; AtEnd tells the end from a real zero byte.
    char Peek() const { return p_ < s_.size() ? s_[p_] : '\0'; }

    void Value(JsonNode& out, size_t depth) {
        if (AtEnd()) Fail("the text ends where a value should be");
        const char c = s_[p_];
        switch (c) {
            case '{':
            case '[':
                // The root has depth 0, so containers at depth 512 become null. Plain values at
                // that depth are still kept.
                if (depth >= kMaxNesting) {
                    SkipContainer();
                    out.type = JsonType::Null;
                    return;
                }
                if (c == '{') Object(out, depth);
                else Array(out, depth);
                return;
            case '"':
                out.type = JsonType::Text;
                String(out.at, out.count);
                return;
            case 't':
                Literal("true");
                out.type = JsonType::True;
                return;
            case 'f':
                Literal("false");
                out.type = JsonType::False;
                return;
            case 'n':
                Literal("null");
                out.type = JsonType::Null;
                return;
            default:
                if (c == '-' || (c >= '0' && c <= '9')) {
                    Number(out);
                    return;
                }
                Fail("no JSON value starts here");
        }
    }

    void Literal(const char* word) {
        const size_t n = std::strlen(word);
        // The comparison stops at the end of the text, so a cut-off "tru" fails here. What follows
        // the word is left to the caller: "truex" fails where a comma, a closing bracket or the
        // end is expected.
        if (s_.compare(p_, n, word) != 0) Fail("no JSON value starts here");
        p_ += n;
    }

    // The entries of a container go to the end of the table together, after
    // those of the containers inside them.
    void Array(JsonNode& out, size_t depth) {
        ++p_;
        // stack_ is shared by all open containers. This one's entries start at mark; those of
        // nested containers lie above and are gone again once they close.
        const size_t mark = stack_.size();
        SkipBlanks();
        if (Peek() == ']') {
            ++p_;
        } else {
            for (;;) {
                stack_.emplace_back();
                JsonNode entry;
                Value(entry, depth + 1);
                // The entry is read into a local because nested containers can grow stack_ and
                // move its elements. After Value returns, the place reserved above is on top
                // again, since Close cuts the stack back.
                stack_[stack_.size() - 1] = entry;
                SkipBlanks();
                if (Peek() == ',') {
                    ++p_;
                    SkipBlanks();
                    // The next turn demands a value, so "[1,]" fails at the bracket.
                    continue;
                }
                if (Peek() == ']') {
                    ++p_;
                    break;
                }
                Fail(AtEnd() ? "the text ends inside a list" : "expected , or ] in a list");
            }
        }
        Close(out, JsonType::Array, mark);
    }

    void Object(JsonNode& out, size_t depth) {
        ++p_;
        const size_t mark = stack_.size();
        SkipBlanks();
        if (Peek() == '}') {
            ++p_;
        } else {
            for (;;) {
                // This is also reached after a comma, so a trailing comma before the closing brace
                // fails here.
                if (Peek() != '"') Fail(AtEnd() ? "the text ends inside an object" : "expected a key in quotes");
                uint32_t keyAt = 0;
                uint32_t keyLength = 0;
                String(keyAt, keyLength);
                SkipBlanks();
                if (Peek() != ':') Fail("expected : after a key");
                ++p_;
                SkipBlanks();
                stack_.emplace_back();
                JsonNode entry;
                Value(entry, depth + 1);
                // The key is stored on the entry's own node, beside its value. Repeated keys are
                // all kept as entries; Find settles which one counts.
                entry.keyAt = keyAt;
                entry.keyLength = keyLength;
                stack_[stack_.size() - 1] = entry;
                SkipBlanks();
                if (Peek() == ',') {
                    ++p_;
                    SkipBlanks();
                    continue;
                }
                if (Peek() == '}') {
                    ++p_;
                    break;
                }
                Fail(AtEnd() ? "the text ends inside an object" : "expected , or } in an object");
            }
        }
        Close(out, JsonType::Object, mark);
    }

    // Moves the entries above mark to the end of the table as one block and points out at it. For
    // [1,[2,3]] the inner 2 and 3 go to indexes 1 and 2, then the outer two entries to 3 and 4,
    // and the root gets at 3 and count 2.
    void Close(JsonNode& out, JsonType type, size_t mark) {
        std::vector<JsonNode>& nodes = tree_.nodes_;
        // Indexes and counts are 32 bits wide, so the table must not outgrow them; the check comes
        // before the casts.
        if (nodes.size() >= UINT32_MAX - (stack_.size() - mark)) Fail("too many values");
        out.type = type;
        out.count = static_cast<uint32_t>(stack_.size() - mark);
        out.at = static_cast<uint32_t>(nodes.size());
        for (size_t i = mark; i < stack_.size(); ++i) nodes.push_back(stack_[i]);
        // Dropping this container's entries leaves the parent's reserved place on top, where Array
        // and Object write it.
        stack_.resize(mark);
    }

    // A container too deep to keep, read through with a list of what is open.
    void SkipContainer() {
        // One character for each open container takes the place of a recursive call, so deep
        // nesting costs a byte a level and no call stack. The grammar is still checked.
        std::string open;
        for (;;) {
            SkipBlanks();
            if (AtEnd()) Fail("the text ends inside a list or object");
            const char c = s_[p_];
            if (c == '{' || c == '[') {
                open += c;
                ++p_;
                SkipBlanks();
                // An empty container is a finished value and goes on to the loop below. Otherwise
                // its first value is read next, after the first key if it is an object.
                if (Peek() == (c == '{' ? '}' : ']')) {
                    ++p_;
                    open.pop_back();
                } else {
                    if (c == '{') Key();
                    continue;
                }
            } else {
                // A plain value: read, and its text (if any) dropped again.
                const size_t texts = tree_.texts_.size();
                JsonNode ignored;
                // No bracket stands here, so Value reads a plain value and does not come back to
                // SkipContainer.
                Value(ignored, kMaxNesting);
                tree_.texts_.resize(texts);
            }
            // After a value: the next entry, or the end of one or more containers.
            for (;;) {
                // Nothing open means the container this call began with has just closed. Until
                // then one pass may close several, as in "]]".
                if (open.empty()) return;
                SkipBlanks();
                const char close = open.back() == '{' ? '}' : ']';
                if (Peek() == close) {
                    ++p_;
                    open.pop_back();
                    continue;
                }
                if (Peek() != ',') Fail("expected , or the end of a list or object");
                ++p_;
                SkipBlanks();
                if (open.back() == '{') Key();
                break;
            }
        }
    }

    void Key() {
        if (Peek() != '"') Fail("expected a key in quotes");
        uint32_t at = 0;
        uint32_t length = 0;
        String(at, length);
        // String has appended the key to the shared texts; cutting back to its start leaves no
        // trace of it.
        tree_.texts_.resize(at);
        SkipBlanks();
        if (Peek() != ':') Fail("expected : after a key");
        ++p_;
    }

    // The grammar is checked by hand first, and from_chars then converts exactly the span that was
    // accepted.
    void Number(JsonNode& out) {
        const size_t start = p_;
        if (Peek() == '-') ++p_;
        // A leading zero stands alone: "012" is read as 0, and the caller then fails at the 1.
        if (Peek() == '0') {
            ++p_;
        } else if (Peek() >= '1' && Peek() <= '9') {
            while (Peek() >= '0' && Peek() <= '9') ++p_;
        } else {
            Fail("a number without digits");
        }
        bool integer = true;
        if (Peek() == '.') {
            integer = false;
            ++p_;
            if (!(Peek() >= '0' && Peek() <= '9')) Fail("a number without digits after its point");
            while (Peek() >= '0' && Peek() <= '9') ++p_;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            integer = false;
            ++p_;
            if (Peek() == '+' || Peek() == '-') ++p_;
            if (!(Peek() >= '0' && Peek() <= '9')) Fail("a number without digits in its exponent");
            while (Peek() >= '0' && Peek() <= '9') ++p_;
        }
        const char* first = s_.data() + start;
        const char* last = s_.data() + p_;
        if (integer) {
            int64_t i = 0;
            const auto r = std::from_chars(first, last, i);
            // An integer that does not fit 64 bits, such as 9223372036854775808, fails this test
            // and is read as a real below.
            if (r.ec == std::errc() && r.ptr == last) {
                out.type = JsonType::Integer;
                out.integer = i;
                return;
            }
        }
        // Reals, and integers beyond 64 bits (as the library the host writes with takes them).
        double d = 0;
        const auto r = std::from_chars(first, last, d);
        if (r.ptr != last) Fail("a number out of range");
        out.type = JsonType::Real;
        out.real = d;
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    uint32_t Hex4() {
        // p_ moves on after all four digits have been accepted, so an error is reported at the
        // first digit.
        if (p_ + 4 > s_.size()) Fail("a \\u escape with less than four hex digits");
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const int h = Hex(s_[p_ + static_cast<size_t>(k)]);
            if (h < 0) Fail("a \\u escape with less than four hex digits");
            v = v * 16 + static_cast<uint32_t>(h);
        }
        p_ += 4;
        return v;
    }

    void PutCodePoint(uint32_t c) {
        std::u16string unit;
        // Code points from 0x10000 up need two UTF-16 units: 0x1F600 leaves 0xF600 after the
        // subtraction, which gives 0xD83D and 0xDE00.
        if (c < 0x10000) {
            unit += static_cast<char16_t>(c);
        } else {
            unit += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            unit += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        tree_.texts_ += WideToUtf8(unit);
    }

    // A text in quotes, decoded to the end of the texts.
    void String(uint32_t& at, uint32_t& length) {
        ++p_;
        std::string& t = tree_.texts_;
        if (t.size() >= UINT32_MAX) Fail("4 GB of texts or more");
        // An offset is kept, not a pointer, because the string may move as it grows.
        at = static_cast<uint32_t>(t.size());
        for (;;) {
            // A run that goes in as it stands.
            size_t run = p_;
            while (run < s_.size()) {
                const auto b = static_cast<unsigned char>(s_[run]);
                // Bytes that need decoding or checking end the run: the closing quote, a
                // backslash, control characters and anything beyond ASCII. The run may be empty.
                if (b == '"' || b == '\\' || b < 0x20 || b >= 0x80) break;
                ++run;
            }
            t.append(s_.data() + p_, run - p_);
            p_ = run;
            if (AtEnd()) Fail("the text ends inside a text");
            const auto c = static_cast<unsigned char>(s_[p_]);
            if (c == '"') {
                ++p_;
                break;
            }
            if (c < 0x20) Fail("a control character inside a text");
            if (c >= 0x80) {
                Utf8Sequence();
                continue;
            }
            // An escape.
            ++p_;
            if (AtEnd()) Fail("the text ends inside a text");
            const char e = s_[p_++];
            switch (e) {
                case '"': t += '"'; break;
                case '\\': t += '\\'; break;
                case '/': t += '/'; break;
                case 'b': t += '\b'; break;
                case 'f': t += '\f'; break;
                case 'n': t += '\n'; break;
                case 'r': t += '\r'; break;
                case 't': t += '\t'; break;
                case 'u': {
                    uint32_t cp = Hex4();
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (p_ + 2 > s_.size() || s_[p_] != '\\' || s_[p_ + 1] != 'u')
                            Fail("a high surrogate without its low surrogate");
                        p_ += 2;
                        const uint32_t low = Hex4();
                        if (low < 0xDC00 || low > 0xDFFF) Fail("a high surrogate without its low surrogate");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        Fail("a low surrogate without its high surrogate");
                    }
                    PutCodePoint(cp);
                    break;
                }
                default:
                    // Steps back onto the unknown character so that the error points at it.
                    --p_;
                    Fail("an escape JSON does not know");
            }
        }
        const size_t n = t.size() - at;
        if (t.size() >= UINT32_MAX) Fail("4 GB of texts or more");
        length = static_cast<uint32_t>(n);
    }

    // One well-formed UTF-8 character, as it stands.
    void Utf8Sequence() {
        const auto lead = static_cast<unsigned char>(s_[p_]);
        unsigned char low = 0x80, high = 0xBF;
        int n = 0;
        // The lead byte gives the length. Stray continuation bytes, C0, C1 and F5 upwards match no
        // case and leave n at 0, which fails below.
        if (lead >= 0xC2 && lead <= 0xDF) n = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) n = 3;
        else if (lead >= 0xF0 && lead <= 0xF4) n = 4;
        // These four leads narrow the second byte: E0 and F0 shut out overlong forms, ED the
        // surrogates, F4 code points above 10FFFF.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
        if (n == 0 || p_ + static_cast<size_t>(n) > s_.size()) Fail("bytes inside a text that are no UTF-8");
        for (int k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(s_[p_ + static_cast<size_t>(k)]);
            // The narrowed range holds for the second byte; later ones may be anything from 80 to
            // BF.
            const unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
            if (b < lo || b > hi) Fail("bytes inside a text that are no UTF-8");
        }
        tree_.texts_.append(s_.data() + p_, static_cast<size_t>(n));
        p_ += static_cast<size_t>(n);
    }

    JsonTree& tree_;
    // The input is needed during Run alone, since keys and texts are copied into the tree.
    std::string_view s_;
    size_t p_ = 0;
    std::vector<JsonNode> stack_;  // entries of the containers being read
};

void JsonTree::Parse(std::string_view text) { Parser(*this, text).Run(); }

// ---------------------------------------------------------------------------
// Values

const JsonNode& JsonValue::Node() const { return tree_->nodes_[at_]; }

// A value without a tree stands for something not found. It answers false to every type question,
// IsNull included, so a missing entry can be told from a written null.
bool JsonValue::IsNull() const { return tree_ && Node().type == JsonType::Null; }
bool JsonValue::IsBool() const {
    return tree_ && (Node().type == JsonType::True || Node().type == JsonType::False);
}
bool JsonValue::IsNumber() const {
    return tree_ && (Node().type == JsonType::Integer || Node().type == JsonType::Real);
}
bool JsonValue::IsInteger() const { return tree_ && Node().type == JsonType::Integer; }
bool JsonValue::IsText() const { return tree_ && Node().type == JsonType::Text; }
bool JsonValue::IsArray() const { return tree_ && Node().type == JsonType::Array; }
bool JsonValue::IsObject() const { return tree_ && Node().type == JsonType::Object; }

// Nothing is converted: the number 1 and the text "true" give false.
bool JsonValue::Bool() const { return tree_ && Node().type == JsonType::True; }
int64_t JsonValue::Integer() const {
    if (!tree_) return 0;
    const JsonNode& n = Node();
    return n.type == JsonType::Integer ? n.integer : n.type == JsonType::Real ? static_cast<int64_t>(n.real) : 0;
}
double JsonValue::Number() const {
    if (!tree_) return 0;
    const JsonNode& n = Node();
    // Integers are widened, and those beyond 2^53 may be rounded. Anything that is no number gives
    // 0.
    return n.type == JsonType::Real ? n.real : n.type == JsonType::Integer ? static_cast<double>(n.integer) : 0;
}
std::string_view JsonValue::Text() const {
    if (!IsText()) return {};
    const JsonNode& n = Node();
    // The view points into the tree's texts and is not a copy.
    return std::string_view(tree_->texts_).substr(n.at, n.count);
}

size_t JsonValue::Size() const { return IsArray() || IsObject() ? Node().count : 0; }

JsonValue JsonValue::At(size_t i) const {
    // Covers plain values and missing ones too, because their Size is 0. Lookups can thus be
    // chained without a check at each step.
    if (i >= Size()) return {};
    // Entries lie side by side in the table, so the index is simply added to the start.
    return JsonValue(tree_, static_cast<uint32_t>(Node().at + i));
}

std::string_view JsonValue::KeyAt(size_t i) const {
    // Entries of a list have no key, so a list gives an empty view here.
    if (!IsObject() || i >= Size()) return {};
    const JsonNode& entry = tree_->nodes_[Node().at + i];
    return std::string_view(tree_->texts_).substr(entry.keyAt, entry.keyLength);
}

JsonValue JsonValue::Find(std::string_view key) const {
    if (!IsObject()) return {};
    // Searching from the back lets the last of several equal keys win: {"a":1,"a":2} gives 2 for
    // "a". Keys are compared after their escapes are decoded, and each call scans the entries in
    // turn.
    for (size_t i = Size(); i-- > 0;)
        if (KeyAt(i) == key) return At(i);
    return {};
}

// A short form for showing a value, not for writing JSON back: containers appear as brackets
// without their entries.
std::string JsonValue::Dump() const {
    if (!tree_) return "(none)";
    const JsonNode& n = Node();
    switch (n.type) {
        case JsonType::Null: return "null";
        case JsonType::False: return "false";
        case JsonType::True: return "true";
        case JsonType::Integer: return std::to_string(n.integer);
        case JsonType::Real: {
            char digits[64];
            // to_chars without a precision writes the fewest digits that read back to the same
            // double, so 0.1 stays 0.1, and that fits well within 64 characters.
            const auto r = std::to_chars(digits, digits + sizeof digits, n.real);
            return std::string(digits, r.ptr);
        }
        case JsonType::Text: {
            std::string out = "\"";
            const std::string_view t = Text();
            // At most 60 bytes of the text are shown, control characters as question marks; a
            // longer text gets dots at its end.
            for (const char c : t.substr(0, 60)) {
                if (c == '"' || c == '\\') out += '\\';
                out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
            }
            if (t.size() > 60) out += "...";
            return out + "\"";
        }
        case JsonType::Array: return n.count ? "[...]" : "[]";
        case JsonType::Object: return n.count ? "{...}" : "{}";
    }
    return "null";
}

}  // namespace sch
