// Rampart's library: the importer controller "AllegroPCB" and its units'
// start and stop, in the order the units are linked.
#include "AllegroFile.h"
#include "DocIcons_Allegro.h"
#include "ImporterController_Allegro.h"
#include "Preference_Allegro.h"
#include "RT_Startup.h"

namespace {

void Start() {
    ResetAllegroReadContext();
    InitAllegroDocIcons();
    InitAllegroPreferenceUnit();
    InitAllegroObjectManager();
    SetImporterController(new TImporterController_Allegro);
}

void Stop() {
    SetImporterController(nullptr);
    FinalizeAllegroObjectManager();
    FinalizeAllegroPreferenceUnit();
    FinalizeAllegroDocIcons();
}

}  // namespace

QUORIN_LIBRARY_STARTUP(Start, Stop)
QUORIN_IMPORTER_ENTRY_POINT()
