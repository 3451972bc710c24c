/*
 * Exercises the host through its client interface: document kinds, opening and finding documents,
 * showing and closing them, views, processes and navigation. Most tests start a host from the
 * fixture, register a text server or a plain HostServerModule, act through h.Client() and then
 * compare what the host, server or document recorded. A document reached through the client
 * belongs to a server module, so a server has to be registered, and for OpenDocument also tied to
 * a kind, before documents can be opened. One test works on a HostDocument alone, without a host.
 */
#include "HostClient.h"
#include "HostDocument.h"
#include "HostServerModule.h"
#include "HostTestHelper.h"

using namespace hosttest;
using host::HostDocument;
using host::HostServerModule;

namespace {

// A text server inside the host whose documents remember how they were made.
class TextServer : public HostServerModule {
public:
    TextServer() : HostServerModule(u"TextEdit") {}
    // Counts calls of LoadFromFile, failed ones included, because the count goes up before the
    // file is read. Tests use it to tell a real load from a document that was already open.
    int loads = 0;

protected:
    // Gives every new document one view at once. The tests of the current view and of GetView(0)
    // depend on that view and on its name and parameters.
    ComPtr<IServerDocument> NewDocument(const WideString& kind, const WideString& fileName) override {
        class Doc : public HostDocument {
        public:
            Doc(TextServer* s, const WideString& k, const WideString& f) : HostDocument(s, k, f), server_(s) {}
            // The file's content picks the outcome: exactly "unreadable" fails with E_UNEXPECTED,
            // and other content loads with S_OK. A test can thus cause a load failure by writing a
            // file.
            HRESULT LoadFromFile(const WideString& path) override {
                ++server_->loads;
                return ReadFile(WideToAnsiString(path)) == "unreadable" ? E_UNEXPECTED : S_OK;
            }

        private:
            // A plain pointer that holds no reference, so the server has to be alive whenever
            // LoadFromFile runs.
            TextServer* server_;
        };
        auto* d = new Doc(this, kind, fileName);
        ComPtr<IServerDocument> r(static_cast<IServerDocument*>(d));
        d->AddView(u"Text", u"Line=1");
        return r;
    }
};

// Turns a getter with an interface pointer as its output argument into one that returns a ComPtr.
// The call must give S_OK, and raw starts as null, so a getter that succeeds without a result
// yields an empty ComPtr. A test that expects nothing therefore also checks that the call did not
// fail. attach takes over the reference the getter handed out; adding another here would leak the
// object.
template <class T, class F>
ComPtr<T> Fetch(F&& call) {
    T* raw = nullptr;
    EXPECT_EQ(call(raw), S_OK);
    return ComPtr<T>::attach(raw);
}

// Adds a text server to the common host fixture. server_ is set by StartWithText alone, so a test
// that calls StartWith must not use it.
class HostClientTest : public HostTest {
protected:
    // The server is registered under the name TextEdit, and ServeKinds then ties the kind TEXT to
    // that same name. Without the second step OpenDocument would have no server to choose for a
    // text file.
    host::Host& StartWithText() {
        host::Host& h = StartWith();
        server_ = ComPtr<TextServer>(new TextServer);
        EXPECT_TRUE(h.RegisterServerModule(server_.get()));
        h.ServeKinds(u"TextEdit", {u"TEXT"});
        return h;
    }
    // Expects S_OK through Fetch, so a load that fails with an error code has to be tested by
    // calling OpenDocument directly.
    ComPtr<IServerDocument> Open(host::Host& h, const WideString& kind, const std::string& path) {
        return Fetch<IServerDocument>([&](IServerDocument*& d) { return h.Client()->OpenDocument(kind, AnsiToWide(path), d); });
    }
    // The fixture's reference to the server is dropped first, so the base class tears down while
    // the fixture no longer keeps the server alive.
    void TearDown() override {
        server_ = nullptr;
        HostTest::TearDown();
    }
    ComPtr<TextServer> server_;
};

TEST_F(HostClientTest, KindsAndDefaultExtensions) {
    host::Host& h = StartWith();
    const struct {
        const char16_t* kind;
        const char16_t* extension;
    } table[] = {
        {u"PCB", u"PcbDoc"},      {u"PCBLIB", u"PcbLib"},          {u"SCH", u"SchDoc"},
        {u"SCHLIB", u"SchLib"},   {u"PCBPROJECT", u"PrjPcb"},      {u"INTEGRATEDLIBRARY", u"LibPkg"},
        {u"DATABASELIB", u"DbLib"}, {u"OUTPUTJOB", u"OutJob"},     {u"ProjectGroup", u"PrjGrp"},
        {u"TEXT", u"txt"},
    };
    // Each row is tested in both directions. For PCB, the kind must give PcbDoc and
    // /w/design.PcbDoc must give PCB, and both must hold again with the extension and the kind
    // folded to one case. The answers keep the table's spelling whatever the case of the question.
    for (const auto& row : table) {
        WideString ext, kind;
        EXPECT_EQ(h.Client()->GetDefaultExtension(row.kind, ext), S_OK);
        EXPECT_EQ(ext, row.extension);
        EXPECT_EQ(h.Client()->GetDocumentKindOfFile(WideString(u"/w/design.") + row.extension, kind), S_OK);
        EXPECT_EQ(kind, row.kind);
        // Extensions and kinds compare without case.
        EXPECT_EQ(h.Client()->GetDocumentKindOfFile(u"/w/DESIGN." + host::Fold(WideString(row.extension)), kind), S_OK);
        EXPECT_EQ(kind, row.kind);
        h.Client()->GetDefaultExtension(host::Fold(WideString(row.kind)), ext);
        EXPECT_EQ(ext, row.extension);
    }
    // Both strings start as x, so an empty result shows that an unknown name clears the output
    // instead of leaving it untouched.
    WideString kind = u"x", ext = u"x";
    h.Client()->GetDocumentKindOfFile(u"/w/notes.unknown", kind);
    EXPECT_EQ(kind, u"");
    // The dot in the folder name w.d must not be taken for the start of an extension.
    h.Client()->GetDocumentKindOfFile(u"/w.d/noextension", kind);
    EXPECT_EQ(kind, u"");
    h.Client()->GetDefaultExtension(u"NOSUCHKIND", ext);
    EXPECT_EQ(ext, u"");
}

TEST_F(HostClientTest, StandInsExtendTheKindTable) {
    host::Host& h = StartWith();
    // The list in braces holds further extensions of the kind: table.TSV resolves to CSV through
    // tsv, again without regard to case.
    h.RegisterDocumentKind({u"CSV", u"csv", {u"tsv"}, u""});
    // TEXT is in the table from the start, so this registers a known kind again. Its new extension
    // log has to work, yet the kind may not be listed twice.
    h.RegisterDocumentKind({u"TEXT", u"txt", {u"log", u"rpt"}, u""});
    WideString kind;
    h.Client()->GetDocumentKindOfFile(u"/w/table.TSV", kind);
    EXPECT_EQ(kind, u"CSV");
    h.Client()->GetDocumentKindOfFile(u"/w/import.LOG", kind);
    EXPECT_EQ(kind, u"TEXT");
    size_t texts = 0;
    // Adds one for each kind whose name is TEXT in any case; a second entry from the repeated
    // registration would make the sum 2.
    for (const auto& k : h.DocumentKinds()) texts += host::SameNoCase(k.kind, WideString(u"TEXT"));
    EXPECT_EQ(texts, 1u);
}

TEST_F(HostClientTest, OpenDocumentGoesToTheServerOfTheKindAndIsFoundByPath) {
    host::Host& h = StartWithText();
    const std::string path = folder_.path() + "notes.txt";
    WriteFile(path, "hello");
    ComPtr<IServerDocument> doc = Open(h, u"TEXT", path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(server_->loads, 1);
    WideString name, kind;
    doc->GetFileName(name);
    doc->GetKind(kind);
    EXPECT_EQ(name, AnsiToWide(path));
    EXPECT_EQ(kind, u"TEXT");
    auto module = Fetch<IServerModule>([&](IServerModule*& m) { return doc->GetServerModule(m); });
    EXPECT_EQ(module.get(), static_cast<IServerModule*>(server_.get()));

    // Opening again, or with the kind left to the host, gives the same document.
    EXPECT_EQ(Open(h, u"TEXT", path).get(), doc.get());
    EXPECT_EQ(Open(h, u"", path).get(), doc.get());
    // Still one load: the second and third Open returned the open document and did not read the
    // file again.
    EXPECT_EQ(server_->loads, 1);
    auto found = Fetch<IServerDocument>([&](IServerDocument*& d) { return h.Client()->GetDocumentByPath(AnsiToWide(path), d); });
    EXPECT_EQ(found.get(), doc.get());
    std::string otherCase = path;
    // notes.txt has nine characters, so size - 9 is where the name starts and the five characters
    // replaced are "notes". The folder part keeps its case.
    otherCase.replace(otherCase.size() - 9, 5, "NOTES");
    found = Fetch<IServerDocument>([&](IServerDocument*& d) { return h.Client()->GetDocumentByPath(AnsiToWide(otherCase), d); });
    EXPECT_EQ(found.get(), doc.get());
    // A path that is not open is no error: Fetch still expects S_OK, and the pointer comes back
    // null.
    found = Fetch<IServerDocument>([&](IServerDocument*& d) { return h.Client()->GetDocumentByPath(u"/not/open.txt", d); });
    EXPECT_FALSE(found);
}

// Goes straight to the server's CreateDocument instead of through the client, so a test decides
// which server owns the document. The paths passed to it serve as names to search for.
ComPtr<IServerDocument> MakeDocument(HostServerModule* server, const char16_t* path) {
    return Fetch<IServerDocument>([&](IServerDocument*& d) { return server->CreateDocument(u"TEXT", path, d); });
}

// An open document is found by its path in every server: the exact name in
// any server before a name of another case in an earlier one, and each
// server's documents in the order they were made; renamed and closed
// documents are followed.
TEST_F(HostClientTest, DocumentsAreFoundByPathAcrossServersAsTheyAreRenamedAndClosed) {
    host::Host& h = StartWithText();
    ComPtr<HostServerModule> other(new HostServerModule(u"Other"));
    ASSERT_TRUE(h.RegisterServerModule(other.get()));
    // Three documents share one name in different case: Plan.txt in the first server, plan.txt and
    // PLAN.txt in the second. The spelling asked for and the order of servers and documents then
    // decide which one is found.
    ComPtr<IServerDocument> text = MakeDocument(server_.get(), u"/w/Plan.txt");
    ComPtr<IServerDocument> plan = MakeDocument(other.get(), u"/w/plan.txt");
    ComPtr<IServerDocument> old = MakeDocument(other.get(), u"/w/old.txt");
    ComPtr<IServerDocument> again = MakeDocument(other.get(), u"/w/PLAN.txt");
    ASSERT_TRUE(text && plan && old && again);
    auto find = [&](const char16_t* path) {
        return Fetch<IServerDocument>([&](IServerDocument*& d) { return h.Client()->GetDocumentByPath(path, d); }).get();
    };
    EXPECT_EQ(find(u"/w/plan.txt"), plan.get());  // exact, in the later server
    EXPECT_EQ(find(u"/w/PLAN.txt"), again.get());
    EXPECT_EQ(find(u"/w/plan.TXT"), text.get());  // else the first server's
    // The rename must take effect for the search at once: the old name finds nothing, and the new
    // one is found in another case too.
    EXPECT_EQ(old->SetFileName(u"/w/new.txt"), S_OK);
    EXPECT_FALSE(find(u"/w/old.txt"));
    EXPECT_EQ(find(u"/w/NEW.TXT"), old.get());
    // With Plan.txt closed, plan.TXT has no match in the first server and goes to the second,
    // where plan.txt was made before PLAN.txt. Once plan.txt is closed as well, its own exact name
    // falls through to PLAN.txt, and after the last close nothing matches.
    EXPECT_EQ(h.Client()->CloseDocument(text.get()), S_OK);
    EXPECT_EQ(find(u"/w/plan.TXT"), plan.get());
    EXPECT_EQ(h.Client()->CloseDocument(plan.get()), S_OK);
    EXPECT_EQ(find(u"/w/plan.txt"), again.get());
    EXPECT_EQ(h.Client()->CloseDocument(again.get()), S_OK);
    EXPECT_FALSE(find(u"/w/plan.txt"));
    EXPECT_FALSE(find(u""));
}

// The host lists each shown document once, in the order it was first shown.
TEST_F(HostClientTest, ShownDocumentsAreListedOnceInTheOrderFirstShown) {
    host::Host& h = StartWithText();
    // ShownDocuments belongs to the HostClient class and not to the interface that Client()
    // returns, hence the cast and the check that it worked.
    auto* client = dynamic_cast<host::HostClient*>(h.Client());
    ASSERT_TRUE(client);
    std::vector<ComPtr<IServerDocument>> d;
    for (const char16_t* path : {u"/w/a.txt", u"/w/b.txt", u"/w/c.txt"}) d.push_back(MakeDocument(server_.get(), path));
    // Takes a new snapshot at each call, as plain pointers that compare directly with an expected
    // list. The vector d keeps the documents alive meanwhile.
    auto shown = [&] {
        std::vector<IServerDocument*> list;
        for (const auto& s : client->ShownDocuments()) list.push_back(s.get());
        return list;
    };
    // Documents 1 and 0 are shown a second time. The calls succeed but neither add an entry nor
    // move one, so the order stays 0, 1, 2.
    for (int i : {0, 1, 2, 1, 0}) EXPECT_EQ(h.Client()->ShowDocument(d[i].get()), S_OK);
    EXPECT_EQ(shown(), (std::vector<IServerDocument*>{d[0].get(), d[1].get(), d[2].get()}));
    EXPECT_EQ(h.Client()->HideDocument(d[1].get()), S_OK);
    EXPECT_EQ(shown(), (std::vector<IServerDocument*>{d[0].get(), d[2].get()}));
    EXPECT_FALSE(h.IsDocumentShown(d[1].get()));
    EXPECT_TRUE(h.IsDocumentShown(d[2].get()));
    // Hiding gave up document 1's place, so it now joins behind document 2. Closing document 0
    // takes it off the list without a separate hide, which leaves 2, 1; the null calls succeed and
    // change nothing.
    EXPECT_EQ(h.Client()->ShowDocument(d[1].get()), S_OK);
    EXPECT_EQ(h.Client()->CloseDocument(d[0].get()), S_OK);
    EXPECT_EQ(h.Client()->ShowDocument(nullptr), S_OK);
    EXPECT_EQ(h.Client()->HideDocument(nullptr), S_OK);
    EXPECT_EQ(shown(), (std::vector<IServerDocument*>{d[2].get(), d[1].get()}));
    EXPECT_FALSE(h.IsDocumentShown(d[0].get()));
}

TEST_F(HostClientTest, DocumentsThatCannotBeOpenedGiveNothing) {
    host::Host& h = StartWithText();
    // A missing file, a kind without a server and a name without a kind are all answered with S_OK
    // and no document, since Open expects S_OK. At least one of them must leave a message in the
    // host.
    EXPECT_FALSE(Open(h, u"TEXT", folder_.path() + "missing.txt"));
    WriteFile(folder_.path() + "board.PcbDoc", "{}");
    EXPECT_FALSE(Open(h, u"PCB", folder_.path() + "board.PcbDoc"));    // no PCB server here
    EXPECT_FALSE(Open(h, u"", folder_.path() + "board.unknown"));      // no kind for it
    EXPECT_FALSE(h.Messages().empty());

    WriteFile(folder_.path() + "bad.txt", "unreadable");
    // Starts at an address that is not null and is never followed, so the null check below proves
    // that a failed open clears the output. Unlike the cases above, a load that fails passes its
    // error code on.
    IServerDocument* raw = reinterpret_cast<IServerDocument*>(1);
    EXPECT_EQ(h.Client()->OpenDocument(u"TEXT", AnsiToWide(folder_.path() + "bad.txt"), raw), E_UNEXPECTED);
    EXPECT_EQ(raw, nullptr);
    // The document made for the failed load must not stay in the server's list, or a later search
    // by path could find it.
    EXPECT_TRUE(server_->Documents().empty());
}

TEST_F(HostClientTest, NewDocumentsShowCloseAndTheCurrentView) {
    host::Host& h = StartWithText();
    // Without a shown document there is no current view, which is reported as S_OK and null.
    EXPECT_FALSE(Fetch<IServerDocumentView>([&](IServerDocumentView*& v) { return h.Client()->GetCurrentView(v); }));

    auto doc = Fetch<IServerDocument>(
        [&](IServerDocument*& d) { return h.Client()->CreateNewDocument(u"TEXT", u"report.txt", u"report.txt", 0, d); });
    ASSERT_TRUE(doc);
    EXPECT_EQ(server_->loads, 0);  // a new document reads nothing
    doc->SetFileName(AnsiToWide(folder_.path() + "report.txt"));

    EXPECT_EQ(h.Client()->ShowDocument(doc.get()), S_OK);
    EXPECT_TRUE(h.IsDocumentShown(doc.get()));
    auto view = Fetch<IServerDocumentView>([&](IServerDocumentView*& v) { return h.Client()->GetCurrentView(v); });
    ASSERT_TRUE(view);
    WideString viewName, params;
    view->GetViewName(viewName);
    view->GetViewParameters(params);
    EXPECT_EQ(viewName, u"Text");
    EXPECT_EQ(params, u"Line=1");
    auto owner = Fetch<IServerDocument>([&](IServerDocument*& d) { return view->GetOwnerDocument(d); });
    EXPECT_EQ(owner.get(), doc.get());

    EXPECT_EQ(h.Client()->HideDocument(doc.get()), S_OK);
    EXPECT_FALSE(h.IsDocumentShown(doc.get()));
    // Hiding the one shown document also takes away the current view.
    EXPECT_FALSE(Fetch<IServerDocumentView>([&](IServerDocumentView*& v) { return h.Client()->GetCurrentView(v); }));

    // Focus alone is enough to bring back a current view after the hide; ShowDocument is not
    // called again.
    doc->Focus();
    EXPECT_TRUE(Fetch<IServerDocumentView>([&](IServerDocumentView*& v) { return h.Client()->GetCurrentView(v); }));
    EXPECT_EQ(h.Client()->CloseDocument(doc.get()), S_OK);
    EXPECT_TRUE(server_->Documents().empty());
    EXPECT_FALSE(Fetch<IServerDocumentView>([&](IServerDocumentView*& v) { return h.Client()->GetCurrentView(v); }));
    // doc still holds a reference, so the closed document can be inspected. Closing must have told
    // it once, and not twice, that its views are gone.
    auto* base = static_cast<HostDocument*>(doc.get());
    EXPECT_EQ(base->ViewsDestroyedCount(), 1);
    EXPECT_EQ(h.Client()->CloseDocument(nullptr), S_OK);
}

TEST_F(HostClientTest, InProcessServersAndTheirProcesses) {
    host::Host& h = StartWith();
    ComPtr<HostServerModule> pcb(new HostServerModule(u"PCB"));
    int runs = 0;
    pcb->AddProcess("TearDropSelectedPads", [&](IUnknown*, char* params, int32_t size) {
        ++runs;
        HostServerModule::ReturnText(params, size, "Done=True");
    });
    // The two names differ in the case of one letter. Had this entry replaced the first, runs
    // would be 100 after the call below instead of 1.
    pcb->AddProcess("tearDropSelectedPads", [&](IUnknown*, char*, int32_t) { runs += 100; });  // first one wins
    ASSERT_TRUE(h.RegisterServerModule(pcb.get()));
    // Server names compare without case, so pcb is refused while PCB is registered. The temporary
    // ComPtr owns the refused module until the statement ends.
    EXPECT_FALSE(h.RegisterServerModule(ComPtr<HostServerModule>(new HostServerModule(u"pcb")).get()));

    char params[16] = "";
    EXPECT_EQ(h.RunProcess("pcb:teardropselectedpads", params, sizeof params), S_OK);
    EXPECT_STREQ(params, "Done=True");
    EXPECT_EQ(runs, 1);
    // "Done=True" needs ten bytes with its terminator and does not fit in four, so the run has to
    // report an error and not a shortened answer.
    char small[4] = "";
    EXPECT_EQ(h.RunProcess("PCB:TearDropSelectedPads", small, sizeof small), E_UNEXPECTED);
    // params still holds the answer of the first run, which is why the log entry for this call
    // ends in Done=True.
    EXPECT_EQ(h.RunProcess("PCB:NoSuch", params, sizeof params), E_UNEXPECTED);
    // Every process asked for is logged with the text it was given, whether it ran or not.
    EXPECT_EQ(h.ProcessLog(), (std::vector<std::string>{"pcb:teardropselectedpads ",
                                                        "PCB:TearDropSelectedPads ", "PCB:NoSuch Done=True"}));

    bool started = false;
    h.Client()->StartServer(u"pcb", started);
    EXPECT_TRUE(started);
    // started is true from the call before, so a false here shows that the answer for an
    // unregistered server is really written.
    h.Client()->StartServer(u"SCH", started);
    EXPECT_FALSE(started);
    // Registering the module gave it the host's client; the test never sets one itself.
    auto client = Fetch<IClient>([&](IClient*& c) { return pcb->GetClient(c); });
    EXPECT_EQ(client.get(), h.Client());
}

TEST_F(HostClientTest, WindowsFormsHelpAndNavigation) {
    host::Host& h = StartWith();
    HWND app = nullptr, main = nullptr;
    h.Client()->GetApplicationHandle(app);
    h.Client()->GetMainWindowHandle(main);
    EXPECT_NE(app, nullptr);
    EXPECT_NE(main, nullptr);
    bool freeAtOnce = false;
    h.Client()->GetFreeFormsAtOnce(freeAtOnce);
    EXPECT_TRUE(freeAtOnce);
    // Set on the host and read through the client, which must give the current value and not one
    // kept from the first call.
    h.SetFreeFormsAtOnce(false);
    h.Client()->GetFreeFormsAtOnce(freeAtOnce);
    EXPECT_FALSE(freeAtOnce);
    WideString help = u"x";
    h.Client()->GetHelpFileFromKeyword(u"Import", help);
    EXPECT_EQ(help, u"");
    auto nav = Fetch<INavigationSystem>([&](INavigationSystem*& n) { return h.Client()->GetNavigationSystem(n); });
    ASSERT_TRUE(nav);
    // The host keeps the address in a list the test can read. Names ending in .invalid are
    // reserved and never resolve.
    nav->NavigateTo(u"http://example.invalid/help");
    ASSERT_EQ(h.NavigatedAddresses().size(), 1u);
    EXPECT_EQ(h.NavigatedAddresses()[0], u"http://example.invalid/help");
}

TEST(HostDocumentBase, FlagsCountersAndViews) {
    ComPtr<HostDocument> doc(new HostDocument(nullptr, u"PCB", u"/w/a.PcbDoc"));
    // The flag is an integer in which -1 means true and 0 means false.
    doc->SetModified(-1);
    EXPECT_TRUE(doc->Modified());
    doc->SetModified(0);
    EXPECT_FALSE(doc->Modified());
    doc->BeforeExternalSave();
    doc->AfterExternalSave();
    // Called twice after a single BeforeExternalSave, so the counts 1 and 2 show that the counters
    // are kept apart and calls need not pair up.
    doc->AfterExternalSave();
    EXPECT_EQ(doc->BeforeSaveCount(), 1);
    EXPECT_EQ(doc->AfterSaveCount(), 2);
    host::HostDocumentView* view = doc->AddView(u"PCB", u"Layer=Top");
    int32_t count = 0;
    doc->GetCount(count);
    EXPECT_EQ(count, 1);
    IServerDocumentView* raw = nullptr;
    // With one view the valid index is 0. An index equal to the count and a negative one are both
    // refused, and the output stays null.
    EXPECT_EQ(doc->GetView(1, raw), E_UNEXPECTED);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(doc->GetView(-1, raw), E_UNEXPECTED);
    view->UpdateView();
    EXPECT_EQ(view->RefreshCount(), 1);
    ComPtr<host::IHostDocumentFile> file = ComPtr<IServerDocument>(doc.get()).as<host::IHostDocumentFile>();
    EXPECT_TRUE(file);
    // Holds the view beyond NotifyViewsDestroyed, which empties the document's list; the plain
    // pointer view is no guarantee that the object still exists.
    ComPtr<host::HostDocumentView> keep(view);
    doc->NotifyViewsDestroyed();
    doc->GetCount(count);
    EXPECT_EQ(count, 0);
    IServerDocument* owner = reinterpret_cast<IServerDocument*>(1);
    EXPECT_EQ(keep->GetOwnerDocument(owner), S_OK);
    EXPECT_EQ(owner, nullptr);  // a view left behind no longer names its document
}

}  // namespace

namespace {

// The client answers the import bracket and records it; every process run
// through it is recorded with its parameters and the view's document.
TEST_F(HostClientTest, ImportBracketsAndProcessesAreRecorded) {
    host::Host& h = StartWithText();
    // The bracket is a separate interface asked for on the client object itself, so an importer
    // needs nothing beyond its client to reach it.
    ComPtr<IClientImportBracket> bracket = ComPtr<IClient>(h.Client()).as<IClientImportBracket>();
    ASSERT_TRUE(bracket);
    EXPECT_EQ(bracket->BeginImport(), S_OK);
    EXPECT_EQ(bracket->EndImport(0), S_OK);
    EXPECT_EQ(h.ImportBrackets(), (std::vector<std::string>{"BeginImport", "EndImport 0"}));

    const std::string path = folder_.path() + "notes.txt";
    WriteFile(path, "text");
    auto doc = Open(h, u"TEXT", path);
    ASSERT_TRUE(doc);
    auto view = Fetch<IServerDocumentView>([&](IServerDocumentView*& v) { return doc->GetView(0, v); });
    ASSERT_TRUE(view);
    // Forgets the processes recorded so far, so that entries 0 and 1 below are the two runs that
    // follow.
    h.ClearProcesses();
    char parameters[64] = "ZoomLevel=400000";
    h.RunProcess("Nobody:Zoom", parameters, sizeof parameters, view.get());  // fails: no such server
    // A null buffer of size 0 is allowed and recorded as empty text; without a view the document
    // name is empty too.
    h.RunProcess("Client:Nothing", nullptr, 0);
    ASSERT_EQ(h.Processes().size(), 2u);
    EXPECT_EQ(h.Processes()[0].process, "Nobody:Zoom");
    EXPECT_EQ(h.Processes()[0].parameters, "ZoomLevel=400000");
    EXPECT_EQ(h.Processes()[0].viewDocument, path);
    EXPECT_EQ(h.Processes()[1].parameters, "");
    EXPECT_EQ(h.Processes()[1].viewDocument, "");
}

}  // namespace
