// Reading an archive file into a root record, and compact text dumps of the
// parsed records (counts and chosen values), one line per record, for tests
// and for the translation work that follows the parse.
#pragma once

#include <vector>

#include "WinStrings.h"

class TCsObject;
class TCsArchive;
class TCsComponentDefs;
class TCsPartLib;
class TCsPcbArchive;
class TCsPcbDesignArchive;
class TCsSchArchive;
class TCsSchDesignArchive;

// Reads and parses the file and hands the child record named rootName
// ("CADSTARPCB", "CADSTARSCM") to archive. False when the file cannot be
// read, has no such root or the root does not parse; messages receives the
// reader's description of any structural problem.
bool ParseArchiveFile(const AnsiString& fileName, const char* rootName, TCsObject& archive,
                      std::vector<AnsiString>* messages = nullptr);

AnsiString DumpArchiveCommon(const TCsArchive& archive);
AnsiString DumpComponentDefs(const TCsComponentDefs& parts);
AnsiString DumpPartLib(const TCsPartLib& library);
AnsiString DumpPcbArchive(const TCsPcbArchive& archive);
AnsiString DumpPcbDesign(const TCsPcbDesignArchive& archive);
AnsiString DumpSchArchive(const TCsSchArchive& archive);
AnsiString DumpSchDesign(const TCsSchDesignArchive& archive);
// A length in archive units with its value in mils.
AnsiString DumpLength(double length);
