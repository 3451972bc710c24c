/*
 * Keeps menus as a tree of items and turns a shortcut or a popup choice into a click on one of
 * them. A menu owns a root item and every item frees its children; that root alone is given the
 * pointer back to the menu. Shortcuts and popups both end in Click, which updates the check state
 * and then fires the event. A popup asks the module's runner first and turns to the test driver's
 * window only when no runner is set.
 */
#include "Menus.h"

#include <algorithm>

#include "TestDriver.h"

namespace {
// Constant initialization sets the null before any static object's constructor runs, so a runner
// installed that early is not overwritten.
constinit TPopupRunner gPopupRunner = nullptr;
}  // namespace

void SetPopupRunner(TPopupRunner runner) { gPopupRunner = runner; }
TPopupRunner PopupRunner() { return gPopupRunner; }

// ---------------------------------------------------------------------------
// Hotkeys and shortcuts

AnsiString StripHotkey(const AnsiString& text) {
    AnsiString r;
    r.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // "Save && E&xit" becomes "Save & Exit"; a lone "&" at the very end is dropped too.
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                r += '&';
                ++i;
            }
            continue;
        }
        r += text[i];
    }
    return r;
}

// The first single "&" decides: in "A&&B&C" the pair is stepped over as a whole and the result is
// 'C'. A "&" in last place has nothing after it and does not count.
char GetHotkey(const AnsiString& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return text[i + 1];
    }
    return 0;
}

bool IsAccel(WORD character, const AnsiString& caption) {
    char hot = GetHotkey(caption);
    // Without this test a character of 0 would match a caption that has no mnemonic.
    if (!hot) return false;
    return AnsiUpperCase(AnsiString(1, hot)) == AnsiUpperCase(AnsiString(1, static_cast<char>(character)));
}

// The low byte holds the key and the top bits the modifiers, so Ctrl+S is 0x53 | 0x4000 = 0x4053.
TShortCut ShortCut(WORD key, TShiftState shift) {
    TShortCut s = key & 0xFF;
    if (shift.Contains(ssShift)) s |= scShift;
    if (shift.Contains(ssCtrl)) s |= scCtrl;
    if (shift.Contains(ssAlt)) s |= scAlt;
    return s;
}

void ShortCutToKey(TShortCut shortCut, WORD& key, TShiftState& shift) {
    key = shortCut & 0xFF;
    shift = TShiftState();
    if (shortCut & scShift) shift.Include(ssShift);
    if (shortCut & scCtrl) shift.Include(ssCtrl);
    if (shortCut & scAlt) shift.Include(ssAlt);
}

AnsiString ShortCutToText(TShortCut shortCut) {
    WORD key = shortCut & 0xFF;
    AnsiString name;
    // Key codes of digits and letters equal their characters, and the F keys are numbered in a
    // row, so these names are computed.
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        name = AnsiString(1, static_cast<char>(key));
    else if (key >= VK_F1 && key <= VK_F12)
        name = "F" + IntToStr(key - VK_F1 + 1);
    else {
        switch (key) {
            case VK_BACK: name = "BkSp"; break;
            case VK_TAB: name = "Tab"; break;
            case VK_RETURN: name = "Enter"; break;
            case VK_ESCAPE: name = "Esc"; break;
            case VK_SPACE: name = "Space"; break;
            case VK_PRIOR: name = "PgUp"; break;
            case VK_NEXT: name = "PgDn"; break;
            case VK_END: name = "End"; break;
            case VK_HOME: name = "Home"; break;
            case VK_LEFT: name = "Left"; break;
            case VK_UP: name = "Up"; break;
            case VK_RIGHT: name = "Right"; break;
            case VK_DOWN: name = "Down"; break;
            case VK_INSERT: name = "Ins"; break;
            case VK_DELETE: name = "Del"; break;
            // A key without a name gives an empty text even when modifiers are set.
            default: return AnsiString();
        }
    }
    AnsiString prefix;
    // The order is fixed: 0x6053 reads "Shift+Ctrl+S".
    if (shortCut & scShift) prefix += "Shift+";
    if (shortCut & scCtrl) prefix += "Ctrl+";
    if (shortCut & scAlt) prefix += "Alt+";
    return prefix + name;
}

// ---------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
    Destroying();
    // Leaving the parent's list first keeps the parent from holding a pointer to a destroyed item.
    if (parent_) parent_->Remove(this);
    // Child items go with their parent item (their owner hears of it).
    Clear();
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", index));
    return items_[static_cast<size_t>(index)];
}

int TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }

// The index counts after the item has been taken out: in A, B, C, moving A to 1 gives B, A, C.
void TMenuItem::SetMenuIndex(int index) {
    if (!parent_) return;
    // Remove clears parent_, so the parent must be kept here for the Insert.
    TMenuItem* p = parent_;
    p->Remove(this);
    p->Insert(index, this);
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

// A null item is ignored and the index is clamped to 0..Count(). An item that still has a parent
// is refused, because two parents would both free it.
void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item) return;
    if (item->parent_) throw EInvalidOperation("Menu inserted twice");
    if (index < 0) index = 0;
    if (index > Count()) index = Count();
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
}

// Only detaches: the item stays alive and this parent no longer frees it. Items raises on a bad
// index before anything is erased.
void TMenuItem::Delete(int index) {
    TMenuItem* item = Items(index);
    items_.erase(items_.begin() + index);
    item->parent_ = nullptr;
}

