/*
 * Builds the bytes of a record file in one growing vector. Record appends a zero-filled record and
 * makes its body the open one; the field setters then write into that body through Set, so a
 * Record must come before its fields, and starting a new one puts the earlier body out of reach.
 * The named builders chain these calls, and Describe turns the lines of a text into the same
 * calls. BytesOfDescription runs Describe on a file's text.
 */
#include "LayoutWriter.h"

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace layouttest {

namespace {

const std::map<std::string, int16_t>& KindNames() {
    static const std::map<std::string, int16_t> names = {
        {"header", 1},  {"global", 2},     {"netclass", 3},   {"parameter", 4}, {"name", 5},       {"layer", 6},
        {"padstack", 7}, {"footprint", 8}, {"package", 9},    {"component", 10}, {"net", 11},      {"connection", 12},
        {"obstacle", 13}, {"text", 14},    {"note", 15},      {"colour", 16},   {"attribute", 17}, {"host", 18},
        {"error", 19},  {"end", 20},       {"noattribute", 21}, {"countattribute", 22}, {"pinattribute", 23},
        {"pin", 24},    {"sparevia", 25},  {"obstacleinstance", 26}};
    return names;
}

// A quoted text at the start of the stream (after blanks).
std::string Quoted(std::istream& in) {
    in >> std::ws;
    if (in.get() != '"') throw std::runtime_error("a quoted text is expected");
    std::string text;
    for (int c = in.get(); c != '"'; c = in.get()) {
        if (c == EOF) throw std::runtime_error("the text has no closing quote");
        // A backslash takes the next character as it is: \" gives a quote, \n the letter n.
        if (c == '\\') c = in.get();
        text += static_cast<char>(c);
    }
    return text;
}

}  // namespace

TLayoutWriter& TLayoutWriter::Record(int16_t kind, uint16_t length) {
    const size_t at = bytes_.size();
    bytes_.resize(at + 4 + length, 0);
    // Both values are copied in the machine's own byte order, which gives a little-endian file
    // only on a little-endian host. There Record(20, 4) adds eight bytes: 14 00 04 00 and four
    // zeros.
    std::memcpy(&bytes_[at], &kind, 2);
    std::memcpy(&bytes_[at + 2], &length, 2);
    body_ = at + 4;
    length_ = length;
    return *this;
}

// The one bounds check behind all setters. In a 44-byte body four bytes fit at offset 40 but not
// at 41; with no open record length_ is 0, so a field of one byte or more throws.
void TLayoutWriter::Set(size_t offset, const void* data, size_t size) {
    if (offset + size > length_) throw std::runtime_error("field at " + std::to_string(offset) + " beyond the body");
    std::memcpy(&bytes_[body_ + offset], data, size);
}

// The integer setters keep the low bits only, so -1 and 255 give the same byte and one setter
// serves signed and unsigned fields.
TLayoutWriter& TLayoutWriter::I8(size_t offset, int64_t value) {
    const uint8_t v = static_cast<uint8_t>(value);
    Set(offset, &v, 1);
    return *this;
}
TLayoutWriter& TLayoutWriter::I16(size_t offset, int64_t value) {
    const uint16_t v = static_cast<uint16_t>(value);
    Set(offset, &v, 2);
    return *this;
}
TLayoutWriter& TLayoutWriter::I32(size_t offset, int64_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    Set(offset, &v, 4);
    return *this;
}
TLayoutWriter& TLayoutWriter::F64(size_t offset, double value) {
    Set(offset, &value, 8);
    return *this;
}
// Adds no closing zero: that comes from the zero-filled body, as long as the text leaves room for
// one.
TLayoutWriter& TLayoutWriter::Text(size_t offset, const std::string& text) {
    Set(offset, text.data(), text.size());
    return *this;
}

// Cutting the name to 40 characters keeps it clear of the version numbers at 40 and 42; a full 40
// leaves no closing zero.
TLayoutWriter& TLayoutWriter::Header(const std::string& name, int16_t major, int16_t minor) {
    return Record(1, 44).Text(0, name.substr(0, 40)).I16(40, major).I16(42, minor);
}
TLayoutWriter& TLayoutWriter::Name(const std::string& text) {
    return Record(5, static_cast<uint16_t>(text.size() + 1)).Text(0, text);
}
TLayoutWriter& TLayoutWriter::Note(const std::string& text) {
    return Record(15, static_cast<uint16_t>(text.size() + 1)).Text(0, text);
}
TLayoutWriter& TLayoutWriter::End() { return Record(20, 4); }
TLayoutWriter& TLayoutWriter::Raw(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    // No body is open after raw bytes, so a field set next throws instead of changing the record
    // before them.
    length_ = 0;
    return *this;
}

TLayoutWriter& TLayoutWriter::Global(double inchesPerUnit, int16_t layerCount, int32_t originX, int32_t originY) {
    return Record(2, 1054).Text(0, "Board").F64(64, inchesPerUnit).I16(128, layerCount).I32(112, originX).I32(116, originY);
}

// The name records go first, so the layer record stays open for further fields. BOTTOM gives the
// names BOTTOM, BOT and BOTTOM.
TLayoutWriter& TLayoutWriter::Layer(const std::string& name, int16_t kindBits, int32_t spacing) {
    Name(name).Name(name.substr(0, 3)).Name(name);
    Record(6, 52).I16(48, kindBits);
    for (size_t at = 16; at <= 36; at += 4) I32(at, spacing);
    return *this;
}

TLayoutWriter& TLayoutWriter::Net(const std::string& name, int32_t minWidth, int32_t maxWidth, int32_t mask,
                                  uint8_t topology, uint8_t flags) {
    Name(name);
    return Record(11, 44).I32(12, mask).I32(16, minWidth).I32(20, minWidth).I32(24, maxWidth).I8(31, topology).I8(41, flags);
}

void TLayoutWriter::Save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
}

