// Sheets and libraries: their settings, components, the current document,
// components loaded from libraries and a sheet's connection lists.
#include <map>
#include <vector>

#include "SchTestHelper.h"

using namespace schtest;

namespace {

class SchDocument : public SchHostTest {};

constexpr int32_t kMil = 10000;

WideString LibRefOf(ISch_Component* c) {
    WideString r;
    EXPECT_EQ(c->GetState_LibReference(r), S_OK);
    return r;
}

TEST_F(SchDocument, SheetKnowsItsFileAndSize) {
    const std::string path = Path("top.SchDoc");
    ComPtr<ISch_Document> sheet = NewSheet(path);
    ASSERT_TRUE(sheet);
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
    int32_t styleWidth = 0, width = 0, height = 0;
    SCH_OK(sheet->SetState_SheetStyle(3));
    SCH_OK(prefs->GetState_SheetStyle_XSize(3, styleWidth));
    SCH_OK(sheet->GetState_SheetSizeX(width));
    EXPECT_EQ(width, styleWidth);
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
    SCH_OK(Client()->GetDocumentByPath(Utf8ToWide(path), raw));
    ComPtr<IServerDocument> server = ComPtr<IServerDocument>::attach(raw);
    SCH_OK(server->SetFileName(Utf8ToWide(Path("renamed.SchDoc"))));
    SCH_OK(sheet->GetState_DocumentName(name));
    EXPECT_EQ(name, Utf8ToWide(Path("renamed.SchDoc")));
    EXPECT_EQ(SchDocumentOf(Path("renamed.SchDoc")).get(), sheet.get());
    EXPECT_FALSE(SchDocumentOf(Path("top.SchDoc")));
}

TEST_F(SchDocument, DocumentsAreFoundByPathIgnoringCase) {
    ComPtr<ISch_Document> sheet = NewSheet(Path("Mixed.SchDoc"));
    EXPECT_EQ(SchDocumentOf(Path("mixed.schdoc")).get(), sheet.get());
    EXPECT_FALSE(SchDocumentOf(Path("other.SchDoc")));
}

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

TEST_F(SchDocument, LibraryComponentsAreFoundAddedAndRemoved) {
    ComPtr<ISch_Lib> lib = NewLibrary(Path("parts.SchLib"));
    ComPtr<ISch_Component> first;
    SCH_OK(lib->GetState_Current_SchComponent(*first.put()));
    ComPtr<ISch_Component> res = Make<ISch_Component>(eSchComponent);
    SCH_OK(res->SetState_LibReference(u"Resistor"));
    SCH_OK(lib->AddSchComponent(res.get()));
    ComPtr<ISch_Component> found;
    SCH_OK(lib->GetState_SchComponentByLibRef(u"RESISTOR", *found.put()));
    EXPECT_EQ(found.get(), res.get());
    SCH_OK(lib->GetState_SchComponentByLibRef(u"Capacitor", *found.put()));
    EXPECT_FALSE(found);

    ComPtr<ISch_Document> owner;
    SCH_OK(res->GetState_OwnerDocument(*owner.put()));
    EXPECT_EQ(owner.as<ISch_Lib>().get(), lib.get());
    // Removing the current component makes the first one left current.
    SCH_OK(lib->SetState_Current_SchComponent(res.get()));
    SCH_OK(lib->RemoveSchComponent(res.get()));
    ComPtr<ISch_Component> current;
    SCH_OK(lib->GetState_Current_SchComponent(*current.put()));
    EXPECT_EQ(current.get(), first.get());
    EXPECT_EQ(lib->SetState_Current_SchComponent(res.get()), E_UNEXPECTED) << "not in the library any more";
    TakeError();
    EXPECT_EQ(lib->AddSchComponent(Make<ISch_Component>(eSchPin).get()), E_UNEXPECTED);
    TakeError();
}

TEST_F(SchDocument, TransactionsNest) {
    ComPtr<ISch_Lib> lib = NewLibrary(Path("parts.SchLib"));
    SCH_OK(lib->TransactionBegin());
    SCH_OK(lib->TransactionBegin());
    SCH_OK(lib->TransactionEnd());
    SCH_OK(lib->TransactionEnd());
    EXPECT_EQ(lib->TransactionEnd(), E_UNEXPECTED);
    EXPECT_NE(TakeError().find("without a TransactionBegin"), std::string::npos);
}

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

TEST_F(SchDocument, ComponentsLoadFromAnOpenLibraryOrItsFile) {
    const std::string path = Path("cache.SchLib");
    ComPtr<ISch_Lib> lib = NewLibrary(path);
    ComPtr<ISch_Component> nand = Make<ISch_Component>(eSchComponent);
    SCH_OK(nand->SetState_LibReference(u"NAND2"));
    ComPtr<ISch_Pin> pin = Make<ISch_Pin>(eSchPin);
    SCH_OK(pin->SetState_Name(u"A"));
    SCH_OK(nand->AddSchObject(pin.get()));
    SCH_OK(lib->AddSchComponent(nand.get()));
    Save(path);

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
    SCH_OK(Client()->CloseDocument(ComPtr<IServerDocument>::attach(raw).get()));
    EXPECT_FALSE(SchDocumentOf(path));
    check("from the file");

    ComPtr<ISch_Component> none;
    SCH_OK(Server()->LoadComponentFromLibrary(Utf8ToWide(path), u"NOR2", *none.put()));
    EXPECT_FALSE(none);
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
    SCH_OK(it->AddPartFilter(2, 0));
    std::vector<WideString> numbers;
    ComPtr<ISch_BasicContainer> o;
    SCH_OK(it->FirstSchObject(*o.put()));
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
    pin->SetState_Location({-30 * kMil, 500 * kMil});
    pin->SetState_PinLength(30 * kMil);
    SCH_OK(doc->AddSchObject(pin.get()));
    // A bus does not count among the wires.
    wire({{100 * kMil, 100 * kMil}, {100 * kMil, 200 * kMil}}, eSchBus);

    SCH_OK(sheet->UpdateConnectivity());
    ComPtr<IConnectionsArray> wires, buses;
    SCH_OK(sheet->GetState_WireConnections(*wires.put()));
    SCH_OK(sheet->GetState_BusConnections(*buses.put()));
    std::map<std::pair<int32_t, int32_t>, int32_t> seen;
    int32_t count = 0;
    SCH_OK(wires->GetState_ConnectionsCount(count));
    for (int32_t i = 0; i < count; ++i) {
        TLocation at;
        int32_t objects = 0;
        SCH_OK(wires->GetState_Connection(i, at, objects));
        seen[{at.X, at.Y}] = objects;
    }
    EXPECT_EQ(seen[std::make_pair(100 * kMil, 0)], 3) << "the T joins three";
    EXPECT_EQ(seen[std::make_pair(50 * kMil, 500 * kMil)], 2) << "a corner joins its two segments";
    EXPECT_EQ(seen[std::make_pair(0, 500 * kMil)], 2) << "the pin's end meets the wire";
    EXPECT_EQ(seen.count(std::make_pair(200 * kMil, 0)), 0u) << "a loose end is no connection";
    TLocation at;
    int32_t objects = 0;
    EXPECT_EQ(wires->GetState_Connection(count, at, objects), E_UNEXPECTED);
    TakeError();
    SCH_OK(buses->GetState_ConnectionsCount(count));
    EXPECT_EQ(count, 0) << "a single bus meets nothing";
}

}  // namespace
