// The tree lists' in-place text editor on the edit engine: typing, caret,
// selection by keys and mouse, words, clipboard, undo, limits, letter case,
// OEM conversion, the context menu, classic painting, display drawing, and
// a tree list edited in place and sorted in natural order.
#include <gtest/gtest.h>

#include <memory>

#include "GridTest.h"
#include "TestDriver.h"
#include "WinGdi.h"
#include "WinHeadless.h"
#include "xpdxEdit.h"

namespace {

using headless::kCtrl;
using headless::kShift;

class XPDXEdit : public GridTest {
protected:
    TdxTreeList* list = nullptr;
    TdxTreeListNode* node = nullptr;

    void SetUp() override {
        GridTest::SetUp();
        XPDXEditInitialize();
    }
    // A tree list with the Unicode switch on and one node; its editor open.
    TCustomXPDXEdit* Open(const char* value = "") {
        list = MakeList({"Name"});
        list->SetEnableUnicodeSupport(true);
        node = list->Add();
        node->SetStrings(0, value);
        list->SetFocusedNode(node);
        list->SetFocus();
        EXPECT_TRUE(list->ShowEditor());
        headless::PumpMessages();
        auto* e = dynamic_cast<TCustomXPDXEdit*>(list->InplaceEditor());
        EXPECT_NE(e, nullptr);
        return e;
    }
    // The width of a text in the editor's font, measured apart.
    int Width(TCustomXPDXEdit* e, const std::string& text) {
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, e->Font()->Handle());
        WideString w = AnsiToWide(text);
        TSize s{};
        GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &s);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        return s.cx;
    }
    static std::string Text(TCustomXPDXEdit* e) { return WideToAnsiString(e->GetEditingText()); }
    static std::string Sel(TCustomXPDXEdit* e) { return WideToAnsiString(e->SelText()); }
    static void Keys(std::initializer_list<std::pair<int, uint32_t>> keys) {
        for (auto [k, m] : keys) headless::PressKey(k, m);
        headless::PumpMessages();
    }
    static std::string Clipboard() {
        std::string out;
        if (!OpenClipboard(nullptr)) return "<closed>";
        if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
            if (auto* p = static_cast<const char16_t*>(GlobalLock(h))) {
                out = WideToAnsiString(p);
                GlobalUnlock(h);
            }
        } else {
            out = "<empty>";
        }
        CloseClipboard();
        return out;
    }
    static void SetClipboard(const std::string& text) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        WideString w = AnsiToWide(text);
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 2 * w.size() + 2);
        auto* p = static_cast<char16_t*>(GlobalLock(mem));
        std::copy(w.begin(), w.end(), p);
        p[w.size()] = 0;
        GlobalUnlock(mem);
        SetClipboardData(CF_UNICODETEXT, mem);
        CloseClipboard();
    }
};

TEST_F(XPDXEdit, TheUnicodeSwitchGivesTheEngineEditorInAClassicFrame) {
    TCustomXPDXEdit* e = Open("start");
    EXPECT_NE(dynamic_cast<TdxInplaceTreeListTextEditW*>(e), nullptr);
    EXPECT_TRUE(e->IsTextEditor());
    EXPECT_EQ(e->BorderStyle(), bsNone);
    EXPECT_EQ(e->FrameWidth(), 0);
    EXPECT_EQ(e->MarginWidth(), 1);
    EXPECT_EQ(e->GetTextRect().Left, 1);
    // The cell's value is selected whole when the editor opens.
    EXPECT_EQ(Sel(e), "start");
    EXPECT_FALSE(e->GetModified());
}

