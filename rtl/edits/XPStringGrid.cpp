// The string grid.
#include "XPStringGrid.h"

#include <algorithm>

#include "ControlText.h"
#include "SysUtils.h"
#include "TestDriver.h"
#include "WinGdi.h"
#include "WinHeadless.h"

namespace {

// Reads "col,row" with optional blanks, so "2, 5" gives column 2 and row 5. The text is split at
// the first comma; a second one stays in the row part, which then isn't a number. Use col and row
// just when the result is true.
bool ParseCellArgument(const AnsiString& text, int& col, int& row) {
    const size_t comma = text.find(',');
    if (comma == AnsiString::npos) return false;
    return TryStrToInt(Trim(text.substr(0, comma)), col) && TryStrToInt(Trim(text.substr(comma + 1)), row);
}

}  // namespace

TXPStringGrid::TXPStringGrid(TComponent* owner) : TXPCustomControl(owner) {
    controlStyle_.Include(csClickEvents).Include(csDoubleClicks).Include(csOpaque);
    SetDoubleBuffered(true);
    SetParentColor(false);
    SetTabStop(true);
    SetBounds(Left(), Top(), 320, 120);
    colWidths_.assign(5, 64);
    vbar_ = CreateRowScrollBar(this);
    // The bar and SetTopRow call each other; the loop ends because both return early once the
    // value is unchanged.
    vbar_->OnChange = [this](void*) { SetTopRow(vbar_->Position()); };
}

TXPStringGrid::~TXPStringGrid() = default;

// Table -------------------------------------------------------------------------

void TXPStringGrid::SetColCount(int count) {
    // At least one column remains, so col_ has a valid value even in a grid without rows.
    count = std::max(1, count);
    colWidths_.resize(static_cast<size_t>(count), 64);
    // Every row holds exactly ColCount() texts; Cell and SetCell index on the strength of that.
    for (auto& row : cells_) row.resize(static_cast<size_t>(count));
    col_ = std::min(col_, count - 1);
    Invalidate();
}

void TXPStringGrid::SetRowCount(int count) {
    count = std::max(0, count);
    cells_.resize(static_cast<size_t>(count), std::vector<AnsiString>(colWidths_.size()));
    // row_ is -1 while the grid is empty. Shrinking moves it to the new last row, which gives -1
    // for a count of 0, and the first rows added make row 0 current, without asking OnSelectCell.
    if (row_ >= count) row_ = count - 1;
    if (row_ < 0 && count > 0) row_ = 0;
    UpdateScrollBar();
    // Passing the current value isn't idle: SetTopRow clamps it against the new row count.
    SetTopRow(topRow_);
    Invalidate();
}

