// Reading circuits: the text circuit's devices, wires, texts and simulation
// setup, and the binary circuits of USER.LIB macros.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "PW_Circuit.h"
#include "PW_DataModel.h"
#include "PW_Library.h"
#include "SpiceOptions.h"
#include "PW_Types.h"
#include "SimSettings.h"
#include "SpiceUtils.h"
#include "SysUtils.h"

namespace {

// Macros nested deeper than this are not opened (a chain that long is
// damage, not design).
constexpr int32_t cMaxMacroLevel = 32;

// A field that is not there gives the invalid marker, so a short line does not read past the list.
int32_t Int(const std::vector<AnsiString>& fields, size_t index) {
    return index < fields.size() ? TextToInteger(fields[index]) : cInvalidInteger;
}

double Float(const std::vector<AnsiString>& fields, size_t index) {
    return index < fields.size() ? TextToFloat(fields[index]) : cInvalidFloat;
}

// The line is consumed even if it is invalid. The empty result then makes Int and Float return
// their invalid markers and ReadExactFields fail.
std::vector<AnsiString> ReadFields(TTextFileReader& reader) {
    AnsiString line;
    reader.ReadLine(line);
    if (!IsValidLine(line)) return {};
    return LineFields(line);
}

// A line of exactly k fields; 56 with k as the detail else.
uint8_t ReadExactFields(TTextFileReader& reader, size_t k, std::vector<AnsiString>& fields) {
    fields = ReadFields(reader);
    if (fields.size() == k) return 0;
    // The expected number goes into the error detail, where message 56 quotes it.
    ErrorDetailNumber = static_cast<int32_t>(k);
    return 56;
}

// Reads a line of four integers, as used for text boxes. The target stays untouched when the line
// does not have exactly four fields.
uint8_t ReadFour(TTextFileReader& reader, int32_t (&values)[4]) {
    std::vector<AnsiString> fields;
    if (const uint8_t code = ReadExactFields(reader, 4, fields)) return code;
    for (size_t i = 0; i < 4; ++i) values[i] = Int(fields, i);
    return 0;
}

// Lines of values until `wanted` were read; a block that does not end
// exactly there is 57. A count the rest of the file cannot hold is refused
// before anything is read.
template <class T, class Convert>
uint8_t ReadNumericBlock(TTextFileReader& reader, int64_t wanted, std::vector<T>& values, Convert convert) {
    values.clear();
    // The characters left in the file bound the number of values: with 10 left, a count of 12 is
    // refused. This comes before the reserve, so a damaged count cannot ask for a huge amount of
    // memory. The detail is clamped because it holds 32 bits.
    if (wanted < 0 || wanted > static_cast<int64_t>(reader.Size - reader.Position + 1)) {
        ErrorDetailNumber = static_cast<int32_t>(std::clamp<int64_t>(wanted, INT32_MIN, INT32_MAX));
        return 57;
    }
    values.reserve(static_cast<size_t>(wanted));
    // Whole lines are taken, so the last one may bring too many values: 5 wanted from two lines of
    // three gives 6 and code 57. With 0 wanted no line is read at all.
    while (static_cast<int64_t>(values.size()) < wanted) {
        AnsiString line;
        reader.ReadLine(line);
        if (!IsValidLine(line)) break;
        for (const AnsiString& f : LineFields(line)) values.push_back(convert(f));
    }
    if (static_cast<int64_t>(values.size()) != wanted) {
        ErrorDetailNumber = static_cast<int32_t>(wanted);
        return 57;
    }
    return 0;
}

uint8_t ReadIntegers(TTextFileReader& reader, int64_t wanted, std::vector<int32_t>& values) {
    return ReadNumericBlock(reader, wanted, values, [](const AnsiString& f) { return TextToInteger(f); });
}

uint8_t ReadDoubles(TTextFileReader& reader, int64_t wanted, std::vector<double>& values) {
    return ReadNumericBlock(reader, wanted, values, [](const AnsiString& f) { return TextToFloat(f); });
}

bool Bit(int64_t value, int bit) { return ((value >> bit) & 1) != 0; }

// The analyses' sweep value of a file's sweep code (1 and 2 change places).
template <class T>
void SetSweep(T& target, int32_t code) {
    // Other codes, including the invalid marker of a missing field, leave the target as it was.
    if (code == 0) target = static_cast<T>(0);
    else if (code == 1) target = static_cast<T>(2);
    else if (code == 2) target = static_cast<T>(1);
}

// Copies the bytes because the records hold integers at offsets that are not multiples of four,
// such as 166 and 174. The caller has to keep offset + 4 within its buffer.
int32_t ReadInt32At(const uint8_t* bytes, size_t offset) {
    int32_t v;
    std::memcpy(&v, bytes + offset, 4);
    return v;
}

// The value is cleared first, so it is 0 after a failed read. The caller picks the error code,
// which tells the place of the failure.
uint8_t ReadInt32(TBinaryFileReader& reader, int32_t& value, uint8_t code) {
    value = 0;
    return reader.ReadBlock(&value, 4, code);
}

// Reads count int32 values, refusing a count the file cannot hold.
uint8_t ReadInt32Array(TBinaryFileReader& reader, int64_t count, std::vector<int32_t>& values, uint8_t code) {
    values.clear();
    if (count <= 0) return 0;
    // The product is made in 64 bits and checked before the array is sized. On a refusal the
    // reader is moved to the end of the file, so no later read can go on from the middle of a
    // damaged record.
    if (count * 4 > reader.BytesLeft()) {
        reader.Seek(reader.StreamSize);
        return code;
    }
    values.resize(static_cast<size_t>(count));
    return reader.ReadBlock(values.data(), count * 4, code);
}

// Removes a single trailing tilde, so names compare the same whether or not the file marks them
// with one.
AnsiString StripTilde(AnsiString name) {
    if (!name.empty() && name.back() == '~') name.pop_back();
    return name;
}

// Ends at the first zero byte, or at size when the field is completely filled and has no
// terminator.
AnsiString FixedText(const uint8_t* bytes, size_t size) {
    size_t n = 0;
    while (n < size && bytes[n] != 0) ++n;
    return AnsiString(reinterpret_cast<const char*>(bytes), n);
}

}  // namespace

