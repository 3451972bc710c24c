// PADS Logic decals and part types of design sheets, and the part-type and
// schematic decal library loaders.
#include <cmath>
#include <vector>

#include "PadsLibPartDef.h"
#include "PadsLogicModel.h"
#include "PadsReader.h"
#include "PadsUtils.h"

namespace {

// Host units of a library number (the value times 10000, rounded), within
// the range a sheet holds (100000 mils either way: a point moved by another
// stays a host coordinate); a value outside it is clamped to it.
constexpr double cHostLimit = 1e9;

// Examples: 1.25 gives 12500, and 150000 would give 1.5e9, so it becomes 1e9. Two values at the
// limit add up to 2e9, which still fits an int32_t. clamped is set to true when needed but is not
// reset, so callers start it at false.
int32_t ToHostUnits(double value, bool& clamped) {
    const double v = value * 10000;
    // NaN compares false with both limits, so without this test it would reach the cast to
    // int32_t, which is undefined for it.
    if (std::isnan(v)) {
        clamped = true;
        return 0;
    }
    if (v > cHostLimit || v < -cHostLimit) {
        clamped = true;
        return static_cast<int32_t>(v > 0 ? cHostLimit : -cHostLimit);
    }
    return static_cast<int32_t>(Round(v));
}

// The fields of text split at the delimiters (runs count as one).
std::vector<AnsiString> SplitFields(const AnsiString& text, const char* delimiters) {
    std::vector<AnsiString> fields;
    TStringTokenizer tokenizer;
    tokenizer.SetDelimiters(delimiters);
    AnsiString token;
    // An empty token ends the loop, so the result holds no empty fields. "G:NAND:NOR" split at ":"
    // gives G, NAND and NOR.
    for (tokenizer.FirstToken(text, token); !token.empty(); tokenizer.NextToken(token)) fields.push_back(token);
    return fields;
}

// A missing field counts as 0, so the callers can ask for a swap number that a short entry does
// not hold: "7" gives pin 7 and swap 0.
int32_t FieldInteger(const std::vector<AnsiString>& fields, size_t index) {
    int32_t v = 0;
    if (index < fields.size()) TryStrToInt(fields[index], v);
    return v;
}

}  // namespace

// Finds the kind word followed by "-V" and returns "V" with the characters after it, up to a star,
// a dash, a blank or the end. With the kind PADS-LIBRARY-PART-TYPES the header
// "*PADS-LIBRARY-PART-TYPES-V9*" gives "V9". The search runs on upper-case copies, so the case of
// the header does not matter. An empty result means the header is of another kind.
AnsiString PadsLibraryHeaderVersion(const AnsiString& header, const char* kindWord) {
    const AnsiString upper = UpperCase(header);
    const AnsiString word = UpperCase(AnsiString(kindWord)) + "-V";
    const size_t at = upper.find(word);
    if (at == AnsiString::npos) return AnsiString();
    size_t end = at + word.size();
    while (end < upper.size() && upper[end] != '*' && upper[end] != '-' && upper[end] != ' ') ++end;
    return "V" + upper.substr(at + word.size(), end - at - word.size());
}

bool IsReadablePadsLibraryVersion(const AnsiString& version) {
    // A header that ends right after its "-V" gives the bare text "V". It is refused here, before
    // the part after the letter is converted: "V3" gives 3 and is refused, "V9" gives 9 and
    // passes.
    if (version.size() < 2) return false;
    double number = 0;
    return TryStrToFloat(version.substr(1), number) && number >= 4;
}

// The header of a Logic library: refused with an error line when it is not
// of the kind or of a version before V4; a version after V4 is read with the
// 2007 layout and named in a warning.
bool TPADSReader::CheckLibraryHeader(const AnsiString& header, const char* kindWord, const char* what,
                                     bool& layout2007) {
    // Set before the first return, so the caller has a defined value even when the header is
    // refused.
    layout2007 = false;
    const AnsiString version = PadsLibraryHeaderVersion(header, kindWord);
    if (version.empty()) {
        Log(AnsiString("The file is not a PADS ") + what + ": its first line does not hold " + kindWord +
                " (found: " + header + ").",
            2);
        return false;
    }
    if (!IsReadablePadsLibraryVersion(version)) {
        Log(AnsiString("The PADS ") + what + " version " + version + " is not read (V4 and later are).", 2);
        return false;
    }
    // The comparison is on the text: exactly "V4" keeps the V4 layout, and every other version
    // that passed the test above gets the 2007 layout and the warning.
    if (version == "V4") return true;
    layout2007 = true;
    Log(AnsiString("The PADS ") + what + " version " + version +
            " is newer than V4: it is read with the 2007 layout (a TIMESTAMP line, GATE blocks with a decal and a "
            "pin per line).",
        1);
    return true;
}

