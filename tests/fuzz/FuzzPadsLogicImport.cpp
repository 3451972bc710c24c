// PADS Logic designs read and translated onto a started host: the schematic
// editor's road of the PADS importer, as `quorin import` takes such a file.
#include "FuzzImport.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ImportBytes("PADS", "Pelmora.IWZ", data, size, "design.txt");
    return 0;
}