// Shared with the header reader, so both split their lines in the same way.
std::vector<AnsiString> LineFields(const AnsiString& line) { return SplitFields(line, " \t"); }

// ---------------------------------------------------------------------------
// Placed devices

TPWComponent::TPWComponent(TPlexwrighterCircuit* circuit) : TPlexwrighterObject(circuit, cPWKindComponent) {}

TPWComponent::~TPWComponent() = default;

// The constructor takes a circuit as owner, which is what makes this cast valid.
TPlexwrighterCircuit* TPWComponent::Circuit() const { return static_cast<TPlexwrighterCircuit*>(Owner); }

// Reads one device of the text circuit: its name, then its record, which is copied into the
// device. The name is looked up first because the record's layout depends on whether the library
// device is a connector. If the device is a macro, its circuit is loaded from USER.LIB right here,
// before the next device is read.
uint8_t TPWComponent::ReadTextDevice(TTextFileReader& reader) {
    AnsiString name;
    if (const uint8_t code = reader.ReadCountedText(name)) return code;
    name = StripTilde(Trim(name));
    if (name.empty()) return 52;
    TPlexwrighterDataModel* model = DataModel();
    LibraryDevice = model && model->Library ? model->Library->FindDevice(name) : nullptr;
    if (!LibraryDevice) {
        // One device the libraries lack is left out with its line; its
        // record is read past and the rest of the circuit is placed.
        ErrorDetailText = name;
        Circuit()->ReportError(55, &reader);
        Missing = true;
        TPWInstanceRecord skipped;
        return ReadTextInstance(reader, skipped);
    }
    TPWInstanceRecord record;
    if (const uint8_t code = ReadTextInstance(reader, record)) return code;
    FillFromRecord(record, name);
    Level = Circuit()->Level;
    // Clears the five low bits and everything above bit 15, for example 0x1109F becomes 0x1080. It
    // has to follow FillFromRecord, which sets Record.
    Record.Flags &= 0xFFE0;
    IsMacro = LibraryDevice->IsMacro;
    IsConnector = LibraryDevice->IsConnector;
    IsSave = LibraryDevice->IsSave;
    if ((LibraryDevice->DeviceKind == 94 || LibraryDevice->DeviceKind == 163) && IsMacro) {
        auto circuit = std::make_unique<TPlexwrighterCircuit>(model);
        // The plain pointer is taken before the list gets ownership. The circuit joins the list
        // before it is loaded, so nested macros found while loading come after it, and Build,
        // which goes in list order, handles a parent before its macros.
        TPlexwrighterCircuit* macro = circuit.get();
        macro->AttachToMacroDevice(this);
        model->Circuits.push_back(std::move(circuit));
        return macro->LoadMacro(name);
    }
    return 0;
}

