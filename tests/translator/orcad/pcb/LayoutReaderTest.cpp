// The record reader and the model, without a host: load status codes, the
// version boxes, name binding, pad checks, the bottom-side attribute and
// the load events and warnings the report receives.
#include <gtest/gtest.h>

#include "LayoutWriter.h"
#include "OrcadLoader.h"
#include "OrcadTranslator.h"
#include "ReportManager.h"
#include "TrellisTestHelper.h"
#include "WinMessageBox.h"

namespace {

using layouttest::TLayoutWriter;

// Checks the loader on small record files composed in memory. A test chains records on a
// TLayoutWriter, Load writes the bytes to a work file and runs loader_ on it, and the outcome is
// read from four places: the returned model, loader_.Status, the optional report and the list of
// shown message boxes. The order of the chained calls is the order of the records, which matters
// because names belong to the record after them. The last tests need no file and call the track
// tree, the pad helpers and the name lookups directly.
class LayoutReader : public trellistest::TrellisInstall {
protected:
    // The shown boxes are recorded outside the fixture, so without this BoxTexts could return
    // those of an earlier test.
    void SetUp() override { ClearShownMessageBoxes(); }

    std::unique_ptr<TOrcadPCB> Load(const TLayoutWriter& w, TReportManager* report = nullptr) {
        const std::string path = WorkFile("f" + std::to_string(++files_) + ".MAX", w.Bytes());
        // A new loader for each call keeps the status of one load out of the next. It stays in the
        // fixture so that tests can read Status after Load returns.
        loader_ = TOrcadLoader();
        loader_.Report = report;
        return loader_.Load(path, nullptr, 0);
    }
    // The shortest start that loads normally: a header and a global record. The end record is left
    // to the caller, so that a test can add records or omit the end.
    static TLayoutWriter Board() {
        TLayoutWriter w;
        w.Header().Global(0.001, 0);
        return w;
    }
    static std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const ShownMessageBox& b : ShownMessageBoxes()) texts.push_back(b.request.text);
        return texts;
    }
    static std::vector<std::string> Texts(const TReportLines& lines) {
        std::vector<std::string> texts;
        for (const TReportLine& l : lines) texts.push_back(l.Text);
        return texts;
    }

    TOrcadLoader loader_;
    int files_ = 0;
};

TEST_F(LayoutReader, EndsWithTheStatusOfTheRecordThatStoppedIt) {
    // Raw bytes spell out a record: two bytes of kind and two of length, low byte first, then the
    // body. {11, 0, 44, 0} is kind 11 with 44 body bytes, of which the short body case supplies
    // three; {0xFF, 0xFF} is kind -1. Without an end record the loader looks for another record
    // header, finds no bytes and reports a short header.
    const struct {
        const char* what;
        TLayoutWriter file;
        int32_t status;
    } cases[] = {
        {"a file of 3 bytes", TLayoutWriter().Raw({1, 0, 44}), cLoadShortHeader},
        {"kind 0", Board().Raw({0, 0, 4, 0, 1, 2, 3, 4}).End(), cLoadBadHeader},
        {"a negative kind", Board().Raw({0xFF, 0xFF, 4, 0, 1, 2, 3, 4}).End(), cLoadBadHeader},
        {"length 0", Board().Raw({11, 0, 0, 0}).End(), cLoadBadHeader},
        {"a short body", Board().Raw({11, 0, 44, 0, 1, 2, 3}), cLoadShortBody},
        {"no end record", Board(), cLoadShortHeader},
        {"a normal end", Board().End(), 4},
        // A load without a global record gives the translation nothing to
        // read: it fails, as does a file whose first record is no header.
        {"no global record", TLayoutWriter().Header().End(), cLoadFailed},
        {"no header first", TLayoutWriter().Global(0.001, 0).End(), cLoadFailed},
        {"a layer before the global record", TLayoutWriter().Header().Layer("TOP", 1).Global(0.001, 1).End(),
         cLoadFailed},
    };
    for (const auto& c : cases) {
        TReportManager report;
        std::unique_ptr<TOrcadPCB> model = Load(c.file, &report);
        // A model comes back even for the failing files, so callers have to judge a load by its
        // status and not by the pointer.
        ASSERT_TRUE(model) << c.what;
        EXPECT_EQ(loader_.Status, c.status) << c.what;
    }
}

