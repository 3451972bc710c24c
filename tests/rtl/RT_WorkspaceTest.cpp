/*
 * Checks the workspace helpers in two groups. The first covers pure functions and tables:
 * splitting, separators, prefixed numbers, character sets, natural order and the file image list.
 * The second covers the lookups of host objects, where the workspace comes from a loaded library
 * and the Hearth server from the registered client. Loaded libraries, the client and the image
 * list are shared by the process, so the order of steps within those tests matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DynLib.h"
#include "FakeHost.h"
#include "RT_ClientAPI.h"
#include "RT_Workspace.h"

namespace {

// A server module that also offers IHearthServer, which the plain fake::HostServer does not. Both
// bases bring their own IUnknown, so the three IUnknown methods are overridden here once for the
// two of them.
class HearthServer final : public fake::HostServer, public IHearthServer {
public:
    HearthServer() : HostServer(u"Hearth") {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        // A null out pointer skips this branch and is left to the base class.
        if (out && iid == IHearthServer::IID) {
            *out = static_cast<IHearthServer*>(this);
            // The caller receives a counted reference and has to release it, as ComPtr does.
            AddRef();
            return S_OK;
        }
        return HostServer::QueryInterface(iid, out);
    }
    // One count serves both bases, so a reference taken through one interface may be released
    // through the other.
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }
    HRESULT GetOutputJob(const WideString&, IOutputJob*& job) override {
        // Success with a null pointer is a possible answer, so callers must test the pointer and
        // not only the result code.
        job = nullptr;
        return S_OK;
    }
    HRESULT GetMessageService(IHearthMessageService*& service) override {
        service = nullptr;
        return S_OK;
    }
};

}  // namespace

TEST(StringHelpers, SplitAtSeparatorTakesTheHeadBeforeTheFirstOne) {
    struct Case {
        const char* text;
        const char* separator;
        const char* head;
        const char* rest;
    };
    // Only the first separator splits, so A=B=C gives A and leaves B=C. Without one the whole text
    // becomes the head and nothing remains, which makes x and x= indistinguishable to the caller.
    const Case cases[] = {{"A=B=C", "=", "A", "B=C"}, {"ABC", "=", "ABC", ""}, {"=x", "=", "", "x"},
                          {"x=", "=", "x", ""},       {"", "=", "", ""},        {"a::b::c", "::", "a", "b::c"}};
    for (const Case& c : cases) {
        // The text is both input and output and ends up holding the rest. The stale head shows
        // that it is overwritten even when the result is empty.
        AnsiString text = c.text, head = "stale";
        SplitAtSeparator(text, c.separator, head);
        EXPECT_EQ(head, c.head) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;

        WideString wide = AnsiToWide(c.text), wideHead = u"stale";
        SplitAtSeparatorW(wide, AnsiToWide(c.separator), wideHead);
        EXPECT_EQ(wideHead, AnsiToWide(c.head)) << c.text;
        EXPECT_EQ(wide, AnsiToWide(c.rest)) << c.text;
    }
}

TEST(StringHelpers, TrailingSeparatorsUseThePlatformSeparator) {
    // An empty path stays empty, since adding a separator would turn it into the root folder.
    EXPECT_EQ(IncludeTrailingBackslash(""), "");
    EXPECT_EQ(ExcludeTrailingBackslash(""), "");
    EXPECT_EQ(IncludeTrailingBackslash("/"), "/");
    EXPECT_EQ(IncludeTrailingBackslash("/a/b"), "/a/b/");
    EXPECT_EQ(IncludeTrailingBackslash("/a/b/"), "/a/b/");
    EXPECT_EQ(ExcludeTrailingBackslash("/a/b/"), "/a/b");
    EXPECT_EQ(ExcludeTrailingBackslash("/a/b"), "/a/b");
}

TEST(StringHelpers, PrefixesAndNumbers) {
    struct Case {
        const char* text;
        const char* prefix;
        bool parsed;
        int32_t number;
    };
    // The prefix may be given in any case, but the text has to carry it in upper case: SHEET12
    // with Sheet gives 12, while Sheet12 fails. Digits must follow, a minus sign is accepted and
    // leading zeros are dropped.
    const Case cases[] = {{"SHEET12", "Sheet", true, 12}, {"Sheet12", "Sheet", false, 0},
                          {"SHEET", "Sheet", false, 0},   {"SHEETx", "Sheet", false, 0},
                          {"U-7", "u", true, -7},         {"SHEET007", "sheet", true, 7}};
    for (const Case& c : cases) {
        int32_t number = -999;
        EXPECT_EQ(ParsePrefixedNumber(c.text, c.prefix, number), c.parsed) << c.text;
        // The number is checked only on success, so callers should not count on its value after a
        // failure.
        if (c.parsed) {
            EXPECT_EQ(number, c.number) << c.text;
        }
    }
    EXPECT_TRUE(StartsWithLonger("Sheet1", "Sheet"));
    // The text must be longer than the prefix, so equal strings do not match, and case counts.
    EXPECT_FALSE(StartsWithLonger("Sheet", "Sheet"));
    EXPECT_FALSE(StartsWithLonger("sheet1", "Sheet"));
    EXPECT_TRUE(StartsWithLonger("x", ""));
}

TEST(StringHelpers, CharacterSetsAndConversion) {
    TCharSet digits = MakeCharSet("0123456789");
    EXPECT_TRUE(IsCharInSet('5', digits));
    EXPECT_FALSE(IsCharInSet('a', digits));
    // This byte is negative where char is signed, so the set has to treat it as unsigned to find
    // it again.
    TCharSet high = MakeCharSet("\xB5");
    EXPECT_TRUE(IsCharInSet('\xB5', high));
    // The target is the Windows Western code page, in which the micro sign is byte B5 and the euro
    // sign byte 80.
    EXPECT_EQ(WideToAnsi(u"\u00B5m \u20AC"), "\xB5m \x80");
}

TEST(NaturalOrder, ComparesDigitRunsByValue) {
    struct Case {
        const char* a;
        const char* b;
        bool caseSensitive;
        int32_t expected;
    };
    // Digit runs compare as numbers, so file9 comes before file10. On equal values the run with
    // more leading zeros comes first, as with 007 and 7. Leading blanks are skipped, but a blank
    // inside the text sorts before a digit. With case counting, upper case comes first.
    const Case cases[] = {
        {"file9", "file10", false, -1},   {"file10", "file9", false, 1},  {"File10", "file10", false, 0},
        {"File10", "file10", true, -1},   {"file10", "File10", true, 1},  {"", "a", false, -1},
        {"a", "", false, 1},              {"", "", true, 0},              {"Sheet2", "Sheet10", false, -1},
        {"007", "7", false, -1},          {"7", "007", false, 1},         {"a 1", "a1", false, -1},
        {"x2y10", "x2y9", false, 1},      {"abc", "ABD", false, -1},      {"  b", "a", false, 1},
        {"10", "9", false, 1},            {"a", "a1", false, -1},         {"a10b", "a10a", false, 1},
        {"Pin 10", "Pin 9", false, 1},  {"R1", "R1", true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareStringsNatural(c.a, c.b, c.caseSensitive), c.expected)
            << "'" << c.a << "' vs '" << c.b << "'" << (c.caseSensitive ? " (case)" : "");
        EXPECT_EQ(CompareNatural(c.a, c.b, c.caseSensitive), c.expected);
    }
}

TEST(NaturalOrder, SortsSheetsAsPeopleNumberThem) {
    std::vector<AnsiString> names = {"Sheet10", "Sheet2", "sheet1", "Sheet1a", "Sheet02"};
    // The comparison ignores case here, so sheet1 stands before Sheet1a only because it is
    // shorter.
    std::stable_sort(names.begin(), names.end(),
                     [](const AnsiString& a, const AnsiString& b) { return CompareNatural(a, b) < 0; });
    EXPECT_EQ(names, (std::vector<AnsiString>{"sheet1", "Sheet1a", "Sheet02", "Sheet2", "Sheet10"}));
}

TEST(Tables, HoldTheHostsTexts) {
    // The tables are read by number, so inserting or moving an entry changes the text behind each
    // index after it.
    EXPECT_STREQ(cCompileStates[0], "Up to Date");
    EXPECT_STREQ(cCompileStates[5], "");
    EXPECT_STREQ(cWarningModes[2], "Warning in Dialog box");
    EXPECT_STREQ(cPinElectricalTypes[1], "I/O");
    EXPECT_STREQ(cPinElectricalTypes[7], "Power");
    EXPECT_STREQ(cConnectionObjectKinds[11], "Unspecified Port");
    EXPECT_STREQ(cConnectionObjectKinds[16], "Unconnected");
    EXPECT_STREQ(cActelName, "Actel");
    EXPECT_STREQ(cErrorMarkerStyles[1], "Gray Box");
}

TEST(Tables, TheFileImageIndexListKeepsOrderAndFindsWithoutCase) {
    TFileImageIndexList& list = GetFileImageIndexList();
    EXPECT_EQ(&list, &GetFileImageIndexList());
    // The list is one object for the whole process, so entries from elsewhere must go before
    // positions are checked.
    list.Clear();
    list.Add("PCB", 3);
    list.Add("board.PcbDoc", 7);
    list.Add("SCH", 1);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.IndexOf("BOARD.PCBDOC"), 1);
    // IndexOf gives a position in the list and ImageIndex turns that into the image number: sch is
    // at position 2 and has image 1.
    EXPECT_EQ(list.ImageIndex(list.IndexOf("sch")), 1);
    EXPECT_EQ(list.Names(0), "PCB");
    EXPECT_EQ(list.IndexOf("missing"), -1);
    FinalizeWorkspaceUnit();
    EXPECT_EQ(GetFileImageIndexList().Count(), 0);
}

TEST(Workspace, IsFoundOnceTheWorkspaceLibraryIsLoaded) {
    ComPtr<IWorkspace> workspace;
    // The call succeeds even when there is no workspace, so only the pointer tells whether one was
    // found.
    EXPECT_EQ(GetWorkspace(workspace), S_OK);
    EXPECT_FALSE(workspace);
    // Holds only on the first run in a process, because the library loaded below is never
    // unloaded.
    EXPECT_EQ(GetModuleHandle("Hearth.DLL"), nullptr);

    // Loaded by someone else (the host), never by the runtime itself; it
    // stays loaded for the rest of the program, as the host's does.
    HMODULE hearth = LoadLibrary(std::string(RTL_TEST_PLUGIN_DIR) + "/Hearth.DLL");
    ASSERT_NE(hearth, nullptr) << LastDynLibError();
    // Module names are compared without regard to case.
    EXPECT_EQ(GetModuleHandle("hearth.dll"), hearth);
    EXPECT_EQ(GetWorkspace(workspace), S_OK);
    ASSERT_TRUE(workspace);
    WideString path;
    workspace->GetSpecialDocumentPath(u"Favorites", path);
    EXPECT_EQ(path, u"/workspace/Favorites");
    EXPECT_TRUE(GetWorkspace());
}

TEST(Workspace, TheHearthServerComesFromTheClient) {
    ComPtr<fake::Client> client(new fake::Client);
    SetClient(client.get());
    ComPtr<IHearthServer> server;
    GetHearthServer(server);
    EXPECT_FALSE(server);

    client->servers[u"Hearth"] = ComPtr<IServerModule>(new fake::HostServer(u"Hearth"));
    GetHearthServer(server);
    // A server registered under the right name is not enough: it must also answer for
    // IHearthServer, or the result is null.
    EXPECT_FALSE(server);

    ComPtr<HearthServer> hearth(new HearthServer);
    // The class has two interface bases, so the cast states which one the client's table is to
    // hold.
    client->servers[u"Hearth"] = ComPtr<IServerModule>(static_cast<IServerModule*>(hearth.get()));
    GetHearthServer(server);
    EXPECT_EQ(server.get(), static_cast<IHearthServer*>(hearth.get()));
    SetClient(nullptr);
    // The pointer still holds the server from the call before, so this shows that a failed lookup
    // clears it.
    GetHearthServer(server);
    EXPECT_FALSE(server);
}
