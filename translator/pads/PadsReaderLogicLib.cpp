// PADS Logic decals and part types of design sheets, and the part-type and
// schematic decal library loaders.
#include <vector>

#include "PadsLibPartDef.h"
#include "PadsLogicModel.h"
#include "PadsReader.h"
#include "PadsUtils.h"

namespace {

int32_t ToHostUnits(double value) {
    const double v = value * 10000;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(Round(v));
}

// The fields of text split at the delimiters (runs count as one).
std::vector<AnsiString> SplitFields(const AnsiString& text, const char* delimiters) {
    std::vector<AnsiString> fields;
    TStringTokenizer tokenizer;
    tokenizer.SetDelimiters(delimiters);
    AnsiString token;
    for (tokenizer.FirstToken(text, token); !token.empty(); tokenizer.NextToken(token)) fields.push_back(token);
    return fields;
}

int32_t FieldInteger(const std::vector<AnsiString>& fields, size_t index) {
    int32_t v = 0;
    if (index < fields.size()) TryStrToInt(fields[index], v);
    return v;
}

}  // namespace

bool TPADSReader::ReadHostNumber(int32_t& value) {
    double v = 0;
    if (!ReadNumber(v)) return false;
    value = ToHostUnits(v);
    return true;
}

TPadsLogicPoint TPADSReader::ReadHostPoint() {
    TPadsLogicPoint p;
    ReadHostNumber(p.X);
    ReadHostNumber(p.Y);
    return p;
}

// The X of a terminal line: the characters of "T123" or "P123" from the
// second one on.
bool TPADSReader::ReadTerminalX(int32_t& value, bool library) {
    const AnsiString text = token_.size() > 1 ? token_.substr(1, 20) : AnsiString();
    bool ok;
    if (library) {
        double v = 0;
        ok = TryStrToFloat(text, v);
        value = ok ? ToHostUnits(v) : 0;
    } else {
        ok = TryStrToInt(text, value);
        if (!ok) value = 0;
    }
    if (!ok) Log("Expected integer in line: " + LineText() + " at position " + IntToStr(tokenColumn_), 2);
    NextToken();
    return ok;
}

// ---------------------------------------------------------------------------
// Design decals

TPadsLogicTerminal* TPADSReader::ReadDesignTerminal() {
    auto* t = new TPadsLogicTerminal;
    SkipLineEnds();
    int32_t x = 0, y = 0;
    ReadTerminalX(x, false);
    ReadInteger(y);
    t->Position = TPadsLogicPoint{x, y};
    t->RotationFlag = ReadFlag();
    t->Orientation = ReadOrientation();
    t->FirstLabelPosition = ReadPoint();
    t->FirstLabelFlag = ReadFlag();
    t->FirstLabelJustification = ReadLogicJustification(t->FirstLabelFlag);
    t->SecondLabelPosition = ReadPoint();
    t->SecondLabelFlag = ReadFlag();
    t->SecondLabelJustification = ReadLogicJustification(t->SecondLabelFlag);
    ReadString(t->PinDecalName);
    SkipLineEnds();
    if (token_.find('P') == AnsiString::npos)
        Log("Expected P in line: " + LineText() + " at position " + IntToStr(tokenColumn_), 2);
    ReadTerminalX(x, false);
    ReadInteger(y);
    t->PLinePosition = TPadsLogicPoint{x, y};
    t->PLineFlag = ReadFlag();
    t->PLineJustification = ReadLogicJustification(t->PLineFlag);
    t->PLineSecondPosition = ReadPoint();
    t->PLineSecondFlag = ReadFlag();
    t->PLineSecondJustification = ReadLogicJustification(t->PLineSecondFlag);
    t->TerminalFlags = ReadTerminalFlags();
    return t;
}

