// Compression streams over another stream (the zlib format).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Classes.h"
#include "SysUtils.h"

QUORIN_EXCEPTION_CLASS(EZlibError, Exception);
QUORIN_EXCEPTION_CLASS(ECompressionError, EZlibError);
QUORIN_EXCEPTION_CLASS(EDecompressionError, EZlibError);

// Scoped: the colour constants clNone and clDefault (Graphics.h) share the
// names of two of these levels.
enum class TCompressionLevel { clNone, clFastest, clDefault, clMax };

class TCustomZlibStream : public TStream {
public:
    ~TCustomZlibStream() override;
    // Called after each block taken from or given to the other stream.
    TNotifyEvent OnProgress;

protected:
    explicit TCustomZlibStream(TStream& stream);
    void Progress() {
        if (OnProgress) OnProgress(this);
    }
    struct ZState;
    TStream& strm_;
    int64_t strmPos_;
    std::unique_ptr<ZState> z_;
};

// Compresses what is written to it into dest. The last block is written by
// Finish (or by destruction, which cannot report a failure).
class TCompressionStream : public TCustomZlibStream {
public:
    TCompressionStream(TCompressionLevel level, TStream& dest);
    ~TCompressionStream() override;
    // ECompressionError "Invalid stream operation".
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    // Only Seek(0, soCurrent): the number of bytes written so far.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    // Writes the rest of the compressed data; further writes are errors.
    void Finish();
    // Percent saved so far.
    double CompressionRate() const;

private:
    bool finished_ = false;
};

// Reads compressed data from source and answers it decompressed. Reading
// stops at the end of the compressed data, and the source is left right after
// it. Corrupt data raise EDecompressionError.
class TDecompressionStream : public TCustomZlibStream {
public:
    explicit TDecompressionStream(TStream& source);
    ~TDecompressionStream() override;
    int32_t Read(void* buffer, int32_t count) override;
    // EDecompressionError "Invalid stream operation".
    int32_t Write(const void* buffer, int32_t count) override;
    // Seek(0, soBeginning) starts again; forward seeks read and drop;
    // Seek(0, soCurrent) answers the position.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;

private:
    void Restart();
    int64_t startPos_;
    bool ended_ = false;
};

// Whole buffers at once.
std::string ZCompressString(const std::string& data, TCompressionLevel level = TCompressionLevel::clDefault);
// EDecompressionError for corrupt or truncated data.
std::string ZDecompressString(const std::string& data);
