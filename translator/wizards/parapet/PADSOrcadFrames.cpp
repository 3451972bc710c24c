/*
 * Builds the two schematic option pages and moves their values between the controls, the stored
 * preferences and an OrCAD file's options. The constructors leave the combo boxes empty and
 * LoadFromPreference fills them, so a page must be loaded before its choices mean anything.
 * SaveToPreference and ApplyToOption each read the controls directly, so applying uses what is on
 * screen whether or not it was saved. The pages write different preference fields and can
 * therefore be saved in either order.
 */
#include "PADSOrcadFrames.h"

#include "PADSOrcadImporterOption.h"
#include "RT_Units.h"
#include "WinXPButtons.h"
#include "WizardControls.h"
#include "XPCombo.h"
#include "XPEdits2.h"

using namespace wizardui;

namespace {

void FrameBase(TPanel* frame, TWinControl* parent, const char* name) {
    frame->SetName(name);
    frame->SetParent(parent);
    frame->SetAlign(alClient);
    frame->SetBevelOuter(bvNone);
    // Without a caption the panel draws no text of its own behind the controls.
    frame->SetShowCaption(false);
    frame->SetParentColor(true);
}

// Clearing first lets a page be loaded again without doubling its entries. An index other than 1
// selects the first entry, so a stored 7 shows as the first choice and is saved back as 0.
void FillChoice(TXPComboBox* combo, const AnsiString& first, const AnsiString& second, int32_t index) {
    combo->Items()->Clear();
    combo->Items()->Add(first);
    combo->Items()->Add(second);
    combo->SetItemIndex(index == 1 ? 1 : 0);
}

// A combo with nothing selected reports -1, which becomes 0 here, so callers get 0 or 1 in every
// case.
int32_t ChosenIndex(const TXPComboBox* combo) { return combo->ItemIndex() == 1 ? 1 : 0; }

}  // namespace

// ---------------------------------------------------------------------------
// TSCHCommonOptionFrame

TSCHCommonOptionFrame::TSCHCommonOptionFrame(TComponent* owner, TWinControl* parent) : TPanel(owner) {
    FrameBase(this, parent, "SCHCommonOptionFrame");
    Label(owner, this, "Label_CommonHeading", "General Schematic Options", 16, 8, 600);
    // The text starts at 32 and is 80 high, so it ends at 112, just above the first check box at
    // 116. Longer wording needs more height and the rows below moved down.
    Label_OrcadProperty = Label(
        owner, this, "Label_OrcadProperty",
        "In general, OrCAD properties are imported as schematic parameters, with the exception of wire properties, "
        "which are imported as texts. Schematic parameters can be set to auto-position (that is, automatically place "
        "them out of the way after rotation or other movements). By default, manually-positioned parameters will be "
        "marked with blue dots. This can be cleared by disabling the schematics preference \"Mark Manual "
        "Parameters\".",
        16, 32, 600, 80);
    Check_ConvertOrcadShapes = Check(owner, this, "Check_ConvertOrcadShapes",
                                     "Convert OrCAD Component Rectangles to Quorin Designer Rectangles", 16, 116, 560);
    Check_ParamAutoposition = Check(owner, this, "Check_ParamAutoposition", "Auto-position Parameters", 16, 140, 560);
    Check_UnmarkManualParam =
        Check(owner, this, "Check_UnmarkManualParam", "Disable \"Mark Manual Parameters\"", 16, 164, 560);
    // This block runs from 196 to 244, and the spacing row follows at 252.
    Label_SCHSpacing = Label(owner, this, "Label_SCHSpacing",
                             "The OrCAD Pin-to-Pin Spacing feature is currently not available in Quorin Designer. "
                             "Please enter the desired spacing ratio. You may also choose whether to resize the sheet "
                             "based on this spacing.",
                             16, 196, 600, 48);
    Label(owner, this, "Label_SCHSpacingCaption", "Pin-to-Pin Spacing :", 16, 252, 120);
    Edit_SCHSpacingCoord = Edit(owner, this, "Edit_SCHSpacingCoord", 140, 250, 120);
    Check_ResizeSCHSheet = Check(owner, this, "Check_ResizeSCHSheet", "Resize Sheet", 280, 252, 200);
}

void TSCHCommonOptionFrame::LoadFromPreference(const TPADSOrcadImporterPreference& preference) {
    const TPADSOrcadImporterOption& o = preference.Option;
    Check_ConvertOrcadShapes->SetChecked(o.ConvertOrcadShapes);
    Check_ParamAutoposition->SetChecked(o.AutopositionParameters);
    Check_UnmarkManualParam->SetChecked(o.UnmarkManualParameters);
    Check_ResizeSCHSheet->SetChecked(o.ResizeSheet);
    // One mil is 10000 coordinate units, so the default spacing of 1000000 appears as 100 mil.
    Edit_SCHSpacingCoord->SetText(CoordToUnitString(o.PinToPinSpacing, eUnitMil));
}

// Reads the text in the same unit in which LoadFromPreference writes it; the two must change
// together. False means the text is no coordinate, and the callers then leave their spacing alone.
bool TSCHCommonOptionFrame::SpacingValue(int32_t& coord) const {
    return StringToCoord(Edit_SCHSpacingCoord->Text(), coord, eUnitMil);
}

