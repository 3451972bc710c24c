/*
 * Keeps, per thread, how many COM initialisations are open and of which kind, and one error mode
 * for the whole process. A refused initialisation leaves the thread's count and kind as they were.
 */
#include "WinComApartment.h"
#include "WinComInit.h"

#include <atomic>

namespace {

struct Apartment {
    int Count = 0;
    DWORD Kind = COINIT_MULTITHREADED;
};
thread_local Apartment tApartment;
std::atomic<UINT> gErrorMode{0};

}  // namespace

HRESULT CoInitializeEx(void*, DWORD kind) {
    // Other flag bits are dropped before the comparison: 0x6 counts as 0x2.
    kind &= COINIT_APARTMENTTHREADED;
    Apartment& a = tApartment;
    if (a.Count > 0 && a.Kind != kind) return RPC_E_CHANGED_MODE;
    a.Kind = kind;
    return a.Count++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (tApartment.Count > 0) --tApartment.Count;
}

int CoInitializeCount() { return tApartment.Count; }
DWORD CoApartmentKind() { return tApartment.Kind; }

UINT SetErrorMode(UINT mode) { return gErrorMode.exchange(mode); }
UINT GetErrorMode() { return gErrorMode.load(); }

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }
