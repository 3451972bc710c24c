// The tree lists' in-place text editor on the edit engine: typing, caret,
// selection by keys and mouse, words, clipboard, undo, limits, letter case,
// OEM conversion, the context menu, classic painting, display drawing, and
// a tree list edited in place and sorted in natural order; the in-place
// button edit and the combo editors of drop-down and pick columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "GridTest.h"
#include "TestDriver.h"
#include "WinGdi.h"
#include "WinHeadless.h"
#include "WinImm.h"
#include "XPDXCombo.h"
#include "xpdxEdit.h"

namespace {

using headless::kCtrl;
using headless::kShift;

// Opens a tree list's in-place editors on a test form, feeds them keys, mouse, clipboard and clock
// steps, and checks text, selection, caret, committed cell values and painted pixels. Open builds
// a one-node list and returns its text editor; the derived combo fixture does the same for
// drop-down and pick columns. Keys and the clipboard helpers carry the input, and Text and Sel
// turn the editor's wide strings into ANSI for comparison. The Unicode switch, column settings and
// cell value must be in place before ShowEditor. Edits reach the node only on Return, while Escape
// drops them.
class XPDXEdit : public GridTest {
protected:
    TdxTreeList* list = nullptr;
    TdxTreeListNode* node = nullptr;

    // The base fixture is set up first; XPDXEditInitialize then runs before a test can build a
    // list or open an editor.
    void SetUp() override {
        GridTest::SetUp();
        XPDXEditInitialize();
    }
    // A tree list with the Unicode switch on and one node; its editor open.
    TCustomXPDXEdit* Open(const char* value = "") {
        list = MakeList({"Name"});
        list->SetEnableUnicodeSupport(true);
        node = list->Add();
        // Stored before the editor opens, because the editor starts with the cell's value.
        node->SetStrings(0, value);
        list->SetFocusedNode(node);
        list->SetFocus();
        // EXPECT and not ASSERT: the fatal checks of GoogleTest return without a value and do not
        // compile in a function that returns one.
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
        // The old font goes back before the context is released; a borrowed screen context must
        // not keep the editor's font selected.
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        return s.cx;
    }
    static std::string Text(TCustomXPDXEdit* e) { return WideToAnsiString(e->GetEditingText()); }
    static std::string Sel(TCustomXPDXEdit* e) { return WideToAnsiString(e->SelText()); }
    // Sends the keys, each a pair of key code and modifiers, and pumps once after the last. A
    // check between two keys therefore needs two calls.
    static void Keys(std::initializer_list<std::pair<int, uint32_t>> keys) {
        for (auto [k, m] : keys) headless::PressKey(k, m);
        headless::PumpMessages();
    }
    // Returns "<closed>" if the clipboard cannot be opened and "<empty>" if it holds no Unicode
    // text, so that a failed comparison tells the two apart. The handle stays the clipboard's
    // property: it is unlocked but not freed.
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
    // Replaces the clipboard's content with the text as CF_UNICODETEXT. A failed open ends only
    // this helper, not the calling test, though the test is still marked as failed.
    static void SetClipboard(const std::string& text) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        WideString w = AnsiToWide(text);
        // Two bytes for each UTF-16 unit and two for the closing zero: "before" takes 2 * 6 + 2 =
        // 14. The clipboard requires movable memory.
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 2 * w.size() + 2);
        auto* p = static_cast<char16_t*>(GlobalLock(mem));
        std::copy(w.begin(), w.end(), p);
        p[w.size()] = 0;
        GlobalUnlock(mem);
        // From here on the system owns the block, so there is no GlobalFree.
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
    // No frame and a margin of one pixel: the text starts at 0 + 1.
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
    // The caret stands behind the last letter: the one-pixel margin plus the measured width of the
    // text.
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
    // The rows follow on from each other, starting at 11. Left goes to 10, which becomes the
    // anchor: Shift+Left selects "l" between 9 and 10, and Shift+Home stretches the same selection
    // to "Hello worl". A move without Shift drops the selection, and Ctrl+Right at the end stays
    // at 11.
    for (const Step& s : steps) {
        Keys({{s.key, s.modifiers}});
        EXPECT_EQ(e->CaretPos(), s.caret) << "key " << s.key;
        EXPECT_EQ(Sel(e), s.selected) << "key " << s.key;
    }
    EXPECT_EQ(headless::Caret().Position.X, 1 + Width(e, "Hello world"));
    // Ctrl+Left right after the first character of a word goes to its start.
    Keys({{VK_LEFT, kCtrl}, {VK_RIGHT, 0}, {VK_LEFT, kCtrl}});
    // From 11 the keys go to 6, to 7 behind the "w", and back to 6, not on to the start of
    // "Hello".
    EXPECT_EQ(e->CaretPos(), 6);
    // Backspace and Delete.
    Keys({{VK_BACK, 0}, {VK_DELETE, 0}});
    // At 6, Backspace takes the space before the caret and Delete the "w" behind it.
    EXPECT_EQ(Text(e), "Helloorld");
}

