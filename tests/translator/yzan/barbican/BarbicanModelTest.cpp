// The records of a Y-ZAN design that build nothing on the board, read
// without a host and kept: the design header with its grids, design
// information and field sets, the title sheets of the layers, the marker,
// view, detail and table records, and the companions of pours and polygons
// (fill polygon, vertices, thermal spokes, islands, fillets); and the model
// dump that shows them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "OrvelDesign.h"
#include "OrvelDump.h"
#include "ReportManager.h"

using namespace barbican;

namespace {

// In 32 bits this leaves room for coordinates up to 214748 mil. The largest one used below, 10000
// mil, becomes 100000000.
constexpr int32_t kMil = 10000;  // host units of a mil

// A design file read (not committed), with its report.
struct Parsed {
    // The design text is wrapped in the sections that come before it in a file. They take five
    // lines, so the first line of the design argument is the sixth of the file, which matters for
    // the line numbers in warnings.
    explicit Parsed(const std::string& design) {
        path = (std::filesystem::temp_directory_path() / ("barbican_model_" + std::to_string(::getpid()) + ".pcb"))
                   .string();
        std::ofstream(path, std::ios::binary)
            << "ORVEL_ASCII \"m\"\r\n(asciiHeader (fileUnits Mil))\r\n(library \"L\")\r\n(netlist \"N\")\r\n"
               "(pcbDesign \"d\"\r\n"
            << design << "\r\n)\r\n";
        parser = std::make_unique<TOrvelParser>(path);
        // The keyword table has to be there before Parse, and Report has to be set before it too,
        // or the warnings of the reading would not reach this report.
        parser->BuildKeywordTable();
        file = std::make_unique<TOrvelAsciiFile>(parser.get(), path);
        file->Report = &report;
        file->Parse();
    }
    ~Parsed() {
        // The file object works with the parser's raw pointer, so it is destroyed before the
        // parser, and the text is removed from disk last.
        file.reset();
        parser.reset();
        std::filesystem::remove(path);
    }
    // The cast is not checked at run time. It holds because the wrapped text opens a "pcbDesign"
    // section, and it needs Design to be set.
    const TOrvelPCBDesign& Design() const { return *static_cast<const TOrvelPCBDesign*>(file->Design.get()); }
    // The report's load warnings, one a line.
    std::string Warnings() const {
        // An empty answer means that nothing was reported. The level stored with each warning is
        // left out, so the tests compare the texts and their order.
        std::string s;
        for (const auto& [line, level] : report.LoadWarnings) s += line + "\n";
        return s;
    }
    std::string Dump() const { return DumpOrvelModel(*file); }

    std::string path;
    TReportManager report;
    std::unique_ptr<TOrvelParser> parser;
    std::unique_ptr<TOrvelAsciiFile> file;
};

bool HasLine(const std::string& dump, const std::string& line) {
    // The indent is cut off and the rest has to equal the expected line in full, so a missing or
    // added field at the end fails the test. Blank lines are passed over first, because substr
    // would throw on npos.
    std::istringstream in(dump);
    for (std::string l; std::getline(in, l);)
        if (l.find_first_not_of(' ') != std::string::npos && l.substr(l.find_first_not_of(' ')) == line) return true;
    return false;
}

}  // namespace