bool TPADSReader::ReadHostNumber(int32_t& value) {
    // The token and its line are copied before ReadNumber moves the reader on; otherwise the
    // warning could quote the next token or the next line.
    const AnsiString text = token_;
    const AnsiString line = LineText();
    double v = 0;
    // On a failed read value stays as the caller set it, so callers that ignore the result must
    // give it a start value. A clamped number still counts as read.
    if (!ReadNumber(v)) return false;
    bool clamped = false;
    value = ToHostUnits(v, clamped);
    if (clamped) LogClampedNumber(text, line);
    return true;
}

void TPADSReader::LogClampedNumber(const AnsiString& text, const AnsiString& line) {
    Log("The number " + text + " in line " + line +
            " lies outside the range of 100000 mils either way that a sheet holds: it is clamped to it.",
        1);
}

TPadsLogicPoint TPADSReader::ReadHostPoint() {
    // X is read before Y, as the file has them. Failures are not passed on: a coordinate that
    // cannot be read keeps the value a new point starts with.
    TPadsLogicPoint p;
    ReadHostNumber(p.X);
    ReadHostNumber(p.Y);
    return p;
}

// The X of a terminal line: the characters of "T123" or "P123" from the
// second one on.
bool TPADSReader::ReadTerminalX(int32_t& value, bool library) {
    // The letter and the first number form one token, so the number is cut out of it, 20
    // characters at most. "T100" gives 100 for a design, where numbers are plain integers, and
    // 1000000 for a library, where they are scaled to host units. The letter itself is not checked
    // here.
    const AnsiString text = token_.size() > 1 ? token_.substr(1, 20) : AnsiString();
    bool ok;
    if (library) {
        double v = 0;
        ok = TryStrToFloat(text, v);
        bool clamped = false;
        value = ok ? ToHostUnits(v, clamped) : 0;
        if (clamped) LogClampedNumber(text, LineText());
    } else {
        ok = TryStrToInt(text, value);
        if (!ok) value = 0;
    }
    if (!ok) Log("Expected integer in line: " + LineText() + " at position " + IntToStr(tokenColumn_), 2);
    // The token is passed over even when its number is bad, so the caller's next read starts at
    // the y value and the fields after it keep their places.
    NextToken();
    return ok;
}

// ---------------------------------------------------------------------------
// Design decals

