// The wizard's form and its pages; what the pages do is in
// OrcadWizardFormSteps.cpp.
#include "OrcadWizardForm.h"

#include "LogReport.h"
#include "Menus.h"
#include "OrcadImporterOption.h"
#include "RT_Units.h"
#include "WinXPButtons.h"
#include "XPCombo.h"
#include "XPEdits2.h"
#include "XPExtEdits.h"
#include "XPGroups.h"
#include "XPProgress.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "dxTL.h"

using namespace orcadui;

namespace {

// The position is the page's TOrcadWizardPage value, because PagePanel uses that value as the
// index. Captions and instructions follow the same order, so a new page has to be inserted at the
// same place in all three arrays and in the enumeration, and the literal 17s raised with it.
constexpr const char* kSheetNames[17] = {
    "Sheet_Start",     "Sheet_Design",         "Sheet_Library",    "Sheet_Analyze",       "Sheet_Report",
    "Sheet_SCHOption", "Sheet_SCHSheetOption", "Sheet_SCHObjectOption", "Sheet_PSpiceOption", "Sheet_PCBOption",
    "Sheet_PCBMapping", "Sheet_IntLibOption",  "Sheet_PlacementOutlineOption", "Sheet_Project", "Sheet_IntLib",
    "Sheet_Output",    "Sheet_Finish"};

// The whole array goes to the wizard in both modes, so the welcome entry has to stay even when
// that page is dropped; without it each later caption would move to the wrong page.
constexpr const char* kCaptions[17] = {"Welcome",
                                       "Importing Orcad Designs",
                                       "Importing Orcad Libraries",
                                       "Analyzing Files",
                                       "Reporting Options",
                                       "Schematics General Options",
                                       "Schematics Sheet Options",
                                       "Schematics Parameter and Net Connecitivity Options",
                                       "Importing PSpice Models",
                                       "PCB Color and Rules Options",
                                       "Current PCB Layer Mappings",
                                       "Output Library Options",
                                       "Placement Outline Obstacles",
                                       "Output PCB Projects",
                                       "Output Libraries",
                                       "Executing Import Process",
                                       "Finish"};

// The two empty texts belong to the analysis and output pages, which show progress and ask for
// nothing.
constexpr const char* kInstructions[17] = {
    "Follow the steps to import your Orcad libraries and designs.",
    "Choose the Orcad design files to import.",
    "Choose the Orcad library files to import.",
    "",
    "Use the following options to control the reports manager.",
    "Use the following options to control how Orcad component rectangles are imported.",
    "Use the following options to control how Orcad pages are imported.",
    "Use the following options to control how Orcad properties and junctions are imported.",
    "Choose directories containing the required PSpice simulation models.",
    "Use the following options to control how Orcad PCB colors and rules are imported, and to choose if DRC should "
    "be run after importing Orcad files",
    "Review and edit the layer mapping for each Orcad PCB.",
    "Set the options to control how imported libraries are grouped.",
    "Set the options to control how placement outline obstacles are imported.",
    "Review the output project structure and specify the output directory to import the files.",
    "Specify the output directory to import the libraries.",
    "",
    "Quorin Designer is now ready to import the selected libraries and designs."};

}  // namespace

