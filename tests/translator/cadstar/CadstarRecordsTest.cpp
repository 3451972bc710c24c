// The CADSTAR records parsed from single nodes: header and units, message
// lists, codes, layers, texts, symbols, part definitions, display colours and
// the schematic text helpers.
#include <climits>
#include <cmath>

#include "CadstarTestHelper.h"
#include "CsComponentDef.h"
#include "CsPart.h"
#include "CsPcbArchive.h"
#include "CsSchDisplay.h"
#include "SchTranslateUtils.h"
#include "TranslateUtils.h"

using namespace cadstartest;

namespace {

// Parses the first record of text into object; answers ParseNode's result.
bool ParseRecord(TCsObject& object, const std::string& text) {
    auto parsed = ParseArchiveText(text);
    return object.ParseNode(parsed->Root.Child(0));
}

struct TAngleCase {
    const char* Format;
    double Angle;
    double Degrees;
};

// The LAYOUT rows 2 7 and 2 8 give angles in tenths of a degree, so 900 / 10 = 90. LAYOUT 2 9 and
// the DESIGN rows give thousandths, so 90000 / 1000 = 90. The limit goes with the kind of file:
// DESIGN 3 0 already uses thousandths.
TEST(CadstarUnits, AngleUnitFollowsTheFormatVersion) {
    const TAngleCase cases[] = {
        {"(HEADER (FORMAT LAYOUT 2 8))", 900, 90},
        {"(HEADER (FORMAT LAYOUT 2 7))", 450, 45},
        {"(HEADER (FORMAT LAYOUT 2 9))", 90000, 90},
        {"(HEADER (FORMAT DESIGN 3 0))", 90000, 90},
        {"(HEADER (FORMAT DESIGN 3 8))", 90000, 90},
    };
    for (const TAngleCase& c : cases) {
        TCsHeader header;
        ASSERT_TRUE(ParseRecord(header, c.Format));
        SetCurrentHeader(&header);
        EXPECT_DOUBLE_EQ(ArchiveAngleToDegrees(c.Angle), c.Degrees) << c.Format;
    }
    // The conversion takes no header argument and reads the current one, which is shared state.
    // The headers of the loop are gone by now, so it is cleared first. Without a header, angles
    // are taken as thousandths of a degree.
    SetCurrentHeader(nullptr);
    EXPECT_DOUBLE_EQ(ArchiveAngleToDegrees(90000), 90);
}

TEST(CadstarUnits, HeaderKeepsItsOtherChildWhenTheFormatFails) {
    // Each format here lacks a number or has a word in place of one. The record fails on its own,
    // yet the header around it still succeeds and goes on to its next child.
    for (const char* format : {"(FORMAT LAYOUT)", "(FORMAT LAYOUT two 8)", "(FORMAT LAYOUT 2 x)", "(FORMAT)"}) {
        TCsHeader header;
        const std::string text = std::string("(HEADER ") + format + " (RESOLUTION (METRIC HUNDREDTH MICRON)))";
        EXPECT_TRUE(ParseRecord(header, text)) << format;
        TCsFormat alone;
        EXPECT_FALSE(ParseRecord(alone, format)) << format;
        EXPECT_EQ(header.Resolution.UnitsName, "METRIC") << format;
        EXPECT_EQ(header.Resolution.UnitsValue, "HUNDREDTH MICRON") << format;
    }
    TCsResolution empty;
    EXPECT_FALSE(ParseRecord(empty, "(RESOLUTION)"));
}

TEST(CadstarUnits, LengthsAreHundredthsOfAMicron) {
    TCsResolution resolution;
    // The resolution text never changes the divisor.
    ASSERT_TRUE(ParseRecord(resolution, "(RESOLUTION (IMPERIAL THOU))"));
    SetCurrentResolution(&resolution);
    // A mil is 25.4 microns, which is 2540 hundredths of a micron, and the host counts 10000
    // coordinate units to the mil. So -1270 is minus half a mil, or -5000 units.
    EXPECT_DOUBLE_EQ(ArchiveUnitsToMils(2540), 1.0);
    EXPECT_DOUBLE_EQ(ArchiveUnitsToMils(-25400), -10.0);
    EXPECT_EQ(ArchiveUnitsToCoord(2540), 10000);
    EXPECT_EQ(ArchiveUnitsToCoord(-1270), -5000);
    EXPECT_EQ(ToHostCoord(2540), 10000);
    EXPECT_EQ(ToHostCoord(0.381), 2);  // 1.5 to the even neighbour
    EXPECT_EQ(ToHostCoord(0.127), 0);  // 0.5 to the even neighbour
    // A damaged archive's length beyond the host's range is held at its edge.
    EXPECT_EQ(ToHostCoord(5.08e10), INT32_MAX);
    // The value is far out of range: 5.08e10 / 2540 is 2e7 mils, or 2e11 host units, against a
    // limit near 2.1e9. Converting such a double to a 32-bit integer without the clamp is
    // undefined behaviour in C++.
    EXPECT_EQ(ToHostCoord(-5.08e10), INT32_MIN);
    // NaN compares false with both limits, so a plain clamp would let it through; it has to come
    // out as 0.
    EXPECT_EQ(ToHostCoord(std::nan("")), 0);
    SetCurrentResolution(nullptr);
}

TEST(CadstarMessages, EachDistinctMessageOnceInSortedOrder) {
    ComPtr<TRecordingLog> log(new TRecordingLog());
    SetLogSection(log.get());
    ClearMessages();
    // A flush with no pending messages writes no line, not even its title, which is why the
    // expected log starts with Translate Text.
    FlushMessagesToLogSection("Nothing to say");
    AddMessage("zeta problem");
    AddMessage("Alpha problem");
    AddMessage("ALPHA PROBLEM");
    AddMessage("zeta problem");
    FlushMessagesToLogSection("Translate Text");
    EXPECT_EQ(MessageCount(), 0);
    AddMessage("second stage");
    FlushMessagesToLogSection("Translate Figures");
    // Each line with its kind (1 a warning), so that the log counts it.
    EXPECT_EQ(log->Lines(), (std::vector<std::string>{"Translate Text: 1 Alpha problem", "Translate Text: 1 zeta problem",
                                                      "Translate Figures: 1 second stage"}));
    // Without a log section nothing is lost.
    SetLogSection(nullptr);
    AddMessage("kept");
    // With no log set the flush leaves the list as it is, and the message waits for a later flush.
    // The list is shared between tests, so it is cleared at the end.
    FlushMessagesToLogSection("Lost?");
    EXPECT_EQ(MessageCount(), 1);
    ClearMessages();
    EXPECT_EQ(MessageCount(), 0);
}

// A thing dropped is an error, a change made a warning; a text given both
// ways is the graver.
TEST(CadstarMessages, EachMessageKeepsItsKind) {
    ComPtr<TRecordingLog> log(new TRecordingLog());
    SetLogSection(log.get());
    ClearMessages();
    AddMessage("Translate hatched shape as open shape");
    AddError("Symbol ref \"X\" not found");
    // Two texts are given both ways, in opposite orders and with different case. The error wins
    // either way, and the spelling that came first stays: Both ways and Other way, not their later
    // forms.
    AddMessage("Both ways");
    AddError("BOTH WAYS");
    AddError("Other way");
    AddMessage("other way");
    EXPECT_EQ(PendingMessageKind("translate HATCHED shape as open shape"), cLogWarning);
    EXPECT_EQ(PendingMessageKind("Both ways"), cLogError);
    // -1 stands for no pending message; 0 would not do, since it is the kind of an error.
    EXPECT_EQ(PendingMessageKind("Never said"), -1);
    FlushMessagesToLogSection("Translate symbol \"SI1\"");
    EXPECT_EQ(log->Lines(), (std::vector<std::string>{"Translate symbol \"SI1\": 0 Both ways",
                                                      "Translate symbol \"SI1\": 0 Other way",
                                                      "Translate symbol \"SI1\": 0 Symbol ref \"X\" not found",
                                                      "Translate symbol \"SI1\": 1 Translate hatched shape as open shape"}));
    SetLogSection(nullptr);
}

struct TPairCase {
    const char* Text;
    bool Ok;
    const char* Name;
    const char* Value;
};

TEST(CadstarValues, NamePairsAndPinMaps) {
    const TPairCase pairs[] = {
        {"NAND2 (A)", true, "NAND2", "A"},
        {"\"My Part\" (\"x y\")", true, "My Part", "x y"},
        {"RES ()", true, "RES", ""},
        {"  ", false, "", ""},
    };
    for (const TPairCase& c : pairs) {
        TNamePair p;
        EXPECT_EQ(p.ParseString(c.Text), c.Ok) << c.Text;
        EXPECT_EQ(p.Name, c.Name) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(p.Value, c.Value) << c.Text;
        }
    }
    const TPairCase pinNames[] = {{"1=A1", true, "1", "A1"}, {"1=", false, "1", ""}, {"=A", true, "A", ""}};
    for (const TPairCase& c : pinNames) {
        TPinName p;
        TStringTokenizer t(c.Text);
        // The part after the equals sign decides: 1= fails, while =A parses although nothing
        // stands before the sign.
        EXPECT_EQ(p.Parse(t), c.Ok && *c.Value) << c.Text;
    }
    // A label needs quotes with something between them, so empty quotes and the bare word Out are
    // both refused and leave the value empty.
    const TPairCase labels[] = {{"3=\"Out\"", true, "3", "Out"}, {"3=\"\"", false, "3", ""}, {"3=Out", false, "3", ""}};
    for (const TPairCase& c : labels) {
        TPinLabel p;
        TStringTokenizer t(c.Text);
        EXPECT_EQ(p.Parse(t), c.Ok) << c.Text;
        EXPECT_EQ(p.Value, c.Value) << c.Text;
    }
    TPinPadMap map;
    // The text splits at the dot and at the exclamation mark into two integers and a rest kept as
    // text. A word in place of either number, or no dot at all, makes the parse fail.
    TStringTokenizer good("12.3!TD");
    ASSERT_TRUE(map.Parse(good));
    EXPECT_EQ(map.First, 12);
    EXPECT_EQ(map.Second, 3);
    EXPECT_EQ(map.Rest, "TD");
    for (const char* bad : {"x.1!I", "1.y!I", "7"}) {
        TPinPadMap m;
        TStringTokenizer t(bad);
        EXPECT_FALSE(m.Parse(t)) << bad;
    }
}

