// The archive reader and its text tools: the parse tree built from archive
// text, the reader's messages on broken files, the tokenizer, the line
// reader and the keyed string sets.
#include "AsciiReader.h"
#include "CadstarTestHelper.h"
#include "StringSet.h"
#include "StringTokenizer.h"

using namespace cadstartest;

namespace {

// Name|Value{children} for every node below root, in order.
std::string Render(const TNode& node) {
    // A leaf prints without braces and a parent puts its children after its own value, so (A (B))
    // comes out as [A|{[B|]}]. The root prints nothing of itself, and text outside a record shows
    // up as an entry with an empty name.
    std::string out;
    for (const auto& c : node.Children) {
        out += "[" + c->Name + "|" + c->Value;
        if (!c->Children.empty()) out += "{" + Render(*c) + "}";
        out += "]";
    }
    return out;
}

struct TTreeCase {
    const char* Text;
    const char* Tree;
};

// A record's value is trimmed but keeps its inner blanks. Text after a child becomes a nameless
// child of its own, which preserves the order and its trailing blanks. A parenthesis with nothing
// to close ends the parse, so (A)) (B) (C) yields A alone, while records still open at the end of
// the text stay in the tree.
TEST(CadstarReader, BuildsTheTreeByTheGrammar) {
    const TTreeCase cases[] = {
        {"", ""},
        {"(PT 100 200)", "[PT|100 200]"},
        {"(  PT\t100  200 \r\n)", "[PT|100  200]"},
        {"(ALLELEC)", "[ALLELEC|]"},
        {"(TEXT T1 \"a (b) c\" TC1 (PT 1 2))", "[TEXT|T1 \"a (b) c\" TC1{[PT|1 2]}]"},
        // One backslash keeps the quote open, so the parenthesis is text.
        {"(T \"a\\\"(b\" x)", "[T|\"a\\\"(b\" x]"},
        // Two backslashes cancel each other: the quote after them closes.
        {"(T \"a\\\\\" (PT 1 2))", "[T|\"a\\\\\"{[PT|1 2]}]"},
        {"(A (B) tail  )", "[A|{[B|][|tail  ]}]"},
        {"junk (A)", "[|junk ][A|]"},
        {"(A)) (B) (C)", "[A|]"},
        {"(A (B", "[A|{[B|]}]"},
        {"(T \"open (PT 1 2))", "[T|\"open (PT 1 2))]"},
    };
    for (const TTreeCase& c : cases) {
        auto parsed = ParseArchiveText(c.Text);
        EXPECT_EQ(Render(parsed->Root), c.Tree) << c.Text;
    }
}

TEST(CadstarReader, FindsChildrenAndPathsExactly) {
    auto parsed = ParseArchiveText("(CADSTARPCB (HEADER (FORMAT LAYOUT 2 8)) (Layout x))");
    const TNode& root = parsed->Root;
    ASSERT_NE(root.FindPath("CADSTARPCB\\HEADER\\FORMAT", '\\'), nullptr);
    EXPECT_EQ(root.FindPath("CADSTARPCB\\HEADER\\FORMAT", '\\')->Value, "LAYOUT 2 8");
    EXPECT_EQ(root.FindPath("CADSTARPCB\\HEADER\\NOPE", '\\'), nullptr);
    EXPECT_EQ(root.FindPath("", '\\'), nullptr);
    const TNode* pcb = root.FindChild("CADSTARPCB");
    ASSERT_NE(pcb, nullptr);
    EXPECT_EQ(pcb->FindChild("LAYOUT"), nullptr);  // mixed case in the file
    EXPECT_NE(pcb->FindChild("Layout"), nullptr);
    // Children count from 0, so with two children index 2 is the first one past the end; both
    // bounds answer null instead of reading outside the list.
    EXPECT_EQ(pcb->Child(2), nullptr);
    EXPECT_EQ(pcb->Child(-1), nullptr);
}

struct TBrokenCase {
    const char* Fixture;
    const char* MessagePart;
    bool HeaderKept;
};

TEST(CadstarReader, BrokenFilesEndWithTheReadersMessage) {
    const TBrokenCase cases[] = {
        {"unbalanced_brackets.cpa", "has no open record: the rest of the file was ignored", true},
        {"truncated.cpa", "The file ends inside 4 open records (the innermost is \"LAYERSTA\")", true},
        {"binary.cpa", "binary data (a zero byte at offset 39)", true},
        {"binary.cpa", "is not closed", true},
    };
    for (const TBrokenCase& c : cases) {
        TCsReader reader;
        ASSERT_TRUE(reader.LoadFromFile(Fixture(c.Fixture))) << c.Fixture;
        TNode root;
        reader.Parse(root);
        bool found = false;
        // The whole list is searched because one file can bring several messages: binary.cpa must
        // report both the zero byte and something not closed.
        for (const AnsiString& m : reader.Messages) found |= m.find(c.MessagePart) != AnsiString::npos;
        EXPECT_TRUE(found) << c.Fixture << ": " << (reader.Messages.empty() ? "" : reader.Messages[0]);
        EXPECT_EQ(root.FindPath("CADSTARPCB\\HEADER", '\\') != nullptr, c.HeaderKept) << c.Fixture;
    }
    // The header closes one record too many, so the assignments land at the
    // top level and the final parenthesis has nothing left to close.
    TCsReader reader;
    ASSERT_TRUE(reader.LoadFromFile(Fixture("unbalanced_brackets.cpa")));
    TNode root;
    reader.Parse(root);
    EXPECT_EQ(root.FindPath("CADSTARPCB\\ASSIGNMENTS", '\\'), nullptr);
    EXPECT_NE(root.FindChild("ASSIGNMENTS"), nullptr);
    EXPECT_NE(reader.Messages[0].find("line 4"), AnsiString::npos) << reader.Messages[0];
}

TEST(CadstarReader, WellFormedFilesGiveNoMessage) {
    for (const char* name : {"pcb_layout.cpa", "sch_design.csa", "sch_library.csa", "pcb_library.cpa"}) {
        TCsReader reader;
        ASSERT_TRUE(reader.LoadFromFile(Fixture(name)));
        TNode root;
        reader.Parse(root);
        // The streamed text is evaluated on failure alone, when the list has an entry, so
        // Messages[0] is not read from an empty list.
        EXPECT_TRUE(reader.Messages.empty()) << name << ": " << reader.Messages[0];
        EXPECT_EQ(root.ChildCount(), 1) << name;
    }
}

TEST(CadstarReader, DeepNestingIsFreedWithoutRecursion) {
    // These parentheses nest, which makes a chain of 300000 nodes, one inside the other. A
    // destructor that called itself through the children would need at least one stack frame per
    // level.
    const std::string text(300000, '(');
    auto parsed = ParseArchiveText(text);
    // All open records share one message that gives their count.
    ASSERT_EQ(parsed->Messages.size(), 1u);
    EXPECT_NE(parsed->Messages[0].find("300000 open records"), AnsiString::npos) << parsed->Messages[0];
    parsed.reset();  // must not exhaust the stack
}

TEST(CadstarReader, LoadsWholeFilesAndRefusesMissingOnes) {
    TCsReader reader;
    EXPECT_FALSE(reader.LoadFromFile(Fixture("no_such_file.cpa")));
    ASSERT_EQ(reader.Messages.size(), 1u);
    EXPECT_NE(reader.Messages[0].find("does not exist"), AnsiString::npos);
    EXPECT_FALSE(reader.LoadFromFile(Fixture("")));  // a folder

    const std::string empty = WriteTemp("empty.cpa", "");
    ASSERT_TRUE(reader.LoadFromFile(empty));
    TNode root;
    reader.Parse(root);
    EXPECT_EQ(root.ChildCount(), 0);
    // The missing file left a message in this same reader, so the empty list also shows that
    // messages of an earlier load do not linger.
    EXPECT_TRUE(reader.Messages.empty());

    // The byte E9 followed by a quote is not valid UTF-8, so a conversion on loading would change
    // it and the comparison would fail.
    const std::string bytes = "(A \"\xe9\")";
    ASSERT_TRUE(reader.LoadFromFile(WriteTemp("latin.cpa", bytes)));
    EXPECT_EQ(reader.Data, bytes);  // no code-page conversion
}

TEST(CadstarTokenizer, NextTokenSkipsRunsOfDelimiters) {
    TStringTokenizer t("   first    second   ");
    t.SetDelimiters(" ");
    EXPECT_EQ(t.NextToken(), "first");
    EXPECT_EQ(t.NextToken(), "second");
    EXPECT_EQ(t.NextToken(), "");
    EXPECT_TRUE(t.AtEnd());

    TStringTokenizer none("a b c");
    EXPECT_EQ(none.NextToken(), "a b c");  // no delimiter set: the whole text
    TStringTokenizer empty("");
    EXPECT_TRUE(empty.AtEnd());
    EXPECT_EQ(empty.Position(), 0);
}

struct TQuotedCase {
    const char* Text;
    const char* Result;
};

// Escapes are resolved from left to right, so a doubled backslash before a quote is one backslash
// and the quote closes. An unknown escape keeps its backslash, a backslash at the very end is
// dropped, and a missing closing quote yields the rest of the text.
TEST(CadstarTokenizer, NextQuotedResolvesEscapes) {
    const TQuotedCase cases[] = {
        {"id \"plain\" rest", "plain"},
        {"\"say \\\"hi\\\"\"", "say \"hi\""},
        {"\"a\\nb\\Nc\\rd\\Re\"", "a\nb\nc\nd\ne"},
        // "\t" has always meant character 11 in archive text.
        {"\"a\\tb\\Tc\"", "a\x0B" "b\x0B" "c"},
        {"\"back\\\\\" tail\"", "back\\"},
        {"\"keep \\x\"", "keep \\x"},
        {"\"unterminated", "unterminated"},
        {"\"final\\", "final"},
        {"no quote at all", ""},
    };
    for (const TQuotedCase& c : cases) {
        TStringTokenizer t(c.Text);
        t.SetDelimiters("\"");
        EXPECT_EQ(t.NextQuoted(), c.Result) << c.Text;
    }
}

// Code is 0 for a good number, -1 when there was no token to read, and otherwise the position of
// the first bad character counted from 1: 12a fails at 3, and 4.5 read as an integer fails at 2.
// The value is 0 when the read fails.
struct TNumberCase {
    const char* Text;
    double Value;
    int Code;
};

TEST(CadstarTokenizer, ReadsNumbersWithTheirErrorPosition) {
    const TNumberCase reals[] = {
        {"12.5 x", 12.5, 0}, {"-3", -3, 0}, {"1e3", 1000, 0}, {"12a", 0, 3}, {"", 0, -1}, {"   ", 0, -1},
    };
    for (const TNumberCase& c : reals) {
        TStringTokenizer t(c.Text);
        t.SetDelimiters(" ");
        int code = 99;
        EXPECT_DOUBLE_EQ(t.ReadDouble(code), c.Value) << c.Text;
        EXPECT_EQ(code, c.Code) << c.Text;
    }
    const TNumberCase integers[] = {{"42", 42, 0}, {"-7 8", -7, 0}, {"4.5", 0, 2}, {"", 0, -1}};
    for (const TNumberCase& c : integers) {
        TStringTokenizer t(c.Text);
        t.SetDelimiters(" ");
        int code = 99;
        EXPECT_EQ(t.ReadInteger(code), static_cast<int32_t>(c.Value)) << c.Text;
        EXPECT_EQ(code, c.Code) << c.Text;
    }
    TStringTokenizer t("1.5 x");
    t.SetDelimiters(" ");
    double d = 0;
    int32_t i = 0;
    // The first read uses up 1.5 and the second meets x, so the failure also shows that reads move
    // on through the text.
    EXPECT_TRUE(t.TryReadDouble(d));
    EXPECT_FALSE(t.TryReadInteger(i));
}

TEST(CadstarTokenizer, SkipClampsAndReadAllCollects) {
    TStringTokenizer t("abcdef");
    t.SetDelimiters(" ");
    t.Skip(2);
    EXPECT_EQ(t.NextToken(), "cdef");
    TStringTokenizer u("abc");
    // The position is held between 1 and the length: 1 - 10 becomes 1, and 1 + 10 becomes 3 for
    // the three characters of abc.
    u.Skip(-10);
    EXPECT_EQ(u.Position(), 1);
    u.Skip(10);
    EXPECT_EQ(u.Position(), 3);

    // SplitString appends, so the entry already in the list must stay in front. Carriage return,
    // line feed and tab split words like a blank, and the trailing blanks add no empty word.
    std::vector<AnsiString> list{"kept"};
    SplitString("S1 S2\r\n\tS3  ", cArchiveBlanks, list);
    EXPECT_EQ(list, (std::vector<AnsiString>{"kept", "S1", "S2", "S3"}));
}

TEST(CadstarAsciiReader, ReadsTrimmedLinesWithPushBack) {
    TAsciiReader reader;
    EXPECT_FALSE(reader.Open(Fixture("no_such_file.lib")));
    EXPECT_FALSE(reader.IsOpen());
    AnsiString line;
    EXPECT_FALSE(reader.ReadLine(line));

    // The lines end in three ways: CR LF, CR alone and LF. Trimming takes the control characters 1
    // and 2 off the ends along with blanks and tabs.
    ASSERT_TRUE(reader.Open(WriteTemp("lines.txt", "  one \t\r\ntwo\rthree\n\x01 four\x02\n")));
    const char* expected[] = {"one", "two", "three", "four"};
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, expected[0]);
    reader.PushBack("first pushed");
    reader.PushBack("pushed");  // replaces the first
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "pushed");
    // The count is of lines taken from the file: one was read, and handing back the pushed line
    // did not raise it.
    EXPECT_EQ(reader.LineCount(), 1);
    for (int i = 1; i < 4; ++i) {
        ASSERT_TRUE(reader.ReadLine(line));
        EXPECT_EQ(line, expected[i]);
    }
    EXPECT_EQ(reader.LineCount(), 4);
    EXPECT_FALSE(reader.ReadLine(line));
    // Close must discard the line held by PushBack, or it would come out of a reader that is no
    // longer open.
    reader.PushBack("dropped");
    reader.Close();
    EXPECT_FALSE(reader.ReadLine(line));
}

