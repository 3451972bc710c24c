// The tree routines the importer wizards share: the row under the mouse
// cursor and the hint of the row under the pointer.
#include <gtest/gtest.h>

#include <memory>

#include "Forms.h"
#include "WizardControls.h"
#include "dxTL.h"

namespace {

// Shows a tree of two rows and probes one point on the second row and one below both. The lookup
// by cursor and the hint by point must agree on the row.
TEST(WizardTreeRoutines, TheRowUnderTheCursorAndItsHint) {
    std::unique_ptr<TForm> form(CreateForm<TForm>(nullptr));
    form->SetClientWidth(300);
    form->SetClientHeight(200);
    TdxTreeList* tree = wizardui::Tree(form.get(), form.get(), "Tree_Test", {"Files"}, true, nullptr);
    tree->SetBounds(0, 0, 300, 200);
    for (const char* text : {"/a/one.cpa", "/a/two.csa"}) tree->Add()->SetStrings(0, text);
    form->Show();
    const TRect second = tree->CellRect(tree->Items(1), tree->Columns(0));
    // The rows fill only the top of the 200 pixel high tree, so (150, 190) lies on empty space. It
    // comes second so that the hint left by the first case has to be cleared.
    const struct {
        TPoint at;  // in the tree
        const char* row;
    } cases[] = {{{second.Left + 4, (second.Top + second.Bottom) / 2}, "/a/two.csa"}, {{150, 190}, nullptr}};
    for (const auto& k : cases) {
        const TPoint screen = tree->ClientToScreen(k.at);
        // TreeListNodeAtCursor is given no point, so the real cursor is moved first, in screen
        // coordinates.
        SetCursorPos(screen.X, screen.Y);
        TdxTreeListNode* node = wizardui::TreeListNodeAtCursor(tree);
        EXPECT_EQ(node ? std::string(node->Strings(0)) : std::string("none"), k.row ? k.row : "none");
        TPoint last{-1, -1};
        wizardui::TreeListHintAtPoint(tree, k.at.X, k.at.Y, last);
        EXPECT_EQ(std::string(tree->Hint()), k.row ? k.row : "");
        EXPECT_EQ(last.X, k.at.X);
    }
    EXPECT_EQ(wizardui::TreeListNodeAtCursor(nullptr), nullptr);
}

}  // namespace
