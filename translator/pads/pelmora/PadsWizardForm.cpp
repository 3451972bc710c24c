// The PADS wizard's form and its pages.
#include "PadsWizardForm.h"

#include <vector>

#include "CommonDialogs.h"
#include "LogReport.h"
#include "Menus.h"
#include "PadsDocIcons.h"
#include "PadsImporterIntf.h"
#include "PadsImporterPreferences.h"
#include "PadsLoad.h"
#include "PadsUtils.h"
#include "ProjectNameForm.h"
#include "RT_Runtime.h"
#include "SelectFilesForm.h"
#include "StatusHandler.h"
#include "WizardControls.h"
#include "XPEdits2.h"
#include "XPExtEdits.h"
#include "XPGroups.h"
#include "XPProgress.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "dxTL.h"

using namespace wizardui;

// Puts the PADS import wizard together: it creates the controls page by page, wires their events
// to the form's handlers and moves the option values between a preference object and the boxes.
// The constructor sets the order: pages and their panels first, then the wizard control over them,
// then the event handlers, and last the preference values, which need the boxes to exist. What the
// user enters goes two ways: the output folders reach the wizard state as they are typed, while
// the option boxes are read back in SaveToPreference. The mapping tree's rows carry pointers to
// files that the state holds, so the trees must be emptied before the state goes.
TPadsMappingEditor PadsMappingEditor = nullptr;