TEST(BarbicanModel, DesignHeaderGridsInfoAndFieldSetsAreKept) {
    // The first header gives a workspace of 100 by 200 and the second one 10000 by 8000, so the
    // size checked below shows which of the two was kept.
    Parsed f(" (pcbDesignHeader (workspaceSize 100 200))\r\n"
             " (pcbDesignHeader (workspaceSize 10000 8000) (solderSwell 3) (pasteSwell 4) (planeSwell 5)\r\n"
             "  (gridDfns (relOrigin (pt 1 2)) (grid \"25.0\") (grid \"50.0\"))\r\n"
             "  (designInfo (designTitle \"Board\") (designAuthor \"Ann\") (designDate \"1/2/2001\")"
             " (designTime \"10:00\") (designRevision \"B\")\r\n"
             "   (fieldSet \"(Default)\" (fieldDef \"Company\" \"Works\") (noteDef 1 \"First note\" circle)"
             " (noteDef 2 \"Short\") (revisionNoteDef 3 \"Rev note\" box))\r\n"
             "   (fieldSet \"Second\")))\r\n"
             " (layerDef \"Top\" (layerNum 1) (layerType Signal))\r\n"
             " (layerContents (layerNumRef 1) (line (pt 0 0) (pt 10 0)))");
    ASSERT_TRUE(f.file->Design);
    const TOrvelPCBDesign& d = f.Design();
    ASSERT_TRUE(d.Header);  // the later header replaces the earlier
    const TOrvelPcbDesignHeader& h = *d.Header;
    EXPECT_EQ(h.WorkspaceSize.X, 10000 * kMil);
    EXPECT_EQ(h.WorkspaceSize.Y, 8000 * kMil);
    EXPECT_EQ(h.SolderSwell, 3 * kMil);
    EXPECT_EQ(h.PasteSwell, 4 * kMil);
    EXPECT_EQ(h.PlaneSwell, 5 * kMil);
    ASSERT_TRUE(h.GridDfns);
    EXPECT_EQ(h.GridDfns->Origin.X, 1 * kMil);  // "pt" inside "relOrigin"
    EXPECT_EQ(h.GridDfns->Origin.Y, 2 * kMil);
    // The grids are kept as the quoted texts they were written as, not turned into numbers or
    // scaled to host units.
    EXPECT_EQ(h.GridDfns->Grids, (std::vector<std::string>{"25.0", "50.0"}));
    ASSERT_TRUE(h.DesignInfo);
    const TOrvelDesignInfo& info = *h.DesignInfo;
    EXPECT_EQ(info.Title, "Board");
    EXPECT_EQ(info.Author, "Ann");
    EXPECT_EQ(info.Date, "1/2/2001");
    EXPECT_EQ(info.Time, "10:00");
    EXPECT_EQ(info.Revision, "B");
    ASSERT_EQ(info.FieldSets.size(), 2u);
    const TOrvelFieldSet& set = *info.FieldSets[0];
    EXPECT_EQ(set.Name, "(Default)");
    ASSERT_EQ(set.Fields.size(), 1u);
    EXPECT_EQ(set.Fields[0]->Name, "Company");
    EXPECT_EQ(set.Fields[0]->Value, "Works");
    ASSERT_EQ(set.Notes.size(), 2u);
    EXPECT_EQ(set.Notes[0]->Number, 1);
    EXPECT_EQ(set.Notes[0]->Text, "First note");
    // The shape words become numbers: circle is 1 here, box is 0 in the revision note below, and a
    // note without a word has 3.
    EXPECT_EQ(set.Notes[0]->Shape, 1);
    // A note without its shape keeps "none" and leaves the set's brackets whole.
    EXPECT_EQ(set.Notes[1]->Text, "Short");
    EXPECT_EQ(set.Notes[1]->Shape, 3);
    ASSERT_EQ(set.RevisionNotes.size(), 1u);
    EXPECT_EQ(set.RevisionNotes[0]->Shape, 0);
    EXPECT_EQ(info.FieldSets[1]->Name, "Second");
    // The sections after the header are read as before.
    ASSERT_EQ(d.LayerDefs.size(), 1u);
    ASSERT_EQ(d.LayerContents.size(), 1u);
    EXPECT_EQ(d.LayerContents[0]->DrawObjects.size(), 1u);
    // No warning means that the words in both headers, the field sets and the sections after them
    // were recognised.
    EXPECT_EQ(f.Warnings(), "");

    // The dump prints lengths in host units, so the 8000 mil of the workspace appear as 80000000
    // and the 1 2 of the origin as (10000,20000).
    const std::string dump = f.Dump();
    for (const char* line :
         {"PcbDesignHeader workspace=(100000000,80000000) solderSwell=30000 pasteSwell=40000 planeSwell=50000",
          "GridDfns origin=(10000,20000) grids=[\"25.0\",\"50.0\"]",
          "DesignInfo title=\"Board\" author=\"Ann\" date=\"1/2/2001\" time=\"10:00\" revision=\"B\"",
          "FieldSet name=\"(Default)\"", "FieldDef name=\"Company\" value=\"Works\"",
          "NoteDef number=1 text=\"First note\" shape=1", "NoteDef number=2 text=\"Short\" shape=3",
          "RevisionNoteDef number=3 text=\"Rev note\" shape=0", "FieldSet name=\"Second\""})
        EXPECT_TRUE(HasLine(dump, line)) << line << "\n" << dump;
}

