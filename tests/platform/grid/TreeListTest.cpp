// The tree list: nodes, moving, sorting, hit tests, focus and selection by
// mouse and keys, column sizing, in-place editing, drawing and dragging.
#include <gtest/gtest.h>

#include <cctype>

#include "GridTest.h"
#include "ImgList.h"
#include "WinHeadless.h"

namespace {

using headless::kCtrl;
using headless::kShift;

// The first-column texts in order, children indented by "-" per level.
std::string Outline(TdxTreeList* list) {
    std::string out;
    for (TdxTreeListNode* n = list->TopNode(); n; n = n->GetNext()) {
        if (!out.empty()) out += ",";
        // One dash per level: a root has none, and B1a, two levels down, reads "--B1a". Collapsed
        // children are listed too, so an outline does not depend on what is expanded.
        out += std::string(static_cast<size_t>(n->Level()), '-') + n->Strings(0);
    }
    return out;
}

// Returns the first node in tree order whose first-column text matches exactly, case included, or
// null. Most callers use the result unchecked, so the text must exist and should be unique in the
// list.
TdxTreeListNode* Find(TdxTreeList* list, const std::string& text) {
    for (TdxTreeListNode* n = list->TopNode(); n; n = n->GetNext())
        if (n->Strings(0) == text) return n;
    return nullptr;
}

// Digit runs by value, the rest without case: a stand-in for the control
// set's natural order, to see that the sort goes through the hook.
int DigitRunCompare(const AnsiString& a, const AnsiString& b) {
    // The two positions move separately because digit runs of equal value may differ in length, as
    // "007" and "7" do.
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isdigit(static_cast<unsigned char>(a[i])) && isdigit(static_cast<unsigned char>(b[j]))) {
            size_t i2 = i, j2 = j;
            while (i2 < a.size() && isdigit(static_cast<unsigned char>(a[i2]))) ++i2;
            while (j2 < b.size() && isdigit(static_cast<unsigned char>(b[j2]))) ++j2;
            // Whole runs are compared as numbers: for "Sheet10" and "Sheet2" the letters match,
            // then 10 against 2 returns 1, where a comparison by character would put "Sheet10"
            // first. A run has to fit a long.
            long x = std::stol(a.substr(i, i2 - i)), y = std::stol(b.substr(j, j2 - j));
            if (x != y) return x < y ? -1 : 1;
            i = i2;
            j = j2;
            continue;
        }
        // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative
        // values, for which its behaviour is undefined.
        int x = tolower(static_cast<unsigned char>(a[i])), y = tolower(static_cast<unsigned char>(b[j]));
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // At least one text is used up here. The one with less left comes first, so "x" stands before
    // "x1". What remains is compared rather than the full sizes, since runs with leading zeros may
    // have used up different lengths.
    return (a.size() - i) == (b.size() - j) ? 0 : ((a.size() - i) < (b.size() - j) ? -1 : 1);
}

// Adds to the shared form a small tree with known texts and a way to click a cell by node and
// column. Every call of Tree makes a further list at the same place on the form, so a test that
// needs several deletes each one before it makes the next.
class TreeList : public GridTest {
protected:
    // Roots A, B, C; B has children B1, B2; B1 has B1a.
    TdxTreeList* Tree() {
        TdxTreeList* list = MakeList({"Name", "Kind"});
        for (const char* t : {"A", "B", "C"}) list->Add()->SetStrings(0, t);
        TdxTreeListNode* b = Find(list, "B");
        b->AddChild()->SetStrings(0, "B1");
        b->AddChild()->SetStrings(0, "B2");
        Find(list, "B1")->AddChild()->SetStrings(0, "B1a");
        return list;
    }
    // The middle of a node's text cell in the first column.
    TPoint RowPoint(TdxTreeList* list, TdxTreeListNode* node, int column = 0) {
        // The column number counts visible columns only. Four pixels in from the left of the cell
        // is where the text begins, so a click there counts as one on the label and not on the
        // button or the image.
        TRect r = list->CellRect(node, list->VisibleColumns(column));
        return TPoint{r.Left + 4, (r.Top + r.Bottom) / 2};
    }
    // The row has to be on show, so tests that click children expand the tree first. The messages
    // are pumped before returning, and callers can check the result at once.
    void ClickRow(TdxTreeList* list, TdxTreeListNode* node, uint32_t modifiers = 0, int column = 0) {
        TPoint p = RowPoint(list, node, column);
        headless::Click(list->Handle(), p.X, p.Y, headless::MouseButton::Left, modifiers);
        headless::PumpMessages();
    }
};

