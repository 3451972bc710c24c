// The CADSTAR readers: the file kind, then the archive or parts library it
// names, parsed into its records.
#include "CsPart.h"
#include "CsModelDump.h"
#include "CsPcbArchive.h"
#include "CsPcbDesignArchive.h"
#include "CsSchArchive.h"
#include "CsSchDesignArchive.h"
#include "FuzzSupport.h"

// Writes the input to one file and lets its detected kind pick a single reader, so each input
// takes one road; the records and collected messages are dropped on return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteInput(data, size, "archive.cpa");
    std::vector<AnsiString> messages;
    switch (GetCADSTARFileKind(path)) {
        case cfkPcbLibrary: {
            TCsPcbArchive archive;
            ParseArchiveFile(path, "CADSTARPCB", archive, &messages);
            break;
        }
        // Passes the same "CADSTARPCB" as the library case, so only the detected kind and the
        // archive type keep the two apart.
        case cfkPcbLayout: {
            TCsPcbDesignArchive archive;
            ParseArchiveFile(path, "CADSTARPCB", archive, &messages);
            break;
        }
        case cfkSchLibrary: {
            TCsSchArchive archive;
            ParseArchiveFile(path, "CADSTARSCM", archive, &messages);
            break;
        }
        case cfkSchDesign: {
            TCsSchDesignArchive archive;
            ParseArchiveFile(path, "CADSTARSCM", archive, &messages);
            break;
        }
        // Any kind without a case above lands here, and the parts reader gets the file still named
        // archive.cpa.
        default: {
            TCsPartLib library;
            library.LoadFromFile(path);
            break;
        }
    }
    return 0;
}
