/*
 * Builds, searches and takes down the tree of archive records. SetText splits a record's own text
 * into keyword and value, AddChild grows the tree, and FindChild and FindPath look names up in it.
 * Parents own their children, so the pointers handed out last only as long as those nodes do.
 */
#include "Node.h"

TNode::~TNode() {
    // Each node popped here gives its children to the list before it dies, so its own destructor
    // finds nothing left to walk and the call depth does not grow with the nesting.
    std::vector<std::unique_ptr<TNode>> pending = std::move(Children);
    while (!pending.empty()) {
        std::unique_ptr<TNode> n = std::move(pending.back());
        pending.pop_back();
        for (auto& c : n->Children) pending.push_back(std::move(c));
        n->Children.clear();
    }
}

void TNode::SetText(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && IsArchiveBlank(text[i])) ++i;
    size_t start = i;
    while (i < n && !IsArchiveBlank(text[i])) ++i;
    Name.assign(text.substr(start, i - start));
    while (i < n && IsArchiveBlank(text[i])) ++i;
    size_t end = n;
    while (end > i && IsArchiveBlank(text[end - 1])) --end;
    Value.assign(text.substr(i, end - i));
}

TNode* TNode::Child(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return Children[static_cast<size_t>(index)].get();
}

TNode* TNode::FindChild(std::string_view name) const {
    for (const auto& c : Children)
        if (c->Name == name) return c.get();
    return nullptr;
}

TNode* TNode::AddChild() {
    Children.push_back(std::make_unique<TNode>());
    return Children.back().get();
}

TNode* TNode::FindPath(std::string_view path, char delimiter) const {
    std::vector<std::string> names;
    size_t i = 0;
    while (i < path.size()) {
        char c = path[i];
        // Runs of delimiters and blanks give no empty names.
        if (c == delimiter || c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        std::string name;
        // A quote counts only at the start of a segment; without a closing one the rest of the
        // path is the name. With / as delimiter, A/"B C" gives A and B C.
        if (c == '"') {
            size_t close = path.find('"', i + 1);
            if (close == std::string_view::npos) close = path.size();
            name.assign(path.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            size_t start = i;
            while (i < path.size() && path[i] != delimiter && path[i] != ' ' && path[i] != '\t' &&
                   path[i] != '\r' && path[i] != '\n')
                ++i;
            name.assign(path.substr(start, i - start));
        }
        names.push_back(std::move(name));
    }
    // A path without names finds nothing, not this node.
    if (names.empty()) return nullptr;
    const TNode* node = this;
    for (const std::string& name : names) {
        node = node->FindChild(name);
        if (!node) return nullptr;
    }
    return const_cast<TNode*>(node);
}
