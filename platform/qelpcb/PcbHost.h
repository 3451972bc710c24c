// What the PCB library asks of the host around it: the documents that hold
// its boards, the focused view, processes and the status-bar progress.
// Implemented by the server module (PcbServer.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace qelpcb {

class PcbBoard;

// The board of the focused document, else the board of the document opened
// or made last; nullptr when none.
PcbBoard* CurrentBoard();
// The board of the open document with that file: the whole path (case
// ignored), or with fullName false also the bare file name.
PcbBoard* BoardOfFile(const std::string& path, bool fullName);
// Runs "Server:Process" in the host; false when it failed or there is no host.
bool RunHostProcess(const char* process, char* parameters, int32_t bufferSize);
// The host's percentage display.
void ProgressStart(const std::string& caption, int32_t total);
void ProgressStep();
void ProgressFinish();

}  // namespace qelpcb
