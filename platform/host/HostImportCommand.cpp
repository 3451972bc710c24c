#include "HostImportCommand.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>

#include "DynLib.h"
#include "HostClient.h"
#include "HostErrors.h"
#include "HostTextDocument.h"
#include "ImporterController.h"
#include "ImporterObject.h"
#include "LogReport.h"
#include "ProjectManager.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_DocumentUtils.h"
#include "RT_PcbBinding.h"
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
// A path keeps the file system's own bytes from the command line to open():
// as an AnsiString it holds those bytes, and its WideString form maps each
// byte to one character (Windows-1252 both ways, total), so the path crosses
// the libraries unchanged. It is printed as it came.
std::string PathText(const WideString& path) { return WideToAnsiString(path); }
const std::string& PathText(const AnsiString& path) { return path; }

// The reason an importer left as the thread's error information when it
// refused a file it knows (RefuseFile: the source names it a refusal); empty
// when it left none. Other error information (an exception caught inside
// the importer leaves its message too) is no reason.
std::string TakeReason() {
    WideString source, description;
    if (!TakeThreadError(source, description) || source != cRefusalSource) return std::string();
    return Utf8(description);
}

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

// Why the importers refused a file: the first reason an importer left with
// its answer (an importer that knows the file but does not take it says why
// in the thread's error information: RefuseFile), with the importer's name.
struct Refusal {
    const Importer* importer = nullptr;
    std::string reason;
    void Take(const Importer& by) {
        std::string why = TakeReason();
        if (reason.empty() && !why.empty()) {
            importer = &by;
            reason = std::move(why);
        }
    }
};

// The first importer that can import the file and makes an importer file
// of it; false when none does (refusal then holds the first reason given).
bool TakeFile(const std::vector<Importer>& importers, const WideString& path, const Importer*& taker,
              ComPtr<IImporterFile>& file, Refusal& refusal) {
    for (const Importer& importer : importers) {
        bool can = false;
        ClearThreadError();
        if (FAILED(importer.controller->CanImportFile(path, can)) || !can) {
            refusal.Take(importer);
            continue;
        }
        IImporterFile* raw = nullptr;
        ClearThreadError();
        if (FAILED(importer.controller->CreateImporterFile(path, raw)) || !raw) {
            refusal.Take(importer);
            continue;
        }
        ClearThreadError();
        file = ComPtr<IImporterFile>::attach(raw);
        taker = &importer;
        return true;
    }
    return false;
}

// Why a file cannot be imported by any importer, whatever its format: it
// cannot be opened for reading, or it is empty. Empty for a folder and for a
// file that can be read and holds something.
std::string GenericRefusal(const AnsiString& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return std::string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
    const bool empty = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
    ::close(fd);
    return empty ? "is empty: there is nothing to import" : std::string();
}

// The first bytes of a file, at most count of them; empty when it cannot be read.
std::string FileHead(const AnsiString& path, size_t count) {
    std::string head(count, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string();
    size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, head.data() + got, count - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    head.resize(got);
    return head;
}

uint32_t LittleEndian32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return v;
}

// A compound file whose header names sectors (of its allocation table, its
// directory) beyond the file's end, or whose size is no whole number of
// sectors, is damaged or cut short.
bool CompoundFileIsWhole(const std::string& header, uint64_t fileSize) {
    if (header.size() < 512) return false;
    const unsigned shift = static_cast<unsigned char>(header[30]) | static_cast<unsigned char>(header[31]) << 8;
    if (shift != 9 && shift != 12) return false;
    const uint64_t sector = uint64_t{1} << shift;
    if (fileSize < sector || (fileSize - sector) % sector != 0) return false;
    const uint64_t sectors = (fileSize - sector) / sector;
    constexpr uint32_t cNoSector = 0xFFFFFFFE;  // the end of a chain, and above it the free and special marks
    const uint32_t tableSectors = LittleEndian32(header, 44);
    if (tableSectors == 0 || tableSectors > 109 || LittleEndian32(header, 48) >= sectors) return false;
    for (uint32_t i = 0; i < tableSectors; ++i) {
        const uint32_t at = LittleEndian32(header, 76 + 4 * i);
        if (at >= cNoSector || at >= sectors) return false;
    }
    return true;
}

