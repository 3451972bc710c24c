// An importer plug-in whose identity comes from a file beside it, so that
// one build serves as many different plug-ins as a test copies: the file
// "<library file>.cfg" holds lines
//   Name=<controller name>          Description=<text>
//   Kind=<kind>|<description>|<extension>   (one line per document kind)
//   Size=<width>x<height>           (the wizard's minimum size)
//   FailName=1                      (GetName answers a failure)
//   Refuse=1                        (the file road refuses every file: no
//                                    CanImportFile, no importer file; the
//                                    kind is still named)
//   Reason=<text>                   (with Refuse=1: the reason it gives for
//                                    refusing a file of its kind, RefuseFile)
//   Editor=SCH or Editor=PCB        (the build with the editor entry points:
//                                    which editor's test accepts files of a kind)
// Its files import like this: a first line "INVALID" makes a file invalid, a
// line "FAIL" makes the import fail, "NOTHING" makes it end at once without
// writing anything, "WARN <text>" logs a warning, "NOTE <text>" a note, "ASK
// <question>" asks it in a Yes/No message box and "FORM" shows a modal form
// (each logs the answer as a warning), and every other line becomes a line
// of "<name>.txt" in the target folder.
// RunWizard and ImportFile append what they were called with to
// "<library file>.calls". It also answers the host workspace's entry
// "GetImporterController_OrcadCIS", so that a copy named "Hearth.dll" stands
// in for a workspace that offers importers.
// Built with CONFIG_IMPORTER_EDITOR_ROAD it also has the editor entry points
// RecognisedSchFile, ImportFileIntoSch, RecognisedPCBFile and
// ImportFileIntoPcb (each call appended to the ".calls" file): an import
// needs an open document of the file's name, logs "WARN <text>" lines into
// the host's import log section, answers false for a "FAIL" line, and a line
// "NAME <file name>" names the document (in its folder).
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "DynLib.h"
#include "Forms.h"
#include "ImporterController.h"
#include "ImporterFile.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_PcbApi.h"
#include "RT_Startup.h"
#include "RT_Workspace.h"

