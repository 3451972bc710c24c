// Pelmora's header tests, file factories and controller.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PadsController.h"
#include "PadsImporterIntf.h"
#include "PadsLoad.h"
#include "PadsLogicTranslator.h"
#include "QuorinProgram.h"
#include "RT_Runtime.h"
#include "Registry.h"
#include "road/PadsRoad.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_PcbBinding.h"
#include "RealData.h"

namespace {

// Writes one header line and an "*END*" line into the system temp directory and returns the full
// path. The name is used as given, so a second call with the same name replaces the first file;
// tests that need two files at once must give them different names.
std::string WriteFile(const std::string& name, const std::string& firstLine) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    // Binary mode keeps each "\r\n" exactly as written on every platform. The stream is a
    // temporary, so it is flushed and closed at the end of this statement, before a caller opens
    // the path.
    std::ofstream(path, std::ios::binary) << firstLine << "\r\n*END*\r\n";
    return path;
}

// Runs the header check on bare lines first, then on files. A PCB library header counts as a PCB
// header here, while a Logic header, free text and an empty line do not.
TEST(PelmoraHeaders, PcbHeaderRules) {
    const struct {
        const char* Line;
        bool Accepted;
    } cases[] = {
        {"!POWERPCB-V2005.0-MILS", true},             // rule 5
        {"POWERPCB V2", true},                        // rule 2
        {"POWERPCB V20", true},                       // no rule, but a version newer than the reader's table
        {"!PADS-POWERPCB-V9.5-BASIC! DESIGN", true},  // the same
        {"!PADS-PCB-V5.0-MILS!", true},
        {"*PADS-LIBRARY-PCB-DECALS-V4*", true},
        {"PADS-LOGIC-V2005.0", false},
        {"JUST SOME TEXT", false},
        {"", false},
    };
    // The check is handed an upper-cased line, as all the samples already are. Streaming the line
    // into the message shows which row failed.
    for (const auto& c : cases) EXPECT_EQ(IsPcbHeaderLine(UpperCase(c.Line)), c.Accepted) << c.Line;
    // This file exists but its first line is blank, whereas the path in the next check does not
    // exist. Both must answer false without an exception.
    EXPECT_FALSE(RecognisedPCBFile(WriteFile("pelmora_empty.asc", "")));
    EXPECT_FALSE(RecognisedPCBFile("/no/such/file.asc"));
}

// The kind depends on the extension as well as the header: the same decal-library line gives
// cPadsFilePcb in an ".asc" and cPadsFilePcbLib in a ".d". Each result is asserted non-null before
// its Kind is read, because the factory returns null for a file it does not know.
TEST(PelmoraFiles, TheFactoryPicksTheKind) {
    // A decal-library header in an ".ASC" is a PCB file.
    auto asc = CreatePadsFile(WriteFile("pelmora_lib.asc", "*PADS-LIBRARY-PCB-DECALS-V4*"));
    ASSERT_TRUE(asc);
    EXPECT_EQ(asc->Kind, cPadsFilePcb);
    auto d = CreatePadsFile(WriteFile("pelmora_lib.d", "*PADS-LIBRARY-PCB-DECALS-V4*"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Kind, cPadsFilePcbLib);
    auto logic = CreatePadsFile(WriteFile("pelmora_logic.txt", "!PADS-POWERLOGIC-V5.0-MIL!"));
    ASSERT_TRUE(logic);
    EXPECT_EQ(logic->Kind, cPadsFileLogic);
    // A ".txt" like the one above, but this header matches no kind, so the factory answers with a
    // null pointer.
    EXPECT_FALSE(CreatePadsFile(WriteFile("pelmora_other.txt", "!PADS-POWERLOGIC-V9.9!")));
    auto sch = CreatePadsFile(WriteFile("pelmora_sch.c", "*PADS-LIBRARY-SCH-DECALS-V4*"));
    ASSERT_TRUE(sch);
    EXPECT_EQ(sch->Kind, cPadsFileSchDecalLib);
    auto parts = CreatePadsFile(WriteFile("pelmora_parts.p", "*PADS-LIBRARY-PART-TYPES-V4*"));
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->Kind, cPadsFilePartLib);
}

