// What the CADSTAR import benchmarks share: a temporary folder for the
// generated archives and their output, and a host started on an install
// folder of its own whose System folder holds the built QelPcb.dll and
// Hearth.DLL. Each benchmark program includes it once.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "CsImporterController.h"
#include "HostApi.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_PcbBinding.h"
#include "RT_Startup.h"
#include "RT_Workspace.h"

// The benchmark program is a plug-in of the host it starts.
QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorin-cadstar-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern + "/";
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

TempFolder& Folder() {
    static TempFolder folder;
    return folder;
}

class TBenchHost {
public:
    TBenchHost() {
        const std::string install = Folder().Path() + "install/";
        if (!std::filesystem::exists(install + "System/QelPcb.dll")) {
            std::filesystem::create_directories(install + "System");
            for (const char* name : {"QelPcb.dll", "Hearth.DLL"})
                std::filesystem::copy_file(std::string(CADSTAR_BENCH_SYSTEM_DIR) + "/" + name, install + "System/" + name);
            // The schematic server, for the benchmarks of schematic designs.
            const std::string sch = std::string(CADSTAR_BENCH_SYSTEM_DIR) + "/Sch.dll";
            if (std::filesystem::exists(sch)) std::filesystem::copy_file(sch, install + "System/Sch.dll");
        }
        host::HostConfig config;
        config.installFolder = install;
        config.settingsFolder = Folder().Path() + "home/";
        host::StartHost(config);
        InitClientServerInterfaceUnit();
        InitPcbBindingUnit();
        StartCorbelObjectManager();
    }
    ~TBenchHost() {
        StopCorbelObjectManager();
        SetClient(nullptr);
        if (host::CurrentHost()) host::StopHost();
        FinalizeWorkspaceUnit();
    }
};

}  // namespace
