// The base of every record of a Y-ZAN ASCII file.
//
// A record reads its own group from the token stream (Parse), skipping and
// logging what it does not know, and later makes its host object (Commit, or
// CommitToLibrary on the library road). The context every record shares is
// copied from its parent at construction: the parser, the two log sections,
// the units of the file, the library, netlist and design being built and
// the host board. Numbers are read with unit conversion to host units
// (1/10000 mil).
//
// The parse loop of every record: the container has consumed the "(" and
// keyword of the child's group; the child's Parse runs with Level 1 until
// the ")" that closes its own group. A keyword it knows is read at once (its
// own ")" follows and brings the level back); a child record consumes its
// closing ")", so the container lowers its Level by one after it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ComBase.h"
#include "RT_Importer_YZAN.h"
#include "RT_PCB.h"
#include "RT_PCBLayerInterfaces.h"
#include "RT_PcbApi.h"
#include "WinStrings.h"
#include "YZANParser.h"

class TPcbBoard;
class TPcbRuleEx;
class TOrvelLibrary;
class TOrvelNetlist;
class TOrvelPCBDesign;
struct IPCB_Board;
struct IPCB_ServerInterface;

// Record kinds (the codes used by the PCB records, with their display names
// in OrvelKindName).
enum TOrvelKind : uint8_t {
    okObject = 0,
    okPadShapeByLayer = 1,
    okViaShapeByLayer = 2,
    okFont = 3,
    okTextStyleDef = 4,
    okComponentHeader = 7,
    okCompPin = 8,
    okPadPinMapEntry = 9,
    okAttachedPattern = 10,
    okCompDef = 11,
    okLibrary = 12,
    okPCBDesign = 25,
    okDimension = 45,
    okTestPoint = 50,
    okPattern = 54,
    okAsciiHeader = 77,
    okAsciiFile = 78,
    okPadStyleDef = 79,
    okViaStyleDef = 80,
    okLayerContents = 81,
    okPatternDef = 82,
    okPatternDefExtended = 83,
    okBoardOutline = 95,
};

// The display name of a kind code; empty above 99.
const char* OrvelKindName(uint8_t kind);

// File units of plain numbers.
constexpr uint8_t cUnitsMil = 0;
constexpr uint8_t cUnitsMM = 1;
constexpr uint8_t cUnitsInch = 2;

struct TOrvelPoint {
    int32_t X = 0;
    int32_t Y = 0;
};

class TOrvelObject {
public:
    explicit TOrvelObject(TOrvelObject* parent);
    virtual ~TOrvelObject();
    TOrvelObject(const TOrvelObject&) = delete;
    TOrvelObject& operator=(const TOrvelObject&) = delete;

    ComPtr<IYZANImporter_LogSection> LoadLog;
    ComPtr<IYZANImporter_LogSection> ImportLog;
    TYZANParser* Parser = nullptr;
    IUnknown* TargetProject = nullptr;  // the host project; not counted, its holder keeps it
    ComPtr<IHandler_Status> StatusHandler;
    ComPtr<IYZANImporter_ImporterOption> ImporterOptions;
    // The small values sit together: a board holds a record for each of
    // its many thousand objects until they are all made.
    uint8_t Kind = okObject;
    uint8_t Units = cUnitsMil;
    bool LibraryMode = false;
    TV7_Layer HostLayer;
    PcbHandle ContainerHandle = nullptr;
    PcbHandle NetHandle = nullptr;
    PcbHandle HostObject = nullptr;
    int32_t Level = 0;
    int32_t SourceLine = 0;
    TOrvelLibrary* Library = nullptr;
    TOrvelNetlist* Netlist = nullptr;
    TOrvelPCBDesign* PcbDesign = nullptr;
    PcbHandle BoardHandle = nullptr;
    TPcbBoard* Board = nullptr;
    // Layer sets handed down by the design; only the design makes its own,
    // every other record has none until one is handed to it (a board of
    // many thousand records would spend a fifth of its reading memory on
    // sets it never uses).
    ComPtr<IPCB_LayerSet> SignalLayers;
    ComPtr<IPCB_LayerSet> PlaneLayers;
    TOrvelObject* Parent = nullptr;

    virtual void Parse();
    virtual void Commit();
    virtual void CommitToLibrary() {}
    virtual void Finish();
    virtual void SetLibrary(TOrvelLibrary* library) { Library = library; }
    virtual void SetNetlist(TOrvelNetlist* netlist) { Netlist = netlist; }
    virtual void SetBoard(TPcbBoard* board) { Board = board; }
    // The record as the PCB design, for the records that are one.
    virtual TOrvelPCBDesign* AsPCBDesign() { return nullptr; }

