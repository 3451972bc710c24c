#include "PergolaEntries.h"

#include <exception>

#include "DboDesign.h"
#include "RT_ImportHostServices.h"
#include "Rt_Param.h"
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
        if (!FStatus) return;
        OleCheck(FStatus->PushTexts());
        OleCheck(FStatus->StartProgress(total));
    }
    ~TStatusRun() {
        if (FStatus) FStatus->PopTexts();
    }
    void End() {
        if (FStatus) OleCheck(FStatus->FinishProgress());
    }

private:
    IHandler_Status* FStatus;
};

// The message of whatever the import raised.
AnsiString FailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const EDboFileIO& e) {
        return e.what();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown failure";
    }
}

void LogFailure(ILogSection* log, const AnsiString& text) noexcept {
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
        TDboDesign design(fileName, nullptr, 0, nullptr);
        design.Load(true);
        return design.IsValid();
    } catch (...) {
        return false;
    }
}

bool IsValidDatabaseFile(const AnsiString& fileName, const char* extension) {
    try {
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
        TStatusRun run(status, 100);
        if (design.Load(false)) AnalyzeDesignLibrary(design, documents, models);
        run.End();
    } catch (...) {
    }
    return valid;
}

void ImportLibraryFile(const AnsiString& fileName, IOrcadImporterOption* options, IHandler_Status* status,
                       ILogSection* log, const AnsiString& outputFolder, IProject* project, bool& modelsImported) {
    modelsImported = false;
    if (!IsValidDatabaseFile(fileName, ".OLB")) {
        LogFailure(log, fileName + " is not an OrCAD Capture library this importer reads");
        return;
    }
    AnsiString library;
    std::exception_ptr failure;
    try {
        TDboDesign design(fileName, log, 100, status);
        TStatusRun run(status, 250);
        if (design.Load(false)) {
            bool models = false;
            ImportDesignLibrary(design, options, status, library, models, true, project, outputFolder, log, 100);
            modelsImported = models;
            if (library.empty())
                AddLogText(log, cDboLogWarning, fileName + " holds no components or symbols; no library was written");
        } else {
            LogFailure(log, "The library " + fileName + " cannot be read: its cache is damaged");
        }
        run.End();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) LogFailure(log, "Importing " + fileName + " failed: " + FailureText(failure));
    // Whatever happened above, the saved library must not keep the
    // temporary placement parameters.
    if (library.empty()) return;
    try {
        CleanUpImportedLibrary(library);
    } catch (...) {
        if (!failure) LogFailure(log, "Cleaning up " + library + ": " + FailureText(std::current_exception()));
    }
}

bool OrCad71Validate(const char* parameters) {
    try {
        AnsiString fileName, fileType;
        GetParameterFromString(parameters, "FileName", fileName);
        GetParameterFromString(parameters, "FileType", fileType);
        if (fileName.empty() || fileType.empty() || !DatabaseFileExists(fileName)) return false;
        const AnsiString extension = ExtractFileExt(fileName);
        if (fileType == "DSN" && SameText(extension, ".DSN")) return ProbeDatabase(fileName);
        if (fileType == "LIB" && SameText(extension, ".OLB")) return ProbeDatabase(fileName);
        return false;
    } catch (...) {
        return false;
    }
}
