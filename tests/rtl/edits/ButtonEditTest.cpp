// Button edits and the path edits: the button and Ctrl+Enter, its
// visibility, its faces and glyphs in the looks, the folder browser and the
// file dialogs, and dropped files.
#include <gtest/gtest.h>

#include <filesystem>

#include "GridTest.h"
#include "StdCtrls.h"
#include "TestDriver.h"
#include "WinComApartment.h"
#include "WinFolderBrowser.h"
#include "WinMessageBox.h"
#include "WinHeadless.h"
#include "XPExtEdits.h"

namespace {

// The edits live on the form of the base fixture. Temporary folders and the look are process-wide
// state, so both are put back after each test.
class ButtonEdit : public GridTest {
protected:
    // The path must match the one Dir builds. Removing a folder that was never made is no error,
    // so tests that call no Dir pass through here too. The look is reset last, after the base has
    // finished with its form.
    void TearDown() override {
        std::filesystem::remove_all(std::filesystem::temp_directory_path().string() + "/quorin-edits-" +
                                    std::to_string(getpid()));
        GridTest::TearDown();
        SetLook(0);
    }
    // Look 0 is version 5.1 without themes, look 1 is version 5.0 without themes, and look 2 is
    // version 5.1 with themes. The colours are updated last because they have to see the new
    // settings.
    static void SetLook(int look) {
        headless::SetThemesEnabled(look == 2);
        headless::SetSystemVersion(5, look == 1 ? 0 : 1);
        UseLuna = true;
        UpdateXPColors();
    }
    // The form owns the edit, so a test need not delete it. Messages are pumped before returning
    // so that the new window has settled when the test starts to use it.
    template <class T>
    T* Make(const char* text = "") {
        auto* e = new T(Form());
        e->SetParent(Form());
        e->SetBounds(10, 10, 200, 21);
        e->SetText(text);
        headless::PumpMessages();
        return e;
    }
    // A folder of this test run.
    std::string Dir(const std::string& name) {
        // The process id keeps test runs that go on at the same time apart. An existing folder is
        // accepted, and the path comes back without a trailing slash, which the text comparisons
        // depend on.
        std::string d = std::filesystem::temp_directory_path().string() + "/quorin-edits-" +
                        std::to_string(getpid()) + "/" + name;
        std::filesystem::create_directories(d);
        return d;
    }
};

// The folder browser as the window world shows it while it is open: what
// it was asked, the state around it, and the answers to give.
struct BrowserProbe {
    // Each call of the hook adds one entry to every list except Answers, so index 1 in any of them
    // describes the second request. That holds only while they are cleared together; a test that
    // clears Seen alone must read the others from the back.
    std::vector<FolderBrowserRequest> Seen;
    // A queue: the front entry answers the next request and is then removed.
    std::vector<FolderBrowserAnswer> Answers;
    std::vector<bool> FormEnabled;
    std::vector<UINT> ErrorMode;
    std::vector<int> ComCount;
    std::vector<size_t> Boxes;  // message boxes shown so far
    HWND Form = nullptr;
} gProbe;

// The state is recorded before any answer is given, so it shows what holds while the browser is
// open. With no answer queued it returns false, which the callers see as a cancelled browser.
bool ProbeAnswer(const FolderBrowserRequest& request, FolderBrowserAnswer& answer) {
    gProbe.Seen.push_back(request);
    gProbe.FormEnabled.push_back(IsWindowEnabled(gProbe.Form));
    gProbe.ErrorMode.push_back(GetErrorMode());
    gProbe.ComCount.push_back(CoInitializeCount());
    gProbe.Boxes.push_back(ShownMessageBoxes().size());
    if (gProbe.Answers.empty()) return false;
    answer = gProbe.Answers.front();
    gProbe.Answers.erase(gProbe.Answers.begin());
    return true;
}

class SelectDirectory : public ButtonEdit {
protected:
    void SetUp() override {
        ButtonEdit::SetUp();
        // The probe is global, so entries and unused answers of an earlier test would otherwise
        // carry over.
        gProbe = BrowserProbe{};
        // The left edge of 30 is used again by the centring test, to tell a centred browser from
        // one placed at its owner's corner.
        Form()->SetBounds(30, 40, 400, 300);
        headless::PumpMessages();
        gProbe.Form = Form()->Handle();
        previous_ = SetFolderBrowserHook(ProbeAnswer);
        ClearShownMessageBoxes();
    }
    void TearDown() override {
        // The previous hook goes back before the base fixture takes the form down, so no later
        // test gets its answers from this probe.
        SetFolderBrowserHook(previous_);
        ButtonEdit::TearDown();
    }
    FolderBrowserHook previous_ = nullptr;
};

TEST_F(ButtonEdit, CtrlEnterClicksTheButtonAndNotTheDefaultButton) {
    auto* ok = new TButton(Form());
    ok->SetParent(Form());
    ok->SetBounds(10, 100, 75, 25);
    // A default button takes Enter from the whole form, so a click counted here would mean that
    // Ctrl+Enter had slipped past the edit.
    ok->SetDefault(true);
    int okClicks = 0;
    ok->OnClick = [&](void*) { ++okClicks; };
    auto* e = Make<TXPDirectoryEdit>();
    void* sender = nullptr;
    e->OnButtonClick = [&](void* s) { sender = s; };
    e->SetFocus();
    headless::PressKey(VK_RETURN, headless::kCtrl);
    headless::PumpMessages();
    // The sender is the inner button and not the edit that holds it.
    EXPECT_EQ(sender, e->Button());
    EXPECT_EQ(okClicks, 0);
    // Enter alone is the dialog's.
    EXPECT_EQ(e->Perform(CM_WANTSPECIALKEY, VK_RETURN, 0), 0);
    headless::PressKey(VK_RETURN);
    headless::PumpMessages();
    EXPECT_EQ(okClicks, 1);
    // Without ShowButton nothing is clicked.
    sender = nullptr;
    e->SetShowButton(false);
    e->ClickButton();
    EXPECT_EQ(sender, nullptr);
}

TEST_F(ButtonEdit, TheButtonNarrowsTheTextAndATransparentEditHidesIt) {
    auto* e = Make<TXPDirectoryEdit>("text");
    TRect button = e->GetButtonRect();
    EXPECT_EQ(button.Width(), 19);
    // The button reaches up to the frame, and the text stops one pixel short of the button.
    // Without a button the text ends at the frame less the margin.
    EXPECT_EQ(button.Right, e->ClientWidth() - e->FrameWidth());
    EXPECT_EQ(e->GetTextRect().Right, button.Left - 1);
    e->SetShowButton(false);
    EXPECT_EQ(e->GetButtonRect().Width(), 0);
    EXPECT_FALSE(e->Button()->Visible());
    EXPECT_EQ(e->GetTextRect().Right, e->ClientWidth() - e->FrameWidth() - e->MarginWidth());
    e->SetShowButton(true);
    // A second edit is needed to take the focus away. A transparent edit shows its button only
    // while it is focused or under the mouse, so each must be switched separately.
    auto* other = Make<TXPEdit>();
    other->SetTop(60);
    other->SetFocus();
    e->SetTransparent(true);
    headless::PumpMessages();
    EXPECT_FALSE(e->Button()->Visible());
    e->SetFocus();
    headless::PumpMessages();
    PixelAt(e, 1, 1);  // a paint updates the button
    EXPECT_TRUE(e->Button()->Visible());
    other->SetFocus();
    // The point lies outside both edits, so the mouse cannot be what keeps the button visible once
    // the focus has gone.
    headless::MouseMove(Form()->Handle(), 300, 200);
    headless::PumpMessages();
    PixelAt(e, 1, 1);
    EXPECT_FALSE(e->Button()->Visible());
    // The focus stays on the other edit, so the button comes back through the mouse alone.
    headless::MouseMove(e->Handle(), 20, 5);
    headless::PumpMessages();
    EXPECT_TRUE(e->Button()->Visible());
}

TEST_F(ButtonEdit, GlyphsAndFacesFollowTheLookAndTheEnabledState) {
    auto inkAt = [](TXPCustomButtonEdit* e, TColor ink) {
        // Whether the button shows the ink anywhere.
        std::unique_ptr<TBitmap> b(PaintControlToBitmap(e));
        // Only the button's part of the painted edit is searched, since the text beside it could
        // hold the same black or grey.
        TRect r = e->GetButtonRect();
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (ColorToRGB(b->Canvas()->Pixel(x, y)) == ColorToRGB(ink)) return true;
        return false;
    };
    const TColor black = static_cast<TColor>(RGB(0, 0, 0)), grey = static_cast<TColor>(RGB(172, 168, 153));
    for (int look : {0, 1, 2}) {
        // The look is set before the edit is made, so each pass builds and paints a fresh edit
        // wholly under one look.
        SetLook(look);
        auto* e = Make<TXPFileNameEdit>("file");
        EXPECT_TRUE(inkAt(e, black)) << "look " << look;
        EXPECT_FALSE(inkAt(e, grey)) << "look " << look;
        e->SetEnabled(false);
        headless::PumpMessages();
        EXPECT_TRUE(inkAt(e, grey)) << "look " << look;
        EXPECT_FALSE(inkAt(e, black)) << "look " << look;
        EXPECT_EQ(e->Button()->DrawState(), 4);
        // The edit is enabled again so that the saved picture shows its normal face.
        e->SetEnabled(true);
        e->Invalidate();
        SavePng(e, "fileedit-look" + std::to_string(look) + ".png");
        // Each pass places its edit at the same spot, so the old one is deleted before the next is
        // made.
        delete e;
    }
    // Glyph bitmaps: two halves, keyed by the bottom-left pixel.
    struct Size {
        const char* name;
        int w, h;
    } sizes[] = {{"XPCOMBO", 20, 7},   {"STDCOMBO", 18, 5},    {"XPELLIPSIS", 20, 4},
                 {"XPDIR", 24, 11},    {"XPFILENAME", 24, 11}, {"XPCOMBOBUTTON", 15, 64}};
    for (const Size& s : sizes) {
        TBitmap* b = EditGlyph(s.name);
        // This one stops the test, because the size checks below go through the pointer.
        ASSERT_NE(b, nullptr) << s.name;
        EXPECT_EQ(b->Width(), s.w) << s.name;
        EXPECT_EQ(b->Height(), s.h) << s.name;
    }
}

TEST_F(ButtonEdit, TheDirectoryEditOpensTheBrowserWhereItsTextEnds) {
    TTestDriver driver;
    std::string a = Dir("A"), b = Dir("B"), c = Dir("C");
    auto* e = Make<TXPDirectoryEdit>();
    // With several folders in the text, the last one is where the browser opens: "A;B" starts in
    // B. Choosing C then appends it after a semicolon.
    e->SetText(a + ";" + b);
    e->MultipleDirs = true;
    driver.QueueFolder(c);
    e->ClickButton();
    ASSERT_EQ(driver.Folders().size(), 1u);
    EXPECT_EQ(driver.Folders()[0].Directory, b);
    EXPECT_EQ(driver.Folders()[0].Caption, "Select Directory");
    EXPECT_EQ(e->Text(), a + ";" + b + ";" + c);
    // In single mode the choice replaces the whole text, so the three folders shrink to C alone.
    e->MultipleDirs = false;
    driver.QueueFolder(c);
    e->ClickButton();
    EXPECT_EQ(e->Text(), c);
    // Cancelled: unchanged. Empty, with a missing start folder: no preselection.
    driver.QueueFolderCancel();
    e->ClickButton();
    EXPECT_EQ(e->Text(), c);
    // With no text the start folder comes from InitialDir. That one does not exist, so the request
    // carries an empty directory and not a bad path.
    e->SetText("");
    e->InitialDir = a + "/missing";
    e->DialogText = "Pick";
    driver.QueueFolderCancel();
    e->ClickButton();
    // The driver keeps cancelled requests too: two choices and two cancels make four, and index 3
    // is the last.
    ASSERT_EQ(driver.Folders().size(), 4u);
    EXPECT_EQ(driver.Folders()[3].Directory, "");
    EXPECT_EQ(driver.Folders()[3].Caption, "Pick");
}

TEST_F(ButtonEdit, TheFileNameEditFillsTheDialogFromItsText) {
    TTestDriver driver;
    // The text is split at its last slash: "/data/", slash included, becomes the start folder and
    // "board.pcb" the file name.
    auto* e = Make<TXPFileNameEdit>("/data/board.pcb");
    e->Filter = "Boards|*.pcb";
    e->FilterIndex = 2;
    e->Title = "Open Board";
    e->DefaultExt = "pcb";
    driver.QueueFileDialog({"/other/next.pcb"}, 1);
    e->ClickButton();
    ASSERT_EQ(driver.FileDialogs().size(), 1u);
    const TFileDialogRequest& r = driver.FileDialogs()[0];
    EXPECT_FALSE(r.Save);
    EXPECT_EQ(r.InitialDir, "/data/");
    EXPECT_EQ(r.FileName, "board.pcb");
    EXPECT_EQ(r.Filter, "Boards|*.pcb");
    EXPECT_EQ(r.Title, "Open Board");
    EXPECT_EQ(r.DefaultExt, "pcb");
    EXPECT_TRUE(r.Options.Contains(ofFileMustExist));
    EXPECT_EQ(e->Text(), "/other/next.pcb");
    EXPECT_EQ(e->FilterIndex, 2);
    // The dialog kind is fixed at the first click; cancel keeps the text.
    e->UseSaveDialog = true;
    driver.QueueFileDialogCancel();
    e->ClickButton();
    EXPECT_FALSE(driver.FileDialogs()[1].Save);
    EXPECT_EQ(e->Text(), "/other/next.pcb");
    // The first edit keeps its open dialog, so the save dialog needs a new one. Its text has no
    // folder part, which lets InitialDir decide where the dialog starts.
    auto* save = Make<TXPFileNameEdit>("name.txt");
    save->UseSaveDialog = true;
    save->InitialDir = "/start";
    driver.QueueFileDialogCancel();
    save->ClickButton();
    EXPECT_TRUE(driver.FileDialogs()[2].Save);
    EXPECT_EQ(driver.FileDialogs()[2].InitialDir, "/start");
}

TEST_F(ButtonEdit, PathEditsTakeDroppedFilesWhenTheyAcceptThem) {
    // Make is not used because it gives the edit a parent and pumps messages at once. Here the
    // accept flag has to be set first, to show that it is remembered until the window is there.
    auto* e = new TXPFileNameEdit(Form());
    e->SetAcceptFiles(true);  // before the window exists
    e->SetParent(Form());
    e->SetBounds(10, 10, 200, 21);
    std::vector<AnsiString> got;
    // The sender here is the edit itself, and the names are copied out while the handler runs.
    e->OnDropFiles = [&](void* sender) {
        EXPECT_EQ(sender, e);
        got = e->DroppedFiles();
    };
    headless::PumpMessages();
    const std::string files[] = {"/d/one.pcb", "/d/two.sch"};
    EXPECT_TRUE(headless::DropFiles(e->Handle(), 5, 5, files, 2));
    headless::PumpMessages();
    EXPECT_EQ(got, (std::vector<AnsiString>{"/d/one.pcb", "/d/two.sch"}));
    // The text is left to the handler.
    EXPECT_EQ(e->Text(), "");
    // The list still holds the first drop, so it must be emptied for the later check to prove that
    // nothing arrived.
    got.clear();
    e->SetAcceptFiles(false);
    EXPECT_FALSE(headless::DropFiles(e->Handle(), 5, 5, files, 1));
    headless::PumpMessages();
    EXPECT_TRUE(got.empty());
    // A re-made window is registered again.
    auto* d = Make<TXPDirectoryEdit>();
    d->SetAcceptFiles(true);
    d->OnDropFiles = [&](void*) { got = d->DroppedFiles(); };
    d->SetBorderStyle(bsNone);  // re-creates the window
    // The handle is read anew for the drop, since the old one went away with the old window.
    headless::PumpMessages();
    EXPECT_TRUE(headless::DropFiles(d->Handle(), 5, 5, files, 1));
    headless::PumpMessages();
    EXPECT_EQ(got, (std::vector<AnsiString>{"/d/one.pcb"}));
}

TEST_F(SelectDirectory, TheOptionsBecomeTheBrowsersFlags) {
    // This flag is present whatever the options are. New folder works in reverse: it takes a flag
    // away, while the other options each add one. The last case, 63, sets all six option bits, so
    // it has every added flag and lacks the one that hides the new folder button.
    constexpr UINT base = BIF_RETURNONLYFSDIRS;
    struct Case {
        int Options;
        UINT Flags;
    } cases[] = {
        {0, base | BIF_NONEWFOLDERBUTTON},
        {sdNewFolder, base},
        {sdEditBox, base | BIF_NONEWFOLDERBUTTON | BIF_EDITBOX},
        {sdShares, base | BIF_NONEWFOLDERBUTTON | BIF_SHAREABLE},
        {sdNewStyle, base | BIF_NONEWFOLDERBUTTON | BIF_NEWDIALOGSTYLE},
        {sdFiles, base | BIF_NONEWFOLDERBUTTON | BIF_BROWSEINCLUDEFILES},
        {sdValidate, base | BIF_NONEWFOLDERBUTTON | BIF_VALIDATE},
        {63, base | BIF_EDITBOX | BIF_SHAREABLE | BIF_NEWDIALOGSTYLE | BIF_BROWSEINCLUDEFILES | BIF_VALIDATE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Options);
        // Clearing per case keeps the index at 0. No answers are queued, so each call ends as
        // cancelled.
        gProbe.Seen.clear();
        AnsiString folder;
        EXPECT_FALSE(XPSelectDirectory("Folders", WideString(), folder, Form(), c.Options));
        ASSERT_EQ(gProbe.Seen.size(), 1u);
        EXPECT_EQ(gProbe.Seen[0].Flags, c.Flags);
        EXPECT_EQ(gProbe.Seen[0].Title, "Folders");
    }
    // In a thread that runs a multi-threaded apartment the newer style is
    // dropped; otherwise it runs in a single-threaded one, closed afterwards.
    gProbe.Seen.clear();
    // Starting from 0 makes the 1 seen while the browser is open the function's own doing, and the
    // 0 afterwards proof that it was undone.
    ASSERT_EQ(CoInitializeCount(), 0);
    AnsiString folder;
    XPSelectDirectory("Folders", WideString(), folder, Form(), sdNewStyle);
    EXPECT_EQ(gProbe.ComCount.back(), 1);
    EXPECT_EQ(CoInitializeCount(), 0);
    // The apartment opened here accounts for the count of 1 during the second call, so the
    // function must neither add to it nor close it. It is closed before the next ASSERT, which
    // could otherwise leave the test with it still open.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    XPSelectDirectory("Folders", WideString(), folder, Form(), sdNewStyle | sdEditBox);
    CoUninitialize();
    ASSERT_EQ(gProbe.Seen.size(), 2u);
    EXPECT_EQ(gProbe.Seen[1].Flags, BIF_RETURNONLYFSDIRS | BIF_NONEWFOLDERBUTTON | BIF_EDITBOX);
    EXPECT_EQ(gProbe.ComCount.back(), 1);
    EXPECT_EQ(CoInitializeCount(), 0);
}

TEST_F(SelectDirectory, TheBrowserIsOwnedCentredAndAloneWhileOpen) {
    std::string a = Dir("A"), b = Dir("B");
    auto* e = Make<TXPDirectoryEdit>();
    gProbe.Answers.push_back({FolderBrowserAnswer::Kind::Choose, b});
    // The folder goes in as the start folder and comes out as the choice: A before the call, B
    // after it.
    AnsiString folder = a;
    // An unusual mode is set on purpose, so that a restored mode can be told from a default one.
    UINT modeBefore = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    EXPECT_TRUE(XPSelectDirectory("Pick", AnsiToWide(a), folder, e, sdNewStyle));
    EXPECT_EQ(folder, b);
    ASSERT_EQ(gProbe.Seen.size(), 1u);
    const FolderBrowserRequest& r = gProbe.Seen[0];
    // The owner control's window owns it; the start folder is selected; the
    // root is the parsed name.
    EXPECT_EQ(r.Owner, e->Handle());
    EXPECT_EQ(r.Selection, a);
    EXPECT_EQ(r.Root, a);
    // Centred on the screen, not where the system put it (the owner's corner).
    EXPECT_EQ(r.Bounds.Left, (1024 - r.Bounds.Width()) / 2);
    EXPECT_EQ(r.Bounds.Top, (768 - r.Bounds.Height()) / 2);
    EXPECT_NE(r.Bounds.Left, 30);
    // The form waits disabled and critical errors ask nobody; both return.
    EXPECT_FALSE(gProbe.FormEnabled[0]);
    EXPECT_EQ(gProbe.ErrorMode[0], SEM_FAILCRITICALERRORS);
    EXPECT_TRUE(IsWindowEnabled(Form()->Handle()));
    // SetErrorMode returns the mode it replaces, so this one call checks that the function
    // restored the test's mode and also puts back the earlier one.
    EXPECT_EQ(SetErrorMode(modeBefore), SEM_NOOPENFILEERRORBOX);
    EXPECT_EQ(LiveItemLists(), 0);
    // Without an owner window (or a control that has none) the application's
    // window owns it; a missing start folder is not selected, and cancel
    // leaves it cleared.
    auto* windowless = new TXPDirectoryEdit(Form());
    // A window made for this test plays the application's, so that the owner has a handle which
    // cannot be mistaken for the form's or the edit's.
    HWND application = CreateWindowEx(0, cSystemDialogClass, "Application", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                      nullptr, nullptr);
    HWND applicationBefore = Application->Handle();
    Application->SetHandle(application);
    folder = a + "/missing";
    EXPECT_FALSE(XPSelectDirectory("Pick", WideString(), folder, windowless, 0));
    // The application object is shared by all tests, so its handle goes back before the ASSERT
    // checks, which leave the test when they fail. The destroyed window's handle is compared later
    // only as a value.
    Application->SetHandle(applicationBefore);
    DestroyWindow(application);
    EXPECT_EQ(folder, "");
    ASSERT_EQ(gProbe.Seen.size(), 2u);
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(gProbe.Seen[1].Owner, application);
    EXPECT_EQ(gProbe.Seen[1].Selection, "");
    EXPECT_EQ(gProbe.Seen[1].Root, "");
    delete windowless;
}

TEST_F(SelectDirectory, ATypedNameThatIsNoFolderIsSaidAndTheBrowserStaysOpen) {
    std::string a = Dir("A"), b = Dir("B");
    // The answers are used in order: the bad name is given first, then a real folder when the
    // browser asks again within the same call.
    gProbe.Answers.push_back({FolderBrowserAnswer::Kind::Type, "no such folder"});
    gProbe.Answers.push_back({FolderBrowserAnswer::Kind::Type, b});
    AnsiString folder = a;
    // The edit box option allows a name to be typed, and the validate option has a bad one
    // reported back.
    EXPECT_TRUE(XPSelectDirectory("Pick", WideString(), folder, Form(), sdEditBox | sdValidate));
    EXPECT_EQ(folder, b);
    ASSERT_EQ(gProbe.Seen.size(), 2u);
    // Round 1 marks the second asking of one browser, as opposed to a second browser being opened.
    EXPECT_EQ(gProbe.Seen[1].Round, 1);
    std::vector<ShownMessageBox> boxes = ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text, "\"no such folder\" is an invalid path");
    EXPECT_EQ(boxes[0].request.type, mtError);
    EXPECT_EQ(boxes[0].request.buttons, mbOKOnly);
    // The count was taken as the second request came in, which fixes the order; the total alone
    // could not tell a box shown afterwards.
    EXPECT_EQ(gProbe.Boxes[1], 1u);  // said before the browser was asked again
}

}  // namespace
