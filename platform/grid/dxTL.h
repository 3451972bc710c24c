// The tree list: a header of columns over rows of nodes, each node with a
// text per column, an image, a data pointer and children.
//
// Columns have captions, widths (sizing by dragging the header edge, or
// automatic widths that share the client width), read-only flags and a sort
// state; clicking a header sorts by that column (Shift adds it to the sort
// columns). Sorting compares texts with the module's sort compare (see
// SetTreeListSortCompare), so that a control set can put its natural order
// in. Nodes can be expanded, focused, selected (several with multi-select),
// moved before or after another node or under it, hit-tested, dragged, drawn
// by the owner (OnCustomDrawCell) and edited in place (dxInplace.h).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Controls.h"
#include "ImgList.h"
#include "dxInplace.h"

class TdxTreeList;
class TdxTreeListNode;

enum TdxTreeListColumnSort { csNone, csUp, csDown };
// A drop-down column edits free text with a list of suggestions; a pick
// column picks from its items.
enum TdxTreeListEditorKind { ekText, ekPickList, ekDropDown };
constexpr int kEditorKindCount = 3;

class TdxTreeListColumn : public TComponent {
public:
    explicit TdxTreeListColumn(TdxTreeList* owner);
    ~TdxTreeListColumn() override;

    TdxTreeList* TreeList() const { return treeList_; }
    // Position among the columns (display order).
    int Index() const;
    void SetIndex(int index);
    const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& caption);
    int Width() const { return width_; }
    void SetWidth(int width);
    int MinWidth() const { return minWidth_; }
    void SetMinWidth(int width) { minWidth_ = width; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Sizing() const { return sizing_; }
    void SetSizing(bool v) { sizing_ = v; }
    TdxTreeListColumnSort Sorted() const { return sorted_; }
    // Sorting the nodes follows when the tree list sorts automatically.
    void SetSorted(TdxTreeListColumnSort sorted);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a) { alignment_ = a; }

    // In-place editing.
    TdxTreeListEditorKind EditorKind() const { return editorKind_; }
    void SetEditorKind(TdxTreeListEditorKind kind) { editorKind_ = kind; }
    TStringList* PickItems() { return &pickItems_; }
    bool PickSorted() const { return pickSorted_; }
    void SetPickSorted(bool v) { pickSorted_ = v; }
    bool PickCaseSensitive() const { return pickCaseSensitive_; }
    void SetPickCaseSensitive(bool v) { pickCaseSensitive_ = v; }
    int DropDownRows() const { return dropDownRows_; }
    void SetDropDownRows(int v) { dropDownRows_ = v; }
    char PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char c) { passwordChar_ = c; }
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v) { maxLength_ = v; }
    TdxEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TdxEditCharCase v) { charCase_ = v; }
    bool OEMConvert() const { return oemConvert_; }
    void SetOEMConvert(bool v) { oemConvert_ = v; }
    // Given to each editor of this column (as its OnChange / OnValidate).
    TNotifyEvent OnChange;
    TdxValidateEvent OnValidate;

    // Data-bound lists: the table field shown, and the grouping level
    // (-1: not a grouping column).
    const AnsiString& FieldName() const { return fieldName_; }
    void SetFieldName(const AnsiString& name) { fieldName_ = name; }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);

    // The settings an editor of this column takes.
    TdxInplaceEditSettings EditSettings();

    // A check column shows a check box per cell: the cell is checked when
    // its value is the checked value; a click on an editable cell toggles
    // it between the two values (OnChange follows, the sender the node).
    bool IsCheckColumn() const { return check_; }
    void SetCheckValues(const AnsiString& checked, const AnsiString& unchecked) {
        check_ = true;
        checkedValue_ = checked;
        uncheckedValue_ = unchecked;
    }
    const AnsiString& CheckedValue() const { return checkedValue_; }
    const AnsiString& UncheckedValue() const { return uncheckedValue_; }
    // The column's value index in the nodes (fixed at creation).
    int ValueIndex() const { return valueIndex_; }

