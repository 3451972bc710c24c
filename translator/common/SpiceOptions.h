// The simulator options of the simulation settings: a fixed table of SPICE
// options, each with its value, default, value form and the SPICE variants
// it is written for, written as ".OPTIONS" lines; the integration method and
// three values the settings keep beside them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "WinStrings.h"

class TParameterList;
class TCustomIniFile;

struct TSpiceOption {
    AnsiString Name;
    AnsiString Description;
    AnsiString Value;
    AnsiString Default;
    // 1, 2, 3, 4, 6, 9 real; 5, 8, 10, 11 integer; 7 a flag written when it
    // differs from "NO"; 12 a flag written while it is "YES".
    uint8_t Kind = 0;
    // Bit n: written for SPICE variant n.
    uint8_t Variants = 0;

    bool IsReal() const;
    bool IsFlag() const { return Kind == 7 || Kind == 12; }
    // The text as this option keeps it: engineering text for reals, integer
    // text for integers, flags as given (cut to 255 characters).
    AnsiString Normalise(const AnsiString& text) const;
};

enum class TSpiceMethod : uint8_t { Trapezoidal = 0, Gear2, Gear3, Gear4, Gear5, Gear6 };

// "Trapezoidal", "Gear 2" ... "Gear 6".
const char* SpiceMethodText(TSpiceMethod method);
// "Gear 2" to "Gear 6" in any case; anything else is Trapezoidal.
TSpiceMethod SpiceMethodFromText(const AnsiString& text);

class TSpiceOptions {
public:
    static constexpr int cOptionCount = 64;

    // The table with empty values; Reset gives every option its default.
    TSpiceOptions();

    void Reset();
    // ".OPTIONS" lines of the options that differ from their defaults, a new
    // line after the item that takes one past 70 characters, the method last.
    void WriteSpice(int variant, std::vector<AnsiString>& lines) const;
    // The first option of that name (any case); an unknown name changes
    // nothing.
    void SetOptionValue(const AnsiString& name, const AnsiString& text);
    TSpiceOption* Find(const AnsiString& name);
    const TSpiceOption* Find(const AnsiString& name) const;

    void SaveToParameters(TParameterList& params) const;
    // Present keys set their fields; absent ones leave them.
    void LoadFromParameters(const TParameterList& params);
    // Section "Analog Options" of an older settings file; absent keys give
    // the defaults.
    void LoadFromIni(TCustomIniFile& ini);
    // Writes section "Analog Options" of the current settings file
    // (IniSetFileName): METHOD ("TRAPEZOIDAL", "Gear 2" ... "Gear 6"),
    // DVCC, DVDD, SpiceRefNode, then every option of the table in its
    // order with its value. False when a key could not be written.
    bool WriteToIni() const;

    TSpiceMethod Method = TSpiceMethod::Trapezoidal;
    double DVCC = 0;
    double DVDD = 0;
    AnsiString SpiceRefNode;
    std::array<TSpiceOption, cOptionCount> Options;
};
