/*
 * Holds what the import wizard has gathered, namely the listed design and library files and the
 * output projects, and carries out the steps its pages ask for. Files are added through the
 * server, analysed, grouped into projects by BuildProjects and finally imported by ExecuteImport,
 * with projects first and libraries after. The two file lists own their objects, while projects
 * work on clones, so both sides are freed separately. Failures of single files or outputs are
 * gathered as text in a problems list so that the remaining work still runs.
 */
#include "YZANWizardState.h"

#include <exception>

#include "ImporterObject.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Workspace.h"
#include "SysUtils.h"
#include "WinFiles.h"

using namespace yzanwizard;

namespace {

ComPtr<IYZANImporter_ServerInterface> Server() {
    ComPtr<IYZANImporter_ServerInterface> server = GetYZANImporterServer();
    if (!server) throw Exception("The Y-ZAN importer's server is not running");
    return server;
}

// The folder (with its trailing delimiter) of the first file when every file
// lies there (letter case ignored), else empty.
AnsiString CommonFolder(const TStringList& files) { return ::CommonFolder(files, true); }

// Asks the server whether the object offers interface I. A missing server raises here, whereas
// FileOfObject would answer empty; a null object or a refusal gives an empty pointer.
template <class I>
ComPtr<I> Supports(void* object) {
    if (!object) return nullptr;
    IUnknown* raw = nullptr;
    bool supported = false;
    if (FAILED(Server()->ObjectSupports(object, I::IID, raw, supported)) || !raw) return nullptr;
    auto answer = ComPtr<I>::attach(static_cast<I*>(raw));
    // The reference is already held by answer, so a negative reply releases it on return.
    return supported ? answer : nullptr;
}

// An absent file leaves raw null and gives an empty option, which callers test before use.
ComPtr<IYZANImporter_ImporterOption> OptionOf(IYZANImporter_AsciiFile* file) {
    IYZANImporter_ImporterOption* raw = nullptr;
    if (file) OleCheck(file->GetImporterOption(raw));
    return ComPtr<IYZANImporter_ImporterOption>::attach(raw);
}

// Zero stands for an integrated library and anything else for a database library; a file without
// options therefore counts as integrated.
uint8_t OutputLibTypeOf(IYZANImporter_AsciiFile* file) {
    uint8_t type = 0;
    if (ComPtr<IYZANImporter_ImporterOption> option = OptionOf(file)) OleCheck(option->GetOutputLibType(type));
    return type;
}

// Any k other than 1 or 2 fetches the third example. The file must not be null, but the answer may
// be empty when the file has no such example.
ComPtr<IYZANImporter_PCBExample> ExampleOf(IYZANImporter_AsciiFile* file, int k) {
    IYZANImporter_PCBExample* raw = nullptr;
    if (k == 1) OleCheck(file->GetExample1(raw));
    else if (k == 2) OleCheck(file->GetExample2(raw));
    else OleCheck(file->GetExample3(raw));
    return ComPtr<IYZANImporter_PCBExample>::attach(raw);
}

ComPtr<IYZANImporter_SCHExample> SCHExampleOf(IYZANImporter_LIAFile* file, int k) {
    IYZANImporter_SCHExample* raw = nullptr;
    if (k == 1) OleCheck(file->GetSCHExample1(raw));
    else if (k == 2) OleCheck(file->GetSCHExample2(raw));
    else OleCheck(file->GetSCHExample3(raw));
    return ComPtr<IYZANImporter_SCHExample>::attach(raw);
}

// Reads one string property through a pointer to its getter, so the many text getters share the
// same error check and conversion. The object must not be null.
template <class I>
AnsiString Text(I* object, HRESULT (I::*get)(WideString&)) {
    WideString text;
    OleCheck((object->*get)(text));
    return WideToAnsiString(text);
}

// A missing server gives an empty preference instead of an error, which lets the option readers
// fall back on defaults and the writers do nothing.
ComPtr<IYZANImporter_Preference> PluginPreference() {
    ComPtr<IYZANImporter_ServerInterface> server = GetYZANImporterServer();
    IYZANImporter_Preference* raw = nullptr;
    if (server) OleCheck(server->GetPreference(raw));
    return ComPtr<IYZANImporter_Preference>::attach(raw);
}

// Called once per file, matching the totals given to StartProgress in Analyse and ExecuteImport.
// Changing what counts as a step means changing both.
void Step(IHandler_Status* overall) {
    if (overall) OleCheck(overall->StepProgress(1));
}

// Raises instead of answering empty, so an import never starts against a project that failed to
// open.
ComPtr<IProject> OpenProject(const AnsiString& path) {
    ComPtr<IWorkspace> workspace = GetWorkspace();
    if (!workspace) throw Exception("No workspace to open the project " + path + " in");
    ComPtr<IProject> project =
        ComFetch<IProject>([&](IProject*& p) { return workspace->OpenProjectByPath(AnsiToWide(path), 1, p); });
    if (!project) throw Exception("The project " + path + " could not be opened");
    return project;
}

// No project gives an empty name; a database library may be imported without a host project, and
// its report then has no title from one.
AnsiString HostProjectName(IProject* project) {
    WideString name;
    if (project) OleCheck(project->GetProjectName(name));
    return WideToAnsiString(name);
}

// The files of one output (a project or a library) into the host project
// with one log report; the report is always given back to the server.
void ImportFiles(const std::vector<std::pair<AnsiString, ComPtr<IYZANImporter_AsciiFile>>>& files, IProject* project,
                 const AnsiString& folder, const AnsiString& logFile, IHandler_Status* status,
                 IHandler_Status* overall, const TYZANImportProgress& progress, TStrings& problems, bool& logSaved) {
    ComPtr<IYZANImporter_ServerInterface> server = Server();
    IYZANImporter_LogReport* report = nullptr;
    OleCheck(server->NewLogReport(AnsiToWide(HostProjectName(project)), report));
    if (!report) throw Exception("The server made no log report for " + logFile);
    // Errors outside the inner try, such as a section that cannot be added or a log that fails to
    // save, end this output: the report is freed and the error goes to the caller, which records
    // it.
    try {
        for (const auto& entry : files) {
            const AnsiString& name = entry.first;
            const ComPtr<IYZANImporter_AsciiFile>& file = entry.second;
            if (progress.File) progress.File(name);
            // The file's outer section, as every project import names it.
            ComPtr<IYZANImporter_LogSection> section = ComFetch<IYZANImporter_LogSection>(
                [&](IYZANImporter_LogSection*& s) { return report->AddSection(AnsiToWide("Document - " + name), s); });
            // One file that fails is written into its own section; the others still run.
            try {
                // Raised inside the inner try so that a lost object is reported in its own section
                // like any other failed import.
                if (!file) throw Exception("the file object is gone");
                OleCheck(file->Import(status, section.get(), AnsiToWide(folder), project));
            } catch (...) {
                const AnsiString reason = FailureReason(std::current_exception());
                if (section) OleCheck(section->AddText(cYZANLogError, AnsiToWide("The import of " + name + " failed: " + reason)));
                problems.Add(name + ": " + reason);
            }
            // Placed after the try, so a file that failed still advances the overall progress.
            Step(overall);
        }
        // Saved once all files have written their sections. The flag goes back to the caller,
        // which adds the log to the project only when it was written.
        OleCheck(report->SaveToFile(AnsiToWide(logFile), logSaved));
        if (!logSaved) problems.Add(logFile + ": the log report could not be written");
        OleCheck(report->ShowInMessages());
    } catch (...) {
        // The result is ignored on purpose of order: a check here could raise and replace the
        // error being passed on.
        server->FreeLogReport(report);
        throw;
    }
    OleCheck(server->FreeLogReport(report));
}

}  // namespace

