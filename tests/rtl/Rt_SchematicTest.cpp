// The schematic helpers against the host's schematic server (the built
// Sch.dll, loaded here without a host) and a client that the test sets up.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"

namespace {

// A client whose documents kinds and server modules the test chooses.
class SchClient final : public IClient, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IClient)
    HRESULT StartServer(const WideString&, bool& started) override { started = false; return S_OK; }
    // Closing, showing and hiding report success without touching the document, so a helper that
    // calls them sees a willing host.
    HRESULT CloseDocument(IServerDocument*) override { return S_OK; }
    HRESULT GetApplicationHandle(HWND& h) override { h = nullptr; return S_OK; }
    HRESULT GetCount(int32_t& n) override { n = static_cast<int32_t>(servers.size()); return S_OK; }
    HRESULT GetCurrentView(IServerDocumentView*& v) override { v = nullptr; return S_OK; }
    HRESULT GetDocumentByPath(const WideString&, IServerDocument*& d) override { d = nullptr; return S_OK; }
    HRESULT GetMainWindowHandle(HWND& h) override { h = nullptr; return S_OK; }
    HRESULT GetStatusBar(IStatusBar*& s) override { s = nullptr; return S_OK; }
    // Lookup by index fails for each index; the tests put their modules in the map by name and
    // have them found by name.
    HRESULT GetServerModule(int32_t, IServerModule*& m) override { m = nullptr; return E_UNEXPECTED; }
    // An unknown name is no failure here: the result is S_OK with a null module. A caller
    // therefore has to test the pointer as well as the result, which is what the tests with an
    // emptied map rely on.
    HRESULT GetServerModuleByName(const WideString& name, IServerModule*& m) override {
        m = nullptr;
        auto it = servers.find(name);
        if (it != servers.end()) ComOut(&m, it->second.get());
        return S_OK;
    }
    HRESULT GetFreeFormsAtOnce(bool& f) override { f = true; return S_OK; }
    HRESULT OpenDocument(const WideString&, const WideString&, IServerDocument*& d) override {
        d = nullptr;
        return S_OK;
    }
    // The kind of the extension (ignoring case), empty when unknown.
    HRESULT GetDocumentKindOfFile(const WideString& path, WideString& kind) override {
        kind.clear();
        // ExtractFileExt keeps the dot, so "/work/top.SchDoc" gives ".SCHDOC", which the loop
        // compares with "." followed by the upper-cased extension of each kind.
        const AnsiString ext = UpperCase(ExtractFileExt(WideToAnsiString(path)));
        // The map is keyed by kind, so the search by extension has to visit the entries. A later
        // match would overwrite an earlier one, so two kinds must not share an extension.
        for (const auto& [k, e] : kinds)
            if ("." + UpperCase(e) == ext) kind = AnsiToWide(k);
        return S_OK;
    }
    HRESULT GetDefaultExtension(const WideString& kind, WideString& extension) override {
        extension.clear();
        // The keys are in upper case, so raising the kind first lets "sch" find the entry "SCH". A
        // key added in lower case could not be found here.
        auto it = kinds.find(UpperCase(WideToAnsiString(kind)));
        if (it != kinds.end()) extension = AnsiToWide(it->second);
        return S_OK;
    }
    HRESULT ShowDocument(IServerDocument*) override { return S_OK; }
    HRESULT HideDocument(IServerDocument*) override { return S_OK; }
    HRESULT GetHelpFileFromKeyword(const WideString&, WideString& f) override { f.clear(); return S_OK; }
    HRESULT GetNavigationSystem(INavigationSystem*& n) override { n = nullptr; return S_OK; }
    HRESULT GetGUIManager(IGUIManager*& m) override { m = nullptr; return S_OK; }
    HRESULT GetOptionsManager(IOptionsManager*& o) override { o = nullptr; return S_OK; }
    HRESULT CreateNewDocument(const WideString&, const WideString&, const WideString&, int32_t,
                              IServerDocument*& d) override {
        d = nullptr;
        return S_OK;
    }

    // Kinds in upper case, each with its extension written without the dot. Both lookups above
    // depend on this form.
    std::map<AnsiString, AnsiString> kinds{
        {"SCH", "SchDoc"}, {"SCHLIB", "SchLib"}, {"PCB", "PcbDoc"}, {"PCBLIB", "PcbLib"}};
    // Each entry holds a counted reference to its module. The client therefore has to go, or the
    // map has to be emptied, before the library with the module's code may be closed.
    std::map<WideString, ComPtr<IServerModule>> servers;
};

