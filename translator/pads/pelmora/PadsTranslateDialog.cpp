/*
 * Lets the user map the layers of a PADS PCB or decal library file to host layers and choose
 * import options, then writes both back to the caller. One class serves both kinds of file, with a
 * flag choosing the captions and the set of boxes. The mapping lives in working_, indexed by PADS
 * layer number from 1 with slot 0 unused; tree rows, popup menu, INI files and counters all work
 * on that one vector. The tree is only a view of it, rebuilt whenever the filter or the whole
 * mapping changes. Construction builds the controls, then the menu, then fills them from the file;
 * Prepare must follow before the form is shown, and Store runs only after OK.
 */
#include "PadsTranslateDialog.h"

#include <algorithm>
#include <memory>

#include "CommonDialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "IniFiles.h"
#include "Menus.h"
#include "PadsLoad.h"
#include "PadsModel.h"
#include "PadsUtils.h"
#include "PadsWizardState.h"
#include "RT_Runtime.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "WinXPButtons.h"
#include "WizardControls.h"
#include "XPEdits2.h"
#include "XPGroups.h"
#include "dxInplace.h"
#include "dxTL.h"

namespace {

// Indexed directly by the file version number, so the order is fixed. Entry 0 doubles as the
// answer for numbers of 26 and above.
constexpr const char* kProgramNames[26] = {
    "PADS Creator Unknown",       "PADS2000 ASCII No Version Info", "PADS2000 ASCII Version 3.0",
    "PADS2000 ASCII Version 4.0", "PADS PCB ASCII No Version Info", "PADS PCB ASCII Version 5.0",
    "PADS PCB Library ASCII Version 4.0", "PADS PERFORM ASCII No Version Info", "PADS PERFORM ASCII V6.0",
    "POWER PCB ASCII No Version Info", "POWER PCB ASCII V1.0",      "POWER PCB ASCII V1.1",
    "POWER PCB ASCII V1.5",       "POWER PCB ASCII V2.0",           "POWER PCB ASCII V3.0",
    "POWER PCB ASCII V3.5",       "POWER PCB ASCII V4.0",           "POWER PCB ASCII V5.0",
    "POWER PCB ASCII V2005.0",    "POWER PCB ASCII V2005.1",        "POWER PCB ASCII V2005.2",
    "POWER PCB ASCII Unknown",    "PADS PowerLogic ASCII v5.0",     "PADS PowerLogic ASCII v5.2",
    "PADS Logic ASCII 2005.0",    "PADS Logic ASCII 2005.2"};
// Indexed by the file's unit code; the last entry also serves codes of 5 and above.
constexpr const char* kUnitsNames[5] = {"BASIC", "MILS", "MM", "INCH", "UNKNOWN"};

constexpr const char* kMappingFilter = "Layer Mapping Files (*.Ini)|*.Ini|All Files [*.*]|*.*";

// The host layers a PADS layer may map to, in the host's order, the
// no-layer value first.
std::vector<TV7_Layer> MappableHostLayers() {
    // The default value means "not imported". Putting it first makes it the top choice in the pick
    // list.
    std::vector<TV7_Layer> layers{TV7_Layer{}};
    auto add = [&](TV7_Layer layer) {
        // Legacy numbers or mechanical layers that the host does not count as design layers are
        // dropped here, so the list can be shorter than the loops suggest.
        if (IsDesignLayer(layer)) layers.push_back(layer);
    };
    // Legacy numbers 57 to 72 are the sixteen mechanical layers, as BuildMenu uses them. They are
    // left out of this range because the next loop adds the mechanical layers by kind, as many as
    // the host has.
    for (uint8_t legacy = 1; legacy <= 56; ++legacy) add(LegacyLayerToLayer(legacy));
    for (int32_t n = 1; n <= LayerKindCount(TLayerKind::Mechanical); ++n) add(LayerOfKind(TLayerKind::Mechanical, n));
    for (uint8_t legacy = 73; legacy <= 74; ++legacy) add(LegacyLayerToLayer(legacy));
    return layers;
}

// "Mid Layer &1" ... "Mid Layer 10": an access key on the digits 1 to 9.
AnsiString SeriesCaption(const char* base, int n) {
    return AnsiString(base) + (n <= 9 ? "&" : "") + IntToStr(n);
}

// The owner frees the control. Captions are set after this call, because naming a VCL control can
// change its caption.
template <class T>
T* Place(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height) {
    T* control = new T(owner);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

// One check box of a group: the option it edits, its component name and its caption.
struct TBox {
    TPADSImporterOption::TOptionIndex Option;
    const char* Name;
    const char* Caption;
};

}  // namespace

AnsiString PadsProgramName(uint8_t version) { return version < 26 ? kProgramNames[version] : kProgramNames[0]; }
AnsiString PadsUnitsName(uint8_t units) { return units < 5 ? kUnitsNames[units] : kUnitsNames[4]; }

// Version 20 with unit code 1, for example, gives "POWER PCB ASCII V2005.2 : MILS". A 250-layer
// file gets the layer mode name, joined by a dash, before the colon.
AnsiString PadsVersionText(const TPadsFileStructure& file) {
    AnsiString text = PadsProgramName(file.FileVersion);
    if (file.Is250LayerFile) text += AnsiString("-") + PadsLayerModeNames[1];
    return text + " : " + PadsUnitsName(file.FileUnits);
}

// The structure is kept by pointer and read again on each reset, caption update and plane check,
// so it must outlive the dialog.
TXPPADSTranslateDialog::TXPPADSTranslateDialog(TComponent* owner, const TPADSImporterOption& option,
                                               const std::vector<TV7_Layer>& table, const TPadsFileStructure* file,
                                               bool library)
    : TServerDialog(owner), library_(library), file_(file), given_(table) {
    if (!file) throw Exception("PADS File not loaded !!!!");
    padsLayerCount_ = file->LayerCount;
    // Values are copied while nothing is locked, and the caller's locks come last; the other way
    // round, a lock could keep a caller's value out.
    options_.UnlockAll();
    option.AssignTo(options_);
    option.CopyLocksTo(options_);
    // The order matters: BuildMenu attaches its menu to the tree made by BuildControls, and
    // ResetFromFile fills the tree, the labels and the pullback edit. The check boxes stay unset
    // until Prepare.
    BuildControls();
    BuildMenu();
    ResetFromFile();
}

// Empties the tree in the destructor body, while the dialog's members and the controls it owns
// still exist.
TXPPADSTranslateDialog::~TXPPADSTranslateDialog() { Tree_Mapping->ClearNodes(); }

void TXPPADSTranslateDialog::BuildControls() {
    using namespace wizardui;
    SetName(library_ ? "PADSLibraryTranslateDialog" : "XPPADSTranslateDialog");
    SetCaption(library_ ? "PADS PCB Library ASCII File Import Options" : "PADS PCB ASCII File Import Options");
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons());
    SetPosition(poScreenCenter);
    SetClientWidth(840);
    SetClientHeight(584);
    TPanel* main = Place<TPanel>(this, this, "PanelMain", 8, 8, 824, 532);
    main->SetCaption("");
    Label(this, main, "Label_FileNameTitle", library_ ? "PADS PCB Library file name :" : "PADS PCB file name :", 16,
          12, 190);
    Label_FileName = Label(this, main, "Label_FileName", ExtractFileName(file_->FileName), 210, 12, 600);
    Label(this, main, "Label_Explanation",
          "Use the Layer Mapping options to associate PADS layers to Quorin Designer layers. All used PADS layers "
          "must be mapped to a Quorin Designer layer prior to importing. Other options are provided to control the "
          "automatic creation of design rules, missing vias && keep-outs conversion",
          16, 36, 792, 48);
    TLabel* treeLabel = Label(this, main, "Label_LayersMapping", "&Layers Mapping", 16, 90, 200);
    Tree_Mapping = Tree(this, main, "Tree_Mapping", {"PADS Layer Name", "Quorin Designer Layer Name"}, true, nullptr);
    Tree_Mapping->SetBounds(16, 110, 400, 300);
    treeLabel->SetFocusControl(Tree_Mapping);
    Tree_Mapping->Columns(0)->SetWidth(190);
    Tree_Mapping->Columns(1)->SetWidth(190);
    Tree_Mapping->Columns(0)->SetReadOnly(true);
    Tree_Mapping->SetReadOnly(false);
    // Column 0, the PADS name, is read-only, so in-place editing applies to the host layer column
    // alone.
    Tree_Mapping->SetOptions(TdxTreeListOptions(Tree_Mapping->Options()).Include(aoEditing));
    Tree_Mapping->Columns(1)->SetEditorKind(ekPickList);
    // Editing may start only on a real row, since the handlers below read the layer number from
    // the node.
    Tree_Mapping->OnEditing = [](void*, TdxTreeListNode* node, bool& allow) { allow = node != nullptr; };
    // A refused plane mapping keeps the row's layer; the user picks another
    // or leaves with Escape.
    Tree_Mapping->Columns(1)->OnValidate = [this](void* sender, bool& accept) {
        TdxTreeListNode* row = Tree_Mapping->FocusedNode();
        auto* editor = static_cast<TdxInplaceEdit*>(sender);
        if (!row || !editor) return;
        // A row's data holds the PADS layer number less one, so 1 is added back: the row of layer
        // 3 carries 2.
        const auto padsLayer = static_cast<int32_t>(reinterpret_cast<intptr_t>(row->Data())) + 1;
        if (!CanMap(padsLayer, LayerFromName(WideToAnsiString(editor->GetEditingText())))) {
            accept = false;
            ShowErrorMessage("Mapping non plane layer types to internal planes can cause problems or system hangs. "
                             "Use ESC key to cancel the changes.");
        }
    };
    // Runs once the edit has been taken into the row. The picked name is turned back into a layer
    // and goes through SetRowMapping, which keeps working_ and the counters in step with the text.
    Tree_Mapping->OnEdited = [this](void*, TdxTreeListNode* node) {
        if (node) SetRowMapping(node, LayerFromName(node->Strings(1)));
    };
    Radio_UsedOnly = Place<TXPRadioButton>(this, main, "Radio_UsedOnly", 16, 418, 190, 18);
    Radio_UsedOnly->SetCaption("&Show Used Layers Only");
    Radio_All = Place<TXPRadioButton>(this, main, "Radio_All", 216, 418, 190, 18);
    Radio_All->SetCaption("Show &All Layers");
    // Checked before the OnClick handlers are attached, so this cannot trigger RebuildTree while
    // working_ is still empty and the counter labels do not exist yet.
    Radio_All->SetChecked(true);
    Radio_UsedOnly->OnClick = [this](void*) { RebuildTree(true); };
    Radio_All->OnClick = [this](void*) { RebuildTree(false); };
    Label(this, main, "Label_ImportedTitle", "Imported Layers : ", 16, 444, 130);
    Label_Imported = Label(this, main, "Label_Imported", "0", 150, 444, 50);
    Label(this, main, "Label_NotImportedTitle", "Not Imported Layers : ", 216, 444, 140);
    Label_NotImported = Label(this, main, "Label_NotImported", "0", 360, 444, 50);
    Button_LoadIni = DialogButton(this, main, "Button_LoadIni", "Load From Ini", 16, 470, 124);
    Button_SaveIni = DialogButton(this, main, "Button_SaveIni", "Save To Ini", 146, 470, 124);
    Button_Reset = DialogButton(this, main, "Button_Reset", "Reset From &File", 276, 470, 140);
    for (TXPBitBtn* b : {Button_SaveIni, Button_Reset}) {
        b->SetHint("Maping list is created acording to layer usage in file");
        b->SetShowHint(true);
    }
    Button_LoadIni->OnClick = [this](void*) { LoadFromIniDialog(); };
    Button_SaveIni->OnClick = [this](void*) { SaveToIniDialog(); };
    Button_Reset->OnClick = [this](void*) { ResetFromFile(); };
    Label(this, main, "Label_VersionTitle", "PADS File Version: ", 16, 504, 130);
    Label_Version = Label(this, main, "Label_Version", "", 150, 504, 660);

