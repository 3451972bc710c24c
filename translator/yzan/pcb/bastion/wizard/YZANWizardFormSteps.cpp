// What the Y-ZAN wizard's pages do: the button protocol, page skipping and
// confirmations, the file lists, the analysis, the naming previews, the
// layer mapping, the output libraries and the import run.
#include <functional>
#include <vector>

#include "CommonDialogs.h"
#include "ImporterObject.h"
#include "RT_Runtime.h"
#include "StatusHandler.h"
#include "WinXPButtons.h"
#include "WizardControls.h"
#include "XPCombo.h"
#include "XPExtEdits.h"
#include "XPGroups.h"
#include "XPProgress.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "YZANDocIcons.h"
#include "YZANLayerMappingFrame.h"
#include "YZANWizardForm.h"
#include "YZANWizardNodes.h"
#include "dxTL.h"

using namespace wizardui;
using namespace yzanwizard;

namespace {

// Drives the wizard from page to page and runs the work behind the pages. PageChanging may refuse
// or redirect a move; PageChanged then hands the options of the page just left to the state and
// starts the work of the page entered, the long parts through posted messages that WndProc
// dispatches. The analysis and the import go through RunStep, which holds the buttons off by busy_
// and turns the page itself. The state does the real work and reports failures as exceptions or as
// lines in a problem list, which are shown here as message boxes.
constexpr const char* kWizardCaption = "Y-ZAN Import Wizard";

// Shown on the component naming page while OutputLibType is 0; any other value shows
// kDatabaseText.
constexpr const char* kIntegratedText =
    "The importer is set to import Y-ZAN libraries as integrated libraries. Note that the Y-ZAN concept of symbol "
    "drawings does not exist in Quorin Designer. Information such as symbol drawings, attributes, parts, pin names, "
    "pin types, pin/pad linkages, and gate/pin equivalencies must reside in a schematic component. Because of this, "
    "each Y-ZAN component will be imported as an Quorin Designator schematic component, with the schematic component "
    "names set to the Y-ZAN component names.";
constexpr const char* kDatabaseText =
    "The importer is set to import Y-ZAN libraries as database libraries. Note that the Y-ZAN concept of symbol "
    "drawings does not exist in Quorin Designer. However, database libraries offer some flexibility by allowing "
    "different attributes and patterns to be linked to the same underlying schematic component. Other information, "
    "such as parts and pin names, must still be stored in the schematic component. Because of this, the imported "
    "schematic components will be optimized so as to reduce duplicate drawings. Their names will also be set to the "
    "symbol names.";

// The order is fixed: a sample's HelpIndex picks the text, 0 for fully, 1 for partially and 2 for
// not optimized.
constexpr const char* kFootprintHelp[3] = {
    "This is an example of a fully optimized footprint name. This Y-ZAN pattern will be fully optimized because its "
    "component pin designators are the same as the pad numbers and  it has only 1 pattern graphics.",
    "This is an example of a partially optimized footprint name. This Y-ZAN pattern can only be partially optimized "
    "because it has more than 1 pattern graphics, even though its component pin designators are the same as the pad "
    "numbers.",
    "This is an example of a non-optimized footprint name. Some of the component pin designators are not the same as "
    "the pad numbers and so this pattern will not be optimized."};

// Picked by HelpIndex as well: 0 to 2 speak of a database library and 3 to 5 of an integrated one,
// each in the order single-part, multi-part, duplicate name. Index 4 is thus the multi-part
// component of an integrated library.
constexpr const char* kComponentHelp[6] = {
    "This is an example of an optimized single-part schematic component. This component will be optimized because the "
    "Y-ZAN library will be imported as a database library.",
    "This is an example of an optimized multi-part schematic component. This component will be optimized because the "
    "Y-ZAN library will be imported as a database library.",
    "This is an example of an optimized schematic component with duplicate name. This Y-ZAN component will be "
    "imported as a separate component because its contents are different to the other Y-ZAN components with the same "
    "name.",
    "This is an example of an non-optimized single-part schematic component. This component will not be optimized "
    "because the Y-ZAN library will be imported as a integrated library.",
    "This is an example of an non-optimized multi-part schematic component. This component will not be optimized "
    "because the Y-ZAN library will be imported as a integrated library.",
    "This is an example of an non-optimized schematic component with duplicate name. This Y-ZAN component will be "
    "imported as a new component because its contents are different to other Y-ZAN components with the same name."};

// Lists the naming examples in the grid, one row a sample with its help
// text's index, and focuses the first row.
void ShowExamples(TdxTreeList* grid, const std::function<std::vector<TYZANNamingExample>()>& examples) {
    grid->BeginUpdate();
    grid->ClearNodes();
    // The samples are made inside this try, which is why callers pass a function and not a
    // finished list: a throw while they are made leaves an empty grid, and EndUpdate still runs.
    try {
        for (const TYZANNamingExample& e : examples()) {
            TdxTreeListNode* node = grid->Add();
            SetNodeIcon(node, e.FileName);
            node->SetStrings(0, e.FileName);
            node->SetStrings(1, e.Component);
            node->SetStrings(2, e.Source);
            node->SetStrings(3, e.NewName);
            // The number itself is stored in the pointer field, so there is nothing to free;
            // UpdateHelp casts it back.
            node->SetData(reinterpret_cast<void*>(static_cast<intptr_t>(e.HelpIndex)));
        }
    } catch (const std::exception&) {
        // Files the server no longer answers for show no examples.
    }
    grid->EndUpdate();
    // The focused row decides which help text UpdateHelp shows, so callers run UpdateHelp after
    // this.
    grid->SetFocusedNode(grid->TopNode());
}

}  // namespace

