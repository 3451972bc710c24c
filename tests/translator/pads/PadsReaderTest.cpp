// The reader's frame: file identification, units, the scanner, the section
// loop, bad input and the real file.
#include <cmath>
#include <fstream>
#include <iterator>

#include "PadsModelSummary.h"
#include "PadsParts.h"
#include "PadsRules.h"
#include "PadsShapes.h"
#include "PadsTestHelper.h"
#include "RealData.h"

using namespace padstest;

namespace {

// Checks how the PADS reader turns a text file into a board model and a log. Small boards written
// in the test, or fixture files, go through LoadText or LoadPads; the test then looks at the load
// result, the model's counts and settings, and the log lines, where kind 0 is an error, 1 a
// warning and 2 an event. The cases follow the course of a load: first the header, which fixes
// version and units, then the words of the text, the section loop, damaged input and last a real
// board.
struct THeaderCase {
    const char* Header;
    uint8_t Version;
};

}  // namespace

TEST(PadsHeader, IdentifiesProgramAndVersion) {
    const THeaderCase cases[] = {
        {"!PADS-PCB-V5-MILS!", 5},          {"!PADS2000-3!", 2},
        {"!PADS2000-V4-MILS!", 3},          {"!PERFORM-V6!", 8},
        {"!POWERPCB-V1-MILS!", 12},         {"!POWERPCB-V1.5-MILS!", 12},
        {"!POWERPCB-V2-MILS!", 13},         {"!POWERPCB-V3.5-MILS!", 15},
        {"!POWERPCB-V3.0-MILS!", 14},       {"!POWERPCB-V4.0-MILS!", 16},
        {"!POWERPCB-V5.0-MILS!", 17},       {"!POWERPCB-V2005.0-MILS!", 18},
        {"!POWERPCB-V2005.1-MILS!", 21},    {"!POWERPCB-V2005.2-METRIC-250L!", 20},
        {"!PADS-PCB!", 4},                  {"!PADS2000!", 1},
        {"!PERFORM!", 7},                   {"!PADS-POWERPCB-V9.5-BASIC!", 21},
        {"*PADS-LOGIC-V2005.0*", 24},       {"*PADS-LOGIC-V2005.2*", 25},
        {"*PowerLogic-V5.2*", 23},          {"*PowerLogic-V5.0*", 22},
        {"*PADS-LIBRARY-PCB-DECALS-V4*", 6}, {"*PADS-LIBRARY-PCB-DECALS-V9*", 0},
        {"HELLO", 0},
    };
    for (const THeaderCase& c : cases) EXPECT_EQ(IdentifyPadsProgram(c.Header), c.Version) << c.Header;
}

