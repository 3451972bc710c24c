// What the importer wizards' forms are built with: the small control makers
// of their pages, the project menu, the hint and path drawing of their file
// trees, the form's pages and wizard bar, the button protocol and the busy
// pointer. Every control is made with the form as its owner, named, and
// placed on its parent.
#pragma once

#include <initializer_list>

#include "ExtCtrls.h"
#include "StdCtrls.h"

class TCustomImageList;
class TMenuItem;
class TPopupMenu;
class TXPDirectoryEdit;
class TXPPageControl;
class TXPProgressBar;
class TXPTabSheet;
class TXPWizard;
class TdxTreeList;
class TdxTreeListColumn;
class TdxTreeListNode;
class TXPBitBtn;
class TXPCheckBox;
class TXPComboBox;
class TXPEdit;
class TXPGroupBox;

namespace wizardui {

TLabel* Label(TComponent* owner, TWinControl* parent, const char* name, const AnsiString& caption, int left,
              int top, int width, int height = 16);
TXPCheckBox* Check(TComponent* owner, TWinControl* parent, const char* name, const AnsiString& caption, int left,
                   int top, int width);
// The dialogs' own makers: a label as wide as its text, or of width (one
// line high) when a width is given; a button of the control set, 25 high;
// a check box 18 high.
TLabel* FittedLabel(TComponent* owner, TWinControl* parent, const char* name, const AnsiString& caption, int left,
                    int top, int width = 0);
TXPBitBtn* DialogButton(TComponent* owner, TWinControl* parent, const char* name, const AnsiString& caption,
                        int left, int top, int width);
TXPCheckBox* CheckBox(TComponent* owner, TWinControl* parent, const char* name, const AnsiString& caption, int left,
                      int top, int width, bool checked);
TXPGroupBox* Group(TComponent* owner, TWinControl* parent, const char* name, const AnsiString& caption, int left,
                   int top, int width, int height);
// A pick list: only its items can be chosen.
TXPComboBox* Choice(TComponent* owner, TWinControl* parent, const char* name, std::initializer_list<const char*> items,
                    int left, int top, int width);
TXPEdit* Edit(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width);
TButton* Button(TComponent* owner, TWinControl* parent, const char* name, const AnsiString& caption, int left,
                int top, int width = 88);
// A borderless panel without caption, aligned in parent as given.
TPanel* Panel(TComponent* owner, TWinControl* parent, const char* name, TAlign align);
// A borderless panel in parent's colour, filling parent (or aligned as
// given), the base of a page or frame or a strip of one.
TPanel* Sheet(TComponent* owner, TWinControl* parent, const char* name, TAlign align = alClient);
// A progress bar across a page (16 from the left, 600 wide).
TXPProgressBar* Progress(TComponent* owner, TWinControl* parent, const char* name, int top);
// The label a progress handler writes to, across a page like the bars: its
// three texts, each line followed by a blank one, wrapped at its width. It
// keeps its bounds whatever text it is given (cProgressTextHeight high).
constexpr int cProgressTextHeight = 68;
TLabel* ProgressText(TComponent* owner, TWinControl* parent, const char* name, int top);
// Shows a file path in a one-line label, shortened in its middle to the
// label's width when it is wider.
void SetPathCaption(TLabel* label, const AnsiString& path);
// An output folder edit behind its caption label (180 from the left, to the
// right edge of a page).
TXPDirectoryEdit* FolderEdit(TComponent* owner, TWinControl* parent, const char* name, int top);
// The big title of the welcome and finish pages, right of their picture. A
// title too long for one line wraps to a second, which the page's text
// below leaves room for.
TLabel* Title(TComponent* owner, TWinControl* parent, const char* name, const AnsiString& caption);
// The picture strip down the left of the welcome and finish pages.
TPanel* Picture(TComponent* owner, TWinControl* parent, const char* name);
// A new entry at the end of menu, owned by owner; "-" makes a separator.
TMenuItem* MenuEntry(TComponent* owner, TPopupMenu* menu, const char* caption, TNotifyEvent click);
// What the entries of a wizard's project menu do.
struct TProjectMenuActions {
    TNotifyEvent Create, Rename, RemoveProjects, Reset, AddDesigns, RemoveDesigns;
};
// The project tree's menu: "Create Project", "Rename Project", "Remove
// Selected Projects", "Reset Structure to Default", a separator, "Add
// Designs to Project" and "Remove Selected Designs"; the two entries that
// need a project are answered in rename and addDesigns.
TPopupMenu* ProjectMenu(TComponent* owner, const char* name, TProjectMenuActions actions, TMenuItem*& rename,
                        TMenuItem*& addDesigns);
// Opens menu below control, at its left edge.
void PopupBelow(TPopupMenu* menu, TControl* control);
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

// A wizard form's size (681 x 524, also its least), white ground and font.
void SizeWizardForm(TControl* form);
// The page control of a wizard form filling parent: a sheet a name
// (sheets[i]), and on each the borderless panel "Panel_<name after Sheet_>"
// (panels[i]) that paints the page and carries its controls.
TXPPageControl* WizardPages(TComponent* owner, TWinControl* parent, const char* name, const char* const* sheetNames,
                            int count, TXPTabSheet** sheets, TPanel** panels);
// The wizard over pages, filling parent: the usual button captions, no
// caption strip on the last page and on the first only when
// captionOnFirstPage, and the captions and instructions of the pages from
// first to count - 1. A captionImageWidth above 0 replaces the strip's
// default image width.
TXPWizard* Wizard(TComponent* owner, TWinControl* parent, const char* name, TXPPageControl* pages,
                  int captionImageWidth, bool captionOnFirstPage, const char* const* captions,
                  const char* const* instructions, int first, int count);
// The wizard's buttons for a page: on the finish page only Finish, on every
// other page Cancel and Back, and Next when nextAllowed.
void SetPageButtons(TXPWizard* wizard, bool finish, bool nextAllowed);
// Every button of the wizard off, while a step runs.
void DisableWizardButtons(TXPWizard* wizard);

// The names the importer wizards' pages know these by: the popup menu of a
// "Menu ..." button opened below its bottom-left corner; the path hint of
// the tree row under the pointer (as ShowNodeHint); the row under the
// mouse cursor now, or nullptr.
void ShowButtonMenu(TPopupMenu* menu, TControl* button);
void TreeListHintAtPoint(TdxTreeList* tree, int x, int y, TPoint& lastPoint, int valueIndex = 0);
::TdxTreeListNode* TreeListNodeAtCursor(TdxTreeList* tree);

// The hourglass for as long as it lives; the pointer before it comes back.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    TCursor saved_;
};

}  // namespace wizardui