TImportOptionsFormPcb* CreateYZANWizardForm(int32_t mode) {
    // With a nullptr owner no other component frees the form, and its AddRef and Release do not
    // count, so the caller has to delete it.
    auto* form = new TImportOptionsFormPcb(nullptr, mode);
    // Called by hand, since a C++ new expression runs the constructor and nothing more.
    form->AfterConstruction();
    return form;
}

TYZANWizardPage TImportOptionsFormPcb::PageAt(int index) const {
    // Tab positions differ between the modes, because mode 0 has no start sheet, so a page is
    // recognised by its sheet and not by its number.
    TXPTabSheet* sheet = index >= 0 && index < PageControl_Wizard->PageCount() ? PageControl_Wizard->GetPage(index) : nullptr;
    for (int i = 0; i < cYZANWizardPageCount; ++i)
        if (Sheets[i] && Sheets[i] == sheet) return static_cast<TYZANWizardPage>(i);
    // An index that belongs to no known sheet counts as Finish, where Next is off.
    return TYZANWizardPage::Finish;
}

int TImportOptionsFormPcb::IndexOf(TYZANWizardPage page) const {
    // The inverse of PageAt, found by trying the tabs in turn; -1 means the page has no tab in
    // this mode.
    for (int i = 0; i < PageControl_Wizard->PageCount(); ++i)
        if (PageAt(i) == page) return i;
    return -1;
}

TYZANWizardPage TImportOptionsFormPcb::CurrentPage() const { return PageAt(PageControl_Wizard->TabIndex()); }

ComPtr<IYZANImporter_LIAFile> TImportOptionsFormPcb::GetLibraryFile(int32_t index) const {
    return state_->LibraryFile(index).as<IYZANImporter_LIAFile>();
}

// ---------------------------------------------------------------------------
// Buttons and page moves

void TImportOptionsFormPcb::UpdateWizardButtons() {
    // While a step runs, a refresh from elsewhere must not turn the buttons on again.
    if (busy_) return;
    const TYZANWizardPage page = CurrentPage();
    const bool finish = page == TYZANWizardPage::Finish;
    // Unmapped layers are counted on the mapping page alone; IsNextAllowed gets 0 for the others.
    const int32_t unmapped = page == TYZANWizardPage::PCBMapping ? Frame_PCBMapping->CountUnmappedLayers() : 0;
    SetPageButtons(Wizard_YZAN, finish, !finish && state_->IsNextAllowed(page, unmapped));
}

