// CADSTAR PCB and schematic archives (told apart by their header) and parts
// libraries read and translated onto a started host through the CADSTAR importer.
#include "FuzzImport.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const char* name : {"design.cpa", "parts.lib"})
        fuzz::ImportBytes("CADSTAR", "Corbel.IWZ", data, size, name);
    return 0;
}
