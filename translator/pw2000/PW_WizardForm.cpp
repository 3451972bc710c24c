// The wizard's form and its pages; what the pages do is in
// PW_WizardSteps.cpp.
#include "PW_WizardForm.h"

#include "LogReport.h"
#include "Menus.h"
#include "PW_Import.h"
#include "ProjectNameForm.h"
#include "DocIconManager.h"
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

// The sheet names, captions and instructions are parallel arrays whose index is the page number,
// which BuildPages also uses for pagePanels_. A new page has to go in at the same place in all of
// them; an array left short would end in null pointers without a compile error.
constexpr const char* kSheetNames[cPWWizardPageCount] = {"Sheet_Start",  "Sheet_Design",  "Sheet_Library",
                                                         "Sheet_Analyze", "Sheet_Report", "Sheet_Project",
                                                         "Sheet_Output", "Sheet_Finish"};

constexpr const char* kCaptions[cPWWizardPageCount] = {"Welcome",
                                                       "Importing PW2000 Designs",
                                                       "Importing PW2000 Libraries",
                                                       "Analyzing Files",
                                                       "Reporting Options",
                                                       "Output PCB Projects",
                                                       "Executing Import Process",
                                                       "Finish"};

// The empty entries belong to the analyzing and executing pages, which report their progress
// through labels and bars of their own.
constexpr const char* kInstructions[cPWWizardPageCount] = {
    "Follow the steps to import your PW2000 libraries and designs.",
    "Choose the PW2000 design files to import.",
    "Choose the PW2000 library files to import.",
    "",
    "Use the following options to control the reports manager.",
    "Review the output project structure and specify the output directory to import the files.",
    "",
    "Quorin Designer is now ready to import the selected libraries and designs."};

// The edit class is a template parameter because file and directory edits are set up alike; the
// caller gets the exact type back and can set members such as Filter. The name is set before the
// parent, and the height is fixed at 21.
template <class Edit>
Edit* PathEdit(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width) {
    auto* edit = new Edit(owner);
    edit->SetName(name);
    edit->SetParent(parent);
    edit->SetBounds(left, top, width, 21);
    return edit;
}

// Used while the constructor's initializer list sets up Projects, so the project list starts with
// a usable extension even when none is supplied.
AnsiString PcbProjectExtensionOrDefault() {
    const AnsiString extension = PcbProjectExtension();
    return extension.empty() ? AnsiString("PrjPcb") : extension;
}

}  // namespace

// Keeps each project to one circuit. The cast gives null for a null pointer or a file of another
// class, and Kind turns away PW2000 files that are not circuits; the general rules of TProject are
// asked last, once these tests have passed.
bool TPWProject::CanAddFile(TImporterFile* file) {
    auto* pw = dynamic_cast<TPW2000File*>(file);
    return pw && pw->Kind == cPW2000KindCircuit && GetFileCount() == 0 && TProject::CanAddFile(file);
}

TImporterWizardFormPW2000::TImporterWizardFormPW2000(TComponent* owner, int32_t mode)
    : TWizardDialog(owner), mode_(mode), Projects(PcbProjectExtensionOrDefault()) {
    SetName("ImporterWizardFormPW2000");
    SetCaption("Plexwrighter 2000 Import Wizard");
    SizeWizardForm(this);
    // A string list applies its duplicate rule only while sorted, so both settings are needed
    // together. With case ignored, adding "board.ckt" after "BOARD.CKT" raises an error, which
    // code that adds designs has to expect.
    Designs.SetSorted(true);
    Designs.SetDuplicates(dupError);
    Designs.SetCaseSensitive(false);
    failed_.SetDuplicates(dupIgnore);
    // Has to run before the Wizard call, which takes Pages, and before LoadOptions, which writes
    // into the controls made here.
    BuildPages();
    Wizard_Importer = Wizard(this, this, "Wizard_Importer", Pages, 0, false, kCaptions, kInstructions, 0,
                             cPWWizardPageCount);
    // The handlers end the dialog through its modal result, so the caller of the form learns from
    // mrOk or mrCancel how it was left.
    Wizard_Importer->OnCancelClick = [this](void*) { SetModalResult(mrCancel); };
    Wizard_Importer->OnFinshClick = [this](void*) { SetModalResult(mrOk); };
    Wizard_Importer->OnPageChanging = [this](void*, int oldPage, int& newPage) { PageChanging(oldPage, newPage); };
    Wizard_Importer->OnPageChanged = [this](void*, int oldPage, int newPage) { PageChanged(oldPage, newPage); };
    Pages->SetTabIndex(0);
    // Outside the plug-in's lifetime the built-in preferences stand in.
    if (TPW2000ImporterPreference* preference = PW2000Preferences()) {
        LoadOptions(*preference);
    } else {
        TPW2000ImporterPreference defaults;
        // LoadOptions copies the values into the controls and keeps no reference to the
        // preference, so this local object may end with the block.
        LoadOptions(defaults);
    }
    UpdateButtons();
}

