// Capture designs (DSN) imported into host sheets: through Pergola's entries
// in this process (log sections, workspace messages, options), and through
// `quorin import` as a user runs it, then `quorin dump` of each sheet. The
// designs are written by the record model's saver.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "HearthApi.h"
#include "OrcadImporterIntf.h"
#include "PergolaTestHelper.h"
#include "SCHDesignImport.h"
#include "SCHPageImport.h"
#include "RT_Workspace.h"
#include "Rt_Schematic.h"
#include "StatusHandler.h"
#include "RealData.h"

namespace {

namespace fs = std::filesystem;
using pgtest::Contains;
using pgtest::Count;
using pgtest::TRecordingSection;

using TImport = void (*)(const WideString&, IOrcadImporterOption*, IHandler_Status*, ILogSection*, const WideString&,
                         IProject*, bool&);
using TAnalyze = bool (*)(const WideString&, IHandler_Status*, IStringsWrapper*, IStringsWrapper*);
using TIsValid = bool (*)(const WideString&);

// A list the analysis fills.
class TStrings : public IStringsWrapper, public ComRefCount {
public:
    // The lists are reference counted, so they are made with new and held in a ComPtr rather than
    // placed on the stack.
    QUORIN_IUNKNOWN_IMPL(IStringsWrapper)
    HRESULT Add(const WideString& s, int32_t& index) override {
        index = static_cast<int32_t>(Items.size());
        Items.push_back(WideToAnsiString(s));
        return S_OK;
    }
    HRESULT GetCount(int32_t& count) override {
        count = static_cast<int32_t>(Items.size());
        return S_OK;
    }
    HRESULT Get(int32_t index, WideString& s) override {
        // at throws std::out_of_range for a bad index; a negative one becomes a huge size_t and
        // throws too.
        s = AnsiToWide(Items.at(static_cast<size_t>(index)));
        return S_OK;
    }
    HRESULT Put(int32_t index, const WideString& s) override {
        Items.at(static_cast<size_t>(index)) = WideToAnsiString(s);
        return S_OK;
    }
    std::vector<std::string> Items;
};

using pgtest::AddPage;
using pgtest::AddPart;
using pgtest::AddView;
using pgtest::AddWire;
// The amplifier the command tests import as well.
void (*const Amp)(TDboDesign&) = pgtest::FillAmp;

// Reads the host's message log through the workspace. A missing interface or a failed call yields
// an empty list, and a message that cannot be read is left out, so callers see the difference as a
// wrong count.
std::vector<hearth::HearthMessage> WorkspaceMessages() {
    std::vector<hearth::HearthMessage> result;
    ComPtr<IWorkspace> workspace = GetWorkspace();
    if (!workspace) return result;
    ComPtr<IMessagesManager> messages;
    if (workspace->GetMessagesManager(*messages.put()) != S_OK || !messages) return result;
    ComPtr<hearth::IHearthMessageLog> log = messages.as<hearth::IHearthMessageLog>();
    int32_t count = 0;
    if (!log || log->GetMessageCount(count) != S_OK) return result;
    for (int32_t i = 0; i < count; ++i) {
        hearth::HearthMessage m;
        if (log->GetMessage(i, m) == S_OK) result.push_back(m);
    }
    return result;
}

class PergolaDesign : public pgtest::PergolaHost {
protected:
    // ImportDSN into out/; the log's lines.
    std::string ImportDsn(const std::string& file, IOrcadImporterOption* options = nullptr) {
        // The entry is given a folder that exists. Documents left in it by an earlier call are
        // kept and push the new ones to other names, so a test that imports twice into out_
        // empties it in between.
        fwtest::MakeFolder(out_);
        ComPtr<TRecordingSection> section(new TRecordingSection);
        ComPtr<IHandler_Status> status = NewStatusHandler();
        auto import = Entry<TImport>("ImportDSN");
        // A missing entry returns this text in place of the log, and errors_ keeps its value, so
        // tests show the text in their output.
        if (!import) return "no ImportDSN";
        bool models = true;
        import(AnsiToWide(file), options, status.get(), section.get(), AnsiToWide(out_), nullptr, models);
        errors_ = section->AllErrors();
        return section->All();
    }
    void SetUp() override {
        // The base set-up goes first, since work_ is taken from it.
        pgtest::PergolaHost::SetUp();
        out_ = work_ + "out/";
    }
    std::string out_;
    int errors_ = 0;
};

TEST_F(PergolaDesign, TheAnalysisListsTheLibraryAndOneSheetPerPageAsTheImportWritesThem) {
    const std::string file = Write("Amp.DSN", Amp);
    auto analyze = Entry<TAnalyze>("AnalyzeDSN");
    ASSERT_TRUE(analyze);
    ComPtr<TStrings> documents(new TStrings), models(new TStrings);
    ComPtr<IHandler_Status> status = NewStatusHandler();
    EXPECT_TRUE(analyze(AnsiToWide(file), status.get(), documents.get(), models.get()));
    // The library comes first, then the pages in their order. The second page is Top.Level, whose
    // document name ends at the dot, by the same rule PageNameManager keeps.
    EXPECT_EQ(documents->Items, (std::vector<std::string>{"Amp_Library.SchLib", "Main.SchDoc", "Top.SchDoc"}));
    const std::string log = ImportDsn(file);
    EXPECT_EQ(errors_, 0) << log;
    // The list was made before the import ran, and each name on it must now be a file.
    for (const std::string& name : documents->Items) EXPECT_TRUE(fs::exists(out_ + name)) << name;
}

TEST_F(PergolaDesign, PageObjectsBecomeHostObjectsAndEveryChangeIsLoggedWhereTheUserSeesIt) {
    const std::string log = ImportDsn(Write("Amp.DSN", Amp));
    EXPECT_EQ(errors_, 0) << log;
    EXPECT_TRUE(Contains(log, "[Load Messages]\n")) << log;
    EXPECT_TRUE(Contains(log, "[Importing Sheet - Main.SchDoc]\n")) << log;
    EXPECT_TRUE(Contains(log, "[Importing Sheet - Top.SchDoc]\n")) << log;
    EXPECT_TRUE(Contains(log, "Part GONE at (")) << log;
    EXPECT_TRUE(Contains(log, "), not found in the cache library!")) << log;
    EXPECT_TRUE(Contains(log, "Power Port of type MYPOWER at (")) << log;
    // Just the types MYPOWER and ODDPAGE are reported; GND_EARTH and OFFPAGELEFT-L convert without
    // a line in the log.
    EXPECT_FALSE(Contains(log, "type GND_EARTH")) << log;
    EXPECT_TRUE(Contains(log, "Off-Page Connector of type ODDPAGE at (")) << log;
    EXPECT_FALSE(Contains(log, "type OFFPAGELEFT-L")) << log;
    // The crossing keeps its junction; the T loses its own; the three wires
    // meeting without one are pointed out.
    EXPECT_EQ(Count(log, " has been added.\n"), 1) << log;
    EXPECT_EQ(Count(log, " has been removed. It will be automatically calculated.\n"), 1) << log;
    EXPECT_EQ(Count(log, "Auto-Junction at ("), 1) << log;

    const std::string sheet = quorin_.Dump(out_ + "Main.SchDoc");
    // Objects of the sheet itself start at the beginning of a line, children are indented, so a
    // newline before the word counts sheet objects only.
    EXPECT_EQ(Count(sheet, "\nWire "), 9) << sheet;
    EXPECT_EQ(Count(sheet, "\nBus "), 1) << sheet;
    EXPECT_EQ(Count(sheet, "\nBusEntry "), 1) << sheet;
    EXPECT_EQ(Count(sheet, "\nJunction "), 1) << sheet;
    EXPECT_EQ(Count(sheet, "\nNetLabel "), 1) << sheet;
    EXPECT_EQ(Count(sheet, "\nPort "), 1) << sheet;
    EXPECT_EQ(Count(sheet, "\nPowerObject "), 2) << sheet;
    EXPECT_EQ(Count(sheet, "\nCrossSheetConnector "), 2) << sheet;
    // One component is left: part GONE is not in the cache, and the PARAM part is removed after
    // its values are taken.
    EXPECT_EQ(Count(sheet, "\nComponent "), 1) << sheet;
    EXPECT_TRUE(Contains(sheet, "Text=\"D[0..7]\"")) << sheet;
    EXPECT_TRUE(Contains(sheet, "ModelName=\"R0805\" ModelType=\"PCBLib\"")) << sheet;
    EXPECT_FALSE(Contains(sheet, "PARAM")) << sheet;
    EXPECT_FALSE(Contains(sheet, "Quorin-")) << sheet;
    // Each placed part carries an id of the workspace's.
    EXPECT_TRUE(Contains(sheet, "UniqueId=\"AAAAAAA")) << sheet;
    EXPECT_FALSE(Contains(sheet, "UniqueId=\"\"")) << sheet;
    EXPECT_EQ(Count(quorin_.Dump(out_ + "Top.SchDoc"), "\nWire "), 1);
    const auto& processes = host_->ProcessLog();
    EXPECT_EQ(std::count(processes.begin(), processes.end(),
                         "Hearth:SaveObject SaveMode=Standard|ObjectKind=Document|FileFormat=BINARY"),
              4)  // the library, each sheet, the library again after its clean-up
        << ::testing::PrintToString(processes);

    int added = 0, removed = 0, warned = 0;
    // A comparison adds 1 or 0, so the three sums count the message classes, and they must match
    // the one added, one removed and one automatic junction of the log.
    for (const hearth::HearthMessage& m : WorkspaceMessages()) {
        added += m.messageClass == u"Orcad Importer : Junction Added";
        removed += m.messageClass == u"Orcad Importer : Junction Removed";
        warned += m.messageClass == u"Orcad Importer : Net Analyzer Warning";
        EXPECT_EQ(m.source, u"Orcad Importer");
        EXPECT_EQ(m.process, u"SCH:Zoom");
        EXPECT_EQ(m.imageIndex, 15);
        // rfind with position 0 tests the start of the string: the parameters begin with the
        // document to focus and the window place, whose X value is left open.
        EXPECT_EQ(WideToAnsiString(m.parameters).rfind("FocusDoc=" + out_ + "Main.SchDoc|Object=Window|Location.X=", 0),
                  0u)
            << WideToAnsiString(m.parameters);
    }
    EXPECT_EQ(added, 1);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(warned, 1);
}

TEST_F(PergolaDesign, TheOptionsJunctionTypeUnmarkingAndTitleBlocksReachTheSheets) {
    const std::string file = Write("Amp.DSN", Amp);
    ComPtr<IOrcadFile> orcad = Create(file);
    ASSERT_TRUE(orcad);
    ComPtr<IOrcadImporterOption> options = OptionsOf(*orcad);
    ASSERT_TRUE(options);
    // Type 1 keeps the junctions of the design: both dots are added and none is removed, where the
    // default adds one and removes the other.
    ASSERT_EQ(options->SetImportJunctionType(1), S_OK);
    ASSERT_EQ(options->SetUnmarkManualParameters(true), S_OK);
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    ASSERT_TRUE(server);
    ComPtr<ISch_Preferences> preferences;
    ASSERT_EQ(server->GetState_SchPreferences(*preferences.put()), S_OK);
    // Set to true first, so that the false read after the import can only come from the unmarking
    // option.
    ASSERT_EQ(preferences->SetState_MarkManualParameters(true), S_OK);
    const std::string log = ImportDsn(file, options.get());
    bool marked = true;
    ASSERT_EQ(preferences->GetState_MarkManualParameters(marked), S_OK);
    EXPECT_FALSE(marked);
    EXPECT_EQ(Count(log, " has been added.\n"), 2) << log;
    EXPECT_EQ(Count(log, " has been removed."), 0) << log;
    EXPECT_EQ(Count(quorin_.Dump(out_ + "Main.SchDoc"), "\nJunction "), 2);
    // Title blocks shown in the chosen style, or hidden.
    for (bool shown : {true, false}) {
        ASSERT_EQ(options->SetEnabledSCHTitleBlocks(shown), S_OK);
        ASSERT_EQ(options->SetSCHTitleBlockStyle(1), S_OK);
        // Without this the second sheet would be written as Top_1.SchDoc beside the first, and the
        // dump below would read the old one.
        fs::remove_all(out_);
        ImportDsn(file, options.get());
        const std::string sheet = quorin_.Dump(out_ + "Top.SchDoc");
        EXPECT_TRUE(Contains(sheet, shown ? "TitleBlockOn=True" : "TitleBlockOn=False")) << sheet;
        // The chosen style appears only when the block is shown, so its presence has to equal
        // shown.
        EXPECT_EQ(Contains(sheet, "TitleBlockStyle=1"), shown) << sheet;
    }
    Free(orcad);
}

TEST_F(PergolaDesign, ADesignWhoseCacheIsDamagedWritesNoDocumentAndLogsOneError) {
    const std::string file = Write("Amp.DSN", Amp);
    // A cache that holds a component count and then ends.
    pgtest::ReplaceStream(file, {"Cache"}, std::string("\x00\x00\x01\x00GND", 7));
    auto isValid = Entry<TIsValid>("IsValidDSN");
    ASSERT_TRUE(isValid);
    // The validity check passes in spite of the damaged cache; the damage is found by the import.
    EXPECT_TRUE(isValid(AnsiToWide(file)));
    const std::string log = ImportDsn(file);
    EXPECT_EQ(errors_, 1) << log;
    EXPECT_TRUE(Contains(log, "cannot be read: its cache is damaged")) << log;
    EXPECT_TRUE(fs::is_empty(out_)) << log;
}


// One page "P" of one view, filled by fill.
std::function<void(TDboDesign&)> OnePage(std::function<void(TDboDesign&, TDboPage&)> fill) {
    // fill is captured by value because the function returned here runs later, inside SaveLibrary,
    // after OnePage has ended.
    return [fill](TDboDesign& d) {
        pgtest::FillLib1(d);
        fill(d, *AddPage(d, *AddView(d, "SCHEMATIC1"), "P"));
    };
}

TEST_F(PergolaDesign, JunctionsAreKeptWhereSegmentsMeetFromBothDirectionsAndRemovedElsewhere) {
    using TFill = std::function<void(TDboDesign&, TDboPage&)>;
    // In the junction argument 1 marks the start of the segment, 2 its end, and 3 both. A mark is
    // kept, and logged as added, where two horizontal and two vertical arms meet and at least one
    // of the two lines is broken there; elsewhere it is removed and the host calculates its own.
    const struct {
        const char* name;
        TFill fill;
        int added, removed, auto_;
    } cases[] = {
        {"a T with a junction", [](TDboDesign& d, TDboPage& p) { AddWire(d, p, 10, 50, 90, 50); AddWire(d, p, 50, 50, 50, 90, 1); },
         0, 1, 0},
        {"four ends", [](TDboDesign& d, TDboPage& p) {
             // Four ends meet at 50, 50 and only the first wire carries the mark, on its end. One
             // mark is enough for a junction.
             AddWire(d, p, 10, 50, 50, 50, 2); AddWire(d, p, 50, 50, 90, 50);
             AddWire(d, p, 50, 10, 50, 50); AddWire(d, p, 50, 50, 50, 90); }, 1, 0, 0},
        {"through with two vertical ends", [](TDboDesign& d, TDboPage& p) {
             // Only the vertical line is broken at 50, 50; that is enough to keep the dot.
             AddWire(d, p, 10, 50, 90, 50); AddWire(d, p, 50, 10, 50, 50, 2); AddWire(d, p, 50, 50, 50, 90); }, 1, 0, 0},
        {"a straight crossing", [](TDboDesign& d, TDboPage& p) {
             // Both wires pass 50, 50 without ending there, and the dot comes from a third wire of
             // no length. This dot is removed, not added.
             AddWire(d, p, 10, 50, 90, 50); AddWire(d, p, 50, 10, 50, 90);
             auto* dot = new TDboWire(&d);  // a zero-length wire carrying the dot
             dot->StartX = dot->EndX = 50, dot->StartY = dot->EndY = 50, dot->Junction = 1;
             p.WiresAndBuses.Add(dot); }, 0, 1, 0},
        {"end to end with one vertical end", [](TDboDesign& d, TDboPage& p) {
             AddWire(d, p, 10, 50, 50, 50, 2); AddWire(d, p, 50, 50, 90, 50); AddWire(d, p, 50, 50, 50, 90); }, 0, 1, 0},
        {"three wires without a junction", [](TDboDesign& d, TDboPage& p) {
             // A T without a mark: nothing is added or removed, and the place is reported as an
             // automatic junction.
             AddWire(d, p, 10, 50, 50, 50); AddWire(d, p, 50, 50, 90, 50); AddWire(d, p, 50, 50, 50, 90); }, 0, 0, 1},
        // Both segments that end at the dot mark it: one junction is made.
        {"two marks in one place", [](TDboDesign& d, TDboPage& p) {
             AddWire(d, p, 10, 50, 50, 50, 2); AddWire(d, p, 50, 50, 90, 50, 1);
             AddWire(d, p, 50, 10, 50, 50); AddWire(d, p, 50, 50, 50, 90); }, 1, 0, 0},
        {"a T marked by its three ends", [](TDboDesign& d, TDboPage& p) {
             AddWire(d, p, 10, 50, 50, 50, 2); AddWire(d, p, 50, 50, 90, 50, 1);
             AddWire(d, p, 50, 50, 50, 90, 1); }, 0, 1, 0},
        {"a junction on a bus only", [](TDboDesign& d, TDboPage& p) {
             // The bus has both ends marked, and with no wire there each mark is counted as a
             // removal, hence 2.
             auto* bus = new TDboBus(&d);
             bus->StartX = 10, bus->StartY = 50, bus->EndX = 90, bus->EndY = 50, bus->Junction = 3;
             p.WiresAndBuses.Add(bus); }, 0, 2, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The number keeps the design files apart. The page is P in all of them, so out_ is
        // emptied below to get P.SchDoc again.
        const std::string file = work_ + "J" + std::to_string(n++) + ".DSN";
        pgtest::SaveLibrary(file, OnePage(c.fill));
        fs::remove_all(out_);
        const std::string log = ImportDsn(file);
        EXPECT_EQ(Count(log, " has been added.\n"), c.added) << c.name << "\n" << log;
        EXPECT_EQ(Count(log, " has been removed. It will be automatically calculated.\n"), c.removed) << c.name << "\n" << log;
        EXPECT_EQ(Count(log, "Auto-Junction at ("), c.auto_) << c.name << "\n" << log;
        // The sheet must hold as many junctions as the log says were added; removed ones leave no
        // object.
        EXPECT_EQ(Count(quorin_.Dump(out_ + "P.SchDoc"), "\nJunction "), c.added) << c.name;
    }
}

TEST_F(PergolaDesign, TheSheetTakesThePagesSizeAStandardStyleWhenItMatchesAndTheOptionsGrid) {
    const std::string standard = work_ + "B.DSN";
    pgtest::SaveLibrary(standard, OnePage([](TDboDesign& d, TDboPage& p) {
        // The wire's 10, 20 is 100 and 200 mil from the page's inner corner, which lies 200 mil in
        // from the left and top of the 15000 by 9500 sheet: X is 200 + 100 = 300mil, Y is 9500 -
        // 200 - 200 = 9100mil.
        p.Width = 15000, p.Height = 9500, p.GridHorCnt = 6, p.GridVertCnt = 4, p.GridHorWidth = 200;
        AddWire(d, p, 10, 20, 30, 20);
    }));
    ImportDsn(standard);
    const std::string b = quorin_.Dump(out_ + "P.SchDoc");
    EXPECT_TRUE(Contains(b, "SheetStyle=6 UseCustomSheet=False")) << b;
    EXPECT_TRUE(Contains(b, "Vertices=[(300mil,9100mil) (500mil,9100mil)]")) << b;

    // Spacing 0 scales by 100000 and keeps the host's grids; the default
    // spacing gives the same places on a grid of its own.
    ComPtr<IOrcadFile> orcad = Create(standard);
    ASSERT_TRUE(orcad);
    ComPtr<IOrcadImporterOption> options = OptionsOf(*orcad);
    // Spacing 0 is tried first, then the default, on one options object. The place of the wire
    // must not change between them, only the snap grid, 10mil and then 100mil.
    for (int32_t spacing : {0, 1000000}) {
        ASSERT_EQ(options->SetPinToPinSpacing(spacing), S_OK);
        fs::remove_all(out_);
        ImportDsn(standard, options.get());
        const std::string sheet = quorin_.Dump(out_ + "P.SchDoc");
        EXPECT_TRUE(Contains(sheet, "Vertices=[(300mil,9100mil) (500mil,9100mil)]")) << spacing << sheet;
        EXPECT_TRUE(Contains(sheet, spacing ? "SnapGridSize=100mil" : "SnapGridSize=10mil")) << spacing << sheet;
    }
    Free(orcad);
}

// On a sheet of a 100 mil grid a place off the grid keeps its X, as it keeps
// its Y: only the page's corner goes on the grid.
TEST_F(PergolaDesign, APlaceOffTheGridKeepsItsX) {
    const std::string file = work_ + "Off.DSN";
    pgtest::SaveLibrary(file, OnePage([](TDboDesign& d, TDboPage& p) {
        p.Width = 15000, p.Height = 9500, p.GridHorCnt = 6, p.GridVertCnt = 4, p.GridHorWidth = 250;
        p.GridVertWidth = 250;
        // 15 is 150 mil, half way between grid points. Added to the corner at 300 it gives 450mil;
        // put on the grid it would be 400 or 500. In the same way 9200 - 250 gives 8950mil.
        AddWire(d, p, 15, 25, 35, 25);
    }));
    ComPtr<IOrcadFile> orcad = Create(file);
    ASSERT_TRUE(orcad);
    ComPtr<IOrcadImporterOption> options = OptionsOf(*orcad);
    ASSERT_EQ(options->SetPinToPinSpacing(1000000), S_OK);
    ImportDsn(file, options.get());
    const std::string sheet = quorin_.Dump(out_ + "P.SchDoc");
    // Left edge 250 mil goes up to 300, top edge 9250 down to 9200.
    EXPECT_TRUE(Contains(sheet, "Vertices=[(450mil,8950mil) (650mil,8950mil)]")) << sheet;
    Free(orcad);
}

TEST_F(PergolaDesign, PortsNetNamesAndPartsOfMultiPartPackagesArePlacedByTheirRules) {
    const std::string file = work_ + "Objects.DSN";
    pgtest::SaveLibrary(file, [](TDboDesign& d) {
        Amp(d);
        TDboLibComponent* trio = pgtest::AddComponent(d, "TRIO", "U", {"TRIO", "TRIO2", "TRIO3"}, {"TRIO", "TRIO2", "TRIO3"});
        // Packages of different widths show which one an offset was taken from; the 70 in the
        // middle belongs to a package that is not placed.
        pgtest::ViewOf(*trio, 1).Right = 70;
        pgtest::ViewOf(*trio, 2).Right = 90;
        TDboPage& page = *d.GetView(0)->Schematics.Pages.Get(0);
        for (int part : {0, 2}) {
            TDboPart* p = AddPart(d, page, "TRIO", "U" + std::to_string(part), 500, 100 + 100 * part);
            // PartNo counts from 0, the host from 1: part 2 here is CurrentPartID=3.
            p->PartNo = static_cast<int16_t>(part);
            p->SetRotation(2);
        }
    });
    ImportDsn(file);
    const std::string sheet = quorin_.Dump(out_ + "Main.SchDoc");
    EXPECT_TRUE(Contains(sheet, "Alignment=2 Style=5")) << sheet;
    // Beyond the bus's end: at the end.
    EXPECT_TRUE(Contains(sheet, "NetLabel Location=(1100mil,6100mil) Text=\"D[0..7]\"")) << sheet;
    // Turned twice: moved right by the body's width, part 3 by its own package's.
    EXPECT_TRUE(Contains(sheet, "Component Location=(5600mil,")) << sheet;
    // Both parts have X 500, so the 400 mil between 5600 and 6000 is the difference of the body
    // widths, 50 and 90 units.
    EXPECT_TRUE(Contains(sheet, "Component Location=(6000mil,")) << sheet;
    EXPECT_TRUE(Contains(sheet, "CurrentPartID=3")) << sheet;
}

TEST_F(PergolaDesign, DamagedDesignsImportWhatCanBeReadAndNameThePageWhereTheyStopped) {
    auto import = Entry<TImport>("ImportDSN");
    ASSERT_TRUE(import);
    fwtest::MakeFolder(out_);
    fwtest::WriteFile(out_ + "keep.txt", "the user's");
    // Runs without options, status handler or project, and returns the recorded section so that
    // callers can look at the log and its errors.
    auto importOne = [&](const std::string& file) {
        ComPtr<TRecordingSection> section(new TRecordingSection);
        bool models = true;
        import(AnsiToWide(file), nullptr, nullptr, section.get(), AnsiToWide(out_), nullptr, models);
        return section;
    };
    // The fixtures, each broken in one known place.
    for (const char* name : {"missing_page_stream.DSN", "page_stream_cut_in_a_part.DSN"}) {
        const std::string copy = work_ + name;
        fs::copy_file(std::string(QUORIN_FIXTURES_DIR) + "/orcad/" + name, copy);
        ComPtr<TRecordingSection> section = importOne(copy);
        // These designs are damaged in one page, and the log has to name it.
        EXPECT_TRUE(Contains(section->All(), "PAGE1")) << name << "\n" << section->All();
    }
    for (const char* name : {"random_bytes.DSN", "truncated_compound_file.DSN", "library_stream_cut_after_time1.DSN"}) {
        const std::string copy = work_ + name;
        fs::copy_file(std::string(QUORIN_FIXTURES_DIR) + "/orcad/" + name, copy);
        // Damage outside the pages stops the import as a whole, with exactly one error.
        EXPECT_EQ(importOne(copy)->AllErrors(), 1) << name;
    }
    // Cuts and flipped bytes of a whole design.
    const std::string bytes = fwtest::ReadFile(Write("Amp.DSN", Amp));
    std::vector<std::string> damaged;
    // About 30 cuts over the file. The lower bound of 1 keeps the loops moving when the file has
    // fewer than 30 bytes.
    const size_t step = std::max<size_t>(1, bytes.size() / 30);
    for (size_t cut = 0; cut < bytes.size(); cut += step) damaged.push_back(bytes.substr(0, cut));
    // The flips start half a step in, so they fall between the cuts. ~ turns over all eight bits,
    // so the byte is certain to change.
    for (size_t at = step / 2; at < bytes.size(); at += step) {
        std::string flipped = bytes;
        flipped[at] = static_cast<char>(~flipped[at]);
        damaged.push_back(flipped);
    }
    for (size_t i = 0; i < damaged.size(); ++i) {
        fwtest::WriteFile(work_ + "Damaged.DSN", damaged[i]);
        ComPtr<TRecordingSection> section = importOne(work_ + "Damaged.DSN");
        // A flipped byte may lie where it does no harm, so no error is allowed, but one piece of
        // damage must not produce a chain of them.
        EXPECT_LE(section->Errors(), 1) << "case " << i << "\n" << section->All();
    }
    EXPECT_EQ(fwtest::ReadFile(out_ + "keep.txt"), "the user's");
    // Nothing temporary may stay in the work folder. The test for more than 4 characters keeps the
    // subtraction in substr from wrapping round on short names.
    for (const auto& entry : fs::directory_iterator(work_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "out" || (name.size() > 4 && name.substr(name.size() - 4) == ".DSN")) << name;
    }
}

TEST_F(PergolaDesign, ThePARAMPartsShownParametersAreTakenAsGlobalParametersAndThePartRemoved) {
    // Display formats are stored from this version on.
    const std::string file = work_ + "Amp.DSN";
    pgtest::SaveLibrary(file, Amp, 0x10002);
    // This first import writes the library from which the direct call below places its parts.
    ImportDsn(file);
    const std::string again = work_ + "again/";
    fwtest::MakeFolder(again);
    TDboDesign design(file);
    ASSERT_TRUE(design.Load(false));
    bool pspice = true;
    TPageGlobalParameters globals;
    // Called directly, as the ImportDSN entry has no argument that returns the global parameters.
    ImportDesignSheets(design, out_ + "Amp_Library.SchLib", nullptr, pspice, nullptr, again, nullptr, 100, nullptr,
                       nullptr, &globals);
    EXPECT_EQ(globals, (TPageGlobalParameters{{"TEMP", "27"}}));
    EXPECT_FALSE(Contains(quorin_.Dump(again + "Main.SchDoc"), "PARAM"));
}

// The pages take their parts from the imported library: each component is
// loaded from the library file once, and every placement gets a copy of its
// own, the same as the host's own load of it.
TEST_F(PergolaDesign, EachLibraryComponentIsLoadedOnceAndEveryPlacementGetsItsOwnCopy) {
    ImportDsn(Write("Amp.DSN", Amp));
    const std::string library = out_ + "Amp_Library.SchLib";
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    ASSERT_TRUE(server);
    // Writes down what two components have to share: names, place, bounds and the numbers of
    // children and pins. Copies are compared by this text because their pointers differ.
    auto describe = [](ISch_Component* c) {
        WideString reference, source;
        TLocation at{};
        TCoordRect bounds{};
        OleCheck(c->GetState_LibReference(reference));
        OleCheck(c->GetState_SourceLibraryName(source));
        OleCheck(c->GetState_Location(at));
        OleCheck(c->GetState_BoundingRectangle(bounds));
        TObjectSet all;
        all.set();
        return WideToAnsiString(reference) + " from " + WideToAnsiString(source) + " at " + std::to_string(at.X) +
               "," + std::to_string(at.Y) + " within " + std::to_string(bounds.Left) + "," +
               std::to_string(bounds.Bottom) + "," + std::to_string(bounds.Right) + "," + std::to_string(bounds.Top) +
               ", " + std::to_string(GetSchChildObjects(c, all)->Count()) + " children, " +
               std::to_string(GetComponentPinList(c)->Count()) + " pins";
    };
    // The host's own load is the measure for the copies below; the checks after it make sure that
    // it is not an empty component.
    ComPtr<ISch_Component> direct = ComFetch<ISch_Component>([&](ISch_Component*& c) {
        return server->LoadComponentFromLibrary(AnsiToWide(library), u"RES", c);
    });
    ASSERT_TRUE(direct);
    const std::string expected = describe(direct.get());
    ASSERT_TRUE(Contains(expected, "RES from Amp_Library.SchLib")) << expected;
    ASSERT_TRUE(Contains(expected, " 2 pins")) << expected;

    TSCHLibraryComponents components(library);
    ComPtr<ISch_Component> first = components.Place("RES");
    ASSERT_TRUE(first);
    EXPECT_EQ(describe(first.get()), expected);
    // A placement changes its copy only.
    OleCheck(first->MoveByXY(100000, 0));
    ComPtr<ISch_Component> second = components.Place("RES");
    ASSERT_TRUE(second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(describe(second.get()), expected);
    EXPECT_NE(describe(first.get()), expected);
    EXPECT_EQ(components.LoadCount(), 1);
    // A name the library lacks is asked of the host each time.
    EXPECT_FALSE(components.Place("GONE"));
    EXPECT_FALSE(components.Place("GONE"));
    // Two failed lookups add two loads to the one for RES, 1 + 2 = 3: a failure is not remembered.
    EXPECT_EQ(components.LoadCount(), 3);
    // These components were put on no document, so the test destroys them itself.
    for (ComPtr<ISch_Component>* c : {&direct, &first, &second}) DestroySchObject(*c);
}

TEST_F(PergolaDesign, DocumentsAlreadyInTheOutputFolderAreKeptAndTheImportTakesFreeNames) {
    const std::string file = Write("Amp.DSN", Amp);
    // Made here since the user's files must be in place before ImportDsn runs.
    fwtest::MakeFolder(out_);
    fwtest::WriteFile(out_ + "Main.SchDoc", "the user's sheet");
    // Main_1 is taken as well, so the search for a free name has to go on to Main_2.
    fwtest::WriteFile(out_ + "Main_1.SchDoc", "another sheet of the user's");
    const std::string log = ImportDsn(file);
    EXPECT_EQ(errors_, 0) << log;
    EXPECT_EQ(fwtest::ReadFile(out_ + "Main.SchDoc"), "the user's sheet");
    EXPECT_EQ(fwtest::ReadFile(out_ + "Main_1.SchDoc"), "another sheet of the user's");
    // The number before the text is the kind of line, 1 here and 0 for the error line of a failed
    // page.
    EXPECT_TRUE(Contains(log, "1 A document Main.SchDoc exists in the output folder; page SCHEMATIC1/Main is written as "
                              "Main_2.SchDoc\n"))
        << log;
    // The new sheet is placed from the library the import wrote.
    const std::string sheet = quorin_.Dump(out_ + "Main_2.SchDoc");
    EXPECT_EQ(Count(sheet, "\nComponent "), 1) << sheet;
    EXPECT_TRUE(fs::exists(out_ + "Top.SchDoc"));
    // The other page keeps its name.
    EXPECT_FALSE(fs::exists(out_ + "Top_1.SchDoc"));
}

TEST_F(PergolaDesign, APageThatFailsIsNamedInTheErrorLineAndTheLibraryIsStillCleanedUp) {
    const std::string file = Write("Amp.DSN", Amp);
    auto import = Entry<TImport>("ImportDSN");
    ASSERT_TRUE(import);
    fwtest::MakeFolder(out_);
    ComPtr<TRecordingSection> section(new TRecordingSection);
    // Refuses at the message for the second page. Main is finished by then, so the failure falls
    // between the two sheets.
    ComPtr<IHandler_Status> status(new pgtest::TRefusingStatus(u"Importing View SCHEMATIC1 of Page Top.Level"));
    bool models = true;
    import(AnsiToWide(file), nullptr, status.get(), section.get(), AnsiToWide(out_), nullptr, models);
    const std::string log = section->All();
    EXPECT_EQ(section->AllErrors(), 1) << log;
    EXPECT_TRUE(Contains(log, "0 Importing " + file + " failed in page SCHEMATIC1/Top.Level (it and the pages after it "
                              "are not imported): "))
        << log;
    EXPECT_TRUE(fs::exists(out_ + "Main.SchDoc"));
    // Reading the library back shows that the temporary entries are gone, though the import ended
    // early.
    EXPECT_FALSE(Contains(quorin_.Dump(out_ + "Amp_Library.SchLib"), "Quorin-"));
}

TEST_F(PergolaDesign, AHierarchicalBlockIsASheetSymbolWithItsEntriesNamingTheSheetsOfItsView) {
    const std::string file = work_ + "Blocks.DSN";
    pgtest::SaveLibrary(file, [](TDboDesign& d) {
        pgtest::FillLib1(d);
        TDboPage& top = *AddPage(d, *AddView(d, "TOP"), "Top");
        TDboViewDirEntry* child = AddView(d, "CHILD");
        AddPage(d, *child, "C1");
        AddPage(d, *child, "C2");
        auto* block = new TDboHierarchicalBlock(&d);
        // The block's own name differs from its view's, so the sheet names C1 and C2 can only have
        // been found through the implementation.
        block->SetName("SUB"), block->SetImplementation("CHILD");
        block->LocationX = 100, block->LocationY = 100, block->Width = 60, block->Height = 40;
        // The offset decides the side: X 0 is left, X 60, the full width, is right, Y 0 is top and
        // Y 40, the full height, is bottom, sides 0 to 3. The distance is the other offset, so IN
        // at Y 10 gives 100mil. Types 0, 1, 2 and 4 come out as I/O types 2, 3, 1 and 0.
        const struct {
            const char* name;
            int x, y, type;
        } pins[] = {{"IN", 0, 10, 0}, {"OUT", 60, 20, 1}, {"TOPPIN", 30, 0, 2}, {"BOTTOM", 20, 40, 4}};
        for (const auto& p : pins) {
            auto* pin = new TDboPinScalar(&d);
            pin->PinName = p.name, pin->OffsetX = p.x, pin->OffsetY = p.y, pin->PinType = p.type;
            block->Pins.Add(pin);
        }
        top.PartsAndBlocks.Add(block);
    });
    ImportDsn(file);
    const std::string sheet = quorin_.Dump(out_ + "Top.SchDoc");
    EXPECT_EQ(Count(sheet, "\nSheetSymbol "), 1) << sheet;
    EXPECT_TRUE(Contains(sheet, "XSize=600mil YSize=400mil")) << sheet;
    EXPECT_TRUE(Contains(sheet, "Text=\"C1.SchDoc;C2.SchDoc\"")) << sheet;
    // Side by the entry's place on the body, style by side and I/O type,
    // distance along the side.
    for (const char* entry : {"Name=\"IN\" DistanceFromTop=100mil Side=0 Style=2 IOType=2",
                              "Name=\"OUT\" DistanceFromTop=200mil Side=1 Style=3 IOType=3",
                              "Name=\"TOPPIN\" DistanceFromTop=300mil Side=2 Style=5 IOType=1",
                              "Name=\"BOTTOM\" DistanceFromTop=200mil Side=3 Style=4 IOType=0"})
        EXPECT_TRUE(Contains(sheet, entry)) << entry << "\n" << sheet;
}

TEST(PergolaDesignCommand, QuorinImportWritesTheLibraryAndOneSheetPerPageIntoTheProject) {
    pgtest::Quorin quorin;
    const std::string file = quorin.Work() + "Amp.DSN";
    pgtest::SaveLibrary(file, Amp, 0x10002);
    const std::string out = quorin.Work() + "out/";
    const pgtest::Outcome run = quorin.Run({"import", file, "--out", out});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    // The command makes a project folder named after the design, unlike the ImportDSN entry, which
    // writes straight into the folder it is given.
    const std::string folder = out + "Imported Amp.PrjPcb/";
    const std::string project = quorin.Dump(folder + "Amp.PrjPcb");
    for (const char* document : {"Amp_Library.SchLib", "Main.SchDoc", "Top.SchDoc"})
        EXPECT_TRUE(Contains(project, std::string("Document ") + document)) << project;
    const std::string main = quorin.Dump(folder + "Main.SchDoc");
    // The same counts as in the import through the entry above: the command must not lose or
    // repeat objects on its way.
    EXPECT_EQ(Count(main, "\nWire "), 9) << main;
    EXPECT_EQ(Count(main, "\nComponent "), 1) << main;
    EXPECT_EQ(Count(main, "\nPowerObject "), 2) << main;
    EXPECT_FALSE(Contains(main, "PARAM")) << main;
    const std::string library = quorin.Dump(folder + "Amp_Library.SchLib");
    EXPECT_FALSE(Contains(library, "Quorin-")) << library;
    EXPECT_TRUE(Contains(library, "LibReference=\"GND_EARTH\"") || Contains(library, "LibReference=\"RES\"")) << library;
}

// The amplifier whose resistor carries a simulation template, with the
// Capture project file and its transient profile beside the design.
TEST(PergolaDesignCommand, TheProfilesAndTheParamPartReachTheProjectsSimulationSettings) {
    pgtest::Quorin quorin;
    const std::string file = quorin.Work() + "Amp.DSN";
    pgtest::SaveLibrary(
        file,
        [](TDboDesign& d) {
            Amp(d);
            TDboPage* main = d.GetView(0)->Schematics.Pages.Get(0);
            // The list holds parts and blocks together; the cast gives null for a block, which is
            // then passed over, as are parts from other packages than RES.
            for (int i = 0; i < main->PartsAndBlocks.GetCount(); ++i)
                if (auto* part = dynamic_cast<TDboPart*>(main->PartsAndBlocks.GetItem(i)); part && part->SrcPkg == "RES")
                    part->SetProperty("PSpiceTemplate", "R^@REFDES %1 %2 @VALUE");
        },
        0x10002);
    const std::string fixture = std::string(QUORIN_FIXTURES_DIR) + "/orcad/profiles/transient/";
    // The project file takes the design's name, Amp, beside the design; the profile keeps its own.
    fs::copy_file(fixture + "design.opj", quorin.Work() + "Amp.opj");
    fs::copy_file(fixture + "tran.sim", quorin.Work() + "tran.sim");
    const std::string out = quorin.Work() + "out/";
    const pgtest::Outcome run = quorin.Run({"import", file, "--out", out});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    const std::string folder = out + "Imported Amp.PrjPcb/";
    const std::string project = quorin.Dump(folder + "Amp.PrjPcb");
    EXPECT_TRUE(Contains(project, "Option QelSimNetlist OutputConfigurationParameter1 = Record=QelSimNetlistView|"))
        << project;
    EXPECT_TRUE(Contains(project, "|TRAN_Analysis=True|")) << project;
    EXPECT_TRUE(Contains(project, "|TRAN_StopTime=1E-6|")) << project;
    EXPECT_TRUE(Contains(project, "|ParamName0=TEMP|ParamValue0=27")) << project;
    // The log keeps errors and warnings only: the profile step's section
    // is there and holds only the option the settings cannot take.
    std::string log = fwtest::ReadFile(folder + "Amp.LOG");
    // Carriage returns are dropped so that the expected text can be written with plain newlines.
    log.erase(std::remove(log.begin(), log.end(), '\r'), log.end());
    EXPECT_TRUE(Contains(log, "Section : Importing PSpice Simulation Profiles\n"
                              "        Error   : Simulator option WIDTH=\"132\" has no Quorin Designer option, not "
                              "imported - tran\n    EndSection"))
        << log;
}

TEST(PergolaDesignCommand, TheRealDesignOfAVersionTheRecordsDoNotReadIsRefusedAndNothingIsWritten) {
    const std::string realdata = std::string(QUORIN_REALDATA_DIR) + "/orcad_capture/Open_Breath/";
    QUORIN_NEED_REALDATA(realdata + "MOTOR_ENCODER_BRD.DSN");
    pgtest::Quorin quorin;
    const std::string file = quorin.Work() + "MOTOR_ENCODER_BRD.DSN";
    fs::copy_file(realdata + "MOTOR_ENCODER_BRD.DSN", file);
    const std::string out = quorin.Work() + "out/";
    const pgtest::Outcome run = quorin.Run({"import", file, "--out", out});
    EXPECT_EQ(run.exitCode, 1u) << run.out;
    EXPECT_EQ(run.err, "quorin import: " + file +
                           ": a Capture design, but its header version 0x20003 is not read: this importer reads "
                           "Capture files of versions 1, 2, 0x10001 and 0x10002\n");
    // The out folder is not made either: the refusal comes first.
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
