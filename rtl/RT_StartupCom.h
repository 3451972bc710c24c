// The COM start-up step of a library that needs COM on the thread that
// loads it (the Y-ZAN PCB plug-in): COM is initialised for that thread when
// the library starts, and uninitialised when it stops only when this step's
// initialisation succeeded or found COM already initialised.
#pragma once

void InitComStartupUnit();
void FinalizeComStartupUnit();
// The start-up's initialisation answered S_OK or S_FALSE (and is not yet
// undone).
bool ComStartupInitialised();
