// A hierarchical design written by `quorin export` and read back: a top
// sheet places a middle sheet twice, the middle sheet places a child sheet,
// and each placement of a part has a reference, a value and a parameter of
// its own. The design is made by the record model, imported, exported and
// imported again; the records of the export and the dumps of both imports
// are compared sheet by sheet and path by path.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "PergolaTestHelper.h"

namespace {

namespace fs = std::filesystem;

TDboHierarchicalBlock* AddBlock(TDboDesign& d, TDboPage& page, const std::string& name, const std::string& view,
                                int x, int y, int32_t searchIndex) {
    auto* block = new TDboHierarchicalBlock(&d);
    block->SetName(name), block->SetImplementation(view);
    block->LocationX = static_cast<int16_t>(x), block->LocationY = static_cast<int16_t>(y);
    block->Width = 60, block->Height = 40, block->SearchIndex = searchIndex;
    auto* entry = new TDboPinScalar(&d);
    entry->PinName = "IN", entry->OffsetX = entry->EndX = 0, entry->OffsetY = entry->EndY = 10;
    block->Pins.Add(entry);
    page.PartsAndBlocks.Add(block);
    return block;
}

// A port "IN" whose connection lies at (x, y), as the reader places it.
void AddPort(TDboDesign& d, TDboPage& page, int x, int y) {
    pgtest::AddPortInst(d, page.Ports, "PORTRIGHT-L", "IN", x, y - 10);
}

TDboHierarchyRecord* AddRecord(TDboDesign& d, TDboHierarchyRecordList& list, int32_t searchIndex,
                               const std::string& reference) {
    auto* r = new TDboHierarchyRecord(&d);
    r->SearchIndex = searchIndex, r->PartReference = reference;
    list.Add(r);
    return r;
}

// "TOP" (page "T") places "MID" (page "M") as A1 and A2, whose entries meet
// the nets SIGA and SIGB; "MID" holds the part C1 and places "CHILD" (page
// "C") as M, its entry on the net of its port IN; "CHILD" holds the resistor
// R1 on the net of its port IN. Under A1 the resistor is R1, 10k, 1%, and C1
// is C1; under A2 they are R7, 22k, 5% and C9.
void Tree(TDboDesign& d) {
    pgtest::FillLib1(d);
    pgtest::AddSymbol<TDboPortSymbol>(d, "PORTRIGHT-L", 30, 20, 0, 10);
    TDboPage& child = *pgtest::AddPage(d, *pgtest::AddView(d, "CHILD"), "C");
    pgtest::AddPart(d, child, "RES", "R1", 200, 200)->SearchIndex = 5;
    AddPort(d, child, 50, 200);
    pgtest::AddWire(d, child, 50, 200, 190, 200);
    TDboPage& mid = *pgtest::AddPage(d, *pgtest::AddView(d, "MID"), "M");
    AddBlock(d, mid, "M", "CHILD", 100, 100, 3);
    pgtest::AddPart(d, mid, "RES", "C1", 300, 300)->SearchIndex = 4;
    AddPort(d, mid, 50, 110);
    pgtest::AddWire(d, mid, 50, 110, 100, 110);
    TDboViewDirEntry* topView = pgtest::AddView(d, "TOP");
    TDboPage& top = *pgtest::AddPage(d, *topView, "T");
    for (int i = 0; i < 2; ++i) {
        const int y = 100 + 200 * i;
        AddBlock(d, top, i ? "A2" : "A1", "MID", 100, y, 1 + i)->SetProperty("Author", i ? "Bo" : "Al");
        auto* label = pgtest::AddWire(d, top, 40, y + 10, 100, y + 10)->Aliases.AddNew();
        label->LocationX = 60, label->LocationY = static_cast<int16_t>(y + 10), label->Name = i ? "SIGB" : "SIGA";
    }
    TDboHierarchy& h = topView->Schematics.Hierarchy;
    for (int i = 0; i < 2; ++i) {
        TDboHierarchyRecord* a = AddRecord(d, *h.Records, 1 + i, i ? "A2" : "A1");
        TDboHierarchyRecord* m = AddRecord(d, *a->Records, 3, "M");
        m->Props.SetProperty("Note", i ? "second" : "first");
        TDboHierarchyRecord* r = AddRecord(d, *m->Records, 5, i ? "R7" : "R1");
        r->Props.SetProperty("Value", i ? "22k" : "10k");
        r->Props.SetProperty("Tolerance", i ? "5%" : "1%");
        AddRecord(d, *a->Records, 4, i ? "C9" : "C1");
    }
}

// The tree with a title block on the child sheet, revision A under A1 and B
// under A2, and one on the top sheet.
void TreeWithTitleBlocks(TDboDesign& d) {
    Tree(d);
    auto* frame = new TDboTitleBlockSymbol(&d);
    frame->ViewName = "TITLE";
    auto* line = new TDboLibLine(&d);
    line->LStartX = 0, line->LStartY = 0, line->LEndX = 400, line->LEndY = 0;
    frame->Graphics.Add(line);
    d.AddSymbol(frame);
    TDboViewDirEntry* child = d.GetView(0);
    TDboViewDirEntry* top = d.GetView(2);
    for (TDboViewDirEntry* view : {child, top}) {
        auto* title = new TDboTitleBlock(&d);
        title->SymName = "TITLE", title->LocationX = 500, title->LocationY = 400;
        title->SearchIndex = view == child ? 7 : 8;
        title->SetProperty("Rev", "?");
        view->Schematics.Pages.Get(0)->TitleBlocks.Add(title);
    }
    TDboHierarchy& h = top->Schematics.Hierarchy;
    for (int i = 0; i < 2; ++i) {
        auto* placed = new TDboHierarchyTitleBlock(&d);
        placed->SearchIndex = 7;
        placed->Props.SetProperty("Rev", i ? "B" : "A");
        h.Records->Get(i)->Records->Get(0)->TitleBlocks.Add(placed);
    }
    auto* own = new TDboHierarchyTitleBlock(&d);
    own->SearchIndex = 8;
    h.TitleBlocks.Add(own);
}

// The lines of a dump that name one kind of object, without the library's
// name (the second import names it after the design written), colours and
// fonts, which have tests of their own.
std::vector<std::string> Lines(const std::string& dump, const std::string& kind) {
    return pgtest::DumpLines(dump, kind,
                             {"SourceLibraryName=\"[^\"]*\" ", "Color=0x[0-9A-F]+ ", "FontId=[0-9]+ \\([^)]*\\) "});
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

// One field of a dump line; empty when it has none.
std::string Field(const std::string& line, const std::string& name) {
    std::smatch m;
    const std::regex field(" " + name + "=(\"([^\"]*)\"|([^ ]*))");
    if (!std::regex_search(line, m, field)) return std::string();
    return m[2].matched ? m.str(2) : m.str(3);
}

// The parameters of each object of a sheet's dump: the name of its owner
// (a sheet symbol's name, a component's designator) to its (name, value)
// pairs.
std::map<std::string, std::map<std::string, std::string>> Parameters(const std::string& dump) {
    std::map<std::string, std::map<std::string, std::string>> owners;
    std::string owner;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  SheetName ", 0) == 0 || line.rfind("  Designator ", 0) == 0) owner = Field(line, "Text");
        if (line.rfind("Component ", 0) == 0 || line.rfind("SheetSymbol ", 0) == 0) owner.clear();
        if (line.rfind("  Parameter ", 0) == 0) owners[owner][Field(line, "Name")] = Field(line, "Text");
    }
    return owners;
}

class PergolaExportHierarchy : public ::testing::Test {
protected:
    std::string Import(const std::string& file, const std::string& out) {
        const pgtest::Outcome run = quorin_.Run({"import", file, "--out", out});
        EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
        return run.exitCode == 0 ? out + "Imported " + fs::path(file).stem().string() + ".PrjPcb/" : std::string();
    }

