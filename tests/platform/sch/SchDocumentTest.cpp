// Sheets and libraries: their settings, components, the current document,
// components loaded from libraries and a sheet's connection lists.
#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "SchTestHelper.h"

using namespace schtest;

namespace {

// Exercises schematic sheets and libraries through the interfaces the host hands out. Tests make
// or copy a document under Path(), change it through its setters and read the outcome back through
// getters, iterators or the schematic server. Objects come from Make as free objects and are then
// put into a sheet, a component or a library. The larger tests keep a plain model beside the
// document, such as a vector of held objects or a map of counted points, and compare the two.
// Calls that have to fail are checked for E_UNEXPECTED and followed by TakeError.
class SchDocument : public SchHostTest {};

// Ten thousand coordinate units make one mil, so 100 * kMil is 1,000,000 units. An int32_t
// coordinate therefore reaches a little over 214,000 mil either way.
constexpr int32_t kMil = 10000;

// Asks the object for its graphical interface and reads the location from that. A null object, or
// one without the interface, gives a default-made TLocation and does not fail the test.
TLocation LocationOf(ISch_BasicContainer* o) {
    TLocation at;
    ComPtr<ISch_GraphicalObject> g;
    if (o) o->QueryInterface(ISch_GraphicalObject::IID, reinterpret_cast<void**>(g.put()));
    if (g) EXPECT_EQ(g->GetState_Location(at), S_OK);
    return at;
}

// A getter that fails marks the test failed but does not stop it; the text is still returned, so
// the caller's comparison runs too. The component must not be null.
WideString LibRefOf(ISch_Component* c) {
    WideString r;
    EXPECT_EQ(c->GetState_LibReference(r), S_OK);
    return r;
}

// Takes a sheet through both sources of its size, a numbered style and custom measures, and then
// through a new file name that is given to the server document and not to the sheet itself.
TEST_F(SchDocument, SheetKnowsItsFileAndSize) {
    const std::string path = Path("top.SchDoc");
    ComPtr<ISch_Document> sheet = NewSheet(path);
    ASSERT_TRUE(sheet);
    // The same object is asked for both interfaces; the null answer for ISch_Lib is what tells a
    // sheet from a library.
    EXPECT_TRUE(sheet.as<ISch_Sheet>());
    EXPECT_FALSE(sheet.as<ISch_Lib>());
    WideString name;
    SCH_OK(sheet->GetState_DocumentName(name));
    EXPECT_EQ(name, Utf8ToWide(path));
    int32_t id = 0;
    SCH_OK(sheet->GetState_ObjectId(id));
    EXPECT_EQ(id, eSchSheet);

    ComPtr<ISch_Preferences> prefs;
    SCH_OK(Server()->GetState_SchPreferences(*prefs.put()));
    // The width of style 3 is asked from the preferences and not written here, so the check holds
    // whatever size the style has there.
    int32_t styleWidth = 0, width = 0, height = 0;
    SCH_OK(sheet->SetState_SheetStyle(3));
    SCH_OK(prefs->GetState_SheetStyle_XSize(3, styleWidth));
    SCH_OK(sheet->GetState_SheetSizeX(width));
    EXPECT_EQ(width, styleWidth);
    // Both measures are given before the switch to the custom sheet, and the size is read again
    // only after UpdateDocumentProperties. The expected values are 12,340,000 and 5,670,000 units.
    SCH_OK(sheet->SetState_CustomX(1234 * kMil));
    SCH_OK(sheet->SetState_CustomY(567 * kMil));
    SCH_OK(sheet->SetState_UseCustomSheet(true));
    SCH_OK(sheet->UpdateDocumentProperties());
    SCH_OK(sheet->GetState_SheetSizeX(width));
    SCH_OK(sheet->GetState_SheetSizeY(height));
    EXPECT_EQ(width, 1234 * kMil);
    EXPECT_EQ(height, 567 * kMil);

    // A document that is given another file name reports it.
    IServerDocument* raw = nullptr;
    // The client hands out a raw pointer; attach puts it into a ComPtr, which lets it go at the
    // end of the test.
    SCH_OK(Client()->GetDocumentByPath(Utf8ToWide(path), raw));
    ComPtr<IServerDocument> server = ComPtr<IServerDocument>::attach(raw);
    SCH_OK(server->SetFileName(Utf8ToWide(Path("renamed.SchDoc"))));
    SCH_OK(sheet->GetState_DocumentName(name));
    EXPECT_EQ(name, Utf8ToWide(Path("renamed.SchDoc")));
    // The lookup moves with the name: the new path gives the very same object, the old path
    // nothing.
    EXPECT_EQ(SchDocumentOf(Path("renamed.SchDoc")).get(), sheet.get());
    EXPECT_FALSE(SchDocumentOf(Path("top.SchDoc")));
}

// The case differs in the extension as well as in the name, so folding only the stem would not be
// enough.
TEST_F(SchDocument, DocumentsAreFoundByPathIgnoringCase) {
    ComPtr<ISch_Document> sheet = NewSheet(Path("Mixed.SchDoc"));
    EXPECT_EQ(SchDocumentOf(Path("mixed.schdoc")).get(), sheet.get());
    EXPECT_FALSE(SchDocumentOf(Path("other.SchDoc")));
}

// Open sheets are found by path as they are made, renamed and closed: the
// exact name first, else the first sheet made whose name differs only in the
// case of a..z (other letters must match), both through the client and
// through the schematic server.
TEST_F(SchDocument, DocumentsAreFoundByPathAsTheyAreRenamedAndClosed) {
    // The order of making matters to the checks below: upper comes before lower and twin before
    // twin2. The bytes c3 a9 are the UTF-8 form of a small e with an acute accent, a letter
    // outside a..z.
    ComPtr<IServerDocument> upper = NewServerDocument("SCH", Path("Sheet.SchDoc"));
    ComPtr<IServerDocument> lower = NewServerDocument("SCH", Path("sheet.SchDoc"));
    ComPtr<IServerDocument> moved = NewServerDocument("SCH", Path("first.SchDoc"));
    ComPtr<IServerDocument> twin = NewServerDocument("SCH", Path("twin.SchDoc"));
    ComPtr<IServerDocument> twin2 = NewServerDocument("SCH", Path("twin.SchDoc"));
    ComPtr<IServerDocument> accent = NewServerDocument("SCH", Path("\xc3\xa9t\xc3\xa9.SchDoc"));
    ASSERT_TRUE(upper && lower && moved && twin && twin2 && accent);
    // Two renames in a row, so that the name held only in between must not stay findable either.
    SCH_OK(moved->SetFileName(Utf8ToWide(Path("second.SchDoc"))));
    SCH_OK(moved->SetFileName(Utf8ToWide(Path("Third.SchDoc"))));

    // One lookup with both expected answers: the client's document is compared by pointer, the
    // schematic server's by the name it reports. A null in either place means that nothing is to
    // be found.
    struct Row {
        const char* name;
        IServerDocument* found;  // through the client
        const char* schName;     // the schematic server's document, by its name
    };
    // Asks both ways for every row and goes on after a mismatch, with the step and the name in the
    // message. When the schematic server finds no sheet, name stays empty, which is what a null
    // schName is compared with.
    auto check = [&](const char* step, const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            IServerDocument* raw = nullptr;
            SCH_OK(Client()->GetDocumentByPath(Utf8ToWide(Path(row.name)), raw));
            ComPtr<IServerDocument> got = ComPtr<IServerDocument>::attach(raw);
            EXPECT_EQ(got.get(), row.found) << step << ": " << row.name;
            ComPtr<ISch_Document> sheet = SchDocumentOf(Path(row.name));
            WideString name;
            if (sheet) SCH_OK(sheet->GetState_DocumentName(name));
            EXPECT_EQ(name, row.schName ? Utf8ToWide(Path(row.schName)) : WideString()) << step << ": " << row.name;
        }
    };
    // The rows for first.SchDoc and second.SchDoc are the outgrown names of moved. In the last two
    // rows the capital accented letter differs by more than a..z and finds nothing, while the
    // plain T between two unchanged accents folds.
    check("made", {
                      {"Sheet.SchDoc", upper.get(), "Sheet.SchDoc"},
                      {"sheet.SchDoc", lower.get(), "sheet.SchDoc"},  // exact before an earlier other case
                      {"SHEET.SCHDOC", upper.get(), "Sheet.SchDoc"},  // the first made
                      {"first.SchDoc", nullptr, nullptr},
                      {"second.SchDoc", nullptr, nullptr},
                      {"third.schdoc", moved.get(), "Third.SchDoc"},
                      {"twin.SchDoc", twin.get(), "twin.SchDoc"},
                      {"\xc3\x89t\xc3\xa9.SchDoc", nullptr, nullptr},  // only a..z fold
                      {"\xc3\xa9T\xc3\xa9.SchDoc", accent.get(), "\xc3\xa9t\xc3\xa9.SchDoc"},
                  });

