// MB/s of the Plexwrighter circuit import on generated text circuits of 1 to
// 20 MB (resistors, wires of three vertices, one-line and two-line texts):
// the circuit reader alone, and the reader with the build of the sheet in
// the SCH stand-in of a host started in a temporary install folder. Both
// should grow linearly with the size.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "HostApi.h"
#include "PWCircuitWriter.h"
#include "PW_Circuit.h"
#include "PW_DataModel.h"
#include "PW_Library.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Workspace.h"

namespace {

namespace fs = std::filesystem;

// A fixed path rather than a unique one, so circuits and host libraries stay in place for a later
// run.
std::string TempFolder() { return (fs::temp_directory_path() / "plinth_circuit_bench").string() + "/"; }

// A circuit of about `megabytes` MB; answers its path and size.
std::string GeneratedCircuit(int32_t megabytes, size_t& size) {
    fs::create_directories(TempFolder());
    const std::string path = TempFolder() + "bench" + std::to_string(megabytes) + ".CKT";
    pwfixture::Circuit c = pwfixture::MinimalCircuit();
    // Copied before the list is cleared, since it serves as the pattern for every generated
    // device. The rest of the minimal circuit is kept as it is.
    const pwfixture::CktDevice resistor = c.devices[0];
    c.devices.clear();
    c.wires.clear();
    const size_t target = static_cast<size_t>(megabytes) * 1000000;
    // Counts 230 bytes for each pass instead of building the text to measure it. One megabyte,
    // here 1,000,000 bytes, takes 4348 passes; the true size is taken from the finished text.
    size_t estimate = 0;
    for (int32_t i = 0; estimate < target; ++i) {
        pwfixture::CktDevice d = resistor;
        d.x = 10 + (i % 200) * 10;
        d.y = 10 + (i / 200) * 10;
        d.designator = d.instance = "R" + std::to_string(i + 1);
        c.devices.push_back(d);
        pwfixture::CktWire w;
        // Devices are numbered from 1 in the order they are added, so this ties the wire to the
        // resistor just pushed. For the first one the wire runs from 12, 10 through 16, 10 to 16,
        // 14.
        w.ends[0] = i + 1;
        w.vertices = {{d.x + 2, d.y}, {d.x + 6, d.y}, {d.x + 6, d.y + 4}};
        c.wires.push_back(w);
        if (i % 10 == 0) {
            pwfixture::CktText t;
            t.box[0] = d.x;
            t.box[1] = d.y + 2;
            // Every tenth resistor gets a text, in turn on one line and on two: 0 gives "Stage 0",
            // while 10 has a carriage return before its number.
            t.text = i % 20 == 0 ? "Stage " + std::to_string(i) : "Stage\r" + std::to_string(i);
            c.texts.push_back(t);
        }
        estimate += 230;
    }
    const std::string text = pwfixture::CircuitText(c);
    size = text.size();
    // The text is built on every call, as its length is the answer in size, but the file is
    // written only when it is absent or its length differs.
    if (!fs::exists(path) || fs::file_size(path) != size) pwfixture::WriteFile(path, text);
    return path;
}

// Writes both library files anew and sets their paths, which must happen before the readers are
// opened. Both benchmarks call it inside the timed part of their loops.
void SetUpLibraries(TPlexwrighterDataModel& model) {
    model.DeviceLibPath = TempFolder() + "DEVICE.LIB";
    model.UserLibPath = TempFolder() + "USER.LIB";
    pwfixture::WriteFile(model.DeviceLibPath, pwfixture::DeviceLibBytes(pwfixture::CircuitDeviceLib()));
    pwfixture::WriteFile(model.UserLibPath, pwfixture::UserLibBytes(pwfixture::UserLib{}));
}

void ReadCircuit(benchmark::State& state) {
    size_t size = 0;
    const std::string path = GeneratedCircuit(static_cast<int32_t>(state.range(0)), size);
    for (auto _ : state) {
        TPlexwrighterDataModel model;
        SetUpLibraries(model);
        model.CircuitImport = true;
        model.CircuitFilePath = path;
        model.OpenDeviceLibReader();
        model.OpenUserLibReader();
        // The libraries are loaded before the circuit is opened and read, and the first failure
        // ends the chain. LoadLibraries and ReadCircuitFile answer 0 on success, OpenCircuitReader
        // answers true.
        if (model.Library->LoadLibraries() != 0 || !model.OpenCircuitReader() || model.ReadCircuitFile() != 0)
            state.SkipWithError("the circuit did not read");
        benchmark::DoNotOptimize(model.Circuits.size());
    }
    // As a rate, the megabytes of all passes are divided by the elapsed time: ten passes over 5 MB
    // in two seconds give 25 MB/s.
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(size) / 1e6 * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

BENCHMARK(ReadCircuit)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

// A host in a temporary install folder with the schematic server, and the
// libraries the circuits place, imported once.
class TBenchHost {
public:
    TBenchHost() {
        root_ = TempFolder() + "host/";
        // The install folder outlives this object and a new host is made for each size, while
        // copy_file throws on an existing target. Sch.dll is checked on behalf of both libraries.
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
        // Old library output is removed so that the import below starts from an empty folder. It
        // needs the client set just above, and fills the folder that ImportCircuit later reads
        // from.
        fs::remove_all(LibraryFolder());
        TPlexwrighterDataModel model;
        SetUpLibraries(model);
        model.LibraryImport = model.ImportDeviceLib = true;
        model.LibraryOutputFolder = LibraryFolder();
        model.ModelOutputFolder = LibraryFolder() + "models/";
        model.ImportLibraries(false, nullptr, nullptr, LibraryFolder(), nullptr);
    }
    // Undoes the constructor in reverse: the client pointer is cleared before the host that owns
    // it stops, and the workspace unit is finalized last.
    ~TBenchHost() {
        SetClient(nullptr);
        if (host::CurrentHost()) host::StopHost();
        FinalizeWorkspaceUnit();
    }
    std::string LibraryFolder() const { return root_ + "libs/"; }
    std::string OutputFolder() const { return root_ + "out/"; }

private:
    std::string root_;
};

void ImportCircuit(benchmark::State& state) {
    size_t size = 0;
    const std::string path = GeneratedCircuit(static_cast<int32_t>(state.range(0)), size);
    // Built outside the loop, so starting the host and importing the libraries do not count
    // towards the time.
    TBenchHost host;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(host.OutputFolder());
        fs::create_directories(host.OutputFolder());
        state.ResumeTiming();
        TPlexwrighterDataModel model;
        SetUpLibraries(model);
        model.CircuitImport = model.UseLoadedDevices = true;
        model.CircuitFilePath = path;
        // Points the model at the libraries the host's constructor imported; the sheets go to the
        // separate output folder, which is emptied before each pass.
        model.LibraryOutputFolder = host.LibraryFolder();
        if (!model.ImportCircuit(false, nullptr, nullptr, host.OutputFolder(), nullptr))
            state.SkipWithError("the import failed");
    }
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(size) / 1e6 * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

BENCHMARK(ImportCircuit)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
