// The dialog controls: push buttons, check boxes and radio buttons, panels,
// the progress bar, the up-down and the splitter.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DialogsTest.h"
#include "ExtCtrls.h"
#include "TestDriver.h"
#include "WinXPButtons.h"
#include "WinHeadless.h"
#include "XPExtCtrls.h"
#include "XPGroups.h"
#include "XPPanels.h"
#include "XPProgress.h"

namespace {

// A form with a default OK and a Cancel button, a field, a check box and
// radio buttons in two panels.
class TButtonsForm : public TForm {
public:
    explicit TButtonsForm(TComponent* owner) : TForm(owner) {
        SetName("ButtonsForm");
        SetBorderStyle(bsDialog);
        SetClientSize(400, 240);
        Field = new TTestField(this);
        Field->SetName("Edit_Name");
        Field->SetParent(this);
        Field->SetBounds(8, 8, 120, 21);
        Ok = Button("Button_Ok", 200, mrOk);
        Ok->SetDefault(true);
        Cancel = Button("Button_Cancel", 290, mrCancel);
        Cancel->SetCancel(true);
        Check = new TXPCheckBox(this);
        Check->SetName("Check_Log");
        Check->SetParent(this);
        Check->SetBounds(8, 40, 150, 17);
        Check->SetCaption("&Log");
        // Logs the state as its number, read after the change, so a test can see both how often
        // the handler ran and what it saw.
        Check->OnClick = [this](void*) { Events.push_back("check " + std::to_string(Check->State())); };
        for (int p = 0; p < 2; ++p) {
            Panels[p] = new TPanel(this);
            Panels[p]->SetParent(this);
            // The panels stand side by side, the first at x = 8 and the second at 198.
            Panels[p]->SetBounds(8 + p * 190, 70, 180, 120);
            for (int i = 0; i < 3; ++i) {
                auto* r = new TXPRadioButton(this);
                r->SetName("Radio_" + std::to_string(p) + std::to_string(i));
                r->SetParent(Panels[p]);
                r->SetBounds(4, 4 + 24 * i, 150, 17);
                // The first two buttons of each panel share group 0 and the third is alone in
                // group 1, so the tests can tell apart a group and a parent. The names carry the
                // panel and then the button, so Radio_01 is the second button of the first panel.
                r->SetGroupIndex(i == 2 ? 1 : 0);
                Radios[p][i] = r;
            }
        }
    }
    // The name has to begin with a prefix of seven characters such as "Button_", as the caption is
    // what follows it: "Button_Ok" gives "Ok". The handler keeps the pointer and not a copy, so
    // the text must outlive the button, as the literals passed here do.
    TXPBitBtn* Button(const char* name, int left, int result) {
        auto* b = new TXPBitBtn(this);
        b->SetName(name);
        b->SetParent(this);
        b->SetBounds(left, 200, 75, 25);
        b->SetCaption(name + 7);
        b->SetModalResult(result);
        b->OnClick = [this, name](void*) { Events.push_back(std::string("click ") + name); };
        return b;
    }
    TTestField* Field;
    TXPBitBtn* Ok;
    TXPBitBtn* Cancel;
    TXPCheckBox* Check;
    TPanel* Panels[2];
    TXPRadioButton* Radios[2][3];
    // What the handlers did, in order. The tests compare the whole list, so an extra click shows
    // up as well as a missing one.
    std::vector<std::string> Events;
};

class Controls : public DialogsTest {
protected:
    // Shows the form before returning it, as focus and key tests need a visible window.
    TButtonsForm* ShowButtons() {
        auto* form = CreateForm<TButtonsForm>(nullptr);
        form->Show();
        return form;
    }
    // Goes straight to the control in its own coordinates. A point may therefore lie outside it,
    // as it does for a control that has captured the mouse.
    static void Press(TControl* c, int x, int y) { c->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(x, y)); }
    static void Move(TControl* c, int x, int y) { c->Perform(WM_MOUSEMOVE, MK_LBUTTON, PointToLParam(x, y)); }
    // WPARAM is 0 because the button is already up when this message arrives.
    static void Release(TControl* c, int x, int y) { c->Perform(WM_LBUTTONUP, 0, PointToLParam(x, y)); }
    static void ClickAt(TControl* c) {
        Press(c, 5, 5);
        Release(c, 5, 5);
    }
};

