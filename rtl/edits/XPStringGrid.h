// The control set's string grid: a table of text cells with columns of
// their own widths, rows of one height, the current cell (drawn over the
// whole row when rows are selected as a whole), a vertical scroll bar of its
// own, mouse and keys. Cells are not edited in place: a dialog puts its own
// editor over a cell (CellRect and OnTopLeftChanged tell it where and when).
#pragma once

#include <functional>
#include <vector>

#include "Classes.h"
#include "XPControls.h"
#include "XPScrolls.h"

class TXPStringGrid;

// Asked before a cell becomes current; clearing canSelect keeps the old one.
using TXPSelectCellEvent = std::function<void(void* sender, int col, int row, bool& canSelect)>;

class TXPStringGrid : public TXPCustomControl {
public:
    explicit TXPStringGrid(TComponent* owner);
    ~TXPStringGrid() override;

    int ColCount() const { return static_cast<int>(colWidths_.size()); }
    void SetColCount(int count);
    int RowCount() const { return static_cast<int>(cells_.size()); }
    // Keeps the cells of the rows that stay; new rows are empty.
    void SetRowCount(int count);
    // Empty outside the table; writing outside it does nothing.
    AnsiString Cell(int col, int row) const;
    void SetCell(int col, int row, const AnsiString& text);
    // The texts of one row, one per column.
    void AddRow(const std::vector<AnsiString>& texts);
    // No rows left; the current cell goes back to the first.
    void Clear();

    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    int DefaultRowHeight() const { return rowHeight_; }
    void SetDefaultRowHeight(int height);
    int GridLineWidth() const { return 1; }
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool v);

    // The current cell; -1 for the row while there are none.
    int Col() const { return col_; }
    int Row() const { return row_; }
    // Makes the cell current (when OnSelectCell lets it) and scrolls it into
    // view; false when it was refused or lies outside the table.
    bool SelectCell(int col, int row);
    void SetRow(int row) { SelectCell(col_, row); }
    void SetCol(int col) { SelectCell(col, row_); }

    int TopRow() const { return topRow_; }
    void SetTopRow(int row);
    // Rows that fit wholly into the client area (at least one).
    int VisibleRowCount();
    TCustomXPScrollBar* VerticalBar() const { return vbar_; }

    // Client rectangle of a cell (as if the row were shown when it is
    // scrolled out); an empty rectangle outside the table.
    TRect CellRect(int col, int row);
    // The cell under a client point; false (and -1, -1) when there is none.
    bool MouseToCell(int x, int y, int& col, int& row);

    TXPSelectCellEvent OnSelectCell;
    // The top row changed (scrolling, keys, wheel).
    TNotifyEvent OnTopLeftChanged;
    // A cell was clicked with the left button (after it became current).
    std::function<void(void* sender, int col, int row)> OnCellClick;

    // Test driver verbs: "cell" answers the text of the cell "col,row";
    // "clickcell" clicks into the middle of that cell (scrolled into view);
    // "rows" answers every row, cells joined by tabs, one row per line.
    bool DriverCommand(TDriverCommand& command) override;

protected:
    void Paint() override;
    void WndProc(TMessage& message) override;
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    virtual void DrawCell(int col, int row, const TRect& rect, bool selected);

private:
    int CellsWidth();
    void UpdateScrollBar();
    void ScrollIntoView(int row);

    std::vector<int> colWidths_;
    std::vector<std::vector<AnsiString>> cells_;
    int rowHeight_ = 24;
    int topRow_ = 0;
    int col_ = 0;
    int row_ = -1;
    bool rowSelect_ = false;
    TCustomXPScrollBar* vbar_ = nullptr;
};
