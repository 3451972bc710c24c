// Layout boards of n nets and n layer records (n = 1,000, 10,000 and
// 100,000) read into the model, and read and translated onto a new board
// of the host stand-in; and boards of n components of 20 pads each, 2n
// routed connections (every other one through a via) and n/10 pours
// (n = 100, 1,000 and 5,000) translated, counting the objects made. The nets come in a few width classes and masks, so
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

// Shared by the generated board files and the host's documents, and kept until the program ends.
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
        // The board must be closed here: the Boards member is destroyed after this body, when the
        // host has already stopped.
        Boards.CloseBoard();
        benchhost::StopHost();
    }
    // A new, empty board document; the one before is closed.
    PcbHandle NewBoard() { return Boards.NewBoard(); }
    void CloseBoard() { Boards.CloseBoard(); }

    // As a member initializer this runs before the constructor body, so the temporary folder
    // exists before the host starts.
    benchhost::TBoardDocuments Boards{Folder().Path()};
};

// Record writing, as the file holds it.
class TRecords {
public:
    std::vector<uint8_t> Bytes;
    // Appends a 16-bit kind, a 16-bit body length and a zero-filled body, so callers set just the
    // fields that matter. The returned pointer addresses the body and holds until the next Record
    // or Name call, whose resize may move the buffer. Fill one record before starting the next.
    uint8_t* Record(int16_t kind, uint16_t length) {
        const size_t at = Bytes.size();
        Bytes.resize(at + 4 + length, 0);
        std::memcpy(&Bytes[at], &kind, 2);
        std::memcpy(&Bytes[at + 2], &length, 2);
        return &Bytes[at + 4];
    }
    // The extra byte stays zero and ends the string: "GND" makes a body of 4 bytes and a record of
    // 8.
    void Name(const std::string& text) {
        uint8_t* b = Record(5, static_cast<uint16_t>(text.size() + 1));
        std::memcpy(b, text.data(), text.size());
    }
    // Offsets count from the body, after the 4-byte record head, and T fixes how many bytes are
    // written, which is why callers spell it out. Nothing checks the offset against the record
    // length. Copying with memcpy allows unaligned fields.
    template <class T>
    static void Put(uint8_t* body, size_t offset, T value) {
        std::memcpy(body + offset, &value, sizeof value);
    }
};

struct TBoardFile {
    std::string Path;
    size_t Bytes = 0, Records = 0;
};

// Builds the board once per n and hands out a reference into the map, which later insertions don't
// disturb. Names precede the record they belong to. The file has 2 + 4n + 2n + 1 records, 6,003
// for n = 1,000.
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
    // The field is 16 bits wide, so the value is capped; a plain cast would turn 100,000 into
    // -31,072. The loops below still write n layers and n nets.
    TRecords::Put<int16_t>(global, 128, static_cast<int16_t>(std::min(n, 32000)));
    records += 2;
    for (int i = 0; i < n; ++i) {
        const std::string name = i == 0 ? "TOP" : i == 1 ? "BOTTOM" : i == 2 ? "GND" : "DOC" + std::to_string(i);
        // Three name records go before a layer record, hence the 4 added to the count.
        for (int k = 0; k < 3; ++k) r.Name(name);
        uint8_t* layer = r.Record(6, 52);
        // Fills the six 32-bit fields from 16 to 36 with 8, 9 or 10, depending on the layer's
        // index.
        for (size_t at = 16; at <= 36; at += 4) TRecords::Put<int32_t>(layer, at, 8 + (i % 3));
        TRecords::Put<int16_t>(layer, 48, static_cast<int16_t>(i == 2 ? 2 : i < 2 ? 1 : 4));
        records += 4;
    }
    for (int i = 0; i < n; ++i) {
        r.Name("NET" + std::to_string(i));
        uint8_t* net = r.Record(11, 44);
        // Nets 0, 10 and 20 get 1, 2 and 3, net 30 gets 1 again, and the nets between get -1.
        // Together with the cycles of 4 and 7 below, the combination of field values repeats after
        // 420 nets, so a bigger board brings more nets but no new combinations.
        TRecords::Put<int32_t>(net, 12, i % 10 == 0 ? 1 + (i / 10) % 3 : -1);
        TRecords::Put<int32_t>(net, 16, 8 + (i % 4));
        TRecords::Put<int32_t>(net, 24, 20 + (i % 4));
        TRecords::Put<uint8_t>(net, 31, i % 7 == 0 ? 0x02 : 0);
        records += 2;
    }
    // A record of kind 20 closes both generated boards; keep it last when adding records.
    r.Record(20, 4);
    ++records;
    TBoardFile file{Folder().Path() + "board" + std::to_string(n) + ".MAX", r.Bytes.size(), records};
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a benchmark opens it.
    std::ofstream(file.Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(r.Bytes.data()), static_cast<std::streamsize>(r.Bytes.size()));
    return files.emplace(n, file).first->second;
}

