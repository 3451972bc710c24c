/*
 * Builds the dialog that maps a file's layer names to host layers, and keeps such mappings in ini
 * files. SetLayerList hands the names to FillGrid, which gives the rows their first layers from
 * the default map. RowLayers holds the layer number of each grid row under the same index, and the
 * third grid column shows its text, so the two have to change together. ApplyMapping and
 * ApplyReportSettings copy the choices out and leave the dialog as it is. SetFileName should come
 * before the configuration commands, which derive their suggested path from it.
 */
#include "TranslateDialog.h"

#include <cstring>
#include <memory>

#include "BarbicanClient.h"
#include "BarbicanPcbApi.h"
#include "Classes.h"
#include "IniFiles.h"
#include "ReportManager.h"
#include "WinFiles.h"
#include "XPStringGrid.h"
#include "XPTabs.h"
#include "dialogs/WinXPButtons.h"

namespace barbican {

namespace {

// This text is shown in the grid, counted by UpdateStatus and written to the configuration files.
// If it is changed, LayerOfText no longer recognises files that hold the old wording and passes
// them on to StringToLayer.
constexpr const char* cNotImported = "Not Imported";
constexpr int cLayerColumn = 2;
constexpr int cMaxRows = 124;

// Layer 0, "Any Layer" and a layer without a name all come out as "Not Imported", so UpdateStatus
// counts such rows as not mapped.
std::string ShownLayerName(TLayer layer) {
    const std::string name = LayerToString(layer);
    return layer == 0 || name == "Any Layer" || name.empty() ? cNotImported : name;
}

// The way back from ShownLayerName: "Not Imported" gives 0, and other text is looked up by the
// host's layer names.
TLayer LayerOfText(const std::string& text) { return SameText(text, cNotImported) ? 0 : StringToLayer(text); }

// The owner frees the label and the parent displays it, so callers may keep a bare pointer.
// MakeButton and MakeCheck follow the same pattern.
TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const char* name, const std::string& caption, int x, int y,
                  int w, int h) {
    auto* label = new TLabel(owner);
    label->SetName(name);
    label->SetParent(parent);
    label->SetBounds(x, y, w, h);
    label->SetCaption(caption);
    return label;
}

TButton* MakeButton(TComponent* owner, TWinControl* parent, const char* name, const std::string& caption, int x,
                    int y, int w) {
    auto* button = new TButton(owner);
    button->SetName(name);
    button->SetParent(parent);
    button->SetBounds(x, y, w, 25);
    button->SetCaption(caption);
    return button;
}

TXPCheckBox* MakeCheck(TComponent* owner, TWinControl* parent, const char* name, const std::string& caption, int x,
                       int y, bool on) {
    auto* box = new TXPCheckBox(owner);
    box->SetName(name);
    box->SetParent(parent);
    box->SetBounds(x, y, 120, 17);
    box->SetCaption(caption);
    box->SetChecked(on);
    return box;
}

}  // namespace

// ---------------------------------------------------------------------------

TEditLayer::TEditLayer(TComponent* owner) : TXPComboBox(owner) {}

// Goes by the item's text rather than its index, so the answer agrees with LayerOfText. With
// nothing selected it is 0, the same as "Not Imported".
TLayer TEditLayer::State() const {
    const int i = ItemIndex();
    return i < 0 ? 0 : LayerOfText(Items()->Strings(i));
}

// Relies on the item order FillGrid sets up, where item 5 is layer 5. A layer above 74 has no
// item, so the selection is cleared.
void TEditLayer::SetState(TLayer layer) { SetItemIndex(layer <= 74 ? layer : -1); }

// A separator is added only when the folder lacks one. Without a client or a reported folder the
// result is the bare name "Barbican.ini", which is relative to the current directory.
std::string IniFilePath() {
    std::string folder;
    if (auto legacy = GetLegacyClient())
        if (const char* f = legacy->Legacy_GetSettingsFolder()) folder = f;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += "/";
    return folder + "Barbican.ini";
}

