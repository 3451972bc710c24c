/*
 * Starts hosts with small plugin libraries in their system folder and checks what becomes of them.
 * Each library looked up has a record with an outcome and a note, and a working server is found by
 * name or index and runs processes called as server, colon, process. A process gets its parameters
 * in the caller's buffer and leaves its answer there; failures come back as a result code, with
 * the reason in the error information. The last tests stop a host and start another on the same
 * folders.
 */
#include <cstdlib>
#include <cstring>

#include "ErrorInfo.h"
#include "HostTestHelper.h"

using namespace hosttest;
using host::LibraryOutcome;

namespace {

// Compares the file name exactly, case included, and gives null when the host has no record of it.
const host::LibraryRecord* RecordOf(const host::Host& h, const std::string& file) {
    for (const auto& r : h.Libraries())
        if (r.fileName == file) return &r;
    return nullptr;
}

// GetErrorInfo hands over the pending error and clears it, so a second call without a new failure
// gives an empty text. Each failure is therefore read right after the call that caused it.
std::string TakeErrorDescription() {
    IErrorInfo* raw = nullptr;
    if (GetErrorInfo(0, &raw) != S_OK || !raw) return "";
    ComPtr<IErrorInfo> info = ComPtr<IErrorInfo>::attach(raw);
    WideString d;
    info->GetDescription(d);
    return WideToUtf8(d);
}

class HostPlugins : public HostTest {};

TEST_F(HostPlugins, ServerInSystemFolderIsRegisteredUnderItsModuleName) {
    host::Host& h = StartWith({"TestServer.dll"});
    const auto* r = RecordOf(h, "TestServer.dll");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->outcome, LibraryOutcome::Server);
    EXPECT_EQ(r->note, "TestServer");

    IServerModule* byName = nullptr;
    ASSERT_EQ(h.Client()->GetServerModuleByName(u"testSERVER", byName), S_OK);
    ComPtr<IServerModule> m = ComPtr<IServerModule>::attach(byName);
    ASSERT_TRUE(m);
    int32_t count = 0;
    h.Client()->GetCount(count);
    EXPECT_EQ(count, 1);
    IServerModule* byIndex = nullptr;
    ASSERT_EQ(h.Client()->GetServerModule(0, byIndex), S_OK);
    // Both ways lead to the same object. The temporary pointer takes over the second reference and
    // releases it at the end of the statement.
    EXPECT_EQ(ComPtr<IServerModule>::attach(byIndex).get(), m.get());
}

TEST_F(HostPlugins, ClientExistsWhileThePluginLoads) {
    host::Host& h = StartWith({"TestServer.dll"});
    char params[64] = "";
    ASSERT_EQ(h.RunProcess("TestServer:ClientAtLoad", params, sizeof params), S_OK);
    // The process answers later, but what it reports is whether the plugin could reach the client
    // while it was being loaded.
    EXPECT_STREQ(params, "ClientAtLoad=True");
}

TEST_F(HostPlugins, ProcessesRunByNameIgnoringCaseAndAnswerInTheBuffer) {
    host::Host& h = StartWith({"TestServer.dll"});
    struct Case {
        const char* process;
        const char* before;
        const char* after;
    } cases[] = {
        {"TestServer:Echo", "Name=World", "Seen=Name=World"},
        {"testserver:echo", "A=1|B=2", "Seen=A=1|B=2"},
        {"TESTSERVER:ECHO", "", "Seen="},
        {"TestServer:Context", "", "Context=False"},
    };
    for (const auto& c : cases) {
        char params[4096];
        std::strcpy(params, c.before);
        EXPECT_EQ(h.RunProcess(c.process, params, sizeof params), S_OK) << c.process;
        EXPECT_STREQ(params, c.after) << c.process;
    }
}

TEST_F(HostPlugins, ContextReachesTheProcess) {
    host::Host& h = StartWith({"TestServer.dll"});
    char params[64] = "";
    EXPECT_EQ(h.RunProcess("TestServer:Context", params, sizeof params, h.Client()), S_OK);
    EXPECT_STREQ(params, "Context=True");
}

TEST_F(HostPlugins, ProcessLauncherIsTheClientsInterface) {
    host::Host& h = StartWith({"TestServer.dll"});
    // The launcher is asked of the client object itself, so no separate object has to be found to
    // post a process.
    ComPtr<IProcessLauncher> launcher = ComPtr<IClient>(h.Client()).as<IProcessLauncher>();
    ASSERT_TRUE(launcher);
    char params[64] = "X=1";
    EXPECT_EQ(launcher->PostMessage("TestServer:Echo", params, sizeof params, nullptr), S_OK);
    EXPECT_STREQ(params, "Seen=X=1");
}

