// Devices per second of the Plexwrighter library import on a generated
// DEVICE.LIB of 1,000 to 20,000 devices: the reader alone (headers, records,
// pins, shapes, the sorted device list), and the reader with the export of
// every device into host libraries of the SCH stand-in. Both should grow
// linearly with the count.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "HostApi.h"
#include "PWFixtureWriter.h"
#include "PW_DataModel.h"
#include "PW_Library.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Workspace.h"

namespace {

// GeneratedLibrary writes a device library once per count into the temporary folder and afterwards
// returns the file it finds there, so both benchmarks and later runs read the same bytes. Each
// benchmark puts a default-constructed user library beside it and points a fresh data model at the
// two paths in every round. ReadDeviceLib opens the readers and loads without a host, while
// ImportDeviceLib keeps a TBenchHost alive around its loop, whose constructor supplies the client
// and whose destructor withdraws it.
std::string GeneratedLibrary(int32_t devices) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("plinth_bench_" + std::to_string(devices) + ".LIB")).string();
    if (std::filesystem::exists(path)) return path;
    pwfixture::DeviceLib lib = pwfixture::StandardDeviceLib();
    const std::vector<pwfixture::Device> kinds = lib.devices;
    lib.devices.clear();
    for (int32_t i = 0; i < devices; ++i) {
        // The copies run through the standard devices in turn, so the mix of kinds hardly changes
        // with the count: with 3 kinds, device 7 copies kind 1 and becomes DEV7. The modulo needs
        // at least one standard device.
        pwfixture::Device d = kinds[static_cast<size_t>(i) % kinds.size()];
        d.name = "DEV" + std::to_string(i);
        lib.devices.push_back(d);
    }
    pwfixture::WriteFile(path, pwfixture::DeviceLibBytes(lib));
    return path;
}

void ReadDeviceLib(benchmark::State& state) {
    const int32_t devices = static_cast<int32_t>(state.range(0));
    const std::string path = GeneratedLibrary(devices);
    pwfixture::WriteFile(path + ".user", pwfixture::UserLibBytes(pwfixture::UserLib{}));
    for (auto _ : state) {
        // A new model per round carries nothing over from the round before; building and
        // destroying it is part of the measured time.
        TPlexwrighterDataModel model;
        model.DeviceLibPath = path;
        model.UserLibPath = path + ".user";
        model.LibraryImport = model.ImportDeviceLib = true;
        // Paths and flags are set before the readers open, and both readers are open before
        // LoadLibraries, which answers 0 on success.
        model.OpenDeviceLibReader();
        model.OpenUserLibReader();
        if (model.Library->LoadLibraries() != 0) state.SkipWithError("the library did not load");
        benchmark::DoNotOptimize(model.Library->Devices.size());
    }
    // kIsRate divides the total by the measured time: 1,000 devices in 50 rounds taking 0.5 s
    // together give 100,000 devices/s.
    state.counters["devices/s"] = benchmark::Counter(static_cast<double>(devices) * state.iterations(),
                                                      benchmark::Counter::kIsRate);
}

BENCHMARK(ReadDeviceLib)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A host in a temporary install folder with the schematic server.
class TBenchHost {
public:
    TBenchHost() {
        namespace fs = std::filesystem;
        root_ = (fs::temp_directory_path() / "plinth_bench_host").string() + "/";
        // Sch.dll stands for both files: copy_file throws when its target exists, so the copies
        // are made only when it is absent.
        if (!fs::exists(root_ + "install/System/Sch.dll")) {
            fs::create_directories(root_ + "install/System");
            fs::copy_file(std::string(PLINTH_BENCH_SYSTEM_DIR) + "/Sch.dll", root_ + "install/System/Sch.dll");
            fs::copy_file(HEARTH_LIBRARY, root_ + "install/System/Hearth.DLL");
        }
        host::HostConfig config;
        config.installFolder = root_ + "install/";
        config.settingsFolder = root_ + "home/";
        host::Host& h = host::StartHost(config);
        SetClient(h.Client());
    }
    ~TBenchHost() {
        // The client is cleared while its host still runs, so that the global never refers to a
        // client of a stopped host.
        SetClient(nullptr);
        if (host::CurrentHost()) host::StopHost();
        FinalizeWorkspaceUnit();
    }
    std::string OutputFolder() const { return root_ + "out/"; }

private:
    std::string root_;
};

void ImportDeviceLib(benchmark::State& state) {
    const int32_t devices = static_cast<int32_t>(state.range(0));
    const std::string path = GeneratedLibrary(devices);
    pwfixture::WriteFile(path + ".user", pwfixture::UserLibBytes(pwfixture::UserLib{}));
    TBenchHost host;
    for (auto _ : state) {
        state.PauseTiming();
        // Each round writes fresh libraries (an existing one would be added to).
        std::filesystem::remove_all(host.OutputFolder());
        state.ResumeTiming();
        TPlexwrighterDataModel model;
        model.DeviceLibPath = path;
        model.UserLibPath = path + ".user";
        model.LibraryImport = model.ImportDeviceLib = true;
        model.LibraryOutputFolder = host.OutputFolder();
        model.ModelOutputFolder = host.OutputFolder() + "models/";
        if (!model.ImportLibraries(false, nullptr, nullptr, host.OutputFolder(), nullptr))
            state.SkipWithError("the import failed");
    }
    state.counters["devices/s"] = benchmark::Counter(static_cast<double>(devices) * state.iterations(),
                                                      benchmark::Counter::kIsRate);
}

// One round per size, so each rate comes from a single import.
BENCHMARK(ImportDeviceLib)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
