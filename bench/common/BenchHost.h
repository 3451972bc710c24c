// What the import benchmarks share: a temporary folder for their generated
// inputs, and a host started in a temporary install folder whose System
// folder holds the built QelPcb.dll and Hearth.DLL, with new board
// documents to import into.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "HostApi.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_PcbBinding.h"
#include "RT_Workspace.h"

namespace quorinbench {

// A temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    explicit TempFolder(const char* tag) {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(tag) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern + "/";
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

class TBenchHost {
public:
    // The install goes into folder; the libraries come from systemDir.
    TBenchHost(const TempFolder& folder, const std::string& systemDir) : folder_(folder) {
        const std::string install = folder.Path() + "install/";
        if (!std::filesystem::exists(install + "System/QelPcb.dll")) {
            std::filesystem::create_directories(install + "System");
            for (const char* library : {"QelPcb.dll", "Hearth.DLL"})
                std::filesystem::copy_file(systemDir + "/" + library, install + "System/" + library);
        }
        host::HostConfig config;
        config.installFolder = install;
        config.settingsFolder = folder.Path() + "home/";
        host::StartHost(config);
        InitClientServerInterfaceUnit();
        // The host loads its PCB library anew: the PCB entry points are
        // bound to it.
        InitPcbBindingUnit();
    }
    ~TBenchHost() {
        CloseBoard();
        SetClient(nullptr);
        if (host::CurrentHost()) host::StopHost();
        FinalizeWorkspaceUnit();
    }
    TBenchHost(const TBenchHost&) = delete;
    TBenchHost& operator=(const TBenchHost&) = delete;

    // A new, empty board document; the one before is closed.
    PcbHandle NewBoard() {
        CloseBoard();
        const std::string name = folder_.Path() + "Board" + std::to_string(++boards_) + ".PcbDoc";
        IServerDocument* raw = nullptr;
        IClient* client = host::CurrentHost()->Client();
        if (FAILED(client->CreateNewDocument(u"PCB", AnsiToWide(name), u"", 0, raw)) || !raw) return nullptr;
        document_ = ComPtr<IServerDocument>::attach(raw);
        client->ShowDocument(raw);
        const PcbShortString path = PcbShortString::From(name);
        return Pcb_GetBoardHandleFromFullFileName(&path);
    }
    void CloseBoard() {
        if (document_ && host::CurrentHost()) host::CurrentHost()->Client()->CloseDocument(document_.get());
        document_ = nullptr;
    }

private:
    const TempFolder& folder_;
    ComPtr<IServerDocument> document_;
    int boards_ = 0;
};

}  // namespace quorinbench
