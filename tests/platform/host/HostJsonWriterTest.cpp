// The streaming writer of the host's JSON files against the JSON library the
// readers use: the same content gives the same bytes as the library's own
// indented dump, every awkward value reads back as it was, and a large
// document goes out in chunks, never whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "HostJsonWriter.h"

namespace {

using Json = nlohmann::ordered_json;

// Walks the tree depth first and turns each node into the matching writer call. The ordered JSON
// type keeps keys in the order they were put in, so the writer sees them in the order the library
// dumps them.
void Put(host::JsonWriter& w, const Json& j) {
    switch (j.type()) {
        case Json::value_t::object:
            w.BeginObject();
            for (auto it = j.begin(); it != j.end(); ++it) {
                w.Key(it.key());
                Put(w, it.value());
            }
            w.EndObject();
            return;
        case Json::value_t::array:
            w.BeginArray();
            for (const auto& e : j) Put(w, e);
            w.EndArray();
            return;
        case Json::value_t::string: w.Text(j.get_ref<const std::string&>()); return;
        case Json::value_t::boolean: w.Bool(j.get<bool>()); return;
        // The library keeps signed and unsigned whole numbers as separate types. The largest
        // uint64_t would not fit the signed call, so each goes its own way.
        case Json::value_t::number_integer: w.Int(j.get<int64_t>()); return;
        case Json::value_t::number_unsigned: w.Unsigned(j.get<uint64_t>()); return;
        case Json::value_t::number_float: w.Real(j.get<double>()); return;
        default: w.Null(); return;
    }
}

// EndDocument has to come before the text is used: the writer may still hold back part of a chunk
// until then. It also ends the text with a line break.
std::string Written(const Json& j) {
    std::string text;
    host::JsonStringSink sink(text);
    host::JsonWriter w(sink);
    Put(w, j);
    w.EndDocument();
    return text;
}

// Two blanks a level, UTF-8 left unescaped, and invalid bytes replaced where the default would
// throw. The library's dump has no line break at its end, so one is added to match the writer.
std::string Dumped(const Json& j) { return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n"; }

// Built by appending characters, since a literal would end at the zero character that comes first.
// 0x7f is added because it is a control character too, though JSON does not require it to be
// escaped.
std::string AllControlCharacters() {
    std::string s;
    for (int c = 0; c < 0x20; ++c) s += static_cast<char>(c);
    return s + "\x7f";
}

TEST(HostJsonWriter, GivesTheLibrarysIndentedBytesForEveryKindOfValue) {
    // A braced list whose entries are all pairs starting with a string becomes an object, which is
    // how the later cases are built. The strings cover quotes, backslashes, control characters and
    // the edges of the two, three and four byte forms of UTF-8. The numbers cover the ends of the
    // integer types, negative zero and the smallest and largest doubles. Values that are not
    // finite have no JSON form; the library dumps them as null and the writer has to do the same.
    const Json cases[] = {
        Json::object(),
        Json::array(),
        Json::parse(R"({"format": "QuorinTest", "version": 1, "empty": {}, "none": [], "null": null})"),
        Json::parse(R"({"a": [1, [2, [3, []]], {"b": {"c": [true, false]}}], "d": [{}, [], ""]})"),
        Json{{"quotes", "say \"hi\" \\ back \\\\ / slash"}, {"controls", AllControlCharacters()}},
        Json{{"latin", "\xc3\xa4\xc3\xb6\xc3\xbc \xc2\xb5 \xc3\x9f"}, {"bmp", "\xe2\x82\xac \xe6\xbc\xa2\xe5\xad\x97 \xe2\x84\xa6"},
             {"astral", "\xf0\x9f\x98\x80 \xf0\x90\x8d\x88"}, {"limits", "\xc2\x80 \xdf\xbf \xe0\xa0\x80 \xef\xbf\xbf \xf4\x8f\xbf\xbf"}},
        Json{{"key \"quoted\"\n\xc3\xa4", 1}, {"", 2}},
        Json{{"int32", Json::array({INT32_MIN, INT32_MAX, 0, -1, 1})},
             {"int64", Json::array({std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()})},
             {"uint64", std::numeric_limits<uint64_t>::max()},
             {"uint32", uint32_t{4294967295u}}},
        Json{{"reals", Json::array({0.0, -0.0, 90.0, 0.1, 0.30000000000000004, 1.0 / 3.0, 1e21, 1e-7, 123456789.123456789,
                                    5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, -2.5, 1e15, 1e16, 1e17})}},
        Json{{"notFinite", Json::array({std::nan(""), std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity()})}},
    };
    for (const Json& j : cases) EXPECT_EQ(Written(j), Dumped(j)) << Dumped(j);
}

TEST(HostJsonWriter, RealsReadBackBitForBit) {
    // A fixed seed gives the same values in each run, so a failure can be repeated.
    std::mt19937_64 random(20261217);
    Json reals = Json::array();
    std::vector<double> expected;
    while (expected.size() < 5000) {
        // Random bits read as a double reach all exponents, tiny and huge, where a uniform range
        // would hardly ever give a very small number.
        const uint64_t bits = random();
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        // Infinities and NaNs would be written as null and could not read back, so they are drawn
        // again; the loop counts accepted values.
        if (!std::isfinite(d)) continue;
        expected.push_back(d);
        reals.push_back(d);
    }
    const std::string text = Written(reals);
    EXPECT_EQ(text, Dumped(reals));
    const Json back = Json::parse(text);
    ASSERT_EQ(back.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const double d = back[i].get<double>();
        // Bytes are compared instead of values because 0.0 == -0.0 holds though their sign bits
        // differ. The message is cut, as the whole text holds 5000 numbers.
        EXPECT_EQ(std::memcmp(&d, &expected[i], sizeof d), 0) << text.substr(0, 200);
    }
}

// Bytes that are no UTF-8 become U+FFFD as the library's replacing dump makes
// them, so the file always reads back.
TEST(HostJsonWriter, BytesThatAreNoUtf8BecomeReplacementCharacters) {
    // Among these are continuation bytes on their own, overlong forms, sequences cut off by the
    // end or by another character, surrogates and values past the last code point. Some literals
    // are split in two because a hex escape takes in all hex digits that follow: unsplit, the
    // letter a would become part of the escape.
    const std::string cases[] = {
        "\x80",           "\xbf\xbf",         "\xc0\xaf",         "\xc1\xbf",          "\xc3",
        "a\xc3",          "\xc3" "a",         "\xc3\xc3\xa4",     "\xe0\x80\x80",      "\xe0\x9f\xbf",
        "\xe2\x82",       "\xe2\x82" "a",     "\xe2\x28\xa1",     "\xed\xa0\x80",      "\xed\xbf\xbf",
        "\xf0\x8f\xbf\xbf", "\xf0\x9f\x98",   "\xf0\x9f\x98" "\"", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80",
        "\xf8\x88\x80\x80\x80", "\xfe\xff",  "ok \xc3\xa4 \xff \xe2\x82\xac \x80\x80 end",
    };
    for (const std::string& s : cases) {
        // The library takes any bytes into a string and checks them when dumping, so the invalid
        // text reaches both writers unchanged.
        const Json j = Json::array({s});
        const std::string text = Written(j);
        // PrintToString shows raw bytes as escapes, which keeps the failure message readable.
        EXPECT_EQ(text, Dumped(j)) << ::testing::PrintToString(s);
        EXPECT_NO_THROW(Json::parse(text)) << ::testing::PrintToString(s);
    }
}

TEST(HostJsonWriter, OneLineListsStayOnTheirLine) {
    std::string text;
    {
        host::JsonStringSink sink(text);
        host::JsonWriter w(sink);
        w.BeginObject();
        w.Key("Location");
        // The argument true asks for a list on one line, with a blank after each comma.
        w.BeginArray(true);
        w.Int(INT32_MIN);
        w.Int(INT32_MAX);
        w.EndArray();
        w.Key("Vertices");
        w.BeginArray(true);
        for (int i = 0; i < 2; ++i) {
            w.BeginArray();  // inside a one-line list, one-line too
            // The rounds give [0, 0] and [1, -1]; with the empty list after the loop the outer one
            // reads [[0, 0], [1, -1], []].
            w.Int(i);
            w.Int(-i);
            w.EndArray();
        }
        w.BeginArray();
        w.EndArray();
        w.EndArray();
        w.Key("Aliases");
        w.BeginArray(true);
        w.Text("a\"b");
        w.EndArray();
        w.Key("None");
        w.BeginArray(true);
        w.EndArray();
        w.Key("objects");
        // Without the argument a list in an ordinary object goes over lines, one step of two
        // blanks for each level.
        w.BeginArray();
        w.BeginObject();
        w.Key("kind");
        w.Text("Pin");
        w.EndObject();
        w.EndArray();
        w.EndObject();
        w.EndDocument();
    }
    EXPECT_EQ(text,
              "{\n"
              "  \"Location\": [-2147483648, 2147483647],\n"
              "  \"Vertices\": [[0, 0], [1, -1], []],\n"
              "  \"Aliases\": [\"a\\\"b\"],\n"
              "  \"None\": [],\n"
              "  \"objects\": [\n"
              "    {\n"
              "      \"kind\": \"Pin\"\n"
              "    }\n"
              "  ]\n"
              "}\n");

    std::string ignored;
    host::JsonStringSink sink(ignored);
    host::JsonWriter w(sink);
    w.BeginArray(true);
    // The throw leaves the list open, and no EndArray or EndDocument follows: the writer must also
    // go out of scope quietly with an unfinished document.
    EXPECT_THROW(w.BeginObject(), std::logic_error) << "a one-line list holds no objects";
}

// A compact object stays on its line without blanks, lists in it too, but
// for a list asked to be laid out over lines: its entries follow on lines of
// their own, one step in from the line the object starts on.
TEST(HostJsonWriter, CompactObjectsStayOnTheirLineUpToTheListsOverLines) {
    using Layout = host::JsonWriter::Layout;
    std::string text;
    {
        host::JsonStringSink sink(text);
        host::JsonWriter w(sink);
        w.BeginObject();
        w.Key("objects");
        w.BeginArray();
        w.BeginObject(Layout::Compact);
        w.Key("kind");
        w.Text("Component");
        w.Key("Location");
        // In a compact object even a list asked for on one line loses its blanks: [1,-2] here,
        // where an ordinary object would show [1, -2].
        w.BeginArray(true);
        w.Int(1);
        w.Int(-2);
        w.EndArray();
        w.Key("Aliases");
        // A list begun with no layout follows the compact object around it, while the list named
        // objects above goes over lines.
        w.BeginArray();
        w.EndArray();
        w.Key("children");
        // The object starts four blanks in, so the entries of this list start at six. The closing
        // bracket goes back to four and the object's brace follows it on the same line.
        w.BeginArray(Layout::Lines);
        w.BeginObject(Layout::Compact);
        w.Key("kind");
        w.Text("Pin");
        w.Key("inner");
        w.BeginObject();  // inside a compact object, compact too
        w.Key("a");
        w.Bool(true);
        w.EndObject();
        w.EndObject();
        w.BeginObject(Layout::Compact);
        w.EndObject();
        w.EndArray();
        w.EndObject();
        w.BeginObject(Layout::Compact);
        w.Key("kind");
        w.Text("Wire");
        w.Key("children");
        // With no entries there is nothing to lay out, so even a list over lines closes as [] on
        // the object's line.
        w.BeginArray(Layout::Lines);
        w.EndArray();
        w.EndObject();
        w.EndArray();
        // Back in the ordinary outer object the key gets its own line and a blank after the colon
        // again: compact layout must end with the object that asked for it.
        w.Key("after");
        w.Int(3);
        w.EndObject();
        w.EndDocument();
    }
    EXPECT_EQ(text,
              "{\n"
              "  \"objects\": [\n"
              "    {\"kind\":\"Component\",\"Location\":[1,-2],\"Aliases\":[],\"children\":[\n"
              "      {\"kind\":\"Pin\",\"inner\":{\"a\":true}},\n"
              "      {}\n"
              "    ]},\n"
              "    {\"kind\":\"Wire\",\"children\":[]}\n"
              "  ],\n"
              "  \"after\": 3\n"
              "}\n");
    EXPECT_NO_THROW(Json::parse(text));

    std::string ignored;
    host::JsonStringSink sink(ignored);
    host::JsonWriter w(sink);
    w.BeginArray(true);
    // Being compact does not lift the rule: the object is refused although it would fit on the
    // line.
    EXPECT_THROW(w.BeginObject(Layout::Compact), std::logic_error) << "a one-line list holds no objects";
}

// A sink that keeps the size of each piece it is given.
class CountingSink : public host::JsonSink {
public:
    // Appends the pieces in the order they come, so the text is the full document once the writer
    // has ended it, however it was cut up.
    void Put(const char* data, size_t size) override {
        text.append(data, size);
        pieces.push_back(size);
    }
    std::string text;
    std::vector<size_t> pieces;
};

TEST(HostJsonWriter, ALargeDocumentGoesOutInChunks) {
    CountingSink sink;
    Json expected = Json::array();
    {
        host::JsonWriter w(sink);
        w.BeginArray();
        // An object with a five-digit number takes 57 bytes over its four lines, so the document
        // comes to about 2.2 million bytes, far more than one chunk.
        for (int i = 0; i < 40000; ++i) {
            w.BeginObject();
            w.Key("id");
            w.Int(i);
            w.Key("name");
            w.Text("object \"" + std::to_string(i) + "\"");
            w.EndObject();
            expected.push_back(Json{{"id", i}, {"name", "object \"" + std::to_string(i) + "\""}});
        }
        w.EndArray();
        w.EndDocument();
    }
    EXPECT_EQ(sink.text, Dumped(expected));
    // The two checks catch different faults: few pieces would mean the text was gathered first,
    // and one oversized piece would mean the buffer grew with the document. At under 70000 bytes a
    // piece the text needs more than 30 pieces, so ten is a loose bound.
    ASSERT_GT(sink.pieces.size(), 10u);
    for (size_t piece : sink.pieces) EXPECT_LT(piece, 70000u) << "the writer holds one chunk at most";
}

// Binary mode keeps line ends as they are stored. A file that cannot be opened gives an empty
// string, which the caller has to check.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Files the workspace's savers wrote, read as a tree and written again here,
// give their own bytes.
TEST(HostJsonWriter, SavedDocumentsAreWrittenAgainByteForByte) {
    for (const char* name : {"hearth/awkward.PrjPcb", "hearth/awkward.LibPkg", "hearth/awkward.IntLib",
                             "hearth/awkward.OutJob", "hearth/awkward.DbLib"}) {
        // The fixture folder and the name are joined as they are, so the folder has to end with a
        // slash.
        const std::string stored = ReadWhole(std::string(HOST_TEST_FIXTURES) + name);
        ASSERT_FALSE(stored.empty()) << name;
        // Parsing into the ordered type keeps the keys in file order; a sorted tree would be
        // written back with other bytes.
        EXPECT_EQ(Written(Json::parse(stored)), stored) << name;
    }
}

// Gives each test an empty folder of its own. Process number and test name are part of the
// folder's name, so test runs going on at the same time do not disturb each other.
class ReplacingFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("quorin-replacing-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Remains of an earlier run under the same process number would spoil the count of
        // entries.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Counts what lies directly in the folder: 1 means the target alone, with no temporary file
    // beside it.
    size_t Entries() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder_)) ++n;
        return n;
    }
    std::filesystem::path folder_;
};