// The object manager is initialised before the controller is made, and the inner block ends before
// it is finalised, so the controller is released while the manager is still up. The other
// controller tests keep the same order.
TEST(PelmoraController, NameKindsAndFilesItDoesNotTake) {
    InitPelmoraObjectManager();
    {
        ComPtr<TImporterController_PADS> c(new TImporterController_PADS);
        WideString text;
        c->GetName(text);
        EXPECT_EQ(text, u"PADS");
        c->GetDescription(text);
        EXPECT_EQ(text, u"PADS ASCII Design And Library Files");
        int32_t count = 0;
        c->GetDocKindCount(count);
        // Stops the test if the count differs, since the loop below walks both three-element
        // arrays by this index.
        ASSERT_EQ(count, 3);
        const char16_t* kinds[] = {u"PADS_PCB", u"PADS_PCBLib", u"PADS_Logic"};
        const char16_t* descriptions[] = {u"PADS ASCII PCB (*.ASC)", u"PADS ASCII PCB Library (*.D)",
                                          u"PADS ASCII Logic (*.TXT)"};
        for (int32_t i = 0; i < 3; ++i) {
            c->GetDocKind(i, text);
            EXPECT_EQ(text, kinds[i]);
            c->GetDocKindDescription(i, text);
            EXPECT_EQ(text, descriptions[i]);
        }
        const WideString other = AnsiToWide(WriteFile("pelmora_other.asc", "HELLO"));
        // A file that is not recognised is an answer, not a failure: the call returns S_OK and the
        // kind text comes back empty, replacing the description left there by the loop.
        EXPECT_EQ(c->GetDocKindOfFile(other, text), S_OK);
        EXPECT_TRUE(text.empty());
        // Starts as true so that the false expected below can only come from the call.
        bool can = true;
        EXPECT_EQ(c->CanImportFile(other, can), S_OK);
        EXPECT_FALSE(can);
        // A dummy non-null value that is never dereferenced. Finding nullptr afterwards proves
        // that the call cleared the output for a file it does not take.
        IImporterFile* file = reinterpret_cast<IImporterFile*>(1);
        EXPECT_EQ(c->CreateImporterFile(other, file), S_OK);
        EXPECT_EQ(file, nullptr);
        const WideString board = AnsiToWide(WriteFile("pelmora_board.asc", "!PADS-POWERPCB-V2005.2-MILS!"));
        c->GetDocKindOfFile(board, text);
        EXPECT_EQ(text, u"PADS_PCB");
        EXPECT_EQ(c->CreateImporterFile(board, file), S_OK);
        ASSERT_NE(file, nullptr);
        // A file made by the controller is handed back to it, and this happens while the
        // controller still exists.
        EXPECT_EQ(c->FreeImporterFile(file), S_OK);
    }
    FinalizePelmoraObjectManager();
}

// What the controller answers per file kind: a Logic design is a kind of
// its own that the file road refuses (it opens through the schematic
// editor's entry points); a part-type library is taken though it names no
// kind; a CAE decal library is neither.
TEST(PelmoraController, EachFileKindIsNamedAndTakenOrRefused) {
    InitPelmoraObjectManager();
    {
        ComPtr<TImporterController_PADS> c(new TImporterController_PADS);
        const struct {
            const char* name;
            const char* firstLine;
            const char16_t* kind;
            // The expected answer of CanImportFile and also whether CreateImporterFile yields an
            // object. It is separate from the kind because the two do not follow each other: the
            // parts row has no kind but is taken, and the ".txt" Logic rows have a kind but are
            // refused.
            bool taken;
        } cases[] = {
            {"pelmora_kind_board.asc", "!PADS-POWERPCB-V2005.2-MILS!", u"PADS_PCB", true},
            {"pelmora_kind_decals.d", "*PADS-LIBRARY-PCB-DECALS-V4*", u"PADS_PCBLib", true},
            {"pelmora_kind_logic.txt", "*PADS-LOGIC-V2005.2*", u"PADS_Logic", false},
            {"pelmora_kind_logic_lower.TXT", "*PADS-POWERLOGIC-V5.0*", u"PADS_Logic", false},
            {"pelmora_kind_cae.c", "*PADS-LIBRARY-SCH-DECALS-V4*", u"", false},
            {"pelmora_kind_parts.p", "*PADS-LIBRARY-PART-TYPES-V4*", u"", true},
            // A Logic header under another extension is no Logic design.
            {"pelmora_kind_logic.asc", "*PADS-LOGIC-V2005.2*", u"", false},
        };
        for (const auto& k : cases) {
            const WideString file = AnsiToWide(WriteFile(k.name, k.firstLine));
            // The old text makes the rows with an empty kind meaningful: they fail if the call
            // leaves its output untouched.
            WideString kind = u"stale";
            EXPECT_EQ(c->GetDocKindOfFile(file, kind), S_OK);
            EXPECT_EQ(kind, WideString(k.kind)) << k.name;
            // Starts as the opposite of the expected answer. For the board row it is false and
            // must become true; for the CAE row it is true and must become false.
            bool can = !k.taken;
            EXPECT_EQ(c->CanImportFile(file, can), S_OK);
            EXPECT_EQ(can, k.taken) << k.name;
            IImporterFile* made = reinterpret_cast<IImporterFile*>(1);
            // Returns S_OK for refused files too, so a caller has to look at the pointer and not
            // at the result code.
            EXPECT_EQ(c->CreateImporterFile(file, made), S_OK);
            EXPECT_EQ(made != nullptr, k.taken) << k.name;
            if (made) {
                EXPECT_EQ(c->FreeImporterFile(made), S_OK);
            }
        }
    }
    FinalizePelmoraObjectManager();
}

