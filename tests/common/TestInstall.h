// An install folder of a test's own: a temporary root with install/,
// install/System/ (the libraries a test copies in) and work/, a host
// started in the test program on that install, and the quorin program of
// the install run as a child. The root goes with everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HostApi.h"
#include "QuorinProgram.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_PcbBinding.h"
#include "RT_Workspace.h"

namespace quorintest {

class TTestInstall {
public:
    // The root is a fresh folder named after tag in the temporary folder.
    explicit TTestInstall(const char* tag) {
        namespace fs = std::filesystem;
        std::string pattern = fs::temp_directory_path().string() + "/" + tag + "-XXXXXX";
        root_ = std::string(::mkdtemp(pattern.data())) + "/";
        install_ = root_ + "install/";
        system_ = install_ + "System/";
        work_ = root_ + "work/";
        fs::create_directories(system_);
        fs::create_directories(work_);
    }
    ~TTestInstall() {
        StopHost();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TTestInstall(const TTestInstall&) = delete;
    TTestInstall& operator=(const TTestInstall&) = delete;

    // Copies from into target (replacing it), making target's folder.
    static void CopyFile(const std::string& from, const std::string& target) {
        std::filesystem::create_directories(std::filesystem::path(target).parent_path());
        std::filesystem::copy_file(from, target, std::filesystem::copy_options::overwrite_existing);
    }

    host::Host& StartHost() {
        host::HostConfig config;
        config.installFolder = install_;
        config.settingsFolder = root_ + "home/";
        host_ = &host::StartHost(config);
        InitClientServerInterfaceUnit();  // the runtime takes the new host's client
        // The host loaded its PCB library anew, not always at the old address:
        // the PCB entry points the test calls directly are bound to the new one.
        InitPcbBindingUnit();
        return *host_;
    }
    void StopHost() {
        if (!host_) return;
        SetClient(nullptr);
        host::StopHost();
        host_ = nullptr;
        FinalizeWorkspaceUnit();
    }
    QuorinRun RunQuorin(std::vector<std::string> args) const { return RunQuorinProgram(install_, root_, std::move(args)); }

    std::string root_;     // ends in "/"
    std::string install_;  // root_ + "install/"
    std::string system_;   // install_ + "System/"
    std::string work_;     // root_ + "work/"
    host::Host* host_ = nullptr;
};

}  // namespace quorintest
