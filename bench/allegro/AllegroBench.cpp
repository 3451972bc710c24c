// Reading and translating generated Allegro extracts of 10,000, 100,000 and
// 1,000,000 lines, and whole boards of 100, 1,000 and 10,000 components. Most lines are net nodes and geometry lines; one net in
// ten carries a spacing (a clearance rule each), and the nets fall into a
// few width groups. The complexity fit shows how the time grows with the
// number of lines; a step that walks the board once per net shows as N^2.
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <string>

#include "AllegroReader.h"
#include "BenchHost.h"
#include "AllegroTranslator.h"
#include "LayerMap_Allegro.h"
#include "RampartBoardHelper.h"
#include "RT_ClientAPI.h"
#include "RT_DocumentUtils.h"
#include "RT_Startup.h"

QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace {

benchhost::TempFolder& Folder() {
    static benchhost::TempFolder folder("quorin-allegro-bench");
    return folder;
}

struct TExtract {
    std::string Path;
    int32_t Lines = 0;
    int32_t Nets = 0;
};

// About a third of the lines are net nodes (ten per net), a thirtieth net
// rules, the rest geometry lines.
const TExtract& ExtractFile(int lines) {
    static std::map<int, TExtract> files;
    if (auto found = files.find(lines); found != files.end()) return found->second;
    TExtract file;
    file.Path = Folder().Path() + "extract" + std::to_string(lines) + ".alg";
    std::ofstream out(file.Path, std::ios::binary);
    int32_t written = 0;
    auto line = [&](const std::string& text) {
        out << text << "\r\n";
        ++written;
    };
    line("A!BOARD_NAME!BOARD_UNITS!BOARD_EXTENTS_X1!BOARD_EXTENTS_Y1!");
    line("J!bench!");
    line("S!bench!mils!-100!-100!");
    line("A!LAYER_SUBCLASS!LAYER_CONDUCTOR!LAYER_USE!LAYER_ARTWORK!LAYER_THICKNESS!LAYER_DIELECTRIC_CONSTANT!");
    line("J!bench!");
    line("S!!NO!!!0!1!");
    line("S!TOP!YES!!POSITIVE!1.2!!");
    line("S!!NO!!!10!4.5!");
    line("S!GND!YES!EMBEDDED_PLANE!NEGATIVE!1.4!!");
    line("S!!NO!!!10!4.5!");
    line("S!BOTTOM!YES!!POSITIVE!1.2!!");
    file.Nets = std::max(1, lines / 30);
    line("A!NET_NAME!REFDES!PIN_NUMBER!PIN_NAME!");
    line("J!bench!");
    for (int32_t n = 0; n < file.Nets; ++n)
        for (int pin = 1; pin <= 10; ++pin)
            line("S!NET" + std::to_string(n) + "!U" + std::to_string(n % 997) + "!" + std::to_string(pin) + "!P!");
    line("A!NET_NAME!NET_SPACING_TYPE!NET_MIN_LINE_WIDTH!NET_ETCH_WIDTH_AVERAGE!");
    line("J!bench!");
    for (int32_t n = 0; n < file.Nets; ++n)
        line("S!NET" + std::to_string(n) + "!" + (n % 10 == 0 ? "8MIL" : "") + "!" + std::to_string(4 + n % 3) + "!" +
             std::to_string(6 + n % 3) + "!");
    line("A!PAD_NAME!LAYER!PADSHAPE1!");
    line("J!bench!");
    line("S!PAD60!TOP!CIRCLE!");
    line("A!CLASS!SUBCLASS!GRAPHIC_DATA_NAME!RECORD_TAG!GRAPHIC_DATA_1!GRAPHIC_DATA_2!GRAPHIC_DATA_3!"
         "GRAPHIC_DATA_4!GRAPHIC_DATA_5!GRAPHIC_DATA_10!NET_NAME!PAD_FLASH!");
    line("J!bench!");
    for (int32_t tag = 1; written < lines - 4; ++tag)
        line("S!ETCH!TOP!LINE!" + std::to_string(tag) + " 1 0!" + std::to_string(tag % 5000) + "!0!" +
             std::to_string(tag % 5000 + 10) + "!5!8!Connect!NET" + std::to_string(tag % file.Nets) + "!!");
    line("A!SYM_NAME!REFDES!CLASS!SUBCLASS!");
    line("J!bench!");
    line("A!SYM_TYPE!SYM_NAME!REFDES!");
    line("J!bench!");
    file.Lines = written;
    return files.emplace(lines, file).first->second;
}

class TBenchHost {
public:
    TBenchHost() { benchhost::StartHost(Folder().Path(), ALLEGRO_BENCH_SYSTEM_DIR, HEARTH_LIBRARY); }
    ~TBenchHost() {
        CloseBoard();
        benchhost::StopHost();
    }
    ComPtr<IPCB_Board> NewBoard() {
        CloseBoard();
        const std::string path = Folder().Path() + "Board" + std::to_string(++boards_) + ".PcbDoc";
        OpenOrCreateDocument(path, "PCB", "PCB Binary Files", document_, true);
        IPCB_Board* raw = nullptr;
        if (ComPtr<IPCB_ServerInterface> server = AllegroPcbServer()) server->GetPCBBoardByPath(AnsiToWide(path), raw);
        return ComPtr<IPCB_Board>::attach(raw);
    }
    void CloseBoard() {
        if (document_ && host::CurrentHost()) host::CurrentHost()->Client()->CloseDocument(document_.get());
        document_ = nullptr;
    }

private:
    ComPtr<IServerDocument> document_;
    int boards_ = 0;
};

void BM_ReadExtract(benchmark::State& state) {
    const TExtract& file = ExtractFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto design = std::make_unique<TAllegroDesign>();
        TAllegroReader reader(nullptr, file.Lines, nullptr);
        if (!reader.Load(*design, file.Path)) state.SkipWithError("the extract did not load");
        benchmark::DoNotOptimize(design->ConnectivityView.GetNetCount());
        state.PauseTiming();  // freeing the model is not reading
        design.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(file.Lines);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * file.Lines);  // lines per second
}
BENCHMARK(BM_ReadExtract)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();

