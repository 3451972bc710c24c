// A generated Y-ZAN PCB design of a chosen size, for the import benchmarks.
#pragma once

#include <string>

namespace yzanbench {

// The counts of the records a generated design holds.
struct TDesignCounts {
    int Components = 0;
    int Nets = 0;
    int Nodes = 0;
    int Tracks = 0;
    int Vias = 0;
    int Pours = 0;
    int Dimensions = 0;
};

// A design file (units mil) of n placed components and n nets: a library
// with a few pad and via styles, three patterns and their component
// definitions; a netlist of n instances and n nets of two nodes each (every
// fiftieth with a width attribute), with two net classes; and a board of two
// signal layers holding the n components on a grid, n tracks, n / 4 vias,
// one copper pour over the whole board, an outline and a few dimensions.
std::string GenerateDesign(int n, TDesignCounts* counts = nullptr);

}  // namespace yzanbench
