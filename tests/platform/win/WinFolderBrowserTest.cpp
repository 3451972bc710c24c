// The window world's folder browser: its window and owner, the callback and
// the selection, answers by the hook, typed names and their validation, and
// the item lists it hands out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "WinFolderBrowser.h"
#include "WindowTestHelper.h"

namespace {

// What the test's hook saw and answers, in order.
struct Script {
    // Taken from the front, one for each call of the hook. When the list is empty the hook gives
    // no answer and the browser is cancelled.
    std::vector<FolderBrowserAnswer> Answers;
    // This list and the three below grow together: the same index in all four is the same call of
    // the hook.
    std::vector<FolderBrowserRequest> Seen;
    std::vector<bool> OwnerEnabled;
    std::vector<bool> BrowserVisible;
    std::vector<HWND> BrowserOwner;
} gScript;

// Records the windows' state while the browser is open. It has to be read here, because by the
// time the browse returns the browser window is gone and its owner is enabled again.
bool Answer(const FolderBrowserRequest& request, FolderBrowserAnswer& answer) {
    gScript.Seen.push_back(request);
    // A browse without an owner is recorded as false.
    gScript.OwnerEnabled.push_back(request.Owner && IsWindowEnabled(request.Owner));
    gScript.BrowserVisible.push_back(IsWindowVisible(request.Browser));
    gScript.BrowserOwner.push_back(GetWindow(request.Browser, GW_OWNER));
    if (gScript.Answers.empty()) return false;
    answer = gScript.Answers.front();
    gScript.Answers.erase(gScript.Answers.begin());
    return true;
}

// The callback's notifications, and what it answers a failed validation.
struct Callback {
    std::vector<UINT> Messages;
    std::vector<std::string> Failed;
    // Returned for a failed validation: nonzero keeps the browser open and the hook is asked
    // again, 0 closes it without a result.
    int KeepOpen = 1;
    // Not owned: the text must outlive the browse, because it is sent only once the browser is
    // initialised.
    const char* Select = nullptr;
};

// The last parameter is the pointer that Browse put into BROWSEINFO, which is how the
// notifications reach the test's own Callback.
int BrowseCallback(HWND window, UINT message, LPARAM param, LPARAM data) {
    auto* c = reinterpret_cast<Callback*>(data);
    c->Messages.push_back(message);
    // The 1 says that the selection is given as a path and not as an item list.
    if (message == BFFM_INITIALIZED && c->Select) SendMessage(window, BFFM_SETSELECTION, 1, reinterpret_cast<LPARAM>(c->Select));
    if (message == BFFM_VALIDATEFAILED) {
        // The parameter of a failed validation is the typed text; it is copied, so the test can
        // compare it after the browse.
        c->Failed.push_back(reinterpret_cast<const char*>(param));
        return c->KeepOpen;
    }
    return 0;
}

class WinFolderBrowser : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The script is global, so a test must not start with answers or records left by another.
        // The list of shown browsers is cleared below for the same reason.
        gScript = Script{};
        previous_ = SetFolderBrowserHook(Answer);
        ClearShownFolderBrowsers();
        // The process number keeps test programs that run at the same time out of each other's
        // folders.
        base_ = std::filesystem::temp_directory_path().string() + "/quorin-browser-" + std::to_string(getpid());
        std::filesystem::create_directories(base_ + "/a/inner");
        std::filesystem::create_directories(base_ + "/b");
    }
    void TearDown() override {
        SetFolderBrowserHook(previous_);
        // With an error code the removal does not throw, so the base class is still torn down when
        // it fails.
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
        WorldTest::TearDown();
    }
    // Browses with the flags; answers the chosen path or "" (cancelled).
    std::string Browse(HWND owner, UINT flags, Callback& callback) {
        // A marker that shows whether a cancelled browse left the caller's buffer alone.
        char name[MAX_PATH] = "unchanged";
        BROWSEINFO info{owner, nullptr, name, "Pick a folder", flags, BrowseCallback,
                        reinterpret_cast<LPARAM>(&callback), 0};
        PIDLIST_ABSOLUTE list = SHBrowseForFolder(&info);
        if (!list) {
            EXPECT_STREQ(name, "unchanged");
            return "";
        }
        char path[MAX_PATH] = {};
        EXPECT_TRUE(SHGetPathFromIDList(list, path));
        // The name buffer receives only the last part of the path, such as "a" for the folder
        // ending in "/a".
        EXPECT_EQ(std::string(name), std::filesystem::path(path).filename().string());
        // The list belongs to the caller; the tests check LiveItemLists for 0 to see that none is
        // left.
        ILFree(list);
        return path;
    }
    FolderBrowserHook previous_ = nullptr;
    std::string base_;
};