TEST_F(Controls, APushButtonClicksOncePerPressAndNotWhenTheMouseLeftIt) {
    TButtonsForm* form = ShowButtons();
    TXPBitBtn* b = form->Ok;
    b->SetFocus();
    // The space bar only holds the button down here; the click comes when the key is released, and
    // with it the modal result.
    b->Perform(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(b->Down());
    b->Perform(WM_KEYUP, VK_SPACE, 0);
    EXPECT_FALSE(b->Down());
    EXPECT_EQ(form->Events, std::vector<std::string>{"click Button_Ok"});
    EXPECT_EQ(form->ModalResult(), mrOk);
    Press(b, 5, 5);
    EXPECT_TRUE(b->Down());
    // The button is 75 wide, so x = -20 and x = 200 are both outside it. While the mouse stays
    // pressed the button rises on leaving and sinks again on return.
    Move(b, -20, 5);
    EXPECT_FALSE(b->Down());
    Move(b, 6, 6);
    EXPECT_TRUE(b->Down());
    Move(b, 200, 5);
    Release(b, 200, 5);
    // The release happened outside, so the count still holds only the click from the keyboard.
    EXPECT_EQ(form->Events.size(), 1u);
    ClickAt(b);
    EXPECT_EQ(form->Events.size(), 2u);
    form->Free();
}

TEST_F(Controls, EnterGoesToTheFocusedButtonOrTheDefaultOneAndEscapeToCancel) {
    struct Case {
        const char* focus;
        const char* key;
        const char* clicked;
        // Whether OK is the button that Enter would press. A focused button takes that role over,
        // so with the focus on Cancel the default one gives it up; with the focus in the field OK
        // has it.
        bool okActive;
    } cases[] = {
        {"Edit_Name", "Enter", "click Button_Ok", true},
        {"Button_Cancel", "Enter", "click Button_Cancel", false},
        {"Button_Ok", "Escape", "click Button_Cancel", true},
        {"Edit_Name", "Escape", "click Button_Cancel", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.focus) + " " + c.key);
        // A new form for each row, as both the focus and the logged events would carry over.
        TButtonsForm* form = ShowButtons();
        TFormDriver f(form);
        f.Focus(c.focus);
        EXPECT_EQ(form->Ok->Active(), c.okActive);
        EXPECT_EQ(form->Cancel->Active(), !c.okActive);
        f.PressKey(c.key);
        EXPECT_EQ(form->Events, std::vector<std::string>{c.clicked});
        form->Free();
    }
}

TEST_F(Controls, AButtonKindGivesCaptionDefaultAndResultUntilOneIsChanged) {
    TXPBitBtn b(nullptr);
    struct Case {
        TBitBtnKind kind;
        const char* caption;
        bool isDefault, isCancel;
        int result;
    } cases[] = {{bkOK, "OK", true, false, mrOk},
                 {bkCancel, "Cancel", false, true, mrCancel},
                 {bkYes, "&Yes", true, false, mrYes},
                 {bkNo, "&No", false, true, mrNo},
                 {bkRetry, "&Retry", false, false, mrRetry}};
    for (const Case& c : cases) {
        // One button takes the kinds in turn, so anything left from the kind before would show:
        // bkCancel after bkOK has to switch Default off again.
        b.SetKind(c.kind);
        EXPECT_EQ(b.Kind(), c.kind);
        EXPECT_EQ(b.Caption(), c.caption);
        EXPECT_EQ(b.Default(), c.isDefault);
        EXPECT_EQ(b.Cancel(), c.isCancel);
        EXPECT_EQ(b.ModalResult(), c.result);
    }
    b.SetKind(bkOK);
    // The kind read back must fit the properties. With mrYes in place of the mrOk that bkOK gave,
    // the button no longer matches it and reads as custom.
    b.SetModalResult(mrYes);
    EXPECT_EQ(b.Kind(), bkCustom);
}

