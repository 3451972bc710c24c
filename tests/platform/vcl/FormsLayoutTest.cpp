// Layout of a form's controls: alignment, anchors, client areas, auto-sized
// labels, and the order in which a form built in code is loaded.
#include <gtest/gtest.h>

#include "FormsTest.h"

namespace {

// Lets DrawTextA measure with the given font on a memory DC: DT_CALCRECT draws nothing and sets r
// to the extent of the text. DT_NOPREFIX is not given, so the ampersand in "&Name :" marks a
// mnemonic and adds no width. The old font is selected back before the DC is deleted, so that the
// caller's font is not left selected in it.
TSize TextSize(TFont* font, const AnsiString& text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font->Handle());
    TRect r{0, 0, 0, 0};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_EXPANDTABS);
    SelectObject(dc, old);
    DeleteDC(dc);
    return TSize{r.Width(), r.Height()};
}

class FormsLayout : public FormsTest {};

TEST_F(FormsLayout, AlignedPanelsShareTheClientArea) {
    auto* form = CreateForm<TSampleForm>(nullptr);
    // Before the window exists the client area is already the bounds less the frame.
    ASSERT_EQ(form->ClientWidth(), 300);
    ASSERT_EQ(form->ClientHeight(), 200);
    // The top panel takes 40 and the bottom one 41 of the 200, which leaves 119 for the client
    // panel, from 40 to 159. The same table is checked before and after showing, so making the
    // window must not shift anything.
    struct Case {
        TControl* control;
        TRect bounds;
    } cases[] = {
        {form->Panel_Top, {0, 0, 300, 40}},
        {form->Panel_Bottom, {0, 159, 300, 200}},
        {form->Panel_Client, {0, 40, 300, 159}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.control->BoundsRect(), c.bounds) << c.control->Name();

    // The same once the window is made and shown.
    form->Show();
    EXPECT_TRUE(form->HandleAllocated());
    EXPECT_EQ(form->ClientWidth(), 300);
    for (const Case& c : cases) EXPECT_EQ(c.control->BoundsRect(), c.bounds) << c.control->Name();
}

TEST_F(FormsLayout, ResizingRealignsAndMovesRightAnchoredControls) {
    auto* form = CreateForm<TSampleForm>(nullptr);
    form->Show();
    form->SetClientSize(400, 260);
    EXPECT_EQ(form->Panel_Top->BoundsRect(), (TRect{0, 0, 400, 40}));
    // The bottom panel keeps its height of 41, so its top is 260 - 41 = 219, which is also where
    // the client panel ends.
    EXPECT_EQ(form->Panel_Bottom->BoundsRect(), (TRect{0, 219, 400, 260}));
    EXPECT_EQ(form->Panel_Client->BoundsRect(), (TRect{0, 40, 400, 219}));
    // Cancel keeps its distance to the right side; OK (left, top) stays.
    EXPECT_EQ(form->Button_Cancel->Left(), 320);
    EXPECT_EQ(form->Button_Cancel->Width(), 75);
    EXPECT_EQ(form->Button_Ok->Left(), 140);
    // Back again.
    form->SetClientSize(300, 200);
    // Widening by 100 took the button from 220 to 320, and narrowing by 100 must bring it back
    // exactly, with no drift from repeated layouts.
    EXPECT_EQ(form->Button_Cancel->Left(), 220);
}

TEST_F(FormsLayout, AnchorsOnBothSidesStretch) {
    auto* form = CreateForm<TSampleForm>(nullptr);
    form->Edit_Name->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    form->Show();
    // Panel_Client is 300 x 119; the edit keeps 92 to the right and 90 to the bottom.
    form->SetClientSize(350, 230);
    // At 350 x 230 Panel_Client is 350 wide and 230 - 40 - 41 = 149 high. The right edge is then
    // 350 - 92 = 258 and the bottom 149 - 90 = 59, while left and top stay at 8.
    EXPECT_EQ(form->Edit_Name->BoundsRect(), (TRect{8, 8, 258, 59}));
}

TEST_F(FormsLayout, AlignOrderFollowsPositionAndHiddenControlsTakeNoRoom) {
    auto* form = CreateForm<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 200, 100);
    // Width and height both get the one size, and the alignment later replaces whichever of them
    // it governs: a left-aligned panel keeps its width and takes the full height, and the client
    // panel keeps neither.
    auto make = [&](const char* name, TAlign align, int left, int top, int size) {
        auto* p = new TPanel(form);
        p->SetName(name);
        p->SetParent(form);
        p->SetBounds(left, top, size, size);
        p->SetAlign(align);
        return p;
    };
    // Two left-aligned panels take their order from their left edges (laid
    // out together, as a form does when it is built).
    form->DisableAlign();
    // Second is created before First although it lies further right, so a layout that went by
    // creation order would fail here.
    TPanel* second = make("Second", alLeft, 50, 0, 30);
    TPanel* first = make("First", alLeft, 10, 0, 20);
    TPanel* right = make("Right", alRight, 0, 0, 25);
    TPanel* client = make("Client", alClient, 0, 0, 10);
    EXPECT_EQ(second->Left(), 50);  // nothing moved yet
    // The layout held back since DisableAlign is done now, with all four panels in place. First
    // takes 0 to 20, Second 20 to 50, Right the last 25 of the 200, and Client what remains
    // between 50 and 175.
    form->EnableAlign();
    EXPECT_EQ(first->BoundsRect(), (TRect{0, 0, 20, 100}));
    EXPECT_EQ(second->BoundsRect(), (TRect{20, 0, 50, 100}));
    EXPECT_EQ(right->BoundsRect(), (TRect{175, 0, 200, 100}));
    EXPECT_EQ(client->BoundsRect(), (TRect{50, 0, 175, 100}));
    // Hiding lays out again at once, without a call from the test: Second moves to 0 and Client
    // gains the 20 that First gave up.
    first->Hide();
    EXPECT_EQ(second->BoundsRect(), (TRect{0, 0, 30, 100}));
    EXPECT_EQ(client->BoundsRect(), (TRect{30, 0, 175, 100}));
}

