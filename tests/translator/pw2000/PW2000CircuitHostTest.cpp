// The circuit import run inside a host started in a temporary install
// folder: what it asks of the host (zoom, the binary save, closing the
// sheet) and what it does without a target project.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "HostApi.h"
#include "PWCircuitWriter.h"
#include "PWLinesSection.h"
#include "PW_Circuit.h"
#include "PW_DataModel.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Importer.h"
#include "RT_Workspace.h"
#include "SchInterfaces.h"

namespace {

namespace fs = std::filesystem;
using namespace pwfixture;


// The host's schematic server, except that it makes no net labels: a macro
// conversion (which places net labels on the macro's pins) then raises.
class TNoNetLabelServer final : public ISch_ServerInterface, public ComRefCount {
public:
    // Takes over the caller's reference to the real schematic server. inner_ must not be null,
    // because the forwarding methods below call through it without a check.
    explicit TNoNetLabelServer(ComPtr<ISch_ServerInterface> inner) : inner_(std::move(inner)) {}
    QUORIN_IUNKNOWN_IMPL(ISch_ServerInterface)
    HRESULT GetState_SchPreferences(ISch_Preferences*& value) override { return inner_->GetState_SchPreferences(value); }
    // Compares only the object kind, so each other kind still comes from the host and a sheet can
    // be built up to the first net label.
    HRESULT SchObjectFactory(int32_t kind, int32_t mode, ISch_BasicContainer*& object) override {
        if (kind == eSchNetLabel) {
            // The answer is success with a null object rather than a failure code. A caller that
            // tests only the HRESULT goes on with a null pointer, so it is the pointer that has to
            // be looked at.
            object = nullptr;
            ++refused;
            return S_OK;
        }
        return inner_->SchObjectFactory(kind, mode, object);
    }
    HRESULT DestroySchObject(ISch_BasicContainer* object) override { return inner_->DestroySchObject(object); }
    HRESULT GetSchDocumentByPath(const WideString& path, ISch_Document*& document) override {
        return inner_->GetSchDocumentByPath(path, document);
    }
    HRESULT GetCurrentSchDocument(ISch_Document*& document) override { return inner_->GetCurrentSchDocument(document); }
    HRESULT GetState_SchFontManager(ISch_FontManager*& value) override { return inner_->GetState_SchFontManager(value); }
    HRESULT LoadComponentFromLibrary(const WideString& library, const WideString& reference,
                                     ISch_Component*& component) override {
        return inner_->LoadComponentFromLibrary(library, reference, component);
    }
    HRESULT GetSchObjectFromHandle(TSchObjectHandle handle, ISch_BasicContainer*& object) override {
        return inner_->GetSchObjectFromHandle(handle, object);
    }
    HRESULT MeasureText(const WideString& text, int32_t font, int32_t& width, int32_t& height) override {
        return inner_->MeasureText(text, font, width, height);
    }
    // Raised once for each net label asked for. The macro test reads it to prove that the import
    // got as far as the labels and did not fail for some earlier reason.
    int refused = 0;

private:
    ComPtr<ISch_ServerInterface> inner_;
};

// The host's client, whose "SCH" server module answers with the server
// above (callers only ask the module for its schematic server interface).
class TNoNetLabelClient final : public IClient, public ComRefCount {
public:
    // server stays null when the wrapped client has no "SCH" module or the module query fails; the
    // name lookup below then falls through to the host. attach() takes over the reference that
    // GetServerModuleByName handed out, so the module is released once the schematic interface has
    // been queried from it.
    explicit TNoNetLabelClient(ComPtr<IClient> inner) : inner_(std::move(inner)) {
        IServerModule* raw = nullptr;
        if (SUCCEEDED(inner_->GetServerModuleByName(u"SCH", raw)) && raw)
            server = ComPtr<TNoNetLabelServer>(new TNoNetLabelServer(ComPtr<IServerModule>::attach(raw).as<ISch_ServerInterface>()));
    }
    // Answers for IClient and IUnknown itself, so that asking for the client again leads back to
    // this wrapper. Other interfaces are answered by the wrapped client, and calls made through
    // those do not pass through this class.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IClient::IID || iid == IUnknown::IID) {
            *out = static_cast<IClient*>(this);
            // The pointer handed out carries a reference of its own, which the caller gives back
            // with Release.
            AddRef();
            return S_OK;
        }
        return inner_->QueryInterface(iid, out);
    }
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }
    // Replaces the module only for the exact name "SCH" and only when the constructor could wrap
    // it; other names get the host's module.
    HRESULT GetServerModuleByName(const WideString& name, IServerModule*& module) override {
        if (name == u"SCH" && server) {
            // Only QueryInterface is asked of it, the first slot of every interface.
            server->AddRef();
            // The two static casts select the IUnknown part of the schematic interface, and the
            // reinterpret cast only relabels that address. The result must therefore never be used
            // for a method of IServerModule itself: its slot would hold a method of
            // ISch_ServerInterface. The reference added just before is the one the caller will
            // release.
            module = reinterpret_cast<IServerModule*>(static_cast<IUnknown*>(static_cast<ISch_ServerInterface*>(server.get())));
            return S_OK;
        }
        return inner_->GetServerModuleByName(name, module);
    }
    // This and the methods below it pass straight to the wrapped client, so documents opened,
    // saved or closed during the import are the host's own and can be looked up there afterwards.
    HRESULT StartServer(const WideString& n, bool& s) override { return inner_->StartServer(n, s); }
    HRESULT CloseDocument(IServerDocument* d) override { return inner_->CloseDocument(d); }
    HRESULT GetApplicationHandle(HWND& h) override { return inner_->GetApplicationHandle(h); }
    HRESULT GetCount(int32_t& c) override { return inner_->GetCount(c); }
    HRESULT GetCurrentView(IServerDocumentView*& v) override { return inner_->GetCurrentView(v); }
    HRESULT GetDocumentByPath(const WideString& p, IServerDocument*& d) override { return inner_->GetDocumentByPath(p, d); }
    HRESULT GetMainWindowHandle(HWND& h) override { return inner_->GetMainWindowHandle(h); }
    HRESULT GetStatusBar(IStatusBar*& s) override { return inner_->GetStatusBar(s); }
    HRESULT GetServerModule(int32_t i, IServerModule*& m) override { return inner_->GetServerModule(i, m); }
    HRESULT GetFreeFormsAtOnce(bool& f) override { return inner_->GetFreeFormsAtOnce(f); }
    HRESULT OpenDocument(const WideString& k, const WideString& p, IServerDocument*& d) override {
        return inner_->OpenDocument(k, p, d);
    }
    HRESULT GetDocumentKindOfFile(const WideString& p, WideString& k) override { return inner_->GetDocumentKindOfFile(p, k); }
    HRESULT GetDefaultExtension(const WideString& k, WideString& e) override { return inner_->GetDefaultExtension(k, e); }
    HRESULT ShowDocument(IServerDocument* d) override { return inner_->ShowDocument(d); }
    HRESULT HideDocument(IServerDocument* d) override { return inner_->HideDocument(d); }
    HRESULT GetHelpFileFromKeyword(const WideString& k, WideString& f) override { return inner_->GetHelpFileFromKeyword(k, f); }
    HRESULT GetNavigationSystem(INavigationSystem*& n) override { return inner_->GetNavigationSystem(n); }
    HRESULT GetGUIManager(IGUIManager*& g) override { return inner_->GetGUIManager(g); }
    HRESULT GetOptionsManager(IOptionsManager*& o) override { return inner_->GetOptionsManager(o); }
    HRESULT CreateNewDocument(const WideString& k, const WideString& n, const WideString& c, int32_t r,
                              IServerDocument*& d) override {
        return inner_->CreateNewDocument(k, n, c, r, d);
    }
    // Public so that the test can check that the wrapping worked and read the count of refused
    // labels.
    ComPtr<TNoNetLabelServer> server;

