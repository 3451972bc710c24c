// Reading one device record of DEVICE.LIB or USER.LIB and filling the
// device from it.
//
// Every count and offset in a record comes from the file: a count is checked
// against the bytes left before anything is read for it (a count that cannot
// fit ends the record with the code of its short read), a text offset must
// lie inside IndexData and a text ends at the end of the block at the latest.
#include "PW_LibraryComponent.h"

#include <algorithm>
#include <cstring>

#include "PW_DataModel.h"
#include "PW_Library.h"
#include "PW_Types.h"
#include "SysUtils.h"

namespace {

// Builds the value from its low byte up, so a field at an odd offset and any host byte order give
// the same number: the bytes 01 02 00 00 make 513. Each byte is widened to unsigned before the
// shift, because shifting a promoted int into its sign bit is not portable.
int32_t Int32At(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// The loop starts at p[7], so p[0] ends up as the lowest byte. The finished bit pattern is copied
// into the double with memcpy, since reading it through a cast pointer would break the aliasing
// rules.
double DoubleAt(const uint8_t* p) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A zero-terminated text of a fixed field.
AnsiString FieldText(const uint8_t* p, size_t width) {
    // The width bounds the scan, so a field filled to its last byte, without a zero, still yields
    // a text of exactly that width.
    size_t n = 0;
    while (n < width && p[n]) ++n;
    return AnsiString(reinterpret_cast<const char*>(p), n);
}

// The test for a zero character must come first: strchr also finds the terminator of the set, so a
// pin with no direction would otherwise count as a match. The set has to be in upper case.
bool IsDirection(char c, const char* set) { return c && std::strchr(set, UpCase(c)) != nullptr; }

// Reads count int32 entries; the count must fit in the bytes left.
uint8_t ReadIntegers(TBinaryFileReader& reader, int32_t count, std::vector<int32_t>& out, uint8_t readCode) {
    // The list is emptied before the count is looked at. A zero or negative count is thus a
    // success with an empty list, not an error.
    out.clear();
    if (count <= 0) return 0;
    // The product is formed in 64 bits, as count * 4 overflows an int32 from 536870912 on.
    // Checking before the vector is made also keeps a damaged count from asking for a huge
    // allocation.
    if (int64_t{count} * 4 > reader.BytesLeft()) return readCode;
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * 4);
    if (const uint8_t code = reader.ReadBlock(bytes.data(), int64_t{count} * 4, readCode)) return code;
    out.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) out[static_cast<size_t>(i)] = Int32At(&bytes[static_cast<size_t>(i) * 4]);
    return 0;
}

// The value is assigned whatever the read returned, so callers look at the code before they use
// it.
uint8_t ReadInt32(TBinaryFileReader& reader, int32_t& value, uint8_t readCode) {
    uint8_t bytes[4] = {0, 0, 0, 0};
    const uint8_t code = reader.ReadBlock(bytes, 4, readCode);
    value = Int32At(bytes);
    return code;
}

// The data blocks after the pins that device records and placed instances
// share: IndexData, IntegerData, DoubleData and StringData.
struct TDataBlocks {
    // Says that the record announced an IndexData block. Fill resolves the text offsets only when
    // this is set.
    bool HasIndexData = false;
    std::vector<uint8_t> IndexData;
    std::vector<int32_t> IntegerData;
    std::vector<double> DoubleData;
    std::vector<AnsiString> StringData;
};

// Callers come here only when the record announces the block, so a size of zero or less is an
// error of its own (30), apart from a size larger than the rest of the file (31).
uint8_t ReadIndexData(TBinaryFileReader& reader, TDataBlocks& blocks) {
    int32_t size = 0;
    if (const uint8_t code = ReadInt32(reader, size, 29)) return code;
    if (size <= 0) return 30;
    if (size > reader.BytesLeft()) return 31;
    blocks.IndexData.assign(static_cast<size_t>(size), 0);
    return reader.ReadBlock(blocks.IndexData.data(), size, 31);
}

