// Pergola.dll, the Capture database loader that Palisade binds by name from
// the host's System folder, and the host's loader convention's validator.
// Loading the library starts the runtime and the font table; unloading
// frees them.
#include <optional>

#include "DboObjects.h"
#include "FontTableManager.h"
#include "PergolaEntries.h"
#include "SCHExportDrivers.h"
#include "PSpiceModelImport.h"
#include "Images.h"
#include "RT_Startup.h"
#include "Rt_Schematic.h"
#include "WinGdi.h"
#include "WinUser.h"

namespace {

// Asks the host's font manager for the id of a face, size and rotation. An empty answer means the
// server, its font manager or the font request failed, which keeps failure apart from every id
// value, 0 included.
std::optional<int32_t> HostSchFont(const char* face, int size, int rotation) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return std::nullopt;
    ComPtr<ISch_FontManager> fonts;
    if (server->GetState_SchFontManager(*fonts.put()) != S_OK || !fonts) return std::nullopt;
    int32_t id = 0;
    if (fonts->GetFontID(size, rotation, false, false, false, false, AnsiToWide(face), id) != S_OK) return std::nullopt;
    return id;
}

// Reads the vertical resolution of the screen, since a null window gives the screen's device
// context. Without a context, or with a result of zero or less, 96 is used, so the answer is
// always positive and can be divided by.
int HostLogPixelsY() {
    HDC dc = GetDC(nullptr);
    const int pixels = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    return pixels > 0 ? pixels : 96;
}

// The two host callbacks are only registered here. HostSchFont fetches the server anew on each
// call, so this step asks nothing of the schematic server while the library loads.
void StartPergola() {
    CreateImageListForm();
    InitFontTableManager();
    SetDefaultSchFontProc(HostSchFont);
    SetLogPixelsYProc(HostLogPixelsY);
}

// Undoes StartPergola in reverse order. The callbacks are cleared before the font table goes, and
// they point into this library's code, so they must not stay registered after it is unloaded.
void StopPergola() {
    ResetPSpiceModelFiles();
    SetLogPixelsYProc(nullptr);
    SetDefaultSchFontProc(nullptr);
    FinalizeFontTableManager();
    FreeImageListForm();
}

AnsiString Path(const WideString& path) { return WideToAnsiString(path); }

}  // namespace

QUORIN_LIBRARY_STARTUP(StartPergola, StopPergola)

QUORIN_EXPORT bool IsValidDSN(const WideString& fileName) {
    // No exception may cross the library boundary into the host, so a failure, even in converting
    // the path, counts as not valid.
    try { return IsValidDatabaseFile(Path(fileName), ".DSN"); } catch (...) { return false; }
}

QUORIN_EXPORT bool IsValidOLB(const WideString& fileName) {
    try { return IsValidDatabaseFile(Path(fileName), ".OLB"); } catch (...) { return false; }
}

QUORIN_EXPORT bool DescribeRefusal(const WideString& fileName, WideString& reason) {
    try {
        reason = AnsiToWide(DatabaseRefusalReason(Path(fileName)));
        // True means there is a reason to show; a file that is not refused for its version gives
        // false and an empty text.
        return !reason.empty();
    } catch (...) {
        return false;
    }
}

QUORIN_EXPORT bool AnalyzeOLB(const WideString& fileName, IHandler_Status* status, IStringsWrapper* documents,
                              IStringsWrapper* messages) {
    try { return AnalyzeLibraryFile(Path(fileName), status, documents, messages); } catch (...) { return false; }
}

QUORIN_EXPORT void ImportOLB(const WideString& fileName, IOrcadImporterOption* options, IHandler_Status* status,
                             ILogSection* log, const WideString& outputFolder, IProject* project,
                             bool& modelsImported) {
    try {
        // The driver reports its own failures in log. The catch here only stops what is raised
        // outside it, such as by the path conversions.
        ImportLibraryFile(Path(fileName), options, status, log, Path(outputFolder), project, modelsImported);
    } catch (...) {
    }
}

QUORIN_EXPORT bool AnalyzeDSN(const WideString& fileName, IHandler_Status* status, IStringsWrapper* documents,
                              IStringsWrapper* messages) {
    try { return AnalyzeDesignFile(Path(fileName), status, documents, messages); } catch (...) { return false; }
}

QUORIN_EXPORT void ImportDSN(const WideString& fileName, IOrcadImporterOption* options, IHandler_Status* status,
                             ILogSection* log, const WideString& outputFolder, IProject* project,
                             bool& modelsImported) {
    try {
        ImportDesignFile(Path(fileName), options, status, log, Path(outputFolder), project, modelsImported);
    } catch (...) {
    }
}

// Needs no try of its own, because OrCad71Validate turns every exception into false.
QUORIN_EXPORT bool OrCad71Validator(const char* parameters) { return OrCad71Validate(parameters); }

// The saver convention: 0 when the file was written, 1 on any failure (the
// reason goes to the host's error information).
QUORIN_EXPORT int32_t OrCad71Saver(const char* parameters) {
    try {
        AnsiString reason;
        // The saver's answer is passed on unchanged; an exception becomes 1, the convention's
        // failure value.
        return OrCad71Save(parameters, reason);
    } catch (...) {
        return 1;
    }
}
