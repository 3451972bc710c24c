// Sheets and schematic libraries as the host's JSON documents, and their
// readable dump (platform/host/FORMAT.md describes the files).
#pragma once

#include <string>
#include <vector>

#include "HostSheetJunctions.h"
#include "SchObject.h"

namespace sch {

constexpr const char* kSheetFormat = "QuorinSchematicSheet";
constexpr const char* kLibraryFormat = "QuorinSchematicLibrary";
// Version 2 leaves out the values objects share with their kind (written
// once in the file's "defaults") and lays each object out on one line.
constexpr int kFormatVersion = 2;

// The document's file text (UTF-8, keys in a fixed order, a line feed at the end).
std::string SaveDocumentText(TSchObject* document);
// The same text written straight into the file as the document is walked
// (beside it, then renamed over it); throws host::HostFailure.
void SaveDocumentFile(TSchObject* document, const std::string& path);

// Replaces the document's content with the file's. A file that cannot be
// read at all throws host::HostFailure (the document is then left empty);
// objects and values that make no sense are skipped with a line in notes.
void LoadDocumentText(TSchObject* document, const std::string& text, std::vector<std::string>& notes);

// The document in readable form: one object a line, what it holds indented
// below it.
std::string DumpDocumentText(TSchObject* document);

// The junctions the editor draws of its own on a sheet (host::ImpliedJunctions
// of its wires, the pins its components show and its bus entries); none for
// anything but a sheet.
std::vector<host::SheetSpot> ImpliedJunctions(TSchObject* sheet);

// Reads a whole file; false with the reason when it cannot.
bool ReadWholeFile(const std::string& path, std::string& text, std::string& why);
// Writes beside the file and renames over it; throws host::HostFailure.
void WriteFileReplacing(const std::string& path, const std::string& text);

}  // namespace sch
