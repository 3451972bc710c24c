// The whole import through `quorin import` of one generated file per format,
// next to a plain tokenising pass over the same bytes (Baseline.h: read the
// file, split it into its tokens and hand each on). For each format and size
// it prints the input's megabytes per second of import CPU time, the
// import's CPU and wall time, the tokeniser's CPU time and their ratio (each
// the least of several runs, on the same processors), the import's peak
// memory per input byte, and the bytes written per input byte: the
// documents, and the log reports apart.
//
//   import_formats_bench [--mb N[,N...]] [--runs N] [--cpus LIST] [--table FILE] [format ...]
//
// Sizes in megabytes a file, default 2. --runs: imports of each file, the
// least CPU time counts (default 3). --cpus: the processors the tokeniser and
// every import run on ("6,7", "0-1"; "all" to leave them as they are;
// default the last two processors). With more than one size, each
// format's rows end with how its CPU time and peak memory grow with the
// input (the exponent of a log-log fit from the first size to the last: 1 is
// linear). --table writes the rows again, as a Markdown table headed with the
// machine and the date, to FILE. The growth table gives the exponent from
// the last size but one to the last as well (10 to 30 MB in `make bench`).
// After each Y-ZAN schematic import the project it wrote is exported again
// as a Capture design (`quorin export PROJECT --to FILE.DSN`), measured the
// same way, beside the import's CPU time.
//
// Formats: startup-3 (a Y-ZAN board of three components: what an import costs
// besides its file) yzan-pcb pads-pcb pads-logic cadstar-pcb cadstar-sch
// yzan-sch allegro capture orcad-layout dxdesigner (a project folder: its
// files are the input)
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Baseline.h"
#include "FormatGenerators.h"
#include "QuorinChild.h"

namespace fs = std::filesystem;
using quorinbench::Exponent;
using quorinbench::RunQuorin;
using quorinbench::TRun;
using quorinbench::TokeniseCpu;

namespace {

struct TWritten {
    uintmax_t documents = 0, logs = 0;
    size_t files = 0;
};

// What the import wrote: the log reports (".LOG", ".rpt") apart from the
// documents.
TWritten Written(const fs::path& folder) {
    TWritten w;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
        if (!entry.is_regular_file()) continue;
        std::string ext = entry.path().extension().string();
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        (ext == ".log" || ext == ".rpt" ? w.logs : w.documents) += entry.file_size();
        ++w.files;
    }
    return w;
}

// The load averages of the last 1, 5 and 15 minutes.
std::string Load() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// The machine the numbers come from.
std::string Machine() {
    std::string cpu;
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);)
        if (line.rfind("model name", 0) == 0) {
            cpu = line.substr(line.find(':') + 2);
            break;
        }
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return std::string(host) + ", " + (cpu.empty() ? "unknown processor" : cpu) + ", " +
           std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " processors, load " +
           Load() + " at the start";
}


struct TFormat {
    const char* name;
    const char* extension;
    // Writes a file of about the given size; false when this build cannot.
    std::function<bool(const std::string& path, size_t bytes)> write;
    bool oneSize = false;  // the same file at every size: run once
    bool captureExport = false;  // its project exported as a Capture design too
};

// The first project file under a folder, or empty.
std::string ProjectIn(const fs::path& folder) {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".PrjPcb") return entry.path().string();
    return {};
}

// The least CPU time of runs of one quorin command, each after clean().
TRun LeastOf(int runs, const std::vector<std::string>& args, const std::string& home,
             const std::function<void()>& clean) {
    TRun run;
    for (int r = 0; r < runs; ++r) {
        clean();
        const TRun one = RunQuorin(args, home);
        if (r == 0 || one.status != 0 || (run.status == 0 && one.cpu < run.cpu)) run = one;
        if (one.status != 0) break;
    }
    return run;
}

