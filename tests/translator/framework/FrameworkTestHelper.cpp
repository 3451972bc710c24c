/*
 * Implements the scratch folders, file helpers and host lifecycle that the framework tests share.
 * HostFixture builds an install folder inside its own temporary folder, StartHost runs the host on
 * it and binds the client, and StopHost undoes this in reverse order. Files the host should find
 * at its start have to be in place between SetUp and StartHost.
 */
#include "FrameworkTestHelper.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "ErrorInfo.h"
#include "HearthApi.h"
#include "ImporterFile.h"
#include "LogReport.h"
#include "RT_ClientAPI.h"
#include "RT_FileOwnership.h"
#include "RT_Startup.h"

// The test program is a plug-in of the host it starts: its runtime starts
// with it and binds the host's exports.
QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace fwtest {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorin-framework-test-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so the pattern must be writable and
    // afterwards holds the real name.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

TempFolder::~TempFolder() {
    // The error_code overloads report failure without throwing, which a destructor must not do.
    std::error_code ec;
    // A test may have taken away rights on the folder, and without them its content could not be
    // removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    // A file that can't be opened reads as an empty string, just like an empty file; Exists tells
    // the two apart.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat doesn't follow links, so a dangling link counts as existing. IsFolder uses stat and
    // judges the link's target.
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void MakeFolder(const std::string& path) { std::filesystem::create_directories(path); }

std::string Fixture(const std::string& name) { return std::string(QUORIN_FIXTURES_DIR) + "/framework/" + name; }

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    // With the error code, a missing folder gives an empty list and no exception.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string TakeErrorDescription() {
    IErrorInfo* raw = nullptr;
    if (GetErrorInfo(0, &raw) != S_OK || !raw) return {};
    // attach takes over the reference that GetErrorInfo handed out, without adding another.
    ComPtr<IErrorInfo> info = ComPtr<IErrorInfo>::attach(raw);
    WideString description;
    info->GetDescription(description);
    return WideToUtf8(description);
}

void LockByOtherUser(const std::string& fileName) {
    WriteFile(LockFileName(fileName), "ComputerName=FarAwayComputer\r\nUserName=somebody\r\nProcessID=4242\r\n");
}

namespace {
// TestManager returns the derived manager type, and function pointers don't convert between return
// types, so the template argument needs this forwarder with the base type.
TAdaptedObjectManager& TestManagerBase() { return TestManager(); }
}  // namespace

TMappedAdaptedObjectManager& TestManager() {
    // Built on first use and not deleted, so it stays valid for objects destroyed late at program
    // exit.
    static TMappedAdaptedObjectManager* manager = [] {
        auto* m = new TMappedAdaptedObjectManager;
        m->Map<TImporterFile, TImporterFileAdapter>();
        MapLogReportAdapters<TestManagerBase>(*m);
        return m;
    }();
    return *manager;
}

void HostFixture::SetUp() {
    work_ = root_.path() + "work/";
    MakeFolder(work_);
    MakeFolder(SystemFolder());
    std::filesystem::copy_file(HEARTH_LIBRARY, SystemFolder() + "Hearth.DLL");
}

// Runs before root_ is destroyed, so the host has stopped by the time its folder is removed.
void HostFixture::TearDown() { StopHost(); }

host::Host& HostFixture::StartHost(bool withToyImporter) {
    if (withToyImporter) std::filesystem::copy_file(TOY_IMPORTER_LIBRARY, SystemFolder() + "ToyImporter.IWZ");
    host::HostConfig config;
    config.installFolder = root_.path() + "install";
    config.settingsFolder = root_.path() + "home";
    host_ = &host::StartHost(config);
    SetClient(host_->Client());
    return *host_;
}

void HostFixture::StopHost() {
    // Lets a test stop the host itself: the call from TearDown then finds nothing to do.
    if (!host_) return;
    // The client comes from the host, so the runtime lets go of it while the host still runs.
    SetClient(nullptr);
    host::StopHost();
    host_ = nullptr;
    // The workspace library went with the host; a later host loads it anew.
    FinalizeWorkspaceUnit();
}

std::vector<std::string> HostFixture::HostMessages() const {
    std::vector<std::string> texts;
    ComPtr<IWorkspace> w = Workspace();
    if (!w) return texts;
    ComPtr<IMessagesManager> m = Fetch<IMessagesManager>([&](IMessagesManager*& p) { return w->GetMessagesManager(p); });
    ComPtr<hearth::IHearthMessageLog> log = m ? m.as<hearth::IHearthMessageLog>() : nullptr;
    if (!log) return texts;
    int32_t count = 0;
    log->GetMessageCount(count);
    for (int32_t i = 0; i < count; ++i) {
        hearth::HearthMessage message;
        // A message that can't be read is skipped, so the list may be shorter than the count.
        if (log->GetMessage(i, message) == S_OK) texts.push_back(WideToUtf8(message.text));
    }
    return texts;
}

}  // namespace fwtest