// ---------------------------------------------------------------------------

void ReadPluginOptions(TYZANWizardOptions& options) {
    // Defaults come first because the server, the preference or either option object may be
    // missing; whatever cannot be read keeps its default.
    options.Importer.SetDefaults();
    options.Report.SetDefaults();
    ComPtr<IYZANImporter_Preference> preference = PluginPreference();
    if (!preference) return;
    ComPtr<IYZANImporter_ImporterOption> importer =
        ComFetch<IYZANImporter_ImporterOption>([&](IYZANImporter_ImporterOption*& o) { return preference->GetImporterOption(o); });
    ComPtr<IYZANImporter_ReportOption> report =
        ComFetch<IYZANImporter_ReportOption>([&](IYZANImporter_ReportOption*& o) { return preference->GetReportOption(o); });
    if (importer) {
        TOption_Importer& o = options.Importer;
        o.Header = Text(importer.get(), &IYZANImporter_ImporterOption::GetNameHeader);
        o.Body1 = Text(importer.get(), &IYZANImporter_ImporterOption::GetNameBody1);
        o.Body2 = Text(importer.get(), &IYZANImporter_ImporterOption::GetNameBody2);
        o.Footer = Text(importer.get(), &IYZANImporter_ImporterOption::GetNameFooter);
        OleCheck(importer->GetName1Kind(o.Part1));
        OleCheck(importer->GetName2Kind(o.Part2));
        OleCheck(importer->GetName3Kind(o.Part3));
        OleCheck(importer->GetOutputLibType(o.OutputLibType));
    }
    if (report) {
        TOption_Report& r = options.Report;
        OleCheck(report->GetLogAllErrors(r.LogAllErrors));
        OleCheck(report->GetLogAllWarnings(r.LogAllWarnings));
        OleCheck(report->GetLogAllEvents(r.LogAllEvents));
        OleCheck(report->GetLogChangedNames(r.LogChangedNames));
        OleCheck(report->GetLogSkippedTokens(r.LogSkippedTokens));
    }
}

