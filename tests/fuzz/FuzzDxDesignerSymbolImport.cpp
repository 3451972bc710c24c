// DxDesigner symbols read and placed through the project import on a
// started host: the bytes are the resistor symbol of a fresh copy of the
// fixture project, whose sheets place it, imported as its project folder.
#include <filesystem>

#include "FuzzImport.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const std::string root = fuzz::FreshFolder("project");
    for (const char* name : {"proj1", "proj1lib"})
        fs::copy(std::string(QUORIN_FIXTURES_DIR) + "/dxdesigner/" + name, root + name, fs::copy_options::recursive);
    fuzz::WriteInput(data, size, "project/proj1/sym/res.1");
    fuzz::ImportPath("DxDesigner", "Gable.IWZ", root + "proj1");
    return 0;
}
