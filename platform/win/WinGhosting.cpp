/*
 * Keeps the ghosting switch as an atomic flag that nothing clears.
 */
#include "WinGhosting.h"

#include <atomic>

namespace {

std::atomic<bool> gDisabled{false};

}  // namespace

void DisableProcessWindowsGhosting() { gDisabled = true; }

bool ProcessWindowsGhostingDisabled() { return gDisabled; }