TPadsLogicTerminal* TPADSReader::ReadDesignTerminal() {
    // A terminal takes two lines. The first, with the T token, holds the position, two labels and
    // the pin decal name; the second, with the P token, holds two more positions and the terminal
    // flags. The reads follow the field order of the file, so none can be moved or dropped without
    // shifting the ones after it. The caller takes over the returned object.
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
    // The justification is worked out with the flag read just before it, so the flag must be
    // stored first. The same holds for the other three pairs.
    t->FirstLabelJustification = ReadLogicJustification(t->FirstLabelFlag);
    t->SecondLabelPosition = ReadPoint();
    t->SecondLabelFlag = ReadFlag();
    t->SecondLabelJustification = ReadLogicJustification(t->SecondLabelFlag);
    ReadString(t->PinDecalName);
    SkipLineEnds();
    // A missing P is logged but does not stop the terminal: the token is still read as the x of
    // the second line.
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

// The header line gives the counts of labels, pieces, texts and terminals, and these drive the
// four loops below in the same order. The design form reads plain integers, while
// ReadLibraryLogicDecal scales its coordinates to host units. The caller takes over the decal.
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
    // The later layout (V9.0 on) ends the header after one value and puts
    // a TIMESTAMP line and the two fonts on lines of their own.
    if (!AtLineEnd()) ReadInteger(decal->Value5);
    // Only these two version codes have fonts in the decal header. For the others the reader goes
    // straight to the labels, since a font read here would take up the first item.
    if (Version() == 24 || Version() == 25) {
        if (kind_ == tkLineEnd) {
            NextToken();
            if (TokenIs("TIMESTAMP")) SkipRestOfLine();
        }
        decal->Font1.reset(ReadFont());
        decal->Font2.reset(ReadFont());
    }
    SkipLineEnds();
    // A count larger than what the file holds would make the loops read the next section as decal
    // items; the test of section_ ends them where that section starts.
    auto more = [&] { return !AtEndOfFile() && section_ == scCaeDecal; };
    for (int32_t i = 0; i < labels && more(); ++i) {
        // Mark and MadeProgress guard each counted loop: when an item did not move the reader, the
        // loop ends instead of repeating the same failed read up to the announced count.
        const size_t mark = Mark();
        SkipLineEnds();
        auto* label = new TPadsLogicAttributeLabel;
        ReadLogicTextRecord(*label, true);
        // The label is handed to the decal before the progress test, so leaving the loop there
        // does not lose it.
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
        // ReadDesignTerminal skips the line ends itself, so this loop does not need to, unlike the
        // three before it.
        decal->AddTerminal(ReadDesignTerminal());
        if (!MadeProgress(mark, "a decal terminal")) break;
    }
    SkipLineEnds();
    return decal;
}

void TPADSReader::ReadCaeDecalSection(TPadsLogicSheet& sheet) {
    // Drops what is left of the section's heading line, so the first decal starts on a line of its
    // own.
    SkipRestOfLine();
    SkipLineEnds();
    while (section_ == scCaeDecal && !AtEndOfFile()) {
        const size_t before = p_;
        sheet.AddDecal(ReadDesignDecal());
        // When a decal took up nothing, one token is passed over by force; otherwise the loop
        // would add decals without end at the same place.
        if (p_ == before) NextToken();
    }
}

// ---------------------------------------------------------------------------
// Design part types

TPadsLogicGate* TPADSReader::ReadLogicGate() {
    // The first token tells the two layouts apart: the word GATE starts the line form, anything
    // else is taken as the colon form, such as "G:NAND:NOR", with dotted pin entries after it.
    auto* gate = new TPadsLogicGate;
    // The line form of the later layout: "GATE decals pins swap", a decal
    // name a line, then a "number swap type [name]" line a pin.
    if (TokenIs("GATE")) {
        NextToken();
        int32_t decals = 0, pins = 0;
        ReadInteger(decals);
        ReadInteger(pins);
        // The swap value may be missing. Testing the token kind first leaves a line end in place
        // instead of reading it as a number.
        if (kind_ == tkInteger) ReadInteger(gate->Value);
        SkipRestOfLine();
        auto more = [&] { return !AtEndOfFile() && section_ == scPartType; };
        for (int32_t d = 0; d < decals && more(); ++d) {
            const size_t mark = Mark();
            SkipLineEnds();
            AnsiString name;
            ReadString(name);
            gate->AddDecalName(name);
            SkipRestOfLine();
            if (!MadeProgress(mark, "a gate decal")) break;
        }
        for (int32_t k = 0; k < pins && more(); ++k) {
            const size_t mark = Mark();
            SkipLineEnds();
            auto* pin = new TPadsLogicGatePin;
            ReadInteger(pin->PinNumber);
            ReadInteger(pin->SwapNumber);
            AnsiString word;
            // The pin type and the name are both optional. A line such as "1 0" ends here, and the
            // type is then set from an empty word.
            if (!AtLineEnd()) ReadString(word);
            pin->SetPinType(word);
            if (!AtLineEnd()) ReadString(pin->PinName);
            SkipRestOfLine();
            gate->AddPin(pin);
            if (!MadeProgress(mark, "a gate pin")) break;
        }
        return gate;
    }
    AnsiString text;
    ReadString(text);
    const std::vector<AnsiString> fields = SplitFields(text, ":");
    // Field 0 is the gate mark, so the decal names start at 1. The mark is not checked here, while
    // ReadLibraryGateDef insists on "G".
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
        // An entry such as "3.1.L.CLK" gives pin number 3, swap number 1, type L and name CLK. A
        // shorter entry leaves the type and the name as a new pin has them.
        const std::vector<AnsiString> f = SplitFields(entry, ".");
        auto* pin = new TPadsLogicGatePin;
        pin->PinNumber = FieldInteger(f, 0);
        pin->SwapNumber = FieldInteger(f, 1);
        if (f.size() > 2) pin->SetPinType(f[2]);
        if (f.size() > 3) pin->PinName = f[3];
        gate->AddPin(pin);
        // Several pin entries may share a line, so a line end is passed over only when there is
        // one.
        if (kind_ == tkLineEnd) NextToken();
        if (!MadeProgress(mark, "a gate pin")) break;
    }
    return gate;
}

