// The schematic loader's library import at growing sizes: a generated
// library of n component definitions (two-part gates with a common power
// pin, a DeMorgan alternate, a footprint with its pad map and gate and pin
// equivalence) over a few symbol definitions, parsed and built into a
// schematic library of the schematic stand-in of a host started in a
// temporary install folder. For n of 1000, 4000 and 16000; components per
// second. The host runs no PCB plug-in here: the PCB library is not part of
// the measure.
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

// The benchmark generates a library of gates once per size and imports it repeatedly through a
// host that has only the schematic server started. All the work happens in one static folder,
// which holds the generated files, the install folder and the output. LibraryFile hands out the
// cached path, and TBenchHost sets the client before the loop and clears it afterwards. Success is
// judged by the schematic library found on disk after each import, not by the import's answer.
benchhost::TempFolder& Folder() {
    static benchhost::TempFolder folder("quorin-lintel-library-bench");
    return folder;
}

std::string GenerateLibrary(int n) {
    std::string f;
    auto line = [&](const std::string& s) {
        f += s;
        f += "\r\n";
    };
    line("ORVEL_ASCII \"bench.lia\"");
    line("(asciiHeader (asciiVersion 3 0) (fileUnits Mil))");
    line("(library \"Library_1\"");
    line("  (textStyleDef \"(Default)\" (font (fontType Stroke) (fontHeight 100)))");
    line("  (patternDefExtended \"DIP14\" (originalName \"DIP14\")");
    line("    (patternGraphicsDef (patternGraphicsNameDef \"Primary\") (multiLayer)))");
    // Both symbols get the same four pins and the same graphics and differ only in name. NAND
    // serves as the normal view and NAND_D as the DeMorgan view of each part, so their pin numbers
    // have to agree.
    for (const char* name : {"NAND", "NAND_D"}) {
        line("  (symbolDef \"" + std::string(name) + "\" (originalName \"" + name + "\")");
        line("    (pin (pinNum 1) (pt 0 100) (rotation 180) (pinLength 100) (outsideEdgeStyle Dot))");
        line("    (pin (pinNum 2) (pt 0 0) (rotation 180) (pinLength 100))");
        line("    (pin (pinNum 3) (pt 200 50) (rotation 0) (pinLength 100))");
        // Pin 4 is the place for the common supply pin; unlike the other three it gives no length.
        line("    (pin (pinNum 4) (pt 100 200) (rotation 270))");
        line("    (line (pt 0 -50) (pt 0 150) (width 10))");
        line("    (arc (pt 100 50) (radius 100) (startAngle 270) (sweepAngle 180) (width 10))");
        line("    (text (pt 0 -100) \"" + std::string(name) + "\")");
        line("    (attr \"RefDes\" \"\" (pt 0 200) (isVisible True)))");
    }
    for (int i = 0; i < n; ++i) {
        const std::string s = std::to_string(i);
        line("  (compDef \"G" + s + "_1\" (originalName \"G" + s + "\")");
        // The 7 pins are two parts of three pins each plus the supply pin, and have to follow the
        // loops below if those change.
        line("    (compHeader (compType Normal) (numPins 7) (numParts 2) (alts (ieeeAlt False) (deMorganAlt True))"
             " (refDesPrefix \"U\"))");
        // Pins are numbered through both parts: part 1 has 1 to 3 and part 2 has 4 to 6, so p = 1
        // and k = 2 give pin 5, on symbol pin 2. The first two pins of a part share pinEq 1 and
        // can stand for each other; the third has 0.
        for (int p = 0; p < 2; ++p)
            for (int k = 1; k <= 3; ++k)
                line("    (compPin \"" + std::to_string(p * 3 + k) + "\" (pinName \"P" + std::to_string(k) +
                     "\") (partNum " + std::to_string(p + 1) + ") (symPinNum " + std::to_string(k) +
                     ") (gateEq 1) (pinEq " + (k < 3 ? "1" : "0") + ") (pinType Input))");
        // Part number -1 ties the pin to no single part, which makes it common to both. It uses
        // symbol pin 4, present in both symbols.
        line("    (compPin \"14\" (pinName \"VCC\") (partNum -1) (symPinNum 4) (pinType Power))");
        line("    (attr \"Description\" \"Gate " + s + "\")");
        // Two parts with two views each give four attached symbols per component.
        for (int p = 1; p <= 2; ++p) {
            line("    (attachedSymbol (partNum " + std::to_string(p) + ") (altType Normal) (symbolName \"NAND\"))");
            line("    (attachedSymbol (partNum " + std::to_string(p) + ") (altType DeMorgan) (symbolName \"NAND_D\"))");
        }
        // The pad count of 2 matches the two pairs in the map; the other component pins have no
        // pad here.
        line("    (attachedPattern (patternNum 1) (patternName \"DIP14\") (numPads 2)"
             " (padPinMap (padNum 1) (compPinRef \"1\") (padNum 2) (compPinRef \"2\"))))");
    }
    line(")");
    return f;
}

// Each size is generated once per process and found in the map after that, so repeated calls for
// one n read the same file. References into a std::map survive later insertions, so the caller may
// keep the result.
const std::string& LibraryFile(int n) {
    static std::map<int, std::string> files;
    auto found = files.find(n);
    if (found != files.end()) return found->second;
    const std::string path = Folder().Path() + "lib" + std::to_string(n) + ".lia";
    std::ofstream(path, std::ios::binary) << GenerateLibrary(n);
    return files.emplace(n, path).first->second;
}

// Starts a host for one call of the benchmark function and takes it down at the end of the scope,
// also when the loop is left early by a break.
class TBenchHost {
public:
    TBenchHost() {
        const std::string root = Folder().Path();
        // One file is tested for both, because they are copied together and copy_file throws on an
        // existing target.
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
        // Started by hand so that the server is already running when the first timed import
        // begins.
        h.Client()->StartServer(u"SCH", started);
        lintel::Loader().ShowDialogs = false;
    }
    ~TBenchHost() {
        // The order matters: the client belongs to the host, so it is withdrawn before the host
        // stops.
        SetClient(nullptr);
        if (host::CurrentHost()) host::StopHost();
        FinalizeWorkspaceUnit();
    }
};

void BM_ImportLibrary(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string& path = LibraryFile(n);
    TBenchHost host;
    const std::string out = Folder().Path() + "out/";
    uintmax_t libraryBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);  // each round imports into a fresh folder
        state.ResumeTiming();
        // The answer also counts the PCB side, which this host lacks.
        lintel::ImportLibraryFile(path, out, false, "");
        state.PauseTiming();
        std::error_code error;
        // The output is named after the input file, so lib1000.lia gives lib1000.SchLib. A missing
        // file sets error instead of throwing, and the check below then ends the run.
        libraryBytes = fs::file_size(out + "lib" + std::to_string(n) + ".SchLib", error);
        // Resumed before the check, so that every pause is matched on both ways out of the round.
        state.ResumeTiming();
        if (error) {
            state.SkipWithError("no schematic library was written");
            break;
        }
    }
    state.SetComplexityN(n);
    // A component counts once, whatever its parts and views: 2 rounds at n = 4000 make 8,000
    // components, divided by the measured time.
    state.counters["components/s"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["library_bytes"] = static_cast<double>(libraryBytes);
}
// Each size is 4 times the one before, so under linear growth the time per round should also rise
// about fourfold.
BENCHMARK(BM_ImportLibrary)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