TEST_F(TreeList, NodesKeepLevelsParentsAndOrder) {
    TdxTreeList* list = Tree();
    EXPECT_EQ(Outline(list), "A,B,-B1,--B1a,-B2,C");
    TdxTreeListNode* b1a = Find(list, "B1a");
    EXPECT_EQ(b1a->Level(), 2);
    EXPECT_EQ(b1a->Parent()->Strings(0), "B1");
    // Index counts among siblings from 0: B2 is the second child of B.
    EXPECT_EQ(Find(list, "B2")->Index(), 1);
    EXPECT_EQ(list->AbsoluteCount(), 6);
    // GetPrev runs through the tree order backwards, so from C it reaches the last node inside B
    // and not B itself.
    EXPECT_EQ(Find(list, "C")->GetPrev()->Strings(0), "B2");
    // B1a is a grandchild of B, so IsParentOf looks at more than the direct parent.
    EXPECT_TRUE(Find(list, "B")->IsParentOf(b1a));
    // Values of a column that was never written read empty.
    EXPECT_EQ(b1a->Strings(1), "");
    b1a->SetData(list);
    EXPECT_EQ(b1a->Data(), list);
}

TEST_F(TreeList, AListDeletedOnItsOwnLeavesItsParent) {
    TdxTreeList* list = Tree();
    int before = Form()->ControlCount();
    // The list gets the focus first, so that what is deleted is the focused control of the form.
    list->SetFocus();
    delete list;
    EXPECT_EQ(Form()->ControlCount(), before - 1);
    // The form still takes focus and paints with its remaining children.
    TdxTreeList* other = MakeList({"X"});
    other->SetFocus();
    // The point lies inside the new list, which starts at 10,10 on the form: it is 10,90 within
    // the list, below the header, where an empty list shows the window colour.
    EXPECT_EQ(ColorToRGB(PixelAt(Form(), 20, 100)), ColorToRGB(clWindow));
}

TEST_F(TreeList, MoveToPutsTheNodeWhereTheModeSays) {
    struct Case {
        const char* node;
        const char* destination;
        // natlInsert and natlInsertAfter place the node beside the destination, natlAddChild and
        // natlAddChildFirst at the end or start of its children. natlAdd makes it the last of the
        // destination's siblings: B1a added to A becomes a root after C. Children travel with
        // their node, as B1a does when B1 goes behind B2.
        TdxTreeListNodeAttachMode mode;
        const char* outline;
    } cases[] = {
        {"C", "A", natlInsert, "C,A,B,-B1,--B1a,-B2"},
        {"A", "C", natlInsertAfter, "B,-B1,--B1a,-B2,C,A"},
        {"A", "B", natlAddChild, "B,-B1,--B1a,-B2,-A,C"},
        {"C", "B", natlAddChildFirst, "A,B,-C,-B1,--B1a,-B2"},
        {"B1a", "A", natlAdd, "A,B,-B1,-B2,C,B1a"},
        {"B1", "B2", natlInsertAfter, "A,B,-B2,-B1,--B1a,C"},
        {"C", "B1a", natlInsert, "A,B,-B1,--C,--B1a,-B2"},
    };
    // Each case starts from a fresh tree, because a move changes the order that the next expected
    // outline is based on.
    for (const Case& c : cases) {
        TdxTreeList* list = Tree();
        EXPECT_TRUE(Find(list, c.node)->MoveTo(Find(list, c.destination), c.mode)) << c.node;
        EXPECT_EQ(Outline(list), c.outline) << c.node << " to " << c.destination;
        delete list;
    }
    TdxTreeList* list = Tree();
    // Under itself or its own child: refused, nothing moves.
    EXPECT_FALSE(Find(list, "B")->MoveTo(Find(list, "B1a"), natlAddChild));
    // A node is no valid destination for itself either, even when the mode would only put it
    // beside the destination.
    EXPECT_FALSE(Find(list, "B")->MoveTo(Find(list, "B"), natlInsert));
    EXPECT_EQ(Outline(list), "A,B,-B1,--B1a,-B2,C");
    EXPECT_EQ(Find(list, "B1a")->Level(), 2);
}

TEST_F(TreeList, DeletingNodesMovesFocusAndLeavesTheSelection) {
    TdxTreeList* list = Tree();
    // Without multi-select at most one node can be selected, and the test needs both B and C.
    list->SetOptions(list->Options() + TdxTreeListOptions{aoMultiSelect});
    std::vector<std::string> deleted;
    // The handler reads the text of the node, so it has to be called while the node is still
    // whole.
    list->OnDeletion = [&](void*, TdxTreeListNode* n) { deleted.push_back(n->Strings(0)); };
    list->SetFocusedNode(Find(list, "B"));
    Find(list, "B")->SetSelected(true);
    Find(list, "C")->SetSelected(true);
    Find(list, "B")->Delete();
    EXPECT_EQ(Outline(list), "A,C");
    // Children go first, the last child first.
    EXPECT_EQ((std::vector<std::string>{"B2", "B1a", "B1", "B"}), deleted);
    ASSERT_NE(list->FocusedNode(), nullptr);
    // The focus was on the deleted B and goes to the next root, C, not back to A.
    EXPECT_EQ(list->FocusedNode()->Strings(0), "C");
    ASSERT_EQ(list->SelectedCount(), 1);
    EXPECT_EQ(list->SelectedNodes(0)->Strings(0), "C");
    list->ClearNodes();
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->FocusedNode(), nullptr);
    EXPECT_EQ(list->SelectedCount(), 0);
}

