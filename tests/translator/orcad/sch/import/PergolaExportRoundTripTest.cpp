// Designs of other formats and of our own written as Capture designs and
// read back: import, `quorin export` to a design, import again, compared
// sheet by sheet on the dumps of the two imports.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <algorithm>
#include <array>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <map>
#include <regex>
#include <set>
#include <tuple>

#include "PergolaTestHelper.h"
#ifdef PW_CIRCUIT_WRITER
#include "PWCircuitWriter.h"
#include "RT_Runtime.h"
#include "Registry.h"
#endif
#include "RealData.h"
#include "SheetNetlist.h"
#include "SCHExport.h"
#include "SchUtil.h"

namespace {

namespace fs = std::filesystem;
using pgtest::Contains;

// The lines of a dump that start with the kind, in order, without the
// library's name (the second import names it after the design written) and
// without colours (the record's palette does not hold every host colour).
std::vector<std::string> Lines(const std::string& dump, const std::string& kind) {
    return pgtest::DumpLines(dump, kind, {"SourceLibraryName=\"[^\"]*\" ", "Color=0x[0-9A-F]+ "});
}

class PergolaExportRoundTrip : public ::testing::Test {
protected:
    // The folder of the project the import made; empty when it failed.
    std::string Import(const std::string& file, const std::string& out) {
        const pgtest::Outcome run = quorin_.Run({"import", file, "--out", out});
        EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
        return run.exitCode == 0 ? out + "Imported " + fs::path(file).stem().string() + ".PrjPcb/" : std::string();
    }
    // A host project of one sheet (its text) in the folder "host/": the project's path.
    std::string HostProject(const std::string& name, const std::string& sheet, const std::string& text) {
        const std::string folder = quorin_.Work() + "host/";
        fs::create_directories(folder);
        std::ofstream(folder + name + ".PrjPcb") << R"({"format": "QuorinProject", "version": 1, "kind": "PCBPROJECT",
            "documents": [{"path": ")" + sheet + R"(", "kind": "SCH"}]})";
        std::ofstream(folder + sheet) << text;
        return folder + name + ".PrjPcb";
    }
    // The project of a folder imported exported again into "again/": the design's path.
    std::string ExportAgain(const std::string& folder, const std::string& name) {
        const std::string again = quorin_.Work() + "again/" + name + ".DSN";
        fs::create_directories(quorin_.Work() + "again");
        const pgtest::Outcome run = quorin_.Run({"export", folder + name + ".PrjPcb", "--to", again});
        EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
        return again;
    }
    // The host's System folder of this test's install.
    fs::path SystemFolder() const { return fs::path(quorin_.Work()).parent_path().parent_path() / "install" / "System"; }
    // Puts the CADSTAR import plug-in beside the Capture one; false when it is not built.
    bool WithCadstarImporter() const {
#ifdef CORBEL_LIBRARY
        fs::copy_file(CORBEL_LIBRARY, SystemFolder() / "Corbel.IWZ", fs::copy_options::overwrite_existing);
        return true;
#else
        return false;
#endif
    }
    pgtest::Quorin quorin_;
};

// Two wires that meet at (40,60), the label "SIG" where they meet.
void LabelWhereWiresMeet(TDboDesign& d) {
    pgtest::FillLib1(d);
    auto* view = new TDboViewDirEntry(&d);
    view->Name = view->Schematics.ViewName = "SCHEMATIC1";
    d.AddView(view);
    auto* page = new TDboPage(&d);
    page->PageName = "A";
    view->Schematics.AddPage(page);
    pgtest::AddWire(d, *page, 10, 60, 40, 60);
    TDboWire* right = pgtest::AddWire(d, *page, 40, 60, 90, 60);
    auto* label = right->Aliases.AddNew();
    label->LocationX = 40, label->LocationY = 60, label->Name = "SIG";
}

TEST_F(PergolaExportRoundTrip, ALabelWhereWiresMeetComesBackOnce) {
    const std::string dsn = quorin_.Work() + "Meet.DSN";
    pgtest::SaveLibrary(dsn, LabelWhereWiresMeet);
    const std::string first = Import(dsn, quorin_.Work() + "first/");
    ASSERT_FALSE(first.empty());
    const std::string target = quorin_.Work() + "Meet2.DSN";
    const pgtest::Outcome run = quorin_.Run({"export", first + "Meet.PrjPcb", "--to", target});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    const std::string second = Import(target, quorin_.Work() + "second/");
    ASSERT_FALSE(second.empty());
    const std::vector<std::string> before = Lines(quorin_.Dump(first + "A.SchDoc"), "NetLabel");
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(Lines(quorin_.Dump(second + "A.SchDoc"), "NetLabel"), before);
}

// The values of one field of the lines, sorted.
std::vector<std::string> Field(const std::vector<std::string>& lines, const std::string& name) {
    std::vector<std::string> values;
    const std::regex field(" " + name + "=(\"[^\"]*\"|[^ ]*)");
    for (const std::string& line : lines) {
        std::smatch m;
        values.push_back(std::regex_search(line, m, field) ? m.str(1) : "<none>");
    }
    std::sort(values.begin(), values.end());
    return values;
}

// The real CADSTAR design of four sheets: every part comes back with its
// designator and library reference, and every label, port, power object and
// sheet symbol with its name.
TEST_F(PergolaExportRoundTrip, TheRealCadstarDesignComesBackWithItsParts) {
    const std::string csa = std::string(QUORIN_REALDATA_DIR) + "/cadstar/CC2511_USB_Dongle/CC2511_USB_Dongle_1_3.csa";
    QUORIN_NEED_REALDATA(csa);
    if (!WithCadstarImporter()) GTEST_SKIP() << "the CADSTAR import plug-in is not built";
    const std::string first = Import(csa, quorin_.Work() + "first/");
    ASSERT_FALSE(first.empty());
    const std::string target = quorin_.Work() + "Dongle.DSN";
    const pgtest::Outcome run = quorin_.Run({"export", first + "CC2511_USB_Dongle_1_3.PrjPcb", "--to", target});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    const std::string second = Import(target, quorin_.Work() + "second/");
    ASSERT_FALSE(second.empty());
    std::ifstream log(second + "Dongle.LOG");
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_FALSE(Contains(text, "not found in the cache")) << text;
    size_t components = 0;
    const struct {
        const char* kind;
        const char* field;
    } kinds[] = {{"Component", "LibReference"}, {"  Designator", "Text"}, {"NetLabel", "Text"},
                 {"Port", "Name"},              {"PowerObject", "Text"},  {"  SheetName", "Text"}};
    for (const char* sheet : {"TOP LEVEL.SchDoc", "RF-SoC.SchDoc", "SoC Periferials.SchDoc", "VOLTAGE REGULATOR.SchDoc"}) {
        const std::string before = quorin_.Dump(first + sheet), after = quorin_.Dump(second + sheet);
        components += Lines(before, "Component").size();
        for (const auto& k : kinds)
            EXPECT_EQ(Field(Lines(after, k.kind), k.field), Field(Lines(before, k.kind), k.field))
                << sheet << " " << k.kind;
    }
    // The design's own count of its parts (its CADSTAR file places 59).
    EXPECT_EQ(components, 59u);
}

// ---------------------------------------------------------------------------
// Sheets compared object by object

// One object of a dump: what must come back as it was (kind, texts, styles,
// palette colour, font) and its places in mil, which may move by less than
// the 10 mil a Capture coordinate holds.
struct Item {
    std::string key;
    std::vector<double> at;
};

std::string FieldOf(const std::string& line, const std::string& name) {
    std::smatch m;
    const std::regex field(" " + name + "=(\"[^\"]*\"|\\([^)]*\\)|\\[[^\\]]*\\]|[^ ]*)");
    return std::regex_search(line, m, field) ? m.str(1) : std::string();
}

// Every "...mil" number of the text, in order.
std::vector<double> Mils(const std::string& text) {
    std::vector<double> values;
    const std::regex mil("(-?[0-9]+(\\.[0-9]+)?)mil");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), mil); it != std::sregex_iterator(); ++it)
        values.push_back(std::stod((*it)[1]));
    return values;
}

// The colour a host colour comes back as: the palette's colour of the index
// it goes out as; black goes out as the default and is not compared.
std::string Palette(const std::string& hex) {
    if (hex.empty()) return "";
    const int32_t colour = static_cast<int32_t>(std::stol(hex, nullptr, 16));
    const int index = MapDboColor(colour);
    if (index == cDboDefaultColor) return "default";
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", DboPaletteColor(index));
    return text;
}

// The font's face and size, without its number in the document's table.
std::string FontOf(const std::string& line) {
    std::smatch m;
    return std::regex_search(line, m, std::regex(" FontId=[0-9]+ (\\([^)]*\\))")) ? m.str(1) : std::string();
}

// A wire's segments between its vertices, each cut where another segment
// of the sheet ends on it or at one of the points given; ends in order.
std::vector<Item> Segments(const std::vector<std::string>& wires, const std::string& kind,
                           std::set<std::pair<double, double>> ends) {
    std::vector<std::array<double, 4>> raw;
    for (const std::string& line : wires) {
        const std::vector<double> v = Mils(FieldOf(line, "Vertices"));
        for (size_t i = 0; i + 3 < v.size(); i += 2) {
            raw.push_back({v[i], v[i + 1], v[i + 2], v[i + 3]});
            ends.insert({v[i], v[i + 1]});
            ends.insert({v[i + 2], v[i + 3]});
        }
    }
    std::vector<Item> items;
    for (const auto& s : raw) {
        std::vector<std::pair<double, double>> cuts{{s[0], s[1]}, {s[2], s[3]}};
        for (const auto& e : ends) {
            const double cross = (s[2] - s[0]) * (e.second - s[1]) - (s[3] - s[1]) * (e.first - s[0]);
            const bool inside = std::fabs(cross) < 1e-6 && e.first >= std::min(s[0], s[2]) &&
                                e.first <= std::max(s[0], s[2]) && e.second >= std::min(s[1], s[3]) &&
                                e.second <= std::max(s[1], s[3]);
            if (inside && e != cuts[0] && e != cuts[1]) cuts.push_back(e);
        }
        std::sort(cuts.begin(), cuts.end());
        for (size_t i = 0; i + 1 < cuts.size(); ++i)
            items.push_back({kind, {cuts[i].first, cuts[i].second, cuts[i + 1].first, cuts[i + 1].second}});
    }
    return items;
}

