// The host's loader convention, called as the host calls it: Orvel16Validator
// and Orvel16Loader of Lintel.DLL in a host that runs Bastion, the schematic
// server and the workspace, with what the host recorded and the files the
// import left read back.
#include <stdlib.h>

#include <filesystem>
#include <functional>

#include "BastionTestHelper.h"
#include "DynLib.h"
#include "LintelAsciiFile.h"
#include "LintelFile.h"
#include "LintelObjects.h"
#include "LintelSchUtil.h"
#include "RT_ClientServerInterface.h"
#include "RT_Workspace.h"
#include "YZANImptPreference.h"

namespace {

using namespace bastiontest;
namespace fs = std::filesystem;

using TLoader = int32_t (*)(const char*);
using TValidator = bool (*)(const char*);

class LintelLoader : public BastionInstall {
protected:
    void SetUp() override {
        for (const char* name : {"Bastion.IWZ", "Lintel.DLL", "Sch.dll"}) AddSystemLibrary(name);
        StartHost();
        lintel_ = LoadLibrary(system_ + "Lintel.DLL");
        ASSERT_NE(lintel_, nullptr);
        loader_ = reinterpret_cast<TLoader>(GetProcAddress(lintel_, "Orvel16Loader"));
        validator_ = reinterpret_cast<TValidator>(GetProcAddress(lintel_, "Orvel16Validator"));
        ASSERT_TRUE(loader_ && validator_);
    }
    void TearDown() override {
        if (lintel_) FreeLibrary(lintel_);
        lintel_ = nullptr;
        BastionInstall::TearDown();
    }
    int32_t Load(const std::string& parameters) { return loader_(parameters.c_str()); }
    size_t Count(const std::string& process, const std::string& part) const {
        size_t n = 0;
        for (const host::ProcessRecord& r : host_->Processes())
            if (r.process == process && Contains(r.parameters, part)) ++n;
        return n;
    }