private:
    ComPtr<IClient> inner_;
};

// Gives each test a running host, a folder tree of its own and a device library already imported
// into libs/. The circuit tests then build new models on the same paths.
class PW2000CircuitHost : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time apart. The trailing slash
        // matters, since the paths below are made by plain concatenation.
        root_ = (fs::temp_directory_path() / ("pw2000host_" + std::to_string(::getpid()))).string() + "/";
        // Clears what a crashed earlier run with the same process id may have left behind.
        fs::remove_all(root_);
        fs::create_directories(root_ + "install/System");
        // The install folder is filled with both modules before the host is started on it.
        fs::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/Sch.dll", root_ + "install/System/Sch.dll");
        fs::copy_file(HEARTH_LIBRARY, root_ + "install/System/Hearth.DLL");
        host::HostConfig config;
        config.installFolder = root_ + "install/";
        config.settingsFolder = root_ + "home/";
        // StartHost returns a reference, so the fixture only borrows the host; StopHost in
        // TearDown ends it.
        host_ = &host::StartHost(config);
        SetClient(host_->Client());
        WriteFile(root_ + "DEVICE.LIB", DeviceLibBytes(CircuitDeviceLib()));
        // An empty user library is enough here. The macro test overwrites this file with one that
        // has macros and imports the libraries again.
        WriteFile(root_ + "USER.LIB", UserLibBytes(UserLib{}));
        // This model is local and ends with SetUp; what the tests use of it is the output it
        // leaves under libs/.
        TPlexwrighterDataModel model;
        Paths(model);
        model.LibraryImport = model.ImportDeviceLib = true;
        ASSERT_TRUE(model.ImportLibraries(false, nullptr, nullptr, root_ + "libs/", nullptr));
        // Drops the processes recorded so far, so that the zooms and saves the tests count start
        // after the library import.
        host_->ClearProcesses();
    }
    // Runs even when an ASSERT in SetUp has failed, hence the check for a host. The client is
    // taken away before the host behind it stops, and the folder goes last, after the host that
    // was started on it.
    void TearDown() override {
        SetClient(nullptr);
        if (host::CurrentHost()) host::StopHost();
        FinalizeWorkspaceUnit();
        fs::remove_all(root_);
    }
    // Library import and circuit import have to agree on these four paths, so each model in this
    // fixture gets them here.
    void Paths(TPlexwrighterDataModel& model) {
        model.DeviceLibPath = root_ + "DEVICE.LIB";
        model.UserLibPath = root_ + "USER.LIB";
        model.LibraryOutputFolder = root_ + "libs/";
        model.ModelOutputFolder = root_ + "libs/models/";
    }
    std::string root_;
    host::Host* host_ = nullptr;
};

