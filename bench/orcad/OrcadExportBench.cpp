// A whole Capture design export at growing sizes: a generated design of n
// pages, each with 300 placed parts and a grid of 275 wires, is imported once
// into host sheets and a library, listed in a host project, and that project
// is written as a design again, for n of 10, 50 and 200. The counters give
// page objects per second; the complexity fit shows how the time grows with
// n (it must stay linear).
//
// BM_OnePageExport/n: one page of n parts and n wires (a grid whose inner
// crossings carry junctions, every tenth wire with a net label), so that the
// wire export's search for pins, junctions and labels meets a big sheet; n
// is chosen to give a design file of about 1 and 10 MB. Counters: MB of the
// design file written, the wall time of one import of that file, the CPU
// times of the export and of that import, and their ratio (the export must
// stay within twice the import and grow linearly), and the CPU time of the
// first import, of the generated design into the project's sheets.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>

#include "DboDesign.h"
#include "FontTableManager.h"
#include "OrcadBenchHost.h"
#include "PergolaEntries.h"
#include "RT_Startup.h"
#include "SCHExportDrivers.h"

// The benchmark program is a plug-in of the host it starts.
QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace {

namespace fs = std::filesystem;
using orcadbench::Folder;

double ThreadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}
using orcadbench::TBenchHost;

constexpr int kParts = 300;
constexpr int kColumns = 10, kRows = 15, kPitch = 50;

int FillPage(TDboDesign& d, TDboPage& page) {
    for (int p = 0; p < kParts; ++p) {
        auto* part = new TDboPart(&d);
        part->SrcPkg = "RES", part->ViewName = "RES.Normal";
        part->SetDesignator("R" + std::to_string(p + 1)), part->SetValue("1k");
        part->LocationX = static_cast<int16_t>(20 + (p % 20) * 40);
        part->LocationY = static_cast<int16_t>(20 + (p / 20) * 40);
        page.PartsAndBlocks.Add(part);
    }
    int objects = kParts;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c + 1 < kColumns; ++c, ++objects) {
            auto* wire = new TDboWire(&d);
            wire->StartX = c * kPitch, wire->EndX = (c + 1) * kPitch, wire->StartY = wire->EndY = r * kPitch;
            page.WiresAndBuses.Add(wire);
        }
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r + 1 < kRows; ++r, ++objects) {
            auto* wire = new TDboWire(&d);
            wire->StartY = r * kPitch, wire->EndY = (r + 1) * kPitch, wire->StartX = wire->EndX = c * kPitch;
            page.WiresAndBuses.Add(wire);
        }
    return objects;
}


// One page of n parts and about n wires; the objects on it.
int FillBigPage(TDboDesign& d, TDboPage& page, int n) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (int p = 0; p < n; ++p) {
        auto* part = new TDboPart(&d);
        part->SrcPkg = "RES", part->ViewName = "RES.Normal";
        part->SetDesignator("R" + std::to_string(p + 1)), part->SetValue("1k");
        part->LocationX = static_cast<int16_t>(20 + (p % side) * 40);
        part->LocationY = static_cast<int16_t>(20 + (p / side) * 40);
        page.PartsAndBlocks.Add(part);
    }
    // A grid of wires between the parts' rows and columns.
    const int cells = std::max(2, static_cast<int>(std::sqrt(n / 2.0)));
    int wires = 0;
    auto add = [&](int x1, int y1, int x2, int y2, uint8_t junction) {
        auto* wire = new TDboWire(&d);
        wire->StartX = x1, wire->StartY = y1, wire->EndX = x2, wire->EndY = y2, wire->Junction = junction;
        if (wires % 10 == 0) {
            auto* label = wire->Aliases.AddNew();
            label->LocationX = (x1 + x2) / 2, label->LocationY = (y1 + y2) / 2;
            label->Name = "N" + std::to_string(wires);
        }
        page.WiresAndBuses.Add(wire);
        ++wires;
    };
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c + 1 < cells; ++c) {
            const bool inner = r > 0 && r + 1 < cells;
            add(c * kPitch + 10, r * kPitch + 30, (c + 1) * kPitch + 10, r * kPitch + 30,
                static_cast<uint8_t>(inner && c > 0 ? 1 : 0));
        }
    for (int c = 0; c < cells; ++c)
        for (int r = 0; r + 1 < cells; ++r) add(c * kPitch + 10, r * kPitch + 30, c * kPitch + 10, (r + 1) * kPitch + 30, 0);
    return n + wires;
}

struct TProject {
    std::string Path;
    int Objects = 0;  // per page
    double ImportCpu = 0;  // of the generated design into the project's sheets
};