// Separates two failures: a file that opens but holds too little gives an empty model, while one
// that cannot be opened gives a null pointer.
TEST_F(LayoutReader, ATinyFileReportsNothingAndAnUnreadableOneGivesNoModel) {
    TReportManager report;
    std::unique_ptr<TOrcadPCB> model = Load(TLayoutWriter().Raw({1, 0, 44}), &report);
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->Names.empty());
    EXPECT_TRUE(model->Globals.empty());
    EXPECT_TRUE(report.LoadEvents.empty() && report.LoadErrors.empty() && report.LoadWarnings.empty());
    TOrcadLoader loader;
    EXPECT_EQ(loader.Load(work_ + "missing.MAX", nullptr, 0), nullptr);
    EXPECT_TRUE(IsLoadFailure(loader.Status));
}

TEST_F(LayoutReader, OlderAndUnknownVersionsEndTheLoadWithABox) {
    std::unique_ptr<TOrcadPCB> model = Load(TLayoutWriter().Header("OrCAD", 501).Global(0.001, 0).End());
    EXPECT_EQ(loader_.Status, cLoadBadVersion);
    Load(TLayoutWriter().Header("OrCAD", 9).Global(0.001, 0).End());
    EXPECT_EQ(loader_.Status, cLoadBadVersion);
    // Each bad version shows one box, in load order. 501 is reported as version 7 and 9 as
    // unknown, though both end with the same status.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "Version 7 File Format Found\rSave file as OrCAD Version 9 before Importing",
                              "Unknown File Version: 9\rTry Saving File in OrCAD Version 9"}));
    EXPECT_EQ(ShownMessageBoxes()[0].request.caption, "Error");
    // A header of another length is not version-checked; met again after
    // the first record it is a size warning.
    TReportManager report;
    TLayoutWriter w;
    // The regular header body is 44 bytes, so both 40-byte ones have the wrong length. The first
    // passes unremarked and only the second is counted, which makes one warning.
    w.Record(1, 40).Text(0, "OrCAD").Global(0.001, 0).Record(1, 40).End();
    Load(w, &report);
    EXPECT_EQ(loader_.Status, 4);
    EXPECT_EQ(report.LoadWarningCount, 1);
    EXPECT_EQ(Texts(report.LoadWarnings)[0], "WARNING: Design File Header Object is the Incorrect Size");
}

TEST_F(LayoutReader, NamesBindToTheRecordAfterThemAndLayersFillUpWithNone) {
    TLayoutWriter w = Board();
    w.Name("TOP").Name("T").Record(6, 52).I16(48, 1);  // two names: one "none"
    w.Record(6, 52);                                     // no names: two "none", the third index ahead
    w.Name("N1").Record(11, 44);
    w.End();
    std::unique_ptr<TOrcadPCB> model = Load(w);
    ASSERT_EQ(model->Layers.size(), 2u);
    // A layer uses three names. The first has "TOP" and "T" at 0 and 1 and is filled up with
    // "none" at 2. The second adds "none" at 3 and 4 and points its third index at 5, which does
    // not exist yet; "N1" then lands there.
    EXPECT_EQ(model->Names, (std::vector<AnsiString>{"TOP", "T", "none", "none", "none", "N1"}));
    const TRecordBody* first = model->LayerAt(0);
    EXPECT_EQ(I32(first, 0), 0);
    EXPECT_EQ(I32(first, 4), 1);
    EXPECT_EQ(I32(first, 8), 2);
    const TRecordBody* second = model->LayerAt(1);
    EXPECT_EQ(I32(second, 0), 3);
    EXPECT_EQ(I32(second, 8), 5);
    // The index reserved ahead now resolves to the net's name, so the layer and the net share
    // entry 5.
    EXPECT_EQ(model->NameAt(I32(second, 8)), "N1");
    EXPECT_EQ(model->NameAt(I32(model->NetByNumber(1), 0)), "N1");
}

