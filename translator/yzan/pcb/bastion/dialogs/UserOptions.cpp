/*
 * Lets the user pair the layers of a Y-ZAN file with host layers and choose what the report shows.
 * The caller sets the file name, passes the layers to LoadLayers, runs Execute and, when it
 * answers true, fetches the pairs with StoreLayerMapping. Grid row n and RowLayers[n] describe the
 * same layer, so code that changes one changes the other. Proposals come from a default table kept
 * in an ini file and read again at every fill; a separate configuration file can save and restore
 * a whole set of choices. Layers are stored as names, and HostLayerOfName turns the text back into
 * a layer.
 */
#include "UserOptions.h"

#include <algorithm>

#include "IniFiles.h"
#include "LayerGridList.h"
#include "WizardControls.h"
#include "RT_ClientAPI.h"
#include "RT_CommandLauncher.h"
#include "RT_PCB.h"
#include "RT_Runtime.h"
#include "Rt_Param.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "WinXPButtons.h"
#include "XPCombo.h"
#include "XPGroups.h"
#include "XPStringGrid.h"
#include "YZANImptPreference.h"

namespace {

constexpr const char* cLayerSection = "Layer";
constexpr const char* cReportSection = "Report";
// Serves as cell text, as the value in configuration files and as the default for a missing value.
// UnmappedCount compares cells with it exactly, so a cell must carry this very spelling.
constexpr const char* cNotImported = "Not Imported";
constexpr int cNameColumn = 0;
// Column 1 between the two holds only the "=>" sign.
constexpr int cLayerColumn = 2;

// The entry of a name in a layer table (case ignored), or -1.
int FindName(const TLayerStringList& table, const AnsiString& name) {
    // If a name occurs twice, the first entry wins.
    for (int i = 0; i < table.Count(); ++i)
        if (SameText(table.Strings(i), name)) return i;
    return -1;
}

// A file that cannot be read or written is the user's to hear of; the
// dialog stays as it was.
void Guarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        ShowErrorMessage(e.what(), "Error");
    }
}

// A text of 300 characters keeps its first 255. In the message of OKClick the layer name comes
// near the end, so a very long name is what gets cut.
AnsiString Cut255(const AnsiString& text) { return text.size() > 255 ? text.substr(0, 255) : text; }

}  // namespace

// The spelling used in the default table. DisplayLayerName words a missing layer differently, and
// HostLayerOfName accepts both wordings.
AnsiString HostLayerName(TV7_Layer layer) { return layer == NoLayer ? AnsiString("Any Layer") : LayerToString(layer); }

TV7_Layer HostLayerOfName(const AnsiString& name) {
    if (SameText(name, "Any Layer") || SameText(name, cNotImported)) return NoLayer;
    // Only the layers the drop-down list offers: a name of any other layer
    // (a hand-edited file, "Mid Layer 99") is no layer.
    bool listed = false;
    for (TV7_Layer layer : MappableLayers()) listed = listed || SameText(LayerToString(layer), name);
    if (!listed) return NoLayer;
    // A listed name that StringToLayer still rejects counts as unmapped instead of stopping the
    // fill or load that asked.
    try {
        return StringToLayer(name);
    } catch (const std::exception&) {
        return NoLayer;
    }
}

const std::vector<TV7_Layer>& MappableLayers() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The layers keep the order AllLayers gives them, and that becomes the order of the
    // drop-down list.
    static const std::vector<TV7_Layer> layers = [] {
        std::vector<TV7_Layer> list;
        TLayerList all;
        AllLayers(all);
        for (int i = 0; i < all.Count(); ++i)
            if (static_cast<uint8_t>(GetLayerKind(all.Get(i))) <= 15) list.push_back(all.Get(i));
        return list;
    }();
    return layers;
}

AnsiString DisplayLayerName(TV7_Layer layer) { return layer == NoLayer ? AnsiString(cNotImported) : LayerToString(layer); }

TTranslateDialogFactory YZANTranslateDialogFactory() {
    // Each call makes a new dialog. It has no owner component, so the unique_ptr alone decides
    // when it is freed.
    return [] { return std::unique_ptr<TTranslateDialogLink>(CreateForm<TYZANTranslateDialog>(nullptr)); };
}

// ---------------------------------------------------------------------------
// The form