void TImportOptionsFormPcb::RunStep(const char* failedWhat, const std::function<void(TStrings& problems)>& step) {
    TStringList problems;
    // Set before the buttons go off, so that UpdateWizardButtons does nothing until the step is
    // over.
    busy_ = true;
    DisableWizardButtons(Wizard_YZAN);
    {
        // The inner block ends the hourglass before the warning box opens.
        TBusyCursor busy;
        step(problems);
    }
    // Has to be cleared first, or the refresh on the next line would return at once.
    busy_ = false;
    UpdateWizardButtons();
    if (problems.Count() > 0)
        ShowWarningMessage(AnsiString("These files could not be ") + failedWhat + ":\r\n" + problems.Text(),
                           kWizardCaption);
    // The page turns even when files failed, so one bad file does not hold up the rest.
    Wizard_YZAN->NextPage();
}

void TImportOptionsFormPcb::PageChanging(int oldPage, int& newPage) {
    const TYZANWizardPage from = PageAt(oldPage);
    const bool forward = newPage > oldPage;
    if (!forward) {
        // Going back from one of these three pages loses what was set there, so the user is asked
        // first; from other pages the move back is silent.
        const char* reset = from == TYZANWizardPage::PCBMapping ? "Layer mapping settings will be reset."
                            : from == TYZANWizardPage::Project
                                ? "Project settings, including output directory path, will be reset."
                            : from == TYZANWizardPage::IntLib
                                ? "Library settings, including output directory path, will be reset."
                                : nullptr;
        if (reset && !ConfirmYesNo(AnsiString(reset) + "\r\nDo you wish to continue?")) {
            // newPage is a reference, and setting it to the old page cancels the move.
            newPage = oldPage;
            return;
        }
    }
    const int step = forward ? 1 : -1;
    // Walks on in the direction of the move until a page is wanted. Going from 3 to 4 with page 4
    // skipped lands on 5; going back from 5 then tries 4 and, if that is skipped in this direction
    // too, 3. The first and last pages are not tested, which keeps the index in range.
    while (newPage > 0 && newPage < PageControl_Wizard->PageCount() - 1 &&
           state_->IsPageSkipped(PageAt(newPage), forward))
        newPage += step;
}

void TImportOptionsFormPcb::PageChanged(int oldPage, int newPage) {
    const bool forward = newPage > oldPage;
    const TYZANWizardPage from = PageAt(oldPage), to = PageAt(newPage);
    try {
        // Both hand-overs depend on the page being left, whichever way the user goes, and come
        // before the new page is filled, so its samples are made after the files have the options.
        if (from == TYZANWizardPage::Library)
            state_->ApplyOutputLibraryType(OutputLibraryTypeIndex(ComboBox_OutputLibType->Text()));
        if (from == TYZANWizardPage::PCBNaming) {
            TYZANWizardOptions options;
            ReadOptionControls(options);
            state_->ApplyNamePattern(options.Importer);
        }
    } catch (const std::exception&) {
        ShowErrorMessage("The options could not be given to the files: " + FailureReason(std::current_exception()),
                         kWizardCaption);
    }
    // Posted rather than called, so that the page change finishes before the long work starts.
    // These two start whichever way the page is reached; the work in the switch below starts on a
    // forward move alone.
    if (to == TYZANWizardPage::Analyze) PostMessage(Handle(), cYZANAnalyseMessage, 0, 0);
    if (to == TYZANWizardPage::Output) PostMessage(Handle(), cYZANImportMessage, 0, 0);
    if (forward) {
        // Going back leaves these pages as they were filled before.
        switch (to) {
            case TYZANWizardPage::PCBNaming: UpdateFootprintExamples(); break;
            case TYZANWizardPage::SCHNaming: UpdateComponentExamples(); break;
            case TYZANWizardPage::PCBMapping: PostMessage(Handle(), cYZANMappingMessage, 0, 0); break;
            case TYZANWizardPage::Project: PostMessage(Handle(), cYZANProjectsMessage, 0, 0); break;
            case TYZANWizardPage::IntLib: PostMessage(Handle(), cYZANLibrariesMessage, 0, 0); break;
            default: break;
        }
    }
    lastHintPoint_ = TPoint{-1, -1};
    // The buttons follow the page now shown; a posted step that changes their conditions refreshes
    // them again when it ends.
    UpdateWizardButtons();
}

