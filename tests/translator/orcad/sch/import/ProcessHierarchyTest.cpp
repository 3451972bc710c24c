// The hierarchy pass over designs built in memory: occurrence data equal in
// every placement moves onto the placed object, data that differ are named
// on the top-level objects and referred to from the child page.
#include <gtest/gtest.h>

#include "DboDesign.h"
#include "ProcessHierarchy.h"

namespace {

// The fixture keeps one design for the length of a test and fills it by hand. Parts, blocks and
// records are tied together only by the id a test passes, so a record meant for an object must
// repeat that object's id.
class ProcessHierarchy : public ::testing::Test {
protected:
    // Each call adds a separate view holding one page. TopRecords reads view 0, so a test has to
    // create its top page before any child page, or its records would land on the wrong view.
    TDboPage& NewPage(const std::string& view) {
        auto* entry = new TDboViewDirEntry(&design_);
        entry->Name = view;
        auto* page = new TDboPage(&design_);
        page->PageName = "P";
        entry->Schematics.AddPage(page);
        design_.AddView(entry);
        return *page;
    }
    // The id becomes SearchIndex, the number a record must carry for its data to reach this part.
    TDboPart* Part(TDboPage& page, int32_t id, const std::string& reference, const std::string& value) {
        auto* part = new TDboPart(&design_);
        part->SearchIndex = id, part->SetDesignator(reference), part->SetValue(value);
        page.PartsAndBlocks.Add(part);
        return part;
    }
    TDboHierarchicalBlock* Block(TDboPage& page, int32_t id, const std::string& reference) {
        auto* block = new TDboHierarchicalBlock(&design_);
        block->SearchIndex = id, block->SetName(reference);
        page.PartsAndBlocks.Add(block);
        return block;
    }
    // Takes the list as an argument so that occurrences can be nested: a record made here has its
    // own Records list for the objects inside the block it stands for.
    TDboHierarchyRecord* Record(TDboHierarchyRecordList& list, int32_t id, const std::string& reference) {
        TDboHierarchyRecord* r = list.AddNew();
        r->SearchIndex = id, r->PartReference = reference;
        return r;
    }
    TDboHierarchyRecordList& TopRecords() { return *design_.GetView(0)->Schematics.Hierarchy.Records; }
    // The text "(none)" tells a property that is absent from one that exists with an empty value.
    static std::string Value(TDboBaseObject& o, const std::string& name) {
        TDboPropNameVal* p = o.FindProperty(name);
        return p ? p->GetValue() : "(none)";
    }