TEST_F(FormsLayout, ConstraintsLimitAlignedSizesAndBorderWidthInsetsTheChildren) {
    auto* form = CreateForm<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 200, 100);
    form->SetBorderWidth(5);
    auto* top = new TPanel(form);
    top->SetParent(form);
    top->SetAlign(alTop);
    top->SetHeight(80);
    // The limit comes after the panel has been aligned with a height of 80, so it has to cut down
    // an existing size. With the border of 5 the panel then runs from 5 to 35, and the client
    // panel fills the rest down to 100 - 5 = 95.
    top->Constraints()->SetMaxHeight(30);
    auto* rest = new TPanel(form);
    rest->SetParent(form);
    rest->SetAlign(alClient);
    EXPECT_EQ(top->BoundsRect(), (TRect{5, 5, 195, 35}));
    EXPECT_EQ(rest->BoundsRect(), (TRect{5, 35, 195, 95}));
}

TEST_F(FormsLayout, AutoSizedLabelTakesItsTextExtent) {
    auto* form = CreateForm<TSampleForm>(nullptr);
    TLabel* label = form->Label_Name;
    TSize size = TextSize(label->Font(), "&Name :");
    EXPECT_EQ(label->Width(), size.cx);
    EXPECT_EQ(label->Height(), size.cy);
    // The label must take its new width as soon as the caption is set; no window has been shown
    // and no messages are pumped.
    label->SetCaption("A longer caption");
    EXPECT_EQ(label->Width(), TextSize(label->Font(), "A longer caption").cx);
}

