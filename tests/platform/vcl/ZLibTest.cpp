/*
 * Round-trips data through the compression streams and the string helpers, then checks the limits
 * of each stream. A compressing stream takes writes until Finish and can report its position; a
 * decompressing stream reads from the current position of its source and stops where the
 * compressed block ends. Damaged or incomplete input must raise an error, not return partial data.
 */
#include <gtest/gtest.h>

#include <string>

#include "ZLib.h"

namespace {

// Only 97 different entries repeat, so the text shrinks well; the size checks rely on that.
std::string Sample() {
    std::string s;
    for (int i = 0; i < 20000; ++i) s += "layer " + std::to_string(i % 97) + ";";
    return s;
}

std::string Compress(const std::string& data, TCompressionLevel level) {
    TMemoryStream out;
    {
        // The inner block destroys the stream before the packed bytes are copied from out. The
        // 177930 bytes of Sample go in as 177 pieces of 1000 and one of 930.
        TCompressionStream z(level, out);
        // Written in pieces, as a caller streaming a picture does.
        for (size_t i = 0; i < data.size(); i += 1000) {
            size_t n = std::min<size_t>(1000, data.size() - i);
            z.WriteBuffer(data.data() + i, static_cast<int32_t>(n));
        }
        z.Finish();
        // A seek by 0 only asks for the position, which counts uncompressed bytes.
        EXPECT_EQ(z.Seek(0, soCurrent), static_cast<int64_t>(data.size()));
        if (level != TCompressionLevel::clNone) {
            EXPECT_GT(z.CompressionRate(), 50.0);
        }
    }
    return std::string(static_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
}

TEST(ZLib, RoundTripAtEveryLevel) {
    const std::string data = Sample();
    for (TCompressionLevel level : {TCompressionLevel::clNone, TCompressionLevel::clFastest,
                                    TCompressionLevel::clDefault, TCompressionLevel::clMax}) {
        std::string packed = Compress(data, level);
        if (level == TCompressionLevel::clNone) {
            // Stored data is not shrunk, and the zlib header, block headers and checksum make it
            // slightly longer.
            EXPECT_GT(packed.size(), data.size());
        } else {
            EXPECT_LT(packed.size(), data.size() / 2);
        }
        EXPECT_EQ(ZDecompressString(packed), data) << static_cast<int>(level);
    }
    EXPECT_EQ(ZDecompressString(ZCompressString(data, TCompressionLevel::clMax)), data);
    EXPECT_EQ(ZDecompressString(ZCompressString("")), "");
}

TEST(ZLib, DecompressionStopsAtTheEndOfTheCompressedData) {
    const std::string data = Sample();
    std::string packed = Compress(data, TCompressionLevel::clDefault);
    TStringStream source("HEAD" + packed + "TAIL");
    source.SetPosition(4);
    TDecompressionStream z(source);
    // The buffer has 100 bytes to spare, so a short count proves that Read stopped at the end of
    // the data and not at the end of the buffer.
    std::string out(data.size() + 100, '\0');
    int32_t n = z.Read(out.data(), static_cast<int32_t>(out.size()));
    EXPECT_EQ(n, static_cast<int32_t>(data.size()));
    out.resize(static_cast<size_t>(n));
    EXPECT_EQ(out, data);
    EXPECT_EQ(z.Read(out.data(), 10), 0);
    // The data after the compressed block can be read next.
    EXPECT_EQ(source.ReadString(4), "TAIL");
}

TEST(ZLib, DecompressionSeeksForwardAndBackToTheStart) {
    const std::string data = Sample();
    TStringStream source(Compress(data, TCompressionLevel::clFastest));
    TDecompressionStream z(source);
    EXPECT_EQ(z.Seek(100, soCurrent), 100);
    char buf[10];
    z.ReadBuffer(buf, 10);
    EXPECT_EQ(std::string(buf, 10), data.substr(100, 10));
    EXPECT_EQ(z.Seek(0, soBeginning), 0);
    z.ReadBuffer(buf, 10);
    EXPECT_EQ(std::string(buf, 10), data.substr(0, 10));
    EXPECT_EQ(z.Seek(0, soCurrent), 10);
    // The position is 10 here, so this asks for 5: going back is refused unless the target is the
    // start.
    EXPECT_THROW(z.Seek(-5, soCurrent), EDecompressionError);
    EXPECT_THROW(z.Write(buf, 1), EDecompressionError);
}

TEST(ZLib, CorruptOrTruncatedDataRaise) {
    std::string packed = ZCompressString(Sample());
    std::string corrupt = packed;
    // Index 10 lies behind the two-byte zlib header, so the damage hits the compressed data and
    // not the format check.
    corrupt[10] ^= 0x55;
    corrupt[11] ^= 0x55;
    EXPECT_THROW(ZDecompressString(corrupt), EDecompressionError);
    EXPECT_THROW(ZDecompressString(packed.substr(0, packed.size() / 2)), EDecompressionError);
    EXPECT_THROW(ZDecompressString("not compressed at all"), EDecompressionError);
    // Empty input is an error, while compressing an empty text gives a valid block that unpacks to
    // "".
    EXPECT_THROW(ZDecompressString(""), EDecompressionError);
    try {
        ZDecompressString("xx");
    } catch (const EDecompressionError& e) {
        EXPECT_EQ(e.Message().rfind("Decompression error", 0), 0u) << e.Message();
    }
}

TEST(ZLib, CompressionStreamsCannotBeRead) {
    TMemoryStream out;
    TCompressionStream z(TCompressionLevel::clDefault, out);
    char buf[4];
    try {
        z.Read(buf, 4);
        FAIL();
    } catch (const ECompressionError& e) {
        EXPECT_EQ(e.Message(), "Invalid stream operation");
    }
    EXPECT_THROW(z.Seek(4, soBeginning), ECompressionError);
    z.Finish();
    // Finish ends the compressed data, so later writes are refused.
    EXPECT_THROW(z.Write("a", 1), ECompressionError);
}

}  // namespace
