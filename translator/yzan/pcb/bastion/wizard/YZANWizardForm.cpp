// The wizard's form and its pages; what the pages do is in
// YZANWizardFormSteps.cpp and YZANWizardFormProjects.cpp.
#include "YZANWizardForm.h"

#include "Menus.h"
#include "WizardControls.h"
#include "WinXPButtons.h"
#include "XPCombo.h"
#include "XPEdits2.h"
#include "XPExtEdits.h"
#include "XPGroups.h"
#include "XPProgress.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "YZANDocIcons.h"
#include "YZANLayerMappingFrame.h"
#include "dxTL.h"

using namespace wizardui;

namespace {

// This table, kCaptions and kInstructions run in parallel and are indexed by page number: entry 4
// of each belongs to the footprint naming page. A page added or moved has to change in all three.
// A missing entry would compile and leave a null pointer, as the array size is fixed by
// cYZANWizardPageCount.
constexpr const char* kSheetNames[cYZANWizardPageCount] = {
    "Sheet_Start",   "Sheet_YZANDesign", "Sheet_YZANLib",    "Sheet_Analyze", "Sheet_PCBNaming", "Sheet_SCHNaming",
    "Sheet_Report",  "Sheet_PCBMapping", "Sheet_Project",    "Sheet_IntLib",  "Sheet_Output",    "Sheet_Finish"};

constexpr const char* kCaptions[cYZANWizardPageCount] = {"Welcome",
                                                         "Importing Y-ZAN Designs",
                                                         "Importing Y-ZAN Libraries",
                                                         "Analyzing Files",
                                                         "PCB Footprint Naming Format",
                                                         "Schematic Component Naming Format",
                                                         "Reporting Options",
                                                         "Current Layer Mappings",
                                                         "Output PCB Projects",
                                                         "Output Integrated Libraries",
                                                         "Executing Import Process",
                                                         "Finish"};

// Entries 3 and 10 are empty on purpose of layout: the analyzing and output pages show their own
// progress labels instead.
constexpr const char* kInstructions[cYZANWizardPageCount] = {
    "Follow the steps to import your Y-ZAN libraries and designs.",
    "Choose the Y-ZAN design files to import.",
    "Choose the Y-ZAN library files to import.",
    "",
    "Specify the naming mask to transform your Y-ZAN component names to Tolvar footprint names.",
    "Review the schematic naming transformation for your Y-ZAN components.",
    "Use the following options to control the reports manager.",
    "Review and edit the layer mapping for each Y-ZAN PCB.",
    "Review the output project structure and specify the output directory to import the files.",
    "Specify the output directory to import the libraries.",
    "",
    "Quorin Designer is now ready to import the selected libraries and designs."};

constexpr const char* kPCBNamingText =
    "Y-ZAN data structure is different to that of Quorin Designer. On the PCB side, while Quorin Designer supports "
    "the concept of patterns, a pattern can not be sub-classified into its pattern graphics. Also, pads in Quorin "
    "Designer have only one designator, unlike in Y-ZAN where pad designators can come from the component pin "
    "designators or the pattern pad numbers. \r\n\r\nDue to these differences, PCB footprint names can take many "
    "different forms, the format of which can be specified below. They can also be optimized. Footprint names will "
    "be optimized to the format \"<pattern name>_<pattern graphics name>\" if the component pin designators are the "
    "same as the pad numbers. They will be further optimized to the format \"<pattern name>\" if the pattern has "
    "only one pattern graphics. For better compatibility, Y-ZAN designs and libraries should all be imported using "
    "the same naming settings.";

// A name part shows its whole text ("{Pattern Graphics}") beside the button.
constexpr int kNamePartWidth = 148;

// A combo box of the name pattern: editable with "_" and "-", or a pick list.
TXPComboBox* NameCombo(TComponent* owner, TWinControl* parent, const char* name, bool editable, int left, int top) {
    // The owner frees the combo box, as with other VCL components, so the returned pointer must
    // not be deleted by the caller.
    auto* combo = new TXPComboBox(owner);
    combo->SetName(name);
    combo->SetParent(parent);
    combo->SetBounds(left, top, editable ? 40 : kNamePartWidth, 21);
    combo->SetStyle(editable ? xcsDropDown : xcsDropDownList);
    if (editable) {
        combo->Items()->Add("_");
        combo->Items()->Add("-");
    } else {
        // The order of NamePartNames matters: the option fields Part1 to Part3 hold the item's
        // index, not its text, so a reordered list would change the meaning of stored options.
        for (const char* part : NamePartNames) combo->Items()->Add(part);
    }
    return combo;
}

}  // namespace

