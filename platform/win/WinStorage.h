// Structured storage: compound files of storages and streams.
//
// Our own small interface in the place of the platform's IStorage/IStream,
// as far as the database readers and writers call it. The container format
// is read and written through libgsf; the objects here keep a file's tree in
// memory while it is open and write the whole file when the root storage is
// committed or released.
//
// Differences a caller may notice:
//  - A file being written reaches the disk when its root storage is
//    committed (Commit) or finally released; Commit reports whether that
//    worked. Revert on the root drops everything written since the last
//    commit and leaves an existing file as it was. (The platform writes a
//    direct-mode file as it goes, so a failed save there leaves a damaged
//    file behind.)
//  - Share modes are checked for form only; other processes are not locked
//    out.
#pragma once

#include <cstdint>

#include "ComBase.h"
#include "WinStrings.h"
#include "WinTypes.h"

// Access, sharing and creation flags (grfMode).
constexpr DWORD STGM_DIRECT = 0x00000000;
constexpr DWORD STGM_READ = 0x00000000;
constexpr DWORD STGM_WRITE = 0x00000001;
constexpr DWORD STGM_READWRITE = 0x00000002;
constexpr DWORD STGM_SHARE_DENY_NONE = 0x00000040;
constexpr DWORD STGM_SHARE_DENY_READ = 0x00000030;
constexpr DWORD STGM_SHARE_DENY_WRITE = 0x00000020;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
constexpr DWORD STGM_PRIORITY = 0x00040000;
constexpr DWORD STGM_CREATE = 0x00001000;
constexpr DWORD STGM_CONVERT = 0x00020000;
constexpr DWORD STGM_FAILIFTHERE = 0x00000000;
constexpr DWORD STGM_TRANSACTED = 0x00010000;

// Element types (STATSTG::type).
constexpr DWORD STGTY_STORAGE = 1;
constexpr DWORD STGTY_STREAM = 2;

// Stat flags.
constexpr DWORD STATFLAG_DEFAULT = 0;
constexpr DWORD STATFLAG_NONAME = 1;

// Seek origins.
constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;

// Commit flags.
constexpr DWORD STGC_DEFAULT = 0;

// Result codes of structured storage.
constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001);
constexpr HRESULT STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002);
constexpr HRESULT STG_E_PATHNOTFOUND = static_cast<HRESULT>(0x80030003);
constexpr HRESULT STG_E_TOOMANYOPENFILES = static_cast<HRESULT>(0x80030004);
constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005);
constexpr HRESULT STG_E_INSUFFICIENTMEMORY = static_cast<HRESULT>(0x80030008);
constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009);
constexpr HRESULT STG_E_WRITEFAULT = static_cast<HRESULT>(0x8003001D);
constexpr HRESULT STG_E_READFAULT = static_cast<HRESULT>(0x8003001E);
constexpr HRESULT STG_E_FILEALREADYEXISTS = static_cast<HRESULT>(0x80030050);
constexpr HRESULT STG_E_INVALIDPARAMETER = static_cast<HRESULT>(0x80030057);
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070);
constexpr HRESULT STG_E_INVALIDHEADER = static_cast<HRESULT>(0x800300FB);
constexpr HRESULT STG_E_INVALIDNAME = static_cast<HRESULT>(0x800300FC);
constexpr HRESULT STG_E_INVALIDFLAG = static_cast<HRESULT>(0x800300FF);
constexpr HRESULT STG_E_REVERTED = static_cast<HRESULT>(0x80030102);
constexpr HRESULT STG_E_CANTSAVE = static_cast<HRESULT>(0x80030103);
constexpr HRESULT STG_E_DOCFILECORRUPT = static_cast<HRESULT>(0x80030109);
constexpr HRESULT STG_S_CONVERTED = static_cast<HRESULT>(0x00030200);

// Statistics of an element.
struct STATSTG {
    WideString pwcsName;  // empty with STATFLAG_NONAME
    DWORD type = 0;       // STGTY_STORAGE or STGTY_STREAM
    uint64_t cbSize = 0;  // byte size of a stream; 0 for a storage
    DWORD grfMode = 0;    // the mode the element was opened with
};

struct IStream : IUnknown {
    static constexpr GUID IID{0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    // S_OK also when fewer bytes than asked were left; bytesRead tells.
    virtual HRESULT Read(void* buffer, ULONG count, ULONG* bytesRead) = 0;
    virtual HRESULT Write(const void* buffer, ULONG count, ULONG* bytesWritten) = 0;
    virtual HRESULT Seek(int64_t move, DWORD origin, uint64_t* newPosition) = 0;
    virtual HRESULT SetSize(uint64_t size) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
};

struct IEnumSTATSTG : IUnknown {
    static constexpr GUID IID{0x0000000D, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    // Up to count entries; S_FALSE when fewer were left.
    virtual HRESULT Next(ULONG count, STATSTG* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
};

struct IStorage : IUnknown {
    static constexpr GUID IID{0x0000000B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    virtual HRESULT CreateStream(const WideChar* name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                 IStream** stream) = 0;
    virtual HRESULT OpenStream(const WideChar* name, void* reserved1, DWORD mode, DWORD reserved2,
                               IStream** stream) = 0;
    virtual HRESULT CreateStorage(const WideChar* name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                  IStorage** storage) = 0;
    virtual HRESULT OpenStorage(const WideChar* name, IStorage* priority, DWORD mode, void* exclude,
                                DWORD reserved, IStorage** storage) = 0;
    // On the root of a file being written: writes the file and reports
    // whether every byte reached it. Elsewhere it does nothing.
    virtual HRESULT Commit(DWORD flags) = 0;
    // On the root of a file being written: drops what was written since
    // the last commit; the file on disk stays as it was.
    virtual HRESULT Revert() = 0;
    virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** items) = 0;
    // Used by the tests that damage a saved file on purpose.
    virtual HRESULT DestroyElement(const WideChar* name) = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
};

// Opens an existing compound file. Mode: STGM_READ, or STGM_READWRITE (the
// tests rewrite streams of saved files with it), with a share flag.
// priority and exclude must be null.
QUORIN_API HRESULT StgOpenStorage(const WideChar* path, IStorage* priority, DWORD mode, void* exclude,
                                  DWORD reserved, IStorage** storage);

// Creates a compound file; with STGM_CREATE an existing file is replaced
// (when the root is committed), otherwise it is an error.
QUORIN_API HRESULT StgCreateDocfile(const WideChar* path, DWORD mode, DWORD reserved, IStorage** storage);
