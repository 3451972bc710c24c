// Text routines of the runtime: trimming, case, comparison, searching, quoting.
#include <algorithm>
#include <array>

#include "SysUtils.h"

namespace {

// Plain char may be signed, so a byte such as 0xE9 could come out negative; the cast keeps it in
// 0..255 for table indexes and ordering.
inline unsigned char U(char c) { return static_cast<unsigned char>(c); }

// Windows-1252 case pairs beyond ASCII.
unsigned char AnsiUpper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    // 0xF7 lies in the range but is a sign, not a letter; without the exception it would turn into
    // 0xD7. 0xDF is below the range and stays as it is.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    switch (c) {
        case 0x9A: return 0x8A;  // s caron
        case 0x9C: return 0x8C;  // oe
        case 0x9E: return 0x8E;  // z caron
        case 0xFF: return 0x9F;  // y diaeresis
        default: return c;
    }
}

// Exact inverse of the pairs in AnsiUpper. BuildSortKeys also uses it to tell capitals: a byte is
// one if this function changes it.
unsigned char AnsiLower(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    switch (c) {
        case 0x8A: return 0x9A;
        case 0x8C: return 0x9C;
        case 0x8E: return 0x9E;
        case 0x9F: return 0xFF;
        default: return c;
    }
}

// --- The locale's word order --------------------------------------------
//
// Each byte has up to two primary weights (letters that stand for two, like
// "ae" or "ss", have two), a diacritic weight, a case weight and a flag for
// the characters that count only when everything else is equal (hyphens and
// apostrophes).

struct SortKey {
    uint16_t primary[2] = {0, 0};
    uint8_t count = 0;      // primary weights used
    uint8_t diacritic = 0;  // 0 for the plain letter
    uint8_t upper = 0;      // 1 for a capital
    bool late = false;      // hyphen, apostrophe: compared last
};

// The three ranges must not overlap: the running symbol weights stay below 0x300 and the digit
// group ends at 0x32A, so symbols sort before digits and digits before letters.
constexpr uint16_t kSymbolBase = 0x100;
constexpr uint16_t kDigitBase = 0x300;
constexpr uint16_t kLetterBase = 0x400;

