// The combined wizard's form and its pages.
#include "PADSOrcadWizardForm.h"

#include <vector>

#include "CommonDialogs.h"
#include "LogReport.h"
#include "Menus.h"
#include "OutputLibraryFrame.h"
#include "PADSOrcadDocIcons.h"
#include "PADSOrcadFrames.h"
#include "PADSOrcadImporterOption.h"
#include "PadsImporterIntf.h"
#include "RT_ImportHostServices.h"
#include "RT_PCBCoordinates.h"
#include "RT_Runtime.h"
#include "RT_Units.h"
#include "StatusHandler.h"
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

// Indexed by page number, like kCaptions and kInstructions, so an entry added, dropped or moved
// here has to change at the same place in the other two and in the page constants. Entry 0 is the
// start page even in mode 0, where its sheet is built and then deleted.
constexpr const char* kSheetNames[cPADSOrcadPageCount] = {
    "Sheet_Start",      "Sheet_Design",    "Sheet_Library",        "Sheet_Analyze",      "Sheet_Report",
    "Sheet_SCHCommonOption", "Sheet_SCHSheetOption", "Sheet_PSpiceOption", "Sheet_PADSOption", "Sheet_PCBOption",
    "Sheet_PCBMapping", "Sheet_IntLibOption", "Sheet_Project",    "Sheet_IntLib",       "Sheet_Output",
    "Sheet_Finish"};

constexpr const char* kCaptions[cPADSOrcadPageCount] = {"Welcome",
                                                        "Importing OrCAD and PADS Designs",
                                                        "Importing OrCAD and PADS Libraries",
                                                        "Analyzing Files",
                                                        "Reporting Options",
                                                        "Schematics General Options",
                                                        "Schematics Sheet Options",
                                                        "Importing PSpice Models",
                                                        "Default PCB and PCB Library Options",
                                                        "Default PCB-Specific Options",
                                                        "Current PCB and PCB Library Options",
                                                        "Output Library Options",
                                                        "Output PCB Projects",
                                                        "Output PCB and Schematic Libraries",
                                                        "Executing Import Process",
                                                        "Finish"};

// The two empty entries, 3 (Sheet_Analyze) and 14 (Sheet_Output), belong to the pages that show
// progress. They must stay, since leaving one out would shift every later text by a page.
constexpr const char* kInstructions[cPADSOrcadPageCount] = {
    "Follow the steps to import your OrCAD and PADS libraries and designs.",
    "Choose the OrCAD and PADS design files to import.",
    "Choose the OrCAD and PADS library files to import.",
    "",
    "Use the following options to control the reports manager.",
    "Use the following options to control how OrCAD DSN and OLB files are imported.",
    "Use the following options to control how OrCAD pages and junctions are imported.",
    "Choose directories containing the required PSpice simulation models.",
    "Set the default options common to both the PCB and PCB library import processes.",
    "Set the default options specific to the PCB import process.",
    "Review and edit the options for each PADS PCB and PCB Library.",
    "Set the options to control how imported libraries are grouped.",
    "Review the output project structure and specify the output directory to import the files.",
    "Review the output library structure and specify the output directory to import the files.",
    "",
    "Quorin Designer is now ready to import the selected libraries and designs."};

