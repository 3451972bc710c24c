// The schematic objects that Logic decals and part-type definitions build,
// in a host with the schematic server: a library component read back from
// the host's document.
#include <filesystem>

#include "HostApi.h"
#include "HostDocument.h"
#include "PadsLibPartDef.h"
#include "PadsLogicGraphics.h"
#include "PadsTestHelper.h"
#include "SchInterfaces.h"

using namespace padstest;

namespace {

// Every test runs against its own host, started on a temporary install folder. SetUp leaves the
// schematic server in server_, the factory from which Make and the converters under test create
// their objects. NewLibrary opens the document such objects are added to, and Dump turns that
// document back into text for comparison, so NewLibrary has to run before Dump.
class PadsSchObjects : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string system = folder_.Path() + "install/System/";
        std::filesystem::create_directories(system);
        // The server library has to lie in the install folder's System directory before the host
        // starts, because the module is then asked for by name from that installation.
        std::filesystem::copy_file(PADS_TEST_SCH_LIBRARY, system + "Sch.dll");
        host::HostConfig config;
        config.installFolder = folder_.Path() + "install";
        config.settingsFolder = folder_.Path() + "home/";
        host::StartHost(config);
        IServerModule* raw = nullptr;
        ASSERT_EQ(Client()->GetServerModuleByName(u"SCH", raw), S_OK);
        // attach takes over the reference that the call handed back in raw, so it is released
        // once; as then asks the module for its schematic interface, and the assertion below stops
        // the test if it has none.
        server_ = ComPtr<IServerModule>::attach(raw).as<ISch_ServerInterface>();
        ASSERT_TRUE(server_);
    }
    void TearDown() override {
        // The fixture object outlives TearDown, so its interface pointers are let go here by hand;
        // otherwise their destructors would release objects after the host has stopped.
        server_ = nullptr;
        document_ = nullptr;
        host::StopHost();
    }
    IClient* Client() { return host::CurrentHost()->Client(); }

    // A new library document and its schematic library.
    ComPtr<ISch_Lib> NewLibrary() {
        // The path is both the name the document is created under and the key by which the
        // schematic server finds it again, so the two calls must use the same string.
        path_ = folder_.Path() + "converted.SchLib";
        IServerDocument* raw = nullptr;
        EXPECT_EQ(Client()->CreateNewDocument(u"SCHLIB", AnsiToWide(path_), u"", 0, raw), S_OK);
        document_ = ComPtr<IServerDocument>::attach(raw);
        ComPtr<ISch_Document> doc;
        EXPECT_EQ(server_->GetSchDocumentByPath(AnsiToWide(path_), *doc.put()), S_OK);
        return doc ? doc.as<ISch_Lib>() : nullptr;
    }
    // Without a document, or without the dump interface, this gives a readable marker instead of
    // failing, so a later search for an expected text reports what went wrong.
    std::string Dump() {
        ComPtr<host::IHostDocumentDump> dump;
        if (!document_ || FAILED(document_->QueryInterface(host::IHostDocumentDump::IID, dump.put_void())) || !dump)
            return "<no dump>";
        std::string text;
        dump->DumpToText(text);
        return text;
    }
    template <class T>
    ComPtr<T> Make(int32_t kind) {
        // The factory hands out every kind of object as the basic container; the kind passed in
        // and T must agree for the query in as to succeed.
        ComPtr<ISch_BasicContainer> o;
        EXPECT_EQ(server_->SchObjectFactory(kind, eCreate_Default, *o.put()), S_OK);
        return o.as<T>();
    }

    TempFolder folder_;
    std::string path_;
    ComPtr<ISch_ServerInterface> server_;
    ComPtr<IServerDocument> document_;
};

