// `quorin import FILE... [--out DIR] [--progress]`: each file goes to the
// first registered importer (in name order) that says it can import it and
// makes an importer file of it; that file is checked, analysed and imported
// into a host project of its own in an "Imported <project>" folder of DIR
// (default: the file's folder), with its log report beside the project. The
// project is "<file>.PrjPcb" unless the importer file names its own
// (IImporterFileProject: a library package, or the free documents).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "HostApi.h"

namespace host {

// Answers the exit code: 0 every file was imported into at least one saved
// document and its log was written; 1 a file was refused (missing, not
// readable, empty, not recognised, not valid), its import failed or wrote no
// document, or its log could not be written (or the host could not start or
// has no import manager); 2 the arguments were not understood.
int RunImportCommand(const std::vector<std::string>& args, const HostConfig& config, std::ostream& out,
                     std::ostream& err);

}  // namespace host
