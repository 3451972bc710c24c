// The CADSTAR wizard's form, its pages and what they do.
#include "CsWizardForm.h"

#include <memory>
#include <string>

#include "CommonDialogs.h"
#include "CsImporterController.h"
#include "CsLayerMappingFrame.h"
#include "CsOutputLibraryFrame.h"
#include "LogReport.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "StatusHandler.h"
#include "WizardControls.h"
#include "XPEdits2.h"
#include "XPGroups.h"
#include "XPProgress.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "dxTL.h"

using namespace wizardui;

namespace {

constexpr const char* kCaption = "CADSTAR Import Wizard";

// Entries follow the numeric order of TCsWizardPage, as do the captions and instructions below.
// Sheets and panels_ are indexed by the same values, so a page added or moved must change in all
// of them together.
constexpr const char* kSheetNames[9] = {"Sheet_Start",  "Sheet_Design",     "Sheet_Library",
                                        "Sheet_Analyze", "Sheet_Report",     "Sheet_PCBMapping",
                                        "Sheet_IntLib", "Sheet_Output",     "Sheet_Finish"};

constexpr const char* kCaptions[9] = {"Welcome",
                                      "Importing CADSTAR Design Files",
                                      "Importing CADSTAR Library Files",
                                      "Analyzing Files",
                                      "Reporting Options",
                                      "Current Layer Mappings",
                                      "Output Projects",
                                      "Executing Import Process",
                                      "Finish"};

constexpr const char* kInstructions[9] = {
    "Follow the steps to import your CADSTAR designs and libraries.",
    "Choose the CADSTAR design files to import.",
    "Choose the CADSTAR library files to import.",
    "",
    "Use the following options to control the reports manager.",
    "Review and edit the layer mapping for each CADSTAR PCB design or library.",
    "Review the output project structure and specify the output directory to import the files.",
    "",
    "Quorin Designer is now ready to import the selected libraries and designs."};

// These two tests decide which page accepts a file and which grid shows it. A kind that matches
// neither is rejected by both pages.
bool IsDesignKind(int kind) { return kind == cfkPcbLayout || kind == cfkSchDesign; }
bool IsLibraryKind(int kind) { return kind == cfkPcbLibrary || kind == cfkSchLibrary || kind == cfkPartsLibrary; }

}  // namespace

TImporterWizardFormCadstar* CreateCadstarWizardForm(int32_t mode) {
    // The form has no owner, so whoever receives it must delete it.
    auto* form = new TImporterWizardFormCadstar(nullptr, mode);
    form->AfterConstruction();
    return form;
}

// Pages are built first because the wizard control and the button updates below use them. Mode 0
// runs without the Start page; other modes keep it.
TImporterWizardFormCadstar::TImporterWizardFormCadstar(TComponent* owner, int32_t mode)
    : TWizardDialog(owner), mode_(mode) {
    SetName("ImporterWizardForm");
    SetCaption(kCaption);
    SizeWizardForm(this);
    BuildPages();
    Wizard_Importer = Wizard(this, this, "Wizard_Importer", Pages, 214, mode_ == 0, kCaptions, kInstructions,
                             mode_ == 0 ? 1 : 0, 9);
    if (mode_ == 0) {
        TXPTabSheet* start = Sheets[0];
        // Clearing the slot stops PageAt from matching the deleted sheet. Tab positions then no
        // longer equal page values: in mode 0 tab 0 is Design and tab 3 is Report.
        Sheets[0] = nullptr;
        panels_[0] = nullptr;
        delete start;
    }
    Wizard_Importer->OnCancelClick = [this](void*) { SetModalResult(mrCancel); };
    Wizard_Importer->OnFinshClick = [this](void*) { SetModalResult(mrOk); };
    Wizard_Importer->OnPageChanging = [this](void*, int oldPage, int& newPage) { PageChanging(oldPage, newPage); };
    Wizard_Importer->OnPageChanged = [this](void*, int oldPage, int newPage) { PageChanged(oldPage, newPage); };
    Pages->SetTabIndex(0);
    // Both frames report their changes here so that Next follows them, for example when the output
    // directory becomes valid.
    fLayerMappingFrame->OnChanged = [this] { UpdateWizardButtons(); };
    Frame_OutputLibrary->OnChanged = [this] { UpdateWizardButtons(); };
    UpdateWizardButtons();
}