// The state is created ahead of the pages because the handlers wired in BuildPages read and write
// it. The controls have to exist before the preferences are put into them, which is why that step
// comes near the end.
TImporterWizardFormOrcad::TImporterWizardFormOrcad(TComponent* owner, int32_t mode)
    : TWizardDialog(owner), mode_(mode), state_(std::make_unique<TOrcadWizardState>()) {
    SetName("ImporterWizardFormOrcad");
    SetCaption("Orcad Import Wizard");
    SizeWizardForm(this);
    BuildPages();

    // After the import manager's start page the first page of its own shows
    // the caption strip; the welcome page does not.
    Wizard_Orcad = Wizard(this, this, "Wizard_Orcad", Pages, 214, mode_ == 0, kCaptions, kInstructions,
                          mode_ == 0 ? 1 : 0, 17);
    if (mode_ == 0) {
        // The welcome page goes with its controls.
        TXPTabSheet* start = Sheets[0];
        // The slots are cleared before the sheet is deleted, so PagePanel gives null for the start
        // page and not a dangling pointer. The other sheets keep their positions: the design page
        // is still Sheets[1]. This must run after BuildPages, which fills the welcome page in
        // either mode.
        Sheets[0] = nullptr;
        pagePanels_[0] = nullptr;
        delete start;
    }
    Wizard_Orcad->OnCancelClick = [this](void*) { SetModalResult(mrCancel); };
    Wizard_Orcad->OnFinshClick = [this](void*) { Finish(); };
    // The new page comes by reference, so PageChanging is able to alter the target before the
    // move; PageChanged gets it by value once the move is done.
    Wizard_Orcad->OnPageChanging = [this](void*, int oldPage, int& newPage) { PageChanging(oldPage, newPage); };
    Wizard_Orcad->OnPageChanged = [this](void*, int oldPage, int newPage) { PageChanged(oldPage, newPage); };
    // Set after the deletion above, so that 0 means the first page left: the design page in mode
    // 0, the welcome page otherwise.
    Pages->SetTabIndex(0);

    Frame_LayerMapping->AddListener(this);
    // Outside the plug-in's lifetime the built-in preferences stand in.
    if (TOrcadImporterPreference* preferences = OrcadImporterPreferences()) {
        PreferencesToControls(*preferences);
    } else {
        // This object ends with the block, so PreferencesToControls and the frames it calls must
        // copy what they need and keep no pointer to it.
        TOrcadImporterPreference defaults;
        PreferencesToControls(defaults);
    }
    UpdateButtons();
}

TImporterWizardFormOrcad::~TImporterWizardFormOrcad() {
    // The trees point into the state's files: empty them first.
    for (TdxTreeList* tree : {Tree_Design, Tree_Library, Tree_PSpice, Tree_Project, Tree_IntLib}) tree->ClearNodes();
    // The mapping grid sits inside its frame and is not in the list above, so it is emptied
    // separately.
    Frame_LayerMapping->Grid_Mapping->ClearNodes();
}

TWinControl* TImporterWizardFormOrcad::PagePanel(TOrcadWizardPage page) const {
    // Gives null for the start page once mode 0 has removed it. A panel exists only after
    // WizardPages has filled the array.
    return pagePanels_[static_cast<int>(page)];
}

void TImporterWizardFormOrcad::BuildPages() {
    // Has to come first: it fills Sheets and pagePanels_, and the three builders below look up
    // their parent panels there.
    Pages = WizardPages(this, this, "Pages", kSheetNames, 17, Sheets, pagePanels_);
    BuildFilePages();
    BuildOptionPages();
    BuildOutputPages();
}

