// PADS boards and decal or part-type libraries read and translated onto a
// started host through the PADS importer.
#include "FuzzImport.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ImportBytes("PADS", "Pelmora.IWZ", data, size, "board.asc");
    return 0;
}
