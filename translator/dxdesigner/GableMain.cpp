// Gable's library: the importer controller "DxDesigner" and its singletons,
// started in the units' link order and stopped in reverse.
#include "DocIconManager_DxDesigner.h"
#include "DxDesignerImporterOption.h"
#include "ImporterController.h"
#include "ImporterController_DxDesigner.h"
#include "InterfaceAdapters_DxDesigner.h"
#include "RT_Startup.h"

namespace {

void Start() {
    InitPreferenceDxDesignerUnit();
    InitInterfaceAdaptersDxDesignerUnit();
    InitDocIconManagerDxDesignerUnit();
    SetImporterController(new TImporterController_DxDesigner);
}

void Stop() {
    SetImporterController(nullptr);
    FinalizeDocIconManagerDxDesignerUnit();
    FinalizeInterfaceAdaptersDxDesignerUnit();
    FinalizePreferenceDxDesignerUnit();
}

}  // namespace

QUORIN_LIBRARY_STARTUP(Start, Stop)
QUORIN_IMPORTER_ENTRY_POINT()
