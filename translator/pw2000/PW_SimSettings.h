// The simulation settings file the importer writes to: one current file
// whose keys are written at once (the private-profile way), so that a
// writer can make another file current for a few keys and restore it.
//
// These are the three calls of the simulation-settings model the library
// import needs; the circuit import will grow the rest beside them.
#pragma once

#include "WinStrings.h"

void IniSetFileName(const AnsiString& fileName);
AnsiString IniGetFileName();
// Writes the key into the current file; false when there is none or the
// file cannot be written.
bool IniWriteString(const AnsiString& section, const AnsiString& key, const AnsiString& value);
