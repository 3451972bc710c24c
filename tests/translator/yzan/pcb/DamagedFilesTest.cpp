// Damaged Y-ZAN files: designs and libraries cut short at many points and
// files with single faults put in, each parsed and committed onto a fresh
// host document. Every one must end with a message in the log, keep what
// was read before the damage, and neither crash nor hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "HostApi.h"
#include "YZANTestHost.h"
#include "OrvelDesign.h"
#include "OrvelDrawObjects.h"
#include "OrvelLibrary.h"
#include "PCB_Interfaces.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_PCBProcs.h"
#include "RT_PcbBinding.h"
#include "RT_PcbGroups.h"
#include "RT_PcbPrimitives.h"
#include "RT_Workspace.h"
#include "YZANAdapters.h"
#include "YZANImptPreference.h"
#include "YZANTestHelper.h"

using yzantest::FixturePath;
using yzantest::InstallPcbHost;
using yzantest::StartPcbHost;
using yzantest::StopPcbHost;
using yzantest::ParsedFile;
using yzantest::ReadFile;
using yzantest::TempFolder;

namespace {

// Host units in one mil. So 2.5mil is 25000, and 1mm, which is about 39.3701 mils, rounds to
// 393701.
constexpr int32_t cMil = 10000;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The ending decides the import path: Import picks the document kind and ExportLibrary or Commit
// by it, and Made picks what to count. The size test comes first because size() - 4 is unsigned
// and would wrap for a shorter name. A name that is nothing but ".lia" counts as a design.
bool IsLibrary(const std::string& fixture) { return fixture.size() > 4 && fixture.substr(fixture.size() - 4) == ".lia"; }

// The message lines of a saved report, without their indentation.
std::vector<std::string> MessageLines(const std::string& log) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The step moves start past the newline before it searches again, so the order of the two
    // assignments matters. Text after the last newline is not looked at.
    for (size_t end = log.find('\n'); end != std::string::npos; start = end + 1, end = log.find('\n', start)) {
        std::string line = log.substr(start, end - start);
        // On a blank line find_first_not_of gives npos, and erase(0, npos) then empties the
        // string, so the line matches neither prefix.
        line.erase(0, line.find_first_not_of(' '));
        // rfind with position 0 tests the start of the line alone, so a line that mentions "Error"
        // further on is not taken.
        if (line.rfind("Error", 0) == 0 || line.rfind("Warning", 0) == 0) lines.push_back(line);
    }
    return lines;
}

// The message lines of a report that another report does not hold.
std::vector<std::string> NewMessages(const std::string& log, const std::string& baseline) {
    const std::vector<std::string> before = MessageLines(baseline);
    std::vector<std::string> added;
    for (const std::string& line : MessageLines(log))
        if (std::find(before.begin(), before.end(), line) == before.end()) added.push_back(line);
    return added;
}

// Where a cut at each offset of the text stands: inside a group, a quoted
// string or the file's title, or between the top-level groups.
struct CutPlace {
    // True when the text before the cut leaves a bracket or a quote open, so the parser must
    // report an unexpected end.
    bool InGroup = false;
    // True until the first string outside all brackets has closed. A cut here must give an error,
    // though not one fixed message.
    bool InTitle = false;
};