// A module named "SCH" that is no schematic server.
class PlainModule final : public IServerModule, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IServerModule)
    HRESULT ApplicationIdle() override { return S_OK; }
    HRESULT ReceiveNotification(IUnknown*) override { return S_OK; }
    HRESULT CreateDocument(const WideString&, const WideString&, IServerDocument*& d) override { d = nullptr; return S_OK; }
    HRESULT DestroyDocument(IServerDocument*) override { return S_OK; }
    HRESULT GetClient(IClient*& c) override { c = nullptr; return S_OK; }
    HRESULT GetCommandLauncher(ICommandLauncher*& l) override { l = nullptr; return S_OK; }
    HRESULT GetDocumentCount(int32_t& n) override { n = 0; return S_OK; }
    HRESULT GetDocument(int32_t, IServerDocument*& d) override { d = nullptr; return E_UNEXPECTED; }
    HRESULT GetModuleHandle(HMODULE_T& h) override { h = nullptr; return S_OK; }
    // Gives the name the schematic server is looked up by, so only the interfaces the module
    // supports can tell it from the real server.
    HRESULT GetModuleName(WideString& n) override { n = u"SCH"; return S_OK; }
    HRESULT GetProcessControl(IProcessControl*& c) override { c = nullptr; return S_OK; }
    HRESULT GetViewCount(int32_t& n) override { n = 0; return S_OK; }
    HRESULT GetView(int32_t, IServerView*& v) override { v = nullptr; return E_UNEXPECTED; }
    HRESULT CreateOptionsView(const WideString&, IExternalForm*& v) override { v = nullptr; return S_OK; }
    HRESULT CreateServerView(IUnknown*, IServerView*& v) override { v = nullptr; return S_OK; }
    HRESULT CreateServerDocView(IUnknown*, IUnknown*, IServerView*& v) override { v = nullptr; return S_OK; }
    HRESULT RemoveServerView(IServerView*) override { return S_OK; }
    HRESULT AddServerView(IServerView*) override { return S_OK; }
    HRESULT CreateDocumentShowOrHide(const WideString&, const WideString&, bool, IServerDocument*& d) override {
        d = nullptr;
        return S_OK;
    }
};

// Passes the container calls through and counts the iterators handed back.
class CountingContainer final : public ISch_BasicContainer, public ComRefCount {
public:
    // Keeps a reference of its own to the wrapped container, which thus lives at least as long as
    // the wrapper.
    explicit CountingContainer(ComPtr<ISch_BasicContainer> inner) : inner_(std::move(inner)) {}
    QUORIN_IUNKNOWN_IMPL(ISch_BasicContainer)
    HRESULT GetState_ObjectId(int32_t& v) override { return inner_->GetState_ObjectId(v); }
    HRESULT GetState_OwnerDocument(ISch_Document*& v) override { return inner_->GetState_OwnerDocument(v); }
    HRESULT GetState_Container(ISch_BasicContainer*& v) override { return inner_->GetState_Container(v); }
    HRESULT AddSchObject(ISch_BasicContainer* o) override { return inner_->AddSchObject(o); }
    HRESULT RemoveSchObject(ISch_BasicContainer* o) override { return inner_->RemoveSchObject(o); }
    HRESULT SchIterator_Create(ISch_Iterator*& it) override {
        // Counted before the call goes on, so a creation that fails would count as well.
        ++created;
        return inner_->SchIterator_Create(it);
    }
    // The iterator was made by the inner container, so it goes back to that one. A finder that
    // returns early without coming here leaves destroyed behind created.
    HRESULT SchIterator_Destroy(ISch_Iterator* it) override {
        ++destroyed;
        return inner_->SchIterator_Destroy(it);
    }
    HRESULT ObjectReference(TSchObjectHandle& h) override { return inner_->ObjectReference(h); }
    HRESULT Replicate(ISch_BasicContainer*& c) override { return inner_->Replicate(c); }
    int created = 0, destroyed = 0;

private:
    ComPtr<ISch_BasicContainer> inner_;
};

