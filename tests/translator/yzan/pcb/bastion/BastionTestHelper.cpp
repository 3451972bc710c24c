#include "QuorinProgram.h"
#include "BastionTestHelper.h"
#include "LayoutFaults.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_PcbBinding.h"
#include "RT_Startup.h"
#include "RT_Workspace.h"

extern char** environ;

// The test program is a plug-in of the host it starts.
QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace bastiontest {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

bool Exists(const std::string& path) { return fs::exists(path); }
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
std::string Fixture(const std::string& name) { return std::string(QUORIN_FIXTURES_DIR) + "/yzan/" + name; }

BastionInstall::BastionInstall() {
    std::string pattern = fs::temp_directory_path().string() + "/bastion-XXXXXX";
    root_ = std::string(::mkdtemp(pattern.data())) + "/";
    install_ = root_ + "install/";
    system_ = install_ + "System/";
    work_ = root_ + "work/";
    fs::create_directories(system_);
    fs::create_directories(work_);
    for (const char* name : {"QelPcb.dll", "Hearth.DLL"}) AddSystemLibrary(name);
}

BastionInstall::~BastionInstall() {
    StopHost();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void BastionInstall::AddSystemLibrary(const std::string& fileName) {
    fs::copy_file(std::string(BASTION_SYSTEM_DIR) + "/" + fileName, system_ + fileName,
                  fs::copy_options::overwrite_existing);
}

void BastionInstall::AddCommandLine() {
    for (const char* name : {"libquorinhost.so", "libqwin.so", "quorin"})
        fs::copy_file(std::string(BASTION_INSTALL_DIR) + "/" + name, install_ + name, fs::copy_options::overwrite_existing);
    for (const char* name : {"Atrium.dll", "Bastion.IWZ"}) AddSystemLibrary(name);
}

std::string BastionInstall::WorkCopy(const std::string& name, const std::string& as) {
    const std::string target = work_ + (as.empty() ? fs::path(name).filename().string() : as);
    fs::create_directories(fs::path(target).parent_path());
    fs::copy_file(Fixture(name), target, fs::copy_options::overwrite_existing);
    return target;
}

host::Host& BastionInstall::StartHost() {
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

void BastionInstall::StopHost() {
    if (!host_) return;
    SetClient(nullptr);
    host::StopHost();
    host_ = nullptr;
    FinalizeWorkspaceUnit();
}

Outcome BastionInstall::Quorin(std::vector<std::string> args) const {
    const quorintest::QuorinRun r = quorintest::RunQuorinProgram(install_, root_, std::move(args));
    return {r.exitCode, r.out, r.err};
}

std::vector<std::string> LayoutFaults(TWinControl* root) { return quorintest::LayoutFaults(root); }

}  // namespace bastiontest
