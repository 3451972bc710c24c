// Designs of other formats and of our own written as Capture designs and
// read back: import, `quorin export` to a design, import again, compared
// sheet by sheet on the dumps of the two imports.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <map>
#include <regex>
#include <set>

#include "PergolaTestHelper.h"
#include "RealData.h"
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
    std::string component;  // the key of the component the lines below belong to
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
        else if (kind == "NetLabel" || kind == "Label")
            items[kind].push_back({FieldOf(line, "Text") + " " + FieldOf(line, "Orientation") + " " + FontOf(line) +
                                       " " + colour,
                                   Mils(FieldOf(line, "Location"))});
        else if (kind == "Port")
            items[kind].push_back({FieldOf(line, "Name") + " " + FieldOf(line, "Style") + " " + FieldOf(line, "IOType") +
                                       " " + FieldOf(line, "Width"),
                                   Mils(FieldOf(line, "Location"))});
        else if (kind == "PowerObject")
            items[kind].push_back({FieldOf(line, "Text") + " " + FieldOf(line, "Style") + " " +
                                       FieldOf(line, "Orientation"),
                                   Mils(FieldOf(line, "Location"))});
        else if (kind == "BusEntry") {
            items[kind].push_back({kind, Mils(FieldOf(line, "Location") + FieldOf(line, "Corner"))});
            cut(busCuts, items[kind].back().at);
        }
        else if (kind == "SheetSymbol")
            items[kind].push_back({kind, Mils(FieldOf(line, "Location") + FieldOf(line, "XSize") + " " +
                                              FieldOf(line, "YSize"))});
        else if (kind == "Component") {
            component = FieldOf(line, "LibReference") + " " + FieldOf(line, "Orientation") + " " +
                        FieldOf(line, "IsMirrored") + " part " + FieldOf(line, "CurrentPartID");
            items[kind].push_back({component, {}});
        } else if (line.rfind("  Designator ", 0) == 0 && !component.empty()) {
            // The designator names its component's pins below.
            component += " " + FieldOf(line, "Text");
            items["Component"].back().key = component;
        } else if (line.rfind("  Pin ", 0) == 0 && !component.empty()) {
            items["Pin"].push_back({component + " pin " + FieldOf(line, "Designator") + " " + FieldOf(line, "Orientation") +
                                        " " + FieldOf(line, "Electrical"),
                                    Mils(FieldOf(line, "Location"))});
            cut(wireCuts, items["Pin"].back().at);
        }
        else if (line.rfind("  ", 0) != 0)
            component.clear();
    }
    items["Wire"] = Segments(wires, "Wire", wireCuts);
    items["Bus"] = Segments(buses, "Bus", busCuts);
    return items;
}