void TImporterWizardFormOrcad::BuildFilePages() {
    // Built in mode 0 as well; the constructor then deletes the sheet together with these
    // controls.
    TWinControl* start = PagePanel(TOrcadWizardPage::Start);
    Picture(this, start, "Panel_StartPicture");
    Title(this, start, "Label_StartTitle", "Orcad Import Wizard");
    Label(this, start, "Label_StartText",
          "This wizard will help you convert your Orcad MAX, DSN, and OLB files to Quorin Designer projects.", 176, 72,
          480, 60);

    // The design and library pages differ only in these values. The prefix makes the control
    // names, so "Design" gives Panel_DesignButtons, Button_AddDesign and Tree_Design; tree points
    // to the form member that receives the new tree.
    struct ListPage {
        TOrcadWizardPage page;
        const char* prefix;
        const char* caption;
        TdxTreeList** tree;
        bool designs;
    } const lists[] = {{TOrcadWizardPage::Design, "Design", "Orcad Design Files", &Tree_Design, true},
                       {TOrcadWizardPage::Library, "Library", "Orcad Library Files", &Tree_Library, false}};
    for (const ListPage& l : lists) {
        TWinControl* sheet = PagePanel(l.page);
        const AnsiString prefix = l.prefix;
        TPanel* buttons = Sheet(this, sheet, ("Panel_" + prefix + "Buttons").c_str());
        // The button strip takes its 36 pixels at the bottom, and the tree, aligned to the client
        // area, fills what is left.
        buttons->SetAlign(alBottom);
        buttons->SetHeight(36);
        TButton* add = Button(this, buttons, ("Button_Add" + prefix).c_str(), "&Add", 16, 6);
        TButton* remove = Button(this, buttons, ("Button_Remove" + prefix).c_str(), "&Remove", 112, 6);
        TdxTreeList* tree = Tree(this, sheet, ("Tree_" + prefix).c_str(), {l.caption}, true);
        tree->SetAlign(alClient);
        *l.tree = tree;
        // Copied into a local because the handlers run long after this function has returned. They
        // capture the flag and the tree pointer by value; a reference to the table entry would
        // dangle by then.
        const bool designs = l.designs;
        add->OnClick = [this, designs](void*) { AddFiles(designs); };
        remove->OnClick = [this, tree](void*) { RemoveSelectedFiles(tree); };
        tree->OnMouseMove = [this, tree](void*, TShiftState, int x, int y) { ShowNodeHint(tree, x, y, hintPoint_); };
    }

    TWinControl* analyze = PagePanel(TOrcadWizardPage::Analyze);
    // The file and status labels hold all their progress handler's lines.
    Label(this, analyze, "Label_AnalyzingCaption", "Analyzing File:", 16, 24, 200);
    Label_AnalyzeFile = ProgressText(this, analyze, "Label_AnalyzeFile", 48);
    // Each text block is followed by a gap of 8: the file text starts at 48, so the status text
    // starts at 48 + height + 8 and the first bar at 64 + 2 * height. With a height of 40 that
    // would give 96 and 144, and the second bar, 32 further down, 176.
    Label_AnalyzeStatus = ProgressText(this, analyze, "Label_AnalyzeStatus", 56 + cProgressTextHeight);
    Progress_AnalyzeStep = Progress(this, analyze, "Progress_AnalyzeStep", 64 + 2 * cProgressTextHeight);
    Progress_AnalyzeOverall = Progress(this, analyze, "Progress_AnalyzeOverall", 96 + 2 * cProgressTextHeight);
}