void TImporterWizardFormPW2000::AfterConstruction() {
    // The wizard goes back to its first page when it is loaded.
    TWizardDialog::AfterConstruction();
    // The step forward has to follow the base call, which would otherwise undo it by going back to
    // the first page. Mode 0 therefore moves on from the welcome page, while other modes stay on
    // it.
    if (mode_ == 0) Wizard_Importer->NextPage();
    UpdateButtons();
}

// The trees and the projects are emptied before the design files are deleted, so that neither is
// left holding a file that is gone. Keep this order when adding another holder of files.
TImporterWizardFormPW2000::~TImporterWizardFormPW2000() {
    Grid_Design->ClearNodes();
    TreeList_Project->ClearNodes();
    Projects.Clear();
    // The string list does not free its objects, so the form deletes them itself. The static_cast
    // requires that whatever is stored with an entry is a TPW2000File or null.
    for (int i = 0; i < Designs.Count(); ++i) delete static_cast<TPW2000File*>(Designs.Objects(i));
    Designs.Clear();
}

// Creates the sheets first and then fills pagePanels_ by page number. Controls that later code has
// to reach are kept in members; fixed labels and buttons stay local. The handlers capture the form
// by pointer, so they may run only while it exists.
void TImporterWizardFormPW2000::BuildPages() {
    Pages = WizardPages(this, this, "Pages", kSheetNames, cPWWizardPageCount, Sheets, pagePanels_);
    // Without the icon manager the list is null, and the trees are still built with it.
    TCustomImageList* images = PW2000DocIcons() ? PW2000DocIcons()->Images() : nullptr;

    TWinControl* start = pagePanels_[0];
    Picture(this, start, "Panel_StartPicture");
    Title(this, start, "Label_StartTitle", "Plexwrighter 2000 Import Wizard");
    Label(this, start, "Label_StartText",
          "This wizard will help you convert your Plexwrighter 2000 CKT files to Quorin Designer schematics.", 176, 88,
          480, 60)->SetWordWrap(true);

    TWinControl* design = pagePanels_[1];
    TPanel* designTop = Sheet(this, design, "Panel_DesignText", alTop);
    designTop->SetHeight(52);
    Label(this, designTop, "Label_DesignText",
          "Add Plexwrighter schematics to the list below for processing. These files will be imported as Quorin "
          "Designer schematic documents and will be grouped into Quorin Designer PCB projects.",
          16, 4, 600, 44)->SetWordWrap(true);
    TPanel* designButtons = Sheet(this, design, "Panel_DesignButtons", alBottom);
    designButtons->SetHeight(36);
    TButton* add = Button(this, designButtons, "Button_DesignAdd", "&Add", 16, 6);
    TButton* remove = Button(this, designButtons, "Button_DesignRemove", "&Remove", 112, 6);
    Grid_Design = Tree(this, design, "Grid_Design", {"Plexwrighter Design Files"}, true, images);
    // The tree takes the space that the text panel at the top and the button panel at the bottom
    // leave over.
    Grid_Design->SetAlign(alClient);
    add->OnClick = [this](void*) { AddDesigns(); };
    remove->OnClick = [this](void*) { RemoveDesigns(); };
    Grid_Design->OnMouseMove = [this](void*, TShiftState, int x, int y) { ShowNodeHint(Grid_Design, x, y, hintPoint_); };

    BuildLibraryPage(pagePanels_[2]);

    TWinControl* analyze = pagePanels_[3];
    Label(this, analyze, "Label_AnalyzingCaption", "Analyzing File:", 16, 24, 200);
    // This label, the status text and the two bars are kept in members so that the import steps
    // can update them; the caption above does not change.
    Label_AnalyzeFile = Label(this, analyze, "Label_AnalyzeFile", "", 16, 48, 600);
    Label_AnalyzeStatus = ProgressText(this, analyze, "Label_AnalyzeStatus", 72);
    // The positions follow the height of the status text, which starts at 72: the first bar comes
    // 8 below a text of cProgressTextHeight, and the second 32 below the first.
    Progress_AnalyzeStep = Progress(this, analyze, "Progress_AnalyzeStep", 80 + cProgressTextHeight);
    Progress_AnalyzeAll = Progress(this, analyze, "Progress_AnalyzeAll", 112 + cProgressTextHeight);

    TXPGroupBox* general = Group(this, pagePanels_[4], "Group_General", "General Settings", 16, 8, 600, 110);
    CheckBox_LogErrors = Check(this, general, "CheckBox_LogErrors", "Log All &Errors", 16, 24, 300);
    CheckBox_LogWarnings = Check(this, general, "CheckBox_LogWarnings", "Log All &Warnings", 16, 48, 300);
    CheckBox_LogEvents = Check(this, general, "CheckBox_LogEvents", "Log All E&vents", 16, 72, 300);
    // Starting values only: the constructor calls LoadOptions after the pages are built, and that
    // sets the three report boxes from the preference.
    CheckBox_LogErrors->SetChecked(true);
    CheckBox_LogWarnings->SetChecked(true);

    TWinControl* project = pagePanels_[5];
    TPanel* projectTop = Sheet(this, project, "Panel_ProjectText", alTop);
    projectTop->SetHeight(96);
    Label(this, projectTop, "Label_ProjectText",
          "The imported structure is displayed below. Every PCB project will reside in a separate directory within "
          "the specified output directory. They can be further customized from the right-click menu and "
          "drag-and-dropping of nodes. Note that each project can only contain 1 Plexwrighter CKT file.",
          16, 4, 600, 56)->SetWordWrap(true);
    Label(this, projectTop, "Label_ProjectDir", "Project Output Directory :", 16, 70, 160);
    DirEdit_ProjectDir = FolderEdit(this, projectTop, "DirEdit_ProjectDir", 66);
    DirEdit_ProjectDir->OnChange = [this](void*) { UpdateButtons(); };
    TPanel* projectButtons = Sheet(this, project, "Panel_ProjectButtons", alBottom);
    projectButtons->SetHeight(36);
    TButton* menu = Button(this, projectButtons, "Button_ProjectMenu", "Menu ...", 16, 6);
    TreeList_Project = Tree(this, project, "TreeList_Project", {"PCB Projects"}, true, images);
    TreeList_Project->SetAlign(alClient);
    // In automatic mode the tree starts a drag by itself when a node is pulled with the mouse, so
    // there is no call here to begin one.
    TreeList_Project->SetDragMode(dmAutomatic);
    TreeList_Project->OnMouseMove = [this](void*, TShiftState, int x, int y) {
        ShowNodeHint(TreeList_Project, x, y, hintPoint_);
    };
    TreeList_Project->OnDragOver = [this](void* sender, void* source, int x, int y, TDragState, bool& accept) {
        // Accepts drags that began in this same tree and end over a place DropTarget agrees to.
        // OnDragDrop relies on this test and does not look at the source again.
        accept = sender == source && DropTarget(TreeList_Project->GetNodeAt(x, y));
    };
    TreeList_Project->OnDragDrop = [this](void*, void*, int x, int y) { Drop(TreeList_Project->GetNodeAt(x, y)); };
    TMenuItem* addDesigns = nullptr;
    TMenuItem* rename = nullptr;
    TProjectMenuActions actions;
    actions.Create = [this](void*) { CreateProject(); };
    actions.Rename = [this](void*) { RenameProject(); };
    actions.RemoveProjects = [this](void*) { RemoveSelectedProjects(); };
    actions.Reset = [this](void*) { ResetProjectStructure(); };
    actions.AddDesigns = [this](void*) { AddDesignsToProject(); };
    actions.RemoveDesigns = [this](void*) { RemoveSelectedDesigns(); };
    // Fills rename and addDesigns, which are null up to here. The OnPopup handler copies both
    // pointers when it is created, so it has to be assigned after this call. The actions are moved
    // away and must not be used again below.
    PopupMenu_Project = ProjectMenu(this, "PopupMenu_Project", std::move(actions), rename, addDesigns);
    PopupMenu_Project->OnPopup = [this, addDesigns, rename](void*) {
        // The state is worked out afresh each time the menu opens. Both entries need a focused
        // node at the top level, where the projects stand; with nothing focused the null test
        // disables them.
        TdxTreeListNode* node = TreeList_Project->FocusedNode();
        addDesigns->SetEnabled(node && node->Level() == 0);
        rename->SetEnabled(node && node->Level() == 0);
    };
    TreeList_Project->SetPopupMenu(PopupMenu_Project);
    // The button opens the same menu as a right click, so the two ways offer the same entries
    // under the same rules.
    menu->OnClick = [this, menu](void*) { PopupBelow(PopupMenu_Project, menu); };

    TWinControl* output = pagePanels_[6];
    Label(this, output, "Label_ProcessingCaption", "Processing Project:", 16, 24, 200);
    Label_OutputProject = Label(this, output, "Label_OutputProject", "", 16, 48, 600);
    Label_OutputFile = Label(this, output, "Label_OutputFile", "", 16, 72, 600);
    Label_OutputStatus = ProgressText(this, output, "Label_OutputStatus", 96);
    // Same spacing as on the analyzing page, moved down by 24 to make room for a second label: the
    // status text stands at 96 and the bars start from 104 and 136.
    Progress_OutputStep = Progress(this, output, "Progress_OutputStep", 104 + cProgressTextHeight);
    Progress_OutputAll = Progress(this, output, "Progress_OutputAll", 136 + cProgressTextHeight);

    TWinControl* finish = pagePanels_[7];
    Picture(this, finish, "Panel_FinishPicture");
    Title(this, finish, "Label_FinishTitle", "Plexwrighter 2000 Import Wizard is complete");
    Label(this, finish, "Label_FinishText", "You have successfully completed the wizard.\r\n\r\nClick Finish to close it.",
          176, 104, 480, 60)->SetWordWrap(true);
}