    HMODULE lintel_ = nullptr;
    TLoader loader_ = nullptr;
    TValidator validator_ = nullptr;
};

TEST_F(LintelLoader, TheValidatorTakesSchematicDesignsOfTypeSCHOnly) {
    const std::string demo = WorkCopy("sch/DEMO.SCH");
    struct Case {
        std::string parameters;
        bool valid;
    } const cases[] = {
        {"FileName=" + demo + "|FileType=SCH", true},
        {"FileName=" + demo + "|FileType=sch", false},
        {"FileName=" + demo + "|FileType=LIA", false},
        {"FileName=" + demo, false},
        {"FileType=SCH", false},
        {"FileName=" + WorkCopy("sch/version4.SCH") + "|FileType=SCH", false},
        {"FileName=" + WorkCopy("sch/yzan_root.SCH") + "|FileType=SCH", false},
        {"FileName=" + work_ + "missing.SCH|FileType=SCH", false},
        {"FileName=" + WorkCopy("library.lia") + "|FileType=LIA", true},
    };
    for (const Case& c : cases) EXPECT_EQ(validator_(c.parameters.c_str()), c.valid) << c.parameters;
    EXPECT_FALSE(validator_(nullptr));
}

TEST_F(LintelLoader, TheDesignRoadMakesAnImportedFolderBesideTheFileAndBracketsTheImport) {
    const std::string demo = WorkCopy("sch/DEMO.SCH");
    ASSERT_EQ(Load("FileName=" + demo + "|FileType=SCH|RunOptionsDialog=False"), 0);
    const std::string folder = work_ + "Imported DEMO.SCH/";
    for (const char* file : {"DEMO.PrjPcb", "DEMO.LOG", "First_Sheet.SchDoc", "Main.SchDoc", "Power_Supply_2.SchDoc"})
        EXPECT_TRUE(Exists(folder + file)) << file;
    EXPECT_EQ(host_->ImportBrackets(), (std::vector<std::string>{"BeginImport", "EndImport 0"}));
    // Saved through the host's command: the project once, every sheet in
    // the binary format, and one zoom per sheet view.
    EXPECT_EQ(Count("Hearth:SaveObject", "ObjectKind=Project"), 1u);
    EXPECT_EQ(Count("Hearth:SaveObject", "FileFormat=BINARY"), 3u);
    size_t zooms = 0;
    for (const host::ProcessRecord& r : host_->Processes())
        if (r.process == "SCH:Zoom") {
            EXPECT_EQ(r.parameters, "ZoomLevel=400000");
            EXPECT_FALSE(r.viewDocument.empty());
            ++zooms;
        }
    EXPECT_EQ(zooms, 2u);
    // Each sheet's connectivity is brought up to date once it is built.
    size_t updates = 0;
    for (const std::string& message : host_->Messages()) updates += Contains(message, ": connectivity updated");
    EXPECT_EQ(updates, 2u);
    const std::string project = ReadFile(folder + "DEMO.PrjPcb");
    // The log is a generated file of the project, not a source document.
    const size_t generated = project.find("\"generated\"");
    ASSERT_NE(generated, std::string::npos) << project;
    EXPECT_GT(project.find("\"DEMO.LOG\""), generated) << project;
    EXPECT_TRUE(Contains(project, "\"switchA\": true")) << project;
    EXPECT_TRUE(Contains(project, "\"level\": 3")) << project;
    const std::string log = ReadFile(folder + "DEMO.LOG");
    EXPECT_TRUE(Contains(log, "Section : Document - DEMO.SCH\r\n")) << log;
    EXPECT_TRUE(Contains(log, "Section : Parsing Messages\r\n")) << log;
    EXPECT_FALSE(Contains(log, "Unexpected End Of File")) << log;

    // A second run leaves the first folder and makes a numbered one.
    ASSERT_EQ(Load("FileName=" + demo + "|FileType=SCH|RunOptionsDialog=False"), 0);
    EXPECT_TRUE(Exists(work_ + "Imported (1) DEMO.SCH/DEMO.PrjPcb"));
    EXPECT_TRUE(Exists(folder + "DEMO.PrjPcb"));
}

TEST_F(LintelLoader, AnOutputDirectoryOrAGivenProjectTakesTheDocuments) {
    const std::string demo = WorkCopy("sch/DEMO.SCH");
    const std::string out = work_ + "out";
    ASSERT_EQ(Load("FileName=" + demo + "|FileType=SCH|RunOptionsDialog=False|OutputDirectory=" + out), 0);
    EXPECT_TRUE(Exists(out + "/DEMO.PrjPcb"));
    EXPECT_TRUE(Exists(out + "/Main.SchDoc"));
    EXPECT_FALSE(Exists(work_ + "Imported DEMO.SCH"));
    // Again into the same folder: the project there is kept, a new one is
    // made beside it, and the log says so.
    const std::string before = ReadFile(out + "/DEMO.PrjPcb");
    ASSERT_EQ(Load("FileName=" + demo + "|FileType=SCH|RunOptionsDialog=False|OutputDirectory=" + out), 0);
    EXPECT_EQ(ReadFile(out + "/DEMO.PrjPcb"), before);
    EXPECT_TRUE(Exists(out + "/DEMO (1).PrjPcb"));
    EXPECT_TRUE(Exists(out + "/DEMO (1).LOG"));
    const std::string log = ReadFile(out + "/DEMO (1).LOG");
    EXPECT_TRUE(Contains(log, "DEMO.PrjPcb exists already and is kept")) << log;
    EXPECT_TRUE(Contains(log, "Main.SchDoc exists already and is kept")) << log;
    // The second top sheet names the sheets it points to by their new files.
    const std::string top = ReadFile(out + "/First_Sheet (1).SchDoc");
    EXPECT_TRUE(Contains(top, "Main (1).SchDoc")) << top;

    // Into the user's own project: its documents join it.
    const std::string mine = work_ + "mine/";
    fs::create_directories(mine);
    const std::string one = WorkCopy("sch/one_sheet.SCH", "mine/one_sheet.SCH");
    ASSERT_EQ(Load("FileName=" + one + "|FileType=SCH|RunOptionsDialog=False|ProjectPath=" + out + "/DEMO.PrjPcb"), 0);
    EXPECT_TRUE(Exists(out + "/Only_Sheet.SchDoc"));
    EXPECT_TRUE(Contains(ReadFile(out + "/DEMO.PrjPcb"), "Only_Sheet.SchDoc"));
    EXPECT_FALSE(Exists(out + "/First_Sheet (2).SchDoc"));  // one sheet: no top sheet
}

TEST_F(LintelLoader, AHierarchicalDesignTakesTheHierarchicalProjectOptions) {
    const std::string design = WorkCopy("sch/hierarchical.SCH");
    ASSERT_EQ(Load("FileName=" + design + "|FileType=SCH|RunOptionsDialog=False"), 0);
    const std::string folder = work_ + "Imported hierarchical.SCH/";
    EXPECT_TRUE(Exists(folder + "Top.SchDoc"));
    EXPECT_TRUE(Exists(folder + "Filter.SchDoc"));
    EXPECT_FALSE(Exists(folder + "First_Sheet.SchDoc"));
    const std::string project = ReadFile(folder + "hierarchical.PrjPcb");
    for (const char* part : {"\"switchA\": false", "\"switchB\": false", "\"level\": 0"})
        EXPECT_TRUE(Contains(project, part)) << part << " in " << project;
}

TEST_F(LintelLoader, SkippedGroupsAreLoggedWithTheirLineWhateverTheLineEnds) {
    const std::string text = ReadFile(Fixture("sch/unknown_group.SCH"));
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& variant : {text, crlf}) {
        const std::string file = work_ + "unknown_group.SCH";
        WriteFile(file, variant);
        fs::remove_all(work_ + "Imported unknown_group.SCH");
        ASSERT_EQ(Load("FileName=" + file + "|FileType=SCH|RunOptionsDialog=False"), 0);
        const std::string log = ReadFile(work_ + "Imported unknown_group.SCH/unknown_group.LOG");
        EXPECT_TRUE(Contains(log, "Skipping Token layerStackupData On Line 13")) << log;
    }
}

