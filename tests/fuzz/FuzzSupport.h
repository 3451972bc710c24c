// Support for the fuzz targets: each target receives bytes, writes them as
// the file its reader opens and runs the reader's own door on it. The same
// target runs under libFuzzer (make fuzz) and under the replay driver that
// CTest runs over the seeds and the files that once crashed or hung.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ComBase.h"
#include "RT_Importer.h"

namespace fuzz {

// The bytes as a file of the given name (its extension matters to some
// readers) in a folder of this process; the same path on every call.
std::string WriteInput(const uint8_t* data, size_t size, const std::string& name);

// The folder of this process that holds the inputs (ends in "/"), removed
// when the process exits normally.
const std::string& WorkFolder();

// A log section that takes every line and keeps none, so that the readers'
// message paths run as in an import.
ComPtr<ILogSection> NewSinkLogSection();

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