using ServerFactoryProc = HRESULT (*)(IClient*, IServerModule**);

// Loads the server library for each test, has its factory make a module for the test's client, and
// installs that client for the whole program. The tests then reach the same server in two ways:
// directly through server_ to make objects, and through the client's module map, as the helpers
// under test do.
class RtSchematic : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW resolves the library's symbols at once, so a missing one shows up here and not
        // in the middle of a test. RTLD_LOCAL keeps its symbols from being used to resolve those
        // of libraries loaded later.
        library_ = ::dlopen(QUORIN_SYSTEM_DIR "/Sch.dll", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << "build Sch.dll first: " << ::dlerror();
        auto factory = reinterpret_cast<ServerFactoryProc>(::dlsym(library_, "ServerFactory"));
        ASSERT_NE(factory, nullptr);
        client_ = new SchClient;
        IServerModule* raw = nullptr;
        ASSERT_EQ(factory(client_.get(), &raw), S_OK);
        // The factory hands over a reference that is already counted, so it is attached. Taking a
        // further count here would keep the module alive beyond TearDown.
        module_ = ComPtr<IServerModule>::attach(raw);
        client_->servers[u"SCH"] = module_;
        // The helpers take the client from this global setting, so the module is registered under
        // its name before the client is made known.
        SetClient(client_.get());
        server_ = module_.as<ISch_ServerInterface>();
        ASSERT_TRUE(server_);
    }
    // Runs also when an assertion in SetUp failed, so each member may still be null here. The
    // order counts: the global client goes first, then all references, and dlclose comes last
    // because the code that releases the objects lies in the library.
    void TearDown() override {
        SetClient(nullptr);
        server_ = nullptr;
        // The client's map holds a reference to the module too, so it must be gone before the
        // release of module_ can be the last one.
        client_ = nullptr;
        module_ = nullptr;  // the last reference: the module and its documents go
        if (library_) ::dlclose(library_);
    }

    // Makes a free object, one that is in no container yet, and returns it as the interface T. The
    // kind passed has to be one that supports T, since the result of the conversion is not checked
    // here.
    template <class T>
    ComPtr<T> Make(int32_t kind) {
        ComPtr<ISch_BasicContainer> o;
        // EXPECT is used in the helpers that return a value, because the ASSERT macros of
        // GoogleTest leave the function with a plain return and so need a void function.
        EXPECT_EQ(server_->SchObjectFactory(kind, 0, *o.put()), S_OK);
        return o.as<T>();
    }
    // The pin gets its name before it goes into the container. The order of the calls is the order
    // in which the pins are added, on which the finder test depends.
    ComPtr<ISch_Pin> AddPin(ISch_BasicContainer* to, const char16_t* name) {
        ComPtr<ISch_Pin> pin = Make<ISch_Pin>(eSchPin);
        pin->SetState_Name(name);
        EXPECT_EQ(to->AddSchObject(pin.get()), S_OK);
        return pin;
    }
    // Works in two steps: the module creates the document under the path, then the server is asked
    // for the schematic document of the same path. Both calls need exactly the same string.
    ComPtr<ISch_Document> Sheet(const char16_t* path) {
        IServerDocument* raw = nullptr;
        EXPECT_EQ(module_->CreateDocument(u"SCH", path, raw), S_OK);
        // Takes over the reference that CreateDocument returned and holds it until the lookup
        // below is done. The caller goes on with the schematic document alone.
        ComPtr<IServerDocument> keep = ComPtr<IServerDocument>::attach(raw);
        ComPtr<ISch_Document> doc;
        EXPECT_EQ(server_->GetSchDocumentByPath(path, *doc.put()), S_OK);
        return doc;
    }
    // The collectors put these handles in their lists, not interface pointers, so expected entries
    // are built with this function and not with get().
    static void* Ref(ISch_BasicContainer* o) {
        TSchObjectHandle h = nullptr;
        EXPECT_EQ(o->ObjectReference(h), S_OK);
        return h;
    }
    // Copies the entries by value, so that one vector comparison checks their number, order and
    // identity, and the list itself may go at the end of the expression.
    static std::vector<void*> Entries(const TList& list) {
        std::vector<void*> v;
        for (int i = 0; i < list.Count(); ++i) v.push_back(list.Items(i));
        return v;
    }

    void* library_ = nullptr;
    ComPtr<SchClient> client_;
    ComPtr<IServerModule> module_;
    ComPtr<ISch_ServerInterface> server_;
};

