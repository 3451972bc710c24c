// A whole CADSTAR PCB library import at growing sizes: a generated library
// archive of n footprints of 20 pads (each with an outline and a designator
// location) is read, translated into a new PCB library of the host stand-in
// and saved, for n of 500, 5,000 and 50,000. The complexity fit shows how
// the time grows with n; footprints per second are reported.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "CadstarBenchHost.h"
#include "CsImporterFile.h"
#include "TranslateUtils.h"

namespace {

constexpr int cPadsPerFootprint = 20;

// n footprints of two rows of pads, an outline and a designator location.
std::string GenerateLibrary(int n) {
    std::string text =
        "(CADSTARPCB\n (HEADER (FORMAT LIBRARY 2 21) (RESOLUTION (METRIC HUNDREDTH MICRON)))\n (ASSIGNMENTS\n"
        "  (LAYERDEFS (LAYERSTACK L1 L2 L3 L4)\n   (LAYER L1 \"Top\" (ELEC 1)) (LAYER L2 \"Bottom\" (ELEC 2))\n"
        "   (LAYER L3 \"Silk\" (NONELEC 3) (LASUBTYP LAYERSUBTYPE_SILKSCREEN))\n"
        "   (LAYER L4 \"Resist\" (NONELEC 4) (LASUBTYP LAYERSUBTYPE_SOLDERRESIST)))\n"
        "  (CODEDEFS (LINECODE LC1 \"Outline\" 2540) (TEXTCODE TC1 \"Name\" 254 127000 100000)\n"
        "   (PADCODE PC1 \"Smd\" (RECTANGLE 30480 12700 12700) (PADREASSIGN L4 (RECTANGLE 35560 12700 12700)))\n"
        "   (PADCODE PC2 \"Thru\" (ROUND 152400) (DRILL 76200)))\n )\n (LIBRARY\n";
    text.reserve(static_cast<size_t>(n) * 1500);
    for (int s = 0; s < n; ++s) {
        const std::string id = std::to_string(s);
        text += "  (SYMDEF S" + id + " \"FP" + id + "\" (PT 0 0)\n";
        for (int p = 1; p <= cPadsPerFootprint; ++p) {
            const int x = (p - 1) % 10 * 127000, y = p <= 10 ? 0 : 508000;
            text += "   (PAD " + std::to_string(p) + " (PT " + std::to_string(x) + " " + std::to_string(y) + ") " +
                    (p == 1 ? "PC2 THRU" : "PC1 TOP") + ")\n";
        }
        text += "   (FIGURE F1 LC1 L3 (OPENSHAPE (PT -63500 -63500) (PT 1206500 -63500) (PT 1206500 571500) "
                "(PT -63500 571500) (PT -63500 -63500)))\n"
                "   (TEXTLOC COMP_NAME TC1 L3 (PT 0 650000))\n   (SYMHEIGHT 254000))\n";
    }
    return text + " )\n)\n";
}

struct TLibraryFile {
    std::string Path;
    size_t Bytes = 0;
};

const TLibraryFile& LibraryFile(int n) {
    static std::map<int, TLibraryFile> files;
    if (auto found = files.find(n); found != files.end()) return found->second;
    const std::string text = GenerateLibrary(n);
    TLibraryFile file{Folder().Path() + "library" + std::to_string(n) + ".cpa", text.size()};
    std::ofstream(file.Path, std::ios::binary) << text;
    return files.emplace(n, file).first->second;
}

void BM_ImportLibrary(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TLibraryFile& file = LibraryFile(n);
    TBenchHost host;
    int run = 0;
    for (auto _ : state) {
        const std::string out = Folder().Path() + "out" + std::to_string(n) + "_" + std::to_string(++run);
        std::filesystem::create_directories(out);
        TPcbLibraryArchive library(file.Path);
        library.Analyze(nullptr);
        library.Import(nullptr, nullptr, out, nullptr);
        state.PauseTiming();
        if (!std::filesystem::exists(out + "/library" + std::to_string(n) + ".PcbLib"))
            state.SkipWithError("the library was not saved");
        std::filesystem::remove_all(out);
        ClearMessages();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.Bytes));
    state.counters["footprints/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pads/s"] =
        benchmark::Counter(static_cast<double>(n) * cPadsPerFootprint, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ImportLibrary)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();

}  // namespace
