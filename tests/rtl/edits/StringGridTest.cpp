// The string grid: cells and their rectangles, the current cell by mouse
// and keys, the scroll bar that comes with more rows than fit, the top row
// by wheel and keys with its notice, refused selections, the driver verbs
// and a picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GridTest.h"
#include "TestDriver.h"
#include "WinHeadless.h"
#include "XPStringGrid.h"

namespace {

class StringGrid : public GridTest {
protected:
    // Three columns of 103, 20 and 125 pixels, rows 18 high, as the
    // translate dialog has them.
    TXPStringGrid* Make(int rows, int height = 100) {
        auto* g = new TXPStringGrid(Form());
        g->SetName("Grid");
        g->SetParent(Form());
        g->SetBounds(10, 10, 280, height);
        g->SetColCount(3);
        g->SetColWidth(0, 103);
        g->SetColWidth(1, 20);
        g->SetColWidth(2, 125);
        g->SetDefaultRowHeight(18);
        for (int r = 0; r < rows; ++r) g->AddRow({"Layer " + std::to_string(r), "=>", "Top Layer"});
        headless::PumpMessages();
        return g;
    }
    void ClickCell(TXPStringGrid* g, int col, int row) {
        const TRect r = g->CellRect(col, row);
        headless::Click(g->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        headless::PumpMessages();
    }
};

TEST_F(StringGrid, CellsKeepTheirTextsAndPlaces) {
    TXPStringGrid* g = Make(3);
    EXPECT_EQ(g->RowCount(), 3);
    EXPECT_EQ(g->Cell(0, 2), "Layer 2");
    EXPECT_EQ(g->Cell(2, 0), "Top Layer");
    EXPECT_EQ(g->Cell(3, 0), "");   // outside: empty
    EXPECT_EQ(g->Cell(0, 3), "");
    g->SetCell(5, 5, "nowhere");    // outside: nothing happens
    EXPECT_EQ(g->RowCount(), 3);
    g->SetCell(2, 1, "Bottom Layer");
    EXPECT_EQ(g->Cell(2, 1), "Bottom Layer");

    // One pixel of grid line after each column and row.
    const struct {
        int col, row;
        TRect rect;
    } cases[] = {{0, 0, {0, 0, 103, 18}}, {1, 0, {104, 0, 124, 18}}, {2, 1, {125, 19, 250, 37}}, {2, 2, {125, 38, 250, 56}}};
    for (const auto& k : cases) {
        const TRect r = g->CellRect(k.col, k.row);
        EXPECT_EQ(r.Left, k.rect.Left) << k.col << "," << k.row;
        EXPECT_EQ(r.Top, k.rect.Top) << k.col << "," << k.row;
        EXPECT_EQ(r.Right, k.rect.Right) << k.col << "," << k.row;
        EXPECT_EQ(r.Bottom, k.rect.Bottom) << k.col << "," << k.row;
        int col = -1, row = -1;
        EXPECT_TRUE(g->MouseToCell(r.Left + 1, r.Top + 1, col, row));
        EXPECT_EQ(col, k.col);
        EXPECT_EQ(row, k.row);
    }
    int col = 0, row = 0;
    EXPECT_FALSE(g->MouseToCell(10, 3 * 19 + 2, col, row));  // below the last row
    EXPECT_EQ(row, -1);

    g->Clear();
    EXPECT_EQ(g->RowCount(), 0);
    EXPECT_EQ(g->Row(), -1);
}

TEST_F(StringGrid, AClickMakesTheCellCurrentUnlessTheGridRefuses) {
    TXPStringGrid* g = Make(3);
    std::vector<std::pair<int, int>> clicked;
    g->OnCellClick = [&](void*, int col, int row) { clicked.push_back({col, row}); };
    EXPECT_EQ(g->Row(), 0);  // the first row is current once there are rows
    ClickCell(g, 2, 1);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->Col(), 2);
    EXPECT_TRUE(g->Focused());
    ClickCell(g, 0, 2);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 1}, {0, 2}}), clicked);

    g->OnSelectCell = [](void*, int, int row, bool& can) { can = row != 0; };
    ClickCell(g, 1, 0);
    EXPECT_EQ(g->Row(), 2);  // refused: no move and no click notice
    EXPECT_EQ(clicked.size(), 2u);
    EXPECT_FALSE(g->SelectCell(0, 7));
}

TEST_F(StringGrid, MoreRowsThanFitBringTheScrollBarAndTheTopRowMoves) {
    TXPStringGrid* few = Make(2);
    EXPECT_FALSE(few->VerticalBar()->Visible());
    delete few;

    TXPStringGrid* g = Make(20, 100);  // 100 pixels hold five rows of 19
    EXPECT_TRUE(g->VerticalBar()->Visible());
    EXPECT_EQ(g->VisibleRowCount(), 5);
    int moved = 0;
    g->OnTopLeftChanged = [&](void*) { ++moved; };

    g->SetFocus();
    headless::PressKey(VK_END);
    headless::PumpMessages();
    EXPECT_EQ(g->Row(), 19);
    EXPECT_EQ(g->TopRow(), 15);  // the last row scrolled into view
    EXPECT_EQ(g->VerticalBar()->Position(), 15);
    EXPECT_EQ(moved, 1);
    // A scrolled row's rectangle is counted from the top row.
    EXPECT_EQ(g->CellRect(0, 16).Top, 19);

    headless::MouseWheel(120);  // three rows up
    headless::PumpMessages();
    EXPECT_EQ(g->TopRow(), 12);
    EXPECT_EQ(moved, 2);

    headless::PressKey(VK_HOME);
    headless::PumpMessages();
    EXPECT_EQ(g->Row(), 0);
    EXPECT_EQ(g->TopRow(), 0);
    headless::PressKey(VK_DOWN);
    headless::PumpMessages();
    EXPECT_EQ(g->Row(), 1);

    g->SetTopRow(100);  // no further than the last page
    EXPECT_EQ(g->TopRow(), 15);
    g->VerticalBar()->SetPosition(3);  // the bar scrolls the rows
    EXPECT_EQ(g->TopRow(), 3);
}

TEST_F(StringGrid, TheDriverReadsAndClicksCellsAndThePictureShowsTheRows) {
    TXPStringGrid* g = Make(8, 100);
    TFormDriver f(Form());
    EXPECT_EQ(f.Command("cell", "Grid", "0,3"), "Layer 3");
    f.Command("clickcell", "Grid", "2,7");  // scrolled into view first
    EXPECT_EQ(g->Row(), 7);
    EXPECT_EQ(g->TopRow(), 3);
    const AnsiString rows = f.Command("rows", "Grid");
    EXPECT_EQ(rows.substr(0, 21), "Layer 0\t=>\tTop Layer\n");
    EXPECT_THROW(f.Command("cell", "Grid", "9,0"), Exception);
    EXPECT_THROW(f.Command("cell", "Grid", "no cell"), Exception);

    // The current row is drawn selected, the others on the window colour.
    g->SetRowSelect(true);
    g->SetTopRow(0);
    g->SetRow(1);
    EXPECT_NE(PixelAt(g, 60, g->CellRect(0, 1).Top + 2), PixelAt(g, 60, g->CellRect(0, 2).Top + 2));
    EXPECT_GT(std::filesystem::file_size(SavePng(g, "string-grid.png")), 200u);
}

}  // namespace
