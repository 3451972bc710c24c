// A stand-in for the outside binary-to-ASCII converter, for the tests of
// the binary road. Its "binary" files begin with the line "\x01\x02YZANBIN"
// and hold the rest of a Y-ZAN ASCII file without its first word; the
// translation puts the word back. A file holding "schematicDesign" is a
// schematic design.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool ReadBinary(const char* fileName, std::string& rest) {
    std::ifstream in(fileName, std::ios::binary);
    std::string first;
    if (!in || !std::getline(in, first) || first.rfind("\x01\x02YZANBIN", 0) != 0) return false;
    std::ostringstream s;
    s << in.rdbuf();
    rest = s.str();
    return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t GetYzanFileInfo(const char* fileName, int32_t* type,
                                                                           int32_t* format) {
    std::string rest;
    if (!ReadBinary(fileName, rest)) return 1;
    // A schematic design (type 3) holds its design section.
    *type = rest.find("pcbDesign") != std::string::npos ? 1 : rest.find("schematicDesign") != std::string::npos ? 3 : 6;
    *format = 1;
    return 0;
}

extern "C" __attribute__((visibility("default"))) int32_t TranslateBinToAscii(const char* source,
                                                                               const char* destination) {
    std::string rest;
    if (!ReadBinary(source, rest)) return 1;
    std::ofstream out(destination, std::ios::binary | std::ios::trunc);
    // A file that asks for it breaks off half way and reports the failure.
    const size_t stop = rest.find("TRANSLATION_FAILS_HERE");
    if (stop != std::string::npos) {
        out << "ORVEL_ASCII " << rest.substr(0, stop);
        return 1;
    }
    out << "ORVEL_ASCII " << rest;
    return out ? 0 : 1;
}
