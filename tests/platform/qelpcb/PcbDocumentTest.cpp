// Board and library documents: the library road of the importers, files
// the host reads back, files it refuses, and `quorin dump`.

#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "HostErrors.h"
#include "QelPcbTestHelper.h"

using namespace qelpcbtest;

namespace {

// Drives board and library documents through the host's own interfaces and checks what comes back.
// A test makes or opens a document, changes its objects by process calls or handle calls, and
// saves it. To judge what was really stored, it then opens the file again, reads the JSON text or
// compares dumps. Handles come from a lookup by path, so they are fetched anew after each restart
// or reopening. The later tests hand in JSON written by hand, some of it damaged, and the last
// ones run the command-line program as a separate installation.
class PcbDocuments : public QelPcbTest {
protected:
    // Runs "PCB:<process>" with a parameter text in the document's first view.
    HRESULT Run(IServerDocument* document, const std::string& process, const std::string& parameters) {
        // The process gets a writable buffer with its size, not a constant string, so the
        // parameters are copied. snprintf cuts a text longer than 4095 characters and always ends
        // it with a zero.
        char buffer[4096];
        std::snprintf(buffer, sizeof buffer, "%s", parameters.c_str());
        IServerDocumentView* raw = nullptr;
        document->GetView(0, raw);
        // attach takes over the reference GetView handed out without adding one, so the view is
        // released once, when this function returns.
        ComPtr<IServerDocumentView> view = ComPtr<IServerDocumentView>::attach(raw);
        return host::CurrentHost()->RunProcess(("PCB:" + process).c_str(), buffer, sizeof buffer, view.get());
    }

    // Gives the pattern names in the order the host lists the components (kind 9). The tests
    // compare whole vectors, so that order is part of what they check.
    std::vector<std::string> Footprints(PcbHandle library) {
        std::vector<std::string> names;
        for (PcbHandle c : Objects(library, 9)) {
            uint16_t sf, ow;
            uint8_t layer, mv, nameOn, commentOn, b1;
            PcbHandle name, comment;
            PcbShortString pattern{};
            int32_t x, y, v1;
            double rotation;
            // The leading 1 makes the call fetch into the variables, where AddTrack passes 0 to
            // store from them. Every value has its own out pointer, so all need a variable though
            // only the pattern is used.
            PCB(QueryComponent)(1, c, &sf, &ow, &layer, &mv, &name, &comment, &pattern, &nameOn, &commentOn, &x, &y,
                                &v1, &rotation, &b1);
            names.push_back(pattern.Str());
        }
        return names;
    }

