// Test support: a host started on a temporary install folder whose System
// folder holds the built QelPcb.dll and Hearth.DLL, with this program's
// runtime bound to it. Header only: the test programs that start a host are
// given HEARTH_LIBRARY.
#pragma once

#include <filesystem>
#include <string>

#include "HostApi.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_PcbBinding.h"
#include "RT_Workspace.h"

namespace yzantest {

// Copies the PCB server and the workspace into root's "install/System/".
inline void InstallPcbHost(const std::string& root) {
    std::filesystem::create_directories(root + "install/System");
    std::filesystem::copy_file(std::string(YZAN_TEST_SYSTEM_DIR) + "/QelPcb.dll", root + "install/System/QelPcb.dll");
    std::filesystem::copy_file(HEARTH_LIBRARY, root + "install/System/Hearth.DLL");
}

// Starts a host on root's install folder, settings in root's "home/".
inline void StartPcbHost(const std::string& root) {
    host::HostConfig config;
    config.installFolder = root + "install/";
    config.settingsFolder = root + "home/";
    host::StartHost(config);
    InitClientServerInterfaceUnit();  // the runtime takes the new host's client
    // The host loaded its PCB library anew, not always at the old address:
    // the PCB entry points are bound to the new one.
    InitPcbBindingUnit();
}

// Stops the host, if one runs; the workspace library went with it.
inline void StopPcbHost() {
    SetClient(nullptr);
    if (host::CurrentHost()) host::StopHost();
    FinalizeWorkspaceUnit();
}

}  // namespace yzantest
