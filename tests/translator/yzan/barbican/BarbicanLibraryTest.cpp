// Y-ZAN libraries into host PCB libraries ("LoadYZANPCBLibrary", checked
// with `quorin dump` of the saved library), the library objects and their
// look-ups, and damaged or oversized libraries.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <regex>

#include "BarbicanPcbObjects.h"
#include "BarbicanTestHost.h"
#include "HostCommandLine.h"
#include "HostDocument.h"
#include "OrvelLibrary.h"
#include "OrvelParser.h"
#include "TestDriver.h"

namespace fs = std::filesystem;
using namespace barbican;
using barbican_test::ReadFile;
using barbican_test::TestHost;

namespace {

const std::string kFixtures = std::string(QUORIN_FIXTURES_DIR) + "/yzan/legacy/";

// The fixture keeps one reference on the module under test. TearDown gives it back while host_
// still exists, because gtest calls TearDown before it destroys the fixture's members.
class BarbicanLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = new TLoadYZANPCBServerModule(host_.host->Client());
        module_->AddRef();
    }
    void TearDown() override {
        // SaveAndDump releases the module early and sets the pointer to null, so this test keeps
        // TearDown from releasing it a second time.
        if (module_) module_->Release();
    }
    // Tests work on a copy in the host's work directory, because the import report is looked for
    // next to the library: "lib1.lia" there gives "lib1.rpt" there. The fixture directory stays
    // unchanged.
    std::string Copy(const std::string& fixture) {
        const std::string to = host_.Work(fixture);
        fs::copy_file(kFixtures + fixture, to, fs::copy_options::overwrite_existing);
        return to;
    }
    // The launcher is reached through the module's interface, and a result of 0 counts as a failed
    // launch. The ASSERT ends only this helper when there is no launcher; the calling test goes on
    // and fails at its later checks.
    void Launch(const char* process, const std::string& parameters) {
        barbican::ICommandLauncher* launcher = nullptr;
        module_->Get_CommandLauncher(&launcher);
        ASSERT_NE(launcher, nullptr);
        EXPECT_NE(launcher->LaunchCommand(process, parameters.c_str(), 0, nullptr), 0);
    }
    // Saves the current document, stops the host and answers `quorin dump`.
    std::string SaveAndDump(const std::string& path) {
        IServerDocumentView* view = nullptr;
        // EXPECT is used here because gtest's ASSERT macros need a function returning void, and
        // this one returns the dump. Without a view the answer is an empty string, in which the
        // callers then find none of the lines they count.
        EXPECT_EQ(host_.host->Client()->GetCurrentView(view), S_OK);
        if (!view) return {};
        IServerDocument* raw = nullptr;
        view->GetOwnerDocument(raw);
        view->Release();
        // The raw pointer is put under a ComPtr at once, so that setting it to null further down
        // drops the document before the host stops.
        ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
        ComPtr<host::IHostDocumentFile> file;
        EXPECT_EQ(document->QueryInterface(host::IHostDocumentFile::IID, file.put_void()), S_OK);
        EXPECT_EQ(file->SaveToFile(AnsiToWide(path)), S_OK);
        // The order matters from here on: first the two interface pointers go, then the module,
        // then the current client, and the host stops last. A pointer still held after the stop
        // would refer to objects of a host that is gone.
        file = nullptr;
        document = nullptr;
        module_->Release();
        module_ = nullptr;
        SetCurrentClient(nullptr);
        host::StopHost();
        // The argv pointers lead into the strings of args, so args has to outlive the call and
        // must not be changed once argv is filled. The first entry is the program name, as in a
        // real command line.
        std::vector<std::string> args = {"quorin", "dump", path};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        std::ostringstream out, err;
        // The command gets the fixture's own configuration and writes to string streams, so the
        // dump can be returned and the error text shown if the exit code is not 0.
        EXPECT_EQ(host::RunCommandLine(static_cast<int>(argv.size()), argv.data(), host_.config, out, err), 0)
            << err.str();
        host::StopHost();
        // The host was stopped twice above, before and after the command, so the PCB API is bound
        // again as the last step.
        BindPcbApi();
        return out.str();
    }
    TestHost host_{"barbican_library"};
    TLoadYZANPCBServerModule* module_ = nullptr;
};

