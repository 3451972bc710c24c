/*
 * Probes, analyses and imports Capture files behind the exported entries. Each path first checks
 * the extension and probes the file with a throwaway TDboDesign, then opens it again for the real
 * load. Analysis swallows later failures and still answers whether the file was valid; import
 * turns them into log lines. In an import the library comes first, because the sheets are given
 * its name, and the library clean-up runs last, after the database and the status run have been
 * released.
 */
#include "PergolaEntries.h"

#include <cstdio>
#include <exception>

#include "DboDesign.h"
#include "RT_ClientServerInterface.h"
#include "RT_ImportHostServices.h"
#include "Rt_Schematic.h"
#include "Rt_Param.h"
#include "SCHDesignImport.h"
#include "SCHLibraryImport.h"
#include "SchUtil.h"
#include "SysUtils.h"

namespace {

bool DatabaseFileExists(const AnsiString& fileName) { return !fileName.empty() && Host_VFSFileExists(fileName); }

// The status run of a driver: saved and started on entry, ended and
// restored on a normal exit; on failure only restored, as the drivers give.
class TStatusRun {
public:
    TStatusRun(IHandler_Status* status, int total) : FStatus(status) {
        // A null status is allowed and makes the whole run do nothing.
        if (!FStatus) return;
        OleCheck(FStatus->PushTexts());
        OleCheck(FStatus->StartProgress(total));
    }
    ~TStatusRun() {
        // The result is not checked: this can run while an exception unwinds, and a second one
        // raised here would end the process.
        if (FStatus) FStatus->PopTexts();
    }
    void End() {
        // Must be called explicitly on the normal path. An exception skips it, and then only the
        // destructor's PopTexts takes place.
        if (FStatus) OleCheck(FStatus->FinishProgress());
    }

private:
    IHandler_Status* FStatus;
};

// The message of whatever the import raised.
AnsiString FailureText(const std::exception_ptr& failure) {
    try {
        // Rethrowing is the way to reach the type of a stored exception. The pointer must not be
        // null, so callers pass one only after a catch.
        std::rethrow_exception(failure);
    } catch (const EDboFileIO& e) {
        return e.what();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown failure";
    }
}

// The host's switch that marks parameters an import set as changed by hand.
void ClearMarkManualParameters() {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    // Without a server or preferences there is nothing to switch and no error; a refused change
    // raises through OleCheck and is logged by the caller.
    if (!server) return;
    ComPtr<ISch_Preferences> preferences =
        ComFetch<ISch_Preferences>([&](ISch_Preferences*& p) { return server->GetState_SchPreferences(p); });
    if (preferences) OleCheck(preferences->SetState_MarkManualParameters(false));
}

void LogFailure(ILogSection* log, const AnsiString& text) noexcept {
    // This runs while another failure is being handled, so an error in the log itself is dropped;
    // leaving a noexcept function by exception would terminate the host.
    try {
        AddLogText(log, cDboLogError, text);
    } catch (...) {
    }
}

}  // namespace

bool ProbeDatabase(const AnsiString& fileName) {
    try {
        // The whole path is probed: a shortened one would name another file.
        if (!DatabaseFileExists(fileName)) return false;
        // Opened without log or status, so probing a file shows the user nothing. Load's own
        // result is not used; IsValid decides.
        TDboDesign design(fileName, nullptr, 0, nullptr);
        design.Load(true);
        return design.IsValid();
    } catch (...) {
        return false;
    }
}

AnsiString DatabaseRefusalReason(const AnsiString& fileName) {
    try {
        const AnsiString extension = ExtractFileExt(fileName);
        if ((!SameText(extension, ".OLB") && !SameText(extension, ".DSN")) || !DatabaseFileExists(fileName))
            return AnsiString();
        TDboDesign design(fileName, nullptr, 0, nullptr);
        try {
            design.Load(true);
        } catch (...) {
            // Only the header counts here: a read that stops after it still
            // tells its version.
        }
        const TDboLib& header = *design.GetLib();
        const int32_t version = header.GetVersion();
        // Files that are neither design nor library, and those with a supported version, get no
        // reason, so an empty text does not mean that the file is valid.
        if (!(header.IsDesign() || header.IsLibrary()) || IsSupportedVersion(version)) return AnsiString();
        char number[16];
        // Versions 0 to 9 print as decimal, the rest as hexadecimal: 3 gives 3, 65539 gives
        // 0x10003 and -1 gives 0xFFFFFFFF, which fits the buffer.
        std::snprintf(number, sizeof number, version >= 0 && version < 10 ? "%u" : "0x%X",
                      static_cast<unsigned>(version));
        return AnsiString(header.IsLibrary() ? "a Capture library" : "a Capture design") + ", but its header version " + number +
               " is not read: this importer reads Capture files of versions 1, 2, 0x10001 and 0x10002";
    } catch (...) {
        return AnsiString();
    }
}

bool IsValidDatabaseFile(const AnsiString& fileName, const char* extension) {
    try {
        // The extension is compared first, ignoring case, so a file of another kind is turned away
        // without being opened.
        if (!SameText(ExtractFileExt(fileName), extension)) return false;
        return ProbeDatabase(fileName);
    } catch (...) {
        return false;
    }
}

bool AnalyzeLibraryFile(const AnsiString& fileName, IHandler_Status* status, IStringsWrapper* documents,
                        IStringsWrapper* models) {
    const bool valid = IsValidDatabaseFile(fileName, ".OLB");
    if (!valid) return false;
    try {
        TDboDesign design(fileName, nullptr, 100, status);
        // Declared after design, so it is destroyed first and the status texts are restored while
        // the database still exists. The import relies on the same order.
        TStatusRun run(status, 100);
        if (design.Load(false)) AnalyzeDesignLibrary(design, documents, models);
        run.End();
    } catch (...) {
    }
    return valid;
}

