#include "RT_Importer_YZAN.h"

#include <filesystem>

#include "SysUtils.h"
#include "WinFiles.h"

const char* const NamePartNames[4] = {"None", "{Component Name}", "{Pattern Name}", "{Pattern Graphics}"};
const char* const OutputLibraryTypeNames[3] = {"Integrated Library", "DBLib (Access Backend)", "DBLib (CSV Backend)"};
const char* const LayerTypeNames[4] = {"Signal", "Plane", "Non-Signal", ""};

uint8_t OutputLibraryTypeIndex(const AnsiString& text) {
    for (uint8_t i = 0; i < 3; ++i)
        if (SameText(text, OutputLibraryTypeNames[i])) return i;
    return 0;
}

AnsiString MakeAsciiFileName(const AnsiString& fileName) {
    AnsiString base = std::filesystem::path(fileName).filename().string();
    const size_t dot = base.rfind('.');
    if (dot != AnsiString::npos) base.erase(dot);
    AnsiString temp = GetTempPath();
    if (temp.empty() || temp.back() != '/') temp += '/';
    for (int n = 0;; ++n) {
        AnsiString name = temp + base + ".ascii" + IntToStr(n);
        std::error_code ec;
        if (!std::filesystem::exists(name, ec)) return name;
    }
}
