/*
 * Wraps a TStream so that data is compressed on its way in or decompressed on its way out, one
 * buffer at a time. Both directions share a z_stream, a single buffer and strmPos_, the place in
 * the wrapped stream where this object left off. Each transfer first moves the stream back to
 * strmPos_, so others may use it between calls. Writing must end with Finish, which drains what
 * zlib still holds; reading ends by itself at the end mark of the compressed data. The two string
 * functions do a whole buffer in one call.
 */
#include "ZLib.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kBufferSize = 0x10000;

int LevelOf(TCompressionLevel level) {
    switch (level) {
        case TCompressionLevel::clNone: return Z_NO_COMPRESSION;
        case TCompressionLevel::clFastest: return Z_BEST_SPEED;
        case TCompressionLevel::clMax: return Z_BEST_COMPRESSION;
        default: return Z_DEFAULT_COMPRESSION;
    }
}

// Prefers the text zlib left in the stream, which is more specific, and falls back to the general
// text for the code when msg is null.
AnsiString ZMessage(const char* what, int code, const z_stream& z) {
    AnsiString m = what;
    m += " (";
    m += z.msg ? z.msg : zError(code);
    m += ")";
    return m;
}

}  // namespace

// Kept behind a pointer so that the header needs no zlib.h. The zeroed z_stream makes zlib use its
// own allocator. initialised is set only after a successful init, so the destructor ends only a
// state that exists, and deflating tells it which end call matches.
struct TCustomZlibStream::ZState {
    z_stream z{};
    unsigned char buffer[kBufferSize];
    bool initialised = false;
    bool deflating = false;
};

TCustomZlibStream::TCustomZlibStream(TStream& stream)
    : strm_(stream), strmPos_(stream.Position()), z_(std::make_unique<ZState>()) {}

TCustomZlibStream::~TCustomZlibStream() {
    if (z_->initialised) {
        if (z_->deflating) deflateEnd(&z_->z);
        else inflateEnd(&z_->z);
    }
}

// --- Compression ------------------------------------------------------------------------

TCompressionStream::TCompressionStream(TCompressionLevel level, TStream& dest) : TCustomZlibStream(dest) {
    z_->deflating = true;
    int r = deflateInit(&z_->z, LevelOf(level));
    if (r != Z_OK) throw ECompressionError(ZMessage("Compression error", r, z_->z));
    z_->initialised = true;
    z_->z.next_out = z_->buffer;
    z_->z.avail_out = kBufferSize;
}

TCompressionStream::~TCompressionStream() {
    try {
        Finish();
    } catch (...) {
        // A destructor cannot report it; callers that care call Finish.
    }
}

// Runs once: finished_ is set before any work, so after a failure neither a second call nor the
// destructor tries again. There is no new input; deflate is called with Z_FINISH until it reports
// Z_STREAM_END, and each round hands its output over and empties the buffer.
void TCompressionStream::Finish() {
    if (finished_) return;
    finished_ = true;
    z_stream& z = z_->z;
    z.next_in = nullptr;
    z.avail_in = 0;
    if (strm_.Position() != strmPos_) strm_.SetPosition(strmPos_);
    for (;;) {
        int r = deflate(&z, Z_FINISH);
        if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR)
            throw ECompressionError(ZMessage("Compression error", r, z));
        // The buffer may still hold output from earlier Write calls, and this count includes it.
        // With avail_out at 65000, 65536 - 65000 = 536 bytes are written.
        int32_t produced = kBufferSize - static_cast<int32_t>(z.avail_out);
        if (produced > 0) strm_.WriteBuffer(z_->buffer, produced);
        z.next_out = z_->buffer;
        z.avail_out = kBufferSize;
        if (r == Z_STREAM_END) break;
    }
    strmPos_ = strm_.Position();
}

int32_t TCompressionStream::Read(void*, int32_t) { throw ECompressionError("Invalid stream operation"); }

int32_t TCompressionStream::Write(const void* buffer, int32_t count) {
    if (finished_) throw ECompressionError("Invalid stream operation");
    if (count <= 0) return 0;
    z_stream& z = z_->z;
    z.next_in = static_cast<Bytef*>(const_cast<void*>(buffer));
    z.avail_in = static_cast<uInt>(count);
    // The wrapped stream may have been moved since the last call; without this the next block
    // would land in the wrong place.
    if (strm_.Position() != strmPos_) strm_.SetPosition(strmPos_);
    while (z.avail_in > 0) {
        int r = deflate(&z, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_BUF_ERROR) throw ECompressionError(ZMessage("Compression error", r, z));
        // Only a full buffer goes to the wrapped stream, so a small Write may produce no output
        // there until a later Write or Finish.
        if (z.avail_out == 0) {
            strm_.WriteBuffer(z_->buffer, kBufferSize);
            z.next_out = z_->buffer;
            z.avail_out = kBufferSize;
            strmPos_ = strm_.Position();
            Progress();
        }
    }
    return count;
}

int64_t TCompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
    if (offset == 0 && origin == soCurrent) return static_cast<int64_t>(z_->z.total_in);
    throw ECompressionError("Invalid stream operation");
}

