// The PADS translator on the developer's road: a host in a temporary install
// folder, a new board or PCB library, the file read and translated with the
// table and options BuildLayerTable gives, the document saved by the host
// and read back with `quorin dump`.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "PadsParts.h"
#include "PadsRules.h"
#include "PadsTestHelper.h"
#include "PadsTranslator.h"
#include "QuorinProgram.h"
#include "HostApi.h"
#include "Registry.h"
#include "RT_PcbBinding.h"
#include "RT_PcbObjects.h"
#include "RT_ClientAPI.h"
#include "road/PadsRoad.h"
#include "road/PadsRoadDump.h"
#include "RealData.h"

using namespace padstest;
using padsroad::TDumpRecord;

namespace {

constexpr long long kMil = 10000;

class PadsRoad : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = folder_.Path();
        std::filesystem::create_directories(root_ + "install/System");
        std::filesystem::create_directories(root_ + "out");
        std::filesystem::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/QelPcb.dll", root_ + "install/System/QelPcb.dll");
        std::filesystem::copy_file(HEARTH_LIBRARY, root_ + "install/System/Hearth.DLL");
        padsroad::StartHost(root_ + "install/", root_ + "home/");
    }
    void TearDown() override { padsroad::StopHost(); }

    // The road on a file; the saved document's dump is parsed into records_.
    padsroad::TRoadResult Run(const std::string& file, const padsroad::TBeforeTranslate& hook = {}) {
        log_ = ComPtr<TRecordingLog>(new TRecordingLog);
        padsroad::TRoadResult r = padsroad::TranslateFile(file, root_ + "out/", log_.get(), nullptr, hook);
        if (!r.Document.empty()) {
            const quorintest::QuorinRun dump =
                quorintest::RunQuorinProgram(std::string(QUORIN_SYSTEM_DIR) + "/../", root_, {"dump", r.Document});
            dump_ = dump.out;
            records_ = padsroad::ParseDump(dump_);
        }
        return r;
    }
    std::vector<TDumpRecord> Of(const std::string& kind) const { return padsroad::RecordsOf(records_, kind); }
    int Count(uint8_t kind, const std::string& prefix) const {
        int n = 0;
        for (const auto& l : log_->Lines)
            if (l.Kind == kind && l.Text.rfind(prefix, 0) == 0) ++n;
        return n;
    }

    TempFolder folder_;
    std::string root_;
    ComPtr<TRecordingLog> log_;
    std::string dump_;
    std::vector<TDumpRecord> records_;
};

TDumpRecord ComponentOf(const std::vector<TDumpRecord>& records, const std::string& designator) {
    for (const TDumpRecord& r : records)
        if (r.Kind == "Component" && r.Get("NameText").find("\"" + designator + "\"") != std::string::npos) return r;
    return {};
}

// The real board: every part with its footprint, pads and designator, every
// net, the free texts and the origin; the log names each part and net once.
TEST_F(PadsRoad, TheRealBoardImportsItsPartsNetsAndTexts) {
    const std::string file = RealFile("pads_pcb/TMS1mmX19CarrierPADS9.5.asc");
    QUORIN_NEED_REALDATA(file);
    const padsroad::TRoadResult r = Run(file);
    ASSERT_TRUE(r.Translated) << r.Error;
    ASSERT_FALSE(r.Document.empty());
    EXPECT_EQ(Of("Component").size(), 373u);
    EXPECT_EQ(Of("Net").size(), 346u);
    EXPECT_EQ(Count(cLogEvent, "Component: '"), 373);
    EXPECT_EQ(Count(cLogEvent, "Net Added: "), 346);
    EXPECT_EQ(Count(cLogEvent, "Text: '"), 3);
    // The origin of the file (1066800000 basic units, 28000 mil, each way).
    EXPECT_NE(dump_.find("XOrigin=280000000 YOrigin=280000000"), std::string::npos) << dump_.substr(0, 400);
    size_t withPattern = 0, withPads = 0, withDesignator = 0;
    for (const TDumpRecord& c : Of("Component")) {
        withPattern += !c.Get("Pattern").empty();
        withPads += !padsroad::ChildrenOf(records_, c, "Pad").empty();
        withDesignator += c.Get("NameText").find('"') != std::string::npos;
    }
    EXPECT_EQ(withPattern, 373u);
    EXPECT_EQ(withPads, 373u);
    EXPECT_EQ(withDesignator, 373u);
    // Every pad a connection names carries its signal's net.
    size_t padsOnNets = 0;
    for (const TDumpRecord& p : Of("Pad")) padsOnNets += p.Has("Net");
    EXPECT_GT(padsOnNets, 346u);
    // The board outline: a CLOSED piece of 7 corners whose last repeats the
    // first gives 6 vertices and the closing record.
    const std::vector<TDumpRecord> outlines = Of("BoardOutline");
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0].Int("Vertices"), 6);
    // Regions: the three COPCUT items and the copper keep-out as cut-outs on
    // the board, the decals' copper shapes inside their components.
    size_t boardCutOuts = 0, inComponents = 0;
    for (const TDumpRecord& c : Of("Component")) inComponents += padsroad::ChildrenOf(records_, c, "Region").size();
    for (const TDumpRecord& r : Of("Region")) boardCutOuts += r.Depth == 1 && r.Int("RegionKind") == 1;
    EXPECT_EQ(boardCutOuts, 4u);
    EXPECT_EQ(inComponents, 315u);
    for (const TDumpRecord& r : Of("Region")) EXPECT_GE(r.Int("Vertices"), 3) << r.Number;
    // The other lines, each one the file earns: parts without a part-type
    // label, the copper keep-out made a cut-out region, the version newer
    // than the importer's table and the file's via mode.
    std::map<std::string, int> others;
    for (const auto& l : log_->Lines) {
        if (l.Kind == cLogEvent) continue;
        const size_t cut = std::min(l.Text.find('\''), l.Text.find(':'));
        others[std::to_string(l.Kind) + " " + l.Text.substr(0, cut)]++;
    }
    const std::map<std::string, int> expected = {
        {"1 No comment found for component", 20},
        {"1 WARNING", 1},
        {"1 PADS PowerPCB version V9.5 is newer than the versions known to the importer", 1},
        {"1 Error loading via mode global setting, using ", 1}};
    EXPECT_EQ(others, expected) << log_->Dump(1) << log_->Dump(0);
}

