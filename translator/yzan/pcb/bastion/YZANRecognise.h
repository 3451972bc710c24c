// Recognising Y-ZAN files by their text: the first-line test of the PCB
// editor's hooks, and the whole-text tests that tell designs, netlists and
// libraries apart.
#pragma once

#include <cstddef>

#include "WinStrings.h"

// The whole-text tests read a file this many bytes at a time and stop as
// soon as they have their answer.
constexpr size_t cRecogniseBlockSize = 64 * 1024;

// The file exists and its first line (at most 255 characters, upper-cased)
// holds one of the header words.
bool RecognisedPCBFile(const AnsiString& fileName);

// Whole-text tests: the extension (case ignored), a header word in its exact
// case anywhere in the text, and the words the kind of file must and must
// not hold. A wrong extension answers false without reading. The netlist
// test answers false on a read error; the other two let it pass to the
// caller.
bool IsYZANPcbDesignFile(const AnsiString& fileName);
// Why a ".PCB" file that holds a Y-ZAN design but not its design header is
// refused; empty for every other file.
AnsiString HeaderlessPcbDesignReason(const AnsiString& fileName);
bool IsYZANNetlistFile(const AnsiString& fileName);
// Why a Y-ZAN netlist file (".NET") is refused: it builds no document of
// its own; empty for every other file.
AnsiString NetlistFileReason(const AnsiString& fileName);
// Why the controller refuses a Y-ZAN file it knows (a design without its
// header, a netlist); empty when it does not refuse it.
AnsiString YZANRefusalReason(const AnsiString& fileName);
bool IsYZANLibraryFile(const AnsiString& fileName);

// Any line of the file holds "pcbDesign" (after RecognisedPCBFile).
bool HoldsPcbDesign(const AnsiString& fileName);