// Needs no host, since loading works on the model alone. Each iteration uses a new loader, so no
// state carries over from the previous one.
void BM_ReadBoard(benchmark::State& state) {
    const TBoardFile& file = BoardFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TOrcadLoader loader;
        std::unique_ptr<TOrcadPCB> model = loader.Load(file.Path, nullptr, 0);
        if (!model || IsLoadFailure(loader.Status)) state.SkipWithError("the board did not load");
        benchmark::DoNotOptimize(model.get());
        // Freeing a large model takes time of its own, so it is done with the clock stopped.
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    // Unlike an iteration-invariant counter, this total and the record rate below must be
    // multiplied by the iteration count here.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.Bytes));
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * file.Records), benchmark::Counter::kIsRate);
}
// Without an argument, Complexity picks the best-fitting curve itself, so growth worse than linear
// shows up by name.
BENCHMARK(BM_ReadBoard)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ReadAndTranslateBoard(benchmark::State& state) {
    const TBoardFile& file = BoardFile(static_cast<int>(state.range(0)));
    TBenchHost host;
    for (auto _ : state) {
        // Making and closing the board document is kept off the clock; loading and translating are
        // both on it.
        state.PauseTiming();
        PcbHandle board = host.NewBoard();
        state.ResumeTiming();
        // Loader and translator write to the same report, which is declared first so that it
        // outlives them.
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

// A board of n components of one 20-pad footprint in rows, n nets, 2n
// connections of three vertices from a pad of one component to a pad of
// the next (the middle vertex of every other one a via) and n/10 pours.
struct TObjectBoard {
    TBoardFile File;
    size_t Objects = 0;  // components, pads, tracks, vias and polygons made
};

// Lays out a regular grid so that connection ends fall exactly on pads and the number of resulting
// objects can be computed beforehand. Components, nets and pins are numbered from 1. Results are
// cached per n as in BoardFile.
const TObjectBoard& ObjectBoard(int n) {
    static std::map<int, TObjectBoard> files;
    if (auto f = files.find(n); f != files.end()) return f->second;
    constexpr int pads = 20;
    TRecords r;
    size_t records = 0;
    uint8_t* header = r.Record(1, 44);
    std::memcpy(header, "OrCAD Layout", 12);
    TRecords::Put<int16_t>(header, 40, 7);
    uint8_t* global = r.Record(2, 1054);
    TRecords::Put<double>(global, 64, 0.001);
    TRecords::Put<int16_t>(global, 128, 2);
    TRecords::Put<int32_t>(global, 164, 150000);
    // These two values follow the grid below: 100 columns of 1,500, and rows of 500. For n = 1,000
    // this gives 5,500, one row more than the ten in use.
    TRecords::Put<int32_t>(global, 168, 500 * (n / 100 + 1));
    records += 2;
    for (const char* name : {"ANY", "TOP", "BOTTOM"}) {
        for (int k = 0; k < 3; ++k) r.Name(name);
        uint8_t* layer = r.Record(6, 52);
        TRecords::Put<int16_t>(layer, 48, static_cast<int16_t>(name[0] == 'A' ? 0 : 1));
        records += 4;
    }
    r.Name("ROUND");
    uint8_t* padstack = r.Record(7, 756);
    // Two groups of fields with equal values, the second 24 bytes after the first: 36 to 48 with
    // 56, and 60 to 72 with 80.
    for (size_t at : {36, 40, 44, 48, 60, 64, 68, 72}) TRecords::Put<int32_t>(padstack, at, 10);
    TRecords::Put<uint8_t>(padstack, 56, 1);
    TRecords::Put<uint8_t>(padstack, 80, 1);
    records += 2;
    r.Name("ROW20");
    // The pad names stand between the footprint's name and its record, in pad order.
    for (int b = 1; b <= pads; ++b) r.Name(std::to_string(b));
    // Pad b occupies 20 bytes from 32 + 20b, so the first starts at 52 and the twentieth ends at
    // 452, exactly the record length.
    uint8_t* footprint = r.Record(8, static_cast<uint16_t>(52 + 20 * pads));
    TRecords::Put<int16_t>(footprint, 8, pads);
    for (int b = 1; b <= pads; ++b) {
        // The spacing of 50 must match the pin step in the x lambda below, or connections would
        // miss the pads.
        TRecords::Put<int32_t>(footprint, 32 + 20 * size_t(b) + 4, (b - 1) * 50);
        TRecords::Put<int16_t>(footprint, 32 + 20 * size_t(b) + 12, 1);
    }
    records += 2 + pads;
    for (int i = 0; i < n; ++i) {
        r.Name("N" + std::to_string(i + 1));
        uint8_t* net = r.Record(11, 44);
        TRecords::Put<int32_t>(net, 12, -1);
        TRecords::Put<int32_t>(net, 16, 10);
        TRecords::Put<int32_t>(net, 24, 10);
        records += 2;
    }
    // Position of a pad: component 102, pin 3 lies at x = 1 * 1500 + 2 * 50 = 1600 and y = 500.
    // The pads of one component span 950, which leaves 550 to the next.
    auto x = [](int c, int pin) { return ((c - 1) % 100) * 1500 + (pin - 1) * 50; };
    auto y = [](int c) { return ((c - 1) / 100) * 500; };
    for (int i = 1; i <= n; ++i) {
        r.Name("U" + std::to_string(i));
        r.Name("ROW20");
        r.Name("V");
        uint8_t* component = r.Record(10, 60);
        TRecords::Put<int32_t>(component, 24, x(i, 1));
        TRecords::Put<int32_t>(component, 28, y(i));
        TRecords::Put<int16_t>(component, 38, 1);
        records += 4;
    }
    size_t vias = 0;
    for (int j = 0; j < 2 * n; ++j) {
        // Two successive connections leave the same component, and the last component wraps round
        // to the first. For n = 100, j = 41 joins pin 2 of components 21 and 22 on net 42.
        // Connections j and j + n share a net.
        const int c1 = j / 2 + 1, c2 = c1 % n + 1, pin = j % pads + 1;
        uint8_t* c = r.Record(12, 96);
        TRecords::Put<int16_t>(c, 20, static_cast<int16_t>(c1));
        TRecords::Put<int16_t>(c, 22, static_cast<int16_t>(c2));
        TRecords::Put<int16_t>(c, 24, static_cast<int16_t>(pin));
        TRecords::Put<int16_t>(c, 26, static_cast<int16_t>(pin));
        TRecords::Put<int16_t>(c, 28, static_cast<int16_t>(j % n + 1));
        TRecords::Put<int16_t>(c, 34, 3);
        // The middle vertex is lifted off the pad row, by 200 for even j and 300 for odd j, so the
        // two connections of a pair run at different heights. For j = 0 the path is (0, 0), (757,
        // 200), (1500, 0).
        const int32_t xs[3] = {x(c1, pin), (x(c1, pin) + x(c2, pin)) / 2 + 7, x(c2, pin)};
        const int32_t ys[3] = {y(c1), y(c1) + 200 + j % 2 * 100, y(c2)};
        for (size_t v = 0; v < 3; ++v) {
            TRecords::Put<int32_t>(c, 36 + 20 * v, xs[v]);
            TRecords::Put<int32_t>(c, 40 + 20 * v, ys[v]);
            TRecords::Put<int32_t>(c, 44 + 20 * v, 10);
            TRecords::Put<uint8_t>(c, 49 + 20 * v, 1);
        }
        if (j % 2 == 0) {
            // Byte 68 belongs to the middle vertex, whose 20 bytes start at 56. Even j sets it,
            // which makes n vias in total.
            TRecords::Put<uint8_t>(c, 68, 1);
            ++vias;
        }
        ++records;
    }
    for (int p = 0; p < n / 10; ++p) {
        r.Name("POUR" + std::to_string(p));
        uint8_t* o = r.Record(13, 132);
        TRecords::Put<uint8_t>(o, 32, 1);
        TRecords::Put<uint8_t>(o, 33, 1);
        TRecords::Put<uint8_t>(o, 34, 1);
        TRecords::Put<uint8_t>(o, 35, 45);
        TRecords::Put<int16_t>(o, 44, static_cast<int16_t>(p));
        TRecords::Put<int16_t>(o, 46, 4);
        // Pour p starts at the first pad of component p + 1 and is 1000 by 100, with its corners
        // listed in order round the rectangle.
        const int32_t x0 = (p % 100) * 1500, y0 = (p / 100) * 500;
        const int32_t px[4] = {x0, x0 + 1000, x0 + 1000, x0}, py[4] = {y0, y0, y0 + 100, y0 + 100};
        for (size_t v = 0; v < 4; ++v) {
            TRecords::Put<int32_t>(o, 52 + 20 * v, px[v]);
            TRecords::Put<int32_t>(o, 56 + 20 * v, py[v]);
        }
        records += 2;
    }
    r.Record(20, 4);
    ++records;
    TObjectBoard board;
    board.File = {Folder().Path() + "objects" + std::to_string(n) + ".MAX", r.Bytes.size(), records};
    // Two tracks come from the three vertices of a connection. For n = 100 the sum is 2,100
    // components and pads, 400 tracks, 100 vias and 10 polygons, 2,610 in all. Adjust it whenever
    // the layout above changes, because the rate counter relies on this computed figure.
    board.Objects = size_t(n) * (1 + pads) + size_t(2 * n) * 2 + vias + size_t(n / 10);
    std::ofstream(board.File.Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(r.Bytes.data()), static_cast<std::streamsize>(r.Bytes.size()));
    return files.emplace(n, board).first->second;
}

// Loading happens with the clock stopped, so the time covers constructing the translator and
// translating, in contrast to BM_ReadAndTranslateBoard.
void BM_TranslateBoardObjects(benchmark::State& state) {
    const TObjectBoard& board = ObjectBoard(static_cast<int>(state.range(0)));
    TBenchHost host;
    for (auto _ : state) {
        state.PauseTiming();
        PcbHandle target = host.NewBoard();
        TOrcadLoader loader;
        std::unique_ptr<TOrcadPCB> model = loader.Load(board.File.Path, nullptr, 0);
        if (!model || IsLoadFailure(loader.Status)) state.SkipWithError("the board did not load");
        state.ResumeTiming();
        TOrcadTranslator translator(model.get(), board.File.Path, target);
        if (!translator.TranslateBoardFromWizard(nullptr, nullptr, nullptr)) state.SkipWithError("no translation");
        state.PauseTiming();
        model.reset();
        host.CloseBoard();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.counters["objects/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * board.Objects), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TranslateBoardObjects)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