// The real boards of other people, against what their own records give
// (counted from each file by a script over its sections): every part, every
// pad of its decal, every pin a connection names on its net, every signal,
// the routed segments without their duplicates (none of them is an arc, no
// corner names a via), the free texts, pours, the outline and the board's
// cut-outs; no connection names a pin that no pad took. The texts of the
// components: designator and comment of each, the "Ref.Des." labels beyond
// the one the designator takes, and the texts of each placed part's decal
// (MK1: the 11 of the ULN2003 driver's decal; the carrier board: 16).
// The script beside the road helper counts them all.
TEST_F(PadsRoad, RealBoardsImportEveryRecordTheyHold) {
    const struct {
        const char* File;
        size_t Components, Pads, PadsOnNets, Nets, Tracks, Arcs, Vias, Polygons, Texts;
        int OutlineVertices;
        size_t BoardCutOuts, ComponentTexts, ComponentTracks, ComponentArcs;
    } cases[] = {
        {"pads_pcb/ClaySight_MK1.asc", 36, 140, 105, 32, 184, 0, 0, 0, 17, 6, 8, 36 * 2 + 11, 237, 8 + 32},
        {"pads_pcb/PCB_ClaySight_MK2_REV.asc", 10, 80, 12, 2, 73, 0, 0, 2, 4, 4, 0, 10 * 2, 37, 9 + 1},
        {"pads_pcb/TMS1mmX19CarrierPADS9.5.asc", 373, 1760, 1548, 346, 0, 0, 0, 0, 3, 6, 0, 373 * 2 + 40 + 16, 2790,
         34 + 101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const std::string file = RealFile(c.File);
        QUORIN_NEED_REALDATA(file);
        const padsroad::TRoadResult r = Run(file);
        ASSERT_TRUE(r.Translated) << r.Error;
        EXPECT_EQ(Of("Component").size(), c.Components);
        const std::vector<TDumpRecord> pads = Of("Pad");
        EXPECT_EQ(pads.size(), c.Pads);
        size_t onNets = 0;
        for (const TDumpRecord& p : pads) onNets += p.Has("Net");
        EXPECT_EQ(onNets, c.PadsOnNets);
        EXPECT_EQ(Of("Net").size(), c.Nets);
        size_t tracks = 0, arcs = 0, texts = 0, cutOuts = 0;
        for (const TDumpRecord& t : Of("Track")) tracks += t.Depth == 1 && t.Has("Net");
        for (const TDumpRecord& a : Of("Arc")) arcs += a.Depth == 1 && a.Has("Net");
        for (const TDumpRecord& t : Of("Text")) texts += t.Depth == 1;
        for (const TDumpRecord& g : Of("Region")) cutOuts += g.Int("RegionKind") == 3;
        size_t componentTexts = 0, componentTracks = 0, componentArcs = 0;
        for (const TDumpRecord& comp : Of("Component")) {
            componentTexts += padsroad::ChildrenOf(records_, comp, "Text").size();
            componentTracks += padsroad::ChildrenOf(records_, comp, "Track").size();
            componentArcs += padsroad::ChildrenOf(records_, comp, "Arc").size();
        }
        EXPECT_EQ(componentTexts, c.ComponentTexts);
        // The decals' pieces: a track or arc between corners, an arc a circle.
        EXPECT_EQ(componentTracks, c.ComponentTracks);
        EXPECT_EQ(componentArcs, c.ComponentArcs);
        EXPECT_EQ(tracks, c.Tracks);
        EXPECT_EQ(arcs, c.Arcs);
        EXPECT_EQ(Of("Via").size(), c.Vias);
        EXPECT_EQ(Of("Polygon").size(), c.Polygons);
        EXPECT_EQ(texts, c.Texts);
        const std::vector<TDumpRecord> outline = Of("BoardOutline");
        ASSERT_EQ(outline.size(), 1u);
        EXPECT_EQ(outline[0].Int("Vertices"), c.OutlineVertices);
        EXPECT_EQ(cutOuts, c.BoardCutOuts);
        EXPECT_EQ(Count(cLogWarning, "Pin "), 0) << log_->Dump(cLogWarning);
        // The attribute labels no text is made of (MK1: 336 part labels are
        // neither "Ref.Des." nor "Part Type") are counted in one line.
        if (c.Components == 36)
            EXPECT_EQ(Count(cLogWarning, "336 attribute label(s) of parts are not imported as texts ("), 1)
                << log_->Dump(cLogWarning);
    }
}

// The texts of a decal are drawn in every component placed from it, like
// its pieces: at their offsets from the part's origin, turned with the part,
// a stroke text at half its height and width, and on the overlay when the
// decal puts them on copper.
TEST_F(PadsRoad, DecalTextsAreDrawnInEachComponent) {
    const padsroad::TRoadResult r = Run(Fixture("pcb_decal_texts_mils_v2005_2.asc"));
    ASSERT_TRUE(r.Translated) << r.Error;
    auto textOf = [&](const std::string& designator, const std::string& string) {
        const TDumpRecord component = ComponentOf(records_, designator);
        for (const TDumpRecord& t : padsroad::ChildrenOf(records_, component, "Text"))
            if (t.Get("Text") == string) return t;
        return TDumpRecord{};
    };
    const TDumpRecord u1 = ComponentOf(records_, "U1");
    ASSERT_FALSE(u1.Kind.empty()) << dump_;
    const std::vector<TDumpRecord> outline = padsroad::ChildrenOf(records_, u1, "Track");
    ASSERT_EQ(outline.size(), 1u) << dump_;
    const TDumpRecord side = textOf("U1", "PIN SIDE");
    ASSERT_FALSE(side.Kind.empty()) << dump_;
    EXPECT_EQ(side.Int("X"), 1010 * kMil);
    EXPECT_EQ(side.Int("Y"), 1020 * kMil);
    EXPECT_EQ(side.Int("Size"), 30 * kMil);
    EXPECT_EQ(side.Int("Width"), 3 * kMil);
    EXPECT_EQ(side.Get("Layer"), outline[0].Get("Layer"));
    const TDumpRecord copper = textOf("U1", "TOP COPPER");
    ASSERT_FALSE(copper.Kind.empty()) << dump_;
    EXPECT_EQ(copper.Get("Layer"), "TopOverlay");
    EXPECT_EQ(copper.Int("X"), 950 * kMil);
    EXPECT_EQ(copper.Int("Y"), 960 * kMil);
    EXPECT_EQ(copper.Int("Size"), 40 * kMil);
    EXPECT_EQ(copper.Int("TextKind"), 1);  // TrueType, as its font line says
    // U2 at 90 degrees: the offset (10, 20) turns to (-20, 10).
    const TDumpRecord turned = textOf("U2", "PIN SIDE");
    ASSERT_FALSE(turned.Kind.empty()) << dump_;
    EXPECT_EQ(turned.Int("X"), 1980 * kMil);
    EXPECT_EQ(turned.Int("Y"), 1010 * kMil);
    // No other text of the board: the parts have no labels.
    size_t texts = 0;
    for (const TDumpRecord& t : Of("Text")) texts += t.Get("Text") == "PIN SIDE" || t.Get("Text") == "TOP COPPER";
    EXPECT_EQ(texts, 4u);
}

// Parts, pads, texts, nets and routes of a handmade MILS board.
TEST_F(PadsRoad, PartsPadsAndTextsOfAMilsBoard) {
    const padsroad::TRoadResult r =
        Run(Fixture("pcb_translate_parts_mils_v2005_2.asc"),
            [](TPadsFileStructure&, TPadsTranslator&, std::vector<TV7_Layer>& table, TPADSImporterOption&) {
                table[3] = MidLayer(1);  // a stack entry above the last routing layer, on a mid layer
            });
    ASSERT_TRUE(r.Translated) << r.Error;
    // U1 (7400@SO14): footprint SO14, designator from the first REF-DES on the
    // top overlay, 60/6 mil stroke label halved.
    const TDumpRecord u1 = ComponentOf(records_, "U1");
    ASSERT_FALSE(u1.Kind.empty()) << dump_;
    EXPECT_EQ(u1.Get("Pattern"), "SO14");
    EXPECT_EQ(u1.Get("Layer"), "TopLayer");
    EXPECT_EQ(u1.Int("X"), 1000 * kMil);
    const TDumpRecord name = padsroad::FindRecord(records_, "Text", "Text", "U1");
    ASSERT_FALSE(name.Kind.empty());
    EXPECT_EQ(name.Get("Layer"), "TopOverlay");
    EXPECT_EQ(name.Int("Size"), 30 * kMil);
    EXPECT_EQ(name.Int("Width"), 3 * kMil);
    // U2: mirrored at 90 degrees, on the bottom at -90; a TrueType label keeps its height.
    const TDumpRecord u2 = ComponentOf(records_, "U2");
    EXPECT_EQ(u2.Get("Layer"), "BottomLayer");
    EXPECT_TRUE(u2.Real("Rotation") == -90 || u2.Real("Rotation") == 270) << u2.Get("Rotation");
    EXPECT_EQ(padsroad::FindRecord(records_, "Text", "Text", "U2").Int("Size"), 60 * kMil);

    const std::vector<TDumpRecord> pads = padsroad::ChildrenOf(records_, u1, "Pad");
    ASSERT_EQ(pads.size(), 5u) << dump_;
    // Pin 1: through-hole R60 top/inner/bottom, drill 35, named from the pin map, on its net.
    EXPECT_EQ(pads[0].Get("Name"), "A1");
    EXPECT_EQ(pads[0].Get("Layer"), "MultiLayer");
    EXPECT_EQ(pads[0].Int("HoleSize"), 35 * kMil);
    EXPECT_EQ(pads[0].Int("StackMode"), 2);
    EXPECT_NE(pads[0].Get("Net").find("ARCNET"), std::string::npos);
    // Pins 2 and 3: surface OF pads moved by their 10 mil offset along their direction.
    EXPECT_EQ(pads[1].Get("Layer"), "TopLayer");
    EXPECT_EQ(pads[1].Int("X"), 1000 * kMil);
    EXPECT_EQ(pads[1].Int("Y"), 1010 * kMil);
    EXPECT_EQ(pads[2].Int("X"), 1110 * kMil);
    EXPECT_EQ(pads[2].Int("Y"), 1000 * kMil);
    EXPECT_EQ(pads[2].Int("SmdSetups"), 1);
    EXPECT_EQ(Count(cLogWarning, "SMD pad U1.B1 moved by offset of: "), 1);
    EXPECT_EQ(Count(cLogWarning, "SMD pad U1.Y1 moved by offset of: "), 1);
    // Pin 4: a slotted drill.
    EXPECT_EQ(pads[3].Get("Name"), "4");
    EXPECT_EQ(pads[3].Int("HoleType"), 2);
    EXPECT_EQ(pads[3].Int("HoleWidth"), 40 * kMil);
    EXPECT_EQ(pads[3].Real("HoleRotation"), 45);
    // Pin 5: an entry on layer 3 of a 2-layer board.
    EXPECT_EQ(Count(cLogWarning, "Pad values found for layers above highest electrical layer are ignored, pin: U1.5."), 1);
    // Every pad is reset first (both mask modes from the rules, plated, round hole, recalculated).
    EXPECT_EQ(pads[0].Int("Recalculations"), 1);

    // Free texts: stroke 80/8 halved, TrueType 80 kept, RIGHT UP moved left and down by its size.
    const TDumpRecord stroke = padsroad::FindRecord(records_, "Text", "Text", "Stroke text");
    EXPECT_EQ(stroke.Int("Size"), 40 * kMil);
    EXPECT_EQ(stroke.Int("Width"), 4 * kMil);
    EXPECT_EQ(padsroad::FindRecord(records_, "Text", "Text", "TrueType text").Int("Size"), 80 * kMil);
    std::vector<TDumpRecord> rightUp;
    for (const TDumpRecord& t : Of("Text"))
        if (t.Get("Text") == "Right up") rightUp.push_back(t);
    ASSERT_EQ(rightUp.size(), 2u);
    EXPECT_LT(rightUp[0].Int("X"), rightUp[1].Int("X"));
    EXPECT_LT(rightUp[0].Int("Y"), rightUp[1].Int("Y"));
    EXPECT_EQ(Count(cLogEvent, "Text: '"), 4);
    // Layers that carry objects are shown; an empty one is left alone.
    auto displayed = [&](const std::string& layer) {
        const size_t at = dump_.find("Layer " + layer + ":");
        return at != std::string::npos && dump_.find("Displayed=1", at) < dump_.find('\n', at);
    };
    EXPECT_TRUE(displayed("TopOverlay")) << dump_.substr(0, 2000);
    EXPECT_TRUE(displayed("MultiLayer"));
    EXPECT_FALSE(displayed("Mechanical10"));
}

TEST_F(PadsRoad, RoutesArcsViasAndDuplicates) {
    const padsroad::TRoadResult r = Run(Fixture("pcb_translate_parts_mils_v2005_2.asc"));
    ASSERT_TRUE(r.Translated) << r.Error;
    // (0,0,L1), (10,0 CCW), (20,0,L1): one arc about (10,0) of radius 10 from 180 to 0 degrees.
    const std::vector<TDumpRecord> arcs = Of("Arc");
    const TDumpRecord* routed = nullptr;
    for (const TDumpRecord& a : arcs)
        if (a.Get("Net").find("ARCNET") != std::string::npos) routed = &a;
    ASSERT_NE(routed, nullptr) << dump_;
    EXPECT_EQ(routed->Int("X"), 10 * kMil);
    EXPECT_EQ(routed->Int("Radius"), 10 * kMil);
    EXPECT_EQ(routed->Real("StartAngle"), 180);
    EXPECT_EQ(routed->Real("EndAngle"), 0);
    // Vias: two layer changes without a via, one named via, its duplicate
    // dropped, and one more layer change after it.
    const std::vector<TDumpRecord> vias = Of("Via");
    EXPECT_EQ(vias.size(), 4u) << dump_;
    EXPECT_EQ(Count(cLogEvent, "Missing via added to the board at location:    ("), 3);
    EXPECT_EQ(Count(cLogEvent, "Via added to the board at loation:    ("), 1);
    const TDumpRecord named = padsroad::FindRecord(records_, "Via", "X", std::to_string(300 * kMil));
    EXPECT_EQ(named.Int("StackMode", named.Int("Mode", -1)), 1) << dump_;
    EXPECT_EQ(named.Int("HoleSize"), 35 * kMil);
    EXPECT_EQ(named.Int("ViaInits"), 1);
    EXPECT_NE(dump_.find("XSizeOnLayer: TopLayer=600000 MidLayer1=400000"), std::string::npos) << dump_;
    EXPECT_NE(dump_.find("BottomLayer=600000"), std::string::npos);
    // Two identical segments (one reversed) keep one; width 12 is another track.
    int dupTracks = 0;
    for (const TDumpRecord& t : Of("Track"))
        if (t.Get("Net").find("DUPNET") != std::string::npos) ++dupTracks;
    EXPECT_EQ(dupTracks, 2);
    EXPECT_EQ(Count(cLogEvent, "Duplicate track object found, second instance will be removed. Track position: ("),
              1);
    // The reversed copy is reported with the ends of the track kept, as placed.
    EXPECT_EQ(Count(cLogEvent, "Duplicate track object found, second instance will be removed. Track position: "
                               "(0mil; 1000mil) to 100mil; 1000mil) ."),
              1);
}

// The file road lets go of each signal's connections once its routes are
// placed: the board and the log are those of a translation that keeps them,
// on boards with arcs, vias, duplicates, jumpers and a real board's routes.
TEST_F(PadsRoad, LettingGoOfPlacedRoutesGivesTheSameBoardAndLog) {
    std::vector<std::string> files = {Fixture("pcb_translate_parts_mils_v2005_2.asc"),
                                      Fixture("pcb_jumpers_mils_v2005_2.asc")};
    const std::string real = RealFile("pads_pcb/ClaySight_MK1.asc");
    if (std::filesystem::exists(real)) files.push_back(real);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        auto translate = [&](bool release) {
            const padsroad::TRoadResult r =
                Run(file, [&](TPadsFileStructure&, TPadsTranslator& t, std::vector<TV7_Layer>&, TPADSImporterOption&) {
                    t.ReleaseRoutesAsPlaced = release;
                });
            EXPECT_TRUE(r.Translated) << r.Error;
            if (release) EXPECT_EQ(r.ConnectionsLeft, 0);
            else EXPECT_GT(r.ConnectionsLeft, 0);
            std::string lines;
            for (const auto& l : log_->Lines) lines += std::to_string(l.Kind) + " " + l.Text + "\n";
            // The dump's first line names the document's path.
            return std::make_pair(dump_.substr(dump_.find('\n')), lines);
        };
        const auto kept = translate(false);
        const auto released = translate(true);
        EXPECT_GT(kept.first.size(), 100u);
        EXPECT_EQ(released.first, kept.first);
        EXPECT_EQ(released.second, kept.second);
    }
}