// The objects of a sheet's dump that the round trip must give back.
std::map<std::string, std::vector<Item>> SheetItems(const std::string& dump) {
    std::map<std::string, std::vector<Item>> items;
    std::vector<std::string> wires, buses;
    // Where the export cuts wires (junctions and pins) and buses (bus entries).
    std::set<std::pair<double, double>> wireCuts, busCuts;
    auto cut = [](std::set<std::pair<double, double>>& cuts, const std::vector<double>& at) {
        for (size_t i = 0; i + 1 < at.size(); i += 2) cuts.insert({at[i], at[i + 1]});
    };
    // A text justified by another point than its corner, which a Capture
    // text cannot be: its kind, its key (the last of the kind) and its
    // justification.
    auto noteJustified = [&](const std::string& kind, const std::string& line) {
        const std::string justification = FieldOf(line, "Justification");
        if (!justification.empty() && justification != "0")
            items["Justified"].push_back({kind + "\t" + items[kind].back().key, {std::stod(justification)}});
    };
    std::string component;  // the key of the component the lines below belong to
    std::string shownPart;  // the part it shows
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        const std::string kind = line.substr(0, line.find(' '));
        const std::string colour = Palette(FieldOf(line, "Color").substr(std::min<size_t>(2, FieldOf(line, "Color").size())));
        if (kind == "Wire") wires.push_back(line);
        else if (kind == "Bus") buses.push_back(line);
        else if (kind == "Junction") {
            items[kind].push_back({kind, Mils(FieldOf(line, "Location"))});
            cut(wireCuts, items[kind].back().at);
        }
        else if (kind == "NetLabel" || kind == "Label") {
            items[kind].push_back({FieldOf(line, "Text") + " " + FieldOf(line, "Orientation") + " " + FontOf(line) +
                                       " " + colour,
                                   Mils(FieldOf(line, "Location"))});
            if (kind == "Label") noteJustified(kind, line);
        }
        else if (kind == "Port") {
            // A Capture port symbol has one width: the port comes back with
            // the end it connects at where it was, its other end moved.
            items[kind].push_back({FieldOf(line, "Name") + " " + FieldOf(line, "Style") + " " + FieldOf(line, "IOType") +
                                       " " + colour,
                                   Mils(FieldOf(line, "Location") + " " + FieldOf(line, "Width"))});
            items[kind].back().at.push_back(std::stoi(FieldOf(line, "Style")) >= 4 ? 1 : 0);
        }
        else if (kind == "PowerObject")
            items[kind].push_back({FieldOf(line, "Text") + " " + FieldOf(line, "Style") + " " +
                                       FieldOf(line, "Orientation") + " " + colour,
                                   Mils(FieldOf(line, "Location"))});
        else if (kind == "BusEntry") {
            items[kind].push_back({kind + " " + colour, Mils(FieldOf(line, "Location") + FieldOf(line, "Corner"))});
            cut(busCuts, items[kind].back().at);
        }
        else if (kind == "SheetSymbol") {
            items[kind].push_back({kind + " " + colour, Mils(FieldOf(line, "Location") + FieldOf(line, "XSize") + " " +
                                              FieldOf(line, "YSize"))});
            component.clear();
        } else if (kind == "CrossSheetConnector")
            items[kind].push_back({FieldOf(line, "Text") + " " + FieldOf(line, "Style") + " " +
                                       FieldOf(line, "Orientation"),
                                   Mils(FieldOf(line, "Location"))});
        else if (kind == "TextFrame" || kind == "Note")
            items[kind].push_back({FieldOf(line, "Text") + " " + FontOf(line), Mils(FieldOf(line, "Location"))});
        else if (line.rfind("  SheetName ", 0) == 0 || line.rfind("  SheetFileName ", 0) == 0) {
            // The file name comes back as the sheet's own name, in its case.
            std::string text = FieldOf(line, "Text");
            std::transform(text.begin(), text.end(), text.begin(), ::toupper);
            // A Capture block places one schematic: of the sheets a symbol
            // places, the first (the export's log names the others).
            if (const size_t cut = text.find(';'); cut != std::string::npos) text = text.substr(0, cut) + "\"";
            items["SheetText"].push_back({line.substr(2, line.find(' ', 2) - 2) + " " + text + " " +
                                              FieldOf(line, "Orientation") + " " + FontOf(line),
                                          Mils(FieldOf(line, "Location"))});
            noteJustified("SheetText", line);
        } else if (line.rfind("  SheetEntry ", 0) == 0)
            items["SheetEntry"].push_back({FieldOf(line, "Name") + " side " + FieldOf(line, "Side") + " " +
                                               FieldOf(line, "IOType"),
                                           Mils(FieldOf(line, "DistanceFromTop"))});
        else if (kind == "Component") {
            component = FieldOf(line, "LibReference") + " " + FieldOf(line, "Orientation") + " " +
                        FieldOf(line, "IsMirrored") + " part " + FieldOf(line, "CurrentPartID");
            shownPart = FieldOf(line, "CurrentPartID");
            items[kind].push_back({component, {}});
        } else if (line.rfind("  Designator ", 0) == 0 && !component.empty()) {
            // The designator names its component's pins below.
            component += " " + FieldOf(line, "Text");
            items["Component"].back().key = component;
            if (FieldOf(line, "IsHidden") != "True")
            {
                items["Designator"].push_back({component + " " + FieldOf(line, "Orientation") + " " + FontOf(line) +
                                                   " " + colour,
                                               Mils(FieldOf(line, "Location"))});
                noteJustified("Designator", line);
            }
        } else if (line.rfind("  Parameter ", 0) == 0 && !component.empty()) {
            // A shown parameter of the part, the comment too, comes back
            // shown where it was (an empty one shows nothing).
            if (FieldOf(line, "IsHidden") != "True" && FieldOf(line, "Text") != "\"\"")
            {
                items["Parameter"].push_back({component + " " + FieldOf(line, "Name") + "=" + FieldOf(line, "Text") + " " +
                                                  FieldOf(line, "Orientation") + " " + FontOf(line) + " " + colour,
                                              Mils(FieldOf(line, "Location"))});
                noteJustified("Parameter", line);
            }
        } else if (line.rfind("  Implementation ", 0) == 0 && !component.empty()) {
            // Its footprint (the host spells the kind in either case).
            std::string type = FieldOf(line, "ModelType");
            std::transform(type.begin(), type.end(), type.begin(), ::toupper);
            if (type == "\"PCBLIB\"") items["Footprint"].push_back({component + " " + FieldOf(line, "ModelName"), {}});
        } else if (line.rfind("  Pin ", 0) == 0 && !component.empty()) {
            // The pins of the part shown: a pin the host gives every part
            // comes back in each Capture part, which holds its own pins.
            const std::string owner = FieldOf(line, "OwnerPartId");
            if (owner != "0" && owner != shownPart) continue;
            items["Pin"].push_back({component + " pin " + FieldOf(line, "Designator") + " " + FieldOf(line, "Orientation") +
                                        " " + FieldOf(line, "Electrical"),
                                    Mils(FieldOf(line, "Location"))});
            cut(wireCuts, items["Pin"].back().at);
            std::vector<double> end = items["Pin"].back().at;
            const std::vector<double> length = Mils(FieldOf(line, "PinLength"));
            if (end.size() == 2 && length.size() == 1) {
                const int orientation = std::stoi(FieldOf(line, "Orientation"));
                (orientation % 2 ? end[1] : end[0]) += (orientation < 2 ? 1 : -1) * length[0];
                items["PinEnd"].push_back({"pin end", end});
            }
        }
        else if (line.rfind("  ", 0) != 0)
            component.clear();
    }
    items["Wire"] = Segments(wires, "Wire", wireCuts);
    items["Bus"] = Segments(buses, "Bus", busCuts);
    return items;
}

// The wire ends of a sheet's dump that touch nothing: no pin end, junction,
// power object, port end, net label, bus entry end, sheet entry, connector,
// nor another wire (at its vertex or along it). In mil.
std::vector<std::pair<double, double>> LooseWireEnds(const std::string& dump) {
    using Point = std::pair<double, double>;
    std::vector<Point> points;  // what a wire end may touch, besides wires
    std::vector<std::vector<double>> wires;
    std::vector<double> symbol;  // the sheet symbol the entries below belong to
    std::string shownPart;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        const std::string kind = line.substr(0, line.find(' '));
        const std::vector<double> at = Mils(FieldOf(line, "Location"));
        if (line.rfind("  ", 0) != 0) symbol.clear();
        if (kind == "Wire") {
            wires.push_back(Mils(FieldOf(line, "Vertices")));
        } else if ((kind == "Junction" || kind == "PowerObject" || kind == "NetLabel" ||
                    kind == "CrossSheetConnector") && at.size() == 2) {
            points.push_back({at[0], at[1]});
        } else if (kind == "Port" && at.size() == 2) {
            // Either end, along the port's axis.
            const std::vector<double> width = Mils(FieldOf(line, "Width"));
            const bool vertical = std::stoi(FieldOf(line, "Style")) >= 4;
            points.push_back({at[0], at[1]});
            for (double sign : {1.0, -1.0})
                if (width.size() == 1)
                    points.push_back(vertical ? Point{at[0], at[1] + sign * width[0]}
                                              : Point{at[0] + sign * width[0], at[1]});
        } else if (kind == "BusEntry") {
            const std::vector<double> both = Mils(FieldOf(line, "Location") + FieldOf(line, "Corner"));
            for (size_t i = 0; i + 1 < both.size(); i += 2) points.push_back({both[i], both[i + 1]});
        } else if (kind == "SheetSymbol") {
            symbol = Mils(FieldOf(line, "Location") + FieldOf(line, "XSize") + " " + FieldOf(line, "YSize"));
        } else if (line.rfind("  SheetEntry ", 0) == 0 && symbol.size() == 4) {
            const std::vector<double> d = Mils(FieldOf(line, "DistanceFromTop"));
            if (d.size() != 1) continue;
            const int side = std::stoi(FieldOf(line, "Side"));
            const double x = symbol[0], y = symbol[1];
            points.push_back(side == 0   ? Point{x, y - d[0]}
                             : side == 1 ? Point{x + symbol[2], y - d[0]}
                             : side == 2 ? Point{x + d[0], y}
                                         : Point{x + d[0], y - symbol[3]});
        } else if (kind == "Component") {
            shownPart = FieldOf(line, "CurrentPartID");
        } else if (line.rfind("  Pin ", 0) == 0 && at.size() == 2) {
            const std::string owner = FieldOf(line, "OwnerPartId");
            const std::vector<double> length = Mils(FieldOf(line, "PinLength"));
            if ((owner != "0" && owner != shownPart) || length.size() != 1) continue;
            const int o = std::stoi(FieldOf(line, "Orientation"));
            Point end{at[0], at[1]};
            (o % 2 ? end.second : end.first) += (o < 2 ? 1 : -1) * length[0];
            points.push_back(end);
        }
    }
    auto same = [](Point a, Point b) { return std::fabs(a.first - b.first) < 0.01 && std::fabs(a.second - b.second) < 0.01; };
    auto onSegment = [](Point p, const std::vector<double>& v, size_t i) {
        const double cross = (v[i + 2] - v[i]) * (p.second - v[i + 1]) - (v[i + 3] - v[i + 1]) * (p.first - v[i]);
        return std::fabs(cross) < 0.01 && p.first >= std::min(v[i], v[i + 2]) - 0.01 &&
               p.first <= std::max(v[i], v[i + 2]) + 0.01 && p.second >= std::min(v[i + 1], v[i + 3]) - 0.01 &&
               p.second <= std::max(v[i + 1], v[i + 3]) + 0.01;
    };
    std::vector<Point> loose;
    for (size_t w = 0; w < wires.size(); ++w) {
        const std::vector<double>& v = wires[w];
        if (v.size() < 4) continue;
        for (const Point end : {Point{v[0], v[1]}, Point{v[v.size() - 2], v[v.size() - 1]}}) {
            bool touched = std::any_of(points.begin(), points.end(), [&](Point p) { return same(p, end); });
            for (size_t o = 0; o < wires.size() && !touched; ++o)
                for (size_t i = 0; o != w && i + 3 < wires[o].size() && !touched; i += 2)
                    touched = onSegment(end, wires[o], i);
            if (!touched) loose.push_back(end);
        }
    }
    return loose;
}

// Within the 10 mil of a Capture unit.
bool Near(double a, double b);

// The wire ends of after that touch nothing where no wire end of before was
// loose (within a unit), as "(x,y)" in mil.
std::vector<std::string> NewlyLooseEnds(const std::string& before, const std::string& after) {
    const auto looseBefore = LooseWireEnds(before);
    std::vector<std::string> loose;
    for (const auto& end : LooseWireEnds(after)) {
        const bool wasLoose = std::any_of(looseBefore.begin(), looseBefore.end(), [&](const auto& b) {
            return Near(b.first, end.first) && Near(b.second, end.second);
        });
        char text[64];
        std::snprintf(text, sizeof text, "(%gmil,%gmil)", end.first, end.second);
        if (!wasLoose) loose.push_back(text);
    }
    return loose;
}

// What of before has no match in after, and what of after none in before:
// same key, every place within the 10 mil of a Capture unit.
// Within the 10 mil of a Capture unit.
bool Near(double a, double b) { return std::fabs(a - b) <= 10.0; }

// Two places of an object the same: every one within 10 mil; for a port
// (x, y, width, vertical) one end.
bool SamePlaces(const std::string& kind, const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    if (kind == "Port" && a.size() == 4) {
        if (a[3] != b[3]) return false;
        const int along = a[3] ? 1 : 0, across = 1 - along;
        return Near(a[across], b[across]) &&
               (Near(a[along], b[along]) || Near(a[along] + a[2], b[along] + b[2]));
    }
    for (size_t k = 0; k < a.size(); ++k)
        if (!Near(a[k], b[k])) return false;
    return true;
}

std::vector<std::string> Unmatched(const std::vector<Item>& before, const std::vector<Item>& after,
                                   const std::string& kind = "") {
    std::vector<bool> used(after.size(), false);
    std::vector<std::string> missing;
    auto text = [](const Item& item) {
        std::string t = item.key;
        for (double v : item.at) t += " " + std::to_string(v);
        return t;
    };
    for (const Item& b : before) {
        bool found = false;
        for (size_t i = 0; i < after.size() && !found; ++i) {
            if (used[i] || after[i].key != b.key) continue;
            if (SamePlaces(kind, b.at, after[i].at)) used[i] = found = true;
        }
        if (!found) missing.push_back("- " + text(b));
    }
    for (size_t i = 0; i < after.size(); ++i)
        if (!used[i]) missing.push_back("+ " + text(after[i]));
    return missing;
}