namespace {

constexpr const char* kWizardCaption = "PADS Import Wizard";

// The position in this table is the page number, shared with kCaptions, kInstructions, Sheets and
// pagePanels_. A page inserted here has to go in at the same place in the other tables, or a sheet
// would show under its neighbour's caption.
constexpr const char* kSheetNames[cPadsWizardPageCount] = {
    "Sheet_Start",     "Sheet_Design",         "Sheet_Library",   "Sheet_Analyze", "Sheet_Report", "Sheet_PCBOption",
    "Sheet_PCBBoardOption", "Sheet_PCBMapping", "Sheet_Project", "Sheet_IntLib",  "Sheet_Output", "Sheet_Finish"};

// The whole table is handed to the wizard control in both modes, so the captions keep their
// positions in mode 0 too, where the welcome page is dropped.
constexpr const char* kCaptions[cPadsWizardPageCount] = {"Welcome",
                                                         "Importing PADS Designs",
                                                         "Importing PADS Libraries",
                                                         "Analyzing Files",
                                                         "Reporting Options",
                                                         "Default Options",
                                                         "Default PCB Specific Options",
                                                         "Current PCB and PCB Library Options",
                                                         "Output PCB Projects",
                                                         "Output PCB Libraries",
                                                         "Executing Import Process",
                                                         "Finish"};

// Goes by position with kCaptions: entry 4, the text on the reports manager, belongs to "Reporting
// Options".
constexpr const char* kInstructions[cPadsWizardPageCount] = {
    "Follow the steps to import your PADS libraries and designs.",
    "Choose the PADS design files to import.",
    "Choose the PADS library files to import.",
    "",
    "Use the following options to control the reports manager.",
    "Set the default options common to both the PCB and PCB library import processes.",
    "Set the default options specific to the PCB import process.",
    "Review and edit the options for each PADS PCB and PCB Library.",
    "Review the output project structure and specify the output directory to import the files.",
    "Specify the output directory to import the libraries.",
    "",
    "Quorin Designer is now ready to import the selected libraries and designs."};

// The board option boxes: caption and option, in the order the page shows
// them (and the order the preference is read and written).
struct TBoardOption {
    // The component name given to the box. The visible text comes from cPadsBoardOptionCaptions at
    // the same index.
    const char* Name;
    // LoadFromPreference reads the option through this member pointer, directly.
    bool TPADSImporterOption::*Field;
    // SaveToPreference writes through this setter instead of Field, so the option's own rules on
    // changes apply.
    void (TPADSImporterOption::*Set)(bool);
};
// The index ties a row to CheckBox_Board, to cPadsBoardOptionCaptions and to the parents and tops
// tables in BuildOptionPages, so a row that moves must move in those as well. Field and Set of a
// row must name the same option; otherwise a box would show one option and save into another.
// Example: row 3 is AddMissingVia, which lands in the "Options" group at top 22.
const TBoardOption kBoardOptions[11] = {
    {"CheckBox_ClearanceRules", &TPADSImporterOption::ImportClearanceRules,
     &TPADSImporterOption::SetImportClearanceRules},
    {"CheckBox_RoutingRules", &TPADSImporterOption::ImportRoutingRules,
     &TPADSImporterOption::SetImportRoutingRules},
    {"CheckBox_HighSpeedRules", &TPADSImporterOption::ImportHighSpeedRules,
     &TPADSImporterOption::SetImportHighSpeedRules},
    {"CheckBox_MissingVia", &TPADSImporterOption::AddMissingVia,
     &TPADSImporterOption::SetAddMissingVia},
    {"CheckBox_Teardrops", &TPADSImporterOption::GenerateTeardrops,
     &TPADSImporterOption::SetGenerateTeardrops},
    {"CheckBox_Thermals", &TPADSImporterOption::GenerateRulesForThermals,
     &TPADSImporterOption::SetGenerateRulesForThermals},
    {"CheckBox_LayerNames", &TPADSImporterOption::ChangeLayerNames,
     &TPADSImporterOption::SetChangeLayerNames},
    {"CheckBox_PlacementKeepOuts", &TPADSImporterOption::ImportPlacementKeepOuts,
     &TPADSImporterOption::SetImportPlacementKeepOuts},
    {"CheckBox_CopperKeepOuts", &TPADSImporterOption::ImportCopperAndTraceKeepOuts,
     &TPADSImporterOption::SetImportCopperAndTraceKeepOuts},
    {"CheckBox_PourKeepOuts", &TPADSImporterOption::ImportCopperPourAndPlaneKeepOuts,
     &TPADSImporterOption::SetImportCopperPourAndPlaneKeepOuts},
    {"CheckBox_RebuildPlanes", &TPADSImporterOption::RebuildAllPlanes,
     &TPADSImporterOption::SetRebuildAllPlanes},
};

// The icon depends on the path alone, through the document kind that PadsDocKindOfPath returns.
void SetFileIcon(TdxTreeListNode* node, const AnsiString& path) {
    const int index = GetPadsDocIconIndex(PadsDocKindOfPath(path));
    // Both indexes get the same value, so the icon stays the same when the row is selected.
    node->SetImageIndex(index);
    node->SetSelectedIndex(index);
}

// A one-column tree with the document icons. alClient makes it take the space that the page's top
// and bottom strips leave, so it needs no size of its own.
TdxTreeList* FileTree(TComponent* owner, TWinControl* parent, const char* name, const char* column, bool multi) {
    TdxTreeList* tree = Tree(owner, parent, name, {column}, multi, PadsDocIconImages());
    tree->SetAlign(alClient);
    return tree;
}

// A panel docked to an edge of its parent: the alignment settles position and width, so the height
// is the one measure to give.
TPanel* Strip(TComponent* owner, TWinControl* parent, const char* name, TAlign align, int height) {
    TPanel* strip = Sheet(owner, parent, name);
    strip->SetAlign(align);
    strip->SetHeight(height);
    return strip;
}

// A page's explanation above its list.
void Explanation(TComponent* owner, TWinControl* parent, const char* name, const char* text, int height) {
    // The panel's name is made from the label's, so "Label_DesignText" sits on
    // "Panel_Label_DesignText". The label is 8 lower than the strip and starts at 4: a strip of 68
    // holds a text of 60 with 4 left above and below.
    TPanel* top = Strip(owner, parent, (AnsiString("Panel_") + name).c_str(), alTop, height);
    Label(owner, top, name, text, 16, 4, 600, height - 8);
}

}  // namespace

// The form gets no owner component, so the caller has to delete it. AfterConstruction is called
// here, once the constructor has finished and the pages and their controls are in place.
TImporterWizardFormPads* CreatePadsWizardForm(int32_t mode) {
    auto* form = new TImporterWizardFormPads(nullptr, mode);
    form->AfterConstruction();
    return form;
}

