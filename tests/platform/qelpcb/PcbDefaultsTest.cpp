// What a saved board leaves out: the fields that hold their kind's default
// are not written and come back when read; a default the object lacks
// (null in a file of version 2 or 3) stays missing, and is saved in the set
// of lacked defaults the object names; a value that only looks like the
// default (a real 0.0 for an integer 0) is kept as it is. A track's place,
// layer, width, net and state are written whenever it has them.

#include "QelPcbTestHelper.h"

using namespace qelpcbtest;

namespace {

// A board of version 2, laid out as the editor saved it.
const char* const kBoard = R"({
  "format": "QuorinPcbDocument",
  "version": 2,
  "board": {
    "id": 1,
    "fields": {"CurrentLayer":"TopLayer"},
    "layers": []
  },
  "objects": [
    {"id":2,"kind":"Arc","fields":{"ObjectLink":7,"Radius":0.0}},
    {"id":3,"kind":"Arc","fields":{"Radius":null}},
    {"id":4,"kind":"Pad","fields":{"Name":"plain"}},
    {"id":5,"kind":"Pad","fields":{"Name":"lacking","TopXSize":null,"TopYSize":123},"perIndex":{"PlaneConnection":{"InternalPlane3":2,"InternalPlane4":null},"PlaneConnectMode":null}}
  ]
}
)";

class PcbDefaults : public QelPcbTest {
protected:
    std::vector<PcbHandle> Of(uint8_t kind) { return Objects(BoardOf(path_), kind); }

    struct PadSide {
        int32_t x = -1, y = -1;
    };
    PadSide TopSize(PcbHandle pad) {
        PadSide s;
        PCB(QueryPadOrViaSizeOnLayer)(pad, 1, &s.x, &s.y);
        return s;
    }
    // The connection and its mode on a legacy plane layer; -1 when the pad
    // has none there (the caller's value is left alone).
    std::pair<int, int> Plane(PcbHandle pad, uint8_t layer) {
        uint8_t connection = 0xEE, mode = 0xEE;
        PCB(QueryPadConnectToLayer)(1, pad, layer, &connection, &mode);
        return {connection == 0xEE ? -1 : connection, mode == 0xEE ? -1 : mode};
    }
    // The arc's radius; -1 when the arc has none.
    int32_t Radius(PcbHandle arc) {
        uint16_t sf = 0, ow = 0;
        uint32_t layer = 0;
        PcbHandle net = nullptr;
        uint8_t mv = 0;
        int32_t link = 0, x = 0, y = 0, radius = -1, width = 0, value = 0;
        double start = 0, end = 0;
        PCB(QueryArc)(1, arc, &sf, &ow, &layer, &net, &mv, &link, &x, &y, &radius, &start, &end, &width, &value);
        return radius;
    }

    std::string path_;
};

TEST_F(PcbDefaults, WhatAFileLeavesOutIsTheDefaultANullIsMissingAndTheBytesComeBack) {
    path_ = Folder() + "defaults.PcbDoc";
    WriteFile(path_, kBoard);
    IServerDocument* doc = Open(path_);
    ASSERT_NE(doc, nullptr);
    const std::vector<PcbHandle> pads = Of(2), arcs = Of(1);
    ASSERT_EQ(pads.size(), 2u);
    ASSERT_EQ(arcs.size(), 2u);

    struct PadCase {
        const char* what;
        PcbHandle pad;
        int32_t topX, topY;
        std::pair<int, int> plane3, plane4;
    };
    const PadCase padCases[] = {
        // every default: 60 mil sides, no connection on any plane
        {"plain", pads[0], 600000, 600000, {0, 0}, {0, 0}},
        // a side left missing reads 0; a plane given, one missing, a missing mode
        {"lacking", pads[1], 0, 123, {2, -1}, {-1, -1}},
    };
    for (const PadCase& c : padCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TopSize(c.pad).x, c.topX);
        EXPECT_EQ(TopSize(c.pad).y, c.topY);
        EXPECT_EQ(Plane(c.pad, 41), c.plane3);
        EXPECT_EQ(Plane(c.pad, 42), c.plane4);
    }
    // A real zero is no integer default; a missing radius leaves the caller's value.
    EXPECT_EQ(Radius(arcs[0]), 0);
    EXPECT_EQ(Radius(arcs[1]), -1);
    const std::string dump = Dump(doc);
    EXPECT_NE(dump.find("Radius=0.0"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Pad #4 Name=\"plain\" Layer=MultiLayer"), std::string::npos) << dump;

    // Saved again: each object as the file gave it (the board record and
    // layers a file leaves out are a new board's, and are written), the
    // defaults an object lacks named once in a set of them.
    ASSERT_EQ(Save(doc, path_), S_OK);
    const std::string saved = ReadFile(path_);
    EXPECT_NE(saved.find("\"version\": 4,\n  \"lacking\": [\n    [\"Radius\"],\n    [\"TopXSize\"]\n  ],\n"),
              std::string::npos)
        << saved;
    const char* const expected[] = {
        R"({"id":2,"kind":"Arc","fields":{"ObjectLink":7,"Radius":0.0}})",
        R"({"id":3,"kind":"Arc","lacks":0,"fields":{}})",
        R"({"id":4,"kind":"Pad","fields":{"Name":"plain"}})",
        R"({"id":5,"kind":"Pad","lacks":1,"fields":{"Name":"lacking","TopYSize":123},)"
        R"("perIndex":{"PlaneConnection":{"InternalPlane3":2,"InternalPlane4":null},"PlaneConnectMode":null}})",
    };
    for (const std::string line : expected) {
        const size_t at = saved.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_TRUE(saved[at + line.size()] == ',' || saved[at + line.size()] == '\n') << line;
    }
    Start();
    IServerDocument* again = Open(path_);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Dump(again), dump);
    ASSERT_EQ(Save(again, path_), S_OK);
    EXPECT_EQ(ReadFile(path_), saved);
}