AnsiString TXPStringGrid::Cell(int col, int row) const {
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return AnsiString();
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void TXPStringGrid::SetCell(int col, int row, const AnsiString& text) {
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return;
    cells_[static_cast<size_t>(row)][static_cast<size_t>(col)] = text;
    Invalidate();
}

void TXPStringGrid::AddRow(const std::vector<AnsiString>& texts) {
    // Grows the table first, then fills the new last row. Surplus texts are dropped and missing
    // ones leave empty cells.
    SetRowCount(RowCount() + 1);
    for (int c = 0; c < ColCount() && c < static_cast<int>(texts.size()); ++c)
        cells_.back()[static_cast<size_t>(c)] = texts[static_cast<size_t>(c)];
}

// Removes the rows but keeps the columns and their widths. topRow_ is zeroed before the scroll bar
// update, so the bar's OnChange finds nothing to do and OnTopLeftChanged isn't raised.
void TXPStringGrid::Clear() {
    cells_.clear();
    row_ = -1;
    col_ = 0;
    topRow_ = 0;
    UpdateScrollBar();
    Invalidate();
}

int TXPStringGrid::ColWidth(int col) const {
    return col >= 0 && col < ColCount() ? colWidths_[static_cast<size_t>(col)] : 0;
}

void TXPStringGrid::SetColWidth(int col, int width) {
    if (col < 0 || col >= ColCount()) return;
    colWidths_[static_cast<size_t>(col)] = std::max(0, width);
    Invalidate();
}

void TXPStringGrid::SetDefaultRowHeight(int height) {
    // The row height is part of the divisor in VisibleRowCount and MouseToCell, so it must not
    // reach 0.
    rowHeight_ = std::max(1, height);
    UpdateScrollBar();
    Invalidate();
}

void TXPStringGrid::SetRowSelect(bool v) {
    rowSelect_ = v;
    Invalidate();
}

// Current cell and scrolling ------------------------------------------------------

bool TXPStringGrid::SelectCell(int col, int row) {
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return false;
    bool canSelect = true;
    // Asked before anything changes, so the handler still finds the old current cell in the grid
    // and can refuse the move through canSelect. It is also asked when the cell is already
    // current.
    if (OnSelectCell) OnSelectCell(this, col, row, canSelect);
    if (!canSelect) return false;
    col_ = col;
    row_ = row;
    ScrollIntoView(row);
    Invalidate();
    return true;
}

// Counts whole rows, but at least one: at 20 pixels per row and line, a height of 119 gives 5.
// Before the window exists the outer height stands in for the client height.
int TXPStringGrid::VisibleRowCount() {
    const int height = HandleAllocated() ? ClientHeight() : Height();
    return std::max(1, height / (rowHeight_ + GridLineWidth()));
}

void TXPStringGrid::SetTopRow(int row) {
    // The last allowed top row fills the view to the end: 20 rows with 6 visible give 14.
    const int last = std::max(0, RowCount() - VisibleRowCount());
    row = std::clamp(row, 0, last);
    if (row == topRow_) return;
    // Stored before the bar is moved. The bar's OnChange calls back into this method, and that
    // inner call has to see the new value and return, or OnTopLeftChanged would be raised twice.
    topRow_ = row;
    if (vbar_->Position() != row) vbar_->SetPosition(row);
    Invalidate();
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}

// Scrolls no further than needed. With rows 0 to 5 in view, asking for row 8 makes 8 - 6 + 1 = 3
// the top row.
void TXPStringGrid::ScrollIntoView(int row) {
    if (row < topRow_)
        SetTopRow(row);
    else if (row >= topRow_ + VisibleRowCount())
        SetTopRow(row - VisibleRowCount() + 1);
}

void TXPStringGrid::UpdateScrollBar() {
    const int visible = VisibleRowCount();
    const bool show = RowCount() > visible;
    if (show != vbar_->Visible()) vbar_->SetVisible(show);
    // The order matters. A page of 0 keeps the old page from cutting down the new position, and
    // the real page follows the range because SetPageSize clamps to it. For 20 rows with 6 visible
    // the range is 0 to 19 and LastPosition() is 14, the same limit SetTopRow uses.
    vbar_->SetPageSize(0);
    vbar_->SetParams(std::min(topRow_, std::max(0, RowCount() - 1)), 0, std::max(0, RowCount() - 1));
    vbar_->SetPageSize(std::min(visible, std::max(0, RowCount() - 1)));
    // One row less than the view, so a row of the old page stays visible; KeyDown pages by the
    // same amount.
    vbar_->SetLargeChange(static_cast<uint16_t>(std::max(1, visible - 1)));
}

int TXPStringGrid::CellsWidth() { return ClientWidth() - (vbar_->Visible() ? vbar_->Width() : 0); }

// Client coordinates relative to the top row, without the grid lines. Rows above the view get a
// negative top; a cell outside the table gives an empty rectangle.
TRect TXPStringGrid::CellRect(int col, int row) {
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return TRect{0, 0, 0, 0};
    int left = 0;
    for (int c = 0; c < col; ++c) left += ColWidth(c) + GridLineWidth();
    const int top = (row - topRow_) * (rowHeight_ + GridLineWidth());
    return TRect{left, top, left + ColWidth(col), top + rowHeight_};
}

bool TXPStringGrid::MouseToCell(int x, int y, int& col, int& row) {
    col = row = -1;
    // Negative y must be refused before the division below, which rounds towards zero and would
    // place y = -5 in the top row.
    if (x < 0 || y < 0 || x >= CellsWidth()) return false;
    const int r = topRow_ + y / (rowHeight_ + GridLineWidth());
    if (r >= RowCount()) return false;
    int left = 0;
    for (int c = 0; c < ColCount(); ++c) {
        // The grid line right of a cell counts as part of it, so there are no dead pixels between
        // columns.
        const int right = left + ColWidth(c) + GridLineWidth();
        if (x < right) {
            col = c;
            row = r;
            return true;
        }
        left = right;
    }
    return false;
}

// Window ---------------------------------------------------------------------------

void TXPStringGrid::CreateParams(TCreateParams& params) {
    TXPCustomControl::CreateParams(params);
    params.ExStyle |= WS_EX_CLIENTEDGE;
    // Keeps the grid's own painting off the scroll bar, which is a child window.
    params.Style |= WS_CLIPCHILDREN;
}

void TXPStringGrid::CreateWnd() {
    TXPCustomControl::CreateWnd();
    // The client height is known from here on, so the number of visible rows may differ from the
    // earlier estimate.
    UpdateScrollBar();
}

void TXPStringGrid::KeyDown(WORD& key, TShiftState shift) {
    TXPCustomControl::KeyDown(key, shift);
    // The inherited call comes first; a key it has set to 0 counts as used up.
    if (key == 0 || RowCount() == 0) return;
    const int page = std::max(1, VisibleRowCount() - 1);
    int row = row_;
    switch (key) {
        case VK_UP: row -= 1; break;
        case VK_DOWN: row += 1; break;
        case VK_PRIOR: row -= page; break;
        case VK_NEXT: row += page; break;
        case VK_HOME: row = 0; break;
        case VK_END: row = RowCount() - 1; break;
        case VK_LEFT:
            if (!rowSelect_ && col_ > 0) SelectCell(col_ - 1, row_);
            return;
        case VK_RIGHT:
            if (!rowSelect_ && col_ + 1 < ColCount()) SelectCell(col_ + 1, row_);
            return;
        default: return;
    }
    // Clamping lets a page step stop at the edge: from row 18 of 20, five rows down ends at row
    // 19. The key is used up even if OnSelectCell refuses.
    SelectCell(col_, std::clamp(row, 0, RowCount() - 1));
    key = 0;
}

void TXPStringGrid::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_GETDLGCODE:
            TXPCustomControl::WndProc(m);
            m.Result |= DLGC_WANTARROWS;
            return;
        case WM_LBUTTONDOWN: {
            TXPCustomControl::WndProc(m);
            if (CanFocus() && !Focused()) SetFocus();
            int col = -1, row = -1;
            // A click is reported after the cell was hit and the selection accepted; a refused
            // cell gets no OnCellClick.
            if (MouseToCell(MessageX(m), MessageY(m), col, row) && SelectCell(col, row) && OnCellClick)
                OnCellClick(this, col, row);
            return;
        }
        case WM_MOUSEWHEEL: {
            // The high word is signed, with 120 for each wheel notch. A value of -240 gives -2
            // steps and moves the view down 6 rows.
            const int steps = static_cast<int16_t>(HIWORD(m.WParam)) / 120;
            if (steps != 0) SetTopRow(topRow_ - steps * 3);
            m.Result = 1;
            return;
        }
        case WM_SIZE:
            TXPCustomControl::WndProc(m);
            UpdateScrollBar();
            // A taller window shows more rows, which can lower the last allowed top row.
            SetTopRow(topRow_);
            return;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case CM_ENABLEDCHANGED:
            TXPCustomControl::WndProc(m);
            Invalidate();
            return;
        default: break;
    }
    TXPCustomControl::WndProc(m);
}