// state_ is created before the body runs, because the event handlers wired in BuildPages work on
// it.
TImporterWizardFormPads::TImporterWizardFormPads(TComponent* owner, int32_t mode)
    : TWizardDialog(owner), mode_(mode), state_(std::make_unique<TPadsWizardState>()) {
    SetName("ImporterWizardFormPads");
    SetCaption(kWizardCaption);
    SizeWizardForm(this);
    BuildPages();
    // The start page is left out in mode 0: the wizard control gets 1 instead of 0 ahead of the
    // page count, to go with the sheet deleted below.
    Wizard_PADS = Wizard(this, this, "Wizard_PADS", Pages, 214, mode_ == 0, kCaptions, kInstructions,
                         mode_ == 0 ? 1 : 0, cPadsWizardPageCount);
    if (mode_ == 0) {
        // Both table entries are cleared before the sheet is deleted, so neither keeps a pointer
        // to it. From here on PagePanel(TPadsWizardPage::Start) answers nullptr in mode 0. The
        // remaining tabs move up: tab 0 is then the design page, whose page number is 1, so tab
        // index and page number differ by one in this mode.
        TXPTabSheet* start = Sheets[0];
        Sheets[0] = nullptr;
        pagePanels_[0] = nullptr;
        delete start;
    }
    // Setting a modal result ends the modal run, and the caller gets it as the answer: mrCancel
    // here, mrOk from the finish button.
    Wizard_PADS->OnCancelClick = [this](void*) { SetModalResult(mrCancel); };
    Wizard_PADS->OnFinshClick = [this](void*) { SetModalResult(mrOk); };
    // newPage is passed by reference, so PageChanging can change where the wizard goes, while
    // PageChanged gets plain values. These handlers are attached after the start sheet is deleted,
    // so its removal cannot call them.
    Wizard_PADS->OnPageChanging = [this](void*, int oldPage, int& newPage) { PageChanging(oldPage, newPage); };
    Wizard_PADS->OnPageChanged = [this](void*, int oldPage, int newPage) { PageChanged(oldPage, newPage); };
    Pages->SetTabIndex(0);
    // Without a global preference object the boxes show the values of a freshly made one. It may
    // be a local, since LoadFromPreference copies its values into the controls and keeps no
    // reference.
    if (PadsImporterPreferences) {
        LoadFromPreference(*PadsImporterPreferences);
    } else {
        TPADSImporterPreference defaults;
        LoadFromPreference(defaults);
    }
    UpdateButtons();
}

// This body runs while state_ is still alive; the members are destroyed after it, and the base
// class with the form's components later still. A new tree whose nodes point to files or projects
// of the state must join this list.
TImporterWizardFormPads::~TImporterWizardFormPads() {
    // The trees point into the state's files and projects: empty them first.
    for (TdxTreeList* tree : {Tree_Design, Tree_Library, Tree_PCBMapping, Tree_Project, Tree_IntLib}) tree->ClearNodes();
}

// WizardPages fills Sheets and pagePanels_. The three builders fetch their parents from there
// through PagePanel, so this call has to come first.
void TImporterWizardFormPads::BuildPages() {
    Pages = WizardPages(this, this, "Pages", kSheetNames, cPadsWizardPageCount, Sheets, pagePanels_);
    BuildFilePages();
    BuildOptionPages();
    BuildOutputPages();
}

