// A server plug-in loaded the way the host loads one: found by file name,
// its ServerFactory called with the client, its processes run by name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DynLib.h"
#include "ErrorInfo.h"
#include "ExternalForm.h"
#include "FakeHost.h"
#include "RT_Startup.h"

QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace {

// What was found in the thread's error object, copied out so that the object itself can be
// released.
struct TakenError {
    bool present = false;
    WideString source, description;
};

// Taking the error object also removes it from the thread, so a second call finds none.
// GetErrorInfo reports an absent object with S_FALSE, which is no failure code; hence the
// comparison with S_OK.
TakenError TakeError() {
    TakenError taken;
    IErrorInfo* raw = nullptr;
    if (GetErrorInfo(0, &raw) != S_OK) return taken;
    ComPtr<IErrorInfo> info = ComPtr<IErrorInfo>::attach(raw);
    taken.present = true;
    info->GetSource(taken.source);
    info->GetDescription(taken.description);
    return taken;
}

std::string PluginPath(const char* name) { return std::string(RTL_TEST_PLUGIN_DIR) + "/" + name; }

// The caller states the function type and nothing can check it. A missing name gives a null
// pointer, so an entry that is called at once must be known to exist.
template <class F>
F Entry(HMODULE module, const char* name) {
    return reinterpret_cast<F>(GetProcAddress(module, name));
}

// Each test gets its own client, library and module. The assertions in SetUp stop at the first
// step that fails, and TearDown copes with whatever was reached.
class ServerPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        client = ComPtr<fake::Client>(new fake::Client);
        library = LoadLibrary(PluginPath("TestServer.dll"));
        ASSERT_NE(library, nullptr) << LastDynLibError();
        auto factory = Entry<TServerFactory>(library, "ServerFactory");
        ASSERT_NE(factory, nullptr);
        IServerModule* raw = nullptr;
        ASSERT_EQ(factory(client.get(), &raw), S_OK);
        module = ComPtr<IServerModule>::attach(raw);
        ASSERT_TRUE(module);
        launcher = ComFetch<ICommandLauncher>([&](ICommandLauncher*& l) { return module->GetCommandLauncher(l); });
        ASSERT_TRUE(launcher);
    }
    void TearDown() override {
        // The code of both objects lies in the library, so they are released before it is freed.
        launcher = nullptr;
        module = nullptr;
        if (library) {
            EXPECT_TRUE(FreeLibrary(library));
        }
        // Shows that the library has really left the process and no reference to it was left over;
        // the next test then starts with a fresh load.
        EXPECT_EQ(GetModuleHandle("TestServer.dll"), nullptr);
    }

    ComPtr<fake::Client> client;
    HMODULE library = nullptr;
    ComPtr<IServerModule> module;
    ComPtr<ICommandLauncher> launcher;
};

}  // namespace

TEST(ServerPluginLoading, TheLibraryIsFoundOnlyOnceLoaded) {
    EXPECT_EQ(GetModuleHandle("TestServer.dll"), nullptr);
    HMODULE library = LoadLibrary(PluginPath("TestServer.dll"));
    ASSERT_NE(library, nullptr) << LastDynLibError();
    EXPECT_EQ(GetModuleHandle("TestServer.dll"), library);
    // The lookup of a loaded library ignores the case of its file name.
    EXPECT_EQ(GetModuleHandle("TESTSERVER.DLL"), library);
    EXPECT_EQ(GetModuleFileName(library), PluginPath("TestServer.dll"));
    // Loading alone runs the library's startup, but the server module exists only after the
    // factory has been called, so the next check is still false.
    EXPECT_TRUE(Entry<bool (*)()>(library, "TestServer_Started")());
    EXPECT_FALSE(Entry<bool (*)()>(library, "TestServer_HasServerModule")());
    EXPECT_EQ(GetProcAddress(library, "InitExternalFormUnit"), nullptr) << "the runtime's own names stay hidden";
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_EQ(GetModuleHandle("TestServer.dll"), nullptr);
}

TEST_F(ServerPlugin, TheModuleIsTheServerOfItsName) {
    WideString name;
    EXPECT_EQ(module->GetModuleName(name), S_OK);
    EXPECT_EQ(name, u"TestServer");
    EXPECT_TRUE(Entry<bool (*)()>(library, "TestServer_HasServerModule")());
    HMODULE_T handle = nullptr;
    module->GetModuleHandle(handle);
    // The module reports the handle of the library it lives in, not that of the program.
    EXPECT_EQ(handle, library);
    ComPtr<IClient> got = ComFetch<IClient>([&](IClient*& c) { return module->GetClient(c); });
    EXPECT_EQ(got.get(), static_cast<IClient*>(client.get()));
    // Counts the requests made during SetUp and the calls above: there is one in all.
    EXPECT_EQ(client->applicationHandleAsked, 1);
}

