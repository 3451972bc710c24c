// Every test of this folder runs with its own settings folder, so nothing
// touches the real home; TempFolder gives each test a fresh folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "TempHome.h"
#include "WinRegistry.h"

namespace {

std::string g_root;

class TempHomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        char tmpl[] = "/tmp/quorin-test-XXXXXX";
        const char* made = mkdtemp(tmpl);
        ASSERT_NE(made, nullptr);
        g_root = made;
        std::filesystem::create_directories(g_root + "/home");
        setenv("QUORIN_HOME", (g_root + "/home").c_str(), 1);
        RegSetStoreFolder("");
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(g_root, ec);
    }
};

[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new TempHomeEnvironment);

}  // namespace

std::string TempFolder() {
    static int counter = 0;
    std::string dir = g_root + "/t" + std::to_string(++counter);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string SettingsFolder() { return g_root + "/home"; }
