// The wizard's import of a board in a host started by the test, with the
// wizard's own option object: online checking is switched off for the
// import and back after it, OrCAD colours reach the host's layers, and the
// board is told and refreshed in the host's order.
#include <gtest/gtest.h>

#include "OrcadEntries.h"
#include "OrcadFiles.h"
#include "OrcadImporterOption.h"
#include "OrcadLayerMap.h"
#include "OrcadHost.h"
#include "PCB_Interfaces.h"
#include "RT_PCB.h"
#include "LayoutWriter.h"
#include "TrellisTestHelper.h"

namespace {

using namespace trellistest;

class TrellisWizardImport : public TrellisInstall {
protected:
    void SetUp() override {
        StartHost();
        StartOrcadImporterManager();
        std::filesystem::create_directories(work_ + "out");
    }
    void TearDown() override {
        StopOrcadImporterManager();
        StopHost();
    }
    ComPtr<IOrcadImporterOption> Options(TOrcadImporterOption& option) {
        ComPtr<IOrcadImporterOption> intf;
        EXPECT_TRUE(OrcadImporterManager().GetInterface(&option, intf));
        return intf;
    }
    std::vector<std::string> Updates(const std::string& file) const {
        std::vector<std::string> updates;
        for (const std::string& u : host_->BoardUpdates())
            if (u.rfind(file + ": ", 0) == 0) updates.push_back(u.substr(file.size() + 2));
        return updates;
    }
};

TEST_F(TrellisWizardImport, OptionsOfTheWizardReachTheHostAndItsSettingsComeBack) {
    const std::string board = WorkCopy("colour_record.MAX");
    TOrcadImporterOption option;
    option.SuppressOnlineDRC = true;
    option.UseOrcadPCBColour = true;
    ComPtr<IOrcadImporterOption> options = Options(option);
    ComPtr<IPCB_ServerInterface> server = OrcadPcbServer();
    ASSERT_TRUE(server);
    ASSERT_EQ(server->SetSystemOption(u"OnlineDRC", true), S_OK);
    TOrcadLayerMap map;
    AnalyzeOrcadFile(board, "PCB", nullptr, &map, nullptr);
    ImportBoardFile(board, options.get(), &map, nullptr, nullptr, work_ + "out", nullptr);

    bool drc = false;
    server->GetSystemOption(u"OnlineDRC", drc);
    EXPECT_TRUE(drc);
    uint32_t background = 0;
    server->GetLayerColour(BackGroundLayer, background);
    EXPECT_EQ(background, 0x00112233u);
    const std::vector<std::string> updates = Updates(work_ + "out/colour_record.PcbDoc");
    // The translation notifies the board first and refreshes it last; then
    // the import updates the keep-out layer and the whole board.
    ASSERT_EQ(updates.size(), 4u);
    EXPECT_EQ(updates, (std::vector<std::string>{"Notify 14", "Refresh", "UpdateLayer 56", "UpdateAll"}));
    EXPECT_TRUE(Exists(work_ + "out/colour_record.PcbDoc"));
}

TEST_F(TrellisWizardImport, WithoutTheOptionsNothingIsSwitchedOrColoured) {
    const std::string board = WorkCopy("colour_record.MAX");
    TOrcadImporterOption option;
    option.SuppressOnlineDRC = false;
    option.UseOrcadPCBColour = false;
    ComPtr<IOrcadImporterOption> options = Options(option);
    ComPtr<IPCB_ServerInterface> server = OrcadPcbServer();
    server->SetSystemOption(u"OnlineDRC", false);
    ImportBoardFile(board, options.get(), nullptr, nullptr, nullptr, work_ + "out", nullptr);
    bool drc = true;
    server->GetSystemOption(u"OnlineDRC", drc);
    EXPECT_FALSE(drc);
    uint32_t background = 7;
    server->GetLayerColour(BackGroundLayer, background);
    EXPECT_EQ(background, 0u);
}

TEST_F(TrellisWizardImport, AHeightOutlineIsThePlacementOutlineWhenTheOptionsAskForIt) {
    // A footprint whose height obstacle (type 10) on no layer runs across it.
    layouttest::TLayoutWriter w;
    w.Header().Global(0.001, 1).Layer("ANY", 0).Layer("TOP", 1, 8);
    w.Name("F").Record(8, 52);
    w.Name("U1").Name("F").Name("V").Record(10, 60).I32(24, 1000).I32(28, 1000).I16(38, 1);
    w.Name("HEIGHT").Record(13, 92).I32(24, 50).I8(33, 10).I16(40, 1).I16(46, 2).I32(52, -100).I32(72, 100);
    w.End();
    for (const bool convert : {true, false}) {
        const std::string board = WorkFile(convert ? "with.MAX" : "without.MAX", w.Bytes());
        TOrcadImporterOption option;
        option.ConvertPlacementOutline = convert;
        option.PlacementOutlineLayer = Mechanical13;
        option.PlacementOutlineLineWidth = 20000;
        ComPtr<IOrcadImporterOption> options = Options(option);
        TOrcadLayerMap map;
        AnalyzeOrcadFile(board, "PCB", nullptr, &map, nullptr);
        ImportBoardFile(board, options.get(), &map, nullptr, nullptr, work_ + "out", nullptr);
        // The saved document, without its blanks.
        std::string saved;
        for (char c : ReadFile(work_ + "out/" + (convert ? "with" : "without") + ".PcbDoc"))
            if (c != ' ' && c != '\n' && c != '\r') saved += c;
        ASSERT_FALSE(saved.empty());
        const bool drawn = Contains(saved, "\"kind\":\"Track\",\"fields\":{\"Layer\":\"Mechanical13\",\"Net\":{\"ref\":0},"
                                           "\"X\":9000000,\"Y\":10000000,\"X2\":11000000,\"Y2\":10000000,\"Width\":20000,");
        EXPECT_EQ(drawn, convert);
        EXPECT_EQ(Contains(saved, "\"kind\":\"Track\""), convert);
        // The component is as high as the outline's width (5 mil).
        EXPECT_EQ(Contains(saved, "\"Height\":50000"), convert);
    }
}

// The wizard's road: a board whose load fails makes no document (the
// wizard then names the file as failed) instead of an empty board.
TEST_F(TrellisWizardImport, ABoardThatCannotBeReadMakesNoDocumentAndRaisesItsReason) {
    const std::string board =
        WorkFile("old.MAX", layouttest::TLayoutWriter().Header("OrCAD Layout", 501).Global(0.001, 0).End().Bytes());
    TOrcadImporterOption option;
    ComPtr<IOrcadImporterOption> options = Options(option);
    TOrcadLayerMap map;
    AnalyzeOrcadFile(board, "PCB", nullptr, &map, nullptr);
    std::string reason;
    try {
        ImportBoardFile(board, options.get(), &map, nullptr, nullptr, work_ + "out", nullptr);
    } catch (const std::exception& e) {
        reason = e.what();
    }
    EXPECT_TRUE(Contains(reason, "The board old.MAX cannot be read: it was written by an OrCAD Layout version")) << reason;
    EXPECT_FALSE(Exists(work_ + "out/old.PcbDoc"));
    EXPECT_TRUE(Updates(work_ + "out/old.PcbDoc").empty());
}

// A status handler that keeps every progress step it is given.
class TStepsSeen : public IHandler_Status {
public:
    int32_t Total = 0;
    std::vector<int32_t> Steps;
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetText1(WideString& t) override { return t.clear(), S_OK; }
    HRESULT GetText2(WideString& t) override { return t.clear(), S_OK; }
    HRESULT GetText3(WideString& t) override { return t.clear(), S_OK; }
    HRESULT SetText1(const WideString&) override { return S_OK; }
    HRESULT SetText2(const WideString&) override { return S_OK; }
    HRESULT SetText3(const WideString&) override { return S_OK; }
    HRESULT PushTexts() override { return S_OK; }
    HRESULT PopTexts() override { return S_OK; }
    HRESULT StartProgress(int32_t total) override { return Total = total, S_OK; }
    HRESULT StepProgress(int32_t delta) override { return Steps.push_back(delta), S_OK; }
    HRESULT FinishProgress() override { return S_OK; }
};

// A library without footprints has nothing to count: its translation steps
// no progress (a step of a count out of nothing is no number) and the whole
// import stays inside the progress it started.
TEST_F(TrellisWizardImport, ALibraryWithoutFootprintsStepsOnlyTheProgressItStarted) {
    const std::string library = WorkCopy("empty_library.LLB");
    TOrcadImporterOption option;
    ComPtr<IOrcadImporterOption> options = Options(option);
    TOrcadLayerMap map;
    TStepsSeen status;
    ImportLibraryFile(library, options.get(), &map, &status, nullptr, work_ + "out", nullptr);
    EXPECT_EQ(status.Total, 100);
    int64_t sum = 0;
    for (int32_t step : status.Steps) {
        EXPECT_GE(step, 0);
        EXPECT_LE(step, 100);
        sum += step;
    }
    EXPECT_LE(sum, 100);
    EXPECT_TRUE(Exists(work_ + "out/empty_library.PcbLib"));
}

}  // namespace
