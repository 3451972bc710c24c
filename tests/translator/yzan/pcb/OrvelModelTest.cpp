// The Y-ZAN records read without a host: file words, units, skipped groups,
// styles, library contents, pattern and component definitions, and broken
// files.
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "OrvelAreas.h"
#include "OrvelCopperPour.h"
#include "OrvelDesign.h"
#include "OrvelDimensions.h"
#include "OrvelDrawObjects.h"
#include "OrvelLayerStack.h"
#include "OrvelPads.h"
#include "OrvelPatterns.h"
#include "OrvelPlacedPattern.h"
#include "OrvelPrintSettings.h"
#include "OrvelRooms.h"
#include "RT_PCBCoordinates.h"
#include "YZANTestHelper.h"

using yzantest::FixturePath;
using yzantest::ParsedFile;
using yzantest::TempFolder;

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A rejected file may leave Root with no library, so this answers null both for that and for a
// style the library lacks. Tests can then compare with nullptr directly instead of checking
// Library first.
const TOrvelPadStyleDef* Style(const ParsedFile& f, const char* name) {
    return f.Root->Library ? f.Root->Library->FindPadStyle(name) : nullptr;
}

// The first word of a file decides whether it is read. Each case writes the same library behind a
// different word, so a style "A" that can be found means that the word was taken and the reading
// went on into the library.
TEST(RootFile, AcceptsTheThreeFileWordsOnly) {
    struct Case {
        const char* Word;
        bool Accepted;
    };
    // The lower-case "yzan_ascii" shows that the words are compared without regard to case. The
    // last case starts with a group instead of a file word and is refused like a foreign word.
    const Case cases[] = {{"ORVEL_ASCII", true}, {"WemboPRO_ASCII", true}, {"yzan_ascii", true}, {"PADS_ASCII", false},
                          {"(library", false}};
    for (const Case& c : cases) {
        TempFolder folder;
        ParsedFile f(folder.Write("w.lia", std::string(c.Word) + " \"w\"\r\n(library \"L\" (padStyleDef \"A\"))\r\n"));
        EXPECT_EQ(Style(f, "A") != nullptr, c.Accepted) << c.Word;
        // The expected text spans two log lines, so it pins the section heading and the
        // indentation as well as the message. An accepted file must not contain it, which is why
        // the comparison is with the negated flag.
        EXPECT_EQ(Contains(f.LogText(), "Section : Load Messages\n        Error   : IO Error\n"), !c.Accepted)
            << c.Word << "\n" << f.LogText();
    }
}

TEST(RootFile, ConvertsNumbersByFileUnitsAndUnitWords) {
    struct Case {
        const char* Units;
        const char* Value;
        int32_t Expected;
    };
    // Coordinates have 10000 units to the mil, so 10 in is 10 * 1000 * 10000 = 100000000, and 1 mm
    // is 10000000 / 25.4, rounded to 393701. A unit word in the value beats the file units, with
    // or without a space before it. Unknown file units count as mil ("banana" with 3 gives 30000),
    // and "inch" is no unit word here, so "10 inch" in a mil file stays 10 mil.
    const Case cases[] = {
        {"in", "10", 100000000},   {"IN", "10 mm", 3937008}, {"in", "10 mil", 100000}, {"in", "10mm", 3937008},
        {"in", "10mil", 100000},   {"mm", "1", 393701},      {"MM", "1 in", 10000000}, {"Mil", "2.5", 25000},
        {"banana", "3", 30000},    {"mil", "10 inch", 100000},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        // The startRange group stands behind the value on purpose: a unit word split off by a
        // space, as in "10 mm", must be consumed with its number and leave the next group
        // readable.
        const std::string text = "ORVEL_ASCII \"u\"\r\n(asciiHeader (fileUnits " + std::string(c.Units) +
                                 "))\r\n(library \"L\" (padStyleDef \"A\" (holeDiam " + c.Value + ") (startRange 4)))\r\n";
        ParsedFile f(folder.Write("u.lia", text));
        const TOrvelPadStyleDef* style = Style(f, "A");
        ASSERT_NE(style, nullptr) << c.Units << " " << c.Value;
        EXPECT_EQ(style->HoleDiam, c.Expected) << c.Units << " " << c.Value;
        EXPECT_EQ(style->StartRange, 4) << c.Units << " " << c.Value;
    }
}

// The expected values come from the host's own conversion, not from a table, so the reader has to
// agree with StringToCoordPcbclass even on odd texts such as "-0", "5." or "1e2".
TEST(RootFile, PlainNumbersReadAsTheCoordinateConversionReadsThem) {
    // Whole and decimal numbers, signs, leading zeros, more digits than a
    // double holds, values beyond the coordinate range, and texts that are
    // no plain number (a unit word, an exponent).
    const char* const values[] = {"0",       "7",        "-7",         "-0",          "00",
                                  "007",     "12.5",     ".5",         "5.",          "-.25",
                                  "0.0001",  "33.33333", "2.54",       "1234567.891", "123456789012345678",
                                  "999999",  "-999999",  "1e2",        "2.5mil",      "1.27mm"};
    for (const char* units : {"mil", "mm", "in"}) {
        std::string pads;
        // All values go into one pattern, one pad each, so that pad i carries values[i]. The size
        // check further down must hold before the pads are indexed, since one dropped pad would
        // shift all those after it.
        for (const char* v : values) pads += std::string("(pad (padNum 1) (padStyleRef \"A\") (pt ") + v + " 0))";
        TempFolder folder;
        const std::string text = "ORVEL_ASCII \"u\"\r\n(asciiHeader (fileUnits " + std::string(units) +
                                 "))\r\n(library \"L\" (patternDef \"P\" (originalName \"P\") (multiLayer " + pads +
                                 ")))\r\n";
        ParsedFile f(folder.Write("c.lia", text));
        ASSERT_NE(f.Root->Library, nullptr);
        const auto* pattern = static_cast<const TOrvelPatternDef*>(f.Root->Library->PatternDefs.Find("P"));
        ASSERT_NE(pattern, nullptr);
        ASSERT_EQ(pattern->MultiLayerObjects.size(), std::size(values)) << units;
        for (size_t i = 0; i < std::size(values); ++i) {
            const AnsiString v = values[i];
            // Among these texts the letters i, l and m occur just in "mil" and "mm". "1e2" has
            // none of them, so it is treated as a value without a unit word and is scaled in an
            // inch file.
            const bool unitWord = v.find_first_of("ilm") != AnsiString::npos;
            bool imperial = std::string(units) != "mm";
            int32_t coord = 0;
            StringToCoordPcbclass(ShortString(v), coord, imperial);
            // The conversion knows imperial and metric but not inches, so a bare number in an inch
            // file is converted as mil and then multiplied by 1000. Anything below one unit is
            // lost before the scaling: "33.33333" becomes 333333 and then 333333000, not
            // 333333300. A value with its own unit word is already right and keeps the factor 1.
            const long double factor = std::string(units) == "in" && !unitWord ? 1000 : 1;
            const long double scaled = static_cast<long double>(coord) * factor;
            // An inch value can pass the 32-bit range once it is scaled, so the product is formed
            // in long double and held at INT32_MIN or INT32_MAX. Casting first would make the
            // expected value meaningless.
            const int32_t expected = scaled > INT32_MAX ? INT32_MAX : scaled < INT32_MIN ? INT32_MIN
                                                                                           : static_cast<int32_t>(scaled);
            const auto* pad = static_cast<const TOrvelPad*>(pattern->MultiLayerObjects[i].get());
            EXPECT_EQ(pad->Location.X, expected) << units << " " << v;
        }
    }
}