// Counts the mappings added to it; each is a recording mapping.
class TCountingLayerMap : public ComRefCount, public ILayerMap {
public:
    QUORIN_IUNKNOWN_IMPL(ILayerMap)
    struct TMapping : ComRefCount, ILayerMapping {
        QUORIN_IUNKNOWN_IMPL(ILayerMapping)
        HRESULT GetName(WideString& n) override { return n = Name, S_OK; }
        HRESULT SetName(const WideString& n) override { return Name = n, S_OK; }
        HRESULT GetLegacyLayer(uint8_t& n) override { return n = 0, S_OK; }
        // The value is dropped and GetLegacyLayer answers 0, so only the name and the layer of a
        // mapping are recorded.
        HRESULT SetLegacyLayer(int32_t) override { return S_OK; }
        HRESULT GetLayer(int32_t& l) override { return l = Layer, S_OK; }
        HRESULT SetLayer(int32_t l) override { return Layer = l, S_OK; }
        HRESULT AssignTo(ILayerMapping*) override { return S_OK; }
        WideString Name;
        // Remains -1 until SetLayer is called, which tells a mapping that never got a layer from
        // one that was given layer 0.
        int32_t Layer = -1;
    };
    HRESULT GetCount(int32_t& c) override { return c = static_cast<int32_t>(Items.size()), S_OK; }
    // Reading back through the interface is not supported; the test looks into Items directly.
    HRESULT GetMapping(int32_t, ILayerMapping*& m) override { return m = nullptr, E_NOTIMPL; }
    // The list keeps its own reference and the caller gets a second one through AddRef, so the
    // mapping stays in Items after the caller releases it. Growing the vector does not invalidate
    // the returned pointer, because the vector holds pointers and not the mappings themselves.
    HRESULT AddMapping(ILayerMapping*& m) override {
        Items.push_back(ComPtr<TMapping>(new TMapping));
        m = Items.back().get();
        m->AddRef();
        return S_OK;
    }
    HRESULT FindMapping(const WideString&, ILayerMapping*& m) override { return m = nullptr, E_NOTIMPL; }
    HRESULT LoadFromFile(const WideString&) override { return E_NOTIMPL; }
    HRESULT SaveToFile(const WideString&) override { return E_NOTIMPL; }
    HRESULT Clear() override { return Items.clear(), S_OK; }
    std::vector<ComPtr<TMapping>> Items;
};