TPadsLogicDecal* TPADSReader::ReadDesignDecal() {
    auto* decal = new TPadsLogicDecal;
    ReadString(decal->Name);
    ReadInteger(decal->Origin.X);
    ReadInteger(decal->Origin.Y);
    ReadInteger(decal->Value1);
    ReadInteger(decal->Value2);
    ReadInteger(decal->Value3);
    ReadInteger(decal->Value4);
    int32_t labels = 0, pieces = 0, texts = 0, terminals = 0;
    ReadInteger(labels);
    ReadInteger(pieces);
    ReadInteger(texts);
    ReadInteger(terminals);
    ReadInteger(decal->Flags);
    ReadInteger(decal->Value5);
    if (Version() == 24 || Version() == 25) {
        decal->Font1.reset(ReadFont());
        decal->Font2.reset(ReadFont());
    }
    SkipLineEnds();
    auto more = [&] { return !AtEndOfFile() && section_ == scCaeDecal; };
    for (int32_t i = 0; i < labels && more(); ++i) {
        const size_t mark = Mark();
        SkipLineEnds();
        auto* label = new TPadsLogicAttributeLabel;
        ReadLogicTextRecord(*label, true);
        decal->AddLabel(label);
        if (!MadeProgress(mark, "a decal label")) break;
    }
    for (int32_t i = 0; i < pieces && more(); ++i) {
        const size_t mark = Mark();
        SkipLineEnds();
        decal->AddPiece(ReadLogicPiece());
        if (!MadeProgress(mark, "a decal piece")) break;
    }
    for (int32_t i = 0; i < texts && more(); ++i) {
        const size_t mark = Mark();
        SkipLineEnds();
        auto* text = new TPadsLogicText;
        ReadLogicTextRecord(*text, false);
        decal->AddText(text);
        if (!MadeProgress(mark, "a decal text")) break;
    }
    for (int32_t i = 0; i < terminals && more(); ++i) {
        const size_t mark = Mark();
        decal->AddTerminal(ReadDesignTerminal());
        if (!MadeProgress(mark, "a decal terminal")) break;
    }
    SkipLineEnds();
    return decal;
}

void TPADSReader::ReadCaeDecalSection(TPadsLogicSheet& sheet) {
    SkipRestOfLine();
    SkipLineEnds();
    while (section_ == scCaeDecal && !AtEndOfFile()) {
        const size_t before = p_;
        sheet.AddDecal(ReadDesignDecal());
        if (p_ == before) NextToken();
    }
}

// ---------------------------------------------------------------------------
// Design part types

TPadsLogicGate* TPADSReader::ReadLogicGate() {
    auto* gate = new TPadsLogicGate;
    AnsiString text;
    ReadString(text);
    const std::vector<AnsiString> fields = SplitFields(text, ":");
    for (size_t i = 1; i < fields.size(); ++i) gate->AddDecalName(fields[i]);
    ReadInteger(gate->Value);
    int32_t pins = 0;
    ReadInteger(pins);
    NextToken();
    for (int32_t i = 0; i < pins && !AtEndOfFile() && section_ == scPartType; ++i) {
        const size_t mark = Mark();
        SkipLineEnds();
        AnsiString entry;
        ReadString(entry);
        const std::vector<AnsiString> f = SplitFields(entry, ".");
        auto* pin = new TPadsLogicGatePin;
        pin->PinNumber = FieldInteger(f, 0);
        pin->SwapNumber = FieldInteger(f, 1);
        if (f.size() > 2) pin->SetPinType(f[2]);
        if (f.size() > 3) pin->PinName = f[3];
        gate->AddPin(pin);
        if (kind_ == tkLineEnd) NextToken();
        if (!MadeProgress(mark, "a gate pin")) break;
    }
    return gate;
}

TPadsLogicPartTypeDefinition* TPADSReader::ReadLogicPartType() {
    auto* type = new TPadsLogicPartTypeDefinition;
    ReadString(type->Name);
    ReadString(type->SecondWord);
    int32_t gates = 0, signalPins = 0, pinNames = 0;
    ReadInteger(gates);
    ReadInteger(signalPins);
    type->Kind = ReadPartTypeKind();
    ReadInteger(type->Value);
    ReadInteger(pinNames);
    NextToken();
    auto more = [&] { return !AtEndOfFile() && section_ == scPartType; };
    type->SetGateCount(gates);
    for (int32_t g = 0; g < gates && more(); ++g) {
        SkipLineEnds();
        type->SetGate(g, ReadLogicGate());
    }
    for (int32_t s = 0; s < signalPins && more(); ++s) {
        SkipLineEnds();
        NextToken();
        AnsiString entry;
        ReadString(entry);
        const std::vector<AnsiString> f = SplitFields(entry, ".");
        auto* pin = new TPadsLogicSignalPin;
        pin->PinNumber = FieldInteger(f, 0);
        pin->SwapNumber = FieldInteger(f, 1);
        if (f.size() > 2) pin->SignalName = f[2];
        type->AddSignalPin(pin);
        SkipLineEnds();
    }
    const bool plain = type->Kind == 1 && gates == 1;
    for (int32_t i = 0; i < pinNames && more(); ++i) {
        const size_t mark = Mark();
        if (kind_ == tkLineEnd) SkipLineEnds();
        AnsiString name;
        ReadString(name);
        if (plain) {
            type->AddPinName(name);
            SkipLineEnds();
        } else {
            type->PinNames.AddObject(name, reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)));
        }
        if (!MadeProgress(mark, "a pin name")) break;
    }
    SkipLineEnds();
    return type;
}