TEST_F(WinFolderBrowser, TheBrowserIsAWindowOwnedByItsOwnerWhichWaitsDisabled) {
    HWND owner = MakeTop(100, 80, 400, 300, WS_POPUP | WS_VISIBLE);
    Callback callback;
    std::string b = base_ + "/b";
    callback.Select = b.c_str();
    gScript.Answers.push_back({FolderBrowserAnswer::Kind::Choose, base_ + "/a"});
    EXPECT_EQ(Browse(owner, BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE, callback), base_ + "/a");
    ASSERT_EQ(gScript.Seen.size(), 1u);
    // A copy: the next browse adds to the list and may move its items.
    const FolderBrowserRequest r = gScript.Seen[0];
    EXPECT_EQ(r.Owner, owner);
    EXPECT_EQ(gScript.BrowserOwner[0], owner);
    EXPECT_TRUE(gScript.BrowserVisible[0]);
    EXPECT_FALSE(gScript.OwnerEnabled[0]);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(r.Browser));
    EXPECT_EQ(r.Title, "Pick a folder");
    EXPECT_EQ(r.Flags, BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE);
    // The selection when the hook was asked, as the callback set it, and not the folder that was
    // then chosen.
    EXPECT_EQ(r.Selection, b);
    // Placed at the owner's corner; the newer style is the larger browser.
    EXPECT_EQ(r.Bounds.Left, 100);
    EXPECT_EQ(r.Bounds.Top, 80);
    // Setting the selection by message sends no notification of its own.
    EXPECT_EQ(callback.Messages, (std::vector<UINT>{BFFM_INITIALIZED}));
    Callback plain;
    gScript.Answers.push_back({FolderBrowserAnswer::Kind::Cancel, ""});
    EXPECT_EQ(Browse(nullptr, BIF_RETURNONLYFSDIRS, plain), "");
    ASSERT_EQ(gScript.Seen.size(), 2u);
    EXPECT_EQ(gScript.Seen[1].Bounds.Left, 0);
    // Without BIF_NEWDIALOGSTYLE the browser is narrower.
    EXPECT_LT(gScript.Seen[1].Bounds.Width(), r.Bounds.Width());
    EXPECT_EQ(gScript.Seen[1].Selection, "");
    // Without an answer the browser is cancelled; every browser is recorded.
    EXPECT_EQ(Browse(owner, BIF_RETURNONLYFSDIRS, plain), "");
    std::vector<ShownFolderBrowser> shown = ShownFolderBrowsers();
    // One chosen, one cancelled and one left without an answer, in that order.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(shown[0].Accepted);
    EXPECT_EQ(shown[0].Result, base_ + "/a");
    EXPECT_FALSE(shown[2].Accepted);
    EXPECT_EQ(LiveItemLists(), 0);
}

TEST_F(WinFolderBrowser, TypedNamesAreTakenWhereTheyNameAFolderAndValidatedWhenAsked) {
    const std::string a = base_ + "/a";
    struct Case {
        const char* Name;
        UINT Flags;
        std::string Typed;
        int KeepOpen;
        std::string Then;  // chosen after the first answer, when asked again
        std::string Result;
        std::vector<std::string> Failed;
        // How often the hook is called. In the row that is kept open, "nowhere" fails in round 0,
        // the callback returns 1, and round 1 chooses "/b": two calls, the last with Round 1.
        size_t Asked;
    } cases[] = {
        {"a folder, absolute", BIF_EDITBOX, base_ + "/b", 1, "", base_ + "/b", {}, 1},
        {"a folder under the selection", BIF_EDITBOX | BIF_VALIDATE, "inner", 1, "", a + "/inner", {}, 1},
        {"no folder, validated, kept open", BIF_EDITBOX | BIF_VALIDATE, "nowhere", 1, base_ + "/b", base_ + "/b",
         {"nowhere"}, 2},
        {"no folder, validated, closed", BIF_EDITBOX | BIF_VALIDATE, "nowhere", 0, "", "", {"nowhere"}, 1},
        {"no folder, not validated: the selection", BIF_EDITBOX, "nowhere", 1, "", a, {}, 1},
        {"no edit box: nothing typed", 0, base_ + "/b", 1, a, a, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts each row afresh, because the number of requests seen is checked row by row.
        gScript = Script{};
        gScript.Answers.push_back({FolderBrowserAnswer::Kind::Type, c.Typed});
        // Without BIF_EDITBOX a typed name is not taken and the hook is asked again, so that row
        // needs this second answer too.
        if (!c.Then.empty()) gScript.Answers.push_back({FolderBrowserAnswer::Kind::Choose, c.Then});
        Callback callback;
        callback.Select = a.c_str();
        callback.KeepOpen = c.KeepOpen;
        EXPECT_EQ(Browse(nullptr, BIF_RETURNONLYFSDIRS | c.Flags, callback), c.Result);
        EXPECT_EQ(callback.Failed, c.Failed);
        ASSERT_EQ(gScript.Seen.size(), c.Asked);
        EXPECT_EQ(gScript.Seen.back().Round, static_cast<int>(c.Asked) - 1);
    }
    EXPECT_EQ(LiveItemLists(), 0);
}

TEST_F(WinFolderBrowser, TheDesktopParsesExistingNamesIntoItemLists) {
    PIDLIST_ABSOLUTE list = nullptr;
    // Turns each char into one UTF-16 unit, which suits an ASCII path.
    std::u16string name(base_.begin(), base_.end());
    ASSERT_EQ(SHParseDisplayName(name.c_str(), &list), S_OK);
    EXPECT_EQ(LiveItemLists(), 1);
    char path[MAX_PATH] = {};
    EXPECT_TRUE(SHGetPathFromIDList(list, path));
    EXPECT_EQ(std::string(path), base_);
    // A browser under that root says so.
    Callback callback;
    // The list is the root here, and there is no buffer for the name. The script is empty, so the
    // browse ends as cancelled.
    BROWSEINFO info{nullptr, list, nullptr, "", BIF_RETURNONLYFSDIRS, BrowseCallback,
                    reinterpret_cast<LPARAM>(&callback), 0};
    EXPECT_EQ(SHBrowseForFolder(&info), nullptr);
    ASSERT_EQ(gScript.Seen.size(), 1u);
    EXPECT_EQ(gScript.Seen[0].Root, base_);
    // The browser did not take over its root list, so the test still has to free it.
    ILFree(list);
    EXPECT_EQ(LiveItemLists(), 0);
    std::u16string missing = name + u"/missing";
    EXPECT_LT(SHParseDisplayName(missing.c_str(), &list), 0);
    // The variable still held the freed list, so null shows that a failed parse clears it.
    EXPECT_EQ(list, nullptr);
}

}  // namespace
