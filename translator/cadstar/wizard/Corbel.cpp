// Corbel, the CADSTAR import plug-in: its start-up makes the adapter manager
// and the controller that GetImporterController hands out; its shut-down
// undoes that in reverse.
#include "CsImporterController.h"
#include "PcbTranslateUtils.h"
#include "RT_Startup.h"
#include "TranslateUtils.h"

namespace {

void StartCorbel() {
    StartCorbelObjectManager();
    SetImporterController(new TImporterController_CADSTAR);
}

void StopCorbel() {
    SetImporterController(nullptr);
    // Nothing of the last translation outlives the plug-in.
    SetCurrentBoard(nullptr);
    SetLogSection(nullptr);
    StopCorbelObjectManager();
}

}  // namespace

QUORIN_LIBRARY_STARTUP(StartCorbel, StopCorbel)
QUORIN_IMPORTER_ENTRY_POINT()