    // Makes a horizontal track 100 units long and puts it into the container: x = 5000 gives a
    // track from (5000, 0) to (5100, 0) with width 1000.
    PcbHandle AddTrack(PcbHandle container, int32_t x) {
        PcbHandle h = PCB(CreateObject)(4);
        uint16_t sf = 0, ow = 0;
        uint32_t layer = 1;
        PcbHandle net = nullptr;
        uint8_t mv = 1;
        int32_t link = 0, y = 0, x2 = x + 100, y2 = 0, width = 1000, v1 = 0, v2 = 0, v3 = 0;
        // With 0 in front, the same kind of call that reads an object writes it. The values go by
        // pointer, which is why even the zeros are named variables.
        PCB(QueryTrack)(0, h, &sf, &ow, &layer, &net, &mv, &link, &x, &y, &x2, &y2, &width, &v1, &v2, &v3);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a handle.
        EXPECT_EQ(PCB(AddObjectToContainer)(container, h), 0);
        return h;
    }
};

TEST_F(PcbDocuments, ALibraryWithTwoFootprintsIsSavedAndReadBack) {
    const std::string path = Folder() + "Parts.PcbLib";
    IServerDocument* doc = NewDocument("PCBLIB", path);
    ASSERT_NE(doc, nullptr);
    PcbHandle lib = BoardOf(path);
    ASSERT_NE(lib, nullptr);
    // A new library is not empty; it starts with one footprint of this name, which is deleted
    // further down.
    EXPECT_EQ(Footprints(lib), std::vector<std::string>{"PCBComponent_1"});

    // The importers' road: make each footprint current, add to the library.
    ASSERT_EQ(Run(doc, "CreateComponent", "FootPrint=DIP8"), S_OK);
    // The tracks are added to the library's handle, not to a footprint. The CreateComponent before
    // them decides where they land, so moving these lines would change the counts checked after
    // the reload.
    AddTrack(lib, 0);
    AddTrack(lib, 1000);
    ASSERT_EQ(Run(doc, "CreateComponent", "FootPrint=SOIC8"), S_OK);
    AddTrack(lib, 5000);
    // The starting footprint goes last, when two others exist, and the current footprint stays
    // SOIC8.
    ASSERT_EQ(Run(doc, "DeleteComponentFromLibrary", "FootPrint=PCBComponent_1"), S_OK);
    EXPECT_EQ(Footprints(lib), (std::vector<std::string>{"DIP8", "SOIC8"}));
    ASSERT_EQ(Save(doc, path), S_OK);

    // A restarted host has to read everything from the file. The document pointer and library
    // handle from before belong to the old host, so both are fetched again.
    Start();
    IServerDocument* again = Open(path);
    ASSERT_NE(again, nullptr);
    lib = BoardOf(path);
    ASSERT_NE(lib, nullptr);
    const std::vector<PcbHandle> footprints = Objects(lib, 9);
    // Fatal, because the checks below index the first two entries.
    ASSERT_EQ(footprints.size(), 2u);
    EXPECT_EQ(Footprints(lib), (std::vector<std::string>{"DIP8", "SOIC8"}));
    // DIP8 got the tracks at 0 and 1000, SOIC8 the one at 5000.
    EXPECT_EQ(Objects(footprints[0], 4).size(), 2u);
    EXPECT_EQ(Objects(footprints[1], 4).size(), 1u);
    // The current footprint was the last made, and stays so.
    EXPECT_EQ(Objects(lib, 4).size(), 1u);
    const std::string dump = Dump(again);
    EXPECT_NE(dump.find("PCB library"), std::string::npos);
    EXPECT_NE(dump.find("Current footprint: \"SOIC8\""), std::string::npos);
    EXPECT_NE(dump.find("Footprints (2)"), std::string::npos);
}

TEST_F(PcbDocuments, LibraryProcessesRefuseWhatTheyCannotDo) {
    IServerDocument* board = NewDocument("PCB", Folder() + "board.PcbDoc");
    EXPECT_NE(Run(board, "CreateComponent", "FootPrint=X"), S_OK);  // a board is no library
    IServerDocument* lib = NewDocument("PCBLIB", Folder() + "lib.PcbLib");
    // The footprint must be named under the key FootPrint; another key is an error and does not
    // create an unnamed footprint.
    EXPECT_NE(Run(lib, "CreateComponent", "Other=X"), S_OK);
    EXPECT_NE(Run(lib, "DeleteComponentFromLibrary", "FootPrint=Missing"), S_OK);
    EXPECT_EQ(Run(lib, "CreateComponent", "FootPrint=pcbcomponent_1"), S_OK);  // names ignore case: no copy
    // Still the one footprint a new library starts with: neither the refused calls nor the name
    // that differs only in case added or removed anything.
    EXPECT_EQ(Footprints(BoardOf(Folder() + "lib.PcbLib")).size(), 1u);
    EXPECT_EQ(Run(lib, "Zoom", "Action = Redraw"), S_OK);
}

TEST_F(PcbDocuments, SelectedPadsGetTeardrops) {
    IServerDocument* doc = NewDocument("PCB", Folder() + "board.PcbDoc");
    ASSERT_NE(doc, nullptr);
    ComPtr<IPCB_ServerInterface> server = Server();
    IPCB_Primitive* raw = nullptr;
    // Kind 2 is a pad. The factory hands out a reference that attach takes over.
    server->PCBObjectFactory(2, 0, 0, raw);
    ComPtr<IPCB_Primitive> pad = ComPtr<IPCB_Primitive>::attach(raw);
    ComPtr<IPCB_Board> board;
    server->GetCurrentPCBBoard(*board.put());
    board->AddPCBObject(pad.get());
    // The process has no parameters; the selection alone tells it which pads to work on.
    pad->SetSelected(true);
    ASSERT_EQ(Run(doc, "TearDropSelectedPads", ""), S_OK);
    // Starts as true, so a GetSelected that wrote nothing would fail the check. The process is
    // expected to clear the selection once the teardrop is set.
    bool selected = true;
    pad->GetSelected(selected);
    EXPECT_FALSE(selected);
    EXPECT_NE(Dump(doc).find("Teardrop=1"), std::string::npos);
    // The pad is let go before the board. Left to the end of the scope the order would be
    // reversed, since the board was declared later.
    pad = nullptr;
    board = nullptr;
}

// A file of zero bytes is not treated as broken JSON. The board comes up without tracks, the
// library with the same single footprint that a newly made one has.
TEST_F(PcbDocuments, AnEmptyFileOpensAsANewDocumentOfItsKind) {
    const std::string board = Folder() + "empty.PcbDoc", lib = Folder() + "empty.PcbLib";
    WriteFile(board, "");
    WriteFile(lib, "");
    ASSERT_NE(Open(board), nullptr);
    EXPECT_TRUE(Objects(BoardOf(board), 4).empty());
    ASSERT_NE(Open(lib), nullptr);
    EXPECT_EQ(Footprints(BoardOf(lib)), std::vector<std::string>{"PCBComponent_1"});
}

// One refused file: the text is written under the name in the test's folder and then opened.
struct BadFile {
    const char* name;
    const char* content;
    const char* why;  // a part of the message the host is given
};

// Adds the parameter to the document fixture, so each bad file is its own test with a fresh
// set-up.
class PcbBadFiles : public PcbDocuments, public ::testing::WithParamInterface<BadFile> {};

TEST_P(PcbBadFiles, AreRefusedWithAMessage) {
    const std::string path = Folder() + GetParam().name;
    WriteFile(path, GetParam().content);
    IServerDocument* raw = nullptr;
    // Calls the client directly, since the result code and the out pointer are themselves under
    // test.
    const HRESULT hr = host::CurrentHost()->Client()->OpenDocument(WideString(), AnsiToWide(path), raw);
    EXPECT_NE(hr, S_OK);
    EXPECT_EQ(raw, nullptr);
    WideString source, description;
    // The reason travels beside the result code, in the thread's error. It is taken right after
    // the failed call and must be there before its text can be searched.
    ASSERT_TRUE(host::TakeThreadError(source, description));
    EXPECT_NE(WideToUtf8(description).find(GetParam().why), std::string::npos) << WideToUtf8(description);
    // A refused file must leave no board registered under its path.
    EXPECT_EQ(BoardOf(path), nullptr);
}

// The cases fail at successive stages: text that does not parse, JSON that is no object, a foreign
// format, a version one above the 4 that a save writes, and a library under a board's file name.
// The truncated file starts with a valid header, yet must be refused whole and not read up to the
// break.
INSTANTIATE_TEST_SUITE_P(
    Files, PcbBadFiles,
    ::testing::Values(BadFile{"not_json.PcbDoc", "PCB board, really", "not JSON"},
                      BadFile{"array.PcbDoc", "[1, 2]", "no JSON object"},
                      BadFile{"other_format.PcbDoc", "{\"format\": \"QuorinProject\", \"version\": 1}",
                              "is not a PCB document"},
                      BadFile{"newer.PcbDoc", "{\"format\": \"QuorinPcbDocument\", \"version\": 5}", "Version 5"},
                      BadFile{"library_as_board.PcbDoc", "{\"format\": \"QuorinPcbLibrary\", \"version\": 1}",
                              "not a board"},
                      BadFile{"truncated.PcbDoc", "{\"format\": \"QuorinPcbDocument\", \"version\": 1, \"objects\": [",
                              "not JSON"}));

TEST_F(PcbDocuments, DamagedItemsAreLeftOutAndReportedTheRestIsRead) {
    const std::string path = Folder() + "damaged.PcbDoc";
    // Each entry has a different kind of damage. Track 2 names an unknown layer and a missing net,
    // the polygon has one bad record among good ones, and track 6 has a nonsense value and holds a
    // pad. These three objects stay, while the Teapot, the bare string and the Board entry are
    // dropped.
    WriteFile(path, R"({
  "format": "QuorinPcbDocument", "version": 1,
  "objects": [
    { "id": 2, "kind": "Track", "fields": { "Layer": "NoSuchLayer", "X": 5, "Net": { "ref": 99 } } },
    { "id": 3, "kind": "Teapot" },
    "not an object",
    { "id": 4, "kind": "Polygon", "outline": [ [0, 1, 2], "bad", [0, 3, 4], [0, 1, 2] ] },
    { "id": 5, "kind": "Board" },
    { "id": 6, "kind": "Track", "fields": { "X": { "nonsense": true } }, "objects": [ { "kind": "Pad" } ] }
  ]
})");
    IServerDocument* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    PcbHandle board = BoardOf(path);
    // Tracks 2 and 6: a bad field or a bad child costs only itself, not the object around it.
    EXPECT_EQ(Objects(board, 4).size(), 2u);
    EXPECT_EQ(Objects(board, 10).size(), 1u);
    const std::vector<std::string>& messages = host::CurrentHost()->Messages();
    // True if a single message has both the file name and the part, so a user can tell which file
    // a complaint is about.
    auto said = [&](const std::string& part) {
        for (const std::string& m : messages)
            if (m.find("damaged.PcbDoc") != std::string::npos && m.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(said("\"NoSuchLayer\" names no layer"));
    EXPECT_TRUE(said("object 99 names no object"));
    EXPECT_TRUE(said("\"Teapot\" is no kind of object"));
    EXPECT_TRUE(said("an entry is no object"));
    EXPECT_TRUE(said("an outline record is not [kind, x, y]"));
    EXPECT_TRUE(said("\"Board\" is no kind of object"));
    EXPECT_TRUE(said("a Pad cannot be held there"));
    // The damage is also noted in the dump, not only in the host's messages.
    EXPECT_NE(Dump(doc).find("Note: "), std::string::npos);
}

// The saved layout of a document's content: the document, the board record,
// its layers, the sets of lacked defaults and every "objects" list over
// lines (two blanks an indent, "key": value), everything else compact JSON;
// an object's own "objects" follow its line on lines of their own.
std::string Layout(const nlohmann::ordered_json& j, size_t depth, bool overLines) {
    const bool object = j.is_object();
    if (!object && !j.is_array()) return j.dump();
    // Empty containers stay on one line even where their key asks for lines; component 9 with its
    // empty "objects" is such a case.
    if (j.empty()) return object ? "{}" : "[]";
    // A container over lines holds the board, the layers and objects over lines.
    auto linesFor = [&](const std::string& key) {
        return overLines ? (key == "board" || key == "layers" || key == "lacking" || key == "objects")
                         : key == "objects";
    };
    std::string out(1, object ? '{' : '[');
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!first) out += ',';
        first = false;
        if (overLines) out += "\n" + std::string((depth + 1) * 2, ' ');
        const size_t inner = overLines ? depth + 1 : depth;
        if (object) out += nlohmann::ordered_json(it.key()).dump() + (overLines ? ": " : ":");
        // Testing for an object first matters: key() throws on an array's iterator. It also keeps
        // every array element compact, which is why each entry of an "objects" list stands on one
        // line.
        out += Layout(it.value(), inner, object && linesFor(it.key()) && it.value().is_structured());
    }
    if (overLines) out += "\n" + std::string(depth * 2, ' ');
    return out + (object ? '}' : ']');
}