TPadsLogicPartTypeDefinition* TPADSReader::ReadLogicPartType() {
    // Reads the header with its counts, then the gates, the signal pins and the pin names, in that
    // order. Each part starts where the one before it stopped, so a wrong count in one part moves
    // the start of the next.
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
    // The later layout puts a TIMESTAMP line after the header.
    if (TokenIs("TIMESTAMP")) {
        SkipRestOfLine();
        SkipLineEnds();
    }
    auto more = [&] { return !AtEndOfFile() && section_ == scPartType; };
    // The slots must exist before SetGate fills them by index.
    type->SetGateCount(gates);
    int32_t read = 0;
    for (int32_t g = 0; g < gates && more(); ++g) {
        SkipLineEnds();
        type->SetGate(g, ReadLogicGate());
        ++read;
    }
    // The part type has the gates the file holds: a count past them would
    // drive every loop over its gates through slots that stay empty.
    if (read < gates) {
        Log("The part type '" + type->Name + "' announces " + IntToStr(gates) + " gates but the file holds " +
                IntToStr(read) + ".",
            1);
        // With 4 gates announced and 2 in the file, read is 2 and the type shrinks to 2 slots,
        // both of them filled.
        type->SetGateCount(read);
    }
    for (int32_t s = 0; s < signalPins && more(); ++s) {
        SkipLineEnds();
        // Passes over the word that opens the line, so that entry receives the pin data after it.
        NextToken();
        AnsiString entry;
        ReadString(entry);
        auto* pin = new TPadsLogicSignalPin;
        // The older layout packs everything in one dotted entry such as "14.0.VCC". An entry
        // without a dot and with more words on its line belongs to the later layout.
        if (entry.find('.') == AnsiString::npos && !AtLineEnd()) {
            // The later layout: "SIGPIN number [swap] signal".
            std::vector<AnsiString> f{entry};
            while (!AtLineEnd()) {
                AnsiString word;
                ReadString(word);
                f.push_back(word);
            }
            pin->PinNumber = FieldInteger(f, 0);
            // The signal is the last word and the swap number is there only with three words or
            // more: "14 0 VCC" sets pin 14, swap 0 and VCC, while "14 VCC" leaves the swap number
            // as a new pin has it.
            if (f.size() > 2) pin->SwapNumber = FieldInteger(f, 1);
            pin->SignalName = f.back();
        } else {
            const std::vector<AnsiString> f = SplitFields(entry, ".");
            pin->PinNumber = FieldInteger(f, 0);
            pin->SwapNumber = FieldInteger(f, 1);
            if (f.size() > 2) pin->SignalName = f[2];
        }
        type->AddSignalPin(pin);
        SkipLineEnds();
    }
    // This uses the announced gate count, not the number of gates read.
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
            // The object slot carries the 1-based place of the name as a number, 1 for the first
            // name. It is not an address, so it must not be followed or freed.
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
        // The same guard as in ReadCaeDecalSection: a part type that took up nothing costs one
        // token, so the loop reaches the end of the section.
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
    // The gate is attached to def before its fields are read, so the early returns below do not
    // leave it with a local pointer alone. The pins and signal pins of the library readers are
    // attached in the same way.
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
        // One bad pin entry fails the gate and with it the part type, and LoadPartTypeLibrary then
        // stops loading.
        if (!pin->Parse(entry)) return false;
        if (!MadeProgress(mark, "a gate pin")) break;
    }
    return true;
}