// 1000 bytes in and 250 out give 75. The result is negative when the output is larger than the
// input, and before Finish it leaves out data that deflate has not yet put out.
double TCompressionStream::CompressionRate() const {
    const z_stream& z = z_->z;
    if (z.total_in == 0) return 0;
    return (1.0 - static_cast<double>(z.total_out) / static_cast<double>(z.total_in)) * 100.0;
}

// --- Decompression ----------------------------------------------------------------------

TDecompressionStream::TDecompressionStream(TStream& source) : TCustomZlibStream(source), startPos_(strmPos_) {
    int r = inflateInit(&z_->z);
    if (r != Z_OK) throw EDecompressionError(ZMessage("Decompression error", r, z_->z));
    z_->initialised = true;
}

TDecompressionStream::~TDecompressionStream() = default;

// Inflates straight into the caller's memory and refills the buffer only when zlib has used all
// input. The result is less than count at the end of the data. If the source runs dry midway, the
// bytes already produced are returned first, and the next call, which gets none, throws.
int32_t TDecompressionStream::Read(void* buffer, int32_t count) {
    if (count <= 0 || ended_) return 0;
    z_stream& z = z_->z;
    z.next_out = static_cast<Bytef*>(buffer);
    z.avail_out = static_cast<uInt>(count);
    if (strm_.Position() != strmPos_) strm_.SetPosition(strmPos_);
    while (z.avail_out > 0) {
        if (z.avail_in == 0) {
            int32_t n = strm_.Read(z_->buffer, kBufferSize);
            if (n <= 0) {
                // The source ended before the compressed data did.
                if (z.avail_out == static_cast<uInt>(count))
                    throw EDecompressionError("Decompression error (unexpected end of data)");
                break;
            }
            z.next_in = z_->buffer;
            z.avail_in = static_cast<uInt>(n);
            strmPos_ = strm_.Position();
            Progress();
        }
        int r = inflate(&z, Z_NO_FLUSH);
        if (r == Z_STREAM_END) {
            // From here on Read answers 0 until Restart. If the source was read from 0 to 65536
            // and 100 bytes were left unused, it is set back to 65436, where whatever follows the
            // compressed data begins.
            ended_ = true;
            // Give back what was read beyond the compressed data.
            strmPos_ -= static_cast<int64_t>(z.avail_in);
            z.avail_in = 0;
            strm_.SetPosition(strmPos_);
            break;
        }
        if (r != Z_OK) throw EDecompressionError(ZMessage("Decompression error", r, z));
    }
    return count - static_cast<int32_t>(z.avail_out);
}

int32_t TDecompressionStream::Write(const void*, int32_t) { throw EDecompressionError("Invalid stream operation"); }

void TDecompressionStream::Restart() {
    // Back to where the compressed data started.
    strmPos_ = startPos_;
    strm_.SetPosition(startPos_);
    // Keeps zlib's allocated memory but clears its progress, including total_out, which Seek uses
    // as the current position. Input still in the buffer belongs to the old place and is dropped
    // below.
    inflateReset(&z_->z);
    z_->z.next_in = z_->buffer;
    z_->z.avail_in = 0;
    ended_ = false;
}

int64_t TDecompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
    z_stream& z = z_->z;
    if (offset == 0 && origin == soBeginning) {
        Restart();
        return 0;
    }
    // Skips by decompressing into a scratch array: an offset of 10000 takes reads of 4096, 4096
    // and 1808 bytes. If the data ends sooner, the position actually reached is returned, not an
    // error.
    if (origin == soCurrent && offset >= 0) {
        char skip[4096];
        int64_t left = offset;
        while (left > 0) {
            int32_t n = Read(skip, static_cast<int32_t>(std::min<int64_t>(left, sizeof skip)));
            if (n <= 0) break;
            left -= n;
        }
        return static_cast<int64_t>(z.total_out);
    }
    // An absolute target ahead becomes a relative skip: at position 300, a seek to 1000 skips 700.
    // Going back to anything but 0 is refused.
    if (origin == soBeginning && offset >= static_cast<int64_t>(z.total_out))
        return Seek(offset - static_cast<int64_t>(z.total_out), soCurrent);
    throw EDecompressionError("Invalid stream operation");
}

// compressBound gives the worst-case size, so the output fits in one call. compress2 then replaces
// size with the real length, and the string is cut to it.
std::string ZCompressString(const std::string& data, TCompressionLevel level) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    int r = compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                      static_cast<uLong>(data.size()), LevelOf(level));
    if (r != Z_OK) throw ECompressionError(AnsiString("Compression error (") + zError(r) + ")");
    out.resize(size);
    return out;
}

// The final size is not known beforehand, so output is appended in pieces until Read answers 0.
// Truncated data cannot pass as a short result, because the Read after the last good piece throws.
std::string ZDecompressString(const std::string& data) {
    TStringStream in(data);
    TDecompressionStream z(in);
    std::string out;
    char buf[65536];
    for (;;) {
        int32_t n = z.Read(buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}