namespace {

// Writes the seven parts of the name pattern in the order they are put together. The output
// library type is written only on request, because ApplyNamePattern must not overwrite the type
// chosen separately through ApplyOutputLibraryType.
void WritePattern(IYZANImporter_ImporterOption* target, const TOption_Importer& o, bool withType) {
    OleCheck(target->SetNameHeader(AnsiToWide(o.Header)));
    OleCheck(target->SetName1Kind(o.Part1));
    OleCheck(target->SetNameBody1(AnsiToWide(o.Body1)));
    OleCheck(target->SetName2Kind(o.Part2));
    OleCheck(target->SetNameBody2(AnsiToWide(o.Body2)));
    OleCheck(target->SetName3Kind(o.Part3));
    OleCheck(target->SetNameFooter(AnsiToWide(o.Footer)));
    if (withType) OleCheck(target->SetOutputLibType(o.OutputLibType));
}

}  // namespace

// The counterpart of ReadPluginOptions: without a preference nothing is stored and no error is
// raised, and importer and report options are written independently of each other.
void WritePluginOptions(const TYZANWizardOptions& options) {
    ComPtr<IYZANImporter_Preference> preference = PluginPreference();
    if (!preference) return;
    ComPtr<IYZANImporter_ImporterOption> importer =
        ComFetch<IYZANImporter_ImporterOption>([&](IYZANImporter_ImporterOption*& o) { return preference->GetImporterOption(o); });
    ComPtr<IYZANImporter_ReportOption> report =
        ComFetch<IYZANImporter_ReportOption>([&](IYZANImporter_ReportOption*& o) { return preference->GetReportOption(o); });
    if (importer) WritePattern(importer.get(), options.Importer, true);
    if (report) {
        const TOption_Report& r = options.Report;
        OleCheck(report->SetLogAllErrors(r.LogAllErrors));
        OleCheck(report->SetLogAllWarnings(r.LogAllWarnings));
        OleCheck(report->SetLogAllEvents(r.LogAllEvents));
        OleCheck(report->SetLogChangedNames(r.LogChangedNames));
        OleCheck(report->SetLogSkippedTokens(r.LogSkippedTokens));
    }
}

