// Turns a fixture's readable description into its record file:
//   layoutfixture board.txt board.MAX
#include <cstdio>
#include <exception>
#include <fstream>

#include "LayoutWriter.h"

// Builds the record bytes from a description and writes them out unchanged; exits with 2 for wrong
// arguments, 1 for a failure and 0 for success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: layoutfixture DESCRIPTION OUTPUT\n");
        return 2;
    }
    try {
        // Built before the output is opened, so a description that throws leaves an existing
        // output file untouched.
        const std::vector<uint8_t> bytes = layouttest::BytesOfDescription(argv[1]);
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return out ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "layoutfixture: %s\n", e.what());
        return 1;
    }
}
