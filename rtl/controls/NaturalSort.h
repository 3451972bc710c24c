// Natural order of texts: embedded numbers compare by value, so that "R9"
// sorts before "R10" and "1.25" before "1.5". The grid tree lists sort their
// nodes with NaturalCompare.
#pragma once

#include "WinStrings.h"

// -1, 0 or 1: a before, equal to, after b.
int NaturalCompare(const AnsiString& a, const AnsiString& b);
// 1 when a > b, -1 when a < b, else 0.
int CompareFloats(double a, double b);
// An empty text is zero; otherwise the text must begin with a digit, "." or a
// sign and then read as a whole as a number ("." the decimal point).
bool TryParseNumber(const AnsiString& text, double& value);
// True when any character is a digit or ".".
bool ContainsNumeric(const AnsiString& text);
// Deletes every space.
void RemoveBlanks(AnsiString& text);
// Takes the next token off the front of text: the longest run whose
// characters are all numeric or all not numeric (like the first one); with
// allowSign a leading "+" or "-" is taken off first and put before it.
AnsiString NextToken(AnsiString& text, bool allowSign);