// ---------------------------------------------------------------------------

TYZANWizardState::TYZANWizardState() {
    // Both lists are sorted and refuse duplicates, so lookups by name are reliable and a file's
    // object cannot be listed twice under one name.
    for (TStringList* list : {&DesignFiles, &LibraryFiles}) {
        list->SetSorted(true);
        list->SetDuplicates(dupError);
    }
}

TYZANWizardState::~TYZANWizardState() {
    for (TStringList* list : {&DesignFiles, &LibraryFiles}) {
        for (int i = 0; i < list->Count(); ++i) {
            void* object = list->Objects(i);
            // The address is taken out of the list before the object is destroyed, and errors stop
            // at the catch because this is a destructor.
            list->SetObjects(i, nullptr);
            try {
                DestroyFileObject(object);
            } catch (...) {
                // Without the server the object cannot be given back.
            }
        }
        list->Clear();
    }
    // The projects hold clones, not the objects freed above, so they need their own release
    // through the server.
    Projects.Clear();
}

// An empty answer has two meanings: with an empty warning the file was already listed, and with a
// text it was not of the wanted kind. Server errors are raised instead.
ComPtr<IYZANImporter_AsciiFile> TYZANWizardState::AddFile(TStringList& list, const AnsiString& fileName, bool designs,
                                                          AnsiString& warning) {
    warning.clear();
    // Checked before the server builds anything, so a repeated name costs no object and never
    // reaches the raising AddObject below.
    if (list.IndexOf(fileName) >= 0) return nullptr;
    ComPtr<IYZANImporter_ServerInterface> server = Server();
    IYZANImporter_AsciiFile* raw = nullptr;
    OleCheck(server->ConstructAsciiFile(AnsiToWide(fileName), raw));
    const uint8_t kind = raw ? KindOf(raw) : uint8_t(eYZANNetlist);
    // The design list takes schematics and boards, the library list takes libraries alone; a
    // netlist fits neither.
    const bool belongs = raw && (designs ? kind == eYZANSchematic || kind == eYZANPcb : kind == eYZANLibrary);
    if (!belongs) {
        // A rejected object is listed nowhere, so it has to be given back here. The release that
        // follows acts only if the server left the pointer set.
        if (raw) OleCheck(server->DestroyAsciiFile(raw));
        if (raw) raw->Release();
        warning = designs ? "Design file '" + fileName + "' not recognized.\r\nPlease select Y-ZAN PCB or schematic files."
                          : "Library file '" + fileName + "' not recognized.\r\nPlease select Y-ZAN library files.";
        return nullptr;
    }
    ComPtr<IYZANImporter_AsciiFile> file = ComPtr<IYZANImporter_AsciiFile>::attach(raw);
    void* object = ObjectOfFile(file.get());
    // From here the list owns the object; the returned interface is just a counted reference to
    // it.
    list.AddObject(fileName, object);
    return file;
}

ComPtr<IYZANImporter_AsciiFile> TYZANWizardState::AddDesignFile(const AnsiString& fileName, AnsiString& warning) {
    return AddFile(DesignFiles, fileName, true, warning);
}

ComPtr<IYZANImporter_AsciiFile> TYZANWizardState::AddLibraryFile(const AnsiString& fileName, AnsiString& warning) {
    return AddFile(LibraryFiles, fileName, false, warning);
}

void TYZANWizardState::RemoveFile(const AnsiString& fileName) {
    // Both lists are searched, since duplicates are refused per list and the same name may stand
    // in each. Projects that cloned the file keep their copies.
    for (TStringList* list : {&DesignFiles, &LibraryFiles}) {
        const int index = list->IndexOf(fileName);
        if (index < 0) continue;
        void* object = list->Objects(index);
        list->Delete(index);
        DestroyFileObject(object);
    }
}

bool TYZANWizardState::IsListed(const AnsiString& fileName, bool designs) const {
    return (designs ? DesignFiles : LibraryFiles).IndexOf(fileName) >= 0;
}

