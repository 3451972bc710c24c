/*
 * Collects a circuit's SPICE options, replacing one already set when its name matches without
 * regard to case, and writes them as text under one section of whichever settings file is current.
 */
#include "PW_SimSettings.h"

#include <cstdio>

#include "SysUtils.h"

namespace {

AnsiString NumberText(double value) {
    char text[40];
    // Fifteen significant digits write 0.1 as 0.1; seventeen would show its binary rounding.
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

}  // namespace

// The ini helpers (IniSetFileName, IniWriteString, ...) are the simulation
// settings' own, from the shared settings library.

void TPWSpiceOptions::SetOption(const AnsiString& name, const AnsiString& value) {
    for (auto& option : Options)
        if (SameText(option.first, name)) {
            option.second = value;
            return;
        }
    Options.emplace_back(name, value);
}

AnsiString TPWSpiceOptions::MethodText() const {
    // The stored number is one below the order: 1 gives "Gear 2", 5 gives "Gear 6".
    if (Method >= 1 && Method <= 5) return "Gear " + IntToStr(Method + 1);
    return "TRAPEZOIDAL";
}

void TPWSpiceOptions::WriteToIni() const {
    const AnsiString s = "Analog Options";
    IniWriteString(s, "METHOD", MethodText());
    IniWriteString(s, "DVCC", NumberText(DVCC));
    IniWriteString(s, "DVDD", NumberText(DVDD));
    IniWriteString(s, "SpiceRefNode", SpiceRefNode);
    for (const auto& option : Options) IniWriteString(s, option.first, option.second);
}
