// Writes DEVICE.LIB and USER.LIB files byte for byte from a readable
// description of their devices, for the tests and the benchmark (no
// Plexwrighter library is at hand to test with).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pwfixture {

struct Pin {
    int32_t x = 0, y = 0;
    char direction = 'n';
    std::string name;
    char bubble = 0;
};

struct Shape {
    int32_t kind = 0, colour = 1;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
    int32_t pointCount = 0;
};

struct Device {
    int32_t kind = 1;
    std::string name;  // written into the 16-byte field as it stands
    std::vector<Pin> pins;
    std::vector<int32_t> pinNumData;
    int32_t partCount = 0;
    int32_t flags = 0x1800;
    // Texts of IndexData; empty texts get offset 0. Equal texts share one offset.
    std::string comment, designator, description, busData, spiceTemplate;
    // The model reference (an "ALIAS:" names the model) and package texts.
    std::string modelReference, package;
    std::string defaultPrefix = "U";
    char spicePrefix = 'X';
    std::vector<Shape> shapes;
    std::vector<int32_t> integerData;
    std::vector<double> doubleData;
    std::vector<std::string> stringData;
    // USER.LIB kind 163: the shapes are skipped by a byte count of this many bytes.
    int32_t skippedShapeBytes = 0;
    // USER.LIB: the device count of the embedded circuit (above 1: a macro);
    // the circuit itself is not written, the next-entry position passes it.
    int32_t embeddedDevices = 0;
    // With one embedded device: that device's name, an empty 242-byte
    // instance record and this many wires follow.
    int32_t embeddedWires = 0;
    // USER.LIB: a whole embedded circuit written in place of the two above.
    std::string embeddedCircuit;
};

struct DeviceLib {
    std::string headerWord = "PLEX WRIGHTER DEVICE VER";
    float version = 5.0f;
    int32_t sizes[6] = {3, 4, 1, 2, 1, 1};  // PinXLength .. BubbleYRadius
    std::vector<Device> devices;
};

struct UserLib {
    int32_t version = 11;
    std::string headerWord = "Plexwrighter UserLib32";
    std::vector<Device> devices;
};

// The 254-byte record of a device with what follows it (no shapes).
std::string RecordBody(const Device& device);
std::string Shapes(const Device& device);
std::string DeviceLibBytes(const DeviceLib& lib);
std::string UserLibBytes(const UserLib& lib);
void WriteFile(const std::string& path, const std::string& bytes);

// Packs up to five 6-bit character groups into a negative PinNumData entry.
int32_t PackedPinNumber(const std::vector<int32_t>& groups);

// The devices of the DEVICE.LIB fixture: RES, BATTERY, GROUND, a
// two-part 4011, a device with every shape kind, and CHIP (a '{RESET}' pin,
// power pins in its bus data, a template giving pin types).
DeviceLib StandardDeviceLib();
// Two user devices, the second of kind 163 with its shapes skipped.
UserLib StandardUserLib();
// Devices that name the models of tests/fixtures/plexwrighter/models: 'Q'
// with "ALIAS:QBC547B", 'q' without a file of its own, 'Q' falling back to
// NPN.MOD, 'Q' through a ".PARAM ... FILE:" line, 'X' subcircuits (with
// parameters, with a package line, without a ".SUB"), a model file without
// a transistor, a bad ".PARAM" line, "V SOURCE" and ".NODESET".
DeviceLib ModelDeviceLib();

}  // namespace pwfixture