// Long record values may be wrapped: every archive blank separates words.
TEST(CadstarValues, ValuesMaySpanLines) {
    TCsPoint point;
    ASSERT_TRUE(ParseRecord(point, "(PT 100\r\n\t  -200)"));
    EXPECT_DOUBLE_EQ(point.X, 100);
    EXPECT_DOUBLE_EQ(point.Y, -200);
    TCsLineCode code;
    ASSERT_TRUE(ParseRecord(code, "(LINECODE LC1\n\"Wrapped name\"\n  2540)"));
    EXPECT_EQ(code.Name, "Wrapped name");
    EXPECT_DOUBLE_EQ(code.Width, 2540);
}

TEST(CadstarCodes, LineCodesFontsAndTerminalCodes) {
    struct TWidthCase {
        double Mils;
        int Class;
    };
    // The limits are 1, 20 and 40 mils, and a width equal to a limit already belongs to the class
    // above: 19.99 is class 1, 20 is class 2.
    const TWidthCase widths[] = {{0.5, 0}, {1, 1}, {19.99, 1}, {20, 2}, {39.9, 2}, {40, 3}};
    for (const TWidthCase& c : widths) {
        TCsLineCode code;
        code.Width = c.Mils * 2540;
        EXPECT_EQ(code.SchLineWidth(), c.Class) << c.Mils;
    }
    TCsLineCode fromLine;
    TStringTokenizer line("L LC7 254-3");
    ASSERT_TRUE(fromLine.ParseLineTokens(line));
    EXPECT_EQ(fromLine.Id, "LC7");
    EXPECT_DOUBLE_EQ(fromLine.Width, 254);
    TCsCodeDefs defs;
    auto first = std::make_unique<TCsLineCode>();
    first->Id = "LC1";
    auto again = std::make_unique<TCsLineCode>();
    again->Id = "lc1";
    // AddLineCode takes the pointer by reference and takes over the object just when it accepts
    // the code. A duplicate, found without regard to case, is refused and stays owned by the
    // caller.
    EXPECT_TRUE(defs.AddLineCode(first));
    EXPECT_FALSE(defs.AddLineCode(again));
    ASSERT_TRUE(again);  // still the caller's
    EXPECT_EQ(defs.FindLineCode("Lc1")->Id, "LC1");
    TCsLineCode styled;
    ASSERT_TRUE(ParseRecord(styled, "(LINECODE LC1 \"Dash\" 500 (STYLE dashed))"));
    EXPECT_EQ(styled.Style, "DASHED");

    struct TFontCase {
        const char* Text;
        bool Ok, Bold, Italic;
    };
    // Of the weights here 700 alone counts as bold: 600 and 800 are both plain. A font needs its
    // name as well as its weight.
    const TFontCase fonts[] = {
        {"(FONT \"Arial\" 700)", true, true, false},
        {"(FONT \"Arial\" 600 (ITALIC))", true, false, true},
        {"(FONT \"Arial\" 800)", true, false, false},
        {"(FONT \"Arial\")", false, false, false},
        {"(FONT 700)", false, false, false},
    };
    for (const TFontCase& c : fonts) {
        TCsFont font;
        EXPECT_EQ(ParseRecord(font, c.Text), c.Ok) << c.Text;
        EXPECT_EQ(font.Bold, c.Bold) << c.Text;
        EXPECT_EQ(font.Italic, c.Italic) << c.Text;
    }
    TCsTerminalCode round;
    ASSERT_TRUE(ParseRecord(round, "(TERMINALCODE TR1 \"Dot\" (FILLED) (ROUND 50))"));
    EXPECT_TRUE(round.Filled);
    EXPECT_EQ(round.Shape, 1);
    EXPECT_DOUBLE_EQ(round.Size1, 50);
    TCsTerminalCode cross;
    ASSERT_TRUE(ParseRecord(cross, "(TERMINALCODE TR2 \"X\" (CROSS 30 40))"));
    EXPECT_EQ(cross.Shape, 4);
    EXPECT_DOUBLE_EQ(cross.Size2, 40);
    EXPECT_FALSE(cross.Filled);
    TCsTextCode text;
    EXPECT_FALSE(ParseRecord(text, "(TEXTCODE TC1 \"Small\" 10 20)"));
}

