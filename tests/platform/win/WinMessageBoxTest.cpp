/*
 * Checks what ShowMessageBox answers when no user is there: the answer of an installed hook or,
 * failing that, a default chosen from the offered buttons. The list of shown boxes and the hook
 * are shared by the whole process, so tests that count boxes clear the list first, and the hook
 * test puts the old hook back.
 */
#include <gtest/gtest.h>

#include "WinMessageBox.h"

namespace {

MessageBoxRequest Box(TMsgDlgButtons buttons, int defaultButton = -1) {
    MessageBoxRequest r;
    r.caption = "Caption";
    r.text = "Text";
    r.type = mtConfirmation;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    return r;
}

TEST(WinMessageBox, NobodyToAskAnswersTheDefaultButton) {
    struct Case {
        TMsgDlgButtons buttons;
        int defaultButton;
        int result;
    };
    // The fallback is not simply the first button: Retry wins over Abort, Abort over Ignore, and
    // All over NoToAll. A box with Help alone, or without buttons, has no answer and gives mrNone.
    const Case cases[] = {
        {mbOKOnly, -1, mrOk},
        {mbOKCancel, -1, mrOk},
        {mbYesNo, -1, mrYes},
        {mbYesNoCancel, -1, mrYes},
        {mbYesNo, mbNo, mrNo},
        {mbAbortRetryIgnore, -1, mrRetry},
        {MsgDlgButton(mbAbort) | MsgDlgButton(mbIgnore), -1, mrAbort},
        {MsgDlgButton(mbNoToAll) | MsgDlgButton(mbAll), -1, mrAll},
        {MsgDlgButton(mbHelp), -1, mrNone},
        {0, -1, mrNone},
        {mbYesNo, mbCancel, mrYes},  // a default that is not offered is ignored
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShowMessageBox(Box(c.buttons, c.defaultButton)), c.result)
            << "buttons " << c.buttons << " default " << c.defaultButton;
    }
}

TEST(WinMessageBox, EveryBoxIsRecordedWithItsAnswer) {
    ClearShownMessageBoxes();
    ShowMessageBox(Box(mbYesNo));
    ShowMessageBox(Box(mbOKOnly));
    auto shown = ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].request.caption, "Caption");
    EXPECT_EQ(shown[0].request.text, "Text");
    EXPECT_EQ(shown[0].request.type, mtConfirmation);
    EXPECT_EQ(shown[0].request.buttons, mbYesNo);
    EXPECT_EQ(shown[0].result, mrYes);
    EXPECT_EQ(shown[1].result, mrOk);
    ClearShownMessageBoxes();
    EXPECT_TRUE(ShownMessageBoxes().empty());
}

int AnswerNo(const MessageBoxRequest&) { return mrNo; }
// A hook that returns -1 declines, and the box is then answered as if there were no hook.
int NoOpinion(const MessageBoxRequest&) { return -1; }

TEST(WinMessageBox, AHookAnswersInstead) {
    ClearShownMessageBoxes();
    MessageBoxHook old = SetMessageBoxHook(AnswerNo);
    EXPECT_EQ(ShowMessageBox(Box(mbYesNo)), mrNo);
    SetMessageBoxHook(NoOpinion);
    EXPECT_EQ(ShowMessageBox(Box(mbYesNo)), mrYes);
    // Setting a hook answers the one it replaces, which is how the old hook was obtained above.
    EXPECT_EQ(SetMessageBoxHook(old), NoOpinion);
    ASSERT_EQ(ShownMessageBoxes().size(), 2u);
    EXPECT_EQ(ShownMessageBoxes()[0].result, mrNo);
}

}  // namespace
