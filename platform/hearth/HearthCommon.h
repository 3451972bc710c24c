// Small helpers every part of the workspace library shares: texts between
// the system's encodings and JSON's, paths, and the JSON files the library
// writes (the envelope of platform/host/FORMAT.md).
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "HostJsonWriter.h"
#include "WinStrings.h"

namespace hearth {

using Json = nlohmann::ordered_json;

inline std::string ToUtf8(const WideString& text) { return WideToUtf8(text); }
inline WideString FromUtf8(const std::string& text) { return Utf8ToWide(text); }
inline std::string ToPath(const WideString& path) { return WideToAnsiString(path); }

// The folder of a path with its final "/", empty when it has none.
std::string FolderOf(const std::string& path);
// path as seen from folder (both full paths): relative when it lies below
// folder or beside it, otherwise unchanged.
std::string RelativePath(const std::string& folder, const std::string& path);
// A path read from a file, made full against folder; "\" becomes "/".
std::string ResolvePath(const std::string& folder, const std::string& path);

// Reads a document file of our envelope. An empty file (the importers make
// one before they open a document on it) gives false with json untouched; a
// file of another format or a newer version raises host::HostFailure.
bool ReadDocumentJson(const std::string& path, const char* format, int version, Json& json);
// Writes a document straight into a file beside path as it is walked, and
// renames it over path: the envelope's format and version, then what fields
// writes into the top object. Raises host::HostFailure when it cannot.
void WriteDocument(const std::string& path, const char* format, int version,
                   const std::function<void(host::JsonWriter&)>& fields);
// Writes json (its format and version first) the same way.
void WriteDocumentJson(const std::string& path, const Json& json);

// Adds a line to the host's own messages (nothing without a host).
void NoteToHost(const std::string& message);

}  // namespace hearth
