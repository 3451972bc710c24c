/*
 * Counts COM initialisations in a thread-local, so that each thread starts from zero.
 */
#include "WinComInit.h"

namespace {

thread_local int32_t tCount = 0;

}  // namespace

HRESULT CoInitialize(void*) { return ++tCount == 1 ? S_OK : S_FALSE; }

void CoUninitialize() {
    if (tCount > 0) --tCount;
}

int32_t CoInitializeCount() { return tCount; }
