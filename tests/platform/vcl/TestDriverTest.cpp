// The test driver: keys parsed from texts, targets found by name and path,
// and forms of another module (a plug-in with its own class library) driven
// through the window world.
#include <gtest/gtest.h>

#include "DynLib.h"
#include "FormsTest.h"
#include "TestDriver.h"

namespace {

class Driver : public FormsTest {
protected:
    template <class F>
    F* Entry(const char* name) {
        // Loaded on the first call and never freed, so entry points stay valid across tests. Each
        // F has its own static, but both users pass the same type and share one. The folder macro
        // is joined directly to the file name, so it must end with a separator.
        static HMODULE plugin = LoadLibrary(VCL_TEST_PLUGIN_DIR "FormPlugin.dll");
        EXPECT_NE(plugin, nullptr) << LastDynLibError();
        return plugin ? reinterpret_cast<F*>(GetProcAddress(plugin, name)) : nullptr;
    }
};

// Key names ignore case, a single letter becomes its upper-case code, and a number is taken as the
// key code itself. An unknown modifier fails the whole text.
TEST_F(Driver, KeyTextsBecomeKeysAndShiftStates) {
    struct Case {
        const char* text;
        bool ok;
        WORD key;
        TShiftState shift;
    } cases[] = {
        {"Tab", true, VK_TAB, {}},
        {"Shift+Tab", true, VK_TAB, {ssShift}},
        {"Ctrl+Alt+F4", true, VK_F4, {ssCtrl, ssAlt}},
        {"enter", true, VK_RETURN, {}},
        {"a", true, 'A', {}},
        {"113", true, 113, {}},
        {"Hyper+A", false, 0, {}},
        {"NoSuchKey", false, 0, {}},
    };
    for (const Case& c : cases) {
        WORD key = 0;
        TShiftState shift;
        EXPECT_EQ(ParseDriverKey(c.text, key, shift), c.ok) << c.text;
        // After a failed parse the outputs are not checked, so callers should not rely on them.
        if (!c.ok) continue;
        EXPECT_EQ(key, c.key) << c.text;
        EXPECT_EQ(shift, c.shift) << c.text;
    }
}

TEST_F(Driver, TargetsAreFoundAtAnyDepthAndByPath) {
    auto* form = CreateForm<TSampleForm>(nullptr);
    EXPECT_EQ(FindDriverTarget(form, ""), form);
    EXPECT_EQ(FindDriverTarget(form, "button_ok"), form->Button_Ok);
    EXPECT_EQ(FindDriverTarget(form, "Panel_Bottom.Button_Cancel"), form->Button_Cancel);
    // The button exists, but under Panel_Bottom; a path must name the right parent, whereas a bare
    // name is found at any depth.
    EXPECT_EQ(FindDriverTarget(form, "Panel_Top.Button_Cancel"), nullptr);
    EXPECT_EQ(FindDriverTarget(form, "Missing"), nullptr);
}

TEST_F(Driver, CommandsAnswerStatesAndRefuseWhatTheyCannotDo) {
    TTestDriver driver;
    auto* form = CreateForm<TSampleForm>(nullptr);
    form->Show();
    TFormDriver f(form);
    EXPECT_EQ(f.Command("class", "Edit_Name"), "TTestEdit");
    // The rectangle holds edges, not sizes: 220 to 295 is 75 wide and 8 to 33 is 25 high.
    EXPECT_EQ(f.Bounds("Button_Cancel"), (TRect{220, 8, 295, 33}));
    form->Button_Ok->SetEnabled(false);
    EXPECT_FALSE(f.Enabled("Button_Ok"));
    // TryCommand reports a refusal in the returned record, so the test can inspect the reason.
    TDriverCommand refused = f.TryCommand("click", "Button_Ok");
    EXPECT_FALSE(refused.Done);
    EXPECT_FALSE(refused.Error.empty());
    TDriverCommand unknown = f.TryCommand("choose", "Edit_Name", "x");
    EXPECT_NE(unknown.Error.find("not a command"), std::string::npos);
    f.Focus("Button_Cancel");
    EXPECT_EQ(f.FocusedName(), "Button_Cancel");
    EXPECT_TRUE(f.Focused("Button_Cancel"));
}

TEST_F(Driver, AModalFormOfAnotherModuleFollowsTheScript) {
    auto* run = Entry<int(char*, int)>("RunPluginDialog");
    ASSERT_NE(run, nullptr);
    TTestDriver driver;
    // Must be queued before run, because ShowModal does not return until the form closes. Escape
    // reaches the plug-in's Cancel button, whose modal result is the mrCancel expected below, and
    // the new caption comes back through name.
    driver.QueueModal("TPluginForm", [](TFormDriver& f) {
        EXPECT_EQ(f.Text("Panel_Name"), "unnamed");
        f.SetText("Panel_Name", "Board7");
        f.PressKey("Escape");
    });
    char name[64] = {};
    EXPECT_EQ(run(name, sizeof name), mrCancel);
    EXPECT_STREQ(name, "Board7");
    ASSERT_EQ(driver.ModalRuns().size(), 1u);
    EXPECT_EQ(driver.ModalRuns()[0].Caption, "Plugin Dialog");
    EXPECT_TRUE(driver.ScriptErrors().empty());
    // Nobody queued: the plug-in's form answers its default button.
    EXPECT_EQ(run(name, sizeof name), mrOk);
    EXPECT_FALSE(driver.ModalRuns()[1].Scripted);
}

TEST_F(Driver, FileDialogsOfAnotherModuleAskTheDriver) {
    auto* ask = Entry<int(char*, int)>("AskPluginFile");
    ASSERT_NE(ask, nullptr);
    TTestDriver driver;
    char name[64] = {};
    // With no answer queued the dialog counts as cancelled, and the plug-in returns before it
    // writes to name.
    EXPECT_EQ(ask(name, sizeof name), 0);
    driver.QueueFileDialog({"/data/board.pcb"});
    EXPECT_EQ(ask(name, sizeof name), 1);
    EXPECT_STREQ(name, "/data/board.pcb");
    // The cancelled dialog is recorded too, hence two entries, with the answered one at index 1.
    ASSERT_EQ(driver.FileDialogs().size(), 2u);
    EXPECT_EQ(driver.FileDialogs()[1].Title, "Plugin Open");
}

}  // namespace