// The PCB page's boxes: name and option field, in the order of their
// captions (cPadsBoardOptionCaptions), the order the options are handed to
// the PADS files.
struct TBoardOption {
    const char* Name;
    // A pointer to member lets one loop copy the boxes in both directions: PreferencesToControls
    // reads o.*Field and ControlsToPreferences writes it. Only bool fields of the option fit here,
    // so the pullback distance is handled on its own.
    bool TPADSOrcadImporterOption::*Field;
};
// The position ties five arrays of 11 together: this one, cPadsBoardOptionCaptions, Chkbx_Board,
// and the parents and tops in BuildOptionPages. Entry 7, for example, is ImportPlacementKeepOuts,
// which lands in the keep-out group at top 22. Reordering only one of them would put a caption or
// a stored value on the wrong box.
const TBoardOption kBoardOptions[11] = {
    {"Chkbx_ImportClearanceRules", &TPADSOrcadImporterOption::ImportClearanceRules},
    {"Chkbx_ImportRoutingRules", &TPADSOrcadImporterOption::ImportRoutingRules},
    {"Chkbx_ImportHighSpeedRules", &TPADSOrcadImporterOption::ImportHighSpeedRules},
    {"Chkbx_AddMissingVia", &TPADSOrcadImporterOption::AddMissingVia},
    {"Chkbx_GenerateTeardrops", &TPADSOrcadImporterOption::GenerateTeardrops},
    {"Chkbx_GenerateRulesForThermals", &TPADSOrcadImporterOption::GenerateRulesForThermals},
    {"Chkbx_ChangeLayerNames", &TPADSOrcadImporterOption::ChangeLayerNames},
    {"Chkbx_ImportPlacementKeepOuts", &TPADSOrcadImporterOption::ImportPlacementKeepOuts},
    {"Chkbx_ImportCopperAndTraceKeepOuts", &TPADSOrcadImporterOption::ImportCopperAndTraceKeepOuts},
    {"Chkbx_ImportCopperPourAndPlaneKeepOuts", &TPADSOrcadImporterOption::ImportCopperPourAndPlaneKeepOuts},
    {"Chkbx_RebuildAllPlanes", &TPADSOrcadImporterOption::RebuildAllPlanes},
};

// The icon manager may be absent, and the tree is then built without an image list. Being aligned
// alClient, the tree takes whatever room the top and bottom strips of its page leave.
TdxTreeList* FileTree(TComponent* owner, TWinControl* parent, const char* name, const char* column, bool multi) {
    TPADSOrcadDocIconManager* icons = PADSOrcadDocIcons();
    TdxTreeList* tree = Tree(owner, parent, name, {column}, multi, icons ? icons->Images() : nullptr);
    tree->SetAlign(alClient);
    return tree;
}

TPanel* Strip(TComponent* owner, TWinControl* parent, const char* name, TAlign align, int height) {
    TPanel* strip = Sheet(owner, parent, name);
    strip->SetAlign(align);
    strip->SetHeight(height);
    return strip;
}

// The label's height is derived from the strip: 8 less than the strip, starting 4 down, so a strip
// of 68 holds a label of 60 with 4 free above and below. A longer text needs a larger height from
// the caller.
void Explanation(TComponent* owner, TWinControl* parent, const char* name, const char* text, int height) {
    TPanel* top = Strip(owner, parent, (AnsiString("Panel_") + name).c_str(), alTop, height);
    Label(owner, top, name, text, 16, 4, 600, height - 8);
}

// Both indexes are set so that a row keeps its icon when it is selected. Without an icon manager
// the index is -1, which stands for no image.
void SetFileIcon(TdxTreeListNode* node, const AnsiString& path) {
    TPADSOrcadDocIconManager* icons = PADSOrcadDocIcons();
    const int index = icons ? icons->GetImageIndex(path) : -1;
    node->SetImageIndex(index);
    node->SetSelectedIndex(index);
}

}  // namespace

// AfterConstruction is called by hand because a C++ new does not run it, and it has to wait until
// the whole object is built. The form has no owner, so whoever calls this must free it.
TImporterWizardFormPADSOrcad* CreatePADSOrcadWizardForm(int32_t mode, TPADSOrcadWizardState::TFactory factory) {
    auto* form = new TImporterWizardFormPADSOrcad(nullptr, mode, std::move(factory));
    form->AfterConstruction();
    return form;
}