std::string SizeText(double mb) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", mb);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<double> sizes;
    std::vector<std::string> wanted;
    std::string tablePath, cpus = quorinbench::LastTwoProcessors();
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--table") == 0 && i + 1 < argc) {
            tablePath = argv[++i];
        } else if (std::strcmp(argv[i], "--cpus") == 0 && i + 1 < argc) {
            cpus = argv[++i];
        } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--mb") == 0 && i + 1 < argc) {
            for (char* p = argv[++i]; *p;) {
                char* end = nullptr;
                const double mb = std::strtod(p, &end);
                if (end == p) break;
                if (mb > 0) sizes.push_back(mb);
                p = *end == ',' ? end + 1 : end;
            }
        } else {
            wanted.push_back(argv[i]);
        }
    }
    if (sizes.empty()) sizes = {2};
    const std::vector<TFormat> formats = {
        {"startup-3", ".pcb", importbench::WriteYzanThreeComponents, true},
        {"yzan-pcb", ".pcb", importbench::WriteYzanBoard},
        {"pads-pcb", ".asc", importbench::WritePadsPcb},
        {"pads-logic", ".txt", importbench::WritePadsLogic},
        {"cadstar-pcb", ".cpa", importbench::WriteCadstarLayout},
        {"cadstar-sch", ".csa", importbench::WriteCadstarDesign},
        {"yzan-sch", ".sch", importbench::WriteYzanSchematic, false, true},
        {"allegro", ".alg", importbench::WriteAllegroExtract},
        {"capture", ".dsn", importbench::WriteCaptureDesign},
        {"orcad-layout", ".max", importbench::WriteOrcadLayoutBoard},
        {"dxdesigner", "", importbench::WriteDxDesignerProject},
    };
    const fs::path work = fs::temp_directory_path() / ("quorin-formats-bench-" + std::to_string(getpid()));
    fs::create_directories(work);

    // The tokeniser runs in this process and each import in a child: both on
    // the same processors.
    const std::string pinned = quorinbench::PinTo(cpus);
    const std::string machine = Machine();
    std::printf("pinned to processors %s; the least of %d imports of each file\n", pinned.c_str(), runs);
    char date[64];
    const time_t now = time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", gmtime(&now));
    std::string table = "| format | MB | MB/s | import s | tokenise s | ratio | peak B/B | docs B/B | log B/B | files |\n"
                        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    std::string growth, exports;
    std::vector<double> exportInputs, exportCpus;
    char line[512];
    // The exponent from the last size but one to the last, beside the whole fit.
    const std::string lastStep =
        sizes.size() > 2 ? SizeText(sizes[sizes.size() - 2]) + " to " + SizeText(sizes.back()) + " MB" : std::string();
    auto stepExponent = [&](const std::vector<double>& x, const std::vector<double>& y) {
        if (lastStep.empty() || x.size() < 3) return std::string();
        const size_t n = x.size();
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", Exponent({x[n - 2], x[n - 1]}, {y[n - 2], y[n - 1]}));
        return std::string(text);
    };

    std::printf("%-13s %6s %7s %9s %8s %10s %7s %9s %9s %8s %6s\n", "format", "MB", "MB/s", "import s", "wall s",
                "tokenise s", "ratio", "peak B/B", "docs B/B", "log B/B", "files");
    int failures = 0;
    for (const TFormat& f : formats) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), f.name) == wanted.end()) continue;
        std::vector<double> inputs, cpus, peaks;
        for (double mb : sizes) {
            if (f.oneSize && !inputs.empty()) break;
            const fs::path folder = work / f.name;
            fs::create_directories(folder / "in");
            const std::string file = (folder / "in" / (std::string("bench") + f.extension)).string();
            if (!f.write(file, static_cast<size_t>(mb * 1e6))) {
                std::printf("%-13s (no generator in this build)\n", f.name);
                break;
            }
            std::vector<std::string> parts;  // the file, or the files of the folder
            if (fs::is_directory(file)) {
                for (const auto& e : fs::recursive_directory_iterator(file))
                    if (e.is_regular_file()) parts.push_back(e.path().string());
            } else {
                parts.push_back(file);
            }
            double bytes = 0;
            for (const std::string& p : parts) bytes += static_cast<double>(fs::file_size(p));
            size_t tokens = 0;
            const double tokenise = TokeniseCpu(parts, tokens);
            const fs::path out = folder / "out";
            // The least CPU time of the imports (the same output folder, emptied
            // before each).
            const TRun run = LeastOf(runs, {"import", file, "--out", out.string()}, (folder / "home").string(), [&] {
                fs::remove_all(out);
                fs::create_directories(out);
            });
            const TWritten written = Written(out);
            if (run.status != 0 || written.files == 0) {
                std::fprintf(stderr, "import of %s ended with %d and wrote %zu files\n", file.c_str(), run.status,
                             written.files);
                ++failures;
            }
            const double cpu = std::max(run.cpu, 1e-6);
            const double peak = run.peakKb * 1024.0 / bytes, docs = written.documents / bytes,
                         logs = written.logs / bytes;
            std::printf("%-13s %6.2f %7.2f %9.3f %8.3f %10.4f %7.1f %9.1f %9.2f %8.3f %6zu   (%zu tokens)\n", f.name,
                        bytes / 1e6, bytes / 1e6 / cpu, run.cpu, run.wall, tokenise, run.cpu / tokenise, peak, docs,
                        logs, written.files, tokens);
            std::fflush(stdout);
            std::snprintf(line, sizeof line, "| %s | %.2f | %.2f | %.3f | %.4f | %.1f | %.1f | %.2f | %.3f | %zu |\n",
                          f.name, bytes / 1e6, bytes / 1e6 / cpu, run.cpu, tokenise, run.cpu / tokenise, peak, docs,
                          logs, written.files);
            table += line;
            if (f.captureExport && run.status == 0) {
                // The imported project written again as a Capture design.
                const std::string project = ProjectIn(out);
                const fs::path exported = folder / "export";
                const TRun x = project.empty()
                                   ? TRun{}
                                   : LeastOf(runs, {"export", project, "--to", (exported / "bench.DSN").string()},
                                             (folder / "home").string(), [&] {
                                                 fs::remove_all(exported);
                                                 fs::create_directories(exported);
                                             });
                if (x.status != 0) {
                    std::fprintf(stderr, "Capture export of %s ended with %d\n",
                                 project.empty() ? "(no project)" : project.c_str(), x.status);
                    ++failures;
                } else {
                    const double xcpu = std::max(x.cpu, 1e-6);
                    std::printf("%-13s %6.2f %7.2f %9.3f %8.3f   (Capture export of the project; %.2f times its import)\n",
                                "  export", bytes / 1e6, bytes / 1e6 / xcpu, x.cpu, x.wall, x.cpu / cpu);
                    std::snprintf(line, sizeof line, "| %s | %.2f | %.3f | %.3f | %.2f | %.1f |\n", f.name, bytes / 1e6,
                                  cpu, x.cpu, x.cpu / cpu, x.peakKb * 1024.0 / bytes);
                    exports += line;
                    exportInputs.push_back(bytes);
                    exportCpus.push_back(xcpu);
                }
            }
            fs::remove_all(folder);
            inputs.push_back(bytes);
            cpus.push_back(cpu);
            peaks.push_back(static_cast<double>(std::max(run.peakKb, 1L)));
        }
        if (inputs.size() > 1) {
            const std::string step = stepExponent(inputs, cpus);
            std::printf("%-13s growth with input size: CPU exponent %.2f%s, peak memory exponent %.2f\n", f.name,
                        Exponent(inputs, cpus), step.empty() ? "" : (" (" + step + " from " + lastStep + ")").c_str(),
                        Exponent(inputs, peaks));
            std::snprintf(line, sizeof line, "| %s | %.2f |%s %.2f |\n", f.name, Exponent(inputs, cpus),
                          lastStep.empty() ? "" : (" " + (step.empty() ? std::string("-") : step) + " |").c_str(),
                          Exponent(inputs, peaks));
            growth += line;
        }
        if (f.captureExport && exportInputs.size() > 1) {
            const std::string step = stepExponent(exportInputs, exportCpus);
            std::printf("%-13s growth of its Capture export: CPU exponent %.2f%s\n", f.name,
                        Exponent(exportInputs, exportCpus),
                        step.empty() ? "" : (" (" + step + " from " + lastStep + ")").c_str());
            std::snprintf(line, sizeof line, "| %s Capture export | %.2f |%s - |\n", f.name,
                          Exponent(exportInputs, exportCpus),
                          lastStep.empty() ? "" : (" " + (step.empty() ? std::string("-") : step) + " |").c_str());
            growth += line;
        }
    }
    if (!tablePath.empty()) {
        std::ofstream out(tablePath, std::ios::binary);
        out << "# Imports against a plain tokeniser\n\n"
            << "Written by `import_formats_bench` (`make bench`) on " << date << ".\n"
            << "Machine: " << machine << ".\n"
            << "Pinned to processors " << (pinned.empty() ? std::string("(unknown)") : pinned)
            << " (the tokeniser and every import); the least of " << runs << " imports of each file.\n\n"
            << "MB/s: input megabytes per second of the import's CPU time (user and system, the whole `quorin\n"
            << "import` process). ratio: that CPU time over a plain tokenising pass over the same bytes (the\n"
            << "file read whole and split into its tokens, each handed on as a view of its characters; the\n"
            << "least of several runs). peak B/B: peak resident memory per input byte. docs B/B and log B/B:\n"
            << "bytes written per input byte, documents and log reports apart.\n\n"
            << table;
        if (!exports.empty())
            out << "\nThe imported Y-ZAN schematic's project exported again as a Capture design (`quorin export\n"
                << "PROJECT --to FILE.DSN`), the least of " << runs << " exports; peak B/B per input byte of the schematic:\n\n"
                << "| format | MB | import s | export s | export / import | peak B/B |\n|---|---:|---:|---:|---:|---:|\n"
                << exports;
        if (!growth.empty())
            out << "\nGrowth from the first size to the last (the exponent of a log-log fit; 1 is linear)"
                << (lastStep.empty() ? std::string() : ", and from " + lastStep + " alone") << ":\n\n"
                << "| format | CPU exponent |" << (lastStep.empty() ? "" : " CPU exponent " + lastStep + " |")
                << " peak memory exponent |\n|---|---:|" << (lastStep.empty() ? "" : "---:|") << "---:|\n"
                << growth;
        if (!out) {
            std::fprintf(stderr, "could not write %s\n", tablePath.c_str());
            ++failures;
        } else {
            std::printf("table written to %s\n", tablePath.c_str());
        }
    }
    fs::remove_all(work);
    return failures ? 1 : 0;
}
