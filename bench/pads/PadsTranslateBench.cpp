// The PADS translator on generated boards of 2, 6 and 20 MB (thousands of
// parts, tens of thousands of routed corners and vias) read and translated
// onto a new board of the host stand-in, without saving and with the save. Reports objects
// (parts, pads, corners) per second; the time should grow linearly with the
// size, as the pin-net lookups and the duplicate tests use indexes. A
// pour-heavy board of hundreds to thousands of pours with arcs reports
// polygons per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "PadsDesignGenerator.h"
#include "PadsParts.h"
#include "PadsReader.h"
#include "PadsShapes.h"
#include "road/PadsRoad.h"

namespace {

std::string Folder() {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorin-pads-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        return pattern + "/";
    }();
    return path;
}

std::string DesignFile(int megabytes) {
    const std::string p = Folder() + "board" + std::to_string(megabytes) + ".asc";
    if (!std::filesystem::exists(p))
        std::ofstream(p, std::ios::binary) << GeneratePadsDesign(static_cast<size_t>(megabytes) << 20);
    return p;
}

// The objects of a file: parts, their pads and the routed corners.
int64_t ObjectsOf(const std::string& file) {
    TPadsFileStructure s;
    TPADSReader reader;
    if (!reader.LoadFile(s, file)) return 0;
    int64_t n = 0;
    for (int i = 0; i < s.Board->Parts->Count(); ++i) {
        ++n;
        if (const TPADSFootPrint* f = s.Board->GetPartFootprint(s.Board->GetPart(i))) n += f->Pins->Count();
    }
    for (int i = 0; i < s.Board->Signals->Count(); ++i)
        for (int c = 0; c < s.Board->GetSignal(i)->ConnectionCount(); ++c)
            n += s.Board->GetSignal(i)->GetConnection(c)->SegmentCount();
    return n;
}

// A host on the benchmark's install folder with the PCB server and Hearth.
void StartBenchHost() {
    std::filesystem::create_directories(Folder() + "install/System");
    for (const char* lib : {"QelPcb.dll", "Hearth.DLL"})
        if (!std::filesystem::exists(Folder() + "install/System/" + lib))
            std::filesystem::copy_file(std::string(PADS_BENCH_SYSTEM_DIR) + "/" + lib, Folder() + "install/System/" + lib);
    padsroad::StartHost(Folder() + "install/", Folder() + "home/");
}

void Run(benchmark::State& state, bool save) {
    const int megabytes = static_cast<int>(state.range(0));
    const std::string file = DesignFile(megabytes);
    const int64_t objects = ObjectsOf(file);
    StartBenchHost();
    for (auto _ : state) {
        const padsroad::TRoadResult r = padsroad::TranslateFile(file, Folder(), nullptr, nullptr, {}, save);
        if (!r.Translated) state.SkipWithError(r.Error.c_str());
    }
    padsroad::StopHost();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(file)));
    state.SetItemsProcessed(state.iterations() * objects);
    state.counters["MB"] = megabytes;
    state.counters["objects"] = static_cast<double>(objects);
}

// Read and translated onto a new board.
void BM_PadsTranslate(benchmark::State& state) { Run(state, false); }
// The whole import: read, translated and the board saved by the host.
void BM_PadsImport(benchmark::State& state) { Run(state, true); }

// A board of n pour outlines, each a rounded rectangle with two half-circle
// arc corners (about 60 outline vertices each).
std::string PourFile(int pours) {
    const std::string p = Folder() + "pours" + std::to_string(pours) + ".asc";
    if (std::filesystem::exists(p)) return p;
    std::string text =
        "!PADS-POWERPCB-V2005.2-MILS! DESIGN DATABASE ASCII FILE 1.0\n\n*PCB*        GENERAL PARAMETERS\n\n"
        "UNITS        0\nMAXIMUMLAYER 2\nORIGIN       0 0\n\n*POUR*       ITEMS\n\n";
    for (int i = 0; i < pours; ++i) {
        const std::string x = std::to_string((i % 100) * 300), y = std::to_string((i / 100) * 300);
        text += "P" + std::to_string(i) + " POUROUT " + x + " " + y + " 1 HATOUT -\n";
        text += "POLY 5 2 10 1\n0 0\n100 0\n100 50 2700 1800\n100 100\n0 100\n0 50 900 1800\n0 0\n";
    }
    text += "\n*END*     OF ASCII OUTPUT FILE\n";
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

// Pour outlines read and translated into polygons: polygons per second
// should stay the same as the count grows.
void BM_PadsPours(benchmark::State& state) {
    const int pours = static_cast<int>(state.range(0));
    const std::string file = PourFile(pours);
    StartBenchHost();
    for (auto _ : state) {
        const padsroad::TRoadResult r = padsroad::TranslateFile(file, Folder(), nullptr, nullptr, {}, false);
        if (!r.Translated) state.SkipWithError(r.Error.c_str());
    }
    padsroad::StopHost();
    state.SetItemsProcessed(state.iterations() * pours);
    state.counters["polygons"] = pours;
}

BENCHMARK(BM_PadsPours)->Arg(200)->Arg(800)->Arg(3200)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PadsTranslate)->Arg(2)->Arg(6)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PadsImport)->Arg(2)->Arg(6)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
