// The comparison entry points of Atrium's library, called as a test driver
// calls them: three length-prefixed wide texts, a verdict file afterwards.
#include <cstring>
#include <memory>

#include "AtriumTestHelper.h"
#include "DynLib.h"

namespace {

using Compare = void (*)(char16_t*, char16_t*, char16_t*);

// A wide text with its byte length in front, as the entry points take them.
class BStr {
public:
    // Lays out a four-byte length, the text, then a terminating zero. For "ab" the length is 4 and
    // the buffer has 5 units: two for the length, two for the text, one for the zero.
    explicit BStr(const std::string& utf8) {
        const WideString text = Utf8ToWide(utf8);
        // The length counts bytes, not characters, and leaves out the terminating zero.
        const uint32_t bytes = static_cast<uint32_t>(text.size() * sizeof(char16_t));
        buffer_.reset(new char16_t[text.size() + 3]);
        std::memcpy(buffer_.get(), &bytes, sizeof bytes);
        std::memcpy(buffer_.get() + 2, text.data(), bytes);
        buffer_[text.size() + 2] = 0;
    }
    // Points past the length at the first character. The buffer stays owned here, so the pointer
    // is good only while this object lives.
    char16_t* get() const { return buffer_.get() + 2; }

private:
    std::unique_ptr<char16_t[]> buffer_;
};

// GoogleTest builds a new fixture for each test, so the library is loaded and its entry points
// looked up again every time.
class SCHCompare : public atriumtest::InstallFixture {
protected:
    void SetUp() override {
        library_ = LoadLibrary(ATRIUM_LIBRARY);
        // A fatal assertion leaves SetUp at once, so no entry point is looked up in a library that
        // failed to load.
        ASSERT_NE(library_, nullptr) << LastDynLibError();
        // The cast is unchecked: Compare has to match the exported function's real signature.
        sheets_ = reinterpret_cast<Compare>(GetProcAddress(library_, "SCH_CompareSheets"));
        netlists_ = reinterpret_cast<Compare>(GetProcAddress(library_, "SCH_CompareNetlists"));
        ASSERT_TRUE(sheets_ && netlists_);
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when library_ may still be null.
        if (library_) FreeLibrary(library_);
    }
    // An existing result.txt is not removed first, which lets a test plant an old verdict and see
    // whether the call replaces it.
    std::string Run(Compare compare, const std::string& first, const std::string& second) {
        const std::string result = work_ + "result.txt";
        // The three temporaries live until the end of this statement, so their pointers hold for
        // the whole call.
        compare(BStr(first).get(), BStr(second).get(), BStr(result).get());
        return atriumtest::Exists(result) ? atriumtest::ReadFile(result) : "<no file>";
    }
    static std::string F(const std::string& name) { return atriumtest::Fixture("schcompare/" + name); }

    HMODULE library_ = nullptr;
    Compare sheets_ = nullptr;
    Compare netlists_ = nullptr;
};

const std::string kSame = "True\r\nNo difference\r\n";
std::string Differs(const std::string& message) { return "False\r\n" + message + "\r\n"; }

TEST_F(SCHCompare, SheetVerdicts) {
    struct Case {
        const char* first;
        const char* second;
        std::string verdict;
    } const cases[] = {
        {"reference.txt", "reference.txt", kSame},
        // Unique ids, letter case, font numbering, the sheet's file name and
        // pin unique ids are not differences.
        {"reference.txt", "reference_renumbered.txt", kSame},
        {"reference_renumbered.txt", "reference.txt", kSame},
        {"reference.txt", "line3_differs.txt", Differs("Line 3 is different")},
        {"reference.txt", "line4_differs.txt", Differs("Line 4 is different")},
        {"reference.txt", "font_differs.txt", Differs("Line 4 is different")},
        {"reference.txt", "font_one_side.txt", Differs("Line 6 is different")},
        {"font_one_side.txt", "reference.txt", Differs("Line 6 is different")},
        {"reference.txt", "one_line.txt", Differs("Number of lines are different")},
        {"empty.txt", "empty.txt", Differs("Number of lines are different")},
        {"reference.txt", "font_missing.txt",
         Differs("Line 4 names font 7, which is not in the font table")},
    };
    for (const Case& c : cases) {
        // EXPECT_EQ lets the remaining rows run after a mismatch, and the file names tell which
        // row failed.
        EXPECT_EQ(Run(sheets_, F(c.first), F(c.second)), c.verdict) << c.first << " / " << c.second;
    }
}

TEST_F(SCHCompare, NetlistVerdicts) {
    const std::string signals = F("signals.asc");
    struct Case {
        const char* second;
        std::string verdict;
    } const cases[] = {
        // Node order, letter case of the bracketed nodes and repeated nodes
        // do not matter; "." of the signal list is "-".
        {"same.net", kSame},
        {"one_net.net", Differs("Number of nets are different")},
        {"net_renamed.net", Differs("Net VCCis missing from netlist " + F("net_renamed.net"))},
        {"node_count.net", Differs("Number of Nodes for net GND are different.")},
        {"node_differs.net", Differs("Missing node C1-2 from tolvar netlist.")},
    };
    // The signal list is always the first input. Verdicts are compared whole, so spacing, paths
    // and line ends all count.
    for (const Case& c : cases) EXPECT_EQ(Run(netlists_, signals, F(c.second)), c.verdict) << c.second;
}

TEST_F(SCHCompare, EveryRunReplacesTheVerdictOfTheRunBefore) {
    const std::string result = work_ + "result.txt";
    atriumtest::WriteFile(result, "False\r\nLine 9 is different\r\n");
    EXPECT_EQ(Run(sheets_, F("reference.txt"), F("reference.txt")), kSame);
    // Planted again because the sheet run has just left kSame there, which would hide a netlist
    // run that wrote nothing.
    atriumtest::WriteFile(result, "False\r\nold\r\n");
    EXPECT_EQ(Run(netlists_, F("signals.asc"), F("same.net")), kSame);
}

TEST_F(SCHCompare, AnInputThatCannotBeReadIsReportedInTheVerdict) {
    const std::string missing = work_ + "missing.txt";
    for (Compare compare : {sheets_, netlists_}) {
        // Planting a passing verdict makes a run that writes nothing fail the check below.
        atriumtest::WriteFile(work_ + "result.txt", kSame);
        const std::string verdict = Run(compare, F("reference.txt"), missing);
        // Searching backwards from position 0 can match only at the start, so this tests a prefix
        // and leaves the reason after the colon open.
        EXPECT_EQ(verdict.rfind("False\r\nCannot read " + missing + ": ", 0), 0u) << verdict;
    }
    // A result file that cannot be written leaves nothing behind and does not crash.
    sheets_(BStr(F("reference.txt")).get(), BStr(F("reference.txt")).get(), BStr(work_ + "no/such/result.txt").get());
    EXPECT_FALSE(atriumtest::Exists(work_ + "no/such/result.txt"));
}

}  // namespace