TEST_F(XPDXEdit, TypedTextMovesTheCaret) {
    TCustomXPDXEdit* e = Open();
    headless::TypeText("Hello world");
    headless::PumpMessages();
    EXPECT_EQ(Text(e), "Hello world");
    EXPECT_EQ(e->CaretPos(), 11);
    headless::CaretInfo caret = headless::Caret();
    EXPECT_EQ(caret.Window, e->Handle());
    EXPECT_TRUE(caret.Visible);
    EXPECT_EQ(caret.Position.X, 1 + Width(e, "Hello world"));
    EXPECT_EQ(caret.Size.cx, 1);
    EXPECT_TRUE(e->GetModified());
    // Keys move the caret; Shift extends the selection.
    struct Step {
        int key;
        uint32_t modifiers;
        int caret;
        const char* selected;
    } steps[] = {
        {VK_LEFT, 0, 10, ""},           {VK_LEFT, kShift, 9, "l"},   {VK_HOME, kShift, 0, "Hello worl"},
        {VK_RIGHT, kCtrl, 6, ""},       {VK_RIGHT, kCtrl, 11, ""},   {VK_RIGHT, kCtrl, 11, ""},
        {VK_LEFT, kCtrl, 6, ""},        {VK_LEFT, kCtrl | kShift, 0, "Hello "},
        {VK_END, 0, 11, ""},
    };
    for (const Step& s : steps) {
        Keys({{s.key, s.modifiers}});
        EXPECT_EQ(e->CaretPos(), s.caret) << "key " << s.key;
        EXPECT_EQ(Sel(e), s.selected) << "key " << s.key;
    }
    EXPECT_EQ(headless::Caret().Position.X, 1 + Width(e, "Hello world"));
    // Ctrl+Left right after the first character of a word goes to its start.
    Keys({{VK_LEFT, kCtrl}, {VK_RIGHT, 0}, {VK_LEFT, kCtrl}});
    EXPECT_EQ(e->CaretPos(), 6);
    // Backspace and Delete.
    Keys({{VK_BACK, 0}, {VK_DELETE, 0}});
    EXPECT_EQ(Text(e), "Helloorld");
}

TEST_F(XPDXEdit, TheMouseSelectsAndADoubleClickTakesAWord) {
    TCustomXPDXEdit* e = Open();
    headless::TypeText("alpha beta");
    headless::PumpMessages();
    int y = e->Height() / 2;
    int x0 = 1 + Width(e, "al") + 1;     // just right of "al"
    int x1 = 1 + Width(e, "alpha be") + 1;
    headless::MouseDown(e->Handle(), x0, y);
    headless::MouseMove(e->Handle(), x1, y);
    headless::MouseUp(e->Handle(), x1, y);
    headless::PumpMessages();
    EXPECT_EQ(Sel(e), "pha be");
    EXPECT_FALSE(e->MouseSelecting());
    headless::DoubleClick(e->Handle(), 1 + Width(e, "alpha b"), y);
    headless::PumpMessages();
    EXPECT_EQ(Sel(e), "beta");
    // Where a double click lands decides the word.
    struct Case {
        const char* text;
        int index;
        const char* word;
    } cases[] = {
        {"one two  ", 9, "two"},   // behind the end: the last word
        {"one two", 3, "one"},     // the space between: the word left of it
        {"  lead on", 0, "lead"},  // a leading space: the first word
        {"one two", 5, "two"},     // inside a word
        {"   ", 3, ""},            // only spaces: nothing
    };
    for (const Case& c : cases) {
        e->SetTextA(c.text);
        e->SetSelStart(0);
        e->SelectWordAt(c.index);
        EXPECT_EQ(Sel(e), c.word) << c.text << " at " << c.index;
    }
}

TEST_F(XPDXEdit, ClipboardKeysCopyCutAndPaste) {
    TCustomXPDXEdit* e = Open();
    headless::TypeText("copy this");
    Keys({{VK_LEFT, kCtrl | kShift}});
    ASSERT_EQ(Sel(e), "this");
    Keys({{'C', kCtrl}});
    EXPECT_EQ(Clipboard(), "this");
    Keys({{'X', kCtrl}});
    EXPECT_EQ(Text(e), "copy ");
    Keys({{VK_HOME, 0}, {'V', kCtrl}});
    EXPECT_EQ(Text(e), "thiscopy ");
    EXPECT_EQ(e->CaretPos(), 4);
    // Shift+Insert pastes, Ctrl+Insert copies, Shift+Delete cuts.
    SetClipboard("two\r\nlines");
    Keys({{VK_END, 0}, {VK_INSERT, kShift}});
    EXPECT_EQ(Text(e), "thiscopy two  lines");  // line breaks become spaces
    Keys({{VK_HOME, kShift}, {VK_INSERT, kCtrl}});
    EXPECT_EQ(Clipboard(), "thiscopy two  lines");
    Keys({{VK_DELETE, kShift}});
    EXPECT_EQ(Text(e), "");
    // A password edit copies nothing; cutting still removes the text.
    e->SetTextA("secret");
    e->SetPasswordChar(u'*');
    EXPECT_EQ(WideToAnsiString(e->DisplayText()), "******");
    SetClipboard("before");
    e->SelectAll();
    Keys({{'C', kCtrl}, {'X', kCtrl}});
    EXPECT_EQ(Clipboard(), "before");
    EXPECT_EQ(Text(e), "");
}