// The three lists follow one another in the file in this order with no marks between them. Leaving
// one out, or reading it with a wrong count, would shift everything behind it.
uint8_t ReadTrailingData(TBinaryFileReader& reader, int32_t integers, int32_t doubles, int32_t strings,
                         TDataBlocks& blocks) {
    if (const uint8_t code = ReadIntegers(reader, integers, blocks.IntegerData, 33)) return code;
    if (doubles > 0) {
        if (int64_t{doubles} * 8 > reader.BytesLeft()) return 35;
        std::vector<uint8_t> bytes(static_cast<size_t>(doubles) * 8);
        if (const uint8_t code = reader.ReadBlock(bytes.data(), int64_t{doubles} * 8, 35)) return code;
        for (int32_t i = 0; i < doubles; ++i) blocks.DoubleData.push_back(DoubleAt(&bytes[static_cast<size_t>(i) * 8]));
    }
    if (strings > 0) {
        // Each text takes at least its four length bytes, so this is only a lower bound for the
        // count. The characters are checked text by text below.
        if (int64_t{strings} * 4 > reader.BytesLeft()) return 37;
        for (int32_t i = 0; i < strings; ++i) {
            int32_t length = 0;
            if (const uint8_t code = ReadInt32(reader, length, 37)) return code;
            AnsiString text;
            // A length below 1 gives an empty text that is still appended, so the texts after it
            // keep their index in StringData.
            if (length >= 1) {
                if (length > reader.BytesLeft()) return 38;
                text.assign(static_cast<size_t>(length), '\0');
                if (const uint8_t code = reader.ReadBlock(text.data(), length, 38)) return code;
                // The stored length may cover a terminator and what follows it. The text is cut at
                // its first zero: four bytes "AB", 0, 0 become "AB".
                text = AnsiString(text.c_str());
            }
            blocks.StringData.push_back(text);
        }
    }
    return 0;
}

// Reads and discards one placed instance of an embedded circuit.
uint8_t SkipInstanceRecord(TBinaryFileReader& reader) {
    // The lists behind the fixed part have no total length, so they must be read one by one to
    // find the end of the instance. The offsets of their counts differ from those in a device
    // record, and so does the size of the fixed part.
    uint8_t fixed[242];
    if (const uint8_t code = reader.ReadBlock(fixed, sizeof fixed, 49)) return code;
    const int32_t nodes = Int32At(fixed + 20);
    std::vector<int32_t> skipped;
    if (const uint8_t code = ReadIntegers(reader, nodes, skipped, 51)) return code;
    if (const uint8_t code = ReadIntegers(reader, Int32At(fixed + 140), skipped, 26)) return code;
    TDataBlocks blocks;
    if (Int32At(fixed + 136) != 0)
        if (const uint8_t code = ReadIndexData(reader, blocks)) return code;
    return ReadTrailingData(reader, Int32At(fixed + 214), Int32At(fixed + 222), Int32At(fixed + 230), blocks);
}

}  // namespace

// Starts at the object itself and follows Owner upwards, so a data model returns itself. The cast
// relies on the kind tag alone: only a TPlexwrighterDataModel may carry cPWKindDataModel.
TPlexwrighterDataModel* TPlexwrighterObject::DataModel() const {
    const TPlexwrighterObject* o = this;
    while (o && o->Kind != cPWKindDataModel) o = o->Owner;
    return o ? static_cast<TPlexwrighterDataModel*>(const_cast<TPlexwrighterObject*>(o)) : nullptr;
}

// A negative entry packs five characters of six bits each, the first in bits 24 to 29; bits 30 and
// 31 are ignored. 0x8A07EFBE splits into 10, 1, 62, 62, 62, which reads "A1" and three blanks, and
// is trimmed to "A1".
AnsiString DecodePinNumber(int32_t entry) {
    if (entry >= 0) return IntToStr(entry);
    char text[5] = {' ', ' ', ' ', ' ', ' '};
    size_t position = 0;
    const uint32_t bits = static_cast<uint32_t>(entry);
    for (int group = 0; group < 5; ++group) {
        const uint32_t c = (bits >> (24 - 6 * group)) & 63;
        char ch = '?';
        // The codes run through 0 to 9 for digits, 10 to 35 for A to Z, 36 to 61 for a to z and 62
        // for a blank. Code 63 keeps the '?' set above.
        if (c <= 9) ch = static_cast<char>('0' + c);
        else if (c <= 35) ch = static_cast<char>('A' + c - 10);
        else if (c <= 61) ch = static_cast<char>('a' + c - 36);
        else if (c == 62) ch = ' ';
        if (position < 5) text[position] = ch;
        // A '?' is overwritten by the character that follows it.
        if (c != 63) ++position;
    }
    return Trim(AnsiString(text, 5));
}

