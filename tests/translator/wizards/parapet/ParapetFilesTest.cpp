// Parapet's factory, file wrappers and project rule over stand-in "Orcad"
// and "PADS" importers reached through a registry of the test's own, and
// its controller's answers.
#include <gtest/gtest.h>

#include <memory>

#include "PADSOrcadController.h"
#include "PADSOrcadDocIcons.h"
#include "PADSOrcadFiles.h"
#include "ParapetFakes.h"

namespace {

using namespace parapettest;

// Drives the factory and the wrappers it returns against two fake importers whose counters show
// what was asked of them and what is still on loan. SetUp fills a private registry with both fakes
// and says which extensions they take; a test then creates wrappers through Create and steers the
// fakes through the raw pointers. Wrappers are locals of the test body, so they are destroyed
// before TearDown, which demands that no borrowed file is left. The project rule is tested with
// the same wrappers, while the controller and the icon table at the end need no registry and use
// plain tests.
class ParapetFiles : public ::testing::Test {
protected:
    // The number beside an extension is the kind the fake's file reports within its own family,
    // not the Kind of the wrapper. Both families count from 0, so the factory has to translate:
    // .DSN and .OLB keep 0 and 1, while the PADS 0 of .ASC becomes 2 and the 1 of .D becomes 3.
    void SetUp() override {
        StartPADSOrcadImporterManager();
        orcad_ = registry_->Add("Orcad");
        orcadKeep_ = ComPtr<FakeController>(orcad_);
        // .MAX and .LLB are taken by the importer but have kinds the factory must refuse, which
        // tests the path where a file was already borrowed. .BOTH is claimed by both fakes to show
        // who goes first, and .ODD yields a file of neither family.
        orcad_->takes = {{".DSN", {Makes::OrcadFile, 0}}, {".OLB", {Makes::OrcadFile, 1}},
                         {".MAX", {Makes::OrcadFile, 2}}, {".LLB", {Makes::OrcadFile, 3}},
                         {".BOTH", {Makes::OrcadFile, 0}}, {".ODD", {Makes::PlainFile, 0}}};
        pads_ = registry_->Add("PADS");
        padsKeep_ = ComPtr<FakeController>(pads_);
        // .TXT plays the same part here as .MAX does for OrCAD: the importer accepts it, yet its
        // kind 2 has no wrapper.
        pads_->takes = {{".ASC", {Makes::PadsFile, 0}}, {".D", {Makes::PadsFile, 1}},
                        {".TXT", {Makes::PadsFile, 2}}, {".BOTH", {Makes::PadsFile, 0}},
                        {".ODD", {Makes::PlainFile, 0}}};
    }
    // The counts can be read here although a test may have removed a controller from the registry,
    // because the keep pointers still hold both fakes.
    void TearDown() override {
        StopPADSOrcadImporterManager();
        EXPECT_EQ(orcad_->held, 0) << "a borrowed OrCAD file outlived its wrapper";
        EXPECT_EQ(pads_->held, 0) << "a borrowed PADS file outlived its wrapper";
    }

    // Takes ownership of the raw pointer from the factory. A refusal arrives as an empty pointer,
    // while a failure leaves as an exception, and the tests tell the two apart.
    std::unique_ptr<TPADSOrcadFile> Create(const std::string& path) {
        return std::unique_ptr<TPADSOrcadFile>(CreatePADSOrcadFile(registry_.get(), path));
    }

