// Common dialogs a plug-in opens are centred on the monitor of the active
// window, on every system version, whatever their owner.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CommonDialogs.h"
#include "DialogsTest.h"
#include "Forms.h"
#include "Rt_formsHooks.h"
#include "WinHeadless.h"

namespace {

// Global because Answer is a plain function and has no object to keep the requests in. SetUp and
// each round of the test empty it.
std::vector<TFileDialogRequest> gAsked;

// Stands in for the user: it records where the dialog would open and then cancels, so Execute
// returns false.
bool Answer(const TFileDialogRequest& request, TFileDialogAnswer& answer) {
    gAsked.push_back(request);
    answer.Accepted = false;
    return true;
}

class CommonDialogCentring : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        InitFrameworkHooks();
        gAsked.clear();
        SetFileDialogAnswerer(Answer);
    }
    void TearDown() override {
        // Taken out before the base tears down, so no later test's dialog ends up in Answer.
        SetFileDialogAnswerer(nullptr);
        headless::SetSystemVersion(5, 1);
        DialogsTest::TearDown();
    }
};

TEST_F(CommonDialogCentring, FileDialogsOpenCentredOnTheActiveWindowsMonitor) {
    ASSERT_TRUE(FrameworkHooksInstalled());
    auto* owner = CreateForm<TForm>(nullptr);
    // The form stands near the top left corner, so a dialog placed at its owner and one centred on
    // the monitor get different positions.
    owner->SetBounds(40, 50, 320, 240);
    owner->Show();
    headless::PumpMessages();
    ASSERT_EQ(GetActiveWindow(), owner->Handle());
    TMonitor* monitor = Screen->MonitorFromWindow(owner->Handle(), mdNearest);
    ASSERT_NE(monitor, nullptr);
    const TRect m = monitor->BoundsRect();
    struct Case {
        DWORD Major, Minor;
        bool Save;
    } cases[] = {{5, 1, false}, {5, 1, true}, {6, 0, false}, {6, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Major << "." << c.Minor << (c.Save ? " save" : " open"));
        headless::SetSystemVersion(c.Major, c.Minor);
        gAsked.clear();
        std::unique_ptr<TOpenDialog> dialog(c.Save ? new TSaveDialog(nullptr) : new TOpenDialog(nullptr));
        EXPECT_FALSE(dialog->Execute());
        // ASSERT, because the next line reads the first request.
        ASSERT_EQ(gAsked.size(), 1u);
        const TRect& r = gAsked[0].Bounds;
        ASSERT_GT(r.Width(), 0);
        EXPECT_EQ(gAsked[0].Owner, owner->Handle());
        // Not at the owner's corner, where the system puts it.
        EXPECT_EQ(r.Left, (m.Left + m.Right - r.Width()) / 2);
        // Half of what the dialog leaves free, counted from the monitor's own edges. On a monitor
        // from 0 to 1000, a dialog 400 high would start at (0 + 1000 - 400) / 2 = 300. Adding both
        // edges keeps this right for a monitor that does not start at 0.
        EXPECT_EQ(r.Top, (m.Top + m.Bottom - r.Height()) / 2);
        // Keeps the case honest if the monitor's centre ever coincided with the owner's left edge.
        EXPECT_NE(r.Left, 40);
    }
    owner->Free();
}

}  // namespace