// One pass over the text tracks bracket depth and quotes. Entry i describes the file made of the
// first i characters, which is what substr(0, i) leaves. For "(a)" the InGroup values are false,
// true, true, false.
std::vector<CutPlace> CutPlaces(const std::string& text) {
    // One entry more than there are characters, so that a cut at text.size(), the whole file, has
    // a place too.
    std::vector<CutPlace> places(text.size() + 1);
    int depth = 0;
    bool quoted = false, title = true;
    for (size_t i = 0; i < text.size(); ++i) {
        // Recorded before character i is looked at, because a cut at i leaves that character out.
        // Moving this below the branches would shift each state by one.
        places[i].InGroup = depth > 0 || quoted;
        places[i].InTitle = title;
        const char c = text[i];
        if (quoted) {
            // Reading text[i - 1] stays in range: quoted is set by an earlier character, so i is
            // at least 1 here. A quote right after a backslash does not close the string, and
            // brackets inside a string do not change the depth.
            if (c == '"' && text[i - 1] != '\\') {
                quoted = false;
                if (depth == 0) title = false;  // the title string closed
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // A close without an open leaves the depth at 0. If it went negative, the next real
            // group would look as if it were outside all groups.
            depth = std::max(0, depth - 1);
        }
    }
    places[text.size()] = {depth > 0, title};
    return places;
}

// Gives each test its own temporary folder and PCB host. Import does the work and leaves its
// document in board_, which Objects, Footprints and Made then query. Those answers hold for the
// last import alone, as the next one closes the document.
class DamagedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        InstallPcbHost(folder_.path());
        Start();
    }
    void TearDown() override { Stop(); }

    // Stops first, so that a call while a host is running replaces it instead of starting a second
    // one.
    void Start() {
        Stop();
        StartPcbHost(folder_.path());
    }
    // The documents are closed through the running host's client, so this has to happen before the
    // host is stopped. The binding unit is set up again last, once the host is gone.
    void Stop() {
        CloseDocuments();
        StopPcbHost();
        InitPcbBindingUnit();  // the PCB library went with the host
    }
    void CloseDocuments() {
        // There may be no host, as when SetUp reaches this through Start for the first time. The
        // references are then just dropped.
        if (host::CurrentHost())
            for (auto& document : documents_) host::CurrentHost()->Client()->CloseDocument(document.get());
        documents_.clear();
    }

    // Creates a document in the temporary folder, shows it and returns its board handle, or null
    // if the host could not create it. The document joins documents_, so CloseDocuments will close
    // it and callers need not.
    PcbHandle NewDocument(const std::string& name, const char16_t* kind) {
        IServerDocument* raw = nullptr;
        IClient* client = host::CurrentHost()->Client();
        if (FAILED(client->CreateNewDocument(kind, AnsiToWide(folder_.path() + name), u"", 0, raw)) || !raw)
            return nullptr;
        // attach takes over the reference that CreateNewDocument handed out. Wrapping raw in a way
        // that adds a reference would leave one that nothing releases.
        documents_.push_back(ComPtr<IServerDocument>::attach(raw));
        client->ShowDocument(raw);
        // The board is looked up by its full file name, so this path must be built exactly like
        // the one passed to CreateNewDocument above.
        const PcbShortString path = PcbShortString::From(folder_.path() + name);
        return Pcb_GetBoardHandleFromFullFileName(&path);
    }

    // The text as a file of the fixture's kind, parsed and committed onto a
    // new board (a design) or exported into a new library document (a
    // library). The documents of the previous import are closed first.
    std::unique_ptr<ParsedFile> Import(const std::string& fixture, const std::string& text) {
        // From here until it is assigned again, board_ refers to a closed document. Anything
        // wanted from the previous import must be read before calling Import.
        CloseDocuments();
        // The counter gives each import a document name not used before in this test, so a lookup
        // by path cannot find an earlier document.
        const std::string name = "Doc" + std::to_string(++imports_);
        const bool library = IsLibrary(fixture);
        board_ = library ? NewDocument(name + ".PcbLib", u"PCBLIB") : NewDocument(name + ".PcbDoc", u"PCB");
        // An ASSERT macro returns without a value and so does not compile in a function that
        // returns one. After a failure here the import still runs, with a null board.
        EXPECT_NE(board_, nullptr);
        // The same two file names are written over on each import. The ending follows the
        // fixture's kind.
        const std::string file = folder_.Write(library ? "cut.lia" : "cut.pcb", text);
        auto parsed = std::make_unique<ParsedFile>(file, board_, library);
        // The options have to be in place before the export or commit below. They belong to the
        // fixture, so they outlive the ParsedFile handed to the test body.
        parsed->Root->ImporterOptions = YZANInterfaceOf<IYZANImporter_ImporterOption>(&options_);
        if (library) parsed->Root->ExportLibrary();
        else parsed->Root->Commit();
        return parsed;
    }

    // Collects the handles first and destroys the iterator before returning, so callers can work
    // on the objects with no iterator open. The container can be a board, a library or a single
    // component, as when the pads of one component are wanted.
    std::vector<PcbHandle> Objects(PcbHandle container, uint8_t kind) const {
        std::vector<PcbHandle> out;
        PcbHandle it = Pcb_CreateIterator(container, kind, 0, NoLayer);
        for (PcbHandle o = Pcb_GetFirstObject(it); o; o = Pcb_GetNextObject(it)) out.push_back(o);
        Pcb_DestroyIterator(it);
        return out;
    }
    // Returns an empty string when the object has no net, and also when it is not a primitive or
    // the call fails. An empty result alone does not tell these cases apart.
    static std::string NetOf(PcbHandle object) {
        ComPtr<IPCB_Primitive> primitive = HostInterfaceOf<IPCB_Primitive>(object);
        IPCB_Net* raw = nullptr;
        if (!primitive || FAILED(primitive->GetNet(raw)) || !raw) return "";
        ComPtr<IPCB_Net> net = ComPtr<IPCB_Net>::attach(raw);
        WideString name;
        net->GetName(name);
        return WideToAnsiString(name);
    }
    std::vector<std::string> Footprints() const {
        std::vector<std::string> names;
        for (PcbHandle h : Objects(board_, eComponentObject)) {
            TPcbComponent component(h);
            // The fetch has to come before Pattern is read, as it brings the component's values
            // from the host into the wrapper.
            component.Exchange(cPcbFetch);
            names.push_back(component.Pattern.str());
        }
        return names;
    }

    // Cuts the fixture at token boundaries and inside words, numbers and
    // strings, spread evenly over the file (every cut of the first line, then
    // about count in all), and imports each cut.
    void ImportEveryCut(const std::string& fixture, size_t count) {
        // Reads the fixture once. Each cut is then a prefix of this text, imported onto a fresh
        // document in the same host. The ASSERT below leaves this helper only, not the test that
        // called it.
        const std::string text = ReadFile(FixturePath(fixture));
        ASSERT_FALSE(text.empty()) << fixture;
        const std::vector<CutPlace> places = CutPlaces(text);
        auto delimiter = [](char c) { return c == ' ' || c == '(' || c == ')' || c == '"' || c == '\r' || c == '\n'; };
        std::vector<size_t> boundaries, inside;
        // An offset is a boundary when the character on either side of it is a delimiter. In "(pt
        // 10)" offsets 1, 3, 4 and 6 are boundaries, while 2 and 5 fall inside "pt" and "10".
        for (size_t at = 1; at < text.size(); ++at)
            (delimiter(text[at - 1]) || delimiter(text[at]) ? boundaries : inside).push_back(at);
        // The empty file and the whole file are tried whatever the strides are. The empty one
        // counts as cut in the title and must report an error.
        std::vector<size_t> cuts = {0, text.size()};
        for (size_t at = 1; at < text.size() && text[at - 1] != '\n'; ++at) cuts.push_back(at);
        // Boundaries get about two thirds of count and the insides of words one third. With count
        // 300, 6000 boundaries give a stride of 6000 * 3 / 600 = 30, so 200 cuts, and 3000 inside
        // offsets give 3000 * 3 / 300 = 30, so 100 cuts. The lower limit of 1 matters for small
        // files: a stride of 0 would never end the loops below.
        const size_t boundaryStride = std::max<size_t>(1, boundaries.size() * 3 / (count * 2));
        const size_t insideStride = std::max<size_t>(1, inside.size() * 3 / count);
        for (size_t i = 0; i < boundaries.size(); i += boundaryStride) cuts.push_back(boundaries[i]);
        for (size_t i = insideStride / 2; i < inside.size(); i += insideStride) cuts.push_back(inside[i]);
        // The first line's offsets also occur in the two strided lists. unique removes
        // neighbouring duplicates only, so the sort must come first.
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        for (size_t at : cuts) {
            auto parsed = Import(fixture, text.substr(0, at));
            const std::string log = parsed->LogText();
            const CutPlace& place = places[at];
            SCOPED_TRACE(fixture + " cut at " + std::to_string(at) + ": ..." +
                         text.substr(at >= 40 ? at - 40 : 0, std::min<size_t>(at, 40)));
            // A cut between two top-level groups leaves a shorter file that
            // is whole in itself: it has nothing to report.
            if (place.InGroup) {
                // The log must name the open group's real problem. An error of another kind would
                // not do here, while a cut in the title accepts any error.
                EXPECT_TRUE(Contains(log, "Error   : Unexpected end of file On Line ")) << log;
            } else if (place.InTitle) {
                EXPECT_TRUE(Contains(log, "Error   : ")) << log;
            }
            if (HasFailure()) return;  // one cut's report is enough to read
        }
    }

    // The host objects the last import made: the footprints of a library,
    // or the free primitives and the components of a board.
    size_t Made(const std::string& fixture) const {
        if (IsLibrary(fixture)) return Footprints().size();
        // Nets are counted along with what is drawn, so a fault that costs a net lowers the total
        // too.
        size_t n = 0;
        for (uint8_t kind : {eTrackObject, eArcObject, ePadObject, eViaObject, eTextObject, eComponentObject,
                             ePolygonObject, eRegionObject, eDimensionObject, eNetObject})
            n += Objects(board_, kind).size();
        return n;
    }

    TempFolder folder_;
    TOption_Importer options_;
    std::vector<ComPtr<IServerDocument>> documents_;
    // Handle of the document the last Import filled, null before the first one. It is not owned
    // here: it goes with its entry in documents_.
    PcbHandle board_ = nullptr;
    int imports_ = 0;
};