TEST_F(RtSchematic, ServerComesFromTheClientsModuleNamedSch) {
    EXPECT_EQ(GetSchServer().get(), server_.get());
    // Replaces only the map's reference; the real module lives on through module_.
    client_->servers[u"SCH"] = ComPtr<IServerModule>(new PlainModule);
    EXPECT_FALSE(GetSchServer()) << "a module that is no schematic server";
    client_->servers.clear();
    EXPECT_FALSE(GetSchServer());
    // Now even the client is missing, one step further than a client without the module. Both give
    // a null server and no exception.
    SetClient(nullptr);
    EXPECT_FALSE(GetSchServer());
}

TEST_F(RtSchematic, FindersTakeTheFirstNameIgnoringCaseAndHandTheIteratorBack) {
    ComPtr<ISch_Component> c = Make<ISch_Component>(eSchComponent);
    ComPtr<ISch_Pin> upper = AddPin(c.get(), u"A1");
    ComPtr<ISch_Pin> lower = AddPin(c.get(), u"a1");
    AddPin(c.get(), u"B");
    ComPtr<ISch_Parameter> value = Make<ISch_Parameter>(eSchParameter);
    value->SetState_Name(u"Value");
    ASSERT_EQ(c->AddSchObject(value.get()), S_OK);

    // The wrapper forwards to c, so the pins and the parameter are the same objects, while each
    // iterator request through it is counted.
    ComPtr<CountingContainer> counted(new CountingContainer(c.as<ISch_BasicContainer>()));
    // Both "A1" and "a1" match when case is ignored. The one added first wins, although the second
    // is spelled exactly as asked.
    EXPECT_EQ(FindSchPinByName(counted.get(), "a1").get(), upper.get());
    // The inner call searches c directly and so adds nothing to the counts checked below.
    EXPECT_EQ(FindSchPinByName(counted.get(), "B").as<ISch_BasicContainer>().get(),
              FindSchPinByName(c.get(), "b").as<ISch_BasicContainer>().get());
    EXPECT_FALSE(FindSchPinByName(counted.get(), "Value")) << "parameters are no pins";
    EXPECT_EQ(FindSchParameterByName(counted.get(), "VALUE").get(), value.get());
    EXPECT_FALSE(FindSchParameterByName(counted.get(), "A1"));
    // Five searches went through the wrapper: "a1", "B" and "Value" for pins, "VALUE" and "A1" for
    // parameters. Two of them found nothing, so the equal counts cover hits and misses alike.
    EXPECT_EQ(counted->created, 5);
    EXPECT_EQ(counted->destroyed, 5);

    // No pins at all: none, and the iterator still goes back.
    ComPtr<CountingContainer> empty(new CountingContainer(Make<ISch_BasicContainer>(eSchComponent)));
    EXPECT_FALSE(FindSchPinByName(empty.get(), "1"));
    EXPECT_EQ(empty->created, 1);
    EXPECT_EQ(empty->destroyed, 1);
    // A null container gives a null result; no iterator can be asked for.
    EXPECT_FALSE(FindSchPinByName(nullptr, "1"));
}