std::array<SortKey, 256> BuildSortKeys() {
    std::array<SortKey, 256> keys{};
    auto symbol = [&](unsigned char c, uint16_t w) {
        keys[c].primary[0] = w;
        keys[c].count = 1;
    };
    // Control characters first, then blanks, then punctuation and symbols in
    // the locale's order.
    uint16_t w = kSymbolBase;
    // Tab to carriage return (9..13) are left out here and get their weights after 0x7F, which
    // puts them directly before the space.
    for (int c = 1; c < 32; ++c)
        if (c < 9 || c > 13) symbol(static_cast<unsigned char>(c), w++);
    symbol(0x7F, w++);
    for (int c = 9; c <= 13; ++c) symbol(static_cast<unsigned char>(c), w++);
    const unsigned char symbols[] = {
        ' ',  0xA0, '!',  '"',  '#',  '$',  '%',  '&',  '(',  ')',  '*',  ',',  '.',  '/',  ':',  ';',
        '?',  '@',  '[',  '\\', ']',  '^',  '_',  '`',  '{',  '|',  '}',  '~',  0xA1, 0xA6, 0xA8, 0xAF,
        0xB4, 0xB8, 0xBF, 0x88, 0x98, 0x91, 0x92, 0x82, 0x93, 0x94, 0x84, 0x8B, 0x9B, 0x95, 0x86, 0x87,
        0x85, 0x89, 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0x80, '+',  0xB1, 0xAB,
        0xBB, '<',  '=',  '>',  0xD7, 0xF7, 0xA7, 0xA9, 0xAC, 0xAE, 0xB0, 0xB5, 0xB6, 0xB7};
    for (unsigned char c : symbols) symbol(c, w++);
    // Digits, with the superscripts and fractions beside them.
    for (int d = 0; d <= 9; ++d) symbol(static_cast<unsigned char>('0' + d), static_cast<uint16_t>(kDigitBase + d * 4));
    // Digits are four apart to leave room for these: 1 weighs 0x304, its superscript 0x305 and 2
    // weighs 0x308, so the superscript sorts between them.
    symbol(0xB9, kDigitBase + 1 * 4 + 1);
    symbol(0xB2, kDigitBase + 2 * 4 + 1);
    symbol(0xB3, kDigitBase + 3 * 4 + 1);
    // Offsets 40 to 42 lie above that of digit 9, which is 36, so the fractions follow all the
    // digits.
    symbol(0xBC, kDigitBase + 40);
    symbol(0xBD, kDigitBase + 41);
    symbol(0xBE, kDigitBase + 42);
    // Letters: the base letter's weight, the accent as the diacritic.
    auto letter = [&](unsigned char c, const char* base, uint8_t diacritic) {
        SortKey& k = keys[c];
        k.count = 0;
        // A base of two letters fills both weights, so 0xC6 gets those of "a" and "e" (0x400 and
        // 0x410) and ties with the two written separately at the primary level.
        for (const char* p = base; *p && k.count < 2; ++p)
            k.primary[k.count++] = static_cast<uint16_t>(kLetterBase + (*p - 'a') * 4);
        k.diacritic = diacritic;
        k.upper = (AnsiLower(c) != c) ? 1 : 0;
    };
    for (int c = 'a'; c <= 'z'; ++c) {
        char b[2] = {static_cast<char>(c), 0};
        letter(static_cast<unsigned char>(c), b, 0);
        letter(static_cast<unsigned char>(c - 32), b, 0);
    }
    struct Accented { unsigned char upper; const char* base; };
    const Accented accented[] = {
        {0xC0, "a"}, {0xC1, "a"}, {0xC2, "a"}, {0xC3, "a"}, {0xC4, "a"}, {0xC5, "a"}, {0xC6, "ae"}, {0xC7, "c"},
        {0xC8, "e"}, {0xC9, "e"}, {0xCA, "e"}, {0xCB, "e"}, {0xCC, "i"}, {0xCD, "i"}, {0xCE, "i"}, {0xCF, "i"},
        {0xD0, "d"}, {0xD1, "n"}, {0xD2, "o"}, {0xD3, "o"}, {0xD4, "o"}, {0xD5, "o"}, {0xD6, "o"}, {0xD8, "o"},
        {0xD9, "u"}, {0xDA, "u"}, {0xDB, "u"}, {0xDC, "u"}, {0xDD, "y"}, {0xDE, "th"}, {0x8A, "s"}, {0x8C, "oe"},
        {0x8E, "z"}, {0x9F, "y"}};
    // Subtracting 0x7F gives 11 for the lowest byte listed, 0x8A, which stays clear of the
    // hand-set 1 and 2 below. 0xC8 gives 73 and 0xC9 gives 74, so those two sort in byte order.
    // The two ligatures get 0 and thus tie with their separate letters on this level too.
    for (const Accented& a : accented) {
        // The upper-case byte gives a distinct accent weight for each variant.
        uint8_t diacritic = (a.upper == 0xC6 || a.upper == 0x8C) ? 0 : static_cast<uint8_t>(a.upper - 0x7F);
        letter(a.upper, a.base, diacritic);
        letter(AnsiLower(a.upper), a.base, diacritic);
    }
    letter(0xDF, "ss", 0);
    letter(0x83, "f", 1);
    letter(0xAA, "a", 2);
    letter(0xBA, "o", 2);
    keys[0xAA].upper = keys[0xBA].upper = 0;
    // With count left at 0, CompareLevel steps over these bytes on every level; only CompareLate
    // looks at them.
    for (unsigned char c : {0x27, 0x2D, 0xAD, 0x96, 0x97}) {
        keys[c] = SortKey();
        keys[c].late = true;
        keys[c].primary[0] = c;
    }
    // A string may hold zero bytes, so they need a weight as well: 0xFF, just below the first
    // control character.
    keys[0] = SortKey();
    keys[0].primary[0] = kSymbolBase - 1;
    keys[0].count = 1;
    return keys;
}

