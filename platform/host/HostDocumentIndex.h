// Open documents by their file name, for the lookups every new document
// makes: the first document of a name in the order the documents were
// added, compared exactly, else without the case of a..z (host::SameNoCase).
// The owner adds, renames and removes its documents here as it does in its
// own list, so that a name is found at once however many are open.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>

#include "HostText.h"

namespace host {

template <class Document>
class DocumentIndex {
public:
    // A document added last comes after every other in the order.
    void Add(Document* document, const WideString& name) {
        if (!document || entries_.count(document)) return;
        const uint64_t order = next_++;
        entries_.emplace(document, Entry{order, name});
        Insert(document, order, name);
    }
    void Rename(Document* document, const WideString& name) {
        auto it = entries_.find(document);
        if (it == entries_.end() || it->second.name == name) return;
        Erase(document, it->second.order, it->second.name);
        it->second.name = name;
        Insert(document, it->second.order, name);
    }
    void Remove(Document* document) {
        auto it = entries_.find(document);
        if (it == entries_.end()) return;
        Erase(document, it->second.order, it->second.name);
        entries_.erase(it);
    }
    void Clear() {
        entries_.clear();
        exact_.clear();
        folded_.clear();
    }
    // The first document named exactly so, or nullptr.
    Document* FindExact(const WideString& name) const { return First(exact_, name); }
    // The first document whose name differs at most in the case of a..z.
    Document* FindNoCase(const WideString& name) const { return First(folded_, Fold(name)); }
    // Exactly, else without case; an empty name finds nothing.
    Document* Find(const WideString& name) const {
        if (name.empty()) return nullptr;
        if (Document* d = FindExact(name)) return d;
        return FindNoCase(name);
    }
    size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        uint64_t order;
        WideString name;
    };
    using Bucket = std::map<uint64_t, Document*>;
    using Buckets = std::unordered_map<WideString, Bucket>;

    void Insert(Document* document, uint64_t order, const WideString& name) {
        exact_[name].emplace(order, document);
        folded_[Fold(name)].emplace(order, document);
    }
    static void EraseFrom(Buckets& buckets, const WideString& key, uint64_t order) {
        auto it = buckets.find(key);
        if (it == buckets.end()) return;
        it->second.erase(order);
        if (it->second.empty()) buckets.erase(it);
    }
    void Erase(Document*, uint64_t order, const WideString& name) {
        EraseFrom(exact_, name, order);
        EraseFrom(folded_, Fold(name), order);
    }
    static Document* First(const Buckets& buckets, const WideString& key) {
        auto it = buckets.find(key);
        return it == buckets.end() || it->second.empty() ? nullptr : it->second.begin()->second;
    }

    std::unordered_map<Document*, Entry> entries_;
    Buckets exact_, folded_;
    uint64_t next_ = 0;
};

}  // namespace host