ComPtr<IYZANImporter_AsciiFile> TYZANWizardState::DesignFile(int32_t index) const {
    return FileOfObject(DesignFiles.Objects(index));
}

ComPtr<IYZANImporter_AsciiFile> TYZANWizardState::LibraryFile(int32_t index) const {
    return FileOfObject(LibraryFiles.Objects(index));
}

bool TYZANWizardState::HasKind(const TStringList& list, uint8_t kind) const {
    for (int i = 0; i < list.Count(); ++i)
        if (KindOf(FileOfObject(list.Objects(i)).get()) == kind) return true;
    return false;
}

bool TYZANWizardState::HasDesignKind(uint8_t kind) const { return HasKind(DesignFiles, kind); }
bool TYZANWizardState::HasLibraryKind(uint8_t kind) const { return HasKind(LibraryFiles, kind); }

// Decides which pages the current files make pointless. The answer depends on the lists at the
// time of the call, so it changes as files are added or removed.
bool TYZANWizardState::IsPageSkipped(TYZANWizardPage page, bool forward) const {
    switch (page) {
        // Analysis runs on the way forward; going back passes over it.
        case TYZANWizardPage::Analyze: return !forward;
        case TYZANWizardPage::SCHNaming:
        case TYZANWizardPage::IntLib: return !HasLibraryKind(eYZANLibrary);
        // Any listed library keeps this page, even without a board, which agrees with MappingFiles
        // offering boards and libraries.
        case TYZANWizardPage::PCBMapping: return !HasDesignKind(eYZANPcb) && LibraryCount() == 0;
        case TYZANWizardPage::Project: return !HasDesignKind(eYZANSchematic) && !HasDesignKind(eYZANPcb);
        default: return false;
    }
}

// Tells whether the page holds enough to move on. Pages without a condition of their own let the
// user pass.
bool TYZANWizardState::IsNextAllowed(TYZANWizardPage page, int32_t unmappedLayers) const {
    switch (page) {
        case TYZANWizardPage::Finish: return false;
        // Design and library files are judged together here, so either list may stay empty but not
        // both.
        case TYZANWizardPage::Library: return DesignCount() > 0 || LibraryCount() > 0;
        case TYZANWizardPage::PCBMapping: return unmappedLayers == 0;
        case TYZANWizardPage::Project:
            // Without designs there is nothing to group and the page passes. Otherwise at least
            // one project must hold a file and the output folder must already exist; an empty
            // folder, as BuildProjects leaves when the designs lie apart, blocks the step.
            return DesignCount() == 0 || (Projects.GetFileCount() > 0 && !ProjectOutputDirectory.empty() &&
                                          DirectoryExists(ProjectOutputDirectory));
        case TYZANWizardPage::IntLib:
            return LibraryCount() == 0 || (!LibraryOutputDirectory.empty() && DirectoryExists(LibraryOutputDirectory));
        default: return true;
    }
}

// The type is set before the analysis is reset, so a later Analyse works with the new type rather
// than on results from the old one.
void TYZANWizardState::ApplyOutputLibraryType(uint8_t type) {
    for (int i = 0; i < LibraryCount(); ++i) {
        ComPtr<IYZANImporter_AsciiFile> file = LibraryFile(i);
        if (ComPtr<IYZANImporter_ImporterOption> option = OptionOf(file.get())) OleCheck(option->SetOutputLibType(type));
        if (ComPtr<IYZANImporter_LIAFile> library = file.as<IYZANImporter_LIAFile>()) OleCheck(library->ResetAnalysis());
    }
}

// Writes to the listed objects alone; the clones that projects already hold are not touched here.
// Passing false leaves each file's output library type as it is.
void TYZANWizardState::ApplyNamePattern(const TOption_Importer& pattern) {
    for (const TStringList* list : {&DesignFiles, &LibraryFiles})
        for (int i = 0; i < list->Count(); ++i)
            if (ComPtr<IYZANImporter_ImporterOption> option = OptionOf(FileOfObject(list->Objects(i)).get()))
                WritePattern(option.get(), pattern, false);
}

