// The schematic loader's parse and load into its object model, on generated
// Y-ZAN schematics of 1 to 16 MB: a netlist of instances and nets, and
// sheets full of wires, texts, placed symbols and a group no class reads
// (skipped with its nesting). No host: the model is loaded, not built.
// Reports bytes per second and a complexity fit over the sizes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "LintelAsciiFile.h"
#include "LintelDesign.h"
#include "LintelKeywords.h"
#include "LintelNetlist.h"
#include "YZANParser.h"

namespace {

// Appends records to one string and uses its length as the progress meter, so the size tests fall
// between records and the result ends slightly past targetBytes. Instances and nets come first
// because the sheets refer to them by name.
std::string GenerateSchematic(size_t targetBytes) {
    std::string f;
    // The extra 1 MiB leaves room for the overshoot, so the string need not grow again near the
    // end.
    f.reserve(targetBytes + (1 << 20));
    auto line = [&](const std::string& s) {
        f += s;
        f += "\r\n";
    };
    line("ORVEL_ASCII \"bench.sch\"");
    line("(asciiHeader (asciiVersion 3 0) (fileUnits Mil))");
    line("(netlist \"Netlist_1\"");
    // A target of 1048576 bytes ends the netlist once the text reaches 209715; the sheets fill the
    // rest.
    const size_t netlistBytes = targetBytes / 5;
    int instances = 0;
    for (; f.size() < netlistBytes; ++instances) {
        const std::string n = std::to_string(instances);
        line("  (compInst \"U" + n + "\" (compRef \"NAND_1\") (originalName \"NAND\") (compValue \"74HC00\")");
        line("    (attr \"Link\" \"x" + n + "\" (pt 10 20) (isVisible False) (justify Left)))");
        line("  (net \"N" + n + "\" (node \"U" + n + "\" \"1\") (node \"U" + n + "\" \"2\"))");
    }
    line(")");
    line("(schematicDesign \"BENCH\"");
    line("  (schDesignHeader (workspaceSize 11000 8500))");
    line("  (programState (gridState (currentAbsGrid \"100.0mil\") (isVisibleGrid True)))");
    // Both loops test the size, so the last sheet may hold fewer than 2000 rounds but still gets
    // its closing parenthesis.
    for (int sheet = 1; f.size() < targetBytes; ++sheet) {
        line("  (sheet \"Sheet" + std::to_string(sheet) + "\" (sheetNum " + std::to_string(sheet) + ")");
        for (int i = 0; i < 2000 && f.size() < targetBytes; ++i) {
            const std::string n = std::to_string(i);
            // The 0 glued to n multiplies by ten: i = 12 gives a wire from (120, 100) to (120,
            // 900).
            line("    (wire (line (pt " + n + "0 100) (pt " + n + "0 900) (width 10.0) (netNameRef \"N" + n + "\")))");
            line("    (text (pt " + n + " 200) \"Label " + n + "\" (textStyleRef \"(Default)\") (rotation 90.0))");
            // Adding one keeps the divisor above zero even when the target is too small for any
            // instance.
            line("    (symbol (symbolRef \"NAND\") (refDesRef \"U" + std::to_string(i % (instances + 1)) +
                 "\") (partNum 1) (pt 1000 " + n + "0) (rotation 0.0))");
            // Parentheses nest here and the string holds escaped quotes, so a skip must follow
            // both to find the end of the group.
            line("    (printRegion (pt 0 0) (pt 10 10) (nested (deeper \"a \\\"quoted\\\" text\")))");
        }
        line("  )");
    }
    line(")");
    return f;
}

// One generated file per size, written once.
const std::string& FileOfSize(size_t bytes) {
    // The library may call a benchmark function several times per size. Map nodes stay in place,
    // so returned references survive later insertions.
    static std::map<size_t, std::string> files;
    auto it = files.find(bytes);
    if (it != files.end()) return it->second;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("quorin-lintel-bench-" + std::to_string(bytes) + ".sch")).string();
    // The temporary stream closes at the end of this statement, before the caller asks for the
    // file size. Binary mode keeps the line ends as written.
    std::ofstream(path, std::ios::binary) << GenerateSchematic(bytes);
    return files.emplace(bytes, path).first->second;
}

void BM_LoadSchematic(benchmark::State& state) {
    const size_t target = static_cast<size_t>(state.range(0)) << 20;
    const std::string& path = FileOfSize(target);
    // Takes the size on disk, since the generator overshoots the target.
    const auto size = static_cast<int64_t>(std::filesystem::file_size(path));
    int64_t sheets = 0, nets = 0, symbols = 0;
    for (auto _ : state) {
        // Parser and root are built afresh for each load, and their construction and destruction
        // are timed too. The root holds a pointer to the parser, so it is declared second and
        // destroyed first.
        TYZANParser parser(path);
        lintel::RegisterKeywords(parser);
        lintel::TOrvelAsciiFile root(&parser, true, path);
        root.Load();
        sheets = root.Design ? root.Design->SheetCount : 0;
        nets = root.OwnedNetlist ? static_cast<int64_t>(root.OwnedNetlist->Nets.size()) : 0;
        // Cleared per load, so the counter shows one load and not the sum of them.
        symbols = 0;
        if (root.Design)
            for (const auto& sheet : root.Design->Sheets) symbols += static_cast<int64_t>(sheet->Objects.size());
        benchmark::DoNotOptimize(sheets);
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.SetComplexityN(size);
    state.counters["sheets"] = static_cast<double>(sheets);
    state.counters["nets"] = static_cast<double>(nets);
    state.counters["symbols"] = static_cast<double>(symbols);
}

// The arguments are MiB, but the linear fit runs over the byte counts given to SetComplexityN.
BENCHMARK(BM_LoadSchematic)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