// Builds the whole form in a fixed order. The state exists before the pages because their handlers
// use it, the pages exist before the wizard control that steps through them, and the options are
// written last, when the controls they go into have been made.
TImportOptionsFormPcb::TImportOptionsFormPcb(TComponent* owner, int32_t mode)
    : TWizardDialog(owner), mode_(mode), state_(std::make_unique<TYZANWizardState>()) {
    SetName("ImportOptionsFormPcb");
    SetCaption("Y-ZAN Import Wizard");
    SizeWizardForm(this);
    // Only the system menu is asked for, which leaves the dialog without minimize and maximize
    // buttons.
    SetBorderIcons(TBorderIcons{biSystemMenu});
    BuildPages();

    // After the import manager's own start page the first page shows the
    // caption strip; the welcome page does not.
    Wizard_YZAN = Wizard(this, this, "Wizard_YZAN", PageControl_Wizard, 0, mode_ == 0, kCaptions, kInstructions,
                         mode_ == 0 ? 1 : 0, cYZANWizardPageCount);
    // With mode 0 the welcome sheet is built like the others and then taken out. Both table
    // entries are cleared before the delete, so no lookup can reach the freed sheet. The other
    // pages keep their numbers: the design page stays entry 1 although entry 0 is now null.
    if (mode_ == 0) {
        TXPTabSheet* start = Sheets[0];
        Sheets[0] = nullptr;
        pagePanels_[0] = nullptr;
        delete start;
    }
    // Cancel and Finish only set the modal result, which ends the dialog's modal loop; whoever
    // showed the form learns from it which of the two was clicked.
    Wizard_YZAN->OnCancelClick = [this](void*) { SetModalResult(mrCancel); };
    Wizard_YZAN->OnFinshClick = [this](void*) { SetModalResult(mrOk); };
    // newPage is handed on by reference, so PageChanging can alter which page opens next.
    // PageChanged gets plain values, as the move is done by then.
    Wizard_YZAN->OnPageChanging = [this](void*, int oldPage, int& newPage) { PageChanging(oldPage, newPage); };
    Wizard_YZAN->OnPageChanged = [this](void*, int oldPage, int newPage) { PageChanged(oldPage, newPage); };
    PageControl_Wizard->SetTabIndex(0);

    Frame_PCBMapping->SetColor(Color());
    // The form is itself the listener. The frame later asks it for IFrameChangeNotify through
    // QueryInterface and calls FrameChanged, so mapping edits reach the wizard buttons without the
    // frame knowing this class.
    Frame_PCBMapping->AddListener(static_cast<IFrameChangeNotify*>(this));
    // A local copy is enough: from here on the controls hold the options, and ReadOptionControls
    // collects them again.
    TYZANWizardOptions options;
    ReadPluginOptions(options);
    WriteOptionControls(options);
    UpdateWizardButtons();
}

// The order of destruction makes this body necessary. The members, state_ among them, go right
// after it, while the owned controls are freed only later by the base class. Without the clearing,
// trees and frame would for a while hold addresses of freed file objects.
TImportOptionsFormPcb::~TImportOptionsFormPcb() {
    // Nothing is updated while the form goes; the trees and the frame point
    // at file objects that go with the state.
    busy_ = true;
    for (TdxTreeList* tree : {TreeList_YZANDesign, TreeList_YZANLib, TreeList_Project, TreeList_IntLib,
                              Grid_PCBNameExample, Grid_SCHNameExample})
        tree->ClearNodes();
    // Loading an empty list takes the files away from the frame, and with them the rows that keep
    // addresses of layer mappings.
    TStringList none;
    Frame_PCBMapping->LoadFromFiles(none);
}