void TImporterWizardFormPads::BuildFilePages() {
    // Built in mode 0 as well; the constructor deletes the sheet afterwards.
    TWinControl* start = PagePanel(TPadsWizardPage::Start);
    Picture(this, start, "Panel_StartPicture");
    Title(this, start, "Label_StartTitle", "PADS Import Wizard");
    Label(this, start, "Label_StartText",
          "This wizard will help you convert your ASCII-based PADS PCB files to Quorin Designer projects.", 176, 72,
          480, 60);

    // The design and library pages have the same build and differ only in these values, so one
    // loop makes both.
    struct ListPage {
        TPadsWizardPage page;
        const char* prefix;
        const char* caption;
        const char* text;
        // The address of the form's own member, through which the loop stores the tree it has
        // made.
        TdxTreeList** tree;
        // Selects the taller explanation (68 instead of 44) and tells AddFiles which list the Add
        // button serves.
        bool designs;
    } const lists[] = {
        {TPadsWizardPage::Design, "Design", "PADS Design Files",
         "Add PADS designs to the list below for processing. PADS PCB files will be imported as Quorin Designer PCB "
         "documents, Pads Logic files will be imported as Quorin Designer schematic documents, and both be grouped "
         "into Quorin Designer PCB projects.",
         &Tree_Design, true},
        {TPadsWizardPage::Library, "Library", "PADS Library Files",
         "Add PADS ASCII libraries to the list below for processing. These will be imported as Quorin Designer "
         "libraries.",
         &Tree_Library, false}};
    for (const ListPage& l : lists) {
        TWinControl* sheet = PagePanel(l.page);
        // The control names are built from the prefix: "Design" gives Label_DesignText,
        // Panel_DesignButtons, Button_AddDesign, Button_RemoveDesign and Tree_Design.
        const AnsiString prefix = l.prefix;
        Explanation(this, sheet, ("Label_" + prefix + "Text").c_str(), l.text, l.designs ? 68 : 44);
        TPanel* buttons = Strip(this, sheet, ("Panel_" + prefix + "Buttons").c_str(), alBottom, 36);
        TButton* add = Button(this, buttons, ("Button_Add" + prefix).c_str(), "&Add", 16, 6);
        TButton* remove = Button(this, buttons, ("Button_Remove" + prefix).c_str(), "&Remove", 112, 6);
        TdxTreeList* tree = FileTree(this, sheet, ("Tree_" + prefix).c_str(), l.caption, true);
        *l.tree = tree;
        // A copy for the click handler to capture. The handlers outlive this function, while lists
        // and the loop's reference to it do not, so capturing l by reference would leave them
        // reading dead memory. The tree pointer is captured by value for the same reason.
        const bool designs = l.designs;
        add->OnClick = [this, designs](void*) { AddFiles(designs); };
        remove->OnClick = [this, tree](void*) { RemoveSelectedFiles(tree); };
        // The one hintPoint_ is passed by the mouse handlers of all five trees.
        tree->OnMouseMove = [this, tree](void*, TShiftState, int x, int y) { ShowNodeHint(tree, x, y, hintPoint_); };
    }

    TWinControl* analyze = PagePanel(TPadsWizardPage::Analyze);
    Label(this, analyze, "Label_AnalyzingCaption", "Analyzing File:", 16, 24, 200);
    Label_AnalyzeFile = ProgressText(this, analyze, "Label_AnalyzeFile", 48);
    // The tops follow from the text height h with gaps of 8: the file text ends at 48 + h, so the
    // status starts at 56 + h and the first bar at 64 + 2h. The second bar is 32 further down. A
    // change of cProgressTextHeight moves them together.
    Label_AnalyzeStatus = ProgressText(this, analyze, "Label_AnalyzeStatus", 56 + cProgressTextHeight);
    Progress_AnalyzeStep = Progress(this, analyze, "Progress_AnalyzeStep", 64 + 2 * cProgressTextHeight);
    Progress_AnalyzeOverall = Progress(this, analyze, "Progress_AnalyzeOverall", 96 + 2 * cProgressTextHeight);
}