// Painting -------------------------------------------------------------------------

void TXPStringGrid::Paint() {
    TCanvas* c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Enabled() ? XPColorWindow : XPColorDisabled);
    c->FillRect(TRect{0, 0, ClientWidth(), ClientHeight()});
    const int width = CellsWidth();
    // One row more than fits whole, for the row cut off at the bottom edge.
    const int last = std::min(RowCount(), topRow_ + VisibleRowCount() + 1);
    c->Pen()->SetColor(clBtnFace);
    for (int row = topRow_; row < last; ++row) {
        for (int col = 0; col < ColCount(); ++col) {
            TRect r = CellRect(col, row);
            if (r.Left >= width) break;
            // Cuts the last column short where the scroll bar begins.
            r.Right = std::min(r.Right, width);
            DrawCell(col, row, r, row == row_ && (rowSelect_ || col == col_));
            // The grid lines right of and below the cell.
            c->MoveTo(r.Right, r.Top);
            // LineTo leaves out its end point, so one more pixel closes the corner.
            c->LineTo(r.Right, r.Bottom + 1);
            c->MoveTo(r.Left, r.Bottom);
            c->LineTo(r.Right + 1, r.Bottom);
        }
    }
    // With the current row scrolled out of the painted range, there is nothing to frame.
    if (Focused() && row_ >= topRow_ && row_ < last) {
        TRect f = rowSelect_ ? TRect{0, CellRect(0, row_).Top, width, CellRect(0, row_).Bottom} : CellRect(col_, row_);
        c->Brush()->SetColor(XPColorSelection);
        c->DrawFocusRect(f);
    }
}

