// Corbel as its clients see it: loaded by name from a host's System folder,
// its controller asked about files, its import files analysed and imported,
// and the direct import of the host's test mode.
#include <filesystem>

#include "CadstarTestHelper.h"
#include "CorbelTestSupport.h"
#include "DynLib.h"
#include "HostErrors.h"
#include "Registry.h"

namespace {

using namespace corbeltest;
namespace fs = std::filesystem;

// The switch is the presence of this key; no value is written under it.
const char* const kTestModeKey = "\\Software\\Quorin\\TestMode";

class CorbelImport : public CorbelInstall {
protected:
    // Each test gets its own copy of the importer in its System folder. copy_file without options
    // fails on an existing target, so the folder must not hold one yet.
    void SetUp() override {
        fs::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/Corbel.IWZ", system_ + "Corbel.IWZ");
    }
    // The order matters: the controller's code lives in the module, so its last reference has to
    // go before FreeLibrary, and the base class cleans up after that. Test mode is switched off
    // first because the registry key would outlast the test and change the next one.
    void TearDown() override {
        SetTestMode(false);
        controller_ = nullptr;
        if (module_) FreeLibrary(module_);
        module_ = nullptr;
        CorbelInstall::TearDown();
    }
    // Starts the host, loads the module from the System folder and asks its exported entry for the
    // controller. The raw pointer stays null when the entry is not found, so that case ends in the
    // failed check on controller_. attach takes over the reference the entry handed out, without
    // adding one.
    IImporterController& Load() {
        StartHost();
        module_ = LoadLibrary(system_ + "Corbel.IWZ");
        EXPECT_NE(module_, nullptr) << LastDynLibError();
        auto entry = reinterpret_cast<TGetImporterController>(GetProcAddress(module_, "GetImporterController"));
        IImporterController* raw = nullptr;
        if (entry) entry(&raw);
        controller_ = ComPtr<IImporterController>::attach(raw);
        EXPECT_TRUE(controller_);
        return *controller_;
    }
    // The result of deleting is not checked, because TearDown also calls this for tests that never
    // made the key.
    static void SetTestMode(bool on) {
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        if (on) ASSERT_TRUE(registry.OpenKey(kTestModeKey, true));
        else registry.DeleteKey(kTestModeKey);
    }
    // A refused file is not an error: the call still has to return S_OK, and the pointer then
    // comes back empty. Callers test the pointer, not the result.
    ComPtr<IImporterFile> Create(const std::string& path) {
        IImporterFile* raw = nullptr;
        EXPECT_EQ(controller_->CreateImporterFile(AnsiToWide(path), raw), S_OK);
        return ComPtr<IImporterFile>::attach(raw);
    }
    // An importer file goes back to the controller that made it. detach gives up the pointer
    // without releasing it, so the file is not released a second time when the ComPtr goes; an
    // empty pointer is left alone.
    void Free(ComPtr<IImporterFile>& file) {
        IImporterFile* raw = file.detach();
        if (raw) {
            EXPECT_EQ(controller_->FreeImporterFile(raw), S_OK);
        }
    }
    static std::vector<std::string> Messages(IImporterFile& file) {
        int32_t count = 0;
        file.GetMessageCount(count);
        std::vector<std::string> out;
        for (int32_t i = 0; i < count; ++i) {
            WideString m;
            file.GetMessage(i, m);
            out.push_back(WideToAnsiString(m));
        }
        return out;
    }
    HMODULE module_ = nullptr;
    ComPtr<IImporterController> controller_;
};

TEST_F(CorbelImport, TheControllerNamesItselfAndTellsCadstarFilesApart) {
    IImporterController& c = Load();
    WideString text;
    c.GetName(text);
    EXPECT_EQ(text, u"CADSTAR");
    c.GetDescription(text);
    EXPECT_EQ(text, u"CADSTAR Designs and Libraries");
    int32_t count = 0;
    c.GetDocKindCount(count);
    ASSERT_EQ(count, 1);
    c.GetDocKind(0, text);
    EXPECT_EQ(text, u"CADSTAR_File");
    c.GetDocKindDescription(0, text);
    EXPECT_EQ(text, u"CADSTAR Files (*.CSA, *.CPA, *.LIB)");

    // A footprint text file, though it holds CADSTAR data, is not among the files the controller
    // takes.
    WriteFile(work_ + "footprints.CDI", "L1 X\n0 0 0 0\n");
    const struct {
        std::string path;
        bool importable;
    } cases[] = {
        {Fixture("library_footprint.cpa"), true}, {Fixture("layout_four_layers.cpa"), true},
        {Fixture("sch_library.csa"), true},       {Fixture("sch_design.csa"), true},
        {Fixture("parts.lib"), true},             {Fixture("no_root.cpa"), false},
        {work_ + "footprints.CDI", false},        {work_ + "missing.cpa", false},
    };
    for (const auto& k : cases) {
        // Starting from the opposite of the expected answer makes a call that leaves its output
        // untouched fail. The "?" in kind below does the same for the text, which has to be
        // emptied for a refused file.
        bool can = !k.importable;
        EXPECT_EQ(c.CanImportFile(AnsiToWide(k.path), can), S_OK);
        EXPECT_EQ(can, k.importable) << k.path;
        WideString kind = u"?";
        EXPECT_EQ(c.GetDocKindOfFile(AnsiToWide(k.path), kind), S_OK);
        EXPECT_EQ(kind, k.importable ? u"CADSTAR_File" : u"") << k.path;
        ComPtr<IImporterFile> file = Create(k.path);
        // The three questions have to agree: a file that cannot be imported has no kind and gets
        // no importer file. no_root.cpa shows that the extension alone does not decide.
        EXPECT_EQ(static_cast<bool>(file), k.importable) << k.path;
        Free(file);
    }
}

TEST_F(CorbelImport, PcbArchivesListTheirDocumentAndTheOtherKindsSayWhyNot) {
    Load();
    ComPtr<IImporterFile> library = Create(WorkCopy(Fixture("library_footprint.cpa"), "lib.cpa"));
    ASSERT_TRUE(library);
    bool valid = false;
    EXPECT_EQ(library->IsValid(valid), S_OK);
    EXPECT_TRUE(valid);
    ASSERT_EQ(library->Analyze(nullptr), S_OK);
    // The second analysis must replace the list of the first; if it added to it, lib.PcbLib would
    // be listed twice below.
    ASSERT_EQ(library->Analyze(nullptr), S_OK);
    EXPECT_EQ(Messages(*library), std::vector<std::string>{"lib.PcbLib"});
    Free(library);

    ComPtr<IImporterFile> layout = Create(WorkCopy(Fixture("layout_four_layers.cpa"), "d.cpa"));
    ASSERT_EQ(layout->Analyze(nullptr), S_OK);
    // The document takes the source's base name, and the kind of archive gives its extension:
    // d.cpa with a layout becomes d.PcbDoc, lib.cpa with a library became lib.PcbLib.
    EXPECT_EQ(Messages(*layout), std::vector<std::string>{"d.PcbDoc"});
    Free(layout);

    // The controller accepts both kinds and makes a file for them; the refusal comes only when the
    // file itself is asked.
    for (const char* fixture : {"sch_library.csa", "parts.lib"}) {
        ComPtr<IImporterFile> file = Create(Fixture(fixture));
        ASSERT_TRUE(file) << fixture;
        // Set to true so that the false expected below must have been written by the failing call.
        valid = true;
        EXPECT_NE(file->IsValid(valid), S_OK) << fixture;
        EXPECT_FALSE(valid);
        WideString source, description;
        // The failed result carries no reason of its own; the text for the user is left as the
        // thread's error and is picked up here.
        ASSERT_TRUE(host::TakeThreadError(source, description)) << fixture;
        EXPECT_TRUE(Contains(WideToAnsiString(description), "CADSTAR Import Wizard")) << fixture;
        Free(file);
    }
}

TEST_F(CorbelImport, TestModeImportsIntoAFreshFolderAndReplacesNothing) {
    IImporterController& c = Load();
    SetTestMode(true);
    const std::string source = WorkCopy(Fixture("library_footprint.cpa"), "lib.cpa");
    // What lies beside the source stays as it is.
    WriteFile(work_ + "lib.PrjPcb", "mine");
    WriteFile(work_ + "lib.LOG", "mine too");
    ASSERT_EQ(c.ImportFile(AnsiToWide(source)), S_OK);
    // The same source again: the second run has to find "Imported lib" taken and go on to
    // "Imported (1) lib", leaving the first result whole.
    ASSERT_EQ(c.ImportFile(AnsiToWide(source)), S_OK);
    EXPECT_EQ(ReadFile(work_ + "lib.PrjPcb"), "mine");
    EXPECT_EQ(ReadFile(work_ + "lib.LOG"), "mine too");
    for (const std::string& folder : std::vector<std::string>{work_ + "Imported lib/", work_ + "Imported (1) lib/"}) {
        EXPECT_TRUE(Exists(folder + "lib.PrjPcb")) << folder;
        EXPECT_TRUE(Exists(folder + "lib.PcbLib")) << folder;
        const std::string log = ReadFile(folder + "lib.LOG");
        EXPECT_TRUE(Contains(log, "Section : Document - lib.cpa")) << log;
        EXPECT_TRUE(Contains(log, "Translate R (A)")) << log;
    }

    // Kinds without a road of their own make nothing in test mode.
    const std::string symbols = WorkCopy(Fixture("sch_library.csa"));
    // S_OK here does not mean that something was written, so the missing folder is checked as
    // well.
    ASSERT_EQ(c.ImportFile(AnsiToWide(symbols)), S_OK);
    EXPECT_FALSE(Exists(work_ + "Imported sch_library"));
}

// Without a PCB server the host makes no board: the import says so in the
// file's section, writes no document and does not fail.
TEST_F(CorbelImport, AnImportWithoutABoardFromTheHostSaysSo) {
    // This has to come before Load, which starts the host; afterwards the server could already be
    // in use.
    fs::remove(system_ + "QelPcb.dll");
    Load();
    ComPtr<IImporterFile> file = Create(WorkCopy(Fixture("layout_four_layers.cpa"), "d.cpa"));
    ASSERT_TRUE(file);
    ASSERT_EQ(file->Analyze(nullptr), S_OK);
    fs::create_directories(work_ + "out");
    ComPtr<cadstartest::TRecordingLog> log(new cadstartest::TRecordingLog("Document"));
    EXPECT_EQ(file->Import(nullptr, log.get(), AnsiToWide(work_ + "out"), nullptr), S_OK);
    const std::vector<std::string> lines = log->Lines();
    // Exactly one line: the missing board is reported once, and no further step of the translation
    // adds messages after it.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Contains(lines[0], "Document: 0 The host ")) << lines[0];
    EXPECT_FALSE(Exists(work_ + "out/d.PcbDoc"));
    Free(file);
}

}  // namespace