// The first project's sheets (without the templates the importers make).
std::vector<std::string> Sheets(const std::string& folder) {
    std::vector<std::string> sheets;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() == ".SchDoc" && name.find("_template") == std::string::npos) sheets.push_back(name);
    }
    std::sort(sheets.begin(), sheets.end());
    return sheets;
}

// The junction marks of a design's wire ends where only two wire ends meet
// and no pin, cleared: the number of such places marked.
int ClearTwoEndJunctions(TDboDesign& d) {
    int cleared = 0;
    for (int v = 0; v < d.GetViewCount(); ++v)
        for (int p = 0; p < d.GetView(v)->Schematics.Pages.GetCount(); ++p) {
            TDboPage* page = d.GetView(v)->Schematics.Pages.Get(p);
            std::map<std::pair<int, int>, int> ends;
            std::set<std::pair<int, int>> pins, marked;
            for (int i = 0; i < page->WiresAndBuses.GetCount(); ++i) {
                const TDboWireBus* w = page->WiresAndBuses.GetWireBus(i);
                ++ends[{w->StartX, w->StartY}], ++ends[{w->EndX, w->EndY}];
            }
            for (int i = 0; i < page->PartsAndBlocks.GetCount(); ++i)
                if (const auto* part = dynamic_cast<const TDboPart*>(page->PartsAndBlocks.GetItem(i)))
                    for (int k = 0; k < part->PinProps.GetCount(); ++k)
                        pins.insert({part->PinProps.GetPinProps(k)->LocationX, part->PinProps.GetPinProps(k)->LocationY});
            auto two = [&](int x, int y) { return ends[{x, y}] == 2 && !pins.count({x, y}); };
            for (int i = 0; i < page->WiresAndBuses.GetCount(); ++i) {
                TDboWireBus* w = page->WiresAndBuses.GetWireBus(i);
                if ((w->Junction & 1) && two(w->StartX, w->StartY)) w->Junction &= ~1, marked.insert({w->StartX, w->StartY});
                if ((w->Junction & 2) && two(w->EndX, w->EndY)) w->Junction &= ~2, marked.insert({w->EndX, w->EndY});
            }
            cleared += static_cast<int>(marked.size());
        }
    return cleared;
}

// The records of a design file, the save times masked; with cleared, the
// junction marks where only two wire ends meet cleared and counted there.
std::string Records(const std::string& path, int* cleared = nullptr) {
    TDboDesign d(path);
    EXPECT_TRUE(d.Load(false)) << path;
    if (cleared) *cleared = ClearTwoEndJunctions(d);
    TDumpWriter writer;
    d.Dump(writer);
    return std::regex_replace(writer.Text(), std::regex("<(Time[12]?|Date|lTime|hTime)>[0-9-]+</"), "<$1><t></");
}

// How many objects the host joins at the place, as its connection data count
// them (more than two: it draws a junction there itself): the wire segments
// that end there (one each) or pass through (two each), and the pin ends
// there, of a sheet's items.
int HostJoinsAt(const std::map<std::string, std::vector<Item>>& items, double x, double y) {
    int count = 0;
    if (auto wires = items.find("Wire"); wires != items.end())
        for (const Item& s : wires->second) {
            const bool start = s.at[0] == x && s.at[1] == y, end = s.at[2] == x && s.at[3] == y;
            const bool on = std::fabs((s.at[2] - s.at[0]) * (y - s.at[1]) - (s.at[3] - s.at[1]) * (x - s.at[0])) < 1e-6 &&
                            x >= std::min(s.at[0], s.at[2]) && x <= std::max(s.at[0], s.at[2]) &&
                            y >= std::min(s.at[1], s.at[3]) && y <= std::max(s.at[1], s.at[3]);
            count += start || end ? 1 : on ? 2 : 0;
        }
    if (auto pins = items.find("PinEnd"); pins != items.end())
        for (const Item& p : pins->second) count += p.at[0] == x && p.at[1] == y ? 1 : 0;
    return count;
}

// What of a design the second export must write as the first did: every
// record; every record but the junction marks where only two wire ends meet
// (the first export keeps the source's, the re-import leaves them to the
// host, which draws none there); the pages and hierarchy alone.
enum class Same { Records, RecordsButTwoEndJunctions, Views, Nothing };

// The records from the views on (pages and hierarchy, not the libraries).
std::string Views(const std::string& records) {
    const size_t at = records.find("\n<views");
    return at == std::string::npos ? std::string() : records.substr(at);
}

class PergolaRoundTripSheets : public PergolaExportRoundTrip {
protected:
    // Puts a built import plug-in of the host's System folder beside the
    // Capture one; false when it is not built.
    bool WithImporter(const std::string& name) const {
        const fs::path built = fs::path(QUORIN_SYSTEM_DIR) / name;
        if (!fs::exists(built)) return false;
        fs::copy_file(built, SystemFolder() / name, fs::copy_options::overwrite_existing);
        return true;
    }
    // Imports the file, exports the project it made (project: its path
    // under the import's folder), imports that design and exports its
    // project again; compares the two imports sheet by sheet and, as same
    // asks, the two designs record by record.
    void RoundTrip(const std::string& file, const std::string& project, size_t sheetCount, Same same) {
        // The symbols of power objects, ports and connectors in the host's templates.
        const fs::path templates = SystemFolder() / "Templates";
        fs::create_directories(templates);
        fs::copy_file(PERGOLA_SYMBOL_LIBRARY, templates / "OrCAD-CAPSYM.SchLib", fs::copy_options::overwrite_existing);
        const std::string out = quorin_.Work() + "first/";
        const pgtest::Outcome imported = quorin_.Run({"import", file, "--out", out});
        ASSERT_EQ(imported.exitCode, 0u) << imported.out << imported.err;
        const fs::path projectFile = fs::path(out) / project;
        ASSERT_TRUE(fs::exists(projectFile)) << projectFile << "\n" << imported.out;
        const std::string first = projectFile.parent_path().string() + "/";
        const std::string dsn = quorin_.Work() + "Trip.DSN";
        const pgtest::Outcome run = quorin_.Run({"export", projectFile.string(), "--to", dsn});
        ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
        const std::string second = Import(dsn, quorin_.Work() + "second/");
        ASSERT_FALSE(second.empty());
        std::ifstream logFile(second + "Trip.LOG");
        const std::string log((std::istreambuf_iterator<char>(logFile)), {});
        std::ifstream exportLogFile(quorin_.Work() + "Trip.LOG");
        const std::string exportLog((std::istreambuf_iterator<char>(exportLogFile)), {});
        // Every sheet of the project comes back under its own name.
        const std::vector<std::string> sheets = Sheets(second);
        ASSERT_EQ(sheets.size(), sheetCount) << second;
        for (const std::string& sheet : sheets) {
            ASSERT_TRUE(fs::exists(first + sheet)) << sheet;
            const std::string beforeDump = quorin_.Dump(first + sheet), afterDump = quorin_.Dump(second + sheet);
            if (const char* keep = std::getenv("PERGOLA_KEEP_RECORDS")) {
                std::ofstream(std::string(keep) + sheet + ".first.txt") << beforeDump;
                std::ofstream(std::string(keep) + sheet + ".second.txt") << afterDump;
            }
            auto before = SheetItems(beforeDump);
            auto after = SheetItems(afterDump);
            ASSERT_FALSE(after.empty()) << sheet;
            // A net label on no wire or bus is named in the export's log: a
            // Capture net alias belongs to the wire or bus it lies on.
            auto& labels = before["NetLabel"];
            labels.erase(std::remove_if(labels.begin(), labels.end(),
                                        [&](const Item& label) {
                                            const std::string name = label.key.substr(1, label.key.find('"', 1) - 1);
                                            return Contains(exportLog, sheet + ": Net label " + name + " at ");
                                        }),
                         labels.end());
            // Every wire end that touched something before the trip touches
            // something after it.
            EXPECT_EQ(NewlyLooseEnds(beforeDump, afterDump), std::vector<std::string>{}) << sheet;
            // A justified text goes out from where it is drawn, its
            // justification named in the log: it comes back elsewhere than
            // its anchor (where, the test of justified texts checks).
            for (const Item& justified : before["Justified"]) {
                const std::string kind = justified.key.substr(0, justified.key.find('\t'));
                const std::string key = justified.key.substr(kind.size() + 1);
                for (auto* list : {&before[kind], &after[kind]})
                    for (Item& text : *list)
                        if (text.key == key) text.at.clear();
                EXPECT_TRUE(Contains(exportLog, sheet + ": Text ") &&
                            Contains(exportLog, ": justification " + std::to_string(int(justified.at[0])) + " not written"))
                    << sheet << " " << justified.key << "\n" << exportLog;
            }
            for (const char* kind : {"Component", "Designator", "Parameter", "Footprint", "Pin", "Wire", "Bus", "BusEntry", "NetLabel", "Label",
                                     "TextFrame", "Note", "Port", "PowerObject", "CrossSheetConnector", "SheetSymbol",
                                     "SheetText", "SheetEntry"})
                EXPECT_EQ(Unmatched(before[kind], after[kind], kind), std::vector<std::string>{}) << sheet << " " << kind;
            // A port of another width than its Capture symbol's 300 mil is
            // named; one of that width is not.
            for (const Item& port : before["Port"]) {
                const std::string name = port.key.substr(1, port.key.find('"', 1) - 1);
                if (port.at.size() != 4) continue;
                bool named = false;
                std::istringstream lines(exportLog);
                for (std::string l; std::getline(lines, l);)
                    named = named || (l.rfind(sheet + ": Port " + name + " at ", 0) == 0 &&
                                      Contains(l, " wide, written as its Capture symbol's 300mil"));
                EXPECT_EQ(named, std::fabs(port.at[2] - 300) > 0.5) << sheet << " " << name << "\n" << exportLog;
            }
            // A junction comes back where the host cannot work it out; one
            // where wires only meet is left to the host, which joins the
            // wires there and draws its own junction where more than two
            // objects meet, and is named once in the import's log.
            std::set<std::pair<double, double>> back;
            for (const Item& j : after["Junction"]) EXPECT_TRUE(back.insert({j.at[0], j.at[1]}).second) << sheet;
            for (const Item& j : before["Junction"]) {
                const double x = std::floor(j.at[0] / 10) * 10, y = std::floor(j.at[1] / 10) * 10;
                if (back.count({x, y})) continue;
                char place[64], written[64];
                std::snprintf(place, sizeof place, "(%gin,%gin)", x / 1000, y / 1000);
                std::snprintf(written, sizeof written, "(%gmil,%gmil)", j.at[0], j.at[1]);
                // One on no wire's end: the format cannot hold it.
                if (Contains(exportLog, sheet + ": Junction at " + written + ": not written")) continue;
                EXPECT_EQ(pgtest::Count(log, std::string("Junction at ") + place + " has been removed"), 1)
                    << sheet << " " << place;
                // The host joins the objects there: a third makes its own
                // junction; two (a corner, or ends that meet) need none.
                EXPECT_GE(HostJoinsAt(after, x, y), 2) << sheet << " " << place << ": the host joins nothing here";
            }
            // A sheet symbol's sheets past its first are named in the export's log.
            std::istringstream lines(quorin_.Dump(first + sheet));
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("  SheetFileName ", 0) == 0 && Contains(FieldOf(line, "Text"), ";")) {
                    std::string files = FieldOf(line, "Text");
                    files = files.substr(1, files.size() - 2);
                    EXPECT_TRUE(Contains(exportLog, ": places the sheets " + files + "; written placing"))
                        << sheet << " " << files << "\n" << exportLog;
                }
        }
        // The nets come back as they went out (by their pins: a design of
        // wires and labels alone has none to compare).
        std::vector<std::string> sent, back;
        for (const std::string& sheet : sheets) {
            sent.push_back(first + sheet);
            back.push_back(second + sheet);
        }
        const quorintest::SheetNetlist netsOut = quorintest::NetlistOfSheets(sent, quorintest::NetScope::Global);
        const quorintest::SheetNetlist netsIn = quorintest::NetlistOfSheets(back, quorintest::NetScope::Global);
        std::map<std::string, quorintest::NetMembers> listed;
        for (const quorintest::NetMembers& n : netsOut.Nets) listed[*n.begin()] = n;
        const quorintest::NetlistComparison nets = quorintest::CompareNets(netsIn.Nets, listed);
        EXPECT_EQ(nets.Equal, listed.size()) << nets.Report();
        EXPECT_EQ(netsIn.Nets.size(), netsOut.Nets.size());
        // The re-imported project written again gives the same design.
        const std::string again = quorin_.Work() + "again/Trip.DSN";
        fs::create_directories(quorin_.Work() + "again");
        const pgtest::Outcome rerun = quorin_.Run({"export", second + "Trip.PrjPcb", "--to", again});
        ASSERT_EQ(rerun.exitCode, 0u) << rerun.out << rerun.err;
        if (const char* keep = std::getenv("PERGOLA_KEEP_RECORDS")) {
            std::ofstream(std::string(keep) + fs::path(project).stem().string() + ".1.txt") << Records(dsn);
            std::ofstream(std::string(keep) + fs::path(project).stem().string() + ".2.txt") << Records(again);
            std::ofstream(std::string(keep) + fs::path(project).stem().string() + ".LOG") << exportLog;
        }
        if (same == Same::Records) {
            EXPECT_EQ(Records(again), Records(dsn));
        }
        if (same == Same::RecordsButTwoEndJunctions) {
            // The marks the second lacks are junctions the re-import named
            // as left to the host.
            int firstMarks = 0, secondMarks = 0;
            const std::string one = Records(dsn, &firstMarks), two = Records(again, &secondMarks);
            EXPECT_EQ(two, one);
            EXPECT_GT(firstMarks, secondMarks);
            EXPECT_LE(firstMarks - secondMarks,
                      pgtest::Count(log, " has been removed. It will be automatically calculated."));
        }
        if (same == Same::Views) {
            EXPECT_FALSE(Views(Records(dsn)).empty());
            EXPECT_EQ(Views(Records(again)), Views(Records(dsn)));
        }
    }
};