// Counting stops at the first pin that has another direction, so later direction pins do not
// count: the directions n, R, L, n, U give 2. The pin at index 0 is passed over in every case.
int32_t CountDirectionPins(const std::vector<TPinDataNode>& pins) {
    if (pins.size() < 2) return 0;
    int32_t count = 0;
    for (size_t i = 1; i < pins.size() && IsDirection(pins[i].Direction, "RLUD"); ++i) ++count;
    return count;
}

// ---------------------------------------------------------------------------
// The temporary record

struct TPWLibraryComponent::TRecord {
    // The raw bytes stay the working copy of the record. The reading steps correct single words in
    // place with Put, and Fill later takes the corrected values from here, so corrections must be
    // made before Fill runs.
    uint8_t Fixed[cDeviceRecordSize] = {};
    std::vector<TPinDataNode> Pins;
    std::vector<int32_t> PinNumData;
    std::vector<int32_t> SimCode;
    TDataBlocks Blocks;
    std::vector<TShapeNode> Shapes;
    // Stays 0 when the record has no pin number list, even if its pins have directions.
    int32_t DirectionPins = 0;

    // The offset is not checked. Callers pass constants that leave four bytes inside the fixed
    // part.
    int32_t At(size_t offset) const { return Int32At(Fixed + offset); }
    void Put(size_t offset, int32_t value) {
        for (int i = 0; i < 4; ++i) Fixed[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    }
    AnsiString Text(int32_t offset) const {
        // Offset 0 stands for no text. The sign is tested before the cast, because a negative
        // offset would turn into a huge unsigned number. An offset behind the block gives an empty
        // text as well.
        if (offset <= 0 || static_cast<size_t>(offset) >= Blocks.IndexData.size()) return AnsiString();
        return FieldText(Blocks.IndexData.data() + offset, Blocks.IndexData.size() - static_cast<size_t>(offset));
    }
};

TPWLibraryComponent::TPWLibraryComponent(TPlexwrighterLibrary* library)
    : TPlexwrighterObject(library, cPWKindLibraryComponent) {}

// The owner is cast only after its kind tag is checked, so a device owned by something else, or by
// nothing, gets nullptr. Callers have to handle that.
TPlexwrighterLibrary* TPWLibraryComponent::Library() const {
    return Owner && Owner->Kind == cPWKindLibrary ? static_cast<TPlexwrighterLibrary*>(Owner) : nullptr;
}

// Every file code other than that of DEVICE.LIB takes the USER.LIB path.
uint8_t TPWLibraryComponent::ReadRecord(TBinaryFileReader& reader) {
    return reader.FileCode == cFileCodeDeviceLib ? ReadDeviceLibRecord(reader) : ReadUserLibEntry(reader);
}

// Reads the part that both library files share, in file order: fixed part, pins, pin numbers,
// SimCode, IndexData, then the trailing lists. The counts all come from the fixed part, which is
// why it is read first.
uint8_t TPWLibraryComponent::ReadBody(TBinaryFileReader& reader, TRecord& r) {
    if (const uint8_t code = reader.ReadBlock(r.Fixed, cDeviceRecordSize, 19)) return code;
    AnsiString name = FieldText(r.Fixed + 12, 16);
    StripTrailingMark(name, '~');
    // The cleaned name goes back into its emptied 16-byte field with at most 15 characters, so a
    // zero ends it from here on. Fill depends on that when it reads only 15 bytes.
    std::memset(r.Fixed + 12, 0, 16);
    std::memcpy(r.Fixed + 12, name.data(), std::min<size_t>(name.size(), 15));
    r.Put(68, 0);

    const int32_t pinCount = r.At(32);
    if (pinCount > 0) {
        // Each pin takes its record and its name length at least.
        if (int64_t{pinCount} * (cPinRecordSize + 4) > reader.BytesLeft()) return 21;
        // Memory is reserved only after the count has passed the check against the bytes left.
        r.Pins.reserve(static_cast<size_t>(pinCount));
        for (int32_t i = 0; i < pinCount; ++i) {
            uint8_t pin[cPinRecordSize];
            if (const uint8_t code = reader.ReadBlock(pin, cPinRecordSize, 21)) return code;
            TPinDataNode node;
            node.X = Int32At(pin);
            node.Y = Int32At(pin + 4);
            node.Bubble = static_cast<char>(pin[8]);
            node.Direction = static_cast<char>(pin[14]);
            node.PinWord = Int32At(pin + 16);
            int32_t length = 0;
            if (const uint8_t code = ReadInt32(reader, length, 22)) return code;
            if (length > 0) {
                if (length > reader.BytesLeft()) return 24;
                AnsiString text(static_cast<size_t>(length), '\0');
                if (const uint8_t code = reader.ReadBlock(text.data(), length, 24)) return code;
                node.Name = AnsiString(text.c_str());
            }
            r.Pins.push_back(node);
        }
    }

    const int32_t pinNumCount = r.At(148);
    if (const uint8_t code = ReadIntegers(reader, pinNumCount, r.PinNumData, 26)) return code;
    if (pinNumCount >= 1) {
        r.DirectionPins = CountDirectionPins(r.Pins);
        // A device of at most one part gets a list in two equal halves behind entry 0, the second
        // a copy of the first. With three direction pins, 0 5 6 7 becomes 0 5 6 7 5 6 7, whatever
        // the file held in the second half. Entries missing in the file count as 0, and at least
        // one pin is assumed, so the list has three entries or more.
        if (r.At(182) <= 1) {
            const int32_t a = std::max(r.DirectionPins, 1);
            std::vector<int32_t> single(static_cast<size_t>(2 * a + 1), 0);
            for (size_t i = 0; i < single.size() && i < r.PinNumData.size(); ++i) single[i] = r.PinNumData[i];
            for (int32_t i = 1; i <= a; ++i) single[static_cast<size_t>(a + i)] = single[static_cast<size_t>(i)];
            r.PinNumData = std::move(single);
            // Keeps the count in the record in step with the rebuilt list.
            r.Put(148, 2 * a + 1);
        }
    }

    if (const uint8_t code = ReadIntegers(reader, r.At(198), r.SimCode, 28)) return code;
    r.Blocks.HasIndexData = r.At(144) != 0;
    if (r.Blocks.HasIndexData)
        if (const uint8_t code = ReadIndexData(reader, r.Blocks)) return code;
    if (const uint8_t code = ReadTrailingData(reader, r.At(226), r.At(234), r.At(242), r.Blocks)) return code;

    // Finds the highest pin index whose direction is U, D, L, R or X and overwrites the word at 28
    // with it. The search ends at index 1, which is also the result when nothing matches. The
    // directions n, R, X, n give 2.
    int32_t last = 1;
    for (size_t i = r.Pins.size(); i-- > 1;)
        if (IsDirection(r.Pins[i].Direction, "UDLRX")) {
            last = static_cast<int32_t>(i);
            break;
        }
    r.Put(28, last);
    return 0;
}

// A count of zero or less means a device without shapes and is no error.
uint8_t TPWLibraryComponent::ReadShapes(TBinaryFileReader& reader, TRecord& r) {
    int32_t count = 0;
    if (const uint8_t code = ReadInt32(reader, count, 39)) return code;
    if (count <= 0) return 0;
    if (int64_t{count} * cShapeRecordSize > reader.BytesLeft()) return 41;
    r.Shapes.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        uint8_t shape[cShapeRecordSize];
        if (const uint8_t code = reader.ReadBlock(shape, cShapeRecordSize, 41)) return code;
        TShapeNode node;
        // The order of these pointers is the order of the words in the file, so it must not be
        // changed. The eleven words cover 44 of the 48 bytes; the last four are not used.
        int32_t* fields[] = {&node.Kind, &node.Colour, &node.X1, &node.Y1, &node.X2, &node.Y2,
                             &node.X3,   &node.Y3,     &node.X4, &node.Y4, &node.PointCount};
        for (size_t f = 0; f < std::size(fields); ++f) *fields[f] = Int32At(shape + 4 * f);
        r.Shapes.push_back(node);
    }
    return 0;
}

