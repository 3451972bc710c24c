// Timers on the virtual clock, splitters dragged by the mouse, images and
// speed buttons.
#include <gtest/gtest.h>

#include "FormsTest.h"
#include "ImgList.h"
#include "Menus.h"
#include "WinHeadless.h"

namespace {

// Adds nothing to FormsTest; it only gives these tests a suite name of their own.
class ExtCtrls : public FormsTest {};

TEST_F(ExtCtrls, TimersFireOnlyWhenTheClockMoves) {
    auto* form = CreateForm<TForm>(nullptr);
    auto* timer = new TTimer(form);
    int fired = 0;
    timer->SetInterval(100);
    timer->SetOnTimer([&](void*) { ++fired; });
    // Handling messages does not move the virtual clock, so no tick is due yet.
    headless::PumpMessages();
    EXPECT_EQ(fired, 0);
    // Ticks fall due at 100 and 200; the remaining 50 are not enough for a third.
    headless::AdvanceClock(250);
    EXPECT_EQ(fired, 2);
    timer->SetEnabled(false);
    // Time that passes while the timer is off is not made up later: these 500 add nothing, and the
    // 100 after enabling it again give a single tick.
    headless::AdvanceClock(500);
    EXPECT_EQ(fired, 2);
    timer->SetEnabled(true);
    headless::AdvanceClock(100);
    EXPECT_EQ(fired, 3);
}

TEST_F(ExtCtrls, ASplitterResizesTheControlBeforeIt) {
    auto* form = CreateForm<TForm>(nullptr);
    // Without a border the client area fills the form, so mouse positions match the bounds set
    // here.
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 300, 100);
    auto* left = new TPanel(form);
    left->SetParent(form);
    left->SetAlign(alLeft);
    left->SetWidth(100);
    auto* splitter = new TSplitter(form);
    splitter->SetParent(form);
    // Both controls align left, and their Left decides which comes first, so this puts the
    // splitter after the panel.
    splitter->SetLeft(100);
    splitter->SetAlign(alLeft);
    auto* client = new TPanel(form);
    client->SetParent(form);
    client->SetAlign(alClient);
    int moved = 0;
    splitter->OnMoved = [&](void*) { ++moved; };
    form->Show();
    headless::PumpMessages();
    ASSERT_EQ(splitter->Left(), 100);
    ASSERT_EQ(splitter->Width(), 3);
    // Dragging from 101 to 141 adds 40 to the panel, giving 140. The splitter follows to 140, and
    // its width of 3 puts the client panel at 143.
    headless::MouseDown(form->Handle(), 101, 50);
    headless::MouseMove(form->Handle(), 141, 50);
    headless::MouseUp(form->Handle(), 141, 50);
    headless::PumpMessages();
    EXPECT_EQ(left->Width(), 140);
    EXPECT_EQ(splitter->Left(), 140);
    EXPECT_EQ(client->Left(), 143);
    EXPECT_EQ(moved, 1);
    // Not below the minimum size (30, then snapped away with AutoSnap off).
    splitter->SetAutoSnap(false);
    // The press lands on the splitter at its new place. Moving to 5 would leave 140 - 136 = 4, so
    // the minimum of 30 holds instead.
    headless::MouseDown(form->Handle(), 141, 50);
    headless::MouseMove(form->Handle(), 5, 50);
    headless::MouseUp(form->Handle(), 5, 50);
    headless::PumpMessages();
    EXPECT_EQ(left->Width(), 30);
}

TEST_F(ExtCtrls, SpeedButtonsInAGroupAreDownOneAtATime) {
    auto* form = CreateForm<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 200, 50);
    TSpeedButton* buttons[3];
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new TSpeedButton(form);
        buttons[i]->SetParent(form);
        buttons[i]->SetBounds(i * 30, 0, 25, 25);
        // Sharing a group index other than 0 is what makes the buttons exclude each other.
        buttons[i]->SetGroupIndex(1);
    }
    form->Show();
    headless::PumpMessages();
    int clicks = 0;
    buttons[1]->OnClick = [&](void*) { ++clicks; };
    // The buttons start at 0, 30 and 60 and are 25 wide, so x = 40 hits the middle one.
    headless::Click(form->Handle(), 40, 10);
    headless::PumpMessages();
    EXPECT_TRUE(buttons[1]->Down());
    EXPECT_EQ(clicks, 1);
    buttons[2]->SetDown(true);
    EXPECT_FALSE(buttons[1]->Down());
    EXPECT_TRUE(buttons[2]->Down());
    EXPECT_EQ(buttons[2]->State(), bsExclusive);
    // Without AllowAllUp a down button stays down.
    buttons[2]->SetDown(false);
    EXPECT_TRUE(buttons[2]->Down());
}

