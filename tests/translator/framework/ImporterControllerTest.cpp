/*
 * Tests the importer controller a plug-in offers to the host: the answers of an empty one, the
 * listing of its document kinds, the life of the files it creates, and the handing out of the
 * single registered instance. A test subclass creates files through the shared test manager, so
 * each file is a plain object behind a reference-counted adapter, and FreeImporterFile is what
 * destroys it. The last tests run a host, with and without a fake import manager module, to see
 * where the importer registry comes from and what a new controller takes from the host.
 */
#include "ImporterController.h"

#include <gtest/gtest.h>

#include "FrameworkTestHelper.h"
#include "ExternalForm.h"
#include "ImporterFile.h"
#include "RT_ClientAPI.h"

namespace {

using fwtest::Fetch;

// Counts destroyed TTestFile objects, not released interfaces, which is the difference the
// FreeImporterFile test is about.
int gFilesFreed = 0;

class TTestFile : public TImporterFile {
    QUORIN_ADAPTED_CLASS(TTestFile, TImporterFile)
public:
    using TImporterFile::TImporterFile;
    ~TTestFile() override { ++gFilesFreed; }
};

class TFileController : public TImporterController {
public:
    TFileController() : TImporterController("Files", "Files of a test") {}
    HRESULT CreateImporterFile(const WideString& fileName, IImporterFile*& file) override {
        file = nullptr;
        // No smart pointer holds the new object, and releasing the interface doesn't delete it,
        // because the adapter doesn't own it. It lives until FreeImporterFile is called.
        return SafeCall([&] { fwtest::TestManager().GetInterface(new TTestFile(WideToAnsiString(fileName)), file); });
    }
};

// The returned pointer is the one holder of the controller, so its reference count starts at 1,
// which the singleton test relies on.
ComPtr<TImporterController> NewBase() { return ComPtr<TImporterController>(new TImporterController("Base", "Nothing")); }

// ---------------------------------------------------------------------------

TEST(ImporterController, TheBaseControllerKnowsNoFile) {
    ComPtr<TImporterController> c = NewBase();
    // Calls go through the interface, the way a host would make them.
    IImporterController& intf = *c;
    WideString name, description;
    EXPECT_EQ(intf.GetName(name), S_OK);
    EXPECT_EQ(name, u"Base");
    EXPECT_EQ(intf.GetDescription(description), S_OK);
    EXPECT_EQ(description, u"Nothing");
    // The outputs in this test start with wrong values such as -1, true or stale text, so a method
    // that forgot to write its result would be noticed.
    int32_t count = -1;
    EXPECT_EQ(intf.GetDocKindCount(count), S_OK);
    EXPECT_EQ(count, 0);
    WideString kind = u"stale";
    // With no kinds added, index 0 is already out of range. The call fails and still empties the
    // string.
    EXPECT_EQ(intf.GetDocKind(0, kind), E_UNEXPECTED);
    EXPECT_TRUE(kind.empty());

    bool can = true;
    EXPECT_EQ(intf.CanImportFile(u"/any/file.dsn", can), S_OK);
    EXPECT_FALSE(can);
    kind = u"stale";
    // A file of no known kind is a normal answer, S_OK with an empty kind, unlike the bad index
    // above, which is an error.
    EXPECT_EQ(intf.GetDocKindOfFile(u"/any/file.dsn", kind), S_OK);
    EXPECT_TRUE(kind.empty());
    // Some non-null address that is not an importer file. It is never called through and only
    // shows that the method overwrites it with null.
    IImporterFile* file = reinterpret_cast<IImporterFile*>(c.get());
    EXPECT_EQ(intf.CreateImporterFile(u"/any/file.dsn", file), S_OK);
    EXPECT_EQ(file, nullptr);
    // Importing an unknown file does nothing and still reports success.
    EXPECT_EQ(intf.ImportFile(u"/any/file.dsn"), S_OK);
    int32_t width = -1, height = -1;
    EXPECT_EQ(intf.GetMinimumSize(width, height), S_OK);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(intf.RunWizard(0, 1, 2, 3, 4), S_OK);
    EXPECT_EQ(intf.FreeImporterFile(file), S_OK);  // empty: nothing to free
}

TEST(ImporterController, DocumentKindsAreListedInTheOrderAdded) {
    ComPtr<TImporterController> c = NewBase();
    c->AddDocKind("ORCAD7_DSN", "Orcad Designs (*.DSN)");
    c->AddDocKind("ORCAD7_OLB", "Orcad Libraries (*.OLB)");
    int32_t count = 0;
    EXPECT_EQ(c->GetDocKindCount(count), S_OK);
    EXPECT_EQ(count, 2);
    // Two kinds make 0 and 1 the valid indexes; 2 is the first past the end and -1 lies below the
    // start. Both bad indexes must fail and clear the stale text.
    const struct {
        int32_t index;
        HRESULT result;
        const char16_t* kind;
        const char16_t* description;
    } cases[] = {{0, S_OK, u"ORCAD7_DSN", u"Orcad Designs (*.DSN)"},
                 {1, S_OK, u"ORCAD7_OLB", u"Orcad Libraries (*.OLB)"},
                 {2, E_UNEXPECTED, u"", u""},
                 {-1, E_UNEXPECTED, u"", u""}};
    for (const auto& k : cases) {
        WideString kind = u"stale", description = u"stale";
        EXPECT_EQ(c->GetDocKind(k.index, kind), k.result) << k.index;
        EXPECT_EQ(c->GetDocKindDescription(k.index, description), k.result) << k.index;
        EXPECT_EQ(kind, k.kind);
        EXPECT_EQ(description, k.description);
    }
}

TEST(ImporterController, FreeImporterFileFreesTheObjectAndClearsTheReference) {
    ComPtr<TFileController> c(new TFileController);
    IImporterFile* file = nullptr;
    ASSERT_EQ(c->CreateImporterFile(u"/d/board.toy", file), S_OK);
    ASSERT_NE(file, nullptr);
    file->AddRef();  // a second holder, who will find the object gone
    // attach adds no reference of its own, so it takes the one from AddRef. The raw pointer keeps
    // the reference that CreateImporterFile gave out.
    ComPtr<IImporterFile> second = ComPtr<IImporterFile>::attach(file);

    gFilesFreed = 0;
    // Destroys the TTestFile behind the interface. The adapter itself stays, because the second
    // holder still has a reference to it.
    EXPECT_EQ(c->FreeImporterFile(file), S_OK);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(gFilesFreed, 1);

    WideString name;
    EXPECT_EQ(second->GetFileName(name), E_UNEXPECTED);
    // Giving back a file whose object is gone fails and keeps the reference.
    IImporterFile* stale = second.get();
    // The adapter no longer has an object to free, so the call fails before anything is deleted a
    // second time; the counter stays at 1.
    EXPECT_EQ(c->FreeImporterFile(stale), E_UNEXPECTED);
    EXPECT_EQ(stale, second.get());
    EXPECT_EQ(gFilesFreed, 1);
}

TEST(ImporterController, TheEntryPointHandsOutTheSingleton) {
    ComPtr<TImporterController> c = NewBase();
    // The singleton holds a counted reference of its own, which brings the count to 2.
    SetImporterController(c.get());
    IImporterController* out = nullptr;
    HandOutImporterController(&out);
    EXPECT_EQ(out, static_cast<IImporterController*>(c.get()));
    // What the argument held is released first.
    IImporterController* again = out;
    // The pointer passed in holds the reference from the first call. Releasing it takes the count
    // from 3 to 2 and handing out the controller brings it back to 3, so repeated calls don't pile
    // up references.
    HandOutImporterController(&again);
    EXPECT_EQ(again, out);
    EXPECT_EQ(c->RefCount(), 3u);  // ours, the singleton's, the one handed out
    again->Release();
    // Setting null drops the singleton's reference. With the handed-out one released just before,
    // the count goes from 3 through 2 to 1.
    SetImporterController(nullptr);
    EXPECT_EQ(c->RefCount(), 1u);
    IImporterController* none = nullptr;
    HandOutImporterController(&none);
    EXPECT_EQ(none, nullptr);
    // A null argument leaves nowhere to write; the call has to return without touching it.
    HandOutImporterController(nullptr);
}

// ---------------------------------------------------------------------------
// The import manager's registry through the host.

class FakeAtrium final : public IServerModule, public IImporterRegistry, public ComRefCount {
public:
    // Gives out one of two interface pointers to the same object. IUnknown is answered with the
    // IServerModule pointer each time, since COM compares objects by that address.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // The casts matter: the two base interfaces sit at different addresses in the object, so
        // storing a plain this would give callers the wrong one.
        if (iid == IUnknown::IID || iid == IServerModule::IID) *out = static_cast<IServerModule*>(this);
        else if (iid == IImporterRegistry::IID) *out = static_cast<IImporterRegistry*>(this);
        else return E_NOINTERFACE;
        // Reached on success alone, so a refused interface leaves the count as it was.
        AddRef();
        return S_OK;
    }
    // Both interfaces share this one count, so a reference taken through either keeps the whole
    // object alive.
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    HRESULT GetModuleName(WideString& name) override {
        name = u"Atrium";
        return S_OK;
    }
    HRESULT GetImporterCount(int32_t& count) override {
        // An arbitrary number that the registry test looks for, to be sure its call arrived at
        // this object.
        count = 3;
        return S_OK;
    }
    HRESULT ApplicationIdle() override { return S_OK; }
    HRESULT ReceiveNotification(IUnknown*) override { return S_OK; }
    // From here on the methods are placeholders. Those with an output set it to null, zero or
    // empty whatever they return, so a caller doesn't pick up an uninitialised value.
    HRESULT CreateDocument(const WideString&, const WideString&, IServerDocument*& d) override { d = nullptr; return E_NOTIMPL; }
    HRESULT DestroyDocument(IServerDocument*) override { return S_OK; }
    HRESULT GetClient(IClient*& c) override { c = nullptr; return E_NOTIMPL; }
    HRESULT GetCommandLauncher(ICommandLauncher*& l) override { l = nullptr; return S_OK; }
    HRESULT GetDocumentCount(int32_t& n) override { n = 0; return S_OK; }
    HRESULT GetDocument(int32_t, IServerDocument*& d) override { d = nullptr; return E_NOTIMPL; }
    HRESULT GetModuleHandle(HMODULE_T& h) override { h = nullptr; return S_OK; }
    HRESULT GetProcessControl(IProcessControl*& p) override { p = nullptr; return S_OK; }
    HRESULT GetViewCount(int32_t& n) override { n = 0; return S_OK; }
    HRESULT GetView(int32_t, IServerView*& v) override { v = nullptr; return E_NOTIMPL; }
    HRESULT CreateOptionsView(const WideString&, IExternalForm*& v) override { v = nullptr; return S_OK; }
    HRESULT CreateServerView(IUnknown*, IServerView*& v) override { v = nullptr; return S_OK; }
    HRESULT CreateServerDocView(IUnknown*, IUnknown*, IServerView*& v) override { v = nullptr; return S_OK; }
    HRESULT RemoveServerView(IServerView*) override { return S_OK; }
    HRESULT AddServerView(IServerView*) override { return S_OK; }
    HRESULT CreateDocumentShowOrHide(const WideString&, const WideString&, bool, IServerDocument*& d) override {
        d = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetImporter(int32_t, IImporterController*& c) override { c = nullptr; return E_NOTIMPL; }
    HRESULT GetImporterByName(const WideString&, IImporterController*& c) override { c = nullptr; return S_OK; }
    HRESULT FindImporterForFile(const WideString&, IImporterController*& c) override { c = nullptr; return S_OK; }
    HRESULT GetImporterByDocKind(const WideString&, IImporterController*& c) override { c = nullptr; return S_OK; }
    HRESULT GetDocKindOfFile(const WideString&, WideString& k) override { k.clear(); return S_OK; }
};

class ImporterRegistry : public fwtest::HostFixture {};

// A suite name of its own, because GoogleTest doesn't allow TEST and TEST_F to share one.
TEST(ImporterRegistryWithoutHost, IsEmpty) {
    ComPtr<IImporterRegistry> registry = reinterpret_cast<IImporterRegistry*>(0);
    GetImporterRegistry(registry);
    EXPECT_FALSE(registry);
}

TEST_F(ImporterRegistry, IsEmptyWhileTheHostHasNoImportManager) {
    host::Host& h = StartHost();
    EXPECT_FALSE(GetImporterRegistry());
    // A missing import manager is an ordinary state: the lookup gives an empty pointer and reports
    // no error to the host.
    EXPECT_TRUE(h.ReportedErrors().empty());
}

TEST_F(ImporterRegistry, IsTheImportManagersInterface) {
    host::Host& h = StartHost();
    ComPtr<FakeAtrium> atrium(new FakeAtrium);
    // Once registered, the fake is one of the host's modules, and the lookup below gets its
    // IImporterRegistry side, not the IServerModule pointer registered here.
    ASSERT_TRUE(h.RegisterServerModule(atrium.get()));
    ComPtr<IImporterRegistry> registry = GetImporterRegistry();
    ASSERT_TRUE(registry);
    EXPECT_EQ(registry.get(), static_cast<IImporterRegistry*>(atrium.get()));
    int32_t count = 0;
    EXPECT_EQ(registry->GetImporterCount(count), S_OK);
    EXPECT_EQ(count, 3);
}

TEST_F(ImporterRegistry, TheControllerTakesTheHostWindowForItsForms) {
    StartHost();
    // Zeroed first, so the handle found at the end must have been set after this point.
    LibraryApplication().OwnerWindow = 0;
    // Creating the controller is the step under test: it sets the owner window, so the host has to
    // be running by then.
    ComPtr<TImporterController> c = NewBase();
    HWND window = nullptr;
    ASSERT_EQ(Client()->GetApplicationHandle(window), S_OK);
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(LibraryApplication().OwnerWindow, reinterpret_cast<uintptr_t>(window));
}

}  // namespace