TEST(CadstarAsciiReader, KeepsLinesAsWrittenWhenAskedTo) {
    TAsciiReader reader(false);
    ASSERT_TRUE(reader.Open(WriteTemp("untrimmed.txt", "S!a! \r\n  two\t\n")));
    AnsiString line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "S!a! ");
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "  two\t");
    EXPECT_FALSE(reader.ReadLine(line));
}

TEST(CadstarStringSet, KeepsTheFirstOfAKeyInSortedOrder) {
    TStringSet<int> set;
    EXPECT_TRUE(set.AddObject("beta", std::make_unique<int>(1)));
    EXPECT_TRUE(set.AddObject("Alpha", std::make_unique<int>(2)));
    // Keys compare without regard to case, so BETA is taken for beta and refused; the value 1 and
    // the spelling beta stay.
    EXPECT_FALSE(set.AddObject("BETA", std::make_unique<int>(3)));
    EXPECT_EQ(set.Count(), 2);
    ASSERT_NE(set.Find("Beta"), nullptr);
    EXPECT_EQ(*set.Find("Beta"), 1);
    std::vector<std::string> keys;
    for (const auto& [k, v] : set) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta"}));
    set.ClearObjects();
    EXPECT_EQ(set.Count(), 0);
}

}  // namespace
