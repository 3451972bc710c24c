/*
 * Lays the options dialog over a settings object and edits that object in two ways. A layer picked
 * in the grid goes into Settings.LayerMap at once, while the check boxes and the detail level are
 * copied back by StoreSettings only after the dialog closed with OK. Grid rows, LayerMap entries
 * and layer records share one index. The drop-down list shares its order with ListedLayers, which
 * is how a row finds its item. OK is refused while a used layer has no host layer.
 */
#include "UserTranslateForm.h"

#include <algorithm>
#include <memory>

#include "LayerGridList.h"
#include "RT_PCBCoordinates.h"
#include "RT_PCBProcs.h"
#include "RT_Runtime.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "WinXPButtons.h"
#include "XPCombo.h"
#include "WizardControls.h"
#include "XPStringGrid.h"

namespace {

constexpr int cNameColumn = 0;
constexpr int cLayerColumn = 2;
constexpr const char* cNotImported = "Not Imported";

// Rows whose host layer is no design layer are drawn in red.
class TAssociationsGrid : public TXPStringGrid {
public:
    using TXPStringGrid::TXPStringGrid;
    // Left empty, it makes no row red.
    std::function<bool(int row)> RowIsMapped;

protected:
    void DrawCell(int col, int row, const TRect& rect, bool selected) override {
        // The colour belongs to the grid's font and not to the cell, so it is put back after
        // drawing; otherwise the cells drawn next would turn red too.
        const TColor saved = Font()->Color();
        if (RowIsMapped && !RowIsMapped(row)) Font()->SetColor(clRed);
        TXPStringGrid::DrawCell(col, row, rect, selected);
        Font()->SetColor(saved);
    }
};

// Gives the empty layer the wording of the grid. The list items are made with this function and
// ChooseRowLayer compares against it, so the texts on both sides must keep coming from here.
AnsiString CellLayerName(TV7_Layer layer) {
    ShortString name;
    LayerToShortStringOrAny(layer, name);
    return name.str() == "Any Layer" ? AnsiString(cNotImported) : name.str();
}

// "Not Imported" and every design layer, in the host's order.
const std::vector<TV7_Layer>& ListedLayers() {
    // Built once, on first use. NoLayer has to stay at the front because item 0 is also the
    // fallback for a layer that is not in the list.
    static const std::vector<TV7_Layer> layers = [] {
        std::vector<TV7_Layer> list{NoLayer};
        TLayerList all;
        AllLayers(all);
        for (int i = 0; i < all.Count(); ++i)
            if (IsDesignLayer(all.Get(i))) list.push_back(all.Get(i));
        return list;
    }();
    return layers;
}

}  // namespace

