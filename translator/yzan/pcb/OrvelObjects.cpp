/*
 * Supplies what the Y-ZAN records have in common: the context taken from the parent, the readers
 * that turn tokens into host values, and the lookups that tie a record to objects on the host
 * board. Reading starts with BeginParse, and from there Level counts the open parentheses, so
 * whatever consumes a closing one must also lower Level. The readers peek before they take a token
 * and report trouble to LoadLog. Finish later picks Commit or CommitToLibrary; net lookups at that
 * stage report to ImportLog. Free helpers for rule names, line geometry and layer moves close the
 * code.
 */
#include "OrvelObjects.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "OrvelDesign.h"
#include "OrvelLibrary.h"
#include "PCB_Interfaces.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_PCBCoordinates.h"
#include "RT_PCBProcs.h"
#include "RT_PcbBinding.h"
#include "RT_PcbGroups.h"
#include "RT_PcbPrimitives.h"
#include "RT_PcbRules.h"
#include "YZANParser.h"

namespace {

// The position in the table is the kind code, so the order must agree with TOrvelKind: entry 45 is
// the dimension and entry 82 the pattern definition. An entry added or dropped in the middle would
// shift the name of each kind after it.
const char* const cKindNames[100] = {
    "YZAN Object",
    "Pad Shape BY Layer",
    "Via Shape By Layer",
    "YZAN Font",
    "YZAN TextStyle Def",
    "YZAN Attached Symbol",
    "YZAN Symbol Def",
    "YZAN Component Header",
    "YZAN Component Pin",
    "YZAN Pad-Pin Map Entry",
    "YZAN Attached Pattern",
    "YZAN Component Def",
    "YZAN Library",
    "YZAN Border",
    "YZAN Zones",
    "YZAN TitleSheet",
    "YZAN Grid Defs",
    "YZAN Field Def",
    "YZAN Note Def",
    "YZAN Field Set",
    "YZAN Design Info",
    "YZAN Design Header",
    "YZAN Layer Def",
    "YZAN PCB Print Settings",
    "YZAN Layer Sets",
    "YZAN PCB Design",
    "YZAN Sheet",
    "YZAN Sch Design Header",
    "YZAN Sch Design",
    "YZAN Symbol",
    "YZAN Component Inst",
    "YZAN Net Node",
    "YZAN Net",
    "YZAN Net Class",
    "YZAN Class 2 Class",
    "YZAN Netlist",
    "YZAN Draw Object",
    "YZAN Arc",
    "YZAN 3 Point Arc",
    "YZAN Attribute",
    "YZAN Layer Attributes",
    "YZAN Fill Polygon",
    "YZAN Copper Pour Island",
    "YZAN Metafile",
    "YZAN Detail",
    "YZAN Dimension",
    "YZAN Field",
    "YZAN From-To",
    "YZAN Glue Point",
    "YZAN Info Point",
    "YZAN Test Point",
    "YZAN Line",
    "YZAN Keep-out Line",
    "YZAN Pad",
    "YZAN Pattern",
    "YZAN Pick Point",
    "YZAN Plane",
    "YZAN Fillets",
    "YZAN PCB Poly",
    "YZAN Poly Cut-Out",
    "YZAN Poly Keep-Out",
    "YZAN Ref Point",
    "YZAN Room Inclusions List",
    "YZAN Room",
    "YZAN Table",
    "YZAN Text",
    "YZAN Via",
    "YZAN Bus",
    "YZAN Bus Entry",
    "YZAN IEEE Symbol",
    "YZAN Junction",
    "YZAN Pin Display",
    "YZAN Pin",
    "YZAN Poly",
    "YZAN Port",
    "YZAN Wire",
    "YZAN XRef",
    "YZAN ASCII Header",
    "YZAN ASCII File",
    "YZAN Pad Style Def",
    "YZAN Via Style Def",
    "YZAN Layer Contents",
    "YZAN Pattern Def",
    "YZAN Pattern Def Extended",
    "YZAN Layer List",
    "YZAN Ordered Layer List",
    "YZAN Print Region",
    "YZAN Design Region",
    "YZAN Design View",
    "YZAN Copper Pour",
    "YZAN Layer Set",
    "YZAN Test Point Association",
    "YZAN PolyPoint",
    "YZAN Enhanced Polygon",
    "YZAN Board Cutout",
    "YZAN Board Outline",
    "YZAN Layer Stackup Data",
    "YZAN Layers Stackup",
    "YZAN Layer Pairs",
    "YZAN Layer Pair",
};

// Every object of a kind in a container, in the host's order.
template <class F>
void ForEachHostObject(PcbHandle container, uint8_t kind, F&& f) {
    // The callback answers true to go on and false to stop. Stopping leaves the loop by break, so
    // the iterator is destroyed on that path too; a null container or iterator simply means no
    // objects.
    if (!container) return;
    PcbHandle it = Pcb_CreateIterator(container, kind, 0, NoLayer);
    if (!it) return;
    for (PcbHandle o = Pcb_GetFirstObject(it); o; o = Pcb_GetNextObject(it))
        if (!f(o)) break;
    Pcb_DestroyIterator(it);
}

// The limits are tested before the cast because converting a floating value outside the int32
// range is undefined in C++. The cast itself drops the fraction, so a caller that wants rounding
// does it first, as PointDistance does.
int32_t ClampCoord(long double v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

const char* OrvelKindName(uint8_t kind) { return kind < 100 ? cKindNames[kind] : ""; }

// The context is a snapshot: a field changed on the parent afterwards does not reach children that
// already exist. HostLayer, HostObject and the two layer sets are not copied. A record without a
// parent starts with the defaults, and its creator has to fill in the parser and the logs.
TOrvelObject::TOrvelObject(TOrvelObject* parent) : Parent(parent) {
    if (!parent) return;
    Parser = parent->Parser;
    TargetProject = parent->TargetProject;
    StatusHandler = parent->StatusHandler;
    LoadLog = parent->LoadLog;
    ImportLog = parent->ImportLog;
    ImporterOptions = parent->ImporterOptions;
    Units = parent->Units;
    ContainerHandle = parent->ContainerHandle;
    NetHandle = parent->NetHandle;
    LibraryMode = parent->LibraryMode;
    Library = parent->Library;
    Netlist = parent->Netlist;
    BoardHandle = parent->BoardHandle;
    Board = parent->Board;
    // The design does not need to point at itself: when the parent is the design, that parent is
    // taken, and deeper records inherit the pointer from theirs.
    TOrvelPCBDesign* design = parent->AsPCBDesign();
    PcbDesign = design ? design : parent->PcbDesign;
}

TOrvelObject::~TOrvelObject() = default;

// The design alone fills sets of its own (TOrvelPCBDesign); every other
// record reads the ones handed down to it, and one handed none reads no
// layers, as an empty set would.
TOrvelDesignObject::TOrvelDesignObject(TOrvelObject* parent) : TOrvelObject(parent) {}

void TOrvelObject::Parse() {
    if (!BeginParse()) return;
    SkipGroup(Parser->CurrentToken);
}

// SourceLine is kept because the parser has moved on by the time a record is committed;
// NetOfRecord quotes it in its warning.
bool TOrvelObject::BeginParse() {
    if (!Parser) return false;
    Level = 1;
    SourceLine = Parser->LineNo;
    return true;
}

// A derived record must have made HostObject before this runs; without one nothing happens. The
// object joins its container first and then its net, and either handle may be null.
void TOrvelObject::Commit() {
    if (!HostObject) return;
    if (ContainerHandle) Pcb_AddObjectToContainer(ContainerHandle, HostObject);
    if (NetHandle) Pcb_AddObjectToContainer(NetHandle, HostObject);
}

void TOrvelObject::Finish() {
    if (LibraryMode) CommitToLibrary();
    else Commit();
}

// Consumes an unknown group whose opening parenthesis and keyword are already read. In "(foo (bar
// 1) 2)" Level is 2 at "foo"; the skip runs through the last parenthesis and Level returns to 1.
// At Level 1 the word stands directly in the record, and skipping there would swallow the record's
// own closing parenthesis.
void TOrvelObject::SkipGroup(int32_t token) {
    // A string leaves the parser's current token as it was, so the token
    // just read decides.
    if (!Parser || token == cTokenString || token == 0 || Level < 2) return;
    // Logged before the skip, since skipping moves the parser past the word and line that the
    // message names.
    if (LoadLog) LoadLog->LogSkippedToken(AnsiToWide(Parser->TokenText), Parser->LineNo);
    int32_t depth = 1;
    Parser->SkipGroupTokens(depth);
    --Level;
}

void TOrvelObject::SkipGroupQuietly() {
    if (!Parser || Level < 2) return;  // a word at the record's own level: nothing to skip
    int32_t depth = 1;
    Parser->SkipGroupTokens(depth);
    --Level;
}

// For "((a) b)" the first parenthesis is read and counted in Level, while the second has only been
// peeked at; depth therefore starts at 1 for the first. Level drops only when depth reached 0,
// because the data may end before the group closes.
void TOrvelObject::SkipUnnamedGroup() {
    LogLoadWarning("Skipping a group without a keyword On Line " + IntToStr(Parser->LineNo));
    int32_t depth = 1;
    Parser->SkipGroupTokens(depth);
    if (depth == 0) --Level;
}

// ---------------------------------------------------------------------------
// Value readers

bool TOrvelObject::LogMissingValue() {
    // The parenthesis was only peeked at, so TokenText still holds the token before it, usually
    // the keyword whose value is absent. The constant true lets ValueMissing use the call as the
    // last part of its condition.
    LogLoadError("Missing value after " + Parser->TokenText + " On Line " + IntToStr(Parser->LineNo));
    return true;
}

void TOrvelObject::LogBadValue() {
    // A value cut off by the end of the file is reported as that end.
    if (Parser->AtEnd()) return;
    LogLoadError("Invalid value \"" + Parser->TokenText + "\" On Line " + IntToStr(Parser->LineNo));
}

namespace {

// [sign] digits [. digits] [e [sign] digits], then an optional unit word
// the coordinate conversion knows: the forms a coordinate takes in a file.
bool IsCoordText(const AnsiString& text) {
    AnsiString number = UpperCase(text);
    // At most one of these words can end a given text, so their order does not matter. The number
    // must be longer than the unit, so a bare "MM" stays whole and then fails for want of digits.
    for (const char* unit : {"MILLIMETERS", "MILLIMETRES", "MILLIMETER", "MILLIMETRE", "MILS", "MIL", "MM"}) {
        const size_t n = std::char_traits<char>::length(unit);
        if (number.size() > n && number.compare(number.size() - n, n, unit) == 0) {
            number.erase(number.size() - n);
            break;
        }
    }
    size_t i = 0, digits = 0;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
    while (i < number.size() && number[i] >= '0' && number[i] <= '9') ++i, ++digits;
    if (i < number.size() && number[i] == '.') {
        ++i;
        while (i < number.size() && number[i] >= '0' && number[i] <= '9') ++i, ++digits;
    }
    // Digits on either side of the point are enough: "5." and ".5" pass, "." and "-" do not.
    if (digits == 0) return false;
    if (i < number.size() && number[i] == 'E') {
        ++i;
        if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
        size_t exponent = 0;
        while (i < number.size() && number[i] >= '0' && number[i] <= '9') ++i, ++exponent;
        if (exponent == 0) return false;
    }
    // Anything left over rejects the text, so "10 MM" with a space inside fails, while "1.5E3MIL"
    // passes.
    return i == number.size();
}

// A coordinate written as a plain decimal number ([sign] digits [. digits],
// at least one digit, no unit and no exponent), read as the coordinate
// conversion reads it: the number in the file's unit (millimetres when
// imperial is false, else mils), rounded to the host's unit. False for any
// other text, which goes through the conversion itself.
bool PlainCoord(const AnsiString& text, bool imperial, int32_t& coord) {
    const size_t n = text.size();
    size_t i = n > 0 && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    size_t digits = 0, point = 0;
    int64_t whole = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            // Digits are counted without limit but only the first 15 are accumulated, which keeps
            // whole from overflowing. Longer numbers, and those with a point, do not use whole at
            // all.
            if (++digits <= 15) whole = whole * 10 + (c - '0');
        } else if (c == '.' && point == 0) {
            // Stored as index plus one so that a leading point, as in ".5", still differs from 0,
            // which means no point seen. A second point then falls through to the rejection.
            point = i + 1;
        } else {
            return false;
        }
    }
    if (digits == 0) return false;
    double value;
    // "-250" gives whole 250 and value -250 without a library call; "12.5" and numbers of 16
    // digits or more go through strtold.
    if (point == 0 && digits <= 15) {
        // A whole number of at most 15 digits is exact as a double.
        value = static_cast<double>(text[0] == '-' ? -whole : whole);
    } else {
        value = static_cast<double>(std::strtold(text.c_str(), nullptr));
    }
    coord = imperial ? MilsToCoordRounded(value) : MMToCoordRounded(value);
    return true;
}

}  // namespace