    // The design that fill makes, saved as name.DSN and imported (first_),
    // its project exported as name2.DSN (target_); false when a step failed.
    bool ImportAndExport(const std::string& name, void (*fill)(TDboDesign&)) {
        const std::string dsn = quorin_.Work() + name + ".DSN";
        pgtest::SaveLibrary(dsn, fill);
        first_ = Import(dsn, quorin_.Work() + "first/");
        if (first_.empty()) return false;
        target_ = quorin_.Work() + name + "2.DSN";
        const pgtest::Outcome run = quorin_.Run({"export", first_ + name + ".PrjPcb", "--to", target_});
        EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
        return run.exitCode == 0;
    }

    // The text as the placement on the path of sheet symbols sees it: each
    // leading "=" + name taken from the parameters of the path's sheet
    // symbols, the innermost first.
    static std::string OnPath(std::string text, const std::vector<std::map<std::string, std::string>>& path) {
        for (size_t level = path.size(); level > 0 && text.size() > 1 && text[0] == '='; --level) {
            auto found = path[level - 1].find(text.substr(1));
            if (found == path[level - 1].end()) return text;
            text = found->second;
        }
        return text;
    }

    pgtest::Quorin quorin_;
    std::string first_, target_;
};

TEST_F(PergolaExportHierarchy, EachPlacementKeepsItsOwnReferenceValueAndParameters) {
    ASSERT_TRUE(ImportAndExport("Tree", Tree));
    const std::string& first = first_;
    TDboDesign design(target_);
    ASSERT_TRUE(design.Load(false));
    // The root view's hierarchy (no title blocks, so not the one the reader's
    // look-up picks first; the hierarchy pass takes it all the same).
    TDboHierarchy* h = nullptr;
    for (int i = 0; i < design.GetViewCount(); ++i)
        if (design.GetView(i)->Name == design.GetLib()->RootViewName) h = &design.GetView(i)->Schematics.Hierarchy;
    ASSERT_TRUE(h) << design.GetLib()->RootViewName;
    EXPECT_EQ(design.GetLib()->RootViewName, "T.SchDoc");
    ASSERT_EQ(h->Records->GetCount(), 2);
    const char* const references[2] = {"R1", "R7"}, *const values[2] = {"10k", "22k"},
                      *const tolerances[2] = {"1%", "5%"}, *const c1[2] = {"C1", "C9"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i ? "A2" : "A1");
        TDboHierarchyRecord* a = h->Records->Get(i);
        EXPECT_EQ(a->PartReference, i ? "A2" : "A1");
        ASSERT_EQ(a->Records->GetCount(), 2);
        // The sheet's parts come before its sheet symbols.
        TDboHierarchyRecord* part = a->Records->Get(0);
        TDboHierarchyRecord* m = a->Records->Get(1);
        EXPECT_EQ(m->PartReference, "M");
        EXPECT_EQ(part->PartReference, c1[i]);
        EXPECT_EQ(part->Props.GetCount(), 0);
        // A sheet symbol's placement holds its own values, and none of the
        // names the sheets below took.
        ASSERT_EQ(m->Props.GetCount(), 1);
        EXPECT_EQ(m->Props.Get(0)->GetName(), "Note");
        EXPECT_EQ(m->Props.Get(0)->GetValue(), i ? "second" : "first");
        EXPECT_EQ(a->Props.GetCount(), 0);
        ASSERT_EQ(m->Records->GetCount(), 1);
        TDboHierarchyRecord* r = m->Records->Get(0);
        EXPECT_EQ(r->PartReference, references[i]);
        ASSERT_TRUE(r->Props.FindProperty("Value"));
        EXPECT_EQ(r->Props.FindProperty("Value")->GetValue(), values[i]);
        ASSERT_TRUE(r->Props.FindProperty("Tolerance"));
        EXPECT_EQ(r->Props.FindProperty("Tolerance")->GetValue(), tolerances[i]);
        // The resistor's two pins, in the order of its view.
        ASSERT_EQ(r->Pins.GetCount(), 2);
        EXPECT_EQ(r->Pins.Get(0)->ArrayIndex, 0);
        EXPECT_EQ(r->Pins.Get(0)->Order, 1);
        EXPECT_EQ(r->Pins.Get(1)->Order, 2);
        // A sheet symbol's placement: its entry by name, and the nets of the
        // sheet it places, each that leaves through the port IN named after
        // the net this path's entry meets.
        for (TDboHierarchyRecord* block : {a, m}) {
            ASSERT_EQ(block->Pins.GetCount(), 1);
            EXPECT_EQ(block->Pins.Get(0)->ArrayIndex, -1);
            EXPECT_EQ(block->Pins.Get(0)->PortName, "IN");
            ASSERT_EQ(block->Nets.GetCount(), 1) << block->PartReference;
            EXPECT_EQ(block->Nets.Get(0)->NetName, i ? "SIGB" : "SIGA") << block->PartReference;
        }
    }
    // Every block and title block has a search index of its own, apart from
    // the parts', and a block's entry lies on its edge where its wire ends.
    std::vector<int32_t> indexes;
    for (int v = 0; v < design.GetViewCount(); ++v) {
        TDboPage* page = design.GetView(v)->Schematics.Pages.Get(0);
        for (int i = 0; i < page->PartsAndBlocks.GetCount(); ++i) {
            if (auto* part = dynamic_cast<TDboPart*>(page->PartsAndBlocks.GetItem(i))) indexes.push_back(part->SearchIndex);
            auto* block = dynamic_cast<TDboHierarchicalBlock*>(page->PartsAndBlocks.GetItem(i));
            if (!block) continue;
            indexes.push_back(block->SearchIndex);
            ASSERT_EQ(block->PinProps.GetCount(), 1);
            EXPECT_EQ(block->PinProps.GetPinProps(0)->LocationX, block->LocationX) << block->GetName();
            EXPECT_EQ(block->PinProps.GetPinProps(0)->LocationY, block->LocationY + 10) << block->GetName();
            // A block keeps its own parameters, not those that carried the
            // placements' values.
            for (const char* carried : {"R1_PartReference", "M_R1_PartReference", "C1_PartReference", "Note", "M_Note"})
                EXPECT_FALSE(block->FindProperty(carried)) << block->GetName() << " " << carried;
            const TDboPropNameVal* author = block->FindProperty("Author");
            EXPECT_EQ(author ? author->GetValue() : "", block->GetName() == "M" ? "" : block->GetName() == "A1" ? "Al" : "Bo");
        }
    }
    EXPECT_EQ(indexes.size(), 5u);
    EXPECT_EQ(std::set<int32_t>(indexes.begin(), indexes.end()).size(), indexes.size());
    std::vector<std::string> rootNets;
    for (int i = 0; i < h->Nets.GetCount(); ++i) rootNets.push_back(h->Nets.Get(i)->NetName);
    EXPECT_EQ(rootNets, (std::vector<std::string>{"SIGA", "SIGB"}));