void TSCHCommonOptionFrame::SaveToPreference(TPADSOrcadImporterPreference& preference) const {
    TPADSOrcadImporterOption& o = preference.Option;
    o.ConvertOrcadShapes = Check_ConvertOrcadShapes->Checked();
    o.AutopositionParameters = Check_ParamAutoposition->Checked();
    o.UnmarkManualParameters = Check_UnmarkManualParam->Checked();
    o.ResizeSheet = Check_ResizeSCHSheet->Checked();
    // Parsing goes into a local, so the stored spacing is not overwritten by a half-read or zero
    // value when the text does not parse.
    int32_t coord = 0;
    if (SpacingValue(coord)) o.PinToPinSpacing = coord;
}

// The option must not be null. The setters run one by one, so when one fails, the options set
// before it stay changed and the later ones keep their old values.
void TSCHCommonOptionFrame::ApplyToOption(IOrcadImporterOption* option) const {
    OleCheck(option->SetConvertOrcadShapes(Check_ConvertOrcadShapes->Checked()));
    OleCheck(option->SetAutopositionParameters(Check_ParamAutoposition->Checked()));
    OleCheck(option->SetUnmarkManualParameters(Check_UnmarkManualParam->Checked()));
    int32_t coord = 0;
    // With a text such as "abc" the setter is not called and the file's option keeps the spacing
    // it had, while the sheet setting below is still applied.
    if (SpacingValue(coord)) OleCheck(option->SetPinToPinSpacing(coord));
    OleCheck(option->SetResizeSheet(Check_ResizeSCHSheet->Checked()));
}

// ---------------------------------------------------------------------------
// TSCHSheetOptionFrame

TSCHSheetOptionFrame::TSCHSheetOptionFrame(TComponent* owner, TWinControl* parent) : TPanel(owner) {
    FrameBase(this, parent, "SCHSheetOptionFrame");
    Label(owner, this, "Label_SheetHeading", "Sheet-Specific Options", 16, 8, 600);
    Label_SCHTitleBlock = Label(
        owner, this, "Label_SCHTitleBlock",
        "OrCAD title blocks are imported as schematic components. Quorin Designer also supports this feature. "
        "However, the title blocks in Quorin Designer are limited to two types, namely \"Standard\" and \"ANSI\", "
        "and the graphics for them are not editable. If this is undesirable, templates can be used to provide a "
        "more flexible solution. Templates allow any graphical data to be placed onto a schematics sheet.",
        16, 32, 600, 80);
    Check_StripOrcadTitleBlock =
        Check(owner, this, "Check_StripOrcadTitleBlock", "Strip OrCAD Title Blocks", 16, 116, 300);
    Check_SCHTitleBlock = Check(owner, this, "Check_SCHTitleBlock", "Enable Schematic Title Blocks", 16, 140, 240);
    // Made without entries; LoadFromPreference supplies them from the same name table that the ini
    // file uses.
    Combo_SCHTitleBlock = Choice(owner, this, "Combo_SCHTitleBlock", {}, 260, 138, 140);
    // The junction text runs from 176 to 240, which leaves 10 before its caption at 250.
    Label_SCHJunction = Label(
        owner, this, "Label_SCHJunction",
        "There are two types of junctions in Quorin Designer, manual junctions and auto-junctions. Auto-junctions "
        "are automatically calculated depending on the design and they cannot be manually placed or removed by the "
        "user. In contrast, users can place and remove manual junctions and the system will not try to remove them, "
        "even if the design has changed.",
        16, 176, 600, 64);
    Label(owner, this, "Label_ImportJunctionCaption", "Import OrCAD Junctions :", 16, 250, 140);
    Combo_ImportJunction = Choice(owner, this, "Combo_ImportJunction", {}, 160, 248, 180);
}

void TSCHSheetOptionFrame::LoadFromPreference(const TPADSOrcadImporterPreference& preference) {
    const TPADSOrcadImporterOption& o = preference.Option;
    Check_StripOrcadTitleBlock->SetChecked(o.StripTitleBlocks);
    Check_SCHTitleBlock->SetChecked(o.EnabledSCHTitleBlocks);
    // The entries are added in index order, so an entry's position in the combo is also the number
    // stored in the preference.
    FillChoice(Combo_SCHTitleBlock, PADSOrcadTitleBlockStyleName(0), PADSOrcadTitleBlockStyleName(1),
               o.SCHTitleBlockStyle);
    FillChoice(Combo_ImportJunction, PADSOrcadJunctionTypeName(0), PADSOrcadJunctionTypeName(1),
               o.ImportJunctionType);
}

void TSCHSheetOptionFrame::SaveToPreference(TPADSOrcadImporterPreference& preference) const {
    TPADSOrcadImporterOption& o = preference.Option;
    o.StripTitleBlocks = Check_StripOrcadTitleBlock->Checked();
    o.EnabledSCHTitleBlocks = Check_SCHTitleBlock->Checked();
    // The style is saved even while title blocks are switched off, so clearing the check box does
    // not lose the choice.
    o.SCHTitleBlockStyle = ChosenIndex(Combo_SCHTitleBlock);
    o.ImportJunctionType = ChosenIndex(Combo_ImportJunction);
}

void TSCHSheetOptionFrame::ApplyToOption(IOrcadImporterOption* option) const {
    OleCheck(option->SetStripTitleBlocks(Check_StripOrcadTitleBlock->Checked()));
    OleCheck(option->SetEnabledSCHTitleBlocks(Check_SCHTitleBlock->Checked()));
    // The combo's position is passed on as a plain number, so the order of the entries decides
    // which style the importer receives. The junction type below works the same way.
    OleCheck(option->SetSCHTitleBlockStyle(ChosenIndex(Combo_SCHTitleBlock)));
    OleCheck(option->SetImportJunctionType(ChosenIndex(Combo_ImportJunction)));
}