// The objects of a list, each released once read.
template <class T>
std::vector<ComPtr<T>> TakeAll(TList& list) {
    std::vector<ComPtr<T>> out;
    for (int i = 0; i < list.Count(); ++i) {
        // The list holds untyped pointers, so the cast has to name the interface they were stored
        // as; only then can Supports ask for T. An object that is not a T leaves a null entry,
        // which keeps each result at its index in the list.
        auto* object = static_cast<ISch_BasicContainer*>(list.Items(i));
        ComPtr<T> typed;
        Supports<T>(object, typed);
        out.push_back(typed);
    }
    // The typed pointers hold references of their own, so the objects in the result survive the
    // release of the list.
    ReleaseHostObjectList(list);
    return out;
}

// Callers hand the new corner to a piece through AddCorner and do not delete it themselves.
TPadsLogicCoord* Corner(int32_t x, int32_t y) {
    auto* c = new TPadsLogicCoord;
    c->Point = {x, y};
    return c;
}

// The class of the piece decides what its corners mean: an open piece gives a line per segment, a
// circle needs exactly two corners, and closed copper needs enough corners for an area. Refused
// pieces return false and leave the list empty.
TEST_F(PadsSchObjects, PiecesBecomeLinesArcsAndPolygons) {
    struct Case {
        const char* what;
        TPadsLogicPiece* piece;
        std::vector<TLocation> corners;
        bool result;
        int32_t made;
    };
    TPadsLogicPiece plain;
    plain.LineStyle = 0;  // dotted
    TPadsLogicCirclePiece circle, badCircle;
    TPadsLogicCopperClosedPiece copper, tooFew;
    const Case cases[] = {
        // A repeated point makes nothing; the others make one line each.
        {"open", &plain, {{0, 0}, {0, 0}, {100000, 0}, {100000, 50000}}, true, 2},
        {"circle", &circle, {{-500001, -500000}, {500000, 500000}}, true, 1},
        {"circle of three", &badCircle, {{0, 0}, {1, 1}, {2, 2}}, false, 0},
        {"copper", &copper, {{0, 0}, {100000, 0}, {100000, 100000}, {0, 0}}, true, 1},
        {"copper of two", &tooFew, {{0, 0}, {100000, 0}}, false, 0},
    };
    for (const Case& c : cases) {
        c.piece->Width = 200000;
        for (const TLocation& p : c.corners) c.piece->AddCorner(Corner(p.X, p.Y));
        TList list;
        EXPECT_EQ(c.piece->CreateHostPrimitives(list, server_.get()), c.result) << c.what;
        EXPECT_EQ(list.Count(), c.made) << c.what;
        // The cases share one loop, and the address of the piece tells which kind of object to
        // read back.
        if (c.piece == &plain) {
            auto lines = TakeAll<ISch_Line>(list);
            ASSERT_EQ(lines.size(), 2u);
            TLocation from, to;
            int32_t style = -1;
            // A line keeps its start in Corner and its end in Location. The zero-length segment at
            // (0,0) is left out, so the first line already runs to (100000,0).
            lines[0]->GetState_Corner(from);
            lines[0]->GetState_Location(to);
            lines[0]->GetState_LineStyle(style);
            EXPECT_EQ(from, (TLocation{0, 0}));
            EXPECT_EQ(to, (TLocation{100000, 0}));
            // Style 0 of the piece becomes style 2 of the host line; starting from -1 shows that
            // the getter really wrote a value.
            EXPECT_EQ(style, 2);
        } else if (c.piece == &circle) {
            auto arcs = TakeAll<ISch_Arc>(list);
            ASSERT_TRUE(arcs[0]);
            TLocation centre;
            int32_t radius = 0;
            arcs[0]->GetState_Location(centre);
            arcs[0]->GetState_Radius(radius);
            EXPECT_EQ(centre, (TLocation{0, 0}));  // (-1 / 2) truncates toward zero
            // Half the X span of 1000001 units with the fraction dropped. The corners are taken as
            // a box: half the distance between them would be about 707107.
            EXPECT_EQ(radius, 500000);
        } else if (c.piece == &copper) {
            auto polygons = TakeAll<ISch_Polygon>(list);
            ASSERT_TRUE(polygons[0]);
            int32_t n = 0;
            polygons[0]->GetState_VerticesCount(n);
            EXPECT_EQ(n, 3);  // the closing corner is not a vertex
        } else {
            ReleaseHostObjectList(list);
        }
    }
}