TEST(CadstarLayers, NamesTypesAndNumbers) {
    struct TLayerCase {
        const char* Text;
        bool Ok;
        const char* Name;
        int Type;
        int Number;
        const char* TypeText;
    };
    // One pair of outer parentheses is taken off a layer name, and just when both are there: (Top)
    // becomes Top, ((Top)) becomes (Top), and Top) stays. A name that is empty after that fails
    // the record. A layer number that cannot be read stays 0 without failing it.
    const TLayerCase cases[] = {
        {"(LAYER L1 \"(Top)\" (ELEC 1))", true, "Top", 7, 1, "Electrical"},
        {"(LAYER L1 \"((Top))\" (POWER 3))", true, "(Top)", 10, 3, "Power Plane"},
        {"(LAYER L1 \"Top)\" (ELEC x))", true, "Top)", 7, 0, "Electrical"},
        {"(LAYER L1 \"()\" (ELEC 1))", false, "", 0, 0, ""},
        {"(LAYER L1 \"Mask\" (NONELEC 4) (LASUBTYP LAYERSUBTYPE_SOLDERRESIST))", true, "Mask", 8, 4,
         "Non-Electrical (Solder Resist)"},
        {"(LAYER L1 \"Paste\" (NONELEC 5) (LASUBTYP layersubtype_paste))", true, "Paste", 8, 5, "Non-Electrical (Paste)"},
        {"(LAYER L1 \"Place\" (NONELEC 6) (LASUBTYP LAYERSUBTYPE_PLACEMENT))", true, "Place", 8, 6,
         "Non-Electrical (Placement)"},
        {"(LAYER L1 \"Other\" (NONELEC 7) (LASUBTYP SOMETHING))", true, "Other", 8, 7, "Non-Electrical"},
        {"(LAYER L1 \"Doc\" (DOC))", true, "Doc", 9, 0, "Documentation"},
        {"(LAYER L1 \"Build\" (CONSTRUCTION))", true, "Build", 11, 0, "Construction"},
        {"(LAYER L1 \"All\" (ALLELEC))", true, "All", 2, 0, ""},
        {"(LAYER L1 \"Comp\" (ASSCOMPCOPP))", true, "Comp", 5, 0, ""},
        {"(LAYER L1)", false, "", 0, 0, ""},
    };
    for (const TLayerCase& c : cases) {
        TCsLayer layer;
        EXPECT_EQ(ParseRecord(layer, c.Text), c.Ok) << c.Text;
        EXPECT_EQ(layer.Name, c.Name) << c.Text;
        // A record that does not parse has none of its children read.
        EXPECT_EQ(layer.LayerType, c.Type) << c.Text;
        EXPECT_EQ(layer.Number, c.Number) << c.Text;
        EXPECT_EQ(layer.LayerTypeText(), c.TypeText) << c.Text;
        EXPECT_EQ(layer.IsElectrical(), c.Type == 7 || c.Type == 10) << c.Text;
        EXPECT_EQ(layer.HostLayer, 0u);
    }
    TCsLayer made;
    // BIAS and MAKE sit inside the ELEC child, not beside it. The material is kept although the
    // thickness after it is no number and stays 0.
    ASSERT_TRUE(ParseRecord(made, "(LAYER L2 \"Inner\" (ELEC 2 (BIAS Y_BIASED) (MAKE FR4 x)))"));
    EXPECT_EQ(made.Bias, "Y_BIASED");
    EXPECT_EQ(made.Material, "FR4");
    EXPECT_DOUBLE_EQ(made.Thickness, 0);
}

