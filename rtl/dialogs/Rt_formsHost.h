// What the dialog framework asks of the host, in terms that do not need the
// host's interface declarations (the forms side and the host side declare
// window handles differently).
#pragma once

#include <cstdint>

#include "WinStrings.h"

// The host's dialog font, when it reports one.
struct THostDialogFont {
    bool Valid = false;
    WideString Name;
    int32_t Size = 0;
    uint32_t Style = 0;  // bit 0 bold, 1 italic, 2 underline, 3 strike-out
    int32_t Color = 0;
    int32_t Charset = 0;
};
THostDialogFont GetHostDialogFont();

// The host's main window (0 without a client or without one).
uintptr_t GetHostMainWindow();

// The module file the host names for a help topic reference; empty when it
// names none.
AnsiString GetHostModuleForTopic(const AnsiString& reference);

// Runs "Server:Process" with a parameter text; false when there was nobody
// to run it or it failed.
bool RunHostProcess(const char* processName, const AnsiString& parameters);

// Hands a key with the modifier states to the host's key processing; true
// when the host took it.
bool HostProcessKey(uint16_t key, bool alt, bool shift, bool ctrl);
