#include "HostImportCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "HostErrors.h"
#include "ImporterController.h"
#include "ImporterObject.h"
#include "LogReport.h"
#include "ProjectManager.h"
#include "RT_ClientAPI.h"
#include "RT_Workspace.h"
#include "WinFiles.h"

namespace host {
namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The host's own adapters for the log report it hands to the importers.
TMappedAdaptedObjectManager* gManager = nullptr;
TAdaptedObjectManager& Manager() { return *gManager; }

struct ImportOptions {
    std::vector<std::string> files;
    std::string outFolder;  // empty: beside each file
    bool progress = false;
};

bool ParseArguments(const std::vector<std::string>& args, ImportOptions& options, std::ostream& err) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--out") {
            if (i + 1 >= args.size()) {
                err << "quorin import: --out needs a folder\n";
                return false;
            }
            options.outFolder = args[++i];
        } else if (a == "--progress") {
            options.progress = true;
        } else if (a.size() > 1 && a[0] == '-') {
            err << "quorin import: unknown option " << a << '\n';
            return false;
        } else {
            options.files.push_back(a);
        }
    }
    if (options.files.empty()) err << "quorin import: no file to import\n";
    return !options.files.empty();
}

std::string Utf8(const WideString& text) { return WideToUtf8(text); }
std::string Utf8(const AnsiString& text) { return AnsiToUtf8(text); }

// The message a failing call left as the thread's error information.
std::string FailureText(HRESULT hr) {
    WideString source, description;
    if (TakeThreadError(source, description) && !description.empty()) return Utf8(description);
    char code[16];
    snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    return std::string("the importer failed (") + code + ")";
}

// Status texts and progress of the import, printed on the terminal when
// asked for (texts when they change, progress in tenths).
class TerminalStatus final : public IHandler_Status, public ComRefCount {
public:
    TerminalStatus(std::ostream& out, bool print) : out_(out), print_(print) {}
    QUORIN_IUNKNOWN_IMPL(IHandler_Status)

    HRESULT GetText1(WideString& t) override { return Get(0, t); }
    HRESULT GetText2(WideString& t) override { return Get(1, t); }
    HRESULT GetText3(WideString& t) override { return Get(2, t); }
    HRESULT SetText1(const WideString& t) override { return Set(0, t); }
    HRESULT SetText2(const WideString& t) override { return Set(1, t); }
    HRESULT SetText3(const WideString& t) override { return Set(2, t); }
    HRESULT PushTexts() override {
        saved_.push_back({texts_[0], texts_[1], texts_[2]});
        return S_OK;
    }
    HRESULT PopTexts() override {
        if (saved_.empty()) return S_OK;
        for (int i = 0; i < 3; ++i) texts_[i] = saved_.back()[static_cast<size_t>(i)];
        saved_.pop_back();
        return S_OK;
    }
    HRESULT StartProgress(int32_t total) override {
        total_ = total;
        done_ = 0;
        shown_ = -1;
        return S_OK;
    }
    HRESULT StepProgress(int32_t delta) override {
        done_ += delta;
        if (print_ && total_ > 0) {
            const int32_t tenth = static_cast<int32_t>(std::min<int64_t>(10, int64_t{done_} * 10 / total_));
            if (tenth != shown_) out_ << "  Progress " << tenth * 10 << "%\n";
            shown_ = tenth;
        }
        return S_OK;
    }
    HRESULT FinishProgress() override {
        total_ = done_ = 0;
        return S_OK;
    }

private:
    HRESULT Get(int i, WideString& t) {
        t = texts_[i];
        return S_OK;
    }
    HRESULT Set(int i, const WideString& t) {
        if (print_ && !t.empty() && t != texts_[i]) out_ << "  Status: " << Utf8(t) << '\n';
        texts_[i] = t;
        return S_OK;
    }

    std::ostream& out_;
    bool print_;
    WideString texts_[3];
    std::vector<std::vector<WideString>> saved_;
    int32_t total_ = 0, done_ = 0, shown_ = -1;
};

struct Importer {
    ComPtr<IImporterController> controller;
    std::string name;
};

std::vector<Importer> RegisteredImporters(IImporterRegistry* registry) {
    std::vector<Importer> importers;
    int32_t count = 0;
    OleCheck(registry->GetImporterCount(count));
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IImporterController> c =
            ComFetch<IImporterController>([&](IImporterController*& r) { return registry->GetImporter(i, r); });
        WideString name;
        if (c && SUCCEEDED(c->GetName(name))) importers.push_back({c, Utf8(name)});
    }
    return importers;
}

