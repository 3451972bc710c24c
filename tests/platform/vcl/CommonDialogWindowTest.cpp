// The common file dialogs' windows: made when a dialog runs, owned by the
// active window and placed at its corner as the system places them, seen by
// the before-dialog hook, and gone when the dialog returns.
#include <gtest/gtest.h>

#include <vector>

#include "CommonDialogs.h"
#include "FormsTest.h"
#include "WinHeadless.h"

namespace {

struct Seen {
    HWND Window = nullptr;
    HWND Owner = nullptr;
    TRect Bounds{0, 0, 0, 0};
    bool Live = false;
    AnsiString Caption;
};
std::vector<Seen> gHooked;
std::vector<Seen> gAnswered;

void Hooked(TComponent* dialog) {
    auto* d = static_cast<TCommonDialog*>(dialog);
    Seen s;
    s.Window = d->Handle();
    s.Live = IsWindow(s.Window);
    GetWindowRect(s.Window, &s.Bounds);
    gHooked.push_back(s);
    // The hook may move the dialog (the framework centres it).
    SetWindowPos(s.Window, nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Answer(const TFileDialogRequest& request, TFileDialogAnswer& answer) {
    Seen s;
    s.Window = request.Window;
    s.Owner = request.Owner;
    s.Bounds = request.Bounds;
    s.Live = IsWindow(request.Window) && IsWindowVisible(request.Window);
    char text[64] = {};
    GetWindowText(request.Window, text, sizeof text);
    s.Caption = text;
    gAnswered.push_back(s);
    answer.Accepted = true;
    answer.Files = {"/tmp/chosen.txt"};
    return true;
}

class CommonDialogWindow : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        gHooked.clear();
        gAnswered.clear();
        previousHook_ = BeforeDialogHook;
        BeforeDialogHook = Hooked;
        SetFileDialogAnswerer(Answer);
    }
    void TearDown() override {
        SetFileDialogAnswerer(nullptr);
        BeforeDialogHook = previousHook_;
        FormsTest::TearDown();
    }
    TBeforeDialogHook previousHook_ = nullptr;
};

TEST_F(CommonDialogWindow, ADialogRunsInAWindowOfItsOwnOwnedByTheActiveWindow) {
    auto* owner = CreateForm<TForm>(nullptr);
    owner->SetBounds(120, 90, 300, 200);
    owner->Show();
    headless::PumpMessages();
    ASSERT_EQ(GetActiveWindow(), owner->Handle());
    struct Case {
        bool Save;
        const char* Title;
        const char* Caption;
    } cases[] = {{false, "", "Open"}, {true, "", "Save As"}, {false, "Load Configuration", "Load Configuration"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Caption);
        gHooked.clear();
        gAnswered.clear();
        std::unique_ptr<TOpenDialog> dialog(c.Save ? new TSaveDialog(nullptr) : new TOpenDialog(nullptr));
        dialog->SetTitle(c.Title);
        EXPECT_EQ(dialog->Handle(), nullptr);
        ASSERT_TRUE(dialog->Execute());
        EXPECT_EQ(dialog->FileName(), "/tmp/chosen.txt");
        ASSERT_EQ(gHooked.size(), 1u);
        ASSERT_EQ(gAnswered.size(), 1u);
        // Made at the owner's corner before the hook, moved by it before the
        // answer, and the same window throughout.
        EXPECT_TRUE(gHooked[0].Live);
        EXPECT_EQ(gHooked[0].Bounds.Left, 120);
        EXPECT_EQ(gHooked[0].Bounds.Top, 90);
        EXPECT_EQ(gAnswered[0].Window, gHooked[0].Window);
        EXPECT_TRUE(gAnswered[0].Live);
        EXPECT_EQ(gAnswered[0].Owner, owner->Handle());
        EXPECT_EQ(gAnswered[0].Bounds.Left, 5);
        EXPECT_EQ(gAnswered[0].Bounds.Top, 6);
        EXPECT_EQ(gAnswered[0].Caption, c.Caption);
        // Gone when the dialog returns.
        EXPECT_FALSE(IsWindow(gHooked[0].Window));
        EXPECT_EQ(dialog->Handle(), nullptr);
        EXPECT_EQ(GetActiveWindow(), owner->Handle());
    }
    owner->Free();
}

}  // namespace
