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

// The words of a line, split at blanks (a carriage return ends the line).
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool IsNumber(const std::string& w) {
    char* end = nullptr;
    std::strtod(w.c_str(), &end);
    return !w.empty() && end == w.c_str() + w.size();
}

// PADS: the pins of the placed parts (each part's decal: after an "@" in
// the part line, else the part type's decal of the part's index among its
// alternatives, five fields from the end) whose pad stack ("PAD pin n",
// else the decal's "PAD 0") drills, on its own line or a pad line's. A
// pad line's drill is the number
// before its plated flag (P or N), else the last number past the fields
// of its shape.
size_t PadsDrilledPads(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(Words(line));
    }
    auto drillOf = [](const std::vector<std::string>& w) {
        if (w.size() < 3) return 0.0;
        for (size_t i = 4; i < w.size(); ++i)
            if ((w[i] == "P" || w[i] == "N") && IsNumber(w[i - 1])) return std::strtod(w[i - 1].c_str(), nullptr);
        const std::string& shape = w[2];
        const size_t fields = shape == "A" ? 1 : shape == "OF" || shape == "RF" ? 3 : shape == "RT" || shape == "ST" ? 4 : 0;
        size_t numbers = 0;
        while (3 + numbers < w.size() && IsNumber(w[3 + numbers])) ++numbers;
        return numbers > fields ? std::strtod(w[2 + numbers].c_str(), nullptr) : 0.0;
    };
    struct TDecal {
        size_t Pins = 0;
        std::map<int, bool> Drilled;  // by pin, 0 for every pin without its own
    };
    std::map<std::string, TDecal> decals;
    std::map<std::string, std::string> decalOfType;
    std::string section;
    size_t i = 0;
    auto sectionOf = [](const std::vector<std::string>& w) {
        return !w.empty() && w[0].size() > 2 && w[0].front() == '*' && w[0].back() == '*' && w[0] != "*REMARK*" ? w[0] : std::string();
    };
    struct TPart {
        std::string Type;  // or type@decal
        size_t Alternative = 0;
    };
    std::vector<TPart> parts;
    size_t jumperEnds = 0;
    while (i < lines.size()) {
        const std::vector<std::string>& w = lines[i];
        if (const std::string s = sectionOf(w); !s.empty()) {
            section = s;
            ++i;
            continue;
        }
        if (w.empty() || w[0] == "*REMARK*") {
            ++i;
            continue;
        }
        if (section == "*PARTDECAL*" && w.size() >= 7 && !IsNumber(w[1]) && IsNumber(w[2]) && IsNumber(w[3]) &&
            IsNumber(w[4]) && IsNumber(w[5]) && IsNumber(w[6])) {
            // NAME UNITS X Y PIECES TERMINALS STACKS [TEXTS [LABELS]]: the
            // terminals ("T" and their place) are the last lines before the
            // stacks, which follow each other.
            TDecal& decal = decals[w[0]];
            auto isStack = [&](size_t k) { return lines[k].size() >= 3 && lines[k][0] == "PAD" && IsNumber(lines[k][1]); };
            auto isTerminal = [&](size_t k) {
                const std::vector<std::string>& t = lines[k];
                return t.size() >= 4 && t[0].size() > 1 && t[0][0] == 'T' && IsNumber(t[0].substr(1));
            };
            ++i;
            for (; i < lines.size() && !isStack(i); ++i)
                if (!lines[i].empty()) decal.Pins = isTerminal(i) ? decal.Pins + 1 : 0;
            while (i < lines.size() && isStack(i)) {
                const std::vector<std::string>& head = lines[i];
                const int pin = std::atoi(head[1].c_str());
                const size_t count = static_cast<size_t>(std::atoi(head[2].c_str()));
                // The stack's line may give its drill after the plated flag.
                bool drilled = head.size() >= 5 && IsNumber(head[4]) && std::strtod(head[4].c_str(), nullptr) > 0;
                for (size_t k = 1; k <= count && i + k < lines.size(); ++k) drilled = drilled || drillOf(lines[i + k]) > 0;
                decal.Drilled[pin] = drilled;
                i += count + 1;
            }
            continue;
        }
        // NAME DECALS TYPE ... with four numbers or more from the fourth
        // field (gates, pins and attributes follow on lines of their own).
        if (section == "*PARTTYPE*" && w.size() >= 7 && w[0] != "G" && IsNumber(w[4]) && IsNumber(w[5]) && IsNumber(w[6]))
            decalOfType.emplace(w[0], w[1]);
        // A wire jumper passes through the board at both its ends.
        if (section == "*JUMPER*" && w.size() >= 5 && IsNumber(w[1]) && IsNumber(w[2]) && IsNumber(w[3])) jumperEnds += 2;
        if (section == "*PART*" && w.size() >= 7 && IsNumber(w[2]) && IsNumber(w[3]) && IsNumber(w[4]) &&
            (w[5] == "U" || w[5] == "G"))
            parts.push_back({w[1], w.size() >= 12 ? static_cast<size_t>(std::max(0, std::atoi(w[w.size() - 5].c_str()))) : 0});
        ++i;
    }
    size_t count = jumperEnds;
    for (const TPart& part : parts) {
        std::string decal;
        if (const size_t at = part.Type.find('@'); at != std::string::npos) {
            decal = part.Type.substr(at + 1);
        } else if (auto d = decalOfType.find(part.Type); d != decalOfType.end()) {
            std::istringstream alternatives(d->second);
            for (size_t k = 0; k <= part.Alternative && std::getline(alternatives, decal, ':');) ++k;
        }
        auto found = decals.find(decal);
        if (found == decals.end()) continue;
        for (size_t pin = 1; pin <= found->second.Pins; ++pin) {
            auto own = found->second.Drilled.find(static_cast<int>(pin));
            if (own == found->second.Drilled.end()) own = found->second.Drilled.find(0);
            count += own != found->second.Drilled.end() && own->second;
        }
    }
    return count;
}