TEST_F(PadsRoad, WithoutAddMissingViaOnlyNamedViasArePlaced) {
    const padsroad::TRoadResult r =
        Run(Fixture("pcb_translate_parts_mils_v2005_2.asc"),
            [](TPadsFileStructure&, TPadsTranslator&, std::vector<TV7_Layer>&, TPADSImporterOption& o) {
                o.SetAddMissingVia(false);
            });
    ASSERT_TRUE(r.Translated) << r.Error;
    EXPECT_EQ(Of("Via").size(), 1u);
    EXPECT_EQ(Count(cLogEvent, "Missing via added"), 0);
}

// A decal library onto a PCB library: one footprint per decal.
TEST_F(PadsRoad, ADecalLibraryGivesOneFootprintPerDecal) {
    const padsroad::TRoadResult r = Run(Fixture("decal_library_v4.d"));
    ASSERT_TRUE(r.Translated) << r.Error;
    ASSERT_NE(r.Document.find(".PcbLib"), std::string::npos);
    EXPECT_NE(dump_.find("PCB library"), std::string::npos) << dump_;
    EXPECT_EQ(Count(cLogEvent, "Component: 'SOT23' added to the library."), 1) << log_->Dump(0);
    const TDumpRecord footprint = padsroad::FindRecord(records_, "Component", "Pattern", "SOT23");
    ASSERT_FALSE(footprint.Kind.empty()) << dump_;
    EXPECT_EQ(padsroad::ChildrenOf(records_, footprint, "Pad").size(), 3u);
    EXPECT_EQ(padsroad::ChildrenOf(records_, footprint, "Track").size(), 4u);
}

// A decal in its own units: its texts are scaled by its factor, and the next
// decal is in the file's units again.
TEST_F(PadsRoad, ADecalInMillimetresIsScaledAndTheNextIsNot) {
    const padsroad::TRoadResult r = Run(Fixture("decal_library_units_v4.d"));
    ASSERT_TRUE(r.Translated) << r.Error;
    const TDumpRecord value = padsroad::FindRecord(records_, "Text", "Text", "VALUE");
    ASSERT_FALSE(value.Kind.empty()) << dump_;
    // Heights halved as for every stroke label: 1 mm gives 0.5 mm, 40 mil 20 mil.
    EXPECT_EQ(value.Int("Size"), 196850);
    EXPECT_EQ(value.Int("Width"), 19685);
    const TDumpRecord note = padsroad::FindRecord(records_, "Text", "Text", "NOTE");
    ASSERT_FALSE(note.Kind.empty());
    EXPECT_EQ(note.Int("Size"), 20 * kMil);
    EXPECT_EQ(note.Int("Width"), 2 * kMil);
    EXPECT_EQ(Count(cLogEvent, "Component: 'MDEC' added to the library."), 1);
    EXPECT_EQ(Count(cLogEvent, "Component: 'IDEC' added to the library."), 1);
}

// Malformed items: one error each, the item skipped, the rest translated.
TEST_F(PadsRoad, MalformedItemsAreSkippedWithOneErrorEach) {
    const padsroad::TRoadResult r = Run(Fixture("pcb_bad_copper_and_circle.asc"));
    ASSERT_TRUE(r.Translated) << r.Error;
    EXPECT_EQ(Count(cLogError, "Invalid pin number 'X' of a copper item in decal: PADCU."), 1) << log_->Dump(0);
    EXPECT_EQ(Count(cLogError, "Pin number '5' of a copper item names no pin of decal: PADCU."), 1);
    EXPECT_EQ(Count(cLogError, "Circle without its second point in 'HALFRING'."), 1);
    // The good line, the component and the copper track on pin 1 (with its net).
    EXPECT_EQ(Of("Component").size(), 1u);
    int onNet = 0;
    for (const TDumpRecord& t : Of("Track")) onNet += t.Get("Net").find("SIG") != std::string::npos;
    EXPECT_EQ(onNet, 1) << dump_;
}

TEST_F(PadsRoad, AFileCutBeforeItsEndIsTranslatedWithAWarning) {
    const padsroad::TRoadResult r = Run(Fixture("truncated_before_end.asc"));
    ASSERT_TRUE(r.Translated) << r.Error;
    EXPECT_EQ(Count(cLogWarning, "The file ended before its *END* keyword"), 1) << log_->Dump(1);
    EXPECT_EQ(Of("Component").size(), 2u);
}

TEST_F(PadsRoad, OldFilesHaveNoCommentLabels) {
    const padsroad::TRoadResult r = Run(Fixture("pcb_no_units_v2.asc"));
    ASSERT_TRUE(r.Translated) << r.Error;
    // A part without a value label is ordinary: a warning, not an error.
    EXPECT_EQ(Count(cLogWarning, "No comment found for component: R9"), 1) << log_->Dump(0);
    EXPECT_EQ(Count(cLogError, "No comment found for component: "), 0);
}

TEST_F(PadsRoad, WrongNumbersNeitherCrashNorStopTheTranslation) {
    const padsroad::TRoadResult r = Run(Fixture("wrong_numbers.asc"));
    ASSERT_TRUE(r.Translated) << r.Error;
    EXPECT_FALSE(r.Document.empty());
    EXPECT_EQ(Count(cLogEvent, "Text: 'Kept text' added to the board."), 1) << log_->Dump(2);
}

// ---------------------------------------------------------------------------
// The layer table, the options from the file and the driver.

// A structure of layerCount layers with maxRouting routing layers and no
// layer data, on a board of its own.
std::unique_ptr<TPadsFileStructure> Structure(int32_t maxRouting) {
    auto s = std::make_unique<TPadsFileStructure>();
    s->FileVersion = 20;
    s->Board->MaxRoutingLayer = maxRouting;
    return s;
}

TEST(PadsLayerTable, WithoutLayerDataEachPadsLayerHasItsHostLayer) {
    auto s = Structure(4);
    std::vector<TV7_Layer> table;
    TPADSImporterOption options;
    TPadsTranslator::BuildLayerTable(s.get(), table, options);
    ASSERT_EQ(table.size(), 31u);
    // Mechanical 1 and 2 are the assembly drawings, 15 and 16 belong to
    // PADS layers 27 and 30: the others are given out in order.
    const std::vector<TV7_Layer> expected = {
        NoLayer,      TopLayer,      MidLayer1,     MidLayer2,    BottomLayer,  Mechanical3,   Mechanical4,
        Mechanical5,  Mechanical6,   Mechanical7,   Mechanical8,  Mechanical9,  Mechanical10,  Mechanical11,
        Mechanical12, Mechanical13,  Mechanical14,  MechanicalLayer(17), MechanicalLayer(18), MechanicalLayer(19),
        MechanicalLayer(20), TopSolder, BottomPaste, TopPaste, DrillDrawing, MechanicalLayer(21), TopOverlay,
        Mechanical15, BottomSolder, BottomOverlay, Mechanical16};
    for (size_t n = 1; n < expected.size(); ++n)
        EXPECT_EQ(table[n], expected[n]) << "PADS layer " << n << ": " << LayerToString(table[n]);
}

