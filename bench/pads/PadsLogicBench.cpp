// The PADS Logic translation on generated designs of 5, 25 and 50 sheets of
// 500 parts (each with its two gates, pins, an attribute, a wire and a
// text): read, then translated into host sheets that are saved. Reports
// objects (parts, wires, texts) per second, which should stay the same as
// the design grows.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "PadsLogicTranslator.h"
#include "PadsReader.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_DocumentUtils.h"
#include "RT_Workspace.h"
#include "road/PadsRoad.h"

namespace {

constexpr int cPartsPerSheet = 500;

// Makes one temporary folder on the first call and answers the same path, with its closing slash,
// for the rest of the process. mkdtemp replaces the X characters in place, so it needs the
// writable string.
std::string Folder() {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorin-logic-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        return pattern + "/";
    }();
    // The handler is registered after path has been built, so at exit it runs before path is
    // destroyed and can still read it. The error_code overload keeps a failed removal from
    // throwing during exit.
    static const bool cleanup = [] {
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        });
        return true;
    }();
    (void)cleanup;
    return path;
}

// One sheet: a text, the gate and pin decals, a two-gate part type, the
// parts in rows, and one wire from each part's first pin.
std::string LogicSheet(int number) {
    const std::string n = std::to_string(number);
    std::string text = "*SHT* " + n + " S" + n + " -1 NONE\n\n*CAE*\nGRIDSIZE 25\n\n*TEXT*\n"
                       "100 100 0 1 100 10 1 Regular Arial\nSheet " + n + "\n\n"
                       "*CAEDECAL*\n"
                       "GATEDM 0 0 100 100 200 200 1 1 0 2 0 0 Regular Arial\nRegular Arial\n"
                       "0 100 0 12 80 8 Regular Arial\nREF-DES\n"
                       "CLOSED 5 10 255 0\n0 0\n100 0\n100 100\n0 100\n0 0\n"
                       "T300 50 0 0 0 0 0 1 0 0 0 1 PINSHORT\nP-100 0 0 1 0 0 0 1 0\n"
                       "T-100 50 0 0 0 0 0 1 0 0 0 1 PINSHORT\nP-100 0 0 1 0 0 0 1 0\n"
                       "PINSHORT 0 0 100 100 200 200 0 1 0 0 0 0 Regular Arial\nRegular Arial\n"
                       "OPEN 2 10 255 0\n0 0\n150 0\n\n"
                       "*PARTTYPE*\nDUAL NONE 2 1 0 0 0\nG:GATEDM 0 2\n1.0.I.A 2.0.O.Y\nG:GATEDM 0 2\n3.0.I.A 4.0.O.Y\n"
                       "SIGPIN 14.0.VCC\n\n*PART*\n";
    for (int i = 0; i < cPartsPerSheet; ++i) {
        // Places the parts in 20 rows of 25, 400 apart: part 26 is in column 1 of row 1, at 1400
        // 1400.
        const std::string x = std::to_string(1000 + (i % 25) * 400), y = std::to_string(1000 + (i / 25) * 400);
        text += "U" + n + "_" + std::to_string(i) + "-A DUAL " + x + " " + y +
                " 0 0 100 10 0 0 1 1 0 0 0 0\nRegular Arial\nRegular Arial\n0 100 0 12 80 8 1 Regular Arial\n"
                "REF-DES\n\"Value\" 7400\n";
    }
    text += "\n*CONNECTION*\n";
    for (int i = 0; i < cPartsPerSheet; ++i) {
        // The offset 300, 50 is that of the first terminal in GATEDM, so the wire begins on the
        // pin. For part 26 it starts at 1700 1450 and ends 200 further in y, at 1700 1650.
        const std::string x = std::to_string(1000 + (i % 25) * 400 + 300), y = std::to_string(1000 + (i / 25) * 400 + 50);
        const std::string ref = "U" + n + "_" + std::to_string(i);
        text += "*SIGNAL* N" + n + "_" + std::to_string(i) + " 0 0\n" + ref + ".1 @@@D" + std::to_string(i) +
                " 2 0\n" + x + " " + y + "\n" + x + " " + std::to_string(std::stoi(y) + 200) + "\n";
    }
    return text + "\n";
}

