// Forms and controls the tests of the visual classes share.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Buttons.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

// An edit-like custom control: takes the focus on a click, wants characters
// and arrows (not Tab, Enter or Escape), types printable characters into its
// text, removes the last one on Backspace, and paints a white box with its
// text.
class TTestEdit : public TCustomControl {
public:
    explicit TTestEdit(TComponent* owner);
    TNotifyEvent OnChange;

protected:
    LRESULT DialogCode() override;
    void KeyPress(char& key) override;
    void WndProc(TMessage& message) override;
    void Paint() override;
};

// A dialog: a top panel with a label, an edit in the client panel, OK
// (default) and Cancel (cancel) buttons in a bottom panel, the Cancel
// button anchored to the right.
class TSampleForm : public TForm {
public:
    explicit TSampleForm(TComponent* owner);

    TPanel* Panel_Top;
    TLabel* Label_Name;
    TPanel* Panel_Client;
    TTestEdit* Edit_Name;
    TPanel* Panel_Bottom;
    TButton* Button_Ok;
    TButton* Button_Cancel;
    // What happened, in order ("enter Edit_Name", "exit Edit_Name", "click Button_Ok", ...).
    std::vector<std::string> Events;
};

// Each test starts with no form left over and the window world empty.
class FormsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A file name in a folder of this test.
    std::string TempFile(const std::string& name);

private:
    std::string folder_;
};
