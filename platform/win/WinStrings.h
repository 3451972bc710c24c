// The string types of the system and their conversions.
//
// AnsiString: 8-bit text (Windows-1252 where a text is shown or saved).
// WideString: UTF-16 text, the form in which strings cross library boundaries.
// ShortString: at most 255 characters; assignment truncates.
//
// The Windows-1252 <-> UTF-16 mapping is total in both directions for the 256
// byte values (the five unassigned bytes map to U+0081, U+008D, U+008F, U+0090,
// U+009D), so a path or name survives a round trip through WideString unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using AnsiString = std::string;
using WideString = std::u16string;
using WideChar = char16_t;

#include "ComBase.h"

// Windows-1252 byte -> UTF-16 and back (characters outside 1252 become '?').
QUORIN_API WideString AnsiToWide(std::string_view text);
QUORIN_API AnsiString WideToAnsiString(std::u16string_view text);
// UTF-8, for files written for people and other tools (JSON documents).
QUORIN_API std::string AnsiToUtf8(std::string_view text);
QUORIN_API AnsiString Utf8ToAnsi(std::string_view utf8);
QUORIN_API std::string WideToUtf8(std::u16string_view text);
QUORIN_API WideString Utf8ToWide(std::string_view utf8);
// Length of a zero-terminated wide text.
QUORIN_API size_t WideStrLen(const WideChar* text);
// Whether a byte starts a two-byte character of the ANSI code page: never in
// Windows-1252 (the edits ask it of each character an input method sends).
QUORIN_API bool IsDBCSLeadByte(uint8_t byte);

inline WideString W(const char* ascii) { return AnsiToWide(ascii); }

// A text of at most 255 characters, as the original's short strings.
class ShortString {
public:
    static constexpr size_t MaxLength = 255;
    ShortString() = default;
    ShortString(std::string_view s) : s_(s.substr(0, MaxLength)) {}
    ShortString(const char* s) : ShortString(std::string_view(s ? s : "")) {}
    ShortString(const AnsiString& s) : ShortString(std::string_view(s)) {}
    ShortString& operator=(std::string_view s) { s_.assign(s.substr(0, MaxLength)); return *this; }
    ShortString& operator=(const char* s) { return *this = std::string_view(s ? s : ""); }
    ShortString& operator=(const AnsiString& s) { return *this = std::string_view(s); }
    ShortString& operator+=(std::string_view s) { return *this = std::string_view(s_ + std::string(s)); }
    const AnsiString& str() const { return s_; }
    operator const AnsiString&() const { return s_; }
    size_t size() const { return s_.size(); }
    size_t length() const { return s_.size(); }
    bool empty() const { return s_.empty(); }
    const char* c_str() const { return s_.c_str(); }
    char operator[](size_t i) const { return s_[i]; }
    bool operator==(const ShortString& o) const { return s_ == o.s_; }
    bool operator==(std::string_view o) const { return s_ == o; }
    bool operator==(const char* o) const { return s_ == std::string_view(o ? o : ""); }

private:
    AnsiString s_;
};