TEST(PcbDesign, PadsOfAStyleGatherUnderItsNameWhateverItsCaseAndOrder) {
    TOrvelPCBDesign design(nullptr);
    // Only the addresses of these ints matter. They serve as six distinct handles and are never
    // read through.
    int handles[6] = {};
    const char* const styles[] = {"ps", "PS", "Qs", "ps", "qS", "Ps"};
    for (size_t i = 0; i < std::size(styles); ++i) design.AddPadOfStyle(styles[i], &handles[i]);
    ASSERT_EQ(design.PadsOfStyle.size(), 2u);
    const std::vector<PcbHandle>* ps = design.GetPadsOfStyle("pS");
    const std::vector<PcbHandle>* qs = design.GetPadsOfStyle("QS");
    ASSERT_TRUE(ps && qs);
    // Handles come back in the order they were added, across all spellings of the name: positions
    // 0, 1, 3 and 5 were added as "ps", "PS", "ps" and "Ps".
    EXPECT_EQ(*ps, (std::vector<PcbHandle>{&handles[0], &handles[1], &handles[3], &handles[5]}));
    EXPECT_EQ(*qs, (std::vector<PcbHandle>{&handles[2], &handles[4]}));
    // Each keeps the name it was first given.
    EXPECT_EQ(design.PadsOfStyle.begin()->second.first, "ps");
    EXPECT_EQ(std::next(design.PadsOfStyle.begin())->second.first, "Qs");
    // A style without pads gives a null pointer, not an empty list, so a caller has to test the
    // result before walking it.
    EXPECT_EQ(design.GetPadsOfStyle("R"), nullptr);
}

// A reading for the analysis keeps what the analysis looks at (placements,
// design views, dimensions, layers, component instances) as the full reading
// has it, and drops the nets and the drawn primitives of the design.
TEST(PcbDesign, AReadingForTheAnalysisKeepsWhatTheAnalysisReads) {
    const std::string path = FixturePath("design_primitives.pcb");
    ParsedFile full(path);
    std::unique_ptr<TYZANParser> parser = yzantest::NewParser(path);
    // The flag has to be set before Parse runs, which is why this reading builds the parser and
    // the root by hand, while the full one uses ParsedFile. The root is handed a raw pointer to
    // the parser, so the parser is declared first and thus destroyed last.
    parser->AnalysisOnly = true;
    TOrvelAsciiFile root(parser.get(), nullptr, nullptr, path);
    root.Parse();
    const TOrvelPCBDesign* a = root.OwnedDesign.get();
    const TOrvelPCBDesign* f = full.Root->OwnedDesign.get();
    ASSERT_TRUE(a && f && root.OwnedNetlist && full.Root->OwnedNetlist);
    std::vector<TOrvelObject*> patternsA, patternsF;
    a->CollectPatterns(patternsA);
    f->CollectPatterns(patternsF);
    // Without this check a fixture without placements would let the loop below pass without
    // comparing anything. The size comparison after it is fatal too, because patternsA is indexed
    // with the count of patternsF.
    ASSERT_FALSE(patternsF.empty());
    ASSERT_EQ(patternsA.size(), patternsF.size());
    for (size_t i = 0; i < patternsF.size(); ++i)
        EXPECT_EQ(static_cast<TOrvelPattern*>(patternsA[i])->RefDes.str(),
                  static_cast<TOrvelPattern*>(patternsF[i])->RefDes.str());
    ASSERT_FALSE(f->Dimensions.empty());
    ASSERT_EQ(a->Dimensions.size(), f->Dimensions.size());
    for (size_t i = 0; i < f->Dimensions.size(); ++i)
        EXPECT_EQ(a->Dimensions[i]->DimensionId, f->Dimensions[i]->DimensionId);
    EXPECT_EQ(a->LayerDefs.size(), f->LayerDefs.size());
    EXPECT_EQ(root.OwnedNetlist->CompInsts.size(), full.Root->OwnedNetlist->CompInsts.size());
    EXPECT_FALSE(full.Root->OwnedNetlist->Nets.empty());
    // The analysis reading still makes a netlist object, as its component instances are needed;
    // just the nets in it stay empty. The line before proves that the fixture has nets to drop.
    EXPECT_TRUE(root.OwnedNetlist->Nets.empty());
    // Counts the objects that stand directly in the design's multi-layer list or in the contents
    // of a layer. It does not go down into placed patterns or library patterns, so their pads and
    // lines do not disturb the zero expected below. Each matching kind adds one, as the comparison
    // yields 0 or 1.
    auto countKinds = [](const TOrvelPCBDesign& d, std::initializer_list<uint8_t> kinds) {
        size_t n = 0;
        auto count = [&](const TOrvelObject& o) {
            for (uint8_t k : kinds) n += o.Kind == k;
        };
        for (const auto& o : d.MultiLayerObjects) count(*o);
        for (const auto& contents : d.LayerContents)
            for (const auto& o : contents->Objects) count(*o);
        return n;
    };
    const std::initializer_list<uint8_t> drawn = {okLine, okVia, okPad, okArc, okText};
    // The full reading must find drawn primitives, or the zero for the analysis reading on the
    // next line would prove nothing.
    EXPECT_GT(countKinds(*f, drawn), 0u);
    EXPECT_EQ(countKinds(*a, drawn), 0u);
    EXPECT_EQ(countKinds(*a, {okDimension, okPattern, okDesignView}), countKinds(*f, {okDimension, okPattern, okDesignView}));
    // The library is read whole either way.
    ASSERT_TRUE(root.Library && full.Root->Library);
    EXPECT_EQ(root.Library->PatternDefs.Count(), full.Root->Library->PatternDefs.Count());
}

// Instances are found by name without regard to case, the first of a name
// winning, whatever order the look-ups come in.
TEST(Netlist, FindsTheFirstInstanceOfANameInAnyOrderOfLookUps) {
    TOrvelNetlist netlist(nullptr);
    // The positions matter for the cases below: U1 is 0, its double u1 is 1, R2 is 2, C3 is 3, the
    // double r2 is 4 and C4 is 5. Positions 1 and 4 must never be returned.
    for (const char* name : {"U1", "u1", "R2", "C3", "r2", "C4"}) {
        netlist.CompInsts.emplace_back(new TOrvelCompInst(&netlist));
        netlist.CompInsts.back()->Name = name;
    }
    // Turns a position into the expected pointer. The vector is read at the time of the call, so
    // the same lambda serves for the instance that is appended later.
    const auto at = [&](size_t i) { return static_cast<const TOrvelCompInst*>(netlist.CompInsts[i].get()); };
    struct Case {
        const char* name;
        const TOrvelCompInst* expected;
    } const cases[] = {
        {"U1", at(0)}, {"u1", at(0)}, {"r2", at(2)}, {"C3", at(3)}, {"R2", at(2)}, {"c4", at(5)},
        {"C3", at(3)}, {"c3", at(3)}, {"U1", at(0)}, {"X9", nullptr}, {"u1", at(0)}, {"C4", at(5)},
    };
    // The look-ups run forwards, backwards, twice in a row and once for a name that does not
    // exist, all on one netlist. Whatever the netlist remembers between calls must not change an
    // answer, so the order of the cases is part of the test.
    for (const Case& c : cases) EXPECT_EQ(netlist.FindCompInst(c.name), c.expected) << c.name;
    // An instance added after the first look-up is found too.
    netlist.CompInsts.emplace_back(new TOrvelCompInst(&netlist));
    netlist.CompInsts.back()->Name = "D5";
    EXPECT_EQ(netlist.FindCompInst("d5"), at(6));
    // Looking for the new instance must not lose the earlier ones: C4 is still found at position
    // 5.
    EXPECT_EQ(netlist.FindCompInst("c4"), at(5));
}

