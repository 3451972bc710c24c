// PADS Logic designs and the part-type and schematic decal libraries.
#include "PadsLibPartDef.h"
#include "PadsLogicModel.h"
#include "PadsTestHelper.h"
#include "RealData.h"

using namespace padstest;

// The design file is loaded once and its sections are then checked one after another. ASSERT
// stands before lines that index a list or follow a pointer, since its failure ends the test
// before a bad access. EXPECT lets the test go on, so that one run can report several wrong
// values.
TEST(PadsLogicDesign, SettingsSheetAndSections) {
    TLoaded l = LoadPads(Fixture("logic_design_v2005_0.txt"));
    ASSERT_TRUE(l.Result);
    const TPadsFileStructure& s = l.S();
    EXPECT_EQ(s.FileVersion, 24);
    const TPadsLogicParameters& p = s.LogicParameters;
    EXPECT_EQ(p.UserGridX, 20);
    EXPECT_EQ(p.LogicLineWidth, 12);
    EXPECT_EQ(p.TextHeight, 120);
    EXPECT_EQ(p.TextWidth, 12);
    EXPECT_EQ(p.PinNameHeight, 50);
    EXPECT_EQ(p.SheetSize, 8);
    // Both sides are expected to be the opening bracket. A design without a separator line has [
    // on the left and ] on the right, as the cases of SheetSizesAndSeparators show, so the right
    // value here proves that something read from the file replaced the default.
    EXPECT_EQ(p.SheetNumberLeftSeparator, "[");
    EXPECT_EQ(p.SheetNumberRightSeparator, "[");
    EXPECT_EQ(p.DefaultFontName, "Courier");
    EXPECT_EQ(p.BorderName, "BORDER_A3");
    EXPECT_EQ(p.JobName, "None");  // JOBNAME is skipped in Logic files too

    // The two fields are reached by position, so the count must hold before index 0 or 1 is
    // followed. The value B 2 further down shows that a blank inside a field value is kept and
    // doesn't cut the value short.
    ASSERT_EQ(s.GetLogicFieldCount(), 2);
    EXPECT_EQ(s.GetLogicField(0)->Name, "Title");
    EXPECT_EQ(s.GetLogicField(0)->Value, "My Design");
    EXPECT_EQ(s.GetLogicField(1)->Value, "B 2");

    ASSERT_EQ(s.GetSheetCount(), 1);
    const TPadsLogicSheet& sh = *s.GetSheet(0);
    EXPECT_EQ(sh.SheetNumber, 1);
    EXPECT_EQ(sh.SheetName, "MAIN");
    EXPECT_EQ(sh.SheetWord, "NONE");
    EXPECT_DOUBLE_EQ(sh.CaeValue, 25);

    // Texts, Lines, Parts and similar members are containers whose size() is unsigned, hence 2u.
    // Accessors such as GetSheetCount and PieceCount are compared with plain signed numbers.
    // Mixing the two in EXPECT_EQ brings sign-comparison warnings on common compilers.
    ASSERT_EQ(sh.Texts.size(), 2u);
    EXPECT_EQ(sh.Texts[0]->Text, "Hello schematic");
    EXPECT_EQ(sh.Texts[0]->Font->FontName, "Arial");
    EXPECT_TRUE(sh.Texts[0]->DisplayFlag);
    // Justification 1 with the rotation flag set is 2.
    EXPECT_TRUE(sh.Texts[1]->RotationFlag);
    EXPECT_EQ(sh.Texts[1]->Justification, 2);
    EXPECT_EQ(sh.Texts[1]->Font->FontName, "Default Font");

    ASSERT_EQ(sh.Lines.size(), 1u);
    EXPECT_EQ(sh.Lines[0]->PieceCount(), 1);
    EXPECT_EQ(sh.Lines[0]->GetPiece(0)->CornerCount(), 2);
    EXPECT_EQ(sh.Lines[0]->GetText(0)->Text, "Line text");

    ASSERT_EQ(sh.Decals.size(), 1u);
    // The decal pointer is borrowed from the sheet inside the loaded result, so it may be used
    // only while l is alive. The same holds for the part type, gate, part and connection pointers
    // taken below.
    const TPadsLogicDecal* d = sh.Decals[0];
    EXPECT_EQ(d->Name, "NANDDM");
    EXPECT_EQ(d->Value4, 200);
    ASSERT_NE(d->FindLabel("REF-DES"), nullptr);
    EXPECT_EQ(d->FindLabel("REF-DES")->RawJustification, 12u);
    // A terminal for each pin of the gate that draws with it.
    ASSERT_EQ(d->TerminalCount(), 2);
    // Positions in a design are expected as small numbers such as -100 and 200. The decal
    // libraries tested further down give theirs multiplied, for example -2000000, so an expected
    // value can't be copied from one kind of test to the other.
    EXPECT_EQ(d->GetTerminal(0)->Position.X, -100);
    EXPECT_EQ(d->GetTerminal(0)->PinDecalName, "PINSHORT");
    EXPECT_EQ(d->GetTerminal(1)->Position.X, 200);

    ASSERT_EQ(sh.PartTypes.size(), 1u);
    const TPadsLogicPartTypeDefinition* pt = sh.PartTypes[0];
    EXPECT_EQ(pt->Kind, 1);
    ASSERT_EQ(pt->GateCount(), 1);
    const TPadsLogicGate* gate = pt->GetGate(0);
    EXPECT_EQ(gate->FirstDecalName(), "NANDDM");
    // The pin count is asserted because the next lines follow GetPin(1), the second pin. Pins,
    // gates and terminals are counted from 0 in these accessors.
    ASSERT_EQ(gate->PinCount(), 2);
    EXPECT_EQ(gate->GetPin(1)->PinType, 3);  // O
    EXPECT_EQ(gate->GetPin(1)->PinName, "Y");
    ASSERT_EQ(pt->SignalPins.size(), 1u);
    EXPECT_EQ(pt->SignalPins[0]->SignalName, "VCC");
    // CommaText joins the whole list into one string, so this single comparison checks the number
    // of names, their order and their spelling.
    EXPECT_EQ(pt->PinNames.CommaText(), "IN1,OUT1");

    ASSERT_EQ(sh.Parts.size(), 2u);
    const TPadsLogicPartInstance* u1 = sh.Parts[0];
    EXPECT_EQ(u1->ReferenceName, "U1");
    EXPECT_EQ(u1->Position.X, 1000);
    ASSERT_EQ(u1->Labels.size(), 1u);
    // The label is asked for in lower case, while the decal's label above is asked for as REF-DES.
    // FindLabel gives null when it finds nothing, so comparing with null is enough to test for
    // presence.
    EXPECT_NE(u1->FindLabel("ref-des"), nullptr);
    ASSERT_EQ(u1->Attributes.size(), 1u);
    EXPECT_EQ(u1->Attributes[0]->Name, "Value");
    EXPECT_EQ(u1->Attributes[0]->Value, "7400");
    ASSERT_EQ(u1->Pins.size(), 2u);
    EXPECT_EQ(u1->Pins[1]->Position.X, 100);
    // U2's first flags integer has bit 1: its attribute count is only stored.
    const TPadsLogicPartInstance* u2 = sh.Parts[1];
    EXPECT_FALSE(u2->HasListedAttributes());
    EXPECT_EQ(u2->GetStoredAttributeCount(), 3);

    ASSERT_EQ(sh.Buses.size(), 1u);
    EXPECT_EQ(sh.Buses[0]->Points.size(), 2u);
    // The three references are told apart by position: the first two are not plain and the third
    // is. The orientation is therefore read from index 2, and a change in file order would break
    // these lines together.
    ASSERT_EQ(sh.OffPageReferences.size(), 3u);
    EXPECT_FALSE(sh.OffPageReferences[0]->IsPlainReference());
    EXPECT_FALSE(sh.OffPageReferences[1]->IsPlainReference());
    EXPECT_TRUE(sh.OffPageReferences[2]->IsPlainReference());
    EXPECT_EQ(sh.OffPageReferences[2]->Orientation, 2);
    ASSERT_EQ(sh.TieDots.size(), 1u);

    // GND (flags 5) and NET1 (flags 0) connect; HIDDEN (flags 1) gives none.
    ASSERT_EQ(sh.ConnectionCount(), 2);
    // Connections stand in the order in which they were kept, so a net that yields none takes up
    // no index: GND is 0 and NET1 is 1, whatever the place of HIDDEN in the file.
    EXPECT_EQ(sh.GetConnection(0)->SignalName, "GND");
    EXPECT_EQ(sh.GetConnection(0)->Ends.size(), 2u);
    const TPadsLogicConnection* net1 = sh.GetConnection(1);
    EXPECT_EQ(net1->Ends.size(), 2u);
    ASSERT_EQ(net1->Attributes.size(), 1u);
    EXPECT_EQ(net1->Attributes[0]->Name, "Width");
    ASSERT_EQ(net1->Points.size(), 2u);
    EXPECT_EQ(net1->GetPoint(1).X, 100);
    // The two connections belong to different signals, yet they have an end in common.
    // SharesEndWith is a question about ends, not about signal names, which is why it can be true
    // for GND and NET1.
    EXPECT_TRUE(sh.GetConnection(0)->SharesEndWith(*net1));

    ASSERT_EQ(sh.NetNames.size(), 1u);
    EXPECT_EQ(sh.NetNames[0]->NetName, "NET1");
    EXPECT_EQ(sh.NetNames[0]->Position2.X, 10);
    EXPECT_EQ(sh.NetNames[0]->Font->FontName, "Arial");

    // The log is split by level: 0 holds errors, 1 warnings and 2 progress messages. The complete
    // message is given here, so a change of wording in the reader, the odd word fSection included,
    // must be made in these tests too.
    EXPECT_TRUE(l.Log->Has(2, "Finished *SHT* fSection."));
    EXPECT_TRUE(l.Log->Has(2, "Finished *FIELDS* fSection."));
    // No error may be logged for the whole file. The streamed dump prints the messages of that
    // level when the count is wrong, which shows at once what was logged.
    EXPECT_EQ(l.Log->Count(0), 0) << l.Log->Dump(0);
}