TYZANTranslateDialog::TYZANTranslateDialog(TComponent* owner) : TServerDialog(owner) {
    // The controls are created with the dialog as their owner, which frees them with itself; the
    // pointers held in the members must not be deleted.
    SetName("YZANTranslateDialog");
    SetCaption("Y-ZAN Importer");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(300);
    SetClientHeight(548);

    Label_FileNameCaption = wizardui::FittedLabel(this, this, "Label_FileNameCaption", "Y-ZAN file name :", 8, 8);
    Label_FileName = wizardui::FittedLabel(this, this, "Label_FileName", "*.pcb", 116, 8, 176);
    // Without this, an ampersand in a file name would be taken as a shortcut mark: "R&D.pcb" would
    // lose its "&" and show an underlined D.
    Label_FileName->SetShowAccelChar(false);
    Label_Instructions = wizardui::FittedLabel(
        this, this, "Label_Instructions",
        "Use the Layer Mapping options to associate Y-ZAN layers to Quorin Designer layers.  "
        "Layers Set to Not Imported must be assigned valid layers otherwsie the importer will "
        "throw an error. Other options are provided to control the level of reporting details.",
        8, 30, 284);
    Label_Instructions->SetWordWrap(true);
    Label_Instructions->SetHeight(84);

    Label_LayerMapping = wizardui::FittedLabel(this, this, "Label_LayerMapping", "&Layer Mapping", 8, 118);
    StringGridAssociations = new TXPStringGrid(this);
    StringGridAssociations->SetName("StringGridAssociations");
    StringGridAssociations->SetParent(this);
    StringGridAssociations->SetBounds(8, 136, 284, 196);
    StringGridAssociations->SetColCount(3);
    StringGridAssociations->SetDefaultRowHeight(18);
    StringGridAssociations->SetRowSelect(true);
    StringGridAssociations->OnKeyDown = [this](void*, WORD& key, TShiftState shift) { GridKey(key, shift); };
    ComboBoxTolvarLayers = new TGridLayerList(this);
    ComboBoxTolvarLayers->SetName("ComboBoxTolvarLayers");
    ComboBoxTolvarLayers->Attach(StringGridAssociations, cLayerColumn, Label_LayerMapping);
    // Tells the list which entry to mark for a row: an unmapped row starts at the first entry, any
    // other at the entry with the cell's text.
    ComboBoxTolvarLayers->ItemOfRow = [this](int row) {
        const AnsiString cell = StringGridAssociations->Cell(cLayerColumn, row);
        return cell == cNotImported ? 0 : ComboBoxTolvarLayers->Items()->IndexOf(cell);
    };
    ComboBoxTolvarLayers->OnPick = [this](int row, const AnsiString& item) { ChooseRowLayer(row, item); };

    Label_StatusCaption = wizardui::FittedLabel(this, this, "Label_StatusCaption", "Status: ", 8, 340);
    Label_Status = wizardui::FittedLabel(this, this, "Label_Status", "Current Status of Layer Mapping", 56, 340, 236);

    Button_ResetToDefaults =
        wizardui::DialogButton(this, this, "Button_ResetToDefaults", "&Reset To Defaults", 8, 362, 139);
    // The four file buttons go through Guarded, because reading or writing their files can throw
    // and the exception must not leave the click handler.
    Button_ResetToDefaults->OnClick = [this](void*) { Guarded([this] { ResetToDefaults(); }); };
    Button_SaveAsDefaults =
        wizardui::DialogButton(this, this, "Button_SaveAsDefaults", "Save &As Defaults", 153, 362, 139);
    Button_SaveAsDefaults->OnClick = [this](void*) { Guarded([this] { SaveAsDefaults(); }); };
    Button_LoadConfiguration =
        wizardui::DialogButton(this, this, "Button_LoadConfiguration", "&Load Configuration", 8, 392, 139);
    Button_LoadConfiguration->OnClick = [this](void*) { Guarded([this] { LoadConfiguration(); }); };
    Button_SaveConfiguration =
        wizardui::DialogButton(this, this, "Button_SaveConfiguration", "&Save Configuration", 153, 392, 139);
    Button_SaveConfiguration->OnClick = [this](void*) { Guarded([this] { SaveConfiguration(); }); };

    GroupBox_Report = new TXPGroupBox(this);
    GroupBox_Report->SetName("GroupBox_Report");
    GroupBox_Report->SetParent(this);
    GroupBox_Report->SetCaption("Report Settings");
    GroupBox_Report->SetBounds(8, 426, 284, 82);
    CheckBox_ViewErrors =
        wizardui::CheckBox(this, GroupBox_Report, "CheckBox_ViewErrors", "View &Errors", 12, 18, 120, true);
    CheckBox_ViewWarnings =
        wizardui::CheckBox(this, GroupBox_Report, "CheckBox_ViewWarnings", "View &Warnings", 12, 38, 120, true);
    CheckBox_ViewEvents =
        wizardui::CheckBox(this, GroupBox_Report, "CheckBox_ViewEvents", "View E&vents", 12, 58, 120, false);
    // One handler serves the three boxes, since the detail level depends on them together. Two
    // boxes start checked, so the level can start enabled without a call to ViewClicked.
    for (TXPCheckBox* box : {CheckBox_ViewErrors, CheckBox_ViewWarnings, CheckBox_ViewEvents})
        box->OnClick = [this](void*) { ViewClicked(); };
    Label_DetailLevel = wizardui::FittedLabel(this, GroupBox_Report, "Label_DetailLevel", "&Detail Level", 150, 18);
    ComboBox_DetailLevel = new TXPComboBox(this);
    ComboBox_DetailLevel->SetName("ComboBox_DetailLevel");
    ComboBox_DetailLevel->SetParent(GroupBox_Report);
    ComboBox_DetailLevel->SetStyle(xcsDropDownList);
    ComboBox_DetailLevel->SetBounds(150, 36, 122, 20);
    for (const char* level : {"Brief", "Normal", "Full", "Detailed"}) ComboBox_DetailLevel->Items()->Add(level);
    // Entry 1 is "Normal", the same level that Activate selects.
    ComboBox_DetailLevel->SetItemIndex(1);
    // The label cannot take the focus itself, so its Alt+D shortcut is passed on to the combo box.
    Label_DetailLevel->SetFocusControl(ComboBox_DetailLevel);

    Button_OK = wizardui::DialogButton(this, this, "Button_OK", "OK", 56, 516, 75);
    Button_OK->SetDefault(true);
    Button_OK->OnClick = [this](void*) { OKClick(); };
    Button_Cancel = wizardui::DialogButton(this, this, "Button_Cancel", "Cancel", 137, 516, 75);
    Button_Cancel->SetCancel(true);
    Button_Cancel->OnClick = [this](void*) { CancelClick(); };
    Button_Help = wizardui::DialogButton(this, this, "Button_Help", "Help", 218, 516, 75);
    Button_Help->OnClick = [this](void*) { CancelClick(); };
}