TEST_F(PcbDefaults, AValueSetBackToItsDefaultIsLeftOutButATracksPlaceIsAlwaysWritten) {
    path_ = Folder() + "reset.PcbDoc";
    WriteFile(path_, kBoard);
    IServerDocument* doc = Open(path_);
    ASSERT_NE(doc, nullptr);
    uint16_t sf = 0, ow = 0;
    uint32_t layer = 1;
    PcbHandle net = nullptr;
    uint8_t mv = 0;
    int32_t link = 0, x = 0, y = 0, radius = 0, width = 100000, value = 0;
    double start = 0, end = 360;
    const PcbHandle arc = Of(1)[0];
    ASSERT_EQ(PCB(QueryArc)(0, arc, &sf, &ow, &layer, &net, &mv, &link, &x, &y, &radius, &start, &end, &width, &value), 0);
    // A new track holds the editor's defaults; its place, layer and width are written.
    const PcbHandle track = PCB(CreateObject)(4);
    ASSERT_EQ(PCB(AddObjectToContainer)(BoardOf(path_), track), 0);
    ASSERT_EQ(Save(doc, path_), S_OK);
    const std::string saved = ReadFile(path_);
    const std::pair<const char*, const char*> lines[] = {
        {"arc", R"({"id":2,"kind":"Arc","fields":{}})"},
        // the other defaults it has not: a set of them, named by number
        {"track", R"("kind":"Track","lacks":2,"fields":{"Layer":"TopLayer","X":0,"Y":0,"X2":0,"Y2":0,"Width":100000}})"},
        {"sets", "\n    [\"Radius\"],\n    [\"TopXSize\"],\n    [\"ObjectWord\",\"Moveable\",\"ObjectLink\",\"TrackValue1\","
                 "\"TrackValue2\",\"TrackValue3\",\"BitField2\",\"BitField3\"]\n  ],\n"},
    };
    for (const auto& [what, line] : lines) EXPECT_NE(saved.find(line), std::string::npos) << what << "\n" << saved;
    Start();
    IServerDocument* again = Open(path_);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Radius(Of(1)[0]), 0);
    EXPECT_EQ(Dump(again).find("Track #6 Layer=TopLayer X=0 Y=0 X2=0 Y2=0 Width=100000\n") != std::string::npos, true)
        << Dump(again);
}

}  // namespace

namespace {

// Two tracks and a pad that lack defaults, as version 3 writes them (null)
// and as version 4 does (a set of names once, and its number).
const char* const kLackingV3 = R"({"format": "QuorinPcbDocument", "version": 3, "board": {"id": 1}, "objects": [
  {"id":2,"kind":"Pad","fields":{"Name":"1","StateFlags":null,"PadText1":null,"CacheByte6":null}},
  {"id":3,"kind":"Track","fields":{"Layer":"MidLayer2","X":5,"ObjectWord":null,"BitField3":null}},
  {"id":4,"kind":"Track","fields":{"X":7,"ObjectWord":null,"BitField3":null}},
  {"id":5,"kind":"Track","fields":{"X":9}}
]})";
const char* const kLackingV4 = R"({"format": "QuorinPcbDocument", "version": 4,
  "lacking": [["StateFlags","PadText1","CacheByte6"], ["ObjectWord","BitField3"]],
  "board": {"id": 1},
  "objects": [
  {"id":2,"kind":"Pad","lacks":0,"fields":{"Name":"1"}},
  {"id":3,"kind":"Track","lacks":1,"fields":{"Layer":"MidLayer2","X":5}},
  {"id":4,"kind":"Track","lacks":1,"fields":{"X":7}},
  {"id":5,"kind":"Track","fields":{"X":9}}
]})";

