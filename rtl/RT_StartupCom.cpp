/*
 * Pairs one CoUninitialize with each CoInitialize that answered S_OK or S_FALSE; after a failure
 * the next call tries again.
 */
#include "RT_StartupCom.h"

#include "WinComInit.h"

namespace {

bool gInitialised = false;

}  // namespace

void InitComStartupUnit() {
    if (gInitialised) return;
    HRESULT result = CoInitialize(nullptr);
    gInitialised = result == S_OK || result == S_FALSE;
}

void FinalizeComStartupUnit() {
    if (!gInitialised) return;
    CoUninitialize();
    gInitialised = false;
}

bool ComStartupInitialised() { return gInitialised; }
