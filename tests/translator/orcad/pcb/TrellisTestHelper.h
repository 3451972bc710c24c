// Test support for Trellis: an install folder of its own with the platform
// libraries (and for the command tests quorin, Atrium, Palisade and
// Trellis), a work folder, a host started in this process, and quorin run as
// a child process.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostApi.h"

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

class TrellisInstall : public ::testing::Test {
protected:
    TrellisInstall();
    ~TrellisInstall() override;
    void TearDown() override { StopHost(); }

    void AddSystemLibrary(const std::string& fileName);
    // quorin, its libraries, Atrium, Palisade and Trellis.
    void AddCommandLine();
    std::string WorkCopy(const std::string& name, const std::string& as = std::string());
    std::string WorkFile(const std::string& name, const std::vector<uint8_t>& bytes);

    host::Host& StartHost();
    void StopHost();
    Outcome Quorin(std::vector<std::string> args) const;

    std::string root_, install_, system_, work_;
    host::Host* host_ = nullptr;
};

}  // namespace trellistest
