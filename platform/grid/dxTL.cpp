// The tree list control: layout, painting, mouse, keys and in-place editing.
#include "dxTL.h"

#include <algorithm>

#include "SysUtils.h"
#include "TestDriver.h"
#include "WinGdi.h"

namespace {

// Posted to the tree list: lParam = an editor to free (it may still be in
// its own message handler when it is closed).
constexpr UINT QM_FREEEDITOR = CM_BASE + 0x300;
// Posted by an editor that lost the focus: post its value.
constexpr UINT QM_EDITOREXIT = CM_BASE + 0x301;

// One slot per editor kind. A null slot means that the list's own text or pick-list editor serves
// that kind.
TdxInplaceEditFactory g_unicodeFactories[kEditorKindCount] = {};

constexpr int kImageWidth = 16;
// Pixels on either side of a column's right edge that still count as the edge, so the grip is 7
// pixels wide.
constexpr int kEdgeGrip = 3;

}  // namespace

// A later registration for the same kind replaces the earlier one for new editors, while a painter
// already cached for that kind stays in use. The kind is used as an array index and must be below
// kEditorKindCount.
void RegisterUnicodeInplaceEditor(TdxTreeListEditorKind kind, TdxInplaceEditFactory factory) {
    g_unicodeFactories[kind] = factory;
}

TdxTreeList::TdxTreeList(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 250, 150);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
    // Paint fills the whole client area itself, so nothing beneath needs to be painted first.
    controlStyle_.Include(csOpaque);
    options_ = TdxTreeListOptions{aoColumnSizing, aoShowRoot, aoShowButtons, aoShowHeader, aoEditing};
}

TdxTreeList::~TdxTreeList() {
    // Nodes go before the columns and editors (owned components) go.
    selection_.clear();
    focused_ = nullptr;
    editNode_ = nullptr;
    roots_.clear();
    // The columns are still alive at this point and are freed later with the owned components.
    // Clearing the back pointer keeps them from reaching a list that is already half destroyed.
    for (TdxTreeListColumn* c : columns_) c->treeList_ = nullptr;
}

// Drops pointers to components that are being destroyed elsewhere. An emptied painter slot is
// harmless, because Painter fills it again on the next use.
void TdxTreeList::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == images_) images_ = nullptr;
    if (component == editor_) editor_ = nullptr;
    for (auto& row : painters_)
        for (auto& p : row)
            if (p == component) p = nullptr;
}

// Inside BeginUpdate and EndUpdate no repaint is requested, so a bulk change does not invalidate
// the window for each node.
void TdxTreeList::Changed() {
    if (updateCount_ == 0) Invalidate();
}

void TdxTreeList::BeginUpdate() { ++updateCount_; }

// Updates nest, and only the outermost call sorts. A surplus call is ignored, so the count never
// goes below zero here.
void TdxTreeList::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) SortNodes();
}

void TdxTreeList::SetOptions(TdxTreeListOptions options) {
    options_ = options;
    // Leaving multi-select with several rows selected keeps only the focused one. With no focused
    // node the selection ends up empty.
    if (!options_.Contains(aoMultiSelect) && selection_.size() > 1) {
        TdxTreeListNode* keep = focused_;
        ClearSelection();
        if (keep) keep->SetSelected(true);
    }
    Changed();
}

void TdxTreeList::SetImages(TCustomImageList* images) {
    if (images_) images_->RemoveFreeNotification(this);
    images_ = images;
    if (images_) images_->FreeNotification(this);
    Changed();
}

// ---------------------------------------------------------------------------
// Columns and nodes

TdxTreeListColumn* TdxTreeList::CreateColumn() {
    auto* c = new TdxTreeListColumn(this);
    // The number only grows and does not depend on the column's place, so moving a column with
    // SetIndex is no reason to renumber it.
    c->valueIndex_ = nextValueIndex_++;
    columns_.push_back(c);
    Changed();
    return c;
}

TdxTreeListColumn* TdxTreeList::ColumnByName(const AnsiString& name) const {
    for (TdxTreeListColumn* c : columns_)
        if (SameText(c->Name(), name)) return c;
    return nullptr;
}

int TdxTreeList::VisibleColumnCount() const {
    return static_cast<int>(std::count_if(columns_.begin(), columns_.end(), [](auto* c) { return c->Visible(); }));
}

// The index counts shown columns only, since the decrement runs just for a visible one. With A
// hidden and B and C shown, index 1 gives C. An index out of range gives null.
TdxTreeListColumn* TdxTreeList::VisibleColumns(int index) const {
    for (TdxTreeListColumn* c : columns_)
        if (c->Visible() && index-- == 0) return c;
    return nullptr;
}

void TdxTreeList::NodeAdded(TdxTreeListNode* node) {
    // The number follows creation, not place: a node made by AddFirst stands first but has the
    // highest number so far.
    node->order_ = nextOrder_++;
    Changed();
}

TdxTreeListNode* TdxTreeList::Add() {
    roots_.emplace_back(new TdxTreeListNode(this, nullptr));
    NodeAdded(roots_.back().get());
    return roots_.back().get();
}

TdxTreeListNode* TdxTreeList::AddFirst() {
    roots_.emplace(roots_.begin(), new TdxTreeListNode(this, nullptr));
    NodeAdded(roots_.front().get());
    return roots_.front().get();
}

// A child node passes the request to its parent, so the new node becomes its sibling at the same
// level. A null argument appends a new root at the end.
TdxTreeListNode* TdxTreeList::Insert(TdxTreeListNode* before) {
    if (before && before->parent_) return before->parent_->InsertChild(before);
    int at = before ? before->Index() : Count();
    auto it = roots_.emplace(roots_.begin() + at, new TdxTreeListNode(this, nullptr));
    NodeAdded(it->get());
    return it->get();
}

