// Layout boards of n nets and n layer records (n = 1,000, 10,000 and
// 100,000) read into the model, and read and translated onto a new board
// of the host stand-in. The nets come in a few width classes and masks, so
// that the width rules fill and the routing rules repeat as on real boards;
// the complexity fit shows whether a step grows faster than the board.
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BenchHost.h"
#include "OrcadLoader.h"
#include "OrcadTranslator.h"
#include "RT_Startup.h"
#include "ReportManager.h"

QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace {

benchhost::TempFolder& Folder() {
    static benchhost::TempFolder folder("quorin-layout-bench");
    return folder;
}

// The host, and new board documents to translate onto.
class TBenchHost {
public:
    TBenchHost() {
        benchhost::StartHost(Folder().Path(), LAYOUT_BENCH_SYSTEM_DIR, LAYOUT_BENCH_SYSTEM_DIR "/Hearth.DLL");
    }
    ~TBenchHost() {
        Boards.CloseBoard();
        benchhost::StopHost();
    }
    // A new, empty board document; the one before is closed.
    PcbHandle NewBoard() { return Boards.NewBoard(); }
    void CloseBoard() { Boards.CloseBoard(); }

    benchhost::TBoardDocuments Boards{Folder().Path()};
};

// Record writing, as the file holds it.
class TRecords {
public:
    std::vector<uint8_t> Bytes;
    uint8_t* Record(int16_t kind, uint16_t length) {
        const size_t at = Bytes.size();
        Bytes.resize(at + 4 + length, 0);
        std::memcpy(&Bytes[at], &kind, 2);
        std::memcpy(&Bytes[at + 2], &length, 2);
        return &Bytes[at + 4];
    }
    void Name(const std::string& text) {
        uint8_t* b = Record(5, static_cast<uint16_t>(text.size() + 1));
        std::memcpy(b, text.data(), text.size());
    }
    template <class T>
    static void Put(uint8_t* body, size_t offset, T value) {
        std::memcpy(body + offset, &value, sizeof value);
    }
};

struct TBoardFile {
    std::string Path;
    size_t Bytes = 0, Records = 0;
};

const TBoardFile& BoardFile(int n) {
    static std::map<int, TBoardFile> files;
    if (auto f = files.find(n); f != files.end()) return f->second;
    TRecords r;
    size_t records = 0;
    uint8_t* header = r.Record(1, 44);
    std::memcpy(header, "OrCAD Layout", 12);
    TRecords::Put<int16_t>(header, 40, 7);
    uint8_t* global = r.Record(2, 1054);
    TRecords::Put<double>(global, 64, 0.001);
    TRecords::Put<int16_t>(global, 128, static_cast<int16_t>(std::min(n, 32000)));
    records += 2;
    for (int i = 0; i < n; ++i) {
        const std::string name = i == 0 ? "TOP" : i == 1 ? "BOTTOM" : i == 2 ? "GND" : "DOC" + std::to_string(i);
        for (int k = 0; k < 3; ++k) r.Name(name);
        uint8_t* layer = r.Record(6, 52);
        for (size_t at = 16; at <= 36; at += 4) TRecords::Put<int32_t>(layer, at, 8 + (i % 3));
        TRecords::Put<int16_t>(layer, 48, static_cast<int16_t>(i == 2 ? 2 : i < 2 ? 1 : 4));
        records += 4;
    }
    for (int i = 0; i < n; ++i) {
        r.Name("NET" + std::to_string(i));
        uint8_t* net = r.Record(11, 44);
        TRecords::Put<int32_t>(net, 12, i % 10 == 0 ? 1 + (i / 10) % 3 : -1);
        TRecords::Put<int32_t>(net, 16, 8 + (i % 4));
        TRecords::Put<int32_t>(net, 24, 20 + (i % 4));
        TRecords::Put<uint8_t>(net, 31, i % 7 == 0 ? 0x02 : 0);
        records += 2;
    }
    r.Record(20, 4);
    ++records;
    TBoardFile file{Folder().Path() + "board" + std::to_string(n) + ".MAX", r.Bytes.size(), records};
    std::ofstream(file.Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(r.Bytes.data()), static_cast<std::streamsize>(r.Bytes.size()));
    return files.emplace(n, file).first->second;
}

void BM_ReadBoard(benchmark::State& state) {
    const TBoardFile& file = BoardFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TOrcadLoader loader;
        std::unique_ptr<TOrcadPCB> model = loader.Load(file.Path, nullptr, 0);
        if (!model || IsLoadFailure(loader.Status)) state.SkipWithError("the board did not load");
        benchmark::DoNotOptimize(model.get());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.Bytes));
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * file.Records), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadBoard)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ReadAndTranslateBoard(benchmark::State& state) {
    const TBoardFile& file = BoardFile(static_cast<int>(state.range(0)));
    TBenchHost host;
    for (auto _ : state) {
        state.PauseTiming();
        PcbHandle board = host.NewBoard();
        state.ResumeTiming();
        TReportManager report;
        TOrcadLoader loader;
        loader.Report = &report;
        std::unique_ptr<TOrcadPCB> model = loader.Load(file.Path, nullptr, 0);
        TOrcadTranslator translator(model.get(), file.Path, board);
        translator.Report = &report;
        if (!translator.TranslateBoardFromWizard(nullptr, nullptr, nullptr)) state.SkipWithError("no translation");
        state.PauseTiming();
        model.reset();
        host.CloseBoard();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.Bytes));
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * file.Records), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadAndTranslateBoard)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
