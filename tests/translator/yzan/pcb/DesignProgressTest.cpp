// What the status bar shows while a Y-ZAN design is committed: each step of
// the netlist and the design starts its own progress run with its count,
// names what it adds, and steps once per record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "StatusHandler.h"
#include "YZANBoardHelper.h"

using yzantest::ParsedFile;

namespace {

// Writes down the progress calls and the second texts, in order.
class TRecordingStatus : public TStatusHandler {
public:
    HRESULT StartProgress(int32_t total) override {
        Events.push_back("start " + std::to_string(total));
        return TStatusHandler::StartProgress(total);
    }
    HRESULT StepProgress(int32_t delta) override {
        Events.push_back("step " + std::to_string(delta));
        return TStatusHandler::StepProgress(delta);
    }
    HRESULT FinishProgress() override {
        Events.push_back("finish");
        return TStatusHandler::FinishProgress();
    }
    HRESULT SetText1(const WideString& text) override {
        Events.push_back("text1 " + WideToAnsiString(text));
        return TStatusHandler::SetText1(text);
    }
    HRESULT SetText2(const WideString& text) override {
        Events.push_back("text2 " + WideToAnsiString(text));
        return TStatusHandler::SetText2(text);
    }
    std::vector<std::string> Events;
};

class DesignProgress : public yzantest::BoardCommit {};

// True when part appears in events as one unbroken run.
bool HasRun(const std::vector<std::string>& events, const std::vector<std::string>& part) {
    return std::search(events.begin(), events.end(), part.begin(), part.end()) != events.end();
}

std::string Dump(const std::vector<std::string>& events) {
    std::string text;
    for (const std::string& e : events) text += e + "\n";
    return text;
}

TEST_F(DesignProgress, EachStepNamesWhatItAddsAndStepsPerRecord) {
    auto* status = new TRecordingStatus;
    ComPtr<IHandler_Status> handler(static_cast<IHandler_Status*>(status));
    PcbHandle board = Commit(
        "ORVEL_ASCII \"g\"\r\n(asciiHeader (fileUnits Mil))\r\n(library \"L\")\r\n"
        "(netlist \"N\" (net \"GND\") (netClass \"C\" (netNameRef \"GND\")))\r\n"
        "(pcbDesign \"D\" (layerDef \"Top\" (layerNum 1) (layerType Signal))\r\n"
        "(multiLayer (line (pt 0 0) (pt 10 0)))\r\n"
        "(layerContents (layerNumRef 1)\r\n"
        "  (dimension (dimStyle dim_point_to_point) (dimOrient dim_diagonal))\r\n"
        "  (dimension (dimStyle dim_center))\r\n"
        "))\r\n",
        [&](PcbHandle, ParsedFile& f) { f.Root->StatusHandler = handler; });
    ASSERT_TRUE(board);
    const std::vector<std::string>& e = status->Events;
    const std::vector<std::vector<std::string>> runs = {
        {"start 1", "text1 Exporting Netlist", "text2 Add Net: ", "step 1", "text2 Add Net: GND", "finish"},
        {"start 1", "text1 Exporting Netlist", "text2 Add Net Class: ", "step 1", "text2 Add Net Class: C", "finish"},
        {"start 1", "text1 Exporting PCB Design", "text2 Add LayerDef object: ", "step 1",
         "text2 Add LayerDef object: Top"},
        {"start 1", "text1 Exporting PCB Design", "text2 Add Multilayer object: ", "step 1",
         "text2 Add Multilayer object: YZAN Line", "finish"},
        // Dimensions, also those that cannot be made, step one by one.
        {"start 2", "text1 Exporting PCB Design", "text2 Add Dimensions", "step 1", "text2 Add Dimensions", "step 1",
         "text2 Add Dimensions", "finish"},
    };
    for (const auto& run : runs) EXPECT_TRUE(HasRun(e, run)) << run.back() << "\n" << Dump(e);
    EXPECT_EQ(status->PushedCount(), 0);
}

}  // namespace