// Every case puts one settings line into an otherwise minimal design, so the two settings which
// that line doesn't touch must show their defaults. One loop can then check size and separators
// together for each case.
TEST(PadsLogicDesign, SheetSizesAndSeparators) {
    struct TCase {
        const char* Lines;
        uint8_t Size;
        const char* Left;
        const char* Right;
    };
    // Size 4 with the pair [ and ] is what stays when nothing is set: the two separator cases have
    // no size line and still expect 4. The lower-case a4 therefore leaves the default, whereas A4
    // gives 9 and F gives 10. LETTER gives 4 as well, which is the same number as the default.
    const TCase cases[] = {
        {"SHEET SIZE A4\n", 9, "[", "]"},
        {"SHEET SIZE a4\n", 4, "[", "]"},  // the size words are case-sensitive
        {"SHEET SIZE F\n", 10, "[", "]"},
        {"SHEET SIZE LETTER\n", 4, "[", "]"},
        {"SHEETNUMSEP <>\n", 4, "<", ">"},
        {"SHEETNUMSEP |\n", 4, "|", "|"},  // one character is both
    };
    for (const TCase& c : cases) {
        // The first piece is made a std::string so that the additions join text; two plain
        // literals can't be added. The blank line before *END* closes the settings.
        TLoaded l = LoadText(std::string("*PADS-LOGIC-V2005.0*\n\n*SCH*\n") + c.Lines + "\n*END*\n");
        // The trace adds the case's settings line to any failure reported in this turn of the
        // loop. Without it a failure would name only the source line, which is the same for all
        // cases.
        SCOPED_TRACE(c.Lines);
        ASSERT_TRUE(l.Result);
        EXPECT_EQ(l.S().LogicParameters.SheetSize, c.Size);
        EXPECT_EQ(l.S().LogicParameters.SheetNumberLeftSeparator, c.Left);
        EXPECT_EQ(l.S().LogicParameters.SheetNumberRightSeparator, c.Right);
    }
}

