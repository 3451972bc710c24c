// The PADS reader on a generated PCB design of about 20 MB: thousands of
// parts and decals, tens of thousands of routed corners, free texts, drawing
// items, layer data and rules. Reports bytes per second (MB/s) with and
// without a log section.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "PadsDesignGenerator.h"
#include "PadsModel.h"
#include "PadsParts.h"
#include "PadsReader.h"

namespace {

// A log section that only counts its lines.
class TCountingLog : public ComRefCount, public ILogSection {
public:
    QUORIN_IUNKNOWN_IMPL(ILogSection)
    HRESULT GetLogReport(ILogReport*& report) override {
        report = nullptr;
        return S_OK;
    }
    HRESULT AddSection(const WideString&, ILogSection*& section) override {
        section = nullptr;
        return S_OK;
    }
    HRESULT AddText(uint8_t, const WideString&) override {
        ++Lines;
        return S_OK;
    }
    HRESULT AddNote(const WideString&) override { return S_OK; }
    int64_t Lines = 0;
};

const std::string& DesignFile() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "pads_reader_bench.asc").string();
        std::ofstream(p, std::ios::binary) << GeneratePadsDesign(20u << 20);
        return p;
    }();
    return path;
}

void Read(benchmark::State& state, bool withLog) {
    const std::string& path = DesignFile();
    const auto bytes = static_cast<int64_t>(std::filesystem::file_size(path));
    int64_t corners = 0, partsRead = 0, lines = 0;
    for (auto _ : state) {
        TPadsFileStructure s;
        TPADSReader reader;
        ComPtr<TCountingLog> log(new TCountingLog);
        if (withLog) reader.LogSection = log.get();
        if (!reader.LoadFile(s, path)) state.SkipWithError("not read");
        partsRead = s.Board->Parts->Count();
        corners = 0;
        for (int i = 0; i < s.Board->Signals->Count(); ++i)
            for (int c = 0; c < s.Board->GetSignal(i)->ConnectionCount(); ++c)
                corners += s.Board->GetSignal(i)->GetConnection(c)->SegmentCount();
        lines = log->Lines;
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["MB"] = static_cast<double>(bytes) / (1 << 20);
    state.counters["parts"] = static_cast<double>(partsRead);
    state.counters["corners"] = static_cast<double>(corners);
    state.counters["loglines"] = static_cast<double>(lines);
}

void BM_PadsReadPcb(benchmark::State& state) { Read(state, false); }
void BM_PadsReadPcbWithLog(benchmark::State& state) { Read(state, true); }

BENCHMARK(BM_PadsReadPcb)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PadsReadPcbWithLog)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