// The dump lines of one kind ("Pad #12 ...").
std::vector<std::string> Lines(const std::string& dump, const std::string& kind) {
    std::vector<std::string> lines;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find_first_not_of(' ');
        // The comparison covers the kind and the " #" after it. For "Pad" that is the five
        // characters "Pad #", so a kind whose name merely begins with Pad is left out. Testing for
        // npos first skips blank lines, for which compare would throw. The line is kept with its
        // indent.
        if (at != std::string::npos && line.compare(at, kind.size() + 2, kind + " #") == 0) lines.push_back(line);
    }
    return lines;
}
// A field has to stand between blanks, and the blanks added at both ends let the first and last
// fields match too. Thus "X=500000000" is not found inside "X=5000000000", nor "Width=100000"
// inside "LineWidth=100000".
bool Has(const std::string& line, const std::string& field) {
    return (" " + line + " ").find(" " + field + " ") != std::string::npos;
}

TEST_F(BarbicanLibrary, LoadLibraryWritesOneFootprintPerComponentDefinition) {
    const std::string file = Copy("lib1.lia");
    TTestDriver driver;
    // The answer to the file dialog has to be queued before the launch, since the dialog would
    // come up while the command runs.
    driver.QueueFileDialog({file});
    // Processes recorded while the fixture was set up are dropped, so the list read below holds
    // what the launched command ran.
    host_.host->ClearProcesses();
    Launch("LoadYZANPCBLibrary", "FileName=" + file);
    std::vector<std::string> created;
    for (const auto& p : host_.host->Processes())
        if (p.process == "PCB:CreateComponent") created.push_back(p.parameters);
    // The library defines two components, but LOGO has no pattern, so a single footprint is
    // created. It takes the definition's original name, CHIP.
    EXPECT_EQ(created, (std::vector<std::string>{"FootPrint=CHIP"}));

    const std::string report = ReadFile(host_.Work("lib1.rpt"));
    EXPECT_NE(report.find("Import Warnings : 1\r\n"
                          "Component LOGO does not have PCB footprint definition and will be skipped\r\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Load Warnings : 0\r\n"), std::string::npos) << report;

    const std::string dump = SaveAndDump(host_.Work("lib1.PcbLib"));
    // SaveAndDump has stopped the host by now, so the remaining checks work on the dump text
    // alone.
    const std::vector<std::string> pads = Lines(dump, "Pad");
    // An ASSERT, because the lines below index pads[0] to pads[2] and must not run on a shorter
    // list.
    ASSERT_EQ(pads.size(), 3u) << dump;
    // In file order: pad 1 named by the map, the others with the prefix;
    // every object moved by 50000 mil after its footprint.
    EXPECT_TRUE(Has(pads[0], "Name=\"A\"")) << pads[0];
    EXPECT_TRUE(Has(pads[1], "Name=\"SYSPAD2\"")) << pads[1];
    EXPECT_TRUE(Has(pads[2], "Name=\"SYSPAD3\"")) << pads[2];
    // One mil is 10000 units, so the move of 50000 mil gives 500000000. This pad therefore sat at
    // the origin of its pattern.
    EXPECT_TRUE(Has(pads[0], "X=500000000") && Has(pads[0], "Y=500000000")) << pads[0];
    // 501000000 less the move leaves 1000000, which is 100 mil from the origin of the pattern.
    EXPECT_TRUE(Has(pads[1], "X=501000000")) << pads[1];
    // The top-only rectangle: a top-layer pad, all three sizes and shapes.
    for (const char* field : {"Layer=TopLayer", "TopXSize=600000", "TopYSize=400000", "MidXSize=600000",
                              "MidYSize=400000", "BotXSize=600000", "BotYSize=400000", "TopShape=2", "MidShape=2",
                              "BotShape=2", "HoleSize=0"})
        EXPECT_TRUE(Has(pads[0], field)) << field << "\n" << pads[0];
    // The round through pad stays multi-layer; the bottom-only pad goes to
    // the bottom layer with the oval made round.
    EXPECT_TRUE(Has(pads[1], "Layer=MultiLayer") && Has(pads[1], "HoleSize=350000") && Has(pads[1], "TopShape=1"))
        << pads[1];
    EXPECT_TRUE(Has(pads[2], "Layer=BottomLayer") && Has(pads[2], "TopXSize=300000") && Has(pads[2], "TopShape=1"))
        << pads[2];

    const std::vector<std::string> tracks = Lines(dump, "Track");
    ASSERT_EQ(tracks.size(), 2u) << dump;
    EXPECT_TRUE(Has(tracks[0], "Width=120000") && Has(tracks[0], "Layer=TopOverlay")) << tracks[0];
    // Less the move of 500000000, the track runs from (0, 50) mil to X = 200 mil, so both end
    // points have moved with the footprint.
    EXPECT_TRUE(Has(tracks[0], "X=500000000") && Has(tracks[0], "Y=500500000") && Has(tracks[0], "X2=502000000"))
        << tracks[0];
    EXPECT_TRUE(Has(tracks[1], "Width=100000")) << tracks[1];  // the default of 10 mil
    const std::vector<std::string> arcs = Lines(dump, "Arc");
    ASSERT_EQ(arcs.size(), 1u) << dump;
    EXPECT_TRUE(Has(arcs[0], "Radius=800000") && Has(arcs[0], "LineWidth=80000") && Has(arcs[0], "EndAngle=180.0"))
        << arcs[0];

    // Texts: size = font height x 0.8, the host font of the family.
    std::vector<std::string> texts;
    // Text lines with other contents may be in the dump as well, so the three from the fixture are
    // picked by their strings. They keep the order of the dump, which the indexes below rely on.
    for (const std::string& t : Lines(dump, "Text"))
        if (t.find("Text=\"SERIF\"") != std::string::npos || t.find("Text=\"SANS\"") != std::string::npos ||
            t.find("Text=\"OTHER\"") != std::string::npos)
            texts.push_back(t);
    ASSERT_EQ(texts.size(), 3u) << dump;
    // A size of 800000 divided by 0.8 is 1000000, a font height of 100 mil. By the same rule the
    // 400000 and 640000 below come from heights of 50 and 80 mil.
    EXPECT_TRUE(Has(texts[0], "Size=800000") && Has(texts[0], "StrokeFont=3") && Has(texts[0], "Width=100000"))
        << texts[0];
    EXPECT_TRUE(Has(texts[1], "Size=400000") && Has(texts[1], "StrokeFont=2")) << texts[1];
    EXPECT_TRUE(Has(texts[2], "Size=640000") && Has(texts[2], "StrokeFont=1")) << texts[2];
}