    // Googletest builds a new fixture object for each test, so counters, failure switches and
    // removed importers do not carry over to the next one.
    ComPtr<FakeRegistry> registry_{new FakeRegistry};
    // Plain pointers for reading counters and setting switches; they are not changed when a test
    // adds another controller under the same name.
    FakeController* orcad_ = nullptr;
    FakeController* pads_ = nullptr;
    // The two stay alive when a test takes them out of the registry.
    ComPtr<FakeController> orcadKeep_, padsKeep_;
};

// Walks one path per row through both importers. For "/w/layout.MAX" OrCAD is asked and lends a
// file of kind 2, the factory gives it back, asks PADS, which does not take .MAX, and ends with
// null. For "/w/taken.both" OrCAD's answer is good enough, so PADS is not asked at all.
TEST_F(ParapetFiles, TheFactoryAsksOrcadFirstAndMakesTheWrapperOfTheKind) {
    const struct {
        const char* path;
        int kind;  // -1: refused
        bool padsAsked;
        bool isOrcad;
    } cases[] = {
        {"/w/Amp.DSN", 0, false, true},        {"/w/amp.dsn", 0, false, true},
        {"/w/Lib1.OLB", 1, false, true},       {"/w/board.ASC", 2, true, false},
        {"/w/decals.d", 3, true, false},       {"/w/taken.both", 0, false, true},
        {"/w/layout.MAX", -1, true, false},    {"/w/layout.LLB", -1, true, false},
        {"/w/logic.txt", -1, true, false},     {"/w/other.odd", -1, true, false},
        {"/w/nothing.xyz", -1, true, false},
    };
    for (const auto& c : cases) {
        // The counters keep growing over the rows, so each row compares with the values it started
        // from.
        const int orcadAsked = orcad_->asked, padsAsked = pads_->asked;
        std::unique_ptr<TPADSOrcadFile> file = Create(c.path);
        EXPECT_EQ(orcad_->asked, orcadAsked + 1) << c.path;
        // For PADS it matters only whether it was asked, whereas OrCAD must be asked exactly once
        // for every path.
        EXPECT_EQ(pads_->asked > padsAsked, c.padsAsked) << c.path;
        if (c.kind < 0) {
            EXPECT_EQ(file, nullptr) << c.path;
            // Checked while the loop is still in the row, so a file that was borrowed and then
            // refused must have gone back before the factory returned.
            EXPECT_EQ(orcad_->held + pads_->held, 0) << c.path << ": a refused file was not given back";
            continue;
        }
        ASSERT_NE(file, nullptr) << c.path;
        // The wrapper's own numbering is compared here: board.ASC is 0 to the fake and 2 to the
        // wrapper.
        EXPECT_EQ(file->Kind, c.kind) << c.path;
        EXPECT_EQ(file->FileName, c.path);
        EXPECT_EQ(dynamic_cast<TOrcadFile*>(file.get()) != nullptr, c.isOrcad) << c.path;
        EXPECT_EQ(dynamic_cast<TPADSFile*>(file.get()) != nullptr, !c.isOrcad) << c.path;
        // The sum is 1 because the wrapper is still alive. It goes at the end of the iteration and
        // gives its file back, which is why the next row can again expect exactly 0 or 1.
        EXPECT_EQ(orcad_->held + pads_->held, 1) << c.path;
    }
}

// Two wrappers of different families are open at once, so a file handed back to the wrong
// controller would show up in the other one's counters.
TEST_F(ParapetFiles, AWrapperGivesItsFileBackToTheControllerOfItsName) {
    std::unique_ptr<TPADSOrcadFile> design = Create("/w/Amp.DSN");
    std::unique_ptr<TPADSOrcadFile> board = Create("/w/board.ASC");
    // Taken with both borrowed files alive; the later checks count down from it, to live - 1 after
    // the board and live - 2 after the design.
    const int live = LiveFakeFiles();
    EXPECT_EQ(orcad_->held, 1);
    EXPECT_EQ(pads_->held, 1);
    board.reset();
    EXPECT_EQ(pads_->freed, 1);
    EXPECT_EQ(orcad_->freed, 0);
    EXPECT_EQ(LiveFakeFiles(), live - 1);
    design.reset();
    EXPECT_EQ(orcad_->freed, 1);
    EXPECT_EQ(LiveFakeFiles(), live - 2);

    // A controller gone from the registry: the reference is only dropped.
    std::unique_ptr<TPADSOrcadFile> again = Create("/w/Amp.DSN");
    // Removed while the wrapper still holds a file of that controller, so the lookup the wrapper
    // makes on destruction finds nothing.
    registry_->Remove("Orcad");
    const int before = LiveFakeFiles();
    again.reset();
    // Still the 1 from the earlier design: the removed controller was not called. The live count
    // below shows that the file object was destroyed all the same.
    EXPECT_EQ(orcad_->freed, 1);
    EXPECT_EQ(LiveFakeFiles(), before - 1);
    // TearDown expects 0 here, and the count did not fall by itself because the controller's own
    // release was bypassed.
    orcad_->held = 0;  // dropped, as it had to be, without asking the controller
}

// Removes one importer at a time and shows that the other family still works or that the path is
// refused with null, not with an exception.
TEST_F(ParapetFiles, AMissingImporterRefusesItsFamilyOnly) {
    registry_->Remove("PADS");
    EXPECT_EQ(Create("/w/board.ASC"), nullptr);
    // The temporary wrapper dies at the end of this statement, while OrCAD is still registered, so
    // its file goes back in the normal way before the removal below.
    EXPECT_NE(Create("/w/Amp.DSN"), nullptr);
    // pads_ is not updated, so it still points at the controller from SetUp and TearDown checks
    // that one.
    registry_->Add("PADS");
    registry_->Remove("Orcad");
    EXPECT_EQ(Create("/w/Amp.DSN"), nullptr);
    // Without a registry there is nobody to ask, and the factory answers null just as for an
    // unknown extension.
    EXPECT_EQ(CreatePADSOrcadFile(nullptr, "/w/Amp.DSN"), nullptr);
}

// A failing call must not look like a refusal: null means that no importer wants the file, an
// exception that asking went wrong. Creation and lookup are tested one after the other.
TEST_F(ParapetFiles, AFailingStatusRaisesOutOfTheFactory) {
    orcad_->failCreate = true;
    EXPECT_ANY_THROW(Create("/w/Amp.DSN"));
    // Switched off first, so that the next throw can come from the lookup alone.
    orcad_->failCreate = false;
    registry_->failLookup = true;
    EXPECT_ANY_THROW(Create("/w/Amp.DSN"));
    registry_->failLookup = false;
}

// Follows what Analyze brings back from the borrowed file into the wrapper: the messages for both
// families, and the layer table for PADS.
TEST_F(ParapetFiles, AnalysisCopiesTheMessagesAndThePadsLayerTable) {
    std::unique_ptr<TPADSOrcadFile> design = Create("/w/Amp.DSN");
    // The messages are set on the borrowed file itself, which exists only once Create has run.
    orcad_->last->analysisMessages = {"Amp.SchDoc", "Amp.SchLib"};
    // Must be gone after the analysis. If Analyze appended to the old list, the count would be 3
    // and entry 0 would be this text.
    design->AddMessage("stale");
    design->Analyze(nullptr);
    EXPECT_TRUE(design->Analyzed);
    ASSERT_EQ(design->GetMessageCount(), 2);
    EXPECT_EQ(design->GetMessage(0), "Amp.SchDoc");
    EXPECT_EQ(design->GetMessage(1), "Amp.SchLib");
    EXPECT_EQ(static_cast<TOrcadFile*>(design.get())->GetRequiredModelCount(), 7);

    pads_->padsLayers = {false, false, true, false};
    std::unique_ptr<TPADSOrcadFile> board = Create("/w/board.ASC");
    auto* padsFile = static_cast<TPADSFile*>(board.get());
    pads_->lastPads->analysisMessages = {"board.PcbDoc"};
    board->Analyze(nullptr);
    EXPECT_EQ(board->GetMessageCount(), 1);
    EXPECT_EQ(padsFile->LayerMap.Count(), 4);
    // Entry 0 never counts; layers 1 and 3 are unmapped.
    EXPECT_EQ(padsFile->UnmappedLayerCount(), 2);
    // Without the emptying, a second run over four layers would leave eight entries and count
    // unmapped layers twice.
    board->Analyze(nullptr);
    EXPECT_EQ(padsFile->LayerMap.Count(), 4) << "the map is emptied before it is filled again";

    // A failure in the borrowed file has to reach the caller as an exception, even on a wrapper
    // that was analyzed before.
    pads_->lastPads->failAnalyze = true;
    EXPECT_ANY_THROW(board->Analyze(nullptr));
}

// The first entry is skipped whatever it holds. {false} gives 0 and {false, false} gives 1; in
// {true, false, false} the leading true changes nothing and the two after it give 2.
TEST_F(ParapetFiles, UnmappedLayersAreCountedFromTheSecondEntry) {
    const struct {
        std::vector<bool> layers;
        int unmapped;
    } cases[] = {
        {{false}, 0}, {{false, true}, 0}, {{false, false}, 1}, {{true, false, false}, 2}, {{false, true, false, true}, 1},
    };
    for (const auto& c : cases) {
        pads_->padsLayers = c.layers;
        // A new wrapper for each row starts with an empty map, so no row depends on the one
        // before.
        std::unique_ptr<TPADSOrcadFile> board = Create("/w/board.ASC");
        board->Analyze(nullptr);
        EXPECT_EQ(static_cast<TPADSFile*>(board.get())->UnmappedLayerCount(), c.unmapped) << c.layers.size();
    }
}

TEST_F(ParapetFiles, IsValidOfAPadsFileIsTheBorrowedAnswerAndRefillsTheMapOnlyWhenTrue) {
    std::unique_ptr<TPADSOrcadFile> board = Create("/w/board.ASC");
    auto* padsFile = static_cast<TPADSFile*>(board.get());
    // Not owned here; the pointer is good as long as board is alive.
    FakePadsFile* borrowed = pads_->lastPads;
    borrowed->validAnswer = false;
    EXPECT_FALSE(board->IsValid());
    // With a false answer the layer table is not even requested, and the map stays empty.
    EXPECT_EQ(borrowed->copyCalls, 0);
    EXPECT_EQ(padsFile->LayerMap.Count(), 0);
    borrowed->validAnswer = true;
    EXPECT_TRUE(board->IsValid());
    EXPECT_EQ(borrowed->copyCalls, 1);
    // The three entries are the fake's initial layer table, which this test leaves as it is.
    EXPECT_EQ(padsFile->LayerMap.Count(), 3);

    // An OrCAD file keeps the base's answer and does not ask.
    std::unique_ptr<TPADSOrcadFile> design = Create("/w/Amp.DSN");
    EXPECT_FALSE(design->IsValid());
    EXPECT_EQ(orcad_->last->isValidCalls, 0);
}

// The target folder must arrive unchanged, trailing slash included, and a failing import must
// throw instead of passing silently.
TEST_F(ParapetFiles, ImportPassesTheFolderOnAndRaisesAFailure) {
    std::unique_ptr<TPADSOrcadFile> design = Create("/w/Amp.DSN");
    design->Import(nullptr, nullptr, "/out/Imported Amp/", nullptr);
    ASSERT_EQ(orcad_->last->importedInto.size(), 1u);
    EXPECT_EQ(orcad_->last->importedInto[0], "/out/Imported Amp/");
    std::unique_ptr<TPADSOrcadFile> board = Create("/w/board.ASC");
    pads_->lastPads->failImport = true;
    EXPECT_ANY_THROW(board->Import(nullptr, nullptr, "/out/", nullptr));
}

// CanAddFile only answers; nothing enters the project until AddFileToProject is called. The
// questions between two additions are therefore independent, and the order of the additions is
// what the test is about.
TEST_F(ParapetFiles, AProjectHoldsAtMostOneOrcadDesign) {
    std::unique_ptr<TPADSOrcadFile> amp = Create("/w/Amp.DSN");
    std::unique_ptr<TPADSOrcadFile> other = Create("/w/Other.DSN");
    std::unique_ptr<TPADSOrcadFile> lib = Create("/w/Lib1.OLB");
    std::unique_ptr<TPADSOrcadFile> board = Create("/w/Amp.ASC");
    std::unique_ptr<TPADSOrcadFile> decals = Create("/w/decals.D");
    // Has a design's extension but is no wrapper of this wizard, so the refusal must rest on its
    // type and not on its name.
    TImporterFile foreign("/w/foreign.DSN");

    // Declared after the files, so it is destroyed before them and its projects never outlive the
    // file pointers they were given.
    TPADSOrcadProjectManager manager("PrjPcb");
    TProject* project = manager.AddProject("Amp.PrjPcb");
    ASSERT_NE(dynamic_cast<TPADSOrcadProject*>(project), nullptr);
    EXPECT_FALSE(project->CanAddFile(&foreign)) << "only Parapet's own files";
    ASSERT_TRUE(project->CanAddFile(amp.get()));
    AddFileToProject(project, amp.get());
    EXPECT_FALSE(project->CanAddFile(amp.get())) << "the same path twice";
    EXPECT_FALSE(project->CanAddFile(other.get())) << "a second design";
    // Libraries and boards do not count as designs, so they remain welcome after Amp.DSN is in.
    EXPECT_TRUE(project->CanAddFile(lib.get()));
    EXPECT_TRUE(project->CanAddFile(board.get()));
    EXPECT_TRUE(project->CanAddFile(decals.get()));

    // The rule in the other order: a board first, then the one design, and then a second design
    // refused.
    TProject* boards = manager.AddProject("Boards.PrjPcb");
    AddFileToProject(boards, board.get());
    EXPECT_TRUE(boards->CanAddFile(other.get())) << "a project of boards takes one design";
    AddFileToProject(boards, other.get());
    EXPECT_FALSE(boards->CanAddFile(amp.get()));
}

// ---------------------------------------------------------------------------
// The controller

TEST(ParapetController, NamesItsKindsAndImportsOnlyThroughItsWizard) {
    // Goes through everything the controller answers: names, the four kinds by index, and the file
    // questions, which it declines even for the extensions it describes.
    ComPtr<TImporterController_PADSOrcad> controller(new TImporterController_PADSOrcad);
    WideString text;
    EXPECT_EQ(controller->GetName(text), S_OK);
    EXPECT_EQ(WideToAnsiString(text), "PADSOrcad");
    EXPECT_EQ(controller->GetDescription(text), S_OK);
    EXPECT_EQ(WideToAnsiString(text), "Orcad and PADS Designs and Libraries Files");
    const char* const kinds[][2] = {{"PADSOrcad_ORCAD7_DSN", "Orcad Designs (*.DSN)"},
                                    {"PADSOrcad_ORCAD7_OLB", "Orcad Design Libraries (*.OLB)"},
                                    {"PADSOrcad_PADS_PCB", "PADS ASCII PCB (*.ASC)"},
                                    {"PADSOrcad_PADS_PCBLib", "PADS ASCII PCB Library (*.D)"}};
    int32_t count = 0;
    EXPECT_EQ(controller->GetDocKindCount(count), S_OK);
    ASSERT_EQ(count, 4);
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(controller->GetDocKind(i, text), S_OK);
        EXPECT_EQ(WideToAnsiString(text), kinds[i][0]);
        EXPECT_EQ(controller->GetDocKindDescription(i, text), S_OK);
        EXPECT_EQ(WideToAnsiString(text), kinds[i][1]);
    }