TEST(RootFile, SkipsUnknownGroupsWholeWithOneLogLine) {
    TempFolder folder;
    // The unknown group holds further groups two levels deep, and a known group follows it. If the
    // skipping stopped at the first closing parenthesis, startRange would be taken for part of
    // something else and keep its default.
    ParsedFile f(folder.Write("s.lia",
                              "ORVEL_ASCII \"s\"\r\n(library \"L\"\r\n (padStyleDef \"A\" bareword (mystery (nested 1) "
                              "(more (deeper 2))) (startRange 3)))\r\n"));
    const TOrvelPadStyleDef* style = Style(f, "A");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->StartRange, 3);
    const std::string log = f.LogText();
    EXPECT_TRUE(Contains(log, "Warning - 1 : Skipping Token mystery On Line 2\n")) << log;
    EXPECT_FALSE(Contains(log, "nested")) << log;
    EXPECT_FALSE(Contains(log, "bareword")) << log;
}

TEST(LibraryFile, ReadsStyles) {
    ParsedFile f(FixturePath("library.lia"));
    TOrvelLibrary* library = f.Root->Library;
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->Name.str(), "Library_1");
    // The style is asked for in lower case, which shows that styles are found without regard to
    // case.
    const TOrvelPadStyleDef* pad = library->FindPadStyle("p60");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->HoleDiam, 350000);  // the first of the two styles of that name
    EXPECT_TRUE(pad->IsHolePlated);
    EXPECT_TRUE(pad->UseGlobalSwell);
    ASSERT_EQ(pad->Shapes.size(), 4u);
    EXPECT_EQ(pad->Shapes[0]->ShapeType, skEllipse);
    EXPECT_EQ(pad->Shapes[1]->ShapeType, skRndRect);
    EXPECT_DOUBLE_EQ(pad->Shapes[1]->Rotation, 90.0);
    EXPECT_EQ(pad->Shapes[2]->ShapeType, skThrm4);
    EXPECT_EQ(pad->Shapes[2]->LayerType, 2);
    // In mils these are 80 for the outside diameter and 15 for the spokes, at 10000 units to the
    // mil.
    EXPECT_EQ(pad->Shapes[2]->OutsideDiam, 800000);
    EXPECT_EQ(pad->Shapes[2]->SpokeWidth, 150000);
    ASSERT_EQ(pad->Shapes[3]->Outline.size(), 3u);
    EXPECT_EQ(pad->Shapes[3]->Outline[1].X, 100000);
    // GetLayerName does not simply print the number it is given: layers 1, 2, 3 and 5 are named by
    // their own digits, while layer 4 answers with an empty name.
    for (int layer : {1, 2, 3, 5}) EXPECT_EQ(library->GetLayerName(layer), std::to_string(layer));
    EXPECT_EQ(library->GetLayerName(4), "");

    const TOrvelViaStyleDef* via = library->FindViaStyle("V30");
    ASSERT_NE(via, nullptr);
    EXPECT_FALSE(via->IsHolePlated);
    EXPECT_FALSE(via->UseGlobalSwell);
    // 984252 units are 2.5 mm: 2.5 * 393700.79, rounded. The swell is compared together with
    // UseGlobalSwell being off, the opposite of the pad style above.
    EXPECT_EQ(via->LocalSwell, 984252);
    ASSERT_EQ(via->Shapes.size(), 1u);
    EXPECT_EQ(via->Shapes[0]->ShapeType, skNone);  // "Target" names no via shape

    const TOrvelTextStyleDef* text = library->FindTextStyle("(default)");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->Font, nullptr);
    EXPECT_EQ(text->Font->FontType, 1);  // the later TrueType font stays
    EXPECT_EQ(text->Font->FontFace.str(), "Arial");
    EXPECT_EQ(text->Font->FontWeight, 700);
    EXPECT_TRUE(text->Font->FontItalic);
    // The two TrueType flags are separate: here the style does not allow TrueType but displays it,
    // so neither may be derived from the other.
    EXPECT_FALSE(text->AllowTrueType);
    EXPECT_TRUE(text->DisplayTrueType);
}

TEST(LibraryFile, ReadsPatternsAndComponents) {
    ParsedFile f(FixturePath("library.lia"));
    TOrvelLibrary* library = f.Root->Library;
    ASSERT_NE(library, nullptr);
    // An extended pattern holds its drawings as pairs in GraphicsDefs, with the pattern definition
    // in the second place. The alternative drawing is named after the pattern, a colon and its own
    // name, while OriginalName stays that of the whole pattern.
    TOrvelPatternDefExtended* dip = library->FindExtendedPatternDef("DIP8_1");
    ASSERT_NE(dip, nullptr);
    EXPECT_EQ(dip->OriginalName.str(), "DIP8");
    ASSERT_EQ(dip->GraphicsDefs.size(), 2u);
    EXPECT_EQ(dip->GraphicsDefs[1].second->Name.str(), "DIP8_1:Alt");
    EXPECT_EQ(dip->GraphicsDefs[1].second->OriginalName.str(), "DIP8");
    // Comparing pointers shows that the drawing listed under the extended pattern and the one in
    // PatternDefs are one object, not two copies. The name is again given in lower case.
    EXPECT_EQ(library->PatternDefs.Find("dip8_1:alt"), dip->GraphicsDefs[1].second);
    EXPECT_EQ(library->GetLayerName(7), "7");
    EXPECT_EQ(library->ComponentDefs.Count(), 5);
    ASSERT_EQ(library->ComponentDefs.Aliases.size(), 1u);

    auto* res = static_cast<TOrvelCompDef*>(library->ComponentDefs.Find("RES_1"));
    ASSERT_NE(res, nullptr);
    ASSERT_NE(res->Header, nullptr);
    EXPECT_EQ(res->Header->RefDesPrefix.str(), "R");
    EXPECT_TRUE(res->Header->DeMorganAlt);
    EXPECT_EQ(res->Header->NumType, 1);
    ASSERT_EQ(res->Pins.size(), 2u);
    EXPECT_EQ(res->Pins[1]->PinName.str(), "B");
    EXPECT_EQ(res->Pins[1]->PinType, 1);
    ASSERT_EQ(res->AttachedPatterns.size(), 1u);
    // One entry for each of the two pins checked above. The resistor's mapping counts as numbered,
    // while that of the op-amp below does not.
    EXPECT_EQ(res->AttachedPatterns[0]->PadPinMap.size(), 2u);
    EXPECT_TRUE(res->AttachedPatterns[0]->IsNumbered());
    auto* opamp = static_cast<TOrvelCompDef*>(library->ComponentDefs.Find("OPAMP_1"));
    ASSERT_NE(opamp, nullptr);
    EXPECT_FALSE(opamp->AttachedPatterns[0]->IsNumbered());

    // The symbol definition makes no record here: the schematic loader reads
    // it, so none of its groups is logged as skipped.
    const std::string log = f.LogText();
    EXPECT_FALSE(Contains(log, "Skipping Token originalName On Line 76\n")) << log;
    EXPECT_FALSE(Contains(log, "Skipping Token pin On Line 76\n")) << log;
    EXPECT_FALSE(Contains(log, "Skipping Token")) << log;
}

TEST(LibraryFile, FindsNamingExamples) {
    ParsedFile f(FixturePath("library.lia"));
    TOrvelLibrary* library = f.Root->Library;
    ASSERT_NE(library, nullptr);
    AnsiString c, p, g;
    // The three look-ups fill the same variables with a component, a pattern and a drawing name.
    // Each call is therefore asserted: after a failed one the comparison would look at names left
    // from the call before.
    ASSERT_TRUE(library->FindNameExample1(c, p, g));
    EXPECT_EQ(c + "|" + p + "|" + g, "RES|RES400_1|Primary");
    ASSERT_TRUE(library->FindNameExample2(c, p, g));
    EXPECT_EQ(c + "|" + p + "|" + g, "DUAL|DIP8_1|Primary");
    ASSERT_TRUE(library->FindNameExample3(c, p, g));
    EXPECT_EQ(c + "|" + p + "|" + g, "OPAMP|DIP8_1|Primary");
}

