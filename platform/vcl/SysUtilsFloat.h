// Shared by the number formatting units of this library (not for callers).
#pragma once

#include "SysUtils.h"

constexpr int kFloatNaN = 0x7FFF;
constexpr int kFloatInf = 0x7FFE;

// The general format of a decimal record: fixed unless the exponent is above
// precision or below -3, then d.dddE[-]x with at least digits exponent digits.
AnsiString FormatGeneralDecimal(const TFloatRec& r, int precision, int digits);
