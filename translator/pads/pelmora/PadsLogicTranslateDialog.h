// The options dialog of a PADS Logic import: the file's name, which of the
// file's design-rule kinds to import (a kind the file lacks is off and
// cannot be turned on), and the Logic file version label.
#pragma once

#include "PadsImporterPreferences.h"
#include "Rt_formsDialogs.h"

class TBevel;
class TLabel;
class TPanel;
class TXPBitBtn;
class TXPCheckBox;
class TPadsFileStructure;

class TXPPADSLogicTranslateDialog : public TServerDialog {
public:
    // Raises "PADS File not loaded !!!!" without a structure. The dialog's
    // options take the caller's values, then the caller's locks.
    TXPPADSLogicTranslateDialog(TComponent* owner, const TPADSImporterOption& options,
                                const TPadsFileStructure* structure);
    // Each box enabled unless its option is locked, checked as its option.
    void Prepare();
    // The three boxes into the target's options (its locks apply).
    void Store(TPADSImporterOption& target);
    const TPADSImporterOption& Options() const { return options_; }

    TPanel* PanelMain;
    TLabel* LabelFileNameTitle;
    TLabel* LabelFileName;
    TLabel* LabelDesignRules;
    TBevel* BevelDesignRules;
    TXPCheckBox* CheckBoxClearanceRules;
    TXPCheckBox* CheckBoxRoutingRules;
    TXPCheckBox* CheckBoxHighSpeedRules;
    TLabel* LabelOptions;
    TBevel* BevelOptions;
    TLabel* LabelVersionTitle;
    TLabel* LabelVersion;
    TXPBitBtn* ButtonOK;
    TXPBitBtn* ButtonCancel;

    // A fixed dialog without border icons.
    TBorderIcons DialogBorderIcons() override { return TBorderIcons(); }
    bool HasContextHelpButton() override { return false; }

protected:
    void Activate() override;

private:
    TPADSImporterOption options_;
};

// Runs the dialog modally on the options and the structure: true on OK,
// with the choices stored into options.
bool RunPadsLogicTranslateDialog(TPADSImporterOption& options, const TPadsFileStructure& structure);