TImporterWizardFormCadstar::~TImporterWizardFormCadstar() {
    // The grids point into the files: empty them before the files go.
    Grid_Design->ClearNodes();
    Grid_Library->ClearNodes();
    Frame_OutputLibrary->Grid_IntLib->ClearNodes();
    // The projects hold file pointers and the tree rows hold project pointers, so this comes after
    // the tree and before the files are destroyed.
    Frame_OutputLibrary->Projects->Clear();
    TStringList none;
    // Loading an empty list empties the mapping page, whose table points into the layer maps of
    // the files.
    fLayerMappingFrame->LoadFromFiles(none);
}

// Builds all nine pages, Start included; the constructor drops Start afterwards when the mode does
// not want it. That is why the panel lookup below can index by page value without a check.
void TImporterWizardFormCadstar::BuildPages() {
    Pages = WizardPages(this, this, "Pages", kSheetNames, 9, Sheets, panels_);
    auto panel = [this](TCsWizardPage page) { return panels_[static_cast<int>(page)]; };

    TWinControl* start = panel(TCsWizardPage::Start);
    Picture(this, start, "Panel_StartPicture");
    Title(this, start, "Label_StartTitle", kCaption);
    TLabel* startText = Label(this, start, "Label_StartText",
                              "This wizard will help you convert your CADSTAR library files to Quorin Designer projects.",
                              176, 72, 480, 60);
    startText->SetWordWrap(true);
    startText->Font()->SetName("Arial");
    startText->Font()->SetHeight(-16);

    struct ListPage {
        TCsWizardPage page;
        const char* prefix;
        const char* column;
        const char* label;
        TdxTreeList** grid;
        bool designs;
    } const lists[] = {
        {TCsWizardPage::Design, "Design", "CADSTAR Design Files",
         "Add CADSTAR design files to the list below for processing.\r\nTo import a pcb design, add CADSTAR pcb design "
         "archive (.cpa)\r\nTo import a schematic design, add CADSTAR schematic design archive (.csa)",
         &Grid_Design, true},
        {TCsWizardPage::Library, "Library", "CADSTAR Library Files",
         "Add CADSTAR library files to the list below for processing.\r\nTo import a schematic library, add CADSTAR "
         "part library file (.LIB) and symbol library archive file (.csa).\r\nTo import a pcb library, add CADSTAR pcb "
         "library archive (.cpa).",
         &Grid_Library, false}};
    // The Design and Library pages differ just in the table above, so one loop builds both. The
    // grid goes out through the table's pointer to the member, which FillGrids and the destructor
    // rely on.
    for (const ListPage& l : lists) {
        TWinControl* sheet = panel(l.page);
        const AnsiString prefix = l.prefix;
        TPanel* top = Sheet(this, sheet, ("Panel_" + prefix + "Label").c_str(), alTop);
        top->SetHeight(64);
        TLabel* label = Label(this, top, ("Label_" + prefix).c_str(), l.label, 16, 4, 600, 56);
        label->SetWordWrap(true);
        TPanel* buttons = Sheet(this, sheet, ("Panel_" + prefix + "Buttons").c_str(), alBottom);
        buttons->SetHeight(36);
        TButton* add = Button(this, buttons, ("Button_" + prefix + "Add").c_str(), "&Add", 16, 6);
        TButton* remove = Button(this, buttons, ("Button_" + prefix + "Remove").c_str(), "&Remove", 112, 6);
        TdxTreeList* grid = Tree(this, sheet, ("Grid_" + prefix).c_str(), {l.column}, true, nullptr);
        grid->SetAlign(alClient);
        *l.grid = grid;
        // Copied to a local because the click handlers outlive this function. Capturing the table
        // entry by reference would leave them with a dangling reference.
        const bool designs = l.designs;
        add->OnClick = [this, designs](void*) { AddFiles(designs); };
        remove->OnClick = [this, grid](void*) { RemoveSelected(grid); };
        grid->OnMouseMove = [this, grid](void*, TShiftState, int x, int y) { ShowNodeHint(grid, x, y, hintPoint_); };
    }

    TWinControl* analyze = panel(TCsWizardPage::Analyze);
    Label(this, analyze, "Label_AnalyzingCaption", "Analyzing File:", 16, 24, 200);
    // The positions stack downwards: the first text starts at 48, the second one text height plus
    // 8 lower, at 56 + height. The step bar follows at 64 + 2 * height and the overall bar 32
    // below it.
    Label_AnalyzeFile = ProgressText(this, analyze, "Label_AnalyzeFile", 48);
    Label_AnalyzeStatus = ProgressText(this, analyze, "Label_AnalyzeStatus", 56 + cProgressTextHeight);
    Progress_AnalyzeStep = Progress(this, analyze, "Progress_AnalyzeStep", 64 + 2 * cProgressTextHeight);
    Progress_AnalyzeAll = Progress(this, analyze, "Progress_AnalyzeAll", 96 + 2 * cProgressTextHeight);

    TXPGroupBox* general = Group(this, panel(TCsWizardPage::Report), "Group_General", "General Settings", 16, 8, 600, 110);
    CheckBox_LogErrors = Check(this, general, "CheckBox_LogErrors", "Log All &Errors", 16, 24, 300);
    CheckBox_LogWarnings = Check(this, general, "CheckBox_LogWarnings", "Log All &Warnings", 16, 48, 300);
    CheckBox_LogEvents = Check(this, general, "CheckBox_LogEvents", "Log All E&vents", 16, 72, 300);
    // The defaults leave events out. The boxes are read when the import starts, so changes made up
    // to then count.
    CheckBox_LogErrors->SetChecked(true);
    CheckBox_LogWarnings->SetChecked(true);
    CheckBox_LogEvents->SetChecked(false);

    // The frames are parented to their page panels, so they must be created after the pages.
    fLayerMappingFrame = new TCsLayerMappingFrame(this);
    fLayerMappingFrame->SetParent(panel(TCsWizardPage::PCBMapping));
    fLayerMappingFrame->SetAlign(alClient);
    Frame_OutputLibrary = new TCsOutputLibraryFrame(this);
    Frame_OutputLibrary->SetParent(panel(TCsWizardPage::IntLib));
    Frame_OutputLibrary->SetAlign(alClient);
    Frame_OutputLibrary->Label_IntLibDir->SetCaption("Output Directory :");

    TWinControl* output = panel(TCsWizardPage::Output);
    Label(this, output, "Label_ProcessingCaption", "Processing Project:", 16, 24, 200);
    Label_OutputProject = ProgressText(this, output, "Label_OutputProject", 48);
    Label_OutputStatus = ProgressText(this, output, "Label_OutputStatus", 56 + cProgressTextHeight);
    Progress_OutputStep = Progress(this, output, "Progress_OutputStep", 64 + 2 * cProgressTextHeight);
    Progress_OutputAll = Progress(this, output, "Progress_OutputAll", 96 + 2 * cProgressTextHeight);

    TWinControl* finish = panel(TCsWizardPage::Finish);
    Picture(this, finish, "Panel_FinishPicture");
    Title(this, finish, "Label_FinishTitle", "CADSTAR Import Wizard is complete");
    TLabel* finishText = Label(this, finish, "Label_FinishText",
                               "You have successfully completed the wizard.\r\n\r\nClick Finish to close it.", 176, 104,
                               480, 80);
    finishText->SetWordWrap(true);
}

