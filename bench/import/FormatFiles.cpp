// Writes the benchmark's generated input files into a folder and keeps them,
// so that an importer's output can be compared before and after a change on
// exactly the same input.
//
//   import_formats_files DIR [--mb N] [format ...]    megabytes a file, default 1
//
// Formats as import_formats_bench names them; each file is DIR/<format><ext>
// (a folder for dxdesigner).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FormatGenerators.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [--mb N] [format ...]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    double mb = 1;
    std::vector<std::string> wanted;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mb") == 0 && i + 1 < argc)
            mb = std::strtod(argv[++i], nullptr);
        else
            wanted.push_back(argv[i]);
    }
    struct TFormat {
        const char* name;
        const char* extension;
        std::function<bool(const std::string&, size_t)> write;
    };
    const std::vector<TFormat> formats = {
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
    std::filesystem::create_directories(dir);
    int failures = 0;
    for (const TFormat& f : formats) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), f.name) == wanted.end()) continue;
        const std::string path = dir + "/" + f.name + f.extension;
        if (f.write(path, static_cast<size_t>(mb * 1e6))) {
            std::printf("%s\n", path.c_str());
        } else {
            std::fprintf(stderr, "%s: no generator in this build\n", f.name);
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
