// The tree-list and menu helpers of the wizards: the cell hint, the menu
// below a button and the node under the menu's point.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Forms.h"
#include "Menus.h"
#include "RT_DocumentUtils.h"
#include "RT_Startup.h"
#include "StdCtrls.h"
#include "dxTL.h"

QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace {

// A visible form with a tree list of two columns and three rows, whose size texts derive from the
// names, as in "third size". The form owns the tree, so only the form is held by a smart pointer.
struct TreeForm {
    std::unique_ptr<TForm> form;
    TdxTreeList* tree = nullptr;
    TdxTreeListColumn* names = nullptr;
    TdxTreeListColumn* sizes = nullptr;
    TreeForm() : form(CreateForm<TForm>(nullptr)) {
        form->SetClientWidth(300);
        form->SetClientHeight(200);
        tree = new TdxTreeList(form.get());
        tree->SetParent(form.get());
        tree->SetBounds(10, 20, 280, 170);
        tree->SetShowHint(true);
        names = tree->CreateColumn();
        sizes = tree->CreateColumn();
        for (const char* row : {"first", "second", "third"}) {
            TdxTreeListNode* node = tree->Add();
            node->SetValues(names, row);
            node->SetValues(sizes, AnsiString(row) + " size");
        }
        form->Show();
    }
    // A point in the names column: four pixels in from the cell's left edge and halfway down the
    // row. It is in the tree's own coordinates, so a caller that needs a screen point has to
    // convert it.
    TPoint MiddleOf(int row) {
        const TRect r = tree->CellRect(tree->Items(row), names);
        return TPoint{r.Left + 4, (r.Top + r.Bottom) / 2};
    }
};

TEST(TreeListHelpers, TheCellHintShowsTheNodesTextInTheGivenColumnOncePerPoint) {
    TreeForm f;
    struct Case {
        int row;  // -1: below the rows
        TdxTreeListColumn* column;
        // With no row under the point or no column given, the hint becomes empty and the old one
        // does not linger.
        const char* hint;
    } cases[] = {{1, f.names, "second"}, {2, f.sizes, "third size"}, {-1, f.names, ""}, {0, nullptr, ""}};
    for (const Case& c : cases) {
        // The tree is 170 pixels high, so a y of 165 lies near its bottom edge, well below the
        // three rows.
        const TPoint at = c.row >= 0 ? f.MiddleOf(c.row) : TPoint{40, 165};
        // Differs from the points tested, so the first call takes its point as new. The helper
        // stores that point here, which is how it recognises a repeat.
        TPoint last{-1, -1};
        f.tree->SetHint("stale");
        TreeListShowCellHint(at, last, f.tree, c.column);
        EXPECT_EQ(std::string(f.tree->Hint()), c.hint) << c.row;
        EXPECT_EQ(last.X, at.X);
        EXPECT_EQ(last.Y, at.Y);
        // The same point again changes nothing.
        f.tree->SetHint("kept");
        TreeListShowCellHint(at, last, f.tree, c.column);
        EXPECT_EQ(std::string(f.tree->Hint()), "kept") << c.row;
    }
}

TEST(TreeListHelpers, TheMenuPopsUpBelowTheButtonAndTheNodeUnderItsPointIsFound) {
    TreeForm f;
    auto* button = new TButton(f.form.get());
    button->SetParent(f.form.get());
    button->SetBounds(200, 0, 60, 18);
    auto* menu = new TPopupMenu(f.form.get());
    PopupMenuBelowButton(button, menu);
    EXPECT_EQ(menu->PopupCount(), 1);
    // The button is 18 pixels high, so (0, 18) is its lower left corner; the menu expects that
    // point in screen coordinates.
    const TPoint corner = button->ClientToScreen(TPoint{0, 18});
    EXPECT_EQ(menu->PopupPoint().X, corner.X);
    EXPECT_EQ(menu->PopupPoint().Y, corner.Y);

    // Without a popup menu there is no node.
    EXPECT_EQ(NodeAtPopupPoint(f.tree), nullptr);
    f.tree->SetPopupMenu(menu);
    struct Case {
        int row;
        const char* node;
    } cases[] = {{0, "first"}, {2, "third"}, {-1, nullptr}};
    for (const Case& c : cases) {
        // Popup takes screen coordinates while the rows are known in the tree's, so the point is
        // converted here and the helper has to convert it back to find the node.
        const TPoint at = f.tree->ClientToScreen(c.row >= 0 ? f.MiddleOf(c.row) : TPoint{40, 165});
        menu->Popup(at.X, at.Y);
        TdxTreeListNode* node = NodeAtPopupPoint(f.tree);
        EXPECT_EQ(node ? std::string(node->Values(f.names)) : std::string("none"), c.node ? c.node : "none");
    }
    // A null tree is answered with no node, like a tree without a menu.
    EXPECT_EQ(NodeAtPopupPoint(nullptr), nullptr);
}

}  // namespace