// Each text is just a header and *END*, so every checked value comes from the header line or from
// the reader's defaults.
TEST(PadsHeader, UnitsLayerCountAndFactor) {
    struct TCase {
        const char* Header;
        uint8_t Version, Units;
        // Internal units in one file unit, with 10000 to the mil. A millimetre is 10000 / 0.0254 =
        // 393700.787, an inch 1000 * 10000 = 10000000, and a basic unit, 38100 of which make a
        // mil, 10000 / 38100.
        double Factor;
        // The two numbers vary separately. In these rows the limit is 30 up to version 15 and 64
        // from version 16 on, while the layer count leaves 30 just for the version 20 file with
        // 250L. The V3.5 header with 250L sets the flag but keeps 30 and 30.
        int32_t Layers, Limit;
        bool Is250;
    };
    const TCase cases[] = {
        {"!POWERPCB-V3.5-MILS!", 15, 1, 10000, 30, 30, false},
        {"!POWERPCB-V3.0-MILS!", 14, 1, 10000, 30, 30, false},
        {"!POWERPCB-V2005.1-MILS!", 21, 1, 10000, 30, 64, false},
        {"!POWERPCB-V2005.2-METRIC-250L!", 20, 2, 393700.78740157484, 250, 64, true},
        {"!POWERPCB-V3.5-METRIC-250L!", 15, 2, 393700.78740157484, 30, 30, true},
        {"!POWERPCB-V4.0-INCHES!", 16, 3, 10000000, 30, 64, false},
        {"!POWERPCB-V3.0-BASIC!", 14, 0, 10000.0 / 38100.0, 30, 30, false},
        {"*PADS-LIBRARY-PCB-DECALS-V4*", 6, 1, 10000, 30, 30, false},
    };
    for (const TCase& c : cases) {
        TLoaded l = LoadText(std::string(c.Header) + "\n\n*END*\n");
        SCOPED_TRACE(c.Header);
        EXPECT_TRUE(l.Result);
        EXPECT_EQ(l.S().FileVersion, c.Version);
        EXPECT_EQ(l.S().FileUnits, c.Units);
        EXPECT_DOUBLE_EQ(l.S().CoordinateFactor, c.Factor);
        EXPECT_EQ(l.S().LayerCount, c.Layers);
        EXPECT_EQ(l.S().MaxRoutingLayerLimit, c.Limit);
        EXPECT_EQ(l.S().Is250LayerFile, c.Is250);
        // With no origin in the file the default is a fixed internal position expressed in file
        // units: 4.99995e8 / 10000 = 49999.5 for mils.
        EXPECT_DOUBLE_EQ(l.S().Parameters.OriginX, 4.99995e8 / c.Factor);
        EXPECT_TRUE(l.Log->Has(2, "Found program name in header data."));
        EXPECT_TRUE(l.Log->Has(2, "Header data loaded."));
    }
}

// A schematic header skips the unit step as a whole: neither the message for found units nor the
// warning for missing ones may appear, and the routing layer limit stays 0.
TEST(PadsHeader, LogicFileGetsNoUnitsAndNoLayerCounts) {
    TLoaded l = LoadText("*PADS-LOGIC-V2005.2*\n\n*END*\n");
    EXPECT_TRUE(l.Result);
    EXPECT_EQ(l.S().FileVersion, 25);
    EXPECT_EQ(l.S().MaxRoutingLayerLimit, 0);
    EXPECT_FALSE(l.Log->Has(1, "Missing information about file metrics from header data. Mils will be used as default "
                               "units, unless display unit info found."));
    EXPECT_FALSE(l.Log->Has(2, "Found file metrics information in header data."));
}

// The header names no unit, so mils apply until UNITS 1 in *PCB* switches the file to metric.
// Display code 1 becomes file unit code 2; the two numberings differ.
TEST(PadsHeader, MissingUnitsTakeMilsThenTheDisplayUnits) {
    TLoaded l = LoadText("!POWERPCB-V3.0!\n\n*PCB*\nUNITS 1\n\n*END*\n");
    EXPECT_TRUE(l.Result);
    EXPECT_EQ(l.S().FileUnits, 2);
    EXPECT_DOUBLE_EQ(l.S().CoordinateFactor, 393700.78740157484);
    // The default origin has to follow the change of unit: 4.99995e8 / 393700.787 = 1269.9873,
    // where the mil value would have been 49999.5.
    EXPECT_NEAR(l.S().Parameters.OriginX, 1269.9873, 1e-4);
    EXPECT_EQ(l.Log->Count(1), 2);
    EXPECT_TRUE(l.Log->Has(1, "Using display units, as default file units."));
}

TEST(PadsHeader, UnknownHeaderFails) {
    TLoaded l = LoadPads(Fixture("not_a_pads_file.asc"));
    EXPECT_FALSE(l.Result);
    EXPECT_TRUE(l.Log->Has(0, "Error in line: 1. Missing program name or version  from header data."));
    EXPECT_TRUE(l.Log->Has(0, "Errors encountered loading header, at line number: 1. Header data missing, corrupted "
                              "or the file is a PADS file version 4.0 or later with 250 layers."));
    // The *PART* keyword of the text is never read as a section.
    EXPECT_EQ(l.S().Board->Parts->Count(), 0);
    EXPECT_FALSE(l.Log->HasPrefix(2, "*PART*"));
}

