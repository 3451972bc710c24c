// The 16 x 16 document icons of every tree in the OrCAD wizard: one image
// list for the plug-in's lifetime and a table from document kind to image.
#pragma once

#include "Classes.h"

class TCustomImageList;

// Made at the plug-in's load with the kinds the wizard shows, freed at its
// unload.
void StartOrcadDocIcons();
void StopOrcadDocIcons();
// The list (nullptr outside Start/Stop).
TCustomImageList* OrcadDocIconImages();
// Adds the kind's image once. The OrCAD kinds load "OrcadSCH.bmp" or
// "OrcadPCB.bmp" from the host's System/Buttons/ folder (an empty image when
// missing); any other kind copies the host's shared icon of that kind.
void RegisterDocIcon(const AnsiString& kind);
// The image of a kind; -1 for a kind never registered.
int DocIconIndex(const AnsiString& kind);
// The document kind shown for a file: the OrCAD kinds by extension, else
// what the host calls the file.
AnsiString DocKindOfPath(const AnsiString& path);