// Must run while the node is still linked into the tree, because the new focus is looked up from
// its siblings and parent. It clears the pointers that the list keeps to the node: edited,
// selected, anchor, clicked and focused.
void TdxTreeList::NodeRemoving(TdxTreeListNode* node) {
    if (OnDeletion) OnDeletion(this, node);
    if (node == editNode_) CancelEditor();
    if (node->selected_) {
        node->selected_ = false;
        selection_.erase(std::remove(selection_.begin(), selection_.end(), node), selection_.end());
    }
    if (node == anchor_) anchor_ = nullptr;
    if (node == clickedFocused_) clickedFocused_ = nullptr;
    if (node == focused_) {
        // The focus moves to a neighbour, as the user would expect.
        TdxTreeListNode* next = node->GetNextSibling();
        if (!next) next = node->GetPrevSibling();
        if (!next) next = node->parent_;
        // Set directly and not through SetFocusedNode, so neither the virtual FocusChanged nor the
        // selection follows; only OnChangeNode is fired. In a data-bound grid the current record
        // therefore stays where it is while rows are deleted.
        focused_ = next;
        if (OnChangeNode) OnChangeNode(this, node, next);
    }
}

int TdxTreeList::AbsoluteCount() const {
    int n = 0;
    for (TdxTreeListNode* p = TopNode(); p; p = p->GetNext()) ++n;
    return n;
}

void TdxTreeList::ClearNodes() {
    BeginUpdate();
    while (!roots_.empty()) roots_.back()->Delete();
    topIndex_ = 0;
    // Lowers the count by hand where EndUpdate would also sort; there is nothing left to sort.
    // Nested in a caller's update, the count stays above zero and Changed does nothing.
    --updateCount_;
    Changed();
}

void TdxTreeList::FullExpand() {
    BeginUpdate();
    for (auto& n : roots_) n->Expand(true);
    // Expanding changes no order, so the count is lowered without the sort that EndUpdate would
    // do. FullCollapse does the same.
    --updateCount_;
    Changed();
}

void TdxTreeList::FullCollapse() {
    BeginUpdate();
    for (auto& n : roots_) n->Collapse(true);
    --updateCount_;
    Changed();
}

// Lists the rows from top to bottom, leaving out nodes under a collapsed one. An index into this
// list is the row number that topIndex_, painting and hit testing use. The list is built afresh on
// each call, so call it once per operation and not inside a loop over rows.
std::vector<TdxTreeListNode*> TdxTreeList::DisplayedNodes() {
    std::vector<TdxTreeListNode*> out;
    std::vector<TdxTreeListNode*> stack;
    // Pushed in reverse, so that the first node is popped first. With A expanded over A1 and A2,
    // and B after it, the stack goes B, A, then B, A2, A1, and the result is A, A1, A2, B.
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        TdxTreeListNode* n = stack.back();
        stack.pop_back();
        out.push_back(n);
        if (n->expanded_)
            for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) stack.push_back(it->get());
    }
    return out;
}

// ---------------------------------------------------------------------------
// Focus and selection

bool TdxTreeList::CanSelect(TdxTreeListNode* node) {
    bool allow = true;
    if (OnCanNodeSelected) OnCanNodeSelected(this, node, allow);
    return allow;
}

// Moves the focus in a fixed order: close the editor, show the node, select it, then tell the
// others. Focusing the node that already has the focus does nothing, not even selecting it, which
// is why FocusAndSelect selects by itself.
void TdxTreeList::SetFocusedNode(TdxTreeListNode* node) {
    if (node == focused_) return;
    // Closing posts the value to the old cell and may run handlers that move the focus, so
    // focused_ is read only after it.
    if (editor_) CloseEditor();
    TdxTreeListNode* old = focused_;
    focused_ = node;
    if (node) {
        // MakeNodeVisible searches the displayed rows, and a node under a collapsed parent is not
        // among them, so the parents are opened first.
        for (TdxTreeListNode* p = node->parent_; p; p = p->parent_) p->Expand(false);
        MakeNodeVisible(node);
        if (!options_.Contains(aoMultiSelect)) {
            ClearSelection();
            node->SetSelected(true);
        }
    }
    // The virtual hook runs before the event. In the data-bound grid the node's record is thus
    // already current when the OnChangeNode handler runs.
    FocusChanged(old, node);
    if (OnChangeNode) OnChangeNode(this, old, node);
    Changed();
}

void TdxTreeList::SetFocusedColumn(TdxTreeListColumn* column) {
    focusedColumn_ = column;
    Changed();
}

void TdxTreeList::ClearSelection() {
    if (selection_.empty()) return;
    // Writes the flags directly, so selection_ does not change during the loop and
    // OnSelectionChanged fires once for the whole set.
    for (TdxTreeListNode* n : selection_) n->selected_ = false;
    selection_.clear();
    if (OnSelectionChanged) OnSelectionChanged(this);
    Changed();
}

void TdxTreeList::SelectAll() {
    if (!options_.Contains(aoMultiSelect)) return;
    // Takes the displayed rows only; children of a collapsed node are not selected.
    for (TdxTreeListNode* n : DisplayedNodes()) n->SetSelected(true);
}

// Replaces the selection with the rows between both nodes, ends included, in either order: from
// row 5 to row 2 selects rows 2 to 5. If one of them is not displayed, the selection stays as it
// was.
void TdxTreeList::SelectRange(TdxTreeListNode* from, TdxTreeListNode* to) {
    std::vector<TdxTreeListNode*> rows = DisplayedNodes();
    auto a = std::find(rows.begin(), rows.end(), from);
    auto b = std::find(rows.begin(), rows.end(), to);
    if (a == rows.end() || b == rows.end()) return;
    if (a > b) std::swap(a, b);
    ClearSelection();
    for (auto it = a; it <= b; ++it) (*it)->SetSelected(true);
}

void TdxTreeList::ToggleSelected(TdxTreeListNode* node) { node->SetSelected(!node->selected_); }

