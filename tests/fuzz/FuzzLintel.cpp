// The Y-ZAN schematic reader: the header tests and the load of the whole
// file as a design and as a library, without a host.
#include "FuzzSupport.h"
#include "LintelAsciiFile.h"
#include "LintelKeywords.h"
#include "YZANParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool design : {true, false}) {
        const std::string path = fuzz::WriteInput(data, size, design ? "design.SCH" : "library.LIA");
        TYZANParser parser(path);
        lintel::RegisterKeywords(parser);
        lintel::TOrvelAsciiFile root(&parser, design, path);
        if (design) root.IsDesignFile();
        else root.IsLibraryFile();
        root.Load();
    }
    return 0;
}