    // Value readers; each answers 0, false or empty without a parser. A
    // parenthesis where the value should stand is left for the loop, and a
    // missing, malformed or out-of-range value is logged with its line.
    int32_t ReadCoord();
    // A width, height or diameter: a negative one is logged and read as 0.
    int32_t ReadSize();
    int32_t ReadInteger();
    double ReadFloat();
    TOrvelPoint ReadPoint();
    bool ReadBoolean();
    ShortString ReadString();

    // Host lookups.
    PcbHandle FindHostNet(const AnsiString& name) const;
    // The host net of a record's net name; none for no name, and a name
    // the board has no net of is logged.
    PcbHandle NetOfRecord(const AnsiString& name);
    PcbHandle FindHostPad(const AnsiString& designator, const AnsiString& padName) const;
    ComPtr<IPCB_Board> GetBoardInterface() const;
    void SetLibraryLayerName(int32_t index, const AnsiString& name);

    void LogImportError(const AnsiString& text);
    void LogImportWarning(const AnsiString& text);
    void LogLoadError(const AnsiString& text);
    void LogLoadWarning(const AnsiString& text);
    void StepStatus(int32_t n);
    void SetStatusDetail(const AnsiString& text);

protected:
    // Consumes the rest of an unknown sub-group (logged once with its word
    // and line); a string (token 10002), or an unknown word at the record's
    // own level, is passed over.
    void SkipGroup(int32_t token);
    // A "(" read by the loop: one level deeper. A group that opens with
    // another "(" instead of a keyword is consumed whole (logged once with
    // its line).
    void OpenGroup() {
        ++Level;
        if (Parser->PeekChar() == '(') SkipUnnamedGroup();
    }
    // The group just opened with another "(": consumed whole, logged.
    void SkipUnnamedGroup();
    // The parse loop: runs until the ")" that closes the record's group, the
    // end of the data or an abort. keyword is called for every keyword token
    // and answers false for the ones it does not know (which are skipped).
    template <class F>
    void ParseLoop(F&& keyword);
    // The same inside one sub-group of the record: until the ")" that
    // closes the sub-group brings Level back to 1.
    template <class F>
    void ParseInner(F&& keyword);
    // One token of the loop: moves Level on parentheses, else asks keyword.
    template <class F>
    void ParseToken(int32_t token, F&& keyword);
    // Consumes the rest of the group just opened, without a log line (for
    // records kept only, whose unknown parts are no loss).
    void SkipGroupQuietly();
    friend bool SkippedForAnalysis(TOrvelObject& parent, int32_t token);
    // Whether the loop goes on.
    bool Reading() const { return Parser && Level > 0 && !Parser->AtEnd() && !Parser->Abort; }
    // A parenthesis stands where a value should (logged); nothing is read.
    bool ValueMissing() {
        const char next = Parser->PeekChar();
        return (next == '(' || next == ')') && LogMissingValue();
    }
    // Logs the missing value; true.
    bool LogMissingValue();
    // Logs the token just read as a value that could not be read.
    void LogBadValue();
    int32_t NextParserToken() { return Parser->NextToken(); }
    // The start of every Parse: false without a parser, else Level := 1.
    bool BeginParse();
};

// The PCB server module of the host, or none.
ComPtr<IPCB_ServerInterface> HostPcbServer();

// Shared helpers.
void ClearRuleScopes(TPcbRuleEx& rule);
AnsiString MakeUniqueRuleName(PcbHandle board, const AnsiString& prefix, uint8_t ruleKind);
double AngleOfLine(const TOrvelPoint& a, const TOrvelPoint& b);
int32_t PointDistance(const TOrvelPoint& a, const TOrvelPoint& b);
void MovePrimitivesToLayer(const std::vector<IUnknown*>& primitives, IPCB_LayerSet* layerSet, TV7_Layer layer);
inline void CopyPoint(const TOrvelPoint& source, TOrvelPoint& destination) { destination = source; }

// Design-level records and drawn primitives.
class TOrvelDesignObject : public TOrvelObject {
public:
    explicit TOrvelDesignObject(TOrvelObject* parent);
};

class TOrvelDrawObject : public TOrvelDesignObject {
public:
    using TOrvelDesignObject::TOrvelDesignObject;
};

// ---------------------------------------------------------------------------

template <class F>
void TOrvelObject::ParseToken(int32_t token, F&& keyword) {
    if (token == 10000) OpenGroup();
    else if (token == 10001) --Level;
    else if (!keyword(token)) SkipGroup(token);
}

template <class F>
void TOrvelObject::ParseLoop(F&& keyword) {
    while (Reading()) ParseToken(NextParserToken(), keyword);
}

template <class F>
void TOrvelObject::ParseInner(F&& keyword) {
    while (Reading() && Level > 1) ParseToken(NextParserToken(), keyword);
}

// Creates a child record of the parent, lets it read its group and lowers
// the parent's level for the ")" the child consumed.
template <class T, class Parent, class... Args>
T* ParseChild(Parent* parent, Args... args) {
    T* child = new T(parent, args...);
    child->Parse();
    --parent->Level;
    return child;
}
