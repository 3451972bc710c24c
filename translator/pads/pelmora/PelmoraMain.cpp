// Pelmora's library: the importer controller "PADS" and the PCB editor's
// entry points for PADS PCB designs and decal libraries.
#include "PadsController.h"
#include "PadsLoad.h"
#include "PadsReader.h"
#include "PadsTranslator.h"
#include "RT_PcbApi.h"
#include "RT_Startup.h"

namespace {

void Start() {
    InitPadsImporterPreferencesUnit();
    ClearPadsTranslatorUnitState();
    InitPelmoraObjectManager();
    SetImporterController(new TImporterController_PADS);
}

void Stop() {
    SetImporterController(nullptr);
    FinalizePelmoraObjectManager();
    FinalizePadsImporterPreferencesUnit();
}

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
    return fileName && Guard([&] { return RecognisedPCBFile(fileName->Str()); }, false);
}

QUORIN_EXPORT bool ImportFileIntoPcb(const PcbShortString* fileName, const PcbShortString*, PcbHandle boardHandle) {
    return fileName && Guard([&] { return ImportFileIntoPcb(fileName->Str(), boardHandle); }, false);
}
