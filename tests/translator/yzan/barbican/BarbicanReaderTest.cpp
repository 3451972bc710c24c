// Barbican's tokenizer, parameter strings, process table, length units,
// object base and report, without a host (the PCB and client entries are
// then missing and answer neutrally).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BarbicanClient.h"
#include "BarbicanPcbApi.h"
#include "OrvelObjects.h"
#include "ReportManager.h"

using namespace barbican;

namespace {

// Binary mode keeps every "\r" and "\n" as given, which the line-counting test depends on. The
// stream is a temporary, so the file is written and closed before the path is returned.
std::string WriteTemp(const std::string& name, const std::string& content) {
    const std::string path = (std::filesystem::temp_directory_path() / ("barbican_" + name)).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// The file is written while parser is being initialised, and the keyword table is built before a
// test can ask for a token. Each instance writes the same tokens.pcb, so finish reading from one
// before making the next.
struct Tokens {
    explicit Tokens(const std::string& content) : parser(WriteTemp("tokens.pcb", content)) { parser.BuildKeywordTable(); }
    TOrvelParser parser;
};

}  // namespace

TEST(BarbicanTokenizer, BracketsKeywordsAndEscapedStrings) {
    Tokens t("(pcbDesign \"A \\\"b\\\"\")");
    EXPECT_EQ(t.parser.NextToken(), tkOpen);
    EXPECT_EQ(t.parser.NextToken(), 356);
    EXPECT_EQ(t.parser.NextToken(), tkString);
    // The content holds backslash-quote pairs: an escaped quote becomes part of the text and does
    // not end the string.
    EXPECT_EQ(t.parser.LastText, "A \"b\"");
    EXPECT_EQ(t.parser.GetCurrentToken(), 356);  // strings leave the current token
    EXPECT_EQ(t.parser.NextToken(), tkClose);
}

TEST(BarbicanTokenizer, KeywordNumbersFollowTheirOwnTable) {
    const struct {
        const char* word;
        int32_t token;
    } cases[] = {{"PCBDESIGN", 356}, {"pcbdesign", 356}, {"isVisibleGrid", 225}, {"pinDes", 366},
                 {"pinNameProperty", 372}, {"WemboPRO_ASCII", 1}, {"chordHeight", 35}, {"zones", 556},
                 {"notAKeyword", -1}};
    for (const auto& c : cases) {
        // The blank after the word gives the tokenizer a delimiter before the file ends.
        Tokens t(std::string(c.word) + " ");
        EXPECT_EQ(t.parser.NextToken(), c.token) << c.word;
        // Only the lookup ignores case; LastText keeps the file's spelling. An unknown word yields
        // -1 but still leaves its text, which tells it apart from the end of the file, where -1
        // comes with an empty LastText.
        EXPECT_EQ(t.parser.LastText, c.word);
    }
}

TEST(BarbicanTokenizer, Escapes) {
    // An unknown escape vanishes whole, the letter as well as the backslash.
    EXPECT_EQ(TOrvelParser::ProcessEscapes("a\\qb"), "ab");
    // The escape for a tab yields character 0x0B, not the usual 0x09.
    EXPECT_EQ(TOrvelParser::ProcessEscapes("\\t"), std::string(1, '\x0B'));
    // A pair of backslashes becomes one, and that one is not read again together with the n after
    // it: the result is two characters, not a line break.
    EXPECT_EQ(TOrvelParser::ProcessEscapes("\\\\n"), "\\n");
    // Results are cut at 255 characters.
    EXPECT_EQ(TOrvelParser::ProcessEscapes(std::string(300, 'x')).size(), 255u);
    Tokens t("\"ab\\\\\" next");  // a string ending in two backslashes ends at the quote after them
    EXPECT_EQ(t.parser.NextToken(), tkString);
    EXPECT_EQ(t.parser.LastText, "ab\\");
    EXPECT_EQ(t.parser.NextToken(), -1);
    EXPECT_EQ(t.parser.LastText, "next");
}

TEST(BarbicanTokenizer, Numbers) {
    // A failed read returns -32000 and sets ValueError, so callers need the flag to know a failure
    // from a number. A fraction or a unit suffix makes the whole word fail; the digits before it
    // are not used.
    const struct {
        const char* text;
        int32_t value;
        bool error;
    } cases[] = {{"-12 ", -12, false}, {"12.5 ", -32000, true}, {"10mil ", -32000, true}, {"", -32000, true}};
    for (const auto& c : cases) {
        Tokens t(c.text);
        EXPECT_EQ(t.parser.ReadInteger(), c.value) << c.text;
        EXPECT_EQ(t.parser.ValueError, c.error) << c.text;
    }
    Tokens f("1.5e2 ");
    EXPECT_DOUBLE_EQ(f.parser.ReadFloat(), 150.0);
    EXPECT_FALSE(f.parser.ValueError);
}

TEST(BarbicanTokenizer, LineCountingAndLineFeedFiles) {
    Tokens crlf("(a)\r\n\r\n\r\n\r\n(b)");
    while (!crlf.parser.AtEnd) crlf.parser.NextToken();
    EXPECT_EQ(crlf.parser.LineNumber, 1);  // a run of line breaks counts once

    // Whatever a file's line ends (and tabs among the blanks), the same
    // words come out: no empty word at a line end.
    const std::vector<std::pair<int32_t, std::string>> want = {
        {tkOpen, ""}, {-1, "a"}, {-1, "b"}, {tkClose, ""}, {tkOpen, ""}, {-1, "c"}, {tkClose, ""}};
    for (const char* end : {"\r\n", "\n", "\r", "\n\n", "\t\n\t"}) {
        Tokens t(std::string("(a") + end + "b)" + end + "(c)" + end);
        std::vector<std::pair<int32_t, std::string>> got;
        // The guard ends the loop after 20 tokens if AtEnd is never set, so a tokenizer that stops
        // advancing fails the comparison below instead of hanging the test. The wanted list has 7
        // entries.
        for (int guard = 0; guard < 20 && !t.parser.AtEnd; ++guard) {
            const int32_t token = t.parser.NextToken();
            if (t.parser.AtEnd && token == -1 && t.parser.LastText.empty()) break;  // the end of the file
            got.push_back({token, token == -1 ? t.parser.LastText : ""});
        }
        EXPECT_EQ(got, want) << testing::PrintToString(std::string(end));
    }

    // Reading on after trailing blanks have brought the parser to the end is allowed: it gives -1
    // with an empty text again.
    Tokens blanks("(a)   ");
    while (!blanks.parser.AtEnd) blanks.parser.NextToken();
    EXPECT_EQ(blanks.parser.NextToken(), -1);
    EXPECT_EQ(blanks.parser.LastText, "");
    EXPECT_TRUE(blanks.parser.AtEnd);
}

TEST(BarbicanParameters, ParseFindAndSet) {
    std::string v;
    // The name is matched without regard to case or to the blanks around it.
    EXPECT_TRUE(GetParameterFromString("FileName=C:\\a.pcb|Mode=1", " filename ", v));
    EXPECT_EQ(v, "C:\\a.pcb");
    TParameterList list;
    // A piece without "=" makes no entry, so "Flag" is dropped.
    ParseParameters(list, "Flag|A=1");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Name, "A");
    // Parsing replaces the list: A from the previous call is gone, and "=5" is dropped because it
    // has no name.
    ParseParameters(list, "=5|B=2");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Name, "B");
    // Further "=" signs are removed from the value, so "B=C" reads as "BC".
    EXPECT_TRUE(GetParameterFromString("A=B=C", "A", v));
    EXPECT_EQ(v, "BC");
    EXPECT_TRUE(GetParameterFromString("P= x |Q=1", "P", v));
    EXPECT_EQ(v, "x");

    char buffer[64] = "";
    // An empty value is written as a single blank after the "=".
    EXPECT_TRUE(SetParameterInString(buffer, sizeof buffer, "FootPrint", ""));
    EXPECT_STREQ(buffer, "FootPrint= ");
    char two[64] = "A=1|A=2";
    // Only the first of two equal names changes, and it keeps its stored spelling "A" although "a"
    // was asked for.
    EXPECT_TRUE(SetParameterInString(two, sizeof two, "a", "9"));
    EXPECT_STREQ(two, "A=9|A=2");
}