TEST_F(Controls, EveryStandardKindSetsItsOwnTwoCellGlyph) {
    struct Case {
        TBitBtnKind kind;
        const char* resource;
    } cases[] = {{bkOK, "BBOK"},       {bkCancel, "BBCANCEL"}, {bkHelp, "BBHELP"},   {bkYes, "BBYES"},
                 {bkNo, "BBNO"},       {bkClose, "BBCLOSE"},   {bkAbort, "BBABORT"}, {bkRetry, "BBRETRY"},
                 {bkIgnore, "BBIGNORE"}, {bkAll, "BBALL"}};
    // The normal cells of the kinds already checked, so that each new one is compared with all
    // before it.
    std::vector<std::vector<TColor>> seen;
    for (const Case& c : cases) {
        EXPECT_STREQ(KindGlyphName(c.kind), c.resource);
        TXPBitBtn b(nullptr);
        b.SetKind(c.kind);
        TBitmap* g = b.Glyph();
        // ASSERT, since the loops below read pixels from two cells of 16 by 16, side by side.
        ASSERT_EQ(g->Height(), 16) << c.resource;
        ASSERT_EQ(g->Width(), 32) << c.resource;
        EXPECT_EQ(b.NumGlyphs(), 2) << c.resource;
        EXPECT_EQ(b.Kind(), c.kind) << c.resource;
        // Drawn once: the cache hands out the same picture every time.
        EXPECT_EQ(KindGlyph(c.kind), KindGlyph(c.kind));
        // The bottom left pixel is taken as the background colour, so a glyph must leave that
        // corner empty.
        const TColor background = g->Canvas()->Pixel(0, 15);
        std::vector<TColor> normal;
        int inked = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // The same spot in both cells: the disabled picture starts 16 pixels to the right
                // of the normal one.
                TColor p = g->Canvas()->Pixel(x, y), d = g->Canvas()->Pixel(16 + x, y);
                normal.push_back(p);
                // Both cells need the same outline, so a pixel is background in both or in
                // neither.
                EXPECT_EQ(p == background, d == background) << c.resource << " " << x << "," << y;
                if (p == background) continue;
                ++inked;
                // The disabled cell is the picture in greys.
                COLORREF rgb = ColorToRGB(d);
                // Equal red, green and blue make a grey.
                EXPECT_EQ(GetRValue(rgb), GetGValue(rgb)) << c.resource;
                EXPECT_EQ(GetGValue(rgb), GetBValue(rgb)) << c.resource;
            }
        // Rules out a glyph that is blank or nearly so, which would pass the checks above without
        // having drawn anything.
        EXPECT_GT(inked, 10) << c.resource;
        for (const auto& other : seen) EXPECT_NE(normal, other) << c.resource << " looks like an earlier kind";
        seen.push_back(normal);
    }
    // The custom kind has no picture of its own: an empty name and a null glyph, which a caller
    // has to expect.
    EXPECT_STREQ(KindGlyphName(bkCustom), "");
    EXPECT_EQ(KindGlyph(bkCustom), nullptr);
    // A custom kind keeps whatever glyph the button has.
    TXPBitBtn b(nullptr);
    b.SetKind(bkCancel);
    // Going to custom must not clear the Cancel glyph, so the width stays at the 32 of its two
    // cells.
    b.SetKind(bkCustom);
    EXPECT_EQ(b.Glyph()->Width(), 32);
    EXPECT_EQ(b.Kind(), bkCustom);
    // A glyph set by hand afterwards makes the kind read custom.
    b.SetKind(bkOK);
    TBitmap own;
    own.SetSize(16, 16);
    // The button's other properties still fit bkOK; replacing the picture alone is enough to leave
    // the kind.
    b.SetGlyph(&own);
    EXPECT_EQ(b.Kind(), bkCustom);
}

TEST_F(Controls, ACheckControlGrowsWithItsFontEvenBeforeItHasAParent) {
    TXPCheckBox box(nullptr);
    // Far too low for the text, so the height checked below can only come from the font change.
    // The box has no parent, so this has to work without a window.
    box.SetHeight(4);
    box.Font()->SetSize(20);
    EXPECT_EQ(box.Height(), MeasureTextHeight(box.Font(), "Wj") + 2);
}

TEST_F(Controls, AGlyphWhoseWidthIsAMultipleOfItsHeightGivesTheCellCount) {
    struct Case {
        // The count is width divided by height when that leaves no remainder: 48 / 16 = 3. For 40
        // by 16 there is a remainder and the glyph counts as one cell; a height of 0 also gives
        // one and must not be divided by.
        int width, height, cells;
    } cases[] = {{32, 16, 2}, {48, 16, 3}, {40, 16, 1}, {16, 0, 1}};
    for (const Case& c : cases) {
        TXPBitBtn b(nullptr);
        TBitmap glyph;
        glyph.SetWidth(c.width);
        glyph.SetHeight(c.height);
        b.SetGlyph(&glyph);
        EXPECT_EQ(b.NumGlyphs(), c.cells) << c.width << "x" << c.height;
    }
}

TEST_F(Controls, ACheckBoxCyclesThroughGrayedAndAStateSetInCodeClicksOnceWithoutToggling) {
    TButtonsForm* form = ShowButtons();
    TXPCheckBox* box = form->Check;
    box->SetAllowGrayed(true);
    // Starting from unchecked, three clicks pass through the grayed state first and end where they
    // began. The events below show the same order as numbers: 2, 1, 0.
    const TXPCheckBoxState cycle[] = {cbGrayed, cbChecked, cbUnchecked};
    for (TXPCheckBoxState expected : cycle) {
        ClickAt(box);
        EXPECT_EQ(box->State(), expected);
    }
    EXPECT_EQ(form->Events, (std::vector<std::string>{"check 2", "check 1", "check 0"}));
    form->Events.clear();
    // Setting the state in code runs OnClick once, and the handler already sees the new state. If
    // that click toggled the box as a mouse click does, the state would move on and a second event
    // could follow.
    box->SetState(cbChecked);
    EXPECT_EQ(box->State(), cbChecked);
    EXPECT_EQ(form->Events, std::vector<std::string>{"check 1"});
    box->SetChecked(false);
    EXPECT_EQ(box->State(), cbUnchecked);
    // Its mnemonic toggles it.
    form->Events.clear();
    // The letter comes from the "&Log" caption. The box was just unchecked and still allows
    // grayed, so the key takes it one step on to cbGrayed.
    TFormDriver(form).PressKey("Alt+L");
    EXPECT_EQ(box->State(), cbGrayed);
    form->Free();
}

