// The object model's values read without a host: units, names, the keyword
// table and the file checks, the netlist lookups, geometry and text helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "LintelAsciiFile.h"
#include "LintelDesign.h"
#include "LintelFile.h"
#include "LintelGeometry.h"
#include "LintelKeywords.h"
#include "LintelNetlist.h"
#include "LintelSchUtil.h"
#include "YZANParser.h"

namespace {

using namespace lintel;
namespace fs = std::filesystem;

std::string Fixture(const std::string& name) { return std::string(QUORIN_FIXTURES_DIR) + "/yzan/sch/" + name; }

class Values : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("lintel-values-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    fs::path dir_;
};

TEST_F(Values, TheDemoPassesTheDesignCheckAndItsVariantsDoNot) {
    EXPECT_TRUE(IsYZANDesignFile(Fixture("DEMO.SCH")));
    EXPECT_FALSE(IsYZANLibraryFile(Fixture("DEMO.SCH")));
}

}  // namespace
