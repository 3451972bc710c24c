// The document icons of the Y-ZAN plug-in: one 16 x 16 image list for every
// tree and grid of the wizard, made when the plug-in is loaded and filled
// with the kinds the wizard meets, freed when it is unloaded.
#pragma once

#include "DocIconManager.h"

class TCustomImageList;

// The Y-ZAN manager: files ending ".PCB", ".SCH" or ".LIA" (any case) are
// the Y-ZAN design, schematic and library kinds; every other file is what
// the host calls it.
class TDocIconManagerYZAN : public TDocIconManager {
public:
    AnsiString GetKindOfFile(const AnsiString& fileName) override;
};

// The bitmap file a kind's icon is loaded from (the three Y-ZAN kinds from
// the host's System/Buttons/ folder, "CSV" and "MDB" from its
// System/DocumentImages/ folder); empty for a kind that takes the host's
// own image.
AnsiString YZANDocIconFile(const AnsiString& kind);

// Makes the list and registers, in this order, "PCBPROJECT",
// "INTEGRATEDLIBRARY", "PCB", "PCBLIB", "SCH", "SCHLIB", "OUTPUTJOB",
// "DATABASELIB", "YZAN16_PCB", "YZAN16_SCH", "YZAN16_LIA", "CSV", "MDB".
// Nothing when it is made already.
void CreateYZANDocIcons();
void FreeYZANDocIcons();

// Registers a kind (nothing when it is registered already or the list is
// not made).
void AddDocIcon(const AnsiString& kind);
// The image of a kind; -1 when not registered.
int GetDocIconIndex(const AnsiString& kind);
// The shared list (nullptr outside Create/Free).
TCustomImageList* YZANDocIconImages();
// The shared manager (nullptr outside Create/Free).
TDocIconManagerYZAN* YZANDocIconManager();
// The kind shown for a file (see TDocIconManagerYZAN).
AnsiString YZANDocKindOfFile(const AnsiString& fileName);