TYZANTranslateDialog::~TYZANTranslateDialog() = default;

void TYZANTranslateDialog::Activate() {
    TServerDialog::Activate();
    ComboBox_DetailLevel->SetItemIndex(1);
    // SetFocus raises an exception on a control that cannot take the focus, for example one not
    // yet visible.
    if (Button_OK->CanFocus()) Button_OK->SetFocus();
}

// ---------------------------------------------------------------------------
// What the root file object asks

void TYZANTranslateDialog::SetFileName(const AnsiString& fileName) { Label_FileName->SetCaption(ExtractFileName(fileName)); }

// Must run before Execute: without it there are no rows to show, and StoreLayerMapping has nothing
// to write.
void TYZANTranslateDialog::LoadLayers(const std::vector<TLibraryLayer>& list) { FillRows(&list); }

// OKClick sets mrOk only once every row has a layer, so true also means that the mapping is
// complete.
bool TYZANTranslateDialog::Execute() { return ShowModal() == mrOk; }

void TYZANTranslateDialog::StoreLayerMapping(std::vector<TLibraryLayer>& list) {
    // Rows are matched by name, not by position, because FillRows leaves out entries and row
    // numbers differ from list indexes. Entries without a row keep the layer they had.
    for (int row = 0; row < RowCount(); ++row) {
        const AnsiString name = StringGridAssociations->Cell(cNameColumn, row);
        auto it = std::find_if(list.begin(), list.end(), [&](const TLibraryLayer& e) { return SameText(e.Name, name); });
        if (it != list.end()) it->Layer = RowLayers[static_cast<size_t>(row)];
    }
}

