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

// A placed symbol: its library symbol, sheet and origin, with the component
// name and part reference it carries (both empty for a plain symbol).
class TCsSchCompInstance : public TCsSetObject {
public:
    AnsiString SymdefId;
    AnsiString SheetId;
    TCsPoint Position;
    double Orientation = 0;  // archive angle units
    bool Mirror = false;
    AnsiString CompName;
    TCsAttrLoc CompNameLocation;
    bool HasCompNameLocation = false;
    AnsiString PartRef;
    // A global signal's symbol stands for its signal (a power object).
    bool IsGlobalSignal = false;
    AnsiString SignalName;
    TCsList<TCsAttribute> Attributes;
    AnsiString GateName;
    // A signal reference's symbol is drawing that names a signal.
    bool IsSignalRef = false;
    // SYMPINNAME: the pin name of a terminal (connector pins name theirs).
    std::vector<std::pair<int32_t, AnsiString>> PinNames;
    // SYMPINLABEL: the pin labels the instance shows, by terminal.
    std::vector<std::pair<int32_t, AnsiString>> PinLabels;
    // PINNUM: the part pin id of a terminal (1-based terminal index).
    std::vector<std::pair<int32_t, int32_t>> PinNumbers;
    // Set by the translation: the instance is one pin of a connector.
    bool IsConnector = false;
    // Position of the record among the design's instances (file order).
    size_t FileIndex = 0;
    // VSYMMASTER: the master symbol of which this record is a variant copy
    // (at the master's place), and the variant; a master names itself or
    // nothing.
    AnsiString VariantMasterId, VariantId;
    bool NamesAnotherMaster() const { return !VariantMasterId.empty() && UpperCase(VariantMasterId) != UpperCase(Id); }
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

// The design's placed symbols in file order, looked up by id (without
// regard to case; a repeated id finds the first record of it, and the later
// records are still placed where they lie).
class TCsSchCompMgr {
public:
    // False for an id already present (the instance is kept all the same).
    bool Add(std::unique_ptr<TCsSchCompInstance> instance);
    int Count() const { return static_cast<int>(all_.size()); }
    // In file order; nil outside 0..Count-1.
    TCsSchCompInstance* Instance(int index) const;
    TCsSchCompInstance* FindInstance(const AnsiString& id) const;
    // Every instance ordered by id (repeated ids in file order).
    std::vector<TCsSchCompInstance*> InKeyOrder() const;
    const TCsList<TCsSchCompInstance>& InFileOrder() const { return all_; }

private:
    TCsList<TCsSchCompInstance> all_;
    TStringIndex<TCsSchCompInstance> index_;
};

// What every node of a net has: its kind and the sheet it lies on.
class TCsSchNetNode : public TCsSetObject {
public:
    enum : uint8_t { nkJunction = 1, nkTerminal = 2, nkBusTerminal = 3, nkBlockTerminal = 4, nkDangler = 5 };
    explicit TCsSchNetNode(uint8_t kind) : NodeKind(kind) {}
    uint8_t NodeKind;
    AnsiString SheetId;  // read for junctions and danglers, set by the translation for the others
};

// A net node on a symbol terminal.
class TCsSchNetTerm : public TCsSchNetNode {
public:
    TCsSchNetTerm() : TCsSchNetNode(nkTerminal) {}
    AnsiString SymbolId;
    int32_t TerminalNumber = 0;
    bool ParseTokens(TStringTokenizer& tokens) override;
};

// A wire between two net nodes, drawn on one sheet along its path.
class TCsSchConn : public TCsObject {
public:
    AnsiString FromId;
    AnsiString ToId;
    AnsiString CodeId;
    AnsiString SheetId;
    TCsList<TCsPoint> Path;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

// A junction (JPT) or dangling end (DANGLER) of a net, at its own place.
class TCsSchNetPoint : public TCsSchNetNode {
public:
    explicit TCsSchNetPoint(bool junction) : TCsSchNetNode(junction ? nkJunction : nkDangler), IsJunction(junction) {}
    AnsiString CodeId;
    TCsPoint Position;
    bool IsJunction = true;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

// A bus: a drawn path on one sheet that groups signals.
class TCsSchBus : public TCsSetObject {
public:
    AnsiString LineCodeId, SheetId;
    std::vector<std::pair<double, double>> Path;  // the end point of each segment
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

// A net node on a bus: the short path by which the net leaves the bus.
class TCsSchBusTerminal : public TCsSchNetNode {
public:
    TCsSchBusTerminal() : TCsSchNetNode(nkBusTerminal) {}
    AnsiString BusId;
    TCsList<TCsPoint> Points;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

// A net node on a terminal of a block.
class TCsSchNetBlockTerm : public TCsSchNetNode {
public:
    TCsSchNetBlockTerm() : TCsSchNetNode(nkBlockTerminal) {}
    AnsiString BlockId;
    int32_t TerminalNumber = 0;
    bool ParseTokens(TStringTokenizer& tokens) override;
};

// A block: a rectangle on its sheet standing for a child sheet (a sheet
// symbol) or for its parent sheet (ports), with terminals on its edge.
class TCsBlock : public TCsSetObject {
public:
    AnsiString SheetId, ChildSheetId, ParentSheetId;
    AnsiString Name;
    TCsList<TCsFigure> Figures;  // TCsSchFigure
    TCsList<TCsTerminal> Terminals;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsSchNet : public TCsSetObject {
public:
    AnsiString NetCode;
    AnsiString SignalName;
    AnsiString SignalNumber;
    TCsList<TCsSchNetTerm> Terms;
    TCsList<TCsSchNetPoint> Points;  // junctions and dangling ends, in file order
    TCsList<TCsSchNetBlockTerm> BlockTerms;
    TCsList<TCsSchBusTerminal> BusTerms;
    TCsList<TCsSchConn> Conns;
    // The signal name in the host's notation, else the signal number.
    AnsiString DisplayName() const;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

// A drawing-frame symbol placed on one sheet or on "ALL_SHEETS".
class TCsSchDocSymbol : public TCsObject {
public:
    AnsiString Id, SymbolId, SheetId;
    double ScaleNumerator = 1.0, ScaleDenominator = 1.0;
    TCsPoint Origin;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

// The document symbols of the design: those on "ALL_SHEETS" and those of
// each sheet, in file order.
class TCsSchDocSymbolMgr {
public:
    void AddDocSymbol(std::unique_ptr<TCsSchDocSymbol> symbol);
    // Those on every sheet, then those of the sheet.
    void CollectForSheet(const AnsiString& sheetId, std::vector<const TCsSchDocSymbol*>& list) const;
    int Count() const;
    TCsList<TCsSchDocSymbol> AllSheets;
    std::map<AnsiString, TCsList<TCsSchDocSymbol>, TTextLess> BySheet;
};

class TCsSchematic : public TCsObject {
public:
    TCsSchCompMgr Instances;
    TCsList<TCsSchNet> Nets;           // file order
    TCsSetObjectList<TCsBlock> Blocks;  // key order
    TCsSetObjectList<TCsSchBus> Buses;  // key order
    TCsSchDocSymbolMgr DocSymbols;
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