// Shift selects from the anchor and leaves the anchor in place, so after a click on row 2, Shift
// on row 5 and then on row 3 ends with rows 2 to 3. Ctrl toggles one row and moves the anchor to
// it. Without multi-select, or with Shift alone before an anchor is set, the node becomes the only
// one selected.
void TdxTreeList::FocusAndSelect(TdxTreeListNode* node, TShiftState shift) {
    if (!node) return;
    bool multi = options_.Contains(aoMultiSelect);
    if (multi && shift.Contains(ssShift) && anchor_) {
        SetFocusedNode(node);
        SelectRange(anchor_, node);
    } else if (multi && shift.Contains(ssCtrl)) {
        SetFocusedNode(node);
        ToggleSelected(node);
        anchor_ = node;
    } else {
        SetFocusedNode(node);
        // Needed although SetFocusedNode may have selected the node: that call returns early for
        // the focused node and does not select at all in multi-select mode.
        ClearSelection();
        node->SetSelected(true);
        anchor_ = node;
    }
}

// Scrolls no further than needed. With top row 0 and 10 rows visible, row 12 makes row 3 the top
// one, so that 12 is the last in view. A row already in view causes no scrolling.
void TdxTreeList::MakeNodeVisible(TdxTreeListNode* node) {
    if (!node) return;
    std::vector<TdxTreeListNode*> rows = DisplayedNodes();
    auto it = std::find(rows.begin(), rows.end(), node);
    if (it == rows.end()) return;
    int i = static_cast<int>(it - rows.begin());
    int visible = std::max(1, VisibleRowCount());
    if (i < topIndex_)
        SetTopVisibleIndex(i);
    else if (i >= topIndex_ + visible)
        SetTopVisibleIndex(i - visible + 1);
}

void TdxTreeList::SetTopVisibleIndex(int index) {
    int count = static_cast<int>(DisplayedNodes().size());
    // The limit keeps the last page full: 25 rows with 10 visible allow a top index of at most 15.
    // When all rows fit, it is 0.
    index = std::clamp(index, 0, std::max(0, count - std::max(1, VisibleRowCount())));
    if (index == topIndex_) return;
    topIndex_ = index;
    // The edited cell has moved away from under its editor, so the value is posted and the editor
    // closed.
    if (editor_) CloseEditor();
    Changed();
}

void TdxTreeList::MoveFocusBy(int rows, TShiftState shift) {
    std::vector<TdxTreeListNode*> list = DisplayedNodes();
    if (list.empty()) return;
    auto it = std::find(list.begin(), list.end(), focused_);
    // When the focused node is missing or hidden under a collapsed parent, the step is ignored and
    // the first row is taken.
    int i = it == list.end() ? 0 : static_cast<int>(it - list.begin()) + rows;
    i = std::clamp(i, 0, static_cast<int>(list.size()) - 1);
    // Ctrl is removed, since FocusAndSelect would otherwise toggle the row reached by the key.
    // Shift stays and extends the range.
    FocusAndSelect(list[static_cast<size_t>(i)], shift - TShiftState{ssCtrl});
}

// ---------------------------------------------------------------------------
// Geometry

int TdxTreeList::RowHeight() const {
    // Measured on the screen's dc, so it works before the list has a window. A text height of 13
    // gives 17; images 16 high raise that to 18. The minimum of 17 also keeps the divisions by the
    // row height from dividing by zero.
    TSize ext{};
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    GetTextExtentPoint32A(dc, "Wg", 2, &ext);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    int h = ext.cy + 4;
    if (images_) h = std::max(h, images_->Height() + 2);
    return std::max(h, 17);
}

// A hidden header has height 0, so callers can add the result without a test.
int TdxTreeList::HeaderHeight() const { return options_.Contains(aoShowHeader) ? RowHeight() + 2 : 0; }

// Counts whole rows only; Paint still draws a last row that is cut off. A client height of 150
// with a header of 19 and rows of 17 gives 7.
int TdxTreeList::VisibleRowCount() { return std::max(0, (ClientHeight() - HeaderHeight()) / RowHeight()); }

// Holds one width per shown column, so the callers count shown columns separately and do not use a
// column's own index.
std::vector<int> TdxTreeList::LayoutWidths() {
    std::vector<int> widths;
    int total = 0;
    for (TdxTreeListColumn* c : columns_)
        if (c->Visible()) {
            widths.push_back(c->Width());
            total += c->Width();
        }
    if (options_.Contains(aoAutoWidth) && total > 0 && !widths.empty()) {
        int client = ClientWidth();
        int used = 0;
        // The widths are scaled in proportion and the last column takes what rounding leaves over:
        // three columns of 100 in a client width of 200 become 66, 66 and 68. The product is
        // formed in 64 bits so that it cannot overflow an int.
        for (size_t i = 0; i + 1 < widths.size(); ++i) {
            widths[i] = static_cast<int>(static_cast<long long>(widths[i]) * client / total);
            used += widths[i];
        }
        widths.back() = std::max(0, client - used);
    }
    return widths;
}

// Gives -1 for a column that is hidden or not in the list.
int TdxTreeList::ColumnLeft(TdxTreeListColumn* column) {
    std::vector<int> widths = LayoutWidths();
    int x = 0, i = 0;
    for (TdxTreeListColumn* c : columns_) {
        if (!c->Visible()) continue;
        if (c == column) return x;
        x += widths[static_cast<size_t>(i++)];
    }
    return -1;
}

int TdxTreeList::ColumnDisplayWidth(TdxTreeListColumn* column) {
    std::vector<int> widths = LayoutWidths();
    int i = 0;
    for (TdxTreeListColumn* c : columns_) {
        if (!c->Visible()) continue;
        if (c == column) return widths[static_cast<size_t>(i)];
        ++i;
    }
    return 0;
}

// Where the text of the first column begins: one indent per level, one more with aoShowRoot, then
// the image and a gap of 2. Painting, hit testing and the editor's place all use this, so they
// stay aligned.
int TdxTreeList::TextLeft(TdxTreeListNode* node) {
    int levels = node->Level() + (options_.Contains(aoShowRoot) ? 1 : 0);
    int x = ColumnLeft(VisibleColumns(0)) + levels * indent_;
    if (images_) x += images_->Width() + 2;
    return x;
}

