// The object model's values read without a host: units, names, the keyword
// table and the file checks, the netlist lookups, geometry and text helpers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "LintelAsciiFile.h"
#include "LintelDesign.h"
#include "LintelFile.h"
#include "LintelGeometry.h"
#include "LintelKeywords.h"
#include "LintelLibrary.h"
#include "LintelWire.h"
#include "LintelNetlist.h"
#include "LintelSchUtil.h"
#include "SysUtils.h"
#include "YZANParser.h"

namespace {

using namespace lintel;
namespace fs = std::filesystem;

// The fixture root is a macro that the build has to define as a string.
std::string Fixture(const std::string& name) { return std::string(QUORIN_FIXTURES_DIR) + "/yzan/sch/" + name; }

// Binary mode keeps carriage returns, which the line counting tests and copied fixtures need. A
// file that cannot be opened gives an empty text, so a missing fixture shows up only in the
// expectations that follow.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test an empty scratch directory and a way to turn a text into a parser, by way of a
// real file since the parser is built from a path.
class Values : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side apart. Tests within one
        // process run in turn, so they can share the name.
        dir_ = fs::temp_directory_path() / ("lintel-values-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (dir_ / name).string();
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is handed to a reader. Writing the same name again replaces the
        // file.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A parser with the loader's keywords on a text of its own.
    std::unique_ptr<TYZANParser> Parse(const std::string& text) {
        // Each call writes the same text.txt, so a test finishes with one parser before it asks
        // for the next.
        auto parser = std::make_unique<TYZANParser>(Write("text.txt", text));
        // Must come before the first NextToken, since the registered words decide the token
        // numbers.
        RegisterKeywords(*parser);
        return parser;
    }
    fs::path dir_;
};

// One mil is 10000 units, so 100 mil, 2.54 mm and 0.1 in are all 1000000. A unit word, in either
// case, wins over the file units, and an unknown word such as "meters" makes the result 0. The
// value -0.00005 mil is half a unit below zero and rounds to 0.
TEST_F(Values, CoordinatesFollowTheirUnitWordOrTheFileUnits) {
    struct Case {
        const char* text;
        uint8_t units;
        int32_t expected;
    } const cases[] = {
        {"2.54 mm", cUnitsMil, 1000000}, {"0.1 in", cUnitsMil, 1000000}, {"100 mil", cUnitsMM, 1000000},
        {"100", cUnitsMil, 1000000},     {"2.54", cUnitsMM, 1000000},    {"0.1", cUnitsInch, 1000000},
        {"0.1 IN", cUnitsMil, 1000000},  {"5 meters", cUnitsMil, 0},     {"-0.00005", cUnitsMil, 0},
        // A parenthesis after the number is no unit word.
        {"100)", cUnitsMM, 39370079},
    };
    for (const Case& c : cases) {
        auto parser = Parse(c.text);
        TOrvelObject object(nullptr);
        object.Parser = parser.get();
        object.FileUnits = c.units;
        EXPECT_EQ(object.ReadCoord(false), c.expected) << c.text;
    }
    // As whole mils only with the convert flag, and the fraction rounded.
    auto parser = Parse("12.3456 12.3456 12.5");
    TOrvelObject object(nullptr);
    object.Parser = parser.get();
    // No file units are set here, and 12.3456 comes out as 123456, so a new object reads in mils.
    // Each call takes the next number from the same parser, which is why the order of the three
    // numbers in the text matters.
    EXPECT_EQ(object.ReadCoord(true), 123456);
    object.ConvertFlag = true;
    EXPECT_EQ(object.ReadCoord(true), 12);
    EXPECT_EQ(object.ReadCoord(true), 12);  // half to even
    TOrvelObject unparsed(nullptr);
    // Without a parser the read returns 0 instead of failing.
    EXPECT_EQ(unparsed.ReadCoord(false), 0);
}

TEST_F(Values, OverbarsAndDocumentNames) {
    // A tilde switches the overbar on or off, and each character under the bar gets a backslash
    // after it. A bar that is never closed runs to the end of the name, as in "A~BC", and the
    // tildes themselves are dropped.
    EXPECT_EQ(CleanOverbarName("~RESET~"), "R\\E\\S\\E\\T\\");
    EXPECT_EQ(CleanOverbarName("A~B~C"), "AB\\C");
    EXPECT_EQ(CleanOverbarName("~"), "");
    EXPECT_EQ(CleanOverbarName("A~BC"), "AB\\C\\");
    EXPECT_EQ(CleanOverbarName("PLAIN"), "PLAIN");
    // Each of the eight punctuation marks becomes one underscore, so the length stays the same.
    EXPECT_EQ(CleanDocumentName("a/b\\c.d,e:f;g+h-i"), "a_b_c_d_e_f_g_h_i");
}

// The table holds 567 registrations but 558 different words, because repeats are not counted
// again. Lookup ignores case, and different words may share a token: both orvel_ascii and
// WEMBOPRO_ASCII give 1.
TEST_F(Values, TheKeywordTableHasItsCountsAndNumbers) {
    auto parser = Parse("orvel_ascii Yzan_Ascii WEMBOPRO_ASCII layerStackupData isVisibleGrid schematicDesign sheet");
    EXPECT_EQ(cLintelRegistrationCount, 567);
    EXPECT_EQ(parser->KeywordCount(), 558);
    EXPECT_EQ(parser->NextToken(), 1);
    EXPECT_EQ(parser->NextToken(), 558);
    EXPECT_EQ(parser->NextToken(), 1);
    EXPECT_EQ(parser->NextToken(), cTokenUnknown);  // a PCB word this table lacks
    EXPECT_EQ(parser->NextToken(), 225);            // its first registration wins
    EXPECT_EQ(parser->NextToken(), tkSchematicDesign);
    EXPECT_EQ(parser->NextToken(), tkSheet);
    // Every token 1..558 but 226 is the token of some word's first registration.
    std::vector<bool> seen(559, false);
    std::set<std::string> words;
    // Walks the table in order, and the insert succeeds only for a word not met before, so a
    // repeated registration does not mark its token. The 558 words mark 557 tokens because token 1
    // belongs to two of them.
    for (const TLintelKeyword& k : cLintelKeywords)
        if (words.insert(UpperCase(k.Word)).second) seen[size_t(k.Token)] = true;
    EXPECT_EQ(words.size(), 558u);
    for (int32_t t = 1; t <= 558; ++t) EXPECT_EQ(seen[size_t(t)], t != 226) << t;
}

// Only a line feed ends a line. A lone carriage return counts nothing, and a last line without an
// ending is not counted, so "a\nb" gives 1.
TEST_F(Values, LinesEndAtCarriageReturnLineFeedOrLineFeedOnly) {
    EXPECT_EQ(CountLines("a\r\nb\r\nc\r\n"), 3);
    EXPECT_EQ(CountLines("a\nb\nc\n"), 3);
    EXPECT_EQ(CountLines("a\rb\rc\r"), 0);
    EXPECT_EQ(CountLines("a\nb"), 1);
    EXPECT_EQ(CountLines(""), 0);
    // The parser counts the same way: the word after two lines is on line 2.
    for (const char* text : {"a\r\nb\r\nword", "a\nb\nword", "a\rb\r\n\nword"}) {
        // LineNo starts from zero and must agree with CountLines. In the third text the lone
        // carriage return is skipped, and the CR LF pair and the single line feed make 2.
        auto parser = Parse(text);
        while (!parser->AtEnd()) parser->NextToken();
        EXPECT_EQ(parser->LineNo, 2) << text;
    }
}

TEST_F(Values, SectionTestsLookAtTheWholeTextExactly) {
    const std::string library =
        "ORVEL_ASCII \"parts.lia\"\n(asciiHeader (asciiVersion 3 0))\n(library \"L\" (textStyleDef \"T\") "
        "(symbolDef \"S\") (compDef \"C\"))\n";
    EXPECT_TRUE(HasLibrarySections(*Parse(library)));
    // The quoted word alone turns the answer to false: the test searches the raw text and does not
    // care whether schematicDesign stands in a string.
    EXPECT_FALSE(HasLibrarySections(*Parse(library + "(note \"no schematicDesign here\")")));
    // The section words are matched with their exact case, unlike the parser's keywords.
    EXPECT_FALSE(HasLibrarySections(*Parse("(Library (textstyledef) (symbolDef) (compDef))")));
    EXPECT_TRUE(IsYZANLibraryFile(Write("parts.LIB", library)));
    std::string other = library;
    // Replaces the nine characters of the file name in the header line and leaves the sections as
    // they were, so the refusal comes from the name the header gives and not from the contents.
    other.replace(other.find("parts.lia"), 9, "parts.txt");
    EXPECT_FALSE(IsYZANLibraryFile(Write("parts2.LIB", other)));
}

TEST_F(Values, TheDesignCheckWantsTheRootWordVersionThreeAndTheSections) {
    EXPECT_TRUE(IsYZANDesignFile(Fixture("DEMO.SCH")));
    EXPECT_FALSE(IsYZANLibraryFile(Fixture("DEMO.SCH")));
    EXPECT_FALSE(IsYZANDesignFile(Fixture("version4.SCH")));
    EXPECT_FALSE(IsYZANDesignFile(Fixture("yzan_root.SCH")));
    EXPECT_FALSE(HasOrvelHeaderLine(Fixture("yzan_root.SCH")));
    // Another extension, no file, an empty file, a first line without the word.
    EXPECT_FALSE(IsYZANDesignFile(Write("DEMO.TXT", ReadAll(Fixture("DEMO.SCH")))));
    // The extension is compared without regard to case, while the same bytes under .TXT are
    // refused just above.
    EXPECT_TRUE(IsYZANDesignFile(Write("Copy.sch", ReadAll(Fixture("DEMO.SCH")))));
    EXPECT_FALSE(IsYZANDesignFile((dir_ / "missing.SCH").string()));
    EXPECT_FALSE(IsYZANDesignFile(Write("empty.SCH", "")));
    // One line feed in front moves the header to the second line, which is enough to refuse the
    // file.
    EXPECT_FALSE(IsYZANDesignFile(Write("late.SCH", "\n" + ReadAll(Fixture("DEMO.SCH")))));
}

// The demo loaded without building: its netlist and design as read.
TEST_F(Values, TheDemoLoadsItsNetlistAndDesign) {
    auto parser = Parse(ReadAll(Fixture("DEMO.SCH")));
    // The text comes from the parser, and the path is passed beside it. The flag is true for the
    // design files in these tests and false for the .LIA libraries.
    TOrvelAsciiFile root(parser.get(), true, Fixture("DEMO.SCH"));
    root.Load();
    EXPECT_EQ(root.StoredName, "DEMO.SCH");
    // Stops the test here if a section was not read, since the lines below dereference these
    // pointers.
    ASSERT_TRUE(root.Header && root.OwnedNetlist && root.Design);
    EXPECT_EQ(root.Header->VersionMajor, 3);
    const TOrvelNetlist& netlist = *root.OwnedNetlist;
    EXPECT_EQ(netlist.FindNetOfPin("U1", "1"), "GND");
    // A net lookup matches the designator by exact case, and a miss gives an empty name.
    EXPECT_EQ(netlist.FindNetOfPin("u1", "1"), "");
    // The net name is already in the backslash form that CleanOverbarName produces.
    EXPECT_EQ(netlist.FindNetOfPin("U1", "2"), "R\\E\\S\\E\\T\\");
    EXPECT_EQ(netlist.GetCompValue("u1"), "74HC00");  // designators ignore case here
    EXPECT_EQ(netlist.GetLinkValue("U1"), "nand.lnk");
    // A part the netlist does not know gives an empty text, not an error.
    EXPECT_EQ(netlist.GetOriginalName("R9"), "");
    const TOrvelSchDesign& design = *root.Design;
    EXPECT_EQ(design.Name, "DEMO");
    EXPECT_EQ(design.SheetCount, 2);
    // 110000000 units are 11000 mil, or 11 inches; the grid below, 500000, is 50 mil.
    EXPECT_EQ(design.Header->WorkspaceWidth, 110000000);
    EXPECT_EQ(design.GridState.AbsGrid, 500000);
    EXPECT_TRUE(design.IsFlat());
    // This flat design has two sheets but three documents, so a document index is not a sheet
    // index. Index 3 is past the last one and gives an empty name.
    EXPECT_EQ(design.DocumentCount(), 3);
    EXPECT_EQ(design.DocumentName(0), "First_Sheet.SchDoc");
    EXPECT_EQ(design.DocumentName(2), "Power_Supply_2.SchDoc");
    EXPECT_EQ(design.DocumentName(3), "");
    const TOrvelSheet& power = *design.Sheets[1];
    EXPECT_EQ(power.SheetOrderNum, 2);
    ASSERT_TRUE(power.TitleSheet && power.TitleSheet->Border && power.TitleSheet->Zones);
    EXPECT_FALSE(power.TitleSheet->Border->IsVisible);
    EXPECT_EQ(power.TitleSheet->Zones->Horizontal.Count, 4);
    EXPECT_EQ(power.TitleSheet->Zones->Vertical.Count, 6);
    EXPECT_EQ(design.Sheets[0]->PageSize, 1);
    // The search goes by SheetOrderNum, so number 2 finds the sheet at index 1, and it returns the
    // design's own object.
    EXPECT_EQ(design.FindSheetByNumber(2), &power);
    EXPECT_FALSE(root.DesignCutShort());
}

TEST_F(Values, ADesignWithAModuleIsHierarchicalAndOneSheetMakesOneDocument) {
    {
        auto parser = Parse(ReadAll(Fixture("hierarchical.SCH")));
        TOrvelAsciiFile root(parser.get(), true, Fixture("hierarchical.SCH"));
        root.Load();
        ASSERT_TRUE(root.Design);
        EXPECT_FALSE(root.Design->IsFlat());
        EXPECT_EQ(root.Design->DocumentCount(), 2);
        EXPECT_EQ(root.Design->DocumentName(0), "Top.SchDoc");
        // The power symbol's net is filed on its sheet.
        EXPECT_TRUE(root.Design->Sheets[1]->IsPowerNet("GND"));
        EXPECT_FALSE(root.Design->Sheets[0]->IsPowerNet("GND"));
    }
    auto parser = Parse(ReadAll(Fixture("one_sheet.SCH")));
    TOrvelAsciiFile root(parser.get(), true, Fixture("one_sheet.SCH"));
    root.Load();
    ASSERT_TRUE(root.Design);
    // With a single sheet there is one document, named after that sheet, where the two flat sheets
    // of the demo make three.
    EXPECT_EQ(root.Design->DocumentCount(), 1);
    EXPECT_EQ(root.Design->DocumentName(0), "Only_Sheet.SchDoc");
    EXPECT_EQ(root.Design->Header->WorkspaceWidth, 110000000);  // 279.4 mm
}

// A second library or netlist section adds to the first: what was read
// before still finds its definitions (the first section was once freed while
// the netlist read before the second still pointed at it).
TEST_F(Values, ASecondLibraryOrNetlistSectionAddsToTheFirst) {
    const std::string path = std::string(QUORIN_FIXTURES_DIR) + "/yzan/damaged/lintel-second-library-section.SCH";
    auto parser = Parse(ReadAll(path));
    TOrvelAsciiFile root(parser.get(), true, path);
    root.Load();
    ASSERT_TRUE(root.OwnedLibrary && root.OwnedNetlist && root.Design);
    EXPECT_EQ(root.OwnedLibrary->Name, "Library_1");
    EXPECT_EQ(root.OwnedNetlist->Name, "Netlist_1");
    EXPECT_NE(root.OwnedLibrary->FindCompDef("RES_1"), nullptr);
    EXPECT_NE(root.OwnedLibrary->FindCompDef("CAP_1"), nullptr);
    // Compares addresses, not names: the netlist must point at the definitions the library itself
    // owns. R1 and C1 together check this for both components, so merging sections must not move
    // or replace definitions already handed out.
    EXPECT_EQ(root.OwnedNetlist->GetCompDef("R1"), root.OwnedLibrary->FindCompDef("RES_1"));
    EXPECT_EQ(root.OwnedNetlist->GetCompDef("C1"), root.OwnedLibrary->FindCompDef("CAP_1"));
    EXPECT_EQ(root.Design->SheetCount, 1);
}

TEST_F(Values, AFileEndingAtItsClosingParenthesisIsComplete) {
    const std::string text = ReadAll(Fixture("DEMO.SCH"));
    // Drops whatever follows the last closing parenthesis, so the two variants end exactly there
    // or one line feed later.
    const std::string complete = text.substr(0, text.find_last_of(')') + 1);
    for (const std::string& variant : {complete, complete + "\n"}) {
        auto parser = Parse(variant);
        TOrvelAsciiFile root(parser.get(), true, "x.SCH");
        root.Load();
        EXPECT_FALSE(root.DesignCutShort());
        EXPECT_EQ(root.Design->SheetCount, 2);
    }
    // Cutting the last three characters takes the final closing parenthesis away, which leaves the
    // design open at the end of the text.
    auto parser = Parse(complete.substr(0, complete.size() - 3));
    TOrvelAsciiFile root(parser.get(), true, "x.SCH");
    root.Load();
    EXPECT_TRUE(root.DesignCutShort());
}

TEST_F(Values, TheTitleSheetMarginIsTheNearestLineBeyondTenMil) {
    struct Case {
        std::vector<std::pair<TLocation, TLocation>> lines;
        int32_t margin;
    } const cases[] = {
        // Lines within 10 mil of the reference edges leave the default.
        {{{{0, 1050000}, {5000, 1050000}}, {{1090000, 0}, {1090000, 400}}}, 2000000},
        // Horizontal lines 150 and 300 mil from the reference y.
        {{{{0, 2500000}, {9000, 2500000}}, {{0, 4000000}, {9000, 4000000}}}, 1500000},
        // A vertical line 250 mil inside the reference x; a slanted one counts nothing.
        {{{{-1500000, 0}, {-1500000, 9000}}, {{0, 0}, {9000, 9000}}}, 2500000},
    };
    // The margin is the smallest distance from the reference, measured in y for horizontal lines
    // and in x for vertical ones. With the reference at 1000000, lines at 2500000 and 4000000 lie
    // 1500000 and 3000000 away and the first wins. Distances of 50000 and 90000 are below 10 mil,
    // or 100000 units, and are passed over.
    for (const Case& c : cases) {
        TOrvelSchDesign design(nullptr);
        design.MarginRefX = 1000000;
        design.MarginRefY = 1000000;
        for (const auto& [a, b] : c.lines) design.OfferMarginLine(a, b);
        // Margin stays above this limit as long as no line has counted. The set-up does not run
        // here, so the test puts in the default of 200 mil itself.
        if (design.Margin > 649999999) design.Margin = 2000000;  // as the set-up ends
        EXPECT_EQ(design.Margin, c.margin);
    }
}

TEST_F(Values, AnglesQuadrantsAndArcBounds) {
    struct Case {
        double angle;
        int32_t quadrant;
    } const quadrants[] = {{0, 1}, {89.9, 1}, {90, 2}, {180, 3}, {270, 4}, {360, 4}, {-90, 4}, {720, 4}, {450, 2}};
    // A boundary angle belongs to the quadrant it opens, so 90 is in 2. Full turns are the
    // exception: 360 and 720 stay in quadrant 4 while 0 is in 1. Other angles are first brought
    // into one turn, 450 to 90 and -90 to 270.
    for (const Case& c : quadrants) EXPECT_EQ(AngleQuadrant(c.angle), c.quadrant) << c.angle;

    double x1, y1, x2, y2;
    // The arc runs through 0 degrees, so its right edge is the full radius and not the cosine of
    // an end. The left edge is about 98.5 and the lower one about -17.4, both from the end points.
    ArcBounds(0, 0, 100, 350, 10, x1, y1, x2, y2);
    EXPECT_DOUBLE_EQ(x2, 100);
    EXPECT_NEAR(x1, 100 * std::cos(10 * M_PI / 180), 1e-9);
    EXPECT_NEAR(y1, -100 * std::sin(10 * M_PI / 180), 1e-9);
    ArcBounds(0, 0, 100, 0, 360, x1, y1, x2, y2);
    EXPECT_DOUBLE_EQ(x1, -100);
    EXPECT_DOUBLE_EQ(y2, 100);
    // Equal start and end angles give a single point, while 0 to 360 above gives the whole circle.
    ArcBounds(10, 20, 100, 45, 45, x1, y1, x2, y2);
    EXPECT_DOUBLE_EQ(x1, x2);
    EXPECT_DOUBLE_EQ(y1, y2);
    ArcBounds(0, 0, 100, 45, 135, x1, y1, x2, y2);
    EXPECT_DOUBLE_EQ(y2, 100);  // passes 90 degrees

    TGeoRect acc{0, 0, 10, 10};
    // The corners are given in swapped order on purpose: 30 and 20 must be sorted before merging.
    // The result is written into the second argument.
    UnionRect({30, 40, 20, -5}, acc);
    EXPECT_EQ(acc.X1, 0);
    EXPECT_EQ(acc.Y1, -5);
    EXPECT_EQ(acc.X2, 30);
    EXPECT_EQ(acc.Y2, 40);
}

TEST_F(Values, SegmentsTouchAtTheirEndsOrStrictlyAtACrossing) {
    bool found = false;
    TGeoPoint point;
    // Collinear, overlapping at their ends: the first end found in order.
    SegmentsTouch({0, 0, 1000, 0}, {1000, 0, 2000, 0}, true, found, point);
    EXPECT_TRUE(found);
    EXPECT_EQ(point.X, 1000);
    // Crossing lines whose crossing lies off the second segment.
    SegmentsTouch({0, 0, 1000, 1000}, {2000, 0, 3000, -1000}, true, found, point);
    EXPECT_FALSE(found);
    SegmentsTouch({0, 0, 1000, 1000}, {2000, 0, 3000, -1000}, false, found, point);
    EXPECT_TRUE(found);
    EXPECT_NEAR(point.X, 1000, 1e-6);
    EXPECT_TRUE(PinSegmentsTouch({0, 0}, {0, 3000}, {-1000, 1500}, {1000, 1500}));
    EXPECT_FALSE(PinSegmentsTouch({0, 0}, {0, 3000}, {500, 0}, {500, 3000}));  // parallel, 500 apart
    // The nearest point on the diagonal is (500, 500), about 707.1 away.
    EXPECT_DOUBLE_EQ(PointSegmentDistance({0, 0, 1000, 1000}, {0, 1000}), std::sqrt(2.0) * 500);
}

TEST_F(Values, TokenizerIdentifiersAndParameterTexts) {
    TStringTokenizer tokens(",", ",a,,b");
    // TokenCount does not tell how often NextToken succeeds: it gives 3 here, while NextToken
    // skips the empty pieces and returns only "a" and "b".
    EXPECT_EQ(tokens.TokenCount(), 3);
    std::vector<AnsiString> seen;
    while (tokens.NextToken()) seen.push_back(tokens.Token());
    EXPECT_EQ(seen, (std::vector<AnsiString>{"a", "b"}));
    TStringTokenizer whole("", "all of it");
    EXPECT_TRUE(whole.NextToken());
    EXPECT_EQ(whole.Token(), "all of it");
    EXPECT_FALSE(whole.NextToken());

    EXPECT_TRUE(IsIdentifier("R_1"));
    EXPECT_FALSE(IsIdentifier("R-1"));
    EXPECT_TRUE(IsIdentifier(""));
    AnsiString text = "One TWO two";
    // Changes the text in place and only at the first match, so the later "two" stays although its
    // case fits exactly.
    ReplaceFirstNoCase(text, "two", "2");
    EXPECT_EQ(text, "One 2 two");
    AnsiString parameters = "FileName=a|Kind=b";
    // The key is found without regard to case and keeps its old spelling, the value is trimmed,
    // and an unknown key is added at the end. A value with nothing in it is stored as one space.
    SetStringParameter(parameters, "kind", " c ");
    SetStringParameter(parameters, "New", "");
    EXPECT_EQ(parameters, "FileName=a|Kind=c|New= ");
    // Field numbers up to 16 are accepted in any case; 17 is the first one refused.
    EXPECT_TRUE(IsSimParameterName("simfield16"));
    EXPECT_TRUE(IsSimParameterName("SIMTYPE"));
    EXPECT_FALSE(IsSimParameterName("SimField17"));
    // The backslash after the placeholder is replaced along with it, so DefaultModelPath has to
    // bring its own separator.
    EXPECT_EQ(ExpandModelPath("{model_path}\\diode.mdl"), DefaultModelPath() + "diode.mdl");
    EXPECT_EQ(ExpandModelPath("plain.mdl"), "plain.mdl");
}

TEST_F(Values, JustificationStaysReadableWhenTurnedOrMirrored) {
    struct Case {
        int32_t j, turns;
        bool mirrored;
        int32_t expectJ, expectTurns;
    } const cases[] = {{6, 0, false, 6, 0}, {6, 2, false, 2, 0}, {0, 3, false, 8, 1},
                       {6, 0, true, 8, 0},  {6, 2, true, 0, 0},  {4, 1, true, 4, 1}};
    // A half turn maps j to 8 - j and takes two off the turns, so 0 with 3 turns becomes 8 with 1.
    // Mirroring swaps the ends of a row of three, 6 with 8 and 0 with 2. For {6, 2, true} both
    // apply: 6 to 2, then 2 to 0. The centre, 4, stays.
    for (const Case& c : cases) {
        // The call changes its arguments, so it works on copies and the messages can still show
        // the input.
        int32_t j = c.j, turns = c.turns;
        bool mirrored = c.mirrored;
        UprightJustification(j, turns, mirrored);
        EXPECT_EQ(j, c.expectJ) << c.j << "/" << c.turns << "/" << c.mirrored;
        EXPECT_EQ(turns, c.expectTurns) << c.j << "/" << c.turns << "/" << c.mirrored;
        EXPECT_FALSE(mirrored);
    }
    EXPECT_EQ(JustificationToHost(6), 0);
    // The host counts quarter turns the other way round, so 1 becomes 3.
    EXPECT_EQ(RotationToHost(1), 3);
}

}  // namespace