// Turns a tab position into a page by comparing sheet pointers rather than numbers, since the two
// differ once Start is gone. Navigation code must go through this instead of casting an index.
TCsWizardPage TImporterWizardFormCadstar::PageAt(int index) const {
    TXPTabSheet* sheet = index >= 0 && index < Pages->PageCount() ? Pages->GetPage(index) : nullptr;
    for (int i = 0; i < 9; ++i)
        if (Sheets[i] && Sheets[i] == sheet) return static_cast<TCsWizardPage>(i);
    // A position outside the tabs, or a sheet that is not in the table, counts as Finish.
    return TCsWizardPage::Finish;
}

TCsWizardPage TImporterWizardFormCadstar::CurrentPage() const { return PageAt(Pages->TabIndex()); }

// ---------------------------------------------------------------------------
// Files

bool TImporterWizardFormCadstar::AddFileObject(std::unique_ptr<TCsFile> file) {
    if (!file) return false;
    // The path is copied first because the file object is given away in the next call and must not
    // be read after that.
    const AnsiString path = file->FileName;
    // Files takes ownership. A false result goes back to the caller, and AddPaths then lists the
    // path as rejected.
    if (!Files.AddObject(path, std::move(file))) return false;
    FillGrids();
    return true;
}

bool TImporterWizardFormCadstar::AddDesignFile(const AnsiString& path) {
    // The kind is checked before a file object is created, so a library dropped on the design page
    // is turned away cheaply.
    if (!IsDesignKind(GetCADSTARFileKind(path))) return false;
    return AddFileObject(CreateCsFile(path));
}