// A cell edits as an edit box does, also with an input method: the result
// goes in whole and the characters sent for it are swallowed.
TEST_F(XPDXEdit, AnInputMethodResultGoesIntoTheCellWhole) {
    // Switched on before the editor is opened, and off again at the end because the setting
    // outlives the editor.
    headless::SetInputMethodInstalled(true);
    TCustomXPDXEdit* e = Open();
    headless::TypeText("R");
    headless::PumpMessages();
    ASSERT_TRUE(headless::ImeCompose(u"\u03A9\u03BB"));
    headless::PumpMessages();
    headless::TypeText("1");
    headless::PumpMessages();
    // The composed letters stand once between the typed ones; had their character messages been
    // let through as well, they would appear twice.
    EXPECT_EQ(e->GetEditingText(), u"R\u03A9\u03BB1");
    // The composition window has to follow the caret, so that the next composition appears where
    // the text will go.
    EXPECT_EQ(headless::InputMethodState(e->Handle()).Window.ptCurrentPos.X, headless::Caret().Position.X);
    headless::SetInputMethodInstalled(false);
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
    // The drag runs from index 2 to index 8 of "alpha beta", which leaves out the "al" before it
    // and the "ta" after it.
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
    // The index counts gaps between characters: 0 is before the first and 9 is behind the last of
    // "one two  ". The caret goes back to 0 before each case, so that the word found depends on
    // the index alone.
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
    // The caret ends behind the four pasted letters, not at the end of the text.
    EXPECT_EQ(e->CaretPos(), 4);
    // Shift+Insert pastes, Ctrl+Insert copies, Shift+Delete cuts.
    SetClipboard("two\r\nlines");
    Keys({{VK_END, 0}, {VK_INSERT, kShift}});
    // Carriage return and line feed are replaced one by one, hence the two spaces between "two"
    // and "lines".
    EXPECT_EQ(Text(e), "thiscopy two  lines");  // line breaks become spaces
    Keys({{VK_HOME, kShift}, {VK_INSERT, kCtrl}});
    EXPECT_EQ(Clipboard(), "thiscopy two  lines");
    Keys({{VK_DELETE, kShift}});
    EXPECT_EQ(Text(e), "");
    // A password edit copies nothing; cutting still removes the text.
    e->SetTextA("secret");
    e->SetPasswordChar(u'*');
    EXPECT_EQ(WideToAnsiString(e->DisplayText()), "******");
    // A known text in the clipboard makes the refusal visible: it would be overwritten if either
    // key copied the password.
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
    // Undoing can itself be undone, so the same key swaps between the two states; Alt+Backspace
    // works the same swap.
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
    // The "x" typed just before would be undoable, so the refusal comes from the read-only state
    // and not from an empty undo buffer.
    EXPECT_FALSE(e->CanUndo());
    headless::TypeText("y");
    // Ctrl+X here acts as a copy: the text stays whole but reaches the clipboard. The "y" before
    // it is ignored.
    Keys({{VK_HOME, kShift}, {'X', kCtrl}});
    EXPECT_EQ(Text(e), "freshx");
    EXPECT_EQ(Clipboard(), "freshx");
}

