/*
 * Drives a server module from its factory call to its last release, then checks the exception hook
 * that turns a thrown message into COM error information. Recording subclasses and hook functions
 * write their steps into one shared list, which the fixture empties before a test; afterwards it
 * resets the global hooks and the library's client. Tests hold modules through interface pointers
 * and use the library-wide accessors to see what construction and destruction leave behind. The
 * closing tests work on the global raise hook itself, so the one that replaces it has to restore
 * it before returning.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DynLib.h"
#include "ErrorInfo.h"
#include "ExternalForm.h"
#include "FakeHost.h"
#include "Forms.h"
#include "WinHeadless.h"
#include "WinUser.h"
#include "RT_ClientAPI.h"
#include "RT_Startup.h"

QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace {

WideString TakeError(WideString* source = nullptr) {
    IErrorInfo* raw = nullptr;
    // With no error object set the answer is S_FALSE, which is a success code too, so the
    // comparison has to be with S_OK itself.
    if (GetErrorInfo(0, &raw) != S_OK) return u"<none>";
    ComPtr<IErrorInfo> info = ComPtr<IErrorInfo>::attach(raw);
    WideString description;
    info->GetDescription(description);
    if (source) info->GetSource(*source);
    return description;
}

// Lives outside the modules, so the entry that a destructor adds can still be read once the object
// is gone.
std::vector<std::string> gSteps;

class TRecordingModule : public TServerModule {
public:
    explicit TRecordingModule(IClient* client, bool makeDocuments = false)
        : TServerModule(client, "Recorder"), makeDocuments_(makeDocuments) {
        gSteps.push_back("constructor");
    }
    ~TRecordingModule() override { gSteps.push_back("destructor"); }

    // The base call has to stay, because RegisterCommands goes through CommandLauncher in the step
    // after this one.
    void CreateCommandLauncher() override {
        gSteps.push_back("CreateCommandLauncher");
        TServerModule::CreateCommandLauncher();
    }
    // The command body is empty, since the tests only need LaunchCommand to find the name. The
    // mixed case lets a test look it up in lower case.
    void RegisterCommands() override {
        gSteps.push_back("RegisterCommands");
        CommandLauncher->RegisterCommand("RunImporterDialog", [](IUnknown*, char*, int32_t) {});
    }
    // Passes the base's answer through unchanged. The entry marks when the target is asked for,
    // which the order test expects before the first creation hook.
    TServerModule* HookTarget() override {
        gSteps.push_back("HookTarget");
        return TServerModule::HookTarget();
    }
    // With makeDocuments_ false the pointer is left as it came, which gives the tests a module
    // that makes no document.
    void NewDocumentInstance(const WideString& kind, const WideString& fileName,
                             ComPtr<IServerDocument>& document) override {
        if (!makeDocuments_) return;
        // The assignment at the end makes document an owner in its own right, so the object
        // survives when made goes out of scope.
        ComPtr<fake::Document> made(new fake::Document);
        made->kind = kind;
        made->path = fileName;
        document = made.get();
    }

private:
    bool makeDocuments_;
};

// Throws in the registration step, when the object itself is already built, so the factory has a
// half-started module to give up.
class TFailingModule : public TServerModule {
public:
    explicit TFailingModule(IClient* client) : TServerModule(client, "Failing") {}
    void RegisterCommands() override { throw EInvalidOperation("Cannot register the processes"); }
    void NewDocumentInstance(const WideString&, const WideString&, ComPtr<IServerDocument>&) override {}
};

// The four hook functions add the server name to their own label. An entry thus shows which hook
// ran and that the name could still be read at that moment, even during destruction.
void FirstCreation(TServerModule* m) { gSteps.push_back("FirstCreation " + m->ServerName); }
void SecondCreation(TServerModule* m) { gSteps.push_back("SecondCreation " + m->ServerName); }
void FirstDestruction(TServerModule* m) { gSteps.push_back("FirstDestruction " + m->ServerName); }
void SecondDestruction(TServerModule* m) { gSteps.push_back("SecondDestruction " + m->ServerName); }

// The hooks and the library's client are global and would outlast a test, so a hook left in place
// would write into the step list of the next one.
class ServerModule : public ::testing::Test {
protected:
    void SetUp() override {
        gSteps.clear();
        client = ComPtr<fake::Client>(new fake::Client);
    }
    void TearDown() override {
        ServerModuleHooks() = TServerModuleHooks();
        // Making a module leaves the client set in the library, and it stays set when the module
        // goes, so it has to be dropped here.
        SetClient(nullptr);
    }
    // Takes over the one reference the factory hands out, so callers must not release it again.
    // EXPECT_EQ is needed here because ASSERT_EQ works only in functions that return void.
    ComPtr<IServerModule> Make(IClient* c, bool makeDocuments = false) {
        IServerModule* raw = nullptr;
        EXPECT_EQ(CreateServerModule<TRecordingModule>(&raw, c, makeDocuments), S_OK);
        return ComPtr<IServerModule>::attach(raw);
    }
    ComPtr<fake::Client> client;
};

}  // namespace

TEST_F(ServerModule, ConstructionRunsItsStepsInOrderThroughTheSubclass) {
    // The hooks must be set before Make, because they run inside the factory call.
    ServerModuleHooks().FirstCreation = FirstCreation;
    ServerModuleHooks().SecondCreation = SecondCreation;
    ComPtr<IServerModule> module = Make(client.get());
    ASSERT_TRUE(module);
    // The constructor entry comes first, so the later steps run on a finished TRecordingModule.
    // Virtual calls made from the base constructor would have reached the base versions and left
    // no entries.
    EXPECT_EQ(gSteps, (std::vector<std::string>{"constructor", "CreateCommandLauncher", "RegisterCommands",
                                                "HookTarget", "FirstCreation Recorder", "SecondCreation Recorder"}));
    // The host is asked for its window exactly once, and the answer becomes the owner window of
    // the library's application.
    EXPECT_EQ(client->applicationHandleAsked, 1);
    EXPECT_EQ(LibraryApplication().OwnerWindow, reinterpret_cast<uintptr_t>(client->applicationWindow));

    WideString name;
    EXPECT_EQ(module->GetModuleName(name), S_OK);
    EXPECT_EQ(name, u"Recorder");
    EXPECT_EQ(GetServerModule().get(), module.get());
    EXPECT_EQ(GetClient().get(), static_cast<IClient*>(client.get()));
    ASSERT_NE(ServerModuleObject(), nullptr);
    EXPECT_EQ(ServerModuleObject()->AsServerModule(), module.get());

    // ComFetch lends the getter a raw pointer and wraps the counted result, so launcher gives its
    // reference back by itself.
    ComPtr<ICommandLauncher> launcher =
        ComFetch<ICommandLauncher>([&](ICommandLauncher*& l) { return module->GetCommandLauncher(l); });
    ASSERT_TRUE(launcher);
    // Holds only the terminator, which makes an empty parameter text with a buffer size of 1.
    char none[1] = {0};
    // The command was registered as "RunImporterDialog", so this lookup shows that case does not
    // matter. A name that was not registered answers E_UNEXPECTED.
    EXPECT_EQ(launcher->LaunchCommand("runimporterdialog", none, 1, nullptr), S_OK);
    EXPECT_EQ(launcher->LaunchCommand("Unknown", none, 1, nullptr), E_UNEXPECTED);
}

TEST_F(ServerModule, DestructionRunsTheHooksAndClearsTheLibraryReference) {
    ServerModuleHooks().FirstDestruction = FirstDestruction;
    ServerModuleHooks().SecondDestruction = SecondDestruction;
    ComPtr<IServerModule> module = Make(client.get());
    // Drops the entries written during creation, so the comparison below sees destruction alone.
    gSteps.clear();
    // This assignment has to be enough to destroy the module, so the library's own record of it
    // cannot hold a count.
    module = nullptr;
    // The subclass is gone by the time the base runs the hooks.
    EXPECT_EQ(gSteps,
              (std::vector<std::string>{"destructor", "FirstDestruction Recorder", "SecondDestruction Recorder"}));
    EXPECT_FALSE(GetServerModule());
    EXPECT_EQ(ServerModuleObject(), nullptr);
    EXPECT_EQ(GetClient().get(), static_cast<IClient*>(client.get()));
}

TEST_F(ServerModule, ANilClientTakesNoWindowAndAnswersNoClient) {
    // The owner window is global and an earlier test may have set it. Starting from 0 makes the
    // later 0 mean that no window was taken.
    LibraryApplication().OwnerWindow = 0;
    ComPtr<IServerModule> module = Make(nullptr);
    EXPECT_EQ(LibraryApplication().OwnerWindow, 0u);
    // Starts from a non-null marker, so the null read back must have been written by the call. The
    // same trick is used for out pointers in the tests below.
    IClient* got = reinterpret_cast<IClient*>(0x1);
    EXPECT_EQ(module->GetClient(got), S_OK);
    EXPECT_EQ(got, nullptr);
    EXPECT_FALSE(GetClient());
}

TEST_F(ServerModule, TheClientItAnswersIsCounted) {
    ComPtr<IServerModule> module = Make(client.get());
    // The getter must add exactly one count, which got then owns. An uncounted pointer would be
    // released once too often when got ends.
    ULONG before = client->RefCount();
    ComPtr<IClient> got = ComFetch<IClient>([&](IClient*& c) { return module->GetClient(c); });
    EXPECT_EQ(got.get(), static_cast<IClient*>(client.get()));
    EXPECT_EQ(client->RefCount(), before + 1);
}

TEST_F(ServerModule, ADocumentIsKeptOnlyWhenOneIsMade) {
    // This module leaves the document pointer unset. The request still succeeds, but it hands out
    // null and adds nothing to the document list.
    ComPtr<IServerModule> empty = Make(client.get(), false);
    IServerDocument* document = reinterpret_cast<IServerDocument*>(0x1);
    EXPECT_EQ(empty->CreateDocument(u"PCB", u"/a.pcb", document), S_OK);
    EXPECT_EQ(document, nullptr);
    int32_t count = -1;
    empty->GetDocumentCount(count);
    EXPECT_EQ(count, 0);
    // Ends the first module before the second is made, so the library-wide module reference is
    // cleared and set again in that order.
    empty = nullptr;

    ComPtr<IServerModule> module = Make(client.get(), true);
    ComPtr<IServerDocument> made =
        ComFetch<IServerDocument>([&](IServerDocument*& d) { return module->CreateDocument(u"PCB", u"/a.pcb", d); });
    ASSERT_TRUE(made);
    // Created with the show flag false, yet it joins the same list as the first document, which
    // makes the count 2.
    ComPtr<IServerDocument> hidden = ComFetch<IServerDocument>(
        [&](IServerDocument*& d) { return module->CreateDocumentShowOrHide(u"SCH", u"/b.sch", false, d); });
    module->GetDocumentCount(count);
    EXPECT_EQ(count, 2);
    ComPtr<IServerDocument> first =
        ComFetch<IServerDocument>([&](IServerDocument*& d) { return module->GetDocument(0, d); });
    EXPECT_EQ(first.get(), made.get());
    // Two documents fill indexes 0 and 1, so 2 and -1 both lie outside. The failed call also
    // writes null over the marker.
    document = reinterpret_cast<IServerDocument*>(0x1);
    EXPECT_EQ(module->GetDocument(2, document), E_UNEXPECTED);
    EXPECT_EQ(document, nullptr);
    EXPECT_EQ(module->GetDocument(-1, document), E_UNEXPECTED);

    // Destroying notifies the document once and closes the gap in the list, so hidden moves from
    // index 1 to 0. The counter can still be read because made holds a reference of its own.
    EXPECT_EQ(module->DestroyDocument(made.get()), S_OK);
    EXPECT_EQ(static_cast<fake::Document*>(made.get())->viewsDestroyedNotes, 1);
    module->GetDocumentCount(count);
    EXPECT_EQ(count, 1);
    first = ComFetch<IServerDocument>([&](IServerDocument*& d) { return module->GetDocument(0, d); });
    EXPECT_EQ(first.get(), hidden.get());
}

TEST_F(ServerModule, ViewsAreAddedAndRemoved) {
    ComPtr<IServerModule> module = Make(client.get());
    ComPtr<fake::View> a(new fake::View), b(new fake::View);
    // Fixes the IServerView address of each view, because the result of GetView is compared with
    // it later.
    IServerView* va = static_cast<IServerDocumentView*>(a.get());
    IServerView* vb = static_cast<IServerDocumentView*>(b.get());
    EXPECT_EQ(module->AddServerView(va), S_OK);
    int32_t count = 0;
    module->GetViewCount(count);
    EXPECT_EQ(count, 1);
    // Removing a view that was not added succeeds and leaves the list as it was.
    EXPECT_EQ(module->RemoveServerView(vb), S_OK);
    module->GetViewCount(count);
    EXPECT_EQ(count, 1);
    ComPtr<IServerView> got = ComFetch<IServerView>([&](IServerView*& v) { return module->GetView(0, v); });
    EXPECT_EQ(got.get(), va);
    // With one view in the list only index 0 is valid. Index 1 fails and still replaces the old
    // pointer with null.
    IServerView* out = va;
    EXPECT_EQ(module->GetView(1, out), E_UNEXPECTED);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(module->RemoveServerView(va), S_OK);
    module->GetViewCount(count);
    EXPECT_EQ(count, 0);
}

TEST_F(ServerModule, OptionsAndViewsAnswerNil) {
    ComPtr<IServerModule> module = Make(client.get());
    ComPtr<IServerModuleOptions> options = module.as<IServerModuleOptions>();
    ASSERT_TRUE(options);
    EXPECT_EQ(options.as<IServerModule>().get(), module.get());
    // COM identifies an object by its IUnknown pointer, so asking through either interface must
    // give the same address.
    EXPECT_EQ(options.as<IUnknown>().get(), module.as<IUnknown>().get());
    // A module without options answers success with null instead of an error, for the empty name
    // as well.
    for (const char16_t* name : {u"", u"General", u"PCB Editor"}) {
        IOptionsPage* page = reinterpret_cast<IOptionsPage*>(0x1);
        EXPECT_EQ(options->GetOptionsPage(name, page), S_OK);
        EXPECT_EQ(page, nullptr);
        IExternalForm* view = reinterpret_cast<IExternalForm*>(0x1);
        EXPECT_EQ(module->CreateOptionsView(name, view), S_OK);
        EXPECT_EQ(view, nullptr);
    }
    IServerView* view = reinterpret_cast<IServerView*>(0x1);
    EXPECT_EQ(module->CreateServerView(nullptr, view), S_OK);
    EXPECT_EQ(view, nullptr);
    view = reinterpret_cast<IServerView*>(0x1);
    EXPECT_EQ(module->CreateServerDocView(nullptr, nullptr, view), S_OK);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(module->ReceiveNotification(nullptr), S_OK);
    EXPECT_EQ(options->OptionsNotification(nullptr), S_OK);
    EXPECT_EQ(options->OptionsNotificationSecond(nullptr), S_OK);
    IUnknown* other = nullptr;
    EXPECT_EQ(module->QueryInterface(IClient::IID, reinterpret_cast<void**>(&other)), E_NOINTERFACE);
}

TEST_F(ServerModule, ItAnswersItsOwnModuleAndProcessControl) {
    ComPtr<IServerModule> module = Make(client.get());
    HMODULE_T handle = nullptr;
    EXPECT_EQ(module->GetModuleHandle(handle), S_OK);
    // The module is part of the test program itself, so its handle equals that of the running
    // program.
    EXPECT_EQ(handle, GetModuleHandle(nullptr));
    IProcessControl* control = nullptr;
    EXPECT_EQ(module->GetProcessControl(control), S_OK);
    ASSERT_NE(control, nullptr);
    control->PreProcess("");
    int32_t depth = 0;
    control->GetProcessDepth(depth);
    EXPECT_EQ(depth, 1);
}

TEST_F(ServerModule, IdleRunsTheLibrarysIdleProcessing) {
    // Static, so the lambda can reach it without a capture. The reset on the next line covers a
    // repeated run within one process.
    static int idles = 0;
    idles = 0;
    // Idle is global, and the next test asserts that it is set, so the old value goes back at the
    // end.
    const TApplicationIdleProc saved = LibraryApplication().Idle;
    LibraryApplication().Idle = [] { ++idles; };
    ComPtr<IServerModule> module = Make(client.get());
    EXPECT_EQ(module->ApplicationIdle(), S_OK);
    EXPECT_EQ(module->ApplicationIdle(), S_OK);
    EXPECT_EQ(idles, 2);
    // An empty Idle slot is allowed, and the call still answers S_OK.
    LibraryApplication().Idle = nullptr;
    EXPECT_EQ(module->ApplicationIdle(), S_OK);
    LibraryApplication().Idle = saved;
}

// Follows the idle call from the module to Application->OnIdle. A wake-up message may reach the
// application window only if another message was already waiting.
TEST_F(ServerModule, TheHostsIdleCallReachesTheApplicationAndWakesItWhenMessagesWait) {
    ASSERT_NE(LibraryApplication().Idle, nullptr);  // set at library load
    // Without an application object the call is harmless (the library's
    // start-up made one for its dialog framework: it goes first).
    DoneForms();
    ASSERT_EQ(Application, nullptr);
    {
        // The inner scope ends this module before InitForms makes the application object again.
        ComPtr<IServerModule> alone = Make(client.get());
        EXPECT_EQ(alone->ApplicationIdle(), S_OK);
    }
    InitForms();
    ASSERT_NE(Application, nullptr);
    int idles = 0;
    // Captures a local by reference, so the handler has to be cleared before the test returns.
    Application->OnIdle = [&](void*, bool& done) {
        ++idles;
        done = true;
    };
    // The library's application window is the host's; here a window of the
    // test's own that counts the wake-up messages.
    static std::vector<UINT> seen;
    WNDCLASS wc{};
    // A window procedure is a plain function pointer, so the lambda captures nothing and writes to
    // the static list instead. Counted messages go on to the default handling as well.
    wc.lpfnWndProc = [](HWND w, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == cApplicationIdleMessage) seen.push_back(msg);
        return DefWindowProc(w, msg, wp, lp);
    };
    wc.lpszClassName = "IdleWakeRecorder";
    RegisterClass(wc);
    HWND appWindow = CreateWindowEx(0, "IdleWakeRecorder", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(appWindow, nullptr);
    Application->SetHandle(appWindow);
    ComPtr<IServerModule> module = Make(client.get());
    // Clears out messages left by making the window and the module. One left over would count as
    // waiting and spoil the first case.
    headless::PumpMessages();
    idles = 0;
    // The false case comes back after the true one to show that a wake-up does not carry over into
    // the next idle call.
    struct Case {
        bool messageWaiting;
        size_t wakes;
    } cases[] = {{false, 0}, {true, 1}, {false, 0}};
    for (const Case& c : cases) {
        seen.clear();
        // WM_NULL has no effect when it is handled, so it serves purely as a message that waits in
        // the queue.
        if (c.messageWaiting) PostMessage(appWindow, WM_NULL, 0, 0);
        const int before = idles;
        EXPECT_EQ(module->ApplicationIdle(), S_OK);
        EXPECT_EQ(idles, before + 1) << c.messageWaiting;
        // Draining the queue delivers a wake-up message to the window procedure before seen is
        // compared, and the next case then starts with an empty queue.
        MSG peek{};
        while (PeekMessage(&peek, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&peek);
        EXPECT_EQ(seen.size(), c.wakes) << c.messageWaiting;
    }
    // The order matters: the application lets go of the window and the handler before the window
    // is destroyed, and the module is released before DoneForms removes the application object.
    Application->SetHandle(nullptr);
    Application->OnIdle = nullptr;
    DestroyWindow(appWindow);
    module = nullptr;
    DoneForms();
}

TEST_F(ServerModule, AFactoryThatFailsHandsOutNothing) {
    IServerModule* raw = reinterpret_cast<IServerModule*>(0x1);
    // The exception from RegisterCommands does not leave the factory. It becomes E_UNEXPECTED,
    // null replaces the marker, and the message stays behind as error information.
    EXPECT_EQ(CreateServerModule<TFailingModule>(&raw, client.get()), E_UNEXPECTED);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(TakeError(), u"Cannot register the processes");
    EXPECT_FALSE(GetServerModule());
    EXPECT_EQ(ServerModuleObject(), nullptr);
    // The same module would fail with E_UNEXPECTED, so E_POINTER shows that the missing out
    // pointer decides the answer.
    EXPECT_EQ(CreateServerModule<TFailingModule>(nullptr, client.get()), E_POINTER);
}

// ---------------------------------------------------------------------------
// Further interfaces a module answers through its query hook.

namespace {

struct IExtra : IUnknown {
    static constexpr GUID IID{0x3D1F0C55, 0x7A2B, 0x4E61, {0x9C, 0x0D, 0x51, 0x22, 0xAF, 0x10, 0x6B, 0x7E}};
    virtual int32_t Answer() = 0;
};
// Differs from IExtra's identifier only in the last digit of the first field, 55 against 56.
constexpr GUID kRefusedIID{0x3D1F0C56, 0x7A2B, 0x4E61, {0x9C, 0x0D, 0x51, 0x22, 0xAF, 0x10, 0x6B, 0x7E}};

// IExtra brings its own IUnknown methods. They are forwarded to the module's, so there is one
// count and one identity whichever pointer a caller holds.
class TExtraModule : public TServerModule, public IExtra {
public:
    explicit TExtraModule(IClient* client) : TServerModule(client, "Extra") {}
    HRESULT QueryInterface(REFIID iid, void** out) override { return AsServerModule()->QueryInterface(iid, out); }
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }
    int32_t Answer() override { return 42; }
    void NewDocumentInstance(const WideString&, const WideString&, ComPtr<IServerDocument>&) override {}
    // The cast matters because the IExtra part lies at its own address within the object. The
    // pointer goes back without a count added here, and nullptr means that there is no such
    // interface. The throw lets a test see how a failing hook is reported.
    IUnknown* QueryInterfaceHook(REFIID iid) override {
        if (iid == kRefusedIID) throw EInvalidOperation("Not asked like that");
        return iid == IExtra::IID ? static_cast<IExtra*>(this) : nullptr;
    }
};

}  // namespace

TEST_F(ServerModule, TheQueryHookAnswersFurtherInterfacesOnTheModulesCount) {
    IServerModule* raw = nullptr;
    ASSERT_EQ(CreateServerModule<TExtraModule>(&raw, client.get()), S_OK);
    ComPtr<IServerModule> module = ComPtr<IServerModule>::attach(raw);
    ComPtr<IExtra> extra = module.as<IExtra>();
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->Answer(), 42);
    // One count for both: the module outlives the server-module reference.
    module = nullptr;
    ComPtr<IServerModule> back = extra.as<IServerModule>();
    ASSERT_TRUE(back);
    WideString name;
    back->GetModuleName(name);
    EXPECT_EQ(name, u"Extra");

    void* out = reinterpret_cast<void*>(0x1);
    // The exception from the hook turns into E_NOINTERFACE with a null result, while its message
    // is kept as error information.
    EXPECT_EQ(back->QueryInterface(kRefusedIID, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(TakeError(), u"Not asked like that");
    // The base module answers no further interface.
    ComPtr<IServerModule> plain = Make(client.get());
    EXPECT_FALSE(plain.as<IExtra>());
}

// ---------------------------------------------------------------------------

namespace {

// Holds only the exception codes, which is enough to see which exceptions were passed down the
// chain.
std::vector<uint32_t> gChainedCodes;
void ChainedHook(uint32_t code, uint32_t, uint32_t, const void* const*) { gChainedCodes.push_back(code); }

}  // namespace

TEST(ExceptionReporting, ARaisedAndCaughtExceptionLeavesItsMessage) {
    // The hook is already installed when the test starts, so the throw alone must leave the
    // message. The handler below does nothing.
    EXPECT_EQ(RaiseExceptionProc, &ExceptionToErrorInfo);
    try {
        throw EConvertError("'abc' is not a valid integer value");
    } catch (const Exception&) {
    }
    WideString source;
    EXPECT_EQ(TakeError(&source), u"'abc' is not a valid integer value");
    EXPECT_EQ(source, u"rtl_ExternalFormTest");
    EXPECT_EQ(GetModuleFileNameOnly(), u"rtl_ExternalFormTest");
}

TEST(ExceptionReporting, AProcessorExceptionLeavesTheErrorInformationAlone) {
    try {
        throw Exception("kept");
    } catch (const Exception&) {
    }
    const uint32_t accessViolation = 0xC0000005;
    // This code is a processor fault and not a language exception, so the message "kept" must
    // survive it. Once TakeError has emptied the slot, the same call must not fill it either.
    ExceptionToErrorInfo(accessViolation, 0, 0, nullptr);
    EXPECT_EQ(TakeError(), u"kept");
    ExceptionToErrorInfo(accessViolation, 0, 0, nullptr);
    EXPECT_EQ(TakeError(), u"<none>");
}

TEST(ExceptionReporting, TheHookChainsToTheOneItReplacedAndPutsItBack) {
    // Takes the installed hook out first, so that the next start-up finds ChainedHook in the slot
    // and chains to it.
    FinalizeExternalFormUnit();
    TRaiseExceptionProc original = RaiseExceptionProc;
    RaiseExceptionProc = ChainedHook;
    InitExternalFormUnit();
    InitExternalFormUnit();  // a second start-up must not chain the hook to itself
    gChainedCodes.clear();
    try {
        throw Exception("chained");
    } catch (const Exception&) {
    }
    // One throw gives one entry although start-up ran twice.
    EXPECT_EQ(gChainedCodes, (std::vector<uint32_t>{cLanguageException}));
    EXPECT_EQ(TakeError(), u"chained");
    // Processor exceptions are handed down the chain too, even though they leave no error
    // information. This is the second entry.
    ExceptionToErrorInfo(0xC0000005, 0, 0, nullptr);
    EXPECT_EQ(gChainedCodes.size(), 2u);

    // One call undoes both start-ups and puts ChainedHook back in the slot.
    FinalizeExternalFormUnit();
    EXPECT_EQ(RaiseExceptionProc, &ChainedHook);
    // The earlier hook has to go back before the unit starts again, or the unit would chain to
    // ChainedHook for the tests that follow.
    RaiseExceptionProc = original;
    InitExternalFormUnit();
    EXPECT_EQ(RaiseExceptionProc, &ExceptionToErrorInfo);
}
