// The host's command line: `quorin <command> [arguments]`.
#pragma once

#include <iosfwd>

#include "HostApi.h"

namespace host {

// Runs one command line. config gives the folders (its install folder is the
// executable's). Answers the exit code: 0 done, 1 the command failed, 2 the
// command line was not understood.
QUORIN_HOST_API int RunCommandLine(int argc, char** argv, const HostConfig& config, std::ostream& out,
                                   std::ostream& err);

}  // namespace host