TRect TdxTreeList::CellRect(TdxTreeListNode* node, TdxTreeListColumn* column) {
    std::vector<TdxTreeListNode*> rows = DisplayedNodes();
    auto it = std::find(rows.begin(), rows.end(), node);
    // An empty rectangle stands for a cell that is not displayed. A displayed row scrolled out of
    // view still gets its true place, above the header or below the client area.
    if (it == rows.end() || !column || !column->Visible()) return TRect{};
    int row = static_cast<int>(it - rows.begin()) - topIndex_;
    int top = HeaderHeight() + row * RowHeight();
    int left = ColumnLeft(column);
    int right = left + ColumnDisplayWidth(column);
    // In the first column the cell starts at the text, so an editor placed there leaves the
    // indent, button and image uncovered.
    if (column == VisibleColumns(0)) left = TextLeft(node);
    return TRect{left, top, right, top + RowHeight()};
}

TdxTreeListColumn* TdxTreeList::GetColumnAt(int x, int /*y*/) {
    std::vector<int> widths = LayoutWidths();
    int left = 0, i = 0;
    for (TdxTreeListColumn* c : columns_) {
        if (!c->Visible()) continue;
        int w = widths[static_cast<size_t>(i++)];
        // The right edge belongs to the next column, so a point falls into one column at most.
        // Beyond the last column the answer is null.
        if (x >= left && x < left + w) return c;
        left += w;
    }
    return nullptr;
}

TdxTreeListHitInfo TdxTreeList::GetHitInfo(const TPoint& p) {
    TdxTreeListHitInfo info;
    info.Column = GetColumnAt(p.X, p.Y);
    int header = HeaderHeight();
    if (p.Y < 0) {
        info.HitTest = htAbove;
        return info;
    }
    if (p.Y < header) {
        info.HitTest = htHeader;
        std::vector<int> widths = LayoutWidths();
        int right = 0, i = 0;
        for (TdxTreeListColumn* c : columns_) {
            if (!c->Visible()) continue;
            right += widths[static_cast<size_t>(i++)];
            // The edge belongs to the column on its left, although GetColumnAt names the next one
            // from the edge onwards. The loop runs to the end, so of two edges within reach the
            // later one wins, and a column of width 0 can still be gripped.
            if (std::abs(p.X - right) <= kEdgeGrip) {
                info.HitTest = htColumnEdge;
                info.Column = c;
            }
        }
        return info;
    }
    std::vector<TdxTreeListNode*> rows = DisplayedNodes();
    // With a header of 19 and rows of 17, y 40 gives 21 / 17 = 1, the second row in view.
    int row = topIndex_ + (p.Y - header) / RowHeight();
    if (p.Y > ClientHeight() || row >= static_cast<int>(rows.size())) {
        info.HitTest = htBelow;
        return info;
    }
    TdxTreeListNode* node = rows[static_cast<size_t>(row)];
    info.Node = node;
    // Right of the last column the node is reported but Column is null, so callers have to test
    // Column separately.
    if (!info.Column) {
        info.HitTest = htRight;
        return info;
    }
    // Outside the first column the whole cell counts as label; only the first one has an indent,
    // button and image to tell apart.
    if (info.Column != VisibleColumns(0)) {
        info.HitTest = htLabel;
        return info;
    }
    int levels = node->Level() + (options_.Contains(aoShowRoot) ? 1 : 0);
    int indentEnd = ColumnLeft(info.Column) + levels * indent_;
    int textLeft = TextLeft(node);
    if (p.X < indentEnd) {
        // The button occupies the last indent before the image or text. At level 0 without
        // aoShowRoot there is no such indent, hence no button.
        bool onButton = levels > 0 && p.X >= indentEnd - indent_ && node->HasChildren() &&
                        options_.Contains(aoShowButtons);
        info.HitTest = onButton ? htButton : htIndent;
    } else if (p.X < textLeft) {
        info.HitTest = htIcon;
    } else {
        // Label and empty space are told apart by the width of the text in the list's own font,
        // plus 4 pixels.
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, Font()->Handle());
        AnsiString text = node->Values(info.Column);
        TSize ext{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &ext);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        info.HitTest = p.X < textLeft + ext.cx + 4 ? htLabel : htRight;
    }
    return info;
}

TdxTreeListNode* TdxTreeList::GetNodeAt(int x, int y) { return GetHitInfo(TPoint{x, y}).Node; }

// ---------------------------------------------------------------------------
// Painting

