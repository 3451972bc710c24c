/*
 * Answers which icon kind a document has and keeps a single icon manager for the unit, made by the
 * init function and freed by the finalize function.
 */
#include "DocIconManager_DxDesigner.h"

#include "ImportInterface_DxDesigner.h"
#include "RT_Runtime.h"

namespace {

TDxDesignerDocIconManager* gIcons = nullptr;

}  // namespace

AnsiString TDxDesignerDocIconManager::GetKindOfFile(const AnsiString& fileName) {
    uint8_t kind = 0;
    // A DxDesigner folder is settled here; a folder kind other than dxProjectFolder counts as a
    // library.
    if (GetDxDesignerFolderKind(fileName, kind)) return kind == dxProjectFolder ? "DxDesigner_SCH" : "DxDesigner_SCHLIB";
    return TDocIconManager::GetKindOfFile(fileName);
}

TDxDesignerDocIconManager* DxDesignerDocIcons() { return gIcons; }

void InitDocIconManagerDxDesignerUnit() {
    // A repeated call keeps the manager and its icons as they are.
    if (gIcons) return;
    gIcons = new TDxDesignerDocIconManager;
    for (const char* kind : {"ProjectGroup", "PCBPROJECT", "PCB", "PCBLIB", "SCH", "SCHLIB", "INTEGRATEDLIBRARY"})
        gIcons->AddIcon(kind, AnsiString());
    gIcons->AddIcon("DxDesigner_SCH", GetButtonsFolder() + "DxSCH.bmp");
    gIcons->AddIcon("DxDesigner_SCHLIB", GetButtonsFolder() + "DxSCHLIB.bmp");
}

void FinalizeDocIconManagerDxDesignerUnit() {
    delete gIcons;
    gIcons = nullptr;
}
