/*
 * Runs the PCB library inside a host started in the test's own process, and offers helpers for
 * files, documents and board objects. SetUp puts the library into a private install folder, then
 * starts the host on it. Documents created or opened are kept in documents_, which holds their
 * references until Stop releases them ahead of the host. The last two functions instead build an
 * install on disk and run the program from it, returning its exit code and output.
 */
#include "QuorinProgram.h"
#include "QelPcbTestHelper.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "DynLib.h"
#include "HostDocument.h"

extern char** environ;

namespace qelpcbtest {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorin-qelpcb-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's writable buffer.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    // The trailing slash lets callers append file names directly.
    path_ = pattern + "/";
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // A failed open is caught here as well, because the stream stays in its failed state.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string FixturePath(const std::string& name) { return std::string(QUORIN_FIXTURES_DIR) + "/qelpcb/" + name; }

void* EntryAddress(const char* name) {
    // GetModuleHandle finds only a module that is already loaded, so the result is null until
    // something has loaded the library.
    HMODULE module = ::GetModuleHandle("QelPcb.dll");
    return module ? ::GetProcAddress(module, name) : nullptr;
}

void QelPcbTest::SetUp() {
    std::filesystem::create_directories(Install() + "System");
    std::filesystem::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/QelPcb.dll", Install() + "System/QelPcb.dll",
                               std::filesystem::copy_options::overwrite_existing);
    Start();
}

void QelPcbTest::TearDown() { Stop(); }

host::Host& QelPcbTest::Start() {
    // Stopping first makes Start double as a restart; document pointers handed out earlier become
    // invalid.
    Stop();
    host::HostConfig config;
    config.installFolder = Install();
    config.settingsFolder = Folder() + "home/";
    host::Host& h = host::StartHost(config);
    return h;
}

void QelPcbTest::Stop() {
    // Document references are dropped while their host still exists. The check below lets Stop run
    // with no host, as on the first Start.
    documents_.clear();
    if (host::CurrentHost()) host::StopHost();
}

IServerDocument* QelPcbTest::NewDocument(const std::string& kind, const std::string& path) {
    IServerDocument* raw = nullptr;
    host::Host* h = host::CurrentHost();
    if (!h || FAILED(h->Client()->CreateNewDocument(AnsiToWide(kind), AnsiToWide(path), u"", 0, raw)) || !raw)
        return nullptr;
    // attach takes over the reference without adding one. The caller gets a borrowed pointer,
    // valid until Stop, and must not release it.
    documents_.push_back(ComPtr<IServerDocument>::attach(raw));
    h->Client()->ShowDocument(raw);
    return raw;
}

IServerDocument* QelPcbTest::Open(const std::string& path) {
    IServerDocument* raw = nullptr;
    host::Host* h = host::CurrentHost();
    if (!h || FAILED(h->Client()->OpenDocument(WideString(), AnsiToWide(path), raw)) || !raw) return nullptr;
    documents_.push_back(ComPtr<IServerDocument>::attach(raw));
    h->Client()->ShowDocument(raw);
    return raw;
}

// A null document and one without the file interface both give E_NOINTERFACE; otherwise the result
// is SaveToFile's own.
HRESULT QelPcbTest::Save(IServerDocument* document, const std::string& path) {
    ComPtr<host::IHostDocumentFile> file;
    if (!document || FAILED(document->QueryInterface(host::IHostDocumentFile::IID, file.put_void())) || !file)
        return E_NOINTERFACE;
    return file->SaveToFile(AnsiToWide(path));
}

// Failures come back as marker text, so a comparison against the expected dump shows the reason.
std::string QelPcbTest::Dump(IServerDocument* document) {
    ComPtr<host::IHostDocumentDump> dump;
    if (!document || FAILED(document->QueryInterface(host::IHostDocumentDump::IID, dump.put_void())) || !dump)
        return "<no dump>";
    std::string text;
    if (FAILED(dump->DumpToText(text))) return "<dump failed>";
    return text;
}

// Looks the board up by its document's full path, so it doesn't depend on which document is
// current.
PcbHandle QelPcbTest::BoardOf(const std::string& path) {
    const PcbShortString name = PcbShortString::From(path);
    return PCB(GetBoardHandleFromFullFileName)(&name);
}

ComPtr<IPCB_ServerInterface> QelPcbTest::Server() {
    host::Host* h = host::CurrentHost();
    if (!h) return nullptr;
    IServerModule* raw = nullptr;
    if (FAILED(h->Client()->GetServerModuleByName(u"PCB", raw)) || !raw) return nullptr;
    ComPtr<IServerModule> module = ComPtr<IServerModule>::attach(raw);
    return module.as<IPCB_ServerInterface>();
}

std::vector<PcbHandle> Objects(PcbHandle container, uint8_t kind, uint8_t method) {
    std::vector<PcbHandle> out;
    PcbHandle it = PCB(CreateIterator)(container, kind, method, 0);
    // A null handle ends the walk. Handles are gathered before the iterator is destroyed, so
    // callers can loop over them freely; no matches gives an empty vector.
    for (PcbHandle o = PCB(GetFirstObject)(it); o; o = PCB(GetNextObject)(it)) out.push_back(o);
    PCB(DestroyIterator)(it);
    return out;
}

std::string InstallQuorin(const std::string& folder) {
    const std::string install = folder + "install/";
    std::filesystem::create_directories(install + "System");
    // The name is appended with no separator, so QELPCB_TEST_INSTALL_DIR must end in a slash,
    // unlike QUORIN_SYSTEM_DIR.
    for (const char* f : {"quorin", "libquorinhost.so", "libqwin.so"})
        std::filesystem::copy_file(std::string(QELPCB_TEST_INSTALL_DIR) + f, install + f,
                                   std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/QelPcb.dll", install + "System/QelPcb.dll",
                               std::filesystem::copy_options::overwrite_existing);
    ::chmod((install + "quorin").c_str(), 0755);
    return install;
}

RunResult RunQuorin(const std::string& install, const std::string& folder, const std::vector<std::string>& args) {
    const quorintest::QuorinRun r = quorintest::RunQuorinProgram(install, folder, args);
    return {r.exitCode, r.out, r.err};
}

}  // namespace qelpcbtest
