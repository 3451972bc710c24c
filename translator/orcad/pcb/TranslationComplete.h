// The small dialog the editor's road ends with: whether the translation
// succeeded, how many warnings it met, and whether to show the report.
#pragma once

#include "Rt_formsDialogs.h"

class TBevel;
class TLabel;
class TXPBitBtn;
class TXPCheckBox;

class TOrCadTranslationStatus : public TServerDialog {
public:
    explicit TOrCadTranslationStatus(TComponent* owner);

    // The label and the check box for a result: failed, or succeeded with
    // some warnings (load and import together) or none.
    void ShowResult(bool succeeded, int32_t warnings);

    TLabel* LabelStatus;
    TXPCheckBox* CheckBoxViewReport;
    TBevel* BevelDesignRules;
    TXPBitBtn* ButtonOK;

protected:
    void Activate() override;
};