private:
    friend class TdxTreeList;
    TdxTreeList* treeList_;
    int valueIndex_ = 0;
    AnsiString caption_;
    int width_ = 100;
    int minWidth_ = 20;
    bool readOnly_ = false;
    bool visible_ = true;
    bool sizing_ = true;
    TdxTreeListColumnSort sorted_ = csNone;
    TAlignment alignment_ = taLeftJustify;
    TdxTreeListEditorKind editorKind_ = ekText;
    TStringList pickItems_;
    bool pickSorted_ = false;
    bool pickCaseSensitive_ = false;
    int dropDownRows_ = 8;
    char passwordChar_ = 0;
    int maxLength_ = 0;
    TdxEditCharCase charCase_ = ecNormalCase;
    bool oemConvert_ = false;
    AnsiString fieldName_;
    int groupIndex_ = -1;
    bool check_ = false;
    AnsiString checkedValue_, uncheckedValue_;
};

// Where MoveTo puts a node.
enum TdxTreeListNodeAttachMode {
    natlAdd,          // last child of the destination's parent (last root node for none)
    natlAddFirst,     // first child of the destination's parent
    natlAddChild,     // last child of the destination
    natlAddChildFirst,
    natlInsert,       // before the destination
    natlInsertAfter   // after the destination
};

class TdxTreeListNode {
public:
    ~TdxTreeListNode();
    TdxTreeList* Owner() const { return owner_; }
    TdxTreeListNode* Parent() const { return parent_; }
    int Level() const;
    // Position among its siblings.
    int Index() const;
    int Count() const { return static_cast<int>(children_.size()); }
    TdxTreeListNode* Items(int index) const { return children_.at(static_cast<size_t>(index)).get(); }
    bool HasChildren() const { return !children_.empty(); }
    TdxTreeListNode* AddChild();
    TdxTreeListNode* AddChildFirst();
    TdxTreeListNode* InsertChild(TdxTreeListNode* before);
    // Removes and frees every child.
    void DeleteChildren();
    // Removes this node from the list and frees it.
    void Delete();
    // Moves the node (with its children); moving it under itself is refused.
    bool MoveTo(TdxTreeListNode* destination, TdxTreeListNodeAttachMode mode);
    bool IsParentOf(const TdxTreeListNode* node) const;

    AnsiString Strings(int valueIndex) const;
    void SetStrings(int valueIndex, const AnsiString& text);
    AnsiString Values(TdxTreeListColumn* column) const { return Strings(column->ValueIndex()); }
    void SetValues(TdxTreeListColumn* column, const AnsiString& text) { SetStrings(column->ValueIndex(), text); }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int v);
    void* Data() const { return data_; }
    void SetData(void* data) { data_ = data; }

    bool Expanded() const { return expanded_; }
    void Expand(bool recurse);
    void Collapse(bool recurse);
    void SetExpanded(bool v) { v ? Expand(false) : Collapse(false); }
    bool Focused() const;
    void SetFocused(bool v);
    bool Selected() const { return selected_; }
    void SetSelected(bool v);
    // Shown: every parent expanded.
    bool IsVisible() const;
    // The next / previous node in display order (all nodes, expanded or not).
    TdxTreeListNode* GetNext() const;
    TdxTreeListNode* GetPrev() const;
    TdxTreeListNode* GetFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    TdxTreeListNode* GetNextSibling() const;
    TdxTreeListNode* GetPrevSibling() const;

private:
    friend class TdxTreeList;
    TdxTreeListNode(TdxTreeList* owner, TdxTreeListNode* parent) : owner_(owner), parent_(parent) {}
    std::unique_ptr<TdxTreeListNode> Detach();
    TdxTreeList* owner_;
    TdxTreeListNode* parent_;
    std::vector<std::unique_ptr<TdxTreeListNode>> children_;
    std::vector<AnsiString> strings_;
    int imageIndex_ = -1;
    int selectedIndex_ = -1;
    void* data_ = nullptr;
    bool expanded_ = false;
    bool selected_ = false;
    // Creation order: the last tie-break of the sort.
    unsigned order_ = 0;
};

