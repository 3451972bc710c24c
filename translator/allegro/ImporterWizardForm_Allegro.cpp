// The Allegro wizard's form and its pages; what the pages do is in
// ImporterWizardSteps_Allegro.cpp and ImporterWizardProjects_Allegro.cpp.
#include "ImporterWizardForm_Allegro.h"

#include "AllegroImporterFile.h"
#include "DocIcons_Allegro.h"
#include "DocIconManager.h"
#include "LayerMappingFrame_Allegro.h"
#include "Menus.h"
#include "ProjectNameForm.h"
#include "Preference_Allegro.h"
#include "WinXPButtons.h"
#include "WizardControls.h"
#include "XPExtEdits.h"
#include "XPGroups.h"
#include "XPProgress.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "dxTL.h"

using namespace wizardui;

namespace {

// Entry i of this table and of the two below describes the same page, so a page must be added or
// moved in all three. Entry 6, for example, is "Sheet_Project", captioned "Output PCB Projects",
// with the instruction about the output directory.
constexpr const char* kSheetNames[cAllegroWizardPageCount] = {
    "Sheet_Start",     "Sheet_Design",  "Sheet_Analyze", "Sheet_Report", "Sheet_PCBOption",
    "Sheet_PCBMapping", "Sheet_Project", "Sheet_Output",  "Sheet_Finish"};

constexpr const char* kCaptions[cAllegroWizardPageCount] = {
    "Welcome", "Importing Allegro Designs", "Analyzing Files", "Reporting Options", "Default PCB Specific Options",
    "Current PCB Layer Mappings", "Output PCB Projects", "Executing Import Process", "Finish"};

// The two empty entries, 2 and 7, belong to the analyzing and executing pages, which show progress
// and ask nothing of the user.
constexpr const char* kInstructions[cAllegroWizardPageCount] = {
    "Follow the steps to import your Allegro designs.",
    "Choose the Allegro design files to import.",
    "",
    "Use the following options to control the reports manager.",
    "Set the default options specific to the PCB import process.",
    "Review and edit the layer mapping for each Allegro PCB.",
    "Review the output project structure and specify the output directory to import the files.",
    "",
    "Quorin Designer is now ready to import the selected designs."};

constexpr int kCaptionImageWidth = 214;

// Left edge, width and height are fixed, so the buttons of a group line up and the caller chooses
// just the top, 22 and 46 for the pairs below.
TXPRadioButton* Radio(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int top) {
    auto* radio = new TXPRadioButton(owner);
    radio->SetName(name);
    radio->SetParent(parent);
    radio->SetBounds(16, top, 520, 17);
    radio->SetCaption(caption);
    return radio;
}

}  // namespace

// ---------------------------------------------------------------------------
// Projects

bool TAllegroProject::CanAddFile(TImporterFile* file) {
    auto* design = dynamic_cast<TAllegroPCBFile*>(file);
    return design && design->GetDocumentKind() < 2 && IndexOfFile(design->FileName) < 0;
}

// Returns false with the project unchanged when CanAddFile refuses, so adding the same design a
// second time does no harm.
bool TAllegroProject::AddFileIfNew(TAllegroPCBFile* design) {
    if (!CanAddFile(design)) return false;
    AddFileToProject(this, design);
    return true;
}

TAllegroProjectManager::TAllegroProjectManager() : TProjectManager(AnsiString()) {}

// Projects made through the manager are of the Allegro class, so that CanAddFile above decides
// what may go into them.
TProject* TAllegroProjectManager::CreateProject(const AnsiString& name) { return new TAllegroProject(name); }

// ---------------------------------------------------------------------------
// The form

