// The PADS reader on a generated PCB design of about 20 MB: thousands of
// parts and decals, tens of thousands of routed corners, free texts, drawing
// items, layer data and rules. Reports bytes per second (MB/s) with and
// without a log section.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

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

std::string GenerateDesign(size_t targetBytes) {
    std::string f;
    f.reserve(targetBytes + (1 << 20));
    auto line = [&](const std::string& s) {
        f += s;
        f += "\r\n";
    };
    std::mt19937 rng(42);
    auto coord = [&] { return std::to_string(static_cast<int>(rng() % 4000000)); };
    line("!PADS-POWERPCB-V2005.2-MILS! DESIGN DATABASE ASCII FILE 1.0");
    line("*PCB*        GENERAL PARAMETERS OF THE PCB DESIGN");
    line("UNITS        0");
    line("MAXIMUMLAYER 4");
    line("LINEWIDTH    8");
    line("TEXTSIZE     100 10");
    line("*TEXT*       FREE TEXT");
    for (int i = 0; i < 2000; ++i) {
        line(coord() + " " + coord() + " 0.000 26 80 8 N LEFT UP 0");
        line("Regular <Romansim Stroke Font>");
        line("Note number " + std::to_string(i));
    }
    line("*LINES*      LINES ITEMS");
    for (int i = 0; i < 1000; ++i) {
        line("DRW" + std::to_string(i) + " LINES " + coord() + " " + coord() + " 1 0");
        line("OPEN 5 8 26");
        for (int k = 0; k < 5; ++k) line(coord() + " " + coord());
    }
    line("*VIA*  ITEMS");
    line("STANDARDVIA 20 3");
    line("-2 40 R");
    line("-1 40 R");
    line("0 40 R");
    const int decals = 200;
    line("*PARTDECAL*  ITEMS");
    for (int d = 0; d < decals; ++d) {
        const int pins = 8 + d % 24;
        line("DEC" + std::to_string(d) + " I 0 0 1 " + std::to_string(pins) + " 1 0 1");
        line("CLOSED 5 8 26");
        line("-100 -100");
        line("100 -100");
        line("100 100");
        line("-100 100");
        line("-100 -100");
        line("VALUE 0 120 0.000 26 50 5 N CENTER CENTER ORTHO");
        line("Regular <Romansim Stroke Font>");
        line("Ref.Des.");
        for (int p = 0; p < pins; ++p)
            line("T" + std::to_string(p * 50) + " 0 " + std::to_string(p * 50) + " 0 " + std::to_string(p + 1));
        line("PAD 0 3 P 35");
        line("-2 60 R");
        line("-1 60 R");
        line("0 60 R");
    }
    line("*PARTTYPE*   ITEMS");
    for (int d = 0; d < decals; ++d) line("PT" + std::to_string(d) + " DEC" + std::to_string(d) + " I UND 0 0 0 0 0");
    line("*PART*       ITEMS");
    int parts = 0;
    while (parts < 6000) {
        line("U" + std::to_string(parts) + " PT" + std::to_string(parts % decals) + " " + coord() + " " + coord() +
             " 0.000 U N 0 -1 0 -1 1");
        line("VALUE 0 120 0.000 26 50 5 N CENTER CENTER ORTHO");
        line("Regular <Romansim Stroke Font>");
        line("Ref.Des.");
        ++parts;
    }
    line("*ROUTE*");
    int net = 0;
    while (f.size() < targetBytes) {
        line("*SIGNAL* NET" + std::to_string(net++) + " 8 0");
        for (int c = 0; c < 4; ++c) {
            const int a = static_cast<int>(rng() % parts), b = static_cast<int>(rng() % parts);
            line("U" + std::to_string(a) + ".1 U" + std::to_string(b) + ".2");
            for (int s = 0; s < 6; ++s)
                line(coord() + " " + coord() + " " + std::to_string(1 + s % 2) + " 8 0" + (s == 3 ? " STANDARDVIA" : ""));
        }
    }
    line("*MISC*      MISCELLANEOUS PARAMETERS");
    line("LAYER DATA");
    line("{");
    for (int n = 0; n <= 30; ++n) {
        line("LAYER " + std::to_string(n));
        line("{");
        line("LAYER_NAME Layer " + std::to_string(n));
        line("LAYER_TYPE ROUTING");
        line("}");
    }
    line("}");
    line("*END*     OF ASCII OUTPUT FILE");
    return f;
}

const std::string& DesignFile() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "pads_reader_bench.asc").string();
        std::ofstream(p, std::ios::binary) << GenerateDesign(20u << 20);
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
