// Parapet, the combined PADS and OrCAD import plug-in. Its start-up reads
// the preferences, makes the icon table and the adapter manager and then
// the controller GetImporterController hands out; its shut-down undoes that
// in reverse, writing the preferences.
#include "PADSOrcadController.h"
#include "PADSOrcadDocIcons.h"
#include "PADSOrcadFiles.h"
#include "PADSOrcadImporterOption.h"
#include "RT_Startup.h"

namespace {

void StartParapet() {
    StartPADSOrcadImporterPreferences();
    StartPADSOrcadDocIcons();
    StartPADSOrcadImporterManager();
    SetImporterController(new TImporterController_PADSOrcad);
}

void StopParapet() {
    SetImporterController(nullptr);
    StopPADSOrcadImporterManager();
    StopPADSOrcadDocIcons();
    StopPADSOrcadImporterPreferences();
}

}  // namespace

QUORIN_LIBRARY_STARTUP(StartParapet, StopParapet)
QUORIN_IMPORTER_ENTRY_POINT()
