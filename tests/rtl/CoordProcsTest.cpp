// Lengths at the host's precision: the host-configured digits, printing,
// the typed-length reader and the start-up read of the host's option.
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_PCBProcs.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

namespace {

// An option store whose value and failures a test sets.
class Options final : public IOptionsManager, public IOptionsReader, public ComRefCount {
public:
    // One object is both the manager and the reader it hands out, so a test sets the values and
    // the failures of both steps in one place.
    QUORIN_IUNKNOWN_IMPL(IOptionsManager, IOptionsReader)
    HRESULT GetOptionsReader(const WideString& server, const WideString& file, IOptionsReader*& reader) override {
        // The output is cleared before the failure check, so a failed call never leaves the caller
        // with a stale pointer.
        reader = nullptr;
        askedServer = server;
        askedFile = file;
        if (failReader) return E_UNEXPECTED;
        reader = static_cast<IOptionsReader*>(this);
        // The caller receives its own reference and will release it; without this count that
        // release would take away one held by somebody else.
        AddRef();
        return S_OK;
    }
    HRESULT GetOptionsWriter(const WideString&, IOptionsWriter*& writer) override {
        writer = nullptr;
        return E_NOTIMPL;
    }
    // The digits are a number option: asking for a text is a fault here.
    HRESULT ReadString(const WideString&, const WideString&, const WideString&, WideString&) override {
        return E_NOTIMPL;
    }
    HRESULT ReadInteger(const WideString& section, const WideString& name, int32_t def, int32_t& value) override {
        if (failRead) return E_UNEXPECTED;
        // Values are keyed by section and name joined with a bar. A missing key answers the
        // caller's default with S_OK, so an absent option is not an error.
        auto it = values.find(section + u"|" + name);
        value = it == values.end() ? def : it->second;
        return S_OK;
    }
    HRESULT ValueExists(const WideString& section, const WideString& name, bool& exists) override {
        exists = values.count(section + u"|" + name) != 0;
        return S_OK;
    }
    std::map<WideString, int32_t> values;
    WideString askedServer, askedFile;
    bool failReader = false;
    bool failRead = false;
};

class Client final : public IClient, public ComRefCount {
public:
    // GetOptionsManager is the one call that does real work. The others answer E_NOTIMPL, so code
    // that strays to another host service gets an error.
    QUORIN_IUNKNOWN_IMPL(IClient)
    HRESULT StartServer(const WideString&, bool& s) override { s = false; return E_NOTIMPL; }
    HRESULT CloseDocument(IServerDocument*) override { return E_NOTIMPL; }
    HRESULT GetApplicationHandle(HWND& h) override { h = nullptr; return E_NOTIMPL; }
    HRESULT GetCount(int32_t& n) override { n = 0; return E_NOTIMPL; }
    HRESULT GetCurrentView(IServerDocumentView*& v) override { v = nullptr; return E_NOTIMPL; }
    HRESULT GetDocumentByPath(const WideString&, IServerDocument*& d) override { d = nullptr; return E_NOTIMPL; }
    HRESULT GetMainWindowHandle(HWND& h) override { h = nullptr; return E_NOTIMPL; }
    HRESULT GetStatusBar(IStatusBar*& s) override { s = nullptr; return E_NOTIMPL; }
    HRESULT GetServerModule(int32_t, IServerModule*& m) override { m = nullptr; return E_NOTIMPL; }
    HRESULT GetServerModuleByName(const WideString&, IServerModule*& m) override { m = nullptr; return E_NOTIMPL; }
    HRESULT GetFreeFormsAtOnce(bool& f) override { f = false; return E_NOTIMPL; }
    HRESULT OpenDocument(const WideString&, const WideString&, IServerDocument*& d) override {
        d = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetDocumentKindOfFile(const WideString&, WideString&) override { return E_NOTIMPL; }
    HRESULT GetDefaultExtension(const WideString&, WideString&) override { return E_NOTIMPL; }
    HRESULT ShowDocument(IServerDocument*) override { return E_NOTIMPL; }
    HRESULT HideDocument(IServerDocument*) override { return E_NOTIMPL; }
    HRESULT GetHelpFileFromKeyword(const WideString&, WideString&) override { return E_NOTIMPL; }
    HRESULT GetNavigationSystem(INavigationSystem*& n) override { n = nullptr; return E_NOTIMPL; }
    HRESULT GetGUIManager(IGUIManager*& g) override { g = nullptr; return E_NOTIMPL; }
    HRESULT GetOptionsManager(IOptionsManager*& o) override {
        o = nullptr;
        // Gives the first of the three failures on the way to an option; the other two are the
        // reader request and the read itself, switched in Options.
        if (failManager) return E_UNEXPECTED;
        o = static_cast<IOptionsManager*>(options.get());
        // Adds the reference that the caller will release. An empty store pointer would be
        // answered as null with S_OK.
        if (o) o->AddRef();
        return S_OK;
    }
    HRESULT CreateNewDocument(const WideString&, const WideString&, const WideString&, int32_t,
                              IServerDocument*& d) override {
        d = nullptr;
        return E_NOTIMPL;
    }
    // The client keeps its own reference to the store, so a test can go on changing values and
    // reading the asked names after the unit has released its pointers.
    ComPtr<Options> options{new Options};
    bool failManager = false;
};

// Each test starts and ends with the unit's defaults.
class CoordProcs : public ::testing::Test {
protected:
    void SetUp() override {
        // The client must go first: the load that follows then finds no host to ask and puts both
        // digit counts back to 5 and 3.
        SetClient(nullptr);
        LoadFractionalDigits();
    }
    void TearDown() override {
        // The client and the digit counts outlive a single test, so a count changed in one would
        // otherwise alter the texts expected in the next.
        SetClient(nullptr);
        LoadFractionalDigits();
    }
};

// One coordinate with both of its texts, at the default three decimals for mils and five for
// millimetres.
struct PrintCase {
    int32_t coord;
    const char* mil;
    const char* mm;
};

// Built on CoordProcs rather than TestWithParam, so that each row also runs the reset in SetUp and
// TearDown.
class CoordProcsPrinting : public CoordProcs, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(CoordProcsPrinting, MilAndMillimetreTexts) {
    EXPECT_EQ(CoordToMilString(GetParam().coord).str(), GetParam().mil);
    EXPECT_EQ(CoordToMMString(GetParam().coord).str(), GetParam().mm);
}

// Rounding comes before the zeros are trimmed: 4999999 units are 499.9999 mil, which rounds to
// 500.000 and prints as 500mil. The row for -1 rounds to zero in both units and must show no minus
// sign.
INSTANTIATE_TEST_SUITE_P(Table, CoordProcsPrinting,
                         ::testing::Values(PrintCase{10000, "1mil", "0.0254mm"}, PrintCase{15000, "1.5mil", "0.0381mm"},
                                           PrintCase{0, "0mil", "0mm"}, PrintCase{-15000, "-1.5mil", "-0.0381mm"},
                                           PrintCase{393701, "39.37mil", "1mm"},
                                           PrintCase{12346, "1.235mil", "0.03136mm"},
                                           PrintCase{4999999, "500mil", "12.7mm"}, PrintCase{-1, "0mil", "0mm"}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// The flag goes in as the unit to assume for a bare number and comes out as the unit that was
// used.
struct ParseCase {
    const char* text;
    bool imperialIn;
    int32_t coord;
    bool imperialOut;
};

class CoordProcsParsing : public CoordProcs, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(CoordProcsParsing, TypedLengths) {
    // No row expects -1, so the rows for unreadable text prove that 0 was really written.
    int32_t c = -1;
    bool imperial = GetParam().imperialIn;
    StringToCoordPCB(GetParam().text, c, imperial);
    EXPECT_EQ(c, GetParam().coord) << GetParam().text;
    EXPECT_EQ(imperial, GetParam().imperialOut) << GetParam().text;
}

// The same "12.5" gives 125000 as mils and 12.5 * 393700.787 = 4921260 as millimetres, depending
// on the flag. Text that cannot be read, such as "1..2" or "MIL 5", gives 0 and leaves the flag
// alone, while a stray semicolon after the unit is tolerated.
INSTANTIATE_TEST_SUITE_P(
    Table, CoordProcsParsing,
    ::testing::Values(ParseCase{" 10 MIL ", false, 100000, true}, ParseCase{"1MM", true, 393701, false},
                      ParseCase{"12.5mm", true, 4921260, false}, ParseCase{"12.5", true, 125000, true},
                      ParseCase{"12.5", false, 4921260, false}, ParseCase{"MIL 5", false, 0, false},
                      ParseCase{"x", true, 0, true}, ParseCase{"", false, 0, false},
                      // The unit word that ends the text decides: no "MIL" inside "MILLIMETRES".
                      ParseCase{"5 millimetres", true, 1968504, false}, ParseCase{"5 MILLIMETERS", true, 1968504, false},
                      ParseCase{"5 millimetre", true, 1968504, false}, ParseCase{"2 mils", false, 20000, true},
                      ParseCase{"10mil;", false, 100000, true}, ParseCase{"1..2", true, 0, true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(CoordProcs, StripUnitSuffix) {
    AnsiString s = "12mm";
    // The last argument is the imperial default, and the result tells whether the length is
    // metric. Here the suffix overrules the default.
    EXPECT_TRUE(StripUnitSuffix(s, 255, true));
    EXPECT_EQ(s, "12");
    s = "12mil";
    EXPECT_FALSE(StripUnitSuffix(s, 255, false));
    EXPECT_EQ(s, "12");
    s = "12";
    // With no suffix the result is just the opposite of the default, as this call and the next
    // show with the same text.
    EXPECT_TRUE(StripUnitSuffix(s, 255, false));
    EXPECT_FALSE(StripUnitSuffix(s, 255, true));
    s = "5millimetres";
    EXPECT_TRUE(StripUnitSuffix(s, 255, true));
    EXPECT_EQ(s, "5");
    // Limited to the given length before the unit is looked for.
    s = "123mm";
    // Cutting to three characters leaves "123" with no unit to find, so the imperial default
    // decides and the result is false.
    EXPECT_FALSE(StripUnitSuffix(s, 3, true));
    EXPECT_EQ(s, "123");
}

TEST_F(CoordProcs, TrimTrailingZeros) {
    EXPECT_EQ(TrimTrailingZeros("1.500").str(), "1.5");
    EXPECT_EQ(TrimTrailingZeros("3.000").str(), "3");
    // A whole number is left alone.
    EXPECT_EQ(TrimTrailingZeros("100").str(), "100");
}

TEST_F(CoordProcs, ConversionsAtTheDefaultDigits) {
    EXPECT_EQ(FractionalDigitsMM(), 5);
    EXPECT_EQ(FractionalDigitsMil(), 3);
    // The factor is ten to the power of the digit count: 5 digits give 100000 and 3 give 1000.
    EXPECT_EQ(RoundingFactorMM(), 100000);
    EXPECT_EQ(RoundingFactorMil(), 1000);
    EXPECT_EQ(MilsToCoord(1.5), 15000);
    EXPECT_EQ(MMToCoord(1), 393701);
    // A length beyond the 32-bit range stops at the largest coordinate instead of wrapping.
    EXPECT_EQ(MMToCoord(1e300), std::numeric_limits<int32_t>::max());
    EXPECT_DOUBLE_EQ(CoordToMils(4999999), 500.0);
    // 12345 units are 0.0313563 mm, and five digits round that to 0.03136.
    EXPECT_DOUBLE_EQ(CoordToMM(12345), 0.03136);
    EXPECT_DOUBLE_EQ(RoundToMilDigits(1.23456), 1.235);
    EXPECT_DOUBLE_EQ(RoundToMMDigits(1.234564), 1.23456);
}

TEST_F(CoordProcs, SetFractionalDigitsClampsAndAnswersThePrevious) {
    // Selector 0 is millimetres and 1 is mils. The 9 is limited to 5, and the answer is the count
    // before the call, which here is also 5.
    EXPECT_EQ(SetFractionalDigits(0, 9), 5);
    EXPECT_EQ(FractionalDigitsMM(), 5);
    EXPECT_EQ(SetFractionalDigits(0, 3), 5);
    // The factor has to follow the digit count, since rounding uses it: at 3 digits 0.0313563 mm
    // becomes 0.031.
    EXPECT_EQ(RoundingFactorMM(), 1000);
    EXPECT_EQ(CoordToMMString(12345).str(), "0.031mm");
    // For mils the lower limit is 3, so asking for 0 changes nothing.
    EXPECT_EQ(SetFractionalDigits(1, 0), 3);
    EXPECT_EQ(FractionalDigitsMil(), 3);
    EXPECT_EQ(SetFractionalDigits(1, 4), 3);
    EXPECT_EQ(RoundingFactorMil(), 10000);
    EXPECT_EQ(CoordToMilString(12345).str(), "1.2345mil");
    try {
        SetFractionalDigits(2, 4);
        FAIL();
    } catch (const EAssertionFailed& e) {
        // Only the start of the message is compared, because the source line number after it moves
        // with edits to the unit.
        EXPECT_EQ(e.Message().rfind("Unexpected Unit (RT_PCBProcs, line ", 0), 0u) << e.Message();
    }
    // The rejected selector must leave the mil count at the 4 set before it.
    EXPECT_EQ(FractionalDigitsMil(), 4);
}

TEST_F(CoordProcs, HostOptionSetsTheMillimetreDigits) {
    ComPtr<Client> client(new Client);
    SetClient(client.get());
    struct {
        int32_t value;
        int32_t digits;
    } cases[] = {{2, 3}, {4, 4}, {5, 5}, {3, 3}, {-1, 3}, {9, 5}};
    for (const auto& c : cases) {
        client->options->values[u"SystemOptions|FractionalDigits_mm"] = c.value;
        // Moves the mil count off its default first, so the checks below prove that loading resets
        // it to 3 and that the option touches millimetres alone.
        SetFractionalDigits(1, 4);
        LoadFractionalDigits();
        // The option is held within 3 to 5: 2 and -1 give 3, and 9 gives 5.
        EXPECT_EQ(FractionalDigitsMM(), c.digits) << c.value;
        EXPECT_EQ(FractionalDigitsMil(), 3);
        EXPECT_EQ(RoundingFactorMil(), 1000);
    }
    EXPECT_EQ(client->options->askedServer, u"QelPCB");
    EXPECT_EQ(WideToAnsiString(client->options->askedFile), PcbIniFileName());
    // Eleven is the length of "/QELPCB.INI", so this compares the end of the path and leaves the
    // folder open.
    EXPECT_EQ(PcbIniFileName().substr(PcbIniFileName().size() - 11), "/QELPCB.INI");
    // Without the option the default stays.
    client->options->values.clear();
    LoadFractionalDigits();
    EXPECT_EQ(FractionalDigitsMM(), 5);
}

TEST_F(CoordProcs, AFailingOptionStoreKeepsTheDefault) {
    ComPtr<Client> client(new Client);
    SetClient(client.get());
    // A valid value other than the default: a load that overlooked a failure would end at 4 and be
    // caught.
    client->options->values[u"SystemOptions|FractionalDigits_mm"] = 4;
    for (int failure = 0; failure < 3; ++failure) {
        // Each round switches on exactly one failure: first the manager, then the reader, then the
        // read.
        client->failManager = failure == 0;
        client->options->failReader = failure == 1;
        client->options->failRead = failure == 2;
        // Leaves the default on purpose, so that finding 5 afterwards means the load restored it,
        // not that nothing ran.
        SetFractionalDigits(0, 3);
        // Unit start-up must survive a broken option store, so the failure may not escape as an
        // exception.
        EXPECT_NO_THROW(InitPCBProcsUnit());
        EXPECT_EQ(FractionalDigitsMM(), 5) << failure;
        EXPECT_EQ(RoundingFactorMM(), 100000) << failure;
    }
}

TEST_F(CoordProcs, LayerShortStrings) {
    EXPECT_EQ(LayerToShortString(MechanicalLayer(17)).str(), "Mechanical Layer 17");
    EXPECT_EQ(LayerToShortString(NoLayer).str(), "No Layer");
    // Layer names are matched without regard to case.
    EXPECT_EQ(ShortStringToLayer("top overlay"), TopOverlay);
    // This does not mirror printing: NoLayer is written as "No Layer", yet "Any Layer" reads as
    // NoLayer too.
    EXPECT_EQ(ShortStringToLayer("Any Layer"), NoLayer);
}

}  // namespace
