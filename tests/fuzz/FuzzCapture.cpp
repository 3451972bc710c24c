// Capture databases: the compound file and the records read from it, as a
// design and as a library (the file name decides which header is expected).
#include "DboDesign.h"
#include "FuzzSupport.h"

namespace {

void Load(const std::string& path) {
    try {
        TDboDesign design(path);
        design.Load(false);
    } catch (const std::exception&) {
        // A damaged database is refused with a reason; that is the expected end.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Load(fuzz::WriteInput(data, size, "design.DSN"));
    Load(fuzz::WriteInput(data, size, "library.OLB"));
    return 0;
}
