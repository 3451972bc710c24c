/*
 * Wraps compound files, in which storages act as folders and streams as files, behind classes that
 * throw EDboFileIO on failure. OpenCompoundFile or CreateCompoundFile gives the root TDboIStorage,
 * and nested storages and streams are opened or created from it, each owned by the caller. The
 * typed reads and writes of TDboIStream pass through Read and Write, which demand the full byte
 * count, so callers need no check after each field. Numbers are stored little-endian whatever the
 * host. One process-wide trace procedure, if set, receives the start and end of each object and
 * the fields as text.
 */
#include "DboIStorage.h"

#include <cstdio>

namespace {

// Null means tracing is off. The typed reads and writes test it before formatting a value, so that
// untraced runs do not build the strings.
TDboTraceProc gTrace = nullptr;

// Structured storage requires exclusive sharing for elements inside a file, so an element cannot
// be opened again while an earlier handle to it lives. The file itself only denies writers. None
// of the modes asks for transactions.
constexpr DWORD kOpenMode = STGM_READ | STGM_SHARE_EXCLUSIVE;                      // 0x10
constexpr DWORD kCreateMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;  // 0x1012
constexpr DWORD kFileOpenMode = STGM_READ | STGM_SHARE_DENY_WRITE;                 // 0x20

// Keeps the low 32 bits only, so the result has exactly eight digits: 90 gives 0000005A.
AnsiString Hex8(uint64_t value) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%08llX", static_cast<unsigned long long>(value & 0xFFFFFFFFull));
    return buf;
}

// Two digits per byte without separators: the bytes 10 and 255 give 0AFF.
AnsiString HexBytes(const void* data, uint32_t count) {
    static const char kDigits[] = "0123456789ABCDEF";
    AnsiString out;
    out.reserve(count * 2);
    const auto* p = static_cast<const uint8_t*>(data);
    for (uint32_t i = 0; i < count; ++i) {
        out += kDigits[p[i] >> 4];
        out += kDigits[p[i] & 15];
    }
    return out;
}

WideString ElementName(const AnsiString& name) { return AnsiToWide(EscapeElementName(name)); }

// The interface is not known from the argument, so a stream is tried first and then a storage. The
// name comes back as stored, with escaped characters still escaped, and empty if neither answers.
AnsiString StatName(IUnknown* element) {
    STATSTG stat;
    HRESULT hr = E_FAIL;
    ComPtr<IStream> s;
    if (element->QueryInterface(IStream::IID, s.put_void()) == S_OK) {
        hr = s->Stat(&stat, STATFLAG_DEFAULT);
    } else {
        ComPtr<IStorage> st;
        if (element->QueryInterface(IStorage::IID, st.put_void()) == S_OK) hr = st->Stat(&stat, STATFLAG_DEFAULT);
    }
    return hr == S_OK ? WideToAnsiString(stat.pwcsName) : AnsiString();
}

void TraceField(const char* field, const AnsiString& value) {
    if (gTrace) gTrace(AnsiString(field) + " = " + value);
}

}  // namespace

// Compound files do not allow these three characters in element names. Each is replaced by one
// control character, so the length stays the same: A/B becomes A, the byte 2, B.
AnsiString EscapeElementName(const AnsiString& name) {
    AnsiString out = name;
    for (char& c : out) {
        if (c == '\\') c = '\x01';
        else if (c == '/') c = '\x02';
        else if (c == ':') c = '\x03';
    }
    return out;
}

AnsiString StorageErrorText(HRESULT code) {
    // HRESULT is signed and failure codes have the top bit set, so the cast is needed for them to
    // match the unsigned labels.
    switch (static_cast<uint32_t>(code)) {
    case 0x80030001: return "The specified combination of grfMode flags is not supported.";
    case 0x80030002: return "The storage object with the specified name does not exist.";
    case 0x80030004: return "The storage object was not created because there are too many open files.";
    case 0x80030005: return "Insufficient permissions to open storage object.";
    case 0x80030008: return "The storage object was not opened due to a lack of memory.";
    case 0x80030009: return "The pointer specified for the storage object was invalid.";
    case 0x80030057: return "One of the parameters was invalid.";
    case 0x800300FC: return "Invalid value for pwcsName.";
    case 0x800300FF: return "The value specified for the grfMode flag is not a valid STGM enumeration value.";
    case 0x80030102:
        return "The object has been invalidated by a revert operation above it in the transaction tree.";
    // This is a success code, but callers accept nothing except S_OK and so can ask for its text.
    case 0x00030200:
        return "The existing stream with the specified name was replaced with a new storage object containing a "
               "single stream called CONTENTS. The new storage object will be added.";
    default: return "Unknown";
    }
}

