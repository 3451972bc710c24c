// Sheets and libraries saved, opened again in a fresh host, printed by
// `quorin dump`, and the files that are not what they should be.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "HostCommandLine.h"
#include "HostRender.h"
#include "SchTestHelper.h"
#include "SheetNetlist.h"

using namespace schtest;

namespace {

// Checks that schematic sheets and libraries survive the way into a file and back, and that faulty
// files are noted or refused. Most tests build a document or write its text, then compare dumps,
// which print the objects with their properties, or the bytes of the saved files. Start() puts a
// fresh host in place between saving and opening, so only the file can carry values over. Notes
// made while opening are picked out by the number of messages counted beforehand, and refusals are
// read with TakeError. The last tests look at what the dump, the renderer and the netlist check
// derive from saved sheets.
constexpr int32_t kMil = 10000;

// Fills a sheet and a library with known content. Add makes and places one object, AddPin builds
// on it, and Build makes and saves both documents and returns their dumps as the text that later
// readings are measured against.
class SchFile : public SchHostTest {
protected:
    // The object is in its container when it is returned, and callers set its values afterwards. A
    // failed Make or a refused add marks the test failed but does not end it; when Make fails, the
    // result is null.
    template <class T>
    ComPtr<T> Add(ISch_BasicContainer* container, int32_t kind) {
        ComPtr<T> o = Make<T>(kind);
        EXPECT_TRUE(o) << kind;
        if (o) {
            // What is streamed after the check is evaluated only when the check fails, so
            // TakeError runs only then.
            EXPECT_EQ(container->AddSchObject(o.get()), S_OK) << kind << ": " << TakeError();
        }
        return o;
    }

    // Every pin made here is 20 mil long, measured from the given location in the direction of the
    // orientation. Part 0, the default, ties the pin to no single part; such pins get the
    // electrical value 7, all others 1.
    ComPtr<ISch_Pin> AddPin(ISch_Component* c, const char16_t* name, const char16_t* number, TLocation at,
                           int32_t orientation, int32_t part = 0, int32_t mode = 0) {
        ComPtr<ISch_Pin> pin = Add<ISch_Pin>(c, eSchPin);
        pin->SetState_Name(name);
        pin->SetState_Designator(number);
        pin->SetState_Location(at);
        pin->SetState_Orientation(orientation);
        pin->SetState_PinLength(20 * kMil);
        pin->SetState_Electrical(part == 0 ? 7 : 1);
        pin->SetState_OwnerPartId(part);
        pin->SetState_OwnerPartDisplayMode(mode);
        return pin;
    }

    // Asks for a font by its attributes and returns its id. Such an id belongs to the running
    // host: a file numbers its fonts for itself, so ids are not to be compared across files. If
    // the call fails, the result is 0 unless the call changed it.
    int32_t Font(int32_t size, bool bold, const char16_t* name) {
        ComPtr<ISch_FontManager> fonts;
        EXPECT_EQ(Server()->GetState_SchFontManager(*fonts.put()), S_OK);
        int32_t id = 0;
        EXPECT_EQ(fonts->GetFontID(size, 0, false, false, bold, false, name, id), S_OK);
        return id;
    }

    // A sheet with a placed component (pins, parameters, a footprint), wires,
    // a net label, a port, a power object and one object of every other kind.
    void BuildSheet(const std::string& path) {
        ComPtr<ISch_Document> sheet = NewSheet(path);
        // An ASSERT here returns from BuildSheet only; the test that called it goes on.
        ASSERT_TRUE(sheet);
        sheet->SetState_SheetStyle(1);
        sheet->SetState_TitleBlockOn(false);

        ComPtr<ISch_Component> u1 = Add<ISch_Component>(sheet.get(), eSchComponent);
        u1->SetState_LibReference(u"LM358");
        u1->SetState_ComponentDescription(u"Dual op-amp \u00b5W");
        // Two parts with the second one shown; the pins below are given to part 2 accordingly.
        u1->SetState_PartCount(2);
        u1->SetState_CurrentPartID(2);
        u1->AddAlias(u"LM358N");
        // The component already has its designator and its comment, so both are fetched and given
        // a text, not added.
        ComPtr<ISch_Designator> designator;
        u1->GetState_SchDesignator(*designator.put());
        designator->SetState_Text(u"U1");
        ComPtr<ISch_Parameter> comment;
        u1->GetState_SchComment(*comment.put());
        comment->SetState_Text(u"LM358");
        comment->SetState_IsHidden(true);
        AddPin(u1.get(), u"+IN", u"5", {0, 0}, 2, 2);
        AddPin(u1.get(), u"-IN", u"6", {0, -20 * kMil}, 2, 2);
        AddPin(u1.get(), u"OUT", u"7", {60 * kMil, -10 * kMil}, 0, 2);
        ComPtr<ISch_Parameter> maker = Add<ISch_Parameter>(u1.get(), eSchParameter);
        maker->SetState_Name(u"Manufacturer");
        // A bar, quotes and an equals sign in one text, to show that none of them is taken for a
        // separator on the way. The test of the file's envelope looks for this very text.
        maker->SetState_Text(u"Acme | \"quoted\" = fine");
        maker->SetState_IsHidden(true);
        ComPtr<ISch_Implementation> footprint = Add<ISch_Implementation>(u1.get(), eSchImplementation);
        footprint->SetState_ModelName(u"SOIC8");
        footprint->SetState_ModelType(u"PCBLIB");
        footprint->SetState_IsCurrent(true);
        footprint->SetState_MapAsString(u"(1:1),(2:2)");
        // A parameter in a footprint in a component: the third level below the sheet, so the round
        // trip has to follow children of children.
        Add<ISch_Parameter>(footprint.get(), eSchParameter)->SetState_Name(u"Variant");
        u1->SetState_Location({1000 * kMil, 2000 * kMil});
        u1->SetState_Orientation(1);

        ComPtr<ISch_Wire> w1 = Add<ISch_Wire>(sheet.get(), eSchWire);
        w1->SetState_VerticesCount(3);
        w1->SetState_Vertex(1, {0, 0});
        w1->SetState_Vertex(2, {500 * kMil, 0});
        w1->SetState_Vertex(3, {500 * kMil, 300 * kMil});
        // Starts halfway along the first segment of w1, at 250 of 500 mil, which makes a T. The
        // junction added below sits on that point.
        ComPtr<ISch_Wire> w2 = Add<ISch_Wire>(sheet.get(), eSchWire);
        w2->SetState_VerticesCount(2);
        w2->SetState_Vertex(1, {250 * kMil, 0});
        w2->SetState_Vertex(2, {250 * kMil, -100 * kMil});
        w2->SetState_LineWidth(2);
        Add<ISch_Junction>(sheet.get(), eSchJunction)->SetState_Location({250 * kMil, 0});

        ComPtr<ISch_NetLabel> net = Add<ISch_NetLabel>(sheet.get(), eSchNetLabel);
        net->SetState_Text(u"OUT");
        net->SetState_Location({100 * kMil, 0});
        // Bold Arial of size 12 is what the round-trip test asks back from the font manager of the
        // next host.
        net->SetState_FontId(Font(12, true, u"Arial"));
        net->SetState_Justification(2);

        ComPtr<ISch_Port> port = Add<ISch_Port>(sheet.get(), eSchPort);
        port->SetState_Name(u"IN");
        port->SetState_Style(2);
        port->SetState_IOType(1);
        port->SetState_Width(80 * kMil);
        port->SetState_Location({-100 * kMil, 0});
        port->SetState_AreaColor(0x00FFEE);

        ComPtr<ISch_PowerObject> vcc = Add<ISch_PowerObject>(sheet.get(), eSchPowerObject);
        vcc->SetState_Text(u"VCC");
        vcc->SetState_Style(2);
        vcc->SetState_Orientation(1);
        vcc->SetState_Location({500 * kMil, 300 * kMil});

        ComPtr<ISch_SheetSymbol> symbol = Add<ISch_SheetSymbol>(sheet.get(), eSchSheetSymbol);
        symbol->SetState_XSize(200 * kMil);
        symbol->SetState_YSize(150 * kMil);
        // Like a component's designator, the file name is a child that comes with the symbol, so
        // it is fetched and not added.
        ComPtr<ISch_SheetFileName> fileName;
        symbol->GetState_SheetFileName(*fileName.put());
        fileName->SetState_Text(u"child.SchDoc");
        ComPtr<ISch_SheetEntry> entry = Add<ISch_SheetEntry>(symbol.get(), eSchSheetEntry);
        entry->SetState_Name(u"DATA[0..7]");
        entry->SetState_Side(1);
        entry->SetState_DistanceFromTop(30 * kMil);

        ComPtr<ISch_Bus> bus = Add<ISch_Bus>(sheet.get(), eSchBus);
        bus->SetState_VerticesCount(2);
        // Only the second vertex is given; the first keeps the value it was made with, as does the
        // first vertex of the polygon below.
        bus->SetState_Vertex(2, {0, 900 * kMil});
        Add<ISch_BusEntry>(sheet.get(), eSchBusEntry)->SetState_Corner({10 * kMil, 10 * kMil});
        ComPtr<ISch_Polygon> polygon = Add<ISch_Polygon>(sheet.get(), eSchPolygon);
        polygon->SetState_VerticesCount(3);
        polygon->SetState_Vertex(2, {10 * kMil, 0});
        polygon->SetState_Vertex(3, {0, 10 * kMil});
        ComPtr<ISch_Arc> arc = Add<ISch_Arc>(sheet.get(), eSchArc);
        // Both angles are exact in binary, so a difference after reading could not be put down to
        // rounding of these values.
        arc->SetState_StartAngle(33.25);
        arc->SetState_EndAngle(123.5);
        ComPtr<ISch_TextFrame> frame = Add<ISch_TextFrame>(sheet.get(), eSchTextFrame);
        // The carriage return and the line feed are control characters, which a JSON text can hold
        // only as escapes.
        frame->SetState_Text(u"line one\r\nline two");
        frame->SetState_WordWrap(true);
        Add<ISch_Image>(sheet.get(), eSchImage)->SetState_FileName(u"logo.bmp");
        Add<ISch_Symbol>(sheet.get(), eSchIeeeSymbol)->SetState_Symbol(12);
        // The remaining kinds are made with nothing but a colour, set through the interface they
        // share, so that the round trip meets each of them at least once.
        for (int32_t kind : {eSchRectangle, eSchLine, eSchEllipticalArc, eSchRoundRectangle, eSchPie, eSchEllipse,
                             eSchPolyline, eSchBezier, eSchLabel, eSchNoErc, eSchTemplate, eSchCrossSheetConnector})
            Add<ISch_GraphicalObject>(sheet.get(), kind)->SetState_Color(0x123456);
    }