TEST_F(ExtCtrls, ImageListsKeepMaskedImagesAndDrawThem) {
    TImageList images(nullptr);
    images.SetSize(4, 4);
    TBitmap strip;
    strip.SetSize(8, 4);  // two images
    strip.Canvas()->Brush()->SetColor(clFuchsia);
    strip.Canvas()->FillRect(TRect{0, 0, 8, 4});
    strip.Canvas()->Brush()->SetColor(clRed);
    // The first image is a red square of 2 by 2 inside a fuchsia edge, and the second, from x = 4
    // on, is all blue.
    strip.Canvas()->FillRect(TRect{1, 1, 3, 3});
    strip.Canvas()->Brush()->SetColor(clBlue);
    strip.Canvas()->FillRect(TRect{4, 0, 8, 4});
    // The strip is cut by the list's image width, 8 / 4 = 2, and the result is the index of the
    // first image added.
    EXPECT_EQ(images.AddMasked(&strip, clFuchsia), 0);
    EXPECT_EQ(images.Count(), 2);
    TBitmap target;
    target.SetSize(10, 10);
    images.Draw(target.Canvas(), 2, 2, 0);
    EXPECT_EQ(target.Canvas()->Pixel(2, 2), clWhite);  // masked corner
    // Target pixel 3,3 is pixel 1,1 of the image drawn at 2,2, which lies inside the red square.
    EXPECT_EQ(target.Canvas()->Pixel(3, 3), clRed);
    // The last argument draws the image as disabled. Equal red, green and blue parts show that the
    // blue has become grey.
    images.Draw(target.Canvas(), 6, 6, 1, false);
    TColor grey = target.Canvas()->Pixel(7, 7);
    EXPECT_EQ(GetRValue(grey), GetGValue(grey));
    EXPECT_EQ(GetGValue(grey), GetBValue(grey));
    TBitmap copy;
    EXPECT_TRUE(images.GetBitmap(1, &copy));
    EXPECT_EQ(copy.Canvas()->Pixel(0, 0), clBlue);
    // A bad index makes GetBitmap return false, whereas Delete throws.
    EXPECT_FALSE(images.GetBitmap(5, &copy));
    EXPECT_THROW(images.Delete(7), EInvalidOperation);
    images.Delete(0);
    EXPECT_EQ(images.Count(), 1);
}

TEST_F(ExtCtrls, MenuShortcutsAndHotkeys) {
    EXPECT_EQ(StripHotkey("&File && Edit"), "File & Edit");
    EXPECT_EQ(GetHotkey("Sa&ve"), 'v');
    // A doubled ampersand stands for a literal one and marks no hotkey, so the result is 0.
    EXPECT_EQ(GetHotkey("No && key"), 0);
    EXPECT_TRUE(IsAccel('V', "Sa&ve"));
    EXPECT_EQ(ShortCutToText(ShortCut('S', TShiftState{ssCtrl})), "Ctrl+S");
    EXPECT_EQ(ShortCutToText(ShortCut(VK_F1, TShiftState{ssShift})), "Shift+F1");
    TPopupMenu menu(nullptr);
    auto* item = new TMenuItem(nullptr);
    item->SetCaption("&Save");
    item->SetShortCut(ShortCut('S', TShiftState{ssCtrl}));
    item->SetAutoCheck(true);
    menu.Items()->Add(item);
    int clicks = 0;
    item->OnClick = [&](void*) { ++clicks; };
    // IsShortCut does more than test: on a match it also clicks the item, which raises OnClick
    // and, through AutoCheck, checks it. The call without Ctrl matches nothing, so the count stays
    // at 1.
    EXPECT_TRUE(menu.IsShortCut('S', TShiftState{ssCtrl}));
    EXPECT_FALSE(menu.IsShortCut('S', TShiftState()));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(item->Checked());
    // Find ignores both the hotkey mark and the case of the caption.
    EXPECT_EQ(menu.Items()->Find("save"), item);
}

}  // namespace