bool TImporterWizardFormCadstar::AddLibraryFile(const AnsiString& path) {
    if (!IsLibraryKind(GetCADSTARFileKind(path))) return false;
    return AddFileObject(CreateCsFile(path));
}

void TImporterWizardFormCadstar::AddDesignFiles(const std::vector<AnsiString>& paths) { AddPaths(paths, true); }
void TImporterWizardFormCadstar::AddLibraryFiles(const std::vector<AnsiString>& paths) { AddPaths(paths, false); }

void TImporterWizardFormCadstar::AddPaths(const std::vector<AnsiString>& paths, bool designs) {
    AnsiString rejected;
    for (const AnsiString& path : paths) {
        // A path already in the set is passed over in silence. Without this it would fail to be
        // added and be reported as a wrong file type.
        if (Files.Contains(path)) continue;
        // The line break goes in front of every rejected path but the first, so two paths give
        // "a\r\nb" with no trailing break.
        if (!(designs ? AddDesignFile(path) : AddLibraryFile(path))) rejected += (rejected.empty() ? "" : "\r\n") + path;
    }
    if (!rejected.empty()) {
        const AnsiString text =
            designs ? "The following files are not archived CADSTAR PCB layout or Schematic design files:\r\n" +
                          rejected +
                          "\r\n\r\nPlease add an archived CADSTAR PCB layout (.cpa) or Schematic design (.csa) file"
                    : "The following files are not archived CADSTAR footprint libraries, archived CADSTAR symbol "
                      "libraries or an archived CADSTAR part libraries:\r\n" +
                          rejected +
                          "\r\n\r\nPlease add an archived CADSTAR footprint library file (.cpa), an archived CADSTAR "
                          "symbol library file (.csa) or an archived CADSTAR part library file (.lib)";
        // One message covers the whole batch; the paths that were accepted stay listed.
        ShowWarningMessage(text, kCaption);
    }
    // Runs after rejections too, because some of the batch may have been added and Next on the
    // Library page depends on the file count.
    UpdateWizardButtons();
}

void TImporterWizardFormCadstar::AddFiles(bool designs) {
    TOpenDialog dialog(nullptr);
    dialog.SetDefaultExt("");
    // The "All Files" filter lets the user pick files of any type, so the real check is left to
    // AddPaths.
    dialog.SetFilter(designs ? "CADSTAR Files (*.CSA; *.CPA)|*.CSA; *.CPA|All Files (*.*)|*.*"
                             : "CADSTAR Files (*.LIB; *.CSA; *.CPA)|*.LIB; *.CSA; *.CPA|All Files (*.*)|*.*");
    dialog.SetTitle(designs ? "Load CADSTAR Designs" : "Load CADSTAR Files");
    dialog.SetOptions(TOpenOptions{ofAllowMultiSelect, ofPathMustExist, ofFileMustExist, ofHideReadOnly});
    if (!dialog.Execute()) return;
    std::vector<AnsiString> paths;
    for (int i = 0; i < dialog.Files()->Count(); ++i) paths.push_back(dialog.Files()->Strings(i));
    // Set after the dialog has closed, so the busy cursor covers just the loading.
    TBusyCursor busy;
    AddPaths(paths, designs);
}