namespace {
// Texts for the failures of writing, which the table above does not cover.
AnsiString WriteErrorText(HRESULT code) {
    switch (code) {
    case STG_E_MEDIUMFULL: return "There is not enough room on the disk to write the file.";
    case STG_E_WRITEFAULT: return "The file could not be written.";
    case STG_E_CANTSAVE: return "The file could not be saved.";
    case STG_E_PATHNOTFOUND: return "The folder of the file does not exist.";
    default: return StorageErrorText(code);
    }
}
}  // namespace

void SetDboTraceProc(TDboTraceProc proc) { gTrace = proc; }
bool DboTracing() { return gTrace != nullptr; }
// The caller builds the line even when tracing is off; DboTracing lets it skip costly ones.
void DboTrace(const AnsiString& line) {
    if (gTrace) gTrace(line);
}

// ---------------------------------------------------------------------------
// TDboIStream

TDboIStream::TDboIStream(ComPtr<IStream> stream) : stream_(std::move(stream)) {
    // Uses the member, because the parameter has been moved from. The name goes into the error
    // messages as well as the trace.
    name_ = StatName(stream_.get());
    DboTrace("Start Stream:" + name_);
}

TDboIStream::~TDboIStream() { DboTrace("End Stream:" + name_); }

// A seek by 0 from the current place reports the position without moving. A failure gives 0
// instead of throwing, as this also serves while error messages are built.
uint64_t TDboIStream::GetPosition() {
    uint64_t pos = 0;
    if (stream_->Seek(0, STREAM_SEEK_CUR, &pos) != S_OK) return 0;
    return pos;
}

// A failure gives 0, which leaves GetRemaining at 0 and makes CheckAvailable refuse any positive
// count.
uint64_t TDboIStream::GetSize() {
    STATSTG stat;
    if (stream_->Stat(&stat, STATFLAG_NONAME) != S_OK) return 0;
    return stat.cbSize;
}

uint64_t TDboIStream::GetRemaining() {
    uint64_t pos = GetPosition(), size = GetSize();
    // The values are unsigned, so a position past the end would wrap to a huge remainder without
    // this test.
    return pos < size ? size - pos : 0;
}

// With 100 bytes and position 90, a count of 10 passes and 11 throws. Zero passes even at the end,
// and a negative count throws, shown in the message as unsigned.
void TDboIStream::CheckAvailable(int64_t count) {
    if (count >= 0 && static_cast<uint64_t>(count) <= GetRemaining()) return;
    Fail("Reading stream: ", GetPosition(), static_cast<uint32_t>(count));
}

void TDboIStream::Fail(const char* what, uint64_t position, uint32_t count) {
    // The position is in hexadecimal and the count in decimal, as in 0000005A(11) after the stream
    // name.
    throw EDboFileIO(AnsiString(what) + name_ + " " + Hex8(position) + "(" + std::to_string(count) + ")");
}

void TDboIStream::Read(const char* field, void* buffer, uint32_t count) {
    // Taken before the read, so that the message gives the start of the field and not the place
    // where the data ran out.
    uint64_t pos = GetPosition();
    ULONG got = 0;
    HRESULT hr = stream_->Read(buffer, count, &got);
    if (hr != S_OK || got != count) Fail("Reading stream: ", pos, count);
}

void TDboIStream::Write(const char* field, const void* buffer, uint32_t count) {
    uint64_t pos = GetPosition();
    ULONG done = 0;
    HRESULT hr = stream_->Write(buffer, count, &done);
    // A short write may still return S_OK. There is then no code to explain it, so it is reported
    // as a full disk.
    if (hr != S_OK || done != count)
        throw EDboFileIO("Writing stream: " + name_ + " " + Hex8(pos) + "(" + std::to_string(count) + ")\r\n" +
                         WriteErrorText(hr == S_OK ? STG_E_MEDIUMFULL : hr));
}

void TDboIStream::ReadByte(const char* field, uint8_t& value) {
    Read(field, &value, 1);
    if (gTrace) TraceField(field, std::to_string(value));
}

void TDboIStream::ReadInt16(const char* field, int16_t& value) {
    uint8_t b[2];
    Read(field, b, 2);
    // FE FF gives 0xFFFE, which the cast turns into -2.
    value = static_cast<int16_t>(b[0] | (b[1] << 8));
    if (gTrace) TraceField(field, std::to_string(value));
}

