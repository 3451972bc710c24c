/*
 * Takes an OrCAD Layout file from a path to a finished host board or footprint library. Each
 * import first has a loader build a model from the file, then lends that model to a translator
 * that fills the host board, so the model must outlive the translator. The wizard functions load
 * before they create a document, throw on a failed load, and save and close what they made. The
 * editor functions work from a path, return false on failure and end in one shared report and
 * result dialog. One report object per import collects the messages of both loading and
 * translation.
 */
#include "OrcadEntries.h"

#include <cstdio>

#include "ComBase.h"
#include "OrcadHost.h"
#include "OrcadImporterIntf.h"
#include "OrcadLoader.h"
#include "OrcadTranslator.h"
#include "PCB_Interfaces.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_DocumentUtils.h"
#include "RT_ImportHostServices.h"
#include "RT_PcbBinding.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "RT_CommandLauncher.h"
#include "ReportManager.h"
#include "TranslationComplete.h"
#include "WinXPButtons.h"
#include "UserTranslateForm.h"
#include "WinFiles.h"

namespace {

AnsiString DefaultExtension(const AnsiString& kind) {
    ComPtr<IClient> client = GetClient();
    WideString extension;
    // Without a client the result stays empty, and a failing call throws. Callers put the dot in
    // front of the result themselves.
    if (client) OleCheck(client->GetDefaultExtension(AnsiToWide(kind), extension));
    return WideToAnsiString(extension);
}

// The PCB editor's system option of online design-rule checking.
constexpr const char16_t* cOnlineDRC = u"OnlineDRC";

// Switches online checking off for the import and back as it was, also
// when the import throws.
class TOnlineDRCSuppression {
public:
    // Any early return leaves server_ null, which the destructor reads as nothing to restore. Null
    // options, a failed query and a suppress value of false all end that way.
    explicit TOnlineDRCSuppression(IOrcadImporterOption* options) {
        bool suppress = false;
        if (!options || FAILED(options->GetSuppressOnlineDRC(suppress)) || !suppress) return;
        server_ = OrcadPcbServer();
        // The old value has to be read before the option is switched off. If it cannot be read,
        // the option is left alone, since there would be nothing to put back.
        if (!server_ || FAILED(server_->GetSystemOption(cOnlineDRC, was_))) {
            server_ = nullptr;
            return;
        }
        server_->SetSystemOption(cOnlineDRC, false);
    }
    ~TOnlineDRCSuppression() {
        if (server_) server_->SetSystemOption(cOnlineDRC, was_);
    }
    // A copy would restore the option a second time, possibly while the other object still needs
    // it off.
    TOnlineDRCSuppression(const TOnlineDRCSuppression&) = delete;
    TOnlineDRCSuppression& operator=(const TOnlineDRCSuppression&) = delete;

private:
    // Non-null only while this object has an option value to restore; was_ has meaning only then.
    ComPtr<IPCB_ServerInterface> server_;
    bool was_ = true;
};

ComPtr<ILogReportOption> ReportOptionsOf(ILogSection* log) {
    if (!log) return nullptr;
    ILogReport* raw = nullptr;
    if (FAILED(log->GetLogReport(raw)) || !raw) return nullptr;
    // The raw pointers filled in by the two getters are attached, so the smart pointers take over
    // those references and release them. The section, report or option being absent gives null,
    // which the callers pass on as it is.
    ComPtr<ILogReport> report = ComPtr<ILogReport>::attach(raw);
    ILogReportOption* option = nullptr;
    if (FAILED(report->GetReportOption(option)) || !option) return nullptr;
    return ComPtr<ILogReportOption>::attach(option);
}

}  // namespace

