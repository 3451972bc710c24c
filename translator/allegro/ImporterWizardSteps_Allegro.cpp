// What the Allegro wizard's pages do: the button protocol, page moves and
// their confirmations, the design list, the analysis, the layer mapping and
// the import run.
#include <memory>

#include "AllegroImporterFile.h"
#include "CommonDialogs.h"
#include "DocIcons_Allegro.h"
#include "ImporterController_Allegro.h"
#include "ImporterObject.h"
#include "ImporterWizardForm_Allegro.h"
#include "LayerMappingFrame_Allegro.h"
#include "LogReport.h"
#include "Preference_Allegro.h"
#include "RT_ClientAPI.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "StatusHandler.h"
#include "WizardControls.h"
#include "XPExtEdits.h"
#include "XPProgress.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "dxTL.h"

using namespace wizardui;

namespace {

// Drives the wizard from page to page. PageChanging may veto or redirect a move, PageChanged posts
// the message for the step the new page needs, and WndProc runs that step. Analysis and import
// hold the running flag, which keeps the buttons off and drops further step messages, and move to
// the next page themselves when done. The steps share the design list, which owns the design
// objects, and the projects, which refer to them.
constexpr const char* kWizardCaption = "Allegro Import Wizard";

// The running flag for as long as it lives, also when the step raises.
class TRunningStep {
public:
    explicit TRunningStep(bool& flag) : flag_(flag) { flag_ = true; }
    ~TRunningStep() { flag_ = false; }
    // A copy would clear the flag when it is destroyed, while the original step is still running.
    TRunningStep(const TRunningStep&) = delete;
    TRunningStep& operator=(const TRunningStep&) = delete;

private:
    bool& flag_;
};

TAllegroPCBFile* DesignAt(const TStringList& designs, int index) {
    return static_cast<TAllegroPCBFile*>(designs.Objects(index));
}

}  // namespace

// Goes through the sheet pointer because a tab index is not a page value: without a start sheet,
// Design, whose value is 1, can sit at tab 0. An index out of range gives Finish.
TAllegroWizardPage TImporterWizardFormAllegro::PageAt(int index) const {
    TXPTabSheet* sheet = index >= 0 && index < Pages->PageCount() ? Pages->GetPage(index) : nullptr;
    // The null check matters: a missing start sheet would otherwise equal the null sheet of an
    // out-of-range index and be reported as Start.
    for (int i = 0; i < cAllegroWizardPageCount; ++i)
        if (Sheets[i] && Sheets[i] == sheet) return static_cast<TAllegroWizardPage>(i);
    return TAllegroWizardPage::Finish;
}

int TImporterWizardFormAllegro::IndexOf(TAllegroWizardPage page) const {
    for (int i = 0; i < Pages->PageCount(); ++i)
        if (PageAt(i) == page) return i;
    return -1;
}

TAllegroWizardPage TImporterWizardFormAllegro::CurrentPage() const { return PageAt(Pages->TabIndex()); }

