// OrCAD Layout boards and footprint libraries read and translated onto a
// started host through the OrCAD importer (the extension decides which).
#include "FuzzImport.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const char* name : {"board.MAX", "library.LLB"}) fuzz::ImportBytes("Orcad", "Palisade.IWZ", data, size, name);
    return 0;
}