void TImportOptionsFormPcb::WndProc(TMessage& message) {
    // The wizard's own messages end here; whatever else arrives must reach the base class, or the
    // window would stop working.
    switch (message.Msg) {
        case cYZANAnalyseMessage: Analyse(); return;
        case cYZANMappingMessage: LoadLayerMapping(); return;
        case cYZANProjectsMessage: EnterProjects(); return;
        case cYZANLibrariesMessage: EnterLibraries(); return;
        case cYZANImportMessage: ExecuteImport(); return;
        default: TWizardDialog::WndProc(message);
    }
}

// ---------------------------------------------------------------------------
// File lists

ComPtr<IYZANImporter_AsciiFile> TImportOptionsFormPcb::AddListedFile(const AnsiString& fileName, bool designs) {
    AnsiString warning;
    ComPtr<IYZANImporter_AsciiFile> file;
    try {
        // An empty file with a warning is a refusal; an empty file without one is a name already
        // listed.
        file = designs ? state_->AddDesignFile(fileName, warning) : state_->AddLibraryFile(fileName, warning);
        if (file) AddFileNode(designs ? TreeList_YZANDesign : TreeList_YZANLib, nullptr, fileName, ObjectOfFile(file.get()), false);
    } catch (const std::exception&) {
        // A file the server failed on is refused like one it does not know.
        warning = fileName + ": " + FailureReason(std::current_exception());
        // The file is set when the state took it but making its node failed; it is taken out again
        // so that list and tree agree.
        if (file) state_->RemoveFile(fileName);
        file = nullptr;
    }
    // Both ways to fail meet here, so a refused file gets one box.
    if (!warning.empty()) ShowWarningMessage(warning, kWizardCaption);
    return file;
}

ComPtr<IYZANImporter_AsciiFile> TImportOptionsFormPcb::AddDesignFile(const AnsiString& fileName) {
    return AddListedFile(fileName, true);
}

ComPtr<IYZANImporter_AsciiFile> TImportOptionsFormPcb::AddLibraryFile(const AnsiString& fileName) {
    return AddListedFile(fileName, false);
}

void TImportOptionsFormPcb::AddFiles(bool designs) {
    TOpenDialog dialog(nullptr);
    dialog.SetDefaultExt(designs ? "PCB" : "LIA");
    dialog.SetFilter(designs ? "Y-ZAN Design Files (*.PCB; *.SCH)|*.PCB; *.SCH|All Files (*.*)|*.*"
                             : "Y-ZAN Library Files (*.LIA; *.LIB)|*.LIA; *.LIB|All Files (*.*)|*.*");
    dialog.SetTitle(designs ? "Load Y-ZAN Design Files" : "Load Y-ZAN Library Files");
    dialog.SetOptions(TOpenOptions{ofAllowMultiSelect});
    if (!dialog.Execute()) return;
    int added = 0, failed = 0;
    const int chosen = dialog.Files()->Count();
    {
        TBusyCursor busy;
        for (int i = 0; i < chosen; ++i) {
            const AnsiString fileName = dialog.Files()->Strings(i);
            // Sorted out here because AddListedFile returns empty for a listed name as well as for
            // a refused one, and the counts below must tell them apart.
            if (state_->IsListed(fileName, designs)) continue;
            ComPtr<IYZANImporter_AsciiFile> file = designs ? AddDesignFile(fileName) : AddLibraryFile(fileName);
            // The conditional yields the counter itself, so one of the two goes up.
            ++(file ? added : failed);
        }
    }
    // Three files chosen and all three listed gives added 0 and failed 0, and the message appears.
    // If all three were refused, failed is 3, and no box is added to the three warnings already
    // shown.
    if (added == 0 && failed < chosen)
        ShowWarningMessage("All the selected files have already been added to the list.", "Warning");
    UpdateWizardButtons();
}

