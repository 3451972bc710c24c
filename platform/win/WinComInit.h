// The COM library's initialisation for a thread (the Y-ZAN PCB plug-in's
// start-up unit initialises it when the library is loaded): CoInitialize is
// CoInitializeEx for a single-threaded apartment (WinComApartment.h). The
// first initialisation of a thread answers S_OK, every later one S_FALSE,
// and each of those is matched by one CoUninitialize; an uninitialisation
// without a matching initialisation does nothing.
#pragma once

#include "WinComApartment.h"

QUORIN_API HRESULT CoInitialize(void* reserved);