// What lies under a point. Item positions are htIcon and htLabel (and the
// state icon, indent, button and the area right of the text on a row).
enum TdxTreeListHitTest {
    htNowhere = 0,
    htAbove = 1,
    htBelow = 2,
    htButton = 3,
    htIcon = 4,
    htIndent = 5,
    htStateIcon = 6,
    htLabel = 7,
    htRight = 8,
    htHeader = 9,
    htColumnEdge = 10
};
struct TdxTreeListHitInfo {
    TdxTreeListHitTest HitTest = htNowhere;
    TdxTreeListNode* Node = nullptr;
    TdxTreeListColumn* Column = nullptr;
};

// The text comparison the node sort uses: -1, 0 or 1.
using TdxTreeListSortCompare = int (*)(const AnsiString& a, const AnsiString& b);
// Sets the comparison for every tree list of this module (nullptr: the
// default, case-insensitive text order).
void SetTreeListSortCompare(TdxTreeListSortCompare compare);
TdxTreeListSortCompare TreeListSortCompare();

// Makes the editor of a kind when the tree list's EnableUnicodeSupport is on;
// a control set registers these. Without one the list's own editor is made.
using TdxInplaceEditFactory = TdxInplaceEdit* (*)(TdxTreeList* owner);
void RegisterUnicodeInplaceEditor(TdxTreeListEditorKind kind, TdxInplaceEditFactory factory);

enum TdxTreeListOption {
    aoColumnSizing,
    aoColumnMoving,
    aoMultiSelect,
    aoRowSelect,
    aoAutoWidth,
    aoAutoSort,      // sort by clicking a header
    aoEditing,
    aoShowRoot,      // root lines and expand buttons of root nodes
    aoShowButtons,
    aoShowGrid,
    aoShowHeader,
    aoHideSelection, // no selection colour while unfocused
    aoCaseInsensitive
};
using TdxTreeListOptions = TSet<TdxTreeListOption>;

// The draw of one cell; set Done to skip the list's own drawing.
struct TdxTreeListCustomDraw {
    TCanvas* Canvas = nullptr;
    TRect Rect;
    TdxTreeListNode* Node = nullptr;
    TdxTreeListColumn* Column = nullptr;
    bool Selected = false;
    bool Focused = false;
    AnsiString Text;
    TColor Color = clWindow;
    TFont* Font = nullptr;
    TAlignment Alignment = taLeftJustify;
    bool Done = false;
};
using TdxTreeListCustomDrawCellEvent = std::function<void(void* sender, TdxTreeListCustomDraw& draw)>;
using TdxTreeListNodeEvent = std::function<void(void* sender, TdxTreeListNode* node)>;
using TdxTreeListCanNodeEvent = std::function<void(void* sender, TdxTreeListNode* node, bool& allow)>;
using TdxTreeListFocusEvent = std::function<void(void* sender, TdxTreeListNode* oldNode, TdxTreeListNode* node)>;
using TdxTreeListCompareEvent =
    std::function<void(void* sender, TdxTreeListNode* a, TdxTreeListNode* b, int& result)>;

class TdxTreeList : public TCustomControl {
public:
    explicit TdxTreeList(TComponent* owner);
    ~TdxTreeList() override;

    // Columns
    TdxTreeListColumn* CreateColumn();
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    TdxTreeListColumn* Columns(int index) const { return columns_.at(static_cast<size_t>(index)); }
    TdxTreeListColumn* ColumnByName(const AnsiString& name) const;
    int VisibleColumnCount() const;
    TdxTreeListColumn* VisibleColumns(int index) const;

