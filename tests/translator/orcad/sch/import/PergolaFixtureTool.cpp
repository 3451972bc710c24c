// Writes the handmade Capture databases of the import tests for the tests of
// other plug-ins that import them: "pergolafixture amp <path>" saves the
// amplifier design, "pergolafixture lib1 <path>" the one-resistor library.
#include <cstdio>
#include <cstring>
#include <exception>

#include "PergolaTestHelper.h"

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "amp") != 0 && std::strcmp(argv[1], "lib1") != 0)) {
        std::fprintf(stderr, "usage: pergolafixture amp|lib1 <path>\n");
        return 2;
    }
    try {
        if (std::strcmp(argv[1], "amp") == 0) pgtest::SaveLibrary(argv[2], pgtest::FillAmp, 0x10002);
        else pgtest::SaveLibrary(argv[2], pgtest::FillLib1);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pergolafixture: %s\n", e.what());
        return 1;
    }
    return 0;
}