TEST(Library, MapsLayersAndReservesNames) {
    TOrvelLibrary library(nullptr);
    // Layer numbers run from 0 to 999. The cases take two that map to legacy layers, one that maps
    // to a layer beyond those, and the first number outside the range at either end, both of which
    // give NoLayer.
    EXPECT_EQ(library.GetHostLayer(20), LegacyLayerToLayer(60));
    EXPECT_EQ(library.GetHostLayer(2), LegacyLayerToLayer(32));
    EXPECT_EQ(library.GetHostLayer(500), TV7_Layer(72u));
    EXPECT_EQ(library.GetHostLayer(1000), NoLayer);
    EXPECT_EQ(library.GetHostLayer(-1), NoLayer);
    // Both names start with the same 32 characters and differ in the 33rd, yet the second is
    // refused: a difference that far back does not make a footprint name distinct.
    const std::string base(32, 'x');
    EXPECT_TRUE(library.ReserveFootprintName(base + "1"));
    EXPECT_FALSE(library.ReserveFootprintName(base + "2"));
    EXPECT_TRUE(library.ReserveFootprintName("A:B"));
    // "a_b" collides with "A:B" because case is ignored and the colon counts as an underscore. The
    // order of the calls matters, since a successful call takes the name and makes later equal
    // names fail.
    EXPECT_FALSE(library.ReserveFootprintName("a_b"));
}

TEST(Styles, DerivedSizes) {
    struct Case {
        uint8_t Shape;
        int32_t W, H, Outside;
        int32_t Diameter;
    };
    // A rectangle and a polygon give the diagonal: 30 by 40 is 50, 3 by 4 is 5. An oval gives its
    // longer side, and the thermal its outside diameter, whatever its width and height. The
    // rounded rectangle lies between its longer side of 100 and its full diagonal of about 117.
    // The direct connection has no size of its own and gives 0.
    const Case cases[] = {{skRndRect, 100, 60, 0, 106}, {skRect, 30, 40, 0, 50}, {skOval, 30, 40, 0, 40},
                          {skThrm4, 30, 40, 77, 77},    {skDirect, 30, 40, 0, 0}, {skPolygon, 3, 4, 0, 5}};
    for (const Case& c : cases) {
        TOrvelViaShapeByLayer shape(nullptr);
        shape.ShapeType = c.Shape;
        shape.ShapeWidth = c.W;
        shape.ShapeHeight = c.H;
        shape.OutsideDiam = c.Outside;
        EXPECT_EQ(shape.EffectiveDiameter(), c.Diameter) << int(c.Shape);
    }
    TOrvelFont font(nullptr);
    font.FontHeight = 80;
    font.FontFace = "lcom";
    // The face name decides both the height and the font number. For "lcom" the height is 0.76 of
    // the font height, 80 * 0.76 = 60.8, rounded to 61; the same 80 with the face "Default" gives
    // 50.
    EXPECT_EQ(font.StrokeTextHeight(), 61);
    EXPECT_EQ(font.StrokeFontNumber(), 3);
    font.FontFace = "Default";
    EXPECT_EQ(font.StrokeTextHeight(), 50);
    EXPECT_EQ(font.StrokeFontNumber(), 2);
}

TEST(RootFile, SectionRules) {
    TempFolder folder;
    {
        // A second library section replaces the first as a whole; the two are not merged. Style
        // "A" is gone once "B" has been read.
        ParsedFile f(folder.Write("two.lia", "ORVEL_ASCII \"t\"\r\n(library \"L\" (padStyleDef \"A\"))\r\n"
                                             "(library \"M\" (padStyleDef \"B\"))\r\n"));
        EXPECT_EQ(Style(f, "A"), nullptr);
        EXPECT_NE(Style(f, "B"), nullptr);
    }
    {
        // With the extra arguments, the library that follows the design is not taken over. The
        // next block reads a like file without them and does get its library.
        ParsedFile f(folder.Write("d.pcb", "ORVEL_ASCII \"d\"\r\n(pcbDesign \"D\" (x 1))\r\n(library \"L\" (padStyleDef \"A\"))\r\n"),
                     nullptr, true);
        EXPECT_EQ(f.Root->Library, nullptr);
    }
    {
        // A group the design does not know is skipped with one log line,
        // and what follows the design is read.
        ParsedFile f(folder.Write("p.pcb", "ORVEL_ASCII \"p\"\r\n(pcbDesign \"D\" (library \"X\"))\r\n"
                                           "(library \"L\" (padStyleDef \"A\"))\r\n"));
        EXPECT_TRUE(Contains(f.LogText(), "Warning - 1 : Skipping Token library On Line 1\n")) << f.LogText();
        EXPECT_NE(Style(f, "A"), nullptr);
        EXPECT_FALSE(f.Root->LibraryMode);
    }
    {
        ParsedFile f(folder.Write("s.sch", "ORVEL_ASCII \"s\"\r\n(schematicDesign \"S\" (sheet \"1\"))\r\n"));
        // LibraryMode stays on for a schematic file and is off after a board design, as the block
        // above shows. Neither depends on whether a library was read: here there is none.
        EXPECT_TRUE(f.Root->LibraryMode);
        EXPECT_EQ(f.Root->Library, nullptr);
    }
}

TEST(BrokenFiles, EndWithALogLineAndKeepWhatWasRead) {
    struct Case {
        const char* Fixture;
        const char* Line;
        const char* KeptStyle;
    };
    // The three rows for unbalanced.lia look for three messages in the same log. A surplus closing
    // parenthesis therefore does not end the reading: the parser reports it, goes on, and still
    // reaches the end of the file.
    const Case cases[] = {
        {"random.bin", "Error   : IO Error", nullptr},
        {"truncated.lia", "Error   : Unexpected end of file On Line", "P60"},
        {"unbalanced.lia", "Error   : Unbalanced ) On Line 1", "C"},
        {"unbalanced.lia", "Error   : Unbalanced ) On Line 5", "C"},
        {"unbalanced.lia", "Error   : Unexpected end of file On Line 7", "C"},
    };
    for (const Case& c : cases) {
        ParsedFile f(FixturePath(c.Fixture));
        EXPECT_TRUE(Contains(f.LogText(), c.Line)) << c.Fixture << "\n" << f.LogText();
        // The file that is refused at its first word has no style to keep and need not be read to
        // its end, so both checks are left out for it.
        if (c.KeptStyle) {
            EXPECT_NE(Style(f, c.KeptStyle), nullptr) << c.Fixture;
            EXPECT_TRUE(f.Parser->AtEnd()) << c.Fixture;
        }
    }
}

