// The output job of a design with print settings and design views: the
// file object lists it among the documents an import makes, and `quorin
// import` writes it next to the project, as a document of the project,
// with one "PCB Print" output per print queue entry and design view.
#include "BastionTestHelper.h"
#include "YZANFileAdapters.h"
#include "YZANFileObjects.h"
#include "YZANImptPreference.h"
#include "YZANFileStructure.h"

namespace {

using namespace bastiontest;

class BastionOutputJob : public BastionInstall {};

TEST_F(BastionOutputJob, AnalysisListsTheOutputJobBesideTheBoard) {
    StartHost();
    InitYZANImptPreferenceUnit();
    struct Case {
        std::string fixture;
        std::vector<std::string> items;
    } const cases[] = {
        // Sorted, and the job once although every entry and view names it.
        {"drawing_sheet.pcb", {"drawing_sheet.OutJob", "drawing_sheet.PcbDoc"}},
        {"bastion/board.pcb", {"board.PcbDoc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        auto file = CreateYZANFileObject(WorkCopy(c.fixture));
        ASSERT_NE(file, nullptr);
        std::vector<std::string> items;
        for (int32_t i = 0; i < file->ItemCount(); ++i) items.push_back(file->GetItem(i));
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(file->GetItem(file->ItemCount()), "");
    }
    FinalizeYZANImptPreferenceUnit();
    StopHost();
}

TEST_F(BastionOutputJob, ImportWritesTheOutputJobIntoTheProject) {
    AddCommandLine();
    const std::string out = work_ + "out/";
    const Outcome run = Quorin({"import", WorkCopy("drawing_sheet.pcb"), "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = out + "Imported drawing_sheet.PrjPcb/";
    EXPECT_TRUE(Contains(run.out, "  Document: " + folder + "drawing_sheet.OutJob\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "  Document: " + folder + "drawing_sheet.PcbDoc\n")) << run.out;

    const Outcome project = Quorin({"dump", folder + "drawing_sheet.PrjPcb"});
    EXPECT_TRUE(Contains(project.out, "Document drawing_sheet.OutJob")) << project.out << project.err;
    const Outcome job = Quorin({"dump", folder + "drawing_sheet.OutJob"});
    ASSERT_EQ(job.exitCode, 0) << job.err;
    // One line per output, in job order.
    size_t at = 0;
    for (const char* name : {"Top view (assembly)", "Bottom view", "Design View 3", "Top Copper", "Drill Drawing"}) {
        const size_t found = job.out.find(std::string("\"name\":\"") + name + "\"", at);
        ASSERT_NE(found, std::string::npos) << name << "\n" << job.out;
        at = found;
    }
    for (const char* part : {"\"category\":\"Documentation\"", "\"kind\":\"PCB Print\"",
                             "\"document\":\"drawing_sheet.PcbDoc\"", "\"name\":\"Multilayer PrintOut\"",
                             "\"name\":\"Multilayer Design View\"", "\"scale\":2.5"})
        EXPECT_TRUE(Contains(job.out, part)) << part << "\n" << job.out;
    const std::string log = ReadFile(folder + "drawing_sheet.LOG");
    EXPECT_FALSE(Contains(log, "Error")) << log;
    // What a board cannot hold is named in the log.
    EXPECT_TRUE(Contains(log, "YZAN Title Sheet [A4 Sheet] On Line 16: its 3 drawing objects are not imported; a board "
                              "has no drawing sheet."))
        << log;
    EXPECT_TRUE(Contains(log, "YZAN Detail [Drill] On Line 43 is not imported; a board has no drawing details.")) << log;
    EXPECT_FALSE(Contains(log, "YZAN Detail [] On Line")) << log;  // the sheet's own detail is counted with the sheet
}

}  // namespace