    using O = TPADSImporterOption;
    // Stacks the boxes 24 pixels apart, starting 22 below the top of the group, and files each
    // under its option index in Boxes. Prepare and Store find them there and skip the options that
    // have no box.
    auto boxes = [&](TWinControl* group, std::initializer_list<TBox> list) {
        int top = 22;
        for (const TBox& b : list) {
            Boxes[b.Option] = Check(this, group, b.Name, b.Caption, 12, top, 356);
            top += 24;
        }
    };
    // The library form offers just the pad value option. It creates no pullback edit, which is why
    // ResetFromFile and Store test Edit_PullBack before using it.
    if (library_) {
        TXPGroupBox* options = Group(this, main, "Group_Options", "Options", 432, 106, 376, 56);
        boxes(options, {{O::oPadMidValuesToLargest, "CheckBox_PadMidValues", "Override &Pad Inner Value With Largest Found"}});
    } else {
        boxes(Group(this, main, "Group_DesignRules", "Design Rules", 432, 106, 376, 94),
              {{O::oImportClearanceRules, "CheckBox_ClearanceRules", "Import Cle&arance Rules"},
               {O::oImportRoutingRules, "CheckBox_RoutingRules", "Import Ro&uting Rules"},
               {O::oImportHighSpeedRules, "CheckBox_HighSpeedRules", "Import Hi&gh Speed Rules"}});
        boxes(Group(this, main, "Group_Options", "Options", 432, 206, 376, 142),
              {{O::oAddMissingVia, "CheckBox_MissingVia", "Add M&issing Via On Route Layer Change"},
               {O::oPadMidValuesToLargest, "CheckBox_PadMidValues", "Override &Pad Inner Value With Largest Found"},
               {O::oGenerateTeardrops, "CheckBox_Teardrops", "Generate &Teardrops"},
               {O::oGenerateRulesForThermals, "CheckBox_Thermals", "Generate Rules For Ther&mals In Pad Stacks"},
               {O::oChangeLayerNames, "CheckBox_LayerNames", "Cha&nge Attributes For Used Layers"}});
        boxes(Group(this, main, "Group_KeepOuts", "Keep-Out Options", 432, 354, 376, 94),
              {{O::oImportPlacementKeepOuts, "CheckBox_PlacementKeepOuts", "Import &Placement Keep-Outs As Rooms"},
               {O::oImportCopperAndTraceKeepOuts, "CheckBox_CopperKeepOuts",
                "Import Trace && &Copper Keep-Outs As Cut-Out Regions"},
               {O::oImportCopperPourAndPlaneKeepOuts, "CheckBox_PourKeepOuts",
                "Import Copper P&our && Plane Keep-Outs As Cut-Out Regions"}});
        TXPGroupBox* planes = Group(this, main, "Group_Planes", "Internal Plane Options", 432, 454, 376, 74);
        Label(this, planes, "Label_PullBack", "Plane Pullback Distance ", 12, 24, 160);
        Edit_PullBack = Edit(this, planes, "Edit_PullBack", 176, 20, 110);
        Boxes[O::oRebuildAllPlanes] = Check(this, planes, "CheckBox_RebuildPlanes", "&Rebuild All Internal Panes", 12, 48, 350);
    }
    Button_OK = DialogButton(this, this, "Button_OK", "&OK", 676, 550, 75);
    Button_OK->SetDefault(true);
    // This result closes the modal form and is the one value RunDialog accepts for storing.
    Button_OK->SetModalResult(mrOk);
    Button_Cancel = DialogButton(this, this, "Button_Cancel", "&Cancel", 757, 550, 75);
    Button_Cancel->SetCancel(true);
    Button_Cancel->SetModalResult(mrCancel);
}