HRESULT TImportOptionsFormPcb::QueryInterface(REFIID iid, void** out) {
    // A null out cannot be written to and is refused; otherwise it is cleared first, so a caller
    // that ignores E_NOINTERFACE finds null instead of an old value.
    if (!out) return E_POINTER;
    *out = nullptr;
    // Both identifiers give the same base pointer, so asking for IUnknown and for
    // IFrameChangeNotify yields one address.
    if (iid == IFrameChangeNotify::IID || iid == IUnknown::IID) *out = static_cast<IFrameChangeNotify*>(this);
    else return E_NOINTERFACE;
    return S_OK;
}

// Called by the layer frame's NotifyListeners, for instance after a layer was edited in the grid.
HRESULT TImportOptionsFormPcb::FrameChanged() {
    return SafeCall([&] { UpdateWizardButtons(); });
}

// WizardPages fills Sheets and pagePanels_, from which PagePanel serves the three builders, so it
// has to come first.
void TImportOptionsFormPcb::BuildPages() {
    PageControl_Wizard =
        WizardPages(this, this, "PageControl_Wizard", kSheetNames, cYZANWizardPageCount, Sheets, pagePanels_);
    BuildFilePages();
    BuildNamingPages();
    BuildOutputPages();
}

// Builds pages 0 to 3: welcome, the two file lists and the analysis progress. The two list pages
// differ in little and are made by one loop over a table.
void TImportOptionsFormPcb::BuildFilePages() {
    // The welcome page is filled in whatever the mode; the constructor removes its sheet
    // afterwards when it is not wanted.
    TWinControl* start = PagePanel(TYZANWizardPage::Start);
    Picture(this, start, "Panel_StartPicture");
    Title(this, start, "Label_StartTitle", "Y-ZAN Import Wizard");
    Label(this, start, "Label_StartText",
          "This wizard will help you convert your Y-ZAN PCB, SCH, and Library files to Quorin Designer projects.", 176,
          72, 480, 60);

    struct ListPage {
        TYZANWizardPage page;
        const char* prefix;
        const char* column;
        const char* text;
        // The address of the form's member that receives the finished tree, so that the loop can
        // set TreeList_YZANDesign and TreeList_YZANLib alike.
        TdxTreeList** tree;
        bool designs;
    } const lists[] = {
        {TYZANWizardPage::Design, "Design", "Y-ZAN Design Files",
         "Add Y-ZAN designs to the list below for processing. Y-ZAN PCB and schematic files will be imported as Quorin "
         "Designer PCB and schematic documents and will be grouped into Quorin Designer PCB projects.",
         &TreeList_YZANDesign, true},
        {TYZANWizardPage::Library, "Lib", "Y-ZAN Library Files",
         "Add Y-ZAN libraries to the list below for processing. These will be imported as Quorin Designer integrated "
         "libraries or database libraries. For the libraries that are to be imported as database libraries, a choice "
         "can also be made on the kind of backend database to use.",
         &TreeList_YZANLib, false}};
    for (const ListPage& l : lists) {
        TWinControl* sheet = PagePanel(l.page);
        // The prefix goes into the control names: "Lib" gives Panel_LibText, Button_AddLib and
        // TreeList_YZANLib. Changing it renames the controls.
        const AnsiString prefix = l.prefix;
        TPanel* top = Sheet(this, sheet, ("Panel_" + prefix + "Text").c_str());
        top->SetAlign(alTop);
        top->SetHeight(l.designs ? 48 : 60);
        Label(this, top, ("Label_" + prefix + "Text").c_str(), l.text, 16, 4, 600, l.designs ? 40 : 52);
        TPanel* buttons = Sheet(this, sheet, ("Panel_" + prefix + "Buttons").c_str());
        buttons->SetAlign(alBottom);
        buttons->SetHeight(36);
        TButton* add = Button(this, buttons, ("Button_Add" + prefix).c_str(), "&Add", 16, 6);
        TButton* remove = Button(this, buttons, ("Button_Remove" + prefix).c_str(), "&Remove", 112, 6);
        // Only libraries have a choice of output type. The items follow OutputLibraryTypeNames
        // because the option OutputLibType is stored as the item's index.
        if (!l.designs) {
            Label(this, buttons, "Label_OutputLibType", "Output Libraries As : ", 260, 10, 130);
            ComboBox_OutputLibType = Choice(this, buttons, "ComboBox_OutputLibType", {}, 392, 6, 224);
            for (const char* type : OutputLibraryTypeNames) ComboBox_OutputLibType->Items()->Add(type);
        }
        TdxTreeList* tree =
            Tree(this, sheet, ("TreeList_YZAN" + prefix).c_str(), {l.column}, true, YZANDocIconImages());
        // The client alignment gives the tree the space left between the text panel above and the
        // button panel below.
        tree->SetAlign(alClient);
        *l.tree = tree;
        // Copied out of the table so the click handlers can hold it by value; l and lists are gone
        // by the time a button is clicked.
        const bool designs = l.designs;
        add->OnClick = [this, designs](void*) { AddFiles(designs); };
        remove->OnClick = [this, designs](void*) { RemoveSelectedFiles(designs); };
        // The trees of the form share lastHintPoint_, as there is one mouse and so one last hint.
        tree->OnMouseMove = [this, tree](void*, TShiftState, int x, int y) { ShowCellHint(tree, x, y, lastHintPoint_); };
    }

    TWinControl* analyze = PagePanel(TYZANWizardPage::Analyze);
    // The file's path is shortened to its label; the status handler's lines
    // wrap within a label of a fixed size.
    Label(this, analyze, "Label_AnalyzingCaption", "Analyzing File:", 16, 24, 200);
    Label_AnalyzeFile = Label(this, analyze, "Label_AnalyzeFile", "", 16, 48, 600);
    // The label starts with an empty text, and automatic sizing would let it follow its content.
    // It is switched off and the bounds are set again, so the path has a steady width of 600 to be
    // shortened to.
    Label_AnalyzeFile->SetAutoSize(false);
    Label_AnalyzeFile->SetBounds(16, 48, 600, 16);
    Label_AnalyzeStatus = ProgressText(this, analyze, "Label_AnalyzeStatus", 72);
    // Placed from the status text's height: the text starts at 72, so a text of
    // cProgressTextHeight is followed by a gap of 8 before this bar. The overall bar comes 32
    // below it. A change to the constant moves both bars along.
    ProgressBar_AnalyzeStep = Progress(this, analyze, "ProgressBar_AnalyzeStep", 80 + cProgressTextHeight);
    ProgressBar_AnalyzeOverall = Progress(this, analyze, "ProgressBar_AnalyzeOverall", 112 + cProgressTextHeight);
}