// Runs over designs and then libraries. A file that fails adds a line to problems and the next one
// follows, but an error from the overall progress handler is not caught and ends the run.
void TYZANWizardState::Analyse(IHandler_Status* status, IHandler_Status* overall,
                               const std::function<void(const AnsiString&)>& onFile, TStrings& problems) {
    if (overall) OleCheck(overall->StartProgress(DesignCount() + LibraryCount()));
    for (const TStringList* list : {&DesignFiles, &LibraryFiles}) {
        for (int i = 0; i < list->Count(); ++i) {
            const AnsiString name = list->Strings(i);
            if (onFile) onFile(name);
            try {
                ComPtr<IYZANImporter_AsciiFile> file = FileOfObject(list->Objects(i));
                // Turned into an exception so that a lost object takes the same path into problems
                // as a failed analysis.
                if (!file) throw Exception("the file object is gone");
                OleCheck(file->Analyze(status));
            } catch (...) {
                problems.Add(name + ": " + FailureReason(std::current_exception()));
            }
            Step(overall);
        }
    }
    if (overall) OleCheck(overall->FinishProgress());
}

// Gives at most three rows, one for each example number, each taken from the first file in the
// preferred order that has that example. Rows may therefore come from different files, and a
// number without any example is left out.
std::vector<TYZANNamingExample> TYZANWizardState::FootprintExamples(const TOption_Importer& pattern) const {
    // Libraries first, then boards, then the other designs.
    std::vector<ComPtr<IYZANImporter_AsciiFile>> order;
    for (int i = 0; i < LibraryCount(); ++i) order.push_back(LibraryFile(i));
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < DesignCount(); ++i) {
            ComPtr<IYZANImporter_AsciiFile> file = DesignFile(i);
            // The first pass takes designs that are boards and the second those that are not. A
            // lost file reads as a netlist, lands in the second pass and is skipped below.
            if ((KindOf(file.get()) == eYZANPcb) == (pass == 0)) order.push_back(file);
        }
    std::vector<TYZANNamingExample> rows;
    for (int k = 1; k <= 3; ++k) {
        for (const ComPtr<IYZANImporter_AsciiFile>& file : order) {
            if (!file) continue;
            ComPtr<IYZANImporter_PCBExample> example = ExampleOf(file.get(), k);
            if (!example) continue;
            TYZANNamingExample row;
            row.FileName = FileNameOf(file.get());
            row.Component = Text(example.get(), &IYZANImporter_PCBExample::GetComponentName);
            const AnsiString patternName = Text(example.get(), &IYZANImporter_PCBExample::GetPatternName);
            const AnsiString graphics = Text(example.get(), &IYZANImporter_PCBExample::GetPatternGraphics);
            row.Source = patternName + ":" + graphics;
            // Shows the three ways a name can come out. With pattern name DIP14 and graphics 2 the
            // source reads "DIP14:2"; the first row gives "DIP14", the second "DIP14_2", and the
            // third whatever the user's pattern builds.
            row.NewName = k == 1 ? patternName
                          : k == 2 ? patternName + "_" + graphics
                                   : pattern.BuildName(row.Component, patternName, graphics);
            row.HelpIndex = k - 1;
            rows.push_back(row);
            // Ends the search for this example number, not the outer loop.
            break;
        }
    }
    return rows;
}