// Builds the popup menu that remaps all selected rows at once. Entries with a submenu get a null
// click handler; the leaves call ApplyToSelected with their layer. The dialog owns every item.
void TXPPADSTranslateDialog::BuildMenu() {
    Menu_Mapping = new TPopupMenu(this);
    Menu_Mapping->SetName("Menu_Mapping");
    auto item = [this](TMenuItem* parent, const AnsiString& caption, TNotifyEvent click) {
        auto* entry = new TMenuItem(this);
        entry->SetCaption(caption);
        entry->OnClick = std::move(click);
        parent->Add(entry);
        return entry;
    };
    // The handler captures the layer by value, because it runs long after the loops below have
    // ended. The tag carries the same layer as a number.
    auto layerItem = [&](TMenuItem* parent, const AnsiString& caption, TV7_Layer layer) {
        TMenuItem* entry = item(parent, caption, [this, layer](void*) { ApplyToSelected(layer); });
        entry->SetTag(LayerValue(layer));
        return entry;
    };
    item(Menu_Mapping->Items(), "&Don't Import Selected Layers", [this](void*) { ApplyToSelected(TV7_Layer{}); });
    TMenuItem* change = item(Menu_Mapping->Items(), "&Change Selected Layers to...", nullptr);
    TMenuItem* signal = item(change, "&Signal Layers", nullptr);
    layerItem(signal, "&Top Layer", LegacyLayerToLayer(1));
    TMenuItem* mid = item(signal, "&Mid Layers", nullptr);
    // Mid layers 1 to 30 are legacy numbers 2 to 31, between the top layer at 1 and the bottom
    // layer at 32.
    for (int n = 1; n <= 30; ++n) layerItem(mid, SeriesCaption("Mid Layer ", n), LegacyLayerToLayer(uint8_t(1 + n)));
    layerItem(signal, "&Bottom Layer", LegacyLayerToLayer(32));
    TMenuItem* silk = item(change, "Sil&k Screen Layers", nullptr);
    layerItem(silk, "&Top Overlay", LegacyLayerToLayer(33));
    layerItem(silk, "&Bottom Overlay", LegacyLayerToLayer(34));
    TMenuItem* paste = item(change, "&Paste Layers", nullptr);
    layerItem(paste, "&Top Paste", LegacyLayerToLayer(35));
    layerItem(paste, "&Bottom Paste", LegacyLayerToLayer(36));
    TMenuItem* solder = item(change, "Sol&der Layers", nullptr);
    layerItem(solder, "&Top Solder", LegacyLayerToLayer(37));
    layerItem(solder, "&Bottom Solder", LegacyLayerToLayer(38));
    TMenuItem* planes = item(change, "&Internal Planes", nullptr);
    // Internal planes 1 to 16 are legacy numbers 39 to 54, directly after the bottom solder layer
    // at 38.
    for (int n = 1; n <= 16; ++n)
        layerItem(planes, SeriesCaption("Internal Plane ", n), LegacyLayerToLayer(uint8_t(38 + n)));
    layerItem(change, "Drill &Guide", LegacyLayerToLayer(55));
    layerItem(change, "&Keep Out", LegacyLayerToLayer(56));
    MenuItem_Mechanical = item(change, "&Mechanical Layers", nullptr);
    // The library dialog keeps its fixed sixteen; the design dialog's are
    // rebuilt from the host's mechanical layers in Prepare.
    for (int n = 1; n <= 16; ++n)
        layerItem(MenuItem_Mechanical, SeriesCaption("Mechanical ", n), LegacyLayerToLayer(uint8_t(56 + n)));
    layerItem(change, "Drill &Drawing", LegacyLayerToLayer(73));
    Tree_Mapping->SetPopupMenu(Menu_Mapping);
}