TEST_F(LintelLoader, AnImportIntoAProjectLeavesTheUsersLibraryThere) {
    const std::string out = work_ + "out/";
    ASSERT_EQ(Load("FileName=" + WorkCopy("sch/DEMO.SCH") + "|FileType=SCH|RunOptionsDialog=False|OutputDirectory=" +
                   out),
              0);
    // The user's own schematic library joins the project.
    const std::string mine = out + "mine.SchLib";
    WriteFile(mine, "the user's symbols");
    ComPtr<IWorkspace> workspace = GetWorkspace();
    ASSERT_TRUE(workspace);
    ComPtr<IProject> project = ComFetch<IProject>(
        [&](IProject*& p) { return workspace->OpenProjectByPath(AnsiToWide(out + "DEMO.PrjPcb"), 0, p); });
    ASSERT_TRUE(project);
    ASSERT_EQ(project->AddSourceDocument(AnsiToWide(mine)), S_OK);
    ASSERT_EQ(Load("FileName=" + WorkCopy("sch/one_sheet.SCH") + "|FileType=SCH|RunOptionsDialog=False|ProjectPath=" +
                   out + "DEMO.PrjPcb"),
              0);
    EXPECT_EQ(ReadFile(mine), "the user's symbols");
    const std::string saved = ReadFile(out + "DEMO.PrjPcb");
    EXPECT_TRUE(Contains(saved, "mine.SchLib")) << saved;
    EXPECT_TRUE(Contains(saved, "Only_Sheet.SchDoc")) << saved;
}

TEST_F(LintelLoader, ABuildThatStopsIsLoggedAndAnswersAFailure) {
    // A folder where the first sheet's file would go: the sheet cannot be made.
    const std::string demo = WorkCopy("sch/DEMO.SCH");
    const std::string out = work_ + "out/";
    fs::create_directories(out + "Main.SchDoc");
    EXPECT_EQ(Load("FileName=" + demo + "|FileType=SCH|RunOptionsDialog=False|OutputDirectory=" + out), 1);
    const std::string log = ReadFile(out + "DEMO.LOG");
    EXPECT_TRUE(Contains(log, "Error   : The import stopped: Error creating Document!")) << log;
    // What was made before stays, the project is saved and the import ended.
    EXPECT_TRUE(Exists(out + "First_Sheet.SchDoc"));
    EXPECT_TRUE(Contains(ReadFile(out + "DEMO.PrjPcb"), "First_Sheet.SchDoc"));
    EXPECT_EQ(host_->ImportBrackets(), (std::vector<std::string>{"BeginImport", "EndImport 0"}));
}

