/*
 * Owns the manager that maps importer files and log report classes to their interface adapters.
 * Init must run before DxDesignerObjectManager is called and Finalize after the last use, since
 * the accessor dereferences the shared pointer directly.
 */
#include "InterfaceAdapters_DxDesigner.h"

#include "ImportInterface_DxDesigner.h"

namespace {

TMappedAdaptedObjectManager* gManager = nullptr;

// A project folder names its own target: a folder and a project group.
class TDxSCHFileAdapter : public TImporterFileAdapter, public IImporterFileProject {
public:
    using TImporterFileAdapter::TImporterFileAdapter;
    QUORIN_ADAPTER_INTERFACES(TImporterFileAdapter, IImporterFileProject)

    HRESULT GetProjectTarget(WideString& folderName, WideString& projectName, bool& freeDocuments) override {
        // Cleared first and assigned only after ProjectTarget returns, so a failure there leaves
        // both names empty.
        folderName.clear();
        projectName.clear();
        freeDocuments = false;
        return Guarded([&] {
            AnsiString folder, project;
            ObjectAs<TDxSCHFile>()->ProjectTarget(folder, project);
            folderName = AnsiToWide(folder);
            projectName = AnsiToWide(project);
        });
    }
};

}  // namespace

TAdaptedObjectManager& DxDesignerObjectManager() { return *gManager; }

void InitInterfaceAdaptersDxDesignerUnit() {
    // A repeated call keeps the existing manager and its mappings.
    if (gManager) return;
    gManager = new TMappedAdaptedObjectManager;
    gManager->Map<TImporterFile, TImporterFileAdapter>();
    // Only project folders get the adapter with IImporterFileProject; library files have no entry
    // of their own here.
    gManager->Map<TDxSCHFile, TDxSCHFileAdapter>();
    MapLogReportAdapters<DxDesignerObjectManager>(*gManager);
}

void FinalizeInterfaceAdaptersDxDesignerUnit() {
    delete gManager;
    gManager = nullptr;
}