// Builds pages 4 to 7: footprint names, component names, report switches and layer mapping. The
// naming pages share one layout, with a fixed panel above, a help panel below and the example grid
// between them.
void TImportOptionsFormPcb::BuildNamingPages() {
    // Page 4: the footprint name pattern and its examples.
    TWinControl* pcb = PagePanel(TYZANWizardPage::PCBNaming);
    TPanel* pcbTop = Sheet(this, pcb, "Panel_PCBNamingTop");
    pcbTop->SetAlign(alTop);
    // Has to hold the rows placed below: the text ends at 154, the combo boxes reach from 182 to
    // 203, and the caption of the examples starts at 214.
    pcbTop->SetHeight(236);
    Label(this, pcbTop, "Label_PCBNamingText", kPCBNamingText, 16, 4, 600, 150);
    Label(this, pcbTop, "Label_PCBNameFormat", "PCB Footprint Naming Format :", 16, 162, 300);
    // One entry for each piece of the name pattern, from left to right: separators that can be
    // typed alternate with name parts picked from a list. The table's order is the order on
    // screen.
    struct Part {
        TXPComboBox** combo;
        const char* name;
        bool editable;
    } const parts[] = {{&ComboBox_PCBNameHeader, "ComboBox_PCBNameHeader", true},
                       {&ComboBox_PCBYZANName1, "ComboBox_PCBYZANName1", false},
                       {&ComboBox_PCBNameBody1, "ComboBox_PCBNameBody1", true},
                       {&ComboBox_PCBYZANName2, "ComboBox_PCBYZANName2", false},
                       {&ComboBox_PCBNameBody2, "ComboBox_PCBNameBody2", true},
                       {&ComboBox_PCBYZANName3, "ComboBox_PCBYZANName3", false},
                       {&ComboBox_PCBNameFooter, "ComboBox_PCBNameFooter", true}};
    int left = 16;
    for (const Part& p : parts) {
        *p.combo = NameCombo(this, pcbTop, p.name, p.editable, left, 182);
        // Steps by the box's own width plus a gap of 4. The seven boxes start at 16, 60, 212, 256,
        // 408, 452 and 604, and the last one ends at 644.
        left += (p.editable ? 40 : kNamePartWidth) + 4;
        (*p.combo)->OnChange = [this](void*) { UpdateFootprintExamples(); };
    }
    Label(this, pcbTop, "Label_PCBNameExamples", "Extracted Sample Footprint Names :", 16, 214, 300);
    TPanel* pcbBottom = Sheet(this, pcb, "Panel_PCBNamingHelp");
    pcbBottom->SetAlign(alBottom);
    pcbBottom->SetHeight(44);
    Label_PCBNameHelp = Label(this, pcbBottom, "Label_PCBNameHelp", "Examples Help Text :", 16, 2, 600, 40);
    // Keeps the label at 600 by 40 whatever help text UpdateHelp puts in later.
    Label_PCBNameHelp->SetAutoSize(false);
    Grid_PCBNameExample = Tree(this, pcb, "Grid_PCBNameExample",
                               {"Y-ZAN Files", "Y-ZAN Component", "Y-ZAN Pattern", "New Footprint Name"}, false,
                               YZANDocIconImages());
    Grid_PCBNameExample->SetAlign(alClient);

    // Page 5: the component names.
    TWinControl* sch = PagePanel(TYZANWizardPage::SCHNaming);
    TPanel* schTop = Sheet(this, sch, "Panel_SCHNamingTop");
    schTop->SetAlign(alTop);
    schTop->SetHeight(120);
    Label_SCHName = Label(this, schTop, "Label_SCHName", "", 16, 4, 600, 90);
    Label_SCHName->SetAutoSize(false);
    Label(this, schTop, "Label_SCHNameExamples", "Extracted Sampled Component Names :", 16, 100, 300);
    TPanel* schBottom = Sheet(this, sch, "Panel_SCHNamingHelp");
    schBottom->SetAlign(alBottom);
    schBottom->SetHeight(44);
    Label_SCHNameHelp = Label(this, schBottom, "Label_SCHNameHelp", "Examples Help Text :", 16, 2, 600, 40);
    Label_SCHNameHelp->SetAutoSize(false);
    Grid_SCHNameExample = Tree(this, sch, "Grid_SCHNameExample",
                               {"Y-ZAN Files", "Y-ZAN Component", "Y-ZAN Symbols", "New Component Name"}, false,
                               YZANDocIconImages());
    Grid_SCHNameExample->SetAlign(alClient);

    // Wires both example grids alike, which is why it waits until both pages have been built.
    for (TdxTreeList* grid : {Grid_PCBNameExample, Grid_SCHNameExample}) {
        const bool footprints = grid == Grid_PCBNameExample;
        TLabel* help = footprints ? Label_PCBNameHelp : Label_SCHNameHelp;
        // The old and new node are not used: UpdateHelp is given the grid itself. The grid, label
        // and flag are captured by value, since the loop's variables do not outlive this function.
        grid->OnChangeNode = [this, grid, help, footprints](void*, TdxTreeListNode*, TdxTreeListNode*) {
            UpdateHelp(grid, help, footprints);
        };
        grid->OnMouseMove = [this, grid](void*, TShiftState, int x, int y) { ShowCellHint(grid, x, y, lastHintPoint_); };
        // Column 0 is the "Y-ZAN Files" column, the one that holds paths.
        ShortenPathColumn(grid, grid->Columns(0));
    }

    // Page 6: the report switches.
    TWinControl* report = PagePanel(TYZANWizardPage::Report);
    TXPGroupBox* general = Group(this, report, "Group_General", "General Settings", 16, 8, 600, 100);
    // The check boxes get no handler here. Their state moves only through WriteOptionControls and
    // ReadOptionControls, so a new box needs a line in each of them.
    CheckBox_LogAllErrors = Check(this, general, "CheckBox_LogAllErrors", "Log All &Errors", 16, 24, 300);
    CheckBox_LogAllWarnings = Check(this, general, "CheckBox_LogAllWarnings", "Log All &Warnings", 16, 48, 300);
    CheckBox_LogAllEvents = Check(this, general, "CheckBox_LogAllEvents", "Log All E&vents", 16, 72, 300);
    TXPGroupBox* parser = Group(this, report, "Group_Parser", "Parser-Specifc Settings", 16, 116, 600, 200);
    Label(this, parser, "Label_ChangedNames",
          "Y-ZAN PCB component names will be transformed into Tolvar PCB footprint names using the naming format "
          "specified before. This may result in some differences.",
          16, 20, 568, 30);
    CheckBox_LogChangedNames =
        Check(this, parser, "CheckBox_LogChangedNames", "Log warnings for footprint name changes", 16, 56, 400);
    Label(this, parser, "Label_SkippedTokens",
          "Some Y-ZAN tokens are ignored during the import process. For example, during the Y-ZAN to schematics "
          "library import, the Y-ZAN pattern graphical data is ignored. The analogous applies for the Y-ZAN to PCB "
          "library import as well. Please check the box below if you wish to see these warnings.",
          16, 84, 568, 60);
    CheckBox_LogSkippedTokens =
        Check(this, parser, "CheckBox_LogSkippedTokens", "Log warnings for skipped tokens", 16, 152, 400);

    // Page 7: the layer mapping.
    Frame_PCBMapping = new TLayerMappingFrame(this);
    // The form owns the frame and the page panel is its parent, so the form frees it and the panel
    // shows it. The constructor relies on it being made here when it adds the listener.
    Frame_PCBMapping->SetName("Frame_PCBMapping");
    Frame_PCBMapping->SetParent(PagePanel(TYZANWizardPage::PCBMapping));
    Frame_PCBMapping->SetAlign(alClient);
}