// Builds the list in memory first and then writes it out name by name, so the list returned is the
// same whether or not the file could be written. Layers are stored as host layer names, which
// LoadLayerMap turns back into numbers.
TLayerNameList DefaultLayerMap() {
    TLayerNameList list = {{"Top", 1}};
    // The loops number their layers by offset: "Mid 1" is layer 2 and "Mid 16" layer 17, then
    // "INT1" is 18 and "INT14" is 31, and "Plane1" to "Plane4" are 41 to 44.
    for (int i = 1; i <= 16; ++i) list.push_back({"Mid " + std::to_string(i), static_cast<TLayer>(1 + i)});
    for (auto e : TLayerNameList{{"Bottom", 32},   {"Board", 56},    {"Top Mask", 37}, {"Bot Mask", 38},
                                 {"Top Silk", 33}, {"Bot Silk", 34}, {"Top Paste", 35}, {"Bot Paste", 36},
                                 {"Top Assy", 57}, {"Bot Assy", 58}, {"Title", 59},    {"MECH4", 60}})
        list.push_back(e);
    for (int i = 1; i <= 14; ++i) list.push_back({"INT" + std::to_string(i), static_cast<TLayer>(17 + i)});
    list.push_back({"Ground", 39});
    list.push_back({"Power", 40});
    for (int i = 1; i <= 4; ++i) list.push_back({"Plane" + std::to_string(i), static_cast<TLayer>(40 + i)});
    for (auto e : TLayerNameList{{"Label", 60}, {"ManualDim", 61}, {"AutoDim", 62}}) list.push_back(e);
    // The four Fab names share layer 64, while "Drill1" to "Drill4" count up from 65 to 68.
    for (int i = 1; i <= 4; ++i) list.push_back({"Fab" + std::to_string(i), 64});
    for (int i = 1; i <= 4; ++i) list.push_back({"Drill" + std::to_string(i), static_cast<TLayer>(64 + i)});
    try {
        TIniFile ini(IniFilePath());
        for (const auto& [name, layer] : list) ini.WriteString("Layer", name, LayerToString(layer));
    } catch (const std::exception&) {
        // Without a writable settings folder the built-in map still serves.
    }
    return list;
}

// A missing file is created through DefaultLayerMap. Once the file exists it alone decides: the
// built-in names are not merged in, so a name deleted from its "Layer" section has no default any
// more.
TLayerNameList LoadLayerMap() {
    const std::string path = IniFilePath();
    if (!FileExists(path)) return DefaultLayerMap();
    TLayerNameList list;
    TIniFile ini(path);
    TStringList keys;
    ini.ReadSection("Layer", keys);
    for (int i = 0; i < keys.Count(); ++i)
        list.push_back({keys.Strings(i), LayerOfText(ini.ReadString("Layer", keys.Strings(i), cNotImported))});
    return list;
}

// Text that matches none of the four names, "Normal" among them, gives level 2. The comparison is
// exact, including case.
uint8_t DetailLevelOf(const std::string& text) {
    if (text == "None") return 0;
    if (text == "Brief") return 1;
    if (text == "Full") return 3;
    if (text == "Detailed") return 4;
    return 2;
}

// ---------------------------------------------------------------------------

