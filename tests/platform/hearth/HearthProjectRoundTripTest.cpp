// A project written the way an importer writes one, saved through the
// workspace, and read back by a fresh host.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "Classes.h"
#include "HearthTestHelper.h"
#include "HostDocument.h"
#include "HostTextDocument.h"
#include "RT_DocumentUtils.h"
#include "RT_FileOwnership.h"
#include "SysUtils.h"
#ifdef HEARTH_SCH_LIBRARY
#include "Rt_Schematic.h"
#endif


using namespace hearthtest;

namespace {

// Adds the optional schematic and PCB server libraries to the system folder before a test body
// runs, so they are in place when StartHearth is called. The helpers below work on the running
// host and need StartHearth first.
class HearthProjectRoundTrip : public HearthTest {
protected:
    void SetUp() override {
        HearthTest::SetUp();
#ifdef HEARTH_SCH_LIBRARY
        AddToSystem(HEARTH_SCH_LIBRARY, "Sch.dll");
#endif
#ifdef HEARTH_PCB_LIBRARY
        AddToSystem(HEARTH_PCB_LIBRARY, "QelPcb.dll");
#endif
    }
    // Kinds no server of this build makes are kept as text documents.
    void StandInForMissingServers() {
        // A kind counts as served only if the host lists it with a server name and that server
        // module is found; a listed name alone is not enough. The other kinds go to the text
        // editor, so the same test body runs with or without the libraries. The registration is
        // made on the running host, so it is repeated after each start.
        for (const WideString kind : {u"SCH", u"SCHLIB", u"PCB"}) {
            bool served = false;
            for (const auto& k : host_->DocumentKinds())
                if (k.kind == kind && !k.server.empty() && host_->FindServerModule(k.server)) served = true;
            if (!served) host_->ServeKinds(u"TextEdit", {kind});
        }
    }
    // The placeholder texts keep a document that is not open, or has no dump, apart from one whose
    // dump is empty, and they show up readably when a comparison fails.
    std::string Dump(const std::string& path) {
        auto d = Fetch<IServerDocument>([&](IServerDocument*& p) { return Client()->GetDocumentByPath(AnsiToWide(path), p); });
        if (!d) return "<not open>";
        auto dump = d.as<host::IHostDocumentDump>();
        if (!dump) return "<no dump>";
        std::string text;
        EXPECT_EQ(dump->DumpToText(text), S_OK);
        return text;
    }
    // A document that does not offer the text interface is left as it is.
    static void SetText(IServerDocument* d, const std::string& text) {
        if (auto t = ComPtr<IServerDocument>(d).as<host::IHostTextDocument>()) t->SetText(text);
    }
};

#ifdef HEARTH_SCH_LIBRARY
// Creates an object through the server's factory and asks it for interface T. The result is null
// if the factory gave nothing or the object has no such interface, so callers check it. EXPECT_EQ
// is used because gtest's ASSERT macros cannot stand in a function that returns a value.
template <class T>
ComPtr<T> Make(ISch_ServerInterface* server, int32_t kind) {
    ISch_BasicContainer* raw = nullptr;
    EXPECT_EQ(server->SchObjectFactory(kind, eCreate_Default, raw), S_OK);
    ComPtr<ISch_BasicContainer> object = ComPtr<ISch_BasicContainer>::attach(raw);
    return object ? object.as<T>() : nullptr;
}

// Pins differ in name, designator and y only; x is 0 for both pins of a resistor. A null result is
// passed on to the caller.
ComPtr<ISch_Pin> MakePin(ISch_ServerInterface* server, const char16_t* name, const char16_t* designator, int32_t y) {
    ComPtr<ISch_Pin> pin = Make<ISch_Pin>(server, eSchPin);
    if (!pin) return pin;
    pin->SetState_Name(name);
    pin->SetState_Designator(designator);
    pin->SetState_Location(TLocation{0, y});
    pin->SetState_PinLength(300000);
    pin->SetState_Orientation(2);
    return pin;
}

// A resistor: a component with two pins.
ComPtr<ISch_Component> MakeResistor(ISch_ServerInterface* server, const char16_t* libReference) {
    ComPtr<ISch_Component> component = Make<ISch_Component>(server, eSchComponent);
    if (!component) return component;
    component->SetState_LibReference(libReference);
    component->SetState_ComponentDescription(u"Resistor");
    component->AddSchObject(MakePin(server, u"A", u"1", 0).get());
    component->AddSchObject(MakePin(server, u"B", u"2", -1000000).get());
    // FillSheet relies on this position. Its wires start at x 1000000 and at y 2000000 plus a
    // pin's y: 2000000 + 0 for pin 1 and 2000000 - 1000000 = 1000000 for pin 2.
    component->SetState_Location(TLocation{1000000, 2000000});
    return component;
}

// Puts one resistor, two wires and a net label on the sheet; the end of the first test counts
// exactly these. A failing ASSERT here leaves only this function, and the calling test goes on.
void FillSheet(ISch_ServerInterface* server, ISch_Document* sheet) {
    ComPtr<ISch_Component> r1 = MakeResistor(server, u"RES");
    ASSERT_TRUE(r1);
    ASSERT_EQ(sheet->AddSchObject(r1.get()), S_OK);
    for (int32_t i = 0; i < 2; ++i) {
        ComPtr<ISch_Wire> wire = Make<ISch_Wire>(server, eSchWire);
        ASSERT_TRUE(wire);
        // The count is set before the vertices, which are numbered from 1.
        wire->SetState_VerticesCount(3);
        wire->SetState_Vertex(1, TLocation{1000000, 2000000 - i * 1000000});
        wire->SetState_Vertex(2, TLocation{500000, 2000000 - i * 1000000});
        // Wire 0 goes (1000000, 2000000), (500000, 2000000), (500000, 3000000) and wire 1 goes
        // (1000000, 1000000), (500000, 1000000), (500000, 0), so one bends up and the other down.
        wire->SetState_Vertex(3, TLocation{500000, 3000000 - i * 3000000});
        ASSERT_EQ(sheet->AddSchObject(wire.get()), S_OK);
    }
    ComPtr<ISch_NetLabel> label = Make<ISch_NetLabel>(server, eSchNetLabel);
    ASSERT_TRUE(label);
    label->SetState_Text(u"VCC|5V");  // a separator of the parameter texts, kept as text
    // The last vertex of wire 0, so the label sits on the end of that wire.
    label->SetState_Location(TLocation{500000, 3000000});
    ASSERT_EQ(sheet->AddSchObject(label.get()), S_OK);
}

void FillLibrary(ISch_ServerInterface* server, ISch_Lib* library) {
    ComPtr<ISch_Component> part = MakeResistor(server, u"RES");
    ASSERT_TRUE(part);
    ASSERT_EQ(library->AddSchComponent(part.get()), S_OK);
}
#endif

}  // namespace

