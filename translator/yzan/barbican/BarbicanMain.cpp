// Barbican's exports: the older server factory, the PCB editor's hooks and
// the file-kind description. Every export catches and answers false.
#include "BarbicanServer.h"

namespace {

struct Loader {
    Loader() {
        try {
            barbican::InitializeBarbican();
        } catch (...) {
        }
    }
} gLoader;

}  // namespace

QUORIN_EXPORT void ServerFactory(barbican::IServerModule** module, IClient* client) {
    if (!module) return;
    *module = nullptr;
    try {
        auto* made = new barbican::TLoadYZANPCBServerModule(client);
        made->AddRef();
        *module = made;
    } catch (...) {
    }
}

QUORIN_EXPORT bool RecognisedPCBFile(const PcbShortString* fileName) {
    try {
        return fileName && barbican::RecognisedPCBFile(fileName->Str());
    } catch (...) {
        return false;
    }
}

QUORIN_EXPORT bool ImportFileIntoPcb(const PcbShortString* fileName, const PcbShortString*) {
    try {
        return fileName && barbican::ImportFileIntoPcb(fileName->Str());
    } catch (...) {
        return false;
    }
}

QUORIN_EXPORT const char* GetPcbImporterDescription() { return barbican::GetPcbImporterDescription(); }

// The "DESCRIPTION" resource: "||Wembo Ascii files (*.PCB)|||" in UTF-16
// with its terminating 0.
QUORIN_EXPORT const char16_t DESCRIPTION[] = u"||Wembo Ascii files (*.PCB)|||";
