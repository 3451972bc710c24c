/*
 * Patches machine code in the running process so that calls to one routine land in another, and
 * also holds a clip-region save and restore pair and two registry key strings. A redirect checks
 * the process memory map, saves the routine's opening bytes in the caller's record and writes a
 * relative jump over them. RoutineCallScope lifts that jump while it lives, so the original can be
 * called. The record links these steps: a null Address means there is nothing to restore.
 */
#include "RT_CodeRedirect.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Made by the unit's start-up and freed by its shut-down: start-up can run
// before this file's global objects are constructed.
AnsiString* gDreamRegistryKey = nullptr;
AnsiString* gDreamReportKey = nullptr;

// Lets the key getters answer before start-up and after shut-down; the local static is built on
// first use, so it does not depend on global construction order.
const AnsiString& KeyOrEmpty(const AnsiString* key) {
    static const AnsiString empty;
    return key ? *key : empty;
}

const char* const cDreamSuffix = " (Dream VCL)\\";
const char* const cDreamReportSuffix = "Instant Report\\Version 4.11";

// A mapped range of this process and its protection.
struct Mapping {
    uintptr_t Begin;
    uintptr_t End;
    int Protection;
};

// A map that cannot be opened gives an empty text, which MappingsFor then reports as an unmapped
// range.
std::string ReadSelfMaps() {
    std::string text;
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

// The mappings that cover [begin, end), clipped to it; false when part of
// the range is not mapped.
bool MappingsFor(uintptr_t begin, uintptr_t end, std::vector<Mapping>& out) {
    out.clear();
    const std::string maps = ReadSelfMaps();
    uintptr_t covered = begin;
    size_t pos = 0;
    while (pos < maps.size() && covered < end) {
        size_t eol = maps.find('\n', pos);
        if (eol == std::string::npos) eol = maps.size();
        const std::string line = maps.substr(pos, eol - pos);
        pos = eol + 1;
        char* rest = nullptr;
        const uintptr_t lo = std::strtoull(line.c_str(), &rest, 16);
        if (!rest || *rest != '-') continue;
        const uintptr_t hi = std::strtoull(rest + 1, &rest, 16);
        if (!rest || hi <= covered || lo >= end) continue;
        // The kernel lists mappings in ascending order, so no later line can fill the gap.
        if (lo > covered) return false;  // a hole
        while (*rest == ' ') ++rest;
        int prot = PROT_NONE;
        if (rest[0] == 'r') prot |= PROT_READ;
        if (rest[0] && rest[1] == 'w') prot |= PROT_WRITE;
        if (rest[0] && rest[1] && rest[2] == 'x') prot |= PROT_EXEC;
        const uintptr_t b = covered, e = hi < end ? hi : end;
        out.push_back(Mapping{b, e, prot});
        covered = e;
    }
    return covered >= end;
}

uintptr_t PageSize() {
    static const uintptr_t size = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

// The operating system's own write into process memory, which also reaches
// pages that may not be made writable here.
bool WriteThroughProcMem(void* address, const void* bytes, size_t count) {
    const int fd = ::open("/proc/self/mem", O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    // The file offset is the memory address itself; a short write counts as failure.
    const ssize_t n = ::pwrite(fd, bytes, count, static_cast<off_t>(reinterpret_cast<uintptr_t>(address)));
    ::close(fd);
    return n == static_cast<ssize_t>(count);
}

bool IsReadable(const void* address, size_t count) {
    std::vector<Mapping> maps;
    const uintptr_t b = reinterpret_cast<uintptr_t>(address);
    if (!MappingsFor(b, b + count, maps)) return false;
    for (const Mapping& m : maps)
        if (!(m.Protection & PROT_READ)) return false;
    return true;
}

}  // namespace

bool WriteCodeBytes(void* address, const void* bytes, size_t count) {
    if (!address || !bytes) return false;
    if (count == 0) return true;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(address);
    // Refuses a range that wraps past the end of the address space.
    if (begin + count < begin) return false;
    const uintptr_t page = PageSize();
    // mprotect works on whole pages. With 4096-byte pages, 5 bytes at 0x1FFE give 0x1000 to
    // 0x3000, so both touched pages are opened.
    const uintptr_t pageBegin = begin & ~(page - 1);
    const uintptr_t pageEnd = (begin + count + page - 1) & ~(page - 1);
    std::vector<Mapping> maps;
    if (!MappingsFor(pageBegin, pageEnd, maps)) return false;

    // Make every page of the range writable, keeping it executable, so that
    // code running on the same page (this routine's callers) goes on.
    size_t opened = 0;
    for (; opened < maps.size(); ++opened) {
        const Mapping& m = maps[opened];
        if (::mprotect(reinterpret_cast<void*>(m.Begin), m.End - m.Begin, PROT_READ | PROT_WRITE | PROT_EXEC) != 0) break;
    }
    bool written = false;
    // A break above leaves opened short of the full count; nothing is copied then, and only the
    // mappings already changed get their recorded protection back.
    if (opened == maps.size()) {
        std::memcpy(address, bytes, count);
        // Makes instruction fetches see the new bytes instead of stale cached ones.
        __builtin___clear_cache(static_cast<char*>(address), static_cast<char*>(address) + count);
        written = true;
    }
    for (size_t i = 0; i < opened; ++i) {
        const Mapping& m = maps[i];
        ::mprotect(reinterpret_cast<void*>(m.Begin), m.End - m.Begin, m.Protection);
    }
    if (!written) written = WriteThroughProcMem(address, bytes, count);
    return written;
}

void RedirectRoutine(void* routine, const void* replacement, TRedirectionRecord& record) {
    // Address is set again only after the jump is written, so each early return leaves a record
    // that RestoreRoutine ignores.
    record.Address = nullptr;
    if (!routine || !replacement || !IsReadable(routine, sizeof record.SavedCode)) return;
    std::memcpy(record.SavedCode, routine, sizeof record.SavedCode);
    // The jump counts from the end of its own 5 bytes: from 0x1000 to 0x2000 the distance is
    // 0xFFB, stored as E9 FB 0F 00 00.
    const intptr_t distance =
        reinterpret_cast<intptr_t>(replacement) - (reinterpret_cast<intptr_t>(routine) + 5);
    if (distance < INT32_MIN || distance > INT32_MAX) return;  // out of a relative jump's reach
    const int32_t rel = static_cast<int32_t>(distance);
    uint8_t jump[5];
    jump[0] = 0xE9;
    const uint32_t u = static_cast<uint32_t>(rel);
    for (int i = 0; i < 4; ++i) jump[1 + i] = static_cast<uint8_t>(u >> (8 * i));
    if (WriteCodeBytes(routine, jump, sizeof jump)) record.Address = routine;
}

void RestoreRoutine(TRedirectionRecord& record) {
    if (record.Address) WriteCodeBytes(record.Address, record.SavedCode, sizeof record.SavedCode);
}

// Keeps its own copy of the address, because RedirectRoutine clears the one in the record before
// patching again.
RoutineCallScope::RoutineCallScope(TRedirectionRecord& record, const void* replacement)
    : record_(record), routine_(record.Address), replacement_(replacement) {
    RestoreRoutine(record_);
}

RoutineCallScope::~RoutineCallScope() {
    if (routine_) RedirectRoutine(routine_, replacement_, record_);
}

// ---------------------------------------------------------------------------

void PushClipRect(HDC dc, const TRect& rect, HRGN& saved, bool exclude) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // 1 means the context had a clip region, now copied into region; otherwise saved becomes null,
    // meaning no clipping to bring back.
    if (GetClipRgn(dc, region) == 1) {
        saved = region;
    } else {
        DeleteObject(region);
        saved = nullptr;
    }
    if (exclude)
        ExcludeClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
    else
        IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
}

void PopClipRect(HDC dc, HRGN saved) {
    // Selecting copies the region, so the handle from PushClipRect is still owned here and must be
    // deleted; null removes clipping altogether.
    SelectClipRgn(dc, saved);
    if (saved) DeleteObject(saved);
}

// ---------------------------------------------------------------------------

const AnsiString& DreamRegistryKey() { return KeyOrEmpty(gDreamRegistryKey); }
const AnsiString& DreamReportKey() { return KeyOrEmpty(gDreamReportKey); }

// Can be called again to change the root: the strings are reused, so references from the getters
// stay valid until shut-down. The report key extends the registry key, which must therefore be
// built first.
void SetDreamRegistryKeys(const AnsiString& settingsRootKey) {
    if (!gDreamRegistryKey) gDreamRegistryKey = new AnsiString;
    if (!gDreamReportKey) gDreamReportKey = new AnsiString;
    *gDreamRegistryKey = settingsRootKey + cDreamSuffix;
    *gDreamReportKey = *gDreamRegistryKey + cDreamReportSuffix;
}

void InitCodeRedirectUnit() { SetDreamRegistryKeys("Software\\Quorin2004"); }

void FinalizeCodeRedirectUnit() {
    delete gDreamRegistryKey;
    delete gDreamReportKey;
    // Null pointers make the getters answer empty again and let a later start-up allocate anew.
    gDreamRegistryKey = nullptr;
    gDreamReportKey = nullptr;
}
