// The controller "DxDesigner": its kinds, the recognition of folders, the
// wizard's project rule, the library translator's road, and the direct
// import of a library folder in test mode.
#include <filesystem>

#include "DxDesignerTranslator.h"
#include "DxSymbol.h"
#include "GableTestHelper.h"
#include "ImportInterface_DxDesigner.h"
#include "ImporterController_DxDesigner.h"
#include "InterfaceAdapters_DxDesigner.h"
#include "ProjectManager_DxDesigner.h"
#include "Registry.h"
#include "Rt_Schematic.h"
#include "RealData.h"

namespace {

using namespace gabletest;
namespace fs = std::filesystem;

// Runs the DxDesigner importer controller and the classes behind it inside a started host, on
// folders made under work_. The fixture brings up the host, the interface adapters and a fresh
// controller for each test. Two tests ask the controller for kinds and importer files, one drives
// it through a whole import, and two go past it to the project manager and the library file class.
// What a call did is read from its out-parameters, from a log, or from the files it left on disk.
class GableController : public GableHost {
protected:
    void SetUp() override {
        GableHost::SetUp();
        InitInterfaceAdaptersDxDesignerUnit();
        controller_ = ComPtr<TImporterController_DxDesigner>(new TImporterController_DxDesigner);
    }
    // Undoes SetUp in reverse: the controller reference goes first, while the adapters and the
    // host it was made under are still up.
    void TearDown() override {
        controller_ = nullptr;
        FinalizeInterfaceAdaptersDxDesignerUnit();
        GableHost::TearDown();
    }
    // Asks for the kind of a path and checks on the way that CanImportFile agrees: a path is
    // importable exactly when its kind is not empty. Each use of Kind therefore tests both calls.
    std::string Kind(const std::string& path) {
        WideString kind;
        EXPECT_EQ(controller_->GetDocKindOfFile(Utf8ToWide(path), kind), S_OK);
        bool can = true;
        EXPECT_EQ(controller_->CanImportFile(Utf8ToWide(path), can), S_OK);
        EXPECT_EQ(can, !kind.empty()) << path;
        return WideToUtf8(kind);
    }
    ComPtr<TImporterController_DxDesigner> controller_;
};

// The order matters as well as the names: index 0 is the project kind and index 1 the library
// kind. The count is asserted first, so the loop asks for no index beyond it.
TEST_F(GableController, NamesItsKinds) {
    WideString text;
    int32_t count = 0;
    ASSERT_EQ(controller_->GetName(text), S_OK);
    EXPECT_EQ(WideToUtf8(text), "DxDesigner");
    ASSERT_EQ(controller_->GetDescription(text), S_OK);
    EXPECT_EQ(WideToUtf8(text), "DxDesigner Designs and Libraries Files");
    ASSERT_EQ(controller_->GetDocKindCount(count), S_OK);
    ASSERT_EQ(count, 2);
    const char* kinds[][2] = {{"DxDesigner_SCH", "DxDesigner Designs"}, {"DxDesigner_SCHLIB", "DxDesigner Libraries"}};
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_EQ(controller_->GetDocKind(i, text), S_OK);
        EXPECT_EQ(WideToUtf8(text), kinds[i][0]);
        ASSERT_EQ(controller_->GetDocKindDescription(i, text), S_OK);
        EXPECT_EQ(WideToUtf8(text), kinds[i][1]);
    }
}

TEST_F(GableController, RecognisesProjectAndLibraryFoldersOnly) {
    QUORIN_NEED_REALDATA(QUORIN_REALDATA_DIR);
    // The sheet's text is junk on purpose: a file in "sch" is enough to make a project folder,
    // whatever it holds. As "both" has symbols too, it also shows that "sch" wins over "sym".
    WriteFile(work_ + "both/sch/anything.txt", "not even a sheet");
    WriteFile(work_ + "both/sym/res.1", "V 53\nY 1\nE\n");
    WriteFile(work_ + "lib/sym/res.1", "V 53\nY 1\nE\n");
    fs::create_directories(work_ + "empty/sch/sub");
    WriteFile(work_ + "file.1", "V 53\nY 1\nE\n");
    EXPECT_EQ(Kind(work_ + "both"), "DxDesigner_SCH");
    EXPECT_EQ(Kind(work_ + "both/"), "DxDesigner_SCH");
    EXPECT_EQ(Kind(work_ + "lib"), "DxDesigner_SCHLIB");
    EXPECT_EQ(Kind(work_ + "empty"), "");  // a sub-folder is no file
    EXPECT_EQ(Kind(work_ + "file.1"), "");
    EXPECT_EQ(Kind(work_ + "missing"), "");
    EXPECT_EQ(Kind(""), "");
    const std::string real = std::string(QUORIN_REALDATA_DIR) + "/dxdesigner/HarlemShake";
    if (fs::exists(real)) {
        EXPECT_EQ(Kind(real), "DxDesigner_SCH");
    }
    // Outside test mode and for other paths ImportFile does nothing and says nothing.
    EXPECT_EQ(controller_->ImportFile(Utf8ToWide(work_ + "missing")), S_OK);
    // This folder was recognised as a library above, so a missing log shows that ImportFile held
    // back for want of test mode, not because the path was unknown.
    EXPECT_EQ(controller_->ImportFile(Utf8ToWide(work_ + "lib")), S_OK);
    EXPECT_FALSE(fs::exists(work_ + "lib.LOG"));
    // Importer files of both kinds of folder.
    IImporterFile* file = nullptr;
    ASSERT_EQ(controller_->CreateImporterFile(Utf8ToWide(work_ + "lib"), file), S_OK);
    ASSERT_NE(file, nullptr);
    bool valid = false;
    EXPECT_EQ(file->IsValid(valid), S_OK);
    EXPECT_TRUE(valid);
    // The same raw pointer receives the next importer file, so the first one is handed back before
    // it is overwritten.
    EXPECT_EQ(controller_->FreeImporterFile(file), S_OK);
    ASSERT_EQ(controller_->CreateImporterFile(Utf8ToWide(work_ + "both"), file), S_OK);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->IsValid(valid), S_OK);
    EXPECT_TRUE(valid);
    // The project folder names its own target: a project group.
    ComPtr<IImporterFileProject> target = ComPtr<IImporterFile>(file).as<IImporterFileProject>();
    ASSERT_TRUE(target);
    WideString folderName, projectName;
    // Starts as true so that the false expected below has to come from the call.
    bool freeDocuments = true;
    EXPECT_EQ(target->GetProjectTarget(folderName, projectName, freeDocuments), S_OK);
    EXPECT_EQ(WideToUtf8(folderName), "both.PrjGrp");
    EXPECT_EQ(WideToUtf8(projectName), "both.PrjGrp");
    EXPECT_FALSE(freeDocuments);
    // Drops the counted reference to the importer file before the controller frees that file.
    target = nullptr;
    EXPECT_EQ(controller_->FreeImporterFile(file), S_OK);
}