TTranslateDialog::TTranslateDialog(TComponent* owner) : TClientDialog(owner) {
    SetName("TranslateDialog");
    SetCaption("Orvel Importer");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    Font()->SetName("MS Sans Serif");
    Font()->SetHeight(-11);
    SetClientWidth(583);
    SetClientHeight(437);
    SetState_HelpFileName("HELP\\YZANTR.HLP");

    PageControlOptions = new TXPPageControl(this);
    PageControlOptions->SetName("PageControlOptions");
    PageControlOptions->SetParent(this);
    PageControlOptions->SetBounds(6, 6, 571, 390);
    TabSheetOptions = new TXPTabSheet(this);
    TabSheetOptions->SetName("TabSheetOptions");
    TabSheetOptions->SetPageControl(PageControlOptions);
    TabSheetOptions->SetCaption("Options");
    PageControlOptions->SetActivePage(TabSheetOptions);
    TWinControl* page = TabSheetOptions;

    LabelOrCADFileName = MakeLabel(this, page, "LabelOrCADFileName", "ORVEL file name :", 8, 10, 90, 13);
    Label1FileName = MakeLabel(this, page, "Label1FileName", "*.pcb", 124, 10, 430, 13);
    Label1FileName->SetShowAccelChar(false);
    RichEdit1 = MakeLabel(this, page, "RichEdit1",
                          "Use the Layer Mapping options to associate Orvel layers to Tolvar layers.  Layers Set to "
                          "Not Imported will not be imported into Tolvar . Other options are provided to control the "
                          "level of reporting details.",
                          8, 30, 548, 44);
    RichEdit1->SetWordWrap(true);
    RichEdit1->SetAutoSize(false);
    RichEdit1->SetShowAccelChar(false);

    Label1 = MakeLabel(this, page, "Label1", "Layer &Mapping", 8, 84, 80, 13);
    // The grid has no heading row as far as this class is concerned: grid row 0 belongs to
    // RowLayers[0].
    StringGridAssociations = new TXPStringGrid(this);
    StringGridAssociations->SetName("StringGridAssociations");
    StringGridAssociations->SetParent(page);
    StringGridAssociations->SetBounds(8, 102, 270, 250);
    StringGridAssociations->SetColCount(3);
    StringGridAssociations->SetDefaultRowHeight(18);
    Label1->SetFocusControl(StringGridAssociations);

    // One box serves the whole grid. It stays hidden until ShowLayerBox moves it over a row's
    // layer cell.
    ComboBoxTolvarLayers = new TEditLayer(this);
    ComboBoxTolvarLayers->SetName("ComboBoxTolvarLayers");
    ComboBoxTolvarLayers->SetParent(page);
    ComboBoxTolvarLayers->SetStyle(xcsDropDownList);
    ComboBoxTolvarLayers->SetBounds(133, 102, 125, 18);
    ComboBoxTolvarLayers->SetVisible(false);

    Label3 = MakeLabel(this, page, "Label3", "Report Settings", 300, 84, 120, 13);
    CheckBoxViewErrors = MakeCheck(this, page, "CheckBoxViewErrors", "View &Errors", 300, 106, true);
    CheckBoxViewWarnings = MakeCheck(this, page, "CheckBoxViewWarnings", "View &Warnings", 300, 128, true);
    CheckBoxViewEvents = MakeCheck(this, page, "CheckBoxViewEvents", "View E&vents", 300, 150, false);
    Label5 = MakeLabel(this, page, "Label5", "&Detail Level", 440, 106, 80, 13);
    ComboBoxDetailLevel = new TXPComboBox(this);
    ComboBoxDetailLevel->SetName("ComboBoxDetailLevel");
    ComboBoxDetailLevel->SetParent(page);
    ComboBoxDetailLevel->SetStyle(xcsDropDownList);
    ComboBoxDetailLevel->SetBounds(440, 124, 116, 20);
    // These words are stored in configuration files and read by DetailLevelOf, so a change here
    // needs the same change there. Index 1, "Normal", is also the item Activate selects.
    for (const char* level : {"Brief", "Normal", "Full", "Detailed"}) ComboBoxDetailLevel->Items()->Add(level);
    ComboBoxDetailLevel->SetItemIndex(1);
    Label5->SetFocusControl(ComboBoxDetailLevel);

    Label4 = MakeLabel(this, page, "Label4", "Status: ", 300, 196, 40, 13);
    LabelStatus = MakeLabel(this, page, "LabelStatus", "", 344, 196, 212, 13);
    ButtonResetDefaults = MakeButton(this, page, "ButtonResetDefaults", "&Reset To Defaults", 300, 220, 124);
    ButtonSaveDefaults = MakeButton(this, page, "ButtonSaveDefaults", "Save &As Defaults", 432, 220, 124);
    ButtonLoadConfig = MakeButton(this, page, "ButtonLoadConfig", "&Load Configuration", 300, 252, 124);
    ButtonSaveConfig = MakeButton(this, page, "ButtonSaveConfig", "&Save Configuration", 432, 252, 124);

    ButtonOK = MakeButton(this, this, "ButtonOK", "OK", 340, 404, 75);
    ButtonOK->SetDefault(true);
    ButtonCancel = MakeButton(this, this, "ButtonCancel", "Cancel", 421, 404, 75);
    ButtonCancel->SetCancel(true);
    ButtonHelp = MakeButton(this, this, "ButtonHelp", "Help", 502, 404, 75);

    StringGridAssociations->OnCellClick = [this](void*, int col, int row) {
        if (col == cLayerColumn)
            ShowLayerBox(row);
        else
            HideLayerBox();
    };
    // The box is placed by pixel position and does not scroll with the grid, so after scrolling it
    // would lie over the wrong row.
    StringGridAssociations->OnTopLeftChanged = [this](void*) { HideLayerBox(); };
    StringGridAssociations->OnKeyDown = [this](void*, WORD& key, TShiftState shift) {
        // Space, F4 and Alt+Down open the box on the current row. Space only moves the focus
        // there, while the other two also drop the list down.
        if (key == ' ' || key == 115 /* F4 */ || (key == 40 && shift.Contains(ssAlt))) {
            ShowLayerBox(StringGridAssociations->Row());
            if (ComboBoxTolvarLayers->CanFocus()) ComboBoxTolvarLayers->SetFocus();
            if (key != ' ') ComboBoxTolvarLayers->SetDroppedDown(true);
            // Marks the key as used, so that it gets no further handling.
            key = 0;
        } else if (key == 13) {
            SetModalResult(mrOk);
        } else if (key == 27) {
            SetModalResult(mrCancel);
        }
    };
    // The choice goes to the grid's current row, so the box has to be shown for that row.
    ComboBoxTolvarLayers->OnSelect = [this](void*) {
        const int i = ComboBoxTolvarLayers->ItemIndex();
        if (i >= 0) ChooseRowLayer(StringGridAssociations->Row(), ComboBoxTolvarLayers->Items()->Strings(i));
    };
    for (TXPCheckBox* box : {CheckBoxViewErrors, CheckBoxViewWarnings, CheckBoxViewEvents})
        box->OnClick = [this](void*) { ChecksChanged(); };
    ButtonOK->OnClick = [this](void*) { SetModalResult(mrOk); };
    // Cancel puts a shown layer box away and ends the dialog all the same:
    // the user asked for no translation.
    ButtonCancel->OnClick = [this](void*) {
        HideLayerBox();
        SetModalResult(mrCancel);
    };
    ButtonResetDefaults->OnClick = [this](void*) { ResetToDefaults(); };
    ButtonSaveDefaults->OnClick = [this](void*) { SaveAsDefaults(); };
    ButtonLoadConfig->OnClick = [this](void*) { LoadConfiguration(); };
    ButtonSaveConfig->OnClick = [this](void*) { SaveConfiguration(); };
    ComponentsBuilt();
}

