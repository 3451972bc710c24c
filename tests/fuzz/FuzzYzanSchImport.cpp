// Y-ZAN schematic designs read and built onto a started host: the sheets,
// their library and the project, through the importer's file road, as
// `quorin import` takes a ".SCH".
#include "FuzzImport.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ImportBytes("YZAN", "Bastion.IWZ", data, size, "design.SCH");
    return 0;
}
