// The geometry of imported boards and PCB libraries. Every real board and
// library the project has (the shared real files, and the fixtures and
// examples of each format) goes through `quorin import` of the built install;
// its saved documents are read back and held to the file's own records:
// - every arc of an outline (regions, polygons, split planes, the board
//   outline) has both its ends on its circle;
// - every pad and via with a net, and every pad without a hole, has copper
//   on a copper layer;
// - as many pads have a hole as the file places pads with a drill;
// - every component's pads lie inside the board's outline, where it has one;
// - no object lies further from the board than the board's size.
// Rows may also name pads whose copper must lie at a given place, with its
// extent, its hole and the sides that have it.
//
// To add a file: a row in kRows, with the reader that counts the drilled
// pads of its format from its own records (one per format, below).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "QuorinProgram.h"
#include "RealData.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

constexpr double cMil = 10000;  // host units

// ---------------------------------------------------------------------------
// The file's own records: a reader of bracketed records (both CADSTAR
// archives and Y-ZAN files are written so), enough to count what a file
// places.

struct TRecord {
    std::string Atom;  // a word or quoted text (quotes removed); empty for a list
    std::vector<TRecord> Items;
    bool IsList = false;
    const std::string& Head() const {
        static const std::string none;
        return IsList && !Items.empty() && !Items[0].IsList ? Items[0].Atom : none;
    }
    // The word at position i of the list, or "".
    std::string Word(size_t i) const { return i < Items.size() && !Items[i].IsList ? Items[i].Atom : std::string(); }
    const TRecord* Child(const std::string& head) const {
        for (const TRecord& r : Items)
            if (r.Head() == head) return &r;
        return nullptr;
    }
    // Every list below this one (at any depth) whose first word is head.
    void All(const std::string& head, std::vector<const TRecord*>& out) const {
        for (const TRecord& r : Items)
            if (r.IsList) {
                if (r.Head() == head) out.push_back(&r);
                r.All(head, out);
            }
    }
    std::vector<const TRecord*> All(const std::string& head) const {
        std::vector<const TRecord*> out;
        All(head, out);
        return out;
    }
};

TRecord ReadRecords(const std::string& text) {
    TRecord root;
    root.IsList = true;
    std::vector<TRecord*> stack{&root};
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '(') {
            TRecord r;
            r.IsList = true;
            stack.back()->Items.push_back(r);
            stack.push_back(&stack.back()->Items.back());
            ++i;
        } else if (c == ')') {
            if (stack.size() > 1) stack.pop_back();
            ++i;
        } else if (c == '"') {
            std::string atom;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size()) ++i;
                atom += text[i];
            }
            ++i;
            TRecord r;
            r.Atom = atom;
            stack.back()->Items.push_back(r);
        } else {
            const size_t start = i;
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '(' &&
                   text[i] != ')')
                ++i;
            TRecord r;
            r.Atom = text.substr(start, i - start);
            stack.back()->Items.push_back(r);
        }
    }
    return root;
}

double LeadingNumber(const std::string& word) { return std::strtod(word.c_str(), nullptr); }

// CADSTAR: the pads of the placed footprints (of every footprint, in a
// library) whose pad code, or the component's exception for the pad, has a
// drill.
size_t CadstarDrilledPads(const TRecord& file) {
    std::set<std::string> drilled;
    for (const TRecord* code : file.All("PADCODE"))
        if (const TRecord* drill = code->Child("DRILL"); drill && LeadingNumber(drill->Word(1)) > 0)
            drilled.insert(code->Word(1));
    std::map<std::string, std::map<std::string, std::string>> footprints;  // id: pad number: code
    for (const TRecord* symbol : file.All("SYMDEF"))
        for (const TRecord& pad : symbol->Items)
            if (pad.Head() == "PAD")
                for (size_t i = 2; i < pad.Items.size(); ++i)
                    if (!pad.Items[i].IsList) {
                        footprints[symbol->Word(1)][pad.Word(1)] = pad.Items[i].Atom;
                        break;
                    }
    size_t count = 0;
    auto countOf = [&](const std::map<std::string, std::string>& pads, const std::map<std::string, std::string>& except) {
        for (const auto& [number, code] : pads) {
            auto e = except.find(number);
            count += drilled.count(e == except.end() ? code : e->second);
        }
    };
    const std::vector<const TRecord*> layouts = file.All("LAYOUT");
    if (layouts.empty()) {
        for (const auto& [id, pads] : footprints) countOf(pads, {});
        return count;
    }
    std::set<std::string> seen;  // a component is placed once, whatever the file repeats (in either case)
    for (const TRecord* comp : layouts[0]->All("COMP")) {
        std::string id = comp->Word(1);
        for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!seen.insert(id).second || !footprints.count(comp->Word(4))) continue;
        std::map<std::string, std::string> except;
        for (const TRecord& e : comp->Items)
            if (e.Head() == "PADEXCEPTION")
                if (const TRecord* ref = e.Child("PADCODEREF")) except[e.Word(1)] = ref->Word(1);
        countOf(footprints[comp->Word(4)], except);
    }
    return count;
}

