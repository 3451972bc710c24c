/*
 * Parses the design part of a schematic archive: sheets, symbol instances, nets, buses, blocks and
 * document symbols. ParseTokens reads the fixed fields on a record's own line, and HandleChild
 * then takes its child records. Containers own their objects through unique_ptr and hand out plain
 * pointers, so those are good only while the archive lives. Objects refer to each other by id text
 * and the ids are not resolved here. Where ids are indexed, the first record with an id is the one
 * found.
 */
#include "CsSchDesignArchive.h"

#include "CsSchFigure.h"
#include "SchTranslateUtils.h"

#include <algorithm>

// The id ends at a blank, but the name may contain blanks, so the delimiter changes to the quote
// in between. S1 "Power / IO" gives the id S1 and the name Power / IO. Only a missing id rejects
// the sheet.
bool TCsSheet::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    if (Id.empty()) return false;
    t.SetDelimiters("\"");
    Name = t.NextQuoted();
    return true;
}

// Works on a copy, so Name keeps its slashes: "Power / IO" gives the document name "Power - IO".
AnsiString TCsSheet::GetDocumentName() const {
    AnsiString name = Name;
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

int TCsSheetMgr::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword != "SHEET") return 0;
    // Parsed before it is stored, because the index needs the id. The index holds a plain pointer,
    // which stays valid when the unique_ptr moves into the list.
    auto sheet = std::make_unique<TCsSheet>();
    if (!sheet->ParseNode(&child)) return 0;
    // A repeated id is still listed (it gets its document) but not indexed.
    SheetIndex.try_emplace(sheet->Id, sheet.get());
    SheetList.push_back(std::move(sheet));
    return 0;
}

TCsSheet* TCsSheetMgr::Sheet(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return SheetList[static_cast<size_t>(index)].get();
}

// Null for an unknown id, so callers must test the result.
TCsSheet* TCsSheetMgr::FindSheet(const AnsiString& id) const {
    auto it = SheetIndex.find(id);
    return it == SheetIndex.end() ? nullptr : it->second;
}

namespace {

// A child record holding one quoted text ("COMP \"R1\"").
class TCsQuotedValue : public TCsObject {
public:
    AnsiString Value;
    // An empty text is accepted here, while TCsTokenValue refuses an empty token.
    bool ParseTokens(TStringTokenizer& t) override {
        t.SetDelimiters("\"");
        Value = t.NextQuoted();
        return true;
    }
};

// A child record holding one plain token ("PARTREF PA1").
class TCsTokenValue : public TCsObject {
public:
    AnsiString Value;
    bool ParseTokens(TStringTokenizer& t) override {
        t.SetDelimiters(cArchiveBlanks);
        Value = t.NextToken();
        return !Value.empty();
    }
};

}  // namespace

// All three ids are required, in the order instance, symbol definition, sheet; an instance that
// lacks one is rejected.
bool TCsSchCompInstance::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    SymdefId = t.NextToken();
    SheetId = t.NextToken();
    return !Id.empty() && !SymdefId.empty() && !SheetId.empty();
}

