/*
 * Follows a log report from the tree of sections, notes and classified lines to the text it saves.
 * Two helpers fill reports whose output is compared with fixture files, and the report's options
 * decide which lines are written and counted. CountLogFileLines goes the other way and counts from
 * the text of a saved file. The last tests use the same report through its interfaces, whose
 * adapters stay callable after the report is deleted but then answer E_UNEXPECTED.
 */
#include "LogReport.h"

#include <gtest/gtest.h>

#include "FrameworkTestHelper.h"
#include "IniFiles.h"

namespace {

using fwtest::Fetch;
using fwtest::ReadFile;
using fwtest::TempFolder;

// The report of the example: a section with a note, an error and a child
// section with one event.
void FillExample(TLogReport& report) {
    // The interface test below enters the same content through ILogReport and compares it with the
    // same fixture, so a change here has to be made there and in the fixture too.
    TLogSection* section = report.AddSection("Document - a.dsn");
    section->AddNote("Pass 1");
    section->AddText(cLogError, "no net");
    section->AddSection("Parts")->AddText(cLogEvent, "placed");
}

// Holds one error, one warning, two events and one line of kind 5, spread over three sections and
// their children. The expected numbers in the filter table and in the saved log test are counted
// from this content.
void FillNested(TLogReport& report) {
    report.AddNote("Converted by test");
    TLogSection* one = report.AddSection("Document - one.toy");
    // AddText returns the new line, so its number can be set afterwards. This is the one numbered
    // line of the report.
    one->AddText(cLogWarning, "w1")->Number = 12;
    one->AddText(cLogEvent, "e1");
    // Kind 5 is none of the three named kinds, so no option lets it through.
    one->AddText(5, "odd");
    // Step 1 stays empty and Step 2 gets only a note, which brings sections without classified
    // lines into the nested output.
    one->AddSection("Step 1");
    one->AddSection("Step 2")->AddNote("n2");
    report.AddSection("Document - two.toy")->AddText(cLogEvent, "e2");
    report.AddSection("Document - three.toy")->AddSection("Only")->AddText(cLogError, "bad");
}

TEST(LogReport, TheExampleIsWrittenByteForByte) {
    TempFolder folder;
    TLogReport report("Board");
    // Events are off by default, and the example has one, "placed", that must reach the file.
    report.Option->LogAllEvents = true;
    FillExample(report);
    const std::string file = folder.path() + "Board.LOG";
    ASSERT_TRUE(report.SaveToFile(file));
    EXPECT_EQ(ReadFile(file), ReadFile(fwtest::Fixture("log_report_example.LOG")));
}

TEST(LogReport, FilteredLinesNumbersAndNestedSectionsAreWrittenByteForByte) {
    TempFolder folder;
    TLogReport report("Demo.PrjPcb");  // default options: events off
    FillNested(report);
    const std::string file = folder.path() + "Demo.LOG";
    ASSERT_TRUE(report.SaveToFile(file));
    EXPECT_EQ(ReadFile(file), ReadFile(fwtest::Fixture("log_report_filtered_nested.LOG")));
}

TEST(LogReport, AReportWithoutSectionsWritesTheHeaderOnly) {
    TempFolder folder;
    TLogReport report("Empty");
    const std::string file = folder.path() + "Empty.LOG";
    // Content put there beforehand shows that saving replaces the file and does not append to it.
    fwtest::WriteFile(file, "old content that is replaced\r\n");
    ASSERT_TRUE(report.SaveToFile(file));
    EXPECT_EQ(ReadFile(file), ReadFile(fwtest::Fixture("log_report_no_sections.LOG")));
}

// The three switches of a run and what they should give. In each row expectLines is the sum of the
// three expected counts, so the counts and the written text have to agree.
struct FilterCase {
    bool errors, warnings, events;
    int32_t expectErrors, expectWarnings, expectEvents;
    int expectLines;  // classified lines written
};

class LogReportFilters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(LogReportFilters, TheOptionsDecideWhatIsWrittenAndCounted) {
    const FilterCase c = GetParam();
    TLogReport report("Demo.PrjPcb");
    report.Option->LogAllErrors = c.errors;
    report.Option->LogAllWarnings = c.warnings;
    report.Option->LogAllEvents = c.events;
    FillNested(report);
    // Starting from -1 shows that a kind that is switched off is set to 0 and not just left alone.
    int32_t errors = -1, warnings = -1, events = -1;
    report.GetCounts(errors, warnings, events);
    EXPECT_EQ(errors, c.expectErrors);
    EXPECT_EQ(warnings, c.expectWarnings);
    EXPECT_EQ(events, c.expectEvents);
    TStringList lines;
    report.GetLines(lines);
    int classified = 0;
    for (int i = 0; i < lines.Count(); ++i) {
        // Lines are indented by the depth of their section, so the blanks are trimmed before the
        // kind word is looked for at the start. Headers begin with "Section" and are not taken for
        // classified lines.
        const AnsiString t = Trim(lines[i]);
        if (t.rfind("Error", 0) == 0 || t.rfind("Warning", 0) == 0 || t.rfind("Event", 0) == 0) ++classified;
        EXPECT_EQ(t.find("odd"), std::string::npos) << "a line of kind 5 is never written";
    }
    EXPECT_EQ(classified, c.expectLines);
}

// In the first row errors and warnings are on: "bad" and "w1" pass, "e1" and "e2" do not, which
// gives counts of 1, 1 and 0 and two lines. Turning events on adds two more, for four.
INSTANTIATE_TEST_SUITE_P(Options, LogReportFilters,
                         ::testing::Values(FilterCase{true, true, false, 1, 1, 0, 2},
                                           FilterCase{true, true, true, 1, 1, 2, 4},
                                           FilterCase{true, false, false, 1, 0, 0, 1},
                                           FilterCase{false, false, true, 0, 0, 2, 2},
                                           FilterCase{false, false, false, 0, 0, 0, 0}));

TEST(LogReport, ASectionWhoseLinesAreFilteredKeepsItsHeaderNotesAndEnd) {
    TLogReport report("P");
    TLogSection* s = report.AddSection("Quiet");
    s->AddNote("only a note");
    s->AddText(cLogEvent, "hidden");
    TStringList lines;
    report.GetLines(lines);
    // Two lines of report header and a blank line come before the section, then its header, its
    // note and its end. The hidden event leaves no line, not even an empty one.
    ASSERT_EQ(lines.Count(), 6);
    EXPECT_EQ(lines[3], "Section : Quiet");
    EXPECT_EQ(lines[4], "    only a note");
    EXPECT_EQ(lines[5], "EndSection");
}

TEST(LogReport, LinesOfTopAreNeitherWrittenNorCounted) {
    TLogReport report("P");
    // Errors are on by default, so it is the place of this line and not its kind that keeps it
    // out.
    report.Top->AddText(cLogError, "at the top");
    int32_t e = -1, w = -1, v = -1;
    report.GetCounts(e, w, v);
    EXPECT_EQ(e, 0);
    TStringList lines;
    report.GetLines(lines);
    // Only the title and the project line remain; the blank line seen with sections belongs to the
    // section that follows it.
    EXPECT_EQ(lines.Count(), 2);
    EXPECT_EQ(report.Top->Name, "Top");
}

TEST(LogReport, ClearEmptiesTheReportButKeepsItsName) {
    TLogReport report("P");
    FillNested(report);
    report.Clear();
    EXPECT_EQ(report.Top->SectionCount(), 0);
    EXPECT_EQ(report.Top->NoteCount(), 0);
    EXPECT_EQ(report.ProjectName, "P");
}

TEST(LogReport, IndexErrorsRaise) {
    TLogReport report("P");
    report.AddSection("One");
    // With one section the valid index is 0, so 1 is the first one past the end. Notes raise
    // EStringListError where sections and texts raise EListError, which matters to a caller that
    // catches just one of them.
    EXPECT_THROW(report.Top->Section(1), EListError);
    EXPECT_THROW(report.Top->Text(0), EListError);
    EXPECT_THROW(report.Top->Note(0), EStringListError);
}

TEST(LogReport, AFileThatCannotBeReplacedIsNotWritten) {
    TempFolder folder;
    TLogReport report("Board");
    FillExample(report);
    // Saving does not create the missing folder. It reports the failure through its result, not
    // through an exception.
    EXPECT_FALSE(report.SaveToFile(folder.path() + "missing/Board.LOG"));
    EXPECT_FALSE(fwtest::Exists(folder.path() + "missing/Board.LOG"));

    const std::string locked = folder.path() + "Locked.LOG";
    fwtest::WriteFile(locked, "somebody else's report");
    fwtest::LockByOtherUser(locked);
    EXPECT_FALSE(report.SaveToFile(locked));
    EXPECT_EQ(ReadFile(locked), "somebody else's report");
    EXPECT_EQ(report.Top->SectionCount(), 1);  // the report in memory is unchanged
}

// The saved file's own lines are counted by their kind word, whichever
// writer wrote them: the framework's, a format's own report, a note.
TEST(LogReport, ASavedLogsLinesAreCountedByTheirKindWord) {
    TempFolder folder;
    TLogReport report("Board");
    report.Option->LogAllEvents = true;
    FillNested(report);
    // This is a note and not a warning in the report, but its text begins like one.
    report.AddSection("Document - notes.toy")->AddNote("Warning : pin 3 was left out");
    const std::string file = folder.path() + "Board.LOG";
    ASSERT_TRUE(report.SaveToFile(file));
    int32_t errors = -1, warnings = -1, events = -1;
    ASSERT_TRUE(CountLogFileLines(file, errors, warnings, events));
    // FillNested: one error, one warning (numbered), two events; the note.
    EXPECT_EQ(errors, 1);
    // The count goes by the text of the file: the numbered "w1" and the note make two.
    EXPECT_EQ(warnings, 2);
    EXPECT_EQ(events, 2);

    // Blanks and tabs before the kind word are skipped. After it may come a dash and a number, and
    // then a colon must follow. "Warning -12: odd" counts although blanks are missing around the
    // number, while "Warning - x : odd" does not. In the last row the lines end in a bare line
    // feed and the last one has no end at all, yet all three count.
    struct Case {
        const char* text;
        int32_t errors, warnings, events;
    } const cases[] = {
        {"    Error   : no net\r\n", 1, 0, 0},
        {"Warning - 12 : odd\r\n", 0, 1, 0},
        {"\tEvent : placed\n", 0, 0, 1},
        {"Warning -12: odd\n", 0, 1, 0},
        // Not a classified line: no colon after the word, a word that only
        // begins the same, a number that is not one, text before the word.
        {"Error in line 3\r\n", 0, 0, 0},
        {"Errors : 3\r\n", 0, 0, 0},
        {"Warning - x : odd\r\n", 0, 0, 0},
        {"Section : Error : x\r\n", 0, 0, 0},
        {"", 0, 0, 0},
        {"Error : a\nWarning : b\nWarning : c", 1, 2, 0},
    };
    for (const Case& c : cases) {
        const std::string path = folder.path() + "case.LOG";
        fwtest::WriteFile(path, c.text);
        // The three counters are shared by all cases and not reset here, so the call has to set
        // each of them, zeros included. An empty file is a success with three zeros.
        ASSERT_TRUE(CountLogFileLines(path, errors, warnings, events)) << c.text;
        EXPECT_EQ(errors, c.errors) << c.text;
        EXPECT_EQ(warnings, c.warnings) << c.text;
        EXPECT_EQ(events, c.events) << c.text;
    }
    EXPECT_FALSE(CountLogFileLines(folder.path() + "missing.LOG", errors, warnings, events));
    // The last case left 1, 2 and 0 behind, so a sum of zero shows that a failed call clears the
    // counters as well.
    EXPECT_EQ(errors + warnings + events, 0);
}

TEST(LogReportOption, DefaultsAssignAndTheIniSection) {
    TempFolder folder;
    TLogReportOption option;
    EXPECT_TRUE(option.LogAllErrors);
    EXPECT_TRUE(option.LogAllWarnings);
    EXPECT_FALSE(option.LogAllEvents);
    // Each option is a bit of the mask: errors and warnings on and events off give 3.
    EXPECT_EQ(option.FilterMask(), 3);

    TMemIniFile ini(folder.path() + "prefs.ini");
    // A key the options do not know, put there to see whether saving keeps what was in the
    // section.
    ini.WriteString("Report", "Stale", "1");
    option.LogAllWarnings = false;
    option.LogAllEvents = true;
    option.SaveToIni(ini);
    EXPECT_FALSE(ini.ValueExists("Report", "Stale"));  // the section is written anew
    // Switches are stored as "0" and "1". The default "?" would show up if the key were missing.
    EXPECT_EQ(ini.ReadString("Report", "LogAllWarnings", "?"), "0");
    EXPECT_EQ(ini.ReadString("Report", "LogAllEvents", "?"), "1");

    TLogReportOption loaded;
    // A new option object has warnings on and events off, the opposite of what was saved, so both
    // values must have come from the ini.
    loaded.LoadFromIni(ini);
    EXPECT_TRUE(loaded.LogAllErrors);
    EXPECT_FALSE(loaded.LogAllWarnings);
    EXPECT_TRUE(loaded.LogAllEvents);

    TLogReportOption copy;
    loaded.AssignTo(copy);
    EXPECT_EQ(copy.FilterMask(), loaded.FilterMask());
    copy.SetDefaults();
    EXPECT_EQ(copy.FilterMask(), 3);

    TMemIniFile empty(folder.path() + "none.ini");
    // At this point warnings are off and events on. An ini without the section puts the defaults
    // back and does not leave the old values standing.
    loaded.LoadFromIni(empty);
    EXPECT_EQ(loaded.FilterMask(), 3);
}

TEST(LogReportOption, KindsAboveSevenNeverPass) {
    TLogReportOption option;
    option.LogAllEvents = true;
    // All three options are on, and still nothing from 3 to 255 passes. A test that took the kind
    // modulo 8 would wrongly let 8 through as 0.
    for (int kind = 3; kind < 256; ++kind) EXPECT_FALSE(option.Passes(static_cast<uint8_t>(kind))) << kind;
}

// ---------------------------------------------------------------------------
// Through the interfaces, as loaders in other libraries fill a report.

TEST(LogReportInterfaces, ALoaderFillsTheReportThroughItsInterfaces) {
    TempFolder folder;
    // Held by a plain pointer because the report is deleted in the middle of the test, while the
    // interfaces to it are still held.
    auto* report = new TLogReport("Board");
    ComPtr<ILogReport> intf;
    ASSERT_TRUE(fwtest::TestManager().GetInterface(report, intf));

    ComPtr<ILogReportOption> option = Fetch<ILogReportOption>([&](ILogReportOption*& o) { return intf->GetReportOption(o); });
    ASSERT_TRUE(option);
    // Set through the interface, this must act on the options the report itself uses: the event
    // added below is counted and saved only if it does.
    EXPECT_EQ(option->SetLogAllEvents(true), S_OK);
    bool events = false;
    EXPECT_EQ(option->GetLogAllEvents(events), S_OK);
    EXPECT_TRUE(events);

    ComPtr<ILogSection> section =
        Fetch<ILogSection>([&](ILogSection*& s) { return intf->AddSection(u"Document - a.dsn", s); });
    ASSERT_TRUE(section);
    EXPECT_EQ(section->AddNote(u"Pass 1"), S_OK);
    EXPECT_EQ(section->AddText(cLogError, u"no net"), S_OK);
    ComPtr<ILogSection> parts = Fetch<ILogSection>([&](ILogSection*& s) { return section->AddSection(u"Parts", s); });
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->AddText(cLogEvent, u"placed"), S_OK);
    ComPtr<ILogReport> back = Fetch<ILogReport>([&](ILogReport*& r) { return parts->GetLogReport(r); });
    // The way back from a child section leads to the same adapter, not to a second one for the
    // same report.
    EXPECT_EQ(back.get(), intf.get());