TEST_F(Controls, CheckingARadioButtonUnchecksOnlyItsGroupUnderTheSameParent) {
    TButtonsForm* form = ShowButtons();
    auto& r = form->Radios;
    // Checks one button in each neighbouring group before the last call checks r[0][0]. That call
    // may clear r[0][1] alone, which shares both its parent and its group index.
    r[0][1]->SetChecked(true);
    r[1][0]->SetChecked(true);
    r[0][2]->SetChecked(true);
    r[0][0]->SetChecked(true);
    EXPECT_TRUE(r[0][0]->Checked());
    EXPECT_FALSE(r[0][1]->Checked());
    EXPECT_TRUE(r[0][2]->Checked());  // another group index
    EXPECT_TRUE(r[1][0]->Checked());  // another parent
    // The tab stop moves with the check mark, so Tab reaches the checked button of a group and
    // passes over the others.
    EXPECT_TRUE(r[0][0]->TabStop());
    EXPECT_FALSE(r[0][1]->TabStop());
    // A click checks it.
    ClickAt(r[0][1]);
    // A click has to follow the same rule as SetChecked, clearing the former choice.
    EXPECT_TRUE(r[0][1]->Checked());
    EXPECT_FALSE(r[0][0]->Checked());
    form->Free();
}

TEST_F(Controls, PanelsTakeTheSchemesFaceUntilGivenAColour) {
    TXPExtPanel panel(nullptr);
    EXPECT_TRUE(panel.UseDefaultColor());
    EXPECT_EQ(panel.Color(), XPDialogColorFace());
    EXPECT_EQ(panel.Width(), 185);
    EXPECT_EQ(panel.Height(), 41);
    // Giving a colour switches the default off by itself. Switching it on again brings the
    // scheme's face back, so the given colour is dropped.
    panel.SetColor(clWindow);
    EXPECT_FALSE(panel.UseDefaultColor());
    panel.SetUseDefaultColor(true);
    EXPECT_EQ(panel.Color(), XPDialogColorFace());
}

TEST_F(Controls, TheRoundedPanelKindShapesItsWindowAndReshapesItOnResize) {
    TForm* form = CreateForm<TForm>(nullptr);
    form->SetClientSize(300, 200);
    auto* panel = new TXPExtPanel(form);
    panel->SetParent(form);
    form->Show();
    // GetWindowRgn copies into a region that already exists, so an empty one is made first. The
    // test owns it and deletes it at the end.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // Other kinds leave the window unshaped.
    panel->SetKind(epkWavy);
    panel->SetBounds(0, 0, 120, 50);
    // ERROR is how GetWindowRgn says that a window has no region.
    EXPECT_EQ(GetWindowRgn(panel->Handle(), region), ERROR);

    panel->SetKind(epkMSMoney);
    struct {
        // The sizes first grow and then shrink, so a region kept from an earlier size would be too
        // small or too large for the next one.
        int width, height;
    } sizes[] = {{130, 50}, {200, 80}, {60, 30}};
    for (const auto& size : sizes) {
        panel->SetBounds(0, 0, size.width, size.height);
        ASSERT_NE(GetWindowRgn(panel->Handle(), region), ERROR) << size.width;
        TRect box{};
        GetRgnBox(region, &box);
        // One pixel past the client area each way, as the round rectangle's
        // right and bottom edges are not part of it.
        EXPECT_EQ(box, (TRect{0, 0, size.width + 1, size.height + 1})) << size.width;
        // The corners are cut away, the edges' middles kept.
        EXPECT_FALSE(PtInRegion(region, 0, 0)) << size.width;
        // Looks at three of the corners. With (2, 2) still inside, the rounding is shown to take
        // off only a small piece.
        EXPECT_FALSE(PtInRegion(region, size.width, size.height)) << size.width;
        EXPECT_FALSE(PtInRegion(region, size.width, 0)) << size.width;
        EXPECT_TRUE(PtInRegion(region, size.width / 2, 0)) << size.width;
        EXPECT_TRUE(PtInRegion(region, 0, size.height / 2)) << size.width;
        EXPECT_TRUE(PtInRegion(region, 2, 2)) << size.width;
    }
    DeleteObject(region);
    form->Free();
}

