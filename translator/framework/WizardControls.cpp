/*
 * Builds the controls of the wizard pages and dialogs and keeps their small run-time habits.
 * Makers with a fixed size pass through one placing helper, while panels, trees and fitted labels
 * set themselves up and leave their extent to alignment, text or caller. A form is put together in
 * order: the page control with its sheets first, since the wizard bar is handed that page control,
 * then the single controls on the panels. No state is kept here between calls: hint functions work
 * on a last point held by the caller, and the busy pointer restores what its own object saved.
 */
#include "WizardControls.h"

#include "Forms.h"
#include "Menus.h"
#include "RT_DocumentUtils.h"
#include "RT_Runtime.h"
#include "XPCombo.h"
#include "XPEdits2.h"
#include "XPExtEdits.h"
#include "XPGroups.h"
#include "XPProgress.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "WinXPButtons.h"
#include "dxTL.h"

namespace wizardui {

namespace {

// Hands back the pointer it was given, in its own type, so a maker can create and place a control
// in one expression. The bounds are set after the parent because they count from the parent's
// client area.
template <typename T>
T* Place(T* control, TWinControl* parent, const char* name, int left, int top, int width, int height) {
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

// A null text means no row is under the pointer: the old hint is taken down and none is shown. The
// point is stored in both cases, so a pointer resting on empty ground causes no further work
// either.
void Hint(TdxTreeList* tree, TPoint& lastPoint, int x, int y, const AnsiString* text) {
    lastPoint = TPoint{x, y};
    // The hint on display is cancelled before the text changes, so that moving to another row
    // brings up a new one instead of leaving the old text standing.
    Application->CancelHint();
    tree->SetHint(text ? *text : AnsiString());
    if (text) Application->ActivateHint(tree->ClientToScreen(lastPoint));
}

}  // namespace

TLabel* Label(TComponent* owner, TWinControl* parent, const char* name, const AnsiString& caption, int left, int top,
              int width, int height) {
    auto* label = Place(new TLabel(owner), parent, name, left, top, width, height);
    // Height decides wrapping: the default 16 gives a single line, whereas the 32 of a title or
    // the 68 of a progress text turns word wrap on.
    label->SetWordWrap(height > 16);
    label->SetCaption(caption);
    return label;
}

TXPCheckBox* Check(TComponent* owner, TWinControl* parent, const char* name, const AnsiString& caption, int left,
                   int top, int width) {
    auto* box = Place(new TXPCheckBox(owner), parent, name, left, top, width, 17);
    box->SetCaption(caption);
    return box;
}

TLabel* FittedLabel(TComponent* owner, TWinControl* parent, const char* name, const AnsiString& caption, int left,
                    int top, int width) {
    auto* label = new TLabel(owner);
    label->SetName(name);
    label->SetParent(parent);
    label->SetCaption(caption);
    label->SetLeft(left);
    label->SetTop(top);
    // With width 0 the control's own sizing is left on and the label follows its caption. With a
    // width, autosizing must go off first, or the label could fit itself to the text again and
    // lose the fixed size.
    if (width > 0) {
        label->SetAutoSize(false);
        label->SetWidth(width);
        label->SetHeight(16);
    }
    return label;
}

TXPBitBtn* DialogButton(TComponent* owner, TWinControl* parent, const char* name, const AnsiString& caption,
                        int left, int top, int width) {
    auto* button = Place(new TXPBitBtn(owner), parent, name, left, top, width, 25);
    button->SetCaption(caption);
    return button;
}

TXPCheckBox* CheckBox(TComponent* owner, TWinControl* parent, const char* name, const AnsiString& caption, int left,
                      int top, int width, bool checked) {
    auto* box = Place(new TXPCheckBox(owner), parent, name, left, top, width, 18);
    box->SetCaption(caption);
    box->SetChecked(checked);
    return box;
}

TXPGroupBox* Group(TComponent* owner, TWinControl* parent, const char* name, const AnsiString& caption, int left,
                   int top, int width, int height) {
    auto* group = Place(new TXPGroupBox(owner), parent, name, left, top, width, height);
    group->SetCaption(caption);
    return group;
}

TXPComboBox* Choice(TComponent* owner, TWinControl* parent, const char* name, std::initializer_list<const char*> items,
                    int left, int top, int width) {
    auto* combo = Place(new TXPComboBox(owner), parent, name, left, top, width, 21);
    combo->SetStyle(xcsDropDownList);
    // Items keep the order of the list, so a caller can use an item's position in its list as the
    // combo's index. Nothing is selected here.
    for (const char* item : items) combo->Items()->Add(item);
    return combo;
}

TXPEdit* Edit(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width) {
    return Place(new TXPEdit(owner), parent, name, left, top, width, 21);
}

TButton* Button(TComponent* owner, TWinControl* parent, const char* name, const AnsiString& caption, int left, int top,
                int width) {
    auto* button = Place(new TButton(owner), parent, name, left, top, width, 25);
    button->SetCaption(caption);
    return button;
}

// No size is set: the alignment takes what it needs from the parent, and a caller using a side
// alignment sets the missing extent itself, as Picture does with its width.
TPanel* Panel(TComponent* owner, TWinControl* parent, const char* name, TAlign align) {
    auto* panel = new TPanel(owner);
    panel->SetName(name);
    panel->SetParent(parent);
    panel->SetAlign(align);
    panel->SetBevelOuter(bvNone);
    panel->SetShowCaption(false);
    return panel;
}

TPanel* Sheet(TComponent* owner, TWinControl* parent, const char* name, TAlign align) {
    TPanel* panel = Panel(owner, parent, name, align);
    panel->SetParentColor(true);
    return panel;
}

TXPProgressBar* Progress(TComponent* owner, TWinControl* parent, const char* name, int top) {
    return Place(new TXPProgressBar(owner), parent, name, 16, top, 600, 18);
}

TLabel* ProgressText(TComponent* owner, TWinControl* parent, const char* name, int top) {
    // Five lines of the wizard's font, 13 pixels each.
    TLabel* label = Label(owner, parent, name, AnsiString(), 16, top, 600, cProgressTextHeight);
    // Label leaves autosizing as it was, so giving it the empty caption may already have changed
    // its size. Autosizing is switched off and the bounds are then set a second time, in that
    // order, so that they hold for later texts.
    label->SetAutoSize(false);
    label->SetBounds(16, top, 600, cProgressTextHeight);
    return label;
}

// The text is measured in a memory device context with the label's own font, so the label need not
// be visible or painted. The width must be measured with the same font that draws it, otherwise
// the shortened path would be cut off or shortened too far.
void SetPathCaption(TLabel* label, const AnsiString& path) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, label->Font()->Handle());
    const auto width = [dc](const AnsiString& text) {
        TRect r{0, 0, 0, 0};
        // DT_CALCRECT only computes the rectangle and draws nothing. DT_NOPREFIX keeps an
        // ampersand in a folder name from being taken as an accelerator mark, which would make the
        // measured width too small.
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        return static_cast<int32_t>(r.Width());
    };
    const AnsiString shown = ShortenPathToWidth(path, width, label->Width());
    // The old font goes back before the context is deleted: the label still owns its font, and it
    // must not stay selected in a context that is going away.
    SelectObject(dc, old);
    DeleteDC(dc);
    label->SetCaption(shown);
}

