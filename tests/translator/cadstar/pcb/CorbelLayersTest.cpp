// The layer definitions of a PCB archive: the default host layer of every
// stacked layer, the look-ups the translations use, and the host layer
// stack built from them.
#include "AsciiReader.h"
#include "CorbelTestSupport.h"
#include "RT_PCB.h"

namespace {

using namespace corbeltest;

// Wraps the layer records in the least archive the parser needs here, so a test writes only its
// LAYERSTACK and LAYER records. The caller owns the archive, and the definitions taken from it by
// reference live no longer than it does.
std::unique_ptr<TCsPcbArchive> ArchiveOfLayers(const std::string& layers) {
    return ParseArchive<TCsPcbArchive>("(CADSTARPCB (HEADER (FORMAT LIBRARY 2 21)) (ASSIGNMENTS (LAYERDEFS " + layers +
                                       ")))");
}

std::string HostLayerText(const TCsLayerDefs& defs, const char* id) {
    return LayerToString(defs.HostLayerOf(id));
}

// Copper layers are placed by their numbers: the lowest is the top, the highest the bottom, and
// those between become mid layers when ELEC or internal planes when POWER, each kind counted from
// 1. Mask layers are split into top and bottom in the same way within their own subtype.
TEST(CorbelLayers, EachStackedLayerGetsItsDefaultHostLayer) {
    // In the documentation case D1 and N1 take mechanical layers 1 and 2 in stack order, while the
    // mask between top and bottom goes to mechanical layer 32, away from that count. A
    // construction layer gets none. In the last case L2 is the last stacked copper layer and still
    // a mid layer, so the place in the stack alone does not make a bottom layer.
    const struct {
        const char* name;
        std::string layers;
        std::vector<std::pair<const char*, const char*>> expected;
    } cases[] = {
        {"four copper layers",
         "(LAYERSTACK L1 L2 L3 L4) (LAYER L1 \"a\" (ELEC 1)) (LAYER L2 \"b\" (POWER 2)) (LAYER L3 \"c\" (POWER 3)) "
         "(LAYER L4 \"d\" (ELEC 4))",
         {{"L1", "Top Layer"}, {"L2", "Internal Plane 1"}, {"L3", "Internal Plane 2"}, {"L4", "Bottom Layer"}}},
        {"three signal layers",
         "(LAYERSTACK L1 L2 L3) (LAYER L1 \"a\" (ELEC 1)) (LAYER L2 \"b\" (ELEC 2)) (LAYER L3 \"c\" (ELEC 3))",
         {{"L1", "Top Layer"}, {"L2", "Mid Layer 1"}, {"L3", "Bottom Layer"}}},
        // The bounds start from the first number met: resist layers 5 and
        // 6 are the top and bottom masks, not a mechanical layer and the
        // bottom mask.
        {"mask layers numbered above 1",
         "(LAYERSTACK R5 R6 P7 S9) (LAYER R5 \"r5\" (NONELEC 5) (LASUBTYP LAYERSUBTYPE_SOLDERRESIST)) "
         "(LAYER R6 \"r6\" (NONELEC 6) (LASUBTYP LAYERSUBTYPE_SOLDERRESIST)) "
         "(LAYER P7 \"p7\" (NONELEC 7) (LASUBTYP LAYERSUBTYPE_PASTE)) "
         "(LAYER S9 \"s9\" (NONELEC 9) (LASUBTYP LAYERSUBTYPE_SILKSCREEN))",
         {{"R5", "Top Solder Mask"}, {"R6", "Bottom Solder Mask"}, {"P7", "Top Paste"}, {"S9", "Top Overlay"}}},
        {"a middle mask layer and documentation layers",
         "(LAYERSTACK R1 R2 R3 D1 N1 C1) (LAYER R1 \"r1\" (NONELEC 1) (LASUBTYP LAYERSUBTYPE_SOLDERRESIST)) "
         "(LAYER R2 \"r2\" (NONELEC 2) (LASUBTYP LAYERSUBTYPE_SOLDERRESIST)) "
         "(LAYER R3 \"r3\" (NONELEC 3) (LASUBTYP LAYERSUBTYPE_SOLDERRESIST)) (LAYER D1 \"doc\" (DOC)) "
         "(LAYER N1 \"no tracks\" (NONELEC 4)) (LAYER C1 \"build\" (CONSTRUCTION))",
         {{"R1", "Top Solder Mask"},
          {"R2", "Mechanical Layer 32"},
          {"R3", "Bottom Solder Mask"},
          {"D1", "Mechanical Layer 1"},
          {"N1", "Mechanical Layer 2"},
          {"C1", "No Layer"}}},
        // Not stacked, or named twice: the layer outside the stack keeps no
        // layer, and the first record of an identifier is the one used.
        {"layers outside the stack and repeated ones",
         "(LAYERSTACK L1 NOPE L2) (LAYER L1 \"a\" (ELEC 1)) (LAYER L2 \"b\" (ELEC 2)) (LAYER L1 \"again\" (ELEC 7)) "
         "(LAYER L3 \"loose\" (ELEC 3))",
         {{"L1", "Top Layer"}, {"L2", "Mid Layer 1"}, {"L3", "No Layer"}, {"NOPE", "No Layer"}}},
    };
    for (const auto& c : cases) {
        const auto archive = ArchiveOfLayers(c.layers);
        const TCsLayerDefs& defs = archive->PcbAssignments().LayerDefs;
        // An identifier that has no LAYER record, such as NOPE, is answered with "No Layer" too,
        // so callers need not look it up first.
        for (const auto& [id, layer] : c.expected) EXPECT_EQ(HostLayerText(defs, id), layer) << c.name << ": " << id;
    }
}

// Of 34 copper layers L1 and L34 are the outer ones, which leaves 32 inner layers for 30 mid
// layers. L2 is Mid Layer 1, so L31 is Mid Layer 30, and L32 and L33 have to share it rather than
// run on into other host layers.
TEST(CorbelLayers, InnerSignalLayersBeyondThirtyShareTheLastMidLayer) {
    std::string layers = "(LAYERSTACK";
    for (int n = 1; n <= 34; ++n) layers += " L" + std::to_string(n);
    layers += ")";
    for (int n = 1; n <= 34; ++n) layers += " (LAYER L" + std::to_string(n) + " \"x\" (ELEC " + std::to_string(n) + "))";
    const auto archive = ArchiveOfLayers(layers);
    const TCsLayerDefs& defs = archive->PcbAssignments().LayerDefs;
    EXPECT_EQ(HostLayerText(defs, "L30"), "Mid Layer 29");
    EXPECT_EQ(HostLayerText(defs, "L31"), "Mid Layer 30");
    EXPECT_EQ(HostLayerText(defs, "L33"), "Mid Layer 30");
    EXPECT_EQ(HostLayerText(defs, "L34"), "Bottom Layer");
}

TEST(CorbelLayers, LookUpsWalkTheStack) {
    const auto archive = ArchiveOfLayers(
        "(LAYERSTACK L1 X L2 L3) (LAYER L1 \"a\" (ELEC 1)) (LAYER L2 \"b\" (POWER 2)) (LAYER L3 \"c\" (ELEC 3)) "
        "(LAYER L9 \"off the stack\" (ELEC 2))");
    const TCsLayerDefs& defs = archive->PcbAssignments().LayerDefs;
    // The count is that of the names in LAYERSTACK, including X, which has no record. Code that
    // walks the stack by index must therefore expect null inside the range, as at index 1, as well
    // as outside it.
    EXPECT_EQ(defs.StackCount(), 4);
    EXPECT_EQ(defs.StackLayer(1), nullptr);
    EXPECT_EQ(defs.StackLayer(4), nullptr);
    EXPECT_EQ(defs.StackLayer(-1), nullptr);
    ASSERT_NE(defs.StackLayer(2), nullptr);
    EXPECT_EQ(defs.StackLayer(2)->Name, "b");
    // By number, in stack order: L9 also has number 2 but is not stacked.
    ASSERT_NE(defs.FindElectricalLayerByNumber(2), nullptr);
    // L2 is a POWER layer: planes count as electrical layers in this look-up.
    EXPECT_EQ(defs.FindElectricalLayerByNumber(2)->Id, "L2");
    EXPECT_EQ(defs.FindElectricalLayerByNumber(5), nullptr);
}

TEST(CorbelLayers, AFootprintTextFileHasTheTwoDefaultCopperLayers) {
    TCsLayerDefs defs;
    TAsciiReader reader;
    // The reader has no file open: the definitions take nothing from it and fill in their
    // defaults, identifiers 1 and 16, and still report success.
    EXPECT_TRUE(defs.ReadFrom(reader));
    ASSERT_EQ(defs.StackCount(), 2);
    EXPECT_EQ(defs.StackLayer(0)->Name, "Elec 1");
    EXPECT_EQ(HostLayerText(defs, "1"), "Top Layer");
    EXPECT_EQ(HostLayerText(defs, "16"), "Bottom Layer");
}

class CorbelLayerStack : public CorbelInstall {};

TEST_F(CorbelLayerStack, TheBoardStackFollowsTheArchiveWithNamesAndThickness) {
    StartHost();
    ComPtr<IPCB_Board> board = NewBoard("stack.PcbDoc");
    ASSERT_TRUE(board);
    // The stack mixes five copper layers with a construction and a documentation layer. Only L1
    // states a copper thickness, and L2 and L3 are planes on either side of the signal layer M1.
    const auto archive = ArchiveOfLayers(
        "(LAYERSTACK L1 L2 M1 L3 L4 C1 S1) (LAYER L1 \"Top Copper\" (ELEC 1 (MAKE COPPER 2540))) "
        "(LAYER L2 \"GND\" (POWER 2)) (LAYER M1 \"Inner\" (ELEC 3)) (LAYER L3 \"VCC\" (POWER 4)) "
        "(LAYER L4 \"Bottom Copper\" (ELEC 5)) (LAYER C1 \"build\" (CONSTRUCTION)) (LAYER S1 \"Doc\" (DOC))");
    archive->PcbAssignments().LayerDefs.SetupLayerStack(board.get());

    ComPtr<IPCB_LayerStack> stack = ComFetch<IPCB_LayerStack>([&](IPCB_LayerStack*& s) { return board->GetLayerStack(s); });
    std::vector<std::string> names;
    ComPtr<IPCB_LayerObject> layer = ComFetch<IPCB_LayerObject>([&](IPCB_LayerObject*& l) { return stack->FirstLayer(l); });
    // The walk ends when the host returns no next layer. The current layer is handed to NextLayer
    // before the assignment replaces it, so it is still held during the call.
    while (layer) {
        WideString name;
        ASSERT_EQ(layer->GetName(name), S_OK);
        names.push_back(WideToAnsiString(name));
        layer = ComFetch<IPCB_LayerObject>([&](IPCB_LayerObject*& l) { return stack->NextLayer(layer.get(), l); });
    }
    // Planes and signal layers stand in the archive's order under the archive's names; C1 and S1
    // are not copper and do not appear in the walk.
    EXPECT_EQ(names, (std::vector<std::string>{"Top Copper", "GND", "Inner", "VCC", "Bottom Copper"}));

    ComPtr<IPCB_LayerObject> top =
        ComFetch<IPCB_LayerObject>([&](IPCB_LayerObject*& l) { return stack->LayerObject(TopLayer, l); });
    TCoord thickness = 0;
    ASSERT_EQ(top->GetCopperThickness(thickness), S_OK);
    // The 2540 units of the MAKE record are one mil.
    EXPECT_EQ(thickness, cMil);
    ComPtr<IPCB_LayerObject> plane =
        ComFetch<IPCB_LayerObject>([&](IPCB_LayerObject*& l) { return stack->LayerObject(InternalPlane1, l); });
    WideString net;
    ASSERT_EQ(plane.as<IPCB_InternalPlane>()->GetNetName(net), S_OK);
    // A plane also needs a net, and the archive's layer name serves as the net name: L2 "GND" is
    // the first plane.
    EXPECT_EQ(net, u"GND");
    // The documentation layer is reached by its host layer instead of the walk. It has to be
    // enabled in the stack and marked as used on the board, which are two separate settings.
    ComPtr<IPCB_LayerObject> doc =
        ComFetch<IPCB_LayerObject>([&](IPCB_LayerObject*& l) { return stack->LayerObject(Mechanical1, l); });
    bool on = false;
    ASSERT_EQ(doc.as<IPCB_MechanicalLayer>()->GetMechanicalLayerEnabled(on), S_OK);
    EXPECT_TRUE(on);
    bool used = false;
    ASSERT_EQ(board->GetLayerIsUsed(Mechanical1, used), S_OK);
    EXPECT_TRUE(used);
}

}  // namespace