void TdxTreeList::Paint() {
    TCanvas* c = Canvas();
    TRect client = ClientRect();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(client);
    c->Font()->Assign(Font());
    std::vector<int> widths = LayoutWidths();
    int header = HeaderHeight();
    if (header > 0) {
        int x = 0, i = 0;
        for (TdxTreeListColumn* col : columns_) {
            if (!col->Visible()) continue;
            TRect r{x, 0, x + widths[static_cast<size_t>(i++)], header};
            // Taken before DrawEdge, because BF_ADJUST shrinks r to the area inside the edge. The
            // caption and the sort triangle are placed in that smaller area.
            x = r.Right;
            DrawEdge(c->Handle(), &r, col == pressedHeader_ ? EDGE_SUNKEN : EDGE_RAISED,
                     BF_RECT | BF_MIDDLE | BF_ADJUST);
            c->Brush()->SetStyle(bsClear);
            c->Font()->SetColor(clBtnText);
            TRect t{r.Left + 3, r.Top, r.Right - 12, r.Bottom};
            AnsiString caption = col->Caption();
            DrawTextA(c->Handle(), caption.c_str(), static_cast<int>(caption.size()), &t,
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            if (col->Sorted() != csNone) {
                // A small triangle: up for ascending, down for descending.
                int ax = r.Right - 10, ay = (r.Top + r.Bottom) / 2;
                c->Brush()->SetStyle(bsSolid);
                c->Brush()->SetColor(clBtnShadow);
                c->Pen()->SetColor(clBtnShadow);
                if (col->Sorted() == csUp)
                    c->Polygon({{ax, ay + 2}, {ax + 6, ay + 2}, {ax + 3, ay - 2}});
                else
                    c->Polygon({{ax, ay - 2}, {ax + 6, ay - 2}, {ax + 3, ay + 2}});
            }
        }
    }
    std::vector<TdxTreeListNode*> rows = DisplayedNodes();
    int rh = RowHeight();
    bool focusedList = Focused();
    // Starts at the top row and stops at the first row that would begin below the client area, so
    // the cost of drawing follows the window and not the number of nodes.
    for (int row = topIndex_; row < static_cast<int>(rows.size()); ++row) {
        int top = header + (row - topIndex_) * rh;
        if (top >= client.Bottom) break;
        TdxTreeListNode* node = rows[static_cast<size_t>(row)];
        bool selected = node->selected_ && (focusedList || !options_.Contains(aoHideSelection));
        int x = 0, i = 0;
        for (TdxTreeListColumn* col : columns_) {
            if (!col->Visible()) continue;
            TRect cell{x, top, x + widths[static_cast<size_t>(i++)], top + rh};
            x = cell.Right;
            if (col == VisibleColumns(0)) {
                int levels = node->Level() + (options_.Contains(aoShowRoot) ? 1 : 0);
                int indentEnd = cell.Left + levels * indent_;
                c->Brush()->SetStyle(bsSolid);
                c->Brush()->SetColor(Color());
                c->FillRect(TRect{cell.Left, top, std::min(indentEnd, cell.Right), top + rh});
                if (node->HasChildren() && levels > 0 && options_.Contains(aoShowButtons)) {
                    // Centres a box of 9 by 9 pixels in the last indent. The horizontal line is
                    // always drawn; the vertical one turns the minus into a plus for a collapsed
                    // node. LineTo leaves out its end point, so each line is 5 pixels long.
                    int bx = indentEnd - indent_ + (indent_ - 9) / 2, by = top + (rh - 9) / 2;
                    c->Pen()->SetColor(clBtnShadow);
                    c->Brush()->SetColor(clWindow);
                    c->Rectangle(bx, by, bx + 9, by + 9);
                    c->Pen()->SetColor(clWindowText);
                    c->MoveTo(bx + 2, by + 4);
                    c->LineTo(bx + 7, by + 4);
                    if (!node->expanded_) {
                        c->MoveTo(bx + 4, by + 2);
                        c->LineTo(bx + 4, by + 7);
                    }
                }
                if (images_) {
                    // The selected image belongs to the focused node, not to each selected one,
                    // and is used only if one is set.
                    int image = node == focused_ && node->selectedIndex_ >= 0 ? node->selectedIndex_
                                                                               : node->imageIndex_;
                    c->FillRect(TRect{indentEnd, top, std::min(indentEnd + images_->Width() + 2, cell.Right),
                                      top + rh});
                    if (image >= 0) images_->Draw(c, indentEnd + 1, top + (rh - images_->Height()) / 2, image);
                }
                cell.Left = TextLeft(node);
            }
            // In a narrow first column the indent may reach past the right edge, and then there is
            // no room left to draw in.
            if (cell.Left < cell.Right) DrawCell(c, cell, node, col, selected);
            if (options_.Contains(aoShowGrid)) {
                c->Pen()->SetColor(clBtnFace);
                c->MoveTo(cell.Left, cell.Bottom - 1);
                c->LineTo(cell.Right, cell.Bottom - 1);
                c->MoveTo(cell.Right - 1, cell.Top);
                c->LineTo(cell.Right - 1, cell.Bottom);
            }
        }
        if (node == focused_ && focusedList) {
            // The column loop has left x at the right edge of the last column, so the frame runs
            // from the text to the end of the row.
            TRect fr{TextLeft(node), top, x, top + rh};
            c->Brush()->SetStyle(bsSolid);
            c->DrawFocusRect(fr);
        }
    }
}

// Collects what is to be drawn, lets OnCustomDrawCell change it, then draws the result. A handler
// that sets Done has drawn the cell itself, and nothing more happens.
void TdxTreeList::DrawCell(TCanvas* canvas, const TRect& rect, TdxTreeListNode* node, TdxTreeListColumn* column,
                           bool selected) {
    TdxTreeListCustomDraw d;
    d.Canvas = canvas;
    d.Rect = rect;
    d.Node = node;
    d.Column = column;
    // Without aoRowSelect only the focused column and the first column of a selected row are
    // highlighted; as long as no column has the focus, all of them are.
    d.Selected = selected && (options_.Contains(aoRowSelect) || column == focusedColumn_ || !focusedColumn_ ||
                              column == VisibleColumns(0));
    d.Focused = node == focused_;
    d.Text = node->Values(column);
    d.Color = d.Selected ? highlight_ : Color();
    // Reset for every cell, because d.Font is the canvas font itself: what a handler changes in it
    // takes effect at once and would otherwise carry over to the next cell.
    canvas->Font()->Assign(Font());
    if (d.Selected) canvas->Font()->SetColor(clHighlightText);
    d.Font = canvas->Font();
    d.Alignment = column->Alignment();
    if (OnCustomDrawCell) OnCustomDrawCell(this, d);
    if (d.Done) return;
    if (column->IsCheckColumn()) {
        // Compares the text after the handler ran, so a handler can decide the mark. Any text
        // other than CheckedValue shows as unchecked.
        DrawCheckCell(canvas, rect, d.Color, d.Text == column->CheckedValue());
        return;
    }
    TdxEditViewData view;
    view.Font = d.Font;
    view.BkColor = d.Color;
    view.TextColor = d.Font->Color();
    view.Alignment = d.Alignment;
    view.PasswordChar = column->PasswordChar();
    view.CharCase = column->CharCase();
    // The cell shows the text the draw handler gave it.
    TdxInplaceEdit* painter = Painter(column);
    // One painter serves all columns of a kind, so it still holds the text of the cell drawn
    // before and must be given the new one each time.
    painter->SetEditingText(AnsiToWide(d.Text));
    painter->DrawCellValue(canvas->Handle(), rect, d.Selected, view);
}

void TdxTreeList::DrawCheckCell(TCanvas* canvas, const TRect& rect, TColor ground, bool checked) {
    canvas->Brush()->SetColor(ground);
    canvas->FillRect(rect);
    const int size = 13;
    const int left = rect.Left + 4, top = rect.Top + (rect.Height() - size) / 2;
    canvas->Brush()->SetColor(clWindow);
    canvas->Pen()->SetColor(clBtnShadow);
    canvas->Rectangle(left, top, left + size, top + size);
    if (!checked) return;
    canvas->Pen()->SetColor(clWindowText);
    // Drawn twice, one pixel apart, to make the tick two pixels thick.
    for (int i = 0; i < 2; ++i) {
        canvas->MoveTo(left + 3, top + 5 + i);
        canvas->LineTo(left + 5, top + 7 + i);
        canvas->LineTo(left + 10, top + 2 + i);
    }
}

// Keeps one drawing editor per kind, in separate rows for registered and own editors, so switching
// Unicode support picks the other set without discarding any. Painters get no parent and no column
// settings; whatever depends on the column has to travel in the view data.
TdxInplaceEdit* TdxTreeList::Painter(TdxTreeListColumn* column) {
    int unicode = enableUnicodeSupport_ && g_unicodeFactories[column->EditorKind()] ? 1 : 0;
    // A reference to the slot, so the editor created below is stored for the next call.
    TdxInplaceEdit*& painter = painters_[unicode][column->EditorKind()];
    if (!painter) painter = CreateEditor(column);
    return painter;
}

void TdxTreeList::DrawCellValue(HDC dc, const TRect& rect, TdxTreeListNode* node, TdxTreeListColumn* column,
                                bool selected, TdxEditViewData& view) {
    TdxInplaceEdit* painter = Painter(column);
    painter->SetEditingText(AnsiToWide(node->Values(column)));
    painter->DrawCellValue(dc, rect, selected, view);
}

// ---------------------------------------------------------------------------
// Editing

TdxInplaceEdit* TdxTreeList::CreateEditor(TdxTreeListColumn* column) {
    TdxInplaceEdit* e = nullptr;
    TdxInplaceEditFactory f = g_unicodeFactories[column->EditorKind()];
    if (enableUnicodeSupport_ && f) e = f(this);
    // Reached when Unicode support is off, nothing is registered, or the factory returned null.
    // Every kind except ekText gets the pick list.
    if (!e) e = column->EditorKind() != ekText ? new TdxInplacePickEdit(this) : new TdxInplaceTextEdit(this);
    e->SetTreeList(this);
    // Makes Notification run when the editor is destroyed, which clears editor_ or the painter
    // slot that points to it.
    e->FreeNotification(this);
    return e;
}

// Answers true if an editor is open afterwards, including one that was open before. Read-only
// settings of the list or column, a missing aoEditing or a refusing OnEditing handler prevent it.
bool TdxTreeList::ShowEditor() {
    if (editor_) return true;
    if (!focusedColumn_) focusedColumn_ = VisibleColumns(0);
    TdxTreeListNode* node = focused_;
    TdxTreeListColumn* column = focusedColumn_;
    if (!node || !column || readOnly_ || column->ReadOnly() || !options_.Contains(aoEditing)) return false;
    bool allow = true;
    if (OnEditing) OnEditing(this, node, allow);
    if (!allow) return false;
    // Scrolls before CellRect is asked, since the rectangle depends on topIndex_.
    MakeNodeVisible(node);
    TdxInplaceEdit* e = CreateEditor(column);
    e->OnChange = column->OnChange;
    e->OnValidate = column->OnValidate;
    e->SetVisible(false);
    e->SetParent(this);
    e->HandleNeeded();
    // Settings go in before the text, so a pick list has its items when the value arrives. The
    // modified mark is cleared last, in case setting the text raised it.
    e->ApplySettings(column->EditSettings());
    e->SetEditingText(AnsiToWide(node->Values(column)));
    e->SetModified(false);
    TRect r = CellRect(node, column);
    e->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    // Set before the editor is shown and focused, so that messages caused by that already find it
    // as the current editor.
    editor_ = e;
    editNode_ = node;
    editColumn_ = column;
    e->Show();
    if (CanFocus()) e->SetFocus();
    // With everything selected, the first typed character replaces the old value.
    e->SelectAll();
    return true;
}

void TdxTreeList::FreeEditor() {
    TdxInplaceEdit* e = editor_;
    // Cleared before anything else, so that calls caused by hiding or the focus change find no
    // editor. The exit message that the editor posts on losing the focus is then ignored as well.
    editor_ = nullptr;
    editNode_ = nullptr;
    editColumn_ = nullptr;
    if (!e) return;
    // Asked before Hide, because a hidden window no longer has the focus to hand back to the list.
    bool hadFocus = e->Focused();
    e->Hide();
    if (hadFocus && CanFocus()) SetFocus();
    if (HandleAllocated())
        PostMessage(WindowHandle(), QM_FREEEDITOR, 0, reinterpret_cast<LPARAM>(e));
    else {
        e->SetParent(nullptr);
        delete e;
    }
    Changed();
}

// Writes the value back only if it is accepted and differs from the cell's text. A refused value
// is dropped, and the editor closes all the same.
void TdxTreeList::CloseEditor() {
    if (!editor_ || closing_) return;
    // Validation, posting and OnEdited can run handlers that move the focus or scroll, which calls
    // CloseEditor again; the flag turns those calls into no-ops.
    closing_ = true;
    TdxInplaceEdit* e = editor_;
    TdxTreeListNode* node = editNode_;
    TdxTreeListColumn* column = editColumn_;
    if (e->Validate()) {
        AnsiString value = WideToAnsiString(e->GetEditingText());
        if (node && column && value != node->Values(column)) {
            // Virtual: the data-bound grid also posts to the record here, so OnEdited runs with
            // the record already written.
            AssignEditValue(node, column, value);
            if (OnEdited) OnEdited(this, node);
            // Sorting waits until OnEdited has seen the node, and is skipped when no column is
            // sorted.
            if (!sortColumns_.empty()) SortNodes();
        }
    }
    FreeEditor();
    closing_ = false;
}

void TdxTreeList::CancelEditor() {
    if (!editor_ || closing_) return;
    closing_ = true;
    FreeEditor();
    closing_ = false;
}

void TdxTreeList::AssignEditValue(TdxTreeListNode* node, TdxTreeListColumn* column, const AnsiString& value) {
    node->SetValues(column, value);
}

// ---------------------------------------------------------------------------
// Messages, mouse and keys

LRESULT TdxTreeList::DialogCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TdxTreeList::Resize() {
    TCustomControl::Resize();
    // The editor follows its cell, whose width can change with the client width under aoAutoWidth.
    if (editor_ && editNode_) {
        TRect r = CellRect(editNode_, editColumn_);
        editor_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    }
}

void TdxTreeList::WndProc(TMessage& m) {
    switch (m.Msg) {
        case QM_FREEEDITOR: {
            // Off the parent first: a windowed control deleted while it still
            // has one would stay in the parent's list of children.
            auto* e = reinterpret_cast<TdxInplaceEdit*>(m.LParam);
            e->SetParent(nullptr);
            delete e;
            return;
        }
        case QM_EDITOREXIT:
            // The message was posted, so things may have changed since: the editor may be closed
            // or replaced, or have the focus again. In those cases nothing is closed.
            if (editor_ && reinterpret_cast<TdxInplaceEdit*>(m.LParam) == editor_ && !editor_->Focused())
                CloseEditor();
            return;
        case WM_SETFOCUS:
        // The selection colour and the focus frame depend on whether the list has the focus.
        case WM_KILLFOCUS: Invalidate(); break;
        case WM_MOUSEWHEEL: {
            // The high word is signed, and one wheel notch is 120. A notch away from the user
            // gives 1 and moves the top row up by 3; SetTopVisibleIndex limits the result.
            int steps = static_cast<int16_t>(HIWORD(m.WParam)) / 120;
            SetTopVisibleIndex(topIndex_ - steps * 3);
            m.Result = 1;
            return;
        }
        case WM_LBUTTONDOWN:
            // A tree that drags its nodes by itself still focuses the node
            // first; the drag begins once the mouse moved.
            if (DragMode() == dmAutomatic && !Dragging()) {
                TdxTreeListHitInfo hit = GetHitInfo(TPoint{MessageX(m), MessageY(m)});
                if (hit.Node && hit.HitTest != htButton) {
                    if (CanFocus() && !Focused()) SetFocus();
                    // This branch returns without the inherited handling, so focusing and
                    // selecting have to happen here. Presses on a button are left out and go the
                    // normal way, to expand the node.
                    FocusAndSelect(hit.Node, KeysToShiftState(m.WParam));
                    BeginDrag(false);
                    return;
                }
            }
            break;
        default: break;
    }
    TCustomControl::WndProc(m);
}

void TdxTreeList::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Posts the open edit first, since posting may sort or change the rows and the hit test below
    // must see the final layout.
    if (editor_) CloseEditor();
    if (CanFocus() && !Focused()) SetFocus();
    TCustomControl::MouseDown(button, shift, x, y);
    TdxTreeListHitInfo hit = GetHitInfo(TPoint{x, y});
    clickedFocused_ = nullptr;
    if (button != mbLeft) {
        // Another button leaves an existing selection alone when pressed on one of its rows, so a
        // multiple selection survives a right click.
        if (hit.Node && !hit.Node->selected_) FocusAndSelect(hit.Node, TShiftState{});
        return;
    }
    switch (hit.HitTest) {
        case htColumnEdge:
            if (options_.Contains(aoColumnSizing) && hit.Column->Sizing()) {
                sizingColumn_ = hit.Column;
                sizingStartX_ = x;
                // Starts from the displayed width, which under aoAutoWidth differs from the
                // column's own.
                sizingStartWidth_ = ColumnDisplayWidth(hit.Column);
            }
            break;
        case htHeader:
            // Only remembered here. Whether the press sorts or moves the column is decided in
            // MouseUp, once the movement is known.
            pressedHeader_ = hit.Column;
            pressedX_ = x;
            movingHeader_ = false;
            Changed();
            break;
        case htButton: hit.Node->SetExpanded(!hit.Node->Expanded()); break;
        case htIcon:
        case htLabel:
        case htRight:
        case htIndent:
        case htStateIcon:
            // A check column changes on the first click and opens no editor. Text that is neither
            // of the two values counts as unchecked and becomes CheckedValue.
            if (hit.Column && hit.Column->IsCheckColumn() && !hit.Column->ReadOnly() && !readOnly_) {
                FocusAndSelect(hit.Node, shift);
                SetFocusedColumn(hit.Column);
                const bool checked = hit.Node->Values(hit.Column) == hit.Column->CheckedValue();
                hit.Node->SetValues(hit.Column, checked ? hit.Column->UncheckedValue() : hit.Column->CheckedValue());
                if (hit.Column->OnChange) hit.Column->OnChange(hit.Node);
                Changed();
                break;
            }
            // Has to be tested before the focus moves below, or every click would count as one on
            // the focused cell. The first click only focuses; a second one lets MouseUp open the
            // editor.
            if (hit.Node == focused_ && hit.Column == focusedColumn_ && !shift.Contains(ssShift) &&
                !shift.Contains(ssCtrl))
                clickedFocused_ = hit.Node;
            FocusAndSelect(hit.Node, shift);
            if (hit.Column) SetFocusedColumn(hit.Column);
            break;
        default: break;
    }
}

