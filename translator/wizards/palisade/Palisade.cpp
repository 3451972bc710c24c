// Palisade, the OrCAD import plug-in: its start-up binds the loader
// libraries, creates the adapter manager, loads the preferences and makes
// the controller that GetImporterController hands out; its shut-down undoes
// that in reverse, saving the preferences.
#include "OrcadDocIcons.h"
#include "OrcadFiles.h"
#include "OrcadImporterController.h"
#include "OrcadImporterOption.h"
#include "OrcadLoaders.h"
#include "RT_ImportHostServices.h"
#include "RT_Startup.h"

namespace {

void StartPalisade() {
    StartOrcadImporterManager();
    BindOrcadLoaders(GetHostSystemFolder());
    StartOrcadImporterPreferences();
    StartOrcadDocIcons();
    // Handed out as the framework's controller interface; the OrCAD one is
    // reached through QueryInterface.
    TImporterController* controller = new TImporterController_Orcad;
    SetImporterController(controller);
}

void StopPalisade() {
    SetImporterController(nullptr);
    StopOrcadDocIcons();
    StopOrcadImporterPreferences();
    ReleaseOrcadLoaders();
    StopOrcadImporterManager();
}

}  // namespace

QUORIN_LIBRARY_STARTUP(StartPalisade, StopPalisade)
QUORIN_IMPORTER_ENTRY_POINT()
