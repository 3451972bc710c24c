// A whole CADSTAR layout import at growing sizes: a generated layout of n
// two-pad components, n/2 two-pin nets each routed by one 5-point route,
// and one copper pour per 100 components, is read, translated onto a new
// board of the host stand-in and saved, for n of 100, 1,000 and 10,000.
// The same layouts without pours show what the pour rebuild costs apart.
// Objects per second count components, pads, nets and tracks.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "CadstarBenchHost.h"
#include "CsImporterFile.h"
#include "TranslateUtils.h"

namespace {

// Generates layout text on a grid of 100 components a row, keeps one file per size and pour
// setting, and times TPcbDesignArchive on it. Both benchmarks go through ImportLayout and differ
// in the pours flag, which reaches GenerateLayout by way of LayoutFile and also marks the file
// name. That name then decides the output folder and the board file looked for after the import.
// The host starts before the timed loop and outlives it; checking and deleting the output are not
// timed.
std::string Pt(int64_t x, int64_t y) { return "(PT " + std::to_string(x) + " " + std::to_string(y) + ")"; }

std::string GenerateLayout(int n, bool pours) {
    std::string text =
        "(CADSTARPCB\n (HEADER (FORMAT LAYOUT 2 21) (RESOLUTION (METRIC HUNDREDTH MICRON)))\n (ASSIGNMENTS\n"
        "  (LAYERDEFS (LAYERSTACK L1 L2 L3)\n   (LAYER L1 \"Top\" (ELEC 1)) (LAYER L2 \"Bottom\" (ELEC 2))\n"
        "   (LAYER L3 \"Silk\" (NONELEC 3) (LASUBTYP LAYERSUBTYPE_SILKSCREEN)))\n"
        "  (CODEDEFS (LINECODE LC1 \"Outline\" 2540) (TEXTCODE TC1 \"Name\" 254 127000 100000)\n"
        "   (COPPERCODE CC1 \"Copper\" 2540) (PADCODE PC1 \"Smd\" (RECTANGLE 30480 12700 12700)))\n )\n"
        " (LIBRARY\n  (SYMDEF S1 \"R0603\" (PT 0 0) (PAD 1 (PT 0 0) PC1 TOP) (PAD 2 (PT 127000 0) PC1 TOP)\n"
        "   (FIGURE F1 LC1 L3 (OPENSHAPE (PT -25400 -25400) (PT 152400 -25400))))\n )\n (LAYOUT\n";
    // A capacity estimate per component, its share of the nets included, to spare regrowing the
    // string; it sets no limit.
    text.reserve(static_cast<size_t>(n) * 700);
    const int64_t pitch = 508000;
    // Component 205 falls in column 5 of row 2, so x = 5 * 508000 = 2540000 and y = 2 * 508000 =
    // 1016000.
    auto x0 = [&](int c) { return static_cast<int64_t>(c % 100) * pitch; };
    auto y0 = [&](int c) { return static_cast<int64_t>(c / 100) * pitch; };
    for (int c = 0; c < n; ++c)
        text += "  (COMP C" + std::to_string(c) + " \"R" + std::to_string(c) + "\" PA1 S1 " + Pt(x0(c), y0(c)) +
                " (TEXTLOC COMP_NAME TC1 L3 " + Pt(x0(c), y0(c) + 50800) + "))\n";
    // Joins each even component to the one after it. A row holds an even number of them, so both
    // ends share a row and no route wraps. With an odd n the last component gets no net.
    for (int c = 0; c + 1 < n; c += 2) {
        const std::string id = std::to_string(c / 2);
        const int64_t ax = x0(c) + 127000, ay = y0(c), bx = x0(c + 1), by = y0(c + 1);
        // The route leaves pad 2 of the left component, rises 50800 to pass between the two, and
        // comes down on pad 1 of the right one. For c = 0 the points are (127000, 0), (177800,
        // 50800), (254000, 50800), (457200, 50800) and (508000, 0), which makes four tracks.
        text += "  (NET N" + id + " (SIGNAME \"S" + id + "\") (PIN P0 C" + std::to_string(c) + " 2) (PIN P1 C" +
                std::to_string(c + 1) + " 1)\n   (CONN P0 P1 W0 (ROUTE L1 " + Pt(ax, ay) + " (ROUTEWIDTH 20320) " +
                Pt(ax + 50800, ay + 50800) + " " + Pt(ax + 127000, ay + 50800) + " " + Pt(bx - 50800, by + 50800) +
                " " + Pt(bx, by) + ")))\n";
    }
    if (pours)
        for (int p = 0; p * 100 < n; ++p) {
            const std::string id = std::to_string(p);
            const int64_t y = static_cast<int64_t>(p) * pitch;
            // Each pour covers one grid row on L2, while pads and routes lie on the top side, and
            // takes the first net of that row: row 3 starts with component 300, whose net is N150.
            // The outline repeats its first point to close.
            text += "  (TEMPLATE T" + id + " LC1 \"Pour" + id + "\" N" + std::to_string(p * 50) +
                    " L2 (POURING CC1 CC1 25400 43180 20320 90000 0 NONE NONE)\n   (OUTLINE " + Pt(0, y) + " " +
                    Pt(100 * pitch, y) + " " + Pt(100 * pitch, y + pitch) + " " + Pt(0, y + pitch) + " " + Pt(0, y) +
                    "))\n";
        }
    return text + " )\n)\n";
}

struct TLayoutFile {
    std::string Path;
    size_t Bytes = 0;
};

const TLayoutFile& LayoutFile(int n, bool pours) {
    static std::map<std::pair<int, bool>, TLayoutFile> files;
    if (auto found = files.find({n, pours}); found != files.end()) return found->second;
    const std::string text = GenerateLayout(n, pours);
    // The "p" keeps the two variants of one size in separate files, as the map key does in memory.
    TLayoutFile file{Folder().Path() + "layout" + std::to_string(n) + (pours ? "p" : "") + ".cpa", text.size()};
    std::ofstream(file.Path, std::ios::binary) << text;
    return files.emplace(std::make_pair(n, pours), file).first->second;
}

void ImportLayout(benchmark::State& state, bool pours) {
    const int n = static_cast<int>(state.range(0));
    const TLayoutFile& file = LayoutFile(n, pours);
    const std::string name = std::filesystem::path(file.Path).stem().string();
    TBenchHost host;
    int run = 0;
    for (auto _ : state) {
        const std::string out = Folder().Path() + "out" + name + "_" + std::to_string(++run);
        std::filesystem::create_directories(out);
        TPcbDesignArchive layout(file.Path);
        layout.Analyze(nullptr);
        layout.Import(nullptr, nullptr, out, nullptr);
        state.PauseTiming();
        if (!std::filesystem::exists(out + "/" + name + ".PcbDoc")) state.SkipWithError("the board was not saved");
        std::filesystem::remove_all(out);
        ClearMessages();
        state.ResumeTiming();
    }
    // Components and their 2 pads, nets and their 4 tracks.
    const double objects = n * 3.0 + (n / 2) * 5.0;
    state.SetComplexityN(n);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.Bytes));
    // For n = 100 this is 300 + 250 = 550 objects a pass. Pours are not counted, so both
    // benchmarks rate their time against the same number.
    state.counters["objects/s"] = benchmark::Counter(objects, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ImportLayout(benchmark::State& state) { ImportLayout(state, true); }
void BM_ImportLayoutWithoutPours(benchmark::State& state) { ImportLayout(state, false); }
BENCHMARK(BM_ImportLayout)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();
BENCHMARK(BM_ImportLayoutWithoutPours)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity();

}  // namespace
