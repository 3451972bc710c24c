// The schematic loader's object model: the base of every object read from a
// Y-ZAN ASCII schematic or library (context links, the generic load loop with
// its nesting counter and skip rule, value readers with unit conversion,
// progress), the loader-wide state every road writes first, and the small
// helpers the object classes share.
//
// The classes share their names with the Y-ZAN PCB model but are a separate
// model with the loader's own token numbers; everything lives in namespace
// lintel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ComBase.h"
#include "RT_Importer_YZAN.h"
#include "SchInterfaces.h"
#include "WinStrings.h"

class TYZANParser;

namespace lintel {

class TOrvelLibrary;
class TOrvelNetlist;

// ---------------------------------------------------------------------------
// Loader-wide state: one set per loaded library, written by every road
// before it builds and never reset.

struct TLoaderState {
    AnsiString ProjectPath;   // the host project receiving the documents
    AnsiString ProjectDir;    // where new documents go, with a trailing "/"
    bool IsDesignRoad = true;
    bool ProjectGiven = false;
    bool ShowDialogs = true;
    // The schematic library file this import created (empty when none): the
    // only library the design road removes again.
    AnsiString CreatedLibraryPath;
};
TLoaderState& Loader();

// The section the objects write their messages into (nil for none), the
// simulation attributes counted by the library side and the model folder.
ComPtr<IYZANImporter_LogSection>& MessageSection();
int32_t& SimAttributeCount();
AnsiString& ModelPath();

// Message kinds of the log.
constexpr uint8_t cLogError = 0;
constexpr uint8_t cLogWarning = 1;
constexpr uint8_t cLogEvent = 2;
// Writes one entry into the message section; nothing without one.
void LogMessage(uint8_t kind, const AnsiString& text);

// Units of a file: 0 mil, 1 mm, 2 inch.
constexpr uint8_t cUnitsMil = 0;
constexpr uint8_t cUnitsMM = 1;
constexpr uint8_t cUnitsInch = 2;

// ---------------------------------------------------------------------------

class TOrvelObject {
public:
    // With a parent, the parser, status, options, units, convert flag,
    // library, netlist and host container are taken from it.
    explicit TOrvelObject(TOrvelObject* parent);
    virtual ~TOrvelObject() = default;
    TOrvelObject(const TOrvelObject&) = delete;
    TOrvelObject& operator=(const TOrvelObject&) = delete;

    virtual void Load() {}
    virtual void Build() {}
    virtual void SetLibrary(TOrvelLibrary* library) { Library = library; }
    virtual void SetNetlist(TOrvelNetlist* netlist) { Netlist = netlist; }
    // A straight line answers its two ends (the title-sheet margin rule asks
    // every object it builds); any other object answers false.
    virtual bool LineEnds(TLocation& a, TLocation& b) const {
        (void)a;
        (void)b;
        return false;
    }

    // The host container as an interface (nil when none or gone).
    ComPtr<ISch_BasicContainer> Container() const;
    void SetContainer(ISch_BasicContainer* container);

    // Progress; nothing without a status handler.
    void BeginProgress(const AnsiString& text, int32_t count);
    void StepProgress(const AnsiString& text, int32_t count = 1);
    void EndProgress();

    // Value readers; without a parser they answer 0, false or empty.
    int32_t ReadCoord(bool asMils = false);
    int32_t ReadInteger();
    double ReadFloat();
    TLocation ReadPoint();
    bool ReadBoolean();
    AnsiString ReadString();
    // The skip rule for the unknown word just read (token and its text).
    void SkipGroup(int32_t token);

    // What a keyword handler of the load loop did with its token.
    enum TKeywordResult { eUnknown, eRead, eChildLoaded };
    using TKeywordHandler = std::function<TKeywordResult(int32_t token)>;
    // The generic load loop from depth 1 to the group's closing parenthesis.
    // Quoted strings go to the handler too when withStrings is set.
    void LoadGroup(const TKeywordHandler& handler, bool withStrings = false);
    // The parser has ended its text or was aborted.
    bool ParserDone() const;

    TSchObjectHandle HostContainer = nullptr;
    TOrvelObject* Parent = nullptr;
    TYZANParser* Parser = nullptr;
    ComPtr<IHandler_Status> Status;
    ComPtr<IYZANImporter_ImporterOption> ImporterOptions;
    uint8_t Kind = 0;
    uint8_t FileUnits = cUnitsMil;
    bool ConvertFlag = false;
    int32_t Depth = 0;
    TOrvelLibrary* Library = nullptr;
    TOrvelNetlist* Netlist = nullptr;
    int32_t OriginX = 0;
    int32_t OriginY = 0;
    TOrvelObject* Owner = nullptr;
    int32_t SubNetIndex = -1;
    int32_t Units = 0;
};

// A list that owns its objects.
template <class T>
using TOwnedList = std::vector<std::unique_ptr<T>>;

// ---------------------------------------------------------------------------
// Helpers of the object unit.

// Host units of a value in the units (0 mil, 1 mm, 2 inch; 0 for others),
// rounded half to even.
int32_t ValueToCoord(double value, uint8_t units);
// Host units as whole mils: the fraction rounded to three decimals, then to
// the nearest integer (half to even).
int32_t CoordToWholeMils(int32_t coord);

// "~" toggles an overbar: each overbarred character is followed by "\".
AnsiString CleanOverbarName(const AnsiString& name);
// Every character of delimiters replaced by replacement.
AnsiString ReplaceDelimiters(const AnsiString& text, const AnsiString& delimiters, char replacement);
// A sheet or document name as it becomes a file name: "/\.,:;+-" to "_".
AnsiString CleanDocumentName(const AnsiString& name);

int32_t JustificationToHost(int32_t justification);
void UprightJustification(int32_t& justification, int32_t& quarterTurns, bool& mirrored);
int32_t RotationToHost(int32_t quarterTurns);
void RotateVector(int32_t& x, int32_t& y, int32_t quarterTurns);
inline int32_t AddQuarterTurns(int32_t a, int32_t b) { return (a + b) & 3; }
int32_t MirrorTurn(int32_t quarterTurns);

// The electrical end of a host pin: its location moved by its length along
// its orientation.
TLocation PinHotSpot(ISch_Pin* pin);
inline bool PointsEqual(TLocation a, TLocation b) { return a == b; }
// A two-vertex host wire added to the container.
void AddWire(TLocation a, TLocation b, ISch_BasicContainer* container);
// The first parameter child whose name equals name (case ignored).
ComPtr<ISch_Parameter> FindParameter(ISch_BasicContainer* object, const AnsiString& name);

}  // namespace lintel
