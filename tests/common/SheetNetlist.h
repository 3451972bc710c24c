// The nets a set of saved sheets implies, read from the sheet files the
// host saved (as a user's compile would find them), and their comparison
// with the nets a source file lists.
//
//   quorintest::SheetNetlist saved = quorintest::NetlistOfSheets(files, quorintest::NetScope::Global);
//   quorintest::NetlistComparison c = quorintest::CompareNets(saved.Nets, fileNets);
//   EXPECT_EQ(c.Equal, fileNets.size()) << c.Report();
//
// What joins, on one sheet: a point of an object on a wire (its ends
// included) or on a point of another object; so wires join where one ends
// on another (never where they only cross), and pins join at their
// electrical end (the pin's location moved by its length along its
// orientation). The points: wire vertices, junctions, net labels, power
// objects, cross-sheet connectors, both ends of a port, the sheet entries of
// a sheet symbol on its edge, and the pins each component shows (its
// current part and display mode; hidden pins are left out). Across sheets:
// power objects and cross-sheet connectors of one text always; net labels
// of one text within a sheet, or everywhere under the global scope; ports
// of one name everywhere under the flat and global scopes, and under the
// hierarchical scope each sheet entry with the ports of its name on the
// sheets its sheet symbol names. A net's members are its pins as
// "<designator>.<pin designator>" (pins of a component without designator
// join but are no member), and on request its wire segments; buses are left
// out.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorintest {

enum class NetScope { Flat, Global, Hierarchical };

using NetMembers = std::set<std::string>;

struct SheetNetlist {
    std::vector<NetMembers> Nets;    // nets of at least one member, members sorted
    std::vector<std::string> Notes;  // sheets that could not be read
};

namespace netlist_detail {

using nlohmann::json;

struct Spot {
    int64_t X = 0, Y = 0;
    bool operator<(const Spot& o) const { return X != o.X ? X < o.X : Y < o.Y; }
    bool operator==(const Spot& o) const { return X == o.X && Y == o.Y; }
};

inline int64_t Num(const json& o, const char* key, int64_t fallback = 0) {
    auto v = o.find(key);
    return v != o.end() && v->is_number() ? static_cast<int64_t>(std::llround(v->get<double>())) : fallback;
}
inline std::string Str(const json& o, const char* key) {
    auto v = o.find(key);
    return v != o.end() && v->is_string() ? v->get<std::string>() : std::string();
}
inline bool Flag(const json& o, const char* key) {
    auto v = o.find(key);
    return v != o.end() && v->is_boolean() && v->get<bool>();
}
inline bool At(const json& o, const char* key, Spot& p) {
    auto v = o.find(key);
    if (v == o.end() || !v->is_array() || v->size() < 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) return false;
    p = {static_cast<int64_t>(std::llround((*v)[0].get<double>())), static_cast<int64_t>(std::llround((*v)[1].get<double>()))};
    return true;
}

// Version 2 files give the values shared by a kind once, in "defaults".
inline void FillDefaults(json& doc) {
    const auto defaults = doc.find("defaults");
    if (defaults == doc.end() || !defaults->is_object()) return;
    std::vector<json*> open;
    if (auto objects = doc.find("objects"); objects != doc.end() && objects->is_array())
        for (auto& o : *objects) open.push_back(&o);
    while (!open.empty()) {
        json* o = open.back();
        open.pop_back();
        if (!o->is_object()) continue;
        if (auto kind = o->find("kind"); kind != o->end() && kind->is_string())
            if (auto values = defaults->find(kind->get<std::string>()); values != defaults->end() && values->is_object())
                for (const auto& [key, value] : values->items())
                    if (!o->contains(key)) (*o)[key] = value;
        if (auto kids = o->find("children"); kids != o->end() && kids->is_array())
            for (auto& k : *kids) open.push_back(&k);
    }
}

struct Item {
    std::vector<Spot> points;
    std::vector<std::pair<Spot, Spot>> segments;
    std::vector<std::string> members;  // a pin's "<designator>.<pin>", a wire's segments
};

// Whether p lies on the closed segment a-b.
inline bool OnSegment(Spot a, Spot b, Spot p) {
    if (p.X < std::min(a.X, b.X) || p.X > std::max(a.X, b.X) || p.Y < std::min(a.Y, b.Y) || p.Y > std::max(a.Y, b.Y))
        return false;
    return static_cast<__int128>(b.X - a.X) * (p.Y - a.Y) == static_cast<__int128>(b.Y - a.Y) * (p.X - a.X);
}

inline int Root(std::vector<int>& parent, int i) {
    while (parent[static_cast<size_t>(i)] != i) i = parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
    return i;
}

}  // namespace netlist_detail

// A wire segment as a member: "W(x,y)-(x,y)" in host units, the lesser end
// (by X, then Y) first, so that a file's segment finds its saved wire.
inline std::string SegmentMember(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    if (bx < ax || (bx == ax && by < ay)) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    return "W(" + std::to_string(ax) + "," + std::to_string(ay) + ")-(" + std::to_string(bx) + "," + std::to_string(by) + ")";
}