// ---------------------------------------------------------------------------
// Cut short

TEST_F(DamagedFiles, EveryCutOfTheDesignIsReportedAndSurvived) { ImportEveryCut("design_primitives.pcb", 800); }

TEST_F(DamagedFiles, EveryCutOfTheFootprintLibraryIsReportedAndSurvived) {
    ImportEveryCut("footprint_primitives.lia", 300);
}

TEST_F(DamagedFiles, EveryCutOfTheDrawingSheetIsReportedAndSurvived) { ImportEveryCut("drawing_sheet.pcb", 300); }

TEST_F(DamagedFiles, EveryCutOfTheLibraryIsReportedAndSurvived) { ImportEveryCut("library.lia", 300); }

TEST_F(DamagedFiles, ADesignCutAfterItsFirstTrackKeepsItAndWhatCameBefore) {
    const std::string text = ReadFile(FixturePath("design_primitives.pcb"));
    const std::string track = "(line (pt 0 0) (pt 1000 0) (width 10) (netNameRef \"GND\") (dimensionRef 9 1) )";
    const size_t at = text.find(track);
    ASSERT_NE(at, std::string::npos);
    // The cut comes right after the track's own closing bracket. The record is whole but the
    // groups around it never close, so the track has to be kept even though the end of the file is
    // an error.
    auto parsed = Import("design_primitives.pcb", text.substr(0, at + track.size()));
    const std::string log = parsed->LogText();
    EXPECT_TRUE(Contains(log, "Error   : Unexpected end of file On Line ")) << log;

    const std::vector<PcbHandle> tracks = Objects(board_, eTrackObject);
    std::vector<std::vector<int32_t>> ends;
    for (PcbHandle h : tracks) {
        ComPtr<IPCB_Track> t = HostInterfaceOf<IPCB_Track>(h);
        ASSERT_TRUE(t);
        TCoord x1 = 0, y1 = 0, x2 = 0, y2 = 0, width = 0;
        t->GetX1(x1), t->GetY1(y1), t->GetX2(x2), t->GetY2(y2), t->GetWidth(width);
        // Host units are turned back into mils, so the expected track reads like the record in the
        // file: 0 0 to 1000 0, width 10.
        ends.push_back({x1 / cMil, y1 / cMil, x2 / cMil, y2 / cMil, width / cMil});
    }
    // The cut track, and the placed pattern's silk line.
    EXPECT_NE(std::find(ends.begin(), ends.end(), std::vector<int32_t>{0, 0, 1000, 0, 10}), ends.end())
        << testing::PrintToString(ends) << log;
    // The multi-layer records before it: the free pad, the via, the component
    // and its nets.
    EXPECT_EQ(Objects(board_, eViaObject).size(), 1u) << log;
    EXPECT_EQ(Objects(board_, eComponentObject).size(), 1u) << log;
    EXPECT_EQ(Objects(board_, eNetObject).size(), 4u) << log;
    // Nothing after the cut: the arc and the bottom-layer track are not there.
    EXPECT_TRUE(Objects(board_, eArcObject).empty()) << log;
}

