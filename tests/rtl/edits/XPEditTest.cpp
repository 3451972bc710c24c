// The dialogs' edit box: typing on a form, its change event, height from
// the font, painting in the three looks, the numeric mode, transparency and
// the modified protocol.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "GridTest.h"
#include "WinHeadless.h"
#include "WinImm.h"
#include "XPEdits2.h"

namespace {

class XPEditTest : public GridTest {
protected:
    void TearDown() override {
        GridTest::TearDown();
        SetLook(0);
        headless::SetInputMethodInstalled(false);
    }
    // 0 classic, 1 the skins, 2 the system's visual styles.
    static void SetLook(int look) {
        headless::SetThemesEnabled(look == 2);
        headless::SetSystemVersion(5, look == 1 ? 0 : 1);
        UseLuna = true;
        UpdateXPColors();
    }
    TXPEdit* MakeEdit(const char* text = "") {
        auto* e = new TXPEdit(Form());
        e->SetParent(Form());
        e->SetBounds(10, 10, 150, 21);
        e->SetText(text);
        headless::PumpMessages();
        return e;
    }
    static std::string Text(TXPEdit* e) { return e->Text(); }
};

TEST_F(XPEditTest, AnEditOnAFormTakesTypedTextAndTellsItsChanges) {
    TXPEdit* e = MakeEdit();
    int changes = 0;
    e->OnChange = [&](void*) { ++changes; };
    e->SetFocus();
    headless::TypeText("R1 R10");
    headless::PumpMessages();
    EXPECT_EQ(Text(e), "R1 R10");
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(headless::Caret().Window, e->Handle());
    // Writing Text tells once, moves the caret to the end and clears undo.
    e->SetText("written");
    EXPECT_EQ(changes, 7);
    EXPECT_EQ(e->CaretPos(), 7);
    EXPECT_FALSE(e->CanUndo());
    // The change lock keeps the event quiet.
    e->LockChange();
    headless::TypeText("x");
    headless::PumpMessages();
    e->UnlockChange();
    EXPECT_EQ(changes, 7);
    // Entering the edit selects its text; the window text is the edit's.
    char buffer[6];
    EXPECT_EQ(SendMessage(e->Handle(), WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 5);
    EXPECT_STREQ(buffer, "writt");
    SendMessage(e->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("set"));
    EXPECT_EQ(Text(e), "set");
    // Typing into a full edit with a selection deletes it and inserts nothing.
    e->SetMaxLength(3);
    e->SelectAll();
    e->SetSelStart(1);
    e->SetSelLength(1);
    headless::TypeText("zz");
    headless::PumpMessages();
    EXPECT_EQ(Text(e), "szt");
}

TEST_F(XPEditTest, TheHeightFollowsTheFont) {
    for (int look : {0, 1}) {
        SetLook(look);
        TXPEdit* e = MakeEdit("Hg");
        int frame = look == 0 ? 0 : 1, margin = look == 0 ? 1 : 2;
        EXPECT_EQ(e->FrameWidth(), frame);
        EXPECT_EQ(e->MarginWidth(), margin);
        int border = look == 0 ? 2 * GetSystemMetrics(SM_CYEDGE) : 0;
        EXPECT_EQ(e->Height(), 2 * (frame + margin) + e->TextHeight() + 2 + border) << "look " << look;
        int before = e->Height();
        e->Font()->SetSize(e->Font()->Size() * 2);
        headless::PumpMessages();
        EXPECT_GT(e->Height(), before + 5) << "look " << look;
        delete e;
    }
}

TEST_F(XPEditTest, EachLookPaintsItsFrameAndSelection) {
    struct Case {
        int look;
        const char* png;
    } cases[] = {{0, "edit-classic.png"}, {1, "edit-skinned.png"}, {2, "edit-themed.png"}};
    for (const Case& c : cases) {
        SetLook(c.look);
        TXPEdit* e = MakeEdit("looks");
        TXPEdit* other = MakeEdit("other");
        other->SetTop(50);
        e->SetFocus();
        e->SelectAll();
        headless::PumpMessages();
        TRect text = e->GetTextRect();
        int mid = (text.Top + text.Bottom) / 2;
        // Selected text on the highlight, the rest of the line on the window.
        EXPECT_EQ(ColorToRGB(PixelAt(e, text.Left + 1, text.Top + 1)), ColorToRGB(XPColorSelection)) << c.png;
        EXPECT_EQ(ColorToRGB(PixelAt(e, text.Right - 3, mid)), ColorToRGB(XPColorWindow)) << c.png;
        if (c.look == 1) {
            EXPECT_EQ(ColorToRGB(PixelAt(e, 0, 5)), static_cast<uint32_t>(RGB(127, 157, 185)));
            EXPECT_EQ(ColorToRGB(PixelAt(e, 1, 5)), ColorToRGB(XPColorWindow));
        }
        // Unfocused with HideSelection: no highlight.
        other->SetFocus();
        headless::PumpMessages();
        EXPECT_EQ(ColorToRGB(PixelAt(e, text.Left + 1, text.Top + 1)), ColorToRGB(XPColorWindow)) << c.png;
        e->SetHideSelection(false);
        EXPECT_EQ(ColorToRGB(PixelAt(e, text.Left + 1, text.Top + 1)), ColorToRGB(XPColorSelection)) << c.png;
        // Disabled: the selection in exchanged colours.
        e->SetEnabled(false);
        headless::PumpMessages();
        EXPECT_NE(ColorToRGB(PixelAt(e, text.Left + 1, text.Top + 1)), ColorToRGB(XPColorSelection)) << c.png;
        e->Invalidate();
        SavePng(e, c.png);
        delete e;
        delete other;
    }
}

TEST_F(XPEditTest, NumbersAreFilteredReadAndWrittenInTheRadix) {
    TXPEdit* e = MakeEdit();
    e->SetNumberType(ntUnsignedInt);
    e->SetNumberRadix(rdxHexadecimal);
    e->SetFocus();
    e->SetText("");
    headless::TypeText("1fZ-");
    headless::PumpMessages();
    EXPECT_EQ(Text(e), "1f");
    EXPECT_EQ(e->GetNumberValue(), 31);
    struct Value {
        TNumberTypeEx type;
        TRadix radix;
        double value;
        const char* text;
    } values[] = {
        {ntUnsignedInt, rdxHexadecimal, 0, "0"}, {ntUnsignedInt, rdxHexadecimal, 255, "FF"},
        {ntUnsignedInt, rdxBinary, 5, "101"},    {ntUnsignedInt, rdxOctal, 8.5, "10"},
        {ntSignedInt, rdxDecimal, -2.5, "-2"},   {ntSignedInt, rdxDecimal, 3.5, "4"},
        {ntFloat, rdxDecimal, 1.25, "1.250"},
    };
    for (const Value& v : values) {
        e->SetNumberType(v.type);
        e->SetNumberRadix(v.radix);
        e->SetNumberValue(v.value);
        EXPECT_EQ(Text(e), v.text) << v.value;
    }
    // Format changes rewrite the value.
    e->SetNumberType(ntSignedInt);
    e->SetText("2");
    e->SetNumberType(ntFloat);
    EXPECT_EQ(Text(e), "2.000");
    e->SetNumberPrecision(1);
    EXPECT_EQ(Text(e), "2.0");
    e->SetNumberType(ntSignedInt);
    e->SetNumberRadix(rdxBinary);
    EXPECT_EQ(e->NumberType(), ntUnsignedInt);
    EXPECT_EQ(Text(e), "10");
    TXPEdit* plain = MakeEdit("words");
    plain->SetNumberType(ntFloat);
    EXPECT_EQ(Text(plain), "0.000");
    // Signed and float numbers take "-" and "." anywhere.
    plain->SetFocus();
    plain->SetText("");
    headless::TypeText("1-.2.a");
    headless::PumpMessages();
    EXPECT_EQ(Text(plain), "1-.2.");
    EXPECT_EQ(plain->GetNumberValue(), 0);
}

TEST_F(XPEditTest, TransparentEditsShareOneHook) {
    EXPECT_FALSE(TransparentEditHookInstalled());
    TXPEdit* a = MakeEdit("a");
    TXPEdit* b = MakeEdit("b");
    EXPECT_FALSE(TransparentEditHookInstalled());
    a->SetTransparent(true);
    b->SetTransparent(true);
    EXPECT_TRUE(TransparentEditHookInstalled());
    EXPECT_EQ(TransparentEditCount(), 2);
    a->SetTransparent(false);
    EXPECT_TRUE(TransparentEditHookInstalled());
    delete b;
    EXPECT_FALSE(TransparentEditHookInstalled());
    EXPECT_EQ(TransparentEditCount(), 0);
    // A transparent edit shows what lies behind it.
    Form()->SetColor(clYellow);
    a->SetTransparent(true);
    a->SetDoubleBuffered(true);
    headless::PumpMessages();
    TRect text = a->GetTextRect();
    EXPECT_EQ(ColorToRGB(PixelAt(a, text.Right - 3, (text.Top + text.Bottom) / 2)), ColorToRGB(clYellow));
}

TEST_F(XPEditTest, TheModifiedProtocolComparesWithTheSavedText) {
    TXPEdit* e = MakeEdit("saved");
    EXPECT_EQ(e->Perform(XPM_MODIFIED, XPM_ASKMODIFIED, 0), 1);
    e->Perform(XPM_MODIFIED, XPM_CLEARMODIFIED, 0);
    EXPECT_EQ(e->Perform(XPM_MODIFIED, XPM_ASKMODIFIED, 0), 0);
    e->SetText("other");
    EXPECT_EQ(e->Perform(XPM_MODIFIED, XPM_ASKMODIFIED, 0), 1);
    EXPECT_EQ(SendMessage(e->Handle(), WM_GETDLGCODE, 0, 0) & (DLGC_WANTARROWS | DLGC_WANTCHARS),
              DLGC_WANTARROWS | DLGC_WANTCHARS);
}

// The input method: its result goes in whole, in UTF-16, and the characters
// it sends for it afterwards are swallowed, one per character of the result.
TEST_F(XPEditTest, AnInputMethodResultGoesInWholeAndItsCharactersAreSwallowed) {
    headless::SetInputMethodInstalled(true);
    TXPEdit* e = MakeEdit();
    int changes = 0;
    e->OnChange = [&](void*) { ++changes; };
    e->SetFocus();
    headless::TypeText("ab");
    headless::PumpMessages();
    // Omega and lambda are not in the ANSI code page: taken as characters
    // they would arrive as "?".
    ASSERT_TRUE(headless::ImeCompose(u"\u03A9\u03BB"));
    headless::PumpMessages();
    EXPECT_EQ(e->WideText(), u"ab\u03A9\u03BB");
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(e->CaretPos(), 4);
    // Once swallowed, typing goes in again.
    headless::TypeText("c");
    headless::PumpMessages();
    EXPECT_EQ(e->WideText(), u"ab\u03A9\u03BBc");
    // A composition message without a result swallows nothing.
    PostMessage(e->Handle(), WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    headless::PumpMessages();
    headless::TypeText("d");
    headless::PumpMessages();
    EXPECT_EQ(e->WideText(), u"ab\u03A9\u03BBcd");
    // A read-only edit inserts nothing and still swallows the characters.
    e->SetReadOnly(true);
    ASSERT_TRUE(headless::ImeCompose(u"\u03A9"));
    headless::PumpMessages();
    e->SetReadOnly(false);
    headless::TypeText("e");
    headless::PumpMessages();
    EXPECT_EQ(e->WideText(), u"ab\u03A9\u03BBcde");
}

TEST_F(XPEditTest, TheCompositionWindowFollowsTheCaretAndTakesTheEditsFont) {
    headless::SetInputMethodInstalled(true);
    TXPEdit* e = MakeEdit("R1");
    e->SetFocus();
    headless::PressKey(VK_END);
    headless::TypeText("0");
    headless::PumpMessages();
    HWND h = e->Handle();
    headless::ImeState s = headless::InputMethodState(h);
    EXPECT_EQ(s.Window.dwStyle, CFS_POINT);
    EXPECT_EQ(s.Window.ptCurrentPos.X, headless::Caret().Position.X);
    EXPECT_EQ(s.Window.ptCurrentPos.Y, headless::Caret().Position.Y);
    int atEnd = s.Window.ptCurrentPos.X;
    headless::PressKey(VK_HOME);
    headless::PumpMessages();
    EXPECT_EQ(headless::InputMethodState(h).Window.ptCurrentPos.X, e->FrameWidth() + e->MarginWidth());
    EXPECT_LT(headless::InputMethodState(h).Window.ptCurrentPos.X, atEnd);
    // The notices that open the method or move its window give it the
    // edit's font; others do not.
    e->Font()->SetName("Courier New");
    e->Font()->SetHeight(-15);
    headless::PumpMessages();
    struct Case {
        WPARAM Code;
        bool TakesFont;
    } cases[] = {{IMN_SETCONVERSIONMODE, false}, {IMN_SETOPENSTATUS, true}, {IMN_SETCOMPOSITIONWINDOW, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        LOGFONTA other{};
        std::strcpy(other.lfFaceName, "Other");
        ImmSetCompositionFontA(ImmGetContext(h), &other);
        PostMessage(h, WM_IME_NOTIFY, c.Code, 0);
        headless::PumpMessages();
        s = headless::InputMethodState(h);
        EXPECT_STREQ(s.Font.lfFaceName, c.TakesFont ? "Courier New" : "Other");
        if (c.TakesFont) EXPECT_EQ(s.Font.lfHeight, -15);
    }
    EXPECT_EQ(e->Text(), "R10");
}

}  // namespace
