// Y-ZAN libraries read and built onto a started host: the PCB library of
// its patterns and the schematic library of its components, through the
// importer's file road, as `quorin import` takes a ".lia".
#include "FuzzImport.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ImportBytes("YZAN", "Bastion.IWZ", data, size, "library.lia");
    return 0;
}