// The table is built on the first call and shared from then on, so the reference stays valid for
// later callers.
const std::array<SortKey, 256>& SortKeys() {
    static const std::array<SortKey, 256> keys = BuildSortKeys();
    return keys;
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Walks the weights of one level: primary weights (expanded), the diacritic
// or the case weight of each character that has primary weights.
template <class Get>
int CompareLevel(const AnsiString& a, const AnsiString& b, Get get) {
    const auto& keys = SortKeys();
    size_t i = 0, j = 0;
    int ia = 0, ib = 0;  // index into the current character's primary weights
    for (;;) {
        // Moves on when a character is late or its weights are used up, and restarts the weight
        // index. For 0xE6 against "ae", i stays on the one byte for two rounds while j moves from
        // a to e.
        while (i < a.size() && (keys[U(a[i])].late || ia >= keys[U(a[i])].count)) { ++i; ia = 0; }
        while (j < b.size() && (keys[U(b[j])].late || ib >= keys[U(b[j])].count)) { ++j; ib = 0; }
        bool ea = i >= a.size(), eb = j >= b.size();
        // When all weights so far are equal, the string that runs out first sorts first: "ab"
        // comes before "abc".
        if (ea || eb) return ea && eb ? 0 : (ea ? -1 : 1);
        int wa = get(keys[U(a[i])], ia), wb = get(keys[U(b[j])], ib);
        if (wa != wb) return wa < wb ? -1 : 1;
        ++ia;
        ++ib;
    }
}

// Reached only when all the levels tie. It compares the late characters by byte position, and a
// string without any sorts first: "coop" before "co-op".
int CompareLate(const AnsiString& a, const AnsiString& b) {
    const auto& keys = SortKeys();
    size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && !keys[U(a[i])].late) ++i;
        while (j < b.size() && !keys[U(b[j])].late) ++j;
        bool ea = i >= a.size(), eb = j >= b.size();
        if (ea || eb) return ea && eb ? 0 : (ea ? -1 : 1);
        // An earlier hyphen sorts after a later one.
        if (i != j) return i < j ? 1 : -1;
        // At the same position the byte value decides, so an apostrophe (0x27) sorts before a
        // hyphen (0x2D).
        if (a[i] != b[j]) return U(a[i]) < U(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
}

// Each level runs over the whole strings before the next gets a say, so an accent matters only if
// all base letters tie, and case only if the accents tie too. On the case level small letters come
// first, as 0 is less than 1. Ignoring case drops just that level; accents still count.
int LocaleCompare(const AnsiString& a, const AnsiString& b, bool ignoreCase) {
    if (int c = CompareLevel(a, b, [](const SortKey& k, int n) { return int(k.primary[n]); })) return c;
    if (int c = CompareLevel(a, b, [](const SortKey& k, int) { return int(k.diacritic); })) return c;
    if (!ignoreCase)
        if (int c = CompareLevel(a, b, [](const SortKey& k, int) { return int(k.upper); })) return c;
    return CompareLate(a, b);
}

}  // namespace