    // Closed and let go: the next of the same name, or nothing.
    for (IServerDocument* d : {upper.get(), twin.get(), moved.get()}) SCH_OK(Client()->CloseDocument(d));
    // The variables still hold references after closing; they are dropped too, so that the lookups
    // run with nothing in the test holding these three documents.
    upper = twin = moved = nullptr;
    // With upper gone, Sheet.SchDoc has no exact match left and falls back to sheet.SchDoc, and
    // twin2 takes over the name it shared with twin.
    check("closed", {
                        {"SHEET.SCHDOC", lower.get(), "sheet.SchDoc"},
                        {"Sheet.SchDoc", lower.get(), "sheet.SchDoc"},
                        {"twin.SchDoc", twin2.get(), "twin.SchDoc"},
                        {"Third.SchDoc", nullptr, nullptr},
                    });

    // Renamed back and forth, a sheet keeps its place among those of its name.
    SCH_OK(lower->SetFileName(Utf8ToWide(Path("elsewhere.SchDoc"))));
    // Made while lower is away under another name. Once lower is back as Sheet.SchDoc, the
    // spelling sheet.schdoc fits neither exactly and goes to lower, which was made earlier,
    // although it got this name later.
    ComPtr<IServerDocument> later = NewServerDocument("SCH", Path("SHEET.SchDoc"));
    SCH_OK(lower->SetFileName(Utf8ToWide(Path("Sheet.SchDoc"))));
    check("renamed", {
                         {"sheet.schdoc", lower.get(), "Sheet.SchDoc"},
                         {"SHEET.SchDoc", later.get(), "SHEET.SchDoc"},
                         {"elsewhere.SchDoc", nullptr, nullptr},
                     });
}