// What a file that no importer recognises is, when its first bytes say so:
// a compound file (damaged, or of a kind no importer reads), a text file in
// UTF-16; empty otherwise.
std::string WhatTheFileIs(const AnsiString& path) {
    const std::string head = FileHead(path, 512);
    static const std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (head.compare(0, compound.size(), compound) == 0) {
        struct stat st {};
        const uint64_t size = ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
        return CompoundFileIsWhole(head, size) ? "a compound file of a kind no importer reads"
                                               : "a compound file that is damaged or cut short";
    }
    const bool marked = head.size() >= 2 && ((head[0] == '\xFF' && head[1] == '\xFE') || (head[0] == '\xFE' && head[1] == '\xFF'));
    // Without the mark: text of ASCII letters in UTF-16 has a zero byte in
    // every other place and none in the others.
    size_t evenZeros = 0, oddZeros = 0;
    const size_t pairs = std::min<size_t>(head.size() / 2, 64);
    for (size_t i = 0; i < pairs; ++i) {
        evenZeros += head[2 * i] == '\0';
        oddZeros += head[2 * i + 1] == '\0';
    }
    const bool unmarked = pairs >= 8 && (std::max(evenZeros, oddZeros) * 10 >= pairs * 9) && std::min(evenZeros, oddZeros) == 0;
    if (marked || unmarked) return "a UTF-16 text file: save it as ANSI or UTF-8";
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

// ---------------------------------------------------------------------------
// The foreign-file road: a file that an importer recognises as one of its
// document kinds but does not take on its file road is opened as the host's
// File > Open does, through the editor exports of that importer's own
// library, into a new document of the import's project.

using TRecognisedFile = bool (*)(const PcbShortString* fileName);
using TImportFileIntoSch = bool (*)(const PcbShortString* fileName, const PcbShortString* unused, void* document);
using TImportFileIntoPcb = bool (*)(const PcbShortString* fileName, const PcbShortString* unused, PcbHandle board);

// The import manager loads the "*.IWZ" libraries of the System folder; the
// one whose GetImporterController hands out this very controller is its
// library. Nothing is loaded here; nullptr when no loaded library gives it.
HMODULE LibraryOfController(const std::string& systemFolder, IImporterController* controller) {
    DIR* dir = ::opendir(systemFolder.c_str());
    if (!dir) return nullptr;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".IWZ") == 0) names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        HMODULE module = GetModuleHandle((systemFolder + name).c_str());
        if (!module) continue;
        auto entry = reinterpret_cast<TGetImporterController>(GetProcAddress(module, "GetImporterController"));
        if (!entry) continue;
        IImporterController* handed = nullptr;
        entry(&handed);
        ComPtr<IImporterController> held = ComPtr<IImporterController>::attach(handed);
        if (held.get() == controller) return module;
    }
    return nullptr;
}

enum class EditorKind { Schematic, Pcb };

struct ForeignTaker {
    const Importer* importer = nullptr;
    EditorKind kind = EditorKind::Schematic;
    TImportFileIntoSch intoSch = nullptr;
    TImportFileIntoPcb intoPcb = nullptr;
};

// The first importer that names a document kind for the file while its file
// road refuses it, and whose library's editor exports take the file: the
// schematic export when its schematic test accepts the file, else the PCB
// export. knower: the first importer that names a kind for the file and
// refuses it, whether or not its library has an editor road for it.
bool TakeForeignFile(const std::vector<Importer>& importers, const std::string& systemFolder, const AnsiString& path,
                     ForeignTaker& taker, const Importer*& knower) {
    knower = nullptr;
    if (!FileExists(path) || DirectoryExists(path)) return false;
    const WideString wide = AnsiToWide(path);
    for (const Importer& importer : importers) {
        WideString kind;
        bool can = false;
        if (FAILED(importer.controller->GetDocKindOfFile(wide, kind)) || kind.empty()) continue;
        if (FAILED(importer.controller->CanImportFile(wide, can)) || can) continue;
        if (!knower) knower = &importer;
        HMODULE library = LibraryOfController(systemFolder, importer.controller.get());
        if (!library) continue;
        auto recognisedSch = reinterpret_cast<TRecognisedFile>(GetProcAddress(library, "RecognisedSchFile"));
        auto intoSch = reinterpret_cast<TImportFileIntoSch>(GetProcAddress(library, "ImportFileIntoSch"));
        auto recognisedPcb = reinterpret_cast<TRecognisedFile>(GetProcAddress(library, "RecognisedPCBFile"));
        auto intoPcb = reinterpret_cast<TImportFileIntoPcb>(GetProcAddress(library, "ImportFileIntoPcb"));
        // The exports take names of at most 255 characters.
        if (path.size() > 255) continue;
        const PcbShortString name = PcbShortString::From(path);
        if (recognisedSch && intoSch && recognisedSch(&name)) {
            taker = ForeignTaker{&importer, EditorKind::Schematic, intoSch, nullptr};
            return true;
        }
        if (recognisedPcb && intoPcb && recognisedPcb(&name)) {
            taker = ForeignTaker{&importer, EditorKind::Pcb, nullptr, intoPcb};
            return true;
        }
    }
    return false;
}