// False for an empty list, which makes PageChanging skip the mapping and project pages.
bool TImporterWizardFormAllegro::HasPcbDesigns() const {
    for (int i = 0; i < Designs.Count(); ++i)
        if (DesignAt(Designs, i)->GetDocumentKind() <= 1) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Buttons and page moves

void TImporterWizardFormAllegro::UpdateWizardButtons() {
    // A call during a run must not turn the buttons back on. The steps therefore call this only
    // after their running flag has been released.
    if (running_) return;
    const TAllegroWizardPage page = CurrentPage();
    bool next = true;
    if (page == TAllegroWizardPage::Design) next = Designs.Count() > 0;
    if (page == TAllegroWizardPage::Project) {
        const AnsiString folder = DirEdit_ProjectDir->Text();
        // With designs present, Next needs at least one file in a project and a folder that
        // exists. With no designs there is nothing to put out, so the page does not block.
        next = Designs.Count() == 0 ||
               (Projects.GetFileCount() > 0 && !folder.empty() && DirectoryExists(folder));
    }
    SetPageButtons(Wizard_Importer, page == TAllegroWizardPage::Finish, next);
}

// newPage is both input and result: setting it back to oldPage cancels the move, any other value
// redirects it.
void TImporterWizardFormAllegro::PageChanging(int oldPage, int& newPage) {
    const TAllegroWizardPage from = PageAt(oldPage);
    const bool forward = newPage > oldPage;
    if (!forward) {
        const char* reset = from == TAllegroWizardPage::PCBMapping ? "Individual settings will be reset."
                            : from == TAllegroWizardPage::Project
                                ? "Project settings, including output directory path, will be reset."
                                : nullptr;
        if (reset && !ConfirmYesNo(AnsiString(reset) + "\r\nDo you wish to continue?")) {
            newPage = oldPage;
            return;
        }
    }
    if (newPage == oldPage) return;
    const int step = forward ? 1 : -1;
    // Repeats because one skip can land on another page to be skipped. With all nine pages and no
    // PCB designs, going forward from PCBOption (4) asks for 5, moves on to 6 and ends at Output
    // (7). The bounds test keeps the index on a real page.
    for (bool moved = true; moved;) {
        moved = false;
        const TAllegroWizardPage to = PageAt(newPage);
        // Going back never stops on the analysis page, since entering it would start the analysis
        // again and, on success, send the user forward. Back from Report (3) thus passes 2 and
        // ends at Design (1).
        if (to == TAllegroWizardPage::Analyze && !forward && newPage > 0) {
            --newPage;
            moved = true;
        } else if ((to == TAllegroWizardPage::PCBMapping || to == TAllegroWizardPage::Project) && !HasPcbDesigns() &&
                   newPage + step >= 0 && newPage + step < Pages->PageCount()) {
            newPage += step;
            moved = true;
        }
    }
}

void TImporterWizardFormAllegro::PageChanged(int oldPage, int newPage) {
    const bool forward = newPage > oldPage;
    const TAllegroWizardPage to = PageAt(newPage);
    // Posted instead of called, so the page change finishes before the long work begins.
    if (to == TAllegroWizardPage::Analyze) PostMessage(Handle(), cAllegroAnalyseMessage, 0, 0);
    if (to == TAllegroWizardPage::Output) PostMessage(Handle(), cAllegroImportMessage, 0, 0);
    // The mapping and project pages are filled only when entered going forward. Coming back to
    // them keeps what the user set there, while leaving them backwards loses it at the next
    // forward entry, which is what the confirmation in PageChanging warns about.
    if (forward && to == TAllegroWizardPage::PCBMapping) PostMessage(Handle(), cAllegroMappingMessage, 0, 0);
    if (forward && to == TAllegroWizardPage::Project) PostMessage(Handle(), cAllegroProjectMessage, 0, 0);
    HintPoint = TPoint{-1, -1};
    UpdateWizardButtons();
}

void TImporterWizardFormAllegro::WndProc(TMessage& message) {
    switch (message.Msg) {
        case cAllegroAnalyseMessage:
        case cAllegroMappingMessage:
        case cAllegroProjectMessage:
        case cAllegroIdleMessage:
        case cAllegroImportMessage:
            // A step message that arrives while a step runs (the extract
            // runs pump messages while they wait) is dropped: one run at a
            // time.
            if (running_) return;
            if (message.Msg == cAllegroAnalyseMessage) AnalyzeDesigns();
            if (message.Msg == cAllegroMappingMessage) FillLayerMapping();
            if (message.Msg == cAllegroProjectMessage) SetupProjectPage();
            if (message.Msg == cAllegroImportMessage) RunImport();
            return;
        default: TWizardDialog::WndProc(message);
    }
}

// ---------------------------------------------------------------------------
// The design list

TAllegroPCBFile* TImporterWizardFormAllegro::AddDesign(const AnsiString& path) {
    // A duplicate returns nullptr just as a refused file does, so a caller that must tell them
    // apart has to check the list first.
    if (Designs.IndexOf(path) >= 0) return nullptr;
    std::unique_ptr<TAllegroPCBFile> design;
    try {
        // An exception, a null result and a document kind of 2 or more all end in the same warning
        // below.
        design = CreateAllegroFile(path);
    } catch (const std::exception&) {
        design = nullptr;
    }
    if (!design || design->GetDocumentKind() >= 2) {
        ShowWarningMessage("Allegro design file '" + path + "' not recognized, or version is too old.", kWizardCaption);
        return nullptr;
    }
    TdxTreeListNode* node = Grid_Design->Add();
    node->SetStrings(0, path);
    node->SetData(design.get());
    const int icon = GetDocumentIconIndex("Allegro_PCB");
    node->SetImageIndex(icon);
    node->SetSelectedIndex(icon);
    Designs.AddObject(path, design.get());
    // Ownership passes to the list only after its entry exists; an exception before this point
    // still frees the design. From then on the grid row merely borrows the pointer.
    TAllegroPCBFile* added = design.release();
    UpdateWizardButtons();
    return added;
}

void TImporterWizardFormAllegro::Button_DesignAddClick() {
    TOpenDialog dialog(nullptr);
    dialog.SetDefaultExt("BRD");
    dialog.SetFilter(
        "Allegro Design Files (*.BRD)|*.BRD|Allegro ASCII Extract Files (*.ALG)|*.ALG|All Files (*.*)|*.*");
    dialog.SetTitle("Load Allegro Design Files");
    dialog.SetOptions(TOpenOptions{ofAllowMultiSelect, ofPathMustExist, ofFileMustExist});
    if (!dialog.Execute()) return;
    int added = 0, refused = 0;
    const int chosen = dialog.Files()->Count();
    {
        TBusyCursor busy;
        for (int i = 0; i < chosen; ++i) {
            const AnsiString path = dialog.Files()->Strings(i);
            // Listed files are passed over here so that they count as neither added nor refused.
            if (Designs.IndexOf(path) >= 0) continue;
            ++(AddDesign(path) ? added : refused);
        }
    }
    // Three chosen files that are all listed leave 0 added and 0 refused, and 0 < 3 shows the
    // message. Three unrecognised files give 3 refused, so nothing is shown: AddDesign has already
    // warned about each.
    if (added == 0 && refused < chosen) ShowWarningMessage("All the selected files have already been added to the list.");
    UpdateWizardButtons();
}

void TImporterWizardFormAllegro::Button_DesignRemoveClick() {
    // The frame and the project tree may show what goes; they are filled
    // again when their pages are entered.
    TStringList none;
    fLayerMappingFrame->LoadFromFiles(none);
    TreeList_Project->ClearNodes();
    Projects.Clear();
    Grid_Design->BeginUpdate();
    // Takes the first selected row each time, because deleting a row shortens the selection; a
    // rising index would skip rows.
    while (Grid_Design->SelectedCount() > 0) {
        TdxTreeListNode* node = Grid_Design->SelectedNodes(0);
        // The row's text is the full path that AddDesign also used as the list entry, which makes
        // it the key between grid and list.
        const int index = Designs.IndexOf(node->Strings(0));
        if (index >= 0) {
            delete static_cast<TAllegroPCBFile*>(Designs.Objects(index));
            Designs.Delete(index);
        }
        node->Delete();
    }
    Grid_Design->EndUpdate();
    UpdateWizardButtons();
}

// ---------------------------------------------------------------------------
// Analysis, layer mapping, import

void TImporterWizardFormAllegro::AnalyzeDesigns() {
    // Declared outside the block because the result is needed after the running flag is released;
    // UpdateWizardButtons would return at once while the flag is still set.
    bool succeeded = true;
    {
        TRunningStep step(running_);
        ++AnalysisRuns;
        DisableWizardButtons(Wizard_Importer);
        TBusyCursor busy;
        ComPtr<IHandler_Status> status = NewProgressBarHandler(Label_AnalyzeStatus, Progress_AnalyzeStep);
        Label_AnalyzeFile->SetCaption(AnsiString());
        Progress_AnalyzeAll->SetMin(0);
        Progress_AnalyzeAll->SetMax(Designs.Count());
        Progress_AnalyzeAll->SetPosition(0);
        Repaint();
        TWinControl* page = PagePanel(TAllegroWizardPage::Analyze);
        // Stops at the first design that fails, leaving its name and status on the page. An empty
        // list counts as success.
        for (int i = 0; i < Designs.Count() && succeeded; ++i) {
            TAllegroPCBFile* design = DesignAt(Designs, i);
            SetPathCaption(Label_AnalyzeFile, Designs.Strings(i));
            try {
                design->Analyze(status.get());
            } catch (const std::exception&) {
                // An exception is turned into an ordinary failed analysis with its reason on the
                // status label, so the check below handles both kinds of failure.
                Label_AnalyzeStatus->SetCaption(FailureReason(std::current_exception()));
                design->AnalyzeSucceeded = false;
            }
            succeeded = design->AnalyzeSucceeded;
            // Counts successes only: if the second of three designs fails, the bar stays at 1 of
            // 3.
            if (succeeded) Progress_AnalyzeAll->SetPosition(Progress_AnalyzeAll->Position() + 1);
            page->Repaint();
        }
    }
    if (succeeded) {
        UpdateWizardButtons();
        Wizard_Importer->NextPage();
        return;
    }
    // Only Cancel: the status the failing analysis left stays on the page.
    DisableWizardButtons(Wizard_Importer);
    Wizard_Importer->SetButtonState(cWizardCancelEnabled, true);
    Wizard_Importer->UpdateButtons();
}

void TImporterWizardFormAllegro::FillLayerMapping() {
    TStringList designs;
    // The same kind test as in HasPcbDesigns, which decides whether this page is shown at all. The
    // local list only lends the designs; they still belong to the wizard's list.
    for (int i = 0; i < Designs.Count(); ++i)
        if (DesignAt(Designs, i)->GetDocumentKind() <= 1) designs.AddObject(Designs.Strings(i), Designs.Objects(i));
    fLayerMappingFrame->LoadFromFiles(designs);
    UpdateWizardButtons();
}

// Handles each project in turn: folder, project file, designs, log, save. Failures are caught at
// two levels. A design that raises is noted in its log section and the next design follows; a
// failure of the project itself is shown to the user and the next project follows. Either way the
// wizard then moves on to its next page.
void TImporterWizardFormAllegro::RunImport() {
    {
        TRunningStep step(running_);
        DisableWizardButtons(Wizard_Importer);
        TBusyCursor busy;
        SaveOptions();
        ComPtr<IHandler_Status> status = NewProgressBarHandler(Label_OutputStatus, Progress_OutputStep);
        Label_OutputProject->SetCaption(AnsiString());
        Label_OutputFile->SetCaption(AnsiString());
        Progress_OutputAll->SetMin(0);
        Progress_OutputAll->SetMax(Projects.GetFileCount());
        Progress_OutputAll->SetPosition(0);
        Repaint();
        TWinControl* page = PagePanel(TAllegroWizardPage::Output);
        const AnsiString outputFolder = IncludeTrailingPathDelimiter(DirEdit_ProjectDir->Text());
        for (int p = 0; p < Projects.GetProjectCount(); ++p) {
            TAllegroProject* project = Projects.Project(p);
            Label_OutputProject->SetCaption(project->Name);
            // Skipped before a folder or project file is created, so an empty project leaves
            // nothing on disk.
            if (project->GetFileCount() == 0) continue;
            try {
                const AnsiString folder =
                    IncludeTrailingPathDelimiter(CreateImportedFolder(outputFolder, project->Name, false));
                const AnsiString projectPath = folder + project->Name;
                // The file has to exist before the workspace is asked to open the project by its
                // path.
                if (!CreateEmptyFile(projectPath, true)) throw Exception("Cannot create the project " + projectPath);
                // Stays null when there is no workspace. The designs are imported all the same,
                // with a null project pointer, and the log is then written but not added to a
                // project.
                ComPtr<IProject> hostProject;
                if (ComPtr<IWorkspace> workspace = GetWorkspace())
                    hostProject = ComFetch<IProject>(
                        [&](IProject*& h) { return workspace->OpenProjectByPath(AnsiToWide(projectPath), 1, h); });
                TLogReport report(ExtractFileName(projectPath));
                if (AllegroImporterPreferences) AllegroImporterPreferences->ReportOption->AssignTo(*report.Option);
                page->Repaint();
                for (int f = 0; f < project->GetFileCount(); ++f) {
                    const AnsiString path = project->Files.Strings(f);
                    auto* design = static_cast<TAllegroPCBFile*>(project->Files.Objects(f));
                    SetPathCaption(Label_OutputFile, path);
                    ComPtr<ILogSection> section;
                    // Raised outside the inner try, so a missing section ends the whole project,
                    // not just this design.
                    if (!AllegroObjectManager().GetInterface(report.AddSection("Document - " + path), section))
                        throw Exception("The log section has no interface");
                    try {
                        design->Import(status.get(), section.get(), folder, hostProject.get());
                    } catch (const std::exception&) {
                        section->AddText(0, AnsiToWide("The import stopped: " + FailureReason(std::current_exception())));
                    }
                    // Advances after a failed import too, since its exception was caught above.
                    Progress_OutputAll->SetPosition(Progress_OutputAll->Position() + 1);
                    page->Repaint();
                }
                const AnsiString logPath = ChangeFileExt(projectPath, ".LOG");
                // The result is only remembered here and raised after the project has been saved,
                // so that a log that can't be written does not cost the user the imported project.
                const bool logSaved = report.SaveToFile(logPath);
                if (logSaved && hostProject) OleCheck(hostProject->AddGeneratedDocument(AnsiToWide(logPath)));
                SaveProjectDocument(hostProject.get(), true);
                if (!logSaved) throw Exception("The log report " + logPath + " could not be written");
            } catch (const std::exception&) {
                ShowErrorMessage("The project " + project->Name + " could not be imported: " +
                                     FailureReason(std::current_exception()),
                                 kWizardCaption);
            }
        }
    }
    // Outside the block on purpose: the running flag must be down for the buttons to be set again.
    UpdateWizardButtons();
    Wizard_Importer->NextPage();
}