    // A library with a two-part component that has a second display mode.
    void BuildLibrary(const std::string& path) {
        // Here the component is filled while it is still free and joins the library last, the
        // other way round from the sheet, where it is added first.
        ComPtr<ISch_Lib> lib = NewLibrary(path);
        ASSERT_TRUE(lib);
        lib->SetState_Description(u"Test parts");
        ComPtr<ISch_Component> dual = Make<ISch_Component>(eSchComponent);
        dual->SetState_LibReference(u"OPAMP_DUAL");
        dual->SetState_PartCount(2);
        dual->SetState_DisplayModeCount(2);
        for (int32_t part = 1; part <= 2; ++part) {
            // Part 1 gets the pins 1, 2 and 3 and part 2 the pins 5, 6 and 7. The numbers 4 and 8
            // are left for the two hidden pins that belong to no single part.
            const int32_t base = part == 1 ? 1 : 5;
            AddPin(dual.get(), u"+IN", AnsiToWide(std::to_string(base)).c_str(), {0, 0}, 2, part);
            AddPin(dual.get(), u"-IN", AnsiToWide(std::to_string(base + 1)).c_str(), {0, -20 * kMil}, 2, part);
            AddPin(dual.get(), u"OUT", AnsiToWide(std::to_string(base + 2)).c_str(), {60 * kMil, -10 * kMil}, 0, part);
            ComPtr<ISch_Polygon> body = Add<ISch_Polygon>(dual.get(), eSchPolygon);
            body->SetState_VerticesCount(3);
            body->SetState_Vertex(1, {0, 10 * kMil});
            body->SetState_Vertex(2, {60 * kMil, -10 * kMil});
            body->SetState_Vertex(3, {0, -30 * kMil});
            body->SetState_OwnerPartId(part);
            // Belongs to the same part as the polygon but to display mode 1, so the two shapes
            // differ in the mode and a lost mode would show in the dump.
            ComPtr<ISch_Rectangle> alternate = Add<ISch_Rectangle>(dual.get(), eSchRectangle);
            alternate->SetState_OwnerPartId(part);
            alternate->SetState_OwnerPartDisplayMode(1);
        }
        // The part is left out, so AddPin uses part 0 and with it the electrical value 7.
        AddPin(dual.get(), u"V+", u"8", {20 * kMil, 20 * kMil}, 1)->SetState_IsHidden(true);
        AddPin(dual.get(), u"V-", u"4", {20 * kMil, -40 * kMil}, 3)->SetState_IsHidden(true);
        ComPtr<ISch_Implementation> model = Add<ISch_Implementation>(dual.get(), eSchImplementation);
        model->SetState_ModelName(u"SO8");
        model->SetState_ModelType(u"PCBLIB");
        dual->AddAlias(u"TL072");
        SCH_OK(lib->AddSchComponent(dual.get()));
        // Not the component a new library starts with, so the saved file has to record which one
        // is current.
        SCH_OK(lib->SetState_Current_SchComponent(dual.get()));
    }