// The starting component counts like any other, so a library to which a test adds one component
// reports two.
TEST_F(SchDocument, NewLibraryHoldsOneEmptyCurrentComponent) {
    ComPtr<ISch_Lib> lib = NewLibrary(Path("parts.SchLib"));
    ASSERT_TRUE(lib);
    int32_t count = 0;
    SCH_OK(lib->GetState_ComponentCount(count));
    EXPECT_EQ(count, 1);
    ComPtr<ISch_Component> current;
    SCH_OK(lib->GetState_Current_SchComponent(*current.put()));
    ASSERT_TRUE(current);
    EXPECT_EQ(LibRefOf(current.get()), u"Component_1");
    int32_t id = 0;
    SCH_OK(lib->GetState_ObjectId(id));
    EXPECT_EQ(id, eSchLibrary);
}

// Follows one component through its life in a library: free, added, found by name, made current
// and removed, after which the library refuses to make it current.
TEST_F(SchDocument, LibraryComponentsAreFoundAddedAndRemoved) {
    ComPtr<ISch_Lib> lib = NewLibrary(Path("parts.SchLib"));
    ComPtr<ISch_Component> first;
    SCH_OK(lib->GetState_Current_SchComponent(*first.put()));
    // Named before it is added and then sought in capitals, so the lookup has to ignore case and
    // give the object itself, not a copy.
    ComPtr<ISch_Component> res = Make<ISch_Component>(eSchComponent);
    SCH_OK(res->SetState_LibReference(u"Resistor"));
    SCH_OK(lib->AddSchComponent(res.get()));
    ComPtr<ISch_Component> found;
    SCH_OK(lib->GetState_SchComponentByLibRef(u"RESISTOR", *found.put()));
    EXPECT_EQ(found.get(), res.get());
    // A name the library does not hold is a success with a null result. Since found is used again,
    // the null also shows that the earlier find was replaced.
    SCH_OK(lib->GetState_SchComponentByLibRef(u"Capacitor", *found.put()));
    EXPECT_FALSE(found);

    // Ownership as the component sees it: once added, it reports the library as its document. The
    // answer is turned into an ISch_Lib so that pointers of the same interface are compared.
    ComPtr<ISch_Document> owner;
    SCH_OK(res->GetState_OwnerDocument(*owner.put()));
    EXPECT_EQ(owner.as<ISch_Lib>().get(), lib.get());
    // Removing the current component makes the first one left current.
    SCH_OK(lib->SetState_Current_SchComponent(res.get()));
    SCH_OK(lib->RemoveSchComponent(res.get()));
    ComPtr<ISch_Component> current;
    SCH_OK(lib->GetState_Current_SchComponent(*current.put()));
    EXPECT_EQ(current.get(), first.get());
    // The test still holds res, so the object is alive; it is refused because the library no
    // longer holds it.
    EXPECT_EQ(lib->SetState_Current_SchComponent(res.get()), E_UNEXPECTED) << "not in the library any more";
    TakeError();
    EXPECT_EQ(lib->AddSchComponent(Make<ISch_Component>(eSchPin).get()), E_UNEXPECTED);
    TakeError();
}

// Two begins allow exactly two ends. The third finds no open transaction and is refused with a
// message, so an unbalanced caller gets to know of it.
TEST_F(SchDocument, TransactionsNest) {
    ComPtr<ISch_Lib> lib = NewLibrary(Path("parts.SchLib"));
    SCH_OK(lib->TransactionBegin());
    SCH_OK(lib->TransactionBegin());
    SCH_OK(lib->TransactionEnd());
    SCH_OK(lib->TransactionEnd());
    EXPECT_EQ(lib->TransactionEnd(), E_UNEXPECTED);
    EXPECT_NE(TakeError().find("without a TransactionBegin"), std::string::npos);
}