TEST_F(HostPlugins, UnknownServerOrBadNameFailsWithAReason) {
    host::Host& h = StartWith({"TestServer.dll"});
    struct Case {
        const char* process;
        const char* reason;
    } cases[] = {
        {"Nobody:Echo", "No server module named \"Nobody\""},
        {"TestServerEcho", "not a process name"},
        {":Echo", "not a process name"},
        {"TestServer:", "not a process name"},
        {"", "not a process name"},
    };
    for (const auto& c : cases) {
        // Filled again for each case, since a refused call must leave the caller's parameters as
        // they were.
        char params[64] = "Keep=1";
        EXPECT_EQ(h.RunProcess(c.process, params, sizeof params), E_UNEXPECTED) << c.process;
        EXPECT_NE(TakeErrorDescription().find(c.reason), std::string::npos) << c.process;
        EXPECT_STREQ(params, "Keep=1") << c.process;
    }
    char params[8] = "";
    EXPECT_EQ(h.RunProcess(nullptr, params, sizeof params), E_UNEXPECTED);
}

TEST_F(HostPlugins, FailingProcessKeepsThePluginsErrorInformation) {
    host::Host& h = StartWith({"TestServer.dll"});
    char params[64] = "";
    EXPECT_EQ(h.RunProcess("TestServer:Fail", params, sizeof params), E_UNEXPECTED);
    // The plugin's own description has to come through; a general message from the host in its
    // place would hide the cause.
    EXPECT_EQ(TakeErrorDescription(), "Echo refused");
    EXPECT_EQ(h.RunProcess("TestServer:NoSuchProcess", params, sizeof params), E_UNEXPECTED);
    EXPECT_EQ(TakeErrorDescription(), "no such process");
}

TEST_F(HostPlugins, AnswerThatDoesNotFitTheBufferFails) {
    host::Host& h = StartWith({"TestServer.dll"});
    char params[8] = "Name=W";  // "Seen=Name=W" needs 12 bytes
    EXPECT_EQ(h.RunProcess("TestServer:Echo", params, sizeof params), E_UNEXPECTED);
    // The answer is not cut to fit: the call fails and the buffer keeps its input.
    EXPECT_STREQ(params, "Name=W");
}

TEST_F(HostPlugins, ProcessThatLeavesNoEndInTheBufferFails) {
    host::Host& h = StartWith({"TestServer.dll"});
    // One byte more than the process is told about. The mark in the last byte shows whether
    // anything wrote past the given size.
    char params[17];
    params[16] = '!';  // beyond the size given to the process
    std::strcpy(params, "A=1");
    EXPECT_EQ(h.RunProcess("TestServer:Overrun", params, 16), E_UNEXPECTED);
    // The host ends the text in the last byte of the given size, 15 of 0 to 15, so the caller can
    // read the buffer as a string even after the failure.
    EXPECT_EQ(params[15], 0);
    EXPECT_EQ(params[16], '!');
    EXPECT_NE(TakeErrorDescription().find("without an end"), std::string::npos);
}

TEST_F(HostPlugins, FilesThatAreNoServersAreSkippedWithoutLoadingThem) {
    ::unsetenv("HOST_TEST_NOFACTORY_LOADED");
    // The folder is made and filled before the host starts, because the host looks through it at
    // that point.
    MakeFolder(SystemFolder());
    WriteFile(SystemFolder() + "Broken.dll", "this is not a library\n");
    WriteFile(SystemFolder() + "Empty.IWZ", "");
    // The first 200 bytes of a real library: it begins like one, but the rest is gone.
    const std::string whole = ReadFile(PluginPath("TestServer.dll"));
    WriteFile(SystemFolder() + "Truncated.dll", whole.substr(0, 200));
    host::Host& h = StartWith({"TestServer.dll", "NoFactory.dll"});

    for (const char* skipped : {"Broken.dll", "Empty.IWZ", "Truncated.dll", "NoFactory.dll"}) {
        const auto* r = RecordOf(h, skipped);
        ASSERT_NE(r, nullptr) << skipped;
        EXPECT_EQ(r->outcome, LibraryOutcome::Skipped) << skipped;
        // The note has to say something about why the file was passed over.
        EXPECT_FALSE(r->note.empty()) << skipped;
    }
    // The variable is set when NoFactory.dll is loaded, as the test of the platform libraries
    // shows. That it is unset proves the file was judged without running its code.
    EXPECT_EQ(std::getenv("HOST_TEST_NOFACTORY_LOADED"), nullptr);
    EXPECT_EQ(RecordOf(h, "TestServer.dll")->outcome, LibraryOutcome::Server);
    EXPECT_NE(h.FindServerModule(u"TestServer"), nullptr);
}

