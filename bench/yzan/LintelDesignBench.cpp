// The schematic loader's whole design import at growing sizes: a generated
// one-sheet design of n placed symbols with n wires (every fourth ending on
// a bus entry, every eighth at a power symbol, every eighth at a port) whose
// n nets each get a net label, imported into sheets of the schematic
// stand-in of a host started in a temporary install folder. For n of 1000,
// 4000 and 16000; the complexity fit shows whether a step walks the sheet
// for every object.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "BenchHost.h"
#include "HostApi.h"
#include "LintelFile.h"
#include "LintelObjects.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Workspace.h"

namespace {

namespace fs = std::filesystem;

// The benchmark writes a wired schematic once per size, starts a host with the schematic server
// and imports the file again and again into an emptied output folder. One function-local static
// folder, made on first use, holds the design files, the install folder and the output, so what
// one call prepares is there for the next. DesignFile supplies the path, TBenchHost surrounds the
// timed loop, and after each import the size of the written sheet shows whether the round
// succeeded. The generator's coordinates depend on one another: wires start at symbol pins, and
// the bus entries, power symbols and ports sit on wire ends.
benchhost::TempFolder& Folder() {
    static benchhost::TempFolder folder("quorin-lintel-design-bench");
    return folder;
}

std::string GenerateDesign(int n) {
    std::string f;
    auto line = [&](const std::string& s) {
        f += s;
        f += "\r\n";
    };
    line("ORVEL_ASCII \"bench.sch\"");
    line("(asciiHeader (asciiVersion 3 0) (fileUnits Mil))");
    line("(library \"Library_1\"");
    line("  (symbolDef \"NAND\" (originalName \"NAND\")");
    line("    (pin (pinNum 1) (pt 0 100) (rotation 180) (pinLength 100))");
    line("    (pin (pinNum 2) (pt 0 0) (rotation 180) (pinLength 100))");
    // This pin begins at x = 200 and is 100 long to the right, so its outer end is at (300, 50)
    // from the symbol's origin. The wires below start at that point; a change here has to be made
    // there too.
    line("    (pin (pinNum 3) (pt 200 50) (rotation 0) (pinLength 100))");
    line("    (line (pt 0 -50) (pt 0 150) (width 10)))");
    // The pin has no length and lies at the origin, so a power symbol placed on a wire end touches
    // the wire with its pin.
    line("  (symbolDef \"PWR\" (originalName \"PWR\") (pin (pinNum 1) (pt 0 0) (rotation 90) (pinLength 0)))");
    line("  (compDef \"NAND_1\" (originalName \"NAND\") (compHeader (numPins 3) (numParts 1) (refDesPrefix \"U\"))");
    line("    (compPin \"1\" (pinName \"A\") (partNum 1) (symPinNum 1) (pinType Input))");
    line("    (compPin \"2\" (pinName \"B\") (partNum 1) (symPinNum 2) (pinType Input))");
    line("    (compPin \"3\" (pinName \"Y\") (partNum 1) (symPinNum 3) (pinType Output))");
    line("    (attachedSymbol (partNum 1) (altType Normal) (symbolName \"NAND\")))");
    line("  (compDef \"VCC_1\" (originalName \"VCC\") (compHeader (compType Power) (numPins 1) (numParts 1))");
    line("    (compPin \"1\" (pinName \"VCC\") (partNum 1) (symPinNum 1) (pinType Power))");
    line("    (attachedSymbol (partNum 1) (altType Normal) (symbolName \"PWR\")))");
    line(")");
    line("(netlist \"Netlist_1\"");
    for (int i = 0; i < n; ++i) {
        const std::string s = std::to_string(i);
        line("  (compInst \"U" + s + "\" (compRef \"NAND_1\") (originalName \"NAND\") (compValue \"74HC00\"))");
        // The condition must match the one that places the power symbols on the sheet, or a placed
        // #PWR would have no instance in the netlist. It holds for i = 1, 9, 17 and so on, 125
        // times for n = 1000.
        if (i % 8 == 1) line("  (compInst \"#PWR" + s + "\" (compRef \"VCC_1\") (originalName \"VCC\"))");
        line("  (net \"N" + s + "\" (node \"U" + s + "\" \"3\"))");
    }
    line(")");
    line("(schematicDesign \"BENCH\"");
    // The size leaves room for the largest run: with n = 16000 the last symbol has its origin at
    // (99000, 79500), and its wire ends at x = 99700.
    line("  (schDesignHeader (workspaceSize 110000 85000))");
    line("  (sheet \"Bench\" (sheetNum 1)");
    for (int i = 0; i < n; ++i) {
        const std::string s = std::to_string(i);
        // Symbols fill rows of 100, 1000 apart in x and 500 in y. Number 250 stands at (50000,
        // 1000), and its wire runs from (50300, 1050) to (50700, 1050), short of the next symbol
        // at 51000.
        const int x = (i % 100) * 1000, y = (i / 100) * 500;
        const std::string end = "(pt " + std::to_string(x + 700) + " " + std::to_string(y + 50) + ")";
        line("    (symbol (symbolRef \"NAND\") (refDesRef \"U" + s + "\") (partNum 1) (pt " + std::to_string(x) +
             " " + std::to_string(y) + "))");
        line("    (wire (line (pt " + std::to_string(x + 300) + " " + std::to_string(y + 50) + ") " + end +
             " (width 10) (netNameRef \"N" + s + "\")))");
        // The three conditions exclude one another: of every eight wires, numbers 0 and 4 end on a
        // bus entry, 1 at a power symbol and 3 at a port, while 2, 5, 6 and 7 end free.
        if (i % 4 == 0) line("    (busEntry (busNameRef \"D[0:99]\") " + end + " (orient Left))");
        if (i % 8 == 1) line("    (symbol (symbolRef \"PWR\") (refDesRef \"#PWR" + s + "\") (partNum 1) " + end + ")");
        if (i % 8 == 3)
            line("    (port " + end + " (portType LEFTANGLE_SGL_HORZ) (netNameRef \"N" + s + "\") (rotation 0))");
    }
    line("  )");
    line(")");
    return f;
}

// Keeps the path of each size for the life of the process, since the benchmark function can be
// called more than once per size. The returned reference stays valid when other sizes are added,
// because inserting into a std::map does not move its elements.
const std::string& DesignFile(int n) {
    static std::map<int, std::string> files;
    auto found = files.find(n);
    if (found != files.end()) return found->second;
    const std::string path = Folder().Path() + "bench" + std::to_string(n) + ".sch";
    std::ofstream(path, std::ios::binary) << GenerateDesign(n);
    return files.emplace(n, path).first->second;
}

class TBenchHost {
public:
    TBenchHost() {
        const std::string root = Folder().Path();
        // The plug-ins are copied for the first host only; a second copy_file onto an existing
        // file would throw.
        if (!fs::exists(root + "install/System/Sch.dll")) {
            fs::create_directories(root + "install/System");
            fs::copy_file(std::string(LINTEL_BENCH_SYSTEM_DIR) + "/Sch.dll", root + "install/System/Sch.dll");
            fs::copy_file(HEARTH_LIBRARY, root + "install/System/Hearth.DLL");
        }
        host::HostConfig config;
        config.installFolder = root + "install/";
        config.settingsFolder = root + "home/";
        host::Host& h = host::StartHost(config);
        SetClient(h.Client());
        bool started = false;
        // The schematic server is started here, before the timed loop, so its start is not counted
        // in the first import.
        h.Client()->StartServer(u"SCH", started);
        // With dialogs off the import can run with nobody there to answer them.
        lintel::Loader().ShowDialogs = false;
    }
    ~TBenchHost() {
        // The client is cleared before the host that owns it stops, and the workspace unit is
        // finalized last.
        SetClient(nullptr);
        if (host::CurrentHost()) host::StopHost();
        FinalizeWorkspaceUnit();
    }
};

void BM_ImportWiredDesign(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string& path = DesignFile(n);
    TBenchHost host;
    const std::string out = Folder().Path() + "out/";
    uintmax_t sheetBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);  // each round imports into a fresh folder
        state.ResumeTiming();
        const bool done = lintel::ImportDesignFile(path, out, false, "");
        state.PauseTiming();
        std::error_code error;
        // The file takes its name from the sheet "Bench" in the generated text. This overload
        // reports a missing file through error and does not throw.
        sheetBytes = fs::file_size(out + "Bench.SchDoc", error);
        state.ResumeTiming();
        // The timer is running again at this point, so each pause has its resume whether the round
        // ends normally or by the break.
        if (!done || error) {
            state.SkipWithError(done ? "no sheet was written" : "the import failed");
            break;
        }
    }
    state.SetComplexityN(n);
    // Symbols, wires and net labels, one each per n.
    state.counters["objects/s"] =
        benchmark::Counter(3.0 * n * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The size from the last round, given beside the speed so that a change in what is written can
    // be noticed.
    state.counters["sheet_bytes"] = static_cast<double>(sheetBytes);
}
BENCHMARK(BM_ImportWiredDesign)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
