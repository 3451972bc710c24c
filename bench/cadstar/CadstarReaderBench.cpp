// The CADSTAR archive reader on a generated PCB layout archive of about
// 20 MB (and 5 MB, to show that the rate does not fall with the size): code
// tables, layers, footprint symbols, part definitions with pins, and a layout
// of thousands of components, nets, figures and texts. Reports bytes per
// second (MB/s) for the tree alone and for tree plus records.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "CsPcbDesignArchive.h"
#include "CsReader.h"

namespace {

// Writes a synthetic layout archive of a chosen size to disk and times TCsReader on it, with or
// without the step from tree to records. GenerateArchive puts down fixed tables of layers, codes
// and symbols, then adds parts up to half the target size and layout items up to all of it, so the
// size is overshot by little more than one round of items. The random generator has a fixed seed,
// and the symbol and line code numbers wrap at 2000 and 500 to stay within the tables. Both
// benchmarks share Read, and no host is started.
std::string GenerateArchive(size_t targetBytes) {
    std::string f;
    f.reserve(targetBytes + (1 << 20));
    std::mt19937 rng(7);
    auto coord = [&] { return std::to_string(static_cast<int>(rng() % 40000000) - 20000000); };
    auto pt = [&] { return "(PT " + coord() + " " + coord() + ")"; };
    f += "(CADSTARPCB\n (HEADER (FORMAT LAYOUT 2 8) (RESOLUTION (METRIC HUNDREDTH MICRON)))\n";
    f += " (ASSIGNMENTS\n  (LAYERDEFS\n   (LAYERSTACK";
    for (int l = 1; l <= 32; ++l) f += " L" + std::to_string(l);
    f += ")\n";
    for (int l = 1; l <= 32; ++l)
        f += "   (LAYER L" + std::to_string(l) + " \"Layer " + std::to_string(l) + "\" (ELEC " + std::to_string(l) +
             " (MAKE COPPER 3556)))\n";
    f += "  )\n  (CODEDEFS\n";
    for (int c = 0; c < 500; ++c) {
        const std::string n = std::to_string(c);
        f += "   (LINECODE LC" + n + " \"Line " + n + "\" " + std::to_string(254 * (c + 1)) + ")\n";
        f += "   (TEXTCODE TC" + n + " \"Text " + n + "\" 1000 50800 40640 (FONT \"Arial\" 700))\n";
    }
    f += "  )\n )\n (LIBRARY\n";
    for (int s = 0; s < 2000; ++s) {
        f += "  (SYMDEF S" + std::to_string(s) + " \"FOOT" + std::to_string(s) + "\" \"\" (PT 0 0)\n";
        for (int p = 1; p <= 16; ++p) f += "   (PAD " + std::to_string(p) + " P1 " + pt() + ")\n";
        f += "   (FIGURE F1 LC1 L1 (OPENSHAPE " + pt() + " " + pt() + "))\n";
        f += "   (TEXTLOC AT1 TC1 L1 " + pt() + " (ALIGN CENTERCENTER)))\n";
    }
    f += " )\n (PARTS\n";
    for (int p = 0; f.size() < targetBytes / 2; ++p) {
        const std::string n = std::to_string(p);
        f += "  (PART PA" + n + " \"PART" + n + "\" (PARTDEFINITION \"PART" + n + "\"\n";
        f += "   (GATEDEFINITION \"A\" \"SYM" + n + "\" \"\" 8)\n";
        for (int pin = 1; pin <= 8; ++pin)
            f += "   (PARTDEFINITIONPIN " + std::to_string(pin) + " (PINTERM \"A\" " + std::to_string(pin) +
                 ") (PINNAME \"P" + std::to_string(pin) + "\"))\n";
        f += "   (PINEQUIVALENCE 1 2 3 4)) (ATTR AT1 \"value " + n + "\"))\n";
    }
    f += " )\n (LAYOUT\n";
    for (int i = 0; f.size() < targetBytes; ++i) {
        const std::string n = std::to_string(i);
        f += "  (COMP CP" + n + " S" + std::to_string(i % 2000) + " PA" + n + " " + pt() + ")\n";
        f += "  (NET N" + n + " (NODE CP" + n + " 1) (ROUTE L1 " + pt() + " " + pt() + " " + pt() + "))\n";
        f += "  (FIGURE FG" + n + " LC" + std::to_string(i % 500) + " L2 (OPENSHAPE " + pt() + " " + pt() + "))\n";
        f += "  (TEXT TX" + n + " \"Note \\\"" + n + "\\\" (rev A)\\nline 2\" TC1 L1 " + pt() +
             " (ALIGN TOPRIGHT) (ORIENT 900))\n";
    }
    f += " )\n)\n";
    return f;
}

// The generated archive of about `megabytes` MB, written once per size.
std::string ArchiveFile(int64_t megabytes) {
    // The file lies directly in the system's temporary folder, is not deleted here and carries
    // just the size in its name. A file from an earlier run is therefore reused as it stands, and
    // a change to GenerateArchive shows once the old file is gone.
    const std::string p = (std::filesystem::temp_directory_path() /
                           ("cadstar_reader_bench_" + std::to_string(megabytes) + ".cpa")).string();
    // The shift turns megabytes into bytes in units of 2^20: 5 becomes 5242880.
    if (!std::filesystem::exists(p))
        std::ofstream(p, std::ios::binary) << GenerateArchive(static_cast<size_t>(megabytes) << 20);
    return p;
}

// Times loading the file, parsing it into a tree and, if records is set, filling a
// TCsPcbDesignArchive from that tree. Reader, tree and archive are made anew in each pass, so
// freeing them counts in the time as well.
void Read(benchmark::State& state, bool records) {
    const std::string path = ArchiveFile(state.range(0));
    const auto bytes = static_cast<int64_t>(std::filesystem::file_size(path));
    int64_t parts = 0, texts = 0, nodes = 0;
    for (auto _ : state) {
        TCsReader reader;
        if (!reader.LoadFromFile(path)) state.SkipWithError("not read");
        TNode root;
        reader.Parse(root);
        const TNode* pcb = root.FindChild("CADSTARPCB");
        // A single message from the reader counts as a failure, so a rate is not reported for an
        // archive that was read with complaints.
        if (!pcb || !reader.Messages.empty()) state.SkipWithError("not parsed");
        // SkipWithError does not leave the loop body, hence the null test here.
        nodes = pcb ? pcb->ChildCount() : 0;
        if (records) {
            TCsPcbDesignArchive archive;
            archive.ParseNode(root.FindChild("CADSTARPCB"));
            parts = archive.ComponentDefs.Components.Count();
            texts = static_cast<int64_t>(archive.Layout.Texts.size());
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["MB"] = static_cast<double>(bytes) / (1 << 20);
    state.counters["sections"] = static_cast<double>(nodes);
    // Parts and texts stay 0 when just the tree is timed; otherwise they hold the counts of the
    // last pass.
    state.counters["parts"] = static_cast<double>(parts);
    state.counters["texts"] = static_cast<double>(texts);
}

void BM_CadstarParseTree(benchmark::State& state) { Read(state, false); }
void BM_CadstarParseRecords(benchmark::State& state) { Read(state, true); }

// Runs repeat until about two seconds are measured, since a pass writes no output that would need
// clearing. Comparing the byte rates at 5 and 20 shows whether the speed holds as the archive
// grows.
BENCHMARK(BM_CadstarParseTree)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CadstarParseRecords)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