TEST_F(RtSchematic, CollectorsListReferencesInTheHostsOrder) {
    ComPtr<ISch_Document> sheet = Sheet(u"/work/top.SchDoc");
    ComPtr<ISch_Component> first = Make<ISch_Component>(eSchComponent);
    ComPtr<ISch_Component> second = Make<ISch_Component>(eSchComponent);
    ComPtr<ISch_Wire> wire = Make<ISch_Wire>(eSchWire);
    // The wire is added between the two components, so the lists below show both that the filter
    // works and that the order of adding is kept. The casts give the braced list a single element
    // type.
    for (ISch_BasicContainer* o : {static_cast<ISch_BasicContainer*>(first.get()),
                                   static_cast<ISch_BasicContainer*>(wire.get()),
                                   static_cast<ISch_BasicContainer*>(second.get())})
        ASSERT_EQ(sheet->AddSchObject(o), S_OK);
    EXPECT_EQ(Entries(*GetSchComponents(sheet.get())), (std::vector<void*>{Ref(first.get()), Ref(second.get())}));
    // The set names the wire first, yet the result follows the order on the sheet: first, wire,
    // second.
    EXPECT_EQ(Entries(*GetSchChildObjects(sheet.get(), MkSet({eSchWire, eSchComponent}))),
              (std::vector<void*>{Ref(first.get()), Ref(wire.get()), Ref(second.get())}));

    ComPtr<ISch_Implementation> a = Make<ISch_Implementation>(eSchImplementation);
    ComPtr<ISch_Implementation> b = Make<ISch_Implementation>(eSchImplementation);
    ASSERT_EQ(first->AddSchObject(a.get()), S_OK);
    ASSERT_EQ(first->AddSchObject(b.get()), S_OK);
    EXPECT_EQ(Entries(*GetSchImplementations(first.get())), (std::vector<void*>{Ref(a.get()), Ref(b.get())}));
    // The component has a comment parameter from the start, so the list of parameters holds one
    // entry although the test added none.
    ComPtr<ISch_Parameter> comment;
    ASSERT_EQ(first->GetState_SchComment(*comment.put()), S_OK);
    EXPECT_EQ(Entries(*GetSchParameters(first.get())), std::vector<void*>{Ref(comment.get())});
    ComPtr<ISch_Pin> pin = AddPin(first.get(), u"1");
    // By now the component also holds two implementations and its comment; only the pin may
    // appear.
    EXPECT_EQ(Entries(*GetComponentPinList(first.get())), std::vector<void*>{Ref(pin.get())});
    EXPECT_EQ(GetSchImplementations(second.get())->Count(), 0) << "none gives an empty list";
    // A null container also gives an empty list, so callers can read Count without testing the
    // result first.
    EXPECT_EQ(GetSchComponents(nullptr)->Count(), 0);
}

TEST_F(RtSchematic, AddingToAContainerTakesWhatIsAnObjectInOrder) {
    ComPtr<ISch_Component> c = Make<ISch_Component>(eSchComponent);
    ComPtr<ISch_Pin> one = Make<ISch_Pin>(eSchPin), two = Make<ISch_Pin>(eSchPin);
    // Its address is neither null nor a reference to a schematic object, so the helper has to
    // recognise real objects and not merely skip null entries.
    int notAnObject = 0;
    TList list;
    list.Add(Ref(one.get()));
    list.Add(&notAnObject);
    list.Add(nullptr);
    list.Add(Ref(two.get()));

    AddObjectsToSchContainer(nullptr, &list);
    ComPtr<ISch_BasicContainer> container;
    ASSERT_EQ(one->GetState_Container(*container.put()), S_OK);
    EXPECT_FALSE(container) << "no container: nothing happens";

    AddObjectsToSchContainer(c.get(), &list);
    // Of the four entries the two pins go in, in list order; the foreign address and the null are
    // passed over without an error.
    EXPECT_EQ(Entries(*GetComponentPinList(c.get())), (std::vector<void*>{Ref(one.get()), Ref(two.get())}));
}

TEST_F(RtSchematic, AFailedAddRaisesAndKeepsWhatWasAdded) {
    // A pin serves as the container because it accepts a line but refuses a component, which makes
    // the second of the two adds fail.
    ComPtr<ISch_Pin> holder = Make<ISch_Pin>(eSchPin);
    ComPtr<ISch_Line> line = Make<ISch_Line>(eSchLine);
    ComPtr<ISch_Component> component = Make<ISch_Component>(eSchComponent);
    TList list;
    list.Add(Ref(line.get()));
    list.Add(Ref(component.get()));
    EXPECT_THROW(AddObjectsToSchContainer(holder.get(), &list), EOleException);
    ComPtr<ISch_BasicContainer> container;
    // There is no rollback: the entry before the failing one stays in the container, so a caller
    // that catches the exception has to expect a partly filled one.
    ASSERT_EQ(line->GetState_Container(*container.put()), S_OK);
    EXPECT_TRUE(container) << "the line went in before the component failed";
}