TEST_F(TreeList, SortingGoesThroughTheModuleCompare) {
    TdxTreeList* list = MakeList({"Sheet"});
    for (const char* t : {"Sheet10", "sheet2", "Sheet1", "Sheet2"}) list->Add()->SetStrings(0, t);
    TdxTreeListColumn* col = list->Columns(0);
    col->SetSorted(csUp);
    // Without a hook: plain text order without case; equal texts keep the
    // order they were made in.
    EXPECT_EQ(Outline(list), "Sheet1,Sheet10,sheet2,Sheet2");
    SetTreeListSortCompare(DigitRunCompare);
    // Sorts the nodes again now that the compare has changed.
    list->SortNodes();
    EXPECT_EQ(Outline(list), "Sheet1,sheet2,Sheet2,Sheet10");
    col->SetSorted(csDown);
    // Descending order turns the compare round but not the ties: "sheet2" and "Sheet2" are equal
    // and stay in the order they were made in.
    EXPECT_EQ(Outline(list), "Sheet10,sheet2,Sheet2,Sheet1");
}

TEST_F(TreeList, HeaderClicksSortAndShiftKeepsTheOtherColumns) {
    SetTreeListSortCompare(DigitRunCompare);
    TdxTreeList* list = MakeList({"Name", "Kind"});
    list->SetOptions(list->Options() + TdxTreeListOptions{aoAutoSort});
    struct Row {
        const char* name;
        const char* kind;
    } rows[] = {{"U10", "b"}, {"U2", "a"}, {"U1", "b"}, {"U3", "a"}};
    for (const Row& r : rows) {
        TdxTreeListNode* n = list->Add();
        n->SetStrings(0, r.name);
        n->SetStrings(1, r.kind);
    }
    int headerY = list->HeaderHeight() / 2;
    // Twenty pixels into the column keeps the click away from the header edge, where it would
    // count as sizing.
    int kindX = list->ColumnLeft(list->Columns(1)) + 20;
    int nameX = 20;
    headless::Click(list->Handle(), kindX, headerY);
    headless::PumpMessages();
    EXPECT_EQ(list->Columns(1)->Sorted(), csUp);
    // Kind gives a for U2 and U3 and b for U10 and U1. Rows that tie there follow their
    // first-column text, which puts U1 before U10 although U10 was added first.
    EXPECT_EQ(Outline(list), "U2,U3,U1,U10");
    // Shift: Name joins as the second sort column.
    headless::Click(list->Handle(), nameX, headerY, headless::MouseButton::Left, kShift);
    headless::PumpMessages();
    EXPECT_EQ(list->SortColumnCount(), 2);
    headless::Click(list->Handle(), nameX, headerY, headless::MouseButton::Left, kShift);
    headless::PumpMessages();
    EXPECT_EQ(list->Columns(0)->Sorted(), csDown);
    // Kind is still the first key, ascending, and the second Shift click turned Name to
    // descending: within a that gives U3, U2 and within b U10, U1.
    EXPECT_EQ(Outline(list), "U3,U2,U10,U1");
    // A plain click sorts by that column alone.
    headless::Click(list->Handle(), nameX, headerY);
    headless::PumpMessages();
    EXPECT_EQ(list->SortColumnCount(), 1);
    EXPECT_EQ(list->Columns(1)->Sorted(), csNone);
    EXPECT_EQ(Outline(list), "U1,U2,U3,U10");
    // Without automatic sorting a header click does nothing.
    list->SetOptions(list->Options() - TdxTreeListOptions{aoAutoSort});
    headless::Click(list->Handle(), nameX, headerY);
    headless::PumpMessages();
    // Had this click counted, the column would have changed from csUp to csDown, as Name did on
    // its second click above.
    EXPECT_EQ(list->Columns(0)->Sorted(), csUp);
}

