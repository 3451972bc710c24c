// The "OrCAD and PADS Import Wizard" form. So far only the form itself, at
// the importer wizards' size (681 x 524, also its least); its pages are
// still to come.
#pragma once

#include <cstdint>

#include "Rt_formsDialogs.h"

class TImporterWizardFormPADSOrcad : public TWizardDialog {
public:
    // Mode 0 follows the import manager's start page; mode 1 opens alone.
    TImporterWizardFormPADSOrcad(TComponent* owner, int32_t mode);

    int32_t Mode() const { return mode_; }

private:
    int32_t mode_;
};

// A new wizard form without owner.
TImporterWizardFormPADSOrcad* CreatePADSOrcadWizardForm(int32_t mode);
