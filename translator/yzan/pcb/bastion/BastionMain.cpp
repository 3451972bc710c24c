// Bastion's library: the server "LoadYZANPCB", the importer controller
// "YZAN", and the PCB editor's and the host loader's entry points.
#include "ImporterController.h"
#include "RT_PcbApi.h"
#include "RT_Startup.h"
#include "RT_StartupCom.h"
#include "YZANController.h"
#include "YZANDocIcons.h"
#include "YZANFileAdapters.h"
#include "YZANFileStructure.h"
#include "YZANImptPreference.h"
#include "YZANImport.h"
#include "YZANRecognise.h"
#include "YZANServerModule.h"

namespace {

void Start() {
    InitComStartupUnit();
    CreateYZANDocIcons();
    InitYZANImptPreferenceUnit();
    InitBastionObjectManager();
    MapYZANFileAdapters();
    MapFileStructureAdapters();
    SetImporterController(new TImporterController_YZANAscii);
}

void Stop() {
    SetImporterController(nullptr);
    FinalizeBastionObjectManager();
    FinalizeYZANImptPreferenceUnit();
    FreeYZANDocIcons();
    FinalizeComStartupUnit();
}

// Nothing is thrown across the entry points: a failure answers false.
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

QUORIN_EXPORT HRESULT ServerFactory(IClient* client, IServerModule** module) {
    return CreateServerModule<TLoadYZANServerModule>(module, client);
}

QUORIN_EXPORT bool RecognisedPCBFile(const PcbShortString* fileName) {
    return fileName && Guard([&] { return RecognisedPCBFile(fileName->Str()); }, false);
}

// The board handle is pointer-sized, as the host's handles are.
QUORIN_EXPORT bool ImportFileIntoPcb(const PcbShortString* fileName, const PcbShortString*, PcbHandle boardHandle) {
    return fileName && Guard([&] { return ImportFileIntoPcb(fileName->Str(), boardHandle); }, false);
}

QUORIN_EXPORT bool YZANAscii16PCBValidator(const char* parameters) {
    return Guard([&] { return ValidateYZANPcbParameters(parameters); }, false);
}

QUORIN_EXPORT int32_t YZANAscii16PCBLoader(const char* parameters) {
    return Guard([&] { return LoadYZANPcbParameters(parameters); }, 1);
}