void TXPPADSTranslateDialog::Activate() {
    TServerDialog::Activate();
    if (Button_OK->CanFocus()) Button_OK->SetFocus();
}

// Only Radio_All is read; the two radio buttons share a parent and so exclude each other.
bool TXPPADSTranslateDialog::UsedOnly() const { return !Radio_All->Checked(); }

// Returns the mapping to the table the dialog was opened with, dropping edits and loaded INI
// mappings, and rereads the layer names. The pullback text goes back to the option's value too,
// but the check boxes are left alone.
void TXPPADSTranslateDialog::ResetFromFile() {
    names_.assign(size_t(padsLayerCount_) + 1, AnsiString());
    for (int32_t k = 1; k <= padsLayerCount_; ++k) names_[size_t(k)] = file_->GetLayerName(k);
    working_.assign(size_t(padsLayerCount_) + 1, TV7_Layer{});
    // Copies only the layers both tables have. With a given table of size 4 and six PADS layers,
    // layers 1 to 3 take their given mapping and 4 to 6 stay not imported; surplus entries of a
    // longer table are ignored.
    for (size_t k = 1; k < given_.size() && k < working_.size(); ++k) working_[k] = given_[k];
    RebuildTree(UsedOnly());
    Label_Version->SetCaption(PadsVersionText(*file_));
    // The flag is false for a metric file and true for every other unit code.
    if (Edit_PullBack)
        Edit_PullBack->SetText(PadsLengthText(options_.PlanePullbackDistance, file_->FileUnits != cPadsUnitsMetric));
}