void TdxTreeList::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (sizingColumn_) {
        // Computed from the start of the drag, not from the last move, so no error builds up:
        // width 80 gripped at x 100 is 110 at x 130.
        int w = std::max(sizingColumn_->MinWidth(), sizingStartWidth_ + x - sizingStartX_);
        sizingColumn_->SetWidth(w);
    }
    // A header dragged sideways moves its column (instead of sorting).
    if (pressedHeader_ && options_.Contains(aoColumnMoving) && std::abs(x - pressedX_) > 5) movingHeader_ = true;
}

void TdxTreeList::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseUp(button, shift, x, y);
    if (sizingColumn_) {
        sizingColumn_ = nullptr;
        return;
    }
    if (pressedHeader_) {
        TdxTreeListColumn* col = pressedHeader_;
        pressedHeader_ = nullptr;
        TdxTreeListHitInfo hit = GetHitInfo(TPoint{x, y});
        if (movingHeader_) {
            movingHeader_ = false;
            // The column takes the index of the one it is dropped on. Dropped on itself or outside
            // all columns, it stays.
            if (TdxTreeListColumn* target = GetColumnAt(x, y); target && target != col) col->SetIndex(target->Index());
        } else if (hit.HitTest == htHeader && hit.Column == col && options_.Contains(aoAutoSort)) {
            HeaderClick(col, shift.Contains(ssShift));
        }
        Changed();
        return;
    }
    if (clickedFocused_ && button == mbLeft) {
        TdxTreeListHitInfo hit = GetHitInfo(TPoint{x, y});
        // Releasing on another node than the pressed one opens no editor.
        bool same = hit.Node == clickedFocused_;
        clickedFocused_ = nullptr;
        if (same) ShowEditor();
    }
}