// Builds pages 8 to 11: the project tree with its drag and drop and its menu, the library
// directory, the output progress and the closing page.
void TImportOptionsFormPcb::BuildOutputPages() {
    TWinControl* project = PagePanel(TYZANWizardPage::Project);
    TPanel* projectTop = Sheet(this, project, "Panel_ProjectTop");
    projectTop->SetAlign(alTop);
    projectTop->SetHeight(80);
    Label(this, projectTop, "Label_ProjectText",
          "The imported structure is displayed below. Every PCB project will reside in a separate directory within "
          "the specified output directory. They can be further customized from the right-click menu and "
          "drag-and-dropping of nodes. Note that each project can only contain 1 Y-ZAN schematics file.",
          16, 4, 600, 44);
    Label(this, projectTop, "Label_ProjectDir", "Project Output Directory :", 16, 56, 160);
    DirEdit_ProjectDir = FolderEdit(this, projectTop, "DirEdit_ProjectDir", 52);
    // The new folder is stored in the state before the buttons are updated, so that the update
    // works with the current text and not the previous one.
    DirEdit_ProjectDir->OnChange = [this](void*) {
        state_->ProjectOutputDirectory = DirEdit_ProjectDir->Text();
        UpdateWizardButtons();
    };
    TPanel* projectButtons = Sheet(this, project, "Panel_ProjectButtons");
    projectButtons->SetAlign(alBottom);
    projectButtons->SetHeight(36);
    Button_ProjectMenu = Button(this, projectButtons, "Button_ProjectMenu", "Menu ...", 16, 6);
    TreeList_Project = Tree(this, project, "TreeList_Project", {"PCB Projects"}, true, YZANDocIconImages());
    TreeList_Project->SetAlign(alClient);
    TreeList_Project->OnMouseMove = [this](void*, TShiftState, int x, int y) {
        ShowCellHint(TreeList_Project, x, y, lastHintPoint_);
    };
    // Automatic mode starts a drag without code here; OnDragOver then decides for each position
    // whether a drop is possible.
    TreeList_Project->SetDragMode(dmAutomatic);
    TreeList_Project->OnDragOver = [this](void* sender, void* source, int x, int y, TDragState, bool& accept) {
        // Only a node's icon or label counts as a target, so the empty area beside or below the
        // nodes refuses the drop.
        const TdxTreeListHitTest hit = TreeList_Project->GetHitTestInfoAt(x, y);
        const bool onNode = hit == htIcon || hit == htLabel;
        // The drag event brings no shift state, so Ctrl is read from the keyboard at this moment.
        // The drop handler reads it again, so what counts is whether the key is down on release.
        const bool ctrl = KeyboardStateToShiftState().Contains(ssCtrl);
        // The tree drags the node it focused on the press.
        accept = sender == source && onNode && DropTarget(TreeList_Project->FocusedNode(), TreeList_Project->GetNodeAt(x, y), ctrl);
    };
    // Makes no checks of its own on the hit or the source: a drop arrives only where OnDragOver
    // has accepted. Both handlers take the focused node as the dragged one and must stay in step.
    TreeList_Project->OnDragDrop = [this](void*, void*, int x, int y) {
        DropFile(TreeList_Project->FocusedNode(), TreeList_Project->GetNodeAt(x, y),
                 KeyboardStateToShiftState().Contains(ssCtrl));
    };

    // The menu's commands are collected as callbacks and moved into ProjectMenu, which also
    // supplies the two menu items that OnPopup switches on and off.
    TProjectMenuActions actions;
    actions.Create = [this](void*) { CreateProject(); };
    actions.Rename = [this](void*) { RenameProject(); };
    actions.RemoveProjects = [this](void*) { RemoveSelectedProjects(); };
    actions.Reset = [this](void*) { ResetProjectStructure(); };
    actions.AddDesigns = [this](void*) { AddDesignsToProject(); };
    actions.RemoveDesigns = [this](void*) { RemoveSelectedDesigns(); };
    PopupMenu_Project =
        ProjectMenu(this, "PopupMenu_Project", std::move(actions), MenuItem_RenameProject, MenuItem_AddDesigns);
    // Runs each time the menu opens, from the button or by right click, and works from
    // ProjectMenuPoint. Both ways therefore have to set the point before they open the menu.
    PopupMenu_Project->OnPopup = [this](void*) {
        // Only a project node under the point the menu opened for.
        TdxTreeListNode* node = ProjectNodeAtMenuPoint();
        MenuItem_RenameProject->SetEnabled(node != nullptr);
        MenuItem_AddDesigns->SetEnabled(node != nullptr);
    };
    Button_ProjectMenu->OnClick = [this](void*) {
        // From the button the menu acts on the focused node.
        ProjectMenuPoint = TPoint{-1, -1};
        // Uses the middle of the node's cell as if the user had clicked there: a cell from 0 to
        // 200 across and 40 to 56 down gives (100, 48). With no focused node the point stays at
        // (-1, -1).
        if (TdxTreeListNode* focused = TreeList_Project->FocusedNode()) {
            const TRect r = TreeList_Project->CellRect(focused, TreeList_Project->Columns(0));
            ProjectMenuPoint = TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
        }
        PopupBelow(PopupMenu_Project, Button_ProjectMenu);
    };
    TreeList_Project->OnContextPopup = [this](void*, TPoint point, bool& handled) {
        // Kept in the tree's own coordinates, the same kind the button handler stores; only the
        // call that opens the menu needs screen coordinates.
        ProjectMenuPoint = point;
        const TPoint at = TreeList_Project->ClientToScreen(point);
        PopupMenu_Project->Popup(at.X, at.Y);
        // Tells the control that the menu has been dealt with, so its default handling does not
        // follow.
        handled = true;
    };

    TWinControl* intLib = PagePanel(TYZANWizardPage::IntLib);
    TPanel* libraryTop = Sheet(this, intLib, "Panel_IntLibTop");
    libraryTop->SetAlign(alTop);
    libraryTop->SetHeight(64);
    Label(this, libraryTop, "Label_IntLibText",
          "The imported structure is displayed below. Every imported library will reside in a separate directory "
          "within the specified output directory.",
          16, 4, 600, 30);
    Label(this, libraryTop, "Label_IntLibDir", "Library Output Directory :", 16, 40, 160);
    DirEdit_IntLib = FolderEdit(this, libraryTop, "DirEdit_IntLib", 36);
    // Works like the project directory's handler, with a state field of its own, so the two output
    // folders are independent.
    DirEdit_IntLib->OnChange = [this](void*) {
        state_->LibraryOutputDirectory = DirEdit_IntLib->Text();
        UpdateWizardButtons();
    };
    TreeList_IntLib = Tree(this, intLib, "TreeList_IntLib", {"Integrated Libraries"}, false, YZANDocIconImages());
    TreeList_IntLib->SetAlign(alClient);
    TreeList_IntLib->OnMouseMove = [this](void*, TShiftState, int x, int y) {
        ShowCellHint(TreeList_IntLib, x, y, lastHintPoint_);
    };

    TWinControl* output = PagePanel(TYZANWizardPage::Output);
    Label(this, output, "Label_ProcessingCaption", "Processing Project:", 16, 24, 200);
    // Shows the project being processed, while the label below it shows the file.
    Label_OutputProject = Label(this, output, "Label_OutputProject", "", 16, 48, 600);
    Label_OutputFile = Label(this, output, "Label_OutputFile", "", 16, 72, 600);
    // Fixed in size for the same reason as the file label on the analyzing page: an empty label
    // would otherwise follow its text.
    Label_OutputFile->SetAutoSize(false);
    Label_OutputFile->SetBounds(16, 72, 600, 16);
    Label_OutputStatus = ProgressText(this, output, "Label_OutputStatus", 96);
    // The same spacing as on the analyzing page, 24 further down: the status text starts at 96,
    // this bar 8 after it and the overall bar another 32 below.
    ProgressBar_OutputStep = Progress(this, output, "ProgressBar_OutputStep", 104 + cProgressTextHeight);
    ProgressBar_OutputOverall = Progress(this, output, "ProgressBar_OutputOverall", 136 + cProgressTextHeight);

    TWinControl* finish = PagePanel(TYZANWizardPage::Finish);
    Picture(this, finish, "Panel_FinishPicture");
    Title(this, finish, "Label_FinishTitle", "Y-ZAN Import Wizard is complete");
    Label(this, finish, "Label_FinishText", "You have successfully completed the wizard.\r\n\r\nClick Finish to close it.",
          176, 104, 480, 120);
}