TEST_F(ServerPlugin, ProcessesRunByNameInAnyCaseWithAParameterString) {
    char parameters[64] = "FileName=/tmp/board.pcb|Silent=True";
    int dummy = 0;
    // Serves only as an address that can be recognised again below. No object stands behind it, so
    // nothing may be called through it.
    IUnknown* context = reinterpret_cast<IUnknown*>(&dummy);
    // The size passed is that of the whole array, not of the text, since a process may write its
    // answer into the same buffer.
    EXPECT_EQ(launcher->LaunchCommand("runimporterdialog", parameters, sizeof parameters, context), S_OK);
    EXPECT_EQ(Entry<int32_t (*)()>(library, "TestServer_Runs")(), 1);
    char last[64] = "";
    IUnknown* lastContext = nullptr;
    Entry<void (*)(char*, int32_t, IUnknown**)>(library, "TestServer_LastRun")(last, sizeof last, &lastContext);
    EXPECT_STREQ(last, "FileName=/tmp/board.pcb|Silent=True");
    EXPECT_EQ(lastContext, context);
    // No document has the focus: the panes are cleared through this client.
    EXPECT_EQ(client->gui->calls, (std::vector<fake::StatusCall>{{1, u""}, {2, u""}, {3, u""}}));
}

TEST_F(ServerPlugin, AProcessWritesItsResultWithinTheBuffer) {
    char parameters[64] = "Text=Hello";
    EXPECT_EQ(launcher->LaunchCommand("ECHO", parameters, sizeof parameters, nullptr), S_OK);
    // The answer has replaced the question in the buffer.
    EXPECT_STREQ(parameters, "Echo=Hello|Done=True");

    // Room for the question but not for the answer.
    char tight[sizeof "Text=Hello"] = "Text=Hello";
    // The buffer has 11 bytes with the terminator. The answer "Echo=Hello|Done=True" needs 21, so
    // the process fails and the question is left as it was.
    EXPECT_EQ(launcher->LaunchCommand("Echo", tight, sizeof tight, nullptr), E_UNEXPECTED);
    EXPECT_STREQ(tight, "Text=Hello");
    TakenError error = TakeError();
    ASSERT_TRUE(error.present);
    EXPECT_EQ(error.source, u"TestServer.dll");
    EXPECT_NE(error.description.find(u"does not fit"), WideString::npos);
}

TEST_F(ServerPlugin, AProcessThatRaisesFailsWithItsMessageAsTheThreadsErrorInformation) {
    char parameters[8] = "";
    // The exception does not cross the library boundary; the caller gets a result code and finds
    // the text in the thread's error object.
    EXPECT_EQ(launcher->LaunchCommand("fail", parameters, sizeof parameters, nullptr), E_UNEXPECTED);
    TakenError error = TakeError();
    ASSERT_TRUE(error.present);
    EXPECT_EQ(error.description, u"The process failed on purpose");
    EXPECT_EQ(error.source, u"TestServer.dll");
    EXPECT_FALSE(TakeError().present) << "taking the error information clears it";
}

TEST_F(ServerPlugin, AnUnknownProcessFails) {
    char parameters[8] = "";
    EXPECT_EQ(launcher->LaunchCommand("NoSuchProcess", parameters, sizeof parameters, nullptr), E_UNEXPECTED);
    TakenError error = TakeError();
    ASSERT_TRUE(error.present);
    // The message joins the module's name and the process name as the caller spelled it.
    EXPECT_EQ(error.description, u"Process \"TestServer:NoSuchProcess\" is not registered");
    EXPECT_TRUE(client->gui->calls.empty());
}

TEST_F(ServerPlugin, ReleasingTheModuleClearsTheLibrarysReference) {
    launcher = nullptr;
    module = nullptr;
    // The library is still loaded here, so its exported function can be asked. TearDown then finds
    // both pointers null already.
    EXPECT_FALSE(Entry<bool (*)()>(library, "TestServer_HasServerModule")());
}

TEST(ServerPluginLoading, EachLibraryReportsUnderItsOwnNameAndUnloadsCleanly) {
    HMODULE first = LoadLibrary(PluginPath("TestServer.dll"));
    HMODULE second = LoadLibrary(PluginPath("SecondServer.dll"));
    ASSERT_NE(first, nullptr) << LastDynLibError();
    ASSERT_NE(second, nullptr) << LastDynLibError();
    ASSERT_NE(first, second);
    auto raiseFirst = Entry<bool (*)(const char*)>(first, "TestServer_RaiseAndCatch");
    auto raiseSecond = Entry<bool (*)(const char*)>(second, "TestServer_RaiseAndCatch");
    // Different addresses for the same exported name show that each library runs its own copy of
    // the code.
    ASSERT_NE(raiseFirst, raiseSecond);

    // The libraries raise in turn, the second first, so the source must come from the library that
    // raised and not from a name shared by both.
    EXPECT_TRUE(raiseSecond("from the second"));
    TakenError error = TakeError();
    EXPECT_EQ(error.source, u"SecondServer.dll");
    EXPECT_EQ(error.description, u"from the second");
    EXPECT_TRUE(raiseFirst("from the first"));
    error = TakeError();
    EXPECT_EQ(error.source, u"TestServer.dll");
    EXPECT_EQ(error.description, u"from the first");

    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetModuleHandle("SecondServer.dll"), nullptr);
    // This program's own hook is still the one in force here.
    EXPECT_EQ(RaiseExceptionProc, &ExceptionToErrorInfo);
    try {
        // Caught at once, since only the error information matters. Its source is now the
        // program's name, not that of either library just unloaded.
        throw Exception("from the program");
    } catch (const Exception&) {
    }
    error = TakeError();
    EXPECT_EQ(error.source, u"rtl_ServerPluginTest");
}
