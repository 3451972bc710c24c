// Focus inside a form: the first tab stop on showing, Tab and Shift+Tab in
// tab order, enter and exit events, mnemonics, and focus leaving controls
// that are hidden or disabled.
#include <gtest/gtest.h>

#include "FormsTest.h"
#include "WinHeadless.h"

namespace {

// ShowSample leaves the form active with the focus on Edit_Name, and the tests start from that
// state. They then read the focus by name through FocusName, so a failure prints which control had
// it.
class FormsFocus : public FormsTest {
protected:
    // Pumping here lets activation and the first focus change finish before a test presses a key
    // or clears the event log.
    TSampleForm* ShowSample() {
        auto* form = CreateForm<TSampleForm>(nullptr);
        form->Show();
        headless::PumpMessages();
        return form;
    }
    static std::string FocusName() {
        TWinControl* c = FindVCLWindow(GetFocus());
        return c ? c->Name() : std::string("<none>");
    }
};

TEST_F(FormsFocus, ShowingFocusesTheFirstTabStop) {
    TSampleForm* form = ShowSample();
    EXPECT_TRUE(form->Active());
    EXPECT_EQ(FocusName(), "Edit_Name");
    EXPECT_EQ(form->ActiveControl(), form->Edit_Name);
    EXPECT_TRUE(form->Edit_Name->Focused());
}

TEST_F(FormsFocus, TabAndShiftTabFollowTheTabOrder) {
    TSampleForm* form = ShowSample();
    // The rows are one journey, not separate cases: each key starts from the focus the row before
    // it left, beginning at Edit_Name. The third Tab is back on Edit_Name, so the first Shift+Tab
    // has to wrap backwards to Button_Cancel.
    struct Step {
        int key;
        uint32_t modifiers;
        const char* expected;
    } steps[] = {
        {VK_TAB, 0, "Button_Ok"},
        {VK_TAB, 0, "Button_Cancel"},
        {VK_TAB, 0, "Edit_Name"},  // wraps round
        {VK_TAB, headless::kShift, "Button_Cancel"},
        {VK_TAB, headless::kShift, "Button_Ok"},
    };
    for (const Step& s : steps) {
        headless::PressKey(s.key, s.modifiers);
        headless::PumpMessages();
        EXPECT_EQ(FocusName(), s.expected);
        EXPECT_EQ(form->ActiveControl() ? form->ActiveControl()->Name() : "", s.expected);
    }
}

TEST_F(FormsFocus, TabOrderCanBeChanged) {
    TSampleForm* form = ShowSample();
    // Cancel before OK inside their panel.
    form->Button_Cancel->SetTabOrder(0);
    EXPECT_EQ(form->Button_Cancel->TabOrder(), 0);
    EXPECT_EQ(form->Button_Ok->TabOrder(), 1);
    headless::PressKey(VK_TAB);
    headless::PumpMessages();
    EXPECT_EQ(FocusName(), "Button_Cancel");
}

TEST_F(FormsFocus, EnterAndExitComeInOrder) {
    TSampleForm* form = ShowSample();
    // Drops what showing the form has logged, so the exact comparison below covers the Tab alone.
    form->Events.clear();
    headless::PressKey(VK_TAB);
    headless::PumpMessages();
    EXPECT_EQ(form->Events, (std::vector<std::string>{"exit Edit_Name", "enter Button_Ok"}));
}

TEST_F(FormsFocus, ControlsWithoutTabStopOrDisabledAreSkipped) {
    TSampleForm* form = ShowSample();
    form->Button_Ok->SetEnabled(false);
    headless::PressKey(VK_TAB);
    headless::PumpMessages();
    EXPECT_EQ(FocusName(), "Button_Cancel");
    // OK is enabled again before its tab stop is taken away, so that the missing tab stop is the
    // only reason left to skip it.
    form->Button_Ok->SetEnabled(true);
    form->Button_Ok->SetTabStop(false);
    headless::PressKey(VK_TAB, headless::kShift);
    headless::PumpMessages();
    EXPECT_EQ(FocusName(), "Edit_Name");
}

TEST_F(FormsFocus, HidingTheFocusedControlMovesTheFocusAway) {
    TSampleForm* form = ShowSample();
    form->Edit_Name->Hide();
    headless::PumpMessages();
    // Where the focus goes is left open; it must only be gone from the hidden edit, for the system
    // and for the form alike.
    EXPECT_NE(FocusName(), "Edit_Name");
    EXPECT_NE(form->ActiveControl(), form->Edit_Name);
    EXPECT_FALSE(form->Edit_Name->CanFocus());
}

TEST_F(FormsFocus, ClickAndSetFocusMoveTheFocus) {
    TSampleForm* form = ShowSample();
    form->Button_Cancel->SetFocus();
    EXPECT_EQ(FocusName(), "Button_Cancel");
    headless::Click(form->Edit_Name->Handle(), 5, 5);
    headless::PumpMessages();
    EXPECT_EQ(FocusName(), "Edit_Name");
}

TEST_F(FormsFocus, LabelMnemonicFocusesItsControl) {
    TSampleForm* form = ShowSample();
    // Edit_Name has the focus after showing, so it is moved away first; otherwise the check would
    // pass without the mnemonic.
    form->Button_Cancel->SetFocus();
    headless::PressKey('N', headless::kAlt);
    headless::PumpMessages();
    EXPECT_EQ(FocusName(), "Edit_Name");
}

TEST_F(FormsFocus, KeysReachTheFocusedControlAndThePreviewingForm) {
    TSampleForm* form = ShowSample();
    std::vector<WORD> seen;
    form->SetKeyPreview(true);
    form->OnKeyDown = [&](void*, WORD& key, TShiftState) {
        seen.push_back(key);
        if (key == VK_F2) key = 0;  // the form takes F2
    };
    WORD editSaw = 0;
    // Keeps only the latest key: 'A' is replaced by 'B', and an F2 coming through would replace
    // that in turn.
    form->Edit_Name->OnKeyDown = [&](void*, WORD& key, TShiftState) { editSaw = key; };
    headless::TypeText("ab");
    headless::PressKey(VK_F2);
    headless::PumpMessages();
    EXPECT_EQ(form->Edit_Name->Text(), "ab");
    EXPECT_EQ(seen, (std::vector<WORD>{'A', 'B', VK_F2}));
    EXPECT_EQ(editSaw, 'B');  // F2 never reached it
}

}  // namespace
