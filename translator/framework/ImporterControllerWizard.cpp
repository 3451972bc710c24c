// The controller's steps on its wizard form, apart from the host-facing unit
// (the forms layer and the host interfaces each bring their own window
// types).
#include "Forms.h"
#include "ImporterController.h"

void MeasureWizardForm(TCustomForm* form, int32_t& width, int32_t& height) {
    width = form->Constraints()->MinWidth();
    height = form->Constraints()->MinHeight();
}

void ShowWizardForm(TCustomForm* form, int32_t left, int32_t top, int32_t width, int32_t height) {
    // The controller may have been made before the forms layer started.
    if (Application && !Application->Handle() && ImporterOwnerWindow())
        Application->SetHandle(reinterpret_cast<HWND>(ImporterOwnerWindow()));
    form->SetBounds(left, top, width, height);
    // The wizard cannot be made smaller than the window it takes over from.
    form->Constraints()->SetMinWidth(width);
    form->Constraints()->SetMinHeight(height);
    form->ShowModal();
}

void FreeWizardForm(TCustomForm* form) { delete form; }

void SetFormsOwnerWindow(uintptr_t window) {
    if (Application) Application->SetHandle(reinterpret_cast<HWND>(window));
}
