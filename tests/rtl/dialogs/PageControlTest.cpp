// The page control and its tab sheets: bookkeeping of sheets and tabs, the
// change events, keyboard switching, scrolling of tabs that do not fit.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "DialogsTest.h"
#include "ExtCtrls.h"
#include "ImgList.h"
#include "TestDriver.h"
#include "WinHeadless.h"
#include "WinXPButtons.h"
#include "XPExtCtrls.h"
#include "XPTabs.h"

namespace {

// Builds forms holding one page control and checks how sheets, tabs, events, keys, scrolling and
// painting fit together. The form logs the control's change events, and sheets can log to the same
// list, so a test compares a single sequence. Page indexes count all sheets, while tab indexes
// count only sheets with a visible tab; most checks turn on the difference. Tests build a form
// through the fixture, act on it and free it at the end.
class TPagesForm : public TForm {
public:
    explicit TPagesForm(TComponent* owner) : TForm(owner) {
        SetName("PagesForm");
        SetBorderStyle(bsDialog);
        SetClientSize(400, 300);
        // The form is the owner and frees the control with itself; SetParent below only places it
        // on the form.
        Pages = new TXPPageControl(this);
        Pages->SetName("Pages");
        Pages->SetParent(this);
        Pages->SetAlign(alClient);
        // Reads the index when the event fires, so the log shows that the control already holds
        // its new tab by then.
        Pages->OnChange = [this](void*) { Events.push_back("change " + std::to_string(Pages->TabIndex())); };
        Pages->OnChanging = [this](void*, bool& allow) {
            Events.push_back("changing");
            // Answers the control's question through the reference; with AllowChange false the
            // switch is refused.
            allow = AllowChange;
        };
    }
    // Caption and tab visibility are set before the sheet joins, so a hidden sheet never gets a
    // tab for a moment and no rename is needed.
    TXPTabSheet* AddSheet(const std::string& caption, bool tabVisible = true) {
        auto* sheet = new TXPTabSheet(this);
        // Uses the count before this sheet joins, so the first is Sheet_0. Names stay unique as
        // long as no sheet is removed between two additions.
        sheet->SetName("Sheet_" + std::to_string(Pages->PageCount()));
        sheet->SetCaption(caption);
        sheet->SetTabVisible(tabVisible);
        sheet->SetPageControl(Pages);
        return sheet;
    }
    TXPPageControl* Pages;
    std::vector<std::string> Events;
    bool AllowChange = true;
};

class PageControl : public DialogsTest {
protected:
    // Sheets are in place before the form is shown, in the order given, each with its caption and
    // whether it has a tab. The caller frees the returned form.
    TPagesForm* ShowPages(std::vector<std::pair<std::string, bool>> sheets) {
        auto* form = CreateForm<TPagesForm>(nullptr);
        for (auto& [caption, visible] : sheets) form->AddSheet(caption, visible);
        form->Show();
        return form;
    }
    static std::vector<std::string> TabCaptions(TXPPageControl* pages) {
        std::vector<std::string> captions;
        for (int i = 0; i < pages->Tabs().Count(); ++i) captions.push_back(pages->Tabs().Strings(i));
        return captions;
    }
};

TEST_F(PageControl, SheetsWithHiddenTabsCountAsPagesButHaveNoTab) {
    TPagesForm* form = ShowPages({{"One", true}, {"Two", false}, {"Three", true}});
    TXPPageControl* p = form->Pages;
    EXPECT_EQ(p->PageCount(), 3);
    EXPECT_EQ(TabCaptions(p), (std::vector<std::string>{"One", "Three"}));
    // "Three" is page 2 but tab 1, as the hidden "Two" before it takes no place in the row. A
    // sheet without a tab answers -1.
    EXPECT_EQ(p->GetPage(2)->TabIndex(), 1);
    EXPECT_EQ(p->GetPage(1)->TabIndex(), -1);
    EXPECT_EQ(p->GetPage(2)->PageIndex(), 2);
    // No sheet becomes active by itself.
    EXPECT_EQ(p->TabIndex(), -1);
    EXPECT_EQ(p->ActivePage(), nullptr);
    // Takes a sheet and has to arrive at the tab index: page 2 becomes tab 1.
    p->SetActivePage(p->GetPage(2));
    EXPECT_EQ(p->TabIndex(), 1);
    EXPECT_TRUE(p->GetPage(2)->Visible());
    // Showing the middle tab puts it in page order; the active sheet stays.
    p->GetPage(1)->SetTabVisible(true);
    EXPECT_EQ(TabCaptions(p), (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_EQ(p->ActivePage(), p->GetPage(2));
    // The active sheet is the same, but the tab put in before it moves its index from 1 to 2.
    EXPECT_EQ(p->TabIndex(), 2);
    // A caption change renames its tab.
    p->GetPage(0)->SetCaption("First");
    EXPECT_EQ(p->Tabs().Strings(0), "First");
    form->Free();
}

TEST_F(PageControl, HidingOrRemovingTheActiveTabMovesToTheTabAtItsPlace) {
    struct Case {
        const char* what;
        int active;      // tab made active first
        bool remove;     // remove the sheet instead of hiding its tab
        // The tab that moves into the freed place becomes active: with B gone from A, B, C, index
        // 1 is now C. After the last tab there is nothing to move up, so the index drops from 2 to
        // 1 and B follows.
        int tabIndex;    // afterwards
        const char* page;  // caption of the active page afterwards ("" none)
    } cases[] = {
        {"hide the middle tab", 1, false, 1, "C"},
        {"hide the last tab", 2, false, 1, "B"},
        {"remove the middle sheet", 1, true, 1, "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPagesForm* form = ShowPages({{"A", true}, {"B", true}, {"C", true}});
        TXPPageControl* p = form->Pages;
        p->SetTabIndex(c.active);
        TXPTabSheet* sheet = p->GetPage(c.active);
        // Deleting the sheet has to take it out of the control by itself, as nothing tells the
        // control beforehand.
        if (c.remove)
            delete sheet;
        else
            sheet->SetTabVisible(false);
        EXPECT_EQ(p->TabIndex(), c.tabIndex);
        ASSERT_NE(p->ActivePage(), nullptr);
        EXPECT_EQ(p->ActivePage()->Caption(), c.page);
        // Index and active page are kept separately visible to callers, so both must lead to the
        // same sheet.
        EXPECT_EQ(p->ActivePage(), p->Tabs().Objects(p->TabIndex()));
        form->Free();
    }
    TPagesForm* form = ShowPages({{"Only", true}});
    form->Pages->SetTabIndex(0);
    // With the only sheet gone there is no neighbour to move to, so index and page both fall back
    // to none.
    delete form->Pages->GetPage(0);
    EXPECT_EQ(form->Pages->PageCount(), 0);
    EXPECT_EQ(form->Pages->TabIndex(), -1);
    EXPECT_EQ(form->Pages->ActivePage(), nullptr);
    form->Free();
}

TEST_F(PageControl, SheetsTellWhenTheyAreShownAndHidden) {
    TPagesForm* form = ShowPages({{"A", true}, {"B", true}});
    TXPPageControl* p = form->Pages;
    for (int i = 0; i < 2; ++i) {
        TXPTabSheet* sheet = p->GetPage(i);
        // The index is captured by value, because the handlers run after the loop variable is
        // gone.
        sheet->OnShow = [form, i](void*) { form->Events.push_back("show " + std::to_string(i)); };
        sheet->OnHide = [form, i](void*) { form->Events.push_back("hide " + std::to_string(i)); };
    }
    p->SetTabIndex(0);
    p->SetTabIndex(1);
    // The new sheet is shown before the old one is hidden, and the change is told last. The first
    // switch hides nothing, as no sheet was active before it.
    EXPECT_EQ(form->Events, (std::vector<std::string>{"show 0", "change 0", "show 1", "hide 0", "change 1"}));
    EXPECT_FALSE(p->GetPage(0)->Visible());
    EXPECT_TRUE(p->GetPage(1)->Visible());
    form->Free();
}

TEST_F(PageControl, SetTabIndexClampsFiresChangeOnceAndNeverAsks) {
    TPagesForm* form = ShowPages({{"A", true}, {"B", true}, {"C", true}});
    TXPPageControl* p = form->Pages;
    struct Case {
        int index, expected;
        std::vector<std::string> events;
    } cases[] = {{1, 1, {"change 1"}}, {1, 1, {}}, {9, 2, {"change 2"}}, {-5, -1, {"change -1"}}, {-1, -1, {}}};
    for (const Case& c : cases) {
        form->Events.clear();
        p->SetTabIndex(c.index);
        EXPECT_EQ(p->TabIndex(), c.expected) << c.index;
        EXPECT_EQ(form->Events, c.events) << c.index;
    }
    form->Free();
}

TEST_F(PageControl, CtrlTabAsksFirstAndIsHandledEvenWhenRefused) {
    TPagesForm* form = ShowPages({{"A", true}, {"B", true}, {"C", true}});
    TXPPageControl* p = form->Pages;
    p->SetTabIndex(0);
    // Puts the focus inside the first sheet, so the key has to find its way from a field to the
    // page control.
    auto* field = new TTestField(form);
    field->SetName("Edit_Name");
    field->SetParent(p->GetPage(0));
    TFormDriver f(form);
    f.Focus("Edit_Name");
    form->Events.clear();
    form->AllowChange = false;
    f.PressKey("Ctrl+Tab");
    EXPECT_EQ(p->TabIndex(), 0);
    EXPECT_EQ(form->Events, std::vector<std::string>{"changing"});
    // A refused switch still uses up the key; otherwise Ctrl+Tab could have moved the focus out of
    // the field.
    EXPECT_EQ(f.FocusedName(), "Edit_Name");
    form->AllowChange = true;
    form->Events.clear();
    f.PressKey("Ctrl+Tab");
    EXPECT_EQ(p->TabIndex(), 1);
    // The change is told twice for a keyboard switch.
    EXPECT_EQ(form->Events, (std::vector<std::string>{"changing", "change 1", "change 1"}));
    f.PressKey("Ctrl+Shift+Tab");
    EXPECT_EQ(p->TabIndex(), 0);
    form->Free();
}

TEST_F(PageControl, AShortcutOfATabIsCheckedAgainstThePageAtTheTabsIndex) {
    struct Case {
        bool hiddenSheetEnabled;
        int tabIndex;
    } cases[] = {{true, 1}, {false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hiddenSheetEnabled);
        TPagesForm* form = ShowPages({{"&Alpha", true}, {"&Hidden", false}, {"&Charlie", true}});
        TXPPageControl* p = form->Pages;
        p->SetTabIndex(0);
        p->GetPage(1)->SetEnabled(c.hiddenSheetEnabled);
        TFormDriver(form).PressKey("Alt+C");
        EXPECT_EQ(p->TabIndex(), c.tabIndex);
        form->Free();
    }
}

TEST_F(PageControl, TabsThatDoNotFitScrollAndTheActiveTabIsBroughtIntoView) {
    TPagesForm* form = CreateForm<TPagesForm>(nullptr);
    // Narrow enough that six tabs with these captions cannot fit, which makes the scroller appear.
    form->SetClientSize(200, 150);
    for (int i = 0; i < 6; ++i) form->AddSheet("Sheet number " + std::to_string(i));
    form->Show();
    TXPPageControl* p = form->Pages;
    ASSERT_TRUE(p->Scroller()->Visible());
    EXPECT_EQ(p->Scroller()->Left() + p->Scroller()->Width(), p->Width());
    int last = p->Tabs().Count() - 1;
    // More steps than there are tabs, so this also shows that scrolling stops once the last tab
    // fits.
    for (int i = 0; i < 10; ++i) p->ScrollTabsBy(1);
    int first = p->FirstTab();
    EXPECT_GT(first, 0);
    // Tabs may use the row only up to the scroller's left edge, not the full width of the control.
    int available = p->Scroller()->Left();
    EXPECT_LE(p->GetTabRect(last).Right, available);
    // One step back pushes the last tab past the edge again, so the stop above was no further than
    // needed.
    p->ScrollTabs(first - 1);
    EXPECT_EQ(p->FirstTab(), first - 1);
    EXPECT_GT(p->GetTabRect(last).Right, available);
    // Choosing a tab that is scrolled off to the left brings it back into view, here by returning
    // to the start of the row.
    p->SetTabIndex(0);
    EXPECT_EQ(p->FirstTab(), 0);
    EXPECT_EQ(p->GetTabRect(0).Left, 5);
    // A tab scrolled off to the left is empty.
    p->ScrollTabs(2);
    EXPECT_EQ(p->GetTabRect(1), (TRect{0, 0, 0, 0}));
    form->Free();
}

TEST_F(PageControl, TabsAreSizedByCaptionAndImage) {
    TPagesForm* form = ShowPages({{"A", true}, {"Longer caption", true}});
    TXPPageControl* p = form->Pages;
    int plain = p->GetTabRect(0).Height();
    EXPECT_LT(plain, 20);
    EXPECT_GT(p->GetTabRect(1).Width(), p->GetTabRect(0).Width());
    // Tabs overlap their left neighbour.
    EXPECT_LT(p->GetTabRect(1).Left, p->GetTabRect(0).Right);
    TImageList images(nullptr);
    images.SetWidth(16);
    images.SetHeight(16);
    TBitmap picture;
    picture.SetWidth(16);
    picture.SetHeight(16);
    images.Add(&picture, nullptr);
    // Only the first sheet gets an image, yet both tabs must grow below, because the tabs of a row
    // share one height.
    p->GetPage(0)->SetImageIndex(0);
    p->SetImages(&images);
    EXPECT_GE(p->GetTabRect(0).Height(), 20);
    EXPECT_GE(p->GetTabRect(1).Height(), 20);
    EXPECT_GE(p->TabRowHeight(), 20);
    // The page area starts one pixel under the row of tabs, so it moves down when images make the
    // row higher.
    EXPECT_EQ(p->PageRect().Top, p->TabRowHeight() + 1);
    // The list is a local object; taking it off the control first means the form does not hold a
    // pointer to it while being freed.
    p->SetImages(nullptr);
    form->Free();
}

TEST_F(PageControl, PageIndexMovesASheetAndItsTab) {
    TPagesForm* form = ShowPages({{"A", true}, {"B", true}, {"C", true}});
    TXPPageControl* p = form->Pages;
    TXPTabSheet* a = p->GetPage(0);
    // An index past the end is cut to the last place, so 9 becomes 2 among three sheets, whereas a
    // negative one throws, as checked below.
    a->SetPageIndex(9);
    EXPECT_EQ(a->PageIndex(), 2);
    EXPECT_EQ(TabCaptions(p), (std::vector<std::string>{"B", "C", "A"}));
    // No sheet was active before, so the move itself also made this one active.
    EXPECT_EQ(p->TabIndex(), 2);
    EXPECT_EQ(p->ActivePage(), a);
    EXPECT_THROW(a->SetPageIndex(-1), std::exception);
    form->Free();
}

TEST_F(PageControl, OnlySheetsGoIntoAPageControlAndSheetsOnlyIntoOne) {
    TPagesForm* form = ShowPages({{"A", true}});
    auto* box = new TXPCheckBox(form);
    try {
        box->SetParent(form->Pages);
        // Reached only when SetParent did not throw, which would otherwise pass unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "TXPCheckBox can't be inserted into TXPPageControl.");
    }
    // The refusal comes before anything is changed, so the box is left without a parent.
    EXPECT_EQ(box->Parent(), nullptr);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    auto* sheet = new TXPTabSheet(form);
    try {
        sheet->SetParent(panel);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "TXPTabSheet can be inserted only in TXPCustomPageControl.");
    }
    // Given a page control as parent, a sheet joins it.
    sheet->SetParent(form->Pages);
    // Setting the parent does the same as SetPageControl: both sides know each other and the sheet
    // counts as a page.
    EXPECT_EQ(sheet->PageControl(), form->Pages);
    EXPECT_EQ(form->Pages->PageCount(), 2);
    form->Free();
}

}  // namespace

namespace {

// A sheet with no panel of its own still shows its colour under its
// labels, never the black of an unpainted buffer.
TEST_F(PageControl, ASheetFillsItselfWithItsColour) {
    TPagesForm* form = ShowPages({{"Plain", true}});
    TXPTabSheet* sheet = form->Pages->GetPage(0);
    sheet->SetColor(clWindow);
    form->Pages->SetActivePage(sheet);
    headless::PumpMessages();
    // Paints the form and its children at once, since the pixel is read straight from the surface
    // below.
    RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The sheet's middle on the form window's surface.
    TPoint point{sheet->ClientWidth() / 2, sheet->ClientHeight() / 2};
    // The pixel position goes from the sheet to the screen and then, less the window's corner,
    // onto the form's surface. With the middle at 300, 250 on the screen and the window at 100,
    // 50, pixel 200, 200 is read.
    ClientToScreen(sheet->Handle(), &point);
    TRect window;
    GetWindowRect(form->Handle(), &window);
    HDC dc = CreateCompatibleDC(nullptr);
    // The surface can be read only while selected into a device context. The previous object goes
    // back before the context is deleted, and the surface itself stays with the window.
    HGDIOBJ old = SelectObject(dc, headless::WindowSurface(form->Handle()));
    const TColor middle = static_cast<TColor>(GetPixel(dc, point.X - window.Left, point.Y - window.Top));
    SelectObject(dc, old);
    DeleteDC(dc);
    // clWindow names a system colour rather than a value, so it has to be turned into RGB before
    // it can equal a pixel.
    EXPECT_EQ(middle, ColorToRGB(clWindow));
    form->Free();
}

}  // namespace
