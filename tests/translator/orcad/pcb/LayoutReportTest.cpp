// The translation report on its own: filters, the file's text, the lines a
// wizard's log receives, and the reader's progress on a status handler.
#include <gtest/gtest.h>

#include "LayoutWriter.h"
#include "OrcadLoader.h"
#include "RT_Importer.h"
#include "RT_PCB.h"
#include "ReportManager.h"
#include "TrellisTestHelper.h"

namespace {

using layouttest::TLayoutWriter;

// A log section that keeps what it is given, children by name.
class TKeptSection : public ILogSection {
public:
    // AddText and AddNote each append one entry here and one letter to Kinds, so Kinds[i] is the
    // kind of Lines[i].
    std::vector<std::string> Lines;
    // Each child is held by pointer so that its address stays the same when the vector grows;
    // AddSection hands that address out.
    std::vector<std::unique_ptr<TKeptSection>> Children;
    std::vector<std::string> ChildNames;

    HRESULT QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // No count is kept: sections belong to a test's stack or to their parent's Children, so
    // Release must not delete them.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetLogReport(ILogReport*& report) override {
        report = nullptr;
        return S_OK;
    }
    HRESULT AddSection(const WideString& name, ILogSection*& section) override {
        Children.push_back(std::make_unique<TKeptSection>());
        ChildNames.push_back(WideToAnsiString(name));
        section = Children.back().get();
        return S_OK;
    }
    // Per line: 'E' an error, 'W' a warning, 'V' an event, 'N' a note.
    std::string Kinds;
    HRESULT AddText(uint8_t kind, const WideString& text) override {
        Lines.push_back(WideToAnsiString(text));
        // A kind that is neither error nor warning is kept as 'V', so an unexpected kind shows up
        // in a comparison with Kinds.
        Kinds += kind == cLogError ? 'E' : kind == cLogWarning ? 'W' : 'V';
        return S_OK;
    }
    HRESULT AddNote(const WideString& text) override {
        Lines.push_back(WideToAnsiString(text));
        Kinds += 'N';
        return S_OK;
    }
};

// A status handler that adds up the progress it is given.
class TCountingStatus : public IHandler_Status {
public:
    // Stepped sums the deltas and Total keeps the last announced total; FinishProgress resets
    // neither, so a test can read both once the load is over.
    int32_t Total = 0, Stepped = 0;
    WideString Text1, Text2;
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetText1(WideString& t) override { return t = Text1, S_OK; }
    HRESULT GetText2(WideString& t) override { return t = Text2, S_OK; }
    HRESULT GetText3(WideString& t) override { return t.clear(), S_OK; }
    HRESULT SetText1(const WideString& t) override { return Text1 = t, S_OK; }
    HRESULT SetText2(const WideString& t) override { return Text2 = t, S_OK; }
    HRESULT SetText3(const WideString&) override { return S_OK; }
    // Nothing is saved or restored, so Text1 and Text2 hold whatever was set last when a test
    // reads them.
    HRESULT PushTexts() override { return S_OK; }
    HRESULT PopTexts() override { return S_OK; }
    HRESULT StartProgress(int32_t total) override { return Total = total, S_OK; }
    HRESULT StepProgress(int32_t delta) override { return Stepped += delta, S_OK; }
    HRESULT FinishProgress() override { return S_OK; }
};

class LayoutReport : public trellistest::TrellisInstall {};

TEST_F(LayoutReport, FiltersChooseTheLinesOfTheFileAndTheLog) {
    TReportManager report;
    report.SetFileName("/boards/b.MAX");
    // Added before the load error, yet the error comes first in the expected text and log: the
    // output goes by severity, not by the order of calls.
    report.AddSizeWarning(15, TRecordBody(14, 0));
    report.AddLoadError(2, TRecordBody{0xDE, 0xAD, 0xBE, 0xEF});
    report.StartImportSection(1);
    // The mapping and its section heading are events, hidden at first and expected only once the
    // import event level is 2.
    report.AddLayerMapping("FOO", NoLayer);
    report.AddImportError(false);
    // With the default filters: the counts, errors and warnings, no events.
    const std::string text = report.ReportText("1/2/2027", "10:11:12");
    // Date and time are passed in, which keeps the whole text fixed. The path is cut to b.MAX, and
    // a heading with its count is expected even at zero, as for the import warnings.
    EXPECT_EQ(text,
              "Quorin Designer System: OrCAD Version 9.x To Tolvar Q4 Translator Report\r\n"
              "PCB File : b.MAX\r\nDate     : 1/2/2027\r\nTime     : 10:11:12\r\n\r\n\r\n"
              "Load Errors : 1\r\n DUMP: DE AD BE EF \r\n\r\n"
              "Import Errors : 1\r\nERROR: User Canceled Abort.\r\n\r\n"
              "Load Warnings : 1\r\nWARNING: Color Record is the Incorrect Size\r\n\r\n"
              "Import Warnings : 0\r\n\r\n");
    TKeptSection log;
    report.WriteToLog(&log);
    // Stops the test here if a section is missing, since Children[0] and Children[1] are read
    // next.
    ASSERT_EQ(log.ChildNames, (std::vector<std::string>{"Load Messages", "Import Messages"}));
    EXPECT_EQ(log.Children[0]->Lines, (std::vector<std::string>{" DUMP: DE AD BE EF ",
                                                                "WARNING: Color Record is the Incorrect Size"}));
    EXPECT_EQ(log.Children[1]->Lines, std::vector<std::string>{"ERROR: User Canceled Abort."});
    // Events shown at level 2.
    report.SetImportEventLevel(2);
    TKeptSection events;
    report.WriteToLog(&events);
    EXPECT_EQ(events.Children[1]->Lines,
              (std::vector<std::string>{"ERROR: User Canceled Abort.", "", "Import Events: Net Infomation.", "",
                                        "    Orcad Layer FOO is not imported"}));
    // Every filter off: nothing at all.
    for (auto set : {&TReportManager::SetLoadErrorLevel, &TReportManager::SetLoadWarningLevel,
                     &TReportManager::SetLoadEventLevel, &TReportManager::SetImportErrorLevel,
                     &TReportManager::SetImportWarningLevel, &TReportManager::SetImportEventLevel})
        (report.*set)(0);
    TKeptSection none;
    report.WriteToLog(&none);
    // With nothing to show, even the two sections are left out.
    EXPECT_TRUE(none.ChildNames.empty());
    report.WriteReportFile();
    EXPECT_TRUE(report.ReportPath.empty());
}