// Runs in two halves around StopHearth. The first host makes, fills and saves the documents and
// the project, and their dumps are noted. The second host gets nothing but the files on disk, and
// must give the same paths, kinds, order and dumps.
TEST_F(HearthProjectRoundTrip, AFreshHostFindsEveryDocumentAndObject) {
    StartHearth();
    StandInForMissingServers();
    // The space in the folder name goes through every path of the test, including those written to
    // the project file.
    const std::string folder = work_ + "Imported Demo/";
    std::filesystem::create_directories(folder);
    const std::string projectPath = folder + "Demo.PrjPcb";
    const std::string sheetPath = folder + "Demo.SchDoc";
    const std::string libraryPath = folder + "Demo_Library.SchLib";
    const std::string boardPath = folder + "Demo.PcbDoc";
    const std::string logPath = folder + "Demo.LOG";

    ASSERT_TRUE(CreateEmptyFile(projectPath, true));
    ComPtr<IProject> project = OpenTargetProject(projectPath);
    ASSERT_TRUE(project);

    // The sheet, the library and the board, each made new and saved once.
    struct Made {
        std::string path;
        const char* kind;
        const char* format;
    };
    // The order matters: documents are added to the project in this order, and the fresh host's
    // document i is later compared with made[i]. The format names are the ones used for the second
    // save too.
    const Made made[] = {{sheetPath, "SCH", "BINARY"}, {libraryPath, "SCHLIB", "Binary"}, {boardPath, "PCB", "PCB Binary Files"}};
    for (const Made& m : made) {
        ComPtr<IServerDocument> d;
        OpenOrCreateDocument(m.path, m.kind, m.format, d, true);
        ASSERT_TRUE(d) << m.path;
        ASSERT_EQ(project->AddSourceDocument(AnsiToWide(m.path)), S_OK);
    }

#ifdef HEARTH_SCH_LIBRARY
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    ASSERT_TRUE(server);
    // Looked up by path, which works because the loop above has already opened the document.
    ComPtr<ISch_Document> sheet =
        Fetch<ISch_Document>([&](ISch_Document*& d) { return server->GetSchDocumentByPath(AnsiToWide(sheetPath), d); });
    ASSERT_TRUE(sheet);
    FillSheet(server.get(), sheet.get());
    ComPtr<ISch_Document> libraryDocument =
        Fetch<ISch_Document>([&](ISch_Document*& d) { return server->GetSchDocumentByPath(AnsiToWide(libraryPath), d); });
    ASSERT_TRUE(libraryDocument);
    ComPtr<ISch_Lib> library = libraryDocument.as<ISch_Lib>();
    ASSERT_TRUE(library);
    FillLibrary(server.get(), library.get());
#else
    // Without a schematic library these two are text documents. The path in the text makes their
    // contents differ, so mixing them up would show in the dumps.
    for (const std::string& path : {sheetPath, libraryPath}) {
        auto d = Fetch<IServerDocument>([&](IServerDocument*& p) { return Client()->GetDocumentByPath(AnsiToWide(path), p); });
        SetText(d.get(), "stand-in for " + path + "\n");
    }
#endif
#ifdef HEARTH_PCB_LIBRARY
    // Two tracks, listed as literals at the check with TracksOf below.
    ASSERT_TRUE(AddTracks(Client(), boardPath, 2));
#else
    {
        auto board =
            Fetch<IServerDocument>([&](IServerDocument*& p) { return Client()->GetDocumentByPath(AnsiToWide(boardPath), p); });
        SetText(board.get(), "board stand-in\n");
    }
#endif
    // The contents were added after the first save, so each document has to be written again, in
    // its own format, before the host stops.
    for (const Made& m : made) {
        auto d = Fetch<IServerDocument>([&](IServerDocument*& p) { return Client()->GetDocumentByPath(AnsiToWide(m.path), p); });
        SaveDocumentAs(d.get(), true, m.format);
    }

    // The log report beside them, a generated file of the project.
    TStringList log;
    log.Add("Importer Log Report");
    log.Add("Project : Demo.PrjPcb");
    ASSERT_TRUE(SaveStringsCheckingOwnership(log, logPath));
    // Generated documents have a list of their own, which is why the source count further down is
    // 3 and not 4.
    ASSERT_EQ(project->AddGeneratedDocument(AnsiToWide(logPath)), S_OK);
    ASSERT_EQ(project->PrepareForSave(), S_OK);
    // No context is passed, so it is the focused project that is saved. The blank after
    // FileFormat= stands for an empty format.
    ASSERT_EQ(Run("Hearth:SaveObject", "SaveMode=Standard|ObjectKind=Project|FileFormat= "), S_OK) << LastError();

    // Taken while the first host still has the documents open. The text under each path is what
    // the fresh host has to reproduce exactly.
    std::map<std::string, std::string> dumps;
    for (const Made& m : made) {
        dumps[m.path] = Dump(m.path);
        EXPECT_NE(dumps[m.path], "") << m.path;
    }
#ifdef HEARTH_SCH_LIBRARY
    EXPECT_NE(dumps[sheetPath].find("VCC|5V"), std::string::npos) << dumps[sheetPath];
    // All pointers into the first host are released before StopHearth: these four, then the
    // project and the target project. One kept longer would refer to an object of a host that has
    // been stopped.
    sheet = nullptr;
    libraryDocument = nullptr;
    library = nullptr;
    server = nullptr;
#endif
    project = nullptr;
    SetTargetProjectFromDocument(nullptr);
    StopHearth();
    // Nothing of the first host holds the files any more.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string().rfind("~$", 0), 0u) << entry.path();

    // A new host knows nothing of the text editor's extra kinds, so they are registered again
    // before the project and its documents are opened.
    StartHearth();
    StandInForMissingServers();
    ComPtr<IProject> again = OpenProject(projectPath);
    ASSERT_TRUE(again);
    int32_t count = 0;
    again->GetDocumentCount(count);
    // Stops the test on a wrong count, which also keeps made[i] within its three entries.
    ASSERT_EQ(count, 3);
    for (int32_t i = 0; i < count; ++i) {
        auto d = Fetch<IDocument>([&](IDocument*& p) { return again->GetDocument(i, p); });
        WideString path, kind;
        d->GetFullPath(path);
        d->GetDocumentKind(kind);
        EXPECT_EQ(WideToAnsiString(path), made[i].path);
        EXPECT_EQ(WideToAnsiString(kind), made[i].kind);
        // Opening the project only gives its list of documents. Each has to be opened itself, or
        // Dump would answer "<not open>".
        ASSERT_TRUE(OpenDocument(kind, WideToAnsiString(path))) << made[i].path;
        EXPECT_EQ(Dump(made[i].path), dumps[made[i].path]) << made[i].path;
    }
    again->GetGeneratedDocumentCount(count);
    ASSERT_EQ(count, 1);
    auto generated = Fetch<IDocument>([&](IDocument*& p) { return again->GetGeneratedDocument(0, p); });
    WideString logName;
    generated->GetFullPath(logName);
    EXPECT_EQ(WideToAnsiString(logName), logPath);
    // Both lines end in CR LF, the last one included.
    EXPECT_EQ(ReadFile(logPath), "Importer Log Report\r\nProject : Demo.PrjPcb\r\n");

#ifdef HEARTH_PCB_LIBRARY
    // The second track is the first moved by 100000 in x; y and the width stay the same.
    const std::vector<std::vector<int32_t>> tracks{{0, 200000, 500000, 700000, 10000},
                                                   {100000, 200000, 600000, 700000, 10000}};
    EXPECT_EQ(TracksOf(Client(), boardPath), tracks);
#endif
#ifdef HEARTH_SCH_LIBRARY
    // The objects themselves, looked at through the schematic server.
    ComPtr<ISch_ServerInterface> reopened = GetSchServer();
    ASSERT_TRUE(reopened);
    ComPtr<ISch_Document> sheetAgain =
        Fetch<ISch_Document>([&](ISch_Document*& d) { return reopened->GetSchDocumentByPath(AnsiToWide(sheetPath), d); });
    ASSERT_TRUE(sheetAgain);
    std::unique_ptr<TList> components = GetSchComponents(sheetAgain.get());
    // Asserted and not just expected, because Items(0) below needs an entry.
    ASSERT_EQ(components->Count(), 1);
    ComPtr<ISch_BasicContainer> component = SchObjectFromReference(components->Items(0));
    ASSERT_TRUE(component);
    // The pin was made as "A", so finding it by "a" shows that the search by name ignores case.
    EXPECT_TRUE(FindSchPinByName(component.get(), "a"));
    EXPECT_TRUE(FindSchPinByName(component.get(), "B"));
    std::unique_ptr<TList> wires = ListSchObjects(sheetAgain.get(), MkSet({eSchWire}));
    EXPECT_EQ(wires->Count(), 2);
    std::unique_ptr<TList> labels = ListSchObjects(sheetAgain.get(), MkSet({eSchNetLabel}));
    ASSERT_EQ(labels->Count(), 1);
    WideString text;
    // The list holds plain references, so the item is turned back into an object and asked for the
    // label interface before its text can be read.
    SchObjectFromReference(labels->Items(0)).as<ISch_NetLabel>()->GetState_Text(text);
    EXPECT_EQ(text, u"VCC|5V");
#endif
}