TEST_F(GableController, AProjectTakesOneProjectFolderAndAnyLibraries) {
    TDxDesignerProjectManager manager("PrjPcb");
    TProject* project = manager.CreateProject("one.PrjPcb");
    // CreateProject hands over a raw pointer; this owner deletes the project when the test ends,
    // before the manager declared above it goes.
    std::unique_ptr<TProject> owner(project);
    TDxDesignerFile design1(work_ + "d1", dxProjectFolder), design2(work_ + "d2", dxProjectFolder);
    TDxDesignerFile lib1(work_ + "l1", dxLibraryFolder), lib2(work_ + "l2", dxLibraryFolder);
    TImporterFile other(work_ + "x.pcb");
    EXPECT_FALSE(project->CanAddFile(&other));
    ASSERT_TRUE(project->CanAddFile(&design1));
    AddFileToProject(project, &design1);
    // The limit is on the number of project folders, so once one is held even that same file is
    // refused.
    EXPECT_FALSE(project->CanAddFile(&design1));
    EXPECT_FALSE(project->CanAddFile(&design2));
    AddFileToProject(project, &lib1);
    // Libraries have no such limit: with lib1 and a design already in the project, lib2 is still
    // accepted.
    EXPECT_TRUE(project->CanAddFile(&lib2));
}

TEST_F(GableController, TheLibraryTranslatorListsItsDocumentAndBuildsUnequalViewsAlone) {
    CopyFixture("lib1", work_ + "lib1");
    // Two views of one group with unequal part counts.
    WriteFile(work_ + "lib1/sym/views.1", "V 53\nY 1\nU 0 0 1 0 1 0 HETERO=V,(V1,V2)\nU 0 0 1 0 1 0 PARTS=2\nE\n");
    WriteFile(work_ + "lib1/sym/views.2", "V 53\nY 1\nU 0 0 1 0 1 0 HETERO=V,(V1,V2)\nE\n");
    TDxDesignerLibFile library(work_ + "lib1");
    TStringList names;
    library.Analyze(nullptr, names);
    ASSERT_EQ(names.Count(), 1);
    EXPECT_EQ(names.Strings(0), "lib1.SchLib");
    ComPtr<RecordingLog> log = NewLog();
    const std::string target = work_ + "out";
    fs::create_directories(target);
    library.Import(nullptr, log.get(), nullptr, nullptr, target);
    EXPECT_TRUE(log->Has("S:Translate library - " + work_ + "lib1")) << log->All();
    // The views of unequal parts fail the part-count check: each alone.
    EXPECT_TRUE(log->Has("S:Translate symbol - VIEWS.1")) << log->All();
    EXPECT_TRUE(log->Has("S:Translate symbol - VIEWS.2")) << log->All();
    EXPECT_FALSE(Contains(log->All(), "Exception thrown")) << log->All();
    EXPECT_TRUE(fs::exists(target + "/lib1.SchLib"));
    EXPECT_EQ(library.GetSymbolCount(), 9);
}

TEST_F(GableController, InTestModeALibraryFolderImportsBesideItself) {
    {
        // The second argument lets OpenKey create the key, and the presence of this key is what
        // makes ImportFile act. The block ends the registry object's life before the import
        // starts.
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(registry.OpenKey("\\Software\\Quorin\\TestMode", true));
        registry.CloseKey();
    }
    // The dot in the name tells two naming rules apart: "lib.v2" gives lib.PrjPcb and lib.LOG,
    // where ".v2" is replaced, but lib.v2.SchLib, where the ending is added to the full name.
    CopyFixture("lib1", work_ + "lib.v2");
    ASSERT_EQ(controller_->ImportFile(Utf8ToWide(work_ + "lib.v2/")), S_OK);
    // The project and log take the folder's name with its extension changed.
    EXPECT_TRUE(fs::exists(work_ + "lib.PrjPcb"));
    EXPECT_TRUE(fs::exists(work_ + "lib.v2.SchLib"));
    const std::string log = ReadFile(work_ + "lib.LOG");
    EXPECT_TRUE(Contains(log, "Project : lib.PrjPcb")) << log;
    EXPECT_TRUE(Contains(log, "Section : Document - lib.v2")) << log;
    EXPECT_TRUE(Contains(log, "Unable to read symbol file - ")) << log;
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    // Removes the key made at the start, since other tests here count on ImportFile doing nothing
    // outside test mode.
    registry.DeleteKey("\\Software\\Quorin\\TestMode");
}

}  // namespace