TEST(PadsLayerTable, LayerDefinitionsAreStoredAtTheirOwnNumbers) {
    auto s = Structure(2);
    s->LayersLoaded = true;
    auto add = [&](int32_t number, const char* type) {
        auto* l = new TPadsLayer(s->Board);
        l->Number = number;
        l->LayerType = type;
        s->Layers->AddPadsItemObject("L" + IntToStr(number), l);
    };
    // Out of order, with a type version 16 and above leave out.
    add(2, "ROUTING");
    add(1, "ROUTING");
    add(5, "DRILL");
    add(3, "DOCUMENTATION");
    add(7, "DRILL");
    add(9, "DRILL");
    std::vector<TV7_Layer> table;
    TPADSImporterOption options;
    TPadsTranslator::BuildLayerTable(s.get(), table, options);
    EXPECT_EQ(table[1], TopLayer);
    EXPECT_EQ(table[2], BottomLayer);
    EXPECT_EQ(table[3], NoLayer);
    EXPECT_EQ(table[5], DrillDrawing);
    EXPECT_EQ(table[7], DrillGuide);
    EXPECT_EQ(table[9], Mechanical16);
    EXPECT_FALSE(options.ChangeLayerNames == false && !options.IsLocked(TPADSImporterOption::oChangeLayerNames));
}

TEST(PadsLayerTable, ADecalLibraryLocksViasOffAndNoPullback) {
    TLoaded l = LoadPads(Fixture("decal_library_v4.d"));
    ASSERT_TRUE(l.Result);
    std::vector<TV7_Layer> table;
    TPADSImporterOption options;
    TPadsTranslator::BuildLayerTable(l.Structure.get(), table, options);
    EXPECT_FALSE(options.AddMissingVia);
    EXPECT_TRUE(options.IsLocked(TPADSImporterOption::oAddMissingVia));
    EXPECT_EQ(options.PlanePullbackDistance, 0);
    EXPECT_TRUE(options.IsLocked(TPADSImporterOption::oPlanePullbackDistance));
    options.SetAddMissingVia(true);
    EXPECT_FALSE(options.AddMissingVia);
}

// Records the first text of every status step.
class TRecordingStatus : public ComRefCount, public IHandler_Status {
public:
    QUORIN_IUNKNOWN_IMPL(IHandler_Status)
    HRESULT GetText1(WideString& t) override { return t = text1_, S_OK; }
    HRESULT GetText2(WideString& t) override { return t = u"", S_OK; }
    HRESULT GetText3(WideString& t) override { return t = u"", S_OK; }
    HRESULT SetText1(const WideString& t) override {
        text1_ = t;
        Texts.push_back(WideToAnsiString(t));
        return S_OK;
    }
    HRESULT SetText2(const WideString&) override { return S_OK; }
    HRESULT SetText3(const WideString&) override { return S_OK; }
    HRESULT PushTexts() override { return S_OK; }
    HRESULT PopTexts() override { return S_OK; }
    HRESULT StartProgress(int32_t total) override {
        Total = total;
        Position = 0;
        return S_OK;
    }
    HRESULT StepProgress(int32_t d) override { return Position += d, S_OK; }
    HRESULT FinishProgress() override { return Finished = Position, S_OK; }
    std::vector<std::string> Texts;
    int32_t Total = 0, Position = 0, Finished = 0;  // the position when the progress last ended

private:
    WideString text1_;
};

TEST_F(PadsRoad, TheDriverReportsItsStepsInOrderAndNotifiesTheBoardOnce) {
    ComPtr<TRecordingStatus> status(new TRecordingStatus);
    log_ = ComPtr<TRecordingLog>(new TRecordingLog);
    const padsroad::TRoadResult r = padsroad::TranslateFile(Fixture("pcb_translate_parts_mils_v2005_2.asc"),
                                                            root_ + "out/", log_.get(), status.get());
    ASSERT_TRUE(r.Translated) << r.Error;
    EXPECT_EQ(status->Texts, (std::vector<std::string>{"Creating Mechanical Layer Pairs...", "Creating Nets...",
                                                        "Creating Rules...", "Creating Strings...", "Creating Parts...",
                                                        "Creating Tracks...", "Creating Lines...",
                                                        "Creating Polygons..."}));
    // Parts, signals, texts and lines of the file.
    EXPECT_EQ(status->Total, 2 + 3 + 4 + 2);
    int notes = 0;
    for (const std::string& u : host::CurrentHost()->BoardUpdates())
        notes += u.size() > 11 && u.compare(u.size() - 11, 11, ": Notify 13") == 0;
    EXPECT_EQ(notes, 1);
}

TEST_F(PadsRoad, LookupsMessagesAndPinReferences) {
    log_ = ComPtr<TRecordingLog>(new TRecordingLog);
    padsroad::TranslateFile(Fixture("pcb_translate_parts_mils_v2005_2.asc"), root_ + "out/", log_.get(), nullptr,
                            [&](TPadsFileStructure& s, TPadsTranslator& t, std::vector<TV7_Layer>&,
                                TPADSImporterOption&) {
                                for (int32_t code : {0, -140, -200, s.LayerCount + 1})
                                    EXPECT_EQ(t.GetHostLayer(code), MultiLayer) << code;
                                EXPECT_EQ(t.GetHostLayer(-100), TopLayer);
                                EXPECT_EQ(t.GetHostLayer(-110), BottomLayer);
                                EXPECT_EQ(t.GetHostLayer(-120), KeepOutLayer);
                                const TPadsPart* u1 = s.Board->GetPart(0);
                                ASSERT_NE(u1, nullptr);
                                EXPECT_EQ(t.GetPinReference(*u1, 2), "U1.B1");
                                EXPECT_EQ(t.GetPinReference(*u1, 7), "U1.7");
                                // The part type's name wins over the terminal's; without either, the number.
                                TPadsPin terminal(nullptr);
                                terminal.Name = "G1";
                                EXPECT_EQ(t.GetPinReference(*u1, 2, &terminal), "U1.B1");
                                EXPECT_EQ(t.GetPinReference(*u1, 7, &terminal), "U1.G1");
                                // A part of a missing part type: one error for the type, not one a lookup.
                                TPadsPart stray(s.Board);
                                stray.Name = "Q9";
                                stray.PartTypeText = "NOSUCHTYPE";
                                const int errors = log_->Count(cLogError);
                                for (int32_t pin = 1; pin <= 4; ++pin)
                                    EXPECT_EQ(t.GetPinReference(stray, pin), "Q9." + IntToStr(pin));
                                EXPECT_EQ(log_->Count(cLogError), errors + 1);
                                EXPECT_EQ(Count(cLogError, "Information for Part type: NOSUCHTYPE not found."), 1);
                                const size_t before = log_->Lines.size();
                                for (uint8_t severity = 1; severity <= 6; ++severity)
                                    t.LogMessage("severity " + IntToStr(severity), severity);
                                ASSERT_EQ(log_->Lines.size(), before + 3);
                                EXPECT_EQ(log_->Lines[before].Kind, cLogEvent);
                                EXPECT_EQ(log_->Lines[before + 1].Kind, cLogWarning);
                                EXPECT_EQ(log_->Lines[before + 2].Kind, cLogError);
                            });
}


// Jumpers: a component per jumper with a pad at each end, its track on the
// highest free mid layer (named "Jumper layer") and a five-track outline.
TEST_F(PadsRoad, JumpersBecomeComponentsOnTheJumperLayer) {
    const padsroad::TRoadResult r =
        Run(Fixture("pcb_jumpers_mils_v2005_2.asc"),
            [](TPadsFileStructure&, TPadsTranslator&, std::vector<TV7_Layer>& table, TPADSImporterOption&) {
                table[2] = MidLayer(30);
                table[3] = MidLayer(29);
            });
    ASSERT_TRUE(r.Translated) << r.Error;
    EXPECT_NE(dump_.find("Layer MidLayer28: Name=\"Jumper layer\""), std::string::npos) << dump_.substr(0, 1500);
    const TDumpRecord j1 = padsroad::FindRecord(records_, "Component", "Pattern", "J1");
    ASSERT_FALSE(j1.Kind.empty()) << dump_;
    EXPECT_EQ(j1.Int("X"), 1000 * kMil);
    EXPECT_EQ(padsroad::ChildrenOf(records_, j1, "Pad").size(), 2u);
    const std::vector<TDumpRecord> tracks = padsroad::ChildrenOf(records_, j1, "Track");
    ASSERT_EQ(tracks.size(), 6u);
    int overlay = 0, jumperLayer = 0;
    long long low = 0, high = 0;
    for (const TDumpRecord& t : tracks) {
        if (t.Get("Layer") == "TopOverlay") {
            ++overlay;
            low = std::min({low == 0 ? t.Int("Y") : low, t.Int("Y"), t.Int("Y2")});
            high = std::max({high, t.Int("Y"), t.Int("Y2")});
        }
        jumperLayer += t.Get("Layer") == "MidLayer28";
    }
    EXPECT_EQ(overlay, 5);
    EXPECT_EQ(jumperLayer, 1);
    EXPECT_EQ(high - low, 110 * kMil);  // 25 mil outside the 60 mil vias on each side
    EXPECT_EQ(Count(cLogEvent, "Component: 'J1' added to the board. Jumper (as component): 'J1' added to the board."),
              1);
    // "E" draws the jumper from the other point; its end pad takes the
    // oblong via's second dimension as its X size.
    const TDumpRecord j2 = padsroad::FindRecord(records_, "Component", "Pattern", "J2");
    EXPECT_EQ(j2.Int("X"), 3000 * kMil);
    const std::vector<TDumpRecord> j2pads = padsroad::ChildrenOf(records_, j2, "Pad");
    ASSERT_EQ(j2pads.size(), 2u);
    EXPECT_EQ(j2pads[1].Int("TopXSize"), 70 * kMil);
    EXPECT_EQ(j2pads[1].Int("TopYSize"), 40 * kMil);
    EXPECT_EQ(Count(cLogError, "Invalid jumper flag value: X (can be S - start jumper or E - end jumper). Using "
                               "defaults value (S)."),
              1);
    EXPECT_FALSE(padsroad::FindRecord(records_, "Component", "Pattern", "J3").Kind.empty());
}

