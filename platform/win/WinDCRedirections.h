// Whether a redirection of GetWindowDC is registered (the runtime's start-up
// test needs to see that the control set's is in place at library load,
// before any control exists).
#pragma once

#include "WinUser.h"

QUORIN_API bool IsGetWindowDCRedirectionRegistered(GetWindowDCRedirection redirection);
