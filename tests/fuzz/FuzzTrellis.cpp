// The Layout record reader: the bytes as a board and as a footprint library,
// with the translation report taking every line.
#include "FuzzSupport.h"
#include "OrcadFile.h"
#include "OrcadLoader.h"
#include "ReportManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const char* name : {"board.MAX", "library.LLB"}) {
        const std::string path = fuzz::WriteInput(data, size, name);
        TReportManager report;
        TOrcadLoader loader;
        loader.Report = &report;
        std::unique_ptr<TOrcadPCB> model = loader.Load(path, nullptr, 0);
    }
    return 0;
}