    int32_t e = 0, w = 0, v = 0;
    EXPECT_EQ(intf->GetCounts(e, w, v), S_OK);
    EXPECT_EQ(e, 1);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(v, 1);
    void* object = nullptr;
    EXPECT_EQ(intf->GetReportObject(object), S_OK);
    EXPECT_EQ(object, report);
    WideString name;
    EXPECT_EQ(intf->GetProjectName(name), S_OK);
    EXPECT_EQ(name, u"Board");

    bool saved = false;
    const std::string file = folder.path() + "Board.LOG";
    // There are two answers: the HRESULT says that the call went through, and the flag says
    // whether the file was written.
    EXPECT_EQ(intf->SaveToFile(AnsiToWide(file), saved), S_OK);
    EXPECT_TRUE(saved);
    EXPECT_EQ(ReadFile(file), ReadFile(fwtest::Fixture("log_report_example.LOG")));

    // Freeing the report detaches every adapter handed out for it, its
    // sections and its options.
    delete report;
    // The ComPtr references keep the adapters alive after the report is gone, so a loader that
    // calls too late gets an error code and does not reach a deleted object.
    EXPECT_EQ(intf->AddNote(u"late"), E_UNEXPECTED);
    EXPECT_EQ(intf->GetCounts(e, w, v), E_UNEXPECTED);
    // The count was 1 before, so 0 shows that a failed call clears its results. The saved flag
    // below goes from true to false in the same way.
    EXPECT_EQ(e, 0);
    EXPECT_EQ(section->AddText(cLogError, u"late"), E_UNEXPECTED);
    EXPECT_EQ(parts->AddNote(u"late"), E_UNEXPECTED);
    EXPECT_EQ(option->SetDefaults(), E_UNEXPECTED);
    ILogSection* raw = nullptr;
    EXPECT_EQ(section->AddSection(u"late", raw), E_UNEXPECTED);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(intf->SaveToFile(AnsiToWide(file), saved), E_UNEXPECTED);
    EXPECT_FALSE(saved);
}

