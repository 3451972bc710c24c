// The wizard's form and its pages; what the pages do is in
// Form_ImporterWizardSteps.cpp.
#include "Form_ImporterWizard.h"

#include "DocIconManager_DxDesigner.h"
#include "DxDesignerImporterOption.h"
#include "DxDesignerTranslator.h"
#include "Frame_CommonOption.h"
#include "Frame_InstalledLibrary.h"
#include "ImportInterface_DxDesigner.h"
#include "LogReport.h"
#include "OutputLibraryFrame.h"
#include "WinXPButtons.h"
#include "WizardControls.h"
#include "XPEdits2.h"
#include "XPExtEdits.h"
#include "XPGroups.h"
#include "XPProgress.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "dxTL.h"

using namespace wizardui;

namespace {

// The names, captions and instructions are matched by position, so a page is added, moved or
// removed at the same index in all three arrays. A missing entry would not stop the build: the
// array size is fixed and the last element would be a null pointer.
constexpr const char* kSheetNames[cDxWizardPageCount] = {
    "Sheet_Start",  "Sheet_Design",           "Sheet_Library", "Sheet_Analyze", "Sheet_Report", "Sheet_CommonOption",
    "Sheet_InstalledLibrary", "Sheet_Project", "Sheet_IntLib",  "Sheet_Output",  "Sheet_Finish"};

constexpr const char* kCaptions[cDxWizardPageCount] = {"Welcome",
                                                      "Importing DxDesigner Projects",
                                                      "Importing DxDesigner Libraries",
                                                      "Analyzing Folders",
                                                      "Reporting Options",
                                                      "Common Options",
                                                      "Project Folder Options",
                                                      "Output Workspace and PCB Projects",
                                                      "Output Schematic Libraries",
                                                      "Executing Import Process",
                                                      "Finish"};

constexpr const char* kInstructions[cDxWizardPageCount] = {
    "Follow the steps to import your DxDesigner libraries and projects.",
    "Choose the DxDesigner project folders to import.",
    "Choose the DxDesigner library folders to import.",
    "",
    "Use the following options to control the reports manager.",
    "Use the following options to control the import process.",
    "Use the following options to control whether linked libraries are imported.",
    "Review the output project structure and specify the output directory to import the files.",
    "Review the output library structure and specify the output directory to import the files.",
    "",
    "Quorin Designer is now ready to import the selected libraries and designs."};

// Gives null when there is no icon manager; the trees are then created with a null image list.
TCustomImageList* IconImages() {
    TDxDesignerDocIconManager* icons = DxDesignerDocIcons();
    return icons ? icons->Images() : nullptr;
}

// A text of several lines on a page, wrapped at its width.
TLabel* PageText(TComponent* owner, TWinControl* parent, const char* name, const AnsiString& caption, int top, int height) {
    TLabel* label = Label(owner, parent, name, caption, 16, top, 600, height);
    label->SetWordWrap(true);
    return label;
}

}  // namespace

// Builds the pages first, because the wizard control, the event handlers and the option loading
// all work on controls made there. Mode 0 leaves out the welcome page. The button update comes
// last, once the options are in the controls.
TImporterWizardForm::TImporterWizardForm(TComponent* owner, int32_t mode)
    : TWizardDialog(owner), mode_(mode), workspaces_(DxDefaultExtension("ProjectGroup")) {
    SetName("ImporterWizardForm");
    SetCaption("DxDesigner Import Wizard");
    folders_.SetSorted(true);
    // Paths that differ only in letter case count as different folders. Both settings are made
    // while the list is still empty.
    folders_.SetCaseSensitive(true);
    SizeWizardForm(this);
    BuildPages();
    Wizard_Importer = Wizard(this, this, "Wizard_Importer", Pages, 0, mode_ == 0, kCaptions, kInstructions,
                             mode_ == 0 ? 1 : 0, cDxWizardPageCount);
    // The page is removed only after the wizard control has been built with the full set of pages
    // and texts. The event handlers are attached later, so they do not run for this removal.
    if (mode_ == 0) {
        // The welcome page goes with its controls.
        TXPTabSheet* start = Sheets[0];
        // Both entries are cleared before the delete, so the arrays never hold a pointer to a
        // destroyed page. The other entries keep their indexes, but in mode 0 code using entry 0
        // has to expect null.
        Sheets[0] = nullptr;
        pagePanels_[0] = nullptr;
        delete start;
    }
    Wizard_Importer->OnCancelClick = [this](void*) { SetModalResult(mrCancel); };
    Wizard_Importer->OnFinshClick = [this](void*) { SetModalResult(mrOk); };
    Wizard_Importer->OnPageChanging = [this](void*, int oldPage, int& newPage) { PageChanging(oldPage, newPage); };
    Wizard_Importer->OnPageChanged = [this](void*, int oldPage, int newPage) { PageChanged(oldPage, newPage); };
    Pages->SetTabIndex(0);
    Frame_OutputLibrary->SetWizardForm(this);
    // Outside the plug-in's lifetime the built-in preferences stand in.
    if (TDxDesignerImporterPreference* preference = DxDesignerPreference()) {
        LoadOptions(*preference);
    } else {
        // This object ends with the block, so LoadOptions and the frame it calls must copy the
        // values and keep no pointer to the preference.
        TDxDesignerImporterPreference defaults;
        LoadOptions(defaults);
    }
    UpdateButtons();
}