void TImporterWizardFormPW2000::BuildLibraryPage(TWinControl* page) {
    Label(this, page, "Label_LibraryText",
          "The Plexwrighter 2000 Import Wizard requires valid standard devices library (DEVICE.LIB), user library "
          "(USER.LIB) and models in order to work. The path to those files can be specified below. It also requires "
          "those libraries and models to be imported first before the CKT circuits files can be processed. Note "
          "that the libraries and models only need to be imported once. Provided that the Quorin Designer libraries "
          "and models paths are set correctly, the import wizard will make use of the cached result.",
          16, 4, 600, 84)->SetWordWrap(true);
    TXPGroupBox* paths = Group(this, page, "Group_PWPaths", "Plexwrighter libraries / models path(s)", 16, 92, 600, 150);
    Label(this, paths, "Label_Import", "Import", 8, 16, 40);
    // Each row carries the address of the member that is to receive its check box, so one loop can
    // create the three boxes and still leave them in separate members.
    struct Row {
        const char* check;
        const char* label;
        const char* caption;
        int top;
        TXPCheckBox** box;
    } const rows[] = {{"Chkbx_DeviceLib", "Label_DeviceLib", "Plexwrighter 2000 Standard Devices Path (DEVICE.LIB file)",
                       32, &Chkbx_DeviceLib},
                      {"Chkbx_UserLib", "Label_UserLib", "Plexwrighter 2000 User Library Path (USER.LIB file)", 72,
                       &Chkbx_UserLib},
                      {"Chkbx_Model", "Label_Model", "Plexwrighter 2000 Models Path (MODELS directory)", 112,
                       &Chkbx_Model}};
    // A row's top is where its caption goes, and the check box sits 18 lower: the row at 72 puts
    // its box at 90.
    for (const Row& r : rows) {
        *r.box = CheckBox(this, paths, r.check, "", 14, r.top + 18, 18, true);
        Label(this, paths, r.label, r.caption, 48, r.top, 500);
    }
    // The user cannot change this box as built, yet LoadOptions still sets it and StoreOptions
    // still reads it, so the preference's value passes through the form.
    Chkbx_Model->SetEnabled(false);
    // The edits are placed apart from the row table, 16 below each row's top: 32, 72 and 112 give
    // 48, 88 and 128. Moving a row means changing its edit as well.
    FileEd_DeviceLib = PathEdit<TXPFileNameEdit>(this, paths, "FileEd_DeviceLib", 48, 48, 536);
    FileEd_DeviceLib->Filter = "PW2000 DEVICE library (*.LIB)|*.LIB";
    FileEd_UserLib = PathEdit<TXPFileNameEdit>(this, paths, "FileEd_UserLib", 48, 88, 536);
    FileEd_UserLib->Filter = "PW2000 USER library (*.LIB)|*.LIB";
    DirEd_Model = PathEdit<TXPDirectoryEdit>(this, paths, "DirEd_Model", 48, 128, 536);
    TXPGroupBox* host = Group(this, page, "Group_ZYPPaths", "Quorin Designer Libraries / Models Path ", 16, 248, 600, 78);
    Label(this, host, "Label_ZYPLib", "Libraries Path", 14, 22, 100);
    DirEd_ZYPLib = PathEdit<TXPDirectoryEdit>(this, host, "DirEd_ZYPLib", 120, 19, 464);
    Label(this, host, "Label_ZYPModel", "Models Path", 14, 50, 100);
    DirEd_ZYPModel = PathEdit<TXPDirectoryEdit>(this, host, "DirEd_ZYPModel", 120, 47, 464);
    // The element type is spelled out because the members have different classes; from bare braces
    // the compiler could not deduce a common one. The check boxes below share a class and need no
    // such help.
    for (TXPPathEdit* edit : std::initializer_list<TXPPathEdit*>{FileEd_DeviceLib, FileEd_UserLib, DirEd_Model,
                                                                  DirEd_ZYPLib, DirEd_ZYPModel})
        edit->OnChange = [this](void*) { UpdateButtons(); };
    // Chkbx_Model is left out: it is disabled above and gets no clicks.
    for (TXPCheckBox* box : {Chkbx_DeviceLib, Chkbx_UserLib}) box->OnClick = [this](void*) { UpdateButtons(); };
}