// Reads one number with its optional unit and answers host units. The number is converted as mils
// or millimetres, and factor then scales inches: "2 in" is converted as 2 mils, 20000 host units,
// and multiplied by 1000 to 20000000. A missing or malformed value gives 0.
int32_t TOrvelObject::ReadCoord() {
    if (!Parser || ValueMissing()) return 0;
    Parser->NextToken();
    bool imperial = Units != cUnitsMM;
    int32_t factor = Units == cUnitsInch ? 1000 : 1;
    const char next = Parser->PeekChar();
    // A following word that begins with i or m is consumed as the unit. If it is none of the three
    // known below, the file's own unit stays in force.
    const bool unitFollows = next == 'I' || next == 'M' || next == 'i' || next == 'm';
    // The number as a short string: the token's own text unless the unit's
    // token replaces it, or it is longer than a short string holds.
    ShortString kept;
    const bool copied = unitFollows || Parser->TokenText.size() > ShortString::MaxLength;
    if (copied) kept = Parser->TokenText;
    const AnsiString& number = copied ? kept.str() : Parser->TokenText;
    if (unitFollows) {
        Parser->NextToken();
        const AnsiString& unit = Parser->TokenText;
        if (SameText(unit, "mm")) {
            imperial = false;
            factor = 1;
        } else if (SameText(unit, "in")) {
            imperial = true;
            factor = 1000;
        } else if (SameText(unit, "mil")) {
            imperial = true;
            factor = 1;
        }
    }
    int32_t coord = 0;
    if (!PlainCoord(number, imperial, coord)) {
        if (!IsCoordText(number)) {
            LogBadValue();
            return 0;
        }
        const AnsiString upper = UpperCase(number);
        // A unit written onto the number overrides the file's unit, so the inch factor must go:
        // "10MM" in an inch file would otherwise come out 1000 times too large. The two searches
        // cover all the unit words IsCoordText accepts.
        if (upper.find("MM") != AnsiString::npos || upper.find("MIL") != AnsiString::npos) factor = 1;
        StringToCoordPcbclass(ShortString(number), coord, imperial);
    }
    // Multiplied in long double because the product can pass the int32 range: 300 inches is
    // 3000000 times 1000, which is clamped to 2147483647. A result exactly on a limit is reported
    // as clamped too.
    const int32_t value = ClampCoord(static_cast<long double>(coord) * factor);
    if (value == INT32_MAX || value == INT32_MIN)
        LogLoadWarning("Value " + number + " On Line " + IntToStr(Parser->LineNo) +
                       " is out of range; the nearest coordinate is used");
    return value;
}