// Making a document also shows it, so the newest one is current: first the sheet, then the
// library. With no view shown the call still succeeds and gives null.
TEST_F(SchDocument, CurrentDocumentIsTheOneShown) {
    ComPtr<ISch_Document> a = NewSheet(Path("a.SchDoc"));
    ComPtr<ISch_Document> current;
    SCH_OK(Server()->GetCurrentSchDocument(*current.put()));
    EXPECT_EQ(current.get(), a.get());
    ComPtr<ISch_Lib> b = NewLibrary(Path("b.SchLib"));
    SCH_OK(Server()->GetCurrentSchDocument(*current.put()));
    EXPECT_EQ(current.as<ISch_Lib>().get(), b.get());
    Host().SetCurrentView(nullptr);
    SCH_OK(Server()->GetCurrentSchDocument(*current.put()));
    EXPECT_FALSE(current);
}

// Loads the same component twice, with its library open and after closing it, and puts both
// results through the same checks.
TEST_F(SchDocument, ComponentsLoadFromAnOpenLibraryOrItsFile) {
    const std::string path = Path("cache.SchLib");
    ComPtr<ISch_Lib> lib = NewLibrary(path);
    ComPtr<ISch_Component> nand = Make<ISch_Component>(eSchComponent);
    SCH_OK(nand->SetState_LibReference(u"NAND2"));
    // The pin shows that a loaded component brings its children along and not just its name.
    ComPtr<ISch_Pin> pin = Make<ISch_Pin>(eSchPin);
    SCH_OK(pin->SetState_Name(u"A"));
    SCH_OK(nand->AddSchObject(pin.get()));
    SCH_OK(lib->AddSchComponent(nand.get()));
    // Written while the library is still open, because the second round has nothing but this file
    // to read from.
    Save(path);

    // The name is asked in small letters, so case must not matter. What comes back must be a copy:
    // another object than nand, in no container, with the library's file name, without its folder,
    // as source and with a pin of its own. A failed ASSERT leaves only this lambda, not the whole
    // test.
    auto check = [&](const char* when) {
        ComPtr<ISch_Component> placed;
        SCH_OK(Server()->LoadComponentFromLibrary(Utf8ToWide(path), u"nand2", *placed.put()));
        ASSERT_TRUE(placed) << when;
        EXPECT_NE(placed.get(), nand.get()) << when;
        ComPtr<ISch_BasicContainer> container;
        SCH_OK(placed->GetState_Container(*container.put()));
        EXPECT_FALSE(container) << when << ": a loaded component is free";
        WideString source;
        SCH_OK(placed->GetState_SourceLibraryName(source));
        EXPECT_EQ(source, u"cache.SchLib") << when;
        ComPtr<ISch_Iterator> it;
        SCH_OK(placed->SchIterator_Create(*it.put()));
        SCH_OK(it->AddObjectKindFilter(MkSet({eSchPin})));
        ComPtr<ISch_BasicContainer> p;
        SCH_OK(it->FirstSchObject(*p.put()));
        ASSERT_TRUE(p) << when;
        WideString name;
        SCH_OK(p.as<ISch_Pin>()->GetState_Name(name));
        EXPECT_EQ(name, u"A") << when;
    };
    check("open");
    // From the file once the library is closed.
    IServerDocument* raw = nullptr;
    SCH_OK(Client()->GetDocumentByPath(Utf8ToWide(path), raw));
    // The temporary ComPtr lives until the end of the statement, so the document stays referenced
    // while CloseDocument works on it.
    SCH_OK(Client()->CloseDocument(ComPtr<IServerDocument>::attach(raw).get()));
    EXPECT_FALSE(SchDocumentOf(path));
    check("from the file");

    ComPtr<ISch_Component> none;
    SCH_OK(Server()->LoadComponentFromLibrary(Utf8ToWide(path), u"NOR2", *none.put()));
    EXPECT_FALSE(none);
    // A missing library is no failed call either: the result is null, but a message names the
    // file. The count taken beforehand tells this message from older ones.
    const size_t before = Host().Messages().size();
    SCH_OK(Server()->LoadComponentFromLibrary(Utf8ToWide(Path("missing.SchLib")), u"NAND2", *none.put()));
    EXPECT_FALSE(none);
    ASSERT_GT(Host().Messages().size(), before);
    EXPECT_NE(Host().Messages().back().find("missing.SchLib"), std::string::npos);
}