// The PADS file and option interfaces as the wizards reach them.
TEST(PelmoraController, TheFileAndOptionInterfaces) {
    InitPelmoraObjectManager();
    {
        ComPtr<TImporterController_PADS> c(new TImporterController_PADS);
        IImporterFile* raw = nullptr;
        ASSERT_EQ(c->CreateImporterFile(
                      AnsiToWide(std::string(QUORIN_FIXTURES_DIR) + "/pads/pcb_translate_parts_mils_v2005_2.asc"), raw),
                  S_OK);
        ASSERT_NE(raw, nullptr);
        // The raw pointer already carries a reference, which attach takes over without adding
        // another. The query for IPADSFile then gives the pointer used in the rest of the test.
        ComPtr<IPADSFile> file = ComPtr<IImporterFile>::attach(raw).as<IPADSFile>();
        ASSERT_TRUE(file);
        uint8_t kind = 9;
        EXPECT_EQ(file->GetFileKind(kind), S_OK);
        EXPECT_EQ(kind, cPadsFilePcb);
        // Before the analysis the table is empty: nothing is copied.
        ComPtr<TCountingLayerMap> map(new TCountingLayerMap);
        EXPECT_EQ(file->CopyLayerTable(map.get()), S_OK);
        EXPECT_TRUE(map->Items.empty());
        // The analysis fills the layer table, so the same copy call that added nothing before now
        // adds mappings.
        ASSERT_EQ(file->Analyze(nullptr), S_OK);
        EXPECT_EQ(file->CopyLayerTable(map.get()), S_OK);
        // The map was still empty, so all 31 mappings come from the second copy. The size is
        // asserted because the next lines index into the list.
        ASSERT_EQ(map->Items.size(), 31u);
        EXPECT_EQ(map->Items[1]->Name, u"1");
        EXPECT_EQ(map->Items[1]->Layer, LayerValue(TopLayer));
        // The file has no clearance rules: the option is off and locked, and
        // a write leaves it so.
        IPADSImporterOption* rawOption = nullptr;
        ASSERT_EQ(file->GetImporterOption(rawOption), S_OK);
        ComPtr<IPADSImporterOption> option = ComPtr<IPADSImporterOption>::attach(rawOption);
        ASSERT_TRUE(option);
        bool value = true;
        // Writing a locked option returns S_OK although the value does not change. A caller can
        // notice this only by reading the option back, as the next lines do.
        EXPECT_EQ(option->SetImportClearanceRules(true), S_OK);
        option->GetImportClearanceRules(value);
        EXPECT_FALSE(value);
        // The pullback distance is not locked, so here the written 50000 does read back.
        EXPECT_EQ(option->SetPlanePullbackDistance(50000), S_OK);
        int32_t pullback = 0;
        option->GetPlanePullbackDistance(pullback);
        EXPECT_EQ(pullback, 50000);
        // Gives up the pointer without releasing it, so the reference passes to FreeImporterFile
        // and the smart pointer does not release it a second time.
        IImporterFile* back = file.detach();
        EXPECT_EQ(c->FreeImporterFile(back), S_OK);
        // Lets go of the option inside the block, before the object manager is finalised.
        option = nullptr;
    }
    FinalizePelmoraObjectManager();
}

// The PCB editor's road: the file read into the board the host opened for
// it; without such a document the road refuses.
TEST(PelmoraEditorRoad, TheFileIsReadIntoItsOpenBoard) {
    // The process id in the folder name keeps test runs going on at the same time apart.
    const std::string root = (std::filesystem::temp_directory_path() /
                              ("pelmora-editor-" + std::to_string(::getpid()))).string() + "/";
    // Clears what an earlier run with the same id may have left; copy_file throws if its target
    // already exists.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "install/System");
    // The install tree is completed before StartHost is pointed at it.
    std::filesystem::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/QelPcb.dll", root + "install/System/QelPcb.dll");
    std::filesystem::copy_file(HEARTH_LIBRARY, root + "install/System/Hearth.DLL");
    const std::string file = root + "board.asc";
    std::filesystem::copy_file(std::string(QUORIN_FIXTURES_DIR) + "/pads/pcb_translate_parts_mils_v2005_2.asc", file);
    padsroad::StartHost(root + "install/", root + "home/");
    {
        ComPtr<IClient> client = GetClient();
        ASSERT_TRUE(client);
        // No document of the file: refused.
        EXPECT_THROW(ImportFileIntoPcb(file, nullptr), Exception);
        IServerDocument* raw = nullptr;
        // The document is created under the full path of the ASCII file. With it open, the same
        // ImportFileIntoPcb call that threw above succeeds.
        ASSERT_EQ(client->CreateNewDocument(u"PCB", AnsiToWide(file), u"", 0, raw), S_OK);
        ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
        client->ShowDocument(raw);
        EXPECT_TRUE(ImportFileIntoPcb(file, nullptr));
        const PcbShortString path = PcbShortString::From(file);
        // The board is looked up by the path of the ".asc" file, the name its document was opened
        // under.
        const PcbHandle board = Pcb_GetBoardHandleFromFullFileName(&path);
        ASSERT_NE(board, nullptr);
        int components = 0;
        PcbHandle it = Pcb_CreateIterator(board, 9, 0, NoLayer);
        // Without an iterator the loop does not run and the count stays 0, so the check below
        // fails cleanly instead of a null iterator being used.
        for (PcbHandle o = it ? Pcb_GetFirstObject(it) : nullptr; o; o = Pcb_GetNextObject(it)) ++components;
        if (it) Pcb_DestroyIterator(it);
        EXPECT_EQ(components, 2);
        // The document is closed first; the smart pointers to it and to the client go at the end
        // of the block, before the host is stopped.
        client->CloseDocument(raw);
    }
    padsroad::StopHost();
    std::filesystem::remove_all(root);
}

