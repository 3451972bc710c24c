/*
 * Keeps one process-wide table of loader functions, filled by name from two libraries and shared
 * through a bind count. The first bind loads the libraries; the last release clears the table
 * before unloading them, so no table entry points into freed code.
 */
#include "OrcadLoaders.h"

#include "DynLib.h"

namespace {

TOrcadLoaderEntries gEntries;
HMODULE gPergola = nullptr;
HMODULE gTrellis = nullptr;
int gBound = 0;

template <class F>
void Bind(HMODULE module, const char* name, F& entry) {
    entry = reinterpret_cast<F>(GetProcAddress(module, name));
}

}  // namespace

const TOrcadLoaderEntries& OrcadLoaders() { return gEntries; }

void BindOrcadLoaders(const AnsiString& folder) {
    // A later bind only counts and its folder is ignored. A failed load counts too, so it is not
    // tried again until everything is released.
    if (gBound++ > 0) return;
    gPergola = LoadLibrary(folder + cPergolaLibrary);
    if (gPergola) {
        Bind(gPergola, "IsValidDSN", gEntries.IsValidDSN);
        Bind(gPergola, "IsValidOLB", gEntries.IsValidOLB);
        Bind(gPergola, "AnalyzeDSN", gEntries.AnalyzeDSN);
        Bind(gPergola, "AnalyzeOLB", gEntries.AnalyzeOLB);
        Bind(gPergola, "ImportDSN", gEntries.ImportDSN);
        Bind(gPergola, "ImportOLB", gEntries.ImportOLB);
        Bind(gPergola, "DescribeRefusal", gEntries.DescribeRefusal);
    }
    gTrellis = LoadLibrary(folder + cTrellisLibrary);
    if (gTrellis) {
        Bind(gTrellis, "IsValidMAX", gEntries.IsValidMAX);
        Bind(gTrellis, "AnalyzeMAX", gEntries.AnalyzeMAX);
        Bind(gTrellis, "ImportMAX", gEntries.ImportMAX);
        Bind(gTrellis, "IsValidLLB", gEntries.IsValidLLB);
        Bind(gTrellis, "AnalyzeLLB", gEntries.AnalyzeLLB);
        Bind(gTrellis, "ImportLLB", gEntries.ImportLLB);
    }
}

void ReleaseOrcadLoaders() {
    // A release without a bind does nothing; after two binds the first release only lowers the
    // count to 1.
    if (gBound == 0 || --gBound > 0) return;
    gEntries = TOrcadLoaderEntries();
    if (gPergola) FreeLibrary(gPergola);
    if (gTrellis) FreeLibrary(gTrellis);
    gPergola = nullptr;
    gTrellis = nullptr;
}