uint8_t TPWLibraryComponent::ReadDeviceLibRecord(TBinaryFileReader& reader) {
    const TPlexwrighterLibrary* library = Library();
    const TPlexwrighterDataModel* model = DataModel();
    // DeviceLibVersion starts at 0, so the header of DEVICE.LIB must have been read before its
    // devices, or each of them ends here with code 9.
    if (!library || !model || model->BinaryFormatVersion < 11 || !(library->DeviceLibVersion > 4.011f)) return 9;
    TRecord r;
    if (const uint8_t code = ReadBody(reader, r)) return code;
    const AnsiString name = FieldText(r.Fixed + 12, 16);
    // A name that ends in "-" gets macro state 0, any other name 1. This runs after ReadBody,
    // which has already taken a trailing "~" off the name.
    r.Put(40, !name.empty() && name.back() == '-' ? 0 : 1);
    if (const uint8_t code = ReadShapes(reader, r)) return code;
    // Fill comes last, so a record that breaks off leaves the device's fields as they were.
    Fill(r);
    return 0;
}

uint8_t TPWLibraryComponent::ReadUserLibEntry(TBinaryFileReader& reader) {
    int32_t next = 0;
    if (const uint8_t code = ReadInt32(reader, next, 43)) return code;
    TRecord r;
    if (const uint8_t code = ReadBody(reader, r)) return code;
    // Nothing has been filled in at this point, so a caller that gets 1 holds a device without
    // data.
    if (reader.AtEnd()) return 1;
    // Entries of this kind carry a block with its length in front in place of the shape list. A
    // negative length is refused, as it would move the stream backwards.
    if (r.At(0) == 163) {
        int32_t skip = 0;
        if (const uint8_t code = ReadInt32(reader, skip, 44)) return code;
        if (skip < 0 || skip > reader.BytesLeft()) return 44;
        reader.Seek(reader.StreamPosition + skip);
    } else if (const uint8_t code = ReadShapes(reader, r)) {
        return code;
    }
    // State 2 is the starting assumption. It is raised to 3 below, which is the value that makes
    // Fill set IsMacro.
    r.Put(40, 2);
    // Remembers where the embedded circuit starts, before its device count is read. The position
    // is capped because the record field has only four bytes.
    r.Put(222, static_cast<int32_t>(std::min<int64_t>(reader.StreamPosition, INT32_MAX)));
    int32_t devices = 0, wires = 0;
    if (const uint8_t code = ReadInt32(reader, devices, 45)) return code;
    // Only a single device has to be read past to reach the wire count. More than one device
    // settles the state already, and the rest of the circuit is then left to the seek to the next
    // entry. One device without wires stays at 2, one device with a wire gives 3.
    if (devices == 1) {
        char name[15];
        if (const uint8_t code = reader.ReadBlock(name, sizeof name, 46)) return code;
        if (const uint8_t code = SkipInstanceRecord(reader)) return code;
        if (const uint8_t code = ReadInt32(reader, wires, 48)) return code;
    }
    if (devices > 1 || wires > 0) r.Put(40, 3);
    // The entry's own position of the next entry; one that points back would
    // read the same entries again.
    if (next > reader.StreamPosition) reader.Seek(next);
    Fill(r);
    return 0;
}