TEST_F(BarbicanLibrary, ExtendedPatternsAreNotFoundUnderTheirBaseName) {
    // The newer loader's library: its patterns are extended ones, kept as
    // "<name>:<graphics>", so the component definitions, which name the
    // base name, get empty footprints; the definition without a pattern is
    // reported.
    const std::string file = host_.Work("library.lia");
    fs::copy_file(std::string(QUORIN_FIXTURES_DIR) + "/yzan/library.lia", file);
    // ImportLibraryFile is called directly here, without the launcher and its dialog, so the test
    // itself has to open the library document that takes the footprints.
    host_.NewBoard("PCBLib", "library.PcbLib");
    host_.host->ClearProcesses();
    ASSERT_TRUE(ImportLibraryFile(file));
    std::vector<std::string> created;
    for (const auto& p : host_.host->Processes())
        if (p.process == "PCB:CreateComponent") created.push_back(p.parameters);
    // The footprints are created although their patterns are not found, so four names are expected
    // here while the pad count below is 0.
    EXPECT_EQ(created, (std::vector<std::string>{"FootPrint=RES", "FootPrint=OPAMP", "FootPrint=DUAL",
                                                 "FootPrint=DUAL2"}));
    const std::string report = ReadFile(host_.Work("library.rpt"));
    EXPECT_NE(report.find("Component LOGO does not have PCB footprint definition and will be skipped"),
              std::string::npos)
        << report;
    int32_t pads = 0;
    // The iterator is limited to pads and is destroyed after the last step, once no further object
    // is asked for.
    if (PcbHandle it = PcbApi_CreateIterator(PcbApi_GetCurrentBoardHandle(), okPad, 0, 0)) {
        for (PcbHandle h = PcbApi_GetFirstObject(it); h; h = PcbApi_GetNextObject(it)) ++pads;
        PcbApi_DestroyIterator(it);
    }
    EXPECT_EQ(pads, 0);
}

