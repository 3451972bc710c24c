// `quorin render` of generated Y-ZAN boards of growing size, next to the
// import that wrote them: CPU and wall time of both, the picture's peak
// memory per byte of the saved board, and how render time and memory grow
// with the board (the exponent of a log-log fit: 1 is linear).
//
//   render_bench [MB ...]      sizes of the Y-ZAN input in megabytes, default 1 10
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QuorinChild.h"
#include "YZANDesignGenerator.h"

namespace fs = std::filesystem;
using quorinbench::Exponent;
using quorinbench::RunQuorin;
using quorinbench::TRun;

int main(int argc, char** argv) {
    std::vector<double> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atof(argv[i]));
    if (sizes.empty()) sizes = {1, 10};
    const fs::path work = fs::temp_directory_path() / ("quorin-render-bench-" + std::to_string(getpid()));
    fs::create_directories(work);
    const double perComponent = yzanbench::GenerateDesign(2000).size() / 2000.0;

    std::printf("%8s %10s %10s %10s %10s %8s %10s %12s\n", "MB", "board MB", "import s", "render s", "wall s", "ratio",
                "peak MB", "peak/board B");
    std::vector<double> boards, cpus, peaks;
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
        const std::string home = (folder / "home").string();
        const TRun imported = RunQuorin({"import", file}, home);
        const std::string board = (folder / "Imported board.PrjPcb" / "board.PcbDoc").string();
        if (imported.status != 0 || !fs::exists(board)) {
            std::fprintf(stderr, "import of %s ended with %d\n", file.c_str(), imported.status);
            ++failures;
            continue;
        }
        const TRun drawn = RunQuorin({"render", board, "--to", (folder / "board.png").string()}, home);
        if (drawn.status != 0) {
            std::fprintf(stderr, "render of %s ended with %d\n", board.c_str(), drawn.status);
            ++failures;
        }
        const double bytes = static_cast<double>(fs::file_size(file)), saved = static_cast<double>(fs::file_size(board));
        std::printf("%8.1f %10.1f %10.2f %10.2f %10.2f %8.2f %10.1f %12.1f\n", bytes / 1e6, saved / 1e6, imported.cpu,
                    drawn.cpu, drawn.wall, drawn.cpu / std::max(imported.cpu, 1e-6), drawn.peakKb / 1024.0,
                    drawn.peakKb * 1024.0 / saved);
        std::fflush(stdout);
        boards.push_back(saved);
        cpus.push_back(std::max(drawn.cpu, 1e-6));
        peaks.push_back(static_cast<double>(std::max(drawn.peakKb, 1L)));
        fs::remove_all(folder);
    }
    std::printf("render growth with the board: CPU exponent %.2f, peak memory exponent %.2f\n", Exponent(boards, cpus),
                Exponent(boards, peaks));
    fs::remove_all(work);
    return failures ? 1 : 0;
}
