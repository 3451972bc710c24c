// Plexwrighter text circuits: the bytes as a ".CKT" read into the data model
// (header, devices, wires, texts, simulation setup) beside the fixture
// writer's circuit libraries, which hold the devices and macros circuits place.
#include "FuzzSupport.h"
#include "PWCircuitWriter.h"
#include "PW_DataModel.h"
#include "PW_Library.h"

namespace {

// The partner libraries, written once: {DEVICE.LIB, USER.LIB}.
const std::pair<std::string, std::string>& Libraries() {
    static const std::pair<std::string, std::string> paths = [] {
        const std::string device = fuzz::WorkFolder() + "circuit_DEVICE.LIB";
        const std::string user = fuzz::WorkFolder() + "circuit_USER.LIB";
        pwfixture::WriteFile(device, pwfixture::DeviceLibBytes(pwfixture::CircuitDeviceLib()));
        pwfixture::WriteFile(user, pwfixture::UserLibBytes(pwfixture::CircuitUserLib()));
        return std::make_pair(device, user);
    }();
    return paths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TPlexwrighterDataModel model;
    model.DeviceLibPath = Libraries().first;
    model.UserLibPath = Libraries().second;
    model.CircuitFilePath = fuzz::WriteInput(data, size, "circuit.CKT");
    model.CircuitImport = true;
    model.OpenDeviceLibReader();
    model.OpenUserLibReader();
    if (model.Library->LoadLibraries() != 0) return 0;
    if (model.OpenCircuitReader()) model.ReadCircuitFile();
    return 0;
}
