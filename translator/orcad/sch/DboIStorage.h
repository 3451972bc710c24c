// The compound-file layer of the Capture database: typed little-endian
// reads and writes on a stream, sub-storages and streams of a storage, and
// the opening and creation of the file itself.
#pragma once

#include <cstdint>
#include <memory>

#include "SysUtils.h"
#include "WinStorage.h"

class EDboFileIO : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const override { return "EDboFileIO"; }
};

// "\" becomes 0x01, "/" 0x02 and ":" 0x03: the container allows none of
// them in an element name, and Capture names elements after library paths.
AnsiString EscapeElementName(const AnsiString& name);

// The text shown after a failed storage call for its result code.
AnsiString StorageErrorText(HRESULT code);

// Receives the trace of every field read or written ("Name = value") and of
// the streams, storages and lists as they start and end. None by default.
using TDboTraceProc = void (*)(const AnsiString& line);
void SetDboTraceProc(TDboTraceProc proc);
bool DboTracing();
void DboTrace(const AnsiString& line);

class TDboIStream {
public:
    ~TDboIStream();
    TDboIStream(const TDboIStream&) = delete;
    TDboIStream& operator=(const TDboIStream&) = delete;

    void ReadByte(const char* field, uint8_t& value);
    void ReadInt16(const char* field, int16_t& value);
    void ReadInt16(const char* field, uint16_t& value);
    void ReadInt32(const char* field, int32_t& value);
    void ReadInt32(const char* field, uint32_t& value);
    void ReadBytes(const char* field, void* buffer, uint32_t count);
    void ReadString(const char* field, AnsiString& text);
    // The next byte, left unread; 0 at the end of the stream.
    uint8_t PeekByte();

    void WriteByte(const char* field, uint8_t value);
    void WriteInt16(const char* field, int16_t value);
    void WriteInt16(const char* field, uint16_t value);
    void WriteInt32(const char* field, int32_t value);
    void WriteInt32(const char* field, uint32_t value);
    void WriteBytes(const char* field, const void* buffer, uint32_t count);
    void WriteString(const char* field, const AnsiString& text);

    AnsiString GetName() const { return name_; }
    uint64_t GetPosition();
    uint64_t GetSize();
    // Bytes left between the position and the end of the stream.
    uint64_t GetRemaining();
    // Raises the read error of a read of count bytes when the stream holds
    // fewer (or count is negative), before anything is allocated for them.
    void CheckAvailable(int64_t count);

private:
    friend class TDboIStorage;
    explicit TDboIStream(ComPtr<IStream> stream);
    void Read(const char* field, void* buffer, uint32_t count);
    void Write(const char* field, const void* buffer, uint32_t count);
    [[noreturn]] void Fail(const char* what, uint64_t position, uint32_t count);

    ComPtr<IStream> stream_;
    AnsiString name_;
};

class TDboIStorage {
public:
    ~TDboIStorage();
    TDboIStorage(const TDboIStorage&) = delete;
    TDboIStorage& operator=(const TDboIStorage&) = delete;

    std::unique_ptr<TDboIStorage> OpenStorage(const AnsiString& name);
    std::unique_ptr<TDboIStream> OpenStream(const AnsiString& name);
    std::unique_ptr<TDboIStorage> CreateStorage(const AnsiString& name);
    std::unique_ptr<TDboIStream> CreateStream(const AnsiString& name);
    bool StreamExists(const AnsiString& name);
    bool StorageExists(const AnsiString& name);
    AnsiString GetName() const { return name_; }

    // The root of a file being written: writes the file; a failure raises
    // "Error saving storage " with the path and the status text.
    void Commit();
    // The root of a file being written: gives the file up, leaving what was
    // on disk before.
    void Revert();

private:
    friend std::unique_ptr<TDboIStorage> OpenCompoundFile(const AnsiString& path);
    friend std::unique_ptr<TDboIStorage> CreateCompoundFile(const AnsiString& path);
    TDboIStorage(ComPtr<IStorage> storage, AnsiString name);

    ComPtr<IStorage> storage_;
    AnsiString name_;
};

std::unique_ptr<TDboIStorage> OpenCompoundFile(const AnsiString& path);
std::unique_ptr<TDboIStorage> CreateCompoundFile(const AnsiString& path);
