// A host of the older set-up with the PCB library for Barbican's tests, and
// new boards and libraries to build on.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "BarbicanClient.h"
#include "BarbicanPcbApi.h"
#include "BarbicanServer.h"
#include "HostApi.h"

namespace barbican_test {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// How often a pattern occurs in a text.
inline size_t CountMatches(const std::string& text, const std::string& pattern) {
    const std::regex re(pattern);
    return static_cast<size_t>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

// The objects of a kind directly on the board of a `quorin dump` (those a
// component holds are indented further).
inline size_t BoardObjects(const std::string& dump, const std::string& kind) {
    size_t n = 0;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) n += line.rfind("  " + kind + " #", 0) == 0;
    return n;
}

// The names in a folder, sorted.
inline std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

class TestHost {
public:
    explicit TestHost(const std::string& name) {
        namespace fs = std::filesystem;
        root = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "install/System");
        fs::create_directories(root / "work");
        fs::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/QelPcb.dll", root / "install/System/QelPcb.dll");
        config.installFolder = (root / "install").string() + "/";
        config.settingsFolder = (root / "home").string() + "/";
        config.olderSetUp = true;
        host = &host::StartHost(config);
        barbican::InitializeBarbican();
        barbican::SetCurrentClient(host->Client());
    }
    ~TestHost() {
        documents.clear();
        barbican::SetCurrentClient(nullptr);
        if (host::CurrentHost()) host::StopHost();
        barbican::BindPcbApi();  // the host's PCB library is gone with it
        std::filesystem::remove_all(root);
    }
    // A new, current PCB document ("PCB") or library ("PCBLib"); its board.
    PcbHandle NewBoard(const char* kind, const std::string& file) {
        auto legacy = barbican::GetLegacyClient();
        IServerDocument* raw = nullptr;
        legacy->Legacy_CreateDocument("PCB", kind, (root / "work" / file).string().c_str(), &raw);
        documents.push_back(ComPtr<IServerDocument>::attach(raw));
        legacy->Legacy_SetCurrentDocument(raw);
        return barbican::PcbApi_GetCurrentBoardHandle();
    }
    std::string Work(const std::string& file) const { return (root / "work" / file).string(); }

    std::filesystem::path root;
    host::HostConfig config;
    host::Host* host = nullptr;
    std::vector<ComPtr<IServerDocument>> documents;
};

}  // namespace barbican_test
