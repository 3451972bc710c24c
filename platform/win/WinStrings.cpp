/*
 * Converts text between Windows-1252 bytes, UTF-16 and UTF-8. UTF-16 is the middle form, so the
 * calls between ANSI and UTF-8 build a WideString on the way. One table of 32 entries serves the
 * 1252 mapping in both directions. Input with no counterpart does not stop a conversion: it
 * becomes '?' in ANSI output and U+FFFD in Unicode output. No state is kept between calls.
 */
#include "WinStrings.h"

namespace {
// 0x80..0x9F of Windows-1252; unassigned bytes keep their own value.
const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t ByteToWide(unsigned char b) {
    if (b >= 0x80 && b < 0xA0) return kHigh[b - 0x80];
    return b;
}

// Searches the same table backwards: U+20AC is entry 0 and gives 0x80. U+0080 is in neither direct
// range nor the table, so it gives -1.
int WideToByte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c) return 0x80 + i;
    return -1;
}

// Each continuation byte carries six bits, the lead byte the rest: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
}  // namespace

WideString AnsiToWide(std::string_view text) {
    WideString r;
    r.reserve(text.size());
    for (unsigned char b : text) r += ByteToWide(b);
    return r;
}

AnsiString WideToAnsiString(std::u16string_view text) {
    AnsiString r;
    r.reserve(text.size());
    for (char16_t c : text) {
        int b = WideToByte(c);
        r += b < 0 ? '?' : static_cast<char>(b);
    }
    return r;
}

std::string WideToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // Joins a surrogate pair, which takes two units, hence the extra step of i. D83D DE00
        // gives 0x10000 + 0xF400 + 0x200 = U+1F600. A half without its partner falls to the next
        // branch.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

WideString Utf8ToWide(std::string_view s) {
    WideString out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = s[i];
        uint32_t cp;
        int extra;
        if (b < 0x80) { cp = b; extra = 0; }
        else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; extra = 1; }
        else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; extra = 2; }
        else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; extra = 3; }
        else { out += char16_t(0xFFFD); ++i; continue; }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        // Only the lead byte is given up; reading resumes at the byte after it, so an ASCII
        // character that cuts a sequence short is kept.
        if (!ok) { out += char16_t(0xFFFD); ++i; continue; }
        i += extra + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

std::string AnsiToUtf8(std::string_view text) { return WideToUtf8(AnsiToWide(text)); }
AnsiString Utf8ToAnsi(std::string_view utf8) { return WideToAnsiString(Utf8ToWide(utf8)); }

// Null counts as an empty text.
size_t WideStrLen(const WideChar* text) {
    if (!text) return 0;
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

bool IsDBCSLeadByte(uint8_t) { return false; }
