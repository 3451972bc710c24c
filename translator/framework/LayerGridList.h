// The drop-down list of host layers that the loaders' translate dialogs
// show over the layer cell of their layer-mapping grid (a grid of three
// columns: the foreign layer, "=>", the host layer). A click into the layer
// column, Space, F4 or Alt+Down brings it over the row; Enter, Escape and
// Tab in it give the focus back to the grid; scrolling hides it. Showing a
// row's layer is no choice of the user's: only a pick reaches OnPick.
#pragma once

#include <functional>

#include "XPCombo.h"

class TLabel;
class TXPStringGrid;

class TGridLayerList : public TXPComboBox {
public:
    explicit TGridLayerList(TComponent* owner);

    // Takes its place beside the grid (same parent), hidden; the caption
    // label focuses the grid when clicked.
    void Attach(TXPStringGrid* grid, int layerColumn, TLabel* caption);
    // Over the row's layer cell with the item selected.
    void ShowOverRow(int row);
    void HideList();
    // Cancel while the list shows: hides it and focuses the grid (true);
    // false when it was not showing.
    bool DismissList();
    int EditedRow() const { return editedRow_; }
    // Space, F4 and Alt+Down in the grid open the list on the current row;
    // true (and the key taken) for those keys.
    bool HandleGridKey(WORD& key, TShiftState shift);

    // The item to select for a row.
    std::function<int(int row)> ItemOfRow;
    // The user picked an item for a row.
    std::function<void(int row, const AnsiString& item)> OnPick;

protected:
    void WndProc(TMessage& message) override;
    void KeyDown(WORD& key, TShiftState shift) override;

private:
    void FocusGrid();
    void Picked();

    TXPStringGrid* grid_ = nullptr;
    int column_ = 2;
    int editedRow_ = -1;
    bool placing_ = false;
};