TImporterWizardFormAllegro::TImporterWizardFormAllegro(TComponent* owner, int32_t mode)
    : TWizardDialog(owner), mode_(mode) {
    SetName("ImporterWizardFormAllegro");
    SetCaption("Allegro Import Wizard");
    SizeWizardForm(this);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    // The file list is keyed by name without regard to case: "C:\A.brd" and "c:\a.BRD" are one
    // entry, and adding the second raises an exception. Code that adds a design must look the name
    // up first. The duplicate rule works only while the list is sorted.
    Designs.SetSorted(true);
    Designs.SetCaseSensitive(false);
    Designs.SetDuplicates(dupError);
    Projects.Extension = PcbProjectExtension();
    if (Projects.Extension.empty()) Projects.Extension = "PrjPcb";
    BuildPages();

    // Pages must have been built by now, since the wizard control is laid over them. Mode 0 passes
    // 1 where other modes pass 0, in step with the welcome page being dropped below.
    Wizard_Importer = Wizard(this, this, "Wizard_Importer", Pages, kCaptionImageWidth, mode_ == 0, kCaptions,
                             kInstructions, mode_ == 0 ? 1 : 0, cAllegroWizardPageCount);
    // Mode 0 has no welcome page. Both arrays lose their pointer before the sheet is deleted, so
    // neither is left pointing at freed memory. The other entries keep their places: the design
    // page is still entry 1 of Sheets although it is now the first tab.
    if (mode_ == 0) {
        TXPTabSheet* start = Sheets[0];
        Sheets[0] = nullptr;
        pagePanels_[0] = nullptr;
        delete start;
    }
    // Cancel and Finish end the dialog by setting the modal result, and both are ignored while
    // running_ is set.
    Wizard_Importer->OnCancelClick = [this](void*) {
        if (!running_) SetModalResult(mrCancel);
    };
    Wizard_Importer->OnFinshClick = [this](void*) {
        if (!running_) SetModalResult(mrOk);
    };
    // newPage is passed by reference, so PageChanging can send the wizard to a different page than
    // the one asked for.
    Wizard_Importer->OnPageChanging = [this](void*, int oldPage, int& newPage) { PageChanging(oldPage, newPage); };
    Wizard_Importer->OnPageChanged = [this](void*, int oldPage, int newPage) { PageChanged(oldPage, newPage); };
    // A run in progress is not left by closing the window either.
    OnCloseQuery = [this](void*, bool& canClose) { canClose = !running_; };
    // Tab 0 is the welcome page, or the design page in mode 0, where the welcome sheet is gone.
    Pages->SetTabIndex(0);
    // Has to follow BuildPages, because it writes straight into the option controls created there.
    LoadOptions();
    UpdateWizardButtons();
}

TImporterWizardFormAllegro::~TImporterWizardFormAllegro() {
    // The trees and the frame point at the designs: they let go first.
    Grid_Design->ClearNodes();
    TreeList_Project->ClearNodes();
    // Loading an empty list makes the mapping frame give up the designs it was showing.
    TStringList none;
    fLayerMappingFrame->LoadFromFiles(none);
    Projects.Clear();
    // The list holds plain object pointers and does not free them, so the form deletes the designs
    // itself. This comes after Projects.Clear, since the projects refer to the same designs.
    for (int i = 0; i < Designs.Count(); ++i) delete static_cast<TAllegroPCBFile*>(Designs.Objects(i));
    Designs.Clear();
}