void TXPStringGrid::DrawCell(int col, int row, const TRect& rect, bool selected) {
    TCanvas* c = Canvas();
    TColor back = selected ? XPColorSelection : XPColorWindow;
    TColor fore = selected ? XPColorSelectionText : Font()->Color();
    // Disabled colours replace the selection colours too, so a disabled grid shows no current
    // cell.
    if (!Enabled()) {
        back = XPColorDisabled;
        fore = XPColorGrayText;
    }
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(back);
    c->FillRect(rect);
    // Text that does not fit is cut at the cell's edge.
    TRect text{rect.Left + 2, rect.Top, rect.Right, rect.Bottom};
    const int saved = SaveDC(c->Handle());
    IntersectClipRect(c->Handle(), rect.Left, rect.Top, rect.Right, rect.Bottom);
    // The layout rectangle is 200 pixels wider than the cell, and the clip region set above does
    // the cutting. RestoreDC then lifts the clip, since Paint draws the grid lines outside the
    // cell.
    DrawControlText(c, TRect{text.Left, text.Top, text.Right + 200, text.Bottom}, AnsiToWide(Cell(col, row)), Font(),
                    fore, caLeft, clCenter, ctfNoPrefix | BaseTextFlags(), ceNone);
    RestoreDC(c->Handle(), saved);
}

// Test driver -------------------------------------------------------------------------

bool TXPStringGrid::DriverCommand(TDriverCommand& command) {
    int col = 0, row = 0;
    if (SameText(command.Verb, "rows")) {
        for (int r = 0; r < RowCount(); ++r) {
            for (int k = 0; k < ColCount(); ++k) command.Answer += (k ? "\t" : "") + Cell(k, r);
            command.Answer += "\n";
        }
        command.Done = true;
        return true;
    }
    if (SameText(command.Verb, "cell") || SameText(command.Verb, "clickcell")) {
        if (!ParseCellArgument(command.Argument, col, row) || row < 0 || row >= RowCount() || col < 0 ||
            col >= ColCount()) {
            command.Error = "no cell \"" + command.Argument + "\"";
            return true;
        }
        if (SameText(command.Verb, "cell")) {
            command.Answer = Cell(col, row);
        } else {
            if (!Visible() || !Enabled() || !HandleAllocated()) {
                command.Error = "Control '" + Name() + "' is disabled or invisible";
                return true;
            }
            // CellRect of a row outside the view would lie outside the client area, so the row is
            // brought into view before the click point is taken.
            ScrollIntoView(row);
            const TRect r = CellRect(col, row);
            headless::Click(Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
            // Messages are pumped before Done is set, so that the click's effects come before the
            // answer.
            headless::PumpMessages();
        }
        command.Done = true;
        return true;
    }
    return TXPCustomControl::DriverCommand(command);
}