int32_t TOrvelObject::ReadSize() {
    const int32_t size = ReadCoord();
    if (size >= 0) return size;
    LogLoadWarning("Negative size On Line " + IntToStr(Parser->LineNo) + "; 0 is used");
    return 0;
}

int32_t TOrvelObject::ReadInteger() {
    if (!Parser) return 0;
    // A missing number gives the marker cBadInteger, unlike ReadCoord, which gives 0; callers must
    // be ready for it. ReadFloat does the same with cBadFloat.
    if (ValueMissing()) return cBadInteger;
    const int32_t value = Parser->ReadInteger();
    if (Parser->NumberError) LogBadValue();
    return value;
}

double TOrvelObject::ReadFloat() {
    if (!Parser) return 0.0;
    if (ValueMissing()) return cBadFloat;
    const double value = Parser->ReadFloat();
    if (Parser->NumberError) LogBadValue();
    return value;
}

TOrvelPoint TOrvelObject::ReadPoint() {
    TOrvelPoint p;
    // X must be read before Y, as each call takes the next token. If only one number is present, Y
    // is 0 and the gap is logged.
    p.X = ReadCoord();
    p.Y = ReadCoord();
    return p;
}

bool TOrvelObject::ReadBoolean() {
    if (!Parser || ValueMissing()) return false;
    Parser->NextToken();
    // Any word other than "True", in whatever case, reads as false and is not logged.
    return SameText(Parser->TokenText, "True");
}