void TPADSReader::ReadLogicPartTypeSection(TPadsLogicSheet& sheet) {
    SkipRestOfLine();
    SkipLineEnds();
    while (section_ == scPartType && !AtEndOfFile()) {
        const size_t before = p_;
        sheet.AddPartType(ReadLogicPartType());
        if (p_ == before) NextToken();
    }
}

// ---------------------------------------------------------------------------
// Part-type library

bool TPADSReader::ReadLibraryGateDef(TPadsLibPartDef& def) {
    AnsiString text;
    ReadString(text);
    const std::vector<AnsiString> fields = SplitFields(text, ":");
    if (fields.empty() || UpperCase(fields[0]) != "G") return false;
    auto* gate = new TPadsLibGateDef;
    def.GateDefs.push_back(gate);
    for (size_t i = 1; i < fields.size(); ++i) gate->DecalNames.Add(fields[i]);
    int32_t pins = 0;
    if (!ReadInteger(gate->Value) || !ReadInteger(pins)) return false;
    for (int32_t i = 0; i < pins && !AtEndOfFile(); ++i) {
        const size_t mark = Mark();
        if (kind_ == tkLineEnd) SkipLineEnds();
        AnsiString entry;
        ReadString(entry);
        auto* pin = new TPadsPinDef;
        gate->PinDefs.push_back(pin);
        if (!pin->Parse(entry)) return false;
        if (!MadeProgress(mark, "a gate pin")) break;
    }
    return true;
}

bool TPADSReader::ReadLibrarySignalPin(TPadsLibPartDef& def) {
    AnsiString word;
    ReadString(word);
    if (UpperCase(word) != "SIGPIN") return false;
    auto* pin = new TPadsLogicSignalPin;
    def.SignalPins.push_back(pin);
    if (!ReadInteger(pin->PinNumber) || !ReadInteger(pin->SwapNumber)) return false;
    ReadString(pin->SignalName);
    return true;
}

bool TPADSReader::ReadLibraryPartDef(TPadsLibPartDef& def) {
    ReadString(def.Name);
    AnsiString decals;
    ReadString(decals);
    def.SetDecalNames(decals);
    if (def.DecalNames.Count() == 0) return false;
    AnsiString units;
    ReadString(units);
    if (units == "M")
        def.Units = cPadsUnitsMetric;
    else if (units == "I")
        def.Units = cPadsUnitsMils;
    else
        return false;
    ReadString(def.LogicFamily);
    int32_t attributes = 0, gates = 0, signalPins = 0, pinNames = 0, unused = 0;
    if (!(ReadInteger(attributes) && ReadInteger(gates) && ReadInteger(signalPins) && ReadInteger(pinNames) &&
          ReadInteger(def.Value) && ReadInteger(unused)))
        return false;
    for (int32_t i = 0; i < attributes && !AtEndOfFile(); ++i) {
        const size_t mark = Mark();
        SkipLineEnds();
        auto* attribute = new TPadsLogicAttribute;
        ReadFieldLine(attribute->Name, attribute->Value);
        def.Attributes.push_back(attribute);
        NextToken();
        if (!MadeProgress(mark, "a part-type attribute")) break;
    }
    for (int32_t i = 0; i < gates; ++i) {
        const size_t mark = Mark();
        if (kind_ == tkLineEnd) SkipLineEnds();
        if (AtEndOfFile() || !ReadLibraryGateDef(def)) return false;
        if (!MadeProgress(mark, "a gate")) break;
    }
    for (int32_t i = 0; i < signalPins; ++i) {
        const size_t mark = Mark();
        if (kind_ == tkLineEnd) SkipLineEnds();
        if (AtEndOfFile() || !ReadLibrarySignalPin(def)) return false;
        if (!MadeProgress(mark, "a signal pin")) break;
    }
    for (int32_t i = 0; i < pinNames && !AtEndOfFile(); ++i) {
        const size_t mark = Mark();
        if (kind_ == tkLineEnd) SkipLineEnds();
        AnsiString name;
        ReadString(name);
        def.PinNames.Add(name);
        if (!MadeProgress(mark, "a pin name")) break;
    }
    if (pinNames > 0) def.BuildPinNameTable();
    return true;
}