TEST_F(PergolaRoundTripSheets, TheRealCadstarDesignComesBackSheetBySheet) {
    const std::string csa = std::string(QUORIN_REALDATA_DIR) + "/cadstar/CC2511_USB_Dongle/CC2511_USB_Dongle_1_3.csa";
    QUORIN_NEED_REALDATA(csa);
    if (!WithCadstarImporter()) GTEST_SKIP() << "the CADSTAR import plug-in is not built";
    // Its parts lie off the 10 mil grid, some with pins half a unit off it:
    // the cache parts' frames, the colours of their texts and the wires that
    // end on their pins go out again as they went out the first time.
    RoundTrip(csa, "Imported CC2511_USB_Dongle_1_3.PrjPcb/CC2511_USB_Dongle_1_3.PrjPcb", 4, Same::Records);
    // The export's log names what it could not write as the host holds it.
    std::ifstream logFile(quorin_.Work() + "Trip.LOG");
    const std::string log((std::istreambuf_iterator<char>(logFile)), {});
    EXPECT_TRUE(Contains(log, "Capture export of Trip.DSN\r\n")) << log;
    EXPECT_TRUE(Contains(log, "RF-SoC.SchDoc: Template at (0mil,0mil): not written")) << log;
    EXPECT_TRUE(Contains(log, "RF-SoC.SchDoc: 103 wires written as 146 segments")) << log;
    // The sheet symbols off the grid, sized so that their entries stay on
    // their wires; the wire ends taken more than half a unit to their pins.
    EXPECT_TRUE(Contains(log, "TOP LEVEL.SchDoc: Sheet symbol at (1528mil,15645mil): 2614mil x 1871mil written as "
                              "2620mil x 1870mil"))
        << log;
    EXPECT_TRUE(Contains(log, "TOP LEVEL.SchDoc: Sheet symbol at (6029mil,15622mil): 3271mil x 3697mil written as "
                              "3280mil x 3700mil"))
        << log;
    EXPECT_TRUE(Contains(log, "SoC Periferials.SchDoc: Wire end at (3925mil,13000mil): written at (3930mil,13010mil), "
                              "on the end of pin 2 of S1"))
        << log;
    EXPECT_TRUE(Contains(log, "Colour 0x007F7F is not in the Capture palette: written as colour index 41 (0x008284)"))
        << log;
}

TEST_F(PergolaRoundTripSheets, OurOwnDesignComesBackSheetBySheet) {
    const std::string dsn = quorin_.Work() + "Amp.DSN";
    pgtest::SaveLibrary(dsn, pgtest::FillAmp);
    RoundTrip(dsn, "Imported Amp.PrjPcb/Amp.PrjPcb", 2, Same::Records);
}

TEST_F(PergolaRoundTripSheets, AReimportedDesignGoesOutAsItCameIn) {
    const std::string dsn = quorin_.Work() + "Meet.DSN";
    pgtest::SaveLibrary(dsn, LabelWhereWiresMeet);
    RoundTrip(dsn, "Imported Meet.PrjPcb/Meet.PrjPcb", 1, Same::Records);
}

// A host sheet with what a Capture page cannot hold: a junction where no
// wire ends, a net label on no wire, a label without a range on a bus only,
// and a sheet symbol that places two sheets.
TEST_F(PergolaExportRoundTrip, TheLogNamesWhatThePageCannotHold) {
    const std::string folder = quorin_.Work() + "host/";
    fs::create_directories(folder);
    std::ofstream(folder + "Marks.PrjPcb") << R"({"format": "QuorinProject", "version": 1, "kind": "PCBPROJECT",
        "documents": [{"path": "top.SchDoc", "kind": "SCH"}, {"path": "a.SchDoc", "kind": "SCH"},
                      {"path": "b.SchDoc", "kind": "SCH"}]})";
    std::ofstream(folder + "top.SchDoc") << R"({"format": "QuorinSchematicSheet", "version": 1,
        "document": {"kind": "Sheet", "SheetStyle": 1, "TitleBlockOn": false},
        "objects": [
          {"kind": "Wire", "Location": [1000000, 1000000], "Vertices": [[1000000, 1000000], [3000000, 1000000]]},
          {"kind": "Junction", "Location": [2000000, 1000000]},
          {"kind": "Junction", "Location": [5000000, 5000000]},
          {"kind": "NetLabel", "Location": [1500000, 1000000], "Text": "ON_WIRE"},
          {"kind": "NetLabel", "Location": [6000000, 6000000], "Text": "FLOATING"},
          {"kind": "Bus", "Location": [1000000, 3000000], "Vertices": [[1000000, 3000000], [3000000, 3000000]]},
          {"kind": "NetLabel", "Location": [2000000, 3000000], "Text": "DATA"},
          {"kind": "SheetSymbol", "Location": [4000000, 2000000], "XSize": 1000000, "YSize": 500000, "children": [
            {"kind": "SheetName", "Location": [4000000, 2100000], "Text": "U1"},
            {"kind": "SheetFileName", "Location": [4000000, 1400000], "Text": "a.SchDoc;b.SchDoc"}]}
        ]})";
    for (const char* sheet : {"a.SchDoc", "b.SchDoc"})
        std::ofstream(folder + sheet) << R"({"format": "QuorinSchematicSheet", "version": 1,
            "document": {"kind": "Sheet", "SheetStyle": 1}, "objects": []})";
    const std::string dsn = quorin_.Work() + "Marks.DSN";
    const pgtest::Outcome run = quorin_.Run({"export", folder + "Marks.PrjPcb", "--to", dsn});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    std::ifstream logFile(quorin_.Work() + "Marks.LOG");
    const std::string log((std::istreambuf_iterator<char>(logFile)), {});
    EXPECT_TRUE(Contains(log, "top.SchDoc: Junction at (500mil,500mil): not written")) << log;
    EXPECT_FALSE(Contains(log, "Junction at (200mil,100mil)")) << log;
    EXPECT_TRUE(Contains(log, "top.SchDoc: Net label FLOATING at (600mil,600mil): not written")) << log;
    EXPECT_TRUE(Contains(log, "top.SchDoc: Net label DATA at (200mil,300mil): not written")) << log;
    EXPECT_FALSE(Contains(log, "ON_WIRE")) << log;
    EXPECT_TRUE(Contains(log, "top.SchDoc: Sheet symbol at (400mil,200mil): places the sheets a.SchDoc;b.SchDoc; "
                              "written placing a.SchDoc alone"))
        << log;
    // The block places the first sheet.
    const std::string second = Import(dsn, quorin_.Work() + "second/");
    ASSERT_FALSE(second.empty());
    const std::vector<std::string> files = Lines(quorin_.Dump(second + "top.SchDoc"), "  SheetFileName");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(Contains(files[0], "Text=\"a.SchDoc\"")) << files[0];
}

// A T (a wire ending on another) with a junction: the re-import leaves the
// junction to the host, which joins the three wires there on its own and
// counts three objects there (it draws its junction itself): all three go
// out again in one net, and the junction bit comes back where they meet.
TEST_F(PergolaExportRoundTrip, ATJunctionIsLeftToTheHostAndTheWiresStayJoined) {
    const std::string folder = quorin_.Work() + "host/";
    fs::create_directories(folder);
    std::ofstream(folder + "Tee.PrjPcb") << R"({"format": "QuorinProject", "version": 1, "kind": "PCBPROJECT",
        "documents": [{"path": "tee.SchDoc", "kind": "SCH"}]})";
    std::ofstream(folder + "tee.SchDoc") << R"({"format": "QuorinSchematicSheet", "version": 1,
        "document": {"kind": "Sheet", "SheetStyle": 1, "TitleBlockOn": false},
        "objects": [
          {"kind": "Wire", "Location": [1000000, 1000000], "Vertices": [[1000000, 1000000], [3000000, 1000000]]},
          {"kind": "Wire", "Location": [2000000, 1000000], "Vertices": [[2000000, 1000000], [2000000, 2000000]]},
          {"kind": "Junction", "Location": [2000000, 1000000]},
          {"kind": "Wire", "Location": [5000000, 1000000], "Vertices": [[5000000, 1000000], [6000000, 1000000]]}
        ]})";
    const std::string dsn = quorin_.Work() + "Tee.DSN";
    ASSERT_EQ(quorin_.Run({"export", folder + "Tee.PrjPcb", "--to", dsn}).exitCode, 0u);
    const std::string second = Import(dsn, quorin_.Work() + "second/");
    ASSERT_FALSE(second.empty());
    EXPECT_TRUE(Lines(quorin_.Dump(second + "tee.SchDoc"), "Junction").empty());
    const std::string log = fwtest::ReadFile(second + "Tee.LOG");
    EXPECT_EQ(pgtest::Count(log, "Junction at (0.2in,0.1in) has been removed. It will be automatically calculated."), 1)
        << log;
    const std::string again = quorin_.Work() + "again/Tee.DSN";
    fs::create_directories(quorin_.Work() + "again");
    ASSERT_EQ(quorin_.Run({"export", second + "Tee.PrjPcb", "--to", again}).exitCode, 0u);
    for (const std::string& file : {dsn, again}) {
        TDboDesign d(file);
        ASSERT_TRUE(d.Load(false)) << file;
        ASSERT_GE(d.GetViewCount(), 1);
        const TDboPage* page = d.GetView(0)->Schematics.Pages.Get(0);
        ASSERT_NE(page, nullptr);
        // The two halves of the cut wire and the stub: one net, the junction
        // marked on each at the T; the loose wire in a net of its own.
        std::map<std::pair<int, int>, int> ends;
        for (int i = 0; i < page->WiresAndBuses.GetCount(); ++i) {
            const TDboWireBus* w = page->WiresAndBuses.GetWireBus(i);
            ++ends[{w->StartX, w->StartY}], ++ends[{w->EndX, w->EndY}];
        }
        std::pair<int, int> t{};
        for (const auto& [at, n] : ends)
            if (n == 3) t = at;
        std::set<int32_t> tee, loose;
        int marked = 0;
        for (int i = 0; i < page->WiresAndBuses.GetCount(); ++i) {
            const TDboWireBus* w = page->WiresAndBuses.GetWireBus(i);
            const bool startsAtT = std::pair<int, int>(w->StartX, w->StartY) == t;
            const bool endsAtT = std::pair<int, int>(w->EndX, w->EndY) == t;
            (startsAtT || endsAtT ? tee : loose).insert(w->NetName);
            marked += (startsAtT && (w->Junction & 1)) + (endsAtT && (w->Junction & 2));
        }
        EXPECT_EQ(page->WiresAndBuses.GetCount(), 4) << file;
        EXPECT_EQ(tee.size(), 1u) << file;
        EXPECT_EQ(loose.size(), 1u) << file;
        EXPECT_NE(*tee.begin(), *loose.begin()) << file;
        EXPECT_EQ(marked, 3) << file;
    }
    EXPECT_EQ(Records(again), Records(dsn));
}

