/*
 * Reads the colour section of a schematic archive: a palette of colours by id, and for each kind
 * of item the ids of the colours it is drawn in. Every HandleChild picks its action by keyword,
 * either storing what it reads or passing the child on to a nested object, and returns 0 for a
 * keyword it does not know. Ids are stored without being looked up, so the palette may come before
 * or after the sections that name its colours.
 */
#include "CsSchDisplay.h"

namespace {
// A child read by its first token: answers whether the token is non-empty.
int ReadFirstToken(const TNode& child, AnsiString& target) {
    // The target is overwritten even when there is no token, so a failed read does not keep an
    // earlier id.
    target = FirstToken(child.Value);
    return !target.empty();
}
}  // namespace

bool TCsColor::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    // Only the id comes from the tokens; the three components are read from an RGB child.
    Id = t.NextToken();
    return !Id.empty();
}

int TCsColor::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword != "RGB") return 0;
    TStringTokenizer t(child.Value);
    t.SetDelimiters(cArchiveBlanks);
    // The && stops at the first number that fails, so Red may already be set when 0 is returned.
    return t.TryReadInteger(Red) && t.TryReadInteger(Green) && t.TryReadInteger(Blue);
}

int TCsColorMgr::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword != "COLOR") return 0;
    auto color = std::make_unique<TCsColor>();
    if (!color->ParseNode(&child)) return 0;
    // Copied before the call because the order in which arguments are evaluated is not fixed:
    // color could be moved from before its Id is read.
    const AnsiString id = color->Id;
    return Colors.AddObject(id, std::move(color));
}

int TCsColorSettings::AddCodeColor(TNode& child) {
    auto pair = std::make_unique<TNamePair>();
    TStringTokenizer t(child.Value);
    t.SetDelimiters(cArchiveBlanks);
    pair->Name = t.NextToken();
    pair->Value = t.NextToken();
    // A code without a colour id is refused, so that code keeps resolving to the default instead
    // of to an empty id.
    if (pair->Name.empty() || pair->Value.empty()) return 0;
    const AnsiString code = pair->Name;
    return CodeColors.AddObject(code, std::move(pair));
}

int TCsColorSettings::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "DFLTSETTINGS") return ReadFirstToken(child, DefaultColorId);
    if (keyword == "CODECOL") return AddCodeColor(child);
    return 0;
}

AnsiString TCsColorSettings::ColorIdForCode(const AnsiString& code) const {
    // With the pair "L1 C5" stored, L1 gives C5 and a code without a pair gives DefaultColorId.
    const TNamePair* pair = CodeColors.Find(code);
    return pair ? pair->Value : DefaultColorId;
}

// Replaces the inherited handler instead of extending it: pairs come under ATTRCOL here, and
// CODECOL is not accepted.
int TCsAttributeColors::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "DFLTSETTINGS") return ReadFirstToken(child, DefaultColorId);
    if (keyword == "ATTRCOL") return AddCodeColor(child);
    return 0;
}

// Each keyword carries a single id, kept as the default of its group. No code pairs are added, so
// ColorIdForCode answers that id for whatever code is asked.
int TCsSignalRefColors::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "SHAPECOL") return ReadFirstToken(child, ShapeColors.DefaultColorId);
    if (keyword == "TXTCOL") return ReadFirstToken(child, TextColors.DefaultColorId);
    if (keyword == "PINCOL") return ReadFirstToken(child, PinColors.DefaultColorId);
    return 0;
}

int TCsDocSymbolColors::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "TEXTCOL") return TextColors.ParseNode(&child);
    if (keyword == "OUTLINECOL") return OutlineColors.ParseNode(&child);
    return 0;
}

int TCsBlockColors::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "OUTLINECOL") return OutlineColors.ParseNode(&child);
    if (keyword == "NAMECOL") return ReadFirstToken(child, NameColorId);
    if (keyword == "PINCOL") return ReadFirstToken(child, PinColorId);
    return 0;
}

int TCsSymbolColors::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "OUTLINECOL") return OutlineColors.ParseNode(&child);
    // Pins get one id, not a nested section, yet it is stored as a default so that they can be
    // looked up like outlines and texts.
    if (keyword == "PINCOL") return ReadFirstToken(child, PinColors.DefaultColorId);
    if (keyword == "TEXTCOL") return TextColors.ParseNode(&child);
    if (keyword == "NAMECOL") return ReadFirstToken(child, NameColorId);
    return 0;
}

int TCsBusColors::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "BUSSHCOL") return ReadFirstToken(child, ShapeColorId);
    if (keyword == "BUSSNCOL") return ReadFirstToken(child, SignalColorId);
    if (keyword == "BUSNAMECOL") return ReadFirstToken(child, NameColorId);
    return 0;
}

int TCsItemColors::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "FIGURECOL") return FigureColors.ParseNode(&child);
    if (keyword == "CONNCOL") return ConnColors.ParseNode(&child);
    if (keyword == "SIGREFCOL") return SigRefColors.ParseNode(&child);
    if (keyword == "DSYMCOL") return DocSymbolColors.ParseNode(&child);
    if (keyword == "TEXTCOL") return TextColors.ParseNode(&child);
    if (keyword == "JUNCTIONCOL") return ReadFirstToken(child, JunctionColorId);
    if (keyword == "SIGNAMECOL") return ReadFirstToken(child, SignalNameColorId);
    if (keyword == "GBLSIGCOL") return GlobalSignalColors.ParseNode(&child);
    if (keyword == "BLOCKCOL") return BlockColors.ParseNode(&child);
    if (keyword == "SYMCOL") return SymbolColors.ParseNode(&child);
    if (keyword == "BUSCOL") return BusColors.ParseNode(&child);
    return 0;
}

int TCsSchDisplay::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "COLORS") return Palette.ParseNode(&child);
    if (keyword == "BACKGROUND") {
        // Takes the whole value, not its first token, and counts as handled even when the value is
        // empty.
        BackgroundColorId = child.Value;
        return 1;
    }
    if (keyword == "SCMITEMCOLORS") return ItemColors.ParseNode(&child);
    if (keyword == "ATTRCOLORS") return AttributeColors.ParseNode(&child);
    return 0;
}