TEST_F(TreeList, ChildrenAreSortedWithinTheirParents) {
    SetTreeListSortCompare(DigitRunCompare);
    TdxTreeList* list = MakeList({"Name"});
    TdxTreeListNode* p = list->Add();
    p->SetStrings(0, "P");
    for (const char* t : {"x20", "x3", "x100"}) p->AddChild()->SetStrings(0, t);
    list->Add()->SetStrings(0, "A");
    list->Columns(0)->SetSorted(csUp);
    // The roots are sorted among themselves and P takes its children along. By value 3, 20, 100 is
    // the order; as plain text x100 would come first.
    EXPECT_EQ(Outline(list), "A,P,-x3,-x20,-x100");
}

TEST_F(TreeList, HitTestsTellWhatLiesUnderAPoint) {
    TdxTreeList* list = Tree();
    // With images set, a 16 pixel icon stands between the button and the text. The x values in the
    // cases below count on that width.
    auto* images = new TImageList(Form());
    images->SetWidth(16);
    images->SetHeight(16);
    list->SetImages(images);
    TdxTreeListNode* b = Find(list, "B");
    // B starts expanded, so that the click on its button further down has something to collapse.
    b->Expand(false);
    // The cell starts where the text does. Going left from it come a gap of 2 and the image of 16,
    // then the button, so Left - 8 falls on the image and Left - 26 on the button.
    TRect cell = list->CellRect(b, list->Columns(0));
    int y = (cell.Top + cell.Bottom) / 2;
    int edge = list->ColumnDisplayWidth(list->Columns(0));
    struct Case {
        const char* what;
        int x, y;
        TdxTreeListHitTest hit;
        // An empty text means that no node is expected under the point, as in the header and below
        // the rows.
        const char* node;
    } cases[] = {
        {"header", 40, 3, htHeader, ""},
        {"column edge", edge + 1, 3, htColumnEdge, ""},
        {"expand button", cell.Left - 16 - 2 - 8, y, htButton, "B"},
        {"indent of a leaf", cell.Left - 16 - 2 - 8, (list->CellRect(Find(list, "A"), list->Columns(0)).Top + 5),
         htIndent, "A"},
        {"image", cell.Left - 8, y, htIcon, "B"},
        {"text", cell.Left + 3, y, htLabel, "B"},
        {"after the text", edge - 5, y, htRight, "B"},
        {"second column", edge + 20, y, htLabel, "B"},
        {"below the rows", 40, 190, htBelow, ""},
    };
    for (const Case& c : cases) {
        TdxTreeListHitInfo hit = list->GetHitInfo(TPoint{c.x, c.y});
        EXPECT_EQ(hit.HitTest, c.hit) << c.what;
        EXPECT_EQ(hit.Node ? hit.Node->Strings(0) : "", c.node) << c.what;
    }
    // A click on the button expands and collapses without focusing.
    headless::Click(list->Handle(), cell.Left - 26, y);
    headless::PumpMessages();
    EXPECT_FALSE(b->Expanded());
    EXPECT_EQ(Outline(list), "A,B,-B1,--B1a,-B2,C");  // all nodes, shown or not
    // The rectangle of C is asked for after the collapse, since C's row moves up when the children
    // of B are hidden.
    EXPECT_EQ(list->GetNodeAt(40, list->CellRect(Find(list, "C"), list->Columns(0)).Top + 3),
              Find(list, "C"));
}

TEST_F(TreeList, ClicksAndKeysFocusAndSelect) {
    TdxTreeList* list = Tree();
    list->SetOptions(list->Options() + TdxTreeListOptions{aoMultiSelect});
    // The children need rows on show before they can be clicked.
    list->FullExpand();
    // Lists the selected texts in tree order, not in the order they were clicked.
    auto selected = [&] {
        std::string s;
        for (TdxTreeListNode* n = list->TopNode(); n; n = n->GetNext())
            if (n->Selected()) s += n->Strings(0) + " ";
        return s;
    };
    ClickRow(list, Find(list, "A"));
    EXPECT_EQ(selected(), "A ");
    // Shift selects the whole range from the last plain click, A, down to B1, so B in between is
    // included.
    ClickRow(list, Find(list, "B1"), kShift);
    EXPECT_EQ(selected(), "A B B1 ");
    ClickRow(list, Find(list, "C"), kCtrl);
    EXPECT_EQ(selected(), "A B B1 C ");
    // Ctrl on a selected row takes it out of the selection but still moves the focus to it, which
    // is why B is focused and not selected.
    ClickRow(list, Find(list, "B"), kCtrl);
    EXPECT_EQ(selected(), "A B1 C ");
    EXPECT_EQ(list->FocusedNode(), Find(list, "B"));
    ClickRow(list, Find(list, "B2"));
    EXPECT_EQ(selected(), "B2 ");
    // Keys: Down and Up move, Home and End jump, Left goes to the parent
    // and collapses, Right expands.
    struct Key {
        int key;
        uint32_t modifiers;
        const char* focused;
    } keys[] = {
        {VK_DOWN, 0, "C"},     {VK_UP, 0, "B2"}, {VK_HOME, 0, "A"},  {VK_END, 0, "C"},
        {VK_UP, kShift, "B2"}, {VK_LEFT, 0, "B"}, {VK_LEFT, 0, "B"}, {VK_DOWN, 0, "C"},
    };
    // The keys build on each other, starting from B2. The first Left goes to its parent B, the
    // second finds B expanded and collapses it with the focus unmoved, and Down then skips the
    // hidden children and lands on C.
    for (const Key& k : keys) {
        headless::PressKey(k.key, k.modifiers);
        headless::PumpMessages();
        ASSERT_NE(list->FocusedNode(), nullptr);
        EXPECT_EQ(list->FocusedNode()->Strings(0), k.focused) << "key " << k.key;
    }
    EXPECT_FALSE(Find(list, "B")->Expanded());
    // From C, Up reaches B because its children are hidden, and Right then expands it.
    headless::PressKey(VK_UP);
    headless::PressKey(VK_RIGHT);
    headless::PumpMessages();
    EXPECT_TRUE(Find(list, "B")->Expanded());
    headless::PressKey('A', kCtrl);
    headless::PumpMessages();
    EXPECT_EQ(list->SelectedCount(), 6);
}

