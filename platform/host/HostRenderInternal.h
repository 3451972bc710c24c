// What the picture of each document family needs from the command.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "HostRender.h"

namespace host::render {

inline bool IsSvg(const std::string& file) {
    return file.size() >= 4 && (file.compare(file.size() - 4, 4, ".svg") == 0 || file.compare(file.size() - 4, 4, ".SVG") == 0);
}

// A saved board (library false) or PCB library.
bool RenderBoard(const nlohmann::json& doc, bool library, const RenderOptions& options, RenderOutcome& outcome);
// A saved sheet (library false) or schematic library.
bool RenderSheet(const nlohmann::json& doc, bool library, const RenderOptions& options, RenderOutcome& outcome);

}  // namespace host::render
