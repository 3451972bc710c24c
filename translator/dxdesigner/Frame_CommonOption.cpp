/*
 * Builds the wizard panel for the common import options and moves their values between its
 * controls and a TDxDesignerImporterOption. The constructor creates the controls in two group
 * boxes and keeps pointers to those that hold values. LoadFromPreference fills these from the
 * option of a preference, and SaveToOption writes them back, with SaveToPreference as a thin
 * wrapper around it. The box fill travels as a list position on the way in and by its name on the
 * way out.
 */
#include "Frame_CommonOption.h"

#include "DxDesignerImporterOption.h"
#include "SysUtils.h"
#include "WinXPButtons.h"
#include "WizardControls.h"
#include "XPCombo.h"
#include "XPEdits2.h"
#include "XPGroups.h"

using namespace wizardui;

// Compares with the names BoxFillConversionName gives, so the accepted texts stay in step with
// that function.
uint8_t BoxFillConversionFromText(const AnsiString& text, uint8_t fallback) {
    for (uint8_t v : {uint8_t(dxBoxHollow), uint8_t(dxBoxSolid)})
        if (SameText(text, BoxFillConversionName(v))) return v;
    return fallback;
}

TCommonOptionFrame::TCommonOptionFrame(TComponent* owner, TWinControl* parent) : TPanel(owner) {
    SetName("Frame_CommonOption");
    SetParent(parent);
    SetAlign(alClient);
    SetBevelOuter(bvNone);
    SetShowCaption(false);
    SetParentColor(true);
    TXPGroupBox* general = Group(owner, this, "Group_GeneralOptions", "General Options", 16, 4, 600, 180);
    Label(owner, general, "Label_LinkedLibraries",
          "DxDesigner projects can contain links to other libraries. Choose whether these libraries should be "
          "imported by default. This can be customized on a project-by-project basis later on.",
          16, 20, 568, 44)
        ->SetWordWrap(true);
    CheckBox_LinkedLibraries = Check(owner, general, "CheckBox_LinkedLibraries",
                                     "Add Linked Libraries to the List of Libraries for Import", 16, 68, 420);
    Label(owner, general, "Label_BoxFill",
          "Boxes in Quorin Designer only support hollow or solid drawing modes. Choose from the list below how "
          "gridded or hatched boxes are translated.",
          16, 96, 568, 44)
        ->SetWordWrap(true);
    Label(owner, general, "Label_BoxFillCaption", "Convert Gridded and Hatched Boxes to :", 16, 148, 230);
    // The item order matters: LoadFromPreference selects position 0 for hollow and 1 for solid,
    // and SaveToOption hands the position to BoxFillConversionName as a value.
    ComboBox_BoxFill = Choice(owner, general, "ComboBox_BoxFill", {"Hollow", "Solid"}, 250, 144, 120);

    TXPGroupBox* classes = Group(owner, this, "Group_ClassOptions", "Class Attribute Options", 16, 192, 600, 124);
    Label(owner, classes, "Label_ClassOptions",
          "Please specify the CLASS attribute value for the component that will not appear in the BOM or not "
          "updated to PCB via the ECO process or both.  You can enter multiple values separated by a comma.",
          16, 20, 568, 44)
        ->SetWordWrap(true);
    Label(owner, classes, "Label_NoBom", "No BOM", 16, 72, 80);
    Edit_NoBom = Edit(owner, classes, "Edit_NoBom", 100, 68, 480);
    Label(owner, classes, "Label_NoEco", "No ECO", 16, 98, 80);
    Edit_NoEco = Edit(owner, classes, "Edit_NoEco", 100, 94, 480);
}

void TCommonOptionFrame::LoadFromPreference(const TDxDesignerImporterPreference& preference) {
    const TDxDesignerImporterOption& o = *preference.Option;
    CheckBox_LinkedLibraries->SetChecked(o.ImportInstalledLibrary);
    // A stored value other than dxBoxHollow is shown as Solid.
    ComboBox_BoxFill->SetItemIndex(o.BoxFillConversion == dxBoxHollow ? 0 : 1);
    Edit_NoBom->SetText(o.GetNoBomText());
    Edit_NoEco->SetText(o.GetNoEcoText());
}

void TCommonOptionFrame::SaveToOption(TDxDesignerImporterOption& option) const {
    option.ImportInstalledLibrary = CheckBox_LinkedLibraries->Checked();
    const int index = ComboBox_BoxFill->ItemIndex();
    // The position is turned into a name and the name back into a box value. With nothing selected
    // the index is negative: the text stays empty and dxBoxSolid is stored, and -1 is never cast
    // to 255.
    option.BoxFillConversion =
        BoxFillConversionFromText(index >= 0 ? AnsiString(BoxFillConversionName(uint8_t(index))) : AnsiString(), dxBoxSolid);
    option.SetNoBomText(Edit_NoBom->Text());
    option.SetNoEcoText(Edit_NoEco->Text());
}

void TCommonOptionFrame::SaveToPreference(TDxDesignerImporterPreference& preference) const {
    SaveToOption(*preference.Option);
}