void TImporterWizardFormPads::BuildOptionPages() {
    TXPGroupBox* general =
        Group(this, PagePanel(TPadsWizardPage::Report), "Group_General", "General Settings", 16, 8, 600, 110);
    CheckBox_LogErrors = Check(this, general, "CheckBox_LogErrors", "Log All &Errors", 16, 24, 300);
    CheckBox_LogWarnings = Check(this, general, "CheckBox_LogWarnings", "Log All &Warnings", 16, 48, 300);
    CheckBox_LogEvents = Check(this, general, "CheckBox_LogEvents", "Log All E&vents", 16, 72, 300);

    TXPGroupBox* common =
        Group(this, PagePanel(TPadsWizardPage::PCBOption), "Group_GeneralOptions", "General Options", 16, 8, 600, 56);
    CheckBox_PadMidValues =
        Check(this, common, "CheckBox_PadMidValues", "Override &Pad Inner Value With Largest Found", 16, 24, 400);

    TWinControl* board = PagePanel(TPadsWizardPage::PCBBoardOption);
    TXPGroupBox* rules = Group(this, board, "Group_DesignRules", "Design Rules", 16, 4, 290, 94);
    TXPGroupBox* options = Group(this, board, "Group_Options", "Options", 316, 4, 300, 118);
    TXPGroupBox* keepOuts = Group(this, board, "Group_KeepOuts", "Keep-Out Options", 16, 126, 600, 94);
    TXPGroupBox* planes = Group(this, board, "Group_Planes", "Internal Plane Options", 16, 226, 600, 76);
    // Parent group and top for each row of kBoardOptions, by index. Rows 0 to 2 go to the rules, 3
    // to 6 to the options, 7 to 9 to the keep-outs and 10 to the planes. Tops count from the
    // group's own edge and start again at 22 in the first three groups; row 10 stands at 48 to
    // leave room for the pull-back edit at 20.
    TXPGroupBox* parents[11] = {rules, rules, rules, options, options, options, options, keepOuts, keepOuts, keepOuts,
                                planes};
    const int tops[11] = {22, 46, 70, 22, 46, 70, 94, 22, 46, 70, 48};
    // The width is chosen by group so that a box starting at 12 stays inside it: 12 + 270 in 290,
    // 12 + 284 in 300, and 12 + 580 in 600.
    for (int i = 0; i < 11; ++i)
        CheckBox_Board[i] = Check(this, parents[i], kBoardOptions[i].Name, cPadsBoardOptionCaptions[i], 12, tops[i],
                                  parents[i] == rules ? 270 : parents[i] == options ? 284 : 580);
    Label(this, planes, "Label_PullBack", "Plane Pullback Distance ", 12, 24, 160);
    Edit_PullBack = Edit(this, planes, "Edit_PullBack", 176, 20, 100);

    TWinControl* mapping = PagePanel(TPadsWizardPage::PCBMapping);
    Explanation(this, mapping, "Label_MappingText",
                "The options for each PADS PCB can be reviewed and edited here. Every PADS PCB must have all its "
                "layers mapped. The ones with unmapped layers are highlighted in pink.",
                52);
    TPanel* mappingButtons = Strip(this, mapping, "Panel_MappingButtons", alBottom, 36);
    TButton* edit = Button(this, mappingButtons, "Button_EditMapping", "&Edit Mapping", 16, 6, 120);
    Tree_PCBMapping = FileTree(this, mapping, "Tree_PCBMapping", "PADS Design Files", false);
    // Each row's Data must be a TPADSFile, as the cast is unchecked. A row without a file, or
    // whose file has no unmapped layers, returns early and keeps its normal look; the others get
    // the highlight colour and the text from MappingRowText. The count is taken anew at every
    // drawing, so a row loses its highlight at the next repaint after its last layer is mapped.
    Tree_PCBMapping->OnCustomDrawCell = [](void*, TdxTreeListCustomDraw& draw) {
        auto* file = draw.Node ? static_cast<TPADSFile*>(draw.Node->Data()) : nullptr;
        if (!file || TPadsWizardState::UnmappedLayerCount(*file) == 0) return;
        draw.Color = static_cast<TColor>(13158655);
        draw.Text = TPadsWizardState::MappingRowText(*file);
    };
    Tree_PCBMapping->OnMouseMove = [this](void*, TShiftState, int x, int y) {
        ShowNodeHint(Tree_PCBMapping, x, y, hintPoint_);
    };
    edit->OnClick = [this](void*) { EditMapping(); };
}