bool ProjectHolds(IProject* project, const WideString& path) {
    if (!project) return false;
    int32_t count = 0;
    OleCheck(project->GetDocumentCount(count));
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IDocument> d = ComFetch<IDocument>([&](IDocument*& r) { return project->GetDocument(i, r); });
        WideString held;
        if (d && SUCCEEDED(d->GetFullPath(held)) && SameText(WideToAnsiString(held), WideToAnsiString(path)))
            return true;
    }
    return false;
}

// The editor road into the project folder. The editor reads the file of the
// document it fills and writes what else it makes beside that document, so
// the file is copied into the (new) project folder first and the copy is
// removed again at the end; the new document is saved under the name the
// editor gave it, else the file's name with the kind's default extension.
// Throws with the reason when nothing could be imported.
void ImportThroughEditor(const ForeignTaker& taker, const AnsiString& path, ILogSection* section,
                         const AnsiString& folder, IProject* project) {
    HostClient* host = CurrentClient();
    if (!host) throw Exception("no host is running");
    const bool schematic = taker.kind == EditorKind::Schematic;
    const AnsiString copy = IncludeTrailingPathDelimiter(folder) + ExtractFileName(path);
    if (copy.size() > 255) throw Exception("the path " + copy + " is too long for the editor road (255 characters)");
    std::error_code error;
    if (std::filesystem::exists(copy.c_str(), error) ||
        !std::filesystem::copy_file(path.c_str(), copy.c_str(), std::filesystem::copy_options::none, error))
        throw Exception("the file could not be copied into " + folder);
    struct RemoveCopy {
        const AnsiString& copy;
        ~RemoveCopy() {
            std::error_code ignored;
            std::filesystem::remove(copy.c_str(), ignored);
        }
    } removeCopy{copy};

    const WideString kind = schematic ? u"SCH" : u"PCB";
    IServerDocument* raw = nullptr;
    OleCheck(host->CreateNewDocument(kind, AnsiToWide(copy), WideString(), 0, raw));
    ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
    if (!document) throw Exception("the host made no document for the file");
    struct CloseDocument {
        HostClient* host;
        IServerDocument* document;
        ~CloseDocument() { host->CloseDocument(document); }
    } closeDocument{host, document.get()};

    bool imported = false;
    {
        host->SetEditorImport(section, project, AnsiToWide(path));
        struct ClearContext {
            HostClient* host;
            ~ClearContext() { host->SetEditorImport(nullptr, nullptr); }
        } clearContext{host};
        const PcbShortString name = PcbShortString::From(copy), unused = PcbShortString::From("");
        ClearThreadError();
        if (schematic) {
            imported = taker.intoSch(&name, &unused, document.get());
        } else {
            PcbHandle board = Pcb_GetBoardHandleFromFullFileName(&name);
            if (!board) throw Exception("the host made no board for the file");
            imported = taker.intoPcb(&name, &unused, board);
        }
    }
    if (!imported)
        throw Exception(taker.importer->name + " did not import the file through its " +
                        (schematic ? "schematic" : "PCB") + " editor's road");

    WideString saved;
    OleCheck(document->GetFileName(saved));
    if (SameText(WideToAnsiString(saved), copy)) {
        WideString extension;
        OleCheck(host->GetDefaultExtension(kind, extension));
        AnsiString target = ChangeFileExt(copy, "." + WideToAnsiString(extension));
        for (int n = 1; FileExists(target); ++n)
            target = ChangeFileExt(copy, "") + "_" + IntToStr(n) + "." + WideToAnsiString(extension);
        saved = AnsiToWide(target);
        OleCheck(document->SetFileName(saved));
    }
    // Nothing is saved outside the project folder.
    const AnsiString savedPath = ExpandFileName(WideToAnsiString(saved));
    if (savedPath.rfind(IncludeTrailingPathDelimiter(folder), 0) != 0)
        throw Exception(taker.importer->name + " named the document " + savedPath + ", outside the project folder");
    SaveDocumentAs(document.get(), true, schematic ? "SCH Binary Files" : "PCB Binary Files");
    if (project && !ProjectHolds(project, saved)) OleCheck(project->AddSourceDocument(saved));
}