TEST(BarbicanParameters, WritesThatDoNotFitAreRefused) {
    char small[8] = "A=1";
    // "A=1|Longer=value" needs 16 characters and a terminator, but the buffer has 8 bytes. A
    // refused write leaves the old text whole and records one note, which TakeParameterNotes hands
    // over.
    EXPECT_FALSE(SetParameterInString(small, sizeof small, "Longer", "value"));
    EXPECT_STREQ(small, "A=1");
    EXPECT_EQ(TakeParameterNotes().size(), 1u);
    // Values far beyond any fixed cache still read.
    const std::string big = "V=" + std::string(70000, 'x');
    std::string v;
    EXPECT_TRUE(GetParameterFromString(big.c_str(), "V", v));
    // The 70000 characters are read but the value returned is cut to 255.
    EXPECT_EQ(v.size(), 255u);
}

namespace {
// Each routine stores its own number here, so the test can tell which of the two ran.
int gLaunched = 0;
void LaunchOne(IUnknown*, const char*) { gLaunched = 1; }
void LaunchTwo(IUnknown*, const char*) { gLaunched = 2; }
}  // namespace

TEST(BarbicanProcesses, TableIgnoresCaseAndKeepsTheFirstRoutine) {
    TCommandLauncher launcher;
    launcher.RegisterCommand("LoadYZANPCBFile", LaunchOne, nullptr);
    launcher.RegisterCommand("LoadYZANPCBFile", LaunchTwo, nullptr);
    EXPECT_NE(launcher.LaunchCommand("loadyzanpcbfile", "", 0, nullptr), 0);
    EXPECT_EQ(gLaunched, 1);
    EXPECT_EQ(launcher.LaunchCommand("Other", "", 0, nullptr), 0);
    // Starting values of 5 and non-empty strings prove that GetCommandState writes all five
    // results itself.
    int32_t e = 5, c = 5, vis = 5;
    std::string caption = "x", image = "y";
    launcher.GetCommandState("LoadYZANPCBFile", "", nullptr, e, c, vis, caption, image);
    EXPECT_EQ(e, -1);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(vis, -1);
    EXPECT_TRUE(caption.empty() && image.empty());
    EXPECT_FALSE(RunProcess("Client:RunHelpTopic", nullptr, 0));  // no client
}