// Like FootprintExamples, takes the first library that offers each example number, but the new
// name comes ready from the example instead of being built here.
std::vector<TYZANNamingExample> TYZANWizardState::ComponentExamples() const {
    std::vector<TYZANNamingExample> rows;
    for (int k = 1; k <= 3; ++k) {
        for (int i = 0; i < LibraryCount(); ++i) {
            ComPtr<IYZANImporter_LIAFile> library = Supports<IYZANImporter_LIAFile>(LibraryFiles.Objects(i));
            if (!library) continue;
            ComPtr<IYZANImporter_SCHExample> example = SCHExampleOf(library.get(), k);
            if (!example) continue;
            TYZANNamingExample row;
            row.FileName = LibraryFiles.Strings(i);
            row.Component = Text(example.get(), &IYZANImporter_SCHExample::GetComponentName);
            row.Source = Text(example.get(), &IYZANImporter_SCHExample::GetSymbolNames);
            row.NewName = Text(example.get(), &IYZANImporter_SCHExample::GetNewComponentName);
            // Database libraries use indexes 0 to 2 and integrated ones 3 to 5, so example 2 gives
            // 1 or 4.
            row.HelpIndex = OutputLibTypeOf(library.get()) != 0 ? k - 1 : k + 2;
            rows.push_back(row);
            break;
        }
    }
    return rows;
}

// Hands out the same object addresses the lists own, so the receiver must not destroy them and
// must refill its list after a file is removed.
void TYZANWizardState::MappingFiles(TStrings& files) const {
    files.Clear();
    for (int i = 0; i < DesignCount(); ++i)
        if (KindOf(DesignFile(i).get()) == eYZANPcb) files.AddObject(DesignFiles.Strings(i), DesignFiles.Objects(i));
    for (int i = 0; i < LibraryCount(); ++i) files.AddObject(LibraryFiles.Strings(i), LibraryFiles.Objects(i));
}

// Replaces the output folder as well as the projects, so a folder the user picked is lost;
// ResetProjectStructure rebuilds the grouping and leaves the folder alone.
void TYZANWizardState::BuildProjects() {
    ProjectOutputDirectory = CommonFolder(DesignFiles);
    ResetProjectStructure();
}

void TYZANWizardState::ResetProjectStructure() { BuildDefaultStructure(Projects, DesignFiles); }

AnsiString TYZANWizardState::LibraryOutputName(IYZANImporter_AsciiFile* file) {
    const char* kind = OutputLibTypeOf(file) != 0 ? "DATABASELIB" : "INTEGRATEDLIBRARY";
    // A library parts.lia gives "parts." followed by the host's extension for the chosen kind,
    // without its folder.
    return ChangeFileExt(ExtractFileName(FileNameOf(file)), "." + HostExtension(kind));
}

// Also sets the library output folder anew, to the common folder or to empty when the libraries
// lie apart. The objects in the result stay owned by LibraryFiles.
std::vector<TYZANLibraryOutput> TYZANWizardState::BuildLibraryOutput() {
    LibraryOutputDirectory = CommonFolder(LibraryFiles);
    std::vector<TYZANLibraryOutput> outputs;
    for (int i = 0; i < LibraryCount(); ++i) {
        ComPtr<IYZANImporter_AsciiFile> file = LibraryFile(i);
        outputs.push_back({LibraryOutputName(file.get()), LibraryFiles.Objects(i), OutputLibTypeOf(file.get()) != 0});
    }
    return outputs;
}

AnsiString TYZANWizardState::LibraryColumnCaption(const std::vector<TYZANLibraryOutput>& outputs) {
    bool integrated = false, database = false;
    // Each output raises one of the two flags; an empty list raises none and falls through to the
    // integrated caption.
    for (const TYZANLibraryOutput& o : outputs) (o.Database ? database : integrated) = true;
    if (integrated && database) return "Integrated Libraries and Database Libraries";
    return database ? "Database Libraries" : "Integrated Libraries";
}

