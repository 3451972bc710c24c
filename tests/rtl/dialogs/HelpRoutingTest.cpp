// Who opens a help address: the browser, a PDF reader at a page, a view
// already open in the host, a document's task handler.
#include <string>
#include <vector>

#include "DialogsTest.h"
#include "Form_AcrobatReaderWarning.h"
#include "HelpHost.h"
#include "RT_ClientAPI.h"
#include "RT_Runtime.h"
#include "RT_HelpRouting.h"
#include "SysUtils.h"
#include "TestDriver.h"
#include "WinRegistry.h"
#include "WinShell.h"

namespace {

// Sends help addresses through the routing functions and checks what reached the shell, the DDE
// server and the host. Set-up registers a fresh fake client and a DDE recorder; a test then adds
// the reader, files, documents or aliases it needs, opens an address and reads the recorded
// requests. The registry and the registered client outlast a single test, so tear-down undoes
// both.
class HelpRouting : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        client = ComPtr<helphost::Client>(new helphost::Client);
        SetClient(client.get());
        // Execs and ShellRequests are compared by count, so requests left by an earlier test would
        // spoil the result.
        ClearShellRequests();
        // The lambda captures the fixture, so tear-down must unregister it before the fixture is
        // destroyed.
        DdeSetServer("acroview", "control", [this](const TDdeExecute& t) { dde.push_back(t); });
    }
    void TearDown() override {
        DdeSetServer("acroview", "control", nullptr);
        // Deepest key first, because RegDeleteKey does not remove a key that still has subkeys.
        // Keys that the test did not create fail to delete, and that result is ignored.
        for (const char* key : {"acrobat\\Shell\\Open\\Command", "acrobat\\Shell\\Open", "acrobat\\Shell", "acrobat",
                                "AcroPDF.PDF.1", "PDF.PdfCtrl.5"})
            RegDeleteKey(HKEY_CLASSES_ROOT, key);
        HKEY forms = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, GetVantorConsoleRegistryKey() + "\\Forms", 0, KEY_ALL_ACCESS, forms) == 0) {
            // Ticking the box in the version warning switches it off for good; left behind, this
            // value would keep the warning from later tests.
            RegDeleteValue(forms, "EnableAcrobatVersionPopup");
            RegCloseKey(forms);
        }
        // Done while the client member still holds its reference, so the registered pointer does
        // not outlive the object.
        SetClient(nullptr);
        DialogsTest::TearDown();
    }
    // A reader that starts (a program that exists) of the given version.
    void InstallReader(const char* versionKey) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, "acrobat\\Shell\\Open\\Command", KEY_ALL_ACCESS, key), 0);
        // The program in the first quotes is what the tests later find as the first argument,
        // "/bin/true".
        RegSetStringValue(key, "", "\"/bin/true\" \"%1\"");
        RegCloseKey(key);
        // The presence of this key alone stands for the version; no value is written. The tests
        // use AcroPDF.PDF.1 for a newer reader and PDF.PdfCtrl.5 for an older one.
        ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, versionKey, KEY_ALL_ACCESS, key), 0);
        RegCloseKey(key);
    }
    // Leaves out requests with other verbs, such as the "open" of a web address, so the count
    // means programs started.
    std::vector<TShellRequest> Execs() {
        std::vector<TShellRequest> execs;
        for (const TShellRequest& r : ShellRequests())
            if (r.Verb == "exec") execs.push_back(r);
        return execs;
    }
    ComPtr<helphost::Client> client;
    std::vector<TDdeExecute> dde;
};