// Builds the list by hand instead of calling Open, because the column's limit and letter case have
// to be set before the editor opens.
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
    // Three of five places are taken, so only "d" and "e" fit, and the case setting raises them.
    // The "abc" that came from the cell keeps its small letters.
    EXPECT_EQ(Text(e), "abcDE");
    // Full: with a selection, typing deletes it and inserts what fits.
    Keys({{VK_LEFT, kShift}, {VK_LEFT, kShift}});
    headless::TypeText("xyz");
    headless::PumpMessages();
    // The two Shift+Left keys select "DE". The "x" replaces both, "y" fills the fifth place, and
    // "z" finds no room.
    EXPECT_EQ(Text(e), "abcXY");
    // Letters are not filtered: this editor has no number mode.
    EXPECT_EQ(e->NumberType(), ntNone);
    // Return commits the editor's text, which is then read from the node itself.
    Keys({{VK_RETURN, 0}});
    EXPECT_EQ(node->Strings(0), "abcXY");
}

TEST_F(XPDXEdit, OemConversionPassesTextThroughTheOemSet) {
    TCustomXPDXEdit* e = Open();
    e->SetOEMConvert(true);
    // "é" and "ñ" exist in the OEM set; "€" and "Ø" do not.
    e->SetEditingText(AnsiToWide("caf\xE9 \x80 \xD8 \xF1"));
    // Characters that the OEM set lacks come back as question marks, while the others survive the
    // round trip unchanged.
    EXPECT_EQ(Text(e), "caf\xE9 ? ? \xF1");
    EXPECT_EQ(e->Text(), "caf\xE9 ? ? \xF1");
    // With the conversion off, the same euro sign that was lost above is kept.
    e->SetOEMConvert(false);
    e->SetEditingText(AnsiToWide("\x80"));
    EXPECT_EQ(Text(e), "\x80");
}

