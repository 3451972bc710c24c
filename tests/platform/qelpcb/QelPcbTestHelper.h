// Test support: a host in a temporary install folder whose System/ holds the
// built QelPcb.dll, its PCB documents, and typed access to the entries.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostApi.h"
#include "PCB_Interfaces.h"
#include "RT_PcbApi.h"

namespace qelpcbtest {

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

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
std::string FixturePath(const std::string& name);  // tests/fixtures/qelpcb/<name>

// The address of an export of the loaded QelPcb.dll; nullptr when absent.
void* EntryAddress(const char* name);

// Calls PcbApi_<NAME> (or PCBAPI_<NAME>) of the loaded library.
#define PCB(NAME) (reinterpret_cast<PcbApi_##NAME##_t>(::qelpcbtest::EntryAddress("PcbApi_" #NAME)))

class QelPcbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    host::Host& Start();  // starts the host (StopHost first when one runs)
    void Stop();

    // A new document of the kind ("PCB" or "PCBLIB") named path, shown and current.
    IServerDocument* NewDocument(const std::string& kind, const std::string& path);
    // Opens a saved document; nullptr when it cannot be opened.
    IServerDocument* Open(const std::string& path);
    HRESULT Save(IServerDocument* document, const std::string& path);
    std::string Dump(IServerDocument* document);
    PcbHandle BoardOf(const std::string& path);
    ComPtr<IPCB_ServerInterface> Server();

    std::string Folder() const { return folder_.path(); }
    std::string Install() const { return folder_.path() + "install/"; }

    TempFolder folder_;
    std::vector<ComPtr<IServerDocument>> documents_;
};

// The `quorin` program run as a user runs it.
struct RunResult {
    int exitCode = -1;
    std::string out, err;
};
// An install folder under folder with the host program, its libraries and
// System/QelPcb.dll; its path, ending in "/".
std::string InstallQuorin(const std::string& folder);
// Runs install's quorin with the arguments, settings under folder.
RunResult RunQuorin(const std::string& install, const std::string& folder, const std::vector<std::string>& args);

// Every object handle an iterator over the container yields for the kind.
std::vector<PcbHandle> Objects(PcbHandle container, uint8_t kind, uint8_t method = 0);

}  // namespace qelpcbtest