// The order matters: the pages are built before the wizard control that takes them over, and the
// preferences are copied in only when every control exists. The factory is moved into the state,
// which makes the files from then on.
TImporterWizardFormPADSOrcad::TImporterWizardFormPADSOrcad(TComponent* owner, int32_t mode,
                                                           TPADSOrcadWizardState::TFactory factory)
    : TWizardDialog(owner), mode_(mode), state_(std::make_unique<TPADSOrcadWizardState>(std::move(factory))) {
    SetName("ImporterWizardFormPADSOrcad");
    SetCaption(cPADSOrcadWizardCaption);
    SizeWizardForm(this);
    // The host's own project extension is used when it reports one; an empty answer falls back to
    // PrjPcb.
    AnsiString extension = HostDefaultExtension("PCBPROJECT");
    projects_ = std::make_unique<TPADSOrcadProjectManager>(extension.empty() ? AnsiString("PrjPcb") : extension);
    // Folder names are compared without regard to case, so D:\Models and d:\models count as one
    // entry. Duplicates are ignored only in a sorted list, which is why SetSorted goes with
    // SetDuplicates, here and for LogFiles.
    pspiceFolders_.SetCaseSensitive(false);
    pspiceFolders_.SetSorted(true);
    pspiceFolders_.SetDuplicates(dupIgnore);
    LogFiles.SetSorted(true);
    LogFiles.SetDuplicates(dupIgnore);
    BuildPages();
    // In mode 0 the wizard starts at page 1, because the import manager has already shown a start
    // page. The caption and instruction arrays are still passed whole, so page numbers mean the
    // same in both modes.
    Wizard_Importer = Wizard(this, this, "Wizard_Importer", Pages, 214, mode_ == 0, kCaptions, kInstructions,
                             mode_ == 0 ? 1 : 0, cPADSOrcadPageCount);
    // BuildPages makes all sixteen sheets whatever the mode, and the unwanted one is removed here,
    // after the wizard has been told to start at page 1. Both pointers are cleared before the
    // delete so that nothing can reach the freed sheet through them. From here on tab indexes run
    // one below page numbers: tab 0 is pgDesign.
    if (mode_ == 0) {
        TXPTabSheet* start = Sheets[pgStart];
        Sheets[pgStart] = nullptr;
        pagePanels_[pgStart] = nullptr;
        delete start;
    }
    Wizard_Importer->OnCancelClick = [this](void*) { SetModalResult(mrCancel); };
    Wizard_Importer->OnFinshClick = [this](void*) { Finish(); };
    // newPage is passed by reference, so PageChanging can send the wizard to another page than the
    // one asked for. PageChanged runs after the switch and gets plain values.
    Wizard_Importer->OnPageChanging = [this](void*, int oldPage, int& newPage) { PageChanging(oldPage, newPage); };
    Wizard_Importer->OnPageChanged = [this](void*, int oldPage, int newPage) { PageChanged(oldPage, newPage); };
    Pages->SetTabIndex(0);
    // The process-wide set exists only between its start and stop calls. Outside them a temporary
    // set of defaults fills the controls; it can go at the end of the block because the controls
    // hold copies of its values.
    if (TPADSOrcadImporterPreference* preference = PADSOrcadImporterPreferences()) {
        PreferencesToControls(*preference);
    } else {
        TPADSOrcadImporterPreference defaults;
        PreferencesToControls(defaults);
    }
    // Comes last because the state of the buttons depends on the page and on controls that have
    // just been filled.
    UpdateButtons();
}

// Members are destroyed before the base class, and the controls belong to the base, so the nodes
// would otherwise outlive the files that state_ frees. Grid_PSpiceLibDir is not in the list
// because its rows hold only text.
TImporterWizardFormPADSOrcad::~TImporterWizardFormPADSOrcad() {
    // The trees and projects point at the state's files: empty them first.
    for (TdxTreeList* tree : {Grid_Design, Grid_Library, TreeList_PCBMapping, TreeList_Project}) tree->ClearNodes();
    projects_->Clear();
}

void TImporterWizardFormPADSOrcad::BuildPages() {
    // Fills Sheets and pagePanels_. It has to run before the three builders below, since PagePanel
    // returns nullptr until then and they use its result as a parent.
    Pages = WizardPages(this, this, "Pages", kSheetNames, cPADSOrcadPageCount, Sheets, pagePanels_);
    BuildFilePages();
    BuildOptionPages();
    BuildOutputPages();
}