// The save is written as the board is walked; its layout is that of its own
// content, whatever the values hold: quotes, backslashes, control
// characters, text beyond ASCII, 32- and 64-bit limits, doubles that must
// come back bit for bit, and values that are no number.
TEST_F(PcbDocuments, TheSaveIsCanonicalJsonAndEveryAwkwardValueComesBack) {
    const std::string path = Folder() + "awkward.PcbDoc";
    WriteFile(path, R"({"format": "QuorinPcbDocument", "version": 1, "objects": [
  {"id": 7, "kind": "Text", "fields": {"Text": "a \"q\" \\ b\tc\r\nd\u0001\u001f\u007f é €",
    "X": 2147483647, "Y": -2147483648, "Big": 9223372036854775807, "Small": -9223372036854775808,
    "R1": 0.1, "R2": 1e300, "R3": -0.0, "R4": 5e-324, "R5": 123456789.125, "R6": 1.0,
    "NaN": {"real": "NaN"}, "Inf": {"real": "-Infinity"}, "Blob": {"bytes": "00ff10"}, "Empty": ""},
   "perIndex": {"Size": {"3": 1, "-1": 2}}, "lists": {"Points": [{}, {"A": 1}]},
   "outline": [[1, -2147483648, 2147483647], [2, 0, 0, "0100"]]},
  {"id": 8, "kind": "Track", "fields": {"Net": {"ref": 7}}},
  {"id": 9, "kind": "Component", "objects": []}
]})");
    IServerDocument* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    const std::string saved = Folder() + "awkward_saved.PcbDoc";
    ASSERT_EQ(Save(doc, saved), S_OK);
    const std::string text = ReadFile(saved);
    // ordered_json keeps the keys in file order. The plain json type sorts them, and the text
    // rebuilt below could then not match.
    const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(text);
    // Compares every byte, so the writer must also agree with the JSON library on escapes and on
    // how numbers are printed.
    EXPECT_EQ(text, Layout(parsed, 0, true) + "\n");
    // Objects are saved grouped by kind.
    auto ofKind = [&](const char* kind) -> const nlohmann::ordered_json& {
        for (const auto& o : parsed.at("objects"))
            if (o.at("kind") == kind) return o;
        ADD_FAILURE() << "no " << kind;
        return parsed;
    };
    const nlohmann::ordered_json& text_ = ofKind("Text");
    const nlohmann::ordered_json& fields = text_.at("fields");
    EXPECT_EQ(fields.at("Text"), "a \"q\" \\ b\tc\r\nd\x01\x1f\x7f \xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(fields.at("X"), 2147483647);
    EXPECT_EQ(fields.at("Y"), -2147483648ll);
    EXPECT_EQ(fields.at("Big"), INT64_MAX);
    EXPECT_EQ(fields.at("Small"), INT64_MIN);
    const std::pair<const char*, double> reals[] = {
        {"R1", 0.1}, {"R2", 1e300}, {"R3", -0.0}, {"R4", 5e-324}, {"R5", 123456789.125}, {"R6", 1.0}};
    for (const auto& [key, value] : reals) {
        const double back = fields.at(key).get<double>();
        // Compares the bits, because == would accept 0.0 for the -0.0 of R3.
        EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << key;
    }
    // JSON has no literal for NaN or infinity, so such values travel as an object with a "real"
    // text.
    EXPECT_EQ(fields.at("NaN").at("real"), "NaN");
    EXPECT_EQ(fields.at("Inf").at("real"), "-Infinity");
    EXPECT_EQ(fields.at("Blob").at("bytes"), "00ff10");
    EXPECT_EQ(fields.at("Empty"), "");
    EXPECT_EQ(text_.at("perIndex").at("Size").at("-1"), 2);
    EXPECT_EQ(text_.at("lists").at("Points").size(), 2u);
    EXPECT_EQ(text_.at("outline").at(0).at(1), -2147483648ll);
    // Only the first four digits are compared, so the saved record may carry more bytes than the
    // two given.
    EXPECT_EQ(text_.at("outline").at(1).at(3).get<std::string>().substr(0, 4), "0100");
    // The reference is checked against the id the text has in the saved file, not against 7, so a
    // save may number objects anew as long as the link holds.
    EXPECT_EQ(ofKind("Track").at("fields").at("Net").at("ref"), text_.at("id"));
    // Opened again and saved again: the same bytes.
    IServerDocument* again = Open(saved);
    ASSERT_NE(again, nullptr);
    const std::string twice = Folder() + "awkward_twice.PcbDoc";
    ASSERT_EQ(Save(again, twice), S_OK);
    // Catches values that shift a little with each save, which a single round trip might not show.
    EXPECT_EQ(ReadFile(twice), text);
}

