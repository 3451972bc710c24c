// A whole Capture design export at growing sizes: a generated design of n
// pages, each with 300 placed parts and a grid of 275 wires, is imported once
// into host sheets and a library, listed in a host project, and that project
// is written as a design again, for n of 10, 50 and 200. The counters give
// page objects per second; the complexity fit shows how the time grows with
// n (it must stay linear).
#include <benchmark/benchmark.h>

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

struct TProject {
    std::string Path;
    int Objects = 0;  // per page
};

// The host project of the imported design of that many pages.
const TProject& Project(int pages) {
    static std::map<int, TProject> projects;
    if (auto found = projects.find(pages); found != projects.end()) return found->second;
    TProject project;
    const std::string folder = Folder().Path() + "p" + std::to_string(pages) + "/";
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
            project.Objects = FillPage(d, *page);
            entry->Schematics.AddPage(page);
        }
        d.AddView(entry);
        d.Save();
    }
    {
        TBenchHost host;
        bool models = false;
        ImportDesignFile(dsn, nullptr, nullptr, nullptr, folder, nullptr, models);
    }
    project.Path = folder + "design.PrjPcb";
    std::ofstream out(project.Path);
    out << "{\n  \"format\": \"QuorinProject\",\n  \"version\": 1,\n  \"kind\": \"PCBPROJECT\",\n  \"documents\": [\n";
    out << "    { \"path\": \"design_Library.SchLib\", \"kind\": \"SCHLIB\" }";
    for (int p = 0; p < pages; ++p) out << ",\n    { \"path\": \"PAGE" << p + 1 << ".SchDoc\", \"kind\": \"SCH\" }";
    out << "\n  ],\n  \"generated\": []\n}\n";
    return projects.emplace(pages, std::move(project)).first->second;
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

BENCHMARK(BM_DesignExport)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity(benchmark::oN);

}  // namespace
