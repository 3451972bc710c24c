// The Allegro extract reader: both passes over the bytes as an extract.
#include "AllegroFile.h"
#include "AllegroReader.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteInput(data, size, "board.alg");
    ComPtr<ILogSection> log = fuzz::NewSinkLogSection();
    TAllegroDesign design;
    {
        TAllegroReader reader(nullptr, 0, nullptr);
        reader.Analyze(design, path);
    }
    TAllegroReader reader(nullptr, 0, log.get());
    reader.Load(design, path);
    return 0;
}
