/*
 * Builds test circuits in memory and serialises them into two forms: a line-based text for a whole
 * circuit, and a packed byte block for a circuit embedded in a library device. CircuitText drives
 * the text form, passing one Lines buffer through the device and simulation writers, so the order
 * of calls is the order of the output. EmbeddedCircuitBytes builds the binary form, which
 * CircuitUserLib stores inside its macro devices. The remaining functions supply library and
 * circuit data for these writers or for callers.
 */
#include "PWCircuitWriter.h"

#include <cstdio>
#include <cstring>

namespace pwfixture {
namespace {

const char* const kEnd = "\r\n";

// Appends the value as four bytes, lowest first, whatever the host byte order. The cast to
// unsigned makes the shift well defined for negatives: -13 becomes F3 FF FF FF.
void Put32(std::string& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(static_cast<uint32_t>(v) >> (8 * i)));
}

// Overwrites four bytes in place and never grows the string, so the caller must size the record
// first and keep offset + 4 within it.
void Put32At(std::string& out, size_t offset, int32_t v) {
    for (int i = 0; i < 4; ++i) out[offset + static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
}

class Lines {
public:
    explicit Lines(std::string blank) : blank_(std::move(blank)) {}
    void Line(const std::string& text) { out_ += text + kEnd; }
    // The separator goes before every value but the first, so no line ends in a blank. An empty
    // list still produces an empty line, which is why some callers test for emptiness first.
    void Numbers(const std::vector<int32_t>& values) {
        std::string line;
        for (size_t i = 0; i < values.size(); ++i) line += (i ? blank_ : "") + std::to_string(values[i]);
        Line(line);
    }
    void Doubles(const std::vector<double>& values) {
        std::string line;
        for (size_t i = 0; i < values.size(); ++i) {
            char text[32];
            // Ten significant digits with sign, point and exponent need fewer than 20 characters,
            // so the 32-byte buffer cannot truncate.
            std::snprintf(text, sizeof text, "%.10g", values[i]);
            line += (i ? blank_ : "") + std::string(text);
        }
        Line(line);
    }
    void Text(const std::string& text) { Line(Counted(text)); }
    const std::string& Out() const { return out_; }

private:
    std::string blank_;
    std::string out_;
};

void WriteDevice(Lines& l, const CktDevice& d) {
    l.Text(d.name);
    l.Numbers({d.kind, d.x, d.y, 0, d.nodeTotal, d.nodeCount});
    if (d.name == "Input" || d.name == "Output") {
        l.Line("0");
        std::vector<int32_t> codes;
        // Connector text is written as character codes, so "A1" becomes 65 and 49. Reading each
        // char as unsigned keeps bytes above 127 from turning negative.
        for (unsigned char c : d.connectorText) codes.push_back(c);
        l.Numbers(codes);
    } else {
        l.Numbers(d.nodes);
    }
    l.Text(d.instance);
    l.Numbers({0, 0, d.flags, d.orientation});
    const std::string* texts[8] = {&d.value, &d.designator, &d.description, &d.supply,
                                   &d.spiceTemplate, &d.sixth, &d.modelReference, &d.package};
    for (int t = 0; t < 8; ++t) {
        l.Text(*texts[t]);
        // Only the first three texts can carry a box line, and only when they are not empty. The
        // value has its own box; designator and description share designatorBox.
        if (t < 3 && !texts[t]->empty()) {
            const int32_t* box = t == 0 ? d.valueBox : d.designatorBox;
            l.Numbers({box[0], box[1], box[2], box[3]});
        }
    }
    if (d.pinNumData.empty()) {
        l.Line("0");
    } else {
        // The number written is one less than the entries that follow, because entry 0 is not
        // counted: {0, 1} gives "1" and then both numbers. The empty case is handled apart, since
        // size() - 1 would wrap around.
        l.Line(std::to_string(d.pinNumData.size() - 1));
        l.Numbers(d.pinNumData);
    }
    l.Numbers({d.spicePrefix, 0, 0, 0, d.partCount, d.partNumber, 0, 0});
    l.Text(d.prefix);
    // The integer count is the third number on this line, whereas the double and string counts
    // below get lines of their own. A zero count is followed by no data line.
    l.Numbers({0, 0, static_cast<int32_t>(d.integerData.size())});
    if (!d.integerData.empty()) l.Numbers(d.integerData);
    l.Line(std::to_string(d.doubleData.size()));
    if (!d.doubleData.empty()) l.Doubles(d.doubleData);
    l.Line(std::to_string(d.stringData.size()));
    for (const std::string& s : d.stringData) l.Text(s);
    // Copied as given, with no count or length prefix, so the caller is responsible for their
    // form.
    for (const std::string& s : d.dataLines) l.Line(s);
}

void WriteSimulation(Lines& l, const Circuit& c) {
    const CktSimulation& s = c.simulation;
    l.Text(s.options);
    l.Numbers({s.enable, s.spice, 0});
    l.Text(s.tfSource);
    l.Text(s.tfReference);
    l.Text(s.dcPrimary);
    l.Line("0 5 0.1");
    l.Text(s.dcSecondary);
    l.Line("0 1 0.5");
    l.Line(s.acLine);
    l.Line(s.transientLine);
    l.Text(s.pzNode1);
    l.Text(s.pzNode2);
    l.Line("0");
    l.Line("0");
    l.Text(s.noiseSource);
    l.Line("0");
    l.Line(s.noiseLine);
    l.Line("0");
    l.Line("0");
    // strtod reads the leading number of the version and yields 0 when there is none. The test is
    // strict: "5" leaves this block out, "5.5" includes it.
    if (std::strtod(c.version.c_str(), nullptr) > 5) {
        l.Line(s.sweepLine);
        l.Text(s.parameter1);
        l.Line("1 10 1");
        l.Text(s.parameter2);
        l.Line("2 20 2");
        l.Line(s.monteCarloLine);
        for (const std::string& t : s.specificTolerances) l.Text(t);
    }
}

}  // namespace

// Prefixes the text with its length, counting each CR LF pair as one character while still writing
// both bytes: "a\r\nb" holds 4 bytes but gets the prefix 3. Testing i + 1 < size() rather than i <
// size() - 1 keeps an empty text from wrapping; it yields "0 ".
std::string Counted(const std::string& text) {
    size_t n = text.size();
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\r' && text[i + 1] == '\n') --n;
    return std::to_string(n) + " " + text;
}

std::string CircuitText(const Circuit& c) {
    Lines l(c.blank);
    l.Line("Plexwrighter Text");
    l.Line(c.version);
    if (std::strtod(c.version.c_str(), nullptr) > 5.51) {
        l.Line("Probes " + std::to_string(c.probes.size()));
        for (const std::string& p : c.probes) {
            l.Line(p);
            l.Line("0");
            l.Line("0");
        }
    }
    l.Line("0");
    // Assembled by hand because Numbers accepts only integers; the configured blank is still used
    // between the fields.
    l.Line("1" + c.blank + "1.5" + c.blank + "2.5" + c.blank + "3.5" + c.blank + "4.5" + c.blank + std::to_string(c.gear));
    for (int i = 0; i < 5; ++i) l.Line("0");
    l.Numbers({1, 2, 3, 4, c.level});
    l.Line("0");
    if (c.level > 2) {
        l.Text(c.dvcc);
        l.Text(c.dvdd);
        l.Text(c.referenceNode);
    }
    // The level, written above as the fifth number, decides how many lines follow here. Level 6
    // gives the Fourier line and one "0"; level 10 gives the Fourier line, three "0" lines, the
    // noise line and a final "0".
    if (c.level > 3) {
        l.Line(c.fourierLine);
        if (c.level == 6 || c.level == 7) l.Line("0");
        if (c.level >= 8)
            for (int i = 0; i < 3; ++i) l.Line("0");
        if (c.level == 9 || c.level == 10) l.Line(std::to_string(c.noisePoints) + " 0");
        if (c.level == 10) l.Line("0");
    }
    l.Line("0");
    l.Numbers({c.savedA, c.savedB});
    l.Line("7");
    // Exactly five texts are written: missing ones become empty and any beyond the fifth are
    // dropped.
    for (size_t i = 0; i < 5; ++i) l.Text(i < c.headerTexts.size() ? c.headerTexts[i] : "");
    // A deviceCount of zero or more replaces the real count, so the header can be made to disagree
    // with the records that follow. A negative value selects the real count.
    l.Line(std::to_string(c.deviceCount >= 0 ? c.deviceCount : static_cast<int32_t>(c.devices.size())));
    for (const CktDevice& d : c.devices) WriteDevice(l, d);
    l.Line(std::to_string(c.wires.size()));
    for (const CktWire& w : c.wires) {
        std::vector<int32_t> fields = {1, 2, 3, 4, 5, w.flags, 6, w.ends[0], w.ends[1], w.links[0], w.links[1],
                                       static_cast<int32_t>(w.vertices.size())};
        // Pads the twelve values with zeros or cuts them to the requested width; below twelve, the
        // vertex count is lost. The width must not be negative, as the cast would make it huge.
        fields.resize(static_cast<size_t>(w.fields), 0);
        l.Numbers(fields);
        for (const auto& [x, y] : w.vertices) {
            std::vector<int32_t> v = {x, y};
            v.resize(static_cast<size_t>(w.vertexFields), 0);
            l.Numbers(v);
        }
    }
    l.Line(std::to_string(c.texts.size()));
    for (const CktText& t : c.texts) {
        l.Numbers({t.height, 0, 0, 0, t.weight, t.italic, 0, 0, 0, 0, 0, 0, 0});
        l.Text(t.face);
        l.Numbers({1, 0, 0, static_cast<int32_t>(t.text.size())});
        l.Numbers({t.box[0], t.box[1], t.box[2], t.box[3]});
        l.Numbers({t.box[0], t.box[1], t.box[2], t.box[3]});
        l.Text(t.text);
    }
    WriteSimulation(l, c);
    return l.Out();
}

// Each device takes a 15-byte name, a 242-byte zero-filled record, then the size and bytes of its
// index data. All fixed-size wire records precede all vertex lists, so both loops must visit the
// wires in the same order.
std::string EmbeddedCircuitBytes(const EmbeddedCircuit& c) {
    std::string out;
    Put32(out, static_cast<int32_t>(c.devices.size()));
    for (const EmbeddedDevice& d : c.devices) {
        std::string name = d.name.substr(0, 15);
        name.resize(15, '\0');
        out += name;
        std::string r(242, '\0');
        Put32At(r, 0, d.kind);
        Put32At(r, 8, d.x);
        Put32At(r, 12, d.y);
        for (size_t i = 0; i < d.designator.size() && i < 15; ++i) r[36 + i] = d.designator[i];
        Put32At(r, 60, d.flags);
        // IndexData: a leading zero, the designator and the value, each ended by a zero.
        std::string index(1, '\0');
        const int32_t designatorAt = static_cast<int32_t>(index.size());
        index += d.designator + std::string(1, '\0');
        const int32_t valueAt = static_cast<int32_t>(index.size());
        index += d.value + std::string(1, '\0');
        // Offsets count from the start of the index data. For "RB1" and "1k" the designator is at
        // 1, the value at 5 and the total size is 8. An empty string gets offset 0, which lands on
        // the leading zero.
        Put32At(r, 84, d.value.empty() ? 0 : valueAt);
        Put32At(r, 104, d.designator.empty() ? 0 : designatorAt);
        Put32At(r, 136, 1);
        Put32At(r, 174, 1);
        out += r;
        Put32(out, static_cast<int32_t>(index.size()));
        out += index;
    }
    Put32(out, static_cast<int32_t>(c.wires.size()));
    for (size_t i = 0; i < c.wires.size(); ++i) {
        out += std::string(56, '\0');
        for (int k = 0; k < 4; ++k) Put32(out, 0);
    }
    for (const auto& wire : c.wires) {
        Put32(out, static_cast<int32_t>(wire.size()));
        for (const auto& [x, y] : wire) {
            Put32(out, x);
            Put32(out, y);
            Put32(out, 0);
        }
    }
    Put32(out, static_cast<int32_t>(c.texts.size()));
    for (const std::string& t : c.texts) {
        std::string r(116, '\0');
        Put32At(r, 0, -13);
        Put32At(r, 16, 400);
        std::memcpy(&r[28], "Arial", 5);
        Put32At(r, 72, static_cast<int32_t>(t.size()));
        Put32At(r, 92, 2);
        Put32At(r, 96, 2);
        out += r + t;
    }
    return out;
}

DeviceLib CircuitDeviceLib() {
    DeviceLib lib = StandardDeviceLib();
    auto onePin = [](const std::string& name, int32_t kind, const std::string& designator) {
        Device d;
        d.kind = kind;
        d.name = name;
        // The first pin is an unnamed placeholder, matched by the leading 0 in pinNumData, so real
        // pins start at index 1 in both lists.
        d.pins = {{0, 0, 'n', ""}, {0, 2, 'U', "P"}};
        d.pinNumData = {0, 1};
        d.designator = designator;
        d.shapes = {{0, 1, 0, 0, 0, 1}};
        return d;
    };
    lib.devices.push_back(onePin("+V", 167, "V"));
    lib.devices.push_back(onePin("Input", 177, "J"));
    lib.devices.push_back(onePin("Output", 178, "J"));
    lib.devices.push_back(onePin("SAVE-", 1, "S"));
    Device amp;
    amp.name = "OP AMP";
    amp.pins = {{0, 0, 'n', ""}, {-3, -1, 'R', "IN+"}, {-3, 1, 'R', "IN-"}, {3, 0, 'L', "OUT"}};
    amp.pinNumData = {0, 3, 2, 6};
    amp.shapes = {{0, 1, -2, -2, -2, 2}};
    lib.devices.push_back(amp);
    return lib;
}

UserLib CircuitUserLib() {
    UserLib lib = StandardUserLib();
    auto macro = [](const std::string& name, const EmbeddedCircuit& inside) {
        Device d;
        d.kind = 94;
        d.name = name;
        d.pins = {{0, 0, 'n', ""}, {-3, 0, 'R', "IN"}, {3, 0, 'L', "OUT"}};
        d.pinNumData = {0, 1, 2};
        d.designator = "M";
        d.shapes = {{5, 1, -2, -2, 2, 2}};
        d.embeddedCircuit = EmbeddedCircuitBytes(inside);
        return d;
    };
    EmbeddedCircuit b;
    b.devices = {{"RES", 1, 10, 10, "RB1", "1k"}, {"RES", 1, 20, 10, "RB2", "2k"}};
    b.wires = {{{12, 10}, {18, 10}}};
    EmbeddedCircuit a;
    a.devices = {{"RES", 1, 10, 10, "RA1", "10k"}, {"MACB", 94, 30, 10, "MB1", ""}};
    // The wire ends at x 27 because the nested macro sits at 30 and its IN pin is 3 to the left.
    a.wires = {{{12, 10}, {27, 10}}};
    a.texts = {"inside A"};
    // These two macros contain each other, and SELFM contains itself. Building them still
    // terminates, because a nested device is stored by name only and is not expanded here.
    EmbeddedCircuit loopA, loopB;
    loopA.devices = {{"RES", 1, 10, 10, "RL1", "1k"}, {"LOOPB", 94, 30, 10, "LB1", ""}};
    loopB.devices = {{"RES", 1, 10, 10, "RL2", "1k"}, {"LOOPA", 94, 30, 10, "LA1", ""}};
    EmbeddedCircuit self;
    self.devices = {{"RES", 1, 10, 10, "RS1", "1k"}, {"SELFM", 94, 30, 10, "SF1", ""}};
    self.wires = {{{12, 10}, {27, 10}}};
    lib.devices.push_back(macro("SELFM", self));
    lib.devices.push_back(macro("MACB", b));
    lib.devices.push_back(macro("MACA", a));
    lib.devices.push_back(macro("LOOPA", loopA));
    lib.devices.push_back(macro("LOOPB", loopB));
    return lib;
}

// Sets only name, position and designator; everything else, including instance and value, keeps
// its CktDevice default.
CktDevice PlacedDevice(const std::string& name, int32_t x, int32_t y, const std::string& designator) {
    CktDevice d;
    d.name = name;
    d.x = x;
    d.y = y;
    d.designator = designator;
    return d;
}

Circuit MinimalCircuit() {
    Circuit c;
    CktDevice r;
    r.name = "RES";
    r.x = 10;
    r.y = 20;
    r.instance = "R1";
    r.value = "10k";
    r.designator = "R1";
    r.spicePrefix = 'R';
    r.prefix = "R";
    c.devices = {r};
    CktWire w;
    w.ends[0] = 1;
    w.vertices = {{12, 20}, {20, 20}};
    c.wires = {w};
    return c;
}

}  // namespace pwfixture