void TImporterWizardFormPADSOrcad::BuildFilePages() {
    TWinControl* start = PagePanel(pgStart);
    Picture(this, start, "Panel_StartPicture");
    Title(this, start, "Label_StartTitle", "OrCAD and PADS Import Wizard");
    Label(this, start, "Label_StartText",
          "This wizard will help you convert your Orcad DSN and OLB files and ASCII-based PADS PCB and PCB library "
          "files to Quorin Designer projects.",
          176, 72, 480, 60);

    struct ListPage {
        int page;
        const char* prefix;
        const char* caption;
        const char* text;
        // Points at the form's own tree field, because the tree does not exist yet when this table
        // is set up; the loop stores the new tree through it.
        TdxTreeList** tree;
        bool designs;
    } const lists[] = {
        {pgDesign, "Design", "OrCAD and PADS Design Files",
         "Add OrCAD and PADS designs to the list below for processing. OrCAD DSN files will be imported as Quorin "
         "Designer schematic documents and PADS PCB files will be imported as Quorin Designer PCB documents. They "
         "will also be grouped into Quorin Designer PCB projects.",
         &Grid_Design, true},
        {pgLibrary, "Library", "OrCAD and PADS Library Files",
         "Add OrCAD OLB schematic libraries and PADS ASCII PCB libraries to the list below for processing. These will "
         "be imported as Quorin Designer libraries.",
         &Grid_Library, false}};
    for (const ListPage& l : lists) {
        TWinControl* sheet = PagePanel(l.page);
        const AnsiString prefix = l.prefix;
        Explanation(this, sheet, ("Label_" + prefix + "Text").c_str(), l.text, l.designs ? 68 : 44);
        TPanel* buttons = Strip(this, sheet, ("Panel_" + prefix + "Buttons").c_str(), alBottom, 36);
        TButton* add = Button(this, buttons, ("Button_" + prefix + "Add").c_str(), "&Add", 16, 6);
        TButton* remove = Button(this, buttons, ("Button_" + prefix + "Remove").c_str(), "&Remove", 112, 6);
        TdxTreeList* tree = FileTree(this, sheet, ("Grid_" + prefix).c_str(), l.caption, true);
        *l.tree = tree;
        // The handlers run long after the loop, when the table is gone, so they capture a copy of
        // the flag and the tree pointer and never l itself.
        const bool designs = l.designs;
        add->OnClick = [this, designs](void*) { AddFiles(designs); };
        remove->OnClick = [this, tree](void*) { RemoveSelectedFiles(tree); };
        tree->OnMouseMove = [this, tree](void*, TShiftState, int x, int y) { ShowNodeHint(tree, x, y, hintPoint_); };
    }

    TWinControl* analyze = PagePanel(pgAnalyze);
    Label(this, analyze, "Label_AnalyzingCaption", "Analyzing File:", 16, 24, 200);
    Label_AnalyzeFile = ProgressText(this, analyze, "Label_AnalyzeFile", 48);
    // Each position follows from the one above plus a gap of 8: the file text starts at 48, so the
    // status text starts at 48 + height + 8. The second bar sits 32 below the first. A change to
    // cProgressTextHeight moves everything below along with it.
    Label_AnalyzeStatus = ProgressText(this, analyze, "Label_AnalyzeStatus", 56 + cProgressTextHeight);
    Progress_AnalyzeStep = Progress(this, analyze, "Progress_AnalyzeStep", 64 + 2 * cProgressTextHeight);
    Progress_AnalyzeAll = Progress(this, analyze, "Progress_AnalyzeAll", 96 + 2 * cProgressTextHeight);
}