// Reads a text record in file order, where several counts decide how many lines follow. Errors are
// returned at once, since after a wrong line the position in the file can no longer be trusted.
// The record is only filled here; FillFromRecord transfers it to the device.
uint8_t TPWComponent::ReadTextInstance(TTextFileReader& reader, TPWInstanceRecord& r) {
    std::vector<AnsiString> f;
    if (const uint8_t code = ReadExactFields(reader, 6, f)) return code;
    r.DeviceKind = Int(f, 0);
    r.X = Int(f, 1);
    r.Y = Int(f, 2);
    r.ThirdWord = Int(f, 3);
    const int64_t total = Int(f, 4);
    r.NodeCount = Int(f, 5);
    // The node array holds every entry the file gives, however the counts disagree.
    const int64_t size = std::max<int64_t>({total + 1, static_cast<int64_t>(r.NodeCount) + 1, 65});
    // Node entries the rest of the file could not hold are damage, not an array to make.
    if (size > static_cast<int64_t>(reader.Size) - reader.Position + 66) return 50;
    // A connector has a line of character codes in place of node numbers, so "65 66" becomes "AB".
    // Codes outside 1 to 255 are dropped.
    if (LibraryDevice && LibraryDevice->IsConnector) {
        reader.SkipLines(1);
        for (const AnsiString& code : ReadFields(reader)) {
            const int32_t c = TextToInteger(code);
            if (c > 0 && c < 256) r.ConnectorText += static_cast<char>(c);
        }
    } else {
        if (const uint8_t code = ReadIntegers(reader, total + 1, r.Nodes)) return code;
    }
    // Fills up with zeros and keeps entries already read, because the new size is at least the
    // present one.
    r.Nodes.resize(static_cast<size_t>(std::max<int64_t>(size, static_cast<int64_t>(r.Nodes.size()))), 0);
    if (r.DeviceKind == 195) {
        const std::vector<AnsiString> countLine = ReadFields(reader);
        std::vector<double> values;
        if (const uint8_t code = ReadDoubles(reader, std::max(0, Int(countLine, 0)), values)) return code;
        // Up to 20 values go into entries 16 to 35 as the raw bits of floats. They have to be read
        // back the same way; taken as integers they are meaningless. The minimum of 65 entries
        // keeps the indexes in range.
        for (size_t i = 0; i < values.size() && i < 20; ++i) {
            const float v = static_cast<float>(values[i]);
            std::memcpy(&r.Nodes[16 + i], &v, 4);
        }
    } else if (r.DeviceKind == 5 || r.DeviceKind == 164 || r.DeviceKind == 165 || r.DeviceKind == 218) {
        // These kinds use a fixed count in place of the one in the file. The array has at least 65
        // entries, so the count stays inside it.
        r.NodeCount = 11;
    } else if (r.DeviceKind == 7) {
        r.NodeCount = 9;
    }
    if (const uint8_t code = reader.ReadCountedText(r.InstanceName)) return code;
    // Cut to 15 characters first and stripped afterwards, the same order the 15-byte field of the
    // binary form gives.
    r.InstanceName = StripTilde(r.InstanceName.substr(0, 15));
    if (const uint8_t code = ReadExactFields(reader, 4, f)) return code;
    r.FourthWord = Int(f, 0);
    r.FifthWord = Int(f, 1);
    r.Flags = Int(f, 2);
    r.Orientation = Int(f, 3);
    // Offsets count characters from 1, because 0 stands for no text. The texts "R1" and "10k" get
    // offsets 1 and 4, and the index becomes "R1 10k".
    int32_t offset = 1;
    AnsiString index;
    for (int32_t t = 0; t < 8; ++t) {
        AnsiString text;
        if (const uint8_t code = reader.ReadCountedText(text)) return code;
        // An empty text has no box line after it, so the box must not be read for it; reading one
        // would take the next text's line.
        if (text.empty()) continue;
        r.TextOffsets[t] = offset;
        r.Texts[t] = text;
        index += text + " ";
        offset += static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX / 4)) + 1;
        // Just these three texts are followed by a line with their box; the other five have none.
        int32_t* box = t == cTextValue ? r.CommentBox : t == cTextDesignator ? r.DesignatorBox
                                                     : t == cTextDescription ? r.DescriptionBox : nullptr;
        if (box) {
            int32_t values[4];
            if (const uint8_t code = ReadFour(reader, values)) return code;
            std::copy(values, values + 4, box);
        }
    }
    // Tells FillFromRecord to take the texts as they are and not to cut them out of the index by
    // offset.
    r.TextsGiven = true;
    if (!index.empty()) index.pop_back();
    r.IndexData = index;
    // The line gives a count and the block holds one value more. A count of 0 or an unreadable one
    // means that no block follows.
    const int32_t pinNumbers = Int(ReadFields(reader), 0);
    if (pinNumbers > 0)
        if (const uint8_t code = ReadIntegers(reader, int64_t{pinNumbers} + 1, r.PinNumData)) return code;
    if (const uint8_t code = ReadExactFields(reader, 8, f)) return code;
    r.SpicePrefix = static_cast<char>(Int(f, 0));
    r.SixthWord = Int(f, 3);
    // At least one part, so that the division below has a sensible divisor even if the field is
    // missing.
    r.PartCount = std::max(1, Int(f, 4));
    r.PartNumber = Int(f, 5);
    r.SeventhWord = Int(f, 6);
    r.EighthWord = Int(f, 7);
    if (const uint8_t code = reader.ReadCountedText(r.DesignatorPrefix)) return code;
    r.DesignatorPrefix = r.DesignatorPrefix.substr(0, 8);
    int32_t d = 21;
    if (r.DeviceKind != 205) {
        const int32_t parts = r.PartCount == 0 ? 1 : r.PartCount;
        // Estimates the pins of one part: the entries without the extra one, divided by parts plus
        // one, rounded to the nearest whole number. With 15 entries and one part this is 14 / 2 =
        // 7; with 19 entries and two parts it is 18 / 3 = 6.
        d = static_cast<int32_t>(std::nearbyint(static_cast<double>(r.PinNumData.size() > 0 ? r.PinNumData.size() - 1 : 0) /
                                                 (static_cast<double>(parts) + 1)));
    }
    if (r.NodeCount < d) {
        // The array grows before the count is raised, so NodeCount does not point past its end. A
        // d of 70 needs 71 entries; a d below 64 keeps the usual minimum of 65.
        r.Nodes.resize(static_cast<size_t>(std::max<int64_t>(r.Nodes.size(), d < 64 ? 65 : int64_t{d} + 1)), 0);
        r.NodeCount = d;
    }
    if (const uint8_t code = ReadExactFields(reader, 3, f)) return code;
    r.NinthWord = Int(f, 1);
    if (const uint8_t code = ReadIntegers(reader, std::max(0, Int(f, 2)), r.IntegerData)) return code;
    if (const uint8_t code = ReadDoubles(reader, std::max(0, Int(ReadFields(reader), 0)), r.DoubleData)) return code;
    const int32_t strings = std::max(0, Int(ReadFields(reader), 0));
    for (int32_t i = 0; i < strings && !reader.AtEnd(); ++i) {
        AnsiString text;
        if (const uint8_t code = reader.ReadCountedText(text)) return code;
        r.StringData.push_back(text);
    }
    // A data block: lines worth a count of characters. Each line lowers the
    // count by at least one and the end of the data ends it.
    int64_t o = r.DeviceKind == 79 ? 1025 : r.DeviceKind == 80 ? 32 : r.DeviceKind == 170 ? r.Nodes[17] : 0;
    while (o > 0) {
        AnsiString line;
        reader.ReadLine(line);
        if (!IsValidLine(line)) break;
        // Two characters count as one, so a line of 40 lowers the count by 20. A single character
        // would round to 0, and the minimum of 1 keeps the loop moving.
        o -= std::max<int64_t>(1, static_cast<int64_t>(std::nearbyint(line.size() / 2.0)));
    }
    return 0;
}