TEST_F(LayoutReader, ANoteEndsARunAndShortOrHugePadCountsShowBoxes) {
    TLayoutWriter w = Board();
    w.Name("a").Name("b").Name("c").Note("note");
    // The body is 52 bytes plus 20 for each of the two pads, which puts the pads' name indexes at
    // offsets 52 and 72.
    w.Record(8, 52 + 40).I16(8, 2);  // two pads, no run of names before it
    w.Name("BIG");
    w.Record(8, 52).I16(8, 6000);    // too many pads
    w.End();
    std::unique_ptr<TOrcadPCB> model = Load(w);
    ASSERT_EQ(model->Footprints.size(), 2u);
    const TRecordBody* first = model->FootprintByNumber(1);
    // a, b and c take 0 to 2 and the note takes 3, so the footprint starts at 4 and its pads
    // follow at 5 and 6.
    EXPECT_EQ(I32(first, 0), 4);       // one past the note: the next name the file supplies
    EXPECT_EQ(I32(first, 52), 5);
    EXPECT_EQ(I32(first, 72), 6);
    // The stored pad count is cut from 6000 to 5000, while the box quotes the number from the
    // file.
    EXPECT_EQ(I16(model->FootprintByNumber(2), 8), 5000);
    // The first text ends without a name because entry 4 was not yet read when the box was shown.
    // The second footprint has its name but none for its pads, so it gets two boxes.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Not Enought Names Located for sym ",
                                                    "Not Enought Names Located for sym BIG",
                                                    "Too Many Pads Defined 6000 - BIG"}));
    // Footprints are numbered from 1, so with two loaded both 0 and 3 are out of range and give
    // null. ComponentAt counts from 0 and finds no component here.
    EXPECT_EQ(model->FootprintByNumber(0), nullptr);
    EXPECT_EQ(model->FootprintByNumber(3), nullptr);
    EXPECT_EQ(model->ComponentAt(0), nullptr);
}

TEST_F(LayoutReader, OnlyAnExactBottomAttributeMovesAComponentToTheBottom) {
    // The two loads differ only in the name before the attribute record, so a difference in the
    // component's 0x200 bit can come from nothing else.
    auto loadWith = [&](const char* side) {
        TLayoutWriter w = Board();
        w.Name("U1").Record(10, 60);
        w.Name(side).Record(17, 52).I8(0, 19).I8(1, 10).I8(2, 22).I16(4, 1);
        w.End();
        return Load(w);
    };
    // The model is a temporary that lives until the end of the full expression, long enough for
    // U16 to read the record it owns.
    EXPECT_EQ(U16(loadWith("BOTTOM")->ComponentAt(0), 36) & 0x200, 0x200);
    EXPECT_EQ(U16(loadWith("Bottom")->ComponentAt(0), 36) & 0x200, 0);
}

TEST_F(LayoutReader, TheReportDumpsRecordsBySectionAndWarnsOfWrongSizes) {
    TReportManager report;
    TLayoutWriter w = Board();
    w.Name("U1").Record(10, 60).I32(24, 100).I32(28, -5);
    // A second component is there to show that the section heading is printed once for the section
    // and not once per record.
    w.Name("U2").Record(10, 60);
    w.Record(27, 8);                                                     // unknown kind: skipped silently
    w.Record(12, 40).I16(20, 3).I16(22, 4).I16(24, 1).I16(26, 2);       // 4 bytes too long for no vertices
    w.Record(21, 4).I8(0, 0xAB);                                        // always a warning with a dump
    w.End();
    std::unique_ptr<TOrcadPCB> model = Load(w, &report);
    EXPECT_EQ(loader_.Status, 4);
    const std::vector<std::string> events = Texts(report.LoadEvents);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Load Events: Components Infomation."), 1);
    // The value set at offset 28 is printed with its sign, so the field is read as a signed
    // number.
    EXPECT_NE(std::find(events.begin(), events.end(), "    Y Location         : -5"), events.end());
    EXPECT_EQ(report.LoadWarningCount, 2);
    // Four lines but a count of 2: the detail line and the dump belong to the warning before them
    // and are not counted. The components 3 and 4 and the pins 1 and 2 are the values set at
    // offsets 20 to 26.
    EXPECT_EQ(Texts(report.LoadWarnings),
              (std::vector<std::string>{"WARNING: Connection/From-To Record is the Incorrect Size",
                                        "  From-To On Pin 1 of Comp : 3\r      And On Pin 2 of Comp : 4",
                                        "WARNING: No Attribute Record Found : Unknown information not translated",
                                        " DUMP: AB 00 00 00 "}));
    EXPECT_EQ(report.LoadWarnings.back().Level, 2);
    // The connection of the wrong size is reported but still kept in the model.
    EXPECT_EQ(model->Connections.size(), 1u);
}

