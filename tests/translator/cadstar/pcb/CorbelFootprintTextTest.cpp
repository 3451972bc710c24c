// Footprint text files: their code section and footprints read line by
// line, and a footprint read so translated like an archive's.
#include "AsciiReader.h"
#include "CorbelTestSupport.h"
#include "RT_PCB.h"
#include "RT_PcbObjects.h"

namespace {

using namespace corbeltest;

// The second P1 line repeats an identifier with other sizes, so a reader that let the last record
// win would show 9999 instead of 5080. V1 ends in -1 where P1 ends in -0; that is what makes its
// drill nonplated.
const char* const kCodes =
    "PAD P1 5080-0 2540-0\n"
    "PAD P1 9999-0 1-0\n"
    "VIA V1 4000-0 1500-1\n"
    "TRA T1 254-0\n"
    "TEX X1 10\n"
    "LPR 1 16\n"
    ".END\n";

// The line that is no vertex stands between two that are, to show that a bad line is skipped
// without ending the outline.
const char* const kFootprints =
    "L FP1\n"
    "0 0 25400 25400\n"
    ".OUT\n"
    ".COD T1\n"
    "/0 0\n"
    "25400 0\n"
    "not a vertex line here\n"
    "25400 25400\n"
    ".PAD\n"
    "0 0 P1\n"
    "25400 0 P1\n"
    "L FP2\n"
    "1 1 2 2\n"
    "L\n"
    "\n"
    "L AFTER_THE_END\n";

class CorbelFootprintText : public CorbelInstall {
protected:
    // An ASSERT in a void helper returns from the helper only, so a file that does not open is
    // recorded as a failure while the calling test runs on with an unread object.
    void Read(TCsObject& object, const std::string& name, const char* text) {
        WriteFile(work_ + name, text);
        TAsciiReader reader;
        ASSERT_TRUE(reader.Open(work_ + name));
        EXPECT_TRUE(object.ReadFrom(reader));
    }
};

TEST_F(CorbelFootprintText, TheCodeSectionGivesPadViaAndLineCodesAndTheTwoCopperLayers) {
    TCsPcbAssignments assignments;
    Read(assignments, "codes.txt", kCodes);
    const TCsPcbCodeDefs& codes = *assignments.PcbCodeDefs();
    ASSERT_EQ(codes.PadCodes.Count(), 1);
    const TCsPadCode* pad = codes.FindPadCode("P1");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->Shape.Kind, pskRound);
    EXPECT_EQ(pad->Shape.Size, 5080);
    EXPECT_EQ(pad->Drill.Diameter, 2540);
    EXPECT_TRUE(pad->Drill.Plated);
    const TCsPadCode* via = codes.FindViaCode("V1");
    ASSERT_NE(via, nullptr);
    EXPECT_FALSE(via->Drill.Plated);
    ASSERT_NE(codes.FindLineCode("T1"), nullptr);
    EXPECT_EQ(codes.FindLineCode("T1")->Width, 254);
    // The text names no layers; the two copper layers come from the defaults of the layer
    // definitions.
    EXPECT_EQ(assignments.LayerDefs.StackCount(), 2);
    EXPECT_EQ(assignments.LayerDefs.HostLayerOf("1"), TopLayer);
}

TEST_F(CorbelFootprintText, FootprintsAreReadUntilTheEmptyLine) {
    TCsPcbLibrary library;
    Read(library, "footprints.txt", kFootprints);
    // The footprint without an identifier is dropped; the one after the
    // empty line is not read.
    ASSERT_EQ(library.Symbols.Count(), 2);
    // The cast gives null both for a missing symbol and for one of another type, so the next check
    // covers the two cases.
    const auto* fp1 = dynamic_cast<TCdiSymbol*>(library.FindSymbol("FP1"));
    ASSERT_NE(fp1, nullptr);
    EXPECT_EQ(fp1->SecondPoint.X, 25400);
    ASSERT_EQ(fp1->Figures.size(), 1u);
    EXPECT_EQ(fp1->Figures[0]->LineCodeId, "T1");
    ASSERT_EQ(fp1->Figures[0]->Shapes.size(), 1u);
    // The three vertex lines count as three segments here, the starting point included; they
    // become two tracks in the host.
    EXPECT_EQ(fp1->Figures[0]->Shapes[0]->SegmentCount(), 3);
    ASSERT_EQ(fp1->Pads.size(), 2u);
    // The text carries no pad numbers: pads are numbered from 1 in the order of their lines.
    EXPECT_EQ(fp1->Pads[1]->Number, 2);
    EXPECT_EQ(fp1->Pads[1]->Side, "THRU");
    EXPECT_EQ(fp1->Pads[1]->Position.X, 25400);
    EXPECT_EQ(fp1->Pads[1]->PadCodeId, "P1");
    EXPECT_NE(library.FindSymbol("FP2"), nullptr);
}

TEST_F(CorbelFootprintText, AFootprintReadFromTextTranslatesLikeAnArchivesOne) {
    TCsPcbAssignments assignments;
    // The footprint holds only the identifiers T1 and P1. Their widths, sizes and drills are found
    // through these assignments when the component is built, so both files have to be read first.
    Read(assignments, "codes.txt", kCodes);
    TCsPcbLibrary library;
    Read(library, "footprints.txt", kFootprints);
    StartHost();
    ComPtr<IPCB_Library> host = NewLibrary("text.PcbLib");
    ComPtr<IPCB_LibComponent> component =
        ComFetch<IPCB_LibComponent>([&](IPCB_LibComponent*& c) { return host->CreateNewComponent(c); });
    ASSERT_TRUE(component);
    ASSERT_TRUE(BuildLibraryComponent(static_cast<TCsPcbSymbol&>(*library.FindSymbol("FP1")), component.get(),
                                      assignments));
    const auto tracks = ObjectsOf(component.get(), eTrackObject);
    ASSERT_EQ(tracks.size(), 2u);
    TV7_Layer layer;
    tracks[0]->GetLayer(layer);
    EXPECT_EQ(layer, TopOverlay);
    TCoord width = 0;
    As<IPCB_Track>(tracks[0])->GetWidth(width);
    // 2540 file units are one mil, or 10000 host units, so the line code's 254 become 1000.
    EXPECT_EQ(width, 1000);
    const auto pads = ObjectsOf(component.get(), ePadObject);
    ASSERT_EQ(pads.size(), 2u);
    TCoord hole = 0;
    As<IPCB_Pad>(pads[0])->GetHoleSize(hole);
    EXPECT_EQ(hole, cMil);
}

}  // namespace