TEST_F(XPDXEdit, UndoTogglesAndWritingTheTextClearsIt) {
    TCustomXPDXEdit* e = Open();
    headless::TypeText("ab");
    headless::PumpMessages();
    Keys({{'Z', kCtrl}});
    EXPECT_EQ(Text(e), "");
    Keys({{'Z', kCtrl}});
    EXPECT_EQ(Text(e), "ab");
    Keys({{VK_BACK, headless::kAlt}});
    EXPECT_EQ(Text(e), "");
    Keys({{'Z', kCtrl}});
    EXPECT_EQ(Text(e), "ab");
    EXPECT_TRUE(e->CanUndo());
    e->SetTextA("fresh");
    EXPECT_FALSE(e->CanUndo());
    Keys({{'Z', kCtrl}});
    EXPECT_EQ(Text(e), "fresh");
    // Read-only: no undo, no typing; copying still works.
    headless::TypeText("x");
    headless::PumpMessages();
    e->SetReadOnly(true);
    EXPECT_FALSE(e->CanUndo());
    headless::TypeText("y");
    Keys({{VK_HOME, kShift}, {'X', kCtrl}});
    EXPECT_EQ(Text(e), "freshx");
    EXPECT_EQ(Clipboard(), "freshx");
}

TEST_F(XPDXEdit, ColumnSettingsLimitAndCaseTheText) {
    list = MakeList({"Name"});
    list->SetEnableUnicodeSupport(true);
    TdxTreeListColumn* col = list->Columns(0);
    col->SetMaxLength(5);
    col->SetCharCase(ecUpper);
    node = list->Add();
    node->SetStrings(0, "abc");
    list->SetFocusedNode(node);
    list->SetFocus();
    ASSERT_TRUE(list->ShowEditor());
    auto* e = dynamic_cast<TCustomXPDXEdit*>(list->InplaceEditor());
    ASSERT_NE(e, nullptr);
    // The value itself is re-cased when the setting arrives... after it.
    Keys({{VK_END, 0}});
    headless::TypeText("defgh");
    headless::PumpMessages();
    EXPECT_EQ(Text(e), "abcDE");
    // Full: with a selection, typing deletes it and inserts what fits.
    Keys({{VK_LEFT, kShift}, {VK_LEFT, kShift}});
    headless::TypeText("xyz");
    headless::PumpMessages();
    EXPECT_EQ(Text(e), "abcXY");
    // Letters are not filtered: this editor has no number mode.
    EXPECT_EQ(e->NumberType(), ntNone);
    Keys({{VK_RETURN, 0}});
    EXPECT_EQ(node->Strings(0), "abcXY");
}

TEST_F(XPDXEdit, OemConversionPassesTextThroughTheOemSet) {
    TCustomXPDXEdit* e = Open();
    e->SetOEMConvert(true);
    // "é" and "ñ" exist in the OEM set; "€" and "Ø" do not.
    e->SetEditingText(AnsiToWide("caf\xE9 \x80 \xD8 \xF1"));
    EXPECT_EQ(Text(e), "caf\xE9 ? ? \xF1");
    EXPECT_EQ(e->Text(), "caf\xE9 ? ? \xF1");
    e->SetOEMConvert(false);
    e->SetEditingText(AnsiToWide("\x80"));
    EXPECT_EQ(Text(e), "\x80");
}

TEST_F(XPDXEdit, TheContextMenuFollowsTheEditorsState) {
    TCustomXPDXEdit* e = Open();
    auto enabled = [&] {
        TPopupMenu* m = e->PrepareEditMenu();
        std::string s;
        for (int i = 0; i < m->Items()->Count(); ++i)
            if (!m->Items()->Items(i)->IsLine()) s += m->Items()->Items(i)->Enabled() ? "1" : "0";
        return s;
    };
    // Undo, Cut, Copy, Paste, Delete, Select All.
    SetClipboard("");
    EXPECT_EQ(enabled(), "000100");  // empty edit: nothing but paste
    headless::TypeText("word");
    headless::PumpMessages();
    EXPECT_EQ(enabled(), "100101");
    e->SetTextA("word");
    e->SelectAll();
    EXPECT_EQ(enabled(), "011110");
    TPopupMenu* m = e->PrepareEditMenu();
    EXPECT_EQ(m->Items()->Items(7)->Caption(), "Select &All");
    m->Items()->Items(5)->Click();  // "&Delete"
    EXPECT_EQ(Text(e), "");
    m = e->PrepareEditMenu();
    EXPECT_TRUE(m->Items()->Items(0)->Enabled());
    m->Items()->Items(0)->Click();  // "&Undo"
    EXPECT_EQ(Text(e), "word");
}

