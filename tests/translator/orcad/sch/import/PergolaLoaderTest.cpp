// Pergola.dll as Palisade reaches it: loaded by name from a host's System
// folder, its entries asked about files, libraries analysed and imported
// into a host project with the file's own options, and damaged libraries
// given to its import entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include <sys/stat.h>

#include "DboSampleHelper.h"
#include "DynLib.h"
#include "ImporterController.h"
#include "LogReport.h"
#include "OrcadImporterIntf.h"
#include "PergolaTestHelper.h"
#include "RT_DocumentUtils.h"
#include "RT_Workspace.h"
#include "StatusHandler.h"
#include "RealData.h"

namespace {

namespace fs = std::filesystem;
using fwtest::Fetch;
using fwtest::ReadFile;
using pgtest::Contains;
using pgtest::Count;
using pgtest::ReplaceStream;
using pgtest::TRecordingSection;
using pgtest::TRefusingStatus;

using TIsValid = bool (*)(const WideString&);
using TImport = void (*)(const WideString&, IOrcadImporterOption*, IHandler_Status*, ILogSection*, const WideString&,
                         IProject*, bool&);
using TValidator = bool (*)(const char*);

// A title block and a power symbol beside one component.
void Symbols(TDboDesign& d) {
    // FillLib1 supplies the one component, so counts taken after an import start from one: two
    // with the title block kept, one with it stripped. The power symbol must add nothing in either
    // case.
    pgtest::FillLib1(d);
    auto* title = new TDboTitleBlockSymbol(&d);
    title->ViewName = "TitleBlock0";
    auto* frame = new TDboLibBox(&d);
    frame->LowerRightX = 300, frame->LowerRightY = 80;
    title->Graphics.Add(frame);
    title->Right = 300, title->Bottom = 80;
    d.AddSymbol(title);
    auto* power = new TDboPowerSymbol(&d);
    power->ViewName = "VCC";
    // VCC is here to be left out: the title block test expects no LibReference of that name,
    // whichever way the strip option is set.
    d.AddSymbol(power);
}

// A part simulated through a subcircuit of the model library, one whose
// model no library holds, and a bitmap.
void Simulated(TDboDesign& d) {
    TDboLibComponent* amp = pgtest::AddComponent(d, "AMP", "X", {"AMP"}, {"AMP"});
    TDboLibView& v = pgtest::ViewOf(*amp);
    pgtest::AddPin(d, v, "IN", 0, 10, -10, 10);
    pgtest::AddPin(d, v, "OUT", 50, 10, 60, 10);
    // The numbers given here replace the pin names in the imported template: %IN %OUT comes out as
    // %1 %2, and the pin map reads (1:1),(2:2).
    pgtest::NumberPins(*amp, 0, {"1", "2"});
    v.SetProperty("PSpiceTemplate", "X^@REFDES %IN %OUT @MODEL");
    v.Implement = "A", v.Path = "a.lib";
    // 5 << 3 is 40, so the or sets bits 3 and 5 and keeps whatever other bits the field already
    // holds. A plain assignment would lose those.
    v.IType_PinBit |= 5 << 3;
    auto* bitmap = new TDboLibBitmap(&d);
    // A 1 x 1 24-bit DIB.
    std::vector<uint8_t> dib = {40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0,
                                0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9, 0};
    bitmap->SetBitmap(dib);
    // The box is 10 by 10 although the image is a single pixel; the drawn size comes from the box,
    // not from the bitmap.
    bitmap->BoundBoxRight = 10, bitmap->BoundBoxBott = 10;
    v.Graphics.Add(bitmap);
    // LOSTMODEL asks for a model named NOPE and gives no library path. It makes every import of
    // this design log one model as not found, beside A, which can be found.
    TDboLibComponent* lost = pgtest::AddComponent(d, "LOSTMODEL", "X", {"LOSTMODEL"}, {"LOSTMODEL"});
    pgtest::ViewOf(*lost).Implement = "NOPE";
    pgtest::ViewOf(*lost).IType_PinBit |= 5 << 3;
}

const char* const kModelLibrary =
    "* amplifier\n"
    ".SUBCKT A 1 2\n"
    "XB 1 2 B PARAMS: GAIN=2 ; the stage\n"
    ".ENDS\n"
    "\n"
    ".SUBCKT B 1 2\n"
    "* a remark that mentions .ENDS is no end\n"
    "R1 1 2 1k\n"
    ".ENDS B\n"
    ".MODEL D1 D(IS=1n)\n";

using PergolaLoader = pgtest::PergolaHost;

TEST_F(PergolaLoader, TheProbeAnswersByExtensionAndContentOnly) {
    const std::string library = Write("Lib1.OLB", pgtest::FillLib1);
    // A byte-for-byte copy under the other extension, so any difference between the answers for
    // the two files can only come from the name.
    fs::copy_file(library, work_ + "Lib1.DSN");
    fwtest::WriteFile(work_ + "plain.OLB", "not a compound file");
    auto isDSN = Entry<TIsValid>("IsValidDSN");
    auto isOLB = Entry<TIsValid>("IsValidOLB");
    auto validator = Entry<TValidator>("OrCad71Validator");
    ASSERT_TRUE(isDSN && isOLB && validator);
    EXPECT_TRUE(isOLB(AnsiToWide(library)));
    EXPECT_FALSE(isDSN(AnsiToWide(library)));
    // The probe does not check that the header's kind matches the extension.
    EXPECT_TRUE(isDSN(AnsiToWide(work_ + "Lib1.DSN")));
    EXPECT_FALSE(isOLB(AnsiToWide(work_ + "plain.OLB")));
    EXPECT_FALSE(isOLB(AnsiToWide(work_ + "missing.OLB")));
    EXPECT_FALSE(isOLB(u""));
    // The file type must be in capitals and agree with the extension: LIB goes with .OLB and DSN
    // with .DSN, while lib and dsn fail even on a matching file. Leaving out either parameter
    // gives false, and so does a file with good parameters but the wrong content.
    const struct {
        std::string parameters;
        bool valid;
    } cases[] = {{"FileName=" + library + "|FileType=LIB", true},
                 {"FileName=" + library + "|FileType=DSN", false},
                 {"FileName=" + library + "|FileType=lib", false},
                 {"FileName=" + work_ + "Lib1.DSN|FileType=dsn", false},
                 {"FileName=" + work_ + "Lib1.DSN|FileType=LIB", false},
                 {"FileName=" + work_ + "Lib1.DSN|FileType=DSN", true},
                 {"FileName=" + work_ + "plain.OLB|FileType=LIB", false},
                 {"FileType=LIB", false},
                 {"FileName=" + library, false}};
    for (const auto& c : cases) EXPECT_EQ(validator(c.parameters.c_str()), c.valid) << c.parameters;
    EXPECT_FALSE(validator(nullptr));
    // Even the refused probes must be silent: asking about a file that is no library may not put a
    // message before the user.
    EXPECT_TRUE(HostMessages().empty());
}

TEST_F(PergolaLoader, TheAnalysisListsTheLibraryAndTheModelsItsPartsAskFor) {
    ComPtr<IOrcadFile> file = Create(Write("Lib1.OLB", pgtest::FillLib1));
    ASSERT_TRUE(file);
    ComPtr<IHandler_Status> status = NewStatusHandler();
    ASSERT_EQ(file->Analyze(status.get()), S_OK);
    int32_t count = 0;
    ASSERT_EQ(file->GetMessageCount(count), S_OK);
    ASSERT_EQ(count, 1);
    WideString message;
    ASSERT_EQ(file->GetMessage(0, message), S_OK);
    // The one message is the name of the document to be written: the input's base name, then
    // _Library.SchLib, so Lib1.OLB gives Lib1_Library.SchLib. The import tests look for their
    // output under names built the same way.
    EXPECT_EQ(message, u"Lib1_Library.SchLib");
    ASSERT_EQ(file->GetRequiredModelCount(count), S_OK);
    EXPECT_EQ(count, 0);
    Free(file);

    ComPtr<IOrcadFile> simulated = Create(Write("Sim.OLB", Simulated));
    ASSERT_TRUE(simulated);
    ASSERT_EQ(simulated->Analyze(status.get()), S_OK);
    ASSERT_EQ(simulated->GetRequiredModelCount(count), S_OK);
    // The two are A and NOPE, one for each part. The count is of models asked for, not of models
    // found: this test writes no model library at all.
    EXPECT_EQ(count, 2);
    Free(simulated);
}

TEST_F(PergolaLoader, TheNewLibrarysOwnComponentIsDeletedAndTheTemporaryParametersCleanedUp) {
    ComPtr<IOrcadFile> file = Create(Write("Lib1.OLB", pgtest::FillLib1));
    ASSERT_TRUE(file);
    const std::string folder = work_ + "out/";
    fwtest::MakeFolder(folder);
    const std::string log = Import(*file, folder, nullptr);
    // The whole log is compared, so an import without trouble may write its two section headings
    // and not a line more.
    EXPECT_EQ(log, "[Load Messages]\n[Importing Library - Lib1_Library.SchLib]\n");
    const auto& processes = host_->ProcessLog();
    // A new library starts with a component of its own, Component_1. The host's process log shows
    // that it was deleted by this command; the count of one in the dump then shows that only the
    // resistor is left.
    EXPECT_NE(std::find(processes.begin(), processes.end(), "SCH:DeleteComponentFromLibrary Name=Component_1|NoDialog=True"),
              processes.end());
    const std::string dump = quorin_.Dump(folder + "Lib1_Library.SchLib");
    EXPECT_TRUE(Contains(dump, "in 1 components")) << dump;
    EXPECT_FALSE(Contains(dump, "Quorin-")) << dump;
    Free(file);
}

TEST_F(PergolaLoader, TitleBlocksAreTheOnlySymbolsImportedAndTheOptionStripsThem) {
    // Each pass has its own input name and output folder, so the second cannot pass or fail on a
    // library the first one wrote.
    for (bool strip : {false, true}) {
        ComPtr<IOrcadFile> file = Create(Write(strip ? "Stripped.OLB" : "Kept.OLB", Symbols));
        ASSERT_TRUE(file);
        ComPtr<IOrcadImporterOption> options = OptionsOf(*file);
        // The options object comes from the file and is changed before Import runs on that same
        // file; nothing else hands the setting over.
        ASSERT_EQ(options->SetStripTitleBlocks(strip), S_OK);
        const std::string folder = work_ + (strip ? "stripped/" : "kept/");
        fwtest::MakeFolder(folder);
        Import(*file, folder, nullptr);
        const std::string dump = quorin_.Dump(folder + (strip ? "Stripped" : "Kept") + "_Library.SchLib");
        EXPECT_TRUE(Contains(dump, strip ? "in 1 components" : "in 2 components")) << dump;
        EXPECT_EQ(Contains(dump, "LibReference=\"TitleBlock0\""), !strip) << dump;
        EXPECT_FALSE(Contains(dump, "LibReference=\"VCC\"")) << dump;
        // The title block's frame keeps its own look: no shape conversion.
        if (!strip) {
            EXPECT_FALSE(Contains(dump, "AreaColor=0xB0FFFF")) << dump;
        }
        Free(file);
    }
}

TEST_F(PergolaLoader, ModelsAreCutFromTheModelLibrariesIntoTheProjectsFolder) {
    const std::string models = work_ + "models/";
    fwtest::MakeFolder(models + "nested");
    fwtest::WriteFile(models + "nested/a.lib", kModelLibrary);
    // This text does define NOPE, but in a .txt file. The later "not found" line for NOPE shows
    // that only files with the right extension are searched.
    fwtest::WriteFile(models + "notes.txt", ".SUBCKT NOPE 1 2\n.ENDS\n");
    // The link leads from the nested folder back to its parent. A search that followed it would go
    // round without end.
    fs::create_directory_symlink(models, models + "nested/loop");
    // A named pipe with a .lib name: opening one for reading blocks until something writes to it,
    // so a search that picked files by extension alone would hang the test here.
    ASSERT_EQ(::mkfifo((models + "pipe.lib").c_str(), 0600), 0);
    ComPtr<IOrcadFile> file = Create(Write("Sim.OLB", Simulated));
    ASSERT_TRUE(file);
    ComPtr<IOrcadImporterOption> options = OptionsOf(*file);
    // Clearing first leaves just the two folders added below, so no folder set by default can
    // supply a model or add log lines.
    ASSERT_EQ(options->ClearPSpiceModelDirectories(), S_OK);
    ASSERT_EQ(options->AddPSpiceModelDirectory(AnsiToWide(models)), S_OK);
    ASSERT_EQ(options->AddPSpiceModelDirectory(AnsiToWide(work_ + "gone")), S_OK);

    const std::string folder = work_ + "Imported Sim/";
    fwtest::MakeFolder(folder);
    // A file of the user's where the import's images would once have gone.
    fwtest::WriteFile(folder + "Image.bmp", "the user's picture");
    ComPtr<IProject> project = OpenProject(folder + "Sim.PrjPcb");
    ASSERT_TRUE(project);
    const std::string log = Import(*file, folder, project.get());
    bool flag = false;
    ASSERT_EQ(file->GetImportFlag(flag), S_OK);
    EXPECT_TRUE(flag);
    EXPECT_EQ(ReadFile(folder + "Image.bmp"), "the user's picture");
    std::vector<std::string> written = fwtest::FolderEntries(folder);
    // Less the host's lock of the open project.
    written.erase(std::remove_if(written.begin(), written.end(), [](const std::string& n) { return n.rfind("~$", 0) == 0; }),
                  written.end());
    // The listing is exact, so any stray file fails the test. The part's bitmap leaves no file of
    // its own because it is embedded in the library, as the dump confirms with EmbedImage=True.
    EXPECT_EQ(written, (std::vector<std::string>{"Image.bmp", "PSpice Models", "Sim.PrjPcb", "Sim_Library.SchLib"}));

    const std::string model = ReadFile(folder + "PSpice Models/A.ckt");
    // The model file has CRLF line ends though the source has bare newlines. The remark above A
    // comes along with it, a lone * line stands between the two subcircuits, and the blank line
    // before B is kept. The .MODEL line is gone.
    EXPECT_EQ(model,
              "* amplifier\r\n.SUBCKT A 1 2\r\nXB 1 2 B PARAMS: GAIN=2 ; the stage\r\n.ENDS\r\n*\r\n\r\n"
              ".SUBCKT B 1 2\r\n* a remark that mentions .ENDS is no end\r\nR1 1 2 1k\r\n.ENDS B\r\n");
    // The leading digit is the kind of the log line: here 2 marks progress and 0 marks what could
    // not be found. A missing folder is reported, yet the search of the other folder still yields
    // A.
    for (const std::string& line :
         {"2 Processing library directory - " + models, "0 Library directory not found - " + work_ + "gone",
          "2 PSpice model \"A\" found in \"" + models + "nested/a.lib\"", std::string("0 PSpice model not found \"NOPE\"")})
        EXPECT_TRUE(Contains(log, line)) << line << " in\n" << log;
    int32_t documents = 0;
    ASSERT_EQ(project->GetDocumentCount(documents), S_OK);
    EXPECT_EQ(documents, 2);  // the library and the model

    const std::string dump = quorin_.Dump(folder + "Sim_Library.SchLib");
    // The template written as "X^@REFDES %IN %OUT @MODEL" must arrive as "X_@DESIGNATOR %1 %2
    // @MODEL": the caret becomes an underscore, REFDES becomes DESIGNATOR, and pin names become
    // pin numbers.
    for (const char* part : {"ModelType=\"SIM\"", "ModelName=\"A\"", "MapAsString=\"(1:1),(2:2)\"",
                             "Text=\"X_@DESIGNATOR %1 %2 @MODEL\"", "EmbedImage=True"})
        EXPECT_TRUE(Contains(dump, part)) << part << " in\n" << dump;
    Free(file);
}

TEST_F(PergolaLoader, AnIntegratedLibraryFindsItsModelsThroughItsSearchPath) {
    const std::string models = work_ + "models/";
    fwtest::MakeFolder(models);
    fwtest::WriteFile(models + "a.lib", kModelLibrary);
    const std::string folder = work_ + "Imported Pkg/";
    fwtest::MakeFolder(folder);
    ComPtr<IProject> project = OpenProject(folder + "Pkg.LibPkg");
    ASSERT_TRUE(project);
    // The second run meets the library, the model file and the search path left by the first,
    // which is what the counts of one below depend on.
    for (int run = 0; run < 2; ++run) {
        ComPtr<IOrcadFile> file = Create(Write("Sim.OLB", Simulated));
        ASSERT_TRUE(file);
        ComPtr<IOrcadImporterOption> options = OptionsOf(*file);
        ASSERT_EQ(options->ClearPSpiceModelDirectories(), S_OK);
        ASSERT_EQ(options->AddPSpiceModelDirectory(AnsiToWide(models)), S_OK);
        Import(*file, folder, project.get());
        Free(file);
    }
    EXPECT_TRUE(fwtest::Exists(folder + "PSpice Models/A.ckt"));
    int32_t count = 0;
    ASSERT_EQ(project->GetSearchPathCount(count), S_OK);
    ASSERT_EQ(count, 1);  // added once, however often the import runs
    WideString path;
    ASSERT_EQ(project->GetSearchPath(0, path), S_OK);
    EXPECT_EQ(path, u"PSpice Models/*.*");
    // The models are found through the search path, not as documents.
    ASSERT_EQ(project->GetDocumentCount(count), S_OK);
    // The one document is the library, still listed once after two imports. A .PrjPcb project
    // given the same input ends with two, because there the model is added as well.
    EXPECT_EQ(count, 1);
}

TEST_F(PergolaLoader, AnImportThatFailsHalfWayStillCleansUpWhatItSaved) {
    // The host fails when the model step begins: the library is built, not yet saved.
    const std::string file = Write("Sim.OLB", Simulated);
    auto import = Entry<TImport>("ImportOLB");
    ASSERT_TRUE(import);
    const std::string out = work_ + "out/";
    fwtest::MakeFolder(out);
    ComPtr<TRecordingSection> log(new TRecordingSection);
    // This status handler fails the import when it is told the step named here has begun. The text
    // must match the importer's own step name, or the failure never happens and the error count
    // below is wrong.
    ComPtr<IHandler_Status> status(new TRefusingStatus(u"Importing PSpice Models"));
    bool models = true;
    import(AnsiToWide(file), nullptr, status.get(), log.get(), AnsiToWide(out), nullptr, models);
    EXPECT_EQ(log->Errors(), 1) << log->All();
    const std::string dump = quorin_.Dump(out + "Sim_Library.SchLib");
    // AMP and LOSTMODEL are both there, so the library was saved after the failure, and the two
    // checks that follow show that the clean-up ran on it too.
    EXPECT_TRUE(Contains(dump, "in 2 components")) << dump;
    EXPECT_FALSE(Contains(dump, "Quorin-")) << dump;
    EXPECT_FALSE(Contains(dump, "Component_1")) << dump;
}


// Returns the bytes of one stream in a compound file. All names but the last are storages to walk
// down through, the last is the stream: {"Packages", "7400"} opens storage Packages, then stream
// 7400. The list must hold at least one name.
std::string StreamText(const std::string& path, const std::vector<std::string>& element) {
    auto root = OpenCompoundFile(path);
    std::unique_ptr<TDboIStorage> at;
    TDboIStorage* st = root.get();
    for (size_t i = 0; i + 1 < element.size(); ++i) {
        // The new storage is opened through st before the assignment releases the one held in at,
        // and st is then moved on to it. The root stays owned by its own pointer throughout.
        at = st->OpenStorage(element[i]);
        st = at.get();
    }
    auto s = st->OpenStream(element.back());
    std::string bytes(s->GetSize(), '\0');
    if (!bytes.empty()) s->ReadBytes("all", reinterpret_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

TEST_F(PergolaLoader, TheSampleOfEveryRecordKindImportsAndItsDamagedStreamsGoWrongCleanly) {
    // The clock is held still while the sample is built and saved. The damage below comes from a
    // seeded generator, so a failing round can be repeated only if the sample's bytes are the same
    // in each run.
    SetDboFixedClock(1700000000);
    const std::string sample = work_ + "Sample.OLB";
    {
        // The inner block destroys the design before anything opens the saved file.
        TDboDesign d(sample);
        dbotest::BuildSample(d, true);
        d.Save();
    }
    SetDboFixedClock(0);
    auto import = Entry<TImport>("ImportOLB");
    ASSERT_TRUE(import);
    const std::string out = work_ + "out/";
    fwtest::MakeFolder(out);
    ComPtr<TRecordingSection> whole(new TRecordingSection);
    bool models = false;
    import(AnsiToWide(sample), nullptr, nullptr, whole.get(), AnsiToWide(out), nullptr, models);
    // Its parts name a model no folder holds (and there is no project to put it in).
    EXPECT_EQ(whole->AllErrors(), 1) << whole->All();
    EXPECT_TRUE(Contains(whole->All(), "0 PSpice model not found \"LM7400\"")) << whole->All();
    const std::string dump = quorin_.Dump(out + "Sample_Library.SchLib");
    for (const char* name : {"\"7400\"", "\"RES\"", "\"TitleBlock0\""})
        EXPECT_TRUE(Contains(dump, std::string("LibReference=") + name)) << name << "\n" << dump;
    // The three are the names checked above; a leftover Component_1 would make four.
    EXPECT_TRUE(Contains(dump, "in 3 components")) << dump;
    EXPECT_FALSE(Contains(dump, "Quorin-")) << dump;
    fs::remove(out + "Sample_Library.SchLib");

    // Seven streams at twelve rounds each give 84 imports. Each entry is a path in the form that
    // StreamText and ReplaceStream both take.
    const std::vector<std::vector<std::string>> streams = {{"Library"},           {"Cache"},
                                                           {"Packages", "7400"},  {"Packages", "RES"},
                                                           {"Symbols", "TitleBlock0"}, {"Packages Directory"},
                                                           {"Symbols Directory"}};
    // The standard fixes this generator's output for a given seed, so the same bytes are damaged
    // on every platform. Adding a stream or a draw in the middle shifts the damage of all later
    // rounds.
    std::mt19937 random(7);
    const std::string copy = work_ + "Copy.OLB";
    for (const auto& element : streams) {
        const std::string good = StreamText(sample, element);
        for (int round = 0; round < 12; ++round) {
            std::string bytes = good;
            // Odd rounds cut the stream to a random length from 0 to its full size; the + 1 allows
            // the full size and avoids a modulo by zero on an empty stream. Even rounds overwrite
            // four random bytes. Either may leave the stream as it was, so the check below allows
            // no error as well as one.
            if (round % 2) bytes.resize(random() % (bytes.size() + 1));
            else
                for (int k = 0; k < 4 && !bytes.empty(); ++k) bytes[random() % bytes.size()] = static_cast<char>(random());
            // Each round starts from a fresh copy, so damage never adds up and a failure belongs
            // to the one stream and round that its message names.
            fs::copy_file(sample, copy, fs::copy_options::overwrite_existing);
            ReplaceStream(copy, element, bytes);
            ComPtr<TRecordingSection> log(new TRecordingSection);
            import(AnsiToWide(copy), nullptr, nullptr, log.get(), AnsiToWide(out), nullptr, models);
            EXPECT_LE(log->Errors(), 1) << element.back() << " round " << round << "\n" << log->All();
            // A damaged copy may still have produced a library. Removing it is no error when there
            // is none, and it lets the final check demand an empty folder.
            fs::remove(out + "Copy_Library.SchLib");
        }
    }
    EXPECT_TRUE(fwtest::FolderEntries(out).empty());
    SetOrcadVersion(0x10001);
}

// A file of a header version the reader does not know is refused with that
// version named; any other refusal says nothing more.
TEST_F(PergolaLoader, AHeaderVersionTheReaderDoesNotKnowIsTheRefusalsReason) {
    using TDescribe = bool (*)(const WideString&, WideString&);
    auto describe = Entry<TDescribe>("DescribeRefusal");
    auto isOLB = Entry<TIsValid>("IsValidOLB");
    ASSERT_TRUE(describe && isOLB);
    const std::string library = Write("Lib1.OLB", pgtest::FillLib1);
    const std::string later = work_ + "Later.OLB";
    fs::copy_file(library, later);
    std::string header = StreamText(library, {"Library"});
    // The version occupies bytes 32 to 35, so the header must reach past them before they are
    // replaced. The same number of bytes goes in as comes out, and the rest of the header keeps
    // its place.
    ASSERT_GT(header.size(), 36u);
    const char version[4] = {0x03, 0x00, 0x02, 0x00};  // 0x20003, after the 32-byte identifier
    header.replace(32, 4, version, 4);
    ReplaceStream(later, {"Library"}, header);
    fwtest::WriteFile(work_ + "plain.OLB", "not a compound file");
    const std::string tail = " is not read: this importer reads Capture files of versions 1, 2, 0x10001 and 0x10002";
    WideString reason;
    EXPECT_FALSE(isOLB(AnsiToWide(later)));
    EXPECT_TRUE(describe(AnsiToWide(later), reason));
    EXPECT_EQ(WideToAnsiString(reason), "a Capture library, but its header version 0x20003" + tail);
    for (const std::string& other : {library, work_ + "plain.OLB", work_ + "missing.OLB", work_ + "Later.txt"}) {
        // The reason is filled beforehand to show that the entry clears it when it has nothing to
        // say, rather than leaving the caller's old text. The cases are a good library, a file
        // that is no compound file, and two paths where no file exists.
        reason = u"x";
        EXPECT_FALSE(describe(AnsiToWide(other), reason)) << other;
        EXPECT_TRUE(reason.empty()) << other;
    }
    // The real files of a later Capture: every one says why.
    const std::string realdata = std::string(QUORIN_REALDATA_DIR) + "/orcad_capture/";
    // The checks above need only files the test makes itself, so the real data is not asked for
    // until here.
    QUORIN_NEED_REALDATA(realdata + "OOP_0000.OLB");
    const struct {
        const char* file;
        const char* kind;
    } real[] = {{"OOP_0000.OLB", "library"}, {"OOP_0003.OLB", "library"}, {"Open_Breath/LIBRARY1.OLB", "library"},
                {"Open_Breath/MOTOR_ENCODER_BRD.DSN", "design"}};
    for (const auto& r : real) {
        EXPECT_TRUE(describe(AnsiToWide(realdata + r.file), reason)) << r.file;
        EXPECT_EQ(WideToAnsiString(reason), std::string("a Capture ") + r.kind + ", but its header version 0x20003" + tail)
            << r.file;
    }
}

TEST_F(PergolaLoader, DamagedLibrariesGiveOneErrorLineAndWriteOnlyIntoTheOutputFolder) {
    const std::string good = Write("Lib1.OLB", pgtest::FillLib1);
    const std::string bytes = ReadFile(good);
    auto import = Entry<TImport>("ImportOLB");
    ASSERT_TRUE(import);
    const std::string out = work_ + "out/";
    fwtest::MakeFolder(out);
    std::vector<std::string> damaged;
    // About 40 evenly spaced positions, whatever the file's size: 10000 bytes give a step of 250,
    // hence 40 cuts and 40 flips. The lower bound of 1 keeps the loops moving when the file is
    // shorter than 40 bytes.
    const size_t step = std::max<size_t>(1, bytes.size() / 40);
    // The first cut, at 0, is an empty file; the uncut file is not among the cases.
    for (size_t cut = 0; cut < bytes.size(); cut += step) damaged.push_back(bytes.substr(0, cut));
    for (size_t at = 0; at < bytes.size(); at += step) {
        std::string flipped = bytes;
        // Inverting all eight bits is sure to change the byte, which writing a fixed value would
        // not be.
        flipped[at] = static_cast<char>(~flipped[at]);
        damaged.push_back(flipped);
    }
    int failed = 0;
    for (size_t i = 0; i < damaged.size(); ++i) {
        fwtest::WriteFile(work_ + "Damaged.OLB", damaged[i]);
        ComPtr<TRecordingSection> section(new TRecordingSection);
        // Set to true beforehand, so the check for false shows that the import writes the flag
        // itself, even when it fails.
        bool models = true;
        import(AnsiToWide(work_ + "Damaged.OLB"), nullptr, nullptr, section.get(), AnsiToWide(out), nullptr, models);
        EXPECT_LE(section->Errors(), 1) << "case " << i << "\n" << section->All();
        EXPECT_FALSE(models);
        // Damage may fall where the reader does not notice it, and then a library is written. What
        // may not happen is silence: no library without at least one error line.
        if (!fwtest::Exists(out + "Damaged_Library.SchLib")) {
            EXPECT_GE(section->AllErrors(), 1) << "case " << i << "\n" << section->All();
            ++failed;
        }
        // Every case has the same output name, so a library left behind would make the next
        // failure look like a success.
        fs::remove(out + "Damaged_Library.SchLib");
    }
    // Keeps the loop from passing emptily: at least one of the damaged files must really have been
    // refused.
    EXPECT_GT(failed, 0);
    // A host that refuses the output folder is one error line too.
    ComPtr<TRecordingSection> refused(new TRecordingSection);
    bool models = true;
    import(AnsiToWide(good), nullptr, nullptr, refused.get(), AnsiToWide(work_ + "no/such/folder/"), nullptr, models);
    EXPECT_EQ(refused->Errors(), 1) << refused->All();
    EXPECT_TRUE(Contains(refused->All(), "0 Importing " + good + " failed: ")) << refused->All();
    // Only the top level of the work folder is listed here, and out is checked on its own below.
    // An import that created the refused folder would show up as an entry named "no".
    for (const auto& entry : fs::directory_iterator(work_))
        EXPECT_TRUE(entry.path().filename() == "Damaged.OLB" || entry.path().filename() == "Lib1.OLB" ||
                    entry.path().filename() == "out")
            << entry.path();
    EXPECT_TRUE(fwtest::FolderEntries(out).empty());
}

}  // namespace