void TMenuItem::Remove(TMenuItem* item) {
    int i = IndexOf(item);
    if (i >= 0) Delete(i);
}

void TMenuItem::Clear() {
    while (!items_.empty()) {
        TMenuItem* item = items_.back();
        items_.pop_back();
        // With parent_ cleared, the child's destructor does not call Remove on the list being
        // emptied.
        item->parent_ = nullptr;
        delete item;
    }
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TMenuItem* TMenuItem::Find(const AnsiString& caption) const {
    AnsiString want = StripHotkey(caption);
    for (TMenuItem* item : items_)
        if (SameText(StripHotkey(item->caption_), want)) return item;
    return nullptr;
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* item = this;
    while (item->parent_) item = item->parent_;
    return item->menu_;
}

void TMenuItem::SetChecked(bool v) {
    if (v == checked_) return;
    // The siblings' flags are set directly, not through SetChecked. Unchecking a radio item leaves
    // its group alone.
    checked_ = v;
    // A radio item that gets checked unchecks the others of its group.
    if (v && radioItem_ && parent_)
        for (TMenuItem* sibling : parent_->items_)
            if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_)
                sibling->checked_ = false;
}

void TMenuItem::Click() {
    if (!enabled_) return;
    // Toggled before the event, so a handler reads the new state.
    if (autoCheck_) SetChecked(!checked_);
    if (OnClick) OnClick(this);
}

void TMenuItem::GetProperties(TPublishedProperties& list) {
    TComponent::GetProperties(list);
    // The accessors capture this, so the list must not be used after the item is gone.
    list.push_back({"Caption", [this] { return Caption(); }, [this](const AnsiString& v) { SetCaption(v); }, nullptr});
    list.push_back({"Hint", [this] { return Hint(); }, [this](const AnsiString& v) { SetHint(v); }, nullptr});
}

// ---------------------------------------------------------------------------
// TMenu, TPopupMenu

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr)) { items_->menu_ = this; }

// The root item has no owner, so it is freed here, and its destructor frees the whole tree.
TMenu::~TMenu() { delete items_; }

void TMenu::SetImages(TCustomImageList* images) {
    if (images_) images_->RemoveFreeNotification(this);
    images_ = images;
    if (images) images->FreeNotification(this);
}

void TMenu::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // The image list is not owned; when it is destroyed first, the pointer must be dropped.
    if (operation == opRemove && component == images_) images_ = nullptr;
}

namespace {
// Depth first: a match wins over its own children, and a child's subtree is searched before the
// next sibling.
TMenuItem* FindByShortCut(TMenuItem* item, TShortCut shortCut) {
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* child = item->Items(i);
        if (child->ShortCut() == shortCut && child->Enabled() && child->Visible()) return child;
        if (TMenuItem* found = FindByShortCut(child, shortCut)) return found;
    }
    return nullptr;
}

void CollectPaths(TMenuItem* item, const AnsiString& prefix, std::vector<AnsiString>& paths) {
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* child = item->Items(i);
        // Skipping a hidden item skips its whole subtree as well.
        if (!child->Visible() || child->IsLine()) continue;
        AnsiString path = prefix.empty() ? StripHotkey(child->Caption()) : prefix + "/" + StripHotkey(child->Caption());
        paths.push_back(path);
        CollectPaths(child, path, paths);
    }
}

// Goes down one level per part: "File/Open" finds "File" under the root, then "Open" under that. A
// part without a match ends the walk with nullptr.
TMenuItem* ItemByPath(TMenuItem* root, const AnsiString& path) {
    TMenuItem* item = root;
    size_t start = 0;
    while (item && start <= path.size()) {
        size_t slash = path.find('/', start);
        AnsiString part = path.substr(start, slash == AnsiString::npos ? AnsiString::npos : slash - start);
        item = item->Find(part);
        if (slash == AnsiString::npos) break;
        start = slash + 1;
    }
    return item == root ? nullptr : item;
}
}  // namespace

TMenuItem* TMenu::FindItemByShortCut(TShortCut shortCut) const { return FindByShortCut(items_, shortCut); }

bool TMenu::IsShortCut(WORD key, TShiftState shift) {
    TMenuItem* item = FindItemByShortCut(ShortCut(key, shift));
    if (!item) return false;
    item->Click();
    return true;
}

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}
TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(int x, int y) {
    popupPoint_ = TPoint{x, y};
    ++popupCount_;
    if (OnPopup) OnPopup(this);
    // Nobody at a screen: the module's runner or the test driver chooses.
    TMenuItem* chosen = nullptr;
    if (gPopupRunner) {
        chosen = gPopupRunner(this, x, y);
    } else if (HWND driver = FindDriverWindow()) {
        TPopupExchange exchange;
        exchange.MenuName = Name();
        exchange.OwnerName = Owner() ? Owner()->Name() : AnsiString();
        exchange.Point = popupPoint_;
        // Collected after OnPopup, so the paths include changes its handler made to the items.
        CollectPaths(Items(), AnsiString(), exchange.Items);
        // SendMessage returns only once the message is handled, so the exchange can live on the
        // stack and Choice can be read next.
        SendMessage(driver, QM_POPUP, 0, reinterpret_cast<LPARAM>(&exchange));
        if (!exchange.Choice.empty()) chosen = ItemByPath(Items(), exchange.Choice);
    }
    if (OnClose) OnClose(this);
    // OnClose has already run by now. A disabled item or one with a submenu is not clicked.
    if (chosen && chosen->Enabled() && chosen->Count() == 0) chosen->Click();
}