TEST(PadsLogicDesign, SectionsOutOfOrderGoBackToTheSectionLoop) {
    TLoaded l = LoadText("*PADS-LOGIC-V2005.2*\n*SHT* 1 S1 -1 X\n*BUSSES*\nB1 X 1\n0 0\n*PART*\n"
                         "U1 T 0 0 0 0 1 1 0 0 0 0 0 0 0 0\n*TIEDOTS*\nT1 5 5\n*END*\n");
    // The sheet is read up to its bus. *PART* belongs before *BUSSES* in a sheet's order, so it
    // ends the sheet, and the tie dots behind it no longer reach the sheet either: one bus, no
    // part, no tie dot.
    ASSERT_EQ(l.S().GetSheetCount(), 1);
    const TPadsLogicSheet& sh = *l.S().GetSheet(0);
    EXPECT_EQ(sh.Buses.size(), 1u);
    EXPECT_EQ(sh.Parts.size(), 0u);
    EXPECT_EQ(sh.TieDots.size(), 0u);
    // Passing over sections doesn't count as a broken load, because *END* is still reached.
    // Incomplete stays false and the warning checked next is the trace that is left.
    EXPECT_FALSE(l.S().Incomplete);
    // What is passed over is named.
    EXPECT_TRUE(l.Log->Has(1, "The *PART* section in line 6 stands out of its sheet's order: it is not read."))
        << l.Log->Dump(1);
}

// The rest of a text's first line names its font: style words anywhere in
// it (letter case aside), the face after the leading style words, a quoted
// face between its quotes.
TEST(PadsLogicDesign, FontLinesGiveStylesAndFace) {
    // Worked cases: Regular is dropped from the face but sets no style. Arial Bolder is bold
    // because the word is found inside Bolder, yet the face stays whole since it doesn't begin
    // with a style word. Angle brackets around Romansim are removed. Quotes are removed only when
    // the line begins with them, so after ITALIC they stay part of the face.
    struct Case {
        const char* font;
        bool bold, italic, underline;
        const char* face;
    } cases[] = {
        {"Regular Arial", false, false, false, "Arial"},
        {"Bold Italic Times New Roman", true, true, false, "Times New Roman"},
        {"bold underline <Romansim>", true, false, true, "Romansim"},
        {"Arial Bolder", true, false, false, "Arial Bolder"},
        {"\"Default Font\"", false, false, false, "Default Font"},
        {"ITALIC \"Quoted\" rest", false, true, false, "\"Quoted\" rest"},
    };
    for (const Case& c : cases) {
        // The text record takes two lines: numbers and then the font on the first, the text itself
        // on the second. The blank at the end of the numbers matters, for without it the last
        // number and the font's first word would run together.
        TLoaded l = LoadText(std::string("*PADS-LOGIC-V2005.2*\n*SHT* 1 S1 -1 X\n*TEXT*\n1000 2000 0 1 100 10 1 ") +
                             c.font + "\nSome text\n*END*\n");
        ASSERT_TRUE(l.Result) << c.font;
        ASSERT_EQ(l.S().GetSheetCount(), 1) << c.font;
        const TPadsLogicSheet& sh = *l.S().GetSheet(0);
        ASSERT_EQ(sh.Texts.size(), 1u) << c.font;
        // The raw pointer is borrowed from the smart pointer in the text and ends with l at the
        // end of this turn of the loop. It is checked for null before the style flags are read.
        const TPadsLogicFontInfo* f = sh.Texts[0]->Font.get();
        ASSERT_NE(f, nullptr) << c.font;
        EXPECT_EQ(f->Bold, c.bold) << c.font;
        EXPECT_EQ(f->Italic, c.italic) << c.font;
        EXPECT_EQ(f->Underline, c.underline) << c.font;
        EXPECT_EQ(f->FontName, c.face) << c.font;
    }
}

TEST(PadsSchDecalLibrary, LoadsDecalsInHostUnits) {
    TPADSReader reader;
    TPadsLogicDecalList list;
    ASSERT_TRUE(reader.LoadSchDecalLibrary(Fixture("cae_decal_library_v4.c"), list));
    // The list belongs to the test and is filled by the reader. Finding a decal by name gives null
    // when there is none, so that result is asserted before use.
    ASSERT_EQ(list.Count(), 2);
    const TPadsLogicDecal* nand = list.FindAs<TPadsLogicDecal>("nandsym");
    ASSERT_NE(nand, nullptr);
    // Library numbers come out in host units, 10000 to the mil. At that factor 10000 is 1 mil,
    // 100000 is 10 mils, and the corner at -1000000 lies 100 mils to the left.
    EXPECT_EQ(nand->Value1, 100000);
    EXPECT_EQ(nand->Font1->FontName, "Arial");
    EXPECT_TRUE(nand->Font2->Bold);
    EXPECT_EQ(nand->Font2->FontName, "Romansim");
    ASSERT_EQ(nand->Labels.size(), 2u);
    EXPECT_EQ(nand->Labels[0]->AttributeName, "REF-DES");
    EXPECT_EQ(nand->Labels[0]->LabelJustification(), 4);
    EXPECT_EQ(nand->Labels[0]->Position.Y, 1000000);
    ASSERT_EQ(nand->PieceCount(), 3);
    EXPECT_EQ(nand->GetPiece(0)->Width, 10000);
    EXPECT_EQ(nand->GetPiece(0)->LineStyle, 1);
    EXPECT_EQ(nand->GetPiece(0)->GetCorner(0)->Point.X, -1000000);
    // GetPiece returns a base pointer, and the kind of piece is carried by its class. dynamic_cast
    // gives null for any other class, so these two lines test that the second piece was built as a
    // circle and the third as closed copper.
    EXPECT_NE(dynamic_cast<const TPadsLogicCirclePiece*>(nand->GetPiece(1)), nullptr);
    EXPECT_NE(dynamic_cast<const TPadsLogicCopperClosedPiece*>(nand->GetPiece(2)), nullptr);
    ASSERT_EQ(nand->Texts.size(), 1u);
    EXPECT_EQ(nand->Texts[0]->Text, "Label text");
    EXPECT_EQ(nand->Texts[0]->TextJustification(), 4);
    EXPECT_EQ(nand->Texts[0]->LibraryValue1, 1);
    ASSERT_EQ(nand->TerminalCount(), 2);
    const TPadsLogicTerminal* t = nand->GetTerminal(0);
    EXPECT_EQ(t->Position.X, -2000000);
    EXPECT_EQ(t->PinDecalName, "PINSHORT");
    EXPECT_EQ(t->TerminalFlags, 1);
    // The raw value is kept next to the question derived from it: 2 is binary 10, so the bit of
    // value 2 is set and OrientationBit2 is true.
    EXPECT_EQ(nand->GetTerminal(1)->RawOrientation, 2);
    EXPECT_TRUE(nand->GetTerminal(1)->OrientationBit2());
    // A terminal may lack a pin decal. Its name is then an empty string, not an error, and the
    // terminal still counts among the two.
    EXPECT_EQ(nand->GetTerminal(1)->PinDecalName, "");
    EXPECT_NE(list.FindAs<TPadsLogicDecal>("PINSHORT"), nullptr);
}