void TImporterWizardFormCadstar::RemoveSelected(TdxTreeList* grid) {
    grid->BeginUpdate();
    // The selected paths are copied out first, because clearing the grid also removes its
    // selection.
    std::vector<AnsiString> paths;
    for (int i = 0; i < grid->SelectedCount(); ++i) paths.push_back(grid->SelectedNodes(i)->Strings(0));
    grid->ClearNodes();
    // The other pages show the files that go: they are rebuilt on entry.
    Frame_OutputLibrary->Grid_IntLib->ClearNodes();
    Frame_OutputLibrary->Projects->Clear();
    TStringList none;
    fLayerMappingFrame->LoadFromFiles(none);
    // By now the rows of this grid and of the two later pages are gone, so nothing shown there
    // points at the files being removed.
    for (const AnsiString& path : paths) Files.Remove(path);
    grid->EndUpdate();
    // Refills both grids from the remaining files, which restores the unselected rows cleared
    // above.
    FillGrids();
    UpdateWizardButtons();
}

void TImporterWizardFormCadstar::FillGrids() {
    // Both grids stay locked until the loop over the files is done, since one pass fills them
    // both.
    for (TdxTreeList* grid : {Grid_Design, Grid_Library}) {
        grid->BeginUpdate();
        grid->ClearNodes();
    }
    // The set is in path order: the grids show their paths ascending.
    for (const auto& [path, file] : Files) {
        // Kinds that are not designs go to the library grid, so each file appears in exactly one
        // grid.
        TdxTreeList* grid = IsDesignKind(file->Kind) ? Grid_Design : Grid_Library;
        TdxTreeListNode* row = grid->Add();
        row->SetStrings(0, path);
        // The row holds a raw pointer to a file owned by Files, which is why the grids are
        // refilled after each change to the set.
        row->SetData(file.get());
    }
    for (TdxTreeList* grid : {Grid_Design, Grid_Library}) grid->EndUpdate();
}

void TImporterWizardFormCadstar::DoShow() {
    // Registration needs the window handle, so it happens when the form is shown. From then on
    // Windows sends WM_DROPFILES, which WndProc hands to DropFiles.
    DragAcceptFiles(Handle(), true);
    TWizardDialog::DoShow();
    UpdateWizardButtons();
}

void TImporterWizardFormCadstar::DropFiles(HDROP drop) {
    TBusyCursor busy;
    std::vector<AnsiString> paths;
    // With the index 0xFFFFFFFF the call returns the number of dropped files instead of a name.
    const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    // Each path whole, however long: a path cut to a fixed buffer could name
    // another file.
    for (UINT i = 0; i < count; ++i) {
        // Without a buffer the call returns the length without the terminating zero. A path of 300
        // characters gives 300, the buffer gets 301, and the resize below cuts the zero off again.
        const UINT length = DragQueryFile(drop, i, nullptr, 0);
        std::string buffer(length + 1, '\0');
        DragQueryFile(drop, i, buffer.data(), length + 1);
        buffer.resize(length);
        paths.push_back(buffer);
    }
    // Releases the memory behind the drop, so it must come after the last name has been copied.
    DragFinish(drop);
    // The page in view decides whether the paths are taken as designs or libraries. On any other
    // page the drop is ignored.
    const TCsWizardPage page = CurrentPage();
    if (page == TCsWizardPage::Design) AddDesignFiles(paths);
    else if (page == TCsWizardPage::Library) AddLibraryFiles(paths);
}

// ---------------------------------------------------------------------------
// Buttons and page moves

bool TImporterWizardFormCadstar::HasLayerMapFiles() const {
    for (const auto& entry : Files)
        if (entry.second->HasLayerMap()) return true;
    return false;
}

