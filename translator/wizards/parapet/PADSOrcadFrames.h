// The two schematic option pages of the combined wizard: general options
// (shapes, parameters, pin spacing) and sheet options (title blocks,
// junctions). Each copies the preferences into its controls, back again,
// and onto an OrCAD file's own options.
#pragma once

#include "ExtCtrls.h"
#include "OrcadImporterIntf.h"
#include "StdCtrls.h"

class TPADSOrcadImporterPreference;
class TXPCheckBox;
class TXPComboBox;
class TXPEdit;

class TSCHCommonOptionFrame : public TPanel {
public:
    TSCHCommonOptionFrame(TComponent* owner, TWinControl* parent);

    // The spacing shows in mils.
    void LoadFromPreference(const TPADSOrcadImporterPreference& preference);
    // A spacing that does not parse leaves the stored value.
    void SaveToPreference(TPADSOrcadImporterPreference& preference) const;
    // Raises on a failing status; the spacing only when it parses.
    void ApplyToOption(IOrcadImporterOption* option) const;

    TLabel* Label_OrcadProperty;
    TXPCheckBox* Check_ConvertOrcadShapes;
    TXPCheckBox* Check_ParamAutoposition;
    TXPCheckBox* Check_UnmarkManualParam;
    TLabel* Label_SCHSpacing;
    TXPEdit* Edit_SCHSpacingCoord;
    TXPCheckBox* Check_ResizeSCHSheet;

private:
    bool SpacingValue(int32_t& coord) const;
};

class TSCHSheetOptionFrame : public TPanel {
public:
    TSCHSheetOptionFrame(TComponent* owner, TWinControl* parent);

    void LoadFromPreference(const TPADSOrcadImporterPreference& preference);
    void SaveToPreference(TPADSOrcadImporterPreference& preference) const;
    void ApplyToOption(IOrcadImporterOption* option) const;

    TLabel* Label_SCHTitleBlock;
    TXPCheckBox* Check_StripOrcadTitleBlock;
    TXPCheckBox* Check_SCHTitleBlock;
    TXPComboBox* Combo_SCHTitleBlock;
    TLabel* Label_SCHJunction;
    TXPComboBox* Combo_ImportJunction;
};
