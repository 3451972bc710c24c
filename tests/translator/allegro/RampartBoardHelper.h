// Generated Allegro extracts of a whole board, for the tests and the
// benchmark: placed components with pins, nets, etch, vias, copper shapes
// with voids, keep-outs, texts and figures, in the eight views.
#pragma once

#include <string>

namespace rampartest {

// What a generated board holds once imported.
struct TGeneratedBoard {
    int Components = 0, Pads = 0, Vias = 0, Nets = 0;
    int BoardTracks = 0, ComponentTracks = 0, Arcs = 0, Texts = 0;
    int Polygons = 0, CutOuts = 0, KeepoutRegions = 0, ConfinementRules = 0;
    int Lines = 0;
};

// Writes the extract of a board with the given number of components; each
// tenth component brings a copper shape with a void, a package keep-out, a
// route keep-out, a text and a square figure on a subclass no layer maps.
TGeneratedBoard WriteGeneratedBoard(const std::string& path, int components);

}  // namespace rampartest