TEST_F(XPDXEdit, TheContextMenuFollowsTheEditorsState) {
    TCustomXPDXEdit* e = Open();
    // Gives one digit for each menu item that is not a separator, 1 for enabled. The menu is
    // prepared anew at each call, since its states are taken from the editor at that moment.
    auto enabled = [&] {
        TPopupMenu* m = e->PrepareEditMenu();
        std::string s;
        for (int i = 0; i < m->Items()->Count(); ++i)
            if (!m->Items()->Items(i)->IsLine()) s += m->Items()->Items(i)->Enabled() ? "1" : "0";
        return s;
    };
    // Undo, Cut, Copy, Paste, Delete, Select All.
    SetClipboard("");
    // Paste is enabled even though the clipboard text is empty: the text format is present, with
    // nothing but its closing zero.
    EXPECT_EQ(enabled(), "000100");  // empty edit: nothing but paste
    headless::TypeText("word");
    headless::PumpMessages();
    // Typing can be undone and the word can be selected, but with no selection there is nothing to
    // cut, copy or delete.
    EXPECT_EQ(enabled(), "100101");
    e->SetTextA("word");
    e->SelectAll();
    // SetTextA has cleared the undo, and Select All is off because the whole text is already
    // selected.
    EXPECT_EQ(enabled(), "011110");
    TPopupMenu* m = e->PrepareEditMenu();
    EXPECT_EQ(m->Items()->Items(7)->Caption(), "Select &All");
    // The index counts separators too, so Delete, the fifth command, is item 5 and Select All is
    // item 7.
    m->Items()->Items(5)->Click();  // "&Delete"
    EXPECT_EQ(Text(e), "");
    // Prepared again, because the deletion has just made Undo available.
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
    // A point near the right edge, behind the end of the text. It shows whether the selection
    // colour stops at the text or fills the whole line.
    int right = e->ClientWidth() - 3;
    EXPECT_EQ(ColorToRGB(PixelAt(e, right, y)), ColorToRGB(clWindow));
    Keys({{VK_HOME, kShift}});
    // The point lies in the upper left corner of the text area, where the background shows and not
    // a letter.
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
    // Draws the cell into a fresh bitmap and returns a map of its pixels, "." for the window
    // colour and "#" for the rest. An empty text means the list's own drawing of the node; another
    // text goes straight to DrawCellText as the pattern to compare with. Equal maps mean equal
    // shapes, whatever the colours of the ink.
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
    // With the Unicode switch on, the list draws the value as DrawCellText draws "pw", although
    // the column has a password character.
    EXPECT_EQ(draw(true, ""), draw(true, "pw"));
    // With the switch off, the list's drawing matches two asterisks, one for each character.
    EXPECT_EQ(draw(false, ""), draw(false, "**"));
    // Guards the first comparison: if DrawCellText masked its text, "pw" and "**" would look alike
    // and that check would pass for a masked value too.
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
    // Joins the first column's texts in list order, with a space behind each, so that one
    // comparison covers the whole order.
    auto order = [&] {
        std::string s;
        for (TdxTreeListNode* n = list->TopNode(); n; n = n->GetNext()) s += n->Strings(0) + " ";
        return s;
    };
    // Digits compare as numbers: a plain text comparison would put Sheet10 before Sheet2.
    EXPECT_EQ(order(), "Sheet1 Sheet2 Sheet10 ");
    // Edit Sheet1 into Sheet20 in its cell: the list sorts it in.
    list->SetFocusedNode(list->TopNode());
    list->SetFocus();
    ASSERT_TRUE(list->ShowEditor());
    ASSERT_NE(dynamic_cast<TCustomXPDXEdit*>(list->InplaceEditor()), nullptr);
    // The old value is selected when the editor opens, so typing replaces "Sheet1" instead of
    // adding to it.
    headless::TypeText("Sheet20");
    Keys({{VK_RETURN, 0}});
    EXPECT_EQ(order(), "Sheet2 Sheet10 Sheet20 ");
    // The pick column of Sheet10 takes an item.
    TdxTreeListNode* ten = list->Items(1);
    list->SetFocusedNode(ten);
    list->SetFocusedColumn(target);
    ASSERT_TRUE(list->ShowEditor());
    // The cell is still empty, so the first Down takes "Sheet Symbols" and the second "Off-sheet
    // Ports"; Return writes it to the node.
    Keys({{VK_DOWN, 0}, {VK_DOWN, 0}, {VK_RETURN, 0}});
    EXPECT_EQ(ten->Strings(1), "Off-sheet Ports");
    EXPECT_EQ(ten->Strings(0), "Sheet10");
}

// In-place combo editors -----------------------------------------------------------

// The box around the pixels of a colour inside a rectangle of a picture.
TRect InkBox(TBitmap* b, const TRect& r, TColor ink) {
    // Starts turned inside out, so that the first matching pixel sets all four sides. Without a
    // match Left stays beyond Right, which callers can test for.
    TRect box{r.Right, r.Bottom, r.Left, r.Top};
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (ColorToRGB(b->Canvas()->Pixel(x, y)) == ColorToRGB(ink)) {
                // Right and bottom are exclusive, hence the + 1: ink in columns 3 to 5 gives Left
                // 3, Right 6 and a width of 3.
                box = TRect{std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                            std::max(box.Bottom, y + 1)};
            }
    return box;
}

// Adds to the text fixture a two-column list with a combo editor in the second column. Handlers on
// the column and the combo append their names to events, so a test can check which notices came
// and in what order.
class XPDXCombo : public XPDXEdit {
protected:
    TdxTreeListColumn* target = nullptr;
    std::vector<std::string> events;

