// Document routines of the loaders that create host documents themselves
// (the board loader's report and library documents): create a document
// file safely, add it to the current project and open it, and mark a host
// document to be saved in the binary format.
#pragma once

#include <utility>

#include "RT_PcbApi.h"
#include "SysUtils.h"

// A host call that could not make what it was asked for.
QUORIN_EXCEPTION_CLASS(EApiErr, Exception);

// Replaces the file with an empty one (unless another user holds it) and
// answers whether the file exists afterwards.
bool EnsureFileCreated(const AnsiString& fileName);

// Makes the file (EApiErr "Error creating Document!" when that fails) and
// adds it to the workspace's project of an empty document path; no project
// answers 0. Kinds "PCB" and "PCBLIB" (letter case ignored) are added as
// documents and opened in the host, answering the board handle of the open
// document (0 when it did not open); any other kind (the loader's "RPT"
// report) is added as a file of the project and answers 0.
PcbHandle CreateLibraryDocument(const AnsiString& fileName, const AnsiString& kind);

// The host document of the file, when there is one, is saved as "BINARY".
void SetDocumentBinaryFormat(const AnsiString& fileName);

// Exchanges two values (pairs of coordinates, doubles).
template <class T>
void SwapValues(T& a, T& b) {
    std::swap(a, b);
}