TXPDirectoryEdit* FolderEdit(TComponent* owner, TWinControl* parent, const char* name, int top) {
    // 180 + 436 = 616, the same right edge as the progress bars (16 + 600).
    return Place(new TXPDirectoryEdit(owner), parent, name, 180, top, 436, 21);
}

TLabel* Title(TComponent* owner, TWinControl* parent, const char* name, const AnsiString& caption) {
    // The left edge of 176 is the picture's width of 160 plus a gap of 16. The height of 32 makes
    // Label turn on word wrap.
    TLabel* label = Label(owner, parent, name, caption, 176, 16, 480, 32);
    label->Font()->SetName("Arial");
    // A negative height asks for the character height in pixels, without the font's internal
    // leading.
    label->Font()->SetHeight(-27);
    label->Font()->SetStyle(TFontStyles{fsBold});
    return label;
}

TPanel* Picture(TComponent* owner, TWinControl* parent, const char* name) {
    TPanel* panel = Panel(owner, parent, name, alLeft);
    panel->SetWidth(160);
    panel->SetColor(clBtnShadow);
    return panel;
}

TMenuItem* MenuEntry(TComponent* owner, TPopupMenu* menu, const char* caption, TNotifyEvent click) {
    auto* entry = new TMenuItem(owner);
    entry->SetCaption(caption);
    entry->OnClick = std::move(click);
    menu->Items()->Add(entry);
    return entry;
}

