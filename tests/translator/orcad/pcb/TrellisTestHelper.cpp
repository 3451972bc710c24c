#include "TrellisTestHelper.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "QuorinProgram.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_PcbBinding.h"
#include "RT_Startup.h"
#include "RT_Workspace.h"

// The test program is a plug-in of the host it starts.
QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace trellistest {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) { return fs::exists(path); }
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
std::string Fixture(const std::string& name) { return std::string(QUORIN_FIXTURES_DIR) + "/orcad_layout/" + name; }

TrellisInstall::TrellisInstall() {
    std::string pattern = fs::temp_directory_path().string() + "/trellis-XXXXXX";
    root_ = std::string(::mkdtemp(pattern.data())) + "/";
    install_ = root_ + "install/";
    system_ = install_ + "System/";
    work_ = root_ + "work/";
    fs::create_directories(system_);
    fs::create_directories(work_);
    for (const char* name : {"QelPcb.dll", "Hearth.DLL"}) AddSystemLibrary(name);
}

TrellisInstall::~TrellisInstall() {
    StopHost();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void TrellisInstall::AddSystemLibrary(const std::string& fileName) {
    fs::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/" + fileName, system_ + fileName,
                  fs::copy_options::overwrite_existing);
}

void TrellisInstall::AddCommandLine() {
    for (const char* name : {"libquorinhost.so", "libqwin.so", "quorin"})
        fs::copy_file(std::string(TRELLIS_INSTALL_DIR) + "/" + name, install_ + name,
                      fs::copy_options::overwrite_existing);
    for (const char* name : {"Atrium.dll", "Palisade.IWZ", "Trellis.dll"}) AddSystemLibrary(name);
}

std::string TrellisInstall::WorkCopy(const std::string& name, const std::string& as) {
    const std::string target = work_ + (as.empty() ? fs::path(name).filename().string() : as);
    fs::create_directories(fs::path(target).parent_path());
    fs::copy_file(Fixture(name), target, fs::copy_options::overwrite_existing);
    return target;
}

std::string TrellisInstall::WorkFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string target = work_ + name;
    fs::create_directories(fs::path(target).parent_path());
    std::ofstream(target, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return target;
}

host::Host& TrellisInstall::StartHost() {
    host::HostConfig config;
    config.installFolder = install_;
    config.settingsFolder = root_ + "home/";
    host_ = &host::StartHost(config);
    InitClientServerInterfaceUnit();
    // The host loaded its PCB library anew: bind the entry points again.
    InitPcbBindingUnit();
    return *host_;
}

void TrellisInstall::StopHost() {
    if (!host_) return;
    SetClient(nullptr);
    host::StopHost();
    host_ = nullptr;
    FinalizeWorkspaceUnit();
}

Outcome TrellisInstall::Quorin(std::vector<std::string> args) const {
    const quorintest::QuorinRun r = quorintest::RunQuorinProgram(install_, root_, std::move(args));
    return {r.exitCode, r.out, r.err};
}

}  // namespace trellistest
