// The twelve loader entries, bound by name from the two loader libraries in
// the host's System folder when Palisade loads. A library that is missing
// (or does not load) leaves its six entries unbound, so its file kinds are
// simply not offered; an entry it does not export stays unbound alone.
#pragma once

#include "OrcadImporterIntf.h"
#include "WinStrings.h"

struct TOrcadLoaderEntries {
    TOrcadIsValid IsValidDSN = nullptr;
    TOrcadIsValid IsValidOLB = nullptr;
    TOrcadAnalyzeCapture AnalyzeDSN = nullptr;
    TOrcadAnalyzeCapture AnalyzeOLB = nullptr;
    TOrcadImportCapture ImportDSN = nullptr;
    TOrcadImportCapture ImportOLB = nullptr;
    TOrcadDescribeRefusal DescribeRefusal = nullptr;
    TOrcadIsValid IsValidMAX = nullptr;
    TOrcadIsValid IsValidLLB = nullptr;
    TOrcadAnalyzePCB AnalyzeMAX = nullptr;
    TOrcadAnalyzePCB AnalyzeLLB = nullptr;
    TOrcadImportPCB ImportMAX = nullptr;
    TOrcadImportPCB ImportLLB = nullptr;
};

// Written by BindOrcadLoaders only; read everywhere else.
const TOrcadLoaderEntries& OrcadLoaders();

// Loads folder + "Pergola.dll" and folder + "Trellis.dll" by absolute path
// and binds their entries; once until released.
void BindOrcadLoaders(const AnsiString& folder);
// Clears the entries and gives both libraries back.
void ReleaseOrcadLoaders();