// Allegro extracts: the placed pins (of the view of symbol pins, those of
// a symbol without a designator too) whose pad stack has a drill of some size on its
// "~DRILL" layer.
size_t AllegroDrilledPads(const std::string& text) {
    auto split = [](const std::string& line) {
        std::vector<std::string> f;
        std::string cell;
        for (char c : line) {
            if (c == '!') {
                f.push_back(cell);
                cell.clear();
            } else if (c != '\r' && c != '\n') {
                cell += c;
            }
        }
        f.push_back(cell);
        return f;
    };
    std::set<std::string> drilled;
    std::map<std::string, std::string> pins;  // stack by designator, pin and place (a pin has a row per figure)
    std::map<std::string, size_t> header;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> f = split(line);
        if (f.empty()) continue;
        if (f[0] == "A") {
            header.clear();
            for (size_t k = 1; k < f.size(); ++k) header[f[k]] = k;
            continue;
        }
        if (f[0] != "S") continue;
        auto cell = [&](const char* name) {
            auto h = header.find(name);
            return h != header.end() && h->second < f.size() ? f[h->second] : std::string();
        };
        if (header.count("PAD_NAME") && header.count("PADSHAPE1") && cell("LAYER") == "~DRILL" &&
            std::strtod(cell("PADSHAPE1").c_str(), nullptr) > 0)
            drilled.insert(cell("PAD_NAME"));
        if (header.count("PIN_X") && header.count("PAD_STACK_NAME") && header.count("SYM_NAME"))
            pins[cell("REFDES") + "!" + cell("PIN_NUMBER") + "!" + cell("PIN_X") + "!" + cell("PIN_Y")] = cell("PAD_STACK_NAME");
    }
    size_t count = 0;
    for (const auto& [pin, stack] : pins) count += drilled.count(stack);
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