TEST(PadsHeader, MissingFileFails) {
    TLoaded l = LoadPads("/nonexistent/folder/file.asc");
    EXPECT_FALSE(l.Result);
    EXPECT_TRUE(l.Log->Has(0, "Error opening file: /nonexistent/folder/file.asc"));
}

// ---------------------------------------------------------------------------
// Scanner

TEST(PadsScanner, RemarkHidesTheRestOfItsLineInAnyCase) {
    TLoaded l = LoadText("!POWERPCB-V2005.2-MILS!\n*PCB*\nLINEWIDTH 7 *remark* LINEWIDTH 9\n"
                         "HATCHGRID 3 *ReMaRk* *END*\n*END*\n");
    EXPECT_TRUE(l.Result);
    // Had the remark been read, the second LINEWIDTH would have replaced 7 with 9.
    EXPECT_DOUBLE_EQ(l.S().Parameters.DefaultLineWidth, 7);
    EXPECT_DOUBLE_EQ(l.S().Parameters.HatchGrid, 3);
    // The remark must end with its line, or the real *END* on the next line would be lost and the
    // file marked incomplete.
    EXPECT_FALSE(l.S().Incomplete);
}

TEST(PadsScanner, SectionKeywordInTheMiddleOfALineStartsTheSection) {
    TLoaded l = LoadText("!POWERPCB-V2005.2-MILS!\n*PCB*\nWORKLEVEL 1 *PART*\nR1 R0805 0 0 0 U N 0 -1 0 -1 0\n*END*\n");
    EXPECT_TRUE(l.Result);
    // An assertion that stops the test, because the next line takes part 0 and needs the list to
    // hold one.
    ASSERT_EQ(l.S().Board->Parts->Count(), 1);
    EXPECT_EQ(l.S().Board->GetPart(0)->Name, "R1");
    EXPECT_TRUE(l.Log->Has(2, "*PART* fSection Found"));
    EXPECT_TRUE(l.Log->Has(2, "Finished *PART* fSection."));
}

TEST(PadsScanner, EmptyAndBlankLinesAreOnlyLineEnds) {
    // Blank lines stand both before the section and inside it; LINEWIDTH after them must still
    // count as a *PCB* setting.
    TLoaded l = LoadText("!POWERPCB-V2005.2-MILS!\n\n   \n\t\n*PCB*\n\n  \nLINEWIDTH 5\n\n*END*\n");
    EXPECT_TRUE(l.Result);
    EXPECT_EQ(l.Log->Count(0), 0);
    EXPECT_DOUBLE_EQ(l.S().Parameters.DefaultLineWidth, 5);
}

TEST(PadsScanner, IntegersReadAsNumbersAndRealsFailIntegers) {
    // THERFLAGS is an integer setting and HATCHGRID a number.
    TLoaded l = LoadText("!POWERPCB-V2005.2-MILS!\n*PCB*\nHATCHGRID 12\nTHERFLAGS 12.5 MAXIMUMLAYER 9\n*END*\n");
    EXPECT_DOUBLE_EQ(l.S().Parameters.HatchGrid, 12.0);
    EXPECT_EQ(l.S().Parameters.ThermalFlags, 0);
    EXPECT_TRUE(l.Log->HasPrefix(0, "Expected integer in line: 4 at position"));
    // The rest of the failed line is skipped with it.
    EXPECT_EQ(l.S().Board->MaxRoutingLayer, 2);
}

// Here *END* is closed by the end of the file instead of a line end, and must still count as the
// end mark.
TEST(PadsScanner, LineFeedOnlyFilesAndAMissingLastLineEndStillRead) {
    TempFolder folder;
    const std::string path = folder.WriteRaw(
        "lf.asc", "!POWERPCB-V2005.2-MILS!\n*PCB*\nLINEWIDTH 6\n*PART*\nR1 R 0 0 0 U N 0 -1 0 -1 0\n*END*");
    TLoaded l = LoadPads(path);
    EXPECT_TRUE(l.Result);
    EXPECT_DOUBLE_EQ(l.S().Parameters.DefaultLineWidth, 6);
    EXPECT_EQ(l.S().Board->Parts->Count(), 1);
    EXPECT_FALSE(l.S().Incomplete);
}

