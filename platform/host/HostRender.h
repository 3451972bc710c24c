// `quorin render`: draws a saved board, PCB library, sheet or schematic
// library as the host's editors show it, into an SVG or PNG picture.
//
// The saved file is read as it stands (platform/host/FORMAT.md), with the
// documented defaults for what a board leaves out; no server is started.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "HostApi.h"

namespace host {

struct RenderOptions {
    std::string output;            // .svg or .png
    std::set<std::string> layers;  // layer identifiers or names; empty: the default set
    int width = 1600;              // of the picture, in pixels (SVG: points)
    std::string component;         // of a library: the one footprint or component to draw
};

struct RenderOutcome {
    std::string kind;                       // "board", "PCB library", "sheet", "schematic library"
    size_t drawn = 0;                       // objects drawn
    size_t impliedJunctions = 0;            // junctions a sheet's wiring implies, drawn
    std::map<std::string, size_t> boxed;    // kinds drawn as their bounding box, with counts
    std::vector<std::string> layersDrawn;   // board layers, bottom to top
    std::string error;                      // why nothing was drawn
    // Where the document's plane lies in the picture: PixelOf(x, y).
    double scale = 0, originX = 0, originY = 0, windowLeft = 0, windowTop = 0;
    int width = 0, height = 0, planeHeight = 0;
    double PixelX(double x) const { return originX + (x - windowLeft) * scale; }
    double PixelY(double y) const { return originY + (windowTop - y) * scale; }
};

// Draws the document at path into options.output. False with outcome.error
// when the document cannot be read or the picture cannot be written.
QUORIN_HOST_API bool RenderDocumentFile(const std::string& path, const RenderOptions& options,
                                        RenderOutcome& outcome);

// The command: DOC --to FILE [--layers LIST] [--width PX] [--component NAME].
int RunRenderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace host