    // UpdateXPColors comes last, because it works out the look from the switches reset just before
    // it.
    void TearDown() override {
        XPDXEdit::TearDown();
        headless::SetThemesEnabled(false);
        headless::SetSystemVersion(5, 1);
        UpdateXPColors();
    }
    // A list whose second column edits with a combo; its editor open on
    // the first node.
    TXPDXCustomComboBox* OpenCombo(TdxTreeListEditorKind kind, const char* value) {
        list = MakeList({"Sheet", "Target"});
        list->SetEnableUnicodeSupport(true);
        list->SetWidth(380);
        target = list->Columns(1);
        target->SetWidth(250);
        target->SetEditorKind(kind);
        for (const char* t : {"Sheet Symbols", "Sheet Entries", "Off-sheet Ports", "Ports"}) target->PickItems()->Add(t);
        // The change notice belongs to the column and can be attached before the editor exists;
        // the other three are the combo's own and have to wait for it.
        target->OnChange = [this](void*) { events.push_back("change"); };
        node = list->Add();
        node->SetStrings(0, "Sheet1");
        node->SetStrings(1, value);
        list->SetFocusedNode(node);
        list->SetFocusedColumn(target);
        list->SetFocus();
        EXPECT_TRUE(list->ShowEditor());
        headless::PumpMessages();
        auto* c = dynamic_cast<TXPDXCustomComboBox*>(list->InplaceEditor());
        EXPECT_NE(c, nullptr);
        if (c) {
            c->OnDropDown = [this](void*) { events.push_back("drop"); };
            c->OnCloseUp = [this](void*) { events.push_back("close"); };
            c->OnSelect = [this](void*) { events.push_back("select"); };
        }
        // Drops whatever was recorded while the editor opened, so that a test sees only the
        // notices it causes.
        events.clear();
        return c;
    }
    // Hides the base fixture's Text, which takes the other editor type.
    static std::string Text(TXPDXCustomComboBox* c) { return WideToAnsiString(c->GetEditingText()); }
    static TRect WindowRect(HWND w) {
        TRect r{};
        GetWindowRect(w, &r);
        return r;
    }
};

TEST_F(XPDXCombo, ADropDownColumnDropsItsListCompletesAndCommits) {
    TXPDXCustomComboBox* c = OpenCombo(ekDropDown, "Ports");
    ASSERT_NE(dynamic_cast<TdxInplaceTreeListDropDownEditW*>(c), nullptr);
    // Indexes start at 0, and "Ports" is the fourth item: the opening value is looked up in the
    // pick list.
    EXPECT_EQ(c->ItemIndex(), 3);
    // Alt+Down drops the list, apart from the dialogs' combo boxes.
    Keys({{VK_DOWN, headless::kAlt}});
    ASSERT_TRUE(c->DroppedDown());
    // In-place lists and the dialogs' combo lists are tracked separately, so the open list is
    // reported by one function and not by the other.
    EXPECT_EQ(OpenInplaceDropDownList(), c->DropDownList());
    EXPECT_EQ(OpenDropDownList(), nullptr);
    TRect lr = WindowRect(c->DropDownList()->WindowHandle()), er = WindowRect(c->Handle());
    EXPECT_TRUE(IsWindowVisible(c->DropDownList()->WindowHandle()));
    // The list overlaps the editor's bottom edge: with an edge of 2 pixels its top lies 3 pixels
    // above the editor's bottom.
    EXPECT_EQ(lr.Top, er.Bottom - GetSystemMetrics(SM_CYEDGE) - 1);
    EXPECT_EQ(lr.Left, er.Left);
    EXPECT_EQ(lr.Width(), er.Width() + 8);  // short items: still 8 pixels wider
    // One border line above and one below, and a row for each of the four items, so nothing needs
    // scrolling.
    EXPECT_EQ(lr.Height(), 2 * GetSystemMetrics(SM_CYBORDER) + 4 * c->DropDownList()->RowHeight());
    // Escape closes the list only; the cell is still being edited.
    Keys({{VK_ESCAPE, 0}});
    EXPECT_FALSE(c->DroppedDown());
    ASSERT_EQ(list->InplaceEditor(), c);
    EXPECT_EQ(Text(c), "Ports");
    EXPECT_EQ(events, (std::vector<std::string>{"drop", "close"}));
    // Typed text is completed from the items, the rest selected.
    headless::TypeText("Of");
    headless::PumpMessages();
    EXPECT_EQ(Text(c), "Off-sheet Ports");
    // The completed part is selected from the third character on, so that the next typed letter
    // replaces it.
    EXPECT_EQ(WideToAnsiString(c->SelText()), "f-sheet Ports");
    EXPECT_EQ(c->ItemIndex(), 2);
    EXPECT_TRUE(c->GetModified());
    EXPECT_EQ(events.back(), "change");
    Keys({{VK_RETURN, 0}});
    EXPECT_EQ(list->InplaceEditor(), nullptr);
    EXPECT_EQ(node->Strings(1), "Off-sheet Ports");
}