void TImportOptionsFormPcb::RemoveSelectedFiles(bool designs) {
    TdxTreeList* tree = designs ? TreeList_YZANDesign : TreeList_YZANLib;
    // The frame and the library tree may show what goes: they are filled
    // again when their pages are entered.
    TStringList none;
    // An empty list clears the frame, and this happens before the files it may refer to are
    // removed.
    Frame_PCBMapping->LoadFromFiles(none);
    TreeList_IntLib->ClearNodes();
    while (tree->SelectedCount() > 0) {
        // Takes the first selected node each time, since deleting it shrinks the selection until
        // the loop ends.
        TdxTreeListNode* node = tree->SelectedNodes(0);
        // The file is removed first because its name is read from the node.
        if (state_->IsListed(node->Strings(0), designs)) state_->RemoveFile(node->Strings(0));
        node->Delete();
    }
    UpdateWizardButtons();
}

// ---------------------------------------------------------------------------
// Analysis

void TImportOptionsFormPcb::Analyse() {
    // A file that could not be analysed is named; the others go on, and the
    // wizard moves on as after any analysis.
    RunStep("analysed", [this](TStrings& problems) {
        // What is thrown becomes one more line in the problems, so RunStep still gets to switch
        // the buttons on and move on.
        try {
            ComPtr<IHandler_Status> status = NewProgressBarHandler(Label_AnalyzeStatus, ProgressBar_AnalyzeStep);
            // The overall bar has no label of its own, hence the nullptr.
            ComPtr<IHandler_Status> overall = NewProgressBarHandler(nullptr, ProgressBar_AnalyzeOverall);
            TWinControl* page = PagePanel(TYZANWizardPage::Analyze);
            state_->Analyse(status.get(), overall.get(),
                            [&](const AnsiString& fileName) {
                                SetPathCaption(Label_AnalyzeFile, fileName);
                                // The analysis runs inside a message handler, so without a forced
                                // repaint the new file name would not show until it was over.
                                page->Repaint();
                            },
                            problems);
        } catch (const std::exception&) {
            problems.Add(FailureReason(std::current_exception()));
        }
    });
}

// ---------------------------------------------------------------------------
// Naming pages

void TImportOptionsFormPcb::UpdateFootprintExamples() {
    TYZANWizardOptions options;
    // Read from the controls on each call, so the samples follow the name pattern as it is set
    // now.
    ReadOptionControls(options);
    ShowExamples(Grid_PCBNameExample, [&] { return state_->FootprintExamples(options.Importer); });
    UpdateHelp(Grid_PCBNameExample, Label_PCBNameHelp, true);
}

void TImportOptionsFormPcb::UpdateComponentExamples() {
    TYZANWizardOptions options;
    ReadOptionControls(options);
    // The text and the samples below it both depend on the output library type, so they are
    // refreshed together.
    Label_SCHName->SetCaption(options.Importer.OutputLibType != 0 ? kDatabaseText : kIntegratedText);
    ShowExamples(Grid_SCHNameExample, [&] { return state_->ComponentExamples(); });
    UpdateHelp(Grid_SCHNameExample, Label_SCHNameHelp, false);
}

void TImportOptionsFormPcb::UpdateHelp(TdxTreeList* grid, TLabel* help, bool footprints) {
    TdxTreeListNode* node = grid->FocusedNode();
    if (!node) {
        // Without a focused row the text tells a grid that has samples from an empty one.
        help->SetCaption(grid->Count() > 0 ? "Select a sample" : "No sample was found");
        return;
    }
    const auto index = static_cast<int>(reinterpret_cast<intptr_t>(node->Data()));
    // Two tables share this method, so the index is checked against the size of the one in use; an
    // index outside it gives an empty text.
    if (footprints) help->SetCaption(index >= 0 && index < 3 ? kFootprintHelp[index] : "");
    else help->SetCaption(index >= 0 && index < 6 ? kComponentHelp[index] : "");
}