TEST(PadsPartTypeLibrary, LoadsDefinitionsAndIgnoresARepeatedName) {
    TPADSReader reader;
    TPadsLibPartDefList list;
    ASSERT_TRUE(reader.LoadPartTypeLibrary(Fixture("part_type_library_v4.p"), list));
    // Two definitions remain although RES2 is given more than once, and the load still returns
    // true. A repeated name is thus ignored without failing the library.
    ASSERT_EQ(list.Count(), 2);
    const TPadsLibPartDef* nand = list.FindAs<TPadsLibPartDef>("NAND2");
    ASSERT_NE(nand, nullptr);
    EXPECT_EQ(nand->DecalNames.CommaText(), "DIP14,SO14");
    EXPECT_EQ(nand->Units, cPadsUnitsMils);
    EXPECT_EQ(nand->LogicFamily, "TTL");
    ASSERT_EQ(nand->Attributes.size(), 1u);
    EXPECT_EQ(nand->Attributes[0]->Name, "Description");
    EXPECT_EQ(nand->Attributes[0]->Value, "Quad NAND gate");
    ASSERT_EQ(nand->GateDefs.size(), 1u);
    // A part type has decal names at two levels: its own list, checked above as DIP14 and SO14,
    // and the list of each gate. The two are separate, so both are tested.
    EXPECT_EQ(nand->GateDefs[0]->DecalNames.Count(), 2);
    ASSERT_EQ(nand->GateDefs[0]->PinDefs.size(), 3u);
    // Three pin definitions and three names: the names replace A, B, Y.
    EXPECT_EQ(nand->GateDefs[0]->PinDefs[2]->PinName, "Y3");
    EXPECT_EQ(nand->GateDefs[0]->PinDefs[2]->PinType, "O");
    ASSERT_EQ(nand->SignalPins.size(), 1u);
    EXPECT_EQ(nand->SignalPins[0]->PinNumber, 14);
    EXPECT_EQ(nand->SignalPins[0]->SignalName, "VCC");
    const TPadsLibPartDef* res = list.FindAs<TPadsLibPartDef>("RES2");
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->Units, cPadsUnitsMetric);
    EXPECT_EQ(res->GateDefs.size(), 1u);  // the first RES2 stays
}

TEST(PadsPartTypeLibrary, RejectsHeadersAndBadUnits) {
    TempFolder folder;
    TPADSReader reader;
    TPadsLibPartDefList list;
    // The same list is passed to three failing loads in a row. The wrong header and the missing
    // file must add nothing to it, or the count of 1 checked after the third load would be too
    // high.
    EXPECT_FALSE(reader.LoadPartTypeLibrary(folder.Write("a.p", "*PADS-LIBRARY-SCH-DECALS-V4*\n*END*\n"), list));
    EXPECT_FALSE(reader.LoadPartTypeLibrary(folder.Path() + "missing.p", list));
    EXPECT_FALSE(reader.LoadPartTypeLibrary(
        folder.Write("b.p", "*PADS-LIBRARY-PART-TYPES-V4*\nOK1 D I F 0 0 0 0 0 0\nBAD D X F 0 0 0 0 0 0\n"
                            "OK2 D I F 0 0 0 0 0 0\n*END*\n"),
        list));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_NE(list.FindAs<TPadsLibPartDef>("OK1"), nullptr);
    TPadsLogicDecalList decals;
    // The decal loader is given a part-type header, the reverse of the first case, so each loader
    // is seen to refuse the other's file.
    EXPECT_FALSE(reader.LoadSchDecalLibrary(folder.Write("c.c", "*PADS-LIBRARY-PART-TYPES-V4*\n*END*\n"), decals));
    // A library cut short ends without hanging.
    EXPECT_FALSE(reader.LoadSchDecalLibrary(
        folder.Write("d.c", "*PADS-LIBRARY-SCH-DECALS-V4*\nD1 0 0 0 0 0 0 1 9999 0 9999 0 F\nF2\n0 0 0 1 1 1 F\n"),
        decals));
}