TEST_F(XPDXCombo, APickedRowRunsTheChangeThenOnSelectAndEscapeCancels) {
    TXPDXCustomComboBox* c = OpenCombo(ekPickList, "Ports");
    ASSERT_NE(dynamic_cast<TdxInplaceTreeListPickEditW*>(c), nullptr);
    c->SetDroppedDown(true);
    TXPPopupListBox* dropped = c->DropDownList();
    // ItemPos gives the corner of row 1 in the list's own coordinates; the offsets of 10 and 3
    // bring the pointer inside the row.
    TPoint p = dropped->ItemPos(1);
    headless::MouseMove(dropped->Handle(), p.X + 10, p.Y + 3);
    headless::MouseDown(dropped->Handle(), p.X + 10, p.Y + 3);
    headless::MouseUp(dropped->Handle(), p.X + 10, p.Y + 3);
    headless::PumpMessages();
    EXPECT_FALSE(c->DroppedDown());
    EXPECT_EQ(Text(c), "Sheet Entries");
    EXPECT_TRUE(c->GetModified());
    // Compares the first place of each name in the record. A missing "change" would give end(),
    // which is not before "select", so the comparison fails in that case too.
    auto change = std::find(events.begin(), events.end(), "change");
    auto select = std::find(events.begin(), events.end(), "select");
    ASSERT_NE(select, events.end());
    EXPECT_LT(change, select);
    // Escape leaves the cell as it was.
    Keys({{VK_ESCAPE, 0}});
    EXPECT_EQ(list->InplaceEditor(), nullptr);
    // The picked text stood only in the editor, so the node still has its old value.
    EXPECT_EQ(node->Strings(1), "Ports");
    EXPECT_EQ(OpenInplaceDropDownList(), nullptr);
}

TEST_F(XPDXCombo, AListStyleSearchStartsAfreshAfterHalfASecond) {
    TXPDXCustomComboBox* c = OpenCombo(ekPickList, "");
    // In this style typed letters do not edit the text; they build a search that selects a
    // matching item.
    c->SetStyle(xcsDropDownList);
    struct Key {
        int wait;
        const char* typed;
        const char* text;
        const char* search;
    } keys[] = {
        {0, "o", "Off-sheet Ports", "o"},
        {499, "s", "Off-sheet Ports", "o"},  // "os" matches nothing: the search stays
        {500, "s", "Sheet Symbols", "s"},
        {100, "h", "Sheet Entries", "sh"},  // the search goes on after the current item
    };
    // Each wait counts from the key before. After 499 ms the "s" still joins the "o"; after 500 it
    // starts a new search and finds "Sheet Symbols". "sh" fits that item too, but the search looks
    // behind it and reaches "Sheet Entries".
    for (const Key& k : keys) {
        headless::AdvanceClock(k.wait);
        headless::TypeText(k.typed);
        headless::PumpMessages();
        EXPECT_EQ(Text(c), k.text) << k.typed << " after " << k.wait;
        EXPECT_EQ(WideToAnsiString(c->SearchText()), k.search) << k.typed << " after " << k.wait;
    }
    c->SetDroppedDown(false);
    // Focused and closed, the picked text stands on the selection colour.
    headless::PumpMessages();
    TRect text = c->GetTextRect();
    ASSERT_TRUE(c->Focused());
    // Sampled near the right end of the text area, behind the letters: in the list style the
    // colour fills the whole area.
    EXPECT_EQ(ColorToRGB(PixelAt(c, text.Right - 3, text.Top + 2)), ColorToRGB(clHighlight));
    c->SetStyle(xcsDropDown);
    c->SelectAll();
    // Removes the selection made just before, so the same point must now show the plain window
    // colour.
    c->SetSelLength(0);
    EXPECT_EQ(ColorToRGB(PixelAt(c, text.Right - 3, text.Top + 2)), ColorToRGB(clWindow));
}