#ifdef HEARTH_SCH_LIBRARY
// Deletes a part whose name contains the characters that separate parameters, while a different
// library is the current one, and checks that exactly this part is gone.
TEST_F(HearthProjectRoundTrip, AComponentWithSeparatorsInItsNameIsDeletedFromItsLibrary) {
    StartHearth();
    const std::string path = work_ + "Parts.SchLib";
    ComPtr<IServerDocument> d;
    OpenOrCreateDocument(path, "SCHLIB", "Binary", d, true);
    ASSERT_TRUE(d);
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    ComPtr<ISch_Document> document =
        Fetch<ISch_Document>([&](ISch_Document*& x) { return server->GetSchDocumentByPath(AnsiToWide(path), x); });
    ComPtr<ISch_Lib> library = document ? document.as<ISch_Lib>() : nullptr;
    ASSERT_TRUE(library);
    // The second name is what remains of the first if it is cut at "|". Such a cut would delete
    // "R" instead and still lower the count by one, so both names are looked up afterwards.
    for (const char16_t* name : {u"R|1=x", u"R"}) {
        ComPtr<ISch_Component> part = MakeResistor(server.get(), name);
        ASSERT_EQ(library->AddSchComponent(part.get()), S_OK);
    }
    // Another library is current; the name's "|" and "=" must not end it.
    ComPtr<IServerDocument> other;
    OpenOrCreateDocument(work_ + "Other.SchLib", "SCHLIB", "Binary", other, true);
    int32_t before = 0, after = 0;
    library->GetState_ComponentCount(before);
    ASSERT_TRUE(DeleteComponentFromLibrary(library.get(), "R|1=x"));
    library->GetState_ComponentCount(after);
    // Compared with the count before the deletion and not with a fixed number, so it does not
    // matter what a new library holds at the start.
    EXPECT_EQ(after, before - 1);
    ISch_Component* raw = nullptr;
    library->GetState_SchComponentByLibRef(u"R|1=x", raw);
    // attach takes over the reference of a part that was found, which is then released at the end
    // of the statement.
    EXPECT_FALSE(ComPtr<ISch_Component>::attach(raw));
    // Cleared so that a lookup that writes nothing cannot pass off the old pointer as its result.
    raw = nullptr;
    library->GetState_SchComponentByLibRef(u"R", raw);
    EXPECT_TRUE(ComPtr<ISch_Component>::attach(raw));
    // This overload takes the library's path; a library that is not open gives false.
    EXPECT_FALSE(DeleteComponentFromLibrary(work_ + "NotOpen.SchLib", "R"));
}
#endif

