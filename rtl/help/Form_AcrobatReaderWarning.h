// The warning that the installed PDF reader is too old to open a help
// document at a page, with a check box that stops it from appearing again.
#pragma once

void ShowAcrobatReaderWarning();
// True unless the user asked not to see the warning again (the setting
// "EnableAcrobatVersionPopup" under the forms key; absent means true).
bool IsAcrobatPopupEnabled();
void DisableAcrobatPopup();