TTranslateDialog::~TTranslateDialog() = default;

// Each activation selects "Normal" again. CanFocus is asked first because focusing a hidden or
// disabled control raises an exception.
void TTranslateDialog::Activate() {
    TClientDialog::Activate();
    ComboBoxDetailLevel->SetItemIndex(1);
    if (ButtonOK->CanFocus()) ButtonOK->SetFocus();
}

// The full path is kept for AskConfigFile, while the label shows the file name alone.
void TTranslateDialog::SetFileName(const std::string& path) {
    ShownFileName = path;
    Label1FileName->SetCaption(ClientAPI_ExtractFileNameFromPath(path));
}

void TTranslateDialog::SetLayerList(const TLayerNameList& list) { FillGrid(&list); }

// Rebuilds the rows from FileLayers. With a null list, as ResetToDefaults passes, the known names
// are used again and the choices made in the grid are lost. The ini file is read afresh each time,
// so defaults saved a moment ago take effect.
void TTranslateDialog::FillGrid(const TLayerNameList* list) {
    DefaultMap = LoadLayerMap();
    if (list) FileLayers.insert(FileLayers.end(), list->begin(), list->end());
    StringGridAssociations->Clear();
    StringGridAssociations->SetColCount(3);
    StringGridAssociations->SetColWidth(0, 103);
    StringGridAssociations->SetColWidth(1, 20);
    StringGridAssociations->SetColWidth(2, 125);
    RowLayers.clear();
    // The first entry and unnamed entries get no row, and filling stops at 124 rows. A row number
    // is therefore no index into FileLayers, and ApplyMapping has to match by name.
    for (size_t i = 1; i < FileLayers.size() && RowLayers.size() < cMaxRows; ++i) {
        const std::string& name = FileLayers[i].first;
        if (name.empty()) continue;
        TLayer layer = 0;
        // The first matching name wins; a name without a default stays on layer 0.
        for (const auto& [key, value] : DefaultMap)
            if (SameText(key, name)) {
                layer = value;
                break;
            }
        // Both additions belong together: they keep RowLayers and the grid rows in step.
        RowLayers.push_back(layer);
        StringGridAssociations->AddRow({name, "=>", ShownLayerName(layer)});
    }
    // The items do not depend on the file, so they are added once. "Not Imported" must come first
    // to make item index and layer number agree.
    if (ComboBoxTolvarLayers->Items()->Count() == 0) {
        ComboBoxTolvarLayers->Items()->Add(cNotImported);
        for (int l = 1; l <= 74; ++l) ComboBoxTolvarLayers->Items()->Add(LayerToString(l));
    }
    UpdateStatus();
}