    // Read back, every sheet holds what the first import made of it (a
    // sheet's parts are written before its sheet symbols, so the objects
    // are compared without their order), each object with its parameters.
    const std::string second = Import(target_, quorin_.Work() + "second/");
    ASSERT_FALSE(second.empty());
    for (const char* sheet : {"T.SchDoc", "M.SchDoc", "C.SchDoc"}) {
        const std::string before = quorin_.Dump(first + sheet), after = quorin_.Dump(second + sheet);
        for (const char* kind : {"Component", "  Designator", "SheetSymbol", "  SheetName", "  SheetFileName",
                                 "  SheetEntry", "Port", "NetLabel", "Wire"})
            EXPECT_EQ(Sorted(Lines(after, kind)), Sorted(Lines(before, kind))) << sheet << " " << kind << "\n" << after;
        EXPECT_EQ(Parameters(after), Parameters(before)) << sheet << "\n" << after;
    }
    // And path by path, the placements see their own texts.
    const auto top = Parameters(quorin_.Dump(second + "T.SchDoc"));
    const auto mid = Parameters(quorin_.Dump(second + "M.SchDoc"));
    const std::string child = quorin_.Dump(second + "C.SchDoc");
    const std::vector<std::string> designators = Lines(child, "  Designator");
    ASSERT_EQ(designators.size(), 1u) << child;
    const auto resistor = Parameters(child).at(Field(designators[0], "Text"));
    for (int i = 0; i < 2; ++i) {
        const auto& a = top.at(i ? "A2" : "A1");
        const std::vector<std::map<std::string, std::string>> path = {a, mid.at("M")};
        EXPECT_EQ(OnPath(Field(designators[0], "Text"), path), references[i]);
        EXPECT_EQ(OnPath(resistor.at("Tolerance"), path), tolerances[i]);
        // The value comes back as the part's comment.
        EXPECT_EQ(OnPath(resistor.at("Comment"), path), values[i]) << child;
        const std::vector<std::string> parts = Lines(quorin_.Dump(second + "M.SchDoc"), "  Designator");
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(OnPath(Field(parts[0], "Text"), {a}), c1[i]);
    }
}

