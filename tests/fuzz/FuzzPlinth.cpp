// The Plexwrighter library reader: the bytes as DEVICE.LIB beside a sound
// USER.LIB, and as USER.LIB beside a sound DEVICE.LIB (both partners from
// the fixture writer), read to the end of their devices.
#include "FuzzSupport.h"
#include "PWFixtureWriter.h"
#include "PW_DataModel.h"
#include "PW_Library.h"

namespace {

const std::string& Partner(bool deviceLib) {
    static const std::string device = [] {
        const std::string path = fuzz::WorkFolder() + "partner_DEVICE.LIB";
        pwfixture::WriteFile(path, pwfixture::DeviceLibBytes(pwfixture::StandardDeviceLib()));
        return path;
    }();
    static const std::string user = [] {
        const std::string path = fuzz::WorkFolder() + "partner_USER.LIB";
        pwfixture::WriteFile(path, pwfixture::UserLibBytes(pwfixture::StandardUserLib()));
        return path;
    }();
    return deviceLib ? device : user;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool asDeviceLib : {true, false}) {
        const std::string path = fuzz::WriteInput(data, size, asDeviceLib ? "DEVICE.LIB" : "USER.LIB");
        TPlexwrighterDataModel model;
        model.DeviceLibPath = asDeviceLib ? path : Partner(true);
        model.UserLibPath = asDeviceLib ? Partner(false) : path;
        model.LibraryImport = true;
        model.ImportDeviceLib = model.ImportUserLib = true;
        model.OpenDeviceLibReader();
        model.OpenUserLibReader();
        model.Library->LoadLibraries();
    }
    return 0;
}