// A part with no library of its own whose pins lie half a unit off the 10
// mil grid (their ends 375 mil apart), its body's top edge on such a half, a
// wire ending on each pin and a shown designator of a palette colour: the
// wires go out ending where the pins go out, and the design exported again
// from what came back is the same, its cache part's frame and colours too.
TEST_F(PergolaExportRoundTrip, WiresStayOnPinsHalfAUnitOffTheGrid) {
    const std::string project = HostProject("Half", "half.SchDoc", R"({"format": "QuorinSchematicSheet", "version": 1,
        "document": {"kind": "Sheet", "SheetStyle": 1, "TitleBlockOn": false},
        "objects": [
          {"kind": "Component", "Location": [20000000, 20000000], "LibReference": "XTAL", "children": [
            {"kind": "Designator", "Location": [21000000, 21000000], "Name": "Designator", "Text": "X1",
             "Color": 16711680},
            {"kind": "Line", "Location": [20000000, 21000000], "Corner": [20000000, 22750000], "OwnerPartId": 1},
            {"kind": "Pin", "Location": [20000000, 21000000], "Name": "1", "Designator": "1", "PinLength": 1000000,
             "Orientation": 3, "OwnerPartId": 1},
            {"kind": "Pin", "Location": [20000000, 22750000], "Name": "2", "Designator": "2", "PinLength": 1000000,
             "Orientation": 1, "OwnerPartId": 1}
          ]},
          {"kind": "Wire", "Location": [20000000, 23750000], "Vertices": [[20000000, 23750000], [20000000, 26000000]]},
          {"kind": "Wire", "Location": [20000000, 20000000], "Vertices": [[20000000, 20000000], [20000000, 17000000]]}
        ]})");
    const std::string dsn = quorin_.Work() + "Half.DSN";
    ASSERT_EQ(quorin_.Run({"export", project, "--to", dsn}).exitCode, 0u);
    {
        TDboDesign d(dsn);
        ASSERT_TRUE(d.Load(false));
        ASSERT_GE(d.GetViewCount(), 1);
        const TDboPage* page = d.GetView(0)->Schematics.Pages.Get(0);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->PartsAndBlocks.GetCount(), 1);
        const auto* part = dynamic_cast<const TDboPart*>(page->PartsAndBlocks.GetItem(0));
        ASSERT_NE(part, nullptr);
        ASSERT_EQ(part->PinProps.GetCount(), 2);
        std::set<std::pair<int, int>> ends;
        for (int i = 0; i < page->WiresAndBuses.GetCount(); ++i) {
            const TDboWireBus* w = page->WiresAndBuses.GetWireBus(i);
            ends.insert({w->StartX, w->StartY}), ends.insert({w->EndX, w->EndY});
        }
        EXPECT_EQ(page->WiresAndBuses.GetCount(), 2);
        for (int i = 0; i < part->PinProps.GetCount(); ++i) {
            const TDboPinProps* pin = part->PinProps.GetPinProps(i);
            EXPECT_EQ(ends.count({pin->LocationX, pin->LocationY}), 1u) << "pin " << i << " at " << pin->LocationX
                                                                         << "," << pin->LocationY;
        }
    }
    const std::string second = Import(dsn, quorin_.Work() + "second/");
    ASSERT_FALSE(second.empty());
    const std::vector<std::string> designators = Lines(quorin_.Dump(second + "half.SchDoc"), "  Designator");
    ASSERT_EQ(designators.size(), 1u);
    EXPECT_TRUE(Contains(pgtest::DumpLines(quorin_.Dump(second + "half.SchDoc"), "  Designator", {})[0],
                         "Color=0xFF0000"))
        << pgtest::DumpLines(quorin_.Dump(second + "half.SchDoc"), "  Designator", {})[0];
    EXPECT_EQ(Records(ExportAgain(second, "Half")), Records(dsn));
}

// The pin ends of each part of a sheet's dump, by its designator, with its
// orientation and mirror: "U1 3 True: (x,y) (x,y)", the ends in order.
std::set<std::string> PartPinEnds(const std::string& dump) {
    std::set<std::string> parts;
    std::string head, designator;
    std::vector<std::string> ends;
    auto flush = [&] {
        if (head.empty()) return;
        std::sort(ends.begin(), ends.end());
        std::string text = designator + " " + head + ":";
        for (const std::string& e : ends) text += " " + e;
        parts.insert(text);
        head.clear(), designator.clear(), ends.clear();
    };
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Component ", 0) == 0) {
            flush();
            head = FieldOf(line, "Orientation") + " " + FieldOf(line, "IsMirrored");
        } else if (head.empty()) {
            continue;
        } else if (line.rfind("  Designator ", 0) == 0) {
            designator = FieldOf(line, "Text");
        } else if (line.rfind("  Pin ", 0) == 0) {
            std::vector<double> at = Mils(FieldOf(line, "Location"));
            const std::vector<double> length = Mils(FieldOf(line, "PinLength"));
            if (at.size() != 2 || length.size() != 1) continue;
            const int o = std::stoi(FieldOf(line, "Orientation"));
            (o % 2 ? at[1] : at[0]) += (o < 2 ? 1 : -1) * length[0];
            char text[64];
            std::snprintf(text, sizeof text, "(%g,%g)", at[0], at[1]);
            ends.push_back(text);
        } else if (line.rfind("  ", 0) != 0) {
            flush();
        }
    }
    flush();
    return parts;
}

// A part of two pins (one to the left, one down from the other end of its
// body) placed at each of the four turns, mirrored and not, each pin with a
// wire ending on it: the written page puts every pin where its wire ends,
// and every part comes back turned and mirrored as it was, with each pin
// end where it was.
TEST_F(PergolaExportRoundTrip, TurnedAndMirroredPartsComeBackWithTheirPins) {
    const int32_t mil = 10000;
    struct Placement {
        int turns;
        bool mirrored;
    };
    const Placement placements[] = {{0, false}, {1, false}, {2, false}, {3, false},
                                    {0, true},  {1, true},  {2, true},  {3, true}};
    // A point of the body (host y up) as the placement turns and mirrors it:
    // mirrored in the body's frame, then turned.
    auto place = [](const Placement& p, int32_t x, int32_t y) {
        if (p.mirrored) x = -x;
        for (int k = 0; k < p.turns; ++k) std::tie(x, y) = std::make_pair(-y, x);
        return std::make_pair(x, y);
    };
    auto direction = [](const Placement& p, int o) {
        if (p.mirrored && o % 2 == 0) o = 2 - o;
        return (o + p.turns) % 4;
    };
    auto json = [](int32_t x, int32_t y) { return "[" + std::to_string(x) + ", " + std::to_string(y) + "]"; };
    std::ostringstream sheet;
    sheet << R"({"format": "QuorinSchematicSheet", "version": 1,
        "document": {"kind": "Sheet", "SheetStyle": 1, "TitleBlockOn": false}, "objects": [)";
    std::vector<std::string> wires;
    for (size_t i = 0; i < std::size(placements); ++i) {
        const Placement& p = placements[i];
        const int32_t cx = (1500 + 1000 * static_cast<int32_t>(i % 4)) * mil, cy = (i < 4 ? 5000 : 2500) * mil;
        auto at = [&](int32_t x, int32_t y) {
            const auto [u, v] = place(p, x, y);
            return std::make_pair(cx + u, cy + v);
        };
        struct BodyPin {
            int32_t x, y, length;
            int orientation;
        };
        const BodyPin pins[] = {{0, 0, 200 * mil, 2}, {300 * mil, -100 * mil, 100 * mil, 3}};
        const auto [ax, ay] = at(0, 0);
        const auto [bx, by] = at(300 * mil, -100 * mil);
        sheet << (i ? ", " : "") << R"({"kind": "Component", "Location": )" << json(cx, cy)
              << R"(, "LibReference": "TWO", "Orientation": )" << p.turns << R"(, "IsMirrored": )"
              << (p.mirrored ? "true" : "false") << R"(, "children": [
            {"kind": "Designator", "Location": )" << json(cx, cy + 150 * mil) << R"(, "Name": "Designator", "Text": "U)"
              << i + 1 << R"("},
            {"kind": "Line", "Location": )" << json(ax, ay) << R"(, "Corner": )" << json(bx, by) << R"(, "OwnerPartId": 1})";
        for (int k = 0; k < 2; ++k) {
            const BodyPin& pin = pins[k];
            const auto [px, py] = at(pin.x, pin.y);
            const int o = direction(p, pin.orientation);
            const int32_t dx = o == 0 ? 1 : o == 2 ? -1 : 0, dy = o == 1 ? 1 : o == 3 ? -1 : 0;
            const int32_t ex = px + dx * pin.length, ey = py + dy * pin.length;
            sheet << R"(,
            {"kind": "Pin", "Location": )" << json(px, py) << R"(, "Name": ")" << k + 1 << R"(", "Designator": ")" << k + 1
                  << R"(", "PinLength": )" << pin.length << R"(, "Orientation": )" << o << R"(, "OwnerPartId": 1})";
            wires.push_back(R"({"kind": "Wire", "Location": )" + json(ex, ey) + R"(, "Vertices": [)" + json(ex, ey) +
                            ", " + json(ex + dx * 100 * mil, ey + dy * 100 * mil) + "]}");
        }
        sheet << "]}";
    }
    for (const std::string& wire : wires) sheet << ", " << wire;
    sheet << "]}";
    const std::string dsn = quorin_.Work() + "Turns.DSN";
    const std::string project = HostProject("Turns", "turns.SchDoc", sheet.str());
    const pgtest::Outcome run = quorin_.Run({"export", project, "--to", dsn});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    {
        // Each pin of the written page where its wire ends.
        TDboDesign d(dsn);
        ASSERT_TRUE(d.Load(false));
        ASSERT_GE(d.GetViewCount(), 1);
        const TDboPage* page = d.GetView(0)->Schematics.Pages.Get(0);
        ASSERT_NE(page, nullptr);
        std::set<std::pair<int, int>> ends;
        for (int i = 0; i < page->WiresAndBuses.GetCount(); ++i) {
            const TDboWireBus* w = page->WiresAndBuses.GetWireBus(i);
            ends.insert({w->StartX, w->StartY}), ends.insert({w->EndX, w->EndY});
        }
        ASSERT_EQ(page->PartsAndBlocks.GetCount(), static_cast<int>(std::size(placements)));
        for (int i = 0; i < page->PartsAndBlocks.GetCount(); ++i) {
            const auto* part = dynamic_cast<const TDboPart*>(page->PartsAndBlocks.GetItem(i));
            ASSERT_NE(part, nullptr);
            ASSERT_EQ(part->PinProps.GetCount(), 2) << part->GetDesignator();
            for (int k = 0; k < part->PinProps.GetCount(); ++k) {
                const TDboPinProps* pin = part->PinProps.GetPinProps(k);
                EXPECT_EQ(ends.count({pin->LocationX, pin->LocationY}), 1u)
                    << part->GetDesignator() << " turned " << part->GetRotation() << " mirrored " << part->GetMirror()
                    << ": pin " << k + 1 << " at " << pin->LocationX << "," << pin->LocationY;
            }
        }
    }
    const std::string second = Import(dsn, quorin_.Work() + "second/");
    ASSERT_FALSE(second.empty());
    const std::set<std::string> before = PartPinEnds(quorin_.Dump(quorin_.Work() + "host/turns.SchDoc"));
    ASSERT_EQ(before.size(), std::size(placements));
    EXPECT_EQ(PartPinEnds(quorin_.Dump(second + "turns.SchDoc")), before);
    // Written again from what came back: the same page.
    EXPECT_EQ(Records(ExportAgain(second, "Turns")), Records(dsn));
}