TEST_F(BarbicanLibrary, TenFootprintsEachMoveOnce) {
    std::ostringstream lib;
    // The library is given in mils and has one pad style, which the ten patterns share.
    lib << "ORVEL_ASCII \"ten\"\r\n(asciiHeader (fileUnits Mil))\r\n(library \"L\"\r\n"
        << "(padStyleDef \"S\" (holeDiam 10) (padShape (layerNumRef 1) (layerType Signal) (padShapeType Ellipse) "
           "(shapeWidth 20) (shapeHeight 20)))\r\n";
    // Pattern i has its pad at i x 10 mil, so a pad's X tells which footprint it came from, and a
    // line from 0 to 100 mil that is the same in the ten patterns. The component definition Ci
    // ties the pattern Pi to the footprint name Fi.
    for (int i = 0; i < 10; ++i)
        lib << "(patternDef \"P" << i << "\" (multiLayer (pad (padNum 1) (padStyleRef \"S\") (pt " << i * 10
            << " 0))) (layerContents (layerNumRef 6) (line (pt 0 0) (pt 100 0))))\r\n"
            << "(compDef \"C" << i << "\" (originalName \"F" << i << "\") (attachedPattern (patternName \"P" << i
            << "\")))\r\n";
    lib << "))\r\n";
    const std::string file = host_.Work("ten.lia");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the import opens the file. Binary mode keeps the line ends as they were written.
    std::ofstream(file, std::ios::binary) << lib.str();
    TTestDriver driver;
    driver.QueueFileDialog({file});
    Launch("LoadYZANPCBLibrary", "FileName=" + file);
    const std::string dump = SaveAndDump(host_.Work("ten.PcbLib"));
    const std::vector<std::string> pads = Lines(dump, "Pad");
    ASSERT_EQ(pads.size(), 10u) << dump;
    std::vector<int64_t> xs;
    for (const std::string& pad : pads) {
        std::smatch m;
        // The blank before X= keeps the pattern to the field X itself. The sign is optional, and
        // the first group holds the number alone.
        ASSERT_TRUE(std::regex_search(pad, m, std::regex(" X=(-?[0-9]+)"))) << pad;
        xs.push_back(std::stoll(m[1]));
    }
    // Sorting makes the check independent of the order in which the footprints come out of the
    // dump.
    std::sort(xs.begin(), xs.end());
    // Pad 3 sits at 30 mil, so 500000000 + 300000 = 500300000 is expected. A second move of the
    // same footprint would add another 500000000, and a missed one would leave 300000.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(xs[i], 500000000 + i * 100000) << i;
    // The line from 0 to 100 mil ends up at 500000000 to 501000000 in whichever footprint it
    // belongs to, so the tracks need no sorting.
    for (const std::string& track : Lines(dump, "Track"))
        EXPECT_TRUE(Has(track, "X=500000000") && Has(track, "X2=501000000")) << track;
}

TEST_F(BarbicanLibrary, DamagedAndOversizedLibrariesKeepWhatWasRead) {
    const std::string content = ReadFile(kFixtures + "lib1.lia");
    std::vector<std::string> inputs;
    // The cuts fall at 0, 43, 86 and so on, in the middle of words, strings and brackets. The
    // first input is an empty file, and the uncut file is not among the inputs.
    for (size_t cut = 0; cut < content.size(); cut += 43) inputs.push_back(content.substr(0, cut));
    // 300 characters is more than both limits named in the report, 250 and 254. The same long name
    // serves as pattern, component and footprint name, so the look-ups between them are tried with
    // it as well.
    const std::string longName(300, 'n');
    inputs.push_back("ORVEL_ASCII \"n\" (library \"L\" (patternDef \"" + longName + "\" (layerContents (layerNumRef 150)"
                     " (text (pt 0 0) \"" + std::string(300, 't') + "\")) (layerContents (layerNumRef 6) (text (pt 0 0) \"" +
                     std::string(300, 't') + "\"))) (compDef \"" + longName + "\" (originalName \"" + longName +
                     "\") (attachedPattern (patternName \"" + longName + "\"))))");
    const std::string file = host_.Work("damaged.lia");
    int n = 0;
    for (const std::string& input : inputs) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << input;
        // Each input is imported into a new library document, so nothing that an earlier damaged
        // input left behind can affect the next one.
        host_.NewBoard("PCBLib", "damaged" + std::to_string(n++) + ".PcbLib");
        // The result is not checked, because a cut file may be refused or partly read. What is
        // asked is that the call comes back and that a report exists.
        ImportLibraryFile(file);
        EXPECT_TRUE(fs::exists(host_.Work("damaged.rpt")));
    }
    // The oversized library was added last, so its messages about the layer number and the cut
    // texts are in the report once the loop is done.
    const std::string report = ReadFile(host_.Work("damaged.rpt"));
    EXPECT_NE(report.find("Layer Number 150 Is Out Of Range"), std::string::npos) << report;
    EXPECT_NE(report.find("Cut To 250 Characters"), std::string::npos) << report;
    EXPECT_NE(report.find("Cut To 254 Characters"), std::string::npos) << report;
    std::vector<std::string> written;
    // Besides the host's locks of its open documents.
    for (const auto& e : fs::directory_iterator(host_.root / "work"))
        if (e.path().filename().string().rfind("~$", 0) != 0) written.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    // The list also shows that no temporary file stays behind in the work directory.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"damaged.lia", "damaged.rpt"}));
}

