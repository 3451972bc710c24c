// A whole Y-ZAN design import at growing sizes: a generated design of n
// components, n nets, n tracks, n / 4 vias, a copper pour and a few
// dimensions is parsed and committed onto a new board of the host stand-in,
// for n of 1000, 4000 and 16000. The complexity fit shows how the time grows
// with n; a step that walks the board for every record shows as N^2.
// The parse alone is measured as well, to tell the reader from the commit.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchHost.h"
#include "HostApi.h"
#include "OrvelAsciiFile.h"
#include "OrvelDesign.h"
#include "PCB_Interfaces.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_PcbBinding.h"
#include "RT_PcbObjects.h"
#include "RT_Startup.h"
#include "RT_Workspace.h"
#include "YZANAdapters.h"
#include "YZANDesignGenerator.h"
#include "YZANKeywords.h"
#include "YZANLogReport.h"
#include "YZANParser.h"

// The benchmark program is a plug-in of the host it starts: its runtime
// starts with it and binds the host's exports.
QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace {

benchhost::TempFolder& Folder() {
    static benchhost::TempFolder folder("quorin-yzan-bench");
    return folder;
}

// The generated design of n components, written once per n.
struct TDesignFile {
    std::string Path;
    size_t Bytes = 0;
    yzanbench::TDesignCounts Counts;
};

const TDesignFile& DesignFile(int n) {
    static std::map<int, TDesignFile> files;
    auto found = files.find(n);
    if (found != files.end()) return found->second;
    TDesignFile file;
    const std::string text = yzanbench::GenerateDesign(n, &file.Counts);
    file.Path = Folder().Path() + "design" + std::to_string(n) + ".pcb";
    std::ofstream(file.Path, std::ios::binary) << text;
    file.Bytes = text.size();
    return files.emplace(n, std::move(file)).first->second;
}

// A file parsed by a root whose log goes into a report section.
struct TParsed {
    TParsed(const std::string& path, PcbHandle board) : Parser(path) {
        RegisterKeywords(Parser);
        yzan::TLogSection* section = Report.AddSection("File");
        ComPtr<IYZANImporter_LogSection> log = YZANInterfaceOf<IYZANImporter_LogSection>(section);
        Root = std::make_unique<TOrvelAsciiFile>(&Parser, log.get(), board, path);
        Root->Parse();
    }
    ~TParsed() { Root.reset(); }

    yzan::TLogReport Report{"Bench"};
    TYZANParser Parser;
    std::unique_ptr<TOrvelAsciiFile> Root;
};

// A host started in a temporary install folder whose System folder holds
// the built PCB and hearth plug-ins, stopped again at the end.
class TBenchHost {
public:
    TBenchHost() { benchhost::StartHost(Folder().Path(), YZAN_BENCH_SYSTEM_DIR, HEARTH_LIBRARY); }
    ~TBenchHost() {
        Boards.CloseBoard();
        benchhost::StopHost();
    }
    // A new, empty board document; the one before is closed.
    PcbHandle NewBoard() { return Boards.NewBoard(); }
    void CloseBoard() { Boards.CloseBoard(); }

    benchhost::TBoardDocuments Boards{Folder().Path()};
};

size_t CountOf(PcbHandle container, uint8_t kind) {
    size_t n = 0;
    PcbHandle it = Pcb_CreateIterator(container, kind, 0, NoLayer);
    for (PcbHandle o = it ? Pcb_GetFirstObject(it) : nullptr; o; o = Pcb_GetNextObject(it)) ++n;
    if (it) Pcb_DestroyIterator(it);
    return n;
}

// Pads of the board's components that are on a net.
size_t PadsOnNets(PcbHandle board) {
    size_t n = 0;
    PcbHandle components = Pcb_CreateIterator(board, eComponentObject, 0, NoLayer);
    for (PcbHandle c = components ? Pcb_GetFirstObject(components) : nullptr; c; c = Pcb_GetNextObject(components)) {
        PcbHandle pads = Pcb_CreateIterator(c, ePadObject, 0, NoLayer);
        for (PcbHandle p = pads ? Pcb_GetFirstObject(pads) : nullptr; p; p = Pcb_GetNextObject(pads)) {
            ComPtr<IPCB_Primitive> primitive = HostInterfaceOf<IPCB_Primitive>(p);
            IPCB_Net* raw = nullptr;
            if (primitive && SUCCEEDED(primitive->GetNet(raw)) && raw) {
                ComPtr<IPCB_Net>::attach(raw);
                ++n;
            }
        }
        if (pads) Pcb_DestroyIterator(pads);
    }
    if (components) Pcb_DestroyIterator(components);
    return n;
}

void BM_ParseDesign(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TDesignFile& file = DesignFile(n);
    size_t components = 0;
    for (auto _ : state) {
        auto parsed = std::make_unique<TParsed>(file.Path, nullptr);
        components = parsed->Root->OwnedNetlist ? parsed->Root->OwnedNetlist->CompInsts.size() : 0;
        benchmark::DoNotOptimize(components);
        state.PauseTiming();  // freeing the model is not reading
        parsed.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.Bytes));
    state.counters["instances"] = static_cast<double>(components);
}
BENCHMARK(BM_ParseDesign)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ImportDesign(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TDesignFile& file = DesignFile(n);
    TBenchHost host;
    PcbHandle board = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        board = host.NewBoard();
        if (!board) {
            state.SkipWithError("no board document");
            break;
        }
        state.ResumeTiming();
        auto parsed = std::make_unique<TParsed>(file.Path, board);
        parsed->Root->Commit();
        state.PauseTiming();  // freeing the model is not the import
        parsed.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
    // What the last import put on its board: it must be the whole design.
    if (board) {
        state.counters["components"] = static_cast<double>(CountOf(board, eComponentObject));
        state.counters["nets"] = static_cast<double>(CountOf(board, eNetObject));
        state.counters["tracks"] = static_cast<double>(CountOf(board, eTrackObject));
        state.counters["vias"] = static_cast<double>(CountOf(board, eViaObject));
        state.counters["polygons"] = static_cast<double>(CountOf(board, ePolygonObject));
        state.counters["dimensions"] = static_cast<double>(CountOf(board, eDimensionObject));
        state.counters["pads_on_nets"] = static_cast<double>(PadsOnNets(board));
    }
}
BENCHMARK(BM_ImportDesign)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