// Goes through the signed overload, so the trace shows 65535 as -1.
void TDboIStream::ReadInt16(const char* field, uint16_t& value) {
    int16_t v;
    ReadInt16(field, v);
    value = static_cast<uint16_t>(v);
}

void TDboIStream::ReadInt32(const char* field, int32_t& value) {
    uint8_t b[4];
    Read(field, b, 4);
    value = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                 (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
    if (gTrace) TraceField(field, std::to_string(value));
}

void TDboIStream::ReadInt32(const char* field, uint32_t& value) {
    int32_t v;
    ReadInt32(field, v);
    value = static_cast<uint32_t>(v);
}

void TDboIStream::ReadBytes(const char* field, void* buffer, uint32_t count) {
    Read(field, buffer, count);
    if (gTrace) TraceField(field, HexBytes(buffer, count));
}

// The stored form is a 16-bit length, the characters and a terminator the length does not count:
// AB is 02 00 41 42 00. The length cannot exceed 65535, which bounds the allocation. The caller's
// text is replaced only after all parts have been read, so a failure leaves it as it was.
void TDboIStream::ReadString(const char* field, AnsiString& text) {
    uint8_t b[2];
    Read(field, b, 2);
    uint32_t length = b[0] | (b[1] << 8);
    AnsiString s(length, '\0');
    if (length) Read(field, s.data(), length);
    uint8_t terminator;
    Read(field, &terminator, 1);
    text = std::move(s);
    if (gTrace) TraceField(field, text);
}

uint8_t TDboIStream::PeekByte() {
    uint8_t value = 0;
    ULONG got = 0;
    // Bypasses Read, because reaching the end is not an error here. The result 0 therefore means
    // either a stored zero or no more data.
    stream_->Read(&value, 1, &got);
    // Step back only over what was read, so that the end of the stream stays
    // where it is.
    if (got == 1) stream_->Seek(-1, STREAM_SEEK_CUR, nullptr);
    return got == 1 ? value : 0;
}

void TDboIStream::WriteByte(const char* field, uint8_t value) {
    // Writers trace before writing, unlike the readers, so a field that fails is the last one in
    // the trace.
    if (gTrace) TraceField(field, std::to_string(value));
    Write(field, &value, 1);
}

void TDboIStream::WriteInt16(const char* field, int16_t value) {
    if (gTrace) TraceField(field, std::to_string(value));
    auto u = static_cast<uint16_t>(value);
    uint8_t b[2] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)};
    Write(field, b, 2);
}

void TDboIStream::WriteInt16(const char* field, uint16_t value) { WriteInt16(field, static_cast<int16_t>(value)); }

void TDboIStream::WriteInt32(const char* field, int32_t value) {
    if (gTrace) TraceField(field, std::to_string(value));
    auto u = static_cast<uint32_t>(value);
    uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                    static_cast<uint8_t>(u >> 24)};
    Write(field, b, 4);
}

void TDboIStream::WriteInt32(const char* field, uint32_t value) { WriteInt32(field, static_cast<int32_t>(value)); }

void TDboIStream::WriteBytes(const char* field, const void* buffer, uint32_t count) {
    if (gTrace) TraceField(field, HexBytes(buffer, count));
    Write(field, buffer, count);
}

void TDboIStream::WriteString(const char* field, const AnsiString& text) {
    if (gTrace) TraceField(field, text);
    // A longer text would be stored with a cut length and shift every field
    // after it; refuse it instead.
    if (text.size() > 0xFFFF)
        throw EDboFileIO("Writing stream: " + name_ + " " + Hex8(GetPosition()) + "(" + std::to_string(text.size()) +
                         ")\r\nThe text is too long to be stored.");
    // Low byte first: a length of 300 is stored as 2C 01.
    uint8_t b[2] = {static_cast<uint8_t>(text.size()), static_cast<uint8_t>(text.size() >> 8)};
    Write(field, b, 2);
    if (!text.empty()) Write(field, text.data(), static_cast<uint32_t>(text.size()));
    // ReadString always consumes this byte, so it is written for an empty text too, which takes
    // three bytes in all.
    uint8_t zero = 0;
    Write(field, &zero, 1);
}

// ---------------------------------------------------------------------------
// TDboIStorage

TDboIStorage::TDboIStorage(ComPtr<IStorage> storage, AnsiString name)
    : storage_(std::move(storage)), name_(std::move(name)) {
    DboTrace("Start Storage:" + name_);
}