TEST_F(BarbicanLibrary, TheBigPatternKeepsEveryPad) {
    std::string big = "ORVEL_ASCII \"big\" (library \"L\" (padStyleDef \"S\" (padShape (layerNumRef 1) "
                      "(padShapeType Rect) (shapeWidth 10) (shapeHeight 10))) (patternDef \"P\" (multiLayer";
    // The 10000 pads share one point and one style and differ only in their numbers, so a loader
    // that merged pads lying on each other would fail the count. The whole library is a single
    // line of text.
    for (int i = 0; i < 10000; ++i) big += " (pad (padNum " + std::to_string(i) + ") (padStyleRef \"S\") (pt 0 0))";
    // The map names pad 1 alone. The other pads have no pin and get the prefix with their number.
    big += ")) (compDef \"C\" (originalName \"C\") (attachedPattern (patternName \"P\") (padPinMap (padNum 1) "
           "(compPinRef \"" + std::string(300, 'p') + "\")))))";
    const std::string file = host_.Work("big.lia");
    std::ofstream(file, std::ios::binary) << big;
    PcbHandle board = host_.NewBoard("PCBLib", "big.PcbLib");
    ASSERT_TRUE(ImportLibraryFile(file));
    std::vector<std::string> names;
    if (PcbHandle it = PcbApi_CreateIterator(board, okPad, 0, 0)) {
        // One wrapper serves for the whole walk: its Handle is set to the next object, and the
        // fetch then fills its fields. Name has to be read after Exchange, or it would still be
        // that of the pad before.
        TPcbPad pad(nullptr);
        for (PcbHandle h = PcbApi_GetFirstObject(it); h; h = PcbApi_GetNextObject(it)) {
            pad.Handle = h;
            pad.Exchange(cPcbFetch);
            names.push_back(pad.Name);
        }
        PcbApi_DestroyIterator(it);
    }
    // The names are indexed up to 9999 below, so a wrong count has to end the test here.
    ASSERT_EQ(names.size(), 10000u);
    EXPECT_EQ(names[0], "SYSPAD0");
    EXPECT_EQ(names[1], std::string(20, 'p'));  // the pin name cut to 20
    EXPECT_EQ(names[9999], "SYSPAD9999");
}

// --- library objects without a host

struct Parsed {
    explicit Parsed(const std::string& text) {
        // The process number in the name keeps test programs that run at the same time from
        // overwriting each other's file.
        path = (fs::temp_directory_path() / ("barbican_lib_" + std::to_string(::getpid()) + ".lia")).string();
        std::ofstream(path, std::ios::binary) << text;
        BindPcbApi();  // no host: no progress bar
        // The order is fixed: the keyword table is built before anything is parsed, and Report is
        // set before the sections are read, since warnings are counted during the reading.
        parser = std::make_unique<TOrvelParser>(path);
        parser->BuildKeywordTable();
        file = std::make_unique<TOrvelAsciiFile>(parser.get(), path);
        file->Report = &report;
        file->ParseLibrarySections();
    }
    ~Parsed() {
        // The file object was given the parser's raw pointer, so it goes first. The library text
        // is removed from disk after both are gone.
        file.reset();
        parser.reset();
        fs::remove(path);
    }
    // Lib() is dereferenced unchecked, so a test whose input might give no library has to check
    // Lib() before calling this.
    TOrvelLibrary& Library() { return *file->Lib(); }
    std::string path;
    TReportManager report;
    std::unique_ptr<TOrvelParser> parser;
    std::unique_ptr<TOrvelAsciiFile> file;
};