TEST(BarbicanUnits, FormatAndParse) {
    // One mil is 10000 units, so 105000 units are 10.5 mil.
    EXPECT_EQ(FormatMil(105000), "10.5mil");
    EXPECT_EQ(FormatMil(1000000), "100mil");
    // One millimetre is about 39.37008 mil, or 393700.8 units, rounded to 393701.
    EXPECT_EQ(FormatMm(393701), "1mm");
    int32_t units = 0;
    bool imperial = true;
    ParseLength("25 mil", units, imperial);
    EXPECT_EQ(units, 250000);
    EXPECT_TRUE(imperial);
    ParseLength("1.27mm", units, imperial);
    EXPECT_EQ(units, 500000);
    EXPECT_FALSE(imperial);
    // A number without a unit counts as millimetres here, after a metric length has left imperial
    // false.
    ParseLength("10", units, imperial);
    EXPECT_EQ(units, MmToUnitsRounded(10));
    // Text without a number gives 0 units and clears imperial.
    ParseLength("abc", units, imperial);
    EXPECT_EQ(units, 0);
    EXPECT_FALSE(imperial);
    ParseLength(std::string(70000, '9'), units, imperial);  // out of range
    EXPECT_EQ(units, 0);
    int32_t pairs = 0;
    EXPECT_EQ(PcbApi_QueryBoardLayerPairsCount(nullptr, pairs), 1);  // library absent
}

