// The whole import of generated Y-ZAN boards through `quorin import`, next to
// a plain tokenising pass over the same bytes (Baseline.h). Both run on the
// last two processors, each the least of several runs (three imports). For
// each size it prints the import's CPU and wall time, the tokeniser's CPU
// time and their ratio, the import's peak memory and its bytes per input
// byte, and the saved board's
// bytes per input byte; then how CPU time and peak memory grow with the
// input (the exponent of a log-log fit: 1 is linear).
//
//   import_bench [MB ...]      sizes in megabytes, default 1 10 50
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Baseline.h"
#include "QuorinChild.h"
#include "YZANDesignGenerator.h"

namespace fs = std::filesystem;
using quorinbench::Exponent;
using quorinbench::RunQuorin;
using quorinbench::TRun;

namespace {

uintmax_t SavedBoardBytes(const fs::path& folder) {
    uintmax_t bytes = 0;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".PcbDoc") bytes += entry.file_size();
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<double> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atof(argv[i]));
    if (sizes.empty()) sizes = {1, 10, 50};
    const std::string pinned = quorinbench::PinTo(quorinbench::LastTwoProcessors());
    std::printf("pinned to processors %s; the least of 3 imports of each board\n", pinned.c_str());
    const fs::path work = fs::temp_directory_path() / ("quorin-import-bench-" + std::to_string(getpid()));
    fs::create_directories(work);
    // Bytes per generated component, to aim at each size.
    const double perComponent = yzanbench::GenerateDesign(2000).size() / 2000.0;

    std::printf("%8s %10s %9s %11s %8s %10s %10s %10s\n", "MB", "import s", "wall s", "tokenise s", "ratio",
                "peak MB", "RSS/byte", "out/byte");
    std::vector<double> inputs, cpus, peaks;
    int failures = 0;
    for (double mb : sizes) {
        const int n = std::max(1, static_cast<int>(mb * 1e6 / perComponent));
        const fs::path folder = work / ("board" + std::to_string(n));
        fs::create_directories(folder);
        const std::string file = (folder / "board.pcb").string();
        {
            std::ofstream out(file, std::ios::binary);
            out << yzanbench::GenerateDesign(n);
        }
        const double bytes = static_cast<double>(fs::file_size(file));
        size_t tokens = 0;
        const double tokenise = quorinbench::TokeniseCpu({file}, tokens);
        TRun run;
        for (int r = 0; r < 3; ++r) {
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.path().filename() != "board.pcb" && entry.path().filename() != "home") fs::remove_all(entry.path());
            const TRun one = RunQuorin({"import", file}, (folder / "home").string());
            if (r == 0 || one.status != 0 || (run.status == 0 && one.cpu < run.cpu)) run = one;
            if (one.status != 0) break;
        }
        if (run.status != 0) {
            std::fprintf(stderr, "import of %s ended with %d\n", file.c_str(), run.status);
            ++failures;
        }
        const double saved = static_cast<double>(SavedBoardBytes(folder));
        std::printf("%8.1f %10.2f %9.2f %11.3f %8.1f %10.1f %10.1f %10.1f   (%zu tokens)\n", bytes / 1e6, run.cpu,
                    run.wall, tokenise, run.cpu / tokenise, run.peakKb / 1024.0, run.peakKb * 1024.0 / bytes,
                    saved / bytes, tokens);
        std::fflush(stdout);
        inputs.push_back(bytes);
        cpus.push_back(std::max(run.cpu, 1e-6));
        peaks.push_back(static_cast<double>(std::max(run.peakKb, 1L)));
        fs::remove_all(folder);
    }
    std::printf("growth with input size: CPU exponent %.2f, peak memory exponent %.2f\n", Exponent(inputs, cpus),
                Exponent(inputs, peaks));
    fs::remove_all(work);
    return failures ? 1 : 0;
}
