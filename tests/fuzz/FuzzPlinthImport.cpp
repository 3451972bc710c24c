// Plexwrighter text circuits read and translated onto a started host: the
// circuit libraries of the fixture writer are imported once into a library
// folder, then each input is built into sheets of a fresh output folder.
#include <filesystem>

#include "FuzzImport.h"
#include "Forms.h"
#include "FuzzSupport.h"
#include "PWCircuitWriter.h"
#include "PW_DataModel.h"
#include "StatusHandler.h"

namespace {

struct TLibraries {
    std::string Device, User, Output;
};

void Paths(TPlexwrighterDataModel& model, const TLibraries& libraries) {
    model.DeviceLibPath = libraries.Device;
    model.UserLibPath = libraries.User;
    model.LibraryOutputFolder = libraries.Output;
    model.ModelOutputFolder = libraries.Output + "models/";
}

// The host, and the partner libraries written and imported into it once.
const TLibraries& Libraries() {
    static const TLibraries libraries = [] {
        fuzz::StartImportHost();
        // What the plug-in does when it loads: its forms layer and the
        // application object the library build yields to.
        InitForms();
        TLibraries made{fuzz::WorkFolder() + "circuit_DEVICE.LIB", fuzz::WorkFolder() + "circuit_USER.LIB",
                        fuzz::FreshFolder("libraries")};
        pwfixture::WriteFile(made.Device, pwfixture::DeviceLibBytes(pwfixture::CircuitDeviceLib()));
        pwfixture::WriteFile(made.User, pwfixture::UserLibBytes(pwfixture::CircuitUserLib()));
        TPlexwrighterDataModel model;
        Paths(model, made);
        model.LibraryImport = model.ImportDeviceLib = model.ImportUserLib = true;
        if (!model.ImportLibraries(false, nullptr, nullptr, made.Output, fuzz::NewSinkLogSection().get())) {
            std::fprintf(stderr, "fuzz: the circuit libraries were not imported\n");
            std::abort();
        }
        return made;
    }();
    return libraries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TLibraries& libraries = Libraries();
    TPlexwrighterDataModel model;
    Paths(model, libraries);
    model.CircuitImport = model.UseLoadedDevices = true;
    model.CircuitFilePath = fuzz::FreshFolder("circuit") + "circuit.CKT";
    pwfixture::WriteFile(model.CircuitFilePath, std::string(reinterpret_cast<const char*>(data), size));
    ComPtr<IHandler_Status> status(new TStatusHandler);
    try {
        model.ImportCircuit(false, status.get(), nullptr, fuzz::FreshFolder("sheets"), fuzz::NewSinkLogSection().get());
    } catch (const std::exception&) {
        // A circuit that cannot be built raises with its reason, as in the importer.
    }
    fuzz::CloseDocuments();
    return 0;
}
