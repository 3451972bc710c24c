#include "PW_SimSettings.h"

#include <cstdio>

#include "IniFiles.h"
#include "SysUtils.h"

namespace {

AnsiString gCurrentFile;

template <class F>
bool WithCurrentFile(F f) {
    if (gCurrentFile.empty()) return false;
    try {
        TIniFile ini(gCurrentFile);
        f(ini);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

AnsiString NumberText(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

}  // namespace

void IniSetFileName(const AnsiString& fileName) { gCurrentFile = fileName; }

AnsiString IniGetFileName() { return gCurrentFile; }

bool IniWriteString(const AnsiString& section, const AnsiString& key, const AnsiString& value) {
    return WithCurrentFile([&](TIniFile& ini) { ini.WriteString(section, key, value); });
}

bool IniWriteInteger(const AnsiString& section, const AnsiString& key, int32_t value) {
    return IniWriteString(section, key, IntToStr(value));
}

bool IniWriteBool(const AnsiString& section, const AnsiString& key, bool value) {
    return IniWriteString(section, key, value ? "True" : "False");
}

AnsiString IniReadString(const AnsiString& section, const AnsiString& key, const AnsiString& def) {
    AnsiString value = def;
    WithCurrentFile([&](TIniFile& ini) { value = ini.ReadString(section, key, def); });
    return value;
}

bool IniDeleteKey(const AnsiString& section, const AnsiString& key) {
    return WithCurrentFile([&](TIniFile& ini) { ini.DeleteKey(section, key); });
}

void TPWSpiceOptions::SetOption(const AnsiString& name, const AnsiString& value) {
    for (auto& option : Options)
        if (SameText(option.first, name)) {
            option.second = value;
            return;
        }
    Options.emplace_back(name, value);
}

AnsiString TPWSpiceOptions::MethodText() const {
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
