#include "InterfaceAdapters_DxDesigner.h"

#include "ImportInterface_DxDesigner.h"

namespace {

TMappedAdaptedObjectManager* gManager = nullptr;

}  // namespace

TAdaptedObjectManager& DxDesignerObjectManager() { return *gManager; }

void InitInterfaceAdaptersDxDesignerUnit() {
    if (gManager) return;
    gManager = new TMappedAdaptedObjectManager;
    gManager->Map<TImporterFile, TImporterFileAdapter>();
    MapLogReportAdapters<DxDesignerObjectManager>(*gManager);
}

void FinalizeInterfaceAdaptersDxDesignerUnit() {
    delete gManager;
    gManager = nullptr;
}
