/*
 * Turns device descriptions into the bytes of DEVICE.LIB and USER.LIB, and builds the fixture
 * libraries the tests start from. Each device becomes a fixed record with its variable data, then
 * a list of shapes; the user library wraps that in an entry that also carries an embedded circuit
 * and the position of the next entry. Integers go out low byte first, while floating-point values
 * are copied as they lie in memory, which matches on a little-endian host. The counts in a record
 * come from the vectors themselves, so a description cannot disagree with the data behind it.
 */
#include "PWFixtureWriter.h"

#include <cstring>
#include <fstream>
#include <map>

namespace pwfixture {
namespace {

// The shift works on the unsigned value, so negative numbers keep their two's complement bytes: -2
// is written as FE FF FF FF.
void Put32(std::string& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(static_cast<uint32_t>(v) >> (8 * i)));
}

// Overwrites bytes that are already there; the string must reach at least offset + 4, because
// indexing does not grow it.
void Put32At(std::string& out, size_t offset, int32_t v) {
    for (int i = 0; i < 4; ++i) out[offset + static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
}

// Longer text is cut at the width and shorter text leaves the zeros behind it. A name of exactly
// 16 characters therefore fills its field without a terminator.
void PutText(std::string& out, size_t offset, const std::string& text, size_t width) {
    for (size_t i = 0; i < text.size() && i < width; ++i) out[offset + i] = text[i];
}

}  // namespace

// The top bit makes the entry negative. The first group lands in bits 24 to 29 and each further
// one six bits lower, so {1, 2} gives 0x81080000. Groups are cut to six bits, and those after the
// fifth are ignored.
int32_t PackedPinNumber(const std::vector<int32_t>& groups) {
    uint32_t v = 0x80000000u;
    for (size_t g = 0; g < groups.size() && g < 5; ++g) v |= static_cast<uint32_t>(groups[g] & 63) << (24 - 6 * g);
    return static_cast<int32_t>(v);
}

// The order after the 254 bytes is fixed: pins, pin numbers, index block, integers, doubles,
// strings. Their counts stand in the record, except for the index block, which has its length in
// front.
std::string RecordBody(const Device& d) {
    std::string r(254, '\0');
    Put32At(r, 0, d.kind);
    PutText(r, 12, d.name, 16);
    Put32At(r, 32, static_cast<int32_t>(d.pins.size()));
    Put32At(r, 72, d.flags);
    // IndexData: offset 0 means no text, so the block starts with a blank byte.
    std::string index(1, '\0');
    std::map<std::string, int32_t> offsets;
    // Returns where the text starts in the index block, adding it on first use. For RES the
    // comment "RES" gets offset 1 and fills bytes 1 to 4 with its terminator, so the designator
    // "R" gets 5.
    auto offsetOf = [&](const std::string& text) -> int32_t {
        if (text.empty()) return 0;
        auto it = offsets.find(text);
        if (it != offsets.end()) return it->second;
        const int32_t at = static_cast<int32_t>(index.size());
        index += text;
        index.push_back('\0');
        offsets[text] = at;
        return at;
    };
    // Each offsetOf call may lengthen the index block, so all of them must come before the block
    // and its length are appended below.
    Put32At(r, 92, offsetOf(d.comment));
    Put32At(r, 112, offsetOf(d.designator));
    Put32At(r, 132, offsetOf(d.description));
    Put32At(r, 136, offsetOf(d.busData));
    Put32At(r, 140, offsetOf(d.spiceTemplate));
    Put32At(r, 144, 1);
    Put32At(r, 148, static_cast<int32_t>(d.pinNumData.size()));
    PutText(r, 156, d.defaultPrefix, 8);
    r[164] = d.spicePrefix;
    Put32At(r, 182, d.partCount);
    Put32At(r, 210, offsetOf(d.modelReference));
    Put32At(r, 214, offsetOf(d.package));
    Put32At(r, 226, static_cast<int32_t>(d.integerData.size()));
    Put32At(r, 234, static_cast<int32_t>(d.doubleData.size()));
    Put32At(r, 242, static_cast<int32_t>(d.stringData.size()));
    // A pin takes 20 bytes, then its name with a length in front and no terminator; a nameless pin
    // still writes the length 0.
    for (const Pin& p : d.pins) {
        std::string pin(20, '\0');
        Put32At(pin, 0, p.x);
        Put32At(pin, 4, p.y);
        pin[8] = p.bubble;
        pin[14] = p.direction;
        r += pin;
        Put32(r, static_cast<int32_t>(p.name.size()));
        r += p.name;
    }
    for (int32_t v : d.pinNumData) Put32(r, v);
    // The length counts the blank first byte, so a device without texts writes 1 and a single
    // zero.
    Put32(r, static_cast<int32_t>(index.size()));
    r += index;
    for (int32_t v : d.integerData) Put32(r, v);
    for (double v : d.doubleData) {
        char b[8];
        std::memcpy(b, &v, 8);
        r.append(b, 8);
    }
    for (const std::string& s : d.stringData) {
        Put32(r, static_cast<int32_t>(s.size()));
        r += s;
    }
    return r;
}

// A count, then 48 bytes for each shape: eleven values and a closing zero. One shape thus makes 52
// bytes.
std::string Shapes(const Device& d) {
    std::string out;
    Put32(out, static_cast<int32_t>(d.shapes.size()));
    for (const Shape& s : d.shapes) {
        for (int32_t v : {s.kind, s.colour, s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4, s.pointCount}) Put32(out, v);
        Put32(out, 0);
    }
    return out;
}

// The header takes 52 bytes: 24 of text, 4 of version and 24 of sizes. No device count is written;
// the devices follow one another to the end.
std::string DeviceLibBytes(const DeviceLib& lib) {
    std::string out = lib.headerWord.substr(0, 24);
    out.resize(24, '\0');
    char f[4];
    std::memcpy(f, &lib.version, 4);
    out.append(f, 4);
    for (int32_t s : lib.sizes) Put32(out, s);
    for (const Device& d : lib.devices) out += RecordBody(d) + Shapes(d);
    return out;
}

std::string UserLibBytes(const UserLib& lib) {
    std::string out;
    Put32(out, lib.version);
    Put32(out, static_cast<int32_t>(lib.devices.size()));
    std::string word = lib.headerWord.substr(0, 22);
    word.resize(22, '\0');
    out += word;
    for (const Device& d : lib.devices) {
        std::string entry = RecordBody(d);
        // This kind writes a byte count and that much filler in place of the shape list, so
        // d.shapes is not used. The count must not be negative, as it becomes a string length.
        if (d.kind == 163) {
            Put32(entry, d.skippedShapeBytes);
            entry += std::string(static_cast<size_t>(d.skippedShapeBytes), '\x55');
        } else {
            entry += Shapes(d);
        }
        // A whole circuit takes the place of the device count, and embeddedDevices and
        // embeddedWires are then ignored.
        if (!d.embeddedCircuit.empty()) {
            entry += d.embeddedCircuit;
        } else {
            Put32(entry, d.embeddedDevices);
        }
        if (d.embeddedCircuit.empty() && d.embeddedDevices == 1) {
            std::string name = d.name.substr(0, 15);
            name.resize(15, '\0');
            entry += name + std::string(242, '\0');
            Put32(entry, d.embeddedWires);
        }
        // The position is absolute and points just past this entry. The size is taken before these
        // four bytes are added, hence the 4: an entry of 400 bytes starting at 30 gives 434.
        Put32(out, static_cast<int32_t>(out.size() + 4 + entry.size()));
        out += entry;
    }
    return out;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every device begins with a nameless pin at 0, 0, so the named pins count from 1, as the
// templates do with %1 and %2.
DeviceLib StandardDeviceLib() {
    DeviceLib lib;
    Device res;
    res.name = "RES";
    res.pins = {{0, 0, 'n', ""}, {-2, 0, 'R', "A"}, {2, 0, 'L', "B"}};
    res.pinNumData = {0, 1, 2};
    res.designator = "R";
    res.comment = "RES";
    res.flags = 0x1880;
    res.shapes = {{5, 1, -1, -1, 1, 1}};
    Device battery;
    battery.name = "BATTERY";
    // The fifth value is the bubble, so the pin named "-" carries the byte '+' there.
    battery.pins = {{0, 0, 'n', ""}, {0, -2, 'd', "+"}, {0, 2, 'U', "-", '+'}};
    battery.pinNumData = {0, 1, 2};
    battery.designator = "V";
    battery.description = "Battery";
    Device ground;
    ground.kind = 168;
    ground.name = "GROUND";
    ground.pins = {{0, 0, 'n', ""}, {0, -1, 'D', "GND"}};
    ground.pinNumData = {0, 1};
    ground.comment = "GND";
    Device nand;
    nand.name = "4011";
    nand.partCount = 2;
    nand.pins = {{0, 0, 'n', ""}, {-3, -1, 'R', "A"}, {-3, 1, 'R', "B"}, {3, 0, 'L', "Y"}};
    // The last six numbers serve the two parts in turn: A, B and Y are 1, 2 and 3 in the first, 5,
    // 6 and 4 in the second.
    nand.pinNumData = {0, 0, 0, 0, 1, 2, 3, 5, 6, 4};
    nand.designator = "U";
    nand.spiceTemplate = "%1i %2i %3o";
    nand.shapes = {{0, 1, -2, -2, -2, 2}, {11, 1, -1, -2, 3, 2, 3, 0, -1, 2}};
    Device shapes;
    shapes.name = "SHAPES";
    shapes.pins = {{0, 0, 'n', ""}};
    shapes.pinNumData = {0};
    // Values left out stay zero; where eleven are given, the last is pointCount, here 6, -2 and 3.
    shapes.shapes = {
        {0, 1, 0, 0, 4, 0},
        {4, 0x1012, 1, 1, 4, 3},
        {5, 2, -1, -1, 1, 1},
        {6, 11, -2, -2, 2, 2, 1, 1},
        {10, 12, 0, 0, 1, 0, 1, 1, 0, 1, 6},
        {10, 12, 2, 2, 3, 3, 0, 0, 0, 0, -2},
        {11, 14, -2, -2, 2, 2, 2, 0, 0, 2},
        {20, 15, 0, 0, 1, 1, 2, 0, 0, 0, 3},
        {5, 0, 0, 0, 1, 1},
        {5, 0x4000, 0, 0, 1, 1},
        {12, 0x0101, 0, 0, 0, 1},  // variable 0 equals 0: draws optional shape 0
        {0, 16, 5, 5, 6, 6},
    };
    Device chip;
    chip.name = "CHIP";
    chip.pins = {{0, 0, 'n', ""}, {-3, 0, 'R', "{RESET}"}, {3, 0, 'L', "Q"}};
    chip.pinNumData = {0, 5, 6};
    chip.busData = "VCC=14;GND=7";
    chip.spiceTemplate = "%1i %2o %14b %7b";
    chip.designator = "U";
    lib.devices = {res, battery, ground, nand, shapes, chip};
    return lib;
}

UserLib StandardUserLib() {
    UserLib lib;
    Device amp;
    amp.name = "MYAMP";
    amp.pins = {{0, 0, 'n', ""}, {-2, 0, 'R', "IN"}, {2, 0, 'L', "OUT"}};
    amp.pinNumData = {0, 1, 2};
    amp.designator = "A";
    amp.shapes = {{0, 1, -1, 0, 1, 0}};
    Device macro;
    macro.kind = 163;
    macro.name = "MYMACRO";
    macro.pins = {{0, 0, 'n', ""}, {-2, 0, 'R', "X"}};
    macro.pinNumData = {0, 1};
    macro.skippedShapeBytes = 96;
    lib.devices = {amp, macro};
    return lib;
}

DeviceLib ModelDeviceLib() {
    DeviceLib lib;
    // Fills in a three-pin transistor; devices that differ overwrite fields afterwards. Whoever
    // replaces the pins must replace pinNumData too, as the source and the nodeset do.
    auto device = [](const std::string& name, char prefix, const std::string& reference = "") {
        Device d;
        d.name = name;
        d.spicePrefix = prefix;
        d.modelReference = reference;
        d.pins = {{0, 0, 'n', ""}, {-2, 0, 'R', "B"}, {2, -2, 'U', "C"}, {2, 2, 'D', "E"}};
        d.pinNumData = {0, 1, 2, 3};  // one part: the reader repeats the numbers
        d.designator = "Q";
        d.spiceTemplate = "Q%D %1 %2 %3 %M";
        return d;
    };
    Device gate = device("GATE2", 'X');
    gate.busData = "VCC=14;GND=7";
    gate.spiceTemplate = "X%D %1i %2i %3o %14b %7b %M";
    gate.designator = "U";
    Device source = device("V SOURCE", 'V');
    source.pins = {{0, 0, 'n', ""}, {0, -2, 'd', "+"}, {0, 2, 'u', "-"}};
    source.pinNumData = {0, 1, 2};
    source.description = "Voltage source";
    source.comment = "5V";
    source.designator = "V";
    source.spiceTemplate = "V%D %1 %2 %V";
    Device nodeset = device(".NODESET", '\0');
    nodeset.pins = {{0, 0, 'n', ""}, {0, 2, 'u', "N"}};
    nodeset.pinNumData = {0, 1};
    nodeset.spiceTemplate = ".NODESET V(%1)=%N";
    lib.devices = {device("NPN TRANS", 'Q', "ALIAS:QBC547B"), device("ALIASBAR", 'Q', "alias:qBC|547B"),
                   device("PNP TRANS", 'q'), device("NPN TRANS:A", 'Q'), device("MJE13005A1", 'Q'),
                   device("OPAMP1", 'X'), gate, device("NOSUB", 'X'), device("EMPTYQ", 'Q'),
                   device("BADPARAM", 'Q'), source, nodeset};
    return lib;
}

}  // namespace pwfixture