// Only the contents are taken down here. The controls are owned by the form and are destroyed by
// the base class afterwards, when the trees no longer have nodes that refer to deleted folder
// files.
TImporterWizardForm::~TImporterWizardForm() {
    // The trees point at the folder files: empty them first.
    busy_ = true;
    // The trees inside the two frames are included, so a new tree that shows folder files has to
    // be added to this list.
    for (TdxTreeList* tree : {Grid_Design, Grid_Library, TreeList_Project, Frame_InstalledLibrary->Grid_Design,
                              Frame_OutputLibrary->TreeList_Library})
        tree->ClearNodes();
    workspaces_.Clear();
    // The list stores the files as untyped objects and the form deletes them itself. The cast
    // requires that nothing but TDxDesignerFile objects is ever added to folders_.
    for (int i = 0; i < folders_.Count(); ++i) delete static_cast<TDxDesignerFile*>(folders_.Objects(i));
    folders_.Clear();
}

HRESULT TImporterWizardForm::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The cast to the interface matters: with several base classes the interface part can lie at
    // another address than the form, and a void pointer would lose that adjustment. For an unknown
    // interface the caller's pointer has already been set to null.
    if (iid == IFrameChangeNotify::IID || iid == IUnknown::IID) *out = static_cast<IFrameChangeNotify*>(this);
    else return E_NOINTERFACE;
    return S_OK;
}

HRESULT TImporterWizardForm::FrameChanged() {
    // The update runs inside SafeCall, which supplies the HRESULT that the interface method has to
    // return.
    return SafeCall([&] { UpdateButtons(); });
}

void TImporterWizardForm::BuildPages() {
    // This call fills Sheets and pagePanels_, so it has to come before the three builders, which
    // place their controls on the page panels.
    Pages = WizardPages(this, this, "Pages", kSheetNames, cDxWizardPageCount, Sheets, pagePanels_);
    BuildFolderPages();
    BuildOptionPages();
    BuildOutputPages();
}