// Brings the form in line with the host's mechanical layers and the current options. It may be
// called again, since the submenu is emptied before it is refilled.
void TXPPADSTranslateDialog::Prepare() {
    if (!library_) {
        MenuItem_Mechanical->Clear();
        for (int32_t n = 1; n <= LayerKindCount(TLayerKind::Mechanical); ++n) {
            const TV7_Layer layer = LayerOfKind(TLayerKind::Mechanical, n);
            auto* entry = new TMenuItem(this);
            entry->SetCaption("Mechancial &" + IntToStr(n));
            entry->SetTag(LayerValue(layer));
            entry->OnClick = [this, layer](void*) { ApplyToSelected(layer); };
            MenuItem_Mechanical->Add(entry);
        }
    }
    // The list is positional: entry i must belong to option index i, because the loop below pairs
    // it with Boxes[i] and the lock of the same index. Adding or moving an option index means
    // changing this list in the same way, or boxes will show another option's value.
    const bool values[TPADSImporterOption::cOptionCount] = {
        options_.ImportClearanceRules,        options_.ImportRoutingRules,       options_.ImportHighSpeedRules,
        options_.ImportDiffPairRules,         options_.AddMissingVia,            options_.PadMidValuesToLargest,
        options_.GenerateTeardrops,           options_.GenerateRulesForThermals, options_.ChangeLayerNames,
        options_.ImportPlacementKeepOuts,     options_.ImportCopperAndTraceKeepOuts,
        options_.ImportCopperPourAndPlaneKeepOuts, false,                        options_.RebuildAllPlanes};
    for (int i = 0; i < TPADSImporterOption::cOptionCount; ++i) {
        // Options without a box in this form are skipped; the library form has just one box.
        if (!Boxes[i]) continue;
        Boxes[i]->SetEnabled(!options_.IsLocked(static_cast<TPADSImporterOption::TOptionIndex>(i)));
        Boxes[i]->SetChecked(values[i]);
    }
}

