// The whole import through `quorin import` of one generated file per format,
// next to a trivial tokeniser over the same bytes (read the file, split on
// blanks and parentheses, keep quoted strings whole). For each format and
// size it prints the input's megabytes per second of import CPU time, the
// import's CPU and wall time, the tokeniser's CPU time (the least of several
// runs) and their ratio, the import's peak memory per input byte, and the
// bytes written per input byte: the documents, and the log reports apart.
//
//   import_formats_bench [--mb N[,N...]] [--table FILE] [format ...]
//
// Sizes in megabytes a file, default 2. With more than one size, each
// format's rows end with how its CPU time and peak memory grow with the
// input (the exponent of a log-log fit from the first size to the last: 1 is
// linear). --table writes the rows again, as a Markdown table headed with the
// machine and the date, to FILE.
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

#include "FormatGenerators.h"
#include "QuorinChild.h"

namespace fs = std::filesystem;
using quorinbench::Exponent;
using quorinbench::RunQuorin;
using quorinbench::TRun;

namespace {

double ProcessCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// The baseline: what any reader of the file must at least do.
size_t Tokenise(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t tokens = 0, i = 0;
    const size_t n = text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < n) {
        const char c = text[i];
        if (blank(c)) {
            ++i;
        } else if (c == '(' || c == ')') {
            ++tokens;
            ++i;
        } else if (c == '"') {
            size_t j = i + 1;
            while (j < n && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
            ++tokens;
            i = j + 1;
        } else {
            size_t j = i;
            while (j < n && !blank(text[j]) && text[j] != '(' && text[j] != ')') ++j;
            ++tokens;
            i = j;
        }
    }
    return tokens;
}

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
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<double> sizes;
    std::vector<std::string> wanted;
    std::string tablePath;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--table") == 0 && i + 1 < argc) {
            tablePath = argv[++i];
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
        {"yzan-sch", ".sch", importbench::WriteYzanSchematic},
        {"allegro", ".alg", importbench::WriteAllegroExtract},
        {"capture", ".dsn", importbench::WriteCaptureDesign},
        {"orcad-layout", ".max", importbench::WriteOrcadLayoutBoard},
        {"dxdesigner", "", importbench::WriteDxDesignerProject},
    };
    const fs::path work = fs::temp_directory_path() / ("quorin-formats-bench-" + std::to_string(getpid()));
    fs::create_directories(work);

    const std::string machine = Machine();
    char date[64];
    const time_t now = time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", gmtime(&now));
    std::string table = "| format | MB | MB/s | import s | tokenise s | ratio | peak B/B | docs B/B | log B/B | files |\n"
                        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    std::string growth;
    char line[512];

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
            // The tokeniser takes milliseconds: the least of several runs (five,
            // and more until they took a second), so that the load of a shared
            // machine does not make the baseline.
            size_t tokens = 0;
            double tokenise = 1e9, spent = 0;
            for (int run = 0; run < 5 || (spent < 1.0 && run < 100); ++run) {
                const double before = ProcessCpu();
                tokens = 0;
                for (const std::string& p : parts) tokens += Tokenise(p);
                const double took = std::max(ProcessCpu() - before, 1e-6);
                tokenise = std::min(tokenise, took);
                spent += took;
            }
            const fs::path out = folder / "out";
            fs::create_directories(out);
            const TRun run = RunQuorin({"import", file, "--out", out.string()}, (folder / "home").string());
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
            fs::remove_all(folder);
            inputs.push_back(bytes);
            cpus.push_back(cpu);
            peaks.push_back(static_cast<double>(std::max(run.peakKb, 1L)));
        }
        if (inputs.size() > 1) {
            std::printf("%-13s growth with input size: CPU exponent %.2f, peak memory exponent %.2f\n", f.name,
                        Exponent(inputs, cpus), Exponent(inputs, peaks));
            std::snprintf(line, sizeof line, "| %s | %.2f | %.2f |\n", f.name, Exponent(inputs, cpus),
                          Exponent(inputs, peaks));
            growth += line;
        }
    }
    if (!tablePath.empty()) {
        std::ofstream out(tablePath, std::ios::binary);
        out << "# Imports against a plain tokeniser\n\n"
            << "Written by `import_formats_bench` (`make bench`) on " << date << ".\n"
            << "Machine: " << machine << ".\n\n"
            << "MB/s: input megabytes per second of the import's CPU time (user and system, the whole `quorin\n"
            << "import` process). ratio: that CPU time over a plain tokenising pass over the same bytes (the\n"
            << "least of several runs). peak B/B: peak resident memory per input byte. docs B/B and log B/B: bytes\n"
            << "written per input byte, documents and log reports apart.\n\n"
            << table;
        if (!growth.empty())
            out << "\nGrowth from the first size to the last (the exponent of a log-log fit; 1 is linear):\n\n"
                << "| format | CPU exponent | peak memory exponent |\n|---|---:|---:|\n"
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