// The actions are taken by value and moved into the entries, so the menu keeps its own handlers
// and the caller's structure may go away. The two entries returned by reference belong to owner
// and are valid as long as it keeps them.
TPopupMenu* ProjectMenu(TComponent* owner, const char* name, TProjectMenuActions actions, TMenuItem*& rename,
                        TMenuItem*& addDesigns) {
    auto* menu = new TPopupMenu(owner);
    menu->SetName(name);
    MenuEntry(owner, menu, "Create Project", std::move(actions.Create));
    rename = MenuEntry(owner, menu, "Rename Project", std::move(actions.Rename));
    MenuEntry(owner, menu, "Remove Selected Projects", std::move(actions.RemoveProjects));
    MenuEntry(owner, menu, "Reset Structure to Default", std::move(actions.Reset));
    MenuEntry(owner, menu, "-", nullptr);
    addDesigns = MenuEntry(owner, menu, "Add Designs to Project", std::move(actions.AddDesigns));
    MenuEntry(owner, menu, "Remove Selected Designs", std::move(actions.RemoveDesigns));
    return menu;
}

void PopupBelow(TPopupMenu* menu, TControl* control) { PopupMenuBelowButton(control, menu); }

TdxTreeList* Tree(TComponent* owner, TWinControl* parent, const char* name, std::initializer_list<const char*> columns,
                  bool multiSelect, TCustomImageList* images) {
    auto* tree = new TdxTreeList(owner);
    tree->SetName(name);
    tree->SetParent(parent);
    TdxTreeListOptions options{aoRowSelect, aoAutoWidth, aoColumnSizing, aoShowHeader, aoShowButtons, aoShowRoot,
                               aoCaseInsensitive};
    // Extended selection is added before the options are handed over as one set, so the tree is
    // configured once.
    if (multiSelect) options.Include(aoMultiSelect);
    tree->SetOptions(options);
    tree->SetReadOnly(true);
    tree->SetShowHint(true);
    tree->SetImages(images);
    // Columns are created in list order, so the position of a caption is the value index that
    // ShowNodeHint and the node's strings use.
    for (const char* caption : columns) tree->CreateColumn()->SetCaption(caption);
    return tree;
}

void ShowNodeHint(TdxTreeList* tree, int x, int y, TPoint& lastPoint, int valueIndex) {
    // Refreshing on an unchanged point would cancel and reopen the hint on every repeated mouse
    // message. Start lastPoint at a position outside the tree if the very first point must count
    // as a move.
    if (x == lastPoint.X && y == lastPoint.Y) return;
    TdxTreeListNode* node = tree->GetNodeAt(x, y);
    const AnsiString text = node ? node->Strings(valueIndex) : AnsiString();
    Hint(tree, lastPoint, x, y, node ? &text : nullptr);
}

void ShowCellHint(TdxTreeList* tree, int x, int y, TPoint& lastPoint) {
    TreeListShowCellHint(TPoint{x, y}, lastPoint, tree, tree->GetColumnAt(x, y));
}

// Only the text being drawn is replaced; the node's value stays whole. The handler holds the
// column's pointer, so the column must live as long as the handler. Assigning it replaces a
// handler set before, so one tree shortens one column this way.
void ShortenPathColumn(TdxTreeList* tree, TdxTreeListColumn* column) {
    tree->OnCustomDrawCell = [column](void*, TdxTreeListCustomDraw& draw) {
        if (draw.Column != column || !draw.Canvas) return;
        draw.Text = ShortenPathToWidth(draw.Text, draw.Canvas, draw.Rect.Width() - 4);
    };
}

void SizeWizardForm(TControl* form) {
    form->SetBounds(form->Left(), form->Top(), 681, 524);
    form->Constraints()->SetMinWidth(681);
    form->Constraints()->SetMinHeight(524);
    form->SetColor(clWindow);
    form->Font()->SetName("MS Sans Serif");
    form->Font()->SetHeight(-11);
}

