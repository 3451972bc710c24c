// The PADS reader's two library loaders: part types and schematic decals.
#include "FuzzSupport.h"
#include "PadsLibPartDef.h"
#include "PadsLogicModel.h"
#include "PadsReader.h"

// Writes the input once and runs both loaders on that same file, one after the other, whatever it
// holds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteInput(data, size, "library.p");
    {
        TPADSReader reader;
        reader.LogSection = fuzz::NewSinkLogSection();
        TPadsLibPartDefList parts;
        reader.LoadPartTypeLibrary(path, parts);
    }
    {
        // A second reader with its own log section, so no reader state from the part types reaches
        // the decals.
        TPADSReader reader;
        reader.LogSection = fuzz::NewSinkLogSection();
        TPadsLogicDecalList decals;
        reader.LoadSchDecalLibrary(path, decals);
    }
    return 0;
}
