// "OrCAD Layout Importer": the options dialog of the editor's road. The
// user maps every OrCAD layer to a host layer and chooses the report detail
// and rule options; OK refuses to close while a used layer is unmapped.
// The dialog edits a TOrCadTranslateSettings it does not own.
#pragma once

#include <memory>

#include "Rt_formsDialogs.h"
#include "UserTranslate.h"

class TGridLayerList;
class TLabel;
class TXPBitBtn;
class TXPCheckBox;
class TXPComboBox;
class TXPStringGrid;

class TOrCadTranslateDialog : public TServerDialog {
public:
    TOrCadTranslateDialog(TComponent* owner, TOrCadTranslateSettings& settings);
    // Over settings of its own (the editor's exported dialog), freed with it.
    TOrCadTranslateDialog(TComponent* owner, std::unique_ptr<TOrCadTranslateSettings> settings);

    TOrCadTranslateSettings& Settings;

    TLabel* LabelOrCADFileName;
    TLabel* Label1FileName;
    TLabel* lblFirstLine;
    TLabel* Label1;
    TXPStringGrid* StringGridAssociations;
    TGridLayerList* ComboBoxTolvarLayers;
    TLabel* Label4;
    TLabel* LabelStatus;
    TXPBitBtn* ButtonResetDefaults;
    TXPBitBtn* ButtonSaveDefaults;
    TLabel* Label3;
    TXPCheckBox* CheckBoxViewErrors;
    TXPCheckBox* CheckBoxViewWarnings;
    TXPCheckBox* CheckBoxViewEvents;
    TLabel* Label5;
    TXPComboBox* ComboBoxDetailLevel;
    TLabel* LabelOptions;
    TXPCheckBox* CheckBoxColorRules;
    TLabel* LabelDesignRules;
    TXPCheckBox* CheckBoxImportSolderMaskRule;
    TXPCheckBox* CheckBoxImportSolderPasteRules;
    TXPCheckBox* CheckBoxAllowViaUnderPad;
    TXPCheckBox* CheckBoxImportFreeViasAsVias;
    TXPBitBtn* ButtonOK;
    TXPBitBtn* ButtonCancel;

    // Closes with OK unless a used layer is unmapped (an error box, and the
    // grid moves to that layer). Enter in the grid runs the same check.
    void OKClick();
    void CancelClick();
    void ResetToDefaults();
    // Picks a combo item for a row, as the user's choice would.
    void ChooseRowLayer(int row, const AnsiString& itemText);
    // The controls' state into the settings (after OK).
    void StoreSettings();

protected:
    void Activate() override;

private:
    void FillGrid();
    void UpdateStatus();
    void HideLayerList();
    void GridKey(WORD& key, TShiftState shift);
    void ViewClicked();
    void HideLibraryControls();

    std::unique_ptr<TOrCadTranslateSettings> ownedSettings_;
};

// Shows the dialog over the settings; true when it closed with OK (the
// settings then hold the user's choices).
bool RunTranslateDialogOver(TOrCadTranslateSettings& settings);
// Shows a made dialog; true when it closed with OK (its settings then hold
// the user's choices).
bool RunTranslateDialog(TOrCadTranslateDialog& dialog);
