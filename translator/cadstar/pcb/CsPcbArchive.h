// The PCB archive root ("CADSTARPCB"): the PCB code tables and layer
// definitions, a library of footprint symbols with their pads and component
// coppers, and the translation of a library archive into a host PCB library.
#pragma once

#include <map>

#include "CsPadCode.h"
#include "CsPcbShape.h"
#include "CsPcbText.h"
#include "CsSymbol.h"

class TCsPart;
struct IHandler_Status;

class TCsLayerPair : public TCsSetObject {
public:
    AnsiString Name;
    int32_t FirstNumber = 0, SecondNumber = 0;
    bool ParseTokens(TStringTokenizer& tokens) override;
};

class TCsSpacingCode : public TCsObject {
public:
    AnsiString Code;  // "T_T", "P_V"...
    double Gap = 0;
    bool ParseTokens(TStringTokenizer& tokens) override;
};

class TCsPcbCodeDefs : public TCsCodeDefs {
public:
    TCsSetObjectList<TCsPadCode> PadCodes;
    TCsSetObjectList<TCsPadCode> ViaCodes;
    TCsSetObjectList<TCsLayerPair> LayerPairs;
    TCsSetObjectList<TCsLineCode> CopperCodes;
    TCsList<TCsSpacingCode> SpacingCodes;  // record order
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    TCsPadCode* FindPadCode(const AnsiString& id) const { return PadCodes.Find(id); }
    TCsPadCode* FindViaCode(const AnsiString& id) const { return ViaCodes.Find(id); }
    TCsLayerPair* FindLayerPair(const AnsiString& id) const { return LayerPairs.Find(id); }
    TCsLineCode* FindCopperCode(const AnsiString& id) const { return CopperCodes.Find(id); }
    // Take the code; false for a duplicate Id, and the caller keeps it then.
    bool AddPadCode(std::unique_ptr<TCsPadCode>& code);
    bool AddViaCode(std::unique_ptr<TCsPadCode>& code);
    int SpacingCodeCount() const { return static_cast<int>(SpacingCodes.size()); }
    TCsSpacingCode* SpacingCode(int index) const;
};

class TCsPcbAssignments : public TCsAssignments {
public:
    TCsLayerDefs LayerDefs;
    TCsPcbAssignments() { CodeDefs = std::make_unique<TCsPcbCodeDefs>(); }
    // Records found one level above where they belong (a record before them
    // was closed early) and read as if in place, by keyword.
    std::map<AnsiString, int> Misplaced;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    // The line form of a footprint text file's code section.
    bool ReadFrom(TAsciiReader& reader) override;
    TCsPcbCodeDefs* PcbCodeDefs() const { return static_cast<TCsPcbCodeDefs*>(CodeDefs.get()); }
};

// The host clearance rule of a spacing code, not yet on a board; none for a
// code the host has no rule for. The name is unique among the names given
// (a counter is added to a repeated one).
ComPtr<IPCB_Rule> CreateClearanceRule(const TCsSpacingCode& code, std::vector<AnsiString>& usedNames);

class TCsPcbSymbol : public TCsSymbol {
public:
    TCsList<TCsPad> Pads;
    TCsList<TCsCompCopper> CompCoppers;
    double Height = 0;
    const TCsPart* LinkedPart = nullptr;  // set when a parts library links a part to this footprint
    // Footprint records found inside one of its drawing records (a record
    // before them was not closed) and read as the footprint's own, by keyword.
    std::map<AnsiString, int> Misplaced;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    void SetLinkedPart(const TCsPart* part) { LinkedPart = part; }
    // Figures and texts on the layer, moved to the origin (documentation symbols).
    void TranslateOnLayer(TCsHandleList& list, const TCsPcbAssignments& assignments, TV7_Layer layer);
};

// A footprint read from a footprint text file.
class TCdiSymbol : public TCsPcbSymbol {
public:
    TCsPoint SecondPoint;
    bool ReadFrom(TAsciiReader& reader) override;
};

class TCsPcbLibrary : public TCsLibrary {
public:
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    bool ReadFrom(TAsciiReader& reader) override;
};

class TCsPcbArchive : public TCsArchive {
public:
    TCsPcbArchive();
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    TCsPcbAssignments& PcbAssignments() const { return static_cast<TCsPcbAssignments&>(*Assignments); }
    // The whole library into the host library: layer stack, then one
    // footprint per symbol.
    bool Translate(IPCB_Library* library, IHandler_Status* status);
};

bool BuildLibraryComponent(TCsPcbSymbol& symbol, IPCB_LibComponent* component, const TCsPcbAssignments& assignments);
// A new host component of the symbol's objects around its origin, not yet
// placed or on a board; none when the host makes none.
// The regions of the footprint (its solid copper and figures) are not put in
// the component when held is given: they are handed back, moved to the
// origin, to be placed with the component (PlaceHeldRegions). padCodes gives
// pads (by number) a pad code of their own in place of the footprint's.
ComPtr<IPCB_Component> BuildBoardComponent(TCsPcbSymbol& symbol, const TCsPcbAssignments& assignments,
                                           TCsHandleList* held = nullptr,
                                           const std::map<int32_t, AnsiString>* padCodes = nullptr);
void TranslateLibrary(TCsPcbLibrary& library, IPCB_Library* host, const TCsPcbAssignments& assignments,
                      IHandler_Status* status);