// Host test mode: the file imported beside itself, its log and a project of
// its name; a project already there is kept and a free name taken.
TEST(PelmoraController, TestModeImportsBesideTheFileAndOverwritesNoProject) {
    const std::string root = (std::filesystem::temp_directory_path() /
                              ("pelmora-testmode-" + std::to_string(::getpid()))).string() + "/";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "install/System");
    // The import writes its results beside the source file, so the board gets a folder apart from
    // the install tree.
    std::filesystem::create_directories(root + "scratch");
    std::filesystem::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/QelPcb.dll", root + "install/System/QelPcb.dll");
    std::filesystem::copy_file(HEARTH_LIBRARY, root + "install/System/Hearth.DLL");
    const std::string board = root + "scratch/board.asc";
    std::filesystem::copy_file(std::string(QUORIN_FIXTURES_DIR) + "/pads/pcb_translate_parts_mils_v2005_2.asc", board);
    padsroad::StartHost(root + "install/", root + "home/");
    {
        TRegistry w;
        w.SetRootKey(HKEY_LOCAL_MACHINE);
        // The second argument creates the key if it is missing. No value is written: the key alone
        // has to be enough for IsTestModeOn below.
        ASSERT_TRUE(w.OpenKey("\\Software\\Quorin\\TestMode", true));
    }
    ASSERT_TRUE(IsTestModeOn());
    InitPelmoraObjectManager();
    {
        ComPtr<TImporterController_PADS> c(new TImporterController_PADS);
        // The outputs take the base name of the input: board.asc gives board.LOG, board.PrjPcb and
        // board.PcbDoc in the same folder.
        ASSERT_EQ(c->ImportFile(AnsiToWide(board)), S_OK);
        const std::string log = quorintest::ReadWholeFile(root + "scratch/board.LOG");
        EXPECT_NE(log.find("Section : Document - board.asc"), std::string::npos) << log.substr(0, 400);
        EXPECT_TRUE(std::filesystem::exists(root + "scratch/board.PrjPcb"));
        EXPECT_TRUE(std::filesystem::exists(root + "scratch/board.PcbDoc"));
        // Again: the project and board of the first run stay as they are.
        std::ofstream(root + "scratch/board.PrjPcb", std::ios::binary) << "kept";
        ASSERT_EQ(c->ImportFile(AnsiToWide(board)), S_OK);
        // The project was replaced by the plain text "kept" before the second run, so equality
        // shows that it was neither rewritten nor appended to.
        EXPECT_EQ(quorintest::ReadWholeFile(root + "scratch/board.PrjPcb"), "kept");
        // Project and board move to the free name together, so the second pair is board_1.PrjPcb
        // and board_1.PcbDoc.
        EXPECT_TRUE(std::filesystem::exists(root + "scratch/board_1.PrjPcb"));
        EXPECT_TRUE(std::filesystem::exists(root + "scratch/board_1.PcbDoc"));
        // A Logic design is not the file road's: nothing is made of it.
        const std::string logic = root + "scratch/design.txt";
        std::filesystem::copy_file(std::string(QUORIN_FIXTURES_DIR) + "/pads/logic_design_v2005_0.txt", logic);
        // Refusing the Logic design still returns S_OK; only the absence of output files shows
        // that nothing was imported.
        ASSERT_EQ(c->ImportFile(AnsiToWide(logic)), S_OK);
        for (const char* made : {"design.LOG", "design.PrjPcb", "MAIN.SchDoc"})
            EXPECT_FALSE(std::filesystem::exists(root + "scratch/" + made)) << made;
    }
    FinalizePelmoraObjectManager();
    {
        TRegistry w;
        w.SetRootKey(HKEY_LOCAL_MACHINE);
        // Removes the key while the host is still running, so test mode does not stay on after
        // this test.
        w.DeleteKey("\\Software\\Quorin\\TestMode");
    }
    padsroad::StopHost();
    std::filesystem::remove_all(root);
}

}  // namespace