// Y-ZAN: the pads of the placed patterns and the board's own pads (the
// pads of every pattern, in a library) whose pad style has a hole.
size_t YzanDrilledPads(const TRecord& file) {
    std::map<std::string, bool> holes;  // the first style of a name holds
    for (const TRecord* style : file.All("padStyleDef")) {
        const TRecord* hole = style->Child("holeDiam");
        holes.emplace(style->Word(1), hole && LeadingNumber(hole->Word(1)) > 0);
    }
    auto drilledIn = [&](const TRecord& r) {
        size_t n = 0;
        for (const TRecord* pad : r.All("pad"))
            if (const TRecord* style = pad->Child("padStyleRef"); style && holes[style->Word(1)]) ++n;
        return n;
    };
    std::map<std::string, size_t> patterns;  // older files give a pattern's pads in the definition itself
    for (const TRecord* def : file.All("patternDefExtended"))
        if (const TRecord* graphics = def->Child("patternGraphicsDef")) patterns.emplace(def->Word(1), drilledIn(*graphics));
    for (const TRecord* def : file.All("patternDef")) patterns.emplace(def->Word(1), drilledIn(*def));
    const std::vector<const TRecord*> designs = file.All("pcbDesign");
    size_t count = 0;
    if (designs.empty()) {
        for (const auto& [name, n] : patterns) count += n;
        return count;
    }
    for (const TRecord* placed : designs[0]->All("pattern"))
        if (const TRecord* ref = placed->Child("patternRef")) count += patterns[ref->Word(1)];
    for (const TRecord* pad : designs[0]->All("pad"))
        if (const TRecord* style = pad->Child("padStyleRef"); style && holes[style->Word(1)]) ++count;
    return count;
}

// ---------------------------------------------------------------------------
// The saved documents.

double Num(const json& o, const char* field, double fallback = 0) {
    auto f = o.find("fields");
    if (f == o.end() || !f->is_object()) return fallback;
    auto v = f->find(field);
    return v != f->end() && v->is_number() ? v->get<double>() : fallback;
}
bool Has(const json& o, const char* field) {
    auto f = o.find("fields");
    return f != o.end() && f->is_object() && f->contains(field) && (*f)[field].is_number();
}
std::string Text(const json& o, const char* field) {
    auto f = o.find("fields");
    if (f == o.end() || !f->is_object()) return std::string();
    auto v = f->find(field);
    return v != f->end() && v->is_string() ? v->get<std::string>() : std::string();
}
const json* PerLayer(const json& o, const char* name, const std::string& layer) {
    auto p = o.find("perIndex");
    if (p == o.end() || !p->is_object()) return nullptr;
    auto f = p->find(name);
    if (f == p->end() || !f->is_object()) return nullptr;
    auto v = f->find(layer);
    return v != f->end() && v->is_number() ? &*v : nullptr;
}
bool HasNet(const json& o) {
    auto f = o.find("fields");
    if (f == o.end() || !f->is_object()) return false;
    auto n = f->find("Net");
    return n != f->end() && n->is_object() && n->value("ref", 0) != 0;
}

// A pad's copper on one layer, as the host reads its stack (the simple
// stack keeps its values in the top entries; absent sizes are the kind's
// default of 60 mil).
std::pair<double, double> PadSizeOn(const json& pad, const std::string& layer) {
    const int mode = static_cast<int>(Num(pad, "StackMode", 0));
    std::string side = layer == "TopLayer" ? "Top" : layer == "BottomLayer" ? "Bot" : "Mid";
    if (mode == 0) side = "Top";
    double w = Num(pad, (side + "XSize").c_str(), 600000), h = Num(pad, (side + "YSize").c_str(), 600000);
    if (mode != 0) {
        if (const json* v = PerLayer(pad, "XSizeOnLayer", layer)) w = v->get<double>();
        if (const json* v = PerLayer(pad, "YSizeOnLayer", layer)) h = v->get<double>();
    }
    return {w, h};
}

