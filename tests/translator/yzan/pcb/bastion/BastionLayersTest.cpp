// A Y-ZAN design of several copper and plane layers imported by a user's
// `quorin import`, with the plug-in's own layer assignment, and the saved
// board read back by `quorin dump`.
#include "BastionTestHelper.h"

namespace {

using namespace bastiontest;

class BastionLayers : public BastionInstall {
protected:
    void SetUp() override { AddCommandLine(); }
};

TEST_F(BastionLayers, ADesignsLayerStackPlanesAndLayerSetsReachTheSavedBoard) {
    const std::string design = WorkCopy("design_layers.pcb");
    const std::string out = work_ + "out/";
    const Outcome run = Quorin({"import", design, "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = out + "Imported design_layers.PrjPcb/";
    const Outcome dump = Quorin({"dump", folder + "design_layers.PcbDoc"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const std::string outline = "Outline (4 vertices): (0,0) (60000000,0) (60000000,30000000) (0,30000000) (0,0)";
    for (const std::string& part : {
             // The plane definitions become internal planes; the stack-up
             // orders the layers it names, the others follow in the order of
             // their definitions, the bottom layer last.
             std::string("Layer stack: TopLayer > MidLayer1 > InternalPlane1 > MidLayer2 > InternalPlane2 > "
                         "InternalPlane3 > BottomLayer\n"),
             std::string("Layer InternalPlane1: Name=\"GNDPlane\""), std::string("Layer InternalPlane2: Name=\"PWR\""),
             // Each plane layer is one split plane of its net within the
             // board outline; the plane record is one more.
             std::string("Split planes (4)\n  SplitPlane #22 Layer=InternalPlane1 Net=(Net #10 \"GND\")\n    ") + outline,
             std::string("  SplitPlane #23 Layer=InternalPlane2 Net=(Net #11 \"VCC\")\n    ") + outline,
             std::string("  SplitPlane #24 Layer=InternalPlane3 Net=(Net #10 \"GND\")\n    ") + outline,
             std::string("Outline (3 vertices): (1000000,1000000) (5000000,1000000) (5000000,4000000) (1000000,1000000)"),
             std::string("MechanicalPairs (2)\n    Layer1=Mechanical1 Layer2=Mechanical2\n"),
             std::string("LayerSets (3)\n    Name=\"Outer\""), std::string("Name=\"Mids\" Value1=0 Value2=0 Value3=0 "
                                                                       "ActiveLayer=MidLayer2"),
             std::string("Name=\"NoActive\" Value1=0 Value2=0 Value3=0 ActiveLayer=NoLayer")})
        EXPECT_TRUE(Contains(dump.out, part)) << part << "\nin\n" << dump.out;
    EXPECT_FALSE(Contains(dump.out, "signal layers")) << dump.out;
    // Only the offsets of a dimension's drawing are passed over.
    const std::string log = ReadFile(folder + "design_layers.LOG");
    EXPECT_TRUE(Contains(log, "Warning - 1 : Skipping Token dimensionOffsets On Line 69\r\n")) << log;
    // The fillets of a polygon are read but the host's polygon has no
    // rounded corners: the log says so.
    EXPECT_TRUE(Contains(log, "Warning : The 2 fillets of the polygon ending On Line 55 are not imported; its corners "
                              "stay sharp.\r\n"))
        << log;
    EXPECT_TRUE(Contains(run.out, "Errors: 0, warnings: 2, events: 0")) << run.out;
}

}  // namespace
