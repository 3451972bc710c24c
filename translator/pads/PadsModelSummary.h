// A compact text summary of a loaded PADS model: counts and a few values per
// section, one line a topic. Tests, benchmarks and the later translation
// steps compare it to see what the reader built.
#pragma once

#include "PadsModel.h"

AnsiString SummarizePadsModel(const TPadsFileStructure& structure);
