// Small enumerations the edit controls share.
#pragma once

#include <cstdint>

enum TRadix : uint8_t { rdxBinary, rdxOctal, rdxDecimal, rdxHexadecimal };
enum TNumberTypeEx : uint8_t { ntNone, ntUnsignedInt, ntSignedInt, ntFloat };
// 0 to 15 decimals.
using TPrecision = uint8_t;
enum TEditCharCase : uint8_t { ecNormal, ecUpperCase, ecLowerCase };

// Indexes the table by the enum's ordinal, so the entries must stay in TRadix order:
// rdxHexadecimal is 3 and yields 16.
inline int RadixValue(TRadix radix) {
    static const int values[] = {2, 8, 10, 16};
    return values[radix];
}