    // Nodes
    TdxTreeListNode* Add();
    TdxTreeListNode* AddFirst();
    TdxTreeListNode* Insert(TdxTreeListNode* before);
    int Count() const { return static_cast<int>(roots_.size()); }
    TdxTreeListNode* Items(int index) const { return roots_.at(static_cast<size_t>(index)).get(); }
    // Every node in display order.
    int AbsoluteCount() const;
    TdxTreeListNode* TopNode() const { return roots_.empty() ? nullptr : roots_.front().get(); }
    void ClearNodes();
    void FullExpand();
    void FullCollapse();
    void BeginUpdate();
    void EndUpdate();

    // Focus and selection
    TdxTreeListNode* FocusedNode() const { return focused_; }
    void SetFocusedNode(TdxTreeListNode* node);
    TdxTreeListColumn* FocusedColumn() const { return focusedColumn_; }
    void SetFocusedColumn(TdxTreeListColumn* column);
    int SelectedCount() const { return static_cast<int>(selection_.size()); }
    TdxTreeListNode* SelectedNodes(int index) const { return selection_.at(static_cast<size_t>(index)); }
    void ClearSelection();
    void SelectAll();
    void MakeNodeVisible(TdxTreeListNode* node);

    // Sorting: by the columns whose Sorted is set, in the order they were
    // set; then column texts without case; then creation order.
    void SortNodes();
    int SortColumnCount() const { return static_cast<int>(sortColumns_.size()); }
    // Clicking a header (as the mouse does): sorts by that column; Shift
    // keeps the other sort columns.
    void HeaderClick(TdxTreeListColumn* column, bool keepOthers);

    // Geometry
    int HeaderHeight() const;
    int RowHeight() const;
    int TopVisibleIndex() const { return topIndex_; }
    void SetTopVisibleIndex(int index);
    int VisibleRowCount();
    TRect CellRect(TdxTreeListNode* node, TdxTreeListColumn* column);
    TdxTreeListHitInfo GetHitInfo(const TPoint& point);
    TdxTreeListHitTest GetHitTestInfoAt(int x, int y) { return GetHitInfo(TPoint{x, y}).HitTest; }
    TdxTreeListNode* GetNodeAt(int x, int y);
    TdxTreeListColumn* GetColumnAt(int x, int y);
    // The left of a column's cell area and its width as laid out now.
    int ColumnLeft(TdxTreeListColumn* column);
    int ColumnDisplayWidth(TdxTreeListColumn* column);
    // The x where a node's text begins (after indents and images).
    int TextLeft(TdxTreeListNode* node);

    // Editing
    // Opens the editor over the focused cell; false when the cell cannot be
    // edited (read-only column or list, no focused node, OnEditing refused).
    bool ShowEditor();
    // Posts the editor's value into the node (OnEdited follows) and closes.
    void CloseEditor();
    void CancelEditor();
    TdxInplaceEdit* InplaceEditor() const { return editor_; }
    bool Editing() const { return editor_ != nullptr; }
    bool EnableUnicodeSupport() const { return enableUnicodeSupport_; }
    void SetEnableUnicodeSupport(bool v) { enableUnicodeSupport_ = v; }
    // Measures or draws a cell value as the column's editor does.
    void DrawCellValue(HDC dc, const TRect& rect, TdxTreeListNode* node, TdxTreeListColumn* column,
                       bool selected, TdxEditViewData& view);

    TdxTreeListOptions Options() const { return options_; }
    void SetOptions(TdxTreeListOptions options);
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    int Indent() const { return indent_; }
    TColor HighlightColor() const { return highlight_; }
    void SetHighlightColor(TColor c) { highlight_ = c; }

