// Shared pieces of the database tests: handmade stream bytes, and records
// written to or read from a stream of a scratch compound file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DboDesign.h"

namespace dbotest {

using Bytes = std::vector<uint8_t>;

// Little-endian bytes as the database stores them.
class TBytes {
public:
    TBytes& u8(uint8_t v);
    TBytes& i16(int v);
    TBytes& i32(int64_t v);
    TBytes& str(const std::string& s);  // u16 length, text, zero
    TBytes& raw(const Bytes& b);
    TBytes& zeros(size_t n);
    const Bytes& get() const { return b_; }
    operator const Bytes&() const { return b_; }

private:
    Bytes b_;
};

// A folder of its own for each test, removed afterwards.
std::string ScratchDir();
std::string ScratchPath(const std::string& name);

// The bytes that record writes.
Bytes WriteRecord(TDboStorableObject& record);
// Reads record from a stream holding bytes; gives the number of bytes left.
size_t ReadRecord(TDboStorableObject& record, const Bytes& bytes);
// Runs f on a stream holding bytes (to read it).
void WithStream(const Bytes& bytes, const std::function<void(TDboIStream&)>& f);

// The message of the EDboFileIO that f raises ("" when none).
std::string FileIOMessage(const std::function<void()>& f);

std::string Hex(const Bytes& b);
std::string DumpOf(TDboDesign& design);
std::string DumpOf(TDboStorableObject& record);

}  // namespace dbotest