// Keeps a reference to the settings, which must therefore outlive the dialog. Controls take their
// starting values from it as they are created, so estimates and captions have to be ready by then.
TOrCadTranslateDialog::TOrCadTranslateDialog(TComponent* owner, TOrCadTranslateSettings& settings)
    : TServerDialog(owner), Settings(settings) {
    SetName("OrCadTranslateDialog");
    SetCaption("OrCAD Layout Importer");
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons());
    SetPosition(poScreenCenter);
    SetClientWidth(587);
    SetClientHeight(415);

    LabelOrCADFileName = wizardui::FittedLabel(this, this, "LabelOrCADFileName", "OrCAD Layout file name :", 8, 8);
    Label1FileName = wizardui::FittedLabel(this, this, "Label1FileName", "*.Max", 156, 8, 423);
    Label1FileName->SetShowAccelChar(false);
    lblFirstLine = wizardui::FittedLabel(
        this, this, "lblFirstLine",
        "Use the Layer Mapping options to associate OrCAD layers to Quorin Designer layers. All used OrCAD layers "
        "must be mapped to a Quorin Designer layer prior to importing. Other options are provided to control the "
        "level of reporting details, the automatic creation of design rules and the transfer of OrCAD workspace "
        "colors.",
        8, 28, 571);
    lblFirstLine->SetWordWrap(true);
    lblFirstLine->SetHeight(52);
    Label1 = wizardui::FittedLabel(this, this, "Label1", "&Layer Mapping", 8, 86);

    auto* grid = new TAssociationsGrid(this);
    // Rows outside the map count as mapped and keep the normal colour. The test looks at the host
    // layer alone, not at the layer's kind, so an unused layer can be red while the status says
    // that all used layers are mapped.
    grid->RowIsMapped = [this](int row) {
        return row < 0 || row >= static_cast<int>(Settings.LayerMap.size()) ||
               IsDesignLayer(Settings.LayerMap[static_cast<size_t>(row)]);
    };
    StringGridAssociations = grid;
    grid->SetName("StringGridAssociations");
    grid->SetParent(this);
    grid->SetBounds(8, 104, 270, 222);
    grid->SetColCount(3);
    grid->SetDefaultRowHeight(18);
    grid->SetRowSelect(true);
    grid->OnKeyDown = [this](void*, WORD& key, TShiftState shift) { GridKey(key, shift); };
    auto* list = new TGridLayerList(this);
    ComboBoxTolvarLayers = list;
    list->SetName("ComboBoxTolvarLayers");
    list->Attach(grid, cLayerColumn, Label1);
    list->ItemOfRow = [this](int row) {
        const std::vector<TV7_Layer>& layers = ListedLayers();
        // The position in ListedLayers serves directly as the item number, since the list is
        // filled from it in the same order below.
        const auto at = std::find(layers.begin(), layers.end(), Settings.LayerMap[static_cast<size_t>(row)]);
        return at == layers.end() ? 0 : static_cast<int>(at - layers.begin());
    };
    list->OnPick = [this](int row, const AnsiString& item) { ChooseRowLayer(row, item); };
    for (TV7_Layer layer : ListedLayers())
        list->Items()->AddObject(CellLayerName(layer), reinterpret_cast<void*>(static_cast<uintptr_t>(layer.Value)));

    Label4 = wizardui::FittedLabel(this, this, "Label4", "Status: ", 8, 334);
    LabelStatus = wizardui::FittedLabel(this, this, "LabelStatus", "Current Status of Layer Mapping", 56, 334, 222);
    ButtonResetDefaults = wizardui::DialogButton(this, this, "ButtonResetDefaults", "&Reset To Defaults", 8, 356, 132);
    ButtonResetDefaults->OnClick = [this](void*) { ResetToDefaults(); };
    ButtonSaveDefaults = wizardui::DialogButton(this, this, "ButtonSaveDefaults", "Save &As Defaults", 146, 356, 132);
    ButtonSaveDefaults->OnClick = [this](void*) {
        // The settings let a failed write through as an exception; it is shown here and the dialog
        // stays open with its choices.
        try {
            Settings.SaveAsDefaults();
        } catch (const std::exception& e) {
            ShowErrorMessage(e.what(), "Error");
        }
    };

    // The right column's check boxes.
    auto box = [this](const char* name, const AnsiString& caption, int top, int width, bool checked) {
        return wizardui::CheckBox(this, this, name, caption, 296, top, width, checked);
    };
    Label3 = wizardui::FittedLabel(this, this, "Label3", "Report Settings", 296, 86);
    CheckBoxViewErrors = box("CheckBoxViewErrors", "View &Errors", 106, 136, Settings.ViewErrors);
    CheckBoxViewWarnings = box("CheckBoxViewWarnings", "View &Warnings", 126, 136, Settings.ViewWarnings);
    CheckBoxViewEvents = box("CheckBoxViewEvents", "View E&vents", 146, 136, Settings.ViewEvents);
    // The three boxes share one handler, because the detail level depends on them together.
    for (TXPCheckBox* view : {CheckBoxViewErrors, CheckBoxViewWarnings, CheckBoxViewEvents})
        view->OnClick = [this](void*) { ViewClicked(); };
    Label5 = wizardui::FittedLabel(this, this, "Label5", "&Detail Level", 446, 106);
    ComboBoxDetailLevel = new TXPComboBox(this);
    ComboBoxDetailLevel->SetName("ComboBoxDetailLevel");
    ComboBoxDetailLevel->SetParent(this);
    ComboBoxDetailLevel->SetStyle(xcsDropDownList);
    ComboBoxDetailLevel->SetBounds(446, 124, 133, 20);
    for (const char* level : {"Brief", "Normal", "Full", "Detailed"}) ComboBoxDetailLevel->Items()->Add(level);
    // Item 1 is "Normal", the level the settings also start with.
    ComboBoxDetailLevel->SetItemIndex(1);
    Label5->SetFocusControl(ComboBoxDetailLevel);

    LabelOptions = wizardui::FittedLabel(this, this, "LabelOptions", "Options", 296, 176);
    CheckBoxColorRules = box("CheckBoxColorRules", "Use OrCAD Color &Settings ", 196, 283, Settings.UseColours);
    LabelDesignRules = wizardui::FittedLabel(this, this, "LabelDesignRules", "Design Rules", 296, 226);
    CheckBoxImportSolderMaskRule =
        box("CheckBoxImportSolderMaskRule", Settings.SolderMaskCaption, 246, 283, Settings.ImportSolderMaskRules);
    // Disabled when the board's pads need no rules beyond the default, as the caption's count of 0
    // then shows.
    CheckBoxImportSolderMaskRule->SetEnabled(Settings.SolderMaskEnabled);
    CheckBoxImportSolderPasteRules =
        box("CheckBoxImportSolderPasteRules", Settings.PasteCaption, 266, 283, Settings.ImportPasteRules);
    CheckBoxImportSolderPasteRules->SetEnabled(Settings.PasteEnabled);
    CheckBoxAllowViaUnderPad =
        box("CheckBoxAllowViaUnderPad", Settings.ViaUnderPadCaption, 286, 283, Settings.AllowViaUnderPad);
    CheckBoxAllowViaUnderPad->SetEnabled(Settings.ViaUnderPadEnabled);
    CheckBoxImportFreeViasAsVias =
        box("CheckBoxImportFreeViasAsVias", "Import Free Vias As Vias", 306, 283, Settings.ImportFreeViasAsVias);

    ButtonOK = wizardui::DialogButton(this, this, "ButtonOK", "OK", 420, 382, 75);
    ButtonOK->SetDefault(true);
    ButtonOK->OnClick = [this](void*) { OKClick(); };
    ButtonCancel = wizardui::DialogButton(this, this, "ButtonCancel", "Cancel", 504, 382, 75);
    ButtonCancel->SetCancel(true);
    ButtonCancel->OnClick = [this](void*) { CancelClick(); };

    Label1FileName->SetCaption(Settings.FileNameText);
    // Needs the grid, the layer list and the status label, since it closes the list, fills the
    // rows and refreshes the status; so it comes after all three are created.
    FillGrid();
    if (Settings.LibraryRoad) HideLibraryControls();
}