namespace {

// The shared import driver of both kinds: load, library, pages, then the
// library clean-up whatever happened. Every failure is one error line.
void ImportDatabaseFile(const AnsiString& fileName, bool design, IOrcadImporterOption* options,
                        IHandler_Status* status, ILogSection* log, const AnsiString& outputFolder, IProject* project,
                        bool& modelsImported) {
    // Set before anything can fail, so the caller gets a defined answer on the early return too.
    modelsImported = false;
    const char* extension = design ? ".DSN" : ".OLB";
    if (!IsValidDatabaseFile(fileName, extension)) {
        LogFailure(log, fileName + (design ? " is not an OrCAD Capture design this importer reads"
                                           : " is not an OrCAD Capture library this importer reads"));
        return;
    }
    // These live outside the try block because the error text and the clean-up need them after an
    // exception.
    AnsiString library, failedPage;
    std::exception_ptr failure;
    try {
        TDboDesign database(fileName, log, 100, status);
        TStatusRun run(status, design ? 300 : 250);
        if (database.Load(false)) {
            // A design reports only the models found through its sheets; the flag from its library
            // step is dropped. A library reports that flag itself.
            bool libraryModels = false, sheetModels = false;
            ImportDesignLibrary(database, options, status, library, libraryModels, !design, project, outputFolder,
                                log, 100);
            if (design) {
                ImportDesignSheets(database, library, options, sheetModels, project, outputFolder, log, 100, status,
                                   &failedPage);
                modelsImported = sheetModels;
            } else {
                modelsImported = libraryModels;
                if (library.empty())
                    AddLogText(log, cDboLogWarning, fileName + " holds no components or symbols; no library was written");
            }
        } else {
            // A load that answers false raises nothing, so it needs its own error line, and the
            // status run still ends normally.
            LogFailure(log, (design ? "The design " : "The library ") + fileName + " cannot be read: its cache is damaged");
        }
        run.End();
    } catch (...) {
        // Kept rather than handled here, so that logging and clean-up below are shared by the
        // failed and the successful path.
        failure = std::current_exception();
    }
    if (failure) {
        AnsiString text = "Importing " + fileName + " failed";
        if (!failedPage.empty()) text += " in page " + failedPage + " (it and the pages after it are not imported)";
        LogFailure(log, text + ": " + FailureText(failure));
    }
    // Whatever happened above, the saved library must not keep the
    // temporary placement parameters.
    if (!library.empty()) {
        try {
            CleanUpImportedLibrary(library);
        } catch (...) {
            // After a failed import the error line is already written, so a clean-up failure is
            // logged only when the import itself went through.
            if (!failure) LogFailure(log, "Cleaning up " + library + ": " + FailureText(std::current_exception()));
        }
    }
    // The host preference is touched only after a design import that raised nothing; a library
    // import leaves it alone.
    if (!design || failure) return;
    try {
        if (TDboImportOptions(options).UnmarkManualParameters()) ClearMarkManualParameters();
    } catch (...) {
        LogFailure(log, "Clearing the manual-parameter marks: " + FailureText(std::current_exception()));
    }
}

}  // namespace

void ImportLibraryFile(const AnsiString& fileName, IOrcadImporterOption* options, IHandler_Status* status,
                       ILogSection* log, const AnsiString& outputFolder, IProject* project, bool& modelsImported) {
    ImportDatabaseFile(fileName, false, options, status, log, outputFolder, project, modelsImported);
}

void ImportDesignFile(const AnsiString& fileName, IOrcadImporterOption* options, IHandler_Status* status,
                      ILogSection* log, const AnsiString& outputFolder, IProject* project, bool& modelsImported) {
    ImportDatabaseFile(fileName, true, options, status, log, outputFolder, project, modelsImported);
}

bool AnalyzeDesignFile(const AnsiString& fileName, IHandler_Status* status, IStringsWrapper* documents,
                       IStringsWrapper* messages) {
    const bool valid = IsValidDatabaseFile(fileName, ".DSN");
    if (!valid) return false;
    try {
        TDboDesign design(fileName, nullptr, 100, status);
        TStatusRun run(status, 100);
        if (design.Load(false)) {
            // No model list is passed here: for a design the messages come from the sheets, in the
            // next call.
            AnalyzeDesignLibrary(design, documents, nullptr);
            AnalyzeDesignSheets(design, documents, messages);
        }
        run.End();
    } catch (...) {
    }
    return valid;
}

bool OrCad71Validate(const char* parameters) {
    try {
        AnsiString fileName, fileType;
        GetParameterFromString(parameters, "FileName", fileName);
        GetParameterFromString(parameters, "FileType", fileType);
        if (fileName.empty() || fileType.empty() || !DatabaseFileExists(fileName)) return false;
        const AnsiString extension = ExtractFileExt(fileName);
        // The file type is matched exactly, the extension ignoring case. FileType=LIB goes with
        // part.olb, while FileType=OLB or a DSN type with an .OLB file is refused.
        if (fileType == "DSN" && SameText(extension, ".DSN")) return ProbeDatabase(fileName);
        if (fileType == "LIB" && SameText(extension, ".OLB")) return ProbeDatabase(fileName);
        return false;
    } catch (...) {
        return false;
    }
}