ShortString TOrvelObject::ReadString() {
    if (!Parser || ValueMissing()) return ShortString();
    Parser->NextToken();
    return ShortString(Parser->TokenText);
}

// ---------------------------------------------------------------------------
// Host lookups

PcbHandle TOrvelObject::FindHostNet(const AnsiString& name) const {
    // The netlist answers only when it belongs to the same board as this record. Otherwise the
    // nets of the board are fetched one after another until a name matches exactly, including
    // case.
    if (Netlist && BoardHandle && Netlist->BoardHandle == BoardHandle) return Netlist->HostNetNamed(name);
    PcbHandle found = nullptr;
    TPcbNet net;
    ForEachHostObject(BoardHandle, eNetObject, [&](PcbHandle h) {
        net.Handle = h;
        net.Exchange(cPcbFetch);
        if (net.Name.str() == name) found = h;
        return !found;
    });
    return found;
}

PcbHandle TOrvelObject::NetOfRecord(const AnsiString& name) {
    if (name.empty()) return nullptr;
    const PcbHandle net = FindHostNet(name);
    if (!net)
        LogImportWarning(AnsiString(OrvelKindName(Kind)) + " on line " + IntToStr(SourceLine) + " names the net \"" +
                         name + "\", which is not in the netlist; it was imported without a net");
    return net;
}

