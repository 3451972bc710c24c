// The PADS rule step on generated boards with a design-rules section of
// growing size, up to 5,000 net classes, 20,000 nets and 20,000 rules (class
// and net clearance rules, half of them differing from their parent, and net
// routing rules), read and translated onto a new board of the host
// stand-in. Reports rules per second; the time should grow linearly with
// the rule count, as rule names are kept in a hash set and each rule finds
// its parent rule through an index rather than a walk of the list.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "road/PadsRoad.h"

namespace {

std::string Folder() {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorin-pads-rules-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        return pattern + "/";
    }();
    return path;
}

const char* const kPairs[] = {"TRACK_TO_TRACK", "VIA_TO_TRACK", "VIA_TO_VIA", "PAD_TO_TRACK", "PAD_TO_VIA",
                              "PAD_TO_PAD",     "SMD_TO_TRACK", "SMD_TO_VIA", "SMD_TO_PAD",   "SMD_TO_SMD",
                              "COPPER_TO_COPPER"};

std::string RuleSet(const std::string& name, const std::string& forScope, const std::string& body) {
    return "RULE_SET (" + name + ")\r\n{\r\nFOR :\r\n{\r\n" + forScope + "\r\n}\r\nAGAINST :\r\n{\r\nDEFAULT :\r\n}\r\n" +
           "LAYER 0\r\n" + body + "}\r\n";
}

std::string Clearance(int value, int trackWidth) {
    std::string b = "CLEARANCE_RULE :\r\n{\r\n";
    for (const char* p : kPairs) b += std::string(p) + " " + std::to_string(p == kPairs[0] ? value + 2 : value) + "\r\n";
    b += "MIN_TRACK_WIDTH " + std::to_string(trackWidth) + "\r\nCOPPER_TO_VIA 12\r\nCOPPER_TO_PAD 12\r\n}\r\n";
    return b;
}

// A board of `classes` net classes of four nets each, a default rule, one
// clearance rule per class, clearance rules on half the nets and routing
// rules on a quarter of them: four rules per class.
std::string GenerateRulesDesign(int classes) {
    const int nets = 4 * classes;
    std::string f;
    auto line = [&](const std::string& s) {
        f += s;
        f += "\r\n";
    };
    line("!PADS-POWERPCB-V2005.2-MILS! DESIGN DATABASE ASCII FILE 1.0");
    line("*PCB*        GENERAL PARAMETERS OF THE PCB DESIGN");
    line("UNITS        0");
    line("MAXIMUMLAYER 2");
    line("*ROUTE*");
    for (int n = 0; n < nets; ++n) line("*SIGNAL* NET" + std::to_string(n) + " 10 0");
    line("*MISC*      MISCELLANEOUS PARAMETERS");
    line("RULES_SECTION MILS");
    line("{");
    line("NET_CLASS DATA");
    line("{");
    for (int c = 0; c < classes; ++c) {
        line("NET_CLASS CLASS" + std::to_string(c));
        line("{");
        for (int k = 0; k < 4; ++k) line("NET NET" + std::to_string(4 * c + k));
        line("}");
    }
    line("}");
    line("DESIGN RULES");
    line("{");
    f += RuleSet("DEFAULT", "DEFAULT :", Clearance(6, 5));
    for (int c = 0; c < classes; ++c)
        f += RuleSet("C" + std::to_string(c), "NET_CLASS CLASS" + std::to_string(c), Clearance(6 + c % 2, 5 + c % 3));
    for (int n = 0; n < 2 * classes; ++n)
        f += RuleSet("N" + std::to_string(n), "NET NET" + std::to_string(2 * n), Clearance(6 + n % 3, 5));
    for (int n = 0; n < classes; ++n)
        f += RuleSet("R" + std::to_string(n), "NET NET" + std::to_string(4 * n + 1),
                     "ROUTE_RULE :\r\n{\r\nROUTE_PRIORITY " + std::to_string(n % 200) + "\r\nVALID_LAYER 1\r\n}\r\n");
    line("}");
    line("}");
    line("*END*     OF ASCII OUTPUT FILE");
    return f;
}

void StartBenchHost() {
    std::filesystem::create_directories(Folder() + "install/System");
    for (const char* lib : {"QelPcb.dll", "Hearth.DLL"})
        if (!std::filesystem::exists(Folder() + "install/System/" + lib))
            std::filesystem::copy_file(std::string(PADS_BENCH_SYSTEM_DIR) + "/" + lib, Folder() + "install/System/" + lib);
    padsroad::StartHost(Folder() + "install/", Folder() + "home/");
}

void BM_PadsRules(benchmark::State& state) {
    const int classes = static_cast<int>(state.range(0));
    const std::string file = Folder() + "rules" + std::to_string(classes) + ".asc";
    if (!std::filesystem::exists(file)) std::ofstream(file, std::ios::binary) << GenerateRulesDesign(classes);
    StartBenchHost();
    for (auto _ : state) {
        const padsroad::TRoadResult r = padsroad::TranslateFile(file, Folder(), nullptr, nullptr, {}, false);
        if (!r.Translated) state.SkipWithError(r.Error.c_str());
    }
    padsroad::StopHost();
    const int64_t rules = 4 * static_cast<int64_t>(classes) + 1;
    state.SetItemsProcessed(state.iterations() * rules);
    state.counters["rules"] = static_cast<double>(rules);
    state.counters["nets"] = 4.0 * classes;
    state.counters["classes"] = classes;
}

}  // namespace

BENCHMARK(BM_PadsRules)->Arg(500)->Arg(1250)->Arg(5000)->Unit(benchmark::kMillisecond);