TXPPageControl* WizardPages(TComponent* owner, TWinControl* parent, const char* name, const char* const* sheetNames,
                            int count, TXPTabSheet** sheets, TPanel** panels) {
    auto* pages = new TXPPageControl(owner);
    pages->SetName(name);
    pages->SetParent(parent);
    for (int i = 0; i < count; ++i) {
        sheets[i] = new TXPTabSheet(owner);
        sheets[i]->SetName(sheetNames[i]);
        sheets[i]->SetPageControl(pages);
        // The sheet's name is read from its seventh character on: "Sheet_Files" gives
        // "Panel_Files". Each name must therefore have at least the six characters of the prefix,
        // and both output arrays need room for count entries.
        panels[i] = Sheet(owner, sheets[i], (AnsiString("Panel_") + (sheetNames[i] + 6)).c_str());
    }
    return pages;
}

TXPWizard* Wizard(TComponent* owner, TWinControl* parent, const char* name, TXPPageControl* pages,
                  int captionImageWidth, bool captionOnFirstPage, const char* const* captions,
                  const char* const* instructions, int first, int count) {
    auto* wizard = new TXPWizard(owner);
    wizard->SetName(name);
    wizard->SetParent(parent);
    wizard->SetAlign(alClient);
    wizard->SetPageControl(pages);
    if (captionImageWidth > 0) wizard->SetCaptionImageWidth(captionImageWidth);
    wizard->SetCaptionOnLastPage(false);
    wizard->SetBackCaption("< &Back");
    wizard->SetNextCaption("&Next >");
    wizard->SetCancelCaption("&Cancel");
    wizard->SetFinishCaption("&Finish");
    wizard->SetCaptionOnFirstPage(captionOnFirstPage);
    // Caption and instruction are added in pairs, so the same position in both lists comes from
    // the same i. With first 1 and count 5, four pairs are added.
    for (int i = first; i < count; ++i) {
        wizard->PageCaptions()->Add(captions[i]);
        wizard->PageInstructions()->Add(instructions[i]);
    }
    return wizard;
}

// On the finish page nextAllowed has no effect: Next stays off even when it is true. The states
// are only recorded one by one, and UpdateButtons then applies them together.
void SetPageButtons(TXPWizard* wizard, bool finish, bool nextAllowed) {
    wizard->SetButtonState(cWizardCancelEnabled, !finish);
    wizard->SetButtonState(cWizardBackAllowed, !finish);
    wizard->SetButtonState(cWizardNextAllowed, !finish && nextAllowed);
    wizard->SetButtonState(cWizardFinishOnLastPage, finish);
    wizard->UpdateButtons();
}

void DisableWizardButtons(TXPWizard* wizard) {
    // Relies on the state numbers running without gaps from the cancel state to the finish state.
    // A new button state has to lie in that range to be switched off here.
    for (int i = cWizardCancelEnabled; i <= cWizardFinishOnLastPage; ++i) wizard->SetButtonState(i, false);
    wizard->UpdateButtons();
}

void ShowButtonMenu(TPopupMenu* menu, TControl* button) { PopupBelow(menu, button); }

void TreeListHintAtPoint(TdxTreeList* tree, int x, int y, TPoint& lastPoint, int valueIndex) {
    ShowNodeHint(tree, x, y, lastPoint, valueIndex);
}

// Asks for the cursor's present position, for events that bring no coordinates. It arrives in
// screen coordinates and is converted, because GetNodeAt expects the tree's own. A null tree or a
// failed query gives nullptr.
TdxTreeListNode* TreeListNodeAtCursor(TdxTreeList* tree) {
    TPoint at{};
    if (!tree || !GetCursorPos(&at)) return nullptr;
    const TPoint local = tree->ScreenToClient(at);
    return tree->GetNodeAt(local.X, local.Y);
}

// Objects may be nested: an inner one saves the hourglass and puts it back, and only the outermost
// restores the pointer from before.
TBusyCursor::TBusyCursor() : saved_(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }

TBusyCursor::~TBusyCursor() { Screen->SetCursor(saved_); }

}  // namespace wizardui