TEST_F(FormsLayout, ControlsBuiltInTheConstructorAreLoadedAfterIt) {
    // Logs before it calls TPanel::Loaded, so an entry tells whether the loading state still stood
    // when Loaded was entered. The log pointer is used unchecked and has to be set before Loaded
    // can run, which is why the constructor below sets it right after creating each panel.
    struct TRecordingPanel : TPanel {
        using TPanel::TPanel;
        std::vector<std::string>* log = nullptr;
        void Loaded() override {
            log->push_back(Name() + (IsLoading() ? " loading" : " done"));
            TPanel::Loaded();
        }
    };
    // B sits inside A, so the log also shows that the outer panel is loaded before the inner one.
    // sawLoading is read while the constructor is still running, when the panel must already count
    // as loading.
    struct TLoadForm : TForm {
        std::vector<std::string> log;
        bool sawLoading = false;
        explicit TLoadForm(TComponent* owner) : TForm(owner) {
            auto* a = new TRecordingPanel(this);
            a->log = &log;
            a->SetName("A");
            a->SetParent(this);
            sawLoading = a->IsLoading();
            auto* b = new TRecordingPanel(this);
            b->log = &log;
            b->SetName("B");
            b->SetParent(a);
        }
    };
    // The hook lambda captures nothing and reaches the local vector through this static pointer.
    // The hook is therefore cleared right after the form is made: a form created later would
    // otherwise write to a vector that no longer exists.
    static std::vector<std::string>* createdSeen;
    std::vector<std::string> seen;
    createdSeen = &seen;
    FormCreatedHook = [](TCustomForm* form) { createdSeen->push_back("hook " + form->ClassName()); };
    auto* form = CreateForm<TLoadForm>(nullptr);
    FormCreatedHook = nullptr;
    EXPECT_TRUE(form->sawLoading);
    EXPECT_EQ(form->log, (std::vector<std::string>{"A loading", "B loading"}));
    EXPECT_FALSE(form->IsLoading());
    EXPECT_EQ(seen, (std::vector<std::string>{"hook TLoadForm"}));
}

TEST_F(FormsLayout, ParentColorAndFontFollowTheParent) {
    auto* form = CreateForm<TSampleForm>(nullptr);
    EXPECT_EQ(form->Label_Name->Color(), form->Panel_Top->Color());
    form->Panel_Top->SetColor(clRed);
    EXPECT_EQ(form->Label_Name->Color(), clRed);
    // Taking a colour from the parent must not count as setting one, or the label would stop
    // following after the first change.
    EXPECT_TRUE(form->Label_Name->ParentColor());
    form->Panel_Top->Font()->SetStyle(TFontStyles{fsBold});
    EXPECT_TRUE(form->Label_Name->Font()->Style().Contains(fsBold));
    EXPECT_TRUE(form->Label_Name->ParentFont());
    // A control with its own colour keeps it.
    form->Label_Name->SetColor(clBlue);
    form->Panel_Top->SetColor(clGreen);
    EXPECT_EQ(form->Label_Name->Color(), clBlue);
}

TEST_F(FormsLayout, PositionPlacesTheFormWhenItIsFirstShown) {
    int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    auto* owner = CreateForm<TForm>(nullptr);
    owner->SetBounds(100, 50, 400, 300);
    owner->Show();
    // With the owner at 100, 50 and 400 x 300, a form of 200 x 100 is centred at 100 + 100 = 200
    // and 50 + 100 = 150.
    struct Case {
        TPosition position;
        TComponent* owner;
        TPoint expected;
    } cases[] = {
        {poDesigned, nullptr, {7, 9}},
        {poScreenCenter, nullptr, {(screenW - 200) / 2, (screenH - 100) / 2}},
        {poOwnerFormCenter, owner, {100 + (400 - 200) / 2, 50 + (300 - 100) / 2}},
        {poOwnerFormCenter, nullptr, {(screenW - 200) / 2, (screenH - 100) / 2}},  // no owner form: the screen
    };
    for (const Case& c : cases) {
        auto* form = CreateForm<TForm>(c.owner);
        // The point 7, 9 is kept by poDesigned alone; the other positions have to replace it when
        // the form is shown.
        form->SetBounds(7, 9, 200, 100);
        form->SetPosition(c.position);
        form->Show();
        EXPECT_EQ((TPoint{form->Left(), form->Top()}), c.expected) << static_cast<int>(c.position);
        TRect r;
        // The real window is asked as well, so that Left and Top cannot be right while the window
        // stands elsewhere.
        GetWindowRect(form->Handle(), &r);
        EXPECT_EQ((TPoint{r.Left, r.Top}), c.expected);
        delete form;
    }
}