namespace {

using namespace lintel;

TEST_F(Values, TheLibraryReadsItsSymbolsAndTheirLookupsCountPins) {
    auto parser = Parse(ReadAll(Fixture("SMALL.LIA")));
    TOrvelAsciiFile root(parser.get(), false, Fixture("SMALL.LIA"));
    root.Load();
    ASSERT_TRUE(root.OwnedLibrary);
    const TOrvelLibrary& library = *root.OwnedLibrary;
    ASSERT_EQ(library.SymbolDefs.size(), 2u);
    const TOrvelSymbolDef& nand = *library.SymbolDefs[0];
    ASSERT_EQ(nand.Pins.size(), 4u);
    EXPECT_EQ(nand.Pins[0]->Length, 2000000);  // pinLength 200
    EXPECT_EQ(nand.Pins[1]->Length, 3000000);  // none given: 300 mil
    // A line of three points runs from the first to the third.
    ASSERT_EQ(nand.Objects.size(), 2u);
    // The cast on the next line is unchecked and relies on kind 47 being a line.
    ASSERT_EQ(nand.Objects[1]->Kind, 47);
    const auto& line = static_cast<const TOrvelLine&>(*nand.Objects[1]);
    EXPECT_EQ(line.Point1, (TLocation{0, 1500000}));
    EXPECT_EQ(line.Point2, (TLocation{2000000, -500000}));
    int32_t other = 0;
    // The lookup wants the name and the pin count to match. If only the name fits, it returns null
    // and puts the pin count it found into the last argument, here 3; if the name is unknown, that
    // argument becomes -1.
    EXPECT_EQ(library.FindSymbolDef("NAND", 4, other), &nand);
    EXPECT_EQ(library.FindSymbolDef("NAND_D", 4, other), nullptr);
    EXPECT_EQ(other, 3);
    EXPECT_EQ(library.FindSymbolDef("GONE", 4, other), nullptr);
    EXPECT_EQ(other, -1);
    const TOrvelCompDef* gate = library.FindCompDef("7400_1");
    ASSERT_TRUE(gate && gate->Header);
    EXPECT_TRUE(gate->Header->DeMorganAlt);
    EXPECT_FALSE(gate->Header->IeeeAlt);
    ASSERT_EQ(gate->AttachedSymbols.size(), 4u);
    EXPECT_EQ(gate->AttachedSymbols[2]->AltType, eAltDeMorgan);
    EXPECT_EQ(gate->AttachedSymbols[2]->SymbolName, "NAND_D");
    EXPECT_EQ(gate->OriginalName, "7400");
    EXPECT_EQ(library.FindCompDef("JUMPER_1")->Header->ComponentType, eCompLink);
}

TEST_F(Values, LineWidthClassesAndElectricalTypes) {
    const std::pair<int32_t, int32_t> widths[] = {{0, 0}, {5000, 0}, {5001, 1}, {100000, 1},
                                                  {100001, 2}, {150000, 2}, {150001, 3}};
    // The upper limits belong to the lower class: 5000, 100000 and 150000 units, which are 0.5, 10
    // and 15 mil, and one unit more moves to the next class.
    for (const auto& [width, cls] : widths) EXPECT_EQ(LineWidthClass(width), cls) << width;
    // Unknown, Passive, Input, Output, Bidirectional, OpenH, OpenL,
    // PassiveH, PassiveL, ThreeState, Power.
    const int32_t electrical[11] = {4, 4, 0, 2, 1, 3, 6, 4, 4, 5, 7};
    // The type number is the index into the table, so the order of its eleven entries matters.
    // Unknown and the three passive kinds share the value 4.
    for (uint8_t t = 0; t < 11; ++t) EXPECT_EQ(PinElectrical(t), electrical[t]) << int(t);
}

}  // namespace

