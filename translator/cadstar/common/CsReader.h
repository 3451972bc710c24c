// Reads a parenthesised archive whole into memory and builds its node tree in
// one pass over the bytes. Structural problems (unbalanced parentheses, an
// unclosed quote, binary data, a short read) never stop the reader: it keeps
// what it could read and describes each problem once in Messages, for the
// caller to put into its log.
#pragma once

#include <cstdint>
#include <vector>

#include "Node.h"

class TCsReader {
public:
    AnsiString Data;        // the file's bytes, unconverted
    int64_t Position = 1;   // 1-based index of the next character
    std::vector<AnsiString> Messages;

    // False when the file cannot be opened or is not read whole.
    bool LoadFromFile(const AnsiString& fileName);
    // Builds the tree under root (root's own Name and Value stay as they are).
    void Parse(TNode& root);

private:
    size_t ReadValue(size_t from);
    int LineOf(size_t offset) const;
    bool unclosedQuoteSeen_ = false;
};