TEST(Geometry, AnglesAndDistances) {
    struct Case {
        TOrvelPoint A, B;
        double Angle;
    };
    // Angles run counter-clockwise from the positive X axis, from 0 up to but not including 360,
    // so straight down is 270 and not -90. Two equal points have no direction and give 0.
    const Case cases[] = {{{0, 0}, {0, -5}, 270}, {{0, 0}, {-5, 0}, 180}, {{0, 0}, {-5, -5}, 225},
                          {{0, 0}, {5, 5}, 45},   {{0, 0}, {5, -5}, 315}, {{0, 0}, {0, 5}, 90},
                          {{3, 3}, {3, 3}, 0},    {{0, 0}, {5, 0}, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(AngleOfLine(c.A, c.B), c.Angle, 1e-9) << c.B.X << "," << c.B.Y;
    EXPECT_EQ(PointDistance({0, 0}, {3, 4}), 5);
    // Distances are whole numbers: the root of 2, about 1.41, comes back as 1.
    EXPECT_EQ(PointDistance({0, 0}, {1, 1}), 1);
    // The points are 4000000000 apart, beyond the 32-bit limit of 2147483647, so the result is
    // held at INT32_MAX. Even the difference of the X values does not fit 32 bits and has to be
    // formed in a wider type.
    EXPECT_EQ(PointDistance({-2000000000, 0}, {2000000000, 0}), INT32_MAX);
}

}  // namespace

namespace {

// Works for files whose library holds a component named "C", as the tests below write them. A
// library, component or attribute that is not there gives null, so a test can stop with the log
// instead of reading past the end of Attrs.
const TOrvelAttr* AttrOf(const ParsedFile& f, size_t index) {
    const auto* component = f.Root->Library ? static_cast<const TOrvelCompDef*>(f.Root->Library->ComponentDefs.Find("C"))
                                            : nullptr;
    if (!component || index >= component->Attrs.size()) return nullptr;
    return static_cast<const TOrvelAttr*>(component->Attrs[index].get());
}

}  // namespace

// Checks three answers an attribute derives on request: the kind of design rule its name stands
// for, its text value as a length, and the height of its text. The first two are independent: a
// name that is no rule still has its value converted.
TEST(Attributes, RuleKindsValuesAsLengthsAndTextHeights) {
    struct Case {
        const char* FileUnits;
        const char* Record;  // the attribute inside a component definition
        int32_t RuleKind, Coord, TextHeight;
    };
    // The unit is taken from the value first, then from constraintUnits, then from the file.
    // "0.5mm" with mil as constraint unit is 196850 (0.5 mm), and "2" with "MIL" in a mm file is
    // 20000. Here "inch" is understood, unlike behind a plain number in the file. Rule names must
    // match whole, case aside, so "ClearanceX" is kind 0. A value that is no number gives 0.
    const Case cases[] = {
        {"mil", R"((attr "Clearance" "12"))", 2, 120000, 50},
        {"mil", R"((attr "clearance" "12" (textStyleRef "Big")))", 2, 120000, 7600000},  // 0.76 of 1000 mil
        {"mil", R"((attr "ClearanceX" "12" (textStyleRef "NoSuch")))", 0, 120000, 50},
        {"mil", R"((attr "viatoviaclearance" "10" (constraintUnits "inch")))", 11, 100000000, 50},
        {"mil", R"((attr "BoardEdgeClearance" "0.5mm" (constraintUnits "mil")))", 1, 196850, 50},
        {"mil", R"((attr "SilkscreenClearance" "abc"))", 8, 0, 50},
        {"mm", R"((attr "PadToPadClearance" "1"))", 7, 393701, 50},
        {"mm", R"((attr "Width" "2" (constraintUnits "MIL")))", 0, 20000, 50},
        {"in", R"((attr "HoleToHoleClearance" "2"))", 4, 20000000, 50},
        {"in", R"((attr "Clearance" "3 mil"))", 2, 30000, 50},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        // The style "Big" stands before the component that refers to it. Its height of 1000 is
        // 10000000 units in a mil file, and 0.76 of that is the 7600000 expected above; a style
        // name that is not found gives 50, as no style does. The rows that use "Big" are in mil,
        // so its height need not be converted for the others.
        const std::string text = "ORVEL_ASCII \"a\"\r\n(asciiHeader (fileUnits " + std::string(c.FileUnits) +
                                 "))\r\n(library \"L\"\r\n"
                                 "  (textStyleDef \"Big\" (font (fontHeight 1000)))\r\n"
                                 "  (compDef \"C\" " + c.Record + " )\r\n)\r\n";
        ParsedFile f(folder.Write("a.lia", text));
        const TOrvelAttr* attr = AttrOf(f, 0);
        ASSERT_NE(attr, nullptr) << c.Record << "\n" << f.LogText();
        EXPECT_EQ(attr->GetRuleKind(), c.RuleKind) << c.Record;
        EXPECT_EQ(attr->GetValueAsCoord(), c.Coord) << c.FileUnits << " " << c.Record;
        EXPECT_EQ(attr->GetTextHeight(), c.TextHeight) << c.Record;
    }
}

TEST(Attributes, ReadPlacementAndConstraints) {
    TempFolder folder;
    ParsedFile f(folder.Write("p.lia", "ORVEL_ASCII \"p\"\r\n(library \"L\"\r\n  (compDef \"C\"\r\n"
                                       "    (attr \"RefDes\" \"R1\" (pt 10 20) (rotation 90.0) (isFlipped True)"
                                       " (isVisible True) (justify center) (textStyleRef \"T\")"
                                       " (constraintFormula \"f\") (constraintComment \"c\") (constraintUnits \"mm\"))\r\n"
                                       "    (attr \"Value\" \"1k\" (justify Sideways)) )\r\n)\r\n"));
    const TOrvelAttr* attr = AttrOf(f, 0);
    ASSERT_NE(attr, nullptr) << f.LogText();
    EXPECT_EQ(attr->Name.str(), "RefDes");
    EXPECT_EQ(attr->Value.str(), "R1");
    // The file has no header, so its numbers are read as mil: 10 becomes 100000.
    EXPECT_EQ(attr->Position.X, 100000);
    EXPECT_EQ(attr->Position.Y, 200000);
    EXPECT_DOUBLE_EQ(attr->Rotation, 90);
    EXPECT_TRUE(attr->Flipped);
    EXPECT_TRUE(attr->Visible);
    // "center" is stored as 4. The second attribute shows that the default is a different number,
    // so this value must come from the word.
    EXPECT_EQ(attr->Justification, 4);
    EXPECT_EQ(attr->TextStyle.str(), "T");
    EXPECT_EQ(attr->ConstraintFormula.str(), "f");
    EXPECT_EQ(attr->ConstraintComment.str(), "c");
    EXPECT_EQ(attr->ConstraintUnits.str(), "mm");
    // Counted from zero, as in the log: the attribute is on the fourth line of the file.
    EXPECT_EQ(attr->SourceLine, 3);
    const TOrvelAttr* second = AttrOf(f, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Justification, 6);  // an unknown word keeps the default
}

TEST(Areas, ArcFromChord) {
    struct Case {
        double Sweep;
        int32_t CX, CY, Radius;
        double Start, End;
    };
    // A quarter arc either way; a half circle has its centre on the chord.
    for (const Case& c : {Case{90, 0, 10, 10, 270, 0}, Case{-90, 10, 0, 10, 90, 180}, Case{180, 5, 5, 7, 225, 45}}) {
        const TOrvelChordArc arc = TOrvelEnhancedPolygon::ArcFromChord({0, 0}, {10, 10}, c.Sweep);
        EXPECT_EQ(arc.Centre.X, c.CX) << c.Sweep;
        EXPECT_EQ(arc.Centre.Y, c.CY) << c.Sweep;
        EXPECT_EQ(arc.Radius, c.Radius) << c.Sweep;
        EXPECT_NEAR(arc.StartAngle, c.Start, 1e-9) << c.Sweep;
        EXPECT_NEAR(arc.EndAngle, c.End, 1e-9) << c.Sweep;
    }
}

TEST(Areas, BoundsOfAPolygonWithoutPoints) {
    // Without points the bounds are inverted, the minimum far above the maximum, so a box built
    // from them takes over the first real point it meets. A caller that needs a true extent has to
    // check for points first.
    TOrvelPcbPoly poly(nullptr);
    EXPECT_EQ(poly.MinX(), 500000000);
    EXPECT_EQ(poly.MinY(), 500000000);
    EXPECT_EQ(poly.MaxX(), -500000000);
    EXPECT_EQ(poly.MaxY(), -500000000);
    poly.Points = {{5, -7}, {-3, 9}};
    // The bounds follow the points assigned just before, so they are worked out from the current
    // Points and not kept from the earlier calls.
    EXPECT_EQ(poly.MinX(), -3);
    EXPECT_EQ(poly.MaxY(), 9);
}

// A design section of the given records, parsed.
std::unique_ptr<ParsedFile> ParsedDesign(const TempFolder& folder, const std::string& records) {
    return std::make_unique<ParsedFile>(
        folder.Write("d.pcb", "ORVEL_ASCII \"d\"\r\n(asciiHeader (fileUnits Mil))\r\n(library \"L\")\r\n(pcbDesign \"D\"\r\n" +
                                  records + "\r\n)\r\n"));
}

// Coordinate units in one mil. It fits the files of ParsedDesign, whose header sets mil, so a
// number n in a record is expected as n * cMilUnits.
constexpr int32_t cMilUnits = 10000;

TEST(Areas, FilletsAreKeptWithTheirPolygon) {
    TempFolder folder;
    auto f = ParsedDesign(folder,
                          "(layerContents (layerNumRef 1)\r\n"
                          "(pcbPoly (pt 0 0) (pt 100 0) (netNameRef \"GND\") (fillets (chordHeight 9))\r\n"
                          " (fillets (pt 9 9) (radius 3) (chordHeight 2) (filletDesc (pt 100 0) (radius 10))\r\n"
                          "   (filletDesc (pt 5 5)) (filletDesc (pt 100 100) (radius 20.5)) )\r\n"
                          " (pt 100 100) ))");
    ASSERT_TRUE(f->Root->OwnedDesign);
    const TOrvelPCBDesign& design = *f->Root->OwnedDesign;
    ASSERT_EQ(design.LayerContents.size(), 1u);
    ASSERT_EQ(design.LayerContents[0]->Objects.size(), 1u);
    const auto* poly = static_cast<const TOrvelPcbPoly*>(design.LayerContents[0]->Objects[0].get());
    // Objects are held by their base type and the cast above is unchecked, so the kind is asserted
    // before a member of the derived type is read. The other tests of design objects follow the
    // same rule.
    ASSERT_EQ(poly->Kind, okPcbPoly);
    // The point after the fillets is the polygon's: the group is read to its end.
    ASSERT_EQ(poly->Points.size(), 3u);
    EXPECT_EQ(poly->Points[2].Y, 100 * cMilUnits);
    EXPECT_EQ(poly->NetName.str(), "GND");
    // The later group replaces the first; a point and radius before any
    // description, and a description without radius, are dropped.
    ASSERT_TRUE(poly->Fillets);
    EXPECT_EQ(poly->Fillets->ChordHeight, 2 * cMilUnits);
    ASSERT_EQ(poly->Fillets->Fillets.size(), 2u);
    EXPECT_EQ(poly->Fillets->Fillets[0].Point.X, 100 * cMilUnits);
    EXPECT_EQ(poly->Fillets->Fillets[0].Radius, 10 * cMilUnits);
    EXPECT_EQ(poly->Fillets->Fillets[1].Point.Y, 100 * cMilUnits);
    // 20.5 mil: the fraction of a radius is kept, 20.5 * 10000.
    EXPECT_EQ(poly->Fillets->Fillets[1].Radius, 205000);
    EXPECT_FALSE(Contains(f->LogText(), "Skipping Token")) << f->LogText();
}

TEST(Areas, PlanesReadTheirOutlineWidthAndNet) {
    TempFolder folder;
    // The two spellings carry their outline differently: "plane" has it in a nested pcbPoly,
    // "planeObj" in a planeOutline. Both must end up in the same TOrvelPlane with its points,
    // width and net.
    auto f = ParsedDesign(folder,
                          "(multiLayer (plane (width 4) (netNameRef \"VCC\") (pcbPoly (pt 0 0) (pt 10 0) (pt 10 10)))"
                          " (planeObj (width 1)))\r\n"
                          "(layerContents (layerNumRef 1) (planeObj (width 5) (planeOutline (pt 1 2) (pt 3 4)) (netNameRef \"GND\")))");
    ASSERT_TRUE(f->Root->OwnedDesign);
    const TOrvelPCBDesign& design = *f->Root->OwnedDesign;
    // "planeObj" is a word of layer contents only.
    ASSERT_EQ(design.MultiLayerObjects.size(), 1u);
    EXPECT_TRUE(Contains(f->LogText(), "Skipping Token planeObj On Line 4")) << f->LogText();
    const auto* all = static_cast<const TOrvelPlane*>(design.MultiLayerObjects[0].get());
    ASSERT_EQ(all->Kind, okPlane);
    EXPECT_EQ(all->Width, 4 * cMilUnits);
    EXPECT_EQ(all->NetName.str(), "VCC");
    EXPECT_EQ(all->Points.size(), 3u);
    ASSERT_EQ(design.LayerContents.size(), 1u);
    ASSERT_EQ(design.LayerContents[0]->Objects.size(), 1u);
    const auto* plane = static_cast<const TOrvelPlane*>(design.LayerContents[0]->Objects[0].get());
    ASSERT_EQ(plane->Kind, okPlane);
    EXPECT_EQ(plane->Width, 5 * cMilUnits);
    EXPECT_EQ(plane->NetName.str(), "GND");
    ASSERT_EQ(plane->Points.size(), 2u);
    EXPECT_EQ(plane->Points[1].X, 3 * cMilUnits);
    EXPECT_EQ(plane->Points[1].Y, 4 * cMilUnits);
}

TEST(InertRecords, KeepWhatTheyRead) {
    TempFolder folder;
    auto f = ParsedDesign(folder,
                          "(layerContents (layerNumRef 1)\r\n"
                          "(fromTo (netNameRef \"GND\") (pt 1 2) (pt 3 4) (fromToFuture 7))\r\n"
                          "(gluePoint (pt 5 6) (isFlipped True) (isVisible False))\r\n"
                          "(pickPoint (pt 7 8))\r\n"
                          "(infoPoint (pt 9 10) (clearance 11) (desc \"Gap\") (infoPointRuleCategory \"Cat\")"
                          " (infoPointRuleType \"Clearance\") (infoPointViolationNumber 12)"
                          " (infoPointViolationType InfoPointWarningViolation) (severity \"High\"))\r\n"
                          "(infoPoint (infoPointViolationType NoSuchWord))\r\n"
                          "(refPoint (pt 13 14))\r\n"
                          "(table (tableType drillTable) (tableInfo powertableinfo) (pt 15 16) (extent 17 18)"
                          " (rotation 90.5) (textStyleRef \"T\") (title \"Drills\") (width 19) (tableCell (x 1)))\r\n"
                          "(table (tableType Bogus))\r\n"
                          ")");
    ASSERT_TRUE(f->Root->OwnedDesign);
    const TOrvelPCBDesign& design = *f->Root->OwnedDesign;
    ASSERT_EQ(design.LayerContents.size(), 1u);
    const auto& objects = design.LayerContents[0]->Objects;
    std::vector<int> kinds;
    for (const auto& o : objects) kinds.push_back(o->Kind);
    // The order in the file is the order in the list. This check is fatal because the casts below
    // go by position: a record that was dropped would make them read an object as the wrong type.
    ASSERT_EQ(kinds, (std::vector<int>{okFromTo, okGluePoint, okPickPoint, okInfoPoint, okInfoPoint, okRefPoint,
                                       okTable, okTable}));
    auto mil = [](int32_t n) { return n * cMilUnits; };

    const auto& fromTo = static_cast<const TOrvelFromTo&>(*objects[0]);
    EXPECT_EQ(fromTo.NetName.str(), "GND");
    ASSERT_EQ(fromTo.Points.size(), 2u);
    EXPECT_EQ(fromTo.Points[1].X, mil(3));
    EXPECT_EQ(fromTo.Points[1].Y, mil(4));

    struct Mark {
        int32_t X, Y;
        bool Flipped, Visible;
    };
    // The first row is the glue point, with both flags given against their defaults. The second is
    // the pick point, which names neither and so shows the defaults: not flipped, but visible.
    const Mark marks[2] = {{5, 6, true, false}, {7, 8, false, true}};
    for (int i = 0; i < 2; ++i) {
        const auto& m = static_cast<const TOrvelMarkPoint&>(*objects[1 + i]);
        EXPECT_EQ(m.Location.X, mil(marks[i].X)) << i;
        EXPECT_EQ(m.Location.Y, mil(marks[i].Y)) << i;
        EXPECT_EQ(m.Flipped, marks[i].Flipped) << i;
        EXPECT_EQ(m.Visible, marks[i].Visible) << i;
    }

    const auto& info = static_cast<const TOrvelInfoPoint&>(*objects[3]);
    EXPECT_EQ(info.Location.X, mil(9));
    EXPECT_EQ(info.Clearance, mil(11));
    EXPECT_EQ(info.Description.str(), "Gap");
    EXPECT_EQ(info.RuleCategory.str(), "Cat");
    EXPECT_EQ(info.RuleType.str(), "Clearance");
    EXPECT_EQ(info.ViolationNumber, 12);
    // The warning word is stored as 1. The default checked below is 2, so this value can't be left
    // over from the construction.
    EXPECT_EQ(info.ViolationType, 1);
    EXPECT_EQ(info.Severity.str(), "High");
    // An unknown word leaves the default.
    EXPECT_EQ(static_cast<const TOrvelInfoPoint&>(*objects[4]).ViolationType, 2);

    EXPECT_EQ(static_cast<const TOrvelRefPoint&>(*objects[5]).Location.Y, mil(14));

    const auto& table = static_cast<const TOrvelTable&>(*objects[6]);
    EXPECT_EQ(table.TableType, 2);
    EXPECT_EQ(table.TableInfo, 1);  // words compared without regard to case
    EXPECT_EQ(table.Location.X, mil(15));
    // One extent group holds two numbers, the width first and then the height.
    EXPECT_EQ(table.ExtentWidth, mil(17));
    EXPECT_EQ(table.ExtentHeight, mil(18));
    EXPECT_DOUBLE_EQ(table.Rotation, 90.5);
    EXPECT_EQ(table.TextStyle.str(), "T");
    EXPECT_EQ(table.Title.str(), "Drills");
    EXPECT_EQ(table.Width, mil(19));
    const auto& bare = static_cast<const TOrvelTable&>(*objects[7]);
    // An unknown table type is stored as 0, and a table without a tableInfo group has 2. Both
    // differ from what the full table above holds, so each of its values was really read.
    EXPECT_EQ(bare.TableType, 0);
    EXPECT_EQ(bare.TableInfo, 2);
    // Groups these records do not know are passed over without a log line.
    EXPECT_FALSE(Contains(f->LogText(), "Skipping Token")) << f->LogText();
}

TEST(CopperPours, IslandsKeepTheirOutlineCutOutsAndThermals) {
    TempFolder folder;
    // The pour has two islands, one with cut-outs and thermals and one with a bare outline, and a
    // group of its own behind them. That last group shows whether reading an island stops at the
    // island's own closing parenthesis.
    auto f = ParsedDesign(folder,
                          "(layerContents (layerNumRef 1)\r\n"
                          "(copperPour95 (netNameRef \"GND\") (width 10)\r\n"
                          " (copperPourIsland (islandOutline (pt 0 0) (pt 100 0) (pt 100 100))\r\n"
                          "  (copperPourIslandCutout (pt 10 10) (pt 20 10))\r\n"
                          "  (copperPourIslandCutout (pt 30 30))\r\n"
                          "  (thermal (pt 1 1) (pt 2 2) (pt 3 3) (width 5))\r\n"
                          "  (thermal (pt 4 4)))\r\n"
                          " (copperPourIsland (islandOutline (pt 7 7)))\r\n"
                          " (pourOutline (pt 0 0)))\r\n"
                          ")");
    ASSERT_TRUE(f->Root->OwnedDesign);
    const TOrvelPCBDesign& design = *f->Root->OwnedDesign;
    ASSERT_EQ(design.LayerContents.size(), 1u);
    ASSERT_EQ(design.LayerContents[0]->Objects.size(), 1u);
    const auto& pour = static_cast<const TOrvelCopperPour&>(*design.LayerContents[0]->Objects[0]);
    ASSERT_EQ(pour.Kind, okCopperPour);
    EXPECT_EQ(pour.Outline.size(), 1u);  // the pour's own group after the islands is still read
    ASSERT_EQ(pour.Islands.size(), 2u);
    const TOrvelCopperPourIsland& island = *pour.Islands[0];
    EXPECT_EQ(island.Kind, okCopperPourIsland);
    ASSERT_EQ(island.Outline.size(), 3u);
    EXPECT_EQ(island.Outline[2].Y, 100 * cMilUnits);
    // The points of all cut-outs go into one list: two from the first and one from the second,
    // which is why the point with X 30 has index 2. The list itself does not show where one
    // cut-out ends.
    ASSERT_EQ(island.CutoutPoints.size(), 3u);
    EXPECT_EQ(island.CutoutPoints[2].X, 30 * cMilUnits);
    // A thermal counts once it has an end; a later point moves the end.
    ASSERT_EQ(island.Thermals.size(), 1u);
    EXPECT_EQ(island.Thermals[0]->Start.X, 1 * cMilUnits);
    EXPECT_EQ(island.Thermals[0]->End.X, 3 * cMilUnits);
    EXPECT_EQ(pour.Islands[1]->Outline.size(), 1u);
}

TEST(LineEnds, AListOverSeveralLinesKeepsEveryPointWhateverTheLineEnds) {
    // A line feed alone (or a carriage return alone) ends a line as a pair
    // does: inside a sub-group that runs over several lines it must not read
    // as an unknown word, which would skip the rest of the group. A problem
    // is reported on the line it stands on.
    for (const char* lineEnd : {"\r\n", "\n", "\r"}) {
        // The line end is printed in escaped form, since the raw characters would not be visible
        // in a failure message.
        SCOPED_TRACE(testing::PrintToString(std::string(lineEnd)));
        const std::string e = lineEnd;
        TempFolder folder;
        auto f = std::make_unique<ParsedFile>(folder.Write(
            "d.pcb", "ORVEL_ASCII \"d\"" + e + "(asciiHeader (fileUnits Mil))" + e + "(library \"L\")" + e +
                         "(pcbDesign \"D\"" + e + "(layerContents (layerNumRef 1)" + e +
                         "(copperPour95 (netNameRef \"GND\")" + e + " (pourOutline" + e + "  (pt 0 0)" + e +
                         "  (pt 10 0)" + e + "  (pt 10 10)" + e + " )" + e + " (width 3)" + e + " (mystery 1))" + e +
                         "))" + e));
        ASSERT_TRUE(f->Root->OwnedDesign);
        const TOrvelPCBDesign& design = *f->Root->OwnedDesign;
        ASSERT_EQ(design.LayerContents.size(), 1u);
        ASSERT_EQ(design.LayerContents[0]->Objects.size(), 1u);
        const auto& pour = static_cast<const TOrvelCopperPour&>(*design.LayerContents[0]->Objects[0]);
        ASSERT_EQ(pour.Outline.size(), 3u);
        EXPECT_EQ(pour.Outline[2].Y, 10 * cMilUnits);
        EXPECT_EQ(pour.Width, 3 * cMilUnits);
        const std::string log = f->LogText();
        EXPECT_TRUE(Contains(log, "Skipping Token mystery On Line 12")) << log;
        // The two blanks stand around an empty token name, which is how a line end taken for a
        // word would show up in the log.
        EXPECT_FALSE(Contains(log, "Skipping Token  On")) << log;
    }
}

TEST(LayerRecords, DefinitionsSetsStackUpAndPairsAreRead) {
    TempFolder folder;
    auto f = ParsedDesign(folder,
                          "(layerDef \"Odd\" (layerNum 7) (layerType Sideways) (layerBias Diagonal) (attr \"Clearance\" \"5\"))\r\n"
                          "(layerDef \"P\" (layerNum 8) (layerType plane) (layerBias vertbias) (netNameRef \"GND\"))"
                          " (layerDef \"Far\" (layerNum 1000))\r\n"
                          "(layerSets (layerSet \"Short\") (layerSet \"Full\" \"1\" \"2\" \"3\") (layerSet \"Nested\" 1 (layerList \"4\" \"5\")))\r\n"
                          "(layerSets (layerSet \"Replacing\" \"2\"))\r\n"
                          "(layersStackup (layerStackupData (layerStackupName \"p\") (layerStackupMaterial \"FR-4\")"
                          " (layerStackupThickness \"10mil\") (layerStackupDielectricConstant \"4.5\") (layerStackupDisplay False))"
                          " (layerStackupData (layerStackupName \"None\")))\r\n"
                          "(layerPairs (layerPair 12) (layerPair 3 4) (layerPair 5 6 7) (layerPair x 8) (layerPair 20 21))\r\n"
                          "(layerContents (layerNumRef 1))");
    ASSERT_TRUE(f->Root->OwnedDesign);
    const TOrvelPCBDesign& design = *f->Root->OwnedDesign;
    // The layer with the number 1000 is still in the design's list; the warning below concerns its
    // import.
    ASSERT_EQ(design.GetLayerDefCount(), 3);
    // A layer number beyond the library's layer list is reported.
    EXPECT_TRUE(Contains(f->LogText(), "Warning : Layer Far On Line 5 has the layer number 1000, outside 0 to 999: "
                                       "it is not imported\n"))
        << f->LogText();
    // A layer definition in the design also names the layer in the library, so the name is asked
    // for there.
    EXPECT_EQ(f->Root->Library->GetLayerName(7), "Odd");
    // Unknown words leave the type unset and the bias automatic.
    EXPECT_EQ(design.GetLayerDef(0)->LayerType, 0);
    EXPECT_EQ(design.GetLayerDef(0)->Bias, 0);
    EXPECT_EQ(design.GetLayerDef(0)->GetAttrCount(), 1);
    EXPECT_EQ(design.GetLayerDef(0)->GetAttr(0)->Name.str(), "Clearance");
    // "plane" and "vertbias" are both stored as 2, each in its own field; the zeros above are what
    // unknown words leave.
    EXPECT_EQ(design.GetLayerDef(1)->LayerType, 2);
    EXPECT_EQ(design.GetLayerDef(1)->Bias, 2);
    EXPECT_EQ(design.GetLayerDef(1)->NetName.str(), "GND");
    // A later group of layer sets replaces the first.
    ASSERT_TRUE(design.LayerSets);
    ASSERT_EQ(design.LayerSets->Sets.size(), 1u);
    EXPECT_EQ(design.LayerSets->Sets[0]->SetName, "Replacing");
    EXPECT_EQ(design.LayerSets->Sets[0]->ActiveLayer, "2");
    {
        // The sets of the file above were replaced by its second group, so they are read again in
        // a design of their own, where their contents can be checked.
        TempFolder other;
        auto g = ParsedDesign(other, "(layerSets (layerSet \"Short\") (layerSet \"Full\" \"1\" \"2\" \"3\")"
                                     " (layerSet \"Nested\" 1 (layerList \"4\" \"5\")))");
        ASSERT_TRUE(g->Root->OwnedDesign && g->Root->OwnedDesign->LayerSets);
        const auto& parsed = g->Root->OwnedDesign->LayerSets->Sets;
        ASSERT_EQ(parsed.size(), 3u);
        // A set that ends after its name keeps the default active layer.
        EXPECT_EQ(parsed[0]->SetName, "Short");
        EXPECT_EQ(parsed[0]->ActiveLayer, "-1");
        EXPECT_TRUE(parsed[0]->Members.empty());
        EXPECT_EQ(parsed[1]->ActiveLayer, "1");
        EXPECT_EQ(parsed[1]->Members, (std::vector<AnsiString>{"2", "3"}));
        // The active layer may be a bare number as well as a quoted one, and the members may stand
        // in a nested layerList. The result has the same form as for "Full", whose members simply
        // follow the active layer.
        EXPECT_EQ(parsed[2]->ActiveLayer, "1");
        EXPECT_EQ(parsed[2]->Members, (std::vector<AnsiString>{"4", "5"}));
    }
    ASSERT_TRUE(design.LayersStackup);
    ASSERT_EQ(design.LayersStackup->Records.size(), 2u);
    const TOrvelLayerStackupData& data = *design.LayersStackup->Records[0];
    EXPECT_EQ(data.Material, "FR-4");
    // Thickness and dielectric constant are kept as the text of the file, unit included, and are
    // not converted here.
    EXPECT_EQ(data.Thickness, "10mil");
    EXPECT_EQ(data.DielectricConstant, "4.5");
    EXPECT_FALSE(data.Display);
    // Display is on unless the record turns it off.
    EXPECT_TRUE(design.LayersStackup->Records[1]->Display);
    // Found without regard to case; a name no definition has finds none.
    EXPECT_EQ(data.FindLayerDef(), design.GetLayerDef(1));
    EXPECT_EQ(design.LayersStackup->Records[1]->FindLayerDef(), nullptr);
    // The default pair first; a pair of too few, too many or no numbers is
    // skipped with its line, and the pairs after it are still read.
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (const TOrvelLayerPair& p : design.LayerPairs) pairs.emplace_back(p.First, p.Second);
    // The pair 10 and 11 is there before any is read, so the list is never empty. Of the five in
    // the file, (12), (5 6 7) and (x 8) are dropped, and (3 4) and (20 21) follow the default in
    // file order.
    EXPECT_EQ(pairs, (std::vector<std::pair<int32_t, int32_t>>{{10, 11}, {3, 4}, {20, 21}}));
    const std::string log = f->LogText();
    size_t skipped = 0;
    // All three skipped pairs are on one line of the file and give the same message, so the hits
    // are counted. The search goes on one character behind the last hit; from the same position it
    // would find that hit again and never end.
    for (size_t at = log.find("Layer pair On Line 9 skipped: it needs two layer numbers"); at != std::string::npos;
         at = log.find("Layer pair On Line 9 skipped", at + 1))
        ++skipped;
    EXPECT_EQ(skipped, 3u) << log;
    EXPECT_EQ(design.LayerContents.size(), 1u);  // the records after them are read
    EXPECT_FALSE(Contains(log, "Skipping Token")) << log;
}

TEST(LayerRecords, LayerListsAnswerMinusOneOutsideTheirNumbers) {
    TOrvelLayerList list(nullptr);
    TOrvelOrderedLayerList ordered(nullptr);
    EXPECT_EQ(ordered.Kind, okOrderedLayerList);
    // The ordered list is used through its base type, so both lists are held to the same answers.
    // The cast gives the two pointers one type, which the braced list needs to be deduced.
    for (TOrvelLayerList* l : {&list, static_cast<TOrvelLayerList*>(&ordered)}) {
        // An empty list has no valid index, not even 0, and answers -1 instead of reading past its
        // end.
        EXPECT_EQ(l->GetLayerNum(0), -1);
        l->LayerNumbers = {7, 9};
        EXPECT_EQ(l->GetCount(), 2);
        EXPECT_EQ(l->GetLayerNum(0), 7);
        EXPECT_EQ(l->GetLayerNum(1), 9);
        EXPECT_EQ(l->GetLayerNum(-1), -1);
        EXPECT_EQ(l->GetLayerNum(2), -1);
    }
}

TEST(Dimensions, PointsMapToTheReferencesOfTheirKind) {
    TOrvelDimension baseline(nullptr), linear(nullptr);
    baseline.Style = dsBaseline;
    linear.Style = dsPointToPoint;
    // A baseline's points pair up behind the base; the other kinds skip
    // their text point.
    const int32_t baselineRefs[] = {0, 1, 1, 2, 2, 3};
    const int32_t linearRefs[] = {0, 1, 1, 2, 3, 4};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(TOrvelDimension::MapPointToReference(baseline, i), baselineRefs[i]) << i;
        EXPECT_EQ(TOrvelDimension::MapPointToReference(linear, i), linearRefs[i]) << i;
    }
}
