// Devices per second of the library reader: a generated DEVICE.LIB of
// 1,000 to 20,000 devices read into the data model (headers, records, pins,
// shapes, the sorted device list). The time should grow with the count.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "PWFixtureWriter.h"
#include "PW_DataModel.h"
#include "PW_Library.h"

namespace {

std::string GeneratedLibrary(int32_t devices) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("plinth_bench_" + std::to_string(devices) + ".LIB")).string();
    if (std::filesystem::exists(path)) return path;
    pwfixture::DeviceLib lib = pwfixture::StandardDeviceLib();
    const std::vector<pwfixture::Device> kinds = lib.devices;
    lib.devices.clear();
    for (int32_t i = 0; i < devices; ++i) {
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
        TPlexwrighterDataModel model;
        model.DeviceLibPath = path;
        model.UserLibPath = path + ".user";
        model.LibraryImport = model.ImportDeviceLib = true;
        model.OpenDeviceLibReader();
        model.OpenUserLibReader();
        if (model.Library->LoadLibraries() != 0) state.SkipWithError("the library did not load");
        benchmark::DoNotOptimize(model.Library->Devices.size());
    }
    state.counters["devices/s"] = benchmark::Counter(static_cast<double>(devices) * state.iterations(),
                                                      benchmark::Counter::kIsRate);
}

BENCHMARK(ReadDeviceLib)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