// The real part-type library of the 2007 layout: a TIMESTAMP line, GATE
// blocks with one decal and one pin per line.
TEST(PadsPartTypeLibrary, TheReal2007LibraryLoadsEveryPartWithAWarningNamingItsVersion) {
    const std::string path = RealFile("pads_logic_lib/drl_passives.p");
    QUORIN_NEED_REALDATA(path);
    ComPtr<TRecordingLog> log(new TRecordingLog);
    TPADSReader reader;
    // The log must be attached before the load, as messages are recorded while the file is read.
    // The test keeps its own ComPtr, so it can read the log afterwards.
    reader.LogSection = log;
    TPadsLibPartDefList list;
    ASSERT_TRUE(reader.LoadPartTypeLibrary(path, list)) << log->Dump(0);
    EXPECT_EQ(log->Count(0), 0) << log->Dump(0);
    // Exactly one warning is allowed, the one about the version. A file newer than V4 is still
    // read, and any further warning would point to a line of the real file that the reader did not
    // understand.
    EXPECT_EQ(log->Count(1), 1) << log->Dump(1);
    EXPECT_TRUE(log->Contains(1, "version V2007 is newer than V4")) << log->Dump(1);
    ASSERT_EQ(list.Count(), 4);
    struct TExpected {
        const char* name;
        const char* decals;
        size_t attributes, gateDecals;
        int32_t gateSwap;
        const char* value;
    };
    // The columns are the name, the decals of the part, the number of its attributes, the number
    // of its gate's decals, the number kept in the gate's Value, and the text of the attribute
    // called Value. The last two are unrelated despite the shared word.
    const TExpected expected[] = {
        {"CAPACITOR-SMALL", "0603,0805", 9, 4, 0, "10uF"},
        {"INDUCTOR", "0603", 8, 1, 0, "Ferrite"},
        {"LED", "0603-POLERIZED", 9, 2, 0, ""},
        {"RESISTOR-SMALL", "0603,0805", 8, 4, 1, "681"},
    };
    for (const TExpected& e : expected) {
        SCOPED_TRACE(e.name);
        const TPadsLibPartDef* part = list.FindAs<TPadsLibPartDef>(e.name);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->DecalNames.CommaText(), e.decals);
        EXPECT_EQ(part->Units, cPadsUnitsMils);
        EXPECT_EQ(part->Attributes.size(), e.attributes);
        ASSERT_EQ(part->GateDefs.size(), 1u);
        // Count() is signed and the table's column is a size_t, so the cast gives both sides of
        // the comparison the same type.
        EXPECT_EQ(static_cast<size_t>(part->GateDefs[0]->DecalNames.Count()), e.gateDecals);
        EXPECT_EQ(part->GateDefs[0]->Value, e.gateSwap);
        ASSERT_EQ(part->GateDefs[0]->PinDefs.size(), 2u);
        EXPECT_EQ(part->GateDefs[0]->PinDefs[1]->PinNumber, 2);
        EXPECT_EQ(part->GateDefs[0]->PinDefs[1]->PinType, "U");
        // The text starts empty for every part, so a part without a Value attribute and one whose
        // Value is empty both compare equal to an empty string, as LED does.
        std::string value;
        for (const TPadsLogicAttribute* a : part->Attributes)
            if (a->Name == "Value") value = a->Value;
        EXPECT_EQ(value, e.value);
    }
    // A value of several words keeps its inner blanks.
    const TPadsLibPartDef* resistor = list.FindAs<TPadsLibPartDef>("RESISTOR-SMALL");
    // The resistor pointer needs no check of its own: RESISTOR-SMALL is in the table above, and
    // the loop would have ended the test if it were not found. Two blanks stand before CENTERS, so
    // runs of blanks must not be squeezed to one.
    EXPECT_EQ(resistor->Attributes[4]->Name, "Description");
    EXPECT_EQ(resistor->Attributes[4]->Value, "RES BODY:150  CENTERS:600");
    EXPECT_EQ(resistor->GateDefs[0]->DecalNames.Strings(0), "RESZ-H-SMALL");
}

TEST(PadsSchDecalLibrary, TheReal2007DecalLibraryLoadsEveryDecalWithItsLabelsPiecesAndTerminals) {
    const std::string path = RealFile("pads_logic_lib/drl_passives.c");
    QUORIN_NEED_REALDATA(path);
    ComPtr<TRecordingLog> log(new TRecordingLog);
    TPADSReader reader;
    reader.LogSection = log;
    TPadsLogicDecalList decals;
    ASSERT_TRUE(reader.LoadSchDecalLibrary(path, decals)) << log->Dump(0);
    EXPECT_EQ(log->Count(0), 0) << log->Dump(0);
    EXPECT_EQ(log->Count(1), 1) << log->Dump(1);
    EXPECT_EQ(decals.Count(), 11);
    struct TExpected {
        const char* name;
        int labels, pieces, terminals;
        const char* firstPinDecal;
    };
    // The vector is a temporary, but a range-based for keeps it alive until the loop ends, so the
    // reference e stays valid. Five of the eleven decals are checked in detail.
    for (const TExpected& e : std::vector<TExpected>{{"CAP-SMALL", 4, 2, 2, "PINVRTS"},
                                                     {"CAPA-SMALL", 4, 2, 2, "PINVRTS"},
                                                     {"LED", 4, 8, 2, "PINSHORT"},
                                                     {"LED-V", 4, 8, 2, "PIN"},
                                                     {"RESZ-V-SMALL", 4, 1, 2, "PINVRTS"}}) {
        SCOPED_TRACE(e.name);
        const TPadsLogicDecal* d = decals.FindAs<TPadsLogicDecal>(e.name);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(static_cast<int>(d->Labels.size()), e.labels);
        EXPECT_EQ(d->PieceCount(), e.pieces);
        ASSERT_EQ(d->TerminalCount(), e.terminals);
        EXPECT_EQ(d->GetTerminal(0)->PinDecalName, e.firstPinDecal);
        ASSERT_NE(d->Font1, nullptr);
        EXPECT_EQ(d->Font1->FontName, "Default Font");
    }
    const TPadsLogicDecal* cap = decals.FindAs<TPadsLogicDecal>("CAP-SMALL");
    EXPECT_EQ(cap->FindLabel("REF-DES")->Position.X, 500000);  // 50 mil in host units
    // The second terminal, turned over (orientation 4), 250 mil down.
    EXPECT_EQ(cap->GetTerminal(1)->Position.Y, -2500000);
    // The turned terminal is expected with the plain number 4, beside a position of -250 mils
    // times 10000.
    EXPECT_EQ(cap->GetTerminal(1)->RawOrientation, 4);
    // An arc corner of CAPA-SMALL's second piece and its text.
    const TPadsLogicDecal* capa = decals.FindAs<TPadsLogicDecal>("CAPA-SMALL");
    ASSERT_EQ(capa->GetPiece(1)->CornerCount(), 2);
    // A corner that isn't straight begins an arc. The piece has two corners, and the first carries
    // the arc, so IsStraight is false at index 0.
    EXPECT_FALSE(capa->GetPiece(1)->GetCorner(0)->IsStraight);
    EXPECT_EQ(capa->Texts.size(), 1u);
}

