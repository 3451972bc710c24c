// The older Y-ZAN loader's reader: the whole file parsed as a design and its
// library sections, with the report the loader keeps, without a host.
#include "FuzzSupport.h"
#include "OrvelObjects.h"
#include "OrvelParser.h"
#include "ReportManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteInput(data, size, "board.pcb");
    for (bool librarySections : {false, true}) {
        barbican::TOrvelParser parser(path);
        parser.BuildKeywordTable();
        barbican::TReportManager report;
        barbican::TOrvelAsciiFile root(&parser, path);
        root.Report = &report;
        if (librarySections) root.ParseLibrarySections();
        else root.Parse();
    }
    return 0;
}
