// A whole CADSTAR schematic design import at growing sizes: a generated
// design of s sheets of 50 two-terminal symbols, each symbol's second
// terminal wired to the next symbol's first by a net with a two-point path
// and a name, is read, translated into one saved sheet per sheet of the
// host stand-in, for s of 10, 100 and 1,000. Symbols per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "CadstarBenchHost.h"
#include "CsImporterFile.h"
#include "TranslateUtils.h"

namespace {

// Builds CADSTAR schematic text in memory, writes it once per size into the shared temporary
// folder, and times TSchDesignArchive as it analyzes and imports that file. BM_ImportDesign takes
// the cached file from DesignFile, starts a host that outlives the loop, and gives each pass an
// output folder of its own. Looking for the saved sheet and cleaning up happen with the clock
// stopped. This count sets the symbol numbering, the nets per sheet and the reported rate
// together.
constexpr int cSymbolsPerSheet = 50;

std::string Pt(int64_t x, int64_t y) { return "(PT " + std::to_string(x) + " " + std::to_string(y) + ")"; }

std::string GenerateDesign(int sheets) {
    std::string text =
        "(CADSTARSCM\n (HEADER (FORMAT DESIGN 2 17) (RESOLUTION (METRIC HUNDREDTH MICRON)))\n (ASSIGNMENTS\n"
        "  (CODEDEFS (LINECODE LC1 \"Thin\" 2540) (TEXTCODE TC1 \"Name\" 2540 254000 203200)\n"
        "   (ATTRNAME AT1 \"VALUE\") (TERMINALCODE TR1 \"Dot\" (ROUND 20)))\n"
        "  (SETTINGS (DESIGNAREA (PT 0 0) (PT 25400000 17780000)))\n )\n"
        " (LIBRARY\n  (SYMDEF SY1 \"RES\" \"\" (PT 0 0)\n"
        "   (FIGURE F1 LC1 NO_SHEET (OPENSHAPE (PT 0 0) (PT 25400 0)))\n"
        "   (FIGURE F2 LC1 NO_SHEET (OUTLINE (PT 25400 -5080) (PT 76200 -5080) (PT 76200 5080) (PT 25400 5080) "
        "(PT 25400 -5080)))\n"
        "   (FIGURE F3 LC1 NO_SHEET (OPENSHAPE (PT 101600 0) (PT 76200 0)))\n"
        "   (TERMINAL 1 TR1 (PT 0 0)) (TERMINAL 2 TR1 (PT 101600 0))\n"
        "   (TEXTLOC SYMBOL_NAME TC1 (PT 50800 25400))))\n"
        " (PARTS (PART PA1 \"RESISTOR\" (PARTDEFINITION \"R\" (GATEDEFINITION \"A\" \"RES\" \"\" 2))))\n (SHEETS\n";
    for (int s = 0; s < sheets; ++s)
        text += "  (SHEET SH" + std::to_string(s) + " \"Sheet " + std::to_string(s) + "\")\n";
    text += " )\n (SCHEMATIC\n";
    const int64_t pitch = 254000;
    for (int s = 0; s < sheets; ++s)
        for (int k = 0; k < cSymbolsPerSheet; ++k) {
            // Numbers run on across the sheets so that ids stay unique in the whole design: k = 3
            // on s = 2 gives 2 * 50 + 3 = 103, written as SC103 and R103.
            const std::string id = std::to_string(s * cSymbolsPerSheet + k);
            text += "  (SYMBOL SC" + id + " SY1 SH" + std::to_string(s) + " " + Pt(k * pitch, 0) + " (COMP \"R" + id +
                    "\") (PARTREF PA1) (ATTR AT1 \"10k\" (ATTRLOC TC1 " + Pt(k * pitch, -25400) + ")))\n";
        }
    // 50 symbols give 49 nets a sheet: the last symbol has no right neighbour, and no net crosses
    // to the next sheet.
    for (int s = 0; s < sheets; ++s)
        for (int k = 0; k + 1 < cSymbolsPerSheet; ++k) {
            const std::string a = std::to_string(s * cSymbolsPerSheet + k), b = std::to_string(s * cSymbolsPerSheet + k + 1);
            // The path runs from terminal 2, which SY1 puts 101600 right of the symbol's origin,
            // to terminal 1 of the next symbol: for k = 1 from x = 355600 to x = 508000. The
            // 101600 has to follow the terminal position in SY1.
            text += "  (NET N" + a + " (SIGNAME \"S" + a + "\") (TERM P1 SC" + a + " 2) (TERM P2 SC" + b + " 1)\n" +
                    "   (CONN P1 P2 LC1 SH" + std::to_string(s) + " (PATH " + Pt(k * pitch + 101600, 0) + " " +
                    Pt((k + 1) * pitch, 0) + ")))\n";
        }
    return text + " )\n)\n";
}

struct TDesignFile {
    std::string Path;
    size_t Bytes = 0;
};

const TDesignFile& DesignFile(int sheets) {
    static std::map<int, TDesignFile> files;
    // A std::map leaves its elements in place when it grows, so references returned for earlier
    // sizes stay valid.
    if (auto found = files.find(sheets); found != files.end()) return found->second;
    const std::string text = GenerateDesign(sheets);
    TDesignFile file{Folder().Path() + "design" + std::to_string(sheets) + ".csa", text.size()};
    std::ofstream(file.Path, std::ios::binary) << text;
    return files.emplace(sheets, file).first->second;
}

void BM_ImportDesign(benchmark::State& state) {
    const int sheets = static_cast<int>(state.range(0));
    const TDesignFile& file = DesignFile(sheets);
    TBenchHost host;
    int run = 0;
    for (auto _ : state) {
        const std::string out = Folder().Path() + "out" + std::to_string(sheets) + "_" + std::to_string(++run);
        std::filesystem::create_directories(out);
        TSchDesignArchive design(file.Path);
        design.Analyze(nullptr);
        design.Import(nullptr, nullptr, out, nullptr);
        state.PauseTiming();
        if (!std::filesystem::exists(out + "/Sheet 0.SchDoc")) state.SkipWithError("the sheets were not saved");
        std::filesystem::remove_all(out);
        ClearMessages();
        state.ResumeTiming();
    }
    const double symbols = static_cast<double>(sheets) * cSymbolsPerSheet;
    state.SetComplexityN(static_cast<int64_t>(symbols));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.Bytes));
    // The value is the count for one pass; the flag multiplies it by the iterations and divides by
    // the time.
    state.counters["symbols/s"] = benchmark::Counter(symbols, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ImportDesign)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();

}  // namespace
