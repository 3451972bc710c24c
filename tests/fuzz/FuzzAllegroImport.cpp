// Allegro extracts read and translated onto a started host through the
// Allegro importer.
#include "FuzzImport.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ImportBytes("AllegroPCB", "Rampart.IWZ", data, size, "board.alg");
    return 0;
}