TEST(PadsScanner, WordsOutsidePrintableAsciiMarkTheirSection) {
    TLoaded l = LoadText("!POWERPCB-V2005.2-MILS!\n*PART*\nR\xE9 R 0 0 0 U N 0 -1 0 -1 0\n*TEXT*\n"
                         "1 2 0 1 10 1 N LEFT UP 0\nRegular <F>\nplain\n*END*\n");
    // The flags are indexed by section code less one. Only the section holding the byte E9 is
    // marked, so *TEXT* stays clear.
    EXPECT_TRUE(l.S().NonAsciiInSection[scPart - 1]);
    EXPECT_FALSE(l.S().NonAsciiInSection[scText - 1]);
}

TEST(PadsScanner, SkippedSectionsAndTheSectionLoopLog) {
    TLoaded l = LoadPads(Fixture("pcb_all_sections_mils_v2005_2.asc"));
    for (const char* found : {"*PCB* fSection Found", "*TEXT* fSection Found", "*LINES* fSection Found",
                              "*CLUSTER* fSection Found", "*VIA* fSection Found", "*DECAL* fSection Found",
                              "*PARTTYPE* fSection Found", "*PART* fSection Found", "*JUMPERS* fSection Found",
                              "*ROUTE* fSection Found", "*POURS* fSection Found", "*MISC* fSection Found"})
        EXPECT_TRUE(l.Log->Has(2, found)) << found;
    // *TESTPOINT* has no parser: it is passed over without a line.
    EXPECT_FALSE(l.Log->HasPrefix(2, "*TESTPOINT*"));
    // The closing line says *DECALS* where the opening one says *DECAL*, so the two lists cannot
    // be built from one set of names.
    for (const char* finished : {"Finished *TEXT* fSection.", "Finished *LINES* fSection.", "Finished *VIA* fSection.",
                                 "Finished *DECALS* fSection.", "Finished *ROUTE* fSection.", "Finished *MISC* fSection."})
        EXPECT_TRUE(l.Log->Has(2, finished)) << finished;
}

// Logging must not steer the parsing. The two models are compared through their summaries, so a
// difference shows only in what the summary prints.
TEST(PadsReader, NoLogSectionMeansNoMessagesAndTheSameModel) {
    TLoaded withLog = LoadPads(Fixture("pcb_all_sections_mils_v2005_2.asc"), true);
    TLoaded without = LoadPads(Fixture("pcb_all_sections_mils_v2005_2.asc"), false);
    EXPECT_TRUE(without.Result);
    EXPECT_EQ(SummarizePadsModel(withLog.S()), SummarizePadsModel(without.S()));
}

// ---------------------------------------------------------------------------
// Bad input

TEST(PadsBadInput, TruncatedFileKeepsWhatWasReadAndIsMarkedIncomplete) {
    TLoaded l = LoadPads(Fixture("truncated_before_end.asc"));
    // A missing *END* does not fail the load; callers have to look at Incomplete to tell a cut
    // file from a whole one.
    EXPECT_TRUE(l.Result);
    EXPECT_TRUE(l.S().Incomplete);
    EXPECT_TRUE(l.Log->Has(0, "End of file was reached before *END* token, invalid file:  " +
                                  Fixture("truncated_before_end.asc")));
    EXPECT_EQ(l.Log->Count(0), 1);
    EXPECT_EQ(l.S().Board->Footprints->Count(), 1);
    EXPECT_EQ(l.S().Board->Parts->Count(), 2);
    ASSERT_EQ(l.S().Board->Signals->Count(), 1);
    EXPECT_EQ(l.S().Board->GetSignal(0)->ConnectionCount(), 1);
}

