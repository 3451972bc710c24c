// The in-memory table and the grouped data grid over it.
#include <gtest/gtest.h>

#include "GridTest.h"
#include "WinHeadless.h"
#include "dxDBGrid.h"

namespace {

// Build fills the five pointers, and they stay null in a test that does not call it, such as the
// table test, which makes its own table. Rows reads grid, path and name, so it may run only after
// Build.
class DBGrid : public GridTest {
protected:
    TdxMemData* table = nullptr;
    TdxDBGrid* grid = nullptr;
    TdxTreeListColumn *path = nullptr, *name = nullptr, *target = nullptr;

    // A layer-mapping table: two files, three layers.
    void Build() {
        // The form is passed as owner here and for the source and the grid. The fixture deletes
        // none of them itself; TearDown deletes the forms.
        table = new TdxMemData(Form());
        // The fields have to be added while the table is closed: AddField on an open table throws.
        table->AddField("MappingFilePath", ftString, 300);
        table->AddField("MappingLayerName", ftString);
        table->AddField("MappingPCBLayer", ftString);
        table->AddField("MappingData", ftInteger);
        table->Open();
        struct Row {
            const char* path;
            const char* layer;
            const char* pcb;
        } rows[] = {{"/d/a.pcb", "TOP", "Top Layer"}, {"/d/b.pcb", "BOT", ""}, {"/d/a.pcb", "INNER", ""}};
        // The values run 100, 101, 102 in the order of appending, so the third row, INNER, has key
        // 3 and data 102. The focus test relies on that pair.
        int data = 100;
        for (const Row& r : rows) {
            table->Append();
            table->FieldByName("MappingFilePath")->SetAsString(r.path);
            table->FieldByName("MappingLayerName")->SetAsString(r.layer);
            table->FieldByName("MappingPCBLayer")->SetAsString(r.pcb);
            table->FieldByName("MappingData")->SetAsInteger(data++);
            table->Post();
        }
        auto* source = new TDataSource(Form());
        source->SetDataSet(table);
        grid = new TdxDBGrid(Form());
        grid->SetParent(Form());
        grid->SetBounds(0, 0, 380, 250);
        path = grid->CreateFieldColumn("MappingFilePath");
        path->SetCaption("File Path");
        path->SetVisible(false);
        path->SetReadOnly(true);
        name = grid->CreateFieldColumn("MappingLayerName");
        name->SetReadOnly(true);
        target = grid->CreateFieldColumn("MappingPCBLayer");
        target->SetEditorKind(ekPickList);
        for (const char* t : {"Top Layer", "Bottom Layer"}) target->PickItems()->Add(t);
        grid->SetDataSource(source);
        // Grouping by the hidden path column gives one group row per distinct path, so three
        // records make two groups. With csDown, /d/b.pcb stands before /d/a.pcb.
        path->SetGroupIndex(0);
        path->SetSorted(csDown);
        headless::PumpMessages();
    }
    // Walks the nodes in tree order and writes a group row as its path in brackets and a record
    // row as its layer name. A group with one record reads "[/d/b.pcb],BOT".
    std::string Rows() {
        std::string out;
        for (TdxTreeListNode* n = grid->TopNode(); n; n = n->GetNext()) {
            if (!out.empty()) out += ",";
            out += grid->IsGroupNode(n) ? "[" + n->Values(path) + "]" : n->Values(name);
        }
        return out;
    }
};

TEST_F(DBGrid, TheTableKeepsRecordsWithKeysAndTypedFields) {
    TdxMemData t(nullptr);
    t.AddField("Name", ftString, 4);
    t.AddField("Count", ftInteger);
    // Differs from "Name" only in case and is still refused as a duplicate.
    EXPECT_THROW(t.AddField("name", ftString), EDatabaseError);
    EXPECT_THROW(t.Append(), EDatabaseError);  // closed
    t.Open();
    EXPECT_THROW(t.AddField("Later", ftString), EDatabaseError);
    for (const char* n : {"alpha", "b"}) {
        t.Append();
        t.FieldByName("Name")->SetAsString(n);
        t.FieldByName("Count")->SetAsInteger(7);
        t.Post();
    }
    EXPECT_EQ(t.RecordCount(), 2);
    // Texts are cut to the field size; keys count from 1.
    t.First();
    EXPECT_EQ(t.FieldByName("Name")->AsString(), "alph");
    EXPECT_EQ(t.FieldByName("RecId")->AsInteger(), 1);
    t.Next();
    EXPECT_EQ(t.FieldByName("RecId")->AsInteger(), 2);
    t.Next();
    EXPECT_TRUE(t.Eof());
    EXPECT_THROW(t.FieldByName("Count")->SetAsString("seven"), EDatabaseError);
    EXPECT_THROW(t.FieldByName("Missing"), EDatabaseError);
    // Locate makes the found record current, so the Edit, Cancel and Delete that follow all act on
    // "b".
    ASSERT_TRUE(t.Locate("Name", "b"));
    t.Edit();
    t.FieldByName("Count")->SetAsInteger(9);
    t.Cancel();
    // Cancel drops the 9 that was written but not posted, and the posted 7 is read again.
    EXPECT_EQ(t.FieldByName("Count")->AsInteger(), 7);
    t.Delete();
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_FALSE(t.Locate("Name", "b"));
    t.EmptyTable();
    EXPECT_EQ(t.RecordCount(), 0);
    // An empty table has no current record to edit.
    EXPECT_THROW(t.Edit(), EDatabaseError);
}

TEST_F(DBGrid, RowsAreGroupedByTheGroupingColumn) {
    Build();
    // Groups sorted descending by path; records in table order under them.
    // Within a group the sort columns tie, so the rows follow their texts.
    EXPECT_EQ(Rows(), "[/d/b.pcb],BOT,[/d/a.pcb],INNER,TOP");
    EXPECT_EQ(grid->TopNode()->Level(), 0);
    EXPECT_EQ(grid->TopNode()->GetNext()->Level(), 1);
    // A group row stands for no record and answers -1, which cannot clash with a record key
    // because those count from 1.
    EXPECT_EQ(grid->RecordKey(grid->TopNode()), -1);
    // A new record appears in its group.
    table->Append();
    table->FieldByName("MappingFilePath")->SetAsString("/d/b.pcb");
    table->FieldByName("MappingLayerName")->SetAsString("SILK");
    table->Post();
    EXPECT_EQ(Rows(), "[/d/b.pcb],BOT,SILK,[/d/a.pcb],INNER,TOP");
    // No grouping: a flat list.
    path->SetGroupIndex(-1);
    EXPECT_EQ(grid->TopNode()->Level(), 0);
    // Three records from Build and the appended SILK. The two group rows are gone; with them the
    // count would be 6.
    EXPECT_EQ(grid->AbsoluteCount(), 4);
}

TEST_F(DBGrid, FocusMovesTheRecordAndGroupRowsCannotBeSelected) {
    Build();
    grid->SetOptions(grid->Options() + TdxTreeListOptions{aoMultiSelect});
    // Vetoes group rows, so SelectAll over five rows, two of them groups, leaves the three records
    // selected.
    grid->OnCanNodeSelected = [this](void*, TdxTreeListNode* n, bool& allow) { allow = !grid->IsGroupNode(n); };
    grid->SelectAll();
    EXPECT_EQ(grid->SelectedCount(), 3);
    TdxTreeListNode* inner = grid->FindNodeByKey(3);
    ASSERT_NE(inner, nullptr);
    grid->SetFocusedNode(inner);
    EXPECT_EQ(table->FieldByName("MappingLayerName")->AsString(), "INNER");
    EXPECT_EQ(table->FieldByName("MappingData")->AsInteger(), 102);
    // A rebuild keeps the focus, the selection and the table's place.
    table->First();
    // The group index is 0 already, so the grouping stays the same while the rows are built again.
    // The table was moved to record 1 just before, to show that the kept focus on INNER does not
    // drag it back.
    path->SetGroupIndex(0);
    EXPECT_EQ(grid->FocusedNode()->Values(name), "INNER");
    EXPECT_EQ(grid->SelectedCount(), 3);
    EXPECT_EQ(table->RecNo(), 1);
}

TEST_F(DBGrid, APickedValueIsPostedBeforeOnEdited) {
    Build();
    std::string seen;
    grid->OnEdited = [&](void*, TdxTreeListNode* node) {
        // The edited record is current, with the new value, and the row
        // still stands.
        seen = table->FieldByName("MappingLayerName")->AsString() + "=" +
               table->FieldByName("MappingPCBLayer")->AsString() + " row " + node->Values(name);
    };
    // Key 2 is the BOT row, whose target starts out empty, so any text found there later comes
    // from the editor.
    TdxTreeListNode* bot = grid->FindNodeByKey(2);
    grid->SetFocusedNode(bot);
    grid->SetFocusedColumn(target);
    ASSERT_TRUE(grid->ShowEditor());
    // One letter picks the item that begins with it, whatever its case: "b" gives "Bottom Layer".
    // Return then posts it.
    headless::TypeText("b");
    headless::PressKey(VK_RETURN);
    headless::PumpMessages();
    // The first two parts come from the table's current record and the last from the node, so this
    // checks both sides at the moment OnEdited ran.
    EXPECT_EQ(seen, "BOT=Bottom Layer row BOT");
    ASSERT_TRUE(table->Locate("RecId", "2"));
    EXPECT_EQ(table->FieldByName("MappingPCBLayer")->AsString(), "Bottom Layer");
    // Read-only columns are not edited.
    grid->SetFocusedColumn(name);
    EXPECT_FALSE(grid->ShowEditor());
}

}  // namespace