TEST(BarbicanObjectBase, CoordinatesWithUnits) {
    // A written unit wins over the file's Units: 10mm is 3937008 whether the file is in mil or
    // inch. Only a bare number uses Units, so 10 inches become 10 * 1000 * 10000 = 100000000. Text
    // that is no number reads as 0.
    const struct {
        const char* text;
        uint8_t units;
        int32_t value;
    } cases[] = {{"10mm)", cUnitsMil, 3937008}, {"10 mm)", cUnitsInch, 3937008}, {"10mm)", cUnitsInch, 3937008},
                 {"5 mil)", cUnitsInch, 50000},  {"abc)", cUnitsMil, 0},        {"10)", cUnitsInch, 100000000}};
    for (const auto& c : cases) {
        Tokens t(c.text);
        TOrvelAsciiFile root(&t.parser, "x");
        root.Units = c.units;
        EXPECT_EQ(root.ReadCoord(), c.value) << c.text;
    }
    Tokens b("TRUE yes ");
    TOrvelAsciiFile root(&b.parser, "x");
    EXPECT_TRUE(root.ReadBoolean());
    // A word other than a true value, such as "yes", reads as false.
    EXPECT_FALSE(root.ReadBoolean());
}

TEST(BarbicanObjectBase, UnknownGroupsAreSkippedAndReportedOnce) {
    Tokens t("(ORVEL_ASCII \"v\"\r\n(pcbDesign \"d\"\r\n stray (foo (x (y)))\r\n (bar)\r\n)\r\n)\r\n");
    TReportManager report;
    TOrvelAsciiFile root(&t.parser, "x");
    root.Report = &report;
    root.Parse();
    // Then the two sections the file lacks.
    ASSERT_EQ(report.LoadWarningCount, 4);
    EXPECT_EQ(report.LoadWarnings[0].first, "Skipping Token foo On Line 2");
    EXPECT_EQ(report.LoadWarnings[1].first, "Skipping Token bar On Line 3");
    EXPECT_EQ(report.LoadWarnings[2].first, "The File Has No Library Section");
    EXPECT_EQ(report.LoadWarnings[3].first, "The File Has No Netlist Section");
    EXPECT_EQ(report.LoadErrorCount, 0);
}

TEST(BarbicanReport, LayoutLevelsAndTexts) {
    TReportManager r;
    r.AddLoadWarning(0, "tok");  // levels 3 and 4: counted, not shown
    r.AddLoadWarning(0, "");
    r.AddLoadWarning(1, "");
    r.AddLoadError(2);
    std::tm when{};
    // std::tm counts months from 0 and years from 1900, so 2 and 101 print as Mar and 2001.
    when.tm_mday = 5;
    when.tm_mon = 2;
    when.tm_year = 101;
    when.tm_hour = 9;
    when.tm_min = 7;
    when.tm_sec = 3;
    // The report holds a pointer to this local value, which must still exist when WriteReport
    // runs; it makes the date and time lines predictable.
    r.FixedTime = &when;
    const std::vector<std::string> lines = r.WriteReport();
    ASSERT_GE(lines.size(), 16u);
    EXPECT_EQ(lines[0], "Tolvar Design System: YZAN 2000/2001 ASCII To Tolvar Q4 LT Translator Report");
    EXPECT_EQ(lines[2], "Date     : 5-Mar-2001 ");
    EXPECT_EQ(lines[3], "Time     : 09:07:03");
    EXPECT_EQ(lines[6], "Load Errors : 1");
    EXPECT_EQ(lines[7], "Unsupported file version. Please try to import YZAN files in ASCII format!");
    EXPECT_EQ(lines[9], "Import Errors : 0");
    EXPECT_EQ(lines[11], "Load Warnings : 3");
    EXPECT_EQ(lines[12], "WARNING: Polygon Voids are not imported");
    EXPECT_EQ(lines[14], "Import Warnings : 0");
    // A text already longer than the width comes back whole, not cut.
    EXPECT_EQ(PadRight("abc", 2), "abc");
    EXPECT_TRUE(SameText("Mil", "mIL"));
}