// The first importer that can import the file and makes an importer file
// of it; false when none does.
bool TakeFile(const std::vector<Importer>& importers, const WideString& path, const Importer*& taker,
              ComPtr<IImporterFile>& file) {
    for (const Importer& importer : importers) {
        bool can = false;
        if (FAILED(importer.controller->CanImportFile(path, can)) || !can) continue;
        IImporterFile* raw = nullptr;
        if (FAILED(importer.controller->CreateImporterFile(path, raw)) || !raw) continue;
        file = ComPtr<IImporterFile>::attach(raw);
        taker = &importer;
        return true;
    }
    return false;
}

// Why a file cannot be opened for reading; empty when it can.
std::string UnreadableReason(const AnsiString& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    return std::string();
}

// The first importer that answers yes to the file, whether or not it makes
// an importer file of it; nullptr when none does.
const Importer* Recogniser(const std::vector<Importer>& importers, const WideString& path) {
    for (const Importer& importer : importers) {
        bool can = false;
        if (SUCCEEDED(importer.controller->CanImportFile(path, can)) && can) return &importer;
    }
    return nullptr;
}

void PrintDocuments(IProject* project, std::ostream& out) {
    if (!project) return;
    WideString projectFile;
    OleCheck(project->GetProjectFileName(projectFile));
    // The workspace's free documents have no project file.
    out << "  Project: " << (projectFile.empty() ? std::string("(free documents)") : Utf8(projectFile)) << '\n';
    const struct {
        HRESULT (IProject::*count)(int32_t&);
        HRESULT (IProject::*at)(int32_t, IDocument*&);
    } roles[] = {{&IProject::GetDocumentCount, &IProject::GetDocument},
                 {&IProject::GetGeneratedDocumentCount, &IProject::GetGeneratedDocument}};
    for (const auto& role : roles) {
        int32_t count = 0;
        OleCheck((project->*role.count)(count));
        for (int32_t i = 0; i < count; ++i) {
            ComPtr<IDocument> d = ComFetch<IDocument>([&](IDocument*& r) { return (project->*role.at)(i, r); });
            WideString path;
            if (d) OleCheck(d->GetFullPath(path));
            out << "  Document: " << Utf8(path) << '\n';
        }
    }
}

