// A small importer plug-in on the framework. It reads ".toy" designs and
// ".tlb" libraries, plain text whose first line is "TOY" and whose other
// lines are "PART <name>", "WARN <text>" or "ERROR <text>", and writes one
// text document per design listing its parts.
#include <fstream>
#include <string>
#include <vector>

#include "ImporterController.h"
#include "ImporterFile.h"
#include "LogReport.h"
#include "RT_Startup.h"
#include "RT_Workspace.h"
#include "StatusHandler.h"

namespace {

// Implements the importer in two layers: the controller answers questions about paths and makes
// file objects, and the file object does the analysing and writing. KindOfFile is the single test
// of acceptance for both. Importer files and log sections reach clients as interfaces made by
// gManager, so the start function has to run before the controller is used. Nothing parsed is
// kept: the text is read again by each operation, so Import does not depend on an earlier Analyze.
TMappedAdaptedObjectManager* gManager = nullptr;
// Valid only between start and stop, as the pointer is not checked. It is a function so that it
// can also serve as the template argument for the log report adapters.
TAdaptedObjectManager& Manager() { return *gManager; }

// A file that cannot be opened gives no lines, the same as an empty one. Binary mode together with
// the removal of one trailing CR makes CRLF and LF files read alike.
std::vector<AnsiString> ReadLines(const AnsiString& fileName) {
    std::vector<AnsiString> lines;
    std::ifstream in(fileName, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Both the first line and the extension must fit. The header is compared exactly, the extension
// without regard to case: "board.toy" gives ".TOY" and so TOY_DESIGN. An empty result means the
// file is not taken.
AnsiString KindOfFile(const AnsiString& fileName) {
    const std::vector<AnsiString> lines = ReadLines(fileName);
    if (lines.empty() || lines[0] != "TOY") return AnsiString();
    const AnsiString ext = UpperCase(ExtractFileExt(fileName));
    if (ext == ".TOY") return "TOY_DESIGN";
    if (ext == ".TLB") return "TOY_LIBRARY";
    return AnsiString();
}

class TToyFile : public TImporterFile {
    QUORIN_ADAPTED_CLASS(TToyFile, TImporterFile)
public:
    using TImporterFile::TImporterFile;

    bool IsValid() override { return !KindOfFile(FileName).empty(); }

    void Analyze(IHandler_Status* status) override {
        TImporterFile::Analyze(status);
        const std::vector<AnsiString> lines = ReadLines(FileName);
        // The total counts the header and the unreported lines too, because the loop steps once
        // per line: five lines, five steps.
        if (status) OleCheck(status->StartProgress(static_cast<int32_t>(lines.size())));
        for (const AnsiString& line : lines) {
            // Searching backwards from position 0 can match only at the start of the line, so this
            // is a prefix test.
            if (line.rfind("PART ", 0) == 0) AddMessage("Component " + line.substr(5));
            if (status) OleCheck(status->StepProgress(1));
        }
        // Must name the file as Import does, for example board.toy to board.txt.
        AddMessage("Document " + ChangeFileExt(ExtractFileName(FileName), ".txt"));
        if (status) OleCheck(status->FinishProgress());
    }

    // Status, log section and project may each be null, and that part of the work is then left
    // out; the text document is written either way.
    void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                IProject* project) override {
        const AnsiString output = IncludeTrailingBackslash(targetFolder) + ChangeFileExt(ExtractFileName(FileName), ".txt");
        if (status) OleCheck(status->SetText2(AnsiToWide("Importing " + ExtractFileName(FileName))));
        const std::vector<AnsiString> lines = ReadLines(FileName);
        ComPtr<ILogSection> parts;
        if (logSection) {
            OleCheck(logSection->AddNote(AnsiToWide("Read " + IntToStr(static_cast<int64_t>(lines.size())) + " lines")));
            parts = ComFetch<ILogSection>([&](ILogSection*& s) { return logSection->AddSection(u"Parts", s); });
        }
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        // Starts at 1 to pass over the "TOY" header line.
        for (size_t i = 1; i < lines.size(); ++i) {
            const AnsiString& line = lines[i];
            if (line.rfind("PART ", 0) == 0) {
                out << line.substr(5) << "\r\n";
                if (parts) OleCheck(parts->AddText(cLogEvent, AnsiToWide("Placed " + line.substr(5))));
            } else if (line.rfind("WARN ", 0) == 0 && logSection) {
                OleCheck(logSection->AddText(cLogWarning, AnsiToWide(line.substr(5))));
            } else if (line.rfind("ERROR ", 0) == 0 && logSection) {
                // "ERROR " is six characters long, one more than the other two prefixes, hence the
                // 6.
                OleCheck(logSection->AddText(cLogError, AnsiToWide(line.substr(6))));
            }
        }
        // Closing flushes the buffer, so a failed open, write or flush shows in the stream's state
        // before the project is told of the document.
        out.close();
        if (!out) throw Exception("Cannot write " + output);
        if (project) OleCheck(project->AddSourceDocument(AnsiToWide(output)));
    }
};

class TToyController : public TImporterController {
public:
    // The order of these calls fixes the index by which clients ask for a kind: design 0, library
    // 1.
    TToyController() : TImporterController("Toy", "Toy designs and libraries") {
        AddDocKind("TOY_DESIGN", "Toy Designs (*.TOY)");
        AddDocKind("TOY_LIBRARY", "Toy Libraries (*.TLB)");
    }

    HRESULT GetDocKindOfFile(const WideString& fileName, WideString& kind) override {
        // Cleared before the guarded call, so a failure inside leaves the caller with an empty
        // kind and no stale text.
        kind.clear();
        return SafeCall([&] { kind = AnsiToWide(KindOfFile(WideToAnsiString(fileName))); });
    }

    HRESULT CanImportFile(const WideString& fileName, bool& result) override {
        result = false;
        return SafeCall([&] { result = !KindOfFile(WideToAnsiString(fileName)).empty(); });
    }

    // The direct road: the design goes into an "Imported <name>" folder beside
    // it and the log report beside the design.
    HRESULT ImportFile(const WideString& fileName) override {
        return SafeCall([&] {
            const AnsiString path = WideToAnsiString(fileName);
            TToyFile file(path);
            // Leaves only the lambda, so a file that is not taken ends without an error and
            // without a folder or log.
            if (!file.IsValid()) return;
            const AnsiString base = ChangeFileExt(ExtractFileName(path), "");
            const AnsiString folder = CreateImportedFolder(ExtractFilePath(path), base, false);
            TLogReport report(base);
            ComPtr<ILogSection> section;
            Manager().GetInterface(report.AddSection("Document - " + path), section);
            ComPtr<IHandler_Status> status = NewStatusBarHandler();
            // There is no project on this road, so the document is just written. The log is saved
            // afterwards, once it holds everything the import reported.
            file.Import(status.get(), section.get(), folder, nullptr);
            report.SaveToFile(ChangeFileExt(path, ".LOG"));
        });
    }

    HRESULT CreateImporterFile(const WideString& fileName, IImporterFile*& file) override {
        file = nullptr;
        return SafeCall([&] {
            auto* toy = new TToyFile(WideToAnsiString(fileName));
            // On refusal, or when no interface can be made, the object is deleted here and the
            // caller gets S_OK with a null file. Otherwise it lives on behind the interface.
            if (!toy->IsValid() || !Manager().GetInterface(toy, file)) delete toy;
        });
    }
};

void StartToyImporter() {
    gManager = new TMappedAdaptedObjectManager;
    gManager->Map<TImporterFile, TImporterFileAdapter>();
    MapLogReportAdapters<Manager>(*gManager);
    // Comes last, so the manager and its mappings are ready before a client can reach the
    // controller.
    SetImporterController(new TToyController);
}

void StopToyImporter() {
    // The controller goes first because its methods use the manager deleted next.
    SetImporterController(nullptr);
    delete gManager;
    gManager = nullptr;
}

}  // namespace

QUORIN_LIBRARY_STARTUP(StartToyImporter, StopToyImporter)
QUORIN_IMPORTER_ENTRY_POINT()
