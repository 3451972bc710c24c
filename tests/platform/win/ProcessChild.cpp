// A small program that the process tests start: what it does is told by its
// arguments.
//   exit N              ends with exit code N
//   sleep MS            sleeps, then ends with 0
//   args FILE A B ...   writes each argument on its own line into FILE
//   cwd FILE            writes its working folder into FILE
//   print TEXT          writes TEXT to standard output
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 100;
    std::string mode = argv[1];
    if (mode == "exit" && argc > 2) return std::atoi(argv[2]);
    if (mode == "sleep" && argc > 2) {
        usleep(static_cast<useconds_t>(std::atoi(argv[2])) * 1000);
        return 0;
    }
    if (mode == "args" && argc > 2) {
        FILE* f = std::fopen(argv[2], "w");
        if (!f) return 101;
        for (int i = 3; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
        std::fclose(f);
        return 0;
    }
    if (mode == "cwd" && argc > 2) {
        char buf[4096];
        if (!getcwd(buf, sizeof buf)) return 102;
        FILE* f = std::fopen(argv[2], "w");
        if (!f) return 101;
        std::fprintf(f, "%s", buf);
        std::fclose(f);
        return 0;
    }
    if (mode == "print" && argc > 2) {
        std::printf("%s", argv[2]);
        return 0;
    }
    return 100;
}