namespace netlist_detail {
inline std::string SegmentMember(Spot a, Spot b) { return quorintest::SegmentMember(a.X, a.Y, b.X, b.Y); }
}  // namespace netlist_detail

// The nets of the sheets saved at those paths, taken together. With
// segmentsAsMembers every wire segment is a member too (SegmentMember), for
// files whose nets are lists of segments.
inline SheetNetlist NetlistOfSheets(const std::vector<std::string>& sheetFiles, NetScope scope,
                                    bool segmentsAsMembers = false) {
    using namespace netlist_detail;
    SheetNetlist result;
    std::vector<Item> items;
    // Names that join across items: a key ("label:<sheet>:<text>", "power:<text>", ...) and its items.
    std::map<std::string, std::vector<int>> named;
    // Hierarchical scope: the ports of each sheet by file name, and the entries naming a sheet file.
    std::map<std::string, std::map<std::string, std::vector<int>>> portsOfSheet;  // file name (lower case) -> name -> items
    std::vector<std::tuple<std::string, std::string, int>> entries;              // file name, entry name, item
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    auto add = [&](Item item) {
        items.push_back(std::move(item));
        return static_cast<int>(items.size() - 1);
    };
    std::vector<std::pair<size_t, size_t>> sheetItems;  // the items of each sheet: [first, last)
    for (const std::string& file : sheetFiles) {
        std::ifstream in(file, std::ios::binary);
        json doc = json::parse(in, nullptr, false);
        if (!in || doc.is_discarded() || !doc.is_object() || doc.value("format", "") != "QuorinSchematicSheet") {
            result.Notes.push_back(file + ": no saved sheet");
            sheetItems.push_back({items.size(), items.size()});
            continue;
        }
        FillDefaults(doc);
        const std::string sheetKey = std::to_string(sheetItems.size());
        const std::string sheetName = lower(std::filesystem::path(file).filename().string());
        const size_t first = items.size();
        const json& objects = doc.contains("objects") && doc["objects"].is_array() ? doc["objects"] : json::array();
        auto one = [&](Spot p) {
            Item i;
            i.points.push_back(p);
            return add(i);
        };
        for (const json& o : objects) {
            if (!o.is_object()) continue;
            const std::string kind = o.value("kind", "");
            Spot at;
            const bool hasAt = At(o, "Location", at);
            if (kind == "Wire") {
                Item w;
                if (auto v = o.find("Vertices"); v != o.end() && v->is_array())
                    for (const json& q : *v)
                        if (q.is_array() && q.size() >= 2 && q[0].is_number() && q[1].is_number())
                            w.points.push_back({static_cast<int64_t>(std::llround(q[0].get<double>())),
                                                static_cast<int64_t>(std::llround(q[1].get<double>()))});
                for (size_t i = 1; i < w.points.size(); ++i) {
                    w.segments.push_back({w.points[i - 1], w.points[i]});
                    if (segmentsAsMembers) w.members.push_back(SegmentMember(w.points[i - 1], w.points[i]));
                }
                add(w);
            } else if (kind == "Junction" && hasAt) {
                one(at);
            } else if (kind == "NetLabel" && hasAt) {
                const int i = one(at);
                named[(scope == NetScope::Global ? "label::" : "label:" + sheetKey + ":") + Str(o, "Text")].push_back(i);
            } else if (kind == "PowerObject" && hasAt) {
                named["power:" + Str(o, "Text")].push_back(one(at));
            } else if (kind == "CrossSheetConnector" && hasAt) {
                named["power:" + Str(o, "Text")].push_back(one(at));
            } else if (kind == "Port" && hasAt) {
                Item port;
                const int64_t width = Num(o, "Width", 0);
                port.points = {at, Num(o, "Style") >= 4 ? Spot{at.X, at.Y + width} : Spot{at.X + width, at.Y}};
                const int i = add(port);
                const std::string name = Str(o, "Name");
                if (scope == NetScope::Hierarchical)
                    portsOfSheet[sheetName][name].push_back(i);
                else
                    named["port:" + name].push_back(i);
            } else if (kind == "SheetSymbol" && hasAt) {
                const int64_t w = Num(o, "XSize"), h = Num(o, "YSize");
                std::string child;
                if (auto kids = o.find("children"); kids != o.end() && kids->is_array())
                    for (const json& k : *kids)
                        if (k.value("kind", "") == "SheetFileName") child = lower(Str(k, "Text"));
                if (auto kids = o.find("children"); kids != o.end() && kids->is_array())
                    for (const json& k : *kids) {
                        if (k.value("kind", "") != "SheetEntry") continue;
                        const int64_t side = Num(k, "Side"), d = Num(k, "DistanceFromTop");
                        const Spot e = side == 0 ? Spot{at.X, at.Y - d} : side == 1 ? Spot{at.X + w, at.Y - d}
                                                 : side == 2 ? Spot{at.X + d, at.Y} : Spot{at.X + d, at.Y - h};
                        const int i = one(e);
                        if (scope == NetScope::Hierarchical) entries.emplace_back(child, Str(k, "Name"), i);
                        else named["port:" + Str(k, "Name")].push_back(i);
                    }
            } else if (kind == "Component") {
                std::string designator;
                const int64_t part = std::max<int64_t>(Num(o, "CurrentPartID", 1), 1), mode = Num(o, "DisplayMode");
                auto kids = o.find("children");
                if (kids == o.end() || !kids->is_array()) continue;
                for (const json& k : *kids)
                    if (k.value("kind", "") == "Designator") designator = Str(k, "Text");
                for (const json& k : *kids) {
                    Spot p;
                    if (k.value("kind", "") != "Pin" || Flag(k, "IsHidden") || !At(k, "Location", p)) continue;
                    const int64_t owner = Num(k, "OwnerPartId");
                    if (owner > 0 && (owner != part || Num(k, "OwnerPartDisplayMode") != mode)) continue;
                    const int64_t length = Num(k, "PinLength"), turn = Num(k, "Orientation") & 3;
                    const int64_t dx[] = {1, 0, -1, 0}, dy[] = {0, 1, 0, -1};
                    Item pin;
                    pin.points.push_back({p.X + dx[turn] * length, p.Y + dy[turn] * length});
                    if (!designator.empty()) pin.members.push_back(designator + "." + Str(k, "Designator"));
                    add(pin);
                }
            }
        }
        sheetItems.push_back({first, items.size()});
    }

    std::vector<int> parent(items.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto join = [&](int a, int b) { parent[static_cast<size_t>(Root(parent, a))] = Root(parent, b); };
    // On each sheet: points at one place, and points on a segment.
    for (const auto& [first, last] : sheetItems) {
        std::map<Spot, std::vector<int>> byPlace;
        for (size_t i = first; i < last; ++i)
            for (const Spot& p : items[i].points) byPlace[p].push_back(static_cast<int>(i));
        for (const auto& [p, list] : byPlace)
            for (size_t k = 1; k < list.size(); ++k) join(list[0], list[k]);
        for (size_t i = first; i < last; ++i)
            for (const auto& [a, b] : items[i].segments) {
                // The places within the segment's box, then those on it.
                auto from = byPlace.lower_bound(Spot{std::min(a.X, b.X), INT64_MIN});
                for (auto it = from; it != byPlace.end() && it->first.X <= std::max(a.X, b.X); ++it)
                    if (OnSegment(a, b, it->first)) join(static_cast<int>(i), it->second.front());
            }
    }
    for (const auto& [key, list] : named)
        for (size_t k = 1; k < list.size(); ++k) join(list[0], list[k]);
    for (const auto& [child, name, item] : entries) {
        auto sheet = portsOfSheet.find(child);
        if (sheet == portsOfSheet.end()) continue;
        auto ports = sheet->second.find(name);
        if (ports == sheet->second.end()) continue;
        for (int p : ports->second) join(item, p);
    }

    std::map<int, NetMembers> byRoot;
    for (size_t i = 0; i < items.size(); ++i)
        for (const std::string& m : items[i].members) byRoot[Root(parent, static_cast<int>(i))].insert(m);
    for (auto& [root, members] : byRoot) result.Nets.push_back(std::move(members));
    return result;
}

// How the nets of saved sheets stand against the nets a file lists: a file
// net is equal when one saved net holds exactly its pins.
struct NetlistComparison {
    size_t Equal = 0;
    std::vector<std::string> Differences;  // one line per file net that is not equal
    std::string Report() const {
        std::string s;
        for (const std::string& d : Differences) s += d + "\n";
        return s;
    }
};

inline std::string JoinMembers(const NetMembers& m) {
    std::string s;
    for (const std::string& x : m) s += (s.empty() ? "" : " ") + x;
    return s;
}

// fileNets: the file's nets by name, each with its pins.
inline NetlistComparison CompareNets(const std::vector<NetMembers>& saved,
                                     const std::map<std::string, NetMembers>& fileNets) {
    NetlistComparison c;
    std::map<std::string, size_t> netOf;
    for (size_t i = 0; i < saved.size(); ++i)
        for (const std::string& m : saved[i]) netOf[m] = i;
    for (const auto& [name, pins] : fileNets) {
        std::set<size_t> found;
        NetMembers loose;
        for (const std::string& p : pins) {
            auto it = netOf.find(p);
            if (it == netOf.end()) loose.insert(p);
            else found.insert(it->second);
        }
        if (loose.empty() && found.size() == 1 && saved[*found.begin()] == pins) {
            ++c.Equal;
            continue;
        }
        std::string line = "net " + name + " {" + JoinMembers(pins) + "}:";
        if (!loose.empty()) line += " pins on no saved sheet {" + JoinMembers(loose) + "};";
        if (found.size() > 1) line += " split into " + std::to_string(found.size()) + " saved nets;";
        for (size_t n : found) {
            NetMembers extra;
            for (const std::string& m : saved[n])
                if (!pins.count(m)) extra.insert(m);
            if (!extra.empty()) line += " joined with {" + JoinMembers(extra) + "};";
        }
        c.Differences.push_back(line);
    }
    return c;
}

}  // namespace quorintest
