// Writes Plexwrighter 2000 text circuits (".CKT") line by line from a
// readable description, and the binary circuits that USER.LIB macros carry,
// for the tests and the benchmark (no Plexwrighter circuit is at hand).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "PWFixtureWriter.h"

namespace pwfixture {

struct CktDevice {
    std::string name;  // the library device
    int32_t kind = 1, x = 0, y = 0;
    int32_t nodeTotal = 2, nodeCount = 2;
    std::vector<int32_t> nodes = {0, 1, 2};  // nodeTotal + 1 values
    std::string connectorText;               // Input and Output devices
    std::string instance = "I1";
    int32_t flags = 0x1B00, orientation = 0;
    std::string value, designator, description, supply, spiceTemplate, sixth, modelReference, package;
    int32_t valueBox[4] = {1, 0, 3, -2}, designatorBox[4] = {1, 0, 3, 2};
    std::vector<int32_t> pinNumData;  // written with one more entry than counted
    int32_t spicePrefix = 'X', partCount = 1, partNumber = 0;
    std::string prefix = "U";
    std::vector<int32_t> integerData;
    std::vector<double> doubleData;
    std::vector<std::string> stringData;
    std::vector<std::string> dataLines;  // kinds 79, 80 and 170
};

struct CktWire {
    int32_t flags = 0;
    int32_t ends[2] = {0, 0};
    int32_t links[2] = {0, 0};
    std::vector<std::pair<int32_t, int32_t>> vertices;
    // A damaged wire line: the fields written (12 when whole).
    int32_t fields = 12;
    int32_t vertexFields = 2;
};

struct CktText {
    int32_t height = -13, weight = 400, italic = 0;
    std::string face = "Arial";
    int32_t box[4] = {0, 0, 10, 2};  // left, top, right, bottom
    std::string text;
};

struct CktSimulation {
    std::string options = ".OPTIONS METHOD=GEAR RELTOL=0.001";
    int32_t enable = 0x11, spice = 0;
    std::string tfSource = "V1", tfReference;
    std::string dcPrimary = "V1", dcSecondary;
    std::string acLine = "100 1 10 1e6";
    std::string transientLine = "0 1e-3 1e-6 1e-5";
    std::string pzNode1 = "1", pzNode2 = "0";
    std::string noiseSource = "V1", noiseLine = "10 2 1 1e5";
    std::string sweepLine = "1 0 100 10";  // flags, temperature start, stop, step
    std::string parameter1 = "R1", parameter2;
    std::string monteCarloLine = "5 3.6 10 20 30 40 50 60 1";
    std::vector<std::string> specificTolerances = {"R1=5"};
};

struct Circuit {
    std::string version = "5.0";
    std::vector<std::string> probes;
    int32_t gear = 2, level = 2;
    std::string dvcc = "5.000 V", dvdd = "3.300 V", referenceNode = "0";
    std::string fourierLine = "1000 9";
    int32_t noisePoints = 4;
    int32_t savedA = 0, savedB = 0;
    // Header texts; real circuits hold absolute Windows paths there, the
    // first one spanning two lines.
    std::vector<std::string> headerTexts = {"C:\\PW2000\\CIRCUITS\\\r\nMINIMAL.CKT", "C:\\PW2000\\DEVICE.LIB",
                                            "Designer", "Rev A", ""};
    int32_t deviceCount = -1;  // -1: the devices' number
    std::vector<CktDevice> devices;
    std::vector<CktWire> wires;
    std::vector<CktText> texts;
    CktSimulation simulation;
    // What stands between numbers on a line ("  " as real files have).
    std::string blank = " ";
};

// A counted text: its length (CR LF counting as one) and the text.
std::string Counted(const std::string& text);
std::string CircuitText(const Circuit& circuit);

// A device of an embedded circuit.
struct EmbeddedDevice {
    std::string name;
    int32_t kind = 1, x = 0, y = 0;
    std::string designator, value;
    int32_t flags = 0x300;
};
struct EmbeddedCircuit {
    std::vector<EmbeddedDevice> devices;
    std::vector<std::vector<std::pair<int32_t, int32_t>>> wires;
    std::vector<std::string> texts;
};
std::string EmbeddedCircuitBytes(const EmbeddedCircuit& circuit);

// DEVICE.LIB with what circuits place: the standard devices and "+V",
// Input, Output, OP AMP and SAVE-.
DeviceLib CircuitDeviceLib();
// USER.LIB with macros: MACA holds a resistor and MACB; MACB two resistors;
// LOOPA holds LOOPB, which holds LOOPA again; SELFM holds a resistor and
// itself.
UserLib CircuitUserLib();
// The minimal circuit: one resistor, one wire of two vertices, no texts.
Circuit MinimalCircuit();
// A device of the libraries above, placed at x, y with its designator.
CktDevice PlacedDevice(const std::string& name, int32_t x, int32_t y, const std::string& designator);

}  // namespace pwfixture