TEST(CadstarTexts, LinesAlignmentAndLocations) {
    TCsText text;
    ASSERT_TRUE(ParseRecord(text, "(TEXT T1 \"one\\ntwo\\n\" TC1 L1 (PT 10 20) (ORIENT 900 5) (MIRROR))"));
    std::vector<AnsiString> lines;
    text.GetLines(lines);
    // A backslash and n in the archive text split the lines, and a pair at the very end opens a
    // last, empty line.
    EXPECT_EQ(lines, (std::vector<AnsiString>{"one", "two", ""}));
    EXPECT_DOUBLE_EQ(text.Position.Y, 20);
    EXPECT_DOUBLE_EQ(text.Orientation, 900);
    EXPECT_TRUE(text.Mirror);
    EXPECT_FALSE(ParseRecord(text, "(TEXT T2 \"no code\")"));

    struct TAlignCase {
        const char* Align;
        const char* Justification;
        int32_t W, H, L, X, Y;
    };
    // The numbers fit W and H as the size of the whole text and L as the height of one line.
    // TOPRIGHT moves by the full size, -100 and -40; halves drop the fraction, so 41 / 2 is 20.
    // With no ALIGN the first line rests on the position, which makes y = L - H, or 30 - 90 = -60,
    // and JUSTIFICATION sets x. Where both are given ALIGN wins, and the unknown words move
    // nothing.
    const TAlignCase cases[] = {
        {"TOPRIGHT", "", 100, 40, 40, -100, -40},
        {"CENTERCENTER", "", 100, 40, 40, -50, -20},
        {"BOTTOMLEFT", "RIGHT", 100, 40, 40, 0, 0},
        {"CENTERLEFT", "", 101, 41, 10, 0, -20},
        {"TOPCENTER", "", 101, 40, 10, -50, -40},
        {"", "CENTER", 100, 40, 40, -50, 0},
        {"", "RIGHT", 100, 90, 30, -100, -60},
        {"", "", 100, 90, 30, 0, -60},
        {"NOWHERE", "SIDEWAYS", 100, 40, 40, 0, 0},
    };
    for (const TAlignCase& c : cases) {
        TCsText t;
        std::string record = "(TEXT T1 \"x\" TC1 L1";
        if (*c.Align) record += std::string(" (ALIGN ") + c.Align + ")";
        if (*c.Justification) record += std::string(" (JUSTIFICATION ") + c.Justification + ")";
        ASSERT_TRUE(ParseRecord(t, record + ")")) << record;
        int32_t x = 0, y = 0;
        t.AdjustForAlignment(c.W, c.H, c.L, x, y);
        EXPECT_EQ(x, c.X) << record;
        EXPECT_EQ(y, c.Y) << record;
    }

    TCsAttribute attribute;
    ASSERT_TRUE(ParseRecord(attribute, "(ATTR AT1 \"10K\" (ATTRLOC TC1 L3 (PT 5 6)))"));
    EXPECT_EQ(attribute.Location.TextCodeId, "TC1 L3");
    EXPECT_EQ(attribute.Location.LayerId, "");
    EXPECT_DOUBLE_EQ(attribute.Location.Position.X, 5);
    TCsTextLoc loc;
    // The words TC9 L9 follow the PT child, so the reader stores them in a nameless child and not
    // in the record's value. The text location has to collect them from there.
    ASSERT_TRUE(ParseRecord(loc, "(TEXTLOC AT1 (PT 1 2) TC9 L9 (ATTRREF  AT7 ))"));
    EXPECT_EQ(loc.TextCodeId, "TC9");
    EXPECT_EQ(loc.LayerId, "L9");
    EXPECT_EQ(loc.AttrRef, "AT7");
}