// Numbers of a decal library past the range a sheet holds are clamped to it,
// each with a warning naming the number and its line.
TEST(PadsSchDecalLibrary, NumbersPastTheSheetsRangeAreClampedWithAWarning) {
    TempFolder folder;
    // The piece announces two corners and both carry an X beyond the range, and the terminal's X,
    // written straight after the T, is a third. The second X, -2147483648, still fits a signed
    // 32-bit integer, so fitting the type is not enough to pass.
    const std::string file = folder.Write(
        "huge.c",
        "*PADS-LIBRARY-SCH-DECALS-V2007*\n\n"
        "HUGE 32000 32000 100 10 100 10 0 1 0 1 26\nTIMESTAMP 2010.04.24.23.50.38\n"
        "\"Default Font\"\n\"Default Font\"\n"
        "OPEN 2 1 0 -1\n99999999999999999999999 -100\n-2147483648 -100\n"
        "T99999999999 0 0 0 20 -90 0 0 -20 -40 0 18 PIN\nP0 0 0 2 0 0 0 2 0\n\n*END*\n");
    ComPtr<TRecordingLog> log(new TRecordingLog);
    TPADSReader reader;
    reader.LogSection = log;
    TPadsLogicDecalList decals;
    ASSERT_TRUE(reader.LoadSchDecalLibrary(file, decals)) << log->Dump(0);
    const TPadsLogicDecal* d = decals.FindAs<TPadsLogicDecal>("HUGE");
    ASSERT_NE(d, nullptr) << log->Dump(0) << log->Dump(1);
    ASSERT_EQ(d->PieceCount(), 1);
    ASSERT_EQ(d->GetPiece(0)->CornerCount(), 2);
    // The limit is 1000000000 host units either way, which is 100000 mils at 10000 units each and
    // fits a signed 32-bit integer. The Y of -100 is within it and is scaled as usual to -1000000,
    // so one bad number doesn't spoil its neighbour.
    EXPECT_EQ(d->GetPiece(0)->GetCorner(0)->Point.X, 1000000000);
    EXPECT_EQ(d->GetPiece(0)->GetCorner(0)->Point.Y, -1000000);
    EXPECT_EQ(d->GetPiece(0)->GetCorner(1)->Point.X, -1000000000);
    ASSERT_EQ(d->TerminalCount(), 1);
    EXPECT_EQ(d->GetTerminal(0)->Position.X, 1000000000);
    // Three numbers clamped, and the version line.
    EXPECT_EQ(log->Count(1), 4) << log->Dump(1);
    // Warnings quote the number as the file spells it, not the clamped value, so a user can search
    // the file for it. This also works for digits too many for any integer type.
    EXPECT_TRUE(log->Contains(1, "The number 99999999999999999999999 in line ")) << log->Dump(1);
    EXPECT_TRUE(log->Contains(1, "The number -2147483648 in line ")) << log->Dump(1);
    EXPECT_TRUE(log->Contains(1, "The number 99999999999 in line ")) << log->Dump(1);
}

TEST(PadsLogicLibraries, HeadersOfEachVersionAreReadOrRefusedWithALogLine) {
    struct TCase {
        const char* header;
        bool partTypes;  // else decals
        bool read;
        int errors, warnings;
    };
    // V4 is read without a word, newer versions are read with one warning, and V3 is refused with
    // one error. The kind in the header must match the loader too: a V4 header of the other kind
    // is refused in both directions. A file with nothing but a header and *END* counts as read.
    const TCase cases[] = {
        {"*PADS-LIBRARY-PART-TYPES-V4*", true, true, 0, 0},
        {"*PADS-LIBRARY-PART-TYPES-V2007*", true, true, 0, 1},
        {"*PADS-LIBRARY-PART-TYPES-V9.5*", true, true, 0, 1},
        {"*PADS-LIBRARY-PART-TYPES-V3*", true, false, 1, 0},
        {"*PADS-LIBRARY-SCH-DECALS-V4*", true, false, 1, 0},
        {"*PADS-LIBRARY-SCH-DECALS-V4*", false, true, 0, 0},
        {"*PADS-LIBRARY-SCH-DECALS-V2007*", false, true, 0, 1},
        {"*PADS-LIBRARY-PART-TYPES-V4*", false, false, 1, 0},
    };
    TempFolder folder;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.header) + (c.partTypes ? " as part types" : " as decals"));
        const std::string file = folder.Write("lib.txt", std::string(c.header) + "\n\n*END*\n");
        // The log, the reader and both lists are made anew for each case, so the counts start at
        // zero and can be compared directly. The file lib.txt is written again under the same name
        // each time.
        ComPtr<TRecordingLog> log(new TRecordingLog);
        TPADSReader reader;
        reader.LogSection = log;
        TPadsLibPartDefList parts;
        TPadsLogicDecalList decals;
        const bool read = c.partTypes ? reader.LoadPartTypeLibrary(file, parts) : reader.LoadSchDecalLibrary(file, decals);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(log->Count(0), c.errors) << log->Dump(0);
        EXPECT_EQ(log->Count(1), c.warnings) << log->Dump(1);
    }
}

