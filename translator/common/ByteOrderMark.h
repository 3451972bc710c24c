// The UTF-8 byte-order mark (EF BB BF) that Windows editors write at the
// start of a text file they save. No text format read here gives it a
// meaning: every reader passes over it as if the file began after it.
// Header only, so that a reader takes it without linking anything more.
#pragma once

#include <cstddef>
#include <cstdio>
#include <istream>
#include <string>
#include <string_view>

inline constexpr std::string_view cUtf8ByteOrderMark{"\xEF\xBB\xBF", 3};

inline bool StartsWithUtf8ByteOrderMark(std::string_view bytes) {
    return bytes.substr(0, cUtf8ByteOrderMark.size()) == cUtf8ByteOrderMark;
}

// Text read whole (a string, or a vector of bytes): the mark at its start goes.
template <class Bytes>
void DropUtf8ByteOrderMark(Bytes& text) {
    if (text.size() < cUtf8ByteOrderMark.size()) return;
    for (size_t i = 0; i < cUtf8ByteOrderMark.size(); ++i)
        if (static_cast<unsigned char>(text[i]) != static_cast<unsigned char>(cUtf8ByteOrderMark[i])) return;
    text.erase(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(cUtf8ByteOrderMark.size()));
}

// A stream at the start of its file: steps over the mark; without one the
// stream is left at its start, as it was.
inline void SkipUtf8ByteOrderMark(std::istream& in) {
    const std::istream::pos_type start = in.tellg();
    char head[3] = {};
    in.read(head, sizeof head);
    if (in.gcount() == sizeof head && StartsWithUtf8ByteOrderMark(std::string_view(head, sizeof head))) return;
    in.clear();
    in.seekg(start);
}

// The same for a file opened with fopen.
inline void SkipUtf8ByteOrderMark(std::FILE* file) {
    if (!file) return;
    const long start = std::ftell(file);
    char head[3] = {};
    if (std::fread(head, 1, sizeof head, file) == sizeof head &&
        StartsWithUtf8ByteOrderMark(std::string_view(head, sizeof head)))
        return;
    std::clearerr(file);
    std::fseek(file, start, SEEK_SET);
}