PcbHandle TOrvelObject::FindHostPad(const AnsiString& designator, const AnsiString& padName) const {
    PcbHandle found = nullptr;
    TPcbComponent component;
    TPcbPad pad;
    ForEachHostObject(BoardHandle, eComponentObject, [&](PcbHandle c) {
        component.Handle = c;
        component.Exchange(cPcbFetch);
        if (component.GetName().str() != designator) return true;
        ForEachHostObject(c, ePadObject, [&](PcbHandle p) {
            pad.Handle = p;
            pad.Exchange(cPcbFetch);
            if (pad.Name.str() == padName) found = p;
            return !found;
        });
        // A component with the right designator but no such pad does not end the search; a later
        // component bearing the same designator is still tried.
        return !found;
    });
    return found;
}

ComPtr<IPCB_ServerInterface> HostPcbServer() {
    ComPtr<IClient> client = GetClient();
    if (!client) return nullptr;
    IServerModule* raw = nullptr;
    if (FAILED(client->GetServerModuleByName(u"PCB", raw)) || !raw) return nullptr;
    // The returned pointer already carries a reference, so it is attached rather than counted
    // again. The interface handed back holds its own reference after module is released.
    ComPtr<IServerModule> module = ComPtr<IServerModule>::attach(raw);
    return module.as<IPCB_ServerInterface>();
}

// Answers null when there is no board handle, no PCB server or no board interface, so callers must
// test the result.
ComPtr<IPCB_Board> TOrvelObject::GetBoardInterface() const {
    if (!BoardHandle) return nullptr;
    ComPtr<IPCB_ServerInterface> server = HostPcbServer();
    if (!server) return nullptr;
    void* object = nullptr;
    bool found = false;
    if (FAILED(server->InterfaceOfHandle(BoardHandle, IPCB_Board::IID, object, found)) || !found || !object)
        return nullptr;
    return ComPtr<IPCB_Board>::attach(static_cast<IPCB_Board*>(object));
}

void TOrvelObject::SetLibraryLayerName(int32_t index, const AnsiString& name) {
    if (Library) Library->SetLayerName(index, name);
}

// ---------------------------------------------------------------------------
// Messages and status

void TOrvelObject::LogImportError(const AnsiString& text) {
    // Without a log section the text is dropped, so callers need no check of their own. The other
    // three message methods behave alike.
    if (ImportLog) ImportLog->AddText(cYZANLogError, AnsiToWide(text));
}

void TOrvelObject::LogImportWarning(const AnsiString& text) {
    if (ImportLog) ImportLog->AddText(cYZANLogWarning, AnsiToWide(text));
}

void TOrvelObject::LogLoadError(const AnsiString& text) {
    if (LoadLog) LoadLog->AddText(cYZANLogError, AnsiToWide(text));
}