void TImporterWizardForm::BuildFolderPages() {
    TWinControl* start = PagePanel(TDxWizardPage::Start);
    Picture(this, start, "Panel_StartPicture");
    Title(this, start, "Label_StartTitle", "DxDesigner Import Wizard");
    Label(this, start, "Label_StartText",
          "This wizard will help you convert your DxDesigner schematic and library files to Quorin Designer "
          "projects.",
          176, 72, 480, 60)
        ->SetWordWrap(true);

    // The design and library pages have the same layout and differ only in this table. The tree
    // member is the address of the form's field, which lets the loop store each new tree in
    // Grid_Design or Grid_Library.
    struct FolderPage {
        TDxWizardPage page;
        const char* prefix;
        const char* text;
        int textHeight;
        const char* column;
        TdxTreeList** tree;
        bool design;
    } const pages[] = {
        {TDxWizardPage::Design, "Design",
         "Add DxDesigner project folders to the list below for processing. These project folders will be imported "
         "as Quorin Designer workspace documents. The DxDesigner design files will be imported as Quorin Designer "
         "schematic documents and they will also be grouped into Quorin Designer PCB projects.",
         60, "DxDesigner Project Folders", &Grid_Design, true},
        {TDxWizardPage::Library, "Library",
         "Add DxDesigner library folders to the list below for processing. These will be imported as Quorin "
         "Designer libraries.",
         32, "DxDesigner Library Folders", &Grid_Library, false}};
    for (const FolderPage& p : pages) {
        TWinControl* sheet = PagePanel(p.page);
        // The prefix forms the control names: "Design" gives Panel_DesignText, Button_AddDesign
        // and Grid_Design. It has to differ between the pages to keep the names distinct.
        const AnsiString prefix = p.prefix;
        TPanel* top = Sheet(this, sheet, ("Panel_" + prefix + "Text").c_str(), alTop);
        // The panel is 12 higher than its text, which starts at 4 and so keeps 8 free below: 60
        // gives a panel of 72, and 32 one of 44.
        top->SetHeight(p.textHeight + 12);
        PageText(this, top, ("Label_" + prefix + "Text").c_str(), p.text, 4, p.textHeight);
        TPanel* buttons = Sheet(this, sheet, ("Panel_" + prefix + "Buttons").c_str(), alBottom);
        buttons->SetHeight(36);
        TButton* add = Button(this, buttons, ("Button_Add" + prefix).c_str(), "&Add", 16, 6);
        TButton* remove = Button(this, buttons, ("Button_Remove" + prefix).c_str(), "&Remove", 112, 6);
        TdxTreeList* tree = Tree(this, sheet, ("Grid_" + prefix).c_str(), {p.column}, true, IconImages());
        // The tree takes the space that the text panel above and the button panel below leave
        // free.
        tree->SetAlign(alClient);
        *p.tree = tree;
        // The handlers outlive this function and its table, so they capture copies of the flag and
        // the tree pointer; a reference to p would dangle by the time of a click.
        const bool design = p.design;
        add->OnClick = [this, design](void*) { BrowseFolder(design); };
        remove->OnClick = [this, tree](void*) { RemoveSelectedFolders(tree); };
        tree->OnMouseMove = [this, tree](void*, TShiftState, int x, int y) { ShowCellHint(tree, x, y, hintPoint_); };
    }

    TWinControl* analyze = PagePanel(TDxWizardPage::Analyze);
    Label(this, analyze, "Label_AnalyzingCaption", "Analyzing File:", 16, 24, 200);
    Label_AnalyzeFolder = Label(this, analyze, "Label_AnalyzeFolder", "", 16, 48, 600);
    // The path is shortened to the label's width, which stays.
    Label_AnalyzeFolder->SetAutoSize(false);
    Label_AnalyzeFolder->SetBounds(16, 48, 600, 16);
    Label_AnalyzeStatus = ProgressText(this, analyze, "Label_AnalyzeStatus", 72);
    // The offsets depend on the height of the status text: it starts at 72 and the first bar
    // follows 8 below its end, with the second bar another 32 down. A different
    // cProgressTextHeight moves both bars along.
    Progress_AnalyzeStep = Progress(this, analyze, "Progress_AnalyzeStep", 80 + cProgressTextHeight);
    Progress_AnalyzeOverall = Progress(this, analyze, "Progress_AnalyzeOverall", 112 + cProgressTextHeight);
}

void TImporterWizardForm::BuildOptionPages() {
    TXPGroupBox* general =
        Group(this, PagePanel(TDxWizardPage::Report), "Group_General", "General Settings", 16, 8, 600, 110);
    // LoadOptions fills these three boxes and SaveOptions reads them back, so a further log option
    // needs a line in both.
    CheckBox_LogErrors = Check(this, general, "CheckBox_LogErrors", "Log All &Errors", 16, 24, 300);
    CheckBox_LogWarnings = Check(this, general, "CheckBox_LogWarnings", "Log All &Warnings", 16, 48, 300);
    CheckBox_LogEvents = Check(this, general, "CheckBox_LogEvents", "Log All E&vents", 16, 72, 300);

    Frame_CommonOption = new TCommonOptionFrame(this, PagePanel(TDxWizardPage::CommonOption));
    Frame_InstalledLibrary =
        new TInstalledLibraryFrame(this, PagePanel(TDxWizardPage::InstalledLibrary), DxDesignerDocIcons());
    // The tree belongs to the frame, but its hints are handled by the form, which uses the single
    // hintPoint_ for all trees of the wizard.
    Frame_InstalledLibrary->Grid_Design->OnMouseMove = [this](void*, TShiftState, int x, int y) {
        ShowCellHint(Frame_InstalledLibrary->Grid_Design, x, y, hintPoint_);
    };
}