int TCsSchCompInstance::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "PT") return Position.ParseNode(&child);
    if (keyword == "COMP") {
        TCsQuotedValue value;
        if (!value.ParseNode(&child)) return 0;
        CompName = value.Value;
        // The name's location is optional and nested inside COMP; without it the name is still
        // accepted.
        if (TNode* location = child.FindChild("ATTRLOC")) HasCompNameLocation = CompNameLocation.ParseNode(location);
        return 1;
    }
    if (keyword == "ORIENT") return ReadNodeDouble(child, Orientation);
    if (keyword == "MIRROR") {
        Mirror = true;
        return 1;
    }
    if (keyword == "ATTR") return AddParsedTo<TCsAttribute>(Attributes, child);
    if (keyword == "GATE") {
        GateName = FirstQuoted(child.Value);
        return !GateName.empty();
    }
    if (keyword == "PINNUM") {
        TStringTokenizer t(child.Value);
        t.SetDelimiters(cArchiveBlanks);
        int32_t terminal = 0, pin = 0;
        // Both numbers must be readable before the pair is stored, so "3 14" adds terminal 3 with
        // pin 14 and "3" alone adds nothing.
        if (!t.TryReadInteger(terminal) || !t.TryReadInteger(pin)) return 0;
        PinNumbers.emplace_back(terminal, pin);
        return 1;
    }
    if (keyword == "SYMPINNAME" || keyword == "SYMPINLABEL") {
        TStringTokenizer t(child.Value);
        t.SetDelimiters(cArchiveBlanks);
        int32_t terminal = 0;
        if (!t.TryReadInteger(terminal)) return 0;
        // The tokenizer gives the terminal number, while the name is taken from the whole value,
        // so blanks inside the quotes survive: 2 "CLK IN" stores terminal 2 with CLK IN.
        const AnsiString name = FirstQuoted(child.Value);
        if (name.empty()) return 0;
        (keyword == "SYMPINNAME" ? PinNames : PinLabels).emplace_back(terminal, name);
        return 1;
    }
    if (keyword == "SYMBOLVARIANT") {
        // SIGNALREF is tested first, so a variant that has both children counts as a signal
        // reference and its global signal is not read.
        if (child.FindChild("SIGNALREF")) {
            IsSignalRef = true;
            return 1;
        }
        if (TNode* signal = child.FindChild("GLOBALSIGNAL")) {
            SignalName = FirstQuoted(signal->Value);
            // A global signal without a name does not count as one.
            IsGlobalSignal = !SignalName.empty();
            return IsGlobalSignal;
        }
        // Other variants are accepted but leave no mark on the instance.
        return 1;
    }
    if (keyword == "VSYMMASTER") {
        TStringTokenizer words(child.Value);
        words.SetDelimiters(cArchiveBlanks);
        VariantMasterId = words.NextToken();
        VariantId = words.NextToken();
        // Only the master id is required; the variant id may be empty.
        return !VariantMasterId.empty();
    }
    if (keyword == "PARTREF") {
        TCsTokenValue value;
        if (!value.ParseNode(&child)) return 0;
        PartRef = value.Value;
        return 1;
    }
    return 0;
}

// Takes ownership and must not be given null. FileIndex is the position in file order, starting at
// 0. An instance with a repeated id is kept in the list but not indexed, and the result is then
// false.
bool TCsSchCompMgr::Add(std::unique_ptr<TCsSchCompInstance> instance) {
    instance->FileIndex = all_.size();
    const bool added = index_.try_emplace(instance->Id, instance.get()).second;
    all_.push_back(std::move(instance));
    return added;
}

TCsSchCompInstance* TCsSchCompMgr::Instance(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return all_[static_cast<size_t>(index)].get();
}

TCsSchCompInstance* TCsSchCompMgr::FindInstance(const AnsiString& id) const {
    auto at = index_.find(id);
    return at == index_.end() ? nullptr : at->second;
}

// The stable sort keeps instances with equal ids in file order: R2, R1 and a second R1 come out as
// R1, the second R1, R2. The pointers are borrowed from the manager.
std::vector<TCsSchCompInstance*> TCsSchCompMgr::InKeyOrder() const {
    std::vector<TCsSchCompInstance*> list;
    for (const auto& instance : all_) list.push_back(instance.get());
    std::stable_sort(list.begin(), list.end(),
                     [](const TCsSchCompInstance* a, const TCsSchCompInstance* b) { return TTextLess()(a->Id, b->Id); });
    return list;
}

void TCsSchDocSymbolMgr::AddDocSymbol(std::unique_ptr<TCsSchDocSymbol> symbol) {
    if (symbol->SheetId == "ALL_SHEETS") AllSheets.push_back(std::move(symbol));
    else BySheet[symbol->SheetId].push_back(std::move(symbol));
}

// Appends without clearing the list. Symbols for all sheets come first, then the sheet's own; a
// sheet without any adds nothing and creates no map entry.
void TCsSchDocSymbolMgr::CollectForSheet(const AnsiString& sheetId, std::vector<const TCsSchDocSymbol*>& list) const {
    for (const auto& symbol : AllSheets) list.push_back(symbol.get());
    if (auto at = BySheet.find(sheetId); at != BySheet.end())
        for (const auto& symbol : at->second) list.push_back(symbol.get());
}