// ---------------------------------------------------------------------------
// Layer mapping and libraries

void TImportOptionsFormPcb::LoadLayerMapping() {
    TStringList files;
    try {
        state_->MappingFiles(files);
    } catch (const std::exception&) {
        // A list filled in part is dropped, so the frame loads all the mapping files or none.
        files.Clear();
    }
    Frame_PCBMapping->LoadFromFiles(files);
    // Next depends on the number of unmapped layers, which is known once the frame has loaded.
    UpdateWizardButtons();
}

void TImportOptionsFormPcb::EnterLibraries() {
    TreeList_IntLib->BeginUpdate();
    TreeList_IntLib->ClearNodes();
    // Stays empty if building fails; the page then opens with no rows after the message.
    std::vector<TYZANLibraryOutput> outputs;
    try {
        outputs = state_->BuildLibraryOutput();
    } catch (const std::exception&) {
        ShowErrorMessage(FailureReason(std::current_exception()), kWizardCaption);
    }
    // Read after BuildLibraryOutput, so that the edit shows the directory as that call left it.
    DirEdit_IntLib->SetText(state_->LibraryOutputDirectory);
    for (size_t i = 0; i < outputs.size(); ++i) {
        TdxTreeListNode* top = TreeList_IntLib->Add();
        top->SetStrings(0, outputs[i].OutputName);
        top->SetData(outputs[i].Object);
        SetNodeIcon(top, outputs[i].OutputName);
        // Relies on outputs standing in the order of LibraryFiles: entry i is the output of
        // library file i, which becomes the child node below it.
        AddFileNode(TreeList_IntLib, top, state_->LibraryFiles.Strings(static_cast<int>(i)), outputs[i].Object, true);
    }
    const AnsiString caption = TYZANWizardState::LibraryColumnCaption(outputs);
    TreeList_IntLib->Columns(0)->SetCaption(caption);
    // Looked up rather than fixed, because the page stands at a different index when there is no
    // start page.
    const int index = IndexOf(TYZANWizardPage::IntLib);
    if (index >= 0 && index < Wizard_YZAN->PageCaptions()->Count())
        Wizard_YZAN->PageCaptions()->SetStrings(index, "Output " + caption);
    TreeList_IntLib->FullExpand();
    TreeList_IntLib->EndUpdate();
    UpdateWizardButtons();
}

// ---------------------------------------------------------------------------
// Import

void TImportOptionsFormPcb::ExecuteImport() {
    // What failed is in its log section; the user is told which files.
    RunStep("imported", [this](TStrings& problems) {
        TYZANWizardOptions options;
        // Reads the controls at the start of the run, so the import uses the options as they stand
        // now and not as they were when a page was left.
        ReadOptionControls(options);
        ComPtr<IHandler_Status> status = NewProgressBarHandler(Label_OutputStatus, ProgressBar_OutputStep);
        ComPtr<IHandler_Status> overall = NewProgressBarHandler(nullptr, ProgressBar_OutputOverall);
        // Clears what an earlier run may have left in the labels.
        Label_OutputProject->SetCaption(AnsiString());
        Label_OutputFile->SetCaption(AnsiString());
        TWinControl* page = PagePanel(TYZANWizardPage::Output);
        TYZANImportProgress progress;
        // Sets the caption without a repaint of its own; the page is redrawn by the next File or
        // Repaint call.
        progress.Project = [this](const AnsiString& name) { Label_OutputProject->SetCaption(name); };
        // Here too the run keeps the message loop waiting, so the page is redrawn by force for
        // each file name.
        progress.File = [this, page](const AnsiString& name) {
            SetPathCaption(Label_OutputFile, name);
            page->Repaint();
        };
        progress.Repaint = [page] { page->Repaint(); };
        // The callbacks use this form and its page, so both have to outlive the call; files that
        // fail are added to problems, which RunStep shows when the run is over.
        state_->ExecuteImport(options, status.get(), overall.get(), progress, problems);
    });
}