TEST_F(DamagedFiles, ALibraryCutAfterItsFirstPatternKeepsThatFootprint) {
    const std::string text = ReadFile(FixturePath("library.lia"));
    // The match starts at the indentation before the second pattern, so nothing of that record is
    // in the file. The library group is still open, which is the error expected below.
    const size_t at = text.find("  (patternDefExtended \"DIP8_1\"");
    ASSERT_NE(at, std::string::npos);
    auto parsed = Import("library.lia", text.substr(0, at));
    EXPECT_TRUE(Contains(parsed->LogText(), "Error   : Unexpected end of file On Line ")) << parsed->LogText();
    // The pattern no component uses is a footprint of its original name.
    EXPECT_EQ(Footprints(), std::vector<std::string>{"RES400"}) << parsed->LogText();
}

TEST_F(DamagedFiles, ADrawingSheetCutInsideItsPrintSettingsKeepsTheTitleSheet) {
    const std::string text = ReadFile(FixturePath("drawing_sheet.pcb"));
    const size_t at = text.find("(printQueueEntry");
    ASSERT_NE(at, std::string::npos);
    // Ten characters keep "(printQueu", so the cut falls inside the keyword itself and not just
    // inside the group.
    auto parsed = Import("drawing_sheet.pcb", text.substr(0, at + 10));
    EXPECT_TRUE(Contains(parsed->LogText(), "Error   : Unexpected end of file On Line ")) << parsed->LogText();
    // These are ASSERTs because the lines after them dereference the design, its first layer and
    // the sheet. The sheet pointer is borrowed from the parsed design and is good as long as
    // parsed lives.
    ASSERT_TRUE(parsed->Root->OwnedDesign);
    ASSERT_FALSE(parsed->Root->OwnedDesign->LayerDefs.empty());
    const TOrvelTitleSheet* sheet = parsed->Root->OwnedDesign->LayerDefs[0]->TitleSheet.get();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->Name.str(), "A4 Sheet");
    EXPECT_EQ(Objects(board_, eTrackObject).size(), 1u) << parsed->LogText();
}