TEST_F(Controls, PanelKindsLayOutTheirChildrenAndDrawTheirBackgrounds) {
    TForm* form = CreateForm<TForm>(nullptr);
    form->SetClientSize(300, 200);
    auto* panel = new TXPExtPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 185, 41);
    auto* child = new TXPExtPanel(form);
    child->SetParent(panel);
    child->SetAlign(alClient);
    // The default borders take three pixels on each side: 185 by 41 leaves a child from 3 to 182
    // across and from 3 to 38 down.
    EXPECT_EQ(child->BoundsRect(), (TRect{3, 3, 182, 38}));
    panel->SetKind(epkSimple);
    panel->SetPanelBorderWidth(2);
    // A simple panel is inset by the border width alone, here 2 on each side, and changing it lays
    // the child out again at once.
    EXPECT_EQ(child->BoundsRect(), (TRect{2, 2, 183, 39}));
    // The child fills the panel's inside, so it is hidden to keep it out of the pictures taken
    // below.
    child->SetVisible(false);
    form->Show();

    // Simple, one border line at the bottom.
    panel->SetTransparent(false);
    // White face and red border, so each probe tells clearly which of the two was painted there.
    panel->SetColor(clWhite);
    panel->SetBorderColor(clRed);
    panel->SetShowBorder(true);
    panel->SetShowTop(false);
    panel->SetShowLeft(false);
    panel->SetShowRight(false);
    // The bitmap belongs to the caller, so it goes into a smart pointer, and the later reset calls
    // free the one before.
    std::unique_ptr<TBitmap> image(PaintControlToBitmap(panel));
    // The panel is 41 high, so row 40 is its last. The red line is there only, as the top and the
    // sides were switched off.
    EXPECT_EQ(ColorToRGB(image->Canvas()->Pixel(90, 40)), ColorToRGB(clRed));
    EXPECT_EQ(ColorToRGB(image->Canvas()->Pixel(90, 0)), ColorToRGB(clWhite));
    EXPECT_EQ(ColorToRGB(image->Canvas()->Pixel(0, 20)), ColorToRGB(clWhite));

    // A bitmap laid out at the bottom sits one row lower than flush.
    TBitmap rows;
    rows.SetWidth(4);
    rows.SetHeight(4);
    // One colour for each row, so a single pixel tells which row of the bitmap landed there.
    const TColor colours[] = {clRed, clLime, clBlue, clYellow};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) rows.Canvas()->SetPixel(x, y, colours[y]);
    panel->SetPanelBorderWidth(0);
    panel->SetKind(epkBitmap);
    panel->SetBitmap(&rows);
    panel->SetLayout(tlBottom);
    image.reset(PaintControlToBitmap(panel));
    // Flush with the bottom, four rows would start at 41 - 4 = 37. One lower they start at 38, so
    // row 0, red, is at 38, row 2, blue, is at 40, and the yellow row falls outside the panel.
    EXPECT_EQ(ColorToRGB(image->Canvas()->Pixel(1, 40)), ColorToRGB(clBlue));
    EXPECT_EQ(ColorToRGB(image->Canvas()->Pixel(1, 38)), ColorToRGB(clRed));

    // The top shadow of a gradient: blended rows, then the panel colour.
    panel->SetKind(epkGradient);
    panel->SetBeginColor(clBlack);
    panel->SetEndColor(clWhite);
    image.reset(PaintControlToBitmap(panel));
    // Greys from the black begin colour towards the white end colour. The share of white is 0,
    // then 60, 80 and about 95 percent, as 0x99 is 153 of 255.
    const uint32_t shadow[] = {0x000000, 0x999999, 0xCCCCCC, 0xF2F2F2};
    for (int y = 0; y < 4; ++y) EXPECT_EQ(ColorToRGB(image->Canvas()->Pixel(50, y)), shadow[y]) << y;
    // Well below the four shadow rows nothing is blended any more.
    EXPECT_EQ(ColorToRGB(image->Canvas()->Pixel(50, 10)), ColorToRGB(clWhite));
    form->Free();
}

TEST_F(Controls, WavyLightnessFollowsTheSineAndStaysInRange) {
    struct Case {
        // The change depends on the step i out of n as well as on the lightness: at step 0 of 10 a
        // lightness of 100 gains 3, while at step 5 of 10 a lightness of 120 loses 10. The input
        // 300 comes back as 255, the most a byte can hold.
        int lightness, i, n, expected;
    } cases[] = {{100, 0, 10, 103}, {0, 10, 10, 0}, {254, 0, 2, 251}, {300, 0, 10, 255}, {120, 5, 10, 110}};
    for (const Case& c : cases)
        EXPECT_EQ(WaveLightness(c.lightness, c.i, c.n), c.expected) << c.lightness << " " << c.i << " " << c.n;
    uint8_t h = 0, s = 0, l = 0;
    RGBToHSL(static_cast<TColor>(0x3C14DC), h, s, l);  // red 220, green 20, blue 60
    // The 0..255 scales keep each channel within two steps.
    uint32_t back = ColorToRGB(HSLToRGB(h, s, l));
    // A TColor keeps red in its lowest byte, so the shifts 0, 8 and 16 pick red, green and blue.
    // For shift 8 the original gives 0x14, which is 20.
    for (int shift : {0, 8, 16}) {
        int a = (back >> shift) & 0xFF, b = (0x3C14DC >> shift) & 0xFF;
        EXPECT_LE(std::abs(a - b), 2) << shift;
    }
}

