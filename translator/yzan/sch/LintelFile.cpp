/*
 * Tells Y-ZAN design and library files apart and drives their load and build into a project. A
 * file object's Import goes through ImportIntoProject with the project and folder its caller made,
 * while ImportDesignFile and ImportLibraryFile check the file, run the options dialog and let
 * RunRoad make the project before ImportAsciiFile. Both ways meet in LoadAndBuild on a
 * TOrvelAsciiFile root. They share the Loader() state, the list of created files and the pending
 * log notes, which are reset at the start of a run, so one import has to end before the next
 * begins.
 */
#include "LintelFile.h"
#include "YZANAdapters.h"

#include <fstream>

#include "LintelAsciiFile.h"
#include "LintelDesign.h"
#include "LintelKeywords.h"
#include "LintelLibrary.h"
#include "LintelObjects.h"
#include "LintelSchUtil.h"
#include "LogReport.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_CommandLauncher.h"
#include "RT_Workspace.h"
#include "Rt_Param.h"
#include "SysUtils.h"
#include "WinFiles.h"
#include "YZANParser.h"
#include "YZANPreferences.h"

namespace lintel {

namespace {

// A plain counter without a lock: it is exact only while parsers come and go on one thread.
int32_t liveParsers = 0;

// The loader's parsers are counted while they exist.
class TLoaderParser : public TYZANParser {
public:
    // When the base constructor raises, this body does not run and neither does the destructor, so
    // the count stays balanced.
    explicit TLoaderParser(const AnsiString& fileName) : TYZANParser(fileName) { ++liveParsers; }
    ~TLoaderParser() override { --liveParsers; }
};

// A parser with the loader's keywords on a file; nil when the file cannot
// be read (a message is logged when a section is open).
std::unique_ptr<TYZANParser> OpenParser(const AnsiString& fileName) {
    // Held by a unique_ptr from the start, so a raise while the keywords are registered frees the
    // parser and takes it off the count. The keywords go in before the parser is handed out
    // because the object loaders choose their branch by token.
    std::unique_ptr<TYZANParser> parser = std::make_unique<TLoaderParser>(fileName);
    RegisterKeywords(*parser);
    return parser;
}

// Goes from server to preference to importer options and answers nil at the first step that yields
// nothing, so callers may pass a nil server.
ComPtr<IYZANImporter_ImporterOption> PreferenceOptions(IYZANImporter_ServerInterface* server) {
    if (!server) return nullptr;
    ComPtr<IYZANImporter_Preference> preference =
        ComFetch<IYZANImporter_Preference>([&](IYZANImporter_Preference*& p) { return server->GetPreference(p); });
    if (!preference) return nullptr;
    return ComFetch<IYZANImporter_ImporterOption>(
        [&](IYZANImporter_ImporterOption*& o) { return preference->GetImporterOption(o); });
}

ComPtr<IYZANImporter_ImporterOption> OptionsOf(TOption_Importer& options) {
    ComPtr<IYZANImporter_ImporterOption> intf;
    YZANObjectManager().GetInterface(&options, intf);
    return intf;
}

// The list is cleared even when there is no section, so without a log the notes are dropped.
// Clearing also lets this be called several times in one import with each note written once.
void WritePendingNotes(IYZANImporter_LogSection* section) {
    for (const AnsiString& note : PendingLogNotes())
        if (section) section->AddText(cLogWarning, AnsiToWide(note));
    PendingLogNotes().clear();
}

// Loads (and, with build set, builds) a file into a root object; the error
// of a failed step is logged and its text answered (empty on success).
AnsiString LoadAndBuild(TOrvelAsciiFile& root, bool build) {
    // A failed load returns before the build, so a partly read tree is not built.
    try {
        root.Load();
    } catch (const std::exception& e) {
        LogMessage(cLogError, AnsiString("The file could not be read: ") + e.what());
        if (root.LogSection) root.LogSection->AddText(cLogError, AnsiToWide(AnsiString("The file could not be read: ") + e.what()));
        return e.what();
    }
    // Analyze stops here: it needs the document names, not the objects in a project.
    if (!build) return AnsiString();
    try {
        root.Build();
    } catch (const std::exception& e) {
        // The log gets the text with its prefix, the caller the bare reason, to which it adds
        // wording of its own, as Import does with "The import of ... failed: ".
        const AnsiString text = AnsiString("The import stopped: ") + e.what();
        if (root.LogSection) root.LogSection->AddText(cLogError, AnsiToWide(text));
        return e.what();
    }
    return AnsiString();
}

}  // namespace

int32_t LiveParsers() { return liveParsers; }

// ---------------------------------------------------------------------------
// File checks

bool HasOrvelHeaderLine(const AnsiString& fileName) {
    if (!FileExists(fileName)) return false;
    // Binary mode keeps a carriage return visible to the loop below, which ends the line at either
    // line-break character.
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return false;
    std::string line;
    // At most 255 characters are read, so a binary file without a line break is not pulled in
    // whole. An empty file, or one that starts with a line break, leaves the line empty and fails
    // the test.
    char c = 0;
    while (line.size() < 255 && in.get(c) && c != '\r' && c != '\n') line += c;
    // The mark may stand anywhere in the first line and in any case, since the line is upper-cased
    // before the search.
    return UpperCase(line).find("ORVEL_ASCII") != std::string::npos;
}

namespace {
// The root's file test on a parser of the file; false when it cannot be read.
bool PassesFileTest(const AnsiString& fileName, bool design) {
    try {
        std::unique_ptr<TYZANParser> parser = OpenParser(fileName);
        // The root works on the parser's raw pointer and is declared after it, so it is destroyed
        // first. Keep this order wherever the two are made together.
        TOrvelAsciiFile root(parser.get(), design, fileName);
        return design ? root.IsDesignFile() : root.IsLibraryFile();
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace

bool IsYZANDesignFile(const AnsiString& fileName) {
    // A design must carry the .SCH extension, in any case; the library check below accepts any
    // extension. The cheap tests come first, so a parser is opened only for a file whose header
    // line fits.
    if (!SameText(ExtractFileExt(fileName), ".SCH") || !FileExists(fileName)) return false;
    return HasOrvelHeaderLine(fileName) && PassesFileTest(fileName, true);
}

bool IsYZANLibraryFile(const AnsiString& fileName) {
    return FileExists(fileName) && HasOrvelHeaderLine(fileName) && PassesFileTest(fileName, false);
}

// ---------------------------------------------------------------------------
// File objects

TYZANAsciiFile::TYZANAsciiFile(const AnsiString& fileName, uint8_t docKind) : FileName(fileName), DocKind(docKind) {
    // Each slot gets an object here, because AssignTo reads through all three without a nil test.
    for (auto& example : Examples) example = std::make_unique<TPCBExample>();
}

TYZANAsciiFile::~TYZANAsciiFile() {
    // Only a translated file is deleted. For ASCII input AsciiFileName is the user's own file and
    // OwnsAsciiFile stays false.
    if (OwnsAsciiFile && !AsciiFileName.empty() && FileExists(AsciiFileName)) DeleteFile(AsciiFileName);
}

AnsiString TYZANAsciiFile::GetItem(int32_t index) const {
    return index >= 0 && index < ItemCount() ? Items[size_t(index)] : AnsiString();
}

void TYZANAsciiFile::Analyze(IHandler_Status* status) {
    // A prepared object returns at once, so a binary file is translated once however often this is
    // called.
    if (Prepared) return;
    if (Format != eYZANBinary) {
        AsciiFileName = FileName;
        Prepared = true;
        return;
    }
    const AnsiString ascii = MakeAsciiFileName(FileName);
    AsciiFileName = ascii;
    if (status) {
        status->PushTexts();
        status->SetText1(u"Translating to ASCII format");
    }
    // Without a server, or when the converter reports no success, this stays false; the object is
    // then unprepared and a later call tries again.
    bool done = false;
    if (ComPtr<IYZANImporter_ServerInterface> server = GetYZANImporterServer())
        server->TranslateBinToAscii(FileName.c_str(), ascii.c_str(), done);
    if (status) status->PopTexts();
    // Ownership follows from the file being there, not from success, so a partial file left by a
    // failed translation is deleted too.
    OwnsAsciiFile = FileExists(ascii);
    Prepared = done;
}

void TYZANAsciiFile::Import(IHandler_Status*, IYZANImporter_LogSection*, const AnsiString&, IProject*) {}

void TYZANAsciiFile::AssignTo(TYZANAsciiFile& destination) const {
    // Objects of different classes are left as they are, with no error: the destination keeps its
    // own values.
    if (destination.ClassType() != ClassType()) return;
    destination.FileName = FileName;
    destination.Format = Format;
    destination.Items = Items;
    // A translated file has one owner. The copy of an object that owns one starts unprepared and
    // without a path, and makes its own translation on Analyze; otherwise both destructors would
    // go for the same file. A plain ASCII path can be shared, so there the prepared state is
    // copied.
    destination.Prepared = Prepared && !OwnsAsciiFile;
    destination.AsciiFileName = OwnsAsciiFile ? AnsiString() : AsciiFileName;
    ImporterOptions.AssignTo(destination.ImporterOptions);
    // The examples are held by unique_ptr, so the copy gets new objects with the same three texts.
    for (int i = 0; i < 3; ++i)
        destination.Examples[i] = std::make_unique<TPCBExample>(Examples[i]->ComponentName, Examples[i]->PatternName,
                                                                Examples[i]->PatternGraphics);
}

std::unique_ptr<TYZANAsciiFile> TYZANSCHDesignFile::Clone() const {
    auto clone = std::make_unique<TYZANSCHDesignFile>(FileName);
    AssignTo(*clone);
    return clone;
}

void TYZANSCHDesignFile::Analyze(IHandler_Status* status) {
    if (Prepared) return;
    TYZANAsciiFile::Analyze(status);
    // A translation that did not succeed ends here without raising and leaves Items as they were;
    // Prepared tells the caller.
    if (!Prepared) return;
    std::unique_ptr<TYZANParser> parser = OpenParser(AsciiFileName);
    TOrvelAsciiFile root(parser.get(), true, AsciiFileName);
    root.Status = ComPtr<IHandler_Status>(status);
    root.ConvertFlag = true;
    const AnsiString failed = LoadAndBuild(root, false);
    // The names are listed before the failure is raised below, so whatever documents were read up
    // to the error are in Items.
    Items.clear();
    if (root.Design)
        for (int32_t i = 0; i < root.Design->DocumentCount(); ++i) Items.push_back(root.Design->DocumentName(i));
    // The footprint-name examples come from the library's finders.
    if (!failed.empty()) throw Exception("The file " + FileName + " could not be read: " + failed);
}

void TYZANSCHDesignFile::Import(IHandler_Status* status, IYZANImporter_LogSection* logSection,
                                const AnsiString& folder, IProject* project) {
    // Analyze raises when the file cannot be read, and then nothing has been done to the project
    // yet.
    if (!Prepared) Analyze(status);
    const AnsiString failed = ImportIntoProject(AsciiFileName, true, status, logSection, folder, project,
                                                OptionsOf(ImporterOptions).get());
    if (!failed.empty()) throw Exception("The import of " + FileName + " failed: " + failed);
}

AnsiString ImportIntoProject(const AnsiString& asciiFileName, bool isDesign, IHandler_Status* status,
                             IYZANImporter_LogSection* logSection, const AnsiString& folder, IProject* project,
                             IYZANImporter_ImporterOption* options) {
    TLoaderState& state = Loader();
    // The loader state is filled before the root exists, since the build runs on it. A nil project
    // leaves ProjectPath empty.
    state.ProjectDir = IncludeTrailingPathDelimiter(folder);
    WideString projectPath;
    if (project) project->GetProjectFileName(projectPath);
    state.ProjectPath = WideToAnsiString(projectPath);
    state.IsDesignRoad = isDesign;
    // Leftovers of an earlier run would otherwise count as made by this one: its library path, its
    // created files and its unwritten notes.
    state.CreatedLibraryPath.clear();
    ForgetCreatedFiles();
    PendingLogNotes().clear();
    // Lives to the end of the function, so it also covers the removal of the library and the
    // saving of the project.
    TImportScope scope;
    AnsiString failed;
    {
        // The inner block destroys the root and then the parser before the notes are written and
        // the project is saved.
        std::unique_ptr<TYZANParser> parser = OpenParser(asciiFileName);
        TOrvelAsciiFile root(parser.get(), isDesign, asciiFileName);
        root.Status = ComPtr<IHandler_Status>(status);
        root.LogSection = ComPtr<IYZANImporter_LogSection>(logSection);
        root.ImporterOptions = ComPtr<IYZANImporter_ImporterOption>(options);
        root.ConvertFlag = true;
        failed = LoadAndBuild(root, true);
    }
    WritePendingNotes(logSection);
    // Runs after a failed build as well, so what was made up to the error is saved; the reason is
    // answered afterwards. Only the design road removes the created library.
    if (ComPtr<IProject> current = CurrentProject()) {
        if (isDesign) RemoveCreatedLibrary(current.get());
        lintel::SaveProject(current.get(), true);
    }
    return failed;
}

// ---------------------------------------------------------------------------
// Core import of the loader convention

bool ImportAsciiFile(const AnsiString& fileName, bool isDesign, const TLogStep& beforeLogSave) {
    ComPtr<IYZANImporter_ServerInterface> server = GetYZANImporterServer();
    ComPtr<IHandler_Status> status;
    ComPtr<IYZANImporter_LogReport> report;
    // Without a server there is no status and no report, but the import still goes ahead.
    if (server) {
        status = ComFetch<IHandler_Status>([&](IHandler_Status*& s) { return server->NewStatusHandler(s); });
        report = ComFetch<IYZANImporter_LogReport>([&](IYZANImporter_LogReport*& r) {
            return server->NewLogReport(AnsiToWide(ExtractFileName(Loader().ProjectPath)), r);
        });
    }
    // Frees the report on every way out, also when something raises. It is declared after the
    // report and before the section, so the section is released first. It holds the report by
    // reference so that it can clear the outer pointer.
    struct TFreeReport {
        ComPtr<IYZANImporter_ServerInterface> server;
        ComPtr<IYZANImporter_LogReport>& report;
        ~TFreeReport() {
            if (server && report) {
                IYZANImporter_LogReport* raw = report.get();
                // This reference keeps the report alive while the ComPtr lets go, so the server is
                // handed a valid pointer.
                raw->AddRef();
                report = nullptr;
                server->FreeLogReport(raw);
            }
        }
    } freeReport{server, report};
    ComPtr<IYZANImporter_LogSection> section;
    if (report)
        section = ComFetch<IYZANImporter_LogSection>([&](IYZANImporter_LogSection*& s) {
            return report->AddSection(AnsiToWide("Document - " + ExtractFileName(fileName)), s);
        });
    // Notes queued before the section existed, for example while the project was made, are written
    // first.
    WritePendingNotes(section.get());
    AnsiString failed;
    {
        std::unique_ptr<TYZANParser> parser;
        // A file that cannot be opened does not end the function: the step and the saving of the
        // log below still run, so the reason reaches the log.
        try {
            parser = OpenParser(fileName);
        } catch (const std::exception& e) {
            failed = e.what();
            if (section) section->AddText(cLogError, AnsiToWide("The file could not be read: " + failed));
        }
        if (parser) {
            TOrvelAsciiFile root(parser.get(), isDesign, fileName);
            root.Status = status;
            root.LogSection = section;
            root.ImporterOptions = PreferenceOptions(server.get());
            root.ConvertFlag = true;
            failed = LoadAndBuild(root, true);
        }
    }
    // The step runs even when the build failed. Its own failure replaces the earlier reason, which
    // is already in the log; from here on only whether the text is empty counts.
    if (beforeLogSave && !beforeLogSave(section.get())) failed = "the step after the build failed";
    WritePendingNotes(section.get());
    if (report) {
        // The log takes the file's name, so "board.sch" gives "board.LOG".
        const AnsiString name = ChangeFileExt(ExtractFileName(fileName), ".LOG");
        AnsiString path;
        ComPtr<IServerDocument> none;
        try {
            CreateDocument(name, "LOG", path, none);
        } catch (const std::exception&) {
            path.clear();  // said below
        }
        // Notes added while the log document was created still get into the section before it is
        // saved.
        WritePendingNotes(section.get());
        bool saved = false;
        if (!path.empty()) report->SaveToFile(AnsiToWide(path), saved);
        // The user is told where the log should have been.
        if (!saved) ReportUnwrittenLog(path.empty() ? IncludeTrailingPathDelimiter(Loader().ProjectDir) + name : path);
    }
    // A log that could not be saved is reported to the user but does not make the import fail.
    return failed.empty();
}

// ---------------------------------------------------------------------------
// Roads

namespace {

bool RunOptionsDialog(bool resetPref, const AnsiString& preferences) {
    DialogsEnabled = Loader().ShowDialogs;
    return RunLoadingOptionsDialog(resetPref, preferences);
}

bool RunRoad(const AnsiString& fileName, const AnsiString& outputDirectory, bool isDesign,
             const TLogStep& beforeLogSave) {
    Loader().IsDesignRoad = isDesign;
    Loader().CreatedLibraryPath.clear();
    ForgetCreatedFiles();
    PendingLogNotes().clear();
    CreateProjectForImport(fileName, outputDirectory);
    // Cleans up on return and on a raise. It is set up after the project is made, so a failed
    // CreateProjectForImport skips it, and before the scratch label is made, so a failure there is
    // still finished. The label goes before the import is finished.
    struct TFinish {
        const AnsiString& fileName;
        ~TFinish() {
            DestroyScratchLabel();
            FinishImport(fileName);
        }
    } finish{fileName};
    CreateScratchLabel();
    return ImportAsciiFile(fileName, isDesign, beforeLogSave);
}

// The PCB side of a library: the plug-in's library process on the same file.
// Its library is saved when it made one; otherwise the log says so and no
// file stands in for it.
bool MakePcbLibrary(const AnsiString& fileName, IYZANImporter_LogSection* section) {
    // The library goes beside the project under the file's name: "parts.lib" imported into
    // "Work\Amp.PrjPcb" gives "Work\parts.PcbLib".
    const AnsiString pcbLibPath = IncludeTrailingPathDelimiter(ExtractFilePath(Loader().ProjectPath)) +
                                  ChangeFileExt(ExtractFileName(fileName), ".PcbLib");
    AnsiString parameters;
    SetStringParameter(parameters, "FileName", EncodeParameterEscapes(fileName));
    SetStringParameter(parameters, "ProjectPath", EncodeParameterEscapes(Loader().ProjectPath));
    SetStringParameter(parameters, "PCBLibPath", EncodeParameterEscapes(pcbLibPath));
    // ImportLibraryFile has already run the options dialog, so the user is not asked twice.
    SetStringParameter(parameters, "RunLoadOptionsDialog", "False");
    // RunProcess takes a writable buffer and its size, so the text is copied and the closing zero
    // is counted.
    std::vector<char> buffer(parameters.begin(), parameters.end());
    buffer.push_back('\0');
    try {
        RunProcess("LoadYZANPCB:LoadYZANPCBLibrary", buffer.data(), static_cast<int32_t>(buffer.size()));
    } catch (const std::exception& e) {
        // A host without the PCB plug-in: the schematic library stands.
        if (section)
            section->AddText(cLogError, AnsiToWide(AnsiString("The PCB library process did not run: ") + e.what()));
    }
    // Success is judged by the file on disk. This also runs after a caught error, so the log can
    // hold both the reason and the missing file.
    if (!FileExists(pcbLibPath)) {
        if (section)
            section->AddText(cLogError, AnsiToWide("No PCB library was made for " + ExtractFileName(fileName) +
                                                   ": " + ExtractFileName(pcbLibPath) + " is missing."));
        return false;
    }
    if (ComPtr<IClient> client = GetClient()) {
        ComPtr<IServerDocument> document = ComFetch<IServerDocument>(
            [&](IServerDocument*& d) { return client->GetDocumentByPath(AnsiToWide(pcbLibPath), d); });
        SaveDocument(document.get(), true, "PCB Binary Files");
    }
    return true;
}

}  // namespace

bool ImportDesignFile(const AnsiString& fileName, const AnsiString& outputDirectory, bool resetPref,
                      const AnsiString& preferences) {
    if (!IsYZANDesignFile(fileName)) return true;
    if (!RunOptionsDialog(resetPref, preferences)) return true;
    return RunRoad(fileName, outputDirectory, true, {});
}

bool ImportLibraryFile(const AnsiString& fileName, const AnsiString& outputDirectory, bool resetPref,
                       const AnsiString& preferences) {
    if (!IsYZANLibraryFile(fileName)) return true;
    if (!RunOptionsDialog(resetPref, preferences)) return true;
    // Passed as the step before the log is saved, so the PCB side runs after the schematic build
    // and its errors land in the same log. The reference to fileName holds because RunRoad calls
    // the step before it returns.
    return RunRoad(fileName, outputDirectory, false,
                   [&](IYZANImporter_LogSection* section) { return MakePcbLibrary(fileName, section); });
}

}  // namespace lintel
