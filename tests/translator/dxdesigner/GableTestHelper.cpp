#include "GableTestHelper.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "QuorinProgram.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Startup.h"
#include "RT_Workspace.h"

// The test program is a plug-in of the host it starts.
QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace gabletest {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Fixture(const std::string& name) { return std::string(QUORIN_FIXTURES_DIR) + "/dxdesigner/" + name; }

void CopyFixture(const std::string& name, const std::string& to) {
    fs::create_directories(fs::path(to).parent_path());
    fs::copy(Fixture(name), to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

HRESULT RecordingLog::GetLogReport(ILogReport*& report) {
    report = nullptr;
    return S_OK;
}

HRESULT RecordingLog::AddSection(const WideString& name, ILogSection*& section) {
    Lines.push_back("S:" + WideToUtf8(name));
    AddRef();
    section = this;
    return S_OK;
}

HRESULT RecordingLog::AddText(uint8_t kind, const WideString& text) {
    Lines.push_back(std::string(kind == 0 ? "E:" : kind == 1 ? "W:" : "V:") + WideToUtf8(text));
    return S_OK;
}

HRESULT RecordingLog::AddNote(const WideString& text) {
    Lines.push_back("N:" + WideToUtf8(text));
    return S_OK;
}

bool RecordingLog::Has(const std::string& line) const {
    for (const std::string& l : Lines)
        if (l == line) return true;
    return false;
}

std::string RecordingLog::All() const {
    std::string s;
    for (const std::string& l : Lines) s += l + "\n";
    return s;
}

ComPtr<RecordingLog> NewLog() { return ComPtr<RecordingLog>(new RecordingLog); }

TempFolder::TempFolder() {
    const char* home = std::getenv("QUORIN_HOME");
    std::string pattern = (home ? std::string(home) : fs::temp_directory_path().string()) + "/gable-XXXXXX";
    fs::create_directories(fs::path(pattern).parent_path());
    path_ = std::string(::mkdtemp(pattern.data())) + "/";
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

GableHost::GableHost(bool commandLine) {
    install_ = root_.path() + "install/";
    system_ = install_ + "System/";
    work_ = root_.path() + "work/";
    fs::create_directories(system_);
    fs::create_directories(work_);
    std::vector<std::string> libraries = {"Sch.dll", "Hearth.DLL", "QelPcb.dll"};
    if (commandLine) {
        for (const char* name : {"libquorinhost.so", "libqwin.so", "quorin"})
            fs::copy_file(std::string(GABLE_INSTALL_DIR) + "/" + name, install_ + name,
                          fs::copy_options::overwrite_existing);
        libraries.push_back("Atrium.dll");
        libraries.push_back("Gable.IWZ");
    }
    for (const std::string& name : libraries)
        fs::copy_file(std::string(GABLE_SYSTEM_DIR) + "/" + name, system_ + name, fs::copy_options::overwrite_existing);
}

GableHost::~GableHost() { TearDown(); }

void GableHost::SetUp() {
    // The host points QUORIN_HOME at its settings folder; the next test's
    // folders must not land inside this one's.
    const char* home = std::getenv("QUORIN_HOME");
    savedHome_ = home ? home : "";
    hadHome_ = home != nullptr;
    host::HostConfig config;
    config.installFolder = install_;
    config.settingsFolder = root_.path() + "home/";
    SetClient(host::StartHost(config).Client());
    InitClientServerInterfaceUnit();
    started_ = true;
}

void GableHost::TearDown() {
    if (!started_) return;
    started_ = false;
    SetClient(nullptr);
    host::StopHost();
    FinalizeWorkspaceUnit();
    if (hadHome_) ::setenv("QUORIN_HOME", savedHome_.c_str(), 1);
    else ::unsetenv("QUORIN_HOME");
}

Outcome GableHost::Quorin(std::vector<std::string> args) const {
    const quorintest::QuorinRun r = quorintest::RunQuorinProgram(install_, root_.path(), std::move(args));
    return {r.exitCode, r.out, r.err};
}

}  // namespace gabletest
