/*
 * Carries a Y-ZAN design or library from a file into a host board: the file is recognised, parsed
 * and translated, and a log is written. The editor's hook and the parameter loader differ in how
 * they find their board, then meet in ImportDesignIntoBoard, which turns an exception into a log
 * line and a false result. The library import parses and exports by itself. Each run is a
 * TYZANRootRun, which ties a parser to its root object. The target project and DialogsEnabled are
 * shared state, so they must be settled before a design is translated.
 */
#include "YZANImport.h"

#include <vector>

#include "ImporterObject.h"
#include "LogReport.h"
#include "PCB_Interfaces.h"
#include "RT_ClientAPI.h"
#include "RT_DocumentUtils.h"
#include "RT_ImportHostServices.h"
#include "RT_PcbBinding.h"
#include "RT_PcbObjects.h"
#include "RT_Workspace.h"
#include "Rt_Param.h"
#include "StatusHandler.h"
#include "SysUtils.h"
#include "WinFiles.h"
#include "YZANAdapters.h"
#include "YZANFileObjects.h"
#include "YZANKeywords.h"
#include "YZANRecognise.h"
#include "UserOptions.h"

namespace {

// A missing parameter and an empty one both read as an empty string; HasParameter tells them
// apart.
AnsiString Parameter(const char* parameters, const char* name) {
    AnsiString value;
    if (!parameters || !GetParameterFromString(parameters, name, value)) return AnsiString();
    return value;
}
bool HasParameter(const char* parameters, const char* name) {
    AnsiString value;
    return parameters && GetParameterFromString(parameters, name, value);
}

// A text of 300 characters comes back as its first 255, a shorter one unchanged. In Start only the
// root's name is cut; the parser gets the path as it was given.
AnsiString Cut255(const AnsiString& text) { return text.size() > 255 ? text.substr(0, 255) : text; }

ComPtr<IYZANImporter_LogSection> SectionOf(yzan::TLogSection* section) {
    return YZANInterfaceOf<IYZANImporter_LogSection>(section);
}

// Goes through the project's documents by index and closes those the client has open. An entry
// without a document or a path is passed over, whereas a failed count or close raises through
// OleCheck.
void CloseProjectDocuments(IProject* project) {
    ComPtr<IClient> client = GetClient();
    if (!project || !client) return;
    int32_t count = 0;
    OleCheck(project->GetDocumentCount(count));
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IDocument> document = ComFetch<IDocument>([&](IDocument*& d) { return project->GetDocument(i, d); });
        WideString path;
        if (!document || FAILED(document->GetFullPath(path))) continue;
        if (ComPtr<IServerDocument> open =
                ComFetch<IServerDocument>([&](IServerDocument*& d) { return client->GetDocumentByPath(path, d); }))
            OleCheck(client->CloseDocument(open.get()));
    }
}

// The loader calls this in pairs, true before the import and false after it. Without a PCB server
// it does nothing.
void RunPcbServerStep(bool before) {
    if (ComPtr<IPCB_ServerInterface> server = HostPcbServer()) OleCheck(before ? server->PreProcess() : server->PostProcess());
}

}  // namespace

