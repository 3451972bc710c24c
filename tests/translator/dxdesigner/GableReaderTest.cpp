// The ViewDraw reader and the object tree, without a host: records and
// their continuation lines, the messages of bad records, recognition, the
// order of numbered files, damaged files, and a real sheet.
#include <filesystem>
#include <functional>

#include "AsciiWriter.h"
#include "DxObject.h"
#include "DxReader.h"
#include "DxSymbol.h"
#include "GableTestHelper.h"
#include "StringTokenizer.h"
#include "RealData.h"

namespace {

using namespace gabletest;

// Each test gets its own temporary folder and its own log. Read() writes the text to sheet.1 in
// that folder and reads it back from disk through TDxReader, so tests work on real files; a second
// Read() or WriteFile(Path(), ...) in one test overwrites the first. The log is shared by all
// reads of a test and keeps growing, so a test that counts messages reads once or clears the lines
// first.
class GableReader : public ::testing::Test {
protected:
    // Reads the text as a sheet file; the log keeps the messages.
    std::unique_ptr<TDxSheet> Read(const std::string& text, bool expectRead = true) {
        // No separator is added here, so folder_.path() has to end with one. The name must stay
        // the same as in Path(), which tests use to build the expected messages.
        const std::string path = folder_.path() + "sheet.1";
        WriteFile(path, text);
        auto sheet = std::make_unique<TDxSheet>();
        TDxReader reader;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one. The sheet is handed back even when the result was not the
        // expected one.
        EXPECT_EQ(reader.ReadFile(path, log_.get(), sheet.get()), expectRead) << text;
        return sheet;
    }
    std::string Path() const { return folder_.path() + "sheet.1"; }
    TempFolder folder_;
    ComPtr<RecordingLog> log_ = NewLog();
};

const char* const kHead = "V 53\nY 0\n";

// Looks only at the sheet's own list, in file order; attributes owned by components, pins or nets
// are not found. The pointer is borrowed from the sheet and is null when there is no attribute.
TDxAttribute* FirstAttribute(const TDxSheet& sheet) {
    for (const auto& o : sheet.Others)
        if (o->GetKind() == dxAttribute) return static_cast<TDxAttribute*>(o.get());
    return nullptr;
}

// The sixth number of an "A" record chooses what is shown: 0 nothing, 1 name and value, 2 the
// name, 3 the value, and 7 again nothing. A second "=" ends the value, so "X=a=b" gives "a".
// Blanks around the name, the value and a "+" continuation are dropped, while a line that starts
// with a blank joins with that blank, giving "ab cd". A tab inside a name stays.
TEST_F(GableReader, AttributesJoinContinuationLinesAndSplitAtTheFirstEquals) {
    struct Case {
        const char* records;
        const char* name;
        const char* value;
        bool showName, showValue;
    } cases[] = {
        {"A 10 20 8 0 1 1 REFDES=U1\n", "REFDES", "U1", true, true},
        {"A 0 0 8 0 1 1 DESC=ab\n+cd\n", "DESC", "abcd", true, true},
        // A "|" line between a record and its continuation ends nothing.
        {"A 0 0 8 0 1 3 DESC=ab\n| a comment\n+  cd  \n", "DESC", "abcd", false, true},
        {"A 0 0 8 0 1 2 DESC=ab\n cd\n", "DESC", "ab cd", true, false},
        {"A 0 0 8 0 1 0 X=a=b\n", "X", "a", false, false},
        {"A 0 0 8 0 1 7 EMPTY=\n", "EMPTY", "", false, false},
        {"A 0 0 8 0 1 1 K\tEY = v \r\n", "K\tEY", "v", true, true},
    };
    for (const Case& c : cases) {
        // The log is not looked at here, so it may collect over the cases; each case gets a new
        // sheet.
        auto sheet = Read(std::string(kHead) + c.records + "E\n");
        TDxAttribute* a = FirstAttribute(*sheet);
        // Must be an ASSERT: the next lines dereference the pointer.
        ASSERT_NE(a, nullptr) << c.records;
        EXPECT_EQ(a->Name, c.name) << c.records;
        EXPECT_EQ(a->Value, c.value) << c.records;
        EXPECT_EQ(a->ShowName, c.showName) << c.records;
        EXPECT_EQ(a->ShowValue, c.showValue) << c.records;
    }
}

TEST_F(GableReader, BadRecordsNameTheLineAfterThemAndTheFileAndTheRestIsRead) {
    // Lines: 1 V, 2 Y, 3 bad A, 4 l without y, 5 N tab, 6 Z none, 7 F, 8 good A, 9 bad l, 10 E.
    auto sheet = Read(std::string(kHead) +
                      "A 10 20 8 0 1 1 =U1\nl 2 0 0 10\nN\t5\nZ\nF Case UTL\nA 0 0 8 0 1 1 OK=1\nl 0\nE\n");
    const std::string file = Path();
    // "=U1" has a value but no name, which makes the record bad.
    EXPECT_TRUE(log_->Has("E:Unable to parse line 4 File " + file)) << log_->All();
    // The poly line announces two points but gives three coordinates, so the second point has no
    // y.
    EXPECT_TRUE(log_->Has("E:Unable to parse line 5 File " + file)) << log_->All();
    // Only blanks separate the key from the fields. With a tab the whole of "N\t5" becomes the
    // key, which is unknown and so skipped with a "V" message, where a known key with bad fields
    // gives an "E" message.
    EXPECT_TRUE(log_->Has("V:Skip line 6 Key N\t5 File " + file)) << log_->All();
    EXPECT_TRUE(log_->Has("E:Unable to parse line 7 File " + file)) << log_->All();
    EXPECT_TRUE(log_->Has("V:Skip line 8 Key F File " + file)) << log_->All();
    // The last record before "E" names the "E" line.
    EXPECT_TRUE(log_->Has("E:Unable to parse line 10 File " + file)) << log_->All();
    EXPECT_EQ(log_->Lines.size(), 6u) << log_->All();
    ASSERT_NE(FirstAttribute(*sheet), nullptr);
    // The first attribute is the good one, so the bad "A" left no half-filled object in the list.
    EXPECT_EQ(FirstAttribute(*sheet)->Name, "OK");
}

// One sheet holds many kinds of record, and their order matters: attributes, pins, labels and
// styles attach to what came before them. Moving a record changes its owner, and adding or
// removing one shifts the line number expected in the message below.
TEST_F(GableReader, RecordFieldsAsTheGrammarGivesThem) {
    auto sheet = Read(std::string(kHead) +
                      "Z 1 2 3\nD -1 2 30 40\nI 7 lib:res 3 100 200 6 1 extra\nA 0 0 8 0 1 1 REFDES=R1\n"
                      "X 4\nA 0 0 8 0 1 3 #=2\nC 5 1 9\nN 5\nJ 10 20 2\nJ 30 20 3\nS 1 2\nL 150 790 10 2 3 0 1 1 AB\n"
                      "T 0 0 8 5 1   hi  there  \nT 0 0 8 0 1\nb 0 0 10 10\nQ 0 1 0\nQ 3 8 2\nl 3 0 0 1 1 2 0\n"
                      "c 15 10 5\na 0 0 5 5 10 0\na 0 0 1 1 2 2\nI 8 nolibrary 1 0 0 0 1\nI 9 lib: 1 0 0 0 1\nE\n");
    ASSERT_NE(sheet->SizeRecord(), nullptr);
    EXPECT_EQ(sheet->SizeRecord()->Values[2], 3);
    ASSERT_NE(sheet->ExtentRecord(), nullptr);
    EXPECT_EQ(sheet->ExtentRecord()->First.X, -1);
    // Three "I" records are read but only two components result, because "I 9 lib:" is refused.
    ASSERT_EQ(sheet->Components.size(), 2u);
    const TDxComponent& c = *sheet->Components[0];
    // The fields of "I 7 lib:res 3 100 200 6 1 extra" in order: instance 7, library and symbol
    // split at the colon, file number 3, the position, rotation 6 and the scale. The surplus token
    // does no harm.
    EXPECT_EQ(c.InstanceId, 7);
    EXPECT_EQ(c.LibraryAlias, "lib");
    EXPECT_EQ(c.SymbolName, "res");
    EXPECT_EQ(c.SymbolFileNumber, 3);
    EXPECT_EQ(c.Rotation, 6);
    // Only REFDES counts here; "#=2" went to the pin.
    EXPECT_EQ(c.Children().size(), 1u);
    // The "A" after "X" belongs to that pin.
    ASSERT_EQ(c.Pins.size(), 2u);
    AnsiString number;
    // The number comes from the pin's "#=2" attribute, not from the "4" in its "X" record.
    EXPECT_TRUE(c.Pins[0]->GetPinNumber(number));
    EXPECT_EQ(number, "2");
    // The second pin was made by "C 5 1 9", whose first number is the net.
    EXPECT_EQ(static_cast<TDxComponentSignalPin&>(*c.Pins[1]).NetId, 5);
    // Without a colon the whole token is the symbol name and the alias stays empty.
    EXPECT_EQ(sheet->Components[1]->LibraryAlias, "");
    EXPECT_EQ(sheet->Components[1]->SymbolName, "nolibrary");
    // "lib:" has no symbol name; nothing else is reported (the collinear arc neither).
    EXPECT_TRUE(log_->Has("E:Unable to parse line 26 File " + Path())) << log_->All();
    // The count is what proves that the empty text, the surplus token and the degenerate arc pass
    // silently.
    EXPECT_EQ(log_->Lines.size(), 1u) << log_->All();

    ASSERT_EQ(sheet->Nets.size(), 1u);
    const TDxNet& net = *sheet->Nets[0];
    EXPECT_EQ(net.Junctions.size(), 2u);
    ASSERT_EQ(net.Segments.size(), 1u);
    // A label after a segment is the segment's.
    ASSERT_EQ(net.Segments[0]->Labels.size(), 1u);
    const TDxLabel& label = *net.Segments[0]->Labels[0];
    // The fourth number of "L 150 790 10 2 3 0 1 1 AB" is the rotation.
    EXPECT_EQ(label.Rotation, 2);
    EXPECT_TRUE(label.Visible);
    EXPECT_TRUE(label.Inverted);
    AnsiString shown;
    label.GetDisplayText(shown);
    EXPECT_EQ(shown, "A\\B\\");

    // Two texts, a box with its two styles (a box keeps a list), a poly line, a circle, two arcs.
    std::vector<TDxObject*> others;
    // Borrowed pointers for easy indexing; the sheet still owns the objects and must outlive the
    // vector.
    for (const auto& o : sheet->Others) others.push_back(o.get());
    // The two "Q" records are missing from the count because the box before them took them.
    ASSERT_EQ(others.size(), 7u);
    // Blanks at both ends go, the two inside the text stay.
    EXPECT_EQ(static_cast<TDxText*>(others[0])->Text, "hi  there");
    // A "T" record that ends before its text is still valid and gives an empty text.
    EXPECT_EQ(static_cast<TDxText*>(others[1])->Text, "");
    auto* box = static_cast<TDxBox*>(others[2]);
    ASSERT_EQ(box->GetStyleCount(), 2);
    // Fill numbers are translated, not kept: the 1 in "Q 0 1 0" gives 12, and the 8 in "Q 3 8 2"
    // gives 1. The third number is translated too, from 2 to 1.
    EXPECT_EQ(box->GetStyle(0)->FillCode, 12);
    EXPECT_EQ(box->GetStyle(1)->FirstCode, 3);
    EXPECT_EQ(box->GetStyle(1)->FillCode, 1);
    EXPECT_EQ(box->GetStyle(1)->ThirdCode, 1);
    // The leading 3 is the number of points, and three x y pairs follow.
    EXPECT_EQ(static_cast<TDxPolyLine*>(others[3])->Points.size(), 3u);
    auto* circle = static_cast<TDxCircle*>(others[4]);
    // Scaling moves the centre away from the given point and enlarges the radius: x is 10 + (15 -
    // 10) * 2 = 20 and the radius 5 * 2 = 10.
    circle->Scale({10, 10}, 2);
    EXPECT_EQ(circle->Centre.X, 20);
    EXPECT_EQ(circle->Radius, 10);
    auto* arc = static_cast<TDxArc*>(others[5]);
    // The arc is given by start, a point on the way and end: (0,0), (5,5) and (10,0). The circle
    // through them has its centre at (5,0) and radius 5, so the start lies at 180 degrees and the
    // end at 0. The results are computed, hence the tolerance.
    EXPECT_NEAR(arc->Radius, 5, 1e-9);
    EXPECT_NEAR(arc->Centre.X, 5, 1e-9);
    EXPECT_NEAR(arc->StartAngle, 180, 1e-9);
    EXPECT_NEAR(arc->EndAngle, 0, 1e-9);
    const double start = arc->StartAngle;
    arc->Scale({0, 0}, 3);
    // An exact comparison: uniform scaling does not turn the arc, so the stored angle has to stay
    // the same to the last bit.
    EXPECT_EQ(arc->StartAngle, start);
    // Three points on one line have no circle: the arc keeps no radius and nothing is logged.
    EXPECT_EQ(static_cast<TDxArc*>(others[6])->Radius, 0);
}

// One fixture per record kind: each lands in its place in the tree, and only
// the keys outside the table are reported.
TEST_F(GableReader, EachRecordKindLandsInItsPlace) {
    using Check = std::function<void(const TDxSheet&, const std::string&)>;
    // For fixtures where the counts alone tell where the record went.
    const Check none = [](const TDxSheet&, const std::string&) {};
    struct Case {
        const char* file;
        // Expected sizes of the sheet's three lists, then the number of messages.
        size_t components, nets, others, logLines;
        Check check;
    } cases[] = {
        {"version_V.1", 0, 0, 0, 0, none},
        {"key_K.1", 0, 0, 0, 0, none},
        {"index_i.1", 0, 0, 0, 0, none},
        // The second "Y" replaces the first.
        {"docinfo_Y.1", 0, 0, 0, 0, [](const TDxSheet& s, const std::string&) { EXPECT_EQ(s.DocInfoRecord()->DocumentKind, 4); }},
        {"size_Z.1", 0, 0, 0, 0, [](const TDxSheet& s, const std::string&) { EXPECT_EQ(s.SizeRecord()->Values[1], 2); }},
        {"extent_D.1", 0, 0, 0, 0, [](const TDxSheet& s, const std::string&) { EXPECT_EQ(s.ExtentRecord()->Second.X, 1700); }},
        {"instance_I.1", 1, 0, 0, 0, none},
        {"attribute_A.1", 0, 0, 1, 0, none},
        {"unattached_U.1", 0, 0, 1, 0, none},
        {"signalpin_C.1", 1, 0, 0, 0, [](const TDxSheet& s, const std::string&) { EXPECT_EQ(s.Components[0]->Pins.size(), 1u); }},
        {"pin_X.1", 1, 0, 0, 0, [](const TDxSheet& s, const std::string&) { EXPECT_EQ(s.Components[0]->Pins.size(), 1u); }},
        {"net_N.1", 0, 1, 0, 0, none},
        {"junction_J.1", 0, 1, 0, 0, [](const TDxSheet& s, const std::string&) { EXPECT_EQ(s.Nets[0]->Junctions.size(), 1u); }},
        {"segment_S.1", 0, 1, 0, 0, [](const TDxSheet& s, const std::string&) { EXPECT_EQ(s.Nets[0]->Segments.size(), 1u); }},
        {"bus_B.1", 0, 1, 0, 0, [](const TDxSheet& s, const std::string&) { EXPECT_EQ(s.Nets[0]->Segments[0]->GetKind(), dxBus); }},
        {"label_L.1", 0, 1, 0, 0,
         [](const TDxSheet& s, const std::string&) { EXPECT_EQ(s.Nets[0]->Segments[0]->GetFirstLabel()->Text, "DATA"); }},
        {"text_T.1", 0, 0, 1, 0, none},
        {"circle_c.1", 0, 0, 1, 0, none},
        {"arc_a.1", 0, 0, 1, 0, none},
        {"box_b.1", 0, 0, 1, 0, none},
        {"polyline_l.1", 0, 0, 1, 0, none},
        {"symbolpin_P.1", 0, 0, 1, 0, none},
        {"style_Q.1", 0, 0, 1, 0,
         [](const TDxSheet& s, const std::string&) { EXPECT_EQ(static_cast<TDxBox&>(*s.Others[0]).GetStyleCount(), 1); }},
        // Nothing after "E" is read.
        {"end_E.1", 0, 0, 1, 0,
         [](const TDxSheet& s, const std::string&) { EXPECT_EQ(static_cast<TDxText&>(*s.Others[0]).Text, "before"); }},
        {"continuation.1", 0, 0, 1, 0,
         [](const TDxSheet& s, const std::string&) { EXPECT_EQ(static_cast<TDxAttribute&>(*s.Others[0]).Value, "abcd  ef"); }},
        {"tab_in_key.1", 0, 0, 0, 1,
         [](const TDxSheet&, const std::string& log) { EXPECT_TRUE(Contains(log, "Key N\t5 File ")) << log; }},
        // The "|R" line ends nothing and the instance's extra token is ignored.
        {"real_shapes.1", 1, 0, 0, 1,
         [](const TDxSheet& s, const std::string&) {
             // The attribute after the "|R" line still reached the component.
             EXPECT_EQ(s.Components[0]->Children().size(), 1u);
             EXPECT_EQ(s.Components[0]->ScaleFactor, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The log lives as long as the test, so without this the count would include the messages
        // of earlier fixtures.
        log_->Lines.clear();
        auto sheet = std::make_unique<TDxSheet>();
        TDxReader reader;
        ASSERT_TRUE(reader.ReadFile(Fixture(std::string("records/") + c.file), log_.get(), sheet.get()));
        EXPECT_EQ(sheet->Components.size(), c.components);
        EXPECT_EQ(sheet->Nets.size(), c.nets);
        EXPECT_EQ(sheet->Others.size(), c.others);
        EXPECT_EQ(log_->Lines.size(), c.logLines) << log_->All();
        // The size checks above do not stop the test when they fail, and the checks index element
        // 0 of these lists. Running them only when the sizes match avoids reading past the end of
        // an empty list.
        if (sheet->Components.size() == c.components && sheet->Nets.size() == c.nets &&
            sheet->Others.size() == c.others) {
            c.check(*sheet, log_->All());
        }
    }
}

// An attribute holds a single style, unlike a box, so a later "Q" takes the place of the earlier
// one.
TEST_F(GableReader, StylesAndLabelsFollowTheirOwners) {
    auto sheet = Read(std::string(kHead) + "A 0 0 8 0 1 1 X=1\nQ 1 2 3\nQ 99 99 99\nN 1\nJ 0 0 1\nA 0 0 8 0 1 1 Y=2\nE\n");
    TDxAttribute* a = FirstAttribute(*sheet);
    ASSERT_NE(a, nullptr);
    // The second style replaces the first.
    ASSERT_NE(a->OwnedChild(), nullptr);
    auto* style = static_cast<TDxStyle*>(a->OwnedChild());
    // The 99s are not kept as written either: they come out as 2, 10 and 7.
    EXPECT_EQ(style->FirstCode, 2);
    EXPECT_EQ(style->FillCode, 10);
    EXPECT_EQ(style->ThirdCode, 7);
    // An attribute after a junction is refused by the junction and the net.
    EXPECT_EQ(sheet->Others.size(), 2u);
}

// A colon becomes ".." only inside brackets, so "A[0:7]" changes and "A:B" does not. "1,2" is not
// a valid net name, yet GetNetName still returns it; callers have to ask IsValidNetName
// separately.
TEST_F(GableReader, LabelNetNames) {
    struct Case {
        const char* text;
        bool inverted;
        const char* netName;
        bool valid;
    } cases[] = {{"A[0:7]", false, "A[0..7]", true}, {"A:B", false, "A:B", true}, {"1,2", false, "1,2", false},
                 {"AB", true, "A\\B\\", true}};
    for (const Case& c : cases) {
        // A label can be filled and asked without a sheet or a net around it.
        TDxLabel label;
        label.Text = c.text;
        label.Inverted = c.inverted;
        AnsiString name;
        label.GetNetName(name);
        EXPECT_EQ(name, c.netName) << c.text;
        EXPECT_EQ(label.IsValidNetName(), c.valid) << c.text;
    }
}

// Both a "V" with a number and a "Y" are needed, and soon enough. In the long case "V" is record
// 1, the nine "A" records are 2 to 10, and "Y" is record 11, one too late. Comment lines, blank
// lines and CR LF line ends do not get in the way.
TEST_F(GableReader, OnlyFilesWithVersionAndKindInTheirFirstTenRecordsAreRead) {
    struct Case {
        std::string text;
        bool viewDraw;
    } cases[] = {
        {"V 53\nY 1\nE\n", true},
        {"V 53\nE\n", false},
        {"Y 1\nE\n", false},
        {"V\nY 1\nE\n", false},
        {"V 53\nA 0 0 1 0 1 1 A=1\nA 0 0 1 0 1 1 A=1\nA 0 0 1 0 1 1 A=1\nA 0 0 1 0 1 1 A=1\nA 0 0 1 0 1 1 A=1\n"
         "A 0 0 1 0 1 1 A=1\nA 0 0 1 0 1 1 A=1\nA 0 0 1 0 1 1 A=1\nA 0 0 1 0 1 1 A=1\nY 1\nE\n",
         false},
        {"| comment\n\nV 53\r\nY 1\r\nE\r\n", true},
        {"", false},
    };
    for (const Case& c : cases) {
        WriteFile(Path(), c.text);
        EXPECT_EQ(TDxReader::IsViewDrawFile(Path()), c.viewDraw) << c.text;
    }
    // A file that cannot be opened is answered with false, not with an exception.
    EXPECT_FALSE(TDxReader::IsViewDrawFile(folder_.path() + "missing.1"));
}

TEST_F(GableReader, NumberedFilesOrderByNameThenNumber) {
    TDxFileList list;
    // Seven names go in and six come out: "X.01" equals "x.1", as case is ignored and 01 is the
    // number 1, and the first one added is kept. Numbers compare as numbers, so 9 comes before 10,
    // and "foo.x", which has none, follows the numbered files of that name.
    for (const char* name : {"FOO.10", "foo.9", "foo.2", "x.1", "X.01", "foo.x", "bar.3"}) list.Add(name);
    std::vector<std::string> order;
    for (int i = 0; i < list.Count(); ++i) order.push_back(list.Strings(i));
    EXPECT_EQ(order, (std::vector<std::string>{"bar.3", "foo.2", "foo.9", "FOO.10", "foo.x", "x.1"}));
    AnsiString name;
    int32_t number = 0;
    EXPECT_TRUE(SplitNumberedName("res.12", name, number));
    EXPECT_EQ(name, "res");
    EXPECT_EQ(number, 12);
    // At least one digit must follow the dot, and nothing but digits.
    EXPECT_FALSE(SplitNumberedName("res.", name, number));
    EXPECT_FALSE(SplitNumberedName("res", name, number));
    EXPECT_FALSE(SplitNumberedName("res.a", name, number));
}

// The code is 0 on success, otherwise the position, counted from 1, of the character where parsing
// failed. "1,5" gives 2 because a comma is never a decimal point, and "1e" gives 2 because the
// exponent has no digits. "inf" and "nan" fail at once.
TEST_F(GableReader, NumbersAreDecimalWholeTokensWithoutTheLocale) {
    struct Case {
        const char* token;
        int code;
        double value;
    } cases[] = {{"12", 0, 12},   {"-1.5", 0, -1.5}, {"+2e3", 0, 2000}, {".5", 0, 0.5}, {"1,5", 2, 0},
                 {"inf", 1, 0},   {"nan", 1, 0},     {"1e", 2, 0},      {"x", 1, 0},    {"5.", 0, 5}};
    for (const Case& c : cases) {
        int code = 0;
        const double v = ParseDecimal(c.token, code);
        EXPECT_EQ(code, c.code) << c.token;
        // The value is compared only after a successful parse.
        if (c.code == 0) {
            EXPECT_EQ(v, c.value) << c.token;
        }
    }
    int32_t rounded = 0;
    // Halves go to the even neighbour: 2.5 to 2, but 3.5 to 4.
    for (auto [v, r] : std::initializer_list<std::pair<double, int32_t>>{{2.5, 2}, {3.5, 4}, {-2.5, -2}}) {
        ASSERT_TRUE(RoundToInt32(v, rounded));
        EXPECT_EQ(rounded, r) << v;
    }
    // 3e10 is beyond the largest 32-bit value, 2147483647, and is refused rather than wrapped.
    EXPECT_FALSE(RoundToInt32(3e10, rounded));
}

TEST_F(GableReader, TheSheetFixtureReadsIntoItsListsAndDumps) {
    auto sheet = std::make_unique<TDxSheet>();
    TDxReader reader;
    ASSERT_TRUE(reader.ReadFile(Fixture("top.1"), log_.get(), sheet.get()));
    EXPECT_EQ(sheet->Components.size(), 1u);
    EXPECT_EQ(sheet->Nets.size(), 1u);
    EXPECT_EQ(sheet->Others.size(), 5u);
    // "F Case UTL" is reported; "|R" lines, "K" and "i" are not.
    EXPECT_EQ(log_->All(), "V:Skip line 4 Key F File " + Fixture("top.1") + "\n");
    TAsciiWriter writer;
    // Has to come before Write, so that the output is gathered in writer.Text.
    writer.EnableText();
    sheet->Write(writer);
    // Compares line breaks and indentation as well, so a change to the layout of the dump shows up
    // here.
    EXPECT_TRUE(Contains(writer.Text, "<component_list count=\"1\">\n    <obj i=\"0\">\n        <type>component</type>"))
        << writer.Text;
    EXPECT_TRUE(Contains(writer.Text, "<net_list count=\"1\">")) << writer.Text;
    EXPECT_TRUE(Contains(writer.Text, "<other_list count=\"5\">")) << writer.Text;
    EXPECT_TRUE(Contains(writer.Text, "<name>REFDES</name>\n")) << writer.Text;
    // The two blanks inside the text survive both the reading and the dump.
    EXPECT_TRUE(Contains(writer.Text, "<string>a note  on the sheet</string>")) << writer.Text;
}

TEST_F(GableReader, SymbolsAreNamedAfterTheirUpperCasedFileName) {
    TDxReader reader;
    std::unique_ptr<TDxSymbol> symbol = reader.ReadSymbol(Fixture("lib1/sym/res.1"), log_.get());
    ASSERT_NE(symbol, nullptr);
    // The file number is part of the symbol's name.
    EXPECT_EQ(symbol->GetName(), "RES.1");
    EXPECT_EQ(symbol->GetPinCount(), 2);
    EXPECT_EQ(symbol->Children().size(), 3u);  // the "U" records
    // A file that is not a ViewDraw file gives a null symbol.
    EXPECT_EQ(reader.ReadSymbol(Fixture("lib1/sym/notes.txt"), log_.get()), nullptr);
}

// Every cut of every fixture file, and a zero-byte file, reads without a
// crash and keeps what came before the cut.
TEST_F(GableReader, CutFilesReadWithoutFault) {
    std::vector<std::string> files = {Fixture("top.1")};
    for (const char* folder : {"lib1/sym", "records"})
        for (const auto& entry : std::filesystem::directory_iterator(Fixture(folder))) files.push_back(entry.path());
    size_t cuts = 0;
    for (const std::string& file : files) {
        const std::string text = ReadFile(file);
        // Steps of 37 bytes: a file of 100 bytes is cut at 0, 37 and 74. The comma expression
        // counts the cuts along the way.
        for (size_t cut = 0; cut <= text.size(); cut += 37, ++cuts) {
            WriteFile(Path(), text.substr(0, cut));
            // Every file is read into a new symbol, sheet files included, so the reader also meets
            // records in a tree that is not their usual one.
            TDxSymbol symbol;
            TDxReader reader;
            const bool read = reader.ReadFile(Path(), log_.get(), &symbol);
            // Only the empty file has a fixed result. Whether a longer piece is accepted depends
            // on where the cut fell, so for those the test is that the read returns.
            if (cut == 0) {
                EXPECT_FALSE(read);
            }
        }
    }
    // top.1, the symbol folder and the record folder. A fixture added to either folder has to be
    // counted here.
    EXPECT_EQ(files.size(), 1u + 8u + 27u);
    // Each file gives at least the cut at 0, so a larger total shows that longer pieces were read
    // as well.
    EXPECT_GT(cuts, files.size());
    // Cut before its "E" line, a symbol keeps its pins; only the record still
    // being built when the file ends is lost (the last "#" of pin 2).
    const std::string text = ReadFile(Fixture("lib1/sym/res.1"));
    // Searches from the end, since an earlier line could also end in "E".
    WriteFile(Path(), text.substr(0, text.rfind("E\n")));
    TDxSymbol symbol;
    TDxReader reader;
    // The reader accepts a null log.
    ASSERT_TRUE(reader.ReadFile(Path(), nullptr, &symbol));
    ASSERT_EQ(symbol.GetPinCount(), 2);
    EXPECT_EQ(symbol.GetPin(0)->GetPinNumberText(), "1");
    EXPECT_EQ(symbol.GetPin(1)->GetPinNumberText(), "");
}

// A file read once into memory gives the objects and messages of the file
// read from disk, whatever its line ends, length or damage.
TEST_F(GableReader, AFileReadFromMemoryReadsAsTheFileItself) {
    const std::string longValue(70000, 'x');  // longer than one disk buffer
    // Covers both line ends, a bad record, a file that stops in the middle of its last line, one
    // without "E", one without a header and an empty one.
    const std::string cases[] = {
        std::string(kHead) + "A 10 20 8 0 1 1 REFDES=U1\nT 0 0 8 0 1 a text\nE\n",
        "V 53\r\nY 0\r\nA 0 0 8 0 1 3 DESC=ab\r\n+cd\r\nQ what\r\nE\r\n",
        std::string(kHead) + "A 0 0 8 0 1 3 LONG=" + longValue + "\nT 0 0 8 0 1 last",  // no final line end
        std::string(kHead) + "P 1 x y\nN 1\nJ 0 0 1\n| note\n",
        "no header at all\n",
        "",
    };
    for (const std::string& text : cases) {
        WriteFile(Path(), text);
        TDxSheet fromDisk, fromMemory;
        ComPtr<RecordingLog> diskLog = NewLog(), memoryLog = NewLog();
        TDxReader plain;
        const bool readFromDisk = plain.ReadFile(Path(), diskLog.get(), &fromDisk);
        // Declared before the reader that holds a pointer to it, so it is destroyed after that
        // reader.
        TDxFileCache cache;
        TDxReader cached(&cache);
        // Compared with the result from disk instead of a fixed value, because some of the cases
        // are not readable files. The messages print only 60 characters to keep the 70000 of the
        // long value out.
        EXPECT_EQ(cached.ReadFile(Path(), memoryLog.get(), &fromMemory), readFromDisk) << text.substr(0, 60);
        TAsciiWriter a, b;
        a.EnableText();
        b.EnableText();
        // Comparing the two dumps compares the whole trees without naming each field.
        fromDisk.Write(a);
        fromMemory.Write(b);
        EXPECT_EQ(b.Text, a.Text) << text.substr(0, 60);
        EXPECT_EQ(memoryLog->All(), diskLog->All()) << text.substr(0, 60);
    }
    // The long value came through whole.
    WriteFile(Path(), cases[2]);
    TDxSheet sheet;
    TDxFileCache cache;
    TDxReader reader(&cache);
    ASSERT_TRUE(reader.ReadFile(Path(), nullptr, &sheet));
    const TDxAttribute* a = FirstAttribute(sheet);
    ASSERT_NE(a, nullptr);
    // Needed besides the comparison above, which would also hold if both ways cut the value at the
    // same place.
    EXPECT_EQ(a->Value, longValue);
}

// Each file is read from disk once until the cache is cleared, a missing
// one as well; what changes on disk meanwhile is not seen.
TEST_F(GableReader, TheFileCacheReadsEachFileOnceUntilCleared) {
    const std::string path = folder_.path() + "res.1";
    const std::string missing = folder_.path() + "none.1";
    WriteFile(path, "first");
    TDxFileCache cache;
    ASSERT_NE(cache.Text(path), nullptr);
    EXPECT_EQ(*cache.Text(path), "first");
    EXPECT_EQ(cache.Text(missing), nullptr);
    EXPECT_EQ(cache.Text(missing), nullptr);
    // Five calls so far but two reads, one for each path; the failed lookup is remembered as well.
    EXPECT_EQ(cache.ReadCount(), 2);
    WriteFile(path, "second");
    WriteFile(missing, "now here");
    EXPECT_EQ(*cache.Text(path), "first");
    EXPECT_EQ(cache.Text(missing), nullptr);
    EXPECT_EQ(cache.ReadCount(), 2);
    // Forgets the texts but not the count, which goes on from 2 to 4 with the two reads below.
    cache.Clear();
    EXPECT_EQ(*cache.Text(path), "second");
    // The file that was missing is found now, since Clear also drops the remembered failures.
    ASSERT_NE(cache.Text(missing), nullptr);
    EXPECT_EQ(*cache.Text(missing), "now here");
    EXPECT_EQ(cache.ReadCount(), 4);
}

TEST_F(GableReader, TheRealSheetReads) {
    const std::string path = std::string(QUORIN_REALDATA_DIR) + "/dxdesigner/HarlemShake/sch/HarlemShakeDetector.1";
    QUORIN_NEED_REALDATA(path);
    auto sheet = std::make_unique<TDxSheet>();
    TDxReader reader;
    ASSERT_TRUE(reader.ReadFile(path, log_.get(), sheet.get()));
    EXPECT_EQ(sheet->Components.size(), 10u);
    EXPECT_EQ(sheet->Nets.size(), 10u);
    // Summed over all segments, as a label belongs to a segment and not to the net itself.
    size_t labels = 0;
    for (const auto& n : sheet->Nets)
        for (const auto& s : n->Segments) labels += s->Labels.size();
    EXPECT_GT(labels, 0u);
    // Only the record outside the table ("F") is reported.
    for (const std::string& line : log_->Lines) EXPECT_EQ(line.rfind("V:Skip line ", 0), 0u) << line;
    // One skipped record and no errors in the whole sheet.
    EXPECT_EQ(log_->Lines.size(), 1u) << log_->All();
}

}  // namespace