// Counts the text in the grid, not RowLayers, so it has to run after the cells have been set.
void TTranslateDialog::UpdateStatus() {
    int missing = 0;
    for (int row = 0; row < StringGridAssociations->RowCount(); ++row)
        if (StringGridAssociations->Cell(cLayerColumn, row) == cNotImported) ++missing;
    LabelStatus->SetCaption(missing == 0 ? std::string("All layers mapped.")
                                         : std::to_string(missing) + " layers not mapped.");
}

// Rows outside the list are ignored, which covers a grid without a current row. The cell gets the
// name derived from the layer, not the item text itself.
void TTranslateDialog::ChooseRowLayer(int row, const std::string& itemText) {
    if (row < 0 || row >= RowCount()) return;
    const TLayer layer = LayerOfText(itemText);
    RowLayers[row] = layer;
    StringGridAssociations->SetCell(cLayerColumn, row, ShownLayerName(layer));
    UpdateStatus();
}

// Places the box over the row's layer cell and selects the row's present layer in it.
void TTranslateDialog::ShowLayerBox(int row) {
    if (row < 0 || row >= RowCount()) return;
    const int top = StringGridAssociations->TopRow();
    const int h = StringGridAssociations->DefaultRowHeight();
    // With the widths FillGrid sets, the left edge is 103 + 8 + 20 + 2 = 133. Rows are 18 pixels
    // high with one pixel between them, so the third row below the top one starts at 3 * 18 + 102
    // + 3 = 159.
    ComboBoxTolvarLayers->SetBounds(StringGridAssociations->ColWidth(0) + StringGridAssociations->Left() +
                                        StringGridAssociations->ColWidth(1) + 2,
                                    (row - top) * h + StringGridAssociations->Top() + (row - top), 125, h);
    ComboBoxTolvarLayers->SetState(RowLayers[row]);
    ComboBoxTolvarLayers->SetVisible(true);
    ComboBoxTolvarLayers->BringToFront();
}

void TTranslateDialog::HideLayerBox() { ComboBoxTolvarLayers->SetVisible(false); }

// The detail level can be chosen as long as at least one kind of message is ticked.
void TTranslateDialog::ChecksChanged() {
    ComboBoxDetailLevel->SetEnabled(CheckBoxViewErrors->Checked() || CheckBoxViewWarnings->Checked() ||
                                    CheckBoxViewEvents->Checked());
}

// Changes every entry whose name matches a row, duplicates included. Entries without a row keep
// the layer they came with.
void TTranslateDialog::ApplyMapping(TLayerNameList& list) const {
    for (int row = 0; row < RowCount(); ++row) {
        const std::string name = StringGridAssociations->Cell(0, row);
        for (auto& entry : list)
            if (SameText(entry.first, name)) entry.second = RowLayers[row];
    }
}

// One detail level serves errors, warnings and events alike, for the load and the import part of
// the report.
void TTranslateDialog::ApplyReportSettings(TReportManager& report) const {
    const int i = ComboBoxDetailLevel->ItemIndex();
    const uint8_t level = DetailLevelOf(i >= 0 ? ComboBoxDetailLevel->Items()->Strings(i) : std::string());
    if (CheckBoxViewErrors->Checked()) report.LoadErrorLevel = report.ImportErrorLevel = level;
    if (CheckBoxViewWarnings->Checked()) report.LoadWarningLevel = report.ImportWarningLevel = level;
    if (CheckBoxViewEvents->Checked()) report.LoadEventLevel = report.ImportEventLevel = level;
}

void TTranslateDialog::ResetToDefaults() { FillGrid(nullptr); }