bool TYZANTranslateDialog::ViewErrors() { return CheckBox_ViewErrors->Checked(); }
bool TYZANTranslateDialog::ViewWarnings() { return CheckBox_ViewWarnings->Checked(); }
bool TYZANTranslateDialog::ViewEvents() { return CheckBox_ViewEvents->Checked(); }

// ---------------------------------------------------------------------------
// Rows and the default table

// Paths are used whole: a path cut to a length would name another file.
AnsiString TYZANTranslateDialog::DefaultTableFileName() {
    return IncludeTrailingPathDelimiter(GetApplicationDataFolder()) + "Bastion.ini";
}

void TYZANTranslateDialog::LoadDefaultTable() {
    // The table is built aside and moved into DefaultTable at the end on every path, so FillRows
    // can use it without a null test.
    auto table = std::make_unique<TLayerStringList>();
    const AnsiString path = DefaultTableFileName();
    bool read = false;
    if (FileExists(path)) {
        try {
            TIniFile ini(path);
            TStringList names;
            ini.ReadSection(cLayerSection, names);
            // An entry whose layer is unknown to the host stays in the table as unmapped. A file
            // that can be read but has no entries still counts as read and gives an empty table.
            for (int i = 0; i < names.Count(); ++i)
                table->AddLayer(names.Strings(i),
                                HostLayerOfName(ini.ReadString(cLayerSection, names.Strings(i), cNotImported)));
            read = true;
        } catch (const std::exception&) {
            // Drops the entries read before the failure. Otherwise they would stand ahead of the
            // built-in ones, and FindName would return them first.
            table->Clear();
        }
    }
    if (!read) {
        // First use, or a file that cannot be read: the built-in table,
        // written out at once (a folder that takes no file keeps it in
        // memory only).
        ForEachDefaultLayer([&](const AnsiString& name, TV7_Layer layer) { table->AddLayer(name, layer); });
        // Unmapped entries are written as "Any Layer", which HostLayerOfName reads back as no
        // layer.
        try {
            TIniFile ini(path);
            for (int i = 0; i < table->Count(); ++i)
                ini.WriteString(cLayerSection, table->Strings(i), HostLayerName(table->GetLayer(i)));
        } catch (const std::exception&) {
        }
    }
    DefaultTable = std::move(table);
}

void TYZANTranslateDialog::FillRows(const std::vector<TLibraryLayer>* list) {
    // Reading the table anew lets a reset pick up what SaveAsDefaults has written since the last
    // fill.
    LoadDefaultTable();
    // The copy lets a later call with null rebuild the rows from the same layers; that is how
    // ResetToDefaults works.
    if (list) FileLayers = *list;
    // An open list belongs to a row that is about to be removed, so it is closed first.
    HideLayerList();
    TXPStringGrid* grid = StringGridAssociations;
    grid->Clear();
    grid->SetColWidth(0, 103);
    grid->SetColWidth(1, 20);
    grid->SetColWidth(2, 125);
    RowLayers.clear();
    // The first entry is no layer; entries without a name are unused.
    for (size_t i = 1; i < FileLayers.size(); ++i) {
        // With the entries "", "TOP", "" and "GND", row 0 becomes TOP and row 1 GND, although
        // their list indexes are 1 and 3.
        const AnsiString& name = FileLayers[i].Name;
        if (name.empty()) continue;
        const int known = FindName(*DefaultTable, name);
        TV7_Layer layer = NoLayer;
        // A name the table does not know stays unmapped and holds up OK until the user picks a
        // layer. Test mode gives it one fixed layer instead.
        if (known >= 0)
            layer = DefaultTable->GetLayer(known);
        else if (IsTestModeOn())
            layer = LegacyLayerToLayer(57);
        // Row and layer are added together; skipping one of them would shift all later rows
        // against RowLayers.
        grid->AddRow({name, "=>", DisplayLayerName(layer)});
        RowLayers.push_back(layer);
    }
    FillLayerList();
    UpdateStatus();
}

void TYZANTranslateDialog::FillLayerList() {
    TXPListBoxStrings* items = ComboBoxTolvarLayers->Items();
    // The object slot carries the layer's number cast to a pointer, so it must never be
    // dereferenced or freed.
    items->Clear();
    for (TV7_Layer layer : MappableLayers())
        items->AddObject(DisplayLayerName(layer), reinterpret_cast<void*>(static_cast<uintptr_t>(layer.Value)));
}