void TdxTreeList::DblClick() {
    TCustomControl::DblClick();
    // Forgets a press that was waiting to open the editor; the double click is used for expanding
    // and collapsing instead.
    clickedFocused_ = nullptr;
    if (focused_ && focused_->HasChildren()) focused_->SetExpanded(!focused_->Expanded());
}

void TdxTreeList::KeyDown(WORD& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    // A page is one row less than what fits, so one row stays in view: with 10 visible rows the
    // step is 9.
    int page = std::max(1, VisibleRowCount() - 1);
    switch (key) {
        case VK_UP: MoveFocusBy(-1, shift); break;
        case VK_DOWN: MoveFocusBy(1, shift); break;
        case VK_PRIOR: MoveFocusBy(-page, shift); break;
        case VK_NEXT: MoveFocusBy(page, shift); break;
        // Simply a step larger than any expected list; MoveFocusBy limits it to the first row, and
        // for End to the last.
        case VK_HOME: MoveFocusBy(-1000000, shift); break;
        case VK_END: MoveFocusBy(1000000, shift); break;
        // Left first collapses an expanded node, and on the next press goes to the parent. Right
        // mirrors this: expand first, then step to the first child.
        case VK_LEFT:
            if (focused_ && focused_->Expanded())
                focused_->Collapse(false);
            else if (focused_ && focused_->Parent())
                FocusAndSelect(focused_->Parent(), TShiftState{});
            break;
        case VK_RIGHT:
            if (focused_ && focused_->HasChildren()) {
                if (!focused_->Expanded())
                    focused_->Expand(false);
                else
                    FocusAndSelect(focused_->GetFirstChild(), TShiftState{});
            }
            break;
        case VK_ADD:
            if (focused_) focused_->Expand(false);
            break;
        case VK_SUBTRACT:
            if (focused_) focused_->Collapse(false);
            break;
        case VK_F2: ShowEditor(); break;
        case 'A':
            if (shift.Contains(ssCtrl)) SelectAll();
            // Returns without zeroing the key, so the letter A is left for further handling even
            // after Ctrl+A. Keys that reach the end of the method are marked as handled.
            return;
        default: return;
    }
    key = 0;
}

