// A terminal on the sheet's left edge (x = 0) is a place like any other: the
// wire of a net ends there.
#include "CorbelTestSupport.h"

namespace {

using namespace corbeltest;

class CorbelSheetTerminal : public CorbelInstall {
protected:
    void SetUp() override { AddCommandLine(); }
};

TEST_F(CorbelSheetTerminal, AWireEndsAtATerminalOnTheLeftEdgeOfTheSheet) {
    const std::string source = WorkCopy(Fixture("sch_terminal_at_origin.csa"), "d.csa");
    const std::string out = work_ + "out/";
    const Outcome run = Quorin({"import", source, "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const Outcome dump = Quorin({"dump", out + "Imported d.PrjPcb/Main.SchDoc"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_TRUE(Contains(dump.out, "Pin Location=(0mil,100mil) Name=\"\" Designator=\"1\"")) << dump.out;
    const std::vector<std::string> wires = LinesWith(dump.out, "Wire ");
    ASSERT_EQ(wires.size(), 1u) << dump.out;
    EXPECT_TRUE(Contains(wires[0], "Vertices=[(0mil,100mil) (200mil,100mil)]")) << wires[0];
    EXPECT_FALSE(Contains(ReadFile(out + "Imported d.PrjPcb/d.LOG"), "has no drawable path"));
}

}  // namespace