TDboIStorage::~TDboIStorage() { DboTrace("End Storage:" + name_); }

// The parent should stay alive while its children are in use, since structured storage invalidates
// them when the parent is released.
std::unique_ptr<TDboIStorage> TDboIStorage::OpenStorage(const AnsiString& name) {
    ComPtr<IStorage> sub;
    HRESULT hr = storage_->OpenStorage(ElementName(name).c_str(), nullptr, kOpenMode, nullptr, 0, sub.put());
    if (hr != S_OK) throw EDboFileIO("Invalid storage(" + name + ")!\r\n" + StorageErrorText(hr));
    return std::unique_ptr<TDboIStorage>(new TDboIStorage(sub, StatName(sub.get())));
}

std::unique_ptr<TDboIStream> TDboIStorage::OpenStream(const AnsiString& name) {
    ComPtr<IStream> s;
    HRESULT hr = storage_->OpenStream(ElementName(name).c_str(), nullptr, kOpenMode, 0, s.put());
    if (hr != S_OK) throw EDboFileIO("Invalid stream: " + name + "\r\n" + StorageErrorText(hr));
    return std::unique_ptr<TDboIStream>(new TDboIStream(s));
}

std::unique_ptr<TDboIStorage> TDboIStorage::CreateStorage(const AnsiString& name) {
    ComPtr<IStorage> sub;
    HRESULT hr = storage_->CreateStorage(ElementName(name).c_str(), kCreateMode, 0, 0, sub.put());
    if (hr != S_OK) throw EDboFileIO("Invalid storage(" + name + ")!\r\n" + StorageErrorText(hr));
    return std::unique_ptr<TDboIStorage>(new TDboIStorage(sub, StatName(sub.get())));
}

std::unique_ptr<TDboIStream> TDboIStorage::CreateStream(const AnsiString& name) {
    ComPtr<IStream> s;
    // The create flag replaces an existing element of the same name, so its old content is lost.
    HRESULT hr = storage_->CreateStream(ElementName(name).c_str(), kCreateMode, 0, 0, s.put());
    if (hr != S_OK) throw EDboFileIO("Invalid stream: " + name + "\r\n" + StorageErrorText(hr));
    return std::unique_ptr<TDboIStream>(new TDboIStream(s));
}

// Tests by opening, so any failure counts as absent, including a stream that is already open. The
// test handle is released on return.
bool TDboIStorage::StreamExists(const AnsiString& name) {
    ComPtr<IStream> s;
    return storage_->OpenStream(ElementName(name).c_str(), nullptr, kOpenMode, 0, s.put()) == S_OK;
}

bool TDboIStorage::StorageExists(const AnsiString& name) {
    ComPtr<IStorage> sub;
    return storage_->OpenStorage(ElementName(name).c_str(), nullptr, kOpenMode, nullptr, 0, sub.put()) == S_OK;
}

void TDboIStorage::Commit() {
    HRESULT hr = storage_->Commit(STGC_DEFAULT);
    // Uses the texts for writing, since a full disk may show up only at the commit.
    if (hr != S_OK) throw EDboFileIO("Error saving storage " + name_ + "\r\n" + WriteErrorText(hr));
}

// Unlike Commit, does not report a failure.
void TDboIStorage::Revert() { storage_->Revert(); }

std::unique_ptr<TDboIStorage> OpenCompoundFile(const AnsiString& path) {
    ComPtr<IStorage> root;
    // The path is widened but not escaped, because its slashes and colons are real separators
    // here.
    HRESULT hr = StgOpenStorage(AnsiToWide(path).c_str(), nullptr, kFileOpenMode, nullptr, 0, root.put());
    if (hr != S_OK) throw EDboFileIO("Error opening storage " + path + "\r\n" + StorageErrorText(hr));
    return std::unique_ptr<TDboIStorage>(new TDboIStorage(root, path));
}

// Replaces an existing file at the path. The texts for writing cover causes such as a missing
// folder.
std::unique_ptr<TDboIStorage> CreateCompoundFile(const AnsiString& path) {
    ComPtr<IStorage> root;
    HRESULT hr = StgCreateDocfile(AnsiToWide(path).c_str(), kCreateMode, 0, root.put());
    if (hr != S_OK) throw EDboFileIO("Error creating storage " + path + "\r\n" + WriteErrorText(hr));
    return std::unique_ptr<TDboIStorage>(new TDboIStorage(root, path));
}