TEST(BarbicanLibraryObjects, StylesPatternsAndLookUps) {
    Parsed p(ReadFile(kFixtures + "lib1.lia"));
    ASSERT_NE(p.file->Lib(), nullptr);
    TOrvelLibrary& lib = p.Library();
    EXPECT_EQ(lib.Name, "Library_1");
    ASSERT_NE(lib.FindPadStyle("rect60"), nullptr);  // names ignore case
    // Names are compared whole: RECT6 is the beginning of RECT60 and still finds nothing.
    EXPECT_EQ(lib.FindPadStyle("RECT6"), nullptr);
    const TOrvelPadStyleDef& rect = *lib.FindPadStyle("RECT60");
    ASSERT_EQ(rect.Shapes.size(), 1u);
    EXPECT_EQ(rect.Shapes[0]->ShapeCode, 3);
    EXPECT_EQ(rect.Shapes[0]->ShapeWidth, 600000);
    EXPECT_TRUE(rect.IsHolePlated);  // the default
    const TOrvelViaStyleDef* via = lib.FindViaStyle("V24");
    ASSERT_NE(via, nullptr);
    EXPECT_EQ(via->StartRange, 1);
    EXPECT_EQ(via->HoleDiam, 120000);
    ASSERT_NE(lib.FindTextStyle("sans"), nullptr);
    EXPECT_EQ(lib.FindTextStyle("sans")->Font->FontFamily, 1);
    EXPECT_EQ(lib.FindTextStyle("OTHER")->Font->FontFamily, 2);
    // The pattern is found by its definition name P_1, while the original name P is kept beside it
    // as a separate field.
    const TOrvelPatternDef* pattern = lib.FindPatternDef("P_1");
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->OriginalName, "P");
    EXPECT_EQ(pattern->MultiLayer.size(), 3u);
    ASSERT_EQ(pattern->LayerContents.size(), 1u);
    // Six objects agree with what the first test finds in the dump of the same library: two
    // tracks, one arc and three texts.
    EXPECT_EQ(pattern->LayerContents[0]->DrawObjects.size(), 6u);
    ASSERT_EQ(lib.CompDefs.Definitions.size(), 2u);
    // The list stores its definitions under a more general pointer type. The static_cast is not
    // checked at run time and relies on CompDefs holding component definitions.
    const auto* chip = static_cast<TOrvelCompDef*>(lib.CompDefs.Definitions[0].second);
    EXPECT_EQ(chip->OriginalName, "CHIP");
    ASSERT_EQ(chip->Pins.size(), 2u);
    EXPECT_EQ(chip->Pins[1]->PinName, "B");
    EXPECT_EQ(chip->Pins[1]->PinType, 3);
    ASSERT_EQ(chip->AttachedPatterns.size(), 1u);
    ASSERT_EQ(chip->AttachedPatterns[0]->PadPinMap.size(), 1u);
    EXPECT_EQ(chip->AttachedPatterns[0]->PadPinMap[0].PadNum, 1);
    // This entry links pad 1 to pin A, which is why the first test finds that pad saved under the
    // name "A".
    EXPECT_EQ(chip->AttachedPatterns[0]->PadPinMap[0].CompPinRef, "A");
    EXPECT_EQ(chip->Header->RefDesPrefix, "U");
    EXPECT_EQ(p.report.LoadWarningCount, 0);

    // The layer list has to be filled before it is asked for host layers.
    lib.SetDefaultLayerList();
    // The list has 101 entries, numbered 0 to 100, so 100 is the last number inside it, and 101
    // and -1 lie just outside. A number without a host layer, such as 25, and one out of range
    // both give 0.
    const struct {
        int number;
        TLayer host;
    } layers[] = {{0, 0}, {1, 1}, {2, 32}, {3, 56}, {6, 33}, {12, 2}, {19, 9}, {20, 60}, {25, 0}, {100, 0}, {101, 0}, {-1, 0}};
    for (const auto& l : layers) EXPECT_EQ(lib.GetHostLayer(l.number), l.host) << l.number;
    EXPECT_EQ(lib.LayerList.size(), 101u);
    EXPECT_FALSE(lib.SetLayer(120, "X", 1));
}

