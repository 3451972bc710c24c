// The schematic design translation: sheet document names, and the seven
// steps that rebuild the design's blocks, frames, symbols, drawing, buses
// and nets on the host sheets.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "ComBase.h"
#include "RT_Importer.h"
#include "SchHostObjects.h"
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

// One sheet of a design translation: its host document and what each step
// of the translation made for it. The objects are put into the document by
// FillSheetDocument in one fixed order, whatever the order of the steps:
// blocks, buses, figures, texts, components (in the file order of their
// records), nets, and last the template of its document symbols.
struct TSchSheetTarget {
    const TCsSheet* Sheet = nullptr;
    ComPtr<ISch_Document> Document;  // nil when the host made none: what is made for it is dropped
    AnsiString FileName;             // of the document, named by sheet symbols of the sheet
    AnsiString TemplateName;         // file name of its template document
    TSchObjectList Blocks, Buses, Figures, Texts, Nets;
    std::map<size_t, TSchObjectList> Components;  // by the instance's position in the file
    ComPtr<ISch_BasicContainer> Template;         // the template object, when one was made
};
// In the order of the archive's sheet list.
using TSchSheetTargets = std::vector<TSchSheetTarget>;

// Translates the schematic body into the sheets in seven steps: blocks,
// document symbols, connectors and components, texts, figures, buses,
// nets. Each step shows its main text on status (may be nil) and writes
// its messages into sections of the current log section. buildTemplate
// makes the template of a sheet that has a document (step 2).
void TranslateSchematic(TCsSchDesignArchive& archive, TSchSheetTargets& targets, IHandler_Status* status,
                        const std::function<void(TSchSheetTarget&)>& buildTemplate);
// Puts what the steps made for the sheet into its document, sizes it and
// sets its template; the target's lists are emptied.
void FillSheetDocument(const TCsSchDesignArchive& archive, TSchSheetTarget& target);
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