TEST_F(HelpRouting, PdfPageAddressesAreRecognisedAndLocated) {
    struct Case {
        const char* address;
        bool accepted;
        std::string file;  // relative to the help folder unless it has one
        int page;
    } cases[] = {
        {"manual.pdf#page=12", true, "manual.pdf", 12},
        {"manual.pdf#PAGE=x", true, "manual.pdf", -1},
        {"Manual.PDF#Page=2", true, "Manual.PDF", 2},
        {"/docs/guide.pdf#page=3", true, "/docs/guide.pdf", 3},
        {"notes.txt#PAGE=3", false, "", 0},
        {"manual.pdf", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        AnsiString address = c.address;
        int32_t page = 0;
        ASSERT_EQ(ParsePdfPageAddress(address, page), c.accepted);
        if (!c.accepted) {
            // A refused address must come back unchanged, since the same variable carries the
            // input and the resulting file.
            EXPECT_EQ(address, c.address);
            continue;
        }
        // A relative name gets the help folder in front and a rooted one is kept.
        // "manual.pdf#page=12" becomes the help folder plus "manual.pdf" with page 12, while a
        // page that is no number gives -1.
        EXPECT_EQ(address, c.file[0] == '/' ? c.file : HelpFolder() + c.file);
        EXPECT_EQ(page, c.page);
    }
}

TEST_F(HelpRouting, APdfPageThatCannotBeOpenedIsNotReportedAsShown) {
    // With a reader installed, the missing file is the only reason left for nothing to start.
    InstallReader("AcroPDF.PDF.1");
    EXPECT_FALSE(OpenHelpAddress(u"missing.pdf#page=4"));
    EXPECT_TRUE(Execs().empty());
    EXPECT_TRUE(dde.empty());
}

TEST_F(HelpRouting, ANewerReaderOpensTheFileAtThePageAndIsToldToGoThere) {
    WriteFile(HelpFolder() + "manual.pdf", "%PDF-1.4\n");
    InstallReader("AcroPDF.PDF.1");
    EXPECT_TRUE(OpenHelpAddress(u"manual.pdf#page=12"));
    std::vector<TShellRequest> execs = Execs();
    ASSERT_EQ(execs.size(), 1u);
    // The command line counts pages from one and the DDE command below from zero, so page 12
    // appears as 12 here and as 11 there.
    EXPECT_EQ(execs[0].Arguments,
              (std::vector<std::string>{"/bin/true", "/a", "pagemode=bookmarks&page=12", HelpFolder() + "manual.pdf"}));
    EXPECT_TRUE(execs[0].Started);
    ASSERT_EQ(dde.size(), 1u);
    EXPECT_EQ(dde[0].Command, "[DocGoTo(NULL, 11)]");
    EXPECT_EQ(dde[0].CodePage, 1004);
    EXPECT_TRUE(dde[0].Asynchronous);
}

TEST_F(HelpRouting, WithoutAReaderNothingStarts) {
    // The file exists but no reader is registered, so the missing reader is what makes this fail.
    WriteFile(HelpFolder() + "manual.pdf", "%PDF-1.4\n");
    EXPECT_FALSE(OpenPdfAtPage(HelpFolder() + "manual.pdf", 3));
    EXPECT_TRUE(Execs().empty());
}

TEST_F(HelpRouting, AnOlderReaderWarnsForAPageOtherThanOneAndOpensWithoutIt) {
    WriteFile(HelpFolder() + "manual.pdf", "%PDF-1.4\n");
    InstallReader("PDF.PdfCtrl.5");
    TTestDriver driver;
    struct Case {
        int page;
        bool tick;      // "Don't show this again"
        // Runs add up over the cases: page 1 gives no warning, page 2 the first, page 2 again the
        // second, and the tick made there keeps page 3 silent at two.
        size_t warnings;  // modal runs of the warning so far
    } cases[] = {{1, false, 0}, {2, false, 1}, {2, true, 2}, {3, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page));
        bool tick = c.tick;
        // An answer is queued only when this case should bring a new warning; one left unused
        // would otherwise wait for a later case.
        if (c.warnings > driver.ModalRuns().size())
            driver.QueueModal("TAcrobatReaderWarning", [tick](TFormDriver& f) {
                if (tick) f.Click("CheckBox1");
                f.Click("ButtonOK");
            });
        ClearShellRequests();
        EXPECT_TRUE(OpenPdfAtPage(HelpFolder() + "manual.pdf", c.page));
        EXPECT_EQ(driver.ModalRuns().size(), c.warnings);
        ASSERT_EQ(Execs().size(), 1u);
        // The page is left out of the arguments, and no DDE command follows either.
        EXPECT_EQ(Execs()[0].Arguments, (std::vector<std::string>{"/bin/true", HelpFolder() + "manual.pdf"}));
    }
    EXPECT_FALSE(IsAcrobatPopupEnabled());
    EXPECT_TRUE(dde.empty());
    EXPECT_EQ(driver.ScriptErrors(), std::vector<AnsiString>{});
}

TEST_F(HelpRouting, WebAddressesOpenInTheBrowser) {
    EXPECT_TRUE(OpenHelpAddress(u"http://example.com/guide.htm"));
    std::vector<TShellRequest> requests = ShellRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Verb, "open");
    EXPECT_EQ(requests[0].Target, "http://example.com/guide.htm");
    // An alias resolves first.
    client->navigation->aliases[u"home"] = u"https://example.com/";
    EXPECT_TRUE(OpenHelpAddress(u"home"));
    // Requests pile up within a test, so the latest one is at the back.
    EXPECT_EQ(ShellRequests().back().Target, "https://example.com/");
}