    for (const char16_t* path : {u"/w/Amp.DSN", u"/w/board.ASC", u"/w/decals.D", u"/w/Lib1.OLB"}) {
        // Starts with a text that is not empty, so the check below proves that the call wrote its
        // result. The true flag and the pointer value 1 further down serve the same end.
        WideString kind = u"?";
        EXPECT_EQ(controller->GetDocKindOfFile(path, kind), S_OK);
        EXPECT_TRUE(kind.empty());
        bool can = true;
        EXPECT_EQ(controller->CanImportFile(path, can), S_OK);
        EXPECT_FALSE(can);
        // Never dereferenced; it only has to differ from null.
        IImporterFile* file = reinterpret_cast<IImporterFile*>(1);
        EXPECT_EQ(controller->CreateImporterFile(path, file), S_OK);
        EXPECT_EQ(file, nullptr);
    }

    int32_t width = 0, height = 0;
    EXPECT_EQ(controller->GetMinimumSize(width, height), S_OK);
    EXPECT_EQ(width, 681);
    EXPECT_EQ(height, 524);
}

}  // namespace

// ---------------------------------------------------------------------------
// The icon table

namespace {

// The first half asks for kinds by extension, where case does not matter and an unknown extension
// gives an empty kind. The second half checks the shared table between its start and its stop.
TEST(ParapetDocIcons, KnowsTheFourForeignKindsByExtensionAndRegistersEveryKindInOrder) {
    TPADSOrcadDocIconManager icons;
    const char* const cases[][2] = {{"/w/Amp.DSN", "ORCAD7_DSN"}, {"/w/amp.dsn", "ORCAD7_DSN"},
                                    {"/w/Lib1.olb", "ORCAD7_OLB"}, {"/w/board.Asc", "PADS_PCB"},
                                    {"/w/decals.d", "PADS_PCBLib"}, {"/w/notes.txt", ""}};
    for (const auto& c : cases) EXPECT_EQ(icons.GetKindOfFile(c[0]), c[1]) << c[0];

    StartPADSOrcadDocIcons();
    ASSERT_NE(PADSOrcadDocIcons(), nullptr);
    const char* const order[] = {"PCBPROJECT", "PCB",        "PCBLIB",     "SCH",      "SCHLIB",
                                 "INTEGRATEDLIBRARY", "ORCAD7_DSN", "ORCAD7_OLB", "PADS_PCB", "PADS_PCBLib"};
    // An image index is the place in this order: PCBPROJECT is 0, ORCAD7_DSN 6 and PADS_PCBLib 9.
    // Inserting a kind in the middle would shift every later icon.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(PADSOrcadDocIcons()->GetKindImageIndex(order[i]), i) << order[i];
    // A kind that was not registered gives -1, which cannot be mistaken for the first image.
    EXPECT_EQ(PADSOrcadDocIcons()->GetKindImageIndex("ORCAD7_MAX"), -1);
    StopPADSOrcadDocIcons();
    EXPECT_EQ(PADSOrcadDocIcons(), nullptr);
}

}  // namespace
