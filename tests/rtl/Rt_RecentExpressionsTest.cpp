/*
 * Checks the recent and favorite filter expression lists: how expressions and highlight options
 * are turned into text, and how the lists are kept between sessions. A small client backed by
 * nested maps stands in for the host. Creating a server module loads both lists and releasing it
 * writes them back, so a test starts a module, changes the lists, stops it, and then looks into
 * the maps or starts another module. The maps belong to the fixture and outlast each module, which
 * is what makes such a round trip possible.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "ExternalForm.h"
#include "RT_ClientAPI.h"
#include "RT_Runtime.h"
#include "RT_Startup.h"
#include "Rt_RecentExpressions.h"
#include "SysUtils.h"

QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace {

// The host's option store: sections of named texts per server.
using Store = std::map<WideString, std::map<WideString, std::map<WideString, WideString>>>;

// Reader and writer in one class, bound to one server name. It holds the store by reference, so
// what one instance writes, the next one sees; the store must outlive them.
class Options final : public IOptionsReader, public IOptionsWriter, public ComRefCount {
public:
    Options(Store& store, WideString server) : store_(store), server_(std::move(server)) {}
    QUORIN_IUNKNOWN_IMPL(IOptionsReader, IOptionsWriter)
    HRESULT ReadString(const WideString& section, const WideString& name, const WideString& def,
                       WideString& value) override {
        // Indexing creates the section even on a read, but the count check keeps a missing name
        // from being created, so tests can still ask whether a name was written.
        auto& s = store_[server_][section];
        value = s.count(name) ? s[name] : def;
        return S_OK;
    }
    HRESULT ValueExists(const WideString& section, const WideString& name, bool& exists) override {
        exists = store_[server_][section].count(name) != 0;
        return S_OK;
    }
    // Numbers are not served, so whatever the lists load from this store has to come through
    // ReadString; their count is kept as text too.
    HRESULT ReadInteger(const WideString&, const WideString&, int32_t, int32_t&) override { return E_NOTIMPL; }
    HRESULT WriteString(const WideString& section, const WideString& name, const WideString& value) override {
        store_[server_][section][name] = value;
        return S_OK;
    }
    // Takes all names of the section at once, including numbered ones beyond the length of a new,
    // shorter list.
    HRESULT EraseSection(const WideString& section) override {
        store_[server_].erase(section);
        return S_OK;
    }

private:
    Store& store_;
    WideString server_;
};

class OptionsManager final : public IOptionsManager, public ComRefCount {
public:
    explicit OptionsManager(Store& store) : store_(store) {}
    QUORIN_IUNKNOWN_IMPL(IOptionsManager)
    HRESULT GetOptionsReader(const WideString& server, const WideString&, IOptionsReader*& reader) override {
        // Each request gets a new object; the shared state is in the store alone.
        ComOut<IOptionsReader>(&reader, new Options(store_, server));
        return S_OK;
    }
    HRESULT GetOptionsWriter(const WideString& server, IOptionsWriter*& writer) override {
        ComOut<IOptionsWriter>(&writer, new Options(store_, server));
        return S_OK;
    }

private:
    Store& store_;
};

// A client with nothing but an option store.
class OptionsClient final : public IClient, public ComRefCount {
public:
    explicit OptionsClient(Store& store) : options(new OptionsManager(store)) {}
    QUORIN_IUNKNOWN_IMPL(IClient)
    HRESULT StartServer(const WideString&, bool& s) override { s = false; return S_OK; }
    HRESULT CloseDocument(IServerDocument*) override { return S_OK; }
    // An invented non-null value, not a real window; the main window below gets a different one.
    HRESULT GetApplicationHandle(HWND& h) override { h = reinterpret_cast<HWND>(uintptr_t(1)); return S_OK; }
    HRESULT GetCount(int32_t& n) override { n = 0; return S_OK; }
    HRESULT GetCurrentView(IServerDocumentView*& v) override { v = nullptr; return S_OK; }
    HRESULT GetDocumentByPath(const WideString&, IServerDocument*& d) override { d = nullptr; return S_OK; }
    HRESULT GetMainWindowHandle(HWND& h) override { h = reinterpret_cast<HWND>(uintptr_t(2)); return S_OK; }
    HRESULT GetStatusBar(IStatusBar*& s) override { s = nullptr; return S_OK; }
    // GetCount reports no modules, so every index is out of range and this fails, while the lookup
    // by name succeeds with null.
    HRESULT GetServerModule(int32_t, IServerModule*& m) override { m = nullptr; return E_UNEXPECTED; }
    HRESULT GetServerModuleByName(const WideString&, IServerModule*& m) override { m = nullptr; return S_OK; }
    HRESULT GetFreeFormsAtOnce(bool& f) override { f = true; return S_OK; }
    HRESULT OpenDocument(const WideString&, const WideString&, IServerDocument*& d) override { d = nullptr; return S_OK; }
    HRESULT GetDocumentKindOfFile(const WideString&, WideString& k) override { k.clear(); return S_OK; }
    HRESULT GetDefaultExtension(const WideString&, WideString& e) override { e.clear(); return S_OK; }
    HRESULT ShowDocument(IServerDocument*) override { return S_OK; }
    HRESULT HideDocument(IServerDocument*) override { return S_OK; }
    HRESULT GetHelpFileFromKeyword(const WideString&, WideString& f) override { f.clear(); return S_OK; }
    HRESULT GetNavigationSystem(INavigationSystem*& n) override { n = nullptr; return S_OK; }
    HRESULT GetGUIManager(IGUIManager*& m) override { m = nullptr; return S_OK; }
    // The one service with substance behind it; the others answer with nothing or a fixed value.
    HRESULT GetOptionsManager(IOptionsManager*& o) override {
        ComOut<IOptionsManager>(&o, options.get());
        return S_OK;
    }
    HRESULT CreateNewDocument(const WideString&, const WideString&, const WideString&, int32_t,
                              IServerDocument*& d) override {
        d = nullptr;
        return S_OK;
    }
    ComPtr<OptionsManager> options;
};

// The name "Filters" is the server key in the store and also becomes part of the section names and
// the history file name.
class TFilterServer final : public TServerModule {
public:
    explicit TFilterServer(IClient* client) : TServerModule(client, "Filters") {}
    void NewDocumentInstance(const WideString&, const WideString&, ComPtr<IServerDocument>& d) override { d = nullptr; }
};

class RecentExpressions_ : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time out of each other's folders.
        home = std::filesystem::temp_directory_path().string() + "/recent-" + std::to_string(::getpid());
        std::filesystem::create_directories(home);
        ::setenv("QUORIN_HOME", home.c_str(), 1);
        client = ComPtr<OptionsClient>(new OptionsClient(store));
    }
    void TearDown() override {
        // The module has to go first, because its release still writes the lists through the
        // client.
        module = nullptr;
        SetClient(nullptr);
        std::filesystem::remove_all(home);
    }
    // A server module made as the host makes it; the lists come with it.
    void StartModule() {
        IServerModule* raw = nullptr;
        // A failed ASSERT leaves only this helper, not the test that called it, so the tests check
        // the list pointers themselves before using them.
        ASSERT_EQ(CreateServerModule<TFilterServer>(&raw, client.get()), S_OK);
        // Takes over the reference already held in raw; an additional one would keep the module
        // alive after StopModule.
        module = ComPtr<IServerModule>::attach(raw);
    }
    // Drops the fixture's reference, which ends the module: the lists are saved and then freed.
    void StopModule() { module = nullptr; }
    // Creates an empty entry when the name is missing, so tests for absence use count on the store
    // instead.
    WideString Value(const char* section, const char* name) {
        return store[u"Filters"][AnsiToWide(section)][AnsiToWide(name)];
    }

    // Declared before client and module, so it is destroyed after them and their references to it
    // stay valid.
    Store store;
    std::string home;
    ComPtr<OptionsClient> client;
    ComPtr<IServerModule> module;
};

// The index operator gives the expression text, so the "(All)" entry appears as an empty string.
std::vector<std::string> Lines(TRecentExpressionList* list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list->Count(); ++i) lines.push_back((*list)[i]);
    return lines;
}

}  // namespace

TEST(ExpressionTexts, MultiLineExpressionsInOneValue) {
    const struct {
        const char* expression;
        const char* stored;
    } cases[] = {
        {"a|b\r\nc", "a||b|c"},
        {"IsPad", "IsPad"},
        {"x\r\n\r\ny", "x||y"},  // stored as written; read back as below
        {"", ""},
        {"||", "||||"},
    };
    // A bar in the expression is doubled and a line break becomes a single bar, which keeps a
    // multi-line expression in one option value.
    for (const auto& c : cases) EXPECT_EQ(EncodeExpressionText(c.expression), c.stored) << c.expression;
    EXPECT_EQ(DecodeExpressionText("a||b|c"), "a|b\r\nc");
    EXPECT_EQ(DecodeExpressionText("IsPad"), "IsPad");
    EXPECT_EQ(DecodeExpressionText("||||"), "||");
    // From the end, the last two bars pair up into one bar and the first is left as a line break.
    // Reading from the front would give the bar first.
    EXPECT_EQ(DecodeExpressionText("|||"), "\r\n|");  // read from the end
    EXPECT_EQ(DecodeExpressionText("x||y"), "x|y");
}

// The rows fix the bits: Select with Mask is 5 and Select with Zoom is 6, so Mask is 1, Zoom 2 and
// Select 4. An empty text means all flags and clearing, but once there is any text, an option not
// named is off. Clearing is accepted as Clear or as ClearExisting.
TEST(ExpressionTexts, HighlightOptions) {
    const struct {
        const char* text;
        uint8_t flags;
        bool clear;
    } cases[] = {
        {"Select=True|Zoom=False|Mask=True", 5, false},
        {"", 7, true},
        {"select=TRUE|zoom=true|mask=false|clear=true", 6, true},
        {"Select=True|Zoom=True|Clear=False|Mask=True", 7, false},
        {"ClearExisting=True", 0, true},
        {"Zoom=yes", 0, false},
    };
    for (const auto& c : cases) {
        // Both outputs start out wrong for the row, so one that is never written is noticed.
        uint8_t flags = 99;
        bool clear = !c.clear;
        HighlightParamsFromString(c.text, flags, clear);
        EXPECT_EQ(flags, c.flags) << c.text;
        EXPECT_EQ(clear, c.clear) << c.text;
    }
    TRecentExpression e;
    e.HighlightFlags = cHighlightSelect | cHighlightMask;
    e.ClearExisting = true;
    // All four options are written, the false ones too, always in this order.
    EXPECT_EQ(HighlightParamsToString(e), "Select=True|Zoom=False|Clear=True|Mask=True");
    // What is written reads back the same, the clear option included.
    uint8_t flags = 0;
    bool clear = false;
    HighlightParamsFromString(HighlightParamsToString(e), flags, clear);
    EXPECT_EQ(flags, e.HighlightFlags);
    EXPECT_TRUE(clear);
}

TEST_F(RecentExpressions_, ListsComeAndGoWithTheServerModule) {
    EXPECT_EQ(RecentExpressions(), nullptr);
    StartModule();
    TRecentExpressionList* recent = RecentExpressions();
    TFavoriteExpressionList* favorite = FavoriteExpressions();
    ASSERT_TRUE(recent && favorite);
    EXPECT_EQ(recent->ServerName, "Filters");
    EXPECT_EQ(recent->SectionName(), "Recent Filters Filter Expressions");
    EXPECT_EQ(favorite->SectionName(), "Favorite Filters Filter Expressions");
    // The recent list begins with the fixed "(All)" entry; the favorites have none and start
    // empty.
    ASSERT_EQ(recent->Count(), 1);
    EXPECT_TRUE(recent->Items(0)->IsAllEntry);
    EXPECT_EQ(recent->Items(0)->Description, "(All)");
    EXPECT_EQ(favorite->Count(), 0);
    EXPECT_EQ(recent->Items(5), nullptr);

    recent->Add("IsPad", "pads", true, cHighlightZoom);
    recent->Add("a|b\r\nc", "", false, cHighlightMask | cHighlightSelect);
    // An empty expression is refused, which is why the stored count below is 3: "(All)" and the
    // two real entries.
    recent->Add("", "ignored", false, 0);
    favorite->Add("InNet('GND')", "ground", false, 7);
    StopModule();
    EXPECT_EQ(RecentExpressions(), nullptr);

    EXPECT_EQ(Value("Recent Filters Filter Expressions", "NewFileFormat"), u"True");
    // Stored numbers start at 1 and "(All)" takes the first. It is counted but not written, so the
    // entry at index 1 is stored under number 2.
    EXPECT_EQ(Value("Recent Filters Filter Expressions", "RecentExpressionCount"), u"3");
    EXPECT_EQ(store[u"Filters"][u"Recent Filters Filter Expressions"].count(u"RecentExpression1"), 0u);
    EXPECT_EQ(Value("Recent Filters Filter Expressions", "RecentExpression2"), u"IsPad");
    EXPECT_EQ(Value("Recent Filters Filter Expressions", "RecentDescription2"), u"pads");
    EXPECT_EQ(Value("Recent Filters Filter Expressions", "RecentHighlightParams2"),
              u"Select=False|Zoom=True|Clear=True|Mask=False");
    EXPECT_EQ(Value("Recent Filters Filter Expressions", "RecentExpression3"), u"a||b|c");
    EXPECT_EQ(Value("Favorite Filters Filter Expressions", "FavoriteExpressionCount"), u"1");
    EXPECT_EQ(Value("Favorite Filters Filter Expressions", "FavoriteExpression1"), u"InNet('GND')");

    // The next module reads the same lists back, in order, options and all.
    StartModule();
    // Fetched again because the earlier lists were freed with their module and the old pointers
    // are dead.
    recent = RecentExpressions();
    ASSERT_TRUE(recent);
    EXPECT_EQ(Lines(recent), (std::vector<std::string>{"", "IsPad", "a|b\r\nc"}));
    EXPECT_EQ(recent->Items(1)->Description, "pads");
    EXPECT_TRUE(recent->Items(1)->ClearExisting);
    EXPECT_EQ(recent->Items(1)->HighlightFlags, cHighlightZoom);
    EXPECT_FALSE(recent->Items(2)->ClearExisting);
    EXPECT_EQ(recent->Items(2)->HighlightFlags, cHighlightMask | cHighlightSelect);
    EXPECT_EQ(Lines(FavoriteExpressions()), (std::vector<std::string>{"InNet('GND')"}));

    // A shorter list leaves no stale numbers behind.
    recent->Delete(2);
    StopModule();
    EXPECT_EQ(Value("Recent Filters Filter Expressions", "RecentExpressionCount"), u"2");
    // Index 2 was stored under number 3, so that name must be gone along with the lower count.
    EXPECT_EQ(store[u"Filters"][u"Recent Filters Filter Expressions"].count(u"RecentExpression3"), 0u);
}

TEST_F(RecentExpressions_, AnOldHistoryFileIsReadAsBlocksOfLines) {
    // The options say nothing of the new form: the history file is plain text.
    const std::string history = GetUserDataFolder() + "/FiltersRecentFilters.Txt";
    // Asserted before anything is written, so a wrong folder setting cannot overwrite a user's
    // real history.
    ASSERT_EQ(history.compare(0, home.size(), home), 0);  // in the test's own settings folder
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // module loads it. Binary mode keeps the line breaks as given. One or more empty lines
    // separate the expressions, a single break stays inside one, and the last needs no line end.
    std::ofstream(history, std::ios::binary) << "IsPad\r\nAnd IsTrack\r\n\r\nIsVia\r\n\r\n\r\nInNet('GND')";
    StartModule();
    TRecentExpressionList* recent = RecentExpressions();
    ASSERT_TRUE(recent);
    ASSERT_EQ(recent->HistoryFileName(), history);
    EXPECT_EQ(Lines(recent), (std::vector<std::string>{"", "IsPad\r\nAnd IsTrack", "IsVia", "InNet('GND')"}));
    // The plain text carries no options, so each entry gets the defaults of an empty option text:
    // all three flags and clearing.
    EXPECT_EQ(recent->Items(1)->HighlightFlags, 7);
    EXPECT_TRUE(recent->Items(1)->ClearExisting);
    EXPECT_EQ(recent->Items(1)->Description, "");
}

TEST_F(RecentExpressions_, TheExampleFileStandsInForAMissingHistory) {
    StartModule();
    TRecentExpressionList* recent = RecentExpressions();
    ASSERT_TRUE(recent);
    // No separator is added after the system folder, unlike after the user data folder in the test
    // above.
    EXPECT_EQ(recent->ExampleFileName(), GetSystemFolder() + "ExampleFiltersFilters.Txt");
    EXPECT_EQ(recent->Count(), 1);  // no example file here: only "(All)"
}

TEST_F(RecentExpressions_, AFullListDropsTheNewestAndMovesTellTheListeners) {
    StartModule();
    TRecentExpressionList* recent = RecentExpressions();
    ASSERT_TRUE(recent);
    // Adds 99 entries, which fill the list to 100 together with "(All)". It also makes index and
    // number agree: E1 is at index 1.
    for (int i = 1; i < TRecentExpressionList::cMaxLines; ++i) recent->Add("E" + IntToStr(i), "", false, 0);
    ASSERT_EQ(recent->Count(), 100);
    recent->Add("E100", "", false, 0);
    EXPECT_EQ(recent->Count(), 100);
    // E100 was the one turned away; the entries already there are kept.
    EXPECT_EQ((*recent)[99], "E99");

    int calls = 0;
    TRecentExpressionList* sender = nullptr;
    recent->Listeners.push_back([&](TRecentExpressionList* s) {
        ++calls;
        sender = s;
    });
    TRecentExpression* moved = recent->Items(1);
    // Moving an entry onto its own place changes nothing, so no listener is called.
    recent->Move(2, 2);
    EXPECT_EQ(calls, 0);
    // The second index is the final position: E2 and E3 shift down by one and E1 ends up at 3.
    recent->Move(1, 3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sender, recent);
    EXPECT_EQ((*recent)[3], "E1");
    EXPECT_EQ(recent->Items(3), moved);  // the same entry, not a copy
    EXPECT_EQ(moved->Expression, "E1");
    // The listener refers to local variables of this test, while the module lives on until
    // TearDown, so it must not be called after this point.
    recent->Listeners.clear();
}
