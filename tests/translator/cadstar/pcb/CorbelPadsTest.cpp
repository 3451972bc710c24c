// Pad codes as host pads and vias: the nine CADSTAR shapes on the host's
// four, single-sided and through-hole stacks, and the mask expansions taken
// from the mask layers' shapes.
#include "CorbelTestSupport.h"
#include "RT_PCB.h"
#include "RT_PcbBinding.h"
#include "RT_PcbObjects.h"
#include "TranslateUtils.h"

namespace {

using namespace corbeltest;

// One archive unit is 1/2540 mil: 2540 units make 10000 host units.
constexpr double cUnitsPerMil = 2540;

// Three copper layers with a plane in the middle, then a solder resist and a paste layer for each
// side. Of each pair the lower number is the top one, so RT and PT belong to the top and RB and PB
// to the bottom.
const char* const kLayers =
    "(LAYERDEFS (LAYERSTACK T P B RT RB PT PB) (LAYER T \"top\" (ELEC 1)) (LAYER P \"plane\" (POWER 2)) "
    "(LAYER B \"bottom\" (ELEC 3)) "
    "(LAYER RT \"rt\" (NONELEC 4) (LASUBTYP LAYERSUBTYPE_SOLDERRESIST)) "
    "(LAYER RB \"rb\" (NONELEC 5) (LASUBTYP LAYERSUBTYPE_SOLDERRESIST)) "
    "(LAYER PT \"pt\" (NONELEC 6) (LASUBTYP LAYERSUBTYPE_PASTE)) "
    "(LAYER PB \"pb\" (NONELEC 7) (LASUBTYP LAYERSUBTYPE_PASTE)))";

// The calls depend on each other: Codes parses the archive that Pad reads its code from, and Pad
// leaves the handle that Cache looks at. Cache therefore speaks of the pad made last, and has to
// be called before the next Pad if the earlier one is meant.
class CorbelPads : public CorbelInstall {
protected:
    void SetUp() override {
        StartHost();
        // The tests count messages, so whatever starting the host left behind must not be counted
        // with them.
        ClearMessages();
    }
    void TearDown() override {
        ClearMessages();
        CorbelInstall::TearDown();
    }
    // The archive of the code definitions, with the layers above.
    void Codes(const std::string& codes) {
        archive_ = ParseArchive<TCsPcbArchive>("(CADSTARPCB (HEADER (FORMAT LIBRARY 2 21)) (ASSIGNMENTS " +
                                               std::string(kLayers) + " (CODEDEFS " + codes + ")))");
    }
    // A host pad for a footprint pad of the code on the side.
    ComPtr<IPCB_PadEx> Pad(const char* code, const char* side, double orient = 0) {
        TCsPad pad;
        // This number comes back as the pad's name and in the texts of the messages.
        pad.Number = 7;
        pad.PadCodeId = code;
        pad.Side = side;
        // Orientations are in thousandths of a degree: 90000 is a quarter turn.
        pad.Orientation = orient;
        TPCBHandle handle = nullptr;
        ComPtr<IPCB_PadEx> host = CreateHostPad(pad, archive_->PcbAssignments(), handle);
        handle_ = handle;
        return host;
    }
    TPcbPadCache Cache() const {
        TPcbPadCache cache;
        Pcb_QueryPadCache(cPcbFetch, handle_, cache);
        return cache;
    }
    std::unique_ptr<TCsPcbArchive> archive_;
    TPCBHandle handle_ = nullptr;
};

struct TShapeOnTop {
    uint8_t shape = 0;
    TCoord x = 0, y = 0, offset = 0;
    uint8_t percent = 0;
};

TShapeOnTop ShapeOnTop(IPCB_PadEx& pad) {
    TShapeOnTop s;
    pad.GetShapeOnLayer(TopLayer, s.shape);
    pad.GetXSizeOnLayer(TopLayer, s.x);
    pad.GetYSizeOnLayer(TopLayer, s.y);
    pad.GetXPadOffsetOnLayer(TopLayer, s.offset);
    pad.GetCRPercentOnLayer(TopLayer, s.percent);
    return s;
}

TEST_F(CorbelPads, EachShapeBecomesTheNearestHostShapeAndSaysWhatItChanged) {
    // In spite of its name this gives host units: 2540 archive units become 10000, and the 0.5
    // rounds to the nearest whole unit.
    const auto mils = [](double units) { return static_cast<TCoord>(units / cUnitsPerMil * cMil + 0.5); };
    // Extensions to the left and right add to the length, and half their difference moves the pad.
    // RECTANGLE 2540 2540 7620 is 2540 + 2540 + 7620 = 12700 long with an offset of (7620 - 2540)
    // / 2 = 2540; BULLET 2540 0 2540 is 5080 long with an offset of 1270. For ROUNDED the corner
    // is a share of the size: 635 of 2540 is 25 percent. A code without a shape gives a round pad
    // of size 0.
    const struct {
        const char* code;
        uint8_t shape;
        TCoord x, y, offset;
        uint8_t percent;
        const char* message;
    } cases[] = {
        {"(RECTANGLE 2540 2540 7620)", 2, mils(12700), mils(2540), mils(2540), 0, nullptr},
        {"(ROUND 1000)", 1, 3937, 3937, 0, 0, nullptr},
        {"(ROUNDED 2540 0 0 635)", 9, mils(2540), mils(2540), 0, 25, nullptr},
        {"(ANNULUS 2540)", 1, mils(2540), mils(2540), 0, 0, "Use rounded pad shape for annulus shape on pad 7"},
        {"(FINGER 2540 2540 2540)", 1, mils(7620), mils(2540), 0, 0, nullptr},
        {"(BULLET 2540 0 2540)", 1, mils(5080), mils(2540), mils(1270), 0,
         "Use rounded pad shape for bullet shape on pad 7"},
        {"(DIAMOND 2540)", 2, mils(2540), mils(2540), 0, 0, "Use rectangular pad shape for diamond shape on pad 7"},
        {"(OCTAGON 2540)", 3, mils(2540), mils(2540), 0, 0, nullptr},
        {"(SQUARE 2540)", 2, mils(2540), mils(2540), 0, 0, nullptr},
        {"", 1, 0, 0, 0, 0, "Use rounded pad shape for un-recognized pad shape on pad 7"},
    };
    for (const auto& c : cases) {
        ClearMessages();
        Codes(std::string("(PADCODE PC \"p\" ") + c.code + ")");
        ComPtr<IPCB_PadEx> pad = Pad("PC", "TOP");
        ASSERT_TRUE(pad) << c.code;
        const TShapeOnTop s = ShapeOnTop(*pad);
        EXPECT_EQ(s.shape, c.shape) << c.code;
        EXPECT_EQ(s.x, c.x) << c.code;
        EXPECT_EQ(s.y, c.y) << c.code;
        EXPECT_EQ(s.offset, c.offset) << c.code;
        EXPECT_EQ(s.percent, c.percent) << c.code;
        // A shape that the host can show adds no message, and one that had to be replaced adds
        // exactly one. Clearing at the start of the round keeps the cases apart.
        EXPECT_EQ(MessageCount(), c.message ? 1 : 0) << c.code;
    }
}

TEST_F(CorbelPads, ADiamondTurnsFortyFiveDegreesBeyondItsOrientation) {
    Codes("(PADCODE D \"d\" (DIAMOND 2540)) (PADCODE R \"r\" (RECTANGLE 2540 (ORIENT 30000)))");
    double rotation = 0;
    // The diamond is made as a rectangle, which needs the extra turn to look the same: 90 + 45 =
    // 135.
    ASSERT_EQ(Pad("D", "TOP", 90000)->GetRotation(rotation), S_OK);
    EXPECT_DOUBLE_EQ(rotation, 135.0);
    // The code's own orientation is added to the pad's, and the sum is brought back into one turn:
    // 345 + 30 = 375 becomes 15.
    ASSERT_EQ(Pad("R", "TOP", 345000)->GetRotation(rotation), S_OK);
    EXPECT_DOUBLE_EQ(rotation, 15.0);
}

TEST_F(CorbelPads, SmdPadsSitOnTheirSideWithTheMaskMarginPerSide) {
    // The solder resist is 4 mils wider than the copper: 2 mils each side.
    Codes("(PADCODE PC \"p\" (ROUND 2540) (PADREASSIGN RT (ROUND 12700)) (PADREASSIGN RB (ROUND 0)) "
          "(PADREASSIGN PT (RECTANGLE 2540)) (PADREASSIGN PB (ROUND 1270)))");
    ComPtr<IPCB_PadEx> top = Pad("PC", "TOP");
    ASSERT_TRUE(top);
    TV7_Layer layer;
    ASSERT_EQ(top->GetLayer(layer), S_OK);
    EXPECT_EQ(layer, TopLayer);
    // Taken before the bottom pad is made, since that replaces the handle.
    TPcbPadCache cache = Cache();
    EXPECT_EQ(cache.SolderMaskExpansion, 2 * cMil);
    EXPECT_EQ(cache.SolderMaskExpansionMode, 2);
    // Paste of another shape kind: no paste setting.
    EXPECT_EQ(cache.PasteMaskExpansionMode, 0);

    ComPtr<IPCB_PadEx> bottom = Pad("PC", "BOTTOM");
    ASSERT_EQ(bottom->GetLayer(layer), S_OK);
    EXPECT_EQ(layer, BottomLayer);
    TCoord x = 0;
    // A pad on one side has a single size, and the host's top size holds it even when the pad lies
    // on the bottom.
    ASSERT_EQ(bottom->GetTopXSize(x), S_OK);
    EXPECT_EQ(x, cMil);
    // The opening of size 0 is 2540 smaller than the copper, which makes half a mil less on each
    // side. The paste of 1270 is smaller by 1270, so its margin is minus a quarter of a mil.
    cache = Cache();
    // A smaller opening is a negative margin on a single-sided pad.
    EXPECT_EQ(cache.SolderMaskExpansion, -cMil / 2);
    EXPECT_EQ(cache.PasteMaskExpansion, -cMil / 4);
    EXPECT_EQ(cache.PasteMaskExpansionMode, 2);
}

TEST_F(CorbelPads, ThroughPadsHaveAShapePerCopperLayerAndNoNegativeMargin) {
    Codes("(PADCODE PC \"p\" (ROUND 5080) (DRILL 2540 (NONPLATED)) (PADREASSIGN P (ROUND 10160)) "
          "(PADREASSIGN RT (ROUND 2540)) (PADREASSIGN RB (ROUND 7620)))");
    ComPtr<IPCB_PadEx> pad = Pad("PC", "THRU");
    ASSERT_TRUE(pad);
    TV7_Layer layer;
    uint8_t mode = 0;
    ASSERT_EQ(pad->GetLayer(layer), S_OK);
    ASSERT_EQ(pad->GetMode(mode), S_OK);
    EXPECT_EQ(layer, MultiLayer);
    // A pad through the board uses the mode with a size for each layer, because the plane's copper
    // differs from the rest.
    EXPECT_EQ(mode, 2);
    // Only P is reassigned, so the plane gets 10160 units, 4 mils. The other layers keep the
    // code's 5080, even MidLayer1, which the archive's stack does not have.
    for (const auto& [l, size] : {std::pair{TopLayer, 2 * cMil}, {InternalPlane1, 4 * cMil}, {MidLayer1, 2 * cMil}}) {
        TCoord x = 0;
        ASSERT_EQ(pad->GetXSizeOnLayer(l, x), S_OK);
        EXPECT_EQ(x, size) << LayerToString(l);
    }
    TCoord hole = 0;
    bool plated = true;
    ASSERT_EQ(pad->GetHoleSize(hole), S_OK);
    ASSERT_EQ(pad->GetPlated(plated), S_OK);
    EXPECT_EQ(hole, cMil);
    EXPECT_FALSE(plated);
    // The top side's margin is negative: it becomes 0 (the bottom's is not
    // looked at once the top side's shapes agree).
    const TPcbPadCache cache = Cache();
    EXPECT_EQ(cache.SolderMaskExpansion, 0);
    // The mode stays 2 with a margin of 0: the zero is set on the pad and is not the same as
    // having no mask setting, which is mode 0.
    EXPECT_EQ(cache.SolderMaskExpansionMode, 2);
}

TEST_F(CorbelPads, ADrilledPadOnOneSideKeepsItsHoleWithItsCopperOnThatSide) {
    // A connector's pegs: a pad code of no copper with a drill, placed TOP;
    // and a drilled code with copper placed BOTTOM.
    Codes("(PADCODE PC459 \"Foro 0,9/35,5\" (ROUND 0) (DRILL 90000 (OVERSIZE 20000)) (CLEARANCE 38000)) "
          "(PADCODE PCB \"b\" (ROUND 5080) (DRILL 2540 (NONPLATED)) (PADREASSIGN RB (ROUND 10160)))");
    // The hole is the drill alone: 90000 / 2540 * 10000 rounds to 354331, and the OVERSIZE of
    // 20000 is not added. PC459 names no mask shapes, so its margin is 0. For PCB the bottom
    // resist is 10160 over copper of 5080, which leaves 2540 or one mil per side.
    const struct {
        const char* code;
        const char* side;
        TCoord top, bottom, hole;
        bool plated;
        int32_t solder;
        const char* message;
    } cases[] = {
        {"PC459", "TOP", 0, 0, 354331, true, 0,
         "Pad 7 is on the top side but its pad code PC459 has a drill: it was made a pad through the board, with its "
         "copper on the top layer only"},
        {"PCB", "BOTTOM", 0, 2 * cMil, cMil, false, cMil,
         "Pad 7 is on the bottom side but its pad code PCB has a drill: it was made a pad through the board, with its "
         "copper on the bottom layer only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ClearMessages();
        ComPtr<IPCB_PadEx> pad = Pad(c.code, c.side);
        ASSERT_TRUE(pad);
        TV7_Layer layer;
        // Starting at -1 tells a size of 0 that the host reported from one that was never filled
        // in.
        TCoord hole = 0, top = -1, mid = -1, bottom = -1;
        bool plated = !c.plated;
        ASSERT_EQ(pad->GetLayer(layer), S_OK);
        ASSERT_EQ(pad->GetHoleSize(hole), S_OK);
        ASSERT_EQ(pad->GetPlated(plated), S_OK);
        pad->GetXSizeOnLayer(TopLayer, top);
        pad->GetXSizeOnLayer(MidLayer1, mid);
        pad->GetXSizeOnLayer(BottomLayer, bottom);
        EXPECT_EQ(layer, MultiLayer);
        EXPECT_EQ(hole, c.hole);
        EXPECT_EQ(plated, c.plated);
        EXPECT_EQ(top, c.top);
        // The inner layers must be empty as well: copper there would join a pad meant for one side
        // to whatever runs inside the board.
        EXPECT_EQ(mid, 0);
        EXPECT_EQ(bottom, c.bottom);
        // The mask margin is the side's own.
        EXPECT_EQ(Cache().SolderMaskExpansion, c.solder);
        // The message is looked up by its full text, so the wording in the table has to match the
        // translator's to the letter.
        EXPECT_EQ(PendingMessageKind(c.message), cLogWarning);
        EXPECT_EQ(MessageCount(), 1);
    }
}

TEST_F(CorbelPads, UnknownCodesAndSidesMakeNoStack) {
    // An unknown code gives no pad at all, while an unknown side still gives one. Sides are
    // compared with their case: "THRU" makes a stack and "thru" does not.
    Codes("(PADCODE PC \"p\" (ROUND 2540))");
    EXPECT_FALSE(Pad("NOPE", "TOP"));
    // A side the archive does not know keeps name, place and turn only.
    ComPtr<IPCB_PadEx> pad = Pad("PC", "thru");
    ASSERT_TRUE(pad);
    WideString name;
    ASSERT_EQ(pad->GetName(name), S_OK);
    EXPECT_EQ(name, u"7");
    // The code's size was not applied (the host's new pad keeps its own).
    TCoord x = 0;
    ASSERT_EQ(pad->GetTopXSize(x), S_OK);
    EXPECT_NE(x, cMil);
}

TEST_F(CorbelPads, AViaTakesItsSizeHoleAndSolderMargin) {
    Codes("(VIACODE V \"v\" (ROUND 5080) (DRILL 2540) (VIAREASSIGN RT (ROUND 10160)))");
    const TCsPadCode* code = archive_->PcbAssignments().PcbCodeDefs()->FindViaCode("v");
    ASSERT_NE(code, nullptr);
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Via> via = CreatePcbObject<IPCB_Via>(eViaObject, handle);
    ASSERT_TRUE(via);
    // The via is made first and filled in afterwards. The layer definitions are needed to tell
    // which reassigned shape is the solder resist's.
    BuildViaStack(*code, via.get(), archive_->PcbAssignments().LayerDefs);
    TCoord size = 0, hole = 0;
    ASSERT_EQ(via->GetSize(size), S_OK);
    ASSERT_EQ(via->GetHoleSize(hole), S_OK);
    EXPECT_EQ(size, 2 * cMil);
    EXPECT_EQ(hole, cMil);
    TPCBViaCache cache;
    ASSERT_EQ(via->GetViaCache(cache), S_OK);
    // The resist opening of 10160 over a via of 5080 leaves 2540, one mil, on each side.
    EXPECT_EQ(cache.SolderMaskExpansion, cMil);
    EXPECT_EQ(cache.SolderMaskExpansionMode, 2);
}

TEST(CorbelPadCodes, CodesParseAsTheArchiveWritesThem) {
    // A parse without HEADER and LAYERDEFS is enough for the codes. Records that cannot be used
    // are dropped one by one without failing the rest: the layer pair with one layer, and the
    // spacing code whose value is no number.
    const auto archive = ParseArchive<TCsPcbArchive>(
        "(CADSTARPCB (ASSIGNMENTS (CODEDEFS (PADCODE A \"first\" (ROUND 10)) (PADCODE a \"second\" (ROUND 20)) "
        "(LAYERPAIR LP1 \"ok\" 1 2) (LAYERPAIR LP2 \"short\" 1) (SPACINGCODE T_T 100) (SPACINGCODE T_P wide) "
        "(COPPERCODE CC \"copper\" 508))))");
    const TCsPcbCodeDefs& codes = *archive->PcbAssignments().PcbCodeDefs();
    ASSERT_NE(codes.FindPadCode("A"), nullptr);
    EXPECT_EQ(codes.FindPadCode("A")->Name, "first");
    // Layer pairs are found without regard to case.
    EXPECT_NE(codes.FindLayerPair("lp1"), nullptr);
    EXPECT_EQ(codes.FindLayerPair("LP2"), nullptr);
    EXPECT_EQ(codes.SpacingCodeCount(), 1);
    // Indexes start at 0, so 1 is already past the single spacing code that was kept, and the
    // answer is null.
    EXPECT_EQ(codes.SpacingCode(1), nullptr);
    ASSERT_NE(codes.FindCopperCode("CC"), nullptr);
    // Widths stay in archive units here; they are converted when host objects are made.
    EXPECT_EQ(codes.FindCopperCode("CC")->Width, 508);
}

}  // namespace
