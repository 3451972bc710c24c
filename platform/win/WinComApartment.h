// COM apartments of threads, and the process's error mode. The folder
// browser's callers (rtl/edits) need them: the newer browser wants a
// single-threaded apartment, and critical-error boxes are kept off while it
// is open.
#pragma once

#include "ComBase.h"
#include "WinTypes.h"
#include "WinUser.h"

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106);

// S_OK for the thread's first initialisation, S_FALSE for another in the
// same kind of apartment, RPC_E_CHANGED_MODE for the other kind (which is
// not counted). Each successful call is balanced by CoUninitialize.
QUORIN_API HRESULT CoInitializeEx(void* reserved, DWORD kind);
QUORIN_API void CoUninitialize();
// The thread's initialisations still open, and its kind while there are any
// (COINIT_APARTMENTTHREADED or COINIT_MULTITHREADED).
QUORIN_API int CoInitializeCount();
QUORIN_API DWORD CoApartmentKind();

constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
constexpr UINT SEM_NOGPFAULTERRORBOX = 0x0002;
constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;
// Sets the process's error mode; answers the previous one.
QUORIN_API UINT SetErrorMode(UINT mode);
QUORIN_API UINT GetErrorMode();