// Mirrors StoreOptions field by field, so a new option needs a line in both or it is lost between
// two runs of the wizard. The controls must exist already, and ReportOption must point to an
// object.
void TImporterWizardFormPW2000::LoadOptions(const TPW2000ImporterPreference& preference) {
    const TPW2000ImporterOption& o = preference.Option;
    FileEd_DeviceLib->SetText(o.DeviceLibPath);
    FileEd_UserLib->SetText(o.UserLibPath);
    DirEd_Model->SetText(o.ModelPath);
    Chkbx_DeviceLib->SetChecked(o.ImportDeviceLib);
    Chkbx_UserLib->SetChecked(o.ImportUserLib);
    Chkbx_Model->SetChecked(o.ImportModel);
    DirEd_ZYPLib->SetText(o.ZYPLibPath);
    DirEd_ZYPModel->SetText(o.ZYPModelPath);
    CheckBox_LogErrors->SetChecked(preference.ReportOption->LogAllErrors);
    CheckBox_LogWarnings->SetChecked(preference.ReportOption->LogAllWarnings);
    CheckBox_LogEvents->SetChecked(preference.ReportOption->LogAllEvents);
}

// Copies the controls back as they stand, without checking that the paths exist. The project
// output directory is not among the stored values. This fills the object alone; nothing is written
// to disk here.
void TImporterWizardFormPW2000::StoreOptions(TPW2000ImporterPreference& preference) {
    TPW2000ImporterOption& o = preference.Option;
    o.DeviceLibPath = FileEd_DeviceLib->Text();
    o.UserLibPath = FileEd_UserLib->Text();
    o.ModelPath = DirEd_Model->Text();
    o.ImportDeviceLib = Chkbx_DeviceLib->Checked();
    o.ImportUserLib = Chkbx_UserLib->Checked();
    o.ImportModel = Chkbx_Model->Checked();
    o.ZYPLibPath = DirEd_ZYPLib->Text();
    o.ZYPModelPath = DirEd_ZYPModel->Text();
    preference.ReportOption->LogAllErrors = CheckBox_LogErrors->Checked();
    preference.ReportOption->LogAllWarnings = CheckBox_LogWarnings->Checked();
    preference.ReportOption->LogAllEvents = CheckBox_LogEvents->Checked();
}