TEST(LayoutModel, TrackTreeFindsRepeatsWhateverTheInsertOrder) {
    TTrackTree tree(1000, 800);
    // The root's own keys count as present.
    EXPECT_FALSE(tree.InsertKeys(1000, 800, 1000, 800, 0, 0));
    // The third segment differs from the first only in its last key and the fifth only in its
    // fifth, so a tree that ignored either key would wrongly call them repeats.
    const int32_t segments[][6] = {{0, 10, 0, 0, 8, 1}, {5, 10, 0, 3, 8, 1}, {0, 10, 0, 0, 8, 2},
                                   {2000, 2100, -5, 7, 8, 1}, {0, 10, 0, 0, 9, 1}};
    for (const auto& s : segments) EXPECT_TRUE(tree.InsertKeys(s[0], s[1], s[2], s[3], s[4], s[5]));
    // Asks again in reverse order, so finding a repeat cannot depend on the order of insertion.
    for (int i = 4; i >= 0; --i) {
        const auto& s = segments[i];
        EXPECT_FALSE(tree.InsertKeys(s[0], s[1], s[2], s[3], s[4], s[5])) << i;
    }
    // A long ordered run (a deep chain) does not exhaust the stack.
    for (int32_t i = 0; i < 20000; ++i) ASSERT_TRUE(tree.InsertKeys(i, i + 1, i, i, 1, 1));
}

TEST(LayoutModel, PadShapeCodesAndPadstackEntries) {
    // Codes 3 and 4 are the rounded and square variants; 5..7 the host's
    // code 4; 8 no pad; anything later round.
    const std::pair<uint8_t, uint8_t> shapes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {4, 2}, {5, 4},
                                                  {6, 4}, {7, 4}, {8, 0}, {9, 1}, {200, 1}};
    for (const auto& [code, host] : shapes) EXPECT_EQ(HostPadShape(code), host) << int(code);

    // Twelve bytes of head, then 24 bytes per layer entry: 60 bytes for layers 0 and 1, with the
    // entry of layer 1 starting at byte 36.
    TRecordBody padstack(12 + 24 * 2, 0);
    SetBodyField<int32_t>(padstack, 12 + 24 + 0, 10);  // layer 1: A, C; shape; rotation
    SetBodyField<int32_t>(padstack, 12 + 24 + 8, 30);
    SetBodyField<uint8_t>(padstack, 12 + 24 + 20, 2);
    SetBodyField<int16_t>(padstack, 12 + 24 + 22, 5400);
    const TPadStackEntry e = PadStackEntry(&padstack, 1);
    // The width is the sum of A and C, 10 + 30. The other two extents were left at zero, so the
    // height is 0.
    EXPECT_EQ(e.Width(), 40);
    EXPECT_EQ(e.Height(), 0);
    EXPECT_EQ(e.Shape, 2);
    EXPECT_EQ(e.Rotation, 5400);
    // An entry beyond the record (a short padstack) is no pad.
    EXPECT_EQ(PadStackEntry(&padstack, 2).Sum(), 0);
    // Entry 2 would start at byte 60, exactly the end of the record, and entry 40 far beyond it.
    // Both sides of the bound, like a null record, give an entry that sums to zero.
    EXPECT_EQ(PadStackEntry(&padstack, 40).Sum(), 0);
    EXPECT_EQ(PadStackEntry(nullptr, 1).Sum(), 0);
}

TEST(LayoutModel, NamesHelpersAndColours) {
    EXPECT_EQ(LayerKindName(3), "Unknown");
    EXPECT_EQ(LayerKindName(1), "Etch");
    EXPECT_EQ(LayerKindName(32), "Spare");
    TOrcadPCB model;
    model.Names = {"a"};
    // With one name stored, 1 is just past the end and -1 below the start; both give an empty
    // string, so callers can look up an unbound index.
    EXPECT_EQ(model.NameAt(1), "");
    EXPECT_EQ(model.NameAt(-1), "");
    EXPECT_TRUE(IsVisibleColour(0x0FFFFFFF));
    // This is the first value with bit 28 set, right after the largest visible one tested above.
    // ColourBits removes that bit and keeps the rest: 0x1F00FF00 becomes 0x0F00FF00.
    EXPECT_FALSE(IsVisibleColour(0x10000000));
    EXPECT_EQ(ColourBits(0x1F00FF00u), 0x0F00FF00u);
    // A record kind without a name gives an empty string, unlike LayerKindName, which answers
    // "Unknown".
    EXPECT_EQ(RecordKindName(40), "");
    EXPECT_EQ(RuleKindName(30), "Max Overshoot on Rising Edge  Rule");
}

}  // namespace