// A sheet symbol off the 10 mil grid, its size too (1528, 15645 mil; 2614 x
// 1871 mil), with a wire ending on an entry of each side: the block goes out
// with its edges where those wire ends go, so that every wire comes back on
// its entry, and the log names the size it was given.
TEST_F(PergolaExportRoundTrip, WiresStayOnTheEntriesOfASheetSymbolOffTheGrid) {
    const int32_t mil = 10000, x = 1528 * mil, y = 15645 * mil, xs = 2614 * mil, ys = 1871 * mil;
    struct Entry {
        const char* name;
        int side;
        int32_t distance;
    };
    const Entry entries[] = {{"A", 0, 500 * mil}, {"B", 1, 300 * mil}, {"C", 1, 1005 * mil}, {"D", 2, 1200 * mil},
                             {"E", 3, 1005 * mil}};
    auto json = [](int64_t u, int64_t v) { return "[" + std::to_string(u) + ", " + std::to_string(v) + "]"; };
    std::ostringstream sheet;
    sheet << R"({"format": "QuorinSchematicSheet", "version": 1,
        "document": {"kind": "Sheet", "SheetStyle": 4, "TitleBlockOn": false}, "objects": [
          {"kind": "SheetSymbol", "Location": )" << json(x, y) << R"(, "XSize": )" << xs << R"(, "YSize": )" << ys
          << R"(, "children": [
            {"kind": "SheetName", "Location": )" << json(x, y + 50 * mil) << R"(, "Text": "U1"},
            {"kind": "SheetFileName", "Location": )" << json(x, y - ys - 100 * mil) << R"(, "Text": "sub.SchDoc"})";
    std::string wires;
    for (const Entry& e : entries) {
        sheet << R"(,
            {"kind": "SheetEntry", "Name": ")" << e.name << R"(", "Side": )" << e.side << R"(, "DistanceFromTop": )"
              << e.distance << "}";
        const int64_t ex = e.side == 0 ? x : e.side == 1 ? x + xs : x + e.distance;
        const int64_t ey = e.side < 2 ? y - e.distance : e.side == 2 ? y : y - ys;
        const int64_t fx = ex + (e.side == 0 ? -500 : e.side == 1 ? 500 : 0) * mil;
        const int64_t fy = ey + (e.side == 2 ? 500 : e.side == 3 ? -500 : 0) * mil;
        wires += R"(,
          {"kind": "Wire", "Location": )" + json(ex, ey) + R"(, "Vertices": [)" + json(ex, ey) + ", " + json(fx, fy) + "]}";
    }
    sheet << "]}" << wires << "]}";
    const std::string folder = quorin_.Work() + "host/";
    const std::string project = HostProject("Blocks", "top.SchDoc", sheet.str());
    std::ofstream(project) << R"({"format": "QuorinProject", "version": 1, "kind": "PCBPROJECT",
        "documents": [{"path": "top.SchDoc", "kind": "SCH"}, {"path": "sub.SchDoc", "kind": "SCH"}]})";
    std::ofstream(folder + "sub.SchDoc") << R"({"format": "QuorinSchematicSheet", "version": 1,
        "document": {"kind": "Sheet", "SheetStyle": 1}, "objects": []})";
    const std::string dsn = quorin_.Work() + "Blocks.DSN";
    const pgtest::Outcome run = quorin_.Run({"export", project, "--to", dsn});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    const std::string log = fwtest::ReadFile(quorin_.Work() + "Blocks.LOG");
    EXPECT_TRUE(Contains(log, "top.SchDoc: Sheet symbol U1 at (1528mil,15645mil): 2614mil x 1871mil written as "
                              "2620mil x 1870mil, its edges on the 10mil grid where the wires that meet its entries end"))
        << log;
    const std::string second = Import(dsn, quorin_.Work() + "second/");
    ASSERT_FALSE(second.empty());
    const std::string before = quorin_.Dump(folder + "top.SchDoc"), after = quorin_.Dump(second + "top.SchDoc");
    // Each wire's far end is loose, before and after; the other touches its entry.
    ASSERT_EQ(LooseWireEnds(before).size(), std::size(entries));
    EXPECT_EQ(LooseWireEnds(after).size(), std::size(entries));
    EXPECT_EQ(NewlyLooseEnds(before, after), std::vector<std::string>{});
    EXPECT_EQ(Records(ExportAgain(second, "Blocks")), Records(dsn));
}

// Objects of every kind placed on the grid and 4, 5, 6 and 9 mil off it:
// a Capture page holds its places on a 10 mil grid and each goes out cut
// down onto it, so the log names once each object that comes back more
// than half a grid (5 mil) from where it was, with where it is written,
// and none of the others. Read back and written again, nothing is named.
TEST_F(PergolaExportRoundTrip, TheLogNamesEveryObjectMovedByMoreThanHalfAGrid) {
    const int32_t mil = 10000;
    auto json = [](int64_t u, int64_t v) { return "[" + std::to_string(u) + ", " + std::to_string(v) + "]"; };
    auto place = [](int64_t u, int64_t v) {
        return "(" + std::to_string(u) + "mil," + std::to_string(v) + "mil)";
    };
    // Each kind at (x, y) mil, moved by (dx, dy) mil: its objects, and the
    // log line that names it once it goes to (x - dx, y - dy).
    struct Kind {
        const char* name;
        bool alongX;  // moved along X only (a net label stays on its wire)
        std::function<std::string(int64_t x, int64_t y, int n)> objects;
        std::function<std::vector<std::string>(int64_t x, int64_t y, int64_t dx, int64_t dy, int n)> lines;
    };
    auto at = [&](int64_t x, int64_t y) { return json(x * mil, y * mil); };
    const std::vector<Kind> kinds = {
        {"part", false,
         [&](int64_t x, int64_t y, int n) {
             return R"({"kind": "Component", "Location": )" + at(x, y) + R"(, "LibReference": "RES", "children": [
                {"kind": "Designator", "Location": )" + at(x, y + 100) + R"(, "Name": "Designator", "Text": "R)" +
                    std::to_string(n) + R"("},
                {"kind": "Line", "Location": )" + at(x, y) + R"(, "Corner": )" + at(x + 200, y) + R"(, "OwnerPartId": 1},
                {"kind": "Pin", "Location": )" + at(x, y) + R"(, "Name": "1", "Designator": "1", "PinLength": 100000,
                 "Orientation": 2, "OwnerPartId": 1}]})";
         },
         [&](int64_t x, int64_t y, int64_t dx, int64_t dy, int n) {
             return std::vector<std::string>{"Part R" + std::to_string(n) + " (RES) at " + place(x, y) +
                                             ": written at " + place(x - dx, y - dy)};
         }},
        // A part on the grid, its designator off it.
        {"part text", false,
         [&](int64_t x, int64_t y, int n) {
             const int64_t px = x / 10 * 10, py = y / 10 * 10;
             return R"({"kind": "Component", "Location": )" + at(px, py) + R"(, "LibReference": "RES", "children": [
                {"kind": "Designator", "Location": )" + at(x, y + 100) + R"(, "Name": "Designator", "Text": "R)" +
                    std::to_string(n) + R"("},
                {"kind": "Line", "Location": )" + at(px, py) + R"(, "Corner": )" + at(px + 200, py) +
                    R"(, "OwnerPartId": 1},
                {"kind": "Pin", "Location": )" + at(px, py) + R"(, "Name": "1", "Designator": "1", "PinLength": 100000,
                 "Orientation": 2, "OwnerPartId": 1}]})";
         },
         [&](int64_t x, int64_t y, int64_t dx, int64_t dy, int n) {
             return std::vector<std::string>{"Text \"R" + std::to_string(n) + "\" of part R" + std::to_string(n) +
                                             " at " + place(x, y + 100) + ": written at " +
                                             place(x - dx, y + 100 - dy)};
         }},
        {"port", false,
         [&](int64_t x, int64_t y, int n) {
             return R"({"kind": "Port", "Location": )" + at(x, y) + R"(, "Name": "P)" + std::to_string(n) +
                    R"(", "Width": 3000000, "Style": 1})";
         },
         [&](int64_t x, int64_t y, int64_t dx, int64_t dy, int n) {
             return std::vector<std::string>{"Port P" + std::to_string(n) + " at " + place(x, y) + ": written at " +
                                             place(x - dx, y - dy)};
         }},
        {"sheet symbol", false,
         [&](int64_t x, int64_t y, int n) {
             return R"({"kind": "SheetSymbol", "Location": )" + at(x, y) +
                    R"(, "XSize": 5000000, "YSize": 3000000, "children": [
                {"kind": "SheetName", "Location": )" + at(x, y + 50) + R"(, "Text": "S)" + std::to_string(n) + R"("}]})";
         },
         [&](int64_t x, int64_t y, int64_t dx, int64_t dy, int n) {
             return std::vector<std::string>{"Sheet symbol S" + std::to_string(n) + " at " + place(x, y) +
                                             ": written at " + place(x - dx, y - dy)};
         }},
        {"bus entry", false,
         [&](int64_t x, int64_t y, int) {
             return R"({"kind": "BusEntry", "Location": )" + at(x, y) + R"(, "Corner": )" + at(x + 100, y + 100) + "}";
         },
         [&](int64_t x, int64_t y, int64_t dx, int64_t dy, int) {
             return std::vector<std::string>{"Bus entry at " + place(x, y) + " to " + place(x + 100, y + 100) +
                                             ": written at " + place(x - dx, y - dy) + " to " +
                                             place(x + 100 - dx, y + 100 - dy)};
         }},
        {"drawn line", false,
         [&](int64_t x, int64_t y, int) {
             return R"({"kind": "Line", "Location": )" + at(x, y) + R"(, "Corner": )" + at(x + 500, y) + "}";
         },
         [&](int64_t x, int64_t y, int64_t dx, int64_t dy, int) {
             return std::vector<std::string>{"Line at " + place(x, y) + ": written at " + place(x - dx, y - dy)};
         }},
        {"wire", false,
         [&](int64_t x, int64_t y, int) {
             return R"({"kind": "Wire", "Location": )" + at(x, y) + R"(, "Vertices": [)" + at(x, y) + ", " +
                    at(x + 500, y) + ", " + at(x + 500, y - 300) + "]}";
         },
         [&](int64_t x, int64_t y, int64_t dx, int64_t dy, int) {
             return std::vector<std::string>{
                 "Wire vertex at " + place(x, y) + ": written at " + place(x - dx, y - dy),
                 "Wire vertex at " + place(x + 500, y) + ": written at " + place(x + 500 - dx, y - dy),
                 "Wire vertex at " + place(x + 500, y - 300) + ": written at " + place(x + 500 - dx, y - 300 - dy)};
         }},
        {"text", false,
         [&](int64_t x, int64_t y, int n) {
             return R"({"kind": "Label", "Location": )" + at(x, y) + R"(, "Text": "T)" + std::to_string(n) + R"("})";
         },
         [&](int64_t x, int64_t y, int64_t dx, int64_t dy, int n) {
             return std::vector<std::string>{"Text \"T" + std::to_string(n) + "\" at " + place(x, y) +
                                             ": written at " + place(x - dx, y - dy)};
         }},
        // Where three wires meet.
        {"junction", false,
         [&](int64_t x, int64_t y, int) {
             auto wire = [&](int64_t u, int64_t v) {
                 return R"({"kind": "Wire", "Location": )" + at(x, y) + R"(, "Vertices": [)" + at(x, y) + ", " +
                        at(u, v) + "]},\n";
             };
             return wire(x - 300, y) + wire(x + 300, y) + wire(x, y - 300) + R"({"kind": "Junction", "Location": )" +
                    at(x, y) + "}";
         },
         [&](int64_t x, int64_t y, int64_t dx, int64_t dy, int) {
             std::vector<std::string> lines{"Junction at " + place(x, y) + ": written at " + place(x - dx, y - dy)};
             for (const auto& [u, v] : {std::pair{x, y}, {x - 300, y}, {x + 300, y}, {x, y - 300}})
                 lines.push_back("Wire vertex at " + place(u, v) + ": written at " + place(u - dx, v - dy));
             return lines;
         }},
        // A sheet symbol on the grid, its entry off it.
        {"sheet entry", true,
         [&](int64_t x, int64_t y, int n) {
             const int64_t sx = x / 10 * 10;
             return R"({"kind": "SheetSymbol", "Location": )" + at(sx, y) +
                    R"(, "XSize": 5000000, "YSize": 3000000, "children": [
                {"kind": "SheetEntry", "Name": "E)" + std::to_string(n) + R"(", "Side": 2, "DistanceFromTop": )" +
                    std::to_string((x - sx + 100) * mil) + "}]}";
         },
         [&](int64_t x, int64_t y, int64_t dx, int64_t, int n) {
             return std::vector<std::string>{"Sheet entry E" + std::to_string(n) + " at " + place(x + 100, y) +
                                             ": written at " + place(x + 100 - dx, y)};
         }},
        // On a wire on the grid, moved along it.
        {"net label", true,
         [&](int64_t x, int64_t y, int n) {
             const int64_t wx = x / 10 * 10;
             return R"({"kind": "Wire", "Location": )" + at(wx - 200, y) + R"(, "Vertices": [)" + at(wx - 200, y) +
                    ", " + at(wx + 300, y) + R"(]},
                {"kind": "NetLabel", "Location": )" + at(x, y) + R"(, "Text": "N)" + std::to_string(n) + R"("})";
         },
         [&](int64_t x, int64_t y, int64_t dx, int64_t, int n) {
             return std::vector<std::string>{"Net label N" + std::to_string(n) + " at " + place(x, y) +
                                             ": written at " + place(x - dx, y)};
         }},
    };
    const int offsets[] = {0, 4, 5, 6, 9};
    std::ostringstream sheet;
    sheet << R"({"format": "QuorinSchematicSheet", "version": 1,
        "document": {"kind": "Sheet", "SheetStyle": 4, "TitleBlockOn": false}, "objects": [)";
    std::vector<std::string> expected;
    bool first = true;
    int n = 0;
    for (size_t k = 0; k < kinds.size(); ++k)
        for (size_t o = 0; o < std::size(offsets); ++o) {
            const int64_t x = 1000 + 1500 * static_cast<int64_t>(k) + offsets[o];
            const int64_t y = 2000 + 1500 * static_cast<int64_t>(o) + (kinds[k].alongX ? 0 : offsets[o]);
            sheet << (first ? "" : ",\n") << kinds[k].objects(x, y, ++n);
            first = false;
            if (offsets[o] > 5)
                for (const std::string& line :
                     kinds[k].lines(x, y, offsets[o], kinds[k].alongX ? 0 : offsets[o], n))
                    expected.push_back("moves.SchDoc: " + line + ", on the 10mil grid of a Capture page");
        }
    sheet << "]}";
    const std::string project = HostProject("Moves", "moves.SchDoc", sheet.str());
    const std::string dsn = quorin_.Work() + "Moves.DSN";
    const pgtest::Outcome run = quorin_.Run({"export", project, "--to", dsn});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    // The log's lines that name a move, in any order.
    auto moves = [](const std::string& log) {
        std::vector<std::string> found;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const size_t from = line.find("moves.SchDoc: ");
            if (from != std::string::npos && Contains(line, "on the 10mil grid of a Capture page"))
                found.push_back(line.substr(from));
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    std::sort(expected.begin(), expected.end());
    const std::string log = fwtest::ReadFile(quorin_.Work() + "Moves.LOG");
    EXPECT_EQ(moves(log), expected) << log;
    const std::string second = Import(dsn, quorin_.Work() + "second/");
    ASSERT_FALSE(second.empty());
    // Each named object is read back where the log says it is written.
    const std::string dump = quorin_.Dump(second + "moves.SchDoc");
    for (const std::string& line : expected) {
        if (Contains(line, "Sheet entry")) continue;  // held by its distance along the edge, below
        const size_t from = line.find("written at ") + 11;
        const std::string written = line.substr(from, line.find(')', from) + 1 - from);
        EXPECT_TRUE(Contains(dump, written)) << line;
    }
    // Every sheet entry 100 mil and up to 9 mil along its block's top edge
    // comes back 100 mil along it.
    size_t entries = 0;
    for (size_t at = dump.find("DistanceFromTop=100mil "); at != std::string::npos;
         at = dump.find("DistanceFromTop=100mil ", at + 1))
        ++entries;
    EXPECT_EQ(entries, std::size(offsets));
    const std::string again = ExportAgain(second, "Moves");
    EXPECT_EQ(moves(fwtest::ReadFile(fs::path(again).replace_extension(".LOG").string())), std::vector<std::string>{});
    EXPECT_EQ(Records(again), Records(dsn));
}

