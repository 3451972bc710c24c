// The import of one input onto a host started once for the whole run (the
// build's install folder: every plug-in of its System folder), as
// `quorin import` does it: the importer's file road when it takes the file
// (checked, analysed and imported into a project of an output folder), else
// the editor road of the importer's library (a new schematic or PCB document
// filled through its ImportFileIntoSch / ImportFileIntoPcb export). So the
// translation onto the host's objects runs, not the reader alone. The
// documents the import opened are closed after it, and its input and output
// folders are emptied before the next input. With FUZZ_IMPORT_TRACE set in
// the environment each import says on standard error which road it took and
// what came of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Starts the host the imports run on (once; later calls do nothing), for a
// target that translates through a reader's own door on it.
void StartImportHost();

// Closes every document the host's servers hold, so that one input's
// objects do not pile up under the next (ImportPath does it after each).
void CloseDocuments();

// A fresh, empty folder of this process (WorkFolder() + name + "/").
std::string FreshFolder(const std::string& name);

// Imports the file or folder at path with the importer of that name
// (IImporterController::GetName); library is its plug-in's file in the System
// folder ("Pelmora.IWZ"), whose editor exports take what the file road does
// not. Anything the importer reports is logged into a log report that is
// not kept.
void ImportPath(const char* importer, const char* library, const std::string& path);

// The bytes as the file name in a fresh input folder, imported as above.
void ImportBytes(const char* importer, const char* library, const uint8_t* data, size_t size,
                 const std::string& name);

}  // namespace fuzz