void TImporterWizardFormPADSOrcad::BuildOptionPages() {
    TXPGroupBox* general = Group(this, PagePanel(pgReport), "Group_General", "General Settings", 16, 8, 600, 110);
    CheckBox_LogErrors = Check(this, general, "CheckBox_LogErrors", "Log All &Errors", 16, 24, 300);
    CheckBox_LogWarnings = Check(this, general, "CheckBox_LogWarnings", "Log All &Warnings", 16, 48, 300);
    CheckBox_LogEvents = Check(this, general, "CheckBox_LogEvents", "Log All E&vents", 16, 72, 300);

    Frame_SCHCommonOption = new TSCHCommonOptionFrame(this, PagePanel(pgSCHCommonOption));
    Frame_SCHSheetOption = new TSCHSheetOptionFrame(this, PagePanel(pgSCHSheetOption));

    TWinControl* pspice = PagePanel(pgPSpiceOption);
    TPanel* pspiceTop = Strip(this, pspice, "Panel_PSpiceOptionText", alTop, 76);
    Label_PSpiceOption = Label(this, pspiceTop, "Label_PSpiceOption", "", 16, 4, 600, 68);
    TPanel* pspiceButtons = Strip(this, pspice, "Panel_PSpiceOptionButtons", alBottom, 36);
    TButton* addFolder = Button(this, pspiceButtons, "Button_PSpiceOptionAdd", "&Add", 16, 6);
    TButton* removeFolder = Button(this, pspiceButtons, "Button_PSpiceOptionRemove", "&Remove", 112, 6);
    Grid_PSpiceLibDir = FileTree(this, pspice, "Grid_PSpiceLibDir", "PSpice Model Library Directories", true);
    addFolder->OnClick = [this](void*) {
        AnsiString folder;
        // SelectDirectory returns false when the user cancels, and nothing is then added. A chosen
        // folder takes the same road as a stored one, with its checks for duplicates and
        // existence.
        if (SelectDirectory("Select PSpice Library Folder", "", folder)) AddPSpiceFolder(folder);
    };
    removeFolder->OnClick = [this](void*) {
        // The names are copied out first because ClearNodes destroys the selected nodes they come
        // from. The folders are then deleted from pspiceFolders_, the list that gets saved, and
        // the grid is filled again from it, so the rows come back in sorted order.
        std::vector<AnsiString> folders;
        for (int i = 0; i < Grid_PSpiceLibDir->SelectedCount(); ++i)
            folders.push_back(Grid_PSpiceLibDir->SelectedNodes(i)->Strings(0));
        for (const AnsiString& f : folders) {
            const int at = pspiceFolders_.IndexOf(f);
            if (at >= 0) pspiceFolders_.Delete(at);
        }
        Grid_PSpiceLibDir->ClearNodes();
        for (int i = 0; i < pspiceFolders_.Count(); ++i) Grid_PSpiceLibDir->Add()->SetStrings(0, pspiceFolders_.Strings(i));
    };

    TXPGroupBox* common = Group(this, PagePanel(pgPADSOption), "Group_GeneralPCBOptions", "General PCB Options", 16, 8,
                                600, 56);
    ChkBx_PadMidValuesToLargest =
        Check(this, common, "ChkBx_PadMidValuesToLargest", "Override &Pad Inner Value With Largest Found", 16, 24, 400);

    TWinControl* board = PagePanel(pgPCBOption);
    TXPGroupBox* rules = Group(this, board, "Group_DesignRules", "Design Rules", 16, 4, 290, 94);
    TXPGroupBox* options = Group(this, board, "Group_Options", "Options", 316, 4, 300, 118);
    TXPGroupBox* keepOuts = Group(this, board, "Group_KeepOuts", "Keep-Out Options", 16, 126, 600, 94);
    TXPGroupBox* planes = Group(this, board, "Group_Planes", "Internal Plane Options", 16, 226, 600, 76);
    // Parent and top of each box, by its index in kBoardOptions. Boxes in one group are 24 apart.
    // The single box of the plane group starts at 48, since the pullback distance takes the row
    // above it.
    TXPGroupBox* parents[11] = {rules, rules, rules, options, options, options, options, keepOuts, keepOuts, keepOuts,
                                planes};
    const int tops[11] = {22, 46, 70, 22, 46, 70, 94, 22, 46, 70, 48};
    for (int i = 0; i < 11; ++i)
        Chkbx_Board[i] = Check(this, parents[i], kBoardOptions[i].Name, cPadsBoardOptionCaptions[i], 12, tops[i],
                               parents[i] == rules ? 270 : parents[i] == options ? 284 : 580);
    Label(this, planes, "Label_PlanePullbackDistance", "Plane Pullback Distance ", 12, 24, 160);
    Edit_PlanePullbackDistance = Edit(this, planes, "Edit_PlanePullbackDistance", 176, 20, 100);

    TWinControl* mapping = PagePanel(pgPCBMapping);
    Explanation(this, mapping, "Label_PCBMappingText",
                "The options for each PADS PCB can be reviewed and edited here. Every PADS PCB must have all its "
                "layers mapped. The ones with unmapped layers are highlighted in pink.",
                52);
    TPanel* mappingButtons = Strip(this, mapping, "Panel_PCBMappingButtons", alBottom, 36);
    TButton* edit = Button(this, mappingButtons, "Button_PCBMappingEdit", "&Edit Mapping", 16, 6, 120);
    TreeList_PCBMapping = FileTree(this, mapping, "TreeList_PCBMapping", "PADS PCB and PCB Library Files", false);
    // Runs at each paint and asks the file for its count afresh, so a row loses its colour at the
    // next repaint once all its layers are mapped. The cast is unchecked: the Data of a node in
    // this tree must be a TPADSFile or null.
    TreeList_PCBMapping->OnCustomDrawCell = [](void*, TdxTreeListCustomDraw& draw) {
        auto* file = draw.Node ? static_cast<TPADSFile*>(draw.Node->Data()) : nullptr;
        const int32_t unmapped = file ? file->UnmappedLayerCount() : 0;
        if (unmapped == 0) return;
        // TColor keeps red in the lowest byte, so this is red 255, green 200 and blue 200, a light
        // pink (0xC8C8FF).
        draw.Color = static_cast<TColor>(255 | (200 << 8) | (200 << 16));
        draw.Text = PADSOrcadMappingRowText(file->FileName, unmapped);
    };
    TreeList_PCBMapping->OnMouseMove = [this](void*, TShiftState, int x, int y) {
        ShowNodeHint(TreeList_PCBMapping, x, y, hintPoint_);
    };
    edit->OnClick = [this](void*) { EditMapping(); };

    TXPGroupBox* libraries =
        Group(this, PagePanel(pgIntLibOption), "Group_LibraryImport", "Library Import Options", 16, 8, 600, 150);
    // Both buttons get the same parent, which makes them one group where checking one clears the
    // other. The compile box is indented to 32 to show that it goes with the package choice above
    // it.
    Radio_GroupAsProject = new TXPRadioButton(this);
    Radio_GroupAsProject->SetName("Radio_GroupAsProject");
    Radio_GroupAsProject->SetParent(libraries);
    Radio_GroupAsProject->SetBounds(16, 24, 560, 17);
    Radio_GroupAsProject->SetCaption("Output Libraries as PCB Project");
    Radio_GroupAsPackage = new TXPRadioButton(this);
    Radio_GroupAsPackage->SetName("Radio_GroupAsPackage");
    Radio_GroupAsPackage->SetParent(libraries);
    Radio_GroupAsPackage->SetBounds(16, 56, 560, 17);
    Radio_GroupAsPackage->SetCaption("Output Libraries as Library Packages.");
    CheckBox_CompileAsIntLib =
        Check(this, libraries, "CheckBox_CompileAsIntLib", "Compile as Integrated Libraries", 32, 88, 400);
}

