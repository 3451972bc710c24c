// Progress and the Escape key while a file is read.
#include <gtest/gtest.h>

#include <string>

#include "StatusHandler.h"
#include "WinHeadless.h"
#include "WinMessageBox.h"
#include "WinUser.h"
#include "YZANTestHelper.h"

using yzantest::FixturePath;
using yzantest::TempFolder;

namespace {

// Counts the progress calls and what they add up to.
class TCountingStatus : public TStatusHandler {
public:
    // Counts the call before handing it to the base class, so the base still does its own progress
    // handling and the test sees each step.
    HRESULT StepProgress(int32_t delta) override {
        ++Steps;
        Stepped += delta;
        return TStatusHandler::StepProgress(delta);
    }
    HRESULT StartProgress(int32_t total) override {
        StartedWith = total;
        return TStatusHandler::StartProgress(total);
    }
    // The start value -1 tells a read that never started progress from one that started it with a
    // total of 0.
    int32_t Steps = 0, Stepped = 0, StartedWith = -1;
};

int gAnswer = mrNo;
int Answer(const MessageBoxRequest&) { return gAnswer; }

// Builds about 77,000 bytes with 2000 differently named pad styles, so the read spans many
// 4096-byte blocks and a count below 2000 shows an early stop.
std::string BigLibrary() {
    std::string text = "ORVEL_ASCII \"big\"\r\n(library \"L\"\r\n";
    for (int i = 0; i < 2000; ++i) text += "  (padStyleDef \"P" + std::to_string(i) + "\" (holeDiam 35))\r\n";
    return text + ")\r\n";
}

TEST(ReadProgress, StepsPerBlockAndCoversTheFile) {
    TempFolder folder;
    const std::string path = folder.Write("big.lia", BigLibrary());
    TCountingStatus* status = new TCountingStatus;
    ComPtr<IHandler_Status> handler(static_cast<IHandler_Status*>(status));
    // Set before the parse so that the check at the end can tell whether the read put the earlier
    // text back.
    status->SetText1(u"before");
    auto parser = yzantest::NewParser(path);
    yzan::TLogReport report("P");
    TOrvelAsciiFile root(parser.get(), nullptr, nullptr, path);
    root.StatusHandler = handler;
    root.Parse();
    ASSERT_NE(root.Library, nullptr);
    EXPECT_EQ(root.Library->PadStyles.Count(), 2000);
    EXPECT_EQ(status->StartedWith, parser->Size);
    EXPECT_EQ(status->Stepped, parser->Size);
    // For about 76,900 bytes the quotient is 18, so at most 20 steps are allowed; a step for each
    // token or line would go far over.
    EXPECT_LE(status->Steps, parser->Size / 4096 + 2);
    EXPECT_FALSE(status->IsActive());
    WideString text1;
    status->GetText1(text1);
    EXPECT_EQ(text1, u"before");
    EXPECT_EQ(status->PushedCount(), 0);
}

TEST(ReadProgress, EscapeAsksAndYesEndsTheRead) {
    struct Case {
        int Answer;
        bool Aborted;
    };
    for (const Case& c : {Case{mrNo, false}, Case{mrYes, true}}) {
        TempFolder folder;
        const std::string path = folder.Write("big.lia", BigLibrary());
        gAnswer = c.Answer;
        MessageBoxHook previous = SetMessageBoxHook(&Answer);
        ClearShownMessageBoxes();
        // The key stays down for the whole parse, so the number of questions is left open and only
        // the first box is examined.
        headless::KeyDown(VK_ESCAPE);
        auto parser = yzantest::NewParser(path);
        TOrvelAsciiFile root(parser.get(), nullptr, nullptr, path);
        root.Parse();
        // Key and hook are put back before the first ASSERT, because a failed ASSERT leaves the
        // test at once and later tests would inherit both.
        headless::KeyUp(VK_ESCAPE);
        SetMessageBoxHook(previous);
        const auto shown = ShownMessageBoxes();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front().request.text, "Confirm Abort");
        EXPECT_EQ(shown.front().request.type, mtConfirmation);
        EXPECT_EQ(parser->Abort, c.Aborted);
        // A stopped read may leave no library at all; that counts as 0 pad styles, which still
        // satisfies the aborted case.
        const int32_t read = root.Library ? root.Library->PadStyles.Count() : 0;
        if (c.Aborted) EXPECT_LT(read, 2000);
        else EXPECT_EQ(read, 2000);
    }
}

}  // namespace
