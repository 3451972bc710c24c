// The tree-list hint, the popup-below-a-button and the node under a popup
// menu's point.
#include "Forms.h"
#include "Menus.h"
#include "RT_DocumentUtils.h"
#include "dxTL.h"

void TreeListShowCellHint(const TPoint& mouse, TPoint& lastPoint, TdxTreeList* tree, TdxTreeListColumn* column) {
    if (!tree || (mouse.X == lastPoint.X && mouse.Y == lastPoint.Y)) return;
    lastPoint = mouse;
    if (Application) Application->CancelHint();
    TdxTreeListNode* node = tree->GetNodeAt(mouse.X, mouse.Y);
    if (!node || !column) {
        tree->SetHint(AnsiString());
        return;
    }
    tree->SetHint(node->Values(column));
    // As if the mouse had just moved there: the hint shows without waiting.
    if (Application) Application->ActivateHint(tree->ClientToScreen(mouse));
}

void PopupMenuBelowButton(TControl* button, TPopupMenu* menu) {
    if (!button || !menu) return;
    const TPoint at = button->ClientToScreen(TPoint{0, button->Height()});
    menu->Popup(at.X, at.Y);
}

TdxTreeListNode* NodeAtPopupPoint(TdxTreeList* tree) {
    if (!tree || !tree->PopupMenu()) return nullptr;
    const TPoint p = tree->ScreenToClient(tree->PopupMenu()->PopupPoint());
    return tree->GetNodeAt(p.X, p.Y);
}