// A via's sizes on its copper layers: runs of three or more layers in a row
// with one size are saved as one entry, shorter ones layer by layer; the
// board read back answers every layer as before and dumps the same, and a
// run that goes backwards or names no layer is reported and left out.
TEST_F(PcbDocuments, RunsOfLayersWithOneValueAreSavedOnceAndReadBackLayerByLayer) {
    std::string sizes;
    for (int l = 1; l <= 32; ++l) {
        // Layer 5 gets 500, layers 7 and 8 get 600, the others 400. Layer l is named MidLayer(l -
        // 1) between top and bottom, so these are MidLayer4, MidLayer6 and MidLayer7.
        const int size = l == 5 ? 500 : l == 7 || l == 8 ? 600 : 400;
        const std::string name = l == 1 ? "TopLayer" : l == 32 ? "BottomLayer" : "MidLayer" + std::to_string(l - 1);
        sizes += (sizes.empty() ? "" : ", ") + ("\"" + name + "\": " + std::to_string(size));
    }
    const std::string path = Folder() + "vias.PcbDoc";
    WriteFile(path, R"({"format": "QuorinPcbDocument", "version": 2, "objects": [
  {"id": 2, "kind": "Via", "fields": {"Size": 400},
   "perIndex": {"XSizeOnLayer": {)" + sizes + R"(}, "YSizeOnLayer": {)" + sizes + R"(}}}
]})");
    IServerDocument* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    auto answers = [&](const std::string& file) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (PcbHandle via : Objects(BoardOf(file), 3))
            for (uint8_t l = 0; l <= 82; ++l) {
                int32_t x = -1, y = -1;
                EXPECT_EQ(PCB(QueryPadOrViaSizeOnLayer)(via, l, &x, &y), 0);
                out.emplace_back(x, y);
            }
        return out;
    };
    const auto before = answers(path);
    // One via times 83 layers. Without this check two empty lists would compare equal later on.
    ASSERT_EQ(before.size(), 83u);
    const std::string dump = Dump(doc);
    const std::string saved = Folder() + "vias_saved.PcbDoc";
    ASSERT_EQ(Save(doc, saved), S_OK);
    const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(ReadFile(saved));
    // The input says version 2; a save writes the current version whatever was read.
    EXPECT_EQ(parsed.at("version"), 4);
    // Layers 1 to 4 share 400 and become one run, as do layers 9 to 32. The two layers with 600
    // are one short of a run and stay apart, and MidLayer5 stands alone between different sizes.
    const nlohmann::ordered_json expected = nlohmann::ordered_json::parse(
        R"({"TopLayer..MidLayer3": 400, "MidLayer4": 500, "MidLayer5": 400, "MidLayer6": 600, "MidLayer7": 600,
            "MidLayer8..BottomLayer": 400})");
    for (const char* field : {"XSizeOnLayer", "YSizeOnLayer"})
        EXPECT_EQ(parsed.at("objects").at(0).at("perIndex").at(field), expected) << field;
    IServerDocument* again = Open(saved);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(answers(saved), before);
    // Cuts out the part from the vias up to the board outline, since the dumps are of two files
    // and differ in the file name they show.
    auto vias = [](const std::string& d) { return d.substr(d.find("Vias ("), d.find("Board outline") - d.find("Vias (")); };
    EXPECT_EQ(vias(Dump(again)), vias(dump));

    // Two full-stack pads of one size on every copper layer: a change to one
    // of them is its own.
    const std::string pads = Folder() + "pads.PcbDoc";
    WriteFile(pads, R"({"format": "QuorinPcbDocument", "version": 3, "objects": [
  {"id": 2, "kind": "Pad", "fields": {"Name": "1", "StackMode": 2}, "perIndex": {"XSizeOnLayer": {"TopLayer..BottomLayer": 700}, "YSizeOnLayer": {"TopLayer..BottomLayer": 700}}},
  {"id": 3, "kind": "Pad", "fields": {"Name": "2", "StackMode": 2}, "perIndex": {"XSizeOnLayer": {"TopLayer..BottomLayer": 700}, "YSizeOnLayer": {"TopLayer..BottomLayer": 700}}}
]})");
    ASSERT_NE(Open(pads), nullptr);
    const std::vector<PcbHandle> both = Objects(BoardOf(pads), 2);
    ASSERT_EQ(both.size(), 2u);
    // Both pads were read from one run over all copper layers. Changing layer 5 of the first must
    // touch neither its layer 6 nor any layer of the second.
    ASSERT_EQ(PCB(SetPadSizeOnLayer)(both[0], 5, 900, 800), 0);
    auto size = [&](PcbHandle pad, uint8_t layer) {
        int32_t x = -1, y = -1;
        EXPECT_EQ(PCB(QueryPadOrViaSizeOnLayer)(pad, layer, &x, &y), 0);
        return std::make_pair(x, y);
    };
    EXPECT_EQ(size(both[0], 5), std::make_pair(900, 800));
    EXPECT_EQ(size(both[0], 6), std::make_pair(700, 700));
    EXPECT_EQ(size(both[1], 5), std::make_pair(700, 700)) << "the other pad keeps its size";
    EXPECT_EQ(size(both[1], 32), std::make_pair(700, 700));

    const std::string bad = Folder() + "bad_runs.PcbDoc";
    WriteFile(bad, R"({"format": "QuorinPcbDocument", "version": 3, "objects": [
  {"id": 2, "kind": "Via", "fields": {"Size": 400},
   "perIndex": {"XSizeOnLayer": {"BottomLayer..TopLayer": 1, "TopLayer..Nowhere": 2, "MidLayer1..MidLayer3": 3}}}
]})");
    IServerDocument* badDoc = Open(bad);
    ASSERT_NE(badDoc, nullptr);
    const std::string badDump = Dump(badDoc);
    // The good run is listed layer by layer right after the field name. A value kept for the top
    // layer and listed first would break this match.
    EXPECT_NE(badDump.find("XSizeOnLayer: MidLayer1=3 MidLayer2=3 MidLayer3=3"), std::string::npos) << badDump;
}