namespace {

struct Kind {
    AnsiString name, description, extension;
};

// Made by the start-up, which may run before the constructors of
// namespace-scope objects: everything it sets lives behind one pointer.
struct TConfig {
    TMappedAdaptedObjectManager manager;
    AnsiString self;  // this library's file
    bool failName = false;
    bool refuse = false;
    AnsiString reason;  // why a file of its kind is refused (Refuse=1)
    AnsiString editor;
    int32_t width = 0, height = 0;
    std::vector<Kind> kinds;
};
TConfig* gConfig = nullptr;

std::vector<AnsiString> ReadLines(const AnsiString& fileName) {
    std::vector<AnsiString> lines;
    std::ifstream in(fileName, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void Record(const AnsiString& call) {
    std::ofstream(gConfig->self + ".calls", std::ios::app) << call << "\n";
}

AnsiString KindOf(const AnsiString& fileName) {
    for (const Kind& k : gConfig->kinds)
        if (SameText(ExtractFileExt(fileName), k.extension)) return k.name;
    return AnsiString();
}

class TConfigFile : public TImporterFile {
    QUORIN_ADAPTED_CLASS(TConfigFile, TImporterFile)
public:
    using TImporterFile::TImporterFile;

    bool IsValid() override {
        const std::vector<AnsiString> lines = ReadLines(FileName);
        return !lines.empty() && lines[0] != "INVALID";
    }

    void Analyze(IHandler_Status* status) override {
        TImporterFile::Analyze(status);
        AddMessage("Lines " + IntToStr(static_cast<int64_t>(ReadLines(FileName).size())));
    }

    void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                IProject* project) override {
        const std::vector<AnsiString> lines = ReadLines(FileName);
        for (const AnsiString& line : lines)
            if (line == "NOTHING") return;
        if (status) {
            OleCheck(status->SetText2(AnsiToWide("Reading " + ExtractFileName(FileName))));
            OleCheck(status->StartProgress(static_cast<int32_t>(lines.size())));
        }
        const AnsiString output = IncludeTrailingBackslash(targetFolder) + ChangeFileExt(ExtractFileName(FileName), ".txt");
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        for (const AnsiString& line : lines) {
            if (line == "FAIL") throw Exception("The design " + ExtractFileName(FileName) + " is broken");
            if (line.rfind("WARN ", 0) == 0) {
                if (logSection) OleCheck(logSection->AddText(cLogWarning, AnsiToWide(line.substr(5))));
            } else if (line.rfind("NOTE ", 0) == 0) {
                if (logSection) OleCheck(logSection->AddNote(AnsiToWide(line.substr(5))));
            } else if (line.rfind("ASK ", 0) == 0) {
                const int answer = MessageDlg(line.substr(4), mtConfirmation, mbYesNo, 0);
                if (logSection)
                    OleCheck(logSection->AddText(cLogWarning, AnsiToWide(line.substr(4) + " " + IntToStr(answer))));
            } else if (line == "FORM") {
                std::unique_ptr<TForm> form(CreateForm<TForm>(nullptr));
                form->SetCaption("Options");
                const int answer = form->ShowModal();
                if (logSection) OleCheck(logSection->AddText(cLogWarning, AnsiToWide("Form " + IntToStr(answer))));
            } else {
                out << line << "\r\n";
            }
            if (status) OleCheck(status->StepProgress(1));
        }
        out.close();
        if (logSection) OleCheck(logSection->AddText(cLogEvent, AnsiToWide("Wrote " + ExtractFileName(output))));
        if (status) OleCheck(status->FinishProgress());
        if (project) OleCheck(project->AddSourceDocument(AnsiToWide(output)));
    }
};

class TConfigController : public TImporterController {
public:
    TConfigController(const AnsiString& name, const AnsiString& description) : TImporterController(name, description) {}

    HRESULT GetName(WideString& name) override {
        if (gConfig->failName) {
            name.clear();
            return E_UNEXPECTED;
        }
        return TImporterController::GetName(name);
    }
    HRESULT GetDocKindOfFile(const WideString& fileName, WideString& kind) override {
        kind.clear();
        return SafeCall([&] { kind = AnsiToWide(KindOf(WideToAnsiString(fileName))); });
    }
    HRESULT CanImportFile(const WideString& fileName, bool& result) override {
        result = false;
        return SafeCall([&] {
            const bool ours = !KindOf(WideToAnsiString(fileName)).empty();
            result = !gConfig->refuse && ours;
            if (gConfig->refuse && ours && !gConfig->reason.empty()) RefuseFile(gConfig->reason);
        });
    }
    HRESULT ImportFile(const WideString& fileName) override {
        return SafeCall([&] { Record("ImportFile " + WideToAnsiString(fileName)); });
    }
    HRESULT GetMinimumSize(int32_t& width, int32_t& height) override {
        width = gConfig->width;
        height = gConfig->height;
        return S_OK;
    }
    HRESULT RunWizard(int32_t mode, int32_t left, int32_t top, int32_t width, int32_t height) override {
        return SafeCall([&] {
            Record("RunWizard " + IntToStr(mode) + " " + IntToStr(left) + " " + IntToStr(top) + " " + IntToStr(width) +
                   " " + IntToStr(height));
        });
    }
    HRESULT CreateImporterFile(const WideString& fileName, IImporterFile*& file) override {
        file = nullptr;
        return SafeCall([&] {
            if (gConfig->refuse || KindOf(WideToAnsiString(fileName)).empty()) return;
            auto* f = new TConfigFile(WideToAnsiString(fileName));
            if (!gConfig->manager.GetInterface(f, file)) delete f;
        });
    }
};

AnsiString ValueAfter(const AnsiString& line, const char* key) {
    const AnsiString k = AnsiString(key) + "=";
    return line.rfind(k, 0) == 0 ? line.substr(k.size()) : AnsiString();
}

void Start() {
    gConfig = new TConfig;
    gConfig->manager.Map<TImporterFile, TImporterFileAdapter>();
    gConfig->self = GetModuleFileName(GetCurrentModuleHandle());
    AnsiString name = "Config", description;
    for (const AnsiString& line : ReadLines(gConfig->self + ".cfg")) {
        if (line.rfind("Name=", 0) == 0) name = ValueAfter(line, "Name");
        if (line.rfind("Description=", 0) == 0) description = ValueAfter(line, "Description");
        if (line.rfind("FailName=", 0) == 0) gConfig->failName = true;
        if (line.rfind("Refuse=", 0) == 0) gConfig->refuse = true;
        if (line.rfind("Reason=", 0) == 0) gConfig->reason = ValueAfter(line, "Reason");
        if (line.rfind("Editor=", 0) == 0) gConfig->editor = ValueAfter(line, "Editor");
        if (line.rfind("Size=", 0) == 0) {
            const AnsiString size = ValueAfter(line, "Size");
            gConfig->width = StrToIntDef(size.substr(0, size.find('x')), 0);
            gConfig->height = StrToIntDef(size.substr(size.find('x') + 1), 0);
        }
        if (line.rfind("Kind=", 0) == 0) {
            const AnsiString v = ValueAfter(line, "Kind");
            const size_t a = v.find('|'), b = v.rfind('|');
            gConfig->kinds.push_back(Kind{v.substr(0, a), v.substr(a + 1, b - a - 1), v.substr(b + 1)});
        }
    }
    auto* controller = new TConfigController(name, description);
    for (const Kind& k : gConfig->kinds) controller->AddDocKind(k.name, k.description);
    SetImporterController(controller);
}

void Stop() {
    SetImporterController(nullptr);
    delete gConfig;
    gConfig = nullptr;
}

}  // namespace

QUORIN_LIBRARY_STARTUP(Start, Stop)
QUORIN_IMPORTER_ENTRY_POINT()

QUORIN_EXPORT void GetImporterController_OrcadCIS(IImporterController** controller) {
    HandOutImporterController(controller);
}

#ifdef CONFIG_IMPORTER_EDITOR_ROAD
namespace {

bool Recognised(const PcbShortString* fileName, const char* editor, const char* entry) {
    if (!fileName || !gConfig) return false;
    Record(AnsiString(entry) + " " + fileName->Str());
    return SameText(gConfig->editor, editor) && !KindOf(fileName->Str()).empty();
}

bool ImportIntoDocument(const PcbShortString* fileName, const char* entry) {
    if (!fileName || !gConfig) return false;
    const AnsiString name = fileName->Str();
    Record(AnsiString(entry) + " " + name);
    try {
        ComPtr<IClient> client = GetClient();
        if (!client) return false;
        IServerDocument* raw = nullptr;
        if (FAILED(client->GetDocumentByPath(AnsiToWide(name), raw)) || !raw) return false;
        ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
        ComPtr<ILogSection> log;
        if (ComPtr<IClientEditorImport> context = client.as<IClientEditorImport>())
            OleCheck(context->GetImportLogSection(*log.put()));
        for (const AnsiString& line : ReadLines(name)) {
            if (line == "FAIL") return false;
            if (line.rfind("WARN ", 0) == 0 && log) OleCheck(log->AddText(cLogWarning, AnsiToWide(line.substr(5))));
            if (line.rfind("NAME ", 0) == 0)
                OleCheck(document->SetFileName(AnsiToWide(ExtractFilePath(name) + line.substr(5))));
        }
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

QUORIN_EXPORT bool RecognisedSchFile(const PcbShortString* fileName) {
    return Recognised(fileName, "SCH", "RecognisedSchFile");
}
QUORIN_EXPORT bool ImportFileIntoSch(const PcbShortString* fileName, const PcbShortString*, void*) {
    return ImportIntoDocument(fileName, "ImportFileIntoSch");
}
QUORIN_EXPORT bool RecognisedPCBFile(const PcbShortString* fileName) {
    return Recognised(fileName, "PCB", "RecognisedPCBFile");
}
QUORIN_EXPORT bool ImportFileIntoPcb(const PcbShortString* fileName, const PcbShortString*, PcbHandle) {
    return ImportIntoDocument(fileName, "ImportFileIntoPcb");
}
#endif
