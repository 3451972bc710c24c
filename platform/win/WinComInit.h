// The COM library's initialisation for a thread (the Y-ZAN PCB plug-in's
// start-up unit initialises it when the library is loaded).
//
// Each thread keeps a count: the first CoInitialize of a thread answers
// S_OK, every later one S_FALSE; each call, whichever it answered, is
// matched by one CoUninitialize. An uninitialisation without a matching
// initialisation does nothing.
#pragma once

#include <cstdint>

#include "ComBase.h"

QUORIN_API HRESULT CoInitialize(void* reserved);
QUORIN_API void CoUninitialize();
// How many initialisations of this thread are not yet matched (0: COM is
// not initialised here).
QUORIN_API int32_t CoInitializeCount();