TEST_F(RtSchematic, DestroyThroughTheServerClearsTheReference) {
    ComPtr<ISch_Component> component = Make<ISch_Component>(eSchComponent);
    ComPtr<ISch_Implementation> implementation = Make<ISch_Implementation>(eSchImplementation);
    ComPtr<ISch_Parameter> parameter = Make<ISch_Parameter>(eSchParameter);
    // The second references keep the objects reachable after the helper has cleared the first
    // ones, so the test can ask them what became of them.
    ComPtr<ISch_Component> c2 = component;
    ComPtr<ISch_Implementation> i2 = implementation;
    ComPtr<ISch_Parameter> p2 = parameter;
    DestroySchObject(component);
    DestroySchObject(implementation);
    DestroySchObject(parameter);
    EXPECT_FALSE(component);
    EXPECT_FALSE(implementation);
    EXPECT_FALSE(parameter);
    int32_t id = 0;
    // A destroyed object still answers calls but fails them with E_UNEXPECTED. A mere release
    // would have left it working, as the next test shows.
    EXPECT_EQ(c2->GetState_ObjectId(id), E_UNEXPECTED);
    EXPECT_EQ(i2->GetState_ObjectId(id), E_UNEXPECTED);
    EXPECT_EQ(p2->GetState_ObjectId(id), E_UNEXPECTED);
    ComPtr<ISch_Component> none;
    // An empty pointer is accepted and stays empty.
    DestroySchObject(none);
    EXPECT_FALSE(none);
}

TEST_F(RtSchematic, DestroyWithoutASchServerOnlyLetsGo) {
    ComPtr<ISch_Component> component = Make<ISch_Component>(eSchComponent);
    ComPtr<ISch_Component> kept = component;
    // The helper looks for the server through the client and no longer finds it, while server_
    // still works for the test itself.
    client_->servers.clear();
    DestroySchObject(component);
    EXPECT_FALSE(component);
    int32_t id = 0;
    EXPECT_EQ(kept->GetState_ObjectId(id), S_OK) << "nobody destroyed it";
    EXPECT_EQ(id, eSchComponent);
    SetClient(nullptr);
    // Make uses server_ directly, so an object can be made even with no client set.
    ComPtr<ISch_Parameter> parameter = Make<ISch_Parameter>(eSchParameter);
    DestroySchObject(parameter);
    EXPECT_FALSE(parameter);
}

TEST_F(RtSchematic, FileNameForAKind) {
    // The rows show these rules. A file that already has the kind's extension keeps its name,
    // letter case included. Otherwise the kind's extension replaces the old one, and for SCH the
    // old one is first kept in the name: top.dsn becomes top_dsn.SchDoc, but top.PcbDoc for PCB. A
    // dot in a folder name is no extension, and the name with a semicolon comes back unchanged.
    struct Case {
        const char* file;
        const char* kind;
        const char* expected;
    } cases[] = {
        {"/work/top.dsn", "SCH", "/work/top_dsn.SchDoc"},
        {"/work/top.dsn", "PCB", "/work/top.PcbDoc"},
        {"/work/lib.SchLib", "SCH", "/work/lib_SchLib.SchDoc"},
        {"/work/lib.SchLib", "SCHLIB", "/work/lib.SchLib"},
        {"/work/lib.schlib", "SCHLIB", "/work/lib.schlib"},
        {"/work/board.PcbLib", "PCBLIB", "/work/board.PcbLib"},
        {"/work/board.PcbLib", "PCB", "/work/board.PcbDoc"},
        {"/work/top.SchDoc", "SCH", "/work/top.SchDoc"},
        {"/work/top.SchDoc", "sch", "/work/top.SchDoc"},
        {"/work/noext", "SCH", "/work/noext.SchDoc"},
        {"/work/noext", "PCB", "/work/noext.PcbDoc"},
        {"/work/a.b/c.asc", "SCHLIB", "/work/a.b/c.SchLib"},
        {"/work/a;b.dsn", "SCH", "/work/a;b.dsn"},
    };
    for (const auto& c : cases) EXPECT_EQ(MakeFileNameForKind(c.file, c.kind), c.expected) << c.file << " " << c.kind;
}

}  // namespace
