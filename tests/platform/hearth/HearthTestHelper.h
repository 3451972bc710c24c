// A host in a fresh install folder with Hearth.DLL in its System folder, and
// the test program as a plug-in of it (its runtime bound to that host).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HearthApi.h"
#include "HostApi.h"
#include "RT_ClientServerInterface.h"
#include "RT_Workspace.h"

namespace hearthtest {

std::string MakeTempFolder();  // ends in "/"
void RemoveFolder(const std::string& folder);
void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

template <class T, class F>
ComPtr<T> Fetch(F&& call) {
    T* raw = nullptr;
    EXPECT_EQ(call(raw), S_OK);
    return ComPtr<T>::attach(raw);
}

// Adds count tracks through the PCB server to the board open on path; false
// when there is no PCB server or board (the schematic and PCB interfaces live
// in translation units of their own).
bool AddTracks(IClient* client, const std::string& path, int32_t count);
// Each track of that board as x1, y1, x2, y2, width.
std::vector<std::vector<int32_t>> TracksOf(IClient* client, const std::string& path);

class HearthTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts another library into the install's System folder (before the host starts).
    void AddToSystem(const std::string& library, const std::string& name);
    // Starts a host on the same install and settings folders (a "fresh host"
    // after StopHearth); the runtime is bound to it.
    host::Host& StartHearth();
    void StopHearth();

    IClient* Client() const;
    ComPtr<IWorkspace> Workspace() const;
    ComPtr<hearth::IHearthMessageLog> MessageLog() const;
    // Runs "Server:Process"; answers the result and leaves the buffer's text in *after.
    HRESULT Run(const char* process, const std::string& parameters, std::string* after = nullptr,
                IUnknown* context = nullptr);
    // The thread's error description after a failing call.
    std::string LastError() const;

    ComPtr<IProject> OpenProject(const std::string& path);
    ComPtr<IServerDocument> NewDocument(const WideString& kind, const std::string& path);
    ComPtr<IServerDocument> OpenDocument(const WideString& kind, const std::string& path);

    std::string root_;    // the test's folder
    std::string work_;    // root_ + "work/": where the designs go
    host::Host* host_ = nullptr;
};

}  // namespace hearthtest