// A title block's revision per placement: the records of the export hold
// each path's own, and the sheets come back as the first import made them.
TEST_F(PergolaExportHierarchy, ATitleBlockKeepsItsValuesPerPlacement) {
    ASSERT_TRUE(ImportAndExport("Titled", TreeWithTitleBlocks));
    const std::string& first = first_;
    TDboDesign design(target_);
    ASSERT_TRUE(design.Load(false));
    TDboHierarchy* h = design.FindHierarchy();
    ASSERT_TRUE(h);
    ASSERT_EQ(h->Records->GetCount(), 2);
    ASSERT_EQ(h->TitleBlocks.GetCount(), 1) << "the top sheet's";
    EXPECT_EQ(h->TitleBlocks.Get(0)->Props.GetCount(), 0);
    // The child's title block, placed under M on each path with that path's
    // revision.
    std::set<int32_t> titles;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i ? "A2" : "A1");
        TDboHierarchyRecord* m = h->Records->Get(i)->Records->Get(1);
        EXPECT_EQ(h->Records->Get(i)->TitleBlocks.GetCount(), 0) << "the middle sheet has none";
        ASSERT_EQ(m->TitleBlocks.GetCount(), 1);
        const TDboHierarchyTitleBlock* t = m->TitleBlocks.Get(0);
        ASSERT_TRUE(t->Props.FindProperty("Rev"));
        EXPECT_EQ(t->Props.FindProperty("Rev")->GetValue(), i ? "B" : "A");
        titles.insert(t->SearchIndex);
    }
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_NE(*titles.begin(), h->TitleBlocks.Get(0)->SearchIndex);

    const std::string second = Import(target_, quorin_.Work() + "second/");
    ASSERT_FALSE(second.empty());
    for (const char* sheet : {"T.SchDoc", "M.SchDoc", "C.SchDoc"}) {
        const std::string before = quorin_.Dump(first + sheet), after = quorin_.Dump(second + sheet);
        EXPECT_EQ(Sorted(Lines(after, "Component")), Sorted(Lines(before, "Component"))) << sheet << "\n" << after;
        EXPECT_EQ(Parameters(after), Parameters(before)) << sheet << "\n" << after;
    }
    const auto top = Parameters(quorin_.Dump(second + "T.SchDoc"));
    EXPECT_EQ(top.at("A1").at("M_TitleBlock_Rev"), "A");
    EXPECT_EQ(top.at("A2").at("M_TitleBlock_Rev"), "B");
}