// Writes the design for a sheet count once per process and reuses it afterwards. Sheet numbers
// start at 1 and go into part and net names, which keeps these unique across the design.
std::string DesignFile(int sheets) {
    const std::string p = Folder() + "design" + std::to_string(sheets) + ".txt";
    if (std::filesystem::exists(p)) return p;
    std::string text = "*PADS-LOGIC-V2005.2*\n\n*SCH*\n\nUSERGRID 10 10\nSHEET SIZE B\n\n";
    for (int s = 1; s <= sheets; ++s) text += LogicSheet(s);
    text += "*FIELDS*\n\"Title\" Bench\n\n*END*\n";
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

// Runs once for each benchmark size in the same folder, so libraries already copied are left
// alone; copy_file would throw on an existing target. Each start is paired with the StopHost at
// the end of the benchmark.
void StartBenchHost() {
    std::filesystem::create_directories(Folder() + "install/System");
    for (const char* lib : {"Sch.dll", "Hearth.DLL"})
        if (!std::filesystem::exists(Folder() + "install/System/" + lib))
            std::filesystem::copy_file(std::string(PADS_BENCH_SYSTEM_DIR) + "/" + lib, Folder() + "install/System/" + lib);
    padsroad::StartHost(Folder() + "install/", Folder() + "home/");
}

void BM_PadsLogicImport(benchmark::State& state) {
    const int sheets = static_cast<int>(state.range(0));
    const std::string file = DesignFile(sheets);
    StartBenchHost();
    int64_t objects = 0;
    for (auto _ : state) {
        // Clearing the output folder and making the empty project are kept out of the measured
        // time.
        state.PauseTiming();
        const std::string out = Folder() + "out" + std::to_string(sheets) + "/";
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        CreateEmptyFile(out + "bench.PrjPcb", false);
        ComPtr<IProject> project = OpenTargetProject(out + "bench.PrjPcb");
        state.ResumeTiming();
        // The translator gets a pointer to this structure, so it is declared first and destroyed
        // last.
        TPadsFileStructure structure;
        structure.FileName = file;
        TPADSReader reader;
        // SkipWithError does not leave the loop by itself; the break keeps an unread structure or
        // a null project from reaching the translator, and still leads to StopHost.
        if (!reader.LoadFile(structure, file) || !project) {
            state.SkipWithError("the design was not read");
            break;
        }
        TPadsLogicTranslator translator(out + "bench.txt", &structure);
        translator.SetProject(project.get());
        translator.TranslateWithOptions(translator.Options);
        state.PauseTiming();
        // Counts one run only, as the total is multiplied by the iterations below. LogicSheet
        // writes 500 parts, 500 wires and one text, so five sheets hold 5005 such objects.
        objects = 0;
        for (int i = 0; i < structure.GetSheetCount(); ++i) {
            const TPadsLogicSheet* s = structure.GetSheet(i);
            objects += static_cast<int64_t>(s->Parts.size() + s->Texts.size()) + s->ConnectionCount();
        }
        if (translator.Written.Count() != sheets) state.SkipWithError("not every sheet was written");
        // The sheets go from the host again, so that every run starts alike.
        if (ComPtr<IClient> client = GetClient())
            for (int i = 0; i < translator.Written.Count(); ++i) {
                // The document comes back as a raw pointer, so its reference is released by hand
                // once the client has closed it.
                IServerDocument* raw = nullptr;
                if (SUCCEEDED(client->GetDocumentByPath(AnsiToWide(translator.Written.Strings(i)), raw)) && raw) {
                    client->CloseDocument(raw);
                    raw->Release();
                }
            }
        // The timer has to be running when the loop comes round, because the next pass begins by
        // pausing it.
        state.ResumeTiming();
    }
    // The project and client pointers live inside the loop body, so they are released before the
    // host stops.
    padsroad::StopHost();
    state.SetItemsProcessed(state.iterations() * objects);
    state.counters["sheets"] = sheets;
    state.counters["objects"] = static_cast<double>(objects);
}

BENCHMARK(BM_PadsLogicImport)->Arg(5)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
