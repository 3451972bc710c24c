/*
 * Tests the process launcher, the process depth counter and the helpers that hand a process or a
 * text file to the host, with fakes in the host's place. The Launcher fixture installs a fake
 * client through SetClient before a test and takes it away afterwards. A test registers routines
 * made by Recorder, launches them by name, and reads from runs what reached them. Outcomes show in
 * the returned HRESULT, in the COM error information, and in the traces that the fakes keep, such
 * as posted, opened, shown and the status pane calls.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ErrorInfo.h"
#include "FakeHost.h"
#include "RT_ClientAPI.h"
#include "RT_CommandLauncher.h"
#include "RT_Startup.h"
#include "SysUtils.h"

QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace {

WideString TakeErrorDescription() {
    IErrorInfo* raw = nullptr;
    if (GetErrorInfo(0, &raw) != S_OK) return u"<none>";
    ComPtr<IErrorInfo> info = ComPtr<IErrorInfo>::attach(raw);
    WideString description;
    info->GetDescription(description);
    return description;
}

// What one launched routine received. The text is copied, so it stays as it was at the call even
// if the buffer changes later; context is a bare pointer without a reference and serves for
// comparing addresses.
struct LaunchRecord {
    std::string name;
    std::string parameters;
    int32_t bufferSize;
    IUnknown* context;
};

class Launcher : public ::testing::Test {
protected:
    void SetUp() override {
        client = ComPtr<fake::Client>(new fake::Client);
        SetClient(client.get());
    }
    void TearDown() override { SetClient(nullptr); }

    // Builds a routine that notes its arguments under the name given here, which may differ from
    // the spelling used to launch it. It captures the fixture, so it must not run after the test
    // ends. The text goes into a std::string, so the routine relies on the launcher never passing
    // it a null pointer.
    TLaunchRoutine Recorder(const std::string& name) {
        return [this, name](IUnknown* context, char* parameters, int32_t size) {
            runs.push_back({name, parameters, size, context});
        };
    }

    ComPtr<fake::Client> client;
    std::vector<LaunchRecord> runs;
};

// A file that exists for the time of a test.
struct TempFile {
    TempFile() {
        // mkstemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/launcherXXXXXX";
        int fd = mkstemp(pattern);
        // The descriptor is closed at once because the tests need the file to exist, not to be
        // open.
        if (fd >= 0) close(fd);
        path = pattern;
    }
    ~TempFile() { std::remove(path.c_str()); }
    std::string path;
};

}  // namespace

TEST_F(Launcher, RunsAProcessByNameInAnyCase) {
    TCommandLauncher launcher("LoadYZANPCB");
    launcher.RegisterCommand("RunImporterDialog", Recorder("RunImporterDialog"));
    launcher.RegisterCommand("LoadYZANPCBLibrary", Recorder("LoadYZANPCBLibrary"));
    // The buffer is larger than its text, so the size seen by the routine can be told apart from
    // the text's length: 64 must arrive, not the number of characters.
    char parameters[64] = "FileName=/tmp/a.pcb|Mode=1";
    for (const char* name : {"runimporterdialog", "RUNIMPORTERDIALOG", "RunImporterDialog"})
        EXPECT_EQ(launcher.LaunchCommand(name, parameters, sizeof parameters, nullptr), S_OK) << name;
    ASSERT_EQ(runs.size(), 3u);
    // The recorded name comes from the registration, so three equal names prove that three
    // spellings reached the same routine and not the second one registered.
    for (const LaunchRecord& run : runs) {
        EXPECT_EQ(run.name, "RunImporterDialog");
        EXPECT_EQ(run.parameters, "FileName=/tmp/a.pcb|Mode=1");
        EXPECT_EQ(run.bufferSize, 64);
    }
    EXPECT_EQ(launcher.Count(), 2);
    EXPECT_EQ(launcher.Name(), "LoadYZANPCB");
}

TEST_F(Launcher, TheFirstRegistrationOfANameWins) {
    TCommandLauncher launcher("S");
    launcher.RegisterCommand("Import", Recorder("first"));
    // Names are compared without case here too, so this and the next registration are dropped
    // without an error: Count stays 1 and the launch reaches "first".
    launcher.RegisterCommand("IMPORT", Recorder("second"));
    launcher.RegisterCommand("Import", Recorder("third"));
    EXPECT_EQ(launcher.Count(), 1);
    char none[1] = {0};
    EXPECT_EQ(launcher.LaunchCommand("import", none, 1, nullptr), S_OK);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].name, "first");
}

TEST_F(Launcher, AnUnknownNameFailsAndTouchesNothing) {
    TCommandLauncher launcher("Atrium");
    launcher.RegisterCommand("RunAtriumDialog", Recorder("RunAtriumDialog"));
    // The current view is there to expose a refresh: if a failed launch still did the work that
    // follows a run, updates would rise above 0.
    ComPtr<fake::View> view(new fake::View);
    client->currentView = view.get();
    char parameters[8] = "";
    EXPECT_EQ(launcher.LaunchCommand("NoSuchProcess", parameters, sizeof parameters, nullptr), E_UNEXPECTED);
    // The message joins the launcher's own name and the name asked for with a colon, the form in
    // which a process is addressed through the host.
    EXPECT_EQ(TakeErrorDescription(), u"Process \"Atrium:NoSuchProcess\" is not registered");
    // A null name is answered like an unknown one and does not crash the lookup.
    EXPECT_EQ(launcher.LaunchCommand(nullptr, parameters, sizeof parameters, nullptr), E_UNEXPECTED);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(view->updates, 0);
    // Without a current view a finished run clears status panes instead. Taking the view away and
    // launching another unknown name shows that this path is skipped as well.
    client->currentView = nullptr;
    EXPECT_EQ(launcher.LaunchCommand("Other", parameters, sizeof parameters, nullptr), E_UNEXPECTED);
    EXPECT_TRUE(client->gui->calls.empty());
}

TEST_F(Launcher, AfterARunTheFocusedViewIsRefreshed) {
    TCommandLauncher launcher("S");
    launcher.RegisterCommand("P", Recorder("P"));
    ComPtr<fake::View> view(new fake::View);
    client->currentView = view.get();
    // The IUnknown pointer is taken by way of IServerDocumentView and kept in a variable, because
    // the check at the end compares addresses: the routine must get this very pointer.
    IUnknown* context = static_cast<IServerDocumentView*>(view.get());
    char parameters[4] = "";
    ASSERT_EQ(launcher.LaunchCommand("P", parameters, 4, context), S_OK);
    EXPECT_EQ(view->updates, 1);
    // With a view to refresh, the status panes are left alone; the two kinds of clean-up exclude
    // each other.
    EXPECT_TRUE(client->gui->calls.empty());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].context, context);
}

TEST_F(Launcher, WithNoDocumentOpenStatusPanesOneToThreeAreCleared) {
    TCommandLauncher launcher("S");
    launcher.RegisterCommand("P", Recorder("P"));
    // Pane 3 starts without text and is cleared all the same, while pane 4 lies just past the
    // range and must keep its text.
    client->gui->panes[1] = u"busy";
    client->gui->panes[2] = u"busy";
    client->gui->panes[4] = u"kept";
    char parameters[4] = "";
    ASSERT_EQ(launcher.LaunchCommand("P", parameters, 4, nullptr), S_OK);
    // Comparing the whole list fixes the order of the calls and also rules out a call for a pane
    // outside 1 to 3.
    EXPECT_EQ(client->gui->calls, (std::vector<fake::StatusCall>{{1, u""}, {2, u""}, {3, u""}}));
    EXPECT_EQ(client->gui->panes[4], u"kept");
}

TEST_F(Launcher, AProcessThatRaisesFailsWithItsMessageAsErrorInformation) {
    TCommandLauncher launcher("S");
    // One routine throws the library's own exception type and the other a standard one. The
    // launcher has to catch both, since its caller sees an HRESULT, and it passes the message on
    // as error information.
    launcher.RegisterCommand("Broken", [](IUnknown*, char*, int32_t) { throw EConvertError("'x' is not valid"); });
    launcher.RegisterCommand("BrokenStd", [](IUnknown*, char*, int32_t) { throw std::runtime_error("std"); });
    char parameters[4] = "";
    EXPECT_EQ(launcher.LaunchCommand("broken", parameters, 4, nullptr), E_UNEXPECTED);
    EXPECT_EQ(TakeErrorDescription(), u"'x' is not valid");
    EXPECT_EQ(launcher.LaunchCommand("BrokenStd", parameters, 4, nullptr), E_UNEXPECTED);
    EXPECT_EQ(TakeErrorDescription(), u"std");
}

TEST_F(Launcher, AProcessWithoutABufferGetsAnEmptyTextItMayNotWrite) {
    TCommandLauncher launcher("S");
    launcher.RegisterCommand("P", Recorder("P"));
    launcher.RegisterCommand("Writer", [](IUnknown*, char* p, int32_t size) { WriteProcessResult(p, size, "A=1"); });
    // The size of 100 describes a buffer that is not there. The launcher replaces the pair by an
    // empty text and size 0, so a routine may read its parameters without a null check.
    EXPECT_EQ(launcher.LaunchCommand("P", nullptr, 100, nullptr), S_OK);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].parameters, "");
    EXPECT_EQ(runs[0].bufferSize, 0);
    // With size 0 there is no room even for a terminator, so WriteProcessResult throws and the
    // launcher reports that as E_UNEXPECTED.
    EXPECT_EQ(launcher.LaunchCommand("Writer", nullptr, 100, nullptr), E_UNEXPECTED);
    char small[4] = "";
    // A negative size counts as no buffer even though the pointer is valid, so the array must come
    // back unchanged.
    EXPECT_EQ(launcher.LaunchCommand("Writer", small, -5, nullptr), E_UNEXPECTED);
    EXPECT_STREQ(small, "");
    // "A=1" takes three characters and a terminator, so a buffer of four is an exact fit.
    EXPECT_EQ(launcher.LaunchCommand("Writer", small, 4, nullptr), S_OK);
    EXPECT_STREQ(small, "A=1");
}

TEST_F(Launcher, CommandStateDefaultsWithoutAStateRoutine) {
    TCommandLauncher launcher("S");
    launcher.RegisterCommand("Plain", Recorder("Plain"));
    // The third argument is the optional state routine. It sets the three flags and the first text
    // but leaves the second text alone, so the launcher's own preparation of that text can be
    // seen.
    launcher.RegisterCommand("Stated", Recorder("Stated"),
                             [](IUnknown*, const char* parameters, int32_t& enabled, int32_t& checked, int32_t& visible,
                                char* first, char*) {
                                 enabled = 0;
                                 checked = std::strcmp(parameters, "On=True") == 0;
                                 visible = -1;
                                 // Seven characters and a terminator fill the caller's eight bytes
                                 // exactly; a longer caption would overrun the array.
                                 std::strcpy(first, "Caption");
                             });
    // A name that is not registered gets the same defaults and S_OK, whereas LaunchCommand fails
    // for it.
    for (const char* name : {"Plain", "Unknown"}) {
        // The sevens and the junk texts are values the call would not produce, so what is read
        // afterwards must have been written by it.
        int32_t enabled = 7, checked = 7, visible = 7;
        char first[8] = "junk", second[8] = "junk";
        EXPECT_EQ(launcher.GetCommandState(name, "", nullptr, enabled, checked, visible, first, second), S_OK);
        EXPECT_EQ(enabled, -1) << name;
        EXPECT_EQ(checked, 0) << name;
        EXPECT_EQ(visible, -1) << name;
        EXPECT_STREQ(first, "") << name;
        EXPECT_STREQ(second, "") << name;
    }
    int32_t enabled = 7, checked = 7, visible = 7;
    char first[8] = "", second[8] = "x";
    EXPECT_EQ(launcher.GetCommandState("stated", "On=True", nullptr, enabled, checked, visible, first, second), S_OK);
    EXPECT_EQ(enabled, 0);
    // The routine stored the result of a comparison, which is 1. The launcher hands it on as it is
    // and does not turn it into the -1 used by the defaults.
    EXPECT_EQ(checked, 1);
    EXPECT_STREQ(first, "Caption");
    // The state routine never touched this text, so the "x" was cleared by the launcher itself.
    EXPECT_STREQ(second, "");
    EXPECT_TRUE(runs.empty());
}

// AddRef and Release both return 0 and free nothing: with real counting, two releases after one
// AddRef could destroy the object and the next call would use freed memory. Its owner therefore
// has to delete it, and the pointer obtained from QueryInterface needs no release.
TEST(LauncherObjects, ReferenceCountingIsSwitchedOff) {
    auto* launcher = new TCommandLauncher("S");
    EXPECT_EQ(launcher->AddRef(), 0u);
    EXPECT_EQ(launcher->Release(), 0u);
    EXPECT_EQ(launcher->Release(), 0u);
    ICommandLauncher* asInterface = nullptr;
    EXPECT_EQ(launcher->QueryInterface(ICommandLauncher::IID, reinterpret_cast<void**>(&asInterface)), S_OK);
    EXPECT_EQ(asInterface, launcher);
    delete launcher;
}

TEST(ProcessControl, CountsProcessesInProgress) {
    TProcessControl control;
    // Starting from -1 shows that the 0 was written by the call.
    int32_t depth = -1;
    EXPECT_EQ(control.GetProcessDepth(depth), S_OK);
    EXPECT_EQ(depth, 0);
    // Two starts and one end leave a depth of 1. The end is given a null pointer as its first
    // argument, which it must accept.
    control.PreProcess("");
    control.PreProcess("");
    control.PostProcess(nullptr, "");
    control.GetProcessDepth(depth);
    EXPECT_EQ(depth, 1);
    // Sets the depth outright, whatever starts are still without their end; here it goes from 1 to
    // 0.
    EXPECT_EQ(control.SetProcessDepth(0), S_OK);
    control.GetProcessDepth(depth);
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(control.AddRef(), 0u);
}

TEST(ProcessResult, NeverWritesPastTheBuffer) {
    struct Case {
        int32_t size;
        const char* text;
        bool fits;
    };
    // The size includes the terminator: with 8 bytes, seven characters fit and eight do not. An
    // empty text needs one byte, so it fits size 1 and is refused at size 0.
    const Case cases[] = {{8, "1234567", true}, {8, "12345678", false}, {1, "", true},
                          {0, "", false},      {8, "", true},         {4, "far too long", false}};
    for (const Case& c : cases) {
        char buffer[16];
        // Filling with '#' makes a stray write visible, and the zero in the last byte lets the
        // buffer be read as a text of 15 characters. A refused text must leave all 15 in place, so
        // the size is checked before anything is copied.
        std::memset(buffer, '#', sizeof buffer);
        buffer[15] = 0;
        if (c.fits) {
            EXPECT_NO_THROW(WriteProcessResult(buffer, c.size, c.text)) << c.text;
            EXPECT_STREQ(buffer, c.text);
        } else {
            EXPECT_THROW(WriteProcessResult(buffer, c.size, c.text), Exception) << c.text;
            EXPECT_EQ(std::string(buffer), std::string(15, '#')) << c.text;
        }
    }
    EXPECT_THROW(WriteProcessResult(nullptr, 10, "a"), Exception);
}

TEST_F(Launcher, RunProcessHandsTheCallToTheHost) {
    char parameters[32] = "SaveMode=Standard";
    // The fake client puts this text into the caller's buffer during the call, the way a process
    // hands back its result. The text recorded in posted is still the one that was sent.
    client->rewrite = "Result=Saved";
    RunProcess("Hearth:SaveObject", parameters, sizeof parameters, nullptr);
    ASSERT_EQ(client->posted.size(), 1u);
    EXPECT_EQ(client->posted[0].name, "Hearth:SaveObject");
    EXPECT_EQ(client->posted[0].parameters, "SaveMode=Standard");
    EXPECT_EQ(client->posted[0].bufferSize, 32);
    EXPECT_STREQ(parameters, "Result=Saved");

    // A failing HRESULT from the host comes out of RunProcess as an exception, so callers have no
    // return value to check.
    client->postResult = E_UNEXPECTED;
    EXPECT_THROW(RunProcess("SCH:Nothing", parameters, sizeof parameters), EOleException);
}

TEST_F(Launcher, RunProcessWithBufferChecksTheParametersFit) {
    client->rewrite = "Answer=42";
    // The helper supplies the buffer itself: it copies the parameters in, lets the process rewrite
    // them and returns the text found afterwards.
    EXPECT_EQ(RunProcessWithBuffer("S:P", "Question=6x7", 1024), "Answer=42");
    EXPECT_EQ(client->posted.back().bufferSize, 1024);
    // "Question=6x7" has 12 characters and needs 13 bytes, so a buffer of 12 is one too small.
    EXPECT_THROW(RunProcessWithBuffer("S:P", "Question=6x7", 12), Exception);
    EXPECT_THROW(RunProcessWithBuffer("S:P", "", 0), Exception);
    // Both refusals happen before the host is called, so the first call is still the single one
    // posted.
    EXPECT_EQ(client->posted.size(), 1u);
}

// Two different outcomes: a client that lacks the interface for launching raises EIntfCastError,
// but with no client set the call does nothing and raises nothing.
TEST(RunProcessClients, AClientThatLaunchesNothingRaises) {
    ComPtr<fake::BareClient> bare(new fake::BareClient);
    SetClient(bare.get());
    char parameters[4] = "";
    EXPECT_THROW(RunProcess("A:B", parameters, 4), EIntfCastError);
    SetClient(nullptr);
    EXPECT_NO_THROW(RunProcess("A:B", parameters, 4));
}

TEST_F(Launcher, ShowTextFileOpensAFileThatIsNotOpen) {
    TempFile file;
    ShowTextFileInHost(file.path);
    ASSERT_EQ(client->opened.size(), 1u);
    EXPECT_EQ(client->opened[0].first, u"TEXT");
    EXPECT_EQ(client->opened[0].second, AnsiToWide(file.path));
    EXPECT_EQ(client->shown.size(), 1u);

    // A path with no file behind it is ignored, so the count of opened documents stays at 1.
    ShowTextFileInHost(file.path + ".missing");
    EXPECT_EQ(client->opened.size(), 1u);
}

TEST_F(Launcher, ShowTextFileMovesAnOpenTextDocumentToItsTop) {
    TempFile file;
    ComPtr<fake::HostServer> textEdit(new fake::HostServer(u"TextEdit"));
    ComPtr<fake::Document> document(new fake::Document);
    ComPtr<fake::View> view(new fake::View);
    // The server's name decides what happens to an open document: for "TextEdit" it is shown and
    // its cursor moved, without being opened again.
    document->server = textEdit.get();
    document->views.emplace_back(view.get());
    client->openDocuments[AnsiToWide(file.path)] = document.get();

    ShowTextFileInHost(file.path);
    EXPECT_TRUE(client->opened.empty());
    ASSERT_EQ(client->shown.size(), 1u);
    EXPECT_EQ(client->shown[0], static_cast<IServerDocument*>(document.get()));
    // The cursor process goes straight to the launcher of the document's server and not through
    // the client. It carries no buffer, hence the size 0, and the document's view is its context.
    ASSERT_EQ(textEdit->launcher->launched.size(), 1u);
    EXPECT_EQ(textEdit->launcher->launched[0], "MoveCursorToTopOfDocument");
    EXPECT_EQ(textEdit->launcher->sizes[0], 0);
    EXPECT_EQ(textEdit->launcher->contexts[0], static_cast<IServerDocumentView*>(view.get()));
}

TEST_F(Launcher, ShowTextFileReopensAFileOpenInAnotherServer) {
    TempFile file;
    ComPtr<fake::HostServer> pcb(new fake::HostServer(u"PCB"));
    ComPtr<fake::Document> document(new fake::Document);
    document->server = pcb.get();
    client->openDocuments[AnsiToWide(file.path)] = document.get();

    ShowTextFileInHost(file.path);
    // Another server's launcher must not be sent the text editor's cursor process.
    EXPECT_TRUE(pcb->launcher->launched.empty());
    EXPECT_EQ(client->opened.size(), 1u);
    // One more than for a file that was not open: the document is shown where it is open, and once
    // again after it is opened as text.
    EXPECT_EQ(client->shown.size(), 2u);
}
