// Drags one node of a tree list onto another with the mouse, as a user does,
// for the tests of every wizard whose trees take drops.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "WinHeadless.h"
#include "dxTL.h"

namespace quorintest {

// Drags the first node showing from onto the first showing to (a point on
// its text), with Ctrl held when copy.
inline void DragNode(TdxTreeList* tree, const std::string& from, const std::string& to, bool copy) {
    auto centre = [tree](const std::string& text) {
        for (TdxTreeListNode* n = tree->TopNode(); n; n = n->GetNext())
            if (n->Strings(0) == text) {
                const TRect r = tree->CellRect(n, tree->Columns(0));
                const int y = (r.Top + r.Bottom) / 2;
                for (int x = r.Left; x < r.Right; x += 2)
                    if (tree->GetHitTestInfoAt(x, y) == htLabel) return TPoint{x + 4, y};
            }
        ADD_FAILURE() << "no node " << text;
        return TPoint{0, 0};
    };
    // Two presses at one point in a row would be a double click.
    static int press = 0;
    TPoint a = centre(from);
    const TPoint b = centre(to);
    a.X += (press++ % 2) * 8;
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE ctrl = keys[VK_CONTROL];
    keys[VK_CONTROL] = copy ? 0x80 : 0;
    SetKeyboardState(keys);
    headless::MouseDown(tree->Handle(), a.X, a.Y);
    headless::PumpMessages();
    headless::MouseMove(tree->Handle(), a.X, a.Y + 10);
    headless::MouseMove(tree->Handle(), b.X, b.Y);
    headless::MouseUp(tree->Handle(), b.X, b.Y);
    headless::PumpMessages();
    keys[VK_CONTROL] = ctrl;
    SetKeyboardState(keys);
}

}  // namespace quorintest