TEST(CadstarFigures, UnknownLineCodeTranslatesToNothing) {
    // Counts the shapes a translation reaches.
    struct TCountingShape : TCsShape {
        int* Calls;
        explicit TCountingShape(int* calls) : Calls(calls) {}
        void Translate(TCsHostObjectList&, const TCsLineCode*) override { ++*Calls; }
    };
    TCsPcbAssignments assignments;
    ASSERT_TRUE(ParseRecord(assignments, "(ASSIGNMENTS (CODEDEFS (LINECODE LC1 \"Thin\" 100)))"));
    int calls = 0;
    for (const char* code : {"LC1", "lc1", "LC2"}) {
        TCsFigure figure;
        ASSERT_TRUE(ParseRecord(figure, std::string("(FIGURE F1 ") + code + " L1)"));
        figure.Shapes.push_back(std::make_unique<TCountingShape>(&calls));
        figure.Shapes.push_back(std::make_unique<TCountingShape>(&calls));
        TCsHostObjectList list;
        figure.Translate(list, assignments);
    }
    // LC1 and lc1 find the same line code and reach two shapes apiece, 2 * 2 = 4; LC2 is not
    // defined, so its two shapes are skipped.
    EXPECT_EQ(calls, 4);
    TCsFigure noId;
    EXPECT_FALSE(ParseRecord(noId, "(FIGURE)"));
}

