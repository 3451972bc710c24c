// Gable in the real host: `quorin import` of a DxDesigner library folder
// and `quorin dump` of what it wrote.
#include <filesystem>

#include "GableTestHelper.h"

namespace {

using namespace gabletest;
namespace fs = std::filesystem;

class GableCommand : public GableHost {
protected:
    GableCommand() : GableHost(true) {}
    void SetUp() override {}  // quorin runs as a child; no host in this process
    std::string Lib1() {
        CopyFixture("lib1", work_ + "lib1");
        return work_ + "lib1";
    }
};

// The lines of a dump that describe the objects of one component: from its
// line up to the next component.
std::string ComponentBlock(const std::string& dump, const std::string& symbolName) {
    const size_t at = dump.find("SymbolReference=\"" + symbolName + "\"");
    if (at == std::string::npos) return {};
    const size_t start = dump.rfind('\n', at) + 1;
    const size_t next = dump.find("\nComponent", at);
    return dump.substr(start, next == std::string::npos ? std::string::npos : next - start);
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(GableCommand, ALibraryFolderImportsIntoASchematicLibrary) {
    const std::string folder = Lib1();
    const std::string out = root_.path() + "out/";
    const Outcome run = Quorin({"import", folder + "/", "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string imported = out + "Imported lib1.PrjPcb/";
    EXPECT_TRUE(Contains(run.out, "  Importer: DxDesigner\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "  Project: " + imported + "lib1.PrjPcb\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "  Document: " + imported + "lib1.SchLib\n")) << run.out;
    EXPECT_TRUE(fs::exists(imported + "lib1.LOG"));
    // Nothing beside the output folder, nothing in the imported folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(folder), fs::recursive_directory_iterator()), 9);

    const Outcome project = Quorin({"dump", imported + "lib1.PrjPcb"});
    EXPECT_TRUE(Contains(project.out, "lib1.SchLib")) << project.out << project.err;

    const Outcome dump = Quorin({"dump", imported + "lib1.SchLib"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const std::string& d = dump.out;
    EXPECT_FALSE(Contains(d, "Component_1")) << d;
    for (const char* name : {"RES.1", "RES.2", "GATE.1", "POWER.1", "WIDE.1"})
        EXPECT_TRUE(Contains(d, std::string("LibReference=\"") + name + "\"")) << name << "\n" << d;
    // The heterogeneous pair is one component of three parts.
    EXPECT_TRUE(Contains(d, "LibReference=\"AMP\"")) << d;
    EXPECT_FALSE(Contains(d, "LibReference=\"AMPA.1\"")) << d;
    EXPECT_EQ(Count(d, "\nComponent"), 6u) << d;

    const std::string gate = ComponentBlock(d, "GATE.1");
    EXPECT_TRUE(Contains(gate, "PartCount=2")) << gate;
    EXPECT_TRUE(Contains(gate, "Designator=\"1\"")) << gate;
    EXPECT_TRUE(Contains(gate, "Designator=\"5\"")) << gate;
    EXPECT_EQ(Count(gate, "OwnerPartId=2"), 3u) << gate;  // pin 5 and two lines

    const std::string power = ComponentBlock(d, "POWER.1");
    EXPECT_EQ(Count(power, "HiddenNetName=\"GND\""), 2u) << power;
    // GND 3 and 4, NC 9, the designator, the comment and the NC parameter.
    EXPECT_EQ(Count(power, "IsHidden=True"), 6u) << power;
    EXPECT_TRUE(Contains(power, "Designator=\"9\"")) << power;
    EXPECT_EQ(Count(power, "Designator=\"3\""), 1u) << power;
    EXPECT_TRUE(Contains(power, "SwapId_Pin=\"POWER.1:1\"")) << power;

    const std::string res = ComponentBlock(d, "RES.1");
    EXPECT_TRUE(Contains(res, "ModelName=\"R0805\"")) << res;
    EXPECT_TRUE(Contains(res, "ModelType=\"PCBLIB\"")) << res;
    EXPECT_TRUE(Contains(res, "Text=\"R?\"")) << res;
    EXPECT_TRUE(Contains(res, "ComponentDescription=\"resistor\"")) << res;

    // The wide symbol reaches past half the standard sheet: a custom sheet.
    EXPECT_TRUE(Contains(d, "UseCustomSheet=True")) << d;
    EXPECT_TRUE(Contains(d, "CustomX=16000mil")) << d;

    const std::string log = ReadFile(imported + "lib1.LOG");
    EXPECT_TRUE(Contains(log, "Translate library - " + folder)) << log;
    for (const char* file : {"res.1", "res.2", "gate.1", "power.1", "ampa.1", "ampb.1", "wide.1", "notes.txt"})
        EXPECT_TRUE(Contains(log, "Read symbol - " + folder + "/sym/" + file)) << file << "\n" << log;
    EXPECT_TRUE(Contains(log, "Unable to read symbol file - " + folder + "/sym/notes.txt")) << log;
    EXPECT_FALSE(Contains(log, "Exception thrown")) << log;
}

TEST_F(GableCommand, AnExistingLibraryIsNeverOverwritten) {
    const std::string folder = Lib1();
    const std::string out = root_.path() + "out/";
    WriteFile(out + "Imported lib1.PrjPcb/lib1.SchLib", "mine");
    const Outcome run = Quorin({"import", folder, "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(ReadFile(out + "Imported lib1.PrjPcb/lib1.SchLib"), "mine");
    EXPECT_TRUE(fs::exists(out + "Imported (1) lib1.PrjPcb/lib1.SchLib")) << run.out;
}

TEST_F(GableCommand, FoldersOfNoKnownKindAreRefused) {
    fs::create_directories(work_ + "plain/sub");
    WriteFile(work_ + "plain/readme.txt", "nothing");
    Outcome run = Quorin({"import", work_ + "plain"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(Contains(run.err, "is a folder that no importer recognises")) << run.err;
    // A project folder is taken: it imports into a project group.
    WriteFile(work_ + "proj/sch/top.1", "V 53\nY 0\nE\n");
    run = Quorin({"import", work_ + "proj"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(work_ + "Imported proj.PrjGrp/top.1.SchDoc"));
    EXPECT_FALSE(fs::exists(work_ + "Imported proj.PrjPcb"));
}

}  // namespace
