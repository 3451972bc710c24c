// The help-address entry points the dialogs call (the routing itself is in
// RT_HelpRouting.h).
#pragma once

#include "WinStrings.h"

bool OpenHelpAddress(const WideString& address);
bool IsPickATaskHandled(const WideString& address);
// A help link of a dialog: with Control held, a link not beginning with
// "ZYPProcess" goes to the task page only.
bool OpenHelpLink(const WideString& address, bool controlDown);