// A signal reference: a drawing of no designator (a graphical component)
// with a pin, a wire ending on the pin and a net label on the wire. It goes
// out as a part of its own, not as a title block, and comes back with its
// pin on the wire, the wire with its net's name.
TEST_F(PergolaExportRoundTrip, ASignalReferenceComesBackOnItsWire) {
    const std::string project = HostProject("Refs", "refs.SchDoc", R"json({"format": "QuorinSchematicSheet", "version": 1,
        "document": {"kind": "Sheet", "SheetStyle": 1, "TitleBlockOn": false},
        "objects": [
          {"kind": "Component", "Location": [20000000, 20000000], "LibReference": "SIGNALREF (localout)",
           "ComponentKind": 2, "children": [
            {"kind": "Designator", "Location": [20000000, 21000000], "Name": "Designator", "Text": "", "IsHidden": true},
            {"kind": "Line", "Location": [20000000, 19000000], "Corner": [24000000, 19000000], "OwnerPartId": 1},
            {"kind": "Pin", "Location": [20000000, 20000000], "Name": "1", "Designator": "1", "PinLength": 1000000,
             "Orientation": 2, "OwnerPartId": 1, "ShowName": false, "ShowDesignator": false}
          ]},
          {"kind": "Wire", "Location": [19000000, 20000000], "Vertices": [[19000000, 20000000], [15000000, 20000000]]},
          {"kind": "NetLabel", "Location": [17000000, 20000000], "Text": "LOCALOUT"}
        ]})json");
    const std::string dsn = quorin_.Work() + "Refs.DSN";
    const pgtest::Outcome run = quorin_.Run({"export", project, "--to", dsn});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    {
        TDboDesign d(dsn);
        ASSERT_TRUE(d.Load(false));
        ASSERT_GE(d.GetViewCount(), 1);
        const TDboPage* page = d.GetView(0)->Schematics.Pages.Get(0);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->PartsAndBlocks.GetCount(), 1);
        EXPECT_EQ(page->TitleBlocks.GetCount(), 0);
    }
    const std::string second = Import(dsn, quorin_.Work() + "second/");
    ASSERT_FALSE(second.empty());
    const std::string log = fwtest::ReadFile(second + "Refs.LOG");
    EXPECT_FALSE(Contains(log, "Unable to import TitleBlock")) << log;
    const std::string before = quorin_.Dump(quorin_.Work() + "host/refs.SchDoc"), after = quorin_.Dump(second + "refs.SchDoc");
    EXPECT_EQ(Field(Lines(after, "Component"), "LibReference"), (std::vector<std::string>{"\"SIGNALREF (localout)\""}));
    EXPECT_EQ(Field(Lines(after, "NetLabel"), "Text"), (std::vector<std::string>{"\"LOCALOUT\""}));
    // The wire's far end is loose, its other end on the reference's pin.
    EXPECT_EQ(LooseWireEnds(before).size(), 1u);
    EXPECT_EQ(LooseWireEnds(after).size(), 1u);
    EXPECT_EQ(NewlyLooseEnds(before, after), std::vector<std::string>{});
    EXPECT_EQ(Records(ExportAgain(second, "Refs")), Records(dsn));
}

// Power objects, ports, a sheet symbol and a bus entry in colours of the
// palette, and a power object in its kind's own colour: each comes back in
// its colour (they all came back in the host's own).
TEST_F(PergolaExportRoundTrip, PowerObjectsPortsSymbolsAndBusEntriesKeepTheirColours) {
    const std::string project = HostProject("Hues", "hues.SchDoc", R"({"format": "QuorinSchematicSheet", "version": 1,
        "document": {"kind": "Sheet", "SheetStyle": 1, "TitleBlockOn": false},
        "objects": [
          {"kind": "PowerObject", "Location": [10000000, 40000000], "Text": "VCC", "Style": 1, "Color": 65535},
          {"kind": "PowerObject", "Location": [20000000, 40000000], "Text": "VDD", "Style": 1},
          {"kind": "Port", "Location": [10000000, 30000000], "Name": "IN", "Width": 3000000, "Style": 1,
           "Color": 255},
          {"kind": "SheetSymbol", "Location": [40000000, 40000000], "XSize": 10000000, "YSize": 5000000,
           "Color": 16711680},
          {"kind": "BusEntry", "Location": [10000000, 20000000], "Corner": [11000000, 21000000], "Color": 16744960}
        ]})");
    const std::string dsn = quorin_.Work() + "Hues.DSN";
    const pgtest::Outcome run = quorin_.Run({"export", project, "--to", dsn});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    const std::string second = Import(dsn, quorin_.Work() + "second/");
    ASSERT_FALSE(second.empty());
    // Each object's kind, name and colour, before and after.
    auto colours = [](const std::string& dump) {
        std::set<std::string> found;
        std::istringstream in(dump);
        for (std::string line; std::getline(in, line);) {
            const std::string kind = line.substr(0, line.find(' '));
            if (kind == "PowerObject" || kind == "Port" || kind == "SheetSymbol" || kind == "BusEntry")
                found.insert(kind + " " + FieldOf(line, "Text") + FieldOf(line, "Name") + " " + FieldOf(line, "Color"));
        }
        return found;
    };
    const std::set<std::string> before = colours(quorin_.Dump(quorin_.Work() + "host/hues.SchDoc"));
    ASSERT_EQ(before.size(), 5u);
    EXPECT_EQ(colours(quorin_.Dump(second + "hues.SchDoc")), before);
}

// Texts of one width at one x, justified by their bottom left corner, its
// centre and its right end: a Capture text is placed by its corner, so each
// goes out starting where the host draws it (the centred one half its width
// left of the others' start, the right one a whole width), and the log names
// the justifications not written. The sheet's set-up is named too.
TEST_F(PergolaExportRoundTrip, JustifiedTextsGoOutWhereTheyAreDrawn) {
    struct Case {
        const char* text;
        int justification;
        double widths;  // how far left of the unjustified text it starts, in its widths
    };
    const Case cases[] = {{"TEXTA", 0, 0}, {"TEXTB", 1, 0.5}, {"TEXTC", 2, 1}};
    std::ostringstream sheet;
    sheet << R"({"format": "QuorinSchematicSheet", "version": 1,
        "document": {"kind": "Sheet", "SheetStyle": 1, "TitleBlockOn": false, "SnapGridSize": 100000},
        "objects": [)";
    for (size_t i = 0; i < std::size(cases); ++i)
        sheet << (i ? ", " : "") << R"({"kind": "Label", "Location": [30000000, )" << 10000000 * (i + 2)
              << R"(], "Text": ")" << cases[i].text << R"(", "Justification": )" << cases[i].justification << "}";
    sheet << "]}";
    const std::string project = HostProject("Just", "just.SchDoc", sheet.str());
    const std::string dsn = quorin_.Work() + "Just.DSN";
    const pgtest::Outcome run = quorin_.Run({"export", project, "--to", dsn});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    const std::string log = fwtest::ReadFile(quorin_.Work() + "Just.LOG");
    EXPECT_TRUE(Contains(log, "just.SchDoc: Sheet set-up not written (a Capture page holds none of it; its import sets "
                              "its own): area colour 0x"))
        << log;
    EXPECT_TRUE(Contains(log, ", title block hidden, snap grid 10mil, visible grid ")) << log;
    TDboDesign d(dsn);
    ASSERT_TRUE(d.Load(false));
    ASSERT_GE(d.GetViewCount(), 1);
    const TDboPage* page = d.GetView(0)->Schematics.Pages.Get(0);
    ASSERT_NE(page, nullptr);
    std::map<std::string, const TDboCommentText*> texts;
    for (int i = 0; i < page->Graphics.GetCount(); ++i)
        if (const auto* t = dynamic_cast<const TDboCommentText*>(page->Graphics.GetGraphic(i))) texts[t->Txt] = t;
    ASSERT_EQ(texts.size(), std::size(cases));
    const int start = texts["TEXTA"]->BoundBoxLeft;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TDboCommentText* t = texts[c.text];
        const int width = t->BoundBoxRight - t->BoundBoxLeft;
        ASSERT_GT(width, 4);
        EXPECT_LE(std::abs(t->BoundBoxLeft - (start - static_cast<int>(std::lround(c.widths * width)))), 1)
            << t->BoundBoxLeft << " for " << start << " and a width of " << width;
        EXPECT_EQ(Contains(log, std::string("Text \"") + c.text + "\" at (3000mil,"), c.justification != 0) << log;
        if (c.justification)
            EXPECT_TRUE(Contains(log, std::string("Text \"") + c.text + "\" at (3000mil," +
                                          std::to_string(1000 * (&c - cases + 2)) + "mil): justification " +
                                          std::to_string(c.justification) + " not written"))
                << log;
    }
}