// The documents of a project, its own and its generated ones, by path.
std::vector<WideString> DocumentsOf(IProject* project) {
    std::vector<WideString> paths;
    if (!project) return paths;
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
            paths.push_back(path);
        }
    }
    return paths;
}

// The projects a project group file names, in its order; none when there
// is no such file.
std::vector<AnsiString> ProjectsOfGroup(const AnsiString& groupFile) {
    std::string text;
    if (groupFile.empty() || !ReadWholeFile(groupFile, text)) return {};
    return ProjectPathsOfGroup(text);
}

// What one import wrote: its project (or the projects of the project group
// it wrote) with their documents.
struct Written {
    struct Project {
        WideString file;  // empty: the workspace's free documents
        std::vector<WideString> documents;
    };
    AnsiString group;  // the project group file, when the import wrote one
    std::vector<Project> projects;
};

Written WhatWasWritten(IProject* project, const AnsiString& groupFile) {
    Written written;
    if (project) {
        Written::Project p;
        OleCheck(project->GetProjectFileName(p.file));
        p.documents = DocumentsOf(project);
        written.projects.push_back(std::move(p));
    }
    // Only a file the host calls a project group is one.
    WideString kind;
    ComPtr<IClient> client = GetClient();
    if (!groupFile.empty() && client && FileExists(groupFile))
        client->GetDocumentKindOfFile(AnsiToWide(groupFile), kind);
    if (!SameText(WideToAnsiString(kind), "ProjectGroup")) return written;
    written.group = groupFile;
    const std::vector<AnsiString> members = ProjectsOfGroup(groupFile);
    ComPtr<IWorkspace> workspace = GetWorkspace();
    for (const AnsiString& member : members) {
        Written::Project p;
        p.file = AnsiToWide(member);
        ComPtr<IProject> open;
        if (workspace)
            open = ComFetch<IProject>([&](IProject*& r) { return workspace->GetProjectByPath(p.file, r); });
        p.documents = DocumentsOf(open.get());
        written.projects.push_back(std::move(p));
    }
    return written;
}

void PrintWritten(const Written& written, std::ostream& out) {
    if (!written.group.empty()) out << "  Project group: " << PathText(written.group) << '\n';
    for (const Written::Project& project : written.projects) {
        // The workspace's free documents have no project file.
        out << "  Project: " << (project.file.empty() ? std::string("(free documents)") : PathText(project.file))
            << '\n';
        for (const WideString& document : project.documents) out << "  Document: " << PathText(document) << '\n';
    }
}

// The documents the import saved: those of what it wrote that are files,
// other than its log; a project group it wrote is one (a project folder
// without designs makes an empty group). The projects are new, so all their
// documents are this import's, wherever they are (a library road writes into
// the library folder); of the workspace's free documents, which may hold
// those of earlier imports, only the ones in the import's folder count.
int SavedDocumentCount(const Written& written, const AnsiString& folder, bool freeDocuments) {
    int count = written.group.empty() || !FileExists(written.group) ? 0 : 1;
    const AnsiString inside = IncludeTrailingPathDelimiter(folder);
    for (const Written::Project& project : written.projects) {
        for (const WideString& document : project.documents) {
            const AnsiString path = ExpandFileName(WideToAnsiString(document));
            if (path.empty() || (freeDocuments && path.rfind(inside, 0) != 0)) continue;
            if (SameText(ExtractFileExt(path), ".LOG")) continue;  // the log is saved after the step
            struct stat st {};
            if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ++count;
        }
    }
    return count;
}

