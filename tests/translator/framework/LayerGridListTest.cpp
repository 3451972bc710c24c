// The host-layer list of the loaders' layer-mapping grids: it comes over
// the layer cell of the clicked row with the row's item, only a pick is
// handed on, the grid's keys open it and scrolling hides it.
#include <gtest/gtest.h>

#include <memory>

#include "Forms.h"
#include "FrameworkTestHelper.h"
#include "LayerGridList.h"
#include "StdCtrls.h"
#include "XPStringGrid.h"

namespace {

class TGridForm : public TForm {
public:
    explicit TGridForm(TComponent* owner) : TForm(owner) {
        SetClientSize(300, 200);
        Caption = new TLabel(this);
        Caption->SetParent(this);
        Grid = new TXPStringGrid(this);
        Grid->SetParent(this);
        Grid->SetBounds(8, 20, 260, 160);
        Grid->SetColCount(3);
        Grid->SetDefaultRowHeight(18);
        Grid->SetColWidth(0, 100);
        Grid->SetColWidth(1, 20);
        Grid->SetColWidth(2, 120);
        for (const char* name : {"TOP", "BOTTOM", "GND"}) Grid->AddRow({name, "=>", "Not Imported"});
        List = new TGridLayerList(this);
        List->Attach(Grid, 2, Caption);
        for (const char* item : {"Not Imported", "Top Layer", "Bottom Layer"}) List->Items()->Add(item);
        List->ItemOfRow = [](int row) { return row == 1 ? 2 : 0; };
        List->OnPick = [this](int row, const AnsiString& item) { Picks.push_back(std::to_string(row) + " " + item); };
    }
    TLabel* Caption;
    TXPStringGrid* Grid;
    TGridLayerList* List;
    std::vector<std::string> Picks;
};

TEST(LayerGridList, ComesOverTheRowAndHandsOnOnlyAPick) {
    std::unique_ptr<TGridForm> form(CreateForm<TGridForm>(nullptr));
    form->Show();
    EXPECT_FALSE(form->List->Visible());
    form->List->ShowOverRow(1);
    EXPECT_TRUE(form->List->Visible());
    EXPECT_EQ(form->List->Left(), 8 + 100 + 20 + 2);
    EXPECT_EQ(form->List->Top(), 20 + 18 + 1);
    EXPECT_EQ(form->List->ItemIndex(), 2);
    EXPECT_TRUE(form->Picks.empty());  // showing the row's layer is no pick
    form->List->SetItemIndex(1);
    EXPECT_EQ(form->Picks, std::vector<std::string>{"1 Top Layer"});
    form->List->HideList();
    EXPECT_FALSE(form->List->Visible());
    // Space in the grid opens the list on the current row.
    form->Grid->SetRow(2);
    WORD key = VK_SPACE;
    EXPECT_TRUE(form->List->HandleGridKey(key, TShiftState()));
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(form->List->Visible());
    EXPECT_EQ(form->List->EditedRow(), 2);
    key = 'A';
    EXPECT_FALSE(form->List->HandleGridKey(key, TShiftState()));
    EXPECT_EQ(key, 'A');
    // Cancel takes the list away first.
    EXPECT_TRUE(form->List->DismissList());
    EXPECT_FALSE(form->List->Visible());
    EXPECT_FALSE(form->List->DismissList());
    form->List->ShowOverRow(0);
    // Clicking another column hides it.
    form->Grid->OnCellClick(form->Grid, 0, 0);
    EXPECT_FALSE(form->List->Visible());
}

}  // namespace
