#include "PADSOrcadWizardForm.h"

#include "WizardControls.h"

TImporterWizardFormPADSOrcad::TImporterWizardFormPADSOrcad(TComponent* owner, int32_t mode)
    : TWizardDialog(owner), mode_(mode) {
    SetName("ImporterWizardFormPADSOrcad");
    SetCaption("OrCAD and PADS Import Wizard");
    wizardui::SizeWizardForm(this);
}

TImporterWizardFormPADSOrcad* CreatePADSOrcadWizardForm(int32_t mode) {
    return new TImporterWizardFormPADSOrcad(nullptr, mode);
}