void TImporterWizardFormOrcad::BuildOptionPages() {
    auto sheet = [this](TOrcadWizardPage page) { return PagePanel(page); };

    TXPGroupBox* general = Group(this, sheet(TOrcadWizardPage::Report), "Group_General", "General Settings", 16, 8, 600, 110);
    // The letter after & is the keyboard shortcut, so it has to differ between the controls of one
    // page: E, W and V here.
    CheckBox_LogErrors = Check(this, general, "CheckBox_LogErrors", "Log All &Errors", 16, 24, 300);
    CheckBox_LogWarnings = Check(this, general, "CheckBox_LogWarnings", "Log All &Warnings", 16, 48, 300);
    CheckBox_LogEvents = Check(this, general, "CheckBox_LogEvents", "Log All E&vents", 16, 72, 300);

    // This page's controls live in a frame that moves its own options. The form only hands it the
    // option object in PreferencesToControls and ControlsToPreferences; the output library and
    // placement outline frames work the same way.
    Frame_SCHOption = new TSCHOptionFrame(this, sheet(TOrcadWizardPage::SCHOption));

    TWinControl* sheetOptions = sheet(TOrcadWizardPage::SCHSheetOption);
    TXPGroupBox* titles = Group(this, sheetOptions, "Group_TitleBlocks", "Title Blocks", 16, 8, 600, 130);
    CheckBox_StripTitleBlocks = Check(this, titles, "CheckBox_StripTitleBlocks", "Strip Orcad Title Blocks", 16, 24, 300);
    CheckBox_EnableTitleBlocks = Check(this, titles, "CheckBox_EnableTitleBlocks", "Enable QelSCH Title Blocks", 16, 48, 300);
    // The item order is the stored value of SCHTitleBlockStyle, 0 for Standard and 1 for ANSI, so
    // the items can't be reordered without changing the conversion in both preference methods.
    Combo_TitleBlockStyle = Choice(this, titles, "Combo_TitleBlockStyle", {"Standard", "ANSI"}, 340, 46, 140);
    Label(this, titles, "Label_TitleBlocks",
          "Orcad title blocks can be replaced by sheet title blocks of the host; only the Standard and ANSI styles "
          "are offered.",
          16, 76, 560, 40);
    TXPGroupBox* spacing = Group(this, sheetOptions, "Group_PinSpacing", "Pin-to-Pin Spacing", 16, 148, 600, 110);
    Label(this, spacing, "Label_PinSpacingCaption", "Pin-to-Pin Spacing :", 16, 28, 150);
    // Holds free text. It is turned into a coordinate only in ControlsToPreferences, where a
    // number is read with mil as the unit.
    Edit_PinSpacing = Edit(this, spacing, "Edit_PinSpacing", 170, 24, 120);
    CheckBox_ResizeSheet = Check(this, spacing, "CheckBox_ResizeSheet", "Resize Sheet", 320, 26, 200);
    Label(this, spacing, "Label_PinSpacing",
          "Pin-to-pin spacing is not kept by the host, so the spacing to scale the pages to is asked here.", 16, 56,
          560, 40);

    TWinControl* objects = sheet(TOrcadWizardPage::SCHObjectOption);
    TXPGroupBox* properties = Group(this, objects, "Group_Properties", "Properties", 16, 8, 600, 120);
    CheckBox_AutoPosition = Check(this, properties, "CheckBox_AutoPosition", "Auto-position Parameters", 16, 24, 300);
    CheckBox_UnmarkManual =
        Check(this, properties, "CheckBox_UnmarkManual", "Disable \"Mark Manual Parameters\"", 16, 48, 400);
    Label(this, properties, "Label_Properties",
          "Orcad properties become parameters; properties of wires become texts.", 16, 76, 560, 32);
    TXPGroupBox* junctions = Group(this, objects, "Group_Junctions", "Junctions", 16, 138, 600, 100);
    Label(this, junctions, "Label_JunctionsCaption", "Import Orcad Junctions :", 16, 28, 150);
    // Here too the index is the stored value: 0 imports cross junctions only, 1 imports all.
    Combo_Junctions = Choice(this, junctions, "Combo_Junctions", {"Only Cross Junctions", "All"}, 170, 24, 200);
    Label(this, junctions, "Label_Junctions",
          "Imported junctions become manual junctions; the host adds its own auto-junctions at T connections.", 16,
          56, 560, 32);

    TWinControl* pspice = sheet(TOrcadWizardPage::PSpiceOption);
    // The text comes with the analysis; the label keeps its bounds.
    Label_PSpiceText = Label(this, pspice, "Label_PSpiceText", "", 16, 4, 600, 44);
    // Turned off before the bounds are set again, since an auto-sized label follows its text and
    // the text is still empty here.
    Label_PSpiceText->SetAutoSize(false);
    Label_PSpiceText->SetBounds(16, 4, 600, 44);
    TPanel* pspiceButtons = Sheet(this, pspice, "Panel_PSpiceButtons");
    pspiceButtons->SetAlign(alBottom);
    pspiceButtons->SetHeight(36);
    TButton* addFolder = Button(this, pspiceButtons, "Button_AddPSpice", "&Add", 16, 6);
    TButton* removeFolder = Button(this, pspiceButtons, "Button_RemovePSpice", "&Remove", 112, 6);
    TPanel* pspiceTop = Sheet(this, pspice, "Panel_PSpiceText");
    pspiceTop->SetAlign(alTop);
    pspiceTop->SetHeight(52);
    // Moved from the page to the top panel, because the tree added next fills the remaining page
    // area. The bounds now count from the panel's corner and still fit: 4 + 44 = 48 within a
    // height of 52.
    Label_PSpiceText->SetParent(pspiceTop);
    Tree_PSpice = Tree(this, pspice, "Tree_PSpice", {"PSpice Model Library Directories"}, true);
    Tree_PSpice->SetAlign(alClient);
    Tree_PSpice->OnMouseMove = [this](void*, TShiftState, int x, int y) { ShowNodeHint(Tree_PSpice, x, y, hintPoint_); };
    addFolder->OnClick = [this](void*) {
        AnsiString folder;
        // A cancelled dialog returns false and leaves the list as it was. A chosen folder takes
        // the same route as the folders from the preferences.
        if (SelectDirectory("Select PSpice Library Folder", AnsiString(), folder)) AddPSpiceDirectory(folder);
    };
    removeFolder->OnClick = [this](void*) {
        // Runs from the last selected node to the first, because deleting a node shortens the
        // selection and would shift the indexes still to be visited. With three nodes selected the
        // order is 2, 1, 0.
        for (int i = Tree_PSpice->SelectedCount() - 1; i >= 0; --i) {
            TdxTreeListNode* node = Tree_PSpice->SelectedNodes(i);
            // The folder is taken out of the state's list too, since ControlsToPreferences saves
            // that list and not the tree. This has to happen before the node is deleted, because
            // the node's text is the search key.
            const int at = state_->PSpiceDirectories.IndexOf(node->Strings(0));
            if (at >= 0) state_->PSpiceDirectories.Delete(at);
            node->Delete();
        }
        UpdateButtons();
    };

    TWinControl* pcb = sheet(TOrcadWizardPage::PCBOption);
    TXPGroupBox* options = Group(this, pcb, "Group_PCBOptions", "Options", 16, 8, 600, 52);
    CheckBox_OrcadColours = Check(this, options, "CheckBox_OrcadColours", "Use Orcad Color &Settings ", 16, 24, 300);
    TXPGroupBox* rules = Group(this, pcb, "Group_DesignRules", "Design Rules", 16, 68, 600, 124);
    CheckBox_MaskRules = Check(this, rules, "CheckBox_MaskRules", "Import Solder &Mask Rules", 16, 24, 300);
    CheckBox_PasteRules = Check(this, rules, "CheckBox_PasteRules", "Import Solder &Paste Rules", 16, 48, 300);
    CheckBox_ViaUnderPad = Check(this, rules, "CheckBox_ViaUnderPad", "Allow Via &Underneath Pad", 16, 72, 300);
    CheckBox_FreeVias = Check(this, rules, "CheckBox_FreeVias", "Import Free &Vias As Vias", 16, 96, 300);
    TXPGroupBox* drc = Group(this, pcb, "Group_OnlineDRC", "Run Online DRC after importing files", 16, 200, 600, 56);
    // The order is the reverse of a check box: index 0 suppresses the check and stands for
    // SuppressOnlineDRC = true, index 1 for false.
    Combo_OnlineDRC = Choice(this, drc, "Combo_OnlineDRC", {"Suppress Online DRC", "Use Preference Settings"}, 16, 24, 240);

    // Unlike the other frames, this one gets only its owner from the constructor, so its parent
    // and alignment are set here. The form's constructor later registers itself as a listener,
    // which needs the frame to exist by then.
    Frame_LayerMapping = new TLayerMappingFrameOrcad(this);
    Frame_LayerMapping->SetParent(sheet(TOrcadWizardPage::PCBMapping));
    Frame_LayerMapping->SetAlign(alClient);
    Frame_OutputLibraryOption = new TOutputLibraryOptionFrameOrcad(this, sheet(TOrcadWizardPage::IntLibOption));
    Frame_PlacementOutlineOption = new TPlacementOutlineOptionFrame(this, sheet(TOrcadWizardPage::PlacementOutlineOption));
}