TEST_F(TreeList, NodesThatMayNotBeSelectedStayUnselected) {
    TdxTreeList* list = Tree();
    list->SetOptions(list->Options() + TdxTreeListOptions{aoMultiSelect});
    list->FullExpand();
    // Refuses B and B1, the two nodes with children. The Shift range from A to C covers all six
    // nodes and so selects only four.
    list->OnCanNodeSelected = [](void*, TdxTreeListNode* n, bool& allow) { allow = !n->HasChildren(); };
    ClickRow(list, Find(list, "A"));
    ClickRow(list, Find(list, "C"), kShift);
    std::string s;
    for (int i = 0; i < list->SelectedCount(); ++i) s += list->SelectedNodes(i)->Strings(0) + " ";
    EXPECT_EQ(s, "A B1a B2 C ");
    // Without multi-select one node at most.
    list->SetOptions(list->Options() - TdxTreeListOptions{aoMultiSelect});
    // Taking the option away cuts the four selected nodes down to one at once.
    EXPECT_EQ(list->SelectedCount(), 1);
}

TEST_F(TreeList, ColumnsSizeByTheHeaderEdgeOrShareTheWidth) {
    TdxTreeList* list = MakeList({"One", "Two"});
    list->Columns(0)->SetWidth(100);
    list->Columns(1)->SetWidth(50);
    // With a width of 100 the right edge of the first header is at x = 100, so the press takes
    // hold of the edge. Moving to 140 adds 40 to the width.
    headless::MouseDown(list->Handle(), 100, 3);
    headless::MouseMove(list->Handle(), 140, 3);
    headless::MouseUp(list->Handle(), 140, 3);
    headless::PumpMessages();
    EXPECT_EQ(list->Columns(0)->Width(), 140);
    // Not below the minimum, and not at all when sizing is off.
    headless::MouseDown(list->Handle(), 140, 3);
    headless::MouseMove(list->Handle(), 2, 3);
    headless::MouseUp(list->Handle(), 2, 3);
    headless::PumpMessages();
    EXPECT_EQ(list->Columns(0)->Width(), list->Columns(0)->MinWidth());
    // Puts the edge back at 100, where the next press expects it. With sizing off that press must
    // not take hold of it.
    list->Columns(0)->SetWidth(100);
    list->Columns(0)->SetSizing(false);
    headless::MouseDown(list->Handle(), 100, 3);
    headless::MouseMove(list->Handle(), 150, 3);
    headless::MouseUp(list->Handle(), 150, 3);
    headless::PumpMessages();
    EXPECT_EQ(list->Columns(0)->Width(), 100);
    // Dragging a header sideways moves its column, when moving is on.
    list->SetOptions(list->Options() + TdxTreeListOptions{aoAutoSort});
    // Ten pixels into the second header is clear of its edge, so the drag moves the column and
    // does not size it.
    int twoX = list->ColumnLeft(list->Columns(1)) + 10;
    auto dragHeader = [&](int from, int to) {
        headless::MouseDown(list->Handle(), from, 3);
        headless::MouseMove(list->Handle(), to, 3);
        headless::MouseUp(list->Handle(), to, 3);
        headless::PumpMessages();
    };
    dragHeader(twoX, 20);
    EXPECT_EQ(list->Columns(0)->Caption(), "One");  // not without the option
    list->SetOptions(list->Options() + TdxTreeListOptions{aoColumnMoving});
    dragHeader(twoX, 20);
    EXPECT_EQ(list->Columns(0)->Caption(), "Two");
    EXPECT_EQ(list->Columns(1)->Caption(), "One");
    EXPECT_EQ(list->Columns(0)->Sorted(), csNone);  // a move is not a sorting click
    // Puts One back in first place, with its width of 100 before the 50 of Two. The shares below
    // are worked out from that order.
    list->Columns(0)->SetIndex(1);
    list->SetOptions(list->Options() + TdxTreeListOptions{aoAutoWidth});
    int client = list->ClientWidth();
    EXPECT_EQ(list->ColumnDisplayWidth(list->Columns(0)) + list->ColumnDisplayWidth(list->Columns(1)), client);
    // The client width is shared in proportion to the set widths, 100 of 150 for One. Two gets the
    // rest, so rounding leaves no gap.
    EXPECT_EQ(list->ColumnDisplayWidth(list->Columns(0)), client * 100 / 150);
    list->Columns(1)->SetVisible(false);
    // A hidden column takes no share, and the only visible one fills the client width.
    EXPECT_EQ(list->ColumnDisplayWidth(list->Columns(0)), client);
}