bool PadHasCopper(const json& pad, const std::vector<std::string>& copperLayers) {
    const std::string on = Text(pad, "Layer").empty() ? "MultiLayer" : Text(pad, "Layer");
    std::vector<std::string> layers = copperLayers;
    if (on != "MultiLayer") layers = {on};
    for (const std::string& l : layers) {
        const auto [w, h] = PadSizeOn(pad, l);
        if (w > 0 && h > 0) return true;
    }
    return false;
}

// The copper centre of a pad: its place moved by its X offset along its
// own turn.
std::pair<double, double> CopperCentre(const json& pad) {
    const std::string on = Text(pad, "Layer").empty() ? "MultiLayer" : Text(pad, "Layer");
    double offset = 0;
    const int mode = static_cast<int>(Num(pad, "StackMode", 0));
    if (const json* v = PerLayer(pad, "XPadOffsetOnLayer", mode == 0 || on == "MultiLayer" ? "TopLayer" : on))
        offset = v->get<double>();
    const double a = Num(pad, "Rotation") * M_PI / 180.0;
    return {Num(pad, "X") + offset * std::cos(a), Num(pad, "Y") + offset * std::sin(a)};
}

struct TArcRecord {
    double cx = 0, cy = 0, r = 0;
};
// The 28 bytes after an arc's vertex: centre, radius and angles (little-endian).
bool DecodeArc(const json& record, TArcRecord& arc) {
    if (!record.is_array() || record.size() < 4 || record[0] != 1 || !record[3].is_string()) return false;
    const std::string hex = record[3].get<std::string>();
    if (hex.size() < 24) return false;
    uint8_t b[12];
    for (int i = 0; i < 12; ++i) b[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    int32_t v[3];
    std::memcpy(v, b, sizeof v);
    arc = {static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2])};
    return true;
}

void Walk(const json& objects, const std::function<void(const json&, const json*)>& visit, const json* parent = nullptr) {
    if (!objects.is_array()) return;
    for (const json& o : objects) {
        visit(o, parent);
        if (o.contains("objects")) Walk(o["objects"], visit, &o);
    }
}

struct TBox {
    double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
    void Add(double x, double y) { x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y); }
    bool Empty() const { return x1 > x2; }
    double Size() const { return std::max(x2 - x1, y2 - y1); }
    // How far (x, y) lies outside the box; 0 inside.
    double Outside(double x, double y) const {
        return std::hypot(std::max({x1 - x, 0.0, x - x2}), std::max({y1 - y, 0.0, y - y2}));
    }
};

// ---------------------------------------------------------------------------
// The rows.

enum class TFormat { Cadstar, Yzan };

struct TCopperAt {
    const char* Component;  // designator
    const char* Pad;
    const char* From;       // the designator of the component the place is taken from
    double XMil, YMil;
    // Where given: the copper's extent along the board's X and Y (the pad's
    // size turned by its rotation), its hole, and the sides that have copper
    // ("T", "B" or "TB").
    double WMil = -1, HMil = -1, HoleMil = -1;
    const char* Sides = nullptr;
};

struct TRow {
    const char* Name;
    const char* Root;  // "realdata", "fixtures" or "examples"
    const char* Path;
    TFormat Format;
    std::vector<TCopperAt> CopperAt = {};
    bool InsideOutline = true;  // false where the file itself places copper over the board's edge
};

