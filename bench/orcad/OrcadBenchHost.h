// The temporary folder and the host the Capture benchmarks share: a host
// started in an install folder of the benchmark's own whose System folder
// holds the built schematic server and Hearth.DLL.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "HostApi.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"

namespace orcadbench {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "quorin-orcad-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern + "/";
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

inline TempFolder& Folder() {
    static TempFolder folder;
    return folder;
}

class TBenchHost {
public:
    TBenchHost() {
        const std::string install = Folder().Path() + "install/";
        if (!fs::exists(install + "System/Sch.dll")) {
            fs::create_directories(install + "System");
            fs::copy_file(SCH_LIBRARY, install + "System/Sch.dll");
            fs::copy_file(HEARTH_LIBRARY, install + "System/Hearth.DLL");
        }
        host::HostConfig config;
        config.installFolder = install;
        config.settingsFolder = Folder().Path() + "home/";
        host::StartHost(config);
        InitClientServerInterfaceUnit();
    }
    ~TBenchHost() {
        SetClient(nullptr);
        host::StopHost();
    }
};

}  // namespace orcadbench