// A negative sweep is turned round, since the host arc has only a start and an end angle. From 10
// by -40 ends at -30, which becomes the start as 330, and the old start 10 becomes the end. The
// radius is half the box width, 50 / 2 = 25, and the centre is the middle of the box, (25,35).
TEST_F(PadsSchObjects, AnArcCornerGivesAnArcWithItsNormalisedAngles) {
    TPadsLogicPiece piece;
    auto* arc = Corner(0, 0);
    arc->IsStraight = false;
    arc->StartAngle = 10;
    arc->SweepAngle = -40;
    arc->BoxCorner1 = {0, 0};
    arc->BoxCorner2 = {50, 70};
    piece.AddCorner(arc);
    // Two corners make one segment, and the arc of the first takes the place of its line, so the
    // list holds a single object.
    piece.AddCorner(Corner(10, 10));
    TList list;
    ASSERT_TRUE(piece.CreateHostPrimitives(list, server_.get()));
    auto arcs = TakeAll<ISch_Arc>(list);
    ASSERT_EQ(arcs.size(), 1u);
    ASSERT_TRUE(arcs[0]);
    double start = 0, end = 0;
    int32_t radius = 0;
    TLocation centre;
    arcs[0]->GetState_StartAngle(start);
    arcs[0]->GetState_EndAngle(end);
    arcs[0]->GetState_Radius(radius);
    arcs[0]->GetState_Location(centre);
    EXPECT_EQ(start, 330);
    EXPECT_EQ(end, 10);
    EXPECT_EQ(radius, 25);
    EXPECT_EQ(centre, (TLocation{25, 35}));
}