const std::vector<TRow> kRows = {
    {"CadstarCC2511Layout", "realdata", "cadstar/CC2511_USB_Dongle/CC2511_USB_Dongle_1_3.cpa", TFormat::Cadstar,
     // A quad flat pack's bullet pads, longer on one side, and a
     // connector's on the other side of the board.
     // The bullets of each of its four rows, the drilled and the surface
     // pads of its centre grid, a connector's pegs, and an oval, a
     // rectangle and a fiducial, as a peer reads them.
     {{"U1", "32", "P3", 260.496, -189.575, 29, 11, 0, "T"},
      {"U1", "1", "P3", 291.260, -297.504, 11, 29, 0, "T"},
      {"U1", "10", "P3", 479.504, -268.315, 29, 11, 0, "T"},
      {"U1", "19", "P3", 448.740, -78.496, 11, 29, 0, "T"},
      {"U1", "28", "P3", 260.496, -110.835, 29, 11, 0, "T"},
      {"U1", "37", "P3", 310.945, -248.630, 30, 30, 14, "TB"},
      {"U1", "38", "P3", 310.945, -219.102, 30, 30, 0, "T"},
      {"P5", "1", "P3", 395.0, -578.5, 30, 115, 0, "B"},
      {"P5", "2", "P3", 395.0, -439.5, 30, 115, 0, "B"},
      {"P1", "5", "P3", 172.0, -782.0, 120, 120, 90, "TB"},
      {"P1", "7", "P3", 308.0, -782.0, 5, 5, 59, "TB"},
      {"C21", "1", "P3", 588.0, -372.0, 66.748, 51, 0, "T"},
      {"X2", "1", "P3", 492.945, 93.567, 55, 51, 0, "T"},
      {"FM1", "1", "P3", 232.0, -588.0, 64.961, 64.961, 0, "T"}}},
    {"CadstarLibraryExport", "realdata", "cadstar/UL_2014-04-28_22-43-04.cpa", TFormat::Cadstar},
    // Pads longer on one side, placed turned (FM1) and on the other side
    // of the board (FM2), from FM1's origin.
    {"CadstarBoardGeometry", "fixtures", "cadstar/layout_board_geometry.cpa", TFormat::Cadstar,
     {{"FM1", "1", "FM1", 9.0, 0},
      {"FM1", "2", "FM1", 0, 26.870},
      {"FM2", "1", "FM1", 393.701, 384.701},
      {"FM2", "2", "FM1", 366.831, 393.701}}},
    {"CadstarLibraryBoardGeometry", "fixtures", "cadstar/library_board_geometry.cpa", TFormat::Cadstar},
    {"CadstarComponentsNets", "fixtures", "cadstar/layout_components_nets.cpa", TFormat::Cadstar},
    // A mirrored component whose pad the file puts 9 mil beyond the outline.
    {"CadstarEveryRecord", "fixtures", "cadstar/layout_every_record.cpa", TFormat::Cadstar, {}, false},
    {"CadstarFourLayers", "fixtures", "cadstar/layout_four_layers.cpa", TFormat::Cadstar},
    {"CadstarLibraryFootprint", "fixtures", "cadstar/library_footprint.cpa", TFormat::Cadstar},
    {"CadstarPcbLibrary", "fixtures", "cadstar/pcb_library.cpa", TFormat::Cadstar},
    {"YzanDemoBoard", "examples", "yzan/demo-board.pcb", TFormat::Yzan},
    {"YzanDemoParts", "examples", "yzan/demo-parts.lia", TFormat::Yzan},
    {"YzanSurfacePads", "fixtures", "yzan/surface_pads.pcb", TFormat::Yzan},
    // A flipped and turned pattern whose pad the file puts beyond the outline.
    {"YzanDesignPrimitives", "fixtures", "yzan/design_primitives.pcb", TFormat::Yzan, {}, false},
    {"YzanDesignLayers", "fixtures", "yzan/design_layers.pcb", TFormat::Yzan},
    {"YzanLibrary", "fixtures", "yzan/library.lia", TFormat::Yzan},
    {"YzanSurfacePadsLibrary", "fixtures", "yzan/surface_pads.lia", TFormat::Yzan},
    {"YzanFootprintPrimitives", "fixtures", "yzan/footprint_primitives.lia", TFormat::Yzan},
    {"YzanBoard", "fixtures", "yzan/bastion/board.pcb", TFormat::Yzan},
    {"YzanDesign1", "fixtures", "yzan/legacy/design1.pcb", TFormat::Yzan},
    {"YzanDesign1Mm", "fixtures", "yzan/legacy/design1_mm.pcb", TFormat::Yzan},
    {"YzanLib1", "fixtures", "yzan/legacy/lib1.lia", TFormat::Yzan},
};

void PrintTo(const TRow& row, std::ostream* out) { *out << row.Path; }

std::string PathOf(const TRow& row) {
    const std::string root = std::string(row.Root) == "realdata" ? std::string(QUORIN_REALDATA_DIR)
                             : std::string(row.Root) == "fixtures"
                                 ? std::string(QUORIN_FIXTURES_DIR)
                                 : std::string(QUORIN_TEST_SOURCE_DIR) + "/examples";
    return root + "/" + row.Path;
}

class BoardGeometry : public ::testing::TestWithParam<TRow> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "board-geometry-XXXXXX").string();
        root_ = std::string(::mkdtemp(pattern.data())) + "/";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    std::string root_;
};

