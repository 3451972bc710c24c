// Code redirection and clip-region save/restore.
//
// A routine that cannot be subclassed is redirected by writing a 5-byte
// relative jump (0xE9, then the signed 32-bit distance replacement -
// (routine + 5), little-endian) over its first instruction; restoring writes
// the saved bytes back. A replacement that needs the original behaviour
// restores the routine, calls it, and redirects it again afterwards (also
// when the call throws): see RoutineCallScope.
//
// Only routines of this library's own code are redirected, on the user-
// interface thread; a routine must be at least 5 bytes long. On x86-64 the
// jump reaches only 2 GiB either way: a replacement further away is not
// written, and the record is left without an address.
#pragma once

#include <cstddef>
#include <cstdint>

#include "WinGdi.h"
#include "WinStrings.h"

// One per redirected routine, owned by the code that redirects.
struct TRedirectionRecord {
    void* Address = nullptr;  // the routine's entry, or nullptr: not redirected
    uint8_t SavedCode[5] = {};
};

// Writes count bytes into this process's own memory at address, code pages
// included (their protection is lifted for the write and put back). True
// when exactly count bytes were written; nothing is written at an address
// that is not mapped.
bool WriteCodeBytes(void* address, const void* bytes, size_t count);

// Saves the routine's first 5 bytes into the record and writes the jump to
// the replacement. record.Address is the routine on success, else nullptr.
void RedirectRoutine(void* routine, const void* replacement, TRedirectionRecord& record);
// When record.Address is set, writes the saved bytes back. The record keeps
// its values, so the same routine can be redirected again.
void RestoreRoutine(TRedirectionRecord& record);

// Typed forms: routine and replacement must have the same signature.
template <class F>
void RedirectRoutine(F* routine, F* replacement, TRedirectionRecord& record) {
    RedirectRoutine(reinterpret_cast<void*>(routine), reinterpret_cast<const void*>(replacement), record);
}

// Lifts a redirection for the length of a scope, for a replacement that
// calls the original routine, and puts it back when the scope ends.
class RoutineCallScope {
public:
    RoutineCallScope(TRedirectionRecord& record, const void* replacement);
    ~RoutineCallScope();
    RoutineCallScope(const RoutineCallScope&) = delete;
    RoutineCallScope& operator=(const RoutineCallScope&) = delete;

private:
    TRedirectionRecord& record_;
    void* routine_;
    const void* replacement_;
};

// Clipping around partial painting, always in pairs. Push saves the DC's
// clip region (saved is nullptr when it had none), then excludes the
// rectangle from the clipping or intersects the clipping with it. Pop makes
// the saved region the clipping again (nullptr removes clipping) and frees it.
void PushClipRect(HDC dc, const TRect& rect, HRGN& saved, bool exclude);
void PopClipRect(HDC dc, HRGN saved);

// The registry keys under which the Dream components keep their settings
// (registry paths, "\" separated). At load: "Software\Quorin2004 (Dream
// VCL)\" and that + "Instant Report\Version 4.11".
// Both are empty before the unit's start-up and after its shut-down.
const AnsiString& DreamRegistryKey();
const AnsiString& DreamReportKey();
// Rebuilds both from the settings root key: root + " (Dream VCL)\" and the
// same report suffix.
void SetDreamRegistryKeys(const AnsiString& settingsRootKey);

// Unit start-up (sets the keys' load values) and shut-down (clears them).
void InitCodeRedirectUnit();
void FinalizeCodeRedirectUnit();