// Two placements of one part, the designator of one justified by its
// bottom right end: it goes out from where the host draws it, left of where
// the unjustified one goes out, and the log names it alone.
TEST_F(PergolaExportRoundTrip, AJustifiedDesignatorGoesOutWhereItIsDrawn) {
    auto part = [](int x, const char* designator, int justification) {
        const std::string at = std::to_string(x * 10000000);
        return R"({"kind": "Component", "Location": [)" + at + R"(, 20000000], "LibReference": "RJ", "children": [
            {"kind": "Designator", "Location": [)" + at + R"(, 21000000], "Name": "Designator", "Text": ")" +
               designator + R"(", "Justification": )" + std::to_string(justification) + R"(},
            {"kind": "Line", "Location": [)" + at + R"(, 20000000], "Corner": [)" + std::to_string(x * 10000000 + 4000000) +
               R"(, 20000000], "OwnerPartId": 1},
            {"kind": "Pin", "Location": [)" + at + R"(, 20000000], "Name": "1", "Designator": "1", "PinLength": 1000000,
             "Orientation": 2, "OwnerPartId": 1}]})";
    };
    const std::string sheet = R"({"format": "QuorinSchematicSheet", "version": 1,
        "document": {"kind": "Sheet", "SheetStyle": 1, "TitleBlockOn": false}, "objects": [)" +
                              part(2, "R1", 0) + ", " + part(4, "R2", 2) + "]}";
    const std::string dsn = quorin_.Work() + "Des.DSN";
    const pgtest::Outcome run = quorin_.Run({"export", HostProject("Des", "des.SchDoc", sheet), "--to", dsn});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    const std::string log = fwtest::ReadFile(quorin_.Work() + "Des.LOG");
    EXPECT_TRUE(Contains(log, "des.SchDoc: Text \"R2\" at (4000mil,2100mil): justification 2 not written")) << log;
    EXPECT_FALSE(Contains(log, "Text \"R1\"")) << log;
    TDboDesign d(dsn);
    ASSERT_TRUE(d.Load(false));
    ASSERT_GE(d.GetViewCount(), 1);
    const TDboPage* page = d.GetView(0)->Schematics.Pages.Get(0);
    ASSERT_NE(page, nullptr);
    // The shown designator's place beside its part, by designator.
    std::map<std::string, std::pair<int, int>> shown;
    for (int i = 0; i < page->PartsAndBlocks.GetCount(); ++i)
        if (const auto* p = dynamic_cast<const TDboPart*>(page->PartsAndBlocks.GetItem(i)))
            for (int k = 0; k < p->VisibleProps.GetCount(); ++k)
                if (p->VisibleProps.Get(k)->GetName() == "Part Reference")
                    shown[p->GetDesignator()] = {p->VisibleProps.Get(k)->LocationX, p->VisibleProps.Get(k)->LocationY};
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown["R2"].second, shown["R1"].second);
    EXPECT_LT(shown["R2"].first, shown["R1"].first - 4);
}

// Three placements of one part with a comment: one shows its own Value and
// its description, one holds another Value and the description hidden, one
// has no Value. Each comes back as it was placed (the cache part is made
// from the first, which shows both), and the design exported again is the
// same.
TEST_F(PergolaExportRoundTrip, EachPlacementKeepsItsOwnValueShownOrHidden) {
    auto part = [](int x, const std::string& designator, const std::string& value) {
        const std::string at = std::to_string(x * 10000000);
        return R"({"kind": "Component", "Location": [)" + at + R"(, 20000000], "LibReference": "RV", "children": [
            {"kind": "Designator", "Location": [)" + at + R"(, 23000000], "Name": "Designator", "Text": ")" + designator +
               R"("},
            {"kind": "Parameter", "Location": [)" + at + R"(, 22000000], "Name": "Comment", "Text": "RES"},)" + value + R"(
            {"kind": "Line", "Location": [)" + at + R"(, 20000000], "Corner": [)" + std::to_string(x * 10000000 + 4000000) +
               R"(, 20000000], "OwnerPartId": 1},
            {"kind": "Pin", "Location": [)" + at + R"(, 20000000], "Name": "1", "Designator": "1", "PinLength": 1000000,
             "Orientation": 2, "OwnerPartId": 1}]})";
    };
    std::ostringstream sheet;
    sheet << R"({"format": "QuorinSchematicSheet", "version": 1,
        "document": {"kind": "Sheet", "SheetStyle": 1, "TitleBlockOn": false}, "objects": [)"
          << part(2, "R1", R"(
            {"kind": "Parameter", "Location": [21000000, 21000000], "Name": "Value", "Text": "10k", "IsHidden": false,
             "Color": 255},
            {"kind": "Parameter", "Location": [20000000, 19000000], "Name": "Description", "Text": "a resistor",
             "IsHidden": false},)")
        << ", "
        << part(4, "R2", R"(
            {"kind": "Parameter", "Location": [40000000, 21000000], "Name": "Value", "Text": "1k", "IsHidden": true},
            {"kind": "Parameter", "Name": "Description", "Text": "a resistor", "IsHidden": true},)")
        << ", "
        << part(6, "R3", R"(
            {"kind": "Parameter", "Name": "Description", "Text": "a resistor", "IsHidden": true},)")
        << "]}";
    const std::string dsn = quorin_.Work() + "Vals.DSN";
    const pgtest::Outcome run = quorin_.Run({"export", HostProject("Vals", "vals.SchDoc", sheet.str()), "--to", dsn});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    const std::string log = fwtest::ReadFile(quorin_.Work() + "Vals.LOG");
    EXPECT_FALSE(Contains(log, "parameter Value")) << log;
    const std::string second = Import(dsn, quorin_.Work() + "second/");
    ASSERT_FALSE(second.empty());
    const std::string after = quorin_.Dump(second + "vals.SchDoc");
    // The parameters of each part, by designator: "name=text hidden place colour".
    std::map<std::string, std::set<std::string>> parameters;
    std::string designator;
    std::istringstream in(after);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("  Designator ", 0) == 0) designator = FieldOf(line, "Text");
        if (line.rfind("  Parameter ", 0) != 0 || FieldOf(line, "Name") == "\"Comment\"") continue;
        const bool hidden = FieldOf(line, "IsHidden") == "True";
        parameters[designator].insert(FieldOf(line, "Name") + "=" + FieldOf(line, "Text") +
                                      (hidden ? " hidden" : " shown " + FieldOf(line, "Location") + " " +
                                                                FieldOf(line, "Color")));
    }
    EXPECT_EQ(parameters["\"R1\""], (std::set<std::string>{"\"Value\"=\"10k\" shown (2100mil,2100mil) 0x0000FF",
                                                           "\"Description\"=\"a resistor\" shown (2000mil,1900mil) 0x840000"}));
    // The last has the cache part's value, emptied.
    EXPECT_EQ(parameters["\"R2\""], (std::set<std::string>{"\"Value\"=\"1k\" hidden", "\"Description\"=\"a resistor\" hidden"}));
    EXPECT_EQ(parameters["\"R3\""], (std::set<std::string>{"\"Value\"=\"\" hidden", "\"Description\"=\"a resistor\" hidden"}));
    EXPECT_EQ(Records(ExportAgain(second, "Vals")), Records(dsn));
}

// The designs of the other schematic importers, from the fixtures and the
// real files, each through the plug-ins that import it.
struct Trip {
    const char* label;
    std::vector<const char*> importers;
    bool real;            // under the real files, else under the fixtures
    const char* path;
    const char* project;  // the first import's project, under its folder
    size_t sheets;
    // What the second export writes as the first did (save times aside).
    Same same = Same::Records;
};

const Trip kTrips[] = {
    {"pads logic parts and gates", {"Pelmora.IWZ"}, false, "pads/logic_parts_gates_v2005_2.txt",
     "Imported logic_parts_gates_v2005_2.PrjPcb/logic_parts_gates_v2005_2.PrjPcb", 1},
    {"pads logic design", {"Pelmora.IWZ"}, false, "pads/logic_design_v2005_0.txt",
     "Imported logic_design_v2005_0.PrjPcb/logic_design_v2005_0.PrjPcb", 1},
    {"pads logic real sheets", {"Pelmora.IWZ"}, true, "pads_logic/issue24284_multisheet_text.txt",
     "Imported issue24284_multisheet_text.PrjPcb/issue24284_multisheet_text.PrjPcb", 3},
    // Its parts come from its project library and from the placements: all
    // go out in the order of their names, as they come back in one library.
    {"dxdesigner project", {"Gable.IWZ"}, false, "dxdesigner/proj1", "Imported proj1.PrjGrp/top.PrjPcb", 4},
    {"dxdesigner real project", {"Gable.IWZ"}, true, "dxdesigner/HarlemShake",
     "Imported HarlemShake.PrjGrp/HarlemShakeDetector.PrjPcb", 1},
    // A junction of its source where only two wire ends meet goes out as it
    // is; the re-import leaves it to the host (which draws none there, and
    // joins the wires alike), so the second export has no mark there.
    {"yzan wired sheets", {"Bastion.IWZ", "Lintel.DLL"}, false, "yzan/sch/WIRED.SCH",
     "Imported WIRED.PrjPcb/WIRED.PrjPcb", 3, Same::RecordsButTwoEndJunctions},
    {"yzan demo", {"Bastion.IWZ", "Lintel.DLL"}, false, "yzan/sch/DEMO.SCH", "Imported DEMO.PrjPcb/DEMO.PrjPcb", 3},
    {"yzan hierarchy", {"Bastion.IWZ", "Lintel.DLL"}, false, "yzan/sch/hierarchical.SCH",
     "Imported hierarchical.PrjPcb/hierarchical.PrjPcb", 2},
};

void PrintTo(const Trip& trip, std::ostream* os) { *os << trip.label; }

class PergolaRoundTripFormats : public PergolaRoundTripSheets, public ::testing::WithParamInterface<Trip> {};

TEST_P(PergolaRoundTripFormats, ComesBackSheetBySheet) {
    const Trip& trip = GetParam();
    const std::string file = trip.real ? std::string(QUORIN_REALDATA_DIR) + "/" + trip.path
                                       : std::string(QUORIN_FIXTURES_DIR) + "/" + trip.path;
    if (trip.real) QUORIN_NEED_REALDATA(file);
    for (const char* importer : trip.importers)
        if (!WithImporter(importer)) GTEST_SKIP() << importer << " is not built";
    RoundTrip(file, trip.project, trip.sheets, trip.same);
}

INSTANTIATE_TEST_SUITE_P(EveryImporter, PergolaRoundTripFormats, ::testing::ValuesIn(kTrips),
                         [](const ::testing::TestParamInfo<Trip>& info) {
                             std::string name;
                             for (const char* c = info.param.label; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

#ifdef PW_CIRCUIT_WRITER
// A Plexwrighter circuit (none is at hand but the ones its tests write) of
// parts of two gates, power objects, ports, wires, a bus and texts, drawn
// from the device libraries imported first.
TEST_F(PergolaRoundTripSheets, APlexwrighterCircuitComesBackSheetBySheet) {
    if (!WithImporter("Plinth.IWZ")) GTEST_SKIP() << "Plinth.IWZ is not built";
    using namespace pwfixture;
    const std::string work = quorin_.Work();
    WriteFile(work + "DEVICE.LIB", DeviceLibBytes(CircuitDeviceLib()));
    WriteFile(work + "USER.LIB", UserLibBytes(CircuitUserLib()));
    {
        // The libraries the importer reads, in the settings the runs share.
        const std::string home = fs::path(work).parent_path().parent_path().string() + "/home";
        const char* was = std::getenv("QUORIN_HOME");
        const std::string before = was ? was : "";
        setenv("QUORIN_HOME", home.c_str(), 1);
        {
            TRegistryIniFile ini(GetVantorConsoleRegistryKey() + "\\Preferences\\Importer_PW2000\\Preferences");
            ini.WriteString("PW2000Importer", "PW2000DeviceLibPath", work + "DEVICE.LIB");
            ini.WriteString("PW2000Importer", "PW2000UserLibPath", work + "USER.LIB");
            ini.WriteString("PW2000Importer", "ZYPLibPath", work + "libs/");
        }
        if (was) setenv("QUORIN_HOME", before.c_str(), 1);
        else unsetenv("QUORIN_HOME");
    }
    for (const char* library : {"DEVICE.LIB", "USER.LIB"}) {
        const pgtest::Outcome run = quorin_.Run({"import", work + library, "--out", work + "libout/"});
        ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    }
    Circuit c = MinimalCircuit();
    CktDevice ground = PlacedDevice("GROUND", 30, 30, "G1");
    ground.supply = "GND";
    CktDevice in = PlacedDevice("Input", 5, 40, "J1");
    in.connectorText = "IN";
    CktDevice out = PlacedDevice("Output", 60, 40, "J2");
    out.connectorText = "OUT";
    CktDevice nandA = PlacedDevice("4011", 50, 20, "U1A");
    nandA.partCount = 2;
    nandA.partNumber = 1;
    CktDevice nandB = PlacedDevice("4011", 50, 30, "U11");
    nandB.partCount = 2;
    nandB.partNumber = 2;
    c.devices = {c.devices[0], ground, PlacedDevice("+V", 40, 10, "V1"), in, out, nandA, nandB};
    CktWire bus;
    bus.flags = 0x160;
    bus.vertices = {{10, 60}, {40, 60}, {40, 65}};
    c.wires.push_back(bus);
    CktText text;
    text.text = "Amplifier";
    text.box[0] = 5;
    text.box[1] = 5;
    c.texts = {text};
    WriteFile(work + "devices.CKT", CircuitText(c));
    RoundTrip(work + "devices.CKT", "Imported devices.PrjPcb/devices.PrjPcb", 1, Same::Records);
}
#endif

}  // namespace