enum class TFormat { Cadstar, Yzan, Pads, Allegro };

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
    double FarMil = 0;          // how far from the board the file itself draws, where that is beyond the board's size
    size_t HolesLost = 0;       // drilled pads of the file the import is known not to make (the row says why)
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
    {"PadsClaySightMk1", "realdata", "pads_pcb/ClaySight_MK1.asc", TFormat::Pads},
    {"PadsClaySightMk2", "realdata", "pads_pcb/PCB_ClaySight_MK2_REV.asc", TFormat::Pads},
    // The file parks 352 of its 373 parts beside the board, and draws three
    // copper cut-outs and a keep-out some 19,500 mil from it.
    {"PadsTmsCarrier", "realdata", "pads_pcb/TMS1mmX19CarrierPADS9.5.asc", TFormat::Pads, {}, false, 25000},
    {"AllegroMotorEncoder", "realdata", "allegro_extract/Open_Breath/motor_encoder_brd.alg", TFormat::Allegro},
    {"AllegroPadstackTest", "realdata", "allegro_extract/cds2f_padstack_test.txt", TFormat::Allegro},
    // Known open: the file's wire jumper J1 is entered by a route whose
    // vertex names no via, and the import makes neither the jumper nor its
    // two drilled ends, without a line in the log.
    {"PadsAllSections", "fixtures", "pads/pcb_all_sections_mils_v2005_2.asc", TFormat::Pads, {}, true, 0, 2},
    {"PadsCornerRadii", "fixtures", "pads/pcb_corner_radii_basic_v10_0.asc", TFormat::Pads},
    {"PadsDecalTexts", "fixtures", "pads/pcb_decal_texts_mils_v2005_2.asc", TFormat::Pads},
    {"PadsJumpers", "fixtures", "pads/pcb_jumpers_mils_v2005_2.asc", TFormat::Pads},
    // Boards without an outline whose one or two parts stand for the board:
    // the files draw their keep-outs, rooms and free texts further off.
    {"PadsKeepoutsRoomsSnaps", "fixtures", "pads/pcb_keepouts_rooms_snaps_mils_v2005_2.asc", TFormat::Pads, {}, true, 2000},
    {"PadsMetric", "fixtures", "pads/pcb_metric_v5_0.asc", TFormat::Pads, {}, true, 1500},
    {"PadsMirroredTwoPinTurns", "fixtures", "pads/pcb_mirrored_two_pin_turns_mils_v2005_2.asc", TFormat::Pads},
    {"PadsNoUnits", "fixtures", "pads/pcb_no_units_v2.asc", TFormat::Pads, {}, true, 1000},
    {"PadsOlderPieceLayout", "fixtures", "pads/pcb_older_piece_layout_basic_v9_0.asc", TFormat::Pads},
    {"PadsPinNamesBoardCircles", "fixtures", "pads/pcb_pin_names_and_board_circles_mils_v2005_2.asc", TFormat::Pads},
    {"PadsRulesBadScopes", "fixtures", "pads/pcb_rules_bad_scopes_mils_v2005_2.asc", TFormat::Pads},
    {"PadsRulesCamMasks", "fixtures", "pads/pcb_rules_cam_masks_mils_v2005_2.asc", TFormat::Pads},
    {"PadsRulesClearance", "fixtures", "pads/pcb_rules_clearance_mils_v2005_2.asc", TFormat::Pads},
    {"PadsRulesFromTos", "fixtures", "pads/pcb_rules_fromtos_mils_v2005_2.asc", TFormat::Pads},
    {"PadsRulesOnlyDiffPair", "fixtures", "pads/pcb_rules_only_diff_pair_mils_v2005_2.asc", TFormat::Pads},
    {"PadsRulesRouting", "fixtures", "pads/pcb_rules_routing_mils_v2005_2.asc", TFormat::Pads},
    {"PadsTextTurns", "fixtures", "pads/pcb_text_turns_mils_v2005_2.asc", TFormat::Pads, {}, true, 1500},
    {"PadsTranslateParts", "fixtures", "pads/pcb_translate_parts_mils_v2005_2.asc", TFormat::Pads},
    {"AllegroBoard", "fixtures", "allegro/board.alg", TFormat::Allegro},
    {"AllegroBoardLf", "fixtures", "allegro/board_lf.alg", TFormat::Allegro},
    {"AllegroBoardShape", "fixtures", "allegro/board_shape.alg", TFormat::Allegro},
    // A pin that names no pad stack: no hole (it had the host's default one).
    {"AllegroObjects", "fixtures", "allegro/objects.alg", TFormat::Allegro},
    {"AllegroOtherViews", "fixtures", "allegro/other_views.alg", TFormat::Allegro},
    {"AllegroPadTurns", "fixtures", "allegro/pad_turns.alg", TFormat::Allegro},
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

    const std::string text = quorintest::ReadWholeFile(source);
    size_t drilledInFile = 0;
    switch (row.Format) {
        case TFormat::Cadstar: drilledInFile = CadstarDrilledPads(ReadRecords(text)); break;
        case TFormat::Yzan: drilledInFile = YzanDrilledPads(ReadRecords(text)); break;
        case TFormat::Pads: drilledInFile = PadsDrilledPads(text); break;
        case TFormat::Allegro: drilledInFile = AllegroDrilledPads(text); break;
    }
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
        const double size = std::max({board.Size(), 100 * cMil, row.FarMil * cMil});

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
    EXPECT_EQ(drilled + row.HolesLost, drilledInFile) << "pads with a hole against pads the file drills";
}

INSTANTIATE_TEST_SUITE_P(Files, BoardGeometry, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<TRow>& info) { return std::string(info.param.Name); });

}  // namespace
