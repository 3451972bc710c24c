// The keyword table of the Y-ZAN ASCII tokenizer: 559 registrations of 556
// keywords.
#pragma once

#include <cstdint>

namespace barbican {

struct TKeywordRegistration {
    const char* Word;
    int32_t Token;
};

constexpr int cKeywordRegistrationCount = 559;
extern const TKeywordRegistration KeywordRegistrations[cKeywordRegistrationCount];

// Tokens the file root and the top level of a file use.
constexpr int32_t tkRoot = 1;  // ORVEL_ASCII and WemboPRO_ASCII
constexpr int32_t tkAsciiHeader = 16;
constexpr int32_t tkAsciiVersion = 18;
constexpr int32_t tkCopyright = 62;
constexpr int32_t tkFileAuthor = 155;
constexpr int32_t tkFileUnits = 157;
constexpr int32_t tkGuidString = 186;
constexpr int32_t tkHeaderString = 187;
constexpr int32_t tkLibrary = 248;
constexpr int32_t tkNetlist = 267;
constexpr int32_t tkPcbDesign = 356;
constexpr int32_t tkProgram = 399;
constexpr int32_t tkSchematicDesign = 458;
constexpr int32_t tkTimeStamp = 519;
constexpr int32_t tkWidth = 547;

// Token values besides the keywords.
constexpr int32_t tkWord = -1;
constexpr int32_t tkOpen = 10000;
constexpr int32_t tkClose = 10001;
constexpr int32_t tkString = 10002;

}  // namespace barbican