// The host project of the imported design of that many pages.
const TProject& Project(int pages, int bigPage = 0) {
    static std::map<std::pair<int, int>, TProject> projects;
    if (auto found = projects.find({pages, bigPage}); found != projects.end()) return found->second;
    TProject project;
    const std::string folder =
        Folder().Path() + "p" + std::to_string(pages) + (bigPage ? "_big" + std::to_string(bigPage) : "") + "/";
    fs::create_directories(folder);
    const std::string dsn = folder + "design.DSN";
    {
        TDboDesign d(dsn);
        auto* component = new TDboLibComponent(&d);
        auto* package = new TDboLibPackage(&d);
        package->Name = "RES";
        auto* view = new TDboLibView(&d);
        view->ViewName = "RES.Normal";
        view->Right = 30, view->Bottom = 10;
        for (int p = 0; p < 2; ++p) {
            auto* pin = new TDboPinScalar(&d);
            pin->PinName = std::to_string(p + 1);
            pin->OffsetX = p * 30, pin->EndX = p ? 40 : -10, pin->OffsetY = pin->EndY = 5;
            view->Pins.Add(pin);
        }
        package->AddView(view);
        component->Packages.Add(package);
        component->PartInfo->CompName = "RES";
        component->PartInfo->CompRefName = "R";
        auto* part = new TDboLibPart(&d);
        part->PkgName = "RES";
        part->PartPins.AddNew()->PinNumber = "1";
        part->PartPins.AddNew()->PinNumber = "2";
        component->PartInfo->AddPart(part);
        d.AddComponent(component);
        auto* entry = new TDboViewDirEntry(&d);
        entry->Name = entry->Schematics.ViewName = "SCHEMATIC1";
        for (int p = 0; p < pages; ++p) {
            auto* page = new TDboPage(&d);
            page->PageName = "PAGE" + std::to_string(p + 1);
            project.Objects = bigPage ? FillBigPage(d, *page, bigPage) : FillPage(d, *page);
            entry->Schematics.AddPage(page);
        }
        d.AddView(entry);
        d.Save();
    }
    {
        TBenchHost host;
        bool models = false;
        const double start = ThreadCpu();
        ImportDesignFile(dsn, nullptr, nullptr, nullptr, folder, nullptr, models);
        project.ImportCpu = ThreadCpu() - start;
    }
    project.Path = folder + "design.PrjPcb";
    std::ofstream out(project.Path);
    out << "{\n  \"format\": \"QuorinProject\",\n  \"version\": 1,\n  \"kind\": \"PCBPROJECT\",\n  \"documents\": [\n";
    out << "    { \"path\": \"design_Library.SchLib\", \"kind\": \"SCHLIB\" }";
    for (int p = 0; p < pages; ++p) out << ",\n    { \"path\": \"PAGE" << p + 1 << ".SchDoc\", \"kind\": \"SCH\" }";
    out << "\n  ],\n  \"generated\": []\n}\n";
    return projects.emplace(std::make_pair(pages, bigPage), std::move(project)).first->second;
}

void BM_DesignExport(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    const TProject& project = Project(pages);
    TBenchHost host;
    InitFontTableManager();
    int run = 0;
    for (auto _ : state) {
        const std::string target = Folder().Path() + "out" + std::to_string(pages) + "_" + std::to_string(run++) + ".DSN";
        SaveProjectAsDSN(project.Path, target);
        state.PauseTiming();
        if (!fs::exists(target)) state.SkipWithError("no design written");
        fs::remove(target);
        state.ResumeTiming();
    }
    state.counters["objects/s"] = benchmark::Counter(static_cast<double>(pages) * project.Objects,
                                                     benchmark::Counter::kIsIterationInvariantRate);
    state.SetComplexityN(pages);
}

void BM_OnePageExport(benchmark::State& state) {
    const int parts = static_cast<int>(state.range(0));
    const TProject& project = Project(1, parts);
    TBenchHost host;
    InitFontTableManager();
    int run = 0;
    double bytes = 0, importSeconds = 0, importCpu = 0, exportCpu = 0;
    for (auto _ : state) {
        const std::string target = Folder().Path() + "big" + std::to_string(parts) + "_" + std::to_string(run++) + ".DSN";
        const double exportStart = ThreadCpu();
        SaveProjectAsDSN(project.Path, target);
        exportCpu = ThreadCpu() - exportStart;
        state.PauseTiming();
        if (!fs::exists(target)) {
            state.SkipWithError("no design written");
        } else {
            bytes = static_cast<double>(fs::file_size(target));
            // One import of the file just written, for comparison.
            const std::string back = Folder().Path() + "back" + std::to_string(parts) + "_" + std::to_string(run) + "/";
            fs::create_directories(back);
            const auto start = std::chrono::steady_clock::now();
            const double importStart = ThreadCpu();
            bool models = false;
            ImportDesignFile(target, nullptr, nullptr, nullptr, back, nullptr, models);
            importSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            importCpu = ThreadCpu() - importStart;
            fs::remove_all(back);
        }
        fs::remove(target);
        state.ResumeTiming();
    }
    state.counters["MB"] = bytes / 1e6;
    state.counters["import_s"] = importSeconds;
    // CPU times, which the load of a shared machine leaves alone: the
    // export's over the import's is the measure to keep at 2 or below.
    state.counters["export_cpu_s"] = exportCpu;
    state.counters["import_cpu_s"] = importCpu;
    state.counters["export/import"] = importCpu > 0 ? exportCpu / importCpu : 0;
    // The first import, of the generated design, into the sheets the export reads.
    state.counters["project_import_cpu_s"] = project.ImportCpu;
    state.counters["objects/s"] =
        benchmark::Counter(static_cast<double>(project.Objects), benchmark::Counter::kIsIterationInvariantRate);
    state.SetComplexityN(parts);
}

// About 1 MB and 10 MB of design file.
BENCHMARK(BM_OnePageExport)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity(benchmark::oN);

BENCHMARK(BM_DesignExport)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity(benchmark::oN);

}  // namespace