TEST_F(PW2000CircuitHost, TheSheetIsZoomedSavedBinaryAndClosedAndNoProjectMeansNoSettingsFile) {
    WriteFile(root_ + "minimal.CKT", CircuitText(MinimalCircuit()));
    const std::string out = root_ + "out/";
    fs::create_directories(out);
    TPlexwrighterDataModel model;
    Paths(model);
    model.CircuitImport = model.UseLoadedDevices = true;
    model.CircuitFilePath = root_ + "minimal.CKT";
    // The section is held by a ComPtr and only lent to the import, so its lines can still be read
    // after the call.
    ComPtr<TLinesSection> log(new TLinesSection);
    EXPECT_TRUE(model.ImportCircuit(false, nullptr, nullptr, out, log.get()));
    // The sheet takes the base name of the circuit file: minimal.CKT becomes minimal.SchDoc in the
    // output folder.
    const std::string sheet = out + "minimal.SchDoc";
    EXPECT_TRUE(fs::exists(sheet));
    // The sheet's view is zoomed to level 4, and the built sheet saved
    // in the binary format after that (the save of the new, empty sheet
    // comes before).
    size_t zooms = 0, savesAfter = 0;
    // The records are walked in the order the host keeps them. For save, zoom, save the first save
    // adds nothing because zooms is still 0, and the second makes savesAfter 1.
    for (const host::ProcessRecord& p : host_->Processes()) {
        if (p.process == "SCH:Zoom" && p.parameters == "ZoomLevel=4" && p.viewDocument == sheet) ++zooms;
        if (zooms && p.process == "Hearth:SaveObject" &&
            p.parameters == "SaveMode=Standard|ObjectKind=Document|FileFormat=BINARY")
            ++savesAfter;
    }
    EXPECT_EQ(zooms, 1u);
    EXPECT_EQ(savesAfter, 1u);
    // The sheet is closed once built.
    ComPtr<IServerDocument> open = ComFetch<IServerDocument>(
        [&](IServerDocument*& r) { return GetClient()->GetDocumentByPath(AnsiToWide(sheet), r); });
    EXPECT_FALSE(open);
    // Without a project: said once, and no ".cfg" anywhere.
    EXPECT_EQ(std::count(log->lines.begin(), log->lines.end(),
                         "0 The target project is required for the simulation settings file; none is written"),
              1);
    // Walks the whole root, so a settings file written beside the libraries or into the host's own
    // folders would be found too.
    for (const auto& entry : fs::recursive_directory_iterator(root_))
        EXPECT_NE(entry.path().extension(), ".cfg") << entry.path();
}