TOrCadTranslateDialog::TOrCadTranslateDialog(TComponent* owner, std::unique_ptr<TOrCadTranslateSettings> settings)
    : TOrCadTranslateDialog(owner, *settings) {
    // Moving the pointer does not move the settings object, so the reference bound by the other
    // constructor stays valid and the dialog now owns what it refers to.
    ownedSettings_ = std::move(settings);
}

void TOrCadTranslateDialog::HideLibraryControls() {
    // The boxes are hidden but still exist, and StoreSettings reads them all the same. They give
    // back the values they were created with.
    for (TControl* c : std::initializer_list<TControl*>{LabelOptions, CheckBoxColorRules, LabelDesignRules,
                                                        CheckBoxImportSolderMaskRule, CheckBoxImportSolderPasteRules,
                                                        CheckBoxAllowViaUnderPad, CheckBoxImportFreeViasAsVias})
        c->SetVisible(false);
}

void TOrCadTranslateDialog::Activate() {
    TServerDialog::Activate();
    ComboBoxDetailLevel->SetItemIndex(1);
    if (ButtonOK->CanFocus()) ButtonOK->SetFocus();
}

void TOrCadTranslateDialog::FillGrid() {
    // Closes the drop-down first, so that it does not stay open over a row that is about to be
    // removed.
    HideLayerList();
    TXPStringGrid* grid = StringGridAssociations;
    grid->Clear();
    grid->SetColWidth(0, 103);
    grid->SetColWidth(1, 20);
    grid->SetColWidth(2, 125);
    // Rows are added in record order without gaps. Painting, ChooseRowLayer and OKClick rely on
    // row r being LayerMap[r], so sorting or filtering here would assign layers to the wrong
    // records.
    for (size_t r = 0; r < Settings.LayerMap.size(); ++r)
        grid->AddRow({Settings.LayerName(r), "=>", CellLayerName(Settings.LayerMap[r])});
    UpdateStatus();
}

void TOrCadTranslateDialog::UpdateStatus() { LabelStatus->SetCaption(Settings.MappingStatusText()); }

// Brings back the layer mapping only; check boxes and detail level stay. If loading fails, the
// error is shown and the grid is still refilled from whatever LayerMap holds.
void TOrCadTranslateDialog::ResetToDefaults() {
    try {
        Settings.LoadLayerMapping();
    } catch (const std::exception& e) {
        ShowErrorMessage(e.what(), "Error");
    }
    FillGrid();
}

