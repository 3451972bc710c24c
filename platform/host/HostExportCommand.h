// `quorin export DOC --to FILE`: opens DOC (a project or a schematic
// library), and hands it to the System library that saves FILE's type
// through its saver entry ("ProjectFileName=DOC|FileName=FILE|FileType=...").
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "HostApi.h"

namespace host {

// 0 the file was written, 1 the saver failed (or none serves the type, or
// the host could not start), 2 the arguments were not understood.
int RunExportCommand(const std::vector<std::string>& args, const HostConfig& config, std::ostream& out,
                     std::ostream& err);

}  // namespace host