// Refills the pick list and the rows from names_ and working_. It frees all existing nodes, so no
// row pointer may be kept across a call.
void TXPPADSTranslateDialog::RebuildTree(bool usedOnly) {
    TStringList* pick = Tree_Mapping->Columns(1)->PickItems();
    pick->Clear();
    for (TV7_Layer layer : MappableHostLayers()) pick->Add(LayerToDialogName(layer));
    Tree_Mapping->BeginUpdate();
    Tree_Mapping->ClearNodes();
    for (int32_t i = 1; i <= padsLayerCount_; ++i) {
        // The filter hides layers with no host layer, so "used" here means mapped. Hidden layers
        // keep their place in working_ and are still counted as not imported.
        if (usedOnly && IsNoLayer(working_[size_t(i)])) continue;
        TdxTreeListNode* row = Tree_Mapping->Add();
        row->SetStrings(0, names_[size_t(i)]);
        row->SetStrings(1, LayerToDialogName(working_[size_t(i)]));
        // With the filter on, a row's position no longer matches its layer, so the zero-based
        // layer index travels with the row.
        row->SetData(reinterpret_cast<void*>(static_cast<intptr_t>(i - 1)));
    }
    Tree_Mapping->EndUpdate();
    UpdateCounters();
}

// Counts from scratch, over hidden layers as well. Needed after the whole mapping is replaced;
// single changes are tracked by SetRowMapping.
void TXPPADSTranslateDialog::UpdateCounters() {
    imported_ = 0;
    for (int32_t i = 1; i <= padsLayerCount_; ++i)
        if (!IsNoLayer(working_[size_t(i)])) ++imported_;
    Label_Imported->SetCaption(IntToStr(imported_));
    Label_NotImported->SetCaption(IntToStr(NotImportedCount()));
}

// The single place where one row's mapping changes, for in-place edits and menu commands alike. It
// updates working_, the row text and the counters together.
void TXPPADSTranslateDialog::SetRowMapping(TdxTreeListNode* row, TV7_Layer layer) {
    if (!row) return;
    const auto i = static_cast<size_t>(reinterpret_cast<intptr_t>(row->Data())) + 1;
    if (i >= working_.size()) return;
    // Only a move between mapped and not mapped alters the count. With 5 imported, mapping an
    // unmapped layer gives 6, while switching a mapped layer to another host layer leaves 5. Both
    // tests must run before working_ is overwritten.
    if (IsNoLayer(working_[i]) && !IsNoLayer(layer)) ++imported_;
    if (!IsNoLayer(working_[i]) && IsNoLayer(layer)) --imported_;
    working_[i] = layer;
    row->SetStrings(1, LayerToDialogName(layer));
    Label_Imported->SetCaption(IntToStr(imported_));
    Label_NotImported->SetCaption(IntToStr(NotImportedCount()));
}