// A symbol for all sheets counts once, not once per sheet: two of them plus three on one sheet and
// one on another make 6.
int TCsSchDocSymbolMgr::Count() const {
    size_t n = AllSheets.size();
    for (const auto& [id, list] : BySheet) n += list.size();
    return static_cast<int>(n);
}

bool TCsSchNetTerm::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    SymbolId = t.NextToken();
    // The terminal number is read last and must be an integer, or the whole record is rejected.
    return !Id.empty() && !SymbolId.empty() && t.TryReadInteger(TerminalNumber);
}

bool TCsSchConn::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    FromId = t.NextToken();
    ToId = t.NextToken();
    CodeId = t.NextToken();
    SheetId = t.NextToken();
    // Both ends and the sheet are required; the code id is not checked.
    return !FromId.empty() && !ToId.empty() && !SheetId.empty();
}

int TCsSchConn::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword != "PATH") return 0;
    // Points are added in file order, which is the order of the route. Children other than PT are
    // passed over, and a PATH without points is still accepted.
    for (const std::unique_ptr<TNode>& point : child.Children)
        if (point && point->Name == "PT") AddParsedTo<TCsPoint>(Path, *point);
    return 1;
}

bool TCsSchNet::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    return !Id.empty();
}

bool TCsSchNetPoint::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    CodeId = t.NextToken();
    SheetId = t.NextToken();
    return !Id.empty() && !CodeId.empty() && !SheetId.empty();
}

int TCsSchNetPoint::HandleChild(const AnsiString& keyword, TNode& child) {
    return keyword == "PT" ? Position.ParseNode(&child) : 0;
}

bool TCsSchBus::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    LineCodeId = t.NextToken();
    SheetId = t.NextToken();
    return !Id.empty() && !LineCodeId.empty() && !SheetId.empty();
}

int TCsSchBus::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword != "OPENSHAPE") return 0;
    // The shape serves only to parse the record; the bus keeps its points and drops the rest. A
    // further OPENSHAPE replaces the path instead of extending it.
    TCsSchShape shape;
    if (!shape.ParseNode(&child)) return 0;
    Path = shape.Points();
    return 1;
}

bool TCsSchBusTerminal::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    BusId = t.NextToken();
    return !Id.empty() && !BusId.empty();
}

int TCsSchBusTerminal::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "PT") return AddParsedTo<TCsPoint>(Points, child);
    // SIGLOC is accepted, but nothing of it is stored.
    return keyword == "SIGLOC" ? 1 : 0;
}

bool TCsSchNetBlockTerm::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    BlockId = t.NextToken();
    return !Id.empty() && !BlockId.empty() && t.TryReadInteger(TerminalNumber);
}

bool TCsSchDocSymbol::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    SymbolId = t.NextToken();
    SheetId = t.NextToken();
    return !Id.empty() && !SymbolId.empty() && !SheetId.empty();
}

int TCsSchDocSymbol::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "PT") return Origin.ParseNode(&child);
    if (keyword == "SCALE") {
        TStringTokenizer t(child.Value);
        t.SetDelimiters(cArchiveBlanks);
        double n = 1.0, d = 1.0;
        // Both numbers are read into locals first, so a half-readable SCALE leaves the stored
        // scale unchanged. "1 2" sets numerator 1 and denominator 2.
        if (!t.TryReadDouble(n) || !t.TryReadDouble(d)) return 0;
        ScaleNumerator = n;
        ScaleDenominator = d;
        return 1;
    }
    return 0;
}

bool TCsBlock::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    return !Id.empty();
}