void TImporterWizardFormCadstar::UpdateWizardButtons() {
    // While analysis or import runs the buttons stay as DisableWizardButtons left them. Both jobs
    // must reset busy_ before they move on, or the next page would keep the disabled buttons.
    if (busy_) return;
    bool cancel = true, back = true, next = true, finish = false;
    switch (CurrentPage()) {
        case TCsWizardPage::Design: back = false; break;
        // The count includes designs, so the library list may stay empty when a design was added
        // on the page before. The Design page itself lets the user pass with nothing chosen.
        case TCsWizardPage::Library: next = Files.Count() > 0; break;
        // Recomputed on each change of the directory text, through the frame's OnChanged.
        case TCsWizardPage::IntLib: next = Frame_OutputLibrary->IsOutputDirectoryValid(); break;
        case TCsWizardPage::Analyze:
        // These pages run by themselves and call NextPage when done, so the user gets no buttons
        // meanwhile. RunImport turns two of them back on after a failure.
        case TCsWizardPage::Output: cancel = back = next = false; break;
        case TCsWizardPage::Finish:
            cancel = back = next = false;
            finish = true;
            break;
        default: break;
    }
    // Each state is set on every call, so nothing is left over from the previous page;
    // UpdateButtons then applies them.
    Wizard_Importer->SetButtonState(cWizardCancelEnabled, cancel);
    Wizard_Importer->SetButtonState(cWizardBackAllowed, back);
    Wizard_Importer->SetButtonState(cWizardNextAllowed, next);
    Wizard_Importer->SetButtonState(cWizardFinishOnLastPage, finish);
    Wizard_Importer->UpdateButtons();
}

// Redirects or cancels a move by changing newPage before it happens. The numbers are tab
// positions, so each one goes through PageAt.
void TImporterWizardFormCadstar::PageChanging(int oldPage, int& newPage) {
    if (newPage < oldPage) {
        if (PageAt(newPage) == TCsWizardPage::Analyze) {
            // Going back passes over Analyze, which would otherwise start again and move forward
            // by itself. In mode 0, Back from Report (3) asks for 2 and lands on Library (1).
            --newPage;
        } else if (PageAt(oldPage) == TCsWizardPage::IntLib &&
                   !ConfirmYesNo("Project settings, including output directory path, will be reset.\r\nDo you wish to "
                                 "continue?")) {
            // Setting the target to the current page cancels the move. The question is asked
            // because entering the page again from the front rebuilds the projects and the
            // directory.
            newPage = oldPage;
            return;
        }
    }
    // Without a file that has a layer map the mapping page is skipped in the direction of travel.
    // In mode 0, 3 to 4 becomes 5, and 5 to 4 becomes 3. The test against oldPage keeps a
    // cancelled move cancelled.
    if (newPage != oldPage && PageAt(newPage) == TCsWizardPage::PCBMapping && !HasLayerMapFiles())
        newPage += newPage > oldPage ? 1 : -1;
}

void TImporterWizardFormCadstar::PageChanged(int oldPage, int newPage) {
    // The work is posted, not called, so the page change can finish before a long analysis or
    // import starts. WndProc picks the messages up.
    switch (PageAt(newPage)) {
        case TCsWizardPage::Analyze: PostMessage(Handle(), cCsAnalyzeMessage, 0, 0); break;
        case TCsWizardPage::PCBMapping: PostMessage(Handle(), cCsLayerMappingMessage, 0, 0); break;
        case TCsWizardPage::IntLib:
            // Coming back from Output keeps the user's project arrangement; a forward move builds
            // the default structure anew.
            if (newPage > oldPage) PostMessage(Handle(), cCsOutputMessage, 0, 0);
            break;
        case TCsWizardPage::Output: PostMessage(Handle(), cCsImportMessage, 0, 0); break;
        default: break;
    }
    // Forgets the last hint position, which belonged to a grid on the page just left.
    hintPoint_ = TPoint{-1, -1};
    UpdateWizardButtons();
}

