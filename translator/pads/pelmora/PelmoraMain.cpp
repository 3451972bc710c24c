// Pelmora's library: the importer controller "PADS", the PCB editor's
// entry points for PADS PCB designs and decal libraries and the schematic
// editor's for PADS Logic designs.
#include "PadsController.h"
#include "PadsDocIcons.h"
#include "PadsLoad.h"
#include "PadsLogicFile.h"
#include "PadsLogicTranslateDialog.h"
#include "PadsLogicTranslator.h"
#include "PadsTranslateDialog.h"
#include "PadsWizardForm.h"
#include "PadsReader.h"
#include "PadsTranslator.h"
#include "RT_PcbApi.h"
#include "RT_Startup.h"

namespace {

// The three dialog hooks at the end are plain pointers that Stop sets back to null.
// ClearPadsTranslatorUnitState is the one call without a counterpart there.
void Start() {
    InitPadsImporterPreferencesUnit();
    ClearPadsTranslatorUnitState();
    StartPadsDocIcons();
    InitPelmoraObjectManager();
    SetImporterController(new TImporterController_PADS);
    PadsLogicOptionsDialog = &RunPadsLogicTranslateDialog;
    PadsOptionsDialogFactory = &RunPadsTranslateDialog;
    PadsMappingEditor = &EditPadsFileMapping;
}

// Undoes Start from the end: hooks and controller go first, while the object manager, icons and
// preferences set up before them still stand.
void Stop() {
    PadsLogicOptionsDialog = nullptr;
    PadsOptionsDialogFactory = nullptr;
    PadsMappingEditor = nullptr;
    SetImporterController(nullptr);
    FinalizePelmoraObjectManager();
    StopPadsDocIcons();
    FinalizePadsImporterPreferencesUnit();
}

// Turns whatever f throws into the failure value. Since this is noexcept, an exception that got
// past the catch would terminate the process.
template <class F>
auto Guard(F&& f, decltype(f()) failure) noexcept -> decltype(f()) {
    try {
        return f();
    } catch (...) {
        return failure;
    }
}

}  // namespace

QUORIN_LIBRARY_STARTUP(Start, Stop)
QUORIN_IMPORTER_ENTRY_POINT()

QUORIN_EXPORT bool RecognisedPCBFile(const PcbShortString* fileName) {
    // The null test comes first because the lambda reads fileName.
    return fileName && Guard([&] { return RecognisedPCBFile(fileName->Str()); }, false);
}

QUORIN_EXPORT bool ImportFileIntoPcb(const PcbShortString* fileName, const PcbShortString*, PcbHandle boardHandle) {
    // The inner call has two arguments, so it resolves to another overload and not back to this
    // export, whose second string is ignored.
    return fileName && Guard([&] { return ImportFileIntoPcb(fileName->Str(), boardHandle); }, false);
}

QUORIN_EXPORT bool RecognisedSchFile(const PcbShortString* fileName) {
    return fileName && Guard([&] { return RecognisedSchFile(fileName->Str()); }, false);
}

QUORIN_EXPORT bool ImportFileIntoSch(const PcbShortString* fileName, const PcbShortString*, void* documentHandle) {
    // Only the name is tested here; documentHandle is handed on as it came.
    return fileName && Guard([&] { return ImportFileIntoSch(fileName->Str(), documentHandle); }, false);
}
