// Plinth, the Plexwrighter 2000 import plug-in: its start-up creates the
// adapter manager, loads the preferences, registers the document-kind icons
// and makes the controller that GetImporterController hands out; its
// shut-down undoes that in reverse, saving the preferences.
#include "PW_Controller.h"
#include "PW_Import.h"
#include "RT_Startup.h"

namespace {

void StartPlinth() {
    StartPW2000ImporterManager();
    StartPW2000Preferences();
    StartPW2000DocIcons();
    SetImporterController(new TImporterController_PW);
}

void StopPlinth() {
    SetImporterController(nullptr);
    StopPW2000DocIcons();
    StopPW2000Preferences();
    StopPW2000ImporterManager();
}

}  // namespace

QUORIN_LIBRARY_STARTUP(StartPlinth, StopPlinth)
QUORIN_IMPORTER_ENTRY_POINT()

// The host's loader convention: "FileName=<path>|FileType=CKT" or "...=LIB".
QUORIN_EXPORT bool PW2000Validator(const char* parameters) { return ValidatePW2000(parameters); }