TEST_F(FormsLayout, BorderStylesGiveTheirFrames) {
    struct Case {
        TBorderStyle style;
        DWORD styleBits;
    } cases[] = {
        {bsNone, WS_POPUP},
        {bsDialog, WS_POPUP | WS_CAPTION},
        {bsSizeable, WS_CAPTION | WS_THICKFRAME},
        {bsSingle, WS_CAPTION | WS_BORDER},
    };
    for (const Case& c : cases) {
        auto* form = CreateForm<TForm>(nullptr);
        form->SetBorderStyle(c.style);
        // The client size is set before the window exists, so the form has to allow for the frame
        // of its style in advance; the client area must come out at 150 x 80 under each of them.
        form->SetClientSize(150, 80);
        form->Show();
        DWORD style = static_cast<DWORD>(GetWindowLong(form->Handle(), GWL_STYLE));
        // Only the bits of the row have to be set; further style bits do not fail the check.
        EXPECT_EQ(style & c.styleBits, c.styleBits) << static_cast<int>(c.style);
        TRect client;
        ::GetClientRect(form->Handle(), &client);
        EXPECT_EQ(client.Width(), 150) << static_cast<int>(c.style);
        EXPECT_EQ(client.Height(), 80) << static_cast<int>(c.style);
        delete form;
    }
}

// The frame's own width of 200 differs from the 300 it gets in the form below. That difference
// shows at which width the distance to the right side was measured for the anchored edit.
struct TNameFrame : TFrame {
    explicit TNameFrame(TComponent* owner) : TFrame(owner) {
        SetName("Frame_Name");
        SetBounds(0, 0, 200, 60);
        Edit = new TTestEdit(this);
        Edit->SetName("Edit_Inner");
        Edit->SetParent(this);
        Edit->SetBounds(10, 10, 100, 21);
        Edit->SetAnchors(TAnchors{akLeft, akTop, akRight});
    }
    TTestEdit* Edit;
};

TEST_F(FormsLayout, FramesLoadWithTheirFormOrOnTheirOwn) {
    struct TFrameForm : TForm {
        explicit TFrameForm(TComponent* owner) : TForm(owner) {
            SetBorderStyle(bsNone);
            SetBounds(0, 0, 300, 100);
            Frame = new TNameFrame(this);
            Frame->SetParent(this);
            Frame->SetAlign(alClient);
        }
        TNameFrame* Frame;
    };
    auto* form = CreateForm<TFrameForm>(nullptr);
    EXPECT_FALSE(form->Frame->IsLoading());
    EXPECT_FALSE(form->Frame->Edit->IsLoading());
    // The anchors were taken after the frame was laid out in the form.
    EXPECT_EQ(form->Frame->Edit->Width(), 100);
    // In the form the edit ends at 110 of 300, which leaves 190 to its right. At 400 it ends at
    // 210 and is 200 wide. Measured at the frame's own 200, the distance would have been 90 and
    // the edit already too wide before this resize.
    form->SetBounds(0, 0, 400, 100);
    EXPECT_EQ(form->Frame->Edit->Width(), 200);

    static int hooked = 0;
    // The static keeps its value when the test is repeated in one process, so it is set back here.
    hooked = 0;
    FrameCreatedHook = [](TCustomFrame*) { ++hooked; };
    auto* loose = CreateForm<TNameFrame>(nullptr);
    FrameCreatedHook = nullptr;
    EXPECT_FALSE(loose->IsLoading());
    EXPECT_FALSE(loose->Edit->IsLoading());
    EXPECT_EQ(hooked, 1);
    delete loose;
}

}  // namespace