bool TPADSReader::ReadLibrarySignalPin(TPadsLibPartDef& def) {
    AnsiString word;
    ReadString(word);
    // In this layout the number and the swap number are both required, whereas
    // ReadLibraryPartDef2007 accepts a line without a swap number.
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
    // A part type without any decal name is refused. The units letter after it must be exactly M
    // or I, in upper case.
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
    // The chain stops at the first number that fails. The sixth number is read only to move past
    // it, since the attribute lines come next.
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
    // The end of the file is a failure for gates and signal pins, while attributes and pin names
    // that run out only shorten their lists.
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
    // Runs after the loop because it works on the names collected there, and only when the header
    // announces some.
    if (pinNames > 0) def.BuildPinNameTable();
    return true;
}

// The 2007 layout of a part type:
//   NAME DECAL[:DECAL...] I|M FAMILY attributes gates signalPins pinNames value
//   TIMESTAMP yyyy.mm.dd.hh.mm.ss          (may be missing)
//   "attribute name" value                 (one line each)
//   GATE decals pins swap                  (per gate, then one decal name a line
//   DECAL                                   and one "number swap type [name]"
//   1 0 U                                   line per pin)
//   SIGPIN number [swap] signal            (per signal pin)
//   pin names, blank-separated
// Every item ends at its line end, as the V4 reader's do.
bool TPADSReader::ReadLibraryPartDef2007(TPadsLibPartDef& def) {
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
    std::vector<int32_t> counts;
    // Takes four to six numbers. "1 1 2 0 5" means one attribute, one gate, two signal pins, no
    // pin names and the value 5; a sixth number is passed over.
    while (kind_ == tkInteger && counts.size() < 6) {
        int32_t v = 0;
        ReadInteger(v);
        counts.push_back(v);
    }
    // The line must end after the numbers. A seventh number or a stray word is still waiting at
    // this point, and the part type is refused.
    if (counts.size() < 4 || !AtLineEnd()) return false;
    const int32_t attributes = counts[0], gates = counts[1], signalPins = counts[2], pinNames = counts[3];
    if (counts.size() > 4) def.Value = counts[4];
    SkipLineEnds();
    if (TokenIs("TIMESTAMP")) {
        SkipRestOfLine();
        SkipLineEnds();
    }
    for (int32_t i = 0; i < attributes && !AtEndOfFile(); ++i) {
        const size_t mark = Mark();
        SkipLineEnds();
        // A section token here means that fewer lines follow than the header announced. The part
        // type is refused, so the section mark is not read as an attribute; the gate, pin and name
        // loops test for the same.
        if (kind_ == tkSection) return false;
        auto* attribute = new TPadsLogicAttribute;
        ReadFieldLine(attribute->Name, attribute->Value);
        def.Attributes.push_back(attribute);
        if (!MadeProgress(mark, "a part-type attribute")) return false;
    }
    for (int32_t g = 0; g < gates; ++g) {
        SkipLineEnds();
        // Unlike ReadLogicGate, which also takes the colon form, this reader accepts nothing but
        // the GATE line.
        if (!TokenIs("GATE")) return false;
        NextToken();
        int32_t decalCount = 0, pins = 0;
        auto* gate = new TPadsLibGateDef;
        def.GateDefs.push_back(gate);
        if (!ReadInteger(decalCount) || !ReadInteger(pins)) return false;
        if (kind_ == tkInteger) ReadInteger(gate->Value);
        if (!AtLineEnd()) SkipRestOfLine();
        for (int32_t d = 0; d < decalCount; ++d) {
            const size_t mark = Mark();
            SkipLineEnds();
            if (kind_ == tkSection || AtEndOfFile()) return false;
            AnsiString name;
            ReadString(name);
            gate->DecalNames.Add(name);
            if (!AtLineEnd()) SkipRestOfLine();
            if (!MadeProgress(mark, "a gate decal")) return false;
        }
        for (int32_t k = 0; k < pins; ++k) {
            const size_t mark = Mark();
            SkipLineEnds();
            if (kind_ == tkSection || AtEndOfFile()) return false;
            auto* pin = new TPadsPinDef;
            gate->PinDefs.push_back(pin);
            if (!ReadInteger(pin->PinNumber) || !ReadInteger(pin->SwapNumber)) return false;
            // "1 0" alone is a valid pin line: its type and name then stay as a new pin has them.
            if (!AtLineEnd()) ReadString(pin->PinType);
            if (!AtLineEnd()) ReadString(pin->PinName);
            if (!AtLineEnd()) SkipRestOfLine();
            if (!MadeProgress(mark, "a gate pin")) return false;
        }
    }
    for (int32_t i = 0; i < signalPins; ++i) {
        SkipLineEnds();
        if (!TokenIs("SIGPIN")) return false;
        NextToken();
        std::vector<AnsiString> fields;
        // The line has two or three fields, so its words are gathered up to the line end before
        // their meaning is settled.
        while (!AtLineEnd()) {
            AnsiString f;
            ReadString(f);
            fields.push_back(f);
        }
        auto* pin = new TPadsLogicSignalPin;
        def.SignalPins.push_back(pin);
        if (fields.size() < 2 || !TryStrToInt(fields[0], pin->PinNumber)) return false;
        // "7 0 GND" gives swap 0 and the signal GND. "7 GND" has two fields, so the last one is
        // the signal. The last word is also used when the middle one of three is not a number.
        if (fields.size() > 2 && TryStrToInt(fields[1], pin->SwapNumber))
            pin->SignalName = fields[2];
        else
            pin->SignalName = fields.back();
    }
    for (int32_t i = 0; i < pinNames && !AtEndOfFile(); ++i) {
        const size_t mark = Mark();
        if (kind_ == tkLineEnd) SkipLineEnds();
        // Pin names may run over several lines, so line ends between them are passed over, but a
        // section token ends the part type as a failure.
        if (kind_ == tkSection) return false;
        AnsiString name;
        ReadString(name);
        def.PinNames.Add(name);
        if (!MadeProgress(mark, "a pin name")) return false;
    }
    if (pinNames > 0) def.BuildPinNameTable();
    return true;
}

