// Comparison of an importer's output with a reference: two text dumps of
// host schematic sheets, record by record, ignoring what legitimately
// changes from run to run; and two netlists, net by net.
//
// Every comparison ends in a verdict file of two lines: "True" and
// "No difference", or "False" and the first difference found (or why an
// input could not be read). The verdict is always written, so that a file
// left from an earlier run is never mistaken for this run's answer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Classes.h"
#include "WinStrings.h"

// A wide text of the system's length-prefixed kind: the byte length (32
// bits) stands just before the characters; nullptr is the empty text.
using BSTR = char16_t*;
WideString BStrToWide(const char16_t* text);

namespace schtester {

// A font entry of a dump (not a user-interface font).
struct TFont {
    int32_t Size = 0;
    int32_t Rotation = 0;
    bool Underline = false;
    bool Italic = false;
    bool Bold = false;
    bool StrikeOut = false;
    AnsiString FontName;
};
bool SameFont(const TFont& a, const TFont& b);

// One line of a dump in the form that is compared.
struct TCanonicalLine {
    AnsiString Text;
    const TFont* Font = nullptr;  // an entry of the dump's font table, or none
};

// One schematic text dump: its lines (read whole; a file that cannot be
// read raises) and the font table of its font records (record 31).
class TSCHFile {
public:
    explicit TSCHFile(const AnsiString& fileName);
    int32_t LineCount() const { return Lines.Count(); }
    // The compared form of line index (from 0); a "FontID" that names no
    // font of the table raises.
    TCanonicalLine CanonicalLine(int32_t index) const;

    TStringList Lines;
    std::vector<TFont> Fonts;
};

// One net: its name and its node names.
struct TNetList {
    AnsiString Name;
    std::vector<AnsiString> Nodes;
};

// One netlist: its nets in file order. Form A is a signal list, form B a
// bracketed netlist; see the readers.
class TNetFile {
public:
    enum class TForm { SignalList, Bracketed };
    TNetFile(const AnsiString& fileName, TForm form);
    int32_t NetCount() const { return static_cast<int32_t>(Nets.size()); }
    const TNetList* FindNet(const AnsiString& name) const;  // exact name; nullptr when absent

    std::vector<TNetList> Nets;
};

// The verdicts: an empty message means no difference.
AnsiString CompareSheets(const TSCHFile& first, const TSCHFile& second);
AnsiString CompareNetlists(const TNetFile& first, const TNetFile& second, const AnsiString& secondName);

// Writes the verdict file (any earlier file is removed first, so that a
// write that fails leaves no stale verdict behind).
void WriteVerdict(const AnsiString& resultFile, const AnsiString& difference);

}  // namespace schtester
