/*
 * Builds a throwaway install tree under the temp folder, fills its System folder with copied
 * plug-ins, and runs a host on it. Plug-ins and their configuration go in before StartHost, and
 * Registry is asked while the host runs. StopHost undoes the binding, and the destructor then
 * deletes the tree.
 */
#include "AtriumTestHelper.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ImporterController.h"
#include "RT_ClientAPI.h"
#include "RT_Workspace.h"

namespace atriumtest {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

std::string Fixture(const std::string& name) { return std::string(QUORIN_FIXTURES_DIR) + "/" + name; }

// Searches the process's memory map for the path as plain text, so pass the full path, as a
// shorter one would also match longer names.
bool IsMapped(const std::string& path) { return ReadFile("/proc/self/maps").find(path) != std::string::npos; }

std::string NameOf(IImporterController* controller) {
    WideString name;
    if (!controller || FAILED(controller->GetName(name))) return "<none>";
    return WideToUtf8(name);
}

InstallFixture::InstallFixture() {
    // mkdtemp writes the unique name over the X characters in place, so the pattern must be a
    // writable string.
    std::string pattern = std::filesystem::temp_directory_path().string() + "/atrium-XXXXXX";
    root_ = std::string(::mkdtemp(pattern.data())) + "/";
    install_ = root_ + "install/";
    system_ = install_ + "System/";
    work_ = root_ + "work/";
    std::filesystem::create_directories(system_);
    std::filesystem::create_directories(work_);
}

InstallFixture::~InstallFixture() {
    StopHost();
    // With an error code remove_all reports failure instead of throwing, which would end the
    // program from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void InstallFixture::AddConfigImporter(const std::string& fileName, const std::vector<std::string>& config) {
    AddLibrary(CONFIG_IMPORTER_LIBRARY, fileName);
    std::string text;
    for (const std::string& line : config) text += line + "\n";
    WriteFile(system_ + fileName + ".cfg", text);
}

void InstallFixture::AddLibrary(const std::string& from, const std::string& fileName) {
    std::filesystem::copy_file(from, system_ + fileName, std::filesystem::copy_options::overwrite_existing);
}

host::Host& InstallFixture::StartHost() {
    host::HostConfig config;
    config.installFolder = install_;
    config.settingsFolder = root_ + "home";
    host_ = &host::StartHost(config);
    SetClient(host_->Client());
    return *host_;
}

void InstallFixture::StopHost() {
    // TearDown and the destructor both call this, and a test may have done so earlier; later calls
    // find no host and do nothing.
    if (!host_) return;
    SetClient(nullptr);
    host::StopHost();
    host_ = nullptr;
    FinalizeWorkspaceUnit();
}

ComPtr<IImporterRegistry> InstallFixture::Registry() const { return GetImporterRegistry(); }

}  // namespace atriumtest