TEST_F(LintelLoader, ALogThatCannotBeWrittenIsReported) {
    // A folder where the log goes: the import is made, the log cannot be.
    const std::string out = work_ + "out/";
    fs::create_directories(out + "one_sheet.LOG");
    Load("FileName=" + WorkCopy("sch/one_sheet.SCH") + "|FileType=SCH|RunOptionsDialog=False|OutputDirectory=" + out);
    size_t said = 0;
    for (const std::string& message : host_->Messages())
        said += Contains(message, "The log report " + out + "one_sheet.LOG could not be written.");
    EXPECT_EQ(said, 1u);
    EXPECT_TRUE(fs::is_directory(out + "one_sheet.LOG"));
}

TEST_F(LintelLoader, TheLibraryRoadMakesALibraryPackageWithThePcbLibrary) {
    const std::string library = WorkCopy("library.lia");
    ASSERT_EQ(Load("FileName=" + library + "|FileType=LIA|RunOptionsDialog=False"), 0);
    const std::string folder = work_ + "Imported library.lia/";
    EXPECT_TRUE(Exists(folder + "library.LibPkg"));
    EXPECT_TRUE(Exists(folder + "library.PcbLib"));
    EXPECT_FALSE(Exists(folder + "library.PrjPcb"));
    EXPECT_EQ(Count("LoadYZANPCB:LoadYZANPCBLibrary", "PCBLibPath=" + folder + "library.PcbLib"), 1u);
    // The library process saves its library, and the road saves it once more.
    EXPECT_EQ(Count("Hearth:SaveObject", "FileFormat=PCB Binary Files"), 2u);
    const std::string log = ReadFile(folder + "library.LOG");
    EXPECT_FALSE(Contains(log, "Warning : The symbols are not imported")) << log;
    EXPECT_TRUE(Exists(folder + "library.SchLib"));
}

// When the PCB library process makes no library (here a folder stands where
// it would go), the road says so and fails; no empty library is put there.
TEST_F(LintelLoader, TheLibraryRoadSaysWhenNoPcbLibraryWasMade) {
    const std::string library = WorkCopy("library.lia");
    const std::string out = work_ + "out/";
    fs::create_directories(out + "library.PcbLib");
    EXPECT_EQ(Load("FileName=" + library + "|FileType=LIA|RunOptionsDialog=False|OutputDirectory=" + out), 1);
    const std::string log = ReadFile(out + "library.LOG");
    EXPECT_TRUE(Contains(log, "Error   : No PCB library was made for library.lia: library.PcbLib is missing.")) << log;
    EXPECT_TRUE(fs::is_directory(out + "library.PcbLib"));
}

TEST_F(LintelLoader, ThingsTheLoaderDeclinesAreLeftAlone) {
    const std::string demo = WorkCopy("sch/DEMO.SCH");
    for (const std::string& p : {"FileName=" + demo + "|FileType=sch|RunOptionsDialog=False",
                                 "FileName=" + work_ + "gone.SCH|FileType=SCH|RunOptionsDialog=False",
                                 "FileName=" + WorkCopy("sch/version4.SCH") + "|FileType=SCH|RunOptionsDialog=False"})
        EXPECT_EQ(Load(p), 0) << p;
    EXPECT_EQ(loader_(nullptr), 0);
    EXPECT_FALSE(Exists(work_ + "Imported DEMO.SCH"));
    EXPECT_FALSE(Exists(work_ + "Imported version4.SCH"));
    EXPECT_TRUE(host_->ImportBrackets().empty());
}

// The loading options ask for a database library with its own database.
class LintelLoaderAccessRoad : public LintelLoader {
protected:
    void SetUp() override {
        StartHost();
        StopHost();
        InitYZANImptPreferenceUnit();
        YZANImptPreference()->Importer.OutputLibType = 1;
        FinalizeYZANImptPreferenceUnit();
        LintelLoader::SetUp();
    }
};

// On the library road the database library is a document of the library
// package, beside its database; without a copy of the install's empty
// database there is neither.
TEST_F(LintelLoaderAccessRoad, TheDatabaseLibraryIsADocumentOfTheLibraryPackage) {
    const std::string emptyDatabase = install_ + "Templates/Empty.mdb";
    struct Case {
        const char* name;
        bool template_;
    } const cases[] = {{"with", true}, {"without", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.template_)
            CopyFile(std::string(BASTION_INSTALL_DIR) + "/Templates/Empty.mdb", emptyDatabase);
        else
            fs::remove(emptyDatabase);
        const std::string file = c.name + std::string(".lia");
        ASSERT_EQ(Load("FileName=" + WorkCopy("library.lia", file) + "|FileType=LIA|RunOptionsDialog=False"), 0);
        const std::string folder = work_ + "Imported " + file + "/";
        const std::string package = ReadFile(folder + c.name + ".LibPkg");
        ASSERT_FALSE(package.empty());
        EXPECT_EQ(Contains(package, c.name + std::string(".DbLib")), c.template_) << package;
        EXPECT_EQ(Exists(folder + c.name + ".MDB"), c.template_);
        EXPECT_EQ(Contains(ReadFile(folder + c.name + ".LOG"), "could not be copied"), !c.template_);
    }
}

}  // namespace