void TImporterWizardFormCadstar::WndProc(TMessage& message) {
    switch (message.Msg) {
        case cCsAnalyzeMessage: AnalyzeFiles(); return;
        case cCsLayerMappingMessage: {
            TStringList files;
            // The list is collected afresh on each entry, because files may have been added or
            // removed since the last visit.
            CollectLayerMapFiles(files);
            fLayerMappingFrame->LoadFromFiles(files);
            UpdateWizardButtons();
            return;
        }
        case cCsOutputMessage: SetUpOutput(); return;
        case cCsImportMessage: RunImport(); return;
        case WM_DROPFILES: DropFiles(reinterpret_cast<HDROP>(message.WParam)); return;
        default: TWizardDialog::WndProc(message);
    }
}

// ---------------------------------------------------------------------------
// Analysis, layer mapping and output structure

void TImporterWizardFormCadstar::AnalyzeFiles() {
    // Declared outside the block so that the text survives it. The block ends the busy cursor and
    // the busy state before a message box opens.
    AnsiString failures;
    {
        TBusyCursor cursor;
        busy_ = true;
        DisableWizardButtons(Wizard_Importer);
        ComPtr<IHandler_Status> status = NewProgressBarHandler(Label_AnalyzeStatus, Progress_AnalyzeStep);
        Label_AnalyzeFile->SetCaption("");
        Progress_AnalyzeAll->SetMin(0);
        Progress_AnalyzeAll->SetMax(Files.Count());
        Progress_AnalyzeAll->SetPosition(0);
        Pages->Update();
        // These lists gather the archives during the pass so that the part libraries can be linked
        // to them afterwards. They borrow from Files, which must not change meanwhile.
        std::vector<TCsArchive*> symbols;
        std::vector<TCsPcbArchive*> footprints;
        std::vector<TPartLibrary*> parts;
        for (const auto& [path, file] : Files) {
            SetPathCaption(Label_AnalyzeFile, path);
            Label_AnalyzeFile->Update();
            try {
                file->Analyze(status.get());
            } catch (const std::exception& e) {
                // The file stays listed; its import reports for itself.
                failures += path + ": " + e.what() + "\r\n";
            }
            Progress_AnalyzeAll->SetPosition(Progress_AnalyzeAll->Position() + 1);
            // Reached after a failed analysis too, so a file that could not be analysed is still
            // offered to the part libraries.
            if (auto* pcb = dynamic_cast<TPcbLibraryArchive*>(file.get())) footprints.push_back(&pcb->Archive);
            else if (auto* sch = dynamic_cast<TSchLibraryArchive*>(file.get())) symbols.push_back(&sch->Archive);
            else if (auto* lib = dynamic_cast<TPartLibrary*>(file.get())) parts.push_back(lib);
        }
        // A second pass is needed because files are analysed in path order: "a.lib" comes before
        // "b.csa", whose symbols it may refer to. A failure in one library does not stop the next.
        for (TPartLibrary* lib : parts) {
            try {
                lib->ResolveLibraries(symbols, footprints);
            } catch (const std::exception& e) {
                failures += lib->FileName + ": " + e.what() + "\r\n";
            }
        }
        // Must be reset before NextPage, since the page change updates the buttons and that does
        // nothing while busy_ is set.
        busy_ = false;
    }
    if (!failures.empty()) ShowWarningMessage("These files could not be analysed:\r\n" + failures, kCaption);
    // Goes on even after failures; those files stay in the set and take part in the later steps.
    Wizard_Importer->NextPage();
}

void TImporterWizardFormCadstar::CollectLayerMapFiles(TStrings& list) const {
    for (const auto& [path, file] : Files)
        if (file->HasLayerMap()) list.AddObject(path, file.get());
}

void TImporterWizardFormCadstar::SetUpOutput() {
    TStringList libraries, designs;
    for (const auto& [path, file] : Files) {
        // Footprint and part libraries form one list and the designs the other. A file of kind
        // cfkSchLibrary enters neither, so it gets no row in the output structure.
        if (file->Kind == cfkPcbLibrary || file->Kind == cfkPartsLibrary) libraries.AddObject(path, file.get());
        else if (IsDesignKind(file->Kind)) designs.AddObject(path, file.get());
    }
    Frame_OutputLibrary->SetFiles(libraries, designs);
    UpdateWizardButtons();
}