// The log counts what it is given by kind: a load error or warning must
// reach it as an error or a warning, its detail lines on its own line.
TEST_F(LayoutReport, ErrorsAndWarningsReachTheLogAsLinesOfTheirKind) {
    TReportManager report;
    report.SetFileName("/boards/b.MAX");
    // The 52 bytes given here do not appear in the expected line, while those of error 0 end its
    // line as DUMP: 01 02.
    report.AddLoadError(1, TRecordBody(52, 0));
    report.AddLoadError(0, TRecordBody{0x01, 0x02});
    report.AddSizeWarning(15, TRecordBody(14, 0));
    report.StartImportSection(1);
    report.AddLayerMapping("FOO", NoLayer);
    report.AddImportError(false);
    report.SetImportEventLevel(2);
    TKeptSection log;
    report.WriteToLog(&log);
    ASSERT_EQ(log.Children.size(), 2u);
    EXPECT_EQ(log.Children[0]->Lines,
              (std::vector<std::string>{"ERROR: Layer Records found before Main Database Invalid OrCAD Design File "
                                        "Unable to continue the translation",
                                        "ERROR: A General IO Error has occured with the file DUMP: 01 02",
                                        "WARNING: Color Record is the Incorrect Size"}));
    // One letter per message: a detail passed on as a line of its own would make this longer than
    // three.
    EXPECT_EQ(log.Children[0]->Kinds, "EEW");
    EXPECT_EQ(log.Children[1]->Lines,
              (std::vector<std::string>{"ERROR: User Canceled Abort.", "", "Import Events: Net Infomation.", "",
                                        "    Orcad Layer FOO is not imported"}));
    // The four event lines, two of them blank, arrive through AddNote; only the cancel is an
    // error.
    EXPECT_EQ(log.Children[1]->Kinds, "ENNNN");
    EXPECT_EQ(report.LoadErrorCount, 2);
}

// A kind without a name keeps its labelled line, with nothing after the colon. The lines are taken
// from LoadEvents itself, so the event level that hides them from the log plays no part.
TEST_F(LayoutReport, AttributeKindsOutsideTheTablesPrintEmpty) {
    TReportManager report;
    TRecordBody attribute(52, 0);
    attribute[0] = 19;
    attribute[1] = 10;
    attribute[2] = 40;
    report.DumpRecord(12, attribute);
    std::vector<std::string> lines;
    for (const TReportLine& l : report.LoadEvents) lines.push_back(l.Text);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[3], "  Orcad Attribute      : Named Attribute");
    EXPECT_EQ(lines[4], "    Major Kind         : Component Kind");
    EXPECT_EQ(lines[5], "    Minor Kind         : ");
}

// The sum of the steps must equal the span even where the division leaves a remainder. Header,
// global, 30 pairs of name and net, and end make 63 records in 2784 bytes; neither number is a
// multiple of 50, so rounding losses would show.
TEST_F(LayoutReport, TheReaderFillsItsSpanOfProgressExactly) {
    TLayoutWriter w;
    w.Header().Global(0.001, 0);
    for (int i = 0; i < 30; ++i) w.Net("N" + std::to_string(i), 1, 1);
    w.End();
    const std::string path = WorkFile("progress.MAX", w.Bytes());
    TCountingStatus status;
    TOrcadLoader loader;
    ASSERT_TRUE(loader.Load(path, &status, 50));
    EXPECT_EQ(status.Stepped, 50);
    EXPECT_EQ(WideToAnsiString(status.Text1), "Loading " + path + " (OrCAD-PCB)");
    EXPECT_EQ(status.Text2, status.Text1);
    // A span of 0 moves nothing.
    TCountingStatus still;
    // This load has a status of its own, so the steps of the first one cannot count here.
    loader.Load(path, &still, 0);
    EXPECT_EQ(still.Stepped, 0);
}

}  // namespace
