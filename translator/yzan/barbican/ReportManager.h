// The translation report of one import: load errors and warnings found while
// the file is read, import warnings found while the board is built; written
// as "<file>.rpt" beside the file, with a completion box when there were
// errors or warnings.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace barbican {

class TReportManager {
public:
    using TLines = std::vector<std::pair<std::string, uint8_t>>;  // line and its detail level

    void SetFileName(const std::string& name) { FileName = name.substr(0, 255); }
    void SetLoadErrorLevel(uint8_t v) { LoadErrorLevel = v; }
    void SetLoadWarningLevel(uint8_t v) { LoadWarningLevel = v; }
    void SetLoadEventLevel(uint8_t v) { LoadEventLevel = v; }
    void SetImportErrorLevel(uint8_t v) { ImportErrorLevel = v; }
    void SetImportWarningLevel(uint8_t v) { ImportWarningLevel = v; }
    void SetImportEventLevel(uint8_t v) { ImportEventLevel = v; }

    void AddLoadError(int kind, int32_t value = 0);
    void AddLoadWarning(int kind, const std::string& text);
    // Kinds 0 and 1 name a host component (issue of the design objects);
    // kind 3 carries its text.
    void AddImportWarning(int kind, const std::string& text);

    std::vector<std::string> WriteReport() const;
    // Writes the report file and shows the completion box. False, with the
    // reason in error, when the file could not be written.
    bool Finish(std::string* error = nullptr);

    uint8_t LoadErrorLevel = 2, LoadWarningLevel = 2, LoadEventLevel = 0;
    uint8_t ImportErrorLevel = 2, ImportWarningLevel = 2, ImportEventLevel = 0;
    std::string FileName;
    TLines LoadEvents, LoadErrors, LoadWarnings, ImportEvents, ImportErrors, ImportWarnings;
    int32_t LoadErrorCount = 0, LoadWarningCount = 0, ImportErrorCount = 0, ImportWarningCount = 0;
    // The moment the header shows; empty: now.
    const std::tm* FixedTime = nullptr;
};

std::string DateText(const std::tm& t);
std::string TimeText(const std::tm& t);
std::string PadRight(const std::string& text, size_t width);
bool SameText(const std::string& a, const std::string& b);

}  // namespace barbican
