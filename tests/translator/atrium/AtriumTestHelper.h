// Test support for the import manager: a fresh install folder whose System
// folder gets the plug-ins a test copies in, a host started on it, and the
// questions the tests ask of what it loaded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostApi.h"
#include "RT_Importer.h"

namespace atriumtest {

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool Exists(const std::string& path);
std::string Fixture(const std::string& name);  // tests/fixtures/<name>
// Whether a file of that path is mapped into this process.
bool IsMapped(const std::string& path);
std::string NameOf(IImporterController* controller);

class InstallFixture : public ::testing::Test {
protected:
    InstallFixture();
    ~InstallFixture() override;
    void TearDown() override { StopHost(); }

    // Copies the configurable importer into System as fileName, with its
    // configuration lines.
    void AddConfigImporter(const std::string& fileName, const std::vector<std::string>& config);
    void AddLibrary(const std::string& from, const std::string& fileName);
    void AddAtrium() { AddLibrary(ATRIUM_LIBRARY, "Atrium.dll"); }

    // Starts the host on the install folder and binds this program's runtime
    // to it.
    host::Host& StartHost();
    void StopHost();
    ComPtr<IImporterRegistry> Registry() const;

    std::string root_;     // ends in "/"
    std::string install_;  // root_ + "install/"
    std::string system_;   // install_ + "System/"
    std::string work_;     // root_ + "work/": designs and outputs
    host::Host* host_ = nullptr;
};

}  // namespace atriumtest