TEST(BarbicanModel, TitleSheetsOfLayersAreKept) {
    // The layer has two title sheets, of which the later one is kept, and an attribute after them,
    // which is lost if the reading of the sheets ends at the wrong bracket.
    Parsed f(" (layerDef \"Top\" (layerNum 1) (layerType Signal)\r\n"
             "  (titleSheet (titleSheetNameDef \"Old\"))\r\n"
             "  (titleSheet (titleSheetNameDef \"A4\") (titleSheetScale 2.5) (isVisible False) (offset 10 20)\r\n"
             "   (border (width 100) (height 200) (offset 1 2) (isVisible False))\r\n"
             "   (zones (horizontalZones 4 (numDirection Descending) (numType Numeric)) (verticalZones 3)"
             " (textStyleRef \"Z\"))\r\n"
             "   (pcbDrawObj (line (pt 0 0) (pt 10 0)) (text (pt 1 1) \"Title\") (planeObj (width 1)))\r\n"
             "   (schDrawObj (wire (pt 0 0))))\r\n"
             "  (attr \"PadToPadClearance\" \"8\"))\r\n"
             " (layerDef \"Bottom\" (layerNum 2) (layerType Signal))");
    const TOrvelPCBDesign& d = f.Design();
    ASSERT_EQ(d.LayerDefs.size(), 2u);
    const TOrvelLayerDef& top = *d.LayerDefs[0];
    EXPECT_EQ(top.Attributes.size(), 1u);  // read after the title sheet
    // The clearance comes from the layer's "PadToPadClearance" attribute, whose text "8" is taken
    // as mils.
    EXPECT_EQ(d.MinClearance, 8 * kMil);
    ASSERT_TRUE(top.TitleSheet);
    const TOrvelTitleSheet& sheet = *top.TitleSheet;
    EXPECT_EQ(sheet.Name, "A4");
    EXPECT_DOUBLE_EQ(sheet.Scale, 2.5);
    EXPECT_FALSE(sheet.IsVisible);
    // The border inside the sheet has an "offset" of its own, 1 2. The sheet still has its 20 mil,
    // so the inner value did not overwrite the outer one.
    EXPECT_EQ(sheet.Offset.Y, 20 * kMil);
    ASSERT_TRUE(sheet.Border && sheet.Zones);
    EXPECT_EQ(sheet.Border->Width, 100 * kMil);
    EXPECT_EQ(sheet.Border->Height, 200 * kMil);
    EXPECT_FALSE(sheet.Border->IsVisible);
    EXPECT_EQ(sheet.Zones->Horizontal.Count, 4);
    // Descending and Numeric both become 1. The vertical zones give just their count, and their
    // direction stays at the default 0.
    EXPECT_EQ(sheet.Zones->Horizontal.NumDirection, 1);
    EXPECT_EQ(sheet.Zones->Horizontal.NumType, 1);
    EXPECT_EQ(sheet.Zones->Vertical.Count, 3);
    EXPECT_EQ(sheet.Zones->Vertical.NumDirection, 0);
    EXPECT_EQ(sheet.Zones->TextStyle, "Z");
    // The drawing's line and text are kept; "planeObj" belongs to layer
    // contents only and a schematic drawing makes nothing: both reported.
    ASSERT_EQ(sheet.DrawObjects.size(), 2u);
    // The pointer form of dynamic_cast gives null for another type, so comparing with null checks
    // which kind of object was built.
    EXPECT_NE(dynamic_cast<const TOrvelLine*>(sheet.DrawObjects[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<const TOrvelText*>(sheet.DrawObjects[1].get()), nullptr);
    // The reported numbers count from 0. The word "planeObj" is on the sixth line of the design
    // text and thus the eleventh of the file, reported as 10; "wire" is one line further down.
    EXPECT_EQ(f.Warnings(), "Skipping Token planeObj On Line 10\nSkipping Token wire On Line 11\n");
    const std::string dump = f.Dump();
    // The zones are printed as count/direction/type, so 4/1/1 is four descending numeric zones and
    // 3/0/0 is three with the defaults.
    for (const char* line : {"TitleSheet name=\"A4\" scale=2.5 visible=false offset=(100000,200000)",
                             "Border visible=false width=1000000 height=2000000 offset=(10000,20000)",
                             "Zones visible=true style=\"Z\" horizontal=4/1/1 vertical=3/0/0"})
        EXPECT_TRUE(HasLine(dump, line)) << line << "\n" << dump;
}

TEST(BarbicanModel, MarkerViewDetailAndTableRecordsKeepTheirFields) {
    // One layer holds twelve objects, and the checks below find them by their place in this text.
    // The second "infoPoint" and the second "table" carry unknown words on purpose, and a plain
    // line closes the list.
    Parsed f(" (layerContents (layerNumRef 1)\r\n"
             "  (lineKeepOut (pt 1 2) (pt 3 4) (pt 5 6))\r\n"
             "  (fromTo (netNameRef \"GND\") (pt 1 2) (pt 3 4))\r\n"
             "  (gluePoint (pt 5 6) (isFlipped True) (isVisible False))\r\n"
             "  (pickPoint (pt 7 8))\r\n"
             "  (refPoint (pt 9 10))\r\n"
             "  (infoPoint (pt 1 1) (clearance 11) (desc \"Gap\") (infoPointRuleCategory \"Cat\")"
             " (infoPointRuleType \"Clear\") (infoPointViolationNumber 12) (severity 3)"
             " (infoPointViolationType InfoPointWarningViolation))\r\n"
             "  (infoPoint (infoPointViolationType NoSuchWord))\r\n"
             "  (designView (pt 1 2) (scaleFactor 0.5) (isMirrored True) (layerList (layerNumRef 1) (layerNumRef 6))"
             " (designViewRegion 0 0 100 50) (title \"V\") (subtitle \"S\") (textStyleRef \"T\"))\r\n"
             "  (detail (filename \"d.dxf\") (title \"D\") (subtitle \"s\") (textStyleRef \"T\") (pt 1 2) (extent 3 4))\r\n"
             "  (table (tableType drillTable) (tableInfo powertableinfo) (pt 15 16) (extent 17 18) (width 19)"
             " (rotation 90.5) (title \"Drills\") (textStyleRef \"T\"))\r\n"
             "  (table (tableType Bogus))\r\n"
             "  (line (pt 0 0) (pt 1 0)))");
    const TOrvelPCBDesign& d = f.Design();
    ASSERT_EQ(d.LayerContents.size(), 1u);
    const auto& objects = d.LayerContents[0]->DrawObjects;
    ASSERT_EQ(objects.size(), 12u);
    // The unknown words NoSuchWord and Bogus are not reported. They leave their fields at the
    // defaults, which the dump lines below show.
    EXPECT_EQ(f.Warnings(), "");
    // The reference form of dynamic_cast throws on another type, and gtest reports that as a
    // failure of this test.
    const auto& keepOut = dynamic_cast<const TOrvelLineKeepOut&>(*objects[0]);
    EXPECT_EQ(keepOut.Start.X, 1 * kMil);
    EXPECT_EQ(keepOut.End.X, 5 * kMil);  // every later point is the end
    const auto& view = dynamic_cast<const TOrvelDesignView&>(*objects[7]);
    EXPECT_EQ(view.Layers, (std::vector<int32_t>{1, 6}));
    ASSERT_TRUE(view.Region);
    // The region is four plain numbers, 0 0 100 50. The second pair is its far corner, so its X is
    // 100 mil.
    EXPECT_EQ(view.Region->Second.X, 100 * kMil);
    EXPECT_EQ(view.Title, "V");  // read after the region, whose bracket the view counts
    // The line after the last record is still read as an object of the same layer, so the records
    // before it took exactly their own brackets.
    EXPECT_NE(dynamic_cast<const TOrvelLine*>(objects[11].get()), nullptr);

    const std::string dump = f.Dump();
    // Neighbouring string literals join into one expected line, and a comma ends it. A comma left
    // out would merge two records into a line that the dump does not contain.
    for (const char* line : {
             "LineKeepOut start=(10000,20000) end=(50000,60000)",
             "FromTo net=\"GND\" points=[(10000,20000) (30000,40000)]",
             "GluePoint at=(50000,60000) flipped=true visible=false",
             "PickPoint at=(70000,80000) flipped=false visible=true",
             "RefPoint at=(90000,100000)",
             "InfoPoint at=(10000,10000) clearance=110000 desc=\"Gap\" category=\"Cat\" ruleType=\"Clear\" "
             "violation=12 violationType=1 severity=3",
             // An unknown word keeps the default.
             "InfoPoint at=(0,0) clearance=0 desc=\"\" category=\"\" ruleType=\"\" violation=0 violationType=2 "
             "severity=0",
             "DesignView at=(10000,20000) scale=0.5 mirrored=true layers=[1,6] region=(0,0)-(1000000,500000) "
             "title=\"V\" subtitle=\"S\" style=\"T\"",
             "Detail file=\"d.dxf\" title=\"D\" subtitle=\"s\" style=\"T\" at=(10000,20000) extent=(30000,40000)",
             "Table type=2 info=1 at=(150000,160000) extent=(170000,180000) width=190000 rotation=90.5 "
             "title=\"Drills\" style=\"T\"",
             "Table type=0 info=2 at=(0,0) extent=(0,0) width=0 rotation=0 title=\"\" style=\"\""})
        EXPECT_TRUE(HasLine(dump, line)) << line << "\n" << dump;
}

TEST(BarbicanModel, PourIslandsThermalsVerticesAndFilletsAreKept) {
    // The pour and its island both have a "thermal", and the polygon has points both of its own
    // and inside its fillets. The checks below show that each value went to the record it was
    // written in.
    Parsed f(" (layerContents (layerNumRef 1)\r\n"
             "  (copperPour95 (pourType SolidPour) (netNameRef \"GND\") (width 10)\r\n"
             "   (fillPoly (pt 0 0) (pt 100 0) (pt 100 100) (rotation 45))\r\n"
             "   (vertex (pt 5 5)) (vertex)\r\n"
             "   (thermal (pt 1 1) (pt 2 2) (pt 3 3))\r\n"
             "   (copperPourIsland (islandOutline (pt 10 10) (pt 20 10) (pt 20 20))"
             " (copperPourIslandCutout (pt 12 12) (pt 13 13)) (thermal (pt 11 11) (pt 14 14)))\r\n"
             "   (copperPourIsland (islandOutline (pt 30 30)))\r\n"
             "   (pourSpacing 20))\r\n"
             "  (pcbPoly (pt 0 0) (pt 10 0) (pt 10 10)\r\n"
             "   (fillets (chordHeight 2) (pt 9 9) (radius 9) (filletDesc (pt 1 2) (radius 3))"
             " (filletDesc (pt 4 5) (radius 6)) (filletDesc (pt 7 8)))))");
    const TOrvelPCBDesign& d = f.Design();
    // at() throws if the layer was not read, where an index on an empty list would be undefined.
    const auto& objects = d.LayerContents.at(0)->DrawObjects;
    ASSERT_EQ(objects.size(), 2u);
    // A vertex's content is read by the pour, which takes no point there;
    // a spoke's third point is passed over with a report too.
    EXPECT_EQ(f.Warnings(), "Skipping Token pt On Line 8\nSkipping Token pt On Line 9\n");
    const auto& pour = dynamic_cast<const TOrvelCopperPour&>(*objects[0]);
    ASSERT_TRUE(pour.Fill);
    EXPECT_EQ(pour.Fill->Points.size(), 3u);
    EXPECT_DOUBLE_EQ(pour.Fill->Rotation, 45.0);
    // The second vertex is empty and counts like the first, since the pour keeps no point for
    // either.
    EXPECT_EQ(pour.Vertices.size(), 2u);
    ASSERT_EQ(pour.Thermals.size(), 1u);  // the third point of one spoke is passed over
    // The spoke has the points 1, 2 and 3. The second one stays its end, unlike the line keep-out,
    // where a later point replaces the end.
    EXPECT_EQ(pour.Thermals[0].End.X, 2 * kMil);
    ASSERT_EQ(pour.Islands.size(), 2u);
    EXPECT_EQ(pour.Islands[0]->Outline.size(), 3u);
    EXPECT_EQ(pour.Islands[0]->Cutout.size(), 2u);
    // The spoke inside the island is stored with the island, which is why the pour itself still
    // has just one.
    ASSERT_EQ(pour.Islands[0]->Thermals.size(), 1u);
    EXPECT_EQ(pour.Islands[0]->Thermals[0].Start.X, 11 * kMil);
    EXPECT_EQ(pour.PourSpacing, 20 * kMil);  // read after the islands
    const auto& poly = dynamic_cast<const TOrvelPcbPoly&>(*objects[1]);
    ASSERT_TRUE(poly.Fillets);
    // The chord height comes before the first "filletDesc" and is kept, as it belongs to the whole
    // set and not to a single fillet.
    EXPECT_EQ(poly.Fillets->ChordHeight, 2 * kMil);
    // A point or radius before the first "filletDesc" is passed over, and a
    // fillet without its radius is not kept.
    ASSERT_EQ(poly.Fillets->Fillets.size(), 2u);
    // Of the three descriptions the last has a point, 7 8, but no radius. The second, 4 5 with
    // radius 6, is therefore the last one kept.
    EXPECT_EQ(poly.Fillets->Fillets[1].Point.X, 4 * kMil);
    EXPECT_EQ(poly.Fillets->Fillets[1].Radius, 6 * kMil);

    const std::string dump = f.Dump();
    for (const char* line : {"FillPoly rotation=45 points=[(0,0) (1000000,0) (1000000,1000000)]",
                             "Island outline=[(100000,100000) (200000,100000) (200000,200000)] "
                             "cutout=[(120000,120000) (130000,130000)] thermals=[(110000,110000)-(140000,140000)]",
                             "Island outline=[(300000,300000)] cutout=[] thermals=[]",
                             "Fillets chordHeight=20000 fillets=[(10000,20000)r30000 (40000,50000)r60000]"})
        EXPECT_TRUE(HasLine(dump, line)) << line << "\n" << dump;
    // Just the end of the pour's line is of interest here, so it is searched for as a part of the
    // dump and not as a whole line. The vertices are printed as a count.
    EXPECT_NE(dump.find("vertices=2 thermals=[(10000,10000)-(20000,20000)]"), std::string::npos) << dump;
}
