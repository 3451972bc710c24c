/*
 * Gathers the errors, warnings and events of a translation and turns them into a text report and a
 * closing status dialog. The Add methods raise a counter and store lines, each with a detail
 * number. Finish comes last: it has WriteReport assemble the text, filtered by the level of each
 * list, and saves it under FileName with the extension rpt. The counters are independent of the
 * levels, so the report can state more warnings than it lists.
 */
#include "ReportManager.h"

#include <cstdio>
#include <fstream>

#include "BarbicanClient.h"
#include "Dialogs.h"
#include "TranslationComplete.h"

namespace barbican {
namespace {

// A line is kept when its detail number does not exceed the level: level 2 keeps details 1 and 2
// and drops 3 and 4. Level 0 silences the list altogether.
void AddSection(std::vector<std::string>& out, const TReportManager::TLines& lines, uint8_t level) {
    for (const auto& [text, detail] : lines)
        if (level > 0 && detail <= level) out.push_back(text);
}

}  // namespace

// The counter rises for every kind, but only kinds 0 and 2 leave a line; the second argument is
// ignored.
void TReportManager::AddLoadError(int kind, int32_t) {
    ++LoadErrorCount;
    if (kind == 0) LoadErrors.push_back({"ERROR: A General IO Error has occured with the file", 1});
    if (kind == 2)
        LoadErrors.push_back({"Unsupported file version. Please try to import YZAN files in ASCII format!", 1});
}

void TReportManager::AddLoadWarning(int kind, const std::string& text) {
    ++LoadWarningCount;
    switch (kind) {
        case 0:
            // Without a token text the warning is counted but nothing is listed. With one, a
            // single warning stores two lines, and the hint about brackets needs level 4 while the
            // message itself needs only 3.
            if (!text.empty()) {
                LoadWarnings.push_back({"WARNING: Unhandled Token found " + text, 3});
                LoadWarnings.push_back({"         This could be caused by missing/extra brackets \"{}\"", 4});
            }
            break;
        case 1: LoadWarnings.push_back({"WARNING: Polygon Voids are not imported", 1}); break;
        case 3:
            LoadWarnings.push_back({"WARNING: Number of Layer Strings does not Physical ID Map", 1});
            LoadWarnings.push_back({"         Possible cause is an Invalid YZAN file", 2});
            break;
        case 4: LoadWarnings.push_back({text, 2}); break;
        default: break;
    }
}

void TReportManager::AddImportWarning(int kind, const std::string& text) {
    ++ImportWarningCount;
    switch (kind) {
        case 0:
            ImportWarnings.push_back({"WARNING: Mismatch on number of nets and number of pin on component " + text, 1});
            break;
        case 1:
            ImportWarnings.push_back(
                {"WARNING: No Component Primitives Translated for component " + text + ". Component Removed", 1});
            break;
        // This is the kind used by TOrvelObject::Warn: the caller's text is listed unchanged, from
        // level 2 upwards.
        case 3: ImportWarnings.push_back({text, 2}); break;
        default: break;
    }
}

std::vector<std::string> TReportManager::WriteReport() const {
    std::tm now{};
    // A preset time replaces the clock, which makes the date and time lines reproducible.
    if (FixedTime) {
        now = *FixedTime;
    } else {
        std::time_t t = std::time(nullptr);
        localtime_r(&t, &now);
    }
    std::vector<std::string> out;
    out.push_back("Tolvar Design System: YZAN 2000/2001 ASCII To Tolvar Q4 LT Translator Report");
    out.push_back("PCB File : " + ClientAPI_ExtractFileNameFromPath(FileName));
    out.push_back("Date     : " + DateText(now));
    out.push_back("Time     : " + TimeText(now));
    out.push_back("");
    out.push_back("");
    out.push_back("Load Errors : " + std::to_string(LoadErrorCount));
    AddSection(out, LoadErrors, LoadErrorLevel);
    out.push_back("");
    out.push_back("Import Errors : " + std::to_string(ImportErrorCount));
    AddSection(out, ImportErrors, ImportErrorLevel);
    out.push_back("");
    out.push_back("Load Warnings : " + std::to_string(LoadWarningCount));
    AddSection(out, LoadWarnings, LoadWarningLevel);
    out.push_back("");
    out.push_back("Import Warnings : " + std::to_string(ImportWarningCount));
    AddSection(out, ImportWarnings, ImportWarningLevel);
    out.push_back("");
    // Events have no counter, so their heading depends on the level alone and appears even above
    // an empty list.
    if (LoadEventLevel > 0) out.push_back("Load Event List :");
    AddSection(out, LoadEvents, LoadEventLevel);
    out.push_back("");
    if (ImportEventLevel > 0) out.push_back("Import Event List :");
    AddSection(out, ImportEvents, ImportEventLevel);
    return out;
}

bool TReportManager::Finish(std::string* error) {
    // With all six levels at 0 reporting is off: no file is written, no dialog appears even if
    // errors were counted, and the result is success.
    if (!LoadErrorLevel && !LoadWarningLevel && !LoadEventLevel && !ImportErrorLevel && !ImportWarningLevel &&
        !ImportEventLevel)
        return true;
    const std::string reportName = ClientAPI_ForceFileNameExtension(FileName, "rpt");
    bool written = false;
    if (!reportName.empty()) {
        // Binary mode keeps the CR LF written below exactly as it is on every platform.
        std::ofstream out(reportName, std::ios::binary | std::ios::trunc);
        for (const std::string& line : WriteReport()) out << line << "\r\n";
        // Flushing before the stream is tested brings out write errors that would otherwise stay
        // hidden in the buffer until the file closes.
        out.flush();
        written = static_cast<bool>(out);
    }
    if (!written && error) *error = "The report \"" + reportName + "\" could not be written";
    if (LoadErrorCount > 0 || LoadWarningCount > 0 || ImportErrorCount > 0 || ImportWarningCount > 0) {
        // Errors outrank warnings: one error among many warnings still gives the error text.
        const char* status = LoadErrorCount > 0 || ImportErrorCount > 0 ? "Errors occured during translation"
                                                                         : "Translation Complete, Warnings Found";
        // Close with "View Report" ticked opens the report; Escape closes
        // without it.
        if (ShowTranslationStatus(status) && written) ClientAPI_RunReportEditorWithFile(reportName);
    }
    return written;
}

std::string DateText(const std::tm& t) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // A month outside 0 to 11 falls back to January, so the table is never read out of bounds.
    const int month = t.tm_mon >= 0 && t.tm_mon < 12 ? t.tm_mon : 0;
    // The longest usual form, such as 15-Mar-2004, has 11 characters; 5-Mar-2004 gets one trailing
    // blank.
    return PadRight(std::to_string(t.tm_mday) + "-" + kMonths[month] + "-" + std::to_string(t.tm_year + 1900), 11);
}

std::string TimeText(const std::tm& t) {
    char buffer[16];
    // The remainders hold each field to two digits, so the text fits the buffer whatever the
    // structure contains.
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.tm_hour % 100, t.tm_min % 100, t.tm_sec % 100);
    return PadRight(buffer, 8);
}

std::string PadRight(const std::string& text, size_t width) {
    // Longer text is returned whole, not cut. The size test also keeps the unsigned subtraction
    // from wrapping around.
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// Compares without regard to case for A to Z only; all other bytes must match exactly. The length
// check comes first so that b can be indexed with the positions of a.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace barbican
