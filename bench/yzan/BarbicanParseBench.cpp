// The older Y-ZAN loader's tokenizer and file root on generated design files
// of 1 to 20 MB: the header, a library, a netlist whose groups are skipped
// and reported, and a design whose free pads and lines are read. No host: the progress bar and the Escape
// key are polled as in an import (the PCB entries answer neutrally).
// Reports bytes per second; the time should grow linearly with the size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "OrvelObjects.h"
#include "OrvelParser.h"
#include "ReportManager.h"

namespace {

std::string GenerateDesign(size_t targetBytes) {
    std::string f;
    f.reserve(targetBytes + 4096);
    auto line = [&](const std::string& s) {
        f += s;
        f += "\r\n";
    };
    line("(ORVEL_ASCII \"bench.pcb\"");
    line("(asciiHeader (asciiVersion 3 0) (fileUnits Mil))");
    line("(library \"Bench\" (padStyleDef \"P\" (holeDiam 35) (padShape (layerNumRef 1) (shapeWidth 60))))");
    line("(netlist \"N\" (net \"GND\" (node \"U1\" \"1\")))");
    line("(pcbDesign \"bench\"");
    for (int i = 0; f.size() < targetBytes; ++i) {
        const std::string n = std::to_string(i);
        line("  (multiLayer (pad (padNum 1) (padStyleRef \"P\") (pt " + n + " 200) (rotation 90.0) (defaultPinDes \"" +
             n + "\")))");
        line("  (layerContents (layerNumRef 1) (line (pt 0 " + n + ") (pt 100 " + n +
             ") (width 10mil) (netNameRef \"NET\\\"" + n + "\\\"\")))");
    }
    line(")");
    line(")");
    return f;
}

void BM_ParseSkipped(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0)) << 20;
    const std::string path = (std::filesystem::temp_directory_path() / "quorin-barbican-bench.pcb").string();
    std::ofstream(path, std::ios::binary) << GenerateDesign(bytes);
    int32_t warnings = 0;
    for (auto _ : state) {
        barbican::TReportManager report;
        barbican::TOrvelParser parser(path);
        parser.BuildKeywordTable();
        barbican::TOrvelAsciiFile file(&parser, path);
        file.Report = &report;
        file.Parse();
        warnings = report.LoadWarningCount;
        benchmark::DoNotOptimize(warnings);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["skipped"] = warnings;
    std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_ParseSkipped)->Arg(1)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