// `quorin dump` run as a user runs it, on a handmade board.
class QuorinDump : public ::testing::Test {
protected:
    // Works on an installation in a temporary folder and without the in-process host of the other
    // fixture. Run needs install_, so the installation is made before each test body.
    void SetUp() override { install_ = InstallQuorin(folder_.path()); }

    RunResult Run(const std::vector<std::string>& args) { return RunQuorin(install_, folder_.path(), args); }

    TempFolder folder_;
    std::string install_;
};

TEST_F(QuorinDump, PrintsASmallBoardOneObjectALineGroupedByKind) {
    const std::string board = folder_.path() + "small_board.PcbDoc";
    // The board is copied into the test's folder because the output contains the file's path.
    std::filesystem::copy_file(FixturePath("small_board.PcbDoc"), board);
    const RunResult r = Run({"dump", board});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string expected = ReadFile(FixturePath("small_board.dump.txt"));
    // The fixture names the board as "<folder>/small_board.PcbDoc".
    const std::string placeholder = "<folder>/";
    // Replaces the first occurrence only. If the placeholder is lacking, find gives npos and
    // replace throws, so the test fails there.
    expected.replace(expected.find(placeholder), placeholder.size(), folder_.path());
    EXPECT_EQ(r.out, expected);
}

TEST_F(QuorinDump, ABrokenFileFailsWithItsReason) {
    const std::string board = folder_.path() + "broken.PcbDoc";
    WriteFile(board, "{\"format\": \"QuorinPcbDocument\", \"version\": 9}");
    const RunResult r = Run({"dump", board});
    // A file that cannot be read gives exit code 1, and the reason is looked for on the error
    // stream, apart from the dump's normal output.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Version 9"), std::string::npos) << r.err;
}

}  // namespace
