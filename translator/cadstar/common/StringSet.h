// Sorted sets of texts compared without regard to case, the first entry of a
// key winning: the keyed record sets and message lists are built on them.
#pragma once

#include <map>
#include <memory>

#include "SysUtils.h"

struct TTextLess {
    bool operator()(const AnsiString& a, const AnsiString& b) const { return AnsiCompareText(a, b) < 0; }
};

// Owns the objects attached to its keys; iterates in key order.
template <class T>
class TStringSet {
public:
    using TMap = std::map<AnsiString, std::unique_ptr<T>, TTextLess>;
    // False (and the object freed) when the key is already present.
    bool AddObject(const AnsiString& key, std::unique_ptr<T> object) {
        return items_.try_emplace(key, std::move(object)).second;
    }
    T* Find(const AnsiString& key) const {
        auto it = items_.find(key);
        return it == items_.end() ? nullptr : it->second.get();
    }
    bool Contains(const AnsiString& key) const { return items_.count(key) != 0; }
    // Frees the key's object; false when the key is absent.
    bool Remove(const AnsiString& key) { return items_.erase(key) != 0; }
    int Count() const { return static_cast<int>(items_.size()); }
    void ClearObjects() { items_.clear(); }
    typename TMap::const_iterator begin() const { return items_.begin(); }
    typename TMap::const_iterator end() const { return items_.end(); }

private:
    TMap items_;
};

// A key index over objects owned elsewhere.
template <class T>
using TStringIndex = std::map<AnsiString, T*, TTextLess>;