// The host's open document of path; nullptr when none is open.
ComPtr<IServerDocument> OpenDocumentOf(const WideString& path) {
    ComPtr<IClient> client = GetClient();
    if (!client || path.empty()) return nullptr;
    return ComFetch<IServerDocument>([&](IServerDocument*& d) { return client->GetDocumentByPath(path, d); });
}

// Whether the fields of an object line are a quoted name alone: a
// footprint's Pattern="..." and nothing after it.
bool OnlyItsPattern(const std::string& fields) {
    const std::string head = " Pattern=\"";
    if (fields.compare(0, head.size(), head) != 0) return false;
    size_t at = head.size();
    while (at < fields.size() && fields[at] != '"') at += fields[at] == '\\' ? 2 : 1;
    return at + 1 == fields.size();
}

// Whether a saved document holds anything an import put in it, read from
// the host's print of it: a sheet or schematic library any object; a board
// any object but the outline and rules every new board has; a text any
// line. A library's footprint counts when it holds an object or a value of
// its own besides its name: one cut short after its name (the file's errors
// say why) holds nothing of what the file drew. A document the host cannot
// print holds something.
bool HoldsSomething(IServerDocument* document) {
    ComPtr<IHostDocumentDump> dump = document ? ComPtr<IServerDocument>(document).as<IHostDocumentDump>() : nullptr;
    std::string text;
    if (!dump || FAILED(dump->DumpToText(text))) {
        ClearThreadError();
        return true;
    }
    const size_t firstEnd = text.find('\n');
    const std::string first = text.substr(0, firstEnd);
    auto startsWith = [](const std::string& line, const char* head) { return line.rfind(head, 0) == 0; };
    if (startsWith(first, "Schematic sheet ") || startsWith(first, "Schematic library ")) {
        const size_t secondEnd = text.find('\n', firstEnd + 1);
        const std::string second = text.substr(firstEnd + 1, secondEnd - firstEnd - 1);
        const size_t comma = second.rfind(", ");
        return comma == std::string::npos || std::atol(second.c_str() + comma + 2) > 0;
    }
    if (startsWith(first, "PCB document ") || startsWith(first, "PCB library ")) {
        const bool library = startsWith(first, "PCB library ");
        size_t start = firstEnd + 1;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            // An object line: indent, kind name, " #", its number.
            const size_t kindAt = line.find_first_not_of(' ');
            const size_t mark = line.find(" #");
            if (kindAt == std::string::npos || mark == std::string::npos || mark <= kindAt ||
                !std::isdigit(static_cast<unsigned char>(mark + 2 < line.size() ? line[mark + 2] : ' ')))
                continue;
            const std::string kind = line.substr(kindAt, mark - kindAt);
            if (kind.find_first_of(" =:(") != std::string::npos) continue;
            if (kind == "BoardOutline" || kind == "Rule") continue;
            if (library && kind == "Component") {
                const size_t fields = line.find_first_not_of("0123456789", mark + 2);
                if (fields == std::string::npos || OnlyItsPattern(line.substr(fields))) continue;
            }
            return true;
        }
        return false;
    }
    return firstEnd != 0 && !text.empty();
}

// The text of the first error line of a saved log, or of its first error
// line that holds part; empty when there is none.
std::string FirstLoggedError(const AnsiString& logFile, const std::string& part = std::string()) {
    std::string bytes;
    if (!ReadWholeFile(logFile, bytes)) return std::string();
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t word = line.find_first_not_of(" \t");
        const size_t colon = line.find(':');
        if (word == std::string::npos || line.compare(word, 5, "Error") != 0 || colon == std::string::npos) continue;
        if (!part.empty() && line.find(part) == std::string::npos) continue;
        const size_t text = line.find_first_not_of(' ', colon + 1);
        if (text != std::string::npos) return line.substr(text);
    }
    return std::string();
}

// What became of the documents an import saved (its log aside).
struct SavedState {
    AnsiString unsaved;      // a document whose save failed, as the log says (the host's "Cannot save" line)
    std::string unsavedWhy;  // that line
    bool anyContent = false;  // a saved document holds something
    bool anyDocument = false;
};