// A check column: a click on an editable cell toggles it between its two
// values (OnChange names the node); read-only columns and lists keep theirs.
TEST_F(TreeList, ACheckColumnTogglesItsValueOnAClick) {
    TdxTreeList* list = Tree();
    TdxTreeListColumn* check = list->Columns(1);
    check->SetCheckValues("True", "False");
    TdxTreeListNode* a = Find(list, "A");
    a->SetValues(check, "True");
    Find(list, "C")->SetValues(check, "False");
    std::vector<std::string> changed;
    // The sender is the changed node and not the column, hence the cast.
    check->OnChange = [&](void* sender) { changed.push_back(static_cast<TdxTreeListNode*>(sender)->Strings(0)); };
    // The rows run in order on one tree, so each starts from what the last one left: A goes from
    // True to False and back, C from False to True, and then a read-only column and a read-only
    // list each keep True.
    const struct {
        const char* row;
        bool columnReadOnly, listReadOnly;
        const char* after;
    } cases[] = {{"A", false, false, "False"}, {"A", false, false, "True"}, {"C", false, false, "True"},
                 {"A", true, false, "True"}, {"C", false, true, "True"}};
    for (const auto& k : cases) {
        // Both flags are set in every round, so none is carried over from the case before.
        check->SetReadOnly(k.columnReadOnly);
        list->SetReadOnly(k.listReadOnly);
        ClickRow(list, Find(list, k.row), 0, 1);
        EXPECT_EQ(Find(list, k.row)->Values(check), k.after) << k.row;
    }
    // The two read-only cases add no entry: OnChange follows a real change, not the click.
    EXPECT_EQ(changed, (std::vector<std::string>{"A", "A", "C"}));
    // The first column is no check column: a click there changes nothing.
    list->SetReadOnly(false);
    ClickRow(list, a, 0, 0);
    EXPECT_EQ(a->Values(check), "True");
    EXPECT_EQ(a->Strings(0), "A");
}

TEST_F(TreeList, ATextCellIsEditedInPlace) {
    TdxTreeList* list = Tree();
    std::vector<std::string> edited;
    list->OnEdited = [&](void*, TdxTreeListNode* n) { edited.push_back(n->Strings(0)); };
    TdxTreeListNode* a = Find(list, "A");
    EXPECT_FALSE(list->EnableUnicodeSupport());
    // The first click only focuses the cell; it takes a click on a cell already focused to edit
    // it.
    ClickRow(list, a);
    EXPECT_FALSE(list->Editing());
    // A second click on the focused cell opens the editor over it.
    ClickRow(list, a);
    ASSERT_TRUE(list->Editing());
    TdxInplaceEdit* editor = list->InplaceEditor();
    EXPECT_TRUE(editor->IsTextEditor());
    EXPECT_EQ(editor->Parent(), list);
    EXPECT_EQ(editor->BoundsRect(), list->CellRect(a, list->Columns(0)));
    EXPECT_TRUE(editor->Focused());
    headless::TypeText("Alpha");
    headless::PressKey(VK_RETURN);
    headless::PumpMessages();
    EXPECT_FALSE(list->Editing());
    // The typed text replaced the old "A" instead of being added to it.
    EXPECT_EQ(a->Strings(0), "Alpha");
    EXPECT_EQ(edited, std::vector<std::string>{"Alpha"});
    // When the editor closes, the focus returns to the list. The keys typed next depend on this.
    EXPECT_TRUE(list->Focused());
    // Escape leaves the value; typing on the focused cell starts editing.
    headless::PressKey(VK_F2);
    headless::TypeText("x");
    headless::PressKey(VK_ESCAPE);
    headless::PumpMessages();
    EXPECT_EQ(a->Strings(0), "Alpha");
    // This letter both opens the editor and becomes its first character, so nothing is lost and
    // the old "Alpha" is replaced.
    headless::TypeText("Q");
    headless::PressKey(VK_RETURN);
    headless::PumpMessages();
    EXPECT_EQ(a->Strings(0), "Q");
    // One entry each for "Alpha" and "Q"; the edit left with Escape adds none.
    EXPECT_EQ(edited.size(), 2u);
}

