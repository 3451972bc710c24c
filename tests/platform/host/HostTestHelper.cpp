/*
 * Gives each host test a disk of its own: a temporary folder that holds the install and settings
 * folders of one host. StartWith copies the wanted plug-ins into place before it starts the host,
 * because the host looks for them as it starts, and TearDown stops the host again. The file
 * helpers work on whole files in binary mode, so the bytes are not translated.
 */
#include "HostTestHelper.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace hosttest {

TempFolder::TempFolder() {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string
    // and holds the real folder name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "quorin-host-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

TempFolder::~TempFolder() {
    // The overload with an error code is used because a destructor must not throw when the removal
    // fails.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void CopyFile(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

void MakeFolder(const std::string& path) { std::filesystem::create_directories(path); }

std::string PluginPath(const std::string& name) { return std::string(HOST_TEST_PLUGIN_DIR) + name; }

host::Host& HostTest::StartWith(const std::vector<std::string>& plugins, bool loadPlugins) {
    MakeFolder(SystemFolder());
    for (const std::string& p : plugins) {
        // "A.dll=B.dll" copies the built file B.dll and names it A.dll in System/; without "="
        // both names are the same.
        const size_t eq = p.find('=');
        const std::string target = eq == std::string::npos ? p : p.substr(0, eq);
        const std::string source = eq == std::string::npos ? p : p.substr(eq + 1);
        CopyFile(PluginPath(source), SystemFolder() + target);
    }
    host::HostConfig config;
    config.installFolder = folder_.path() + "install";
    config.settingsFolder = SettingsFolder();
    config.loadServerPlugins = loadPlugins;
    return host::StartHost(config);
}

// The test framework calls this before it destroys the fixture, so the host has stopped by the
// time folder_ removes its files.
void HostTest::TearDown() { host::StopHost(); }

}  // namespace hosttest