void TImporterWizardFormOrcad::BuildOutputPages() {
    auto sheet = [this](TOrcadWizardPage page) { return PagePanel(page); };

    TWinControl* project = sheet(TOrcadWizardPage::Project);
    TPanel* projectTop = Sheet(this, project, "Panel_ProjectDirectory");
    projectTop->SetAlign(alTop);
    projectTop->SetHeight(36);
    Label(this, projectTop, "Label_ProjectDirectory", "Project Output Directory :", 16, 10, 160);
    Edit_ProjectDirectory = FolderEdit(this, projectTop, "Edit_ProjectDirectory", 6);
    Edit_ProjectDirectory->OnChange = [this](void*) {
        // The state is updated at each edit and before UpdateButtons, so that the buttons are
        // judged by the new text and not by the previous folder.
        state_->ProjectOutputDirectory = Edit_ProjectDirectory->Text();
        UpdateButtons();
    };
    TPanel* projectButtons = Sheet(this, project, "Panel_ProjectButtons");
    projectButtons->SetAlign(alBottom);
    projectButtons->SetHeight(36);
    TButton* menu = Button(this, projectButtons, "Button_ProjectMenu", "Menu ...", 16, 6);
    Tree_Project = Tree(this, project, "Tree_Project", {"PCB Projects"}, true);
    Tree_Project->SetAlign(alClient);
    Tree_Project->OnMouseMove = [this](void*, TShiftState, int x, int y) { ShowNodeHint(Tree_Project, x, y, hintPoint_); };
    Tree_Project->SetDragMode(dmAutomatic);
    Tree_Project->OnDragOver = [this](void* sender, void* source, int x, int y, TDragState, bool& accept) {
        // Accepts only drags that start in this same tree, and then only where ProjectDropTarget
        // agrees with the node under the mouse. The node is looked up again on the drop, because
        // the drag-over result is not stored.
        accept = sender == source && ProjectDropTarget(Tree_Project->GetNodeAt(x, y));
    };
    Tree_Project->OnDragDrop = [this](void*, void*, int x, int y) { DropOnProject(Tree_Project->GetNodeAt(x, y)); };
    // Both items are filled in by ProjectMenu and start as null. The popup handler copies the
    // pointers when it is created, so it must be assigned after that call; set earlier, it would
    // hold two null pointers.
    TMenuItem* addDesigns = nullptr;
    TMenuItem* rename = nullptr;
    // Each action is a thin call into a method of the form, so the menu helper needs no knowledge
    // of the project tree.
    TProjectMenuActions actions;
    actions.Create = [this](void*) { CreateProject(); };
    actions.Rename = [this](void*) { RenameProject(); };
    actions.RemoveProjects = [this](void*) { RemoveSelectedProjects(); };
    actions.Reset = [this](void*) { ResetProjectStructure(); };
    actions.AddDesigns = [this](void*) { AddDesignsToProject(); };
    actions.RemoveDesigns = [this](void*) { RemoveSelectedDesigns(); };
    Menu_Project = ProjectMenu(this, "Menu_Project", std::move(actions), rename, addDesigns);
    Menu_Project->OnPopup = [this, addDesigns, rename](void*) {
        // Evaluated each time the menu opens. Renaming and adding designs need a focused node at
        // level 0, the project level; with no focus, or with a node below a project, both items
        // are disabled.
        TdxTreeListNode* node = Tree_Project->FocusedNode();
        addDesigns->SetEnabled(node && node->Level() == 0);
        rename->SetEnabled(node && node->Level() == 0);
    };
    menu->OnClick = [this, menu](void*) { PopupBelow(Menu_Project, menu); };

    TWinControl* intLib = sheet(TOrcadWizardPage::IntLib);
    TPanel* libraryTop = Sheet(this, intLib, "Panel_LibraryDirectory");
    libraryTop->SetAlign(alTop);
    libraryTop->SetHeight(36);
    Label(this, libraryTop, "Label_LibraryDirectory", "Library Output Directory :", 16, 10, 160);
    Edit_LibraryDirectory = FolderEdit(this, libraryTop, "Edit_LibraryDirectory", 6);
    Edit_LibraryDirectory->OnChange = [this](void*) {
        // Works like the project folder above, but feeds the separate output folder of the
        // libraries.
        state_->LibraryOutputDirectory = Edit_LibraryDirectory->Text();
        UpdateButtons();
    };
    Tree_IntLib = Tree(this, intLib, "Tree_IntLib", {"Integrated Libraries"}, false);
    Tree_IntLib->SetAlign(alClient);
    Tree_IntLib->OnMouseMove = [this](void*, TShiftState, int x, int y) { ShowNodeHint(Tree_IntLib, x, y, hintPoint_); };

    TWinControl* output = sheet(TOrcadWizardPage::Output);
    // As on the analysis page; a failure that stops the run shows in the
    // status label, wrapped.
    Label(this, output, "Label_ProcessingCaption", "Processing Project:", 16, 24, 200);
    // This extra line for the project pushes the rest 24 pixels below the layout of the analysis
    // page: the file text is at 72 instead of 48, and the first bar at 88 instead of 64 plus the
    // two text heights.
    Label_OutputProject = Label(this, output, "Label_OutputProject", "", 16, 48, 600);
    Label_OutputFile = ProgressText(this, output, "Label_OutputFile", 72);
    Label_OutputStatus = ProgressText(this, output, "Label_OutputStatus", 80 + cProgressTextHeight);
    Progress_OutputStep = Progress(this, output, "Progress_OutputStep", 88 + 2 * cProgressTextHeight);
    Progress_OutputOverall = Progress(this, output, "Progress_OutputOverall", 120 + 2 * cProgressTextHeight);

    TWinControl* finish = sheet(TOrcadWizardPage::Finish);
    Picture(this, finish, "Panel_FinishPicture");
    // The title wraps to a second line; the text, given at the end of the
    // run, keeps its bounds below it.
    Title(this, finish, "Label_FinishTitle", "Orcad Import Wizard is complete");
    Label_FinishText = Label(this, finish, "Label_FinishText", "", 176, 104, 480, 120);
    // As with the PSpice text, the label is still empty, so auto-sizing is switched off before its
    // final bounds are set.
    Label_FinishText->SetAutoSize(false);
    Label_FinishText->SetBounds(176, 104, 480, 120);
}