// Ends quietly when there is no server or the path has no board.
void UpdateBoardAfterImport(const AnsiString& documentPath, bool keepOutLayer) {
    ComPtr<IPCB_ServerInterface> server = HostPcbServer();
    if (!server) return;
    ComPtr<IPCB_Board> board =
        ComFetch<IPCB_Board>([&](IPCB_Board*& b) { return server->GetPCBBoardByPath(AnsiToWide(documentPath), b); });
    if (!board) return;
    constexpr uint8_t cKeepOutLegacyLayer = 56;
    if (keepOutLayer) OleCheck(board->UpdateLayer(cKeepOutLegacyLayer));
    OleCheck(board->UpdateAll());
    ComPtr<IPCB_BoardIterator> iterator =
        ComFetch<IPCB_BoardIterator>([&](IPCB_BoardIterator*& i) { return board->BoardIterator_Create(i); });
    if (!iterator) return;
    OleCheck(iterator->AddFilter_ObjectSet(1u << eNetObject));  // bit n for object kind n
    TLegacyLayerSet layers{};
    for (unsigned l = 1; l <= 75; ++l) layers.Set(l);
    OleCheck(iterator->AddFilter_LayerSet(layers));
    std::vector<ComPtr<IPCB_Net>> nets;
    IPCB_Primitive* object = nullptr;
    for (OleCheck(iterator->FirstPCBObject(object)); object; OleCheck(iterator->NextPCBObject(object))) {
        // attach takes over the reference the iterator handed out. Clearing the raw pointer
        // afterwards means that a call that sets nothing ends the loop, instead of the same
        // pointer being attached twice.
        ComPtr<IPCB_Primitive> primitive = ComPtr<IPCB_Primitive>::attach(object);
        object = nullptr;
        if (ComPtr<IPCB_Net> net = primitive.as<IPCB_Net>()) nets.push_back(net);
    }
    // The nets are gathered first and updated only after the iterator is gone, so the board is not
    // changed while it is being walked.
    OleCheck(board->BoardIterator_Destroy(iterator.get()));
    for (const ComPtr<IPCB_Net>& net : nets) OleCheck(board->UpdateNet(net.get()));
}

TYZANRootRun::TYZANRootRun(const AnsiString& fileName, IYZANImporter_LogSection* section, PcbHandle board,
                           IProject* project, IHandler_Status* status, IYZANImporter_ImporterOption* options)
    : Parser(std::make_unique<TYZANParser>(fileName)) {
    Start(fileName, section, board, project, status, options);
}

// The text is moved into the parser under the path it was found at, while the root keeps the name
// the caller asked for.
TYZANRootRun::TYZANRootRun(const AnsiString& fileName, const AnsiString& located, std::string&& text,
                           IYZANImporter_LogSection* section, PcbHandle board, IProject* project,
                           IHandler_Status* status, IYZANImporter_ImporterOption* options)
    : Parser(std::make_unique<TYZANParser>(located, std::move(text))) {
    Start(fileName, section, board, project, status, options);
}

// The common tail of both constructors. The parser must exist by now: the keywords go into it
// before anything is parsed, and the root receives it as a raw pointer.
void TYZANRootRun::Start(const AnsiString& fileName, IYZANImporter_LogSection* section, PcbHandle board,
                         IProject* project, IHandler_Status* status, IYZANImporter_ImporterOption* options) {
    RegisterKeywords(*Parser);
    Root = std::make_unique<TOrvelAsciiFile>(Parser.get(), section, board, Cut255(fileName));
    Root->TargetProject = project;
    Root->StatusHandler = status;
    Root->ImporterOptions = options;
}

// The root goes first because it was given a raw pointer to the parser. The order of the members
// gives the same result; here it is spelled out.
TYZANRootRun::~TYZANRootRun() {
    Root.reset();
    Parser.reset();
}

// The interface is made on the Importer member inside the preference, not on an object of its own.
// Null when there is no preference.
ComPtr<IYZANImporter_ImporterOption> PreferenceImporterOptions() {
    TYZANImptPreference* preference = YZANImptPreference();
    return preference ? YZANInterfaceOf<IYZANImporter_ImporterOption>(&preference->Importer) : nullptr;
}

AnsiString ProjectNameOf(IProject* project) {
    if (!project) return AnsiString();
    WideString name;
    OleCheck(project->GetProjectName(name));
    return WideToAnsiString(name);
}

void AddDocumentToProject(IProject* project, const AnsiString& path) {
    if (project) OleCheck(project->AddSourceDocument(AnsiToWide(path)));
}

bool ReportMissingDesign(const TOrvelAsciiFile& root, IYZANImporter_LogSection* section) {
    if (root.OwnedDesign) return true;
    if (section)
        OleCheck(section->AddText(cYZANLogError, AnsiToWide(AnsiString(
                                                     "The file holds no PCB design (no \"pcbDesign\" record was read); "
                                                     "nothing was placed on the board"))));
    return false;
}