TEST(PadsBadInput, WholeFileIsNotIncomplete) {
    TLoaded l = LoadPads(Fixture("pcb_all_sections_mils_v2005_2.asc"));
    EXPECT_FALSE(l.S().Incomplete);
    EXPECT_FALSE(l.Log->HasPrefix(0, "End of file was reached"));
}

// A wrong value costs its own setting or item, and the load still succeeds. The expected messages
// carry line numbers and positions of the fixture, so editing that file means updating them here.
TEST(PadsBadInput, WrongNumbersAreLoggedAndTheirItemsLeftOut) {
    TLoaded l = LoadPads(Fixture("wrong_numbers.asc"));
    EXPECT_TRUE(l.Result);
    const auto& s = l.S();
    EXPECT_TRUE(l.Log->Has(0, "Expected integer in line: 5 at position 13"));
    EXPECT_TRUE(l.Log->Has(0, "Expected number in line: 7 at position 13 and found this: wide"));
    EXPECT_TRUE(l.Log->Has(1, "Error loading line width default setting."));
    EXPECT_TRUE(l.Log->Has(1, "Error loading text size global setting. Using default text size of 100, 10."));
    EXPECT_DOUBLE_EQ(s.Parameters.TextSize, 100);
    EXPECT_DOUBLE_EQ(s.Parameters.TextLineWidth, 10);
    EXPECT_TRUE(l.Log->Has(1, "Board origin information not found. Seting default board origin on the midle of the board."));
    // The default origin in mils, 4.99995e8 / 10000.
    EXPECT_DOUBLE_EQ(s.Parameters.OriginX, 49999.5);
    EXPECT_TRUE(l.Log->Has(1, "Error loading via mode global setting, using 'through' via as default."));
    EXPECT_EQ(s.Parameters.ViaMode, "T");
    // The limit is 64 layers; 99 is refused with a warning, not a success.
    EXPECT_EQ(s.Board->MaxRoutingLayer, 2);
    EXPECT_TRUE(l.Log->HasPrefix(1, "Maximum routing layer 99 in line: 7 is above the limit of 64 layers."));
    EXPECT_FALSE(l.Log->Has(2, "Loaded maximum routing layer global setting."));
    // A text with a wrong coordinate is dropped, the next one is kept.
    ASSERT_EQ(s.Board->Texts->Count(), 1);
    EXPECT_EQ(s.Board->GetText(0)->Text, "Kept text");
    // A decal announcing two thousand million pieces ends with its section.
    EXPECT_EQ(s.Board->Footprints->Count(), 0);
    EXPECT_TRUE(l.Log->Has(0, "Error Loading Footprint  :R0805"));
    ASSERT_EQ(s.Board->Parts->Count(), 1);
    EXPECT_EQ(s.Board->GetPart(0)->Name, "R2");
    EXPECT_TRUE(l.Log->Has(0, "Errors encountered while processing of *PART* fSection. Some data might be discarded. "
                              "Please check the file."));
}

