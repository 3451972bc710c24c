// Writes the Plexwrighter fuzz seeds (the fixture writer's standard DEVICE.LIB
// and USER.LIB) into the folder given: no Plexwrighter library is at hand to
// seed from.
#include <string>

#include "PWFixtureWriter.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string folder = std::string(argv[1]) + "/";
    pwfixture::WriteFile(folder + "DEVICE.LIB", pwfixture::DeviceLibBytes(pwfixture::StandardDeviceLib()));
    pwfixture::WriteFile(folder + "USER.LIB", pwfixture::UserLibBytes(pwfixture::StandardUserLib()));
    return 0;
}