TEST(CadstarSymbols, ScaleMovesFiguresAndTextsAboutTheOrigin) {
    TCsSymbol symbol;
    ASSERT_TRUE(ParseRecord(symbol, "(SYMDEF S1 \"RES\" (PT 10 10))"));
    auto text = std::make_unique<TCsText>();
    text->Position.X = 20;
    text->Position.Y = 30;
    symbol.Texts.push_back(std::move(text));
    auto loc = std::make_unique<TCsTextLoc>();
    loc->Position.X = 20;
    symbol.TextLocs.push_back(std::move(loc));
    auto segment = std::make_unique<TCsShapeSegment>();
    for (double x : {0.0, 10.0, -5.0}) {
        auto p = std::make_unique<TCsPoint>();
        p->X = x;
        p->Y = x;
        segment->AddPoint(std::move(p));
    }
    auto shape = std::make_unique<TCsShape>();
    shape->Segments.push_back(std::move(segment));
    auto figure = std::make_unique<TCsFigure>();
    figure->Shapes.push_back(std::move(shape));
    symbol.Figures.push_back(std::move(figure));
    // Scaling keeps the origin (10, 10) fixed: a coordinate becomes 10 + (old - 10) * 2, so 20
    // goes to 30, 30 to 50, 0 to -10 and -5 to -20. A point on the origin stays where it is.
    symbol.Scale(2);
    EXPECT_DOUBLE_EQ(symbol.Texts[0]->Position.X, 30);
    EXPECT_DOUBLE_EQ(symbol.Texts[0]->Position.Y, 50);
    EXPECT_DOUBLE_EQ(symbol.TextLocs[0]->Position.X, 20);  // text locations stay
    const TCsShapeSegment* s = symbol.Figures[0]->Shapes[0]->Segment(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(symbol.Figures[0]->Shapes[0]->Segment(1), nullptr);
    EXPECT_DOUBLE_EQ(s->Points[0]->X, -10);
    EXPECT_DOUBLE_EQ(s->Points[1]->Y, 10);
    double x = 0, y = 0;
    s->LastPoint(x, y);
    EXPECT_DOUBLE_EQ(x, -20);
    TCsShapeSegment none;
    // A segment with no points answers 0, 0. It must write the values and not leave them alone,
    // since x still holds -20 from the call above.
    none.LastPoint(x, y);
    EXPECT_DOUBLE_EQ(x, 0);
    EXPECT_DOUBLE_EQ(y, 0);
}

TEST(CadstarSymbols, NamesTerminalsAndTextLocations) {
    TCsSymbol symbol;
    ASSERT_TRUE(ParseRecord(symbol, "(SYMDEF S1 \"RES\" (PT 5 6))"));
    EXPECT_EQ(symbol.DisplayName(), "RES");
    EXPECT_DOUBLE_EQ(symbol.Origin.X, 5);
    TCsSymbol alternate;
    ASSERT_TRUE(ParseRecord(alternate, "(SYMDEF S2 \"NAND\" \"B\")"));
    EXPECT_EQ(alternate.DisplayName(), "NAND (B)");
    TCsSymbol unnamed;
    EXPECT_FALSE(ParseRecord(unnamed, "(SYMDEF S3)"));

    TCsTerminal terminal;
    ASSERT_TRUE(ParseRecord(terminal, "(TERMINAL 3 TR1 (PT -5 7))"));
    EXPECT_EQ(terminal.Number, 3);
    EXPECT_DOUBLE_EQ(terminal.Position.Y, 7);
    EXPECT_FALSE(ParseRecord(terminal, "(TERMINAL 3)"));
    EXPECT_FALSE(ParseRecord(terminal, "(TERMINAL X TR1)"));

    TCsPcbAssignments assignments;
    ASSERT_TRUE(ParseRecord(assignments, "(ASSIGNMENTS (CODEDEFS (ATTRNAME AT1 \"Part Name\") (ATTRNAME AT2 \"Value\")))"));
    TCsPcbSymbol footprint;
    ASSERT_TRUE(ParseRecord(footprint, "(SYMDEF S1 \"RES\" (TEXTLOC AT1 TC1 L1 (ATTRREF AT2)) (TEXTLOC AT2 TC1 L1))"));
    // FindTextLoc compares a location's own id, exactly. The search by attribute name instead
    // turns the name into an id through the ATTRNAME codes, without regard to case, and matches
    // the ATTRREF: VALUE is AT2, which the first location refers to. Part Name is AT1, the first
    // location's own id but no location's ATTRREF, so nothing is found.
    EXPECT_EQ(footprint.FindTextLoc("AT2"), footprint.TextLocs[1].get());
    EXPECT_EQ(footprint.FindTextLoc("at2"), nullptr);
    EXPECT_EQ(footprint.FindTextLocByAttrName("VALUE", assignments), footprint.TextLocs[0].get());
    EXPECT_EQ(footprint.FindTextLocByAttrName("Part Name", assignments), nullptr);
}

TEST(CadstarParts, DefinitionsPinsAndEquivalences) {
    TCsComponentDefs defs;
    ASSERT_TRUE(ParseRecord(defs, R"((PARTS
        (PART P1 "First" (PARTDEFINITION "DEF"
            (GATEDEFINITION "A" "NAND" "" 3) (GATEDEFINITION "B" "NAND" "x" 3) (GATEDEFINITION "C" "NAND")
            (PARTDEFINITIONPIN 1 (PINTERM "A" 1) (PINNAME "IN1"))
            (PARTDEFINITIONPIN 14 (PINTERM "B" 2))
            (PARTDEFINITIONPIN P7 (PINNAME "bad"))
            (PINEQUIVALENCE 1 2) (PINEQUIVALENCE 3
               14)
            (SWAPGROUP (SWAPGATE A B) (SWAPGATE C))))
        (PART p1 "Second")
        (PART)))"));
    // Of three PART records one remains: p1 repeats P1 when case is ignored, and the last has no
    // name.
    ASSERT_EQ(defs.Components.Count(), 1);
    TCsComponent* part = defs.FindComponent("P1");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->Name, "First");
    const TCsComponentDef& d = part->Definition;
    EXPECT_EQ(d.Name, "DEF");
    // Gate C stops after its second word and is left out. Gate counts from 0, whereas GateIndex
    // counts from 1 and uses 0 for a name it does not know, so its result must not be passed to
    // Gate unchanged.
    ASSERT_EQ(d.GateCount(), 2);
    EXPECT_EQ(d.Gate(1)->SymbolRef.Value, "x");
    EXPECT_EQ(d.Gate(2), nullptr);
    EXPECT_EQ(d.GateIndex("B"), 2);
    EXPECT_EQ(d.GateIndex("b"), 0);
    ASSERT_EQ(d.Pins.size(), 2u);
    EXPECT_EQ(d.FindPin("B", 2), d.Pins[1].get());
    EXPECT_EQ(d.FindPin("A", 2), nullptr);
    // A pin without a PINNAME shows its number.
    EXPECT_EQ(d.FindPinById(14)->PinDisplayName(), "14");
    EXPECT_EQ(d.FindPinById(1)->PinDisplayName(), "IN1");
    struct TEquivalence {
        int Pin;
        const char* Group;
    };
    // Groups are named by their order in the definition, starting at 1. The second is wrapped over
    // two lines in the text, and 14 must still be found in it; a pin in no group gets an empty
    // name.
    for (const TEquivalence& e : {TEquivalence{2, "1"}, TEquivalence{14, "2"}, TEquivalence{5, ""}})
        EXPECT_EQ(d.PinEquivalenceGroupOf(e.Pin), e.Group) << e.Pin;
    ASSERT_EQ(d.SwapGroups.size(), 1u);
    EXPECT_EQ(d.SwapGroups[0]->SwapGates, (std::vector<std::vector<AnsiString>>{{"A", "B"}, {"C"}}));

    TCsPcbAssignments assignments;
    ASSERT_TRUE(ParseRecord(assignments, "(ASSIGNMENTS (CODEDEFS (ATTRNAME AT1 \"Value\")))"));
    TCsComponent withAttr;
    ASSERT_TRUE(ParseRecord(withAttr, "(PART P2 \"X\" (ATTR AT9 \"a\") (ATTR AT1 \"10K\"))"));
    // Attribute names are looked up through the ATTRNAME codes. AT9 has none and is passed over;
    // AT1 is called Value and matches value without regard to case. With no codes at all nothing
    // can match.
    ASSERT_NE(withAttr.FindAttributeByName("value", assignments), nullptr);
    EXPECT_EQ(withAttr.FindAttributeByName("value", assignments)->Value, "10K");
    TCsAssignments noCodes;
    EXPECT_EQ(withAttr.FindAttributeByName("value", noCodes), nullptr);
}

