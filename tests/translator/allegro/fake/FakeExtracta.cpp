// A stand-in for the extract tool: called as "extracta.exe BOARD VIEWFILE
// OUTPUT", it writes the fixture view named after the view file's name
// (AllegroBoardview.txt -> <views>/AllegroBoardview.txt) to OUTPUT, where
// <views> is the folder named by FAKE_EXTRACTA_VIEWS. FAKE_EXTRACTA_MODE
// picks a misbehaviour: "fail" exits at once with an error, "silent" writes
// nothing, "sleep" never ends by itself. Each call is appended, one argument
// a line, to FAKE_EXTRACTA_LOG when it is set.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    const char* log = std::getenv("FAKE_EXTRACTA_LOG");
    if (log) {
        std::ofstream out(log, std::ios::app);
        out << "call " << argc - 1 << "\n";
        for (int i = 1; i < argc; ++i) out << argv[i] << "\n";
    }
    const std::string mode = std::getenv("FAKE_EXTRACTA_MODE") ? std::getenv("FAKE_EXTRACTA_MODE") : "";
    if (mode == "fail") return 3;
    if (mode == "sleep") {
        for (;;) ::pause();
    }
    if (mode == "silent" || argc != 4) return 0;
    std::string view = argv[2];
    view = view.substr(view.find_last_of('/') + 1);
    const char* views = std::getenv("FAKE_EXTRACTA_VIEWS");
    std::ifstream in(std::string(views ? views : ".") + "/" + view, std::ios::binary);
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return 0;
}