TEST_F(SchDocument, ComponentLoadsFromALibraryFileNeverOpened) {
    const std::string path = CopyFixture("two_part_component.SchLib");
    ComPtr<ISch_Component> nand;
    SCH_OK(Server()->LoadComponentFromLibrary(Utf8ToWide(path), u"NAND2", *nand.put()));
    ASSERT_TRUE(nand);
    EXPECT_FALSE(SchDocumentOf(path)) << "the file is read, not opened";
    int32_t parts = 0;
    SCH_OK(nand->GetState_PartCount(parts));
    EXPECT_EQ(parts, 2);
    // Part 2 shows its own pin and the one every part shares.
    ComPtr<ISch_Iterator> it;
    SCH_OK(nand->SchIterator_Create(*it.put()));
    SCH_OK(it->AddObjectKindFilter(MkSet({eSchPin})));
    // Both filters hold together: only pins, and of those only what part 2 shows. The designators
    // are compared in the order the walk gives them.
    SCH_OK(it->AddPartFilter(2, 0));
    std::vector<WideString> numbers;
    ComPtr<ISch_BasicContainer> o;
    SCH_OK(it->FirstSchObject(*o.put()));
    // The results of the calls are not looked at here; the null the iterator leaves in o is what
    // ends the walk.
    for (; o; it->NextSchObject(*o.put())) {
        WideString n;
        o.as<ISch_Pin>()->GetState_Designator(n);
        numbers.push_back(n);
    }
    EXPECT_EQ(numbers, (std::vector<WideString>{u"4", u"14"}));
    // The designator and comment a file leaves out are made.
    ComPtr<ISch_Designator> designator;
    SCH_OK(nand->GetState_SchDesignator(*designator.put()));
    EXPECT_TRUE(designator);
}

TEST_F(SchDocument, SheetListsWhereWiresMeet) {
    ComPtr<ISch_Document> doc = NewSheet(Path("nets.SchDoc"));
    ComPtr<ISch_Sheet> sheet = doc.as<ISch_Sheet>();
    ASSERT_TRUE(sheet);
    // The number of vertices is set first and the vertices are filled in afterwards, numbered from
    // 1.
    auto wire = [&](std::initializer_list<TLocation> points, int32_t kind = eSchWire) {
        ComPtr<ISch_Wire> w = Make<ISch_Wire>(kind);
        w->SetState_VerticesCount(static_cast<int32_t>(points.size()));
        int32_t i = 1;
        for (TLocation p : points) w->SetState_Vertex(i++, p);
        EXPECT_EQ(doc->AddSchObject(w.get()), S_OK);
    };
    // A T: one wire ends in the middle of another.
    wire({{0, 0}, {200 * kMil, 0}});
    wire({{100 * kMil, 0}, {100 * kMil, 100 * kMil}});
    // A corner of one wire, and a pin whose end meets a wire's end.
    wire({{0, 500 * kMil}, {50 * kMil, 500 * kMil}, {50 * kMil, 600 * kMil}});
    ComPtr<ISch_Pin> pin = Make<ISch_Pin>(eSchPin);
    // With its orientation left as made, the pin runs from -30 mil to 0, so its far end falls on
    // the first vertex of the wire at (0, 500 mil).
    pin->SetState_Location({-30 * kMil, 500 * kMil});
    pin->SetState_PinLength(30 * kMil);
    SCH_OK(doc->AddSchObject(pin.get()));
    // A bus does not count among the wires.
    wire({{100 * kMil, 100 * kMil}, {100 * kMil, 200 * kMil}}, eSchBus);

    SCH_OK(sheet->UpdateConnectivity());
    ComPtr<IConnectionsArray> wires, buses;
    SCH_OK(sheet->GetState_WireConnections(*wires.put()));
    SCH_OK(sheet->GetState_BusConnections(*buses.put()));
    // Keyed by point, so the checks need not know the order of the list. Reading a missing point
    // gives 0 and fails its check; the loose end is asked with count(), which adds no entry.
    std::map<std::pair<int32_t, int32_t>, int32_t> seen;
    int32_t count = 0;
    SCH_OK(wires->GetState_ConnectionsCount(count));
    for (int32_t i = 0; i < count; ++i) {
        TLocation at;
        int32_t objects = 0;
        SCH_OK(wires->GetState_Connection(i, at, objects));
        seen[{at.X, at.Y}] = objects;
    }
    // The wire passing through counts for both its sides and the wire ending there once: 2 + 1 =
    // 3.
    EXPECT_EQ(seen[std::make_pair(100 * kMil, 0)], 3) << "the T joins three";
    EXPECT_EQ(seen[std::make_pair(50 * kMil, 500 * kMil)], 2) << "a corner joins its two segments";
    EXPECT_EQ(seen[std::make_pair(0, 500 * kMil)], 2) << "the pin's end meets the wire";
    EXPECT_EQ(seen.count(std::make_pair(200 * kMil, 0)), 0u) << "a loose end is no connection";
    TLocation at;
    int32_t objects = 0;
    // Connections are numbered from 0, so count is the first index past the end.
    EXPECT_EQ(wires->GetState_Connection(count, at, objects), E_UNEXPECTED);
    TakeError();
    SCH_OK(buses->GetState_ConnectionsCount(count));
    // The bus starts at the very point where the upright wire of the T ends, yet the bus list
    // stays empty.
    EXPECT_EQ(count, 0) << "a single bus meets nothing";
}