TEST_P(BoardGeometry, CopperArcsAndHolesLieWhereTheFilePutsThem) {
    const TRow& row = GetParam();
    const std::string source = PathOf(row);
    if (std::string(row.Root) == "realdata") QUORIN_NEED_REALDATA(source);
    ASSERT_TRUE(fs::exists(source)) << source;
    // A copy of its own, so that the import writes beside it.
    const std::string copy = root_ + fs::path(source).filename().string();
    fs::copy_file(source, copy);
    const quorintest::QuorinRun run = quorintest::RunQuorinProgram(std::string(QUORIN_SYSTEM_DIR) + "/../", root_,
                                                                   {"import", copy, "--out", root_ + "out"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    std::vector<std::string> documents;
    for (const std::string& d : quorintest::LinesAfter(run.out, "  Document: "))
        if (d.size() > 7 && (d.rfind(".PcbDoc") == d.size() - 7 || d.rfind(".PcbLib") == d.size() - 7))
            documents.push_back(d);
    ASSERT_FALSE(documents.empty()) << run.out;

    const TRecord file = ReadRecords(quorintest::ReadWholeFile(source));
    const size_t drilledInFile = row.Format == TFormat::Cadstar ? CadstarDrilledPads(file) : YzanDrilledPads(file);
    size_t drilled = 0;
    for (const std::string& path : documents) {
        SCOPED_TRACE(path);
        const json doc = json::parse(quorintest::ReadWholeFile(path));
        ASSERT_TRUE(doc.contains("objects")) << path;
        const json& objects = doc["objects"];
        std::vector<std::string> copper;
        if (doc.contains("board") && doc["board"].contains("layers"))
            for (const json& l : doc["board"]["layers"]) {
                const std::string name = l.value("layer", "");
                if (name == "TopLayer" || name == "BottomLayer" || name.rfind("MidLayer", 0) == 0) copper.push_back(name);
            }
        if (copper.empty()) copper = {"TopLayer", "BottomLayer"};

        // The board: its outline, else what its copper and components cover
        // (pads, vias, track ends, component origins).
        TBox board, outline;
        for (const json& o : objects)
            if (o.value("kind", "") == "BoardOutline" && o.contains("outline") && o["outline"].size() > 3)
                for (const json& v : o["outline"]) outline.Add(v[1].get<double>(), v[2].get<double>());
        board = outline;
        if (outline.Empty())
            Walk(objects, [&](const json& o, const json*) {
                const std::string kind = o.value("kind", "");
                if (kind != "Pad" && kind != "Via" && kind != "Track" && kind != "Component") return;
                for (const auto& [x, y] : {std::pair{"X", "Y"}, {"X2", "Y2"}})
                    if (Has(o, x) && Has(o, y)) board.Add(Num(o, x), Num(o, y));
            });
        if (board.Empty()) continue;
        const double size = std::max(board.Size(), 100 * cMil);

        std::map<std::string, const json*> byDesignator;
        Walk(objects, [&](const json& o, const json* parent) {
            const std::string kind = o.value("kind", "");
            const std::string id = kind + " #" + std::to_string(o.value("id", 0));
            // Arcs of outlines: both ends on the circle.
            if (o.contains("outline") && o["outline"].is_array()) {
                const json& records = o["outline"];
                for (size_t i = 0; i + 1 < records.size(); ++i) {
                    TArcRecord arc;
                    if (!DecodeArc(records[i], arc)) continue;
                    const double start = std::hypot(records[i][1].get<double>() - arc.cx, records[i][2].get<double>() - arc.cy);
                    const double end = std::hypot(records[i + 1][1].get<double>() - arc.cx, records[i + 1][2].get<double>() - arc.cy);
                    EXPECT_NEAR(start, arc.r, 0.5 * cMil) << id << " arc " << i << " starts off its circle";
                    EXPECT_NEAR(end, arc.r, 0.5 * cMil) << id << " arc " << i << " ends off its circle";
                    if (arc.r <= size) {
                        EXPECT_LE(board.Outside(arc.cx, arc.cy), size) << id << " arc " << i << " has its centre far off";
                    }
                }
                for (const json& v : records)
                    EXPECT_LE(board.Outside(v[1].get<double>(), v[2].get<double>()), size) << id << " vertex far off";
            }
            if (kind == "Component" && parent == nullptr && o.contains("objects") && o.contains("fields")) {
                const json& fields = o["fields"];
                const int name = fields.contains("NameText") ? fields["NameText"].value("ref", 0) : 0;
                for (const json& c : o["objects"])
                    if (c.value("id", -1) == name) byDesignator[Text(c, "Text")] = &o;
            }
            if (kind == "Pad") {
                const double hole = Num(o, "HoleSize", 300000);
                if (hole > 0) ++drilled;
                if (HasNet(o) || hole <= 0) {
                    EXPECT_TRUE(PadHasCopper(o, copper))
                        << id << " \"" << Text(o, "Name") << "\" has " << (hole <= 0 ? "no hole" : "a net") << " but no copper";
                }
                const auto [cx, cy] = CopperCentre(o);
                if (row.InsideOutline && parent && parent->value("kind", "") == "Component" && !outline.Empty()) {
                    EXPECT_EQ(outline.Outside(cx, cy), 0.0) << id << " \"" << Text(o, "Name") << "\" lies outside the board";
                }
            }
            if (kind == "Via" && HasNet(o)) {
                EXPECT_GT(Num(o, "Size", 500000), 0) << id << " has a net but no copper";
            }
            if (kind == "Arc" && Num(o, "Radius") > size) return;
            for (const auto& [x, y] : {std::pair{"X", "Y"}, {"X2", "Y2"}}) {
                if (Has(o, x) && Has(o, y)) {
                    EXPECT_LE(board.Outside(Num(o, x), Num(o, y)), size) << id << " (" << x << ", " << y << ") far off";
                }
            }
        });

        for (const TCopperAt& at : row.CopperAt) {
            ASSERT_TRUE(byDesignator.count(at.Component) && byDesignator.count(at.From)) << at.Component << ", " << at.From;
            const json& from = *byDesignator[at.From];
            const json* pad = nullptr;
            for (const json& c : (*byDesignator[at.Component])["objects"])
                if (c.value("kind", "") == "Pad" && Text(c, "Name") == at.Pad) pad = &c;
            ASSERT_NE(pad, nullptr) << at.Component << " pad " << at.Pad;
            const auto [x, y] = CopperCentre(*pad);
            EXPECT_NEAR((x - Num(from, "X")) / cMil, at.XMil, 0.5) << at.Component << " pad " << at.Pad;
            EXPECT_NEAR((y - Num(from, "Y")) / cMil, at.YMil, 0.5) << at.Component << " pad " << at.Pad;
            if (at.Sides) {
                const std::string on = Text(*pad, "Layer").empty() ? "MultiLayer" : Text(*pad, "Layer");
                std::string sides;
                for (const auto& [layer, letter] : {std::pair{"TopLayer", "T"}, {"BottomLayer", "B"}}) {
                    if (on != "MultiLayer" && on != layer) continue;
                    const auto [w, h] = PadSizeOn(*pad, layer);
                    if (w > 0 && h > 0) sides += letter;
                }
                EXPECT_EQ(sides, at.Sides) << at.Component << " pad " << at.Pad << ": the sides with copper";
            }
            if (at.WMil >= 0) {
                const std::string on = Text(*pad, "Layer").empty() ? "MultiLayer" : Text(*pad, "Layer");
                const auto [w, h] = PadSizeOn(*pad, on == "MultiLayer" ? "TopLayer" : on);
                const double a = Num(*pad, "Rotation") * M_PI / 180.0;
                const double ex = std::abs(w * std::cos(a)) + std::abs(h * std::sin(a));
                const double ey = std::abs(w * std::sin(a)) + std::abs(h * std::cos(a));
                EXPECT_NEAR(ex / cMil, at.WMil, 0.5) << at.Component << " pad " << at.Pad << ": the copper along X";
                EXPECT_NEAR(ey / cMil, at.HMil, 0.5) << at.Component << " pad " << at.Pad << ": the copper along Y";
            }
            if (at.HoleMil >= 0) {
                const double hole = Text(*pad, "Layer").empty() || Text(*pad, "Layer") == "MultiLayer"
                                        ? Num(*pad, "HoleSize", 300000)
                                        : 0;
                EXPECT_NEAR(hole / cMil, at.HoleMil, 0.5) << at.Component << " pad " << at.Pad << ": the hole";
            }
        }
    }
    EXPECT_EQ(drilled, drilledInFile) << "pads with a hole against pads the file drills";
}

INSTANTIATE_TEST_SUITE_P(Files, BoardGeometry, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<TRow>& info) { return std::string(info.param.Name); });

}  // namespace