// ---------------------------------------------------------------------------
// Preferences

void TImporterWizardFormOrcad::PreferencesToControls(const TOrcadImporterPreference& preferences) {
    // LogOption is dereferenced at once, so the preferences passed in must hold one; the
    // preference object owns it.
    const TLogReportOption& log = *preferences.LogOption;
    CheckBox_LogErrors->SetChecked(log.LogAllErrors);
    CheckBox_LogWarnings->SetChecked(log.LogAllWarnings);
    CheckBox_LogEvents->SetChecked(log.LogAllEvents);
    const TOrcadImporterOption& o = preferences.Option;
    CheckBox_StripTitleBlocks->SetChecked(o.StripTitleBlocks);
    CheckBox_EnableTitleBlocks->SetChecked(o.EnabledSCHTitleBlocks);
    // Any stored value other than 1 selects the first item, so an odd value such as 7 still gives
    // a valid choice and is written back as 0.
    Combo_TitleBlockStyle->SetItemIndex(o.SCHTitleBlockStyle == 1 ? 1 : 0);
    // The coordinate is shown in mils, the same unit ControlsToPreferences assumes when it reads
    // the text back.
    Edit_PinSpacing->SetText(CoordToUnitString(o.PinToPinSpacing, eUnitMil));
    CheckBox_ResizeSheet->SetChecked(o.ResizeSheet);
    CheckBox_AutoPosition->SetChecked(o.AutopositionParameters);
    CheckBox_UnmarkManual->SetChecked(o.UnmarkManualParameters);
    Combo_Junctions->SetItemIndex(o.ImportJunctionType == 1 ? 1 : 0);
    CheckBox_OrcadColours->SetChecked(o.UseOrcadPCBColour);
    CheckBox_MaskRules->SetChecked(o.ImportSolderMaskRules);
    CheckBox_PasteRules->SetChecked(o.ImportSolderPasteRules);
    CheckBox_ViaUnderPad->SetChecked(o.AllowViaUnderPad);
    CheckBox_FreeVias->SetChecked(o.ImportFreeViasAsVias);
    // Inverted on purpose of the item order: true selects index 0, "Suppress Online DRC".
    // ControlsToPreferences makes the matching comparison with 0.
    Combo_OnlineDRC->SetItemIndex(o.SuppressOnlineDRC ? 0 : 1);
    // Folders are added one by one through the method behind the Add button, not assigned to the
    // list, since the page shows them in a tree while the state keeps the list that is saved.
    for (int i = 0; i < o.PSpiceModelDirectories.Count(); ++i) AddPSpiceDirectory(o.PSpiceModelDirectories.Strings(i));
    Frame_SCHOption->PreferencesToControls(o);
    Frame_OutputLibraryOption->PreferencesToControls(o);
    Frame_PlacementOutlineOption->PreferencesToControls(o);
}