TEST_F(XPDXEdit, TheEditorPaintsSelectionInTheClassicLook) {
    TCustomXPDXEdit* e = Open("painted text");
    headless::PumpMessages();
    int y = e->Height() / 2;
    // All selected on opening: the text area is in the highlight colour;
    // the one-pixel margin around it in the window colour.
    EXPECT_NE(ColorToRGB(PixelAt(e, 1 + Width(e, "painted text") / 2, y)), ColorToRGB(clWindow));
    EXPECT_EQ(ColorToRGB(PixelAt(e, 0, 0)), ColorToRGB(clWindow));
    Keys({{VK_END, 0}});
    int right = e->ClientWidth() - 3;
    EXPECT_EQ(ColorToRGB(PixelAt(e, right, y)), ColorToRGB(clWindow));
    Keys({{VK_HOME, kShift}});
    EXPECT_EQ(ColorToRGB(PixelAt(e, 2, 2)), ColorToRGB(clHighlight));
    EXPECT_EQ(ColorToRGB(PixelAt(e, right, y)), ColorToRGB(clWindow));
    SavePng(e, "inplace.png");
}

TEST_F(XPDXEdit, DisplayDrawingShowsThePlainValue) {
    list = MakeList({"Secret"});
    list->Columns(0)->SetPasswordChar('*');
    list->Columns(0)->SetCharCase(ecUpper);
    node = list->Add();
    node->SetStrings(0, "pw");
    TRect r{0, 0, 60, 18};
    auto draw = [&](bool unicode, const std::string& text) {
        list->SetEnableUnicodeSupport(unicode);
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetWidth(r.Right);
        bitmap->SetHeight(r.Bottom);
        TdxEditViewData view;
        view.Font = list->Font();
        view.PasswordChar = '*';
        view.CharCase = ecUpper;
        if (text.empty())
            list->DrawCellValue(bitmap->Canvas()->Handle(), r, node, list->Columns(0), false, view);
        else
            DrawCellText(bitmap->Canvas()->Handle(), r, AnsiToWide(text), view);
        std::string pixels;
        for (int y = 0; y < r.Bottom; ++y)
            for (int x = 0; x < r.Right; ++x) pixels += ColorToRGB(bitmap->Canvas()->Pixel(x, y)) == ColorToRGB(clWindow) ? '.' : '#';
        return pixels;
    };
    EXPECT_EQ(draw(true, ""), draw(true, "pw"));
    EXPECT_EQ(draw(false, ""), draw(false, "**"));
    EXPECT_NE(draw(true, "pw"), draw(true, "**"));
}

TEST_F(XPDXEdit, ATreeListIsEditedInPlaceAndSortedNaturally) {
    list = MakeList({"Sheet", "Target"});
    list->SetEnableUnicodeSupport(true);
    TdxTreeListColumn* target = list->Columns(1);
    target->SetEditorKind(ekPickList);
    for (const char* t : {"Sheet Symbols", "Off-sheet Ports"}) target->PickItems()->Add(t);
    for (const char* t : {"Sheet10", "Sheet2", "Sheet1"}) list->Add()->SetStrings(0, t);
    list->Columns(0)->SetSorted(csUp);
    auto order = [&] {
        std::string s;
        for (TdxTreeListNode* n = list->TopNode(); n; n = n->GetNext()) s += n->Strings(0) + " ";
        return s;
    };
    EXPECT_EQ(order(), "Sheet1 Sheet2 Sheet10 ");
    // Edit Sheet1 into Sheet20 in its cell: the list sorts it in.
    list->SetFocusedNode(list->TopNode());
    list->SetFocus();
    ASSERT_TRUE(list->ShowEditor());
    ASSERT_NE(dynamic_cast<TCustomXPDXEdit*>(list->InplaceEditor()), nullptr);
    headless::TypeText("Sheet20");
    Keys({{VK_RETURN, 0}});
    EXPECT_EQ(order(), "Sheet2 Sheet10 Sheet20 ");
    // The pick column of Sheet10 takes an item.
    TdxTreeListNode* ten = list->Items(1);
    list->SetFocusedNode(ten);
    list->SetFocusedColumn(target);
    ASSERT_TRUE(list->ShowEditor());
    Keys({{VK_DOWN, 0}, {VK_DOWN, 0}, {VK_RETURN, 0}});
    EXPECT_EQ(ten->Strings(1), "Off-sheet Ports");
    EXPECT_EQ(ten->Strings(0), "Sheet10");
}

}  // namespace
