/*
 * Supplies defaults for formats to override: validity is refused, analysis leaves no messages,
 * import does nothing.
 */
#include "ImporterFile.h"

bool TImporterFile::IsValid() { return false; }

void TImporterFile::Analyze(IHandler_Status*) {
    Analyzed = true;
    ClearMessages();
}

void TImporterFile::Import(IHandler_Status*, ILogSection*, const AnsiString&, IProject*) {}
