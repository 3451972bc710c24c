// The wizard's common options: linked libraries imported by default, how
// gridded and hatched boxes are drawn, and the CLASS values kept out of the
// bill of materials and of the engineering-change process.
#pragma once

#include "ExtCtrls.h"

class TDxDesignerImporterOption;
class TDxDesignerImporterPreference;
class TXPCheckBox;
class TXPComboBox;
class TXPEdit;

class TCommonOptionFrame : public TPanel {
public:
    TCommonOptionFrame(TComponent* owner, TWinControl* parent);
    void LoadFromPreference(const TDxDesignerImporterPreference& preference);
    void SaveToPreference(TDxDesignerImporterPreference& preference) const;
    void SaveToOption(TDxDesignerImporterOption& option) const;

    TXPCheckBox* CheckBox_LinkedLibraries;
    TXPComboBox* ComboBox_BoxFill;
    TXPEdit* Edit_NoBom;
    TXPEdit* Edit_NoEco;
};

// The index of "Hollow" or "Solid" (letter case ignored), else fallback.
uint8_t BoxFillConversionFromText(const AnsiString& text, uint8_t fallback);