// Reads the binary form of the record: a fixed block of 242 bytes, then nodes, pin numbers, index
// text, integers, doubles and strings. The fixed block holds the counts of the parts that follow,
// and they have to be read in this order. Sizes are compared with the bytes left before memory is
// taken, and the separate codes show which part failed.
uint8_t TPWComponent::ReadInstanceRecord(TBinaryFileReader& reader, TPWInstanceRecord& r) {
    uint8_t fixed[242] = {};
    if (const uint8_t code = reader.ReadBlock(fixed, sizeof fixed, 49)) return code;
    auto at = [&](size_t offset) { return ReadInt32At(fixed, offset); };
    r.DeviceKind = at(0);
    r.X = at(8);
    r.Y = at(12);
    r.ThirdWord = at(16);
    const int32_t stored = at(20);
    r.FourthWord = at(32);
    r.InstanceName = StripTilde(FixedText(fixed + 36, 15));
    r.FifthWord = at(52);
    r.Flags = at(60);
    r.Orientation = at(64);
    for (int i = 0; i < 4; ++i) {
        r.CommentBox[i] = at(68 + 4 * i);
        r.DesignatorBox[i] = at(88 + 4 * i);
        r.DescriptionBox[i] = at(108 + 4 * i);
    }
    // The offsets of the eight texts are not stored side by side; the first three follow their
    // boxes and the rest lie elsewhere in the block.
    const size_t textOffsets[8] = {84, 104, 124, 128, 132, 166, 202, 206};
    for (int i = 0; i < 8; ++i) r.TextOffsets[i] = at(textOffsets[i]);
    const bool hasIndex = at(136) != 0;
    const int32_t pinNumbers = at(140);
    r.DesignatorPrefix = FixedText(fixed + 148, 8);
    r.SpicePrefix = static_cast<char>(fixed[156]);
    r.PartCount = at(174);
    r.PartNumber = at(178);
    r.SeventhWord = at(182);
    const int32_t integers = at(214), doubles = at(222), strings = at(230);

    // Also bounds the node count derived from this number just below, before the node array is
    // sized with it.
    if (int64_t{pinNumbers} * 4 > reader.BytesLeft()) return 26;
    // Divides by parts plus one, as for the text form, with 2 as the least divisor. For 14 pin
    // numbers and one part m is 7. The stored count wins if it is larger.
    const int32_t p = r.PartCount < 1 ? 2 : r.PartCount + 1;
    int32_t m = r.DeviceKind == 205 ? 21 : pinNumbers / p;
    if (stored > m) m = stored;
    if (const uint8_t code = ReadInt32Array(reader, stored, r.Nodes, 51)) return code;
    // m is at least the stored count, so this lengthens the array and does not cut off nodes just
    // read. As in the text form there are at least 65 entries.
    r.Nodes.resize(static_cast<size_t>(std::max(m, 64)) + 1, 0);
    if (r.DeviceKind == 5 || r.DeviceKind == 164 || r.DeviceKind == 165 || r.DeviceKind == 218) r.NodeCount = 11;
    else if (r.DeviceKind == 7) r.NodeCount = 19;
    else r.NodeCount = m;
    if (pinNumbers > 0) {
        if (const uint8_t code = ReadInt32Array(reader, pinNumbers, r.PinNumData, 26)) return code;
        // The extra zero brings the array to the length it has in the text form, which stores one
        // value more than its count.
        r.PinNumData.push_back(0);
    }
    if (hasIndex) {
        int32_t size = 0;
        if (const uint8_t code = ReadInt32(reader, size, 29)) return code;
        // Checked before the text is sized, since a negative or oversized length would otherwise
        // turn into a huge allocation.
        if (size < 0 || size > reader.BytesLeft()) return 31;
        r.IndexData.assign(static_cast<size_t>(size), '\0');
        if (const uint8_t code = reader.ReadBlock(r.IndexData.data(), size, 31)) return code;
    }
    if (const uint8_t code = ReadInt32Array(reader, integers, r.IntegerData, 33)) return code;
    if (doubles > 0) {
        if (int64_t{doubles} * 8 > reader.BytesLeft()) return 35;
        r.DoubleData.resize(static_cast<size_t>(doubles));
        if (const uint8_t code = reader.ReadBlock(r.DoubleData.data(), int64_t{doubles} * 8, 35)) return code;
    }
    // Each string brings its own length. A count that is too large ends with code 37 when no
    // further length can be read.
    for (int32_t i = 0; i < strings; ++i) {
        int32_t length = 0;
        if (const uint8_t code = ReadInt32(reader, length, 37)) return code;
        if (length < 0 || length > reader.BytesLeft()) return 38;
        AnsiString text(static_cast<size_t>(length), '\0');
        if (const uint8_t code = reader.ReadBlock(text.data(), length, 38)) return code;
        r.StringData.push_back(text);
    }
    return 0;
}

// Copies a record into the device once; later calls do nothing. Without a model or library it
// returns before Filled is set, so a later call can still succeed. The device may remain without a
// library entry, and callers that have not looked it up themselves must test LibraryDevice
// afterwards.
void TPWComponent::FillFromRecord(const TPWInstanceRecord& record, const AnsiString& deviceName) {
    TPlexwrighterDataModel* model = DataModel();
    if (Filled || !model || !model->Library) return;
    Filled = true;
    if (!LibraryDevice) LibraryDevice = model->Library->FindDevice(deviceName);
    int32_t startFlags = 0;
    if (LibraryDevice) {
        LibraryDeviceKind = LibraryDevice->DeviceKind;
        // The two file forms number their versions separately, so each has its own limit for an
        // old format. Old files get extra start flags, which are combined with those of the record
        // and do not replace them.
        const bool old = model->FormatFlag == 0 ? model->CircuitFormatVersion < 3.29 : model->BinaryFormatVersion < 4;
        if (old) startFlags = !LibraryDevice->Name.empty() && LibraryDevice->Name.back() == '~' ? 0x1000 : 0x1080;
    }
    Record = record;
    Record.Flags = startFlags | record.Flags;
    // The low nine bits hold the angle in degrees and bit 9 the mirroring. The rotation counts
    // quarter turns: 0x25A is 0x200 + 90, so rotation 1 and mirrored. An angle of 450 gives 5,
    // which wraps round to 1.
    Rotation = ((record.Orientation & 0x1FF) / 90) % 4;
    Mirrored = (record.Orientation & 0x200) != 0;
    if (record.TextsGiven) {
        for (int i = 0; i < 8; ++i) Texts[i] = record.Texts[i];
        return;
    }
    // Texts of the binary form: zero-terminated texts at their offsets,
    // never read past the block.
    const std::string& data = record.IndexData;
    for (int i = 0; i < 8; ++i) {
        const int32_t offset = record.TextOffsets[i];
        // Offset 0 or less means the device has no such text, and one beyond the block is passed
        // over, leaving the text empty.
        if (offset <= 0 || static_cast<size_t>(offset) >= data.size()) continue;
        const size_t end = data.find('\0', static_cast<size_t>(offset));
        Texts[i] = data.substr(static_cast<size_t>(offset), (end == std::string::npos ? data.size() : end) - offset);
    }
}

// ---------------------------------------------------------------------------
// Wires and texts

TWireListNode::TWireListNode(TPlexwrighterCircuit* circuit) : TPlexwrighterObject(circuit, cPWKindWire) {}