void TXPPADSTranslateDialog::ApplyToSelected(TV7_Layer layer) {
    // The selection is copied first, so the loop that changes rows does not depend on the tree's
    // selection list.
    std::vector<TdxTreeListNode*> rows;
    for (int i = 0; i < Tree_Mapping->SelectedCount(); ++i) rows.push_back(Tree_Mapping->SelectedNodes(i));
    for (TdxTreeListNode* row : rows) SetRowMapping(row, layer);
    // Rows just unmapped no longer belong in the filtered view. The rebuild waits until the loop
    // is done because it frees the nodes held in rows. Mapping to a real layer hides nothing, so
    // it needs no rebuild.
    if (IsNoLayer(layer) && UsedOnly()) RebuildTree(true);
}

// Tells whether a PADS layer may go to the given host layer. Only internal planes are restricted,
// and only when the file's layer definitions are loaded and include this layer; otherwise the
// answer is yes.
bool TXPPADSTranslateDialog::CanMap(int32_t padsLayer, TV7_Layer layer) const {
    if (!file_->LayersLoaded || !IsInternalPlaneLayer(layer)) return true;
    const TPadsLayer* definition = file_->FindLayer(padsLayer);
    if (!definition) return true;
    // Comparison ignores case. A "ROUTING" layer passes unless its Component field is "Y"; any
    // other layer type is refused.
    return SameText(definition->LayerType, "ROUTING") && !SameText(definition->Component, "Y");
}

// Replaces the whole mapping with the "Layer" section of an INI file, whose keys are PADS layer
// numbers and whose values are host layer names. Layers without a key become not imported rather
// than keeping their earlier mapping. On false, error holds the message and the mapping is
// unchanged.
bool TXPPADSTranslateDialog::LoadMappingFile(const AnsiString& path, AnsiString& error) {
    error.clear();
    TIniFile ini(path);
    TStringList keys;
    ini.ReadSection("Layer", keys);
    // Gathered in a separate vector, so a bad key halfway through the section cannot leave
    // working_ partly replaced.
    std::vector<TV7_Layer> loaded(size_t(padsLayerCount_) + 1, TV7_Layer{});
    for (int i = 0; i < keys.Count(); ++i) {
        const AnsiString key = keys.Strings(i);
        int32_t k = 0;
        if (!TryStrToInt(key, k)) {
            error = "'" + key + "' is not a valid integer value";
            return false;
        }
        // Numbers outside this file's layers are passed over without an error, so a mapping saved
        // from a file with more layers still loads: with 4 layers, key 7 is ignored.
        if (k < 1 || k > padsLayerCount_) continue;
        const AnsiString text = ini.ReadString("Layer", key, "Not Imported");
        loaded[size_t(k)] = LayerFromName(text);
    }
    working_ = std::move(loaded);
    RebuildTree(UsedOnly());
    return true;
}

