// A generated DxDesigner project of 1 to 200 sheets (each with components,
// nets with junctions, segments and labels, and texts; every sheet shares
// one net with the next) analysed and imported into host sheets of the SCH
// stand-in. Reports objects (records) per second, which should not fall
// with the sheet count: each sheet is read twice, and only one sheet's
// objects are in memory at a time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DxProject.h"
#include "HostApi.h"
#include "ImportInterface_DxDesigner.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Workspace.h"

namespace {

namespace fs = std::filesystem;

constexpr int kComponentsPerSheet = 40;
constexpr int kNetsPerSheet = 40;
// Records of one sheet counted as objects: components with an attribute and
// two pins, nets with three junctions, two segments and a label, texts.
constexpr int kObjectsPerSheet = kComponentsPerSheet * 4 + kNetsPerSheet * 6 + 10;

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string Sheet(int number, int sheets) {
    std::string f = "V 53\nK 1 bench\nY 0\nD 0 0 1700 1100\nZ 1\n";
    for (int c = 1; c <= kComponentsPerSheet; ++c) {
        const std::string n = std::to_string(c);
        f += "I " + n + " res 1 " + std::to_string(40 * c) + " 100 0 1\nA 0 0 10 0 3 3 REFDES=R" + n + "\n";
        f += "C " + n + " 1 1\nC " + n + " 2 2\n";
    }
    for (int n = 1; n <= kNetsPerSheet; ++n) {
        const std::string y = std::to_string(200 + 20 * n);
        // The first net carries the name the neighbouring sheets share.
        const std::string name = n == 1 ? "LINK" + std::to_string(std::min(number, sheets - 1)) : "N" + std::to_string(n);
        f += "N " + std::to_string(n) + "\nJ 100 " + y + " 1\nJ 200 " + y + " 2\nJ 300 " + y + " 3\n";
        f += "S 1 2\nL 150 " + y + " 10 0 3 0 1 0 " + name + "\nS 2 3\n";
    }
    for (int t = 0; t < 10; ++t) f += "T 10 " + std::to_string(1000 + t * 10) + " 8 0 1 note " + std::to_string(t) + "\n";
    f += "E\n";
    return f;
}

// The project folder of `sheets` sheets of one design, made once.
std::string Project(int sheets) {
    const fs::path folder = fs::temp_directory_path() / ("gable_sheet_bench_" + std::to_string(sheets));
    if (fs::exists(folder / "sch")) return folder.string();
    WriteText(folder / "sym" / "res.1",
              "V 53\nY 1\nD 0 0 40 20\nU 20 30 10 0 1 3 REFDES=R?\nb 10 5 30 15\n"
              "P 1 0 10 10 10 0 2 0\nL 12 10 8 0 1 0 1 0 A\nA 5 12 8 0 1 3 #=1\n"
              "P 2 40 10 30 10 0 3 0\nL 28 10 8 0 7 0 1 0 B\nA 35 12 8 0 1 3 #=2\nE\n");
    for (int s = 1; s <= sheets; ++s) WriteText(folder / "sch" / ("bench." + std::to_string(s)), Sheet(s, sheets));
    return folder.string();
}

class TBenchHost {
public:
    TBenchHost() {
        root_ = (fs::temp_directory_path() / "gable_sheet_bench_host").string() + "/";
        if (!fs::exists(root_ + "install/System/Sch.dll")) {
            fs::create_directories(root_ + "install/System");
            fs::copy_file(std::string(GABLE_BENCH_SYSTEM_DIR) + "/Sch.dll", root_ + "install/System/Sch.dll");
            fs::copy_file(HEARTH_LIBRARY, root_ + "install/System/Hearth.DLL");
        }
        host::HostConfig config;
        config.installFolder = root_ + "install/";
        config.settingsFolder = root_ + "home/";
        SetClient(host::StartHost(config).Client());
        InitClientServerInterfaceUnit();
    }
    ~TBenchHost() {
        SetClient(nullptr);
        if (host::CurrentHost()) host::StopHost();
        FinalizeWorkspaceUnit();
    }
    std::string OutputFolder() const { return root_ + "out/"; }

private:
    std::string root_;
};

void AnalyseProject(benchmark::State& state) {
    const int sheets = static_cast<int>(state.range(0));
    const std::string folder = Project(sheets);
    TBenchHost host;
    for (auto _ : state) {
        TDxSCHFile file(folder);
        file.Analyze(nullptr);
        if (file.GetMessageCount() != sheets + 1) state.SkipWithError("the analysis missed sheets");
    }
    state.counters["objects/s"] = benchmark::Counter(static_cast<double>(kObjectsPerSheet) * sheets * state.iterations(),
                                                      benchmark::Counter::kIsRate);
}

void ImportProject(benchmark::State& state) {
    const int sheets = static_cast<int>(state.range(0));
    const std::string folder = Project(sheets);
    TBenchHost host;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(host.OutputFolder());
        fs::create_directories(host.OutputFolder());
        state.ResumeTiming();
        TDxSCHFile file(folder);
        file.Analyze(nullptr);
        file.Import(nullptr, nullptr, host.OutputFolder(), nullptr);
        if (!fs::exists(host.OutputFolder() + "bench.PrjPcb")) state.SkipWithError("the import wrote no project");
    }
    state.counters["objects/s"] = benchmark::Counter(static_cast<double>(kObjectsPerSheet) * sheets * state.iterations(),
                                                      benchmark::Counter::kIsRate);
}

BENCHMARK(AnalyseProject)->Arg(1)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportProject)->Arg(1)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
