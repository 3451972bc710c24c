// The PADS reader's door for boards and decal libraries.
#include "FuzzSupport.h"
#include "PadsModel.h"
#include "PadsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteInput(data, size, "board.asc");
    TPADSReader reader;
    reader.LogSection = fuzz::NewSinkLogSection();
    TPadsFileStructure structure;
    reader.LoadFile(structure, path);
    return 0;
}