void TdxTreeList::KeyPress(char& key) {
    TCustomControl::KeyPress(key);
    if (static_cast<unsigned char>(key) < 32 || editor_) return;
    // Typing on a focused cell opens its editor with that character.
    char typed = key;
    // editor_ is tested again because handlers run by showing the editor may have closed it
    // already.
    if (ShowEditor() && editor_) {
        key = 0;
        editor_->SetEditingText(WideString());
        // Sent as a message, so the character passes through the editor's own handling and its
        // length, case and modified rules apply.
        editor_->Perform(WM_CHAR, static_cast<unsigned char>(typed), 0);
    }
}

// ---------------------------------------------------------------------------
// Test driver verbs: "choose" focuses (and selects) the node whose text in
// the first column is the argument; "nodes" answers the first-column texts
// in display order, one per line.

bool TdxTreeList::DriverCommand(TDriverCommand& command) {
    TdxTreeListColumn* first = VisibleColumns(0);
    if (command.Verb == "choose" && first) {
        // Goes through the nodes and not the displayed rows; focusing a match opens its parents.
        // The first node with the text wins.
        for (TdxTreeListNode* n = TopNode(); n; n = n->GetNext())
            if (n->Values(first) == command.Argument) {
                FocusAndSelect(n, TShiftState{});
                command.Done = true;
                return true;
            }
        command.Error = "no node \"" + command.Argument + "\"";
        // True means that the verb was handled, even though it failed; the failure is reported in
        // Error. Without a shown column both verbs go to the base class.
        return true;
    }
    if (command.Verb == "nodes" && first) {
        for (TdxTreeListNode* n : DisplayedNodes()) command.Answer += n->Values(first) + "\n";
        command.Done = true;
        return true;
    }
    return TCustomControl::DriverCommand(command);
}