TEST_F(PadsSchObjects, APartTypeBecomesALibraryComponent) {
    TPADSReader reader;
    auto* decals = new TPadsLogicDecalList;
    ASSERT_TRUE(reader.LoadSchDecalLibrary(Fixture("cae_decal_library_v4.c"), *decals));
    TPadsSchDecalLibrary library;
    library.AddLibrary(decals);
    TPadsLibPartDefList parts;
    ASSERT_TRUE(reader.LoadPartTypeLibrary(Fixture("part_type_library_on_cae_decals_v4.p"), parts));
    TPadsLibPartDef* inverter = parts.FindAs<TPadsLibPartDef>("INV1");
    ASSERT_NE(inverter, nullptr);
    // The part stores only the address of the library. The library is declared before the parts
    // and so is destroyed after them, which keeps the pointer valid for as long as the part
    // exists.
    inverter->DecalLibrary = &library;

    ComPtr<ISch_Lib> lib = NewLibrary();
    ASSERT_TRUE(lib);
    ComPtr<ISch_Component> component = Make<ISch_Component>(eSchComponent);
    ASSERT_TRUE(component);
    // The component is filled before it is added to the library, so the dump shows the finished
    // object as the document holds it.
    ASSERT_TRUE(inverter->ConvertToComponent(component.get(), server_.get()));
    ASSERT_EQ(lib->AddSchComponent(component.get()), S_OK);
    const std::string dump = Dump();
    // Each object line holding the first text holds the others too.
    const std::vector<std::vector<const char*>> expected = {
        {"Component Location", "LibReference=\"INV1\"", "ComponentDescription=\"Inverter\"", "PartCount=1",
         "DisplayModeCount=1"},
        // The designator takes the logic family's prefix and the REF-DES
        // label's place; the comment the part's name and PART-TYPE's place.
        {"Name=\"Designator\" Text=\"U?\"", "Location=(0mil,100mil)", "Justification=4"},
        {"Name=\"Comment\" Text=\"INV1\"", "Location=(0mil,-100mil)", "Justification=6"},
        // The decal's pieces in the gate's part.
        {"Line Location=(100mil,0mil) Corner=(-100mil,0mil)", "LineWidth=1", "LineStyle=0", "OwnerPartId=1"},
        {"Arc Location=(0mil,0mil) Radius=50mil", "OwnerPartId=1"},
        {"Polygon", "Vertices=[(0mil,0mil) (10mil,0mil) (10mil,10mil)]"},
        // The first pin is drawn by its pin decal: it starts at the far end
        // of the decal's pin line and is as long.
        {"Name=\"IN\" Designator=\"1\"", "Location=(-400mil,50mil)", "PinLength=200mil", "Electrical=4",
         "SwapId_Gate=\"3\"", "SwapId_Pin=\"5\"", "OwnerPartId=1"},
        {"Name=\"OUT\" Designator=\"2\"", "Location=(-200mil,-50mil)", "PinLength=0mil", "Electrical=1",
         "SwapId_Pin=\"6\""},
        {"Label Location=(0mil,0mil) Text=\"Label text\"", "Justification=4", "OwnerPartId=1"},
        // The signal pin: hidden, a power pin, in every part.
        {"Name=\"VCC\" Designator=\"14\"", "IsHidden=True", "Electrical=7", "OwnerPartId=0"},
        {"Name=\"Description\" Text=\"Inverter\"", "IsHidden=True"},
        // Footprint links in sorted order with the pin map.
        {"ModelName=\"R0805\" ModelType=\"PCBLIB\" MapAsString=\"(1:1),(2:2)\""},
        {"ModelName=\"SO8\" ModelType=\"PCBLIB\" MapAsString=\"(1:1),(2:2)\""},
    };
    for (const auto& texts : expected) {
        // The first text of a row picks the line by its first occurrence in the dump, so it has to
        // be specific enough not to match an earlier object.
        const size_t at = dump.find(texts[0]);
        ASSERT_NE(at, std::string::npos) << texts[0] << "\n" << dump;
        // On the first line rfind finds no line break and returns npos; adding 1 wraps to 0, the
        // start of the dump.
        const size_t begin = dump.rfind('\n', at) + 1;
        const std::string line = dump.substr(begin, dump.find('\n', at) - begin);
        for (const char* t : texts) EXPECT_NE(line.find(t), std::string::npos) << t << " in\n" << line;
    }
    // The rows above only prove that expected objects exist; the total also catches objects made
    // twice or in excess.
    EXPECT_NE(dump.find("16 objects in 2 components"), std::string::npos) << dump;
}

TEST_F(PadsSchObjects, AGateWhoseDecalIsMissingAddsNoPins) {
    TPADSReader reader;
    auto* decals = new TPadsLogicDecalList;
    ASSERT_TRUE(reader.LoadSchDecalLibrary(Fixture("cae_decal_library_v4.c"), *decals));
    TPadsSchDecalLibrary library;
    library.AddLibrary(decals);
    TPadsLibPartDefList parts;
    ASSERT_TRUE(reader.LoadPartTypeLibrary(Fixture("part_type_library_v4.p"), parts));
    TPadsLibPartDef* res = parts.FindAs<TPadsLibPartDef>("RES2");  // its gate's decal RESSYM is not there
    ASSERT_NE(res, nullptr);
    res->DecalLibrary = &library;
    ComPtr<ISch_Lib> lib = NewLibrary();
    ComPtr<ISch_Component> component = Make<ISch_Component>(eSchComponent);
    // A missing decal does not fail the conversion: the component is still made, only without the
    // pins its gate would have drawn.
    ASSERT_TRUE(res->ConvertToComponent(component.get(), server_.get()));
    ASSERT_EQ(lib->AddSchComponent(component.get()), S_OK);
    const std::string dump = Dump();
    EXPECT_EQ(dump.find("Pin "), std::string::npos) << dump;
    // The footprint link does not depend on the decal. It also shows that a real dump was read,
    // since the marker text for a failed dump would pass the pin check as well.
    EXPECT_NE(dump.find("ModelName=\"R0805\""), std::string::npos) << dump;
}

}  // namespace
