// The document-kind icons of the plug-in: the host's kinds and the two
// DxDesigner folder kinds.
#pragma once

#include "DocIconManager.h"

class TDxDesignerDocIconManager : public TDocIconManager {
public:
    // "DxDesigner_SCH" or "DxDesigner_SCHLIB" for a DxDesigner folder, else
    // the host's kind.
    AnsiString GetKindOfFile(const AnsiString& fileName) override;
};

TDxDesignerDocIconManager* DxDesignerDocIcons();
void InitDocIconManagerDxDesignerUnit();
void FinalizeDocIconManagerDxDesignerUnit();
