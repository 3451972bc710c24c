/*
 * Tests how server options are written to and read back from the options.json file in the settings
 * folder. Most tests go through the client's options manager to a reader or writer for one server;
 * others use the store itself, to batch changes or to let two stores share a file. Outside a batch
 * a change reaches the file at once, by replacing it, and is merged with what others have saved
 * there. Server, section and option names are matched without regard to case, while values keep
 * theirs.
 */
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "HostClient.h"
#include "HostOptions.h"
#include "HostTestHelper.h"

using namespace hosttest;

namespace {

class HostOptions : public HostTest {
protected:
    ComPtr<IOptionsManager> Manager(host::Host& h) {
        IOptionsManager* raw = nullptr;
        EXPECT_EQ(h.Client()->GetOptionsManager(raw), S_OK);
        return ComPtr<IOptionsManager>::attach(raw);
    }
    ComPtr<IOptionsReader> Reader(host::Host& h, const WideString& server) {
        IOptionsReader* raw = nullptr;
        // The manager reference made here ends with the statement, so the reader has to work
        // without the caller keeping the manager.
        EXPECT_EQ(Manager(h)->GetOptionsReader(server, u"history.ini", raw), S_OK);
        return ComPtr<IOptionsReader>::attach(raw);
    }
    ComPtr<IOptionsWriter> Writer(host::Host& h, const WideString& server) {
        IOptionsWriter* raw = nullptr;
        EXPECT_EQ(Manager(h)->GetOptionsWriter(server, raw), S_OK);
        return ComPtr<IOptionsWriter>::attach(raw);
    }
    // Starts a new host on the same folders, so what it knows comes from the file the old one
    // left. The old host has to stop first, as a second one beside it is refused. References to
    // the old host are dead afterwards; callers fetch the new one with CurrentHost.
    void Restart() {
        host::StopHost();
        host::HostConfig config;
        config.installFolder = folder_.path() + "install";
        config.settingsFolder = SettingsFolder();
        host::StartHost(config);
    }
};

TEST_F(HostOptions, ValuesReadBackWithoutCaseAndDefaultsWhenAbsent) {
    host::Host& h = StartWith();
    ASSERT_EQ(Writer(h, u"LoadYZANPCB")->WriteString(u"PCB Filter Expressions", u"PCBExpressionCount", u"2"), S_OK);
    auto reader = Reader(h, u"loadyzanpcb");
    WideString value;
    EXPECT_EQ(reader->ReadString(u"pcb filter EXPRESSIONS", u"pcbexpressioncount", u"0", value), S_OK);
    EXPECT_EQ(value, u"2");
    // A missing option is no failure: the call answers S_OK and hands back the default.
    EXPECT_EQ(reader->ReadString(u"PCB Filter Expressions", u"Missing", u"fallback", value), S_OK);
    EXPECT_EQ(value, u"fallback");
    // Starts with the opposite of the expected answer, so a call that leaves it untouched fails
    // the check.
    bool exists = true;
    reader->ValueExists(u"Other", u"PCBExpressionCount", exists);
    EXPECT_FALSE(exists);
    reader->ValueExists(u"PCB Filter Expressions", u"PCBExpressionCount", exists);
    EXPECT_TRUE(exists);
    // Servers keep their own options.
    Reader(h, u"Atrium")->ValueExists(u"PCB Filter Expressions", u"PCBExpressionCount", exists);
    EXPECT_FALSE(exists);
}

TEST_F(HostOptions, OptionsSurviveTheHostAndErasedSectionsStayErased) {
    host::Host& h = StartWith();
    auto w = Writer(h, u"Atrium");
    // The value holds a letter beyond ASCII and the separators | and =, which must come back as
    // plain text.
    w->WriteString(u"Keep", u"Name", u"Ä value|with=signs");
    w->WriteString(u"Drop", u"Name", u"x");
    // Erased under another case than it was written.
    w->EraseSection(u"drop");
    // Lets go of the writer before the host it came from stops.
    w = nullptr;
    Restart();
    host::Host& again = *host::CurrentHost();
    WideString value;
    Reader(again, u"Atrium")->ReadString(u"Keep", u"Name", u"", value);
    EXPECT_EQ(value, u"Ä value|with=signs");
    bool exists = true;
    Reader(again, u"Atrium")->ValueExists(u"Drop", u"Name", exists);
    EXPECT_FALSE(exists);
}

TEST_F(HostOptions, FileIsJsonWithAStableKeyOrder) {
    host::Host& h = StartWith();
    auto w = Writer(h, u"Zeta");
    // Options and servers are written in the reverse of the order expected in the file.
    w->WriteString(u"S", u"b", u"2");
    w->WriteString(u"S", u"A", u"1");
    Writer(h, u"alpha")->WriteString(u"S", u"k", u"v");
    const std::string text = ReadFile(SettingsFolder() + "options.json");
    EXPECT_NE(text.find("\"format\": \"QuorinHostOptions\""), std::string::npos);
    EXPECT_NE(text.find("\"version\": 1"), std::string::npos);
    // Ordering by plain character codes would put the capital Z before the small a, so this holds
    // only if case is ignored.
    EXPECT_LT(text.find("\"alpha\""), text.find("\"Zeta\""));
    EXPECT_LT(text.find("\"A\""), text.find("\"b\""));
    EXPECT_FALSE(FileExists(SettingsFolder() + "options.json.tmp"));
}

// Writing an option the store already holds leaves the file alone; a new
// value, a new option or an erased section writes it.
TEST_F(HostOptions, AnUnchangedOptionDoesNotRewriteTheFile) {
    host::Host& h = StartWith();
    const std::string file = SettingsFolder() + "options.json";
    // The file is saved by putting a new one in its place, so a changed inode number shows a
    // write. A file that is not there gives 0.
    auto inode = [&] {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
    };
    auto w = Writer(h, u"Atrium");
    ASSERT_EQ(w->WriteString(u"S", u"N", u"V"), S_OK);
    const uint64_t first = inode();
    ASSERT_NE(first, 0u);
    // Same option in another case with the same value, then a section that does not exist: neither
    // changes the store, so neither may write.
    EXPECT_EQ(w->WriteString(u"s", u"n", u"V"), S_OK);
    EXPECT_EQ(w->EraseSection(u"NoSuchSection"), S_OK);
    EXPECT_EQ(inode(), first);
    EXPECT_EQ(w->WriteString(u"S", u"Empty", u""), S_OK);  // a new option, though empty
    const uint64_t second = inode();
    // Each number is compared with the one just before it, since a file system may hand out a
    // freed number again.
    EXPECT_NE(second, first);
    EXPECT_EQ(w->WriteString(u"S", u"N", u"W"), S_OK);
    const uint64_t third = inode();
    EXPECT_NE(third, second);
    EXPECT_EQ(w->EraseSection(u"s"), S_OK);
    EXPECT_NE(inode(), third);
    EXPECT_EQ(ReadFile(file).find("\"N\""), std::string::npos);
}

// A batch writes the options once, at its end, on top of what another host
// saved meanwhile.
TEST_F(HostOptions, ABatchWritesOnceAtItsEndMergedWithWhatOthersWrote) {
    host::Host& h = StartWith();
    const std::string file = SettingsFolder() + "options.json";
    auto w = Writer(h, u"Atrium");
    ASSERT_EQ(w->WriteString(u"Old", u"N", u"1"), S_OK);
    const std::string before = ReadFile(file);
    host::OptionsStore& store = h.Impl().Options();
    store.BeginBatch();
    EXPECT_EQ(w->WriteString(u"S", u"A", u"mine"), S_OK);
    EXPECT_EQ(w->EraseSection(u"Old"), S_OK);
    WideString value;
    // Reads inside the batch already see its changes, while the file still has its old bytes.
    EXPECT_EQ(Reader(h, u"Atrium")->ReadString(u"S", u"A", u"", value), S_OK);
    EXPECT_EQ(value, u"mine");
    EXPECT_EQ(ReadFile(file), before);
    // Another host saves an option of its own meanwhile.
    WriteFile(file, R"({"format": "QuorinHostOptions", "version": 1, "servers": {"Atrium": {"Old": {"N": "1"},
      "Theirs": {"T": "kept"}}}})");
    // The batch's changes are applied to the file as it is now, not to what the store read
    // earlier: the new option is added, the other host's section stays, and Old goes although the
    // other host's file still had it.
    store.EndBatch();
    const std::string after = ReadFile(file);
    EXPECT_NE(after.find("\"mine\""), std::string::npos);
    EXPECT_NE(after.find("\"kept\""), std::string::npos);
    EXPECT_EQ(after.find("\"Old\""), std::string::npos);
}