void TImporterWizardFormPADSOrcad::BuildOutputPages() {
    TWinControl* project = PagePanel(pgProject);
    TPanel* projectTop = Strip(this, project, "Panel_ProjectTop", alTop, 84);
    Label(this, projectTop, "Label_ProjectText",
          "The imported structure is displayed below. Every PCB project will reside in a separate directory within "
          "the specified output directory. They can be further customized from the right-click menu and "
          "drag-and-dropping of nodes.",
          16, 4, 600, 44);
    Label(this, projectTop, "Label_ProjectDir", "Project Output Directory :", 16, 58, 160);
    DirEdit_ProjectDir = FolderEdit(this, projectTop, "DirEdit_ProjectDir", 54);
    DirEdit_ProjectDir->OnChange = [this](void*) { UpdateButtons(); };
    TPanel* projectButtons = Strip(this, project, "Panel_ProjectButtons", alBottom, 36);
    TButton* menu = Button(this, projectButtons, "Button_ProjectMenu", "Menu ...", 16, 6);
    TreeList_Project = FileTree(this, project, "TreeList_Project", "PCB Projects", true);
    TreeList_Project->OnMouseMove = [this](void*, TShiftState, int x, int y) {
        ShowNodeHint(TreeList_Project, x, y, hintPoint_);
    };
    TreeList_Project->SetDragMode(dmAutomatic);
    TreeList_Project->OnDragOver = [this](void* sender, void* source, int x, int y, TDragState, bool& accept) {
        // Accepts only drags that began in this tree, and only over a spot for which
        // ProjectDropTarget finds a project. A null result refuses the drop.
        accept = sender == source && ProjectDropTarget(TreeList_Project->GetNodeAt(x, y));
    };
    TreeList_Project->OnDragDrop = [this](void*, void*, int x, int y) {
        DropOnProject(TreeList_Project->GetNodeAt(x, y));
    };
    // ProjectMenu sets these two pointers. The OnPopup handler captures them by value, so it must
    // be assigned after that call; captured earlier, they would still be null.
    TMenuItem* rename = nullptr;
    TMenuItem* addDesigns = nullptr;
    TProjectMenuActions actions;
    actions.Create = [this](void*) { CreateProject(); };
    actions.Rename = [this](void*) { RenameProject(); };
    actions.RemoveProjects = [this](void*) { RemoveSelectedProjects(); };
    actions.Reset = [this](void*) { ResetProjectStructure(); };
    actions.AddDesigns = [this](void*) { AddDesignsToProject(); };
    actions.RemoveDesigns = [this](void*) { RemoveSelectedDesigns(); };
    PopupMenu_Project = ProjectMenu(this, "PopupMenu_Project", std::move(actions), rename, addDesigns);
    PopupMenu_Project->OnPopup = [this, addDesigns, rename](void*) {
        // Level 0 nodes are the projects and the files sit below them. Renaming and adding designs
        // need a project, so both items are greyed out when a file or nothing has the focus.
        TdxTreeListNode* node = TreeList_Project->FocusedNode();
        addDesigns->SetEnabled(node && node->Level() == 0);
        rename->SetEnabled(node && node->Level() == 0);
    };
    TreeList_Project->SetPopupMenu(PopupMenu_Project);
    menu->OnClick = [this, menu](void*) { PopupBelow(PopupMenu_Project, menu); };

    Frame_OutputLibrary = new TOutputLibraryFrame(this, PagePanel(pgIntLib));
    // The listener is a member of the form and its AddRef and Release count nothing, so the
    // frame's reference does not keep it alive. Through it a folder change in the frame ends in
    // UpdateButtons, as the project folder's OnChange does directly.
    Frame_OutputLibrary->SetWizardForm(&frameListener_);

    TWinControl* output = PagePanel(pgOutput);
    Label(this, output, "Label_ProcessingCaption", "Processing Project:", 16, 24, 200);
    Label_OutputProject = Label(this, output, "Label_OutputProject", "", 16, 48, 600);
    Label_OutputStatus = ProgressText(this, output, "Label_OutputStatus", 80);
    Progress_OutputStep = Progress(this, output, "Progress_OutputStep", 88 + cProgressTextHeight);
    Progress_OutputAll = Progress(this, output, "Progress_OutputAll", 120 + cProgressTextHeight);

    TWinControl* finish = PagePanel(pgFinish);
    Picture(this, finish, "Panel_FinishPicture");
    Title(this, finish, "Label_FinishTitle", "OrCAD and PADS Import Wizard is complete");
    Label_FinishText = Label(this, finish, "Label_FinishText", PADSOrcadFinishText(0, 0), 176, 104, 480, 60);
}

