// Test support for Trellis: the shared test install with the platform
// libraries (and for the command tests quorin, Atrium, Palisade and
// Trellis), and the fixtures copied or written into its work folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestInstall.h"

namespace trellistest {

std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
bool Contains(const std::string& text, const std::string& part);
// tests/fixtures/orcad_layout/<name>
std::string Fixture(const std::string& name);

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

class TrellisInstall : public ::testing::Test, protected quorintest::TTestInstall {
protected:
    // The platform libraries are in System from the start.
    TrellisInstall();
    void TearDown() override { StopHost(); }

    void AddSystemLibrary(const std::string& fileName);
    // quorin, its libraries, Atrium, Palisade and Trellis.
    void AddCommandLine();
    std::string WorkCopy(const std::string& name, const std::string& as = std::string());
    std::string WorkFile(const std::string& name, const std::vector<uint8_t>& bytes);
    Outcome Quorin(std::vector<std::string> args) const;
};

}  // namespace trellistest
