// Whole handmade archives of each kind read into their records: PCB layout
// and library archives, schematic design and library archives, a parts
// library, the file kinds, and broken files read as far as they go.
#include "CadstarTestHelper.h"
#include "CsModelDump.h"
#include "CsPart.h"
#include "CsPcbDesignArchive.h"
#include "CsSchDesignArchive.h"

using namespace cadstartest;

namespace {

// Reads whole archives into their record objects and checks the result, mostly through a text dump
// of the model in which selected lines are looked up, and through direct queries where identity,
// order or null results matter. ParseArchiveFile is given the root name, fills the archive object
// and can hand back the reader's messages. The schematic library fixture serves two tests, once
// for symbol look-up by name and once to resolve the gates of the parts library. The last tests
// turn to damaged input, where parsing has to carry on and keep what came before the damage.
TEST(CadstarArchives, PcbLayoutArchive) {
    TCsPcbDesignArchive archive;
    std::vector<AnsiString> messages;
    ASSERT_TRUE(ParseArchiveFile(Fixture("pcb_layout.cpa"), "CADSTARPCB", archive, &messages));
    // Success alone does not prove a clean read: a truncated file also returns true and reports
    // its trouble only through the messages.
    EXPECT_TRUE(messages.empty());
    const std::string dump = DumpPcbDesign(archive);
    // Setting this environment variable to any value prints the whole dump, which helps when
    // expected lines have to be rewritten after a change to the dump format.
    if (std::getenv("CADSTAR_PRINT_DUMP")) std::cout << dump;
    // Each line is looked up on its own, so extra dump lines do not fail the test. The lines with
    // counts are what catch a dropped or repeated record. Widths are divided by the header's
    // divisor to give mils: 2540 / 2540 = 1 and 101600 / 2540 = 40.
    const char* expected[] = {
        "header kind=LAYOUT version=2 subversion=8 units=METRIC HUNDREDTH MICRON divisor=2540",
        "technology interlinegap=65",
        // LC1 keeps its first record; LC3 has no width and is dropped.
        "linecodes 2 textcodes 1 attrnames 1",
        "linecode LC1 \"Thin\" width=2540 (1 mil) style=SOLID schwidth=1",
        "linecode LC2 \"Wide\" width=101600 (40 mil) style= schwidth=3",
        "textcode TC1 \"Default\" linewidth=1000 height=50800 width=40640 font=\"Arial\" bold italic",
        "attrname AT1 \"Part Name\" owner=ALL_ITEMS",
        // "()" is an empty name after its parentheses go, and L1 comes once.
        "layers 4 stack L1 L2 L3",
        "layer L1 \"Top Elec\" type=7 \"Electrical\" number=1 bias=X_BIASED material=COPPER thickness=3556 "
        "description=\"Top copper\"",
        "layer L2 \"Power\" type=10 \"Power Plane\" number=2 bias= material= thickness=0 description=\"\"",
        "layer L3 \"Silk\" type=8 \"Non-Electrical (Silkscreen)\" number=3 bias= material= thickness=0 description=\"\"",
        "layer L4 \"Board\" type=1 \"\" number=0 bias= material= thickness=0 description=\"\"",
        // S3 has an empty name; the folder f1 repeats F1's id.
        "library symbols 2 folders 2",
        "folder F0 parent= \"Root\" symbols=S1,S2",
        // The second SYMDEFLIST replaces the first.
        "folder F1 parent=F0 \"Passives\" symbols=S1,S2",
        "symbol S1 \"RES0805 (A)\" origin=(0,0) figures=1 texts=0 textlocs=1 height=1500 PAD=2",
        "symbol S2 \"CAP\" origin=(0,0) figures=0 texts=0 textlocs=0 height=0",
        "  figure FIG1 code=LC1 layer=L3",
        "  textloc AT1 ref=AT1 code=TC1 layer=L3 at=(0,300) align=5 just=0 orient=0 mirror=0",
        "parts 1",
        "part PA1 \"RES-10K\" def=\"RES-10K\" gates=1 pins=2 maxpin=2 equivalences=1 swapgroups=0 hidepinnames",
        "  gate A symbol=\"RES\" alt=\"\" pins=2",
        "  pin 1 gate=A term=1 name=\"IN\" label=\"\" signal=\"\" position=1",
        "  pin 2 gate=A term=2 name=\"2\" label=\"OUT\" signal=\"VCC\" position=0",
        "  attr AT1=\"10K\" loc=TC1 L3",
        // The third COMP repeats the first one's id.
        "layout figures=1 texts=1 BOARD=1 COMP=2 NET=1",
        "figure FG1 code=LC2 layer=L1",
        "text TX1 \"Note (rev \"B\")\\nline 2\" code=TC1 layer=L1 at=(2540,5080) align=9 just=0 orient=900 mirror=1",
    };
    // EXPECT rather than ASSERT, so one run reports every line that was not found, each with the
    // full dump beside it.
    for (const char* line : expected) EXPECT_TRUE(HasLine(dump, line)) << line << "\n--- dump:\n" << dump;
}

// The schematic library holds symbols that share a name and differ only in the case of their
// alternate, which is what the look-up tables below rely on.
TEST(CadstarArchives, LibraryArchivesAndSymbolLookUp) {
    TCsPcbArchive pcb;
    ASSERT_TRUE(ParseArchiveFile(Fixture("pcb_library.cpa"), "CADSTARPCB", pcb));
    const std::string pcbDump = DumpPcbArchive(pcb);
    EXPECT_TRUE(HasLine(pcbDump, "header kind=LIBRARY version=3 subversion=1 units=METRIC HUNDREDTH MICRON divisor=2540"))
        << pcbDump;
    EXPECT_TRUE(HasLine(pcbDump, "symbol SOIC8 \"SOIC8\" origin=(100,100) figures=0 texts=0 textlocs=0 height=0"))
        << pcbDump;

    TCsSchArchive sch;
    ASSERT_TRUE(ParseArchiveFile(Fixture("sch_library.csa"), "CADSTARSCM", sch));
    const std::string dump = DumpSchArchive(sch);
    // The hierarchy is only read when spelled as the archives spell it.
    EXPECT_TRUE(HasLine(dump, "library symbols 3 folders 0")) << dump;
    EXPECT_TRUE(HasLine(dump, "terminalcode TR1 \"Dot\" shape=1 filled=0 size=20,0")) << dump;
    // The count runs over all symbols of the library. The blank after the word keeps
    // "terminalcode" lines out of it.
    EXPECT_EQ(LinesStartingWith(dump, "  terminal ").size(), 6u) << dump;

    struct TLookUp {
        const char* Name;
        const char* Alternate;
        const char* Id;
    };
    // Name and alternate must both match exactly: "A" and "a" lead to different symbols, and NAND2
    // with the unknown alternate "B" finds nothing instead of falling back to the name alone. An
    // empty alternate finds RES. A null Id means that no symbol is expected.
    const TLookUp cases[] = {{"NAND2", "A", "SY1"}, {"NAND2", "a", "SY2"}, {"NAND2", "B", nullptr},
                             {"nand2", "A", nullptr}, {"RES", "", "SY3"}};
    for (const TLookUp& c : cases) {
        TNamePair ref;
        ref.Name = c.Name;
        ref.Value = c.Alternate;
        const TCsSymbol* s = sch.Library->FindSymbolByNames(ref);
        // Both sides turn null into "none", because comparing a std::string with a null character
        // pointer is undefined and a symbol that was not found has no Id to read.
        EXPECT_EQ(s ? s->Id : std::string("none"), c.Id ? c.Id : "none") << c.Name << "/" << c.Alternate;
    }
    // By name alone: the first of the name in key order, whatever its
    // alternate; the name compared exactly.
    const struct {
        const char* Name;
        const char* Id;
    } byName[] = {{"NAND2", "SY1"}, {"RES", "SY3"}, {"nand2", nullptr}, {"NAND", nullptr}};
    // "NAND" is in the table to show that the beginning of a name is not enough for a match.
    for (const auto& c : byName) {
        const TCsSymbol* s = sch.Library->FindSymbolByName(c.Name);
        EXPECT_EQ(s ? s->Id : std::string("none"), c.Id ? c.Id : "none") << c.Name;
    }
}

// Document symbols of every sheet come before those of the sheet, each in
// file order; a record without a sheet id is dropped.
TEST(CadstarArchives, DocumentSymbolsBySheet) {
    // D3 names its sheet in lower case and is still expected on S1, so sheet ids are matched
    // without regard to case. D6 has no sheet id, which leaves five of the six records.
    auto parsed = ParseArchiveText(
        "(CADSTARSCM (SCHEMATIC (DOCSYMBOL D1 SY1 S2 (PT 0 0)) (DOCSYMBOL D2 SY1 ALL_SHEETS) (DOCSYMBOL D3 SY1 s1)"
        " (DOCSYMBOL D4 SY1 ALL_SHEETS) (DOCSYMBOL D5 SY1 S1 (SCALE 2 1)) (DOCSYMBOL D6 SY1)))");
    TCsSchDesignArchive archive;
    ASSERT_TRUE(archive.ParseNode(parsed->Root.FindChild("CADSTARSCM")));
    const TCsSchDocSymbolMgr& docs = archive.Schematic.DocSymbols;
    EXPECT_EQ(docs.Count(), 5);
    const struct {
        const char* sheet;
        std::vector<std::string> ids;
    } cases[] = {{"S1", {"D2", "D4", "D3", "D5"}}, {"S2", {"D2", "D4", "D1"}}, {"S9", {"D2", "D4"}}};
    // For S1 the shared symbols D2 and D4 come first, although D3 lies between them in the file,
    // and then D3 and D5 follow. S9 has no symbols of its own and gets just the shared ones.
    for (const auto& c : cases) {
        std::vector<const TCsSchDocSymbol*> list;
        // The list is new for each case, so the result does not depend on whether CollectForSheet
        // clears what it is given.
        docs.CollectForSheet(c.sheet, list);
        std::vector<std::string> ids;
        for (const TCsSchDocSymbol* d : list) ids.push_back(d->Id);
        EXPECT_EQ(ids, c.ids) << c.sheet;
    }
}

// The dump covers the records as a whole; the queries after it check what the dump lines do not
// settle, such as which of two records with the same id is found and which colour a code leads to.
TEST(CadstarArchives, SchematicDesignArchive) {
    TCsSchDesignArchive archive;
    ASSERT_TRUE(ParseArchiveFile(Fixture("sch_design.csa"), "CADSTARSCM", archive));
    const std::string dump = DumpSchDesign(archive);
    if (std::getenv("CADSTAR_PRINT_DUMP")) std::cout << dump;
    const char* expected[] = {
        "header kind=DESIGN version=3 subversion=0 units=METRIC HUNDREDTH MICRON divisor=2540",
        "linecodes 1 textcodes 1 attrnames 1",
        "textcode TC1 \"Small\" linewidth=500 height=25400 width=20320 font=\"Courier\"",
        "terminalcodes 2 designarea (0,0) (4200000,2970000)",
        "terminalcode TR1 \"Round\" shape=1 filled=1 size=50,0",
        "terminalcode TR2 \"Star\" shape=5 filled=0 size=30,40",
        // The terminal numbered X does not parse.
        "symbol SY1 \"NAND2 (a)\" origin=(0,0) figures=1 texts=0 textlocs=1 terminals=2",
        "  terminal 2 code=TR1 at=(-500,200)",
        "part PA1 \"7400\" def=\"7400\" gates=1 pins=0 maxpin=0 equivalences=0 swapgroups=0",
        "  gate A symbol=\"NAND2\" alt=\"a\" pins=3",
        // A repeated sheet id is listed; a sheet without an id is not.
        "sheets 3",
        "sheet S1 \"Main-Top\"",
        "display colours 2 background=C2",
        "colour C1 ref=255",
        "colour C2 ref=16711680",
        // The third SYMBOL repeats the first one's id.
        "schematic figures=1 texts=1 BLOCK=1 BUS=1 DOCSYMBOL=1 NET=1 SYMBOL=2",
        "text T1 \"<@SHEET_NAME@>\" code=TC1 layer=S1 at=(100,100) align=0 just=1 orient=0 mirror=0",
    };
    for (const char* line : expected) EXPECT_TRUE(HasLine(dump, line)) << line << "\n--- dump:\n" << dump;

    // Instances: a repeated id is kept where it lies, its id finding the first.
    const TCsSchCompMgr& instances = archive.Schematic.Instances;
    // Stops the test here if the count is wrong, since Instance(2) is dereferenced next. The dump
    // says SYMBOL=2 because it counts without the repeated id, while the instance list keeps all
    // three.
    ASSERT_EQ(instances.Count(), 3);
    EXPECT_EQ(instances.Instance(2)->SheetId, "S2");
    EXPECT_EQ(instances.Instance(2)->FileIndex, 2u);
    // An index past the end gives null, not an error.
    EXPECT_EQ(instances.Instance(3), nullptr);
    // Ids are found without regard to case, and of the two instances called SI1 the first in the
    // file wins.
    EXPECT_EQ(instances.FindInstance("si1"), instances.Instance(0));
    std::vector<std::string> keyOrder;
    for (const TCsSchCompInstance* i : instances.InKeyOrder()) keyOrder.push_back(i->Id + "@" + i->SheetId);
    // File order is SI1@S1, SI2@S2, SI1@S2. Key order brings the two SI1 instances together, the
    // earlier one first.
    EXPECT_EQ(keyOrder, (std::vector<std::string>{"SI1@S1", "SI1@S2", "SI2@S2"}));

    // The dump shows this sheet as "Main-Top", while the record itself keeps the slash; code that
    // needs the name as written has to read it from the record.
    EXPECT_EQ(archive.Sheets.FindSheet("s1")->Name, "Main/Top");
    // A sheet with a repeated id can be reached by its index, whereas FindSheet goes by id.
    EXPECT_EQ(archive.Sheets.Sheet(2)->Name, "Repeated id");
    EXPECT_EQ(archive.Sheets.Sheet(3), nullptr);
    const TCsSchDisplay& d = archive.Display;
    // The dump names C2 as the background and gives it this value, so the check follows the
    // reference from the setting through to the colour.
    EXPECT_EQ(d.BackgroundColor()->ColorRef(), 16711680);
    EXPECT_EQ(d.FigureColor("LC1")->Id, "C2");
    EXPECT_EQ(d.FigureColor("LC2")->Id, "C1");
    EXPECT_EQ(d.JunctionColor()->Id, "C2");
    EXPECT_EQ(d.SignalNameColor()->Id, "C1");
    EXPECT_EQ(d.SymbolNameColor()->Id, "C2");
    // An empty code and an arbitrary one must both lead to a colour here, since the result is
    // dereferenced at once.
    EXPECT_EQ(d.ColorForCode(&d.SymbolPinSettings(), "")->Id, "C1");
    EXPECT_EQ(d.ColorForCode(&d.SignalRefShapeSettings(), "any")->Id, "C1");
    EXPECT_EQ(d.AttributeColor("AT1")->Id, "C1");
    EXPECT_EQ(d.AttributeColor("AT2")->Id, "C2");
    // Point(1) is the second corner of the design area, the (4200000,2970000) of the dump.
    EXPECT_EQ(archive.GetAssignments().Settings.DesignArea.Point(1)->X, 4200000);
}

TEST(CadstarArchives, PartsLibrary) {
    TCsPartLib library;
    // The failed load comes first on purpose: the same object must still load a proper file
    // afterwards.
    EXPECT_FALSE(library.LoadFromFile(Fixture("no_such.lib")));
    ASSERT_TRUE(library.LoadFromFile(Fixture("parts.lib")));
    const std::string dump = DumpPartLib(library);
    // The two NAND2 gates differ only in their pin maps: the numbers before the dot run on from
    // 1-3 to 4-6, while those after it start again at 1.
    const char* expected[] = {
        // BADLABEL has a label with a blank and is dropped whole.
        "partlib parts 3",
        "part \"7400\" pcb=\"DIP14\" number=42 description=\"Quad NAND gate\" stem=U? maxpin=14 "
        "footprint=\"DIP14\"/\"A\"",
        "  pinname 1=A1",
        "  pinname 3=Y1",
        "  pinlabel 3=\"Out1\"",
        "  pinlabel 4=\"Q\"x\"",
        // Continued with "&" over an empty line, without a separator.
        "  attr kind=2 Value=\"7400\"",
        "  attr kind=1 Price=\"0.10\"",
        "  attr kind=0 Note=\"x\"",
        "  gate \"NAND2\"/\"A\" pinmap 1.1!I 2.2!I 3.3!T",
        "  gate \"NAND2\"/\"A\" pinmap 4.1!I 5.2!I 6.3!Q",
        // A symbol line followed by a pin map is a gate, not a footprint.
        "part \"RES\" pcb=\"R0805\" number=0 description=\"Resistor\" stem=R? maxpin=0 footprint=\"\"/\"\"",
        "  gate \"RES\"/\"\" pinmap 1.1!P 2.2!P",
        "part \"CONTINUED\" pcb=\"PKG\" number=0 description=\"\" stem=C? maxpin=0 footprint=\"\"/\"\"",
    };
    for (const char* line : expected) EXPECT_TRUE(HasLine(dump, line)) << line << "\n--- dump:\n" << dump;
    // Two of the three names are in the list above; the one for pin 2 is queried below.
    EXPECT_EQ(LinesStartingWith(dump, "  pinname ").size(), 3u) << dump;

    const TCsPart& gates = *library.Part(0);
    EXPECT_EQ(gates.PinNameOf("2"), "B1");
    // A pin without a name gives an empty string.
    EXPECT_EQ(gates.PinNameOf("9"), "");
    EXPECT_EQ(gates.PinLabelOf("3"), "Out1");
    EXPECT_EQ(library.Part(3), nullptr);
    // A part with gates is not complete until ResolveSchSymbols has found their symbols, so this
    // must be checked before the loop below.
    EXPECT_FALSE(gates.IsComplete());

    // Gates are found in the analysed schematic library archives.
    TCsSchArchive symbols;
    ASSERT_TRUE(ParseArchiveFile(Fixture("sch_library.csa"), "CADSTARSCM", symbols));
    TCsSchArchive empty;
    // The empty archive stands first so that the search has to go on to the next one. The list
    // holds plain pointers, and the resolved references point back into the archives, so the
    // archives must outlive any use of those references.
    const std::vector<TCsArchive*> archives{&empty, &symbols};
    for (int i = 0; i < library.PartCount(); ++i) {
        TCsPart& part = *library.Part(i);
        EXPECT_TRUE(part.ResolveSchSymbols(archives)) << part.PartName();
        EXPECT_TRUE(part.IsComplete()) << part.PartName();
        for (auto& ref : part.SchSymbolRefs) EXPECT_EQ(ref->Archive, &symbols);
    }
    // Gate NAND2/A leads to SY1 and RES with an empty alternate to SY3, the same answers as the
    // direct look-up by both names.
    EXPECT_EQ(library.Part(0)->SchSymbolRef(0)->Symbol->Id, "SY1");
    EXPECT_EQ(library.Part(1)->SchSymbolRef(0)->Symbol->Id, "SY3");
    // Resolving again with only the empty archive fails although the part was complete a moment
    // ago, so an earlier result does not count for a new call.
    EXPECT_FALSE(library.Part(0)->ResolveSchSymbols({&empty}));
}

TEST(CadstarArchives, FileKinds) {
    struct TKindCase {
        std::string Path;
        int Kind;
    };
    // Extension and content both matter. A schematic root in a .cpa file is still a schematic
    // design, but a good root in a .txt file is no kind at all, and .cdi is accepted whatever it
    // holds. The case of the extension is ignored, that of the kind word is not. The last entry
    // passes its length of 16 because the text contains zero bytes, at which a plain literal would
    // end.
    const TKindCase cases[] = {
        {Fixture("pcb_layout.cpa"), cfkPcbLayout},
        {Fixture("pcb_library.cpa"), cfkPcbLibrary},
        {Fixture("sch_design.csa"), cfkSchDesign},
        {Fixture("sch_library.csa"), cfkSchLibrary},
        {Fixture("parts.lib"), cfkPartsLibrary},
        {Fixture("parts_trailing_blank_head.lib"), cfkNone},
        {Fixture("parts_not_ending_with_end.lib"), cfkNone},
        {Fixture("sch_root_in_cpa.cpa"), cfkSchDesign},
        {Fixture("lower_case_kind.csa"), cfkNone},
        {Fixture("no_root.cpa"), cfkNone},
        {Fixture("truncated.cpa"), cfkPcbLayout},
        {Fixture("missing.cpa"), cfkNone},
        {WriteTemp("Upper.CSA", "(CADSTARSCM (HEADER (FORMAT LIBRARY 3 0)))"), cfkSchLibrary},
        {WriteTemp("foot.cdi", "anything"), cfkFootprintText},
        {WriteTemp("archive.txt", "(CADSTARPCB (HEADER (FORMAT LAYOUT 2 8)))"), cfkNone},
        {WriteTemp("headless.lib", "# FORMAT 32\n\n.END\n"), cfkPartsLibrary},
        {WriteTemp("badhead.lib", "# FORMAT 32\n.;no name\n.END\n"), cfkNone},
        // Library export services write format 31 framed by lone "#" lines.
        {WriteTemp("export.lib", "#\r\n# Format 31\r\n#\r\n\r\n.R (FP) ;x\r\n.END\r\n"), cfkPartsLibrary},
        {WriteTemp("upper31.lib", "# FORMAT 31\n.END\n"), cfkPartsLibrary},
        {WriteTemp("framed32.lib", "#\n# FORMAT 32\n.END\n"), cfkPartsLibrary},
        {WriteTemp("format30.lib", "# Format 30\n.END\n"), cfkNone},
        {WriteTemp("onlyhash.lib", "#\n#\n.END\n"), cfkNone},
        {WriteTemp("random.cpa", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)), cfkNone},
    };
    for (const TKindCase& c : cases) EXPECT_EQ(GetCADSTARFileKind(c.Path), c.Kind) << c.Path;
}

