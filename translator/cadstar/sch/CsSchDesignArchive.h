// The schematic design root: part definitions, sheets, the schematic body
// and the display colours. The body's records other than figures and texts
// are counted here and read by their own translation.
#pragma once

#include "CsComponentDef.h"
#include "CsSchArchive.h"
#include "CsSchDisplay.h"

class TCsSheet : public TCsObject {
public:
    AnsiString Id;
    AnsiString Name;
    bool ParseTokens(TStringTokenizer& tokens) override;
    // Name with every "/" replaced by "-".
    AnsiString GetDocumentName() const;
};

class TCsSheetMgr : public TCsObject {
public:
    TCsList<TCsSheet> SheetList;   // file order
    TStringIndex<TCsSheet> SheetIndex;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    int Count() const { return static_cast<int>(SheetList.size()); }
    TCsSheet* Sheet(int index) const;
    TCsSheet* FindSheet(const AnsiString& id) const;
};

class TCsSchematic : public TCsObject {
public:
    TCsList<TCsFigure> Figures;
    TCsList<TCsText> Texts;
    TCsRecordCounts Pending;  // SYMBOL, NET, BUS, DOCSYMBOL, BLOCK
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsSchDesignArchive : public TCsSchArchive {
public:
    TCsComponentDefs PartDefs;
    TCsSheetMgr Sheets;
    TCsSchematic Schematic;
    TCsSchDisplay Display;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};