TEST_F(HearthProjectRoundTrip, FileNamesForKindsFollowTheHostsTable) {
    StartHearth();
#ifdef HEARTH_SCH_LIBRARY
    // A file that already has the wanted kind keeps its name. For SCH another extension is folded
    // into the name, so top.dsn becomes top_dsn.SchDoc, while for PCB it is replaced, giving
    // top.PcbDoc. A name without an extension just gets one, and the name with ";" comes back
    // unchanged.
    const struct {
        const char* file;
        const char* kind;
        const char* made;
    } cases[] = {
        {"/w/top.dsn", "SCH", "/w/top_dsn.SchDoc"},
        {"/w/top.dsn", "PCB", "/w/top.PcbDoc"},
        {"/w/lib.SchLib", "SCH", "/w/lib_SchLib.SchDoc"},
        {"/w/sheet.SchDoc", "SCH", "/w/sheet.SchDoc"},
        {"/w/parts.SchLib", "SCHLIB", "/w/parts.SchLib"},
        {"/w/a;b.dsn", "SCH", "/w/a;b.dsn"},
        {"/w/noext", "SCH", "/w/noext.SchDoc"},
    };
    for (const auto& c : cases) EXPECT_EQ(MakeFileNameForKind(c.file, c.kind), c.made) << c.file << " " << c.kind;
#endif
    // What that rests on: the kind of a file and the default extension of a kind.
    const struct {
        const char16_t* file;
        const char16_t* kind;
    } kinds[] = {{u"/w/lib.SchLib", u"SCHLIB"}, {u"/w/top.dsn", u""}, {u"/w/x.LibPkg", u"INTEGRATEDLIBRARY"},
                 {u"/w/report.rpt", u"TEXT"}, {u"/w/job.OUTJOB", u"OUTPUTJOB"}};
    for (const auto& k : kinds) {
        // Starts as "?" so that the empty kind expected for top.dsn must have been written by the
        // call. The upper-case .OUTJOB shows that the case of an extension does not matter.
        WideString kind = u"?";
        Client()->GetDocumentKindOfFile(k.file, kind);
        EXPECT_EQ(kind, k.kind) << WideToUtf8(k.file);
    }
    WideString extension;
    Client()->GetDefaultExtension(u"SCH", extension);
    // The extension comes without its dot.
    EXPECT_EQ(extension, u"SchDoc");
}