void TImporterWizardFormPads::BuildOutputPages() {
    TWinControl* project = PagePanel(TPadsWizardPage::Project);
    TPanel* projectTop = Strip(this, project, "Panel_ProjectTop", alTop, 84);
    Label(this, projectTop, "Label_ProjectText",
          "The imported structure is displayed below. Every PCB project will reside in a separate directory within "
          "the specified output directory. They can be further customized from the right-click menu and "
          "drag-and-dropping of nodes.",
          16, 4, 600, 44);
    Label(this, projectTop, "Label_ProjectDirectory", "Project Output Directory :", 16, 58, 160);
    Edit_ProjectDirectory = FolderEdit(this, projectTop, "Edit_ProjectDirectory", 54);
    // The state takes the folder before UpdateButtons runs, so the buttons are judged by the new
    // text and not the one before it.
    Edit_ProjectDirectory->OnChange = [this](void*) {
        state_->ProjectOutputDirectory = Edit_ProjectDirectory->Text();
        UpdateButtons();
    };
    TPanel* projectButtons = Strip(this, project, "Panel_ProjectButtons", alBottom, 36);
    TButton* menu = Button(this, projectButtons, "Button_ProjectMenu", "Menu ...", 16, 6);
    Tree_Project = FileTree(this, project, "Tree_Project", "PCB Projects", true);
    Tree_Project->OnMouseMove = [this](void*, TShiftState, int x, int y) { ShowNodeHint(Tree_Project, x, y, hintPoint_); };
    // With dmAutomatic the tree starts a drag on its own when a row is pulled, so no mouse handler
    // has to begin one.
    Tree_Project->SetDragMode(dmAutomatic);
    // A drop is accepted only when the drag began in this same tree and ProjectDropTarget finds a
    // project for the node under the mouse. The sender test comes first, so a drag from another
    // control never gets as far as the lookup.
    Tree_Project->OnDragOver = [this](void* sender, void* source, int x, int y, TDragState, bool& accept) {
        accept = sender == source && ProjectDropTarget(Tree_Project->GetNodeAt(x, y));
    };
    // The target is looked up again from the point of the drop; nothing is carried over from
    // OnDragOver.
    Tree_Project->OnDragDrop = [this](void*, void*, int x, int y) { DropOnProject(Tree_Project->GetNodeAt(x, y)); };
    // ProjectMenu hands back these two menu items. The popup handler below captures the pointers
    // by value, so it must be set up after that call, or it would hold the null values from here.
    TMenuItem* rename = nullptr;
    TMenuItem* addDesigns = nullptr;
    TProjectMenuActions actions;
    actions.Create = [this](void*) { CreateProject(); };
    actions.Rename = [this](void*) { RenameProject(); };
    actions.RemoveProjects = [this](void*) { RemoveSelectedProjects(); };
    actions.Reset = [this](void*) { ResetProjectStructure(); };
    actions.AddDesigns = [this](void*) { AddDesignsToProject(); };
    actions.RemoveDesigns = [this](void*) { RemoveSelectedDesigns(); };
    // The actions are moved into the menu, so the local object must not be used after this call.
    Menu_Project = ProjectMenu(this, "Menu_Project", std::move(actions), rename, addDesigns);
    // Runs each time the menu opens, so the two items follow the current focus. With a top-level
    // node focused both are enabled; with a node below it, or no focused node, both are greyed.
    Menu_Project->OnPopup = [this, addDesigns, rename](void*) {
        TdxTreeListNode* node = Tree_Project->FocusedNode();
        addDesigns->SetEnabled(node && node->Level() == 0);
        rename->SetEnabled(node && node->Level() == 0);
    };
    menu->OnClick = [this, menu](void*) { PopupBelow(Menu_Project, menu); };

    TWinControl* intLib = PagePanel(TPadsWizardPage::IntLib);
    TPanel* libraryTop = Strip(this, intLib, "Panel_LibraryTop", alTop, 60);
    Label(this, libraryTop, "Label_IntLibText", "The imported structure is displayed below.", 16, 4, 600);
    Label(this, libraryTop, "Label_LibraryDirectory", "Library Output Directory :", 16, 34, 160);
    Edit_LibraryDirectory = FolderEdit(this, libraryTop, "Edit_LibraryDirectory", 30);
    // Works like the project folder's handler, but writes the library folder, which the state
    // keeps separately.
    Edit_LibraryDirectory->OnChange = [this](void*) {
        state_->LibraryOutputDirectory = Edit_LibraryDirectory->Text();
        UpdateButtons();
    };
    Tree_IntLib = FileTree(this, intLib, "Tree_IntLib", "PCB Libraries", false);
    Tree_IntLib->OnMouseMove = [this](void*, TShiftState, int x, int y) { ShowNodeHint(Tree_IntLib, x, y, hintPoint_); };

    TWinControl* output = PagePanel(TPadsWizardPage::Output);
    Label(this, output, "Label_ProcessingCaption", "Processing Project:", 16, 24, 200);
    Label_OutputProject = Label(this, output, "Label_OutputProject", "", 16, 48, 600);
    // The same spacing as on the analysis page, moved down by 24 for the project label at 48: the
    // file text starts at 72, the status at 80 + h, and the bars at 88 + 2h and 120 + 2h.
    Label_OutputFile = ProgressText(this, output, "Label_OutputFile", 72);
    Label_OutputStatus = ProgressText(this, output, "Label_OutputStatus", 80 + cProgressTextHeight);
    Progress_OutputStep = Progress(this, output, "Progress_OutputStep", 88 + 2 * cProgressTextHeight);
    Progress_OutputOverall = Progress(this, output, "Progress_OutputOverall", 120 + 2 * cProgressTextHeight);

    TWinControl* finish = PagePanel(TPadsWizardPage::Finish);
    Picture(this, finish, "Panel_FinishPicture");
    Title(this, finish, "Label_FinishTitle", "PADS Import Wizard is complete");
    Label(this, finish, "Label_FinishText", "You have successfully completed the wizard.\r\rClick Finish to close it.",
          176, 104, 480, 60);
}

