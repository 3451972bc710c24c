// The extract reader and the Allegro model without a host: fields, values
// and units, each view's keywords, the finishing pass over the layers, and
// damaged or foreign extracts.
#include <filesystem>

#include "AllegroReader.h"
#include "RampartTestHelper.h"
#include "WinMessageBox.h"
#include "RealData.h"

namespace {

using namespace rampartest;

// Splits at the line feeds and leaves them out. Text after the last line feed is dropped:
// "a\nb\nc" gives a and b.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start))
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// A view is a header line A, a job line J and its records S. Mils and a lower left corner at 0, 0
// mean that tests built on this view get coordinates without an offset.
const std::vector<std::string> kBoardView = {"A!BOARD_NAME!BOARD_UNITS!BOARD_EXTENTS_X1!BOARD_EXTENTS_Y1!",
                                             "J!job!", "S!demo!mils!0!0!"};
// The first record stands in for the line the reader passes over after the job line; without it
// TOP would be lost. What remains is TOP, a dielectric and BOTTOM, so this view gives two layers.
// Its six lines count in the line numbers that the tests expect.
const std::vector<std::string> kLayerView = {
    "A!LAYER_SUBCLASS!LAYER_CONDUCTOR!LAYER_USE!LAYER_ARTWORK!LAYER_THICKNESS!LAYER_DIELECTRIC_CONSTANT!", "J!job!",
    "S!!NO!!!!1.0!", "S!TOP!YES!!POSITIVE!1.2!!", "S!!NO!!!10!4.5!", "S!BOTTOM!YES!!POSITIVE!1.2!!"};
// Header and job line without a record. It keeps a view's place, so that the view after it is
// still taken for the right one.
const std::vector<std::string> kEmptyView = {"A!NOTHING!", "J!job!"};

// Gives each test its own folder and a Read that writes a text to disk and runs the reader over
// it. What a pass leaves behind is kept in the members, so a test calls Read first and then looks
// at the log, the design and the names.
class ExtractFiles : public ::testing::Test {
protected:
    ExtractFiles() {
        // mkdtemp writes the final name over the six X in place, so the pattern has to be a string
        // that can be changed, not a literal.
        std::string pattern = std::filesystem::temp_directory_path().string() + "/rampart-reader-XXXXXX";
        folder_ = std::string(::mkdtemp(pattern.data())) + "/";
    }
    ~ExtractFiles() override { std::filesystem::remove_all(folder_); }

    // Loads (or analyses) the text; the log lines of the pass in log_.
    bool Read(const std::string& text, bool load = true, int32_t total = 0) {
        const std::string path = folder_ + "extract.alg";
        WriteFile(path, text);
        log_ = ComPtr<TRecordingSection>(new TRecordingSection);
        // Every pass starts with an empty design, and pointers or references into the previous one
        // end here. The units and offsets of AllegroReadContext are not part of the design.
        design_ = std::make_unique<TAllegroDesign>();
        // An analysis gets no log, so log_ stays empty after it and a test has to judge it by the
        // result and the message boxes.
        TAllegroReader reader(status_.get(), total, load ? log_.get() : nullptr);
        const bool ok = load ? reader.Load(*design_, path) : reader.Analyze(*design_, path);
        // Taken while the reader still exists, since it is gone when Read returns.
        names_ = reader.AnalyzedNames();
        return ok;
    }
    // The eight views with the given ones in their places.
    static std::string Views(std::vector<std::vector<std::string>> replacing, const char* lineEnd = "\n") {
        // The board and layer views always come first. The given ones follow in the order
        // connectivity, net rules, pad stack, geometry, symbol definitions, symbol instances;
        // giving fewer makes an extract that ends early.
        std::vector<std::vector<std::string>> views = {kBoardView, kLayerView};
        for (auto& view : replacing) views.push_back(std::move(view));
        return Extract(views, lineEnd);
    }
    std::vector<std::string> LayerNames() const {
        std::vector<std::string> names;
        for (int32_t i = 0; i < design_->GetLayerCount(); ++i) names.push_back(design_->GetLayer(i).Name);
        return names;
    }