// Device numbers in the file start at 1, and 0 means the end is free. Devices have to be read
// before wires. A left-out device keeps its place in the list, so the numbers of the devices after
// it remain right.
TPWComponent* TWireListNode::ResolveDeviceEnd(int64_t index) const {
    const auto& devices = static_cast<TPlexwrighterCircuit*>(Owner)->Devices;
    if (index <= 0 || index > static_cast<int64_t>(devices.size())) return nullptr;
    TPWComponent* device = devices[static_cast<size_t>(index - 1)].get();
    return device->Missing ? nullptr : device;  // a left-out device ends nothing
}

uint8_t TWireListNode::ReadLine(TTextFileReader& reader) {
    std::vector<AnsiString> f;
    if (const uint8_t code = ReadExactFields(reader, 12, f)) return code;
    Words[0] = Int(f, 0);
    Words[1] = Int(f, 1);
    Words[2] = Int(f, 3);
    Words[3] = Int(f, 4);
    // The mask keeps bits 5, 6 and 8 of the flags and drops the rest, as for the binary form.
    Flags = Int(f, 5) & 0x160;
    Words[4] = Int(f, 6);
    Ends[0] = ResolveDeviceEnd(Int(f, 7));
    Ends[1] = ResolveDeviceEnd(Int(f, 8));
    // Kept as plain numbers for now, because a wire may link to one that has not been read yet.
    // ResolveWireLinks turns them into pointers when the list is complete.
    LinkIndexes[0] = static_cast<uint32_t>(Int(f, 9));
    LinkIndexes[1] = static_cast<uint32_t>(Int(f, 10));
    const int32_t vertices = Int(f, 11);
    for (int32_t i = 0; i < vertices; ++i) {
        if (const uint8_t code = ReadExactFields(reader, 2, f)) return code;
        Vertices.push_back(TXYPairNode{Int(f, 0), Int(f, 1)});
    }
    return 0;
}

// Reads 56 fixed bytes and four integers, 72 bytes in all. The vertices are not here: they follow
// after the last wire record, and ReadEmbeddedWires adds them.
uint8_t TWireListNode::ReadRecord(TBinaryFileReader& reader) {
    uint8_t record[56] = {};
    if (const uint8_t code = reader.ReadBlock(record, sizeof record, 68)) return code;
    Flags = ReadInt32At(record, 44) & 0x160;
    int32_t values[4];
    for (int32_t& v : values)
        if (const uint8_t code = ReadInt32(reader, v, 69)) return code;
    Ends[0] = ResolveDeviceEnd(values[0]);
    Ends[1] = ResolveDeviceEnd(values[1]);
    LinkIndexes[0] = static_cast<uint32_t>(values[2]);
    LinkIndexes[1] = static_cast<uint32_t>(values[3]);
    Words[0] = ReadInt32At(record, 0);
    Words[1] = ReadInt32At(record, 4);
    Words[2] = static_cast<TPlexwrighterCircuit*>(Owner)->Level;
    Words[3] = ReadInt32At(record, 16);
    Words[4] = ReadInt32At(record, 48);
    return 0;
}

TTextRecord::TTextRecord(TPlexwrighterCircuit* circuit) : TPlexwrighterObject(circuit, cPWKindText) {}

// Reads a text over several lines: font values, face name, text words, two rectangles and the text
// itself. The level comes from the owning circuit and not from the line's first field.
uint8_t TTextRecord::ReadLine(TTextFileReader& reader) {
    std::vector<AnsiString> f;
    if (const uint8_t code = ReadExactFields(reader, 13, f)) return code;
    Height = Int(f, 0);
    Width = Int(f, 1);
    Escapement = Int(f, 2);
    FontOrientation = Int(f, 3);
    Weight = Int(f, 4);
    Italic = static_cast<uint8_t>(Int(f, 5));
    Underline = static_cast<uint8_t>(Int(f, 6));
    StrikeOut = static_cast<uint8_t>(Int(f, 7));
    if (const uint8_t code = reader.ReadCountedText(FaceName)) return code;
    // Windows font records hold a face name of at most 31 characters and a terminator.
    FaceName = FaceName.substr(0, 31);
    if (const uint8_t code = ReadExactFields(reader, 4, f)) return code;
    TextWords[0] = static_cast<TPlexwrighterCircuit*>(Owner)->Level;
    TextWords[1] = Int(f, 1);
    TextWords[2] = Int(f, 2);
    TextLength = Int(f, 3);
    if (const uint8_t code = ReadFour(reader, FirstRect)) return code;
    if (const uint8_t code = ReadFour(reader, Box)) return code;
    return reader.ReadCountedText(Text);
}

// The first 60 bytes have the layout of a Windows LOGFONT, with the face name at offset 28; the
// text words, length and rectangles come after it. The characters of the text follow the fixed 116
// bytes.
uint8_t TTextRecord::ReadRecord(TBinaryFileReader& reader) {
    uint8_t record[116] = {};
    if (const uint8_t code = reader.ReadBlock(record, sizeof record, 75)) return code;
    Height = ReadInt32At(record, 0);
    Width = ReadInt32At(record, 4);
    Escapement = ReadInt32At(record, 8);
    FontOrientation = ReadInt32At(record, 12);
    Weight = ReadInt32At(record, 16);
    Italic = record[20];
    Underline = record[21];
    StrikeOut = record[22];
    FaceName = FixedText(record + 28, 31);
    TextWords[0] = static_cast<TPlexwrighterCircuit*>(Owner)->Level;
    TextWords[1] = ReadInt32At(record, 64);
    TextWords[2] = ReadInt32At(record, 68);
    TextLength = ReadInt32At(record, 72);
    for (int i = 0; i < 4; ++i) {
        FirstRect[i] = ReadInt32At(record, 76 + 4 * i);
        Box[i] = ReadInt32At(record, 92 + 4 * i);
    }
    if (TextLength < 0 || TextLength > reader.BytesLeft()) return 77;
    Text.assign(static_cast<size_t>(TextLength), '\0');
    if (const uint8_t code = reader.ReadBlock(Text.data(), TextLength, 77)) return code;
    // The stored length may include a terminator or bytes behind it, so the text is cut at the
    // first zero.
    Text = FixedText(reinterpret_cast<const uint8_t*>(Text.data()), Text.size());
    return 0;
}

