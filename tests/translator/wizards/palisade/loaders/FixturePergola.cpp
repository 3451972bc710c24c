// A fixture Capture loader, built as "Pergola.dll": it answers the six
// Capture entries the way the real loader does, over small text files.
//
//   CAPTURE DESIGN  (a .DSN)          CAPTURE LIBRARY  (a .OLB)
//   PAGE <name>     a schematic page  PART <name>      a library part
//   MODEL <name>    a PSpice model    PSPICE           a part with a simulation template
//   BROKEN          the load fails here
//
// A first line "CAPTURE DESIGN <version>" (or LIBRARY) is a file of a header
// version the loader does not read: it is refused, and DescribeRefusal says why.
//
// An import writes the library "<name>_Library.SchLib" and one sheet
// "<page>.SchDoc" per page into the folder (each listing what it holds and
// the options it was given), adds them to the project, and logs into the
// section.
#include "FixtureLoader.h"

using namespace fixture_loader;

namespace {

struct TCaptureFile {
    bool loaded = false;  // false: the load stopped at a BROKEN line
    std::vector<std::string> pages, parts, models;
    bool simulation = false;
};

bool IsValid(const WideString& path, const char* extension, const char* header) {
    const std::string p = WideToAnsiString(path);
    if (!HasExtension(p, extension)) return false;
    const std::vector<std::string> lines = ReadLines(p);
    return !lines.empty() && lines[0] == header;
}

TCaptureFile Load(const std::string& path, IHandler_Status* status) {
    TCaptureFile file;
    const std::vector<std::string> lines = ReadLines(path);
    if (status) status->StartProgress(100);
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l == "BROKEN") {
            if (status) status->FinishProgress();
            return file;
        }
        if (!Field(l, "PAGE").empty()) file.pages.push_back(Field(l, "PAGE"));
        if (!Field(l, "PART").empty()) file.parts.push_back(Field(l, "PART"));
        if (!Field(l, "MODEL").empty()) file.models.push_back(Field(l, "MODEL"));
        if (l == "PSPICE") file.simulation = true;
        if (status) status->StepProgress(1);
    }
    if (status) status->FinishProgress();
    file.loaded = true;
    return file;
}

bool Analyze(const WideString& path, const char* extension, const char* header, IHandler_Status* status,
             IStringsWrapper* outputs, IStringsWrapper* models) {
    try {
        if (!IsValid(path, extension, header)) return false;
        const std::string p = WideToAnsiString(path);
        const TCaptureFile file = Load(p, status);
        if (!file.loaded) return true;
        int32_t index = 0;
        if (outputs) {
            outputs->Add(AnsiToWide(BaseName(p) + "_Library.SchLib"), index);
            for (const std::string& page : file.pages) outputs->Add(AnsiToWide(page + ".SchDoc"), index);
        }
        if (models)
            for (const std::string& m : file.models) models->Add(AnsiToWide(m), index);
        return true;
    } catch (...) {
        return false;
    }
}

// The options as one line, so that a test sees what reached the loader.
std::string OptionLine(IOrcadImporterOption* option) {
    if (!option) return "no options";
    int32_t spacing = 0, style = 0, folders = 0;
    uint8_t junctions = 0;
    bool resize = false;
    option->GetPinToPinSpacing(spacing);
    option->GetSCHTitleBlockStyle(style);
    option->GetImportJunctionType(junctions);
    option->GetResizeSheet(resize);
    option->GetPSpiceModelDirectoryCount(folders);
    return "PinToPinSpacing=" + std::to_string(spacing) + " SCHTitleBlockStyle=" + std::to_string(style) +
           " ImportJunctionType=" + std::to_string(junctions) + " ResizeSheet=" + std::to_string(resize) +
           " PSpiceModelDirectories=" + std::to_string(folders);
}