namespace {

TEST(LintelLibrarySheet, TheSheetCoversTheComponentsWithItsMargins) {
    struct Case {
        std::vector<TCoordRect> boxes;
        int32_t width, height;
    } const cases[] = {
        {{}, 200000000, 204000000},
        {{TCoordRect{-5000000, -5000000, 90000000, 100000000}}, 200000000, 204000000},
        {{TCoordRect{0, 0, 300000000, 0}}, 604000000, 204000000},
        {{TCoordRect{0, -150000000, 400000000, 0}}, 650000000, 304000000},
    };
    // Each side is twice the farthest reach from the origin plus 4000000: a reach of 300000000
    // gives 604000000. The width is at least 200000000 and at most 650000000, so a reach of
    // 400000000 is cut from 804000000, and the height is at least 204000000.
    for (const Case& c : cases) {
        int32_t width = 0, height = 0;
        LibrarySheetSize(c.boxes, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

}  // namespace

namespace {

using namespace lintel;

TEST(LintelDrawing, QuarterTurnsAreReducedToFour) {
    struct Case {
        double degrees;
        int32_t turns;
    } const cases[] = {{0, 0}, {45, 0}, {135, 2}, {270, 3}, {315, 0}, {360, 0}, {450, 1}, {-90, 3}};
    // Halves round to the even turn before the reduction to four: 45 degrees is 0.5 and gives 0,
    // 135 is 1.5 and gives 2, and 315 is 3.5, which gives 4 and so 0. Negative angles wrap
    // upwards, so -90 gives 3.
    for (const Case& c : cases) EXPECT_EQ(QuarterTurnsOf(c.degrees), c.turns) << c.degrees;
}

TEST(LintelDrawing, FontSizesRoundByKind) {
    // Heights are in mils and a point is 1/72 inch, so 100 gives 7.2 and 125 gives exactly 9.
    EXPECT_EQ(FontPointSize(100, true), 7);   // 7.2
    EXPECT_EQ(FontPointSize(100, false), 8);  // stroke rounds up
    EXPECT_EQ(FontPointSize(125, true), 9);
    EXPECT_EQ(FontPointSize(50, false), 4);   // the load raises stroke fonts to 5
}

TEST(LintelDrawing, TheNearestPointOfASegmentIsItsOrthogonalFootOrTheNearerEnd) {
    struct Case {
        TLocation a, b, p, expected;
    } const cases[] = {
        {{0, 0}, {0, 100}, {20, 30}, {0, 30}},      // beside a vertical wire
        {{0, 0}, {0, 100}, {20, 130}, {0, 100}},    // beyond its second end
        {{0, 100}, {0, 0}, {20, 130}, {0, 100}},    // beyond its first end: the nearer end
        {{0, 0}, {100, 0}, {-20, 5}, {0, 0}},
        {{0, 0}, {100, 50}, {40, 40}, {48, 24}},    // a sloped wire: the true foot
        {{0, 0}, {100, 100}, {0, 100}, {50, 50}},
    };
    // The foot is found by projecting p on the segment and holding the fraction between 0 and 1.
    // For the point (40, 40) and the wire to (100, 50) it is 6000 / 12500 = 0.48, which gives (48,
    // 24).
    for (const Case& c : cases) {
        const TLocation got = NearestPointOnSegment(c.a, c.b, c.p);
        EXPECT_EQ(got, c.expected) << c.p.X << "," << c.p.Y << " -> " << got.X << "," << got.Y;
    }
}

TEST_F(Values, LibraryTextStylesPatternsAndDrawingObjectsAreRead) {
    auto parser = Parse(ReadAll(Fixture("DRAWN.LIA")));
    TOrvelAsciiFile root(parser.get(), false, Fixture("DRAWN.LIA"));
    root.Load();
    ASSERT_TRUE(root.OwnedLibrary);
    const TOrvelLibrary& library = *root.OwnedLibrary;
    ASSERT_EQ(library.TextStyles.size(), 2u);
    const TOrvelFont& stroke = *library.FindTextStyle("(default)")->Font;
    EXPECT_EQ(stroke.Size, 8);
    EXPECT_FALSE(stroke.Bold);  // stroke fonts are never bold
    EXPECT_EQ(stroke.Face, "Arial");
    const TOrvelFont& trueType = *library.FindTextStyle("Big")->Font;
    EXPECT_EQ(trueType.Size, 7);
    EXPECT_TRUE(trueType.Bold);
    // Each key joins a pattern name and the name of one of its graphics with a colon, in file
    // order.
    EXPECT_EQ(library.PatternGraphicsKeys, (std::vector<AnsiString>{"DIP14:Primary", "DIP14:Alt"}));
    ASSERT_EQ(library.SymbolDefs.size(), 1u);
    const TOrvelSymbolDef& amp = *library.SymbolDefs[0];
    ASSERT_EQ(amp.Pins.size(), 1u);
    EXPECT_EQ(amp.Pins[0]->PinName, "I\\N\\");
    EXPECT_EQ(amp.Pins[0]->PinDesText, "1");
    std::vector<int> kinds;
    for (const auto& object : amp.Objects) kinds.push_back(object->Kind);
    // Fixes the order in which the drawing objects are kept; the casts below take the line at
    // index 3 and the texts at 7 and 8 from it.
    EXPECT_EQ(kinds, (std::vector<int>{35, 35, 36, 47, 69, 65, 65, 61, 61, 60}));
    const auto& line = static_cast<const TOrvelLine&>(*amp.Objects[3]);
    EXPECT_EQ(line.Point2, (TLocation{2000000, 0}));
    EXPECT_EQ(line.EndStyle1, 3);  // the end style after the third point is dropped
    EXPECT_EQ(line.EndStyle2, 3);
    EXPECT_EQ(line.Style, 2);
    const auto& twoLines = static_cast<const TOrvelText&>(*amp.Objects[7]);
    // A text counts as multi-line only when it really has several lines, which are then kept one
    // by one in Lines.
    EXPECT_TRUE(twoLines.IsMultiLine);
    EXPECT_EQ(twoLines.Lines, (std::vector<AnsiString>{"Two", "Lines"}));
    const auto& oneLine = static_cast<const TOrvelText&>(*amp.Objects[8]);
    EXPECT_FALSE(oneLine.IsMultiLine);
}

}  // namespace
