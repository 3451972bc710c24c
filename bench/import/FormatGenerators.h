// Generated input files of about a given size, one per format the import
// benchmark measures. Each answers false when this build cannot write it.
#pragma once

#include <cstddef>
#include <string>

namespace importbench {

bool WritePadsPcb(const std::string& path, size_t bytes);
bool WritePadsLogic(const std::string& path, size_t bytes);
bool WriteCadstarLayout(const std::string& path, size_t bytes);
bool WriteCadstarDesign(const std::string& path, size_t bytes);
bool WriteYzanSchematic(const std::string& path, size_t bytes);
bool WriteAllegroExtract(const std::string& path, size_t bytes);
bool WriteCaptureDesign(const std::string& path, size_t bytes);
bool WriteOrcadLayoutBoard(const std::string& path, size_t bytes);
// A Y-ZAN board (the generator of the Y-ZAN benchmarks).
bool WriteYzanBoard(const std::string& path, size_t bytes);
// A Y-ZAN board of three components, whatever the size asked: the start-up
// of an import.
bool WriteYzanThreeComponents(const std::string& path, size_t bytes);
// A project folder (symbols and sheets) rather than a file.
bool WriteDxDesignerProject(const std::string& folder, size_t bytes);

}  // namespace importbench