namespace {

// The connectivity settings a schematic importer writes are kept in the
// saved project, read back by a fresh host and shown by the dump; a project
// that never had one writes none.
TEST_F(HearthProjectRoundTrip, ConnectivitySettingsSurviveTheSave) {
    StartHearth();
    const std::string path = work_ + "Conn.PrjPcb", plain = work_ + "Plain.PrjPcb";
    ASSERT_TRUE(CreateEmptyFile(path, true));
    ASSERT_TRUE(CreateEmptyFile(plain, true));
    ComPtr<IProject> project = OpenProject(path);
    ASSERT_TRUE(project);
    ComPtr<IProjectConnectivity> settings = project.as<IProjectConnectivity>();
    ASSERT_TRUE(settings);
    // Both switches are turned off, and the reading half starts its variables at true, so a getter
    // that writes nothing fails the test.
    EXPECT_EQ(settings->SetConnectivitySwitchA(false), S_OK);
    EXPECT_EQ(settings->SetConnectivitySwitchB(false), S_OK);
    EXPECT_EQ(settings->SetConnectivityLevel(2), S_OK);
    // Comes after the three values are set; the level read back is still 2, so applying 0, 0 must
    // not replace it.
    EXPECT_EQ(settings->ApplyConnectivity(0, 0), S_OK);
    EXPECT_EQ(settings->SetPortsAreLabels(true), S_OK);
    ASSERT_EQ(project->PrepareForSave(), S_OK);
    ASSERT_EQ(Run("Hearth:SaveObject", "SaveMode=Standard|ObjectKind=Project"), S_OK);
    // Opened only after the first project is saved. The save process is given no name and takes
    // the focused project, so opening both first would change which one is written.
    ComPtr<IProject> other = OpenProject(plain);
    ASSERT_TRUE(other);
    ASSERT_EQ(other->PrepareForSave(), S_OK);
    ASSERT_EQ(Run("Hearth:SaveObject", "SaveMode=Standard|ObjectKind=Project"), S_OK);
    // The pointers to both projects are given up before the host stops.
    project = nullptr;
    other = nullptr;
    StopHearth();

    StartHearth();
    ComPtr<IProject> again = OpenProject(path);
    ASSERT_TRUE(again);
    ComPtr<IProjectConnectivity> read = again.as<IProjectConnectivity>();
    ASSERT_TRUE(read);
    // Each variable starts at a value other than the expected one: true against false, false
    // against true, 0 against 2.
    bool a = true, b = true, labels = false;
    int32_t level = 0;
    read->GetConnectivitySwitchA(a);
    read->GetConnectivitySwitchB(b);
    read->GetConnectivityLevel(level);
    read->GetPortsAreLabels(labels);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(level, 2);
    EXPECT_TRUE(labels);
    EXPECT_NE(Dump(path).find("Connectivity A=False B=False C=2 PortsAreLabels=True\n"), std::string::npos)
        << Dump(path);
    // The returned project is not needed; opening it is enough for Dump to find the document by
    // its path.
    OpenProject(plain);
    EXPECT_EQ(Dump(plain).find("Connectivity"), std::string::npos) << Dump(plain);
    // The dump writes the word with a capital and the file's key is searched in lower case, hence
    // the two spellings.
    EXPECT_EQ(ReadFile(plain).find("connectivity"), std::string::npos);
}

}  // namespace