class PcbLackedDefaults : public QelPcbTest {};

TEST_F(PcbLackedDefaults, EachSetIsSavedOnceAndBothVersionsReadBackAlike) {
    const std::string v3 = Folder() + "lacking3.PcbDoc", v4 = Folder() + "lacking4.PcbDoc";
    WriteFile(v3, kLackingV3);
    WriteFile(v4, kLackingV4);
    IServerDocument* old = Open(v3);
    ASSERT_NE(old, nullptr);
    const std::string dump = Dump(old);
    // What the objects lack is missing, not held: a pad without StateFlags, tracks without ObjectWord.
    EXPECT_NE(dump.find("Pad #2 Name=\"1\""), std::string::npos) << dump;
    EXPECT_EQ(dump.find("StateFlags=0"), std::string::npos) << dump;
    IServerDocument* today = Open(v4);
    ASSERT_NE(today, nullptr);
    auto body = [](const std::string& d) { return d.substr(d.find('\n')); };  // past the heading with the path
    EXPECT_EQ(body(Dump(today)), body(dump));

    const std::string saved = Folder() + "lacking_saved.PcbDoc";
    ASSERT_EQ(Save(old, saved), S_OK);
    const std::string text = ReadFile(saved);
    const std::string lines[] = {
        "  \"lacking\": [\n    [\"StateFlags\",\"PadText1\",\"CacheByte6\"],\n    [\"ObjectWord\",\"BitField3\"]\n  ],\n",
        R"({"id":2,"kind":"Pad","lacks":0,"fields":{"Name":"1"}})",
        R"({"id":3,"kind":"Track","lacks":1,"fields":{"Layer":"MidLayer2","X":5}})",
        R"({"id":4,"kind":"Track","lacks":1,"fields":{"X":7}})",
        R"({"id":5,"kind":"Track","fields":{"X":9}})",
    };
    for (const std::string& line : lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("null"), std::string::npos) << text;
    // Read back: the same board, and saved again the same bytes.
    Start();
    IServerDocument* again = Open(saved);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(body(Dump(again)), body(dump));
    const std::string twice = Folder() + "lacking_twice.PcbDoc";
    ASSERT_EQ(Save(again, twice), S_OK);
    EXPECT_EQ(ReadFile(twice), text);
}

// A number that names no set, or sets that are no lists: reported, and the
// object holds every default (it is read as an object that lacks none).
TEST_F(PcbLackedDefaults, ANumberThatNamesNoSetIsReportedAndTheObjectHoldsEveryDefault) {
    const std::string path = Folder() + "bad_lacks.PcbDoc";
    WriteFile(path, R"({"format": "QuorinPcbDocument", "version": 4,
  "lacking": [["ObjectWord"], "TrackValue1"],
  "objects": [
  {"id":2,"kind":"Track","lacks":7,"fields":{"X":1}},
  {"id":3,"kind":"Track","lacks":"0","fields":{"X":2}},
  {"id":4,"kind":"Track","lacks":1,"fields":{"X":3}},
  {"id":5,"kind":"Track","lacks":0,"fields":{"X":4}}
]})");
    IServerDocument* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    size_t noSet = 0, noList = 0;
    for (const std::string& m : host::CurrentHost()->Messages()) {
        if (m.find("bad_lacks.PcbDoc") == std::string::npos) continue;
        noSet += m.find("\"lacks\" names no set of defaults") != std::string::npos;
        noList += m.find("Set 1 of lacked defaults is no list of names") != std::string::npos;
    }
    EXPECT_EQ(noSet, 2u);
    EXPECT_EQ(noList, 1u);
    const std::string saved = Folder() + "bad_lacks_saved.PcbDoc";
    ASSERT_EQ(Save(doc, saved), S_OK);
    const std::string text = ReadFile(saved);
    for (const char* line : {R"({"id":2,"kind":"Track","fields":{"X":1}})", R"({"id":3,"kind":"Track","fields":{"X":2}})",
                             R"({"id":4,"kind":"Track","fields":{"X":3}})",
                             R"({"id":5,"kind":"Track","lacks":0,"fields":{"X":4}})"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_NE(text.find("  \"lacking\": [\n    [\"ObjectWord\"]\n  ],\n"), std::string::npos) << text;
}

}  // namespace
