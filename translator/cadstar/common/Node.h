// The parse tree of a parenthesised archive: one node per record, with the
// record's keyword, the rest of its own text and its child records. Knows
// nothing of any particular archive format.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "WinStrings.h"

// The four characters that separate words in archive text.
inline bool IsArchiveBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class TNode {
public:
    TNode() = default;
    // Frees the whole subtree without recursion: a broken file can nest
    // records as deep as it has opening parentheses.
    ~TNode();
    TNode(const TNode&) = delete;
    TNode& operator=(const TNode&) = delete;

    AnsiString Name;   // first word of the record; empty for loose text
    AnsiString Value;  // rest of the record's own text, raw (quotes kept)
    std::vector<std::unique_ptr<TNode>> Children;

    // Splits a record's own text into Name and Value.
    void SetText(std::string_view text);
    int ChildCount() const { return static_cast<int>(Children.size()); }
    TNode* Child(int index) const;
    // First child whose Name equals name exactly (case-sensitive).
    TNode* FindChild(std::string_view name) const;
    // Walks names separated by delimiter (blanks also separate, double
    // quotes keep a segment whole) from this node; nil at the first miss.
    TNode* FindPath(std::string_view path, char delimiter) const;
    TNode* AddChild();
};

// The parser's stack of open records (not owned).
class TStack {
public:
    void Push(TNode* node) { items_.push_back(node); }
    TNode* Top() const { return items_.empty() ? nullptr : items_.back(); }
    void Pop() {
        if (!items_.empty()) items_.pop_back();
    }
    size_t Count() const { return items_.size(); }

private:
    std::vector<TNode*> items_;
};