// Whether the saved file of a document holds something: the open document,
// else the file opened for the question and closed again.
bool SavedFileHoldsSomething(const WideString& document) {
    if (ComPtr<IServerDocument> open = OpenDocumentOf(document)) return HoldsSomething(open.get());
    ComPtr<IClient> client = GetClient();
    if (!client) return true;
    IServerDocument* raw = nullptr;
    if (FAILED(client->OpenDocument(WideString(), document, raw)) || !raw) {
        ClearThreadError();
        return true;
    }
    ComPtr<IServerDocument> opened = ComPtr<IServerDocument>::attach(raw);
    const bool holds = HoldsSomething(opened.get());
    client->CloseDocument(opened.get());
    return holds;
}

SavedState StateOfSaved(const Written& written, const AnsiString& folder, bool freeDocuments, const AnsiString& logFile,
                        bool errorsLogged) {
    SavedState state;
    const AnsiString inside = IncludeTrailingPathDelimiter(folder);
    for (const Written::Project& project : written.projects) {
        for (const WideString& document : project.documents) {
            const AnsiString path = ExpandFileName(WideToAnsiString(document));
            if (path.empty() || (freeDocuments && path.rfind(inside, 0) != 0)) continue;
            if (SameText(ExtractFileExt(path), ".LOG")) continue;
            struct stat st {};
            if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            state.anyDocument = true;
            if (!errorsLogged) return state;  // holding something or not, nothing was lost
            if (state.unsaved.empty()) {
                std::string why = FirstLoggedError(logFile, "Cannot save " + path + ":");
                if (!why.empty()) {
                    state.unsaved = path;
                    state.unsavedWhy = std::move(why);
                }
            }
            if (!state.anyContent && st.st_size > 0 && SavedFileHoldsSomething(document)) state.anyContent = true;
        }
    }
    // The workspace's free documents need not name every file such an
    // import writes (a database library's schematic library is beside its
    // document); the import's folder is its own, new with it, so what else
    // it holds is the import's too.
    if (freeDocuments && state.anyDocument && !state.anyContent) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
            const AnsiString path = entry.path().string();
            struct stat st {};
            if (SameText(ExtractFileExt(path), ".LOG") || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
                st.st_size == 0)
                continue;
            if (SavedFileHoldsSomething(AnsiToWide(path))) {
                state.anyContent = true;
                break;
            }
        }
    }
    return state;
}

// After a failed import: the files of no bytes it made (for documents it
// never saved, a log it could not write) go; nothing with content goes.
void RemoveEmptyFiles(const Written& written, const AnsiString& folder, bool freeDocuments, const AnsiString& logFile) {
    const AnsiString inside = IncludeTrailingPathDelimiter(folder);
    std::vector<AnsiString> paths{logFile};
    for (const Written::Project& project : written.projects)
        for (const WideString& document : project.documents) paths.push_back(ExpandFileName(WideToAnsiString(document)));
    for (const AnsiString& path : paths) {
        if (path.empty() || (freeDocuments && path.rfind(inside, 0) != 0)) continue;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) ::unlink(path.c_str());
    }
}