// With adapters from this shared manager, calls that work on the object itself succeed, while
// calls that would have to return another log object answer E_UNEXPECTED and a null pointer.
TEST(LogReportInterfaces, TheSharedAdaptersCannotHandOutOtherLogObjects) {
    TMappedAdaptedObjectManager shared;
    shared.Map<TLogSection, TLogSectionAdapter>();
    shared.Map<TLogReport, TLogReportAdapter>();
    TLogReport report("P");
    ComPtr<ILogReport> intf;
    ASSERT_TRUE(shared.GetInterface(&report, intf));
    ILogSection* section = nullptr;
    // Mapping TLogSection above is not enough for the report's adapter to hand out a section.
    EXPECT_EQ(intf->AddSection(u"S", section), E_UNEXPECTED);
    EXPECT_EQ(section, nullptr);
    ILogReportOption* option = nullptr;
    EXPECT_EQ(intf->GetReportOption(option), E_UNEXPECTED);
    EXPECT_EQ(intf->AddNote(u"still fine"), S_OK);

    ComPtr<ILogSection> direct;
    // Asking the manager itself for a section's interface does work; only the way back to the
    // report is closed.
    ASSERT_TRUE(shared.GetInterface(report.AddSection("Direct"), direct));
    EXPECT_EQ(direct->AddText(cLogWarning, u"w"), S_OK);
    ILogReport* back = nullptr;
    EXPECT_EQ(direct->GetLogReport(back), E_UNEXPECTED);
    EXPECT_EQ(back, nullptr);
    // Index 0 is the section "Direct" with its one line. The refused AddSection therefore left no
    // section "S" in front of it.
    EXPECT_EQ(report.Top->Section(0)->TextCount(), 1);
}

}  // namespace