void TOrCadTranslateDialog::HideLayerList() {
    if (ComboBoxTolvarLayers) ComboBoxTolvarLayers->HideList();
}

// Finds the layer by its displayed text and writes it to the settings and the cell together. An
// unknown text or a row outside the map changes nothing.
void TOrCadTranslateDialog::ChooseRowLayer(int row, const AnsiString& itemText) {
    if (row < 0 || row >= static_cast<int>(Settings.LayerMap.size())) return;
    const std::vector<TV7_Layer>& layers = ListedLayers();
    for (TV7_Layer layer : layers) {
        if (CellLayerName(layer) != itemText) continue;
        Settings.LayerMap[static_cast<size_t>(row)] = layer;
        StringGridAssociations->SetCell(cLayerColumn, row, itemText);
        UpdateStatus();
        // Setting one cell is not enough, because the new layer can change the colour of the row's
        // other cells as well.
        StringGridAssociations->Invalidate();
        return;
    }
}

// Enter and Escape act on the dialog even while the grid has the focus. Setting the key to 0 marks
// it as handled, so it is not processed a second time; other keys go to the layer list.
void TOrCadTranslateDialog::GridKey(WORD& key, TShiftState shift) {
    if (key == VK_RETURN) {
        key = 0;
        OKClick();
        return;
    }
    if (key == VK_ESCAPE) {
        key = 0;
        SetModalResult(mrCancel);
        return;
    }
    ComboBoxTolvarLayers->HandleGridKey(key, shift);
}

void TOrCadTranslateDialog::ViewClicked() {
    // The detail level has a meaning only while something is reported, so it is greyed out once
    // all three boxes are clear.
    const bool any = CheckBoxViewErrors->Checked() || CheckBoxViewWarnings->Checked() || CheckBoxViewEvents->Checked();
    Label5->SetEnabled(any);
    ComboBoxDetailLevel->SetEnabled(any);
}

void TOrCadTranslateDialog::OKClick() {
    const int32_t unmapped = Settings.FirstUnmappedUsedLayer();
    if (unmapped >= 0) {
        ShowErrorMessage(Settings.UnmappedLayerMessage(), "Error");
        // The record index is also the grid row: if record 4 is the first used layer without a
        // mapping, row 4 gets selected. No modal result is set on this path, which keeps the
        // dialog open.
        StringGridAssociations->SetRow(unmapped);
        return;
    }
    SetModalResult(mrOk);
}

void TOrCadTranslateDialog::CancelClick() {
    // While DismissList reports that it closed the list, the click is used up by that, and a
    // second one is needed to leave the dialog.
    if (ComboBoxTolvarLayers->DismissList()) return;
    SetModalResult(mrCancel);
}

// LayerMap is missing here on purpose: ChooseRowLayer has already written it. The controls must
// still exist, so this runs before the dialog is destroyed.
void TOrCadTranslateDialog::StoreSettings() {
    Settings.ViewErrors = CheckBoxViewErrors->Checked();
    Settings.ViewWarnings = CheckBoxViewWarnings->Checked();
    Settings.ViewEvents = CheckBoxViewEvents->Checked();
    Settings.DetailLevel = ComboBoxDetailLevel->Text();
    Settings.UseColours = CheckBoxColorRules->Checked();
    Settings.ImportSolderMaskRules = CheckBoxImportSolderMaskRule->Checked();
    Settings.ImportPasteRules = CheckBoxImportSolderPasteRules->Checked();
    Settings.AllowViaUnderPad = CheckBoxAllowViaUnderPad->Checked();
    Settings.ImportFreeViasAsVias = CheckBoxImportFreeViasAsVias->Checked();
}

bool RunTranslateDialogOver(TOrCadTranslateSettings& settings) {
    // The dialog is destroyed on return, while the settings belong to the caller and keep the
    // result.
    std::unique_ptr<TOrCadTranslateDialog> dialog(CreateForm<TOrCadTranslateDialog>(nullptr, settings));
    return RunTranslateDialog(*dialog);
}

bool RunTranslateDialog(TOrCadTranslateDialog& dialog) {
    // After a cancel the check boxes are not copied, but layers picked in the grid are already in
    // the settings. A caller that reuses the object must reload the mapping to undo them.
    if (dialog.ShowModal() != mrOk) return false;
    dialog.StoreSettings();
    return true;
}
