// Test support for the schematic server: a host in a temporary install
// folder with Sch.dll, and short ways to make documents and objects.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "HostApi.h"
#include "HostDocument.h"
#include "SchInterfaces.h"

namespace schtest {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }  // ends in "/"

private:
    std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);
std::string Fixture(const std::string& name);

// The description of the thread's error information (cleared); empty when none.
std::string TakeError();

#define SCH_OK(expr) ASSERT_EQ((expr), S_OK) << #expr << ": " << ::schtest::TakeError()
#define SCH_EXPECT_OK(expr) EXPECT_EQ((expr), S_OK) << #expr << ": " << ::schtest::TakeError()

class SchHostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts a host (again) whose System folder holds Sch.dll, or nothing.
    host::Host& Start(bool withSchServer = true);
    void Stop();
    host::Host& Host() { return *host_; }
    IClient* Client() { return host_->Client(); }
    ComPtr<ISch_ServerInterface> Server();
    // A file name in the test's own folder.
    std::string Path(const std::string& name) const { return folder_.path() + "work/" + name; }
    // A copy of a fixture there (the host writes lock files beside what it opens).
    std::string CopyFixture(const std::string& name) const;

    // A new document of the kind ("SCH", "SCHLIB") under that file name.
    ComPtr<IServerDocument> NewServerDocument(const std::string& kind, const std::string& path);
    ComPtr<IServerDocument> OpenServerDocument(const std::string& path);
    ComPtr<ISch_Document> SchDocumentOf(const std::string& path);
    ComPtr<ISch_Document> NewSheet(const std::string& path);
    ComPtr<ISch_Lib> NewLibrary(const std::string& path);
    void Save(const std::string& path);
    std::string Dump(const std::string& path);

    // A new free object of a kind as the interface.
    template <class T>
    ComPtr<T> Make(int32_t kind) {
        ComPtr<ISch_BasicContainer> o;
        EXPECT_EQ(Server()->SchObjectFactory(kind, eCreate_Default, *o.put()), S_OK) << TakeError();
        return o.as<T>();
    }

    TempFolder folder_;

private:
    host::Host* host_ = nullptr;
};

}  // namespace schtest