bool ImportDesignIntoBoard(const AnsiString& fileName, PcbHandle board, yzan::TLogReport& log) {
    ComPtr<IHandler_Status> status = NewStatusBarHandler();
    ComPtr<IYZANImporter_LogSection> section = SectionOf(log.AddSection("Importing Document - " + fileName));
    ComPtr<IProject> project = GetTargetProject();
    ComPtr<IYZANImporter_ImporterOption> options = PreferenceImporterOptions();
    // A file that cannot be read fails the import with its reason in the
    // log; what the board received so far stays.
    try {
        // Built after the interfaces whose raw pointers it takes, so it is destroyed before they
        // are released. On an exception it is already gone when the handler writes to the section.
        TYZANRootRun run(fileName, section.get(), board, project.get(), status.get(), options.get());
        run.Root->Parse();
        // An aborted parse stops here, before anything is translated.
        if (run.Parser->Abort) return false;
        // The answer is not used: a missing design adds an error to the log, but the result still
        // comes from the translation below.
        ReportMissingDesign(*run.Root, section.get());
        return run.Root->TranslateWithDialog(YZANTranslateDialogFactory(), DialogsEnabled);
    } catch (const std::exception& e) {
        if (section) OleCheck(section->AddText(cYZANLogError, AnsiToWide(AnsiString("Import failed: ") + e.what())));
        return false;
    }
}

bool ImportFileIntoPcb(const AnsiString& fileName, PcbHandle board) {
    // The options step is shown only for a recognised file, and declining it ends the import
    // before a board is looked for.
    bool ok = RecognisedPCBFile(fileName) && RunLoadingOptionsDialog(false, AnsiString());
    yzan::TLogReport log("");
    if (ok) {
        if (!board) board = Pcb_GetCurrentBoardHandle();
        if (!board) board = Pcb_GetCurrentBoardHandle();
        // Must come before ImportDesignIntoBoard, which reads the target project for its run.
        SetTargetProjectFromDocument(nullptr);
        ok = board && ImportDesignIntoBoard(fileName, board, log);
    }
    if (ok) {
        // For a file main.pcb the log is main.LOG in the same folder. A log that cannot be written
        // is reported but leaves the result true.
        const AnsiString logPath = ChangeFileExt(fileName, ".LOG");
        if (!log.SaveToFile(logPath)) ReportUnwrittenLog(logPath);
    }
    return ok;
}

bool ValidateYZANPcbParameters(const char* parameters) {
    if (!HasParameter(parameters, "FilePath")) return false;
    return HoldsPcbDesign(Parameter(parameters, "FilePath"));
}