// Imports one file; answers whether it was imported.
bool ImportOne(const std::vector<Importer>& importers, const std::string& argument, const ImportOptions& options,
               ILogReport* log, TerminalStatus* status, std::ostream& out, std::ostream& err) {
    // A folder is a file to some importers (DxDesigner): the importers'
    // CanImportFile decides, not the kind of path.
    AnsiString path = ExpandFileName(Utf8ToAnsi(argument));
    if (path.size() > 1) path = ExcludeTrailingPathDelimiter(path);
    out << "File " << Utf8(path) << '\n';
    if (!FileExists(path) && !DirectoryExists(path)) {
        err << "quorin import: " << argument << ": no such file\n";
        return false;
    }
    const Importer* taker = nullptr;
    ComPtr<IImporterFile> file;
    if (!TakeFile(importers, AnsiToWide(path), taker, file)) {
        if (const Importer* knows = Recogniser(importers, AnsiToWide(path)))
            err << "quorin import: " << argument << ": " << knows->name
                << " recognises this file but cannot import it from the command line yet\n";
        else if (DirectoryExists(path))
            err << "quorin import: " << argument << ": is a folder that no importer recognises\n";
        else if (const std::string why = UnreadableReason(path); !why.empty())
            err << "quorin import: " << argument << ": cannot be read (" << why << ")\n";
        else
            err << "quorin import: " << argument << ": no importer recognises this file\n";
        return false;
    }
    out << "  Importer: " << taker->name << '\n';

    bool imported = false;
    try {
        bool valid = false;
        HRESULT hr = file->IsValid(valid);
        if (FAILED(hr) || !valid) {
            err << "quorin import: " << argument << ": not a valid file for " << taker->name
                << (FAILED(hr) ? " (" + FailureText(hr) + ")" : "") << '\n';
        } else if (FAILED(hr = file->Analyze(status))) {
            err << "quorin import: " << argument << ": the analysis failed: " << FailureText(hr) << '\n';
        } else {
            // A failing import is logged in the file's section; the project
            // and the log keep what it made.
            bool failed = false;
            TProjectFileImport step{
                path, [&](ILogSection* section, const AnsiString& folder, IProject* project) {
                    ClearThreadError();
                    const HRESULT result = file->Import(status, section, AnsiToWide(folder), project);
                    if (SUCCEEDED(result)) return;
                    failed = true;
                    const std::string why = FailureText(result);
                    err << "quorin import: " << argument << ": the import failed: " << why << '\n';
                    if (section) OleCheck(section->AddText(cLogError, Utf8ToWide("Import failed: " + why)));
                }};
            // A format with a report of its own writes the ".LOG" in its format.
            if (ComPtr<IImporterFileLog> ownLog = file.as<IImporterFileLog>()) {
                step.SaveLog = [ownLog](const AnsiString& logFile) {
                    bool saved = false;
                    return SUCCEEDED(ownLog->SaveLogToFile(AnsiToWide(logFile), saved)) && saved;
                };
            }
            const AnsiString folder = options.outFolder.empty() ? ExtractFilePath(path)
                                                                : ExpandFileName(Utf8ToAnsi(options.outFolder));
            if (!DirectoryExists(folder) && !ForceDirectories(folder))
                throw Exception("cannot make the output folder " + folder);
            const AnsiString projectName = ChangeFileExt(ExtractFileName(path), ".PrjPcb");
            TProjectTarget target{projectName, projectName, false};
            // A file that knows its own project (a library's package) goes there.
            if (ComPtr<IImporterFileProject> own = file.as<IImporterFileProject>()) {
                WideString folderName, ownProject;
                bool freeDocuments = false;
                OleCheck(own->GetProjectTarget(folderName, ownProject, freeDocuments));
                if (!folderName.empty() && !ownProject.empty())
                    target = TProjectTarget{WideToAnsiString(folderName), WideToAnsiString(ownProject), freeDocuments};
            }
            ComPtr<IProject> project;
            AnsiString logFile;
            const bool logWritten = ImportFilesAsProject(target, {step}, status, log, project, folder, logFile);
            PrintDocuments(project.get(), out);
            out << "  Log: " << Utf8(logFile) << (logWritten ? "" : " (not written)") << '\n';
            int32_t errors = 0, warnings = 0, events = 0;
            OleCheck(log->GetCounts(errors, warnings, events));
            out << "  Errors: " << errors << ", warnings: " << warnings << ", events: " << events << '\n';
            imported = !failed;
        }
    } catch (const std::exception& e) {
        err << "quorin import: " << argument << ": " << e.what() << '\n';
        imported = false;
    }
    IImporterFile* raw = file.detach();
    if (FAILED(taker->controller->FreeImporterFile(raw)) && raw) raw->Release();
    return imported;
}

}  // namespace

int RunImportCommand(const std::vector<std::string>& args, const HostConfig& config, std::ostream& out,
                     std::ostream& err) {
    ImportOptions options;
    if (!ParseArguments(args, options, err)) return kExitUsage;

    Host* h = nullptr;
    try {
        h = &StartHost(config);
    } catch (const std::exception& e) {
        err << "quorin: cannot start the host: " << e.what() << '\n';
        return kExitFailed;
    }
    for (const LibraryRecord& r : h->Libraries())
        if (r.outcome == LibraryOutcome::Failed) err << "quorin: " << r.fileName << " was not loaded: " << r.note << '\n';
    // The host's own copy of the runtime talks to this host.
    SetClient(h->Client());
    gManager = new TMappedAdaptedObjectManager;
    MapLogReportAdapters<Manager>(*gManager);

    int exitCode = kExitDone;
    {
        ComPtr<IImporterRegistry> registry;
        try {
            registry = GetImporterRegistry();
        } catch (const std::exception& e) {
            err << "quorin import: " << e.what() << '\n';
        }
        if (!registry) {
            err << "quorin import: the import manager Atrium is not loaded\n";
            exitCode = kExitFailed;
        } else {
            const std::vector<Importer> importers = RegisteredImporters(registry.get());
            ComPtr<TerminalStatus> status(new TerminalStatus(out, options.progress));
            for (const std::string& file : options.files) {
                TLogReport report(ChangeFileExt(ExtractFileName(Utf8ToAnsi(file)), ".PrjPcb"));
                ComPtr<ILogReport> log;
                Manager().GetInterface(&report, log);
                if (!ImportOne(importers, file, options, log.get(), status.get(), out, err)) exitCode = kExitFailed;
            }
        }
    }
    // Every reference into the plug-ins goes before the plug-ins do.
    delete gManager;
    gManager = nullptr;
    SetClient(nullptr);
    StopHost();
    FinalizeWorkspaceUnit();
    return exitCode;
}

}  // namespace host