// ---------------------------------------------------------------------------
// Values, read without a host

TEST(DamagedValues, CoordinatesAreReadOrReportedWithTheirLine) {
    // Each text is put in as an X coordinate, and both the stored value and the log are checked.
    // Text that is no number, or has a unit such as "in" that is not accepted, gives 0. A number
    // too large for 32 bits is held at the nearest limit, so 1e30 becomes INT32_MAX.
    struct Case {
        const char* Text;   // the X of a line's first point, in a file of mils
        int32_t X;          // in host units
        const char* Message;  // a part of the load message; none for a sound value
    };
    const Case cases[] = {
        {"10", 10 * cMil, nullptr},
        {"2.5mil", 25000, nullptr},
        {"1mm", 393701, nullptr},
        {"-4", -4 * cMil, nullptr},
        {"1e2", 100 * cMil, nullptr},
        {"ten", 0, "Invalid value \"ten\" On Line 1"},
        {"10in", 0, "Invalid value \"10in\" On Line 1"},
        {"1.2.3", 0, "Invalid value \"1.2.3\" On Line 1"},
        {"1e30", INT32_MAX, "Value 1e30 On Line 1 is out of range"},
        {"-99999999999", INT32_MIN, "Value -99999999999 On Line 1 is out of range"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const std::string file = folder.Write(
            "v.pcb", std::string("ORVEL_ASCII \"v\"\r\n(pcbDesign \"D\" (layerContents (layerNumRef 1) (line (pt ") + c.Text +
                         " 0) (pt 5 5) (width 1))))\r\n");
        // No board is passed and nothing is committed, so the values checked below are those in
        // the parsed design.
        ParsedFile parsed(file);
        const std::string log = parsed.LogText();
        ASSERT_TRUE(parsed.Root->OwnedDesign) << c.Text;
        ASSERT_EQ(parsed.Root->OwnedDesign->LayerContents.size(), 1u) << c.Text << log;
        const auto& objects = parsed.Root->OwnedDesign->LayerContents[0]->Objects;
        ASSERT_EQ(objects.size(), 1u) << c.Text << log;
        // The cast is unchecked. It relies on the text above holding one record, a line.
        const auto* line = static_cast<const TOrvelLine*>(objects[0].get());
        EXPECT_EQ(line->Start.X, c.X) << c.Text;
        // The record goes on after a bad value: its other values are read.
        EXPECT_EQ(line->Width, 1 * cMil) << c.Text << log;
        // A sound value must leave the log without any error or warning, not merely without one
        // about this value.
        if (c.Message) EXPECT_TRUE(Contains(log, c.Message)) << c.Text << "\n" << log;
        else EXPECT_EQ(MessageLines(log), std::vector<std::string>{}) << c.Text;
    }
}

// ---------------------------------------------------------------------------
// Size

TEST_F(DamagedFiles, ABoardOfThousandsOfComponentsNetsAndTracksIsImportedWhole) {
    // Each record finds its net and each node its pad without a walk over
    // all the board's nets or components.
    constexpr int n = 4000;
    // Each index adds one component, one net, one placement and one track, with matching numbers
    // in their names. A wrong link between records then shows up as a wrong or missing net name.
    std::string instances, nets, parts, tracks;
    for (int i = 0; i < n; ++i) {
        const std::string u = "U" + std::to_string(i), net = "N" + std::to_string(i);
        instances += "(compInst \"" + u + "\" (compRef \"RES_1\") (patternName \"DIP\"))\r\n";
        nets += "(net \"" + net + "\" (node \"" + u + "\" \"2\"))\r\n";
        // Placements are 20 mils apart. The last one is at 3999 * 20 = 79980 mils, or 799800000
        // host units, which still fits in 32 bits.
        parts += "(pattern (patternRef \"DIP_1\") (patternGraphicsNameRef \"Primary\") (refDesRef \"" + u + "\") (pt " + std::to_string(i * 20) + " 0))\r\n";
        tracks += "(line (pt 0 0) (pt 10 0) (width 1) (netNameRef \"" + net + "\"))\r\n";
    }
    // The instances name the pattern by its original name "DIP", the placements by "DIP_1". The
    // nets list pad 2 of each component and never pad 1, which the pad check at the end depends
    // on.
    const std::string text =
        "ORVEL_ASCII \"big\"\r\n(library \"L\"\r\n"
        "(padStyleDef \"TH\" (holeDiam 30) (padShape (layerNumRef 0) (layerType Signal) (padShapeType Ellipse)"
        " (shapeWidth 60) (shapeHeight 60)))\r\n"
        "(patternDefExtended \"DIP_1\" (originalName \"DIP\") (patternGraphicsNameRef \"Primary\") (patternGraphicsDef"
        " (patternGraphicsNameDef \"Primary\") (multiLayer (pad (padNum 1) (padStyleRef \"TH\") (pt 0 0))"
        " (pad (padNum 2) (padStyleRef \"TH\") (pt 100 0))))))\r\n"
        "(netlist \"N\"\r\n" + instances + nets + ")\r\n"
        "(pcbDesign \"D\" (layerDef \"Top\" (layerNum 1) (layerType Signal))\r\n(multiLayer\r\n" + parts +
        ")\r\n(layerContents (layerNumRef 1)\r\n" + tracks + "))\r\n";
    auto parsed = Import("big.pcb", text);
    EXPECT_EQ(Objects(board_, eComponentObject).size(), size_t(n)) << parsed->LogText().substr(0, 2000);
    EXPECT_EQ(Objects(board_, eNetObject).size(), size_t(n));
    // Every track and the second pad of every component are on their net.
    std::vector<std::string> netsOfTracks;
    for (PcbHandle h : Objects(board_, eTrackObject)) netsOfTracks.push_back(NetOf(h));
    ASSERT_EQ(netsOfTracks.size(), size_t(n));
    // The first and last names also pin the order: the iterator is expected to return the tracks
    // as the file lists them.
    EXPECT_EQ(netsOfTracks.front(), "N0");
    EXPECT_EQ(netsOfTracks.back(), "N" + std::to_string(n - 1));
    size_t onNets = 0;
    for (PcbHandle component : Objects(board_, eComponentObject))
        for (PcbHandle h : Objects(component, ePadObject)) {
            TPcbPad pad(h);
            pad.Exchange(cPcbFetch);
            const std::string net = NetOf(h);
            // Pad 1 must have no net. A pad 2 without a net passes the check in the else branch
            // but is not counted, so the total after the loop catches it.
            if (pad.Name.str() == "2" && !net.empty()) ++onNets;
            else EXPECT_EQ(net, "") << pad.Name.str();
        }
    EXPECT_EQ(onNets, size_t(n));
}

// ---------------------------------------------------------------------------
// Single faults put in

struct Mutation {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* Name;
    const char* Fixture;
    const char* Find;     // the first occurrence is replaced; none: Replace is added at the end
    // A std::string and not a character pointer, because some replacements hold a zero byte, at
    // which a pointer's text would end.
    std::string Replace;  // by this
    // Must occur in a line that the undamaged fixture's log does not hold, or the test fails.
    const char* Message;  // a part of the log line it must give
    // An allowance, not an exact count: losing fewer objects passes as well. With 0 the fault may
    // cost nothing.
    size_t Lost = 1;      // host objects the fault may cost
};

// Nested(3) gives "((()))": balanced groups, none of which has a keyword.
std::string Nested(int depth) { return std::string(depth, '(') + std::string(depth, ')'); }

std::string Repeated(const std::string& record, int times) {
    std::string out;
    out.reserve(record.size() * times);
    for (int i = 0; i < times; ++i) out += record;
    return out;
}

// Has to match the fixture character for character, including the space before the last bracket,
// since the table searches for it. Several faults replace this one record.
const char* const kTrack = "(line (pt 0 0) (pt 1000 0) (width 10) (netNameRef \"GND\") (dimensionRef 9 1) )";

std::vector<Mutation> Mutations() {
    // The strings with a zero byte are given their length, as the constructor would otherwise stop
    // at that byte: "(a\0rc (pt 500 500)" is 18 characters. In ZeroByteInANumber the literal is
    // split after \0, because a digit following directly would be read as part of the octal
    // escape.
    return {
        {"NumberAsText", "design_primitives.pcb", "(width 10) (netNameRef \"GND\")", "(width ten) (netNameRef \"GND\")",
         "ten"},
        {"IntegerAsText", "design_primitives.pcb", "(layerNum 2)", "(layerNum two)", "two"},
        {"HugeCoordinate", "design_primitives.pcb", "(pt 1000 0) (width 10)", "(pt 1e30 0) (width 10)", "1e30"},
        {"HugeInteger", "design_primitives.pcb", "(layerNum 2)", "(layerNum 99999999999)", "99999999999"},
        {"FloatOverflow", "design_primitives.pcb", "(rotation 90.0)", "(rotation 1e400)", "1e400"},
        {"HugeWidth", "design_primitives.pcb", "(width 10) (netNameRef \"GND\")",
         "(width 99999999999) (netNameRef \"GND\")", "99999999999"},
        {"NegativeSize", "design_primitives.pcb", "(shapeWidth 60) (shapeHeight 60)",
         "(shapeWidth -60) (shapeHeight -60)", "Negative size On Line 10"},
        {"NegativeHole", "footprint_primitives.lia", "(holeDiam 35)", "(holeDiam -35)", "Negative size On Line 9"},
        {"NegativeZoneCount", "drawing_sheet.pcb", "(horizontalZones 6", "(horizontalZones -6", "Negative zone count"},
        {"MissingValue", "design_primitives.pcb", "(pt 1000 0) (width 10)", "(pt 1000) (width)", "Missing value"},
        {"NegativeLayerNumber", "design_primitives.pcb", "(layerContents (layerNumRef 2)",
         "(layerContents (layerNumRef -2)", "name layer -2, which the design does not define"},
        {"HugeLayerNumber", "design_primitives.pcb", "(layerContents (layerNumRef 2)",
         "(layerContents (layerNumRef 2147483647)", "name layer 2147483647, which the design does not define"},
        {"EmptyPadStyleName", "design_primitives.pcb", "(padStyleDef \"TH\"", "(padStyleDef \"\"",
         "names the pad style \"TH\", which is not in the library"},
        {"EmptyNetName", "design_primitives.pcb", "(net \"SIG\"", "(net \"\"", "Net \"\" on line 44 has no name"},
        {"EmptyFootprintName", "library.lia", "(originalName \"SOT23\")", "(originalName \"\")", "The footprint  could not be made"},
        {"MissingPadStyle", "design_primitives.pcb", "(padStyleRef \"TH\") (pt 1000 1000)",
         "(padStyleRef \"NOSTYLE\") (pt 1000 1000)", "NOSTYLE"},
        {"MissingViaStyle", "design_primitives.pcb", "(viaStyleRef \"V\")", "(viaStyleRef \"NOVIA\")", "NOVIA"},
        {"MissingTextStyle", "design_primitives.pcb", "\"HELLO\" (textStyleRef \"(Default)\")",
         "\"HELLO\" (textStyleRef \"NOTEXT\")", "NOTEXT"},
        {"MissingPattern", "design_primitives.pcb", "(patternRef \"DIP_1\")", "(patternRef \"NOPATTERN\")",
         "NOPATTERN"},
        {"MissingNet", "design_primitives.pcb", "(pt 1000 1000) (netNameRef \"GND\")",
         "(pt 1000 1000) (netNameRef \"NONET\")", "NONET"},
        {"MissingLibraryPattern", "library.lia", "(patternName \"RES400_1\")", "(patternName \"NOPATTERN\")",
         "NOPATTERN"},
        {"DeepNestingInARecord", "design_primitives.pcb", kTrack, std::string("(line ") + Nested(100000) + " )",
         "Skipping a group without a keyword On Line 77"},
        {"DeepNestingAtTheTop", "design_primitives.pcb", "(netlist", Nested(100000) + "\r\n(netlist",
         "Skipping a group without a keyword On Line 40", 0},
        {"DeepNestingOfKnownRecords", "design_primitives.pcb", kTrack,
         Repeated("(layerContents (layerNumRef 1) ", 100000) + std::string(100000, ')'), "Skipping Token"},
        {"DeepNestingUnclosed", "design_primitives.pcb", kTrack, std::string(100000, '('), "Unexpected end of file", 30},
        {"TracksRepeated", "design_primitives.pcb", kTrack,
         std::string(kTrack) + Repeated("(line (pt 0 0) (pt 10 0) (netNameRef \"NONET\"))\r\n", 10000),
         "YZAN Line on line 10076 names the net \"NONET\""},
        {"NetsRepeated", "design_primitives.pcb", "(net \"SIG\"", Repeated("(net \"SIG\" (node \"U1\" \"A\"))", 10000) + "(net \"SIG\"",
         "Net \"SIG\" on line 44 is defined again; it was skipped"},
        {"ZeroByteInAWord", "design_primitives.pcb", "(arc (pt 500 500)", std::string("(a\0rc (pt 500 500)", 18),
         "1 zero byte(s), the first On Line 78; they were left out"},
        {"ZeroByteInAString", "design_primitives.pcb", "\"HELLO\"", std::string("\"HE\0LO\"", 7),
         "1 zero byte(s), the first On Line 99"},
        {"ZeroByteInANumber", "design_primitives.pcb", "(pt 1000 0) (width 10)", std::string("(pt 10\0" "0 0) (width 10)", 22),
         "1 zero byte(s), the first On Line 77"},
        {"UnbalancedCloseInARecord", "design_primitives.pcb", kTrack,
         "(line (pt 0 0)) (pt 1000 0) (width 10) (netNameRef \"GND\") )", "Unbalanced )", 25},
        {"UnbalancedCloseAtTheTop", "design_primitives.pcb", "(netlist", ")\r\n(netlist", "Unbalanced )"},
        {"UnbalancedCloseInALibrary", "library.lia", "(compAlias", ") ) (compAlias", "Unbalanced )"},
        {"LibraryAgainAfterTheDesign", "design_primitives.pcb", "", "(library \"L2\")\r\n(netlist \"N2\")\r\n",
         "The file holds a second library On Line 183; it replaces the first", 4},
        {"UnterminatedString", "library.lia", "(pin (pinNum 1) (pt 0 0)) )", "(pin (pinNum 1) (pt 0 0)) ) (compAlias \"ENDLESS",
         "Unexpected end of file"},
    };
}

class Mutated : public DamagedFiles, public ::testing::WithParamInterface<Mutation> {};

// GoogleTest finds this by the type's namespace, so it must stay beside Mutation. Without it a
// failing case would print the parameter as raw bytes.
void PrintTo(const Mutation& m, std::ostream* out) { *out << m.Name; }

// Imports the undamaged fixture and then the damaged text in the same host, and compares the two
// logs and the two object counts.
TEST_P(Mutated, EndsWithAMessageAndKeepsTheRest) {
    const Mutation& m = GetParam();
    const std::string original = ReadFile(FixturePath(m.Fixture));
    std::string text = original;
    // An empty Find selects the end of the text, where the replace below removes nothing and so
    // appends.
    const size_t at = *m.Find ? text.find(m.Find) : text.size();
    ASSERT_NE(at, std::string::npos) << m.Find;
    text.replace(at, std::string(m.Find).size(), m.Replace);

    const std::string baseline = Import(m.Fixture, original)->LogText();
    // Has to be taken between the two imports, since the second one closes this document. The
    // check at the end adds Lost to the new count instead of subtracting it from this one, as
    // these are unsigned: 20 - 25 would wrap to a huge number.
    const size_t whole = Made(m.Fixture);
    const std::string log = Import(m.Fixture, text)->LogText();
    // A message the undamaged file does not give names the fault.
    const std::vector<std::string> added = NewMessages(log, baseline);
    EXPECT_TRUE(std::any_of(added.begin(), added.end(), [&](const std::string& line) { return Contains(line, m.Message); }))
        << testing::PrintToString(added) << "\n" << log;
    // What the fault did not touch is still there: a fault costs at most the
    // record it stands in and what hangs on it.
    EXPECT_GE(Made(m.Fixture) + m.Lost, whole) << log;
}

// The generator uses the entry's name in place of an index, so a failing case can be found in the
// table and run alone by a filter.
INSTANTIATE_TEST_SUITE_P(DamagedFiles, Mutated, ::testing::ValuesIn(Mutations()),
                         [](const testing::TestParamInfo<Mutation>& info) { return std::string(info.param.Name); });

}  // namespace
