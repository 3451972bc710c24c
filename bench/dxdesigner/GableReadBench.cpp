// The ViewDraw reader on a generated sheet file of 1 to 20 MB (components
// with attributes and pins, nets with junctions, segments and labels,
// graphics, continuation and comment lines) and on a generated symbol
// folder of the same total size. Reports bytes per second (MB/s); the rate
// should not fall with the size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "DxObject.h"
#include "DxReader.h"
#include "DxSymbol.h"

namespace {

namespace fs = std::filesystem;

// The fixed seed gives the same sheet on each run of one build, so timings from different runs can
// be compared. The size is tested only before a pass, so the last group of records runs past
// targetBytes and stays whole; the extra 64 KB reserved gives it room without a reallocation.
std::string GenerateSheet(size_t targetBytes) {
    std::string f;
    f.reserve(targetBytes + (1 << 16));
    std::mt19937 rng(11);
    auto c = [&] { return std::to_string(static_cast<int>(rng() % 20000)); };
    f += "V 53\nK 235001075000 top\nY 0\nD 0 0 20000 20000\nZ 1\ni 1000\n";
    for (int i = 1; f.size() < targetBytes; ++i) {
        const std::string n = std::to_string(i);
        // i % 50 spreads the components over 50 symbol names, res0 to res49, so component 50 is
        // back at res0.
        f += "I " + n + " lib:res" + std::to_string(i % 50) + " 1 " + c() + " " + c() + " 0 1\n";
        f += "|R 4:1_5\nA " + c() + " " + c() + " 10 0 3 3 REFDES=R" + n + "\n";
        // The value breaks at the newline and goes on in the line starting with +, so each
        // component makes the reader join two lines.
        f += "A " + c() + " " + c() + " 10 0 3 1 DESCRIPTION=a resistor of\n+ the bench, part " + n + "\n";
        f += "C " + n + " 1 1\nC " + n + " 2 2\n";
        f += "N " + n + "\nJ " + c() + " " + c() + " 2\nJ " + c() + " " + c() + " 3\nJ " + c() + " " + c() + " 5\n";
        f += "S 1 2\nS 2 3\nL " + c() + " " + c() + " 10 0 3 0 1 0 NET" + n + "\n";
        f += "l 3 " + c() + " " + c() + " " + c() + " " + c() + " " + c() + " " + c() + "\n";
        f += "T " + c() + " " + c() + " 8 0 1 a note on net " + n + "\n";
    }
    f += "E\n";
    return f;
}

std::string GenerateSymbol(int index) {
    std::string f = "V 53\nY 1\nD 0 0 100 " + std::to_string(10 * (index % 40 + 2)) + "\n";
    f += "U 0 0 10 0 1 3 REFDES=U?\nU 0 0 10 0 1 0 PKG_TYPE=SO" + std::to_string(index % 30) + "\nU 0 0 10 0 1 0 PARTS=2\n";
    for (int p = 1; p <= 40; ++p) {
        const std::string y = std::to_string(p * 10);
        // Each pin's number attribute holds two values, p and p + 40, to go with PARTS=2: pin 1
        // gets #=1,41 and pin 40 gets #=40,80.
        f += "P " + std::to_string(p) + " 0 " + y + " 10 " + y + " 0 2 0\nL 12 " + y + " 8 0 1 0 1 0 IO" +
             std::to_string(p) + "\nA 5 " + y + " 8 0 1 3 #=" + std::to_string(p) + "," + std::to_string(p + 40) + "\n";
    }
    f += "b 10 0 90 410\nl 3 0 0 50 50 100 0\nE\n";
    return f;
}

std::string SheetFile(int64_t megabytes) {
    const std::string p = (fs::temp_directory_path() / ("gable_read_bench_" + std::to_string(megabytes) + ".1")).string();
    // An existing file of this size is reused as it stands, so a change to GenerateSheet shows
    // only after the old file is deleted. The shift turns megabytes into bytes: 5 becomes 5242880.
    if (!fs::exists(p)) std::ofstream(p, std::ios::binary) << GenerateSheet(static_cast<size_t>(megabytes) << 20);
    return p;
}

// A symbol folder of about `megabytes` MB.
std::string SymbolFolder(int64_t megabytes, int64_t& bytes, int& files) {
    const fs::path folder = fs::temp_directory_path() / ("gable_read_bench_sym_" + std::to_string(megabytes));
    bytes = 0;
    files = 0;
    if (!fs::exists(folder)) {
        fs::create_directories(folder);
        for (int i = 0; bytes < (megabytes << 20); ++i) {
            const std::string text = GenerateSymbol(i);
            std::ofstream(folder / ("sym" + std::to_string(i) + ".1"), std::ios::binary) << text;
            bytes += static_cast<int64_t>(text.size());
        }
    }
    // The count so far only told the loop when to stop, and it stays 0 when the folder was already
    // there. Counting again from the directory gives the same totals in both cases.
    bytes = 0;
    for (const auto& e : fs::directory_iterator(folder)) bytes += static_cast<int64_t>(e.file_size()), ++files;
    return folder.string();
}

void ReadSheet(benchmark::State& state) {
    const std::string path = SheetFile(state.range(0));
    const auto bytes = static_cast<int64_t>(fs::file_size(path));
    size_t components = 0;
    for (auto _ : state) {
        // A new sheet and reader in each pass keep objects from piling up; building and destroying
        // them is part of the measured time.
        TDxSheet sheet;
        TDxReader reader;
        if (!reader.ReadFile(path, nullptr, &sheet)) state.SkipWithError("the sheet was not read");
        components = sheet.Components.size();
        benchmark::DoNotOptimize(components);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["components"] = static_cast<double>(components);
}

void ReadSymbols(benchmark::State& state) {
    int64_t bytes = 0;
    int files = 0;
    const std::string folder = SymbolFolder(state.range(0), bytes, files);
    size_t pins = 0;
    for (auto _ : state) {
        // Reset in each pass, so the counter reports the pins of one reading of the folder and not
        // the sum over all iterations.
        pins = 0;
        for (const auto& e : fs::directory_iterator(folder)) {
            TDxReader reader;
            std::unique_ptr<TDxSymbol> symbol = reader.ReadSymbol(e.path().string(), nullptr);
            if (symbol) pins += symbol->Pins.size();
        }
        benchmark::DoNotOptimize(pins);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["symbols"] = files;
    state.counters["pins"] = static_cast<double>(pins);
}

BENCHMARK(ReadSheet)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadSymbols)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