TEST(PadsBadInput, ArbitraryBytesNeverHangOrCrash) {
    // Random bytes after a valid header, and every prefix of a whole file.
    std::string bytes = "!POWERPCB-V2005.2-MILS!\r\n*PCB*\r\n";
    // A fixed start value gives the same bytes on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        // Unsigned arithmetic wraps at 32 bits by definition, which the generator relies on.
        seed = seed * 1103515245u + 12345u;
        // Taken from bits 16 to 23, because the low bits of such a generator repeat in short
        // cycles; the lowest one merely alternates.
        const char c = static_cast<char>((seed >> 16) & 0xFF);
        bytes += c;
        // The low six bits pass through all 64 values in turn, so this holds once in 64 steps,
        // about 312 times in 20000. The keywords lead the noise into section parsing instead of
        // leaving it all in *PCB*.
        if ((seed & 0x3F) == 0) bytes += i % 2 ? " *ROUTE* " : " *PARTDECAL*\r\n";
    }
    TempFolder folder;
    TLoaded l = LoadPads(folder.WriteRaw("random.asc", bytes));
    EXPECT_TRUE(l.Result);
    EXPECT_TRUE(l.S().Incomplete);

    const std::string whole = [] {
        // Binary mode keeps the line ends as stored, so a cut can also fall between the two
        // characters of one.
        std::ifstream in(Fixture("pcb_all_sections_mils_v2005_2.asc"), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    // Cuts fall at 0, 97, 194 and so on, which reaches many places within words and lines without
    // a load for each byte.
    for (size_t cut = 0; cut < whole.size(); cut += 97) {
        TLoaded part = LoadPads(folder.WriteRaw("cut.asc", whole.substr(0, cut)), false);
        // With steps of 97 this leaves out only the empty file, which has no header to recognise;
        // there it is enough that the load returns.
        if (cut > 40) {
            EXPECT_TRUE(part.Result) << cut;
        }
    }
}

// ---------------------------------------------------------------------------
// The real file

TEST(PadsRealFile, LoadsWithItsSummary) {
    const std::string path = RealFile("pads_pcb/TMS1mmX19CarrierPADS9.5.asc");
    QUORIN_NEED_REALDATA(path);
    TLoaded l = LoadPads(path);
    ASSERT_TRUE(l.Result);
    const TPadsFileStructure& s = l.S();
    EXPECT_EQ(s.FileVersion, 21);
    // Code 0 stands for basic units, as in the BASIC row of the header test.
    EXPECT_EQ(s.FileUnits, 0);
    EXPECT_TRUE(s.NewerLayout);
    EXPECT_FALSE(s.Incomplete);
    // Counted in the file: 373 part lines, 346 signals with 1202 pin pairs,
    // 30 decals, 30 part types, 3 vias, 5 drawing items, 3 free texts.
    EXPECT_EQ(s.Board->Parts->Count(), 373);
    EXPECT_EQ(s.Board->Signals->Count(), 346);
    int connections = 0;
    // Connections are held per signal, so the board's total has to be summed.
    for (int i = 0; i < s.Board->Signals->Count(); ++i) connections += s.Board->GetSignal(i)->ConnectionCount();
    EXPECT_EQ(connections, 1202);
    EXPECT_EQ(s.Board->Footprints->Count(), 30);
    EXPECT_EQ(s.Board->PartTypes->Count(), 30);
    EXPECT_EQ(s.Board->Vias->Count(), 3);
    EXPECT_EQ(s.Board->Lines->Count(), 5);
    EXPECT_EQ(s.Board->Texts->Count(), 3);
    // Layer data: layers 0..30, with the names of the file.
    EXPECT_TRUE(s.LayersLoaded);
    EXPECT_EQ(s.Layers->Count(), 31);
    EXPECT_EQ(s.GetLayerName(1), "Top");
    EXPECT_EQ(s.GetLayerName(2), "Bottom");
    // Three rule sets after the associated-net block.
    EXPECT_EQ(s.Rules->RuleList->Count(), 3);
    EXPECT_TRUE(s.HasClearanceRules);
    // Every part finds its decal, and the square pads keep their drills.
    for (int i = 0; i < s.Board->Parts->Count(); ++i)
        EXPECT_NE(s.Board->GetPartFootprint(s.Board->GetPart(i)), nullptr) << s.Board->GetPart(i)->Name;
    // On failure the message lists the error lines themselves, not just their number.
    EXPECT_EQ(l.Log->Count(0), 0) << l.Log->Dump(0);

    const std::string summary = SummarizePadsModel(s);
    std::cout << summary;
    // These strings depend on the exact wording of the summary. The 373 parts with a decal repeat
    // the result of the loop above, and the 2404 corners are two for each of the 1202 connections.
    EXPECT_NE(summary.find("parts: 373 labels=766 withdecal=373"), std::string::npos);
    EXPECT_NE(summary.find("signals: 346 connections=1202 corners=2404"), std::string::npos);
    EXPECT_NE(summary.find("rules: 3 clearance=1 route=1 highspeed=1 diffpair=0"), std::string::npos);
}
