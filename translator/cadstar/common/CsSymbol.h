// Archive roots, symbol libraries with their folder hierarchy, symbol
// definitions and schematic symbol terminals.
#pragma once

#include "CsShape.h"
#include "CsText.h"

class TCsSymbol : public TCsSetObject {
public:
    AnsiString Name;
    AnsiString Alternate;
    TCsPoint Origin;
    TCsList<TCsFigure> Figures;
    TCsList<TCsText> Texts;
    TCsList<TCsTextLoc> TextLocs;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    // Scales figures and texts about the origin; text locations stay.
    virtual void Scale(double factor);  // 7
    AnsiString DisplayName() const;
    TCsTextLoc* FindTextLoc(const AnsiString& attributeId) const;
    TCsTextLoc* FindTextLocByAttrName(const AnsiString& attributeName, const TCsAssignments& assignments) const;
};

class TCsFolder : public TCsSetObject {
public:
    AnsiString ParentId;
    AnsiString Name;
    std::vector<AnsiString> SymbolIds;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsRootFolder : public TCsFolder {
public:
    bool ParseTokens(TStringTokenizer& tokens) override;
};

class TCsLibHierarchy : public TCsObject {
public:
    TCsSetObjectList<TCsFolder> Folders;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

// The PCB and schematic libraries read SYMDEF into their own symbol class.
class TCsLibrary : public TCsObject {
public:
    TCsLibHierarchy Hierarchy;
    TCsSetObjectList<TCsSymbol> Symbols;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    bool AddSymbol(std::unique_ptr<TCsSymbol> symbol);
    TCsSymbol* FindSymbol(const AnsiString& id) const { return Symbols.Find(id); }
    // First symbol in key order whose Name and Alternate equal the
    // reference's Name and Value exactly.
    TCsSymbol* FindSymbolByNames(const TNamePair& reference) const;
    // First symbol in key order whose Name equals name exactly, whatever
    // its alternate.
    TCsSymbol* FindSymbolByName(const AnsiString& name) const;
};

class TCsTerminal : public TCsObject {
public:
    int32_t Number = 0;
    AnsiString TerminalCodeId;
    TCsPoint Position;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

// The PCB and schematic roots create the assignments and library.
class TCsArchive : public TCsObject {
public:
    TCsHeader Header;
    std::unique_ptr<TCsAssignments> Assignments;
    std::unique_ptr<TCsLibrary> Library;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};