void TImporterWizardFormAllegro::BuildPages() {
    // Comes first: it fills Sheets and pagePanels_, and the rest of the building code puts its
    // controls on those panels.
    Pages = WizardPages(this, this, "Pages", kSheetNames, cAllegroWizardPageCount, Sheets, pagePanels_);

    TWinControl* start = PagePanel(TAllegroWizardPage::Start);
    Picture(this, start, "Panel_StartPicture");
    Title(this, start, "Label_StartTitle", "Allegro Import Wizard");
    Label(this, start, "Label_StartText",
          "This wizard will help you convert your binary-based and ASCII-based Allegro PCB files to Quorin Designer "
          "projects.",
          176, 72, 480, 60);

    TWinControl* design = PagePanel(TAllegroWizardPage::Design);
    TPanel* top = Sheet(this, design, "Panel_DesignText", alTop);
    top->SetHeight(48);
    Label(this, top, "Label_DesignText",
          "Add Allegro designs to the list below for processing. Allegro PCB files will be imported as Quorin Designer "
          "PCB documents.",
          16, 4, 600, 40);
    TPanel* buttons = Sheet(this, design, "Panel_DesignButtons", alBottom);
    buttons->SetHeight(36);
    TButton* add = Button(this, buttons, "Button_DesignAdd", "&Add", 16, 6);
    TButton* remove = Button(this, buttons, "Button_DesignRemove", "&Remove", 112, 6);
    // The icon manager is null outside the plug-in's life; the tree is then built without images.
    Grid_Design = Tree(this, design, "Grid_Design", {"Allegro Design Files"}, true,
                       AllegroDocIcons() ? AllegroDocIcons()->Images() : nullptr);
    // Takes what is left between the text panel of 48 pixels at the top and the button panel of 36
    // at the bottom.
    Grid_Design->SetAlign(alClient);
    add->OnClick = [this](void*) { Button_DesignAddClick(); };
    remove->OnClick = [this](void*) { Button_DesignRemoveClick(); };
    Grid_Design->OnMouseMove = [this](void*, TShiftState, int x, int y) { ShowNodeHint(Grid_Design, x, y, HintPoint); };

    TWinControl* analyze = PagePanel(TAllegroWizardPage::Analyze);
    Label(this, analyze, "Label_AnalyzingCaption", "Analyzing File:", 16, 24, 200);
    Label_AnalyzeFile = Label(this, analyze, "Label_AnalyzeFile", "", 16, 48, 600);
    // With automatic sizing off, a long file path is cut at 600 pixels instead of stretching the
    // label.
    Label_AnalyzeFile->SetAutoSize(false);
    Label_AnalyzeFile->SetBounds(16, 48, 600, 16);
    Label_AnalyzeStatus = ProgressText(this, analyze, "Label_AnalyzeStatus", 72);
    // The status text starts at 72, so 80 plus its height leaves 8 pixels before this bar, and the
    // next bar lies 32 lower. The output page keeps the same spacing from 96: 104 and 136 plus the
    // text height.
    Progress_AnalyzeStep = Progress(this, analyze, "Progress_AnalyzeStep", 80 + cProgressTextHeight);
    Progress_AnalyzeAll = Progress(this, analyze, "Progress_AnalyzeAll", 112 + cProgressTextHeight);

    BuildOptionPages();
    BuildOutputPages();
}

void TImporterWizardFormAllegro::BuildOptionPages() {
    TWinControl* report = PagePanel(TAllegroWizardPage::Report);
    TXPGroupBox* general = Group(this, report, "Group_General", "General Settings", 16, 8, 600, 100);
    CheckBox_LogErrors = Check(this, general, "CheckBox_LogErrors", "Log All &Errors", 16, 24, 300);
    CheckBox_LogWarnings = Check(this, general, "CheckBox_LogWarnings", "Log All &Warnings", 16, 48, 300);
    CheckBox_LogEvents = Check(this, general, "CheckBox_LogEvents", "Log All E&vents", 16, 72, 300);

    TWinControl* pcb = PagePanel(TAllegroWizardPage::PCBOption);
    TXPGroupBox* options = Group(this, pcb, "Group_GeneralOptions", "General Options", 16, 8, 600, 300);
    // The three inner groups are stacked 8 pixels apart: this one ends at 20 + 72 = 92 and the
    // next starts at 100, which ends at 172 before the last starts at 180. A taller group means
    // moving those below it.
    TXPGroupBox* polygon = Group(this, options, "Group_PolygonConnect", "Polygon Connect Options", 16, 20, 568, 72);
    Rb_PolygonConnectDirect = Radio(this, polygon, "Rb_PolygonConnectDirect",
                                    "&Use direct connect for default polygon connect style", 22);
    Rb_PolygonConnectRelief = Radio(this, polygon, "Rb_PolygonConnectRelief",
                                    "Use &relief connect for default polygon connect style", 46);
    TXPGroupBox* plane = Group(this, options, "Group_PlaneConnect", "Plane Connect Options", 16, 100, 568, 72);
    Rb_PlaneConnectDirect =
        Radio(this, plane, "Rb_PlaneConnectDirect", "Use direct connect for &default plane connect style", 22);
    Rb_PlaneConnectRelief =
        Radio(this, plane, "Rb_PlaneConnectRelief", "Use relief connect for default &plane connect style", 46);
    TXPGroupBox* auto_ =
        Group(this, options, "Group_AutoObjects", "Import Auto-Generated Objects Options", 16, 180, 568, 52);
    Xb_ImportAutoCutouts =
        Check(this, auto_, "Xb_ImportAutoCutouts", "Import &Auto-Generated Copper Pour Cutouts", 16, 22, 500);

    // The form is the frame's owner and frees it after its own destructor body has run, which is
    // why that body can still call the frame.
    fLayerMappingFrame = new TLayerMappingFrameAllegro(this);
    fLayerMappingFrame->SetName("fLayerMappingFrame");
    fLayerMappingFrame->SetParent(PagePanel(TAllegroWizardPage::PCBMapping));
    fLayerMappingFrame->SetAlign(alClient);
}