namespace {

// For a Logic file the analysis reports its result as messages, one document name per sheet. Each
// row gives a file and the names expected for it.
TEST(PelmoraLogicFile, TheAnalysisListsTheSheetDocumentsAndKeepsTheStructure) {
    QUORIN_NEED_REALDATA(QUORIN_REALDATA_DIR);
    const std::string real = std::string(QUORIN_REALDATA_DIR) + "/pads_logic/issue24284_multisheet_text.txt";
    const struct {
        std::string File;
        std::vector<std::string> Sheets;
    } cases[] = {
        {std::string(QUORIN_FIXTURES_DIR) + "/pads/logic_design_v2005_0.txt", {"MAIN.SchDoc"}},
        {std::string(QUORIN_FIXTURES_DIR) + "/pads/logic_parts_gates_v2005_2.txt", {"Sheet 3.SchDoc"}},
        {std::string(QUORIN_FIXTURES_DIR) + "/pads/logic_sheet_names_v2005_2.txt", {"A_B_C.SchDoc", "Sheet 5.SchDoc"}},
        {real, {"Page1.SchDoc", "Page2.SchDoc", "Page3.SchDoc"}},
    };
    for (const auto& c : cases) {
        // A row whose file is not there is passed over without a failure, and the other rows still
        // run.
        if (!std::filesystem::exists(c.File)) continue;
        std::unique_ptr<TPADSFile> file = CreatePadsFile(c.File);
        ASSERT_TRUE(file) << c.File;
        EXPECT_EQ(file->Kind, cPadsFileLogic);
        // Has to come before the messages and the structure are read, since both are results of
        // the analysis.
        file->Analyze(nullptr);
        std::vector<std::string> listed;
        for (int i = 0; i < file->GetMessageCount(); ++i) listed.push_back(file->GetMessage(i));
        // Comparing whole vectors checks the number and order of the sheets as well as their
        // names.
        EXPECT_EQ(listed, c.Sheets) << c.File;
        // The options step reads the structure the analysis kept.
        ASSERT_TRUE(file->Structure) << c.File;
        // This test installs no dialog function; the next one shows that an installed function
        // decides the answer.
        EXPECT_TRUE(file->IsValid());
    }
}

// The options step shows the dialog on the kept structure and answers as
// the dialog closed; the rule kinds the file lacks come to it off and locked.
TEST(PelmoraLogicFile, TheOptionsStepShowsTheDialogOnTheKeptStructure) {
    // Static variables can be used in the lambda below without a capture, and the loop reads and
    // resets them between calls.
    static const TPadsFileStructure* shown = nullptr;
    static bool answer = false;
    static bool clearanceLocked = false;
    PadsLogicOptionsDialog = [](TPADSImporterOption& options, const TPadsFileStructure& structure) {
        shown = &structure;
        clearanceLocked = options.IsLocked(TPADSImporterOption::oImportClearanceRules) && !options.ImportClearanceRules;
        return answer;
    };
    std::unique_ptr<TPADSFile> file = CreatePadsFile(std::string(QUORIN_FIXTURES_DIR) + "/pads/logic_design_v2005_0.txt");
    ASSERT_TRUE(file);
    file->Analyze(nullptr);
    // Asks twice on the same file, first refusing and then accepting. The second answer must be
    // true, so a refusal is not remembered.
    for (bool ok : {false, true}) {
        answer = ok;
        // Cleared before each call, so the pointer check below also proves that the dialog
        // function ran this time.
        shown = nullptr;
        EXPECT_EQ(file->IsValid(), ok);
        // Compares addresses: the dialog must get the structure object kept by the file, not a
        // copy.
        EXPECT_EQ(shown, file->Structure.get());
        EXPECT_TRUE(clearanceLocked);
    }
    PadsLogicOptionsDialog = nullptr;
}

}  // namespace