// ---------------------------------------------------------------------------
// Filling

void TPWLibraryComponent::Fill(TRecord& r) {
    if (r.Blocks.HasIndexData) {
        // A device that already took its texts from a record keeps its data. Filling it again
        // would append the shapes a second time.
        if (TextOffsets) return;
        TextOffsets = std::make_unique<std::set<int32_t>>();
        // The set holds a shared offset once and in ascending order, so IndexText lists each text
        // once, in the order of the block.
        for (size_t offset : {92, 112, 132, 136, 140, 174, 210, 214}) TextOffsets->insert(r.At(offset));
    }
    DeviceKind = r.At(0);
    SecondWord = r.At(4);
    ThirdWord = r.At(8);
    Name = FieldText(r.Fixed + 12, 15);
    LibraryName = LibraryNameOfDevice(Name);
    LastPinIndex = r.At(28);
    PinCount = r.At(32);
    Pins = r.Pins;
    MacroState = r.At(40);
    FourthWord = r.At(44);

    // The shape list is cut by position: shapes before the first kind 12, then the unbroken run of
    // kind 12, then all the rest. The kinds 1, 3, 12, 12, 4, 12 are split two, two and two, so the
    // last 12 is an optional shape. Only the low byte of the kind is compared.
    size_t i = 0;
    for (; i < r.Shapes.size() && (r.Shapes[i].Kind & 0xFF) != 12; ++i) BodyShapes.push_back(r.Shapes[i]);
    for (; i < r.Shapes.size() && (r.Shapes[i].Kind & 0xFF) == 12; ++i) SelectorShapes.push_back(r.Shapes[i]);
    for (; i < r.Shapes.size(); ++i) OptionalShapes.push_back(r.Shapes[i]);

    Flags = r.At(72);
    for (int k = 0; k < 4; ++k) {
        CommentBox[k] = r.At(76 + 4 * static_cast<size_t>(k));
        DesignatorBox[k] = r.At(96 + 4 * static_cast<size_t>(k));
        DescriptionBox[k] = r.At(116 + 4 * static_cast<size_t>(k));
    }
    CommentOffset = r.At(92);
    DesignatorOffset = r.At(112);
    DescriptionOffset = r.At(132);
    BusDataOffset = r.At(136);
    SpiceTemplateOffset = r.At(140);
    SixthTextOffset = r.At(174);
    ModelReferenceOffset = r.At(210);
    PackageOffset = r.At(214);

    if (r.Blocks.HasIndexData) {
        // A text that several fields point at is the text of each of them.
        struct {
            int32_t offset;
            AnsiString* text;
        } fields[] = {{CommentOffset, &Comment},         {DesignatorOffset, &DesignatorPrefix},
                      {DescriptionOffset, &Description}, {BusDataOffset, &BusData},
                      {SpiceTemplateOffset, &SpiceTemplate}, {SixthTextOffset, &SixthText},
                      {ModelReferenceOffset, &ModelReference}, {PackageOffset, &Package}};
        IndexText.clear();
        for (int32_t offset : *TextOffsets) {
            if (offset <= 0) continue;
            const AnsiString text = r.Text(offset);
            for (auto& field : fields)
                if (field.offset == offset) *field.text = text;
            IndexText += text + " ";
        }
        // Takes off the blank that follows the last text.
        if (!IndexText.empty()) IndexText.pop_back();
    }

    PartCount = r.At(182);
    DirectionPinCount = r.DirectionPins;
    PinNumData = r.PinNumData;
    PinNumDataCount = static_cast<int32_t>(PinNumData.size());
    // Looks for the first number above every entry below 512; larger entries are left out of the
    // search. Without such entries the numbering starts at 0.
    int32_t nextFree = -1;
    for (int32_t v : PinNumData)
        if (v < 512) nextFree = std::max(nextFree, v);
    ++nextFree;
    // Repeated numbers in the second half of a single part's list get fresh ones, while zeros
    // stay. From 0 5 5 7 5 5 7 with three direction pins, the next free number is 8 and the list
    // becomes 0 5 5 7 5 8 7. The first half is not touched.
    if (PartCount <= 1 && PinNumData.size() > 3) {
        for (size_t j = static_cast<size_t>(DirectionPinCount) + 1; j < PinNumData.size(); ++j)
            for (size_t k = j + 1; k < PinNumData.size(); ++k)
                if (PinNumData[k] != 0 && PinNumData[k] == PinNumData[j]) PinNumData[k] = nextFree++;
    }

    DefaultDesignatorPrefix = FieldText(r.Fixed + 156, 8);
    SpicePrefix = static_cast<char>(r.Fixed[164]);
    FifthWord = r.At(178);
    SixthWord = r.At(186);
    SeventhWord = r.At(190);
    EighthWordFlag = r.At(194) >= 1;
    SimCode = r.SimCode;
    SimCodeCount = static_cast<int32_t>(SimCode.size());
    NinthWord = r.At(206);
    EmbeddedCircuitPosition = r.At(222);
    IntegerData = r.Blocks.IntegerData;
    DoubleData = r.Blocks.DoubleData;
    StringData = r.Blocks.StringData;
    // The counts are taken from the lists as read, not from the record, so a negative count in the
    // file shows as 0 here.
    IntegerDataCount = static_cast<int32_t>(IntegerData.size());
    DoubleDataCount = static_cast<int32_t>(DoubleData.size());
    StringDataCount = static_cast<int32_t>(StringData.size());

    // Needs the final macro state, so the USER.LIB reader must have decided between 2 and 3 before
    // it calls Fill.
    IsMacro = MacroState == 3;
    IsConnector = Name == "Input" || Name == "Output";
    IsSave = Name == "SAVE-";
}
