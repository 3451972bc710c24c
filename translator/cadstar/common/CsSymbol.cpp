/*
 * Fills symbols, folders, terminals and the library from archive records and answers lookups on
 * them. Each type reads its own line in ParseTokens and its nested records in HandleChild, which
 * returns 0 for a keyword it does not take. A library finds symbols by name with a linear search,
 * which is what part references are resolved through.
 */
#include "CsSymbol.h"

bool TCsSymbol::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    if (Id.empty()) return false;
    // Blanks separate the id, but names are quoted and may hold blanks, so the delimiter changes
    // here. SYM1 "RES" "0805" gives the Id SYM1, the Name RES and the Alternate 0805; the last may
    // be missing.
    t.SetDelimiters("\"");
    Name = t.NextQuoted();
    if (Name.empty()) return false;
    Alternate = t.NextQuoted();
    return true;
}

int TCsSymbol::HandleChild(const AnsiString& keyword, TNode& child) {
    return keyword == "PT" ? Origin.ParseNode(&child) : 0;
}

void TCsSymbol::Scale(double factor) {
    // Origin is the fixed point of the scaling and is itself left unchanged.
    for (auto& f : Figures) f->ScaleAbout(Origin, factor);
    for (auto& t : Texts) t->ScaleAbout(Origin, factor);
}

AnsiString TCsSymbol::DisplayName() const { return Alternate.empty() ? Name : Name + " (" + Alternate + ")"; }

TCsTextLoc* TCsSymbol::FindTextLoc(const AnsiString& attributeId) const {
    for (const auto& l : TextLocs)
        if (l->AttributeId == attributeId) return l.get();
    return nullptr;
}

// Letter case is ignored here, unlike in FindTextLoc, which compares ids exactly. A location whose
// AttrRef has no definition is passed over.
TCsTextLoc* TCsSymbol::FindTextLocByAttrName(const AnsiString& attributeName,
                                             const TCsAssignments& assignments) const {
    if (!assignments.CodeDefs) return nullptr;
    const AnsiString wanted = UpperCase(attributeName);
    for (const auto& l : TextLocs) {
        const TCsAttributeName* a = assignments.CodeDefs->FindAttributeName(l->AttrRef);
        if (a && UpperCase(a->Name) == wanted) return l.get();
    }
    return nullptr;
}

bool TCsFolder::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    if (Id.empty()) return false;
    ParentId = t.NextToken();
    t.SetDelimiters("\"");
    Name = t.NextQuoted();
    return true;
}

int TCsFolder::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword != "SYMDEFLIST") return 0;
    // A repeated list replaces the earlier one instead of adding to it.
    SymbolIds.clear();
    SplitString(child.Value, cArchiveBlanks, SymbolIds);
    return 1;
}

bool TCsRootFolder::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    if (Id.empty()) return false;
    t.SetDelimiters("\"");
    Name = t.NextQuoted();
    return true;
}

int TCsLibHierarchy::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "ROOTFOLDER") return Folders.AddNew<TCsRootFolder>(child);
    if (keyword == "FOLDER") return Folders.AddNew<TCsFolder>(child);
    return 0;
}

int TCsLibrary::HandleChild(const AnsiString& keyword, TNode& child) {
    // The archives spell the hierarchy record so.
    return keyword == "HEIRARCHY" ? Hierarchy.ParseNode(&child) : 0;
}

bool TCsLibrary::AddSymbol(std::unique_ptr<TCsSymbol> symbol) {
    // The id is copied before the move, because arguments have no fixed evaluation order and
    // symbol could already be empty when read.
    const AnsiString id = symbol->Id;
    return Symbols.AddObject(id, std::move(symbol));
}

// Both names must match exactly, so a reference with an empty Value finds only a symbol without an
// Alternate.
TCsSymbol* TCsLibrary::FindSymbolByNames(const TNamePair& reference) const {
    for (const auto& [key, s] : Symbols)
        if (s->Name == reference.Name && s->Alternate == reference.Value) return s.get();
    return nullptr;
}

// Ignores Alternate: among symbols that share a name, the first in the order of Symbols is
// returned.
TCsSymbol* TCsLibrary::FindSymbolByName(const AnsiString& name) const {
    for (const auto& [key, s] : Symbols)
        if (s->Name == name) return s.get();
    return nullptr;
}

bool TCsTerminal::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    // Both the number and the terminal code are required, unlike the optional fields of a symbol
    // or folder.
    if (!t.TryReadInteger(Number)) return false;
    TerminalCodeId = t.NextToken();
    return !TerminalCodeId.empty();
}

int TCsTerminal::HandleChild(const AnsiString& keyword, TNode& child) {
    return keyword == "PT" ? Position.ParseNode(&child) : 0;
}

int TCsArchive::HandleChild(const AnsiString& keyword, TNode& child) {
    return keyword == "HEADER" ? Header.ParseNode(&child) : 0;
}