void TLayoutWriter::Describe(const std::string& description) {
    std::istringstream lines(description);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // A '#' starts a comment only when it comes before the first quote, so name "A#1" stays
        // whole; with no quote, npos is greater than hash and the line is cut. A comment behind a
        // closing quote is simply not read.
        if (const size_t hash = line.find('#'); hash != std::string::npos && line.find('"') > hash) line.erase(hash);
        std::istringstream in(line);
        std::string word;
        if (!(in >> word)) continue;
        try {
            if (word == "header") {
                const std::string name = Quoted(in);
                int major = 7, minor = 0;
                in >> major >> minor;
                Header(name, static_cast<int16_t>(major), static_cast<int16_t>(minor));
            } else if (word == "name") {
                Name(Quoted(in));
            } else if (word == "note") {
                Note(Quoted(in));
            } else if (word == "end") {
                End();
            } else if (word == "record") {
                std::string kind;
                long length = 0;
                if (!(in >> kind >> length)) throw std::runtime_error("record needs a kind and a length");
                auto it = KindNames().find(kind);
                // A name not in the table goes to stol: 99 is taken as the kind, while a misspelt
                // word throws and is reported with its line.
                Record(it != KindNames().end() ? it->second : static_cast<int16_t>(std::stol(kind)),
                       static_cast<uint16_t>(length));
            } else if (word == "raw") {
                std::vector<uint8_t> bytes;
                std::string hex;
                while (in >> hex) bytes.push_back(static_cast<uint8_t>(std::stoul(hex, nullptr, 16)));
                Raw(bytes);
            } else if (word == "text") {
                size_t offset = 0;
                in >> offset;
                Text(offset, Quoted(in));
            } else {
                size_t offset = 0;
                std::string value;
                // The value is read as text so that base 0 can take 0x10 as well as -1. This check
                // comes before the statement word is known, so an unknown word alone on its line
                // gets this message.
                if (!(in >> offset >> value)) throw std::runtime_error("a field needs an offset and a value");
                if (word == "f64")
                    F64(offset, std::stod(value));
                else if (word == "i8" || word == "u8")
                    I8(offset, std::stoll(value, nullptr, 0));
                else if (word == "i16" || word == "u16")
                    I16(offset, std::stoll(value, nullptr, 0));
                else if (word == "i32")
                    I32(offset, std::stoll(value, nullptr, 0));
                else
                    throw std::runtime_error("unknown statement " + word);
            }
        } catch (const std::exception& e) {
            throw std::runtime_error("line " + std::to_string(number) + ": " + e.what());
        }
    }
}

std::vector<uint8_t> BytesOfDescription(const std::string& descriptionPath) {
    std::ifstream in(descriptionPath, std::ios::binary);
    // Without this a missing file would give an empty result, just as an empty description does.
    if (!in) throw std::runtime_error("cannot read " + descriptionPath);
    std::ostringstream text;
    text << in.rdbuf();
    TLayoutWriter writer;
    writer.Describe(text.str());
    return writer.Bytes();
}

}  // namespace layouttest