    std::string folder_;
    // Renewed by every Read, so it holds the lines of the last pass alone.
    ComPtr<TRecordingSection> log_;
    // One status for the whole test; unlike the log and the design it is not renewed by Read.
    ComPtr<TRecordingStatus> status_{new TRecordingStatus};
    std::unique_ptr<TAllegroDesign> design_;
    std::vector<AnsiString> names_;
};

TEST(AllegroFields, SplitAtEveryBangWithEmptyFieldsAsOneBlank) {
    // The record letter is no field, and text after the last bang is not one either: "S!a!b" gives
    // a alone. An empty field turns into one blank, while blanks inside a field are kept as they
    // are.
    const struct {
        const char* line;
        std::vector<std::string> fields;
    } cases[] = {{"S!a!!c!", {"a", " ", "c"}}, {"S!a!b", {"a"}}, {"S!", {}},       {"S", {}},
                 {"S!!", {" "}},              {"A! x !y!", {" x ", "y"}}};
    for (const auto& c : cases) {
        // The list starts filled to show that the split clears it, even for a line without fields.
        std::vector<AnsiString> fields{"stale"};
        SplitAllegroFields(c.line, fields);
        EXPECT_EQ(fields, c.fields) << c.line;
    }
}

TEST(AllegroValues, LengthsWithAndWithoutUnitWords) {
    // The default unit is shared state, so it is reset first: bare numbers such as 1.5 are then
    // read as mils.
    ResetAllegroReadContext();
    // One mil is 10000 units, so 10 mils, 0.254 mm and 0.0254 cm all give 100000, and one inch,
    // 1000 mils, gives 10000000. A number with an unknown unit word gives 0 rather than being read
    // in the default unit.
    const struct {
        const char* text;
        int32_t coord;
    } cases[] = {{"10MIL", 100000},    {"10mil", 100000},     {"10 mils", 100000},   {"0.254MM", 100000},
                 {"1INCH", 10000000},  {"25.4MICRON", 10000}, {"0.0254CM", 100000},  {"1.5", 15000},
                 {"abc", 0},           {"", 0},               {"-2.5", -25000},      {"10FURLONG", 0},
                 // whole unit words, longest first: millimetres are not mils
                 {"2MILLIMETERS", 787402}, {"2 millimeter", 787402}};
    for (const auto& c : cases) EXPECT_EQ(AllegroValueToCoord(c.text), c.coord) << c.text;
    AllegroReadContext().DefaultUnit = cAllegroMM;
    // 12 mm are 472.4409 mils, hence 4724409.
    EXPECT_EQ(AllegroValueToCoord("12"), 4724409);
    EXPECT_EQ(AllegroValueToCoord("8MIL"), 80000);  // a unit word wins over the board's units
    // Puts the default unit back, so that millimetres do not leak into later tests.
    ResetAllegroReadContext();
    EXPECT_DOUBLE_EQ(AllegroFloat(" 1.25 "), 1.25);
    // The decimal sign is the point; a text with a comma is refused as a whole and does not give
    // 1.
    EXPECT_DOUBLE_EQ(AllegroFloat("1,25"), 0);
    EXPECT_EQ(AllegroScaleToCoord(9, 1), 0);
    // A length too large for a coordinate stops at the highest value instead of wrapping around.
    EXPECT_EQ(AllegroScaleToCoord(cAllegroInch, 1e12), INT32_MAX);
}

TEST_F(ExtractFiles, ReadsTheBoardUnitsExtentsAndLayerStack) {
    ASSERT_TRUE(Read(Extract({{"A!BOARD_UNITS!BOARD_EXTENTS_X1!BOARD_EXTENTS_Y1!BOARD_THICKNESS!", "J!",
                               "S!Inches!-0.1!0.05!0.062!"},
                              {"A!layer_subclass!LAYER_CONDUCTOR!LAYER_USE!LAYER_ARTWORK!LAYER_THICKNESS!"
                               "LAYER_DIELECTRIC_CONSTANT!LAYER_MATERIAL!",
                               "J!", "S!skipped!YES!!!!!!", "S!!NO!!!0.5!9.9!EARLY!", "S!!yes!!POSITIVE!0.0012!!!",
                               "S!!NO!!!0.01!4.5!FR-4!", "S!GND!YES!EMBEDDED_PLANE!Negative!0.0014!!!",
                               "S!!YES!!POSITIVE!0.0012!!!"},
                              {"A!net_name!", "J!", "S!N1!"}})));
    const TAllegroBoardView& board = design_->BoardView;
    EXPECT_EQ(board.Units, cAllegroInch);
    // -0.1 inch is -100 mils. The offset is the opposite value, which moves the left edge to 0;
    // the Y extent of 0.05 is positive and asks for no offset.
    EXPECT_EQ(board.ExtentX1, -1000000);
    EXPECT_EQ(AllegroReadContext().OffsetX, 1000000);
    EXPECT_EQ(AllegroReadContext().OffsetY, 0);
    EXPECT_DOUBLE_EQ(board.Thickness, 620000);
    // The line after the job line is passed over; a dielectric before the
    // first conductor is dropped; unnamed conductors are numbered.
    ASSERT_GE(design_->GetLayerCount(), 3);
    // The conductor takes the dielectric that follows it: 0.01 inch becomes 100000 and 4.5 its
    // constant. Being first does not make it the top layer; without the name TOP it is an inner
    // signal, so its host layer is MidLayer1.
    const TAllegroLayer& first = design_->GetLayer(0);
    EXPECT_EQ(first.Name, "NoNameLayer1");
    EXPECT_EQ(first.Thickness, 12000);
    EXPECT_EQ(first.DielectricConstant, "4.5");
    EXPECT_EQ(first.Material, "FR-4");
    EXPECT_EQ(first.DielectricThickness, 100000);
    EXPECT_EQ(first.HostLayer, MidLayer1);
    EXPECT_EQ(design_->GetLayer(1).Name, "GND");
    EXPECT_EQ(design_->GetLayer(1).LayerType, cLayerPlane);
    EXPECT_EQ(design_->GetLayer(1).HostLayer, InternalPlane1);
    // The numbering counts the unnamed conductors alone: GND lies between them, yet this one is
    // number 2.
    EXPECT_EQ(design_->GetLayer(2).Name, "NoNameLayer2");
    // Lower-case keywords are found: the connectivity view read its net.
    ASSERT_EQ(design_->ConnectivityView.GetNetCount(), 1);
    EXPECT_FALSE(Contains(log_->Text(), "E: ")) << log_->Text();
}

TEST_F(ExtractFiles, ReadsNetsNodesAndEveryRuleKeywordTheHeaderHolds) {
    // The lines of this extract end in CR LF, and no CR may show up in the values read.
    ASSERT_TRUE(Read(Views({{"A!NET_NAME!REFDES!PIN_NUMBER!PIN_NAME!", "J!", "S!GND!U1! 1 !G!", "S!gnd!U2!7!G!",
                             "S!SIG!U1!2!A!"},
                            {"A!NET_NAME!NET_MANHATTAN_LENGTH!NET_MANHATTEN_LENGTH!NET_SPACING_TYPE!", "J!",
                             "S!GND!1!2! 8MIL !", "S!NOPE!1!2!3!", "S!SIG!!!!"}}),
                     "\r\n"));
    const TAllegroConnectivityView& nets = design_->ConnectivityView;
    ASSERT_EQ(nets.GetNetCount(), 2);
    const TAllegroNet& gnd = nets.GetNet(0);
    ASSERT_EQ(gnd.GetNodeCount(), 2);  // gnd and GND are one net
    EXPECT_EQ(gnd.GetNode(0).PinNumber, " 1 ");  // the pin number as written
    EXPECT_EQ(gnd.GetNode(1).RefDes, "U2");
    // The two spellings, MANHATTAN and MANHATTEN, are separate keywords, and a header that holds
    // both gives two rules.
    ASSERT_EQ(gnd.Rules.size(), 3u);
    EXPECT_EQ(gnd.GetRuleValue("NET_MANHATTAN_LENGTH"), "1");
    EXPECT_EQ(gnd.GetRuleValue("NET_MANHATTEN_LENGTH"), "2");
    // A rule value loses the blanks around it, unlike the pin number above.
    EXPECT_EQ(gnd.GetRuleValue("NET_SPACING_TYPE"), "8MIL");
    EXPECT_EQ(nets.GetNet(1).Rules.size(), 3u);  // empty values are rules too
    // rfind from position 0 asks whether the log starts with this text. The unknown net is logged
    // as an error, yet the pass succeeds and goes on; the warning after it comes from the views
    // that this extract does not have.
    EXPECT_EQ(log_->Text().rfind("E: Unknown net found in net rules view, skipping rule for net NOPE.\nW: ", 0), 0u)
        << log_->Text();
}

TEST_F(ExtractFiles, ReportsProgressPerLineAndTheLineTextEveryHundred) {
    // Header and job line count too, so the records fill the view up to 241 lines. With the 3
    // lines of the board view and the 6 of the layer view the extract has exactly 250.
    std::vector<std::string> records = {"A!NET_NAME!", "J!"};
    while (records.size() < 250 - kBoardView.size() - kLayerView.size()) records.push_back("S!N" + std::to_string(records.size()) + "!");
    ASSERT_TRUE(Read(Views({records}), true, 250));
    EXPECT_EQ(status_->Steps, 250);
    EXPECT_EQ(status_->Text2, (std::vector<std::string>{"Reading line 100 out of 250", "Reading line 200 out of 250"}));
    EXPECT_EQ(status_->Text1.front(), "Loading Board Section...");
    // The section texts run through to the last view even though the extract ended after the
    // connectivity view.
    EXPECT_EQ(status_->Text1.back(), "Loading Symbol Instances Section...");
}

TEST_F(ExtractFiles, AnExtractEndingAfterTheLayerViewReadsTheRestAsAbsent) {
    ASSERT_TRUE(Read(Views({})));
    EXPECT_EQ(design_->ConnectivityView.GetNetCount(), 0);
    EXPECT_EQ(design_->PadStackView.PadStacks.Count(), 0);
    EXPECT_TRUE(Contains(log_->Text(), "W: The extract ends before the connectivity view; it is read as empty.\n"))
        << log_->Text();
    // The load pass still adds the standard subclasses as layers.
    EXPECT_EQ(design_->GetLayerCount(), 2 + 47);
}

TEST_F(ExtractFiles, ReadsSymbolsByRefdesAndInstancesOfPackagesOnly) {
    // The figure columns are appended to the header's own columns, so the records below must
    // follow the order SYM_NAME, REFDES, CLASS and then these.
    const std::string figure = "!GRAPHIC_DATA_NAME!RECORD_TAG!SUBCLASS!NET_NAME!GRAPHIC_DATA_1!GRAPHIC_DATA_2!"
                               "GRAPHIC_DATA_3!GRAPHIC_DATA_4!GRAPHIC_DATA_5!GRAPHIC_DATA_10!PAD_FLASH!";
    ASSERT_TRUE(Read(Views({kEmptyView, kEmptyView, kEmptyView, kEmptyView,
                            {"A!SYM_NAME!REFDES!CLASS" + figure, "J!",
                             "S!SOIC!U1*!DEVICE TYPE!LINE!1 0!SILKSCREEN_TOP!!0!0!10!0!0!Other!!",
                             "S!SOIC!U1!PACKAGE GEOMETRY!LINE!2!ASSEMBLY_TOP!!0!0!10!0!5!Other!!",
                             "S!SOIC!u1!PACKAGE GEOMETRY!LINE!2!ASSEMBLY_TOP!!0!0!0!10!5!Other!!",
                             "S!SOIC!!PACKAGE GEOMETRY!LINE!3!!!0!0!0!10!5!Other!!"},
                            {"A!SYM_TYPE!SYM_NAME!REFDES!SYM_X!SYM_Y!SYM_CENTER_X!SYM_CENTER_Y!SYM_MIRROR!SYM_ROTATE!",
                             "J!", "S!MECHANICAL!HOLE!H1!0!0!0!0!NO!0!", "S!PACKAGE!SOIC! U1!1!2!3!4!YES!90!"}})))
        << log_->Text();
    const TAllegroSymbolsView& symbols = design_->SymbolsView;
    ASSERT_EQ(symbols.GetDefinitionCount(), 1);
    const TAllegroSymbolDef& u1 = symbols.GetDefinition(0);
    EXPECT_EQ(u1.SymbolName, "SOIC");
    EXPECT_EQ(u1.DeviceType, "SOIC");
    // The two ASSEMBLY_TOP lines share record tag 2 and therefore form one figure with two lines.
    ASSERT_EQ(u1.Figures.Count(), 1);
    EXPECT_EQ(u1.Figures.Get(0).List(cAllegroOther).size(), 2u);  // u1 and U1 share one definition
    // Free are the line of U1* and the one without a designator; neither belongs to a definition.
    EXPECT_EQ(symbols.FreeFigures.Count(), 2);
    // H1 is of type MECHANICAL, so no instance is made for it.
    ASSERT_EQ(symbols.GetInstanceCount(), 1);
    const TAllegroSymbolInst& instance = symbols.GetInstance(0);
    EXPECT_EQ(instance.RefDes, " U1");
    EXPECT_EQ(instance.X, 30000);  // the centre replaces the origin
    EXPECT_EQ(instance.Y, 40000);
    EXPECT_TRUE(instance.Mirror);
    EXPECT_DOUBLE_EQ(instance.Rotation, 90);
    // The subclasses the definitions use are layers.
    const std::vector<std::string> layers = LayerNames();
    for (const char* name : {"SILKSCREEN_TOP", "ASSEMBLY_TOP"})
        EXPECT_NE(std::find(layers.begin(), layers.end(), name), layers.end()) << name;
}

TEST_F(ExtractFiles, EachMissingKeywordEndsThePassWithItsMessage) {
    // The number of empty views before the damaged one picks the view under test: two lead to the
    // pad stack, three to the geometry, four to the symbol definitions and five to the symbol
    // instances. An analysis stops for want of a layer or subclass column, a load for want of the
    // columns it builds objects from.
    const struct {
        std::vector<std::vector<std::string>> views;
        bool load;
        const char* message;
        // Whether the message also appears in a message box. Among these cases that holds for the
        // pad stack view alone.
        bool box;
    } cases[] = {
        {{kEmptyView, kEmptyView, {"A!PAD_NAME!", "J!", "S!P1!"}},
         false, "Missing Layer keyword in Pad Stack view, stopping translation.", true},
        {{kEmptyView, kEmptyView, {"A!LAYER!", "J!", "S!TOP!"}},
         true, "Missing pad stack name keyword in Pad Stack view, stopping translation.", true},
        {{kEmptyView, kEmptyView, {"A!PAD_NAME!LAYER!", "J!", "S!P1!~drill!"}},
         true, "Missing PADSHAPE1 keyword in Pad Stack view, stopping translation.", true},
        {{kEmptyView, kEmptyView, kEmptyView, {"A!CLASS!", "J!", "S!ETCH!"}},
         false, "Missing SUBCLASS keyword in Geometry view, stopping translation.", false},
        {{kEmptyView, kEmptyView, kEmptyView, {"A!SUBCLASS!", "J!", "S!TOP!"}},
         true, "Missing CLASS keyword in view, stopping translation.", false},
        {{kEmptyView, kEmptyView, kEmptyView, {"A!CLASS!", "J!", "S!ETCH!"}},
         true, "Missing GRAPHIC_DATA_NAME keyword in Route Geometry view, stopping translation.", false},
        {{kEmptyView, kEmptyView, kEmptyView, kEmptyView, {"A!CLASS!", "J!", "S!ETCH!"}},
         false, "Missing SUBCLASS keyword in Symbol Definitions view, stopping translation.", false},
        {{kEmptyView, kEmptyView, kEmptyView, kEmptyView, {"A!CLASS!", "J!", "S!ETCH!"}},
         true, "Missing SYM_NAME keyword in Symbol Definitions view, stopping translation.", false},
        {{kEmptyView, kEmptyView, kEmptyView, kEmptyView, kEmptyView, {"A!REFDES!", "J!", "S!U1!"}},
         true, "Missing SYM_TYPE keyword in Symbol Instances view, stopping translation.", false},
        {{kEmptyView, kEmptyView, kEmptyView, kEmptyView, kEmptyView, {"A!SYM_TYPE!", "J!", "S!PACKAGE!"}},
         true, "Missing REFDES keyword in Symbol Instances view, stopping translation.", false},
        {{kEmptyView, kEmptyView, kEmptyView, kEmptyView, kEmptyView, {"A!SYM_TYPE!REFDES!SYM_NAME!", "J!", "S!PACKAGE!U1!!"}},
         true, "Missing symbol name value in Symbol Instances view, stopping translation.", false},
    };
    for (const auto& c : cases) {
        // Shown boxes are collected outside the fixture; without this the boxes of the case before
        // would be counted again.
        ClearShownMessageBoxes();
        EXPECT_FALSE(Read(Views(c.views), c.load)) << c.message << "\n" << log_->Text();
        // The analysis runs without a log, so its message can be looked for only after a load.
        if (c.load) {
            EXPECT_TRUE(Contains(log_->Text(), std::string("E: ") + c.message)) << log_->Text();
        }
        const auto boxes = ShownMessageBoxes();
        // Must stop the test on a wrong count, since the first box is read right after it.
        ASSERT_EQ(boxes.size(), c.box ? 1u : 0u) << c.message;
        if (c.box) {
            EXPECT_EQ(boxes[0].request.text, c.message);
        }
    }
}

TEST_F(ExtractFiles, EveryCutOfAWholeExtractReadsWithoutFault) {
    const std::string whole = ReadFile(Fixture("board.alg"));
    // Collects the position after every line feed, with 0 in front for the empty extract. Thus
    // ends[n] is the length of the first n lines, and n below is the number of lines kept.
    std::vector<size_t> ends = {0};
    for (size_t i = whole.find('\n'); i != std::string::npos; i = whole.find('\n', i + 1)) ends.push_back(i + 1);
    for (size_t n = 0; n < ends.size(); ++n) {
        // With 0 to 2 lines the board record is missing. With 3 the board view is whole but the
        // layer header is not there yet. From 4 lines on the pass succeeds, even where a view
        // stops in the middle.
        const bool ok = Read(whole.substr(0, ends[n]));
        // Without its board record or layer header an extract is refused,
        // and says why; after that every cut reads what it holds.
        if (n < 4) {
            EXPECT_FALSE(ok) << n;
            EXPECT_TRUE(Contains(log_->Text(), n < 3 ? "W: Board view section is empty, assuming units to be mils."
                                                     : "E: Layer view section is empty, stopping translation at line"))
                << n << log_->Text();
        } else {
            EXPECT_TRUE(ok) << n << log_->Text();
        }
    }
    // The whole file: its three conductors, nets and pad stack.
    ASSERT_TRUE(Read(whole));
    EXPECT_EQ(design_->ConnectivityView.GetNetCount(), 3);
    EXPECT_EQ(design_->PadStackView.PadStacks.Count(), 1);
    EXPECT_EQ(design_->PadStackView.FindPadStack("pad60")->DrillSize, 300000);
}

TEST_F(ExtractFiles, AnExtractWithALineLostOrGarbledFailsOnlyWithAReason) {
    const std::vector<std::string> lines = Lines(ReadFile(Fixture("board.alg")));
    for (size_t i = 0; i < lines.size(); ++i)
        for (const char* replacement : {"", "S!garbage", "A!", "S!!!!!!!!!!!!!!!!!!!!!!!!!!!!"}) {
            // One line at a time is replaced and the others stay as they are. The empty
            // replacement leaves a blank line, so the lines after it keep their numbers.
            std::string text;
            // The brackets matter: without them the line feed would belong to the unchanged lines
            // alone, and a replacement would run into the line after it.
            for (size_t j = 0; j < lines.size(); ++j) text += (j == i ? std::string(replacement) : lines[j]) + "\n";
            ClearShownMessageBoxes();
            // Whatever the reader makes of it, a refusal always says why.
            if (!Read(text)) {
                const std::string log = log_->Text();
                // A missing board record is logged as a warning although the pass fails, so
                // looking for an error line alone would not be enough.
                EXPECT_TRUE(Contains(log, "E: ") || Contains(log, "W: Board view section is empty"))
                    << i << " " << replacement << "\n" << log;
            }
        }
}

TEST_F(ExtractFiles, AnExtractOfAnotherViewSetIsReadViewByViewFromItsHeaders) {
    const std::string realData = std::string(QUORIN_REALDATA_DIR) + "/allegro_extract/cds2f_padstack_test.txt";
    QUORIN_NEED_REALDATA(realData);
    ClearShownMessageBoxes();
    ASSERT_TRUE(Read(ReadFile(realData))) << log_->Text();
    EXPECT_TRUE(ShownMessageBoxes().empty());
    // No board view: the job line gives millimetres and the extents, whose
    // lower left (-100, -100) moves to the origin.
    EXPECT_EQ(design_->BoardView.Units, cAllegroMM);
    // 100 mm are 3937.0079 mils, hence 39370079.
    EXPECT_EQ(AllegroReadContext().OffsetX, 39370079);
    // The etch subclasses are the conductor layers.
    EXPECT_EQ(LayerNames()[0], "TOP");
    EXPECT_EQ(LayerNames()[1], "BOTTOM");
    EXPECT_EQ(design_->ConnectivityView.GetNetCount(), 3);
    ASSERT_EQ(design_->SymbolsView.GetInstanceCount(), 1);
    EXPECT_EQ(design_->SymbolsView.GetInstance(0).SymbolName, "PKG_PADSTACK_TEST");
    const TAllegroSymbolDef* u1 = design_->SymbolsView.FindDefinition("U1");
    ASSERT_NE(u1, nullptr);
    ASSERT_EQ(u1->Pins.Count(), 3);
    EXPECT_EQ(u1->Pins.Get(1).PinNumber, "2");
    EXPECT_EQ(u1->Pins.Get(1).PadStackName, "SAME_PAD");
    // The difference of two positions is checked because the offset drops out of it.
    EXPECT_EQ(u1->Pins.Get(1).X - u1->Pins.Get(0).X, 1968504);  // 5 mm
    const TAllegroPadStack* diff = design_->PadStackView.FindPadStack("DIFF_PAD");
    ASSERT_NE(diff, nullptr);
    EXPECT_EQ(diff->DrillSize, 393701);  // 1 mm
    ASSERT_EQ(diff->Layers.size(), 3u);  // TOP, internal_pad_def, BOTTOM; the masks are no pads
    EXPECT_EQ(diff->Layers[2].Layer, "BOTTOM");
    EXPECT_EQ(diff->Layers[2].Shape, "RECTANGLE");
    // 1.5 mm wide and 3 mm high, in units of a ten-thousandth of a mil.
    EXPECT_EQ(diff->Layers[2].Width, 590551);
    EXPECT_EQ(diff->Layers[2].Height, 1181102);
    // A pad stack without a hole is still found and has drill size 0.
    EXPECT_EQ(design_->PadStackView.FindPadStack("SMD_DIFF")->DrillSize, 0);
    EXPECT_FALSE(Contains(log_->Text(), "E: ")) << log_->Text();
    // The analysis comes last because Read replaces the design that u1 and diff point into.
    ASSERT_TRUE(Read(ReadFile(realData), false));
    EXPECT_TRUE(std::find(names_.begin(), names_.end(), AnsiString("TOP")) != names_.end());
}

TEST_F(ExtractFiles, ViewsOfAnotherSetAreRecognisedInAnyOrderAndUnknownOnesSkipped) {
    // Connectivity first (so not the eight views), then an unknown view with
    // records, the pad stack and the pins.
    ASSERT_TRUE(Read(Extract({{"A!NET_NAME!REFDES!PIN_NUMBER!PIN_NAME!", "J!f!d!0!0!10!10!0.01!mils!", "S!N1!R1!1!A!"},
                              {"A!WHATEVER!", "J!f!", "S!x!", "S!y!"},
                              {"A!PAD_NAME!REC_NUMBER!LAYER!PADSHAPE1!PADWIDTH!PADHGHT!", "J!f!",
                               "S!P!1!TOP!CIRCLE!20!20!", "S!P!2!~DRILL!10!10!10!"},
                              {"A!SYM_NAME!PIN_NUMBER!PIN_X!PIN_Y!PAD_STACK_NAME!REFDES!", "J!f!",
                               "S!RES!1!5!6!P!R1!"}})))
        << log_->Text();
    // The count takes in the S records alone, not the header and the job line.
    EXPECT_TRUE(Contains(log_->Text(), "W: The unknown view (header A!WHATEVER!) is not imported; its 2 records are "
                                       "skipped."))
        << log_->Text();
    EXPECT_EQ(design_->ConnectivityView.GetNetCount(), 1);
    ASSERT_NE(design_->SymbolsView.FindDefinition("R1"), nullptr);
    const TAllegroPin& pin = design_->SymbolsView.FindDefinition("R1")->Pins.Get(0);
    // The job line gives mils and a lower left corner at 0, 0, so 5 becomes 50000 with nothing
    // added.
    EXPECT_EQ(pin.X, 50000);
    EXPECT_EQ(pin.Y, 60000);
    // The ~DRILL record supplies the hole size, 10 mils, instead of a pad.
    EXPECT_EQ(design_->PadStackView.FindPadStack("P")->DrillSize, 100000);
    // An extract of no view the reader knows fails.
    ClearShownMessageBoxes();
    // The lines are well formed; it is the header, which fits no known view, that makes the pass
    // fail.
    EXPECT_FALSE(Read("A!x!\nJ!y!\nS!z!\n"));
}

TEST_F(ExtractFiles, AMissingExtractFailsThePass) {
    log_ = ComPtr<TRecordingSection>(new TRecordingSection);
    TAllegroDesign design;
    // Builds its own reader because Read would first write the file. The status is null here, so a
    // pass has to work without one.
    TAllegroReader reader(nullptr, 0, log_.get());
    EXPECT_FALSE(reader.Load(design, folder_ + "absent.alg"));
    EXPECT_EQ(log_->Text(), "E: Unable to open the extract file " + folder_ + "absent.alg.\n");
}

TEST_F(ExtractFiles, TheAnalysisCollectsTheSubclassNamesItMeets) {
    ASSERT_TRUE(Read(Views({kEmptyView, kEmptyView, {"A!PAD_NAME!LAYER!", "J!", "S!P!TOP!", "S!P!~TSM!", "S!Q!top!"},
                            {"A!SUBCLASS!", "J!", "S!OUTLINE!", "S!ALL!", "S!~TFM!"}}),
                     false));
    // The names come in the order they are met, and top is not taken again after TOP. BOTTOM is
    // missing because it occurs in the layer view alone, which adds no names to this list.
    EXPECT_EQ(names_, (std::vector<AnsiString>{"TOP", "~TSM", "OUTLINE", "ALL", "~TFM"}));
    // Only the names met are added after the stack-up; ALL and ~TFM never.
    EXPECT_EQ(LayerNames(), (std::vector<std::string>{"TOP", "BOTTOM", "~TSM", "OUTLINE"}));
    EXPECT_EQ(design_->GetLayer(2).HostLayer, TopSolder);
    // OUTLINE is the first added layer that needs a mechanical one, so it gets Mechanical1.
    EXPECT_EQ(design_->GetLayer(3).HostLayer, Mechanical1);
}

TEST_F(ExtractFiles, ARecordThatCannotBeReadIsSkippedWithItsLineAndTheViewGoesOn) {
    const std::string header = "A!CLASS!GRAPHIC_DATA_NAME!RECORD_TAG!SUBCLASS!NET_NAME!GRAPHIC_DATA_1!GRAPHIC_DATA_2!"
                               "GRAPHIC_DATA_3!GRAPHIC_DATA_4!GRAPHIC_DATA_5!GRAPHIC_DATA_6!GRAPHIC_DATA_7!"
                               "GRAPHIC_DATA_10!";
    // One case for each way a record can fail: a text block with seven values where eight are
    // needed, an unknown figure, an unknown object type, and a line that ends before its third
    // graphic value.
    const struct {
        const char* record;
        const char* reason;
    } cases[] = {
        {"S!ETCH!TEXT!1!TOP!!0!0!0!NO!LEFT!1 2 3 4 5 6 7!hello!Other!",
         "The text block '1 2 3 4 5 6 7' does not hold eight values."},
        {"S!ETCH!SPLINE!1!TOP!!0!0!0!0!0!!!Other!", "Unknown figure 'SPLINE' in the geometry view."},
        {"S!ETCH!LINE!1!TOP!N!0!0!10!0!5!!!Sideways!", "Unknown object type 'Sideways'."},
        {"S!ETCH!LINE!1!TOP!N!0!0!", "The record has no GRAPHIC_DATA_3 field."},
    };
    for (const auto& c : cases) {
        // The damaged record is line 18; the line after it is still read.
        ASSERT_TRUE(Read(Views({kEmptyView, kEmptyView, kEmptyView,
                                {header, "J!", c.record, "S!ETCH!LINE!2!TOP!N!0!0!10!0!5!!!Connect!"}})))
            << c.reason << "\n" << log_->Text();
        EXPECT_TRUE(Contains(log_->Text(), std::string("W: The record at line 18 is skipped: ") + c.reason + "\n"))
            << log_->Text();
        ASSERT_EQ(design_->GeometryView.GetFigureCount(), 1) << c.reason;
        // Tag 2 proves that the figure left is the good record and not a half-read version of the
        // damaged one.
        EXPECT_EQ(design_->GeometryView.GetFigures(0).RecordTag, 2) << c.reason;
    }
}

TEST_F(ExtractFiles, AnExtractOfOtherCommandsReadsEveryViewWhateverColumnsItLacks) {
    ClearShownMessageBoxes();
    ASSERT_TRUE(Read(ReadFile(Fixture("other_views.alg")))) << log_->Text();
    EXPECT_TRUE(ShownMessageBoxes().empty());
    EXPECT_FALSE(Contains(log_->Text(), "E: ")) << log_->Text();
    // Millimetres and the lower left corner from the job line.
    EXPECT_EQ(design_->BoardView.Units, cAllegroMM);
    // 20 mm are 787.4016 mils. The positions below are the value in the file plus this offset,
    // while sizes such as the pad width stay without it.
    const int32_t offset = 7874016;  // 20 mm
    // Components: C1 on the bottom; their pins from the pin view, their
    // graphics from the symbol view that has no CLASS column.
    ASSERT_EQ(design_->SymbolsView.GetInstanceCount(), 2);
    EXPECT_TRUE(design_->SymbolsView.GetInstance(0).Mirror);
    EXPECT_FALSE(design_->SymbolsView.GetInstance(1).Mirror);
    const TAllegroSymbolDef* c1 = design_->SymbolsView.FindDefinition("C1");
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(c1->Pins.Count(), 2);
    EXPECT_EQ(c1->Figures.Count(), 1);
    // The pin of no symbol is a free pin; the pin-number text a free text.
    ASSERT_EQ(design_->SymbolsView.FreePins.Count(), 1);
    EXPECT_EQ(design_->SymbolsView.FreePins.Get(0).PadStackName, "HOLE30");
    // 10 mm from the file's origin, moved by the offset.
    EXPECT_EQ(design_->SymbolsView.FreePins.Get(0).X, 3937008 + offset);
    EXPECT_EQ(design_->SymbolsView.FreeFigures.Count(), 1);
    // A pin listed with an empty net name is on no net.
    ASSERT_EQ(design_->ConnectivityView.GetNetCount(), 2);
    EXPECT_EQ(design_->ConnectivityView.GetNet(0).Name, "VIN");
    EXPECT_EQ(design_->ConnectivityView.GetNet(0).GetNodeCount(), 2);
    // A net may be called 0; that is a name like others and is not taken for an empty one.
    EXPECT_EQ(design_->ConnectivityView.GetNet(1).Name, "0");
    // The via view: one via with its pad stack's pads on both conductors.
    ASSERT_EQ(design_->GeometryView.GetViaCount(), 1);
    const TAllegroVia& via = design_->GeometryView.GetVia(0);
    EXPECT_EQ(via.NetName, "VIN");
    // The via stands at X 0 in the file, so the offset is what remains.
    EXPECT_EQ(via.X, offset);
    EXPECT_EQ(via.Y, 1968504 + offset);
    ASSERT_EQ(via.Layers.Count(), 2);
    EXPECT_EQ(via.Layers.Get(1).Subclass, "BOTTOM");
    EXPECT_EQ(via.Layers.Get(1).SizeX, 236220);
    EXPECT_EQ(via.Layers.Get(1).PadStackName, "VIA");
    // The geometry without an object-type column: etch with a width is
    // routing, a copper outline of no width a shape whose second outline
    // is its void, the board outline drawn, a keep-in a polygon.
    const TAllegroGeometryView& geometry = design_->GeometryView;
    ASSERT_EQ(geometry.GetFigureCount(), 7);
    EXPECT_EQ(geometry.GetFigures(0).List(cAllegroConnect).size(), 2u);
    const TAllegroContainer& shape = geometry.GetFigures(1);
    EXPECT_EQ(shape.List(cAllegroShape).size(), 4u);
    // The void list must not be empty, since its first line is read next.
    ASSERT_EQ(shape.List(cAllegroVoid).size(), 4u);
    EXPECT_EQ(shape.List(cAllegroVoid).front()->RecordTag2, 1);
    EXPECT_EQ(geometry.GetFigures(2).List(cAllegroOther).size(), 1u);
    EXPECT_EQ(geometry.GetFigures(6).List(cAllegroPolygon).size(), 3u);
    // The pad figures are named as not imported, with their count.
    EXPECT_TRUE(Contains(log_->Text(), "W: The pad figure view (header A!SUBCLASS!PAD_SHAPE_NAME!"))
        << log_->Text();
    EXPECT_TRUE(Contains(log_->Text(), "is not imported; its 2 records are skipped (the pads are made from the pad "
                                       "stacks).\n"))
        << log_->Text();
    // The analysis meets the subclasses of every view.
    ASSERT_TRUE(Read(ReadFile(Fixture("other_views.alg")), false));
    for (const char* name : {"TOP", "BOTTOM", "OUTLINE", "SILKSCREEN_TOP"})
        EXPECT_NE(std::find(names_.begin(), names_.end(), AnsiString(name)), names_.end()) << name;
}

TEST_F(ExtractFiles, OnlyAnExtractOfNoViewTheReaderKnowsFails) {
    // A view it cannot read is left out; the others are read.
    ASSERT_TRUE(Read(Extract({{"A!NET_NAME!REFDES!PIN_NUMBER!PIN_NAME!", "J!f!d!0!0!10!10!0.01!mils!", "S!N1!R1!1!A!"},
                              {"A!SYM_TYPE!SYM_NAME!REFDES!SYM_X!SYM_Y!", "J!f!", "S!PACKAGE!!R1!0!0!",
                               "S!PACKAGE!RES!R2!0!0!", "S!PACKAGE!RES!!0!0!"}})))
        << log_->Text();
    EXPECT_EQ(design_->SymbolsView.GetInstanceCount(), 1);
    EXPECT_TRUE(Contains(log_->Text(), "W: The record at line 6 is skipped: The component R1 has no symbol name.\n"))
        << log_->Text();
    EXPECT_TRUE(Contains(log_->Text(), "W: The record at line 8 is skipped: The component of symbol RES has no "
                                       "designator.\n"))
        << log_->Text();
    // Views of no kind it knows, and nothing else: the file fails, saying so.
    ASSERT_FALSE(Read(Extract({{"A!SYM_NAME!WHATEVER!", "J!f!", "S!x!y!"}, {"A!SYM_NAME!OTHER!", "J!f!", "S!x!"}})));
    EXPECT_TRUE(Contains(log_->Text(), "E: No view of the extract " + folder_ + "extract.alg is one this importer "
                                       "reads.\n"))
        << log_->Text();
}

TEST_F(ExtractFiles, TheRealExtractOfOtherCommandsReadsWhole) {
    const std::string realData =
        std::string(QUORIN_REALDATA_DIR) + "/allegro_extract/Open_Breath/motor_encoder_brd.alg";
    QUORIN_NEED_REALDATA(realData);
    ASSERT_TRUE(Read(ReadFile(realData))) << log_->Text();
    EXPECT_FALSE(Contains(log_->Text(), "E: ")) << log_->Text();
    EXPECT_FALSE(Contains(log_->Text(), "is skipped:")) << log_->Text();
    // Counted from the file's own records: 12 placed packages (10 mirrored),
    // 24 net names of which one is empty, 70 pins of placed symbols and 12
    // of none (the mounting holes), 13 vias.
    const TAllegroSymbolsView& symbols = design_->SymbolsView;
    ASSERT_EQ(symbols.GetInstanceCount(), 12);
    int mirrored = 0, pins = 0;
    for (int32_t i = 0; i < symbols.GetInstanceCount(); ++i) {
        // Mirror is a bool and adds 1 for a mirrored instance.
        mirrored += symbols.GetInstance(i).Mirror;
        // Pins hang on the definition, which is looked up by the designator of the instance. A
        // missing definition stops the test before it is used.
        const TAllegroSymbolDef* definition = symbols.FindDefinition(symbols.GetInstance(i).RefDes);
        ASSERT_NE(definition, nullptr) << symbols.GetInstance(i).RefDes;
        pins += definition->Pins.Count();
    }
    EXPECT_EQ(mirrored, 10);
    EXPECT_EQ(pins, 70);
    EXPECT_EQ(symbols.FreePins.Count(), 12);
    // The net with the empty name is left out, which makes 23 of the 24.
    EXPECT_EQ(design_->ConnectivityView.GetNetCount(), 23);
    EXPECT_EQ(design_->GeometryView.GetViaCount(), 13);
    // Its class view names BOTTOM first: the stack-up is still top down.
    ASSERT_GE(design_->GetLayerCount(), 2);
    EXPECT_EQ(design_->GetLayer(0).Name, "TOP");
    EXPECT_EQ(design_->GetLayer(1).Name, "BOTTOM");
    // Routing: the 220 etch lines with a width; the five copper shapes.
    size_t routing = 0, shapes = 0, outline = 0;
    for (int32_t i = 0; i < design_->GeometryView.GetFigureCount(); ++i) {
        const TAllegroContainer& c = design_->GeometryView.GetFigures(i);
        // Counts lines and not figures, since one figure can hold several connected lines; the
        // shapes below are counted by figure.
        routing += c.List(cAllegroConnect).size();
        // HasShapes has to come first, because the first line of an empty list must not be read.
        // The class check leaves out shapes that are not copper.
        if (c.HasShapes() && SameText(c.List(cAllegroShape).front()->AllegroClass, "ETCH")) ++shapes;
        for (const auto& o : c.List(cAllegroOther)) outline += SameText(o->Subclass, "OUTLINE");
    }
    EXPECT_EQ(routing, 220u);
    EXPECT_EQ(shapes, 5u);
    EXPECT_EQ(outline, 112u);
}

}  // namespace