// The project import of one file and what it wrote: the project folder in
// the output folder, the step, the log and the counts printed. Answers true
// only when the step succeeded, saved at least one document and the log was
// written; otherwise the reason is printed on standard error and, when the
// log is still to be written, logged in the file's section.
bool ImportIntoProject(const AnsiString& path, const std::string& argument, const ImportOptions& options,
                       const TProjectTarget& target,
                       const std::function<void(ILogSection*, const AnsiString&, IProject*)>& import,
                       const std::function<bool(const AnsiString&)>& saveLog, ILogReport* log,
                       TerminalStatus* status, std::ostream& out, std::ostream& err) {
    bool failed = false;
    AnsiString importFolder;
    // why on standard error, logged as text in the file's section.
    auto fail = [&](ILogSection* section, const std::string& why, const std::string& text) {
        failed = true;
        err << "quorin import: " << argument << ": " << why << '\n';
        if (section) OleCheck(section->AddText(cLogError, Utf8ToWide(text)));
    };
    TProjectFileImport step{path, [&](ILogSection* section, const AnsiString& folder, IProject* project) {
                                importFolder = folder;
                                ClearThreadError();
                                try {
                                    import(section, folder, project);
                                } catch (const std::exception& e) {
                                    fail(section, std::string("the import failed: ") + e.what(),
                                         std::string("Import failed: ") + e.what());
                                    return;
                                }
                                // The log and the project are saved after this step.
                                const AnsiString group = target.FreeDocuments ? AnsiString() : folder + target.ProjectName;
                                if (SavedDocumentCount(WhatWasWritten(project, group), folder, target.FreeDocuments) == 0)
                                    fail(section, "the import wrote no document", "The import wrote no document");
                            }};
    if (saveLog) step.SaveLog = saveLog;
    const AnsiString folder =
        options.outFolder.empty() ? ExtractFilePath(path) : ExpandFileName(options.outFolder);
    if (!ForceDirectories(folder))  // true at once for a folder that exists
        throw Exception("cannot make the output folder " + folder + ": " + std::strerror(errno));
    ComPtr<IProject> project;
    AnsiString logFile;
    const size_t notesBefore = CurrentHost() ? CurrentHost()->Messages().size() : 0;
    const bool logWritten = ImportFilesAsProject(target, {step}, status, log, project, folder, logFile);
    // What the host itself noted during the import (a coordinate held at
    // the edge of its range, naming the object), as the other commands say it.
    if (Host* h = CurrentHost())
        for (size_t i = notesBefore; i < h->Messages().size(); ++i) out << "  Host: " << h->Messages()[i] << '\n';
    const AnsiString group = target.FreeDocuments || importFolder.empty() ? AnsiString() : importFolder + target.ProjectName;
    const Written written = WhatWasWritten(project.get(), group);
    PrintWritten(written, out);
    out << "  Log: " << PathText(logFile) << (logWritten ? "" : " (not written)") << '\n';
    // The counts are those of the saved log's own lines, whoever wrote them.
    int32_t errors = 0, warnings = 0, events = 0;
    if (!logWritten || !CountLogFileLines(logFile, errors, warnings, events))
        OleCheck(log->GetCounts(errors, warnings, events));
    out << "  Errors: " << errors << ", warnings: " << warnings << ", events: " << events << '\n';
    if (!logWritten) {
        failed = true;
        err << "quorin import: " << argument << ": the log report " << PathText(logFile) << " could not be written\n";
    }
    if (!failed) {
        const SavedState state = StateOfSaved(written, importFolder.empty() ? folder : importFolder,
                                              target.FreeDocuments, logFile, errors > 0);
        if (!state.unsaved.empty()) {
            // A save that failed: the file holds an earlier state, or none.
            failed = true;
            const size_t reason = state.unsavedWhy.find("Cannot save ");
            err << "quorin import: " << argument << ": " << state.unsavedWhy.substr(reason) << '\n';
        } else if (errors > 0 && state.anyDocument && !state.anyContent) {
            // The file held what its errors are about, and none of it was kept.
            failed = true;
            const std::string why = FirstLoggedError(logFile);
            err << "quorin import: " << argument << ": nothing of the file was imported (every document is empty)"
                << (why.empty() ? "" : ": " + why) << '\n';
        }
    }
    if (failed) RemoveEmptyFiles(written, importFolder.empty() ? folder : importFolder, target.FreeDocuments, logFile);
    return !failed;
}