TEST(CadstarArchives, BrokenArchivesKeepWhatWasRead) {
    TCsPcbDesignArchive truncated;
    std::vector<AnsiString> messages;
    // A truncated archive still counts as read; the single message is the only sign that something
    // was cut off.
    EXPECT_TRUE(ParseArchiveFile(Fixture("truncated.cpa"), "CADSTARPCB", truncated, &messages));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("truncated"), AnsiString::npos);
    EXPECT_EQ(truncated.Header.Format.Kind, "LAYOUT");
    EXPECT_EQ(truncated.PcbAssignments().LayerDefs.Layers.Count(), 0);

    TCsPcbDesignArchive binary;
    EXPECT_TRUE(ParseArchiveFile(Fixture("binary.cpa"), "CADSTARPCB", binary, &messages));
    EXPECT_GE(messages.size(), 2u);
    EXPECT_EQ(binary.Header.Format.Kind, "LAYOUT");

    TCsSchDesignArchive wrongRoot;
    // A well-formed archive fails when its root is not the one asked for, and nothing is put into
    // the object.
    EXPECT_FALSE(ParseArchiveFile(Fixture("pcb_layout.cpa"), "CADSTARSCM", wrongRoot, &messages));
    EXPECT_EQ(wrongRoot.Sheets.Count(), 0);
    EXPECT_FALSE(ParseArchiveFile(Fixture("absent.csa"), "CADSTARSCM", wrongRoot, &messages));
    // The binary file left at least two messages in this same vector, so exactly one here shows
    // that old messages do not pile up from call to call.
    ASSERT_EQ(messages.size(), 1u);
}