    TDboDesign design_{"h.DSN"};
};

// With no occurrence records the pass must change nothing: the unannotated "R?" stays and no
// property is added to the part.
TEST_F(ProcessHierarchy, ADesignWithoutRecordsIsLeftAlone) {
    TDboPage& page = NewPage("TOP");
    TDboPart* part = Part(page, 1, "R?", "1k");
    TProcessHierarchy().Process(design_);
    EXPECT_EQ(part->DesignatorStr, "R?");
    EXPECT_EQ(part->GetValue(), "1k");
    EXPECT_EQ(part->Props.GetCount(), 0);
}

// Record 1 matches the part, so R5 replaces "R?" and Tolerance is moved rather than copied, which
// leaves the record without properties. Record 99 matches no object on the page, so its Stray
// property goes nowhere and it gets no holder, leaving exactly one.
TEST_F(ProcessHierarchy, APartPlacedOnceTakesItsOccurrenceDataAndAStrayRecordIsIgnored) {
    TDboPage& page = NewPage("TOP");
    TDboPart* part = Part(page, 1, "R?", "1k");
    TDboHierarchyRecord* r = Record(TopRecords(), 1, "R5");
    r->Props.SetProperty("Tolerance", "5%");
    Record(TopRecords(), 99, "X1")->Props.SetProperty("Stray", "yes");
    TProcessHierarchy pass;
    pass.Process(design_);
    EXPECT_EQ(part->DesignatorStr, "R5");
    EXPECT_EQ(Value(*part, "Tolerance"), "5%");
    EXPECT_EQ(Value(*part, "Stray"), "(none)");
    EXPECT_EQ(r->Props.GetCount(), 0);
    EXPECT_EQ(pass.RecordHolders().size(), 1u);
}

// Part 20 occurs once under block 10 and once under block 11. Its reference and value differ
// between the two, so the child can hold neither and gets a name behind an equals sign instead.
// Under A, "=U__Value" leads to LM358, and under B to TL072. Package is DIP8 both times and is
// therefore written on the child itself.
TEST_F(ProcessHierarchy, AChildPlacedTwiceRefersToTheValuesEachTopLevelBlockCarries) {
    TDboPage& top = NewPage("TOP");
    TDboHierarchicalBlock* a = Block(top, 10, "A");
    TDboHierarchicalBlock* b = Block(top, 11, "B");
    TDboPart* child = Part(NewPage("CHILD"), 20, "U?", "OPAMP");
    const struct {
        int32_t block;
        const char* reference;
        const char* value;
    } placements[] = {{10, "U1", "LM358"}, {11, "U7", "TL072"}};
    for (const auto& p : placements) {
        // The block's own record has an empty reference, which must not overwrite the block's
        // name; the last check of the test relies on that.
        TDboHierarchyRecord* r = Record(TopRecords(), p.block, "");
        TDboHierarchyRecord* s = Record(*r->Records, 20, p.reference);
        s->Props.SetProperty("Value", p.value);
        s->Props.SetProperty("Package", "DIP8");
    }
    TProcessHierarchy().Process(design_);
    EXPECT_EQ(child->DesignatorStr, "=U__PartReference");
    EXPECT_EQ(child->GetValue(), "=U__Value");
    EXPECT_EQ(Value(*child, "Package"), "DIP8");  // the same in both placements
    EXPECT_EQ(Value(*a, "U__PartReference"), "U1");
    EXPECT_EQ(Value(*a, "U__Value"), "LM358");
    EXPECT_EQ(Value(*b, "U__PartReference"), "U7");
    EXPECT_EQ(Value(*b, "U__Value"), "TL072");
    EXPECT_EQ(a->RefStr, "A");
}

TEST_F(ProcessHierarchy, HolderNamesAreIdentifiersMadeUniqueIgnoringCase) {
    // Blanks at the ends are dropped while the inner one becomes an underscore, as do the dash and
    // the dot below.
    EXPECT_EQ(TProcessHierarchy::MakeIdentifier(" U 5 "), "U_5");
    EXPECT_EQ(TProcessHierarchy::MakeIdentifier("R-1.a"), "R_1_a");
    // The set carries the names already given from call to call. "r1" clashes with "R1" and
    // becomes "r1_1"; the second "R1" then clashes with both, since "R1_1" equals "r1_1" when case
    // is ignored, and ends as "R1_2".
    std::set<AnsiString> used;
    EXPECT_EQ(TProcessHierarchy::MakeUniqueHolderName("R1", used), "R1");
    EXPECT_EQ(TProcessHierarchy::MakeUniqueHolderName("r1", used), "r1_1");
    EXPECT_EQ(TProcessHierarchy::MakeUniqueHolderName("R1", used), "R1_2");

    TDboPage& page = NewPage("TOP");
    Part(page, 1, "R1", "");
    Part(page, 2, "R1", "");
    Record(TopRecords(), 1, "")->Props.SetProperty("X", "1");
    Record(TopRecords(), 2, "")->Props.SetProperty("X", "2");
    TProcessHierarchy pass;
    pass.Process(design_);
    // Holders are looked up by the ids of the parts, not by position. The two parts share the
    // reference R1 but have different X values, so the second needs a name of its own.
    ASSERT_EQ(pass.RecordHolders().size(), 2u);
    EXPECT_EQ(pass.RecordHolders().at(1).Name, "R1");
    EXPECT_EQ(pass.RecordHolders().at(2).Name, "R1_1");
}

}  // namespace
