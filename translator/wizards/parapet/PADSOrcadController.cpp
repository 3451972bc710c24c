/*
 * Offers the Orcad and PADS import through its wizard alone: the controller registers its document
 * kinds but claims no file and imports none directly, leaving the work to the form it creates.
 */
#include "PADSOrcadController.h"

#include "PADSOrcadWizardForm.h"

TImporterController_PADSOrcad::TImporterController_PADSOrcad()
    : TImporterController("PADSOrcad", "Orcad and PADS Designs and Libraries Files") {
    AddDocKind("PADSOrcad_ORCAD7_DSN", "Orcad Designs (*.DSN)");
    AddDocKind("PADSOrcad_ORCAD7_OLB", "Orcad Design Libraries (*.OLB)");
    AddDocKind("PADSOrcad_PADS_PCB", "PADS ASCII PCB (*.ASC)");
    AddDocKind("PADSOrcad_PADS_PCBLib", "PADS ASCII PCB Library (*.D)");
}

HRESULT TImporterController_PADSOrcad::GetDocKindOfFile(const WideString&, WideString& kind) {
    // An empty kind with S_OK says that no kind was recognised.
    kind.clear();
    return S_OK;
}

HRESULT TImporterController_PADSOrcad::CanImportFile(const WideString&, bool& result) {
    result = false;
    return S_OK;
}

HRESULT TImporterController_PADSOrcad::ImportFile(const WideString&) { return S_OK; }

TCustomForm* TImporterController_PADSOrcad::CreateWizardForm(int32_t mode) { return CreatePADSOrcadWizardForm(mode); }
