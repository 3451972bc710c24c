// `quorin import` of damaged Y-ZAN designs through the real program: the
// run writes nothing outside its output folder, and the ".LOG" names the
// problem.
#include <filesystem>
#include <set>
#include <string>

#include "BastionTestHelper.h"

namespace {

using namespace bastiontest;

// Every file and folder below root, as paths relative to it.
std::set<std::string> Tree(const std::string& root) {
    std::set<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        paths.insert(std::filesystem::relative(entry.path(), root).string());
    return paths;
}

class DamagedImport : public BastionInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        out_ = work_ + "out/";
    }
    // Imports the text as work/<name> and answers the run; every path the
    // run added to the test's folder must lie in the output folder, in the
    // program's own settings folder or be its captured output.
    Outcome ImportDamaged(const std::string& name, const std::string& text) {
        WriteFile(work_ + name, text);
        // The files of the captured output exist from a first run; the
        // settings folder "home" is the program's own.
        Quorin({"--help"});
        const std::set<std::string> before = Tree(root_);
        const Outcome run = Quorin({"import", work_ + name, "--out", out_});
        for (const std::string& path : Tree(root_)) {
            if (before.count(path) || path.rfind("work/out", 0) == 0 || path.rfind("home", 0) == 0) continue;
            ADD_FAILURE() << "written outside the output folder: " << path;
        }
        for (const std::string& path : before)
            EXPECT_TRUE(Exists(root_ + path)) << "removed: " << path;
        return run;
    }
    std::string out_;
};

TEST_F(DamagedImport, ADesignCutShortIsImportedAsFarAsItGoesAndTheLogSaysWhere) {
    const std::string text = ReadFile(Fixture("bastion/board.pcb"));
    const size_t at = text.find("  (layerContents (layerNumRef 2)");
    ASSERT_NE(at, std::string::npos);
    const Outcome run = ImportDamaged("cut.pcb", text.substr(0, at + 20));
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = out_ + "Imported cut.PrjPcb/";
    const std::string log = ReadFile(folder + "cut.LOG");
    EXPECT_TRUE(Contains(log, "Error   : Unexpected end of file On Line 50")) << log;
    // The records before the cut are on the saved board.
    const Outcome dump = Quorin({"dump", folder + "cut.PcbDoc"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_TRUE(Contains(dump.out, "Vias (1)\n")) << dump.out;
    EXPECT_TRUE(Contains(dump.out, "X=10000000 Y=20000000 X2=15000000 Y2=10000000 Width=120000")) << dump.out;
    EXPECT_FALSE(Contains(dump.out, "X=14000000 Y=20000000 X2=14000000 Y2=30000000")) << dump.out;
}

TEST_F(DamagedImport, ADesignWhoseNamesPointOutsideStaysInItsOutputFolder) {
    // Names in the file that look like paths are names, not places to write.
    std::string text = ReadFile(Fixture("bastion/board.pcb"));
    const std::string design = "(pcbDesign \"board\"";
    const size_t at = text.find(design);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, design.size(), "(pcbDesign \"../../escape\"");
    const std::string title = "ORVEL_ASCII \"board.pcb\"";
    text.replace(text.find(title), title.size(), "ORVEL_ASCII \"../../../escape.pcb\"");
    text += std::string(")\r\n(bogus \0 ) (", 15);
    const Outcome run = ImportDamaged("names.pcb", text);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string log = ReadFile(out_ + "Imported names.PrjPcb/names.LOG");
    EXPECT_TRUE(Contains(log, "Error   : Unbalanced ) On Line ")) << log;
    EXPECT_TRUE(Contains(log, "Error   : Unexpected end of file On Line ")) << log;
}

}  // namespace