    // The dumps are taken from the documents still open, after saving, so they show what the host
    // holds and not what a reader made of the files. The sheet's text comes first; a comparison
    // has to join the two in the same order.
    std::string Build() {
        const std::string sheet = Path("top.SchDoc"), library = Path("parts.SchLib");
        BuildSheet(sheet);
        BuildLibrary(library);
        Save(sheet);
        Save(library);
        return Dump(sheet) + Dump(library);
    }
};

TEST_F(SchFile, SheetAndLibraryComeBackWholeInAFreshHost) {
    const std::string sheet = Path("top.SchDoc"), library = Path("parts.SchLib");
    const std::string before = Build();
    // Kept now because the saves at the end of the test write to the same two paths.
    const std::string sheetBytes = ReadFile(sheet), libraryBytes = ReadFile(library);
    // Two empty dumps would compare equal, so the yardstick is first shown to hold something.
    ASSERT_NE(before.find("Component"), std::string::npos);

    Start();
    ASSERT_TRUE(OpenServerDocument(sheet));
    ASSERT_TRUE(OpenServerDocument(library));
    EXPECT_EQ(Dump(sheet) + Dump(library), before) << "every object and property as it was";
    // A reader that passes something over says so in a message; such a note fails the test even
    // when the dumps agree.
    for (const std::string& m : Host().Messages())
        EXPECT_EQ(m.find("skipped"), std::string::npos) << m;

    // A few values read back through the interfaces.
    ComPtr<ISch_Document> doc = SchDocumentOf(sheet);
    ComPtr<ISch_Iterator> it;
    SCH_OK(doc->SchIterator_Create(*it.put()));
    SCH_OK(it->AddObjectKindFilter(MkSet({eSchNetLabel})));
    ComPtr<ISch_BasicContainer> o;
    SCH_OK(it->FirstSchObject(*o.put()));
    ASSERT_TRUE(o);
    ComPtr<ISch_NetLabel> net = o.as<ISch_NetLabel>();
    int32_t fontId = 0, size = 0, rotation = 0;
    bool underline = false, italic = false, bold = false, strikeout = false;
    WideString face;
    // The number of the font may change from host to host, so it is turned back into attributes
    // and those are checked.
    SCH_OK(net->GetState_FontId(fontId));
    ComPtr<ISch_FontManager> fonts;
    SCH_OK(Server()->GetState_SchFontManager(*fonts.put()));
    SCH_OK(fonts->GetFontAttributes(fontId, size, rotation, underline, italic, bold, strikeout, face));
    EXPECT_EQ(face, u"Arial");
    EXPECT_EQ(size, 12);
    EXPECT_TRUE(bold);

    ComPtr<ISch_Lib> lib = SchDocumentOf(library).as<ISch_Lib>();
    ComPtr<ISch_Component> current;
    SCH_OK(lib->GetState_Current_SchComponent(*current.put()));
    WideString ref;
    SCH_OK(current->GetState_LibReference(ref));
    EXPECT_EQ(ref, u"OPAMP_DUAL");
    int32_t parts = 0, count = 0;
    SCH_OK(current->GetState_PartCount(parts));
    EXPECT_EQ(parts, 2);
    // The component the library started with was saved along with OPAMP_DUAL, which makes two.
    SCH_OK(lib->GetState_ComponentCount(count));
    EXPECT_EQ(count, 2);

    // Saving what was read gives the same bytes.
    Save(sheet);
    Save(library);
    EXPECT_EQ(ReadFile(sheet), sheetBytes);
    EXPECT_EQ(ReadFile(library), libraryBytes);
}

TEST_F(SchFile, FileIsTheDocumentedEnvelope) {
    const std::string sheet = Path("top.SchDoc"), library = Path("parts.SchLib");
    Build();
    const std::string s = ReadFile(sheet), l = ReadFile(library);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // file's first bytes and finds nothing further in.
    EXPECT_EQ(s.rfind("{\n  \"format\": \"QuorinSchematicSheet\",\n  \"version\": 2,\n", 0), 0u);
    EXPECT_EQ(l.rfind("{\n  \"format\": \"QuorinSchematicLibrary\",\n  \"version\": 2,\n", 0), 0u);
    EXPECT_EQ(s.back(), '\n');
    // Quotes are written with a backslash before them, while the bar and the equals sign stand as
    // they are.
    EXPECT_NE(s.find("\"Text\":\"Acme | \\\"quoted\\\" = fine\""), std::string::npos);
    EXPECT_NE(s.find("Dual op-amp \xc2\xb5W"), std::string::npos) << "texts are UTF-8";
    // The position is counted from 0: OPAMP_DUAL comes after the component the library began with.
    EXPECT_NE(l.find("\"currentComponent\":1"), std::string::npos);
    // A save writes to a neighbour ending in .tmp and then puts it in the target's place, so after
    // a good save none is left.
    EXPECT_FALSE(FileExists(sheet + ".tmp"));
}

TEST_F(SchFile, QuorinDumpPrintsTheSavedDocuments) {
    const std::string sheet = Path("top.SchDoc"), library = Path("parts.SchLib");
    // Build has to run before the first dump can be taken; doing both in one lambda allows the
    // result to be const.
    const std::string expectedSheet = [&] {
        Build();
        return Dump(sheet);
    }();
    const std::string expectedLibrary = Dump(library);
    // Both dumps need the running host, so they are taken before it stops; the command then works
    // with a configuration of its own.
    Stop();

    host::HostConfig config;
    config.installFolder = folder_.path() + "install";
    config.settingsFolder = folder_.path() + "home/";
    for (const auto& [path, expected] : {std::make_pair(sheet, expectedSheet), std::make_pair(library, expectedLibrary)}) {
        std::ostringstream out, err;
        // The arguments are passed as writable char pointers, so the path is copied into a string
        // of its own.
        std::string p = path;
        char* argv[] = {const_cast<char*>("quorin"), const_cast<char*>("dump"), p.data()};
        EXPECT_EQ(host::RunCommandLine(3, argv, config, out, err), 0) << err.str();
        // The command reads the saved file, yet has to print exactly what the open document gave.
        EXPECT_EQ(out.str(), expected);
    }
    // What the dump shows, line by line.
    std::istringstream lines(expectedSheet);
    std::string first, line;
    std::getline(lines, first);
    EXPECT_EQ(first, "Schematic sheet " + sheet);
    // Objects of the sheet start at the margin and their children two blanks further in, so the
    // beginning of a line tells the level. Each flag is set only by a line of its kind that also
    // shows the right value; a line that is missing leaves it false.
    bool component = false, pin = false, port = false;
    while (std::getline(lines, line)) {
        if (line.rfind("Component ", 0) == 0) component = line.find("LibReference=\"LM358\"") != std::string::npos;
        if (line.rfind("  Pin ", 0) == 0 && line.find("Name=\"OUT\"") != std::string::npos)
            pin = line.find("PinLength=20mil") != std::string::npos;
        if (line.rfind("Port ", 0) == 0) port = line.find("Width=80mil") != std::string::npos;
    }
    EXPECT_TRUE(component);
    EXPECT_TRUE(pin);
    EXPECT_TRUE(port);

    // A file that is not there gives exit code 1 and puts the reason on the error stream.
    std::ostringstream out, err;
    std::string missing = Path("nothing.SchDoc");
    char* argv[] = {const_cast<char*>("quorin"), const_cast<char*>("dump"), missing.data()};
    EXPECT_EQ(host::RunCommandLine(3, argv, config, out, err), 1);
    EXPECT_NE(err.str().find("does not exist"), std::string::npos) << err.str();
}

TEST_F(SchFile, HandmadeSheetReadsAsWritten) {
    const std::string path = CopyFixture("small_sheet.SchDoc");
    ASSERT_TRUE(OpenServerDocument(path));
    const std::string dump = Dump(path);
    EXPECT_NE(dump.find("Component Location=(100mil,200mil)"), std::string::npos) << dump;
    // The two leading blanks are part of the search: they show that the pin was read as a child of
    // the component and not as an object of the sheet.
    EXPECT_NE(dump.find("  Pin Location=(100mil,200mil)"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Vertices=[(0mil,0mil) (70mil,0mil) (70mil,200mil)]"), std::string::npos) << dump;
    EXPECT_NE(dump.find("FontId=2 (Courier New 8)"), std::string::npos) << "the file's font 7 is font 2 here";
    EXPECT_NE(dump.find("TitleBlockOn=False"), std::string::npos);
    EXPECT_NE(dump.find("Text=\"R1\""), std::string::npos);
    ComPtr<ISch_Document> doc = SchDocumentOf(path);
    int32_t style = 0;
    // Read through the interface as well, so the style is seen to reach the sheet's settings and
    // not only the dump.
    SCH_OK(doc->GetState_SheetStyle(style));
    EXPECT_EQ(style, 1);
}

TEST_F(SchFile, BrokenFilesAreRefusedWithTheirReason) {
    // The three files fail for different reasons: the text is no JSON, the format names the other
    // kind of document, or the version is higher than the 2 that the host writes.
    struct Case {
        const char* file;
        const char* reason;
    } cases[] = {
        {"truncated.SchDoc", "not a JSON document"},
        {"library_as_sheet.SchDoc", "holds a QuorinSchematicLibrary, not a QuorinSchematicSheet"},
        {"newer_version.SchDoc", "version 3"},
    };
    for (const auto& c : cases) {
        const std::string path = CopyFixture(c.file);
        IServerDocument* raw = nullptr;
        EXPECT_EQ(Client()->OpenDocument(u"", Utf8ToWide(path), raw), E_UNEXPECTED) << c.file;
        // The out parameter stays null on failure, so there is no reference to let go.
        EXPECT_EQ(raw, nullptr);
        const std::string why = TakeError();
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.file << ": " << why;
        EXPECT_FALSE(SchDocumentOf(path)) << c.file << " is not left open";
    }
}

TEST_F(SchFile, EmptyFileOpensAsAnEmptySheet) {
    const std::string path = CopyFixture("empty.SchDoc");
    ASSERT_TRUE(OpenServerDocument(path));
    ComPtr<ISch_Document> doc = SchDocumentOf(path);
    ASSERT_TRUE(doc);
    // No filter is set, so a first object that is null means the sheet holds none of any kind.
    ComPtr<ISch_Iterator> it;
    SCH_OK(doc->SchIterator_Create(*it.put()));
    ComPtr<ISch_BasicContainer> o;
    SCH_OK(it->FirstSchObject(*o.put()));
    EXPECT_FALSE(o);
}

TEST_F(SchFile, WhatMakesNoSenseIsSkippedAndTheRestKept) {
    const size_t before = Host().Messages().size();
    const std::string path = CopyFixture("unknown_kinds_and_values.SchDoc");
    ASSERT_TRUE(OpenServerDocument(path));
    std::string notes;
    // Only messages added while opening belong to this file. They are joined into one text because
    // the checks do not depend on their order.
    for (size_t i = before; i < Host().Messages().size(); ++i) notes += Host().Messages()[i] + "\n";
    // Three sorts of trouble: values of the wrong type, names the reader does not know, and
    // objects in places where they cannot be. Each leaves a note that says what it was about, and
    // the file still opens.
    for (const char* expected :
         {"SheetStyle of a Sheet: its value is not a 32-bit integer", "unknown property \"Colour\" of a Sheet",
          "unknown kind \"Teapot\"", "unknown kind (none given)", "entry that is not an object",
          "PinLength of a Pin: its value is not a 32-bit integer", "Location of a Pin: its value is not a point",
          "Orientation of a Pin", "unknown property \"Shape\" of a Pin",
          "Vertices of a Wire: its value is not a list of points", "font 9 of a Label",
          "skipped a Component in a Pin", "skipped a Sheet inside the document"})
        EXPECT_NE(notes.find(expected), std::string::npos) << expected << "\n" << notes;
    EXPECT_NE(notes.find("unknown_kinds_and_values.SchDoc: "), std::string::npos) << "notes name the file";

    const std::string dump = Dump(path);
    // The location and length shown are this host's own values for a pin, (0mil,0mil) and 30 mil,
    // standing in for the ones that could not be used.
    EXPECT_NE(dump.find("Pin Location=(0mil,0mil) Name=\"KEPT\" Designator=\"\" Description=\"\" PinLength=30mil"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("Name=\"KEPT\""), std::string::npos);
    EXPECT_NE(dump.find("Name=\"HOLDER\""), std::string::npos);
    // A wire whose vertices cannot be read stays on the sheet with an empty list and is not
    // dropped.
    EXPECT_NE(dump.find("Wire Location=(0mil,0mil) Vertices=[] Color=0x800000 LineWidth=2 LineStyle=0"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("FontId=1 (Times New Roman 10)"), std::string::npos);
    EXPECT_NE(dump.find(", 4 objects"), std::string::npos) << dump;
}

TEST_F(SchFile, DeepNestingStopsWithANote) {
    std::string objects = "{\"kind\": \"Pin\"}";
    // Wraps the pin from the inside outwards, one Template a turn, which gives 200 levels where 64
    // are kept.
    for (int i = 0; i < 200; ++i) objects = "{\"kind\": \"Template\", \"children\": [" + objects + "]}";
    const std::string path = Path("deep.SchDoc");
    WriteFile(path, "{\"format\": \"QuorinSchematicSheet\", \"version\": 1, \"objects\": [" + objects + "]}");
    const size_t before = Host().Messages().size();
    // Too much depth does not make the file unreadable: it opens, and the excess is only noted.
    ASSERT_TRUE(OpenServerDocument(path));
    bool noted = false;
    for (size_t i = before; i < Host().Messages().size(); ++i)
        noted = noted || Host().Messages()[i].find("nested more than 64 deep") != std::string::npos;
    EXPECT_TRUE(noted);
}

}  // namespace

namespace {

// The values an importer sets by role on library components and their pins
// (DxDesigner symbols), and the completion calls it makes, are kept in the
// saved library.
TEST_F(SchFile, SymbolNamesPartSwapTextsAndCompletionsAreKept) {
    const std::string library = Path("symbols.SchLib");
    {
        // The inner block ends the life of these pointers before Start replaces the host, so none
        // of them outlives the host it came from.
        ComPtr<ISch_Lib> lib = NewLibrary(library);
        ASSERT_TRUE(lib);
        ComPtr<ISch_Component> c = Make<ISch_Component>(eSchComponent);
        SCH_OK(c->SetState_LibReference(u"RES.1"));
        SCH_OK(c->SetState_SymbolReference(u"RES.1"));
        ComPtr<ISch_Pin> pin = Add<ISch_Pin>(c.get(), eSchPin);
        SCH_OK(pin->SetState_SwapId_PartGroup(u"RES.1"));
        SCH_OK(pin->SetState_SwapId_PartPin(u"A"));
        // 100000 units are 10 mil, which is how the dump prints the value.
        SCH_OK(pin->SetState_PinUnitLength(100000));
        SCH_OK(c->UpdatePart());
        // Called twice because the calls are counted: the dump has to show CompletedCount=2, which
        // a mere yes or no could not give.
        SCH_OK(c->CompletePart());
        SCH_OK(c->CompletePart());
        SCH_OK(lib->AddSchComponent(c.get()));
        Save(library);
    }
    Start();
    ASSERT_TRUE(OpenServerDocument(library));
    const std::string dump = Dump(library);
    for (const char* part : {"SymbolReference=\"RES.1\"", "CompletedCount=2", "SwapId_PartGroup=\"RES.1\"",
                             "SwapId_PartPin=\"A\"", "PinUnitLength=10mil"})
        EXPECT_NE(dump.find(part), std::string::npos) << part << "\n" << dump;
}

// The simulation importers' calls: a component's new implementation, its
// data-file links and parameters with their display settings.
TEST_F(SchFile, SimulationImplementationsKeepTheirDataFileLinksAndParameters) {
    const std::string library = Path("models.SchLib");
    {
        ComPtr<ISch_Lib> lib = NewLibrary(library);
        ASSERT_TRUE(lib);
        ComPtr<ISch_Component> c = Make<ISch_Component>(eSchComponent);
        SCH_OK(c->SetState_LibReference(u"Q1"));
        ComPtr<ISch_Implementation> model;
        // The component makes the implementation itself and hands it out, so neither Make nor
        // AddSchObject is needed.
        SCH_OK(c->AddSchImplementation(*model.put()));
        ASSERT_TRUE(model);
        SCH_OK(model->SetState_ModelType(u"SIM"));
        // This link exists only to be cleared. The count of 1 further down shows that the clearing
        // took effect, and the dump at the end must not name it.
        SCH_OK(model->AddDataFileLink(u"OLD", u"/old.mdl", u"MDL"));
        SCH_OK(model->ClearAllDatafileLinks());
        SCH_OK(model->AddDataFileLink(u"BC547B", u"/models/BC547B.mdl", u"MDL"));
        // No count can be -1, so a getter that left the variable alone would be noticed.
        int32_t count = -1;
        SCH_OK(model->GetState_DatafileLinkCount(count));
        EXPECT_EQ(count, 1);
        WideString name, location, kind;
        SCH_OK(model->GetState_DatafileLink(0, name, location, kind));
        EXPECT_EQ(name + u"," + location + u"," + kind, u"BC547B,/models/BC547B.mdl,MDL");
        // Links are numbered from 0, so with a single link the index 1 is already past the end.
        EXPECT_NE(model->GetState_DatafileLink(1, name, location, kind), S_OK);
        TakeError();
        ComPtr<ISch_Parameter> p = Make<ISch_Parameter>(eSchParameter);
        SCH_OK(p->SetState_Name(u"Netlist"));
        // Two different values, so that a mix-up of the two settings would show in the dump.
        SCH_OK(p->SetState_DisplaySetting1(3));
        SCH_OK(p->SetState_DisplaySetting2(4));
        SCH_OK(model->AddSchParameter(p.get()));
        // A null parameter must be refused; the one added just before has to remain, as the dump
        // shows.
        EXPECT_NE(model->AddSchParameter(nullptr), S_OK);
        TakeError();
        SCH_OK(lib->AddSchComponent(c.get()));
        Save(library);
    }
    Start();
    ASSERT_TRUE(OpenServerDocument(library));
    const std::string dump = Dump(library);
    // The blanks show the nesting: the implementation lies two in, below its component, and the
    // parameter four in. A link is printed as its name, location and kind, joined by bars.
    for (const char* part : {"  Implementation Description=\"\" ModelName=\"\" ModelType=\"SIM\"", "DataFileLinks=[\"BC547B|/models/BC547B.mdl|MDL\"]",
                             "    Parameter ", "Name=\"Netlist\"", "DisplaySetting1=3 DisplaySetting2=4"})
        EXPECT_NE(dump.find(part), std::string::npos) << part << "\n" << dump;
    EXPECT_EQ(dump.find("OLD"), std::string::npos) << dump;
}

}  // namespace

namespace {

// What a sheet importer sets by role on a new sheet and its sheet symbols
// (DxDesigner sheets): the fixed settings, the refresh after filling and the
// sheet symbol's update are kept in the saved sheet.
TEST_F(SchFile, SheetSettingsRefreshesAndSymbolUpdatesAreKept) {
    const std::string path = Path("filled.SchDoc");
    {
        ComPtr<ISch_Document> sheet = NewSheet(path);
        ASSERT_TRUE(sheet);
        // Settings 1 and 4 are set here and nothing is said of the others, so the test claims only
        // that these two are kept.
        SCH_OK(sheet->SetState_FixedSetting1(1));
        SCH_OK(sheet->SetState_FixedSetting4(1));
        ComPtr<ISch_SheetSymbol> symbol = Make<ISch_SheetSymbol>(eSchSheetSymbol);
        // Called while the symbol is still free: the count belongs to the symbol itself and goes
        // with it onto the sheet and into the file.
        SCH_OK(symbol->UpdateSheetSymbol());
        SCH_OK(sheet->AddSchObject(symbol.as<ISch_BasicContainer>().get()));
        // Two calls, so that the dump's FillRefreshCount=2 proves a count and not a flag.
        SCH_OK(sheet->RefreshAfterFilling());
        SCH_OK(sheet->RefreshAfterFilling());
        Save(path);
    }
    Start();
    ASSERT_TRUE(OpenServerDocument(path));
    const std::string dump = Dump(path);
    for (const char* part : {"FixedSetting1=1", "FixedSetting4=1", "FillRefreshCount=2", "SymbolUpdateCount=1"})
        EXPECT_NE(dump.find(part), std::string::npos) << part << "\n" << dump;
}

}  // namespace

namespace {

// Files as the host writes them, with the values that are hardest to write:
// quotes, backslashes, every control character, texts beyond Latin-1 and
// beyond the 16-bit plane, coordinates at both 32-bit limits, and angles
// whose shortest form is long, tiny or huge. Opened and saved again, each
// gives its own bytes: the layout, the key order, the escapes and the
// numbers' forms are exactly those of the file.
TEST_F(SchFile, StoredFilesComeBackByteForByte) {
    // The same steps for a sheet and a library, since both kinds of file hold such values.
    for (const char* name : {"awkward_values.SchDoc", "awkward_values.SchLib"}) {
        const std::string path = CopyFixture(name);
        // Read before anything is saved, because the save below goes to this same path.
        const std::string stored = ReadFile(path);
        ASSERT_FALSE(stored.empty()) << name;
        const size_t before = Host().Messages().size();
        ASSERT_TRUE(OpenServerDocument(path)) << name;
        // A file in the host's own form should read without a remark, so every message made while
        // opening it is a failure.
        for (size_t i = before; i < Host().Messages().size(); ++i) ADD_FAILURE() << name << ": " << Host().Messages()[i];
        // Taken from the document as first read, to be compared with what the next host reads from
        // the newly saved file.
        const std::string dump = Dump(path);
        Save(path);
        const std::string saved = ReadFile(path);
        EXPECT_EQ(saved, stored) << name;

        // A fresh host reads the same document from it.
        Start();
        ASSERT_TRUE(OpenServerDocument(path)) << name;
        EXPECT_EQ(Dump(path), dump) << name;
    }
}

}  // namespace

namespace {

// A save that cannot be made says why, leaves what was there and leaves no
// temporary file behind.
TEST_F(SchFile, ASaveThatCannotBeMadeSaysWhyAndLeavesNothing) {
    const std::string sheet = Path("top.SchDoc");
    ComPtr<IServerDocument> document = NewServerDocument("SCH", sheet);
    ASSERT_TRUE(document);
    // The document's file interface is called directly, so that the result of the save can be
    // checked as a failure.
    ComPtr<host::IHostDocumentFile> file = document.as<host::IHostDocumentFile>();
    ASSERT_TRUE(file);
    const std::string folder = Path("a folder.SchDoc");
    // A folder with content stands under the target's name. The temporary file beside it can be
    // written, but it cannot take the folder's place, so the save gets one step further than in
    // the other case.
    std::filesystem::create_directories(folder + "/inside");
    // One case for each step of a save: writing the temporary file, which a missing folder
    // prevents, and putting it in the target's place. The reasons name the path the step failed
    // on, the .tmp file in the first and the target in the second.
    struct Case {
        std::string path, reason;
    } cases[] = {
        {Path("missing/top.SchDoc"), "Cannot write " + Path("missing/top.SchDoc.tmp")},
        {folder, "Cannot replace " + folder},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(file->SaveToFile(Utf8ToWide(c.path)), E_UNEXPECTED) << c.path;
        const std::string why = TakeError();
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        // In the second case the temporary file had been written already, so the failed save has
        // to remove it again.
        EXPECT_FALSE(FileExists(c.path + ".tmp")) << c.path;
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/inside")) << "the folder is left as it was";
}

}  // namespace

namespace {

// Files of version 1 (every value of every object, one key a line) read as
// the same documents as those of version 2, and saving them gives the
// version-2 file.
TEST_F(SchFile, FilesOfTheFirstVersionReadAsTheSameDocuments) {
    for (const char* name : {"awkward_values.SchDoc", "awkward_values.SchLib"}) {
        const std::string current = CopyFixture(name);
        // Everything from the last dot on, so that awkward_values.SchLib is paired with
        // awkward_values_v1.SchLib.
        const std::string dot = std::string(name).substr(std::string(name).rfind('.'));
        const std::string first = CopyFixture("awkward_values_v1" + dot);
        ASSERT_NE(ReadFile(first).find("\"version\": 1,"), std::string::npos) << "the fixture is of version 1";
        const size_t before = Host().Messages().size();
        ASSERT_TRUE(OpenServerDocument(current)) << name;
        ASSERT_TRUE(OpenServerDocument(first)) << name;
        // Both files are opened before the messages are looked at, so neither version may give a
        // note.
        for (size_t i = before; i < Host().Messages().size(); ++i) ADD_FAILURE() << name << ": " << Host().Messages()[i];
        // The first line of a dump names the document's path, which differs between the two
        // copies. Cutting up to the first line break leaves what must be equal.
        auto withoutHeading = [](const std::string& dump) { return dump.substr(dump.find('\n')); };
        EXPECT_EQ(withoutHeading(Dump(first)), withoutHeading(Dump(current))) << name;
        Save(first);
        // The older file, once saved, is byte for byte the newer one, so the version read leaves
        // no trace in the version written.
        EXPECT_EQ(ReadFile(first), ReadFile(current)) << name;
        // The copy of the older file has just been overwritten, so its size is taken from the
        // fixture itself.
        EXPECT_LT(ReadFile(current).size(), ReadFile(Fixture("awkward_values_v1" + dot)).size()) << name;
    }
}

// What an object of a version-2 file leaves out is the value its kind has in
// the file's "defaults": this host's where they agree, the file's where they
// differ; what a kind leaves out there is this host's.
TEST_F(SchFile, ObjectsTakeTheirKindsValuesFromTheFile) {
    const std::string path = Path("kinds.SchDoc");
    // Defaults of four sorts: plain values for Wire, a font for Label, a kind that does not exist,
    // and for Pin a number where an object is expected. The objects below then leave out all, some
    // or none of what their kind has there.
    WriteFile(path,
              "{\n"
              "  \"format\": \"QuorinSchematicSheet\",\n"
              "  \"version\": 2,\n"
              "  \"fonts\": [{\"id\":4,\"name\":\"Arial\",\"size\":14,\"rotation\":0,\"underline\":false,"
              "\"italic\":false,\"bold\":false,\"strikeout\":false}],\n"
              "  \"defaults\": {\n"
              "    \"Wire\": {\"Color\":255,\"LineWidth\":3},\n"
              "    \"Label\": {\"FontId\":4,\"Text\":\"unnamed\"},\n"
              "    \"Teapot\": {\"Spout\":1},\n"
              "    \"Pin\": 7\n"
              "  },\n"
              "  \"document\": {\"kind\":\"Sheet\",\"SheetStyle\":2},\n"
              "  \"objects\": [\n"
              "    {\"kind\":\"Wire\",\"Vertices\":[[0,0],[10000,0]]},\n"
              "    {\"kind\":\"Wire\",\"Color\":8388608,\"Vertices\":[[0,0],[0,10000]]},\n"
              "    {\"kind\":\"Label\"},\n"
              "    {\"kind\":\"Label\",\"Text\":\"named\",\"FontId\":1},\n"
              "    {\"kind\":\"Pin\",\"Name\":\"P\"}\n"
              "  ]\n"
              "}\n");
    const size_t before = Host().Messages().size();
    ASSERT_TRUE(OpenServerDocument(path));
    std::string notes;
    for (size_t i = before; i < Host().Messages().size(); ++i) notes += Host().Messages()[i] + "\n";
    // Neither faulty entry keeps the file from opening; each is passed over with a note of its
    // own.
    EXPECT_NE(notes.find("values of the unknown kind \"Teapot\""), std::string::npos) << notes;
    EXPECT_NE(notes.find("values of the kind Pin: they are not an object"), std::string::npos) << notes;

    const std::string dump = Dump(path);
    // This wire gives only its vertices. Color 255, printed as 0x0000FF, and LineWidth 3 both come
    // from the file's defaults.
    EXPECT_NE(dump.find("Wire Location=(0mil,0mil) Vertices=[(0mil,0mil) (1mil,0mil)] Color=0x0000FF LineWidth=3"),
              std::string::npos)
        << dump;
    // The wire's own Color, 8388608 or 0x800000, wins over the default of 255, while LineWidth
    // still comes from the defaults: each property is settled by itself.
    EXPECT_NE(dump.find("Wire Location=(0mil,0mil) Vertices=[(0mil,0mil) (0mil,1mil)] Color=0x800000 LineWidth=3"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("Label Location=(0mil,0mil) Text=\"unnamed\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("FontId=2 (Arial 14)"), std::string::npos) << "the file's font 4 is font 2 here\n" << dump;
    EXPECT_NE(dump.find("Text=\"named\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("FontId=1 (Times New Roman 10)"), std::string::npos) << dump;
    // The file's entry for Pin was unusable, so what the pin leaves out is filled with this host's
    // values, such as the length of 30 mil.
    EXPECT_NE(dump.find("Pin Location=(0mil,0mil) Name=\"P\" Designator=\"\" Description=\"\" PinLength=30mil"),
              std::string::npos)
        << "this host's values of the kind\n" << dump;

    // Saved again, the objects give only what is not this host's value of their kind.
    Save(path);
    const std::string saved = ReadFile(path);
    // Saving measures against this host's values and not against the defaults the file had. Color
    // 255 and LineWidth 3 are therefore written out on the wire, although it had left both out.
    EXPECT_NE(saved.find("{\"kind\":\"Wire\",\"Vertices\":[[0,0],[10000,0]],\"Color\":255,\"LineWidth\":3}"),
              std::string::npos)
        << saved;
    // The reverse for Color: 8388608 is this host's value for a wire, so it is now left out
    // although the file had stated it.
    EXPECT_NE(saved.find("{\"kind\":\"Wire\",\"Vertices\":[[0,0],[0,10000]],\"LineWidth\":3}"), std::string::npos)
        << saved;
    EXPECT_NE(saved.find("{\"kind\":\"Pin\",\"Name\":\"P\"}"), std::string::npos) << saved;
    // The new defaults give LineWidth 1, not the 3 that was read. A reader that mixed the old and
    // new defaults would change the first wire.
    EXPECT_NE(saved.find("\"Wire\": {\"Location\":[0,0],\"Vertices\":[],\"Color\":8388608,\"LineWidth\":1,"),
              std::string::npos)
        << "this host's values of each kind it holds\n" << saved;
    Start();
    ASSERT_TRUE(OpenServerDocument(path));
    // Values have moved between the defaults and the objects, but the document they describe must
    // be the same.
    EXPECT_EQ(Dump(path), dump);
}

// The reader takes JSON and nothing else: each fault is refused with where
// it is; what JSON allows (a byte order mark, escapes, surrogate pairs,
// blanks anywhere between values) reads.
TEST_F(SchFile, TextThatIsNoJsonIsRefusedWithWhereTheFaultIs) {
    const std::string head = "{\"format\": \"QuorinSchematicSheet\", \"version\": 2, \"objects\": [";
    // objects is the tail that completes the file; fault is a piece of the expected reason, or
    // null when the text has to read.
    struct Case {
        std::string objects;
        const char* fault;  // nullptr: reads
    } cases[] = {
        {"{\"kind\": \"Label\", \"Text\": \"a\\u00e9\\ud83d\\ude00\\/\\t\"}]}", nullptr},
        {"{\"kind\": \"Label\"}]}  \n\t", nullptr},
        {"{\"kind\": \"Label\"}]} x", "more after the value"},
        {"{\"kind\": \"Label\",}]}", "expected a key in quotes"},
        {"{\"kind\": \"Label\"} {}]}", "expected , or ] in a list"},
        {"{\"kind\": \"Label\", \"Text\": \"\\q\"}]}", "an escape JSON does not know"},
        {"{\"kind\": \"Label\", \"Text\": \"\\ud83d\"}]}", "a high surrogate without its low surrogate"},
        {"{\"kind\": \"Label\", \"Text\": \"\xC3(\"}]}", "no UTF-8"},
        {"{\"kind\": \"Label\", \"Text\": \"a\nb\"}]}", "a control character inside a text"},
        {"{\"kind\": \"Label\", \"FontId\": 01}]}", "expected , or } in an object"},
        {"{\"kind\": \"Label\", \"FontId\": -}]}", "a number without digits"},
        {"{\"kind\": \"Label\", \"StartAngle\": 1.}]}", "a number without digits after its point"},
        {"{\"kind\": \"Label\", \"IsHidden\": tru}]}", "no JSON value starts here"},
        {"{\"kind\": \"Label\"", "the text ends inside an object"},
    };
    for (const Case& c : cases) {
        // Each text is tried bare and behind the three bytes of a UTF-8 byte order mark, which
        // must change neither what reads nor what is refused.
        for (const bool bom : {false, true}) {
            const std::string path = Path("json.SchDoc");
            WriteFile(path, (bom ? "\xEF\xBB\xBF" : "") + head + c.objects);
            IServerDocument* raw = nullptr;
            const HRESULT hr = Client()->OpenDocument(u"", Utf8ToWide(path), raw);
            // Taken whatever the outcome, before the branch, so that both branches can put it in
            // their messages.
            const std::string why = TakeError();
            if (!c.fault) {
                ASSERT_EQ(hr, S_OK) << c.objects << ": " << why;
                ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
                EXPECT_NE(Dump(path).find("Label"), std::string::npos) << c.objects;
                if (c.objects.find("\\u00e9") != std::string::npos)
                    EXPECT_NE(Dump(path).find("a\xC3\xA9\xF0\x9F\x98\x80/\\t"), std::string::npos) << Dump(path);
                // The next round writes and opens the same path, so the document must not stay
                // open under it.
                ASSERT_EQ(Client()->CloseDocument(document.get()), S_OK);
                continue;
            }
            EXPECT_EQ(hr, E_UNEXPECTED) << c.objects;
            // Only the line is fixed here. The column depends on the case, so the check stops
            // right before its number.
            EXPECT_NE(why.find("not a JSON document (line 1, column "), std::string::npos) << c.objects << ": " << why;
            EXPECT_NE(why.find(c.fault), std::string::npos) << c.objects << ": " << why;
        }
    }
}

// Nesting far deeper than any document is read through: the objects up to
// 64 deep are kept, the rest skipped with a note.
TEST_F(SchFile, NestingDeeperThanTheReaderKeepsIsReadThrough) {
    // Brackets within lists, and a text that holds an escaped quote followed by brackets. Skipping
    // that merely counted brackets, without heeding texts and escapes, would stop too early.
    std::string objects = "{\"kind\": \"Pin\", \"Vertices\": [[[[]]]], \"Name\": \"x\\\"]}\"}";
    // Every one of the 2000 layers has a number and a text with a bracket behind the nested
    // object, so the reader also has something to get past on its way out.
    for (int i = 0; i < 2000; ++i) objects = "{\"kind\": \"Template\", \"children\": [" + objects + ", 5, \"a]\"]}";
    const std::string path = Path("deeper.SchDoc");
    // The label stands beside the nest in the sheet's own list. It can be found only if the reader
    // comes out of the nest at the right level.
    WriteFile(path, "{\"format\": \"QuorinSchematicSheet\", \"version\": 2, \"objects\": [" + objects +
                        ", {\"kind\": \"Label\", \"Text\": \"after\"}]}");
    const size_t before = Host().Messages().size();
    ASSERT_TRUE(OpenServerDocument(path)) << TakeError();
    bool noted = false;
    for (size_t i = before; i < Host().Messages().size(); ++i)
        noted = noted || Host().Messages()[i].find("nested more than 64 deep") != std::string::npos;
    EXPECT_TRUE(noted);
    EXPECT_NE(Dump(path).find("Text=\"after\""), std::string::npos) << "what follows the deep objects is kept";

    // A fault inside the part read through is still a fault.
    WriteFile(path, "{\"format\": \"QuorinSchematicSheet\", \"version\": 2, \"objects\": [" +
                        objects.substr(0, objects.size() - 1) + ", }]}");
    // The path was opened above; a fresh host makes sure that the changed file is read and not the
    // open document given back.
    Start();
    IServerDocument* raw = nullptr;
    // Unlike too much depth, which is only noted, a fault of syntax makes the whole file refused.
    EXPECT_EQ(Client()->OpenDocument(u"", Utf8ToWide(path), raw), E_UNEXPECTED);
    EXPECT_NE(TakeError().find("not a JSON document"), std::string::npos);
}

// The junctions the editor adds of its own, as `quorin dump` lists them apart
// from the sheet's objects and `quorin render` counts what it draws: where a
// wire ends on another's middle or three ends meet, a corner counting as two;
// never where two ends only meet, wires cross, a pin touches a wire's middle,
// or a pin the sheet does not show (another part's, a hidden one) is the third.
TEST_F(SchFile, TheJunctionsASheetImpliesAreListedApartAndDrawn) {
    // A pin described by where its connecting end lies, in mil. Part 0, the default, shows with
    // whichever part is current.
    struct Pin {
        TLocation end;
        int32_t part = 0;
        bool hidden = false;
    };
    // Coordinates are in mil and scaled when the objects are made. A corner counts two and the end
    // of a third wire one, which makes three and a junction; two ends alone stay at two. The
    // repeated vertex adds a segment without length, which must not turn two meeting ends into
    // three.
    const struct {
        const char* what;
        std::vector<std::vector<TLocation>> wires;
        std::vector<Pin> pins;
        std::vector<TLocation> junctions;  // the sheet's own
        std::vector<TLocation> implied;    // by X then Y
    } cases[] = {
        {"a T", {{{0, 0}, {200, 0}}, {{100, 0}, {100, 100}}}, {}, {}, {{100, 0}}},
        {"two ends meeting", {{{0, 0}, {100, 0}}, {{100, 0}, {100, 100}}}, {}, {}, {}},
        {"a corner and a third wire", {{{0, 0}, {100, 0}, {100, 100}}, {{100, 0}, {200, 0}}}, {}, {}, {{100, 0}}},
        {"three ends", {{{0, 0}, {100, 0}}, {{200, 0}, {100, 0}}, {{100, 100}, {100, 0}}}, {}, {}, {{100, 0}}},
        {"crossing wires", {{{0, 0}, {200, 0}}, {{100, -100}, {100, 100}}}, {}, {}, {}},
        {"a repeated vertex", {{{0, 0}, {100, 0}, {100, 0}}, {{100, 0}, {100, 100}}}, {}, {}, {}},
        {"a pin on an end", {{{0, 0}, {100, 0}}}, {{{100, 0}}}, {}, {}},
        {"a pin where two ends meet", {{{0, 0}, {100, 0}}, {{100, 0}, {100, 100}}}, {{{100, 0}}}, {}, {{100, 0}}},
        {"a pin on a wire's middle", {{{0, 0}, {200, 0}}}, {{{100, 0}}}, {}, {}},
        {"another part's pin", {{{0, 0}, {100, 0}}, {{100, 0}, {100, 100}}}, {{{100, 0}, 2}}, {}, {}},
        {"a pin of the current part", {{{0, 0}, {100, 0}}, {{100, 0}, {100, 100}}}, {{{100, 0}, 1}}, {}, {{100, 0}}},
        {"a hidden pin", {{{0, 0}, {100, 0}}, {{100, 0}, {100, 100}}}, {{{100, 0}, 0, true}}, {}, {}},
        {"two Ts, one with its own junction",
         {{{0, 0}, {300, 0}}, {{100, 0}, {100, 100}}, {{200, 0}, {200, -100}}},
         {},
         {{200, 0}},
         {{100, 0}, {200, 0}}},
    };
    for (const auto& c : cases) {
        const std::string path = Path(std::string("implied ") + c.what + ".SchDoc");
        ComPtr<ISch_Document> sheet = NewSheet(path);
        ASSERT_TRUE(sheet) << c.what;
        for (const auto& points : c.wires) {
            ComPtr<ISch_Wire> w = Add<ISch_Wire>(sheet.get(), eSchWire);
            w->SetState_VerticesCount(static_cast<int32_t>(points.size()));
            int32_t i = 1;
            for (TLocation p : points) w->SetState_Vertex(i++, {p.X * kMil, p.Y * kMil});
        }
        // Pins need a component to sit in. It has two parts and shows part 1, so a pin given part
        // 2 is there but not shown and must not count.
        if (!c.pins.empty()) {
            ComPtr<ISch_Component> u1 = Add<ISch_Component>(sheet.get(), eSchComponent);
            u1->SetState_PartCount(2);
            u1->SetState_CurrentPartID(1);
            for (const Pin& p : c.pins) {
                // Pointing right: the pin's end lies its length to the right.
                ComPtr<ISch_Pin> pin = AddPin(u1.get(), u"A", u"1", {(p.end.X - 20) * kMil, p.end.Y * kMil}, 0, p.part);
                pin->SetState_IsHidden(p.hidden);
            }
        }
        for (TLocation j : c.junctions) Add<ISch_Junction>(sheet.get(), eSchJunction)->SetState_Location({j.X * kMil, j.Y * kMil});
        Save(path);
        const std::string dump = Dump(path);
        std::string listed;
        // The section of implied junctions comes last, so everything from its heading on is
        // compared. Without a heading listed stays empty, which is just what a case with no
        // implied junction wants.
        const size_t at = dump.find("Implied junctions (");
        if (at != std::string::npos) listed = dump.substr(at);
        std::string want;
        if (!c.implied.empty()) {
            want = "Implied junctions (" + std::to_string(c.implied.size()) + ")\n";
            // A place where the sheet has a junction of its own is still listed, but marked. In
            // the last case this gives the heading with (2), then (100mil,0mil) bare and
            // (200mil,0mil) with the mark.
            for (TLocation p : c.implied) {
                want += "  (" + std::to_string(p.X) + "mil," + std::to_string(p.Y) + "mil)";
                for (TLocation j : c.junctions)
                    if (j == p) want += " (the sheet's own junction too)";
                want += "\n";
            }
        }
        EXPECT_EQ(listed, want) << c.what << "\n" << dump;
        // The sheet's own objects are as they were: the section comes after them.
        EXPECT_EQ(dump.find("\nJunction ") == std::string::npos, c.junctions.empty()) << c.what;
        // The order is compared only when both are present: the sheet's own junctions have to come
        // before the section.
        EXPECT_TRUE(at == std::string::npos || c.junctions.empty() || dump.find("\nJunction ") < at) << c.what;

        host::RenderOptions options;
        options.output = Path(std::string("implied ") + c.what + ".svg");
        host::RenderOutcome outcome;
        // The renderer is given the path of the saved file, so Save has to come first. Its count
        // must agree with the list in the dump.
        ASSERT_TRUE(host::RenderDocumentFile(path, options, outcome)) << c.what << ": " << outcome.error;
        EXPECT_EQ(outcome.impliedJunctions, c.implied.size()) << c.what;
    }
}

// The nets of saved sheets, as the tests' netlist check reads them: what
// joins on a sheet and across sheets under each scope, and what does not.
TEST(SheetNetlist, SavedSheetsJoinWhereTheirObjectsTouchAndByNameUnderTheScope) {
    // Turns mil into the file's units and writes a point as JSON: pt(1, 2) gives [10000, 20000].
    auto pt = [](int x, int y) { return "[" + std::to_string(x * 10000) + ", " + std::to_string(y * 10000) + "]"; };
    auto wire = [&](int x0, int y0, int x1, int y1) {
        return "{\"kind\": \"Wire\", \"Vertices\": [" + pt(x0, y0) + ", " + pt(x1, y1) + "]}";
    };
    // A component of two parts, the second current: a pin of each, pointing right by 10 mil.
    auto part = [&](const std::string& name, int x, int y) {
        // Both pins start 10 mil to the left of (x, y) and are 100000 units, or 10 mil, long, so
        // their ends lie on (x, y). Pin 9 belongs to part 1, which is not shown, and so must turn
        // up in no net although it ends at the same point as pin 1.
        return "{\"kind\": \"Component\", \"CurrentPartID\": 2, \"children\": [{\"kind\": \"Designator\", \"Text\": \"" + name +
               "\"}, {\"kind\": \"Pin\", \"Designator\": \"1\", \"OwnerPartId\": 2, \"Location\": " + pt(x - 10, y) +
               ", \"PinLength\": 100000}, {\"kind\": \"Pin\", \"Designator\": \"9\", \"OwnerPartId\": 1, \"Location\": " +
               pt(x - 10, y) + ", \"PinLength\": 100000}]}";
    };
    auto named = [&](const char* kind, const char* key, const std::string& text, int x, int y) {
        return std::string("{\"kind\": \"") + kind + "\", \"" + key + "\": \"" + text + "\", \"Location\": " + pt(x, y) + "}";
    };
    // Writes the sheet as plain text, so this test needs neither a host nor the interfaces to make
    // its files.
    auto sheet = [](const std::string& path, const std::vector<std::string>& objects) {
        std::string text = "{\"format\": \"QuorinSchematicSheet\", \"version\": 1, \"objects\": [";
        for (size_t i = 0; i < objects.size(); ++i) text += (i ? ", " : "") + objects[i];
        WriteFile(path, text + "]}");
    };
    TempFolder folder;
    const std::string top = folder.path() + "Top.SchDoc", sub = folder.path() + "Sub.SchDoc";
    // The entry lies 500000 units, or 50 mil, below the symbol's top at Y 500, hence at (500,
    // 450), where the wire from H ends. The symbol names the file in small letters while it is
    // saved as Sub.SchDoc, so the match has to ignore case.
    sheet(top, {
                   wire(0, 0, 200, 0), wire(100, 0, 100, 100), part("A", 100, 100), part("B", 200, 0),  // a T: A and B
                   wire(0, 300, 200, 300), wire(100, 200, 100, 400), part("C", 200, 300), part("D", 100, 400),  // a crossing
                   wire(0, 500, 200, 500), part("E", 100, 500),  // a pin's end on a wire's middle
                   wire(0, 600, 100, 600), named("NetLabel", "Text", "X", 50, 600), part("F", 100, 600),
                   named("PowerObject", "Text", "VCC", 0, 700), wire(0, 700, 100, 700), part("G", 100, 700),
                   // A sheet symbol for Sub.SchDoc with an entry IN on its left edge, 50 mil down.
                   "{\"kind\": \"SheetSymbol\", \"Location\": " + pt(500, 500) +
                       ", \"XSize\": 1000000, \"YSize\": 1000000, \"children\": [{\"kind\": \"SheetFileName\", \"Text\": "
                       "\"sub.schdoc\"}, {\"kind\": \"SheetEntry\", \"Name\": \"IN\", \"Side\": 0, \"DistanceFromTop\": 500000}]}",
                   wire(400, 450, 500, 450), part("H", 400, 450),
               });
    // Repeats the label X and the power name VCC of the top sheet, so that the scope decides what
    // joins. The port is 50 mil wide from (0, 200), which puts its right end on the start of the
    // wire to M.
    sheet(sub, {
                   wire(0, 0, 100, 0), named("NetLabel", "Text", "X", 50, 0), part("K", 100, 0),
                   wire(0, 100, 100, 100), named("PowerObject", "Text", "VCC", 0, 100), part("L", 100, 100),
                   "{\"kind\": \"Port\", \"Name\": \"IN\", \"Style\": 0, \"Width\": 500000, \"Location\": " + pt(0, 200) + "}",
                   wire(50, 200, 100, 200), part("M", 100, 200),
               });
    // Only the label X tells the scopes apart in these sheets: F.1 and K.1 are one net under
    // Global and two under the others. VCC joins G and L, and the sheet entry joins H to M, under
    // all three.
    const struct {
        quorintest::NetScope scope;
        std::set<quorintest::NetMembers> nets;
    } cases[] = {
        {quorintest::NetScope::Global,
         {{"A.1", "B.1"}, {"C.1"}, {"D.1"}, {"E.1"}, {"F.1", "K.1"}, {"G.1", "L.1"}, {"H.1", "M.1"}}},
        {quorintest::NetScope::Flat,
         {{"A.1", "B.1"}, {"C.1"}, {"D.1"}, {"E.1"}, {"F.1"}, {"K.1"}, {"G.1", "L.1"}, {"H.1", "M.1"}}},
        {quorintest::NetScope::Hierarchical,
         {{"A.1", "B.1"}, {"C.1"}, {"D.1"}, {"E.1"}, {"F.1"}, {"K.1"}, {"G.1", "L.1"}, {"H.1", "M.1"}}},
    };
    for (const auto& c : cases) {
        const quorintest::SheetNetlist got = quorintest::NetlistOfSheets({top, sub}, c.scope);
        EXPECT_TRUE(got.Notes.empty());
        // Compared as sets, so the order in which the nets are found does not matter.
        EXPECT_EQ(std::set<quorintest::NetMembers>(got.Nets.begin(), got.Nets.end()), c.nets) << static_cast<int>(c.scope);
    }
    // The comparison: a file net is equal only when one saved net holds exactly its pins.
    const quorintest::SheetNetlist global = quorintest::NetlistOfSheets({top, sub}, quorintest::NetScope::Global);
    // AB fits a saved net exactly. A has only one of that net's two pins, CD takes in pins of two
    // saved nets, and Z has a pin no sheet holds. The differences are expected in the order A, CD,
    // Z, not in the order written here.
    const quorintest::NetlistComparison compared = quorintest::CompareNets(
        global.Nets, {{"AB", {"A.1", "B.1"}}, {"CD", {"C.1", "D.1"}}, {"A", {"A.1"}}, {"Z", {"Z.1"}}});
    EXPECT_EQ(compared.Equal, 1u);
    ASSERT_EQ(compared.Differences.size(), 3u);
    EXPECT_EQ(compared.Differences[0], "net A {A.1}: joined with {B.1};");
    EXPECT_EQ(compared.Differences[1], "net CD {C.1 D.1}: split into 2 saved nets;");
    EXPECT_EQ(compared.Differences[2], "net Z {Z.1}: pins on no saved sheet {Z.1};");
    // A sheet that cannot be found shows up in Notes, so a caller has to look there before reading
    // an absent net as a real difference.
    EXPECT_FALSE(quorintest::NetlistOfSheets({folder.path() + "none.SchDoc"}, quorintest::NetScope::Global).Notes.empty());
    // Wire segments as members, each named the same from either end.
    const quorintest::SheetNetlist segments = quorintest::NetlistOfSheets({top}, quorintest::NetScope::Global, true);
    // The T's net as both its pins and both its wires, in file units, where 200 mil is 2000000.
    // The upright is named here from its far end, against the direction in which the sheet draws
    // it.
    const quorintest::NetMembers t{"A.1", "B.1", quorintest::SegmentMember(0, 0, 2000000, 0),
                                   quorintest::SegmentMember(1000000, 1000000, 1000000, 0)};
    EXPECT_EQ(std::count(segments.Nets.begin(), segments.Nets.end(), t), 1) << "the T's net";
    // The ends are put in order, so (0,5) comes before (1,2) although it was given second.
    EXPECT_EQ(quorintest::SegmentMember(1, 2, 0, 5), "W(0,5)-(1,2)");
}

}  // namespace