// What of before has no match in after, and what of after none in before:
// same key, every place within the 10 mil of a Capture unit.
std::vector<std::string> Unmatched(const std::vector<Item>& before, const std::vector<Item>& after) {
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
            if (used[i] || after[i].key != b.key || after[i].at.size() != b.at.size()) continue;
            bool near = true;
            for (size_t k = 0; k < b.at.size() && near; ++k) near = std::fabs(after[i].at[k] - b.at[k]) <= 10.0;
            if (near) used[i] = found = true;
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

// The records of a design file, the save times masked.
std::string Records(const std::string& path) {
    TDboDesign d(path);
    EXPECT_TRUE(d.Load(false)) << path;
    TDumpWriter writer;
    d.Dump(writer);
    return std::regex_replace(writer.Text(), std::regex("<(Time[12]?|Date|lTime|hTime)>[0-9-]+</"), "<$1><t></");
}

class PergolaRoundTripSheets : public PergolaExportRoundTrip {
protected:
    // Imports the file, exports the project it made, imports that design and
    // exports its project again; compares the two imports sheet by sheet and,
    // when sameRecords, the two designs record by record.
    void RoundTrip(const std::string& file, const std::string& projectName, size_t sheetCount, bool sameRecords) {
        // The symbols of power objects, ports and connectors in the host's templates.
        const fs::path templates = SystemFolder() / "Templates";
        fs::create_directories(templates);
        fs::copy_file(PERGOLA_SYMBOL_LIBRARY, templates / "OrCAD-CAPSYM.SchLib", fs::copy_options::overwrite_existing);
        const std::string first = Import(file, quorin_.Work() + "first/");
        ASSERT_FALSE(first.empty());
        const std::string dsn = quorin_.Work() + "Trip.DSN";
        const pgtest::Outcome run = quorin_.Run({"export", first + projectName, "--to", dsn});
        ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
        const std::string second = Import(dsn, quorin_.Work() + "second/");
        ASSERT_FALSE(second.empty());
        std::ifstream logFile(second + "Trip.LOG");
        const std::string log((std::istreambuf_iterator<char>(logFile)), {});
        const std::vector<std::string> sheets = Sheets(first);
        ASSERT_EQ(sheets.size(), sheetCount);
        for (const std::string& sheet : sheets) {
            auto before = SheetItems(quorin_.Dump(first + sheet));
            auto after = SheetItems(quorin_.Dump(second + sheet));
            ASSERT_FALSE(after.empty()) << sheet;
            for (const char* kind : {"Component", "Pin", "Wire", "Bus", "BusEntry", "NetLabel", "Label", "Port",
                                     "PowerObject", "SheetSymbol"})
                EXPECT_EQ(Unmatched(before[kind], after[kind]), std::vector<std::string>{}) << sheet << " " << kind;
            // A junction comes back where the host cannot work it out; one
            // where wires only meet is left to the host and named once in
            // the import's log.
            std::set<std::pair<double, double>> back;
            for (const Item& j : after["Junction"]) EXPECT_TRUE(back.insert({j.at[0], j.at[1]}).second) << sheet;
            for (const Item& j : before["Junction"]) {
                char place[64];
                std::snprintf(place, sizeof place, "(%gin,%gin)", std::floor(j.at[0] / 10) / 100,
                              std::floor(j.at[1] / 10) / 100);
                const int named = pgtest::Count(log, std::string("Junction at ") + place + " has been removed");
                EXPECT_TRUE(back.count({std::floor(j.at[0] / 10) * 10, std::floor(j.at[1] / 10) * 10}) || named == 1)
                    << sheet << " " << place << " named " << named << " times";
            }
        }
        // The re-imported project written again gives the same design.
        const std::string again = quorin_.Work() + "again/Trip.DSN";
        fs::create_directories(quorin_.Work() + "again");
        const pgtest::Outcome rerun = quorin_.Run({"export", second + "Trip.PrjPcb", "--to", again});
        ASSERT_EQ(rerun.exitCode, 0u) << rerun.out << rerun.err;
        if (sameRecords) EXPECT_EQ(Records(again), Records(dsn));
    }
};

TEST_F(PergolaRoundTripSheets, TheRealCadstarDesignComesBackSheetBySheet) {
    const std::string csa = std::string(QUORIN_REALDATA_DIR) + "/cadstar/CC2511_USB_Dongle/CC2511_USB_Dongle_1_3.csa";
    QUORIN_NEED_REALDATA(csa);
    if (!WithCadstarImporter()) GTEST_SKIP() << "the CADSTAR import plug-in is not built";
    // Its second export still differs from the first in the offsets of some
    // shown names written in the default font.
    RoundTrip(csa, "CC2511_USB_Dongle_1_3.PrjPcb", 4, false);
    // The export's log names what it could not write as the host holds it.
    std::ifstream logFile(quorin_.Work() + "Trip.LOG");
    const std::string log((std::istreambuf_iterator<char>(logFile)), {});
    EXPECT_TRUE(Contains(log, "Capture export of Trip.DSN\r\n")) << log;
    EXPECT_TRUE(Contains(log, "RF-SoC.SchDoc: Template at (0mil,0mil): not written")) << log;
    EXPECT_TRUE(Contains(log, "RF-SoC.SchDoc: 103 wires written as 146 segments")) << log;
    EXPECT_TRUE(Contains(log, "Colour 0x007F7F is not in the Capture palette: written as colour index 41 (0x008284)"))
        << log;
}

TEST_F(PergolaRoundTripSheets, OurOwnDesignComesBackSheetBySheet) {
    const std::string dsn = quorin_.Work() + "Amp.DSN";
    pgtest::SaveLibrary(dsn, pgtest::FillAmp);
    // Its second export still differs from the first in the wire nets,
    // written one per host wire.
    RoundTrip(dsn, "Amp.PrjPcb", 2, false);
}

TEST_F(PergolaRoundTripSheets, AReimportedDesignGoesOutAsItCameIn) {
    const std::string dsn = quorin_.Work() + "Meet.DSN";
    pgtest::SaveLibrary(dsn, LabelWhereWiresMeet);
    RoundTrip(dsn, "Meet.PrjPcb", 1, true);
}

}  // namespace
