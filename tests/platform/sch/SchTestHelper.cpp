/*
 * Gives the tests a running host in a temporary folder, with short ways to create, open, save and
 * dump documents in it. Start() builds an install folder, puts the server library into it if
 * wanted and starts the host on it; SetUp calls it before each test and TearDown stops the host
 * again. The document helpers go through the host's client by path, and the schematic interfaces
 * are then fetched from the server, so they need a host that runs with the library. Interfaces
 * that arrive as raw pointers are attached to a ComPtr, which then owns the reference.
 */
#include "SchTestHelper.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "ErrorInfo.h"

namespace schtest {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorin-sch-test-XXXXXX").string();
    // mkdtemp writes the unique name over the six X in the string itself, so it needs a writable
    // buffer. The slash added afterwards lets callers append names directly.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The overload with an error code does not throw on a failed removal, which would end the
    // program from inside a destructor.
    std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // A failed open leaves the stream in a failed state as well, so this one check covers both
    // opening and writing.
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string Fixture(const std::string& name) { return std::string(SCH_TEST_FIXTURES) + name; }

// GetErrorInfo hands over the error and clears it, so a second call gives an empty string until
// something fails again.
std::string TakeError() {
    IErrorInfo* raw = nullptr;
    if (GetErrorInfo(0, &raw) != S_OK || !raw) return "";
    ComPtr<IErrorInfo> info = ComPtr<IErrorInfo>::attach(raw);
    WideString d;
    info->GetDescription(d);
    return WideToUtf8(d);
}

void SchHostTest::SetUp() {
    std::filesystem::create_directories(folder_.path() + "work");
    Start();
}

void SchHostTest::TearDown() { Stop(); }

host::Host& SchHostTest::Start(bool withSchServer) {
    // A test may call Start() again for a fresh host. The folder stays, so files saved under the
    // old host can be opened in the new one.
    Stop();
    const std::string system = folder_.path() + "install/System/";
    std::filesystem::create_directories(system);
    std::error_code ec;
    // The copy made by an earlier start has to go, or Start(false) would still load it. On the
    // first start there is nothing to remove, and the error code absorbs that.
    std::filesystem::remove(system + "Sch.dll", ec);
    if (withSchServer)
        std::filesystem::copy_file(SCH_TEST_LIBRARY, system + "Sch.dll",
                                   std::filesystem::copy_options::overwrite_existing);
    host::HostConfig config;
    config.installFolder = folder_.path() + "install";
    config.settingsFolder = folder_.path() + "home/";
    host_ = &host::StartHost(config);
    return *host_;
}

void SchHostTest::Stop() {
    // Start() and TearDown() both come here whether or not a host runs, so a second stop must do
    // nothing.
    if (!host_) return;
    host::StopHost();
    host_ = nullptr;
}

std::string SchHostTest::CopyFixture(const std::string& name) const {
    const std::string copy = Path(name);
    std::filesystem::copy_file(Fixture(name), copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
}

// Gives an empty pointer when the host has no such server, which one test relies on; other callers
// use the result unchecked.
ComPtr<ISch_ServerInterface> SchHostTest::Server() {
    IServerModule* raw = nullptr;
    if (FAILED(Client()->GetServerModuleByName(u"SCH", raw))) return nullptr;
    ComPtr<IServerModule> module = ComPtr<IServerModule>::attach(raw);
    return module.as<ISch_ServerInterface>();
}

ComPtr<IServerDocument> SchHostTest::NewServerDocument(const std::string& kind, const std::string& path) {
    IServerDocument* raw = nullptr;
    EXPECT_EQ(Client()->CreateNewDocument(Utf8ToWide(kind), Utf8ToWide(path), u"", 0, raw), S_OK) << TakeError();
    ComPtr<IServerDocument> doc = ComPtr<IServerDocument>::attach(raw);
    // Showing the document makes it the current one, and processes without a document parameter
    // work on that. OpenServerDocument does not do this.
    if (doc) Client()->ShowDocument(doc.get());
    return doc;
}

ComPtr<IServerDocument> SchHostTest::OpenServerDocument(const std::string& path) {
    IServerDocument* raw = nullptr;
    EXPECT_EQ(Client()->OpenDocument(u"", Utf8ToWide(path), raw), S_OK) << TakeError();
    return ComPtr<IServerDocument>::attach(raw);
}

ComPtr<ISch_Document> SchHostTest::SchDocumentOf(const std::string& path) {
    ComPtr<ISch_Document> doc;
    EXPECT_EQ(Server()->GetSchDocumentByPath(Utf8ToWide(path), *doc.put()), S_OK) << TakeError();
    return doc;
}

ComPtr<ISch_Document> SchHostTest::NewSheet(const std::string& path) {
    if (!NewServerDocument("SCH", path)) return nullptr;
    return SchDocumentOf(path);
}

ComPtr<ISch_Lib> SchHostTest::NewLibrary(const std::string& path) {
    if (!NewServerDocument("SCHLIB", path)) return nullptr;
    ComPtr<ISch_Document> doc = SchDocumentOf(path);
    return doc ? doc.as<ISch_Lib>() : nullptr;
}

void SchHostTest::Save(const std::string& path) {
    IServerDocument* raw = nullptr;
    ASSERT_EQ(Client()->GetDocumentByPath(Utf8ToWide(path), raw), S_OK);
    ComPtr<IServerDocument> doc = ComPtr<IServerDocument>::attach(raw);
    // An ASSERT leaves just this function, so the calling test carries on after a failed save.
    ASSERT_TRUE(doc) << path << " is not open";
    ComPtr<host::IHostDocumentFile> file = doc.as<host::IHostDocumentFile>();
    ASSERT_TRUE(file);
    SCH_OK(file->SaveToFile(Utf8ToWide(path)));
}

std::string SchHostTest::Dump(const std::string& path) {
    IServerDocument* raw = nullptr;
    EXPECT_EQ(Client()->GetDocumentByPath(Utf8ToWide(path), raw), S_OK);
    ComPtr<IServerDocument> doc = ComPtr<IServerDocument>::attach(raw);
    // A document that is not open gives an empty text, as does one without the dump interface, so
    // a comparison with an expected dump still fails.
    if (!doc) return "";
    ComPtr<host::IHostDocumentDump> dump = doc.as<host::IHostDocumentDump>();
    std::string text;
    if (dump) {
        EXPECT_EQ(dump->DumpToText(text), S_OK) << TakeError();
    }
    return text;
}

}  // namespace schtest
