// A whole Capture library import at growing sizes: a generated library of n
// components of 50 pins each (written by the record model's saver) is read
// and imported into a saved host schematic library, for n of 250, 1000 and
// 2000. The counters give components and bytes per second; the complexity
// fit shows how the time grows with n.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "DboDesign.h"
#include "HostApi.h"
#include "PergolaEntries.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Startup.h"

// The benchmark program is a plug-in of the host it starts.
QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace {

namespace fs = std::filesystem;

// Even-numbered pins go left and odd ones right, so a side holds 25 pins. An odd count would still
// fit, since the body height below is derived from this number.
constexpr int kPins = 50;

// Owns one directory on disk from construction to destruction. Copying is deleted because two
// owners would remove the same directory.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string.
        std::string pattern = (fs::temp_directory_path() / "quorin-orcad-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern + "/";
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Created on the first call and removed at program exit, so generated libraries and the install
// folder outlast a single benchmark run.
TempFolder& Folder() {
    static TempFolder folder;
    return folder;
}

struct TLibraryFile {
    std::string Path;
    uintmax_t Bytes = 0;
};

// n components, each one package of one view with a body and 50 pins.
const TLibraryFile& LibraryFile(int n) {
    // The framework may call a benchmark function several times while it settles the iteration
    // count, so a library is built once per n. Later insertions into a std::map leave the returned
    // references valid.
    static std::map<int, TLibraryFile> files;
    auto found = files.find(n);
    if (found != files.end()) return found->second;
    TLibraryFile file;
    // The file name matters: the benchmark looks for a result named after this stem, such as
    // parts250_Library.SchLib.
    file.Path = Folder().Path() + "parts" + std::to_string(n) + ".OLB";
    {
        TDboDesign d(file.Path);
        for (int c = 0; c < n; ++c) {
            auto* component = new TDboLibComponent(&d);
            auto* package = new TDboLibPackage(&d);
            package->Name = "PART" + std::to_string(c);
            auto* view = new TDboLibView(&d);
            view->ViewName = package->Name + ".Normal";
            // With 50 pins the bottom is 260, and the last pin row lies at 10 + 24 * 10 = 250,
            // just inside the body.
            view->Right = 100, view->Bottom = kPins * 5 + 10;
            auto* body = new TDboLibBox(&d);
            body->LowerRightX = 100, body->LowerRightY = view->Bottom;
            view->Graphics.Add(body);
            auto* part = new TDboLibPart(&d);
            part->PkgName = package->Name;
            for (int p = 0; p < kPins; ++p) {
                auto* pin = new TDboPinScalar(&d);
                pin->PinName = "P" + std::to_string(p);
                // Pins 0 and 1 share the row at y = 10, pins 2 and 3 the row at 20. Left pins run
                // from 0 out to -30, right ones from 100 out to 130.
                const int left = p % 2 == 0;
                pin->OffsetX = left ? 0 : 100, pin->EndX = left ? -30 : 130;
                pin->OffsetY = pin->EndY = 10 + (p / 2) * 10;
                view->Pins.Add(pin);
                // Numbers are added in the order of the view's pins, so both lists have the same
                // length and index. Pin "P0" gets number "1".
                part->PartPins.AddNew()->PinNumber = std::to_string(p + 1);
            }
            view->AddVisibleProperty("Part Reference", "U?", 0, -10, 0, 0, 1, 0, 48);
            package->AddView(view);
            component->Packages.Add(package);
            component->PartInfo->CompName = package->Name;
            component->PartInfo->CompRefName = "U";
            component->PartInfo->CompFootprint = "SOIC50";
            component->PartInfo->AddPart(part);
            d.AddComponent(component);
        }
        d.Save();
    }
    file.Bytes = fs::file_size(file.Path);
    return files.emplace(n, std::move(file)).first->second;
}

class TBenchHost {
public:
    TBenchHost() {
        const std::string install = Folder().Path() + "install/";
        // Hosts started later find the libraries in place; copying again would throw, because
        // copy_file refuses an existing target.
        if (!fs::exists(install + "System/Sch.dll")) {
            fs::create_directories(install + "System");
            fs::copy_file(SCH_LIBRARY, install + "System/Sch.dll");
            fs::copy_file(HEARTH_LIBRARY, install + "System/Hearth.DLL");
        }
        host::HostConfig config;
        config.installFolder = install;
        config.settingsFolder = Folder().Path() + "home/";
        host::StartHost(config);
        InitClientServerInterfaceUnit();
    }
    ~TBenchHost() {
        // Teardown mirrors the constructor: the client is detached before the host stops.
        SetClient(nullptr);
        host::StopHost();
    }
};

void BM_LibraryImport(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // Generating the library here, ahead of the host and the loop, keeps it out of the measured
    // time.
    const TLibraryFile& file = LibraryFile(n);
    TBenchHost host;
    int run = 0;
    for (auto _ : state) {
        // A fresh folder per iteration means an earlier result can't satisfy the existence check
        // below.
        const std::string out = Folder().Path() + "out" + std::to_string(n) + "_" + std::to_string(run++) + "/";
        fs::create_directories(out);
        bool models = false;
        ImportLibraryFile(file.Path, nullptr, nullptr, nullptr, out, nullptr, models);
        state.PauseTiming();
        if (!fs::exists(out + "parts" + std::to_string(n) + "_Library.SchLib")) state.SkipWithError("no library written");
        fs::remove_all(out);
        state.ResumeTiming();
    }
    // An iteration-invariant rate multiplies the value by the iteration count itself, so these
    // counters take the amount of one import: for n = 1000, 1000 components and 50,000 pins.
    state.counters["components/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pins/s"] = benchmark::Counter(static_cast<double>(n) * kPins, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(file.Bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.SetComplexityN(n);
}

BENCHMARK(BM_LibraryImport)->Arg(250)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