TEST(CadstarDisplay, ColoursByCodeAndDefault) {
    TCsSchDisplay display;
    ASSERT_TRUE(ParseRecord(display, R"((DISPLAY
        (COLORS (COLOR C1 (RGB 255 0 0)) (COLOR C2 (RGB 0 0 255)) (COLOR C3 (RGB 1 2)) (COLOR C1 (RGB 9 9 9)))
        (SCMITEMCOLORS (FIGURECOL (DFLTSETTINGS C1) (CODECOL LC1 C2) (CODECOL LC1 C3) (CODECOL LC2))
                       (SIGREFCOL (PINCOL C2)) (JUNCTIONCOL C2) (SIGNAMECOL C1)
                       (BLOCKCOL (OUTLINECOL (DFLTSETTINGS C2)) (PINCOL C1)))
        (BACKGROUND NONE)))"));
    // ColorRef puts red in the lowest byte and blue in the third, so blue 255 is 255 * 65536 =
    // 16711680. The second C1 is ignored, or this result would not be 255.
    EXPECT_EQ(display.Palette.FindColor("C1")->ColorRef(), 255);
    EXPECT_EQ(display.Palette.FindColor("C2")->ColorRef(), 16711680);
    // LC1 is listed twice and the first entry wins. LC2 names no colour and falls back to the
    // default, C1.
    EXPECT_EQ(display.FigureColor("LC1"), display.Palette.FindColor("C2"));
    EXPECT_EQ(display.FigureColor("LC2"), display.Palette.FindColor("C1"));
    EXPECT_EQ(display.FigureColor("lc1"), display.Palette.FindColor("C2"));
    EXPECT_EQ(display.JunctionColor(), display.Palette.FindColor("C2"));
    EXPECT_EQ(display.SignalNameColor(), display.Palette.FindColor("C1"));
    EXPECT_EQ(display.BlockOutlineColor("ANY"), display.Palette.FindColor("C2"));
    EXPECT_EQ(display.BlockPinColor(), display.Palette.FindColor("C1"));
    // PINCOL inside SIGREFCOL names one colour directly, with no list of codes, so that colour
    // answers for whatever code is asked, the empty one too.
    for (const char* code : {"", "LC1", "X"})
        EXPECT_EQ(display.ColorForCode(&display.SignalRefPinSettings(), code), display.Palette.FindColor("C2"));
    EXPECT_EQ(display.ColorForCode(nullptr, "LC1"), nullptr);
    EXPECT_EQ(display.TextColor("TC1"), nullptr);
    EXPECT_EQ(display.BackgroundColor(), nullptr);
    EXPECT_EQ(display.BusColor(), nullptr);
    // A colour whose RGB is incomplete still names itself; its RGB stays 0.
    ASSERT_NE(display.Palette.FindColor("C3"), nullptr);
    // The two numbers present fill red and green, 1 + 2 * 256 = 513, and the missing blue stays 0.
    EXPECT_EQ(display.Palette.FindColor("C3")->ColorRef(), 1 | (2 << 8));
}