TEST_F(PadsRoad, WithEveryMidLayerTakenNoJumperIsMade) {
    const padsroad::TRoadResult r =
        Run(Fixture("pcb_jumpers_mils_v2005_2.asc"),
            [](TPadsFileStructure& s, TPadsTranslator&, std::vector<TV7_Layer>& table, TPADSImporterOption&) {
                s.Board->MaxRoutingLayer = 30;
                for (int32_t n = 1; n <= 30; ++n) table[static_cast<size_t>(n)] = MidLayer(n);
            });
    ASSERT_TRUE(r.Translated) << r.Error;
    EXPECT_EQ(Count(cLogError, "Can't translate jumper: "), 3) << log_->Dump(0);
    EXPECT_EQ(Count(cLogError, "Can't translate jumper: J1. No free signal layers."), 1);
    EXPECT_TRUE(padsroad::FindRecord(records_, "Component", "Pattern", "J1").Kind.empty());
}

// Each rule counts one progress step, translated or not.
TEST_F(PadsRoad, EveryRuleAdvancesTheProgress) {
    const std::string file = Fixture("pcb_translate_parts_mils_v2005_2.asc");
    int steps[2] = {0, 0};
    for (int withRules = 0; withRules < 2; ++withRules) {
        ComPtr<TRecordingStatus> status(new TRecordingStatus);
        log_ = ComPtr<TRecordingLog>(new TRecordingLog);
        padsroad::TranslateFile(file, root_ + "out/", log_.get(), status.get(),
                                [&](TPadsFileStructure& s, TPadsTranslator&, std::vector<TV7_Layer>&,
                                    TPADSImporterOption& o) {
                                    if (!withRules) return;
                                    for (int i = 0; i < 10; ++i) {
                                        auto* rule = new TPadsRule(s.Rules);
                                        rule->Kind = i < 3 ? cPadsRuleHighSpeed : cPadsRuleClearance;
                                        s.Rules->RuleList->AddRule(rule);
                                    }
                                    s.HasHighSpeedRules = s.HasClearanceRules = true;
                                    o.SetImportHighSpeedRules(false);
                                });
        steps[withRules] = status->Finished;
    }
    EXPECT_EQ(steps[1] - steps[0], 10);
}

// The editor road's options dialog: Cancel creates nothing; OK gives the
// dialog's table to the translation.
TEST_F(PadsRoad, TheOptionsDialogDecidesTheEditorRoad) {
    TLoaded l = LoadPads(Fixture("pcb_translate_parts_mils_v2005_2.asc"));
    for (bool ok : {false, true}) {
        IServerDocument* raw = nullptr;
        const std::string path = root_ + "out/dialog" + (ok ? "1" : "0") + ".PcbDoc";
        ASSERT_EQ(GetClient()->CreateNewDocument(u"PCB", AnsiToWide(path), u"", 0, raw), S_OK);
        ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
        GetClient()->ShowDocument(raw);
        static int shown;
        static bool answer;
        shown = 0;
        answer = ok;
        PadsOptionsDialogFactory = [](TPADSImporterOption&, std::vector<TV7_Layer>& table, const TPadsFileStructure&) {
            ++shown;
            table[26] = Mechanical5;
            return answer;
        };
        TPadsTranslator t(nullptr, l.Structure.get());
        EXPECT_EQ(t.Translate(), ok);
        PadsOptionsDialogFactory = nullptr;
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(t.GetHostLayer(26), ok ? Mechanical5 : TopOverlay);
        GetClient()->CloseDocument(raw);
    }
}

TEST_F(PadsRoad, InTestModeTheFileRoadCreatesNothing) {
    {
        TRegistry w;
        w.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(w.OpenKey("\\Software\\Quorin\\TestMode", true));
    }
    TLoaded l = LoadPads(Fixture("pcb_translate_parts_mils_v2005_2.asc"));
    IServerDocument* raw = nullptr;
    ASSERT_EQ(GetClient()->CreateNewDocument(u"PCB", AnsiToWide(root_ + "out/t.PcbDoc"), u"", 0, raw), S_OK);
    ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
    GetClient()->ShowDocument(raw);
    bool translated = true;
    {
        TPadsTranslator t(nullptr, l.Structure.get());
        translated = t.Translate();
        EXPECT_FALSE(t.Options->GenerateTeardrops);
        IPCB_BoardIterator* raw = nullptr;
        ASSERT_EQ(t.Board->BoardIterator_Create(raw), S_OK);
        raw->AddFilter_ObjectSet((1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 8) | (1u << 9));
        raw->AddFilter_AllLayers();
        IPCB_Primitive* first = nullptr;
        raw->FirstPCBObject(first);
        EXPECT_EQ(first, nullptr);
        if (first) first->Release();
        t.Board->BoardIterator_Destroy(raw);
    }
    EXPECT_FALSE(translated);
    TRegistry w;
    w.SetRootKey(HKEY_LOCAL_MACHINE);
    w.DeleteKey("\\Software\\Quorin\\TestMode");
}

}  // namespace

// Board areas of a handmade MILS board: the circle outline, copper circles as
// regions, keep-outs by their restrictions, pours on a signal and a plane
// layer, a default split plane on the unused plane, and the malformed items
// skipped with one error line each.
TEST_F(PadsRoad, BoardAreasBecomeOutlineRegionsPolygonsAndSplitPlanes) {
    const padsroad::TRoadResult r =
        Run(Fixture("pcb_board_areas_mils_v2005_2.asc"),
            [](TPadsFileStructure&, TPadsTranslator&, std::vector<TV7_Layer>& table, TPADSImporterOption&) {
                table[2] = InternalPlane1;
                table[3] = InternalPlane2;
            });
    ASSERT_TRUE(r.Translated) << r.Error;
    // The circle (-500, 0)/(500, 0) about (1000, 1000) mil: four quarter arcs
    // of radius 500 mil from the west point, then the closing record.
    const std::string circle =
        "1:(5000000,10000000) 1:(10000000,5000000) 1:(15000000,10000000) 1:(10000000,15000000) (5000000,10000000)";
    const std::vector<TDumpRecord> outline = Of("BoardOutline");
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0].Get("Outline"), circle);
    // COPCIR a plain region, COPCCO a cut-out of the same circle about
    // (1000, 1000) mil; the RC keep-out a cut-out region, the V keep-out on
    // all layers a keep-out region on the keep-out layer.
    const std::vector<TDumpRecord> regions = Of("Region");
    ASSERT_EQ(regions.size(), 4u) << dump_;
    EXPECT_EQ(regions[0].Int("RegionKind"), 0);
    EXPECT_EQ(regions[1].Int("RegionKind"), 1);
    EXPECT_EQ(regions[0].Get("Outline"), regions[1].Get("Outline"));
    EXPECT_EQ(regions[0].Get("Outline").rfind("(10500000,10000000) ", 0), 0u);
    EXPECT_NE(regions[0].Get("Outline").find(" (10000000,9500000) "), std::string::npos);
    EXPECT_EQ(regions[2].Int("RegionKind"), 1);
    EXPECT_EQ(regions[2].Get("Layer"), "TopLayer");
    EXPECT_FALSE(regions[2].Has("Keepout"));
    EXPECT_EQ(regions[3].Get("Layer"), "KeepOutLayer");
    EXPECT_EQ(regions[3].Int("Keepout"), 1);
    EXPECT_EQ(Count(cLogWarning, "WARNING: Cut-out region created from PADS keep-out on layer: Top Layer"), 1);
    // The signal pour a solid polygon; its CUTOUT piece makes nothing.
    const std::vector<TDumpRecord> polygons = Of("Polygon");
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].Get("Layer"), "TopLayer");
    EXPECT_EQ(polygons[0].Int("HatchStyle"), 5);
    EXPECT_EQ(polygons[0].Int("PourOver"), 1);
    // The pour on plane 1 a split plane, drawn as tracks on the plane; plane 2,
    // with nothing on it, a split plane copying the board outline.
    const std::vector<TDumpRecord> planes = Of("SplitPlane");
    ASSERT_EQ(planes.size(), 2u);
    EXPECT_EQ(planes[0].Get("Layer"), "InternalPlane1");
    EXPECT_EQ(planes[0].Get("Outline"), "(0,0) (2000000,0) (2000000,2000000) (0,2000000) (0,0)");
    EXPECT_EQ(planes[1].Get("Layer"), "InternalPlane2");
    EXPECT_EQ(planes[1].Get("Outline"), circle);
    int onPlane = 0;
    for (const TDumpRecord& t : Of("Track")) onPlane += t.Get("Layer") == "InternalPlane1";
    EXPECT_EQ(onPlane, 3);
    EXPECT_EQ(Count(cLogEvent, "Split Plane Added, Bounding Rect: "), 2);
    EXPECT_EQ(Count(cLogEvent, "Polygon Added, Bounding Rect: "), 1);
    // The pour's cut-out is named in the log with the other things the board does not hold.
    EXPECT_EQ(Count(cLogWarning, "1 cut-out(s) of pour outlines are not imported"), 1) << log_->Dump(cLogWarning);
    // Malformed items: one error line each, the rest goes on.
    EXPECT_EQ(Count(cLogError, "Circle of 'KOBAD' has 3 corners, not two. The item is skipped."), 1);
    EXPECT_EQ(Count(cLogError, "Arc corner 2 of pour 'ENDARC' has no corner on each side. The pour is skipped."), 1);
    EXPECT_EQ(Count(cLogWarning, "Board Outline is not a closed polyline."), 0);
    // The outline's reset settings, the view refreshed twice in the board's
    // editor view, the pour's kind, the pull-back on both imported planes,
    // and only the new default plane rebuilt before the closing call.
    EXPECT_EQ(outline[0].Int("OutlineSetting2"), 100000);
    EXPECT_EQ(outline[0].Int("OutlineSetting3"), 4);
    EXPECT_NE(dump_.find("ZoomRuns=\"Action = Redraw;Action = Document\" ZoomViews=\"view;view\""), std::string::npos);
    EXPECT_EQ(polygons[0].Int("PolygonKind"), 1);
    for (const char* plane : {"Layer InternalPlane1: ", "Layer InternalPlane2: "}) {
        const size_t at = dump_.find(plane);
        ASSERT_NE(at, std::string::npos) << plane;
        EXPECT_NE(dump_.substr(at, dump_.find('\n', at) - at).find("PullBackDistance=100000"), std::string::npos);
    }
    std::vector<std::string> planeCalls;
    for (const std::string& u : host::CurrentHost()->BoardUpdates())
        if (u.find("SplitPlane") != std::string::npos) planeCalls.push_back(u.substr(u.rfind(": ") + 2));
    EXPECT_EQ(planeCalls, (std::vector<std::string>{"RebuildSplitPlanes 40", "SplitPlanesDone"}));
}

