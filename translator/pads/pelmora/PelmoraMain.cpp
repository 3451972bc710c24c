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

// The editor road: the file read into the board the host has open for it.
bool ImportIntoBoard(const AnsiString& fileName, PcbHandle boardHandle) {
    if (!RecognisedPCBFile(fileName)) return false;
    ClearPadsTranslatorUnitState();
    TPadsFileStructure structure;
    structure.FileName = fileName;
    TPADSReader reader;
    if (!reader.LoadFile(structure, fileName)) return false;
    TPadsTranslator translator(boardHandle, &structure);
    return translator.Translate();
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
    return fileName && Guard([&] { return ImportIntoBoard(fileName->Str(), boardHandle); }, false);
}