TEST_F(ReplacingFileTest, TheFileIsReplacedOnlyWhenCommittedAndNoTemporaryStays) {
    const std::string path = (folder_ / "doc.json").string();
    for (const auto temp : {host::ReplacingFile::Temp::Beside, host::ReplacingFile::Temp::Unique}) {
        // The unnamed stream closes at the end of the statement, so the text is on disk before the
        // replacing file is made. It also resets the file in the second round, after the first
        // round's commit.
        std::ofstream(path, std::ios::binary) << "old";
        {
            // This object goes out of scope without a commit, which has to drop the new text and
            // its temporary file.
            host::ReplacingFile file(path, temp);
            file.Put("new", 3);
            EXPECT_NE(file.TempName(), path);
            EXPECT_EQ(Read(path), "old") << "not replaced before the commit";
        }
        EXPECT_EQ(Read(path), "old") << "a file not committed leaves the old one";
        EXPECT_EQ(Entries(), 1u) << "and no temporary file";

        host::ReplacingFile file(path, temp);
        host::JsonWriter w(file);
        w.BeginObject();
        w.Key("a");
        w.Int(1);
        w.EndObject();
        // Ending the document hands the writer's last piece to the file; a commit before that
        // could put a cut-off document in place.
        w.EndDocument();
        std::string why;
        ASSERT_TRUE(file.Commit(why)) << why;
        EXPECT_EQ(Read(path), "{\n  \"a\": 1\n}\n");
        EXPECT_EQ(Entries(), 1u);
    }
}

TEST_F(ReplacingFileTest, AFolderThatIsNotThereGivesTheReason) {
    for (const auto temp : {host::ReplacingFile::Temp::Beside, host::ReplacingFile::Temp::Unique}) {
        const std::string path = (folder_ / "missing" / "doc.json").string();
        // Neither making the object nor writing to it reports the missing folder; the failure
        // comes out at Commit, with the system's own reason in the text.
        host::ReplacingFile file(path, temp);
        file.Put("x", 1);
        std::string why;
        EXPECT_FALSE(file.Commit(why));
        EXPECT_NE(why.find("Cannot write"), std::string::npos) << why;
        EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;
        // The folder is not made on the way, so the target stays absent.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

}  // namespace
