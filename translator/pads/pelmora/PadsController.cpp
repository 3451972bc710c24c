#include "PadsController.h"

#include "LogReport.h"
#include "PadsLoad.h"

namespace {

TMappedAdaptedObjectManager* gManager = nullptr;

const char* KindName(uint8_t kind) {
    switch (kind) {
        case cPadsFilePcb: return "PADS_PCB";
        case cPadsFilePcbLib: return "PADS_PCBLib";
        case cPadsFileLogic: return "PADS_Logic";
        default: return "";
    }
}

}  // namespace

TAdaptedObjectManager& PelmoraObjectManager() { return *gManager; }

void InitPelmoraObjectManager() {
    gManager = new TMappedAdaptedObjectManager;
    gManager->Map<TImporterFile, TImporterFileAdapter>();
    MapLogReportAdapters<PelmoraObjectManager>(*gManager);
}

void FinalizePelmoraObjectManager() {
    delete gManager;
    gManager = nullptr;
}

TImporterController_PADS::TImporterController_PADS()
    : TImporterController("PADS", "PADS ASCII Design And Library Files") {
    AddDocKind("PADS_PCB", "PADS ASCII PCB (*.ASC)");
    AddDocKind("PADS_PCBLib", "PADS ASCII PCB Library (*.D)");
    AddDocKind("PADS_Logic", "PADS ASCII Logic (*.TXT)");
}

HRESULT TImporterController_PADS::GetDocKindOfFile(const WideString& fileName, WideString& kind) {
    kind.clear();
    return SafeCall([&] {
        if (std::unique_ptr<TPADSFile> file = CreatePadsFile(WideToAnsiString(fileName)))
            kind = AnsiToWide(KindName(file->Kind));
    });
}

// The PCB kinds import here; Logic designs and schematic libraries are
// recognised but not imported yet.
HRESULT TImporterController_PADS::CanImportFile(const WideString& fileName, bool& result) {
    result = false;
    return SafeCall([&] {
        std::unique_ptr<TPADSFile> file = CreatePadsFile(WideToAnsiString(fileName));
        result = file && (file->Kind == cPadsFilePcb || file->Kind == cPadsFilePcbLib);
    });
}

HRESULT TImporterController_PADS::CreateImporterFile(const WideString& fileName, IImporterFile*& file) {
    file = nullptr;
    return SafeCall([&] {
        std::unique_ptr<TPADSFile> created = CreatePadsFile(WideToAnsiString(fileName));
        if (!created || (created->Kind != cPadsFilePcb && created->Kind != cPadsFilePcbLib)) return;
        if (PelmoraObjectManager().GetInterface(created.get(), file)) created.release();
    });
}