    TdxTreeListCustomDrawCellEvent OnCustomDrawCell;
    TdxTreeListFocusEvent OnChangeNode;
    TdxTreeListNodeEvent OnEdited;
    TdxTreeListCanNodeEvent OnEditing;
    TdxTreeListCanNodeEvent OnCanNodeSelected;
    TdxTreeListNodeEvent OnDeletion;
    TdxTreeListNodeEvent OnExpanded;
    TdxTreeListNodeEvent OnCollapsed;
    TdxTreeListCompareEvent OnCompare;
    TNotifyEvent OnSelectionChanged;
    TNotifyEvent OnSorted;

    bool DriverCommand(TDriverCommand& command) override;

protected:
    friend class TdxTreeListNode;
    friend class TdxTreeListColumn;
    void Paint() override;
    void WndProc(TMessage& message) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    LRESULT DialogCode() override;
    void Resize() override;
    void Notification(TComponent* component, TOperation operation) override;

    // The editor a cell of this column gets.
    virtual TdxInplaceEdit* CreateEditor(TdxTreeListColumn* column);
    // The value is written back: into the node here; data-bound lists post
    // it to their table too.
    virtual void AssignEditValue(TdxTreeListNode* node, TdxTreeListColumn* column, const AnsiString& value);
    virtual void DrawCell(TCanvas* canvas, const TRect& rect, TdxTreeListNode* node, TdxTreeListColumn* column,
                          bool selected);
    void Changed();
    // After the focused node changed.
    virtual void FocusChanged(TdxTreeListNode* /*oldNode*/, TdxTreeListNode* /*node*/) {}
    // The grouping of a data-bound list changed.
    virtual void GroupingChanged() {}
    std::vector<TdxTreeListNode*> DisplayedNodes();
    std::vector<std::unique_ptr<TdxTreeListNode>> roots_;

private:
    void NodeRemoving(TdxTreeListNode* node);
    void NodeAdded(TdxTreeListNode* node);
    int CompareNodes(TdxTreeListNode* a, TdxTreeListNode* b);
    void SortList(std::vector<std::unique_ptr<TdxTreeListNode>>& list);
    bool CanSelect(TdxTreeListNode* node);
    void SelectRange(TdxTreeListNode* from, TdxTreeListNode* to);
    void ToggleSelected(TdxTreeListNode* node);
    void FocusAndSelect(TdxTreeListNode* node, TShiftState shift);
    void FreeEditor();
    TdxInplaceEdit* Painter(TdxTreeListColumn* column);
    void DrawCheckCell(TCanvas* canvas, const TRect& rect, TColor ground, bool checked);
    void MoveFocusBy(int rows, TShiftState shift);
    std::vector<int> LayoutWidths();

    std::vector<TdxTreeListColumn*> columns_;
    std::vector<TdxTreeListColumn*> sortColumns_;
    std::vector<TdxTreeListNode*> selection_;
    TdxTreeListNode* focused_ = nullptr;
    TdxTreeListNode* anchor_ = nullptr;
    TdxTreeListColumn* focusedColumn_ = nullptr;
    TdxTreeListOptions options_;
    TCustomImageList* images_ = nullptr;
    TdxInplaceEdit* editor_ = nullptr;
    TdxTreeListNode* editNode_ = nullptr;
    TdxTreeListColumn* editColumn_ = nullptr;
    bool enableUnicodeSupport_ = false;
    bool readOnly_ = false;
    int indent_ = 16;
    int topIndex_ = 0;
    int updateCount_ = 0;
    int nextValueIndex_ = 0;
    bool closing_ = false;
    TColor highlight_ = clHighlight;
    // Header edge dragging.
    TdxTreeListColumn* sizingColumn_ = nullptr;
    int sizingStartX_ = 0;
    int sizingStartWidth_ = 0;
    TdxTreeListColumn* pressedHeader_ = nullptr;
    int pressedX_ = 0;
    bool movingHeader_ = false;
    TdxTreeListNode* clickedFocused_ = nullptr;
    unsigned nextOrder_ = 0;
    // Editors that draw cell values in display mode, per Unicode switch and kind.
    TdxInplaceEdit* painters_[2][kEditorKindCount] = {};
};