TEST_F(TreeList, EditorsAreRefusedWhereTheListSaysSo) {
    TdxTreeList* list = Tree();
    TdxTreeListNode* a = Find(list, "A");
    // ShowEditor works on the focused cell, so a node needs the focus before a refusal says
    // anything about the case being tried.
    list->SetFocusedNode(a);
    struct Case {
        const char* what;
        std::function<void()> set;
        std::function<void()> undo;
    } cases[] = {
        {"read-only column", [&] { list->Columns(0)->SetReadOnly(true); },
         [&] { list->Columns(0)->SetReadOnly(false); }},
        {"read-only list", [&] { list->SetReadOnly(true); }, [&] { list->SetReadOnly(false); }},
        {"no editing", [&] { list->SetOptions(list->Options() - TdxTreeListOptions{aoEditing}); },
         [&] { list->SetOptions(list->Options() + TdxTreeListOptions{aoEditing}); }},
        {"OnEditing refuses", [&] { list->OnEditing = [](void*, TdxTreeListNode*, bool& allow) { allow = false; }; },
         [&] { list->OnEditing = nullptr; }},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_FALSE(list->ShowEditor()) << c.what;
        EXPECT_FALSE(list->Editing()) << c.what;
        // Each reason is lifted again before the next is set, so every refusal has a single cause.
        // The ShowEditor after the loop succeeds only if all of them are gone.
        c.undo();
    }
    EXPECT_TRUE(list->ShowEditor());
    // A value refused by the column's validation is not posted.
    list->CancelEditor();
    // The editor still opens with this handler set. The refusal comes when Return tries to post,
    // and the cell keeps "A".
    list->Columns(0)->OnValidate = [](void*, bool& accept) { accept = false; };
    ASSERT_TRUE(list->ShowEditor());
    headless::TypeText("Z");
    headless::PressKey(VK_RETURN);
    headless::PumpMessages();
    EXPECT_EQ(a->Strings(0), "A");
}

TEST_F(TreeList, APickListCellTakesOneOfItsItems) {
    TdxTreeList* list = MakeList({"Layer", "Target"});
    TdxTreeListColumn* target = list->Columns(1);
    target->SetEditorKind(ekPickList);
    for (const char* t : {"Top Layer", "Mid Layer 1", "Bottom Layer"}) target->PickItems()->Add(t);
    TdxTreeListNode* n = list->Add();
    n->SetStrings(0, "TOP");
    n->SetStrings(1, "Top Layer");
    int changes = 0;
    target->OnChange = [&](void*) { ++changes; };
    list->SetFocusedNode(n);
    list->SetFocusedColumn(target);
    ASSERT_TRUE(list->ShowEditor());
    auto* pick = dynamic_cast<TdxInplacePickEdit*>(list->InplaceEditor());
    ASSERT_NE(pick, nullptr);
    // The editor opens on the cell's present value, "Top Layer", which is item 0.
    EXPECT_EQ(pick->ItemIndex(), 0);
    headless::PressKey(VK_DOWN);
    headless::PressKey(VK_DOWN);
    headless::PressKey(VK_DOWN);
    headless::PumpMessages();
    // Three presses over three items: the first two go to 1 and 2, and the third stays on the last
    // item and does not wrap round.
    EXPECT_EQ(pick->ItemIndex(), 2);
    headless::TypeText("m");
    headless::PressKey(VK_RETURN);
    headless::PumpMessages();
    EXPECT_EQ(n->Strings(1), "Mid Layer 1");
    // Down changed the item twice, from 0 to 1 and to 2, and "m" changed it once more. The third
    // Down and the Return changed nothing and are not counted.
    EXPECT_EQ(changes, 3);
}

// Makes an ordinary text editor with a name on it, so that the test can tell from the name which
// factory was used.
TdxInplaceEdit* MakeMarkedEditor(TdxTreeList* owner) {
    auto* e = new TdxInplaceTextEdit(owner);
    e->SetName("UnicodeEditor");
    return e;
}

