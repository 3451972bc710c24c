// The older Y-ZAN loader's library road: a generated library of n component
// definitions, each with its own pattern (four pads, two lines, an arc and
// a text), is parsed and exported as n footprints into a new library
// document of the host stand-in, for n of 100 to 5,000. Reports footprints
// per second; the complexity fit should stay linear in n (each footprint's
// shift walks the current footprint only).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "BarbicanClient.h"
#include "BarbicanPcbApi.h"
#include "BarbicanServer.h"
#include "HostApi.h"

namespace {

// GenerateLibrary writes one pad style and one text style, then a pattern and a component for each
// number, and BM_ExportFootprints imports that file into a new library document in every round.
// The host is set up once per call of the benchmark function, outside the timed loop, with the
// server plug-in copied into its install folder before it starts. The import takes no target
// argument, so the new document has to be made the current one first.
std::string GenerateLibrary(int n) {
    std::string f;
    auto line = [&](const std::string& s) {
        f += s;
        f += "\r\n";
    };
    line("ORVEL_ASCII \"bench.lia\"");
    line("(asciiHeader (asciiVersion 3 0) (fileUnits Mil))");
    line("(library \"Bench\"");
    line("(padStyleDef \"R\" (holeDiam 30) (padShape (layerNumRef 1) (layerType Signal) (padShapeType Ellipse) "
         "(shapeWidth 60) (shapeHeight 60)) (padShape (layerNumRef 2) (padShapeType Ellipse) (shapeWidth 60) "
         "(shapeHeight 60)))");
    line("(textStyleDef \"T\" (font (fontType Stroke) (fontFamily Sanserif) (fontHeight 60) (strokeWidth 6)))");
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(i);
        line("(patternDef \"P" + k + "_1\" (originalName \"P" + k + "\") (multiLayer");
        // The pads stand at x = 100, 200, 300 and 400, all in the shared style R.
        for (int p = 1; p <= 4; ++p)
            line(" (pad (padNum " + std::to_string(p) + ") (padStyleRef \"R\") (pt " + std::to_string(p * 100) + " 0))");
        // The second line leaves out its width while the first gives 10, so both forms are read
        // for every footprint.
        line(") (layerContents (layerNumRef 6) (line (pt 0 50) (pt 500 50) (width 10)) (line (pt 0 -50) (pt 500 -50))"
             " (arc (pt 250 0) (radius 100) (startAngle 0.0) (sweepAngle 180.0) (width 8))"
             " (text (pt 0 100) \"U" + k + "\" (textStyleRef \"T\"))))");
        // The component names its pattern by the original name, such as P7, and not by the P7_1 of
        // the patternDef, so the two names have to be kept in step. Only pads 1 and 2 of the four
        // are mapped to pins.
        line("(compDef \"C" + k + "_1\" (originalName \"C" + k + "\") (attachedPattern (patternName \"P" + k +
             "\") (padPinMap (padNum 1) (compPinRef \"A\") (padNum 2) (compPinRef \"B\"))))");
    }
    line(")");
    return f;
}

void BM_ExportFootprints(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("quorin-barbican-library-bench-" + std::to_string(::getpid()));
    // The benchmark library may call this function several times while it looks for a round count,
    // so each call starts from an empty folder and round can begin at 0 again.
    fs::remove_all(root);
    fs::create_directories(root / "install/System");
    fs::copy_file(std::string(BARBICAN_BENCH_SYSTEM_DIR) + "/QelPcb.dll", root / "install/System/QelPcb.dll");
    const std::string file = (root / "bench.lia").string();
    // The stream is a temporary, closed at the end of the statement, so the import finds a
    // complete file.
    std::ofstream(file, std::ios::binary) << GenerateLibrary(n);
    host::HostConfig config;
    config.installFolder = (root / "install").string() + "/";
    config.settingsFolder = (root / "home").string() + "/";
    config.olderSetUp = true;
    host::Host& h = host::StartHost(config);
    barbican::InitializeBarbican();
    barbican::SetCurrentClient(h.Client());
    int round = 0;
    for (auto _ : state) {
        // Creating the document and making it current stay outside the measure; the timer covers
        // the import and the release of the round's pointers.
        state.PauseTiming();
        auto legacy = barbican::GetLegacyClient();
        IServerDocument* raw = nullptr;
        const std::string library = (root / ("bench" + std::to_string(round++) + ".PcbLib")).string();
        legacy->Legacy_CreateDocument("PCB", "PCBLib", library.c_str(), &raw);
        ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
        legacy->Legacy_SetCurrentDocument(raw);
        state.ResumeTiming();
        benchmark::DoNotOptimize(barbican::ImportLibraryFile(file));
    }
    // One item is one footprint, so 3 rounds at n = 500 count 1,500 items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
    state.SetComplexityN(n);
    // The client is taken away first, then the host stops, and the folder goes last because the
    // host was started from it.
    barbican::SetCurrentClient(nullptr);
    host::StopHost();
    barbican::BindPcbApi();
    fs::remove_all(root);
}

}  // namespace

// No round count is fixed here, so small sizes run more rounds than large ones. Complexity() fits
// the times of the four sizes against the n set in the function.
BENCHMARK(BM_ExportFootprints)->Arg(100)->Arg(500)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();