TEST(PadsPartTypeLibrary, A2007PartTypeWithSignalPinsAndPinNamesAndOneCutShort) {
    TempFolder folder;
    // NAND2's counts match the lines below it: 1 attribute, 2 gates, 1 signal pin, 4 pin names.
    // GATE 2 2 1 is followed by two decals and two pins, GATE 1 2 1 by one decal and two pins.
    // CUT's gate says 1 3 0 but has one pin line after its decal X.
    const std::string file = folder.Write(
        "g.p",
        "*PADS-LIBRARY-PART-TYPES-V2007*\n\n"
        "NAND2 DIP14 I TTL 1 2 1 4 0\n"
        "TIMESTAMP 2010.01.01.00.00.00\n"
        "\"Description\" Two gates\n"
        "GATE 2 2 1\nNANDA\nNANDB\n1 1 I IN1\n2 1 O\n"
        "GATE 1 2 1\nNANDA\n3 2 I\n4 2 O OUT2\n"
        "SIGPIN 14 VCC\n"
        "A1 Y1 A2 Y2\n\n"
        "CUT DIP8 I TTL 0 1 0 0 0\n"
        "GATE 1 3 0\nX\n1 0 U\n\n*END*\n");
    ComPtr<TRecordingLog> log(new TRecordingLog);
    TPADSReader reader;
    reader.LogSection = log;
    TPadsLibPartDefList list;
    // The second part type announces three pins and has one: it is refused.
    EXPECT_FALSE(reader.LoadPartTypeLibrary(file, list));
    EXPECT_TRUE(log->Contains(0, "The part type 'CUT' of line")) << log->Dump(0);
    // The refused part type leaves no half-filled entry, and NAND2, read before it, stays. The
    // load as a whole still returns false.
    ASSERT_EQ(list.Count(), 1);
    const TPadsLibPartDef* nand = list.FindAs<TPadsLibPartDef>("NAND2");
    ASSERT_NE(nand, nullptr);
    ASSERT_EQ(nand->GateDefs.size(), 2u);
    EXPECT_EQ(nand->GateDefs[0]->DecalNames.CommaText(), "NANDA,NANDB");
    // The second gate's first pin line is 3 2 I: pin 3, swap number 2, type I.
    EXPECT_EQ(nand->GateDefs[1]->PinDefs[0]->SwapNumber, 2);
    ASSERT_EQ(nand->SignalPins.size(), 1u);
    EXPECT_EQ(nand->SignalPins[0]->PinNumber, 14);
    EXPECT_EQ(nand->SignalPins[0]->SignalName, "VCC");
    // Four pin names for four pins: they replace the names of the pin lines.
    EXPECT_EQ(nand->GateDefs[0]->PinDefs[0]->PinName, "A1");
    // The names are handed out across the gates in order: A1 and Y1 go to the first gate, A2 and
    // Y2 to the second. Y2 thus replaces OUT2, the name that pin's own line gives.
    EXPECT_EQ(nand->GateDefs[1]->PinDefs[1]->PinName, "Y2");
}

// The real Logic export's line items announce no pieces and are followed by
// one: each is read as its item's piece, with one warning per item.
TEST(PadsLogicDesign, UnannouncedPiecesOfALineItemAreItsOwn) {
    const std::string path = RealFile("pads_logic/issue24284_multisheet_text.txt");
    QUORIN_NEED_REALDATA(path);
    TLoaded l = LoadPads(path);
    ASSERT_TRUE(l.Result);
    EXPECT_EQ(l.Log->Count(0), 0) << l.Log->Dump(0);
    EXPECT_EQ(l.Log->Count(1), 4) << l.Log->Dump(1);  // the version and the three items
    ASSERT_EQ(l.S().GetSheetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const TPadsLogicSheet* sheet = l.S().GetSheet(i);
        ASSERT_EQ(sheet->Lines.size(), 1u);
        const TPadsLogicLine* line = sheet->Lines[0];
        // Sheets are indexed from 0 but the markers are numbered from 1, so sheet 0 must hold
        // SHEET1_MARKER. This shows that each line item landed on its own sheet.
        EXPECT_EQ(line->Name, "SHEET" + std::to_string(i + 1) + "_MARKER");
        ASSERT_EQ(line->PieceCount(), 1);
        EXPECT_EQ(line->GetPiece(0)->CornerCount(), 2);
        EXPECT_EQ(line->GetPiece(0)->Width, 10);
        EXPECT_EQ(sheet->Texts.size(), 2u);
    }
    EXPECT_TRUE(l.Log->Contains(1, "The line item 'SHEET2_MARKER' announces 0 pieces but 1 more follow it"))
        << l.Log->Dump(1);
    // A piece word that starts an item of its own (its second word is no
    // number) stays an item.
    TLoaded named = LoadText(
        "*PADS-LOGIC-V2005.2*\n*SCH*\nUNITS 0\n*SHT* 1 S 0 R\n*CAE*\n\n*TEXT*\n\n*LINES*\n"
        "A LINES 0 0 1 0\nOPEN 2 1 0\n0 0\n10 0\nOPEN LINES 5 5 1 0\nCLOSED 2 1 0\n0 0\n10 10\n*END*\n");
    ASSERT_EQ(named.S().GetSheetCount(), 1);
    const TPadsLogicSheet* sheet = named.S().GetSheet(0);
    ASSERT_EQ(sheet->Lines.size(), 2u);
    EXPECT_EQ(sheet->Lines[1]->Name, "OPEN");
    EXPECT_EQ(sheet->Lines[0]->PieceCount(), 1);
    EXPECT_EQ(named.Log->Count(1), 0) << named.Log->Dump(1);
}

// A design without sheet lines: the *SHEETS* section lists the sheets, and
// the sheet's sections stand at the top level, each run through the sheet's
// order on the next sheet of the list. Decals and part types serve all.
TEST(PadsLogicDesign, TheSheetsSectionLayoutPutsEachRunOfSectionsOnItsSheet) {
    TLoaded l = LoadPads(Fixture("logic_sheets_section_v9_0.txt"));
    ASSERT_TRUE(l.Result);
    EXPECT_EQ(l.Log->Count(0), 0) << l.Log->Dump(0);
    EXPECT_EQ(l.Log->Count(1), 1) << l.Log->Dump(1);  // the version only
    const TPadsFileStructure& s = l.S();
    ASSERT_EQ(s.GetSheetCount(), 2);
    // Both sheets are held by reference, so the checks below can go back and forth between what
    // one has and what the other must lack.
    const TPadsLogicSheet& one = *s.GetSheet(0);
    const TPadsLogicSheet& two = *s.GetSheet(1);
    EXPECT_EQ(one.SheetNumber, 1);
    EXPECT_EQ(one.SheetName, "Page1");
    EXPECT_EQ(two.SheetNumber, 2);
    EXPECT_EQ(two.SheetName, "Page2");
    ASSERT_EQ(one.Decals.size(), 1u);
    EXPECT_EQ(one.Decals[0]->TerminalCount(), 2);
    ASSERT_EQ(one.PartTypes.size(), 1u);
    ASSERT_EQ(one.Texts.size(), 1u);
    EXPECT_EQ(one.Texts[0]->Text, "TEXT ON SHEET 1");
    ASSERT_EQ(one.Lines.size(), 1u);
    EXPECT_EQ(one.Lines[0]->PieceCount(), 1);
    ASSERT_EQ(one.Parts.size(), 1u);
    EXPECT_EQ(one.Parts[0]->ReferenceName, "U1");
    ASSERT_EQ(one.Parts[0]->Pins.size(), 2u);
    ASSERT_EQ(one.ConnectionCount(), 1);
    EXPECT_EQ(one.GetConnection(0)->Points.size(), 2u);
    EXPECT_TRUE(one.Buses.empty());
    ASSERT_EQ(two.Texts.size(), 1u);
    EXPECT_EQ(two.Texts[0]->Text, "TEXT ON SHEET 2");
    ASSERT_EQ(two.Parts.size(), 2u);
    EXPECT_EQ(two.Parts[0]->ReferenceName, "U2");
    // No definition is named NOSUCH, going by the counts above: the part keeps the type name as
    // text, and neither an error nor an extra warning is logged for it.
    EXPECT_EQ(two.Parts[1]->PartTypeName, "NOSUCH");
    EXPECT_EQ(two.Buses.size(), 1u);
    EXPECT_EQ(two.OffPageReferences.size(), 1u);
    EXPECT_EQ(two.TieDots.size(), 1u);
    ASSERT_EQ(two.NetNames.size(), 1u);
    EXPECT_EQ(two.NetNames[0]->NetName, "NET1");
    // The decals and part types stand once, on the first sheet. The second sheet's own list is
    // empty although its parts may use them, so a lookup must not stop at the sheet of the part.
    EXPECT_TRUE(two.Decals.empty());
    EXPECT_EQ(two.ConnectionCount(), 0);
    EXPECT_TRUE(l.Log->Has(2, "Finished *SHEETS* fSection."));
    EXPECT_TRUE(l.Log->Has(2, "Finished *PART* fSection."));
}

