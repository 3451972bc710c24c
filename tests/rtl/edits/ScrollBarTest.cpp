// The scroll bar: values and geometry, repetition on the virtual clock,
// the thumb drag and its scroll codes, keys, embedding and painting.
#include <gtest/gtest.h>

#include <vector>

#include "GridTest.h"
#include "WinHeadless.h"
#include "XPEdits2.h"
#include "XPScrolls.h"

namespace {

// Drives a TXPScrollBar on a test form through headless mouse, key and clock input and compares
// positions, part rectangles, scroll codes and pixels with worked-out values. Tests get their bar
// from Make and aim the mouse with Mid, in the bar's own client coordinates. Input is followed by
// a message pump or a clock step before the result is read, since the bar reacts while messages
// and timers are served. Themes and system version are global switches, so TearDown puts them back
// for the next test.
class ScrollBar : public GridTest {
protected:
    // The switches are reset here and not at the end of a test, so that they are restored even
    // when a failed assertion ends the test early.
    void TearDown() override {
        GridTest::TearDown();
        headless::SetThemesEnabled(false);
        headless::SetSystemVersion(5, 1);
    }
    TXPScrollBar* Make(int width = 200, int height = 17) {
        auto* b = new TXPScrollBar(Form());
        b->SetParent(Form());
        b->SetBounds(10, 10, width, height);
        headless::PumpMessages();
        return b;
    }
    static TPoint Mid(const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
};

// The last position leaves room for one page: with 0 to 99 and a page of 10 it is 99 - 10 + 1 =
// 90.
TEST_F(ScrollBar, PositionsStayBetweenMinAndTheLastPosition) {
    TXPScrollBar* b = Make();
    int changes = 0;
    b->OnChange = [&](void*) { ++changes; };
    EXPECT_EQ(b->LastPosition(), 101);
    b->Scroll(scBottom);
    EXPECT_EQ(b->Position(), 101);
    b->SetPosition(500);
    EXPECT_EQ(b->Position(), 101);
    b->SetParams(5, 10, 5);  // max below min: ignored
    EXPECT_EQ(b->Min(), 0);
    // The arguments are position, min and max; -4 lies below the new min and is pulled up to 0.
    b->SetParams(-4, 0, 99);
    EXPECT_EQ(b->Position(), 0);
    // Kept so that the next call is judged alone; the earlier calls have already raised the
    // counter.
    int before = changes;
    b->SetParams(0, 0, 99);  // nothing new: no change
    EXPECT_EQ(changes, before);
    b->SetPageSize(10);
    EXPECT_EQ(b->LastPosition(), 90);
    // A page cannot exceed the number of values, here 99 - 0 + 1 = 100.
    b->SetPageSize(1000);
    EXPECT_EQ(b->PageSize(), 100);
    b->SetPageSize(10);
    // A thumb of a tenth of the track, at the start and at the end.
    int track = b->ClientWidth() - 2 * b->ArrowSize();
    // Adding 5 rounds to the nearest pixel: a track of 164 gives 16, one of 166 gives 17.
    EXPECT_EQ(b->ThumbRect().Width(), (track + 5) / 10);
    EXPECT_EQ(b->ThumbRect().Left, b->ArrowSize());
    b->SetPosition(90);
    EXPECT_EQ(b->ThumbRect().Right, b->ClientWidth() - b->ArrowSize());
    // Never thinner than the bar is thick.
    b->SetPageSize(1);
    // One value in a hundred would make a thumb of a pixel or two, too small to grip, so the
    // thickness of the bar takes over as the minimum.
    EXPECT_EQ(b->ThumbRect().Width(), b->ClientHeight());
    EXPECT_EQ(b->ThumbLength(), b->ClientHeight());
    // Scrolling steps by the small and large changes; OnScroll may move it.
    b->SetPosition(50);
    b->SetSmallChange(3);
    b->SetLargeChange(20);
    struct Step {
        TXPScrollCode code;
        int position;
    } steps[] = {{scLineDown, 53}, {scLineUp, 50}, {scPageDown, 70}, {scPageUp, 50}, {scTop, 0}, {scLineUp, 0}};
    // Each step starts where the one before ended: 50 + 3, - 3, + 20, - 20, then to 0, where a
    // further line up stays at min.
    for (const Step& s : steps) {
        b->Scroll(s.code);
        EXPECT_EQ(b->Position(), s.position) << "code " << s.code;
    }
    // The handler gets the new position by reference and has the last word: from 0 a page down
    // would lead to 20, but the bar ends at 7.
    b->OnScroll = [](void*, TXPScrollCode, int& p) { p = 7; };
    b->Scroll(scPageDown);
    EXPECT_EQ(b->Position(), 7);
}

TEST_F(ScrollBar, AShortBarSharesItsLengthBetweenTheArrows) {
    TXPScrollBar* b = Make(20, 17);
    int half = b->ClientWidth() / 2;
    // States the premise of the test: two square arrows as long as the bar is thick do not fit, so
    // each gets half the length.
    EXPECT_LT(b->ClientWidth(), 2 * b->ClientHeight());
    EXPECT_EQ(b->ArrowSize(), half);
    EXPECT_EQ(b->FirstArrowRect().Right, half);
    EXPECT_EQ(b->SecondArrowRect().Left, b->ClientWidth() - half);
    // No room for a thumb between the arrows.
    EXPECT_LE(b->PageBeforeRect().Width() + b->PageAfterRect().Width(), 0);
    // Turned upright with 200 pixels of length, the bar has room again and its arrows return to
    // full size, now measured by the width.
    b->SetVertical(true);
    b->SetBounds(10, 10, 17, 200);
    EXPECT_EQ(b->ArrowSize(), b->ClientWidth());
    EXPECT_EQ(b->SecondArrowRect().Top, b->ClientHeight() - b->ClientWidth());
    // Aligning left or right makes the bar vertical, top or bottom horizontal.
    b->SetAlign(alBottom);
    EXPECT_FALSE(b->Vertical());
    b->SetAlign(alRight);
    EXPECT_TRUE(b->Vertical());
}

TEST_F(ScrollBar, AHeldArrowStepsAtOnceThenEvery30MsAfter200) {
    TXPScrollBar* b = Make();
    TPoint arrow = Mid(b->SecondArrowRect());
    headless::MouseDown(b->Handle(), arrow.X, arrow.Y);
    headless::PumpMessages();
    EXPECT_EQ(b->PressedPart(), spSecondArrow);
    EXPECT_EQ(b->Position(), 1);
    struct Tick {
        DWORD ms;
        int position;
    } ticks[] = {{199, 1}, {1, 2}, {29, 2}, {1, 3}, {30, 4}, {60, 6}};
    // Counted from the press, the checks fall at 199, 200, 229, 230, 260 and 320 ms. The steps
    // come at 200, 230, 260, 290 and 320, so the last advance of 60 covers two of them.
    for (const Tick& t : ticks) {
        headless::AdvanceClock(t.ms);
        EXPECT_EQ(b->Position(), t.position) << "after " << t.ms;
    }
    // Off the arrow: it stops; back on: a step at once, then 200 ms again.
    headless::MouseMove(b->Handle(), 100, arrow.Y);
    headless::AdvanceClock(300);
    EXPECT_EQ(b->Position(), 6);
    headless::MouseMove(b->Handle(), arrow.X, arrow.Y);
    headless::PumpMessages();
    EXPECT_EQ(b->Position(), 7);
    // Two halves of 100 ms show that the long first wait applies again: with the 30 ms interval
    // the bar would have moved in the first half.
    headless::AdvanceClock(100);
    EXPECT_EQ(b->Position(), 7);
    headless::AdvanceClock(100);
    EXPECT_EQ(b->Position(), 8);
    // Attached only now, so that the list holds what the release sends and none of the earlier
    // line steps.
    std::vector<int> codes;
    b->OnScroll = [&](void*, TXPScrollCode code, int&) { codes.push_back(code); };
    headless::MouseUp(b->Handle(), arrow.X, arrow.Y);
    headless::PumpMessages();
    EXPECT_EQ(codes, std::vector<int>{scEndScroll});
    headless::AdvanceClock(300);
    EXPECT_EQ(b->Position(), 8);
    EXPECT_EQ(b->PressedPart(), spNone);
}

TEST_F(ScrollBar, AHeldTrackKeepsPagingUntilTheMouseMovesOffIt) {
    TXPScrollBar* b = Make();
    b->SetLargeChange(10);
    b->SetPageSize(10);
    TPoint p{60, 8};  // in the track after the thumb
    headless::MouseDown(b->Handle(), p.X, p.Y);
    headless::PumpMessages();
    EXPECT_EQ(b->PressedPart(), spPageAfter);
    EXPECT_EQ(b->Position(), 10);
    // With the timing of the arrows this is one page at the press, one at 200 ms and five more, 70
    // in all; the check asks only for enough to carry the thumb past the pointer.
    headless::AdvanceClock(200 + 30 * 5);
    EXPECT_GT(b->Position(), 40);  // the thumb has passed the pointer
    int pos = b->Position();
    headless::AdvanceClock(30);
    // The next page may reach beyond the end, so the expected value is capped at the last
    // position.
    EXPECT_EQ(b->Position(), std::min(pos + 10, b->LastPosition()));
    // The next movement finds the pointer over the other track part: stop.
    headless::MouseMove(b->Handle(), p.X + 1, p.Y);
    // Read again after the move, so that only steps made from here on count against the stop.
    pos = b->Position();
    headless::AdvanceClock(300);
    EXPECT_EQ(b->Position(), pos);
    headless::MouseUp(b->Handle(), p.X + 1, p.Y);
    headless::PumpMessages();
}

TEST_F(ScrollBar, DraggingTheThumbTracksAndEndsWithPositionAndEndScroll) {
    TXPScrollBar* b = Make();
    b->SetParams(0, 0, 99);
    b->SetPageSize(10);
    std::vector<int> codes;
    b->OnScroll = [&](void*, TXPScrollCode code, int&) { codes.push_back(code); };
    TPoint grip = Mid(b->ThumbRect());
    headless::MouseDown(b->Handle(), grip.X, grip.Y);
    headless::MouseMove(b->Handle(), grip.X + 40, grip.Y);
    headless::MouseMove(b->Handle(), grip.X + 80, grip.Y);
    headless::MouseUp(b->Handle(), grip.X + 80, grip.Y);
    headless::PumpMessages();
    // The thumb's free travel, the track less its own length. Positions 0 to 90 are spread over
    // it, so with a travel of 150 pixels a drag of 80 gives 80 * 90 / 150 = 48; rounding may shift
    // it by one.
    int track = b->ClientWidth() - 2 * b->ArrowSize() - b->ThumbLength();
    EXPECT_NEAR(b->Position(), 80 * 90 / track, 1);
    // Two moves and the two closing codes make at least four. The check must stop the test, as
    // size() - 2 on a shorter list would wrap round and index far outside it.
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes[0], scTrack);
    EXPECT_EQ(codes[codes.size() - 2], scPosition);
    EXPECT_EQ(codes.back(), scEndScroll);
    // The timer never runs for the thumb.
    EXPECT_FALSE(b->RepeatTimer()->Enabled());
}

TEST_F(ScrollBar, KeysScrollAndReleasingThemEndsTheScroll) {
    TXPScrollBar* b = Make();
    b->SetLargeChange(10);
    b->SetFocus();
    std::vector<int> codes;
    b->OnScroll = [&](void*, TXPScrollCode code, int&) { codes.push_back(code); };
    struct Key {
        int key;
        int position;
    } keys[] = {{VK_NEXT, 10}, {VK_DOWN, 11}, {VK_RIGHT, 12}, {VK_UP, 11}, {VK_LEFT, 10},
                {VK_PRIOR, 0}, {VK_END, 101}, {VK_HOME, 0}};
    // The positions build on each other: 0 + 10, then 11, 12, 11, 10, back to 0, and End and Home
    // jump to the limits.
    for (const Key& k : keys) {
        headless::PressKey(k.key);
        headless::PumpMessages();
        EXPECT_EQ(b->Position(), k.position) << "key " << k.key;
    }
    // Eight keys, each giving its scroll code at the press and scEndScroll at the release.
    EXPECT_EQ(codes.size(), 16u);
    EXPECT_EQ(codes[1], scEndScroll);
    // With this answer a dialog leaves the arrow keys to the bar instead of moving the focus with
    // them.
    EXPECT_EQ(SendMessage(b->Handle(), WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
}

TEST_F(ScrollBar, AnEmbeddedBarFocusesItsOwnerAndHasNoEdge) {
    auto* owner = new TXPEdit(Form());
    owner->SetParent(Form());
    // The owner is the edit while the parent is the form: a click on the embedded bar must focus
    // the owner, not the parent or the bar.
    auto* b = new TXPScrollBar(owner);
    b->SetParent(Form());
    b->SetBounds(10, 50, 100, 17);
    headless::PumpMessages();
    // Checked before embedding too, so that the missing edge afterwards is known to come from
    // SetEmbedded.
    EXPECT_NE(GetWindowLongPtr(b->Handle(), GWL_EXSTYLE) & WS_EX_STATICEDGE, 0);
    b->SetEmbedded(true);
    EXPECT_EQ(GetWindowLongPtr(b->Handle(), GWL_EXSTYLE) & WS_EX_STATICEDGE, 0);
    headless::Click(b->Handle(), 50, 8);
    headless::PumpMessages();
    EXPECT_TRUE(owner->Focused());
}

TEST_F(ScrollBar, EachLookPaintsArrowsTrackAndThumb) {
    // 0 is themes off on version 5.1, 1 is version 5.0, and 2 is version 5.1 with themes on.
    for (int look : {0, 1, 2}) {
        headless::SetThemesEnabled(look == 2);
        headless::SetSystemVersion(5, look == 1 ? 0 : 1);
        TXPScrollBar* b = Make(150, 17);
        b->SetPageSize(20);
        // Moves the thumb away from the start, so that there is a stretch of track before it to
        // sample and press.
        b->SetPosition(40);
        TRect before = b->PageBeforeRect();
        TPoint t = Mid(before);
        TColor track = PixelAt(b, t.X, t.Y);
        TColor thumb = PixelAt(b, Mid(b->ThumbRect()).X, Mid(b->ThumbRect()).Y);
        if (look != 0) {
            EXPECT_NE(ColorToRGB(track), ColorToRGB(thumb)) << "look " << look;
        }
        if (look == 0) {
            // The thumb is a raised button: its top-left edge is light.
            TRect tr = b->ThumbRect();
            EXPECT_EQ(ColorToRGB(PixelAt(b, tr.Left + 1, tr.Top + 1)), ColorToRGB(clBtnHighlight));
            // The checker of the classic track; black while pressed.
            TColor next = PixelAt(b, t.X + 1, t.Y);
            EXPECT_NE(ColorToRGB(track), ColorToRGB(next));
            headless::MouseDown(b->Handle(), t.X, t.Y);
            headless::PumpMessages();
            EXPECT_EQ(ColorToRGB(PixelAt(b, before.Left + 1, t.Y)), 0u);
            headless::MouseUp(b->Handle(), t.X, t.Y);
            headless::PumpMessages();
        }
        SavePng(b, "scrollbar-look" + std::to_string(look) + ".png");
        // The next look puts its bar in the same place, so this one has to go first.
        delete b;
    }
}

}  // namespace