TV7_Layer TYZANTranslateDialog::RowLayer(int row) const {
    return row >= 0 && row < RowCount() ? RowLayers[static_cast<size_t>(row)] : NoLayer;
}

int TYZANTranslateDialog::UnmappedCount() const {
    int n = 0;
    // Counts what the grid shows, so a cell has to be updated before UpdateStatus is called.
    for (int row = 0; row < RowCount(); ++row)
        if (StringGridAssociations->Cell(cLayerColumn, row) == cNotImported) ++n;
    return n;
}

void TYZANTranslateDialog::UpdateStatus() {
    const int n = UnmappedCount();
    // Two unmapped rows give "2 layers not mapped."; a grid without rows counts as fully mapped.
    Label_Status->SetCaption(n == 0 ? AnsiString("All layers mapped.") : IntToStr(n) + " layers not mapped.");
}

// ---------------------------------------------------------------------------
// Editing a row

void TYZANTranslateDialog::HideLayerList() {
    if (ComboBoxTolvarLayers) ComboBoxTolvarLayers->HideList();
}

void TYZANTranslateDialog::ChooseRowLayer(int row, const AnsiString& itemText) {
    if (row < 0 || row >= RowCount()) return;
    // Text and layer change together, as StoreLayerMapping reads the layer while the status counts
    // the text.
    StringGridAssociations->SetCell(cLayerColumn, row, itemText);
    RowLayers[static_cast<size_t>(row)] = HostLayerOfName(itemText);
    UpdateStatus();
}

void TYZANTranslateDialog::GridKey(WORD& key, TShiftState shift) { ComboBoxTolvarLayers->HandleGridKey(key, shift); }

void TYZANTranslateDialog::ViewClicked() {
    // The detail level matters only while something is to be viewed, so it is greyed out when all
    // three boxes are clear.
    const bool any = CheckBox_ViewErrors->Checked() || CheckBox_ViewWarnings->Checked() || CheckBox_ViewEvents->Checked();
    Label_DetailLevel->SetEnabled(any);
    ComboBox_DetailLevel->SetEnabled(any);
}

// ---------------------------------------------------------------------------
// Buttons

void TYZANTranslateDialog::OKClick() {
    // Stops at the first unmapped row, names it and selects it, and the dialog stays open. If rows
    // 1 and 3 are unmapped, the first click reports row 1, and row 3 comes up only after row 1 is
    // mapped.
    for (int row = 0; row < RowCount(); ++row) {
        if (RowLayers[static_cast<size_t>(row)] != NoLayer) continue;
        ShowErrorMessage(Cut255("All used Y-ZAN layers must be mapped to a Quorin Designer layer.\r" +
                                StringGridAssociations->Cell(cNameColumn, row) + " - is not mapped."),
                         "Error");
        StringGridAssociations->SetRow(row);
        return;
    }
    SetModalResult(mrOk);
}

void TYZANTranslateDialog::CancelClick() {
    // When DismissList answers true, this click has only closed the layer list; the dialog itself
    // needs another cancel.
    if (ComboBoxTolvarLayers->DismissList()) return;
    SetModalResult(mrCancel);
}

// Replaces the user's picks with the default table's layers; the report settings stay as they are.
void TYZANTranslateDialog::ResetToDefaults() { FillRows(nullptr); }

void TYZANTranslateDialog::SaveAsDefaults() {
    TIniFile ini(DefaultTableFileName());
    // Writes key by key, so defaults for layers that this file lacks are kept. An unmapped row is
    // skipped and leaves any earlier default for its layer in place.
    for (int row = 0; row < RowCount(); ++row) {
        const TV7_Layer layer = RowLayers[static_cast<size_t>(row)];
        if (layer == NoLayer) continue;
        ini.WriteString(cLayerSection, StringGridAssociations->Cell(cNameColumn, row), HostLayerName(layer));
    }
}