namespace {

using namespace bastiontest;

// Every road of the loader, run here on a host whose schematic server fails
// the first sheet set-up call: the build raises, the road goes on to its
// end, and the parser and the file root it made are freed once.
class LintelRaisingBuild : public BastionInstall {
protected:
    void SetUp() override {
        for (const char* name : {"Bastion.IWZ", "Sch.dll"}) AddSystemLibrary(name);
        lintel::Loader().ShowDialogs = false;
    }
    void TearDown() override {
        unsetenv("QUORIN_SCH_FAIL_CALL");
        BastionInstall::TearDown();
    }
    // A new host (a new schematic server) with the failure armed.
    void StartFailingHost() {
        StopHost();
        setenv("QUORIN_SCH_FAIL_CALL", "UseCustomSheet:1", 1);
        StartHost();
    }
    // A new empty project in its own folder, opened in the workspace.
    ComPtr<IProject> NewProject(const std::string& folder, const std::string& name) {
        fs::create_directories(folder);
        const std::string path = folder + name;
        lintel::CreateEmptyDocumentFile(path);
        ComPtr<IWorkspace> workspace = GetWorkspace();
        if (!workspace) return nullptr;
        return ComFetch<IProject>(
            [&](IProject*& p) { return workspace->OpenProjectByPath(AnsiToWide(path), 0, p); });
    }
};

TEST_F(LintelRaisingBuild, EveryRoadFreesItsParserAndFileRootOnceWhenTheBuildRaises) {
    const std::string design = WorkCopy("sch/DEMO.SCH");
    const std::string library = WorkCopy("sch/SAMENAME.LIA");
    struct Road {
        const char* name;
        // Runs the road; true when it answered the build's failure.
        std::function<bool()> run;
    };
    const Road roads[] = {
        {"the plug-in's design file",
         [&] {
             const std::string out = work_ + "file/";
             ComPtr<IProject> project = NewProject(out, "DEMO.PrjPcb");
             if (!project) return false;
             lintel::TYZANSCHDesignFile file(design);
             try {
                 file.Import(nullptr, nullptr, out, project.get());
             } catch (const std::exception& e) {
                 return Contains(e.what(), "The import of " + design + " failed");
             }
             return false;
         }},
        {"the plug-in's library import",
         [&] {
             const std::string out = work_ + "lia/";
             ComPtr<IProject> project = NewProject(out, "SAMENAME.LibPkg");
             return project && !lintel::ImportIntoProject(library, false, nullptr, nullptr, out, project.get(),
                                                          nullptr)
                                    .empty();
         }},
        {"the design road",
         [&] {
             const bool done = lintel::ImportDesignFile(design, work_ + "sch-road/", false, "");
             return !done && Contains(ReadFile(work_ + "sch-road/DEMO.LOG"), "Error   : The import stopped: ");
         }},
        {"the library road",
         [&] {
             lintel::ImportLibraryFile(library, work_ + "lia-road/", false, "");
             return Contains(ReadFile(work_ + "lia-road/SAMENAME.LOG"), "Error   : The import stopped: ");
         }},
    };
    for (const Road& road : roads) {
        StartFailingHost();
        const int32_t parsers = lintel::LiveParsers(), roots = lintel::TOrvelAsciiFile::Live();
        EXPECT_TRUE(road.run()) << road.name << ": the build did not raise";
        EXPECT_EQ(lintel::LiveParsers(), parsers) << road.name;
        EXPECT_EQ(lintel::TOrvelAsciiFile::Live(), roots) << road.name;
    }
    EXPECT_EQ(lintel::LiveParsers(), 0);
    EXPECT_EQ(lintel::TOrvelAsciiFile::Live(), 0);
}

}  // namespace
