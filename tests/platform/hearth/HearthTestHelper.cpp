/*
 * Builds and removes the folders and the in-process host behind the Hearth tests, and wraps client
 * and workspace calls in counted pointers. SetUp lays out a temporary root with an install and a
 * work folder, the test itself calls StartHearth, and TearDown stops the host before it deletes
 * the root. Run and the document helpers go straight through host_, so they need StartHearth
 * first.
 */
#include "HearthTestHelper.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "ErrorInfo.h"
#include "HostErrors.h"
#include "RT_ClientAPI.h"
#include "RT_Startup.h"
#include "WinStrings.h"

// The test program is a plug-in of the host it starts: its runtime starts
// with it and binds the host's exports.
QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace hearthtest {

std::string MakeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorin-hearth-test-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so pattern holds the real folder name when
    // the slash is appended.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern + "/";
}

void RemoveFolder(const std::string& folder) {
    // The error_code overload reports a failed removal here instead of throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as "", the same as an empty one; Exists tells the two apart.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) {
    // lstat does not follow links, so a link whose target is gone still counts as existing.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void HearthTest::SetUp() {
    root_ = MakeTempFolder();
    work_ = root_ + "work/";
    std::filesystem::create_directories(work_);
    std::filesystem::create_directories(root_ + "install/System");
    std::filesystem::copy_file(HEARTH_LIBRARY, root_ + "install/System/Hearth.DLL");
}

void HearthTest::AddToSystem(const std::string& library, const std::string& name) {
    std::filesystem::copy_file(library, root_ + "install/System/" + name,
                               std::filesystem::copy_options::overwrite_existing);
}

void HearthTest::TearDown() {
    StopHearth();
    RemoveFolder(root_);
}

host::Host& HearthTest::StartHearth() {
    host::HostConfig config;
    config.installFolder = root_ + "install";
    config.settingsFolder = root_ + "home";
    host_ = &host::StartHost(config);
    // The runtime keeps using this client until StopHearth takes it away, which happens before the
    // host itself stops.
    SetClient(host_->Client());
    return *host_;
}

void HearthTest::StopHearth() {
    // TearDown calls this as well, so a host that was never started or is already stopped must be
    // accepted.
    if (!host_) return;
    SetClient(nullptr);
    host::StopHost();
    host_ = nullptr;
    // The workspace library went with the host; a later host loads it anew.
    FinalizeWorkspaceUnit();
}

IClient* HearthTest::Client() const { return host_ ? host_->Client() : nullptr; }

ComPtr<IWorkspace> HearthTest::Workspace() const { return GetWorkspace(); }

ComPtr<hearth::IHearthMessageLog> HearthTest::MessageLog() const {
    ComPtr<IWorkspace> w = Workspace();
    if (!w) return nullptr;
    ComPtr<IMessagesManager> m = Fetch<IMessagesManager>([&](IMessagesManager*& p) { return w->GetMessagesManager(p); });
    return m ? m.as<hearth::IHearthMessageLog>() : nullptr;
}

// The parameters and the process's answer share one zeroed buffer of 1024 bytes. At most 1023
// characters are copied, because copy adds no terminator: of 2000 characters the first 1023 go in.
// The error is cleared first, so LastError afterwards does not report an older failure.
HRESULT HearthTest::Run(const char* process, const std::string& parameters, std::string* after, IUnknown* context) {
    char buffer[1024] = {};
    parameters.copy(buffer, sizeof buffer - 1);
    host::ClearThreadError();
    HRESULT hr = host_->RunProcess(process, buffer, sizeof buffer, context);
    if (after) *after = buffer;
    return hr;
}

std::string HearthTest::LastError() const {
    WideString source, description;
    if (!host::TakeThreadError(source, description)) return {};
    return WideToUtf8(description);
}

// Fetch expects S_OK, so a failing open is recorded as a test failure besides giving null. Tests
// that want the failure call OpenProjectByPath themselves.
ComPtr<IProject> HearthTest::OpenProject(const std::string& path) {
    ComPtr<IWorkspace> w = Workspace();
    if (!w) return nullptr;
    return Fetch<IProject>([&](IProject*& p) { return w->OpenProjectByPath(AnsiToWide(path), 1, p); });
}

ComPtr<IServerDocument> HearthTest::NewDocument(const WideString& kind, const std::string& path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path becomes the
    // name.
    const WideString name = AnsiToWide(path.substr(path.rfind('/') + 1));
    ComPtr<IServerDocument> d =
        Fetch<IServerDocument>([&](IServerDocument*& p) { return Client()->CreateNewDocument(kind, name, name, 0, p); });
    // The document is created under its bare name; the full path is set only here.
    if (d) {
        EXPECT_EQ(d->SetFileName(AnsiToWide(path)), S_OK);
    }
    return d;
}

ComPtr<IServerDocument> HearthTest::OpenDocument(const WideString& kind, const std::string& path) {
    return Fetch<IServerDocument>([&](IServerDocument*& p) { return Client()->OpenDocument(kind, AnsiToWide(path), p); });
}

}  // namespace hearthtest
