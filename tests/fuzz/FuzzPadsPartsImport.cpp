// PADS part-type libraries translated onto a started host: the bytes as a
// ".p" with a CAE decal library beside it, so that its part types are drawn
// into a schematic library, as `quorin import` takes a ".p".
#include <filesystem>
#include <fstream>

#include "FuzzImport.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartImportHost();
    const std::string folder = fuzz::FreshFolder("parts");
    std::filesystem::copy_file(FUZZ_CAE_DECALS, folder + "parts.c");
    const std::string path = folder + "parts.p";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    fuzz::ImportPath("PADS", "Pelmora.IWZ", path);
    return 0;
}
