// What a saved board leaves out: the fields that hold their kind's default
// are not written and come back when read; a default the object lacks is
// written as null and stays missing; a value that only looks like the
// default (a real 0.0 for an integer 0) is kept as it is. A track's place,
// layer, width, net and state are written whenever it has them.
#include <sstream>

#include "QelPcbTestHelper.h"

using namespace qelpcbtest;

namespace {

// A board in today's form, laid out as the editor saves it.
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
    // layers a file leaves out are a new board's, and are written).
    ASSERT_EQ(Save(doc, path_), S_OK);
    const std::string saved = ReadFile(path_);
    std::istringstream lines(kBoard);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("{\"id\":") == std::string::npos) continue;
        if (line.back() == ',') line.pop_back();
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
        // its other defaults it has not: null
        {"track", R"("kind":"Track","fields":{"Layer":"TopLayer","X":0,"Y":0,"X2":0,"Y2":0,"Width":100000,)"
                  R"("ObjectWord":null,"Moveable":null,"ObjectLink":null,"TrackValue1":null,"TrackValue2":null,)"
                  R"("TrackValue3":null,"BitField2":null,"BitField3":null}})"},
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
