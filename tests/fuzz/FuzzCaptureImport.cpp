// Capture designs and libraries read and translated onto a started host
// through the OrCAD importer (the extension decides which header is expected).
#include "FuzzImport.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const char* name : {"design.DSN", "library.OLB"}) fuzz::ImportBytes("Orcad", "Palisade.IWZ", data, size, name);
    return 0;
}
