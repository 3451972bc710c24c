// What a saved board leaves out: the fields that hold their kind's default
// are not written and come back when read; a default the object lacks is
// written as null and stays missing; a value that only looks like the
// default (a real 0.0 for an integer 0) is kept as it is.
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
    {"id":2,"kind":"Pad","fields":{"Name":"plain"}},
    {"id":3,"kind":"Pad","fields":{"Name":"lacking","TopXSize":null,"TopYSize":123},"perIndex":{"PlaneConnection":{"InternalPlane3":2,"InternalPlane4":null},"PlaneConnectMode":null}},
    {"id":4,"kind":"Track","fields":{"Width":0.0,"ObjectLink":7}},
    {"id":5,"kind":"Track","fields":{"Width":null}}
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
    int32_t Width(PcbHandle track) {
        uint16_t sf = 0, ow = 0;
        uint32_t layer = 0;
        PcbHandle net = nullptr;
        uint8_t mv = 0;
        int32_t link = 0, x = 0, y = 0, x2 = 0, y2 = 0, width = -1, v1 = 0, v2 = 0, v3 = 0;
        PCB(QueryTrack)(1, track, &sf, &ow, &layer, &net, &mv, &link, &x, &y, &x2, &y2, &width, &v1, &v2, &v3);
        return width;
    }

    std::string path_;
};

TEST_F(PcbDefaults, WhatAFileLeavesOutIsTheDefaultANullIsMissingAndTheBytesComeBack) {
    path_ = Folder() + "defaults.PcbDoc";
    WriteFile(path_, kBoard);
    IServerDocument* doc = Open(path_);
    ASSERT_NE(doc, nullptr);
    const std::vector<PcbHandle> pads = Of(2), tracks = Of(4);
    ASSERT_EQ(pads.size(), 2u);
    ASSERT_EQ(tracks.size(), 2u);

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
    // A real zero is no integer default; a missing width leaves the caller's value.
    EXPECT_EQ(Width(tracks[0]), 0);
    EXPECT_EQ(Width(tracks[1]), -1);
    const std::string dump = Dump(doc);
    EXPECT_NE(dump.find("Width=0.0"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Pad #2 Name=\"plain\" Layer=MultiLayer"), std::string::npos) << dump;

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

TEST_F(PcbDefaults, AValueSetBackToItsDefaultIsLeftOutOfTheSave) {
    path_ = Folder() + "reset.PcbDoc";
    WriteFile(path_, kBoard);
    IServerDocument* doc = Open(path_);
    ASSERT_NE(doc, nullptr);
    const PcbHandle track = Of(4)[0];
    uint16_t sf = 0, ow = 0;
    uint32_t layer = 1;
    PcbHandle net = nullptr;
    uint8_t mv = 0;
    int32_t link = 0, x = 0, y = 0, x2 = 0, y2 = 0, width = 100000, v1 = 0, v2 = 0, v3 = 0;
    ASSERT_EQ(PCB(QueryTrack)(0, track, &sf, &ow, &layer, &net, &mv, &link, &x, &y, &x2, &y2, &width, &v1, &v2, &v3), 0);
    EXPECT_EQ(Width(track), 100000);
    ASSERT_EQ(Save(doc, path_), S_OK);
    const std::string saved = ReadFile(path_);
    EXPECT_NE(saved.find(R"({"id":4,"kind":"Track","fields":{}})"), std::string::npos) << saved;
    Start();
    IServerDocument* again = Open(path_);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Width(Of(4)[0]), 100000);
}

}  // namespace
