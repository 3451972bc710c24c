// The completion box of an import with errors or warnings: its status, and
// "View Report" to open the report in the host's report viewer.
#pragma once

#include "BarbicanDialogs.h"
#include "ExtCtrls.h"

class TXPCheckBox;

namespace barbican {

class TTranslationStatus : public TServerDialog {
public:
    explicit TTranslationStatus(TComponent* owner);
    void FormActivate(void* sender);
    void ButtonOKClick(void* sender);
    void ButtonOKKeyDown(void* sender, WORD& key, TShiftState shift);

    TXPCheckBox* CheckBoxViewReport = nullptr;
    TLabel* LabelStatus = nullptr;
    TButton* ButtonOK = nullptr;
    TBevel* BevelDesignRules = nullptr;
};

// Shows the box with the status; true when it was closed with Close and
// "View Report" ticked.
bool ShowTranslationStatus(const std::string& status);

}  // namespace barbican