TEST_F(HostOptions, UnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
    MakeFolder(SettingsFolder());
    // Has to be there before the host starts, because the store reads its file then.
    WriteFile(SettingsFolder() + "options.json", "{ not json");
    host::Host& h = StartWith();
    EXPECT_TRUE(FileExists(SettingsFolder() + "options.json.bad"));
    // The bad file keeps its bytes under the new name, so its contents are not lost when the store
    // writes a fresh one.
    EXPECT_EQ(ReadFile(SettingsFolder() + "options.json.bad"), "{ not json");
    bool mentioned = false;
    for (const auto& m : h.Messages()) mentioned |= m.find("options.json") != std::string::npos;
    EXPECT_TRUE(mentioned);
    EXPECT_EQ(Writer(h, u"Atrium")->WriteString(u"S", u"N", u"V"), S_OK);
    EXPECT_NE(ReadFile(SettingsFolder() + "options.json").find("\"Atrium\""), std::string::npos);
}

TEST_F(HostOptions, TwoHostsSavingOneFileKeepEachOthersOptions) {
    MakeFolder(SettingsFolder());
    const std::string file = SettingsFolder() + "options.json";
    // Both hosts read the file before either writes, as two imports started
    // at the same moment do.
    host::OptionsStore first(file), second(file);
    first.Write(u"Atrium", u"S", u"A", u"1");
    // The second store has not seen the first one's option. Writing out just its own contents
    // would lose it, so a write has to take in the file's present state.
    second.Write(u"Pelmora", u"S", u"B", u"2");
    // Erasing a section that is not there must not disturb the server's other sections, which this
    // store did not know when it was made.
    second.EraseSection(u"Atrium", u"Gone");
    // A third store knows nothing but the file, so it shows what was really saved.
    host::OptionsStore third(file);
    WideString value;
    EXPECT_TRUE(third.Read(u"Atrium", u"S", u"A", value));
    EXPECT_EQ(value, u"1");
    EXPECT_TRUE(third.Read(u"Pelmora", u"S", u"B", value));
    EXPECT_EQ(value, u"2");
    for (const auto& entry : std::filesystem::directory_iterator(SettingsFolder()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(HostOptions, AnOptionNeedsSectionAndName) {
    host::Host& h = StartWith();
    auto w = Writer(h, u"Atrium");
    EXPECT_EQ(w->WriteString(u"", u"N", u"V"), E_UNEXPECTED);
    EXPECT_EQ(w->WriteString(u"S", u"", u"V"), E_UNEXPECTED);
}

}  // namespace

namespace {

TEST_F(HostOptions, WholeNumbersReadBackAndOtherTextsGiveTheDefault) {
    host::Host& h = StartWith();
    // Blanks around a number are accepted, but the whole text has to be a number: 4.5 is not cut
    // to 4. 99999999999 is beyond the 32-bit limit of 2147483647 and gives the default 7 instead
    // of a wrapped value.
    struct {
        const char16_t* stored;
        int32_t expected;
    } cases[] = {{u"4", 4}, {u" 12 ", 12}, {u"-3", -3}, {u"four", 7}, {u"4.5", 7}, {u"", 7},
                 {u"99999999999", 7}};
    auto w = Writer(h, u"QelPCB");
    // One reader serves all rounds, so it has to see each new value as it is written.
    auto r = Reader(h, u"QelPCB");
    for (const auto& c : cases) {
        ASSERT_EQ(w->WriteString(u"SystemOptions", u"Digits", c.stored), S_OK);
        // Starts at 0, which is neither the default nor an expected result, so an untouched value
        // is noticed.
        int32_t value = 0;
        EXPECT_EQ(r->ReadInteger(u"SystemOptions", u"Digits", 7, value), S_OK);
        EXPECT_EQ(value, c.expected) << WideToAnsiString(c.stored);
    }
    int32_t value = 0;
    EXPECT_EQ(r->ReadInteger(u"SystemOptions", u"Absent", 5, value), S_OK);
    EXPECT_EQ(value, 5);
}

}  // namespace

namespace {

// The file holds exactly what the JSON library's indented dump of the same
// options gives, awkward texts included (quotes, backslashes, control
// characters, texts beyond Latin-1 and beyond the 16-bit plane).
TEST_F(HostOptions, TheFileIsTheIndentedDumpOfItsOptions) {
    host::Host& h = StartWith();
    const std::u16string awkward = u"say \"hi\" \\ back\r\n\t\u0001\u001f\u007f \u00e4 \u20ac \U0001F600";
    Writer(h, u"Alpha")->WriteString(u"Section \"1\"", u"Name\t1", awkward);
    Writer(h, u"Alpha")->WriteString(u"Section \"1\"", u"b", u"");
    Writer(h, u"\u00c9t\u00e9")->WriteString(u"\u6f22\u5b57", u"\U0001F600", u"2147483647");
    // The expected tree keeps the order of insertion, so it is filled in the store's order: b
    // before Name, because case is ignored, although Name was written first.
    nlohmann::ordered_json expected;
    expected["format"] = "QuorinHostOptions";
    expected["version"] = 1;
    expected["servers"]["Alpha"]["Section \"1\""]["b"] = "";
    expected["servers"]["Alpha"]["Section \"1\""]["Name\t1"] = WideToUtf8(awkward);
    // A value that looks like a number is still stored as a JSON string.
    expected["servers"]["\xc3\x89t\xc3\xa9"]["\xe6\xbc\xa2\xe5\xad\x97"]["\xf0\x9f\x98\x80"] = "2147483647";
    EXPECT_EQ(ReadFile(SettingsFolder() + "options.json"), expected.dump(2) + "\n");
}

}  // namespace
