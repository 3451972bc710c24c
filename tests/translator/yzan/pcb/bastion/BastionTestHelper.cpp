#include "BastionTestHelper.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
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
    args.insert(args.begin(), install_ + "quorin");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string outFile = root_ + "stdout", errFile = root_ + "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> env = {"QUORIN_HOME=" + root_ + "home"};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QUORIN_", 0) != 0) env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    Outcome run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadFile(outFile);
    run.err = ReadFile(errFile);
    return run;
}

}  // namespace bastiontest