void TImporterWizardFormAllegro::BuildOutputPages() {
    TWinControl* project = PagePanel(TAllegroWizardPage::Project);
    TPanel* projectTop = Sheet(this, project, "Panel_ProjectTop", alTop);
    projectTop->SetHeight(80);
    Label(this, projectTop, "Label_ProjectDesc",
          "The imported structure is displayed below. Every PCB project will reside in a separate directory within "
          "the specified output directory. They can be further customized from the right-click menu and "
          "drag-and-dropping of nodes.",
          16, 4, 600, 44);
    Label(this, projectTop, "Label_ProjectDir", "Project Output Directory :", 16, 56, 160);
    DirEdit_ProjectDir = FolderEdit(this, projectTop, "DirEdit_ProjectDir", 52);
    // An edit of the directory can change whether the wizard may go on, so the buttons are worked
    // out again.
    DirEdit_ProjectDir->OnChange = [this](void*) { UpdateWizardButtons(); };
    TPanel* projectButtons = Sheet(this, project, "Panel_ProjectButtons", alBottom);
    projectButtons->SetHeight(36);
    Button_ProjectMenu = Button(this, projectButtons, "Button_ProjectMenu", "Menu ...", 16, 6);
    TreeList_Project = Tree(this, project, "TreeList_Project", {"PCB Projects"}, true,
                            AllegroDocIcons() ? AllegroDocIcons()->Images() : nullptr);
    TreeList_Project->SetAlign(alClient);
    TreeList_Project->OnMouseMove = [this](void*, TShiftState, int x, int y) {
        ShowNodeHint(TreeList_Project, x, y, HintPoint);
    };
    TreeList_Project->SetDragMode(dmAutomatic);
    // A drop is accepted if the drag began in this same tree, the mouse is on a node's icon or
    // label, and DropTarget finds a place for it. The focused node stands for the one being
    // dragged. The event carries no Ctrl state, so it is read from the keyboard.
    TreeList_Project->OnDragOver = [this](void* sender, void* source, int x, int y, TDragState, bool& accept) {
        const TdxTreeListHitTest hit = TreeList_Project->GetHitTestInfoAt(x, y);
        const bool onNode = hit == htIcon || hit == htLabel;
        const bool ctrl = KeyboardStateToShiftState().Contains(ssCtrl);
        accept = sender == source && onNode &&
                 DropTarget(TreeList_Project->FocusedNode(), TreeList_Project->GetNodeAt(x, y), ctrl);
    };
    // Ctrl is read again here, so what counts is whether it is down when the mouse is released,
    // not when the drag began.
    TreeList_Project->OnDragDrop = [this](void*, void*, int x, int y) {
        DropDesign(TreeList_Project->FocusedNode(), TreeList_Project->GetNodeAt(x, y),
                   KeyboardStateToShiftState().Contains(ssCtrl));
    };

    TProjectMenuActions actions;
    actions.Create = [this](void*) { MenuItem_ProjectAddClick(); };
    actions.Rename = [this](void*) { MenuItem_ProjectRenameClick(); };
    actions.RemoveProjects = [this](void*) { MenuItem_ProjectRemoveClick(); };
    actions.Reset = [this](void*) { MenuItem_ReorganizeClick(); };
    actions.AddDesigns = [this](void*) { MenuItem_ProjectAddFileClick(); };
    actions.RemoveDesigns = [this](void*) { MenuItem_ProjectRemoveFileClick(); };
    // Besides building the menu, this call sets the two item pointers that the OnPopup handler
    // below uses.
    PopupMenu_Project =
        ProjectMenu(this, "PopupMenu_Project", std::move(actions), MenuItem_ProjectRename, MenuItem_ProjectAddFile);
    // Renaming and adding designs need a project to act on, so both items are disabled when no
    // project node is at ProjectMenuPoint. Whoever opens the menu must set that point first, as
    // the button and the tree do below.
    PopupMenu_Project->OnPopup = [this](void*) {
        TdxTreeListNode* node = ProjectNodeAtMenuPoint();
        MenuItem_ProjectRename->SetEnabled(node != nullptr);
        MenuItem_ProjectAddFile->SetEnabled(node != nullptr);
    };
    Button_ProjectMenu->OnClick = [this](void*) {
        // From the button the menu is opened for no row.
        ProjectMenuPoint = TPoint{-1, -1};
        PopupBelow(PopupMenu_Project, Button_ProjectMenu);
    };
    // ProjectMenuPoint keeps the tree's own coordinates, in which the node is looked up later,
    // while Popup wants screen coordinates. Setting handled stops the default context menu
    // processing.
    TreeList_Project->OnContextPopup = [this](void*, TPoint point, bool& handled) {
        ProjectMenuPoint = point;
        const TPoint at = TreeList_Project->ClientToScreen(point);
        PopupMenu_Project->Popup(at.X, at.Y);
        handled = true;
    };

    TWinControl* output = PagePanel(TAllegroWizardPage::Output);
    Label(this, output, "Label_ProcessingCaption", "Processing Project:", 16, 24, 200);
    Label_OutputProject = Label(this, output, "Label_OutputProject", "", 16, 48, 600);
    Label_OutputFile = Label(this, output, "Label_OutputFile", "", 16, 72, 600);
    // Fixed in size like the file label of the analyzing page, as it may also get long names.
    Label_OutputFile->SetAutoSize(false);
    Label_OutputFile->SetBounds(16, 72, 600, 16);
    Label_OutputStatus = ProgressText(this, output, "Label_OutputStatus", 96);
    Progress_OutputStep = Progress(this, output, "Progress_OutputStep", 104 + cProgressTextHeight);
    Progress_OutputAll = Progress(this, output, "Progress_OutputAll", 136 + cProgressTextHeight);

    TWinControl* finish = PagePanel(TAllegroWizardPage::Finish);
    Picture(this, finish, "Panel_FinishPicture");
    Title(this, finish, "Label_FinishTitle", "Allegro Import Wizard is complete");
    Label(this, finish, "Label_FinishText", "You have successfully completed the wizard.\r\n\r\nClick Finish to close it.",
          176, 104, 480, 120);
}

