// The plug-in's document icons: one 16 x 16 image per document kind the
// wizard shows, the Allegro kind from "AllegroPCB.bmp" in the host's Buttons
// folder, every other kind the host's own image.
#pragma once

#include "SysUtils.h"

class TDocIconManager;

void RegisterDocumentIcon(const AnsiString& kindName);
// -1 for a kind never registered.
int GetDocumentIconIndex(const AnsiString& kindName);
// The icon of a file shown in the wizard: "Allegro_PCB" for ".brd" and
// ".alg" (any case), else the kind the host reports; -1 for none.
int GetFileIconIndex(const AnsiString& fileName);
// nil outside the plug-in's life.
TDocIconManager* AllegroDocIcons();
void InitAllegroDocIcons();
void FinalizeAllegroDocIcons();