// Writes the mapped layers alone; LoadMappingFile reads a missing key as not imported, so nothing
// is lost by leaving the rest out. An exception is turned into false with its text in error.
bool TXPPADSTranslateDialog::SaveMappingFile(const AnsiString& path, AnsiString& error) const {
    error.clear();
    try {
        TIniFile ini(path);
        // Without this, a layer mapped in an earlier save and unmapped since would keep its old
        // key and come back on the next load.
        ini.EraseSection("Layer");
        for (int32_t k = 1; k <= padsLayerCount_; ++k)
            if (!IsNoLayer(working_[size_t(k)])) ini.WriteString("Layer", IntToStr(k), LayerToString(working_[size_t(k)]));
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

void TXPPADSTranslateDialog::LoadFromIniDialog() {
    TOpenDialog dialog(nullptr);
    dialog.SetTitle("Load Configuration");
    dialog.SetDefaultExt("*.Ini");
    dialog.SetFilter(kMappingFilter);
    // The user must pick an existing file, so a mistyped name does not reach LoadMappingFile.
    dialog.SetOptions(TOpenOptions{ofFileMustExist});
    if (!dialog.Execute()) return;
    AnsiString error;
    if (!LoadMappingFile(dialog.FileName(), error)) ShowErrorMessage(error);
}

void TXPPADSTranslateDialog::SaveToIniDialog() {
    TSaveDialog dialog(nullptr);
    dialog.SetTitle("Save Configuration");
    dialog.SetDefaultExt("*.Ini");
    dialog.SetFilter(kMappingFilter);
    dialog.SetOptions(TOpenOptions{ofOverwritePrompt});
    if (!dialog.Execute()) return;
    AnsiString error;
    if (!SaveMappingFile(dialog.FileName(), error)) ShowErrorMessage(error);
}

// Copies the dialog's state to the caller: the boxes and the pullback through the option setters,
// and the mapping as a full replacement of the table.
void TXPPADSTranslateDialog::Store(std::vector<TV7_Layer>& table, TPADSImporterOption& option) {
    using O = TPADSImporterOption;
    auto box = [&](O::TOptionIndex i, void (O::*set)(bool)) {
        // An option with no box in this form is not touched, so the library form leaves the design
        // rule and keep-out settings as the caller had them.
        if (Boxes[i]) (option.*set)(Boxes[i]->Checked());
    };
    box(O::oAddMissingVia, &O::SetAddMissingVia);
    box(O::oPadMidValuesToLargest, &O::SetPadMidValuesToLargest);
    box(O::oChangeLayerNames, &O::SetChangeLayerNames);
    box(O::oImportClearanceRules, &O::SetImportClearanceRules);
    box(O::oImportRoutingRules, &O::SetImportRoutingRules);
    box(O::oImportHighSpeedRules, &O::SetImportHighSpeedRules);
    box(O::oGenerateTeardrops, &O::SetGenerateTeardrops);
    box(O::oGenerateRulesForThermals, &O::SetGenerateRulesForThermals);
    box(O::oImportPlacementKeepOuts, &O::SetImportPlacementKeepOuts);
    box(O::oImportCopperAndTraceKeepOuts, &O::SetImportCopperAndTraceKeepOuts);
    box(O::oImportCopperPourAndPlaneKeepOuts, &O::SetImportCopperPourAndPlaneKeepOuts);
    box(O::oRebuildAllPlanes, &O::SetRebuildAllPlanes);
    if (Edit_PullBack) {
        int32_t distance = 0;
        ReadCoordinateText(Edit_PullBack->Text(), true, distance);
        option.SetPlanePullbackDistance(distance);
    }
    // The table takes the size of working_, one more than the file's layer count, whatever size it
    // had before.
    table.assign(working_.begin(), working_.end());
    table[0] = TV7_Layer{};
}

namespace {

// Shared run of either dialog class. The dialog works on its own options_ and working_, so
// returning before Store on Cancel leaves the caller's option and table unchanged. The form has no
// owner; the unique_ptr frees it on every path.
template <class Dialog>
bool RunDialog(TPADSImporterOption& option, std::vector<TV7_Layer>& table, const TPadsFileStructure& file) {
    std::unique_ptr<Dialog> dialog(CreateForm<Dialog>(nullptr, option, table, &file));
    dialog->Prepare();
    if (dialog->ShowModal() != mrOk) return false;
    dialog->Store(table, option);
    return true;
}

}  // namespace

// Picks the dialog from the content of the file: a decal library gets the library form, anything
// else the design form.
bool RunPadsTranslateDialog(TPADSImporterOption& option, std::vector<TV7_Layer>& table,
                            const TPadsFileStructure& file) {
    if (file.IsDecalLibrary()) return RunDialog<TPADSLibraryTranslateDialog>(option, table, file);
    return RunDialog<TXPPADSTranslateDialog>(option, table, file);
}

bool RunPadsLibraryTranslateDialog(TPADSImporterOption& option, std::vector<TV7_Layer>& table,
                                   const TPadsFileStructure& file) {
    return RunDialog<TPADSLibraryTranslateDialog>(option, table, file);
}

// Edits the mapping and options held by the file object itself, choosing the form by its Kind.
// Returns false without showing a dialog when no structure is loaded or the kind is neither PCB
// nor PCB library, so false does not always mean the user cancelled.
bool EditPadsFileMapping(TPADSFile& file) {
    if (!file.Structure) return false;
    if (file.Kind == cPadsFilePcbLib) return RunPadsLibraryTranslateDialog(*file.Options, file.LayerTable, *file.Structure);
    if (file.Kind == cPadsFilePcb) return RunDialog<TXPPADSTranslateDialog>(*file.Options, file.LayerTable, *file.Structure);
    return false;
}