// The counts of a crowded sheet against the plain reckoning: every end of a
// segment counts once, a segment passing through (ends excepted) twice and a
// pin end once, and only places where segments end or pass are listed, by X
// then Y. Slanted and zero-length segments, several-vertex wires, pins in
// the four orientations, overlapping wires and places shared by many.
TEST_F(SchDocument, ConnectionCountsOfACrowdedSheetAreThePlainReckoning) {
    ComPtr<ISch_Document> doc = NewSheet(Path("crowded.SchDoc"));
    ComPtr<ISch_Sheet> sheet = doc.as<ISch_Sheet>();
    ASSERT_TRUE(sheet);
    // The engine gives the same numbers for this seed everywhere, but how the distributions use
    // them is left to the standard library. The sheet may thus differ between platforms, which
    // does no harm: the expected counts are reckoned from the same segments and pins.
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> grid(0, 8), turn(0, 3), vertices(2, 4), slant(0, 4);
    std::vector<std::pair<TLocation, TLocation>> segments;
    std::vector<TLocation> pinEnds;
    for (int w = 0; w < 60; ++w) {
        // Starting points lie on a grid of 9 by 9 places, 10 mil apart, so that 60 wires and 80
        // pins share many of them.
        std::vector<TLocation> points{{grid(random) * 10 * kMil, grid(random) * 10 * kMil}};
        // Two to four vertices give one to three segments. A step lies between -40 and 40 mil and
        // can be zero, so the slanted cases also yield some segments without length.
        for (int v = vertices(random); v > 1; --v) {
            TLocation next = points.back();
            const int32_t step = (grid(random) - 4) * 10 * kMil;
            switch (slant(random)) {
                case 0: next.X += step; break;
                case 1: next.Y += step; break;
                case 2: next.X += step, next.Y += step; break;
                // Half a step can leave the 10 mil grid: a step of 30 mil moves Y by 15 mil, which
                // puts the following vertices between the grid's rows.
                case 3: next.X += step, next.Y -= step / 2; break;
                default: break;  // no length
            }
            points.push_back(next);
        }
        ComPtr<ISch_Wire> wire = Make<ISch_Wire>(eSchWire);
        wire->SetState_VerticesCount(static_cast<int32_t>(points.size()));
        for (size_t i = 0; i < points.size(); ++i) {
            wire->SetState_Vertex(static_cast<int32_t>(i + 1), points[i]);
            if (i) segments.push_back({points[i - 1], points[i]});
        }
        SCH_OK(doc->AddSchObject(wire.get()));
    }
    for (int p = 0; p < 80; ++p) {
        ComPtr<ISch_Pin> pin = Make<ISch_Pin>(eSchPin);
        const TLocation at{grid(random) * 10 * kMil, grid(random) * 10 * kMil};
        // Lengths alternate between 10 and 20 mil, which keeps every pin end on the 10 mil grid
        // where wires start.
        const int32_t orientation = turn(random), length = 10 * kMil * (1 + p % 2);
        pin->SetState_Location(at);
        pin->SetState_PinLength(length);
        pin->SetState_Orientation(orientation);
        SCH_OK(doc->AddSchObject(pin.get()));
        // Orientations 0 to 3 point along plus X, plus Y, minus X and minus Y. A 20 mil pin at
        // (30, 40) mil with orientation 1 ends at (30, 60) mil.
        const TLocation ends[] = {{at.X + length, at.Y}, {at.X, at.Y + length}, {at.X - length, at.Y}, {at.X, at.Y - length}};
        pinEnds.push_back(ends[orientation]);
    }

    // Whether p lies on the segment but at neither end. A zero cross product puts p on the line,
    // and the box test keeps it between the ends: for (0,0) to (20,20), the point (10,10) gives
    // 20*10 - 20*10 = 0 and is inside. The products need 64 bits, since coordinates here reach
    // hundreds of thousands of units. A segment without length has nothing inside.
    auto inside = [](const std::pair<TLocation, TLocation>& s, TLocation p) {
        if (p == s.first || p == s.second) return false;
        const int64_t cross = (int64_t{s.second.X} - s.first.X) * (int64_t{p.Y} - s.first.Y) -
                              (int64_t{s.second.Y} - s.first.Y) * (int64_t{p.X} - s.first.X);
        return cross == 0 && std::min(s.first.X, s.second.X) <= p.X && p.X <= std::max(s.first.X, s.second.X) &&
               std::min(s.first.Y, s.second.Y) <= p.Y && p.Y <= std::max(s.first.Y, s.second.Y);
    };
    std::map<std::pair<int32_t, int32_t>, int32_t> expected;  // by X then Y
    std::map<std::pair<int32_t, int32_t>, bool> listed;
    // A place is a candidate when a segment ends there or a pin end lies inside a segment. Pin
    // ends that only meet each other, and wires that merely cross, add no place.
    for (const auto& s : segments) listed[{s.first.X, s.first.Y}] = listed[{s.second.X, s.second.Y}] = true;
    for (TLocation p : pinEnds)
        for (const auto& s : segments)
            if (inside(s, p)) listed[{p.X, p.Y}] = true;
    for (const auto& [key, yes] : listed) {
        const TLocation p{key.first, key.second};
        int32_t count = 0;
        // A segment without length counts twice at its place, once for each end. A total below two
        // is a loose end and is not expected in the list.
        for (const auto& s : segments) count += (s.first == p) + (s.second == p) + 2 * inside(s, p);
        for (TLocation q : pinEnds) count += q == p;
        if (count >= 2) expected[key] = count;
    }
    // Guards the test itself: with few shared places the comparison below would prove little.
    ASSERT_GT(expected.size(), 20u) << "the sheet should be crowded";

    ComPtr<IConnectionsArray> wires;
    SCH_OK(sheet->GetState_WireConnections(*wires.put()));
    int32_t count = 0;
    SCH_OK(wires->GetState_ConnectionsCount(count));
    std::vector<std::pair<std::pair<int32_t, int32_t>, int32_t>> got;
    for (int32_t i = 0; i < count; ++i) {
        TLocation at;
        int32_t objects = 0;
        SCH_OK(wires->GetState_Connection(i, at, objects));
        got.push_back({{at.X, at.Y}, objects});
    }
    // Both sides are sequences, so a wrong order fails as surely as a wrong count or a missing
    // place.
    EXPECT_EQ(got, (std::vector<std::pair<std::pair<int32_t, int32_t>, int32_t>>(expected.begin(), expected.end())));
}