// ---------------------------------------------------------------------------
// Preferences

void TImporterWizardFormPADSOrcad::PreferencesToControls(const TPADSOrcadImporterPreference& preference) {
    // LogOption is dereferenced without a test, so the preference passed in must have one. The
    // same holds in ControlsToPreferences.
    const TLogReportOption& log = *preference.LogOption;
    CheckBox_LogErrors->SetChecked(log.LogAllErrors);
    CheckBox_LogWarnings->SetChecked(log.LogAllWarnings);
    CheckBox_LogEvents->SetChecked(log.LogAllEvents);
    Frame_SCHCommonOption->LoadFromPreference(preference);
    Frame_SCHSheetOption->LoadFromPreference(preference);
    const TPADSOrcadImporterOption& o = preference.Option;
    ChkBx_PadMidValuesToLargest->SetChecked(o.PadMidValuesToLargest);
    for (int i = 0; i < 11; ++i) Chkbx_Board[i]->SetChecked(o.*(kBoardOptions[i].Field));
    // The coordinate is shown as text in mils and parsed back by StringToCoordPcbclass in
    // ControlsToPreferences.
    Edit_PlanePullbackDistance->SetText(CoordToUnitString(o.PlanePullbackDistance, eUnitMil));
    // A stored value other than 0 or 1 checks neither button, and it is saved as 0 unless the user
    // picks the package button.
    Radio_GroupAsProject->SetChecked(o.GroupOutputLibrary == 0);
    Radio_GroupAsPackage->SetChecked(o.GroupOutputLibrary == 1);
    CheckBox_CompileAsIntLib->SetChecked(o.CompileAsIntLib);
    // Folders are added to those already listed, so a second call merges rather than replaces. A
    // stored folder that no longer exists brings up a warning and stays out of the list, and so
    // out of the next save.
    for (int i = 0; i < o.PSpiceModelDirectories.Count(); ++i) AddPSpiceFolder(o.PSpiceModelDirectories.Strings(i));
}

