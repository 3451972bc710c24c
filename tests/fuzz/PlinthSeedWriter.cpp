// Writes the Plexwrighter fuzz seeds into the folder given: the fixture
// writer's standard DEVICE.LIB and USER.LIB, and under circuits/ text
// circuits of the circuit writer (no Plexwrighter file is at hand to seed
// from).
#include <filesystem>
#include <string>

#include "PWCircuitWriter.h"
#include "PWFixtureWriter.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string folder = std::string(argv[1]) + "/";
    std::filesystem::create_directories(folder + "circuits");
    pwfixture::WriteFile(folder + "DEVICE.LIB", pwfixture::DeviceLibBytes(pwfixture::StandardDeviceLib()));
    pwfixture::WriteFile(folder + "USER.LIB", pwfixture::UserLibBytes(pwfixture::StandardUserLib()));

    pwfixture::Circuit minimal = pwfixture::MinimalCircuit();
    pwfixture::WriteFile(folder + "circuits/minimal.CKT", pwfixture::CircuitText(minimal));
    // A macro of USER.LIB placed beside the resistor, a text and a probe.
    pwfixture::Circuit macro = pwfixture::MinimalCircuit();
    pwfixture::CktDevice placed;
    placed.name = "MACA";
    placed.x = 40;
    placed.y = 20;
    placed.instance = "I2";
    placed.designator = "X1";
    macro.devices.push_back(placed);
    pwfixture::CktText text;
    text.text = "a note";
    macro.texts.push_back(text);
    macro.probes.push_back("V(1)");
    pwfixture::WriteFile(folder + "circuits/macro.CKT", pwfixture::CircuitText(macro));
    return 0;
}