TEST(CadstarSchematicText, FieldSubstitution) {
    struct TFieldCase {
        const char* Text;
        const char* Result;
    };
    // A known field that makes up the whole text becomes an expression with an equals sign, except
    // COMPANY_NAME, which leaves its bare name. Beside other text or a second field it leaves just
    // its name, so two DATE fields in a row give DATEDATE. DESIGN TITLE yields the words after it,
    // with their leading blank. An unknown or unclosed field stays as written.
    const TFieldCase cases[] = {
        {"plain text", "plain text"},
        {"<@SHEET_NAME@>", "=DocumentName"},
        {"<@SHEET_NUMBER@>", "=SheetNumber"},
        {"<@DATE@>", "=Date"},
        {"<@NUM_OF_SHEETS@>", "=SheetTotal"},
        {"<@COMPANY_NAME@>", "COMPANY_NAME"},
        {"Sheet <@SHEET_NUMBER@> of <@NUM_OF_SHEETS@>", "Sheet SHEET_NUMBER of NUM_OF_SHEETS"},
        {"<@DESIGN TITLE My board@>", " My board"},
        {"<@UNKNOWN@> x", "<@UNKNOWN@> x"},
        {"open <@DATE without end", "open <@DATE without end"},
        {"<@DATE@><@DATE@>", "DATEDATE"},
        {"a<@LONG_JOBNAME@>b", "aLONG_JOBNAMEb"},
    };
    for (const TFieldCase& c : cases) EXPECT_EQ(SubstituteFields(c.Text), c.Result) << c.Text;

    // Both quotes are removed and a backslash goes before each character between them. A lone
    // quote gives an empty name, while an opening quote with text but no partner leaves the name
    // as it is.
    const TFieldCase names[] = {
        {"'ABC'", "\\A\\B\\C"}, {"''", ""}, {"'", ""}, {"", ""}, {"'AB", "'AB"}, {"NET1", "NET1"},
    };
    for (const TFieldCase& c : names) EXPECT_EQ(QuotedNameToHost(c.Text), c.Result) << c.Text;
}

}  // namespace
