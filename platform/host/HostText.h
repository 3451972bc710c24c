// Small text helpers of the host: names compared without case, path pieces.
#pragma once

#include <string>
#include <string_view>

#include "WinStrings.h"

namespace host {

// Upper-cases a..z only: server names, kinds, extensions and option names
// are compared this way (bytes and characters above 127 must match exactly).
inline char16_t FoldChar(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }
inline char FoldChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

template <class S>
S Fold(const S& s) {
    S r(s);
    for (auto& c : r) c = FoldChar(c);
    return r;
}

template <class C>
bool SameNoCase(std::basic_string_view<C> a, std::basic_string_view<C> b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldChar(a[i]) != FoldChar(b[i])) return false;
    return true;
}
inline bool SameNoCase(const WideString& a, const WideString& b) {
    return SameNoCase<char16_t>(a, b);
}
inline bool SameNoCase(const std::string& a, const std::string& b) { return SameNoCase<char>(a, b); }

struct NoCaseLess {
    using is_transparent = void;
    template <class S>
    bool operator()(const S& a, const S& b) const {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < n; ++i) {
            auto x = FoldChar(a[i]), y = FoldChar(b[i]);
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }
};

// The file-name part of a path ("/" separated).
inline std::string FileNamePart(const std::string& path) {
    size_t p = path.rfind('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}
inline WideString FileNamePart(const WideString& path) {
    size_t p = path.rfind(u'/');
    return p == WideString::npos ? path : path.substr(p + 1);
}

// The extension of the file-name part without its dot; empty when there is none.
inline WideString ExtensionOf(const WideString& path) {
    WideString name = FileNamePart(path);
    size_t p = name.rfind(u'.');
    return p == WideString::npos ? WideString() : name.substr(p + 1);
}

inline std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace host
