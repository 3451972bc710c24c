/*
 * Reads parenthesised groups into objects and turns their numbers, units, justifications and turns
 * into host values. A loading object hands LoadGroup a keyword handler; LoadGroup walks the tokens
 * and tracks nesting in Depth, and sends words the handler does not know to SkipGroup. A child
 * takes over its parent's parser, so whatever one of them reads is consumed for both. The loader
 * state, message section and similar values are function-local statics, created on first use and
 * shared by all objects.
 */
#include "LintelObjects.h"
#include "RT_ClientServerInterface.h"

#include <cmath>
#include <cstdlib>

#include "Rt_Schematic.h"
#include "SysUtils.h"
#include "YZANParser.h"

namespace lintel {

TLoaderState& Loader() {
    static TLoaderState state;
    return state;
}

ComPtr<IYZANImporter_LogSection>& MessageSection() {
    static ComPtr<IYZANImporter_LogSection> section;
    return section;
}

int32_t& SimAttributeCount() {
    static int32_t count = 0;
    return count;
}

AnsiString& ModelPath() {
    static AnsiString path;
    return path;
}

void LogMessage(uint8_t kind, const AnsiString& text) {
    if (ComPtr<IYZANImporter_LogSection> section = MessageSection()) section->AddText(kind, AnsiToWide(text));
}

// ---------------------------------------------------------------------------
// TOrvelObject

TOrvelObject::TOrvelObject(TOrvelObject* parent) : Parent(parent) {
    // The context is copied once, so a later change to the parent does not reach children that
    // already exist.
    if (!parent) return;
    Parser = parent->Parser;
    Status = parent->Status;
    ImporterOptions = parent->ImporterOptions;
    FileUnits = parent->FileUnits;
    ConvertFlag = parent->ConvertFlag;
    Library = parent->Library;
    Netlist = parent->Netlist;
    HostContainer = parent->HostContainer;
    Units = FileUnits <= cUnitsInch ? FileUnits : 0;
}

ComPtr<ISch_BasicContainer> TOrvelObject::Container() const { return SchObjectFromReference(HostContainer); }

void TOrvelObject::SetContainer(ISch_BasicContainer* container) {
    HostContainer = nullptr;
    if (container) container->ObjectReference(HostContainer);
}

// Each call needs a matching EndProgress, which pops the texts pushed here.
void TOrvelObject::BeginProgress(const AnsiString& text, int32_t count) {
    if (!Status) return;
    Status->PushTexts();
    Status->StartProgress(count);
    Status->SetText1(AnsiToWide(text));
    Status->SetText2(AnsiToWide(text));
}

void TOrvelObject::StepProgress(const AnsiString& text, int32_t count) {
    if (!Status) return;
    Status->StepProgress(count);
    Status->SetText2(AnsiToWide(text));
}

void TOrvelObject::EndProgress() {
    if (!Status) return;
    Status->FinishProgress();
    Status->PopTexts();
}

// One mil is 10000 host units, so 1 mm gives 10000 / 0.0254 = 393700.79, rounded to 393701.
int32_t ValueToCoord(double value, uint8_t units) {
    double coord = 0;
    switch (units) {
        case cUnitsMil: coord = value * 10000; break;
        case cUnitsMM: coord = value * 10000 / 0.0254; break;
        case cUnitsInch: coord = value * 1000 * 10000; break;
        default: return 0;
    }
    // The range is tested before the cast because converting an out-of-range double to int32_t is
    // undefined.
    if (!std::isfinite(coord) || coord > 2147483647.0 || coord < -2147483648.0) return 0;
    return static_cast<int32_t>(std::nearbyint(coord));
}

// The two roundings matter near a half: 25004 becomes 2500.4, then 2500, then 2.5, and ends as 2,
// while rounding 2.5004 directly would give 3.
int32_t CoordToWholeMils(int32_t coord) {
    const double mils = std::nearbyint(coord / 10.0) / 1000.0;  // three decimals
    return static_cast<int32_t>(std::nearbyint(mils));
}

int32_t TOrvelObject::ReadCoord(bool asMils) {
    if (!Parser) return 0;
    Parser->ReadFloat();
    // What the text gives as a number (a bad text reads as far as it goes).
    const double value = std::strtod(Parser->TokenText.c_str(), nullptr);
    // Copied now because reading a unit suffix replaces TokenText, and the warning below needs the
    // number.
    const AnsiString number = Parser->TokenText;
    uint8_t units = FileUnits;
    bool known = true;
    const char next = Parser->PeekChar();
    // A suffix overrides the file's units for this value only. The word is consumed even when it
    // is no known unit, and the result is then 0.
    if (next == 'I' || next == 'M' || next == 'i' || next == 'm') {
        Parser->NextToken();
        const AnsiString unit = Parser->TokenText;
        if (SameText(unit, "mm")) units = cUnitsMM;
        else if (SameText(unit, "in")) units = cUnitsInch;
        else if (SameText(unit, "mil")) units = cUnitsMil;
        else known = false;
    }
    int32_t coord = known ? ValueToCoord(value, units) : 0;
    // A value beyond the 32-bit coordinates is held at the nearest one.
    const double scale = units == cUnitsMil ? 10000.0 : units == cUnitsMM ? 10000.0 / 0.0254
                       : units == cUnitsInch ? 1000.0 * 10000.0 : 0.0;
    // ValueToCoord answers 0 on overflow, so overflow is detected separately here: 215 in is
    // 2150000000 units and becomes INT32_MAX. An infinite value stays 0.
    if (known && scale > 0 && std::isfinite(value) && std::fabs(value * scale) > 2147483647.0) {
        coord = value > 0 ? INT32_MAX : INT32_MIN;
        LogMessage(cLogWarning, "Value " + number + " On Line " + IntToStr(Parser->LineNo) +
                                    " is out of range; the nearest coordinate is used");
    }
    return ConvertFlag && asMils ? CoordToWholeMils(coord) : coord;
}

int32_t TOrvelObject::ReadInteger() { return Parser ? Parser->ReadInteger() : 0; }
double TOrvelObject::ReadFloat() { return Parser ? Parser->ReadFloat() : 0; }

TLocation TOrvelObject::ReadPoint() {
    TLocation p;
    p.X = ReadCoord(false);
    p.Y = ReadCoord(false);
    return p;
}

bool TOrvelObject::ReadBoolean() {
    if (!Parser) return false;
    Parser->NextToken();
    return SameText(Parser->TokenText, "True");
}

AnsiString TOrvelObject::ReadString() {
    if (!Parser) return AnsiString();
    Parser->NextToken();
    return Parser->TokenText;
}

bool TOrvelObject::ParserDone() const { return !Parser || Parser->AtEnd() || Parser->Abort; }

// Discards the rest of a nested group that holds an unknown word. At depth 1 the word alone is
// ignored, since skipping from there would swallow the object's own closing parenthesis.
void TOrvelObject::SkipGroup(int32_t token) {
    if (!Parser || token == cTokenString || token == 0 || Depth < 2) return;
    if (token == cTokenUnknown && Parser->TokenText.empty()) return;  // a stray control character
    if (ComPtr<IYZANImporter_LogSection> section = MessageSection())
        section->LogSkippedToken(AnsiToWide(Parser->TokenText), Parser->LineNo);
    int32_t counter = 1;
    while (counter > 0 && !ParserDone()) {
        const int32_t t = Parser->NextToken();
        if (t == cTokenOpen) ++counter;
        else if (t == cTokenClose) --counter;
    }
    // The closing parenthesis was consumed by the loop above and will not reach LoadGroup, so its
    // level is taken off here.
    --Depth;
}

// For a nested (Width 5), the opening parenthesis raises Depth to 2, the handler reads 5 and
// answers eRead, and the closing one brings Depth back to 1.
void TOrvelObject::LoadGroup(const TKeywordHandler& handler, bool withStrings) {
    Depth = 1;
    while (Depth > 0 && !ParserDone()) {
        const int32_t token = Parser->NextToken();
        if (token == cTokenOpen) {
            ++Depth;
        } else if (token == cTokenClose) {
            --Depth;
        } else {
            const TKeywordResult result = token == cTokenString && !withStrings ? eUnknown : handler(token);
            // The child's own load loop has consumed its closing parenthesis, so this object
            // lowers its Depth itself.
            if (result == eChildLoaded) --Depth;
            else if (result == eUnknown) SkipGroup(token);
        }
    }
}

// ---------------------------------------------------------------------------
// Helpers

AnsiString CleanOverbarName(const AnsiString& name) {
    // For example, ~RD~ becomes R\D\, and a "~" without a partner overbars the rest of the name.
    if (name.find('~') == AnsiString::npos) return name;
    AnsiString out;
    bool overbar = false;
    for (char c : name) {
        if (c == '~') {
            overbar = !overbar;
            continue;
        }
        out += c;
        if (overbar) out += '\\';
    }
    return out;
}

AnsiString ReplaceDelimiters(const AnsiString& text, const AnsiString& delimiters, char replacement) {
    AnsiString out = text;
    for (char& c : out)
        if (delimiters.find(c) != AnsiString::npos) c = replacement;
    return out;
}

AnsiString CleanDocumentName(const AnsiString& name) { return ReplaceDelimiters(name, "/\\.,:;+-", '_'); }

// Exchanges 0-2 with 6-8 and keeps 3-5, so applying it twice restores the input. Values outside 0
// to 8 pass through unchanged.
int32_t JustificationToHost(int32_t j) {
    static const int32_t table[9] = {6, 7, 8, 3, 4, 5, 0, 1, 2};
    return j >= 0 && j <= 8 ? table[j] : j;
}

namespace {
int32_t Swap(const int32_t (&table)[9], int32_t j) { return j >= 0 && j <= 8 ? table[j] : j; }
constexpr int32_t kH[9] = {6, 7, 8, 3, 4, 5, 0, 1, 2};
constexpr int32_t kV[9] = {2, 1, 0, 5, 4, 3, 8, 7, 6};
constexpr int32_t kD[9] = {8, 7, 6, 5, 4, 3, 2, 1, 0};
}  // namespace

// Turns a mirrored or rotated text into an unmirrored one with 0 or 1 quarter turns (for input
// turns 0 to 3) by moving its justification instead. With j = 0, mirrored and no turns, kH gives 6
// with two turns, then kD gives 2 with none.
void UprightJustification(int32_t& j, int32_t& turns, bool& mirrored) {
    if (mirrored) {
        // Cleared before the recursive calls, which therefore go only one level deep.
        mirrored = false;
        switch (turns & 3) {
            case 0: j = Swap(kH, j); turns = 2; UprightJustification(j, turns, mirrored); return;
            case 1: j = Swap(kV, j); turns = 3; UprightJustification(j, turns, mirrored); return;
            case 2: j = Swap(kH, j); turns = 0; return;
            default: j = Swap(kV, j); turns = 1; return;
        }
    }
    if ((turns & 3) == 2) {
        j = Swap(kD, j);
        turns = 0;
    } else if ((turns & 3) == 3) {
        j = Swap(kD, j);
        turns = 1;
    }
}

int32_t RotationToHost(int32_t turns) {
    static const int32_t table[4] = {2, 3, 0, 1};
    return table[turns & 3];
}

// One turn takes (1, 0) to (0, 1). The mask lets negative turns work too: -1 acts as 3.
void RotateVector(int32_t& x, int32_t& y, int32_t turns) {
    const int32_t ox = x, oy = y;
    switch (turns & 3) {
        case 1: x = -oy; y = ox; break;
        case 2: x = -ox; y = -oy; break;
        case 3: x = oy; y = -ox; break;
        default: break;
    }
}

int32_t MirrorTurn(int32_t turns) {
    static const int32_t table[4] = {2, 1, 0, 3};
    return table[turns & 3];
}

// A pin at (100, 200) with length 30 and orientation 3 answers (100, 170); a null pin answers a
// default location.
TLocation PinHotSpot(ISch_Pin* pin) {
    TLocation at;
    if (!pin) return at;
    int32_t orientation = 0, length = 0;
    pin->GetState_Location(at);
    pin->GetState_Orientation(orientation);
    pin->GetState_PinLength(length);
    switch (orientation & 3) {
        case 0: at.X += length; break;
        case 1: at.Y += length; break;
        case 2: at.X -= length; break;
        default: at.Y -= length; break;
    }
    return at;
}

void AddWire(TLocation a, TLocation b, ISch_BasicContainer* container) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server || !container) return;
    ComPtr<ISch_BasicContainer> object =
        ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& o) { return server->SchObjectFactory(eSchWire, 0, o); });
    ComPtr<ISch_Wire> wire = object ? object.as<ISch_Wire>() : nullptr;
    if (!wire) return;
    // The count is set before the vertices, which are numbered from 1, and the wire joins the
    // container only once both ends are set.
    OleCheck(wire->SetState_VerticesCount(2));
    OleCheck(wire->SetState_Vertex(1, a));
    OleCheck(wire->SetState_Vertex(2, b));
    OleCheck(container->AddSchObject(wire.get()));
}

ComPtr<ISch_Parameter> FindParameter(ISch_BasicContainer* object, const AnsiString& name) {
    return FindSchParameterByName(object, name);
}

}  // namespace lintel