// ---------------------------------------------------------------------------
// Circuits

TPlexwrighterCircuit::TPlexwrighterCircuit(TPlexwrighterDataModel* model) : TPlexwrighterObject(model, cPWKindCircuit) {}

// Wires hold plain pointers to devices in Ends, so they are destroyed before the devices they
// point to.
TPlexwrighterCircuit::~TPlexwrighterCircuit() {
    Texts.clear();
    Wires.clear();
    Devices.clear();
}

// Ties a new circuit to the device it implements. It has to be called before LoadMacro, because
// the search for macros that contain themselves follows Parent and the depth limit uses Level. The
// level is one more than the parent's, or 1 without a parent.
void TPlexwrighterCircuit::AttachToMacroDevice(TPWComponent* device) {
    MacroDevice = device;
    Parent = device ? device->Circuit() : nullptr;
    Level = Parent ? Parent->Level + 1 : 1;
    Name = device && device->LibraryDevice ? device->LibraryDevice->Name : AnsiString();
}

// Follows the chain of parents, this circuit included, and compares library names. If A contains B
// and B contains A, the check made while reading B finds A one step up.
bool TPlexwrighterCircuit::IsInsideMacro(const AnsiString& name) const {
    for (const TPlexwrighterCircuit* c = this; c; c = c->Parent)
        if (c->MacroDevice && c->MacroDevice->LibraryDevice && c->MacroDevice->LibraryDevice->Name == name) return true;
    return false;
}

void TPlexwrighterCircuit::ResolveWireLinks() {
    for (const auto& wire : Wires)
        for (int i = 0; i < 2; ++i) {
            // The low 16 bits hold the wire's number, counted from 1: 0x20003 means wire 3, which
            // is Wires[2]. Zero or a number beyond the list gives no link.
            const uint32_t index = wire->LinkIndexes[i] & 0xFFFF;
            wire->Links[i] = index > 0 && index <= Wires.size() ? Wires[index - 1].get() : nullptr;
        }
}

// Reads devices, wires, texts and simulation settings in file order. DeviceCount must have been
// set beforehand; the other two counts are read here. An entry is added to its list before it is
// read, so after an error the list ends with a partly filled one.
uint8_t TPlexwrighterCircuit::ReadCircuitText(TTextFileReader* reader) {
    TPlexwrighterDataModel* model = DataModel();
    if (!reader || !model) return 53;
    Level = 1;
    for (int32_t i = 0; i < DeviceCount; ++i) {
        Devices.push_back(std::make_unique<TPWComponent>(this));
        if (const uint8_t code = Devices.back()->ReadTextDevice(*reader)) return code;
    }
    WireCount = std::max(0, Int(ReadFields(*reader), 0));
    for (int32_t i = 0; i < WireCount; ++i) {
        Wires.push_back(std::make_unique<TWireListNode>(this));
        if (const uint8_t code = Wires.back()->ReadLine(*reader)) return code;
    }
    ResolveWireLinks();
    TextCount = std::max(0, Int(ReadFields(*reader), 0));
    for (int32_t i = 0; i < TextCount; ++i) {
        Texts.push_back(std::make_unique<TTextRecord>(this));
        if (const uint8_t code = Texts.back()->ReadLine(*reader)) return code;
    }
    return ReadSimulationSetup(*reader);
}