// A cheap test of the start of the file, without loading it. It needs 44 whole bytes: the first 4
// are skipped and the text "OrCAD", in exactly that case, is looked for in the 40 that follow. A
// missing, unopenable or shorter file is simply not recognised.
bool RecognisedPCBFile(const AnsiString& path) {
    if (!Host_ExistSpecific(path)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t head[44] = {};
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (n < sizeof head) return false;
    const TRecordBody body(head + 4, head + 44);
    return BodyText(&body, 0, 40).find("OrCAD") != AnsiString::npos;
}

// Paths are used whole: a path cut to 255 characters would name another file.
bool IsValidOrcadFile(const AnsiString& path, const char* extension) {
    return SameText(ExtractFileExt(path), extension) && RecognisedPCBFile(path);
}

// Prepares the wizard's pages without making a document: the translator gets only the model, with
// no path or board. A failed load raises nothing here; the layer map and the name list are then
// left as they were.
void AnalyzeOrcadFile(const AnsiString& path, const char* documentKind, IHandler_Status* status, ILayerMap* layerMap,
                      IStringsWrapper* names) {
    if (status) status->StartProgress(50);
    TOrcadLoader loader;
    // The load is given the whole range of 50, as no translation follows.
    std::unique_ptr<TOrcadPCB> model = loader.Load(path, status, 50);
    if (!IsLoadFailure(loader.Status) && model) {
        TOrcadTranslator translator(model.get());
        translator.FillWizardLayerMap(layerMap);
        int32_t index = 0;
        // The proposed name is the file's own name with the host's extension for the kind: with a
        // default extension of "PcbDoc", "demo.max" is listed as "demo.PcbDoc".
        if (names)
            names->Add(AnsiToWide(ChangeFileExt(ExtractFileName(path), "." + DefaultExtension(documentKind))), index);
    }
    if (status) status->FinishProgress();
}

namespace {

// What a failed load of a board means to the user.
AnsiString LoadFailureReason(int32_t status) {
    switch (status) {
        case cLoadBadVersion:
            return "it was written by an OrCAD Layout version this importer does not read (save it as OrCAD Version 9 "
                   "before importing)";
        case cLoadShortHeader:
        case cLoadShortBody: return "the file ends inside a record (it is cut short)";
        case cLoadBadHeader: return "a record header is damaged (kind or length 0)";
        default: return "it cannot be opened, or it holds no global record before its layers";
    }
}

// The wizard roads read the file before they make its document: a file that
// cannot be read makes none. Its load messages go to the log, and the
// failure is raised with its reason (what names the file: "The board x").
std::unique_ptr<TOrcadPCB> LoadForImport(const AnsiString& path, IHandler_Status* status, ILogSection* log,
                                         TReportManager& report, const AnsiString& what, const char* made) {
    // Of the 100 steps the load gets 50; the callers give the other 50 to the translator through
    // ProgressRange. On success the progress is left running for the caller to finish, while on
    // failure it is finished here before the throw.
    if (status) status->StartProgress(100);
    report.SetFileName(path);
    TOrcadLoader loader;
    loader.Report = &report;
    std::unique_ptr<TOrcadPCB> model = loader.Load(path, status, 50);
    // Both tests are needed: the status tells how reading went, and the pointer whether there is a
    // model to use.
    if (!IsLoadFailure(loader.Status) && model) return model;
    model.reset();
    if (log) report.WriteToLog(log);
    if (status) status->FinishProgress();
    throw Exception(what + " cannot be read: " + LoadFailureReason(loader.Status) + "; no " + made + " was made");
}

}  // namespace

// The order matters: load, create the document, add it to the project, find its board by full
// name, translate, then show, save and close. The host calls wrapped in OleCheck throw on failure,
// which ends the import at that point.
void ImportBoardFile(const AnsiString& path, IOrcadImporterOption* options, ILayerMap* layerMap,
                     IHandler_Status* status, ILogSection* log, const AnsiString& folder, IProject* project) {
    TReportManager report;
    std::unique_ptr<TOrcadPCB> model =
        LoadForImport(path, status, log, report, "The board " + ExtractFileName(path), "board");
    const AnsiString documentName = ChangeFileExt(ExtractFileName(path), "." + DefaultExtension("PCB"));
    const AnsiString fullName = IncludeTrailingPathDelimiter(folder) + documentName;
    ComPtr<IServerDocument> document;
    OpenOrCreateDocument(fullName, "PCB", "PCB Binary Files", document, true);
    if (!document) throw Exception("Error creating Document!");
    if (project) OleCheck(project->AddSourceDocument(AnsiToWide(fullName)));
    const PcbShortString shortName = PcbShortString::From(fullName);
    const PcbHandle board = Pcb_GetBoardHandleFromFullFileName(&shortName);
    ComPtr<IClient> client = GetClient();
    OleCheck(document->Focus());
    {
        // Declared first in the block, so it is destroyed last: online checking comes back after
        // PostProcess has run, but before the document is saved.
        TOnlineDRCSuppression drc(options);
        ComPtr<IPCB_ServerInterface> server = OrcadPcbServer();
        if (server) OleCheck(server->PreProcess());
        {
            // The inner block ends the translator before the model it points into is freed below.
            TOrcadTranslator translator(model.get(), path, board);
            translator.Report = &report;
            translator.Status = status;
            translator.ProgressRange = 50;
            ComPtr<ILogReportOption> reportOptions = ReportOptionsOf(log);
            translator.TranslateBoardFromWizard(options, layerMap, reportOptions.get());
        }
        model.reset();
        report.WriteToLog(log);
        if (status) status->FinishProgress();
        // The board is looked up by name once more for the redraw; if it is not found, only the
        // redraw is skipped.
        if (ComPtr<IPCB_Board> again = BoardInterfaceOfHandle(Pcb_GetBoardHandleFromFullFileName(&shortName))) {
            again->UpdateLayer(56);
            again->UpdateAll();
        }
        if (client) OleCheck(client->ShowDocument(document.get()));
        OleCheck(document->Focus());
        if (server) OleCheck(server->PostProcess());
    }
    SaveDocumentAs(document.get(), true, "PCB Binary Files");
    if (client) OleCheck(client->CloseDocument(document.get()));
    if (project) SaveProject(project, true);
}

// Follows the same course as the board import, but without switching online checking off and
// without the server's PreProcess and PostProcess pair.
void ImportLibraryFile(const AnsiString& path, IOrcadImporterOption* options, ILayerMap* layerMap,
                       IHandler_Status* status, ILogSection* log, const AnsiString& folder, IProject* project) {
    TReportManager report;
    std::unique_ptr<TOrcadPCB> model =
        LoadForImport(path, status, log, report, "The footprint library " + ExtractFileName(path), "library");
    const AnsiString documentName = ChangeFileExt(ExtractFileName(path), "." + DefaultExtension("PCBLIB"));
    const AnsiString fullName = IncludeTrailingPathDelimiter(folder) + documentName;
    ComPtr<IServerDocument> document;
    OpenOrCreateDocument(fullName, "PCBLIB", "PCB 5.0 Library File", document, true);
    if (!document) throw Exception("Error creating Document!");
    if (project) OleCheck(project->AddSourceDocument(AnsiToWide(fullName)));
    const PcbShortString shortName = PcbShortString::From(fullName);
    const PcbHandle board = Pcb_GetBoardHandleFromFullFileName(&shortName);
    ComPtr<IClient> client = GetClient();
    OleCheck(document->Focus());
    {
        if (board) {
            TOrcadTranslator translator(model.get(), path, board);
            translator.Report = &report;
            translator.Status = status;
            translator.ProgressRange = 50;
            ComPtr<ILogReportOption> reportOptions = log ? ReportOptionsOf(log) : nullptr;
            translator.TranslateLibraryFromWizard(options, layerMap, reportOptions.get());
        }
        model.reset();
        if (log) report.WriteToLog(log);
        if (status) status->FinishProgress();
        if (client) OleCheck(client->ShowDocument(document.get()));
        OleCheck(document->Focus());
    }
    // The library is opened under one kind name and saved under another; the editor's library
    // import uses the same pair, so keep the two in step.
    SaveDocumentAs(document.get(), true, "PCB 6.0 Library File");
    if (client) OleCheck(client->CloseDocument(document.get()));
    if (project) SaveProject(project, true);
}

// A silent load: no report, no progress and no exception raised here. The caller owns the model,
// and null stands for both an unrecognised file and a failed load.
std::unique_ptr<TOrcadPCB> LoadPcbData(const AnsiString& path) {
    if (!RecognisedPCBFile(path)) return nullptr;
    TOrcadLoader loader;
    std::unique_ptr<TOrcadPCB> model = loader.Load(path, nullptr, 0);
    if (IsLoadFailure(loader.Status)) return nullptr;
    return model;
}

// A null board means the editor's current one. An unrecognised file returns false with no dialog,
// whereas a failed load still goes through the report and the result dialog.
bool ImportFileIntoPcb(const AnsiString& path, PcbHandle board) {
    if (!RecognisedPCBFile(path)) return false;
    if (!board) board = Pcb_GetCurrentBoardHandle();
    TReportManager report;
    report.SetFileName(path);
    bool result = false;
    {
        // This block frees the translator, model and loader before the dialog opens; the report,
        // declared outside, is still needed there.
        TOrcadLoader loader;
        loader.Report = &report;
        std::unique_ptr<TOrcadPCB> model = loader.Load(path, nullptr, 0);
        // No model (a file that could not be opened) is a failure too.
        if (model && !IsLoadFailure(loader.Status)) {
            TOrcadTranslator translator(model.get(), path, board);
            translator.Report = &report;
            result = translator.TranslateBoard(RunTranslateDialogOver);
        }
    }
    return FinishEditorImport(report, result);
}

namespace {

// The library beside the file: "<name>_Library.PcbLib", or when a file of
// that name is there already the first free "<name>_Library_<n>.PcbLib" (an
// import never replaces a file it did not make).
AnsiString LibraryFileNameFor(const AnsiString& path) {
    // The text given as the new extension has no dot, so "demo.max" becomes "demo_Library". If
    // "demo_Library.PcbLib" and "demo_Library_1.PcbLib" both exist, the loop stops at
    // "demo_Library_2.PcbLib".
    const AnsiString base = ChangeFileExt(path, "_Library");
    AnsiString name = base + ".PcbLib";
    for (int n = 1; FileExists(name); ++n) name = base + "_" + IntToStr(n) + ".PcbLib";
    return name;
}

}  // namespace

bool ImportLibraryIntoPcb(const AnsiString& path) {
    if (!RecognisedPCBFile(path)) return false;
    TReportManager report;
    report.SetFileName(path);
    bool result = false;
    try {
        const AnsiString libraryName = LibraryFileNameFor(path);
        ComPtr<IServerDocument> document;
        // The inner catch turns an exception from opening into a null document, so both kinds of
        // failure give the user the same message through the outer catch.
        try {
            OpenOrCreateDocument(libraryName, "PCBLIB", "PCB 5.0 Library File", document, true);
        } catch (const std::exception&) {
            document = nullptr;
        }
        if (!document) throw Exception("Error creating Document!");
        const PcbShortString shortName = PcbShortString::From(libraryName);
        const PcbHandle board = Pcb_GetBoardHandleFromFullFileName(&shortName);
        TOrcadLoader loader;
        loader.Report = &report;
        std::unique_ptr<TOrcadPCB> model = loader.Load(path, nullptr, 0);
        // result becomes true only through the translator, so a failed load or a missing board is
        // reported as a failure.
        if (model && !IsLoadFailure(loader.Status) && board) {
            TOrcadTranslator translator(model.get(), path, board);
            translator.Report = &report;
            result = translator.TranslateLibrary(RunTranslateDialogOver);
        }
        SaveDocumentAs(document.get(), true, "PCB 6.0 Library File");
    } catch (const std::exception& e) {
        // Also "Error creating Document!": the user sees the failure.
        ShowErrorMessage(e.what(), "Error");
        result = false;
    }
    return FinishEditorImport(report, result);
}

// The last step of both editor imports. A report that cannot be written turns a success into a
// failure, yet the dialog is still shown.
bool FinishEditorImport(TReportManager& report, bool result) {
    try {
        report.WriteReportFile();
    } catch (const std::exception& e) {
        ShowErrorMessage(e.what(), "Error");
        result = false;
    }
    std::unique_ptr<TOrCadTranslationStatus> dialog(CreateForm<TOrCadTranslationStatus>(nullptr));
    dialog->ShowResult(result, report.WarningCount());
    // The report opens only if the user confirms with OK, has ticked the box, and a report path
    // was set.
    if (dialog->ShowModal() == mrOk && dialog->CheckBoxViewReport->Checked() && !report.ReportPath.empty())
        ShowTextFileInHost(report.ReportPath.str());
    return result;
}

// The settings refer to the caller's model, which must stay alive as long as the dialog is used.
TOrCadTranslateDialog* NewTranslateDialog(TComponent* owner, TOrcadPCB* model) {
    return CreateForm<TOrCadTranslateDialog>(owner, std::make_unique<TOrCadTranslateSettings>(model));
}

bool ImportLibraryComponentList(const std::vector<AnsiString>& names, TOrCadTranslateDialog* dialog) {
    // Takes ownership of the dialog, which is deleted on every return, so the caller must not use
    // it afterwards. Being declared before the translator, it also outlives the translator
    // attached to its settings.
    std::unique_ptr<TOrCadTranslateDialog> owned(dialog);
    if (!owned || !owned->Settings.Model) return false;
    TOrcadTranslator translator(owned->Settings.Model);
    translator.AttachDialog(owned->Settings);
    translator.ImportLibraryComponents(names);
    // True means that the import was run; it does not tell how many of the names were found.
    return true;
}