// Every cut and many damaged copies of the handmade archives are read
// without a fault; the cut files keep the header once it was complete.
TEST(CadstarArchives, CutAndDamagedArchivesNeverFail) {
    for (const char* name : {"pcb_layout.cpa", "sch_design.csa"}) {
        // This reader only supplies the raw bytes; the copies made from them are parsed by readers
        // of their own.
        TCsReader whole;
        ASSERT_TRUE(whole.LoadFromFile(Fixture(name)));
        const std::string data = whole.Data;
        // The archive type is chosen by the first letter of the file name, so a name added to the
        // list has to follow that pattern.
        const bool pcb = name[0] == 'p';
        // The header is complete before this point, which makes it the limit for the kind check
        // below. Both fixtures must therefore contain this text.
        const size_t headerEnd = data.find("(ASSIGNMENTS");
        // A cut at this position leaves out the final parenthesis, a cut one further keeps it. In
        // "(A (B))" it is 6: the first 6 characters are still open, all 7 are complete.
        const size_t lastClose = data.rfind(')');
        // Runs up to and including the full size, so the undamaged file is read too. Every
        // position means two full parses, so the time grows with the square of the fixture size;
        // large fixtures would make this test slow.
        for (size_t cut = 0; cut <= data.size(); ++cut) {
            for (int damage = 0; damage < 2; ++damage) {
                TCsReader reader;
                reader.Data = data.substr(0, cut);
                // With "ABCD" and a cut at 1, the first pass reads "A" and the second "ACD". At
                // the full size there is no byte to leave out, and substr would throw for a start
                // beyond the end.
                if (damage && cut < data.size()) reader.Data += data.substr(cut + 1);  // one byte left out
                TNode root;
                reader.Parse(root);
                // The shortest cuts contain no root yet, and ParseNode is called with the result
                // all the same, so it has to cope with a root that was not found.
                TNode* node = root.FindChild(pcb ? "CADSTARPCB" : "CADSTARSCM");
                std::string dump;
                AnsiString kind;
                if (pcb) {
                    // A new archive for each copy, so that nothing read from an earlier one can
                    // make a check pass.
                    TCsPcbDesignArchive a;
                    a.ParseNode(node);
                    dump = DumpPcbDesign(a);
                    kind = a.Header.Format.Kind;
                } else {
                    TCsSchDesignArchive a;
                    a.ParseNode(node);
                    dump = DumpSchDesign(a);
                    kind = a.Header.Format.Kind;
                }
                // Holds even when nothing was read: the dump of an empty archive still has text.
                EXPECT_FALSE(dump.empty());
                // The byte left out may fall in the header, in a name or on a parenthesis, so
                // neither the kind nor the messages can be predicted for these copies.
                if (damage) continue;
                if (cut >= headerEnd) {
                    EXPECT_EQ(kind, pcb ? "LAYOUT" : "DESIGN") << name << " cut at " << cut;
                }
                // Empty input is left out of this check, and so are cuts after the last
                // parenthesis, where the archive is already complete and no message is due.
                if (cut > 0 && cut <= lastClose) {
                    EXPECT_FALSE(reader.Messages.empty()) << name << " cut at " << cut;
                }
            }
        }
    }
}

}  // namespace
