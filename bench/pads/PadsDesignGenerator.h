// A generated PADS PCB design of about targetBytes: parts and decals (one
// part per 3.5 KB), free texts, drawing items, vias, routed connections that
// fill the size, and layer data. Shared by the reader and translator
// benchmarks.
#pragma once

#include <cstddef>
#include <string>

std::string GeneratePadsDesign(size_t targetBytes);
