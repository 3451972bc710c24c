// Looks into a shared object's dynamic symbol table without loading it.
//
// The host decides which files of its System folder are server plug-ins by
// the export `ServerFactory`. Loading a library runs its start-up code, so an
// importer library (which Atrium loads later on its own) or a stray file must
// not be loaded merely to find out that it is not a server.
#pragma once

#include <string>

#include "HostExport.h"

namespace host {

enum class ElfExportResult {
    Exported,        // a defined, visible function of that name
    NotExported,     // a valid shared object without that export
    NotASharedObject // not an ELF shared object for this machine, or unreadable
};

// reason receives a short explanation when the answer is not Exported.
QUORIN_HOST_API ElfExportResult FindElfExport(const std::string& path, const std::string& symbol, std::string* reason = nullptr);

}  // namespace host
