// Writes Layout record files for the tests, from code or from a readable
// description. Every record is a 16-bit kind, a 16-bit length and the body,
// little-endian. The description has one statement a line ('#' starts a
// comment):
//
//   header "OrCAD Layout" 7 0     a 44-byte header: name, major, minor
//   name "TOP"                    a name record (the text and its zero)
//   note "a note"                 a note record
//   record layer 52               a record of a kind (name or number) and
//                                 body length, zero-filled; the field lines
//     i8|u8|i16|u16|i32|f64 OFFSET VALUE    that follow set its fields
//     text OFFSET "TEXT"
//   raw 01 00 2c 00               bytes as they stand (broken files)
//   end                           the end-of-file record (length 4)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace layouttest {

class TLayoutWriter {
public:
    // Starts a record of a kind with a zero-filled body.
    TLayoutWriter& Record(int16_t kind, uint16_t length);
    TLayoutWriter& I8(size_t offset, int64_t value);
    TLayoutWriter& I16(size_t offset, int64_t value);
    TLayoutWriter& I32(size_t offset, int64_t value);
    TLayoutWriter& F64(size_t offset, double value);
    TLayoutWriter& Text(size_t offset, const std::string& text);

    TLayoutWriter& Header(const std::string& name = "OrCAD Layout", int16_t major = 7, int16_t minor = 0);
    TLayoutWriter& Name(const std::string& text);
    TLayoutWriter& Note(const std::string& text);
    TLayoutWriter& End();
    TLayoutWriter& Raw(const std::vector<uint8_t>& bytes);

    // A global record: units factor (inches per unit), layer count, origin
    // and extents; the other fields stay 0.
    TLayoutWriter& Global(double inchesPerUnit, int16_t layerCount, int32_t originX = 0, int32_t originY = 0);
    // Three names and a layer record of the kind bits with one spacing for
    // all six values.
    TLayoutWriter& Layer(const std::string& name, int16_t kindBits, int32_t spacing = 0);
    // A name and a net record.
    TLayoutWriter& Net(const std::string& name, int32_t minWidth, int32_t maxWidth, int32_t mask = -1,
                       uint8_t topology = 0, uint8_t flags = 0);

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    void Save(const std::string& path) const;

    // Writes a description's records; throws std::runtime_error naming the
    // line of a statement it cannot read.
    void Describe(const std::string& description);

private:
    void Set(size_t offset, const void* data, size_t size);
    std::vector<uint8_t> bytes_;
    size_t body_ = 0, length_ = 0;  // the open record's body
};

// The bytes a description file stands for.
std::vector<uint8_t> BytesOfDescription(const std::string& descriptionPath);

}  // namespace layouttest
