// The schematic design translation: sheet document names, and the placed
// symbols and wires of one CADSTAR sheet rebuilt on its host sheet.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "ComBase.h"
#include "SchInterfaces.h"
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

// Places the archive's blocks, symbols, wires and drawing that lie on sheet
// into document, which is sized from the design area; sheetFiles gives the
// document file name of each sheet id (for sheet symbols). Problems go to
// the pending messages.
class TCsPlacedSymbol;
class TCsSchNet;
// The archive's placed symbols by id, and its symbols and nets by the sheets
// they lie on, built once per import so that each sheet's translation looks
// only at what is on it.
class TSchDesignIndex {
public:
    explicit TSchDesignIndex(const TCsSchDesignArchive& archive);
    const TCsPlacedSymbol* FindPlaced(const AnsiString& id) const;
    const std::vector<const TCsPlacedSymbol*>& SymbolsOn(const AnsiString& sheetId) const;
    const std::vector<const TCsSchNet*>& NetsOn(const AnsiString& sheetId) const;

private:
    std::map<AnsiString, const TCsPlacedSymbol*> placed_;
    std::map<AnsiString, std::vector<const TCsPlacedSymbol*>> symbols_;
    std::map<AnsiString, std::vector<const TCsSchNet*>> nets_;
};

void TranslateSchSheet(const TCsSchDesignArchive& archive, const TSchDesignIndex& index, const TCsSheet& sheet,
                       const std::map<AnsiString, AnsiString>& sheetFiles, ISch_Document* document);
// The frame components of the document symbols on the sheet (those on
// "ALL_SHEETS" first): components without designator or comment, drawn from
// their symbols (scaled as given; the library symbol is left as it was) and
// placed at their origins. A symbol not in the library gives nothing.
void TranslateSheetDocSymbols(const TCsSchDesignArchive& archive, const TCsSheet& sheet,
                              std::vector<ComPtr<ISch_Component>>& components);
// The sheet's size from the design area, when it is given by two points.
void SizeSheetFromDesignArea(const TCsSchDesignArchive& archive, ISch_Document* document);
// What keeps a block from being placed, as pending messages.
class TCsBlock;
void CheckBlock(const TCsSchDesignArchive& archive, const TCsBlock& block);
// The side of a block outline (left, bottom, right, top) whose entry serves
// a terminal at (tx, ty): 0 left, 1 right, 2 top, 3 bottom.
int32_t EntrySide(int32_t tx, int32_t ty, int32_t left, int32_t bottom, int32_t right, int32_t top);