TEST_F(Controls, TheProgressBarClampsItsPositionAndCountsItsChunks) {
    TXPProgressBar bar(nullptr);
    bar.SetPosition(150);
    // A new bar runs from 0 to 100, and a position outside is moved to the nearer end.
    EXPECT_EQ(bar.Position(), 100);
    bar.SetPosition(-4);
    EXPECT_EQ(bar.Position(), 0);
    // With the maximum equal to the minimum there is no range left to clamp to, so a position is
    // kept as given: -4 stays, and a step of 10 leads to 6.
    bar.SetMax(0);
    bar.SetPosition(-4);
    EXPECT_EQ(bar.Position(), -4);
    bar.StepBy(10);
    EXPECT_EQ(bar.Position(), 6);

    struct Case {
        int32_t min, max, position;
        // A chunk of 14 and a gap of 2 take 16 together, so a length of 142 holds 8.9 of them,
        // counted as nine. Half the range needs 4.4 and shows five, and position 1 already shows
        // one. A range whose ends are equal shows none.
        int expected;
    } cases[] = {{0, 100, 0, 0}, {0, 100, 1, 1}, {0, 100, 50, 5}, {0, 100, 100, 9}, {5, 5, 5, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ProgressChunkCount(c.min, c.max, c.position, 142, 14, 2), c.expected) << c.position;

    TXPProgressBar classic(nullptr);
    // Of the height of 25, a chunk gets 21 across, four less than the bar. Its length of 14 is two
    // thirds of that.
    classic.SetHeight(25);
    TXPProgressBar::TChunkLayout layout = classic.ChunkLayout();
    EXPECT_EQ(layout.Along, 14);
    EXPECT_EQ(layout.Across, 21);
    EXPECT_EQ(layout.Gap, 2);
}

TEST_F(Controls, TurningAProgressBarSwapsItsSidesUnlessItIsAligned) {
    TXPProgressBar bar(nullptr);
    bar.SetBounds(0, 0, 150, 17);
    bar.SetOrientation(pbVertical);
    EXPECT_EQ(bar.Width(), 17);
    EXPECT_EQ(bar.Height(), 150);
    TXPProgressBar aligned(nullptr);
    aligned.SetBounds(0, 0, 150, 17);
    // Alignment comes before the turn. An aligned bar's size along the edge is the parent's to
    // decide, so here the sides must not be swapped.
    aligned.SetAlign(alTop);
    aligned.SetOrientation(pbVertical);
    EXPECT_EQ(aligned.Width(), 150);
    EXPECT_EQ(aligned.Height(), 17);
}

TEST_F(Controls, TheProgressBarFillsAsManyChunksAsItsPositionAsks) {
    TForm* form = CreateForm<TForm>(nullptr);
    auto* bar = new TXPProgressBar(form);
    bar->SetParent(form);
    bar->SetBounds(0, 0, 150, 25);
    form->Show();
    // Half of the default range, which the chunk count rounds up to five chunks.
    bar->SetPosition(50);
    std::unique_ptr<TBitmap> image(PaintControlToBitmap(bar));
    uint32_t highlight = ColorToRGB(clHighlight);
    // Chunks of 14 with gaps of 2 from x = 2: the 5th ends at 80, the 6th is empty.
    EXPECT_EQ(ColorToRGB(image->Canvas()->Pixel(3, 12)), highlight);
    // The first chunk covers x = 2 to 15, so 16 is the first pixel of the gap after it.
    EXPECT_EQ(ColorToRGB(image->Canvas()->Pixel(16, 12)), ColorToRGB(clWindow));
    // The fifth chunk starts at 2 + 4 * 16 = 66 and its last pixel is 79. A sixth would cover 82
    // to 95, so the probe at 85 has to be empty.
    EXPECT_EQ(ColorToRGB(image->Canvas()->Pixel(79, 12)), highlight);
    EXPECT_NE(ColorToRGB(image->Canvas()->Pixel(85, 12)), highlight);
    bar->SetSmooth(true);
    image.reset(PaintControlToBitmap(bar));
    // A smooth bar has no gaps, so the pixel that was a gap is now filled. It also ends where the
    // position says and not at the end of a chunk, so x = 80 is past the filled half.
    EXPECT_EQ(ColorToRGB(image->Canvas()->Pixel(16, 12)), highlight);
    EXPECT_NE(ColorToRGB(image->Canvas()->Pixel(80, 12)), highlight);
    form->Free();
}

TEST_F(Controls, AnUpDownKeepsItsSizeByKindAndStepsByTheButtonReleasedOver) {
    TForm* form = CreateForm<TForm>(nullptr);
    auto* ud = new TXPUpDown(form);
    ud->SetParent(form);
    // A new up-down is horizontal, with two buttons side by side. The vertical kind turns 32 by 16
    // into 16 by 32.
    EXPECT_EQ(ud->Width(), 32);
    EXPECT_EQ(ud->Height(), 16);
    ud->SetKind(udkVertical);
    EXPECT_EQ(ud->Width(), 16);
    EXPECT_EQ(ud->Height(), 32);
    // Asks for a size that fits neither kind. What counts is that after the next call the control
    // is back at the 16 by 32 of its kind.
    ud->SetBounds(0, 0, 40, 40);
    ud->SetFlat(true);
    EXPECT_EQ(ud->Width(), 16);
    EXPECT_EQ(ud->Height(), 32);
    form->Show();
    std::vector<std::string> steps;
    ud->OnUpClick = [&](void*) { steps.push_back("up"); };
    ud->OnDownClick = [&](void*) { steps.push_back("down"); };
    // Tells the control that the mouse is over it, as would happen before a real press.
    ud->Perform(CM_MOUSEENTER, 0, 0);
    Press(ud, 8, 4);
    EXPECT_TRUE(ud->FirstPressed());
    // The buttons lie one above the other in 32 rows, so y = 4 is in the upper one and y = 28 in
    // the lower. Dragging between them moves the pressed state along.
    Move(ud, 8, 28);
    EXPECT_FALSE(ud->FirstPressed());
    EXPECT_TRUE(ud->SecondPressed());
    Release(ud, 8, 28);
    // The press began on the upper button, but only the one under the release steps, and it does
    // so once.
    EXPECT_EQ(steps, std::vector<std::string>{"down"});
    Press(ud, 8, 4);
    Release(ud, 8, 4);
    EXPECT_EQ(steps, (std::vector<std::string>{"down", "up"}));
    form->Free();
}

TEST_F(Controls, TheSplittersNotchIsARowOfNineDots) {
    TForm* form = CreateForm<TForm>(nullptr);
    // Nine dots four pixels apart take 36 pixels. Centred in a width of 641 they start at 320 - 18
    // = 302, which is where the probes begin.
    form->SetClientSize(641, 100);
    form->SetColor(clWhite);
    auto* splitter = new TXPSplitter(form);
    splitter->SetParent(form);
    splitter->SetAlign(alTop);
    splitter->SetHeight(8);
    form->Show();
    // Paints the form and not the splitter alone, so that the form shows behind a transparent
    // splitter. The splitter is at the top left, so its coordinates are the form's too.
    std::unique_ptr<TBitmap> image(PaintControlToBitmap(form));
    const uint32_t dark = 0x404020;
    // Checked before the notch is switched on, so the dark pixels below can only come from it.
    EXPECT_NE(ColorToRGB(image->Canvas()->Pixel(302, 2)), dark);
    splitter->SetDrawNotch(true);
    image.reset(PaintControlToBitmap(form));
    for (int dot = 0; dot < 9; ++dot) EXPECT_EQ(ColorToRGB(image->Canvas()->Pixel(302 + 4 * dot, 2)), dark) << dot;
    // The place where a tenth dot would be, at 338, has to stay free.
    EXPECT_NE(ColorToRGB(image->Canvas()->Pixel(302 + 36, 2)), dark);
    EXPECT_EQ(ColorToRGB(image->Canvas()->Pixel(304, 4)), ColorToRGB(clWhite));
    // Not transparent and without the scheme's colour: its own colour.
    splitter->SetTransparent(false);
    // Both switches have to be off before the splitter's own colour counts; otherwise the form or
    // the scheme would decide what is seen.
    splitter->SetUseDefaultColor(false);
    splitter->SetColor(clRed);
    image.reset(PaintControlToBitmap(form));
    EXPECT_EQ(ColorToRGB(image->Canvas()->Pixel(100, 4)), ColorToRGB(clRed));
    form->Free();
}

TEST_F(Controls, AGroupBoxLaysOutBelowItsCaptionAndItsMnemonicFocusesTheFirstChild) {
    TForm* form = CreateForm<TForm>(nullptr);
    form->SetClientSize(300, 200);
    auto* group = new TXPGroupBox(form);
    group->SetName("Group_Units");
    group->SetParent(form);
    group->SetCaption("&Units");
    auto* inside = new TXPExtPanel(form);
    inside->SetParent(group);
    inside->SetAlign(alClient);
    auto* field = new TTestField(form);
    field->SetName("Edit_Unit");
    field->SetParent(group);
    auto* outside = new TTestField(form);
    outside->SetName("Edit_Other");
    outside->SetParent(form);
    // Below the group box, which is 105 high, so the two fields do not overlap.
    outside->SetTop(150);
    form->Show();
    EXPECT_EQ(group->Width(), 185);
    EXPECT_EQ(group->Height(), 105);
    // Measured here and not written as a number, because it depends on the font.
    int captionHeight = MeasureTextHeight(group->Font(), "0");
    // The child keeps two pixels from the sides and the bottom, 185 - 2 = 183 and 105 - 2 = 103,
    // and at the top it also stays clear of the caption's height.
    EXPECT_EQ(inside->BoundsRect(), (TRect{2, captionHeight + 2, 183, 103}));
    TFormDriver f(form);
    // Starts outside the group, so the focus can only get to Edit_Unit through the key.
    f.Focus("Edit_Other");
    f.PressKey("Alt+U");
    // The panel was put into the group first but does not take the focus; it goes to the first
    // child that can.
    EXPECT_EQ(f.FocusedName(), "Edit_Unit");
    form->Free();
}

TEST_F(Controls, InTheSkinnedAndStyledLooksButtonsChecksAndBarsDrawTheirOwnFaces) {
    // Remembers the system version, as the test changes it and puts it back at the end. The size
    // field has to be filled in before GetVersionEx is called.
    OSVERSIONINFO version{};
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionEx(&version);
    TForm* form = CreateForm<TForm>(nullptr);
    form->SetClientSize(300, 120);
    auto* button = new TXPBitBtn(form);
    button->SetParent(form);
    button->SetCaption("Next");
    auto* box = new TXPCheckBox(form);
    box->SetParent(form);
    box->SetTop(40);
    box->SetCaption("Skinned");
    box->SetChecked(true);
    auto* bar = new TXPProgressBar(form);
    bar->SetParent(form);
    bar->SetTop(70);
    bar->SetPosition(60);
    auto* group = new TXPGroupBox(form);
    group->SetParent(form);
    group->SetBounds(150, 0, 140, 60);
    group->SetCaption("Units");
    auto* panel = new TXPExtPanel(form);
    panel->SetParent(form);
    panel->SetBounds(150, 64, 140, 50);
    auto* upDown = new TXPUpDown(form);
    upDown->SetParent(form);
    upDown->SetBounds(120, 0, 17, 30);
    form->Show();
    // Paints the six controls afresh in the current look. Their order here is what the image
    // numbers in the probes refer to: 0 is the button, 5 the up-down.
    auto paint = [&]() {
        std::vector<std::unique_ptr<TBitmap>> images;
        for (TControl* c : std::vector<TControl*>{button, box, bar, group, panel, upDown})
            images.emplace_back(PaintControlToBitmap(c));
        return images;
    };
    // Taken before the look changes, as the pictures the other two looks are compared with.
    auto classic = paint();
    // The skins' and the visual styles' faces and frames differ from the system's.
    struct Look {
        bool themes;
        uint8_t look;
    } looks[] = {{false, 1}, {true, 2}};
    for (const Look& look : looks) {
        headless::SetThemesEnabled(look.themes);
        // Version 5.0 with UseLuna gives the skins when styles are off. With styles on the version
        // no longer matters, so one setting serves both rounds.
        headless::SetSystemVersion(5, 0);
        UseLuna = true;
        // The colours are shared by the controls and have to be worked out again before painting,
        // or the new look would be drawn with the old scheme.
        UpdateXPColors();
        ASSERT_EQ(XPLookMode(), look.look);
        auto drawn = paint();
        struct Probe {
            // Each probe names a picture and a point in it, on a frame or a face. Every one has to
            // differ from the classic picture, so a control that ignored the look would be caught:
            // {0, 37, 3} is a point near the button's top edge.
            int image, x, y;
        } probes[] = {{0, 0, 0}, {0, 37, 3}, {1, 6, 8}, {2, 0, 0}, {2, 6, 8}, {3, 0, 30}, {3, 70, 58}, {4, 2, 2}, {4, 20, 20},
                      {5, 3, 3}, {5, 3, 26}, {5, 13, 10}};
        for (const Probe& p : probes)
            EXPECT_NE(classic[p.image]->Canvas()->Pixel(p.x, p.y), drawn[p.image]->Canvas()->Pixel(p.x, p.y))
                << "look " << int(look.look) << ": " << p.image << " " << p.x << "," << p.y;
    }
    headless::SetThemesEnabled(false);
    // The version goes back before the colours are computed again, so that the scheme fits the
    // restored look.
    headless::SetSystemVersion(version.dwMajorVersion, version.dwMinorVersion);
    UpdateXPColors();
    form->Free();
}

}  // namespace