void TYZANWizardState::ExecuteImport(const TYZANWizardOptions& options, IHandler_Status* status,
                                     IHandler_Status* overall, const TYZANImportProgress& progress,
                                     TStrings& problems) {
    // Runs one step and turns its exception into a line of problems, so a failed project or
    // library does not keep the later ones from running.
    auto guarded = [&](const AnsiString& what, const std::function<void()>& step) {
        try {
            step();
        } catch (...) {
            problems.Add(what + ": " + FailureReason(std::current_exception()));
        }
    };
    guarded("Options", [&] { WritePluginOptions(options); });
    guarded("Progress", [&] {
        // The total counts files, not outputs: two projects with three files in all and two
        // libraries make five steps, one for each file ImportFiles handles.
        if (overall) OleCheck(overall->StartProgress(LibraryCount() + Projects.GetFileCount()));
    });

    for (int p = 0; p < Projects.GetCount(); ++p) {
        TProject* project = Projects.GetProject(p);
        // An empty project is passed over before any folder or project file is created for it.
        if (project->GetFileCount() == 0) continue;
        guarded(project->Name, [&] {
            if (progress.Project) progress.Project(project->Name);
            const AnsiString folder =
                IncludeTrailingPathDelimiter(CreateImportedFolder(ProjectOutputDirectory, project->Name, false));
            const AnsiString projectFile = folder + project->Name;
            // The file has to exist on disk before OpenProject can open it by path.
            if (!CreateEmptyFile(projectFile, true)) throw Exception("Cannot create the project " + projectFile);
            ComPtr<IProject> host = OpenProject(projectFile);
            std::vector<std::pair<AnsiString, ComPtr<IYZANImporter_AsciiFile>>> files;
            // These are the project's own clones, so the import does not depend on the design list
            // still holding the originals.
            for (int f = 0; f < project->GetFileCount(); ++f) files.emplace_back(project->Files.Strings(f), project->GetFile(f));
            const AnsiString logFile = ChangeFileExt(projectFile, ".LOG");
            bool logSaved = false;
            ImportFiles(files, host.get(), folder, logFile, status, overall, progress, problems, logSaved);
            // Comes before the save so that the saved project already refers to its log.
            if (logSaved) OleCheck(host->AddGeneratedDocument(AnsiToWide(logFile)));
            SaveProjectDocument(host.get(), true);
        });
        if (progress.Repaint) progress.Repaint();
    }

    for (int i = 0; i < LibraryCount(); ++i) {
        const AnsiString name = LibraryFiles.Strings(i);
        guarded(name, [&] {
            ComPtr<IYZANImporter_AsciiFile> file = LibraryFile(i);
            const bool database = OutputLibTypeOf(file.get()) != 0;
            if (progress.Project) progress.Project(LibraryOutputName(file.get()));
            const AnsiString filePart = ExtractFileName(name);
            const AnsiString folder =
                IncludeTrailingPathDelimiter(CreateImportedFolder(LibraryOutputDirectory, filePart, false));
            // Needed for database libraries too, although no such file is created for them: the
            // log takes its name from it, so parts.lia logs to parts.LOG in the output folder.
            const AnsiString libFile = folder + ChangeFileExt(filePart, "." + HostExtension("INTEGRATEDLIBRARY"));
            ComPtr<IProject> host;
            if (database) {
                ComPtr<IWorkspace> workspace = GetWorkspace();
                // A database library gets no project of its own and is imported under the host's
                // free documents. Without a workspace the host stays empty, and the import is
                // still attempted.
                if (workspace) host = ComFetch<IProject>([&](IProject*& p) { return workspace->GetFreeDocumentsProject(p); });
            } else {
                if (!CreateEmptyFile(libFile, true)) throw Exception("Cannot create the library " + libFile);
                host = OpenProject(libFile);
            }
            bool logSaved = false;
            // A library is a single-file output, so it has its own log report and counts as one
            // step.
            ImportFiles({{name, file}}, host.get(), folder, ChangeFileExt(libFile, ".LOG"), status, overall, progress,
                        problems, logSaved);
            // The log is added and the project saved just for an integrated library, whose project
            // was created here; the free documents project belongs to the host and is left as it
            // is.
            if (!database && host) {
                if (logSaved) OleCheck(host->AddGeneratedDocument(AnsiToWide(ChangeFileExt(libFile, ".LOG"))));
                SaveProjectDocument(host.get(), true);
            }
        });
        if (progress.Repaint) progress.Repaint();
    }
    // Guarded like the other steps, so an error while closing the progress is recorded and does
    // not hide the results gathered so far.
    guarded("Progress", [&] {
        if (overall) OleCheck(overall->FinishProgress());
    });
}