bool TPADSReader::LoadPartTypeLibrary(const AnsiString& fileName, TPadsLibPartDefList& list) {
    if (!OpenFile(fileName)) return false;
    bool result = false;
    try {
        NextToken();
        AnsiString header;
        ReadString(header);
        if (header.find("PADS-LIBRARY-PART-TYPES-V4") != AnsiString::npos) {
            for (;;) {
                SkipRestOfLine();
                SkipLineEnds();
                if (token_ == "*END*") {
                    result = true;
                    break;
                }
                if (AtEndOfFile()) break;
                auto* def = new TPadsLibPartDef;
                if (!ReadLibraryPartDef(*def)) {
                    delete def;
                    break;
                }
                const AnsiString name = def->Name;
                list.AddPadsItemObject(name, def);
            }
        }
    } catch (const std::exception& e) {
        Log(AnsiString("Error while reading the file: ") + e.what(), 2);
        result = false;
    }
    CloseFile();
    return result;
}

// ---------------------------------------------------------------------------
// Schematic decal library

TPadsLogicPiece* TPADSReader::ReadLibraryLogicPiece() {
    TPadsLogicPiece* piece;
    if (PadsContainsOrEquals("OPEN", token_)) {
        piece = new TPadsLogicPiece;
        piece->Kind = cLogicPieceOpen;
    } else if (PadsContainsOrEquals("CLOSED", token_)) {
        piece = new TPadsLogicPiece;
        piece->Kind = cLogicPieceClosed;
    } else if (PadsContainsOrEquals("COPCLS", token_)) {
        piece = new TPadsLogicCopperClosedPiece;
        piece->Kind = cLogicPieceCopperClosed;
    } else if (PadsContainsOrEquals("CIRCLE", token_)) {
        piece = new TPadsLogicCirclePiece;
        piece->Kind = cLogicPieceCircle;
    } else {
        piece = new TPadsLogicPiece;
        if (PadsContainsOrEquals("COPOPN", token_)) piece->Kind = cLogicPieceCopperOpen;
    }
    NextToken();
    int32_t corners = 0, unused = 0;
    ReadInteger(corners);
    ReadHostNumber(piece->Width);
    ReadInteger(unused);
    ReadInteger(piece->LineStyle);
    for (int32_t i = 0; i < corners && !AtEndOfFile(); ++i) {
        const size_t mark = Mark();
        if (kind_ == tkLineEnd) SkipLineEnds();
        if (kind_ == tkSection) break;
        auto* corner = new TPadsLogicCoord;
        corner->Point = ReadHostPoint();
        if (!AtLineEnd()) {
            corner->IsStraight = false;
            ReadNumber(corner->StartAngle);
            ReadNumber(corner->SweepAngle);
            corner->BoxCorner1 = ReadHostPoint();
            corner->BoxCorner2 = ReadHostPoint();
        }
        piece->AddCorner(corner);
        if (!MadeProgress(mark, "a corner")) break;
    }
    return piece;
}

TPadsLogicTerminal* TPADSReader::ReadLibraryTerminal() {
    auto* t = new TPadsLogicTerminal;
    if (kind_ == tkLineEnd) SkipLineEnds();
    int32_t x = 0, y = 0;
    ReadTerminalX(x, true);
    ReadHostNumber(y);
    t->Position = TPadsLogicPoint{x, y};
    t->RotationFlag = ReadFlag();
    int32_t orientation = 0;
    ReadInteger(orientation);
    t->RawOrientation = orientation;
    t->Orientation = orientation >= 0 && orientation <= 3 ? static_cast<uint8_t>(orientation) : 0;
    t->FirstLabelPosition = ReadHostPoint();
    t->FirstLabelFlag = ReadFlag();
    t->FirstLabelJustification = ReadLogicJustification(t->FirstLabelFlag);
    t->SecondLabelPosition = ReadHostPoint();
    t->SecondLabelFlag = ReadFlag();
    t->SecondLabelJustification = ReadLogicJustification(t->SecondLabelFlag);
    if (!AtLineEnd())
        ReadString(t->PinDecalName);
    else
        SkipLineEnds();
    SkipLineEnds();
    ReadTerminalX(x, true);
    ReadHostNumber(y);
    t->PLinePosition = TPadsLogicPoint{x, y};
    t->PLineFlag = ReadFlag();
    t->PLineJustification = ReadLogicJustification(t->PLineFlag);
    t->PLineSecondPosition = ReadHostPoint();
    t->PLineSecondFlag = ReadFlag();
    t->PLineSecondJustification = ReadLogicJustification(t->PLineSecondFlag);
    t->TerminalFlags = ReadTerminalFlags();
    return t;
}

