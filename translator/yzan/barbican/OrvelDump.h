// The model of a read Y-ZAN file as text: one object a line, its children
// indented below it, every kept value shown (coordinates in host units).
// Shows what the loader read, also the records that build nothing.
#pragma once

#include <string>

#include "OrvelObjects.h"

namespace barbican {

std::string DumpOrvelModel(const TOrvelAsciiFile& file);

}  // namespace barbican