int TCsBlock::HandleChild(const AnsiString& keyword, TNode& child) {
    // A child without a keyword carries the id of the sheet the block is on.
    if (keyword.empty()) {
        SheetId = FirstToken(child.Value);
        return !SheetId.empty();
    }
    if (keyword == "CHILD") {
        ChildSheetId = FirstToken(child.Value);
        return !ChildSheetId.empty();
    }
    if (keyword == "PARENT") {
        ParentSheetId = FirstToken(child.Value);
        return !ParentSheetId.empty();
    }
    // Accepted without storing anything.
    if (keyword == "CLONE") return 1;
    if (keyword == "BLOCKNAME") {
        Name = FirstQuoted(child.Value);
        return 1;
    }
    if (keyword == "FIGURE") return AddParsedTo<TCsSchFigure>(Figures, child);
    if (keyword == "TERMINAL") return AddParsedTo<TCsTerminal>(Terminals, child);
    return 0;
}

int TCsSchNet::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "TERM") return AddParsedTo<TCsSchNetTerm>(Terms, child);
    if (keyword == "BLOCKTERM") return AddParsedTo<TCsSchNetBlockTerm>(BlockTerms, child);
    if (keyword == "BUSTERM") return AddParsedTo<TCsSchBusTerminal>(BusTerms, child);
    if (keyword == "CONN") return AddParsedTo<TCsSchConn>(Conns, child);
    if (keyword == "JPT" || keyword == "DANGLER") {
        // Both keywords share one point type; the flag is true for JPT and false for DANGLER.
        auto point = std::make_unique<TCsSchNetPoint>(keyword == "JPT");
        if (!point->ParseNode(&child)) return 0;
        Points.push_back(std::move(point));
        return 1;
    }
    if (keyword == "SIGNAME") {
        // An empty name is allowed here, and DisplayName then falls back to the signal number.
        SignalName = FirstQuoted(child.Value);
        return 1;
    }
    if (keyword == "NETCODE") {
        NetCode = Trim(child.Value);
        return !NetCode.empty();
    }
    if (keyword == "SIGNUM") {
        SignalNumber = Trim(child.Value);
        return 1;
    }
    return 0;
}

// A net with SIGNUM 12 and no SIGNAME shows as 12; one with a name shows that name in host form.
AnsiString TCsSchNet::DisplayName() const {
    return SignalName.empty() ? SignalNumber : QuotedNameToHost(SignalName);
}

int TCsSchematic::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "FIGURE") return AddParsedTo<TCsSchFigure>(Figures, child);
    if (keyword == "TEXT") return AddParsedTo<TCsText>(Texts, child);
    if (keyword == "SYMBOL") {
        auto instance = std::make_unique<TCsSchCompInstance>();
        // The result of Add is not needed, since an instance with a repeated id is kept as well.
        if (instance->ParseNode(&child)) Instances.Add(std::move(instance));
    }
    // The branches from here on do not return, because the same record must still reach the
    // Pending counts below.
    if (keyword == "NET") AddParsedTo<TCsSchNet>(Nets, child);
    if (keyword == "BLOCK") Blocks.AddNew(child);
    if (keyword == "BUS") Buses.AddNew(child);
    if (keyword == "DOCSYMBOL") {
        auto symbol = std::make_unique<TCsSchDocSymbol>();
        if (symbol->ParseNode(&child)) DocSymbols.AddDocSymbol(std::move(symbol));
    }
    // Counted whether or not parsing succeeded, so Pending covers the records found in the file,
    // not just the objects kept. These three kinds are counted with their key, NET and DOCSYMBOL
    // by keyword alone.
    if (keyword == "SYMBOL" || keyword == "BUS" || keyword == "BLOCK") {
        Pending.AddKeyed(keyword, child);
        return 1;
    }
    if (keyword == "NET" || keyword == "DOCSYMBOL") {
        Pending.Add(keyword);
        return 1;
    }
    return 0;
}

int TCsSchDesignArchive::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "PARTS") return PartDefs.ParseNode(&child);
    if (keyword == "SHEETS") return Sheets.ParseNode(&child);
    if (keyword == "SCHEMATIC") return Schematic.ParseNode(&child);
    if (keyword == "DISPLAY") return Display.ParseNode(&child);
    // Assignments and the symbol library are handled by the base archive, so a design file and a
    // library file share that code.
    return TCsSchArchive::HandleChild(keyword, child);
}
