// The small control makers the importer wizards build their pages with, and
// the hint and path drawing their file trees share: every control is made
// with the form as its owner, named, and placed on its parent.
#pragma once

#include <initializer_list>

#include "ExtCtrls.h"
#include "StdCtrls.h"

class TCustomImageList;
class TdxTreeList;
class TdxTreeListColumn;
class TXPCheckBox;
class TXPComboBox;
class TXPEdit;
class TXPGroupBox;

namespace wizardui {

TLabel* Label(TComponent* owner, TWinControl* parent, const char* name, const AnsiString& caption, int left,
              int top, int width, int height = 16);
TXPCheckBox* Check(TComponent* owner, TWinControl* parent, const char* name, const AnsiString& caption, int left,
                   int top, int width);
TXPGroupBox* Group(TComponent* owner, TWinControl* parent, const char* name, const AnsiString& caption, int left,
                   int top, int width, int height);
// A pick list: only its items can be chosen.
TXPComboBox* Choice(TComponent* owner, TWinControl* parent, const char* name, std::initializer_list<const char*> items,
                    int left, int top, int width);
TXPEdit* Edit(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width);
TButton* Button(TComponent* owner, TWinControl* parent, const char* name, const AnsiString& caption, int left,
                int top, int width = 88);
// A borderless panel filling parent, the base of a page or frame.
TPanel* Sheet(TComponent* owner, TWinControl* parent, const char* name);
// A read-only tree list with one column per caption and the images given.
TdxTreeList* Tree(TComponent* owner, TWinControl* parent, const char* name, std::initializer_list<const char*> columns,
                  bool multiSelect, TCustomImageList* images);
// Shows as the tree's hint the text of the node's first column (valueIndex)
// under the pointer; lastPoint keeps the hint from being refreshed while the
// pointer stands still.
void ShowNodeHint(TdxTreeList* tree, int x, int y, TPoint& lastPoint, int valueIndex = 0);
// The same with the full text of the cell (node and column) under the pointer.
void ShowCellHint(TdxTreeList* tree, int x, int y, TPoint& lastPoint);
// Draws the cells of a column with their path shortened to the cell by the
// host's path-shortening helper (the hint keeps the whole path).
void ShortenPathColumn(TdxTreeList* tree, TdxTreeListColumn* column);

}  // namespace wizardui