// Pins named by their decal terminals (A, C; one terminal without a name
// keeps its position), connections matched by those names, a connection to
// a pin no terminal has logged with its part and pin; board circles as
// circular board cut-outs drawn on their layer; circles whose diameter is
// not on an axis with their true centre and radius; surface finger offsets
// along the pad's own direction at any rotation.
TEST_F(PadsRoad, PinNamesBoardCirclesAndFingerOffsets) {
    const padsroad::TRoadResult r = Run(Fixture("pcb_pin_names_and_board_circles_mils_v2005_2.asc"));
    ASSERT_TRUE(r.Translated) << r.Error;
    const TDumpRecord d1 = ComponentOf(records_, "D1");
    ASSERT_FALSE(d1.Kind.empty()) << dump_;
    const std::vector<TDumpRecord> pins = padsroad::ChildrenOf(records_, d1, "Pad");
    ASSERT_EQ(pins.size(), 3u) << dump_;
    EXPECT_EQ(pins[0].Get("Name"), "A");
    EXPECT_EQ(pins[1].Get("Name"), "C");
    EXPECT_EQ(pins[2].Get("Name"), "3");
    EXPECT_NE(pins[0].Get("Net").find("ANODE"), std::string::npos) << pins[0].Get("Net");
    EXPECT_NE(pins[1].Get("Net").find("CATHODE"), std::string::npos);
    EXPECT_NE(pins[2].Get("Net").find("CATHODE"), std::string::npos);
    EXPECT_EQ(Count(cLogWarning, "Pin X of part D1 is on net LOST but no pad of the part has that name"), 1)
        << log_->Dump(cLogWarning);
    EXPECT_EQ(Count(cLogWarning, "Pin "), 1);

    // Fingers of 10 mil at 180, 270 and 45 degrees about U1 at (2000, 1000).
    const TDumpRecord u1 = ComponentOf(records_, "U1");
    const std::vector<TDumpRecord> fingers = padsroad::ChildrenOf(records_, u1, "Pad");
    ASSERT_EQ(fingers.size(), 3u) << dump_;
    EXPECT_EQ(fingers[0].Int("X"), 1990 * kMil);
    EXPECT_EQ(fingers[0].Int("Y"), 1000 * kMil);
    EXPECT_EQ(fingers[1].Int("X"), 2000 * kMil);
    EXPECT_EQ(fingers[1].Int("Y"), 990 * kMil);
    EXPECT_EQ(fingers[2].Int("X"), 20070711);
    EXPECT_EQ(fingers[2].Int("Y"), 10070711);
    EXPECT_NE(fingers[0].Get("Net").find("ANODE"), std::string::npos);
    EXPECT_NE(fingers[1].Get("Net").find("LOST"), std::string::npos);  // the other end of D1.X

    // Two board circles: cut-outs of the board, each also drawn on its layer.
    std::vector<TDumpRecord> cutOuts;
    for (const TDumpRecord& g : Of("Region"))
        if (g.Int("RegionKind") == 3) cutOuts.push_back(g);
    ASSERT_EQ(cutOuts.size(), 2u) << dump_;
    auto onCircle = [](const std::string& outline, double cx, double cy, double r) {
        int points = 0;
        for (size_t at = outline.find('('); at != std::string::npos; at = outline.find('(', at + 1)) {
            long long x = 0, y = 0;
            if (std::sscanf(outline.c_str() + at, "(%lld,%lld)", &x, &y) != 2) return -1;
            if (std::fabs(std::hypot(x - cx, y - cy) - r) > 2) return -1;
            ++points;
        }
        return points;
    };
    EXPECT_GT(onCircle(cutOuts[0].Get("Outline"), 600 * kMil, 500 * kMil, 100 * kMil), 3) << cutOuts[0].Get("Outline");
    // (3300, 2400)-(3700, 2700): a diameter of 500 mil about (3500, 2550).
    EXPECT_GT(onCircle(cutOuts[1].Get("Outline"), 3500 * kMil, 2550 * kMil, 250 * kMil), 3)
        << cutOuts[1].Get("Outline");
    EXPECT_EQ(cutOuts[0].Get("Layer"), "MultiLayer");
    EXPECT_EQ(Of("BoardOutline").at(0).Int("Vertices"), 4);
    // Circles drawn as whole arcs: the two board circles, the tilted circle
    // of the board (about its item origin (1000, 2000) plus the middle of
    // (0, 0)-(300, 400)) and the decal's circle (0, -60)-(80, 0).
    std::map<std::pair<long long, long long>, long long> circles;
    for (const TDumpRecord& a : Of("Arc"))
        if (a.Real("StartAngle") == 0 && a.Real("EndAngle") == 360) circles[{a.Int("X"), a.Int("Y")}] = a.Int("Radius");
    EXPECT_EQ(circles[std::make_pair(600 * kMil, 500 * kMil)], 100 * kMil) << dump_;
    EXPECT_EQ(circles[std::make_pair(3500 * kMil, 2550 * kMil)], 250 * kMil);
    EXPECT_EQ(circles[std::make_pair(1150 * kMil, 2200 * kMil)], 250 * kMil);
    EXPECT_EQ(circles[std::make_pair(1040 * kMil, 970 * kMil)], 50 * kMil);
}

// A circle whose first corner lies between 270 and 360 degrees (here 306.87)
// of its centre, as the board outline and as a pour: four quarter arcs, each
// starting a quarter turn after the one before, from the first corner.
TEST_F(PadsRoad, ACircleOffTheAxesGivesFourQuartersThroughItsCorners) {
    const padsroad::TRoadResult r = Run(Fixture("pcb_board_circle_off_axis_mils_v2005_2.asc"));
    ASSERT_TRUE(r.Translated) << r.Error;
    // P1 = (1300, 600), P2 = (700, 1400) mil about (1000, 1000): the
    // quarters start at P1, at P1 turned by 90 degrees (1400, 1300), at P2,
    // and at (600, 700).
    const std::string quarters =
        "1:(13000000,6000000) 1:(14000000,13000000) 1:(7000000,14000000) 1:(6000000,7000000) (13000000,6000000)";
    const std::vector<TDumpRecord> outline = Of("BoardOutline");
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0].Get("Outline"), quarters);
    const std::vector<TDumpRecord> polygons = Of("Polygon");
    ASSERT_EQ(polygons.size(), 1u) << dump_;
    EXPECT_EQ(polygons[0].Get("Outline"), quarters);
    EXPECT_EQ(log_->Count(cLogError), 0) << log_->Dump(cLogError);
}

// A CLOSED board piece without its returning corner leaves the outline
// empty with a warning.
TEST_F(PadsRoad, AnOpenBoardOutlineIsSkippedWithAWarning) {
    const padsroad::TRoadResult r = Run(Fixture("pcb_board_outline_not_closed_mils_v2005_2.asc"));
    ASSERT_TRUE(r.Translated) << r.Error;
    EXPECT_EQ(Count(cLogWarning, "Board Outline is not a closed polyline.  Board outline will be skipped"), 1);
    for (const TDumpRecord& o : Of("BoardOutline")) EXPECT_EQ(o.Int("Vertices"), 0);
    EXPECT_EQ(Of("Track").size(), 3u);
}

// With RebuildAllPlanes the plane that has a pour's split plane is rebuilt
// as well; a board without outline gets no split plane, no pull-back and no
// line about planes.
TEST_F(PadsRoad, PlanesAreRebuiltAsTheOptionsSayAndNeedAnOutline) {
    auto planes = [](TPadsFileStructure&, TPadsTranslator&, std::vector<TV7_Layer>& table, TPADSImporterOption& o) {
        table[2] = InternalPlane1;
        table[3] = InternalPlane2;
        o.SetLock(TPADSImporterOption::oRebuildAllPlanes, false);  // unlocked by a plane in the layer data
        o.SetRebuildAllPlanes(true);
    };
    ASSERT_TRUE(Run(Fixture("pcb_board_areas_mils_v2005_2.asc"), planes).Translated);
    std::vector<std::string> calls;
    for (const std::string& u : host::CurrentHost()->BoardUpdates())
        if (u.find("SplitPlane") != std::string::npos) calls.push_back(u.substr(u.rfind(": ") + 2));
    EXPECT_EQ(calls, (std::vector<std::string>{"RebuildSplitPlanes 39", "RebuildSplitPlanes 40", "SplitPlanesDone"}));

    ASSERT_TRUE(Run(Fixture("pcb_board_outline_not_closed_mils_v2005_2.asc"), planes).Translated);
    EXPECT_TRUE(Of("SplitPlane").empty());
    EXPECT_EQ(dump_.find("PullBackDistance="), std::string::npos);
    EXPECT_EQ(Count(cLogEvent, "Split Plane Added"), 0);
}

