// The saver side of Pergola: a host schematic library written as a Capture
// library (.OLB), behind the loader convention's saver entry.
#pragma once

#include "SysUtils.h"

// Writes the host schematic library open under sourceFileName into
// fileName. The file is written beside the target under a name of its own
// and renamed onto it only when complete, so a failure leaves what was
// there before. Raises with the reason on any failure.
void SaveLibraryAsOLB(const AnsiString& sourceFileName, const AnsiString& fileName);

// Writes the focused host project (else the project of that file, opened
// and focused) as a design, one view and page per schematic sheet; written
// beside the target and renamed onto it like the library.
void SaveProjectAsDSN(const AnsiString& projectFileName, const AnsiString& fileName);

// The saver convention: "ProjectFileName=...|FileName=...|FileType=LIB" (or
// "DSN"). Answers 0 only when the file was written; any failure answers 1,
// hands its reason to the host's error information and into reason.
int OrCad71Save(const char* parameters, AnsiString& reason);
