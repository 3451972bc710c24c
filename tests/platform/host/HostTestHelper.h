// Test support: temporary install folders and a host started in one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostApi.h"

namespace hosttest {

// A folder under the system's temporary folder, removed with its content.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }  // ends in "/"

private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
void CopyFile(const std::string& from, const std::string& to);
bool FileExists(const std::string& path);
void MakeFolder(const std::string& path);

// The path of a test plug-in ("TestServer.dll", ...).
std::string PluginPath(const std::string& name);

// A host in a fresh install folder whose System/ holds the given plug-ins.
class HostTest : public ::testing::Test {
protected:
    void TearDown() override;
    // Copies the plug-ins into System/ (under their names, or name=file to rename) and starts the host.
    host::Host& StartWith(const std::vector<std::string>& plugins = {}, bool loadPlugins = true);
    std::string SystemFolder() const { return folder_.path() + "install/System/"; }
    std::string SettingsFolder() const { return folder_.path() + "home/"; }

    TempFolder folder_;
};

}  // namespace hosttest