TEST_F(Controls, ADeletedControlLeavesItsParentsLists) {
    TButtonsForm* form = ShowButtons();
    // Two children of the form and one inside a panel, so the lists of two different parents are
    // checked.
    std::vector<TControl*> doomed = {form->Ok, form->Check, form->Radios[0][1]};
    for (TControl* c : doomed) {
        TWinControl* parent = c->Parent();
        // Counted anew for each control, as deleting the one before has already shortened the
        // form's list.
        const int before = parent->ControlCount();
        delete c;
        EXPECT_EQ(parent->ControlCount(), before - 1);
        // After the deletion the pointer is good only for comparing addresses; it must not be
        // followed.
        for (int i = 0; i < parent->ControlCount(); ++i) EXPECT_NE(parent->Controls(i), c);
    }
    // The form still walks its children (tab order, painting) without them.
    form->Cancel->SetFocus();
    // Tab steps through the tab order and Repaint through the children, so an entry left behind
    // for a deleted control would be used here.
    form->Perform(CM_DIALOGKEY, VK_TAB, 0);
    form->Repaint();
    form->Free();
}

namespace {

TEST_F(Controls, ACheckControlAnswersTheDriverWhetherItIsChecked) {
    TButtonsForm* form = ShowButtons();
    TFormDriver driver(form);
    // The driver answers in text, "0" or "1", after finding the control by its name.
    EXPECT_EQ(driver.Command("checked", "Check_Log"), "0");
    form->Check->SetChecked(true);
    EXPECT_EQ(driver.Command("checked", "Check_Log"), "1");
    form->Radios[0][1]->SetChecked(true);
    EXPECT_EQ(driver.Command("checked", "Radio_01"), "1");
    // The unchecked neighbour in the same group, which shows that the answer belongs to the named
    // button and not to the group.
    EXPECT_EQ(driver.Command("checked", "Radio_00"), "0");
}

}  // namespace