// Each iteration loads the extract and translates it onto a new board
// (making and dropping the board is not timed).
void ImportEachIteration(benchmark::State& state, const std::string& path, int32_t lines) {
    TBenchHost host;
    for (auto _ : state) {
        state.PauseTiming();
        ComPtr<IPCB_Board> board = host.NewBoard();
        if (!board) {
            state.SkipWithError("no board");
            break;
        }
        state.ResumeTiming();
        TAllegroDesign design;
        TAllegroReader reader(nullptr, lines, nullptr);
        if (!reader.Load(design, path)) state.SkipWithError("the extract did not load");
        TAllegroLayerMap map;
        SetupDefaultLayerMapping(design, map);
        TAllegroTranslator translator(board.get(), design);
        translator.Translate(map);
        state.PauseTiming();
        board = nullptr;
        state.ResumeTiming();
    }
}

void BM_LoadAndTranslateNetsAndRules(benchmark::State& state) {
    const TExtract& file = ExtractFile(static_cast<int>(state.range(0)));
    ImportEachIteration(state, file.Path, file.Lines);
    state.SetComplexityN(file.Lines);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * file.Lines);
    state.counters["nets"] = file.Nets;
}
BENCHMARK(BM_LoadAndTranslateNetsAndRules)
    ->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();

// The whole import of a generated board: its components with their pins,
// nets, etch, vias, shapes with voids, keep-outs, texts and figures (the
// test extract of the import tests at a larger size). Items are the
// objects placed on the board.
void BM_ImportBoard(benchmark::State& state) {
    const int components = static_cast<int>(state.range(0));
    static std::map<int, std::pair<std::string, rampartest::TGeneratedBoard>> boards;
    auto found = boards.find(components);
    if (found == boards.end()) {
        const std::string path = Folder().Path() + "board" + std::to_string(components) + ".alg";
        found = boards.emplace(components, std::make_pair(path, rampartest::WriteGeneratedBoard(path, components))).first;
    }
    const auto& [path, board] = found->second;
    const int64_t objects = board.Components + board.Pads + board.Vias + board.BoardTracks + board.ComponentTracks +
                            board.Arcs + board.Texts + board.Polygons + board.CutOuts + board.KeepoutRegions +
                            board.ConfinementRules;
    ImportEachIteration(state, path, board.Lines);
    state.SetComplexityN(components);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * objects);  // objects per second
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_ImportBoard)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();

}  // namespace