int32_t LoadYZANPcbParameters(const char* parameters) {
    const AnsiString filePath = Parameter(parameters, "FilePath");
    AnsiString projectPath = Parameter(parameters, "ProjectPath");
    const bool resetPref = SameText(Parameter(parameters, "ResetPref"), "True");
    const AnsiString preferences = DecodeParameterEscapes(Parameter(parameters, "Preferences"));
    // Dialogs stay on unless the parameter is there and reads False in any case: a missing one,
    // "True" or "No" all leave them on. It is set before the options step below.
    DialogsEnabled = !(HasParameter(parameters, "RunOptionsDialog") &&
                       SameText(Parameter(parameters, "RunOptionsDialog"), "False"));
    // These checks come before any folder, project or document is made, so a refused file or a
    // declined step leaves none behind.
    if (filePath.empty() || !RecognisedPCBFile(Cut255(filePath)) || !RunLoadingOptionsDialog(resetPref, preferences))
        return 1;

    const AnsiString name = ExtractFileName(filePath);
    AnsiString folder;
    // Without a project path, a file amp.pcb gets a folder from CreateImportedFolder and the
    // project amp.PrjPcb in it. With a path, the board goes into that project's folder.
    if (projectPath.empty()) {
        folder = IncludeTrailingPathDelimiter(CreateImportedFolder(ExtractFilePath(filePath), name, false));
        projectPath = Host_ForceFileNameExtension(folder + name, "PrjPcb");
    } else {
        folder = IncludeTrailingPathDelimiter(ExtractFilePath(projectPath));
    }
    // An existing project is used as it is; only a missing one is created empty, so that there is
    // a file to open.
    if (!FileExists(projectPath)) CreateEmptyFile(projectPath, false);
    ComPtr<IProject> project = OpenTargetProject(projectPath);

    // The board goes under a name of its own: a document already at the
    // project's place is kept and the new name is logged.
    yzan::TLogReport log(ProjectNameOf(project.get()));
    const AnsiString documentName = ChangeFileExt(name, "." + DefaultExtension("PCB"));
    const AnsiString documentPath = UniqueDocumentPath(folder, documentName, nullptr);
    if (documentPath != folder + documentName) log.AddNote(KeptDocumentNote(documentName, documentPath));
    ComPtr<IServerDocument> document;
    OpenOrCreateDocument(documentPath, "PCB", "PCB Binary Files", document, true);
    if (!document) return 1;
    AddDocumentToProject(project.get(), documentPath);
    // The board is looked up by the document's path, so the document must be open by now. A handle
    // of 0 skips the import and leads to the result 1.
    const PcbShortString path = PcbShortString::From(documentPath);
    const PcbHandle board = Pcb_GetBoardHandleFromFullFileName(&path);

    ComPtr<IClient> client = GetClient();
    OleCheck(client->ShowDocument(document.get()));
    OleCheck(document->Focus());
    RunPcbServerStep(true);
    const bool imported = board && ImportDesignIntoBoard(Cut255(filePath), board, log);
    // Only a successful import refreshes the board and writes a log. The log lies beside the new
    // document, not the source file, and joins the project only once it is written.
    if (imported) {
        UpdateBoardAfterImport(documentPath, true);
        const AnsiString logPath = ChangeFileExt(documentPath, ".LOG");
        if (log.SaveToFile(logPath)) AddDocumentToProject(project.get(), logPath);
        else ReportUnwrittenLog(logPath);
    }
    // From here on the steps run after a failed import too, since that comes back as false and not
    // as an exception: the server's closing step is made and the document is saved and closed.
    OleCheck(client->ShowDocument(document.get()));
    OleCheck(document->Focus());
    RunPcbServerStep(false);
    SaveDocumentAs(document.get(), true, "PCB Binary Files");
    OleCheck(client->CloseDocument(document.get()));
    if (project) {
        // Saved after the board and the log were added, and before its documents are closed.
        SaveProject(project.get(), true);
        CloseProjectDocuments(project.get());
    }
    return imported ? 0 : 1;
}

// The result says only whether the file was recognised; an unknown file still gets a log with a
// note saying so.
bool ImportLibraryFile(const AnsiString& fileName, const AnsiString& note) {
    const bool recognised = RecognisedPCBFile(fileName);
    ComPtr<IProject> project = GetTargetProject();
    ComPtr<IHandler_Status> status = NewStatusBarHandler();
    yzan::TLogReport log(ProjectNameOf(project.get()));
    log.Option.SetDefaults();
    if (!note.empty()) log.AddNote(note);
    if (recognised) {
        ComPtr<IYZANImporter_LogSection> section = SectionOf(log.AddSection("Importing Library - " + fileName));
        ComPtr<IYZANImporter_ImporterOption> options = PreferenceImporterOptions();
        // Lives only inside this block, so the root and parser are gone before the log is saved.
        TYZANRootRun run(fileName, section.get(), Pcb_GetCurrentBoardHandle(), project.get(), status.get(),
                         options.get());
        run.Root->ParseLibrarySections();
        run.Root->ExportLibrary();
    } else {
        log.AddNote("");
        log.AddNote("Unknown File Version");
    }
    const AnsiString logPath = ChangeFileExt(fileName, ".LOG");
    bool saved = false;
    try {
        saved = log.SaveToFile(logPath);
    } catch (const Exception&) {
        // The library work is over by now, so a log that fails to save is reported like an
        // unwritten one and does not change the result.
        saved = false;
    }
    if (saved) AddDocumentToProject(project.get(), logPath);
    else ReportUnwrittenLog(logPath);
    return recognised;
}
