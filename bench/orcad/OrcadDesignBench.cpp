// A whole Capture design import at growing sizes: a generated design of n
// pages, each with 300 placed parts and a grid of 275 wires whose every
// inner crossing carries a junction (written by the record model's saver),
// is read and imported into its library and n saved host sheets, for n of
// 10, 50 and 200. The counters give page objects per second; the complexity
// fit shows how the time grows with n (the junction pass and the page-name
// lookups must stay linear).
#include <benchmark/benchmark.h>

#include <map>

#include "DboDesign.h"
#include "OrcadBenchHost.h"
#include "PergolaEntries.h"
#include "RT_Startup.h"

// The benchmark program is a plug-in of the host it starts.
QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace {

namespace fs = std::filesystem;
using orcadbench::Folder;
using orcadbench::TBenchHost;

constexpr int kParts = 300;
constexpr int kColumns = 10, kRows = 15, kPitch = 50;

struct TDesignFile {
    std::string Path;
    int Objects = 0;  // per page
};

void FillPage(TDboDesign& d, TDboPage& page, int& objects) {
    for (int p = 0; p < kParts; ++p) {
        auto* part = new TDboPart(&d);
        part->SrcPkg = "RES", part->ViewName = "RES.Normal";
        part->SetDesignator("R" + std::to_string(p + 1)), part->SetValue("1k");
        part->LocationX = static_cast<int16_t>(20 + (p % 20) * 40), part->LocationY = static_cast<int16_t>(20 + (p / 20) * 40);
        part->SearchIndex = p + 1;
        page.PartsAndBlocks.Add(part);
    }
    objects = kParts;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c + 1 < kColumns; ++c) {
            auto* wire = new TDboWire(&d);
            wire->StartX = c * kPitch, wire->EndX = (c + 1) * kPitch, wire->StartY = wire->EndY = r * kPitch;
            wire->Junction = c + 2 < kColumns && r > 0 && r + 1 < kRows ? 2 : 0;
            page.WiresAndBuses.Add(wire);
            ++objects;
        }
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r + 1 < kRows; ++r) {
            auto* wire = new TDboWire(&d);
            wire->StartY = r * kPitch, wire->EndY = (r + 1) * kPitch, wire->StartX = wire->EndX = c * kPitch;
            page.WiresAndBuses.Add(wire);
            ++objects;
        }
}

const TDesignFile& DesignFile(int pages) {
    static std::map<int, TDesignFile> files;
    auto found = files.find(pages);
    if (found != files.end()) return found->second;
    TDesignFile file;
    file.Path = Folder().Path() + "design" + std::to_string(pages) + ".DSN";
    {
        TDboDesign d(file.Path);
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
            // The same page name in every view would number them; here each
            // page has its own, as in a real design.
            page->PageName = "PAGE" + std::to_string(p + 1);
            FillPage(d, *page, file.Objects);
            entry->Schematics.AddPage(page);
        }
        d.AddView(entry);
        d.Save();
    }
    return files.emplace(pages, std::move(file)).first->second;
}

void BM_DesignImport(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    const TDesignFile& file = DesignFile(pages);
    TBenchHost host;
    int run = 0;
    for (auto _ : state) {
        const std::string out = Folder().Path() + "dout" + std::to_string(pages) + "_" + std::to_string(run++) + "/";
        fs::create_directories(out);
        bool models = false;
        ImportDesignFile(file.Path, nullptr, nullptr, nullptr, out, nullptr, models);
        state.PauseTiming();
        if (!fs::exists(out + "PAGE" + std::to_string(pages) + ".SchDoc")) state.SkipWithError("no sheet written");
        fs::remove_all(out);
        state.ResumeTiming();
    }
    state.counters["objects/s"] = benchmark::Counter(static_cast<double>(pages) * file.Objects,
                                                     benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate);
    state.SetComplexityN(pages);
}

BENCHMARK(BM_DesignImport)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity(benchmark::oN);

}  // namespace
