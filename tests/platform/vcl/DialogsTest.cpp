/*
 * Checks which caption and answer a message dialog gets without a user present. Each call is
 * recorded with its request and result, and the tests read that record back through
 * ShownMessageBoxes(). The answer can come from a hook, from a given default button or from the
 * set of buttons. Record and hooks outlive a single test, so the fixture resets them around each
 * one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dialogs.h"

namespace {

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override { ClearShownMessageBoxes(); }
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        BeforeMessageDialogHook = nullptr;
        ClearShownMessageBoxes();
    }
};

TEST_F(Dialogs, EachTypeHasItsCaptionAndTheDefaultAnswers) {
    SetApplicationTitle("Quorin Designer");
    EXPECT_EQ(MessageDlg("Disk full", mtError, mbOKOnly, 0), mrOk);
    EXPECT_EQ(MessageDlg("Overwrite?", mtConfirmation, mbYesNo, 0), mrYes);
    EXPECT_EQ(MessageDlg("Careful", mtWarning, mbOKCancel, 0), mrOk);
    // With no default given, the answer depends on the buttons offered; for Abort, Retry and
    // Ignore it is Retry.
    EXPECT_EQ(MessageDlg("Note", mtInformation, MsgDlgButtons({mbAbort, mbRetry, mbIgnore}), 0), mrRetry);
    EXPECT_EQ(MessageDlg("Custom", mtCustom, mbYesAllNoAllCancel, 0), mrYes);
    ShowMessage("Hello");
    auto shown = ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 6u);
    // The custom type has no caption of its own and shows the application title, as does
    // ShowMessage, which uses that type.
    const char* captions[] = {"Error", "Confirm", "Warning", "Information", "Quorin Designer", "Quorin Designer"};
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].request.caption, captions[i]);
    EXPECT_EQ(shown[0].request.text, "Disk full");
    EXPECT_EQ(shown[0].request.type, mtError);
    EXPECT_EQ(shown[5].request.type, mtCustom);
    EXPECT_EQ(shown[5].request.buttons, mbOKOnly);
}

TEST_F(Dialogs, AGivenDefaultOrAHookDecides) {
    EXPECT_EQ(MessageDlgCaption("Replace", "Replace the file?", mtConfirmation, mbYesNo, 0, mbNo), mrNo);
    // Returning -1 means the hook does not decide, so the "Other" dialog falls back to its usual
    // answer, OK.
    SetMessageBoxHook([](const MessageBoxRequest& r) { return r.text == "Continue?" ? mrCancel : -1; });
    EXPECT_EQ(MessageDlgCaption("Import", "Continue?", mtConfirmation, mbOKCancel, 7), mrCancel);
    EXPECT_EQ(MessageDlgCaption("Import", "Other", mtConfirmation, mbOKCancel, 0), mrOk);
    auto shown = ShownMessageBoxes();
    // A dialog answered by the hook is recorded like the others, so "Continue?" is entry 1.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].request.caption, "Import");
    EXPECT_EQ(shown[1].request.helpContext, 7);
    EXPECT_EQ(shown[1].result, mrCancel);
}


TEST_F(Dialogs, TheModulesHookSeesEveryMessageDialogBeforeItShows) {
    // Being static, the vector can be used by a lambda without captures. It also survives a
    // repeated run of the test, hence the clear.
    static std::vector<std::string> seen;
    seen.clear();
    BeforeMessageDialogHook = [](const AnsiString& className, const MessageBoxRequest& request) {
        // Nothing is shown yet when the hook runs.
        seen.push_back(className + " " + request.caption + " " + request.text + " " +
                       std::to_string(ShownMessageBoxes().size()));
    };
    MessageDlg("Disk full", mtError, mbOKOnly, 0);
    MessageDlgCaption("Import", "Replace?", mtConfirmation, mbYesNo, 0);
    // The number at the end is how many dialogs were recorded when the hook ran: 0 for the first
    // and 1 for the second.
    EXPECT_EQ(seen, (std::vector<std::string>{"TMessageForm Error Disk full 0", "TMessageForm Import Replace? 1"}));
    EXPECT_EQ(ShownMessageBoxes().size(), 2u);
}

}  // namespace
