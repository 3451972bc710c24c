// Test support for the importer framework: temporary folders, files, and a
// host with the workspace library in a fresh install folder, with the test
// program as one of its plug-ins (its runtime bound to that host).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AbstractObject.h"
#include "HostApi.h"
#include "RT_ClientServerInterface.h"
#include "RT_Workspace.h"

namespace fwtest {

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
bool Exists(const std::string& path);
bool IsFolder(const std::string& path);
void MakeFolder(const std::string& path);
std::string Fixture(const std::string& name);  // tests/fixtures/framework/<name>
// The names in a folder, sorted.
std::vector<std::string> FolderEntries(const std::string& folder);

// Takes the thread's error information; empty when there is none.
std::string TakeErrorDescription();

// A lock file that says another user on another computer holds the file.
void LockByOtherUser(const std::string& fileName);

template <class T, class F>
ComPtr<T> Fetch(F&& call) {
    T* raw = nullptr;
    EXPECT_EQ(call(raw), S_OK);
    return ComPtr<T>::attach(raw);
}

// The test program's own adapted-object manager with the log classes and
// importer files mapped, as a plug-in's would be.
TMappedAdaptedObjectManager& TestManager();

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the host (Hearth.DLL and, when asked, the toy importer in its
    // System folder) and binds the test program's runtime to it.
    host::Host& StartHost(bool withToyImporter = false);
    void StopHost();

    IClient* Client() const { return host_ ? host_->Client() : nullptr; }
    ComPtr<IWorkspace> Workspace() const { return GetWorkspace(); }
    // The texts of the workspace's message list, in order.
    std::vector<std::string> HostMessages() const;
    std::string SystemFolder() const { return root_.path() + "install/System/"; }

    TempFolder root_;
    std::string work_;  // root_ + "work/": where the designs go
    host::Host* host_ = nullptr;
};

}  // namespace fwtest