// Writes to the "Layer" section LoadLayerMap reads. Names that are in the file but not in this
// grid keep their entries, so the defaults can cover the layers of several designs.
void TTranslateDialog::SaveAsDefaults() {
    try {
        TIniFile ini(IniFilePath());
        for (int row = 0; row < RowCount(); ++row)
            if (RowLayers[row] != 0)
                ini.WriteString("Layer", StringGridAssociations->Cell(0, row), LayerToString(RowLayers[row]));
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

// Runs the host's file dialog through a text command. The buffer carries the parameters in and the
// reply out. False covers a cancelled dialog as well as a failure, and path is to be used only
// after true.
bool TTranslateDialog::AskConfigFile(bool save, std::string& path) {
    std::vector<char> buffer(4096, 0);
    const std::string text = std::string("Dialog=FileOpenSave|Mode=") + (save ? "1" : "0") +
                             "|Prompt=YDIF Configuaration File|DocumentType=All|FileType1=YDIF CFG File "
                             "(*.cfg)|FileType2=All Files (*.*)|Path=" +
                             ClientAPI_ForceFileNameExtension(ShownFileName, "cfg");
    // The text must leave at least one of the 4096 bytes as its terminating zero: 4095 characters
    // fit, 4096 are refused.
    if (text.size() >= buffer.size()) return false;
    std::memcpy(buffer.data(), text.data(), text.size());
    auto send = BARBICAN_PCB(SendCommand);
    if (!send) return false;
    send("Client:RunCommonDialog", buffer.data(), static_cast<uint16_t>(buffer.size()), 0);
    // Makes sure the reply ends inside the buffer before it is searched as a string.
    buffer.back() = 0;
    std::string result;
    if (!GetParameterFromString(buffer.data(), "Result", result) || result != "True") return false;
    return GetParameterFromString(buffer.data(), "Path", path) && !path.empty();
}

void TTranslateDialog::SaveConfiguration() {
    std::string path;
    if (AskConfigFile(true, path)) SaveConfig(path);
}

void TTranslateDialog::LoadConfiguration() {
    std::string path;
    if (AskConfigFile(false, path)) LoadConfig(path);
}

void TTranslateDialog::SaveConfig(const std::string& path) {
    try {
        TIniFile ini(path);
        // Rows on layer 0 are written too, as "Not Imported", so loading the file also clears a
        // layer that was mapped meanwhile.
        for (int row = 0; row < RowCount(); ++row)
            ini.WriteString("Layer", StringGridAssociations->Cell(0, row), ShownLayerName(RowLayers[row]));
        auto flag = [](TXPCheckBox* box) { return std::string(box->Checked() ? "True" : "False"); };
        ini.WriteString("Report", "ReportViewErrors", flag(CheckBoxViewErrors));
        ini.WriteString("Report", "ReportViewWarnings", flag(CheckBoxViewWarnings));
        ini.WriteString("Report", "ReportViewEvents", flag(CheckBoxViewEvents));
        const int i = ComboBoxDetailLevel->ItemIndex();
        ini.WriteString("Report", "ReportDetailLevel", i >= 0 ? ComboBoxDetailLevel->Items()->Strings(i) : "Normal");
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

// Lays a saved configuration over the present rows. Names unknown to the grid are skipped, and
// rows the file does not name keep their layer, so one file can be used with different designs.
void TTranslateDialog::LoadConfig(const std::string& path) {
    try {
        TIniFile ini(path);
        TStringList keys;
        ini.ReadSection("Layer", keys);
        for (int k = 0; k < keys.Count(); ++k) {
            const std::string key = keys.Strings(k);
            const TLayer layer = LayerOfText(ini.ReadString("Layer", key, cNotImported));
            for (int row = 0; row < RowCount(); ++row)
                if (SameText(StringGridAssociations->Cell(0, row), key)) {
                    RowLayers[row] = layer;
                    StringGridAssociations->SetCell(cLayerColumn, row, ShownLayerName(layer));
                }
        }
        // A flag that is missing from the file counts as not ticked.
        CheckBoxViewErrors->SetChecked(ini.ReadString("Report", "ReportViewErrors", "False") == "True");
        CheckBoxViewWarnings->SetChecked(ini.ReadString("Report", "ReportViewWarnings", "False") == "True");
        CheckBoxViewEvents->SetChecked(ini.ReadString("Report", "ReportViewEvents", "False") == "True");
        const std::string level = ini.ReadString("Report", "ReportDetailLevel", "Normal");
        // An unknown level leaves the selection as it was.
        const int i = ComboBoxDetailLevel->Items()->IndexOf(level);
        if (i >= 0) ComboBoxDetailLevel->SetItemIndex(i);
        // Called directly, so the detail box follows the loaded flags without relying on
        // SetChecked to raise OnClick.
        ChecksChanged();
        UpdateStatus();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

}  // namespace barbican