// Returns true only when the *END* mark is reached. Part types added before a failure stay in the
// list, so a false result can come with a partly filled one.
bool TPADSReader::LoadPartTypeLibrary(const AnsiString& fileName, TPadsLibPartDefList& list) {
    if (!OpenFile(fileName)) {
        Log("The part-type library " + fileName + " cannot be opened.", 2);
        return false;
    }
    bool result = false;
    try {
        NextToken();
        AnsiString header;
        ReadString(header);
        bool layout2007 = false;
        if (CheckLibraryHeader(header, "PADS-LIBRARY-PART-TYPES", "part-type library", layout2007)) {
            for (;;) {
                // The first time round this drops the rest of the header line, later the rest of
                // the line where the last part type ended.
                SkipRestOfLine();
                SkipLineEnds();
                if (token_ == "*END*") {
                    result = true;
                    break;
                }
                if (AtEndOfFile()) break;
                // Taken before the part type is read, because the reader moves line_ on and the
                // messages should name the line where the part type starts.
                const int32_t line = line_;
                auto* def = new TPadsLibPartDef;
                if (!(layout2007 ? ReadLibraryPartDef2007(*def) : ReadLibraryPartDef(*def))) {
                    Log("The part type '" + def->Name + "' of line " + IntToStr(line) +
                            " could not be read: it and the part types after it are not loaded.",
                        2);
                    delete def;
                    // After a failed read the reader stands somewhere inside a part type, so the
                    // start of the next one is not known and loading ends.
                    break;
                }
                const AnsiString name = def->Name;
                // A negative result means the name is already in the list. That is only a warning,
                // and loading goes on. The name was copied beforehand because def is not used
                // again after it is handed over.
                if (list.AddPadsItemObject(name, def) < 0)
                    Log("A second part type '" + name + "' (line " + IntToStr(line) + ") is left out: the first is kept.",
                        1);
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
    // The word at the start chooses the class as well as the kind, since copper-closed and circle
    // pieces have classes of their own. An unknown word still gives a plain piece with the kind it
    // starts with, so its corner lines are read and the items after it keep their places.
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
    // The width is a length and is scaled to host units; the corner count and the line style are
    // plain integers.
    ReadHostNumber(piece->Width);
    ReadInteger(unused);
    ReadInteger(piece->LineStyle);
    for (int32_t i = 0; i < corners && !AtEndOfFile(); ++i) {
        const size_t mark = Mark();
        if (kind_ == tkLineEnd) SkipLineEnds();
        if (kind_ == tkSection) break;
        auto* corner = new TPadsLogicCoord;
        corner->Point = ReadHostPoint();
        // A line with only x and y is a straight corner. Anything after them makes it an arc: a
        // start angle, a sweep angle and two box corners. The angles are stored as read, without
        // scaling.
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
    // The same two-line record as in ReadDesignTerminal, with the coordinates scaled to host
    // units.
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
    // Only 0 to 3 are taken over; 5 gives orientation 0, with 5 kept in RawOrientation. The range
    // test comes before the cast because a uint8_t would turn 257 into 1.
    t->Orientation = orientation >= 0 && orientation <= 3 ? static_cast<uint8_t>(orientation) : 0;
    t->FirstLabelPosition = ReadHostPoint();
    t->FirstLabelFlag = ReadFlag();
    t->FirstLabelJustification = ReadLogicJustification(t->FirstLabelFlag);
    t->SecondLabelPosition = ReadHostPoint();
    t->SecondLabelFlag = ReadFlag();
    t->SecondLabelJustification = ReadLogicJustification(t->SecondLabelFlag);
    // The pin decal name may be missing. The line end is tested first so that the P line after it
    // is not taken for the name.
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
    // These five numbers decide how the rest is read, so a failure here is the one case that
    // returns null. Bad numbers elsewhere do not stop the decal.
    const bool ok = ReadInteger(labels) && ReadInteger(pieces) && ReadInteger(texts) && ReadInteger(terminals) &&
                    ReadInteger(decal->Flags);
    if (!ok) {
        // Nothing else holds the decal yet, so it is freed here.
        delete decal;
        return nullptr;
    }
    // The 2007 layout ends the header line here and puts a TIMESTAMP line
    // before the two font lines.
    if (kind_ == tkLineEnd) {
        NextToken();
        if (TokenIs("TIMESTAMP")) SkipRestOfLine();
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
        // The number is read as signed and stored as unsigned with the same bits, so -1 becomes
        // 4294967295.
        label->RawJustification = static_cast<uint32_t>(raw);
        ReadHostNumber(label->Height);
        ReadHostNumber(label->Width);
        label->Font.reset(ReadFont());
        // The font comes first on the line and the text is all that follows it, so the font must
        // be read before. For a label the text also serves as the attribute name.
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
        // This value is not kept, but it must be read so that the height and the width come from
        // their own fields.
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

// Works like LoadPartTypeLibrary: true only when *END* is reached, with the decals read so far
// left in the list on a failure.
bool TPADSReader::LoadSchDecalLibrary(const AnsiString& fileName, TPadsLogicDecalList& list) {
    if (!OpenFile(fileName)) {
        Log("The CAE decal library " + fileName + " cannot be opened.", 2);
        return false;
    }
    bool result = false;
    try {
        NextToken();
        AnsiString header;
        ReadString(header);
        // ReadLibraryLogicDecal does not need this flag: it knows the later layout by the line end
        // after the decal's flags.
        bool layout2007 = false;
        if (CheckLibraryHeader(header, "PADS-LIBRARY-SCH-DECALS", "CAE decal library", layout2007)) {
            for (;;) {
                SkipRestOfLine();
                SkipLineEnds();
                if (token_ == "*END*") {
                    result = true;
                    break;
                }
                if (AtEndOfFile()) break;
                const size_t before = p_;
                const int32_t line = line_;
                TPadsLogicDecal* decal = ReadLibraryLogicDecal();
                if (!decal) {
                    Log("The decal of line " + IntToStr(line) +
                            " could not be read: it and the decals after it are not loaded.",
                        2);
                    break;
                }
                const AnsiString name = decal->Name;
                list.AddPadsItemObject(name, decal);
                // A decal that took up nothing ends the loading with a false result, since another
                // round could start at the same place.
                if (p_ == before) break;
            }
        }
    } catch (const std::exception& e) {
        Log(AnsiString("Error while reading the file: ") + e.what(), 2);
        result = false;
    }
    // Reached after a normal end, after each break and after a caught exception, so a file that
    // was opened is closed on these paths.
    CloseFile();
    return result;
}