// Arc corners of a board outline become vertices every 4 degrees and one at
// the end angle, counter-clockwise or clockwise as the sweep says.
TEST_F(PadsRoad, BoardOutlineArcsBecomeVerticesEveryFourDegrees) {
    const struct {
        const char* File;
        int EndY;  // the arc's last vertex is (0, EndY)
        const char* Second;  // the vertex at 4 or -4 degrees (single-precision radians: -4 is taken as 356)
    } cases[] = {{"pcb_board_outline_arc_ccw_mils_v2005_2.asc", 10000000, "(9975641,697565)"},
                 {"pcb_board_outline_arc_cw_mils_v2005_2.asc", -10000000, "(9975641,-697564)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        ASSERT_TRUE(Run(Fixture(c.File)).Translated);
        const std::vector<TDumpRecord> outline = Of("BoardOutline");
        ASSERT_EQ(outline.size(), 1u);
        // 24 arc vertices (0, 4, ..., 88 and 90 degrees) and two corners; the
        // last corner repeats the first and becomes the closing record.
        EXPECT_EQ(outline[0].Int("Vertices"), 26);
        const std::string v = outline[0].Get("Outline");
        EXPECT_EQ(v.rfind("(10000000,0) " + std::string(c.Second) + " ", 0), 0u) << v;
        EXPECT_NE(v.find(" (0," + std::to_string(c.EndY) + ") (0,0) (10000000,0)"), std::string::npos) << v;
        EXPECT_EQ(Count(cLogWarning, "Board Outline is not a closed polyline."), 0);
    }
}

// Placement keep-outs of the board become rooms on the top layer (a closing
// corner dropped, every other corner kept), inside a decal a keep-out region;
// a keep-out circle a keep-out region; a room of one corner is skipped with
// one error. Pour corners after an arc snap to its end within 5 mil only.
// A board that has mechanical layer pairs already is warned about and keeps
// one pair.
TEST_F(PadsRoad, RoomsKeepOutRegionsAndSnappedPourCorners) {
    const padsroad::TRoadResult r =
        Run(Fixture("pcb_keepouts_rooms_snaps_mils_v2005_2.asc"),
            [](TPadsFileStructure&, TPadsTranslator& t, std::vector<TV7_Layer>&, TPADSImporterOption&) {
                IPCB_MechanicalLayerPairs* raw = nullptr;
                ASSERT_TRUE(SUCCEEDED(t.Board->GetMechanicalPairs(raw)) && raw);
                ComPtr<IPCB_MechanicalLayerPairs> pairs = ComPtr<IPCB_MechanicalLayerPairs>::attach(raw);
                int32_t index = 0;
                pairs->AddPair(Mechanical1, Mechanical2, index);
            });
    ASSERT_TRUE(r.Translated) << r.Error;
    std::vector<TDumpRecord> rooms;
    for (const TDumpRecord& rule : Of("Rule"))
        if (rule.Int("RuleKind") == 22) rooms.push_back(rule);
    ASSERT_EQ(rooms.size(), 2u) << dump_;
    EXPECT_EQ(rooms[0].Get("Name"), "Room: ROOMCLOSED");
    EXPECT_EQ(rooms[0].Get("Layer"), "TopLayer");
    EXPECT_EQ(rooms[0].Int("RoomSetting"), 1);
    EXPECT_EQ(rooms[0].Get("Outline"), "(1000000,1000000) (2000000,1000000) (2000000,2000000) (1000000,2000000) "
                                       "(1000000,1000000)");
    EXPECT_EQ(rooms[1].Get("Name"), "Room: ROOMOPEN");
    EXPECT_EQ(rooms[1].Int("Vertices"), 4);
    EXPECT_EQ(Count(cLogEvent, "Room Added, Bounding Rect: "), 2);
    EXPECT_EQ(Count(cLogError, "Room from keep-out 'ROOMBAD' has fewer than three corners. The room is skipped."), 1);
    // The circle on the board and the decal's keep-out in its component.
    const std::vector<TDumpRecord> regions = Of("Region");
    ASSERT_EQ(regions.size(), 2u) << dump_;
    for (const TDumpRecord& region : regions) EXPECT_EQ(region.Int("Keepout"), 1);
    const TDumpRecord k1 = ComponentOf(records_, "K1");
    EXPECT_EQ(padsroad::ChildrenOf(records_, k1, "Region").size(), 1u);
    // SNAP3's corner 2 mil beside the arc's end takes it; SNAP6's stays.
    const std::vector<TDumpRecord> polygons = Of("Polygon");
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_NE(polygons[0].Get("Outline").find("(2000200,0) (2000200,0) (0,-1000000)"), std::string::npos)
        << polygons[0].Get("Outline");
    EXPECT_NE(polygons[1].Get("Outline").find("(2001798,0) (2000000,60000) (0,-1000000)"), std::string::npos)
        << polygons[1].Get("Outline");
    EXPECT_EQ(Count(cLogWarning, "The board already has mechanical layer pairs."), 1);
    EXPECT_NE(dump_.find("MechanicalPairs (1)"), std::string::npos);
}

// The options dialog's table with CAM layers 2 and 3 as the first two planes.
static void CamLayersAsPlanes(TPadsFileStructure&, TPadsTranslator&, std::vector<TV7_Layer>& table, TPADSImporterOption&) {
    table[2] = InternalPlane1;
    table[3] = InternalPlane2;
}

// Layers 2 and 3 as CAM planes GND and VCC with nothing drawn on them: each
// gets a split plane copying the board outline with its plane's net. A
// CIRCLE board piece without its second corner is one error and leaves the
// next outline alone. (The layer table only offers a plane for a CAM layer
// that has a pour outline: the table is set as the options dialog would.)
TEST_F(PadsRoad, CamPlanesWithoutPoursGetDefaultSplitPlanesWithTheirNets) {
    const padsroad::TRoadResult r =
        Run(Fixture("pcb_cam_planes_gnd_vcc_mils_v2005_2.asc"), CamLayersAsPlanes);
    ASSERT_TRUE(r.Translated) << r.Error;
    const std::vector<TDumpRecord> planes = Of("SplitPlane");
    ASSERT_EQ(planes.size(), 2u) << dump_ << log_->Dump(0);
    const std::string box = "(0,0) (40000000,0) (40000000,30000000) (0,30000000) (0,0)";
    EXPECT_EQ(Of("BoardOutline")[0].Get("Outline"), box);
    EXPECT_EQ(planes[0].Get("Layer"), "InternalPlane1");
    EXPECT_NE(planes[0].Get("Net").find("\"GND\""), std::string::npos);
    EXPECT_EQ(planes[1].Get("Layer"), "InternalPlane2");
    EXPECT_NE(planes[1].Get("Net").find("\"VCC\""), std::string::npos);
    for (const TDumpRecord& p : planes) EXPECT_EQ(p.Get("Outline"), box);
    EXPECT_EQ(Count(cLogEvent, "Split Plane Added, Bounding Rect: "), 2);
    EXPECT_EQ(Count(cLogError, "Circle without its second point in 'HALFCIRCLE'."), 1);
    EXPECT_EQ(log_->Dump(0).find("Invalid circle"), std::string::npos);
    EXPECT_EQ(Count(cLogWarning, "Board Outline is not a closed polyline."), 0);
}

// A default split plane the host fails to make is an error line, and the
// next plane still gets its own.
TEST_F(PadsRoad, ADefaultSplitPlaneTheHostFailsToMakeIsAnErrorAndTheNextIsMade) {
    padsroad::StopHost();
    setenv("QUORIN_PCB_FAIL_CALL", "PCBObjectFactory 22:1", 1);
    padsroad::StartHost(root_ + "install/", root_ + "home/");
    unsetenv("QUORIN_PCB_FAIL_CALL");
    const padsroad::TRoadResult r =
        Run(Fixture("pcb_cam_planes_gnd_vcc_mils_v2005_2.asc"), CamLayersAsPlanes);
    ASSERT_TRUE(r.Translated) << r.Error;
    const std::vector<TDumpRecord> planes = Of("SplitPlane");
    ASSERT_EQ(planes.size(), 1u) << dump_;
    EXPECT_EQ(planes[0].Get("Layer"), "InternalPlane2");
    EXPECT_EQ(Count(cLogError, "Error creating default polygon/split plane"), 1) << log_->Dump(0);
    EXPECT_EQ(Count(cLogEvent, "Split Plane Added, Bounding Rect: "), 1);
}

// An arc corner of a damaged file sweeping millions of degrees turns once:
// 91 vertices from 0 to 360 degrees, and the translation ends.
TEST_F(PadsRoad, AnArcOfAHugeSweepTurnsOnce) {
    ASSERT_TRUE(Run(Fixture("pcb_board_outline_arc_huge_sweep_mils_v2005_2.asc")).Translated);
    const std::vector<TDumpRecord> outline = Of("BoardOutline");
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0].Int("Vertices"), 93);  // 91 arc vertices and two corners
}

// Texts far out with boxes wider than what is left of the coordinate range:
// a justified text is held at the edge of the range, on its own side of the
// board, never wrapped to the other.
TEST_F(PadsRoad, TextsJustifiedPastTheEdgeOfTheRangeStayOnTheirSide) {
    ASSERT_TRUE(Run(Fixture("pcb_far_texts_v3_0.asc")).Translated);
    std::vector<TDumpRecord> texts;
    for (const TDumpRecord& t : Of("Text"))
        if (t.Get("Text").find("Far ") != std::string::npos) texts.push_back(t);
    ASSERT_EQ(texts.size(), 2u) << dump_;
    for (const TDumpRecord& t : texts) {
        const bool low = t.Get("Text").find("low") != std::string::npos;
        // The low text hangs below its anchor, the left text ends at its own.
        EXPECT_LT(low ? t.Int("Y") : t.Int("X"), -1000000000) << t.Get("Text") << dump_;
    }
}

