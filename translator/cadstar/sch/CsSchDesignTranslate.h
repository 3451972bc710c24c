// The schematic design translation: sheet document names, and the placed
// symbols and wires of one CADSTAR sheet rebuilt on its host sheet.
#pragma once

#include <set>

#include "WinStrings.h"

class TCsSchDesignArchive;
class TCsSheet;
struct ISch_Document;

// A file name for a sheet document inside the output folder: every path
// separator and reserved character becomes "_", ".." is broken up, the
// extension is appended (never replaces part of the name) and a name already
// taken (without regard to case) gets a "_2", "_3"... suffix. The name is
// added to taken.
AnsiString SheetDocumentFileName(const AnsiString& sheetName, const AnsiString& extension,
                                 std::set<AnsiString>& taken);

// Places the archive's symbols and wires that lie on sheet into document,
// which is sized from the design area. Problems go to the pending messages.
void TranslateSchSheet(const TCsSchDesignArchive& archive, const TCsSheet& sheet, ISch_Document* document);
