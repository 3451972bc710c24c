// Pergola's doors: the validity probe shared by the design and library
// kinds, the drivers that load a database and hand it to the library
// import, and the loader convention's validator. The exported entries
// (Pergola.cpp) are thin wrappers over these; none lets an exception out.
#pragma once

#include "OrcadImporterIntf.h"

// Whether the file is a Capture database this loader reads. Never raises.
bool ProbeDatabase(const AnsiString& fileName);
bool IsValidDatabaseFile(const AnsiString& fileName, const char* extension);
// Why a design (".DSN") or library (".OLB") whose header names a version
// this reader does not know is refused; empty for any other file, valid or
// not. Never raises.
AnsiString DatabaseRefusalReason(const AnsiString& fileName);

// The library analysis: the documents the import writes and the PSpice
// models its components ask for. The answer is whether the file is a
// library; the lists are left as they are on any failure.
bool AnalyzeLibraryFile(const AnsiString& fileName, IHandler_Status* status, IStringsWrapper* documents,
                        IStringsWrapper* models);
// Writes "<file>_Library.SchLib" into outputFolder and the PSpice models
// beside the project. Every failure is one error line in log; the library
// is cleaned of its temporary parameters whatever happened.
void ImportLibraryFile(const AnsiString& fileName, IOrcadImporterOption* options, IHandler_Status* status,
                       ILogSection* log, const AnsiString& outputFolder, IProject* project, bool& modelsImported);

// The design analysis: the library and the sheets the import writes, and
// the simulation models the placed parts ask for (into messages).
bool AnalyzeDesignFile(const AnsiString& fileName, IHandler_Status* status, IStringsWrapper* documents,
                       IStringsWrapper* messages);
// Writes the library and one sheet per page into outputFolder, adds them to
// the project; every failure is one error line in log (naming the page
// where the import stopped).
void ImportDesignFile(const AnsiString& fileName, IOrcadImporterOption* options, IHandler_Status* status,
                      ILogSection* log, const AnsiString& outputFolder, IProject* project, bool& modelsImported);

// The loader convention: "FileName=...|FileType=DSN" (or "LIB").
bool OrCad71Validate(const char* parameters);