// Objects taken off a sheet in every order, with others put on between: the
// sheet keeps the rest in the order they came, and an object it does not
// hold is refused.
TEST_F(SchDocument, ObjectsRemovedInAnyOrderLeaveTheRestInTheirOrder) {
    ComPtr<ISch_Document> doc = NewSheet(Path("removals.SchDoc"));
    ASSERT_TRUE(doc);
    std::vector<ComPtr<ISch_BasicContainer>> held;  // what the sheet should hold, in order
    int32_t next = 0;
    // Each junction gets the next X, so its X tells when it was made. The sheet and held are
    // changed together and must stay in step.
    auto add = [&] {
        ComPtr<ISch_Junction> j = Make<ISch_Junction>(eSchJunction);
        j->SetState_Location({next * kMil, 0});
        ++next;
        ComPtr<ISch_BasicContainer> basic = j.as<ISch_BasicContainer>();
        SCH_OK(doc->AddSchObject(basic.get()));
        held.push_back(basic);
    };
    // held keeps the object alive during the call; erasing it afterwards moves all later indexes
    // down by one.
    auto remove = [&](size_t i) {
        SCH_OK(doc->RemoveSchObject(held[i].get()));
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
    };
    // A new iterator for each call, so the walk shows the sheet as it is now. Without an iterator
    // the list stays empty.
    auto onSheet = [&] {
        std::vector<int32_t> xs;
        ComPtr<ISch_Iterator> it;
        EXPECT_EQ(doc->SchIterator_Create(*it.put()), S_OK);
        if (!it) return xs;
        it->AddObjectKindFilter(MkSet({eSchJunction}));
        ComPtr<ISch_BasicContainer> o;
        for (it->FirstSchObject(*o.put()); o; it->NextSchObject(*o.put())) xs.push_back(LocationOf(o.get()).X);
        return xs;
    };
    auto expected = [&] {
        std::vector<int32_t> xs;
        for (const auto& o : held) xs.push_back(LocationOf(o.get()).X);
        return xs;
    };
    for (int i = 0; i < 120; ++i) add();
    // The indexes rise while the list shrinks, so this takes the junctions 0, 2, 4 and so on up to
    // 38. In all, 120 - 20 - 20 + 30 - 40 leaves 70 objects for the first comparison.
    for (size_t i = 0; i < 20; ++i) remove(i);             // forward, every other one
    for (int i = 0; i < 20; ++i) remove(held.size() - 1);  // from the end
    for (int i = 0; i < 30; ++i) add();
    std::mt19937 random(5);
    // The upper bound is inclusive and held shrinks with every removal, so the range is made anew
    // each time.
    for (int i = 0; i < 40; ++i) remove(std::uniform_int_distribution<size_t>(0, held.size() - 1)(random));
    EXPECT_EQ(onSheet(), expected());
    // Removed once, it is no longer held.
    ComPtr<ISch_BasicContainer> gone = held.front();
    // gone is a second reference, so the object outlives its place in held and can be offered for
    // removal once more.
    remove(0);
    EXPECT_EQ(doc->RemoveSchObject(gone.get()), E_UNEXPECTED);
    TakeError();
    EXPECT_EQ(onSheet(), expected());
}

}  // namespace

