// The simulation settings file the importer writes to: one current file
// whose keys are written at once (the private-profile way), so that a
// writer can make another file current for a few keys and restore it.
//
// The analyses and these file helpers come from the simulation-settings
// model (declared here as it defines them); the SPICE options of a circuit
// are kept here beside the importer.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "WinStrings.h"

void IniSetFileName(const AnsiString& fileName);
AnsiString IniGetFileName();
// Writes the key into the current file; false when there is none or the
// file cannot be written.
bool IniWriteString(const AnsiString& section, const AnsiString& key, const AnsiString& value);
bool IniWriteInteger(const AnsiString& section, const AnsiString& key, int32_t value);
bool IniWriteBool(const AnsiString& section, const AnsiString& key, bool value);
AnsiString IniReadString(const AnsiString& section, const AnsiString& key, const AnsiString& def);
bool IniDeleteKey(const AnsiString& section, const AnsiString& key);

// The SPICE options of a circuit: the integration method, the digital
// supplies, the reference node and the options set by name, kept in the
// order they were first set.
class TPWSpiceOptions {
public:
    void SetOption(const AnsiString& name, const AnsiString& value);
    // Section "Analog Options" of the current file.
    void WriteToIni() const;
    // "TRAPEZOIDAL", "Gear 2" .. "Gear 6".
    AnsiString MethodText() const;

    int32_t Method = 0;
    double DVCC = 5;
    double DVDD = 5;
    AnsiString SpiceRefNode = "GND";
    std::vector<std::pair<AnsiString, AnsiString>> Options;
};