void TOrvelObject::LogLoadWarning(const AnsiString& text) {
    if (LoadLog) LoadLog->AddText(cYZANLogWarning, AnsiToWide(text));
}

void TOrvelObject::StepStatus(int32_t n) {
    if (StatusHandler) StatusHandler->StepProgress(n);
}

void TOrvelObject::SetStatusDetail(const AnsiString& text) {
    if (StatusHandler) StatusHandler->SetText2(AnsiToWide(text));
}

// ---------------------------------------------------------------------------
// Shared helpers

void ClearRuleScopes(TPcbRuleEx& rule) {
    rule.Scope1Expression = "";
    rule.Scope2Expression = "";
}

// Finds the highest number in use after the prefix and adds one: with "Width_1" and "Width_3" on
// the board, prefix "Width" gives "Width_4", and with neither it gives "Width_1". Only rules of
// the given kind count, so a rule of another kind may bear the same name.
AnsiString MakeUniqueRuleName(PcbHandle board, const AnsiString& prefix, uint8_t ruleKind) {
    int32_t highest = 0;
    TPcbRuleEx rule;
    ForEachHostObject(board, eRuleObject, [&](PcbHandle h) {
        rule.Handle = h;
        rule.Exchange(cPcbFetch);
        if (rule.RuleKind != ruleKind) return true;
        AnsiString name = rule.Name.str();
        if (prefix.empty() || name.find(prefix) == AnsiString::npos) return true;
        const AnsiString cut = prefix + "_";
        // Each occurrence of the prefix with its underscore is cut out, so "Width_Width_2" leaves
        // "2".
        for (size_t at = name.find(cut); at != AnsiString::npos; at = name.find(cut)) name.erase(at, cut.size());
        int32_t n = 0;
        // What remains need not be a number: "Width" alone or "Width_old" counts as 0 and does not
        // raise the highest.
        if (!TryStrToInt(name, n)) n = 0;
        if (n > highest) highest = n;
        return true;
    });
    return Format("%s_%d", prefix, highest + 1);
}

// Direction from a to b in degrees, counter-clockwise from the positive X axis, at least 0 and
// below 360; coincident points give 0. The vertical case is settled before the division, which
// would otherwise be by zero.
double AngleOfLine(const TOrvelPoint& a, const TOrvelPoint& b) {
    constexpr double eps = 0.00001;
    const bool sameX = std::fabs(double(a.X) - b.X) < eps, sameY = std::fabs(double(a.Y) - b.Y) < eps;
    if (sameX && sameY) return 0;
    if (sameX) return a.Y < b.Y ? 90 : 270;
    if (sameY) return a.X >= b.X ? 180 : 0;
    // The arctangent covers only -90 to 90 degrees, so the quadrant is restored below. From (0,0)
    // to (10,-10) it gives -45, which becomes 315; to (-10,-10) it gives 45, which becomes 225.
    const double t = std::atan((double(b.Y) - a.Y) / (double(b.X) - a.X)) * 57.295779513082320877;
    if (a.X < b.X && a.Y < b.Y) return t;
    if (a.X < b.X && b.Y < a.Y) return t + 360;
    return t + 180;
}

int32_t PointDistance(const TOrvelPoint& a, const TOrvelPoint& b) {
    // Widened to double before subtracting, since the difference of two int32 coordinates can
    // overflow. The distance is rounded to the nearest unit and clamped.
    const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
    return ClampCoord(std::nearbyint(std::sqrt(dx * dx + dy * dy)));
}

void MovePrimitivesToLayer(const std::vector<IUnknown*>& primitives, IPCB_LayerSet* layerSet, TV7_Layer layer) {
    for (IUnknown* object : primitives) {
        if (!object) continue;
        ComPtr<IPCB_Primitive> primitive;
        if (FAILED(object->QueryInterface(IPCB_Primitive::IID, primitive.put_void())) || !primitive) continue;
        TV7_Layer current;
        if (FAILED(primitive->GetLayer(current))) continue;
        // Without a layer set each primitive is moved; with one, only those now on a layer of the
        // set. Null entries, objects that are not primitives and those whose layer cannot be read
        // are passed over.
        if (!layerSet || IsLayerInSet(current, layerSet)) primitive->SetLayer(layer);
    }
}