void TImporterWizardFormOrcad::ControlsToPreferences(TOrcadImporterPreference& preferences) {
    // The reverse of PreferencesToControls, and an option added to one needs its line in the
    // other. Fields not assigned here, such as GroupOutputLibrary, are left to the three frames at
    // the end or keep the value they had in the target.
    TLogReportOption& log = *preferences.LogOption;
    log.LogAllErrors = CheckBox_LogErrors->Checked();
    log.LogAllWarnings = CheckBox_LogWarnings->Checked();
    log.LogAllEvents = CheckBox_LogEvents->Checked();
    TOrcadImporterOption& o = preferences.Option;
    o.StripTitleBlocks = CheckBox_StripTitleBlocks->Checked();
    o.EnabledSCHTitleBlocks = CheckBox_EnableTitleBlocks->Checked();
    // A combo with nothing selected has index -1, which is stored as 0 like the first item.
    o.SCHTitleBlockStyle = Combo_TitleBlockStyle->ItemIndex() == 1 ? 1 : 0;
    int32_t spacing = 0;
    // Parsed into a local first, so text that is no valid length leaves the previous spacing in
    // place and raises no message here.
    if (StringToCoord(Edit_PinSpacing->Text(), spacing, eUnitMil)) o.PinToPinSpacing = spacing;
    o.ResizeSheet = CheckBox_ResizeSheet->Checked();
    o.AutopositionParameters = CheckBox_AutoPosition->Checked();
    o.UnmarkManualParameters = CheckBox_UnmarkManual->Checked();
    o.ImportJunctionType = Combo_Junctions->ItemIndex() == 1 ? 1 : 0;
    o.UseOrcadPCBColour = CheckBox_OrcadColours->Checked();
    o.ImportSolderMaskRules = CheckBox_MaskRules->Checked();
    o.ImportSolderPasteRules = CheckBox_PasteRules->Checked();
    o.AllowViaUnderPad = CheckBox_ViaUnderPad->Checked();
    o.ImportFreeViasAsVias = CheckBox_FreeVias->Checked();
    o.SuppressOnlineDRC = Combo_OnlineDRC->ItemIndex() == 0;
    // Replaces the whole folder list with the one in the state, so folders removed on the page
    // disappear from the preferences as well.
    o.PSpiceModelDirectories.Assign(state_->PSpiceDirectories);
    // The frames write into the same option object, each for the controls it holds, so all three
    // calls are needed for a complete set.
    Frame_SCHOption->ControlsToPreferences(o);
    Frame_OutputLibraryOption->ControlsToPreferences(o);
    Frame_PlacementOutlineOption->ControlsToPreferences(o);
}