// ---------------------------------------------------------------------------
// Import

void TImporterWizardFormCadstar::RunImport() {
    AnsiString failure;
    {
        TBusyCursor cursor;
        busy_ = true;
        DisableWizardButtons(Wizard_Importer);
        try {
            // A manager of its own keeps the import apart from the projects shown on the output
            // page, which stay available if the user goes back.
            TProjectManager manager(CsHostExtension("INTEGRATEDLIBRARY", "LibPkg"));
            AnsiString outputDir;
            Frame_OutputLibrary->DistributeLibraries(outputDir, manager);
            ComPtr<IHandler_Status> projectStatus = NewProgressBarHandler(Label_OutputProject, Progress_OutputAll);
            ComPtr<IHandler_Status> documentStatus = NewProgressBarHandler(Label_OutputStatus, Progress_OutputStep);
            // The report lives on the stack, so the interface taken from it below must not be used
            // after this block. The log pointer is declared later and is therefore released first.
            TLogReport report("");
            // The reporting page's choices.
            report.Option->LogAllErrors = CheckBox_LogErrors->Checked();
            report.Option->LogAllWarnings = CheckBox_LogWarnings->Checked();
            report.Option->LogAllEvents = CheckBox_LogEvents->Checked();
            ComPtr<ILogReport> log;
            if (!CorbelObjectManager().GetInterface(&report, log)) throw Exception("The log report has no interface");
            // The total counts files over all projects, so a file copied into two projects counts
            // twice.
            OleCheck(projectStatus->StartProgress(manager.GetFileCount()));
            for (int p = 0; p < manager.GetProjectCount(); ++p) {
                TProject* project = manager.GetProject(p);
                std::vector<TProjectFileImport> files;
                for (int f = 0; f < project->GetFileCount(); ++f) {
                    TImporterFile* file = project->GetFile(f);
                    IHandler_Status* status = documentStatus.get();
                    // File and status are captured by value because both are locals of the loop
                    // body. The pointers stay valid: Files owns the file, and documentStatus
                    // outlives the project loop.
                    files.push_back({file->FileName, [file, status](ILogSection* section, const AnsiString& folder,
                                                                    IProject* host) {
                                         // One file that fails does not stop the others.
                                         try {
                                             file->Import(status, section, folder, host);
                                             // The section may be null, so it is tested before
                                             // each entry, on success and on failure.
                                             if (section)
                                                 section->AddText(cLogEvent,
                                                                  AnsiToWide("Imported " + file->FileName));
                                         } catch (const std::exception& e) {
                                             if (section)
                                                 section->AddText(cLogError, AnsiToWide("The import of " + file->FileName +
                                                                                        " failed: " + e.what()));
                                         }
                                     }});
                }
                ComPtr<IProject> hostProject;
                AnsiString logFile;
                // Runs once per project with fresh file, project and log-file variables, while the
                // log and the overall progress are shared by all projects.
                ImportFilesAsProject(project->Name, files, projectStatus.get(), log.get(), hostProject, outputDir,
                                     logFile);
            }
            OleCheck(projectStatus->FinishProgress());
        } catch (const std::exception& e) {
            // Reached for errors outside a single file's import, such as a failed progress call.
            // The projects after that point are not imported.
            failure = e.what();
        }
        // Placed after the catch so that it is reset on both paths; otherwise the button update
        // below would return early.
        busy_ = false;
    }
    if (!failure.empty()) {
        // What was imported so far stays; Back and Cancel come back.
        ShowErrorMessage("The import stopped: " + failure, kCaption);
        // This turns the buttons off for the Output page, so Cancel and Back have to be enabled
        // after it, not before. Next stays off, which leaves the user to go back or give up.
        UpdateWizardButtons();
        Wizard_Importer->SetButtonState(cWizardCancelEnabled, true);
        Wizard_Importer->SetButtonState(cWizardBackAllowed, true);
        Wizard_Importer->UpdateButtons();
        return;
    }
    // Moves to Finish when no error ended the run. Files that failed one by one are found in the
    // log and do not hold this up.
    Wizard_Importer->NextPage();
}