TPadsLogicDecal* TPADSReader::ReadLibraryLogicDecal() {
    auto* decal = new TPadsLogicDecal;
    ReadString(decal->Name);
    decal->Origin = ReadHostPoint();
    ReadHostNumber(decal->Value1);
    ReadHostNumber(decal->Value2);
    ReadHostNumber(decal->Value3);
    ReadHostNumber(decal->Value4);
    int32_t labels = 0, pieces = 0, texts = 0, terminals = 0;
    const bool ok = ReadInteger(labels) && ReadInteger(pieces) && ReadInteger(texts) && ReadInteger(terminals) &&
                    ReadInteger(decal->Flags);
    if (!ok) {
        delete decal;
        return nullptr;
    }
    decal->Font1.reset(ReadFont());
    decal->Font2.reset(ReadFont());
    for (int32_t i = 0; i < labels && !AtEndOfFile(); ++i) {
        const size_t mark = Mark();
        if (kind_ == tkLineEnd) SkipLineEnds();
        auto* label = new TPadsLogicAttributeLabel;
        label->Position = ReadHostPoint();
        label->RotationFlag = ReadFlag();
        int32_t raw = 0;
        ReadInteger(raw);
        label->RawJustification = static_cast<uint32_t>(raw);
        ReadHostNumber(label->Height);
        ReadHostNumber(label->Width);
        label->Font.reset(ReadFont());
        label->Text = ReadRestOfLine();
        label->AttributeName = label->Text;
        SkipLineEnds();
        decal->AddLabel(label);
        if (!MadeProgress(mark, "a decal label")) break;
    }
    for (int32_t i = 0; i < pieces && !AtEndOfFile(); ++i) {
        const size_t mark = Mark();
        if (kind_ == tkLineEnd) SkipLineEnds();
        decal->AddPiece(ReadLibraryLogicPiece());
        if (!MadeProgress(mark, "a decal piece")) break;
    }
    for (int32_t i = 0; i < texts && !AtEndOfFile(); ++i) {
        const size_t mark = Mark();
        if (kind_ == tkLineEnd) SkipLineEnds();
        auto* text = new TPadsLogicText;
        text->Position = ReadHostPoint();
        text->RotationFlag = ReadFlag();
        int32_t unused = 0, raw = 0, display = 0;
        ReadInteger(unused);
        ReadHostNumber(text->Height);
        ReadHostNumber(text->Width);
        ReadInteger(text->LibraryValue1);
        ReadInteger(raw);
        text->RawJustification = static_cast<uint32_t>(raw);
        ReadInteger(text->LibraryValue2);
        ReadInteger(display);
        text->DisplayFlag = display != 0;
        text->Font.reset(ReadFont());
        text->Text = ReadRestOfLine();
        decal->AddText(text);
        if (!MadeProgress(mark, "a decal text")) break;
    }
    for (int32_t i = 0; i < terminals && !AtEndOfFile(); ++i) {
        const size_t mark = Mark();
        decal->AddTerminal(ReadLibraryTerminal());
        if (!MadeProgress(mark, "a decal terminal")) break;
    }
    return decal;
}

bool TPADSReader::LoadSchDecalLibrary(const AnsiString& fileName, TPadsLogicDecalList& list) {
    if (!OpenFile(fileName)) return false;
    bool result = false;
    try {
        NextToken();
        AnsiString header;
        ReadString(header);
        if (header.find("PADS-LIBRARY-SCH-DECALS-V4") != AnsiString::npos) {
            for (;;) {
                SkipRestOfLine();
                SkipLineEnds();
                if (token_ == "*END*") {
                    result = true;
                    break;
                }
                if (AtEndOfFile()) break;
                const size_t before = p_;
                TPadsLogicDecal* decal = ReadLibraryLogicDecal();
                if (!decal) break;
                const AnsiString name = decal->Name;
                list.AddPadsItemObject(name, decal);
                if (p_ == before) break;
            }
        }
    } catch (const std::exception& e) {
        Log(AnsiString("Error while reading the file: ") + e.what(), 2);
        result = false;
    }
    CloseFile();
    return result;
}
