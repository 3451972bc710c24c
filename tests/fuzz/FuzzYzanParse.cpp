// The Y-ZAN reader: the tokenizer and the object model's parse of a whole
// file, without a host.
#include "FuzzSupport.h"
#include "OrvelAsciiFile.h"
#include "YZANAdapters.h"
#include "YZANKeywords.h"
#include "YZANLogReport.h"
#include "YZANParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteInput(data, size, "board.pcb");
    for (bool librarySections : {false, true}) {
        TYZANParser parser(path);
        RegisterKeywords(parser);
        yzan::TLogReport report("");
        ComPtr<IYZANImporter_LogSection> log = YZANInterfaceOf<IYZANImporter_LogSection>(report.AddSection("File"));
        TOrvelAsciiFile root(&parser, log.get(), 0, path);
        if (librarySections) root.ParseLibrarySections();
        else root.Parse();
    }
    return 0;
}
