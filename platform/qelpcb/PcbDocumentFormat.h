// The saved form of a board ("QuorinPcbDocument") and of a PCB library
// ("QuorinPcbLibrary"): UTF-8 JSON as platform/host/FORMAT.md describes it,
// and the readable dump that `quorin dump` prints.
#pragma once

#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qelpcb {

class PcbBoard;

// A file that cannot be read at all.
class EPcbDocumentFormat : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kBoardFormat = "QuorinPcbDocument";
inline constexpr const char* kLibraryFormat = "QuorinPcbLibrary";
inline constexpr int kDocumentVersion = 4;

// The document's text: the same board gives the same bytes. SaveBoard
// writes it into the stream as the board is walked.
void SaveBoard(const PcbBoard& board, std::ostream& out);
std::string SaveBoardText(const PcbBoard& board);

// Reads a document into a new board of the store (a library when the file
// is one). Items that cannot be read are skipped and described in notes;
// a file that is no such document throws EPcbDocumentFormat.
std::unique_ptr<PcbBoard> LoadBoardText(const std::string& text, std::vector<std::string>& notes);

// One line per object, grouped by kind, children indented under their
// container; UTF-8 (the title is a Windows-1252 text like the others).
std::string DumpBoard(const PcbBoard& board, const std::string& title);

}  // namespace qelpcb