// The reverse of PreferencesToControls; a new option needs a line in both. It changes only the
// object in memory, as writing to the registry is left to Save.
void TImporterWizardFormPADSOrcad::ControlsToPreferences(TPADSOrcadImporterPreference& preference) const {
    TLogReportOption& log = *preference.LogOption;
    log.LogAllErrors = CheckBox_LogErrors->Checked();
    log.LogAllWarnings = CheckBox_LogWarnings->Checked();
    log.LogAllEvents = CheckBox_LogEvents->Checked();
    Frame_SCHCommonOption->SaveToPreference(preference);
    Frame_SCHSheetOption->SaveToPreference(preference);
    TPADSOrcadImporterOption& o = preference.Option;
    o.PadMidValuesToLargest = ChkBx_PadMidValuesToLargest->Checked();
    for (int i = 0; i < 11; ++i) o.*(kBoardOptions[i].Field) = Chkbx_Board[i]->Checked();
    int32_t distance = 0;
    // Needed only because the call reports the unit system through it; the value is not used
    // afterwards.
    bool imperial = true;
    StringToCoordPcbclass(ShortString(Edit_PlanePullbackDistance->Text()), distance, imperial);
    o.PlanePullbackDistance = distance;
    o.GroupOutputLibrary = Radio_GroupAsPackage->Checked() ? 1 : 0;
    o.CompileAsIntLib = CheckBox_CompileAsIntLib->Checked();
    // The list is emptied first, or each save would append the same folders again. The source is
    // pspiceFolders_, not the grid.
    o.PSpiceModelDirectories.Clear();
    for (int i = 0; i < pspiceFolders_.Count(); ++i) o.PSpiceModelDirectories.Add(pspiceFolders_.Strings(i));
}

void TImporterWizardFormPADSOrcad::AddPSpiceFolder(const AnsiString& folder) {
    // This test comes before the one on disk, so a folder already listed is passed over silently
    // even if it has since been removed.
    if (pspiceFolders_.IndexOf(folder) >= 0) return;
    if (!Host_VFS_DirectoryExists(folder)) {
        ShowWarningMessage("Folder path '" + folder + "' is not valid.", cPADSOrcadWizardCaption);
        return;
    }
    // List and grid are changed together: the list is what gets saved and searched, the grid only
    // what the user sees and selects. A folder in just one of them could not be removed or would
    // be saved unseen.
    pspiceFolders_.Add(folder);
    Grid_PSpiceLibDir->Add()->SetStrings(0, folder);
}