TEST_F(HelpRouting, ViewAddressesNameTheFileTheViewAndItsParameters) {
    helphost::Module* module = client->AddModule();
    helphost::Doc* two = module->AddDocument(u"/designs/board.PcbDoc");
    helphost::View* first = two->AddView(u"Board", u"Layer=Top|Zoom=2");
    two->AddView(u"Rules");
    helphost::Doc* one = module->AddDocument(u"/designs/notes.txt");
    helphost::View* single = one->AddView(u"Text", u"A=1|B=2");
    helphost::Doc* owning = module->AddDocument(u"/designs/page.htm");
    owning->ownAddress = u"help:page";
    helphost::View* owned = owning->AddView(u"Page");
    // A document with several views needs ViewName to tell them apart, and one with a single view
    // goes without. The bars between parameters become semicolons, an address of the document's
    // own replaces all of this, and no view gives an empty address.
    struct Case {
        IServerDocumentView* view;
        WideString address;
    } cases[] = {
        {first, u"/designs/board.PcbDoc?ViewName=Board;Layer=Top;Zoom=2"},
        {two->views[1].get(), u"/designs/board.PcbDoc?ViewName=Rules"},
        {single, u"/designs/notes.txt?A=1;B=2"},
        {owned, u"help:page"},
        {nullptr, u""},
    };
    for (const Case& c : cases) EXPECT_EQ(GetViewAddress(c.view), c.address) << WideToUtf8(c.address);
    // File and parameters match without regard to case.
    EXPECT_TRUE(ViewMatchesAddress(single, u"/DESIGNS/NOTES.TXT?a=1;b=2"));
    EXPECT_FALSE(ViewMatchesAddress(owned, u"help:other"));

    // A help link to an open view brings it forward; nothing more is shown.
    ComPtr<IServerDocumentView> found;
    FindViewForAddress(u"/designs/board.PcbDoc?ViewName=Rules", found);
    EXPECT_EQ(found.get(), two->views[1].get());
    // The result is false although the link was served; the effect shows in the document shown and
    // the view brought forward.
    EXPECT_FALSE(OpenHelpAddress(u"/designs/notes.txt?A=1;B=2"));
    ASSERT_EQ(client->shown.size(), 1u);
    EXPECT_EQ(client->shown[0], static_cast<IServerDocument*>(one));
    EXPECT_EQ(single->broughtForward, 1);
}

TEST_F(HelpRouting, TheFocusedDocumentsTaskHandlerAnswersTaskAddresses) {
    helphost::Module* module = client->AddModule();
    helphost::Doc* tasks = module->AddDocument(u"/tasks.htm");
    tasks->taskHandler = true;
    // The handler is found through the current view, whose owner is the task document.
    client->currentView = tasks->AddView(u"Tasks");
    struct Case {
        const char* what;
        WideString own;  // the document's own address ("" none)
        int32_t answer;
        bool result;
        // The count runs on over the cases. In the last one the document is already at the
        // address, so the handler is not asked and the count stays at 2, even though it would have
        // answered 1.
        size_t asked;
    } cases[] = {
        {"handled", u"", 1, true, 1},
        {"not handled", u"", 0, false, 2},
        {"already there", u"task:import", 1, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tasks->ownAddress = c.own;
        tasks->taskAnswer = c.answer;
        EXPECT_EQ(OpenHelpAddress(u"task:import"), c.result);
        EXPECT_EQ(tasks->tasks.size(), c.asked);
    }
}

TEST_F(HelpRouting, WithControlHeldALinkGoesOnlyToTheTaskPage) {
    WriteFile(HelpFolder() + "manual.pdf", "%PDF-1.4\n");
    InstallReader("AcroPDF.PDF.1");
    // No task page in this host: nothing handles it, and the reader is not started.
    EXPECT_FALSE(OpenHelpLink(u"manual.pdf#page=2", true));
    EXPECT_TRUE(Execs().empty());
    // The same link without Control starts the reader, which shows that Control was what held it
    // back above.
    EXPECT_TRUE(OpenHelpLink(u"manual.pdf#page=2", false));
    EXPECT_EQ(Execs().size(), 1u);
}

}  // namespace
