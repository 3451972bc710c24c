// Cornice and Portico, loaded as the import manager loads an importer
// plug-in, from the System folder of an install folder that has no
// workspace library, or one whose workspace library offers a controller
// (the configurable test importer copied under the workspace library's name).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "DynLib.h"
#include "RT_Importer.h"

namespace {

// One plug-in under test: the built library to copy, its name in the System folder, and the texts
// it must answer when no workspace importer is found.
struct Proxy {
    const char* library;
    const char* fileName;
    const char* fallbackName;
    const char* fallbackDescription;
};
const Proxy kProxies[] = {
    {CORNICE_LIBRARY, "Cornice.IWZ", "Q4LT", "Q4LT DDB Files"},
    {PORTICO_LIBRARY, "Portico.IWZ", "OrcadCIS", "Orcad CIS Files"},
};

// A file that cannot be opened gives an empty string, so a missing call log shows up as a failed
// comparison.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test a temporary install folder and points QUORIN_INSTALL_DIR at it.
// AddWorkspaceImporter, where a test wants it, must come before Load, so that the plug-in finds
// the workspace library in place.
class HostImporterProxy : public ::testing::Test {
protected:
    HostImporterProxy() {
        // mkdtemp writes the final name over the six X characters, so it needs a buffer it may
        // change.
        std::string pattern = std::filesystem::temp_directory_path().string() + "/proxy-XXXXXX";
        root_ = std::string(::mkdtemp(pattern.data())) + "/";
        system_ = root_ + "System/";
        std::filesystem::create_directories(system_);
        ::setenv("QUORIN_INSTALL_DIR", root_.c_str(), 1);
    }
    ~HostImporterProxy() override {
        // The controller's code lives in a loaded library, so its last reference must go before
        // FreeLibrary; the folder is removed after both.
        controller_ = nullptr;
        for (HMODULE m : loaded_) FreeLibrary(m);
        ::unsetenv("QUORIN_INSTALL_DIR");
        // With an error code remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // A workspace library that offers the configurable importer under both
    // entry points, named as the host names its own ("Hearth.DLL").
    void AddWorkspaceImporter(const std::string& config) {
        std::filesystem::copy_file(CONFIG_IMPORTER_LIBRARY, system_ + "Hearth.DLL");
        std::ofstream(system_ + "Hearth.DLL.cfg") << config;
    }

    // Copies the plug-in into the System folder and asks its entry point for a controller. The
    // copy fails if the file is already there, so a test can load each proxy just once. The result
    // is empty when the library does not load or the entry point hands out nothing. The checks are
    // EXPECT because ASSERT cannot leave a function that returns a value.
    ComPtr<IImporterController> Load(const Proxy& p) {
        std::filesystem::copy_file(p.library, system_ + p.fileName);
        HMODULE m = LoadLibrary(system_ + p.fileName);
        EXPECT_NE(m, nullptr) << LastDynLibError();
        if (!m) return nullptr;
        // Remembered before the entry point is looked up, so that the destructor frees the library
        // even if that fails.
        loaded_.push_back(m);
        auto entry = reinterpret_cast<TGetImporterController>(GetProcAddress(m, "GetImporterController"));
        EXPECT_NE(entry, nullptr);
        IImporterController* raw = nullptr;
        if (entry) entry(&raw);
        return ComPtr<IImporterController>::attach(raw);
    }

    std::string root_, system_;
    std::vector<HMODULE> loaded_;
    ComPtr<IImporterController> controller_;
};

TEST_F(HostImporterProxy, WithoutTheWorkspaceImporterTheProxyAnswersItsFallback) {
    for (const Proxy& p : kProxies) {
        SCOPED_TRACE(p.fileName);
        controller_ = Load(p);
        ASSERT_TRUE(controller_);
        // The starting values here and below differ from the expected answers, so a call that
        // returns S_OK without writing its result still fails the test.
        WideString name, description, kind = u"stale";
        EXPECT_EQ(controller_->GetName(name), S_OK);
        EXPECT_EQ(WideToAnsiString(name), p.fallbackName);
        EXPECT_EQ(controller_->GetDescription(description), S_OK);
        EXPECT_EQ(WideToAnsiString(description), p.fallbackDescription);
        int32_t count = -1, width = -1, height = -1;
        EXPECT_EQ(controller_->GetDocKindCount(count), S_OK);
        EXPECT_EQ(count, 0);
        bool can = true;
        EXPECT_EQ(controller_->CanImportFile(u"/x/Board.asc", can), S_OK);
        EXPECT_FALSE(can);
        EXPECT_EQ(controller_->GetDocKindOfFile(u"/x/Board.asc", kind), S_OK);
        EXPECT_TRUE(kind.empty());
        EXPECT_EQ(controller_->GetMinimumSize(width, height), S_OK);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
        // With no importer behind the proxy, running the wizard and importing still succeed.
        EXPECT_EQ(controller_->RunWizard(0, 1, 2, 3, 4), S_OK);
        EXPECT_EQ(controller_->ImportFile(u"/x/Board.asc"), S_OK);
    }
}

TEST_F(HostImporterProxy, WithTheWorkspaceImporterTheProxyIsThatImporter) {
    AddWorkspaceImporter(
        "Name=HostSide\nDescription=Host-side designs\nKind=HOST_DDB|Host Databases (*.DDB)|.ddb\n"
        "Kind=HOST_LIB|Host Libraries (*.LIB)|.lib\nSize=700x500\n");
    for (const Proxy& p : kProxies) {
        SCOPED_TRACE(p.fileName);
        // The log is compared as a whole further down, so lines from the previous proxy must not
        // remain. On the first turn there is no file, which remove accepts.
        std::filesystem::remove(system_ + "Hearth.DLL.calls");
        controller_ = Load(p);
        ASSERT_TRUE(controller_);
        WideString name, description;
        controller_->GetName(name);
        controller_->GetDescription(description);
        EXPECT_EQ(name, u"HostSide");
        EXPECT_EQ(description, u"Host-side designs");
        int32_t count = 0;
        controller_->GetDocKindCount(count);
        // ASSERT, because the loop below uses the count to index the two expected kinds.
        ASSERT_EQ(count, 2);
        const std::pair<const char16_t*, const char16_t*> kinds[] = {{u"HOST_DDB", u"Host Databases (*.DDB)"},
                                                                     {u"HOST_LIB", u"Host Libraries (*.LIB)"}};
        for (int32_t i = 0; i < count; ++i) {
            WideString kind, kindDescription;
            EXPECT_EQ(controller_->GetDocKind(i, kind), S_OK);
            EXPECT_EQ(controller_->GetDocKindDescription(i, kindDescription), S_OK);
            EXPECT_EQ(kind, kinds[i].first);
            EXPECT_EQ(kindDescription, kinds[i].second);
        }
        bool can = false;
        // The configured extension is ".ddb", so this name also shows that case does not matter in
        // the match.
        EXPECT_EQ(controller_->CanImportFile(u"/x/Design.DDB", can), S_OK);
        EXPECT_TRUE(can);
        WideString kind;
        EXPECT_EQ(controller_->GetDocKindOfFile(u"/x/Parts.lib", kind), S_OK);
        EXPECT_EQ(kind, u"HOST_LIB");
        int32_t width = 0, height = 0;
        EXPECT_EQ(controller_->GetMinimumSize(width, height), S_OK);
        EXPECT_EQ(width, 700);
        EXPECT_EQ(height, 500);
        EXPECT_EQ(controller_->RunWizard(0, 10, 20, 700, 560), S_OK);
        EXPECT_EQ(controller_->ImportFile(u"/x/Design.DDB"), S_OK);
        // The log holds just the two acting calls, in order and with their arguments unchanged;
        // the queries before them leave no line.
        EXPECT_EQ(ReadFile(system_ + "Hearth.DLL.calls"), "RunWizard 0 10 20 700 560\nImportFile /x/Design.DDB\n");
        // Importer files are the proxy's own business: none are made.
        IImporterFile* file = reinterpret_cast<IImporterFile*>(0x1);
        // The pointer starts out as a non-null dummy, so the null check proves that the call
        // cleared it.
        EXPECT_EQ(controller_->CreateImporterFile(u"/x/Design.DDB", file), S_OK);
        EXPECT_EQ(file, nullptr);
        // Dropped here so that this importer is released before the next turn deletes the call
        // log.
        controller_ = nullptr;
    }
}

// Load itself still expects the library and its entry point to be found; only the controller may
// be lacking.
TEST_F(HostImporterProxy, AWorkspaceImporterThatFailsAtCreationLeavesThePlugInWithoutController) {
    AddWorkspaceImporter("Name=Broken\nFailName=1\n");
    for (const Proxy& p : kProxies) {
        SCOPED_TRACE(p.fileName);
        EXPECT_FALSE(Load(p));
    }
}

}  // namespace