void TImporterWizardForm::BuildOutputPages() {
    TWinControl* project = PagePanel(TDxWizardPage::Project);
    TPanel* top = Sheet(this, project, "Panel_ProjectTop", alTop);
    // The height covers both rows: the text takes 4 to 60, and the directory label and edit follow
    // from 64 on.
    top->SetHeight(92);
    PageText(this, top, "Label_ProjectText",
         "The imported structure is displayed below. Every workspace document will reside in a separate directory "
         "within the specified output directory. The PCB projects and schematic documents imported from the "
         "DxDesigner designs will also be placed in those folder.",
         4, 56);
    Label(this, top, "Label_ProjectDir", "Output Directory :", 16, 68, 160);
    DirEdit_ProjectDir = FolderEdit(this, top, "DirEdit_ProjectDir", 64);
    // A typed change of the output directory has to reach the buttons at once, not only when the
    // page changes.
    DirEdit_ProjectDir->OnChange = [this](void*) { UpdateButtons(); };
    // The structure changes only by drag and drop: no menu, no command panel.
    TreeList_Project = Tree(this, project, "TreeList_Project", {"Workspaces"}, false, IconImages());
    TreeList_Project->SetAlign(alClient);
    // In automatic mode the control starts a drag by itself when the mouse is pressed and moved;
    // the two handlers below only decide on the target and carry out the drop.
    TreeList_Project->SetDragMode(dmAutomatic);
    TreeList_Project->OnMouseMove = [this](void*, TShiftState, int x, int y) {
        ShowCellHint(TreeList_Project, x, y, hintPoint_);
    };
    // A drop is accepted only for drags that began in this same tree and only where DropTarget
    // agrees. The event brings no Shift state, so the Ctrl key is read from the keyboard at that
    // moment, and pressing or releasing it can change the answer during the drag.
    TreeList_Project->OnDragOver = [this](void* sender, void* source, int x, int y, TDragState, bool& accept) {
        accept = sender == source &&
                 DropTarget(TreeList_Project->GetNodeAt(x, y), KeyboardStateToShiftState().Contains(ssCtrl));
    };
    // The source is not tested again here: a drop is delivered only where the drag-over handler
    // has accepted it.
    TreeList_Project->OnDragDrop = [this](void*, void*, int x, int y) {
        DropOnWorkspace(TreeList_Project->GetNodeAt(x, y));
    };

    Frame_OutputLibrary = new TOutputLibraryFrame(this, PagePanel(TDxWizardPage::IntLib));
    // This frame's constructor is not given the icons, unlike that of Frame_InstalledLibrary, so
    // its tree receives them from outside.
    Frame_OutputLibrary->TreeList_Library->SetImages(IconImages());
    Frame_OutputLibrary->TreeList_Library->OnMouseMove = [this](void*, TShiftState, int x, int y) {
        ShowCellHint(Frame_OutputLibrary->TreeList_Library, x, y, hintPoint_);
    };

    TWinControl* output = PagePanel(TDxWizardPage::Output);
    Label(this, output, "Label_ProcessingCaption", "Processing Project:", 16, 24, 200);
    // Two texts of variable height stand above the bars here, which is why the offsets grow by one
    // cProgressTextHeight for the status text and by two for the bars, with a gap of 8 each time.
    Label_OutputProject = ProgressText(this, output, "Label_OutputProject", 48);
    Label_OutputStatus = ProgressText(this, output, "Label_OutputStatus", 56 + cProgressTextHeight);
    Progress_OutputStep = Progress(this, output, "Progress_OutputStep", 64 + 2 * cProgressTextHeight);
    Progress_OutputOverall = Progress(this, output, "Progress_OutputOverall", 96 + 2 * cProgressTextHeight);

    TWinControl* finish = PagePanel(TDxWizardPage::Finish);
    Picture(this, finish, "Panel_FinishPicture");
    Title(this, finish, "Label_FinishTitle", "DxDesigner Import Wizard is complete");
    Label(this, finish, "Label_FinishText", "You have successfully completed the wizard.\r\n\r\nClick Finish to close it.",
          176, 104, 480, 60)
        ->SetWordWrap(true);
}

// ---------------------------------------------------------------------------
// Options

void TImporterWizardForm::LoadOptions(const TDxDesignerImporterPreference& preference) {
    // ReportOption is followed without a test, so a preference passed in must already have its
    // report options. SaveOptions relies on the same.
    const TLogReportOption& log = *preference.ReportOption;
    CheckBox_LogErrors->SetChecked(log.LogAllErrors);
    CheckBox_LogWarnings->SetChecked(log.LogAllWarnings);
    CheckBox_LogEvents->SetChecked(log.LogAllEvents);
    Frame_CommonOption->LoadFromPreference(preference);
}

// The counterpart of LoadOptions: the same three log settings and then the common option frame.
// The form itself is unchanged; only the caller's preference object is written, and other members
// of it are not touched here directly.
void TImporterWizardForm::SaveOptions(TDxDesignerImporterPreference& preference) const {
    TLogReportOption& log = *preference.ReportOption;
    log.LogAllErrors = CheckBox_LogErrors->Checked();
    log.LogAllWarnings = CheckBox_LogWarnings->Checked();
    log.LogAllEvents = CheckBox_LogEvents->Checked();
    Frame_CommonOption->SaveToPreference(preference);
}

TImporterWizardForm* CreateDxDesignerWizardForm(int32_t mode) {
    // Without an owner no other component destroys the form, so the caller has to delete it.
    auto* form = new TImporterWizardForm(nullptr, mode);
    // This step has to wait until the constructor has finished, because virtual calls made inside
    // a constructor do not reach overrides in more derived classes. Plain new does not run it, so
    // creating the form directly would leave it out.
    form->AfterConstruction();
    return form;
}