void Import(const WideString& path, const char* extension, const char* header, IOrcadImporterOption* option,
            IHandler_Status* status, ILogSection* log, const WideString& folder, IProject* project, bool& flag) {
    try {
        flag = false;
        if (!IsValid(path, extension, header)) return;
        const std::string p = WideToAnsiString(path);
        const TCaptureFile file = Load(p, status);
        if (!file.loaded) {
            if (log) log->AddText(cLogError, AnsiToWide("File format error in " + p));
            return;
        }
        const std::string options = OptionLine(option);
        const std::string libraryName = BaseName(p) + "_Library.SchLib";
        ComPtr<ILogSection> librarySection = SubSection(log, "Importing Library - " + libraryName);
        std::vector<std::string> library = {"SchLib", options};
        for (const std::string& part : file.parts) {
            library.push_back("part " + part);
            if (librarySection) librarySection->AddText(cLogEvent, AnsiToWide("Part " + part + " imported"));
        }
        if (!WriteDocument(Folder(folder) + libraryName, library, project) && log)
            log->AddText(cLogError, AnsiToWide("Cannot write " + libraryName));
        for (const std::string& page : file.pages) {
            if (!WriteDocument(Folder(folder) + page + ".SchDoc", {"SchDoc " + page, options}, project) && log)
                log->AddText(cLogError, AnsiToWide("Cannot write " + page + ".SchDoc"));
        }
        for (const std::string& m : file.models)
            if (log) log->AddText(cLogWarning, AnsiToWide("PSpice model " + m + " is needed"));
        if (log) log->AddNote(AnsiToWide(options));
        flag = file.simulation;
    } catch (...) {
        if (log) log->AddText(cLogError, u"The loader failed");
    }
}

}  // namespace

QUORIN_EXPORT bool IsValidDSN(const WideString& path) {
    try { return IsValid(path, ".DSN", "CAPTURE DESIGN"); } catch (...) { return false; }
}

QUORIN_EXPORT bool IsValidOLB(const WideString& path) {
    try { return IsValid(path, ".OLB", "CAPTURE LIBRARY"); } catch (...) { return false; }
}

QUORIN_EXPORT bool AnalyzeDSN(const WideString& path, IHandler_Status* status, IStringsWrapper* outputs,
                              IStringsWrapper* models) {
    return Analyze(path, ".DSN", "CAPTURE DESIGN", status, outputs, models);
}

QUORIN_EXPORT bool AnalyzeOLB(const WideString& path, IHandler_Status* status, IStringsWrapper* outputs,
                              IStringsWrapper* models) {
    return Analyze(path, ".OLB", "CAPTURE LIBRARY", status, outputs, models);
}

QUORIN_EXPORT void ImportDSN(const WideString& path, IOrcadImporterOption* option, IHandler_Status* status,
                             ILogSection* log, const WideString& folder, IProject* project, bool& flag) {
    Import(path, ".DSN", "CAPTURE DESIGN", option, status, log, folder, project, flag);
}

QUORIN_EXPORT void ImportOLB(const WideString& path, IOrcadImporterOption* option, IHandler_Status* status,
                             ILogSection* log, const WideString& folder, IProject* project, bool& flag) {
    Import(path, ".OLB", "CAPTURE LIBRARY", option, status, log, folder, project, flag);
}

QUORIN_EXPORT bool DescribeRefusal(const WideString& path, WideString& reason) {
    try {
        reason.clear();
        const std::string p = WideToAnsiString(path);
        const bool design = HasExtension(p, ".DSN");
        if (!design && !HasExtension(p, ".OLB")) return false;
        const std::vector<std::string> lines = ReadLines(p);
        const std::string header = design ? "CAPTURE DESIGN " : "CAPTURE LIBRARY ";
        if (lines.empty() || lines[0].rfind(header, 0) != 0) return false;
        reason = AnsiToWide(std::string("a Capture ") + (design ? "design" : "library") + ", but its header version " +
                            lines[0].substr(header.size()) +
                            " is not read: this importer reads Capture files of versions 1, 2, 0x10001 and 0x10002");
        return true;
    } catch (...) {
        return false;
    }
}
