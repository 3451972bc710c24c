// SPICE texts: numbers with engineering suffixes ("4.7k", "10meg"),
// integers and tolerance percentages as the simulation settings write
// them, and the text rules of PSpice model libraries (comments,
// continuation lines, tokens).
#pragma once

#include <cstdint>
#include <vector>

#include "WinStrings.h"

class TStrings;

// Four significant digits and a lower-case suffix: 4700 -> "4.700k".
AnsiString FormatSpiceValue(long double value);
// "10MEG" and "10meg" -> 1e7, "2,5u" -> 2.5e-6; an unknown unit letter is
// ignored; a text without a leading number is 0.
long double ParseSpiceValue(const AnsiString& text);
AnsiString FormatSpiceInteger(int32_t value);
int32_t ParseSpiceInteger(const AnsiString& text);
// 0.05 -> "5%"; a negative fraction gives the empty text.
AnsiString FormatTolerancePercent(long double fraction);
// "5%" and "-5" -> 0.05.
long double ParseTolerancePercent(const AnsiString& text);

bool IsSpiceBlank(char c);
// Appends every line of the text file (without its line end). A file that
// cannot be read raises EInOutError.
void ReadTextFileLines(const AnsiString& fileName, TStrings& lines);
void StripSpiceComment(AnsiString& line);
// Merges each "+" line into the line before it.
void JoinSpiceContinuationLines(TStrings& lines);
// Cuts the next token off the start of the line; separators are blanks,
// tabs, "(", ")", "," and "=".
void NextSpiceToken(AnsiString& line, bool skipSeparators, AnsiString& token);