// ---------------------------------------------------------------------------
// Preferences

void TImporterWizardFormPads::LoadFromPreference(const TPADSImporterPreference& preference) {
    // LogOptions and ImporterOptions are dereferenced without a test, so the preference must hold
    // both objects.
    const TLogReportOption& log = *preference.LogOptions;
    CheckBox_LogErrors->SetChecked(log.LogAllErrors);
    CheckBox_LogWarnings->SetChecked(log.LogAllWarnings);
    CheckBox_LogEvents->SetChecked(log.LogAllEvents);
    const TPADSImporterOption& o = *preference.ImporterOptions;
    CheckBox_PadMidValues->SetChecked(o.PadMidValuesToLargest);
    // The member pointer of row i picks the option, so box i shows the field that SaveToPreference
    // later sets through the same row.
    for (int i = 0; i < 11; ++i) CheckBox_Board[i]->SetChecked(o.*(kBoardOptions[i].Field));
    // The distance is shown as text with the flag true. SaveToPreference reads it back with the
    // same flag, and the two must stay alike for the value to survive the round trip.
    Edit_PullBack->SetText(PadsLengthText(o.PlanePullbackDistance, true));
}

// The counterpart of LoadFromPreference: const because it changes the given preference and nothing
// in the form. The three log switches are plain assignments; the importer options go through their
// setters.
void TImporterWizardFormPads::SaveToPreference(TPADSImporterPreference& preference) const {
    TLogReportOption& log = *preference.LogOptions;
    log.LogAllErrors = CheckBox_LogErrors->Checked();
    log.LogAllWarnings = CheckBox_LogWarnings->Checked();
    log.LogAllEvents = CheckBox_LogEvents->Checked();
    TPADSImporterOption& o = *preference.ImporterOptions;
    o.SetPadMidValuesToLargest(CheckBox_PadMidValues->Checked());
    // Calls the setter of row i on o; the parentheses around the member pointer expression are
    // required by the language.
    for (int i = 0; i < 11; ++i) (o.*(kBoardOptions[i].Set))(CheckBox_Board[i]->Checked());
    int32_t distance = 0;
    ReadCoordinateText(Edit_PullBack->Text(), true, distance);
    o.SetPlanePullbackDistance(distance);
}
