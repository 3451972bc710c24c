// The older Y-ZAN loader's design road: a generated design of n placed
// components (three pads each), n nets joining their pins and n tracks is
// parsed and committed onto a new board of the host stand-in, the translate
// dialog confirmed by the test driver, for n of 1,000 to 16,000. Reports
// objects (components, nets and tracks) per second; the complexity fit
// should stay linear in n (compare with yzan_design_bench).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "BarbicanClient.h"
#include "BarbicanPcbApi.h"
#include "BarbicanServer.h"
#include "HostApi.h"
#include "TestDriver.h"

namespace {

// GenerateDesign builds the whole design as text in memory, and BM_CommitDesign writes it to a
// folder of its own, starts a host there and imports the same file in every round. The text goes
// from definitions to uses: pad style, pattern and component first, then the instances and nets,
// then the placed patterns and lines that refer to them by name. In each round a new board becomes
// the current document and the dialog answers are queued before the import starts. Teardown runs
// in the reverse direction, from the client to the host to the folder.
std::string GenerateDesign(int n) {
    std::string f;
    auto line = [&](const std::string& s) {
        f += s;
        f += "\r\n";
    };
    line("ORVEL_ASCII \"bench.pcb\"");
    line("(asciiHeader (asciiVersion 3 0) (fileUnits Mil))");
    line("(library \"Bench\"");
    line("(padStyleDef \"R\" (holeDiam 30) (padShape (layerNumRef 1) (layerType Signal) (padShapeType Ellipse) "
         "(shapeWidth 60) (shapeHeight 60)) (padShape (layerNumRef 2) (padShapeType Ellipse) (shapeWidth 60) "
         "(shapeHeight 60)))");
    // The three pads lie 100 apart and share the style R; the component below maps its pins 1 to 3
    // onto them one to one, which gives the node names of the nets their pads.
    line("(patternDef \"P\" (originalName \"P\") (multiLayer (pad (padNum 1) (padStyleRef \"R\") (pt 0 0))"
         " (pad (padNum 2) (padStyleRef \"R\") (pt 100 0)) (pad (padNum 3) (padStyleRef \"R\") (pt 200 0))))");
    line("(compDef \"C\" (originalName \"C\") (attachedPattern (patternNum 1) (patternName \"P\") (padPinMap (padNum 1)"
         " (compPinRef \"1\") (padNum 2) (compPinRef \"2\") (padNum 3) (compPinRef \"3\"))))");
    line(")");
    line("(netlist \"N\"");
    for (int i = 0; i < n; ++i) line("(compInst \"U" + std::to_string(i) + "\" (compRef \"C\") (compValue \"V\"))");
    for (int i = 0; i < n; ++i) {
        // The nets form a ring: with n = 1000, N0 joins pin 3 of U0 to pin 1 of U1, and N999 joins
        // U999 back to U0. Each net therefore has two nodes, and pin 2 stays without a net.
        const std::string a = std::to_string(i), b = std::to_string((i + 1) % n);
        line("(net \"N" + a + "\" (node \"U" + a + "\" \"3\") (node \"U" + b + "\" \"1\") (attr \"Width\" \"10mil\"))");
    }
    line(")");
    line("(pcbDesign \"d\" (layerDef \"Top\" (layerNum 1) (layerType Signal)) (layerDef \"Bottom\" (layerNum 2))");
    line("(multiLayer");
    // Components stand in rows of 100, 400 apart both ways: number 250 goes to (20000, 800). A
    // pattern spans 200 between its outer pad centres, so neighbours do not overlap.
    for (int i = 0; i < n; ++i)
        line("(pattern (patternRef \"P\") (refDesRef \"U" + std::to_string(i) + "\") (pt " + std::to_string((i % 100) * 400) +
             " " + std::to_string((i / 100) * 400) + "))");
    line(")");
    line("(layerContents (layerNumRef 1)");
    for (int i = 0; i < n; ++i) {
        const std::string x = std::to_string((i % 100) * 400), y = std::to_string((i / 100) * 400 + 100);
        line("(line (pt " + x + " " + y + ") (pt " + x + " " + y + ") (width 10) (netNameRef \"N" + std::to_string(i) + "\"))");
    }
    line(")");
    line(")");
    return f;
}

void BM_CommitDesign(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    namespace fs = std::filesystem;
    // The process id keeps runs at the same time apart, and the removal clears what an earlier
    // process with the same id may have left.
    const fs::path root = fs::temp_directory_path() / ("quorin-barbican-design-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "install/System");
    fs::copy_file(std::string(BARBICAN_BENCH_SYSTEM_DIR) + "/QelPcb.dll", root / "install/System/QelPcb.dll");
    const std::string file = (root / "bench.pcb").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the import reads it. Binary mode keeps the "\r\n" endings as generated.
    std::ofstream(file, std::ios::binary) << GenerateDesign(n);
    host::HostConfig config;
    config.installFolder = (root / "install").string() + "/";
    config.settingsFolder = (root / "home").string() + "/";
    config.olderSetUp = true;
    host::Host& h = host::StartHost(config);
    barbican::InitializeBarbican();
    barbican::SetCurrentClient(h.Client());
    TTestDriver driver;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto legacy = barbican::GetLegacyClient();
        IServerDocument* raw = nullptr;
        // The counter gives each round its own board, bench0.PcbDoc, then bench1.PcbDoc, so no
        // import adds to an earlier one.
        const std::string board = (root / ("bench" + std::to_string(round++) + ".PcbDoc")).string();
        legacy->Legacy_CreateDocument("PCB", "PCB", board.c_str(), &raw);
        ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
        legacy->Legacy_SetCurrentDocument(raw);
        // Both answers must wait in the queue before the import, which does not return while a
        // modal dialog is open. They are queued anew for every round.
        driver.QueueModal("Orvel Importer", [](TFormDriver& f) { f.Click("ButtonOK"); });
        driver.QueueModalResult("YDIF Translator", 1);
        state.ResumeTiming();
        benchmark::DoNotOptimize(barbican::ImportFileIntoPcb(file));
    }
    // Three objects per step of n, a component, a net and a track: n = 1000 counts as 3,000 items
    // a round.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n * 3);
    state.SetComplexityN(n);
    // The client is withdrawn before its host stops; BindPcbApi runs once the host is gone.
    barbican::SetCurrentClient(nullptr);
    host::StopHost();
    barbican::BindPcbApi();
    fs::remove_all(root);
}

}  // namespace

BENCHMARK(BM_CommitDesign)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)
    ->Iterations(1)->Complexity();