// A macro conversion that raises ends its circuit's build with the
// exception's line in the log and a failure; the sheet is still saved and
// closed.
TEST_F(PW2000CircuitHost, AMacroConversionThatRaisesIsLoggedAndTheSheetSavedAndClosed) {
    WriteFile(root_ + "USER.LIB", UserLibBytes(CircuitUserLib()));
    {
        // The block ends the library model before the circuit model below is made.
        TPlexwrighterDataModel libraries;
        Paths(libraries);
        libraries.LibraryImport = libraries.ImportDeviceLib = libraries.ImportUserLib = true;
        ASSERT_TRUE(libraries.ImportLibraries(false, nullptr, nullptr, root_ + "libs/", nullptr));
    }
    Circuit c = MinimalCircuit();
    CktDevice m;
    m.name = "MACA";
    m.x = 30;
    m.y = 20;
    m.designator = "M1";
    m.instance = "M1";
    c.devices.push_back(m);
    WriteFile(root_ + "macro.CKT", CircuitText(c));
    const std::string out = root_ + "out/";
    fs::create_directories(out);
    TPlexwrighterDataModel model;
    Paths(model);
    model.CircuitImport = model.UseLoadedDevices = true;
    model.CircuitFilePath = root_ + "macro.CKT";
    ComPtr<TLinesSection> log(new TLinesSection);
    ComPtr<TNoNetLabelClient> client(new TNoNetLabelClient(ComPtr<IClient>(host_->Client())));
    // Without a wrapped server the client would pass each call through, the conversion would meet
    // its net labels and the test would prove nothing.
    ASSERT_TRUE(client->server);
    SetClient(client.get());
    // The result is kept in a variable so that the host's own client is back in place before
    // anything is checked; the lookup of the sheet at the end goes through GetClient().
    const bool imported = model.ImportCircuit(false, nullptr, nullptr, out, log.get());
    SetClient(host_->Client());
    EXPECT_FALSE(imported);
    EXPECT_GT(client->server->refused, 0);
    size_t thrown = 0;
    // Compares whole lines, level number included, so the sum counts exact matches only; one
    // raised exception must give one line.
    for (const std::string& line : log->lines)
        thrown += line == std::to_string(cLogError) + " Exception thrown: The host made no net label for a macro";
    EXPECT_EQ(thrown, 1u) << ::testing::PrintToString(log->lines);
    const std::string sheet = out + "macro.SchDoc";
    EXPECT_TRUE(fs::exists(sheet));
    size_t saves = 0;
    for (const host::ProcessRecord& p : host_->Processes())
        saves += p.process == "Hearth:SaveObject" && p.parameters == "SaveMode=Standard|ObjectKind=Document|FileFormat=BINARY";
    // Only a lower bound: saving the new, empty sheet comes under this process as well, and the
    // order of the saves is not looked at here.
    EXPECT_GE(saves, 1u);
    ComPtr<IServerDocument> open = ComFetch<IServerDocument>(
        [&](IServerDocument*& r) { return GetClient()->GetDocumentByPath(AnsiToWide(sheet), r); });
    EXPECT_FALSE(open) << "the sheet is closed";
}

}  // namespace