AnsiString TYZANTranslateDialog::AskForConfigurationFile(bool save) {
    // The label holds the name without its folder, so for board.pcb the dialog proposes board.cfg
    // with no path.
    AnsiString proposed = Host_ForceFileNameExtension(Label_FileName->Caption(), "cfg");
    if (proposed.empty()) proposed = ChangeFileExt(Label_FileName->Caption(), ".cfg");
    AnsiString answer;
    try {
        answer = RunProcessWithBuffer("Client:RunCommonDialog",
                                      AnsiString("Dialog=FileOpenSave|Mode=") + (save ? "1" : "0") +
                                          "|Prompt=YDIF Configuaration File|DocumentType=All|"
                                          "FileType1=YDIF CFG File (*.cfg)|FileType2=All Files (*.*)|Path=" +
                                          proposed,
                                      4096);
    } catch (const std::exception&) {
        return AnsiString();  // no host dialog: as if cancelled
    }
    AnsiString result, path;
    // Any answer other than a confirmed one gives an empty path, and the callers then do nothing.
    if (!GetParameterFromString(answer.c_str(), "Result", result) || result != "True") return AnsiString();
    GetParameterFromString(answer.c_str(), "Path", path);
    return path;
}

void TYZANTranslateDialog::LoadConfiguration() {
    const AnsiString path = AskForConfigurationFile(false);
    if (!path.empty()) LoadConfigurationFile(path);
}

void TYZANTranslateDialog::SaveConfiguration() {
    const AnsiString path = AskForConfigurationFile(true);
    if (!path.empty()) SaveConfigurationFile(path);
}

void TYZANTranslateDialog::SaveConfigurationFile(const AnsiString& path) {
    TIniFile ini(path);
    // Unlike the default table, this file also records unmapped rows, so loading it can set a
    // mapped row back to "Not Imported".
    for (int row = 0; row < RowCount(); ++row)
        ini.WriteString(cLayerSection, StringGridAssociations->Cell(cNameColumn, row),
                        DisplayLayerName(RowLayers[static_cast<size_t>(row)]));
    ini.WriteString(cReportSection, "ReportViewErrors", CheckBox_ViewErrors->Checked() ? "True" : "False");
    ini.WriteString(cReportSection, "ReportViewWarnings", CheckBox_ViewWarnings->Checked() ? "True" : "False");
    ini.WriteString(cReportSection, "ReportViewEvents", CheckBox_ViewEvents->Checked() ? "True" : "False");
    // Stored as text, not as an index; loading looks the text up in the list again.
    ini.WriteString(cReportSection, "ReportDetailLevel", ComboBox_DetailLevel->Text());
}

void TYZANTranslateDialog::LoadConfigurationFile(const AnsiString& path) {
    HideLayerList();
    TIniFile ini(path);
    TStringList names;
    ini.ReadSection(cLayerSection, names);
    // Goes by the names in the file, so a row the file does not mention keeps its present layer. A
    // name matches in any case, and only the first row that bears it is changed.
    for (int i = 0; i < names.Count(); ++i) {
        const AnsiString& name = names.Strings(i);
        const TV7_Layer layer = HostLayerOfName(ini.ReadString(cLayerSection, name, cNotImported));
        // A layer this file does not have is passed over.
        for (int row = 0; row < RowCount(); ++row) {
            if (!SameText(StringGridAssociations->Cell(cNameColumn, row), name)) continue;
            RowLayers[static_cast<size_t>(row)] = layer;
            StringGridAssociations->SetCell(cLayerColumn, row, DisplayLayerName(layer));
            break;
        }
    }
    TStringList keys;
    ini.ReadSection(cReportSection, keys);
    // Only settings present in the file are applied; a missing one leaves its control alone. A box
    // is checked by exactly "True", so "true" or "1" clears it.
    for (int i = 0; i < keys.Count(); ++i) {
        const AnsiString& key = keys.Strings(i);
        if (SameText(key, "ReportViewErrors"))
            CheckBox_ViewErrors->SetChecked(ini.ReadString(cReportSection, key, "False") == "True");
        else if (SameText(key, "ReportViewWarnings"))
            CheckBox_ViewWarnings->SetChecked(ini.ReadString(cReportSection, key, "False") == "True");
        else if (SameText(key, "ReportViewEvents"))
            CheckBox_ViewEvents->SetChecked(ini.ReadString(cReportSection, key, "False") == "True");
        else if (SameText(key, "ReportDetailLevel")) {
            const int index = ComboBox_DetailLevel->Items()->IndexOf(ini.ReadString(cReportSection, key, "Normal"));
            // A level the list does not have gives a negative index and leaves the current choice.
            if (index >= 0) ComboBox_DetailLevel->SetItemIndex(index);
        }
    }
    // Runs after all the boxes are set, so the detail level is enabled or greyed out by their
    // final state.
    ViewClicked();
    UpdateStatus();
}