TEST_F(XPDXCombo, TheButtonsShowTheClassicArrowInEveryLook) {
    for (int look : {0, 1, 2}) {
        headless::SetThemesEnabled(look == 2);
        headless::SetSystemVersion(5, look == 1 ? 0 : 1);
        UseLuna = true;
        UpdateXPColors();
        // Stops the test if the switches did not produce the intended look; the checks below would
        // otherwise run on the wrong one.
        ASSERT_EQ(XPLookMode(), look);
        auto* c = new TXPDXCombobox(Form());
        c->SetParent(Form());
        c->SetBounds(10, 10, 150, 21);
        c->SetShowButton2(true);
        headless::PumpMessages();
        TRect button = c->Button()->BoundsRect();
        EXPECT_EQ(button.Width(), XPScrollSize) << look;
        EXPECT_EQ(c->Button2()->Width(), button.Width()) << look;
        // The second button stands to the left of the first, and the text ends one pixel before
        // it.
        EXPECT_EQ(c->GetTextRect().Right, c->Button2()->Left() - 1) << look;
        std::unique_ptr<TBitmap> up(PaintControlToBitmap(c));
        TRect arrow = InkBox(up.get(), button, clBtnText);
        // Fails when no arrow pixel was found, as InkBox then returns its box inside out.
        ASSERT_LT(arrow.Left, arrow.Right) << look;
        // The arrow: w = half the inside width made odd, w / 2 + 1 rows.
        EXPECT_EQ(arrow.Height(), arrow.Width() / 2 + 1) << look;
        EXPECT_EQ(arrow.Width() % 2, 1) << look;
        // The face's leftmost column is the plain button face.
        EXPECT_EQ(ColorToRGB(up->Canvas()->Pixel(button.Left, button.Top + 5)), ColorToRGB(clBtnFace)) << look;
        // A button 17 wide gives (17 - 3) / 2 = 7, already odd; one 19 wide gives 8, raised to 9.
        // An odd width lets the arrow end in a single pixel, so 7 columns need 7 / 2 + 1 = 4 rows.
        int w = (button.Width() - 3) / 2;
        if (w % 2 == 0) ++w;
        EXPECT_EQ(arrow.Width(), w) << look;
        // Held down by the mouse (released away from it: no click).
        headless::MouseDown(c->Handle(), button.Left + 5, button.Top + 5);
        headless::PumpMessages();
        ASSERT_EQ(c->Button()->State(), bsDown) << look;
        std::unique_ptr<TBitmap> down(PaintControlToBitmap(c));
        TRect pressed = InkBox(down.get(), button, clBtnText);
        // The pressed look moves the arrow one pixel right and down without changing its size.
        EXPECT_EQ(pressed.Left, arrow.Left + 1) << look;
        EXPECT_EQ(pressed.Top, arrow.Top + 1) << look;
        EXPECT_EQ(pressed.Width(), arrow.Width()) << look;
        // The release falls on the text, outside the button, so the press does not count as a
        // click and the list stays closed.
        headless::MouseUp(c->Handle(), 5, 5);
        headless::PumpMessages();
        EXPECT_FALSE(c->DroppedDown()) << look;
        if (look == 2) SavePng(c, "inplace-combo-look2.png");
        delete c;
    }
}

TEST_F(XPDXCombo, EachButtonFiresItsEvent) {
    auto* c = new TXPDXCombobox(Form());
    c->SetParent(Form());
    c->SetBounds(10, 10, 150, 21);
    c->Items()->Add("one");
    c->SetShowButton2(true);
    headless::PumpMessages();
    void* second = nullptr;
    c->OnButton2Click = [&](void* s) { second = s; };
    TRect b2 = c->Button2()->BoundsRect();
    headless::Click(c->Handle(), b2.Left + 3, b2.Top + 5);
    headless::PumpMessages();
    // The sender is the button itself, not the combo that holds it.
    EXPECT_EQ(second, c->Button2());
    EXPECT_FALSE(c->DroppedDown());
    TRect b1 = c->Button()->BoundsRect();
    headless::Click(c->Handle(), b1.Left + 3, b1.Top + 5);
    headless::PumpMessages();
    EXPECT_TRUE(c->DroppedDown());
    c->SetDroppedDown(false);
}