namespace {

// Removals leave nothing behind that a walk, a count, a save or a later
// change could meet: an object removed and added again comes last, one
// moved into a component is held there alone, and a library's current
// component moves on to the next one left.
TEST_F(SchDocument, WhatRemovalsLeaveIsNeverSeen) {
    const std::string path = Path("holes.SchDoc");
    ComPtr<ISch_Document> doc = NewSheet(path);
    ASSERT_TRUE(doc);
    std::vector<ComPtr<ISch_BasicContainer>> made;
    for (int i = 0; i < 10; ++i) {
        ComPtr<ISch_Junction> j = Make<ISch_Junction>(eSchJunction);
        j->SetState_Location({i * kMil, 0});
        made.push_back(j.as<ISch_BasicContainer>());
        SCH_OK(doc->AddSchObject(made.back().get()));
    }
    ComPtr<ISch_Component> part = Make<ISch_Component>(eSchComponent);
    SCH_OK(doc->AddSchObject(part.get()));
    // Two neighbours, one in the middle and one near the end. Of these, 2 and 5 are put elsewhere
    // below, while 1 and 8 stay off the sheet.
    for (int i : {1, 2, 5, 8}) SCH_OK(doc->RemoveSchObject(made[static_cast<size_t>(i)].get()));
    SCH_OK(doc->AddSchObject(made[2].get()));  // back again, before anything read the list
    SCH_OK(part->AddSchObject(made[5].get()));  // into the component
    // Gives the X of each junction in mil, which is also its index in made. The mode decides
    // whether junctions inside the component are met.
    auto xs = [&](ISch_BasicContainer* container, int32_t mode) {
        std::vector<int32_t> out;
        ComPtr<ISch_Iterator> it;
        EXPECT_EQ(container->SchIterator_Create(*it.put()), S_OK);
        it->AddObjectKindFilter(MkSet({eSchJunction}));
        it->SetIteratorMode(mode);
        ComPtr<ISch_BasicContainer> o;
        for (it->FirstSchObject(*o.put()); o; it->NextSchObject(*o.put())) out.push_back(LocationOf(o.get()).X / kMil);
        return out;
    };
    // Junction 2 now comes behind the component. The walk of all levels meets 5 at the component's
    // place, hence after 9 and before 2; the walk of the first level leaves it out.
    EXPECT_EQ(xs(doc.get(), eIterateFirstLevel), (std::vector<int32_t>{0, 3, 4, 6, 7, 9, 2}));
    EXPECT_EQ(xs(part.get(), eIterateFirstLevel), (std::vector<int32_t>{5}));
    EXPECT_EQ(xs(doc.get(), eIterateAllLevels), (std::vector<int32_t>{0, 3, 4, 6, 7, 9, 5, 2}));
    Save(path);
    // The new host has only the saved file to go by, so the count shows what the save wrote.
    Start();
    ASSERT_TRUE(OpenServerDocument(path));
    const std::string dump = Dump(path);
    EXPECT_NE(dump.find(", 11 objects"), std::string::npos) << "7 junctions, the part, its designator, comment "
                                                               "and junction\n"
                                                            << dump;

    ComPtr<ISch_Lib> lib = NewLibrary(Path("holes.SchLib"));
    ASSERT_TRUE(lib);
    std::vector<ComPtr<ISch_Component>> components;
    for (const char16_t* name : {u"A", u"B", u"C", u"D"}) {
        components.push_back(Make<ISch_Component>(eSchComponent));
        components.back()->SetState_LibReference(name);
        SCH_OK(lib->AddSchComponent(components.back().get()));
    }
    ComPtr<ISch_Component> first;  // the one a new library starts with
    SCH_OK(lib->GetState_Current_SchComponent(*first.put()));
    ASSERT_TRUE(first);
    // B goes first, though it is not current, and then the current starting component. A is the
    // first one left, and of five components three remain: A, C and D.
    SCH_OK(lib->RemoveSchComponent(components[1].get()));
    SCH_OK(lib->RemoveSchComponent(first.get()));
    ComPtr<ISch_Component> current;
    SCH_OK(lib->GetState_Current_SchComponent(*current.put()));
    WideString name;
    ASSERT_TRUE(current);
    SCH_OK(current->GetState_LibReference(name));
    EXPECT_EQ(name, u"A") << "the first component left";
    int32_t count = 0;
    SCH_OK(lib->GetState_ComponentCount(count));
    EXPECT_EQ(count, 3);
}

}  // namespace