TEST(PadsLogicDesign, TopLevelSectionsLandOnTheSheetsTheDesignNames) {
    const std::string head = "*PADS-LOGIC-V9.0*\n*SCH*\nUNITS 0\n";
    const std::string part = "*PART*\nU1 T 0 0 0 0 1 1 0 0 0 0 0 0 0 0\nR\nR\n";
    const std::string dot = "*TIEDOTS*\nT1 5 5\n";
    struct TCase {
        const char* Name;
        std::string Body;
        std::vector<std::string> Sheets;  // name: parts, tie dots
        const char* Warning;              // a warning the load must give, or empty
    };
    const TCase cases[] = {
        // No list: one sheet holds everything.
        {"no list", part + dot, {"$$$NONE:1,1"}, ""},
        {"an empty list", "*SHEETS* ACTIVE SHEETS\n\n" + part + dot, {"$$$NONE:1,1"}, ""},
        // The order begins again past the list's last sheet: that sheet.
        {"runs past the list", "*SHEETS*\n1 A\n" + part + dot + part, {"A:2,1"},
         "The sheet sections begin again in line 12 but the *SHEETS* section lists 1 sheet: what follows is read "
         "onto sheet 1."},
        // A sheet line of a listed number is that sheet.
        {"listed and then a sheet line", "*SHEETS*\n1 A\n2 B 0 Root\n*SHT* 2 B 0 Root\n" + dot, {"A:0,0", "B:0,1"},
         ""},
        // Sections read before the list are its first sheet's.
        {"list after the sections", part + "*SHEETS*\n7 A\n8 B\n" + dot, {"A:1,1", "B:0,0"}, ""},
        // A list after the sheet lines adds only the sheets they lack.
        {"list after the sheet lines", "*SHT* 1 A 0 R\n" + dot + "*SHEETS*\n1 A\n2 B\n", {"A:0,1", "B:0,0"}, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLoaded l = LoadText(head + c.Body + "*END*\n");
        ASSERT_TRUE(l.Result);
        // Every sheet is turned into one string such as A:1,1. Comparing the two vectors then
        // checks the number of sheets, their order, names and contents at once, and a failure
        // prints both.
        std::vector<std::string> sheets;
        for (int i = 0; i < l.S().GetSheetCount(); ++i) {
            const TPadsLogicSheet* s = l.S().GetSheet(i);
            sheets.push_back(s->SheetName + ":" + std::to_string(s->Parts.size()) + "," +
                             std::to_string(s->TieDots.size()));
        }
        EXPECT_EQ(sheets, c.Sheets);
        EXPECT_EQ(l.Log->Count(0), 0) << l.Log->Dump(0);
        // The first character is tested, so an empty string means that no warning beyond the
        // version's is allowed. The pointer itself must not be null.
        if (*c.Warning) {
            EXPECT_TRUE(l.Log->Contains(1, c.Warning)) << l.Log->Dump(1);
        } else {
            EXPECT_EQ(l.Log->Count(1), 1) << l.Log->Dump(1);  // the version only
        }
    }
}

// A part type that announces more gates than the file holds has the gates
// it holds, so that nothing walks the slots of the others.
TEST(PadsLogicDesign, APartTypeHasTheGatesTheFileHolds) {
    TLoaded l = LoadText("*PADS-LOGIC-V2005.2*\n*SHT* 1 S -1 X\n*PARTTYPE*\nBIG NONE 2147483647 0 0 0 0\n"
                         "G:DEC 0 1\n1.0.I.A\n*END*\n");
    // BIG announces 2147483647 gates, the largest signed 32-bit number, and one follows, drawn
    // with DEC and holding one pin. Using the announced number for a loop or an allocation would
    // run for a very long time or exhaust memory.
    ASSERT_EQ(l.S().GetSheetCount(), 1);
    ASSERT_EQ(l.S().GetSheet(0)->PartTypes.size(), 1u);
    const TPadsLogicPartTypeDefinition& type = *l.S().GetSheet(0)->PartTypes[0];
    EXPECT_EQ(type.GateCount(), 1);
    // GateCount gives the gates that are present, so every index below it must yield a gate. The
    // pointer is asserted before the decal name is read through it.
    ASSERT_NE(type.GetGate(0), nullptr);
    EXPECT_EQ(type.GetGate(0)->FirstDecalName(), "DEC");
    EXPECT_TRUE(l.Log->Has(1, "The part type 'BIG' announces 2147483647 gates but the file holds 1.")) << l.Log->Dump(1);
}
