// The machinery of a reader's keyword table: a table is a fixed array of
// entries in registration order, each a word with its token number (and,
// where the table records it, the group the word belongs under). A reader
// registers its own table; a word registered again keeps its first number.
#pragma once

#include <cstddef>
#include <cstdint>

struct TKeywordEntry {
    const char* Word;
    int32_t Token;
    // The group the word stands under (0 when the table names none); kept
    // for reference only, the lookup ignores it.
    int32_t Parent = 0;
};

template <size_t N>
constexpr int32_t KeywordCount(const TKeywordEntry (&)[N]) {
    return static_cast<int32_t>(N);
}

// Hands every entry of the table to the reader's AddKeyword, in table order.
template <class TReader, size_t N>
void RegisterKeywordTable(TReader& reader, const TKeywordEntry (&table)[N]) {
    for (const TKeywordEntry& k : table) reader.AddKeyword(k.Word, k.Token);
}
