// Window ghosting: the window system draws a stand-in frame for the windows
// of a process that stops answering messages. The dialog framework turns it
// off for the whole process when a library starts (its dialogs run inside
// the host's message loop and must never be replaced).
#pragma once

#include "ComBase.h"

QUORIN_API void DisableProcessWindowsGhosting();
// Whether some module of the process turned ghosting off.
QUORIN_API bool ProcessWindowsGhostingDisabled();