// Fills the analyses and SPICE options from the lines after the texts. Like the header this goes
// by position: the lines of an analysis are read whether or not it is enabled, since leaving them
// out would shift those that follow. The first flag word b holds most of the enable bits.
uint8_t TPlexwrighterCircuit::ReadSimulationSetup(TTextFileReader& reader) {
    TPlexwrighterDataModel* model = DataModel();
    TBaseQelSimNetlistSettings& a = *model->Analyses;
    TSpiceOptions& options = *model->SpiceOptions;
    AnsiString optionsText;
    if (const uint8_t code = reader.ReadCountedText(optionsText)) return code;
    for (const AnsiString& field : LineFields(optionsText)) {
        if (SameText(field, "METHOD=GEAR")) {
            // Gear orders 2 to 6 correspond to method values 1 to 5. An order outside this range
            // leaves the method as it was.
            if (model->GearOrder >= 2 && model->GearOrder <= 6) options.Method = static_cast<TSpiceMethod>(model->GearOrder - 1);
            continue;
        }
        if (SameText(field, ".OPTIONS") || field.compare(0, 6, "MAXORD") == 0) continue;
        const std::vector<AnsiString> parts = SplitAtChar(field, '=');
        // An option must split into exactly a name and a value, as "RELTOL=0.001" does. Otherwise
        // the whole option text becomes the error detail.
        if (parts.size() != 2) {
            ErrorDetailText = optionsText;
            return 125;
        }
        if (!options.Find(parts[0]))
            PWLog(cLogWarning, "SPICE option [" + parts[0] + "] is not a known option; it is not written to the simulation settings");
        options.SetOptionValue(parts[0], parts[1]);
    }
    // These three values were read by ReadCircuitHeader, which has to run first.
    options.DVCC = static_cast<double>(ParseSpiceValue(model->DVCC));
    options.DVDD = static_cast<double>(ParseSpiceValue(model->DVDD));
    options.SpiceRefNode = model->SpiceReferenceNode.substr(0, 255);

    AnsiString line;
    reader.ReadLine(line);
    std::vector<AnsiString> f = IsValidLine(line) ? LineFields(line) : std::vector<AnsiString>();
    // The line must have three fields although just the first two are used; a different number
    // shows that the position in the file is off.
    if (f.size() != 3) {
        ErrorDetailText = IsValidLine(line) ? line : AnsiString();
        return 133;
    }
    const int64_t b = Int(f, 0), c = Int(f, 1);
    auto counted = [&](AnsiString& text) { return reader.ReadCountedText(text); };
    a.TransferFunction.Enabled = Bit(b, 1);
    if (const uint8_t code = counted(a.TransferFunction.Source)) return code;
    if (const uint8_t code = counted(a.TransferFunction.Reference)) return code;
    // Node 0 is the ground in SPICE and serves as the reference when the file names none.
    if (a.TransferFunction.Reference.empty()) a.TransferFunction.Reference = "0";
    a.DCSweep.Enabled = Bit(b, 2);
    if (const uint8_t code = counted(a.DCSweep.PrimarySource)) return code;
    f = ReadFields(reader);
    a.DCSweep.PrimaryStart = Float(f, 0);
    a.DCSweep.PrimaryStop = Float(f, 1);
    a.DCSweep.PrimaryStep = Float(f, 2);
    if (const uint8_t code = counted(a.DCSweep.SecondarySource)) return code;
    f = ReadFields(reader);
    a.DCSweep.SecondaryStart = Float(f, 0);
    a.DCSweep.SecondaryStop = Float(f, 1);
    a.DCSweep.SecondaryStep = Float(f, 2);
    // No flag exists for the second sweep; it is on when it has a source. Its line of numbers is
    // read in either case.
    a.DCSweep.EnableSecondary = !a.DCSweep.SecondarySource.empty();
    a.AC.Enabled = Bit(b, 3);
    f = ReadFields(reader);
    a.AC.TestPoints = Int(f, 0);
    SetSweep(a.AC.SweepType, Int(f, 1));
    a.AC.StartFrequency = Float(f, 2);
    a.AC.StopFrequency = Float(f, 3);
    a.Transient.Enabled = Bit(b, 4);
    a.Transient.AlwaysSetDefaults = Bit(b, 11);
    a.Transient.UseInitialConditions = Bit(c, 1);
    a.Transient.FourierAnalysis = Bit(b, 5);
    f = ReadFields(reader);
    a.Transient.StartTime = Float(f, 0);
    a.Transient.StopTime = Float(f, 1);
    a.Transient.StepTime = Float(f, 2);
    a.Transient.MaxStepTime = Float(f, 3);
    a.OperatingPoint.Enabled = Bit(b, 0);
    // Both bits are required, so 0xC0 enables the analysis and 0x40 alone does not.
    a.PoleZero.Enabled = Bit(b, 6) && Bit(b, 7);
    if (const uint8_t code = counted(a.PoleZero.InputNode)) return code;
    if (const uint8_t code = counted(a.PoleZero.OutputNode)) return code;
    a.PoleZero.TfType = Int(ReadFields(reader), 0) == 1 ? TPZTfType::Cur : TPZTfType::Vol;
    reader.SkipLines(1);
    a.Noise.Enabled = Bit(b, 9);
    if (const uint8_t code = counted(a.Noise.Source)) return code;
    reader.SkipLines(1);
    f = ReadFields(reader);
    a.Noise.TestPoints = Int(f, 0);
    SetSweep(a.Noise.SweepType, Int(f, 1));
    a.Noise.Start = Float(f, 2);
    a.Noise.Stop = Float(f, 3);
    reader.SkipLines(2);
    // This block exists in versions above 5 and has a flag word of its own. For older files the
    // temperature, parameter and Monte Carlo settings keep their present values.
    if (model->CircuitFormatVersion > 5) {
        f = ReadFields(reader);
        const int64_t flags = Int(f, 0);
        a.TemperatureSweep.Enabled = Bit(flags, 0);
        a.TemperatureSweep.Start = Float(f, 1);
        a.TemperatureSweep.Stop = Float(f, 2);
        a.TemperatureSweep.Step = Float(f, 3);
        TParameterSweepAnalysis& p = a.ParameterSweep;
        p.Enabled = Bit(flags, 1);
        if (const uint8_t code = counted(p.Parameter1)) return code;
        f = ReadFields(reader);
        p.Start1 = Float(f, 0);
        p.Stop1 = Float(f, 1);
        p.Step1 = Float(f, 2);
        p.SweepType1 = Bit(flags, 2);
        if (const uint8_t code = counted(p.Parameter2)) return code;
        f = ReadFields(reader);
        p.Start2 = Float(f, 0);
        p.Stop2 = Float(f, 1);
        p.Step2 = Float(f, 2);
        p.SweepType2 = Bit(flags, 3);
        p.SecondaryEnabled = !p.Parameter2.empty();
        TMonteCarloAnalysis& mc = a.MonteCarlo;
        mc.Enabled = Bit(flags, 4);
        f = ReadFields(reader);
        mc.NumberOfRuns = Int(f, 0);
        const double seed = Float(f, 1);
        // A missing seed becomes 0. Others are rounded and limited to a range that fits 32 bits,
        // because converting a larger real number to an integer is undefined.
        mc.Seed = seed == cInvalidFloat ? 0 : static_cast<int32_t>(std::clamp(std::nearbyint(seed), -2e9, 2e9));
        double* tolerances[6] = {&mc.ResistorTolerance, &mc.CapacitorTolerance, &mc.InductorTolerance,
                                 &mc.DCSourceTolerance, &mc.TransistorTolerance, &mc.DigitalTpTolerance};
        // The file gives percentages and the settings hold fractions, so 5 becomes 0.05. The six
        // values are in fields 2 to 7, and field 8 is the count used below.
        for (size_t i = 0; i < 6; ++i) *tolerances[i] = Float(f, 2 + i) / 100;
        // If several bits are set the lowest one decides; if none is set the distribution stays as
        // it was.
        if (Bit(flags, 5)) mc.DistributionType = TMCDistribution::Uniform;
        else if (Bit(flags, 6)) mc.DistributionType = TMCDistribution::Gauss;
        else if (Bit(flags, 7)) mc.DistributionType = TMCDistribution::Worst;
        const int32_t specific = Int(f, 8);
        for (int32_t i = 0; i < specific && !reader.AtEnd(); ++i) {
            AnsiString text;
            if (const uint8_t code = counted(text)) return code;
            mc.SpecificTol.push_back(text);
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Embedded circuits

uint8_t TPlexwrighterCircuit::LoadMacro(const AnsiString& macroName) {
    // Loads a macro's circuit from USER.LIB at the offset the library has for it. Each call opens
    // a reader of its own, so loading a nested macro does not move the position of the circuit
    // that contains it. Wires follow devices and texts follow wires, and a part is read only if
    // the one before it succeeded. Errors are logged here and also returned.
    TPlexwrighterDataModel* model = DataModel();
    uint8_t result = 0;
    TBinaryFileReader reader(model ? model->UserLibPath : AnsiString(), cFileCodeUserLib);
    if (!model || !reader.Open()) {
        result = 62;
    } else {
        Name = macroName;
        const int32_t position = model->Library ? model->Library->FindMacroOffset(macroName) : 0;
        // Offset 0 means the library does not know the macro.
        if (position == 0) {
            ErrorDetailText = macroName;
            result = 63;
        } else {
            reader.Seek(position);
            result = ReadEmbeddedDevices(reader);
            if (result == 0) result = ReadEmbeddedWires(reader);
            if (result == 0) result = ReadEmbeddedTexts(reader);
        }
    }
    ReportError(result, nullptr);
    return result;
}

// Reads a count and then, for each device, a 15-byte name and its record. The whole record is read
// before the library is consulted, so a device the library lacks can be left out without losing
// the position. Macro devices have their own circuit created and loaded inside the loop.
uint8_t TPlexwrighterCircuit::ReadEmbeddedDevices(TBinaryFileReader& reader) {
    TPlexwrighterDataModel* model = DataModel();
    int32_t count = 0;
    if (const uint8_t code = ReadInt32(reader, count, 45)) return code;
    DeviceCount = count;
    uint8_t result = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t nameBytes[15] = {};
        if (const uint8_t code = reader.ReadBlock(nameBytes, sizeof nameBytes, 46)) return code;
        const AnsiString name = StripTilde(FixedText(nameBytes, sizeof nameBytes));
        TPWInstanceRecord record;
        if (const uint8_t code = TPWComponent::ReadInstanceRecord(reader, record)) return code;
        Devices.push_back(std::make_unique<TPWComponent>(this));
        TPWComponent* device = Devices.back().get();
        device->FillFromRecord(record, name);
        if (!device->LibraryDevice) {
            // Left out with its line, as in a text circuit.
            PWLog(cLogError, "Unable to find component [" + name + "] in loaded libraries.");
            device->Missing = true;
            continue;
        }
        device->Level = Level;
        // Clears the five low bits, after FillFromRecord has set the record.
        device->Record.Flags &= ~0x1F;
        device->IsMacro = device->LibraryDevice->IsMacro;
        device->IsConnector = device->LibraryDevice->IsConnector;
        device->IsSave = device->LibraryDevice->IsSave;
        // Marks the macro's own symbol within its circuit. It is not loaded again, which would
        // have no end, and BuildContent points it to the present sheet.
        if (MacroDevice && MacroDevice->LibraryDevice && device->LibraryDevice->Name == MacroDevice->LibraryDevice->Name)
            device->SameMacro = true;
        const int32_t kind = device->LibraryDevice->DeviceKind;
        if ((kind == 94 || kind == 163) && !device->SameMacro && device->IsMacro) {
            // A macro that holds itself through other macros is not opened again.
            if (IsInsideMacro(device->LibraryDevice->Name) || Level >= cMaxMacroLevel) {
                PWLog(cLogError, "Macro [" + device->LibraryDevice->Name +
                                     "] holds itself through the macros that contain it; it is not opened again in [" +
                                     Name + "]");
                // With the flag cleared the device no longer counts as a macro when the sheet is
                // built, as there is no circuit for it.
                device->IsMacro = false;
                continue;
            }
            auto circuit = std::make_unique<TPlexwrighterCircuit>(model);
            TPlexwrighterCircuit* macro = circuit.get();
            macro->AttachToMacroDevice(device);
            model->Circuits.push_back(std::move(circuit));
            result = macro->LoadMacro(name);
        } else {
            result = 0;
        }
    }
    return result;
}

uint8_t TPlexwrighterCircuit::ReadEmbeddedWires(TBinaryFileReader& reader) {
    int32_t count = 0;
    if (const uint8_t code = ReadInt32(reader, count, 48)) return code;
    WireCount = count;
    if (count <= 0) return 0;
    // A wire takes 72 bytes before its vertices, 56 in the record and 16 in the four integers. A
    // count of 100 therefore needs at least 7200 bytes, which is checked before the first wire is
    // made.
    if (int64_t{count} * 72 > reader.BytesLeft()) return 68;
    for (int32_t i = 0; i < count; ++i) {
        Wires.push_back(std::make_unique<TWireListNode>(this));
        if (const uint8_t code = Wires.back()->ReadRecord(reader)) return code;
    }
    // The vertex lists follow together after the last wire record, in the same order as the wires,
    // so a second pass is needed. A negative count has no data behind it, and that wire stays
    // without vertices.
    for (const auto& wire : Wires) {
        int32_t vertices = 0;
        if (const uint8_t code = ReadInt32(reader, vertices, 69)) return code;
        if (vertices < 0) continue;
        if (int64_t{vertices} * 12 > reader.BytesLeft()) return 71;
        for (int32_t v = 0; v < vertices; ++v) {
            uint8_t record[12];
            if (const uint8_t code = reader.ReadBlock(record, sizeof record, 71)) return code;
            // x and y are the first eight of the twelve bytes; the last four are read past.
            wire->Vertices.push_back(TXYPairNode{ReadInt32At(record, 0), ReadInt32At(record, 4)});
        }
    }
    ResolveWireLinks();
    return 0;
}

uint8_t TPlexwrighterCircuit::ReadEmbeddedTexts(TBinaryFileReader& reader) {
    int32_t count = 0;
    if (const uint8_t code = ReadInt32(reader, count, 69)) return code;
    TextCount = count;
    if (count <= 0) return 0;
    // 116 bytes is the least a text can take, since its characters come on top. The check refuses
    // an impossible count, and ReadRecord tests the length of each text.
    if (int64_t{count} * 116 > reader.BytesLeft()) return 75;
    for (int32_t i = 0; i < count; ++i) {
        Texts.push_back(std::make_unique<TTextRecord>(this));
        if (const uint8_t code = Texts.back()->ReadRecord(reader)) return code;
    }
    return 0;
}