// Eight sheets, each placing the next six times: a million and a half paths,
// of which the export writes a bounded number and ends.
void Fanned(TDboDesign& d) {
    constexpr int kLevels = 8;
    for (int level = kLevels - 1; level >= 0; --level) {
        const std::string name = "L" + std::to_string(level);
        TDboPage& page = *pgtest::AddPage(d, *pgtest::AddView(d, name), name);
        if (level == kLevels - 1) continue;
        for (int i = 0; i < 6; ++i) {
            auto* block = new TDboHierarchicalBlock(&d);
            block->SetName("B" + std::to_string(i)), block->SetImplementation("L" + std::to_string(level + 1));
            block->LocationX = static_cast<int16_t>(100 + 100 * i), block->LocationY = 100;
            block->Width = 60, block->Height = 40;
            page.PartsAndBlocks.Add(block);
        }
    }
}

size_t CountRecords(const TDboHierarchyRecordList& records) {
    size_t n = 0;
    for (int i = 0; i < records.GetCount(); ++i) n += 1 + CountRecords(*records.Get(i)->Records);
    return n;
}

TEST_F(PergolaExportHierarchy, PlacementsWithoutEndAreCutShort) {
    ASSERT_TRUE(ImportAndExport("Fanned", Fanned));
    TDboDesign design(target_);
    ASSERT_TRUE(design.Load(false));
    ASSERT_EQ(design.GetLib()->RootViewName, "L0.SchDoc");
    const TDboHierarchy* h = nullptr;
    for (int i = 0; i < design.GetViewCount(); ++i)
        if (design.GetView(i)->Name == "L0.SchDoc") h = &design.GetView(i)->Schematics.Hierarchy;
    ASSERT_TRUE(h);
    const size_t records = CountRecords(*h->Records);
    EXPECT_GT(records, 6u + 36u + 216u);
    EXPECT_LE(records, 200000u);
}

}  // namespace