// Strips control characters and zero bytes along with spaces; a no-break space (0xA0) stays. The
// second loop stops at b, so an all-blank string gives an empty result.
AnsiString Trim(const AnsiString& s) {
    size_t b = 0, e = s.size();
    while (b < e && U(s[b]) <= ' ') ++b;
    while (e > b && U(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

AnsiString TrimLeft(const AnsiString& s) {
    size_t b = 0;
    while (b < s.size() && U(s[b]) <= ' ') ++b;
    return s.substr(b);
}

AnsiString TrimRight(const AnsiString& s) {
    size_t e = s.size();
    while (e > 0 && U(s[e - 1]) <= ' ') --e;
    return s.substr(0, e);
}

// Changes ASCII letters only. CompareText and SameText build on it, so to them 0xE9 and 0xC9 are
// different characters.
char UpCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

AnsiString UpperCase(const AnsiString& s) {
    AnsiString r = s;
    for (char& c : r) c = UpCase(c);
    return r;
}

AnsiString LowerCase(const AnsiString& s) {
    AnsiString r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}

// Maps byte for byte, so the length never changes. StringReplace depends on this when it carries
// positions from the upper-cased copy over to the original.
AnsiString AnsiUpperCase(const AnsiString& s) {
    AnsiString r = s;
    for (char& c : r) c = static_cast<char>(AnsiUpper(U(c)));
    return r;
}

AnsiString AnsiLowerCase(const AnsiString& s) {
    AnsiString r = s;
    for (char& c : r) c = static_cast<char>(AnsiLower(U(c)));
    return r;
}

// Only the sign of the result is fixed, not its size: "a" against "c" gives -2, and so does "ab"
// against "abcd".
int CompareStr(const AnsiString& a, const AnsiString& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return int(U(a[i])) - int(U(b[i]));
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

// Letters are compared as capitals, which also places them against symbols: "_" (95) sorts after
// "a", taken as 65.
int CompareText(const AnsiString& a, const AnsiString& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int x = U(UpCase(a[i])), y = U(UpCase(b[i]));
        if (x != y) return x - y;
    }
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

bool SameText(const AnsiString& a, const AnsiString& b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int AnsiCompareStr(const AnsiString& a, const AnsiString& b) { return Sign(LocaleCompare(a, b, false)); }
int AnsiCompareText(const AnsiString& a, const AnsiString& b) { return Sign(LocaleCompare(a, b, true)); }
// Equality here is that of the locale order, not of the bytes: 0xDF and "ss" have equal weights on
// every level and count as the same.
bool AnsiSameStr(const AnsiString& a, const AnsiString& b) { return AnsiCompareStr(a, b) == 0; }
bool AnsiSameText(const AnsiString& a, const AnsiString& b) { return AnsiCompareText(a, b) == 0; }

int Pos(std::string_view sub, std::string_view s) { return PosEx(sub, s, 1); }

int PosEx(std::string_view sub, std::string_view s, int offset) {
    // Offsets start at 1 and 0 means not found. The check also keeps offset - 1 from wrapping to a
    // huge unsigned value.
    if (sub.empty() || offset < 1 || static_cast<size_t>(offset) > s.size()) return 0;
    size_t p = s.find(sub, static_cast<size_t>(offset - 1));
    // Back to a 1-based position: looking for "a" in "banana" from offset 3 starts at index 2,
    // finds index 3 and returns 4.
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

int AnsiPos(std::string_view sub, std::string_view s) { return Pos(sub, s); }

// An index below 1 is raised to 1 without shortening count, so Copy("abcdef", -1, 3) gives "abc".
// A count past the end is cut off there.
AnsiString Copy(const AnsiString& s, int index, int count) {
    if (index < 1) index = 1;
    if (count <= 0 || static_cast<size_t>(index) > s.size()) return AnsiString();
    return s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

// The first argument is a set of characters, not a substring: "/." in "a/b.c" gives 4, the place
// of the dot.
int LastDelimiter(std::string_view delimiters, std::string_view s) {
    size_t p = s.find_last_of(delimiters);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

bool IsDelimiter(std::string_view delimiters, std::string_view s, int index) {
    if (index < 1 || static_cast<size_t>(index) > s.size()) return false;
    return delimiters.find(s[static_cast<size_t>(index - 1)]) != std::string_view::npos;
}

AnsiString StringOfChar(char c, int count) { return count > 0 ? AnsiString(static_cast<size_t>(count), c) : AnsiString(); }

AnsiString StringReplace(const AnsiString& s, const AnsiString& oldPattern, const AnsiString& newPattern,
                         TReplaceFlags flags) {
    // An empty pattern would match without moving on, and rfReplaceAll would then loop forever.
    if (oldPattern.empty()) return s;
    bool ignoreCase = (flags & rfIgnoreCase) != 0;
    // Matches are looked up in this copy, but the output is cut from s, so the untouched text
    // keeps its case.
    const AnsiString search = ignoreCase ? AnsiUpperCase(s) : s;
    const AnsiString pattern = ignoreCase ? AnsiUpperCase(oldPattern) : oldPattern;
    AnsiString result;
    size_t from = 0;
    for (;;) {
        size_t p = search.find(pattern, from);
        if (p == AnsiString::npos) break;
        result.append(s, from, p - from);
        result += newPattern;
        // The search resumes after the match in the source, so inserted text is not searched again
        // and matches don't overlap: "aaa" with "aa" replaced by "b" gives "ba".
        from = p + pattern.size();
        if (!(flags & rfReplaceAll)) break;
    }
    result.append(s, from, AnsiString::npos);
    return result;
}

// Quotes inside the text are doubled, so it's becomes 'it''s'. AnsiExtractQuotedStr undoes this.
AnsiString AnsiQuotedStr(const AnsiString& s, char quote) {
    AnsiString r(1, quote);
    for (char c : s) {
        r += c;
        if (c == quote) r += c;
    }
    r += quote;
    return r;
}

AnsiString QuotedStr(const AnsiString& s) { return AnsiQuotedStr(s, '\''); }

// pos is a 0-based index that the caller passes in and gets back. If no quote stands there, the
// result is empty and pos does not move; otherwise it ends just past the closing quote, ready for
// the next item.
AnsiString AnsiExtractQuotedStr(const AnsiString& s, size_t& pos, char quote) {
    AnsiString r;
    if (pos >= s.size() || s[pos] != quote) return r;
    ++pos;
    while (pos < s.size()) {
        if (s[pos] == quote) {
            if (pos + 1 < s.size() && s[pos + 1] == quote) {
                r += quote;
                pos += 2;
                continue;
            }
            ++pos;  // the closing quote
            return r;
        }
        r += s[pos++];
    }
    // The text ended without a closing quote: what was gathered is returned and pos equals the
    // size.
    return r;
}

// Text that doesn't start with the quote comes back unchanged. Anything after the closing quote is
// dropped, as pos is not looked at again.
AnsiString AnsiDequotedStr(const AnsiString& s, char quote) {
    size_t pos = 0;
    AnsiString r = AnsiExtractQuotedStr(s, pos, quote);
    return r.empty() ? s : r;
}