// The in-place button edit ----------------------------------------------------------

class CountingButtonEdit : public TXPDXCustomButtonEdit {
public:
    using TXPDXCustomButtonEdit::TXPDXCustomButtonEdit;
    int clicks = 0;
    // Stands in for the editor's own button action and counts its calls, so a test can tell it
    // from the OnButtonClick handler.
    void ButtonClick() override { ++clicks; }
};

TEST_F(XPDXEdit, AnInplaceButtonEditsButtonFiresItsEvent) {
    auto* e = new CountingButtonEdit(Form());
    e->SetParent(Form());
    e->SetBounds(10, 10, 200, 21);
    e->SetFocus();
    headless::PumpMessages();
    TRect b = e->GetButtonRect();
    EXPECT_EQ(b.Width(), 19);
    EXPECT_EQ(b.Right, e->ClientWidth());
    EXPECT_EQ(e->GetTextRect().Right, b.Left - 1);
    // Without a handler the editor's own action runs; with one, the handler.
    struct Case {
        bool handler;
        bool byKey;
        int clicks;
        bool fired;
    } cases[] = {{false, false, 1, false}, {false, true, 2, false}, {true, false, 2, true}, {true, true, 2, true}};
    // The click count runs on through the cases: the two without a handler raise it to 1 and 2,
    // and the two with one leave it at 2, because the handler replaces the own action. Mouse and
    // Ctrl+Return have to behave alike.
    for (const Case& k : cases) {
        void* sender = nullptr;
        // Cleared in each pass, so that a case without a handler cannot inherit one.
        e->OnButtonClick = nullptr;
        if (k.handler) e->OnButtonClick = [&](void* s) { sender = s; };
        if (k.byKey)
            Keys({{VK_RETURN, kCtrl}});
        else
            headless::Click(e->Handle(), b.Left + 5, b.Top + 5);
        headless::PumpMessages();
        EXPECT_EQ(e->clicks, k.clicks) << k.handler << k.byKey;
        EXPECT_EQ(sender, k.fired ? static_cast<void*>(e->Button()) : nullptr) << k.handler << k.byKey;
    }
    // The ellipsis on the classic face, whatever the look.
    std::unique_ptr<TBitmap> classic(PaintControlToBitmap(e));
    TRect dots = InkBox(classic.get(), b, static_cast<TColor>(RGB(0, 0, 0)));
    EXPECT_EQ(dots.Width(), 8);
    EXPECT_EQ(dots.Height(), 2);
    for (int look : {1, 2}) {
        headless::SetThemesEnabled(look == 2);
        headless::SetSystemVersion(5, look == 1 ? 0 : 1);
        UseLuna = true;
        UpdateXPColors();
        ASSERT_EQ(XPLookMode(), look);
        std::unique_ptr<TBitmap> shot(PaintControlToBitmap(e));
        int differing = 0;
        // Compares the button's area pixel by pixel with the classic picture taken before the
        // looks changed; a single different pixel fails the check.
        for (int y = b.Top; y < b.Bottom; ++y)
            for (int x = b.Left; x < b.Right; ++x)
                differing += shot->Canvas()->Pixel(x, y) != classic->Canvas()->Pixel(x, y);
        EXPECT_EQ(differing, 0) << look;
    }
    // Back to the classic switches, followed by UpdateXPColors so that the colours match them
    // again; this fixture has no TearDown of its own to do it.
    headless::SetThemesEnabled(false);
    headless::SetSystemVersion(5, 1);
    UpdateXPColors();
    e->SetShowButton(false);
    e->ClickButton();
    EXPECT_EQ(e->clicks, 2);
}

}  // namespace