// ---------------------------------------------------------------------------
// Options

void TImportOptionsFormPcb::WriteOptionControls(const TYZANWizardOptions& options) {
    const TOption_Importer& o = options.Importer;
    ComboBox_PCBNameHeader->SetText(o.Header);
    ComboBox_PCBYZANName1->SetItemIndex(o.Part1);
    ComboBox_PCBNameBody1->SetText(o.Body1);
    ComboBox_PCBYZANName2->SetItemIndex(o.Part2);
    ComboBox_PCBNameBody2->SetText(o.Body2);
    ComboBox_PCBYZANName3->SetItemIndex(o.Part3);
    ComboBox_PCBNameFooter->SetText(o.Footer);
    ComboBox_OutputLibType->SetItemIndex(o.OutputLibType);
    const TOption_Report& r = options.Report;
    CheckBox_LogAllErrors->SetChecked(r.LogAllErrors);
    CheckBox_LogAllWarnings->SetChecked(r.LogAllWarnings);
    CheckBox_LogAllEvents->SetChecked(r.LogAllEvents);
    CheckBox_LogChangedNames->SetChecked(r.LogChangedNames);
    CheckBox_LogSkippedTokens->SetChecked(r.LogSkippedTokens);
}

// Collects the options from the controls without changing them. Fields of options that have no
// control here keep what the caller put in.
void TImportOptionsFormPcb::ReadOptionControls(TYZANWizardOptions& options) const {
    // A list with nothing picked has the index -1, which would become 255 in a uint8_t; it is read
    // as 0 instead, the first entry.
    auto kind = [](TXPComboBox* combo) { return static_cast<uint8_t>(combo->ItemIndex() < 0 ? 0 : combo->ItemIndex()); };
    TOption_Importer& o = options.Importer;
    // Takes the text and not the item index, because the user may type a separator other than the
    // offered "_" and "-".
    o.Header = ComboBox_PCBNameHeader->Text();
    o.Part1 = kind(ComboBox_PCBYZANName1);
    o.Body1 = ComboBox_PCBNameBody1->Text();
    o.Part2 = kind(ComboBox_PCBYZANName2);
    o.Body2 = ComboBox_PCBNameBody2->Text();
    o.Part3 = kind(ComboBox_PCBYZANName3);
    o.Footer = ComboBox_PCBNameFooter->Text();
    o.OutputLibType = kind(ComboBox_OutputLibType);
    TOption_Report& r = options.Report;
    r.LogAllErrors = CheckBox_LogAllErrors->Checked();
    r.LogAllWarnings = CheckBox_LogAllWarnings->Checked();
    r.LogAllEvents = CheckBox_LogAllEvents->Checked();
    r.LogChangedNames = CheckBox_LogChangedNames->Checked();
    r.LogSkippedTokens = CheckBox_LogSkippedTokens->Checked();
}
