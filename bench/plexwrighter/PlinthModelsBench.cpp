// MB/s of the SPICE model lookup: 1,000 'Q' devices, each looked up in a
// generated models folder of 1 to 50 MB of ".MOD" text (one file per device,
// its model after lines of comments), the models written to an output
// folder. Every model file is read once, so the time should grow linearly
// with the folder's size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "PW_DataModel.h"
#include "PW_Library.h"
#include "PW_LibraryComponent.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t cDevices = 1000;

std::string GeneratedModels(int64_t megabytes) {
    const std::string folder = (fs::temp_directory_path() / ("plinth_models_" + std::to_string(megabytes))).string() + "/";
    if (fs::exists(folder + "DONE")) return folder;
    fs::create_directories(folder);
    const int64_t perFile = megabytes * 1024 * 1024 / cDevices;
    const std::string comment = "* generated model text for the lookup benchmark, one line of many\n";
    for (int32_t i = 0; i < cDevices; ++i) {
        std::ofstream out(folder + "DEV" + std::to_string(i) + ".MOD", std::ios::binary);
        for (int64_t written = 0; written < perFile; written += static_cast<int64_t>(comment.size())) out << comment;
        out << ".MODEL QDEV" << i << " NPN(BF=100 IS=1E-14)\n+ VAF=100\n";
    }
    std::ofstream(folder + "DONE") << "ok";
    return folder;
}

void FindModels(benchmark::State& state) {
    const int64_t megabytes = state.range(0);
    const std::string models = GeneratedModels(megabytes);
    const std::string out = (fs::temp_directory_path() / "plinth_models_out").string() + "/";
    int64_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        TPlexwrighterDataModel model;
        model.ModelsFolder = models;
        model.ModelOutputFolder = out;
        std::vector<std::unique_ptr<TPWLibraryComponent>> devices;
        for (int32_t i = 0; i < cDevices; ++i) {
            auto d = std::make_unique<TPWLibraryComponent>(model.Library.get());
            d->Name = "DEV" + std::to_string(i);
            d->SpicePrefix = 'Q';
            devices.push_back(std::move(d));
        }
        state.ResumeTiming();
        for (const auto& d : devices)
            if (d->FindModels() == 87) found += static_cast<int64_t>(d->Models.size());
    }
    if (found != static_cast<int64_t>(cDevices) * state.iterations()) state.SkipWithError("a model was not found");
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(megabytes) * state.iterations(),
                                                benchmark::Counter::kIsRate);
}

BENCHMARK(FindModels)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