// Imports one file; answers whether it was imported.
bool ImportOne(const std::vector<Importer>& importers, const std::string& systemFolder, const std::string& argument,
               const ImportOptions& options, ILogReport* log, TerminalStatus* status, std::ostream& out,
               std::ostream& err) {
    // A folder is a file to some importers (DxDesigner): the importers'
    // CanImportFile decides, not the kind of path. The path stays in the
    // file system's own bytes.
    AnsiString path = ExpandFileName(argument);
    if (path.size() > 1) path = ExcludeTrailingPathDelimiter(path);
    out << "File " << PathText(path) << '\n';
    auto refuse = [&](const std::string& why) {
        err << "quorin import: " << argument << ": " << why << '\n';
        return false;
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return refuse("no such file");  // neither a file nor a folder
    // What no format can import: a file that cannot be read, an empty file.
    if (const std::string why = GenericRefusal(path); !why.empty()) return refuse(why);
    const AnsiString projectName = ChangeFileExt(ExtractFileName(path), ".PrjPcb");
    const Importer* taker = nullptr;
    ComPtr<IImporterFile> file;
    Refusal refusal;
    if (!TakeFile(importers, AnsiToWide(path), taker, file, refusal)) {
        // A companion file (a PADS CAE decal library) that its importer
        // refuses alone, naming the file it goes with, is taken by that file
        // when the command names that file too, from the same folder.
        if (!refusal.reason.empty())
            for (const std::string& other : options.files) {
                const AnsiString main = ExpandFileName(other);
                if (main == path || ExtractFilePath(main) != ExtractFilePath(path)) continue;
                const AnsiString name = ExtractFileName(main);
                const size_t at = refusal.reason.find(" " + name);
                const size_t end = at == std::string::npos ? at : at + 1 + name.size();
                if (at == std::string::npos || (end < refusal.reason.size() && std::isalnum(static_cast<unsigned char>(
                                                                                      refusal.reason[end]))))
                    continue;
                out << "  Taken with " << PathText(main) << '\n';
                return true;
            }
        const Importer* knower = nullptr;
        ForeignTaker foreign;
        if (const Importer* knows = Recogniser(importers, AnsiToWide(path))) {
            if (!refusal.reason.empty()) return refuse(refusal.reason);
            return refuse(knows->name + " recognises this file but cannot import it from the command line yet");
        }
        if (TakeForeignFile(importers, systemFolder, path, foreign, knower)) {
            out << "  Importer: " << foreign.importer->name << " (through its "
                << (foreign.kind == EditorKind::Schematic ? "schematic" : "PCB") << " editor's road)\n";
            try {
                return ImportIntoProject(
                    path, argument, options, TProjectTarget{projectName, projectName, false},
                    [&](ILogSection* section, const AnsiString& folder, IProject* project) {
                        ImportThroughEditor(foreign, path, section, folder, project);
                    },
                    nullptr, log, status, out, err);
            } catch (const std::exception& e) {
                return refuse(e.what());
            }
        }
        if (!refusal.reason.empty()) return refuse(refusal.reason);
        if (knower)
            return refuse(knower->name + " recognises this file but cannot import it from the command line yet");
        if (DirectoryExists(path)) return refuse("is a folder that no importer recognises");
        if (const std::string what = WhatTheFileIs(path); !what.empty())
            return refuse("no importer recognises this file: it is " + what);
        return refuse("no importer recognises this file");
    }
    out << "  Importer: " << taker->name << '\n';

    bool imported = false;
    try {
        bool valid = false;
        ClearThreadError();
        HRESULT hr = file->IsValid(valid);
        if (FAILED(hr) || !valid) {
            // An importer that finds the file not valid may say why.
            const std::string why = FAILED(hr) ? FailureText(hr) : TakeReason();
            err << "quorin import: " << argument << ": not a valid file for " << taker->name
                << (why.empty() ? "" : ": " + why) << '\n';
        } else if (FAILED(hr = file->Analyze(status))) {
            err << "quorin import: " << argument << ": the analysis failed: " << FailureText(hr) << '\n';
        } else {
            // A failing import is logged in the file's section; the project
            // and the log keep what it made.
            auto import = [&](ILogSection* section, const AnsiString& folder, IProject* project) {
                const HRESULT result = file->Import(status, section, AnsiToWide(folder), project);
                if (FAILED(result)) throw Exception(FailureText(result));
            };
            // A format with a report of its own writes the ".LOG" in its format.
            std::function<bool(const AnsiString&)> saveLog;
            if (ComPtr<IImporterFileLog> ownLog = file.as<IImporterFileLog>()) {
                saveLog = [ownLog](const AnsiString& logFile) {
                    bool saved = false;
                    return SUCCEEDED(ownLog->SaveLogToFile(AnsiToWide(logFile), saved)) && saved;
                };
            }
            TProjectTarget target{projectName, projectName, false};
            // A file that knows its own project (a library's package) goes there.
            if (ComPtr<IImporterFileProject> own = file.as<IImporterFileProject>()) {
                WideString folderName, ownProject;
                bool freeDocuments = false;
                OleCheck(own->GetProjectTarget(folderName, ownProject, freeDocuments));
                if (!folderName.empty() && !ownProject.empty())
                    target = TProjectTarget{WideToAnsiString(folderName), WideToAnsiString(ownProject), freeDocuments};
            }
            imported = ImportIntoProject(path, argument, options, target, import, saveLog, log, status, out, err);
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
                TLogReport report(ChangeFileExt(ExtractFileName(file), ".PrjPcb"));
                ComPtr<ILogReport> log;
                Manager().GetInterface(&report, log);
                if (!ImportOne(importers, h->SystemFolder(), file, options, log.get(), status.get(), out, err))
                    exitCode = kExitFailed;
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