TEST(BarbicanLibraryObjects, ExtendedPatternsShapesAndFonts) {
    // Each "patternGraphicsDef" becomes a pattern of its own, stored as "X:Top" and "X:Bottom".
    // Where a word is repeated or unusual below, the input shows which value wins or which code it
    // gets.
    Parsed p(
        "ORVEL_ASCII \"x\" (library \"L\"\r\n"
        " (patternDefExtended \"X\" (originalName \"XO\")\r\n"
        "  (patternGraphicsDef (patternGraphicsNameDef \"Top\") (multiLayer (pad (padNum 1))))\r\n"
        "  (patternGraphicsDef (patternGraphicsNameDef \"Bottom\") (layerContents (layerNumRef 2) (line (pt 0 0) (pt 1 1)))))\r\n"
        " (viaStyleDef \"VT\" (viaShape (viaShapeType Target)) (viaShape (viaShapeType Polygon)))\r\n"
        " (padStyleDef \"PT\" (padShape (padShapeType Target)) (padShape (padShapeType MtHole)))\r\n"
        " (textStyleDef \"T2\" (font (fontFamily Serif) (fontHeight 10)) (font (fontFamily Sanserif) (fontHeight 20)))\r\n"
        " (patternDef \"Q_1\" (originalName \"Q\"))\r\n"
        " (compAlias \"A1\" \"C1\")\r\n"
        " (patternAlias \"PA\" \"Q_1\")\r\n"
        " (padStyleDef \"OUT\" (padShape (padShapeType Polygon) (shapeOutline (pt 0 0) (pt 50 0) (pt 50 30) (pt 0 30))))\r\n"
        "))\r\n");
    TOrvelLibrary& lib = p.Library();
    const TOrvelPatternDef* top = lib.FindPatternDef("X:Top");
    const TOrvelPatternDef* bottom = lib.FindPatternDef("X:Bottom");
    ASSERT_TRUE(top && bottom);
    EXPECT_EQ(top->OriginalName, "XO");
    EXPECT_EQ(top->MultiLayer.size(), 1u);
    ASSERT_EQ(bottom->LayerContents.size(), 1u);
    EXPECT_EQ(bottom->LayerContents[0]->LayerNumber, 2);
    const TOrvelViaStyleDef* via = lib.FindViaStyle("VT");
    ASSERT_EQ(via->Shapes.size(), 2u);
    EXPECT_EQ(via->Shapes[0]->ShapeCode, 0);   // Target is no via shape
    EXPECT_EQ(via->Shapes[1]->ShapeCode, 11);
    const TOrvelPadStyleDef* pad = lib.FindPadStyle("PT");
    // The same word Target that gives code 0 for a via gives 12 for a pad, so the two kinds of
    // shape do not share one list of words.
    EXPECT_EQ(pad->Shapes[0]->ShapeCode, 12);
    EXPECT_EQ(pad->Shapes[1]->ShapeCode, 13);
    EXPECT_EQ(lib.FindTextStyle("T2")->Font->FontFamily, 1);  // the later font
    EXPECT_EQ(lib.FindTextStyle("T2")->Font->Height, 200000);
    ASSERT_EQ(lib.CompDefs.Aliases.size(), 1u);
    // In an alias pair the first part is the alias and the second the name it stands for: A1 leads
    // to C1.
    EXPECT_EQ(lib.CompDefs.Aliases[0].second, "C1");
    EXPECT_EQ(lib.PatternDefs.Aliases[0].first, "PA");
    const TOrvelPadShapeByLayer& outline = *lib.FindPadStyle("OUT")->Shapes[0];
    // The size is the extent of the outline's points: X from 0 to 50 mil gives 500000, and Y from
    // 0 to 30 mil gives 300000.
    EXPECT_EQ(outline.OutlineWidth(), 500000);
    EXPECT_EQ(outline.OutlineHeight(), 300000);
}

