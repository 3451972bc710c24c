/*
 * Admits a file to a project only when it is a TDxDesignerFile that the base class accepts too,
 * and refuses a second project folder.
 */
#include "ProjectManager_DxDesigner.h"

#include "ImportInterface_DxDesigner.h"

bool TDxDesignerProject::CanAddFile(TImporterFile* file) {
    auto* dx = dynamic_cast<TDxDesignerFile*>(file);
    if (!dx || !TProject::CanAddFile(file)) return false;
    if (dx->Kind != dxProjectFolder) return true;
    for (int32_t i = 0; i < GetFileCount(); ++i) {
        const auto* held = dynamic_cast<const TDxDesignerFile*>(GetFile(i));
        if (held && held->Kind == dxProjectFolder) return false;
    }
    return true;
}
