// Test support for Bastion: an install folder of its own whose System folder
// holds the platform libraries (and, for the command tests, the plug-ins and
// the quorin executable), a work folder with copies of the fixtures, a host
// started in this process, and quorin run as a child process.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestInstall.h"

namespace bastiontest {

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool Exists(const std::string& path);
bool Contains(const std::string& text, const std::string& part);
std::string Fixture(const std::string& name);  // tests/fixtures/yzan/<name>

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

class BastionInstall : public ::testing::Test, protected quorintest::TTestInstall {
protected:
    BastionInstall();
    void TearDown() override { StopHost(); }

    // Copies a built library of the System folder into the install.
    void AddSystemLibrary(const std::string& fileName);
    // Adds quorin, its libraries, Atrium and Bastion for the command tests.
    void AddCommandLine();
    // Copies tests/fixtures/yzan/<name> into the work folder; its new path.
    std::string WorkCopy(const std::string& name, const std::string& as = std::string());
    Outcome Quorin(std::vector<std::string> args) const;
};

}  // namespace bastiontest

class TWinControl;

namespace bastiontest {

// What a user would find cut off or covered on a form, one line each
// (the shared check of tests/common/LayoutFaults.h).
std::vector<std::string> LayoutFaults(TWinControl* root);

}  // namespace bastiontest