// A part is drawn as its decal turned by the part's rotation and, when it is
// mirrored, then reflected left to right about the part's origin: pin 1 of
// a two-pin decal (at +52 mil on the decal's X axis) at each of the four
// turns, on either side.
TEST_F(PadsRoad, MirroredPartsKeepTheirPinsWhereTheDecalPutsThem) {
    const padsroad::TRoadResult r = Run(Fixture("pcb_mirrored_two_pin_turns_mils_v2005_2.asc"));
    ASSERT_TRUE(r.Translated) << r.Error;
    const struct {
        const char* Designator;
        const char* Layer;
        long long Pin1X, Pin1Y;  // mils from the part's origin
    } cases[] = {
        {"D10", "BottomLayer", -52, 0}, {"D11", "BottomLayer", 0, 52}, {"D12", "BottomLayer", 52, 0},
        {"D13", "BottomLayer", 0, -52}, {"D20", "TopLayer", 52, 0},    {"D21", "TopLayer", 0, 52},
        {"D22", "TopLayer", -52, 0},    {"D23", "TopLayer", 0, -52},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Designator);
        const TDumpRecord part = ComponentOf(records_, c.Designator);
        ASSERT_FALSE(part.Kind.empty()) << dump_;
        EXPECT_EQ(part.Get("Layer"), c.Layer);
        const std::vector<TDumpRecord> pads = padsroad::ChildrenOf(records_, part, "Pad");
        ASSERT_EQ(pads.size(), 2u);
        for (const TDumpRecord& p : pads) {
            const long long sign = p.Get("Name") == "1" ? 1 : -1;
            EXPECT_EQ(p.Int("X") - part.Int("X"), sign * c.Pin1X * kMil) << "pin " << p.Get("Name");
            EXPECT_EQ(p.Int("Y") - part.Int("Y"), sign * c.Pin1Y * kMil) << "pin " << p.Get("Name");
            EXPECT_EQ(p.Get("Layer"), c.Layer);
        }
    }
}

// The file's own copper settles where a pin lies: a route that starts or
// ends on a pin starts or ends at its pad. Every pin of the real board's
// mirrored parts (one at 270 degrees, two at 180) that a route reaches.
TEST_F(PadsRoad, RoutesOfARealBoardEndOnTheMirroredPartsPads) {
    const std::string file = RealFile("pads_pcb/TMS1mmX19CarrierPADS9.5.asc");
    QUORIN_NEED_REALDATA(file);
    // The route ends the file gives each pin of JM1..JM3 (basic units).
    std::map<std::string, std::pair<long long, long long>> ends;
    {
        FILE* f = std::fopen(file.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        std::string text;
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        std::fclose(f);
        std::vector<std::string> lines;
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(at, end - at);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            at = end + 1;
        }
        auto point = [](const std::string& line, long long& x, long long& y) {
            return std::sscanf(line.c_str(), "%lld %lld", &x, &y) == 2;
        };
        bool inRoutes = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind("*ROUTE*", 0) == 0) inRoutes = true;
            if (!inRoutes || lines[i].empty() || lines[i][0] == '*') continue;
            char from[64] = {}, to[64] = {};
            long long x = 0, y = 0;
            if (point(lines[i], x, y) || std::sscanf(lines[i].c_str(), "%63s %63s", from, to) != 2) continue;
            size_t last = i;
            while (last + 1 < lines.size() && point(lines[last + 1], x, y)) ++last;
            if (last == i) continue;
            long long fx = 0, fy = 0, tx = 0, ty = 0;
            point(lines[i + 1], fx, fy);
            point(lines[last], tx, ty);
            if (std::string(from).rfind("JM", 0) == 0) ends[from] = {fx, fy};
            if (std::string(to).rfind("JM", 0) == 0) ends[to] = {tx, ty};
            i = last;
        }
    }
    ASSERT_GT(ends.size(), 20u);
    const padsroad::TRoadResult r = Run(file);
    ASSERT_TRUE(r.Translated) << r.Error;
    const struct {
        const char* Designator;
        long long X, Y;  // the part's origin, basic units
    } parts[] = {{"JM1", 115484529, 109350048}, {"JM2", 115484529, 157349952}, {"JM3", 146984466, 133350000}};
    size_t checked = 0;
    for (const auto& part : parts) {
        const TDumpRecord component = ComponentOf(records_, part.Designator);
        ASSERT_FALSE(component.Kind.empty());
        for (const TDumpRecord& pad : padsroad::ChildrenOf(records_, component, "Pad")) {
            const auto end = ends.find(std::string(part.Designator) + "." + pad.Get("Name"));
            if (end == ends.end()) continue;
            SCOPED_TRACE(end->first);
            // Half a mil, in host units, from the route's end.
            const double basic = 10000.0 / 38100.0;
            EXPECT_NEAR(pad.Int("X") - component.Int("X"), (end->second.first - part.X) * basic, 5000);
            EXPECT_NEAR(pad.Int("Y") - component.Int("Y"), (end->second.second - part.Y) * basic, 5000);
            ++checked;
        }
    }
    EXPECT_EQ(checked, ends.size());
}

// Every kind of text keeps its rotation and stroke width: free texts (a
// stroke text halved, a TrueType text whole, its rotation written without
// decimals as real files write it), a part's designator label, and a
// decal's text, which turns with its part.
TEST_F(PadsRoad, TextsKeepTheirRotationAndWidth) {
    const padsroad::TRoadResult r = Run(Fixture("pcb_text_turns_mils_v2005_2.asc"));
    ASSERT_TRUE(r.Translated) << r.Error;
    auto textIn = [&](const std::string& designator, const std::string& string) {
        const TDumpRecord component = ComponentOf(records_, designator);
        for (const TDumpRecord& t : padsroad::ChildrenOf(records_, component, "Text"))
            if (t.Get("Text") == string) return t;
        return TDumpRecord{};
    };
    const struct {
        const char* Designator;  // empty: a free text
        const char* Text;
        double Rotation;
        long long Width, Size;  // mils
    } cases[] = {
        {"", "Turned stroke", 90, 4, 40},   {"", "Turned TrueType", 270, 8, 80}, {"U1", "U1", 90, 3, 30},
        {"U1", "DECAL TEXT", 45, 6, 60},    {"U2", "DECAL TEXT", 135, 6, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Designator) + " " + c.Text);
        const TDumpRecord t = *c.Designator ? textIn(c.Designator, c.Text) : padsroad::FindRecord(records_, "Text", "Text", c.Text);
        ASSERT_FALSE(t.Kind.empty()) << dump_;
        EXPECT_TRUE(t.Has("Rotation")) << dump_;
        EXPECT_DOUBLE_EQ(t.Real("Rotation"), c.Rotation);
        EXPECT_EQ(t.Int("Width"), c.Width * kMil);
        EXPECT_EQ(t.Int("Size"), c.Size * kMil);
    }
}

// A square or rectangular pad's corner radius is kept as the host's rounded
// rectangle, its percentage of half the narrower side on every layer of the
// pad (either side of a surface pad, where a mirrored part takes it); a
// radius past half that side rounds the ends whole and is named.
TEST_F(PadsRoad, CornerRadiiAreRoundedRectanglesWithTheirPercentage) {
    const padsroad::TRoadResult r = Run(Fixture("pcb_corner_radii_basic_v10_0.asc"));
    ASSERT_TRUE(r.Translated) << r.Error;
    // The per-layer values the dump writes below a pad's line.
    auto section = [&](const TDumpRecord& pad, const std::string& name) {
        const size_t at = dump_.find("Pad #" + std::to_string(pad.Number) + " ");
        const size_t next = dump_.find(" Pad #", at + 1);
        const size_t found = dump_.find(name + ":", at);
        if (at == std::string::npos || found == std::string::npos || found > next) return std::string();
        return dump_.substr(found, dump_.find('\n', found) - found);
    };
    const struct {
        const char* Pin;
        const char* Percent;  // the section's text
        const char* Shapes;   // of a through-hole pad, else empty
    } cases[] = {
        // 5.91 mil corners of a 21.65 x 43.31 mil finger; 2.76 mil of a 23.62 mil one.
        {"1", "CRPercentOnLayer: TopLayer=55 BottomLayer=55", ""},
        {"2", "CRPercentOnLayer: TopLayer=23 BottomLayer=23", ""},
        {"3", "CRPercentOnLayer: TopLayer=33 MidLayer1=33 MidLayer2=33 BottomLayer=33",
         "ShapeOnLayer: TopLayer=9 MidLayer1=9 MidLayer2=9 BottomLayer=9"},
        {"4", "CRPercentOnLayer: TopLayer=100 BottomLayer=100", ""},
    };
    for (const char* part : {"J1", "J2"}) {
        const TDumpRecord component = ComponentOf(records_, part);
        ASSERT_FALSE(component.Kind.empty()) << dump_;
        const std::vector<TDumpRecord> pads = padsroad::ChildrenOf(records_, component, "Pad");
        ASSERT_EQ(pads.size(), 4u);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(part) + "." + c.Pin);
            TDumpRecord pad;
            for (const TDumpRecord& p : pads)
                if (p.Get("Name") == c.Pin) pad = p;
            ASSERT_FALSE(pad.Kind.empty());
            EXPECT_EQ(section(pad, "CRPercentOnLayer"), c.Percent) << dump_;
            if (*c.Shapes) EXPECT_EQ(section(pad, "ShapeOnLayer"), c.Shapes);
            else EXPECT_EQ(pad.Int("TopShape"), 9);
        }
    }
    EXPECT_EQ(Count(cLogWarning, "Pad J1.4: its corner radius of 15.748mil is more than half its narrower side"), 1)
        << log_->Dump(cLogWarning);
}
