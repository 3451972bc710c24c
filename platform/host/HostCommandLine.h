// The host's command line: `quorin <command> [arguments]`.
#pragma once

#include <iosfwd>
#include <string>

#include "HostApi.h"

namespace host {

// Runs one command line. config gives the folders (its install folder is the
// executable's). Answers the exit code: 0 done, 1 the command failed, 2 the
// command line was not understood.
QUORIN_HOST_API int RunCommandLine(int argc, char** argv, const HostConfig& config, std::ostream& out,
                                   std::ostream& err);

// The allocator settings the quorin executable runs with: the heap grows 64
// MB at a time and lies in huge pages where the system gives them on request
// (a large import spends a third less CPU time; glibc reads these settings
// only as a process starts, so the executable starts itself again with
// them). The value GLIBC_TUNABLES must take for that, given its value now
// (nullptr: unset) and LD_PRELOAD's; empty when nothing is to change: the
// settings are there, the user chose allocator settings of his own, or a
// tool that watches the process (a memory checker) preloaded itself.
QUORIN_HOST_API std::string HeapTunables(const char* tunables, const char* preload);

}  // namespace host