TEST_F(HostPlugins, FailingFactoryAndTakenNameAreReported) {
    // In an entry with an equals sign the left side is the file name in the folder and the right
    // side the library put there.
    host::Host& h = StartWith({"TestServer.dll", "FailingFactory.dll", "ZDuplicate.dll=DuplicateServer.dll"});
    const auto* failing = RecordOf(h, "FailingFactory.dll");
    ASSERT_NE(failing, nullptr);
    EXPECT_EQ(failing->outcome, LibraryOutcome::Failed);
    EXPECT_NE(failing->note.find("the factory refused"), std::string::npos);
    const auto* dup = RecordOf(h, "ZDuplicate.dll");
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->outcome, LibraryOutcome::Failed);
    EXPECT_NE(dup->note.find("already registered"), std::string::npos);
    int32_t count = 0;
    h.Client()->GetCount(count);
    // The failed libraries add no module, and the server that took the name first stays
    // registered.
    EXPECT_EQ(count, 1);
}

TEST_F(HostPlugins, PlatformLibrariesLoadFirst) {
    ::unsetenv("HOST_TEST_NOFACTORY_LOADED");
    // Stand-ins for the platform libraries: loaded although they are no servers.
    host::Host& h = StartWith({"AServer.dll=TestServer.dll", "Hearth.DLL=NoFactory.dll", "QelPcb.dll=NoFactory.dll"});
    ASSERT_GE(h.Libraries().size(), 3u);
    EXPECT_EQ(h.Libraries()[0].fileName, "QelPcb.dll");
    EXPECT_EQ(h.Libraries()[0].outcome, LibraryOutcome::Platform);
    EXPECT_EQ(h.Libraries()[1].fileName, "Hearth.DLL");
    EXPECT_EQ(h.Libraries()[1].outcome, LibraryOutcome::Platform);
    // Here the same library that is skipped under its own name was really loaded.
    EXPECT_STREQ(std::getenv("HOST_TEST_NOFACTORY_LOADED"), "1");
    EXPECT_EQ(RecordOf(h, "AServer.dll")->outcome, LibraryOutcome::Server);
}

TEST_F(HostPlugins, HostWithoutPluginsStillRuns) {
    host::Host& h = StartWith({});
    int32_t count = -1;
    h.Client()->GetCount(count);
    EXPECT_EQ(count, 0);
    // A pointer that is not null shows that the call clears it; it is never followed.
    IServerModule* m = reinterpret_cast<IServerModule*>(1);
    EXPECT_EQ(h.Client()->GetServerModuleByName(u"PCB", m), S_OK);
    EXPECT_EQ(m, nullptr);
    // An unknown name is a normal answer, S_OK with null, but an index out of range is an error.
    EXPECT_EQ(h.Client()->GetServerModule(0, m), E_UNEXPECTED);
    EXPECT_EQ(m, nullptr);
}

TEST_F(HostPlugins, StoppingUnloadsAndASecondHostLoadsAgain) {
    StartWith({"TestServer.dll"});
    host::StopHost();
    EXPECT_EQ(host::CurrentHost(), nullptr);
    // Same folders as the first host, so the plugin is still there to be loaded a second time.
    host::HostConfig config;
    config.installFolder = folder_.path() + "install";
    config.settingsFolder = SettingsFolder();
    host::Host& again = host::StartHost(config);
    char params[32] = "";
    EXPECT_EQ(again.RunProcess("TestServer:ClientAtLoad", params, sizeof params), S_OK);
    EXPECT_STREQ(params, "ClientAtLoad=True");
    // One host at a time: a start while another runs throws.
    EXPECT_THROW(host::StartHost(config), std::logic_error);
}

// The plugin saves an option when its server is released. That works only if the host still serves
// options at that moment of the stop, so the saved value proves the order.
TEST_F(HostPlugins, ServersAreReleasedWhileTheHostStillAnswers) {
    StartWith({"TestServer.dll"});
    host::StopHost();
    host::HostConfig config;
    config.installFolder = folder_.path() + "install";
    config.settingsFolder = SettingsFolder();
    // Without plugins the second host cannot have written the option itself; it comes from the
    // file the first one left.
    config.loadServerPlugins = false;
    host::Host& again = host::StartHost(config);
    IOptionsManager* raw = nullptr;
    ASSERT_EQ(again.Client()->GetOptionsManager(raw), S_OK);
    ComPtr<IOptionsManager> options = ComPtr<IOptionsManager>::attach(raw);
    IOptionsReader* reader = nullptr;
    ASSERT_EQ(options->GetOptionsReader(u"TestServer", u"", reader), S_OK);
    WideString value;
    // The default is False, so True can only come from the stored option.
    reader->ReadString(u"State", u"Released", u"False", value);
    reader->Release();
    EXPECT_EQ(value, u"True");
}

}  // namespace
