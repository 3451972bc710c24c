// What the benchmarks that import onto a board share: a temporary folder
// removed at the end, and a host started in an install folder of its own
// whose System folder holds the built QelPcb.dll and Hearth.DLL.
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

namespace benchhost {

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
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

// Starts the host in folder's "install/" (settings in "home/"), the PCB
// library copied from systemFolder, the workspace from hearthLibrary.
inline void StartHost(const std::string& folder, const std::string& systemFolder, const std::string& hearthLibrary) {
    const std::string install = folder + "install/";
    if (!std::filesystem::exists(install + "System/QelPcb.dll")) {
        std::filesystem::create_directories(install + "System");
        std::filesystem::copy_file(systemFolder + "/QelPcb.dll", install + "System/QelPcb.dll");
        std::filesystem::copy_file(hearthLibrary, install + "System/Hearth.DLL");
    }
    host::HostConfig config;
    config.installFolder = install;
    config.settingsFolder = folder + "home/";
    host::StartHost(config);
    InitClientServerInterfaceUnit();
    // The host loads its PCB library anew: the PCB entry points are bound
    // to it.
    InitPcbBindingUnit();
}

inline void StopHost() {
    SetClient(nullptr);
    if (host::CurrentHost()) host::StopHost();
    FinalizeWorkspaceUnit();
}

// New, empty board documents in a folder, one open at a time: a new one
// closes the one before, and the last is closed at the end.
class TBoardDocuments {
public:
    explicit TBoardDocuments(std::string folder) : folder_(std::move(folder)) {}
    ~TBoardDocuments() { CloseBoard(); }
    TBoardDocuments(const TBoardDocuments&) = delete;
    TBoardDocuments& operator=(const TBoardDocuments&) = delete;

    PcbHandle NewBoard() {
        CloseBoard();
        const std::string name = folder_ + "Board" + std::to_string(++boards_) + ".PcbDoc";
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
    std::string folder_;
    ComPtr<IServerDocument> document_;
    int boards_ = 0;
};

}  // namespace benchhost