// ---------------------------------------------------------------------------
// Options

void TImporterWizardFormAllegro::LoadOptions() {
    // Without preferences the controls stay as they were built.
    TAllegroImporterPreference* p = AllegroImporterPreferences;
    if (!p) return;
    CheckBox_LogErrors->SetChecked(p->ReportOption->LogAllErrors);
    CheckBox_LogWarnings->SetChecked(p->ReportOption->LogAllWarnings);
    CheckBox_LogEvents->SetChecked(p->ReportOption->LogAllEvents);
    Rb_PolygonConnectDirect->SetChecked(p->PolygonConnectStyleDirect);
    // One flag is stored for two buttons, so relief is set as its opposite: false checks relief
    // and clears direct.
    Rb_PolygonConnectRelief->SetChecked(!p->PolygonConnectStyleDirect);
    Rb_PlaneConnectDirect->SetChecked(p->PlaneConnectStyleDirect);
    Rb_PlaneConnectRelief->SetChecked(!p->PlaneConnectStyleDirect);
    Xb_ImportAutoCutouts->SetChecked(p->ImportAutoCutouts);
}

// The mirror of LoadOptions; a new option needs a line in both. It changes the preference object
// in memory and does not itself write it to storage.
void TImporterWizardFormAllegro::SaveOptions() {
    TAllegroImporterPreference* p = AllegroImporterPreferences;
    if (!p) return;
    p->ReportOption->LogAllErrors = CheckBox_LogErrors->Checked();
    p->ReportOption->LogAllWarnings = CheckBox_LogWarnings->Checked();
    p->ReportOption->LogAllEvents = CheckBox_LogEvents->Checked();
    // Reading the direct button is enough, since relief is the case where it is not checked.
    p->PolygonConnectStyleDirect = Rb_PolygonConnectDirect->Checked();
    p->PlaneConnectStyleDirect = Rb_PlaneConnectDirect->Checked();
    p->ImportAutoCutouts = Xb_ImportAutoCutouts->Checked();
}

// The form gets no owner, so whoever receives it must delete it, as ImportWithWizard does through
// its unique_ptr.
TImporterWizardFormAllegro* CreateAllegroWizardForm(int32_t mode) {
    return new TImporterWizardFormAllegro(nullptr, mode);
}