TEST_F(TreeList, TheUnicodeSwitchChoosesTheRegisteredEditors) {
    RegisterUnicodeInplaceEditor(ekText, MakeMarkedEditor);
    TdxTreeList* list = Tree();
    list->SetFocusedNode(Find(list, "A"));
    ASSERT_TRUE(list->ShowEditor());
    // The factory is registered already, but the switch is still off, so the list makes its own
    // editor, which has no name.
    EXPECT_EQ(list->InplaceEditor()->Name(), "");
    list->CancelEditor();
    list->SetEnableUnicodeSupport(true);
    ASSERT_TRUE(list->ShowEditor());
    EXPECT_EQ(list->InplaceEditor()->Name(), "UnicodeEditor");
    list->CancelEditor();
    // Passing null withdraws the factory. The list then falls back to its own editor although the
    // switch is still on, and the factory does not stay registered for later tests.
    RegisterUnicodeInplaceEditor(ekText, nullptr);
    ASSERT_TRUE(list->ShowEditor());
    EXPECT_EQ(list->InplaceEditor()->Name(), "");
}

TEST_F(TreeList, CellsPaintSelectionAndOwnerDrawing) {
    TdxTreeList* list = Tree();
    list->SetFocusedNode(Find(list, "A"));
    TRect a = list->CellRect(Find(list, "A"), list->Columns(0));
    TRect c = list->CellRect(Find(list, "C"), list->Columns(0));
    list->SetFocus();
    // Five pixels from the right and three from the top is clear of the short text, so the pixel
    // shows the cell's background.
    EXPECT_EQ(ColorToRGB(PixelAt(list, a.Right - 5, a.Top + 3)), ColorToRGB(clHighlight));
    EXPECT_EQ(ColorToRGB(PixelAt(list, c.Right - 5, c.Top + 3)), ColorToRGB(clWindow));
    EXPECT_EQ(ColorToRGB(PixelAt(list, 5, 5)), ColorToRGB(clBtnFace));  // header
    list->OnCustomDrawCell = [](void*, TdxTreeListCustomDraw& d) {
        // The node is tested but not the column, so both cells of C get this colour and text.
        if (d.Node->Strings(0) == "C") {
            d.Color = static_cast<TColor>(RGB(255, 200, 200));
            d.Text = "C (2 unmapped)";
        }
    };
    EXPECT_EQ(PixelAt(list, c.Right - 5, c.Top + 3), static_cast<TColor>(RGB(255, 200, 200)));
    // The node's own value is not changed by what the handler drew.
    EXPECT_EQ(Find(list, "C")->Strings(0), "C");
    list->OnCustomDrawCell = [](void*, TdxTreeListCustomDraw& d) {
        d.Canvas->Brush()->SetColor(clLime);
        d.Canvas->FillRect(d.Rect);
        // Done tells the list that the cell is finished; without it the normal drawing could cover
        // the fill.
        d.Done = true;
    };
    EXPECT_EQ(ColorToRGB(PixelAt(list, c.Right - 5, c.Top + 3)), ColorToRGB(clLime));
    list->Invalidate();
    SavePng(list, "treelist.png");
}

TEST_F(TreeList, NodesAreDraggedOntoOtherNodes) {
    TdxTreeList* list = Tree();
    list->SetDragMode(dmAutomatic);
    list->FullExpand();
    TdxTreeListHitTest overHit = htNowhere;
    // Accepts only a drag that began in this list and is over the image or text of a node. overHit
    // keeps the last result, to be checked after the drop.
    list->OnDragOver = [&](void*, void* source, int x, int y, TDragState, bool& accept) {
        overHit = list->GetHitTestInfoAt(x, y);
        accept = source == list && (overHit == htIcon || overHit == htLabel);
    };
    std::string dropped;
    list->OnDragDrop = [&](void*, void*, int x, int y) {
        TdxTreeListNode* target = list->GetNodeAt(x, y);
        // The dragged node is taken from the focus: the press that began the drag focused A, and
        // that must still hold at the drop.
        list->FocusedNode()->MoveTo(target, natlAddChild);
        dropped = target->Strings(0);
    };
    TPoint from = RowPoint(list, Find(list, "A"));
    TPoint to = RowPoint(list, Find(list, "C"));
    headless::MouseDown(list->Handle(), from.X, from.Y);
    headless::PumpMessages();
    // Checked before any move, so it shows that the press alone sets the focus, which the drop
    // handler relies on.
    EXPECT_EQ(list->FocusedNode(), Find(list, "A"));
    headless::MouseMove(list->Handle(), from.X, from.Y + 10);
    headless::MouseMove(list->Handle(), to.X, to.Y);
    headless::MouseUp(list->Handle(), to.X, to.Y);
    headless::PumpMessages();
    EXPECT_EQ(overHit, htLabel);
    EXPECT_EQ(dropped, "C");
    // A was added as a child of C, so it now comes last, one level down.
    EXPECT_EQ(Outline(list), "B,-B1,--B1a,-B2,C,-A");
}

}  // namespace