TEST(BarbicanLibraryObjects, PadShapeTable) {
    // The index is the shape code of the library and the value is the host's shape. Code 3, the
    // rectangle, gives 2, which is the TopShape=2 of the first test; code 11, the polygon, gives
    // 3. Code 0 stays 0, and the remaining codes become 1, round.
    const uint8_t host[14] = {0, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1};
    for (uint8_t code = 0; code < 14; ++code) EXPECT_EQ(HostPadShape(code), host[code]) << int(code);
    EXPECT_STREQ(PadShapeName(8), "Thermal 4 Spoke/45");
    EXPECT_STREQ(PadShapeName(13), "Mounting Hole");
    // 14 is the first code past the table. The name is then an empty string and not a null
    // pointer, which EXPECT_STREQ would tell apart.
    EXPECT_STREQ(PadShapeName(14), "");
}

}  // namespace

namespace {

// The footprints of a saved library dump, by their pattern names.
std::vector<std::string> FootprintNames(const std::string& dump) {
    std::vector<std::string> names;
    // The expression is static, so it is built once and not on each call. Its group takes the text
    // between the quotes, and a component line without that field adds no name.
    static const std::regex pattern("Pattern=\"([^\"]*)\"");
    for (const std::string& line : Lines(dump, "Component")) {
        std::smatch m;
        if (std::regex_search(line, m, pattern)) names.push_back(m[1]);
    }
    return names;
}

// A library of one pad style and, when own is given, one component
// definition whose footprint is named own.
std::string SmallLibrary(const std::string& own) {
    std::string text = "ORVEL_ASCII \"x\"\r\n(library \"L\"\r\n (padStyleDef \"R\" (holeDiam 30)\r\n"
                       "  (padShape (layerNumRef 1) (padShapeType Ellipse) (shapeWidth 60) (shapeHeight 60)))\r\n";
    // With an empty own the library holds just the pad style, so the import has no component
    // definition to make a footprint from.
    if (!own.empty())
        text += " (patternDef \"P\" (originalName \"P\") (multiLayer (pad (padNum 1) (padStyleRef \"R\") (pt 0 0))))\r\n"
                " (compDef \"C\" (originalName \"" + own + "\") (attachedPattern (patternNum 1) (patternName \"P\")))\r\n";
    return text + ")\r\n";
}

// A new library document already holds a footprint named PCBComponent_1. These tests check when
// the import removes it and when it has to stay.
class BarbicanPlaceholder : public BarbicanLibrary {
protected:
    // Runs the whole path from library text to footprint names. It can be called once per test,
    // because SaveAndDump releases the module and stops the host that Launch needs.
    std::vector<std::string> Footprints(const std::string& name, const std::string& content) {
        const std::string file = host_.Work(name);
        std::ofstream(file, std::ios::binary) << content;
        TTestDriver driver;
        driver.QueueFileDialog({file});
        Launch("LoadYZANPCBLibrary", "FileName=" + file);
        return FootprintNames(SaveAndDump(host_.Work(name + ".PcbLib")));
    }
};

TEST_F(BarbicanPlaceholder, GoesOnceTheImportMadeFootprints) {
    // CHIP alone is left, so the placeholder was removed once the import had made a footprint of
    // its own.
    EXPECT_EQ(Footprints("made.lia", ReadFile(kFixtures + "lib1.lia")), std::vector<std::string>{"CHIP"});
}
TEST_F(BarbicanPlaceholder, StaysWhenTheImportFilledOneOfItsName) {
    // The component's original name is the same as the placeholder's. The name has to be there
    // exactly once afterwards, so the footprint must be neither removed as a placeholder nor
    // doubled.
    const auto names = Footprints("own.lia", SmallLibrary("PCBComponent_1"));
    EXPECT_EQ(names, std::vector<std::string>{"PCBComponent_1"});
}
TEST_F(BarbicanPlaceholder, StaysWhenNothingWasMade) {
    // No definition means no footprint from the import, and the library keeps its placeholder
    // instead of being saved empty.
    EXPECT_EQ(Footprints("none.lia", SmallLibrary("")), std::vector<std::string>{"PCBComponent_1"});
}

}  // namespace
